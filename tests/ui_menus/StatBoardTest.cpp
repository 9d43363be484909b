// The stat board: which missions show results, the totals and ranks, the awards, the
// value column, the count-up of the chains and the simulator summary's count texts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

#include "game/map/ZoneStats.h"
#include "simulator/Simulator.h"
#include "ui/hud/FontMgr.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/StatBoard.h"

namespace
{
// Per-player statistics set by the test.
class CFakeZoneStats final : public IZoneStats
{
  public:
    void Start(uint8_t) override {}
    void Reset() override { m_values.clear(); }
    bool IsActive() const override { return true; }
    float GetPlayerStat(int32_t stat, int32_t controller) const override
    {
        // Looking up with find leaves the map alone, as a const method must, and reads a value
        // never set as 0. A test therefore sets only the categories it is about.
        const auto found = m_values.find({stat, controller});
        return found == m_values.end() ? 0.0f : found->second;
    }
    float GetCharacterStat(int32_t, int32_t) const override { return 0.0f; }
    void AddDamageDealt(int32_t, int32_t, float) override {}
    void AddDamageTaken(int32_t, int32_t, float) override {}
    void AddDefeat(int32_t, int32_t, int32_t) override {}
    void AddTeamCombo(int32_t, int32_t, int32_t, int32_t) override {}
    void AddSecret(int32_t, int32_t) override {}
    void AddHeroHit(int32_t, int32_t) override {}
    void AddItemPickup(int32_t, int32_t) override {}
    void AddOrbPickup(int32_t, int32_t) override {}
    void AddObjectDestroyed(int32_t, int32_t) override {}
    void AddFinishingMove(int32_t, int32_t) override {}
    // Setting the same pair again replaces the old value, so a test can change one number between
    // two Prepare calls.
    void Set(int32_t stat, int32_t controller, float value) { m_values[{stat, controller}] = value; }

  private:
    std::map<std::pair<int32_t, int32_t>, float> m_values;
};

// Finds a player's total by kind and player, not by position, so the tests do not depend on the
// order of the lines. The pointer is null when the player has no total, and callers dereference it
// at once, so a successful Prepare must come first.
const SStatLine* TotalOf(StatBoard& board, int32_t player)
{
    for (int32_t i = 0; i < board.GetLineCount(); ++i)
        if (board.GetLine(i)->m_iKind == SStatLine::kTotal && board.GetLine(i)->m_iPlayer == player)
            return board.GetLine(i);
    return nullptr;
}
} // namespace

TEST(StatBoard, FewerThanFourDefeatsInAllShowNoResults)
{
    StatBoard board;
    CFakeZoneStats stats;
    const int32_t players[2] = {0, 1};
    stats.Set(0, 0, 2.0f);
    stats.Set(0, 1, 1.0f);
    // Stat 1 is high on purpose: 2 + 1 defeats stay below four, and 500 here must not make up for
    // that.
    stats.Set(1, 0, 500.0f);
    // Starts non-empty, so the empty string expected below proves that Prepare writes the buffer
    // even when it returns false.
    char winner[32] = "x";
    EXPECT_FALSE(board.Prepare(stats, players, 2, winner, int32_t(sizeof(winner))));
    EXPECT_EQ(board.GetLineCount(), 0);
    EXPECT_STREQ(winner, "");
    // Raises the sum to 2 + 2 = 4, the smallest that shows results.
    stats.Set(0, 1, 2.0f);
    // A null winner buffer with size 0 is a valid call for callers that do not want the name.
    EXPECT_TRUE(board.Prepare(stats, players, 2, nullptr, 0));
    // Per player: header, total, ten categories, block end.
    EXPECT_EQ(board.GetLineCount(), 2 * 13);
}

TEST(StatBoard, TotalsRanksAndCategories)
{
    StatBoard board;
    CFakeZoneStats stats;
    const int32_t players[3] = {0, 1, 2};
    // Equal defeats and damage for players 0 and 1; player 2 has less.
    for (int32_t p : {0, 1})
    {
        stats.Set(0, p, 4.0f);
        stats.Set(1, p, 100.0f);
    }
    // Half of the best in both categories. The expected totals fit 1000 points times the share of
    // the best: 4/4 and 100/100 give 2000, 2/4 and 50/100 give 1000.
    stats.Set(0, 2, 2.0f);
    stats.Set(1, 2, 50.0f);
    ASSERT_TRUE(board.Prepare(stats, players, 3, nullptr, 0));
    int32_t count = 0;
    const SStatResult* rows = board.GetResults(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rows[0].m_iTotal, 2000);
    EXPECT_EQ(rows[0].m_iRank, 1);
    EXPECT_EQ(rows[1].m_iTotal, 2000);
    EXPECT_EQ(rows[1].m_iRank, 1) << "equal totals share rank 1";
    EXPECT_EQ(rows[2].m_iTotal, 1000);
    EXPECT_EQ(rows[2].m_iRank, 2) << "the next lower total has rank 2";

    // Rule 2 (category 9) adds 200 only at the best value; category 13 lowers the total,
    // never below 0.
    stats.Set(9, 0, 3.0f);
    // Below the best value of 3, so player 1 gets nothing for it and stays at 2000, while player 0
    // goes from 2000 to 2200.
    stats.Set(9, 1, 1.0f);
    // Large enough to use up player 2's 1000 points, so the total has to stop at 0 instead of
    // turning negative.
    stats.Set(13, 2, 100.0f);
    ASSERT_TRUE(board.Prepare(stats, players, 3, nullptr, 0));
    EXPECT_FLOAT_EQ(TotalOf(board, 0)->m_fValue, 2200.0f);
    EXPECT_FLOAT_EQ(TotalOf(board, 1)->m_fValue, 2000.0f);
    EXPECT_FLOAT_EQ(TotalOf(board, 2)->m_fValue, 0.0f);
    // Fetched again because the second Prepare has made new results; the rows read above belong to
    // the first.
    rows = board.GetResults(count);
    EXPECT_EQ(rows[0].m_iPlayer, 0);
}

