// The lobby manager: the game description's layout, the join handshake from both sides
// against a bare peer module, the refusals, and the saved-game transfer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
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

Bytes Join(uint32_t version, uint32_t mode)
{
    Bytes out(12, 0);
    std::memcpy(out.data(), &version, 4);
    std::memcpy(out.data() + 4, &mode, 4);
    out[8] = 1;
    return out;
}

Bytes NameBlock(const char* name, bool terminated = true)
{
    SNetNameBlock block;
    if (terminated)
        std::snprintf(block.m_szName, sizeof(block.m_szName), "%s", name);
    else
        std::memset(block.m_szName, 'Z', sizeof(block.m_szName));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&block);
    return Bytes(bytes, bytes + sizeof(block));
}

Bytes IdPayload(uint32_t id, size_t size, uint8_t byte4 = 0, uint8_t byte5 = 0)
{
    Bytes out(size, 0);
    std::memcpy(out.data(), &id, 4);
    if (size > 4) out[4] = byte4;
    if (size > 5) out[5] = byte5;
    return out;
}

bool AdmitAll(uint64_t)
{
    return true;
}
bool AdmitNone(uint64_t)
{
    return false;
}

struct SEvents
{
    std::vector<uint32_t> seen;
    static uint32_t Callback(uint32_t event, void* context, const void*)
    {
        static_cast<SEvents*>(context)->seen.push_back(event);
        return 0;
    }
    bool Has(uint32_t event) const
    {
        for (uint32_t e : seen)
            if (e == event) return true;
        return false;
    }
};

// A lobby manager on module a of a pipe pair with a session of its own; module b is a
// bare peer (address 200) that speaks the lobby's messages by hand.
struct LobbyFixture : ::testing::Test
{
    SPipePair pipe;
    std::unique_ptr<CNetPlayManager> session = std::make_unique<CNetPlayManager>();
    std::unique_ptr<CNetLobbyMgr> lobby = std::make_unique<CNetLobbyMgr>();
    SSeen seen;
    SEvents events;

    void SetUp() override
    {
        session->SetModule(pipe.a.get());
        ASSERT_TRUE(session->StartSession());
        lobby->SetSession(session.get());
        lobby->SetAdmission(AdmitAll);
        lobby->SetEventCallback(SEvents::Callback, &events);
        for (uint8_t id : {22, 24, 27, 28, 29, 31, 44, 72, 73, 75, 107})
            pipe.b->RegisterMsgHandler(id, SSeen::Handler, &seen, 3);
        GetPopupDialog().CloseAll();
    }
    void TearDown() override
    {
        lobby->Reset(true);
        session->EndSession(false, false);
        session->SetModule(nullptr);
        GetPopupDialog().CloseAll();
        GetClock().ClearFixedRate();
    }
    // The peer sends a message to a, which dispatches it; what a answers goes back.
    void FromPeer(uint8_t id, const Bytes& data)
    {
        pipe.b->Send(pipe.NodeB().GetId(), Message(id, data, true));
        pipe.b->AssemblePacket(pipe.NodeB());
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
        pipe.Frame(pipe.time + 0.05f);
        pipe.Frame(pipe.time + 0.05f);
    }
    std::vector<uint8_t> SeenIds() const
    {
        std::vector<uint8_t> ids;
        for (const SSeen::SEntry& e : seen.entries)
            ids.push_back(e.id);
        return ids;
    }
    int32_t Count(uint8_t id) const
    {
        int32_t n = 0;
        for (const SSeen::SEntry& e : seen.entries)
            n += e.id == id ? 1 : 0;
        return n;
    }
    // The host's side up to an admitted peer (player 1).
    void HostWithPeer()
    {
        ASSERT_TRUE(lobby->Start());
        ASSERT_TRUE(lobby->HostGame());
        FromPeer(20, Join(CNetLobbyMgr::kVersion, 0));
        FromPeer(26, NameBlock("Peer"));
        FromPeer(30, IdPayload(1, 12));
    }
};
} // namespace

