// The handles through which the rest of the game names brains and AI teams: 0 is none.
#pragma once
#include <cstdint>

using AIBrainHandle = uint32_t;
using AITeamHandle = uint32_t;
