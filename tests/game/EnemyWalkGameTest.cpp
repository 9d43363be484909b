// Enemies on their own feet in the headless game: each enemy kind of the demo, given a hero
// as its target, runs its own think, brain, path follower and physics toward it at the run
// speed of its own motion set; the brain reads its actor's current move, chains and power
// moves; the fen's patrols walk their routes; the arena's warden walks to its first waypoint
// and rages; and the fen's reed bank lets its ambush out once.
#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "app/engine/InputContext.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

namespace
{
float Flat(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

CActor* Named(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}

struct SKind
{
    const char* m_pZone;
    const char* m_pActor; // an instance of the kind in the zone
    float m_fRun;         // the run speed of the kind's motion set
    SVec3 m_hero;         // where the hero stands
    SVec3 m_from;         // where the enemy starts
};

const SKind kKinds[] = {
    {"demo_zone", "grub_scout_1", 210.0f, {0.0f, -100.0f, 0.0f}, {350.0f, -100.0f, 0.0f}},
    {"demo_zone", "bog_lurker_2", 140.0f, {0.0f, -100.0f, 0.0f}, {350.0f, -100.0f, 0.0f}},
    {"demo_zone", "grunt_1", 200.0f, {0.0f, -100.0f, 0.0f}, {350.0f, -100.0f, 0.0f}},
    // A ranged fighter from beyond its range, which it closes to.
    {"demo_fen", "fen_gunner_1", 190.0f, {0.0f, 150.0f, 0.0f}, {250.0f, 850.0f, 0.0f}},
    {"demo_arena", "arena_blinker_1", 250.0f, {0.0f, -300.0f, 0.0f}, {0.0f, 50.0f, 0.0f}},
    {"demo_arena", "arena_adept_1", 170.0f, {0.0f, -300.0f, 0.0f}, {0.0f, 50.0f, 0.0f}},
    {"demo_arena", "arena_mortar_1", 140.0f, {0.0f, -300.0f, 0.0f}, {0.0f, 50.0f, 0.0f}},
};

} // namespace

class EnemyWalkGame : public GameTest
{
  protected:
    // Loads the zone and puts player 0's "tavi" at its start.
    CActor* StartZoneWithHero(const char* zone)
    {
        if (!Frame() || !Exec((std::string("loadmap ") + zone).c_str()) || !RunUntil(GameSeconds() + 0.2f))
            return nullptr;
        CGame& game = GetGameObject();
        game.ClearHeroes();
        game.ChangeActivatingHero(0, handle_str<0>("tavi"));
        game.SpawnHeroes(true, false);
        if (!game.CreateHero("tavi", 0) || game.PlaceHeroesAtStart("", "") < 1) return nullptr;
        GetCamera().RequestSnap();
        if (!Frame()) return nullptr;
        return AsActor(GetEntity(game.GetHero(0)));
    }
};

class EnemyKindWalk : public EnemyWalkGame, public ::testing::WithParamInterface<SKind>
{
};

// Nothing stands in for the enemy's path follower: the brain holds the stick at its speed
// factor, the move handler picks the walk, run or sprint node by the motion set's speeds,
// and the actor closes on the hero at about its run speed.
TEST_P(EnemyKindWalk, TheEnemyRunsTowardTheHeroAtItsOwnSpeed)
{
    const SKind& kind = GetParam();
    CActor* hero = StartZoneWithHero(kind.m_pZone);
    ASSERT_NE(hero, nullptr);
    CActor* enemy = Named(kind.m_pActor);
    ASSERT_NE(enemy, nullptr);
    EXPECT_FLOAT_EQ(enemy->GetAnimTableParam(1), kind.m_fRun) << "its own motion set's run speed";
    // The companion on the heroes' side stands out of the way.
    if (CActor* knight = Named("hedge_knight_1"))
        knight->TeleportTo({900.0f, 900.0f, 0.0f}, knight->GetAngles());
    hero->TeleportTo(kind.m_hero, hero->GetAngles());
    enemy->TeleportTo(kind.m_from, enemy->GetAngles());
    ASSERT_TRUE(Frame());
    GetAi().ForceBrainTarget(enemy->GetBrain(), hero->GetHandle(), true);
    const CCombatNode* walk = enemy->FindNode("walk");
    const CCombatNode* run = enemy->FindNode("run");
    const CCombatNode* sprint = enemy->FindNode("sprint");
    ASSERT_TRUE(walk && run && sprint);

    const float start = Flat(enemy->GetOrigin(), hero->GetOrigin());
    float closest = start, fastest = 0.0f;
    bool moving = false;
    SVec3 mark = enemy->GetOrigin();
    float markTime = GameSeconds();
    const float end = GameSeconds() + 5.0f;
    while (GameSeconds() < end && Frame())
    {
        const CCombatNode* node = enemy->GetCurrentNode();
        moving = moving || node == walk || node == run || node == sprint;
        closest = std::fmin(closest, Flat(enemy->GetOrigin(), hero->GetOrigin()));
        if (GameSeconds() - markTime >= 0.25f)
        {
            fastest = std::fmax(fastest, Flat(enemy->GetOrigin(), mark) / (GameSeconds() - markTime));
            mark = enemy->GetOrigin();
            markTime = GameSeconds();
        }
    }
    EXPECT_TRUE(moving) << "it entered its walk, run or sprint node";
    EXPECT_LT(closest, start - 150.0f) << "it came at the hero";
    EXPECT_GT(fastest, 0.75f * kind.m_fRun) << "at about its run speed";
    EXPECT_LT(fastest, 1.3f * kind.m_fRun);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnemyKindWalk, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<SKind>& info)
                         { return std::string(info.param.m_pActor); });