TEST(NetGameDesc, LayoutResetAndCopy)
{
    EXPECT_EQ(offsetof(CNetGameDesc, m_uRankingKey), 8u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uConnect), 16u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uAnswer), 17u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uValid), 18u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_szName), 19u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uVisibility), 72u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uHostAddress), 80u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uHostPort), 88u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uPlayerCount), 91u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_iPlayerLimit), 92u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_iWantedPlayers), 93u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uDifficulty), 94u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uGameType), 95u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uSubGameType), 96u);
    EXPECT_EQ(offsetof(CNetGameDesc, m_uSavedGame), 97u);

    // The reset record, byte for byte.
    CNetGameDesc fresh = InitSessionInfo();
    uint8_t expected[104] = {};
    expected[16] = 1;
    expected[18] = 1;
    expected[94] = 1;
    expected[95] = 1;
    EXPECT_EQ(std::memcmp(&fresh, expected, 104), 0);

    CNetGameDesc from;
    std::memset(static_cast<void*>(&from), 0xAB, sizeof(from));
    CNetGameDesc to;
    to.m_uReserved12 = 7;
    to.m_uReserved67 = 8;
    to.m_auReserved98[5] = 9;
    to.Copy(from);
    EXPECT_EQ(to.m_uReserved12, 7u);
    EXPECT_EQ(to.m_uReserved67, 8u);
    EXPECT_EQ(to.m_auReserved98[5], 9u);
    EXPECT_EQ(to.m_uLobbyId, from.m_uLobbyId);
    EXPECT_EQ(to.m_uSavedGame, 0xABu);
    EXPECT_EQ(std::strlen(to.m_szName), 47u); // the copy is terminated

    CNetLobbyMgr lobby;
    EXPECT_EQ(lobby.GetGameType(), 0u);
    EXPECT_EQ(lobby.GetDifficulty(), 3u);
    lobby.SetGameType(0);
    EXPECT_EQ(lobby.GetGameType(), 4u);
    EXPECT_TRUE(lobby.IsSearchDirty());
}

TEST_F(LobbyFixture, TheHostAdmitsAMemberAndSendsTheRecords)
{
    HostWithPeer();
    EXPECT_TRUE(lobby->IsHosting());
    EXPECT_EQ(Count(22), 1);
    ASSERT_EQ(Count(27), 1);
    ASSERT_EQ(session->GetPlayerCount(), 2);
    const CNetPlayer* peer = session->FindPlayer(1);
    ASSERT_NE(peer, nullptr);
    EXPECT_STREQ(peer->GetNameText(), "Peer");
    EXPECT_TRUE(peer->IsInGame());
    EXPECT_TRUE(session->FindPlayer(0)->IsHost());
    // The record of the host (player 0) went to the peer, without the local bit.
    ASSERT_EQ(Count(31), 1);
    for (const SSeen::SEntry& e : seen.entries)
        if (e.id == 31)
        {
            ASSERT_EQ(e.data.size(), 120u);
            EXPECT_EQ(U32(e.data, 72), 0u);
            EXPECT_EQ(U32(e.data, 88) & CNetPlayer::kFlagLocal, 0u);
            EXPECT_NE(U32(e.data, 88) & CNetPlayer::kFlagHost, 0u);
        }
    EXPECT_TRUE(events.Has(CNetLobbyMgr::kEventPlayerAdded));

    // A repeated 26 adds no player; a 44 naming another player changes nothing; one
    // naming the peer's own id marks it.
    FromPeer(26, NameBlock("Again"));
    EXPECT_EQ(session->GetPlayerCount(), 2);
    EXPECT_EQ(Count(27), 1);
    const bool hostReady = session->FindPlayer(0)->IsReady();
    FromPeer(44, IdPayload(0, 8, hostReady ? 0 : 1));
    EXPECT_EQ(session->FindPlayer(0)->IsReady(), hostReady);
    FromPeer(44, IdPayload(1, 8, 1));
    EXPECT_TRUE(session->FindPlayer(1)->IsReady());
    // A 30 naming another player does not admit anything again.
    FromPeer(30, IdPayload(0, 12));
    EXPECT_EQ(Count(31), 1);
}

