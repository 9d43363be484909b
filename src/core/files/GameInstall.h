// Install progress: which parts of a streamed installation are complete. A complete
// installation (the only kind this build has) reports every part installed.
#pragma once
#include <cstdint>

class CGameInstall
{
  public:
    void Init() { m_bInitialised = true; }
    void Shutdown() { m_bInitialised = false; }
    void Update(float) {}
    void Notify() {}
    // Marks an install update as pending.
    void RequestUpdate() { m_bUpdatePending = true; }
    bool IsUpdatePending() const { return m_bUpdatePending; }
    bool IsPartInstalled(int32_t) const { return true; }
    // Progress of a part from 0 to 1.
    float GetPartProgress(int32_t) const { return 1.0f; }
    bool IsInitialised() const { return m_bInitialised; }

  private:
    bool m_bInitialised = false;
    bool m_bUpdatePending = false;
};

CGameInstall& GetGameInstall();
