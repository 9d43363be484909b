// One application frame in the headless game, case by case: the frame delay is held to
// 0.05 s and stored back, a network wait holds the game clock and shows the wait notice
// only after a zone has just loaded, the start-menu exit request opens its popup
// unless the start menu is live, a popup pauses the game and a full-screen menu hides the
// playfield, and a closed window ends the frame before the install-wait popup's upkeep.
#include <chrono>
#include <string>

#include "app/ClientObject.h"
#include "app/Display.h"
#include "core/Clock.h"
#include "core/data/Strings.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "online/net/NetManager.h"
#include "online/net/NetWaitState.h"
#include "render/Playfield.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

TEST_F(GameTest, TheFrameDelayIsHeldTo50MillisecondsAndStoredBack)
{
    ASSERT_TRUE(Frame());
    CClient& client = GetClientObject();
    struct SCase
    {
        float m_fDelay;
        float m_fStored;
    };
    for (const SCase c : {SCase{0.2f, 0.05f}, SCase{0.03f, 0.03f}, SCase{-1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.m_fDelay);
        client.SetFrameDelay(c.m_fDelay);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Frame());
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FLOAT_EQ(client.GetFrameDelay(), c.m_fStored);
        EXPECT_GE(took, double(c.m_fStored) * 0.99);
        EXPECT_GE(client.GetFrameDelta(), c.m_fStored * 0.99f);
        // The pace the input records carry leaves the delay out.
        EXPECT_LE(client.GetUndelayedFrameDelta(), client.GetFrameDelta() - c.m_fStored * 0.99f);
    }
}

TEST_F(GameTest, ANetworkWaitHoldsTheClockAndShowsTheNoticeOnlyAfterAZoneLoad)
{
    ASSERT_TRUE(Frame());
    CNetWaitState& wait = GetNetWaitState();
    CNetManager& net = GetNetManager();

    // A wait with no zone just loaded: no notice shows, the game clock holds.
    wait.SetFlags(1, true);
    const float clock = GetClock().GetSeconds(true);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(net.GetCurrentMessage(), nullptr);
    EXPECT_FLOAT_EQ(GetClock().GetSeconds(true), clock);
    wait.ClearFlags(0);
    ASSERT_TRUE(Frame());
    EXPECT_GT(GetClock().GetSeconds(true), clock);

    // Right after a zone load the notice shows from the wait's 32nd frame on.
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_EQ(CClient::GetWaitNoticeCountdown(), CClient::kWaitNoticeFrames);
    wait.SetFlags(2, true);
    for (int frame = 1; frame <= 40; ++frame)
    {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Frame());
        if (frame < 32)
            EXPECT_EQ(net.GetCurrentMessage(), nullptr);
        else
            EXPECT_NE(net.GetCurrentMessage(), nullptr);
    }
    // The notice is animated: the text, then one to three dots.
    EXPECT_EQ(std::string(net.GetCurrentMessage()).rfind(GetStrings().Get(4002), 0), 0u);
    EXPECT_NE(std::string(GetStrings().Get(4002)).find("**Missing String"), 0u);
    net.ClearTimedMessage();
    wait.ClearFlags(0);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(CClient::GetWaitNoticeCountdown(), 0) << "a full frame disarms the notice";
}

TEST_F(GameTest, TheStartMenuExitRequestOpensItsPopupUnlessTheStartMenuIsLive)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    CPopupDialog& popup = GetPopupDialog();
    popup.CloseAll();
    game.SetRuntimeByte(1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(game.GetRuntimeByte(), 0);
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_EQ(std::string(popup.GetText()), GetStrings().Get(10013));
    EXPECT_STREQ(popup.GetScriptOk(), "startMenuExit()");

    popup.CloseAll();
    GetMenuMgr().RequestMenu("start", nullptr);
    GetMenuMgr().ProcessPendingMenu();
    ASSERT_STREQ(GetMenuMgr().GetLiveMenuName(), "start");
    game.SetRuntimeByte(1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(game.GetRuntimeByte(), 0);
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(GameTest, AClosedWindowEndsTheFrameBeforeThePopupUpkeep)
{
    ASSERT_TRUE(Frame());
    CClient& client = GetClientObject();
    // With the window there, the upkeep finds no popup and ends the install wait.
    client.SetInstallWaitMode(1);
    GetPopupDialog().CloseAll();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(client.GetInstallWaitMode(), 0);

    client.SetInstallWaitMode(1);
    GetPopupDialog().CloseAll();
    GetDisplay().GetWindow()->close();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(client.GetInstallWaitMode(), 1);
}

TEST_F(GameTest, APopupPausesTheGameAndAFullScreenMenuHidesThePlayfield)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    GetMenuMgr().CloseAllMenus();
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    IPlayfield* playfield = game.GetMainPlayfield();
    ASSERT_NE(playfield, nullptr);
    EXPECT_TRUE(playfield->IsEnabled());

    struct SCase
    {
        const char* m_what;
        bool m_popup;
        const char* m_menu;
        bool m_paused;
        bool m_shown;
    };
    const SCase cases[] = {
        {"nothing open", false, nullptr, false, true},
        {"a popup", true, nullptr, true, true},
        {"a full-screen menu", false, "main", false, false},
        {"closed again", false, nullptr, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        GetPopupDialog().CloseAll();
        GetMenuMgr().CloseAllMenus();
        if (c.m_popup)
        {
            GetPopupDialog().Begin(3);
            GetPopupDialog().ShowTimed("paused", -1.0f, 3, true);
        }
        if (c.m_menu)
        {
            GetMenuMgr().RequestMenu(c.m_menu, nullptr);
            GetMenuMgr().ProcessPendingMenu();
        }
        const uint32_t updates = game.GetUpdateCount();
        ASSERT_TRUE(Frame());
        EXPECT_EQ(GetClock().IsPaused(), c.m_paused);
        EXPECT_EQ(game.GetUpdateCount(), updates + (c.m_paused ? 0u : 1u));
        EXPECT_EQ(playfield->IsEnabled(), c.m_shown);
    }
}
