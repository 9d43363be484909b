// The demo powerups of the event-calling, requirement, secondary, sound, time-bomb and
// actor-change classes on the demo zone's hero and foes: the hero's branding move plants
// the cinder brand, which blasts the foes around its bearer and then the bearer; the
// retort, the frost mark, the strike oath, the blade edge, the humming aura, the second
// wind and the other small classes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/weapons/Weapons.h"
#include "combat/AttackInfo.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/ExternalCombatNodeInterface.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "game/session/Loot.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/EventPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/RequirementPowerups.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr uint32_t kGlowEffect = 40;

class CFxCount final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        m_played.push_back(request);
        return ++m_uNext;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override { return std::string(name) == "demo_glow" ? 40 : 0; }
    int32_t Count(uint32_t templateId) const
    {
        int32_t n = 0;
        for (const SFxPlayParams& r : m_played) n += r.m_uTemplateId == templateId;
        return n;
    }
    std::vector<SFxPlayParams> m_played;
    uint32_t m_uNext = 100;
};

// Counts the plays of "demo_hum": by this system's id, or by the game's own when the
// powerup took its id from the game's sound system as it was read.
class CSoundCount final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        return std::string(name) == "demo_hum" ? 7 : -1;
    }
    void Play3D(int32_t id, const SVec3&, float, float, float, float) override
    {
        m_iPlays += id == 7 || (id >= 0 && id == m_iGameId);
    }
    int32_t m_iGameId = GetDefaultSoundSystem()->GetSoundId("demo_hum", 0, 0);
    int32_t m_iPlays = 0;
};

// The world's loot host, counting the orbs it is asked to spawn.
class COrbCount final : public ILootHost
{
  public:
    explicit COrbCount(ILootHost& world) : m_world(world) {}
    bool GetEntityOrigin(uint32_t h, SVec3& out) override { return m_world.GetEntityOrigin(h, out); }
    bool GetVictim(uint32_t h, SLootVictim& out) override { return m_world.GetVictim(h, out); }
    int32_t CountEntitiesNear(const SVec3& p, float r) override { return m_world.CountEntitiesNear(p, r); }
    int32_t GetHeroes(SLootHero* out, int32_t max) override { return m_world.GetHeroes(out, max); }
    bool IsCourseActive() override { return m_world.IsCourseActive(); }
    const char* GetComicCharacterName() override { return m_world.GetComicCharacterName(); }
    int32_t CountPickups() override { return m_world.CountPickups(); }
    uint32_t SpawnFromDefinition(const char* definition, const SVec3& origin, float yaw, uint32_t& kinds) override
    {
        const std::string name = definition;
        m_iOrbs += name == "instanthealthorb" || name == "instantenergyorb";
        return m_world.SpawnFromDefinition(definition, origin, yaw, kinds);
    }
    bool BindItem(uint32_t p, const SItemHandle& item, int32_t n) override { return m_world.BindItem(p, item, n); }
    void SetGlow(uint32_t p, int32_t glow) override { m_world.SetGlow(p, glow); }
    void ActivateEmpty(uint32_t p) override { m_world.ActivateEmpty(p); }
    void Launch(uint32_t e, const SVec3& v, bool halve) override { m_world.Launch(e, v, halve); }
    ILootHost& m_world;
    int32_t m_iOrbs = 0;
};

// A record of a hit of the damage and type by the attacker.
SAttackInfo Hit(CEntity* attacker, float damage, uint32_t damageType)
{
    SAttackInfo hit;
    ClearAttackInfo(hit);
    hit.hAttacker = attacker ? attacker->GetHandle() : 0;
    hit.fDamage = damage;
    hit.uDamageType = damageType;
    return hit;
}

void Raise(CGameEntity* entity, int32_t trigger, SAttackInfo* attack)
{
    SPowerupTriggerArgs args;
    args.m_pAttack = attack;
    entity->DispatchPowerupTrigger(trigger, SPowerupHandle{}, entity->GetHandle(), 0, 0, &args);
}