TEST_F(LobbyFixture, RefusalsOfTheHost)
{
    ASSERT_TRUE(lobby->Start());
    ASSERT_TRUE(lobby->HostGame());
    struct SCase
    {
        uint32_t version;
        uint32_t mode;
        bool saved;
        bool member;
        int32_t answer;
    } cases[] = {
        {0x10011, 0, false, true, 29},
        {CNetLobbyMgr::kVersion, 1, true, true, 107},
        {CNetLobbyMgr::kVersion, 0, false, false, 28},
        {CNetLobbyMgr::kVersion, 0, true, true, 22}, // mode 0 is accepted while a save is played
    };
    for (const SCase& c : cases)
    {
        seen.entries.clear();
        session->GetGameDesc().m_uSavedGame = c.saved ? 1 : 0;
        lobby->SetAdmission(c.member ? AdmitAll : AdmitNone);
        pipe.NodeA().SetAccepted(true);
        FromPeer(20, Join(c.version, c.mode));
        ASSERT_FALSE(seen.entries.empty()) << c.answer;
        EXPECT_EQ(seen.entries[0].id, c.answer);
        if (c.answer != 22)
        {
            EXPECT_FALSE(pipe.a->FindNode(0) && pipe.a->FindNode(0)->IsAccepted()) << c.answer;
        }
    }
    // A non-member's block after its refusal adds nothing.
    EXPECT_EQ(session->GetPlayerCount(), 1);
}

// The joiner's side: module a connects to the bare host b.
TEST_F(LobbyFixture, TheJoinerSideOfTheHandshake)
{
    pipe.a->RemoveAllNodes();
    ASSERT_TRUE(lobby->Start());
    CNetGameDesc desc = InitSessionInfo();
    desc.m_uHostAddress = 200;
    // The host hears the request with the version.
    SSeen request;
    pipe.b->RegisterMsgHandler(20, SSeen::Handler, &request, 3);
    SSeen block;
    pipe.b->RegisterMsgHandler(26, SSeen::Handler, &block, 3);
    SSeen ready;
    pipe.b->RegisterMsgHandler(30, SSeen::Handler, &ready, 3);
    ASSERT_TRUE(lobby->ConnectToSession(desc));
    pipe.Frame(pipe.time + 0.05f);
    pipe.Frame(pipe.time + 0.05f);
    ASSERT_EQ(request.entries.size(), 1u);
    EXPECT_EQ(U32(request.entries[0].data, 0), CNetLobbyMgr::kVersion);

    FromPeer(22, Bytes(12, 0));
    ASSERT_EQ(block.entries.size(), 1u);
    EXPECT_EQ(block.entries[0].data.size(), 72u);
    Bytes confirm(16, 0);
    confirm[0] = 1;
    FromPeer(27, confirm);
    ASSERT_NE(session->FindPlayer(1), nullptr);
    EXPECT_TRUE(session->FindPlayer(1)->IsLocal());
    ASSERT_EQ(ready.entries.size(), 1u);
    EXPECT_EQ(U32(ready.entries[0].data, 0), 1u);
    EXPECT_TRUE(events.Has(CNetLobbyMgr::kEventJoinAccepted));

    // The host's record (flags 2) and a third player's; a short or repeated record is ignored.
    Bytes record(120, 0);
    std::memset(record.data(), 'H', 48); // no terminator
    record[88] = CNetPlayer::kFlagHost;
    FromPeer(31, record);
    ASSERT_NE(session->FindPlayer(0), nullptr);
    EXPECT_EQ(std::strlen(session->FindPlayer(0)->GetNameText()), 47u);
    EXPECT_TRUE(session->FindPlayer(0)->IsHost());
    FromPeer(31, record);
    Bytes third(120, 0);
    std::memcpy(third.data(), "Third", 6);
    third[72] = 2;
    third[96] = 44;
    Bytes shortRecord(third.begin(), third.begin() + 100);
    FromPeer(31, shortRecord);
    EXPECT_EQ(session->FindPlayer(2), nullptr);
    FromPeer(31, third);
    ASSERT_NE(session->FindPlayer(2), nullptr);
    EXPECT_STREQ(session->FindPlayer(2)->GetNameText(), "Third");
    EXPECT_EQ(session->GetPlayerCount(), 3);
}

