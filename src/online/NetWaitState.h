// Whether the online session waits for a peer, a controller or a save.
#pragma once
#include <cstdint>

class CNetWaitState
{
  public:
    bool HasFlags(uint32_t mask) const { return (m_uFlags & mask) != 0; }
    bool IsControllerWait() const { return m_bControllerWait; }
    void SetFlags(uint32_t flags) { m_uFlags = flags; }
    void SetControllerWait(bool on) { m_bControllerWait = on; }

  private:
    uint32_t m_uFlags = 0;
    bool m_bControllerWait = false;
};

CNetWaitState& GetNetWaitState();