bool Carries(CGameEntity* entity, const char* name)
{
    TAttachedRef found;
    return FindPowerupByName(entity, name, &found) && found.IsValid();
}

int32_t Copies(CGameEntity* entity, const char* name)
{
    int32_t n = 0;
    for (TAttachedRef at = GetAttachedHead(entity); at.IsValid(); at = at.Get()->GetNextLink())
        n += at.Get()->GetDefinition().IsValid() &&
             std::string(at.Get()->GetDefinition().Get()->GetName()->c_str()) == name;
    return n;
}

class PowerupClassesGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetFxManager(&m_fx);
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
        m_pNeighbour = AsActor(GetWorld()->FindEntityByName("grunt_2"));
        ASSERT_TRUE(m_pFoe && m_pNeighbour);
        m_pBrand = m_pHero->FindNode("ashblade_brand");
        ASSERT_NE(m_pBrand, nullptr);
    }
    void TearDown() override
    {
        SetFxManager(nullptr);
        SetSoundSystem(nullptr);
        GameTest::TearDown();
    }
    TPowerupRef Demo(const char* name)
    {
        const TPowerupRef definition = GetPowerupAllocation().FindPowerupDef(name);
        EXPECT_TRUE(definition.IsValid()) << name;
        return definition;
    }
    // The definition put on the carrier by the hero's branding move.
    TAttachedRef Plant(CGameEntity* carrier, const TPowerupRef& definition, float life = 0.0f)
    {
        TAttachedRef out;
        uint32_t source = m_pHero->GetHandle();
        EXPECT_TRUE(AddPowerup(carrier, definition, &out, source, reinterpret_cast<uintptr_t>(m_pBrand), false,
                               false, life));
        return out;
    }
    // Puts the foes side by side 200 units from the hero, out of the blast's reach.
    void Gather()
    {
        const SVec3 at = m_pHero->GetOrigin();
        m_pFoe->TeleportTo({at.x + 200.0f, at.y, at.z}, m_pFoe->GetAngles());
        m_pNeighbour->TeleportTo({at.x + 240.0f, at.y, at.z}, m_pNeighbour->GetAngles());
    }

    CFxCount m_fx;
    CActor* m_pHero = nullptr;
    CActor* m_pFoe = nullptr;
    CActor* m_pNeighbour = nullptr;
    CCombatNode* m_pBrand = nullptr;
};
} // namespace

TEST_F(PowerupClassesGame, TheCinderBrandBlastsTheFoesAroundItsBearerThenTheBearerOnce)
{
    // Planted as the brand move's "ce_powerup" event plants it (the move's node is the
    // applying node), but on the chosen foe with a life of 1 s and without the event's
    // apply chance.
    const TAttachedRef bomb = Plant(m_pFoe, Demo("demo_cinder_brand"), 1.0f);
    ASSERT_TRUE(bomb.IsValid());
    const float planted = GameSeconds();
    ASSERT_TRUE(RunUntil(planted + 0.85f));
    Gather();
    const float foeHealth = m_pFoe->GetHealth();
    const float neighbourHealth = m_pNeighbour->GetHealth();
    const float heroHealth = m_pHero->GetHealth();
    ASSERT_GT(foeHealth, 0.0f);
    EXPECT_EQ(m_fx.Count(kGlowEffect), 0);

    // Its life ends at the next tick after 1 s: the bearer is hurt at once.
    float exploded = 0.0f;
    while (GameSeconds() < planted + 1.5f && exploded == 0.0f)
    {
        ASSERT_TRUE(Frame());
        if (m_fx.Count(kGlowEffect) > 0) exploded = GameSeconds();
    }
    ASSERT_GT(exploded, 0.0f) << "the bomb went off";
    EXPECT_LT(m_pFoe->GetHealth(), foeHealth) << "the bearer takes the self-hit";
    ASSERT_TRUE(RunUntil(exploded + 0.2f));
    EXPECT_LT(m_pNeighbour->GetHealth(), neighbourHealth) << "the bearer's own side is blasted";
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), heroHealth) << "the blast spares the other side";
    EXPECT_FALSE(bomb.IsValid()) << "taken off 0.01 s after it exploded";
    EXPECT_FALSE(Carries(m_pFoe, "demo_cinder_brand"));
    EXPECT_EQ(m_fx.Count(kGlowEffect), 1) << "exploded once";
}