TEST_F(LobbyFixture, AJoinerRefusedOrUnansweredStops)
{
    struct SCase
    {
        uint8_t id;
        const char* text;
    } cases[] = {{29, "INCOMPATIBLE VERSION!"}, {107, nullptr}, {0, nullptr}};
    for (const SCase& c : cases)
    {
        events.seen.clear();
        GetPopupDialog().CloseAll();
        pipe.a->RemoveAllNodes();
        ASSERT_TRUE(lobby->Start());
        lobby->SetEventCallback(SEvents::Callback, &events);
        CNetGameDesc desc = InitSessionInfo();
        desc.m_uHostAddress = 200;
        ASSERT_TRUE(lobby->ConnectToSession(desc));
        if (c.id != 0)
        {
            pipe.b->RemoveAllNodes();
            pipe.b->AddNode(100, 0, false, true);
            FromPeer(c.id, Bytes());
            EXPECT_TRUE(events.Has(CNetLobbyMgr::kEventJoinRefused));
            const char* expected = c.text ? c.text : GetStrings().Get(4177);
            EXPECT_STREQ(GetPopupDialog().GetText(), expected ? expected : "");
        }
        else
        {
            GetClock().SetTime(GetClock().GetSeconds(false) + 16.0f, false);
            lobby->JoinTimeout();
            const char* expected = GetStrings().Get(4307);
            EXPECT_STREQ(GetPopupDialog().GetText(), expected ? expected : "");
        }
        EXPECT_FALSE(lobby->IsJoining());
        EXPECT_EQ(pipe.a->GetNodeCount(), 0u);
    }
}

TEST_F(LobbyFixture, TheSavedGameTransfer)
{
    // The joiner's side: a chunk before its header is ignored; 1,178 chunks, the last of
    // 120 bytes, are answered by one 'K'; a chunk past the end is ignored.
    pipe.a->RemoveAllNodes();
    ASSERT_TRUE(lobby->Start());
    CNetGameDesc desc = InitSessionInfo();
    desc.m_uHostAddress = 200;
    ASSERT_TRUE(lobby->ConnectToSession(desc));
    pipe.b->RemoveAllNodes();
    pipe.b->AddNode(100, 0, false, true);
    FromPeer(73, Bytes(200, 1));
    EXPECT_EQ(lobby->GetReceivedChunks(), 0);
    Bytes header(12, 0);
    header[0] = 9; // a difficulty out of range
    FromPeer(72, header);
    EXPECT_TRUE(events.Has(CNetLobbyMgr::kEventSaveHeader));
    // A chunk from a node other than the host's is ignored.
    CPipeModule third{PipeConfig(300)};
    third.m_pPeer = pipe.a.get();
    third.Start();
    CNetNode* toLobby = third.AddNode(100, 0, false, true);
    third.Tick(pipe.time);
    pipe.a->AddNode(300, 0, false, true);
    third.Send(toLobby->GetId(), Message(73, Bytes(200, 5), true));
    third.AssemblePacket(*toLobby);
    pipe.Frame(pipe.time + 0.05f);
    EXPECT_EQ(lobby->GetReceivedChunks(), 0);
    pipe.a->RemoveNode(pipe.a->FindNodeByAddress(300, 0));
    for (int32_t i = 0; i < 1178; ++i)
    {
        const size_t size = i == 1177 ? 120 : 200;
        pipe.b->Send(pipe.NodeB().GetId(), Message(73, Bytes(size, uint8_t(i)), true));
        if (i % 5 == 4 || i == 1177)
            for (int frame = 0; frame < 3; ++frame)
                pipe.Frame(pipe.time + 0.05f);
    }
    for (int frame = 0; frame < 10; ++frame)
        pipe.Frame(pipe.time + 0.05f);
    EXPECT_EQ(lobby->GetReceivedChunks(), 1178);
    EXPECT_EQ(Count(75), 1);
    EXPECT_EQ(lobby->GetSaveBuffer()[CNetLobbyMgr::kSaveBytes - 1], uint8_t(1177));
    FromPeer(73, Bytes(200, 2));
    EXPECT_EQ(lobby->GetReceivedChunks(), 1178);
    EXPECT_EQ(Count(75), 1);
}

TEST_F(LobbyFixture, AHostAloneStartsWithoutSending)
{
    ASSERT_TRUE(lobby->Start());
    ASSERT_TRUE(lobby->HostGame());
    EXPECT_FALSE(lobby->SendSave()); // no save
    const Bytes save(1000, 3);
    lobby->SetSaveGame(save.data(), int32_t(save.size()), false);
    EXPECT_EQ(session->GetGameDesc().m_uSavedGame, 1);
    EXPECT_FALSE(lobby->SendSave());
    pipe.Frame(pipe.time + 0.05f);
    EXPECT_EQ(Count(72), 0);
}

