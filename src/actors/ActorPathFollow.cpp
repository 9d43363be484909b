// Path following and facing: an AI-controlled actor's move request walked by its path
// follower, the turn-in-place step, arrival, facing, stopping and snapping to the grid.
#include <cmath>
#include <cstdint>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorControl.h"
#include "actors/ActorPathFollow.h"
#include "ai/IAI.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/pelox/VecOps.h"
#include "combat/nodes/CombatNode.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "entities/kinds/DoorEnt.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

using Pelox::Dot;

namespace
{
// Turns an AI actor's move request into stick, direction and button input. MoveTo stores the
// target and squared radius in a record per world slot and gets a path follower; ReadAIControl
// lets the brain act first, steps the path and passes the result to TurnTowards or WalkToWaypoint.
// Arrival and failure clear the request, while doors and special links are handled after the
// movement. The query class lets brains use the same requests and read the actor's nodes.
// ReleasePathFollower gives the path back and empties the record.
constexpr uint32_t kButtonUse = 0x100;
constexpr float kGoalNearEnd = 60.0f;

float HorizontalDistanceSq(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float WrapPositive(float angle)
{
    // fmod keeps the sign of its input, so -1 stays -1 and becomes about 5.283 here.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

// The far-target limit: a target outside the path's local search window (half its side
// in cells) is reached over the waypoint graph.
float RangeLimitSq()
{
    // With a side of 64 cells of 10 units, for example, the reach would be 320 and the limit
    // 102400.
    const float reach = 0.5f * float(CPath::kWindowSide) * GetPathGrid().GetCellSize();
    return reach * reach;
}

// The goal lies within 60 units of the path's end (waypoint 0, the destination cell).
bool IsGoalNearEnd(CPath& path, const SVec3& goal)
{
    if (path.GetWaypointCount() <= 0) return false;
    const SVec3& end = path.GetWaypointPosition(0);
    return HorizontalDistanceSq(end, goal) < kGoalNearEnd * kGoalNearEnd;
}

// A player's hero the camera shows searches at 50, one off screen at 200; an AI actor at
// its own priority, or at the default target's when it is the script's default target.
uint8_t StepPriority(const CActor& actor, uint8_t aiPriority, uint8_t defaultTargetPriority)
{
    if (actor.IsAiControlled())
        return GetGameObject().GetDefaultTarget() == actor.GetHandle() ? defaultTargetPriority : aiPriority;
    SVec3 screen;
    return GetCamera().ProjectPoint(actor.GetOrigin(), 40.0f, &screen) ? 50 : 200;
}

constexpr int32_t kHeroTeam = 29;
constexpr int32_t kChainFirstPower = 5; // power_attack; the four power chains follow it

// A node's identity for the brain: its place in the node pool, never 0 for a node.
uint32_t NodeId(const CCombatNode* node)
{
    // Live nodes lie at least one alignment step apart, so dividing drops only address bits that
    // are the same for all of them.
    const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(node) / alignof(CCombatNode));
    return id ? id : 1u;
}

// What a brain reads of a combat node; false (and an empty record) for no node.
bool DescribeNode(const CCombatNode* node, SAINodeInfo& out)
{
    // Cleared first, so a caller that ignores the result does not read an earlier node's data.
    out = SAINodeInfo();
    if (!node) return false;
    out.m_uId = NodeId(node);
    out.m_uAIType = node->GetAIType();
    out.m_bIsPower = node->IsPower();
    out.m_bNonCombat = node->IsNonCombat();
    out.m_bLocksAngles = node->IsLockAngles();
    out.m_bTurnsToTarget = !node->IsNoAutoAim();
    out.m_fChainTime = node->GetStartChainTime();
    return true;
}

// The brain's answer to the path states: the installed path queries of the running game.
class CActorPathQueries final : public IActorBrainQueries
{
  public:
    void MoveTo(CActor* actor, const SVec3& point, float radius) override
    {
        // Brains give a plain radius, while the request stores it squared.
        if (actor) actor->MoveTo(point, handle_str<3>(), radius * radius);
    }
    void StopPath(CActor* actor) override
    {
        if (actor) actor->StopPath();
    }
    bool IsMoveDone(const CActor* actor) override { return !actor || !actor->HasMoveRequest(); }
    bool GetCurrentNode(const CActor* actor, SAINodeInfo& out) override
    {
        return DescribeNode(actor ? actor->GetCurrentNode() : nullptr, out);
    }
    // A free chain also needs a current node that takes input (its chain not locked).
    bool FindChainedNode(const CActor* actor, int32_t action, bool free, SAINodeInfo& out) override
    {
        out = SAINodeInfo();
        // With free set, a locked chain counts as having no chained node at all.
        if (!actor || (free && actor->IsChainLocked())) return false;
        return DescribeNode(const_cast<CActor*>(actor)->GetChainedNode(action), out);
    }
    bool HasPowerMove(const CActor* actor, int32_t slot) override
    {
        // Slots 0 to 3 become actions 5 to 8; other slots have no power.
        return actor && slot >= 0 && slot < 4 &&
               const_cast<CActor*>(actor)->GetChainedNode(kChainFirstPower + slot) != nullptr;
    }
    float GetAnimTime(const CActor* actor) override
    {
        return actor ? const_cast<CActor*>(actor)->GetAnimTime(nullptr, false) : 0.0f;
    }
    bool FindAllyToRaise(CActor* actor) override { return actor && actor->AlertNearbyActors(true); }
    // Outside its move's chain window a hero's node takes no input: a press (a chosen power)
    // would be lost. The enemies' presses keep their timing, which their fights are tuned to.
    bool IsNodeBusy(const CActor* actor) override
    {
        return actor && actor->GetTeam() == kHeroTeam && actor->IsChainLocked();
    }
    bool HasActivePath(const CActor* actor) override
    {
        // A followed entity counts even between requests, since ReadAIControl renews the move from
        // it.
        return actor && (actor->HasMoveRequest() || actor->PathState().m_uFollowEntity != 0);
    }
    bool GetPathPointAhead(const CActor* actor, int32_t steps, SVec3& out) override
    {
        CPath* path = actor ? actor->GetPathFollower() : nullptr;
        if (!path || !actor->HasMoveRequest() || path->GetWaypointCount() <= 0) return false;
        // Waypoints run from the destination at 0 up to the next one at count - 1. With 5
        // waypoints, 1 step ahead is index 3, and 9 steps stop at the destination.
        int32_t index = path->GetWaypointCount() - 1 - (steps > 0 ? steps : 0);
        if (index < 0) index = 0;
        out = path->GetWaypointPosition(uint16_t(index));
        return true;
    }
};
SActorPathState g_aPathStates[CWorld::kSlots];
} // namespace

SActorPathState& CActor::PathState() const
{
    SActorPathState& state = g_aPathStates[GetHandle() & CWorld::kIndexMask];
    // World slots are reused, so a record with another handle is started afresh. That forgets its
    // path pointer, which is why ReleasePathFollower must run while the actor still owns the
    // record.
    if (state.m_uOwner != GetHandle())
    {
        state = SActorPathState();
        state.m_uOwner = GetHandle();
    }
    return state;
}

CPath* CActor::GetPathFollower() const
{
    return PathState().m_pPath;
}

bool CActor::HasMoveRequest() const
{
    const SActorPathState& state = PathState();
    // A positive radius or face tolerance is what makes a request; the stored target alone does
    // not.
    return state.m_fRadiusSq > 0.0f || state.m_fFaceTolerance > 0.0f;
}

void InstallActorPathQueries()
{
    static CActorPathQueries s_queries;
    SetActorBrainQueries(&s_queries);
}

CPath* CActor::EnsurePathFollower()
{
    // Allocated on first need and then kept; callers still test the result for null.
    if (!PathState().m_pPath)
    {
        const uint32_t handle = GetHandle();
        PathState().m_pPath = GetPathGrid().AllocPath(&handle);
    }
    return PathState().m_pPath;
}

void CActor::ReleasePathFollower()
{
    SActorPathState& state = PathState();
    // The path goes back to the grid before the reset drops the only pointer to it held here.
    if (state.m_pPath) GetPathGrid().FreePath(state.m_pPath);
    state = SActorPathState();
}

void CActor::MoveTo(const SVec3& position, handle_str<3> anim, float radiusSq)
{
    // Replaces any earlier request. radiusSq is a squared distance and must be above 0, or
    // HasMoveRequest does not see the request.
    PathState().m_vTarget = position;
    PathState().m_vAngles = GetAngles();
    PathState().m_fFaceTolerance = 0.0f;
    PathState().m_fRadiusSq = radiusSq;
    PathState().m_anim = anim;
    EnsurePathFollower();
    const SVec3& at = GetOrigin();
    const SVec3 d = {position.x - at.x, position.y - at.y, position.z - at.z};
    // Measured in three dimensions, so height counts too. The flag is only set here, not cleared
    // for a nearer target.
    if (Dot(d, d) > RangeLimitSq()) PathState().m_bFarTarget = true;
}

void CActor::ClearMoveRequest()
{
    const float tiny = 1.17549435e-38f;
    PathState().m_vTarget = {tiny, tiny, tiny};
    PathState().m_vAngles = {tiny, tiny, tiny};
    // The zeros end the request; the tiny target and angles are just placeholders.
    PathState().m_fRadiusSq = 0.0f;
    PathState().m_fFaceTolerance = 0.0f;
}

bool CActor::HasArrived()
{
    // No radius means nothing to walk, which counts as arrived.
    if (PathState().m_fRadiusSq <= 0.0f) return true;
    // Standing in the cell the path leads to counts as arrived; the request stays.
    if (CPath* path = GetPathFollower(); path && path->IsInGoalCell()) return true;
    // Within the radius the request is used up: the zero radius makes later calls return true at
    // once.
    if (HorizontalDistanceSq(GetOrigin(), PathState().m_vTarget) < PathState().m_fRadiusSq) PathState().m_fRadiusSq = 0.0f;
    if (PathState().m_fRadiusSq > 0.0f)
    {
        const float dyaw = GetAngles().z - PathState().m_vAngles.z;
        if (dyaw * dyaw < PathState().m_fRadiusSq) PathState().m_fFaceTolerance = 0.0f;
    }
    return PathState().m_fRadiusSq <= 0.0f;
}

void CActor::FaceDirection(const SVec3& angles)
{
    // Nodes that lock the angles keep their facing, so a turn asked for here is dropped.
    if (m_pNode && m_pNode->IsLockAngles()) return;
    SetAngles(angles);
}

void CActor::StopPath()
{
    // Empties the path but keeps it allocated for the next request.
    if (PathState().m_pPath) PathState().m_pPath->Reset();
}

void CActor::SnapToPathGrid()
{
    CPathGrid& grid = GetPathGrid();
    // The grid is brought up to date before the point is looked up in it.
    grid.Update(true);
    SVec3 point = GetOrigin();
    SVec3 snapped;
    // If the grid offers no point, the actor's own position goes on to the ground trace.
    if (grid.SnapToGrid(point, snapped, 0, false)) point = snapped;
    // Down onto the zone's geometry: a box of the actor's half extents from 24 above the
    // point to 24 below; the actor stands 2 above what it meets.
    if (CStaticQuery* query = CreateQueryAll(m_uHandle))
    {
        query->CombineWorldEntity(kQueryKeep);
        query->SetTraceOption1(1);
        SVec3 extents;
        GetHalfExtents(extents);
        query->TraceSegment({point.x, point.y, point.z + 24.0f}, {point.x, point.y, point.z - 24.0f}, extents);
        // With no hit the height stays as it was.
        if (const SCollisionHit* hit = query->GetFirstHit()) point.z = hit->m_vPoint.z + 2.0f;
        ReleaseQuery(query);
    }
    SetOrigin(point);
}

bool SnapPointToPathGrid(const SVec3& point, SVec3& out)
{
    SVec3 snapped;
    // On failure out is left untouched, so the caller's value survives.
    if (!GetPathGrid().SnapToGrid(point, snapped, 0, false)) return false;
    out = snapped;
    return true;
}

bool CActor::StepPathToward(const SVec3& target, float distanceSq, uint8_t priority)
{
    CPath* path = EnsurePathFollower();
    if (!path) return false;
    const int32_t status = path->Step(target, distanceSq, StepPriority(*this, priority, 200), 0);
    // A search still running or a partial path counts as progress; arrival and failure both give
    // false.
    return status == kPathSearching || status == kPathFound || status == kPathPartial;
}

float CActor::GetFollowDistance() const
{
    CEntity* followed = GetEntityChecked(PathState().m_uFollowEntity);
    // A teammate is followed at 84 units and anyone else at 70; ReadAIControl squares this for
    // MoveTo.
    return followed && followed->GetTeam() == GetTeam() ? 84.0f : 70.0f;
}

void CActor::SetTeamSwitched(bool on)
{
    CPhysicalEntity::SetTeamSwitched(on);
    // A target chosen before the switch is dropped.
    SetTargetHandle(0);
}

void CActor::SetEntityYaw(CEntity* entity, float yaw)
{
    if (entity) entity->SetAngles({0.0f, 0.0f, yaw});
}

void CActor::HaltHorizontal()
{
    const SVec3& v = GetVelocity();
    // Vertical speed is kept, so a falling actor goes on falling.
    SetVelocity({0.0f, 0.0f, v.z});
}

void CActor::LeavePath()
{
    ClearMoveRequest();
    HaltHorizontal();
    // Must be cleared too, or the next ReadAIControl would issue a new move toward the followed
    // entity.
    PathState().m_uFollowEntity = 0;
    StopPath();
}

void CActor::ReadAIControl(SActorControl& control)
{
    if (IsDead()) return;
    const float now = GetGameTime();
    const SGameSwitches& switches = GetGameSwitches();
    // With AI switched off the actor is still driven until m_fAutoControlTime.
    if (!(switches.bAiActive && switches.bAllAiActive) && now >= m_fAutoControlTime) return;
    IAI& ai = GetAi();
    // True means the brain has filled the control itself, so the path is not stepped.
    if (ai.StepActorBrain(this, &control)) return;
    if (CEntity* followed = GetEntityChecked(PathState().m_uFollowEntity))
    {
        const float d = GetFollowDistance();
        // Renewed on each call, so the target keeps up with a moving entity.
        MoveTo(followed->GetOrigin(), handle_str<3>(), d * d);
    }
    CPath* path = PathState().m_pPath;
    if (!HasMoveRequest() || !path || !ai.CanBrainMove(m_uBrain)) return;
    const int32_t status = path->Step(PathState().m_vTarget, PathState().m_fRadiusSq, StepPriority(*this, 10, 254), 0);
    // From the third failure on the path is given up, but not in the middle of a turn: the actor
    // then waits with no new input until the turn flag clears.
    if (PathState().m_bLeavePath && PathState().m_iLeavePathFailures > 2)
    {
        if (!PathState().m_bBrainTurning)
        {
            ai.OnBrainPathFailed(m_uBrain);
            PathState().m_bLeavePath = false;
            PathState().m_iLeavePathFailures = 0;
            LeavePath();
        }
        return;
    }
    if (status == kPathFailed)
    {
        HaltHorizontal();
        ai.OnBrainPathFailed(m_uBrain);
        // Following ends with the path only if the brain has no target; with one, the next call
        // sets up the move again.
        if (!ai.QueryBrainTarget(m_uBrain)) PathState().m_uFollowEntity = 0;
        ClearMoveRequest();
        return;
    }
    if (status == kPathArrived)
    {
        HaltHorizontal();
        ClearMoveRequest();
        if (!ai.QueryBrainTarget(m_uBrain)) PathState().m_uFollowEntity = 0;
        return;
    }
    // Stands still while the search runs, so it does not drift on with its old speed.
    if (status == kPathSearching && !PathState().m_bTurnInPlace)
    {
        HaltHorizontal();
        return;
    }
    // Read before walking, because WalkToWaypoint may reset the path.
    PathState().m_iLastWaypointCode = int16_t(path->GetNextMoveCode());
    if (PathState().m_bTurnInPlace)
        TurnTowards(control);
    else
        WalkToWaypoint(control, status);
    if (PathState().m_iLastWaypointCode == 1)
    {
        // A use link: the use search looks for what is usable nearby, and a door it finds
        // is the one the actor is heading for.
        UseSearch(false);
        // Remembered in the path state, so a later call that finds no door can still open this
        // one.
        if (CDoorEntity* found = AsDoorEntityByHandle(GetUseTarget())) PathState().m_uDoorEntity = found->GetHandle();
        CDoorEntity* door = AsDoorEntityByHandle(PathState().m_uDoorEntity);
        // Use is pressed only for a closed door that is ready and acts on use.
        if (door && door->IsReadyToAct(0.0f) && door->TestFlag(kFlagActOnUse) && !door->IsOpen())
        {
            control.m_uHeld |= kButtonUse;
            control.m_uPressed |= kButtonUse;
        }
    }
    else if (PathState().m_iLastWaypointCode > 3)
    {
        // Other links are left to the brain: the stick is zeroed so that walking does not compete
        // with it.
        control.m_fStick = 0.0f;
        ai.OnBrainPathLink(m_uBrain, PathState().m_iLastWaypointCode, 2000.0f);
    }
}

void CActor::WalkToWaypoint(SActorControl& control, int32_t status)
{
    IAI& ai = GetAi();
    CPath& path = *PathState().m_pPath;
    SVec3 goal = path.GetNextWaypoint();
    if (PathState().m_bUseBrainGoal)
    {
        const SVec3* brainGoal = ai.GetBrainMoveGoal(m_uBrain);
        // The brain's exact goal replaces the waypoint only when the path ends near it; otherwise
        // the actor would cut across the route.
        if (brainGoal && IsGoalNearEnd(path, *brainGoal)) goal = *brainGoal;
    }
    // Good for one call, so the brain has to ask again each time.
    PathState().m_bUseBrainGoal = false;
    const SVec3& at = GetOrigin();
    SVec3 d = {goal.x - at.x, goal.y - at.y, 0.0f};
    const float lengthSq = Dot(d, d);
    // Closer than about 1.41 units there is no useful direction, and dividing by the length could
    // fail at 0.
    if (lengthSq >= 2.0f)
    {
        const float length = std::sqrt(lengthSq);
        d = {d.x / length, d.y / length, 0.0f};
        control.m_fStick = ai.UpdateBrainSpeed(m_uBrain);
        if (PathState().m_bMoveBackwards)
        {
            control.m_fAdvance = -1.0f;
            // The direction is reversed and the advance is -1, so the actor backs toward the goal
            // while facing away from it.
            d = {-d.x, -d.y, 0.0f};
            FaceDirection({0.0f, 0.0f, DirectionToYaw(d)});
        }
        control.m_vMoveDir = d;
        return;
    }
    control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
    control.m_fStick = 0.0f;
    // The end of a partial path falls short of the target, so it is reported as a failure rather
    // than an arrival.
    if (status == kPathPartial)
    {
        ai.OnBrainPathFailed(m_uBrain);
        PathState().m_bLeavePath = false;
        PathState().m_iLeavePathFailures = 0;
        LeavePath();
    }
}

void CActor::TurnTowards(SActorControl& control)
{
    IAI& ai = GetAi();
    const SVec3 waypoint = PathState().m_pPath ? PathState().m_pPath->GetNextWaypoint() : GetOrigin();
    const SVec3& at = GetOrigin();
    SVec3 d = {waypoint.x - at.x, waypoint.y - at.y, 0.0f};
    const float lengthSq = Dot(d, d);
    if (lengthSq < 2.0f)
    {
        control.m_vMoveDir = {0.0f, 0.0f, 0.0f};
        control.m_fStick = 0.0f;
        ai.OnBrainPathFailed(m_uBrain);
        return;
    }
    const float length = std::sqrt(lengthSq);
    d = {d.x / length, d.y / length, 0.0f};
    const float targetYaw = WrapPositive(DirectionToYaw(d));
    const float currentYaw = WrapPositive(GetAngles().z);
    // Used for the size of the step only, with 3.5 as its cap; the side of the turn comes from
    // ClassifyTurn.
    float difference = std::fabs(currentYaw - targetYaw);
    if (difference > 3.5f) difference = 3.5f;
    // Cleared up front and set again only if a turn step is made, since ReadAIControl puts off
    // leaving the path while it is set.
    PathState().m_bBrainTurning = false;
    const SVec3 facing = AnglesToDirection({0.0f, 0.0f, currentYaw});
    int32_t side = ClassifyTurn(facing, d, 0.995f);
    // A result of 99 is treated as side 1, so the actor still picks a way to turn.
    if (side == 99) side = 1;
    // A "spinleft" node without a turn rate counts as none: its rate would divide by 0.
    float spinRate = 1.0f;
    if (CCombatNode* spin = FindNode("spinleft"))
        if (spin->GetTurnRate() > 0.0f) spinRate = 0.125f / spin->GetTurnRate();
    const float now = GetGameTime();
    // The step grows with the time passed and the angle left: 0.05 s, a difference of 1.0 and a
    // spin rate of 1 give 0.264 radians.
    float step = (now - PathState().m_fLastTurnTime) * difference * 1.1f * 60.0f * 0.08f / spinRate;
    // Keeps a long gap between calls from turning past the target.
    if (step > difference) step = difference;
    PathState().m_fLastTurnTime = now;
    if (side == -1 || side == 1)
    {
        PathState().m_bBrainTurning = true;
        const float yaw = WrapPositive(currentYaw + float(side) * step);
        control.m_vMoveDir = AnglesToDirection({0.0f, 0.0f, yaw});
        control.m_vMoveDir.z = 0.0f;
        float speed = ai.UpdateBrainSpeed(m_uBrain);
        // Larger steps slow the walk: with 0.264 the divisor is 5.28, so speed 1 drops to about
        // 0.19.
        if (step * 20.0f > 1.0f && speed > 0.6f) speed /= step * 20.0f;
        control.m_fStick = speed;
        return;
    }
    // Already facing the waypoint, so it walks. The fixed status means that reaching the waypoint
    // here does not count as a partial path's end.
    WalkToWaypoint(control, kPathFound);
}
