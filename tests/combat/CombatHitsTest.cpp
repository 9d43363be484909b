// Hit resolution and damage: repeated attack ids, dodges, counters, immunity, criticals,
// touch of death, the attacker-side damage roll, and the same outcomes from the same seed.
#include <cmath>

#include "CombatTestSupport.h"
#include "app/Cheats.h"
#include "core/Random.h"

namespace
{
// Powerup type numbers, passed to the powerup fake to give a fighter an affecter of that type. The
// damage test further down passes 43 directly in the same way.
constexpr int32_t kDodge = 41;
constexpr int32_t kCritical = 50;
constexpr int32_t kKnockbackChance = 48;
constexpr int32_t kReflectDamage = 72;
constexpr int32_t kReflectChance = 74;

class CombatHits : public CombatFixture
{
  protected:
    // Puts the victim 80 units in front of the attacker on the x axis. Its maximum health is 250
    // while its health starts at 100, so a test can tell which of the two a formula reads. A
    // repeated call replaces both pointers with newly spawned fighters.
    void Pair()
    {
        m_attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
        m_victim = Fighter("enemy", {80.0f, 0.0f, 0.0f}, "healthmax=\"250\"");
        ASSERT_TRUE(m_attacker && m_victim);
    }
    // The victim dodges everything that may be dodged.
    void AlwaysDodges(CEntity* who) { m_combatPowerups.Set(who, kDodge, AFFECT_ADD, 1.0f); }
    // A counter answers a dodged hit, so the dodge has to be certain first. The reflect entry in
    // the matching set and a reflect chance of 1 then make the counter certain too.
    void AlwaysCounters(CEntity* who)
    {
        AlwaysDodges(who);
        m_combatPowerups.m_matching.insert({who->GetHandle(), kReflectDamage});
        m_combatPowerups.Set(who, kReflectChance, AFFECT_SCALE, 1.0f);
    }
    CPhysicalEntity* m_attacker = nullptr;
    CPhysicalEntity* m_victim = nullptr;
};

// A game with a frozen clock in which just the difficulty changes, so the damage table can switch
// difficulty from row to row without any time passing.
class CDifficultyGame final : public IGame
{
  public:
    float GetGameTime() override { return 1.0f; }
    float GetFrameTime() override { return 0.0f; }
    bool IsMapLoading() override { return false; }
    uint32_t GetDifficulty() const override { return m_uDifficulty; }
    uint32_t m_uDifficulty = 0;
};
} // namespace

// The victim already carries attack id 30 and the punch has the same id, so the hit is refused and
// the health stays at 100. The attacker's trigger 3 is still raised, with the victim as the other
// party.
TEST_F(CombatHits, ARepeatedAttackIdFiresTheHitTriggerAndDoesNotLand)
{
    Pair();
    m_victim->SetLastAttackId(30);
    SAttackInfo punch = Punch(m_attacker, 10.0f, 30);
    EXPECT_FALSE(m_combat.HitVictim(m_attacker, m_victim, punch, true));
    EXPECT_FLOAT_EQ(m_victim->GetHealth(), 100.0f);
    EXPECT_EQ(m_combatPowerups.Raised(m_attacker, 3), std::vector<uint32_t>{m_victim->GetHandle()});
}

