// The application object in the running game: the order of start-up and shut-down, the
// start-up commands five seconds after start, and pausing by a popup.
#include "GameFixture.h"

#include <string>
#include <vector>

#include "app/ClientObject.h"
#include "app/ClientTrace.h"
#include "core/Clock.h"
#include "core/Shutdown.h"
#include "game/save/SaveLoad.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "script/Interpreter.h"

namespace
{
// The traced steps without the keep-alive frames, from index `from` on.
std::vector<std::string> Steps(int from, int* frames = nullptr)
{
    // Frames are counted apart from the other steps, so a test can compare the order of the steps
    // exactly and check the number of frames on its own.
    std::vector<std::string> steps;
    int frameCount = 0;
    // The trace is read up to its present end. A caller that notes the count first and passes it
    // as `from` gets only what was traced since, and an empty list when nothing was.
    for (int i = from; i < GetClientTraceCount(); ++i)
    {
        // Held as a std::string, the step is compared with "Frame" by its text and not by a
        // pointer.
        std::string step = GetClientTraceStep(i);
        if (step == "Frame")
            ++frameCount;
        else
            steps.push_back(step);
    }
    // The count is optional: a caller that passes no pointer still has the frames left out of its
    // list.
    if (frames) *frames = frameCount;
    return steps;
}

// At namespace scope, so that the shutdown test's lambdas can reach it without capturing anything.
// It outlives a single test run, so it has to be emptied before use.
std::vector<std::string> g_callbackOrder;

// A game variable's integer, -1 when it is not set.
int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    // A variable that really holds -1 reads the same as an unset one, so the tests store and
    // expect other values, such as 7 and 1.
    return v ? v->AsInt() : -1;
}
} // namespace

// The test runs no frame of its own: what it checks is the state the fixture's set-up leaves
// behind.
TEST_F(StartingGameTest, InitBringsTheSystemsUpInOrderWithKeepAliveFrames)
{
    int frames = 0;
    // The vectors are compared whole, so a missing, extra or swapped step fails the test. A new
    // traced step in the start-up needs its entry here, at its place in the order.
    std::vector<std::string> expected = {"ReadProgrammerVars",
                                         "CDisplay::Init",
                                         "CFileMgr::Init",
                                         "CFontMgr::LoadFonts",
                                         "CStrings::Load",
                                         "CAutoSpend::Load",
                                         "CInput::Initialize",
                                         "CProfileInfo::RefreshAll",
                                         "CMultiplayer::Init",
                                         "CAchievements::Load",
                                         "CRichPresence::Load",
                                         "CScene::Init",
                                         "CMenuMgr::Init",
                                         "CScene::SetPostRenderCallback",
                                         "CMenuMgr::RequestMenu",
                                         "CGameInstall::Init",
                                         "COptions::RegisterUIVariables",
                                         "CMenuMgr::ProcessPendingMenu",
                                         "CScene::Render",
                                         "StartupStamp",
                                         "CPowerupAllocation::RegisterPowerupClasses",
                                         "CPrecacheMgr::LoadPackage permanent",
                                         "CPrecacheMgr::LoadPackage permanent_platform",
                                         "CZoneInfoSystem::Load",
                                         "CCharInfoSystem::Load",
                                         "CSoundSystem::Init",
                                         "CGame::Init",
                                         "CMenuMgr::SetDebugMenus",
                                         "InitDone"};
    EXPECT_EQ(Steps(0, &frames), expected);
    // Only the total over the whole trace is held to 19; between which steps the frames fall is
    // not checked.
    EXPECT_EQ(frames, 19);
    EXPECT_TRUE(GetClientObject().IsInitDone());
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "legal_ps2");
    EXPECT_GE(GetScene().GetRenderCount(), 1u);
}

