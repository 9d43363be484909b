// The powerups that change hits, hurt over time, defend and freeze, on the demo zone's
// hero and grunts: added damage and second hits, the instant share of health, the strike
// back, harming ticks and the burning punch, absorbing, invulnerability, invisibility,
// the freeze with its after-effect and the charged bomb.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/DefensivePowerups.h"
#include "powerups/EntityPowerups.h"
#include "powerups/HarmingPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "render/ActorMotion.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint32_t kDmgFire = 0x10000, kDmgCold = 0x40000;

using TKeys = std::vector<std::pair<const char*, const char*>>;

SAttackInfo Hit(CEntity* attacker, float damage, uint32_t damageType)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = attacker ? attacker->GetHandle() : 0;
    hit.fDamage = damage;
    hit.uDamageType = damageType;
    return hit;
}

// Raises the trigger on the entity with the hit; other is the entity the trigger names.
void Raise(CGameEntity* entity, int32_t trigger, SAttackInfo* attack, CEntity* other = nullptr)
{
    SPowerupTriggerArgs args;
    args.m_pAttack = attack;
    entity->DispatchPowerupTrigger(trigger, SPowerupHandle{}, other ? other->GetHandle() : entity->GetHandle(), 0,
                                   0, &args);
}

class PowerupHitClassesGame : public GameTest
{
  protected:
    // Its timings are those of a run from the first frame, before the start-up reset.
    bool WaitsForStartup() const override { return false; }
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        GetGameObject().ChangeActivatingHero(0, handle_str<0>("tavi"));
        m_pHero = GetGameObject().CreateHero("tavi", 0);
        ASSERT_NE(m_pHero, nullptr);
        // Created heroes wait under the floor for their start: stand this one on the floor.
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
        m_pFoe = AsActor(GetWorld()->FindEntityByName("grunt_1"));
        m_pOther = AsActor(GetWorld()->FindEntityByName("grunt_2"));
        ASSERT_TRUE(m_pFoe && m_pOther);
    }
    void TearDown() override
    {
        for (TPowerupRef& made : m_made) GetPowerupAllocation().ReleasePowerupDef(made);
        GetPopupDialog().CloseAll();
        GameTest::TearDown();
    }
    // A definition of the class with the keys, released at the end of the test.
    TPowerupRef Make(const char* keyword, const TKeys& keys)
    {
        TPowerupRef made = GetPowerupAllocation().CreatePowerupDef(handle_str<0>(keyword));
        EXPECT_TRUE(made.IsValid()) << keyword;
        if (!made.IsValid()) return made;
        for (const auto& [key, value] : keys) made.Get()->ParseKey(key, value);
        m_made.push_back(made);
        return made;
    }
    TPowerupRef Demo(const char* name)
    {
        const TPowerupRef definition = GetPowerupAllocation().FindPowerupDef(name);
        EXPECT_TRUE(definition.IsValid()) << name;
        return definition;
    }
    TAttachedRef Put(CGameEntity* carrier, const TPowerupRef& definition, CGameEntity* source, float life = 0.0f)
    {
        TAttachedRef out;
        uint32_t from = source->GetHandle();
        EXPECT_TRUE(AddPowerup(carrier, definition, &out, from, 0, false, false, life));
        return out;
    }
    void Near(CActor* actor, float dx)
    {
        const SVec3 at = m_pHero->GetOrigin();
        actor->TeleportTo({at.x + dx, at.y, at.z}, actor->GetAngles());
    }

    CActor* m_pHero = nullptr;
    CActor* m_pFoe = nullptr;
    CActor* m_pOther = nullptr;
    std::vector<TPowerupRef> m_made;
};
} // namespace

