// The online session over the in-memory pipe: player records, state bits, sends and the
// drop notice.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/Random.h"
#include "game/session/GameObject.h"
#include "online/net/LinkedList.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"

using namespace nettest;

namespace
{
// Reads four bytes at an offset, in this machine's byte order. A payload that ends before at + 4
// gives 0 instead of a read past its end: offset 8 needs 12 bytes.
uint32_t U32(const Bytes& data, size_t at)
{
    uint32_t value = 0;
    if (data.size() >= at + 4) std::memcpy(&value, data.data() + at, 4);
    return value;
}

// A session on module a of a pipe pair; module b is the peer machine.
struct SessionFixture : ::testing::Test
{
    SPipePair pipe;
    // Each test gets its own manager, not the process-wide one. Declared after the pipe, it is
    // destroyed first, while the pipe's modules still exist.
    std::unique_ptr<CNetPlayManager> session = std::make_unique<CNetPlayManager>();

    void SetUp() override
    {
        session->SetModule(pipe.a.get());
        ASSERT_TRUE(session->StartSession());
    }
    // The session ends while the module is still attached. The fixed rate belongs to the shared
    // clock, and state 4 sets one, so it is cleared for the next test.
    void TearDown() override
    {
        session->EndSession(false, false);
        session->SetModule(nullptr);
        GetClock().ClearFixedRate();
    }
    // A local player, and remote players on the pipe's node (address 200).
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
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        for (const CLinkedNode<CNetPlayer>* node = session->GetPlayerList().Head(); node; node = node->Next())
            ids.push_back(node->Get()->GetId());
        return ids;
    }
};
} // namespace

TEST_F(SessionFixture, PlayerIdsPoolAndOrder)
{
    // Gaps are filled from the bottom.
    ASSERT_TRUE(session->AddPlayer(0));
    ASSERT_TRUE(session->AddPlayer(2));
    CNetPlayer* fresh = session->AddPlayer(-1);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetId(), 1);
    EXPECT_EQ(session->AddPlayer(2), nullptr) << "an id already present is refused";
    ASSERT_TRUE(session->AddPlayer(3));
    // Ids run from 0 to 3. With all four in use the allocator returns 4, one past the last id, and
    // AddPlayer(-1) answers with null.
    EXPECT_EQ(session->AllocatePlayerId(), 4);
    EXPECT_EQ(session->AddPlayer(-1), nullptr);
    EXPECT_EQ(session->GetPlayerCount(), 4);
    EXPECT_EQ(session->GetGameDesc().m_uPlayerCount, 4);
    EXPECT_STREQ(fresh->GetNameText(), "Default");
    EXPECT_EQ(fresh->GetGameSlot(), -1);

    // Inserted as 2, 0, 1 the players walk as 0, 1, 2.
    session->RemoveAllPlayers(false);
    EXPECT_EQ(session->GetPlayerCount(), 0);
    for (int32_t id : {2, 0, 1})
        ASSERT_TRUE(session->AddPlayer(id));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));
    session->RemovePlayer(session->FindPlayer(1), false);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(session->GetGameDesc().m_uPlayerCount, 2);
}

TEST_F(SessionFixture, AFullListNodePoolRefusesThePlayerAndLeavesNothingBehind)
{
    // Takes list nodes until the pool returns null, so that the next AddPlayer cannot be linked
    // into the player list. It must then return null and keep no player record for itself.
    std::vector<void*> taken;
    while (void* slot = linked::AllocateSlot())
        taken.push_back(slot);
    EXPECT_EQ(session->AddPlayer(0), nullptr);
    EXPECT_EQ(session->GetPlayerCount(), 0);
    // The nodes go back before the next step, because the four adds below need them. There is room
    // for just four players, so a record lost in the failed add would make the last of them fail.
    for (void* slot : taken)
        linked::FreeSlot(slot);
    // Every pool record is free again.
    for (int32_t id = 0; id < 4; ++id)
        EXPECT_TRUE(session->AddPlayer(id)) << id;
}

