// Bodies that start inside each other in the headless demo zone: an actor spawned where
// its spawner stands overlaps the hero beside it, and neither may be lifted onto the other.
#include <algorithm>

#include "actors/Actor.h"
#include "app/engine/InputContext.h"
#include "entities/EntityDefinitions.h"
#include "game/ActorModelRoom.h"
#include "game/PadHeroGame.h"

namespace
{
class SpawnOverlapGame : public PadHeroGame
{
};
} // namespace

TEST_F(SpawnOverlapGame, AnActorSpawnedInsideOthersLiftsNoneOffTheFloor)
{
    CActor* hero = StartHero({0.0f, -460.0f, 0.0f}, 0.0f);
    ASSERT_NE(hero, nullptr);
    Wait(0.6f);
    ASSERT_NEAR(hero->GetOrigin().z, 1.0f, 0.5f);
    // The spawner beside the hero, the spawned actor where the spawner stands: it overlaps both.
    ASSERT_TRUE(RemoveZoneActors(*this, {"demo_gunner", "grub_brawler_1"}));
    CActor* spawner = AsActor(SpawnEntity("marsh_brute", "overlap_spawner", {30.0f, -460.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(spawner, nullptr);
    CActor* spawned = AsActor(SpawnEntity("marsh_brute", "overlap_spawned", {30.0f, -460.0f, 0.0f}, {0, 0, 0}, -1));
    ASSERT_NE(spawned, nullptr);
    float highest = 0.0f;
    for (int32_t frame = 0; frame < 180; ++frame)
    {
        ASSERT_TRUE(Frame());
        for (CActor* a : {hero, spawner, spawned}) highest = std::max(highest, a->GetOrigin().z);
    }
    EXPECT_LT(highest, 3.0f) << "hero " << hero->GetOrigin().z << " spawner " << spawner->GetOrigin().z
                             << " spawned " << spawned->GetOrigin().z;
}
