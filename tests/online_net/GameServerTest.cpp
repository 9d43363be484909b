// The host's game server and the peer ticket exchange over the null backend: slot
// limits, message sizes, early tickets, the check's time limits and the refusals.
#include <cstring>
#include <vector>

#include "../online_platform/SteamFixture.h"
#include "online/net/GameServer.h"
#include "online/net/NetManager.h"
#include "online/net/NetModuleX64.h"
#include "online/net/P2PAuth.h"

namespace
{
// Builds a message of `size` bytes: the type at offset 0, the claimed ticket length at 4, zeros
// after that. Size and length are independent, so a test can claim a length the message can't
// hold. The type is copied unconditionally, so `size` must be at least 4.
std::vector<uint8_t> ClientTicket(uint32_t size, uint32_t length)
{
    std::vector<uint8_t> data(size, 0);
    const uint32_t type = CSteamWrapper::kClientAuthTicket;
    memcpy(data.data(), &type, 4);
    if (size >= 8) memcpy(data.data() + 4, &length, 4);
    return data;
}

// The message has its full size whatever `length` claims: type at 0, length at 4, a zeroed ticket
// from 8, and the named sender right after the ticket bytes. The sender named here may differ from
// the one passed to HandleMessage.
std::vector<uint8_t> PeerTicket(uint64_t namedSender, uint32_t length)
{
    std::vector<uint8_t> data(CP2PAuthPlayer::kMessageSize, 0);
    const uint32_t type = CP2PAuthPlayer::kMessageType;
    memcpy(data.data(), &type, 4);
    memcpy(data.data() + 4, &length, 4);
    memcpy(data.data() + 8 + CP2PAuthPlayer::kTicketBytes, &namedSender, 8);
    return data;
}

uint32_t CountSentOfType(uint64_t target, uint32_t type)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < SteamNullNetworking_GetSentCount(); ++i)
    {
        const SSteamNullSentPacket* sent = SteamNullNetworking_GetSent(i);
        uint32_t t = 0;
        // A packet too short to hold a type keeps t at 0, so it can't match a nonzero type.
        if (sent->m_size >= 4) memcpy(&t, sent->m_data, 4);
        if (sent->m_target == target && t == type) ++count;
    }
    return count;
}
} // namespace

TEST_F(SteamTest, AFifthClientIsRefusedAndAShortTicketIgnored)
{
    Start();
    Wrapper().StartGameServer();
    CGameServer* server = Wrapper().GetGameServer();
    ASSERT_NE(server, nullptr);
    const std::vector<uint8_t> ticket = ClientTicket(1040, 16);
    // Accounts 20 to 23 take the four pending slots; 24 comes fifth and is the one turned away.
    for (uint32_t i = 0; i < 5; ++i)
        SteamNullNetworking_DeliverToServer(UserIdOf(20 + i), 0, ticket.data(), 1040);
    const std::vector<uint8_t> shortTicket = ClientTicket(1039, 16);
    SteamNullNetworking_DeliverToServer(UserIdOf(30), 0, shortTicket.data(), 1039);
    // One call handles all six queued messages. The single packet sent afterwards is the refusal
    // to 24, so the four pending clients have not been answered either.
    server->ReceiveMessages(0);
    EXPECT_EQ(server->CountPending(), 4u);
    EXPECT_FALSE(server->IsClientPending(UserIdOf(24)));
    EXPECT_EQ(CountSentOfType(UserIdOf(24), CSteamWrapper::kServerAuthFailed), 1u);
    EXPECT_FALSE(server->IsClientPending(UserIdOf(30)));
    EXPECT_EQ(SteamNullNetworking_GetSentCount(), 1u) << "the 1,039-byte ticket got no answer";
}

