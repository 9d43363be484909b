// The LAN backend's lobby directory on its own: a test socket plays the copies and reads
// the directory's answers. Registration and forged senders, lobby creation limits, owner
// rights, list filters, malformed datagrams and the expiry of silent copies.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "steam/Steam.h"
#include "steam/SteamLanWire.h"
#include "support/FreePort.h"

using namespace steamlan;

namespace
{
constexpr uint32_t kLoopback = 0x7F000001u;

uint64_t User(uint32_t account)
{
    return (1ull << 56) | (1ull << 52) | (1ull << 32) | account;
}

// A copy's socket: sends requests to the directory and reads what comes back.
class CCopy
{
  public:
    CCopy()
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(kLoopback);
        bind(m_socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at));
        timeval wait{0, 20000};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~CCopy() { close(m_socket); }
    // A request after the hello goes with the token of this copy's registration, as a
    // copy of the backend sends it (the answers that came before are read first).
    void Send(uint16_t port, const std::vector<uint8_t>& data)
    {
        if (data.size() > 4 && data[4] == kHello)
        {
            SendRaw(port, data);
            return;
        }
        Read();
        SendWithToken(port, data, m_token);
    }
    void SendWithToken(uint16_t port, std::vector<uint8_t> data, uint64_t token) const
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&token);
        data.insert(data.end(), bytes, bytes + kTokenSize);
        SendRaw(port, data);
    }
    // The types of the answers waiting, in order; the last state seen is kept.
    std::vector<uint8_t> Answers()
    {
        Read();
        std::vector<uint8_t> types;
        for (const std::vector<uint8_t>& datagram : m_held)
        {
            const uint8_t* buffer = datagram.data();
            types.push_back(buffer[4]);
            CReader r(buffer, datagram.size());
            r.U32();
            r.U8();
            r.U64();
            r.U64();
            if (buffer[4] == kState) ReadLobby(r, m_lastState);
            if (buffer[4] == kCreated)
            {
                m_lastResult = r.I32();
                m_lastLobby = r.U64();
            }
            if (buffer[4] == kListEnd) m_lastCount = r.U32();
        }
        m_held.clear();
        return types;
    }
    SLanLobby m_lastState{};
    int32_t m_lastResult = 0;
    uint64_t m_lastLobby = 0;
    uint32_t m_lastCount = 0;
    uint64_t m_token = 0; // from the last hello answer

  private:
    void SendRaw(uint16_t port, const std::vector<uint8_t>& data) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(kLoopback);
        to.sin_port = htons(port);
        sendto(m_socket, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    // Takes the waiting answers; a hello answer's token is kept.
    void Read()
    {
        uint8_t buffer[kMaxDatagram];
        ssize_t got;
        while ((got = recv(m_socket, buffer, sizeof(buffer), 0)) > 0)
        {
            if (size_t(got) < kHeaderSize) continue;
            m_held.emplace_back(buffer, buffer + got);
            if (buffer[4] == kHelloAck && size_t(got) == kHeaderSize + 4 + kTokenSize)
                std::memcpy(&m_token, buffer + kHeaderSize + 4, kTokenSize);
        }
    }
    int m_socket = -1;
    std::vector<std::vector<uint8_t>> m_held;
};

struct SMessage
{
    std::vector<uint8_t> m_bytes = std::vector<uint8_t>(kMaxDatagram);
    CWriter m_writer{m_bytes.data(), m_bytes.size()};
    SMessage(uint8_t type, uint64_t sender, uint64_t call = 0) { WriteHeader(m_writer, type, call, sender); }
    std::vector<uint8_t> Bytes() const
    {
        return std::vector<uint8_t>(m_bytes.begin(), m_bytes.begin() + long(m_writer.Size()));
    }
};

std::vector<uint8_t> Hello(uint64_t user, const char* name)
{
    SMessage m(kHello, user);
    m.m_writer.U16(5000);
    m.m_writer.Text(name, kNameSize);
    return m.Bytes();
}

// A create request; each one a call of its own unless the call is given.
std::vector<uint8_t> Create(uint64_t user, int32_t type, int32_t limit, uint64_t call = 0)
{
    static uint64_t s_call = 100;
    SMessage m(kCreate, user, call ? call : ++s_call);
    m.m_writer.I32(type);
    m.m_writer.I32(limit);
    return m.Bytes();
}

