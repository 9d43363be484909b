// The incoming-damage stage on actors of the demo zone: the defence chain, resistances and
// their caps, special effects against "def_finisher", blocking, the invincibility cheat,
// knockback defence and fights between AI actors far from the players.
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "ActorTestSupport.h"
#include "actors/ActorHit.h"
#include "app/Cheats.h"
#include "combat/CombatSystem.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupSystem.h"
#include "simulator/Simulator.h"
#include "../core_data/DataTest.h"
#include "core/data/XmlbDocument.h"

namespace
{
// These numbers are the keys under which the tests store entries in CAffectPowerups::m_affects.
// They have to equal the attribute numbers the damage stage asks for; with a wrong key the lookup
// finds nothing and the stage sees a neutral value.
constexpr int32_t kDefKnockback = 26;
constexpr int32_t kDefDamageScope = 42;
constexpr int32_t kReflectPain = 32;
constexpr int32_t kReflectBlock = 73;

// Affects by attribute: the additive part and the multiplicative part; the stat cache is
// left as the test wrote it.
class CAffectPowerups final : public IPowerupSystem
{
  public:
    // The defaults are neutral, so an entry written as {} changes no number but still counts as
    // present. The "def_reflect_pain" step relies on that.
    struct SAffect
    {
        float fAdd = 0.0f;
        float fScale = 1.0f;
    };
    // Presence alone decides, not the value, and the entity is ignored: an entry holds for
    // attacker and victim alike.
    bool HasPowerupMatching(const CGameEntity*, int32_t attribute, const SAttackInfo*) override
    {
        return m_affects.count(attribute) != 0;
    }
    bool GetAffectValue(const CGameEntity*, int32_t attribute, float& out, const SAttackInfo*,
                        int32_t type) override
    {
        // The neutral value goes out before the lookup, so a caller that ignores the false return
        // still adds 0 or multiplies by 1. Types other than AFFECT_SCALE get the additive part.
        out = type == AFFECT_SCALE ? 1.0f : 0.0f;
        auto it = m_affects.find(attribute);
        if (it == m_affects.end()) return false;
        out = type == AFFECT_SCALE ? it->second.fScale : it->second.fAdd;
        return true;
    }
    // Left empty on purpose for these tests: a rebuild would overwrite the resistances and scales
    // they write into the cache by hand.
    void RecomputeStatCacheFor(CGameEntity*, StatCache*) override {}
    std::map<int32_t, SAffect> m_affects;
};

// Every victim has the same defence rating.
class CRatedCombat final : public CCombatSystem
{
  public:
    float GetDefenseRating(CEntity*, int32_t*, const SAttackInfo*, bool) override { return m_fRating; }
    // The hits sent back, as asked for (not delivered).
    bool HitVictim(CEntity*, CEntity*, SAttackInfo& attack, bool) override
    {
        // Stores a copy, since the caller owns the record, and reports the hit as landed without
        // touching the victim. The tests read the vector to see what would have been sent.
        m_returned.push_back(attack);
        return true;
    }
    float m_fRating = 0.0f;
    std::vector<SAttackInfo> m_returned;
};

// Builds the smallest usable record. ClearAttackInfo runs first, so the fields not set here hold
// its defaults; a test then changes only what it is about, such as hAttacker or bCounter.
SAttackInfo Blow(float damage, uint32_t type = 0x80u, uint32_t mods = 0)
{
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.fDamage = damage;
    attack.uDamageType = type;
    attack.uDamageMods = mods;
    attack.uDamageLevel = 1;
    return attack;
}
} // namespace

