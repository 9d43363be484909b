// The session's join records (114), the loss reports' texts, and the watch's drops: a
// client giving up on a silent host, a player's third wait notice, and what a peer that
// is not admitted can reach.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Command.h"
#include "game/save/SaveLoad.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "online/ProfileInfo.h"
#include "online/net/NetManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"
#include "ui/menus/PopupDialog.h"

using namespace nettest;

namespace
{
uint32_t U32(const Bytes& data, size_t at)
{
    uint32_t value = 0;
    if (data.size() >= at + 4) std::memcpy(&value, data.data() + at, 4);
    return value;
}

Bytes Record(uint32_t id, uint32_t type, uint64_t user, float start = 0.0f, uint32_t reason = 0)
{
    SNetJoinRecord record;
    record.m_uPlayerId = id;
    record.m_uType = type;
    record.m_uUserId = user;
    record.m_fStartTime = start;
    record.m_uReason = reason;
    std::memset(record.m_szName, 'N', sizeof(record.m_szName)); // no terminator
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(bytes, bytes + sizeof(record));
}

// Timed network messages whose text is the given one, with their priorities.
std::vector<int32_t> Posted(const char* text)
{
    std::vector<int32_t> priorities;
    CNetManager& core = GetNetManager();
    for (int32_t slot = 0; slot < int32_t(CNetManager::kTimedSlots); ++slot)
        if (std::strcmp(core.GetSlotText(slot), text) == 0) priorities.push_back(core.GetSlotPriority(slot));
    return priorities;
}

// A session on module a of a pipe pair; module b is the peer machine (node 0 both ways),
// and module c a third machine (address 300) that sends to a.
struct LossFixture : ::testing::Test
{
    SPipePair pipe;
    CPipeModule third{PipeConfig(300)};
    CNetNode* thirdNode = nullptr;
    std::unique_ptr<CNetPlayManager> session = std::make_unique<CNetPlayManager>();

    void SetUp() override
    {
        third.m_pPeer = pipe.a.get();
        third.Start();
        third.AddNode(100, 0, false, true);
        third.Tick(pipe.time);
        thirdNode = pipe.a->AddNode(300, 0, false, true);
        session->SetModule(pipe.a.get());
        ASSERT_TRUE(session->StartSession());
        GetNetManager().ClearTimedMessage(nullptr);
    }
    void TearDown() override
    {
        session->EndSession(false, false);
        session->SetModule(nullptr);
        GetClock().ClearFixedRate();
        GetNetManager().ClearTimedMessage(nullptr);
        GetPopupDialog().CloseAll();
    }
    CNetPlayer* Local(int32_t id, uint32_t flags = 0)
    {
        CNetPlayer* player = session->AddPlayer(id);
        if (player) player->AddFlags(CNetPlayer::kFlagLocal | flags);
        return player;
    }
    CNetPlayer* Remote(int32_t id, CNetNode* node, uint32_t flags = 0)
    {
        CNetPlayer* player = session->AddPlayer(id);
        if (!player) return nullptr;
        player->SetNode(node);
        player->AddFlags(flags);
        return player;
    }
    void Deliver(CNetModule& from, CNetNode& node, uint8_t id, const Bytes& data)
    {
        from.Send(node.GetId(), Message(id, data, true));
        from.AssemblePacket(node);
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
    }
    void FromPeer(uint8_t id, const Bytes& data) { Deliver(*pipe.b, pipe.NodeB(), id, data); }
    void FromThird(uint8_t id, const Bytes& data) { Deliver(third, *third.FindNode(0), id, data); }
    // What module a has queued reaches b (a frame of both).
    void ToPeer() { pipe.Frame(pipe.time + 0.05f); }
};
} // namespace

