// A chase in the headless game: with a hero at the causeway start, the demo zone's nearest
// brute notices it, sets up its path, chases it through the stand-in path follower (a
// fixed pace, one step a frame, with the brute's own think stopped; tests/game/
// PathFollowGameTest.cpp shows it walking its own path) and attacks once near; when the
// hero steps well away it takes up the chase again.
#include <cmath>
#include <cstdio>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorBrainQueries.h"
#include "actors/ActorControl.h"
#include "ai/Ai.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/LoneHeroGame.h"
#include "game/WalkingActors.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"

namespace
{
struct SChaseFrame
{
    uint32_t m_uState;
    uint32_t m_uTarget;
    float m_fDistance; // to the brain's target, 0 without one
};
} // namespace

class AiChase : public LoneHeroGame
{
  protected:
    void TearDown() override
    {
        SetActorBrainQueries(nullptr);
        LoneHeroGame::TearDown();
    }
    // Steps the hero's brain and the brute's a frame and walks the brute with the stand-in
    // path follower; the hero stands where it is.
    void Step(CActor* brute, CActor* hero, CWalkingActors& walking, std::vector<SChaseFrame>& frames)
    {
        SActorControl heroControl;
        GetAi().StepActorBrain(hero, &heroControl);
        SActorControl control;
        GetAi().StepActorBrain(brute, &control);
        walking.Walk();
        const CActorAIDecision* brain = GetActorAIDecision(brute->GetBrain());
        CEntity* target = brain ? GetEntity(brain->mTarget) : nullptr;
        frames.push_back({brain ? brain->mState : 0u, target ? target->GetHandle() : 0u,
                          target ? FlatDistance(brute->GetOrigin(), target->GetOrigin()) : 0.0f});
    }
};

TEST_F(AiChase, TheBruteChasesTheHeroAndTakesUpTheChaseWhenItStepsAway)
{
    ASSERT_NO_FATAL_FAILURE(StartByTheBrute());
    CActor* brute = m_pBrute;
    CActor* hero = m_pHero;
    // Only the hero's brain and the brute's run, stepped here.
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i))) actor->CancelThink();
    CWalkingActors walking;
    walking.m_pOnly = brute;
    SetActorBrainQueries(&walking);

    // Runs until the brute attacks (state 5) or the seconds are over; true when it attacks.
    std::vector<SChaseFrame> frames;
    auto chaseUntilAttack = [&](float seconds)
    {
        frames.clear();
        const float end = GameSeconds() + seconds;
        while (GameSeconds() < end && Frame())
        {
            Step(brute, hero, walking, frames);
            if (frames.back().m_uState == 5) return true;
        }
        return false;
    };
    // A chase: the path set-up (state 3) and the path to the enemy (4) come first, the gap
    // closes frame by frame, and the brute attacks once within the close range of 126.
    auto checkChase = [&](const char* which)
    {
        SCOPED_TRACE(which);
        size_t chase = 0;
        while (chase < frames.size() && frames[chase].m_uState != 4)
            ++chase;
        ASSERT_LT(chase, frames.size()) << "it chases before it attacks";
        bool setUp = false;
        for (size_t i = 0; i < chase; ++i)
            setUp = setUp || frames[i].m_uState == 3;
        EXPECT_TRUE(setUp);
        EXPECT_GT(frames[chase].m_fDistance, 150.0f);
        EXPECT_LT(frames.back().m_fDistance, 126.0f);
        for (size_t i = chase + 1; i < frames.size(); ++i)
            EXPECT_LE(frames[i].m_fDistance, frames[i - 1].m_fDistance + 0.01f) << i;
        for (const SChaseFrame& frame : frames)
            if (frame.m_uTarget)
            {
                EXPECT_EQ(frame.m_uTarget, hero->GetHandle());
            }
    };

    ASSERT_TRUE(chaseUntilAttack(4.0f)) << "the brute attacks within four seconds";
    checkChase("first chase");
    // The hero steps 200 units further away from the brute: the brute takes up the chase.
    const SVec3 from = brute->GetOrigin();
    const SVec3 at = hero->GetOrigin();
    const float away = FlatDistance(from, at);
    ASSERT_GT(away, 0.0f);
    hero->TeleportTo({at.x + (at.x - from.x) / away * 200.0f, at.y + (at.y - from.y) / away * 200.0f, at.z},
                     hero->GetAngles());
    // It leaves the attack first: the steps until it does are not part of the chase.
    const float end = GameSeconds() + 2.0f;
    while (GameSeconds() < end && Frame() && !frames.empty() && frames.back().m_uState == 5)
        Step(brute, hero, walking, frames);
    ASSERT_TRUE(chaseUntilAttack(4.0f)) << "the brute attacks again";
    checkChase("second chase");
}