// Both fakes are members, so each test starts with no affects, a rating of 0 and no returned hits.
// Tests set up the fakes and the victim's cache, then call Resolve and read the outcome from the
// returned context.
class ActorDefenceTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The current system is remembered after the base SetUp has run, so TearDown puts back
        // whatever was in place at that point.
        m_previous = GetPowerupSystem();
        SetPowerupSystem(&m_powerups);
        SetCombatSystem(&m_combat);
    }
    void TearDown() override
    {
        // The global pointers must let go of the two members before the fixture is destroyed, and
        // the base TearDown then runs with the earlier powerup system. The combat system is set to
        // null, not restored.
        SetCombatSystem(nullptr);
        SetPowerupSystem(m_previous);
        ActorTest::TearDown();
    }
    CActor* Make(const char* character, const char* team, float x)
    {
        CActor* actor = Spawn({{"character", character}, {"team", team}});
        // Actors share the same y and z, so the distance between two of them is simply the
        // difference of their x values until a test teleports one.
        if (actor) actor->TeleportTo({x, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // The victim's stat cache as the test sets it, not rebuilt behind it.
    static StatCache& Cache(CActor* actor)
    {
        // The pointer is dereferenced unchecked: callers must first make sure that
        // HasStatCacheSlot is true. The result is a reference into the actor's live cache, so
        // writes take effect on the next Resolve.
        StatCache& cache = *actor->GetRawStatCache();
        cache.statusFlags &= uint8_t(~(StatCache::kStatusDirty | StatCache::kStatusReset));
        return cache;
    }
    // Runs the two steps of the stage, building the context and resolving it, without a swing or a
    // collision. The caller's record is const and stays as it was, so one record can serve several
    // calls; changed values are read from context.attack and the context's own fields.
    static SHitContext Resolve(CActor* victim, const SAttackInfo& attack, bool* landed = nullptr)
    {
        SHitContext context;
        CActor::BuildHitContext(context, victim, attack, true, true);
        const bool ok = CActor::ResolveIncomingDamage(context);
        if (landed) *landed = ok;
        return context;
    }

    CAffectPowerups m_powerups;
    CRatedCombat m_combat;
    IPowerupSystem* m_previous = nullptr;
};

TEST_F(ActorDefenceTest, TheDefenceChainAsATable)
{
    CActor* foe = Make("ash_grunt", "enemy", 0.0f);
    CActor* hero = Make("sela", "hero", 40.0f);
    ASSERT_TRUE(foe && hero);
    ASSERT_TRUE(foe->HasStatCacheSlot() && hero->HasStatCacheSlot());
    struct SCase
    {
        const char* name;
        bool bHero;
        float fDamage;
        uint32_t uType;
        float fRating;
        float fScopeScale;
        int8_t resistElemental, resistFire;
        float fExpected;
    };
    // The numbers show the order of the chain. The rating comes off before the scope multiplier:
    // (10 - 2) x 0.5 = 4, where the other order would give 3. Fire adds both resistances: 30 + 30
    // = 60 percent leaves 40 of 100. With 50 + 50 the sum of 100 percent is cut to 85, leaving 15,
    // or to 75 for the hero team, leaving 25.
    const SCase cases[] = {
        {"rating lowers a plain blow", false, 10.0f, 0x80u, 4.0f, 1.0f, 0, 0, 6.0f},
        {"bleed ignores the rating", false, 10.0f, 0x4u, 4.0f, 1.0f, 0, 0, 10.0f},
        {"radiation ignores the rating", false, 10.0f, 0x8000000u, 4.0f, 1.0f, 0, 0, 10.0f},
        {"a reduction never goes below 1 x mul", false, 0.0f, 0x80u, 0.0f, 1.0f, 0, 0, 1.0f},
        {"the scope multiplier", false, 10.0f, 0x80u, 2.0f, 0.5f, 0, 0, 4.0f},
        {"fire resistances add", false, 100.0f, 0x10000u, 0.0f, 1.0f, 30, 30, 40.0f},
        {"capped at 0.85 for others", false, 100.0f, 0x10000u, 0.0f, 1.0f, 50, 50, 15.0f},
        {"capped at 0.75 for the hero team", true, 100.0f, 0x10000u, 0.0f, 1.0f, 50, 50, 25.0f},
        {"the instant kill ignores the resistance", false, kInstantKillDamage, 0x10000u, 5.0f, 1.0f, 50, 50,
         kInstantKillDamage},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActor* victim = c.bHero ? hero : foe;
        m_combat.m_fRating = c.fRating;
        m_powerups.m_affects.clear();
        // The entry is made only for a row with a real multiplier, so the other rows also cover
        // the path where no such affect exists.
        if (c.fScopeScale != 1.0f) m_powerups.m_affects[kDefDamageScope] = {0.0f, c.fScopeScale};
        StatCache& cache = Cache(victim);
        // Slots 4 and 7 both count against damage type 0x10000, which is why the fire rows fill
        // the two of them. Values are whole percentages.
        cache.resistances[4] = c.resistElemental;
        cache.resistances[7] = c.resistFire;
        bool landed = false;
        const SHitContext context = Resolve(victim, Blow(c.fDamage, c.uType), &landed);
        EXPECT_TRUE(landed);
        EXPECT_FLOAT_EQ(context.attack.fDamage, c.fExpected);
        // The damage is kept in two places, the context's copy of the record and the context
        // itself, and for a hit that is not blocked they must agree.
        EXPECT_FLOAT_EQ(context.fDamage, c.fExpected);
        cache.resistances[4] = cache.resistances[7] = 0;
    }
    // A reaction class is not simply the damage type: 0x10000 maps to another bit, 0x800 (2048)
    // maps to itself, and a type of 0 falls back to 128, which is 0x80, the type of a plain blow.
    EXPECT_EQ(GetDamageReactionClass(0x10000u), 0x800000u);
    EXPECT_EQ(GetDamageReactionClass(0x800u), 2048u);
    EXPECT_EQ(GetDamageReactionClass(0), 128u);
}

TEST_F(ActorDefenceTest, ResistanceAndFinisherDefenceDecideTheSpecialEffects)
{
    CActor* foe = Make("ash_grunt", "enemy", 0.0f);
    ASSERT_TRUE(foe && foe->HasStatCacheSlot());
    StatCache& cache = Cache(foe);
    const uint32_t effects = kModAutoKnockback | kModStun | kModImmobilize;

    // A resistance above 0.7 cancels every effect and the slow, yet the hit still hurts.
    cache.resistances[0] = 80;
    SHitContext context = Resolve(foe, Blow(50.0f, 0x80u, effects));
    EXPECT_EQ(context.attack.uDamageMods & 0xf8u, 0u);
    // 80 percent resistance leaves 50 x 0.2 = 10, so losing the effects does not mean losing the
    // hit.
    EXPECT_NEAR(context.fDamage, 10.0f, 1e-3f);
    EXPECT_EQ(context.uReactionClass, 128u);
    // Must go back to 0 before the next steps: a resistance this high would strip the effects
    // whatever the finisher scale says.
    cache.resistances[0] = 0;

    // "def_finisher" 1.0 lets every effect through; 0 resists them all, first the stun.
    cache.finisherDefScale = 1.0f;
    context = Resolve(foe, Blow(5.0f, 0x80u, effects));
    EXPECT_EQ(context.attack.uDamageMods & effects, effects);
    EXPECT_EQ(context.uFlagsA & SHitContext::kStunResisted, 0);
    cache.finisherDefScale = 0.0f;
    context = Resolve(foe, Blow(5.0f, 0x80u, effects));
    // This mask is one bit (0x80) narrower than the 0xf8 used for the resistance above, so the
    // check says nothing about that bit.
    EXPECT_EQ(context.attack.uDamageMods & 0x78u, 0u);
    EXPECT_NE(context.uFlagsA & SHitContext::kStunResisted, 0);
    // Back to letting effects through, so that a bit missing in the next step can be put down to
    // the slow immunity alone.
    cache.finisherDefScale = 1.0f;

    // Slow immunity drops the slow only.
    cache.statusFlags |= StatCache::kStatusSlowImmune;
    context = Resolve(foe, Blow(5.0f, 0x80u, effects));
    EXPECT_EQ(context.attack.uDamageMods & effects, effects & ~uint32_t(kModImmobilize));
    cache.statusFlags &= uint8_t(~StatCache::kStatusSlowImmune);
}

TEST_F(ActorDefenceTest, BlockingCheatKnockbackAndRefusedHits)
{
    CActor* foe = Make("ash_grunt", "enemy", 0.0f);
    CActor* hero = Make("sela", "hero", 40.0f);
    ASSERT_TRUE(foe && hero);

    // Blocking zeroes a blockable hit and strips its effects; an unblockable one hurts.
    foe->SetState(CActor::kSBlocking, true);
    SHitContext context = Resolve(foe, Blow(20.0f, 0x80u, kModAutoKnockback));
    EXPECT_FLOAT_EQ(context.fDamage, 0.0f);
    EXPECT_EQ(context.attack.uDamageMods & kModAutoKnockback, 0u);
    context = Resolve(foe, Blow(20.0f, 0x80u, kModUnblockable));
    EXPECT_FLOAT_EQ(context.fDamage, 20.0f);
    // "reflect_block_damage" throws the blocked hit back at its attacker, scaled, once.
    m_powerups.m_affects[kReflectBlock] = {2.0f, 0.5f};
    // Emptied so that the size check below counts this one blocked hit and nothing earlier.
    m_combat.m_returned.clear();
    SAttackInfo blocked = Blow(20.0f, 0x80u, kModAutoKnockback);
    blocked.hAttacker = hero->GetHandle();
    blocked.sKnockback = 40;
    context = Resolve(foe, blocked);
    EXPECT_FLOAT_EQ(context.fDamage, 0.0f);
    ASSERT_EQ(m_combat.m_returned.size(), 1u);
    // A reference into the vector, read before the next Resolve, because another stored hit could
    // move the elements.
    const SAttackInfo& back = m_combat.m_returned[0];
    EXPECT_EQ(back.hAttacker, foe->GetHandle());
    EXPECT_EQ(back.hVictim, hero->GetHandle());
    // Here the scale comes first and the flat part after it: 20 x 0.5 + 2 = 12. Adding first would
    // give 11.
    EXPECT_FLOAT_EQ(back.fDamage, 12.0f);
    EXPECT_EQ(back.sKnockback, 0);
    EXPECT_EQ(back.uDamageMods & 0x10f8u, 0u);
    EXPECT_TRUE(back.bCounter);
    // With bCounter set the same record stands for a hit that was itself thrown back. The vector
    // is not cleared, so a size still at 1 means nothing new was sent; without this rule two
    // blocking actors could return a hit to each other endlessly.
    blocked.bCounter = 1;
    Resolve(foe, blocked);
    EXPECT_EQ(m_combat.m_returned.size(), 1u) << "a copy is never thrown back again";
    m_powerups.m_affects.clear();
    // Blocking has to end here, since later steps expect foe to take damage again, for instance
    // the full 20 beside the cheat.
    foe->SetState(CActor::kSBlocking, false);

    // "def_reflect_pain": the attacker suffers the pain reaction.
    m_powerups.m_affects[kReflectPain] = {};
    SAttackInfo pained = Blow(5.0f);
    pained.hAttacker = hero->GetHandle();
    hero->SetCurrentNode(nullptr);
    const float before = GetGameTime();
    Resolve(foe, pained);
    EXPECT_GE(hero->GetLastPainTime(), before);
    // Needed beside the check above: if the game clock stood at 0, a pain time that was never
    // written would also pass as not earlier than before.
    EXPECT_GT(hero->GetLastPainTime(), 0.0f);
    m_powerups.m_affects.clear();

    // Energy damage drains the victim and feeds the attacker's energy reserve.
    hero->SetEnergyReserve(0.0f);
    SAttackInfo drain = Blow(10.0f, 0x80u, kModDrain);
    drain.hAttacker = hero->GetHandle();
    // The hit itself ends with no health damage. The reserve was emptied first, so any positive
    // value afterwards comes from this drain.
    EXPECT_FLOAT_EQ(Resolve(foe, drain).fDamage, 0.0f);
    EXPECT_GT(hero->Extras().m_fEnergyReserve, 0.0f);

    // "def_knockback" takes its flat part off, then scales.
    m_powerups.m_affects[kDefKnockback] = {5.0f, 0.5f};
    SAttackInfo knock = Blow(1.0f);
    knock.sKnockback = 25;
    context = Resolve(foe, knock);
    // The flat part goes first: (25 - 5) x 0.5 = 10. The result moves into the context and the
    // record's own field is cleared, so later code must read it from the context.
    EXPECT_EQ(context.sKnockback, 10);
    EXPECT_EQ(context.attack.sKnockback, 0);
    m_powerups.m_affects.clear();

    // The invincibility cheat spares heroes unless the record is unprotected.
    GetCheats().SetCheatEnabled(1, true);
    // The test switches on both enabled and active, and switches both off again at the end because
    // GetCheats returns shared state that later hits would feel.
    GetCheats().SetCheatActive(1, true);
    EXPECT_FLOAT_EQ(Resolve(hero, Blow(20.0f)).fDamage, 0.0f);
    SAttackInfo unprotected = Blow(20.0f);
    unprotected.bBaseFlagB = 1;
    EXPECT_FLOAT_EQ(Resolve(hero, unprotected).fDamage, 20.0f);
    // The counterpart on an enemy: with the cheat still on, foe takes the full 20.
    EXPECT_FLOAT_EQ(Resolve(foe, Blow(20.0f)).fDamage, 20.0f);
    GetCheats().SetCheatEnabled(1, false);
    GetCheats().SetCheatActive(1, false);

    // A hit marked for no actors, or on its own attacker, does not land.
    bool landed = true;
    // landed starts as true, so the false checked next can only have been written by Resolve.
    Resolve(foe, Blow(5.0f, 0x80u, kModNoActors), &landed);
    EXPECT_FALSE(landed);
    SAttackInfo own = Blow(5.0f);
    own.hAttacker = foe->GetHandle();
    own.bCounter = 1;
    Resolve(foe, own, &landed);
    EXPECT_FALSE(landed);
    // Nothing but this flag differs from the refused hit just before, so it alone lets an actor
    // hit itself.
    own.bAllowSelf = 1;
    Resolve(foe, own, &landed);
    EXPECT_TRUE(landed);
    // A hit for victims resting on something lands only on one that rests on a live entity.
    foe->SetSupport(0);
    // 0x400 is the bit that demands a support. A support of 0 means resting on nothing and the hit
    // is refused; with the living hero's handle the same blow lands.
    Resolve(foe, Blow(5.0f, 0x80u, 0x400u), &landed);
    EXPECT_FALSE(landed);
    foe->SetSupport(hero->GetHandle());
    Resolve(foe, Blow(5.0f, 0x80u, 0x400u), &landed);
    EXPECT_TRUE(landed);
    foe->SetSupport(0);
}

TEST_F(ActorDefenceTest, AiFightsFarFromThePlayersDoLittleOrNoDamage)
{
    CGame& game = GetGameObject();
    // Heroes already in the game are dropped, so that the one created next for player 0 is the one
    // distances are measured from.
    game.ClearHeroes();
    CActor* hero = game.CreateHero("sela", 0);
    CActor* attacker = Make("ash_grunt", "enemy", 0.0f);
    CActor* victim = Make("ash_grunt", "altenemy", 20.0f);
    CActor* companion = Make("ash_grunt", "hero", 40.0f);
    ASSERT_TRUE(hero && attacker && victim && companion);
    companion->SetAiControlled(true);
    // The far-fight rule concerns AI against AI, so both fighters are flagged as AI while the
    // player's hero explicitly is not.
    attacker->SetAiControlled(true);
    victim->SetAiControlled(true);
    hero->SetAiControlled(false);
    SAttackInfo attack = Blow(50.0f);
    attack.hAttacker = attacker->GetHandle();
    // The record counts as the attacker's own copy: its damage is not rolled again.
    attack.bCounter = 1;
    // Same x as the victim and 300 away in y, so the distance is exactly 300: too far, and both
    // damage and damage level drop to 0. The later move to 100 brings damage back, but at most a
    // fifth of it, 10 of 50.
    hero->TeleportTo({20.0f, -460.0f + 300.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    SHitContext context = Resolve(victim, attack);
    EXPECT_FLOAT_EQ(context.fDamage, 0.0f);
    EXPECT_EQ(context.attack.uDamageLevel, 0);
    hero->TeleportTo({20.0f, -460.0f + 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    context = Resolve(victim, attack);
    EXPECT_GT(context.fDamage, 0.0f);
    EXPECT_LE(context.fDamage, 50.0f * 0.2f);
    // A hero-team fighter measures from the hero its player drives; an AI companion that no
    // player drives takes half damage wherever the players are.
    hero->TeleportTo({20.0f, -460.0f + 300.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    context = Resolve(companion, attack);
    // The hero is again about 300 away, a distance that gave the enemy victim 0, yet the companion
    // takes 50 x 0.5 = 25: distance plays no part for it.
    EXPECT_FLOAT_EQ(context.fDamage, 25.0f);
}

TEST_F(ActorDefenceTest, ADamageShieldAbsorbsAndADamageCounterCountsDown)
{
    CActor* foe = Make("ash_grunt", "enemy", 0.0f);
    ASSERT_TRUE(foe);
    // A permanent powerup whose one affecter gives its point pool.
    auto pool = [](const char* attribute, int32_t points)
    {
        // The text is compiled to the binary form that LoadFromMemory reads. A life of "-" makes
        // the powerup permanent, so it can go away only by spending its points or by being
        // removed.
        const std::vector<char> bytes = datatest::Compile(std::string("<powerup life=\"-\"><affecter attribute=\"") +
                                                          attribute + "\" level=\"" + std::to_string(points) +
                                                          "\"/></powerup>");
        XmlbDocument document;
        TPowerupRef definition = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("default"));
        if (document.LoadFromMemory("fixture", bytes.data(), int32_t(bytes.size())) && definition.IsValid())
            definition.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0);
        return definition;
    };
    const TPowerupRef shield = pool("spend_damage", 50), counter = pool("damage_counter", 100);
    ASSERT_TRUE(shield.IsValid() && counter.IsValid());
    // m_definition is a reference, so shield and counter must outlive the table. The let-through
    // column tells the two kinds apart: a shield subtracts its points from the damage, a counter
    // passes the damage on whole and only loses points. In the 49.5 row half a point is left,
    // which is too little to keep the shield.
    const struct
    {
        const char* m_name;
        const TPowerupRef& m_definition;
        float m_fPoints, m_fDamage, m_fLetThrough;
        int32_t m_iPointsLeft; // -1: the powerup is gone
    } cases[] = {
        {"a shield of 50 lets 30 of 80 through and goes", shield, 50.0f, 80.0f, 30.0f, -1},
        {"a shield of 50 takes all of 20", shield, 50.0f, 20.0f, 0.0f, 30},
        {"exactly its points spend the shield", shield, 50.0f, 50.0f, 0.0f, -1},
        {"a counter counts 30 down and takes nothing", counter, 100.0f, 30.0f, 30.0f, 70},
        {"a counter reaching 0 goes", counter, 100.0f, 100.0f, 100.0f, -1},
        {"a shield left with less than a point goes", shield, 50.0f, 49.5f, 0.0f, -1},
        {"a counter left with less than a point goes", counter, 100.0f, 99.5f, 99.5f, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        TAttachedRef attached;
        uint32_t source = foe->GetHandle();
        ASSERT_TRUE(AddPowerup(foe, c.m_definition, &attached, source, 0, false, false, 0.0f));
        ASSERT_TRUE(attached.IsValid());
        ASSERT_GT(attached.Get()->GetAmount(), 0);
        // Sets the pool directly, so each row starts from its own number whatever amount attaching
        // gave.
        attached.Get()->SetAmount(c.m_fPoints);
        const SHitContext context = Resolve(foe, Blow(c.m_fDamage));
        EXPECT_FLOAT_EQ(context.attack.fDamage, c.m_fLetThrough);
        // The reference stops being valid once the powerup is gone, which is how -1 in the table
        // is checked.
        EXPECT_EQ(attached.IsValid(), c.m_iPointsLeft >= 0);
        if (!attached.IsValid()) continue;
        EXPECT_EQ(attached.Get()->GetAmount(), c.m_iPointsLeft);
        // A surviving powerup must be taken off, or its remaining points would also act on the
        // next row's hit.
        RemovePowerup(foe, attached);
    }
    // The definitions are released last, when no row has a powerup attached any more.
    for (TPowerupRef definition : {shield, counter})
        GetPowerupAllocation().ReleasePowerupDef(definition);
}

namespace
{
// A permanent powerup made of the affecters given as XML.
TPowerupRef MakePermanent(const std::string& affecters)
{
    // The same route as the pool helper of the shield test, but the caller supplies the affecters,
    // so one powerup can carry several.
    const std::vector<char> bytes = datatest::Compile("<powerup life=\"-\">" + affecters + "</powerup>");
    XmlbDocument document;
    TPowerupRef definition = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("default"));
    // Parsing happens only after a successful load and with a valid definition. The definition is
    // returned in either case, and the caller checks it.
    if (document.LoadFromMemory("fixture", bytes.data(), int32_t(bytes.size())) && definition.IsValid())
        definition.Get()->ParseBlock(document.GetRootNode(), "sharedPowerups", 0);
    return definition;
}
} // namespace

// The attacker's vampire affects give it a share of the damage as health and a fixed gain
// of energy, never past the maxima; its "atk_stun_victim" stuns the victim for the drawn time.
TEST_F(ActorDefenceTest, AVampireAttackerDrinksTheDamageAndStunsItsVictim)
{
    CActor* foe = Make("ash_grunt", "enemy", 0.0f);
    CActor* hero = Make("sela", "hero", 40.0f);
    ASSERT_TRUE(foe && hero);
    TPowerupRef vampire =
        MakePermanent("<affecter attribute=\"atk_vampire\" affect_type=\"scale\" level=\"0.5\"/>"
                      "<affecter attribute=\"atk_vampire_energy\" level=\"15\"/>"
                      "<affecter attribute=\"atk_stun_victim\" level=\"2\"/>");
    ASSERT_TRUE(vampire.IsValid());
    TAttachedRef attached;
    uint32_t source = hero->GetHandle();
    // The powerup goes on the attacker. The fake's m_affects stays empty in this test, so the
    // gains below have to come from this attached powerup.
    ASSERT_TRUE(AddPowerup(hero, vampire, &attached, source, 0, false, false, 0.0f));

    hero->SetMaxHealth(100.0f);
    hero->SetHealth(50.0f);
    hero->SetMaxEnergy(100.0f);
    hero->SetEnergy(90.0f);
    SAttackInfo blow = Blow(20.0f);
    blow.hAttacker = hero->GetHandle();
    const SHitContext context = Resolve(foe, blow);
    ASSERT_GT(context.fDamage, 0.0f);
    // Half of the resolved damage comes back as health: if all 20 get through, 50 + 10 = 60. The
    // sum uses context.fDamage because the share is taken from what is left after defence. Energy
    // is a flat 15 instead, and 90 + 15 = 105 is cut to 100.
    EXPECT_FLOAT_EQ(hero->GetHealth(), 50.0f + 0.5f * context.fDamage);
    EXPECT_FLOAT_EQ(hero->CPhysicalEntity::GetEnergy(), 100.0f) << "the energy stops at its maximum";
    TAttachedRef stun;
    ASSERT_TRUE(FindPowerupByName(foe, "shared_stunned", &stun));
    ASSERT_TRUE(stun.IsValid());
    // The affecter's level of 2 becomes the life of the stun in seconds.
    EXPECT_FLOAT_EQ(stun.Get()->GetLife(), 2.0f);

    // The instant kill is left alone.
    hero->SetHealth(50.0f);
    SAttackInfo kill = Blow(kInstantKillDamage);
    // The hero's health was put back to 50 first, so a share of this huge damage would show at
    // once; it must still be 50 afterwards.
    kill.hAttacker = hero->GetHandle();
    Resolve(foe, kill);
    EXPECT_FLOAT_EQ(hero->GetHealth(), 50.0f);
    RemovePowerup(hero, attached);
    GetPowerupAllocation().ReleasePowerupDef(vampire);
}

TEST_F(ActorDefenceTest, ACourseBossHitsByItsCoursesDamageScale)
{
    // The demo's comic mission names the warden as its boss, with a damage scale of 1.5.
    CActor* boss = Make("ash_warden", "enemy", 0.0f);
    CActor* hero = Make("sela", "hero", 40.0f);
    ASSERT_TRUE(boss && hero);
    // With a flat rating the result would depend on the order of the steps: 10 x 1.5 - 4 = 11, but
    // (10 - 4) x 1.5 = 9. A rating of 0 keeps the ratio exact.
    m_combat.m_fRating = 0.0f;
    SAttackInfo blow = Blow(10.0f);
    blow.hAttacker = boss->GetHandle();
    const float plain = Resolve(hero, blow).attack.fDamage;
    GetSimulator().ActivateCourseForTest(2, nullptr);
    // Checks the demo data first, so a changed course file is not mistaken for a fault in the
    // damage stage.
    ASSERT_FLOAT_EQ(GetSimulator().GetBossDamageScale(), 1.5f);
    const float scaled = Resolve(hero, blow).attack.fDamage;
    GetSimulator().DeactivateForTest();
    // Without this the ratio check would mean nothing, as 0 equals 0 x 1.5.
    EXPECT_GT(plain, 0.0f);
    EXPECT_FLOAT_EQ(scaled, plain * 1.5f);
}
