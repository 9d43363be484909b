// Hint types of game entities beyond the names and icon models of the hint markers: the
// unnamed type 11 and which types the game is asked to show.
#pragma once
#include <cstdint>

#include "game/session/HintMarkers.h"

// The type without a name; activations clear it like the one-shot types.
constexpr uint8_t kHintUnnamed = 11;

// Every type but 0, 9, 10 and 12 is shown by the game.
bool IsRegisteredHintType(uint8_t type);
