// The powerups that react, take control and act in a fight, on the demo zone's hero,
// grunts and brutes: the health threshold, interaction events and the chance of a new
// powerup, stun, suspension and possession, touch damage and the vacuum, orbiting
// projectiles, berserker rage, and the apply-in-combat and change-finisher powers.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/OrbitPowerup.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/TriggerPowerups.h"
#include "powerups/StatCache.h"
#include "ui/menus/PopupDialog.h"

namespace
{
using TKeys = std::vector<std::pair<const char*, const char*>>;

SAttackInfo Hit(CEntity* attacker, float damage, uint32_t damageType = kDmgDirect)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = attacker ? attacker->GetHandle() : 0;
    hit.fDamage = damage;
    hit.uDamageType = damageType;
    hit.iAttackId = GetCombatSystem().NextAttackId();
    return hit;
}

void Raise(CGameEntity* entity, int32_t trigger, SAttackInfo* attack, CEntity* other = nullptr)
{
    SPowerupTriggerArgs args;
    args.m_pAttack = attack;
    entity->DispatchPowerupTrigger(trigger, SPowerupHandle{}, other ? other->GetHandle() : entity->GetHandle(), 0,
                                   0, &args);
}

const char* NodeName(CActor* actor)
{
    CCombatNode* node = actor->GetCurrentNode();
    return node ? node->GetName()->c_str() : "";
}

class PowerupControlGame : public GameTest
{
  protected:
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
        m_pBrute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
        ASSERT_TRUE(m_pFoe && m_pOther && m_pBrute);
    }
    void TearDown() override
    {
        GetCheats().SetCheatActive(3, false);
        GetCheats().SetCheatEnabled(3, false);
        for (TPowerupRef& made : m_made) GetPowerupAllocation().ReleasePowerupDef(made);
        GetPopupDialog().CloseAll();
        GameTest::TearDown();
    }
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
    TAttachedRef Put(CGameEntity* carrier, const TPowerupRef& definition, CGameEntity* source, float life = 0.0f,
                     uintptr_t node = 0)
    {
        TAttachedRef out;
        uint32_t from = source ? source->GetHandle() : kNoneEntityHandle;
        EXPECT_TRUE(AddPowerup(carrier, definition, &out, from, node, false, false, life));
        return out;
    }
    bool Carries(CGameEntity* entity, const char* name) { return FindPowerupByName(entity, name, nullptr); }
    void Near(CActor* actor, float dx, float dy = 0.0f)
    {
        const SVec3 at = m_pHero->GetOrigin();
        actor->TeleportTo({at.x + dx, at.y + dy, at.z}, actor->GetAngles());
    }

    CActor* m_pHero = nullptr;
    CActor* m_pFoe = nullptr;
    CActor* m_pOther = nullptr;
    CActor* m_pBrute = nullptr;
    std::vector<TPowerupRef> m_made;
};
} // namespace

// ---------------------------------------------------------------------------------------
// Trigger powerups.

