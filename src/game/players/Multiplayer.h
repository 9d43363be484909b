// The local players: player slots, their controllers and the per-frame handling of
// joining and leaving players.
#pragma once
#include <cstdint>

class CMultiplayer
{
  public:
    // Activates the primary controller as the first player's.
    void Init();
    // The per-frame handling of local players; false while the session must wait.
    bool UpdatePlayers() { return true; }
    // Per-frame join and leave handling of player slots.
    void UpdatePlayerSlots() {}
    int32_t GetActivePlayerCount() const { return m_iActive; }

  private:
    int32_t m_iActive = 0;
    int32_t m_iPendingPlayer = -1;
};

CMultiplayer& GetMultiplayer();
