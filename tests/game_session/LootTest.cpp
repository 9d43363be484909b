// The drops: the loose-drop limit, repeatable draws from the synchronised stream, drop
// classes, money piles, orb counts and kinds, and items that found no pickup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/items/InventorySystem.h"
#include "core/Random.h"
#include "game/session/GameObject.h"
#include "game/session/Loot.h"
#include "support/ItemFixture.h"

namespace
{
constexpr uint32_t kVictim = 0x101;

// A world of one victim: every spawn succeeds and is recorded.
class CFakeLootHost final : public ILootHost
{
  public:
    struct SSpawn
    {
        std::string m_def;
        int32_t m_iCount = 0; // the stack bound to a pickup
        SVec3 m_vVelocity = {};
    };

    bool GetEntityOrigin(uint32_t handle, SVec3& out) override
    {
        out = m_victim.m_vOrigin;
        return handle == kVictim;
    }
    bool GetVictim(uint32_t handle, SLootVictim& out) override
    {
        out = m_victim;
        return handle == kVictim;
    }
    int32_t CountEntitiesNear(const SVec3&, float) override { return m_iNear; }
    int32_t GetHeroes(SLootHero* out, int32_t max) override
    {
        int32_t n = 0;
        for (; n < int32_t(m_heroes.size()) && n < max; ++n)
            out[n] = m_heroes[n];
        return n;
    }
    bool IsCourseActive() override { return false; }
    const char* GetComicCharacterName() override { return nullptr; }
    int32_t CountPickups() override { return 0; }
    uint32_t SpawnFromDefinition(const char* def, const SVec3&, float, uint32_t& kinds) override
    {
        const bool orb = std::strstr(def, "orb") != nullptr;
        kinds = kPhysical | (orb || !m_bPickupsExist ? 0u : kInventoryPickup);
        m_spawns.push_back({def, 0, {}});
        return uint32_t(m_spawns.size());
    }
    bool BindItem(uint32_t pickup, const SItemHandle&, int32_t count) override
    {
        m_spawns[pickup - 1].m_iCount = count;
        return true;
    }
    void SetGlow(uint32_t, int32_t) override {}
    void ActivateEmpty(uint32_t) override {}
    void Launch(uint32_t entity, const SVec3& velocity, bool) override
    {
        m_spawns[entity - 1].m_vVelocity = velocity;
    }

    int32_t Count(const char* prefix) const
    {
        int32_t n = 0;
        for (const SSpawn& s : m_spawns)
            n += s.m_def.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    int32_t Orbs() const { return Count("instant"); }
    int32_t Pickups() const { return int32_t(m_spawns.size()) - Orbs(); }

    SLootVictim m_victim;
    int32_t m_iNear = 0;
    bool m_bPickupsExist = true;
    std::vector<SLootHero> m_heroes;
    std::vector<SSpawn> m_spawns;
};

class Loot : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetLootHost(&m_host);
        itemtest::LoadItems(itemtest::LootItems());
        m_host.m_victim.m_vOrigin = {10.0f, 20.0f, 0.0f};
    }
    void TearDown() override
    {
        SetLootHost(nullptr);
        GetInventorySystem().ResetForNewGame();
    }
    // Seeds spread over the stream, so that their first draws are not all near 0. The
    // items of earlier drops go, so that the instance pool never fills.
    void Seed(uint32_t seed)
    {
        GetInventorySystem().ResetForNewGame();
        SeedRandom(uint32_t(uint64_t(seed) * 2654435761u % 2147483646u) + 1u, true);
        m_host.m_spawns.clear();
    }
    // A leader whose drop level is 5 (no zone level and no heroes): its item is gear,
    // its further drops are potions, which come out as orbs.
    void MakeLeader()
    {
        m_host.m_victim.m_bActor = true;
        m_host.m_victim.m_bLeader = true;
        m_host.m_victim.m_fHealth = 1.0f; // no death orbs
    }

    CFakeLootHost m_host;
    CGame m_game;
};
} // namespace

