// The training room's script functions in the headless game: unlocking courses by their
// keys, the comic mission's offer, the scores with and without a course, the end of a
// course offline and in the network menu flow, spawn slots outside the course's mask, and a
// zone restart during a course.
#include <cstring>
#include <string>
#include <vector>

#include "core/Command.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/natives/SimulatorFunctions.h"
#include "simulator/Simulator.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::vector<std::string> g_summaries;
void CaptureSummary(const char** cursor)
{
    const char* rest = GetCommand().RestOfLine(cursor);
    while (rest && *rest == ' ')
        ++rest;
    g_summaries.emplace_back(rest ? rest : "");
    *cursor = nullptr;
}

// Calls the native function with one text argument (texts with blanks and tabs, which a
// console line would split).
void CallWithText(const char* name, const char* text)
{
    CScriptSystem& system = *GetScriptSystem();
    const TFunctionLookup* row = system.FindNative(name);
    ASSERT_NE(row, nullptr) << name;
    SScriptArgs args = {{system.MakeString(text)}, 1};
    CVariable* result = row->m_pHandler(&args);
    if (result) system.ReleaseValue(result);
    system.ReleaseValue(args.m_apArgs[0]);
}

class SimulatorFunctionsGameTest : public GameTest
{
  protected:
    void TearDown() override
    {
        GetNetPlayManager().SetStateForTest(0);
        GameTest::TearDown();
    }
    static SSimulatorCourse& Course(const char* key)
    {
        CSimulator& sim = GetSimulator();
        return *sim.GetCourse(sim.FindCourseByName(handle_str<0>(key)));
    }
    bool UntilCourseRuns()
    {
        const float until = GameSeconds() + 10.0f;
        while (GameSeconds() < until)
        {
            if (!Frame()) return false;
            CSimulator& sim = GetSimulator();
            if (std::strcmp(GetMap().GetZoneName(), "demo_sim_arena") == 0 && sim.IsCourseActive() &&
                !sim.IsCoursePending() && (sim.GetFlags() & CSimulator::kBegun))
                return true;
        }
        return false;
    }
};
} // namespace

