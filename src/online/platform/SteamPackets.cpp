// The platform wrapper's packets and the client's link to the lobby's game server: the
// channel-0 protocol, the server states and their time-out, and the peer checks.
#include <cstring>
#include <new>

#include "core/Report.h"
#include "online/net/GameServer.h"
#include "online/net/P2PAuth.h"
#include "online/platform/SteamWrapper.h"

namespace
{
// One hook for the whole program; while it is null, ping replies from peers are dropped.
PingReplyHook g_pingReplyHook = nullptr;

// Copies the bytes because packet data need not be aligned for a uint32_t; the value is in the
// machine's own byte order.
uint32_t ReadU32(const uint8_t* data)
{
    uint32_t value;
    memcpy(&value, data, 4);
    return value;
}
} // namespace

void SetPingReplyHook(PingReplyHook hook)
{
    g_pingReplyHook = hook;
}

// As the code uses them: 0 no link, 1 contacting, 2 server info received, 3 authenticated, 4
// failed.
void CSteamWrapper::SetServerState(uint32_t state)
{
    if (!m_bInitialised) return;
    // Only a real change restarts the time. An address ping and the hello that follows it both run
    // in state 1, so they share one time-out.
    if (state != m_uServerState) m_uServerStateTime = m_uMilliseconds;
    m_uServerState = state;
}

uint32_t CSteamWrapper::GetServerState()
{
    return m_bInitialised ? m_uServerState : 0;
}
uint64_t CSteamWrapper::GetServerSteamId()
{
    return m_bInitialised ? m_uServerId : 0;
}
uint32_t CSteamWrapper::GetServerAddress()
{
    return m_bInitialised ? m_uServerAddress : 0;
}
uint16_t CSteamWrapper::GetServerPort()
{
    return m_bInitialised ? m_uServerPort : 0;
}

bool CSteamWrapper::SendPacket(uint64_t target, const void* data, uint32_t size, uint32_t channel,
                               bool reliable)
{
    ISteamNetworking* networking = m_bInitialised ? SteamNetworking() : nullptr;
    if (!networking) return false;
    // Steam carries at most 1200 bytes in an unreliable packet, so 1200 bytes may go unreliably
    // while 1201 are sent reliably whatever the caller asked for.
    const int32_t type = (reliable || size > 1200) ? k_EP2PSendReliable : k_EP2PSendUnreliable;
    return networking->SendP2PPacket(target, data, size, type, int32_t(channel));
}

bool CSteamWrapper::SendToServer(const void* data, uint32_t size)
{
    ISteamNetworking* networking = m_bInitialised ? SteamNetworking() : nullptr;
    if (!networking) return false;
    m_uLastSendTime = m_uMilliseconds;
    return networking->SendP2PPacket(m_uServerId, data, size, k_EP2PSendUnreliable, 0);
}

void CSteamWrapper::SendSmall(uint64_t target, uint32_t type, bool reliable)
{
    uint8_t packet[4];
    memcpy(packet, &type, 4);
    // Unreliable packets to the server take the path that also stamps the last send time.
    if (target == m_uServerId && !reliable)
        SendToServer(packet, 4);
    else
        SendPacket(target, packet, 4, 0, reliable);
}

