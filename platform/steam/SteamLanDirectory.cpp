// The LAN backend's lobby directory: one copy on the machine (the first that binds the
// well-known port) keeps every copy's identity and link address, and the lobbies with their
// owner, type, member limit, members, data keys and game server. Each datagram is checked
// for size, sender and range before it acts; one whose sender is not the address that
// identity registered from is dropped.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include "steam/Steam.h"
#include "steam/SteamLanWire.h"
#include "steam/SteamNullState.h"

namespace steamlan
{
namespace
{
struct SPeer
{
    uint64_t m_id;
    uint32_t m_ip; // host order
    uint16_t m_udpPort;
    uint16_t m_linkPort;
    char m_name[kNameSize];
    uint64_t m_lastSeen;
    // The last lobby this copy created and the call that asked: a repeated request gets
    // the same lobby.
    uint64_t m_createCall;
    uint64_t m_createdLobby;
    // Handed back to the registering address only; its later requests carry it.
    uint64_t m_token;
};
constexpr int kMaxPeers = 32;
constexpr int kMaxLobbies = 16;
// A copy registers its user from its own socket (and its game server's identity beside
// it); more identities from one address are refused, so one process cannot fill the
// directory's places.
constexpr int kMaxIdentitiesPerAddress = 2;
// Refusals are counted and written at most once a minute.
constexpr uint64_t kRefusalReportMs = 60000;

int g_socket = -1;
SPeer g_peers[kMaxPeers] = {};
SLanLobby g_lobbies[kMaxLobbies] = {};
uint32_t g_nextLobby = 0;
uint32_t g_instance = 0;
uint32_t g_starts = 0;
uint64_t g_now = 0;
uint32_t g_refused = 0;
uint64_t g_refusalReported = 0;
bool g_refusalEverReported = false;

void CountRefusal()
{
    ++g_refused;
    if (g_refusalEverReported && g_now - g_refusalReported < kRefusalReportMs) return;
    char line[128];
    snprintf(line, sizeof(line),
             "lobby directory: refused %u registrations of more identities from one address", g_refused);
    steamnull::Warn(line);
    g_refused = 0;
    g_refusalReported = g_now;
    g_refusalEverReported = true;
}

int IdentitiesAt(uint32_t ip, uint16_t port)
{
    int n = 0;
    for (const SPeer& peer : g_peers)
        if (peer.m_id && peer.m_ip == ip && peer.m_udpPort == port) ++n;
    return n;
}

// A token nobody can guess from the identity or the time.
uint64_t NewToken()
{
    static uint64_t s_mix = 0;
    uint64_t token = 0;
    if (getrandom(&token, sizeof(token), GRND_NONBLOCK) != ssize_t(sizeof(token)))
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        s_mix += 0x9E3779B97F4A7C15ull ^ uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 32);
        token = s_mix;
        token = (token ^ (token >> 30)) * 0xBF58476D1CE4E5B9ull;
        token = (token ^ (token >> 27)) * 0x94D049BB133111EBull;
        token ^= token >> 31;
    }
    return token ? token : 1;
}

bool IsIndividual(uint64_t id)
{
    return (id >> 56) == 1 && ((id >> 52) & 0xF) == 1 && ((id >> 32) & 0xFFFFF) == 1 && uint32_t(id) != 0;
}

SPeer* FindPeer(uint64_t id)
{
    for (SPeer& peer : g_peers)
        if (peer.m_id && peer.m_id == id) return &peer;
    return nullptr;
}

SLanLobby* FindLobby(uint64_t id)
{
    for (SLanLobby& lobby : g_lobbies)
        if (id && lobby.m_id == id) return &lobby;
    return nullptr;
}

