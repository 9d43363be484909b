// The HUD road (screens_hud.txt) played in the program from the start screen as `--input`
// plays it: the damage numbers a player turns on in the options rise over the fight by the
// start; the pause menu's recall, hero frames option and players page answer the pad.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "entities/World.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuPDA.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// A return portal stands in the zone.
bool PortalOpen()
{
    SEntitySet portals;
    return GetWorld() && GetWorld()->FindAllByName("blink_portal", portals);
}

std::string TextOf(const CMenu* menu, const char* name)
{
    CMenuItem* item = menu ? menu->FindItem(name) : nullptr;
    return item && item->IsTextItem() ? static_cast<CMenuItemText*>(item)->GetText() : "";
}

// The name of the live menu's focused item; empty when none.
std::string FocusName(const CMenu* menu)
{
    const CMenuItem* focus = menu ? menu->GetFocusItem() : nullptr;
    return focus ? focus->GetName() : "";
}

std::string PopupText()
{
    return GetPopupDialog().IsOpen() ? GetPopupDialog().GetText() : "";
}

class HudRoadGameTest : public StartingGameTest
{
};
} // namespace

// The main menu's load finds no saved games. The options' game page turns the subtitles and
// the damage numbers on, back asks whether to keep the change and accept keeps it; the
// gallery's crossing movie shows its subtitles, a speaker's token as the speaker's name; in
// the fight by the start the hurts of the heroes' blows rise as whole numbers over the foes
// they hit. The pause menu's recall opens a return portal and
// closes the menu; asked again at once it is not ready; its hero frames option hides the map.
// Its players page shows the four local slots, one row each; down steps to the second pad's
// row, whose accept lets that pad in, and its answer (together) makes it a second player.
// Its objectives page shows the completed objectives while the details are held.
TEST_F(HudRoadGameTest, SubtitlesAndDamageNumbersShowAndThePauseMenuAnswersThePad)
{
    std::string noSaves;
    std::set<std::string> openSteps, completedSteps, subtitles;
    bool offBefore = false, asked = false, onAfterOptions = false, inPlay = false;
    std::set<std::string> numbers;
    bool portal = false, portalWithPda = false, mapShownInPause = false, mapHiddenInPause = false;
    std::string notReady, joinQuestion;
    std::set<std::string> slotRows;
    bool secondRowFocused = false, soloBeforeJoin = false;
    const auto look = [&](uint32_t)
    {
        const std::string menu = GetMenuMgr().GetLiveMenuName();
        const CMenu* live = GetMenuMgr().GetLiveMenu();
        const bool damage = GetOptions().GetSwitch(COptions::kDisplayDamage);
        if (menu == "main" && noSaves.empty() && PopupText().find("saved games.") != std::string::npos)
            noSaves = PopupText();
        if (menu == "options" && !asked && !damage) offBefore = true;
        if (menu == "options" && PopupText() == "Save the changes?") asked = true;
        if (asked && menu != "options" && !inPlay) onAfterOptions = damage;
        const bool pda = menu == "pda";
        if (pda && !portal && PortalOpen()) portalWithPda = true;
        if (!pda && PortalOpen()) portal = true;
        if (pda && portal && notReady.empty()) notReady = PopupText();
        if (pda && portal && GetHud().GetAutoMapMode() == 1) mapShownInPause = true;
        if (pda && mapShownInPause && GetHud().GetAutoMapMode() == 0) mapHiddenInPause = true;
        if (pda && live->GetCurrentMode() == 2 && joinQuestion.empty())
        {
            for (const char* slot : {"players", "players_slot2", "players_slot3", "players_slot4"})
                slotRows.insert(std::string(slot) + ": " + TextOf(live, slot));
            if (FocusName(live) == "players_slot2") secondRowFocused = true;
            if (GetMultiplayer().GetActivePlayerCount() == 1) soloBeforeJoin = true;
        }
        if (pda && joinQuestion.empty() && PopupText().find("joins") != std::string::npos)
            joinQuestion = PopupText();
        // The gallery's crossing movie, its subtitles drawn while the option is on.
        if (menu == "movie")
            for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
                subtitles.insert(GetDrawnTextString(i)->text);
        if (pda && live->GetCurrentMode() == 1)
        {
            const bool completed = static_cast<const CMenuPDA*>(live)->IsCompletedView();
            (completed ? completedSteps : openSteps).insert(TextOf(live, "object_steps"));
        }
        if (PlayingZone() != "demo_zone") return;
        inPlay = true;
        for (int32_t i = 0; const SHudPopup* popup = GetHud().GetPopupAt(i); ++i)
        {
            const std::string text = popup->text;
            if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
                numbers.insert(text);
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_hud.txt", look));
    EXPECT_EQ(noSaves, "There are no saved games.") << "the main menu's load before any save";
    EXPECT_TRUE(offBefore) << "the damage numbers start off";
    for (const char* line : {"The ferry slides out of the fog.", "Brannoc the Grey: Hold on to the rail."})
        EXPECT_TRUE(subtitles.count(line)) << "the crossing's subtitle: " << line;
    EXPECT_TRUE(asked) << "back from the options asks whether to keep the changes";
    EXPECT_TRUE(onAfterOptions) << "accept keeps them on";
    ASSERT_TRUE(inPlay) << "the new game's zone plays";
    EXPECT_GE(numbers.size(), 2u) << "the fight's hurts rise as numbers";
    EXPECT_TRUE(portal) << "the pause menu's recall opens a return portal";
    EXPECT_FALSE(portalWithPda) << "and closes the pause menu";
    EXPECT_EQ(notReady, "The recall is not ready yet.") << "a second recall waits for the cool-down";
    EXPECT_TRUE(mapShownInPause && mapHiddenInPause) << "the hero frames option hides the map";
    // Each slot's item shows its own pad's row.
    const std::set<std::string> rows = {"players: Controller: 1", "players_slot2: Controller: 2",
                                        "players_slot3: Controller: 3", "players_slot4: Controller: 4"};
    EXPECT_EQ(slotRows, rows);
    EXPECT_TRUE(soloBeforeJoin);
    EXPECT_TRUE(secondRowFocused) << "down steps to the second pad's row";
    EXPECT_EQ(joinQuestion, "Player 2 joins. How will you play?");
    EXPECT_TRUE(GetMultiplayer().IsControllerActive(1)) << "the second pad plays";
    EXPECT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);
    // The objectives page lists the open objective's steps; held, it turns to the completed
    // ones, of which a new game has none yet.
    ASSERT_EQ(openSteps.size(), 1u);
    EXPECT_NE(openSteps.begin()->find("The stage's cue"), std::string::npos) << *openSteps.begin();
    EXPECT_EQ(completedSteps, std::set<std::string>{""});
}
