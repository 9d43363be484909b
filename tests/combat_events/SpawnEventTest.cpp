// The spawn attacks and the actor, minion and item spawns on actors of the demo zone: the
// instance limit, aim, explosion records, grenades, the combat point, relative spawns,
// sentries and skin stealing as one table of scenes; the actor spawns as another.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "RecordPoolCheck.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/EntityFactory.h"
#include "entities/kinds/ThrownWeaponEnt.h"
#include "characters/weapons/Weapons.h"
#include "render/Model.h"
#include "game/session/Game.h"
#include "game/session/Loot.h"

namespace
{
int32_t CountNamed(const char* name)
{
    SEntitySet set;
    set.Reset();
    if (!GetWorld() || !GetWorld()->FindAllByName(name, set)) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        if (set.Test(i) && GetWorld()->GetEntityByIndex(i)) ++n;
    return n;
}

// Keeps what each projectile fan was asked for, then lets the game's own run.
class CFanRecorder final : public CCombatSystem
{
  public:
    struct SCall
    {
        SProjectileSpawnData m_params;
        bool m_bImpact;
        bool m_bExplosion;
        float m_fImpactDamage;
        float m_fExplosionDamage;
        bool m_bTraceCheck;
    };
    void SpawnProjectiles(uint32_t& out, CEntity* spawner, const SProjectileSpawnData& params, SAttackInfo* first,
                          SAttackInfo* second, float forwardOffset, bool aimAtTarget) override
    {
        m_calls.push_back({params, first != nullptr, second != nullptr, first ? first->fDamage : 0.0f,
                           second ? second->fDamage : 0.0f, aimAtTarget});
        CCombatSystem::SpawnProjectiles(out, spawner, params, first, second, forwardOffset, aimAtTarget);
    }
    std::vector<SCall> m_calls;
};
// Keeps where the drops would spawn, and spawns nothing.
class CSpawnPoints final : public ILootHost
{
  public:
    bool GetEntityOrigin(uint32_t, SVec3&) override { return false; }
    bool GetVictim(uint32_t, SLootVictim&) override { return false; }
    int32_t CountEntitiesNear(const SVec3&, float) override { return 0; }
    int32_t GetHeroes(SLootHero*, int32_t) override { return 0; }
    bool IsCourseActive() override { return false; }
    const char* GetComicCharacterName() override { return ""; }
    int32_t CountPickups() override { return 0; }
    uint32_t SpawnFromDefinition(const char*, const SVec3& origin, float, uint32_t& kinds) override
    {
        kinds = 0;
        m_spawns.push_back(origin);
        return 0;
    }
    bool BindItem(uint32_t, const SItemHandle&, int32_t) override { return false; }
    void SetGlow(uint32_t, int32_t) override {}
    void ActivateEmpty(uint32_t) override {}
    void Launch(uint32_t, const SVec3&, bool) override {}
    std::vector<SVec3> m_spawns;
};
} // namespace

class SpawnEventTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        SetCombatSystem(&m_combat);
        m_pHero = Spawn({{"character", "tavi"}, {"team", "hero"}});
        ASSERT_NE(m_pHero, nullptr);
        m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(RunFor(0.3f));
        ASSERT_NE(m_pHero->GetCurrentNode(), nullptr);
    }
    void TearDown() override
    {
        SetCombatSystem(nullptr);
        SetSpawnAttackPoint({0.0f, 0.0f, 0.0f});
        for (CCombatNodeEvent* event : m_events)
            FreeTestEvent(event);
        ActorTest::TearDown();
    }
    template <class T = CCEAtk> T* Make(const char* keyword, const std::string& attributes)
    {
        CCombatNodeEvent* event = MakeTestEvent(keyword, attributes);
        if (!event) return nullptr;
        event->SetOwner(m_pHero->GetCurrentNode());
        m_events.push_back(event);
        event->Precache(false);
        return static_cast<T*>(event);
    }
    CActor* Foe(const SVec3& at, const char* character = "ash_grunt")
    {
        CActor* foe = Spawn({{"character", character}, {"team", "enemy"}});
        if (foe)
        {
            foe->TeleportTo(at, {0.0f, 0.0f, 0.0f});
            foe->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 60.0f});
        }
        return foe;
    }
    // The hero stands at the origin facing +x so that the numbers read plainly.
    void Stand() { m_pHero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f}); }
    CFanRecorder m_combat;
    CActor* m_pHero = nullptr;
    std::vector<CCombatNodeEvent*> m_events;
};

