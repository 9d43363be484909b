// Pursuit: the path set-up toward the target, the chase step of the path-to-enemy state,
// keeping weapon range, the move to an ally's formation place and the elevator contact.
#include <gtest/gtest.h>

#include "actors/ActorControl.h"
#include "ai/AITeam.h"
#include "ai/AiTestSupport.h"
#include "entities/EntityDefinitions.h"
#include "collision/PathGrid.h"
#include "entities/World.h"

namespace
{
class PursuitTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        m_pBrain->mWaitUntil = 0.0f;
    }
};
} // namespace

TEST_F(PursuitTest, PathSetUpChasesALiveTargetAndWaitsOtherwise)
{
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->mSpeedMax = 0.9f;
    EXPECT_TRUE(m_pBrain->SetUpPathToTarget(0));
    EXPECT_EQ(m_pBrain->mState, 3u);
    ASSERT_EQ(m_queries.m_moves.size(), 1u);
    EXPECT_FLOAT_EQ(m_queries.m_moves[0].x, 300.0f);
    EXPECT_FLOAT_EQ(m_pBrain->mMovePoint.x, 300.0f);
    EXPECT_FLOAT_EQ(m_pBrain->mSpeedScale, 0.9f);

    // A dead target: Idle with a wait of 0.5 to 0.8 s, no move.
    hero->SetHealth(0.0f);
    m_pBrain->SetState(1);
    EXPECT_TRUE(m_pBrain->SetUpPathToTarget(0));
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_GE(m_pBrain->mWaitUntil, 10.5f);
    EXPECT_LT(m_pBrain->mWaitUntil, 10.8f);
    EXPECT_EQ(m_queries.m_moves.size(), 1u);

    // A held brain sets up nothing.
    hero->SetHealth(100.0f);
    m_pBrain->mFlagsI |= 2u;
    EXPECT_FALSE(m_pBrain->SetUpPathToTarget(0));
    EXPECT_EQ(m_queries.m_moves.size(), 1u);
}

