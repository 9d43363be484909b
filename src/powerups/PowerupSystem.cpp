// The installed powerup system, the null one until another installs itself.
#include "powerups/PowerupSystem.h"

namespace
{
IPowerupSystem g_nullPowerups;
IPowerupSystem* g_pPowerups = &g_nullPowerups;
} // namespace

IPowerupSystem* GetPowerupSystem()
{
    return g_pPowerups;
}

void SetPowerupSystem(IPowerupSystem* system)
{
    g_pPowerups = system ? system : &g_nullPowerups;
}
