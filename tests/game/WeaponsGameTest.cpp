// Weapons in the headless game on the demo zone: the gunner's gun is loaded and precached
// for the zone, its bullet hits the crate in its line of fire with the mode's damage and
// plays the impact effect, and the gun it drops lies 30 units ahead until 30 s later; a
// worn weapon keeps its maximum through a drop and a pick-up.
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/weapons/Weapons.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/events/AppearanceEventClasses.h"
#include "entities/World.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"

namespace
{
class CHitLog final : public CCombatSystem
{
  public:
    bool HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool react) override
    {
        m_hits.push_back(attack);
        m_victims.push_back(victim ? victim->GetHandle() : 0);
        return CCombatSystem::HitVictim(attacker, victim, attack, react);
    }
    std::vector<SAttackInfo> m_hits;
    std::vector<uint32_t> m_victims;
};

class CEffectNames final : public IFxManager
{
  public:
    uint32_t PlayEffect(const SFxRequest& request) override
    {
        m_played.push_back(request.m_uTemplateId);
        return 1;
    }
    uint32_t AllocPrimitive(const SFxRequest&) override { return 0; }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        return std::string(name) == "weapons/demo_gun_impact" ? 500u : 1u;
    }
    std::vector<uint32_t> m_played;
};

class WeaponsGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetFxManager(&m_effects);
        SetCombatSystem(&m_combat);
    }
    void TearDown() override
    {
        SetCombatSystem(nullptr);
        SetFxManager(nullptr);
        GameTest::TearDown();
    }
    CEffectNames m_effects;
    CHitLog m_combat;
};
} // namespace

TEST_F(WeaponsGame, TheGunnerShootsTheCrateAndDropsItsGun)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    CPhysicalEntity* crate = AsPhysicalEntity(GetWorld()->FindEntityByName("gun_crate"));
    ASSERT_TRUE(gunner && crate);
    const int32_t gun = GetWeapons().FindWeapon("demo_gun");
    ASSERT_NE(gun, -1);
    EXPECT_EQ(gunner->GetCurrentWeapon(), gun);
    CWeaponInfo* weapon = GetWeapons().GetWeapon(gun);
    ASSERT_NE(weapon, nullptr);
    EXPECT_TRUE(weapon->IsPrecached());
    EXPECT_EQ(weapon->GetWeaponMode(0)->GetImpactEffect(), 500u) << "precached under the test's effects";

    const float health = crate->GetHealth();
    weapon->Fire(gunner, 0, CActor::kWeaponSlot, nullptr, nullptr, false);
    ASSERT_EQ(m_combat.m_hits.size(), 1u);
    EXPECT_EQ(m_combat.m_victims[0], crate->GetHandle());
    EXPECT_GE(m_combat.m_hits[0].fDamage, 10.0f);
    EXPECT_LE(m_combat.m_hits[0].fDamage, 20.0f);
    EXPECT_LT(crate->GetHealth(), health);
    int impacts = 0;
    for (uint32_t id : m_effects.m_played)
        impacts += id == 500u;
    EXPECT_GE(impacts, 1);

    // Dropped with no position or velocity: 30 units ahead, gone 30 s later.
    CEntity* pickup = gunner->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false);
    ASSERT_NE(pickup, nullptr);
    EXPECT_NE(AsPickupWeaponEntity(pickup), nullptr);
    EXPECT_NEAR(pickup->GetOrigin().x, gunner->GetOrigin().x - 30.0f, 1.0f);
    EXPECT_NEAR(pickup->GetOrigin().y, gunner->GetOrigin().y, 1.0f);
    EXPECT_EQ(gunner->GetCurrentWeapon(), -1);
    const uint32_t handle = pickup->GetHandle();
    const float dropped = GameSeconds();
    ASSERT_TRUE(RunUntil(dropped + 29.0f));
    EXPECT_TRUE(IsEntityHandleValid(handle));
    ASSERT_TRUE(RunUntil(dropped + 30.5f));
    EXPECT_FALSE(IsEntityHandleValid(handle));
}

TEST_F(WeaponsGame, AWornWeaponKeepsItsMaximumThroughADropAndAPickUp)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    ASSERT_TRUE(gunner && brute);
    ASSERT_NE(gunner->GetCurrentWeapon(), -1);
    // The gun as a breakable weapon would come: 40 of 40.
    gunner->SetWeaponDurability(40.0f);

    // Blows that wear the weapon (damage mod 0x40000) take what they cost off what is
    // left; the maximum stays.
    const auto strike = [&](float damage)
    {
        SAttackInfo attack;
        ClearAttackInfo(attack);
        attack.hAttacker = gunner->GetHandle();
        attack.fDamage = damage;
        attack.iAttackType = 1;
        attack.uDamageLevel = 1;
        attack.uDamageMods = 0x40000u;
        const float before = brute->GetHealth();
        brute->ReceiveDamage(attack, true, true, true);
        return before - brute->GetHealth();
    };
    const float first = strike(10.0f);
    ASSERT_GT(first, 0.0f);
    EXPECT_FLOAT_EQ(gunner->GetWeaponDurability(), 40.0f - first);
    EXPECT_FLOAT_EQ(gunner->GetWeaponMaxUses(), 40.0f);

    // Dropped, the pickup carries both values; picked up again, the holder has both.
    CPickupWeaponEntity* pickup =
        AsPickupWeapon(gunner->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false));
    ASSERT_NE(pickup, nullptr);
    EXPECT_FLOAT_EQ(pickup->GetWear(0), 40.0f - first);
    EXPECT_FLOAT_EQ(pickup->GetWear(1), 40.0f);
    EXPECT_EQ(gunner->GetCurrentWeapon(), -1);
    gunner->SetVictim(pickup->GetHandle());
    CCEBoltVictimModel pickUp;
    pickUp.Execute(gunner, gunner);
    ASSERT_NE(gunner->GetCurrentWeapon(), -1);
    EXPECT_FLOAT_EQ(gunner->GetWeaponDurability(), 40.0f - first);
    EXPECT_FLOAT_EQ(gunner->GetWeaponMaxUses(), 40.0f);

    // Worn again, it still counts down from the same maximum.
    const float second = strike(10.0f);
    EXPECT_FLOAT_EQ(gunner->GetWeaponDurability(), 40.0f - first - second);
    EXPECT_FLOAT_EQ(gunner->GetWeaponMaxUses(), 40.0f);
}
