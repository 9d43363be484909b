// Peer authentication: up to four peers exchange platform tickets directly on channel 0
// and each is checked every frame; a peer whose exchange fails or stalls is reported
// for dropping.
#pragma once
#include <cstdint>

#include "online/net/NetModuleX64.h"
#include "steam/Steam.h"

class CP2PAuthPlayer
{
  public:
    static constexpr uint32_t kTicketBytes = 1024;
    static constexpr uint32_t kMessageType = 601;
    static constexpr uint32_t kMessageSize = 1040;

    CP2PAuthPlayer(uint64_t peer, uint64_t nowSeconds, CNetworkTransport* transport);
    ~CP2PAuthPlayer();
    CP2PAuthPlayer(const CP2PAuthPlayer&) = delete;
    CP2PAuthPlayer& operator=(const CP2PAuthPlayer&) = delete;

    // Sends the own ticket (made once) to the peer.
    void SendTicket(uint64_t nowSeconds);
    // A ticket message already matched to this peer; false when refused.
    bool HandleMessage(const uint8_t* data, uint32_t size, uint64_t nowSeconds);
    // False when the peer must be dropped.
    bool Check(uint64_t nowSeconds) const;
    void End();
    uint64_t GetPeerId() const { return m_uPeer; }
    bool HasReceivedTicket() const { return m_bTicketReceived; }
    bool HasSentTicket() const { return m_bTicketSent; }

  private:
    void OnValidateResponse(const ValidateAuthTicketResponse_t* event);

    uint64_t m_uPeer;
    bool m_bTicketSent = false;
    bool m_bTicketReceived = false;
    bool m_bResponseReceived = false;
    uint64_t m_uStartTime;
    uint64_t m_uTicketSentTime = 0;
    uint64_t m_uResponseTime = 0;
    uint32_t m_uOwnLength = 0;
    uint8_t m_auOwnTicket[kTicketBytes] = {};
    HAuthTicket m_uOwnHandle = 0;
    uint32_t m_uReceivedLength = 0;
    uint8_t m_auReceivedTicket[kTicketBytes] = {};
    int32_t m_iBeginResult = -1;
    int32_t m_iResponseCode = 0;
    CNetworkTransport* m_pTransport;
    CCallback<CP2PAuthPlayer, ValidateAuthTicketResponse_t> m_cbResponse{this,
                                                                         &CP2PAuthPlayer::OnValidateResponse};
};

class CP2PAuthSet
{
  public:
    static constexpr int kPlayers = 4;
    static constexpr int kQueued = 4;

    CP2PAuthSet() = default;
    ~CP2PAuthSet() { EndAll(); }
    CP2PAuthSet(const CP2PAuthSet&) = delete;
    CP2PAuthSet& operator=(const CP2PAuthSet&) = delete;

    // Makes the record of a peer in a place (0..3), sends the own ticket when asked, and
    // feeds it a ticket of that peer that arrived before. False for a bad place or id.
    bool StartAuthPlayer(int slot, uint64_t peer, bool sendTicket);
    // A channel-0 message from the transport's sender: false unless it is a ticket
    // message. The sender decides whose ticket it is; a payload naming another user, a
    // wrong size or an overlong ticket is refused.
    bool HandleMessage(uint32_t type, const uint8_t* data, uint32_t size, uint64_t sender);
    void EndAll();
    // Ends one place's record (a player that failed its check is checked no more).
    void EndAuthPlayer(int slot);
    CP2PAuthPlayer* GetPlayer(int slot) const
    {
        return slot >= 0 && slot < kPlayers ? m_apPlayers[slot] : nullptr;
    }
    uint32_t GetQueuedCount() const;
    CNetworkTransport& GetTransport() { return m_transport; }

  private:
    struct SQueued
    {
        bool m_bUsed = false;
        uint64_t m_uSender = 0;
        uint32_t m_uSize = 0;
        uint8_t m_data[CP2PAuthPlayer::kMessageSize] = {};
    };
    CP2PAuthPlayer* m_apPlayers[kPlayers] = {};
    SQueued m_queue[kQueued];
    CNetworkTransport m_transport;
};

// Whether a ticket message is well formed and names its sender (the mended match).
bool IsPeerTicketMessageValid(const uint8_t* data, uint32_t size, uint64_t sender);