TEST_F(LossFixture, TheHostAnswersJoinRequests)
{
    session->SetHost(true);
    Local(0, CNetPlayer::kFlagHost);
    Remote(1, &pipe.NodeA());
    SSeen seen;
    pipe.b->RegisterMsgHandler(CNetPlayManager::kMsgJoinRecord, SSeen::Handler, &seen, 0);
    GetProfileInfo().SetRemoteProfile(1, 77, "Peer", 0);

    // The same user already in, and an id outside 0..3: ignored.
    FromPeer(114, Record(2, SNetJoinRecord::kRequest, 77));
    FromPeer(114, Record(9, SNetJoinRecord::kRequest, 88));
    EXPECT_FALSE(session->IsJoinBusy());
    // A short record is refused.
    Bytes shortRecord = Record(2, SNetJoinRecord::kRequest, 88);
    shortRecord.resize(72);
    FromPeer(114, shortRecord);
    EXPECT_FALSE(session->IsJoinBusy());

    // A new user: the pending join, announced to the others as type 2, its name terminated.
    const float gameTime = GetGameObject().GetGameTime();
    FromPeer(114, Record(2, SNetJoinRecord::kRequest, 88));
    ASSERT_TRUE(session->IsJoinBusy());
    EXPECT_EQ(std::strlen(session->GetPendingJoin().m_szName), 47u);
    EXPECT_NEAR(session->GetPendingJoin().m_fStartTime, gameTime + 1.5f, 0.01f);
    ToPeer();
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(U32(seen.entries[0].data, 72), SNetJoinRecord::kAnnounced);
    EXPECT_EQ(U32(seen.entries[0].data, 0), 2u);

    // While it is pending, three more wait; a fourth is refused with reason 4.
    for (uint64_t user : {90, 91, 92})
        FromPeer(114, Record(3, SNetJoinRecord::kRequest, user));
    EXPECT_EQ(session->GetJoinQueueCount(), 3);
    seen.entries.clear();
    FromPeer(114, Record(3, SNetJoinRecord::kRequest, 93));
    ToPeer();
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(U32(seen.entries[0].data, 72), SNetJoinRecord::kRefusal);
    EXPECT_EQ(U32(seen.entries[0].data, 76), 4u);

    // With a popup open the answer is reason 5.
    GetPopupDialog().ShowTimed("busy", -1.0f, 0, true);
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    seen.entries.clear();
    FromPeer(114, Record(3, SNetJoinRecord::kRequest, 94));
    ToPeer();
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(U32(seen.entries[0].data, 76), 5u);
    GetProfileInfo().DestroyAll();
    GetProfileInfo().RefreshAll();
}

TEST_F(LossFixture, RefusalsAndAnnouncementsComeFromTheHostOnly)
{
    // This machine is client 1; the host 0 is the peer, player 2 the third machine.
    Local(1);
    Remote(0, &pipe.NodeA(), CNetPlayer::kFlagHost);
    Remote(2, thirdNode);
    session->SetStateForTest(2);
    SSeen seen;
    pipe.b->RegisterMsgHandler(CNetPlayManager::kMsgJoinRecord, SSeen::Handler, &seen, 0);

    FromThird(114, Record(1, SNetJoinRecord::kRefusal, 0, 0.0f, 4));
    EXPECT_TRUE(Posted("The host is busy").empty()) << "not from the host";
    FromPeer(114, Record(1, SNetJoinRecord::kRefusal, 0, 0.0f, 4));
    EXPECT_EQ(Posted("The host is busy"), std::vector<int32_t>{16});

    // An announcement still to come waits; one that has expired goes back refused (9).
    const float gameTime = GetGameObject().GetGameTime();
    FromThird(114, Record(3, SNetJoinRecord::kAnnounced, 5, gameTime + 100.0f));
    EXPECT_EQ(session->GetJoinQueueCount(), 0) << "not from the host";
    FromPeer(114, Record(3, SNetJoinRecord::kAnnounced, 5, gameTime + 100.0f));
    EXPECT_EQ(session->GetJoinQueueCount(), 1);
    FromPeer(114, Record(3, SNetJoinRecord::kAnnounced, 6, gameTime - 1.0f));
    ToPeer();
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(U32(seen.entries[0].data, 72), SNetJoinRecord::kRefusal);
    EXPECT_EQ(U32(seen.entries[0].data, 76), 9u);
}

