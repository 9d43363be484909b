// Boss 5's tactic: a rage meter filled in its destroy phase that a full meter spends on
// its power, and the gestures that set off the magic props.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"
#include "entities/ActionEntity.h"
#include "entities/World.h"
#include "ui/hud/Hud.h"

namespace
{
// W0 gesture flag, W1 destroy phase, W2 gesture kind, W3 rage (f32), W4 last rage time.
enum : int32_t
{
    kGesture = 0,
    kDestroy = 1,
    kGestureKind = 2,
    kRage = 3,
    kRageTime = 4,
};
constexpr float kRageFull = 20.0f;
} // namespace

using bosstactic::PressPower;

void EnterVeskTactic(CActorAIDecision* brain)
{
    for (int32_t w = kGesture; w <= kRage; ++w)
        gBossWords[w] = 0;
    SetBossFloat(kRageTime, brain->mTimeNow);
}

bool RunVeskTactic(CActorAIDecision* brain, SActorControl* control)
{
    if (!brain || !control) return false;
    if (gBossWords[kDestroy] != 0)
    {
        SetBossFloat(kRageTime, brain->mTimeNow);
        const float rage = std::fmin(GetBossFloat(kRage), kRageFull);
        SetBossFloat(kRage, rage);
        GetHud().SetOverlayLevel(rage * 0.05f);
        if (rage < kRageFull || !brain->HasChainedNode(8)) return false;
        PressPower(control, 6);
        brain->WaitFor(1.0f);
        SetBossFloat(kRage, 0.0f);
        return true;
    }
    if (gBossWords[kGesture] == 1 && brain->HasChainedNode(7))
    {
        brain->WaitFor(0.5f);
        PressPower(control, 8);
        IWorld* world = GetWorld();
        CEntity* prop = world ? world->FindEntityByName(gBossWords[kGestureKind] == 0 ? "veskmagic" : "veskmagic2")
                              : nullptr;
        if (CActionEntity* action = AsActionEntity(prop)) action->Act(brain->mActor, false, brain->mActor);
        gBossWords[kGesture] = 0;
        return true;
    }
    return false;
}