TEST_F(SessionFixture, StateBits)
{
    // 1: the clock starts at 2.0 s and both streams are reseeded.
    session->SetSessionState(1);
    EXPECT_EQ(session->GetState(), 1u);
    EXPECT_NEAR(GetClock().GetSeconds(true), 2.0f, 0.01f);
    EXPECT_EQ(GetRandomSeed(true), CNetPlayManager::kSeed);
    EXPECT_EQ(GetRandomSeed(false), CNetPlayManager::kSeed);
    EXPECT_EQ(session->GetTimeout(), 60.0f);

    // 2 twice: the synchronisation is registered and the streams reseeded once.
    session->SetSessionState(2);
    EXPECT_TRUE(session->AreSyncHandlersRegistered());
    EXPECT_EQ(GetSyncedRandomDraws(), 0u);
    // One draw moves the synchronised stream's counter from 0 to 1. A second reseed would put it
    // back to 0, so the 1 below shows that it did not happen.
    RandomFloat(true);
    session->SetSessionState(2);
    EXPECT_EQ(GetSyncedRandomDraws(), 1u) << "the second request does not reseed";
    EXPECT_EQ(session->GetState(), 3u);

    // 16 clears 1 and 2 at once; a later 1 sets 1 again.
    session->SetSessionState(16);
    EXPECT_EQ(session->GetState(), 16u);
    EXPECT_EQ(session->GetTimeout(), 21.0f);
    session->SetSessionState(1);
    EXPECT_EQ(session->GetState(), 17u);
}

TEST_F(SessionFixture, MenuFlowFixesTheClockAt35StepsASecond)
{
    GetClock().ClearFixedRate();
    session->SetSessionState(4);
    EXPECT_TRUE(session->HasState(4));
    // Keeps the step that state 4 chose and compares it with the one SetFixedRate(35) gives, so no
    // step value is written down here. The last check, with 120, shows that the step does depend
    // on the rate.
    const int64_t step = GetClock().GetFixedStep();
    GetClock().SetFixedRate(35.0f);
    EXPECT_NE(step, 0);
    EXPECT_EQ(step, GetClock().GetFixedStep());
    GetClock().SetFixedRate(120.0f);
    EXPECT_NE(step, GetClock().GetFixedStep());
}

TEST(NetPlayManagerOutside, NoSessionNoStateAndNoSends)
{
    CNetPlayManager session;
    // No StartSession was called, so all three bits are ignored and the state stays 0. The game
    // description still has its defaults, type 4 and difficulty 1.
    session.SetSessionState(1 | 2 | 4);
    EXPECT_EQ(session.GetState(), 0u);
    EXPECT_EQ(session.GetGameDesc().m_uGameType, 4);
    EXPECT_EQ(session.GetGameDesc().m_uDifficulty, 1);
    CNetMessage message;
    message.m_uId = 95;
    EXPECT_FALSE(session.SendToPlayers(message, -1, false, 0, false));
    EXPECT_FALSE(session.SendToPlayer(0, message, 0));
}

TEST_F(SessionFixture, SendModesAndExclusion)
{
    SSeen seen;
    pipe.b->RegisterMsgHandler(95, SSeen::Handler, &seen, 0);
    Local(0, CNetPlayer::kFlagHost);
    CNetPlayer* remote = Remote(1, &pipe.NodeA());
    Remote(2, &pipe.NodeA(), CNetPlayer::kFlagGuest); // a guest on the same machine

    // Mode 2 leaves in the same frame.
    const size_t before = pipe.a->m_sent.size();
    // The arguments after the message are the excluded player id (-1 for nobody), in-game players
    // only, the send mode, and whether guests are skipped. Players 1 and 2 share a node, and with
    // the guest skipped that machine gets one copy.
    EXPECT_TRUE(session->SendToPlayers(Message(95, {}, true), -1, false, 2, true));
    EXPECT_GT(pipe.a->m_sent.size(), before);
    pipe.b->Receive();
    pipe.b->DispatchMessages();
    pipe.b->DeliverReliable();
    ASSERT_EQ(seen.entries.size(), 1u) << "the guest was skipped";

    // Excluding the guest excludes the machine it shares with player 1.
    seen.entries.clear();
    // A new mark, because the send above already raised the count. The next two sends return true
    // although nothing leaves: having nobody to send to is not a failure.
    const size_t sent = pipe.a->m_sent.size();
    EXPECT_TRUE(session->SendToPlayers(Message(95, {}, true), 2, false, 2, false));
    EXPECT_EQ(pipe.a->m_sent.size(), sent);

    // Only in-game players.
    EXPECT_TRUE(session->SendToPlayers(Message(95, {}, true), -1, true, 2, false));
    EXPECT_EQ(pipe.a->m_sent.size(), sent);
    remote->SetInGame(true);

    // A refused send ends the loop with false (a packet-number message of the wrong size).
    EXPECT_FALSE(
        session->SendToPlayers(Message(netmsg::kPacketNumber, Counting(5), false), -1, false, 0, false));
    EXPECT_FALSE(session->SendToPlayer(77, Message(95, {}, true), 0)) << "an unknown node";
    EXPECT_TRUE(session->SendToPlayer(pipe.NodeA().GetId(), Message(95, {}, true), 2));
}

