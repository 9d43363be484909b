// Treasure containers: the drop series, the wait at the inventory limit, the opened mark
// that survives the state block.
#include <cstring>

#include "KindsTestSupport.h"
#include "core/Random.h"
#include "entities/EntityState.h"
#include "entities/kinds/TreasureEnt.h"
#include "game/session/GameObject.h"

// Activates chests and counts what reaches the fixture's loot host: m_iVictims rises with the
// ordinary drops, m_iOrigins with the final one. Drops come over time, so each count is read after
// a RunFor long enough for the series. The host belongs to the fixture and is shared by every
// chest in a test, so counters are reset between chests, and it is detached before the base
// fixture is torn down.
class Treasure : public KindsFixture
{
  protected:
    void SetUp() override
    {
        // The game object publishes itself when first built: build it before the
        // fixture publishes its own game.
        GetGameObject();
        KindsFixture::SetUp();
        SetLootHost(&m_host);
    }
    void TearDown() override
    {
        SetLootHost(nullptr);
        KindsFixture::TearDown();
    }
    CKindsLootHost m_host;
};

TEST_F(Treasure, AnActivationDropsFiveToTwelveThenTheFinalOneAndASecondNothing)
{
    for (uint32_t seed : {1u, 77u, 4242u, 99991u})
    {
        SCOPED_TRACE(seed);
        m_host.m_iVictims = m_host.m_iOrigins = 0;
        // Seeded before the activation, so each seed gives a repeatable series.
        SeedRandom(seed, true);
        CTreasureEntity* chest = Spawn<CTreasureEntity>("treasureent", "");
        ASSERT_TRUE(chest->Act(nullptr, false, nullptr));
        EXPECT_TRUE(chest->IsOpened());
        // Nothing has dropped after 0.2 s: the series starts with a delay.
        RunFor(0.2f);
        EXPECT_EQ(m_host.m_iVictims, 0);
        RunFor(6.0f);
        EXPECT_GE(m_host.m_iVictims, 5);
        EXPECT_LE(m_host.m_iVictims, 12);
        EXPECT_EQ(m_host.m_iOrigins, 1) << "one final treasure drop";
        const int32_t drops = m_host.m_iVictims;
        chest->Act(nullptr, false, nullptr);
        RunFor(6.0f);
        EXPECT_EQ(m_host.m_iVictims, drops);
        EXPECT_EQ(m_host.m_iOrigins, 1);
    }
}

TEST_F(Treasure, OrdinaryDropsWaitAtTheInventoryLimitButTheFinalOneDoesNot)
{
    m_host.m_iNear = CTreasureEntity::kInventoryLimit;
    CTreasureEntity* chest = Spawn<CTreasureEntity>("treasureent", "");
    ASSERT_TRUE(chest->Act(nullptr, false, nullptr));
    RunFor(6.0f);
    EXPECT_EQ(m_host.m_iVictims, 0);
    EXPECT_EQ(m_host.m_iOrigins, 1);
    m_host.m_iNear = 0;
    // The held drops are not lost: once the count nearby falls to 0, at least five arrive within
    // 0.4 s.
    RunFor(0.4f);
    EXPECT_GE(m_host.m_iVictims, 5);
}

TEST_F(Treasure, TheOpenedMarkSurvivesTheStateBlock)
{
    // The yaw of 1.0 matters: with a yaw of 0 the check on byte 0 could not tell a kept yaw from
    // an unwritten byte.
    CTreasureEntity* chest = Spawn<CTreasureEntity>("treasureent", "", {0, 0, 0}, {0, 0, 1.0f});
    EntityStateRecord record = EntityStateRecord::Fresh();
    ASSERT_TRUE(chest->SaveState(record));
    EXPECT_EQ(record.m_auBlock[1], 0);
    chest->Act(nullptr, false, nullptr);
    ASSERT_TRUE(chest->SaveState(record));
    EXPECT_EQ(record.m_auBlock[1], 1);
    EXPECT_NE(record.m_auBlock[0], 0) << "the yaw byte is kept";
    // Lets the first chest finish its series, so none of its drops are counted against the second
    // chest after the reset.
    RunFor(6.0f);
    CTreasureEntity* again = Spawn<CTreasureEntity>("treasureent", "");
    again->LoadState(record);
    EXPECT_TRUE(again->IsOpened());
    m_host.m_iVictims = 0;
    again->Act(nullptr, false, nullptr);
    RunFor(6.0f);
    EXPECT_EQ(m_host.m_iVictims, 0);
}

TEST_F(Treasure, AFromEnemyContainerDropsThatEnemysLoot)
{
    CTreasureEntity* chest = Spawn<CTreasureEntity>("treasureent", "from_enemy=\"demo_grunt\"");
    EXPECT_STREQ(chest->GetSourceEnemy().c_str(), "demo_grunt");
    EXPECT_EQ(Spawn<CTreasureEntity>("treasureent", "")->GetSourceEnemy().value(), 0u);
}
