// Path following on the demo zone's grid: the AI control step steers along the path
// follower's waypoints, a player's hero under an AI-control deadline walks only until it,
// turning creatures turn in place first, far targets are marked and the follow distance
// depends on the team; snapping stands an actor on the floor under its grid cell, and
// standing in the path's goal cell counts as arrived.
#include <cmath>

#include "ActorTestSupport.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "actors/ActorPathFollow.h"
#include "ai/ActorAIDecision.h"
#include "ai/IAI.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
class ActorPathFollowTest : public ActorTest
{
  protected:
    CActor* Walker(const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        GetAi().SetBrainCanMove(actor->GetBrain(), true);
        // The brain's first step restarts it, which drops any move request: it comes first.
        SActorControl control;
        actor->ReadAIControl(control);
        return actor;
    }
    // Steps the AI control until the path follower gives a direction; the last record.
    SActorControl StepUntilMoving(CActor& actor, int frames)
    {
        SActorControl control;
        for (int i = 0; i < frames; ++i)
        {
            control = SActorControl();
            actor.ReadAIControl(control);
            if (control.m_fStick > 0.0f) break;
            EXPECT_TRUE(Frame());
        }
        return control;
    }
};
} // namespace

TEST_F(ActorPathFollowTest, AnAiActorSteersAtItsNextWaypoint)
{
    CPathGrid& grid = GetPathGrid();
    ASSERT_GT(grid.GetWidth(), 0);
    CActor* actor = Walker(grid.NodePosition(1));
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->GetBrain(), 0u);
    actor->MoveTo(grid.NodePosition(7), handle_str<3>(), 900.0f);
    ASSERT_NE(actor->GetPathFollower(), nullptr);
    const SActorControl control = StepUntilMoving(*actor, 200);
    ASSERT_GT(control.m_fStick, 0.0f);
    const SVec3 next = actor->GetPathFollower()->GetNextWaypoint();
    const SVec3& at = actor->GetOrigin();
    const float dx = next.x - at.x, dy = next.y - at.y, d = std::sqrt(dx * dx + dy * dy);
    ASSERT_GT(d, 0.0f);
    EXPECT_NEAR(control.m_vMoveDir.x, dx / d, 1e-3f);
    EXPECT_NEAR(control.m_vMoveDir.y, dy / d, 1e-3f);
    EXPECT_EQ(control.m_vMoveDir.z, 0.0f);
    EXPECT_TRUE(actor->HasMoveRequest());

    // A stopped path keeps the request; cleared, the move is done.
    GetActorBrainQueries().StopPath(actor);
    EXPECT_FALSE(GetActorBrainQueries().IsMoveDone(actor));
    actor->ClearMoveRequest();
    EXPECT_TRUE(GetActorBrainQueries().IsMoveDone(actor));
}

TEST_F(ActorPathFollowTest, AHeroUnderAnAiDeadlineWalksOnlyUntilIt)
{
    CPathGrid& grid = GetPathGrid();
    CActor* hero = Walker(grid.NodePosition(1));
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(0);
    SGameSwitches& switches = GetGameSwitches();
    const bool was = switches.bAiActive;
    switches.bAiActive = false;
    const float start = GameSeconds();
    hero->SetAutoControlTime(start + 5.0f);
    hero->MoveTo(grid.NodePosition(7), handle_str<3>(), 900.0f);
    bool walked = false;
    while (GameSeconds() < start + 4.9f)
    {
        SActorControl control;
        hero->ReadAIControl(control);
        walked = walked || control.m_fStick > 0.0f;
        ASSERT_TRUE(Frame());
    }
    EXPECT_TRUE(walked);
    ASSERT_TRUE(RunUntil(start + 5.0f));
    SActorControl control;
    hero->ReadAIControl(control);
    EXPECT_EQ(control.m_fStick, 0.0f);
    EXPECT_TRUE(hero->HasMoveRequest());
    switches.bAiActive = was;
}