std::vector<uint8_t> SetData(uint64_t user, uint64_t lobby, const char* key, const char* value)
{
    SMessage m(kSetData, user);
    m.m_writer.U64(lobby);
    m.m_writer.Text(key, kKeySize);
    m.m_writer.Text(value, kValueSize);
    return m.Bytes();
}

// A list request with one numeric filter.
std::vector<uint8_t> ListNumber(uint64_t user, const char* key, int32_t value, int32_t comparison)
{
    SMessage m(kList, user, 12);
    m.m_writer.U8(1);
    m.m_writer.U8(1);
    m.m_writer.I32(comparison);
    m.m_writer.Text(key, kKeySize);
    m.m_writer.I32(value);
    return m.Bytes();
}

class SteamLanDirectoryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_port = uint16_t(testsupport::FreeDirectoryPortForThisProcess());
        ASSERT_TRUE(DirectoryStart(kLoopback, m_port, false));
    }
    void TearDown() override { DirectoryStop(); }
    // Lets the directory read what was sent, at a time of the test's choosing.
    void Pump(uint64_t now = 1000)
    {
        usleep(2000);
        DirectoryPump(now);
    }
    uint16_t m_port = 0;
};
} // namespace

TEST_F(SteamLanDirectoryTest, AnIdentityBelongsToTheAddressThatRegisteredItUntilItFallsSilent)
{
    CCopy ann, mallory;
    ann.Send(m_port, Hello(User(1), "Ann"));
    Pump();
    EXPECT_EQ(ann.Answers(), std::vector<uint8_t>{kHelloAck});

    // Another address claiming the same identity, and a request from one never registered.
    mallory.Send(m_port, Hello(User(1), "Ann"));
    mallory.Send(m_port, Create(User(1), k_ELobbyTypePublic, 4));
    mallory.Send(m_port, Create(User(2), k_ELobbyTypePublic, 4));
    Pump();
    EXPECT_TRUE(mallory.Answers().empty());
    EXPECT_TRUE(ann.Answers().empty()) << "no lobby was made in Ann's name";

    // From Ann's own address, a request without the token her hello's answer gave her
    // is not hers; a hello again keeps the token.
    ASSERT_NE(ann.m_token, 0u);
    const uint64_t token = ann.m_token;
    ann.SendWithToken(m_port, Create(User(1), k_ELobbyTypePublic, 4), token + 1);
    ann.SendWithToken(m_port, Create(User(1), k_ELobbyTypePublic, 4), 0);
    Pump();
    EXPECT_TRUE(ann.Answers().empty());
    ann.Send(m_port, Hello(User(1), "Ann"));
    Pump();
    EXPECT_EQ(ann.Answers(), std::vector<uint8_t>{kHelloAck});
    EXPECT_EQ(ann.m_token, token);
    ann.Send(m_port, Create(User(1), k_ELobbyTypePublic, 4));
    Pump();
    EXPECT_EQ(ann.Answers(), (std::vector<uint8_t>{kState, kCreated}));

    // Ten silent seconds later the identity is free again.
    Pump(1000 + kPeerExpiryMs + 1);
    mallory.Send(m_port, Hello(User(1), "Mal"));
    Pump(1000 + kPeerExpiryMs + 2);
    EXPECT_EQ(mallory.Answers(), std::vector<uint8_t>{kHelloAck});
    EXPECT_NE(mallory.m_token, token) << "a new registration, a new token";
}

TEST_F(SteamLanDirectoryTest, LobbiesTakeOneToEightMembersAndOnlyTheirOwnerSetsData)
{
    CCopy ann, bo;
    ann.Send(m_port, Hello(User(1), "Ann"));
    bo.Send(m_port, Hello(User(2), "Bo"));
    Pump();
    ann.Answers();
    bo.Answers();

    const struct
    {
        int32_t m_limit;
        int32_t m_result;
    } cases[] = {{0, 2}, {9, 2}, {-1, 2}, {8, 1}, {4, 1}};
    for (const auto& c : cases)
    {
        ann.Send(m_port, Create(User(1), k_ELobbyTypePublic, c.m_limit));
        Pump();
        ann.Answers();
        EXPECT_EQ(ann.m_lastResult, c.m_result) << "limit " << c.m_limit;
    }
    const uint64_t lobby = ann.m_lastLobby;
    ASSERT_NE(lobby, 0u);

    // A request sent again (its answer lost) gets the lobby made for it, not a new one.
    ann.Send(m_port, Create(User(1), k_ELobbyTypePublic, 4, 7));
    Pump();
    ann.Answers();
    const uint64_t first = ann.m_lastLobby;
    ann.Send(m_port, Create(User(1), k_ELobbyTypePublic, 4, 7));
    Pump();
    ann.Answers();
    EXPECT_EQ(ann.m_lastLobby, first);
    EXPECT_NE(first, lobby);

    bo.Send(m_port, SetData(User(2), lobby, "mode", "9"));
    ann.Send(m_port, SetData(User(1), lobby, "mode", "7"));
    Pump();
    EXPECT_EQ(ann.Answers(), std::vector<uint8_t>{kState}) << "one change: the owner's";
    ASSERT_NE(LobbyValue(ann.m_lastState, "mode"), nullptr);
    EXPECT_STREQ(LobbyValue(ann.m_lastState, "mode"), "7");
    EXPECT_TRUE(bo.Answers().empty());
}

