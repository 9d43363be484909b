// Null backend of the platform client layer: lobbies, server pings, peer-to-peer packets
// and the process's own game server, whose channel-0 traffic with the user is routed
// inside the process.
#include <cstring>

#include "steam/Steam.h"
#include "steam/SteamNullState.h"

using namespace steamnull;

namespace
{
void CopyCut(char* out, size_t size, const char* text)
{
    if (size == 0) return;
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) memcpy(out, text, n);
    out[n] = 0;
}

// ---------------------------------------------------------------------------------
// Lobbies

constexpr int kMaxLobbies = 16;
constexpr int kMaxMembers = 8;
constexpr int kMaxKeys = 16;

struct SNullLobby
{
    uint64_t m_id;
    uint64_t m_owner;
    int32_t m_type;
    int32_t m_limit;
    uint64_t m_members[kMaxMembers];
    char m_names[kMaxMembers][64];
    int32_t m_memberCount;
    char m_keys[kMaxKeys][64];
    char m_values[kMaxKeys][256];
    uint32_t m_serverIp;
    uint16_t m_serverPort;
    uint64_t m_server;
    bool m_hasServer;
};
SNullLobby g_lobbies[kMaxLobbies] = {};
uint32_t g_nextLobby = 0;
uint64_t g_listResult[kMaxLobbies] = {};
uint32_t g_listCount = 0;
uint32_t g_listNext = 0; // the seam's result, given to the next request
uint64_t g_listNextIds[kMaxLobbies] = {};

SNullLobby* FindLobby(uint64_t id)
{
    for (SNullLobby& lobby : g_lobbies)
        if (id && lobby.m_id == id) return &lobby;
    return nullptr;
}

SNullLobby* NewLobby(uint64_t id)
{
    for (SNullLobby& lobby : g_lobbies)
        if (!lobby.m_id)
        {
            lobby = SNullLobby{};
            lobby.m_id = id;
            lobby.m_limit = 4;
            lobby.m_type = k_ELobbyTypePublic;
            return &lobby;
        }
    return nullptr;
}

bool AddMember(SNullLobby& lobby, uint64_t member, const char* name)
{
    for (int i = 0; i < lobby.m_memberCount; ++i)
        if (lobby.m_members[i] == member) return true;
    if (lobby.m_memberCount >= kMaxMembers) return false;
    lobby.m_members[lobby.m_memberCount] = member;
    CopyCut(lobby.m_names[lobby.m_memberCount], sizeof(lobby.m_names[0]), name);
    ++lobby.m_memberCount;
    return true;
}

void RemoveMember(SNullLobby& lobby, uint64_t member)
{
    for (int i = 0; i < lobby.m_memberCount; ++i)
        if (lobby.m_members[i] == member)
        {
            for (int j = i + 1; j < lobby.m_memberCount; ++j)
            {
                lobby.m_members[j - 1] = lobby.m_members[j];
                memcpy(lobby.m_names[j - 1], lobby.m_names[j], sizeof(lobby.m_names[0]));
            }
            --lobby.m_memberCount;
            return;
        }
}

