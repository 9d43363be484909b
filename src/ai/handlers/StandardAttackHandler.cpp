// The melee attack handler: one think of combos picked by weighted chance, grabs with
// timed follow-ups, power use, special-move requests and the closing attack notice, and
// its engage and hold-back answers to the positioning code.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorCombatQueries.h"
#include "ai/Ai.h"
#include "ai/handlers/AttackHandlerSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentValues.h"
#include "core/Random.h"
#include "entities/PhysicalEntity.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "simulator/Simulator.h"

using namespace aihandler;

namespace
{
inline bool TeamIsEnemy(const CActor* actor)
{
    return actor && (actor->GetTeam() == 30 || actor->GetTeam() == 31);
}
} // namespace

void CAIStandardAttackHandler::SetCombo(int32_t combo)
{
    // A number outside the table becomes combo 0, so the buttons and the length always belong to
    // the same existing row.
    if (combo < 0 || combo >= kAICombos) combo = 0;
    mComboButtons = AIComboTable[combo];
    mComboLength = AIComboLengths[combo];
}

int32_t CAIStandardAttackHandler::PickComboFrom(const float (&row)[kAICombos], float total, float draw)
{
    // For a row starting 1, 3 and then zeros, with a total of 4, a draw of 0.5 gives a limit of 2;
    // the sums run 1, 4, so combo 1 is picked. The test is strict, so a weight of 0 is never
    // picked, and a limit the sums do not exceed gives -1.
    const float limit = draw * total;
    float sum = 0.0f;
    for (int32_t combo = 0; combo < kAICombos; ++combo)
    {
        sum += row[combo];
        if (sum > limit) return combo;
    }
    return -1;
}

void CAIStandardAttackHandler::StartCombo(int32_t combo, CActor* acting, SActorControl* control)
{
    SetCombo(combo);
    mComboActive = 1;
    mComboStep = 0;
    // The combo counts as active even when the first button cannot be pressed now; the next think
    // then goes on from step 0.
    if (MayPress(acting))
    {
        Press(control, mComboButtons[0]);
        FaceTargetForChain(mComboButtons[0]);
    }
    mComboIndex = combo;
}

