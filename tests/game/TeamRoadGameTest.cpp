// The team road (screens_team.txt) played in the program from the start screen as
// `--input` plays it: what its presses do to the hero's powers and gear, which no status
// line shows. The road's quit to the main menu ends the game, so what the team menu did is
// read as it closes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "characters/items/InventorySystem.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
// The record of the player's hero; null when there is none.
const SCharacterRecord* PlayerHeroRecord()
{
    const CActor* hero = GetActor(GetPlayerActor(0));
    return hero ? hero->GetStatRecord() : nullptr;
}

// The player's hero's record wears the item.
bool PlayerHeroWears(const SItemHandle& item)
{
    const SCharacterRecord* record = PlayerHeroRecord();
    return record && record->m_pStats && item.IsValid() && record->m_pStats->FindEquippedItem(item).IsValid();
}

// The player's hero chooses his own gear.
bool AutoEquipOn()
{
    const SCharacterRecord* record = PlayerHeroRecord();
    return record && record->m_pStats && record->m_pStats->IsAutoEquipEnabled();
}

// The power in one of the player's hero's slots; empty when there is no hero.
std::string PlayerHeroPower(int32_t slot)
{
    const SCharacterRecord* record = PlayerHeroRecord();
    const char* name = record ? record->GetPowerName(slot) : nullptr;
    return name ? name : "";
}

// How the player's hero's talent points are spent; -1 when there is no hero.
int32_t AutoSpendMode()
{
    const SCharacterRecord* record = PlayerHeroRecord();
    return record && record->m_pStats ? int32_t(record->m_pStats->GetAutoSpendMode()) : -1;
}

class TeamRoadGameTest : public StartingGameTest
{
};
} // namespace

// The heroes fight off the foes that come at them by the start, then wait by the coins and
// the padded vest beside it until they come to the party, and the player's hero, whose gear
// is chosen for him, puts the vest on; meanwhile the automap is hidden, shown again and
// panned; then the player walks west onto a tip's spot, whose tip the HUD shows. In the
// team menu the skills page puts the rush into the first power slot and leaves the hero's
// points to the player; the equipment page takes the vest off, puts it on again and sells
// it, its price added to the player's coins, and turns the hero's own gear choice off; the
// statistics page steps to the next hero.
TEST_F(TeamRoadGameTest, TheAutoMapATipAndTheTeamMenusPowersGearAndPagesAnswerThePad)
{
    // Before the team menu: the map, the tip and the gear as the menu finds them.
    bool mapHidden = false, mapShownAgain = false, mapPanned = false, mapRecentred = false;
    std::string tipShown, firstSlotBefore;
    bool wornBeforeMenu = false, autoBeforeMenu = false;
    uint32_t moneyBeforeMenu = 0;
    int32_t spendBefore = -1;
    // In the team menu, and as it closes.
    bool offInMenu = false, onAgainInMenu = false, wasTeam = false, closed = false;
    std::set<std::string> statsHeroes;
    bool vestAtClose = true, autoAtClose = true;
    uint32_t moneyAtClose = 0;
    int32_t spendAtClose = -1;
    std::string firstSlotAtClose, secondSlotAtClose;
    const auto look = [&](uint32_t)
    {
        const SItemHandle vest = FindItemInstance("GEAR_VEST");
        const bool team = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
        if (!team && !wasTeam && !closed)
        {
            // The automap by the right stick's click and, with the right shoulder held, the
            // right stick.
            const uint32_t mode = GetHud().GetAutoMapMode();
            mapHidden = mapHidden || mode == 0;
            mapShownAgain = mapShownAgain || (mapHidden && mode == 1);
            const CActor* hero = GetActor(GetPlayerActor(0));
            SVec3 centre{};
            float rotation = 0.0f;
            GetHud().GetAutoMapView(centre, rotation);
            const float dx = hero ? centre.x - hero->GetOrigin().x : 0.0f;
            const float dy = hero ? centre.y - hero->GetOrigin().y : 0.0f;
            const float off = dx * dx + dy * dy;
            if (mapShownAgain && off > 300.0f * 300.0f) mapPanned = true;
            if (mapPanned && off < 50.0f * 50.0f) mapRecentred = true;
            if (tipShown.empty()) tipShown = GetHud().GetQuestionText();
        }
        if (!team && !wasTeam && !closed && PlayerHeroWears(vest))
        {
            wornBeforeMenu = true;
            moneyBeforeMenu = GetInventorySystem().GetMoney(0);
            autoBeforeMenu = AutoEquipOn();
            firstSlotBefore = PlayerHeroPower(0);
            spendBefore = AutoSpendMode();
        }
        if (team && vest.IsValid() && !PlayerHeroWears(vest)) offInMenu = true;
        // The statistics page, by the shoulders, of each hero it steps to.
        if (const CMenu* live = team ? GetMenuMgr().GetLiveMenu() : nullptr;
            live && live->GetCurrentMode() == 5 && GetTeamMenuShared().mHero)
            statsHeroes.insert(GetTeamMenuShared().mHero->m_name.c_str());
        if (team && offInMenu && PlayerHeroWears(vest)) onAgainInMenu = true;
        // The pause menu the team menu goes back to.
        if (wasTeam && !team && !closed)
        {
            closed = true;
            vestAtClose = vest.IsValid();
            moneyAtClose = GetInventorySystem().GetMoney(0);
            autoAtClose = AutoEquipOn();
            firstSlotAtClose = PlayerHeroPower(0);
            secondSlotAtClose = PlayerHeroPower(1);
            spendAtClose = AutoSpendMode();
        }
        wasTeam = team;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_team.txt", look));
    EXPECT_TRUE(mapHidden && mapShownAgain) << "the automap hidden and shown again";
    EXPECT_TRUE(mapPanned) << "and panned away from the hero";
    EXPECT_TRUE(mapRecentred) << "and back on him once the shoulder is let go";
    EXPECT_GE(statsHeroes.size(), 2u) << "the statistics of the next hero too";
    EXPECT_NE(tipShown.find("Cinder Hounds hunt in packs."), std::string::npos)
        << "the tip's spot west of the start: " << tipShown;
    EXPECT_TRUE(wornBeforeMenu) << "the vest comes to the party by the start, and its finder puts it on";
    EXPECT_EQ(moneyBeforeMenu, 25u) << "the coins beside it";
    EXPECT_TRUE(offInMenu) << "taken off in the equipment page";
    EXPECT_TRUE(onAgainInMenu) << "and put on again";
    ASSERT_TRUE(closed);
    EXPECT_FALSE(vestAtClose) << "sold";
    EXPECT_GT(moneyAtClose, moneyBeforeMenu) << "for its price";
    EXPECT_TRUE(autoBeforeMenu);
    EXPECT_FALSE(autoAtClose) << "the page's other button turns the hero's own gear choice off";
    // The skills page's drop action on the rush, then accept: the first power slot.
    EXPECT_EQ(firstSlotBefore, "power_tavi_strike");
    EXPECT_EQ(firstSlotAtClose, "power_tavi_rush");
    EXPECT_EQ(secondSlotAtClose, "power_tavi_strike") << "the strike takes the rush's old slot";
    // Its other button: the hero's points, spent for him at the start, are his own to spend.
    EXPECT_EQ(spendBefore, 2);
    EXPECT_EQ(spendAtClose, 0);
}
