// Peer authentication: the ticket exchange between peers and the per-frame check.
#include "online/net/P2PAuth.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "online/platform/SteamWrapper.h"
#include "os/Os.h"

namespace
{
// Trades platform tickets with each peer and decides, from the results and the time gone by,
// whether a peer may stay. CP2PAuthSet owns one CP2PAuthPlayer per slot and routes a ticket by its
// transport sender; a ticket that comes before its peer has a record waits in a small queue that
// StartAuthPlayer replays. A record opens an auth session on the received ticket and gets the
// platform's verdict later through a callback. Check only reads the flags, codes and times these
// steps leave behind, so its seconds must come from the same clock.
void Debug(const char* format, uint64_t peer)
{
    char text[128];
    snprintf(text, sizeof(text), format, int(uint32_t(peer)));
    os::DebugOutput(text);
}

struct STicketFields
{
    uint32_t m_uType;
    uint32_t m_uLength;
    uint64_t m_uSender;
};

bool ReadTicketFields(const uint8_t* data, uint32_t size, STicketFields& out)
{
    // The exact size keeps the fixed-offset reads below inside the buffer. m_uLength is copied as
    // sent, so callers compare it with kTicketBytes.
    if (!data || size != CP2PAuthPlayer::kMessageSize) return false;
    memcpy(&out.m_uType, data, 4);
    memcpy(&out.m_uLength, data + 4, 4);
    memcpy(&out.m_uSender, data + 8 + CP2PAuthPlayer::kTicketBytes, 8);
    return true;
}
} // namespace

bool IsPeerTicketMessageValid(const uint8_t* data, uint32_t size, uint64_t sender)
{
    STicketFields fields;
    return ReadTicketFields(data, size, fields) && fields.m_uType == CP2PAuthPlayer::kMessageType &&
           fields.m_uLength <= CP2PAuthPlayer::kTicketBytes && fields.m_uSender == sender;
}

CP2PAuthPlayer::CP2PAuthPlayer(uint64_t peer, uint64_t nowSeconds, CNetworkTransport* transport)
    : m_uPeer(peer), m_uStartTime(nowSeconds), m_pTransport(transport)
{
}

CP2PAuthPlayer::~CP2PAuthPlayer()
{
    End();
}

void CP2PAuthPlayer::SendTicket(uint64_t nowSeconds)
{
    ISteamUser* user = SteamUser();
    if (!user || !m_pTransport) return;
    // The ticket is made on the first send and its bytes are reused; a failed request leaves the
    // handle invalid, so the next send asks again.
    if (m_uOwnHandle == k_HAuthTicketInvalid)
    {
        uint32_t length = 0;
        m_uOwnHandle = user->GetAuthSessionTicket(m_auOwnTicket, int32_t(kTicketBytes), &length);
        m_uOwnLength = length <= kTicketBytes ? length : 0;
    }
    // Zeroed because the ticket field has a fixed size: a 240-byte ticket fills bytes 8 to 247,
    // zeros run to 1031 and the sender id takes 1032 to 1039.
    uint8_t message[kMessageSize] = {};
    const uint32_t type = kMessageType;
    const uint64_t self = user->GetSteamID();
    memcpy(message, &type, 4);
    memcpy(message + 4, &m_uOwnLength, 4);
    memcpy(message + 8, m_auOwnTicket, m_uOwnLength);
    memcpy(message + 8 + kTicketBytes, &self, 8);
    m_bTicketSent = m_pTransport->SendReliable(m_uPeer, message, kMessageSize);
    m_uTicketSentTime = nowSeconds;
}

bool CP2PAuthPlayer::HandleMessage(const uint8_t* data, uint32_t size, uint64_t nowSeconds)
{
    STicketFields fields;
    if (!ReadTicketFields(data, size, fields) || fields.m_uType != kMessageType)
    {
        os::DebugOutput("P2P:: Received unknown message on our listen socket\n");
        return false;
    }
    if (fields.m_uSender != m_uPeer || fields.m_uLength > kTicketBytes) return false;
    m_uReceivedLength = fields.m_uLength;
    memcpy(m_auReceivedTicket, data + 8, m_uReceivedLength);
    ISteamUser* user = SteamUser();
    // A repeated ticket replaces the first, and the platform refuses a second session for a user
    // whose session is still open.
    if (m_bTicketReceived && user) user->EndAuthSession(m_uPeer);
    m_iBeginResult =
        user ? user->BeginAuthSession(m_auReceivedTicket, int32_t(m_uReceivedLength), m_uPeer) : 1;
    m_bTicketReceived = true;
    Debug("P2P:: ReceivedTicket from account=%d \n", m_uPeer);
    // Answering here lets the exchange complete when only the other side was told to send.
    if (!m_bTicketSent) SendTicket(nowSeconds);
    return true;
}