TEST_F(PowerupHitClassesGame, AddAttackGrowsTheHitOrMakesASecondOne)
{
    struct SCase
    {
        const char* m_pszName;
        TKeys m_keys;
        float m_fDistance;
        uint32_t m_uHitType, m_uHitMods;
        bool m_bSilent;
        float m_fGrownDamage; // the hit's damage afterwards
        bool m_bSecondHit;    // the victim is hurt by a second hit
    };
    const SCase cases[] = {
        {"same type grows", {{"damagePercent", "0.5"}, {"damageType", "dmg_fire"}}, 50, kDmgFire, 0, false, 15, false},
        {"other type hits again", {{"damagePercent", "0.5"}, {"damageType", "dmg_fire"}}, 50, kDmgPhysical, 0,
         false, 10, true},
        {"at 300 adds", {{"damageSum", "2"}, {"damageType", "dmg_fire"}, {"max_distance", "300"}}, 300, kDmgFire, 0,
         false, 12, false},
        {"at 301 not", {{"damageSum", "2"}, {"damageType", "dmg_fire"}, {"max_distance", "300"}}, 301, kDmgFire, 0,
         false, 10, false},
        {"no extra", {{"damagePercent", "0"}, {"damageType", "dmg_fire"}}, 50, kDmgFire, 0, false, 10, false},
        {"0.2 adds 1", {{"damagePercent", "0.02"}, {"damageType", "dmg_fire"}}, 50, kDmgFire, 0, false, 11, false},
        {"bit 31 untouched", {{"damagePercent", "0.5"}, {"damageType", "dmg_fire"}}, 50, kDmgFire, 0x80000000u,
         false, 10, false},
        {"silent untouched", {{"damagePercent", "0.5"}, {"damageType", "dmg_fire"}}, 50, kDmgFire, 0, true, 10,
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        const TAttachedRef added = Put(m_pHero, Make("add_attack", c.m_keys), m_pHero);
        ASSERT_TRUE(added.IsValid());
        Near(m_pFoe, c.m_fDistance);
        m_pFoe->SetHealth(m_pFoe->GetMaxHealth());
        const float health = m_pFoe->GetHealth();
        SAttackInfo hit = Hit(m_pHero, 10.0f, c.m_uHitType);
        hit.uDamageMods = c.m_uHitMods;
        hit.bSilent = c.m_bSilent;
        Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
        EXPECT_FLOAT_EQ(hit.fDamage, c.m_fGrownDamage);
        EXPECT_EQ(m_pFoe->GetHealth() < health, c.m_bSecondHit);
        RemovePowerup(m_pHero, added);
    }
    // With mirror the victim strikes the carrier.
    Near(m_pFoe, 50.0f);
    const TAttachedRef mirror =
        Put(m_pHero, Make("add_attack", {{"damageSum", "3"}, {"damageType", "dmg_fire"}, {"mirror", "true"}}), m_pHero);
    const float heroHealth = m_pHero->GetHealth();
    SAttackInfo hit = Hit(m_pHero, 10.0f, kDmgFire);
    Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
    EXPECT_FLOAT_EQ(hit.fDamage, 10.0f);
    EXPECT_LT(m_pHero->GetHealth(), heroHealth);
    RemovePowerup(m_pHero, mirror);
}

TEST_F(PowerupHitClassesGame, InstantPercentAndTheStrikeBack)
{
    Near(m_pFoe, 50.0f);
    SCharacterRecord* record = m_pFoe->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const float danger = record->m_fDangerRating;
    struct SCase
    {
        const char* m_pszChance;
        const char* m_pszPercent;
        float m_fDanger;
        bool m_bFires, m_bKill;
    };
    const SCase cases[] = {
        {"1", "0.5", 5.0f, true, false}, {"0", "0.5", 5.0f, false, false},
        {"1", "1", 5.0f, true, true},    {"1", "0.5", 50.0f, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszChance) + " " + c.m_pszPercent);
        record->m_fDangerRating = c.m_fDanger;
        const TAttachedRef share =
            Put(m_pHero, Make("atk_instant_pct", {{"chance", c.m_pszChance}, {"percent", c.m_pszPercent}}), m_pHero);
        SAttackInfo hit = Hit(m_pHero, 2.0f, kDmgPhysical);
        const float expected = c.m_bFires ? 2.0f + std::stof(c.m_pszPercent) * m_pFoe->GetHealth() + 1.0f : 2.0f;
        Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
        EXPECT_FLOAT_EQ(hit.fDamage, expected);
        EXPECT_EQ((hit.uDamageMods & kModKill) != 0, c.m_bKill);
        RemovePowerup(m_pHero, share);
    }
    record->m_fDangerRating = danger;
    // "selfonly" strikes the carrier at once for its source.
    const float before = m_pFoe->GetHealth();
    Put(m_pFoe, Make("atk_instant_pct", {{"percent", "0.25"}, {"selfonly", "true"}}), m_pHero);
    EXPECT_LT(m_pFoe->GetHealth(), before);

    // The thorns answer one attacker once a second, another attacker at once, and never
    // answer an answer.
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth());
    m_pOther->SetHealth(m_pOther->GetMaxHealth());
    Near(m_pOther, 60.0f);
    const TPowerupRef thorns = Demo("demo_thorns");
    Put(m_pHero, thorns, m_pHero);
    auto attack = [&](CActor* attacker) {
        const float health = attacker->GetHealth();
        SAttackInfo hit = Hit(attacker, 4.0f, kDmgPhysical);
        Raise(m_pHero, kPowerupHurtAttempt, &hit);
        return attacker->GetHealth() < health;
    };
    EXPECT_TRUE(attack(m_pFoe));
    EXPECT_FALSE(attack(m_pFoe)) << "within the second";
    EXPECT_TRUE(attack(m_pOther));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.05f));
    EXPECT_TRUE(attack(m_pOther));
    EXPECT_TRUE(attack(m_pFoe)) << "a second later";
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.05f));
    // A foe with thorns of its own: the answer to the hero's answer is silent.
    Put(m_pFoe, thorns, m_pFoe);
    const float heroHealth = m_pHero->GetHealth();
    SAttackInfo hit = Hit(m_pFoe, 4.0f, kDmgPhysical);
    Raise(m_pHero, kPowerupHurtAttempt, &hit);
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), heroHealth);
}

