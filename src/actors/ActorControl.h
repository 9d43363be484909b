// The control record of an actor: what its player's controller or its brain asks of it
// this think. Bit n of a mask is input action n.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

struct SActorControl
{
    uint32_t m_uHeld = 0;
    uint32_t m_uPressed = 0;
    float m_fStick = 0.0f;
    SVec3 m_vMoveDir = {0.0f, 0.0f, 0.0f};
};
