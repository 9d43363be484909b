// Boss 6's tactic: a slow-turning giant that aims before it strikes and leaps at heroes
// out of its reach.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "core/Random.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"

using namespace bosstactic;

namespace
{
// W2 leap lock time, W4 aim time (-1 none), W5 recovery time.
enum : int32_t
{
    kLeapLock = 2,
    kAim = 4,
    kRecovery = 5,
};

// At time 100 this allows turning until 102.7 and blocks leaps at close range until 115. The lock
// isn't consulted for a hero between 442 and 640 units away.
void Leap(CActorAIDecision* brain, SActorControl* control, float now)
{
    PressPower(control, kActGuard);
    SetBossFloat(kAim, -1.0f);
    SetBossFloat(kRecovery, now + 2.7f);
    brain->WaitFor(1.5f);
    SetBossFloat(kLeapLock, now + 15.0f);
}
} // namespace

void EnterHaldrunTactic(CActorAIDecision*)
{
    for (int32_t w = 0; w <= 3; ++w)
        gBossWords[w] = 0;
    // Zero would also count as no aim, because the tactic tests for a value above 0.
    SetBossFloat(kAim, -1.0f);
    gBossWords[kRecovery] = 0;
}

bool RunHaldrunTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor || !control) return false;
    CActor* hero = brain->FindNearestHero(nullptr, 940.0f);
    if (!hero) return false;
    const float now = brain->mTimeNow;
    if (now < GetBossFloat(kRecovery))
    {
        // Turns 5 % of the way toward the hero each think.
        SVec3 toward;
        if (brain->FaceEntityAngles(hero->GetHandle(), toward))
        {
            SVec3 angles = actor->GetAngles();
            // The step shrinks with the error: 1.0 off turns by 0.05, and the remaining 0.95 by
            // 0.0475. The turn is applied only while the recovery time runs.
            angles.z += WrapAngle(toward.z - angles.z) * 0.05f;
            actor->SetAngles(angles);
        }
    }
    // Aiming begins on the first think with node 5 available and takes 1.3 s, so a start at 50
    // allows a strike after 51.3. Each strike or leap clears the aim, which forces a new one.
    if (!(GetBossFloat(kAim) > 0.0f))
    {
        if (brain->HasChainedNode(5)) SetBossFloat(kAim, now + 1.3f);
        return true;
    }
    if (!(now > GetBossFloat(kAim))) return true;
    const SVec3& a = actor->GetOrigin();
    const SVec3& h = hero->GetOrigin();
    const float d =
        std::sqrt((h.x - a.x) * (h.x - a.x) + (h.y - a.y) * (h.y - a.y) + (h.z - a.z) * (h.z - a.z));
    // From 442 up to 640 units the boss leaps. Beyond that it does nothing, but the elapsed aim is
    // kept, so it can act as soon as the hero comes nearer.
    if (d >= 442.0f)
    {
        if (d < 640.0f && brain->HasChainedNode(7)) Leap(brain, control, now);
    }
    else if (now < GetBossFloat(kLeapLock))
    {
        if (!brain->HasChainedNode(5)) return true;
        if (!hero->IsFlying())
        {
            const float r = RandomFloat(true);
            // A draw of 0.2 attacks. A draw of 0.5 moves at distance 380 but smashes at 420, and
            // 0.8 smashes at either distance.
            PressPower(control, r < 0.3f ? kActAttack : (r < 0.6f && d < 400.0f) ? kActMove : kActSmash);
            SetBossFloat(kAim, -1.0f);
        }
        else
        {
            PressPower(control, kActAttack);
            SetBossFloat(kAim, -1.0f);
            brain->WaitFor(1.0f);
        }
    }
    else if (brain->HasChainedNode(7))
        Leap(brain, control, now);
    return true;
}
