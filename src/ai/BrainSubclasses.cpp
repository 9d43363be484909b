// The brain subclasses that change the step: pack hunters, who close in on a point in
// front of their quarry and attack it together, and protectors, who put themselves
// between a hero and the character they protect.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "ai/Ai.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/PhysicalEntity.h"

namespace
{
// A dead actor counts as absent here, so callers need a single null test where GetActor alone
// could still hand them a corpse.
CActor* LiveActor(uint32_t handle)
{
    CActor* actor = GetActor(handle);
    return actor && !actor->IsDead() ? actor : nullptr;
}
} // namespace

// ----- pack hunt -----

void CAIPackHunt::SetUp(CActor* actor, IEntityDef* def)
{
    CActorAIDecision::SetUp(actor, def);
    // Set after the base set-up, so 1.0 stands whatever the base chose.
    mSpeedScale = 1.0f;
}

bool CAIPackHunt::Step(CActor* actor, SActorControl* control)
{
    bool result = false;
    if (StepPrelude(actor, control, result)) return result;
    if (!mActor) return false;
    // Read before the election below, so a member that has just made itself leader picks no quarry
    // yet. It runs LeaderStep from its next step on.
    const bool wasLeader = AIPackLeader == mActor->GetHandle();
    if (!LiveActor(AIPackLeader)) AIPackLeader = mActor->GetHandle();
    if (wasLeader) LeaderStep();
    // True means a move towards the meeting point was requested. The ordinary step is then
    // skipped, as it could steer elsewhere in the same step.
    if (MemberStep()) return true;
    return CActorAIDecision::Step(actor, control);
}

void CAIPackHunt::LeaderStep()
{
    if (!(mTimeNow > mPackTimer) || mPackState != 0 || !mActor) return;
    CActor* quarry = GetActor(mTarget);
    // The brain's own target is kept if it is an actor under a player's control; otherwise the
    // nearest player hero stands in and is tested again below.
    if (!quarry || quarry->IsAiControlled()) quarry = FindNearestPlayerHero();
    if (!quarry || quarry->IsDead() || quarry->IsAiControlled())
    {
        // With nobody to hunt, the search rests for 0.3 seconds instead of running on each step.
        mPackTimer = mTimeNow + 0.3f;
        return;
    }
    AIPackQuarry = quarry->GetHandle();
    mPackState = 1;
    mTarget = quarry->GetHandle();
    mPackTimer = mTimeNow + 10.0f;
    const SVec3 facing = AnglesToDirection(quarry->GetAngles());
    const SVec3& at = quarry->GetOrigin();
    // The meeting point lies 200 units ahead of the quarry: one at (100, 0, 0) facing along +x
    // gives (300, 0, 0).
    const SVec3 point = {at.x + 200.0f * facing.x, at.y + 200.0f * facing.y, at.z + 200.0f * facing.z};
    SVec3 snapped = point;
    // A failed snap may have touched its output, so the raw point is put back.
    if (!GetPathGrid().SnapToGrid(point, snapped, 1, true)) snapped = point;
    mMoveGoal = snapped;
}

// Runs the hunt for each member, the leader included. State 0 waits, state 1 runs to the leader's
// meeting point and state 3 attacks. Returns true just while running, so the base step still acts
// in the other two states.
bool CAIPackHunt::MemberStep()
{
    CActor* leader = LiveActor(AIPackLeader);
    CActorAIDecision* lb = leader ? GetActorAIDecision(leader->GetBrain()) : nullptr;
    if (!lb || !mActor)
    {
        mPackState = 0;
        return false;
    }
    // A member joins once its own pause is over and the leader's hunt is under way. For the leader
    // lb is this same brain, so this test cannot hold; LeaderStep starts it instead.
    if (mPackState == 0 && mTimeNow > mPackTimer && lb->mPackState != 0)
    {
        mMoveGoal = lb->mMoveGoal;
        mPackState = 1;
    }
    if (mPackState == 1)
    {
        if (LiveActor(lb->mTarget))
        {
            mActor->ClearMoveRequest();
            GetActorBrainQueries().MoveTo(mActor, lb->mMoveGoal, 3.0f);
            const SVec3& at = mActor->GetOrigin();
            const SVec3& goal = lb->mMoveGoal;
            const float d = std::sqrt((at.x - goal.x) * (at.x - goal.x) + (at.y - goal.y) * (at.y - goal.y) +
                                      (at.z - goal.z) * (at.z - goal.z));
            // Arrival is within 60 units in three dimensions. The attack itself begins on the next
            // step, since this one still returns true.
            if (d < 60.0f)
            {
                mPackState = 3;
                mPackTimer = mTimeNow + 0.5f;
            }
            return true;
        }
        mPackState = 0;
        mPackTimer = mTimeNow + 1.0f;
    }
    if (mPackState == 3)
    {
        // The shared quarry handle, not each brain's own target, makes the pack strike the same
        // hero.
        if (LiveActor(AIPackQuarry) && LiveActor(AIPackLeader)) EngageTarget(AIPackQuarry);
        // The attack window lasts half a second, then this member stays out of a new hunt for 10
        // seconds.
        if (mTimeNow > mPackTimer)
        {
            mPackState = 0;
            mPackTimer = mTimeNow + 10.0f;
        }
    }
    return false;
}

