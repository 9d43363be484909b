// A running course's counting, its success and end tests, the tiers and results of a won
// course, the course statistics and the simulator's save block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/items/InventorySystem.h"
#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "simulator/Simulator.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
void Quiet(const char*) {}

const char* const kCourses = R"(<SIMULATOR>
  <ARENA zone="pit_zone" title="Pit"/>
  <COURSE title="One" name="one" arena="Pit">
    <REWARD type="Bronze" requiredkills="1" rewardxp="10" rewarditem="0"/>
    <REWARD type="Silver" requiredkills="5" rewardxp="20"/>
    <REWARD type="Gold" requiredkills="50" rewardxp="30"/>
  </COURSE>
  <COURSE title="Two" name="two" arena="Pit" startloaded="true"/>
  <COURSE title="Three" name="three" arena="Pit"/>
</SIMULATOR>)";

const char* const kFiveCourses = R"(<SIMULATOR>
  <ARENA zone="pit_zone" title="Pit"/>
  <COURSE title="One" name="one" arena="Pit"/><COURSE title="Two" name="two" arena="Pit"/>
  <COURSE title="Three" name="three" arena="Pit"/><COURSE title="Four" name="four" arena="Pit"/>
  <COURSE title="Five" name="five" arena="Pit"/>
</SIMULATOR>)";

class CourseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        core::SetErrorSink(Quiet);
        Load(kCourses);
        GetGameObject().SetGameTime(10.0f);
    }
    void TearDown() override
    {
        CSimulator& sim = GetSimulator();
        sim.DeactivateForTest();
        sim.SetDataDocument(nullptr);
        XmlbDocument empty;
        sim.LoadTables(empty);
        GetGameObject().SetGameTime(0.0f);
        core::SetErrorSink(nullptr);
    }
    CSimulator& Load(const char* xml)
    {
        std::vector<char> bytes;
        std::string error;
        EXPECT_TRUE(xmlbc::CompileXml(xml, std::strlen(xml), bytes, error)) << error;
        EXPECT_TRUE(m_document.LoadFromMemory("fixture", bytes.data(), int32_t(bytes.size())));
        CSimulator& sim = GetSimulator();
        sim.SetDataDocument(&m_document);
        sim.LoadTables(m_document);
        return sim;
    }
    // Course c runs, its heroes alive, with no limit until the test sets them.
    SSimulatorCourseState& Run(uint8_t course, bool external = false)
    {
        CSimulator& sim = GetSimulator();
        sim.ActivateCourseForTest(course, nullptr);
        sim.SetHeroesAliveForTest(1);
        SSimulatorCourseState& s = sim.GetCourseState();
        s.m_uObjectiveFlags = external ? 0 : 1;
        s.m_fStartTime = 1.0f;
        return s;
    }
    void At(float seconds) { GetGameObject().SetGameTime(seconds); }
    XmlbDocument m_document;
};

bool Has(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}
} // namespace

TEST_F(CourseTest, KillsCountWithAtMostOneMessageASecond)
{
    CSimulator& sim = GetSimulator();
    SSimulatorCourseState& s = Run(0, true);
    s.m_uKillLimit = 2;
    sim.OnCharacterDefeated(5, 0, 0, -1);
    EXPECT_STREQ(sim.GetLastMessage(), "1 to go");
    At(10.5f);
    sim.OnCharacterDefeated(5, 0, 0, -1);
    EXPECT_EQ(s.m_uKills, 2);
    EXPECT_STREQ(sim.GetLastMessage(), "1 to go") << "a second kill within the second shows nothing";
    EXPECT_FALSE(sim.CheckCourseWon()) << "the external objective is not met";

    // A kill that brings the remainder to 0 shows 713.
    s = Run(0, true);
    s.m_uKillLimit = 1;
    At(20.0f);
    sim.OnCharacterDefeated(5, 0, 0, -1);
    EXPECT_STREQ(sim.GetLastMessage(), "Done!");
    // With the objective set the limits win the course.
    sim.SetSucceeded();
    EXPECT_TRUE(sim.CheckCourseWon());
    EXPECT_TRUE(Has(s.m_awards.c_str(), "Course won"));
}