// The first punch is dodged and its 10 damage goes back to the puncher, which drops from 100 to
// 90. The counter counts as a hit made by the victim, so the victim's trigger 3 is raised with the
// attacker's handle.
TEST_F(CombatHits, DodgesAndCounters)
{
    Pair();
    AlwaysCounters(m_victim);
    SAttackInfo punch = Punch(m_attacker, 10.0f, 30);
    EXPECT_FALSE(m_combat.HitVictim(m_attacker, m_victim, punch, true));
    EXPECT_FLOAT_EQ(m_victim->GetHealth(), 100.0f) << "dodged";
    EXPECT_FLOAT_EQ(m_attacker->GetHealth(), 90.0f) << "countered with the whole damage";
    EXPECT_EQ(m_combatPowerups.Raised(m_victim, 3), std::vector<uint32_t>{m_attacker->GetHandle()});

    // The attacker counters too: its dodge of the counter is not countered back.
    AlwaysCounters(m_attacker);
    // Uses a new id, because a second punch with id 30 could be refused as a repeat before any
    // dodge is considered.
    SAttackInfo again = Punch(m_attacker, 10.0f, 60);
    EXPECT_FALSE(m_combat.HitVictim(m_attacker, m_victim, again, true));
    EXPECT_FLOAT_EQ(m_victim->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(m_attacker->GetHealth(), 90.0f);
    // Two raises on both sides: the counter that was dodged raised the victim's trigger just as
    // the landed one did, although it took no health.
    EXPECT_EQ(m_combatPowerups.Raised(m_attacker, 3).size(), 2u);
    EXPECT_EQ(m_combatPowerups.Raised(m_victim, 3).size(), 2u);
}

// ResolveHit reports the outcome and also rewrites the attack record, so each row gives the
// knockback and damage expected afterwards. A dodge clears both. A victim that is not hurt keeps
// the damage in the record, but its knockback shrinks to a magnitude of 1 with the sign kept.
TEST_F(CombatHits, ResolutionAsATable)
{
    struct SCase
    {
        const char* m_label;
        bool m_bDodges;
        bool m_bInvulnerable;
        // Type 0 is the direct kind that passes through a dodge; type 1 can be dodged.
        uint32_t m_uType;
        uint32_t m_uMods;
        float m_fDamage;
        int16_t m_sKnockback;
        int32_t m_iOutcome;
        int16_t m_sKnockbackAfter;
        float m_fDamageAfter;
    };
    const SCase cases[] = {
        {"a plain hit", false, false, 1, 0, 10.0f, 7, kHitLands, 7, 10.0f},
        {"dodged", true, false, 1, 0, 10.0f, 7, kHitDodged, 0, 0.0f},
        {"direct is never dodged", true, false, 0, 0, 10.0f, 7, kHitLands, 7, 10.0f},
        {"unblockable is never dodged", true, false, 1, kModUnblockable, 10.0f, 7, kHitLands, 7, 10.0f},
        {"no damage is never dodged", true, false, 1, 0, 0.0f, 7, kHitLands, 7, 0.0f},
        {"not hurt: -7 becomes -1", false, true, 1, 0, 10.0f, -7, kHitNotHurt, -1, 10.0f},
        {"not hurt: 7 becomes 1", false, true, 1, 0, 10.0f, 7, kHitNotHurt, 1, 10.0f},
        {"touch of death the victim does not admit", false, true, 1, 0x8000000u, 10.0f, 7, kHitNotHurt, 1,
         10.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        // New fighters for each row, so a dodge affecter or invulnerability given in one row
        // cannot leak into the next.
        Pair();
        if (c.m_bDodges) AlwaysDodges(m_victim);
        if (c.m_bInvulnerable) m_victim->SetInvulnerable(-1.0f);
        SAttackInfo attack = Punch(m_attacker, c.m_fDamage, m_combat.NextAttackId());
        attack.iAttackType = c.m_uType;
        attack.uDamageMods = c.m_uMods;
        attack.sKnockback = c.m_sKnockback;
        EXPECT_EQ(m_combat.ResolveHit(m_attacker, m_victim, attack), c.m_iOutcome);
        EXPECT_EQ(attack.sKnockback, c.m_sKnockbackAfter);
        EXPECT_FLOAT_EQ(attack.fDamage, c.m_fDamageAfter);
    }
    // A character that admits touch of death is hit through its invulnerability.
    Pair();
    m_victim->SetInvulnerable(-1.0f);
    // The same modifier bit gave kHitNotHurt in the last row of the table; this flag on the victim
    // is what changes the outcome.
    m_actors.Of(m_victim).m_bAdmitsTouchOfDeath = true;
    SAttackInfo touch = Punch(m_attacker, 10.0f, 0);
    touch.uDamageMods = 0x8000000u;
    EXPECT_EQ(m_combat.ResolveHit(m_attacker, m_victim, touch), kHitLands);
}

// With 1 added to the critical chance the roll cannot fail. The damage level goes to one above the
// victim's threshold, 3 + 1 = 4, and the damage goes from 10 to 20, leaving 80 of 100 health.
TEST_F(CombatHits, ACriticalRaisesTheLevelOverTheThresholdAndDoublesTheDamage)
{
    Pair();
    m_combatPowerups.Set(m_attacker, kCritical, AFFECT_ADD, 1.0f);
    m_actors.Of(m_victim).m_uThreshold = 3;
    SAttackInfo punch = Punch(m_attacker, 10.0f, 30);
    punch.vHitNormal = {-1.0f, 0.0f, 0.0f};
    // HitVictim writes the critical's changes into the caller's record, which is why the checks
    // below can read them from the punch.
    EXPECT_TRUE(m_combat.HitVictim(m_attacker, m_victim, punch, true));
    EXPECT_TRUE(punch.uDamageMods & kModCritical);
    EXPECT_EQ(punch.uDamageLevel, 4);
    EXPECT_FLOAT_EQ(punch.fDamage, 20.0f);
    EXPECT_FLOAT_EQ(m_victim->GetHealth(), 80.0f);
    // The critical effect plays at the hit, facing along the normal, owned by the attacker.
    bool critical = false;
    // Other effects may have been played by the same hit, so the list is searched by template name
    // rather than by position.
    for (const SFxPlayParams& r : m_effects.m_played)
        if (m_effects.Name(r.m_uTemplateId) == "base/hit/hit_critical")
        {
            critical = true;
            EXPECT_EQ(r.m_uFirstEntity, m_attacker->GetHandle());
            EXPECT_FLOAT_EQ(r.m_vDirection.x, -1.0f);
        }
    EXPECT_TRUE(critical);
}

// Records 3000 draws from the seeded stream, then seeds it again and lets RollCritical use the
// same numbers. The two runs stay in step only if a roll takes exactly one draw; a roll that took
// more or fewer would shift the sequence and soon disagree with the recorded values.
TEST_F(CombatHits, TheBareCriticalChanceIsOnePercent)
{
    Pair();
    SAttackInfo punch = Punch(m_attacker, 10.0f, 0);
    constexpr int kRolls = 3000;
    std::vector<float> draws;
    SeedRandom(99, true);
    for (int i = 0; i < kRolls; ++i)
        draws.push_back(RandomFloat(true));
    SeedRandom(99, true);
    int criticals = 0;
    for (int i = 0; i < kRolls; ++i)
    {
        const bool rolled = m_combat.RollCritical(m_attacker, m_victim, punch);
        // Strictly below 0.01 is a critical, so a draw of exactly 0.01 is not one. The assertion
        // stops at the first mismatch, since later ones would merely follow from it.
        ASSERT_EQ(rolled, draws[i] < 0.01f) << i;
        criticals += rolled;
    }
    // About 30 criticals are expected in 3000 rolls. Without this check, a seed that gave no draw
    // below the limit would let a RollCritical that is never true pass.
    EXPECT_GT(criticals, 0);
}

// A defence scale of 0 outweighs even a critical chance raised by 5. The function must leave
// before it draws, because an extra draw would shift the synced random sequence for whatever uses
// it next.
TEST_F(CombatHits, NoCriticalAgainstADefenceScaleOfZeroAndTheTimingValueIsStamped)
{
    Pair();
    m_combatPowerups.Set(m_attacker, kCritical, AFFECT_ADD, 5.0f);
    m_actors.Of(m_victim).m_stats.criticalDefScale = 0.0f;
    m_actors.Of(m_attacker).m_uTarget = m_victim->GetHandle();
    SAttackInfo punch = Punch(m_attacker, 10.0f, 0);
    const uint32_t draws = GetSyncedRandomDraws();
    EXPECT_FALSE(m_combat.RollCritical(m_attacker, m_victim, punch));
    EXPECT_EQ(GetSyncedRandomDraws(), draws) << "no roll is made";
    // The timing entry is written although no roll took place, so the stamping must not depend on
    // the roll being reached.
    ASSERT_EQ(m_actors.Of(m_attacker).m_timings.size(), 1u);
    EXPECT_EQ(m_actors.Of(m_attacker).m_timings[0].first, 29);
    // A hero victim is never hit critically.
    EXPECT_FALSE(m_combat.RollCritical(m_victim, m_attacker, punch));
}

// An ordinary victim gets a million damage plus the kill and unblockable modifiers. A victim
// marked as default target gets neither the kill nor the touch of death bit, just unblockable
// damage of a tenth of its maximum health: 250 / 10 = 25, where its current health of 100 would
// have given 10.
TEST_F(CombatHits, TouchOfDeath)
{
    Pair();
    SAttackInfo punch = Punch(m_attacker, 10.0f, 0);
    m_combat.ApplyTouchOfDeath(punch, m_victim);
    EXPECT_FLOAT_EQ(punch.fDamage, 1000000.0f);
    EXPECT_EQ(punch.uDamageMods, 0x8000000u | kModKill | kModUnblockable);

    m_actors.Of(m_victim).m_bDefaultTarget = true;
    SAttackInfo marked = Punch(m_attacker, 10.0f, 0);
    m_combat.ApplyTouchOfDeath(marked, m_victim);
    EXPECT_FLOAT_EQ(marked.fDamage, 25.0f) << "10 % of the maximum health";
    EXPECT_EQ(marked.uDamageMods, kModUnblockable);
}

// Each row passes the same number as low and high end of the roll, so the base damage is fixed and
// the row shows one adjustment at a time. A range in the expected columns is needed where the
// function draws again: a roll of 12 lies below 20 and is replaced by one between 20 and 30, while
// 35 stays.
TEST_F(CombatHits, AttackerDamageAsATable)
{
    struct SCase
    {
        const char* m_label;
        bool m_bHero;
        float m_fLow, m_fHigh; // the "mdmg_low" special value
        uint8_t m_uScale;
        uint32_t m_uDifficulty;
        float m_fRoll;
        float m_fMin, m_fMax; // expected range
    };
    const SCase cases[] = {
        {"a hero's attributes and level", true, 0, 0, 1, 1, 10.2f, 31.2f, 31.2f},
        {"difficulty 0 halves", false, 0, 0, 2, 0, 10.0f, 5.0f, 5.0f},
        {"difficulty 1 keeps", false, 0, 0, 2, 1, 10.0f, 10.0f, 10.0f},
        {"a low roll is drawn again from mdmg_low", false, 20, 30, 1, 1, 12.0f, 20.0f, 30.0f},
        {"a roll above mdmg_low stays", false, 20, 30, 1, 1, 35.0f, 35.0f, 35.0f},
        {"never above a million", false, 0, 0, 0, 1, 5e6f, 1e6f, 1e6f},
    };
    CDifficultyGame game;
    PublishGame(&game);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        // ComputeAttackDamage takes no difficulty argument; it reaches it through the published
        // game, so this has to be set before the call.
        game.m_uDifficulty = c.m_uDifficulty;
        CPhysicalEntity* attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
        SFighterData& data = m_actors.Of(attacker);
        data.m_bHeroStats = c.m_bHero;
        data.m_iKind = c.m_bHero ? 29 : 0;
        data.m_afAttributes[0] = 5.0f;
        data.m_fLevel = 10.0f;
        data.m_fLowDamage = c.m_fLow;
        data.m_fHighDamage = c.m_fHigh;
        SAttackInfo attack;
        attack.uDamageScale = c.m_uScale;
        const float d = ComputeAttackDamage(attack, attacker, c.m_fRoll, c.m_fRoll, true, false);
        EXPECT_GE(d, c.m_fMin - 1e-4f);
        EXPECT_LE(d, c.m_fMax + 1e-4f);
        // The result is both returned and stored in the record, and the two must agree.
        EXPECT_FLOAT_EQ(attack.fDamage, d);
        attacker->Remove(nullptr, 0.0f, false);
    }
    // Publishes the fixture's own object again, so that the remaining checks do not run on the
    // local game, which dies with this test.
    PublishGame(&m_hints);

    // The stat cache's bonuses widen the range; the atk_damage affecters scale and add.
    CPhysicalEntity* attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
    // The bonuses turn the range 10 to 10 into 12 to 14, with a mean of 13. Scaling comes before
    // adding: 13 * 2 + 1 = 27, where the other order would give 28.
    m_actors.Of(attacker).m_stats.minDamageBonus = 2.0f;
    m_actors.Of(attacker).m_stats.maxDamageBonus = 4.0f;
    m_combatPowerups.Set(attacker, 43, AFFECT_SCALE, 2.0f);
    m_combatPowerups.Set(attacker, 43, AFFECT_ADD, 1.0f);
    SAttackInfo attack;
    attack.uDamageScale = 0;
    // The mean of 12 and 14, doubled, plus one.
    EXPECT_FLOAT_EQ(ComputeAttackDamage(attack, attacker, 10.0f, 10.0f, true, false), 27.0f);
    // With the last argument true, the bonuses and affecters are left out and the base 10 comes
    // back.
    EXPECT_FLOAT_EQ(ComputeAttackDamage(attack, attacker, 10.0f, 10.0f, true, true), 10.0f);
}

// Chances well between 0 and 1 make the outcomes depend on the random stream, so two equal runs
// show that the synced seed alone decides them. The health of 100000 keeps the victim alive: 60
// criticals of 6 damage take just 360.
TEST_F(CombatHits, TheSameSeedGivesTheSameOutcomes)
{
    auto run = [this]
    {
        std::vector<uint32_t> outcomes;
        CPhysicalEntity* attacker = Fighter("hero", {0.0f, 0.0f, 0.0f});
        CPhysicalEntity* victim = Fighter("enemy", {80.0f, 0.0f, 0.0f}, "health=\"100000\"");
        m_combatPowerups.Set(victim, kDodge, AFFECT_ADD, 0.3f);
        m_combatPowerups.Set(attacker, kCritical, AFFECT_ADD, 0.3f);
        m_combatPowerups.Set(attacker, kKnockbackChance, AFFECT_ADD, 0.5f);
        // Seeded after the fighters are spawned, so draws made during the setup cannot move the
        // start of the sequence.
        SeedRandom(4242, true);
        for (int i = 0; i < 60; ++i)
        {
            // The ids keep rising across both runs, so no punch is refused as a repeat, and the
            // outcomes must not depend on the id.
            SAttackInfo punch = Punch(attacker, 3.0f, m_combat.NextAttackId());
            punch.sKnockback = -1;
            m_combat.HitVictim(attacker, victim, punch, true);
            // Packs one punch into a number: the two modifier bits stay in place and the no-damage
            // flag becomes bit 0, which the count below reads as a dodge.
            outcomes.push_back((punch.uDamageMods & (kModCritical | kModAutoKnockback)) | punch.bNoDamage);
        }
        return outcomes;
    };
    const std::vector<uint32_t> first = run();
    const std::vector<uint32_t> second = run();
    EXPECT_EQ(first, second);
    int dodges = 0, criticals = 0, knockbacks = 0;
    for (uint32_t o : first)
    {
        dodges += (o & 1) != 0;
        criticals += (o & kModCritical) != 0;
        knockbacks += (o & kModAutoKnockback) != 0;
    }
    // Two lists of plain hits would also be equal, so all three random outcomes must have occurred
    // at least once.
    EXPECT_GT(dodges, 0);
    EXPECT_GT(criticals, 0);
    EXPECT_GT(knockbacks, 0);
}

// The attacker's side is computed when three things hold together: the attacker is an actor, the
// caller asks for it and the record does not refuse it. Then the 10 damage becomes 30 and the
// health falls to 70; in the other rows the plain 10 leaves 90.
TEST_F(CombatHits, TheVictimsDamagePathComputesTheAttackersSide)
{
    struct SCase
    {
        const char* m_label;
        bool m_bActorAttacker;
        bool m_bCompute;
        bool m_bNoAttackerSide;
        float m_fHealthAfter;
    };
    const SCase cases[] = {
        {"an actor's damage is scaled by its character", true, true, false, 70.0f},
        {"the record asks for no attacker side", true, true, true, 90.0f},
        {"the caller asks for none", true, false, false, 90.0f},
        {"an attacker that is no actor", false, true, false, 90.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_label);
        CPhysicalEntity* attacker =
            c.m_bActorAttacker ? Fighter("hero", {0.0f, 0.0f, 0.0f}) : Prop({0.0f, 0.0f, 0.0f});
        // The stats are also filled in for the prop, so the last row fails to scale because the
        // attacker is no actor and not because numbers are missing.
        SFighterData& data = m_actors.Of(attacker);
        data.m_bHeroStats = true;
        data.m_iKind = 29;
        data.m_afAttributes[0] = 5.0f;
        data.m_fLevel = 10.0f;
        CPhysicalEntity* victim = Prop({80.0f, 0.0f, 0.0f});
        SAttackInfo punch = Punch(attacker, 10.0f, m_combat.NextAttackId());
        punch.bNoAttackerSide = c.m_bNoAttackerSide;
        victim->ReceiveDamage(punch, true, false, c.m_bCompute);
        EXPECT_FLOAT_EQ(victim->GetHealth(), c.m_fHealthAfter);
    }
}

// A hit moves the attacker's target to the victim when it is near enough: the enemy at 900 units
// leaves the target alone, the one at 80 takes it over. The punches deal 1 damage, so the victim
// is still alive for the cheat checks.
TEST_F(CombatHits, HitsRetargetTheAttackerAndTouchOfDeathComesWithItsCheat)
{
    Pair();
    CPhysicalEntity* other = Fighter("enemy", {-100.0f, 0.0f, 0.0f});
    CPhysicalEntity* distant = Fighter("enemy", {900.0f, 0.0f, 0.0f});
    m_actors.Of(m_attacker).m_uTarget = other->GetHandle();
    SAttackInfo far = Punch(m_attacker, 1.0f, m_combat.NextAttackId());
    m_combat.HitVictim(m_attacker, distant, far, true);
    EXPECT_EQ(m_actors.Of(m_attacker).m_uTarget, other->GetHandle()) << "beyond 480 units";
    SAttackInfo near = Punch(m_attacker, 1.0f, m_combat.NextAttackId());
    m_combat.HitVictim(m_attacker, m_victim, near, true);
    EXPECT_EQ(m_actors.Of(m_attacker).m_uTarget, m_victim->GetHandle());

    // Cheat 3 turns a hero's melee hits into touch of death; a blast stays a blast.
    GetCheats().SetCheatEnabled(3, true);
    SAttackInfo blast = Punch(m_attacker, 1.0f, m_combat.NextAttackId());
    blast.iAttackType = 4;
    m_combat.HitVictim(m_attacker, m_victim, blast, true);
    EXPECT_FALSE(blast.uDamageMods & kModKill);
    EXPECT_GT(m_victim->GetHealth(), 0.0f);
    SAttackInfo kick = Punch(m_attacker, 1.0f, m_combat.NextAttackId());
    kick.iAttackType = 2;
    m_combat.HitVictim(m_attacker, m_victim, kick, true);
    // The cheat switch outlives this test, so it is cleared again here. The checks below read
    // results that the kick has already left in its record and in the victim.
    GetCheats().SetCheatEnabled(3, false);
    EXPECT_TRUE(kick.uDamageMods & kModKill);
    EXPECT_TRUE(m_victim->IsDead());
}