TEST_F(SpawnEventTest, InstanceLimitOldestGoFirstAndUnstampedEntitiesNeitherCountNorGo)
{
    struct SCase
    {
        const char* m_attributes;
        int32_t m_iAliveAfterFourth;
        bool m_bFirstRemoved;
    };
    const SCase cases[] = {
        {"Entity='ember_bolt' MaxInstances='3' Count='1' Speed='0' center='true' offset='60 0 0' tracecheck='false'", 3, true},
        {"Entity='ember_bolt' Count='1' Speed='0' center='true' offset='60 0 0' tracecheck='false'", 4, false},
    };
    // Bolts without speed, 60 ahead of the hero's centre (clear of its body), stay put.
    m_pHero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    for (const SCase& c : cases)
    {
        CCEAtk* spawn = Make("ce_atk_spawn_proj", c.m_attributes);
        ASSERT_NE(spawn, nullptr);
        ASSERT_NE(static_cast<CCEAtkSpawn*>(spawn)->GetSpawnRecord(), nullptr);
        // An entity of the name that no spawn made: it has no spawn time.
        CEntity* placed = SpawnEntity("ember_bolt", "ember_bolt", {300.0f, -460.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, 0);
        ASSERT_NE(placed, nullptr) << "the precache defines ember_bolt";
        const uint32_t placedHandle = placed->GetHandle();
        const int32_t before = CountNamed("ember_bolt");
        uint32_t first = 0;
        for (int32_t i = 0; i < 4; ++i)
        {
            Stand();
            m_combat.m_calls.clear();
            spawn->Execute(m_pHero, m_pHero);
            ASSERT_EQ(m_combat.m_calls.size(), 1u) << c.m_attributes;
            if (i == 0)
            {
                SEntitySet set;
                GetWorld()->FindAllByName("ember_bolt", set);
                for (int32_t slot = 0; slot < SEntitySet::kBits && !first; ++slot)
                    if (CEntity* e = set.Test(slot) ? GetWorld()->GetEntityByIndex(slot) : nullptr)
                        if (GetEntitySpawnTime(e) > 0.0f) first = e->GetHandle();
            }
            ASSERT_TRUE(RunFor(0.05f));
        }
        EXPECT_EQ(CountNamed("ember_bolt") - before, c.m_iAliveAfterFourth) << c.m_attributes;
        EXPECT_EQ(GetEntity(first) == nullptr, c.m_bFirstRemoved) << c.m_attributes;
        EXPECT_NE(GetEntity(placedHandle), nullptr) << "an unstamped entity stays: " << c.m_attributes;
        // Clear the scene for the next row.
        SEntitySet set;
        GetWorld()->FindAllByName("ember_bolt", set);
        for (int32_t slot = 0; slot < SEntitySet::kBits; ++slot)
            if (CActionEntity* e = AsActionEntity(set.Test(slot) ? GetWorld()->GetEntityByIndex(slot) : nullptr))
                e->Remove(nullptr, 0.0f, true);
        ASSERT_TRUE(RunFor(0.05f));
    }
}

TEST_F(SpawnEventTest, AimAndRecordsAsATable)
{
    constexpr float kHalfPi = 1.5707964f;
    // A foe 100 ahead standing 10 below the spawn point whose box reaches above it, and one
    // 100 away 30 degrees off the facing and 40 above.
    CActor* low = Foe({100.0f, -460.0f, -10.0f});
    ASSERT_NE(low, nullptr);
    struct SCase
    {
        const char* m_attributes;
        SVec3 m_vTarget;
        float m_fPitch, m_fYaw;
        bool m_bImpact, m_bExplosion;
    };
    const float c30 = std::cos(0.5235988f) * 100.0f, s30 = std::sin(0.5235988f) * 100.0f;
    const SCase cases[] = {
        {"Entity='ember_bolt' angoffset='0 0 90'", {0.0f, 0.0f, 0.0f}, 0.0f, kHalfPi, true, true},
        {"Entity='ember_bolt' Targetable='true'", {100.0f, -460.0f, -10.0f}, 0.0f, 0.0f, true, true},
        {"Entity='ember_bolt' fulltargeting='true'", {c30, -460.0f + s30, 40.0f}, -0.3f, 0.0f, true, true},
        {"Entity='ember_bolt' usedamageasexplodeonly='true' Damage='17'", {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, false,
         true},
    };
    for (const SCase& c : cases)
    {
        CCEAtk* spawn = Make("ce_atk_spawn", c.m_attributes);
        ASSERT_NE(spawn, nullptr);
        Stand();
        if (c.m_vTarget.x != 0.0f)
        {
            low->TeleportTo(c.m_vTarget, {0.0f, 0.0f, 0.0f});
            m_pHero->SetTargetHandle(low->GetHandle());
        }
        else
            m_pHero->SetTargetHandle(0);
        m_combat.m_calls.clear();
        spawn->Execute(m_pHero, m_pHero);
        ASSERT_EQ(m_combat.m_calls.size(), 1u) << c.m_attributes;
        const CFanRecorder::SCall& call = m_combat.m_calls[0];
        if (c.m_fPitch < 0.0f)
            EXPECT_LT(call.m_params.vAngles.y, -0.1f) << "only the pitch turns: " << c.m_attributes;
        else
            EXPECT_NEAR(call.m_params.vAngles.y, c.m_fPitch, 1e-4f) << c.m_attributes;
        EXPECT_NEAR(call.m_params.vAngles.z, c.m_fYaw, 1e-4f) << c.m_attributes;
        EXPECT_NEAR(call.m_params.vDirection.x, std::cos(c.m_fYaw) * std::cos(call.m_params.vAngles.y), 1e-3f);
        EXPECT_EQ(call.m_bImpact, c.m_bImpact) << c.m_attributes;
        EXPECT_EQ(call.m_bExplosion, c.m_bExplosion) << c.m_attributes;
        if (!c.m_bImpact)
        {
            EXPECT_FLOAT_EQ(call.m_fExplosionDamage, 17.0f) << "the attack's own damage explodes";
        }
    }
    m_pHero->SetTargetHandle(0);

    // The entity name picks a file inside the entity folder only: a way out of it, even
    // one that leads back to a file there, is refused.
    CCEAtk* outside = Make("ce_atk_spawn", "Entity='../entities/ember_bolt'");
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(outside->Precache(false));
    CCEAtk* inside = Make("ce_atk_spawn", "Entity='ember_bolt'");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->Precache(false));

    // A grenade flies at 450 whatever its "Speed" (no model: the playback rate is 1).
    CCEAtk* grenade = Make("ce_atk_spawn_grenade", "Entity='ember_grenade' Speed='900'");
    ASSERT_NE(grenade, nullptr);
    m_combat.m_calls.clear();
    grenade->Execute(m_pHero, m_pHero);
    ASSERT_EQ(m_combat.m_calls.size(), 1u);
    EXPECT_EQ(m_combat.m_calls[0].m_params.sSpeed, 450);
    EXPECT_FALSE(m_combat.m_calls[0].m_bImpact) << "a grenade's damage is its entity's";

    // The combat point serves the next spawn only, without a trace check.
    CCEAtk* shot = Make("ce_atk_spawn", "Entity='ember_bolt' tracecheck='true'");
    ASSERT_NE(shot, nullptr);
    SetSpawnAttackPoint({100.0f, 200.0f, 300.0f});
    m_combat.m_calls.clear();
    Stand();
    shot->Execute(m_pHero, m_pHero);
    shot->Execute(m_pHero, m_pHero);
    ASSERT_EQ(m_combat.m_calls.size(), 2u);
    EXPECT_FLOAT_EQ(m_combat.m_calls[0].m_params.vPosition.y, 200.0f);
    EXPECT_FALSE(m_combat.m_calls[0].m_bTraceCheck);
    EXPECT_FLOAT_EQ(m_combat.m_calls[1].m_params.vPosition.y, -460.0f);
    EXPECT_TRUE(m_combat.m_calls[1].m_bTraceCheck);
}

namespace
{
// A spawn event as one made while the explosion pool was full: it has no explosion record
// (the one it took stays taken for the test's life).
class CStarvedSpawn final : public CCEAtkSpawn
{
  public:
    CStarvedSpawn() : CCEAtkSpawn(EEventKind::CCEAtkSpawn) { m_pExplode = nullptr; }
};
} // namespace

TEST_F(SpawnEventTest, AnEventMadeWithTheExplosionPoolFullSendsNoExplosionRecord)
{
    CStarvedSpawn starved;
    starved.SetOwner(m_pHero->GetCurrentNode());
    ASSERT_NE(starved.GetSpawnRecord(), nullptr);
    ASSERT_EQ(starved.GetExplosion(), nullptr);
    EXPECT_TRUE(starved.ParseKey("Entity", "ember_bolt"));
    EXPECT_TRUE(starved.ParseKey("Damage", "9"));
    m_combat.m_calls.clear();
    Stand();
    starved.Execute(m_pHero, m_pHero);
    ASSERT_EQ(m_combat.m_calls.size(), 1u);
    EXPECT_TRUE(m_combat.m_calls[0].m_bImpact);
    EXPECT_FLOAT_EQ(m_combat.m_calls[0].m_fImpactDamage, 9.0f);
    EXPECT_FALSE(m_combat.m_calls[0].m_bExplosion);
}

TEST_F(SpawnEventTest, RelativeSentryAndSkinSpawnsAsScenes)
{
    // "relative" "target" with no target and two actors in range: one spawn at each and
    // one at a random point around the hero; "actor" leaves the mode.
    CActor* a = Foe({60.0f, -460.0f, 0.0f});
    CActor* b = Foe({0.0f, -400.0f, 0.0f});
    ASSERT_TRUE(a && b);
    // The zone's nearest enemy stands at the edge of the range: it is sent off, so that only
    // the two are in reach and the third spawn is the random one.
    CActor* brute = AsActor(GetWorld()->FindEntityByName("marsh_brute_1"));
    if (brute) brute->TeleportTo({-900.0f, -100.0f, 0.0f}, brute->GetAngles());
    auto* relative = Make<CCEAtkSpawnRelative>("ce_atk_spawn_relative",
                                               "Entity='ember_scorch' relative='target' Count='3' MaxRange='150'");
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->GetMode(), 1u);
    relative->ParseKey("relative", "actor");
    EXPECT_EQ(relative->GetMode(), 1u);
    Stand();
    m_pHero->SetTargetHandle(0);
    const int32_t before = CountNamed("ember_scorch");
    relative->Execute(m_pHero, m_pHero);
    EXPECT_EQ(CountNamed("ember_scorch") - before, 3);
    int32_t atA = 0, atB = 0, around = 0;
    SEntitySet set;
    GetWorld()->FindAllByName("ember_scorch", set);
    for (int32_t slot = 0; slot < SEntitySet::kBits; ++slot)
    {
        CEntity* e = set.Test(slot) ? GetWorld()->GetEntityByIndex(slot) : nullptr;
        if (!e) continue;
        const SVec3& at = e->GetOrigin();
        if (std::fabs(at.x - 60.0f) < 0.01f && std::fabs(at.y + 460.0f) < 0.01f)
            ++atA;
        else if (std::fabs(at.x) < 0.01f && std::fabs(at.y + 400.0f) < 0.01f)
            ++atB;
        else if (std::hypot(at.x, at.y + 460.0f) < 150.0f)
            ++around;
        EXPECT_EQ(e->GetTeam(), kFlagTeamHero) << "it takes the spawner's team";
    }
    EXPECT_EQ(atA, 1);
    EXPECT_EQ(atB, 1);
    EXPECT_EQ(around, 1);

    // A sentry with "Health" 250 has 250 of 250 and cannot be hurt for a second.
    CCEAtk* sentry = Make("ce_atk_spawn_sentry", "Entity='ember_sentry' Health='250' ProjectileEnt='ember_bolt'");
    ASSERT_NE(sentry, nullptr);
    EXPECT_NE(static_cast<CCEAtkSpawnSentry*>(sentry)->GetSentryRecord(), nullptr);
    sentry->Execute(m_pHero, m_pHero);
    CPhysicalEntity* turret = AsPhysicalEntity(GetWorld()->FindEntityByName("ember_sentry"));
    ASSERT_NE(turret, nullptr);
    EXPECT_FLOAT_EQ(turret->GetMaxHealth(), 250.0f);
    EXPECT_FLOAT_EQ(turret->GetHealth(), 250.0f);
    EXPECT_NEAR(turret->GetInvulnerableUntil(), GetGameTime() + 1.0f, 0.01f);
    EXPECT_TRUE(turret->IsInvulnerable());
    EXPECT_EQ(turret->GetTeam(), kFlagTeamHero);
    EXPECT_GT(GetEntitySpawnTime(turret), 0.0f);

    // Skin stealing with no human or mutant in the cone fails and changes nothing.
    CCEAtk* steal = Make("ce_steal_skin", "Arc='45' MaxRange='200'");
    ASSERT_NE(steal, nullptr);
    m_pHero->SetTargetHandle(a->GetHandle());
    const uint8_t skin = m_pHero->GetStatRecord()->m_uSkinIndex;
    SAttackInfo attack;
    ClearAttackInfo(attack);
    SAttackRequest request;
    ASSERT_TRUE(PrepareAttack(steal, m_pHero, m_pHero, attack, request));
    EXPECT_FALSE(steal->Fire(request));
    EXPECT_EQ(m_pHero->GetStatRecord()->m_uSkinIndex, skin);

    // A human target gives the thief the skin it wears now: the warden's own skin name, not
    // the name of the slot index that names no skin.
    CActor* warden = Foe({40.0f, -460.0f, 0.0f}, "ash_warden");
    ASSERT_NE(warden, nullptr);
    const std::string worn = warden->GetSkinName();
    ASSERT_FALSE(worn.empty());
    m_pHero->SetTargetHandle(warden->GetHandle());
    ClearAttackInfo(attack);
    ASSERT_TRUE(PrepareAttack(steal, m_pHero, m_pHero, attack, request));
    EXPECT_TRUE(steal->Fire(request));
    EXPECT_EQ(std::string(m_pHero->GetSkinName()), worn);
}