TEST_F(CourseTest, DefeatsAreCountedOnlyForKnownCharactersAndPlayers)
{
    CSimulator& sim = GetSimulator();
    SSimulatorCourseState& s = Run(0);
    s.m_uKillLimit = 10;
    // Credited to no player and finished by no player: only the character's defeats.
    sim.OnCharacterDefeated(7, -1, 0, -1);
    EXPECT_EQ(s.m_auDefeats[7], 1);
    EXPECT_EQ(s.m_uKills, 0);
    for (uint16_t n : s.m_auPlayerDefeats)
        EXPECT_EQ(n, 0);
    // Character 400 and player 9 are outside the counters.
    sim.OnCharacterDefeated(400, 0, 0, -1);
    sim.OnCharacterDefeated(7, 9, 0, -1);
    EXPECT_EQ(s.m_uKills, 0);
    EXPECT_EQ(s.m_auDefeats[7], 1);
    sim.OnCharacterDefeated(7, 2, 0, -1);
    EXPECT_EQ(s.m_auPlayerDefeats[2], 1);
    EXPECT_EQ(s.m_uKills, 1);
}

TEST_F(CourseTest, LimitsEndAndWinCourses)
{
    CSimulator& sim = GetSimulator();
    // "protectlimit" 1 with three protect entities: on after the second loss, over at the third.
    SSimulatorCourseState& s = Run(0);
    s.m_uProtectLimit = 1;
    s.m_protect.m_iCount = 3;
    for (int32_t i = 0; i < 3; ++i)
        s.m_protect.m_auItems[i] = 100 + uint32_t(i);
    s.m_uObjectiveFlags = 0;
    sim.OnEntityDestroyed(100);
    sim.OnEntityDestroyed(101);
    EXPECT_FALSE(sim.CheckCourseOver());
    sim.OnEntityDestroyed(102);
    EXPECT_TRUE(sim.CheckCourseOver());
    EXPECT_TRUE(Has(s.m_awards.c_str(), "Too many lost"));

    // A "timeduration" course is won only once the duration has passed since the start.
    s = Run(0);
    s.m_fTimeDuration = 30.0f;
    s.m_fStartTime = 10.0f;
    At(39.0f);
    EXPECT_FALSE(sim.CheckCourseWon());
    s.m_fStartTime += 5.0f; // a pause moves the start later
    At(41.0f);
    EXPECT_FALSE(sim.CheckCourseWon());
    At(45.5f);
    EXPECT_TRUE(sim.CheckCourseWon());

    // "useExternalObjective": met limits win nothing until the script says so.
    s = Run(0, true);
    s.m_uKillLimit = 1;
    s.m_uKills = 1;
    EXPECT_FALSE(sim.CheckCourseWon());
    sim.SetSucceeded();
    EXPECT_TRUE(sim.CheckCourseWon());

    // The last destroy entity gone while executions are missing: over with reason 714.
    s = Run(0);
    s.m_uExecuteLimit = 2;
    s.m_uDestroyLimit = 1;
    s.m_destroy.m_iCount = 1;
    s.m_destroy.m_auItems[0] = 300;
    sim.OnEntityDestroyed(300);
    EXPECT_TRUE(sim.CheckCourseOver());
    EXPECT_TRUE(Has(s.m_awards.c_str(), "Too few left"));
    EXPECT_FALSE(sim.CheckCourseWon());
}

// The team combos of a course count towards its "combolimit"; outside a course none is
// counted.
TEST_F(CourseTest, TeamCombosMeetACoursesComboLimit)
{
    CSimulator& sim = GetSimulator();
    SSimulatorCourseState& s = Run(0);
    s.m_uComboLimit = 2;
    sim.OnTeamCombo(0);
    EXPECT_EQ(s.m_uCombos, 1);
    EXPECT_STREQ(sim.GetLastMessage(), "1 to go");
    EXPECT_FALSE(sim.CheckCourseWon());
    At(12.0f);
    sim.OnTeamCombo(1);
    EXPECT_EQ(s.m_uCombos, 2);
    EXPECT_TRUE(sim.CheckCourseWon());

    sim.DeactivateForTest();
    const uint16_t before = s.m_uCombos;
    sim.OnTeamCombo(0);
    EXPECT_EQ(s.m_uCombos, before);
}