TEST(StatBoard, AwardsNeedASoleBest)
{
    struct
    {
        // The index is the player, and the winner below is such an index, or -1 for no award.
        float m_afValues[4];
        int32_t m_iWinner;
    } const cases[] = {
        {{3, 1, 0, 0}, 0},  {{3, 3, 0, 0}, -1}, // a tie for the best gives no award
        {{0, 0, 0, 0}, -1}, {{0, 1, 2, 2}, -1}, {{0, 1, 2, 1}, 2},
    };
    // A tie counts only at the top: {0, 1, 2, 2} has no winner, while in {0, 1, 2, 1} the two
    // equal values are below the best and player 2 wins. Four zeros give no award either.
    for (const auto& c : cases)
        EXPECT_EQ(StatBoard::SoleBest(c.m_afValues), c.m_iWinner);
}

TEST(StatBoard, ValuesAndTheValueColumn)
{
    SStatLine line;
    char text[32];
    // Rule 3 prints one decimal. 2.25 is exact in binary and lies midway between 2.2 and 2.3, so
    // the expected text shows the tie going to the even digit.
    line.m_iRule = 3;
    StatBoard::FormatValue(line, 2.25f, text, int32_t(sizeof(text)));
    EXPECT_STREQ(text, "2.2");
    line.m_iRule = 4;
    StatBoard::FormatValue(line, 2.25f, text, int32_t(sizeof(text)));
    EXPECT_STREQ(text, "2.25");
    // Rule 1 prints a whole number and rounds it: 2.6 becomes 3, not 2.
    line.m_iRule = 1;
    StatBoard::FormatValue(line, 2.6f, text, int32_t(sizeof(text)));
    EXPECT_STREQ(text, "3");

    StatBoard board;
    const int32_t i = board.AddLine();
    ASSERT_GE(i, 0);
    board.GetLine(i)->m_iStat = 0;
    board.GetLine(i)->m_fValue = 1.0f;
    board.ComputeWidths();
    // The value 1 needs one digit, yet the column has room for seven, so the width has a lower
    // bound that does not depend on the value.
    EXPECT_GE(board.GetLine(i)->m_iValueWidth, int16_t(GetFontMgr().MeasureText("9999999", 1.0f, 0)));
    // A full board takes no further line.
    while (board.AddLine() >= 0)
    {
    }
    // The loop above ends only because AddLine returns a negative index once the board is full;
    // the count then shows that the refused call added nothing.
    EXPECT_EQ(board.GetLineCount(), StatBoard::kMaxLines);
}

TEST(StatBoard, ChainsCountUpOneAfterTheOtherAndFinish)
{
    StatBoard board;
    // Lines are linked by statistic, not by index: m_iNext holds the m_iStat of the line to start
    // next, so the chain here runs 16, 15, 20.
    auto add = [&](int32_t stat, int32_t next, float value)
    {
        SStatLine& line = *board.GetLine(board.AddLine());
        line.m_iStat = stat;
        line.m_iNext = next;
        // Value and best are equal, so each line counts as a leader and its chain may go on.
        line.m_fValue = line.m_fBest = value;
        line.m_iPlayer = 0;
    };
    add(16, 15, 40.0f);
    add(15, 20, 10.0f);
    add(20, SStatLine::kNone, 50.0f);
    ASSERT_TRUE(board.StartChain(16, 1));
    EXPECT_EQ(board.GetLine(0)->m_iState, 1);
    EXPECT_EQ(board.GetLine(1)->m_iState, 0);
    EXPECT_TRUE(board.IsAnimating());
    // The menu manager is shared, so the test compares with the count at this point instead of
    // with 0.
    const int32_t sounds = GetMenuMgr().GetUISoundCount();
    for (int32_t i = 0; i < 35; ++i) // 1.5 s counting up, then 0.75 s and 0.75 s
        board.Advance(0.1f);
    // 35 steps make 3.5 s and the phases of the first line take 3 s. The remaining half second
    // starts the second line but cannot finish its 1.5 s count-up.
    EXPECT_EQ(board.GetLine(0)->m_iState, 4);
    // The first line reached its best (sound 8) and then beat its target (sound 9).
    EXPECT_GE(GetMenuMgr().GetUISoundCount(), sounds + 2);
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), 9);
    EXPECT_EQ(board.GetLine(1)->m_iState, 1) << "the next line of the chain starts";
    // Finish ends the animation while the second line is still counting, without waiting for the
    // rest of the chain.
    EXPECT_TRUE(board.Finish());
    EXPECT_FALSE(board.IsAnimating());
}

