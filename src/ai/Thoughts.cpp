// Thoughts: the short delayed orders queued on a brain (presses, attack notices, the gun)
// and the pursuit of the current thought's target, with the chain tests, the door check
// and the player-hero look-ups they share.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "actors/ActorCombatQueries.h"
#include "ai/Ai.h"
#include "entities/EntityFactory.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/DoorEnt.h"
#include "game/map/Map.h"
#include "game/session/Game.h"

namespace
{
inline bool Bit(uint8_t bits, int bit)
{
    return (bits >> bit) & 1u;
}

// Payload words carry floats as raw bits, so the word is copied and not converted: 0x3F800000
// comes back as 1.0. The memcpy does this without breaking the aliasing rules.
float WordFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Called by RunThoughts once a thought has run. A repeating thought is made due again at the
// present time until m_fRepeatTime is reached; otherwise it ends, and the negative due time gives
// its slot back to AddThought.
void Repeat(CAIThought& thought, float now)
{
    if (thought.m_uRepeat && now < thought.m_fRepeatTime)
        thought.m_fDueTime = now;
    else
    {
        thought.m_uRepeat = 0;
        thought.m_fDueTime = -1.0f;
    }
}
} // namespace

// A slot is free while its due time is zero or below, and the first free one is taken. When no
// slot is free the order is dropped, and the caller is not told.
void CActorAIDecision::AddThought(float delay, uint32_t kind, uint32_t target, const uint32_t (&payload)[9],
                                  uint8_t repeat, float repeatTime)
{
    for (CAIThought& thought : mThoughts)
    {
        if (thought.m_fDueTime > 0.0f) continue;
        std::memcpy(thought.m_auPayload, payload, sizeof(payload));
        // RunThoughts wants a due time strictly before the clock, so even a delay of 0 waits until
        // mTimeNow has moved on.
        thought.m_fDueTime = mTimeNow + delay;
        thought.m_uKind = kind;
        thought.m_uTarget = target;
        thought.m_uRepeat = repeat;
        thought.m_fRepeatTime = repeatTime;
        return;
    }
}

bool CActorAIDecision::HasChainedNode(int32_t action) const
{
    SAINodeInfo node;
    return mActor && GetActorBrainQueries().FindChainedNode(mActor, action, false, node);
}

bool CActorAIDecision::HasChainedNodeFree(int32_t action) const
{
    SAINodeInfo node;
    return mActor && GetActorBrainQueries().FindChainedNode(mActor, action, true, node);
}

// Returns true once a press has run, even if control is null and no button could be written.
// Notices and gun thoughts do not affect the result.
bool CActorAIDecision::RunThoughts(SActorControl* control)
{
    bool pressed = false;
    for (CAIThought& thought : mThoughts)
    {
        if (thought.m_fDueTime <= 0.0f || !(thought.m_fDueTime < mTimeNow)) continue;
        switch (thought.m_uKind)
        {
        case kThoughtPress:
        {
            const uint32_t a = thought.m_auPayload[0], b = thought.m_auPayload[1];
            const uint32_t flags = thought.m_auPayload[7];
            // Such a press is held back until the actor has the matching chained node. For a = 5
            // that is chain 2, or chain 6 when b is 7: the second table is the first with 4 added.
            if (flags & kPressNeedsChain)
            {
                bool ready;
                if (b != 7)
                {
                    const int32_t chain = a == 4 ? 1 : a == 5 ? 2 : a == 6 ? 4 : a == 8 ? 3 : 1;
                    ready = HasChainedNodeFree(chain);
                }
                else
                {
                    const int32_t chain = a == 4 ? 5 : a == 5 ? 6 : a == 6 ? 8 : a == 8 ? 7 : 5;
                    ready = HasChainedNode(chain);
                    // With b = 7 the actor is aimed at the target's centre before the buttons are
                    // written. A missing target does not stop the press, since ready stays true.
                    CPhysicalEntity* target = ready ? AsPhysicalEntity(GetEntityChecked(mTarget)) : nullptr;
                    if (target && mActor)
                    {
                        SVec3 centre;
                        target->GetCenter(centre);
                        GetActorBrainQueries().SetAimTrack(mActor, centre, {0.0f, 0.0f, 0.0f}, 0.0f);
                        mActor->SetTarget(mTarget);
                        GetActorBrainQueries().SetAttackHoldUntil(mActor, mTimeNow + 1.0f);
                    }
                }
                if (!ready)
                {
                    // Word 6 of the payload is the patience in seconds: due at 10.0 with 0.5, the
                    // press is given up once the clock passes 10.5. Until then the continue skips
                    // Repeat, so the due time stands and the next pass tries again.
                    if (thought.m_fDueTime + WordFloat(thought.m_auPayload[6]) < mTimeNow)
                        thought.m_fDueTime = -1.0f;
                    continue;
                }
            }
            if (control)
            {
                if (a < 32)
                {
                    control->m_uHeld |= 1u << a;
                    control->m_uPressed |= 1u << a;
                }
                // A b of 0 or 30 stands for no second button. The limit of 32, here and for a,
                // keeps the shift inside the word.
                if (b != 0 && b != 30 && b < 32)
                {
                    control->m_uHeld |= 1u << b;
                    control->m_uPressed |= 1u << b;
                }
                control->m_vMoveDir = {WordFloat(thought.m_auPayload[2]), WordFloat(thought.m_auPayload[3]),
                                       WordFloat(thought.m_auPayload[4])};
                control->m_fStick = WordFloat(thought.m_auPayload[5]);
            }
            pressed = true;
            if (flags & kPressSetsCounter) mActionCounter = 90;
            break;
        }
        case kThoughtAttackNotice:
            // When this bit holds the notice back, the thought is still spent by the Repeat call
            // below.
            if (!Bit(mFlagsH, 5))
            {
                mFlagsE = uint8_t(mFlagsE | (1u << 5));
                // The actor's flag bit 3 is the AI-control marker's neighbour; clear, it blocks.
                if (mActor && !mActor->TestFlag(3)) GetActorBrainQueries().TryBlock(mActor);
            }
            break;
        case kThoughtGun:
            if (mActor) GetActorBrainQueries().SetGunMode(mActor, true);
            break;
        default:
            break;
        }
        Repeat(thought, mTimeNow);
    }
    return pressed;
}