TEST_F(LobbyFixture, AThirdJoinerAndThePlayersAlreadyInHearOfEachOther)
{
    HostWithPeer();
    ASSERT_EQ(Count(31), 1);
    // A third machine (address 300); the pipe carries the host's packets to b only, so
    // what the host has for the third is read from its queue.
    CPipeModule third{PipeConfig(300)};
    third.m_pPeer = pipe.a.get();
    third.Start();
    CNetNode* toHost = third.AddNode(100, 0, false, true);
    third.Tick(pipe.time);
    auto fromThird = [&](uint8_t id, const Bytes& data)
    {
        third.Send(toHost->GetId(), Message(id, data, true));
        third.AssemblePacket(*toHost);
        pipe.a->Receive();
        pipe.a->DispatchMessages();
        pipe.a->DeliverReliable();
    };
    fromThird(20, Join(CNetLobbyMgr::kVersion, 0));
    pipe.Frame(pipe.time + 0.05f);
    CNetNode* thirdNode = pipe.a->FindNodeByAddress(300, 0);
    ASSERT_NE(thirdNode, nullptr);
    fromThird(26, NameBlock("Third"));
    ASSERT_NE(session->FindPlayer(2), nullptr);
    pipe.Frame(pipe.time + 0.05f);
    fromThird(30, IdPayload(2, 12));
    EXPECT_TRUE(session->FindPlayer(2)->IsInGame());
    // The third receives the records of the two players already in the game...
    EXPECT_EQ(thirdNode->CountQueued(31), 2u);
    // ...and the peer already in receives the third's.
    pipe.Frame(pipe.time + 0.05f);
    pipe.Frame(pipe.time + 0.05f);
    ASSERT_EQ(Count(31), 2);
    EXPECT_EQ(U32(seen.entries.back().data, 72), 2u);
    EXPECT_EQ(session->GetPlayerCount(), 3);
    // The two joiners' pairing masks name each other, never themselves or the host.
    EXPECT_EQ(session->FindPlayer(1)->GetName().m_uPairingMask, 1u << 2);
    EXPECT_EQ(session->FindPlayer(2)->GetName().m_uPairingMask, 1u << 1);
    EXPECT_EQ(session->FindPlayer(0)->GetName().m_uPairingMask, 0u);
}

TEST_F(LobbyFixture, ResettingTheSearchClosesTheHostedSession)
{
    HostWithPeer();
    SSeen notices;
    pipe.b->RegisterMsgHandler(CNetPlayManager::kMsgDropNotice, SSeen::Handler, &notices, 3);
    lobby->ResetSearch(true); // keeping the players
    EXPECT_EQ(session->GetPlayerCount(), 2);
    EXPECT_FALSE(lobby->IsHosting());
    lobby->ResetSearch(false);
    pipe.Frame(pipe.time + 0.05f);
    pipe.Frame(pipe.time + 0.05f);
    EXPECT_EQ(session->GetPlayerCount(), 0);
    EXPECT_FALSE(session->IsHost());
    EXPECT_FALSE(notices.entries.empty());
}

// The host's start message carries the difficulty, the co-op mode and the game type where
// a joiner's handler reads them: the joiner takes the host's co-op mode.
TEST_F(LobbyFixture, TheStartMessageGivesTheJoinerTheHostsCoopMode)
{
    HostWithPeer();
    CNetGameDesc& desc = session->GetGameDesc();
    desc.m_uSubGameType = 1;
    desc.m_uGameType = 4;
    GetGameObject().SetDifficulty(2);
    // The joiner: its own session on the peer's module, the host as player 0 behind its node.
    CNetPlayManager joiner;
    joiner.SetModule(pipe.b.get());
    ASSERT_TRUE(joiner.StartSession());
    CNetPlayer* host = joiner.AddPlayer(0);
    ASSERT_NE(host, nullptr);
    host->SetNode(&pipe.NodeB());
    host->AddFlags(CNetPlayer::kFlagHost);
    joiner.RegisterStartGameHandler();
    GetGameObject().SetCoopMode(false);
    joiner.GetGameDesc().m_uGameType = 1;

    lobby->SendStartGame();
    for (int frame = 0; frame < 4; ++frame)
        pipe.Frame(pipe.time + 0.05f);
    EXPECT_TRUE(GetGameObject().IsRuntimeFlag11()) << "the host's co-op mode";
    EXPECT_EQ(GetGameObject().GetDifficulty(), 2u);
    EXPECT_EQ(joiner.GetGameDesc().m_uGameType, 4);
    joiner.EndSession(false, false);
    joiner.SetModule(nullptr);
    GetGameObject().SetCoopMode(false);
}
