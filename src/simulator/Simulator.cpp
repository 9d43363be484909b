// The simulator's accessor.
#include "simulator/Simulator.h"

CSimulator& GetSimulator()
{
    static CSimulator s_simulator;
    return s_simulator;
}