// Waiting presses become due at the present time, so they run as soon as the clock has moved past
// it. Patience for a chained press is counted from the due time, so it starts afresh here.
void CActorAIDecision::FirePressThoughtsNow()
{
    for (CAIThought& thought : mThoughts)
        if (thought.m_uKind == kThoughtPress && thought.m_fDueTime > 0.0f) thought.m_fDueTime = mTimeNow;
}

// A due time of zero is enough to cancel: RunThoughts skips the slot and AddThought sees it as
// free.
void CActorAIDecision::CancelPressThoughts()
{
    for (CAIThought& thought : mThoughts)
        if (thought.m_uKind == kThoughtPress && thought.m_fDueTime > 0.0f) thought.m_fDueTime = 0.0f;
}

bool CActorAIDecision::TryOpenDoor(SActorControl* control)
{
    if (!mActor) return false;
    // The search has to run before the use target is read.
    mActor->UseSearch(true);
    CEntity* found = GetEntityChecked(mActor->GetUseTarget());
    if (!found || !IsEntityOfClass(found, CDoorEntity::s_factory) || !found->TestFlag(kFlagToggleState)) return false;
    if (control) control->m_uPressed |= 0x100;
    return true;
}

CActor* CActorAIDecision::FindNearestPlayerHero() const
{
    if (!mActor) return nullptr;
    CActor* best = nullptr;
    float nearest = 0.0f;
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* hero = GetPlayerHero(player);
        if (!hero || hero->IsDead() || hero->IsAiControlled() || hero->GetPlayerIndex() < 0) continue;
        const SVec3& a = hero->GetOrigin();
        const SVec3& b = mActor->GetOrigin();
        const float d = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
        // The first hero found is taken whatever its distance, because nearest starts at 0.
        // Squared distances are enough for comparing, and on a tie the lower player number stays.
        if (!best || d < nearest)
        {
            best = hero;
            nearest = d;
        }
    }
    return best;
}

// Unlike FindNearestPlayerHero, this does not ask whether the hero is dead.
bool CActorAIDecision::IsTargetOfPlayerHero(uint32_t entity) const
{
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* hero = GetPlayerHero(player);
        if (hero && hero->GetPlayerIndex() >= 0 && !hero->IsAiControlled() && hero->GetTarget() == entity)
            return true;
    }
    return false;
}

