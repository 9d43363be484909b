// The generic brain states: idle, path set-up toward a character or a point, stepping out
// of the way, throwing, picking up, the start of a flight, turning to face, the end of a
// pattern sequence, the beeline and the two combat postures.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/ActorAIDecision.h"
#include "ai/patterns/PatternManager.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/MoverEnt.h"
#include "game/session/Game.h"

namespace
{
// Carries out single ticks of the brain's everyday states. Each Update takes the brain from
// GetOwner and works through its fields and helpers, and several also write moves or buttons into
// the control record. States that are done hand over with SetState, mostly to state 1, and often
// set a wait so the brain doesn't act again at once. The three path states that may walk or chase
// first ask StopIfRiding and give up the tick when it has already changed the state.
constexpr uint32_t kActionAttack = 1u << 4;
constexpr uint32_t kActionGuard = 1u << 8;

inline void ClearBit(uint8_t& bits, int bit)
{
    bits = uint8_t(bits & ~(1u << bit));
}
} // namespace

// True means the state is already 1 and movement is stopped, so callers must return without
// choosing another state. Standing on nothing, on the world or on a mover at rest gives false; the
// squared-speed limit lets tiny drift count as rest.
bool CActorAIDecision::StopIfRiding()
{
    // A rider of a moving mover waits, standing, until the ride ends.
    if (!mActor) return false;
    const uint32_t ground = mActor->GetSupport();
    uint32_t world = 0;
    if (!ground || (GetWorld() && GetWorld()->GetWorldEntityHandle(world) == ground)) return false;
    CEntity* entity = GetEntityChecked(ground);
    if (!entity || !IsEntityOfClass(entity, CMoverEntity::s_factory)) return false;
    const SVec3& v = static_cast<CMoverEntity*>(entity)->GetVelocity();
    if (!(v.x * v.x + v.y * v.y + v.z * v.z > 5e-7f)) return false;
    SetState(1);
    mActor->StopMovementAndAI();
    return true;
}

// Maps the actor's team to the one used for idling and path set-up. With the switched flag, 30 and
// 31 become 29, and 29 becomes 31; without it they stay as they are. Other teams, or no actor,
// give 28.
uint32_t CActorAIDecision::IdleTeam() const
{
    const int32_t team = mActor ? mActor->GetTeam() : 28;
    const bool switched = mActor && mActor->TestFlag(kFlagTeamSwitched);
    if (team == 30 || team == 31) return switched ? 29u : uint32_t(team);
    if (team == 29) return switched ? 31u : 29u;
    return 28u;
}

bool CStateIdle::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    brain->IdleThink(brain->IdleTeam(), control);
    return true;
}

// A flier or swimmer that gets 1 from CheckJumpOver goes to state 15 and drops its move and node
// requests, so no earlier order carries on into it. Otherwise a path is set up, and a failure
// resets the brain and falls back to state 1.
bool CStateInitPathToCharacter::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    if (brain->StopIfRiding()) return false;
    if (brain->IsFlyingOrSwimming() && brain->CheckJumpOver(control) == 1)
    {
        brain->SetState(15);
        brain->mActor->ClearMoveRequest();
        GetActorBrainQueries().SetNodeRequest(brain->mActor, 0, nullptr);
        return false;
    }
    if (!brain->SetUpPathToTarget(brain->IdleTeam()))
    {
        brain->ResetState();
        brain->SetState(1);
    }
    return true;
}

bool CStateCheckPathToChar::Update(SActorControl*)
{
    CActorAIDecision* brain = GetOwner();
    if (brain->StopIfRiding()) return false;
    if (!brain->mActor || !brain->mActor->HasValidFollowEntity())
    {
        brain->SetState(1);
        brain->mWaitUntil = brain->mTimeNow + 1.5f + 0.3f * RandomFloat(true);
    }
    brain->SetState(4);
    return true;
}

bool CStatePathToEnemy::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    if (brain->StopIfRiding()) return false;
    return brain->ChaseStep(control);
}

bool CStateInitPathToPoint::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    if (brain->StopIfRiding()) return false;
    // Here mFlyToGoal also allows the jump check, even for an actor not yet flying or swimming.
    if ((brain->IsFlyingOrSwimming() || brain->mFlyToGoal) && brain->CheckJumpOver(control) == 1)
    {
        brain->SetState(15);
        brain->mActor->ClearMoveRequest();
        GetActorBrainQueries().SetNodeRequest(brain->mActor, 0, nullptr);
        return false;
    }
    if (brain->WalkToGoal())
        brain->SetState(8);
    else
    {
        brain->ResetState();
        brain->SetState(1);
    }
    return true;
}

// Walks along the stored sidestep direction until mWaitUntil. The direction is normalised, so {3,
// 4} becomes {0.6, 0.8} and only mSpeedScale sets the pace; a zero direction leaves the control
// alone.
bool CStateInWay::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    SVec3 dir = {brain->mSidestepDir.x, brain->mSidestepDir.y, 0.0f};
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (control && length > 0.0f)
    {
        control->m_vMoveDir = {dir.x / length, dir.y / length, 0.0f};
        control->m_fStick = brain->mSpeedScale;
    }
    if (brain->mTimeNow >= brain->mWaitUntil)
    {
        brain->SetState(1);
        const bool onScreen = brain->mActor && brain->mActor->GetPlayerIndex() < 0 && brain->mOnScreen;
        brain->mWaitUntil = onScreen ? brain->mTimeNow + 0.1f + 0.1f * RandomFloat(true) : brain->mTimeNow;
        brain->mBrainParam = 0;
        ClearBit(brain->mFlagsC, 1);
        // Holds off the next sidestep for 0.3 seconds.
        brain->mNextSidestepTime = brain->mTimeNow + 0.3f;
    }
    return true;
}

