// The training room's results kept through the save file, as screens_training.txt plays
// them: the warden's course held to its end and the instructor's drill won by its call,
// each summed up and answered; then the room's results of both courses, the pause menu's
// save into a new slot, the quit to the main menu, the main menu's load of that slot, and
// the training room opened again in the loaded landing shows each course's results as
// before.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/engine/InputContext.h"
#include "game/MenuPadGame.h"
#include "game/SaveSystemSupport.h"
#include "game/map/Map.h"
#include "game/save/SaveLoad.h"
#include "online/platform/SteamWrapper.h"
#include "simulator/Simulator.h"
#include "support/ScratchFolder.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuSparhall.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/StatBoard.h"

namespace
{
using Signal = Gap::Display::igInputDevice;

class PlaythroughTrainingGameTest : public MenuPadGame
{
  protected:
    void SetUp() override
    {
        MenuPadGame::SetUp();
        ASSERT_TRUE(m_install.IsValid());
        setenv("QZT_INSTALL_DIR", m_install.Path().c_str(), 1);
        ASSERT_STREQ(GetSteamWrapper().GetInstallDir(), m_install.Path().c_str());
    }
    void TearDown() override
    {
        unsetenv("QZT_INSTALL_DIR");
        MenuPadGame::TearDown();
    }
    CMenuItemListBox* CourseList()
    {
        CMenuSparhall* room = GetLiveSparhall();
        CMenuItem* item = room ? room->FindItem("list") : nullptr;
        return item ? item->AsListBox() : nullptr;
    }
    // Down on the course list until the course is selected; false when it never is.
    bool SelectCourse(uint8_t course)
    {
        CMenuItemListBox* list = CourseList();
        for (int32_t i = 0; list && i <= list->GetCount(); ++i)
        {
            if (list->GetSelectedValue() == course) return true;
            Press(Signal::kSignalLeftPadDown);
        }
        return false;
    }
    // Accept on the selected course, then the course begun in its yard and its objectives
    // accepted.
    bool StartCourse()
    {
        Press(Signal::kSignalRightPadDown);
        CSimulator& sim = GetSimulator();
        for (int32_t i = 0; i < 1200; ++i)
        {
            if (std::strcmp(GetMap().GetZoneName(), "demo_sim_arena") == 0 && sim.IsCourseActive() &&
                !sim.IsCoursePending() && (sim.GetFlags() & CSimulator::kBegun))
                break;
            if (!Frame()) return false;
        }
        for (int32_t i = 0; i < 240 && !GetPopupDialog().IsOpen(); ++i)
            if (!Frame()) return false;
        Press(Signal::kSignalRightPadDown);
        return sim.IsCourseActive() && !GetPopupDialog().IsOpen();
    }
    // The summary's count ended by accept and answered by back, which shows the list again.
    bool AnswerSummary()
    {
        if (!UntilMenu("sparhall_summary", 120 * 90)) return false;
        Press(Signal::kSignalRightPadDown);
        for (int32_t i = 0; i < 3600 && GetStatBoard().IsAnimating(); ++i)
            if (!Frame()) return false;
        Press(Signal::kSignalRightPadRight);
        return UntilMenu("sparhall", 240);
    }
    void Pick(const char* command) { ASSERT_TRUE(GetPopupDialog().ChooseCommand(command)) << command; }

    CScratchFolder m_install{"qzt-install"};
};
} // namespace

TEST_F(PlaythroughTrainingGameTest, EachCourseResultIsSavedAndShownAgainAfterALoad)
{
    ASSERT_TRUE(Exec("runscript saveloadProcess(1)"));
    ASSERT_TRUE(RunSaveSystemUntilPrompt(*this));
    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;loadmap demo_zone2"));
    ASSERT_TRUE(Exec("runscript sparhallMenu()"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    CSimulator& sim = GetSimulator();
    const uint8_t courses[2] = {sim.FindCourseByName(handle_str<0>("lone_warden")),
                                sim.FindCourseByName(handle_str<0>("warden_challenge"))};
    ASSERT_NE(courses[0], 0);
    ASSERT_NE(courses[1], 0);

    // The lone warden's course ends by its clock; the warden's challenge by its script.
    ASSERT_TRUE(SelectCourse(courses[0]));
    ASSERT_TRUE(StartCourse());
    ASSERT_TRUE(AnswerSummary());
    ASSERT_TRUE(SelectCourse(courses[1]));
    ASSERT_TRUE(StartCourse());
    ASSERT_TRUE(Exec("runscript setSparhallSuccess()"));
    ASSERT_TRUE(AnswerSummary());

    std::string shown[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(sim.GetCourse(courses[i])->m_uState & SSimulatorCourse::kStateCompleted, 0) << i;
        ASSERT_TRUE(SelectCourse(courses[i])) << i;
        shown[i] = GetLiveSparhall()->GetResults();
        EXPECT_NE(shown[i].find("(earned)"), std::string::npos) << shown[i];
        EXPECT_NE(shown[i].find("Total score"), std::string::npos) << shown[i];
    }

    // Back to the landing, saved, and left for the main menu.
    for (int32_t i = 0; i < 3 && GetMenuMgr().IsAnyMenuActive(); ++i)
        Press(Signal::kSignalRightPadRight);
    ASSERT_FALSE(GetMenuMgr().IsAnyMenuActive()) << GetMenuMgr().GetLiveMenuName();
    ASSERT_TRUE(Exec("runscript saveloadProcess(4)"));
    ASSERT_TRUE(RunSaveSystemUntilPrompt(*this));
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    ASSERT_TRUE(RunSaveSystemUntilPrompt(*this));
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    ASSERT_TRUE(Exec("runscript mainMenuExit()"));
    ASSERT_TRUE(UntilMenu("main"));
    // The progress goes, as in a program started anew; only the file can bring it back.
    sim.ResetProgress();
    ASSERT_EQ(sim.GetCourse(courses[0])->m_uState & SSimulatorCourse::kStateCompleted, 0);

    ASSERT_TRUE(Exec("runscript saveloadProcess(3)"));
    ASSERT_TRUE(RunSaveSystemUntilPrompt(*this));
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    if (GetSaveLoad().GetPromptKind() == CSaveLoad2::kPromptLoseGame) Pick("saveloadLoseGameState(0)");
    ASSERT_TRUE(RunSaveSystemUntilPrompt(*this));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));

    ASSERT_TRUE(Exec("runscript sparhallMenu()"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(SelectCourse(courses[i])) << i;
        EXPECT_EQ(GetLiveSparhall()->GetResults(), shown[i]) << i;
    }
}
