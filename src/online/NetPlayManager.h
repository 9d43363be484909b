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

  private:
    uint32_t m_uState = 0;
    bool m_bSessionActive = false;
    int32_t m_iEndCount = 0;
    int32_t m_iHostPlayerId = -1;
    int32_t m_iLocalPlayerId = 0;
};

CNetPlayManager& GetNetPlayManager();