// A module that hands each packet to the pipe module of its address.
class CRoutedModule final : public CNetModule
{
  public:
    explicit CRoutedModule(const SNetModuleConfig& config) : CNetModule(config) {}
    ~CRoutedModule() override { Stop(); }
    bool OpenPlatform(bool) override { return true; }
    // Copies the bytes, so the caller's buffer need only last for the call, and stamps the packet
    // with this module's own address as the sender. A packet for an address that no peer has is
    // dropped, and the result is 0 all the same.
    int32_t SendRaw(NetAddress address, uint16_t, const uint8_t* data, uint32_t size) override
    {
        for (CPipeModule* peer : m_peers)
            if (peer->GetConfig().m_localAddress == address)
                peer->m_inbox.push_back({GetConfig().m_localAddress, Bytes(data, data + size)});
        return 0;
    }
    int32_t Receive() override { return 0; }
    std::vector<CPipeModule*> m_peers;
};

TEST(NetPlayManagerHost, TheHostEndingTellsEveryClient)
{
    CRoutedModule host(PipeConfig(100));
    host.Start();
    host.Tick(1.0f);
    CNetPlayManager session;
    session.SetModule(&host);
    ASSERT_TRUE(session.StartSession());
    session.SetHost(true);
    CNetPlayer* local = session.AddPlayer(0);
    local->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
    std::vector<std::unique_ptr<CPipeModule>> clients;
    SSeen seen;
    for (int32_t id = 1; id <= 3; ++id)
    {
        // Clients sit at 200, 300 and 400, with the host at 100. The host's AddNode below must use
        // the same address, because SendRaw finds the client by it.
        clients.push_back(std::make_unique<CPipeModule>(PipeConfig(NetAddress(100 + 100 * id))));
        CPipeModule& client = *clients.back();
        client.Start();
        client.AddNode(100, 0, false, true);
        client.Tick(1.0f);
        client.RegisterMsgHandler(43, SSeen::Handler, &seen, 0);
        host.m_peers.push_back(&client);
        session.AddPlayer(id)->SetNode(host.AddNode(client.GetConfig().m_localAddress, 0, false, true));
    }
    // The second argument asks for the notice to the other players. Nothing ticks the host after
    // this, so the packets must have left by the time the call returns.
    session.EndSession(false, true);
    EXPECT_FALSE(session.IsSessionActive());
    EXPECT_EQ(session.GetPlayerCount(), 0);
    for (auto& client : clients)
    {
        client->Receive();
        client->DispatchMessages();
        client->DeliverReliable();
    }
    ASSERT_EQ(seen.entries.size(), 3u);
    for (const auto& entry : seen.entries)
    {
        EXPECT_EQ(U32(entry.data, 0), 0u) << "the host's own id";
        EXPECT_EQ(U32(entry.data, 4), 4358u);
        EXPECT_EQ(U32(entry.data, 8), 0u);
    }
    session.SetModule(nullptr);
}

