// The attribute block: the 250 cap of each attribute, talent levels against the rank cap,
// the start information that waits for its talent, sorted ids and the save block.
#include <cstring>

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "characters/Attributes.h"
#include "characters/TalentSystem.h"
#include "TalentFixture.h"

namespace
{
class AttributesTest : public ::testing::Test
{
  protected:
    // The talent table and the start information are reached through free functions, not through
    // an object of the test, so whatever one test adds would still be there for the next. Clearing
    // both on the way in and on the way out keeps the ids and remembered names of each test its
    // own.
    void SetUp() override
    {
        talenttest::ClearTalents();
        ClearTalentStartInfo();
    }
    void TearDown() override { SetUp(); }
};
} // namespace

TEST_F(AttributesTest, EachAttributeKeepsItsPartsWithinTwoHundredFifty)
{
    CAttributes a;
    EXPECT_EQ(a.GetAttribute(0), 1);
    EXPECT_EQ(a.GetLevel(), 1);
    // A value past the cap is cut to 250 and still counts as success; only an index outside 0 to 2
    // makes the call return false.
    EXPECT_TRUE(a.SetAttribute(0, 255));
    EXPECT_EQ(a.GetAttribute(0), 250);
    EXPECT_FALSE(a.SetAttribute(3, 10));
    EXPECT_EQ(a.GetAttribute(3), 0);

    a.SetAttribute(1, 200);
    ASSERT_TRUE(a.SetAttributeBonusPart(1, 40));
    // 200 base and 40 bonus leave room for exactly 10 pending points. The refused 11 changes
    // nothing, so 10 stay pending.
    EXPECT_TRUE(a.SetAttributePending(1, 10));
    EXPECT_FALSE(a.SetAttributePending(1, 11));
    EXPECT_EQ(a.GetAttributePending(1), 10);
    EXPECT_FALSE(a.SetAttributeBonusPart(1, 41)); // base + pending + bonus would pass 250
    // Committing moves the pending points into the base: 200 + 10 = 210. The bonus of 40 is not
    // part of what GetAttribute returns. A second commit finds nothing pending and returns false.
    EXPECT_TRUE(a.CommitPending());
    EXPECT_EQ(a.GetAttribute(1), 210);
    EXPECT_EQ(a.GetAttributePending(1), 0);
    EXPECT_FALSE(a.CommitPending());

    // Points wait for a held talent.
    a.SetTalentPoints(5);
    EXPECT_EQ(a.GetTalentPoints(), 0);
}

TEST_F(AttributesTest, ABoughtLevelCanAlwaysBeLoweredAndRisesOnlyUnderTheRankCap)
{
    const uint16_t slam = talenttest::AddTalent("slam", 5, 1);
    CAttributes a;
    // The 2 is the granted level and the 0 after it sets no limit, so the rank cap is the talent's
    // own 5 levels.
    ASSERT_TRUE(a.AddTalentByName("tavi", "slam", 2, 0, "", 255));
    EXPECT_EQ(a.GetTalentBase(slam), 2);
    EXPECT_EQ(a.GetTalentRank(slam), 5);
    EXPECT_TRUE(a.SetTalentLevel(slam, 3));  // 2 + 3 = 5
    EXPECT_FALSE(a.SetTalentLevel(slam, 4)); // 6 would pass 5
    EXPECT_EQ(a.GetTalentLevel(slam), 3);
    ASSERT_TRUE(a.SetTalentLimit(slam, 3)); // the rank cap drops to 3
    EXPECT_TRUE(a.SetTalentLevel(slam, 2)); // lowering is allowed though 2 + 2 passes 3
    EXPECT_EQ(a.GetTalentLevel(slam), 2);
    // Asking for the level already held is not a lowering, so the cap applies again: 2 + 2 = 4
    // passes 3. Going down to 1 is accepted.
    EXPECT_FALSE(a.SetTalentLevel(slam, 2));
    EXPECT_TRUE(a.SetTalentLevel(slam, 1));
    EXPECT_EQ(a.GetEffectiveTalentLevel(slam, nullptr, nullptr), 3);
    EXPECT_FALSE(a.SetTalentLevel(999, 1));

    // A held talent keeps its levels; only its granted level is capped again.
    a.SetTalentPoints(4);
    EXPECT_EQ(a.GetTalentPoints(), 4);
    // Adding a held talent again succeeds but makes no second entry, and the new level 9 does not
    // replace the granted 2.
    ASSERT_TRUE(a.AddTalentByName("tavi", "slam", 9, 7, "", 255));
    EXPECT_EQ(a.GetTalentBase(slam), 2);
    EXPECT_EQ(a.GetTalentStartLevel(slam), 2);
    EXPECT_EQ(a.GetTalentCount(), 1u);
    // Refunding returns every bought level's cost.
    EXPECT_TRUE(a.RefundAllPoints());
    EXPECT_EQ(a.GetTalentLevel(slam), 0);
    // The one bought level gives back its cost of 1, so 4 points become 5. The two granted levels
    // pay nothing back.
    EXPECT_EQ(a.GetTalentPoints(), 5);
}