class CNullMatchmaking final : public ISteamMatchmaking
{
  public:
    SteamAPICall_t CreateLobby(int32_t type, int32_t maxMembers) override
    {
        const SteamAPICall_t call = NewCall();
        SNullLobby* lobby = maxMembers > 0 ? NewLobby(kUniverse | kLobby | ++g_nextLobby) : nullptr;
        LobbyCreated_t created{2, 0};
        if (lobby)
        {
            lobby->m_owner = UserId();
            lobby->m_type = type;
            lobby->m_limit = maxMembers;
            AddMember(*lobby, UserId(), PersonaName());
            created = LobbyCreated_t{1, lobby->m_id};
        }
        Post(false, LobbyCreated_t::k_iCallback, call, &created, sizeof(created));
        return call;
    }
    SteamAPICall_t JoinLobby(uint64_t id) override
    {
        const SteamAPICall_t call = NewCall();
        SNullLobby* lobby = FindLobby(id);
        LobbyEnter_t enter{id, 0, 0, 2};
        // A listed lobby of others exists only as its directory entry: it cannot be entered.
        if (lobby && lobby->m_owner == UserId() && lobby->m_memberCount < lobby->m_limit &&
            AddMember(*lobby, UserId(), PersonaName()))
            enter.m_EChatRoomEnterResponse = 1;
        Post(false, LobbyEnter_t::k_iCallback, call, &enter, sizeof(enter));
        return call;
    }
    void LeaveLobby(uint64_t id) override
    {
        SNullLobby* lobby = FindLobby(id);
        if (!lobby) return;
        RemoveMember(*lobby, UserId());
        if (lobby->m_owner == UserId()) *lobby = SNullLobby{};
    }
    void AddRequestLobbyListStringFilter(const char*, const char*, int32_t) override {}
    void AddRequestLobbyListNumericalFilter(const char*, int32_t, int32_t) override {}
    SteamAPICall_t RequestLobbyList() override
    {
        const SteamAPICall_t call = NewCall();
        g_listCount = g_listNext;
        memcpy(g_listResult, g_listNextIds, sizeof(g_listResult));
        const LobbyMatchList_t list{g_listCount};
        Post(false, LobbyMatchList_t::k_iCallback, call, &list, sizeof(list));
        return call;
    }
    uint64_t GetLobbyByIndex(int32_t index) override
    {
        return index >= 0 && uint32_t(index) < g_listCount ? g_listResult[index] : 0;
    }
    int32_t GetNumLobbyMembers(uint64_t id) override
    {
        SNullLobby* lobby = FindLobby(id);
        return lobby ? lobby->m_memberCount : 0;
    }
    uint64_t GetLobbyMemberByIndex(uint64_t id, int32_t index) override
    {
        SNullLobby* lobby = FindLobby(id);
        return lobby && index >= 0 && index < lobby->m_memberCount ? lobby->m_members[index] : 0;
    }
    int32_t GetLobbyMemberLimit(uint64_t id) override
    {
        SNullLobby* lobby = FindLobby(id);
        return lobby ? lobby->m_limit : 0;
    }
    uint64_t GetLobbyOwner(uint64_t id) override
    {
        SNullLobby* lobby = FindLobby(id);
        return lobby ? lobby->m_owner : 0;
    }
    const char* GetLobbyData(uint64_t id, const char* key) override
    {
        SNullLobby* lobby = FindLobby(id);
        for (int i = 0; lobby && key && i < kMaxKeys; ++i)
            if (lobby->m_keys[i][0] && strcmp(lobby->m_keys[i], key) == 0) return lobby->m_values[i];
        return "";
    }
    bool SetLobbyData(uint64_t id, const char* key, const char* value) override
    {
        SNullLobby* lobby = FindLobby(id);
        if (!lobby || lobby->m_owner != UserId() || !key || !*key || strlen(key) >= sizeof(lobby->m_keys[0]))
            return false;
        return SetData(*lobby, key, value);
    }
    static bool SetData(SNullLobby& lobby, const char* key, const char* value)
    {
        int slot = -1;
        for (int i = 0; i < kMaxKeys; ++i)
        {
            if (lobby.m_keys[i][0] && strcmp(lobby.m_keys[i], key) == 0)
            {
                slot = i;
                break;
            }
            if (!lobby.m_keys[i][0] && slot < 0) slot = i;
        }
        if (slot < 0) return false;
        CopyCut(lobby.m_keys[slot], sizeof(lobby.m_keys[0]), key);
        CopyCut(lobby.m_values[slot], sizeof(lobby.m_values[0]), value);
        return true;
    }
    bool RequestLobbyData(uint64_t id) override { return FindLobby(id) != nullptr; }
    bool SetLobbyType(uint64_t id, int32_t type) override
    {
        SNullLobby* lobby = FindLobby(id);
        if (!lobby || lobby->m_owner != UserId()) return false;
        lobby->m_type = type;
        return true;
    }
    void SetLobbyGameServer(uint64_t id, uint32_t ip, uint16_t port, uint64_t server) override
    {
        SNullLobby* lobby = FindLobby(id);
        if (!lobby || lobby->m_owner != UserId()) return;
        lobby->m_serverIp = ip;
        lobby->m_serverPort = port;
        lobby->m_server = server;
        lobby->m_hasServer = true;
        const LobbyGameCreated_t created{id, server, ip, port};
        Post(false, LobbyGameCreated_t::k_iCallback, k_uAPICallInvalid, &created, sizeof(created));
    }
    bool GetLobbyGameServer(uint64_t id, uint32_t* ip, uint16_t* port, uint64_t* server) override
    {
        SNullLobby* lobby = FindLobby(id);
        if (!lobby || !lobby->m_hasServer) return false;
        if (ip) *ip = lobby->m_serverIp;
        if (port) *port = lobby->m_serverPort;
        if (server) *server = lobby->m_server;
        return true;
    }
};

