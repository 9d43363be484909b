// The wrapper's packets and its client link to a game server, over the null backend:
// send types, the channel-0 protocol, oversized and short packets, and the whole link
// with the host's own game server.
#include <cstring>
#include <string>
#include <vector>

#include "SteamFixture.h"
#include "core/Report.h"
#include "gap/Core.h"
#include "online/net/GameServer.h"
#include "online/net/P2PAuth.h"

namespace
{
// Builds a packet of the given size, all zero but for the type in its first four bytes, in the
// machine's own byte order. Below four bytes the type is left out, so the tests can ask for any
// size.
std::vector<uint8_t> Message(uint32_t type, uint32_t size)
{
    std::vector<uint8_t> data(size, 0);
    if (size >= 4) memcpy(data.data(), &type, 4);
    return data;
}

// Reads the type back from where Message puts it. A packet under four bytes counts as type 0, so
// its bytes are not read past their end.
uint32_t TypeOf(const SSteamNullSentPacket& packet)
{
    uint32_t type = 0;
    if (packet.m_size >= 4) memcpy(&type, packet.m_data, 4);
    return type;
}

// Goes through the backend's whole log of sent packets on each call, so the count is a running
// total: a message sent twice shows as 2 however many reads lie between. Both target and type must
// match.
uint32_t CountSent(uint64_t target, uint32_t type)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < SteamNullNetworking_GetSentCount(); ++i)
    {
        const SSteamNullSentPacket* sent = SteamNullNetworking_GetSent(i);
        if (sent->m_target == target && TypeOf(*sent) == type) ++count;
    }
    return count;
}

// Reads until no game packet waits; the game packets read.
uint32_t Drain(CSteamWrapper& w)
{
    // Most callers want the side effect, not the count: reading is what makes the wrapper handle
    // its own channel-0 messages, so a delivered packet changes the server state only after a
    // drain.
    uint32_t read = 0;
    // The bound of 32 ends the loop even if packets never run out.
    for (int i = 0; i < 32; ++i)
    {
        uint8_t buffer[1300];
        // In and out: the room in the buffer on the way in, the bytes read on the way out. It has
        // to be set again on each pass, or a short packet would shrink the room for the next one.
        uint32_t size = sizeof(buffer);
        uint64_t sender = 0;
        if (!w.ReceivePackets(buffer, size, sender) || size == 0) break;
        ++read;
    }
    return read;
}
} // namespace

TEST_F(SteamTest, LargePacketsGoReliableAndPacketsToOthersAreRecorded)
{
    Start();
    // One byte over the limit. With the reliable flag false, 1,201 bytes still go out reliable
    // while 1,200 stay unreliable; the 10-byte packet goes reliable only because its flag is true.
    std::vector<uint8_t> data(1201, 1);
    ASSERT_TRUE(Wrapper().SendPacket(UserIdOf(2), data.data(), 1201, 1, false));
    ASSERT_TRUE(Wrapper().SendPacket(UserIdOf(2), data.data(), 1200, 1, false));
    ASSERT_TRUE(Wrapper().SendPacket(UserIdOf(2), data.data(), 10, 0, true));
    // An assertion, because the entries 0 to 2 are dereferenced below.
    ASSERT_EQ(SteamNullNetworking_GetSentCount(), 3u);
    EXPECT_EQ(SteamNullNetworking_GetSent(0)->m_sendType, k_EP2PSendReliable);
    EXPECT_EQ(SteamNullNetworking_GetSent(1)->m_sendType, k_EP2PSendUnreliable);
    EXPECT_EQ(SteamNullNetworking_GetSent(1)->m_channel, 1);
    EXPECT_EQ(SteamNullNetworking_GetSent(2)->m_sendType, k_EP2PSendReliable);
    EXPECT_EQ(SteamNullNetworking_GetSent(2)->m_channel, 0);
}

