// The demo rider pair on the demo zone's two grunts: the rider hangs on its mount and
// follows it, and the first damaging hit on the mount throws both apart.
#include <cmath>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "core/MathUtils.h"
#include "entities/EntityFactory.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/RiderPowerups.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"

namespace
{
class RiderGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        m_pMount = AsActor(GetWorld()->FindEntityByName("grunt_1"));
        m_pRider = AsActor(GetWorld()->FindEntityByName("grunt_2"));
        ASSERT_TRUE(m_pMount && m_pRider);
        ASSERT_EQ(m_pMount->GetStatRecord(), m_pRider->GetStatRecord()) << "a pair of one kind";
        for (CActor* actor : {m_pMount, m_pRider})
        {
            actor->CancelThink();
            actor->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
        }
        m_top = GetPowerupAllocation().FindPowerupDef("demo_rider_top");
        m_bottom = GetPowerupAllocation().FindPowerupDef("demo_rider_bottom");
        ASSERT_TRUE(m_top.IsValid() && m_bottom.IsValid());
        m_pMount->TeleportTo(kAt, {0.0f, 0.0f, 0.0f});
        m_pRider->TeleportTo(kAt, {0.0f, 0.0f, 0.3f});
        // The link the applying code makes: the rider hangs on the mount, which owns and
        // holds it.
        m_pRider->SetOwner(m_pMount->GetHandle());
        ASSERT_TRUE(m_pRider->AttachToCarrier(m_pMount->GetHandle(), 1, {}, {}, nullptr, false));
        m_pRider->SetEntityFlag(kFlagNoCollide, true);
        m_pMount->SetHeldEntity(m_pRider->GetHandle());
        m_topOn = Apply(m_pRider, m_top);
        m_bottomOn = Apply(m_pMount, m_bottom);
        ASSERT_TRUE(m_topOn.IsValid() && m_bottomOn.IsValid());
    }
    static TAttachedRef Apply(CGameEntity* carrier, const TPowerupRef& definition)
    {
        TAttachedRef out;
        uint32_t from = carrier->GetHandle();
        EXPECT_TRUE(AddPowerup(carrier, definition, &out, from, 0, false, false, 0.0f));
        return out;
    }
    // The mount is hurt from the attacker's place.
    void Hit(const SVec3& from, uint32_t mods)
    {
        m_pAttacker = m_pAttacker ? m_pAttacker : AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
        ASSERT_NE(m_pAttacker, nullptr);
        m_pAttacker->TeleportTo(from, {0.0f, 0.0f, 0.0f});
        SAttackInfo attack;
        attack.hAttacker = m_pAttacker->GetHandle();
        attack.uDamageMods = mods;
        attack.iAttackId = 4321;
        for (CActor* actor : {m_pMount, m_pRider})
            actor->SetVelocity({0.0f, 0.0f, 0.0f});
        m_bottom.Get()->OnHurtAttempt(m_bottomOn, &attack);
    }
    bool Settle() { return RunUntil(GameSeconds() + 0.1f); }
    static float Heading(const SVec3& v) { return std::atan2(v.y, v.x); }

    // Just clear of the floor, which would stop the rider's sweep where it touches it.
    static constexpr SVec3 kAt = {0.0f, -460.0f, 5.0f};
    CActor* m_pMount = nullptr;
    CActor* m_pRider = nullptr;
    CActor* m_pAttacker = nullptr;
    TPowerupRef m_top, m_bottom;
    TAttachedRef m_topOn, m_bottomOn;
};
} // namespace

TEST_F(RiderGame, TheRiderFollowsItsClimbingMountWithoutTurning)
{
    m_pMount->TeleportTo({kAt.x + 30.0f, kAt.y, kAt.z + 40.0f}, {0.0f, 0.0f, 0.0f});
    m_top.Get()->Update(m_topOn);
    const SVec3 at = m_pRider->GetOrigin(), mount = m_pMount->GetOrigin();
    EXPECT_NEAR(at.x, mount.x, 0.01f);
    EXPECT_NEAR(at.z, mount.z, 0.01f);
    EXPECT_NEAR(m_pRider->GetAngles().z, 0.3f, 1e-4f) << "a climb of 40 units turns the rider by nothing";

    // Without its mount the rider lets go: its model back on the playfield, the powerup
    // gone shortly after.
    m_pRider->DetachFromCarrier();
    m_top.Get()->Update(m_topOn);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(FindPowerupByName(m_pRider, "demo_rider_top", nullptr));
}

