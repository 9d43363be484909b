// The host's game server and its side of the channel-0 protocol.
#include "online/net/GameServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "online/net/NetModuleX64.h"
#include "online/platform/SteamWrapper.h"
#include "os/Os.h"

namespace
{
// Shared by all CGameServer objects of the process, so a server created later does not repeat the
// one-time product details.
bool g_detailsSet = false;
constexpr uint64_t kTickMs = 33; // 33.33 ms ticks
} // namespace

// Starts the game server interface only when none exists yet, then names the server after the
// local user and begins an anonymous logon. The logon finishes later, through callbacks that
// RunFrame dispatches.
CGameServer::CGameServer()
{
    if (!SteamGameServer()) SteamGameServer_Init(0, kSteamPort, kGamePort, kQueryPort, 3, "1.0.0.0");
    ISteamGameServer* server = SteamGameServer();
    const char* persona = GetSteamWrapper().GetPersonaName();
    // A null persona name is replaced by empty text, since %s needs a valid pointer; snprintf cuts
    // a long name to the size of m_szName.
    snprintf(m_szName, sizeof(m_szName), "QZT1 %s's game", persona ? persona : "");
    if (server)
    {
        if (!g_detailsSet)
        {
            server->SetModDir("QZT1");
            server->SetProduct("QZT1");
            server->SetGameDescription("QZT");
            g_detailsSet = true;
        }
        server->LogOnAnonymous();
        server->EnableHeartbeats(true);
        // A first reading of the id. OnPolicyResponse reads it again once the platform has
        // answered the logon.
        m_uServerId = server->GetSteamID();
    }
    srand(unsigned(time(nullptr)));
}

// The goodbye messages go out before LogOff and SteamGameServer_Shutdown, because Send needs the
// networking interface that the shutdown takes away. An entry that carries the server's own id
// gets no message.
CGameServer::~CGameServer()
{
    if (ISteamGameServer* server = SteamGameServer())
    {
        server->EnableHeartbeats(false);
        for (const SClient& client : m_clients)
            if (client.m_bActive && client.m_uUser != m_uServerId)
                SendType(client.m_uUser, CSteamWrapper::kServerExiting, false);
        server->LogOff();
    }
    SteamGameServer_Shutdown();
}

// Prefers the live id; m_uServerId, the last one stored, answers when the interface is gone.
uint64_t CGameServer::GetSteamID()
{
    ISteamGameServer* server = SteamGameServer();
    return server ? server->GetSteamID() : m_uServerId;
}

// Everything leaves on channel 0, the channel ReceiveMessages reads. Without a networking
// interface the packet is dropped and the caller is not told.
void CGameServer::Send(uint64_t user, const void* data, uint32_t size, bool reliable)
{
    if (ISteamNetworking* networking = SteamGameServerNetworking())
        networking->SendP2PPacket(user, data, size, reliable ? k_EP2PSendReliable : k_EP2PSendUnreliable, 0);
}

// For messages that are nothing but their type: four bytes in the machine's byte order, the same
// form ReceiveMessages expects at the start of a packet.
void CGameServer::SendType(uint64_t user, uint32_t type, bool reliable)
{
    uint8_t packet[4];
    memcpy(packet, &type, 4);
    Send(user, packet, 4, reliable);
}

void CGameServer::RunFrame(uint64_t now)
{
    // Callbacks run before the count below, so clients admitted or removed by the handlers are
    // already reflected in m_uPlayersConnected this frame.
    SteamGameServer_RunCallbacks();
    UpdateDetails();
    m_uPlayersConnected = 0;
    for (const SClient& client : m_clients)
        m_uPlayersConnected += client.m_bActive ? 1u : 0u;
    // Happens once: the first active client moves the state from 0 to 1 and stamps the time. The
    // state does not fall back here when the players leave.
    if (m_uState == 0 && m_uPlayersConnected > 0)
    {
        m_uState = 1;
        m_uStateTime = now;
    }
    if (now - m_uLastTick >= kTickMs) m_uLastTick = now;
}

void CGameServer::UpdateDetails()
{
    ISteamGameServer* server = SteamGameServer();
    if (!server) return;
    server->SetMaxPlayerCount(kSlots);
    server->SetPasswordProtected(false);
    server->SetServerName(m_szName);
    server->SetBotPlayerCount(0);
    server->SetMapName("Map 1");
    for (const SClient& client : m_clients)
        if (client.m_bActive) server->BUpdateUserData(client.m_uUser, "<PlayerName_here>", 0);
}

