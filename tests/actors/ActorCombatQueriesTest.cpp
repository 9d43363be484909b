// What combat and the powerup scopes ask of a real actor through the installed combat
// queries: the guard that turns a weak blow into a not-hurt outcome with a fifth of its
// knockback, the damage class that a critical lifts the damage level past, the resisted
// critical stamped in the attacker's player record, and the victim's stunned, blocking,
// lying and character answers that scopes test.
#include "ActorTestSupport.h"
#include "actors/ActorCombatQueries.h"
#include "combat/CombatSystem.h"
#include "game/session/Game.h"
#include "powerups/PowerupScope.h"
#include "powerups/StatCache.h"

namespace
{
constexpr uint32_t kModAlwaysHits = 0x40000000u;
constexpr int32_t kTimingNoCritical = 29;

SAttackInfo Blow(const CActor* attacker, int32_t level, int16_t knockback)
{
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.hAttacker = attacker->GetHandle();
    attack.fDamage = 10.0f;
    attack.iAttackType = 1;
    attack.uDamageLevel = uint8_t(level);
    attack.sKnockback = knockback;
    return attack;
}
} // namespace

class ActorCombatQueriesTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        m_pGrunt = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
        ASSERT_TRUE(m_pHero && m_pGrunt);
        m_pHero->TeleportTo({0.0f, 0.0f, 0.0f}, {});
        m_pGrunt->TeleportTo({40.0f, 0.0f, 0.0f}, {});
        m_pGrunt->SetMaxHealth(500.0f);
        m_pGrunt->SetHealth(500.0f);
    }
    // The actor's stat cache as the test sets it, not rebuilt behind it.
    static StatCache& Cache(CActor* actor)
    {
        StatCache& cache = *actor->GetRawStatCache();
        cache.statusFlags &= uint8_t(~(StatCache::kStatusDirty | StatCache::kStatusReset));
        return cache;
    }
    CActor* m_pHero = nullptr;
    CActor* m_pGrunt = nullptr;
};

// A blow whose level does not pass the victim's damage class lands as "not hurt": no
// damage, and its knockback cut to a fifth (truncated toward zero); a stronger blow hurts.
TEST_F(ActorCombatQueriesTest, TheVictimsGuardStopsABlowAtOrBelowItsDamageClass)
{
    m_pGrunt->SetDamageClass(1);
    ASSERT_EQ(GetActorCombatQueries().GetDamageLevelThreshold(m_pGrunt), 1);

    struct SCase
    {
        int32_t m_iLevel;
        int16_t m_sKnockback, m_sAfter;
        bool m_bHurts;
    };
    for (const SCase& c : {SCase{1, 12, 2, false}, SCase{1, -7, -1, false}, SCase{2, 12, 12, true}})
    {
        const float before = m_pGrunt->GetHealth();
        SAttackInfo attack = Blow(m_pHero, c.m_iLevel, c.m_sKnockback);
        attack.iAttackId = GetCombatSystem().NextAttackId();
        EXPECT_EQ(GetDefaultCombatSystem().ResolveHit(m_pHero, m_pGrunt, attack),
                  c.m_bHurts ? kHitLands : kHitNotHurt)
            << c.m_iLevel;
        EXPECT_EQ(attack.sKnockback, c.m_sAfter) << c.m_iLevel;

        SAttackInfo hit = Blow(m_pHero, c.m_iLevel, c.m_sKnockback);
        hit.iAttackId = GetCombatSystem().NextAttackId();
        EXPECT_EQ(GetCombatSystem().HitVictim(m_pHero, m_pGrunt, hit, false), c.m_bHurts) << c.m_iLevel;
        EXPECT_EQ(m_pGrunt->GetHealth() < before, c.m_bHurts) << c.m_iLevel;
    }
}

// A sure critical on a damage-class-1 grunt lifts a level-0 blow past the class and doubles
// it; the blow hurts.
TEST_F(ActorCombatQueriesTest, ACriticalLiftsTheDamageLevelPastTheVictimsDamageClass)
{
    m_pGrunt->SetDamageClass(1);
    Cache(m_pHero).criticalBonus = 5.0f;
    const float before = m_pGrunt->GetHealth();
    SAttackInfo attack = Blow(m_pHero, 0, 0);
    attack.uDamageMods = kModAlwaysHits;
    attack.iAttackId = GetCombatSystem().NextAttackId();
    EXPECT_TRUE(GetCombatSystem().HitVictim(m_pHero, m_pGrunt, attack, false));
    EXPECT_NE(attack.uDamageMods & kModCritical, 0u);
    EXPECT_EQ(attack.uDamageLevel, 2);
    EXPECT_FLOAT_EQ(attack.fDamage, 20.0f);
    EXPECT_LT(m_pGrunt->GetHealth(), before);
}

