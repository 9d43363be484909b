// The message layer's platform binding and the peer-to-peer transport.
#include "online/net/NetModuleX64.h"

#include <cstdio>
#include <new>

#include "os/Os.h"

#include "online/platform/SteamWrapper.h"
#include "online/session/NetPlayManager.h"

// Ties the generic message layer to the platform's packet calls and decides whose peer sessions
// are taken. Outgoing frames go through SendRaw to the platform wrapper, while Receive drains the
// wrapper into CNetModule::ReceiveFrom, which files each packet under its sender's node. Session
// requests reach the transport through callbacks and are accepted only when IsAdmittedPeer finds
// the user, so that function ties the transport to the running module's node list.
int32_t CNetModuleX64::SendRaw(NetAddress address, uint16_t port, const uint8_t* data, uint32_t size)
{
    (void)port;
    GetSteamWrapper().SendPacket(address, data, size, 1, false);
    return 0;
}

bool CNetModuleX64::Start()
{
    const SNetModuleConfig& config = GetConfig();
    if (!config.m_uPlatformA && config.m_uPlatformB && !OpenPlatform(true)) return false;
    return CNetModule::Start();
}

int32_t CNetModuleX64::Receive()
{
    m_fLastReceivePass = GetTime();
    CSteamWrapper& wrapper = GetSteamWrapper();
    uint8_t* buffer = PacketBuffer();
    for (;;)
    {
        // The size goes in as the buffer's capacity and is read afterwards as the packet's length,
        // so it must be set again on every turn.
        uint32_t size = kBufferBytes;
        uint64_t sender = 0;
        if (!wrapper.ReceivePackets(buffer, size, sender) || size == 0) break;
        // False means no node could be had or the node's buffer is near its limit, and it ends the
        // pass. A packet that merely fails its frame check returns true and the drain goes on.
        if (!ReceiveFrom(sender, buffer, size)) break;
    }
    return 0;
}

CNetModule* CNetModuleX64Factory::Create(const SNetModuleConfig& config)
{
    return new (std::nothrow) CNetModuleX64(config);
}

void CNetModuleX64Factory::Destroy(CNetModule* module)
{
    delete module;
}

CNetModuleX64Factory& GetNetModuleX64Factory()
{
    static CNetModuleX64Factory s_factory;
    return s_factory;
}

bool IsAdmittedPeer(uint64_t remote)
{
    // The tests run from the cheapest to the node lookup. Having a node is not enough there:
    // ReceiveFrom makes an unaccepted one for any unknown sender, so the accepted flag decides.
    if (!IsValidPlatformId(remote)) return false;
    CSteamWrapper& wrapper = GetSteamWrapper();
    if (remote == wrapper.GetServerSteamId()) return true;
    const uint64_t lobby = wrapper.GetCurrentLobbyId();
    if (ISteamMatchmaking* matchmaking = lobby ? SteamMatchmaking() : nullptr)
    {
        const int32_t count = matchmaking->GetNumLobbyMembers(lobby);
        for (int32_t i = 0; i < count; ++i)
            if (matchmaking->GetLobbyMemberByIndex(lobby, i) == remote) return true;
    }
    // A player of the running session: a node the session accepted.
    if (CNetModule* module = GetNetManager().GetModule())
        if (CNetNode* node = module->FindNodeByAddress(remote, 0))
            if (node->IsAccepted()) return true;
    return false;
}

bool CNetworkTransport::SendReliable(uint64_t target, const void* data, uint32_t size)
{
    ISteamNetworking* networking = SteamNetworking();
    return networking && networking->SendP2PPacket(target, data, size, k_EP2PSendReliable, 0);
}

void CNetworkTransport::OnSessionRequest(const P2PSessionRequest_t* event)
{
    ISteamNetworking* networking = SteamNetworking();
    if (!networking) return;
    if (!IsAdmittedPeer(event->m_steamIDRemote))
    {
        ++m_uRefused;
        char text[96];
        // The cast keeps the low 32 bits of the platform id, its account number.
        snprintf(text, sizeof(text), "P2P:: Refused a session from account=%d\n",
                 int(uint32_t(event->m_steamIDRemote)));
        os::DebugOutput(text);
        return;
    }
    networking->AcceptP2PSessionWithUser(event->m_steamIDRemote);
}

void CNetworkTransport::OnConnectFail(const P2PSessionConnectFail_t* event)
{
    if (event) GetNetPlayManager().OnLinkFailed(event->m_steamIDRemote);
}
