// The message layer bound to the platform's peer-to-peer packets: each finished packet
// goes to a peer's platform user id through the wrapper, and every waiting packet lands
// in its node's receive buffer. The transport accepts the peer sessions of admitted
// users only and sends the peer tickets.
#pragma once
#include <cstdint>

#include "online/net/NetManager.h"
#include "online/net/NetModule.h"
#include "steam/Steam.h"

class CNetModuleX64 final : public CNetModule
{
  public:
    explicit CNetModuleX64(const SNetModuleConfig& config) : CNetModule(config) {}
    bool OpenPlatform(bool flag) override
    {
        (void)flag;
        return true;
    }
    int32_t SendRaw(NetAddress address, uint16_t port, const uint8_t* data, uint32_t size) override;
    bool Start() override;
    int32_t Receive() override;
};

// Builds the platform's module for the network core.
class CNetModuleX64Factory final : public INetModuleFactory
{
  public:
    CNetModule* Create(const SNetModuleConfig& config) override;
    void Destroy(CNetModule* module) override;
};
CNetModuleX64Factory& GetNetModuleX64Factory();

// Who may open a peer-to-peer session with this machine: a member of the current lobby,
// a player of the running session's module, or the game server the client talks to.
bool IsAdmittedPeer(uint64_t remote);

class CNetworkTransport
{
  public:
    CNetworkTransport() = default;
    CNetworkTransport(const CNetworkTransport&) = delete;
    CNetworkTransport& operator=(const CNetworkTransport&) = delete;
    bool SendReliable(uint64_t target, const void* data, uint32_t size);
    // The sessions this transport refused (tests and the log).
    uint32_t GetRefusedCount() const { return m_uRefused; }

  private:
    void OnSessionRequest(const P2PSessionRequest_t* event);
    // A lost link reaches the session as its player's loss.
    void OnConnectFail(const P2PSessionConnectFail_t* event);

    uint32_t m_uRefused = 0;
    CCallback<CNetworkTransport, P2PSessionRequest_t> m_cbRequest{this, &CNetworkTransport::OnSessionRequest};
    CCallback<CNetworkTransport, P2PSessionConnectFail_t> m_cbFail{this, &CNetworkTransport::OnConnectFail};
};