TEST_F(SessionFixture, DropNoticesAreTakenFromTheHostOrAboutTheSender)
{
    // This machine is the client 1; the host 0 sits behind node 0 (address 200), player 2
    // behind address 300.
    CPipeModule third(PipeConfig(300));
    // A second remote machine is needed because a sender is told apart by its node: pipe.b speaks
    // for the host, this module for player 2. It has module a as its peer and is ticked to the
    // pipe's time.
    third.m_pPeer = pipe.a.get();
    third.Start();
    third.AddNode(100, 0, false, true);
    third.Tick(pipe.time);
    Local(1);
    Remote(0, &pipe.NodeA(), CNetPlayer::kFlagHost);
    CNetNode* other = pipe.a->AddNode(300, 0, false, true);
    Remote(2, other);
    auto notice = [](uint32_t id, uint32_t text)
    {
        Bytes data(12, 0);
        std::memcpy(data.data(), &id, 4);
        std::memcpy(data.data() + 4, &text, 4);
        return data;
    };
    // Carries one message from the given machine to module a and runs its handler before
    // returning. The node is the sender's own node for this machine, not one of module a's.
    auto deliver = [&](CNetModule& from, CNetNode& node, const Bytes& data)
    {
        from.Send(node.GetId(), Message(43, data, true));
        from.AssemblePacket(node);
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
    };
    // Player 2 cannot drop the host, nor this machine.
    deliver(third, *third.FindNode(0), notice(0, 4359));
    deliver(third, *third.FindNode(0), notice(1, 4359));
    EXPECT_EQ(session->GetPlayerCount(), 3);
    // An unknown id changes nothing.
    deliver(*pipe.b, pipe.NodeB(), notice(3, 4359));
    EXPECT_EQ(session->GetPlayerCount(), 3);
    // Player 2 announcing its own leave is taken.
    deliver(third, *third.FindNode(0), notice(2, 4359));
    EXPECT_EQ(session->GetPlayerCount(), 2);
    EXPECT_EQ(session->FindPlayer(2), nullptr);
    // The host dropping this machine ends the session here.
    deliver(*pipe.b, pipe.NodeB(), notice(1, 4300));
    EXPECT_FALSE(session->IsSessionActive());
    EXPECT_EQ(session->GetPlayerCount(), 0);
    ASSERT_TRUE(session->StartSession());
}

TEST_F(SessionFixture, BackAfterHaltRestoresTheTimeoutWhenEveryoneIsBack)
{
    Local(0, CNetPlayer::kFlagHost);
    Remote(1, &pipe.NodeA());
    SSeen seen;
    pipe.b->RegisterMsgHandler(87, SSeen::Handler, &seen, 0);
    // The first halt of a game empties the input queues and restarts the time-out.
    session->SetSessionState(1);
    EXPECT_EQ(session->GetTimeout(), 60.0f);
    session->BroadcastReadyState();
    pipe.Frame(pipe.time + 0.05f);
    EXPECT_EQ(seen.entries.size(), 1u) << "message 87 reaches the other machine";
    EXPECT_EQ(session->GetTimeout(), 60.0f) << "player 1 is not back yet";
    EXPECT_FALSE(session->AllPlayersBack()) << "the lock-step wait records nothing yet";
    // The peer may have cleared this machine's notice at its own halt: its first notice is
    // answered once, a repeat is not.
    for (int i = 0; i < 2; ++i)
    {
        // The first pass is answered, the second is not. Each pass runs two frames, one to bring
        // the notice here and one to carry an answer back. The count ends at 2: the broadcast
        // above and one answer.
        pipe.b->Send(pipe.NodeB().GetId(), Message(87, {}, true));
        pipe.Frame(pipe.time + 0.05f);
        pipe.Frame(pipe.time + 0.05f);
    }
    EXPECT_EQ(session->GetTimeout(), 21.0f);
    EXPECT_TRUE(session->IsRefreshPending());
    EXPECT_TRUE(session->AllPlayersBack());
    EXPECT_EQ(seen.entries.size(), 2u);
    // A later halt keeps the queues running: the time-out waits for the notices again,
    // the input does not.
    session->SetSessionState(1);
    EXPECT_EQ(session->GetTimeout(), 60.0f);
    EXPECT_TRUE(session->AllPlayersBack());
}

