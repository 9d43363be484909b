// The script interpreter's game interface as entity code uses it: scripts loaded ahead
// and run by name or inline call text, and the owner and activator handles a script sees.
// Until the interpreter installs itself a null interface runs nothing.
#pragma once
#include <cstdint>

class IEntityScript
{
  public:
    virtual ~IEntityScript() = default;
    virtual void LoadScript(const char*) {}
    virtual bool RunScript(const char*, bool) { return false; }
    virtual void SetOwner(const uint32_t*) {}
    virtual void SetActivator(const uint32_t*) {}
    virtual void ClearOwner() {}
    virtual void ClearActivator() {}
};

// The installed script interface, or the null one.
IEntityScript* GetEntityScript();
// Installs the script interface (null restores the null one).
void SetEntityScript(IEntityScript* script);