// ---------------------------------------------------------------------------------
// Server pings

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint16_t kGamePort = 27015;

struct SPing
{
    int32_t m_query;
    uint32_t m_ip;
    uint16_t m_port;
    ISteamMatchmakingPingResponse* m_pResponse;
};
SPing g_pings[4] = {};
int32_t g_nextQuery = 0;

class CNullServers final : public ISteamMatchmakingServers
{
  public:
    int32_t PingServer(uint32_t ip, uint16_t port, ISteamMatchmakingPingResponse* response) override
    {
        for (SPing& ping : g_pings)
            if (!ping.m_pResponse)
            {
                ping = SPing{++g_nextQuery, ip, port, response};
                return ping.m_query;
            }
        return -1;
    }
    void CancelServerQuery(int32_t query) override
    {
        for (SPing& ping : g_pings)
            if (ping.m_pResponse && ping.m_query == query) ping = SPing{};
    }
};

// ---------------------------------------------------------------------------------
// Packets

struct SPacket
{
    uint64_t m_sender;
    uint32_t m_size;
    uint8_t m_data[ISteamNetworking::kMaxPacket];
};
constexpr int kQueueSlots = 64;
struct SChannelQueue
{
    SPacket m_packets[kQueueSlots];
    int m_head = 0;
    int m_count = 0;
};
// Channels 0 and 1 of the user and of the game server.
SChannelQueue g_queues[2][2];
SSteamNullSentPacket g_sent[64];
uint32_t g_sentCount = 0;
uint64_t g_accepted[2][8] = {};
uint64_t g_asked[2][8] = {};
int g_askedNext[2] = {};

bool Push(SChannelQueue& queue, uint64_t sender, const void* data, uint32_t size)
{
    if (queue.m_count >= kQueueSlots) return false;
    SPacket& packet = queue.m_packets[(queue.m_head + queue.m_count) % kQueueSlots];
    packet.m_sender = sender;
    packet.m_size = size;
    memcpy(packet.m_data, data, size);
    ++queue.m_count;
    return true;
}

bool g_serverRunning = false;
bool g_serverLoggedOn = false;

