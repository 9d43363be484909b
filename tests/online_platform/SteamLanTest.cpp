// The wrapper over the LAN backend: two processes on loopback, the identities of the
// sample settings file, a lobby with data keys found through number filters and joined,
// packets on both channels, both clients reaching the host's game server, forged senders
// dropped, statistics and remote files written whole; and the lobby join's time-out.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <enet/enet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "SteamFixture.h"
#include "gap/Core.h"
#include "online/net/GameServer.h"
#include "steam/SteamLanWire.h"
#include "support/FreePort.h"

namespace
{
constexpr uint32_t kAlpha = 101, kBeta = 102;
constexpr uint32_t kGameTag = 0x47414D45; // "GAME": a numbered test packet on channel 1
constexpr uint32_t kForgedTag = 0x46524745;
constexpr int kReliableCount = 20;

// A directory port of this test's own, so that runs side by side do not meet.
uint16_t TestPort()
{
    static const uint16_t port = uint16_t(testsupport::FreeDirectoryPortForThisProcess());
    return port;
}

void UseIdentity(const char* identity, uint16_t port)
{
    setenv("QZT_STEAM_SETTINGS", QZT_SOURCE_DIR "/platform/steam/lan_two_identities.ini", 1);
    setenv("QZT_STEAM_IDENTITY", identity, 1);
    unsetenv("QZT_STEAM_NAME");
    const std::string directory = "127.0.0.1:" + std::to_string(port);
    setenv("QZT_STEAM_DIRECTORY", directory.c_str(), 1);
}

void Forget()
{
    for (const char* name :
         {"QZT_STEAM_SETTINGS", "QZT_STEAM_IDENTITY", "QZT_STEAM_DIRECTORY", "QZT_STEAM_BACKEND"})
        unsetenv(name);
}

struct SPeerState
{
    std::vector<uint32_t> m_numbers; // reliable numbered packets, in arrival order
    uint32_t m_unreliable = 0;
    uint32_t m_forged = 0;
};

// One frame: callbacks, then every waiting packet.
void Frame(CSteamWrapper& w, SPeerState& state)
{
    w.RunCallbacks();
    for (int n = 0; n < 64; ++n)
    {
        uint8_t buffer[4096];
        uint32_t size = sizeof(buffer);
        uint64_t from = 0;
        if (!w.ReceivePackets(buffer, size, from) || size == 0) break;
        uint32_t tag = 0, number = 0, reliable = 0;
        if (size < 12) continue;
        memcpy(&tag, buffer, 4);
        memcpy(&number, buffer + 4, 4);
        memcpy(&reliable, buffer + 8, 4);
        if (tag == kForgedTag) ++state.m_forged;
        if (tag != kGameTag) continue;
        if (reliable)
            state.m_numbers.push_back(number);
        else
            ++state.m_unreliable;
    }
    usleep(2000);
}

template <class Pred> bool Until(CSteamWrapper& w, SPeerState& state, Pred pred, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 3)
    {
        if (pred()) return true;
        Frame(w, state);
    }
    return pred();
}

void SendNumbered(CSteamWrapper& w, uint64_t target)
{
    for (uint32_t i = 0; i < uint32_t(kReliableCount); ++i)
    {
        uint8_t packet[300] = {};
        const uint32_t reliable = 1;
        memcpy(packet, &kGameTag, 4);
        memcpy(packet + 4, &i, 4);
        memcpy(packet + 8, &reliable, 4);
        w.SendPacket(target, packet, sizeof(packet), 1, true);
    }
    for (uint32_t i = 0; i < 5; ++i)
    {
        uint8_t packet[64] = {};
        memcpy(packet, &kGameTag, 4);
        memcpy(packet + 4, &i, 4);
        w.SendPacket(target, packet, sizeof(packet), 1, false);
    }
}

bool InOrder(const std::vector<uint32_t>& numbers)
{
    if (numbers.size() != size_t(kReliableCount)) return false;
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != i) return false;
    return true;
}

uint64_t g_pingReplyFrom = 0;
std::string g_debugText;