TEST_F(PowerupHitClassesGame, HarmingTicks)
{
    // Intervals: 3 a second by default, 0 gives 0.33 s, 4 gives 0.25 s.
    struct SInterval
    {
        const char* m_pszRate;
        float m_fInterval;
    };
    for (const SInterval& c : {SInterval{"3", 1.0f / 3.0f}, SInterval{"0", 0.33f}, SInterval{"4", 0.25f}})
    {
        CPUHarming* harming =
            PowerupCast<CPUHarming>(*Make("harming", {{"attacks_per_second", c.m_pszRate}}).Get());
        ASSERT_NE(harming, nullptr);
        EXPECT_FLOAT_EQ(harming->GetInterval(), c.m_fInterval) << c.m_pszRate;
    }

    // Permanent {10, 10} at 2 a second: 5 a tick.
    const TPowerupRef permanent =
        Make("harming", {{"life", "-"}, {"damage", "10"}, {"attacks_per_second", "2"}, {"damageType", "dmg_fire"}});
    const float full = m_pFoe->GetMaxHealth();
    m_pFoe->SetHealth(full);
    const TAttachedRef burning = Put(m_pFoe, permanent, m_pHero);
    ASSERT_TRUE(burning.IsValid());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.15f));
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), full - 5.0f);
    // While a popup is open a due tick deals nothing, but the tick time moves on.
    GetPopupDialog().Show();
    burning.Get()->SetClassFloat(GetGameTime() - 1.0f);
    permanent.Get()->Update(burning);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), full - 5.0f);
    EXPECT_FLOAT_EQ(burning.Get()->GetClassFloat(), GetGameTime() + 0.5f);
    GetPopupDialog().CloseAll();
    RemovePowerup(m_pFoe, burning);

    // Self-applied: no damage, but the bleed counts and the fire tints.
    const TPowerupRef bleed = Demo("demo_bleed");
    const float heroHealth = m_pHero->GetHealth();
    const TAttachedRef own = Put(m_pHero, bleed, m_pHero);
    EXPECT_EQ(m_pHero->GetBleedCount(), 1);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), heroHealth);
    RemovePowerup(m_pHero, own);
    EXPECT_EQ(m_pHero->GetBleedCount(), 0);

    // "hurt_ai" false spares the AI-driven grunt but not the player's hero.
    const TPowerupRef spare = Make("harming", {{"life", "-"}, {"damage", "10"}, {"hurt_ai", "false"}});
    m_pFoe->SetHealth(full);
    Put(m_pFoe, spare, m_pHero);
    Put(m_pHero, spare, m_pFoe);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), full);
    EXPECT_LT(m_pHero->GetHealth(), heroHealth);

    // A timed one spreads its damage over its life: 30 over 1 s is 10 a tick (0.4 s
    // apart), and the last tick, 0.1 s before the end, deals only 3. A delayed damage of 0
    // is refused.
    m_pOther->SetHealth(m_pOther->GetMaxHealth());
    Put(m_pOther, Make("harming", {{"life", "1"}, {"damage", "30"}}), m_pHero);
    std::vector<float> drops;
    for (float last = m_pOther->GetHealth(), end = GameSeconds() + 1.2f; GameSeconds() < end;)
    {
        ASSERT_TRUE(Frame());
        if (m_pOther->GetHealth() < last) drops.push_back(last - m_pOther->GetHealth());
        last = m_pOther->GetHealth();
    }
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_FLOAT_EQ(drops[0], drops[1]);
    EXPECT_LT(drops[2], drops[0] * 0.5f) << "a third of a tick's share";
    m_pOther->SetHealth(m_pOther->GetMaxHealth());
    const TAttachedRef delayed = Put(m_pOther, Make("delayed_damage", {{"damageAmount", "0"}, {"life", "5"}}), m_pHero);
    RemovePowerup(m_pOther, delayed);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_FLOAT_EQ(m_pOther->GetHealth(), m_pOther->GetMaxHealth());
    const TAttachedRef real = Put(m_pOther, Make("delayed_damage", {{"damageAmount", "7"}, {"life", "5"}}), m_pHero);
    RemovePowerup(m_pOther, real);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_LT(m_pOther->GetHealth(), m_pOther->GetMaxHealth());
}