class CNullNetworking final : public ISteamNetworking
{
  public:
    explicit CNullNetworking(int side) : m_side(side) {}
    bool SendP2PPacket(uint64_t target, const void* data, uint32_t size, int32_t sendType,
                       int32_t channel) override
    {
        if (!IsRunning() || !data || size == 0 || size > kMaxPacket || channel < 0) return false;
        if (m_side == 1 && !g_serverRunning) return false;
        // The user and the process's own game server reach each other on channel 0.
        const uint64_t self = m_side == 0 ? UserId() : ServerId();
        const bool toServer = m_side == 0 && g_serverRunning && target == ServerId();
        const bool toUser = m_side == 1 && target == UserId();
        if ((toServer || toUser) && channel < 2)
            return Push(g_queues[toServer ? 1 : 0][channel], self, data, size);
        if (target == self && channel < 2) return Push(g_queues[m_side][channel], self, data, size);
        if (IsLan()) return LanSend(m_side == 1, target, data, size, sendType, channel);
        if (g_sentCount < sizeof(g_sent) / sizeof(g_sent[0]))
        {
            SSteamNullSentPacket& sent = g_sent[g_sentCount++];
            sent.m_target = target;
            sent.m_sendType = sendType;
            sent.m_channel = channel;
            sent.m_size = size;
            memcpy(sent.m_data, data, size);
        }
        return true;
    }
    bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override
    {
        if (size) *size = 0;
        if (channel < 0 || channel > 1) return false;
        SChannelQueue& queue = g_queues[m_side][channel];
        if (queue.m_count == 0) return false;
        if (size) *size = queue.m_packets[queue.m_head].m_size;
        return true;
    }
    bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender,
                       int32_t channel) override
    {
        if (size) *size = 0;
        if (channel < 0 || channel > 1 || !buffer) return false;
        SChannelQueue& queue = g_queues[m_side][channel];
        if (queue.m_count == 0) return false;
        const SPacket& packet = queue.m_packets[queue.m_head];
        memcpy(buffer, packet.m_data, packet.m_size < capacity ? packet.m_size : capacity);
        if (size) *size = packet.m_size;
        if (sender) *sender = packet.m_sender;
        queue.m_head = (queue.m_head + 1) % kQueueSlots;
        --queue.m_count;
        return true;
    }
    bool AcceptP2PSessionWithUser(uint64_t remote) override
    {
        for (uint64_t& slot : g_accepted[m_side])
            if (slot == remote) return true;
        for (uint64_t& slot : g_accepted[m_side])
            if (!slot)
            {
                slot = remote;
                return true;
            }
        return false;
    }
    bool CloseP2PSessionWithUser(uint64_t remote) override
    {
        for (uint64_t& slot : g_accepted[m_side])
            if (slot == remote) slot = 0;
        return true;
    }
    bool GetP2PSessionState(uint64_t remote, P2PSessionState_t* state) override
    {
        if (!state) return false;
        *state = P2PSessionState_t{};
        if (m_side == 0 && g_serverRunning && remote == ServerId())
        {
            *state = P2PSessionState_t{1, kLoopback, kGamePort};
            return true;
        }
        return IsLan() && LanSessionState(remote, state);
    }

  private:
    int m_side;
};

class CNullGameServer final : public ISteamGameServer
{
  public:
    void SetModDir(const char*) override {}
    void SetProduct(const char*) override {}
    void SetGameDescription(const char*) override {}
    void LogOnAnonymous() override
    {
        const SteamServersConnected_t connected{0};
        Post(true, SteamServersConnected_t::k_iCallback, k_uAPICallInvalid, &connected, sizeof(connected));
        const GSPolicyResponse_t policy{1};
        Post(true, GSPolicyResponse_t::k_iCallback, k_uAPICallInvalid, &policy, sizeof(policy));
        g_serverLoggedOn = true;
    }
    void LogOff() override { g_serverLoggedOn = false; }
    bool BLoggedOn() override { return g_serverLoggedOn; }
    bool BSecure() override { return true; }
    uint64_t GetSteamID() override { return ServerId(); }
    void EnableHeartbeats(bool) override {}
    void SetMaxPlayerCount(int32_t) override {}
    void SetPasswordProtected(bool) override {}
    void SetServerName(const char*) override {}
    void SetBotPlayerCount(int32_t) override {}
    void SetMapName(const char*) override {}
    bool BUpdateUserData(uint64_t, const char*, uint32_t) override { return true; }
    int32_t BeginAuthSession(const void* ticket, int32_t length, uint64_t steamId) override
    {
        if (!ticket || length <= 0 || length > 1024) return 1;
        const ValidateAuthTicketResponse_t response{steamId,
                                                    CheckTicket(ticket, length, steamId) == 0 ? 0 : 2};
        Post(true, ValidateAuthTicketResponse_t::k_iCallback, k_uAPICallInvalid, &response, sizeof(response));
        return 0;
    }
    void EndAuthSession(uint64_t) override {}
    void SendUserDisconnect(uint64_t) override {}
};

