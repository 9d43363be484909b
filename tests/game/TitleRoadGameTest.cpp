// The title road of a new user in the running game: the start screen after the start-up
// screens, accept on pad 0 loading the profile, the licence screen, its acceptance
// saving the licence version, and the main menu; the start screen's presence; and an
// achievement awarded by script to every player. The same road by keyboard and mouse; the
// main menu's difficulty choice; the flags the title screens leave for the notifications.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "app/ClientObject.h"
#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "game/options/Options.h"
#include "online/RichPresence.h"
#include "online/session/NetPlayManager.h"
#include "online/platform/SteamWrapper.h"
#include "script/ScriptSystem.h"
#include "steam/Steam.h"
#include "ui/menus/MenuEULA.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMain.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"

namespace
{
constexpr int32_t kSignalA = 5;

class TitleRoadGameTest : public StartingGameTest
{
  protected:
    // Frames with the platform's callbacks, as the main loop runs them, until the live
    // menu is the named one (at most ten game seconds).
    bool UntilMenu(const char* name)
    {
        const float until = GameSeconds() + 10.0f;
        while (GameSeconds() < until)
        {
            if (std::string(GetMenuMgr().GetLiveMenuName()) == name) return true;
            GetSteamWrapper().RunCallbacks();
            if (!Frame()) return false;
        }
        return std::string(GetMenuMgr().GetLiveMenuName()) == name;
    }
    // Pad 0's A, pressed for a few frames and let go.
    bool PressAccept()
    {
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        if (!pad) return false;
        pad->setSignal(kSignalA, 1.0f);
        for (int i = 0; i < 4; ++i)
            if (!Frame()) return false;
        pad->setSignal(kSignalA, 0.0f);
        for (int i = 0; i < 4; ++i)
            if (!Frame()) return false;
        return true;
    }
    // A press and release of an input script's control ("pad0 a", "key enter",
    // "mouse left"), two frames apart, as `--input` plays it.
    bool PressControl(const char* control)
    {
        const std::string text = "0 " + std::string(control) + " 1\n2 " + control + " 0\n";
        Gap::Display::igInputScript script;
        if (!script.parse(text.c_str(), int32_t(text.size()))) return false;
        Gap::Display::igInputContext* context = GetInput().GetEngineInputManager();
        if (!context) return false;
        for (uint32_t frame = 0; frame < 8; ++frame)
        {
            script.apply(frame, *context);
            if (!Frame()) return false;
        }
        return true;
    }
    std::string Live() const { return GetMenuMgr().GetLiveMenuName(); }
};
} // namespace

TEST_F(TitleRoadGameTest, ANewUserAcceptsTheLicenceOnceOnTheWayToTheMainMenu)
{
    ASSERT_TRUE(UntilMenu("start"));
    const uint32_t fileVersion = ReadLicenceFileVersion();
    ASSERT_GT(fileVersion, 0u) << "the demo licence text names its version";
    EXPECT_EQ(GetOptions().GetLicenceVersion(), 0u) << "a fresh options record";

    // The start screen's status reaches the platform.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(SteamFriends()->GetOwnRichPresence("status"), "In the menus");

    ASSERT_TRUE(PressAccept());
    EXPECT_FALSE(CMenuStart::IsStartDone());
    EXPECT_TRUE(GetNetPlayManager().HasOptions(32)) << "the accepting profile is online";
    ASSERT_TRUE(UntilMenu("eula")) << GetMenuMgr().GetLiveMenuName();
    ASSERT_TRUE(PressAccept());
    EXPECT_EQ(GetOptions().GetLicenceVersion(), fileVersion);
    ASSERT_TRUE(UntilMenu("main")) << GetMenuMgr().GetLiveMenuName();
    EXPECT_TRUE(CMenuStart::IsStartDone());

    // The start screen again: the saved options hold the version, the licence is skipped.
    GetMenuMgr().RequestMenu("start", nullptr);
    ASSERT_TRUE(UntilMenu("start"));
    EXPECT_EQ(GetOptions().GetLicenceVersion(), 0u) << "the start screen begins from the defaults";
    ASSERT_TRUE(PressAccept());
    bool sawLicence = false;
    for (int i = 0; i < 1200 && std::string(GetMenuMgr().GetLiveMenuName()) != "main"; ++i)
    {
        sawLicence = sawLicence || std::string(GetMenuMgr().GetLiveMenuName()) == "eula";
        ASSERT_TRUE(Frame());
    }
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "main");
    EXPECT_FALSE(sawLicence);
    EXPECT_EQ(GetOptions().GetLicenceVersion(), fileVersion) << "loaded with the profile";

    // A script's award without an entity goes to every player.
    SteamNullUserStats_Reset();
    ASSERT_TRUE(GetPythonGameInterface().RunScript("awardAchievement(0, \"trivia_total15\")", true));
    EXPECT_EQ(SteamNullUserStats_GetUnlockRequests("ACHIEVEMENT_trivia_total15"), 1);
    ASSERT_TRUE(GetPythonGameInterface().RunScript("awardAchievement(0, \"not_in_the_list\")", true));
    EXPECT_EQ(SteamNullUserStats_GetUnlockRequests("ACHIEVEMENT_not_in_the_list"), 0);
}

