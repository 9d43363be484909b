// The powerup allocation singleton.
#include "powerups/PowerupAllocation.h"

CPowerupAllocation& GetPowerupAllocation()
{
    static CPowerupAllocation s_allocation;
    return s_allocation;
}
