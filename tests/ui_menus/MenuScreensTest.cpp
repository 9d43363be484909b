// The pause menu's and the loading screen's rules on small fixtures: count-only filling of
// data formats, the recall countdown, the objective step tree and icon cells, and the
// ranking rewards of the results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/menus/MenuLoading.h"
#include "ui/menus/MenuPDA.h"
#include "ui/menus/ScreenHelpers.h"
#include "ui/menus/StatBoard.h"

// FormatCounts fills the first two integer conversions in order and copies other conversions
// through as text. Width and zero padding still apply, "%%" becomes one percent sign, and a third
// "%d" stays as it was written.
TEST(MenuScreensTest, DataFormatsGetOnlyTheirTwoCountsFilled)
{
    struct
    {
        const char* format;
        const char* expected;
    } const cases[] = {
        {"Relics found: %d of %d", "Relics found: 2 of 3"},
        // A "%s" from the data is printed as it stands; the counts still fill.
        {"%s found %d of %d", "%s found 2 of 3"},
        {"%02d/%3d", "02/  3"},
        {"%d%% done, %d left, %d more", "2% done, 3 left, %d more"},
        {"%n%x %", "%n%x %"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        char out[64];
        FormatCounts(out, c.format, 2, 3);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // Six bytes hold five characters and the terminator, so "1234 of 5" is cut after the blank.
    char small[6];
    FormatCounts(small, "%d of %d", 1234, 5);
    EXPECT_STREQ(small, "1234 ");
}

TEST(MenuScreensTest, TheRecallCountdownShowsWholeMinutesAndSeconds)
{
    // Fractions are dropped, not rounded: 59.9 stays at 00:59. Minutes do not roll over into
    // hours, so 3725 = 62 x 60 + 5 reads 62:05. Naming std::pair in the first entry fixes the
    // element type for the bare braces after it.
    for (const auto& [seconds, shown] : {std::pair{125.5f, "02:05"}, {59.9f, "00:59"}, {60.0f, "01:00"},
                                         {0.4f, "00:00"}, {3725.0f, "62:05"}})
    {
        char out[16];
        CMenuPDA::FormatCountdown(out, seconds);
        EXPECT_STREQ(out, shown) << seconds;
    }
}

namespace
{
// A list of records: name, parent, flags (bit 6 main, bit 7 group), complete, hidden.
void Add(SPdaObjectives& list, const char* name, const char* parent, uint8_t flags, bool complete = false,
         bool hidden = false)
{
    SPdaObjective& r = list.m_a[list.m_iCount++];
    r = SPdaObjective();
    r.m_pszName = name;
    r.m_pszParent = parent;
    // The text repeats the name, so a test can find a step in the output by its name.
    r.m_pszText = name;
    r.m_uFlags = flags;
    r.m_bComplete = complete;
    r.m_bHidden = hidden;
}

std::string Steps(const SPdaObjectives& list, const char* parent, int32_t group, bool completed)
{
    // Zeroed, so that a list with no matching step gives an empty string.
    char buffer[CMenuPDA::kStepsSize] = {};
    list.AppendSteps(buffer, int32_t(sizeof(buffer)), parent, 0, group, completed);
    return buffer;
}
} // namespace

TEST(MenuScreensTest, TheStepTreeShowsThreeLevelsOfOpenStepsOfTheGroup)
{
    SPdaObjectives list;
    Add(list, "main", "", SPdaObjective::kMain);
    Add(list, "a", "main", 0);
    Add(list, "b", "A", 0); // parents compare without regard to case
    Add(list, "c", "b", 0);
    Add(list, "d", "c", 0); // the fourth level is not shown
    Add(list, "done", "main", 0, true);
    Add(list, "secret", "main", 0, false, true);
    Add(list, "optional", "main", SPdaObjective::kGroup);
    const std::string open = Steps(list, "main", 0, false);
    for (const char* shown : {"~03a~~", "#025", "~03b~~", "#050", "~03c~~"})
        EXPECT_NE(open.find(shown), std::string::npos) << shown << " in " << open;
    // Each is left out for its own reason: d is too deep, done is complete, secret is hidden and
    // optional belongs to group 1.
    for (const char* hidden : {"~03d~~", "#100", "done", "secret", "optional"})
        EXPECT_EQ(open.find(hidden), std::string::npos) << hidden << " in " << open;
    EXPECT_NE(Steps(list, "main", 1, false).find("~03optional~~"), std::string::npos);
    // The completed view lists the complete steps alone, in colour 42.
    EXPECT_EQ(Steps(list, "main", 0, true).find("~42done~~") != std::string::npos, true);
    EXPECT_EQ(Steps(list, "main", 0, true).find("~03a~~"), std::string::npos);
    // Only direct children count, so b, c and d are left out, as are the complete and the hidden
    // step. Unlike the step text, the count takes both groups.
    EXPECT_EQ(list.CountSteps("main", false), 2) << "a and optional";
}

TEST(MenuScreensTest, IconSixStandsForTheSideObjectivesBeforeASixthMainObjective)
{
    SPdaObjectives mains;
    for (const char* name : {"m1", "m2", "m3", "m4", "m5", "m6"})
        Add(mains, name, "", SPdaObjective::kMain, std::strcmp(name, "m2") == 0);
    // Icons count from 1 and cells from 0: an open main objective i shows cell i - 1, a complete
    // one i + 7.
    EXPECT_EQ(mains.IconCell(1, false), 0);
    EXPECT_EQ(mains.IconCell(2, false), 9) << "complete: cell i + 7";
    EXPECT_EQ(mains.IconCell(6, false), 5) << "the sixth main objective";
    // Without kMain and without a parent, this record is a side objective, and it takes icon 6
    // from m6.
    Add(mains, "side", "", 0);
    EXPECT_EQ(mains.IconCell(6, false), 6) << "side objectives take cell 6";
    EXPECT_EQ(mains.IconCell(1, true), 6) << "a course shows icon 1 alone";
    EXPECT_EQ(mains.IconCell(2, true), -1);

    // Hidden records stay in the list but count as absent, so every icon gives -1, the value for
    // no icon.
    SPdaObjectives none;
    Add(none, "hidden_main", "", SPdaObjective::kMain, false, true);
    Add(none, "hidden_side", "", 0, false, true);
    EXPECT_FALSE(none.HasVisibleMain());
    EXPECT_FALSE(none.HasVisibleSide());
    for (int32_t i = 1; i <= CMenuPDA::kIcons; ++i)
        EXPECT_EQ(none.IconCell(i, false), -1) << i;
}

TEST(MenuScreensTest, RankingRewardsGrowWithTheZoneAndSkipTheLastRank)
{
    // From zone 0 up the base is (zone + 2) squared, so zone 3 gives 25. Zone -1 has a 9 of its
    // own, where the formula would give 1.
    EXPECT_EQ(CMenuLoading::RewardBase(-1), 9) << "not (−1 + 2)²";
    EXPECT_EQ(CMenuLoading::RewardBase(0), 4);
    EXPECT_EQ(CMenuLoading::RewardBase(3), 25);

    const SStatResult rows[3] = {{0, 50, 1}, {1, 40, 2}, {2, 10, 3}};
    SRankReward out[3];
    EXPECT_EQ(CMenuLoading::ComputeRankRewards(rows, 3, 1, 3, out), 3);
    // f = 9 x 3 x 0.25 / rank: 6.75 and 3.375.
    EXPECT_TRUE(out[0].m_bGiven);
    // Money is 100 x f and experience 30 x f, fractions dropped: 6.75 gives 675 and 202 (from
    // 202.5), 3.375 gives 337 and 101.
    EXPECT_EQ(out[0].m_iMoney, 675);
    EXPECT_EQ(out[0].m_iExperience, 202);
    EXPECT_EQ(out[1].m_iMoney, 337);
    EXPECT_EQ(out[1].m_iExperience, 101);
    EXPECT_FALSE(out[2].m_bGiven) << "the last rank gets nothing";
    EXPECT_EQ(out[2].m_iMoney, 0);

    // Both rows share rank 1, which makes the best rank the last one too, even with two active
    // players.
    const SStatResult ties[2] = {{0, 5, 1}, {1, 5, 1}};
    SRankReward tied[2];
    CMenuLoading::ComputeRankRewards(ties, 2, 2, 2, tied);
    EXPECT_FALSE(tied[0].m_bGiven || tied[1].m_bGiven) << "every row is the last rank";

    // The same three rows as above, so only the active player count of 1 can withhold the rewards
    // of the first two.
    SRankReward alone[3];
    CMenuLoading::ComputeRankRewards(rows, 3, 1, 1, alone);
    EXPECT_FALSE(alone[0].m_bGiven || alone[1].m_bGiven) << "one active player: no rewards";
}
