// Leaving a zone and coming back in the headless game: what the players did to the
// demo zone's entities (a broken crate, a moved barrel, a switched lever) is as they left
// it on every return, by a zone change or by a "loadmap" while the side-mission stack holds
// a record, each entity (each hero of the party too) exists once; and a new game's
// "loadmap" forgets it all.
#include <cmath>
#include <cstring>

#include "combat/CombatSystem.h"
#include "entities/ActionEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"

namespace
{
int CountNamed(const char* name)
{
    int n = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CEntity* e = GetWorld()->GetEntityByIndex(i)) n += std::strcmp(e->GetName().c_str(), name) == 0;
    return n;
}

CActionEntity* Lever()
{
    CEntity* entity = GetWorld()->FindEntityByName("gate_lever_1");
    return entity && IsEntityOfClass(entity, CActionEntity::s_factory) ? static_cast<CActionEntity*>(entity)
                                                                       : nullptr;
}

CPhysicalEntity* Physical(const char* name)
{
    return AsPhysicalEntity(GetWorld()->FindEntityByName(name));
}
} // namespace

TEST_F(GameTest, AZoneLeftAndEnteredAgainKeepsWhatThePlayersDidToIt)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());

    CPhysicalEntity* crate = Physical("demo_crate");
    CPhysicalEntity* barrel = Physical("demo_barrel");
    CActionEntity* lever = Lever();
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(lever, nullptr);
    const bool leverStart = lever->TestFlag(kFlagToggleState);

    SAttackInfo blow;
    blow.fDamage = 100.0f;
    GetCombatSystem().HitVictim(nullptr, crate, blow, false);
    ASSERT_TRUE(crate->IsDead());
    const SVec3 moved = {-150.0f, 260.0f, barrel->GetOrigin().z};
    barrel->SetOrigin(moved);
    SAttackInfo tap;
    tap.fDamage = 10.0f;
    GetCombatSystem().HitVictim(nullptr, barrel, tap, false);
    ASSERT_FALSE(barrel->IsDead());
    lever->OnActivate(nullptr, false, nullptr);
    // The statue, a plain body of its own definition, is pushed aside.
    CEntity* statue = GetWorld()->FindEntityByName("statue_1");
    ASSERT_NE(statue, nullptr);
    const SVec3 statueMoved = {-340.0f, -260.0f, statue->GetOrigin().z};
    statue->SetOrigin(statueMoved);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    ASSERT_NE(lever->TestFlag(kFlagToggleState), leverStart);
    ASSERT_EQ(CountNamed("demo_crate"), 0);

    // Three zone changes, then a plain load each way with the arrival checkpoint's record on
    // the side-mission stack.
    const struct
    {
        const char* leave;
        const char* back;
    } trips[] = {{"loadextraction demo_zone2", "loadextraction demo_zone"},
                 {"loadextraction demo_zone2", "loadextraction demo_zone"},
                 {"loadextraction demo_zone2", "loadextraction demo_zone"},
                 {"loadmap demo_zone2", "loadmap demo_zone"}};
    for (size_t i = 0; i < sizeof(trips) / sizeof(trips[0]); ++i)
    {
        const auto& trip = trips[i];
        SCOPED_TRACE(testing::Message() << "trip " << i + 1 << ": " << trip.leave);
        ASSERT_GT(GetMissionMgr().GetSaveBlock().iCount, 0);
        ASSERT_TRUE(Exec(trip.leave));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
        ASSERT_TRUE(Frame());
        EXPECT_EQ(CountNamed("demo_barrel"), 0);
        ASSERT_TRUE(Exec(trip.back));
        ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
        // Smart entities come back near the camera on the next frame.
        ASSERT_TRUE(Frame());

        EXPECT_EQ(CountNamed("demo_crate"), 0);
        // The party comes back once: the zone keeps none of its heroes, companions included.
        const CGame& game = GetGameObject();
        EXPECT_EQ(game.GetHeroCount(), 4);
        for (int32_t h = 0; h < game.GetHeroCount(); ++h)
        {
            if (const CEntity* hero = GetEntity(game.GetHero(h)))
            {
                EXPECT_EQ(CountNamed(hero->GetName().c_str()), 1) << hero->GetName().c_str();
            }
        }
        EXPECT_EQ(CountNamed("demo_barrel"), 1);
        EXPECT_EQ(CountNamed("gate_lever_1"), 1);
        EXPECT_EQ(CountNamed("causeway_gate"), 1);
        EXPECT_EQ(CountNamed("statue_1"), 1);
        if (CEntity* back = GetWorld()->FindEntityByName("statue_1"))
        {
            EXPECT_STREQ(back->GetDefName().c_str(), "old_statue");
            EXPECT_NEAR(back->GetOrigin().x, statueMoved.x, 1.0f);
            EXPECT_NEAR(back->GetOrigin().y, statueMoved.y, 1.0f);
        }
        barrel = Physical("demo_barrel");
        ASSERT_NE(barrel, nullptr);
        EXPECT_NEAR(barrel->GetOrigin().x, moved.x, 1.0f);
        EXPECT_NEAR(barrel->GetOrigin().y, moved.y, 1.0f);
        ASSERT_NE(Lever(), nullptr);
        EXPECT_NE(Lever()->TestFlag(kFlagToggleState), leverStart);
    }

    // A new game's load forgets every remembered zone: its reset empties the side-mission
    // stack first. The team the first trip built is let go, so that the camera looks over
    // the zone from its origin as in the first load (smart entities spawn near it).
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
        GetGameObject().ChangeActivatingHero(player, handle_str<0>());
    ASSERT_TRUE(Exec("clearsidemissions"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(CountNamed("demo_crate"), 1);
    EXPECT_EQ(CountNamed("demo_barrel"), 1);
    barrel = Physical("demo_barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_NEAR(barrel->GetOrigin().x, -200.0f, 1.0f);
    EXPECT_NEAR(barrel->GetOrigin().y, 300.0f, 1.0f);
    EXPECT_FLOAT_EQ(barrel->GetHealth(), 60.0f);
    ASSERT_NE(Lever(), nullptr);
    EXPECT_EQ(Lever()->TestFlag(kFlagToggleState), leverStart);
}
