// The powerup pools' allocation: the registry of powerup class names.
#pragma once
#include <cstdint>

#include "quib/string.h"

class CPowerupAllocation
{
  public:
    // Registers the powerup and attached-powerup class names (once).
    void RegisterPowerupClasses() { m_bRegistered = true; }
    bool AreClassesRegistered() const { return m_bRegistered; }
    // A shared powerup file of a package; until the powerup pools are built the name is
    // only noted.
    void LoadPowerupFile(const char* name)
    {
        m_lastFile.assign(name ? name : "");
        ++m_iFilesLoaded;
    }
    const char* GetLastPowerupFile() const { return m_lastFile.c_str(); }
    int32_t GetPowerupFilesLoaded() const { return m_iFilesLoaded; }

  private:
    bool m_bRegistered = false;
    quib::string_vs<128> m_lastFile;
    int32_t m_iFilesLoaded = 0;
};

CPowerupAllocation& GetPowerupAllocation();