TEST_F(PowerupHitClassesGame, TheGruntsBurningPunchSetsTheHeroBurning)
{
    // Its AI off, and the brutes' by the hero's place, so that only the burn hurts the hero
    // after the punch.
    m_pFoe->SetAiControlled(false);
    for (const char* name : {"marsh_brute_1", "marsh_brute_2"})
        AsActor(GetWorld()->FindEntityByName(name))->SetAiControlled(false);
    Near(m_pFoe, 40.0f);
    Put(m_pFoe, Demo("demo_burning_punch"), m_pFoe);
    const float health = m_pHero->GetHealth();
    // The grunt's punch lands through the combat system's hit on the hero.
    SAttackInfo punch = Hit(m_pFoe, 3.0f, kDmgPhysical);
    punch.iAttackType = 1;
    punch.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pFoe, m_pHero, punch, true);
    TAttachedRef burn;
    ASSERT_TRUE(FindPowerupByName(m_pHero, "demo_burn", &burn) && burn.IsValid());
    // (The hit's pale flash shows over it for the moment.)
    EXPECT_NE(m_pHero->GetRenderEffects() & CPUHarming::kTintFire, 0u) << "the fire tint is on";
    EXPECT_LT(m_pHero->GetHealth(), health) << "the punch itself";
    // Ticks 0.4 s apart over its 2 s life, deal its 6 damage in all.
    const float punched = m_pHero->GetHealth();
    std::vector<float> ticks;
    float last = punched;
    const float start = GameSeconds();
    while (GameSeconds() < start + 2.3f)
    {
        ASSERT_TRUE(Frame());
        if (m_pHero->GetHealth() < last)
        {
            ticks.push_back(GameSeconds() - start);
            last = m_pHero->GetHealth();
        }
    }
    ASSERT_GE(ticks.size(), 4u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.4f, 0.051f) << i;
    EXPECT_NEAR(punched - m_pHero->GetHealth(), 6.0f, 1.5f);
    EXPECT_FALSE(burn.IsValid());
    EXPECT_EQ(m_pHero->UpdateModel(0, 0) & CPUHarming::kTintFire, 0u) << "the tint goes with it";
}

