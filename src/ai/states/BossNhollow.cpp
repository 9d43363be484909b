// Boss 7's tactic: a turning giant that strikes and sweeps what stands before it, grabs
// from afar, and answers a challenge by turning to its smash prop and setting it off.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "entities/ActionEntity.h"

using namespace bosstactic;

namespace
{
// W1 challenge, W2 last facing time, W3 last turning time, W4 next grab, W5 next sweep,
// W6 next smash.
enum : int32_t
{
    kChallenge = 1,
    kFaced = 2,
    kTurned = 3,
    kNextGrab = 4,
    kNextSweep = 5,
    kNextSmash = 6,
};

// Steps the yaw by 0.02 x the turn result, kept in [0, 2 pi).
void Turn(CActorAIDecision* brain, int32_t turn)
{
    CActor* actor = brain->mActor;
    const float twoPi = 6.28318530718f;
    SVec3 angles = actor->GetAngles();
    // fmod keeps the sign of its first operand, so a negative result needs one full turn added. A
    // yaw of 0.01 with turn -1 becomes -0.01 and then about 6.273.
    angles.z = std::fmod(angles.z + 0.02f * float(turn), twoPi);
    if (angles.z < 0.0f) angles.z += twoPi;
    brain->FaceDirection(actor->GetOrigin(), angles);
}

float Distance(const CEntity* a, const CEntity* b)
{
    const SVec3 &p = a->GetOrigin(), &q = b->GetOrigin();
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}
} // namespace

void EnterNhollowTactic(CActorAIDecision* brain)
{
    const float now = brain->mTimeNow;
    gBossWords[0] = gBossWords[kChallenge] = 0;
    // Both times start at now because the tactic measures elapsed time from them; a zero would
    // look like a long failure to face the hero and release a strike at once.
    SetBossFloat(kFaced, now);
    SetBossFloat(kTurned, now);
    SetBossFloat(kNextGrab, now + 12.0f);
    SetBossFloat(kNextSmash, now + 4.0f);
    SetBossFloat(kNextSweep, now + 6.0f);
    brain->WaitFor(1.0f);
}

bool RunNhollowTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor || !control) return false;
    const float now = brain->mTimeNow;
    // Handled before the hero search, so a challenge is answered even with no hero alive. It stays
    // pending while the prop is missing, while the boss turns and until node 8 is available.
    if (gBossWords[kChallenge] == 1)
    {
        CActionEntity* prop = FindEnabledAction("nhollow_smash");
        if (!prop) return true;
        const int32_t turn = brain->TurnCheck(actor, prop, false, kTurnCosine);
        // A result of 99 is not a step count and is replaced by a single positive step.
        if (turn != 0)
            Turn(brain, turn == 99 ? 1 : turn);
        else if (brain->HasChainedNode(8))
        {
            // Clearing the word in the same think that sets off the prop makes each challenge act
            // once.
            gBossWords[kChallenge] = 0;
            prop->Act(actor, false, actor);
            PressPower(control, kActMove);
        }
        return true;
    }
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    const float d = Distance(actor, hero);
    // Strikes at a near hero the boss has failed to face. If it last faced the hero at 20 and last
    // turned at 27, the strike is allowed after 28 through the first test.
    if (d < 390.0f && (now - GetBossFloat(kFaced) > 8.0f || now - GetBossFloat(kTurned) > 4.0f) &&
        brain->HasChainedNode(5))
    {
        SetBossFloat(kFaced, now);
        SetBossFloat(kTurned, now);
        PressPower(control, kActAttack);
        brain->WaitFor(0.5f);
        // This strike and the sweep below press the same action, so it also postpones the sweep by
        // 15 s.
        SetBossFloat(kNextSweep, now + 15.0f);
        return true;
    }
    const int32_t turn = brain->TurnCheck(actor, hero, false, kTurnCosine);
    if (turn != 0)
    {
        Turn(brain, turn == 99 ? 1 : turn);
        // A result of 99 leaves the turning time alone, so more than 4 s of such results opens the
        // strike above.
        if (turn != 99) SetBossFloat(kTurned, now);
        return true;
    }
    SetBossFloat(kFaced, now);
    SetBossFloat(kTurned, now);
    // Reached only when the boss faces the hero. At most one action is used per think, in the
    // order smash, grab, sweep, so a ready smash delays the other two.
    if (d < 390.0f && now > GetBossFloat(kNextSmash) && brain->HasChainedNode(6))
    {
        SetBossFloat(kNextSmash, now + 6.0f);
        brain->WaitFor(0.5f);
        PressPower(control, kActSmash);
    }
    else if (now > GetBossFloat(kNextGrab) && brain->FindNearestHero(nullptr, 3540.0f) &&
             brain->HasChainedNode(7))
    {
        // The condition has just found a hero with the same range, so the result is used without a
        // null test.
        CActor* grabbed = brain->FindNearestHero(nullptr, 3540.0f);
        SetBossFloat(kNextGrab, now + 8.0f);
        actor->SetTarget(grabbed->GetHandle());
        GetActorBrainQueries().SetAttackHoldUntil(actor, now + 2.0f);
        brain->WaitFor(0.5f);
        PressPower(control, kActGuard);
    }
    else if (d < 390.0f && now > GetBossFloat(kNextSweep) && brain->HasChainedNode(5))
    {
        SetBossFloat(kNextSweep, now + 15.0f);
        brain->WaitFor(0.5f);
        PressPower(control, kActAttack);
    }
    return true;
}
