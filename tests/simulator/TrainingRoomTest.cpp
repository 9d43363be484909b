// The training room's screens: the course list's rows online and offline, starting and
// leaving with the side mission, the tabs, and the summary's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "online/net/NetModule.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuSparhall.h"
#include "ui/menus/PopupDialog.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Calls the course menu and the summary screen directly and checks what comes out: row texts,
// popup texts, the simulator's current course and the commands sent. Commands are caught by
// handlers that a test registers under the real command names, which append to a shared list, and
// the same test unregisters them at its end. The fixture loads five courses into the shared
// simulator before each test, and a menu must be prepared before its rows are used. Error reports
// go to this sink and are dropped, since no test here reads them.
void Quiet(const char*) {}

// A module that sends nowhere: the session only needs to be active.
class CSilentModule final : public CNetModule
{
  public:
    explicit CSilentModule(const SNetModuleConfig& config) : CNetModule(config) {}
    // Answers success without opening anything, so that StartSession has a module that works on
    // the surface; the send and receive calls answer 0.
    bool OpenPlatform(bool) override { return true; }
    int32_t SendRaw(NetAddress, uint16_t, const uint8_t*, uint32_t) override { return 0; }
    int32_t Receive() override { return 0; }
};

// Command handlers are plain functions, so what they record is kept at file level and cleared in
// SetUp.
std::vector<std::string> g_lines;
// Rebuilds the command as one line, with its first argument if there is one, so a test can compare
// the name and the answer together, as in "simsummaryresponse 0".
void Answer(const char** cursor)
{
    std::string line = "simsummaryresponse";
    if (cursor && *cursor) line += std::string(" ") + GetCommand().NextToken(cursor);
    g_lines.push_back(line);
}
// Registered for both the push and the pop command, so the list shows how many were sent but not
// which. The test tells them apart by when the count grows.
void SideMission(const char** cursor)
{
    (void)cursor;
    g_lines.push_back("sidemission");
}

// Row numbers in the tests are these course indices. Each course stands for one case:
// single-player, fixed hero, comic mission, completed, locked. The last is locked because it alone
// lacks "startloaded".
const char* const kRoom = R"(<SIMULATOR>
  <ARENA zone="pit_zone" title="Pit_Arena"/>
  <COURSE title="Solo" name="solo" arena="Pit_Arena" singleplayer="true" startloaded="true"/>
  <COURSE title="Hero" name="hero" arena="Pit_Arena" startloaded="true"/>
  <COURSE title="Comic" name="comic" arena="Pit_Arena" startloaded="true" comicmission="true"/>
  <COURSE title="Done" name="done" arena="Pit_Arena" startloaded="true"/>
  <COURSE title="Locked" name="locked" arena="Pit_Arena"/>
</SIMULATOR>)";

class TrainingRoomTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        core::SetErrorSink(Quiet);
        g_lines.clear();
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(kRoom, std::strlen(kRoom), bytes, error)) << error;
        ASSERT_TRUE(m_document.LoadFromMemory("room", bytes.data(), int32_t(bytes.size())));
        CSimulator& sim = GetSimulator();
        sim.SetDataDocument(&m_document);
        sim.LoadTables(m_document);
        // Fixed heroes for the hero and comic courses; the last one is completed.
        sim.GetCourse(1)->m_uHero = 1;
        sim.GetCourse(2)->m_uHero = 1;
        sim.GetCourse(3)->m_uState |= SSimulatorCourse::kStateCompleted;
        sim.SetSparhallMode(0);
        // The flag is static and the mode belongs to the shared simulator, so both would otherwise
        // carry over from an earlier test.
        CMenuSparhall::SetSideMissionPushed(false);
    }
    void TearDown() override
    {
        CSimulator& sim = GetSimulator();
        sim.DeactivateForTest();
        // m_document dies with the fixture, so the simulator must let go of its address first.
        sim.SetDataDocument(nullptr);
        XmlbDocument empty;
        sim.LoadTables(empty);
        GetPopupDialog().CloseAll();
        GetCommand().ClearPending();
        core::SetErrorSink(nullptr);
    }
    XmlbDocument m_document;
};
} // namespace

TEST_F(TrainingRoomTest, OnlineOnlyCoursesForSeveralPlayersAreOffered)
{
    CSilentModule module(SNetModuleConfig{});
    CNetPlayManager& session = GetNetPlayManager();
    // The session uses a module local to this test, so it has to be ended and the module detached
    // before the test returns.
    session.SetModule(&module);
    ASSERT_TRUE(session.StartSession());
    CMenuSparhall room;
    ASSERT_TRUE(room.Prepare());
    // Unavailable courses still get a row, so row and course numbers stay equal. The test stops
    // here on a mismatch because the rows are dereferenced below.
    ASSERT_EQ(room.GetRowCount(), 5);
    // Row 2 has a fixed hero just as row 1 does, but its comic mission flag keeps it on offer. Row
    // 3 is disabled for being completed, yet still shows its title.
    struct
    {
        int32_t m_iRow;
        const char* m_pszText;
        bool m_bEnabled;
    } const rows[] = {
        {0, "Unavailable", false}, // single-player
        {1, "Unavailable", false}, // a fixed hero, not a comic mission
        {2, "Comic", true},        {3, "Done", false}, {4, "Unavailable", false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.m_iRow);
        EXPECT_STREQ(room.GetRow(r.m_iRow)->m_szText, r.m_pszText);
        EXPECT_EQ(room.GetRow(r.m_iRow)->m_bEnabled, r.m_bEnabled);
    }
    // The single-player course is refused with text 737, the locked one with 725.
    room.SelectRow(0);
    EXPECT_FALSE(room.StartSelectedCourse());
    EXPECT_STREQ(GetPopupDialog().GetText(), "Not online");
    // Closing the first popup makes sure that the next text belongs to the second refusal.
    GetPopupDialog().CloseAll();
    room.SelectRow(4);
    EXPECT_FALSE(room.StartSelectedCourse());
    EXPECT_STREQ(GetPopupDialog().GetText(), "Locked");
    EXPECT_FALSE(GetSimulator().IsCourseActive());
    // The session ends while its module is still attached, and only then is the module taken away.
    session.EndSession(false, false);
    session.SetModule(nullptr);
}

