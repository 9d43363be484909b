// The platform notifications in the running game: a lobby join asked for from outside
// goes through the menus, restarts online play and reaches the lobby state machine.
#include <string>

#include "game/GameFixture.h"
#include "online/NetMenuManager.h"
#include "online/Notifications.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/MenuMgr.h"

TEST_F(GameTest, AnOutsideLobbyJoinPassesTheMenusAndReachesTheLobbyStateMachine)
{
    ASSERT_TRUE(Frame());
    CX64Notifications& notifications = GetX64Notifications();
    notifications.JoinLobby(0, 4242);
    EXPECT_TRUE(notifications.IsJoinActive());
    EXPECT_TRUE(notifications.IsFrontEndPending());
    EXPECT_EQ(GetNetMenuManager().GetLobbyToJoin(), 4242u);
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