// The brain's questions about its actor's fighting side are answered from the actor's
// combat node: the current move with its keys, the node a chain action leads to (none for a
// free chain while the move takes no input), and which power moves the move lists.
TEST_F(EnemyWalkGame, TheBrainReadsItsActorsMoveChainsAndPowers)
{
    CActor* hero = StartZoneWithHero("demo_zone");
    ASSERT_NE(hero, nullptr);
    CActor* grunt = Named("grunt_1");
    ASSERT_NE(grunt, nullptr);
    IActorBrainQueries& queries = GetActorBrainQueries();
    SAINodeInfo idle, attack, again;
    ASSERT_TRUE(queries.GetCurrentNode(grunt, idle));
    EXPECT_NE(idle.m_uId, 0u);
    EXPECT_TRUE(idle.m_bNonCombat) << "standing is not a fight move";
    ASSERT_TRUE(queries.FindChainedNode(grunt, 1, false, attack)) << "standing chains an attack";
    EXPECT_NE(attack.m_uId, idle.m_uId);
    EXPECT_FALSE(attack.m_bNonCombat);
    EXPECT_FALSE(queries.FindChainedNode(grunt, 33, false, again)) << "no chain for that action";
    EXPECT_EQ(again.m_uId, 0u);

    // A move that takes no input refuses free chains only.
    grunt->SetChainLocked(true);
    SAINodeInfo chained;
    EXPECT_FALSE(queries.FindChainedNode(grunt, 1, true, chained));
    EXPECT_TRUE(queries.FindChainedNode(grunt, 1, false, chained));
    grunt->SetChainLocked(false);
    EXPECT_TRUE(queries.FindChainedNode(grunt, 1, true, chained));

    // The chained node, once entered, is the current one by the same identity.
    grunt->ChangeNode(grunt->GetChainedNode(1), true, -1);
    ASSERT_TRUE(queries.GetCurrentNode(grunt, again));
    EXPECT_EQ(again.m_uId, attack.m_uId);
    const float t = queries.GetAnimTime(grunt);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);

    // The hero's standing move lists its powers; the grunt has none.
    int32_t heroPowers = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        heroPowers += queries.HasPowerMove(hero, slot) ? 1 : 0;
        EXPECT_EQ(queries.HasPowerMove(hero, slot), hero->GetChainedNode(5 + slot) != nullptr) << slot;
        EXPECT_FALSE(queries.HasPowerMove(grunt, slot)) << slot;
    }
    EXPECT_GT(heroPowers, 0);
    EXPECT_FALSE(queries.HasPowerMove(hero, 4));
    EXPECT_FALSE(queries.HasPowerMove(nullptr, 0));
}

