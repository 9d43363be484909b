// Boss 15's tactic: stands still and smashes through its stage, then charges a crowd.
#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"

namespace
{
// W1 stage ("bstill" sets 1), W2 stage end time, W3 next power time.
enum : int32_t
{
    kStage = 1,
    kStageEnd = 2,
    kNextPower = 3,
};
} // namespace

using bosstactic::PressPower;

void EnterJevvetBotTactic(CActorAIDecision*)
{
    // Stage 0 falls to the default branch of the tactic, so the boss charges until the stage word
    // becomes 1. A next power time of 0 permits the first power at once.
    for (int32_t w = 0; w <= kNextPower; ++w)
        gBossWords[w] = 0;
}

bool RunJevvetBotTactic(CActorAIDecision* brain, SActorControl* control)
{
    if (!brain || !control || !brain->mActor) return true;
    CActor* hero = brain->FindNearestHero(nullptr, 999999.0f);
    if (!hero) return true;
    const float now = brain->mTimeNow;
    switch (gBossWords[kStage])
    {
    // Lasts a single think: it stops the path, the move request and the node request, then starts
    // the 10 s stage.
    case 1:
        gBossWords[kStage] = 2;
        SetBossFloat(kStageEnd, now + 10.0f);
        GetActorBrainQueries().StopPath(brain->mActor);
        brain->mActor->ClearMoveRequest();
        GetActorBrainQueries().SetNodeRequest(brain->mActor, 0, nullptr);
        return true;
    case 2:
        brain->FaceEntity(hero->GetHandle());
        if (brain->HasChainedNode(5)) PressPower(control, 5);
        // Stage 3 has no case of its own and so runs the default branch.
        if (now > GetBossFloat(kStageEnd)) gBossWords[kStage] = 3;
        return true;
    default:
        // CountCrowd needs 3 points and a hero steered by a player gives 2, so one such hero alone
        // never triggers this power.
        if (now > GetBossFloat(kNextPower) && brain->CountCrowd(200.0f) && brain->HasChainedNode(6))
        {
            PressPower(control, 4);
            SetBossFloat(kNextPower, now + 9.0f);
            brain->WaitFor(2.0f);
        }
        // The target is written to both the actor and the brain, and false reports that the tactic
        // did not drive this think.
        brain->mActor->SetTarget(hero->GetHandle());
        brain->mTarget = hero->GetHandle();
        return false;
    }
}