TEST_F(SteamLanDirectoryTest, ListsMatchNumberFiltersAndSkipPrivateAndFullLobbies)
{
    CCopy ann, bo;
    ann.Send(m_port, Hello(User(1), "Ann"));
    bo.Send(m_port, Hello(User(2), "Bo"));
    Pump();
    const struct
    {
        int32_t m_type;
        int32_t m_limit;
        const char* m_mode;
    } lobbies[] = {{k_ELobbyTypePublic, 4, "3"},
                   {k_ELobbyTypePublic, 4, "7"},
                   {k_ELobbyTypePrivate, 4, "7"},
                   {k_ELobbyTypePublic, 1, "7"}};
    for (const auto& l : lobbies)
    {
        ann.Send(m_port, Create(User(1), l.m_type, l.m_limit));
        Pump();
        ann.Answers();
        ann.Send(m_port, SetData(User(1), ann.m_lastLobby, "mode", l.m_mode));
    }
    Pump();
    const struct
    {
        int32_t m_value;
        int32_t m_comparison;
        uint32_t m_found;
    } filters[] = {{7, k_ELobbyComparisonEqual, 1},
                   {5, k_ELobbyComparisonGreaterThan, 1},
                   {5, k_ELobbyComparisonLessThan, 1},
                   {3, k_ELobbyComparisonEqualToOrGreaterThan, 2},
                   {3, k_ELobbyComparisonNotEqual, 1},
                   {8, k_ELobbyComparisonEqual, 0},
                   {7, 42, 0}};
    for (const auto& f : filters)
    {
        bo.Answers();
        bo.Send(m_port, ListNumber(User(2), "mode", f.m_value, f.m_comparison));
        Pump();
        bo.m_lastCount = 99;
        bo.Answers();
        EXPECT_EQ(bo.m_lastCount, f.m_found) << f.m_value << " comparison " << f.m_comparison;
    }
}

TEST_F(SteamLanDirectoryTest, MalformedDatagramsAreDroppedWithoutAnAnswer)
{
    CCopy ann;
    ann.Send(m_port, Hello(User(1), "Ann"));
    Pump();
    ann.Send(m_port, Create(User(1), k_ELobbyTypePublic, 4));
    Pump();
    ann.Answers();
    const uint64_t lobby = ann.m_lastLobby;
    ASSERT_NE(lobby, 0u);

    std::vector<std::vector<uint8_t>> bad;
    const std::vector<uint8_t> good = SetData(User(1), lobby, "mode", "7");
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1)); // cut short
    bad.push_back(good);
    bad.back().push_back(0); // one byte too many
    bad.push_back(good);
    bad.back()[0] ^= 1; // not the protocol's magic
    bad.push_back({1, 2, 3});
    // A key longer than any key, a text whose length runs past the datagram, and a text
    // holding a zero byte.
    SMessage longKey(kSetData, User(1));
    longKey.m_writer.U64(lobby);
    longKey.m_writer.U16(uint16_t(kKeySize + 10));
    longKey.m_writer.Bytes(std::string(kKeySize + 10, 'k').data(), kKeySize + 10);
    longKey.m_writer.Text("v", kValueSize);
    bad.push_back(longKey.Bytes());
    bad.push_back(good);
    bad.back()[kHeaderSize + 8] = 0xFF;
    bad.back()[kHeaderSize + 9] = 0xFF;
    bad.push_back(good);
    bad.back()[kHeaderSize + 8 + 2 + 1] = 0;
    for (const std::vector<uint8_t>& datagram : bad)
        ann.Send(m_port, datagram);
    Pump();
    EXPECT_TRUE(ann.Answers().empty());
    ann.Send(m_port, good);
    Pump();
    EXPECT_EQ(ann.Answers(), std::vector<uint8_t>{kState}) << "the well-formed request still works";

    // A state with more members than a lobby holds is not a state.
    uint8_t buffer[512];
    CWriter w(buffer, sizeof(buffer));
    w.U64(1);
    w.U64(User(1));
    w.I32(2);
    w.I32(4);
    w.U8(kLobbyMembers + 1);
    CReader r(buffer, w.Size());
    SLanLobby state;
    EXPECT_FALSE(ReadLobby(r, state));
}

