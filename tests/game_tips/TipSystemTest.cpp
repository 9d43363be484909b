// Loading tips: reading the tip file, the weighted pick against a reference computed from
// the same seeded stream, the saturating seen counters and the "show_tips" switch.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SessionTestSupport.h"
#include "core/Random.h"
#include "core/UIHandler.h"
#include "game/tips/TipSystem.h"

namespace
{
int32_t g_showTips = 1;
void GetShowTips(SUIVarValue& value)
{
    value.m_iValue = g_showTips;
    // The flag is added with |= so that other flags already set on the value survive.
    value.m_uFlags |= SUIVarValue::kInteger;
}
void SetShowTips(uint32_t, SUIVarValue& value)
{
    g_showTips = value.m_iValue;
}

// Every test starts from one tip file with an element for each rule, and from zeroed counters. The
// tip system updates m_seen in place, so tests can set counters directly and watch them change.
class TipSystemTest : public ::testing::Test
{
  protected:
    // The handlers are registered once for the suite and share one global, so SetUp has to switch
    // the tips on again for each test.
    static void SetUpTestSuite() { GetUIHandler().Register("show_tips", &SetShowTips, &GetShowTips); }
    void SetUp() override
    {
        g_showTips = 1;
        // Only 0, 1, 4 and 6 can be picked: 2 and 7 lack the loading flag, 3 has no text, 5
        // belongs to another platform, and 64 and -1 fall outside ids 0 to 63.
        sessiontest::WriteCompiled("data/tips.xmlb", R"(<tips>
            <tip id="0" text="Block with the shield" loading="true" tilt_help="etilt_help_left"/>
            <tip id="1" title="Rolling" text="Roll away" loading="true" tilt_help="ETILT_HELP_THROW"/>
            <tip id="2" text="Not for loading screens"/>
            <tip id="3" text="" loading="true"/>
            <tip id="4" text="first" loading="true"/>
            <tip id="4" text="Dodge the hounds" loading="true"/>
            <tip id="5" platform="CG" text="console only" loading="true"/>
            <tip id="6" platform="PC" text="Click to walk" loading="true" tilt_help="sideways"/>
            <tip id="7" text="Seven"/>
            <tip id="64" text="out of range" loading="true"/>
            <tip id="-1" text="negative" loading="true"/>
          </tips>)");
        m_tips.SetSeenCounters(m_seen);
        ASSERT_TRUE(m_tips.Load());
    }

    // The tip the pick must choose with this seed: the same draws, divisor capped at 20.
    int Reference(uint32_t seed) const
    {
        // Reseeding restarts the stream, so the draws match the pick's only if both take one per
        // eligible tip in rising id order. One extra draw for an ineligible tip would shift all
        // those after it.
        SeedRandom(seed, false);
        int best = -1;
        float bestWeight = 0.0f;
        for (int id : {0, 1, 4, 6})
        {
            // The sum is an int, so a counter of 255 gives 256 and does not wrap to a zero
            // divisor. Counters 0, 19 and 200 give divisors 1, 20 and 20.
            const float weight = RandomFloatRange(0.0f, 1.0f, false) / float(std::min(m_seen[id] + 1, 20));
            // The strict comparison keeps the lower id on a tie, and a weight of 0 never wins.
            if (weight > bestWeight)
            {
                best = id;
                bestWeight = weight;
            }
        }
        return best;
    }
    // Picks with the seed and returns the tip whose counter rose (-1 when none did).
    int Pick(uint32_t seed, std::string* line = nullptr)
    {
        uint8_t before[64];
        memcpy(before, m_seen, sizeof(before));
        // Seeding comes right before the pick, so that nothing else draws from the stream in
        // between.
        SeedRandom(seed, false);
        char buffer[256];
        const int32_t length = m_tips.PickLoadingTip(buffer, sizeof(buffer));
        EXPECT_EQ(length, int32_t(strlen(buffer)));
        if (line) *line = buffer;
        int raised = -1;
        for (int id = 0; id < 64; ++id)
            if (m_seen[id] != before[id])
            {
                EXPECT_EQ(raised, -1) << "more than one counter changed";
                raised = id;
            }
        return raised;
    }

    CTipSystem m_tips;
    uint8_t m_seen[64] = {};
};
} // namespace

TEST_F(TipSystemTest, LoadReadsTheTipsAndSkipsOutOfRangeIds)
{
    // A tip without a title gets one made from its id, padded to three digits; an id that was
    // never loaded has an empty title, as 63 shows below.
    EXPECT_STREQ(m_tips.GetTipTitle(0), "Tip 000");
    EXPECT_STREQ(m_tips.GetTipTitle(7), "Tip 007");
    EXPECT_STREQ(m_tips.GetTipTitle(1), "Rolling");
    EXPECT_STREQ(m_tips.GetTipText(4), "Dodge the hounds"); // a later element wins
    EXPECT_STREQ(m_tips.GetTipText(5), "");                 // another platform's tip
    EXPECT_STREQ(m_tips.GetTipText(6), "Click to walk");
    // The names match in either letter case. An unknown word (tip 6) and a missing attribute (tip
    // 2) both give 7, while an id out of range gives 0.
    EXPECT_EQ(m_tips.GetTiltHelp(0), 2u);
    EXPECT_EQ(m_tips.GetTiltHelp(1), 6u);
    EXPECT_EQ(m_tips.GetTiltHelp(6), 7u);
    EXPECT_EQ(m_tips.GetTiltHelp(2), 7u);
    EXPECT_STREQ(m_tips.GetTipText(63), ""); // ids 64 and -1 landed nowhere
    EXPECT_STREQ(m_tips.GetTipTitle(63), "");

    EXPECT_STREQ(m_tips.GetTipText(64), "Tip text out of range");
    EXPECT_STREQ(m_tips.GetTipText(-1), "Tip text out of range");
    EXPECT_STREQ(m_tips.GetTipTitle(64), "Tip title out of range");
    EXPECT_EQ(m_tips.GetSeenCount(-1), 0u);
    EXPECT_EQ(m_tips.GetTiltHelp(64), 0u);
}

