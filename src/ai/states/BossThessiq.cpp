// Boss 11's tactic: two fliers (the boss in slot 0, its partner in slot 1) circle the hero
// on corners of their own, keep out of the water, charge in a water flow and shoot from
// their own heights. Each slot has its half of the paired words.
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossCircling.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTactics.h"
#include "ai/states/BossTacticSupport.h"

using namespace bosstactic;

namespace
{
// Per slot p: W0+p flight step, W2+p stage (1 cornered), W4+p corner, W10+p corner time,
// W13+p power time, W17+p cornered time, W19+p water surface, W21/23/25+p the hero's
// position, W27/29/31+p the goal; the flow flags are bytes 2 and 3 of W12.
constexpr const char* kPartnerFragment = "durmak";
const float kCorners[2][4][2] = {
    {{0.0f, -300.0f}, {300.0f, 0.0f}, {-300.0f, 0.0f}, {0.0f, 300.0f}},
    {{300.0f, 300.0f}, {300.0f, -300.0f}, {-300.0f, 300.0f}, {-300.0f, -300.0f}},
};

SCirclingLayout LayoutOf(int32_t p)
{
    return {0 + p,       2 + p, 4 + p, 10 + p, 17 + p, {21 + p, 23 + p, 25 + p}, {27 + p, 29 + p, 31 + p},
            kCorners[p], 70.0f};
}

int32_t SlotOf(const CActor* actor)
{
    const char* name = actor->GetCharacter().c_str();
    return name && std::strstr(name, kPartnerFragment) ? 1 : 0;
}
} // namespace

void EnterThessiqTactic(CActorAIDecision*)
{
    for (int32_t p = 0; p < 2; ++p)
    {
        const SCirclingLayout l = LayoutOf(p);
        for (int32_t w : {l.m_iStep, l.m_iCornered, l.m_iCorner, l.m_iCornerTime, l.m_iCorneredTime, 13 + p})
            gBossWords[w] = 0;
        for (int32_t i = 0; i < 3; ++i)
            gBossWords[l.m_aiMemory[i]] = gBossWords[l.m_aiGoal[i]] = 0;
    }
    SetBossByte(kBossInflowWord, 2, 0);
    SetBossByte(kBossInflowWord, 3, 0);
    SetBossFloat(19, -60.0f);
    SetBossFloat(20, -20.0f);
}

bool RunThessiqTactic(CActorAIDecision* brain, SActorControl* control)
{
    CActor* actor = brain ? brain->mActor : nullptr;
    if (!actor || !control || !(brain->mAllowFlags & (1u << 1))) return false;
    CActor* hero = brain->FindNearestHero(nullptr, kAnyDistance);
    if (!hero) return false;
    const int32_t p = SlotOf(actor);
    const SCirclingLayout layout = LayoutOf(p);
    const float now = brain->mTimeNow;
    const SVec3& at = actor->GetOrigin();
    if (GetBossByte(kBossInflowWord, 2 + p) != 0)
    {
        if (FlatDistance(at, hero->GetOrigin()) >= 70.0f)
            WriteMove(control, FlatDirection(at, hero->GetOrigin()), 1.0f);
        else
            PressPower(control, kActSmash);
        return true;
    }
    if (!brain->CanFlyNow() || at.z < -230.0f)
    {
        uint32_t patience;
        const float seconds = 0.3f;
        std::memcpy(&patience, &seconds, sizeof(patience));
        const uint32_t payload[9] = {6, 30, 0, 0, 0, 0, patience, 0, 0};
        brain->AddThought(0.01f, kThoughtPress, actor->GetHandle(), payload, 0, 0.0f);
    }
    const float surface = GetBossFloat(19 + p);
    const float top = at.z + actor->GetLocalBounds().m_vMax.z;
    const float low = surface - 40.0f < -5.0f ? surface - 40.0f : -5.0f;
    if (top > low && top < surface)
    {
        PressPlain(control, kActMove);
        if (p == 1) actor->SetVelocity({0.0f, 0.0f, 0.0f});
    }
    brain->mSpeedScale = 1.0f;
    if (brain->mFlagsD & 1u) return true;
    if (gBossWords[layout.m_iCornered] != 0)
    {
        CirclingCornered(brain, control, layout);
        return true;
    }
    CirclingChooseCorner(brain, hero, layout);
    if (gBossWords[layout.m_iStep] != 1) return true;
    CirclingFlyToGoal(brain, control, hero, layout);
    if (!(now > GetBossFloat(13 + p)) || !brain->HasChainedNode(5)) return true;
    float h, s;
    CirclingSlope(actor, hero, h, s);
    if (p == 0)
    {
        if (!brain->CanFlyNow() || s < 1.5f || s > 1.8f ||
            brain->TurnCheck(actor, hero, false, kTurnCosine) != 0)
            return true;
    }
    else
    {
        if (h < 200.0f || h > 300.0f || s < 0.1f || s > 0.7f) return true;
        brain->FaceEntity(hero->GetHandle());
    }
    SetBossFloat(13 + p, now + 12.0f);
    PressPower(control, kActAttack);
    aihandler::StopMoving(control);
    brain->WaitFor(1.1f);
    actor->SetVelocity({0.0f, 0.0f, 0.0f});
    return true;
}