// Every path returns false. The outcome is left in the state, mTarget, mCurrentThought and
// mFlagsC, and control is touched only when engage finds a door to open.
bool CActorAIDecision::PursueThoughtTarget(SActorControl* control)
{
    const uint32_t t = mCurrentThought.m_uTarget;
    CEntity* target = t ? GetEntityChecked(t) : nullptr;
    if (!target || !mActor) return false;
    // 1. A held route without targeting, or a zone without attacks.
    if ((Bit(mFlagsC, 7) && !Bit(mAllowFlags, 1)) || GetMap().ForbidsAttacks())
    {
        mCurrentThought.m_uTarget = 0;
        SetState(1);
        return false;
    }
    // 2. The brain's own target.
    if (CActor* own = GetActor(mTarget))
    {
        const CActorAIDecision* ownBrain = GetActorAIDecision(own->GetBrain());
        // A target whose brain is off screen is dropped at once, an invisible one only after
        // mTargetGiveUpTime. Both the brain's target and the thought's are cleared, or the pursuit
        // would pick it up again.
        if ((ownBrain && !ownBrain->IsOnScreen(false)) ||
            (GetActorCombatQueries().IsInvisible(own) && mTimeNow > mTargetGiveUpTime))
        {
            mTarget = 0;
            mCurrentThought.m_uTarget = 0;
            return false;
        }
        const SVec3& a = own->GetOrigin();
        const SVec3& b = mActor->GetOrigin();
        const float d =
            std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        // The target's brain is told of this attacker from closer than 600 units, whether or not
        // an attack follows. Actors with equal player indices are left out.
        if (own->GetPlayerIndex() != mActor->GetPlayerIndex() && mActor->GetTeam() != 28 && d < 600.0f)
            if (CActorAIDecision* brain = GetActorAIDecision(own->GetBrain()))
                brain->RegisterAttacker(mActor->GetHandle());
    }
    auto closePursuit = [this]()
    {
        mFlagsC = uint8_t(mFlagsC & ~1u);
        mCurrentThought.m_uTarget = 0;
        // Taking a second off puts the due time in the past, which shuts the window:
        // TakeThoughtTarget sets it 0.3 ahead, so it ends up at least 0.7 behind.
        mCurrentThought.m_fDueTime -= 1.0f;
    };
    auto engage = [this, control](uint32_t state)
    {
        SetState(state);
        TryOpenDoor(control);
        if (mAttackHandler) mAttackHandler->Reset();
    };
    // 3. Inside the pursuit window the target's distance decides; every entity is measured
    // from its position, an actor's as any other's.
    const SVec3& at = target->GetOrigin();
    const SVec3& own = mActor->GetOrigin();
    if (mTimeNow < mCurrentThought.m_fDueTime)
    {
        if (!IsIdleOrMoving())
        {
            SetState(2);
            closePursuit();
            return false;
        }
        const float d = std::sqrt((at.x - own.x) * (at.x - own.x) + (at.y - own.y) * (at.y - own.y));
        const bool inRange = d < mAttackRange;
        // Height is left out of this distance. With mode bit 0 set and a range of 150, a
        // long-ranged brain at 120 engages in state 2 and at 80 in state 5; others take state 5 at
        // both. From 180 units on, the thought stays open whether or not the brain engages.
        if (d < 180.0f)
        {
            mTarget = t;
            if (!inRange || !Bit(mModeFlags, 0))
                SetState(2);
            else
                engage(IsLongRanged() && d > 90.0f ? 2 : 5);
            closePursuit();
        }
        else if (inRange && IsLongRanged() && mCoverPoint == -1 && !(mAggressionFlags & 1u))
            engage(2);
        return false;
    }
    // 4. After the window, only from Idle.
    if (mState != 1) return false;
    // Reach is judged on the brain's present target; the thought's target replaces it only further
    // down.
    bool inReach = false;
    if (CActor* actorTarget = GetActor(mTarget))
    {
        const SVec3& p = actorTarget->GetOrigin();
        const float dz = Bit(mFlagsD, 3) ? 0.0f : p.z - own.z;
        inReach =
            std::sqrt((p.x - own.x) * (p.x - own.x) + (p.y - own.y) * (p.y - own.y) + dz * dz) < mAttackRange;
    }
    else if (CEntity* other = GetEntityChecked(mTarget))
    {
        const SVec3& p = other->GetOrigin();
        const SBox* box = other->GetBounds();
        // A quarter of width plus depth is the mean half-width: a box of 80 by 40 gives 30, so it
        // is in reach below 120 units.
        const float extent =
            box ? 0.25f * ((box->m_vMax.x - box->m_vMin.x) + (box->m_vMax.y - box->m_vMin.y)) : 0.0f;
        inReach = std::sqrt((p.x - own.x) * (p.x - own.x) + (p.y - own.y) * (p.y - own.y) +
                            (p.z - own.z) * (p.z - own.z)) < extent + 90.0f;
    }
    if ((mAggressionFlags & 1u) || inReach)
    {
        // Without mode bit 0 the thought is dropped and the state stays as it is.
        if (!Bit(mModeFlags, 0))
        {
            mCurrentThought.m_uTarget = 0;
            return false;
        }
        engage(IsLongRanged() ? 5 : 2);
        mTarget = t;
        mFlagsC = uint8_t(mFlagsC & ~1u);
        mCurrentThought.m_uTarget = 0;
        return false;
    }
    // Out of reach, the target is taken over and state 2 set, with no door check and no reset of
    // the attack handler.
    mTarget = t;
    SetState(2);
    mFlagsC = uint8_t(mFlagsC & ~1u);
    mCurrentThought.m_uTarget = 0;
    return false;
}