TEST_F(PowerupClassesGame, ALethalHitSetsTheBrandOffOnceAndBlastsNeverSetOffOthers)
{
    Gather();
    const TAttachedRef bomb = Plant(m_pFoe, Demo("demo_cinder_brand"));
    const TAttachedRef other = Plant(m_pNeighbour, Demo("demo_cinder_brand"));
    ASSERT_TRUE(bomb.IsValid() && other.IsValid());

    // A blast (from a powerup) that would kill does not set a bomb off.
    SAttackInfo blast = Hit(m_pFoe, m_pNeighbour->GetHealth() + 5.0f, 0x8000);
    blast.bFromPowerup = 1;
    Raise(m_pNeighbour, kPowerupHurt, &blast);
    EXPECT_FALSE(other.Get()->GetClassFlag());
    // A hit below the health neither.
    SAttackInfo light = Hit(m_pHero, 1.0f, kDmgPhysical);
    Raise(m_pFoe, kPowerupHurt, &light);
    EXPECT_FALSE(bomb.Get()->GetClassFlag());

    // A lethal hit sets it off before it lands; a second one at once finds it exploded.
    const float health = m_pFoe->GetHealth();
    SAttackInfo lethal = Hit(m_pHero, health + 10.0f, kDmgPhysical);
    Raise(m_pFoe, kPowerupHurt, &lethal);
    EXPECT_TRUE(bomb.Get()->GetClassFlag());
    EXPECT_EQ(m_fx.Count(kGlowEffect), 1);
    EXPECT_LT(m_pFoe->GetHealth(), health);
    Raise(m_pFoe, kPowerupHurt, &lethal);
    EXPECT_EQ(m_fx.Count(kGlowEffect), 1);
    // Its removal does not set it off again.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_FALSE(bomb.IsValid());
    EXPECT_EQ(m_fx.Count(kGlowEffect), 1);
    RemovePowerupsBulk(m_pNeighbour, true, false);
}

TEST_F(PowerupClassesGame, ABombPlantedOnItselfOrOnACrateHurtsItsBearer)
{
    // Planted by the hero on itself: the hero takes the self-hit with no source.
    TAttachedRef self;
    uint32_t source = m_pHero->GetHandle();
    ASSERT_TRUE(AddPowerup(m_pHero, Demo("demo_cinder_brand"), &self, source, 0, false, false, 0.0f));
    const float heroHealth = m_pHero->GetHealth();
    RemovePowerup(m_pHero, self);
    EXPECT_LT(m_pHero->GetHealth(), heroHealth);

    // On a crate (a bomb that may sit on objects) the crate breaks.
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_NE(crate, nullptr);
    TPowerupRef charge = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("time_bomb"));
    ASSERT_TRUE(charge.IsValid());
    charge.Get()->ParseKey("allow_non_actors", "true");
    charge.Get()->ParseKey("life", "5");
    const TAttachedRef onCrate = Plant(crate, charge);
    ASSERT_TRUE(onCrate.IsValid());
    RemovePowerup(crate, onCrate);
    EXPECT_LE(crate->GetHealth(), 0.0f);
    GetPowerupAllocation().ReleasePowerupDef(charge);
}