TEST_F(PursuitTest, ChaseStepCases)
{
    CActor* hero = PlayerHero(0, {200.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->mAttackRange = 150.0f;

    // Within attack range with the move done: the pursuit has nothing to do, so attack.
    m_pBrain->SetState(4);
    EXPECT_TRUE(m_pBrain->ChaseStep(&m_control));
    EXPECT_EQ(m_pBrain->mState, 5u);
    ASSERT_NE(BrainOf(hero), nullptr);
    EXPECT_TRUE(BrainOf(hero)->IsAttacker(m_pActor->GetHandle()));

    // Out of range: the actor walks to the target's grid point and the chase goes on.
    hero->SetOriginAndAngles({400.0f, 100.0f, 0.0f}, {0, 0, 0});
    m_pBrain->SetState(4);
    EXPECT_TRUE(m_pBrain->ChaseStep(&m_control));
    EXPECT_EQ(m_pBrain->mState, 4u);
    ASSERT_EQ(m_queries.m_moves.size(), 1u);
    EXPECT_NEAR(m_queries.m_moves[0].x, 400.0f, 40.0f);

    // While that move runs toward a goal near the target, nothing new is asked.
    m_pBrain->mMoveGoal = hero->GetOrigin();
    EXPECT_TRUE(m_pBrain->ChaseStep(&m_control));
    EXPECT_EQ(m_pBrain->mState, 4u);
    EXPECT_EQ(m_queries.m_moves.size(), 1u);

    // A dead target still names an entity to hand to the attack state; without any
    // target the brain goes Idle with a wait of 0.1 to 0.4 s.
    hero->SetHealth(0.0f);
    EXPECT_TRUE(m_pBrain->ChaseStep(&m_control));
    EXPECT_EQ(m_pBrain->mState, 5u);
    m_pBrain->SetState(4);
    m_pBrain->mTarget = 0;
    EXPECT_TRUE(m_pBrain->ChaseStep(&m_control));
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_GE(m_pBrain->mWaitUntil, 10.1f);
    EXPECT_LT(m_pBrain->mWaitUntil, 10.4f);
}

TEST_F(PursuitTest, ACarryingBrainThrowsAtANearTarget)
{
    CActor* hero = PlayerHero(0, {100.0f, 340.0f, 0.0f});
    CActor* other = PlayerHero(1, {500.0f, 500.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(other, nullptr);
    m_pActor->SetHeldEntity(other->GetHandle());
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->SetState(4);
    EXPECT_FALSE(m_pBrain->ChaseStep(&m_control));
    EXPECT_EQ(m_pBrain->mState, 13u);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 10.3f);
    EXPECT_FLOAT_EQ(m_control.m_fStick, 0.5f);
    EXPECT_NEAR(m_control.m_vMoveDir.y, 1.0f, 1e-5f);
    // 250 or more away the brain pursues instead.
    hero->SetOriginAndAngles({100.0f, 350.0f, 0.0f}, {0, 0, 0});
    m_pBrain->SetState(4);
    m_control = SActorControl();
    m_pBrain->ChaseStep(&m_control);
    EXPECT_NE(m_pBrain->mState, 13u);
}

TEST_F(PursuitTest, KeepWeaponRangeBacksOffToItsReach)
{
    CActor* hero = PlayerHero(0, {160.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pBrain->mAttackRange = 150.0f;
    // Without a weapon nothing happens.
    EXPECT_FALSE(m_pBrain->KeepWeaponRange(hero->GetHandle()));
    m_queries.m_bWeapon = true;
    // 60 from the target, within 150 - 70: back off to 100 from it.
    EXPECT_TRUE(m_pBrain->KeepWeaponRange(hero->GetHandle()));
    EXPECT_NEAR(m_pBrain->mMoveGoal.x, 60.0f, 1e-3f);
    EXPECT_NEAR(m_pBrain->mMoveGoal.y, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m_pBrain->mSpeedScale, 0.8f);
    ASSERT_EQ(m_queries.m_moves.size(), 1u);
    // Beyond 80: refused.
    hero->SetOriginAndAngles({181.0f, 100.0f, 0.0f}, {0, 0, 0});
    EXPECT_FALSE(m_pBrain->KeepWeaponRange(hero->GetHandle()));
    EXPECT_FALSE(m_pBrain->KeepWeaponRange(0));
}

TEST_F(PursuitTest, MoveToActorNeedsAPlayerSlotAndALiveActor)
{
    CActor* lead = PlayerHero(0, {300.0f, 300.0f, 0.0f});
    ASSERT_NE(lead, nullptr);
    // An enemy without a player slot is refused.
    EXPECT_FALSE(GetAi().MoveBrainToActor(m_pActor->GetBrain(), lead->GetHandle()));
    EXPECT_EQ(m_pBrain->mState, 1u);

    CActor* ally = PlayerHero(1, {200.0f, 300.0f, 0.0f});
    ASSERT_NE(ally, nullptr);
    CActorAIDecision* brain = BrainOf(ally);
    ASSERT_NE(brain, nullptr);
    EXPECT_FALSE(brain->MoveToActor(0));
    EXPECT_TRUE(GetAi().MoveBrainToActor(ally->GetBrain(), lead->GetHandle()));
    EXPECT_EQ(brain->mState, 6u);
    EXPECT_EQ(brain->mTarget, lead->GetHandle());
    EXPECT_EQ(brain->mFlagsC & 0x51u, 0x41u);
    EXPECT_FLOAT_EQ(brain->mLeaderLastPos.x, 300.0f);
    lead->SetHealth(0.0f);
    brain->SetState(1);
    EXPECT_FALSE(brain->MoveToActor(lead->GetHandle()));
    EXPECT_EQ(brain->mState, 1u);
}

TEST_F(PursuitTest, APlayerHeroOnAnElevatorCallsItsTeam)
{
    CActor* lead = PlayerHero(0, {300.0f, 300.0f, 0.0f});
    CActor* ally = PlayerHero(1, {200.0f, 300.0f, 0.0f});
    ASSERT_TRUE(lead && ally);
    lead->SetAiControlled(false);
    ally->SetAiControlled(true);
    CActorAIDecision* lb = BrainOf(lead);
    CActorAIDecision* ab = BrainOf(ally);
    ASSERT_TRUE(lb && ab);
    GetAiSystem().GetTeamPool().FreeAll();
    lb->mTeam = GetAiSystem().JoinTeam(lead->GetBrain(), 0);
    ab->mTeam = GetAiSystem().JoinTeam(ally->GetBrain(), 0);
    ASSERT_EQ(ab->mTeam, lb->mTeam);
    ab->mBehaviourKind = 1;
    ab->SetState(1);
    IEntityDefinitions* defs = GetEntityDefinitions();
    defs->AddCharacterDef("lift", "physent", "", 12, "none", true, nullptr);
    CEntity* door = SpawnEntity("lift", "door_1", {400.0f, 300.0f, 0.0f}, {0, 0, 0}, -1);
    CEntity* elevator = SpawnEntity("lift", "west_elev", {400.0f, 300.0f, 0.0f}, {0, 0, 0}, -1);
    ASSERT_TRUE(door && elevator);

    // Not an elevator, or touched by an AI-driven hero: nothing is called.
    GetAi().SetBrainElevator(lead->GetBrain(), door->GetHandle());
    GetAi().SetBrainElevator(ally->GetBrain(), elevator->GetHandle());
    EXPECT_EQ(ab->mState, 1u);
    // The player's hero on the elevator sends the ally to its first place beside it.
    GetAi().SetBrainElevator(lead->GetBrain(), elevator->GetHandle());
    EXPECT_EQ(ab->mState, 6u);
    EXPECT_FLOAT_EQ(ab->mMoveGoal.x, 420.0f);
    EXPECT_FLOAT_EQ(ab->mMoveGoal.y, 320.0f);
    EXPECT_EQ(ab->mBehaviourKind, 4u);
    EXPECT_EQ(lb->mState, 1u);
}

TEST_F(PursuitTest, AFlyerTakesOffOverTheWayAndDropsItsQueuedNodeRequest)
{
    CActor* hero = PlayerHero(0, {340.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->mFlagsD |= 1u << 2; // may fly
    m_pBrain->SetState(2);
    m_queries.m_iNodeRequest = 3;
    CFSMState* state = m_pBrain->mStateMachine.GetState(2);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->Update(&m_control));
    EXPECT_EQ(m_pBrain->mState, 15u);
    EXPECT_NE(m_control.m_uPressed & (1u << 6), 0u) << "MOVE takes off";
    EXPECT_EQ(m_queries.m_iNodeRequest, 0);
    // A route call drops it too.
    m_queries.m_iNodeRequest = 3;
    m_pBrain->SetWaypointPath("no_such_route", 0);
    EXPECT_EQ(m_queries.m_iNodeRequest, 0);
}
