// The network-wide menu state: whether a menu pause holds every machine of the session.
#pragma once
#include <cstdint>

class CNetMenuManager
{
  public:
    bool IsMenuPaused() const { return m_bPaused; }
    void SetMenuPaused(bool on) { m_bPaused = on; }
    // The platform lobby a join asked for from outside goes to once online play restarts.
    uint64_t GetLobbyToJoin() const { return m_uLobbyToJoin; }
    void SetLobbyToJoin(uint64_t lobby) { m_uLobbyToJoin = lobby; }

  private:
    bool m_bPaused = false;
    uint64_t m_uLobbyToJoin = 0;
};

CNetMenuManager& GetNetMenuManager();
