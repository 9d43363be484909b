// Install progress: whether the three parts of a streamed installation are complete. The
// application asks it each frame; a complete installation (the only kind this build has)
// reports every part installed once it is initialised.
#pragma once
#include <cstdint>

class CGameInstall
{
  public:
    static constexpr int32_t kParts = 3;

    virtual ~CGameInstall() = default;
    // Every counter 0, every part installed, an update pending, enabled.
    virtual void Init();
    virtual void Shutdown() { m_uEnabled = 0; }
    virtual void Notify() {}
    virtual void RequestUpdate() { m_uUpdatePending = 1; }
    // When enabled and an update is pending: OnUpdate, and the update is done.
    virtual void Update(float time, int32_t a = 0, int32_t b = 0);
    virtual void Reserved() {}
    // False for a part whose progress is below 1 and for a part number outside 0 to 2.
    virtual bool IsPartInstalled(int32_t part) const;
    // 0 to 1; 0 for a part number outside 0 to 2.
    virtual float GetPartProgress(int32_t part) const;
    virtual void OnUpdate(float, int32_t, int32_t) {}

    bool IsEnabled() const { return m_uEnabled != 0; }
    bool IsUpdatePending() const { return m_uUpdatePending != 0; }

  private:
    uint8_t m_uEnabled = 0;
    uint32_t m_auCounters[kParts] = {};
    float m_afProgress[kParts] = {};
    uint8_t m_uUpdatePending = 1;
};

CGameInstall& GetGameInstall();
