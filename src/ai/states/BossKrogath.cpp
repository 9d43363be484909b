// Boss 2's tactic: a fighter that stays near its numbered target prop, runs when the
// pattern says, and smashes the prop the pattern names for destruction.
#include <cmath>
#include <cstdio>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "entities/PhysicalEntity.h"

using namespace bosstactic;

namespace
{
// W0 step (0 fight, 1 run, 2 destroy, 3 wait), W1 target number 1..6, W2 step time.
enum : int32_t
{
    kStep = 0,
    kTarget = 1,
    kStepTime = 2,
};

float Distance(const SVec3& p, const SVec3& q)
{
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}
} // namespace

// The target number is not reset, so a number already in the word stays valid across entering.
void EnterKrogathTactic(CActorAIDecision*)
{
    gBossWords[kStep] = 0;
    gBossWords[kStepTime] = 0;
}

bool RunKrogathTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    // In the run step the tactic declines the think, and BossStep then goes on to its surrounded
    // power check.
    if (!actor || !control || gBossWords[kStep] == 1) return false;
    const float now = brain->mTimeNow;
    CActor* hero = brain->FindNearestHero(nullptr, 400.0f);
    // The wait ends only when its 3 s are over and a hero is within 400 units; without one the
    // boss goes on waiting.
    if (hero && gBossWords[kStep] == 3 && now >= GetBossFloat(kStepTime)) gBossWords[kStep] = 0;
    char name[64];
    // Target number 3 gives "krogath_target03".
    std::snprintf(name, sizeof(name), "krogath_target0%u", gBossWords[kTarget]);
    CEntity* prop = FindProp(name);
    switch (gBossWords[kStep])
    {
    case 0:
    {
        if (!prop) return false;
        const SVec3& at = prop->GetOrigin();
        // Either one being too far is enough: with the boss 450 units from the prop and the hero
        // at 520, the boss still goes back.
        const bool far =
            Distance(actor->GetOrigin(), at) > 500.0f || (hero && Distance(hero->GetOrigin(), at) > 500.0f);
        if (!far) return false;
        gBossWords[kStep] = 3;
        SetBossFloat(kStepTime, now + 3.0f);
        StopActor(brain);
        GetActorBrainQueries().MoveTo(actor, at, 70.0f);
        return true;
    }
    // Nothing in this tactic leaves step 2. The boss walks to the prop and, within 120 units,
    // smashes on every think until the step word is written again.
    case 2:
    {
        CPhysicalEntity* target = AsPhysicalEntity(prop);
        if (!target) return false;
        if (Distance(actor->GetOrigin(), target->GetOrigin()) < 120.0f)
        {
            StopActor(brain);
            TargetHero(brain, target);
            brain->FaceEntity(target->GetHandle());
            PressPower(control, kActSmash);
        }
        else
            brain->MoveActorToEntity(target->GetHandle());
        return true;
    }
    case 3:
        return true;
    default:
        return false;
    }
}
