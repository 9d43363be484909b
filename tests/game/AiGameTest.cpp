// The AI in the headless game: the demo zone's enemies and companion think through live
// brains set up from their records and keys, the heroes stand around the all-in-one start,
// a second zone load leaves no brain of the first zone and empty trails, and the route
// enemy beelines along its waypoints.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "actors/Actor.h"
#include "game/ActorModelRoom.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/WorldEnt.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"

namespace
{
CActor* FindActor(const char* name)
{
    return AsActor(GetWorld()->FindEntityByName(name));
}
} // namespace

TEST_F(StartingGameTest, DemoZoneActorsThinkThroughTheirBrains)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    // A plain gunner from the zone's definition, where the zone placed one before its
    // actors left room for a party's actor models.
    ASSERT_NE(SpawnEntity("reed_gunner", "reed_gunner_1", {500.0f, 500.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));

    const struct
    {
        const char* m_pszName;
        uint32_t m_uClass;
        float m_fAlert;
        float m_fAttack;
    } cases[] = {
        {"grub_scout_1", 0, 660.0f, 90.0f},  {"grub_pack_1", 0, 660.0f, 90.0f},
        {"grub_guard_1", 0, 660.0f, 90.0f},  {"mire_mortar_1", 1, 660.0f, 90.0f},
        {"bog_lurker_1", 8, 500.0f, 550.0f}, {"bog_lurker_2", 0, 660.0f, 90.0f},
        {"fen_wisp_1", 8, 660.0f, 180.0f},   {"reed_gunner_1", 8, 660.0f, 550.0f},
        {"blink_imp_1", 0, 660.0f, 70.0f},   {"hedge_knight_1", 0, 350.0f, 90.0f},
    };
    std::vector<AIBrainHandle> handles;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CActor* actor = FindActor(c.m_pszName);
        ASSERT_NE(actor, nullptr);
        const AIBrainHandle brain = actor->GetBrain();
        ASSERT_NE(GetActorAIDecision(brain), nullptr);
        EXPECT_EQ(GetAi().GetBrainAIClass(brain), c.m_uClass);
        EXPECT_FLOAT_EQ(GetAi().GetBrainRanges(brain)[0], c.m_fAlert);
        EXPECT_FLOAT_EQ(GetAi().GetBrainAttackRange(brain), c.m_fAttack);
        handles.push_back(brain);
    }
    CActorAIDecision* guard = GetActorAIDecision(FindActor("grub_guard_1")->GetBrain());
    EXPECT_EQ(guard->mFleeMode, 1);
    EXPECT_FLOAT_EQ(guard->mFleeDistance, 150.0f);
    EXPECT_FLOAT_EQ(GetActorAIDecision(FindActor("grub_pack_1")->GetBrain())->mGuardRadius, 250.0f);
    // The gunner gives its actor model back for the party below.
    ASSERT_TRUE(RemoveZoneActors(*this, {"reed_gunner_1"}));

    // The wisp's glow keeps itself at the wisp.
    CEntity* glow = GetWorld()->FindEntityByName("wisp_glow_1");
    ASSERT_NE(glow, nullptr);
    // Held in the air while it is moved: the glow is what is looked at.
    FindActor("fen_wisp_1")->SetNoGravity(true);
    FindActor("fen_wisp_1")->SetVelocity({0.0f, 0.0f, 0.0f});
    FindActor("fen_wisp_1")->TeleportTo({40.0f, 320.0f, 70.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FLOAT_EQ(glow->GetOrigin().x, 40.0f);
    EXPECT_FLOAT_EQ(glow->GetOrigin().z, 70.0f);

    // The heroes stand around the all-in-one start, 60 out and 6 up.
    CEntity* start = GetWorld()->FindEntityByName("start_causeway");
    ASSERT_NE(start, nullptr);
    CGame& game = GetGameObject();
    game.ClearHeroes();
    const char* const party[] = {"tavi", "brannoc", "sela", "odro"};
    for (int32_t i = 0; i < 4; ++i)
        game.ChangeActivatingHero(i, handle_str<0>(party[i]));
    game.SpawnHeroes(true, false);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_NE(game.CreateHero(party[i], i), nullptr);
    EXPECT_EQ(game.PlaceHeroesAtStart("", ""), 4);
    ASSERT_EQ(game.GetHeroCount(), 4);
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
    {
        CEntity* hero = GetEntity(game.GetHero(i));
        ASSERT_NE(hero, nullptr);
        const float dx = hero->GetOrigin().x - start->GetOrigin().x;
        const float dy = hero->GetOrigin().y - start->GetOrigin().y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 60.0f, 0.5f);
        EXPECT_NEAR(hero->GetOrigin().z, start->GetOrigin().z + 6.0f, 0.5f);
        EXPECT_FLOAT_EQ(hero->GetAngles().z, start->GetAngles().z) << "facing as the start does";
    }
    // The start faces north. The lead hero, left without a stick, sets its yaw again each
    // control pass: a turn given a full extra circle comes back into [-pi, pi], still north.
    EXPECT_NEAR(start->GetAngles().z, 1.5707964f, 1e-6f);
    CActor* lead = AsActor(GetEntity(game.GetHero(0)));
    ASSERT_NE(lead, nullptr);
    lead->SetAngles({0.0f, 0.0f, 1.5707964f + 6.2831853f});
    // Past the spread of a new actor's first think (up to half a second).
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    EXPECT_NEAR(lead->GetAngles().z, 1.5707964f, 1e-4f);

    uint32_t worldHandle = 0;
    CEntity* world = GetWorld()->GetEntity(GetWorld()->GetWorldEntityHandle(worldHandle));
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(static_cast<CWorldEntity*>(world)->GetAutomapTexture(), "automap/demo_zone.png");

    // A second zone load: the trails of the first zone are gone with it, and no brain of the
    // first zone resolves (the landing's own brains lay trails of their own as they think).
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    for (int32_t i = 0; i < CAi::kTrails; ++i)
        EXPECT_EQ(GetAiSystem().GetTrail(i).CountValid(), 0);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    for (AIBrainHandle brain : handles)
        EXPECT_EQ(GetActorAIDecision(brain), nullptr);
}