void SendTo(uint32_t ip, uint16_t port, const uint8_t* data, size_t size)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(ip);
    to.sin_port = htons(port);
    sendto(g_socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

void SendToPeer(const SPeer& peer, const CWriter& w, const uint8_t* data)
{
    if (w.Ok()) SendTo(peer.m_ip, peer.m_udpPort, data, w.Size());
}

void SendState(const SPeer& peer, const SLanLobby& lobby, uint64_t call, bool gameCreated)
{
    uint8_t buffer[kMaxDatagram];
    CWriter w(buffer, sizeof(buffer));
    WriteHeader(w, kState, call, 0);
    WriteLobby(w, lobby);
    w.U8(gameCreated ? 1 : 0);
    SendToPeer(peer, w, buffer);
}

// Every member hears the lobby's new state (and so do the extra listeners given).
void Broadcast(const SLanLobby& lobby, bool gameCreated, const SPeer* extra = nullptr)
{
    for (int i = 0; i < lobby.m_memberCount; ++i)
        if (const SPeer* peer = FindPeer(lobby.m_members[i].m_id)) SendState(*peer, lobby, 0, gameCreated);
    if (extra) SendState(*extra, lobby, 0, gameCreated);
}

void RemoveMember(SLanLobby& lobby, uint64_t member)
{
    int at = -1;
    for (int i = 0; i < lobby.m_memberCount; ++i)
        if (lobby.m_members[i].m_id == member) at = i;
    if (at < 0) return;
    for (int i = at + 1; i < lobby.m_memberCount; ++i)
        lobby.m_members[i - 1] = lobby.m_members[i];
    --lobby.m_memberCount;
    if (lobby.m_memberCount == 0)
    {
        lobby = SLanLobby{};
        return;
    }
    // The lobby passes to the longest-standing member left.
    if (lobby.m_owner == member) lobby.m_owner = lobby.m_members[0].m_id;
    Broadcast(lobby, false);
}

void Reply(const SPeer& peer, uint8_t type, uint64_t call, void (*body)(CWriter&, const void*),
           const void* arg)
{
    uint8_t buffer[256];
    CWriter w(buffer, sizeof(buffer));
    WriteHeader(w, type, call, 0);
    if (body) body(w, arg);
    SendToPeer(peer, w, buffer);
}

struct SFilter
{
    uint8_t m_numeric;
    int32_t m_comparison;
    char m_key[kKeySize];
    char m_value[kValueSize];
    int32_t m_number;
};

bool Compare(long long lobbyValue, long long wanted, int32_t comparison)
{
    switch (comparison)
    {
    case k_ELobbyComparisonEqualToOrLessThan:
        return lobbyValue <= wanted;
    case k_ELobbyComparisonLessThan:
        return lobbyValue < wanted;
    case k_ELobbyComparisonEqual:
        return lobbyValue == wanted;
    case k_ELobbyComparisonGreaterThan:
        return lobbyValue > wanted;
    case k_ELobbyComparisonEqualToOrGreaterThan:
        return lobbyValue >= wanted;
    case k_ELobbyComparisonNotEqual:
        return lobbyValue != wanted;
    default:
        return false;
    }
}

bool Matches(const SLanLobby& lobby, const SFilter* filters, int count)
{
    if (lobby.m_type == k_ELobbyTypePrivate || lobby.m_memberCount >= lobby.m_limit) return false;
    for (int f = 0; f < count; ++f)
    {
        const SFilter& filter = filters[f];
        const char* value = LobbyValue(lobby, filter.m_key);
        if (filter.m_numeric)
        {
            if (!value || !*value) return false;
            char* end = nullptr;
            const long long number = strtoll(value, &end, 10);
            if (*end || !Compare(number, filter.m_number, filter.m_comparison)) return false;
        }
        else
        {
            const bool equal = strcmp(value ? value : "", filter.m_value) == 0;
            if (filter.m_comparison == k_ELobbyComparisonNotEqual ? equal : !equal) return false;
        }
    }
    return true;
}

void HandleList(const SPeer& peer, uint64_t call, CReader& r)
{
    SFilter filters[kMaxFilters] = {};
    const uint8_t count = r.U8();
    if (count > kMaxFilters) return;
    for (int f = 0; f < count; ++f)
    {
        filters[f].m_numeric = r.U8();
        filters[f].m_comparison = r.I32();
        r.Text(filters[f].m_key, kKeySize);
        if (filters[f].m_numeric)
            filters[f].m_number = r.I32();
        else
            r.Text(filters[f].m_value, kValueSize);
    }
    if (!r.AtEnd()) return;
    uint32_t found = 0;
    for (const SLanLobby& lobby : g_lobbies)
        if (lobby.m_id && Matches(lobby, filters, count))
        {
            SendState(peer, lobby, call, false);
            ++found;
        }
    Reply(
        peer, kListEnd, call, [](CWriter& w, const void* n) { w.U32(*static_cast<const uint32_t*>(n)); },
        &found);
}

void Handle(const uint8_t* data, size_t size, uint32_t fromIp, uint16_t fromPort)
{
    if (size < kHeaderSize) return;
    // A request after the hello ends with its identity's token, read apart from the body.
    const bool hello = data[4] == kHello;
    if (!hello && size < kHeaderSize + kTokenSize) return;
    uint64_t token = 0;
    if (!hello) memcpy(&token, data + size - kTokenSize, kTokenSize);
    CReader r(data, hello ? size : size - kTokenSize);
    const uint32_t magic = r.U32();
    const uint8_t type = r.U8();
    const uint64_t call = r.U64();
    const uint64_t sender = r.U64();
    if (magic != kMagic || !IsIndividual(sender)) return;
    SPeer* peer = FindPeer(sender);
    const bool sameLink = peer && peer->m_ip == fromIp && peer->m_udpPort == fromPort;
    if (type == kHello)
    {
        const uint16_t linkPort = r.U16();
        char name[kNameSize];
        r.Text(name, sizeof(name));
        if (!r.AtEnd() || linkPort == 0) return;
        // An identity registered from another address that is still alive keeps it.
        if (peer && !sameLink && g_now - peer->m_lastSeen < kPeerExpiryMs) return;
        if (!peer && IdentitiesAt(fromIp, fromPort) >= kMaxIdentitiesPerAddress)
        {
            CountRefusal();
            return;
        }
        if (!peer)
            for (SPeer& slot : g_peers)
                if (!slot.m_id)
                {
                    peer = &slot;
                    break;
                }
        if (!peer) return;
        const bool same = sameLink;
        const SPeer kept = peer->m_id ? *peer : SPeer{};
        *peer = SPeer{sender,
                      fromIp,
                      fromPort,
                      linkPort,
                      {},
                      g_now,
                      same ? kept.m_createCall : 0,
                      same ? kept.m_createdLobby : 0,
                      same && kept.m_token ? kept.m_token : NewToken()};
        CopyCut(peer->m_name, sizeof(peer->m_name), name);
        Reply(
            *peer, kHelloAck, 0,
            [](CWriter& w, const void* registered)
            {
                w.U32(g_instance);
                w.U64(static_cast<const SPeer*>(registered)->m_token);
            },
            peer);
        return;
    }
    if (!sameLink) return; // a claimed sender that is not the link it came from
    if (token != peer->m_token) return; // nor one that never got the hello's answer
    peer->m_lastSeen = g_now;
    switch (type)
    {
    case kCreate:
    {
        const int32_t lobbyType = r.I32();
        const int32_t limit = r.I32();
        if (!r.AtEnd()) return;
        SLanLobby* lobby = nullptr;
        if (call && call == peer->m_createCall)
        {
            // The same request again (its answer was lost): the lobby made for it.
            if (const SLanLobby* made = FindLobby(peer->m_createdLobby))
            {
                SendState(*peer, *made, 0, false);
                const struct
                {
                    int32_t m_result;
                    uint64_t m_lobby;
                } again{1, made->m_id};
                Reply(
                    *peer, kCreated, call,
                    [](CWriter& w, const void* c)
                    {
                        const auto* result = static_cast<const decltype(again)*>(c);
                        w.I32(result->m_result);
                        w.U64(result->m_lobby);
                    },
                    &again);
            }
            return;
        }
        if (limit >= 1 && limit <= kLobbyMembers && lobbyType >= 0 && lobbyType <= 3)
            for (SLanLobby& slot : g_lobbies)
                if (!slot.m_id)
                {
                    lobby = &slot;
                    break;
                }
        struct SCreated
        {
            int32_t m_result;
            uint64_t m_lobby;
        } created{2, 0};
        if (lobby)
        {
            *lobby = SLanLobby{};
            lobby->m_id = (1ull << 56) | (8ull << 52) | (0x40000ull << 32) | ++g_nextLobby;
            lobby->m_owner = sender;
            lobby->m_type = lobbyType;
            lobby->m_limit = limit;
            lobby->m_memberCount = 1;
            lobby->m_members[0] = SLanMember{sender, peer->m_ip, peer->m_linkPort, {}};
            CopyCut(lobby->m_members[0].m_name, kNameSize, peer->m_name);
            SendState(*peer, *lobby, 0, false);
            created = SCreated{1, lobby->m_id};
            peer->m_createCall = call;
            peer->m_createdLobby = lobby->m_id;
        }
        Reply(
            *peer, kCreated, call,
            [](CWriter& w, const void* c)
            {
                const SCreated* result = static_cast<const SCreated*>(c);
                w.I32(result->m_result);
                w.U64(result->m_lobby);
            },
            &created);
        return;
    }
    case kJoin:
    {
        const uint64_t id = r.U64();
        if (!r.AtEnd()) return;
        SLanLobby* lobby = FindLobby(id);
        struct SEntered
        {
            uint64_t m_lobby;
            uint32_t m_response;
        } entered{id, 2};
        if (lobby)
        {
            bool member = false;
            for (int i = 0; i < lobby->m_memberCount; ++i)
                member = member || lobby->m_members[i].m_id == sender;
            if (!member && lobby->m_memberCount < lobby->m_limit)
            {
                SLanMember& slot = lobby->m_members[lobby->m_memberCount++];
                slot = SLanMember{sender, peer->m_ip, peer->m_linkPort, {}};
                CopyCut(slot.m_name, kNameSize, peer->m_name);
                member = true;
                Broadcast(*lobby, false);
            }
            else if (member)
                SendState(*peer, *lobby, 0, false);
            entered.m_response = member ? 1 : 4; // 4: full
        }
        Reply(
            *peer, kEntered, call,
            [](CWriter& w, const void* e)
            {
                const SEntered* result = static_cast<const SEntered*>(e);
                w.U64(result->m_lobby);
                w.U32(result->m_response);
            },
            &entered);
        return;
    }
    case kLeave:
    {
        const uint64_t id = r.U64();
        if (!r.AtEnd()) return;
        if (SLanLobby* lobby = FindLobby(id)) RemoveMember(*lobby, sender);
        return;
    }
    case kSetData:
    {
        const uint64_t id = r.U64();
        char key[kKeySize], value[kValueSize];
        r.Text(key, sizeof(key));
        r.Text(value, sizeof(value));
        SLanLobby* lobby = FindLobby(id);
        if (!r.AtEnd() || !lobby || lobby->m_owner != sender || !SetLobbyValue(*lobby, key, value)) return;
        Broadcast(*lobby, false);
        return;
    }
    case kSetType:
    {
        const uint64_t id = r.U64();
        const int32_t lobbyType = r.I32();
        SLanLobby* lobby = FindLobby(id);
        if (!r.AtEnd() || !lobby || lobby->m_owner != sender || lobbyType < 0 || lobbyType > 3) return;
        lobby->m_type = lobbyType;
        Broadcast(*lobby, false);
        return;
    }
    case kSetServer:
    {
        const uint64_t id = r.U64();
        const uint32_t ip = r.U32();
        const uint16_t port = r.U16();
        const uint64_t server = r.U64();
        SLanLobby* lobby = FindLobby(id);
        if (!r.AtEnd() || !lobby || lobby->m_owner != sender) return;
        lobby->m_hasServer = 1;
        lobby->m_serverIp = ip;
        lobby->m_serverPort = port;
        lobby->m_server = server;
        Broadcast(*lobby, true);
        return;
    }
    case kRestore:
    {
        // A lobby this directory does not know (it started after the lobby was made), given
        // back by its owner.
        SLanLobby given;
        if (!ReadLobby(r, given) || !r.AtEnd() || !given.m_id || FindLobby(given.m_id) ||
            given.m_owner != sender || given.m_limit < 1 || given.m_limit > kLobbyMembers ||
            given.m_type < 0 || given.m_type > 3 || (given.m_id >> 56) != 1 ||
            ((given.m_id >> 52) & 0xF) != 8)
            return;
        SLanLobby* lobby = nullptr;
        for (SLanLobby& slot : g_lobbies)
            if (!slot.m_id)
            {
                lobby = &slot;
                break;
            }
        if (!lobby) return;
        *lobby = given;
        lobby->m_memberCount = 1;
        lobby->m_members[0] = SLanMember{sender, peer->m_ip, peer->m_linkPort, {}};
        CopyCut(lobby->m_members[0].m_name, kNameSize, peer->m_name);
        // The other members stay in when they registered here at the addresses the lobby
        // gives for them.
        for (int i = 0; i < given.m_memberCount && lobby->m_memberCount < lobby->m_limit; ++i)
        {
            const SPeer* member = FindPeer(given.m_members[i].m_id);
            if (!member || member->m_id == sender || member->m_ip != given.m_members[i].m_ip ||
                member->m_linkPort != given.m_members[i].m_port)
                continue;
            SLanMember& slot = lobby->m_members[lobby->m_memberCount++];
            slot = SLanMember{member->m_id, member->m_ip, member->m_linkPort, {}};
            CopyCut(slot.m_name, kNameSize, member->m_name);
        }
        Broadcast(*lobby, false);
        return;
    }
    case kList:
        HandleList(*peer, call, r);
        return;
    case kRequestData:
    {
        const uint64_t id = r.U64();
        const SLanLobby* lobby = FindLobby(id);
        if (r.AtEnd() && lobby && lobby->m_type != k_ELobbyTypePrivate) SendState(*peer, *lobby, 0, false);
        return;
    }
    case kWhoIs:
    {
        const uint64_t id = r.U64();
        if (!r.AtEnd()) return;
        uint8_t buffer[256];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kWho, call, 0);
        const SPeer* who = FindPeer(id);
        w.U64(id);
        w.U8(who ? 1 : 0);
        w.U32(who ? who->m_ip : 0);
        w.U16(who ? who->m_linkPort : 0);
        w.Text(who ? who->m_name : "", kNameSize);
        SendToPeer(*peer, w, buffer);
        return;
    }
    default:
        return;
    }
}
} // namespace