TEST_F(GameTest, AZoneLoadShowsThePlayerInGameAndAResetBackInTheMenus)
{
    CRichPresence& presence = GetRichPresence();
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    EXPECT_EQ(presence.GetStatus(), 1) << "the status \"ingame\"";
    // A zone name without a folder names no mission.
    EXPECT_EQ(presence.GetMission(), -1);
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_EQ(presence.GetStatus(), 3) << "the status \"menu\"";
}

// Each device accepts on the start screen; after the keyboard's or the mouse's accept the
// keyboard plays for the primary player, so Enter goes on through the licence and into
// the main menu's difficulty choice.
TEST_F(TitleRoadGameTest, ThePadTheKeyboardAndTheMouseEachTakeTheStartScreenOnTheRoadToTheMainMenu)
{
    struct SCase
    {
        const char* m_pszControl;
        bool m_bKeyboardPlays;
    };
    const SCase cases[] = {{"pad0 a", false}, {"key enter", true}, {"mouse left", true}};
    CInput& input = GetInput();
    // The road begins once the start-up commands have run, so that their reset does not
    // fall inside the new game's opening movie.
    for (int i = 0; i < 120 * 30 && !GetClientObject().IsStartupScriptDone(); ++i)
        ASSERT_TRUE(Frame());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszControl);
        if (Live() != "start") GetMenuMgr().RequestMenu("start", nullptr);
        ASSERT_TRUE(UntilMenu("start"));
        EXPECT_EQ(input.GetPrimaryController(), -1);
        ASSERT_TRUE(PressControl(c.m_pszControl));
        const float until = GameSeconds() + 10.0f;
        while (Live() == "start" && GameSeconds() < until)
            ASSERT_TRUE(Frame());
        EXPECT_TRUE(Live() == "eula" || Live() == "main") << Live();
        const int32_t primary = input.GetPrimaryController();
        ASSERT_GE(primary, 0);
        if (c.m_bKeyboardPlays)
        {
            EXPECT_EQ(input.GetKeyboardPlayer(), input.GetPlayerForController(primary));
        }
        if (Live() == "eula")
        {
            ASSERT_TRUE(PressControl(c.m_bKeyboardPlays ? "key enter" : "pad0 a"));
        }
        ASSERT_TRUE(UntilMenu("main"));
    }

    // Enter on the first entry: the difficulty choice, on the profile's difficulty (0).
    CMenu* main = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetDescText(4), GetStrings().Get(11045));
    ASSERT_TRUE(PressControl("key enter"));
    for (int i = 0; i < 10 && main->GetCurrentMode() != 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(main->GetCurrentMode(), 3);
    ASSERT_NE(main->GetFocusItem(), nullptr);
    EXPECT_STREQ(main->GetFocusItem()->GetName(), "option10_text");
    EXPECT_STREQ(main->GetDescText(4), GetStrings().Get(1014));
    EXPECT_STREQ(main->GetDescText(5), GetStrings().Get(1033));
    ASSERT_TRUE(PressControl("key enter"));
    const float until = GameSeconds() + 20.0f;
    while (!GetMap().IsZoneActive() && GameSeconds() < until)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    EXPECT_EQ(GetGameObject().GetDifficulty(), 0u) << "the first difficulty";
}

// The difficulty choice focuses the difficulty in force: the profile's when the menu's
// player is signed in, else the game's; without the third difficulty its entry is off
// and difficulty 2 counts as 1.
TEST_F(GameTest, TheMainMenusDifficultyChoiceFocusesTheDifficultyInForce)
{
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu("main"); ++i)
        ASSERT_TRUE(Frame());
    CMenu* main = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->GetCurrentMode(), 0);
    struct SCase
    {
        int32_t m_iMenuController; // -1: no controller, so no signed-in player
        uint32_t m_uGameDifficulty;
        bool m_bHard;
        const char* m_pszFocus;
    };
    const SCase cases[] = {
        {-1, 2, false, "option11_text"}, {-1, 2, true, "option12_text"}, {-1, 0, false, "option10_text"},
        {-1, 1, true, "option11_text"},  {0, 2, true, "option10_text"},
    };
    ASSERT_TRUE(GetProfileInfo().IsSignedIn(GetInput().GetPlayerForController(0)));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.m_iMenuController << " " << c.m_uGameDifficulty << " " << c.m_bHard);
        GetMenuMgr().SetMenuController(c.m_iMenuController);
        GetGameObject().SetDifficulty(c.m_uGameDifficulty);
        GetOptions().SetHardDifficultyUnlocked(c.m_bHard);
        main->SetMode(0);
        ASSERT_TRUE(Exec("menusetmode difficulty"));
        ASSERT_NE(main->GetFocusItem(), nullptr);
        EXPECT_STREQ(main->GetFocusItem()->GetName(), c.m_pszFocus);
        EXPECT_EQ(main->FindItem("option12_text")->IsEnabled(), c.m_bHard);
    }
}