TEST(StatBoard, AShownBarStopsAtItsShareOfTheTargetAndOneBehindTheBestEndsItsChain)
{
    StatBoard board;
    auto add = [&](int32_t stat, int32_t next, float value, float best, float target)
    {
        SStatLine& line = *board.GetLine(board.AddLine());
        line.m_iStat = stat;
        line.m_iNext = next;
        line.m_fValue = value;
        line.m_fBest = best;
        line.m_fTarget = target;
        line.m_iRule = 1;
        line.m_iPlayer = 0;
    };
    // The bar needs 10/40 of 1.5 s, which is 0.375 s, so the fourth step of 0.1 s is the first to
    // pass it.
    add(16, 15, 10.0f, 10.0f, 40.0f); // the best, a quarter of the previous record
    add(15, 20, 5.0f, 10.0f, 0.0f);   // half the best
    add(20, SStatLine::kNone, 1.0f, 1.0f, 0.0f);
    board.ComputeWidths();
    ASSERT_TRUE(board.StartChain(16, 1));
    const int32_t sounds = GetMenuMgr().GetUISoundCount();
    // 0.4 s of the 1.5 s count-up pass a quarter: the bar has reached its share.
    for (int32_t i = 0; i < 4; ++i)
        board.Draw(nullptr, 0.0f, 0.0f, 600.0f, 0.1f);
    EXPECT_EQ(board.GetLine(0)->m_iState, 2);
    // At 0.4 s a count towards 40 would stand at about 10.7, so the shown value has to be held at
    // the line's own 10.
    EXPECT_FLOAT_EQ(board.GetLine(0)->m_fShown, 10.0f);
    EXPECT_GT(GetMenuMgr().GetUISoundCount(), sounds) << "the best reached: sound 8";
    // Its chain goes on; the next line stops at half its count-up and ends the chain.
    for (int32_t i = 0; i < 30 && board.GetLine(1)->m_iState == 0; ++i)
        board.Draw(nullptr, 0.0f, 0.0f, 600.0f, 0.1f);
    ASSERT_EQ(board.GetLine(1)->m_iState, 1);
    // 5/10 of the 1.5 s count-up is 0.75 s, which eight steps of 0.1 s pass.
    for (int32_t i = 0; i < 8; ++i)
        board.Draw(nullptr, 0.0f, 0.0f, 600.0f, 0.1f);
    EXPECT_EQ(board.GetLine(1)->m_iState, 2);
    // The link to statistic 20 set above is gone: a line behind the best cuts its own chain.
    EXPECT_EQ(board.GetLine(1)->m_iNext, SStatLine::kNone);
    for (int32_t i = 0; i < 30; ++i)
        board.Draw(nullptr, 0.0f, 0.0f, 600.0f, 0.1f);
    EXPECT_EQ(board.GetLine(2)->m_iState, 0) << "the chain ended before the last line";
    board.Reset();
}

TEST(StatBoard, ASimulatorLineWithNoKillsCountsZeroTimesZero)
{
    CSimulator& sim = GetSimulator();
    StatBoard board;
    EXPECT_FALSE(board.AddSimLine(SStatLine::kStatistic, 16, 15, "Defeats")) << "no course runs";
    EXPECT_EQ(board.GetLineCount(), 0);
    sim.ActivateCourseForTest(0, nullptr);
    // False again, but this time a line was added, so the result does not tell whether the line
    // exists.
    EXPECT_FALSE(board.AddSimLine(SStatLine::kStatistic, 16, 15, "Defeats"));
    ASSERT_EQ(board.GetLineCount(), 1);
    EXPECT_STREQ(board.GetLine(0)->m_szCount, "0 X 0");
    EXPECT_STREQ(board.GetLine(0)->m_szLabel, "Defeats");
    // Two scores of 30 and 10 sum to 40, shown as their count and average: 2 X 20. With no scores
    // the average has nothing to divide by and reads 0.
    sim.AddScore(30);
    sim.AddScore(10);
    EXPECT_TRUE(board.AddSimLine(SStatLine::kStatistic, 19, 20, "Score"));
    EXPECT_STREQ(board.GetLine(1)->m_szCount, "2 X 20");
    // The simulator is shared, so the course is ended here to keep it from staying active for
    // later tests.
    sim.DeactivateForTest();
}