TEST_F(StartingGameTest, ShutdownReleasesInOrderThenRunsCallbacksInReverse)
{
    ASSERT_TRUE(RunUntil(0.5f));
    // Letters left by an earlier run in the same process, as with a repeated test, would spoil the
    // comparison below.
    g_callbackOrder.clear();
    RegisterShutdownCallback([] { g_callbackOrder.push_back("A"); });
    RegisterShutdownCallback([] { g_callbackOrder.push_back("B"); });
    RegisterShutdownCallback([] { g_callbackOrder.push_back("C"); });
    // Taken after the running frames and just before the shut-down, so that the start-up's steps
    // stay out of the list.
    int from = GetClientTraceCount();
    ShutDownProgram();
    std::vector<std::string> expected = {"CSaveLoad2::Shutdown",
                                         "CPopupDialog::Release",
                                         "CMenuMgr::Shutdown",
                                         "CGame::Shutdown",
                                         "CSoundSystem::Shutdown",
                                         "CNetPlayManager::EndSession",
                                         "CNetManager::ResetConnection",
                                         "ReleaseFrameTimer",
                                         "CClock::Shutdown",
                                         "CScene::Reset",
                                         "CDisplay::Shutdown",
                                         "CFileMgr::Shutdown",
                                         "CInput::Shutdown",
                                         "CLoadThread::Stop",
                                         "ShutdownLoadingRenderThread",
                                         "CMovieManager::Shutdown",
                                         "CConfigSystem::Close debug",
                                         "CConfigSystem::Close build",
                                         "CPrecacheMgr::UnloadCategory",
                                         "CGameInstall::Shutdown",
                                         "DestroyConversationSystem",
                                         "ShutdownFxTemplates",
                                         "DestroyScriptSystem",
                                         "DestroyCombatStyles",
                                         "DestroyMenuMgr",
                                         "DestroyTextItemStore",
                                         "DestroyCombatNodeTemplates",
                                         "DestroyPopupDialog",
                                         "DestroyTalentSystem",
                                         "RunShutdownCallbacks"};
    // Any "Frame" entries traced during the shut-down are dropped here without being counted.
    EXPECT_EQ(Steps(from), expected);
    // Registered as A, B, C and run as C, B, A: the callback registered last runs first.
    EXPECT_EQ(g_callbackOrder, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_FALSE(GetClientObject().IsInitDone());
}

TEST_F(StartingGameTest, StartupCommandsRunOnceFiveSecondsAfterStart)
{
    // A game variable the reset clears and the intro script's own variable show that the
    // start-up commands ran, in their order.
    CScriptSystem& scripts = *GetScriptSystem();
    // The times below are counted from this stamp and not from zero on the clock. RunUntil takes a
    // point in time, not a length, hence the sums.
    float stamp = GetClientObject().GetStartupStamp();
    // The checks at 4.9 and 5.1 seconds bracket the five-second mark, leaving a tenth of a second
    // on either side for the frame steps.
    ASSERT_TRUE(RunUntil(stamp + 4.9f));
    scripts.SetGameVar("probe", 7);
    EXPECT_NE(GameVar("probe"), -1) << "no reset yet";
    EXPECT_EQ(GameVar("intro_mode"), -1) << "no intro script yet";
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "legal_ps2");

    ASSERT_TRUE(RunUntil(stamp + 5.1f));
    EXPECT_EQ(GameVar("probe"), -1) << "the game was reset";
    // This also proves the order: a reset coming after the script would have cleared the variable,
    // and it would read -1.
    EXPECT_EQ(GameVar("intro_mode"), 1) << "menus/intro_normal ran after the reset";
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "start") << "the title road begins";
    EXPECT_TRUE(GetClientObject().IsStartupScriptDone());

    // Nothing runs a second time: no later reset clears the intro's variable.
    scripts.SetGameVar("probe", 7);
    // Almost two more seconds of frames. The probe was set anew because the first reset removed
    // it; a second reset would turn its 7 into -1 again.
    ASSERT_TRUE(RunUntil(stamp + 7.0f));
    EXPECT_EQ(GameVar("probe"), 7);
    EXPECT_EQ(GameVar("intro_mode"), 1);
}

TEST_F(StartingGameTest, APopupOpenAtTheScreenCloseGoesWithTheHudsResetAndTheIntroRuns)
{
    float stamp = GetClientObject().GetStartupStamp();
    GetScriptSystem()->SetGameVar("probe", 7);
    GetPopupDialog().Begin(0);
    GetPopupDialog().Show();
    // The default options' game reset tears the zone down, and the HUD's reset with it
    // closes every dialog: nothing holds the intro then.
    ASSERT_TRUE(RunUntil(stamp + 6.0f));
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "start") << "the title road begins";
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    EXPECT_EQ(GameVar("probe"), -1) << "the game was reset";
    EXPECT_EQ(GameVar("intro_mode"), 1) << "the intro script ran";
    // The clock must not stay paused once the dialog is gone.
    EXPECT_FALSE(GetClock().IsPaused());
}

TEST_F(StartingGameTest, QuitRequestEndsTheUpdateAtTheEndOfTheFrame)
{
    // A normal frame returns true, so the false below comes from the request.
    ASSERT_TRUE(Frame());
    GetClientObject().RequestQuit();
    EXPECT_FALSE(Frame());
    // The request is not used up by the frame that first reports it: later frames go on returning
    // false.
    EXPECT_FALSE(Frame());
}