TEST_F(ActorPathFollowTest, ATurningCreatureTurnsInPlaceTowardAWaypointBehindIt)
{
    CPathGrid& grid = GetPathGrid();
    CActor* actor = Walker(grid.NodePosition(1));
    ASSERT_NE(actor, nullptr);
    actor->PathState().m_bTurnInPlace = true;
    // No path yet: the next waypoint is the actor's own position, nearer than the root of
    // 2, and the creature stands still.
    SActorControl still;
    actor->EnsurePathFollower();
    actor->TurnTowards(still);
    EXPECT_EQ(still.m_fStick, 0.0f);
    EXPECT_EQ(still.m_vMoveDir.x, 0.0f);

    // Facing +x with the goal straight behind: ClassifyTurn calls that 99, which turns as
    // side 1, by one frame's step of the spin rate.
    const SVec3 at = actor->GetOrigin();
    actor->MoveTo({at.x - 200.0f, at.y, at.z}, handle_str<3>(), 900.0f);
    CPath* path = actor->GetPathFollower();
    ASSERT_NE(path, nullptr);
    int32_t status = kPathIdle;
    for (int i = 0; i < 100 && status != kPathFound && status != kPathPartial; ++i)
        status = path->Step(actor->PathState().m_vTarget, 900.0f, 64, 0);
    ASSERT_TRUE(status == kPathFound || status == kPathPartial) << status;
    const SVec3 next = path->GetNextWaypoint();
    ASSERT_LT(next.x, at.x - 2.0f);
    ASSERT_EQ(CActor::ClassifyTurn({1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.995f), 99);
    actor->PathState().m_fLastTurnTime = GetGameTime() - 1.0f / 60.0f;
    SActorControl turn;
    actor->TurnTowards(turn);
    const float yaw = std::atan2(turn.m_vMoveDir.y, turn.m_vMoveDir.x);
    EXPECT_GT(yaw, 0.05f);
    EXPECT_LT(yaw, 1.0f);
    EXPECT_TRUE(actor->PathState().m_bBrainTurning);
}

TEST_F(ActorPathFollowTest, FarTargetsAreMarkedAndTheFollowDistanceGoesByTeam)
{
    CPathGrid& grid = GetPathGrid();
    CActor* actor = Walker(grid.NodePosition(1));
    ASSERT_NE(actor, nullptr);
    const SVec3 at = actor->GetOrigin();
    actor->MoveTo({at.x + 20.0f, at.y, at.z}, handle_str<3>(), 100.0f);
    EXPECT_FALSE(actor->PathState().m_bFarTarget);
    actor->MoveTo({at.x + 5000.0f, at.y, at.z}, handle_str<3>(), 100.0f);
    EXPECT_TRUE(actor->PathState().m_bFarTarget);
    EXPECT_TRUE(actor->HasMoveRequest());
    EXPECT_FLOAT_EQ(actor->PathState().m_vTarget.x, at.x + 5000.0f);

    CActor* other = Walker({at.x + 100.0f, at.y, at.z});
    ASSERT_NE(other, nullptr);
    const struct
    {
        bool follow;
        bool sameTeam;
        float distance;
    } cases[] = {{false, false, 70.0f}, {true, true, 84.0f}, {true, false, 70.0f}};
    for (const auto& c : cases)
    {
        actor->SetTeam(kFlagTeamEnemy);
        other->SetTeam(c.sameTeam ? kFlagTeamEnemy : kFlagTeamHero);
        actor->PathState().m_uFollowEntity = c.follow ? other->GetHandle() : 0;
        EXPECT_FLOAT_EQ(actor->GetFollowDistance(), c.distance) << c.follow << c.sameTeam;
    }
}

TEST_F(ActorPathFollowTest, StoppingMovementAndAiDropsTheWholeMoveAndResetsTheBrain)
{
    CPathGrid& grid = GetPathGrid();
    CActor* actor = Walker(grid.NodePosition(1));
    CActor* other = Walker(grid.NodePosition(7));
    ASSERT_TRUE(actor && other);
    actor->SetFollowEntity(other->GetHandle());
    actor->MoveTo(grid.NodePosition(7), handle_str<3>(), 900.0f);
    actor->SetVelocity({30.0f, 10.0f, -5.0f});
    CActorAIDecision* brain = GetActorAIDecision(actor->GetBrain());
    ASSERT_NE(brain, nullptr);
    brain->SetState(4);
    brain->mTarget = other->GetHandle();

    actor->StopMovementAndAI();
    EXPECT_EQ(actor->GetFollowEntity(), 0u);
    EXPECT_FALSE(actor->HasMoveRequest());
    EXPECT_TRUE(GetActorBrainQueries().IsMoveDone(actor));
    // A falling actor keeps falling.
    EXPECT_FLOAT_EQ(actor->GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(actor->GetVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(actor->GetVelocity().z, -5.0f);
    EXPECT_EQ(brain->mState, 1u);
    EXPECT_EQ(brain->mTarget, 0u);
}

namespace
{
// The height of the zone's geometry under a point, from a thin ray from far above that
// meets only the zone itself (a trigger volume over the point is no floor).
bool FloorUnder(const SVec3& at, float& z)
{
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    query->CombineWorldEntity(kQueryKeep);
    query->TraceSegment({at.x, at.y, at.z + 400.0f}, {at.x, at.y, at.z - 400.0f}, {0.0f, 0.0f, 0.0f});
    const SCollisionHit* hit = query->GetFirstHit();
    if (hit) z = hit->m_vPoint.z;
    ReleaseQuery(query);
    return hit != nullptr;
}
} // namespace

TEST_F(ActorPathFollowTest, SnappingStandsTheActorOnTheFloorUnderItsGridCell)
{
    CPathGrid& grid = GetPathGrid();
    const SVec3 node = grid.NodePosition(1);
    SVec3 cell;
    ASSERT_TRUE(grid.SnapToGrid(node, cell, 0, false));
    float floor = 0.0f;
    ASSERT_TRUE(FloorUnder(cell, floor));
    ASSERT_GT(std::fabs(cell.z - floor - 2.0f), 0.5f) << "the grid's level is not the floor + 2";
    // Wherever above the cell it starts, with or without a body, it ends 2 above the floor.
    const struct
    {
        float m_fHeight;
        bool m_bBody;
    } cases[] = {{0.0f, false}, {150.0f, false}, {0.0f, true}, {150.0f, true}};
    for (const auto& c : cases)
    {
        CActor* actor = Walker({node.x, node.y, node.z + c.m_fHeight});
        ASSERT_NE(actor, nullptr);
        if (c.m_bBody) actor->SetLocalBox({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
        actor->SnapToPathGrid();
        const SVec3& at = actor->GetOrigin();
        EXPECT_FLOAT_EQ(at.x, cell.x) << c.m_fHeight << c.m_bBody;
        EXPECT_FLOAT_EQ(at.y, cell.y) << c.m_fHeight << c.m_bBody;
        EXPECT_NEAR(at.z, floor + 2.0f, 0.01f) << c.m_fHeight << c.m_bBody;
    }
    // Off the grid with nothing within 24 below, the actor stays where it was.
    const SVec3 off = {-30000.0f, -30000.0f, 5000.0f};
    SVec3 unused;
    ASSERT_FALSE(grid.SnapToGrid(off, unused, 0, false));
    CActor* stray = Walker(off);
    ASSERT_NE(stray, nullptr);
    stray->SnapToPathGrid();
    EXPECT_FLOAT_EQ(stray->GetOrigin().x, off.x);
    EXPECT_FLOAT_EQ(stray->GetOrigin().z, off.z);
}

TEST_F(ActorPathFollowTest, StandingInThePathsGoalCellCountsAsArrivedAndKeepsTheRequest)
{
    CPathGrid& grid = GetPathGrid();
    SVec3 at;
    ASSERT_TRUE(grid.SnapToGrid(grid.NodePosition(1), at, 0, false));
    CActor* actor = Walker(at);
    CActor* far = Walker({at.x, at.y + 40.0f, at.z});
    ASSERT_TRUE(actor && far);
    // A target 3 units off in the actor's own cell: the path is there, the request stays.
    actor->MoveTo({at.x + 3.0f, at.y, at.z}, handle_str<3>(), 1.0f);
    CPath* path = actor->GetPathFollower();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Step(actor->PathState().m_vTarget, 1.0f, 64, 0), kPathArrived);
    EXPECT_TRUE(actor->HasArrived());
    EXPECT_FLOAT_EQ(actor->PathState().m_fRadiusSq, 1.0f);
    EXPECT_TRUE(actor->HasMoveRequest());
    // A far target's path does not lead to the actor's own cell.
    far->MoveTo(grid.NodePosition(7), handle_str<3>(), 1.0f);
    ASSERT_NE(far->GetPathFollower(), nullptr);
    far->GetPathFollower()->Step(far->PathState().m_vTarget, 1.0f, 64, 0);
    EXPECT_FALSE(far->HasArrived());
    EXPECT_FLOAT_EQ(far->PathState().m_fRadiusSq, 1.0f);
    // Without a path follower, only the radius counts: within it the request ends.
    actor->MoveTo({at.x + 0.5f, at.y, at.z}, handle_str<3>(), 1.0f);
    actor->ReleasePathFollower();
    ASSERT_EQ(actor->GetPathFollower(), nullptr);
    EXPECT_TRUE(actor->HasArrived());
    EXPECT_EQ(actor->PathState().m_fRadiusSq, 0.0f);
}