TEST_F(LossFixture, ALossIsReportedWithTheNameFilledIn)
{
    session->SetHost(true);
    Local(0, CNetPlayer::kFlagHost);
    Remote(1, &pipe.NodeA());
    CNetPlayer* lost = Remote(2, thirdNode);
    Remote(3, pipe.a->AddNode(400, 0, false, true));
    lost->SetName("Ze~d");

    // Only the "%s" is filled; the "%d" stays as it stands, the name as the font shows it.
    session->LosePlayer(lost, 4301, 0);
    EXPECT_EQ(session->GetPlayerCount(), 3);
    EXPECT_TRUE(session->IsSessionActive());
    EXPECT_STREQ(session->GetLossText(), "%d: Ze d left");
    EXPECT_EQ(Posted("%d: Ze d left"), std::vector<int32_t>{20});

    // No text, no report.
    GetNetManager().ClearTimedMessage(nullptr);
    session->LosePlayer(session->FindPlayer(3), 0, 0);
    EXPECT_EQ(session->GetPlayerCount(), 2);
    EXPECT_STREQ(session->GetLossText(), "");
    for (int32_t slot = 0; slot < int32_t(CNetManager::kTimedSlots); ++slot)
        EXPECT_STREQ(GetNetManager().GetSlotText(slot), "") << slot;
}

TEST_F(LossFixture, AClientThatFindsTheHostSilentReportsOnceThenLeaves)
{
    Local(1);
    Remote(0, &pipe.NodeA(), CNetPlayer::kFlagHost);
    Remote(2, thirdNode);
    SSeen notices;
    pipe.b->RegisterMsgHandler(CNetPlayManager::kMsgDropNotice, SSeen::Handler, &notices, 0);
    pipe.a->Tick(pipe.time + 30.0f);
    const float now = pipe.a->GetTime();
    thirdNode->SetLastReceiveTime(now);
    pipe.NodeA().SetLastReceiveTime(now - 22.0f);

    const float clock = GetClock().GetSeconds(false);
    session->CheckConnections();
    EXPECT_EQ(pipe.NodeA().CountQueued(CNetPlayManager::kMsgSilenceReport), 1u);
    EXPECT_NEAR(session->GetGraceDeadline(), clock + 10.0f, 0.5f);
    session->CheckConnections();
    EXPECT_EQ(pipe.NodeA().CountQueued(CNetPlayManager::kMsgSilenceReport), 1u) << "once";
    EXPECT_TRUE(session->IsSessionActive());

    // 10 s later, with no decision of the host, the client leaves.
    pipe.a->Flush();
    GetClock().SetTime(clock + 10.5f, true);
    session->CheckConnections();
    EXPECT_FALSE(session->IsSessionActive());
    EXPECT_STREQ(session->GetLossText(), "Lost Default");
    pipe.b->Receive();
    pipe.b->DispatchMessages();
    pipe.b->DeliverReliable();
    ASSERT_FALSE(notices.entries.empty());
    EXPECT_EQ(U32(notices.entries.back().data, 0), 1u);
    EXPECT_EQ(U32(notices.entries.back().data, 4), 4359u) << "the others are told 4359";
    ASSERT_TRUE(session->StartSession());
}

// The platform gives up a peer's link: the host loses that player at its next connection
// check, even through a refresh of the receive times that a halt's end asks for; the other
// players and an unknown address are not touched.
TEST_F(LossFixture, ALinkThePlatformGaveUpLosesItsPlayerAtTheNextCheck)
{
    session->SetHost(true);
    Local(0, CNetPlayer::kFlagHost);
    Remote(1, &pipe.NodeA());
    Remote(2, thirdNode);
    pipe.a->Tick(pipe.time + 1.0f);
    const float now = pipe.a->GetTime();
    pipe.NodeA().SetLastReceiveTime(now);
    thirdNode->SetLastReceiveTime(now);

    session->OnLinkFailed(12345);
    session->OnLinkFailed(300);
    session->SetTimeout(21.0f, true);
    session->CheckConnections(); // the refresh's frame
    ASSERT_NE(session->FindPlayer(2), nullptr);
    session->CheckConnections();
    EXPECT_EQ(session->FindPlayer(2), nullptr);
    EXPECT_NE(session->FindPlayer(1), nullptr);
    EXPECT_TRUE(session->IsSessionActive());
    session->CheckConnections();
    EXPECT_NE(session->FindPlayer(1), nullptr) << "one loss, no more";
}

