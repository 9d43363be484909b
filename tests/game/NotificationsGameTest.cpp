// The platform notifications in the running game: a lobby join asked for from outside
// goes through the menus, restarts online play and reaches the lobby state machine.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "core/data/Strings.h"
#include "game/GameFixture.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/NetMenuManager.h"
#include "online/Notifications.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/MenuMain.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"
#include "ui/menus/PopupDialog.h"
#include "steam/Steam.h"

TEST_F(GameTest, AnOutsideLobbyJoinPassesTheMenusAndReachesTheLobbyStateMachine)
{
    ASSERT_TRUE(Frame());
    CX64Notifications& notifications = GetX64Notifications();
    notifications.JoinLobby(0, 4242);
    EXPECT_TRUE(notifications.IsJoinActive());
    EXPECT_TRUE(notifications.IsFrontEndPending());
    EXPECT_EQ(GetNetMenuManager().GetLobbyToJoin(), 4242u);
    EXPECT_TRUE(CMenuMain::GetOnlineStartState(nullptr)) << "the main menu's online start begins";
    // Until the user has taken the road past the start screen the flow waits there.
    const std::string before = GetMenuMgr().GetLiveMenuName();
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(notifications.IsFrontEndPending());
    EXPECT_EQ(GetMenuMgr().GetLiveMenuName(), before);
    CMenuStart::SetStartDone();
    bool sawMain = false;
    for (int i = 0; i < 900 && (notifications.IsJoinActive() || notifications.IsResetArmed() ||
                                notifications.IsRestartLobbyStep());
         ++i)
    {
        ASSERT_TRUE(Frame());
        sawMain = sawMain || GetMenuMgr().IsLiveMenu("main");
    }
    EXPECT_TRUE(sawMain);
    EXPECT_FALSE(notifications.IsJoinActive());
    EXPECT_FALSE(notifications.IsRestartLobbyStep());
    // Online play restarted with the lobby manager, and the stored lobby went to the
    // state machine as a join by id.
    EXPECT_TRUE(GetNetPlayManager().IsSessionActive());
    EXPECT_TRUE(GetNetLobbyMgr().IsRunning());
    EXPECT_EQ(GetNetMenuManager().GetLobbyToJoin(), 0u);
    EXPECT_EQ(GetSessionProperties().GetPendingLobbyId(), 4242u);
}

// The lobby's script functions: the search filters, a held saved game let go with a new
// game type, hosting a new game, and a renegotiation that reconnects.
TEST_F(GameTest, TheLobbyScriptFunctionsReachTheLobbyManager)
{
    ASSERT_TRUE(Frame());
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    ASSERT_TRUE(Exec("runscript SetPrefGameType(0)"));
    EXPECT_EQ(lobby.GetGameType(), 4u);
    ASSERT_TRUE(Exec("runscript SetPrefDifficulty(2)"));
    EXPECT_EQ(lobby.GetDifficulty(), 2u);

    const uint8_t save[16] = {1, 2, 3};
    lobby.SetSaveGame(save, int32_t(sizeof(save)), false);
    ASSERT_TRUE(lobby.HasResultBuffer());
    ASSERT_TRUE(Exec("runscript SetGameType(1)"));
    EXPECT_FALSE(lobby.HasResultBuffer());
    EXPECT_EQ(GetNetPlayManager().GetGameDesc().m_uSavedGame, 0);

    ASSERT_TRUE(GetNetPlayManager().StartSession());
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(Exec("runscript startPlayTogetherNewGame()"));
    EXPECT_TRUE(lobby.IsHosting());
    EXPECT_TRUE(GetNetPlayManager().IsHost());
    ASSERT_NE(GetNetPlayManager().FindPlayer(0), nullptr);
    EXPECT_TRUE(GetNetPlayManager().FindPlayer(0)->IsHost());

    // Default statistics in an online session let a held saved game go.
    lobby.SetSaveGame(save, int32_t(sizeof(save)), false);
    ASSERT_TRUE(Exec("runscript useDefaultStats()"));
    EXPECT_FALSE(lobby.HasResultBuffer());

    ASSERT_TRUE(Exec("runscript ReNegotiate(0)"));
    EXPECT_TRUE(lobby.IsJoining());
    EXPECT_EQ(lobby.GetRenegotiationAttempts(), 0u);
    lobby.Reset(true);
    GetNetPlayManager().EndSession(false, false);
}

// The sign-in pass visits the four profiles from the primary controller's slot round.
TEST_F(GameTest, TheSignInPassStartsAtThePrimaryControllersSlot)
{
    struct SCase
    {
        int32_t m_iPrimary;
        int32_t m_aiSlots[4];
    };
    const SCase cases[] = {{2, {2, 3, 0, 1}}, {0, {0, 1, 2, 3}}, {3, {3, 0, 1, 2}}, {-1, {0, 1, 2, 3}}};
    for (const SCase& c : cases)
        for (int32_t step = 0; step < 4; ++step)
            EXPECT_EQ(CX64Notifications::SignInPassSlot(c.m_iPrimary, step), c.m_aiSlots[step])
                << "primary " << c.m_iPrimary << " step " << step;
}