void CGameServer::ReceiveMessages(uint64_t now)
{
    ISteamNetworking* networking = SteamGameServerNetworking();
    ISteamGameServer* server = SteamGameServer();
    if (!networking || !server) return;
    // Sized for the auth ticket message, the largest one accepted, and reused for each packet, so
    // a handler must take what it needs before the next read.
    uint8_t packet[CSteamWrapper::kClientAuthTicketSize];
    uint32_t available = 0;
    // Drains the whole queue in one call; a failed read ends the loop instead of trying the same
    // packet again.
    while (networking->IsP2PPacketAvailable(&available, 0))
    {
        uint32_t size = 0;
        uint64_t sender = 0;
        if (!networking->ReadP2PPacket(packet, sizeof(packet), &size, &sender, 0)) break;
        // Fewer than 4 bytes cannot hold the type that is read next.
        if (size < 4 || size > sizeof(packet)) continue;
        uint32_t type;
        memcpy(&type, packet, 4);
        if (type == CSteamWrapper::kClientHello)
        {
            // Reply layout: type in bytes 0 to 3, server id in 4 to 11, the secure flag in 12, and
            // the name from 13 on, at most 127 bytes of it. The buffer starts zeroed, so whatever
            // follows the name is zero.
            uint8_t info[CSteamWrapper::kServerInfoSize] = {};
            const uint32_t infoType = CSteamWrapper::kServerInfo;
            const uint64_t id = server->GetSteamID();
            memcpy(info, &infoType, 4);
            memcpy(info + 4, &id, 8);
            info[12] = server->BSecure() ? 1 : 0;
            memcpy(info + 13, m_szName, strnlen(m_szName, 127));
            Send(sender, info, sizeof(info), true);
        }
        else if (type == CSteamWrapper::kClientAuthTicket && size == CSteamWrapper::kClientAuthTicketSize)
            BeginAuth(sender, packet, now);
        else if (type == CSteamWrapper::kClientLeaving && size == 4)
        {
            // The sender may sit in either table, depending on whether its ticket has been
            // answered, so both are searched. Assigning a fresh SClient is what frees a slot.
            for (SClient& client : m_clients)
                if (client.m_bActive && client.m_uUser == sender)
                {
                    server->EndAuthSession(sender);
                    client = SClient{};
                }
            for (SClient& pending : m_pending)
                if (pending.m_bActive && pending.m_uUser == sender)
                {
                    server->SendUserDisconnect(sender);
                    pending = SClient{};
                }
        }
        else if (type == CSteamWrapper::kClientPing)
            SendType(sender, CSteamWrapper::kServerPingReply, false);
    }
}

// First half of admission: checks for room, hands the ticket to the platform and parks the user in
// m_pending. OnValidateAuthTicket completes or refuses it when the answer arrives.
void CGameServer::BeginAuth(uint64_t user, const uint8_t* data, uint64_t now)
{
    ISteamGameServer* server = SteamGameServer();
    uint32_t length;
    memcpy(&length, data + 4, 4);
    // Runs before the count, so a user who sends a ticket again is not refused because of their
    // own earlier active entry.
    for (SClient& client : m_clients)
        if (client.m_uUser == user) client = SClient{};
    uint32_t used = 0;
    for (int i = 0; i < kSlots; ++i)
        used += (m_clients[i].m_bActive ? 1u : 0u) + (m_pending[i].m_bActive ? 1u : 0u);
    // Active and pending users share one limit. If kSlots were 4, three active and one pending
    // would make used 4 and the next user would be refused. Because pending users count, one whose
    // ticket is accepted later still finds a free client slot. The length comes from the packet,
    // so it is checked before it is passed on as the ticket's size.
    if (used >= uint32_t(kSlots) || length > CSteamWrapper::kTicketBytes)
    {
        SendType(user, CSteamWrapper::kServerAuthFailed, true);
        return;
    }
    SClient* slot = nullptr;
    for (SClient& pending : m_pending)
        if (!pending.m_bActive)
        {
            slot = &pending;
            break;
        }
    if (!slot) return;
    slot->m_uTime = now;
    // A result of 0 means the platform took the ticket for checking. On any other result the slot
    // has not been marked active, so it remains free for the next user.
    if (!server || server->BeginAuthSession(data + 8, int32_t(length), user) != 0)
    {
        SendType(user, CSteamWrapper::kServerAuthFailed, true);
        return;
    }
    slot->m_uUser = user;
    slot->m_bActive = true;
}