TEST_F(Loot, TwentyEntitiesNearAVictimAllowAtMostFourDrops)
{
    MakeLeader();
    int32_t most = 0, mostNear = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        // Near twenty entities: the gear and at most three potion drops of at most four
        // orbs each.
        m_host.m_iNear = 20;
        Seed(seed);
        m_game.OnActorDeath(5, kVictim, false);
        EXPECT_EQ(m_host.Pickups(), 1) << "seed " << seed;
        mostNear = std::max(mostNear, m_host.Orbs());
        // Without neighbours a leader may drop all five of its items.
        m_host.m_iNear = 0;
        Seed(seed);
        m_game.OnActorDeath(5, kVictim, false);
        most = std::max(most, m_host.Orbs());
    }
    EXPECT_LE(mostNear, 12);
    EXPECT_GT(most, 12);

    // The first item outside the fixed lists drops even at the limit; nothing else does.
    m_host.m_iNear = 30;
    Seed(7);
    m_game.OnActorDeath(5, kVictim, false);
    EXPECT_EQ(m_host.Pickups(), 1);
    Seed(7);
    m_game.DropMoney(50, kVictim);
    m_game.SpawnOrbs(3, m_host.m_victim.m_vOrigin);
    EXPECT_TRUE(m_host.m_spawns.empty());
}

TEST_F(Loot, ASeededStreamGivesTheSameDropsOnEveryRun)
{
    MakeLeader();
    m_host.m_victim.m_fDangerRating = 30.0f;
    auto run = [this]
    {
        GetInventorySystem().ResetForNewGame();
        Seed(8675309);
        m_game.OnActorDeath(5, kVictim, false);
        m_game.DropMoney(7, kVictim);
        m_game.CombatReward(1, m_host.m_victim.m_vOrigin);
        return std::make_pair(m_host.m_spawns, GetSyncedRandomDraws());
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.first.size(), second.first.size());
    EXPECT_GT(first.first.size(), 2u);
    EXPECT_EQ(first.second, second.second);
    for (size_t i = 0; i < first.first.size(); ++i)
    {
        EXPECT_EQ(first.first[i].m_def, second.first[i].m_def);
        EXPECT_EQ(first.first[i].m_iCount, second.first[i].m_iCount);
        EXPECT_EQ(first.first[i].m_vVelocity.x, second.first[i].m_vVelocity.x);
        EXPECT_EQ(first.first[i].m_vVelocity.z, second.first[i].m_vVelocity.z);
    }
}

TEST_F(Loot, DropClassesAndLeaderQuality)
{
    // Class 0 drops only when the draw is exactly 0, which the stream never gives;
    // class 5 always drops: money, potions as orbs, or now and then gear.
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        Seed(seed);
        m_game.OnActorDeath(0, kVictim, false);
        EXPECT_TRUE(m_host.m_spawns.empty());
        Seed(seed);
        m_game.OnActorDeath(5, kVictim, false);
        EXPECT_FALSE(m_host.m_spawns.empty());
    }
    // Stale victims and classes outside the table drop nothing.
    for (int32_t cls : {-1, 6})
    {
        Seed(3);
        m_game.OnActorDeath(cls, kVictim, false);
        EXPECT_TRUE(m_host.m_spawns.empty());
    }
    m_game.OnActorDeath(5, kVictim + 1, false);
    EXPECT_TRUE(m_host.m_spawns.empty());

    // A leader's item is rolled as enhanced or common gear at its level.
    MakeLeader();
    for (uint32_t seed = 1; seed <= 50; ++seed)
    {
        Seed(seed);
        m_game.OnActorDeath(3, kVictim, false);
        ASSERT_EQ(m_host.Count("inventory_pickup"), 1) << seed;
        // With only money asked for, the leader's item is money.
        Seed(seed);
        m_game.OnActorDeath(3, kVictim, true);
        ASSERT_EQ(m_host.Count("inventory_pickup"), 0) << seed;
        ASSERT_EQ(m_host.Count("inventory_money"), 1) << seed;
    }
}

