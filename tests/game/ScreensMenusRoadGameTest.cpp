// The menus' lists and questions played in the program from the start screen as `--input`
// plays it (screens_menus.txt), by keyboard and mouse: Enter on the options' subtitles
// switch turns it; on the lists screen Enter on a box list row runs the list command and
// the row's own line; the banner question's barred choice is refused by Space and Enter,
// down and up step its choices and Enter takes one; down steps past a sealed line to the
// notes box, whose frame texture and bars are made, and pages it to its last row; right of
// the banner, Done closes the screen. Before all that the widgets screen's head grid steps
// and wraps by the arrows, and a click on its volume bar sets the music volume there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "core/UIHandler.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Frames of the road's presses.
constexpr uint32_t kSubtitlesEnter = 2150, kRowEnter = 3750, kBannerEnter = 3900, kOnBarred = 4160,
                   kOtherOnBarred = 4220, kEnterOnBarred = 4280, kScrolled = 4420, kStepBack = 4480,
                   kTake = 4540, kToNotes = 4700, kNotesLast = 5000, kToDone = 5200, kDone = 5260;
// The head grid's keys on the widgets screen: right four times, left, down twice, up.
constexpr uint32_t kGridKeys[] = {2800, 2840, 2880, 2920, 2960, 3000, 3040, 3080};
// The click on the volume bar, three quarters along it.
constexpr uint32_t kBarClick = 3094;

int32_t Switch(const char* name)
{
    UIVarGetterFn get = GetUIHandler().GetGetter(name);
    if (!get) return -1;
    SUIVarValue value;
    get(value);
    return value.m_iValue;
}

float SwitchFloat(const char* name)
{
    UIVarGetterFn get = GetUIHandler().GetGetter(name);
    if (!get) return -1.0f;
    SUIVarValue value;
    get(value);
    return value.m_fValue;
}

int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : -1;
}

std::string Focus()
{
    const CMenu* menu = GetMenuMgr().GetLiveMenu();
    const CMenuItem* focus = menu ? menu->GetFocusItem() : nullptr;
    return focus ? focus->GetName() : "-";
}

CMenuItemListBox* Notes()
{
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    CMenuItem* item = menu ? menu->FindItem("notes_box") : nullptr;
    return item ? item->AsListBox() : nullptr;
}

// The question's state on one frame.
struct SAsked
{
    bool m_bOpen = false;
    int32_t m_iSelected = -1, m_iFirst = -1, m_iOptions = -1;
    std::string m_text;
};

struct SSeen
{
    std::vector<std::string> m_menus;
    std::vector<std::pair<int32_t, int32_t>> m_cells; // the grid's line and column after each key
    std::string m_lastCell;
    float m_fVolumeBefore = -1.0f, m_fVolumeAfter = -1.0f;
    float m_fAlongBar = -1.0f; // where along the bar the click fell, 0 to 1
    int32_t m_iSubtitlesBefore = -1, m_iSubtitlesAfter = -1;
    int32_t m_iCycleBefore = -1, m_iCycleAfter = -1, m_iSubtitlesAfterRow = -1;
    std::string m_bannerFocus;
    SAsked m_onBarred, m_afterOther, m_afterEnter, m_scrolled, m_stepped, m_taken;
    int32_t m_iBanner = -1;
    std::string m_notesFocus;
    bool m_bSealedSkipped = true;
    int32_t m_iNotesPage = -1, m_iNotesRows = -1, m_iNotesSelected = -1, m_iNotesTop = -1;
    bool m_bFrameTexture = false;
    std::string m_doneFocus, m_afterDone;
    bool m_bNotesHiddenAsked = false, m_bNotesShownAfter = false;
};

SAsked Ask()
{
    CPopupDialog& popup = GetPopupDialog();
    SAsked asked;
    asked.m_bOpen = popup.IsOpen();
    if (!asked.m_bOpen) return asked;
    asked.m_iSelected = popup.GetSelection();
    asked.m_iFirst = popup.GetFirstVisible();
    asked.m_iOptions = popup.GetOptionCount();
    asked.m_text = popup.GetText();
    return asked;
}

