// Physical motion and impacts: the bounce off a floor by restitution and friction, rest,
// impact damage by speed and heaviness, and a thrown crate breaking on impact.
#include "GameEntityTestSupport.h"
#include "entities/PhysicalEntity.h"
#include "game/map/Map.h"

namespace
{
// Steps physical entities by hand and compares their velocity, health and death with worked
// numbers. SetUp takes gravity away and runs the clock to 5 seconds, so times such as m_fUntil are
// judged against 5. The tests build entities through Spawn, then call MoveWithGravity or OnImpact
// directly, which fixes the step length and the impact speed. Gravity belongs to the map, so it is
// saved first and put back at the end.
class PhysicalMotion : public GameEntityFixture
{
  protected:
    void SetUp() override
    {
        GameEntityFixture::SetUp();
        // The getter returns a pointer, so the numbers are copied out before SetGravity can change
        // what it points at.
        const float* g = GetMap().GetGravityVector();
        for (int i = 0; i < 3; ++i)
            m_afGravity[i] = g[i];
        const float none[3] = {0.0f, 0.0f, 0.0f};
        GetMap().SetGravity(none);
        Run(5.0f);
    }
    void TearDown() override
    {
        // Undoes both the zero gravity of SetUp and the -1300 that ThrowsFlyWithHalfGravity sets.
        GetMap().SetGravity(m_afGravity);
        GameEntityFixture::TearDown();
    }
    CPhysicalEntity* Spawn(const std::string& keys, SVec3 origin)
    {
        // The leading space keeps nostep apart from the last key given; with empty keys it does no
        // harm.
        return AsPhysicalEntity(SpawnWith(keys + " nostep=\"true\"", origin, "physent"));
    }
    // An immovable slab whose top is at z = 0.
    CPhysicalEntity* Floor()
    {
        return Spawn(
            "extent=\"-200 -200 -20 200 200 0\" boxcollision=\"true\" heaviness=\"3\" structure=\"2\"",
            {0.0f, 0.0f, 0.0f});
    }
    // A wooden crate falling onto the floor at the speed, a step before contact.
    CPhysicalEntity* Crate(float speed)
    {
        CPhysicalEntity* crate = Spawn("extent=\"-10 -10 0 10 10 20\" health=\"100\"", {0.0f, 0.0f, 4.0f});
        crate->SetMaterial(3);
        crate->SetVelocity({0.0f, 0.0f, -speed});
        return crate;
    }
    float m_afGravity[3] = {};
};
} // namespace

TEST_F(PhysicalMotion, BounceOffTheFloor)
{
    Floor();
    struct SCase
    {
        // Both are speeds without direction: Crate turns the landing speed downward, while the
        // leaving speed is compared with an upward z velocity.
        float m_fLanding, m_fLeaving;
    };
    // 300 x 0.6 restitution x (1 - 0.4) friction = 108; 250 gives 90, below 100: rest.
    const SCase cases[] = {{300.0f, 108.0f}, {250.0f, 0.0f}};
    for (const SCase& c : cases)
    {
        CPhysicalEntity* crate = Crate(c.m_fLanding);
        // The distance covered in one 0.05 s step: 15 units at 300 and 12.5 at 250. Both exceed
        // the 4 units between crate and floor, so contact falls inside this single step.
        const SVec3 offset = {0.0f, 0.0f, -c.m_fLanding * 0.05f};
        crate->MoveWithGravity(offset, {0.0f, 0.0f, 0.0f}, 0.05f);
        EXPECT_TRUE(crate->GetStateA() & CPhysicalEntity::kALastStepHit);
        EXPECT_NE(crate->GetSupport(), 0u);
        EXPECT_NEAR(crate->GetVelocity().z, c.m_fLeaving, 0.5f) << c.m_fLanding;
        EXPECT_NEAR(crate->GetVelocity().x, 0.0f, 1e-3f);
        // The next crate starts at the same place, so this one must be gone or the two would
        // overlap.
        crate->Remove(nullptr, 0.0f, false);
        Run(5.0f);
    }
}

