// Player slots: drop-in by button with the save record and the co-op prompt, the
// controller order, the lost-controller gate and the escaped player tags.
#include <gtest/gtest.h>

#include <cstring>

#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "app/engine/InputContext.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class PlayerSlots : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetInput().Initialize();
        GetInput().SetControllerCount(4);
        GetPopupDialog().CloseAll();
        GetMap().SetState(CMap::kZoneActive, true);
        m_players.AssignControllers(0);
    }
    void TearDown() override
    {
        GetMap().SetState(CMap::kZoneActive, false);
        for (int i = 1; i < 4; ++i)
            GetProfileInfo().OverrideSignInState(i, CProfileInfo::kSignedOut);
        GetProfileInfo().SetName(1, "");
        GetInput().Initialize();
        GetPopupDialog().CloseAll();
    }
    void Press(int32_t controller)
    {
        GetInput().GetController(controller)->SetAction(CMultiplayer::kActionPause, true);
    }

    CMultiplayer m_players;
};
} // namespace

TEST_F(PlayerSlots, DropInLoadsTheRecordThenAsksTheCoopMode)
{
    GetProfileInfo().OverrideSignInState(2, CProfileInfo::kOnline);
    Press(2);
    m_players.UpdateJoinButtons();
    EXPECT_TRUE(m_players.IsJoinRequested(2));
    EXPECT_FALSE(GetInput().GetController(2)->IsActionDown(CMultiplayer::kActionPause)); // swallowed

    // The joining player's save record is loaded first (in memory only).
    m_players.UpdatePlayerSlots();
    EXPECT_FALSE(m_players.IsControllerActive(2));
    for (int i = 0; i < 10 && GetSaveLoad().IsBusy(); ++i)
    {
        GetSaveLoad().Update();
        GetPopupDialog().Close(1);
    }
    ASSERT_TRUE(GetSaveLoad().HasRecord(2));
    m_players.UpdatePlayerSlots();
    EXPECT_TRUE(m_players.IsControllerActive(2));
    EXPECT_EQ(m_players.GetActivePlayerCount(), 2);
    ASSERT_TRUE(GetPopupDialog().IsLayerOpen(0));
    ASSERT_EQ(GetPopupDialog().GetOptionCount(), 2);
    EXPECT_STREQ(GetPopupDialog().GetOptionCommand(0), "multiplayerCommitPlayer(2,1,-1)");
    EXPECT_STREQ(GetPopupDialog().GetOptionCommand(1), "multiplayerCommitPlayer(2,0,-1)");
    EXPECT_EQ(GetPopupDialog().GetAnsweringPlayer(0), 2);

    // The commands act on the singleton; the answer is carried out the same way here.
    m_players.CommitPlayer(2, 0, -1);
    EXPECT_TRUE(m_players.IsCoopModeChosen());

    // Held "PAUSE" stays swallowed while the joining press is down, then is free again.
    Press(2);
    m_players.UpdateJoinButtons();
    EXPECT_FALSE(GetInput().GetController(2)->IsActionDown(CMultiplayer::kActionPause));
    m_players.UpdateJoinButtons();
    Press(2);
    m_players.UpdateJoinButtons();
    EXPECT_TRUE(GetInput().GetController(2)->IsActionDown(CMultiplayer::kActionPause));

    // Leaving: not for the main controller.
    m_players.RequestLeave(0);
    m_players.RequestLeave(2);
    m_players.UpdatePlayerSlots();
    EXPECT_TRUE(m_players.IsControllerActive(0));
    EXPECT_FALSE(m_players.IsControllerActive(2));
    EXPECT_EQ(m_players.GetActivePlayerCount(), 1);
}

TEST_F(PlayerSlots, JoinRequestsNeedAnActiveZone)
{
    GetMap().SetState(CMap::kZoneActive, false);
    m_players.RequestJoin(1, false);
    EXPECT_FALSE(m_players.IsJoinRequested(1));
    GetMap().SetState(CMap::kZoneActive, true);
    // Refused while a joined player's controller is missing.
    Gap::Display::igGetNullInputBackend().setPadConnected(0, false);
    m_players.RequestJoin(1, true);
    EXPECT_FALSE(m_players.IsJoinRequested(1));
    Gap::Display::igGetNullInputBackend().setPadConnected(0, true);
    m_players.RequestJoin(1, true);
    EXPECT_TRUE(m_players.IsJoinRequested(1));
}

TEST_F(PlayerSlots, ControllerOrder)
{
    // Only the main controller joined: the second active controller does not exist.
    EXPECT_EQ(m_players.ControllerOfPlayer(0), 0);
    EXPECT_EQ(m_players.GetNthActiveController(2), -1);
    EXPECT_EQ(m_players.ControllerOfPlayer(1), -1);
    m_players.CommitPlayer(2);
    EXPECT_EQ(m_players.ControllerOfPlayer(1), 2);
    EXPECT_EQ(m_players.ControllerOfPlayer(4), -1);
    Gap::Display::igGetNullInputBackend().setPadConnected(2, false); // joined but missing: not counted
    EXPECT_EQ(m_players.GetNthActiveController(2), -1);
    Gap::Display::igGetNullInputBackend().setPadConnected(2, true);
    m_players.ReleaseControllers(false);
    EXPECT_EQ(m_players.ControllerOfPlayer(0), -1);
    EXPECT_FALSE(m_players.AreControllersAssigned());
}