TEST_F(PowerupHitClassesGame, DefensivePowerups)
{
    // Absorb a quarter: 3 of a 10 hit, 1 of a 3 hit.
    const TPowerupRef shield = Demo("demo_absorb_shield");
    Put(m_pHero, shield, m_pHero);
    for (const auto& [damage, gain] : {std::pair{10.0f, 3.0f}, std::pair{3.0f, 1.0f}})
    {
        m_pHero->SetHealth(m_pHero->GetMaxHealth() - 20.0f);
        const float health = m_pHero->GetHealth();
        SAttackInfo hit = Hit(m_pFoe, damage, kDmgPhysical);
        Raise(m_pHero, kPowerupHurt, &hit);
        EXPECT_FLOAT_EQ(m_pHero->GetHealth(), health + gain) << damage;
    }
    // With "critical" a plain hit absorbs nothing.
    const TAttachedRef critical = Put(m_pFoe, Make("absorb", {{"damagePercent", "0.5"}, {"critical", "true"}}), m_pFoe);
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth() - 20.0f);
    const float foeHealth = m_pFoe->GetHealth();
    SAttackInfo plain = Hit(m_pHero, 10.0f, kDmgPhysical);
    Raise(m_pFoe, kPowerupHurt, &plain);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foeHealth);
    plain.uDamageMods = kModCritical;
    Raise(m_pFoe, kPowerupHurt, &plain);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foeHealth + 5.0f);
    RemovePowerup(m_pFoe, critical);

    // Two invulnerable powerups: removing one leaves the carrier invulnerable.
    const TPowerupRef ward = Demo("demo_ward_pickup");
    const TAttachedRef first = Put(m_pFoe, ward, m_pHero);
    const TAttachedRef second = Put(m_pFoe, Make("invulnerable", {{"life", "-"}}), m_pHero);
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    RemovePowerup(m_pFoe, first);
    EXPECT_TRUE(m_pFoe->IsInvulnerable());
    RemovePowerup(m_pFoe, second);
    EXPECT_FALSE(m_pFoe->IsInvulnerable());
    // One invulnerable without end before the powerup stays so after it.
    m_pOther->SetInvulnerable(-1.0f);
    RemovePowerup(m_pOther, Put(m_pOther, ward, m_pHero));
    EXPECT_TRUE(m_pOther->IsInvulnerable());
    m_pOther->SetInvulnerable(0.0f);

    // The stalker's cloak: hidden; with "no_hurt" a hit leaves it transparent; the flicker
    // turns faint after 1.9 s and transparent after 2.5 s; a second cloak keeps it hidden.
    const TPowerupRef cloak = Demo("demo_stalker_cloak");
    const TAttachedRef hidden = Put(m_pOther, cloak, m_pOther);
    const TAttachedRef calm = Put(m_pOther, Make("invisible", {{"no_hurt", "true"}, {"no_think", "true"}}), m_pOther);
    EXPECT_TRUE(m_pOther->IsModelHidden());
    m_pOther->SetAlpha(0.0f);
    SAttackInfo poke = Hit(m_pHero, 1.0f, kDmgPhysical);
    const float hitAt = GetGameTime();
    // Only the cloak without "no_hurt" reacts: its reference goes 1.7 s back.
    Raise(m_pOther, kPowerupHurt, &poke);
    EXPECT_NEAR(hidden.Get()->GetClassFloat(), hitAt - 1.7f, 0.001f);
    EXPECT_FLOAT_EQ(calm.Get()->GetClassFloat(), 0.0f);
    RemovePowerup(m_pOther, hidden);
    EXPECT_TRUE(m_pOther->IsModelHidden()) << "the other cloak keeps it hidden";
    RemovePowerup(m_pOther, calm);
    EXPECT_FALSE(m_pOther->IsModelHidden());
}