TEST_F(PowerupControlGame, HealthTriggerHoldsAHitAtItsThreshold)
{
    struct SCase
    {
        const char* m_pszName;
        bool m_bStun;
        float m_fDamage;
        const char* m_pszExtra; // a demo powerup put on the carrier first
        bool m_bCheat;
        bool m_bHeld;
    };
    const SCase cases[] = {
        {"held", false, 300.0f, nullptr, false, true},
        {"held and stunned", true, 300.0f, nullptr, false, true},
        {"regeneration passes", false, 300.0f, "demo_mending", false, false},
        {"cheat 3 passes", false, 300.0f, nullptr, true, false},
        {"above the threshold untouched", false, 50.0f, nullptr, false, false},
        {"a killing blow passes", false, 1000000.0f, nullptr, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        RemovePowerupsBulk(m_pFoe, true, false);
        m_pFoe->SetMaxHealth(1000.0f);
        m_pFoe->SetHealth(600.0f);
        GetCheats().SetCheatEnabled(3, c.m_bCheat);
        GetCheats().SetCheatActive(3, c.m_bCheat);
        if (c.m_pszExtra) Put(m_pFoe, Demo(c.m_pszExtra), m_pHero);
        TKeys keys = {{"health", "0.5"}, {"life", "-"}};
        if (c.m_bStun) keys.push_back({"stun", "1"});
        Put(m_pFoe, Make("health_trigger", keys), m_pHero);
        SAttackInfo hit = Hit(m_pHero, c.m_fDamage);
        GetCombatSystem().HitVictim(m_pHero, m_pFoe, hit, true);
        if (c.m_bHeld)
            EXPECT_NEAR(m_pFoe->GetHealth(), 499.9f, 0.001f);
        else if (c.m_fDamage < 100.0f)
            EXPECT_GT(m_pFoe->GetHealth(), 500.0f);
        else
            EXPECT_LT(m_pFoe->GetHealth(), 499.0f);
        EXPECT_EQ(Carries(m_pFoe, "shared_stunned"), c.m_bStun);
    }
}

TEST_F(PowerupControlGame, HealthTriggerKeepsItsSecondaryAndNodeBelowTheThreshold)
{
    // The demo brute's threshold: at half health it enrages with its fury on.
    Put(m_pBrute, Demo("demo_boss_threshold"), m_pBrute);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    const float full = m_pBrute->GetMaxHealth();
    m_pBrute->SetHealth(full);
    EXPECT_FALSE(Carries(m_pBrute, "demo_boss_fury"));
    SAttackInfo hit = Hit(m_pHero, full);
    GetCombatSystem().HitVictim(m_pHero, m_pBrute, hit, true);
    EXPECT_NEAR(m_pBrute->GetHealth(), full * 0.5f - 0.1f, 0.001f) << "the hit stops 0.1 below the threshold";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_TRUE(Carries(m_pBrute, "demo_boss_fury"));
    EXPECT_STREQ(NodeName(m_pBrute), "boss_enrage");

    // Healed above it, the fury goes; falling again brings it back with the node.
    m_pBrute->SetHealth(full * 0.9f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_FALSE(Carries(m_pBrute, "demo_boss_fury"));
    m_pBrute->ChangeNode(m_pBrute->FindNode("idle"), true, -1);
    m_pBrute->SetHealth(full * 0.4f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_TRUE(Carries(m_pBrute, "demo_boss_fury"));
    EXPECT_STREQ(NodeName(m_pBrute), "boss_enrage");
}

TEST_F(PowerupControlGame, InteractionEventNamesAndRecords)
{
    struct SName
    {
        const char* m_pszText;
        int32_t m_iEvent;
    };
    // The misspelt hurt-attempt name of existing files and the right one fire the same event.
    const SName names[] = {{"OnActivate", 1},   {"ondeactivate", 2}, {"OnDeath", 3},          {"OnDamage", 4},
                           {"OnAttemptHit", 5}, {"OnHurtAttemt", 6}, {"OnHurtAttempt", 6},     {"OnHurt", 7},
                           {"OnHurtCritical", 8}, {"OnHurtNonCritical", 9}, {"OnNothing", 0}, {"", 0}};
    for (const SName& name : names) EXPECT_EQ(ParseTriggerName(name.m_pszText), name.m_iEvent) << name.m_pszText;
    EXPECT_EQ(ParseTriggerName(nullptr), 0);

    // The snare's fourth record is ignored; a hurt attempt hangs its bearer in the
    // interaction layer; its kill record removes it and silences its deactivation record.
    const TPowerupRef definition = Demo("demo_rope_snare");
    ASSERT_TRUE(definition.IsValid());
    CPUInteraction* interaction = PowerupCast<CPUInteraction>(*definition.Get());
    ASSERT_NE(interaction, nullptr);
    EXPECT_EQ(interaction->GetRecordCount(), 3);
    EXPECT_EQ(interaction->GetRecord(0).m_iEvent, 6);

    const TAttachedRef attached = Put(m_pFoe, definition, m_pHero);
    ASSERT_TRUE(attached.IsValid());
    SStyleSet* set = m_pFoe->GetStyleSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_uStopLayer, 5u) << "searches stay in the interaction layer";
    SAttackInfo attempt = Hit(m_pHero, 1.0f);
    Raise(m_pFoe, kPowerupHurtAttempt, &attempt);
    EXPECT_STREQ(NodeName(m_pFoe), "rope_hang");
    Raise(m_pFoe, kPowerupDamage, &attempt, m_pOther);
    EXPECT_TRUE(attached.Get()->GetClassFlag2());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(Carries(m_pFoe, "demo_rope_snare")) << "the kill record removed it";
    EXPECT_STRNE(NodeName(m_pFoe), "lever_pull") << "no deactivation record ran";
    EXPECT_EQ(set->m_uStopLayer, 6u) << "the removal reset the search";
}

TEST_F(PowerupControlGame, ChanceOfNewPowerupGivesItsSecondaryToAboutAQuarter)
{
    Put(m_pHero, Demo("demo_venom"), m_pHero);
    SeedRandom(1234, true);
    int32_t given = 0;
    constexpr int32_t kTries = 200;
    for (int32_t i = 0; i < kTries; ++i)
    {
        SAttackInfo hit = Hit(m_pHero, 1.0f);
        Raise(m_pHero, kPowerupDamage, &hit, m_pFoe);
        ASSERT_TRUE(Frame());
        if (Carries(m_pFoe, "demo_venom_mark")) ++given;
        RemovePowerupsByName(m_pFoe, "demo_venom_mark");
    }
    EXPECT_GT(given, kTries / 4 - 20);
    EXPECT_LT(given, kTries / 4 + 20);
    // A hit of 0 never gives it.
    for (int32_t i = 0; i < 20; ++i)
    {
        SAttackInfo none = Hit(m_pHero, 0.0f);
        Raise(m_pHero, kPowerupDamage, &none, m_pFoe);
    }
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Carries(m_pFoe, "demo_venom_mark"));
}

// ---------------------------------------------------------------------------------------
// Control powerups.

TEST_F(PowerupControlGame, StunLastsItsScaledLifeAndEndsOnlyWithTheLastStun)
{
    const TPowerupRef stun = Make("stunned", {{"life", "4"}});
    struct SCase
    {
        const char* m_pszName;
        CActor* m_pCarrier;
        float m_fLife;
    };
    const SCase cases[] = {{"hero: halved", m_pHero, 2.0f}, {"enemy: whole", m_pFoe, 4.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        c.m_pCarrier->ChangeNode(c.m_pCarrier->FindNode("idle"), true, -1);
        const TAttachedRef attached = Put(c.m_pCarrier, stun, m_pHero);
        ASSERT_TRUE(attached.IsValid());
        EXPECT_FLOAT_EQ(attached.Get()->GetLife(), c.m_fLife);
        EXPECT_TRUE(c.m_pCarrier->IsStunned());
        EXPECT_STREQ(NodeName(c.m_pCarrier), "stun");
        RemovePowerup(c.m_pCarrier, attached);
        EXPECT_FALSE(c.m_pCarrier->IsStunned());
        EXPECT_STREQ(NodeName(c.m_pCarrier), "idle");
    }
    // Two stuns: removing one leaves the actor stunned in its stun node.
    const TPowerupRef stacking = Make("stunned", {{"life", "4"}, {"force_stack", "true"}});
    const TAttachedRef first = Put(m_pFoe, stacking, m_pHero);
    const TAttachedRef second = Put(m_pFoe, stacking, m_pHero);
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    ASSERT_NE(first.Get(), second.Get());
    RemovePowerup(m_pFoe, first);
    EXPECT_TRUE(m_pFoe->IsStunned());
    EXPECT_STREQ(NodeName(m_pFoe), "stun");
    RemovePowerup(m_pFoe, second);
    EXPECT_FALSE(m_pFoe->IsStunned());

    // A stun defence of 0 refuses the stun.
    Put(m_pOther, Demo("demo_stone_ward"), m_pOther);
    EXPECT_FLOAT_EQ(m_pOther->GetFreshStatCache().stunFreezeDefScale, 0.0f);
    EXPECT_FALSE(stun.Get()->CanApplyTo(m_pOther->GetHandle()));
    EXPECT_TRUE(stun.Get()->CanApplyTo(m_pFoe->GetHandle()));
}

TEST_F(PowerupControlGame, SuspensionHoversAndEndsOnADamagingHitAfterItsMinimum)
{
    Near(m_pFoe, 60.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    const TAttachedRef attached = Put(m_pFoe, Demo("demo_suspend"), m_pHero);
    ASSERT_TRUE(attached.IsValid());
    EXPECT_TRUE(m_pFoe->IsSuspended());
    EXPECT_FLOAT_EQ(m_pFoe->GetMovementFactor(), 0.0f);
    EXPECT_STREQ(NodeName(m_pFoe), "suspended");
    const float hover = m_pFoe->GetHoverHeight();
    EXPECT_NEAR(hover, m_pFoe->GetOrigin().z + 36.0f, 0.01f);

    // 40 above the hover height it is pushed down at 50.
    const SVec3 at = m_pFoe->GetOrigin();
    m_pFoe->TeleportTo({at.x, at.y, hover + 40.0f}, m_pFoe->GetAngles());
    attached.Get()->GetDefinition().Get()->Update(attached);
    EXPECT_FLOAT_EQ(m_pFoe->GetVelocity().z, -50.0f);

    // Within "minsuspendtime", or with no damage, a hit does not end it.
    SAttackInfo early = Hit(m_pHero, 5.0f);
    Raise(m_pFoe, kPowerupHurt, &early);
    SAttackInfo none = Hit(m_pHero, 0.0f);
    ASSERT_TRUE(RunUntil(attached.Get()->GetStartTime() + 0.6f));
    Raise(m_pFoe, kPowerupHurt, &none);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(attached.IsValid());
    EXPECT_TRUE(m_pFoe->IsSuspended());
    SAttackInfo late = Hit(m_pHero, 5.0f);
    Raise(m_pFoe, kPowerupHurt, &late);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FALSE(attached.IsValid());
    EXPECT_FALSE(m_pFoe->IsSuspended());
    EXPECT_FLOAT_EQ(m_pFoe->GetMovementFactor(), 1.0f);
    EXPECT_STREQ(NodeName(m_pFoe), "idle");
}

TEST_F(PowerupControlGame, LethalHitOnThePossessorsBodyEndsTheLinkAndKillsThePartner)
{
    ASSERT_GE(m_pHero->GetPlayerIndex(), 0);
    Near(m_pFoe, 60.0f);
    // The hero possesses the grunt: the player steers the grunt's body, the hero's own body
    // stands on the enemy side and carries the possession.
    ASSERT_TRUE(m_pHero->SwapPossession(m_pFoe));
    ASSERT_EQ(m_pHero->GetPossessionPartner(), m_pFoe->GetHandle());
    ASSERT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamEnemy));
    const float startHealth = m_pHero->GetPossessionStartHealth();
    const TAttachedRef attached = Put(m_pHero, Make("possession", {{"life", "-"}}), m_pHero);
    ASSERT_TRUE(attached.IsValid());
    m_pFoe->SetHealth(m_pFoe->GetMaxHealth() * 0.5f);
    m_pHero->SetHealth(5.0f);
    SAttackInfo lethal = Hit(m_pFoe, 50.0f);
    GetCombatSystem().HitVictim(m_pFoe, m_pHero, lethal, true);
    EXPECT_EQ(m_pHero->GetPossessionPartner(), 0u) << "the link ended";
    EXPECT_EQ(m_pHero->GetTeam(), int32_t(kFlagTeamHero));
    EXPECT_GE(m_pHero->GetHealth(), 1.0f);
    EXPECT_LE(m_pHero->GetHealth(), startHealth);
    EXPECT_TRUE(m_pFoe->IsDead()) << "the partner is killed";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FALSE(attached.IsValid());
}

// ---------------------------------------------------------------------------------------
// Touch damage and vacuum.

TEST_F(PowerupControlGame, TouchDamageHurtsEachTouchingEnemyOncePerHalfSecond)
{
    // The last touch-damage time starts at 0: the first touch counts after 0.5 s of play.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.6f));
    Put(m_pHero, Make("touch_damage", {{"life", "-"}}), m_pHero);
    const float foe = m_pFoe->GetHealth(), other = m_pOther->GetHealth();
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pFoe->GetHandle(), 0, 0);
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pOther->GetHandle(), 0, 0);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foe - 1.0f) << "the default keys deal 1";
    EXPECT_FLOAT_EQ(m_pOther->GetHealth(), other - 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pFoe->GetHandle(), 0, 0);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foe - 1.0f) << "within 0.5 s";
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    m_pHero->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, m_pFoe->GetHandle(), 0, 0);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), foe - 2.0f);
}