// The same on the demo zone without its enemy actors, for tests that make more actors than
// fit beside them.
class SpawnEventCrowdTest : public SpawnEventTest
{
  protected:
    bool WithZoneEnemies() const override { return false; }
};

TEST_F(SpawnEventCrowdTest, ActorSpawnsAsATable)
{
    // Two characters whose names share their first 30 letters get two definitions.
    auto* longA = Make<CCESpawnActor>("ce_spawn_actor", "character='grub_scout_of_the_longest_marsh_a'");
    auto* longB = Make<CCESpawnActor>("ce_spawn_actor", "character='grub_scout_of_the_longest_marsh_b'");
    ASSERT_TRUE(longA && longB);
    const std::string nameA = GetSpawnActorDefName(longA);
    const std::string nameB = GetSpawnActorDefName(longB);
    EXPECT_EQ(nameA, "CCESpawnActor_grub_scout_of_the_longest_marsh_a");
    EXPECT_NE(nameA, nameB);
    EXPECT_NE(GetEntityDefinitions()->FindDef(nameA.c_str()), nullptr);
    EXPECT_NE(GetEntityDefinitions()->FindDef(nameB.c_str()), nullptr);

    // "limit" 2: a capitalised name is stored lower-cased; a dead knight does not count.
    auto* summon = Make<CCESpawnActor>("ce_spawn_actor", "character='Hedge_Knight' limit='2'");
    ASSERT_NE(summon, nullptr);
    EXPECT_STREQ(summon->GetCharacterName().c_str(), "hedge_knight");
    const auto live = [&]()
    {
        int32_t n = 0;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(slot)))
                if (actor->GetStatRecord() && std::strcmp(actor->GetStatRecord()->m_name.c_str(), "hedge_knight") == 0 && actor->IsAlive())
                    ++n;
        return n;
    };
    // The zone's companion knight counts as well.
    Stand();
    ASSERT_LE(live(), 1);
    while (live() < 2)
    {
        const int32_t before = live();
        summon->Execute(m_pHero, m_pHero);
        ASSERT_EQ(live(), before + 1);
    }
    summon->Execute(m_pHero, m_pHero);
    EXPECT_EQ(live(), 2) << "the limit is reached";
    // Kill one of them: the next summon brings one up.
    for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
        if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(slot)))
            if (actor->GetStatRecord() && std::strcmp(actor->GetStatRecord()->m_name.c_str(), "hedge_knight") == 0 && actor->IsAlive())
            {
                actor->SetUndyingFlag(false);
                actor->Kill();
                break;
            }
    summon->Execute(m_pHero, m_pHero);
    EXPECT_EQ(live(), 2);

    // "facespawner" puts a fire demon 48 behind the spawner's facing.
    auto* demon = Make<CCESpawnActor>("ce_spawn_actor", "character='firedemon_grub' facespawner='true'");
    ASSERT_NE(demon, nullptr);
    // The character need not have stats of its own: its definition is made by name.
    Stand();
    demon->Execute(m_pHero, m_pHero);
    CActor* spawned = AsActor(GetWorld()->FindEntityByName("firedemon_grub"));
    ASSERT_NE(spawned, nullptr);
    EXPECT_NEAR(spawned->GetOrigin().x, -48.0f, 0.01f);
    EXPECT_NEAR(spawned->GetOrigin().y, -460.0f, 0.01f);
    EXPECT_NEAR(spawned->GetAngles().z, 3.0f, 1e-4f);
    EXPECT_EQ(spawned->GetOwner(), m_pHero->GetHandle());

    // A potion dropped 50 above the hero's centre, whatever its facing.
    auto* potion = Make<CCombatNodeEvent>("ce_spawn_inventory_item", "item='potion' offset='0 0 50'");
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(static_cast<CCESpawnInventoryItem*>(potion)->GetItemKind(), CCESpawnInventoryItem::kItemPotion);
    EXPECT_TRUE(potion->ParseKey("item", "gold"));
    EXPECT_EQ(static_cast<CCESpawnInventoryItem*>(potion)->GetItemKind(), CCESpawnInventoryItem::kItemPotion);
    CSpawnPoints points;
    SetLootHost(&points);
    m_pHero->SetBounds({-15.0f, -15.0f, 0.0f}, {15.0f, 15.0f, 70.0f});
    for (const float yaw : {0.0f, 2.0f})
    {
        Stand();
        m_pHero->SetYaw(yaw);
        points.m_spawns.clear();
        potion->Execute(m_pHero, m_pHero);
        SVec3 centre;
        m_pHero->GetCenter(centre);
        ASSERT_EQ(points.m_spawns.size(), 1u) << "a potion drop becomes one orb";
        // The drop rises 12 above the point it is given.
        EXPECT_NEAR(points.m_spawns[0].x, centre.x, 0.01f) << yaw;
        EXPECT_NEAR(points.m_spawns[0].y, centre.y, 0.01f) << yaw;
        EXPECT_NEAR(points.m_spawns[0].z, centre.z + 50.0f + 12.0f, 0.01f) << yaw;
    }
    SetLootHost(nullptr);
}