// The fen's patrolling grub walks its route, waypoint after waypoint, while no hero is near.
TEST_F(EnemyWalkGame, TheFensPatrolWalksItsRoute)
{
    CActor* hero = StartZoneWithHero("demo_fen");
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({0.0f, 880.0f, 0.0f}, hero->GetAngles());
    CActor* grub = Named("fen_patrol_1");
    ASSERT_NE(grub, nullptr);
    const char* const route[] = {"wp_fen_patrol_102", "wp_fen_patrol_103", "wp_fen_patrol_101"};
    size_t next = 0;
    const float end = GameSeconds() + 30.0f;
    while (next < std::size(route) && GameSeconds() < end && Frame())
    {
        CEntity* point = GetWorld()->FindEntityByName(route[next]);
        ASSERT_NE(point, nullptr);
        if (Flat(grub->GetOrigin(), point->GetOrigin()) < 60.0f)
        {
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(route)) << "it walked its route round to its first waypoint";
}

// The arena's warden runs its pattern on its own feet: it walks to its first numbered
// waypoint, and the pattern's time condition then enters its rage state.
TEST_F(EnemyWalkGame, TheArenaWardenWalksToItsWaypointAndRages)
{
    CActor* hero = StartZoneWithHero("demo_arena");
    ASSERT_NE(hero, nullptr);
    CActor* warden = Named("arena_warden_1");
    CEntity* first = GetWorld()->FindEntityByName("wp_arena01");
    ASSERT_TRUE(warden && first);
    const float start = GameSeconds();
    float closest = Flat(warden->GetOrigin(), first->GetOrigin()), reachedAt = -1.0f, ragedAt = -1.0f;
    while (GameSeconds() < start + 8.0f && Frame())
    {
        closest = std::fmin(closest, Flat(warden->GetOrigin(), first->GetOrigin()));
        if (reachedAt < 0.0f && closest < 50.0f) reachedAt = GameSeconds() - start;
        if (ragedAt < 0.0f && gBossId == 5) ragedAt = GameSeconds() - start;
    }
    EXPECT_GT(reachedAt, 0.0f) << "walked to wp_arena01";
    EXPECT_GT(ragedAt, 0.0f) << "entered its rage state";
}

// Crossing the fen's reed bank lets the ambush out of the reeds once: leaving the bank
// lets nobody more out.
TEST_F(EnemyWalkGame, TheReedBankLetsItsAmbushOutOnce)
{
    using Pad = Gap::Display::igInputDevice;
    CActor* hero = StartZoneWithHero("demo_fen");
    ASSERT_NE(hero, nullptr);
    const int32_t before = CountLivingEnemies();
    hero->TeleportTo({0.0f, 180.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    Pad* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    // Over the bank northward, then back over it southward.
    for (const float stick : {1.0f, -1.0f})
    {
        pad->setSignal(Pad::kSignalLeftStickY, stick);
        for (int32_t i = 0; i < 360; ++i)
        {
            ASSERT_TRUE(Frame());
            const float y = hero->GetOrigin().y;
            if (stick > 0.0f ? y > 340.0f : y < 180.0f) break;
        }
        pad->setSignal(Pad::kSignalLeftStickY, 0.0f);
        const float y = hero->GetOrigin().y;
        ASSERT_TRUE(stick > 0.0f ? y > 340.0f : y < 180.0f) << "the hero crossed the bank";
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
        EXPECT_EQ(CountLivingEnemies(), before + 4) << "three grubs and a lurker, once";
    }
}
