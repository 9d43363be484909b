// The HUD road (screens_hud.txt) played in the program from the start screen as `--input`
// plays it: the damage numbers a player turns on in the options rise over the fight by the
// start.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "game/options/Options.h"
#include "input/Input.h"
#include "ui/hud/Hud.h"
#include "entities/World.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// A return portal stands in the zone.
bool PortalOpen()
{
    SEntitySet portals;
    return GetWorld() && GetWorld()->FindAllByName("blink_portal", portals);
}

class HudRoadGameTest : public StartingGameTest
{
};
} // namespace

// The options' game page turns the damage numbers on, back asks whether to keep the change
// and accept keeps it; in the fight by the start the hurts of the heroes' blows rise as
// whole numbers over the foes they hit. The pause menu's recall opens a return portal and
// closes the menu; asked again at once it is not ready; its hero frames option hides the map.
TEST_F(HudRoadGameTest, DamageNumbersRiseOverTheFightAndThePauseMenuRecallsAndHidesTheMap)
{
    Gap::Display::igInputScript script;
    uint32_t frames = 0;
    std::string why;
    ASSERT_TRUE(LoadRoad("screens_hud.txt", script, frames, &why)) << why;
    Gap::Display::igInputContext* context = GetInput().GetEngineInputManager();
    ASSERT_NE(context, nullptr);
    bool offBefore = false, asked = false, onAfterOptions = false, inPlay = false;
    std::set<std::string> numbers;
    bool portal = false, portalWithPda = false, mapShownInPause = false, mapHiddenInPause = false;
    std::string notReady;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        script.apply(frame, *context);
        ASSERT_TRUE(Frame());
        const bool options = std::strcmp(GetMenuMgr().GetLiveMenuName(), "options") == 0;
        const bool damage = GetOptions().GetSwitch(COptions::kDisplayDamage);
        if (options && !asked && !damage) offBefore = true;
        if (options && GetPopupDialog().IsOpen() && std::strcmp(GetPopupDialog().GetText(), "Save the changes?") == 0)
            asked = true;
        if (asked && !options && !inPlay) onAfterOptions = damage;
        const bool pda = std::strcmp(GetMenuMgr().GetLiveMenuName(), "pda") == 0;
        if (pda && !portal && PortalOpen()) portalWithPda = true;
        if (!pda && PortalOpen()) portal = true;
        if (pda && portal && GetPopupDialog().IsOpen()) notReady = GetPopupDialog().GetText();
        if (pda && portal && GetHud().GetAutoMapMode() == 1) mapShownInPause = true;
        if (pda && mapShownInPause && GetHud().GetAutoMapMode() == 0) mapHiddenInPause = true;
        if (PlayingZone() != "demo_zone") continue;
        inPlay = true;
        for (int32_t i = 0; const SHudPopup* popup = GetHud().GetPopupAt(i); ++i)
        {
            const std::string text = popup->text;
            if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) numbers.insert(text);
        }
    }
    EXPECT_TRUE(offBefore) << "the damage numbers start off";
    EXPECT_TRUE(asked) << "back from the options asks whether to keep the changes";
    EXPECT_TRUE(onAfterOptions) << "accept keeps them on";
    ASSERT_TRUE(inPlay) << "the new game's zone plays";
    EXPECT_GE(numbers.size(), 2u) << "the fight's hurts rise as numbers";
    EXPECT_TRUE(portal) << "the pause menu's recall opens a return portal";
    EXPECT_FALSE(portalWithPda) << "and closes the pause menu";
    EXPECT_EQ(notReady, "The recall is not ready yet.") << "a second recall waits for the cool-down";
    EXPECT_TRUE(mapShownInPause && mapHiddenInPause) << "the hero frames option hides the map";
}