TEST_F(PowerupControlGame, VacuumPullsLightActorsNotRecentlyHit)
{
    const TPowerupRef definition = Make("vacuum", {{"life", "-"}});
    // The last-attacked time starts at -1: nobody is pulled in the first 3 s of play.
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    m_pFoe->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 72.0f});
    struct SCase
    {
        const char* m_pszName;
        uint8_t m_uHeaviness;
        bool m_bRecentlyHit;
        bool m_bPulled;
    };
    const SCase cases[] = {
        {"light", 0, false, true},
        {"recently hit", 0, true, false},
        {"heaviness 2", 2, false, false},
        {"heaviness 3", 3, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        RemovePowerupsBulk(m_pHero, true, false);
        Near(m_pFoe, 100.0f);
        m_pFoe->SetVelocity({0.0f, 0.0f, 0.0f});
        m_pFoe->ChangeNode(m_pFoe->FindNode("idle"), true, -1);
        m_pFoe->SetHeaviness(c.m_uHeaviness);
        if (c.m_bRecentlyHit) m_pOther->SetVictim(m_pFoe->GetHandle());
        const TAttachedRef attached = Put(m_pHero, definition, m_pHero);
        ASSERT_TRUE(attached.IsValid());
        definition.Get()->Update(attached);
        const SVec3& v = m_pFoe->GetVelocity();
        EXPECT_EQ(v.x < -100.0f, c.m_bPulled) << v.x;
        EXPECT_EQ(std::string(NodeName(m_pFoe)) == "thrownfwdloop", c.m_bPulled && m_pFoe->FindNode("thrownfwdloop"));
        RunUntil(GameSeconds() + 3.1f);
    }
}