TEST_F(SessionFixture, WaitNoticesPostClearAndDrop)
{
    CNetPlayer* local = Local(0, CNetPlayer::kFlagHost);
    CNetPlayer* remote = Remote(1, &pipe.NodeA());
    remote->SetName("Ze~d^"); // markup characters the font escapes
    CNetManager& core = GetNetManager();
    // The core manager is shared by the process, so timed messages are cleared before and after
    // the test to keep the texts of one test out of another's search.
    core.ClearTimedMessage(nullptr);
    char expected[256];
    remote->FormatWaitText(expected, int32_t(sizeof(expected)));
    EXPECT_EQ(std::strchr(expected, '~'), nullptr) << expected;
    EXPECT_NE(std::strstr(expected, "Ze"), nullptr) << "the name fills the text's %s";

    // The peer's notice (93) reaches its player.
    pipe.b->Send(pipe.NodeB().GetId(), Message(CNetPlayManager::kMsgWaitNotice, {}, true));
    pipe.b->AssemblePacket(pipe.NodeB());
    pipe.a->Receive();
    pipe.a->DispatchMessages();
    pipe.a->DeliverReliable();
    EXPECT_EQ(remote->GetWaitNotices(), 1u);
    bool posted = false;
    for (int32_t slot = 0; slot < int32_t(CNetManager::kTimedSlots); ++slot)
        posted = posted || std::strstr(core.GetSlotText(slot), expected) != nullptr;
    EXPECT_TRUE(posted);
    const float now = GetClock().GetSeconds(false);
    EXPECT_NEAR(remote->GetDropTime(), now + 60.0f, 0.5f);

    // Cleared with the same escaped text.
    remote->ClearWaitMessage();
    EXPECT_EQ(remote->GetDropTime(), 0.0f);
    for (int32_t slot = 0; slot < int32_t(CNetManager::kTimedSlots); ++slot)
        EXPECT_EQ(std::strstr(core.GetSlotText(slot), expected), nullptr) << slot;

    // The third notice: a remote player is due 3 s later, a local one at once.
    remote->OnWaitNotice();
    // The peer's message was the first notice, and clearing the text did not reset that count, so
    // this call is the third. The first set the drop 60 s ahead; now it is 3 s ahead.
    remote->OnWaitNotice();
    EXPECT_NEAR(remote->GetDropTime(), GetClock().GetSeconds(false) + 3.0f, 0.5f);
    for (int32_t i = 0; i < 3; ++i)
        local->OnWaitNotice();
    EXPECT_NEAR(local->GetDropTime(), GetClock().GetSeconds(false), 0.5f);
    core.ClearTimedMessage(nullptr);
}

TEST_F(SessionFixture, StartOfPlayIsTakenFromTheHostOnly)
{
    // This machine is client 1; the host 0 sits behind the pipe's node, player 2 behind
    // address 300.
    CPipeModule third(PipeConfig(300));
    third.m_pPeer = pipe.a.get();
    third.Start();
    third.AddNode(100, 0, false, true);
    third.Tick(pipe.time);
    Local(1);
    Remote(0, &pipe.NodeA(), CNetPlayer::kFlagHost);
    Remote(2, pipe.a->AddNode(300, 0, false, true));
    session->RegisterStartGameHandler();
    // Twelve bytes with the difficulty in the first four and the game type at byte 9; the rest
    // stays 0.
    auto start = [](uint32_t difficulty, uint8_t type)
    {
        Bytes data(12, 0);
        std::memcpy(data.data(), &difficulty, 4);
        data[9] = type;
        return data;
    };
    auto deliver = [&](CNetModule& from, CNetNode& node, const Bytes& data)
    {
        from.Send(node.GetId(), Message(CNetPlayManager::kMsgStartGame, data, true));
        from.AssemblePacket(node);
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
    };
    // 2 is neither the default nor the accepted result, which are both 4. Starting from 4, a
    // refused message and a taken one would look the same.
    session->GetGameDesc().m_uGameType = 2;
    deliver(third, *third.FindNode(0), start(1, 1));
    EXPECT_EQ(session->GetGameDesc().m_uGameType, 2) << "not from the host's node";
    deliver(*pipe.b, pipe.NodeB(), start(7, 1));
    EXPECT_EQ(session->GetGameDesc().m_uGameType, 4) << "game type 1 reads 4";
    EXPECT_EQ(GetGameObject().GetDifficulty(), 2u) << "difficulty 7 reads 2";
}

