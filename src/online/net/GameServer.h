// The host's game server: logs on as an anonymous server, answers the clients' channel-0
// messages, admits at most four authenticated clients and drops them on request.
#pragma once
#include <cstdint>

#include "steam/Steam.h"

// Ties a game server's logon state, its client tables and its Steam event handlers together in one
// object. Steam's events arrive through the CCallback members, which call the private handlers,
// while the owner passes the time in through RunFrame and ReceiveMessages. Clients sit in two
// separate tables of kSlots entries, one for pending and one for admitted clients.
class CGameServer
{
  public:
    static constexpr int kSlots = 4;
    static constexpr uint16_t kSteamPort = 8766, kGamePort = 27015, kQueryPort = 27016;

    CGameServer();
    ~CGameServer();
    // The callback members are bound to this object's address, so the object has to stay where it
    // was built; a copy would carry callbacks that still point at the first object.
    CGameServer(const CGameServer&) = delete;
    CGameServer& operator=(const CGameServer&) = delete;

    void RunFrame(uint64_t now);
    void UpdateDetails();
    // Reads and answers every waiting channel-0 packet.
    void ReceiveMessages(uint64_t now);
    void DropPlayer(uint64_t user);
    uint64_t GetSteamID();
    bool IsLoggedOn() const { return m_bLoggedOn; }
    uint32_t GetPlayersConnected() const { return m_uPlayersConnected; }
    uint32_t GetState() const { return m_uState; }
    // The admitted and the pending clients (tests).
    bool IsClientActive(uint64_t user) const;
    bool IsClientPending(uint64_t user) const;
    uint32_t CountPending() const;
    // The clients whose tickets were accepted.
    uint32_t CountActive() const;

    // A default entry is inactive with user 0 and time 0, which is how both tables start.
    struct SClient
    {
        bool m_bActive = false;
        uint64_t m_uUser = 0;
        uint64_t m_uTime = 0;
    };

  private:
    void Send(uint64_t user, const void* data, uint32_t size, bool reliable);
    void SendType(uint64_t user, uint32_t type, bool reliable);
    void BeginAuth(uint64_t user, const uint8_t* data, uint64_t now);
    void OnConnected(const SteamServersConnected_t*);
    // A failed connection attempt and a later disconnection both clear the flag, so IsLoggedOn
    // turns false when Steam reports either.
    void OnConnectFailure(const SteamServerConnectFailure_t*) { m_bLoggedOn = false; }
    void OnDisconnected(const SteamServersDisconnected_t*) { m_bLoggedOn = false; }
    void OnPolicyResponse(const GSPolicyResponse_t*);
    void OnValidateAuthTicket(const ValidateAuthTicketResponse_t* event);
    void OnSessionRequest(const P2PSessionRequest_t* event);
    void OnConnectFail(const P2PSessionConnectFail_t* event);

    bool m_bLoggedOn = false;
    char m_szName[128] = {};
    uint32_t m_uPlayersConnected = 0;
    uint32_t m_uState = 0;
    uint64_t m_uStateTime = 0;
    uint64_t m_uLastTick = 0;
    uint64_t m_uServerId = 0;
    SClient m_clients[kSlots];
    SClient m_pending[kSlots];

    // The callbacks are declared after the data, so they are built last and destroyed first, and
    // stay bound only while the state behind them exists. The third argument, true, registers them
    // for the game server, whose events SteamGameServer_RunCallbacks delivers, not
    // SteamAPI_RunCallbacks.
    CCallback<CGameServer, SteamServersConnected_t, true> m_cbConnected{this, &CGameServer::OnConnected};
    CCallback<CGameServer, SteamServerConnectFailure_t, true> m_cbConnectFailure{
        this, &CGameServer::OnConnectFailure};
    CCallback<CGameServer, SteamServersDisconnected_t, true> m_cbDisconnected{this,
                                                                              &CGameServer::OnDisconnected};
    CCallback<CGameServer, GSPolicyResponse_t, true> m_cbPolicy{this, &CGameServer::OnPolicyResponse};
    CCallback<CGameServer, ValidateAuthTicketResponse_t, true> m_cbValidate{
        this, &CGameServer::OnValidateAuthTicket};
    CCallback<CGameServer, P2PSessionRequest_t, true> m_cbSessionRequest{this,
                                                                         &CGameServer::OnSessionRequest};
    CCallback<CGameServer, P2PSessionConnectFail_t, true> m_cbConnectFail{this, &CGameServer::OnConnectFail};
};