class ScreensMenusRoadGameTest : public StartingGameTest
{
};

} // namespace

TEST_F(ScreensMenusRoadGameTest, ListsQuestionsAndSkippedItemsAnswerTheKeys)
{
    SSeen seen;
    const auto look = [&](uint32_t frame)
    {
        const std::string live = GetMenuMgr().GetLiveMenuName();
        if (!live.empty() && (seen.m_menus.empty() || seen.m_menus.back() != live))
            seen.m_menus.push_back(live);
        for (uint32_t at : kGridKeys)
            if (frame == at + 20 && live == "widgets")
            {
                CMenuItem* item = GetMenuMgr().GetLiveMenu()->FindItem("heads");
                const auto* heads = static_cast<const CMenuItemListBoxModels*>(item);
                seen.m_cells.emplace_back(heads ? heads->GetSelectedIndex() : -1,
                                          heads ? heads->GetSelectedColumn() : -1);
                char name[64] = {};
                if (heads) heads->GetSelectedName(name);
                seen.m_lastCell = name;
            }
        if (frame == kBarClick - 4)
        {
            seen.m_fVolumeBefore = SwitchFloat("musicvolume");
            const CMenuItem* bar = GetMenuMgr().GetLiveMenu()->FindItem("volume");
            float x = 0.0f, y = 0.0f;
            if (bar && bar->m_iWidth > 0 && GetMenuMgr().GetMousePosition(x, y) && bar->HitTest(x, y))
                seen.m_fAlongBar = (x - float(bar->m_iX)) / float(bar->m_iWidth);
        }
        if (frame == kBarClick + 6) seen.m_fVolumeAfter = SwitchFloat("musicvolume");
        if (frame == kToDone + 30) seen.m_doneFocus = Focus();
        if (frame == kOnBarred + 30) seen.m_bNotesHiddenAsked = Notes() && Notes()->IsHidden();
        if (frame == kTake + 30) seen.m_bNotesShownAfter = Notes() && !Notes()->IsHidden();
        if (frame == kDone + 60) seen.m_afterDone = live;
        if (frame == kSubtitlesEnter - 10) seen.m_iSubtitlesBefore = Switch("subtitles");
        if (frame == kSubtitlesEnter + 30) seen.m_iSubtitlesAfter = Switch("subtitles");
        if (frame == kRowEnter - 10) seen.m_iCycleBefore = Switch("view_cycle");
        if (frame == kRowEnter + 30)
        {
            seen.m_iCycleAfter = Switch("view_cycle");
            seen.m_iSubtitlesAfterRow = Switch("subtitles");
        }
        if (frame == kBannerEnter - 10) seen.m_bannerFocus = Focus();
        if (frame == kOnBarred + 30) seen.m_onBarred = Ask();
        if (frame == kOtherOnBarred + 30) seen.m_afterOther = Ask();
        if (frame == kEnterOnBarred + 30) seen.m_afterEnter = Ask();
        if (frame == kScrolled + 30) seen.m_scrolled = Ask();
        if (frame == kStepBack + 30) seen.m_stepped = Ask();
        if (frame == kTake + 30)
        {
            seen.m_taken = Ask();
            seen.m_iBanner = GameVar("demo_banner");
        }
        if (frame > kToNotes && frame < kNotesLast && Focus() == "sealed") seen.m_bSealedSkipped = false;
        if (frame == kToNotes + 30) seen.m_notesFocus = Focus();
        if (frame == kNotesLast + 60)
            if (const CMenuItemListBox* notes = Notes())
            {
                seen.m_iNotesPage = notes->GetPageSize();
                seen.m_iNotesRows = notes->GetCount();
                seen.m_iNotesSelected = notes->GetSelectedIndex();
                seen.m_iNotesTop = notes->GetTop();
                seen.m_bFrameTexture = notes->GetFrameTexture() != nullptr;
            }
    };
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("screens_menus.txt", script, frames, &why)) << why;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
            look(frame);
        }
    }

    {
        std::string menus;
        for (const std::string& m : seen.m_menus)
            menus += m + " ";
        EXPECT_EQ(menus, "legal_ps2 start eula main options options_controller widgets lists widgets ");
    }
    // The head grid steps by the arrows, four to a line and two lines, wrapping both ways:
    // right to the last column and round to the first, left round to the last, down to the
    // second line and round to the first, up round to the second, on a locked head.
    {
        const std::vector<std::pair<int32_t, int32_t>> cells = {{0, 1}, {0, 2}, {0, 3}, {0, 0},
                                                                {0, 3}, {1, 3}, {0, 3}, {1, 3}};
        EXPECT_EQ(seen.m_cells, cells);
        EXPECT_EQ(seen.m_lastCell, "locked");
    }
    // The click on the volume bar, well along it, sets the music volume to where it fell, in
    // the tenths the volume keeps.
    EXPECT_GT(seen.m_fAlongBar, 0.6f);
    EXPECT_LT(seen.m_fAlongBar, 0.9f);
    EXPECT_NEAR(seen.m_fVolumeAfter, std::round(seen.m_fAlongBar * 10.0f) / 10.0f, 0.01f);
    EXPECT_GT(std::fabs(seen.m_fVolumeBefore - seen.m_fVolumeAfter), 0.05f);
    // Enter on the subtitles switch turns it as right does.
    EXPECT_EQ(seen.m_iSubtitlesBefore, 0);
    EXPECT_EQ(seen.m_iSubtitlesAfter, 1);
    // The box row's Enter runs the list command, then the row's line.
    EXPECT_EQ(seen.m_iCycleAfter, 1 - seen.m_iCycleBefore);
    EXPECT_EQ(seen.m_iSubtitlesAfterRow, 0);

    // The question: the barred sixth banner stays chosen and the dialog open under both keys.
    EXPECT_EQ(seen.m_bannerFocus, "banner");
    ASSERT_TRUE(seen.m_onBarred.m_bOpen);
    EXPECT_EQ(seen.m_onBarred.m_text, "Choose a banner");
    EXPECT_EQ(seen.m_onBarred.m_iOptions, 10);
    EXPECT_EQ(seen.m_onBarred.m_iSelected, 5);
    for (const SAsked* asked : {&seen.m_afterOther, &seen.m_afterEnter})
    {
        EXPECT_TRUE(asked->m_bOpen);
        EXPECT_EQ(asked->m_iSelected, 5);
    }
    // Down and up step the selection; the ten rows all fit, so the first shown stays the first.
    EXPECT_EQ(seen.m_scrolled.m_iSelected, 8);
    EXPECT_EQ(seen.m_scrolled.m_iFirst, 0);
    EXPECT_EQ(seen.m_stepped.m_iSelected, 7);
    // Enter takes the eighth banner and the question closes; the notes, out of sight while it
    // was asked, show again.
    EXPECT_FALSE(seen.m_taken.m_bOpen);
    EXPECT_EQ(seen.m_iBanner, 8);
    EXPECT_TRUE(seen.m_bNotesHiddenAsked);
    EXPECT_TRUE(seen.m_bNotesShownAfter);

    // Down from the banner passes the sealed line by; the notes box pages to its last row.
    EXPECT_EQ(seen.m_notesFocus, "notes_box");
    EXPECT_TRUE(seen.m_bSealedSkipped);
    EXPECT_EQ(seen.m_iNotesPage, 5);
    EXPECT_EQ(seen.m_iNotesRows, 7);
    EXPECT_EQ(seen.m_iNotesSelected, 6);
    EXPECT_GT(seen.m_iNotesTop, 0);
    EXPECT_TRUE(seen.m_bFrameTexture);
    // Right of the banner, Done; its accept closes the screen as back does.
    EXPECT_EQ(seen.m_doneFocus, "done");
    EXPECT_EQ(seen.m_afterDone, "widgets");
}