// The user going offline and back: each change runs one pass, which refreshes the
// primary player's profile and gives the session its online bit and name.
TEST_F(GameTest, ASignInChangeRefreshesTheProfilesAndTheSessionsOnlineBit)
{
    ASSERT_TRUE(Frame());
    CProfileInfo& profiles = GetProfileInfo();
    CNetPlayManager& session = GetNetPlayManager();
    const int32_t primary = GetInput().GetPrimaryController();
    ASSERT_GE(primary, 0);
    session.SetOptionFlags(32);

    SteamNull_SetLoggedOn(false);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetX64Notifications().IsSignInChangePending());
    EXPECT_FALSE(profiles.IsOnline(primary));
    EXPECT_FALSE(profiles.HasSignInChanged(primary)) << "refreshed by the pass";
    EXPECT_FALSE(session.HasOptions(32));

    SteamNull_SetLoggedOn(true);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(profiles.IsOnline(primary));
    EXPECT_FALSE(profiles.HasSignInChanged(primary));
    EXPECT_TRUE(session.HasOptions(32));
    EXPECT_STREQ(session.GetLocalNameBlock().m_szName, profiles.GetName(primary));
}

// Asked to sign in while offline, the user signs in away from the front door: the popup
// that sends it back to the start menu, which stands in for the menu's own popup.
TEST_F(GameTest, ASignInAskedForOutsideTheStartMenuShowsTheStartMenuPopup)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("openmenu online"));
    for (int i = 0; i < 30 && !GetMenuMgr().IsLiveMenu("online"); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("online"));
    SteamNull_SetLoggedOn(false);
    ASSERT_TRUE(Frame());
    CPopupDialog& popup = GetPopupDialog();
    EXPECT_FALSE(popup.IsOpen()) << "nobody asked to sign in";
    GetX64Notifications().RequestSignIn();
    SteamNull_SetLoggedOn(true);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(popup.IsLayerOpen(1));
    ASSERT_TRUE(popup.SetLayer(1));
    EXPECT_STREQ(popup.GetText(), GetStrings().Get(3416));
    EXPECT_FALSE(popup.IsLayerOpen(0));
}

