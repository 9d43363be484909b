// The party light in the demo zone: it hangs at full height over a hero with nothing
// overhead, comes down under a ceiling once the hero moves beneath it (the ceiling probe
// runs again only when the party moves or the zone changes), and with no hero it hangs
// at full height without probing.
#include <cmath>

#include "entities/EntityDefinitions.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "render/ZoneExtension.h"

namespace
{
float LightHeight()
{
    SZoneLight light = {};
    const int32_t index = GetGameObject().GetPartyLightIndex();
    EXPECT_GE(index, 0);
    EXPECT_TRUE(GetZoneExtension().GetOmniLight(index, light));
    return light.vPosition.z;
}
} // namespace

TEST_F(GameTest, PartyLightProbesForACeilingWhenThePartyMoves)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CGame& game = GetGameObject();
    game.SetPartyLightColor(0.9f, 0.8f, 0.6f, 0.0f);

    // A stand-in hero that nothing collides with, in the open north part of the zone.
    CGameEntity* hero = ToGameEntity(
        SpawnEntity("pressure_plate", "stand_in", {500.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(hero, nullptr);
    game.ClearHeroes();
    ASSERT_TRUE(game.AddHero(hero->GetHandle()));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_NEAR(LightHeight(), 80.0f, 1.0f);

    // A slab 40 units over the hero: the party has not moved, so nothing probes for it.
    CGameEntity* slab =
        ToGameEntity(SpawnEntity("waystone", "slab", {500.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(slab, nullptr);
    slab->SetLocalBox({-60.0f, -60.0f, 40.0f}, {60.0f, 60.0f, 50.0f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_NEAR(LightHeight(), 80.0f, 1.0f);

    // A step of the hero probes again: the probe's box (10 units each way) stops under
    // the slab at 40, more than 28 over the hero, and the light goes there.
    hero->SetOrigin({502.0f, 700.0f, 0.0f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_GT(LightHeight(), 28.0f);
    EXPECT_LT(LightHeight(), 31.0f);

    // A new load of the zone probes again over the same spot, now clear.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    hero = ToGameEntity(
        SpawnEntity("pressure_plate", "stand_in", {502.0f, 700.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1));
    ASSERT_NE(hero, nullptr);
    game.ClearHeroes();
    ASSERT_TRUE(game.AddHero(hero->GetHandle()));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_NEAR(LightHeight(), 80.0f, 1.0f);

    // With no hero the light hangs at full height over the zone's origin, where the
    // causeway gate stands: nothing probes for it.
    game.ClearHeroes();
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_NEAR(LightHeight(), 80.0f, 1.0f);
}
