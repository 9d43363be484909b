// The fight benchmark's arena as a player's console loads it: "zoneenemies 16" and
// "loadmap bench_fight" bring the four heroes and the first 16 of the arena's enemies up;
// the enemies come at the heroes within seconds, blows land and enemies fall within a
// minute of game time. A count that is not one, or one above the 18 that spawn beside a
// party, is refused with a line and changes nothing. Loaded whole, the arena stands all its
// 18 enemies beside the party, and one more actor is refused.
#include <cmath>
#include <vector>

#include "actors/Actor.h"
#include "combat/CombatSystem.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/map/ZoneEnemyLimit.h"
#include "game/session/GameObject.h"

namespace
{
std::vector<CActor*> Enemies()
{
    std::vector<CActor*> out;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i)); actor && actor->GetTeam() == 30)
            out.push_back(actor);
    return out;
}

int g_iErrors = 0;
void CountError(const char*)
{
    ++g_iErrors;
}
} // namespace

TEST_F(GameTest, TheBenchmarkArenaAtSixteenEnemiesIsARealFight)
{
    ASSERT_TRUE(Frame());
    // Bad counts are refused, each with its line, and the count stays unset; so is a count
    // above the 18 that spawn beside a party.
    core::SetErrorSink(CountError);
    for (const char* line : {"zoneenemies many", "zoneenemies -2", "zoneenemies 16x", "zoneenemies 19"})
        ASSERT_TRUE(Exec(line)) << line;
    core::SetErrorSink(nullptr);
    EXPECT_EQ(g_iErrors, 4);
    EXPECT_EQ(GetZoneEnemyLimit(), -1);

    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;zoneenemies 16;loadmap bench_fight"));
    ASSERT_STREQ(GetMap().GetZoneName(), "bench_fight");
    ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    const std::vector<CActor*> enemies = Enemies();
    ASSERT_EQ(enemies.size(), 16u);
    std::vector<CActor*> heroes;
    for (int32_t h = 0; h < 4; ++h)
        if (CActor* hero = AsActor(GetWorld()->GetEntity(GetGameObject().GetHero(h)))) heroes.push_back(hero);
    ASSERT_EQ(heroes.size(), 4u);

    const SCombatCounts before = GetCombatCounts();
    const float start = GameSeconds();
    // Within ten seconds some enemies are at a hero (within a melee reach of 80 units).
    int closest = 0;
    while (GameSeconds() < start + 10.0f && closest < 3)
    {
        ASSERT_TRUE(Frame());
        closest = 0;
        for (const CActor* e : enemies)
            for (const CActor* h : heroes)
                if (std::hypot(h->GetOrigin().x - e->GetOrigin().x, h->GetOrigin().y - e->GetOrigin().y) <
                    80.0f)
                {
                    ++closest;
                    break;
                }
    }
    EXPECT_GE(closest, 3) << "the enemies come at the heroes";

    // Within a minute blows land and enemies fall.
    int fallen = 0;
    while (GameSeconds() < start + 60.0f && fallen == 0)
    {
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        fallen = 0;
        for (const CActor* e : enemies)
            fallen += e->IsDead();
    }
    EXPECT_GE(fallen, 1) << "an enemy falls within 60 game seconds";
    EXPECT_GT(GetCombatCounts().m_uHitsResolved, before.m_uHitsResolved);
    EXPECT_GT(GetCombatCounts().m_uEventsFired, before.m_uEventsFired);
    // Spawning them all again for the next load.
    ASSERT_TRUE(Exec("zoneenemies"));
    EXPECT_EQ(GetZoneEnemyLimit(), -1);
}

TEST_F(GameTest, TheWholeBenchmarkArenaStandsBesideAPartyAndRefusesOneMoreActor)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;loadmap bench_fight"));
    ASSERT_STREQ(GetMap().GetZoneName(), "bench_fight");
    ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
    EXPECT_EQ(Enemies().size(), 18u);
    EXPECT_EQ(SpawnEntity("bench_melee", "bench_extra", {0.0f, 500.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -1),
              nullptr);
    EXPECT_EQ(Enemies().size(), 18u);
}
