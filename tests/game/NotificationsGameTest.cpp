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
