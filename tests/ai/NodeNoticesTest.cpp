// Combat-node starts: the node-use histories, the repeated-node test, and the roll or block
// of an attacked brain with its warning to its team mates.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"
#include "app/Cheats.h"

namespace
{
class NodeNoticesTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        m_game.m_fTime = 100.0f;
        m_pHero = Spawn("hero", "", At(1, 1));
        const SVec3 h = At(1, 1);
        m_pEnemy = Spawn("walker", "", {h.x + 50.0f, h.y, h.z});
        ASSERT_TRUE(m_pHero && m_pEnemy);
        m_pHero->SetPlayerIndex(0);
        m_pHero->SetAiControlled(false);
        m_pHero->SetTarget(m_pEnemy->GetHandle());
        // No side to roll to: every counter is a block.
        BrainOf(m_pEnemy)->mFlagsE &= uint8_t(~1u);
    }
    void TearDown() override
    {
        GetCheats().SetCheatEnabled(3, false);
        GetCheats().SetCheatActive(3, false);
        AiFixture::TearDown();
    }
    // Starts the node on the hero; true when the enemy's brain got a reaction thought.
    bool Start(const SAINodeStart& node)
    {
        CActorAIDecision* enemy = BrainOf(m_pEnemy);
        for (auto& thought : enemy->mThoughts)
            thought = CAIThought();
        BrainOf(m_pHero)->OnNodeStarted(&node);
        for (const auto& thought : enemy->mThoughts)
            if (thought.m_uKind == kThoughtPress) return true;
        return false;
    }
    const CAi::SThreatEvent* WarningThreat()
    {
        for (int32_t i = 0; i < CAi::kThreatEvents; ++i)
        {
            const CAi::SThreatEvent& e = GetAiSystem().GetThreatEvents()[i];
            if (e.m_uKind == 2 && e.m_fExpiry > m_game.m_fTime) return &e;
        }
        return nullptr;
    }
    SAINodeStart Melee(uint32_t name)
    {
        SAINodeStart node;
        node.m_uName = name;
        node.m_iAIType = 1;
        return node;
    }
    CActor* m_pHero = nullptr;
    CActor* m_pEnemy = nullptr;
};
} // namespace

TEST_F(NodeNoticesTest, TheRepeatedNodeTestWeighsRecentEntriesByAge)
{
    // Uses of node 7 at the given weights (0 the oldest entry, 14 the newest) and times;
    // every other entry holds node 3.
    struct SUse
    {
        int32_t weight;
        float time;
    };
    struct
    {
        const char* what;
        SUse uses[2];
        float threshold;
        bool repeated;
    } cases[] = {
        {"two newest", {{13, 98.0f}, {14, 99.0f}}, 22.0f, true},
        {"newest alone", {{14, 99.0f}, {14, 99.0f}}, 22.0f, false},
        {"newest and second oldest at 22", {{1, 98.0f}, {14, 99.0f}}, 22.0f, false},
        {"newest and second oldest at 14.52", {{1, 98.0f}, {14, 99.0f}}, 14.52f, true},
        {"newest and oldest at 14.52", {{0, 98.0f}, {14, 99.0f}}, 14.52f, false},
        {"fifteen seconds old", {{13, 85.0f}, {14, 99.0f}}, 22.0f, false},
        {"just inside fifteen seconds", {{13, 85.01f}, {14, 99.0f}}, 22.0f, true},
    };
    for (const auto& c : cases)
    {
        // Three writes first, so the ring's oldest entry is not at index 0.
        SNodeUseHistory history;
        for (int32_t i = 0; i < 3 + SNodeUseHistory::kEntries; ++i)
        {
            const int32_t weight = i - 3;
            uint32_t name = 3;
            float time = 99.0f;
            for (const SUse& use : c.uses)
                if (use.weight == weight) name = 7, time = use.time;
            RecordNodeUse(history, name, time);
        }
        EXPECT_EQ(IsRepeatedNode(history, 7, c.threshold, 100.0f), c.repeated) << c.what;
    }
}

TEST_F(NodeNoticesTest, TheThirdStartOfOneMeleeNodeIsCounteredUnlessCheatThreeIsOn)
{
    const SAINodeStart node = Melee(42);
    EXPECT_FALSE(Start(node));
    m_game.m_fTime += 1.0f;
    EXPECT_FALSE(Start(node));
    m_game.m_fTime += 1.0f;
    EXPECT_TRUE(Start(node));
    EXPECT_EQ(BrainOf(m_pEnemy)->mThoughts[0].m_auPayload[0], 12u);

    // Power nodes are never recorded and never countered.
    GetAiSystem().ResetForZone();
    SAINodeStart power = node;
    power.m_bIsPower = true;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Start(power));
    EXPECT_EQ(GetAiSystem().GetNodeHistory(0).m_iNext, 0);

    GetCheats().SetCheatEnabled(3, true);
    GetCheats().SetCheatActive(3, true);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(Start(node)) << i;
}

TEST_F(NodeNoticesTest, ABlockWarnsTeamMatesUntilJustBeforeTheFirstEvent)
{
    struct
    {
        bool hasEvent;
        float firstEvent;
        float warning;
    } cases[] = {{true, 0.1f, 0.15f}, {true, 0.5f, 0.46f}, {false, 0.0f, 0.15f}};
    for (const auto& c : cases)
    {
        GetAiSystem().ResetForZone();
        SAINodeStart node = Melee(9);
        node.m_bHasEvent = c.hasEvent;
        node.m_fFirstEvent = c.firstEvent;
        Start(node);
        Start(node);
        m_game.m_fTime += 0.5f;
        ASSERT_TRUE(Start(node));
        const CAi::SThreatEvent* warning = WarningThreat();
        ASSERT_NE(warning, nullptr);
        EXPECT_NEAR(warning->m_fExpiry - m_game.m_fTime, c.warning, 1e-4f) << c.firstEvent;
        EXPECT_FLOAT_EQ(warning->m_fRadiusSq, 400.0f);
        EXPECT_EQ(warning->m_uSource, m_pHero->GetHandle());
    }
}

TEST_F(NodeNoticesTest, AFarNodeNeverBlocks)
{
    const SVec3 h = At(1, 1);
    m_pEnemy->SetOrigin({h.x + 200.0f, h.y, h.z});
    const SAINodeStart node = Melee(5);
    // Without a side to roll to, nothing answers a far node however often it comes.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FALSE(Start(node)) << i;
    EXPECT_EQ(BrainOf(m_pEnemy)->mPatternInterrupt, 2u);
    EXPECT_EQ(WarningThreat(), nullptr);
}
