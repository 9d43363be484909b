// What a brain does to its actor's movement: the follow entity it sets and clears, the
// move requests it drops with a state change or a movement switch, the turn check, the
// taunter an enemy goes for and the rider of a moving mover.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ActorTeam.h"
#include "ai/AiTestSupport.h"
#include "collision/Path.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"

namespace
{
class BrainActorMovementTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        ResetAttackQueue();
    }
    void TearDown() override
    {
        ResetAttackQueue();
        WalkerBrainFixture::TearDown();
    }
    // A move request of the actor's own, as its path follower holds one.
    void GiveMoveRequest() { m_pActor->MoveTo({400.0f, 100.0f, 0.0f}, handle_str<3>(), 20.0f * 20.0f); }
};
} // namespace

TEST_F(BrainActorMovementTest, TheFollowEntityIsSetByAChaseAndClearedByAWalk)
{
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pBrain->mTarget = hero->GetHandle();
    ASSERT_TRUE(m_pBrain->ChaseTarget());
    EXPECT_EQ(m_pActor->GetFollowEntity(), hero->GetHandle());
    EXPECT_TRUE(m_pActor->HasValidFollowEntity());

    // A walk to a goal drops the entity: the actor heads for the point alone.
    m_pBrain->mTarget = 0;
    m_pBrain->mMoveGoal = {200.0f, 200.0f, 0.0f};
    ASSERT_TRUE(m_pBrain->WalkToGoal());
    EXPECT_EQ(m_pActor->GetFollowEntity(), 0u);

    // A removed entity is no valid follow entity.
    m_pActor->SetFollowEntity(hero->GetHandle());
    GetWorld()->RemoveEntity(hero->GetHandle());
    EXPECT_FALSE(m_pActor->HasValidFollowEntity());
}

TEST_F(BrainActorMovementTest, TheAttackStateDropsTheActorsMoveAndTarget)
{
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pActor->SetTargetHandle(hero->GetHandle());
    m_pActor->SetFollowEntity(hero->GetHandle());
    GiveMoveRequest();
    ASSERT_TRUE(m_pActor->HasMoveRequest());
    m_pBrain->SetState(5);
    EXPECT_EQ(m_pActor->GetTarget(), 0u);
    EXPECT_EQ(m_pActor->GetFollowEntity(), 0u);
    EXPECT_FALSE(m_pActor->HasMoveRequest());

    // Leaving it drops the target the attack gave the actor.
    m_pActor->SetTargetHandle(hero->GetHandle());
    m_pBrain->SetState(1);
    EXPECT_EQ(m_pActor->GetTarget(), 0u);
}

TEST_F(BrainActorMovementTest, SwitchingMovementOffDropsTheMoveRequest)
{
    // The brain's own switch and the AI system's.
    GiveMoveRequest();
    m_pBrain->SetCanMove(true);
    EXPECT_TRUE(m_pActor->HasMoveRequest());
    m_pBrain->SetCanMove(false);
    EXPECT_FALSE(m_pActor->HasMoveRequest());

    GiveMoveRequest();
    GetAi().SetBrainCanMove(m_pActor->GetBrain(), false);
    EXPECT_FALSE(m_pActor->HasMoveRequest());
}

TEST_F(BrainActorMovementTest, TheTurnCheckClassifiesByTheActorsRule)
{
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    struct SCase
    {
        float m_fDegrees; // of the target round the actor, from its facing (+x)
        int32_t m_iExpected;
    };
    // 100 degrees is to the side: only beyond 135 does a target count as behind.
    const SCase cases[] = {{0.0f, 0}, {90.0f, 1}, {-90.0f, -1}, {100.0f, 1}, {-120.0f, -1}, {180.0f, 99}};
    for (const SCase& c : cases)
    {
        const float r = c.m_fDegrees * 0.017453292f;
        hero->SetOriginAndAngles({100.0f + 150.0f * std::cos(r), 100.0f + 150.0f * std::sin(r), 0.0f}, {0, 0, 0});
        m_pBrain->SetState(24);
        EXPECT_EQ(m_pBrain->TurnCheck(m_pActor, hero, true, 0.995f), c.m_iExpected) << c.m_fDegrees;
        // Only a target behind sends the brain to Idle.
        EXPECT_EQ(m_pBrain->mState, c.m_iExpected == 99 ? 1u : 24u) << c.m_fDegrees;
    }
}

