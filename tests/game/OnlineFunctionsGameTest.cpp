// The online and lobby script functions in the headless game: the kick chain's dialogs with
// the peers' names escaped, the kick only by the host and never of its own player, the
// waiting dialog, the session's player limit, the game type and invitations.
#include <string>

#include "core/Report.h"
#include "core/data/Strings.h"
#include "game/GameFixture.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "online/NetMenuManager.h"
#include "online/Notifications.h"
#include "online/ProfileInfo.h"
#include "online/net/NetWaitState.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "steam/Steam.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::string g_reports;
void Collect(const char* message)
{
    g_reports += message;
}

const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

class OnlineFunctionsGameTest : public GameTest
{
  protected:
    void TearDown() override
    {
        CNetPlayManager& session = GetNetPlayManager();
        session.RemoveAllPlayers(false);
        session.SetHost(false);
        GameTest::TearDown();
    }
    // This machine's player 0 and remote players 1 and 3, one of them named with mark-up.
    static void Seat()
    {
        CNetPlayManager& session = GetNetPlayManager();
        CNetPlayer* local = session.AddPlayer(0);
        ASSERT_NE(local, nullptr);
        local->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
        local->SetName("Host");
        CNetPlayer* ann = session.AddPlayer(1);
        ASSERT_NE(ann, nullptr);
        ann->SetName("Ann");
        CNetPlayer* bob = session.AddPlayer(3);
        ASSERT_NE(bob, nullptr);
        bob->SetName("~05Bob#1");
    }
};
} // namespace

TEST_F(OnlineFunctionsGameTest, TheKickChainAndItsDialogs)
{
    ASSERT_TRUE(Frame());
    CPopupDialog& popup = GetPopupDialog();
    CNetPlayManager& session = GetNetPlayManager();

    // No remote player: the list's text and no option.
    ASSERT_FALSE(GetNetMenuManager().IsKickDialogMarked());
    ASSERT_TRUE(Exec("runscript kickPlayerDialog(0)"));
    EXPECT_TRUE(GetNetMenuManager().IsKickDialogMarked());
    ASSERT_TRUE(popup.IsLayerOpen(1));
    EXPECT_STREQ(popup.GetText(), Text(4176));
    EXPECT_EQ(popup.GetOptionCount(), 0);
    EXPECT_TRUE(popup.CanCancel());
    popup.CloseAll();

    // Each remote player in id order with the id plus 14 as its colour and its name escaped.
    ASSERT_NO_FATAL_FAILURE(Seat());
    session.SetHost(true);
    ASSERT_TRUE(Exec("runscript kickPlayerDialog(2)"));
    ASSERT_EQ(popup.GetOptionCount(), 2);
    const std::string noHero = Text(1094);
    EXPECT_EQ(std::string(popup.GetOptionText(0)), "1: ~15Ann~~ (" + noHero + ") ");
    EXPECT_EQ(std::string(popup.GetOptionText(1)), "3: ~17|~05Bob|#1~~ (" + noHero + ") ");
    EXPECT_STREQ(popup.GetOptionCommand(0), "PlayerOptionsDialog(2,1)");
    EXPECT_STREQ(popup.GetOptionCommand(1), "PlayerOptionsDialog(2,3)");
    popup.CloseAll();

    ASSERT_TRUE(Exec("runscript PlayerOptionsDialog(2,3)"));
    ASSERT_TRUE(popup.IsLayerOpen(1));
    ASSERT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(0), "confirmKickPlayerDialog(3)");
    EXPECT_STREQ(popup.GetOptionCommand(1), "Gamercard(2,3)");
    popup.CloseAll();
    ASSERT_TRUE(Exec("runscript PlayerOptionsDialog(2,7)"));
    EXPECT_FALSE(popup.IsOpen()) << "no such player";

    // The confirmation shows the peer's name escaped, as the list does.
    ASSERT_TRUE(Exec("runscript confirmKickPlayerDialog(3)"));
    ASSERT_TRUE(popup.IsLayerOpen(1));
    EXPECT_STREQ(popup.GetText(), "Remove |~05Bob|#1 from the game?");
    ASSERT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(1), "KickPlayer(3)");
    EXPECT_FALSE(popup.CanCancel());
    popup.CloseAll();

    // Only the host drops players, and never its own.
    session.SetHost(false);
    ASSERT_TRUE(Exec("runscript KickPlayer(3)"));
    EXPECT_NE(session.FindPlayer(3), nullptr) << "a client drops nobody";
    session.SetHost(true);
    ASSERT_TRUE(Exec("runscript KickPlayer(0)"));
    EXPECT_NE(session.FindPlayer(0), nullptr) << "the host's own player stays";
    ASSERT_TRUE(Exec("runscript KickPlayer(5)"));
    EXPECT_EQ(session.GetPlayerCount(), 3);
    ASSERT_TRUE(Exec("runscript KickPlayer(3)"));
    EXPECT_EQ(session.FindPlayer(3), nullptr);

    // The host's waiting dialog offers the kick list and holds the save system.
    ASSERT_TRUE(Exec("runscript openWaitingDialog()"));
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_STREQ(popup.GetText(), Text(4002));
    ASSERT_EQ(popup.GetOptionCount(), 1);
    EXPECT_EQ(std::string(popup.GetOptionCommand(0)),
              "kickPlayerDialog(" + std::to_string(session.GetHostPlayerId()) + ")");
    EXPECT_TRUE(GetSaveLoad().IsBusy());
    ASSERT_TRUE(Exec("runscript cancelWaitingDialog()"));
    EXPECT_FALSE(popup.IsLayerOpen(0));
    GetSaveLoad().SetPending(false);
}