TEST_F(RiderGame, AHitOnTheMountThrowsThePairApartUnlessItDoesNoDamage)
{
    Hit({kAt.x - 100.0f, kAt.y, kAt.z}, kModNoDamage);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_pMount->GetHeldEntity(), m_pRider->GetHandle()) << "a harmless hit keeps the rider";
    EXPECT_EQ(m_pRider->GetCarrier(), m_pMount->GetHandle());
    EXPECT_TRUE(FindPowerupByName(m_pMount, "demo_rider_bottom", nullptr));

    // From behind (the mount faces +x, the attacker stands at -x): the mount flies 45
    // degrees off the hit's direction and faces back along it, the rider 90 degrees further.
    Hit({kAt.x - 100.0f, kAt.y, kAt.z}, 0);
    const float mountHeading = Heading(m_pMount->GetVelocity());
    const float riderHeading = Heading(m_pRider->GetVelocity());
    EXPECT_NEAR(mountHeading, -kPi / 4.0f, 1e-3f);
    EXPECT_NEAR(riderHeading, kPi / 4.0f, 1e-3f);
    EXPECT_NEAR(WrapAngle(m_pMount->GetAngles().z - (mountHeading + kPi)), 0.0f, 1e-3f);
    EXPECT_NEAR(WrapAngle(m_pRider->GetAngles().z - (riderHeading + kPi)), 0.0f, 1e-3f);
    EXPECT_GT(m_pRider->GetVelocity().z, 0.0f) << "the rider is thrown upward too";
    EXPECT_STREQ(m_pMount->GetCurrentNode()->GetName()->c_str(), "knockbackstart");
    // The link is cut on both sides, and the attack reaches neither again.
    EXPECT_EQ(m_pRider->GetCarrier(), 0u);
    EXPECT_EQ(m_pMount->GetHeldEntity(), 0u);
    EXPECT_FALSE(m_pRider->TestFlag(kFlagNoCollide));
    EXPECT_EQ(m_pMount->GetLastAttackId(), 4321u);
    EXPECT_EQ(m_pRider->GetLastAttackId(), 4321u);
    m_top.Get()->Update(m_topOn);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(FindPowerupByName(m_pMount, "demo_rider_bottom", nullptr));
    EXPECT_FALSE(FindPowerupByName(m_pRider, "demo_rider_top", nullptr));
}

TEST_F(RiderGame, ACarrierThatIsNoActorDoesNothing)
{
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_NE(crate, nullptr);
    crate->SetHealth(50.0f, false);
    const SVec3 before = crate->GetOrigin();
    // Copies of the pair that may be put on objects.
    TPowerupRef top = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("rider_top"));
    TPowerupRef bottom = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("rider_bottom"));
    ASSERT_TRUE(top.IsValid() && bottom.IsValid());
    for (const TPowerupRef& definition : {top, bottom})
    {
        definition.Get()->ParseKey("life", "-");
        definition.Get()->ParseKey("allow_non_actors", "true");
    }
    const TAttachedRef topOn = Apply(crate, top), bottomOn = Apply(crate, bottom);
    ASSERT_TRUE(topOn.IsValid() && bottomOn.IsValid());
    top.Get()->Update(topOn);
    SAttackInfo attack;
    attack.hAttacker = m_pMount->GetHandle();
    bottom.Get()->OnHurtAttempt(bottomOn, &attack);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(topOn.IsValid() && bottomOn.IsValid()) << "neither lets go";
    EXPECT_FLOAT_EQ(crate->GetOrigin().x, before.x);
    RemovePowerupsBulk(crate, true, false);
    GetPowerupAllocation().ReleasePowerupDef(top);
    GetPowerupAllocation().ReleasePowerupDef(bottom);
}

// A touch of death on a mount that admits it leaves both attack ids alone, so the same
// attack still reaches them; any other hit marks both.
TEST_F(RiderGame, ATouchOfDeathOnAMountThatAdmitsItLeavesTheAttackIdsAlone)
{
    IStatsData* stats = m_pMount->GetStatRecord() ? m_pMount->GetStatRecord()->m_pStats : nullptr;
    ASSERT_NE(stats, nullptr);
    const bool admitted = stats->IsTouchOfDeathVulnerable();
    stats->SetTouchOfDeathVulnerable(true);
    ASSERT_TRUE(m_pMount->IsTouchOfDeathVulnerable());
    Hit({kAt.x - 100.0f, kAt.y, kAt.z}, CPURiderBottom::kModTouchODeath);
    EXPECT_EQ(m_pMount->GetHeldEntity(), 0u) << "the pair is still thrown apart";
    EXPECT_NE(m_pMount->GetLastAttackId(), 4321u);
    EXPECT_NE(m_pRider->GetLastAttackId(), 4321u);
    stats->SetTouchOfDeathVulnerable(admitted);
}
