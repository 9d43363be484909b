// The actor's hit pipeline and kill rewards on actors of the demo zone: the entry rules and
// the queries as one table, the hit direction without an attacker, the lethal-hit rescue,
// the killing blow's knockback bit, the finisher chain, the low-health crossing, reflected
// copies, and the experience factor, the kill kinds and who a kill pays.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "ActorTestSupport.h"
#include "actors/ActorGrab.h"
#include "actors/ActorHit.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "combat/CombatSystem.h"
#include "game/session/GameObject.h"
#include "powerups/PowerupSystem.h"
#include "ui/hud/Hud.h"

namespace
{
// Clearing comes first so that the fields not set here (attacker, knockback, modifiers, node name)
// start from the cleared state, and tests fill in what they need afterwards. The id 0 is not held
// to the once-per-id rule: the kill reward test lands two id 0 blows on one victim.
SAttackInfo Blow(float damage, uint32_t id = 0, uint32_t type = 1)
{
    SAttackInfo attack;
    ClearAttackInfo(attack);
    attack.fDamage = damage;
    attack.iAttackId = id;
    attack.iAttackType = type;
    attack.uDamageLevel = 1;
    return attack;
}

// Notes every victim the combat system is asked to hit.
class CHitRecorder final : public CCombatSystem
{
  public:
    // The copy is stored before the base class runs, because the attack is passed by reference and
    // the base could alter it. Forwarding afterwards keeps the hit real, so a reflection of a
    // reflection would come through here as well and be recorded.
    bool HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool react) override
    {
        m_hits.push_back(attack);
        return CCombatSystem::HitVictim(attacker, victim, attack, react);
    }
    std::vector<SAttackInfo> m_hits;
};

// Every actor carries a "reflect_damage" powerup that sends back half the damage.
class CReflectingPowerups final : public IPowerupSystem
{
  public:
    // The entity is ignored, so attacker and victim both reflect. Other attributes answer false,
    // which keeps further powerup effects out of the damage sums.
    bool HasPowerupMatching(const CGameEntity*, int32_t attribute, const SAttackInfo*) override
    {
        return attribute == 71;
    }
    bool GetAffectValue(const CGameEntity*, int32_t attribute, float& out, const SAttackInfo*,
                        int32_t type) override
    {
        if (attribute != 71) return false;
        // Only the scale carries a value; the other affect types give 0. A hit of 10 therefore
        // comes back as 10 x 0.5 = 5.
        out = type == AFFECT_SCALE ? 0.5f : 0.0f;
        return true;
    }
};
} // namespace

