// The circling fliers' shared flight.
#include "ai/states/BossCircling.h"

#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "ai/states/BossRecord.h"
#include "ai/states/BossTacticSupport.h"

using namespace bosstactic;

// Steers a flier around the hero as a small state machine whose whole state lives in gBossWords,
// at indices the layout supplies. CirclingFlight drives one think: it handles the cornered phase
// first, then take-off, then picks a corner and flies to it. A step word of 0 asks for a new
// corner and 1 holds one, so arrival or a timeout clears it to restart the choice. The goal and
// the hero position it was built from are stored together, so later thinks can tell when the hero
// has moved away.
const float kCirclingCorners200[4][2] = {{0.0f, -200.0f}, {200.0f, 0.0f}, {-200.0f, 0.0f}, {0.0f, 200.0f}};

float CirclingGoalHeight(float heroZ, float add)
{
    return std::fmin(heroZ + add, kCirclingCeiling);
}

// The hop word alternates between the two presses. Started at time 10.0, the first press sets the
// deadline to 10.5; calls up to then press nothing, and the next one presses again and rearms the
// hop.
void CirclingTakeOff(CActorAIDecision* brain, SActorControl* control, int32_t hopWord, int32_t hopTimeWord)
{
    const float now = brain->mTimeNow;
    if (gBossWords[hopWord] == 0)
    {
        gBossWords[hopWord] = 1;
        SetBossFloat(hopTimeWord, now + 0.5f);
        PressPlain(control, kActMove);
    }
    else if (now > GetBossFloat(hopTimeWord))
    {
        gBossWords[hopWord] = 0;
        brain->WaitFor(0.1f);
        PressPlain(control, kActMove);
    }
}

namespace
{
void AdvanceCorner(const SCirclingLayout& l)
{
    // The mask wraps the index, so 3 is followed by 0.
    gBossWords[l.m_iCorner] = (gBossWords[l.m_iCorner] + 1) & 3u;
}

void Remember(const SCirclingLayout& l, const SVec3& p)
{
    SetBossFloat(l.m_aiMemory[0], p.x);
    SetBossFloat(l.m_aiMemory[1], p.y);
    SetBossFloat(l.m_aiMemory[2], p.z);
}

void SetGoal(const SCirclingLayout& l, const SVec3& p)
{
    SetBossFloat(l.m_aiGoal[0], p.x);
    SetBossFloat(l.m_aiGoal[1], p.y);
    SetBossFloat(l.m_aiGoal[2], p.z);
}

SVec3 ReadTriple(const int32_t (&words)[3])
{
    return {GetBossFloat(words[0]), GetBossFloat(words[1]), GetBossFloat(words[2])};
}
} // namespace

int32_t CirclingChooseCorner(CActorAIDecision* brain, const CActor* hero, const SCirclingLayout& l)
{
    CActor* actor = brain->mActor;
    if (!actor || !hero) return 0;
    const float now = brain->mTimeNow;
    // Timeout also drops a corner still being flown to, so a blocked flight cannot hold it beyond
    // 4 seconds.
    if (now > GetBossFloat(l.m_iCornerTime))
    {
        gBossWords[l.m_iStep] = 0;
        AdvanceCorner(l);
        SetBossFloat(l.m_iCornerTime, now + 4.0f);
    }
    if (gBossWords[l.m_iStep] != 0) return 0;
    const SVec3& h = hero->GetOrigin();
    for (int32_t tried = 1; tried <= 3; ++tried)
    {
        const float* offset = l.m_pCorners[gBossWords[l.m_iCorner] & 3u];
        const SVec3 goal = {h.x + offset[0], h.y + offset[1], CirclingGoalHeight(h.z, l.m_fGoalHeight)};
        if (IsSweepClear(actor->GetHandle(), actor->GetOrigin(), goal, 40.0f))
        {
            StopActor(brain);
            Remember(l, h);
            SetGoal(l, goal);
            gBossWords[l.m_iStep] = 1;
            SetBossFloat(l.m_iCornerTime, now + 4.0f);
            return tried;
        }
        AdvanceCorner(l);
    }
    // Three failed tests have advanced the corner three times, so starting at 0 leaves 3, the
    // untested one, for the next choice. The result 3 can also mean the third corner was free;
    // only the cornered word tells them apart.
    gBossWords[l.m_iStep] = 0;
    gBossWords[l.m_iCornered] = 1;
    return 3;
}

void CirclingFlyToGoal(CActorAIDecision* brain, SActorControl* control, const CActor* hero,
                       const SCirclingLayout& l)
{
    CActor* actor = brain->mActor;
    if (!actor || !hero) return;
    StopActor(brain);
    const SVec3& h = hero->GetOrigin();
    const SVec3 memory = ReadTriple(l.m_aiMemory);
    const float dx = h.x - memory.x, dy = h.y - memory.y, dz = h.z - memory.z;
    // Past 60 units of drift, the goal becomes the point above the hero, without corner offset or
    // sweep test.
    if (dx * dx + dy * dy + dz * dz > 60.0f * 60.0f)
    {
        SetGoal(l, {h.x, h.y, CirclingGoalHeight(h.z, l.m_fGoalHeight)});
        Remember(l, h);
    }
    brain->mSpeedScale = 1.0f;
    const SVec3 goal = ReadTriple(l.m_aiGoal);
    const SVec3& at = actor->GetOrigin();
    if (goal.z - at.z > 10.0f)
    {
        if (at.z < kCirclingCeiling) PressPlain(control, kActMove);
    }
    else if (goal.z - at.z < -10.0f)
        PressPlain(control, kActGuard);
    // Height is ignored, so a corner can count as reached during a climb.
    if (FlatDistance(goal, at) < 40.0f)
    {
        gBossWords[l.m_iStep] = 0;
        AdvanceCorner(l);
    }
    WriteMove(control, FlatDirection(at, goal), 1.0f);
}

void CirclingCornered(CActorAIDecision* brain, SActorControl* control, const SCirclingLayout& l)
{
    if (!(brain->mTimeNow > GetBossFloat(l.m_iCorneredTime)) || !brain->HasChainedNode(6)) return;
    PressPower(control, kActSmash);
    gBossWords[l.m_iStep] = 0;
    gBossWords[l.m_iCornered] = 0;
    brain->WaitFor(0.2f);
}

bool CirclingFlight(CActorAIDecision* brain, SActorControl* control, const CActor* hero,
                    const SCirclingLayout& layout, int32_t hopWord, int32_t hopTimeWord)
{
    if (gBossWords[layout.m_iCornered] != 0)
    {
        CirclingCornered(brain, control, layout);
        return false;
    }
    if (!brain->mActor->IsFlying() && gBossWords[layout.m_iStep] == 0)
    {
        CirclingTakeOff(brain, control, hopWord, hopTimeWord);
        return false;
    }
    CirclingChooseCorner(brain, hero, layout);
    // The choice may have just ended cornered, leaving no goal to fly to.
    if (gBossWords[layout.m_iStep] != 1) return false;
    CirclingFlyToGoal(brain, control, hero, layout);
    return true;
}

void CirclingSlope(const CActor* actor, const CActor* hero, float& h, float& s)
{
    h = FlatDistance(actor->GetOrigin(), hero->GetOrigin());
    // Directly above or below the hero the slope is 0, avoiding a division by zero; 90 up at
    // distance 200 gives 0.45.
    s = h > 0.0f ? (actor->GetOrigin().z - hero->GetOrigin().z) / h : 0.0f;
}