// Handles all waiting channel-0 packets itself, then hands out at most one packet from channel 1.
// On entry size is the buffer's capacity, on return the packet's length; true with size 0 means
// nothing was waiting. Channel 0 uses the same buffer, so its contents change even then.
bool CSteamWrapper::ReceivePackets(uint8_t* buffer, uint32_t& size, uint64_t& sender)
{
    const uint32_t capacity = size;
    size = 0;
    ISteamNetworking* networking = m_bInitialised ? SteamNetworking() : nullptr;
    if (!networking || !buffer) return false;
    uint32_t available = 0;
    while (networking->IsP2PPacketAvailable(&available, 0))
    {
        uint32_t read = 0;
        uint64_t from = 0;
        if (!networking->ReadP2PPacket(buffer, capacity, &read, &from, 0)) break;
        // A packet larger than the buffer was cut by the read: dropped, like one too short
        // to hold its type.
        if (read > capacity || read < 4) continue;
        const uint32_t type = ReadU32(buffer);
        if (from == m_uServerId && m_uServerId != 0)
        {
            // Stamped before the state and type checks, so any packet from the server counts as a
            // sign of life.
            m_uLastReceiveTime = m_uMilliseconds;
            // With no link or a failed one, the server's packets are read and discarded, so a late
            // message cannot revive the link.
            if (m_uServerState == 0 || m_uServerState == 4) continue;
            // The exact size is checked before the eight bytes of the id are read.
            if (type == kServerInfo && read == kServerInfoSize)
            {
                uint64_t server;
                memcpy(&server, buffer + 4, 8);
                OnServerInfo(server);
            }
            else if (type == kServerAuthFailed)
            {
                // The order matters: DisconnectFromServer ends in state 0, and the failure is set
                // afterwards so that callers can see it.
                DisconnectFromServer();
                SetServerState(4);
            }
            else if (type == kServerAuthPassed && read == kServerAuthPassedSize)
                OnServerAuthResult(true);
            else if (type == kServerExiting)
                OnServerExiting();
            else if (type == kServerPingReply)
                m_uPingSentTime = 0;
            // Packets from the server never reach the peer branches below.
            continue;
        }
        if (type == kPeerPing)
            SendSmall(from, kPeerPingReply, true);
        else if (type == kPeerPingReply)
        {
            if (g_pingReplyHook) g_pingReplyHook(from);
        }
        else if (m_pAuthSet)
            m_pAuthSet->HandleMessage(type, buffer, read, from);
    }
    while (networking->IsP2PPacketAvailable(&available, 1))
    {
        uint32_t read = 0;
        uint64_t from = 0;
        if (!networking->ReadP2PPacket(buffer, capacity, &read, &from, 1)) return false;
        // Skips to the next waiting packet, so an oversized one does not block those behind it.
        if (read > capacity) continue; // did not fit: dropped
        size = read;
        sender = from;
        return true;
    }
    return true;
}

void CSteamWrapper::OnServerInfo(uint64_t server)
{
    SetServerState(2);
    m_uServerId = server;
    if (ISteamNetworking* networking = SteamNetworking())
    {
        P2PSessionState_t state{};
        // The address is taken from the open session; if there is none, the earlier values stay.
        if (networking->GetP2PSessionState(server, &state))
        {
            m_uServerAddress = state.m_nRemoteIP;
            m_uServerPort = state.m_nRemotePort;
        }
    }
    PublishConnectPresence();
    ISteamUser* user = SteamUser();
    if (!user) return;
    uint8_t packet[kClientAuthTicketSize] = {};
    uint32_t length = 0;
    // The old ticket is cancelled before its handle is overwritten, since it could not be released
    // afterwards.
    if (m_uAuthTicket) user->CancelAuthTicket(m_uAuthTicket);
    // The packet holds the type at 0, the ticket length at 4 and the ticket from 8. It is sent at
    // full size, with zeros behind a shorter ticket.
    m_uAuthTicket = user->GetAuthSessionTicket(packet + 8, int32_t(kTicketBytes), &length);
    if (length > kTicketBytes) length = 0;
    const uint32_t type = kClientAuthTicket;
    memcpy(packet, &type, 4);
    memcpy(packet + 4, &length, 4);
    SendToServer(packet, kClientAuthTicketSize);
}

void CSteamWrapper::OnServerAuthResult(bool passed)
{
    if (!passed)
    {
        DisconnectFromServer();
        SetServerState(4);
        return;
    }
    // A repeated pass message changes nothing and sends no second ping.
    if (m_uServerState == 3) return;
    SetServerState(3);
    PublishConnectPresence();
    // Marks a ping as outstanding; the server's ping reply sets it back to 0.
    m_uPingSentTime = m_uMilliseconds;
    SendSmall(m_uServerId, kClientPing, false);
}

void CSteamWrapper::EndAllPeerAuth()
{
    if (m_pAuthSet) m_pAuthSet->EndAll();
}

// Unlike DisconnectFromServer it sends no leaving message, closes no session and keeps the
// server's id.
void CSteamWrapper::OnServerExiting()
{
    EndAllPeerAuth();
    if (m_uAuthTicket)
    {
        if (ISteamUser* user = SteamUser()) user->CancelAuthTicket(m_uAuthTicket);
        // Zeroed so that a later disconnect does not cancel the same ticket twice.
        m_uAuthTicket = 0;
    }
    SetServerState(0);
}

void CSteamWrapper::DisconnectFromServer()
{
    if (!m_bInitialised) return;
    if (m_uServerState != 0 && m_uServerState != 4)
    {
        if (m_uAuthTicket)
        {
            if (ISteamUser* user = SteamUser()) user->CancelAuthTicket(m_uAuthTicket);
            m_uAuthTicket = 0;
        }
        // Sent while the id is still set and the session open; both are gone further down.
        SendSmall(m_uServerId, kClientLeaving, false);
        SetServerState(0);
    }
    // A failed link has no ticket or farewell to deal with here, only its state to reset.
    if (m_uServerState == 4) SetServerState(0);
    EndAllPeerAuth();
    if (IsValidPlatformId(m_uServerId))
    {
        if (ISteamNetworking* networking = SteamNetworking())
            networking->CloseP2PSessionWithUser(m_uServerId);
        // With the id cleared, ConnectToServerId accepts the same server again.
        m_uServerId = 0;
    }
    // Keeps RunLobbyFrame from connecting again in the next frame; StartGameServer or entering a
    // lobby sets it anew.
    m_bServerSetupPending = false;
}

