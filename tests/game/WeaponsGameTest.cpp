// Weapons in the headless game on the demo zone: the gunner's gun is loaded and precached
// for the zone, its bullet hits the crate in its line of fire with the mode's damage and
// plays the impact effect, and the gun it drops lies 30 units ahead until 30 s later; a
// worn weapon keeps its maximum through a drop and a pick-up, and one worn out snaps with
// its effect and sound in front of its holder; a weapon picked up in the world goes back
// where it lay when its holder falls.
#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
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
    void PlayEffect(const SFxPlayParams& request) override
    {
        m_played.push_back(request.m_uTemplateId);
        m_at.push_back(request.m_vPosition);
    }
    uint32_t AllocPrimitive(const SFxPlayParams& request) override
    {
        m_allocated.push_back(request);
        return 0;
    }
    uint32_t GetEffectId(const char* name, uint32_t) override
    {
        if (std::string(name) == "weapons/rusty_blade_break") return 600u;
        return std::string(name) == "weapons/demo_gun_impact" ? 500u : 1u;
    }
    std::vector<uint32_t> m_played;
    std::vector<SVec3> m_at;
    std::vector<SFxPlayParams> m_allocated;
};

// Knows every name as 100 + the order of first asking and notes what plays where.
class CSoundNames final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return static_cast<int32_t>(100 + i);
        m_names.push_back(name);
        return static_cast<int32_t>(100 + m_names.size() - 1);
    }
    void Play3D(int32_t id, const SVec3& at, float, float, float, float) override
    {
        m_played.push_back(m_names.at(static_cast<size_t>(id - 100)));
        m_at.push_back(at);
    }
    std::vector<std::string> m_names;
    std::vector<std::string> m_played;
    std::vector<SVec3> m_at;
};

// The handles of the weapon pickups lying in the world.
std::vector<uint32_t> WeaponPickups()
{
    std::vector<uint32_t> out;
    CStaticQuery* query = CreateQueryOfType(&CPickupWeaponEntity::s_factory, 0);
    const CSortOrder inSlotOrder;
    CStaticOrder* order = query ? CreateOrder(*query, inSlotOrder) : nullptr;
    for (int32_t i = 0; order && i < order->GetCount(); ++i)
        if (CEntity* e = order->GetEntity(i)) out.push_back(e->GetHandle());
    ReleaseOrder(order);
    ReleaseQuery(query);
    return out;
}

class WeaponsGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SetFxManager(&m_effects);
        SetSoundSystem(&m_sounds);
        SetCombatSystem(&m_combat);
    }
    void TearDown() override
    {
        SetCombatSystem(nullptr);
        GameTest::TearDown();
        SetSoundSystem(nullptr);
        SetFxManager(nullptr);
    }
    CEffectNames m_effects;
    CSoundNames m_sounds;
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

// The rusty blade worn down to nothing snaps: its break effect and its break sound play
// once, 30 units in front of its holder, and the holder is left without it.
TEST_F(WeaponsGame, AWornOutBladeSnapsWithItsEffectAndSoundInFrontOfItsHolder)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    ASSERT_TRUE(gunner && brute);
    const int32_t blade = GetWeapons().FindWeapon("rusty_blade");
    ASSERT_NE(blade, -1);
    gunner->EquipWeapon(blade, true, false, false);
    ASSERT_EQ(gunner->GetCurrentWeapon(), blade);
    ASSERT_FLOAT_EQ(gunner->GetWeaponMaxUses(), 30.0f);
    ASSERT_GT(brute->GetHealth(), 40.0f);

    const auto strike = [&](float damage)
    {
        SAttackInfo attack;
        ClearAttackInfo(attack);
        attack.hAttacker = gunner->GetHandle();
        attack.fDamage = damage;
        attack.iAttackType = 1;
        attack.uDamageLevel = 1;
        attack.uDamageMods = 0x40000u;
        brute->ReceiveDamage(attack, true, true, true);
    };
    const auto snaps = [&]
    {
        int n = 0;
        for (const std::string& played : m_sounds.m_played)
            n += played == "weapons/rusty_blade_break";
        return n;
    };
    // Worn but whole: nothing snaps.
    strike(10.0f);
    EXPECT_EQ(snaps(), 0);
    EXPECT_EQ(gunner->GetCurrentWeapon(), blade);

    m_effects.m_played.clear();
    m_effects.m_at.clear();
    strike(40.0f);
    ASSERT_EQ(snaps(), 1);
    EXPECT_EQ(gunner->GetCurrentWeapon(), -1);
    const SVec3 forward = AnglesToDirection(gunner->GetAngles());
    const SVec3 o = gunner->GetOrigin();
    const SVec3 front = {o.x + 30.0f * forward.x, o.y + 30.0f * forward.y, o.z + 30.0f * forward.z};
    for (size_t i = 0; i < m_sounds.m_played.size(); ++i)
        if (m_sounds.m_played[i] == "weapons/rusty_blade_break")
        {
            EXPECT_NEAR(m_sounds.m_at[i].x, front.x, 0.5f);
            EXPECT_NEAR(m_sounds.m_at[i].y, front.y, 0.5f);
        }
    int effects = 0;
    for (size_t i = 0; i < m_effects.m_played.size(); ++i)
        if (m_effects.m_played[i] == 600u)
        {
            ++effects;
            EXPECT_NEAR(m_effects.m_at[i].x, front.x, 0.5f);
            EXPECT_NEAR(m_effects.m_at[i].y, front.y, 0.5f);
        }
    EXPECT_EQ(effects, 1);
}