TEST_F(SteamTest, ReceivingWithNothingWaitingAndPeerPings)
{
    Start();
    uint8_t buffer[64];
    uint32_t size = sizeof(buffer);
    uint64_t sender = 1;
    // True with a size of 0 means "running, nothing waits". A wrapper that is not initialised
    // answers false instead, so a caller has to look at both.
    EXPECT_TRUE(Wrapper().ReceivePackets(buffer, size, sender));
    EXPECT_EQ(size, 0u);

    // Static because a lambda without captures can write only to static storage.
    static uint64_t s_replyFrom = 0;
    SetPingReplyHook([](uint64_t from) { s_replyFrom = from; });
    const std::vector<uint8_t> ping = Message(CSteamWrapper::kPeerPing, 4);
    const std::vector<uint8_t> reply = Message(CSteamWrapper::kPeerPingReply, 4);
    // The ping and the reply come from different users, so the checks can tell whom the wrapper
    // answered (2) from whom the hook was told about (3).
    SteamNullNetworking_Deliver(UserIdOf(2), 0, ping.data(), 4);
    SteamNullNetworking_Deliver(UserIdOf(3), 0, reply.data(), 4);
    size = sizeof(buffer);
    EXPECT_TRUE(Wrapper().ReceivePackets(buffer, size, sender));
    EXPECT_EQ(size, 0u) << "never handed up";
    // One packet for two deliveries: the ping is answered, the reply is not. If replies were
    // answered too, two peers would keep each other busy without end.
    ASSERT_EQ(SteamNullNetworking_GetSentCount(), 1u);
    const SSteamNullSentPacket* answer = SteamNullNetworking_GetSent(0);
    EXPECT_EQ(answer->m_target, UserIdOf(2));
    EXPECT_EQ(TypeOf(*answer), CSteamWrapper::kPeerPingReply);
    EXPECT_EQ(answer->m_size, 4u);
    EXPECT_EQ(answer->m_sendType, k_EP2PSendReliable);
    EXPECT_EQ(s_replyFrom, UserIdOf(3));
    // The hook is taken out again so that later tests do not call into this one.
    SetPingReplyHook(nullptr);
}

TEST_F(SteamTest, OversizedAndShortPacketsAreDroppedWithoutWritingPastTheBuffer)
{
    Start();
    std::vector<uint8_t> big(2000, 0xAB);
    const std::vector<uint8_t> small = {7, 7};
    const std::vector<uint8_t> game(100, 0x11);
    // Four packets wait: 2 and 2,000 bytes on channel 0, then 2,000 and 100 bytes on channel 1.
    // One read must get past the first three and hand up the last.
    SteamNullNetworking_Deliver(UserIdOf(2), 0, small.data(), 2);
    SteamNullNetworking_Deliver(UserIdOf(2), 0, big.data(), 2000);
    SteamNullNetworking_Deliver(UserIdOf(2), 1, big.data(), 2000);
    SteamNullNetworking_Deliver(UserIdOf(2), 1, game.data(), 100);
    // Sixteen guard bytes follow the 1,300 the wrapper is told of. They start as 0 and the big
    // packets are filled with 0xAB, so an overrun would show in them.
    uint8_t buffer[1300 + 16];
    memset(buffer, 0, sizeof(buffer));
    uint32_t size = 1300;
    uint64_t sender = 0;
    ASSERT_TRUE(Wrapper().ReceivePackets(buffer, size, sender));
    EXPECT_EQ(size, 100u) << "the 2,000-byte game packet was dropped, the next one read";
    EXPECT_EQ(sender, UserIdOf(2));
    for (int i = 1300; i < 1316; ++i)
        ASSERT_EQ(buffer[i], 0) << "written past the buffer at " << i;
    EXPECT_EQ(SteamNullNetworking_GetSentCount(), 0u) << "no answer to the short or oversized packets";
}