TEST_F(AttributesTest, StartInformationWaitsForItsTalent)
{
    CAttributes a;
    // Named before the talent system knows it: remembered, not held.
    ASSERT_TRUE(a.AddTalentByName("warden", "ember", 2, 3, "ember_desc", 255));
    EXPECT_EQ(a.GetTalentCount(), 0u);
    CTalentStartInfo info;
    ASSERT_TRUE(FindTalentStartInfo("warden", "ember", &info));
    EXPECT_EQ(info.m_uLevel, 2);
    EXPECT_EQ(info.m_uLimit, 3);
    EXPECT_STREQ(info.m_descName.c_str(), "ember_desc");
    // The talent names compare with case.
    EXPECT_FALSE(FindTalentStartInfo("warden", "Ember", nullptr));
    // Start information belongs to a character and a talent together, so another character's name
    // does not find it.
    EXPECT_FALSE(FindTalentStartInfo("tavi", "ember", nullptr));

    const uint16_t ember = talenttest::AddTalent("ember", 10, 1);
    // This call passes 0 for both level and limit, so the base of 2 and the rank cap of 3 can come
    // only from what was remembered above.
    ASSERT_TRUE(a.AddTalentByName("warden", "ember", 0, 0, "", 255));
    EXPECT_EQ(a.GetTalentBase(ember), 2);
    EXPECT_EQ(a.GetTalentStartLevel(ember), 2);
    EXPECT_EQ(a.GetTalentRank(ember), 3);
}

TEST_F(AttributesTest, IdsStaySortedAndTheTableHoldsThirtyTwo)
{
    const char* names[] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"};
    for (const char* name : names)
        talenttest::AddTalent(name, 5, 1);
    CAttributes a;
    for (int i = 7; i >= 0; --i) // added in falling id order
        ASSERT_TRUE(a.AddTalentByName("tavi", names[i], i + 1, 0, "", 255));
    ASSERT_EQ(a.GetTalentCount(), 8u);
    // The strict comparison with the previous entry rules out repeated ids as well as a wrong
    // order.
    for (uint32_t i = 1; i < a.GetTalentCount(); ++i)
        EXPECT_LT(a.GetTalentEntry(i - 1).m_uId, a.GetTalentEntry(i).m_uId);
    // The table was cleared first, so t0 to t7 have ids 0 to 7. Id 2 was granted 3 and keeps it;
    // id 6 was granted 7 and is cut to 5.
    for (uint16_t id = 0; id < 8; ++id)
        EXPECT_EQ(a.GetTalentBase(id), id + 1 > 5 ? 5 : id + 1) << id; // found, and capped at rank 5
}