TEST_F(PowerupClassesGame, TheRetortCallsTheBrandMovesEventOnWhoeverHurtsItsBearer)
{
    m_pHero->SetEnergy(50.0f);
    // "activate" names no third party: its event calls nothing.
    const TAttachedRef retort = Plant(m_pFoe, Demo("demo_ember_retort"));
    ASSERT_TRUE(retort.IsValid());
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), 50.0f);
    // The hero hurts the bearer: event 7 of the brand move makes the hero pay 4.
    SAttackInfo hit = Hit(m_pHero, 1.0f, kDmgPhysical);
    Raise(m_pFoe, kPowerupHurt, &hit);
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), 46.0f);
    // While the event of one hurt runs, a hurt it causes calls nothing.
    retort.Get()->SetClassFlag(true);
    Raise(m_pFoe, kPowerupHurt, &hit);
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), 46.0f);
    retort.Get()->SetClassFlag(false);
    // A hurt that names no attacker has no third party: nothing.
    SAttackInfo nameless = Hit(nullptr, 1.0f, kDmgPhysical);
    Raise(m_pFoe, kPowerupHurt, &nameless);
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), 46.0f);
    // Triggers the definition has no event for call nothing.
    Raise(m_pFoe, kPowerupHurtAttempt, &hit);
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), 46.0f);
    // Its end runs the event on its sponsor, the hero that planted it.
    RemovePowerup(m_pFoe, retort);
    EXPECT_FLOAT_EQ(m_pHero->GetEnergy(), 42.0f);
}

TEST_F(PowerupClassesGame, AFireHitShattersTheFrostMarkIntoAFinishingBlow)
{
    const TAttachedRef mark = Plant(m_pFoe, Demo("demo_frost_mark"));
    ASSERT_TRUE(mark.IsValid());
    const float health = m_pFoe->GetHealth();
    // Not a fire hit: nothing.
    SAttackInfo cut = Hit(m_pHero, 4.0f, kDmgBlade);
    Raise(m_pFoe, kPowerupHurtAttempt, &cut);
    EXPECT_FLOAT_EQ(cut.fDamage, 4.0f);
    // The blow this kind of mark makes (direct, type 0, silent) is ignored.
    SAttackInfo blow = Hit(m_pHero, 4.0f, kDmgDirect);
    blow.iAttackType = 0;
    blow.bSilent = 1;
    Raise(m_pFoe, kPowerupHurtAttempt, &blow);
    EXPECT_FLOAT_EQ(blow.fDamage, 4.0f);
    EXPECT_TRUE(mark.IsValid());

    // A fire hit does no damage itself; the mark goes, 1 to 5 orbs are asked for and the
    // blow lands 0.1 s later.
    COrbCount orbs(GetLootHost());
    SetLootHost(&orbs);
    SAttackInfo fire = Hit(m_pHero, 4.0f, 0x10000);
    Raise(m_pFoe, kPowerupHurtAttempt, &fire);
    SetLootHost(nullptr);
    EXPECT_GE(orbs.m_iOrbs, 1);
    EXPECT_LE(orbs.m_iOrbs, 5);
    EXPECT_FLOAT_EQ(fire.fDamage, 0.0f);
    EXPECT_FLOAT_EQ(m_pFoe->GetHealth(), health);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
    EXPECT_FALSE(mark.IsValid());
    EXPECT_LT(m_pFoe->GetHealth(), health) << "the finishing blow landed";

    // With a delayed hit already pending the fire hit keeps its damage.
    const TAttachedRef again = Plant(m_pFoe, Demo("demo_frost_mark"));
    SAttackInfo pending = Hit(m_pHero, 1.0f, kDmgPhysical);
    ASSERT_TRUE(m_pFoe->QueueDelayedDamage(pending, 1.0f));
    SAttackInfo second = Hit(m_pHero, 4.0f, 0x10000);
    Raise(m_pFoe, kPowerupHurtAttempt, &second);
    EXPECT_FLOAT_EQ(second.fDamage, 4.0f);
    RemovePowerupsBulk(m_pFoe, true, false);
    (void)again;
}

