// The menu widgets played in the program from the start screen as `--input` plays it
// (screens_widgets3.txt), by keyboard and mouse: the gamepad screen's way to the widgets
// screen; there a click on a cell of the head grid, the dial whose model the focus records
// swap (a gauge eased to its end, a dial that turns, rests and turns again) and that the
// closing's text alpha hides; the lists screen's hero carousel turned by up and down, with
// its head and the names of its summary lines, and a click on a row of its box list; the
// return to the widgets screen with its focus, a closing that ends by itself though the
// screen asks to close every frame, and the options' opening turned by back into a closing
// to the main menu; then the campaign lobby's heroes and its regions, alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/ListItems.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "online/platform/SteamWrapper.h"

namespace
{
// Frames of the road's presses.
constexpr uint32_t kGridClick = 2910, kOnLists = 3100, kOnHeads = 3300, kOnListsAgain = 3500,
                   kListsClick = 3600, kOnCarousel = 3700, kBoxClick = 4110, kBackToWidgets = 4300,
                   kCloseWidgets = 4600, kBackToOptions = 4900, kHeroDown = 5900, kOnRegions = 6420;
constexpr uint32_t kCarouselSteps[] = {3800, 3860, 3920, 3980};

std::string Live()
{
    return GetMenuMgr().GetLiveMenuName();
}

template <class T> T* Item(const char* name)
{
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    return menu ? static_cast<T*>(menu->FindItem(name)) : nullptr;
}

std::string TextOf(const char* name)
{
    const CMenuItemText* item = Item<CMenuItemText>(name);
    return item ? item->GetText() : "-";
}

// Where the model's animation stands now, as a share of its length; -1 without one.
float AnimShare(IModel* model)
{
    IModelIGB* igb = model && model->HasSceneComponent() ? model->GetIGB() : nullptr;
    const IRigidAnimCtrl* anim = igb ? igb->GetAnimCtrl() : nullptr;
    if (!anim || anim->GetDuration() <= 0.0f) return -1.0f;
    return anim->GetTime(GetMenuMgr().GetMenuTime()) / anim->GetDuration();
}

// What the dial showed on one frame.
struct SDial
{
    uint32_t m_uFrame = 0;
    std::string m_model;
    float m_fPhase = 0.0f, m_fAlpha = 1.0f;
    bool m_bHidden = false;
    float m_fTurn = -1.0f;     // where its model's animation stands, 0 to 1 (-1 without one)
    float m_fTextAlpha = 1.0f; // the opacity the Lists text is drawn with
};

// What the road showed.
struct SSeen
{
    std::vector<std::string> m_menus;   // the live menus in turn
    std::vector<std::string> m_options; // the options' transition on each frame they were live at the end
    std::string m_cell;                 // the head grid's selected name after the click
    int32_t m_iLine = -1, m_iColumn = -1;
    std::vector<SDial> m_dial;
    std::string m_carouselFocus;
    std::vector<std::string> m_summaries; // the carousel's two names, at first and after each step
    std::vector<int32_t> m_shown;         // what the carousel's slot showed then
    int32_t m_iBoxRow = -1, m_iBoxHover = -1;
    std::string m_boxFocus;
    bool m_bListsAsked = false; // a question came up over the lists
    std::string m_returnFocus;
    uint32_t m_uWidgetsClosed = 0, m_uMainBack = 0;
    std::vector<std::string> m_heroRows; // the hero list's rows
    int32_t m_iHeroPick = -1;            // its selection after down
    int32_t m_iRegionRows = -1;          // the rows of the region list

    // The dial's records of the frames from..to.
    std::vector<SDial> DialBetween(uint32_t from, uint32_t to) const
    {
        std::vector<SDial> out;
        for (const SDial& d : m_dial)
            if (d.m_uFrame >= from && d.m_uFrame < to) out.push_back(d);
        return out;
    }
};

class Widgets3RoadGameTest : public StartingGameTest
{
};

} // namespace