TEST_F(TrainingRoomTest, ACompletedCourseStartsAndTheSideMissionIsPushedOnce)
{
    GetCommand().Register("pushsidemission", SideMission);
    GetCommand().Register("popsidemission", SideMission);
    CMenuSparhall room;
    ASSERT_TRUE(room.Prepare());
    // The completed course is disabled: a click does nothing, a focus move and accept start it.
    room.ActivateRow(3, false);
    EXPECT_EQ(room.GetRememberedCourse(), CMenuSparhall::kNoCourse);
    room.SelectRow(3);
    EXPECT_EQ(room.GetRememberedCourse(), 3);
    // A disabled row does not by itself stop a start, so a completed course can be played again
    // this way.
    EXPECT_TRUE(room.StartSelectedCourse());
    EXPECT_TRUE(GetSimulator().IsCourseActive());
    EXPECT_EQ(GetSimulator().GetCurrentCourseIndex(), 3);
    EXPECT_TRUE(CMenuSparhall::IsSideMissionPushed());
    ASSERT_EQ(g_lines.size(), 1u) << "pushsidemission before the first start";
    // A later start restarts instead.
    GetSimulator().SetRestarting(false);
    EXPECT_TRUE(room.StartSelectedCourse());
    // The pushed flag is already set, so the second start sends no further push and the count
    // stays at 1.
    EXPECT_EQ(g_lines.size(), 1u);
    EXPECT_TRUE(GetSimulator().IsRestarting());
    // Leaving with 1 pops the side mission once.
    room.LeaveSparhall(1);
    // The count growing from 1 to 2 is the pop. Leaving also ends the course and clears the flag,
    // so a later start would push again.
    EXPECT_EQ(g_lines.size(), 2u);
    EXPECT_FALSE(CMenuSparhall::IsSideMissionPushed());
    EXPECT_FALSE(GetSimulator().IsCourseActive());
    // The command table outlives the test, so the handlers are taken out again.
    GetCommand().Unregister("pushsidemission");
    GetCommand().Unregister("popsidemission");
}

TEST_F(TrainingRoomTest, TabsSkipModeTwo)
{
    CMenuSparhall room;
    ASSERT_TRUE(room.Prepare());
    // The selected course is read for its description; the locked one is not described.
    room.SelectRow(2);
    // Selecting a row is enough to change the simulator's current course index; nothing has been
    // started here.
    EXPECT_EQ(GetSimulator().GetCurrentCourseIndex(), 2);
    EXPECT_NE(room.GetDescription()[0], '\0');
    EXPECT_FALSE(room.IsAwardsBarHidden());
    room.SelectRow(4);
    EXPECT_TRUE(room.IsAwardsBarHidden());
    EXPECT_EQ(room.GetMode(), 0);
    // The tabs go round between 0 and 1: up from 1 returns to 0, and down from 0 lands on 1, with
    // mode 2 passed over in both directions.
    room.StepTab(1);
    EXPECT_EQ(room.GetMode(), 1);
    room.StepTab(1);
    EXPECT_EQ(room.GetMode(), 0) << "mode 2 is skipped";
    room.StepTab(-1);
    EXPECT_EQ(room.GetMode(), 1);
}

TEST_F(TrainingRoomTest, TheSummaryFinishesTheCountUpBeforeItAnswers)
{
    GetCommand().Register("simsummaryresponse", Answer);
    // A course is made current before the summary is prepared, so there is one for it to sum up.
    GetSimulator().ActivateCourseForTest(2, nullptr);
    CMenuSparhallSummary summary;
    summary.PrepareSummary();
    // A step of 0.01 is too short to end the count-up, which leaves the screen in the unfinished
    // state that the next checks need.
    summary.Update(0.01f);
    EXPECT_FALSE(summary.IsFinished());
    summary.OnBack();
    EXPECT_TRUE(g_lines.empty()) << "MENU_BACK does nothing before the board has finished";
    summary.OnAccept();
    EXPECT_TRUE(summary.IsFinished());
    EXPECT_TRUE(g_lines.empty()) << "the first accept finishes the count-up";
    summary.OnAccept();
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "simsummaryresponse 0");
    // Once the count-up is over, accept answers 0 and back answers 1. The earlier accept does not
    // block this one, so one summary object can show both answers.
    summary.OnBack();
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[1], "simsummaryresponse 1");
    GetCommand().Unregister("simsummaryresponse");
}