TEST_F(SpawnEventTest, MinionsReplaceTheEarlierOneAndTakeAShareOfTheActorsHealth)
{
    // The hero definition a minion copies.
    GetEntityDefinitions()->AddCharacterDef("Hero_minion_master", "actor", "tavi", 12, "hero", true, nullptr);
    CActor* master = SpawnNamed("minion_master", {{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(master, nullptr);
    master->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    struct SCase
    {
        const char* m_attributes;
        float m_fHealth;
        bool m_bMaxIsHealth;
    };
    const SCase cases[] = {{"healthpct='2'", 2.0f, true}, {"healthpct='0.5'", 0.5f, false}};
    uint32_t previous = 0;
    for (const SCase& c : cases)
    {
        auto* call = Make<CCombatNodeEvent>("ce_spawn_minion", c.m_attributes);
        ASSERT_NE(call, nullptr);
        const float health = c.m_fHealth * master->GetMaxHealth();
        call->Execute(master, master);
        // The newest minion of the name (an earlier one may still be on its way out).
        CActor* minion = nullptr;
        SEntitySet set;
        GetWorld()->FindAllByName("minion_master_minion", set);
        for (int32_t slot = 0; slot < SEntitySet::kBits; ++slot)
            if (CActor* m = AsActor(set.Test(slot) ? GetWorld()->GetEntityByIndex(slot) : nullptr))
                if (m->GetHandle() != previous) minion = m;
        ASSERT_NE(minion, nullptr) << c.m_attributes;
        EXPECT_EQ(minion->GetOwner(), master->GetHandle());
        if (c.m_bMaxIsHealth)
        {
            EXPECT_FLOAT_EQ(minion->GetMaxHealth(), health) << c.m_attributes;
        }
        EXPECT_FLOAT_EQ(minion->GetHealth(), std::min(health, minion->GetMaxHealth())) << c.m_attributes;
        previous = minion->GetHandle();
        ASSERT_TRUE(RunFor(0.1f));
    }
}

// A hero the game spawned is named after its own definition ("Hero_" and the character):
// its minion copies that definition, not one with the prefix twice.
TEST_F(SpawnEventTest, AHeroNamedAfterItsDefinitionGetsAMinionOfThatDefinition)
{
    GetEntityDefinitions()->AddCharacterDef("Hero_apprentice", "actor", "tavi", 12, "hero", true, nullptr);
    CActor* hero = SpawnNamed("Hero_apprentice", {{"character", "tavi"}, {"team", "hero"}});
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    auto* call = Make<CCombatNodeEvent>("ce_spawn_minion", "healthpct='0.5'");
    ASSERT_NE(call, nullptr);
    call->Execute(hero, hero);
    CActor* minion = AsActor(GetWorld()->FindEntityByName("Hero_apprentice_minion"));
    ASSERT_NE(minion, nullptr) << "the minion of a hero named after its definition";
    EXPECT_EQ(minion->GetOwner(), hero->GetHandle());
    EXPECT_FLOAT_EQ(minion->GetHealth(), 0.5f * hero->GetMaxHealth());
}

// Spawn records come from a fresh pool in order and then back in the order they were
// given back, as from a ring that first held them all.
TEST(SpawnRecordPool, RecordsComeBackInTheOrderTheyWereGivenBack)
{
    // Each record is held by the event that took it.
    std::map<SProjectileSpawnData*, std::unique_ptr<CCEAtkSpawnProjectile>> events;
    const auto take = [&events]() -> SProjectileSpawnData* {
        auto event = std::make_unique<CCEAtkSpawnProjectile>();
        SProjectileSpawnData* record = event->GetSpawnRecord();
        if (record) events[record] = std::move(event);
        return record;
    };
    const auto give = [&events](SProjectileSpawnData* record) { events.erase(record); };
    CheckFirstInFirstOut<SProjectileSpawnData>(kSpawnRecordPoolSize, take, give, GetSpawnRecordsInUse, 12, 5000);
}

// A precache scope holds the files noted in it for their pool and skin only, while it is
// the innermost; a full scope, or a path too long for its entry, notes nothing, so that
// such a file is read again.
TEST(SpawnPrecacheScope, HoldsTheFilesNotedForTheirPoolAndSkinWhileItLives)
{
    EXPECT_EQ(CSpawnPrecacheScope::Current(), nullptr);
    {
        CSpawnPrecacheScope outer;
        EXPECT_EQ(CSpawnPrecacheScope::Current(), &outer);
        EXPECT_FALSE(outer.Holds("data/entities/ember_bolt", 12, ""));
        outer.Note("data/entities/ember_bolt", 12, "");
        EXPECT_TRUE(outer.Holds("data/entities/ember_bolt", 12, ""));
        EXPECT_FALSE(outer.Holds("data/entities/ember_bolt", 4, "")) << "another pool";
        EXPECT_FALSE(outer.Holds("data/entities/ember_bolt", 12, "tavi_skin2")) << "another skin";
        EXPECT_FALSE(outer.Holds("data/entities/ember_bol", 12, "")) << "another file";
        {
            CSpawnPrecacheScope inner;
            EXPECT_EQ(CSpawnPrecacheScope::Current(), &inner);
            EXPECT_FALSE(inner.Holds("data/entities/ember_bolt", 12, ""));
        }
        EXPECT_EQ(CSpawnPrecacheScope::Current(), &outer);
        const std::string longPath = "data/entities/" + std::string(120, 'x');
        outer.Note(longPath.c_str(), 12, "");
        EXPECT_FALSE(outer.Holds(longPath.c_str(), 12, ""));
        std::vector<std::string> paths;
        for (int32_t i = 0; i < 8; ++i)
            paths.push_back("data/entities/file" + std::to_string(i));
        for (const std::string& path : paths)
            outer.Note(path.c_str(), 12, "");
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_TRUE(outer.Holds(paths[size_t(i)].c_str(), 12, "")) << i;
        EXPECT_FALSE(outer.Holds(paths[7].c_str(), 12, "")) << "noted with the scope full";
    }
    EXPECT_EQ(CSpawnPrecacheScope::Current(), nullptr);
}

// "replacemodelwithbolton": the thrown weapon flies with the model of the hero's weapon
// bolt-on and the hero is left unarmed; without the key the hero keeps both.
TEST_F(SpawnEventTest, AThrowWithTheBoltOnsModelTakesItAndUnarmsTheHero)
{
    const int32_t club = GetWeapons().LoadWeapon(handle_str<3>("demo_club"), handle_str<3>());
    ASSERT_NE(club, -1);
    const auto thrown = []()
    {
        std::vector<CEntity*> found;
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
            if (CEntity* e = GetWorld()->GetEntityByIndex(i))
                if (IsEntityOfClass(e, CProjectileThrownWeaponEntity::s_factory)) found.push_back(e);
        return found;
    };
    for (bool replace : {false, true})
    {
        Stand();
        m_pHero->EquipWeapon(club, true, false, false);
        IModel* model = m_pHero->GetBoltOnModel(CActor::kWeaponSlot);
        ASSERT_NE(model, nullptr);
        const size_t before = thrown().size();
        CCEAtk* spawn =
            Make("ce_atk_spawn", std::string("Entity='demo_thrown_blade' replacemodelwithbolton='") +
                                     (replace ? "true'" : "false'"));
        ASSERT_NE(spawn, nullptr);
        spawn->Execute(m_pHero, m_pHero);
        const std::vector<CEntity*> after = thrown();
        ASSERT_EQ(after.size(), before + 1) << replace;
        CGameEntity* blade = ToGameEntity(after.back());
        ASSERT_NE(blade, nullptr);
        EXPECT_EQ(blade->GetModel() == model, replace);
        EXPECT_EQ(m_pHero->GetBoltOnModel(CActor::kWeaponSlot) == nullptr, replace);
        EXPECT_EQ(m_pHero->GetCurrentWeapon(), replace ? -1 : club);
    }
}

TEST_F(SpawnEventCrowdTest, ACopyCounterSpawnTakesTheCounterHandleSmartFlagAndDeathRecordName)
{
    CActor* spawner = Spawn({{"character", "tavi"},
                             {"team", "hero"},
                             {"deathscript", "spawner_fell"},
                             {"painscript", "spawner_hurt"}});
    ASSERT_NE(spawner, nullptr);
    spawner->TeleportTo({0.0f, -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    spawner->SetCounterHandle(m_pHero->GetHandle());
    spawner->SetEntityFlag(kFlagSmartEnt, true);
    ASSERT_STREQ(spawner->GetDeathScript(), "spawner_fell");
    const auto spawnOne = [&](const char* attributes) -> CActor*
    {
        std::vector<uint32_t> before;
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(slot)))
                before.push_back(actor->GetHandle());
        auto* event = Make<CCESpawnActor>("ce_spawn_actor", attributes);
        if (!event) return nullptr;
        event->Execute(spawner, spawner);
        for (int32_t slot = 0; slot < CWorld::kSlots; ++slot)
            if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(slot)))
                if (std::find(before.begin(), before.end(), actor->GetHandle()) == before.end()) return actor;
        return nullptr;
    };
    CActor* copy = spawnOne("character='grub_scout_of_the_longest_marsh_a' copy_counter='true'");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCounterHandle(), m_pHero->GetHandle());
    EXPECT_TRUE(copy->TestFlag(kFlagSmartEnt));
    EXPECT_STREQ(copy->GetDeathScript(), "spawner_fell");
    EXPECT_STREQ(copy->GetPainScript(), "") << "only the death record's name is taken";

    CActor* plain = spawnOne("character='grub_scout_of_the_longest_marsh_b'");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetCounterHandle(), 0u);
    EXPECT_STREQ(plain->GetDeathScript(), "");
}