TEST_F(SimulatorFunctionsGameTest, CoursesScoresAndTheEndOfACourse)
{
    ASSERT_TRUE(Frame());
    CSimulator& sim = GetSimulator();
    CPopupDialog& popup = GetPopupDialog();
    const char* const keys[] = {"grunt_rush", "lone_warden", "warden_challenge"};
    for (const char* key : keys)
        Course(key).m_uState = 0;

    // Three keys between a comma with a blank and a tab, and one the simulator does not
    // know: all three courses unlock and are listed, the first up to its underscore.
    Course("grunt_rush").m_title = handle_str<0>("Grunt_Rush");
    CallWithText("loadSparhallCourse", "grunt_rush, no_such_course\tlone_warden,warden_challenge");
    for (const char* key : keys)
        EXPECT_TRUE(Course(key).m_uState & SSimulatorCourse::kStateUnlocked) << key;
    ASSERT_TRUE(popup.IsLayerOpen(0));
    const std::string shown = popup.GetText();
    EXPECT_NE(shown.find("Grunt\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Rush"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Lone Warden\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Warden's Challenge\n"), std::string::npos) << shown;
    popup.CloseAll();

    // An unknown comic key changes nothing; a known one unlocks its course and offers it.
    Course("grunt_rush").m_uState = 0;
    ASSERT_TRUE(Exec("runscript loadSimulatorComicMission('no_such_course')"));
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(Course("grunt_rush").m_uState, 0);
    Course("warden_challenge").m_uState = 0;
    ASSERT_TRUE(Exec("runscript loadSimulatorComicMission('warden_challenge')"));
    EXPECT_TRUE(Course("warden_challenge").m_uState & SSimulatorCourse::kStateUnlocked);
    ASSERT_TRUE(popup.IsLayerOpen(0));
    ASSERT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(0), "");
    EXPECT_STREQ(popup.GetOptionCommand(1), "loadComicMissionNow(2)");
    EXPECT_FALSE(popup.CanCancel());
    popup.CloseAll();

    // Outside a course: the objective score stays, the points change, no end dialog.
    ASSERT_FALSE(sim.IsCourseActive());
    const uint16_t score = sim.GetCourseState().m_uScore;
    const uint32_t points = sim.GetPoints();
    ASSERT_TRUE(Exec("runscript incrementSimulatorObjectivesScore(5)"));
    EXPECT_EQ(sim.GetCourseState().m_uScore, score);
    ASSERT_TRUE(Exec("runscript addSimulatorScore(7)"));
    EXPECT_EQ(sim.GetPoints(), points + 7);
    ASSERT_TRUE(Exec("runscript endSparhallScenario()"));
    EXPECT_FALSE(popup.IsOpen());

    // The end of a course: offline no message and the summary answered; in the network
    // menu flow message 80 with flag byte 1 first.
    // The menus own the command; the test listens in its place.
    GetCommand().Unregister("simsummaryresponse");
    GetCommand().Register("simsummaryresponse", CaptureSummary);
    ASSERT_TRUE(Exec("runscript sparhallEndMission()"));
    EXPECT_EQ(GetSimulatorNetNotice().m_iCount, 0);
    ASSERT_EQ(g_summaries.size(), 1u);
    EXPECT_EQ(g_summaries[0], "1");
    GetNetPlayManager().SetStateForTest(4);
    ASSERT_TRUE(Exec("runscript sparhallEndMission()"));
    EXPECT_EQ(GetSimulatorNetNotice().m_iCount, 1);
    EXPECT_EQ(GetSimulatorNetNotice().m_uId, 80);
    EXPECT_EQ(GetSimulatorNetNotice().m_uFlag, 1);
    EXPECT_EQ(g_summaries.size(), 2u);
    ASSERT_TRUE(Exec("runscript endComicMissionAfterAsync()"));
    EXPECT_EQ(GetSimulatorNetNotice().m_uId, 81);
    EXPECT_TRUE(sim.GetFlags() & CSimulator::kSummaryResponse);
    GetNetPlayManager().SetStateForTest(0);
}

TEST_F(SimulatorFunctionsGameTest, DuringACourseSlotsOutsideTheMaskAreIgnoredAndARestartRestartsIt)
{
    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    const uint32_t mask = sim.GetCourseState().m_uSpawnSlotMask;
    ASSERT_TRUE(Exec("runscript setSimulatorSpawnSlotEnabled(40,0,1)"));
    ASSERT_TRUE(Exec("runscript setSimulatorSpawnSlotEnabled(4,0,0)"));
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, mask);
    ASSERT_TRUE(Exec("runscript setSimulatorSpawnSlotEnabled(6,0,0)"));
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, mask & ~(1u << 1));
    // Scripts write the switches as texts: "true" enables the slot again, "false" disables it.
    ASSERT_TRUE(Exec("runscript setSimulatorSpawnSlotEnabled(6,'false','true')"));
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, mask);
    ASSERT_TRUE(Exec("runscript setSimulatorSpawnSlotEnabled(6,'false','false')"));
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, mask & ~(1u << 1));

    // In a course the objective score counts; the end dialog is offered.
    const uint16_t score = sim.GetCourseState().m_uScore;
    ASSERT_TRUE(Exec("runscript incrementSimulatorObjectivesScore(5)"));
    EXPECT_EQ(sim.GetCourseState().m_uScore, score + 5);
    ASSERT_TRUE(Exec("runscript endSparhallScenario()"));
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsLayerOpen(0));
    ASSERT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(1), "openmenu('sparhall')");
    popup.CloseAll();

    // The zone restart restarts the course instead of resetting the game.
    ASSERT_TRUE(Exec("runscript restartZone()"));
    EXPECT_TRUE(sim.GetFlags() & CSimulator::kRestart);
    ASSERT_TRUE(UntilCourseRuns());
    EXPECT_EQ(sim.GetCurrentCourseIndex(), 0);
}
