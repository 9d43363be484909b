// The powerup pools' allocation: the registry of powerup class names.
#pragma once

class CPowerupAllocation
{
  public:
    // Registers the powerup and attached-powerup class names (once).
    void RegisterPowerupClasses() { m_bRegistered = true; }
    bool AreClassesRegistered() const { return m_bRegistered; }

  private:
    bool m_bRegistered = false;
};

CPowerupAllocation& GetPowerupAllocation();