TEST_F(PowerupClassesGame, ARandomFinisherMarkAsksForTheBearersFinisher)
{
    TPowerupRef definition = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("remove_on_events"));
    ASSERT_TRUE(definition.IsValid());
    definition.Get()->ParseKey("OnCombatNode", "randomfinisher");
    definition.Get()->ParseKey("no_remove", "true");
    definition.Get()->ParseKey("life", "-");
    const TAttachedRef mark = Plant(m_pFoe, definition);
    ASSERT_TRUE(mark.IsValid());
    CPURemoveOnEvents* marks = PowerupCast<CPURemoveOnEvents>(*definition.Get());
    const int32_t variant = m_pFoe->GetRandomVariant();
    EXPECT_EQ(m_pFoe->GetRandomVariant(), variant) << "kept for the actor's life";
    IExtrnalCombatNodeInterface& nodes = GetExtrnalCombatNodeInterface();

    char text[128];
    bool written = false;
    definition.Get()->GetDescription(mark, text, sizeof(text), &written);
    EXPECT_TRUE(written);
    EXPECT_STREQ(text, GetStrings().Get(nodes.GetFinisherValue(variant)));

    SAttackInfo hit = Hit(m_pHero, 5.0f, kDmgBlade);
    hit.hNodeName = handle_str<3>("some_other_node").value();
    EXPECT_FALSE(marks->Matches(m_pFoe, hit));
    hit.hNodeName = handle_str<3>(nodes.GetFinisherNodeName(variant)).value();
    m_pHero->SetChargeFraction(0.5f);
    EXPECT_EQ(marks->Matches(m_pFoe, hit), variant != 0) << "the knockback finisher wants a full charge";
    m_pHero->SetChargeFraction(0.96f);
    EXPECT_TRUE(marks->Matches(m_pFoe, hit));
    // A weapon hit of a hero matches whatever node it came from.
    hit.hNodeName = 0;
    hit.uDamageMods = 0x40000;
    EXPECT_TRUE(marks->Matches(m_pFoe, hit));
    RemovePowerupsBulk(m_pFoe, true, false);
    GetPowerupAllocation().ReleasePowerupDef(definition);
}

TEST_F(PowerupClassesGame, TheStrikeOathHoldsOnlyWhileItsBearerMeetsIt)
{
    const TPowerupRef oath = Demo("demo_strike_oath");
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("demo_crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(oath.Get()->CanApplyTo(crate->GetHandle())) << "not an actor";
    ASSERT_TRUE(oath.Get()->CanApplyTo(m_pHero->GetHandle()));
    const TAttachedRef held = Plant(m_pHero, oath);
    ASSERT_TRUE(held.IsValid());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.1f));
    EXPECT_TRUE(held.IsValid());

    // The hero loses strength and changes weapon: the oath goes 0.01 s later.
    SCharacterRecord* record = m_pHero->GetStatRecord();
    record->m_attributes.SetAttribute(0, 5);
    EXPECT_FALSE(oath.Get()->CanApplyTo(m_pHero->GetHandle()));
    m_pHero->DispatchPowerupTrigger(kPowerupChangeWeapon, SPowerupHandle{}, m_pHero->GetHandle(), 0, 0);
    EXPECT_TRUE(held.IsValid());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
    EXPECT_FALSE(held.IsValid());
}

TEST_F(PowerupClassesGame, TheBladeEdgeHoldsWhileItsBearerWieldsAWeapon)
{
    const TPowerupRef edge = Demo("demo_blade_edge");
    const TPowerupRef bonus = edge.Get()->GetSecondaryPowerup();
    ASSERT_TRUE(bonus.IsValid());
    m_pHero->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, true);
    ASSERT_EQ(m_pHero->GetCurrentWeapon(), -1);
    Plant(m_pHero, edge);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Carries(m_pHero, "demo_blade_edge_bonus")) << "no weapon: nothing";

    const int32_t gun = GetWeapons().FindWeapon("demo_gun");
    ASSERT_NE(gun, -1);
    m_pHero->EquipWeapon(gun, true, true, false);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Carries(m_pHero, "demo_blade_edge_bonus"));
    m_pHero->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, true);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
    EXPECT_FALSE(Carries(m_pHero, "demo_blade_edge_bonus")) << "every copy goes with the weapon";
    RemovePowerupsBulk(m_pHero, true, false);
}