// The second copy: finds the lobby by its number filter, joins it, reaches the game
// server, pings and exchanges packets with the host and tries a forged sender. Its exit
// status is the first step that failed (0: all passed).
int RunBeta(uint16_t port)
{
    // The host starts first and holds the directory.
    usleep(300000);
    UseIdentity("beta", port);
    CSteamWrapper& w = GetSteamWrapper();
    SPeerState state;
    if (!w.Init()) return 1;
    if (!Until(w, state, [&] { return w.AreStatsValid(); })) return 2;
    if (std::string(w.GetPersonaName()) != "Beta" || w.GetUserId() != UserIdOf(kBeta)) return 3;

    // The host's number finds its lobby (once it is made); another number finds none.
    uint64_t lobby = 0;
    for (int attempt = 0; attempt < 100 && !lobby; ++attempt)
    {
        w.AddLobbyNumberFilter("mode", 8);
        w.RequestLobbyList();
        if (!Until(
                w, state, [&] { return w.TakeLobbyListChanged(); }, 3000) ||
            w.GetLobbyCount() != 0)
            return 7;
        w.AddLobbyNumberFilter("mode", 7);
        w.RequestLobbyList();
        if (!Until(
                w, state, [&] { return w.TakeLobbyListChanged(); }, 3000))
            return 4;
        if (w.GetLobbyCount() > 0) lobby = w.GetLobbyByIndex(0)->m_uLobbyId;
        if (!lobby)
            Until(
                w, state, [] { return false; }, 100);
    }
    if (!lobby) return 5;
    if (std::string(w.GetLobbyByIndex(0)->m_szName) != "Alpha's game") return 6;

    w.JoinLobby(lobby);
    if (!Until(w, state, [&] { return w.GetLobbyState() == 4; })) return 8;
    char zone[64] = {};
    if (!w.GetCurrentLobbyString("zone", zone, sizeof(zone)) || std::string(zone) != "demo_zone") return 9;
    const SLobbyRecord* record = w.GetCurrentLobby();
    if (!Until(w, state, [&] { return record && record->m_members[1].m_bPresent; })) return 10;
    if (record->m_members[0].m_uId != UserIdOf(kAlpha) ||
        std::string(record->m_members[0].m_szName) != "Alpha" ||
        record->m_members[1].m_uId != UserIdOf(kBeta))
        return 11;

    // The host's game server: hello, information, the ticket, passed.
    if (!Until(w, state, [&] { return w.GetServerState() == 3; })) return 12;
    if (w.GetServerSteamId() != ServerIdOf(kAlpha)) return 13;

    // Channel 0: a peer ping is answered by the host's wrapper.
    SetPingReplyHook([](uint64_t sender) { g_pingReplyFrom = sender; });
    const uint32_t ping = CSteamWrapper::kPeerPing;
    w.SendPacket(UserIdOf(kAlpha), &ping, 4, 0, true);
    if (!Until(w, state, [] { return g_pingReplyFrom == UserIdOf(kAlpha); })) return 14;
    SetPingReplyHook(nullptr);

    // A packet claiming another sender goes out over the real link first; then the
    // numbered ones.
    uint8_t forged[16] = {};
    memcpy(forged, &kForgedTag, 4);
    if (!SteamLan_SendForged(UserIdOf(kAlpha), UserIdOf(555), 1, forged, sizeof(forged))) return 15;
    SendNumbered(w, UserIdOf(kAlpha));
    if (!Until(w, state, [&] { return state.m_numbers.size() >= size_t(kReliableCount); })) return 16;
    if (!InOrder(state.m_numbers)) return 17;
    // The host's directory starts again and knows the lobby (and this copy in it) again:
    // the host's next data change reaches this copy.
    const auto restarted = [&]
    {
        char after[16] = {};
        return w.GetCurrentLobbyString("after", after, sizeof(after)) && std::string(after) == "restart";
    };
    if (!Until(w, state, restarted, 15000)) return 18;
    // Stay until the host has all of ours and leaves.
    Until(
        w, state, [&] { return w.GetLobbyOwner(lobby) == UserIdOf(kBeta); }, 8000);
    w.LeaveLobby(lobby);
    w.Shutdown();
    return 0;
}

// A directory datagram sent from a socket of its own, claiming an identity.
void SendForgedDirectory(uint16_t port, uint64_t claimed, uint64_t lobby)
{
    uint8_t buffer[256];
    steamlan::CWriter writer(buffer, sizeof(buffer));
    steamlan::WriteHeader(writer, steamlan::kSetData, 0, claimed);
    writer.U64(lobby);
    writer.Text("zone", steamlan::kKeySize);
    writer.Text("forged", steamlan::kValueSize);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7F000001u);
    to.sin_port = htons(port);
    sendto(s, buffer, writer.Size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    close(s);
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
} // namespace

