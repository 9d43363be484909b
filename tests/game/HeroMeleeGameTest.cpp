// A new game's demo fight: the heroes' melee blows go through the combat system's hit
// resolution and take health off the enemies they land on.
#include <cmath>
#include <vector>

#include "actors/Actor.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
bool IsHero(uint32_t handle)
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (heroes[i] == handle) return true;
    return false;
}
} // namespace

TEST_F(GameTest, AHerosMeleeBlowInTheNewGamesFightDamagesAnEnemy)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    IWorld* world = GetWorld();
    std::vector<float> health(CWorld::kSlots, -1.0f);
    int32_t blows = 0;
    const float until = GameSeconds() + 60.0f;
    while (GameSeconds() < until && blows == 0)
    {
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            const CActor* actor = AsActor(world->GetEntityByIndex(i));
            health[i] = actor && actor->GetTeam() == 30 ? actor->GetHealth() : -1.0f;
        }
        ASSERT_TRUE(Frame());
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            const CActor* enemy = AsActor(world->GetEntityByIndex(i));
            if (!enemy || health[i] < 0.0f || !(enemy->GetHealth() < health[i])) continue;
            // Only the hit resolution lowers an actor's health for a blow, and it names the
            // attacker: a hero within arm's reach.
            const CActor* hero = GetActor(enemy->GetLastAttackerHandle());
            if (!hero || !IsHero(hero->GetHandle())) continue;
            const SVec3 a = hero->GetOrigin(), b = enemy->GetOrigin();
            if (std::hypot(a.x - b.x, a.y - b.y) > 150.0f) continue;
            EXPECT_NE(enemy->GetLastAttackId(), 0u) << enemy->GetName().c_str();
            ++blows;
        }
    }
    EXPECT_GT(blows, 0) << "no hero blow landed in a minute of the fight";
}