TEST_F(TipSystemTest, GetTipTextMarksATipSeenOnce)
{
    EXPECT_EQ(m_tips.GetSeenCount(2), 0u);
    m_tips.GetTipText(2);
    m_tips.GetTipText(2);
    // Reading a text only lifts a counter from 0 to 1; a pick, by contrast, adds one each time.
    EXPECT_EQ(m_tips.GetSeenCount(2), 1u);
    m_seen[2] = 5;
    m_tips.GetTipText(2);
    EXPECT_EQ(m_tips.GetSeenCount(2), 5u);
}

TEST_F(TipSystemTest, PickFollowsTheWeightsWithTheDivisorCappedAtTwenty)
{
    // 19 and 30 weigh alike (divisor 20), 200 too; a never-seen tip has divisor 1.
    const uint8_t start[4][2] = {{0, 19}, {1, 30}, {4, 200}, {6, 0}};
    int winsOfSeen = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        // Both the pick and GetTipText can raise counters, so they are set anew for each seed. The
        // reference must also be computed before the pick, while it still sees the starting
        // values.
        for (const auto& s : start)
            m_seen[s[0]] = s[1];
        const int expected = Reference(seed);
        ASSERT_GE(expected, 0);
        std::string line;
        ASSERT_EQ(Pick(seed, &line), expected);
        EXPECT_EQ(line, std::string("Hint: ") + m_tips.GetTipText(expected));
        if (expected != 6) ++winsOfSeen;
    }
    // Tip 6 loses only when its draw is below a twentieth of the best of the other three. With
    // even draws that best averages 0.75, so about 0.75 / 20 = 3.75 percent, or seven to eight of
    // the 200 seeds.
    EXPECT_GT(winsOfSeen, 0); // the much-seen tips still win now and then
}

TEST_F(TipSystemTest, NeverPicksTipsWithoutTheLoadingFlagOrText)
{
    for (uint32_t seed = 1; seed <= 100; ++seed)
    {
        // The counters are not reset here, so they climb from pick to pick and the rule is tried
        // under changing weights. A result of -1 fails too.
        const int picked = Pick(seed);
        EXPECT_TRUE(picked == 0 || picked == 1 || picked == 4 || picked == 6) << picked;
    }
}

TEST_F(TipSystemTest, SeenCountersSaturate)
{
    sessiontest::WriteCompiled("data/tips.xmlb", R"(<tips><tip id="9" text="Only" loading="true"/></tips>)");
    CTipSystem single;
    uint8_t seen[64] = {};
    // The first pick takes the counter to 255 and the other two must leave it there; a plain
    // increment of the byte would wrap to 0.
    seen[9] = 254;
    single.SetSeenCounters(seen);
    single.Load();
    char buffer[64];
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(single.PickLoadingTip(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(seen[9], 255);
}

TEST_F(TipSystemTest, ShowTipsOffGivesAnEmptyLineAndCountsNothing)
{
    g_showTips = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed)
    {
        // The line starts as "x", so an empty result proves that the buffer was really written.
        std::string line = "x";
        EXPECT_EQ(Pick(seed, &line), -1);
        EXPECT_EQ(line, "");
    }
}

TEST_F(TipSystemTest, AMissingFileGivesNoTips)
{
    sessiontest::RemoveFile("data/tips.xmlb");
    CTipSystem empty;
    uint8_t seen[64] = {};
    empty.SetSeenCounters(seen);
    // A missing file counts as a successful load with no tips, not as an error.
    EXPECT_TRUE(empty.Load());
    char buffer[64] = "x";
    EXPECT_EQ(empty.PickLoadingTip(buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_STREQ(empty.GetTipText(0), "");
}

TEST_F(TipSystemTest, TheDemoTipsLoad)
{
    sessiontest::WriteDemoData("data/tips.xml");
    CTipSystem demo;
    uint8_t seen[64] = {};
    demo.SetSeenCounters(seen);
    demo.Load();
    // SetUp has already written its own tip file, where tip 0 has the title "Tip 000", so this
    // also proves that the demo data replaced it.
    EXPECT_STREQ(demo.GetTipTitle(0), "Guarding");
    EXPECT_EQ(demo.GetTiltHelp(5), 6u);
    char buffer[256];
    EXPECT_GT(demo.PickLoadingTip(buffer, sizeof(buffer)), 0);
}
