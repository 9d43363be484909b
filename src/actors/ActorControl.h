// The control record of an actor: what its player's controller or its brain asks of it
// this think. Bit n of a mask is input action n.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

struct SActorControl
{
    uint32_t m_uHeld = 0;
    uint32_t m_uPressed = 0;
    // How hard the actor wants to move: a stick deflection 0..1, or the brain's speed.
    float m_fStick = 0.0f;
    // Only the signs count: forward or back, right or left of the facing.
    float m_fAdvance = 0.0f;
    float m_fStrafe = 0.0f;
    // World direction of the movement: unit length or the zero vector.
    SVec3 m_vMoveDir = {0.0f, 0.0f, 0.0f};
    // The pass's time step, written by the control pass.
    float m_fDt = 0.0f;
    // Extra play flags for the next node start.
    uint32_t m_uPlayFlags = 1;
};

// The node start record: what an actor's node start plays, filled from the node and
// handed to its enter operation, which may change it.
struct SNodeStartParams
{
    static constexpr int32_t kEventTimes = 30;
    // Flag bits: do not play the motion, do not lock chaining, abandon the start.
    static constexpr uint8_t kNoMotion = 1u << 0, kNoChainLock = 1u << 1, kAbandon = 1u << 2;
    int32_t m_iAnim = 0;
    class CCombatNode* m_pNode = nullptr;
    float m_afEventTimes[kEventTimes] = {};
    float m_fChainStart = -1.0f;
    float m_fChainEnd = -1.0f;
    float m_fEndAction = 0.0f;
    float m_fStartInput = 0.0f;
    float m_fPlaySpeed = 1.0f;
    float m_fBlend = 0.0f;
    uint8_t m_uFlags = 0;
};

// The camera's forward and right axes on the ground plane, each of unit length, through
// which a player's stick steers: a camera looking down steers by its up axis, and a
// degenerate axis falls back to x. The stick's reader and the mouse that writes the stick
// use the same frame.
void GetCameraGroundAxes(float& fx, float& fy, float& rx, float& ry);