TEST_F(PhysicalMotion, ImpactDamageScale)
{
    struct SCase
    {
        const char* m_self;
        const char* m_other;
        float m_fSpeed, m_fScale;
    };
    // Between equals the scale follows speed: 25 at 480 and a fifth of that at 96. At 480,
    // heaviness 2 against 0 gives eight times as much, 0 against 2 still gives 25, and heaviness 3
    // gives nothing.
    const SCase cases[] = {
        {"heaviness=\"1\"", "heaviness=\"1\"", 480.0f, 25.0f},
        {"heaviness=\"1\"", "heaviness=\"1\"", 96.0f, 5.0f},
        {"heaviness=\"2\"", "heaviness=\"0\"", 480.0f, 200.0f},
        {"heaviness=\"0\"", "heaviness=\"2\"", 480.0f, 25.0f},
        {"heaviness=\"3\"", "heaviness=\"0\"", 480.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        CPhysicalEntity* self = Spawn(c.m_self, {0.0f, 0.0f, 40.0f});
        CPhysicalEntity* other = Spawn(c.m_other, {100.0f, 0.0f, 40.0f});
        EXPECT_FLOAT_EQ(self->GetImpactDamageScale(c.m_fSpeed, other->GetHandle(), true), c.m_fScale);
    }
    // At 96 the damage is 5, which is dropped: nothing hurts either side.
    CPhysicalEntity* a = Spawn("health=\"50\"", {0.0f, 0.0f, 40.0f});
    CPhysicalEntity* b = Spawn("health=\"50\"", {30.0f, 0.0f, 40.0f});
    a->OnImpact(b->GetHandle(), {96.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(a->GetHealth(), 50.0f);
    EXPECT_FLOAT_EQ(b->GetHealth(), 50.0f);
    // At 480 both take 25; a second impact within a second does nothing.
    CPhysicalEntity* c = Spawn("health=\"50\"", {0.0f, 0.0f, 40.0f});
    Run(7.0f);
    // b still has its full 50 here, because the impact at 96 took nothing from it.
    c->OnImpact(b->GetHandle(), {480.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(c->GetHealth(), 25.0f);
    EXPECT_FLOAT_EQ(b->GetHealth(), 25.0f);
    Run(7.5f);
    c->OnImpact(b->GetHandle(), {480.0f, 0.0f, 0.0f}, 0);
    // Only half a second lies between the impacts at 7.0 and 7.5. Had the second one counted,
    // another 25 would have left c with 0.
    EXPECT_FLOAT_EQ(c->GetHealth(), 25.0f);
}

TEST_F(PhysicalMotion, ThrownCrateBreaksOnImpact)
{
    struct SCase
    {
        uint8_t m_uFlags;
        bool m_bBreaks;
    };
    const SCase cases[] = {{0, true}, {SThrownAttack::kNoSelfDamage, false}};
    for (const SCase& c : cases)
    {
        CPhysicalEntity* thrower = Spawn("", {-300.0f, 0.0f, 40.0f});
        CPhysicalEntity* crate = Spawn("health=\"20\"", {0.0f, 0.0f, 40.0f});
        CPhysicalEntity* wall = Spawn("structure=\"2\" heaviness=\"3\"", {40.0f, 0.0f, 40.0f});
        SThrownAttack& thrown = crate->GetThrownAttack();
        thrown.m_attack.hAttacker = thrower->GetHandle();
        thrown.m_attack.fDamage = 40.0f;
        // The clock stands at 5, so the throw is still live, and a last impact at 0 lies well over
        // a second back. The damage of 40 is twice the crate's health, so taking it once breaks
        // the crate.
        thrown.m_fUntil = 6.0f;
        thrown.m_fLastImpact = 0.0f;
        thrown.m_uFlags = c.m_uFlags;
        crate->OnImpact(wall->GetHandle(), {600.0f, 0.0f, 0.0f}, 0);
        EXPECT_EQ(crate->IsDead(), c.m_bBreaks) << int(c.m_uFlags);
        EXPECT_FALSE(wall->IsDead());
    }
}

TEST_F(PhysicalMotion, ThrowsFlyWithHalfGravity)
{
    const float gravity[3] = {0.0f, 0.0f, -1300.0f};
    GetMap().SetGravity(gravity);
    struct SCase
    {
        const char* m_keys;
        float m_fUntil, m_fFall;
    };
    // A live throw caps the factor at one half; a lighter factor stays its own.
    const SCase cases[] = {{"", 10.0f, -32.5f}, {"", 1.0f, -65.0f}, {"gravitymod=\"0.3\"", 10.0f, -19.5f}};
    // A full step gives -1300 x 0.05 = -65. At time 5 a throw until 10 is live and halves that to
    // -32.5, one until 1 has run out, and 0.3 is already below one half, giving -19.5.
    for (const SCase& c : cases)
    {
        CPhysicalEntity* barrel = Spawn(c.m_keys, {0.0f, 0.0f, 80.0f});
        barrel->GetThrownAttack().m_fUntil = c.m_fUntil;
        barrel->MoveWithGravity({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.05f);
        EXPECT_NEAR(barrel->GetVelocity().z, c.m_fFall, 1e-3f) << c.m_keys << c.m_fUntil;
    }
}
