// The LAN backend of the platform client layer: lobbies through the directory over UDP,
// and peer-to-peer packets over ENet links, one ENet channel per packet channel. Each link
// is bound to the identity the directory registered at its address; a packet whose claimed
// sender is neither that identity nor its game server is dropped.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "steam/Steam.h"
#include "steam/SteamLanWire.h"
#include "steam/SteamNullState.h"

using namespace steamnull;

namespace steamlan
{
namespace
{
constexpr uint32_t kLoopbackIp = 0x7F000001u;
constexpr size_t kLinkHeader = 16; // claimed sender, target
constexpr int kMaxLinks = 16;
constexpr int kHeld = 8;
constexpr int kCache = 24;
constexpr int kWhoCache = 16;
constexpr uint64_t kResolveTimeoutMs = 5000;

uint64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint64_t UserOf(uint64_t id)
{
    return kUniverse | kIndividual | (id & 0xFFFFFFFFu);
}
uint64_t ServerOf(uint64_t id)
{
    return kUniverse | kGameServer | (id & 0xFFFFFFFFu);
}
bool IsPlatformUserOrServer(uint64_t id)
{
    const uint64_t type = (id >> 52) & 0xF;
    return (id >> 56) == 1 && uint32_t(id) != 0 &&
           ((type == 1 && ((id >> 32) & 0xFFFFF) == 1) || (type == 3 && ((id >> 32) & 0xFFFFF) == 0));
}

// ---------------------------------------------------------------------------------
// The directory client

bool g_started = false;
int g_socket = -1;
uint32_t g_directoryIp = kLoopbackIp;
uint16_t g_directoryPort = kDefaultDirectoryPort;
bool g_directoryLocked = false; // the first answer fixed the directory's address
bool g_loopbackOnly = true;
uint64_t g_lastHello = 0;
uint64_t g_lastAck = 0;
uint64_t g_startTime = 0;
uint64_t g_lastTakeover = 0;
uint32_t g_dropped = 0;

ENetHost* g_host = nullptr;
uint16_t g_linkPort = 0;

// The token of this copy's registration, from the directory's last hello answer.
uint64_t g_token = 0;

void SendDirectoryBytes(const uint8_t* data, size_t size)
{
    if (g_socket < 0 || size < kHeaderSize) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(g_directoryIp);
    to.sin_port = htons(g_directoryPort);
    if (data[4] == kHello)
    {
        sendto(g_socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        return;
    }
    // Before the first answer a request goes without a token; the directory drops it and
    // the pending call sends it again.
    uint8_t out[kMaxDatagram];
    if (size + kTokenSize > sizeof(out)) return;
    memcpy(out, data, size);
    memcpy(out + size, &g_token, kTokenSize);
    sendto(g_socket, out, size + kTokenSize, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

void SendDirectory(const CWriter& w, const uint8_t* data)
{
    if (w.Ok()) SendDirectoryBytes(data, w.Size());
}

// The requests that wait for the directory's answer: sent again each second (the
// directory answers a repeated request as it did the first), and answered as failed when
// the directory stays silent.
constexpr int kMaxPendingCalls = 4;
constexpr uint64_t kRetryMs = 1000;
constexpr int kMaxTries = 20;
struct SPendingCall
{
    uint64_t m_call;
    uint8_t m_type;
    uint64_t m_lobby;
    uint64_t m_sentAt;
    int m_tries;
    size_t m_size;
    uint8_t m_data[4096];
};
SPendingCall g_pending[kMaxPendingCalls] = {};

void SendRequest(const CWriter& w, const uint8_t* data, uint64_t call, uint8_t type, uint64_t lobby)
{
    SendDirectory(w, data);
    if (!w.Ok() || w.Size() > sizeof(g_pending[0].m_data)) return;
    SPendingCall* slot = &g_pending[0];
    for (SPendingCall& pending : g_pending)
    {
        if (!pending.m_call)
        {
            slot = &pending;
            break;
        }
        if (pending.m_sentAt < slot->m_sentAt) slot = &pending;
    }
    slot->m_call = call;
    slot->m_type = type;
    slot->m_lobby = lobby;
    slot->m_sentAt = NowMs();
    slot->m_tries = 1;
    slot->m_size = w.Size();
    memcpy(slot->m_data, data, w.Size());
}

// True (once) when the call still waited for its answer.
bool TakeAnswer(uint64_t call)
{
    for (SPendingCall& pending : g_pending)
        if (call && pending.m_call == call)
        {
            pending = SPendingCall{};
            return true;
        }
    return false;
}

void FailCall(const SPendingCall& pending);

void RetryCalls(uint64_t now)
{
    for (SPendingCall& pending : g_pending)
    {
        if (!pending.m_call || now - pending.m_sentAt < kRetryMs) continue;
        if (pending.m_tries >= kMaxTries)
        {
            const SPendingCall failed = pending;
            pending = SPendingCall{};
            Warn("the lobby directory did not answer");
            FailCall(failed);
            continue;
        }
        ++pending.m_tries;
        pending.m_sentAt = now;
        SendDirectoryBytes(pending.m_data, pending.m_size);
    }
}

void SendHello()
{
    uint8_t buffer[128];
    CWriter w(buffer, sizeof(buffer));
    WriteHeader(w, kHello, 0, UserId());
    w.U16(g_linkPort);
    w.Text(PersonaName(), kNameSize);
    SendDirectory(w, buffer);
}

void SendLobbyOnly(uint8_t type, uint64_t call, uint64_t lobby)
{
    uint8_t buffer[64];
    CWriter w(buffer, sizeof(buffer));
    WriteHeader(w, type, call, UserId());
    w.U64(lobby);
    SendDirectory(w, buffer);
}

// ---------------------------------------------------------------------------------
// The lobbies this copy knows: the ones it is in and the ones it browsed.

struct SCached
{
    SLanLobby m_lobby;
    bool m_bMember;
    // A new directory does not know this lobby's members: this copy joins again (each
    // second, a few times) until a state shows it in.
    int m_rejoinTries;
};
constexpr int kMaxRejoinTries = 10;
uint32_t g_directoryInstance = 0;
int g_restoreAcks = 0;
SCached g_cache[kCache] = {};
uint64_t g_listCall = 0;
uint64_t g_listIds[kCache] = {};
uint32_t g_listBuilding = 0;
uint64_t g_listResult[kCache] = {};
uint32_t g_listCount = 0;

struct SWho
{
    uint64_t m_id;
    uint32_t m_ip;
    uint16_t m_port;
    char m_name[kNameSize];
};
SWho g_who[kWhoCache] = {};
int g_whoNext = 0;

SCached* FindCached(uint64_t lobby)
{
    for (SCached& entry : g_cache)
        if (lobby && entry.m_lobby.m_id == lobby) return &entry;
    return nullptr;
}

SCached* CacheSlot(uint64_t lobby)
{
    if (SCached* found = FindCached(lobby)) return found;
    SCached* spare = nullptr;
    for (SCached& entry : g_cache)
    {
        if (!entry.m_lobby.m_id) return &entry;
        if (!entry.m_bMember && !spare) spare = &entry;
    }
    return spare;
}

bool IsMemberOf(const SLanLobby& lobby, uint64_t user)
{
    for (int i = 0; i < lobby.m_memberCount; ++i)
        if (lobby.m_members[i].m_id == user) return true;
    return false;
}

// The link address the directory gave for a user; false when unknown.
bool KnownEndpoint(uint64_t user, uint32_t* ip, uint16_t* port)
{
    for (const SCached& entry : g_cache)
        for (int i = 0; entry.m_lobby.m_id && i < entry.m_lobby.m_memberCount; ++i)
            if (entry.m_lobby.m_members[i].m_id == user)
            {
                *ip = entry.m_lobby.m_members[i].m_ip;
                *port = entry.m_lobby.m_members[i].m_port;
                return true;
            }
    for (const SWho& who : g_who)
        if (who.m_id && who.m_id == user)
        {
            *ip = who.m_ip;
            *port = who.m_port;
            return true;
        }
    return false;
}

void ApplyState(const SLanLobby& lobby, bool gameCreated)
{
    SCached* entry = CacheSlot(lobby.m_id);
    if (!entry) return;
    const bool known = entry->m_lobby.m_id == lobby.m_id;
    const SLanLobby old = known ? entry->m_lobby : SLanLobby{};
    const bool wasMember = known && entry->m_bMember;
    entry->m_lobby = lobby;
    entry->m_bMember = IsMemberOf(lobby, UserId());
    if (entry->m_bMember) entry->m_rejoinTries = 0;
    if (!entry->m_bMember && !wasMember)
    {
        // A browsed lobby's data arrived.
        const LobbyDataUpdate_t data{lobby.m_id, lobby.m_id, 1};
        Post(false, LobbyDataUpdate_t::k_iCallback, k_uAPICallInvalid, &data, sizeof(data));
        return;
    }
    for (int i = 0; i < lobby.m_memberCount; ++i)
    {
        const uint64_t member = lobby.m_members[i].m_id;
        if (wasMember && IsMemberOf(old, member)) continue;
        if (member != UserId())
        {
            const LobbyChatUpdate_t update{lobby.m_id, member, member, 1};
            Post(false, LobbyChatUpdate_t::k_iCallback, k_uAPICallInvalid, &update, sizeof(update));
        }
        const PersonaStateChange_t persona{member, 1};
        Post(false, PersonaStateChange_t::k_iCallback, k_uAPICallInvalid, &persona, sizeof(persona));
    }
    for (int i = 0; wasMember && i < old.m_memberCount; ++i)
        if (!IsMemberOf(lobby, old.m_members[i].m_id))
        {
            const LobbyChatUpdate_t update{lobby.m_id, old.m_members[i].m_id, old.m_members[i].m_id, 2};
            Post(false, LobbyChatUpdate_t::k_iCallback, k_uAPICallInvalid, &update, sizeof(update));
        }
    const LobbyDataUpdate_t data{lobby.m_id, lobby.m_id, 1};
    Post(false, LobbyDataUpdate_t::k_iCallback, k_uAPICallInvalid, &data, sizeof(data));
    if (gameCreated && lobby.m_hasServer)
    {
        const LobbyGameCreated_t created{lobby.m_id, lobby.m_server, lobby.m_serverIp, lobby.m_serverPort};
        Post(false, LobbyGameCreated_t::k_iCallback, k_uAPICallInvalid, &created, sizeof(created));
    }
    if (!entry->m_bMember) *entry = SCached{}; // this copy was taken out of the lobby
}

void LinkWhoAnswered(uint64_t user, bool found);

void HandleDirectory(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize) return;
    CReader r(data, size);
    const uint32_t magic = r.U32();
    const uint8_t type = r.U8();
    const uint64_t call = r.U64();
    r.U64(); // the directory sends as nobody
    if (magic != kMagic) return;
    switch (type)
    {
    case kHelloAck:
    {
        const uint32_t instance = r.U32();
        const uint64_t token = r.U64();
        if (!r.AtEnd()) return;
        g_token = token;
        g_lastAck = NowMs();
        if (instance != g_directoryInstance)
        {
            // Another directory than before (its holder quit or started again): it has none
            // of the lobbies. Their members join again; their owners give them back one
            // answer later, once the members have had a second to register there, so that
            // the members still registered at their addresses stay in.
            if (g_directoryInstance != 0)
            {
                g_restoreAcks = 2;
                for (SCached& entry : g_cache)
                    if (entry.m_lobby.m_id && entry.m_bMember && entry.m_lobby.m_owner != UserId())
                        entry.m_rejoinTries = kMaxRejoinTries;
            }
            g_directoryInstance = instance;
        }
        if (g_restoreAcks > 0 && --g_restoreAcks == 0)
            for (const SCached& entry : g_cache)
                if (entry.m_lobby.m_id && entry.m_bMember && entry.m_lobby.m_owner == UserId())
                {
                    uint8_t buffer[kMaxDatagram];
                    CWriter w(buffer, sizeof(buffer));
                    WriteHeader(w, kRestore, 0, UserId());
                    WriteLobby(w, entry.m_lobby);
                    SendDirectory(w, buffer);
                }
        for (SCached& entry : g_cache)
            if (entry.m_lobby.m_id && entry.m_rejoinTries > 0)
            {
                --entry.m_rejoinTries;
                SendLobbyOnly(kJoin, 0, entry.m_lobby.m_id);
            }
        return;
    }
    case kCreated:
    {
        const int32_t result = r.I32();
        const uint64_t lobby = r.U64();
        if (!r.AtEnd() || !TakeAnswer(call)) return;
        const LobbyCreated_t created{result, lobby};
        Post(false, LobbyCreated_t::k_iCallback, call, &created, sizeof(created));
        return;
    }
    case kEntered:
    {
        const uint64_t lobby = r.U64();
        const uint32_t response = r.U32();
        if (!r.AtEnd() || !TakeAnswer(call)) return;
        const LobbyEnter_t enter{lobby, 0, 0, response};
        Post(false, LobbyEnter_t::k_iCallback, call, &enter, sizeof(enter));
        return;
    }
    case kState:
    {
        SLanLobby lobby;
        if (!ReadLobby(r, lobby)) return;
        const uint8_t gameCreated = r.U8();
        if (!r.AtEnd() || !lobby.m_id) return;
        if (call == 0)
        {
            ApplyState(lobby, gameCreated != 0);
            return;
        }
        if (call != g_listCall || g_listBuilding >= uint32_t(kCache)) return;
        SCached* entry = CacheSlot(lobby.m_id);
        if (!entry) return;
        if (!entry->m_bMember) entry->m_lobby = lobby;
        // A request sent again is answered again: each lobby is listed once.
        for (uint32_t i = 0; i < g_listBuilding; ++i)
            if (g_listIds[i] == lobby.m_id) return;
        g_listIds[g_listBuilding++] = lobby.m_id;
        return;
    }
    case kListEnd:
    {
        r.U32();
        if (!r.AtEnd() || call == 0 || call != g_listCall || !TakeAnswer(call)) return;
        g_listCount = g_listBuilding;
        memcpy(g_listResult, g_listIds, sizeof(g_listResult));
        g_listCall = 0;
        const LobbyMatchList_t list{g_listCount};
        Post(false, LobbyMatchList_t::k_iCallback, call, &list, sizeof(list));
        return;
    }
    case kWho:
    {
        const uint64_t user = r.U64();
        const uint8_t found = r.U8();
        const uint32_t ip = r.U32();
        const uint16_t port = r.U16();
        char name[kNameSize];
        r.Text(name, sizeof(name));
        if (!r.AtEnd() || !IsPlatformUserOrServer(user)) return;
        if (found && port)
        {
            SWho& who = g_who[g_whoNext];
            g_whoNext = (g_whoNext + 1) % kWhoCache;
            who = SWho{user, ip, port, {}};
            CopyCut(who.m_name, sizeof(who.m_name), name);
        }
        LinkWhoAnswered(user, found && port);
        return;
    }
    default:
        return;
    }
}

void FailCall(const SPendingCall& pending)
{
    if (pending.m_type == kCreate)
    {
        const LobbyCreated_t created{16, 0}; // timed out
        Post(false, LobbyCreated_t::k_iCallback, pending.m_call, &created, sizeof(created));
    }
    else if (pending.m_type == kJoin)
    {
        const LobbyEnter_t enter{pending.m_lobby, 0, 0, 2};
        Post(false, LobbyEnter_t::k_iCallback, pending.m_call, &enter, sizeof(enter));
    }
    else if (pending.m_type == kList && pending.m_call == g_listCall)
    {
        g_listCall = 0;
        g_listCount = 0;
        const LobbyMatchList_t list{0};
        Post(false, LobbyMatchList_t::k_iCallback, pending.m_call, &list, sizeof(list));
    }
}

void PumpDirectory(uint64_t now)
{
    if (g_socket < 0) return;
    uint8_t buffer[kMaxDatagram];
    ForEachDatagram(g_socket, buffer,
                    [](const uint8_t* bytes, size_t size, uint32_t ip, uint16_t port)
                    {
                        // Only the directory speaks to this socket. Asked through a broadcast
                        // address, the first directory that answers is the one used from then on.
                        if (port != g_directoryPort) return;
                        if (!g_directoryLocked)
                        {
                            g_directoryIp = ip;
                            g_directoryLocked = true;
                        }
                        if (ip != g_directoryIp) return;
                        HandleDirectory(bytes, size);
                    });
    if (now - g_lastHello >= 1000)
    {
        g_lastHello = now;
        SendHello();
    }
    RetryCalls(now);
    // Nobody holds the directory (or its holder quit): this copy takes it. On loopback only
    // one copy can bind the port, so each copy tries once a second; through a broadcast
    // address a copy takes it only when no directory answered for a while.
    if (DirectoryRunning() || now - g_lastTakeover < 1000) return;
    g_lastTakeover = now;
    const bool silent = g_lastAck == 0 ? now - g_startTime > 1000 : now - g_lastAck > 3000;
    if (g_loopbackOnly || silent) DirectoryStart(g_directoryIp, g_directoryPort, !g_loopbackOnly);
}

// ---------------------------------------------------------------------------------
// Links

struct SHeldPacket
{
    uint8_t m_channel;
    uint8_t m_reliable;
    uint32_t m_size;
    uint8_t m_data[kLinkHeader + ISteamNetworking::kMaxPacket];
};

struct SLink
{
    bool m_bUsed;
    ENetPeer* m_pPeer;
    uint64_t m_user;  // the identity at the other end (expected or claimed until verified)
    bool m_bVerified; // the directory's address for m_user is this link's address
    bool m_bConnected;
    bool m_bOutgoing;
    uint32_t m_ip;
    uint16_t m_port;
    uint64_t m_seq;
    uint64_t m_created;
    SHeldPacket m_held[kHeld];
    int m_heldCount;
};
SLink g_links[kMaxLinks] = {};
uint64_t g_linkSeq = 0;

void SendOnPeer(ENetPeer* peer, uint8_t channel, bool reliable, const uint8_t* data, size_t size)
{
    ENetPacket* packet =
        enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}

SLink* LinkOfPeer(const ENetPeer* peer)
{
    for (SLink& link : g_links)
        if (link.m_bUsed && link.m_pPeer == peer) return &link;
    return nullptr;
}

// The link packets to a user go out on: the oldest usable one, so that packets keep their
// order while a second link between the same pair comes up.
SLink* ChooseLink(uint64_t user)
{
    SLink* best = nullptr;
    for (SLink& link : g_links)
        if (link.m_bUsed && link.m_user == user && (link.m_bVerified || link.m_bOutgoing) &&
            (!best || link.m_seq < best->m_seq))
            best = &link;
    return best;
}

SLink* NewLink()
{
    for (SLink& link : g_links)
        if (!link.m_bUsed)
        {
            link.m_bUsed = true;
            link.m_pPeer = nullptr;
            link.m_user = 0;
            link.m_bVerified = link.m_bConnected = link.m_bOutgoing = false;
            link.m_ip = 0;
            link.m_port = 0;
            link.m_seq = ++g_linkSeq;
            link.m_created = NowMs();
            link.m_heldCount = 0;
            return &link;
        }
    return nullptr;
}

// A peer that stops answering is given up after a few seconds (the library's own limit is
// about half a minute), so the other copies report the loss and play on.
constexpr uint32_t kLinkSilenceMinMs = 3000;
constexpr uint32_t kLinkSilenceMaxMs = 6000;

void LimitSilence(ENetPeer* peer)
{
    enet_peer_timeout(peer, 0, kLinkSilenceMinMs, kLinkSilenceMaxMs);
}

void Connect(SLink& link, uint32_t ip, uint16_t port)
{
    ENetAddress address{};
    address.host = htonl(ip);
    address.port = port;
    link.m_ip = ip;
    link.m_port = port;
    link.m_pPeer = g_host ? enet_host_connect(g_host, &address, 2, Account()) : nullptr;
    if (link.m_pPeer)
    {
        link.m_pPeer->data = &link;
        LimitSilence(link.m_pPeer);
    }
}

void FailLink(SLink& link)
{
    const uint64_t user = link.m_user;
    const bool verified = link.m_bVerified || link.m_bOutgoing;
    if (link.m_pPeer)
    {
        link.m_pPeer->data = nullptr;
        enet_peer_reset(link.m_pPeer);
    }
    link = SLink{};
    if (!verified || !user || ChooseLink(user)) return;
    const P2PSessionConnectFail_t fail{user, 1};
    Post(false, P2PSessionConnectFail_t::k_iCallback, k_uAPICallInvalid, &fail, sizeof(fail));
    const P2PSessionConnectFail_t serverFail{ServerOf(user), 1};
    Post(false, P2PSessionConnectFail_t::k_iCallback, k_uAPICallInvalid, &serverFail, sizeof(serverFail));
    if (IsGameServerRunning())
        Post(true, P2PSessionConnectFail_t::k_iCallback, k_uAPICallInvalid, &fail, sizeof(fail));
}

void Process(const SLink& link, uint8_t channel, const uint8_t* data, size_t size)
{
    if (size < kLinkHeader || size > kLinkHeader + ISteamNetworking::kMaxPacket || channel > 1) return;
    uint64_t from, to;
    memcpy(&from, data, 8);
    memcpy(&to, data + 8, 8);
    if (from != link.m_user && from != ServerOf(link.m_user))
    {
        ++g_dropped;
        Warn("P2P:: dropped a packet whose sender is not the peer it came from");
        return;
    }
    const uint32_t length = uint32_t(size - kLinkHeader);
    if (to == UserId())
        DeliverIncoming(0, from, channel, data + kLinkHeader, length);
    else if (to == ServerId() && IsGameServerRunning())
        DeliverIncoming(1, from, channel, data + kLinkHeader, length);
}

void Hold(SLink& link, uint8_t channel, bool reliable, const uint8_t* data, size_t size)
{
    if (link.m_heldCount >= kHeld || size > sizeof(link.m_held[0].m_data)) return;
    SHeldPacket& held = link.m_held[link.m_heldCount++];
    held.m_channel = channel;
    held.m_reliable = reliable ? 1 : 0;
    held.m_size = uint32_t(size);
    memcpy(held.m_data, data, size);
}

// An incoming link's claimed identity checked against the directory's address for it.
void Verify(SLink& link)
{
    uint32_t ip = 0;
    uint16_t port = 0;
    if (!KnownEndpoint(link.m_user, &ip, &port)) return;
    if (ip != link.m_ip || port != link.m_port)
    {
        ++g_dropped;
        Warn("P2P:: refused a link whose claimed identity is registered at another address");
        FailLink(link);
        return;
    }
    link.m_bVerified = true;
    for (int i = 0; i < link.m_heldCount; ++i)
        Process(link, link.m_held[i].m_channel, link.m_held[i].m_data, link.m_held[i].m_size);
    link.m_heldCount = 0;
}

void LinkWhoAnswered(uint64_t user, bool found)
{
    for (SLink& link : g_links)
    {
        if (!link.m_bUsed || link.m_user != user || link.m_bVerified) continue;
        if (link.m_bOutgoing && !link.m_pPeer)
        {
            uint32_t ip = 0;
            uint16_t port = 0;
            if (found && KnownEndpoint(user, &ip, &port))
                Connect(link, ip, port);
            else
                FailLink(link);
        }
        else if (!link.m_bOutgoing)
        {
            if (found)
                Verify(link);
            else
            {
                ++g_dropped;
                Warn("P2P:: refused a link whose claimed identity the directory does not know");
                FailLink(link);
            }
        }
    }
}

void PumpLinks(uint64_t now)
{
    if (!g_host) return;
    ENetEvent event;
    // Packets are taken from the links only while every queue has room for a burst: the
    // rest wait in the links (reliable ones are never dropped for a full queue).
    for (int n = 0; n < 512 && QueueRoom() > kHeld && enet_host_service(g_host, &event, 0) > 0; ++n)
    {
        SLink* link = LinkOfPeer(event.peer);
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            if (link)
            {
                // Our own connection: its address is the one the directory gave.
                link->m_bConnected = true;
                link->m_bVerified = true;
                for (int i = 0; i < link->m_heldCount; ++i)
                    SendOnPeer(event.peer, link->m_held[i].m_channel, link->m_held[i].m_reliable,
                               link->m_held[i].m_data, link->m_held[i].m_size);
                link->m_heldCount = 0;
            }
            else
            {
                const uint64_t claimed = UserOf(event.data);
                SLink* incoming = event.data ? NewLink() : nullptr;
                if (!incoming)
                {
                    enet_peer_reset(event.peer);
                    break;
                }
                incoming->m_pPeer = event.peer;
                event.peer->data = incoming;
                LimitSilence(event.peer);
                incoming->m_user = claimed;
                incoming->m_bConnected = true;
                incoming->m_ip = ntohl(event.peer->address.host);
                incoming->m_port = event.peer->address.port;
                uint32_t ip;
                uint16_t port;
                if (KnownEndpoint(claimed, &ip, &port))
                    Verify(*incoming);
                else
                    SendLobbyOnly(kWhoIs, 0, claimed);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (link && link->m_bVerified)
                Process(*link, event.channelID, event.packet->data, event.packet->dataLength);
            else if (link)
                Hold(*link, event.channelID, true, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (link)
            {
                link->m_pPeer = nullptr;
                FailLink(*link);
            }
            break;
        default:
            break;
        }
    }
    for (SLink& link : g_links)
        if (link.m_bUsed && !link.m_bVerified && now - link.m_created > kResolveTimeoutMs) FailLink(link);
    enet_host_flush(g_host);
}

// ---------------------------------------------------------------------------------
// Matchmaking

class CLanMatchmaking final : public ISteamMatchmaking
{
  public:
    SteamAPICall_t CreateLobby(int32_t type, int32_t maxMembers) override
    {
        const SteamAPICall_t call = NewCall();
        uint8_t buffer[64];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kCreate, call, UserId());
        w.I32(type);
        w.I32(maxMembers);
        SendRequest(w, buffer, call, kCreate, 0);
        return call;
    }
    SteamAPICall_t JoinLobby(uint64_t lobby) override
    {
        const SteamAPICall_t call = NewCall();
        uint8_t buffer[64];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kJoin, call, UserId());
        w.U64(lobby);
        SendRequest(w, buffer, call, kJoin, lobby);
        return call;
    }
    void LeaveLobby(uint64_t lobby) override
    {
        if (!lobby) return;
        SendLobbyOnly(kLeave, 0, lobby);
        if (SCached* entry = FindCached(lobby)) *entry = SCached{};
    }
    void AddRequestLobbyListStringFilter(const char* key, const char* value, int32_t comparison) override
    {
        AddFilter(false, key, value, 0, comparison);
    }
    void AddRequestLobbyListNumericalFilter(const char* key, int32_t value, int32_t comparison) override
    {
        AddFilter(true, key, "", value, comparison);
    }
    SteamAPICall_t RequestLobbyList() override
    {
        const SteamAPICall_t call = NewCall();
        uint8_t buffer[kMaxDatagram];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kList, call, UserId());
        w.U8(uint8_t(m_filterCount));
        for (int i = 0; i < m_filterCount; ++i)
        {
            w.U8(m_filters[i].m_numeric);
            w.I32(m_filters[i].m_comparison);
            w.Text(m_filters[i].m_key, kKeySize);
            if (m_filters[i].m_numeric)
                w.I32(m_filters[i].m_number);
            else
                w.Text(m_filters[i].m_value, kValueSize);
        }
        m_filterCount = 0;
        g_listCall = call;
        g_listBuilding = 0;
        SendRequest(w, buffer, call, kList, 0);
        return call;
    }
    uint64_t GetLobbyByIndex(int32_t index) override
    {
        return index >= 0 && uint32_t(index) < g_listCount ? g_listResult[index] : 0;
    }
    int32_t GetNumLobbyMembers(uint64_t lobby) override
    {
        const SCached* entry = FindCached(lobby);
        return entry ? entry->m_lobby.m_memberCount : 0;
    }
    uint64_t GetLobbyMemberByIndex(uint64_t lobby, int32_t index) override
    {
        const SCached* entry = FindCached(lobby);
        return entry && index >= 0 && index < entry->m_lobby.m_memberCount
                   ? entry->m_lobby.m_members[index].m_id
                   : 0;
    }
    int32_t GetLobbyMemberLimit(uint64_t lobby) override
    {
        const SCached* entry = FindCached(lobby);
        return entry ? entry->m_lobby.m_limit : 0;
    }
    uint64_t GetLobbyOwner(uint64_t lobby) override
    {
        const SCached* entry = FindCached(lobby);
        return entry ? entry->m_lobby.m_owner : 0;
    }
    const char* GetLobbyData(uint64_t lobby, const char* key) override
    {
        const SCached* entry = FindCached(lobby);
        const char* value = entry ? LobbyValue(entry->m_lobby, key) : nullptr;
        return value ? value : "";
    }
    bool SetLobbyData(uint64_t lobby, const char* key, const char* value) override
    {
        SCached* entry = FindCached(lobby);
        if (!entry || entry->m_lobby.m_owner != UserId() || !SetLobbyValue(entry->m_lobby, key, value))
            return false;
        uint8_t buffer[512];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kSetData, 0, UserId());
        w.U64(lobby);
        w.Text(key, kKeySize);
        w.Text(value ? value : "", kValueSize);
        SendDirectory(w, buffer);
        return true;
    }
    bool RequestLobbyData(uint64_t lobby) override
    {
        if (!lobby) return false;
        SendLobbyOnly(kRequestData, 0, lobby);
        return true;
    }
    bool SetLobbyType(uint64_t lobby, int32_t type) override
    {
        SCached* entry = FindCached(lobby);
        if (!entry || entry->m_lobby.m_owner != UserId()) return false;
        entry->m_lobby.m_type = type;
        uint8_t buffer[64];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kSetType, 0, UserId());
        w.U64(lobby);
        w.I32(type);
        SendDirectory(w, buffer);
        return true;
    }
    void SetLobbyGameServer(uint64_t lobby, uint32_t ip, uint16_t port, uint64_t server) override
    {
        SCached* entry = FindCached(lobby);
        if (!entry || entry->m_lobby.m_owner != UserId()) return;
        uint8_t buffer[64];
        CWriter w(buffer, sizeof(buffer));
        WriteHeader(w, kSetServer, 0, UserId());
        w.U64(lobby);
        w.U32(ip);
        w.U16(port);
        w.U64(server);
        SendDirectory(w, buffer);
    }
    bool GetLobbyGameServer(uint64_t lobby, uint32_t* ip, uint16_t* port, uint64_t* server) override
    {
        const SCached* entry = FindCached(lobby);
        if (!entry || !entry->m_lobby.m_hasServer) return false;
        if (ip) *ip = entry->m_lobby.m_serverIp;
        if (port) *port = entry->m_lobby.m_serverPort;
        if (server) *server = entry->m_lobby.m_server;
        return true;
    }

