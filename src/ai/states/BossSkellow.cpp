// Boss 3's tactic: boss 1's circling without the laser, whose smash is a dive that leaves
// it cornered for 8 s.
#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossCircling.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"

using namespace bosstactic;

namespace
{
// Boss 1's words without the beam words.
enum : int32_t
{
    kStep = 0,
    kCornered = 1,
    kCorner = 2,
    kWeak = 3,
    kHop = 4,
    kHopTime = 5,
    kNextAttack = 7,
    kNextDive = 8,
    kCorneredTime = 9,
};
// Tells CirclingFlight which record words to use. Words 10 to 15 belong to it through this table
// although the enum doesn't list them, so they must not be given another use.
const SCirclingLayout kLayout = {kStep,        kCornered,           kCorner,
                                 kHopTime,     kCorneredTime,       {10, 11, 12},
                                 {13, 14, 15}, kCirclingCorners200, 70.0f};
} // namespace

void EnterSkellowTactic(CActorAIDecision* brain)
{
    // Covers the layout's words up to 15 as well. The zeroed attack time allows an attack at once,
    // while the first dive has to wait 15 s.
    for (int32_t w = 0; w <= 15; ++w)
        gBossWords[w] = 0;
    SetBossFloat(kNextDive, brain->mTimeNow + 15.0f);
}

bool RunSkellowTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor || !control || !(brain->mAllowFlags & (1u << 1))) return false;
    if (GetActorBrainQueries().IsInLockedMove(actor))
    {
        control->m_fStick = 0.0f;
        return true;
    }
    brain->mSpeedScale = 1.0f;
    if (brain->mFlagsD & 1u) return true;
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    TargetHero(brain, hero);
    const float now = brain->mTimeNow;
    // The tactic only reads this word. While it is 1 there is no circling, dive or attack, and a
    // flying boss is merely put into "airspin" if it isn't there yet.
    if (gBossWords[kWeak] == 1)
    {
        if (actor->IsFlying() && !IsInNamedNode(actor, "airspin"))
        {
            EnterNamedNode(actor, "airspin");
            brain->WaitFor(1.0f);
        }
        return true;
    }
    // Attacks are considered only on thinks where the circling returns true; otherwise the
    // circling has used up the think.
    if (!CirclingFlight(brain, control, hero, kLayout, kHop, kHopTime)) return true;
    float h, s;
    CirclingSlope(actor, hero, h, s);
    const bool facing = brain->TurnCheck(actor, hero, false, kTurnCosine) == 0;
    // The dive is tested first and accepts slopes from 0.45 to 0.9. At 0.6 a ready dive can start,
    // but a hero on the ground can't be attacked, since that needs 0.75 to 0.9.
    if (now > GetBossFloat(kNextDive) && brain->HasChainedNodeFree(1) && s >= 0.45f && s <= 0.9f && facing)
    {
        // The dive: plain "SMASH" held with the keep-facing bit, then cornered for 8 s.
        ClearControl(control);
        aihandler::Hold(control, kActSmash);
        aihandler::Hold(control, aihandler::kActTargetLock);
        // A dive at time 100 leaves the boss cornered until 108 and blocks the next dive until
        // 118.
        SetBossFloat(kNextDive, now + 18.0f);
        brain->WaitFor(1.3f);
        gBossWords[kStep] = 0;
        gBossWords[kCornered] = 1;
        SetBossFloat(kCorneredTime, now + 8.0f);
    }
    else if (now > GetBossFloat(kNextAttack) && brain->HasChainedNode(5))
    {
        // A flying hero is exempt from the slope band if it is at most 10 units lower than the
        // boss and h exceeds 60.
        const bool heroFlies =
            hero->IsFlying() && hero->GetOrigin().z >= actor->GetOrigin().z - 10.0f && h > 60.0f;
        if ((heroFlies || (s >= 0.75f && s <= 0.9f)) && facing)
        {
            // The time moves on only when an attack is really made, so a think without facing or
            // slope costs no delay.
            SetBossFloat(kNextAttack, now + 2.0f);
            aihandler::Hold(control, aihandler::kActPower);
            aihandler::Hold(control, kActAttack);
            aihandler::StopMoving(control);
            brain->WaitFor(1.1f);
        }
    }
    return true;
}