TEST_F(SteamTest, TwoCopiesOnLoopbackShareALobbyPacketsAndTheHostsGameServer)
{
    const uint16_t port = TestPort();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const int step = RunBeta(port);
        if (step) fprintf(stderr, "second copy: step %d failed\n", step);
        _exit(step);
    }
    // The second copy does not outlive the test, whatever fails.
    struct SReap
    {
        pid_t m_child;
        int m_status = -1;
        bool m_reaped = false;
        int Wait()
        {
            if (!m_reaped && waitpid(m_child, &m_status, 0) == m_child) m_reaped = true;
            return m_status;
        }
        ~SReap()
        {
            if (m_reaped) return;
            kill(m_child, SIGKILL);
            Wait();
        }
    } reap{child};

    UseIdentity("alpha", port);
    CSteamWrapper& w = Wrapper();
    SPeerState state;
    ASSERT_TRUE(w.Init());
    EXPECT_TRUE(SteamLan_IsDirectoryHolder());
    ASSERT_TRUE(Until(w, state, [&] { return w.AreStatsValid(); }));
    EXPECT_EQ(w.GetUserId(), UserIdOf(kAlpha));
    EXPECT_STREQ(w.GetPersonaName(), "Alpha");

    w.CreateLobby("Alpha's game", 4, 0); // public
    ASSERT_TRUE(Until(w, state, [&] { return w.GetLobbyState() == 4; }));
    EXPECT_TRUE(w.SetLobbyNumber("mode", 7));
    EXPECT_TRUE(w.SetLobbyString("zone", "demo_zone"));
    w.StartGameServer();
    ASSERT_TRUE(Until(w, state, [&] { return w.GetServerState() == 3; })) << "the host's own client";

    const SLobbyRecord* record = w.GetCurrentLobby();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(Until(
        w, state, [&] { return record->m_members[1].m_bPresent; }, 20000));
    EXPECT_EQ(record->m_members[1].m_uId, UserIdOf(kBeta));
    EXPECT_STREQ(record->m_members[1].m_szName, "Beta");

    // The other copy's numbered packets arrive in order; the forged one does not arrive.
    ASSERT_TRUE(Until(
        w, state, [&] { return state.m_numbers.size() >= size_t(kReliableCount); }, 20000));
    EXPECT_TRUE(InOrder(state.m_numbers));
    EXPECT_GE(state.m_unreliable, 1u);
    EXPECT_EQ(state.m_forged, 0u);
    EXPECT_GE(SteamLan_GetDroppedCount(), 1u);
    CGameServer* server = w.GetGameServer();
    ASSERT_NE(server, nullptr);
    SendNumbered(w, UserIdOf(kBeta));

    // A directory request claiming this copy's identity from another address changes nothing.
    SendForgedDirectory(port, UserIdOf(kAlpha), w.GetCurrentLobbyId());
    Until(
        w, state, [] { return false; }, 300);
    char zone[64] = {};
    EXPECT_TRUE(w.GetCurrentLobbyString("zone", zone, sizeof(zone)));
    EXPECT_STREQ(zone, "demo_zone");

    // Statistics and remote files are files of this identity's folder, written whole.
    w.UnlockAchievement("FIRST_STEPS");
    Until(
        w, state, [&] { return !w.IsStatsStorePending(); }, 2000);
    const std::string folder = m_folder + "/lan-101";
    FILE* stats = fopen((folder + "/stats.txt").c_str(), "r");
    ASSERT_NE(stats, nullptr);
    char line[128] = {};
    EXPECT_NE(fgets(line, sizeof(line), stats), nullptr);
    fclose(stats);
    EXPECT_STREQ(line, "ACHIEVEMENT_FIRST_STEPS\n");
    EXPECT_FALSE(Exists(folder + "/stats.txt.tmp"));
    const char save[] = "slot zero";
    EXPECT_TRUE(w.CloudFileWrite("save0.dat", save, sizeof(save)));
    char back[sizeof(save)] = {};
    EXPECT_TRUE(w.CloudFileRead("save0.dat", back, sizeof(back)));
    EXPECT_STREQ(back, save);
    EXPECT_FALSE(w.CloudFileWrite("../escape", save, sizeof(save)));
    EXPECT_FALSE(Exists(folder + "/remote/save0.dat.tmp"));

    // The directory starts again (as when its holder quits and another copy takes it):
    // the lobby is given back by its owner, and its member is in it again.
    ASSERT_TRUE(SteamLan_IsDirectoryHolder());
    steamlan::DirectoryStop();
    ASSERT_TRUE(steamlan::DirectoryStart(0x7F000001u, port, false));
    const auto never = [] { return false; };
    Until(w, state, never, 3000);
    EXPECT_EQ(w.GetLobbyMemberCount(0), 2);
    EXPECT_TRUE(w.SetLobbyString("after", "restart"));

    // Let the other copy finish, then leave.
    Until(w, state, never, 1500);
    w.LeaveLobby(w.GetCurrentLobbyId());
    for (int n = 0; n < 50; ++n)
        Frame(w, state);
    const int status = reap.Wait();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step of the second copy that failed";
    w.Shutdown();
    Forget();
}