TEST_F(BrainActorMovementTest, AnEnemyGoesForTheLatestTaunter)
{
    CActor* nearHero = PlayerHero(0, {160.0f, 100.0f, 0.0f});
    CActor* taunter = PlayerHero(1, {100.0f, 300.0f, 0.0f});
    ASSERT_TRUE(nearHero && taunter);
    for (CActor* hero : {nearHero, taunter, m_pActor})
        hero->SetInvisible(true); // in view
    m_slots.m_auHero[0] = nearHero->GetHandle();
    m_slots.m_auHero[1] = taunter->GetHandle();
    m_pBrain->mOnScreen = 1;
    uint32_t found = 0;
    ASSERT_TRUE(m_pBrain->FindAttackTarget(30, found));
    EXPECT_EQ(found, nearHero->GetHandle());

    QueueAttacker(taunter->GetHandle(), 5.0f);
    ASSERT_TRUE(m_pBrain->FindAttackTarget(30, found));
    EXPECT_EQ(found, taunter->GetHandle());

    // A dead taunter is no longer due.
    taunter->SetHealth(0.0f);
    ASSERT_TRUE(m_pBrain->FindAttackTarget(30, found));
    EXPECT_EQ(found, nearHero->GetHandle());
}

TEST_F(BrainActorMovementTest, ARiderOfAMovingMoverStandsAndWaits)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    ASSERT_NE(defs, nullptr);
    defs->AddCharacterDef("lift", "moverent", "", 12, "", true, nullptr);
    CPhysicalEntity* lift = AsPhysicalEntity(SpawnEntity("lift", "lift_1", {100.0f, 100.0f, -10.0f}, {0, 0, 0}, -1));
    ASSERT_NE(lift, nullptr);
    m_pActor->SetSupport(lift->GetHandle());
    m_pActor->SetVelocity({30.0f, 0.0f, -5.0f});
    GiveMoveRequest();
    m_pBrain->SetState(4);

    // A mover at rest carries no rider.
    EXPECT_FALSE(m_pBrain->StopIfRiding());
    EXPECT_EQ(m_pBrain->mState, 4u);

    lift->SetVelocity({0.0f, 0.0f, 40.0f});
    EXPECT_TRUE(m_pBrain->StopIfRiding());
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FALSE(m_pActor->HasMoveRequest());
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 0.0f);
}

TEST_F(BrainActorMovementTest, AJumpLinkJumpsAtThePathsCurrentPoint)
{
    const AIBrainHandle brain = m_pActor->GetBrain();
    m_pBrain->SetState(4);
    // No path follower, no jump.
    EXPECT_EQ(GetAi().OnBrainPathLink(brain, 4, 2000.0f), 0);
    EXPECT_EQ(m_pBrain->mState, 4u);

    const SVec3 goal = At(6, 7);
    m_pActor->TeleportTo(At(0, 0), {0.0f, 0.0f, 0.0f});
    m_nav.AddActor(m_pActor->GetHandle(), At(0, 0), 30);
    m_pActor->MoveTo(goal, handle_str<3>(), 900.0f);
    CPath* path = m_pActor->GetPathFollower();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(m_pActor->StepPathToward(goal, 900.0f, 100));
    ASSERT_EQ(path->GetStatus(), kPathFound);
    const SVec3 q = path->GetNextWaypoint();
    const SVec3& at = m_pActor->GetOrigin();
    const float flat = std::hypot(q.x - at.x, q.y - at.y);
    ASSERT_GT(flat, 0.0f);

    // Other link codes change nothing.
    EXPECT_EQ(GetAi().OnBrainPathLink(brain, 5, 2000.0f), 1);
    EXPECT_EQ(m_pBrain->mState, 4u);
    EXPECT_EQ(GetAi().OnBrainPathLink(brain, 4, 2000.0f), 1);
    EXPECT_EQ(m_pBrain->mState, 20u);
    EXPECT_NEAR(m_pBrain->mNavJumpDir.x, (q.x - at.x) / flat, 1e-4f);
    EXPECT_NEAR(m_pBrain->mNavJumpDir.y, (q.y - at.y) / flat, 1e-4f);
    EXPECT_EQ(m_pBrain->mNavJumpStep, 0);
}