bool DirectoryStart(uint32_t ip, uint16_t port, bool anyAddress)
{
    if (g_socket >= 0) return true;
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = anyAddress ? htonl(INADDR_ANY) : htonl(ip);
    at.sin_port = htons(port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0)
    {
        close(s);
        return false;
    }
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    g_socket = s;
    for (SPeer& peer : g_peers)
        peer = SPeer{};
    for (SLanLobby& lobby : g_lobbies)
        lobby = SLanLobby{};
    // Lobby numbers start from the clock, so that a directory started again soon after does
    // not hand out the numbers of lobbies the copies still remember.
    g_nextLobby = uint32_t(time(nullptr) & 0xFFFFF) << 8;
    g_instance = (uint32_t(time(nullptr)) * 2654435761u) ^ uint32_t(getpid()) ^ ++g_starts;
    if (g_instance == 0) g_instance = 1;
    return true;
}

void DirectoryPump(uint64_t nowMs)
{
    if (g_socket < 0) return;
    g_now = nowMs;
    uint8_t buffer[kMaxDatagram];
    ForEachDatagram(g_socket, buffer, Handle);
    for (SPeer& peer : g_peers)
    {
        if (!peer.m_id || g_now - peer.m_lastSeen < kPeerExpiryMs) continue;
        const uint64_t gone = peer.m_id;
        peer = SPeer{};
        for (SLanLobby& lobby : g_lobbies)
            if (lobby.m_id) RemoveMember(lobby, gone);
    }
}

void DirectoryFeed(const uint8_t* data, size_t size, uint32_t ip, uint16_t port, uint64_t nowMs)
{
    g_now = nowMs;
    Handle(data, size, ip, port);
}

bool DirectoryHolds(uint64_t id)
{
    return FindPeer(id) != nullptr;
}

void DirectoryStop()
{
    if (g_socket >= 0) close(g_socket);
    g_socket = -1;
}

bool DirectoryRunning()
{
    return g_socket >= 0;
}
} // namespace steamlan