// The start screen invites joins again and clears the profile flag, so that accept loads
// the profile anew; the main menu takes the invitation back, starts a core that was never
// started or was reset, and a failed online start clears the join flags.
TEST_F(GameTest, TheTitleScreensLeaveTheNotificationsFlagsAndTheCoreAsTheNextStepNeeds)
{
    CX64Notifications& notifications = GetX64Notifications();
    CNetManager& core = GetNetManager();
    notifications.SetFrontEndFlag(false);
    ASSERT_TRUE(Exec("openmenu start"));
    for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu("start"); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("start"));
    EXPECT_TRUE(notifications.IsFrontEndPending());
    EXPECT_FALSE(GetSaveLoad().AreOptionsApplied());

    struct SCase
    {
        uint32_t m_uStatus;
        bool m_bStarts;
    };
    const SCase cases[] = {{CNetManager::kStatusNotInitialized, true},
                           {CNetManager::kStatusReset, true},
                           {CNetManager::kStatusOnline, false}};
    // Signed out, the watcher leaves these statuses as they are until the menu loads.
    SteamNull_SetLoggedOn(false);
    const uint32_t status = core.GetStatus();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uStatus);
        core.Shutdown();
        core.SetStatus(c.m_uStatus);
        notifications.SetFrontEndFlag(true);
        ASSERT_TRUE(Exec("openmenu main"));
        for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu("main"); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetMenuMgr().IsLiveMenu("main"));
        EXPECT_EQ(core.IsInitialized(), c.m_bStarts);
        EXPECT_FALSE(notifications.IsFrontEndPending());
        ASSERT_TRUE(Exec("openmenu start"));
        for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu("start"); ++i)
            ASSERT_TRUE(Frame());
    }
    core.SetStatus(status);
    core.Init();
    SteamNull_SetLoggedOn(true);
    ASSERT_TRUE(Frame());

    // An online start whose profile is offline: the join flags go.
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu("main"); ++i)
        ASSERT_TRUE(Frame());
    notifications.JoinLobby(0, 777);
    ASSERT_TRUE(notifications.IsJoinActive());
    SteamNull_SetLoggedOn(false);
    for (int i = 0; i < 5 && CMenuMain::GetOnlineStartState(nullptr); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(CMenuMain::GetOnlineStartState(nullptr));
    EXPECT_FALSE(notifications.IsJoinActive());
    SteamNull_SetLoggedOn(true);
}

// On the licence screen a click on an arrow pages once, however long the button is held:
// the down arrow on, the up arrow back.
TEST_F(TitleRoadGameTest, TheMouseHeldOnTheLicenceArrowsPagesOnAndBack)
{
    ASSERT_TRUE(UntilMenu("start"));
    ASSERT_TRUE(PressControl("mouse left"));
    ASSERT_TRUE(UntilMenu("eula"));
    CMenuEULA* eula = static_cast<CMenuEULA*>(GetMenuMgr().GetLiveMenu());
    ASSERT_EQ(eula->GetPageCounter(), 1);
    // A menu position as the window pixel the mouse reports for it.
    const CDisplay& display = GetDisplay();
    auto clickAt = [&](float x, float y) -> bool
    {
        const int32_t mx =
            int32_t((x - display.GetScreenLeft()) * float(display.GetWidth()) / display.GetHalfWidth());
        const int32_t my =
            int32_t(float(display.GetHeight()) -
                    (y - display.GetScreenBottom()) * float(display.GetHeight()) / display.GetHalfHeight());
        const std::string text = "0 mouse move " + std::to_string(mx) + " " + std::to_string(my) +
                                 "\n1 mouse left 1\n3 mouse left 0\n";
        Gap::Display::igInputScript script;
        if (!script.parse(text.c_str(), int32_t(text.size()))) return false;
        for (uint32_t frame = 0; frame < 8; ++frame)
        {
            script.apply(frame, *GetInput().GetEngineInputManager());
            if (!Frame()) return false;
        }
        return true;
    };
    ASSERT_TRUE(clickAt(522.5f, 173.5f));
    EXPECT_EQ(eula->GetPageCounter(), 2) << "the down arrow pages on";
    ASSERT_TRUE(clickAt(522.5f, 217.5f));
    EXPECT_EQ(eula->GetPageCounter(), 1) << "the up arrow pages back";
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("eula")) << "a click is no accept here";
}