bool CAIStandardAttackHandler::Think(uint32_t* actor, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    if (!b || !control) return false;
    // 1. A timed guard.
    if (TryTimedGuard(control))
    {
        b->WaitFor(0.2f);
        return false;
    }
    // 2. The actors.
    CActor* acting = nullptr;
    CActor* target = nullptr;
    CPhysicalEntity* object = nullptr;
    if (!ResolveActors(actor, acting, target, &object))
    {
        mComboActive = 0;
        return false;
    }
    CPhysicalEntity* x = object ? object : target;
    if (!x) return false;
    const bool xIsTarget = target && x == target;
    IActorBrainQueries& queries = GetActorBrainQueries();
    const float now = Now();
    // 3. Keep away.
    {
        const SVec3& a = acting->GetOrigin();
        const SVec3& p = x->GetOrigin();
        const float dsq = (a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y);
        // The distances are squared: 10000 is 100 units and 22500 is 150. Past 150 a ranged
        // attacker whose two low aggression bits are exactly 2 gets bit 0 as well, and that bit
        // also rules out the grabs of step 14.
        if (dsq <= 10000.0f)
            LeaveCover();
        else if (dsq > 22500.0f && (b->mAggressionFlags & 3u) == 2u && IsRanged() == 1 &&
                 b->mAttackRange > 121.0f && now > b->mCoverRetryTime)
            b->mAggressionFlags = uint8_t(b->mAggressionFlags | 1u);
    }
    // 4. Getting up.
    if (GetActorCombatQueries().IsLyingDown(acting) && !RecordFlag(acting, 1, kFlagB_NonHumanoid))
    {
        // Bit 1 says that a draw is due and bit 0 holds its result, so one fall gets one draw, not
        // one per think. About a third of the falls press attack to get up. The line after this
        // block arms the draw for the next fall.
        if (mHandlerFlags & 2u)
        {
            mHandlerFlags = uint8_t(mHandlerFlags & ~2u);
            const bool mash = RandomFloat(true) >= 0.66f;
            mHandlerFlags = uint8_t(mash ? (mHandlerFlags | 1u) : (mHandlerFlags & ~1u));
        }
        if (mHandlerFlags & 1u) PressHold(control, kActAttack);
        return true;
    }
    mHandlerFlags = uint8_t((mHandlerFlags & ~1u) | 2u);
    // 5. Back to the follow point.
    if (!(b->mFlagsE & (1u << 3)) && TryReturnToFollowPoint()) return true;
    // 6. Waiting for a turn ends a combo.
    if (mFlags & 1u) mComboActive = 0;
    // 7. A combo in progress.
    if (mComboActive && xIsTarget)
    {
        Hold(control, kActTargetLock);
        CActor* victim = GetActor(acting->GetTarget());
        // When the victim has died the combo stops with a longer pause, half a second more than
        // the one after a finished combo.
        if (victim && !victim->IsUndying() && victim->GetHealth() <= 0.0f)
        {
            mComboActive = 0;
            b->mWaitUntil =
                now + 0.2f + b->mMeleeTimerOffset + RandomFloat(true) * b->mMeleeTimerRandomAdd + 0.5f;
            return false;
        }
        // Past the last button the next one is taken to be attack. The chained node must fit it, 2
        // for a smash and 1 otherwise. Without that node the combo ends, and the wait is put in
        // the past so that a new attack may start at once.
        const int32_t next = mComboStep + 1 < mComboLength ? mComboButtons[mComboStep + 1] : kActAttack;
        if (!b->HasChainedNode(next == kActSmash ? 2 : 1))
        {
            mComboActive = 0;
            b->mWaitUntil = now - 1.0f;
        }
        else if (!queries.IsNodeBusy(acting))
        {
            // The step moves on once the current node is no longer busy. With three buttons, steps
            // 1 and 2 press, and reaching 3 ends the combo and starts the pause.
            ++mComboStep;
            if (mComboStep >= mComboLength)
            {
                mComboActive = 0;
                b->mWaitUntil =
                    now + 0.2f + b->mMeleeTimerOffset + RandomFloat(true) * b->mMeleeTimerRandomAdd;
            }
            else if (MayPress(acting))
            {
                Press(control, mComboButtons[mComboStep]);
                FaceTargetForChain(mComboButtons[mComboStep]);
            }
        }
        // A combo in progress owns the think unless an attack request is open. The request breaks
        // it off and clears the pause, and the steps below carry on with it.
        if (mAttackRequest == -1) return true;
        mComboActive = 0;
        b->mWaitUntil = now - 1.0f;
    }
    // 8. Attacks allowed.
    if (!(b->mAllowFlags & (1u << 3))) return false;
    // 9. Lock on.
    Hold(control, kActTargetLock);
    if (target) acting->SetTarget(target->GetHandle());
    // 10. The repeated power smash.
    if (mPowerRepeats > 0)
    {
        SAINodeInfo chained, current;
        // The smash is repeated once the animation is past the node's chain time: with 0.4, a
        // think at 0.3 just waits and one at 0.41 presses. The last repeat starts the cooldown of
        // slot 1.
        if (queries.FindChainedNode(acting, 6, false, chained) && queries.GetCurrentNode(acting, current) &&
            current.m_fChainTime > 0.0f)
        {
            if (queries.GetAnimTime(acting) > current.m_fChainTime)
            {
                --mPowerRepeats;
                PressHold(control, kActPower);
                PressHold(control, kActSmash);
                if (mPowerRepeats == 0) b->mPowerReadyTime[1] = b->mTimeNow + b->mPowerCooldown[1];
            }
            return true;
        }
    }
    // 11. Powers.
    if (TryPower(actor, control) && mAttackRequest == -1 && mGrabStep == 0)
    {
        // Repeats are drawn when the power just used was a smash, told by the buttons TryPower
        // left in the control. A draw of 0.9 gives 3 repeats, and one below 0.25 gives none.
        if ((mHandlerFlags & 4u) && (control->m_uPressed & (1u << kActSmash)) &&
            (control->m_uHeld & (1u << kActPower)))
            mPowerRepeats = int32_t(RandomFloat(true) * 4.0f);
        return true;
    }
    // 12. The pause between attacks.
    if (b->mWaitUntil > now && mAttackRequest == -1 && !(b->mFlagsE & (1u << 3)) && mGrabStep == 0)
        return true;
    // 13. The victim learns of its attacker.
    if (xIsTarget)
        if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
            if (!tb->RegisterAttacker(acting->GetHandle())) return true;
    // 14. Grabs.
    if (target && !(b->mAggressionFlags & 1u) && xIsTarget && b->mGrabChance > 0.01f && TeamIsEnemy(acting))
        GrabStep(acting, target, control);
    else
        mGrabStep = 0;
    if (mGrabStep != 0) return true;
    // 15. The distance.
    float d = FlatDistance(acting->GetOrigin(), x->GetOrigin());
    // The origin of a wide object may lie out of reach while its side is near, so a quarter of its
    // summed width and depth comes off the distance. A box of 80 by 40 takes off 30.
    if (object)
        if (const SBox* box = object->GetBounds())
            d -= 0.25f * ((box->m_vMax.x - box->m_vMin.x) + (box->m_vMax.y - box->m_vMin.y));
    // 16. Out of range.
    if (!(mFlags & 2u) && d > b->mAttackRange && IsRanged() != 1 && mAttackRequest != 7 &&
        b->mSpecialMove == 0)
        return (mFlags & 1u) != 0;
    // 17. Not close enough to swing.
    if (d > 90.0f && b->mSpecialMove == 0) return true;
    // 18. Holding back, no melee, too far above or below.
    if (ShouldHoldBack(0.0f, nullptr)) return true;
    if (mComboLevel == 0 && RecordFlag(acting, 1, kFlagB_AiNoMelee)) return true;
    if (std::fabs(acting->GetOrigin().z - x->GetOrigin().z) > 40.0f) return true;
    // 19. A combo start.
    if ((mComboLevel > 0 || acting->GetPlayerIndex() >= 0) && b->mAIClass <= 2 && b->mSpecialMove == 0)
    {
        if (GetAi().GetHeroAttackVariant() && acting->GetTeam() == 29) SetComboLevel(11);
        // Request 7 is cleared and the combo is then drawn by weight as usual. Any other open
        // request is used up as well, but forces combo 0.
        if (mAttackRequest == 7) mAttackRequest = -1;
        const float r = RandomFloat(true);
        int32_t combo;
        if (mAttackRequest != -1)
        {
            mAttackRequest = -1;
            combo = 0;
        }
        else
            combo = PickCombo(r);
        if (combo >= 0)
        {
            // A started combo skips CloseThink: no notice is sent and no pause is set here,
            // because the pause comes when the combo ends.
            StartCombo(combo, acting, control);
            return true;
        }
        return CloseThink(acting, target, xIsTarget, control);
    }
    // 20. A single press or a special move.
    if (b->mSpecialMove == 0)
    {
        if (MayPress(acting))
        {
            // An actor in its alternate style draws a combo even though the test for combo starts
            // above did not let it in. The others press a single attack.
            if (!queries.IsAlternateStyle(acting))
            {
                Press(control, kActAttack);
                FaceTargetForChain(kActAttack);
            }
            else
            {
                const int32_t combo = PickCombo(RandomFloat(true));
                if (combo >= 0)
                {
                    StartCombo(combo, acting, control);
                    return true;
                }
            }
        }
    }
    else
    {
        const int32_t move = b->mSpecialMove;
        if (move >= 1 && move <= 6)
        {
            if (x != acting) FaceFlat(b, x->GetOrigin());
            b->WaitFor(0.2f);
            if (MayPress(acting))
            {
                if (AISpecialMoveButtons[move][0] != 30) Press(control, AISpecialMoveButtons[move][0]);
                if (AISpecialMoveButtons[move][1] != 30) Hold(control, AISpecialMoveButtons[move][1]);
            }
        }
        // The move is used up even when it had no buttons or could not be pressed, so it cannot
        // hold up the following thinks.
        b->mSpecialMove = 0;
    }
    return CloseThink(acting, target, xIsTarget, control);
}