TEST_F(CourseTest, TiersAreEarnedOnceAndTakeOversEarnNone)
{
    CSimulator& sim = GetSimulator();
    SSimulatorCourse& course = *sim.GetCourse(0);
    ASSERT_FALSE(GetInventorySystem().GetInventoryHead().IsValid()) << "an empty inventory";
    // The first win meets bronze only: its XP, not its item.
    SSimulatorCourseState& s = Run(0);
    s.m_uKills = 2;
    ASSERT_TRUE(sim.CheckCourseWon());
    EXPECT_NE(course.m_aRewards[0].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(course.m_aRewards[1].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_NE(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_TRUE(Has(s.m_awards.c_str(), "Bronze earned"));
    EXPECT_TRUE(Has(s.m_awards.c_str(), "10 XP"));
    EXPECT_FALSE(GetInventorySystem().GetInventoryHead().IsValid()) << "the item is not given";
    // A later win earns silver; bronze is not granted again.
    s = Run(0);
    s.m_uKills = 5;
    ASSERT_TRUE(sim.CheckCourseWon());
    EXPECT_FALSE(Has(s.m_awards.c_str(), "Bronze earned"));
    EXPECT_TRUE(Has(s.m_awards.c_str(), "Silver earned"));
    // After a take-over: text 775 and no tier.
    s = Run(0);
    s.m_uRunFlags |= SSimulatorCourseState::kRunTakeOver;
    s.m_uKills = 60;
    ASSERT_TRUE(sim.CheckCourseWon());
    EXPECT_TRUE(Has(s.m_awards.c_str(), "No tiers after a take-over"));
    EXPECT_EQ(course.m_aRewards[2].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(sim.CountAwards(2), 1) << "bronze";
    EXPECT_EQ(sim.CountAwards(1), 1) << "silver";
    EXPECT_EQ(sim.CountAwards(0), 0) << "gold";
    // Any other selector counts gold.
    course.m_aRewards[2].m_uFlags |= SSimulatorReward::kEarned;
    for (int32_t selector : {0, 3, -1, 7})
        EXPECT_EQ(sim.CountAwards(selector), 1) << selector;
    EXPECT_EQ(sim.CountAwards(2), 1) << "bronze unchanged";
}

TEST_F(CourseTest, ResultsTextAndCommittedResults)
{
    CSimulator& sim = GetSimulator();
    // No score additions: no score line; no defeat: an average of 0.
    SSimulatorCourseState& s = Run(0);
    s.m_uPoints = 40;
    sim.BuildResultsText();
    EXPECT_FALSE(Has(s.m_results.c_str(), "Score")) << s.m_results.c_str();
    EXPECT_TRUE(Has(s.m_results.c_str(), "Defeats~~ 0 X 0(avg) = 40")) << s.m_results.c_str();
    s.m_results.assign("");
    sim.AddScore(30);
    sim.AddScore(10);
    s.m_auPlayerKills[0] = 4;
    sim.BuildResultsText();
    EXPECT_TRUE(Has(s.m_results.c_str(), "Score~~ 2 X 20 = 40")) << s.m_results.c_str();
    EXPECT_TRUE(Has(s.m_results.c_str(), "Defeats~~ 4 X 10(avg) = 40")) << s.m_results.c_str();

    // Without a time limit there is no time bonus, and the total is score and points.
    s.m_fEndTime = 50.0f;
    EXPECT_EQ(sim.GetTimeBonus(), 0);
    EXPECT_EQ(sim.GetTotalScore(), 40u + 40u);

    // A lost course's commit only clears the statistics.
    uint8_t* record = GetOptions().GetCourseRecord(0);
    ASSERT_TRUE(record);
    SSimulatorResult kept;
    kept.m_uTotalScore = 7;
    std::memcpy(record, &kept, sizeof(kept));
    CComicMissionStats& stats = sim.GetMissionStats();
    stats.Reset(0);
    stats.AddEnemyDefeated(1, 0);
    EXPECT_EQ(stats.GetStat(0, 0), 1.0f);
    s.m_uObjectiveFlags = 2;
    ASSERT_TRUE(sim.CheckCourseOver());
    stats.CommitResults();
    EXPECT_EQ(stats.GetCourse(), 255);
    EXPECT_EQ(stats.GetStat(0, 0), 0.0f);
    SSimulatorResult now;
    ASSERT_TRUE(SSimulatorResult::Load(0, now));
    EXPECT_EQ(now.m_uTotalScore, 7u);
    EXPECT_EQ(now.GetStat(20), 7.0f);
}

namespace
{
std::vector<uint8_t> WriteBlock(CSimulator& sim, bool trailer)
{
    std::vector<uint8_t> buffer(4096, 0);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    sim.WriteSave(stream);
    if (trailer) stream.WriteMarker("[NEXT BLOCK]");
    buffer.resize(size_t(stream.GetUsed()));
    return buffer;
}
} // namespace

TEST_F(CourseTest, TheSaveBlockKeepsTheProgressAndRefusesWhatDoesNotFit)
{
    CSimulator& sim = GetSimulator();
    sim.GetCourse(0)->m_aRewards[1].m_uFlags |= SSimulatorReward::kEarned;
    sim.GetCourse(0)->m_uState |= SSimulatorCourse::kStateCompleted;
    const std::vector<uint8_t> block = WriteBlock(sim, false);
    ASSERT_EQ(block.size(), 148u);
    EXPECT_EQ(std::memcmp(block.data() + 1, "[SIMULATOR: COURSES]", 20), 0);
    // Course 0: silver only; course 1 started loaded: bits 0 and 1.
    const uint8_t first[4] = {SSimulatorCourse::kStateCompleted, 0, 1, 0};
    EXPECT_EQ(std::memcmp(block.data() + 52, first, 4), 0);
    EXPECT_EQ(block[56], SSimulatorCourse::kStateUnlocked | SSimulatorCourse::kStateAlwaysUnlocked);

    // Read back after a reset, the progress returns.
    sim.ResetProgress();
    CSaveGameStream in;
    // The stream never reads its buffer's last byte.
    std::vector<uint8_t> padded = block;
    padded.push_back(0);
    in.BeginRead(padded.data(), int32_t(padded.size()));
    ASSERT_TRUE(sim.ReadSave(in));
    EXPECT_EQ(sim.GetCourse(0)->m_uState, SSimulatorCourse::kStateCompleted);
    EXPECT_NE(sim.GetCourse(0)->m_aRewards[1].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(sim.GetCourse(0)->m_aRewards[0].m_uFlags & SSimulatorReward::kEarned, 0);

    // A wrong marker text: refused, the progress as it was.
    std::vector<uint8_t> wrong = padded;
    wrong[5] = 'X';
    sim.ResetProgress();
    CSaveGameStream bad;
    bad.BeginRead(wrong.data(), int32_t(wrong.size()));
    EXPECT_FALSE(sim.ReadSave(bad));
    EXPECT_TRUE(bad.HasFailed());
    EXPECT_EQ(sim.GetCourse(0)->m_uState, 0);
    wrong = padded;
    wrong[52 + 12 + 32 + 3] = 'X'; // inside the end marker's text
    CSaveGameStream badEnd;
    badEnd.BeginRead(wrong.data(), int32_t(wrong.size()));
    EXPECT_FALSE(sim.ReadSave(badEnd));
    EXPECT_EQ(sim.GetCourse(0)->m_uState, 0);

    // Written with 3 courses, read with 5: the first three filled, the next block intact.
    sim.GetCourse(0)->m_uState = SSimulatorCourse::kStateCompleted;
    sim.GetCourse(2)->m_aRewards[2].m_uFlags |= SSimulatorReward::kEarned;
    std::vector<uint8_t> three = WriteBlock(sim, true);
    three.push_back(0);
    Load(kFiveCourses);
    ASSERT_EQ(sim.GetCourseCount(), 5);
    CSaveGameStream five;
    five.BeginRead(three.data(), int32_t(three.size()));
    ASSERT_TRUE(sim.ReadSave(five));
    EXPECT_EQ(sim.GetCourse(0)->m_uState, SSimulatorCourse::kStateCompleted);
    EXPECT_NE(sim.GetCourse(2)->m_aRewards[2].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(sim.GetCourse(3)->m_uState, 0);
    EXPECT_TRUE(five.ExpectMarker("[NEXT BLOCK]"));
}