TEST_F(OnlineFunctionsGameTest, LimitsGameTypeAndInvitations)
{
    ASSERT_TRUE(Frame());
    CNetPlayManager& session = GetNetPlayManager();
    struct SCase
    {
        const char* m_pCall;
        int32_t m_iLimit;
    };
    const SCase cases[] = {
        {"SetMaxPlayers(0)", 1}, {"SetMaxPlayers(-3)", 1}, {"SetMaxPlayers(3)", 3}, {"SetMaxPlayers(9)", 4}};
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Exec((std::string("runscript ") + c.m_pCall).c_str()));
        EXPECT_EQ(session.GetGameDesc().m_iPlayerLimit, c.m_iLimit) << c.m_pCall;
    }

    GetGameObject().SetDifficulty(3);
    ASSERT_TRUE(Exec("runscript SetGameType(2)"));
    EXPECT_EQ(GetGameObject().GetDifficulty(), 1u);
    // A new game is the campaign with all content; the match type, which joiners search
    // by, stays as chosen.
    session.GetGameDesc().m_uGameType = 2;
    session.GetGameDesc().m_uSubGameType = 1;
    ASSERT_TRUE(Exec("runscript SetGameType(1)"));
    EXPECT_EQ(session.GetGameDesc().m_uGameType, 4);
    EXPECT_EQ(session.GetGameDesc().m_uSubGameType, 1);

    CX64Notifications& notifications = GetX64Notifications();
    ASSERT_TRUE(Exec("runscript AnswerGameInvite(5,0)"));
    EXPECT_FALSE(notifications.IsInviteAcceptPending());
    ASSERT_TRUE(Exec("runscript AnswerGameInvite(5,1)"));
    EXPECT_TRUE(notifications.IsInviteAcceptPending());

    // Competitive co-op on and off through its script function.
    ASSERT_TRUE(Exec("runscript setCompetitiveCoop('true')"));
    EXPECT_TRUE(GetGameObject().IsRuntimeFlag11());
    ASSERT_TRUE(Exec("runscript setCompetitiveCoop('false')"));
    EXPECT_FALSE(GetGameObject().IsRuntimeFlag11());

    // The platform features this system does not have: callable, and nothing changes.
    const char* const nothing[] = {
        "bootToDash(1)",
        "titleUpdate()",
        "ToggleMute(1,2)",
        "MaxFriendLimitReached()",
        "SendFriendRequest('a',1)",
        "AnswerFriendRequest(1,2)",
        "RemoveFriend(3)",
        "SendGameInvite(1,2)",
        "CannotAcceptGameInvite()",
        "CancelGameInvite(1)",
        "SendFeedback(1,2,'x')",
        "LaunchFriendReqVoiceMenu('x')",
        "LaunchGameInviteVoiceMenu(1)",
        "LaunchReceiveVoiceMenu(1)",
        "LaunchFeedbackMenu(1,'x')",
        "JoinFriendsGame(1)",
        "SendFriendVoiceAttachmentPrompt('x')",
        "SendVoiceAttachmentPrompt('x','y')",
        "ClearInvite()",
        "loadNetworkConfig(1)",
        "ReviewPlayer(1,2)",
    };
    const int8_t limit = session.GetGameDesc().m_iPlayerLimit;
    g_reports.clear();
    core::SetErrorSink(Collect);
    for (const char* call : nothing)
    {
        ASSERT_TRUE(Exec((std::string("runscript ") + call).c_str())) << call;
        EXPECT_FALSE(GetPopupDialog().IsOpen()) << call;
        EXPECT_EQ(session.GetGameDesc().m_iPlayerLimit, limit) << call;
        EXPECT_EQ(session.GetPlayerCount(), 0) << call;
    }
    core::SetErrorSink(nullptr);
    EXPECT_EQ(g_reports, "") << "every call fits its row";
}