TEST_F(SteamTest, AClientTicketLengthAbove1024IsRefused)
{
    Start();
    Wrapper().StartGameServer();
    CGameServer* server = Wrapper().GetGameServer();
    // The message size is the accepted 1,040 bytes, so only the claimed length of 5,000 can cause
    // the refusal. Unlike a message of the wrong size, this one is answered.
    const std::vector<uint8_t> ticket = ClientTicket(1040, 5000);
    SteamNullNetworking_DeliverToServer(UserIdOf(20), 0, ticket.data(), 1040);
    server->ReceiveMessages(0);
    EXPECT_EQ(server->CountPending(), 0u);
    EXPECT_EQ(CountSentOfType(UserIdOf(20), CSteamWrapper::kServerAuthFailed), 1u);
}

TEST_F(SteamTest, AnEarlyPeerTicketIsKeptAndUsedWhenItsRecordIsMade)
{
    Start();
    CP2PAuthSet& set = *Wrapper().GetAuthSet();
    // No player records exist yet, so each ticket has to wait. Accounts 50 to 53 are queued and
    // HandleMessage returns true; for 54 the queue is full and it returns false.
    for (uint32_t i = 0; i < 5; ++i)
    {
        const std::vector<uint8_t> message = PeerTicket(UserIdOf(50 + i), 16);
        EXPECT_EQ(set.HandleMessage(601, message.data(), uint32_t(message.size()), UserIdOf(50 + i)), i < 4)
            << i;
    }
    EXPECT_EQ(set.GetQueuedCount(), 4u) << "at most four wait";
    // Account 51 was queued second, so the waiting ticket is found by its sender and not taken
    // from the front. Using it removes it from the queue, which drops from 4 to 3.
    ASSERT_TRUE(set.StartAuthPlayer(1, UserIdOf(51), false));
    EXPECT_EQ(set.GetQueuedCount(), 3u);
    ASSERT_NE(set.GetPlayer(1), nullptr);
    EXPECT_TRUE(set.GetPlayer(1)->HasReceivedTicket());
    EXPECT_TRUE(set.GetPlayer(1)->HasSentTicket()) << "receiving sends the own ticket back";
}

TEST_F(SteamTest, APeerWhoseTicketWentOut31SecondsAgoUnansweredIsReported)
{
    Start();
    CP2PAuthSet& set = *Wrapper().GetAuthSet();
    // Passing true sends the own ticket at once, while the test above passes false and sends only
    // in reply.
    ASSERT_TRUE(set.StartAuthPlayer(2, UserIdOf(60), true));
    CP2PAuthPlayer* player = set.GetPlayer(2);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->HasSentTicket());
    ASSERT_EQ(CountSentOfType(UserIdOf(60), 601), 1u);
    // Check counts in whole seconds, so the millisecond clock is divided down. A wait of exactly
    // 30 seconds still passes; 31 is the first that fails.
    const uint64_t sent = Wrapper().GetMilliseconds() / 1000u;
    EXPECT_TRUE(player->Check(sent + 30));
    EXPECT_FALSE(player->Check(sent + 31));
}