int32_t CAIPackHunt::OnPathFailed()
{
    // A failed path during a hunt ends it for this member and imposes a 5 second pause. The base
    // handler is not called, so it sees just the failures outside a hunt.
    if (mPackState != 0)
    {
        mPackState = 0;
        mPackTimer = mTimeNow + 5.0f;
        return 0;
    }
    return CActorAIDecision::OnPathFailed();
}

int32_t CAIPackHunt::OnBumped(uint32_t entity)
{
    CActor* other = GetActor(entity);
    CActorAIDecision* ob = other ? GetActorAIDecision(other->GetBrain()) : nullptr;
    // Members crowding the meeting point may block each other short of the 60 units. If one of the
    // two already attacks, a partner still in state 1 is moved to state 3 as if it had arrived.
    if (ob && ob->mAIType == 6 && (mPackState == 3 || ob->mPackState == 3))
    {
        CActorAIDecision* pair[2] = {this, ob};
        for (CActorAIDecision* brain : pair)
            if (brain->mPackState == 1)
            {
                brain->mPackState = 3;
                brain->mPackTimer = mTimeNow + 0.5f;
            }
    }
    return CActorAIDecision::OnBumped(entity);
}

// ----- protection -----

bool CAIProtect::Step(CActor* actor, SActorControl* control)
{
    bool result = false;
    if (StepPrelude(actor, control, result)) return result;
    if (!mActor) return false;
    CActor* current = GetActor(mProtectedEntity);
    if (!current)
        if (CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, mActor->GetHandle()))
        {
            query->CombineTypeBits(kQueryRemove, 1);
            query->CombineTypeBits(kQueryRemove, 28);
            query->CombineTypeBits(kQueryRemove, 29);
            // Types 7 and 8 look for each other: a 7 seeks an 8, and any other type here seeks a
            // 7.
            const uint32_t partnerType = mAIType == 7 ? 8u : 7u;
            if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(mActor->GetOrigin(), 7)))
            {
                for (int32_t i = 0; i < order->GetCount(); ++i)
                {
                    CActor* other = AsActor(order->GetEntity(i));
                    const CActorAIDecision* brain = other ? GetActorAIDecision(other->GetBrain()) : nullptr;
                    if (!brain || other->IsDead() || brain->mAIType != partnerType) continue;
                    CActor* held = GetActor(mProtectedEntity);
                    if (!held || held == mActor)
                    {
                        mProtectedEntity = other->GetHandle();
                        if (mAIType == 7) mFlagsE = uint8_t(mFlagsE & ~1u);
                    }
                    // The list is sorted by distance from this actor, so the first living match
                    // ends the search.
                    break;
                }
                // The order was built from the query, so it is released first.
                ReleaseOrder(order);
            }
            ReleaseQuery(query);
        }
    if (mAIType == 7 && GuardPartner()) return false;
    return CActorAIDecision::Step(actor, control);
}

// Finds a spot on the line from the hero to the partner and sends this actor there. Returns true
// when a new move was started, in which case Step leaves out the base step.
bool CAIProtect::GuardPartner()
{
    CActor* partner = LiveActor(mProtectedEntity);
    CActor* hero = FindNearestPlayerHero();
    if (!partner || !hero || !mActor) return false;
    const SVec3& h = hero->GetOrigin();
    const SVec3& p = partner->GetOrigin();
    SVec3 d = {p.x - h.x, p.y - h.y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Hero and partner on the same spot in plan leave no line to stand on, and the division below
    // would fail.
    if (length <= 0.0f) return false;
    d = {d.x / length, d.y / length, 0.0f};
    const SVec3& v = hero->GetVelocity();
    const bool moving = std::sqrt(v.x * v.x + v.y * v.y) >= 5.0f;
    SVec3 g;
    if (moving)
    {
        // A negative dot product means the hero is moving away from the partner, so there is
        // nothing to block.
        if (v.x * d.x + v.y * d.y < 0.0f) return false;
        // A moving hero is met 80 units out, a standing one 60. With the hero at (0, 0) and the
        // partner at (300, 0), the spot is (80, 0) or (60, 0).
        g = {h.x + 80.0f * d.x, h.y + 80.0f * d.y, h.z};
        mSpeedScale = mSpeedWanted = 1.4f;
    }
    else
    {
        g = {h.x + 60.0f * d.x, h.y + 60.0f * d.y, h.z};
        mSpeedScale = 1.0f;
    }
    auto near = [&g](const SVec3& q)
    {
        return std::sqrt((q.x - g.x) * (q.x - g.x) + (q.y - g.y) * (q.y - g.y) + (q.z - g.z) * (q.z - g.z)) <
               40.0f;
    };
    // Being within 40 units of the spot, or already heading there, is good enough. Without this
    // the move would restart whenever the hero shifted slightly.
    if (near(mActor->GetOrigin()) || near(mMoveGoal)) return false;
    if (moving && mState == 8)
    {
        GetActorBrainQueries().MoveTo(mActor, g, 3.0f);
        mMoveGoal = g;
        return false;
    }
    mMoveGoal = g;
    // MoveToPoint refuses several states, 6 among them, which is the state it sets itself. Going
    // through state 1 first lets a running move be redirected.
    SetState(1);
    if (MoveToPoint(g))
    {
        mFleeUntil = mTimeNow + 2.0f;
        return true;
    }
    return false;
}