bool CAIStandardAttackHandler::CloseThink(CActor* acting, CActor* target, bool targetIsActor,
                                          SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    const float now = Now();
    // 21.1 The attack notice: a melee attack by this actor.
    if (targetIsActor && target)
        if (CActorAIDecision* tb = GetActorAIDecision(target->GetBrain()))
        {
            const uint32_t payload[9] = {0, 30, 0, 0, 0, 0, 0, 0, acting->GetHandle()};
            tb->AddThought(0.0f, kThoughtAttackNotice, acting->GetHandle(), payload, 0, 0.0f);
        }
    // 21.2 The pause.
    b->mWaitUntil =
        target ? now + b->mMeleeTimerOffset + RandomFloat(true) * b->mMeleeTimerRandomAdd : now + 0.8f;
    // 21.3 Orders or a team's call for help take the brain back to Idle.
    // Not while the simulator runs a course.
    if (!GetSimulator().IsCourseActive() && b->mAIClass >= 1 && b->mAIClass <= 3)
    {
        // Waiting orders are tested first, so the team's help is not asked about when the brain
        // has to go back to Idle anyway.
        uint32_t handle = acting->GetHandle();
        if (b->mOrderCount != 0 ||
            (b->GetIdleHandler() && b->GetIdleHandler()->AnswerTeamHelp(&handle, control)))
            b->SetState(1);
    }
    return true;
}