TEST_F(PowerupHitClassesGame, FreezeAndCharge)
{
    Near(m_pFoe, 60.0f);
    const TPowerupRef freeze = Demo("demo_freeze");
    const TAttachedRef frozen = Put(m_pFoe, freeze, m_pHero);
    ASSERT_TRUE(frozen.IsValid());
    EXPECT_TRUE(m_pFoe->IsFrozen());
    if (CModelActor* model = m_pFoe->GetModelActor())
    {
        EXPECT_TRUE(model->IsPaused()) << "every motion stands still";
    }
    // A cold hit does not shatter it.
    SAttackInfo cold = Hit(m_pHero, 2.0f, kDmgCold);
    Raise(m_pFoe, kPowerupHurt, &cold);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_TRUE(m_pFoe->IsFrozen());
    EXPECT_TRUE(frozen.IsValid());
    // The hero's next blade hit shatters it; the numbness follows for user1's 2 s.
    SAttackInfo cut = Hit(m_pHero, 2.0f, kDmgBlade);
    SAttackInfo blow = cut;
    blow.iAttackId = GetCombatSystem().NextAttackId();
    GetCombatSystem().HitVictim(m_pHero, m_pFoe, blow, true);
    EXPECT_FALSE(m_pFoe->IsFrozen());
    if (CModelActor* model = m_pFoe->GetModelActor())
    {
        EXPECT_FALSE(model->IsPaused()) << "resumed";
        EXPECT_GT(model->GetSpeed(), 0.0f) << "resumed";
    }
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FALSE(frozen.IsValid());
    TAttachedRef after;
    ASSERT_TRUE(FindPowerupByName(m_pFoe, "demo_numbness", &after) && after.IsValid());
    EXPECT_FLOAT_EQ(after.Get()->GetLife(), 2.0f);
    RemovePowerup(m_pFoe, after);

    // With "no_shatter_on_damage" a blade hit leaves it; user1 0 gives no after-effect.
    const TPowerupRef plain = Make("freeze", {{"life", "4"}, {"no_shatter_on_damage", "true"}});
    const TAttachedRef held = Put(m_pOther, plain, m_pHero);
    Raise(m_pOther, kPowerupHurt, &cut);
    EXPECT_TRUE(m_pOther->IsFrozen());
    RemovePowerup(m_pOther, held);
    EXPECT_FALSE(m_pOther->IsFrozen());

    // An heir has an after-effect of its own: releasing the source leaves it valid.
    TPowerupRef source = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("freeze"));
    TPowerupRef heir = Make("freeze", {});
    source.Get()->CopyFrom(*freeze.Get());
    heir.Get()->CopyFrom(*source.Get());
    ASSERT_TRUE(heir.Get()->GetSecondaryPowerup().IsValid());
    EXPECT_NE(heir.Get()->GetSecondaryPowerup().Get(), source.Get()->GetSecondaryPowerup().Get());
    GetPowerupAllocation().ReleasePowerupDef(source);
    EXPECT_TRUE(heir.Get()->GetSecondaryPowerup().IsValid());

    // The charged bomb: a hurt sets it off once; later hurts and the removal do not, but
    // every touch by an enemy of its source does; the carrier's other powerups still run
    // their "deactivate".
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth());
    const TAttachedRef charged = Put(m_pFoe, Demo("demo_charged_bomb"), m_pHero);
    const TAttachedRef ward = Put(m_pFoe, Demo("demo_ward_pickup"), m_pHero);
    m_pFoe->SetInvulnerable(0.0f);
    ASSERT_TRUE(charged.IsValid() && ward.IsValid());
    // A touch by the source's team, or by no team, does nothing.
    m_pFoe->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pHero->GetHandle(), 0, 0);
    EXPECT_FALSE(charged.Get()->GetClassFlag());
    SAttackInfo poke = Hit(m_pHero, 1.0f, kDmgPhysical);
    Raise(m_pFoe, kPowerupHurt, &poke);
    EXPECT_TRUE(charged.Get()->GetClassFlag());
    const float afterBlast = m_pFoe->GetHealth();
    EXPECT_LT(afterBlast, m_pFoe->GetMaxHealth());
    Raise(m_pFoe, kPowerupHurt, &poke);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), afterBlast) << "a hurt sets it off once";
    // The other grunt is of another team than the hero who gave the bomb.
    m_pFoe->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pOther->GetHandle(), 0, 0);
    EXPECT_LT(m_pFoe->GetHealth(), afterBlast) << "a touch sets it off again";
    m_pFoe->SetInvulnerable(-1.0f);
    RemovePowerup(m_pFoe, ward);
    EXPECT_FALSE(m_pFoe->IsInvulnerable()) << "deactivate still runs on the carrier";
}

