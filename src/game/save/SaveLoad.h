// The save system as the application frame sees it: its state, its per-frame step and
// its shut-down.
#pragma once
#include <cstdint>

class CSaveLoad2
{
  public:
    // 0 while idle.
    int32_t GetState() const { return m_iState; }
    // The per-frame step of the load and save flows.
    void LoadSlot() {}
    void Shutdown() { m_iState = 0; }
    // Sets the state (the flows and tests).
    void SetState(int32_t state) { m_iState = state; }

  private:
    int32_t m_iState = 0;
};

CSaveLoad2& GetSaveLoad();