  private:
    struct SFilter
    {
        uint8_t m_numeric;
        int32_t m_comparison;
        char m_key[kKeySize];
        char m_value[kValueSize];
        int32_t m_number;
    };
    void AddFilter(bool numeric, const char* key, const char* value, int32_t number, int32_t comparison)
    {
        if (!key || !*key || strlen(key) >= size_t(kKeySize) || m_filterCount >= kMaxFilters) return;
        SFilter& filter = m_filters[m_filterCount++];
        filter.m_numeric = numeric ? 1 : 0;
        filter.m_comparison = comparison;
        CopyCut(filter.m_key, sizeof(filter.m_key), key);
        CopyCut(filter.m_value, sizeof(filter.m_value), value);
        filter.m_number = number;
    }
    SFilter m_filters[kMaxFilters] = {};
    int m_filterCount = 0;
};
CLanMatchmaking g_matchmaking;

bool ParseAddress(const char* text, uint32_t* ip, uint16_t* port)
{
    if (!text || !*text) return false;
    char host[64];
    const char* colon = strrchr(text, ':');
    const size_t hostLength = colon ? size_t(colon - text) : strlen(text);
    if (hostLength >= sizeof(host)) return false;
    memcpy(host, text, hostLength);
    host[hostLength] = 0;
    in_addr address{};
    if (inet_pton(AF_INET, host, &address) != 1) return false;
    *ip = ntohl(address.s_addr);
    if (colon)
    {
        char* end = nullptr;
        const unsigned long value = strtoul(colon + 1, &end, 10);
        if (*end || value == 0 || value > 65535) return false;
        *port = uint16_t(value);
    }
    return true;
}
} // namespace
} // namespace steamlan