void CSteamWrapper::ConnectToServerId(uint64_t server)
{
    // A repeated call for the same server must not send the link back to state 1.
    if (!m_bInitialised || server == m_uServerId) return;
    SetServerState(1);
    // Set before the hello, because SendSmall compares its target with this id to choose the path.
    m_uServerId = server;
    m_uLastSendTime = m_uLastReceiveTime = m_uMilliseconds;
    SendSmall(server, kClientHello, false);
}

// Packets are addressed by id, so an address alone only starts a ping; ServerResponded connects
// once the answer names the server.
void CSteamWrapper::ConnectToServerAddress(uint32_t ip, uint16_t port)
{
    if (!m_bInitialised) return;
    SetServerState(1);
    m_uServerAddress = ip;
    m_uServerPort = port;
    m_uLastSendTime = m_uLastReceiveTime = m_uMilliseconds;
    if (ISteamMatchmakingServers* servers = SteamMatchmakingServers())
        m_serverPing.m_iQuery = servers->PingServer(ip, port, &m_serverPing);
}

void CSteamWrapper::CGameServerPing::ServerResponded(uint64_t serverId)
{
    // -1 marks a query that is finished or given up. RunServerFrame sets it on a time-out, so a
    // late answer starts no connection.
    if (m_iQuery != -1 && IsValidPlatformId(serverId)) m_pWrapper->ConnectToServerId(serverId);
    m_iQuery = -1;
}

void CSteamWrapper::CGameServerPing::ServerFailedToRespond()
{
    m_iQuery = -1;
}

void CSteamWrapper::OnP2PSessionConnectFail(const P2PSessionConnectFail_t* event)
{
    if (!m_bInitialised || event->m_steamIDRemote != m_uServerId || m_uServerId == 0) return;
    // Leaves state 0 behind, so state 4 has to be set after it.
    OnServerExiting();
    SetServerState(4);
}

void CSteamWrapper::StartGameServer()
{
    if (!m_bInitialised) return;
    delete m_pGameServer;
    // A failed allocation gives null, and RunLobbyFrame then looks for a server as an ordinary
    // member does.
    m_pGameServer = new (std::nothrow) CGameServer();
    SetServerState(0);
    m_bServerSetupPending = true;
}

void CSteamWrapper::StopGameServer()
{
    if (!m_bInitialised) return;
    // The client side leaves first, while the server object still exists.
    DisconnectFromServer();
    delete m_pGameServer;
    m_pGameServer = nullptr;
}

void CSteamWrapper::RunServerFrame()
{
    if (m_pGameServer) m_pGameServer->RunFrame(m_uMilliseconds);
    // Only the two waiting states time out, each counted from its own entry; state 3 has no limit
    // here.
    if ((m_uServerState == 1 || m_uServerState == 2) && m_uMilliseconds - m_uServerStateTime > kTimeoutMs)
    {
        EndAllPeerAuth();
        m_serverPing.m_iQuery = -1;
        SetServerState(4);
    }
    if (m_pAuthSet)
    {
        const uint64_t seconds = m_uMilliseconds / 1000u;
        if (m_pGameServer)
        {
            // The host checks places from 1 upwards; a client checks place 0 alone, in the other
            // branch.
            for (int place = 1; place < CP2PAuthSet::kPlayers; ++place)
            {
                CP2PAuthPlayer* player = m_pAuthSet->GetPlayer(place);
                if (!player || player->Check(seconds)) continue;
                // A member that fails authentication is dropped once and checked no more.
                const uint64_t peer = player->GetPeerId();
                ReportError("P2P: the member of account %u failed authentication and was dropped\n",
                            uint32_t(peer));
                m_pGameServer->DropPlayer(peer);
                m_pAuthSet->EndAuthPlayer(place);
            }
        }
        else if (CP2PAuthPlayer* player = m_pAuthSet->GetPlayer(0))
            player->Check(seconds);
    }
    // Messages are read last, after members that failed their check have been dropped in this
    // frame.
    if (m_pGameServer) m_pGameServer->ReceiveMessages(m_uMilliseconds);
}