TEST_F(OnlineFunctionsGameTest, AGamercardOpensTheOverlayPageOfTheProfilesUser)
{
    ASSERT_TRUE(Frame());
    CProfileInfo& profiles = GetProfileInfo();
    SteamNullFriends_Reset();
    profiles.SetRemoteProfile(2, 0x110000000000aaull, "Ann", 0);
    ASSERT_TRUE(Exec("runscript Gamercard(0,2)"));
    const char* dialog = nullptr;
    uint64_t user = 0;
    ASSERT_TRUE(SteamNullFriends_GetLastOverlay(&dialog, &user));
    EXPECT_STREQ(dialog, "steamid");
    EXPECT_EQ(user, 0x110000000000aaull) << "the selected profile's user, not this machine's";
    // A local profile holds the platform user.
    const uint64_t own = GetSteamWrapper().GetUserId();
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(profiles.IsSignedIn(0));
    ASSERT_TRUE(Exec("runscript Gamercard(1,0)"));
    ASSERT_TRUE(SteamNullFriends_GetLastOverlay(&dialog, &user));
    EXPECT_EQ(user, own);
    EXPECT_EQ(SteamNullFriends_GetOverlayCount(), 2u);
    // No profile outside 0 to 3, and none for a slot that holds no user.
    profiles.SetRemoteProfile(3, 0, "Nobody", 0);
    for (const char* line :
         {"runscript Gamercard(0,4)", "runscript Gamercard(0,-1)", "runscript Gamercard(0,3)"})
    {
        ASSERT_TRUE(Exec(line));
        EXPECT_EQ(SteamNullFriends_GetOverlayCount(), 2u) << line;
    }
    profiles.ResetProfile(3);
    profiles.RefreshProfile(3, 3);
    SteamNullFriends_Reset();
}

// The lost-controller prompt's answer during a pending join ends the session's wait for
// this machine's controller and takes the local player's wait notice away; with no join
// pending the wait is left to the player slots.
TEST_F(OnlineFunctionsGameTest, TheControllerPromptsAnswerEndsTheWaitWhileAJoinIsPending)
{
    ASSERT_TRUE(Frame());
    struct SEnd
    {
        ~SEnd()
        {
            GetNetWaitState().SetMode(0);
            GetNetLobbyMgr().Reset(true);
            GetNetPlayManager().EndSession(true, false);
        }
    } end;
    for (const bool pending : {false, true})
    {
        SCOPED_TRACE(pending ? "a join pending" : "no join pending");
        CNetPlayManager& session = GetNetPlayManager();
        ASSERT_TRUE(session.StartSession());
        session.SetHost(true);
        ASSERT_NO_FATAL_FAILURE(Seat());
        CNetPlayer* local = session.GetLocalPlayer(true);
        ASSERT_NE(local, nullptr);
        if (pending)
        {
            // The lobby runs, so the host takes a join request up while play goes on.
            ASSERT_TRUE(GetNetLobbyMgr().Start());
            SNetJoinRecord request;
            request.m_uPlayerId = 2;
            request.m_uUserId = 0x1100000000beefull;
            session.HandleJoinRequest(request, 7);
        }
        ASSERT_EQ(session.IsJoinPending(), pending);
        // The local controller went away: the session waits and the notice is up.
        GetNetWaitState().SetMode(1);
        local->OnWaitNotice();
        ASSERT_GT(local->GetDropTime(), 0.0f);

        ASSERT_TRUE(Exec("runscript controllersContinue()"));
        EXPECT_EQ(GetNetWaitState().GetMode(), pending ? 0 : 1);
        EXPECT_EQ(local->GetDropTime() == 0.0f, pending);

        GetNetWaitState().SetMode(0);
        GetNetLobbyMgr().Reset(true);
        session.EndSession(true, false);
    }
}