TEST_F(LossFixture, TheThirdWaitNoticeDropsARemotePlayerLaterAndTheLocalOneAtOnce)
{
    session->SetHost(true);
    Local(0, CNetPlayer::kFlagHost);
    CNetPlayer* waiting = Remote(1, &pipe.NodeA());
    Remote(2, thirdNode);
    SSeen notices;
    pipe.b->RegisterMsgHandler(CNetPlayManager::kMsgDropNotice, SSeen::Handler, &notices, 0);
    const float now = pipe.a->GetTime();
    pipe.NodeA().SetLastReceiveTime(now);
    thirdNode->SetLastReceiveTime(now);
    for (int32_t i = 0; i < 3; ++i)
        waiting->OnWaitNotice();
    const float clock = GetClock().GetSeconds(false);
    session->CheckConnections();
    EXPECT_TRUE(session->FindPlayer(1)) << "3 s later, not at once";
    GetClock().SetTime(clock + 3.5f, true);
    session->CheckConnections();
    EXPECT_EQ(session->FindPlayer(1), nullptr);
    EXPECT_TRUE(session->IsSessionActive());
    pipe.b->Receive();
    pipe.b->DispatchMessages();
    pipe.b->DeliverReliable();
    ASSERT_EQ(notices.entries.size(), 1u);
    EXPECT_EQ(U32(notices.entries[0].data, 4), 4354u) << "the dropped player's own text";

    // The local player's third notice: at once, and the session goes with it.
    CNetPlayer* local = session->GetLocalPlayer(true);
    ASSERT_TRUE(local);
    for (int32_t i = 0; i < 3; ++i)
        local->OnWaitNotice();
    session->CheckConnections();
    EXPECT_FALSE(session->IsSessionActive());
    EXPECT_STREQ(session->GetLossText(), "Default took too long");
    ASSERT_TRUE(session->StartSession());
}

TEST_F(LossFixture, APeerNotAdmittedReachesOnlyTheHandlersThatTakeStrangers)
{
    session->SetHost(true);
    Local(0, CNetPlayer::kFlagHost);
    CNetPlayer* stranger = Remote(1, &pipe.NodeA());
    session->SetSessionState(2);
    SSeen refusals;
    pipe.b->RegisterMsgHandler(CNetPlayManager::kMsgJoinRefused, SSeen::Handler, &refusals, 0);
    pipe.NodeA().SetAccepted(false);

    // 87 (mask 0) does not reach its handler; 20 (mask 3) does and is refused with 28.
    FromPeer(CNetPlayManager::kMsgBackAfterHalt, {});
    EXPECT_EQ(stranger->GetFlags() & CNetPlayer::kFlagBack, 0u);
    FromPeer(CNetPlayManager::kMsgLateJoin, Bytes(12, 0));
    pipe.b->Receive();
    pipe.b->DispatchMessages();
    pipe.b->DeliverReliable();
    EXPECT_EQ(refusals.entries.size(), 1u);
    EXPECT_FALSE(pipe.NodeA().IsAccepted());

    // Admitted, the same 87 is taken.
    pipe.NodeA().SetAccepted(true);
    FromPeer(CNetPlayManager::kMsgBackAfterHalt, {});
    EXPECT_NE(stranger->GetFlags() & CNetPlayer::kFlagBack, 0u);
}

namespace
{
struct SLossEvents
{
    int32_t m_iLost = 0;
    std::string m_text;
    static uint32_t Callback(uint32_t event, void* context, const void* data)
    {
        SLossEvents& self = *static_cast<SLossEvents*>(context);
        if (event == CNetLobbyMgr::kEventPlayerLost)
        {
            ++self.m_iLost;
            self.m_text = data ? static_cast<const char*>(data) : "";
        }
        return 0;
    }
};
} // namespace