CNullMatchmaking g_matchmaking;
CNullServers g_servers;
CNullNetworking g_userNetworking(0);
CNullNetworking g_serverNetworking(1);
CNullGameServer g_gameServer;
} // namespace

namespace steamnull
{
bool IsGameServerRunning()
{
    return IsRunning() && g_serverRunning;
}

void RunServerPings()
{
    for (SPing& ping : g_pings)
    {
        if (!ping.m_pResponse) continue;
        ISteamMatchmakingPingResponse* response = ping.m_pResponse;
        const bool here =
            g_serverRunning && (ping.m_ip == kLoopback || ping.m_ip == 0) && ping.m_port == kGamePort;
        uint64_t other = 0;
        const bool onLan = !here && IsLan() && LanServerAt(ping.m_ip, ping.m_port, &other);
        ping = SPing{};
        if (here)
            response->ServerResponded(ServerId());
        else if (onLan)
            response->ServerResponded(other);
        else
            response->ServerFailedToRespond();
    }
}

void ResetNet()
{
    SteamNullNetworking_Reset();
    SteamNullMatchmaking_Reset();
    for (SPing& ping : g_pings)
        ping = SPing{};
}

const char* MemberName(uint64_t id)
{
    if (IsLan()) return LanMemberName(id);
    for (const SNullLobby& lobby : g_lobbies)
        for (int i = 0; lobby.m_id && i < lobby.m_memberCount; ++i)
            if (lobby.m_members[i] == id) return lobby.m_names[i];
    return nullptr;
}

bool IsMember(uint64_t lobbyId, uint64_t user)
{
    if (IsLan()) return LanIsMember(lobbyId, user);
    const SNullLobby* lobby = FindLobby(lobbyId);
    for (int i = 0; lobby && i < lobby->m_memberCount; ++i)
        if (lobby->m_members[i] == user) return true;
    return false;
}
} // namespace steamnull

bool SteamGameServer_Init(uint32_t, uint16_t, uint16_t, uint16_t, int32_t, const char*)
{
    if (!IsRunning()) return false;
    g_serverRunning = true;
    for (SChannelQueue& queue : g_queues[1])
        queue = SChannelQueue{};
    return true;
}

void SteamGameServer_Shutdown()
{
    g_serverRunning = false;
    g_serverLoggedOn = false;
}

ISteamMatchmaking* SteamMatchmaking()
{
    if (IsRunning() && IsLan()) return LanMatchmaking();
    return IsRunning() ? &g_matchmaking : nullptr;
}
ISteamMatchmakingServers* SteamMatchmakingServers()
{
    return IsRunning() ? &g_servers : nullptr;
}
ISteamNetworking* SteamNetworking()
{
    return IsRunning() ? &g_userNetworking : nullptr;
}
ISteamGameServer* SteamGameServer()
{
    return IsGameServerRunning() ? &g_gameServer : nullptr;
}
ISteamNetworking* SteamGameServerNetworking()
{
    return IsGameServerRunning() ? &g_serverNetworking : nullptr;
}