TEST_F(PowerupHitClassesGame, KillCategoriesFlickerCriticalsAndShares)
{
    // The kill ring records a category only when it differs from the newest two.
    CPUBorgDefense::SRecentKillCategories& ring = CPUBorgDefense::RecentKillCategories();
    const CPUBorgDefense::SRecentKillCategories saved = ring;
    ring = {};
    const TPowerupRef learner = Make("borg_defense", {{"num_resistances", "2"}, {"combat_node", "attack1"}});
    for (uint32_t type : {kDmgFire, 0x8000u, kDmgFire, kDmgCold})
    {
        SAttackInfo kill = Hit(m_pHero, 5.0f, type);
        learner.Get()->OnDeath(TAttachedRef{}, &kill);
    }
    // fire (3), energy (2); fire again is among the newest two, and cold (3) too.
    EXPECT_EQ(ring.Newest(0), 2);
    EXPECT_EQ(ring.Newest(1), 3);
    SAttackInfo other = Hit(m_pHero, 5.0f, 0x4000000u);
    learner.Get()->OnDeath(TAttachedRef{}, &other);
    EXPECT_EQ(ring.Newest(0), 4);
    ring = saved;

    // The flicker: nothing until 1.9 s after the reference, faint until 2.5 s, then gone
    // and a new reference up to 0.6 s ahead.
    const TAttachedRef cloak = Put(m_pOther, Demo("demo_stalker_cloak"), m_pOther);
    IPowerup* cloakDef = cloak.Get()->GetDefinition().Get();
    struct SStep
    {
        float m_fAge, m_fLow, m_fHigh;
    };
    for (const SStep& step : {SStep{1.8f, 0.7f, 0.7f}, SStep{1.95f, 0.1f, 0.2f}, SStep{2.6f, 0.0f, 0.0f}})
    {
        m_pOther->SetAlpha(0.7f);
        cloak.Get()->SetClassFloat(GetGameTime() - step.m_fAge);
        cloakDef->Update(cloak);
        EXPECT_GE(m_pOther->GetBaseAlpha(), step.m_fLow) << step.m_fAge;
        EXPECT_LE(m_pOther->GetBaseAlpha(), step.m_fHigh) << step.m_fAge;
    }
    EXPECT_GE(cloak.Get()->GetClassFloat(), GetGameTime());
    EXPECT_LE(cloak.Get()->GetClassFloat(), GetGameTime() + 0.6f);
    RemovePowerup(m_pOther, cloak);

    // "on_critical" gives its secondary on a critical hit only with the key set.
    const TPowerupRef quiet = Demo("demo_critical_focus");
    const TPowerupRef loud = Make("on_critical", {{"call_tags_on_damage_not_attack", "true"}});
    loud.Get()->CopyFrom(*quiet.Get());
    loud.Get()->ParseKey("call_tags_on_damage_not_attack", "true");
    for (const auto& [definition, gives] : {std::pair{quiet, false}, std::pair{loud, true}})
    {
        const TAttachedRef focus = Put(m_pHero, definition, m_pHero);
        SAttackInfo plain = Hit(m_pHero, 3.0f, kDmgPhysical);
        Raise(m_pHero, kPowerupDamage, &plain, m_pFoe);
        SAttackInfo critical = plain;
        critical.uDamageMods = kModCritical;
        Raise(m_pHero, kPowerupDamage, &critical, m_pFoe);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
        TAttachedRef found;
        EXPECT_EQ(FindPowerupByName(m_pHero, "demo_critical_rush", &found), gives);
        RemovePowerup(m_pHero, focus);
        RemovePowerupsByName(m_pHero, "demo_critical_rush");
    }

    // "boost_when_shared" gives its extra only for its own powerup that shared this pass.
    const TPowerupRef boost = Make("boost_when_shared", {{"life", "-"}, {"extra_powerup_shared_tag", "demo_absorb_shield"}});
    const TAttachedRef mine = Put(m_pHero, boost, m_pHero);
    const TAttachedRef given = Put(m_pHero, boost, m_pFoe);
    for (const auto& [attached, shared, gives] :
         {std::tuple{mine, false, false}, std::tuple{given, true, false}, std::tuple{mine, true, true}})
    {
        attached.Get()->SetSharedLastUpdate(shared);
        boost.Get()->OnShared(attached);
        TAttachedRef found;
        EXPECT_EQ(FindPowerupByName(m_pHero, "demo_absorb_shield", &found), gives);
        RemovePowerupsByName(m_pHero, "demo_absorb_shield");
    }
}