TEST_F(SteamTest, ServerInfoOfTheRightSizeStartsTheTicketAndAuthPassedPingsOnce)
{
    Start();
    const uint64_t server = ServerIdOf(9);
    // Connecting sends the hello at once, before any callback or read, and leaves the link in
    // state 1.
    Wrapper().ConnectToServerId(server);
    EXPECT_EQ(Wrapper().GetServerState(), 1u);
    EXPECT_EQ(CountSent(server, CSteamWrapper::kClientHello), 1u);

    // The server's id follows the four type bytes, at offset 4. The rest stays zero.
    std::vector<uint8_t> info = Message(CSteamWrapper::kServerInfo, 140);
    memcpy(info.data() + 4, &server, 8);
    SteamNullNetworking_Deliver(server, 0, info.data(), 140);
    Drain(Wrapper());
    EXPECT_EQ(Wrapper().GetServerState(), 1u) << "140 bytes: ignored";
    // Growing the vector keeps the first 140 bytes and adds a zero, so the size is the only thing
    // that differs from the ignored packet.
    info.resize(141);
    SteamNullNetworking_Deliver(server, 0, info.data(), 141);
    Drain(Wrapper());
    EXPECT_EQ(Wrapper().GetServerState(), 2u);
    ASSERT_EQ(CountSent(server, CSteamWrapper::kClientAuthTicket), 1u);
    for (uint32_t i = 0; i < SteamNullNetworking_GetSentCount(); ++i)
    {
        if (TypeOf(*SteamNullNetworking_GetSent(i)) == CSteamWrapper::kClientAuthTicket)
        {
            // The ticket message has this one size on the wire, whatever the length of the ticket
            // in it.
            EXPECT_EQ(SteamNullNetworking_GetSent(i)->m_size, 1040u);
        }
    }

    const std::vector<uint8_t> passed = Message(CSteamWrapper::kServerAuthPassed, 8);
    // Both copies wait before the drain, so the second is handled when the state is already 3. It
    // must not send a second ping.
    SteamNullNetworking_Deliver(server, 0, passed.data(), 8);
    SteamNullNetworking_Deliver(server, 0, passed.data(), 8);
    Drain(Wrapper());
    EXPECT_EQ(Wrapper().GetServerState(), 3u);
    EXPECT_EQ(CountSent(server, CSteamWrapper::kClientPing), 1u);

    // The server leaving: back to 0; its later packets are dropped.
    const std::vector<uint8_t> exiting = Message(CSteamWrapper::kServerExiting, 4);
    SteamNullNetworking_Deliver(server, 0, exiting.data(), 4);
    Drain(Wrapper());
    EXPECT_EQ(Wrapper().GetServerState(), 0u);
}

TEST_F(SteamTest, AuthFailedDisconnectsToStateFour)
{
    Start();
    const uint64_t server = ServerIdOf(9);
    Wrapper().ConnectToServerId(server);
    // The refusal comes while the link is still in state 1, before any server info. The client
    // tells the server it is leaving and ends in 4, which keeps a failure apart from the 0 of a
    // link that was closed.
    const std::vector<uint8_t> failed = Message(CSteamWrapper::kServerAuthFailed, 4);
    SteamNullNetworking_Deliver(server, 0, failed.data(), 4);
    Drain(Wrapper());
    EXPECT_EQ(Wrapper().GetServerState(), 4u);
    EXPECT_EQ(CountSent(server, CSteamWrapper::kClientLeaving), 1u);
}

TEST_F(SteamTest, TheHostReachesItsOwnGameServerThroughHelloInfoTicketAndAuthPassed)
{
    Start();
    Wrapper().CreateLobby("Host", 4, 0);
    // The lobby is made asynchronously: its result comes in with the callbacks, and only then is
    // the state 4.
    Wrapper().RunCallbacks();
    ASSERT_EQ(Wrapper().GetLobbyState(), 4u);
    Wrapper().StartGameServer();
    ASSERT_NE(Wrapper().GetGameServer(), nullptr);
    // Each frame lets the callbacks run, then reads the packets for the client side, as the
    // handshake needs several exchanges. The limit of 10 turns a stalled handshake into a failed
    // check instead of a hang.
    for (int frame = 0; frame < 10 && Wrapper().GetServerState() != 3; ++frame)
    {
        Wrapper().RunCallbacks();
        Drain(Wrapper());
    }
    EXPECT_EQ(Wrapper().GetServerState(), 3u);
    const uint64_t server = Wrapper().GetGameServer()->GetSteamID();
    EXPECT_EQ(Wrapper().GetServerSteamId(), server);
    EXPECT_EQ(Wrapper().GetServerPort(), 27015);
    // The server's own view has to agree with the client's state 3.
    EXPECT_TRUE(Wrapper().GetGameServer()->IsClientActive(Wrapper().GetUserId()));
    uint32_t ip = 1;
    uint16_t port = 1;
    // Starts at 0, so a match below can only come from what the lobby holds.
    uint64_t advertised = 0;
    ASSERT_TRUE(
        SteamMatchmaking()->GetLobbyGameServer(Wrapper().GetCurrentLobbyId(), &ip, &port, &advertised));
    EXPECT_EQ(advertised, server);
    // The same "+connect_lobby" text with an id that the wrapper accepts on the command line and
    // in a friend's join request.
    EXPECT_EQ(std::string(SteamFriends()->GetOwnRichPresence("connect")),
              "+connect_lobby " + std::to_string(Wrapper().GetCurrentLobbyId()));
    // Stopping the server also closes the host's own link to it, so the state falls to 0 without a
    // drain.
    Wrapper().StopGameServer();
    EXPECT_EQ(Wrapper().GetServerState(), 0u);
    EXPECT_EQ(Wrapper().GetGameServer(), nullptr);
}