void CP2PAuthPlayer::OnValidateResponse(const ValidateAuthTicketResponse_t* event)
{
    if (event->m_SteamID != m_uPeer) return;
    m_bResponseReceived = true;
    m_uResponseTime = GetPlatformMilliseconds() / 1000u;
    m_iResponseCode = event->m_eAuthSessionResponse;
    Debug("P2P:: Received steam response for account=%d\n", m_uPeer);
}

// Bits 52 to 55 of a Steam ID are the account type, 1 being an individual user. Zero means success
// in both result codes, and a code counts only once its flag is set, since m_iBeginResult starts
// at -1.
bool CP2PAuthPlayer::Check(uint64_t nowSeconds) const
{
    // An id that is not a valid user cannot be checked at all: it fails.
    if (!IsValidPlatformId(m_uPeer) || ((m_uPeer >> 52) & 0xFu) != 1u)
    {
        Debug("P2P:: Invalid peer id for account=%d\n", m_uPeer);
        return false;
    }
    if (!m_bTicketSent && !m_bTicketReceived && nowSeconds - m_uStartTime > 30)
    {
        Debug("P2P:: Nothing received for account=%d\n", m_uPeer);
        return false;
    }
    if (m_bTicketReceived && m_iBeginResult != 0)
    {
        Debug("P2P:: Ticket from account=%d was bad\n", m_uPeer);
        return false;
    }
    if (m_bResponseReceived && m_iResponseCode != 0)
    {
        Debug("P2P:: Steam response for account=%d was bad\n", m_uPeer);
        return false;
    }
    // In whole seconds: with a ticket sent at 100 and no answer, the peer still passes at 130 and
    // fails at 131.
    if (m_bTicketSent && !m_bTicketReceived && nowSeconds - m_uTicketSentTime >= 31)
    {
        Debug("P2P:: No ticket received for account=%d\n", m_uPeer);
        return false;
    }
    return true;
}

void CP2PAuthPlayer::End()
{
    ISteamUser* user = SteamUser();
    if (user && m_bTicketSent && m_uOwnHandle) user->CancelAuthTicket(m_uOwnHandle);
    if (user && m_bTicketReceived) user->EndAuthSession(m_uPeer);
    if (IsValidPlatformId(m_uPeer))
        if (ISteamNetworking* networking = SteamNetworking()) networking->CloseP2PSessionWithUser(m_uPeer);
    // Cleared so that a second End, such as the destructor's after a direct call, does not cancel
    // the ticket or end the session twice.
    m_bTicketSent = false;
    m_bTicketReceived = false;
    m_uOwnHandle = k_HAuthTicketInvalid;
}

bool CP2PAuthSet::StartAuthPlayer(int slot, uint64_t peer, bool sendTicket)
{
    if (slot < 0 || slot >= kPlayers || !IsValidPlatformId(peer)) return false;
    const uint64_t now = GetPlatformMilliseconds() / 1000u;
    // The old record goes first: if it held the same peer, its End would otherwise close the
    // session the new one opens.
    delete m_apPlayers[slot];
    m_apPlayers[slot] = new (std::nothrow) CP2PAuthPlayer(peer, now, &m_transport);
    if (!m_apPlayers[slot]) return false;
    if (sendTicket) m_apPlayers[slot]->SendTicket(now);
    for (SQueued& queued : m_queue)
        if (queued.m_bUsed && queued.m_uSender == peer)
        {
            queued.m_bUsed = false;
            m_apPlayers[slot]->HandleMessage(queued.m_data, queued.m_uSize, now);
        }
    return true;
}

bool CP2PAuthSet::HandleMessage(uint32_t type, const uint8_t* data, uint32_t size, uint64_t sender)
{
    if (type != CP2PAuthPlayer::kMessageType) return false;
    if (!IsPeerTicketMessageValid(data, size, sender)) return false;
    for (CP2PAuthPlayer* player : m_apPlayers)
        if (player && player->GetPeerId() == sender)
            return player->HandleMessage(data, size, GetPlatformMilliseconds() / 1000u);
    for (SQueued& queued : m_queue)
        if (!queued.m_bUsed)
        {
            queued.m_bUsed = true;
            queued.m_uSender = sender;
            queued.m_uSize = size;
            // The check above fixed size at kMessageSize, so the copy fits. The entry stays taken
            // until StartAuthPlayer names this sender.
            memcpy(queued.m_data, data, size);
            return true;
        }
    return false;
}

void CP2PAuthSet::EndAll()
{
    for (CP2PAuthPlayer*& player : m_apPlayers)
    {
        delete player;
        player = nullptr;
    }
}

void CP2PAuthSet::EndAuthPlayer(int slot)
{
    if (slot < 0 || slot >= kPlayers) return;
    delete m_apPlayers[slot];
    m_apPlayers[slot] = nullptr;
}

uint32_t CP2PAuthSet::GetQueuedCount() const
{
    uint32_t count = 0;
    for (const SQueued& queued : m_queue)
        count += queued.m_bUsed ? 1u : 0u;
    return count;
}
