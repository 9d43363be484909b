// Menu widgets played in the program from the start screen as `--input` plays it: the
// training room's course list (screens_widgets.txt), whose list box sizes its page from its
// place in the room's scene and draws the rows of that page, the page following the
// selection as up wraps to the list's end and down wraps back to its top, and the chosen
// course's description, whose arrows show where more of it lies as the right stick scrolls
// it; the options' volumes (screens_options.txt), each a framed meter bar at its level; and
// the pause menu's lights (screens_hud.txt), a lamp over its objective icons and a light
// over every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "gap/Window.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "ui/hud/ProcText.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/UIExtension.h"

using namespace Gap::Display;

namespace
{
// The texts the menus' text layer holds this frame, on both its lines.
std::set<std::string> LayerTexts()
{
    std::set<std::string> out;
    CTextLayer* layer = GetMenuMgr().GetTextLayer();
    for (int32_t line = 0; layer && line < 2; ++line)
        if (const CProcText* text = layer->GetLine(line))
            for (int32_t i = 0; i < text->GetStringCount(); ++i)
                if (const SProcTextEntry* e = text->GetString(i); e && e->text)
                    out.insert(e->length > 0 ? std::string(e->text, size_t(e->length)) : std::string(e->text));
    return out;
}

// A row's first column as the box shows it: up to its first tab or line break.
std::string FirstColumn(const char* row)
{
    const std::string text = row ? row : "";
    return text.substr(0, text.find_first_of("\t\n"));
}

// The interface light slots of the kind written in the last frame ended.
std::vector<igSceneCall> LastFrameLights(int32_t type)
{
    std::vector<igSceneCall> calls;
    igSceneCall c;
    for (int32_t i = 0; igGetSceneCall(kSceneLightSlot, i, c); ++i)
        if (c.m_frame + 1 == igGetSceneCallFrame() && c.m_type == type) calls.push_back(c);
    return calls;
}
} // namespace

class WidgetsRoadGameTest : public StartingGameTest
{
};