TEST_F(SteamLanDirectoryTest, ASilentCopyLeavesItsLobbiesAndTheNextMemberOwnsThem)
{
    CCopy ann, bo;
    ann.Send(m_port, Hello(User(1), "Ann"));
    bo.Send(m_port, Hello(User(2), "Bo"));
    Pump();
    ann.Send(m_port, Create(User(1), k_ELobbyTypePublic, 4));
    Pump();
    ann.Answers();
    SMessage join(kJoin, User(2), 13);
    join.m_writer.U64(ann.m_lastLobby);
    bo.Send(m_port, join.Bytes());
    Pump();
    bo.Answers();
    EXPECT_EQ(bo.m_lastState.m_memberCount, 2);

    // Bo keeps talking; Ann falls silent.
    bo.Send(m_port, Hello(User(2), "Bo"));
    Pump(1000 + kPeerExpiryMs - 1);
    bo.Answers();
    Pump(1000 + kPeerExpiryMs + 1);
    bo.Answers();
    EXPECT_EQ(bo.m_lastState.m_memberCount, 1);
    EXPECT_EQ(bo.m_lastState.m_owner, User(2));
}

TEST_F(SteamLanDirectoryTest, ALobbyIsGivenBackOnlyByItsOwnerAndKeepsTheMembersRegisteredAtTheirAddresses)
{
    CCopy ann, bo;
    ann.Send(m_port, Hello(User(1), "Ann"));
    bo.Send(m_port, Hello(User(2), "Bo"));
    Pump();
    ann.Answers();
    bo.Answers();
    // The lobby as Ann's copy remembers it from a directory that is gone: Bo (registered
    // here, but at the address the test gives), and Cy (not registered here).
    SLanLobby lobby{};
    lobby.m_id = (1ull << 56) | (8ull << 52) | (0x40000ull << 32) | 4242;
    lobby.m_owner = User(1);
    lobby.m_type = k_ELobbyTypePublic;
    lobby.m_limit = 4;
    lobby.m_memberCount = 3;
    lobby.m_members[0] = SLanMember{User(1), kLoopback, 5000, "Ann"};
    lobby.m_members[1] = SLanMember{User(2), kLoopback, 5000, "Bo"};
    lobby.m_members[2] = SLanMember{User(3), kLoopback, 5001, "Cy"};
    SetLobbyValue(lobby, "mode", "7");
    const auto restore = [&](uint64_t sender, const SLanLobby& given)
    {
        SMessage m(kRestore, sender);
        WriteLobby(m.m_writer, given);
        return m.Bytes();
    };

    bo.Send(m_port, restore(User(2), lobby)); // not the owner
    SLanLobby notALobby = lobby;
    notALobby.m_id = User(9);
    ann.Send(m_port, restore(User(1), notALobby));
    Pump();
    EXPECT_TRUE(ann.Answers().empty());
    EXPECT_TRUE(bo.Answers().empty());

    ann.Send(m_port, restore(User(1), lobby));
    Pump();
    EXPECT_EQ(ann.Answers(), std::vector<uint8_t>{kState});
    EXPECT_EQ(bo.Answers(), std::vector<uint8_t>{kState});
    EXPECT_EQ(ann.m_lastState.m_id, lobby.m_id);
    ASSERT_EQ(ann.m_lastState.m_memberCount, 2);
    EXPECT_EQ(ann.m_lastState.m_members[1].m_id, User(2));
    ASSERT_NE(LobbyValue(ann.m_lastState, "mode"), nullptr);
    EXPECT_STREQ(LobbyValue(ann.m_lastState, "mode"), "7");

    // Once known, the lobby is not given back again.
    ann.Send(m_port, restore(User(1), lobby));
    Pump();
    EXPECT_TRUE(ann.Answers().empty());
}