void CAIStandardAttackHandler::GrabStep(CActor* acting, CActor* target, SActorControl* control)
{
    CActorAIDecision* b = mBrain;
    IActorBrainQueries& queries = GetActorBrainQueries();
    // Two clocks are in use: the deadlines and the times of the next grab follow the brain's time,
    // while mGrabTimer follows Now(). Each value must be compared with the clock it was set from.
    const float brainTime = b->mTimeNow;
    const float now = Now();
    switch (mGrabStep)
    {
    case 0:
    {
        CActorAIDecision* g = GetActorAIDecision(target->GetBrain());
        const SCharacterRecord* record = RecordOf(acting);
        const float scale =
            record ? GetTalentValues().GetNamedValue(record, CTalentValues::kGrabScaleDmg, nullptr) : 0.0f;
        if (g && brainTime > g->mNextGrabTime && brainTime > b->mNextGrabTime && scale > 0.0f &&
            Distance3(acting->GetOrigin(), target->GetOrigin()) < 80.0f)
        {
            // The grabber pays its 3 s even when the chance fails, so it does not draw again at
            // every think. The target's 6 s are set on success alone and keep other grabbers off
            // it too.
            b->mNextGrabTime = brainTime + 3.0f;
            if (RandomFloat(true) < b->mGrabChance)
            {
                g->mNextGrabTime = brainTime + 6.0f;
                mGrabStep = 1;
                StopMoving(control);
            }
        }
        return;
    }
    case 1:
    {
        if (queries.IsNodeBusy(acting)) return;
        b->FaceEntity(target->GetHandle());
        const float r = RandomFloat(true);
        const SCharacterRecord* record = RecordOf(acting);
        const float level = record ? float(record->GetEffectiveLevel()) : 0.0f;
        // Higher levels shift the result toward the later branches. At level 13 the sum is 0.2
        // plus the draw: 0.4 leads to the throw and 0.8 to the attack presses. From level 65 on it
        // is at least 1, so the throw no longer comes up.
        const float s = std::fmin(level / 65.0f, 1.0f) + r;
        if (s < 0.7f)
        {
            mGrabStep = 2;
            // The wait before the throw shrinks with the level: 0.9 s at level 30 and 0.4 s from
            // level 60 on. The attack presses instead last longer, 1.6 s at level 40 and at most
            // 2.6 s.
            mGrabDeadline = brainTime + 0.4f + std::fmax(0.0f, 1.0f - level / 60.0f);
        }
        else if (s < 1.2f)
        {
            mGrabStep = 3;
            mGrabDeadline = brainTime + 0.6f + std::fmin(level * 0.025f, 2.0f);
        }
        else
        {
            mGrabStep = 4;
            mGrabDeadline = brainTime + 0.6f;
        }
        PressHold(control, kActGuard);
        mGrabTimer = now + 0.1f;
        StopMoving(control);
        return;
    }
    case 2:
        if (brainTime < mGrabDeadline) return;
        mGrabStep = 5;
        [[fallthrough]];
    case 5:
    {
        static const SVec3 kThrowDirs[4] = {{1, 0, 0}, {0, 1, 0}, {1, -1, 0}, {-1, 0, 0}};
        int32_t pick = int32_t(RandomFloat(true) * 4.0f);
        // A draw of exactly 1 would give index 4, past the end of the table; the clamp keeps it at
        // 3.
        pick = pick < 0 ? 0 : pick > 3 ? 3 : pick;
        control->m_fStick = 1.0f;
        control->m_vMoveDir = kThrowDirs[pick];
        // The direction is drawn anew and held at each think until the actor's node is free and
        // the timer is over; then step 9 adds a short stop.
        if (!queries.IsNodeBusy(acting) && now > mGrabTimer)
        {
            mGrabStep = 9;
            mGrabTimer = now + 0.2f;
        }
        return;
    }
    case 3:
    case 4:
        // The button is pressed at every think up to the deadline. Step 9 then finds mGrabTimer,
        // set when the grab began, already over and ends the grab at the next think.
        if (brainTime > mGrabDeadline)
            mGrabStep = 9;
        else
            Press(control, mGrabStep == 3 ? kActAttack : kActSmash);
        return;
    default:
        if (now > mGrabTimer)
            mGrabStep = 0;
        else
            StopMoving(control);
        return;
    }
}

