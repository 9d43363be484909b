// Boss 1's tactic: a flier that circles the hero from corner to corner, smashes from close
// by, shoots from above, and, weakened, spins while its laser links it to a prop.
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossCircling.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "fx/FxManager.h"

using namespace bosstactic;

namespace
{
// W0 flight step, W1 cornered, W2 corner, W3 weak, W4 hop, W5 hop and corner time, W7 next
// "ATTACK", W8 next "SMASH", W9 cornered time, W10..W12 the hero's position, W13..W15 the
// goal, W16 next beam time, W17 beam effect, W18 beam end effect.
enum : int32_t
{
    kStep = 0,
    kCornered = 1,
    kCorner = 2,
    kWeak = 3,
    kHop = 4,
    kHopTime = 5,
    kNextAttack = 7,
    kNextSmash = 8,
    kCorneredTime = 9,
    kNextBeam = 16,
    kBeamFx = 17,
    kBeamEndFx = 18,
};
const SCirclingLayout kLayout = {kStep,        kCornered,           kCorner,
                                 kHopTime,     kCorneredTime,       {10, 11, 12},
                                 {13, 14, 15}, kCirclingCorners200, 90.0f};
} // namespace

void EnterBraskoTactic(CActorAIDecision* brain)
{
    for (int32_t w = 0; w <= 18; ++w)
        gBossWords[w] = 0;
    SetBossFloat(kNextSmash, brain->mTimeNow + 15.0f);
    gBossWords[kBeamFx] = EffectIdOf("map/qorrin/powercore_boss_beam");
    gBossWords[kBeamEndFx] = EffectIdOf("map/qorrin/powercore_boss_beam_end");
}

void RunBraskoLaserHook(CActorAIDecision* brain)
{
    if (!brain || !brain->mActor || gBossWords[kWeak] != 1 || !(brain->mTimeNow > GetBossFloat(kNextBeam)))
        return;
    IFxManager* fx = GetFxManager();
    SetBossFloat(kNextBeam, brain->mTimeNow + (fx ? fx->GetLoopTime(gBossWords[kBeamFx], true) : 0.0f));
    if (CEntity* laser = FindProp("brasko_laser"))
        brain->PlayBeam(brain->mActor->GetHandle(), laser->GetHandle(), gBossWords[kBeamFx]);
}

bool RunBraskoTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor || !control) return false;
    brain->mSpeedScale = 1.0f;
    if (brain->mFlagsD & 1u) return true;
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    TargetHero(brain, hero);
    const float now = brain->mTimeNow;
    if (gBossWords[kWeak] == 1)
    {
        RunBraskoLaserHook(brain);
        if (actor->IsFlying() && !IsInNamedNode(actor, "airspin")) EnterNamedNode(actor, "airspin");
        return true;
    }
    if (!CirclingFlight(brain, control, hero, kLayout, kHop, kHopTime)) return true;
    float h, s;
    CirclingSlope(actor, hero, h, s);
    if (now > GetBossFloat(kNextSmash) && brain->HasChainedNode(6) && h < 90.0f &&
        brain->TurnCheck(actor, hero, false, kTurnCosine) == 0)
    {
        ClearControl(control);
        PressPower(control, kActSmash);
        SetBossFloat(kNextSmash, now + 18.0f);
        brain->WaitFor(1.3f);
    }
    else if (now > GetBossFloat(kNextAttack) && brain->HasChainedNode(5))
    {
        const bool heroFlies =
            hero->IsFlying() && hero->GetOrigin().z >= actor->GetOrigin().z - 10.0f && h > 60.0f;
        if ((heroFlies || (s >= 0.45f && s <= 0.9f)) &&
            brain->TurnCheck(actor, hero, false, kTurnCosine) == 0)
        {
            SetBossFloat(kNextAttack, now + 2.0f);
            PressPower(control, kActAttack);
            aihandler::StopMoving(control);
            brain->WaitFor(1.1f);
            actor->SetVelocity({0.0f, 0.0f, 0.0f});
        }
    }
    return true;
}
