// Sentries: their rates in the percentage code, the set-up from the spawning event's
// words, the target search with and without a line of fire, the leash, the orbit's
// ramp-up and the record pool.
#include <cmath>
#include <cstring>

#include "KindsTestSupport.h"
#include "characters/TalentValues.h"
#include "entities/kinds/Percent16.h"
#include "entities/kinds/SentryEnt.h"

namespace
{
// The sentry parameters carry rates as raw 32-bit words, so the bits are copied rather than the
// value converted: 2.0f becomes 0x40000000, not 2. Copying with memcpy avoids the undefined
// behaviour of reading a float through an integer pointer.
uint32_t FloatWord(float value)
{
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

class Sentry : public KindsFixture
{
  protected:
    // Builds a sentry the way the tests need it: owner and hero team are set first, then
    // SetupFromEvent runs on an entity that already has both. A null owner gives handle 0.
    CSentryEntity* Make(CActor* owner, SVec3 origin, const SSentryParams& params)
    {
        CSentryEntity* sentry = Spawn<CSentryEntity>("sentryent", "", origin, {0, 0, 0}, {-4, -4, 0}, {4, 4, 8});
        if (!sentry) return nullptr;
        sentry->SetOwner(owner ? owner->GetHandle() : 0);
        SetTeamFlag(sentry, kFlagTeamHero);
        sentry->SetupFromEvent(params);
        return sentry;
    }
    static void SetTeamFlag(CEntity* entity, int32_t team)
    {
        SEntityFlags flags = entity->GetFlags();
        // Assign writes each of the four bits, so the old team is cleared in the same pass and one
        // team remains. The flags are a local copy and take effect when written back.
        for (int32_t bit : {kFlagTeamNone, kFlagTeamHero, kFlagTeamEnemy, kFlagTeamAltEnemy})
            flags.Assign(bit, bit == team);
        entity->SetFlagWords(flags);
    }
    CActor* Enemy(SVec3 origin)
    {
        CActor* enemy = SpawnActor(origin);
        SetTeamFlag(enemy, kFlagTeamEnemy);
        // The flags are read again after SetTeamFlag has stored them; a copy taken earlier would
        // wipe the enemy bit when written back.
        SEntityFlags flags = enemy->GetFlags();
        flags.Set(kFlagStopProjectile);
        enemy->SetFlagWords(flags);
        return enemy;
    }
};
} // namespace

TEST_F(Sentry, RatesInThePercentageCode)
{
    // A code is the rate as a share of 100, scaled to 16 bits: 2 / 100 * 65535 = 1310.7, cut to
    // 1310. Rates of 100 and more share one code, while zero and negative rates get the code of 1
    // per second, 655. The top bit marks a talent value, which reads 0 here and so ends at 655
    // too.
    const struct
    {
        uint32_t m_word;
        uint16_t m_code;
        float m_interval;
    } cases[] = {{FloatWord(2.0f), 1310, 0.5f},   {FloatWord(100.0f), 65533, 0.01f}, {FloatWord(250.0f), 65533, 0.01f},
                 {FloatWord(0.0f), 655, 1.0f},    {FloatWord(-3.0f), 655, 1.0f},
                 // A talent value without a character reads 0.
                 {0x80000000u | 5u << 16, 655, 1.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PackSentryRate(c.m_word, nullptr), c.m_code) << std::hex << c.m_word;
        // Cutting the fraction makes the interval slightly long: 1310 unpacks to about 1.9989,
        // which gives 0.50027 seconds, hence the tolerance.
        EXPECT_NEAR(1.0f / UnpackPercent16(c.m_code), c.m_interval, 2e-3f) << std::hex << c.m_word;
    }
    // The first think comes one interval after the set-up.
    CActor* owner = SpawnHero(0, {0, 0, 0});
    SSentryParams params;
    params.m_uUpdateRate = FloatWord(2.0f);
    CSentryEntity* sentry = Make(owner, {50, 0, 0}, params);
    ASSERT_NE(sentry->GetData(), nullptr);
    EXPECT_EQ(sentry->GetData()->m_uUpdateRate, 1310);
    EXPECT_NEAR(sentry->GetThinkDue() - m_fNow, 0.5f, 2e-3f);
    // The fire rate was left at its default and ends at the code of 1 per second.
    EXPECT_EQ(sentry->GetData()->m_uFireRate, 655);
}

TEST_F(Sentry, TalentWordsWithoutACharacterGiveZero)
{
    CActor* owner = SpawnHero(0, {0, 0, 0});
    // The case depends on this: with no stat record there is nothing to look a talent up in.
    ASSERT_EQ(owner->GetStatRecord(), nullptr);
    SSentryParams params;
    // In these 16-bit words the mark is bit 15. The 3 and 4 below it must not come through as
    // plain values, whereas 150 has no mark and is stored as it is.
    params.m_uDamage = 0x8000u | 3u;
    params.m_uEnemySearchDistance = 0x8000u | 4u;
    params.m_uAttackDistance = 150;
    CSentryEntity* sentry = Make(owner, {50, 0, 0}, params);
    EXPECT_EQ(sentry->GetData()->m_sDamage, 0);
    EXPECT_EQ(sentry->GetData()->m_sEnemySearchDistance, 0);
    EXPECT_EQ(sentry->GetData()->m_sAttackDistance, 150);
}

TEST_F(Sentry, AStandingGunNeedsALineOfFire)
{
    CActor* owner = SpawnHero(0, {0, -300, 0});
    CActor* near = Enemy({100, 0, 0});
    CActor* far = Enemy({-200, 0, 0});
    // A wall tile between the sentry and the nearer enemy.
    ASSERT_NE(Spawn<CEntity>("tileent", "", {50, 0, 0}, {0, 0, 0}, {-5, -50, 0}, {5, 50, 100}), nullptr);
    // The wall covers x 45 to 55, so it cuts the line to the enemy at 100 but not to the one at
    // -200. Only the sentry that fires projectiles and cannot move passes over the nearer enemy;
    // one that can move, or fires none, takes the nearest.
    const struct
    {
        uint8_t m_flags;
        uint32_t m_expect;
    } cases[] = {{SSentryParams::kFiresProjectiles, far->GetHandle()},
                 {SSentryParams::kFiresProjectiles | SSentryParams::kCanMove, near->GetHandle()},
                 {0, near->GetHandle()}};
    for (const auto& c : cases)
    {
        SSentryParams params;
        params.m_uFlags = c.m_flags;
        // The range covers both enemies, so distance rules out neither.
        params.m_uEnemySearchDistance = 400;
        CSentryEntity* sentry = Make(owner, {0, 0, 0}, params);
        EXPECT_EQ(sentry->FindTarget(), c.m_expect) << int(c.m_flags);
        sentry->Remove(nullptr, 0.0f, true);
        RunFor(0.02f);
    }
}

TEST_F(Sentry, AFollowingSentryStepsBackOnItsLeash)
{
    CActor* owner = SpawnHero(0, {0, 0, 0});
    SSentryParams params;
    params.m_uMoveSpeed = 50;
    params.m_uUpdateRate = FloatWord(2.0f);
    params.m_uEnemySearchDistance = 10;
    // Without "CanMove" it never follows.
    params.m_uFlags = SSentryParams::kFollowOwner;
    CSentryEntity* still = Make(owner, {40, 0, 0}, params);
    // Think is called by hand, so exactly one step is measured and no world time passes.
    still->Think();
    EXPECT_EQ(still->GetOrigin().x, 40.0f);
    EXPECT_NE(still->GetData()->m_uState, uint32_t(SSentryData::kReturning));
    // With it, 40 units out on a leash of 36 it steps back by move speed / update rate.
    params.m_uFlags = SSentryParams::kFollowOwner | SSentryParams::kCanMove;
    CSentryEntity* follower = Make(owner, {40, 0, 0}, params);
    follower->Think();
    EXPECT_EQ(follower->GetData()->m_uState, uint32_t(SSentryData::kReturning));
    const SVec3& at = follower->GetOrigin();
    EXPECT_LT(at.x, 40.0f);
    // The step is measured in three dimensions because it need not run along x alone. Its length
    // is 50 / 1.9989, about 25 units.
    EXPECT_NEAR(std::sqrt((at.x - 40) * (at.x - 40) + at.y * at.y + at.z * at.z), 50.0f / UnpackPercent16(1310), 1e-3f);
}

TEST_F(Sentry, TheOrbitRampsUp)
{
    CActor* owner = SpawnHero(0, {0, 0, 0});
    SSentryParams params;
    params.m_uFlags = SSentryParams::kOrbitOwner;
    params.m_fOrbitRampUpTime = 2.0f;
    params.m_fOrbitSpeed = 360.0f;
    params.m_uLeashInnerDistance = 30;
    CSentryEntity* sentry = Make(owner, {30, 0, 0}, params);
    m_hints.m_fFrameTime = 0.1f;
    // The speed grows by 360 / 2 per second, which is 18 for each call at a frame time of 0.1.
    const float expected[] = {18.0f, 36.0f, 54.0f};
    for (float speed : expected)
    {
        sentry->OrbitOwner();
        EXPECT_NEAR(sentry->GetData()->m_fOrbitCurrentSpeed, speed, 1e-3f);
    }
    // It stays on the inner leash around the owner's centre.
    SVec3 centre;
    // The orbit runs around the owner's centre, not his origin, and the radius is measured in the
    // horizontal plane.
    owner->GetCenter(centre);
    const SVec3& at = sentry->GetOrigin();
    EXPECT_NEAR(std::hypot(at.x - centre.x, at.y - centre.y), 30.0f, 1e-2f);
    // With the three calls above this makes 43, enough for 774 at 18 a call. The speed must stop
    // at exactly 360, which it reaches on the twentieth.
    for (int32_t i = 0; i < 40; ++i)
        sentry->OrbitOwner();
    EXPECT_EQ(sentry->GetData()->m_fOrbitCurrentSpeed, 360.0f);
    m_hints.m_fFrameTime = 0.0f;
}

TEST_F(Sentry, FiveRecordsAndAnOwnerlessSentryGoes)
{
    // The pool is shared by all sentries, so a record left in use would make one of the five below
    // fail.
    ASSERT_EQ(SentryDataPool::CountInUse(), 0);
    CActor* owner = SpawnHero(0, {0, 0, 0});
    CSentryEntity* first = nullptr;
    for (int32_t i = 0; i < 5; ++i)
    {
        CSentryEntity* sentry = Make(owner, {float(10 * i), 50, 0}, SSentryParams());
        ASSERT_NE(sentry->GetData(), nullptr);
        if (!first) first = sentry;
    }
    // With the pool full the sixth sentry still spawns but has no record, and it removes itself in
    // the next steps. Its handle is kept because the pointer does not outlive that.
    CSentryEntity* sixth = Make(owner, {0, 80, 0}, SSentryParams());
    EXPECT_EQ(sixth->GetData(), nullptr);
    const uint32_t handle = sixth->GetHandle();
    RunFor(0.05f);
    EXPECT_FALSE(IsEntityHandleValid(handle));
    // Coming into view queues the attack effect; the sentry without a record does nothing.
    first->SetVisible(true);
    EXPECT_TRUE(first->IsAttackFxPending());
    // A sentry whose owner is no actor removes itself at its think.
    first->SetOwner(0);
    first->Think();
    // The removal is only pending here, so the sentry can still be read.
    EXPECT_TRUE(first->IsRemovePending());
}
