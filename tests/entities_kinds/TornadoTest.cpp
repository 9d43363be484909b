// Tornadoes: the wind lifts each actor it pulls by 200 and each loose object by 150 every
// 0.1 s; without the wind nothing is lifted; the radius defaults to 72.
#include <string>

#include "KindsTestSupport.h"
#include "entities/kinds/TornadoEnt.h"

namespace
{
// Places a tornado at the origin with targets at chosen distances, then reads the velocity or
// health they are left with. Two tests call ThrowStuff themselves, so one known pull is measured,
// while the other lets RunFor drive the entity's own timing. Gravity is off for the tornado and
// the crates, and velocities are zeroed before the pull, so a crate's upward speed comes from the
// wind alone.
class Tornado : public KindsFixture
{
  protected:
    CProjectileTornadoEntity* Make(const std::string& keys)
    {
        return Spawn<CProjectileTornadoEntity>("projectiletornadoent", "nogravity=\"true\" " + keys, {0, 0, 0},
                                               {0, 0, 0}, {-10, -10, 0}, {10, 10, 60});
    }
    CPhysicalEntity* Crate(SVec3 at)
    {
        return Spawn<CPhysicalEntity>("physent", "nogravity=\"true\" health=\"10\"", at, {0, 0, 0}, {-5, -5, 0},
                                      {5, 5, 10});
    }
};
} // namespace

TEST_F(Tornado, TheWindLiftsWhatItPulls)
{
    const struct
    {
        const char* m_keys;
        float m_actorLift;
        float m_crateLift;
    } cases[] = {{"tornadowind=\"true\"", 200.0f, 150.0f}, {"", 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        CProjectileTornadoEntity* tornado = Make(c.m_keys);
        ASSERT_NE(tornado->GetData(), nullptr);
        EXPECT_EQ(tornado->GetData()->m_sTornadoRadius, 72);
        CActor* actor = SpawnActor({30, 0, 0});
        actor->SetVelocity({0, 0, 0});
        CPhysicalEntity* crate = Crate({0, 40, 0});
        crate->SetVelocity({0, 0, 0});
        // At 300 the crate is well outside the default radius of 72, while the actor at 30 and the
        // other crate at 40 are inside it.
        CPhysicalEntity* far = Crate({0, 300, 0});
        far->SetVelocity({0, 0, 0});
        tornado->ThrowStuff();
        EXPECT_NEAR(actor->GetVelocity().z, c.m_actorLift, 1e-3f) << c.m_keys;
        EXPECT_NEAR(crate->GetVelocity().z, c.m_crateLift, 1e-3f) << c.m_keys;
        EXPECT_EQ(far->GetVelocity().z, 0.0f);
        // Flung sideways around the funnel as well.
        const SVec3& v = crate->GetVelocity();
        // Compares two truth values: sideways speed must appear in the case with wind and be
        // absent in the one without.
        EXPECT_EQ(v.x * v.x + v.y * v.y > 1.0f, c.m_crateLift > 0) << c.m_keys;
        tornado->Remove(nullptr, 0.0f, true);
        // The actor is moved out of reach rather than removed, so the next case's tornado cannot
        // pull it.
        actor->TeleportTo({900, 900, 0}, {0, 0, 0});
        crate->Remove(nullptr, 0.0f, true);
        far->Remove(nullptr, 0.0f, true);
        RunFor(0.02f);
    }
}

TEST_F(Tornado, ItPullsEveryTenthOfASecond)
{
    Make("tornadowind=\"true\" tornadoradius=\"50\"");
    CPhysicalEntity* crate = Crate({0, 30, 0});
    crate->SetVelocity({0, 0, 0});
    // The tolerance below is one pull's lift either way, so 300 to 600 passes, which is two to
    // four pulls.
    RunFor(0.35f);
    // Three pulls in 0.35 s, at 0.1, 0.2 and 0.3.
    EXPECT_NEAR(crate->GetVelocity().z, 450.0f, 150.0f);
    EXPECT_GE(crate->GetVelocity().z, 150.0f);
}

TEST_F(Tornado, AFreshVictimIsNotHitAgainWithinAThirdOfASecond)
{
    CProjectileTornadoEntity* tornado = Make("");
    CActor* attacker = SpawnActor({-300, 0, 0});
    CActor* victim = SpawnActor({30, 0, 0});
    ASSERT_TRUE(tornado && attacker && victim);
    attacker->SetTeam(kFlagTeamHero);
    victim->SetTeam(kFlagTeamEnemy);
    victim->SetMaxHealth(100.0f);
    victim->SetHealth(100.0f);
    SAttackInfo attack = {};
    attack.hAttacker = attacker->GetHandle();
    attack.fDamage = 30.0f;
    tornado->SetAttackInfo(attack);
    // Made a victim just now: spared.
    attacker->SetVictim(victim->GetHandle());
    tornado->ThrowStuff();
    EXPECT_EQ(victim->GetHealth(), 100.0f);
    // A third of a second later it is hit.
    RunFor(0.35f);
    attacker->SetVictim(0);
    // Read after the wait, because the tornado also runs during it and may already have hurt the
    // victim.
    const float before = victim->GetHealth();
    tornado->ThrowStuff();
    EXPECT_LT(victim->GetHealth(), before);
}