TEST_F(SessionFixture, SilenceWarnsThenTellsTheOthersOnce)
{
    session->SetHost(true);
    Local(0, CNetPlayer::kFlagHost);
    CNetPlayer* silent = Remote(1, &pipe.NodeA());
    CNetPlayer* other = Remote(2, pipe.a->AddNode(300, 0, false, true));
    (void)other;
    session->SetSessionState(2);
    session->CheckConnections(); // the refresh after the start
    CNetManager& core = GetNetManager();
    for (int32_t slot = 0; slot < int32_t(CNetManager::kTimedSlots); ++slot)
        core.ClearTimedMessage(nullptr);
    CNetNode& node = pipe.NodeA();
    pipe.a->Tick(pipe.time + 20.0f);
    const float now = pipe.a->GetTime();
    // Node 1 belongs to player 2; marking it as just heard leaves player 1 the only silent one.
    pipe.a->FindNode(1)->SetLastReceiveTime(now);

    // 13 s: only the warning.
    node.SetLastReceiveTime(now - 13.0f);
    // Compared again at the end: the report is only queued for player 2's node and no packet
    // leaves, so the checks below count queued messages instead of received ones.
    const size_t sent = pipe.a->m_sent.size();
    session->CheckConnections();
    bool warned = false;
    for (int32_t slot = 0; slot < int32_t(CNetManager::kTimedSlots); ++slot)
        warned = warned || std::strcmp(core.GetSlotText(slot), "Slow link") == 0;
    EXPECT_TRUE(warned);
    EXPECT_EQ(silent->GetFlags() & CNetPlayer::kFlagSilenceReported, 0u);
    // 17 s during play: the others hear of it once (88), and the peer counts as heard 13 s ago.
    node.SetLastReceiveTime(now - 17.0f);
    // Putting the receive time back to 13 s ago gives the peer 4 more seconds before it reaches 17
    // s again, and kFlagSilenceReported records that the others were told. With the flag set,
    // another 17 s of silence adds no second message.
    session->CheckConnections();
    EXPECT_NE(silent->GetFlags() & CNetPlayer::kFlagSilenceReported, 0u);
    EXPECT_NEAR(node.GetLastReceiveTime(), now - 13.0f, 0.01f);
    EXPECT_EQ(pipe.a->FindNode(1)->CountQueued(CNetPlayManager::kMsgInputControl), 1u);
    node.SetLastReceiveTime(now - 17.0f);
    session->CheckConnections();
    EXPECT_EQ(pipe.a->FindNode(1)->CountQueued(CNetPlayManager::kMsgInputControl), 1u) << "once";
    EXPECT_EQ(pipe.a->m_sent.size(), sent);
    core.ClearTimedMessage(nullptr);
}

TEST(NetPlayManagerVotes, SilenceReportsCountOncePerReporterAndNeverForTheHost)
{
    // The host 0 and clients 1, 2, 3, each on its own machine; reports come from the
    // clients' nodes.
    SPipePair pipe;
    CNetPlayManager session;
    session.SetModule(pipe.a.get());
    ASSERT_TRUE(session.StartSession());
    session.SetHost(true);
    session.AddPlayer(0)->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
    std::unique_ptr<CPipeModule> clients[3];
    for (int32_t id = 1; id <= 3; ++id)
    {
        auto& client = clients[id - 1];
        // Client 1 uses address 200, the one module a's existing node has, so its packets arrive
        // over NodeA in place of pipe.b's. Clients 2 and 3 get nodes of their own at 300 and 400.
        client = std::make_unique<CPipeModule>(PipeConfig(NetAddress(100 + 100 * id)));
        client->m_pPeer = pipe.a.get();
        client->Start();
        client->AddNode(100, 0, false, true);
        client->Tick(pipe.time);
        session.AddPlayer(id)->SetNode(id == 1 ? &pipe.NodeA()
                                               : pipe.a->AddNode(NetAddress(100 + 100 * id), 0, false, true));
    }
    // `from` is a client id from 1 to 3 and picks the sending module. The payload holds only the
    // id of the silent player, so the reporter is known from its node and not from the message.
    auto report = [&](int32_t from, uint32_t about)
    {
        Bytes data(4, 0);
        std::memcpy(data.data(), &about, 4);
        CPipeModule& client = *clients[from - 1];
        client.Send(0, Message(CNetPlayManager::kMsgSilenceReport, data, true));
        client.AssemblePacket(*client.FindNode(0));
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
    };
    report(1, 2);
    report(1, 2);
    EXPECT_EQ(session.GetSilenceVotes(2), 1) << "two reports from one client";
    report(1, 0);
    report(2, 2);
    EXPECT_EQ(session.GetSilenceVotes(0), 0) << "the host";
    EXPECT_EQ(session.GetSilenceVotes(2), 1) << "the reporter itself";
    // So far player 2 has one vote: client 1 counted once out of two reports, client 2 about
    // itself not at all. Client 3 is a new reporter and makes it 2.
    report(3, 2);
    EXPECT_EQ(session.GetSilenceVotes(2), 2);
    report(2, 1);
    EXPECT_EQ(session.GetSilenceVotes(1), 1);
    session.EndSession(false, false);
    session.SetModule(nullptr);
}
