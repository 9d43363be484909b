// The small actor operations that combat and entity code call: the movement stop, the
// settle against another entity, the victim-time test and the last-knocked-by handle.
#include "actors/ActorTestSupport.h"
#include "game/session/Game.h"

namespace
{
class ActorWaitingCallsTest : public ActorTest
{
  protected:
    CActor* Grunt(const SVec3& at)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->SetLocalBox({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
};
} // namespace

TEST_F(ActorWaitingCallsTest, StopMovementKeepsTheFallOnlyOnTheGround)
{
    CActor* actor = Grunt({-640.0f, -600.0f, 0.0f});
    ASSERT_NE(actor, nullptr);
    actor->SetState(CActor::kSOnGround, true);
    actor->SetVelocity({120.0f, -40.0f, -30.0f});
    actor->StopMovement();
    EXPECT_EQ(actor->GetVelocity().x, 0.0f);
    EXPECT_EQ(actor->GetVelocity().y, 0.0f);
    EXPECT_EQ(actor->GetVelocity().z, -30.0f);
    actor->SetState(CActor::kSOnGround, false);
    actor->SetVelocity({120.0f, -40.0f, 250.0f});
    actor->StopMovement();
    EXPECT_EQ(actor->GetVelocity().z, 0.0f) << "in the air the rise stops too";
    EXPECT_EQ(actor->GetVelocity().x, 0.0f);
}

TEST_F(ActorWaitingCallsTest, SettleAgainstComesBackToTheFreePlaceOnTheWay)
{
    CActor* actor = Grunt({-640.0f, -700.0f, 10.0f});
    CActor* other = Grunt({-540.0f, -700.0f, 10.0f});
    ASSERT_TRUE(actor && other);
    // Null or frozen: nothing moves.
    actor->SettleAgainst(nullptr);
    EXPECT_EQ(actor->GetOrigin().x, -640.0f);
    actor->SetFrozen(true);
    actor->SettleAgainst(other);
    EXPECT_EQ(actor->GetOrigin().x, -640.0f);
    actor->SetFrozen(false);
    // The other is not in its own way: a free way back ends at the old place.
    actor->SettleAgainst(other);
    EXPECT_NEAR(actor->GetOrigin().x, -640.0f, 1e-3f);
    EXPECT_NEAR(actor->GetOrigin().y, -700.0f, 1e-3f);
    // Something between the two stops the way back at its near side.
    CActor* between = Grunt({-590.0f, -700.0f, 10.0f});
    ASSERT_NE(between, nullptr);
    actor->SettleAgainst(other);
    EXPECT_GT(actor->GetOrigin().x, -590.0f);
    EXPECT_LT(actor->GetOrigin().x, -540.0f);
}

TEST_F(ActorWaitingCallsTest, VictimTimeAndLastKnockedBy)
{
    CActor* actor = Grunt({-640.0f, -600.0f, 0.0f});
    CActor* victim = Grunt({-340.0f, -600.0f, 0.0f});
    ASSERT_TRUE(actor && victim);
    EXPECT_FALSE(victim->WasVictimisedWithin(10.0f)) << "never a victim";
    actor->SetVictim(victim->GetHandle());
    EXPECT_TRUE(victim->WasVictimisedWithin(0.5f));
    ASSERT_TRUE(RunFor(0.6f));
    EXPECT_FALSE(victim->WasVictimisedWithin(0.5f));
    EXPECT_TRUE(victim->WasVictimisedWithin(5.0f));

    ASSERT_NE(actor->GetCombatState(), nullptr);
    actor->SetLastKnockedBy(victim->GetHandle());
    EXPECT_EQ(actor->GetCombatState()->m_uThrower, victim->GetHandle());
    actor->SetLastKnockedBy(0);
    EXPECT_EQ(actor->GetCombatState()->m_uThrower, 0u);
}
