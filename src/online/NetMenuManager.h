// The network-wide menu state: whether a menu pause holds every machine of the session.
#pragma once

class CNetMenuManager
{
  public:
    bool IsMenuPaused() const { return m_bPaused; }
    void SetMenuPaused(bool on) { m_bPaused = on; }

  private:
    bool m_bPaused = false;
};

CNetMenuManager& GetNetMenuManager();
