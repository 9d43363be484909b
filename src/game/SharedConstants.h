// Constants the gameplay files share: the interned handle of the "pitfall" special mode
// and the cosines that actor and combat-handler code compares facing angles against.
// Every including file builds its own copies; interning gives each the same handle.
#pragma once
#include <cmath>

#include "core/HandleStr.h"

static const handle_str<0> s_hPitfall("pitfall");
static const float s_fCos45Degrees = std::cos(0.7853982f);
static const float s_fCos52Point5Degrees = std::cos(0.9162979f);
static const float s_fCos30Degrees = std::cos(0.5235988f);