TEST_F(Loot, MoneyPilesAndOrbs)
{
    struct SPile
    {
        int32_t m_iTotal;
        std::vector<int32_t> m_oneOf; // the pile size, one or two piles
    } piles[] = {{1, {1}}, {7, {7, 3}}};
    for (const SPile& p : piles)
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            Seed(seed);
            m_game.DropMoney(p.m_iTotal, kVictim);
            ASSERT_GE(m_host.Count("inventory_money"), 1);
            const int32_t size = m_host.m_spawns[0].m_iCount;
            EXPECT_TRUE(size == p.m_oneOf[0] || (p.m_oneOf.size() > 1 && size == p.m_oneOf[1])) << size;
            EXPECT_EQ(m_host.Count("inventory_money"), size == 7 || p.m_iTotal == 1 ? 1 : 2);
        }

    // A dying enemy's orbs by its danger rating.
    m_host.m_victim = {{0.0f, 0.0f, 0.0f}, true, false, false, 0.0f, 30, 0.0f};
    struct SDanger
    {
        float m_fRating;
        int32_t m_iLeast, m_iMost;
    } dangers[] = {{30.0f, 3, 7}, {5.0f, 0, 2}};
    for (const SDanger& d : dangers)
    {
        m_host.m_victim.m_fDangerRating = d.m_fRating;
        int32_t least = 99, most = -1;
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            Seed(seed);
            m_game.OnActorDeath(0, kVictim, false);
            least = std::min(least, m_host.Orbs());
            most = std::max(most, m_host.Orbs());
        }
        EXPECT_EQ(least, d.m_iLeast);
        EXPECT_EQ(most, d.m_iMost);
    }
}

TEST_F(Loot, OrbKindsFollowTheHeroesHealthAndEnergy)
{
    struct SCase
    {
        float m_fHealth, m_fEnergy;
        int32_t m_iAsked;
        int32_t m_iHealthOrbs, m_iEnergyOrbs;
    } cases[] = {
        {0.10f, 1.0f, 4, 4, 0}, // share 1.15: every orb heals
        {1.0f, 0.20f, 4, 0, 4}, // share -0.05: every orb is energy
        {0.15f, 1.0f, 0, 1, 0}, // none due, but a hero at 15 % still gets one
        {1.0f, 1.0f, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SLootHero hero;
        hero.m_fHealth = c.m_fHealth;
        hero.m_fEnergy = c.m_fEnergy;
        m_host.m_heroes = {hero};
        Seed(11);
        m_game.SpawnOrbs(c.m_iAsked, {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(m_host.Count("instanthealthorb"), c.m_iHealthOrbs) << c.m_fHealth << " " << c.m_fEnergy;
        EXPECT_EQ(m_host.Count("instantenergyorb"), c.m_iEnergyOrbs) << c.m_fHealth << " " << c.m_fEnergy;
    }
}

TEST_F(Loot, AnItemWithoutAPickupIsReleasedUnlessTheInventoryHoldsIt)
{
    CInventorySystem& inventory = GetInventorySystem();
    m_host.m_bPickupsExist = false;
    SItemHandle gear, pip;
    inventory.CreateItemOfType(gear, inventory.FindItemTypeIndex("GEAR"));
    pip = inventory.GetVorkanPipTemplate();
    ASSERT_TRUE(gear.IsValid() && pip.IsValid());
    EXPECT_FALSE(m_game.DropItemEntity(gear, 1, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(m_game.DropItemEntity(pip, 1, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(gear.IsValid());
    EXPECT_TRUE(pip.IsValid());

    // A script's item for an entity that is gone is not kept either.
    const int32_t before = GetItemInstancePool()->GetPool().GetUsedCount();
    m_game.SpawnInventoryItem(inventory.FindItemTypeIndex("GEAR"), kVictim + 1);
    m_game.SpawnInventoryItem(300, kVictim);
    EXPECT_EQ(GetItemInstancePool()->GetPool().GetUsedCount(), before);
}