TEST_F(AttributesTest, TheSaveBlockRoundTripsAndRefusesABrokenTalentTable)
{
    talenttest::AddTalent("a", 5, 1);
    talenttest::AddTalent("b", 5, 1);
    CAttributes a;
    // The talent with the higher id goes in first, so the saved table is in order only if adding
    // sorts it.
    a.AddTalentByName("x", "b", 2, 0, "", 255);
    a.AddTalentByName("x", "a", 1, 0, "", 255);
    a.SetStatPoints(7);
    a.SetAiPower(3);
    uint8_t bytes[CAttributes::kSaveBytes];
    a.ToBytes(bytes);
    ASSERT_TRUE(CAttributes::CheckBytes(bytes));
    CAttributes b;
    b.FromBytes(bytes);
    EXPECT_EQ(b.GetStatPoints(), 7);
    EXPECT_EQ(b.GetAiPower(), 3);
    EXPECT_EQ(b.GetTalentBase(1), 2);
    uint8_t again[CAttributes::kSaveBytes];
    b.ToBytes(again);
    // Comparing the whole block also covers fields that the getters above don't read. Both arrays
    // start uninitialised, so a byte that ToBytes skipped could differ here.
    EXPECT_EQ(std::memcmp(bytes, again, sizeof(bytes)), 0);

    // The offsets follow the block's layout: talent entries start at byte 24 and take 8 bytes
    // each, so bytes 24 and 32 hold the first two ids, and the count follows the 32nd entry at
    // byte 280. A change to the layout must be carried over here.
    const struct
    {
        const char* what;
        void (*damage)(uint8_t* p);
    } cases[] = {
        {"count 33", [](uint8_t* p) { p[24 + 8 * 32] = 33; }},
        {"ids out of order", [](uint8_t* p) { std::swap(p[24], p[32]); }},
        {"repeated id", [](uint8_t* p) { p[32] = p[24]; }},
        {"base past the cap", [](uint8_t* p) { p[4] = 251; }},
        {"level 100", [](uint8_t* p) { p[16] = 100; }},
    };
    for (const auto& c : cases)
    {
        // Each case damages a fresh copy of the accepted block, so a refusal comes from that one
        // change alone.
        uint8_t bad[CAttributes::kSaveBytes];
        std::memcpy(bad, bytes, sizeof(bad));
        c.damage(bad);
        EXPECT_FALSE(CAttributes::CheckBytes(bad)) << c.what;
    }
}

TEST_F(AttributesTest, AnActorsTalentBonusRaisesOrLowersTheEffectiveLevelWithinTheTalentsLevels)
{
    const uint16_t slam = talenttest::AddTalent("slam", 5, 1);
    CAttributes a;
    ASSERT_TRUE(a.AddTalentByName("tavi", "slam", 2, 0, "", 255));
    CActor actor(0, "tavi", nullptr, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const struct
    {
        int8_t m_bonus;
        int32_t m_level;
        // This is the part of the bonus that took effect, not the part asked for. With 2 levels
        // held, a bonus of 9 stops at level 5 and reports 3; a bonus of -3 stops at 0 and reports
        // -2.
        int32_t m_outBonus;
    } cases[] = {{0, 2, 0}, {2, 4, 2}, {9, 5, 3}, {-1, 1, -1}, {-3, 0, -2}};
    for (const auto& c : cases)
    {
        // The setter takes an unsigned byte, so -1 is passed as 255 and has to be read back as
        // signed.
        actor.SetSkillLevelBonus(uint8_t(c.m_bonus));
        // No case expects 99, so the check fails if the call leaves the output unwritten, even for
        // a bonus of 0.
        int32_t outBonus = 99;
        EXPECT_EQ(a.GetEffectiveTalentLevel(slam, &actor, &outBonus), c.m_level) << int32_t(c.m_bonus);
        EXPECT_EQ(outBonus, c.m_outBonus) << int32_t(c.m_bonus);
        EXPECT_EQ(a.GetEffectiveTalentLevel(slam, nullptr, nullptr), 2) << "without an actor the held level";
    }
}

TEST_F(AttributesTest, ALearnedTalentIsFoundByItsPowerNameInAnyCase)
{
    talenttest::SharedTalents() += "<talent name='jab' power='p_Jab'><level/></talent>";
    talenttest::ReloadShared();
    const uint16_t jab = GetTalentSystem().FindTalentByName("jab");
    CAttributes a;
    EXPECT_EQ(a.FindLearnedTalent("p_Jab"), CTalentSystem::kNoTalent) << "not held";
    ASSERT_TRUE(a.AddTalentByName("tavi", "jab", 0, 0, "", 255));
    for (const char* name : {"p_Jab", "P_JAB", "p_jab"})
        EXPECT_EQ(a.FindLearnedTalent(name), jab) << name << ": held, even at level 0";
    // The talent's own name, a mere prefix of the power name, an empty name and null all find
    // nothing. The cast gives the list a single element type, which a bare nullptr would prevent.
    for (const char* name : {"jab", "p_Ja", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(a.FindLearnedTalent(name), CTalentSystem::kNoTalent) << (name ? name : "null");
}
