// Powerup and combat-node hooks of game entities: triggers in list order and the charged
// entity's exception, descriptions, the attach and detach events with stale handles, and
// combat-node triggers.
#include "GameEntityTestSupport.h"

class PowerupHooks : public GameEntityFixture
{
  protected:
    // An entity with n attached powerups described "p1".."pn".
    CGameEntity* WithPowerups(int n)
    {
        for (int i = 0; i < n; ++i)
            m_powerups.m_powerups.push_back({"p" + std::to_string(i + 1)});
        CGameEntity* entity = SpawnWith("");
        entity->GetPowerupListRef() = {1, 7};
        return entity;
    }
};

TEST_F(PowerupHooks, TriggersReachEveryPowerupButACharged1)
{
    CGameEntity* entity = WithPowerups(2);
    const struct
    {
        bool m_bCharged;
        int32_t m_iTrigger;
        size_t m_uCalls;
    } cases[] = {{false, 1, 2}, {false, 7, 2}, {true, 1, 0}, {true, 2, 2}, {true, 9, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iTrigger);
        m_powerups.m_triggers.clear();
        entity->SetState3Bit(CGameEntity::kS3Charged, c.m_bCharged);
        entity->DispatchPowerupTrigger(c.m_iTrigger, {}, 0, 0, 0);
        ASSERT_EQ(m_powerups.m_triggers.size(), c.m_uCalls);
        for (size_t i = 0; i < c.m_uCalls; ++i)
        {
            EXPECT_EQ(m_powerups.m_triggers[i].m_uAttached, i + 1);
            EXPECT_EQ(m_powerups.m_triggers[i].m_iTrigger, c.m_iTrigger);
        }
    }
    // No list: nothing at all.
    CGameEntity* bare = SpawnWith("");
    m_powerups.m_triggers.clear();
    bare->DispatchPowerupTrigger(2, {}, 0, 0, 0);
    EXPECT_TRUE(m_powerups.m_triggers.empty());
}

TEST_F(PowerupHooks, DescriptionsStopAtFour)
{
    CGameEntity* entity = WithPowerups(6);
    m_powerups.m_powerups[1].m_text.clear(); // one without a description is skipped
    m_powerups.m_powerups[2].m_bFlag = true;
    SPowerupDescriptionList list = {};
    EXPECT_TRUE(entity->DescribePowerups(0, list));
    ASSERT_EQ(list.m_iCount, 4);
    EXPECT_STREQ(list.m_aEntries[0].m_szText, "p1");
    EXPECT_STREQ(list.m_aEntries[1].m_szText, "p3");
    EXPECT_STREQ(list.m_aEntries[3].m_szText, "p5");
    EXPECT_FLOAT_EQ(list.m_aEntries[3].m_fAlpha, 1.0f);
    // The definition's flag reaches bit 0 of its line only; powerup lines never fade.
    EXPECT_EQ(list.m_aEntries[1].m_uFlags, 1u);
    EXPECT_EQ(list.m_aEntries[0].m_uFlags, 0u);
    EXPECT_EQ(list.m_aEntries[1].m_fPulse, 0.0f);
}

TEST_F(PowerupHooks, DetachingAPowerupGoneBeforeTheEventDoesNothing)
{
    CGameEntity* entity = WithPowerups(3);
    EXPECT_TRUE(entity->ScheduleDetachPowerup({2, 7}, 0.5f));
    EXPECT_TRUE(entity->ScheduleDetachPowerup({3, 7}, 0.5f));
    EXPECT_FALSE(entity->ScheduleDetachPowerup({9, 7}, 0.5f));
    m_powerups.m_powerups[1].m_bLive = false;
    Run(2.0f);
    ASSERT_EQ(m_powerups.m_removed.size(), 1u);
    EXPECT_EQ(m_powerups.m_removed[0], 3u);

    EXPECT_FALSE(entity->ScheduleAttachPowerup({5, 7}, 0, 0, false, 0.0f)); // not a definition
    EXPECT_TRUE(entity->ScheduleAttachPowerup({105, 7}, 1, 2, true, 0.0f));
    entity->ResetPowerupList();
    EXPECT_EQ(entity->GetPowerupListRef().m_uIndex, 0u);
}

TEST_F(PowerupHooks, CombatNodeTriggersNeedData)
{
    struct CNode final : ICombatNodeTriggers
    {
        uint64_t GetTriggerData(int32_t kind) override { return kind == 3 ? 0x55u : 0u; }
        void FireTrigger(uint64_t, CEntity*, CEntity*) override { ++m_iFired; }
        int m_iFired = 0;
    } node;
    CGameEntity* entity = SpawnWith("");
    EXPECT_FALSE(entity->PostCombatNodeTrigger(&node, 1, 0, 0.0f));
    EXPECT_FALSE(entity->PostCombatNodeTrigger(nullptr, 3, 0, 0.0f));
    EXPECT_TRUE(entity->PostCombatNodeTrigger(&node, 3, 0, 0.0f));
    // Only a physical entity fires at an actor target; this one is neither.
    Run(1.5f);
    EXPECT_EQ(node.m_iFired, 0);
}