TEST_F(SteamTest, ALobbyJoinWithNoAnswerFailsAfter30Seconds)
{
    // The directory's port is held by a socket that never answers.
    const uint16_t port = TestPort();
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001u);
    at.sin_port = htons(port);
    ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&at), sizeof(at)), 0);
    static int64_t s_now = 0;
    s_now = 1000000000;
    Gap::Core::igTimer::setTimeSource([] { return s_now; });
    UseIdentity("alpha", port);
    ASSERT_TRUE(Wrapper().Init());
    EXPECT_FALSE(SteamLan_IsDirectoryHolder());
    Wrapper().JoinLobby(LobbyId(77));
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetLobbyState(), 2u);
    s_now += 30000ll * 1000000;
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetLobbyState(), 2u) << "at 30,000 ms not yet";
    s_now += 1000000;
    Wrapper().RunCallbacks();
    EXPECT_EQ(Wrapper().GetLobbyState(), 5u);
    Wrapper().Shutdown();
    Gap::Core::igTimer::setTimeSource(nullptr);
    close(silent);
    Forget();
}

TEST_F(SteamTest, AnUnknownBackendOrIdentityRefusesStartUp)
{
    setenv("QZT_STEAM_BACKEND", "carrier-pigeon", 1);
    EXPECT_FALSE(Wrapper().Init());
    unsetenv("QZT_STEAM_BACKEND");
    UseIdentity("omega", TestPort());
    EXPECT_FALSE(Wrapper().Init());
    Forget();
    EXPECT_TRUE(Wrapper().Init()) << "the null backend again";
}

TEST_F(SteamTest, ALinkClaimingAnIdentityTheDirectoryDoesNotHoldThereIsRefused)
{
    UseIdentity("alpha", TestPort());
    CSteamWrapper& w = Wrapper();
    SPeerState state;
    ASSERT_TRUE(w.Init());
    ASSERT_TRUE(Until(w, state, [&] { return w.AreStatsValid(); }));
    ASSERT_NE(SteamLan_GetLinkPort(), 0u);
    const uint32_t droppedBefore = SteamLan_GetDroppedCount();
    g_debugText.clear();
    os::SetDebugOutputSink([](const char* text) { g_debugText += text; });

    // A raw link that says it is account 102 (who never registered) and sends as that user.
    ENetHost* raw = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = SteamLan_GetLinkPort();
    ENetPeer* peer = enet_host_connect(raw, &to, 2, kBeta);
    ASSERT_NE(peer, nullptr);
    bool sent = false;
    for (int n = 0; n < 2000 && SteamLan_GetDroppedCount() == droppedBefore; ++n)
    {
        ENetEvent event;
        while (enet_host_service(raw, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_CONNECT && !sent)
            {
                uint8_t packet[16 + 12] = {};
                const uint64_t from = UserIdOf(kBeta), target = UserIdOf(kAlpha);
                memcpy(packet, &from, 8);
                memcpy(packet + 8, &target, 8);
                memcpy(packet + 16, &kGameTag, 4);
                enet_peer_send(peer, 1,
                               enet_packet_create(packet, sizeof(packet), ENET_PACKET_FLAG_RELIABLE));
                sent = true;
            }
        Frame(w, state);
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(SteamLan_GetDroppedCount(), droppedBefore + 1);
    EXPECT_NE(g_debugText.find("P2P:: refused a link whose claimed identity the directory does not know\n"),
              std::string::npos)
        << g_debugText;
    os::SetDebugOutputSink(nullptr);
    for (int n = 0; n < 20; ++n)
        Frame(w, state);
    EXPECT_TRUE(state.m_numbers.empty());
    EXPECT_EQ(state.m_unreliable, 0u);
    enet_host_destroy(raw);
    w.Shutdown();
    Forget();
}

TEST_F(SteamTest, OnTheLanATicketCountsOnceAndOnlyFromItsOwnUsersLink)
{
    UseIdentity("alpha", TestPort());
    ASSERT_TRUE(Wrapper().Init());
    ISteamUser* user = SteamUser();
    ASSERT_NE(user, nullptr);
    uint8_t own[64];
    uint32_t length = 0;
    ASSERT_NE(user->GetAuthSessionTicket(own, sizeof(own), &length), k_HAuthTicketInvalid);
    EXPECT_EQ(user->BeginAuthSession(own, int32_t(length), UserIdOf(kAlpha)), 0);
    EXPECT_NE(user->BeginAuthSession(own, int32_t(length), UserIdOf(kAlpha)), 0) << "used once already";
    EXPECT_NE(user->BeginAuthSession(own, int32_t(length), UserIdOf(kBeta)), 0) << "names another user";

    // A well-formed ticket of a user with no link to this copy.
    uint8_t other[16];
    const uint32_t magic = 0x4B545A51, serial = 9;
    const uint64_t owner = UserIdOf(kBeta);
    memcpy(other, &magic, 4);
    memcpy(other + 4, &owner, 8);
    memcpy(other + 12, &serial, 4);
    EXPECT_NE(user->BeginAuthSession(other, sizeof(other), UserIdOf(kBeta)), 0);
    Wrapper().Shutdown();
    Forget();
}

TEST_F(SteamTest, ALobbyAskedForBeforeAnyDirectoryRunsIsMadeOnceThisCopyTakesTheDirectory)
{
    // The port is held by a socket that never answers, then let go.
    const uint16_t port = TestPort();
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001u);
    at.sin_port = htons(port);
    ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&at), sizeof(at)), 0);
    UseIdentity("alpha", port);
    CSteamWrapper& w = Wrapper();
    SPeerState state;
    ASSERT_TRUE(w.Init());
    w.CreateLobby("", 4, 0);
    for (int n = 0; n < 20; ++n)
        Frame(w, state);
    EXPECT_EQ(w.GetLobbyState(), 1u) << "no directory yet";
    close(silent);
    ASSERT_TRUE(Until(
        w, state, [&] { return w.GetLobbyState() == 4; }, 5000));
    EXPECT_TRUE(SteamLan_IsDirectoryHolder());
    EXPECT_EQ(w.GetLobbyMemberCount(0), 1);
    w.Shutdown();
    Forget();
}