TEST_F(PowerupHitClassesGame, ACriticalHitKillsAFrozenFoeAndAnEnemyTouchSetsTheChargeOff)
{
    Near(m_pFoe, 60.0f);
    const TPowerupRef brittle = Make("freeze", {{"life", "4"}, {"die_on_critical", "true"}, {"no_shatter_on_damage", "true"}});
    const TAttachedRef frozen = Put(m_pFoe, brittle, m_pHero);
    ASSERT_TRUE(frozen.IsValid());
    SAttackInfo plain = Hit(m_pHero, 1.0f, kDmgBlade);
    Raise(m_pFoe, kPowerupHurt, &plain);
    EXPECT_GT(m_pFoe->GetHealth(), 0.0f);
    SAttackInfo critical = plain;
    critical.uDamageMods = kModCritical;
    Raise(m_pFoe, kPowerupHurt, &critical);
    EXPECT_LE(m_pFoe->GetHealth(), 0.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(m_pFoe->IsFrozen()) << "a dead carrier shatters";

    // An actor of another team than the source's touches the charged carrier: it goes off.
    Near(m_pOther, 300.0f);
    const TAttachedRef charged = Put(m_pOther, Demo("demo_charged_bomb"), m_pOther);
    ASSERT_TRUE(charged.IsValid());
    m_pOther->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pOther->GetHandle(), 0, 0);
    EXPECT_FALSE(charged.Get()->GetClassFlag()) << "its own team";
    m_pOther->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pHero->GetHandle(), 0, 0);
    EXPECT_TRUE(charged.Get()->GetClassFlag());
}