TEST_F(Widgets3RoadGameTest, TheWidgetsAndListsScreensAnswerThePointerAndTheKeys)
{
    SSeen seen;
    const auto look = [&](uint32_t frame)
    {
        CMenuMgr& menus = GetMenuMgr();
        const std::string live = Live();
        if (!live.empty() && (seen.m_menus.empty() || seen.m_menus.back() != live))
            seen.m_menus.push_back(live);
        if (live == "options" && frame > kBackToOptions)
            seen.m_options.push_back(menus.IsOpening() ? "opening" : menus.IsClosing() ? "closing" : "open");
        if (live == "main" && frame > kBackToOptions && seen.m_uMainBack == 0) seen.m_uMainBack = frame;
        if (live == "options_controller" && frame > kCloseWidgets && seen.m_uWidgetsClosed == 0)
            seen.m_uWidgetsClosed = frame;
        if (live == "widgets")
        {
            if (const CMenuItemModel* dial = Item<CMenuItemModel>("dial"))
            {
                float rgba[4] = {};
                if (const CMenuItemText* lists = Item<CMenuItemText>("to_lists")) lists->GetDrawColor(rgba);
                seen.m_dial.push_back({frame, dial->GetModelName(), dial->GetAnimPhase(),
                                       dial->GetSceneAlpha(), dial->IsHidden(), AnimShare(dial->GetModel()),
                                       rgba[3]});
            }
            if (frame == kGridClick + 20)
                if (const CMenuItemListBoxModels* heads = Item<CMenuItemListBoxModels>("heads"))
                {
                    char name[64];
                    heads->GetSelectedName(name);
                    seen.m_cell = name;
                    seen.m_iLine = heads->GetSelectedIndex();
                    seen.m_iColumn = heads->GetSelectedColumn();
                }
            if (frame == kBackToWidgets + 60)
            {
                const CMenuItem* focus = menus.GetLiveMenu()->GetFocusItem();
                seen.m_returnFocus = focus ? focus->GetName() : "-";
            }
        }
        if (live == "hero_list" && frame == kHeroDown + 20)
            if (const CMenuItemListBox* box = Item<CMenuItemListBox>("text_list"))
            {
                for (int32_t i = 0; i < box->GetCount(); ++i)
                    seen.m_heroRows.push_back(box->GetRowText(i) ? box->GetRowText(i) : "");
                seen.m_iHeroPick = box->GetSelectedIndex();
            }
        if (live == "region" && frame == kOnRegions + 60)
            if (const CMenuItemListBox* box = Item<CMenuItemListBox>("text_list"))
                seen.m_iRegionRows = box->GetCount();
        if (live == "lists")
        {
            seen.m_bListsAsked = seen.m_bListsAsked || GetPopupDialog().IsOpen();
            const CMenuItem* focus = menus.GetLiveMenu()->GetFocusItem();
            if (frame == kOnCarousel + 20) seen.m_carouselFocus = focus ? focus->GetName() : "-";
            bool step = frame == kOnCarousel + 20;
            for (uint32_t at : kCarouselSteps)
                step = step || frame == at + 20;
            if (step)
            {
                seen.m_summaries.push_back(TextOf("hero_sum01") + " " + TextOf("hero_sum02"));
                const CMenuItemListChars* heroes = Item<CMenuItemListChars>("heroes");
                seen.m_shown.push_back(heroes ? heroes->GetShown(1) : -1);
            }
            if (frame == kBoxClick + 20)
            {
                const CMenuItemListBox* box = Item<CMenuItemListBox>("demo_box");
                seen.m_iBoxRow = box ? box->GetSelectedIndex() : -1;
                seen.m_iBoxHover = box ? box->GetHoverRow() : -2;
                seen.m_boxFocus = focus ? focus->GetName() : "-";
            }
        }
    };
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("screens_widgets3.txt", script, frames, &why)) << why;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            // The platform's answers (the online lobby's) arrive before the frame, as the
            // program's own loop delivers them.
            GetSteamWrapper().RunCallbacks();
            ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
            look(frame);
        }
    }

    // The gamepad screen leads to the widgets and the lists, and back leads to the main menu.
    {
        std::string menus;
        for (const std::string& m : seen.m_menus)
            menus += m + " ";
        EXPECT_EQ(
            menus,
            "legal_ps2 start eula main options options_controller widgets lists widgets options_controller "
            "options main campaign_lobby hero_list campaign_lobby region campaign_lobby ");
    }

    // A click on the head grid selects the cell under the pointer.
    {
        // The third cell of the second line: row 6 of the grid's eight.
        EXPECT_EQ(seen.m_iLine, 1);
        EXPECT_EQ(seen.m_iColumn, 2);
        EXPECT_EQ(seen.m_cell, "empty");
    }

    // The focus records swap the dial's model.
    {
        // Before the pointer comes to Lists: the dial.
        const std::vector<SDial> before = seen.DialBetween(kGridClick, kOnLists);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back().m_model, "ui/models/m_dial.igb");

        // On Lists: the gauge, its needle easing toward the end without passing it.
        const std::vector<SDial> gauge = seen.DialBetween(kOnLists + 2, kOnHeads);
        ASSERT_FALSE(gauge.empty());
        float last = -1.0f;
        for (const SDial& d : gauge)
        {
            ASSERT_EQ(d.m_model, "ui/models/m_gauge.igb") << d.m_uFrame;
            EXPECT_GE(d.m_fPhase, last) << d.m_uFrame;
            EXPECT_LE(d.m_fPhase, 1.0f) << d.m_uFrame;
            last = d.m_fPhase;
        }
        EXPECT_GT(last, 0.3f) << "eased a good way in under two seconds";

        // On the head grid: the dial again, turning by itself, resting at its end and turning
        // again from its start after the rest.
        const std::vector<SDial> dial = seen.DialBetween(kOnHeads + 2, kOnListsAgain);
        ASSERT_FALSE(dial.empty());
        uint32_t restFrom = 0, restTo = 0, onAgain = 0;
        for (size_t i = 0; i < dial.size(); ++i)
        {
            ASSERT_EQ(dial[i].m_model, "ui/models/m_dial.igb") << dial[i].m_uFrame;
            if (restFrom == 0 && dial[i].m_fTurn >= 0.999f) restFrom = dial[i].m_uFrame;
            if (restFrom != 0 && restTo == 0 && dial[i].m_fTurn < 0.999f) restTo = dial[i].m_uFrame;
            if (restTo != 0 && onAgain == 0 && i > 0 && dial[i].m_fTurn > dial[i - 1].m_fTurn)
                onAgain = dial[i].m_uFrame;
        }
        EXPECT_GT(restFrom, kOnHeads + 100) << "a turn takes a second";
        ASSERT_GT(restTo, restFrom) << "it rests, then starts again";
        EXPECT_GE(restTo - restFrom, 25u) << "a rest of a quarter to half a second";
        EXPECT_LE(restTo - restFrom, 65u);
        EXPECT_GT(onAgain, restTo) << "and turns on";

        // On Lists again: the gauge.
        const std::vector<SDial> again = seen.DialBetween(kOnListsAgain + 2, kListsClick);
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.back().m_model, "ui/models/m_gauge.igb");
    }

    // The closing fades the dial out and hides it.
    {
        // Through both closings (to the lists, and back): the dial follows the fade track, shown
        // while at least 0.85, hidden behind the placeholder below it.
        for (uint32_t from : {kListsClick, kCloseWidgets})
        {
            const std::vector<SDial> closing = seen.DialBetween(from, from + 120);
            ASSERT_FALSE(closing.empty()) << from;
            bool faded = false, hidden = false;
            for (const SDial& d : closing)
            {
                // The fade is read before the dial's update of the frame: a frame's flip follows
                // the alpha of the frame before.
                faded = faded || (d.m_fAlpha > 0.0f && d.m_fAlpha < 0.85f);
                if (d.m_fAlpha < 0.8f)
                {
                    EXPECT_TRUE(d.m_bHidden) << from << " frame " << d.m_uFrame << " alpha " << d.m_fAlpha;
                    EXPECT_EQ(d.m_model, "ui/models/m_invis.igb") << d.m_uFrame;
                }
                if (d.m_fAlpha >= 0.9f)
                {
                    EXPECT_FALSE(d.m_bHidden) << from << " frame " << d.m_uFrame;
                }
                hidden = hidden || d.m_bHidden;
            }
            EXPECT_TRUE(faded) << from;
            // The Lists text fades with it, from fully drawn to nearly gone.
            EXPECT_GT(closing.front().m_fTextAlpha, 0.9f) << from;
            EXPECT_LT(closing.back().m_fTextAlpha, 0.2f) << from;
            for (size_t i = 1; i < closing.size(); ++i)
                EXPECT_LE(closing[i].m_fTextAlpha, closing[i - 1].m_fTextAlpha) << closing[i].m_uFrame;
            EXPECT_TRUE(hidden) << from;
        }
    }

    // The carousel turns through its heroes.
    {
        EXPECT_EQ(seen.m_carouselFocus, "heroes") << "the pointer focuses it";
        // Its own line names the hero in front, the slot's line the next one; down three times
        // goes round, up turns back to the last.
        const std::vector<std::string> kSummaries = {"tavi brannoc", "brannoc sela", "sela tavi",
                                                     "tavi brannoc", "sela tavi"};
        EXPECT_EQ(seen.m_summaries, kSummaries);
        for (int32_t shown : seen.m_shown)
            EXPECT_EQ(shown, CMenuItemCharData::kShownHead) << "the slot shows the next hero's head";
    }

    // A click on the box list selects the row under the pointer.
    {
        EXPECT_EQ(seen.m_boxFocus, "demo_box");
        EXPECT_EQ(seen.m_iBoxRow, seen.m_iBoxHover);
        EXPECT_GT(seen.m_iBoxRow, 0) << "not the first row it started on";
        // The click ran no row: no option changed, so back asked nothing.
        EXPECT_FALSE(seen.m_bListsAsked);
    }

    // Back returns with the focus, and the closing ends by itself.
    {
        EXPECT_EQ(seen.m_returnFocus, "to_lists") << "the widgets screen reopens on the choice that left it";
        // The options-kind screen asks to close every frame once back saved; its quarter-second
        // closing still ends, with no further press.
        ASSERT_GT(seen.m_uWidgetsClosed, kCloseWidgets);
        EXPECT_LT(seen.m_uWidgetsClosed, kCloseWidgets + 60);
    }

    // Back during the options' opening turns it into a closing.
    {
        // The options opened, were closing at once after the second press and were never open.
        ASSERT_FALSE(seen.m_options.empty());
        EXPECT_EQ(seen.m_options.front(), "opening");
        EXPECT_EQ(seen.m_options.back(), "closing");
        for (const std::string& state : seen.m_options)
            EXPECT_NE(state, "open");
        ASSERT_GT(seen.m_uMainBack, kBackToOptions);
        EXPECT_LT(seen.m_uMainBack, kBackToOptions + 120);
    }
    // The lobby's heroes: any hero first, then the four, and down picks the first hero; its
    // regions: none, as the lobby offers none.
    {
        const std::vector<std::string> kHeroes = {"Any", "Tavi Marrow", "Brannoc the Grey", "Sela Vantry",
                                                  "Odo Flint"};
        EXPECT_EQ(seen.m_heroRows, kHeroes);
        EXPECT_EQ(seen.m_iHeroPick, 1);
        EXPECT_EQ(seen.m_iRegionRows, 0);
    }
}