// A victim that cannot be hit critically stamps the time in its attacker's player record,
// but only while the victim is the attacker's target.
TEST_F(ActorCombatQueriesTest, AnUncriticalVictimStampsTheAttackersTimingValue)
{
    m_pHero->SetPlayerSlot(0);
    ASSERT_NE(m_pHero->GetPlayerControlRecord(), nullptr);
    ASSERT_TRUE(RunFor(0.5f));
    Cache(m_pGrunt).criticalDefScale = 0.0f;
    const float now = GetGameTime();
    SAttackInfo attack = Blow(m_pHero, 2, 0);
    EXPECT_FALSE(GetDefaultCombatSystem().RollCritical(m_pHero, m_pGrunt, attack));
    EXPECT_EQ(m_pHero->GetPlayerTimingValue(kTimingNoCritical), 0.0f);
    m_pHero->SetTargetHandle(m_pGrunt->GetHandle());
    EXPECT_FALSE(GetDefaultCombatSystem().RollCritical(m_pHero, m_pGrunt, attack));
    EXPECT_EQ(m_pHero->GetPlayerTimingValue(kTimingNoCritical), now);
}

// Scopes of the victim's state and character pass against the actor that is in that state.
TEST_F(ActorCombatQueriesTest, VictimScopesPassOnlyAgainstAnActorInTheirState)
{
    struct SCase
    {
        const char* m_pszKey;
        const char* m_pszValue;
        void (*m_pSet)(CActor*, bool);
    };
    const SCase cases[] = {
        {"scope_victimstunned", "true", [](CActor* a, bool on) { a->SetState(CActor::kSStunned, on); }},
        {"scope_victimlying", "true", [](CActor* a, bool on) { a->SetGroundPose(on ? 1 : 0); }},
        {"scope_blocking", "true", [](CActor* a, bool on) { a->SetState(CActor::kSBlocking, on); }},
    };
    SAttackInfo attack = Blow(m_pHero, 2, 0);
    attack.hVictim = m_pGrunt->GetHandle();
    for (const SCase& c : cases)
    {
        CPowerupScope scope;
        ASSERT_TRUE(scope.ParseKey(c.m_pszKey, c.m_pszValue)) << c.m_pszKey;
        c.m_pSet(m_pGrunt, false);
        EXPECT_FALSE(scope.Applies(&attack)) << c.m_pszKey;
        c.m_pSet(m_pGrunt, true);
        EXPECT_TRUE(scope.Applies(&attack)) << c.m_pszKey;
        c.m_pSet(m_pGrunt, false);
    }

    CPowerupScope grunts, heroes;
    ASSERT_TRUE(grunts.ParseKey("scope_character", "ASH_GRUNT"));
    ASSERT_TRUE(heroes.ParseKey("scope_character", "tavi"));
    EXPECT_STREQ(GetActorCombatQueries().GetCharacterName(m_pGrunt), "ash_grunt");
    EXPECT_TRUE(grunts.Applies(&attack));
    EXPECT_FALSE(heroes.Applies(&attack));
}

// Being free to act is the state half of being grabbable: a grab-immune body may still act,
// a lying or stunned one may not; a running weapon timer is an active node timer.
TEST_F(ActorCombatQueriesTest, FreeToActIsTheStateHalfOfBeingGrabbable)
{
    const uint32_t hero = m_pHero->GetHandle();
    EXPECT_TRUE(m_pGrunt->CanStartAction(hero, true));
    EXPECT_TRUE(m_pGrunt->CanBeGrabbedBy(hero, true));

    Cache(m_pGrunt).stateFlags |= StatCache::kStateNoGrab;
    EXPECT_TRUE(m_pGrunt->IsGrabImmune());
    EXPECT_TRUE(m_pGrunt->CanStartAction(hero, true));
    EXPECT_FALSE(m_pGrunt->CanBeGrabbedBy(hero, true));
    Cache(m_pGrunt).stateFlags &= uint8_t(~StatCache::kStateNoGrab);

    m_pGrunt->SetGroundPose(1);
    EXPECT_FALSE(m_pGrunt->CanStartAction(hero, true));
    EXPECT_TRUE(m_pGrunt->CanStartAction(hero, false));
    m_pGrunt->SetGroundPose(0);
    m_pGrunt->SetState(CActor::kSStunned, true);
    EXPECT_FALSE(m_pGrunt->CanStartAction(hero, false));
    m_pGrunt->SetState(CActor::kSStunned, false);

    const float now = GetGameTime();
    EXPECT_FALSE(m_pGrunt->HasActiveNodeTimer());
    m_pGrunt->SetNextFireTime(now + 1.0f);
    EXPECT_TRUE(m_pGrunt->HasActiveNodeTimer());
    m_pGrunt->SetNextFireTime(0.0f);
    m_pGrunt->SetWarmUpEndTime(now + 0.5f);
    EXPECT_TRUE(m_pGrunt->HasActiveNodeTimer());
    m_pGrunt->SetWarmUpEndTime(0.0f);
}