TEST_F(SteamTest, AServerThatFailsItsPingStaysConnectingUntilTheTimeOut)
{
    Start();
    // Only the failed ping is covered here. The next test runs out the 30 seconds, on a connection
    // made by id.
    Wrapper().ConnectToServerAddress(0x0A000001u, 27015);
    EXPECT_EQ(Wrapper().GetServerState(), 1u);
    Wrapper().RunCallbacks(); // the ping fails: still connecting
    EXPECT_EQ(Wrapper().GetServerState(), 1u);
}

TEST_F(SteamTest, AConnectionThatGetsNoAnswerFor30SecondsFailsToStateFour)
{
    static int64_t s_now = 0;
    s_now = 1000000000;
    // The clock counts nanoseconds: 1,000,000 of them make a millisecond. It is replaced before
    // the wrapper starts, so the times it takes all come from the same clock.
    Gap::Core::igTimer::setTimeSource([] { return s_now; });
    Start();
    Wrapper().ConnectToServerId(ServerIdOf(9));
    ASSERT_EQ(Wrapper().GetServerState(), 1u);
    // Exactly 30,000 ms after connecting the link still stands; the one millisecond added below
    // ends it. The limit must be passed, not just reached.
    s_now += 30000ll * 1000000;
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetServerState(), 1u) << "at 30,000 ms not yet";
    s_now += 1000000;
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetServerState(), 4u);
    // The wrapper goes down while the test clock is still in place. The time source is shared by
    // the whole process and has to be given back afterwards.
    Wrapper().Shutdown();
    Gap::Core::igTimer::setTimeSource(nullptr);
}

// A member whose ticket never comes fails its check once the wait is over: the host's
// server drops it once, with one line, and checks it no more.
TEST_F(SteamTest, AMemberWithoutATicketIsDroppedOnceWithOneLine)
{
    static int64_t s_now = 0;
    s_now = 1000000000;
    Gap::Core::igTimer::setTimeSource([] { return s_now; });
    static std::string s_lines;
    s_lines.clear();
    core::SetErrorSink([](const char* text) { s_lines += text; });
    Start();
    Wrapper().CreateLobby("Host", 4, 0);
    Wrapper().RunCallbacks();
    Wrapper().StartGameServer();
    ASSERT_NE(Wrapper().GetGameServer(), nullptr);
    ASSERT_NE(Wrapper().GetAuthSet(), nullptr);
    // User 77 is put in slot 1 by hand and never sends anything, so only the passing of time can
    // settle the check.
    ASSERT_TRUE(Wrapper().GetAuthSet()->StartAuthPlayer(1, UserIdOf(77), true));
    // Forty steps of one second. The loop goes on after the member is dropped, so a drop repeated
    // each frame would show as more than one line.
    for (int second = 0; second < 40; ++second)
    {
        s_now += 1000ll * 1000000;
        Wrapper().RunCallbacks();
    }
    EXPECT_EQ(Wrapper().GetAuthSet()->GetPlayer(1), nullptr);
    size_t lines = 0;
    // Counts the matches: each search starts one character after the last find, so a match is
    // never counted twice.
    for (size_t at = 0; (at = s_lines.find("failed authentication", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 1u) << s_lines;
    // The server and the wrapper stop first, while the sink and the clock they may still use are
    // in place.
    Wrapper().StopGameServer();
    Wrapper().Shutdown();
    core::SetErrorSink(nullptr);
    Gap::Core::igTimer::setTimeSource(nullptr);
}
