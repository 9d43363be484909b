// Loot and exits in the headless game on the demo zone: the money beside the heroes' start
// reaches the first player after its countdown, the chest behind its trigger drops its loot
// once, and the zone link takes the party to the second demo zone.
#include <cstring>

#include "actors/Actor.h"
#include "characters/items/InventorySystem.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/InventoryEnt.h"
#include "entities/kinds/ScriptTriggerEnt.h"
#include "entities/kinds/TreasureEnt.h"
#include "entities/kinds/ZoneLinkEnt.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "ui/menus/MenuMgr.h"

namespace
{
int32_t CountPickups()
{
    int32_t count = 0;
    for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        if (CEntity* entity = GetWorld()->GetEntityByIndex(i); entity && IsEntityOfClass(entity, CInventoryEntity::s_factory))
            ++count;
    return count;
}
const char* const kParty[] = {"tavi", "brannoc", "sela", "odro"};

// The party made anew in the loaded zone; false when a hero could not be made.
bool MakeParty(CGame& game)
{
    game.ClearHeroes();
    for (int32_t i = 0; i < 4; ++i)
        game.ChangeActivatingHero(i, handle_str<0>(kParty[i]));
    game.SpawnHeroes(true, false);
    for (int32_t i = 0; i < 4; ++i)
        if (!game.CreateHero(kParty[i], i)) return false;
    return true;
}
} // namespace

TEST_F(GameTest, PickupsTreasureAndZoneLinkOfTheDemoZone)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    // The party stands around the all-in-one start, beside the money.
    CGame& game = GetGameObject();
    ASSERT_TRUE(MakeParty(game));
    ASSERT_EQ(game.PlaceHeroesAtStart("", ""), 4);
    CActor* lead = GetActor(GetGame()->GetPlayerHeroName(0));
    ASSERT_NE(lead, nullptr);
    CEntity* money = GetWorld()->FindEntityByName("demo_money");
    ASSERT_NE(money, nullptr);
    const uint32_t moneyHandle = money->GetHandle();
    const int32_t before = GetInventorySystem().GetMoney(0);

    // The heroes stand beside the money: after its 15 s it is theirs.
    ASSERT_TRUE(RunUntil(GameSeconds() + 16.0f));
    EXPECT_FALSE(GetWorld()->IsValid(moneyHandle));
    int32_t gained = 0;
    for (int32_t player = 0; player < CInventorySystem::kPlayers; ++player)
        gained += GetInventorySystem().GetMoney(player);
    EXPECT_EQ(gained - before, 25);

    // The lead hero walks into the chest's trigger: the chest opens and drops once.
    CScriptTriggerEntity* trigger = static_cast<CScriptTriggerEntity*>(GetWorld()->FindEntityByName("chest_trigger"));
    CEntity* chest = GetWorld()->FindEntityByName("demo_chest");
    ASSERT_TRUE(trigger && chest && IsEntityOfClass(chest, CTreasureEntity::s_factory));
    lead->TeleportTo({300, -620, 0}, {0, 0, 0});
    const int32_t pickups = CountPickups();
    trigger->OnTouch(lead);
    ASSERT_TRUE(RunUntil(GameSeconds() + 6.0f));
    EXPECT_TRUE(static_cast<CTreasureEntity*>(chest)->IsOpened());
    const int32_t dropped = CountPickups() - pickups;
    EXPECT_GT(dropped, 0);
    lead->TeleportTo({300, -300, 0}, {0, 0, 0});
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    lead->TeleportTo({300, -620, 0}, {0, 0, 0});
    trigger->OnTouch(lead);
    ASSERT_TRUE(RunUntil(GameSeconds() + 6.0f));
    EXPECT_LE(CountPickups() - pickups, dropped) << "a second pass drops nothing";

    // The zone link takes the party to the landing, where they arrive at its matching start.
    CEntity* link = GetWorld()->FindEntityByName("link_to_landing");
    ASSERT_TRUE(link && IsEntityOfClass(link, CZoneLinkEntity::s_factory));
    ASSERT_TRUE(static_cast<CZoneLinkEntity*>(link)->Act(lead, false, nullptr));
    // The loading screen takes the pending zone and the change loads it.
    EXPECT_STREQ(GetMenuMgr().GetPendingZone(), "demo_zone2");
    EXPECT_STREQ(GetMap().GetLinkName(), "link_to_landing");
    for (int32_t frame = 0; frame < 10 && std::strcmp(GetMap().GetCurrentZoneName(), "demo_zone2") != 0; ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
    EXPECT_STREQ(GetMenuMgr().GetPendingZone(), "");
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive()) << "the loading screen closed after the load";
    ASSERT_TRUE(MakeParty(game));
    EXPECT_GE(game.PlaceHeroesAtStart("demo_zone", "link_to_landing"), 1);
    CActor* arrived = GetActor(GetGame()->GetPlayerHeroName(0));
    ASSERT_NE(arrived, nullptr);
    EXPECT_NEAR(arrived->GetOrigin().x, 0.0f, 1.0f);
    EXPECT_NEAR(arrived->GetOrigin().y, -180.0f, 1.0f);
}