TEST_F(PlayerSlots, LostControllerHaltsTheFrameUntilAnswered)
{
    m_players.CommitPlayer(1);
    EXPECT_TRUE(m_players.UpdatePlayers());
    Gap::Display::igGetNullInputBackend().setPadConnected(1, false);
    EXPECT_FALSE(m_players.UpdatePlayers());
    EXPECT_TRUE(m_players.HaveControllersChanged());
    ASSERT_TRUE(GetPopupDialog().IsLayerOpen(CMultiplayer::kControllerLayer));
    EXPECT_EQ(GetPopupDialog().GetAnsweringPlayer(CMultiplayer::kControllerLayer), 1);
    EXPECT_FALSE(GetPopupDialog().CanCancel());
    EXPECT_FALSE(m_players.UpdatePlayers()); // still halted
    Gap::Display::igGetNullInputBackend().setPadConnected(1, true);
    GetPopupDialog().Close(CMultiplayer::kControllerLayer);
    m_players.ContinueAfterControllerPrompt();
    EXPECT_TRUE(m_players.UpdatePlayers());
    // A delayed check lets frames run meanwhile.
    Gap::Display::igGetNullInputBackend().setPadConnected(1, false);
    m_players.DelayControllerCheck();
    EXPECT_TRUE(m_players.UpdatePlayers());
}

TEST_F(PlayerSlots, TagsEscapePeerNames)
{
    char tag[64] = "kept";
    EXPECT_EQ(m_players.GetPlayerTag(tag, sizeof(tag), 1), 4); // one player: untouched
    m_players.CommitPlayer(1);
    GetProfileInfo().OverrideSignInState(1, CProfileInfo::kOnline);
    GetProfileInfo().SetName(1, "Bo~01^x\x02");
    m_players.GetPlayerTag(tag, sizeof(tag), 1);
    EXPECT_STREQ(tag, "(~15Bo 01 x ~~)");
}

// In an online lobby a client whose controller goes clears its ready mark, and the others
// hear it (message 44), instead of the in-game wait.
TEST_F(PlayerSlots, ALostControllerInTheLobbyClearsAClientsReadyMark)
{
    nettest::SPipePair pipe;
    CNetPlayManager& session = GetNetPlayManager();
    session.SetModule(pipe.a.get());
    ASSERT_TRUE(session.StartSession());
    CNetPlayer* host = session.AddPlayer(0);
    ASSERT_NE(host, nullptr);
    host->SetNode(&pipe.NodeA());
    host->AddFlags(CNetPlayer::kFlagHost);
    CNetPlayer* local = session.AddPlayer(1);
    ASSERT_NE(local, nullptr);
    local->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagReady);
    ASSERT_TRUE(GetNetLobbyMgr().Start());
    nettest::SSeen seen;
    pipe.b->RegisterMsgHandler(CNetLobbyMgr::kMsgReady, nettest::SSeen::Handler, &seen, 3);

    m_players.CommitPlayer(1);
    EXPECT_TRUE(m_players.UpdatePlayers());
    Gap::Display::igGetNullInputBackend().setPadConnected(1, false);
    m_players.UpdatePlayers();
    pipe.Frame(pipe.time + 0.05f);
    pipe.Frame(pipe.time + 0.05f);
    EXPECT_FALSE(local->IsReady());
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(seen.entries[0].data[0], 1);
    EXPECT_EQ(seen.entries[0].data[4], 0);
    Gap::Display::igGetNullInputBackend().setPadConnected(1, true);

    GetNetLobbyMgr().Reset(true);
    session.EndSession(false, false);
    session.SetModule(nullptr);
}

// In an online session a requested slot joins in the frame it is asked for on every
// machine, even with a dialog open here and no save record read yet; no record read is
// started, since it would hold this machine's zone load alone.
TEST_F(PlayerSlots, OnlineSlotsJoinAtOnceWhateverThisMachinesDialogsAndSaves)
{
    nettest::SPipePair pipe;
    CNetPlayManager& session = GetNetPlayManager();
    session.SetModule(pipe.a.get());
    ASSERT_TRUE(session.StartSession());
    GetProfileInfo().OverrideSignInState(2, CProfileInfo::kOnline);
    GetProfileInfo().OverrideSignInState(3, CProfileInfo::kOnline);
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText("open");
    popup.Show();
    ASSERT_TRUE(popup.IsOpen());

    m_players.RequestJoin(2, false);
    m_players.RequestJoin(3, false);
    m_players.UpdatePlayerSlots();
    EXPECT_TRUE(m_players.IsControllerActive(2));
    EXPECT_TRUE(m_players.IsControllerActive(3));
    EXPECT_EQ(m_players.GetActivePlayerCount(), 3);
    EXPECT_FALSE(GetSaveLoad().IsBusy());

    session.EndSession(false, false);
    session.SetModule(nullptr);
}