// The platform step binds the engine's input devices to controller indexes: a pad without
// an index takes the free one when its player presses accept, the keyboard and mouse take one
// together on enter, and a waiting assignment goes to the next pad that presses accept, taken
// from whichever device held it.
TEST_F(GameTest, ThePlatformStepBindsInputDevicesToControllerIndexes)
{
    using Gap::Display::igInputDevice;
    ASSERT_TRUE(Frame());
    Gap::Display::igInputContext* manager = GetInput().GetEngineInputManager();
    ASSERT_NE(manager, nullptr);
    Gap::Display::igNullInputBackend& pads = Gap::Display::igGetNullInputBackend();
    Gap::Display::igKeyboardInputDevice* keyboard = manager->getKeyboard();
    Gap::Display::igWin32MouseInputDevice* mouse = manager->getMouse();
    ASSERT_TRUE(keyboard && mouse && pads.getPad(2) && pads.getPad(3));
    ASSERT_EQ(keyboard->getId(), -1);
    auto press = [this](igInputDevice* pad, int32_t signal, bool on)
    {
        pad->setSignal(signal, on ? 1.0f : 0.0f);
        ASSERT_TRUE(Frame());
    };

    pads.getPad(2)->setId(-1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(pads.getPad(2)->getId(), -1) << "nothing pressed";
    press(pads.getPad(2), igInputDevice::kSignalRightPadDown, true);
    press(pads.getPad(2), igInputDevice::kSignalRightPadDown, false);
    EXPECT_EQ(pads.getPad(2)->getId(), 2);

    // Enter with every index held: the keyboard stays without one.
    keyboard->setKey(13, true);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(keyboard->getId(), -1);
    pads.getPad(3)->setId(-1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(keyboard->getId(), 3);
    EXPECT_EQ(mouse->getId(), 3);
    keyboard->setKey(13, false);

    // Index 3 waits: start alone does not take it, accept does, from the keyboard and mouse.
    ASSERT_TRUE(manager->addWaitingAssignment(3));
    press(pads.getPad(3), igInputDevice::kSignalStart, true);
    EXPECT_EQ(pads.getPad(3)->getId(), -1);
    press(pads.getPad(3), igInputDevice::kSignalStart, false);
    press(pads.getPad(3), igInputDevice::kSignalRightPadDown, true);
    press(pads.getPad(3), igInputDevice::kSignalRightPadDown, false);
    EXPECT_EQ(pads.getPad(3)->getId(), 3);
    EXPECT_EQ(manager->getWaitingCount(), 0);
    EXPECT_EQ(keyboard->getId(), -1);
    EXPECT_EQ(mouse->getId(), -1);
}

// A pad pulled out while its player plays: its controller index waits, the lost-controller
// prompt holds the game for that player, and the pad plugged back in comes without an index
// until its accept, which gives it the player's index again (not the index that has waited
// longer, of an idle pad pulled out before it) and answers the prompt; the player goes on
// with its hero.
TEST_F(GameTest, APadPulledOutAndPluggedBackTakesItsPlayersControllerIndexAgain)
{
    using Gap::Display::igInputDevice;
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    Gap::Display::igInputContext* manager = GetInput().GetEngineInputManager();
    ASSERT_NE(manager, nullptr);
    igInputDevice* pad1 = Gap::Display::igGetNullInputBackend().getPad(1);
    ASSERT_NE(pad1, nullptr);
    CPopupDialog& popup = GetPopupDialog();
    // Pad 1 joins as player 1 and takes a hero (start, then the co-operative option).
    auto press = [this](igInputDevice* pad, int32_t signal)
    {
        pad->setSignal(signal, 1.0f);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        pad->setSignal(signal, 0.0f);
        ASSERT_TRUE(Frame());
    };
    ASSERT_NO_FATAL_FAILURE(press(pad1, igInputDevice::kSignalStart));
    for (int i = 0; i < 300 && !(popup.IsLayerOpen(0) && !popup.IsLayerOpen(1)); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(popup.IsLayerOpen(0));
    ASSERT_NO_FATAL_FAILURE(press(pad1, igInputDevice::kSignalLeftPadDown));
    ASSERT_NO_FATAL_FAILURE(press(pad1, igInputDevice::kSignalRightPadDown));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Frame());
    CActor* hero = GetActor(GetPlayerActor(1));
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->IsAiControlled());
    ASSERT_FALSE(popup.IsOpen());
    ASSERT_EQ(pad1->getId(), 1);
    CMultiplayer& players = GetMultiplayer();
    ASSERT_EQ(players.GetActivePlayerCount(), 2);

    // The unplugging and plugging back, as a headless run's input script plays it.
    const char script[] = "0 pad2 connected 0\n"
                          "5 pad1 a 1\n" // pulled out with accept held: no index while away
                          "5 pad1 connected 0\n"
                          "59 pad1 a 0\n"
                          "60 pad1 connected 1\n"
                          "90 pad1 a 1\n"
                          "93 pad1 a 0\n";
    Gap::Display::igInputScript events;
    ASSERT_TRUE(events.parse(script, int32_t(std::strlen(script)))) << events.getError();
    auto play = [&](uint32_t from, uint32_t to)
    {
        for (uint32_t frame = from; frame < to; ++frame)
        {
            events.apply(frame, *manager);
            ASSERT_TRUE(Frame());
        }
    };
    ASSERT_NO_FATAL_FAILURE(play(0, 60));
    EXPECT_FALSE(pad1->_isConnected);
    EXPECT_EQ(pad1->getId(), -1);
    ASSERT_EQ(manager->getWaitingCount(), 2);
    EXPECT_EQ(manager->getWaitingAssignment(0), 2);
    EXPECT_EQ(manager->getWaitingAssignment(1), 1);
    EXPECT_EQ(manager->findFreeControllerId(), -1) << "waiting indexes are not free";
    ASSERT_TRUE(popup.IsLayerOpen(CMultiplayer::kControllerLayer)) << "the lost-controller prompt";
    EXPECT_EQ(popup.GetAnsweringPlayer(CMultiplayer::kControllerLayer), 1);

    // Plugged back: no index, and the game still waits, until the pad's accept.
    ASSERT_NO_FATAL_FAILURE(play(60, 90));
    EXPECT_TRUE(pad1->_isConnected);
    EXPECT_EQ(pad1->getId(), -1);
    EXPECT_FALSE(GetInput().IsPlayerControllerActive(1));
    EXPECT_TRUE(popup.IsLayerOpen(CMultiplayer::kControllerLayer));
    ASSERT_NO_FATAL_FAILURE(play(90, 91));
    EXPECT_EQ(pad1->getId(), 1) << "the player's own index";
    ASSERT_EQ(manager->getWaitingCount(), 1);
    EXPECT_EQ(manager->getWaitingAssignment(0), 2);
    EXPECT_TRUE(GetInput().IsPlayerControllerActive(1));
    ASSERT_NO_FATAL_FAILURE(play(91, 120));
    EXPECT_FALSE(popup.IsLayerOpen(CMultiplayer::kControllerLayer)) << "answered";
    EXPECT_EQ(GetActor(GetPlayerActor(1)), hero);
    EXPECT_FALSE(hero->IsAiControlled());
    EXPECT_EQ(players.GetActivePlayerCount(), 2);
}