namespace
{
struct SRouteWalk
{
    std::vector<SVec3> m_positions;
    std::vector<int> m_order; // the flags in the order their waypoints acted them
    uint32_t m_uActivity = 0;
    uint32_t m_uState = 0;
};
} // namespace

TEST_F(GameTest, TheRouteEnemyBeelinesFromWaypointToWaypoint)
{
    // Loads the demo zone and runs the route enemy's brain for every frame of six seconds.
    // The actor's think steps its brain but cannot move it yet (the physics step is not
    // built), so the test does both, with the actor's own think stopped: the brain's think
    // through the AI system, then the move
    // along the control's direction at the stick's share of 200 units a second, one fixed
    // step a frame.
    auto walkTheRoute = [this](SVec3& start)
    {
        SRouteWalk walk;
        // Each walk from a fresh load: with a record on the side-mission stack (the arrival
        // checkpoint's) the load would bring back the zone as the last walk left it, its
        // runner included.
        if (!Exec("clearsidemissions") || !Exec("loadmap demo_zone")) return walk;
        // The route runner from the zone's definition, where the zone placed it before its
        // actors left room for a party's actor models.
        if (!SpawnEntity("grub_route_runner", "grub_runner_1", {-300.0f, -600.0f, 0.0f}, {0, 0, 0}, -1))
            return walk;
        // The test steps the brain itself: the actor's own think would step it too.
        if (CActor* loaded = FindActor("grub_runner_1")) loaded->CancelThink();
        if (!RunUntil(GameSeconds() + 0.2f)) return walk;
        CActor* runner = FindActor("grub_runner_1");
        if (!runner) return walk;
        runner->CancelThink();
        start = runner->GetOrigin();
        CActionEntity* flags[3] = {};
        int seen[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "runner_flag_%d", i + 1);
            flags[i] = static_cast<CActionEntity*>(GetWorld()->FindEntityByName(name));
            if (!flags[i]) return walk;
            seen[i] = flags[i]->GetActCount();
        }
        const float end = GameSeconds() + 6.0f;
        bool first = true;
        while (GameSeconds() < end && Frame())
        {
            SActorControl control;
            GetAi().StepActorBrain(runner, &control);
            CActorAIDecision* brain = GetActorAIDecision(runner->GetBrain());
            if (first && brain && brain->mActivity == 1)
            {
                walk.m_uActivity = brain->mActivity;
                walk.m_uState = brain->mState;
                first = false;
            }
            // The fixed step of a frame, 1/120 s.
            const float step = 200.0f * control.m_fStick / 120.0f;
            const SVec3 at = runner->GetOrigin();
            runner->TeleportTo({at.x + control.m_vMoveDir.x * step, at.y + control.m_vMoveDir.y * step, at.z},
                               runner->GetAngles());
            walk.m_positions.push_back(runner->GetOrigin());
            for (int i = 0; i < 3; ++i)
                if (flags[i]->GetActCount() != seen[i])
                {
                    seen[i] = flags[i]->GetActCount();
                    walk.m_order.push_back(i + 1);
                }
        }
        return walk;
    };

    ASSERT_TRUE(Frame());
    SVec3 start = {0, 0, 0};
    const SRouteWalk walk = walkTheRoute(start);
    // Running from its first think, with the beeline of its route's first waypoint.
    EXPECT_EQ(walk.m_uActivity, 1u);
    EXPECT_EQ(walk.m_uState, 27u);
    ASSERT_GT(walk.m_positions.size(), 10u);
    // 100 units to the first waypoint, 400 to the second, 120 to the third, then back round
    // the loop: each waypoint's flag fires as it is reached, in route order.
    ASSERT_GE(walk.m_order.size(), 3u);
    EXPECT_EQ(walk.m_order[0], 1);
    EXPECT_EQ(walk.m_order[1], 2);
    EXPECT_EQ(walk.m_order[2], 3);
    // Straight along y = -600 toward the first waypoint.
    EXPECT_FLOAT_EQ(walk.m_positions[10].y, start.y);
    EXPECT_GT(walk.m_positions[10].x, start.x);

    // The same walk again from a fresh load.
    SVec3 again_start = {0, 0, 0};
    const SRouteWalk again = walkTheRoute(again_start);
    ASSERT_EQ(again.m_positions.size(), walk.m_positions.size());
    for (size_t i = 0; i < walk.m_positions.size(); ++i)
    {
        EXPECT_FLOAT_EQ(again.m_positions[i].x, walk.m_positions[i].x) << i;
        EXPECT_FLOAT_EQ(again.m_positions[i].y, walk.m_positions[i].y) << i;
    }
    EXPECT_EQ(again.m_order, walk.m_order);
}