// While the lobby runs: a host or a client of three loses a remote player alone and the
// screen hears of it; a client that loses the host empties its lobby and gets the popup
// that goes back to the main menu, with no timed message beside it.
TEST_F(LossFixture, InTheLobbyARemotePlayerLeavesAloneAndALostHostEmptiesIt)
{
    struct SCase
    {
        const char* m_pszWhat;
        bool m_bHost;
        int32_t m_iLost; // the id lost; 0 is the host
        int32_t m_iText;
        int32_t m_iPlayersAfter;
        int32_t m_iEvents;
        int32_t m_iPopupText; // 0: no popup
    };
    const SCase cases[] = {
        {"host loses a client", true, 2, 4301, 2, 1, 0},
        {"client of three loses another client", false, 2, 4301, 2, 1, 0},
        {"client loses the host", false, 0, 4301, 0, 0, 4364},
        {"client loses the host, told 4358", false, 0, 4358, 0, 0, 4358},
        {"client loses the host silently", false, 0, 0, 0, 0, 0},
    };
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.SetSession(session.get());
    // A loss may take a player's node with it: each case finds or makes its nodes again.
    auto node = [&](NetAddress address)
    {
        CNetNode* found = pipe.a->FindNodeByAddress(address, 0);
        return found ? found : pipe.a->AddNode(address, 0, false, true);
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        session->RemoveAllPlayers(false);
        session->SetHost(c.m_bHost);
        if (c.m_bHost)
            Local(0, CNetPlayer::kFlagHost);
        else
        {
            Remote(0, node(200), CNetPlayer::kFlagHost);
            Local(1);
        }
        if (c.m_bHost) Remote(1, node(200));
        Remote(2, node(300));
        ASSERT_TRUE(lobby.Start());
        SLossEvents events;
        lobby.SetEventCallback(SLossEvents::Callback, &events);
        GetPopupDialog().CloseAll();
        GetNetManager().ClearTimedMessage(nullptr);

        session->LosePlayer(session->FindPlayer(c.m_iLost), c.m_iText, 0);
        EXPECT_EQ(session->GetPlayerCount(), c.m_iPlayersAfter);
        EXPECT_EQ(events.m_iLost, c.m_iEvents);
        CPopupDialog& popup = GetPopupDialog();
        EXPECT_EQ(popup.IsLayerOpen(1), c.m_iPopupText != 0);
        if (c.m_iPopupText != 0 && popup.SetLayer(1))
        {
            EXPECT_STREQ(popup.GetText(), GetStrings().Get(c.m_iPopupText));
        }
        for (int32_t slot = 0; c.m_iEvents == 0 && slot < int32_t(CNetManager::kTimedSlots); ++slot)
        {
            EXPECT_STREQ(GetNetManager().GetSlotText(slot), "") << slot;
        }
        lobby.Reset(true);
    }
    lobby.SetSession(nullptr);
}

namespace
{
// The lost-connection dialog commands a loss runs, as their command lines.
std::vector<std::string> g_dialogs;
void Dialog(const char* name, const char** cursor)
{
    const char* text = GetCommand().NextToken(cursor);
    g_dialogs.push_back(std::string(name) + " " + (text ? text : ""));
}
void LostConnect(const char** cursor)
{
    Dialog("lostconnectdialog", cursor);
}
void LostHostConnect(const char** cursor)
{
    Dialog("losthostconnectdialog", cursor);
}
// A lobby screen that reports the loss itself (answers 1).
uint32_t TakesTheLoss(uint32_t event, void* context, const void*)
{
    if (event == CNetLobbyMgr::kEventPlayerLost) ++*static_cast<int32_t*>(context);
    return 1;
}
} // namespace