TEST_F(SteamTest, APingOfAnAddressALobbyNamesForItsGameServerFindsThatServer)
{
    UseIdentity("alpha", TestPort());
    CSteamWrapper& w = Wrapper();
    SPeerState state;
    ASSERT_TRUE(w.Init());
    w.CreateLobby("", 4, 0);
    ASSERT_TRUE(Until(w, state, [&] { return w.GetLobbyState() == 4; }));
    SteamMatchmaking()->SetLobbyGameServer(w.GetCurrentLobbyId(), 0x0A000005u, 27015, ServerIdOf(9));
    uint32_t ip = 0;
    ASSERT_TRUE(Until(w, state,
                      [&] {
                          return SteamMatchmaking()->GetLobbyGameServer(w.GetCurrentLobbyId(), &ip, nullptr,
                                                                        nullptr);
                      }));
    EXPECT_EQ(ip, 0x0A000005u);
    // The lobby's server id is tried first: nobody is registered under it.
    ASSERT_TRUE(Until(w, state, [&] { return w.GetServerState() == 4; }));
    w.DisconnectFromServer();

    w.ConnectToServerAddress(0x0A000006u, 27015); // nobody there
    Frame(w, state);
    EXPECT_EQ(w.GetServerSteamId(), 0u);
    w.ConnectToServerAddress(0x0A000005u, 27015);
    Frame(w, state);
    EXPECT_EQ(w.GetServerSteamId(), ServerIdOf(9));
    EXPECT_EQ(w.GetServerState(), 1u);
    w.Shutdown();
    Forget();
}

// Registrations of many identities from one address (a script faking accounts) stop at a
// few, so the directory keeps places for real copies, which register from their own.
TEST(LanDirectoryTest, OneAddressRegistersOnlyAFewIdentitiesAndAnotherStillRegisters)
{
    constexpr uint32_t kIp = 0x7F000009u; // 127.0.0.9
    auto hello = [](uint64_t id, uint16_t port)
    {
        uint8_t datagram[128];
        steamlan::CWriter w(datagram, sizeof(datagram));
        steamlan::WriteHeader(w, steamlan::kHello, 0, id);
        w.U16(5000);
        w.Text("Fake", steamlan::kNameSize);
        steamlan::DirectoryFeed(datagram, w.Size(), kIp, port, 1);
    };
    int held = 0;
    for (uint32_t account = 0; account < 31; ++account)
        hello(UserIdOf(9000 + account), 40000);
    for (uint32_t account = 0; account < 31; ++account)
        held += steamlan::DirectoryHolds(UserIdOf(9000 + account)) ? 1 : 0;
    EXPECT_EQ(held, 2);
    hello(UserIdOf(9500), 40001);
    EXPECT_TRUE(steamlan::DirectoryHolds(UserIdOf(9500))) << "a copy at its own address registers";
}
