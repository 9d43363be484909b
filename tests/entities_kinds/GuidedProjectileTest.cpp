// Guided missiles: speeding up from rest to the cap, the shares of the turn rate between
// homing and wandering, and the nearest qualifying target inside the cone.
#include <cmath>

#include "KindsTestSupport.h"
#include "entities/kinds/GuidedProjectileEnt.h"

namespace
{
class Guided : public KindsFixture
{
  protected:
    // Gravity is switched off for each missile, so the speeds checked come from its own drive.
    CGuidedProjectileEntity* Missile(const std::string& keys, SVec3 origin = {0, 0, 50})
    {
        return Spawn<CGuidedProjectileEntity>("guidedprojectileent", "nogravity=\"true\" " + keys, origin,
                                              {0, 0, 0}, {-2, -2, -1}, {2, 2, 1});
    }
};
} // namespace

TEST_F(Guided, AccelerationFromRestToTheCap)
{
    CGuidedProjectileEntity* missile = Missile("accel=\"300\" maxSpeed=\"600\" lifetime=\"10\"");
    ASSERT_NE(missile->GetData(), nullptr);
    missile->Launch();
    EXPECT_EQ(VecLength(missile->GetVelocity()), 0.0f);
    for (int32_t step = 1; step <= 25; ++step)
    {
        // Moving the missile directly with a fixed step makes the speed exact per step: 30 more
        // each time, 600 at step 20, and the last five steps check that the cap holds.
        missile->MoveWithGravity({0, 0, 0}, {0, 0, 0}, 0.1f);
        const float expected = std::fmin(300.0f * 0.1f * float(step), 600.0f);
        EXPECT_NEAR(VecLength(missile->GetVelocity()), expected, 0.05f) << step;
    }
    // Without "accel" it leaves at its top speed.
    CGuidedProjectileEntity* fast = Missile("maxSpeed=\"450\"");
    fast->Launch();
    EXPECT_NEAR(VecLength(fast->GetVelocity()), 450.0f, 1e-3f);
}

TEST_F(Guided, WanderingGivesWayToHoming)
{
    const float r = 3.14159265f;
    const struct
    {
        // The expected homing share is elapsed over the smaller of m_crazy and m_toTarget: 1 / 1.5
        // gives two thirds, and 1 / 2 gives half. At zero elapsed a floor of 0.05 remains, and
        // with m_crazy at zero everything goes to homing.
        float m_crazy, m_toTarget, m_elapsed, m_home;
    } cases[] = {{2.0f, 1.5f, 1.0f, r * 2.0f / 3.0f}, {2.0f, 1.5f, 1.5f, r}, {2.0f, 3.0f, 1.0f, r * 0.5f},
                 {2.0f, 1.5f, 0.0f, r * 0.05f},       {0.0f, 1.5f, 0.2f, r}};
    for (const auto& c : cases)
    {
        float home = 0.0f, wander = 0.0f;
        GuidedTurnShares(r, c.m_crazy, c.m_toTarget, c.m_elapsed, home, wander);
        EXPECT_NEAR(home, c.m_home, 1e-4f) << c.m_crazy << " " << c.m_elapsed;
        EXPECT_NEAR(home + wander, r, 1e-4f);
    }
}

TEST_F(Guided, TheNearestQualifyingEnemyInTheCone)
{
    CActor* shooter = SpawnHero(0, {0, 0, 0});
    auto enemy = [&](SVec3 at)
    {
        CActor* actor = SpawnActor(at);
        // The flags are changed in a local copy, so they take effect only once SetFlagWords writes
        // them back.
        SEntityFlags flags = actor->GetFlags();
        flags.Set(kFlagTeamEnemy);
        flags.Clear(kFlagTeamNone);
        actor->SetFlagWords(flags);
        return actor;
    };
    // About 300.7 away and under 4 degrees off the missile's axis. The enemy at -200 is closer, so
    // it would win if the cone were ignored.
    CActor* ahead = enemy({300, 20, 0});
    enemy({500, 0, 0});
    enemy({-200, 0, 0});  // behind: outside the cone
    enemy({1000, 0, 0});  // beyond the farthest candidate
    CGuidedProjectileEntity* missile = Missile("maxTargetingAngle=\"90\"", {0, 0, 0});
    // The owner is set before Launch, and the target is read right after it with no time run in
    // between.
    missile->SetOwner(shooter->GetHandle());
    missile->Launch();
    EXPECT_EQ(missile->GetGuidedTarget(), ahead->GetHandle());
}