namespace steamnull
{
int QueueRoom()
{
    int room = kQueueSlots;
    for (int side = 0; side < 2; ++side)
        for (int channel = 0; channel < 2; ++channel)
            if (kQueueSlots - g_queues[side][channel].m_count < room)
                room = kQueueSlots - g_queues[side][channel].m_count;
    return room;
}

void DeliverIncoming(int side, uint64_t sender, int32_t channel, const void* data, uint32_t size)
{
    if (side < 0 || side > 1 || channel < 0 || channel > 1 || size > ISteamNetworking::kMaxPacket) return;
    if (side == 1 && !g_serverRunning) return;
    // The first packet of a peer whose session is not accepted asks for one.
    bool known = false;
    for (uint64_t slot : g_accepted[side])
        known = known || (slot && slot == sender);
    bool asked = false;
    for (uint64_t slot : g_asked[side])
        asked = asked || (slot && slot == sender);
    if (!known && !asked)
    {
        g_asked[side][g_askedNext[side]] = sender;
        g_askedNext[side] = (g_askedNext[side] + 1) % 8;
        const P2PSessionRequest_t request{sender};
        Post(side == 1, P2PSessionRequest_t::k_iCallback, k_uAPICallInvalid, &request, sizeof(request));
    }
    if (!Push(g_queues[side][channel], sender, data, size))
        Warn("P2P:: a peer packet queue is full: dropped");
}
} // namespace steamnull

void SteamNullNetworking_Deliver(uint64_t sender, int32_t channel, const void* data, uint32_t size)
{
    if (channel < 0 || channel > 1 || !data || size > ISteamNetworking::kMaxPacket) return;
    Push(g_queues[0][channel], sender, data, size);
}

void SteamNullNetworking_DeliverToServer(uint64_t sender, int32_t channel, const void* data, uint32_t size)
{
    if (!g_serverRunning || channel < 0 || channel > 1 || !data || size > ISteamNetworking::kMaxPacket)
        return;
    Push(g_queues[1][channel], sender, data, size);
}

uint32_t SteamNullNetworking_GetSentCount()
{
    return g_sentCount;
}

const SSteamNullSentPacket* SteamNullNetworking_GetSent(uint32_t index)
{
    return index < g_sentCount ? &g_sent[index] : nullptr;
}

void SteamNullNetworking_Reset()
{
    g_sentCount = 0;
    for (auto& side : g_queues)
        for (SChannelQueue& queue : side)
            queue = SChannelQueue{};
    memset(g_accepted, 0, sizeof(g_accepted));
    memset(g_asked, 0, sizeof(g_asked));
}

bool SteamNullNetworking_IsSessionAccepted(uint64_t remote)
{
    for (uint64_t slot : g_accepted[0])
        if (slot && slot == remote) return true;
    return false;
}

bool SteamNullNetworking_IsServerSessionAccepted(uint64_t remote)
{
    for (uint64_t slot : g_accepted[1])
        if (slot && slot == remote) return true;
    return false;
}

void SteamNullMatchmaking_AddMember(uint64_t id, uint64_t member, const char* name)
{
    SNullLobby* lobby = FindLobby(id);
    if (!lobby || !AddMember(*lobby, member, name)) return;
    const LobbyChatUpdate_t update{id, member, member, 1};
    Post(false, LobbyChatUpdate_t::k_iCallback, k_uAPICallInvalid, &update, sizeof(update));
}

void SteamNullMatchmaking_SetListResult(const uint64_t* lobbies, uint32_t count)
{
    g_listNext = 0;
    for (uint32_t i = 0; lobbies && i < count && i < uint32_t(kMaxLobbies); ++i)
    {
        SNullLobby* lobby = FindLobby(lobbies[i]);
        if (!lobby) lobby = NewLobby(lobbies[i]);
        if (!lobby) break;
        lobby->m_owner = lobbies[i] + 1;
        g_listNextIds[g_listNext++] = lobbies[i];
    }
}

void SteamNullMatchmaking_SetData(uint64_t id, const char* key, const char* value)
{
    SNullLobby* lobby = FindLobby(id);
    if (lobby && key && *key && strlen(key) < sizeof(lobby->m_keys[0]))
        CNullMatchmaking::SetData(*lobby, key, value);
}

void SteamNullMatchmaking_Reset()
{
    for (SNullLobby& lobby : g_lobbies)
        lobby = SNullLobby{};
    g_listCount = 0;
    g_listNext = 0;
}