using namespace steamlan;

namespace steamnull
{
bool LanStart()
{
    LanStop();
    g_directoryIp = kLoopbackIp;
    g_directoryPort = kDefaultDirectoryPort;
    if (const char* directory = Setting("QZT_STEAM_DIRECTORY"))
        if (*directory && !ParseAddress(directory, &g_directoryIp, &g_directoryPort))
        {
            Warn("QZT_STEAM_DIRECTORY is not an address (ip or ip:port)");
            return false;
        }
    g_loopbackOnly = (g_directoryIp >> 24) == 127;
    g_directoryLocked = g_loopbackOnly;
    if (enet_initialize() != 0) return false;
    ENetAddress bindAddress{};
    bindAddress.host = g_loopbackOnly ? htonl(kLoopbackIp) : ENET_HOST_ANY;
    bindAddress.port = ENET_PORT_ANY;
    g_host = enet_host_create(&bindAddress, kMaxLinks, 2, 0, 0);
    ENetAddress bound{};
    if (!g_host || enet_socket_get_address(g_host->socket, &bound) != 0)
    {
        LanStop();
        return false;
    }
    g_linkPort = bound.port;
    g_socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = g_loopbackOnly ? htonl(kLoopbackIp) : htonl(INADDR_ANY);
    if (g_socket < 0 || bind(g_socket, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0)
    {
        LanStop();
        return false;
    }
    const int on = 1;
    if (!g_loopbackOnly) setsockopt(g_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    fcntl(g_socket, F_SETFL, fcntl(g_socket, F_GETFL) | O_NONBLOCK);
    g_startTime = NowMs();
    g_lastAck = 0;
    // On loopback the first copy holds the directory at once.
    if (g_loopbackOnly) DirectoryStart(g_directoryIp, g_directoryPort, false);
    g_lastHello = g_startTime;
    SendHello();
    g_started = true;
    return true;
}

void LanStop()
{
    for (SLink& link : g_links)
    {
        if (link.m_bUsed && link.m_pPeer) enet_peer_disconnect_now(link.m_pPeer, 0);
        link = SLink{};
    }
    for (SCached& entry : g_cache)
    {
        if (entry.m_bMember && g_socket >= 0) SendLobbyOnly(kLeave, 0, entry.m_lobby.m_id);
        entry = SCached{};
    }
    for (SWho& who : g_who)
        who = SWho{};
    for (SPendingCall& pending : g_pending)
        pending = SPendingCall{};
    g_listCount = 0;
    g_listCall = 0;
    g_directoryInstance = 0;
    g_token = 0;
    g_restoreAcks = 0;
    if (g_host) enet_host_destroy(g_host);
    if (g_started || g_host) enet_deinitialize();
    g_host = nullptr;
    if (g_socket >= 0) close(g_socket);
    g_socket = -1;
    DirectoryStop();
    g_started = false;
}

void LanPump()
{
    if (!g_started) return;
    const uint64_t now = NowMs();
    PumpDirectory(now);
    DirectoryPump(now);
    PumpLinks(now);
}

ISteamMatchmaking* LanMatchmaking()
{
    return &g_matchmaking;
}

bool LanSend(bool fromServer, uint64_t target, const void* data, uint32_t size, int32_t sendType,
             int32_t channel)
{
    if (!g_started || !IsPlatformUserOrServer(target) || channel < 0 || channel > 1) return false;
    const uint64_t user = UserOf(target);
    uint8_t packet[kLinkHeader + ISteamNetworking::kMaxPacket];
    const uint64_t from = fromServer ? ServerId() : UserId();
    memcpy(packet, &from, 8);
    memcpy(packet + 8, &target, 8);
    memcpy(packet + kLinkHeader, data, size);
    const size_t length = kLinkHeader + size;
    const bool reliable = sendType == k_EP2PSendReliable;
    SLink* link = ChooseLink(user);
    if (!link)
    {
        link = NewLink();
        if (!link) return false;
        link->m_user = user;
        link->m_bOutgoing = true;
        uint32_t ip = 0;
        uint16_t port = 0;
        if (KnownEndpoint(user, &ip, &port))
            Connect(*link, ip, port);
        else
            SendLobbyOnly(kWhoIs, 0, user);
    }
    if (link->m_bConnected && link->m_bVerified && link->m_pPeer)
        SendOnPeer(link->m_pPeer, uint8_t(channel), reliable, packet, length);
    else if (link->m_heldCount < kHeld)
        Hold(*link, uint8_t(channel), reliable, packet, length);
    else
        return false;
    return true;
}

bool LanSessionState(uint64_t remote, P2PSessionState_t* state)
{
    const SLink* link = g_started && IsPlatformUserOrServer(remote) ? ChooseLink(UserOf(remote)) : nullptr;
    if (!link || !link->m_bConnected) return false;
    *state = P2PSessionState_t{1, link->m_ip, link->m_port};
    return true;
}

bool LanHasLink(uint64_t user)
{
    for (const SLink& link : g_links)
        if (link.m_bUsed && link.m_bVerified && link.m_bConnected && link.m_user == user) return true;
    return false;
}

const char* LanMemberName(uint64_t id)
{
    for (const SCached& entry : g_cache)
        for (int i = 0; entry.m_lobby.m_id && i < entry.m_lobby.m_memberCount; ++i)
            if (entry.m_lobby.m_members[i].m_id == id) return entry.m_lobby.m_members[i].m_name;
    for (const SWho& who : g_who)
        if (who.m_id && who.m_id == id) return who.m_name;
    return nullptr;
}

bool LanIsMember(uint64_t lobby, uint64_t user)
{
    const SCached* entry = FindCached(lobby);
    return entry && IsMemberOf(entry->m_lobby, user);
}

bool LanServerAt(uint32_t ip, uint16_t port, uint64_t* server)
{
    for (const SCached& entry : g_cache)
        if (entry.m_lobby.m_id && entry.m_lobby.m_hasServer && entry.m_lobby.m_serverIp == ip &&
            entry.m_lobby.m_serverPort == port && IsPlatformUserOrServer(entry.m_lobby.m_server))
        {
            *server = entry.m_lobby.m_server;
            return true;
        }
    return false;
}
} // namespace steamnull

namespace steamlan
{
void CopyFeed(const uint8_t* data, size_t size)
{
    HandleDirectory(data, size);
}

void LinkFeed(uint64_t user, uint8_t channel, const uint8_t* data, size_t size)
{
    static SLink link;
    link = SLink{};
    link.m_bUsed = true;
    link.m_user = user;
    link.m_bVerified = link.m_bConnected = true;
    Process(link, channel, data, size);
}
} // namespace steamlan

uint16_t SteamLan_GetLinkPort()
{
    return g_started ? g_linkPort : 0;
}

bool SteamLan_IsDirectoryHolder()
{
    return DirectoryRunning();
}

uint32_t SteamLan_GetDroppedCount()
{
    return g_dropped;
}

bool SteamLan_SendForged(uint64_t target, uint64_t claimedSender, int32_t channel, const void* data,
                         uint32_t size)
{
    if (!g_started || size > ISteamNetworking::kMaxPacket || channel < 0 || channel > 1) return false;
    SLink* link = ChooseLink(UserOf(target));
    if (!link || !link->m_bConnected || !link->m_pPeer) return false;
    uint8_t packet[kLinkHeader + ISteamNetworking::kMaxPacket];
    memcpy(packet, &claimedSender, 8);
    memcpy(packet + 8, &target, 8);
    memcpy(packet + kLinkHeader, data, size);
    SendOnPeer(link->m_pPeer, uint8_t(channel), true, packet, kLinkHeader + size);
    enet_host_flush(g_host);
    return true;
}
