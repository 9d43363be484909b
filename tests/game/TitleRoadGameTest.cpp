// The title road of a new user in the running game: the start screen after the start-up
// screens, accept on pad 0 loading the profile, the licence screen, its acceptance
// saving the licence version, and the main menu; the start screen's presence; and an
// achievement awarded by script to every player.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "app/ClientObject.h"
#include "app/engine/InputContext.h"
#include "game/options/Options.h"
#include "online/RichPresence.h"
#include "online/session/NetPlayManager.h"
#include "online/platform/SteamWrapper.h"
#include "script/ScriptSystem.h"
#include "steam/Steam.h"
#include "ui/menus/MenuEULA.h"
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
