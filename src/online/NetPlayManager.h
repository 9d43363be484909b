// The online session manager as start-up, the frame and shut-down use it: session
// state queries, the local player and the end of the session.
#pragma once
#include <cstdint>

class CNetPlayer;

class CNetPlayManager
{
  public:
    // State bits: 2 an online game runs, 4 the network menu flow runs.
    bool HasState(uint32_t mask) const { return (m_uState & mask) != 0; }
    uint32_t GetState() const { return m_uState; }
    bool IsSessionActive() const { return m_bSessionActive; }
    // Tests: the session state bits.
    void SetState(uint32_t state) { m_uState = state; }
    // The id of the session's host player (-1 when none) and of the local player (0
    // when none).
    int32_t GetHostPlayerId() const { return m_bSessionActive ? m_iHostPlayerId : -1; }
    int32_t GetLocalPlayerId() const { return m_iLocalPlayerId; }
    // Tests: a session with a host player.
    void SetSessionActive(bool on) { m_bSessionActive = on; }
    void SetHostPlayerId(int32_t id) { m_iHostPlayerId = id; }
    // The players of the online game, in list order (at most 4): id, whether this
    // machine plays it, and its name. The session layer fills the list; tests add to it.
    static constexpr int32_t kMaxPlayers = 4;
    int32_t GetPlayerCount() const { return m_iPlayers; }
    int32_t GetPlayerId(int32_t i) const { return i >= 0 && i < m_iPlayers ? m_aPlayers[i].iId : -1; }
    bool IsPlayerLocal(int32_t id) const;
    const char* GetPlayerName(int32_t id) const;
    bool AddPlayer(int32_t id, bool local, const char* name);
    void RemovePlayer(int32_t id);
    void SetLocalPlayerId(int32_t id) { m_iLocalPlayerId = id; }
    bool IsHost() const { return m_bSessionActive && m_iHostPlayerId == m_iLocalPlayerId; }
    // Sends a message to the other machines (player -1) or to one player, with the send
    // mode (0 normal, 2 the final send of a reply); true when it was sent. Messages go
    // nowhere until the message layer exists, and the sender is told so.
    bool SendToPlayers(uint8_t kind, const uint8_t* data, int32_t size, uint8_t flags, int32_t mode);
    bool SendToPlayer(int32_t id, uint8_t kind, const uint8_t* data, int32_t size, uint8_t flags, int32_t mode);
    void FlushNode(int32_t id) { (void)id; } // TODO(online): assembles and sends what is queued for the node
    // The local player of the session, or null.
    CNetPlayer* GetLocalPlayer(bool) const { return nullptr; }
    void DropPlayer(CNetPlayer*, int32_t, int32_t, int32_t, bool) {}
    // Ends the session; nothing to end when none is active.
    void EndSession(bool, bool)
    {
        m_bSessionActive = false;
        m_uState = 0;
        ++m_iEndCount;
    }
    int32_t GetEndCount() const { return m_iEndCount; }
    // The started-game byte: set while a game started from the menus runs.
    // TODO(ui): the menu-started game sets it.
    bool IsGameStartedFromMenus() const { return m_uStartedGame != 0; }
    void SetGameStartedFromMenus(bool on) { m_uStartedGame = on ? 1 : 0; }

  private:
    struct SPlayer
    {
        int32_t iId;
        bool bLocal;
        char szName[256];
    };
    SPlayer m_aPlayers[kMaxPlayers] = {};
    int32_t m_iPlayers = 0;
    uint32_t m_uState = 0;
    bool m_bSessionActive = false;
    int32_t m_iEndCount = 0;
    int32_t m_iHostPlayerId = -1;
    int32_t m_iLocalPlayerId = 0;
    uint8_t m_uStartedGame = 0;
};

CNetPlayManager& GetNetPlayManager();