// The course list shows a page of its rows: every row of the page is drawn in the menus'
// text layer and the row below the page is not; up from the top turns the page to the list's
// end, and down from the last row back to the first page. The chosen course's description
// shows arrows where its text goes on past its box.
TEST_F(WidgetsRoadGameTest, TheCourseListDrawsThePageThatHoldsItsSelection)
{
    int32_t pageSize = 0, count = 0, framesShown = 0, lastTop = -1;
    bool sawEnd = false, sawTopAgain = false;
    std::vector<uint8_t> arrows;
    std::string arrowsWrong;
    std::string missing, extra;
    const auto look = [&](uint32_t)
    {
        CMenu* menu = GetMenuMgr().GetLiveMenu();
        if (!menu || std::strcmp(GetMenuMgr().GetLiveMenuName(), "sparhall") != 0) return;
        CMenuItem* item = menu->FindItem("list");
        CMenuItemListBox* list = item ? item->AsListBox() : nullptr;
        ASSERT_NE(list, nullptr);
        if (list->IsHidden() || ++framesShown < 30) return;
        // The description's arrows: above while lines lie before the window, below while
        // lines follow it.
        if (CMenuItemTextBox* desc = menu->FindItem("desc")->AsTextBox())
        {
            const uint8_t flags = desc->GetArrowFlags();
            if (((flags & 1) != 0) != (desc->GetScrollLine() > 0) && arrowsWrong.empty())
                arrowsWrong = "up arrow " + std::to_string(flags & 1) + " at line " +
                              std::to_string(desc->GetScrollLine());
            if ((flags & 2) && !desc->IsScrollable() && arrowsWrong.empty()) arrowsWrong = "down arrow on a whole text";
            if (arrows.empty() || arrows.back() != flags) arrows.push_back(flags);
        }
        pageSize = list->GetPageSize();
        count = list->GetCount();
        const int32_t top = list->GetTop();
        // The HUD empties the shared text layer later in the frame while a menu holds the
        // game: the box draws its rows once more into an empty layer, as the road left it.
        GetMenuMgr().GetTextLayer()->Clear();
        list->Update();
        const std::set<std::string> shown = LayerTexts();
        for (int32_t row = top; row < top + pageSize && row < count; ++row)
        {
            const std::string text = FirstColumn(list->GetRowText(row));
            if (!text.empty() && !shown.count(text) && missing.empty())
                missing = "row " + std::to_string(row) + " \"" + text + "\" at top " + std::to_string(top);
        }
        if (top + pageSize < count)
        {
            const std::string below = FirstColumn(list->GetRowText(top + pageSize));
            if (!below.empty() && shown.count(below) && extra.empty()) extra = below;
        }
        if (list->GetSelectedIndex() == count - 1 && top == count - pageSize) sawEnd = true;
        if (sawEnd && top == 0 && lastTop > 0) sawTopAgain = true;
        lastTop = top;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_widgets.txt", look));
    ASSERT_GT(framesShown, 30) << "the course list never showed";
    // The room's scene gives the box its height: a page of several rows, fewer than the list.
    EXPECT_GT(pageSize, 1);
    EXPECT_LT(pageSize, count);
    EXPECT_EQ(missing, "") << "a row of the page was not drawn";
    EXPECT_EQ(extra, "") << "a row below the page was drawn";
    EXPECT_TRUE(sawEnd) << "up from the top did not turn the page to the list's end";
    EXPECT_TRUE(sawTopAgain) << "down from the last row did not bring back the first page";
    // A description longer than its box shows the arrow below; the right stick scrolls it a
    // line (both arrows), then to its end (the arrow above only).
    EXPECT_EQ(arrowsWrong, "");
    ASSERT_GE(arrows.size(), 3u);
    EXPECT_EQ(arrows.front(), 2);
    EXPECT_EQ(arrows[arrows.size() - 2], 3);
    EXPECT_EQ(arrows.back(), 1);
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone2");
    EXPECT_STRNE(GetMenuMgr().GetLiveMenuName(), "sparhall");
}

// On the options' audio page each volume is a framed meter bar drawn at the volume's level,
// and the road's left presses move the music's bar down with its volume.
TEST_F(WidgetsRoadGameTest, TheVolumesAreMeterBarsThatFollowTheirLevels)
{
    struct SBarSeen
    {
        std::set<int32_t> levels;
        std::string wrong;
    };
    SBarSeen seen[2];
    const char* names[2] = {"sfxvolume", "musicvolume"};
    const auto look = [&](uint32_t)
    {
        CMenu* menu = GetMenuMgr().GetLiveMenu();
        if (!menu || std::strcmp(GetMenuMgr().GetLiveMenuName(), "options") != 0) return;
        const float volumes[2] = {GetOptions().GetEffectsVolume(), GetOptions().GetMusicVolume()};
        for (int32_t i = 0; i < 2; ++i)
        {
            const CMenuItemBar* bar = dynamic_cast<const CMenuItemBar*>(menu->FindItem(names[i]));
            ASSERT_NE(bar, nullptr) << names[i];
            if (bar->IsHidden() || bar->GetDrawnPercent() < 0) continue;
            EXPECT_LT(bar->GetDrawnWidth(), 0.0f) << names[i] << " drawn as a flat rectangle";
            const int32_t level = bar->GetDrawnPercent();
            seen[i].levels.insert(level);
            // The bar is read in the frame's update, before a press later in the frame.
            if (std::abs(level - int32_t(volumes[i] * 100.0f)) > 10 && seen[i].wrong.empty())
                seen[i].wrong = std::to_string(level) + "% for " + std::to_string(volumes[i]);
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_options.txt", look));
    // The road presses right at the full effects volume, which stays full; the music is
    // turned down.
    EXPECT_EQ(seen[0].levels, std::set<int32_t>{100});
    EXPECT_GE(seen[1].levels.size(), 3u) << "the music bar did not follow its volume down";
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(seen[i].wrong, "") << names[i];
}

// The pause menu's lamp lights its objectives page: there it writes a point light each frame
// at its scene node, with the attenuation of its radius, brightening from the darker colour
// it faded to while the options page was shown, where it wrote none. The page light is a
// directional light on every page.
TEST_F(WidgetsRoadGameTest, ThePauseMenuLampLightsTheObjectivesPage)
{
    constexpr float kAttenuation = 1.0f / (240.0f * 0.5f * 240.0f);
    int32_t framesObjectives = 0, directionalFrames = 0;
    bool lampHiddenBefore = false, pdaBefore = false;
    float dimmest = 1.0f, firstShown = -1.0f, brightest = 0.0f;
    std::string wrong;
    const auto fail = [&](const std::string& why)
    {
        if (wrong.empty()) wrong = why;
    };
    const auto look = [&](uint32_t)
    {
        CMenu* menu = GetMenuMgr().GetLiveMenu();
        const bool pda = menu && std::strcmp(GetMenuMgr().GetLiveMenuName(), "pda") == 0;
        const bool pdaLastFrame = pdaBefore;
        pdaBefore = pda;
        if (!pda) return;
        auto* lamp = dynamic_cast<CMenuItemLight*>(menu->FindItem("icon_lamp"));
        auto* page = dynamic_cast<CMenuItemLight*>(menu->FindItem("pda_light"));
        ASSERT_TRUE(lamp && page);
        // A page turned in a frame shows or hides its items from the next one: only a lamp
        // hidden or shown through the whole last frame is judged.
        const bool hidden = lamp->IsHidden(), hiddenBefore = lampHiddenBefore;
        lampHiddenBefore = hidden;
        if (!pdaLastFrame || hidden != hiddenBefore) return;
        const std::vector<igSceneCall> omni = LastFrameLights(igSceneCall::kLightOmni);
        const std::vector<igSceneCall> sun = LastFrameLights(igSceneCall::kLightDirectional);
        if (sun.size() == 1)
        {
            ++directionalFrames;
            if (sun[0].m_values[0] != 0.25f || sun[0].m_values[11] != 2.0f) fail("the page light's values");
        }
        if (menu->GetCurrentMode() == 0)
        {
            if (!hidden) fail("the lamp shown on the options page");
            if (!omni.empty()) fail("a point light written on the options page");
            dimmest = std::min(dimmest, lamp->GetCurrentColour()[0]);
        }
        else if (menu->GetCurrentMode() == 1 && !hidden)
        {
            ++framesObjectives;
            if (omni.size() != 1 || omni[0].m_index != lamp->GetLastSlot())
            {
                fail("the lamp's slot not written on the objectives page");
                return;
            }
            const float* v = omni[0].m_values;
            if (firstShown < 0.0f) firstShown = v[0];
            brightest = std::max(brightest, v[0]);
            if (v[7] != 0.0f || v[8] != 0.0f || std::abs(v[9] - kAttenuation) > 1e-9f)
                fail("attenuation " + std::to_string(v[9]));
            Gap::Math::igMatrix44f m;
            IModel* scene = GetMenuMgr().GetMenuSceneModel();
            if (!scene || !scene->GetTransform()->GetNodeWorldMatrix("icon_lamp", m))
                fail("no icon_lamp node in the pause menu's scene");
            else if (v[4] != m.m[3][0] || v[5] != m.m[3][1] || v[6] != m.m[3][2])
                fail("the lamp away from its node");
            IPlayfield** frame = GetMenuMgr().GetUIFrame(1);
            float held[IUIExtension::kOmniValues];
            (*frame)->GetUIExtension()->GetUIOmni(omni[0].m_index, held);
            if (held[9] != v[9]) fail("menu frame 1's light set lost the lamp");
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_hud.txt", look));
    EXPECT_EQ(wrong, "");
    ASSERT_GT(framesObjectives, 30) << "the objectives page never showed its lamp";
    EXPECT_GT(directionalFrames, framesObjectives) << "the page light is written on every page";
    // Hidden on the options page, the lamp faded; shown, it brightens from there.
    EXPECT_LT(dimmest, 0.5f);
    EXPECT_LT(firstShown, 0.9f);
    EXPECT_GT(brightest, firstShown);
}