// The gunner takes up a gun lying in the world, walks off with it and falls: the gun is
// dropped back at the spot it was taken from, not at the gunner's feet.
TEST_F(WeaponsGame, AWeaponTakenUpInTheWorldFallsBackWhereItLayWhenItsHolderDies)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    ASSERT_NE(gunner, nullptr);
    const int32_t gun = gunner->GetCurrentWeapon();
    ASSERT_NE(gun, -1);
    EXPECT_FALSE(gunner->HasWorldWeapon()) << "its own gun came with it";
    // The gun lies in the world once dropped; taken up again, it remembers where it lay.
    CPickupWeaponEntity* lying =
        AsPickupWeapon(gunner->DropWeapon({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false));
    ASSERT_NE(lying, nullptr);
    const uint32_t lyingHandle = lying->GetHandle();
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    ASSERT_TRUE(IsEntityHandleValid(lyingHandle));
    const SVec3 spot = lying->GetOrigin();
    gunner->SetVictim(lyingHandle);
    CCEBoltVictimModel pickUp;
    pickUp.Execute(gunner, gunner);
    ASSERT_EQ(gunner->GetCurrentWeapon(), gun);
    ASSERT_TRUE(gunner->HasWorldWeapon());

    gunner->TeleportTo({spot.x + 400.0f, spot.y + 300.0f, gunner->GetOrigin().z}, gunner->GetAngles());
    ASSERT_TRUE(Frame());
    const std::vector<uint32_t> before = WeaponPickups();
    gunner->SetHealth(-10.0f);
    gunner->Die(0, false);
    EXPECT_EQ(gunner->GetCurrentWeapon(), -1);
    const CEntity* dropped = nullptr;
    for (uint32_t handle : WeaponPickups())
        if (std::find(before.begin(), before.end(), handle) == before.end()) dropped = GetEntity(handle);
    ASSERT_NE(dropped, nullptr);
    EXPECT_NEAR(dropped->GetOrigin().x, spot.x, 40.0f);
    EXPECT_NEAR(dropped->GetOrigin().y, spot.y, 40.0f);
}

// A weapon's looping effect rides the "fx" point of the bone the weapon hangs from.
TEST_F(WeaponsGame, AWeaponsLoopEffectRidesItsFxPoint)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CActor* gunner = AsActor(GetWorld()->FindEntityByName("demo_gunner"));
    ASSERT_NE(gunner, nullptr);
    const CWeaponInfo* gun = GetWeapons().GetWeapon(gunner->GetCurrentWeapon());
    ASSERT_NE(gun, nullptr);
    m_effects.m_allocated.clear();
    gunner->SetWeaponLoopFx(700u);
    gunner->ScheduleWeaponLoopFx(0.0f);
    ASSERT_TRUE(Frame());
    const SFxPlayParams* loop = nullptr;
    for (const SFxPlayParams& request : m_effects.m_allocated)
        if (request.m_uTemplateId == 700u) loop = &request;
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->m_uSecondEntity, gunner->GetHandle());
    EXPECT_EQ(loop->m_iSecondBone, gun->GetActorBolt());
    EXPECT_STREQ(loop->m_secondNode.c_str(), "fx");
}
