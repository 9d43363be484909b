// The brain's pursuit: the chase step of the path-to-enemy state, pursuing the target,
// setting up the path toward it, keeping weapon range, moving to an ally's formation
// place and keeping a flight height.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlers.h"
#include "characters/CharacterRecord.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"

namespace
{
// Squared distance on the ground. Compare it with a squared limit, as in 250 * 250, or take the
// root first.
float FlatDistanceSq(const SVec3& a, const SVec3& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

float DistanceSq3(const SVec3& a, const SVec3& b)
{
    return FlatDistanceSq(a, b) + (a.z - b.z) * (a.z - b.z);
}

// A physical entity counts as alive while undying or with health above 0.
CPhysicalEntity* LivePhysical(uint32_t handle)
{
    // Handle 0 and handles that no longer resolve to a physical entity give null, so callers test
    // a single pointer for both "gone" and "dead".
    CPhysicalEntity* p = handle ? AsPhysicalEntity(GetEntityChecked(handle)) : nullptr;
    return p && (p->IsUndying() || p->GetHealth() > 0.0f) ? p : nullptr;
}
} // namespace

// Starts the actor toward mTarget and notes the target's present position as the move point. When
// it returns false nothing has been changed, and the caller has to choose another state.
bool CActorAIDecision::ChaseTarget()
{
    CPhysicalEntity* target = LivePhysical(mTarget);
    if (!mActor || !target) return false;
    MoveActorToEntity(mTarget);
    mMovePoint = target->GetOrigin();
    // The chase runs at full scale 1 unless the brain's own maximum is lower.
    mSpeedScale = mSpeedMax < 1.0f ? mSpeedMax : 1.0f;
    mActor->SetAiThinkTime(0.0f);
    return true;
}

// Limited to teams 30 and 31, with free hands and without the large flag. A character with no
// record counts as not large.
bool CActorAIDecision::MayPickUpOnTheWay(uint32_t team) const
{
    const SCharacterRecord* record = GetRecord();
    const bool large = record && (record->m_uFlagsA & kFlagA_Large);
    return mActor && !IsCarrying() && !large && (team == 30 || team == 31);
}

void CActorAIDecision::HeadForPickup(const SVec3& point)
{
    mMoveGoal = point;
    mSpeedScale = mSpeedMax < 0.97f ? mSpeedMax : 0.97f;
    SetState(6);
}

// False means the path was refused: no actor, a physical target outside the confinement, or bit 1
// of mFlagsI set. True means a state was chosen, which may be the pickup, the chase or the idle
// wait.
bool CActorAIDecision::SetUpPathToTarget(uint32_t team)
{
    if (!mActor) return false;
    if (CEntity* target = GetEntityChecked(mTarget))
        if (AsPhysicalEntity(target) && !IsWithinConfinement(target->GetOrigin())) return false;
    if (mFlagsI & (1u << 1)) return false;

    if (MayPickUpOnTheWay(team))
    {
        const float r = RandomFloat(true);
        SVec3 point = {0.0f, 0.0f, 0.0f};
        uint32_t handle = 0;
        // FindPickup stands last, so the search within 400 units runs only after the chance, the
        // empty hands and the empty command queue have been confirmed. It supplies the point and
        // handle used below.
        if (r < GetThrowChance() && !GetActorBrainQueries().HasKnownWeapon(mActor) &&
            !mActor->GetBoltOnModel(CActor::kWeaponSlot) && mCommands.m_uInUse == 0 && FindPickup(point, handle, 400.0f, -1.0f))
        {
            HeadForPickup(point);
            mPickupTarget = handle;
            mWaitUntil = mTimeNow;
            mCurrentThought.m_fDueTime = mTimeNow;
            return true;
        }
    }
    if (!ChaseTarget())
    {
        // Nothing to chase: the brain waits in Idle rather than checking a path it never set.
        SetState(1);
        // Waits 0.5 seconds plus up to 0.3 for a draw between 0 and 1, so brains that lose their
        // target together do not all think again at the same moment.
        mWaitUntil = mTimeNow + 0.5f + 0.3f * RandomFloat(true);
        return true;
    }
    SetState(3);
    return true;
}

// Tries the steps in a fixed order, and the first one that takes over ends the call. False is
// returned only when a carrying brain turns to its target and enters state 13; every other exit
// returns true.
bool CActorAIDecision::ChaseStep(SActorControl* control)
{
    if (!mActor) return true;
    const SVec3 at = mActor->GetOrigin();
    const bool carrying = IsCarrying();
    CActor* targetActor = GetActor(mTarget);
    // The 250 units are measured on the ground and need a target that is an actor. A carrier
    // farther away goes on with the normal chase.
    if (carrying && targetActor && FlatDistanceSq(at, targetActor->GetOrigin()) < 250.0f * 250.0f)
    {
        SVec3 d = {targetActor->GetOrigin().x - at.x, targetActor->GetOrigin().y - at.y, 0.0f};
        const float l = std::sqrt(d.x * d.x + d.y * d.y);
        // Standing exactly on the target leaves a zero direction instead of dividing by zero.
        if (l > 0.0f) d = {d.x / l, d.y / l, 0.0f};
        SetFacing({0.0f, 0.0f, DirectionToYaw(d)});
        if (control)
        {
            control->m_vMoveDir = d;
            control->m_fStick = 0.5f;
        }
        SetState(13);
        mWaitUntil = mTimeNow + 0.3f;
        return false;
    }
    const uint32_t team = mActor->GetTeam();
    if (!carrying && (team == 29 || team == 30 || team == 31) && mAttackHandler)
    {
        uint32_t handle = mActor->GetHandle();
        if (mAttackHandler->TryPowerWhenDue(&handle, control)) return true;
    }
    if (ReactToThreats(at, control)) return true;
    if (ReturnHome()) return true;
    if (PursueStep(control)) return true;
    // Reached once PursueStep has nothing more to do, for instance when the target is in attack
    // range. State 5 needs bit 0 of mFlagsC clear, bit 0 of mModeFlags set and a target that still
    // exists; otherwise the brain waits about 0.1 to 0.4 seconds in state 1.
    if (!(mFlagsC & 1u) && (mModeFlags & 1u) && GetEntityChecked(mTarget))
    {
        SetState(5);
        if (mAttackHandler) mAttackHandler->Reset();
        return true;
    }
    SetState(1);
    mWaitUntil = mTimeNow + 0.1f + 0.3f * RandomFloat(true);
    return true;
}

// True means the pursuit goes on, false that it has ended: no live target, close enough, or no
// useful path. ChaseStep turns false into the attack state or a short wait.
bool CActorAIDecision::PursueStep(SActorControl* control)
{
    CPhysicalEntity* target = LivePhysical(mTarget);
    if (!mActor || !target) return false;
    const SVec3 at = mActor->GetOrigin();
    const SVec3 p = target->GetOrigin();
    CActor* targetActor = AsActor(target);
    CActorAIDecision* targetBrain = targetActor ? GetActorAIDecision(targetActor->GetBrain()) : nullptr;
    // Registering comes before the CountLiveAttackers test further down. Actors with the same
    // player index as the target, and team 28, are not registered.
    if (targetBrain && targetActor->GetPlayerIndex() != mActor->GetPlayerIndex() && mActor->GetTeam() != 28)
        targetBrain->RegisterAttacker(mActor->GetHandle());

    // close implies a target brain, which is why the hold-back branch can use targetBrain without
    // testing it again.
    bool close = targetBrain && mActor->GetTeam() == 30 && FlatDistanceSq(at, p) < 126.0f * 126.0f &&
                 (mFlagsE & 1u);
    // A ranged attacker within the 126 units also needs a line of fire. Without one it is not
    // close and keeps moving.
    if (close && mAttackHandler && mAttackHandler->IsRanged())
    {
        bool blocked = false;
        close = HasLineOfFire(blocked);
    }
    IActorBrainQueries& queries = GetActorBrainQueries();
    CActor* lead = GetPlayerHero(GetPlayerIndex());
    if (!queries.IsMoveDone(mActor) && !close)
    {
        // While a move is running, the goal is renewed only after the target is at least 190 units
        // from it, so small target movements do not restart the path.
        if (DistanceSq3(p, mMoveGoal) >= 190.0f * 190.0f)
        {
            if (IsFlyingOrSwimming() && CheckJumpOver(control) == 1) return true;
            if (mModeFlags & 2u)
            {
                if (lead) mTarget = lead->GetHandle();
                ChaseTarget();
                return true;
            }
            if (!lead) return false;
            // Place 0 goes for the target itself, place 1 for the lead hero and the others for a
            // follow point. If no follow point is found the old goal stays.
            const int32_t place = TakeFormationPlace(lead, mActor);
            if (place == 0)
                mMoveGoal = p;
            else if (place == 1)
                mMoveGoal = lead->GetOrigin();
            else
            {
                SVec3 point;
                if (GetFollowPoint(lead, place, point)) mMoveGoal = point;
            }
            MoveActorToEntity(mTarget);
        }
        return true;
    }
    if (close)
    {
        if (mAttackHandler)
        {
            // A sole attacker is told to hold back. With another number the handler is set to
            // waiting, the flag that EnemyTactics uses to share out turns.
            if (targetBrain->CountLiveAttackers() == 1)
                mAttackHandler->SetHoldBack(true);
            else
                mAttackHandler->SetWaiting(true);
        }
        return false;
    }
    const bool flying = mActor->IsFlying();
    // A flying actor ignores the height difference, so hovering above the target does not count as
    // distance.
    const float d = std::sqrt(flying ? FlatDistanceSq(at, p) : DistanceSq3(at, p));
    // Inside the attack range the pursuit is over, except with bit 1 of mModeFlags set, where the
    // actor keeps closing in.
    if (d < mAttackRange && !(mModeFlags & 2u)) return false;
    queries.StopPath(mActor);
    SVec3 snapped;
    if (!GetPathGrid().SnapToGrid(p, snapped, 1, true)) return false;
    // A grid point within 40 units of the actor is not worth a new path. Returning false lets
    // ChaseStep pick the next state.
    if (DistanceSq3(snapped, at) <= 40.0f * 40.0f) return false;
    queries.MoveTo(mActor, snapped, 20.0f);
    // Bit 0 of mFlagsC is the one MoveToActor sets for a follower. Such a brain also needs the
    // lead hero, takes its goal from the formation and drops the followed entity.
    if (!(mFlagsC & 1u)) return true;
    if (!lead) return false;
    SVec3 point;
    if (GetFollowPoint(lead, TakeFormationPlace(lead, mActor), point)) mMoveGoal = point;
    mActor->SetFollowEntity(0);
    return true;
}

// Backs the actor away when it stands too near for its weapon. At an attack range of 300 it acts
// from 230 units inward and aims for 250; that gap of 20 keeps it from triggering again on
// arrival.
bool CActorAIDecision::KeepWeaponRange(uint32_t handle)
{
    CActor* target = GetActor(handle);
    if (!mActor || !target || !GetPlayerHero(GetPlayerIndex())) return false;
    if (!GetActorBrainQueries().HasKnownWeapon(mActor)) return false;
    const SVec3 at = mActor->GetOrigin();
    const SVec3 t = target->GetOrigin();
    const float l = std::sqrt(DistanceSq3(at, t));
    if (l > mAttackRange - 70.0f || l <= 0.0f) return false;
    SVec3 d = {at.x - t.x, at.y - t.y, at.z - t.z};
    d = {d.x / l, d.y / l, d.z / l};
    const float reach = mAttackRange - 50.0f;
    const SVec3 q = {t.x + d.x * reach, t.y + d.y * reach, t.z + d.z};
    IPathGrid& grid = GetPathGrid();
    // The retreat point must be walkable and reachable in a straight line. Otherwise the actor
    // stays put and nothing is changed.
    if (!grid.IsWalkable(q) || grid.CanWalkStraight(at, q, nullptr) != 0) return false;
    mMoveGoal = q;
    GetActorBrainQueries().MoveTo(mActor, q, 20.0f);
    mActor->SetFollowEntity(0);
    mMovePoint = q;
    mSpeedScale = 0.8f;
    return true;
}

// Makes the brain follow a living actor at a formation place. The follow point is fetched before
// any field is written, so a failure leaves the present target and state intact.
bool CActorAIDecision::MoveToActor(uint32_t handle)
{
    CActor* lead = GetActor(handle);
    if (!mActor || !lead || lead->IsDead() || mActor->GetPlayerIndex() < 0) return false;
    const int32_t place = TakeFormationPlace(lead, mActor);
    SVec3 point;
    if (!GetFollowPoint(lead, place, point)) return false;
    mTarget = handle;
    SetState(6);
    mFlagsC |= 1u;
    mMoveGoal = point;
    mFollowYaw = lead->GetAngles().z;
    mLeaderLastPos = lead->GetOrigin();
    // Clears bit 4 and sets bit 6; bit 0, set just above, survives because the mask removes bit 4
    // alone.
    mFlagsC = uint8_t((mFlagsC & ~(1u << 4)) | (1u << 6));
    return true;
}

void CActorAIDecision::OnElevatorContact(uint32_t entity)
{
    CPhysicalEntity* hit = entity ? AsPhysicalEntity(GetEntityChecked(entity)) : nullptr;
    // The contact is recognised by "elev" anywhere in the entity's name, in lower case. Renaming
    // such an entity would silence the command.
    if (!mActor || !hit || !mTeam || !std::strstr(hit->GetName().c_str(), "elev")) return;
    // Only a hero steered by a player gives the order. An AI-controlled member touching the
    // elevator while gathering does not issue it again.
    if (mActor->GetPlayerIndex() < 0 || mActor->IsAiControlled()) return;
    // The team's other members gather at the elevator.
    GetAi().TeamCommand(mTeam, 0, int32_t(mActor->GetBrain()), entity);
}