bool CAIStandardAttackHandler::GetEngageDistance(float& out, float distance, CActor* leader)
{
    CActorAIDecision* b = mBrain;
    if (!b || !b->mActor) return false;
    // The distance is filled in before the tests, so a false return still leaves the attack range,
    // capped at 250, in `out`.
    out = std::fmin(b->mAttackRange, 250.0f);
    const bool together = GetCamera().GetMode() == 1 || (leader && leader->GetTarget() == b->mTarget);
    const bool hero = b->mActor->GetTeam() == 29;
    if (together && b->mAttackRange > 121.0f && b->mActor->GetPlayerIndex() >= 0)
    {
        out = 200.0f;
        if (distance <= 300.0f) return true;
        // Acting together, a ranged attacker outside team 29 and more than 300 away stops waiting
        // for its turn and holds back instead. Anyone else in this branch is sent to 200 units.
        if (IsRanged() == 1 && !hero)
        {
            ClearWaiting();
            SetHoldBack(true);
            return false;
        }
        return true;
    }
    if (!(mFlags & 3u)) return false;
    // With half a second or more of its pause left, the attacker closes to 120, as do heroes and
    // those that are not ranged. A ranged enemy whose pause is nearly over holds back.
    if (b->mWaitUntil >= Now() + 0.5f || IsRanged() != 1 || hero)
    {
        out = 120.0f;
        return true;
    }
    ClearWaiting();
    SetHoldBack(true);
    return false;
}

bool CAIStandardAttackHandler::ShouldHoldBack(float distance, CActor* leader)
{
    CActorAIDecision* b = mBrain;
    if (!b || !b->mActor) return (mFlags & 2u) != 0;
    const bool together = GetCamera().GetMode() == 1 || (leader && leader->GetTarget() == b->mTarget);
    // Despite its name this call can change state: a ranged attacker outside team 29 that is near
    // enough loses both the waiting and the holding bit. With a range of 400 that happens between
    // 1 and 150 units. Think passes a distance of 0, so there it just reads the flag.
    if (together && IsRanged() == 1 && b->mActor->GetTeam() != 29 && distance > 1.0f &&
        distance < std::fmin(b->mAttackRange, 150.0f))
        mFlags = uint8_t(mFlags & ~3u);
    return (mFlags & 2u) != 0;
}
