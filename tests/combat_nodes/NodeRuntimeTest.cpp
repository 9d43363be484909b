// The combat node while an actor plays it: firing by loop condition, tag chain and
// critical mode, the guard against cycles of next tags, and the energy tests and charges.
#include <string>

#include "NodeTestSupport.h"
#include "actors/ActorTestSupport.h"
#include "combat/events/CombatNodeEvent.h"
#include "game/session/Game.h"

namespace
{
class NodeRuntimeTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pActor = Spawn({{"character", "ash_grunt"}});
        ASSERT_NE(m_pActor, nullptr);
        m_pActor->SetAiControlled(false);
        Refill();
    }
    void Refill()
    {
        m_pActor->SetMaxEnergy(100000.0f);
        m_pActor->SetEnergy(100000.0f);
    }
    // The energy taken since the last refill.
    int Spent() const { return int(100000.0f - m_pActor->GetEnergy() + 0.5f); }
    CActor* m_pActor = nullptr;
};
} // namespace

TEST_F(NodeRuntimeTest, LoopConditionsTagChainsAndCriticalEventsFireAsTheyShould)
{
    CTestNode looped("<FightMove Name='t_loop'>" + ActionTrigger(1, "only_looped='true'") +
                     ActionTrigger(2, "only_non_looped='true'") + "</FightMove>");
    CCombatNodeEvent* onlyLooped = looped->GetEvent(0);
    CCombatNodeEvent* onlyFirst = looped->GetEvent(1);
    ASSERT_NE(onlyFirst, nullptr);
    // First pass: only the non-looped one.
    EXPECT_FALSE(looped->FireEvent(onlyLooped, m_pActor, m_pActor));
    EXPECT_TRUE(looped->FireEvent(onlyFirst, m_pActor, m_pActor));
    EXPECT_EQ(Spent(), 2);
    // Re-entered: only the looped one.
    m_pActor->ChangeNode(looped.Node(), false, -1);
    m_pActor->EnterNode(nullptr, looped.Node(), -1, -1.0f, 0, false, true, -1.0f);
    m_pActor->EnterNode(nullptr, looped.Node(), -1, -1.0f, 0, false, true, -1.0f);
    ASSERT_TRUE(m_pActor->IsReEntered());
    Refill();
    EXPECT_TRUE(looped->FireEvent(onlyLooped, m_pActor, m_pActor));
    EXPECT_FALSE(looped->FireEvent(onlyFirst, m_pActor, m_pActor));
    EXPECT_EQ(Spent(), 1);
    // A non-actor owner runs both through its entity form.
    EXPECT_TRUE(looped->FireEvent(onlyLooped, nullptr, nullptr));
    EXPECT_TRUE(looped->FireEvent(onlyFirst, nullptr, nullptr));
    EXPECT_FALSE(looped->FireEvent(nullptr, m_pActor, m_pActor));

    // Next tag 7: the first event tagged 7 follows, the second does not.
    CTestNode chained("<FightMove Name='t_tags'>" + ActionTrigger(1, "next_eventtag='7'") +
                      ActionTrigger(2, "tag='7'") + ActionTrigger(4) + "</FightMove>");
    // (A file's second trigger of a tag would rework the first: the second is tagged here.)
    ASSERT_EQ(chained->GetEventCount(), 3);
    chained->GetEvent(2)->SetTag(7);
    Refill();
    EXPECT_TRUE(chained->FireEvent(chained->GetEvent(0), m_pActor, m_pActor));
    EXPECT_EQ(Spent(), 3);
    Refill();
    EXPECT_TRUE(chained->FireTaggedEvent(7, m_pActor, m_pActor));
    EXPECT_EQ(Spent(), 2);

    // A cycle of next tags ends, each event firing once.
    CTestNode cycle("<FightMove Name='t_cycle'>" + ActionTrigger(1, "tag='1' next_eventtag='2'") +
                    ActionTrigger(2, "tag='2' next_eventtag='1'") +
                    ActionTrigger(4, "tag='3' next_eventtag='3'") + "</FightMove>");
    Refill();
    EXPECT_TRUE(cycle->FireEvent(cycle->GetEvent(0), m_pActor, m_pActor));
    EXPECT_EQ(Spent(), 3);
    Refill();
    EXPECT_TRUE(cycle->FireTaggedEvent(3, m_pActor, m_pActor));
    EXPECT_EQ(Spent(), 4);
}

