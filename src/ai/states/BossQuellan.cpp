// Boss 12's tactic: the boss changes its power set once per phase code, and its copies
// close in on the hero and act. The Orrisa state runs the copies' routine for its actor.
#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"

using namespace bosstactic;

namespace
{
// W1 power set (1..3), W2 the boss's own handle, byte 0 of W3 the set-changed flag.
enum : int32_t
{
    kPowerSet = 1,
    kBossHandle = 2,
    kChanged = 3,
};
const char* const kPowerSets[3][4] = {
    {"power1", "power2", "power3", ""},
    {"power4", "power5", "", ""},
    {"power6", "power7", "power3", "power8"},
};
} // namespace

bool RunQuellanCopy(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor || !control) return false;
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    const SVec3& at = actor->GetOrigin();
    const SVec3& to = hero->GetOrigin();
    const float dx = to.x - at.x, dy = to.y - at.y, dz = to.z - at.z;
    if (dx * dx + dy * dy + dz * dz >= 3600.0f)
        WriteMove(control, FlatDirection(at, to), 1.0f);
    else
    {
        actor->Act(actor, false, actor);
        brain->WaitFor(10.0f);
    }
    return true;
}

bool RunQuellanTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor) return false;
    if (actor->GetHandle() != gBossWords[kBossHandle]) return RunQuellanCopy(brain, control);
    if (GetBossByte(kChanged, 0) == 0) return false;
    SetBossByte(kChanged, 0, 0);
    const uint32_t set = gBossWords[kPowerSet];
    if (set >= 1 && set <= 3)
    {
        SetPowerNames(actor, kPowerSets[set - 1]);
        brain->RefreshPowerInfo();
    }
    return false;
}