class ActorHitTest : public ActorTest
{
  protected:
    // A failed spawn is handed back as null, so callers assert on the result before using it. Foes
    // and heroes share the line y = -460, so distances between them are differences in x.
    CActor* Foe(float x)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}, {"team", "enemy"}});
        if (actor) actor->TeleportTo({x, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // No player index or AI control is set here; tests that depend on who drives the hero set them
    // themselves.
    CActor* Hero(const char* character, float x)
    {
        CActor* actor = Spawn({{"character", character}, {"team", "hero"}});
        if (actor) actor->TeleportTo({x, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // Taking the attack by value keeps changes made in the pipeline away from the caller's copy.
    void Hit(CActor* victim, SAttackInfo attack) { victim->ReceiveDamage(attack, true, true, true); }
};

TEST_F(ActorHitTest, EntryRulesAndQueriesAsATable)
{
    // A victim of no team takes nothing.
    CActor* neutral = Spawn({{"character", "ash_grunt"}, {"team", "none"}});
    ASSERT_NE(neutral, nullptr);
    const float neutralHealth = neutral->GetHealth();
    Hit(neutral, Blow(10.0f));
    EXPECT_FLOAT_EQ(neutral->GetHealth(), neutralHealth);

    // One attack id lands once; another lands again.
    CActor* foe = Foe(0.0f);
    ASSERT_NE(foe, nullptr);
    const float health = foe->GetHealth();
    // The two blows that land below take 10 in all, so the foe is sure to be alive for the queries
    // that follow.
    ASSERT_GT(health, 20.0f);
    Hit(foe, Blow(5.0f, 700));
    Hit(foe, Blow(5.0f, 700));
    // Two blows of 5 with id 700 cost 5, not 10; the new id 730 then brings the loss to 10.
    EXPECT_FLOAT_EQ(foe->GetHealth(), health - 5.0f);
    Hit(foe, Blow(5.0f, 730));
    EXPECT_FLOAT_EQ(foe->GetHealth(), health - 10.0f);
    EXPECT_EQ(foe->GetLastAttackId(), 730u);

    struct SCase
    {
        const char* m_name;
        uint8_t m_uPose;
        uint32_t m_uType, m_uMods;
        bool m_bHits;
    };
    // Poses 1 and 3 both count as lying. A punch (type 1) or kick (type 2) misses a lying victim,
    // while a blast (type 4) hits without any modifier. The bits 0x20000 and 0x200000 each let a
    // punch through on their own.
    const SCase lying[] = {{"standing punch", 0, 1, 0, true}, {"lying punch", 1, 1, 0, false},
                           {"lying kick", 3, 2, 0, false},    {"lying punch 0x20000", 1, 1, 0x20000, true},
                           {"lying blast", 1, 4, 0, true},    {"lying finisher", 1, 1, 0x200000, true}};
    for (const SCase& c : lying)
    {
        foe->SetGroundPose(c.m_uPose);
        SAttackInfo attack = Blow(1.0f, 0, c.m_uType);
        attack.uDamageMods = c.m_uMods;
        EXPECT_EQ(foe->CanBeHitBy(attack), c.m_bHits) << c.m_name;
    }
    // Back to standing, or the plain punches below would be refused for the pose instead of the
    // rule under test.
    foe->SetGroundPose(0);

    // A hit no stronger than the victim's structure does not land, unless it kills at once.
    foe->SetDamageClass(1);
    // Blow() sets damage level 1, equal to the class just set, so equality is already too weak.
    EXPECT_FALSE(foe->CanBeHitBy(Blow(5.0f)));
    // The level is still 1 here; the damage value alone gets this hit past the structure.
    EXPECT_TRUE(foe->CanBeHitBy(Blow(kInstantKillDamage)));
    // With class 0 the level 1 blow below is stronger than the structure and can kill.
    foe->SetDamageClass(0);

    // A body can be hit for 2 s after its death, so that it flies.
    Hit(foe, Blow(1000.0f, 760));
    ASSERT_TRUE(foe->IsDead());
    EXPECT_TRUE(foe->GetKillBits() & CActor::kKillProcessed);
    EXPECT_GT(foe->GetDeathTime(), 0.0f);
    // Ids 790 and 820 have not been used before, so neither answer about the body can come from
    // the once-per-id rule.
    EXPECT_TRUE(foe->CanBeHitBy(Blow(5.0f, 790)));
    // Running 2.2 s passes the 2 s window with a margin, so the check does not hang on the exact
    // frame where it closes.
    ASSERT_TRUE(RunFor(2.2f));
    EXPECT_FALSE(foe->CanBeHitBy(Blow(5.0f, 820)));
}

TEST_F(ActorHitTest, WithoutAttackerOrDirectionTheHitPointsUp)
{
    CActor* foe = Foe(100.0f);
    ASSERT_NE(foe, nullptr);
    // With no attacker and no direction the victim's origin (here far from zero) would be
    // taken as the direction; the hit points straight up instead.
    SHitContext context;
    // Blow() leaves the attacker handle cleared, which is what makes this the case without an
    // attacker.
    CActor::BuildHitContext(context, foe, Blow(3.0f), true, true);
    EXPECT_EQ(context.pAttackerEntity, nullptr);
    EXPECT_FLOAT_EQ(context.vHitDirection.x, 0.0f);
    EXPECT_FLOAT_EQ(context.vHitDirection.y, 0.0f);
    EXPECT_FLOAT_EQ(context.vHitDirection.z, 1.0f);
    EXPECT_FLOAT_EQ(context.vReverseDirection.z, -1.0f);
    EXPECT_EQ(context.attack.hVictim, foe->GetHandle());
    EXPECT_TRUE(context.uFlagsA & SHitContext::kReact);
    // With an attacker the direction runs from it to the victim.
    CActor* other = Foe(40.0f);
    ASSERT_NE(other, nullptr);
    SAttackInfo attack = Blow(3.0f);
    attack.hAttacker = other->GetHandle();
    // The same context is filled a second time, so the upward direction and the null attacker from
    // above must be overwritten.
    CActor::BuildHitContext(context, foe, attack, true, true);
    // The attacker is at x = 40 and the victim at x = 100: the offset of 60 along +x normalises to
    // 1.
    EXPECT_NEAR(context.vHitDirection.x, 1.0f, 1e-5f);
    EXPECT_EQ(context.pAttackerActor, other);
}

TEST_F(ActorHitTest, ALethalHitOnAPlayersAiHeroIsCancelledOncePerMinute)
{
    CActor* hero = Hero("sela", 0.0f);
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(1);
    // The rescue needs both: a player's hero, and one that the AI is driving at the moment.
    hero->SetAiControlled(true);
    hero->SetHealth(10.0f);
    Hit(hero, Blow(50.0f, 900));
    // Health stays at exactly 10, so the hit of 50 is dropped as a whole and not merely capped to
    // leave the hero alive.
    EXPECT_FLOAT_EQ(hero->GetHealth(), 10.0f) << "rescued";
    EXPECT_TRUE(hero->IsInvulnerable()) << "for 5 s";
    const float rescued = GameSeconds();
    // The stored time is the moment from which another rescue is possible, not the moment of the
    // last one.
    EXPECT_NEAR(hero->GetLastChanceTime(), rescued + 60.0f, 0.05f);
    // 5.5 s outlasts the invulnerability of 5 s but lies well inside the 60 s, so the next blow
    // meets a hero that is neither protected nor due for a rescue.
    ASSERT_TRUE(RunFor(5.5f));
    EXPECT_FALSE(hero->IsInvulnerable());
    Hit(hero, Blow(50.0f, 930));
    EXPECT_TRUE(hero->IsDead()) << "not again within 60 s";

    // The hero its player drives is not rescued (without the teleport leap).
    CActor* driven = Hero("odo", 60.0f);
    ASSERT_NE(driven, nullptr);
    driven->SetPlayerIndex(2);
    // AI control is not switched on for this hero; apart from that it is set up like the first,
    // with a player index, 10 health and a blow of 50.
    driven->SetHealth(10.0f);
    Hit(driven, Blow(50.0f, 960));
    EXPECT_TRUE(driven->IsDead());
}

TEST_F(ActorHitTest, AKillingBlowWithKnockback50GetsTheKnockbackBit)
{
    struct SCase
    {
        int16_t m_sKnockback;
        bool m_bKills, m_bBit;
    };
    // The limit of 50 is inclusive: 50 sets the bit and 49 does not. Strength alone is not enough,
    // as 80 without a kill leaves the bit clear.
    const SCase cases[] = {{50, true, true}, {49, true, false}, {80, false, false}};
    for (const SCase& c : cases)
    {
        CActor* foe = Foe(200.0f);
        ASSERT_NE(foe, nullptr);
        SAttackInfo attack = Blow(c.m_bKills ? 1000.0f : 1.0f);
        attack.sKnockback = c.m_sKnockback;
        SHitContext context;
        CActor::BuildHitContext(context, foe, attack, false, true);
        // The damage step is played by hand: build the context on the living victim, note its
        // health, lower it, then call AfterDamage with the earlier value. Reading the health after
        // SetHealth would hide the loss.
        const float before = foe->GetHealth();
        foe->SetHealth(c.m_bKills ? 0.0f : before - 1.0f);
        CActor::AfterDamage(context, before);
        EXPECT_EQ((context.attack.uDamageMods & kModAutoKnockback) != 0, c.m_bBit) << c.m_sKnockback;
    }
}

TEST_F(ActorHitTest, ThreeFinishersGiveOneFourAndEightUnits)
{
    CActor* hero = Hero("tavi", 0.0f);
    ASSERT_NE(hero, nullptr);
    hero->SetPlayerIndex(0);
    hero->SetState(CActor::kSSpecialAllowed, true);
    // One unit grows with the highest hero level: at level 10 it is (10 + 10) x 0.00033333333,
    // about 0.0067 of the special meter.
    const float unit = (float(GetCharacters().GetHighestHeroLevel()) + 10.0f) * 0.00033333333f;
    // The meter is emptied before each finisher, so the result is the gain of that one step and
    // not the running sum of the chain.
    const auto gain = [&](const char* node)
    {
        hero->SetSpecialMeter(0.0f);
        hero->AdvanceFinisherChain(handle_str<3>(node));
        return hero->GetSpecialMeter();
    };
    // Chains are counted against this starting value, so records already in use elsewhere do not
    // disturb the check.
    const int32_t inUse = GetFinisherChainsInUse();
    EXPECT_NEAR(gain("attackknockback2"), unit, 1e-6f);
    EXPECT_EQ(GetFinisherChainsInUse(), inUse + 1);
    EXPECT_NEAR(gain("attacktrip2"), 4.0f * unit, 1e-6f);
    EXPECT_NEAR(gain("popupattack2"), 8.0f * unit, 1e-6f) << "the two stored names differ";
    EXPECT_EQ(GetFinisherChainsInUse(), inUse) << "the third releases the record";
    // The third finisher above released its record, so these two start a new chain. Storing the
    // same name twice drops the third gain from 8 units to 1.
    gain("attacktrip2");
    gain("attacktrip2");
    EXPECT_NEAR(gain("popupattack2"), unit, 1e-6f) << "the two stored names are equal";
    // A hit that hurts the hero loses its chain.
    gain("attacktrip2");
    // The reset is called directly in place of a hurting hit; the next finisher then counts as the
    // first of a chain and gives 1 unit.
    hero->ResetFinisherChain();
    EXPECT_NEAR(gain("attacktrip2"), unit, 1e-6f);
    // Drops the chain that the check above has just started, so that it does not outlast the test.
    hero->ResetFinisherChain();
}

TEST_F(ActorHitTest, TheLowHealthLineIsCrossedOnlyOnce)
{
    CActor* hero = Hero("sela", 0.0f);
    CActor* foe = Foe(100.0f);
    ASSERT_TRUE(hero && foe);
    struct SCase
    {
        CActor* m_pVictim;
        float m_fStart, m_fNow;
        bool m_bCrosses;
    };
    // Values are shares of maximum health. Falling from 0.5 to 0.3 crosses and to 0.4 does not, so
    // the line lies between them. A victim already below it does not cross again, a fall to 0 is a
    // death and not a crossing, and a foe has no such line.
    const SCase cases[] = {{hero, 0.5f, 0.3f, true},
                           {hero, 0.3f, 0.2f, false},
                           {hero, 0.5f, 0.4f, false},
                           {hero, 0.5f, 0.0f, false},
                           {foe, 0.5f, 0.3f, false}};
    for (const SCase& c : cases)
    {
        SHitContext context;
        const float limit = c.m_pVictim->GetMaxHealth();
        c.m_pVictim->SetHealth(c.m_fStart * limit);
        // The context has to be built between the two SetHealth calls: it holds the health before
        // the hit, and the crossing is judged against what the victim has afterwards.
        CActor::BuildHitContext(context, c.m_pVictim, Blow(1.0f), false, true);
        c.m_pVictim->SetHealth(c.m_fNow * limit);
        EXPECT_EQ(CrossesLowHealth(context), c.m_bCrosses) << c.m_fStart << " " << c.m_fNow;
    }
}

TEST_F(ActorHitTest, AReflectedCopyIsNeverReflectedAgain)
{
    CActor* attacker = Foe(0.0f);
    CActor* victim = Hero("sela", 30.0f);
    ASSERT_TRUE(attacker && victim);
    CHitRecorder combat;
    CReflectingPowerups powerups;
    IPowerupSystem* previous = GetPowerupSystem();
    SetCombatSystem(&combat);
    SetPowerupSystem(&powerups);
    SAttackInfo attack = Blow(10.0f, 1200);
    // Without an attacker handle there would be nobody to send the damage back to.
    attack.hAttacker = attacker->GetHandle();
    Hit(victim, attack);
    // Both systems are taken out before the checks. A failing ASSERT leaves the function at once,
    // and the globals would then point at local objects that are gone.
    SetPowerupSystem(previous);
    SetCombatSystem(nullptr);
    // The victim sent half back once; the attacker, reflecting too, did not send the copy on.
    ASSERT_EQ(combat.m_hits.size(), 1u);
    // Hit() calls ReceiveDamage directly and does not pass through HitVictim, so the first blow is
    // not in the list and its single entry is the reflected copy.
    const SAttackInfo& copy = combat.m_hits[0];
    EXPECT_EQ(copy.hAttacker, victim->GetHandle());
    EXPECT_FLOAT_EQ(copy.fDamage, 5.0f);
    EXPECT_TRUE(copy.bCounter);
    EXPECT_TRUE(copy.uDamageMods & 0x80000u);
}

// A plain TEST is enough, as the function works on numbers alone and needs no zone or actors.
TEST(ActorKillRewards, ExperienceFactorAsATable)
{
    struct SCase
    {
        uint32_t m_uAmount;
        float m_fFactor;
        uint32_t m_uExpected;
    };
    // The factor is cut to whole 4096ths and the product is cut again: 100 x 3276 / 4096 = 79.98
    // gives 79, and 25 x 3276 / 4096 = 19.99 gives 19. Whole factors such as 1 and 3 are exact.
    const SCase cases[] = {
        {100, 0.8f, 79},                  // 0.8 rounds down to 3276/4096
        {25, 0.8f, 19},                   //
        {1000, 1.0f, 1000},               //
        {7, 3.0f, 21},                    //
        {0xFFFF0000u, 2.0f, 0xFFFF0000u}, // too large to scale: kept as it was
        {100, 0.0f, 0},                   // a factor of 0 or below gives 0
        {100, -0.25f, 0},                 //
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ScaleExperience(c.m_uAmount, c.m_fFactor), c.m_uExpected)
            << c.m_uAmount << " " << c.m_fFactor;
}

TEST_F(ActorHitTest, KillKindsAsATable)
{
    CActor* foe = Foe(0.0f);
    ASSERT_NE(foe, nullptr);
    struct SCase
    {
        const char* m_node;
        uint32_t m_uMods;
        int32_t m_iKind;
    };
    // The rows fix the precedence: bit 0x80000000 wins over a grab node, a grab node wins over the
    // weapon bit 0x40000, and a blow with none of these is kind 0. "GrabSlam" and "grab_throw"
    // both count as grabs despite the different case.
    const SCase cases[] = {{"attack1", 0, 0},
                           {"GrabSlam", 0, 1},
                           {"attack1", 0x40000, 2},
                           {"grab_throw", 0x40000, 1},
                           {"grab_throw", 0x80000000u, 3}};
    for (const SCase& c : cases)
    {
        SAttackInfo attack = Blow(1.0f);
        attack.hNodeName = handle_str<3>(c.m_node).value();
        attack.uDamageMods = c.m_uMods;
        EXPECT_EQ(GetKillKind(foe, attack), c.m_iKind) << c.m_node;
    }

    // A victim still flying from a throw: a grab kill, even by a weapon, unless a power
    // threw or killed it, and only while the knock runs.
    ASSERT_NE(foe->GetCombatState(), nullptr);
    // The knock state stays set for the whole table; the time given to SetSlowedUntil decides
    // whether the knock still runs. One second ahead means flying, one second ago means over, even
    // with the state still set.
    foe->GetCombatState()->m_uKnockState = 0x08;
    const struct
    {
        const char* m_name;
        uint32_t m_uMods;
        bool m_bPower;
        float m_fKnockLeft;
        int32_t m_iKind;
    } thrown[] = {{"thrown", 0, false, 1.0f, 1},
                  {"thrown, by a weapon", 0x40000, false, 1.0f, 1},
                  {"thrown, killed by a power", 0, true, 1.0f, 0},
                  {"the knock is over", 0, false, -1.0f, 0}};
    for (const auto& c : thrown)
    {
        foe->SetSlowedUntil(GameSeconds() + c.m_fKnockLeft);
        SAttackInfo attack = Blow(1.0f);
        // "attack1" alone gives kind 0 in the table above, so a 1 here can only come from the
        // knock.
        attack.hNodeName = handle_str<3>("attack1").value();
        attack.uDamageMods = c.m_uMods;
        attack.bFromPower = c.m_bPower;
        EXPECT_EQ(GetKillKind(foe, attack), c.m_iKind) << c.m_name;
    }
    foe->GetCombatState()->m_uKnockState = 0;
}

TEST_F(ActorHitTest, NoGrabOfAThrownSeizedOrInputlessBody)
{
    CActor* foe = Foe(0.0f);
    ASSERT_NE(foe, nullptr);
    ASSERT_NE(foe->GetCombatState(), nullptr);
    // The foe has to be grabbable to begin with, or the refusals below would prove nothing about
    // the states being set.
    ASSERT_TRUE(foe->CanBeGrabbedBy(0, false));
    const struct
    {
        const char* m_name;
        // Lambdas without captures convert to this plain function pointer. Each must undo with
        // false exactly what it set with true, as all cases share one foe.
        void (*m_pSet)(CActor*, bool);
    } cases[] = {
        {"flying from a throw",
         [](CActor* a, bool on) {
             // The knock state and a time still ahead are set together, since the state alone does
             // not count once its time has run out.
             a->GetCombatState()->m_uKnockState = on ? 0x08 : 0;
             a->SetSlowedUntil(on ? GetGameTime() + 1.0f : 0.0f);
         }},
        {"seized as a grab victim",
         [](CActor* a, bool on) { SetGrabBits(a->GetHandle(), grab_state::kGrabbed, on); }},
        {"its input cut off", [](CActor* a, bool on) { a->SetState(CActor::kSInputIgnored, on); }},
    };
    for (const auto& c : cases)
    {
        c.m_pSet(foe, true);
        EXPECT_FALSE(foe->CanBeGrabbedBy(0, false)) << c.m_name;
        c.m_pSet(foe, false);
        // Checking again after clearing ties the refusal to this one state and shows that nothing
        // is carried into the next case.
        EXPECT_TRUE(foe->CanBeGrabbedBy(0, false)) << c.m_name;
    }
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class ActorHitCrowdTest : public ActorHitTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(ActorHitCrowdTest, AKillPaysTheHeroesOnlyWhenAHeroMadeIt)
{
    // The grunt's "xpaward" 40 is paid as 40 x 0.8 = 31 (in fixed point) to each living hero.
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    // The hero is made through the game object, after its slot was given the same name, because
    // the test needs a stat record whose experience can be read.
    CActor* hero = game.CreateHero("tavi", 0);
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    struct SCase
    {
        const char* m_name;
        bool m_bHeroAttacker, m_bEnemyAttacker, m_bHeroHitJustBefore;
        uint32_t m_uPaid;
    };
    // The third row shows that a kill without an attacker is credited to a hero who hit the victim
    // just before; the same hazard without that hit pays nothing. The 31 comes from 40 x 3276 /
    // 4096 = 31.99, cut down.
    const SCase cases[] = {{"a hero's kill", true, false, false, 31},
                           {"an enemy's kill", false, true, false, 0},
                           {"a hazard after a hero's hit", false, false, true, 31},
                           {"a hazard alone", false, false, false, 0}};
    for (const SCase& c : cases)
    {
        // Each case needs a fresh victim, and the bystander of each earlier case stays in the
        // zone. With the last foe that makes nine spawned besides the hero, hence the fixture
        // without zone enemies.
        CActor* foe = Foe(40.0f);
        CActor* other = Foe(80.0f);
        ASSERT_TRUE(foe && other);
        if (c.m_bHeroHitJustBefore)
        {
            SAttackInfo touch = Blow(1.0f, 0);
            touch.hAttacker = hero->GetHandle();
            Hit(foe, touch);
        }
        // Read after the light touch, so that the difference covers the killing blow alone.
        const uint32_t before = record->m_pStats->GetExperience();
        const int32_t shown = GetHud().GetFrames().GetRewardTotal();
        GetHud().ShowReward(0, 0);
        SAttackInfo blow = Blow(1000.0f);
        // With neither flag set the handle is 0, which stands for a hazard that has no attacker.
        blow.hAttacker = c.m_bHeroAttacker ? hero->GetHandle() : c.m_bEnemyAttacker ? other->GetHandle() : 0;
        Hit(foe, blow);
        ASSERT_TRUE(foe->IsDead()) << c.m_name;
        EXPECT_EQ(record->m_pStats->GetExperience() - before, c.m_uPaid) << c.m_name;
        // The reward goes to the hero frame of the hero that earned it.
        EXPECT_EQ(uint32_t(GetHud().GetFrames().GetRewardTotal() - shown), c.m_uPaid) << c.m_name;
    }
    // An instant kill still pays.
    CActor* foe = Foe(120.0f);
    ASSERT_NE(foe, nullptr);
    const uint32_t before = record->m_pStats->GetExperience();
    SAttackInfo instant = Blow(kInstantKillDamage);
    instant.hAttacker = hero->GetHandle();
    Hit(foe, instant);
    EXPECT_TRUE(foe->IsDead());
    EXPECT_EQ(record->m_pStats->GetExperience() - before, 31u);
}

TEST_F(ActorHitTest, ExperienceSharesAsATable)
{
    // Two heroes: the attacker, and an AI-driven teammate 400 units away that gets 80 %.
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.ChangeActivatingHero(1, handle_str<0>("sela"));
    CActor* hero = game.CreateHero("tavi", 0);
    CActor* mate = game.CreateHero("sela", 1);
    ASSERT_TRUE(hero && mate);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    mate->TeleportTo({-400.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // The teammate's 80 % share is the one for an AI-driven hero, so this has to be set before the
    // first kill.
    mate->SetAiControlled(true);
    IStatsData* heroStats = hero->GetStatRecord()->m_pStats;
    IStatsData* mateStats = mate->GetStatRecord()->m_pStats;
    ASSERT_TRUE(heroStats && mateStats);

    struct SCase
    {
        const char* m_name;
        const char* m_character;
        bool m_bLeader;
        float m_fFactor;
    };
    // The bog lurker has no "xpaward": its base is the party level factor of its level.
    const SCase cases[] = {{"plain", "bog_lurker", false, 1.0f}, {"leader", "bog_lurker", true, 3.0f}};
    for (const SCase& c : cases)
    {
        CActor* foe = Spawn({{"character", c.m_character}, {"team", "enemy"}});
        ASSERT_NE(foe, nullptr);
        foe->TeleportTo({30.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        // The leader is made before its level is read below, so the expected base uses the level
        // it has when it dies.
        if (c.m_bLeader) foe->MakeLeader();
        int32_t factor = 0;
        GetCharacters().GetPartyLevelFactor(&factor, int32_t(foe->GetStatRecord()->GetEffectiveLevel()));
        // A factor of 1 would be scaled to 0 and lifted back to 1, and the plain case would no
        // longer show the scaling by 0.8.
        ASSERT_GT(factor, 1) << c.m_name;
        // The steps must keep this order, because each one cuts to a whole number. With a factor
        // of 10 a leader gives 30, then 30 x 3276 / 4096 = 23; scaling by 0.8 first would give 7
        // and then 21. A result of 0 is raised to 1 after each step.
        uint32_t base = ScaleExperience(uint32_t(factor), c.m_fFactor);
        base = ScaleExperience(base < 1 ? 1 : base, 0.8f);
        base = base < 1 ? 1 : base;
        // Experience adds up over the cases, so both starting values are read anew for each kill.
        const uint32_t heroBefore = heroStats->GetExperience(), mateBefore = mateStats->GetExperience();
        SAttackInfo blow = Blow(1000.0f);
        blow.hAttacker = hero->GetHandle();
        Hit(foe, blow);
        ASSERT_TRUE(foe->IsDead()) << c.m_name;
        EXPECT_EQ(heroStats->GetExperience() - heroBefore, base) << c.m_name;
        // The share is taken from the base already cut to a whole number: a base of 23 gives the
        // teammate 23 x 3276 / 4096 = 18, while the attacker keeps the full 23.
        EXPECT_EQ(mateStats->GetExperience() - mateBefore, ScaleExperience(base, 0.8f)) << c.m_name;
    }
}