// During play (the lobby idle), each loss is reported once, by its own way: a client of
// four that loses another client only removes it and posts the text (unless a screen took
// it); a client that loses the host ends its session and runs the host's lost-connection
// dialog once play was started from the menus; a popup text becomes a timed message while
// the save system is busy.
TEST_F(LossFixture, DuringPlayEachLossIsReportedOnceByItsOwnWay)
{
    struct SCase
    {
        const char* m_pszWhat;
        bool m_bHost;
        int32_t m_iPlayers; // ids 0..n-1; the host is 0, this machine 0 or 1
        int32_t m_iLost;
        int32_t m_iText;
        uint32_t m_uFlag;
        bool m_bScreenTakes;
        bool m_bSaveBusy;
        int32_t m_iPlayersAfter; // -1: the session ended
        int32_t m_iTimedPriority; // 0: no timed message
        const char* m_pszDialog;  // "": none ran
        bool m_bPopup;
    };
    const SCase cases[] = {
        {"client of four loses a client", false, 4, 2, 4301, 0, false, false, 3, 20, "", false},
        {"the same, a screen takes it", false, 4, 2, 4301, 0, true, false, 3, 0, "", false},
        {"client loses the host", false, 3, 0, 4300, 0, false, false, -1, 0, "losthostconnectdialog 4300", false},
        {"host of three drops a client", true, 3, 2, 4303, 1, false, false, 2, 0, "", true},
        {"the same while saving", true, 3, 2, 4303, 1, false, true, 2, 20, "", false},
    };
    GetCommand().Register("lostconnectdialog", LostConnect);
    GetCommand().Register("losthostconnectdialog", LostHostConnect);
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.SetSession(session.get());
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        if (!session->IsSessionActive())
        {
            ASSERT_TRUE(session->StartSession());
        }
        session->RemoveAllPlayers(false);
        session->SetHost(c.m_bHost);
        session->SetGameStartedFromMenus(true);
        for (int32_t id = 0; id < c.m_iPlayers; ++id)
        {
            const bool own = id == (c.m_bHost ? 0 : 1);
            const uint32_t flags = id == 0 ? CNetPlayer::kFlagHost : 0u;
            if (own)
            {
                Local(id, flags);
            }
            else
            {
                Remote(id, pipe.a->AddNode(NetAddress(600 + id), 0, false, true), flags);
            }
        }
        int32_t taken = 0;
        lobby.SetEventCallback(c.m_bScreenTakes ? TakesTheLoss : nullptr, &taken);
        GetSaveLoad().SetPending(c.m_bSaveBusy);
        GetPopupDialog().CloseAll();
        GetNetManager().ClearTimedMessage(nullptr);
        g_dialogs.clear();

        EXPECT_EQ(session->LosePlayer(session->FindPlayer(c.m_iLost), c.m_iText, c.m_uFlag), 2u);
        if (c.m_iPlayersAfter < 0)
        {
            EXPECT_FALSE(session->IsSessionActive());
            EXPECT_EQ(session->GetPlayerCount(), 0);
        }
        else
        {
            EXPECT_EQ(session->GetPlayerCount(), c.m_iPlayersAfter);
            EXPECT_EQ(session->FindPlayer(c.m_iLost), nullptr);
        }
        EXPECT_EQ(taken, c.m_bScreenTakes ? 1 : 0);
        const std::vector<int32_t> posted = Posted(session->GetLossText());
        EXPECT_EQ(posted, c.m_iTimedPriority ? std::vector<int32_t>{c.m_iTimedPriority} : std::vector<int32_t>{});
        EXPECT_EQ(g_dialogs, c.m_pszDialog[0] ? std::vector<std::string>{c.m_pszDialog} : std::vector<std::string>{});
        EXPECT_EQ(GetPopupDialog().IsOpen(), c.m_bPopup);
        lobby.SetEventCallback(nullptr, nullptr);
        GetSaveLoad().SetPending(false);
    }
    GetCommand().Unregister("lostconnectdialog");
    GetCommand().Unregister("losthostconnectdialog");
    session->SetGameStartedFromMenus(false);
    lobby.SetSession(nullptr);
}

// In the lobby, a client that loses the host is offered the way back to the main menu.
TEST_F(LossFixture, InTheLobbyALostHostsPopupReturnsToTheMainMenu)
{
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.SetSession(session.get());
    Remote(0, pipe.a->AddNode(200, 0, false, true), CNetPlayer::kFlagHost);
    Local(1);
    ASSERT_TRUE(lobby.Start());
    session->LosePlayer(session->FindPlayer(0), 4358, 0);
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_STREQ(popup.GetScriptOk(), "mainMenuExit()");
    EXPECT_FALSE(popup.CanCancel());
    lobby.Reset(true);
    lobby.SetSession(nullptr);
}
