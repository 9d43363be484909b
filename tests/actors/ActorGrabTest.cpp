// Holds and throws on actors of the demo zone: the releases of a held actor and a held
// crate, the nodes a thrown body enters, the friendly throw, the AI thrower's aim, the
// hold test and the telekinetic launch.
#include <cmath>
#include <gtest/gtest.h>

#include "actors/ActorGrab.h"
#include "actors/ActorTestSupport.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/session/GameObject.h"

namespace
{
float Len(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
bool IsNodeNamed(const CCombatNode* node, const char* name)
{
    return node && *node->GetName() == handle_str<3>(name);
}
} // namespace

class ActorGrabTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(m_pHero, nullptr);
        // Far south and facing away from the zone's actors, so that no aim target bends a
        // throw.
        m_pHero->TeleportTo({0.0f, -760.0f, 0.0f}, {0.0f, 0.0f, -1.5707963f});
        ASSERT_TRUE(RunFor(0.2f));
    }
    CActor* Foe(float x, float y)
    {
        CActor* foe = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
        if (foe) foe->TeleportTo({x, y, 0.0f}, {0.0f, 0.0f, 0.0f});
        return foe;
    }
    CActor* m_pHero = nullptr;
};

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class ActorGrabCrowdTest : public ActorGrabTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(ActorGrabCrowdTest, HoldsAndThrows)
{
    // A held actor is let go at 200, mostly along the facing.
    CActor* held = Foe(0.0f, -790.0f);
    ASSERT_NE(held, nullptr);
    m_pHero->SetVictim(held->GetHandle());
    held->SetOwner(m_pHero->GetHandle());
    EXPECT_TRUE(m_pHero->IsHoldingValid());
    EXPECT_TRUE(held->IsHoldingValid());
    m_pHero->ReleaseHeldActor();
    EXPECT_NEAR(Len(held->GetVelocity()), 200.0f, 0.5f);
    EXPECT_LT(held->GetVelocity().y / 200.0f, -0.9f) << "forward";
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    EXPECT_FALSE(m_pHero->IsHoldingValid());

    // A held crate goes at 600 with 20 impact damage, and falls and collides again.
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_NE(crate, nullptr);
    SEntityFlags flags = crate->GetFlags();
    for (int bit : {kFlagNoCollide, kFlagNoGravity, kFlagNoClip})
        flags.Assign(bit, true);
    crate->SetFlagWords(flags);
    m_pHero->SetVictim(crate->GetHandle());
    m_pHero->ReleaseHeldActor();
    EXPECT_NEAR(Len(crate->GetVelocity()), 600.0f, 0.5f);
    EXPECT_FLOAT_EQ(crate->GetThrownAttack().m_attack.fDamage, 20.0f);
    EXPECT_EQ(crate->GetThrownAttack().m_attack.hAttacker, m_pHero->GetHandle());
    for (int bit : {kFlagNoCollide, kFlagNoGravity, kFlagNoClip})
        EXPECT_FALSE(crate->TestFlag(bit)) << bit;
    EXPECT_TRUE(GetGrabBits(crate->GetHandle()) & grab_state::kThrownObject);

    // A slow throw without a node stands the victim up; a fast one knocks it forward.
    struct SSpeed
    {
        float m_fSpeed;
        const char* m_node;
    };
    for (const SSpeed& c : {SSpeed{40.0f, "idle"}, SSpeed{60.0f, "knockfwdstart"}})
    {
        CActor* victim = Foe(40.0f, -790.0f);
        ASSERT_NE(victim, nullptr);
        CActor::ThrowVictim(victim->GetHandle(), m_pHero->GetHandle(), 0, {0.0f, -1.0f, 0.0f}, c.m_fSpeed, 1,
                            handle_str<3>(), false, false, 0.0f, 0.0f, 0.1f);
        EXPECT_TRUE(IsNodeNamed(victim->GetCurrentNode(), c.m_node)) << c.m_fSpeed;
        EXPECT_EQ(victim->GetCombatState()->m_uThrower, m_pHero->GetHandle()) << c.m_fSpeed;
        EXPECT_TRUE(victim->GetCombatState()->m_uKnockState & 0x01) << c.m_fSpeed;
    }

    // An ally thrown with friendly fire off plays "fastball" and gets no thrower.
    GetGameSwitches().bFriendlyFire = false;
    CActor* ally = Spawn({{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(ally, nullptr);
    ally->TeleportTo({-40.0f, -790.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    CActor::ThrowVictim(ally->GetHandle(), m_pHero->GetHandle(), 0, {0.0f, -1.0f, 0.0f}, 300.0f, 1, handle_str<3>(),
                        false, false, 0.0f, 0.0f, 0.1f);
    EXPECT_TRUE(IsNodeNamed(ally->GetCurrentNode(), "fastball"));
    EXPECT_EQ(ally->GetCombatState()->m_uThrower, 0u);
}

TEST_F(ActorGrabTest, AnAiThrowerAimsAtItsTargetWithinThirtyDegrees)
{
    CActor* thrower = Foe(0.0f, -760.0f);
    ASSERT_TRUE(thrower && thrower->IsAiControlled());
    thrower->TeleportTo({0.0f, -760.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    for (float degrees : {40.0f, 20.0f})
    {
        CActor* victim = Foe(0.0f, -800.0f);
        ASSERT_NE(victim, nullptr);
        const float a = degrees * 0.017453292f;
        const SVec3 from = victim->GetOrigin();
        m_pHero->TeleportTo({from.x + 300.0f * std::cos(a), from.y + 300.0f * std::sin(a), 0.0f}, {0.0f, 0.0f, 0.0f});
        thrower->SetTargetHandle(m_pHero->GetHandle());
        CActor::ThrowVictim(victim->GetHandle(), thrower->GetHandle(), 0, {1.0f, 0.0f, 0.0f}, 300.0f, 1,
                            handle_str<3>(), false, false, 0.0f, 240.0f, 0.1f);
        const SVec3 v = victim->GetVelocity();
        const float heading = std::atan2(v.y, v.x) / 0.017453292f;
        EXPECT_NEAR(heading, degrees == 40.0f ? 0.0f : 20.0f, 0.5f) << degrees;
    }
}

TEST_F(ActorGrabTest, ATelekineticLaunchOfATinyVelocityGoesAlongTheFacingAtFiveHundred)
{
    CActor* held = Foe(0.0f, -790.0f);
    ASSERT_NE(held, nullptr);
    m_pHero->SetVictim(held->GetHandle());
    m_pHero->FlingHeldVictim({0.0f, 0.0f, 0.0f}, 0.0f, 1, true, true);
    const SVec3 v = held->GetVelocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 500.0f, 0.5f);
    EXPECT_GT(v.x, 0.0f) << "along the yaw given";
    EXPECT_FLOAT_EQ(v.z, 100.0f);
    EXPECT_TRUE(IsNodeNamed(held->GetCurrentNode(), "thrownfwdloop"));
    EXPECT_EQ(held->GetThrownAttack().m_attack.hAttacker, m_pHero->GetHandle());
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
}

TEST_F(ActorGrabTest, TheHoldersDeathLetsTheBodyGo)
{
    CActor* held = Foe(0.0f, -790.0f);
    ASSERT_NE(held, nullptr);
    m_pHero->SetVictim(held->GetHandle());
    held->SetOwner(m_pHero->GetHandle());
    m_pHero->Kill();
    m_pHero->Die(0, true);
    EXPECT_EQ(m_pHero->GetVictim(), 0u);
    EXPECT_NEAR(Len(held->GetVelocity()), 200.0f, 0.5f);
    EXPECT_EQ(held->GetThrownAttack().m_attack.hAttacker, m_pHero->GetHandle());
}