TEST_F(NodeRuntimeTest, CriticalEventsFireOnceByModeAndOnlyTheFirst32TakePart)
{
    CTestNode node("<FightMove Name='t_crit'>" + ActionTrigger(1, "critical='on_exit'") +
                   ActionTrigger(2, "critical='on_interrupt'") + ActionTrigger(4) + "</FightMove>");
    ASSERT_TRUE(node->HasCriticalEvents());
    struct
    {
        bool m_bExit;
        bool m_bInterrupted;
        int m_iSpent;
    } const kCases[] = {{true, true, 3}, {false, false, 1}, {false, true, 3}};
    for (const auto& c : kCases)
    {
        m_pActor->SetFiredEvents(0);
        Refill();
        if (c.m_bExit)
            node->Exit(m_pActor);
        else
            node->FireCriticalEvents(m_pActor, m_pActor, c.m_bInterrupted);
        EXPECT_EQ(Spent(), c.m_iSpent) << c.m_bExit << c.m_bInterrupted;
        // Fired ones are marked and never fire again.
        EXPECT_EQ(m_pActor->GetFiredEvents() & 3u, c.m_iSpent == 3 ? 3u : 1u);
        Refill();
        node->FireCriticalEvents(m_pActor, m_pActor, true);
        EXPECT_EQ(Spent(), c.m_iSpent == 3 ? 0 : 2);
    }
    // A node of 33 events whose last three are "on_exit": the 31st and 32nd fire.
    std::string many = "<FightMove Name='t_many'>";
    for (int i = 0; i < 30; ++i)
        many += ActionTrigger(1000);
    many += ActionTrigger(1, "critical='on_exit'") + ActionTrigger(2, "critical='on_exit'") +
            ActionTrigger(4, "critical='on_exit'");
    CTestNode big(many + "</FightMove>");
    ASSERT_EQ(big->GetEventCount(), 33);
    m_pActor->SetFiredEvents(0x3FFFFFFFu);
    Refill();
    big->Exit(m_pActor);
    EXPECT_EQ(Spent(), 3);
    EXPECT_EQ(m_pActor->GetFiredEvents(), 0xFFFFFFFFu);
}

TEST_F(NodeRuntimeTest, EnergyPerSecondIsChargedInQuarterSecondStepsAndAsked)
{
    CTestNode ten("<FightMove Name='t_ten' energypersecond='10'/>");
    CTestNode two("<FightMove Name='t_two' energypersecond='2'/>");
    struct
    {
        CCombatNode* m_pNode;
        float m_fElapsed;
        float m_fCharged;
    } const kCases[] = {{ten.Node(), 0.2f, 0.0f}, {ten.Node(), 0.3f, 3.0f}, {two.Node(), 0.3f, 1.0f}};
    for (const auto& c : kCases)
    {
        Refill();
        const float now = GetGameTime();
        m_pActor->SetNodeEntryTime(now - c.m_fElapsed);
        c.m_pNode->Update(m_pActor, nullptr);
        EXPECT_NEAR(100000.0f - m_pActor->GetEnergy(), c.m_fCharged, 0.01f) << c.m_fElapsed;
        EXPECT_FLOAT_EQ(m_pActor->GetNodeEntryTime(), c.m_fCharged > 0.0f ? now : now - c.m_fElapsed);
    }
    // A start asks for a quarter second's worth.
    m_pActor->SetMaxEnergy(100.0f);
    m_pActor->SetEnergy(2.4f);
    EXPECT_FALSE(ten->CanAfford(m_pActor));
    m_pActor->SetEnergy(2.5f);
    EXPECT_TRUE(ten->CanAfford(m_pActor));
    // An AI actor whose brain has no pending event is not asked for energy.
    m_pActor->SetAiControlled(true);
    m_pActor->SetEnergy(0.0f);
    EXPECT_TRUE(ten->CanAfford(m_pActor));
}