// Takes a single tick: turn to the target, push the stick halfway toward it, press attack and
// leave for state 1 with a half-second wait. The attack is pressed even when the target can't be
// faced.
bool CStateThrowing::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    SVec3 angles, direction;
    if (brain->FaceEntityAngles(brain->mTarget, angles) && brain->DirectionTo(brain->mTarget, direction))
    {
        brain->mActor->SetAngles(angles);
        if (control)
        {
            control->m_vMoveDir = direction;
            control->m_fStick = 0.5f;
        }
    }
    brain->SetState(1);
    if (control) control->m_uPressed |= kActionAttack;
    brain->WaitFor(0.5f);
    return false;
}

bool CStatePickup::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    SVec3 angles;
    if (brain->mActor && brain->FaceEntityAngles(brain->mPickupTarget, angles)) brain->mActor->SetAngles(angles);
    // While a move other than its "idle" plays and it carries nothing, it waits for the move.
    if (brain->mActor && !brain->IsCarrying())
    {
        const CCombatNode* current = brain->mActor->GetCurrentNode();
        if (current && current != brain->mActor->FindNode(GetStandardNodeName(kNodeIdle))) return true;
    }
    if (!brain->IsCarrying() && control)
    {
        // Guard is set as both held and newly pressed, so it reads as a fresh press on this tick.
        control->m_uHeld |= kActionGuard;
        control->m_uPressed |= kActionGuard;
    }
    if (brain->mOrderCount != 0)
    {
        brain->SetState(1);
        brain->WaitFor(0.1f);
    }
    else
    {
        brain->WaitFor(0.1f);
        brain->SetState(5);
    }
    return true;
}

// Waits in place until flight is possible, then goes to state 16; once mWaitUntil has passed it
// gives up to state 1.
bool CStateStartFlyingToPoint::Update(SActorControl*)
{
    CActorAIDecision* brain = GetOwner();
    if (brain->CanFlyNow())
        brain->SetState(16);
    else if (brain->mTimeNow > brain->mWaitUntil)
        brain->SetState(1);
    return true;
}

// Turns a little each tick until TurnCheck returns 0, then makes the pending thoughts of kind 2
// due now and leaves. A result of 1 adds 0.1 to the z angle.
bool CStateTurnAndFace::Update(SActorControl*)
{
    CActorAIDecision* brain = GetOwner();
    CActor* target = GetActor(brain->mTarget);
    if (!target || !brain->mActor)
    {
        brain->SetState(1);
        return true;
    }
    const int32_t turn = brain->TurnCheck(brain->mActor, target, true, 0.995f);
    if (turn == 99)
    {
        // A result of 99 cancels those thoughts by zeroing their due time. The loop further down
        // skips zero times, so a cancelled thought isn't revived when the turn ends.
        for (CAIThought& thought : brain->mThoughts)
            if (thought.m_uKind == 2 && thought.m_fDueTime > 0.0f) thought.m_fDueTime = 0.0f;
        return true;
    }
    if (turn != 0)
    {
        SVec3 angles = brain->mActor->GetAngles();
        angles.z += 0.1f * float(turn);
        brain->SetFacing(angles);
        return true;
    }
    for (CAIThought& thought : brain->mThoughts)
        if (thought.m_uKind == 2 && thought.m_fDueTime > 0.0f) thought.m_fDueTime = brain->mTimeNow;
    brain->SetState(1);
    return true;
}

bool CStateEndPatternSeq::Update(SActorControl*)
{
    CActorAIDecision* brain = GetOwner();
    // The pattern moves on only if the brain has a pattern state and the manager is loaded; state
    // 1 follows either way.
    if (brain->mPatternState && IsPatternManagerLoaded())
        GetPatternManager().AdvanceNode(brain->mPatternState, brain->mPatternSequence, brain->mPatternNode, brain);
    brain->SetState(1);
    return true;
}

bool CStateBeeline::Update(SActorControl* control)
{
    CActorAIDecision* brain = GetOwner();
    if (!brain->BeelineStep(control)) brain->SetState(1);
    return true;
}

// Drops target, follow entity and requests on every tick, and renews the 4-second posture time, so
// that time runs out only after the state is left. An actor on screen stays here; off screen it
// goes to state 1.
bool CStateHeroCombatPosturing::Update(SActorControl*)
{
    CActorAIDecision* brain = GetOwner();
    brain->mPostureUntil = GetGame()->GetGameTime() + 4.0f;
    if (brain->mActor)
    {
        brain->mActor->StopMovementAndAI();
        brain->mActor->SetFollowEntity(0);
        brain->mActor->ClearMoveRequest();
        GetActorBrainQueries().SetNodeRequest(brain->mActor, 0, nullptr);
    }
    brain->mTarget = 0;
    brain->mSpeedScale = 1.0f;
    brain->mSpeedWanted = 1.0f;
    if (brain->mOnScreen) return true;
    brain->SetState(1);
    ClearBit(brain->mFlagsC, 6);
    return true;
}

// Changes nothing, so this state lasts until something else moves the brain on.
bool CStateEnemyCombatPosturing::Update(SActorControl*)
{
    return true;
}
