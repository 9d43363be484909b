// The actor states that the control, touch and rage powerups keep: the suspension with
// its hover height and movement factor, the last touch-damage time and the rage end
// time. They live in a table keyed by the actor's world slot, so that the actor stays
// within its entity slot; a slot taken by a new actor starts from the defaults.
#include "actors/Actor.h"
#include "entities/World.h"

namespace
{
struct SControlState
{
    uint32_t m_uOwner = 0;
    bool m_bSuspendedAi = false;
    bool m_bSuspended = false;
    float m_fHoverHeight = 0.0f;
    float m_fMovementFactor = 1.0f;
    float m_fLastTouchDamage = 0.0f;
    float m_fRageEnd = 0.0f;
};
SControlState g_aControlStates[CWorld::kSlots];

SControlState& StateOf(const CActor& actor)
{
    SControlState& state = g_aControlStates[actor.GetHandle() & CWorld::kIndexMask];
    if (state.m_uOwner != actor.GetHandle())
    {
        state = SControlState();
        state.m_uOwner = actor.GetHandle();
    }
    return state;
}
} // namespace

bool CActor::IsSuspended() const
{
    const SControlState& state = StateOf(*this);
    return state.m_bSuspended || state.m_bSuspendedAi;
}

void CActor::SetSuspended(bool on)
{
    SControlState& state = StateOf(*this);
    state.m_bSuspended = on;
    state.m_bSuspendedAi = on;
}

float CActor::GetHoverHeight() const
{
    return StateOf(*this).m_fHoverHeight;
}
void CActor::SetHoverHeight(float height)
{
    StateOf(*this).m_fHoverHeight = height;
}
float CActor::GetMovementFactor() const
{
    return StateOf(*this).m_fMovementFactor;
}
void CActor::SetMovementFactor(float factor)
{
    StateOf(*this).m_fMovementFactor = factor;
}
float CActor::GetLastTouchDamageTime() const
{
    return StateOf(*this).m_fLastTouchDamage;
}
void CActor::SetLastTouchDamageTime(float time)
{
    StateOf(*this).m_fLastTouchDamage = time;
}
float CActor::GetRageEndTime() const
{
    return StateOf(*this).m_fRageEnd;
}
void CActor::SetRageEndTime(float time)
{
    StateOf(*this).m_fRageEnd = time;
}

void CActor::SetRandomVariant(int32_t value)
{
    m_uLeaderByte = uint8_t((m_uLeaderByte & 0x0Fu) | ((8u + uint32_t(value & 0x7)) << 4));
}