TEST_F(PowerupClassesGame, TheRecklessSwingOpensTheBearersGuardWhileItsMovesPlay)
{
    const TPowerupRef swing = Demo("demo_reckless_swing");
    const TAttachedRef held = Plant(m_pHero, swing);
    ASSERT_TRUE(held.IsValid());
    CCombatNode* attack1 = m_pHero->FindNode("attack1");
    CCombatNode* attack2 = m_pHero->FindNode("attack2");
    ASSERT_TRUE(attack1 && attack2);
    // Two ticks in a move: the opening goes on once.
    for (int32_t tick = 0; tick < 2; ++tick)
    {
        m_pHero->SetCurrentNode(attack1);
        swing.Get()->Update(held);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(Copies(m_pHero, "demo_reckless_opening"), 1) << tick;
    }
    // The first tick in the detach move takes it off 0.01 s later.
    m_pHero->SetCurrentNode(attack2);
    swing.Get()->Update(held);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.05f));
    EXPECT_EQ(Copies(m_pHero, "demo_reckless_opening"), 0);
    RemovePowerupsBulk(m_pHero, true, false);
}

TEST_F(PowerupClassesGame, TheHummingAuraPlaysOnEveryThinkTick)
{
    CSoundCount sounds;
    SetSoundSystem(&sounds);
    const TAttachedRef aura = Plant(m_pHero, Demo("demo_hum_aura"));
    ASSERT_TRUE(aura.IsValid());
    EXPECT_EQ(sounds.m_iPlays, 1) << "sound_activate";
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 1.0f));
    EXPECT_GE(sounds.m_iPlays, 10);
    EXPECT_LE(sounds.m_iPlays, 12);
    RemovePowerupsBulk(m_pHero, true, false);
}

TEST_F(PowerupClassesGame, TheSecondWindBringsItsBearerBack)
{
    TPowerupRef wind = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("resurrect"));
    ASSERT_TRUE(wind.IsValid());
    wind.Get()->ParseKey("life", "-");
    const TAttachedRef held = Plant(m_pHero, wind);
    ASSERT_TRUE(held.IsValid());
    m_pHero->SetHealth(0.0f);
    const float died = GameSeconds();
    Raise(m_pHero, kPowerupDeath, nullptr);
    EXPECT_TRUE(m_pHero->TestState(CActor::kSResurrectPending));
    ASSERT_TRUE(RunUntil(died + 2.9f));
    EXPECT_LE(m_pHero->GetHealth(), 0.0f);
    ASSERT_TRUE(RunUntil(died + 3.1f));
    EXPECT_FLOAT_EQ(m_pHero->GetHealth(), m_pHero->GetMaxHealth()) << "back with full health";

    // With a chance of 0.25 about one death in four.
    wind.Get()->ParseKey("chance", "0.25");
    int32_t back = 0;
    constexpr int32_t kDeaths = 200;
    for (int32_t i = 0; i < kDeaths; ++i)
    {
        m_pHero->SetState(CActor::kSResurrectPending, false);
        wind.Get()->OnDeath(held, nullptr);
        back += m_pHero->TestState(CActor::kSResurrectPending);
    }
    EXPECT_GT(back, kDeaths / 8);
    EXPECT_LT(back, kDeaths * 3 / 8);
    RemovePowerupsBulk(m_pHero, true, false);
    GetPowerupAllocation().ReleasePowerupDef(wind);
}

