// The demo trap's tether on the demo zone's grunt: it holds the grunt within its 200 units
// of where it caught it, roots a grunt in its idle node at length 0, and throws itself off
// a grunt that cannot be grabbed.
#include <cmath>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/TetherPowerup.h"

namespace
{
// Exercises a tether powerup on one grunt, both by calling its update directly and by letting the
// game run. SetUp loads the zone, then finds the grunt and the tether definition, which the tests
// share through the fixture's members. The tests attach powerups through Tether and judge the
// outcome by the grunt's position, its tethered state or the powerups still on it. A failed
// assertion in SetUp keeps the test body from running, so the bodies use both members unchecked.
class TetherGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        m_pFoe = AsActor(GetWorld()->FindEntityByName("grunt_1"));
        ASSERT_NE(m_pFoe, nullptr);
        m_pFoe->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
        m_tether = GetPowerupAllocation().FindPowerupDef("demo_trap_tether");
        ASSERT_TRUE(m_tether.IsValid());
    }
    // The grunt is its own source here. ASSERT cannot be used in a function that returns a value,
    // so a failed add is recorded and the test runs on.
    TAttachedRef Tether(const TPowerupRef& definition)
    {
        TAttachedRef out;
        uint32_t from = m_pFoe->GetHandle();
        EXPECT_TRUE(AddPowerup(m_pFoe, definition, &out, from, 0, false, false, 0.0f));
        return out;
    }
    // Height is left out, so a rise or drop of the grunt does not count as a pull.
    float Distance(const SVec3& a, const SVec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

    CActor* m_pFoe = nullptr;
    TPowerupRef m_tether;
};
} // namespace

TEST_F(TetherGame, TheTetherPullsBackBeyondItsLengthOnly)
{
    const CPUTethered* tether = PowerupCast<CPUTethered>(*m_tether.Get());
    ASSERT_NE(tether, nullptr);
    EXPECT_EQ(tether->GetTetherLength(), 200);
    const SVec3 caught = {0.0f, -460.0f, 0.0f};
    const struct
    {
        float m_fAway;
        bool m_bPulled;
    } cases[] = {{199.0f, false}, {250.0f, true}};
    for (const auto& c : cases)
    {
        // The catch point is where the grunt stands when the tether is added, so the last case's
        // tether goes and the grunt returns first.
        RemovePowerupsBulk(m_pFoe, true, false);
        m_pFoe->TeleportTo(caught, m_pFoe->GetAngles());
        const TAttachedRef attached = Tether(m_tether);
        ASSERT_TRUE(attached.IsValid());
        EXPECT_FALSE(m_pFoe->TestState(CActor::kSTethered)) << "a tether with room does not root";
        m_pFoe->TeleportTo({caught.x + c.m_fAway, caught.y, caught.z}, m_pFoe->GetAngles());
        m_pFoe->SetVelocity({0.0f, 0.0f, 0.0f});
        // Called directly, with no frame run since the teleport, so only the tether can have moved
        // the grunt: from 250 it must end below 249, from 199 it must stay.
        m_tether.Get()->Update(attached);
        const float after = Distance(m_pFoe->GetOrigin(), caught);
        if (c.m_bPulled)
            EXPECT_LT(after, c.m_fAway - 1.0f);
        else
            EXPECT_NEAR(after, c.m_fAway, 0.01f);
    }
}

TEST_F(TetherGame, ALengthOfZeroRootsAndAnUngrabbableCarrierThrowsEveryTetherOff)
{
    TPowerupRef root = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("tethered"));
    ASSERT_TRUE(root.IsValid());
    root.Get()->ParseKey("life", "-");
    const TAttachedRef rooted = Tether(root);
    ASSERT_TRUE(rooted.IsValid());
    EXPECT_TRUE(m_pFoe->TestState(CActor::kSTethered));
    RemovePowerupsBulk(m_pFoe, true, false);
    EXPECT_FALSE(m_pFoe->TestState(CActor::kSTethered)) << "the tether's end frees the carrier";
    // The test created this definition, so it releases it, after the grunt has lost the powerup
    // made from it.
    GetPowerupAllocation().ReleasePowerupDef(root);

    const TPowerupRef ward = GetPowerupAllocation().FindPowerupDef("demo_grab_ward");
    ASSERT_TRUE(ward.IsValid());
    Tether(m_tether);
    // Without this check the final one would also pass if the tether had never attached.
    ASSERT_TRUE(FindPowerupByName(m_pFoe, "demo_trap_tether", nullptr));
    Tether(ward);
    // This add must still succeed with the ward on; both tethers, from before and after the ward,
    // go during the frames that follow.
    Tether(m_tether);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(FindPowerupByName(m_pFoe, "demo_trap_tether", nullptr)) << "every tether goes";
    EXPECT_TRUE(FindPowerupByName(m_pFoe, "demo_grab_ward", nullptr));
}