TEST_F(SteamTest, PeerTicketRefusals)
{
    Start();
    CP2PAuthSet& set = *Wrapper().GetAuthSet();
    // 123 is a bare number that did not go through UserIdOf, so it does not form a valid user id.
    EXPECT_FALSE(set.StartAuthPlayer(0, 123, false)) << "no record for an invalid id";
    // The set makes no record for such an id, so the player is built directly, on the set's
    // transport, to reach Check.
    CP2PAuthPlayer invalid(123, 0, &set.GetTransport());
    EXPECT_FALSE(invalid.Check(0)) << "an invalid peer id fails the check";

    ASSERT_TRUE(set.StartAuthPlayer(0, UserIdOf(70), false));
    // The payload names another user than the link it came from.
    const std::vector<uint8_t> forged = PeerTicket(UserIdOf(71), 16);
    // Player 0 already has a record for account 70, yet the message naming 71 neither marks its
    // ticket as received nor lands in the queue of early tickets.
    EXPECT_FALSE(set.HandleMessage(601, forged.data(), uint32_t(forged.size()), UserIdOf(70)));
    EXPECT_FALSE(set.GetPlayer(0)->HasReceivedTicket());
    EXPECT_EQ(set.GetQueuedCount(), 0u);
    // Sender and message size are right this time; only the claimed length of 5,000 is wrong.
    const std::vector<uint8_t> overlong = PeerTicket(UserIdOf(70), 5000);
    EXPECT_FALSE(set.HandleMessage(601, overlong.data(), uint32_t(overlong.size()), UserIdOf(70)));
    EXPECT_FALSE(set.GetPlayer(0)->HasReceivedTicket());
    // The two refusals leave the record usable: a well-formed ticket from the same peer is still
    // taken.
    const std::vector<uint8_t> good = PeerTicket(UserIdOf(70), 16);
    EXPECT_TRUE(set.HandleMessage(601, good.data(), uint32_t(good.size()), UserIdOf(70)));
    EXPECT_TRUE(set.GetPlayer(0)->HasReceivedTicket());
    // Receiving a ticket and passing the check are separate steps: HandleMessage returned true,
    // but the failed session start shows up only here.
    EXPECT_FALSE(set.GetPlayer(0)->Check(0))
        << "a zero ticket is no ticket of that user: the session start failed";
}

TEST_F(SteamTest, TheGameServerAdmitsLobbyMembersAndSessionPlayersOnly)
{
    Start();
    Wrapper().CreateLobby("", 4, 2);
    // The lobby id is read only after the callbacks have run, because creating a lobby completes
    // through one.
    Wrapper().RunCallbacks();
    const uint64_t lobby = Wrapper().GetCurrentLobbyId();
    ASSERT_NE(lobby, 0u);
    SteamNullMatchmaking_AddMember(lobby, UserIdOf(41), "Bo");
    Wrapper().StartGameServer();
    CGameServer* server = Wrapper().GetGameServer();
    ASSERT_NE(server, nullptr);

    // A player the running session accepted, who is not in the lobby.
    CNetManager& core = GetNetManager();
    // The factory must be in place before CreateModule. The manager outlives this test, so the end
    // of the test destroys the module and then clears the factory.
    core.SetModuleFactory(&GetNetModuleX64Factory());
    SNetModuleConfig config;
    config.m_uScramble = 1;
    CNetModule* module = core.CreateModule(config);
    ASSERT_NE(module, nullptr);
    uint8_t plain[39] = {37, 0};
    uint8_t framed[48] = {};
    const uint32_t framedSize = module->FramePacket(plain, sizeof(plain), framed);
    // Receiving a framed packet from account 50 is what gives the module a node for that address;
    // the test then marks the node accepted by hand.
    SteamNullNetworking_Deliver(UserIdOf(50), 1, framed, framedSize);
    module->Receive();
    ASSERT_NE(module->FindNodeByAddress(UserIdOf(50), 0), nullptr);
    module->FindNodeByAddress(UserIdOf(50), 0)->SetAccepted(true);

    // Account 41 is in the lobby only, 50 is known to the session only, and 60 is neither, so each
    // way in is tried by itself.
    for (uint32_t account : {41u, 50u, 60u})
    {
        const P2PSessionRequest_t request{UserIdOf(account)};
        SteamNull_PostServerCallback(P2PSessionRequest_t::k_iCallback, &request, sizeof(request));
    }
    // The posted session requests are handled during this frame, so the accepted state is checked
    // only after it.
    server->RunFrame(0);
    EXPECT_TRUE(SteamNullNetworking_IsServerSessionAccepted(UserIdOf(41)));
    EXPECT_TRUE(SteamNullNetworking_IsServerSessionAccepted(UserIdOf(50)));
    EXPECT_FALSE(SteamNullNetworking_IsServerSessionAccepted(UserIdOf(60)));
    core.DestroyModule(module);
    core.SetModuleFactory(nullptr);
}