TEST_F(PowerupClassesGame, TheSmallActorChanges)
{
    // The ember trail gives the trail event its effect; without a custom effect trails stay.
    CCEEffectTrail trail;
    const TAttachedRef ember = Plant(m_pHero, Demo("demo_ember_trail"));
    TakeTrailEffectOverride();
    Demo("demo_ember_trail").Get()->OnTrail(ember, &trail);
    EXPECT_EQ(TakeTrailEffectOverride(), kGlowEffect);
    TPowerupRef plain = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("trail_replace"));
    plain.Get()->ParseKey("life", "-");
    const TAttachedRef bare = Plant(m_pHero, plain);
    plain.Get()->OnTrail(bare, &trail);
    EXPECT_EQ(PeekTrailEffectOverride(), 0u);
    // Without replace the effect plays beside the trail's own.
    const int32_t before = m_fx.Count(kGlowEffect);
    Demo("demo_ember_trail").Get()->ParseKey("replace", "false");
    Demo("demo_ember_trail").Get()->OnTrail(ember, &trail);
    EXPECT_EQ(PeekTrailEffectOverride(), 0u);
    EXPECT_EQ(m_fx.Count(kGlowEffect), before + 1);

    // The scale rate: up while attached, down afterwards.
    TPowerupRef grow = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("scale_actor"));
    grow.Get()->ParseKey("life", "-");
    grow.Get()->ParseKey("scaleuprate", "0.5");
    grow.Get()->ParseKey("scaledownrate", "2");
    const TAttachedRef growing = Plant(m_pHero, grow);
    EXPECT_FLOAT_EQ(m_pHero->GetScaleRate(), 0.5f);
    RemovePowerup(m_pHero, growing);
    EXPECT_FLOAT_EQ(m_pHero->GetScaleRate(), 2.0f);

    // Sense: with "enemy" false the HUD is never touched; with true on each tick, off at
    // the end.
    CHud& hud = GetHud();
    TPowerupRef sense = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("sense"));
    sense.Get()->ParseKey("life", "-");
    sense.Get()->ParseKey("enemy", "false");
    TAttachedRef sensing = Plant(m_pHero, sense);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    RemovePowerup(m_pHero, sensing);
    EXPECT_FALSE(hud.GetSenseMode());
    sense.Get()->ParseKey("enemy", "TRUE");
    sensing = Plant(m_pHero, sense);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_TRUE(hud.GetSenseMode());
    RemovePowerup(m_pHero, sensing);
    EXPECT_FALSE(hud.GetSenseMode());

    // Skill increase: only a chain from a basic move into a power raises the bonus.
    TPowerupRef skill = GetPowerupAllocation().CreatePowerupDef(handle_str<0>("skillincrease"));
    skill.Get()->ParseKey("life", "-");
    skill.Get()->ParseKey("chance", "1");
    skill.Get()->ParseKey("level", "2");
    const TAttachedRef skilled = Plant(m_pHero, skill);
    SCharacterRecord* record = m_pHero->GetStatRecord();
    record->SetPowerName(0, "ashblade_brand");
    CCombatNode* basic = m_pHero->FindNode("attack1");
    CCombatNode* basic2 = m_pHero->FindNode("attack2");
    ASSERT_TRUE(basic && basic2);
    struct SChain
    {
        CCombatNode* m_pFrom;
        CCombatNode* m_pTo;
        uint8_t m_uBonus;
    };
    const SChain chains[] = {{basic, basic2, 0}, {m_pBrand, m_pBrand, 0}, {basic, m_pBrand, 2}};
    for (const SChain& chain : chains)
    {
        m_pHero->SetSkillLevelBonus(0);
        m_pHero->SetSkillIncreasePending(false);
        m_pHero->SetCurrentNode(chain.m_pFrom);
        m_pHero->SetNextNode(chain.m_pTo);
        skill.Get()->OnChain(skilled);
        EXPECT_EQ(m_pHero->GetSkillLevelBonus(), chain.m_uBonus)
            << chain.m_pFrom->GetName()->c_str() << " -> " << chain.m_pTo->GetName()->c_str();
        EXPECT_EQ(m_pHero->IsSkillIncreasePending(), chain.m_uBonus != 0);
    }
    m_pHero->SetNextNode(nullptr);
    // Back in idle, the pending mark moves to the character record.
    ASSERT_TRUE(m_pHero->IsSkillIncreasePending());
    ASSERT_FALSE(record->HasSkillIncreaseMark());
    m_pHero->ChangeNode(m_pHero->FindNode("idle"), true, -1);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    EXPECT_FALSE(m_pHero->IsSkillIncreasePending());
    EXPECT_TRUE(record->HasSkillIncreaseMark());
    RemovePowerupsBulk(m_pHero, true, false);
    for (TPowerupRef* d : {&plain, &grow, &sense, &skill}) GetPowerupAllocation().ReleasePowerupDef(*d);
}