// Second half of admission. The answer is matched to a pending entry by user id; a response of 0
// moves that user into the first free client slot, and any other ends the auth session and frees
// the entry.
void CGameServer::OnValidateAuthTicket(const ValidateAuthTicketResponse_t* event)
{
    for (SClient& pending : m_pending)
    {
        if (!pending.m_bActive || pending.m_uUser != event->m_SteamID) continue;
        if (event->m_eAuthSessionResponse != 0)
        {
            if (ISteamGameServer* server = SteamGameServer()) server->EndAuthSession(pending.m_uUser);
            SendType(pending.m_uUser, CSteamWrapper::kServerAuthFailed, true);
            pending = SClient{};
            return;
        }
        for (uint32_t i = 0; i < uint32_t(kSlots); ++i)
        {
            SClient& client = m_clients[i];
            if (client.m_bActive) continue;
            client.m_bActive = true;
            // The id has to be copied before the pending entry is cleared; the reply below then
            // reads it from the client slot.
            client.m_uUser = pending.m_uUser;
            client.m_uTime = GetPlatformMilliseconds();
            pending = SClient{};
            uint8_t passed[CSteamWrapper::kServerAuthPassedSize];
            const uint32_t type = CSteamWrapper::kServerAuthPassed;
            memcpy(passed, &type, 4);
            // Tells the client which slot it got: a user placed in m_clients[2] receives the value
            // 2 after the type.
            memcpy(passed + 4, &i, 4);
            Send(client.m_uUser, passed, sizeof(passed), false);
            return;
        }
        return;
    }
}

// Recounts the players while it searches, so m_uPlayersConnected is right at once and not only
// after the next RunFrame. With three active clients and one of them dropped it ends at 2; an
// unknown user changes no slot.
void CGameServer::DropPlayer(uint64_t user)
{
    m_uPlayersConnected = 0;
    for (SClient& client : m_clients)
    {
        if (!client.m_bActive) continue;
        if (client.m_uUser == user)
        {
            if (ISteamGameServer* server = SteamGameServer()) server->EndAuthSession(user);
            client = SClient{};
            // Uses the parameter, since the slot's own copy of the id has just been cleared.
            SendType(user, CSteamWrapper::kServerAuthFailed, true);
        }
        else
            ++m_uPlayersConnected;
    }
}

void CGameServer::OnConnected(const SteamServersConnected_t*)
{
    m_bLoggedOn = true;
    // Publishes the details as soon as the logon succeeds, without waiting for the next RunFrame.
    UpdateDetails();
}

void CGameServer::OnPolicyResponse(const GSPolicyResponse_t*)
{
    if (ISteamGameServer* server = SteamGameServer()) m_uServerId = server->GetSteamID();
}

// The platform delivers no packets from a new peer until its session is accepted, so this check
// decides who can reach ReceiveMessages at all.
void CGameServer::OnSessionRequest(const P2PSessionRequest_t* event)
{
    // Only players of the lobby this server serves (the host's own user among them) and
    // players of the running session.
    ISteamNetworking* networking = SteamGameServerNetworking();
    if (!networking) return;
    if (!IsAdmittedPeer(event->m_steamIDRemote))
    {
        char text[96];
        // Logs the low 32 bits of the 64-bit id, which hold the account number.
        snprintf(text, sizeof(text), "P2P:: The game server refused a session from account=%d\n",
                 int(uint32_t(event->m_steamIDRemote)));
        os::DebugOutput(text);
        return;
    }
    networking->AcceptP2PSessionWithUser(event->m_steamIDRemote);
}

// Frees the slot of an active client that can no longer be reached. No message is sent to it, and
// pending entries are left as they are.
void CGameServer::OnConnectFail(const P2PSessionConnectFail_t* event)
{
    for (SClient& client : m_clients)
        if (client.m_bActive && client.m_uUser == event->m_steamIDRemote)
        {
            // The auth session ends before the slot is reset, because the id is read from that
            // slot.
            if (ISteamGameServer* server = SteamGameServer()) server->EndAuthSession(client.m_uUser);
            client = SClient{};
        }
}

bool CGameServer::IsClientActive(uint64_t user) const
{
    for (const SClient& client : m_clients)
        if (client.m_bActive && client.m_uUser == user) return true;
    return false;
}

// True between an accepted BeginAuth and the platform's answer; after a successful answer the user
// is found by IsClientActive instead.
bool CGameServer::IsClientPending(uint64_t user) const
{
    for (const SClient& pending : m_pending)
        if (pending.m_bActive && pending.m_uUser == user) return true;
    return false;
}

namespace
{
// Taking the array by reference lets N follow from its size, so one loop serves both tables.
template <size_t N> uint32_t CountActiveIn(const CGameServer::SClient (&clients)[N])
{
    uint32_t count = 0;
    for (const CGameServer::SClient& client : clients)
        count += client.m_bActive ? 1u : 0u;
    return count;
}
} // namespace

uint32_t CGameServer::CountPending() const
{
    return CountActiveIn(m_pending);
}

// Counts the slots at the time of the call, so it includes a client admitted since the last
// RunFrame, which m_uPlayersConnected does not yet show.
uint32_t CGameServer::CountActive() const
{
    return CountActiveIn(m_clients);
}
