// The actor states that powerups set: frozen, standing still, and the sight remark.
#include "actors/Actor.h"

void CActor::SetFrozen(bool on)
{
    if (on && !IsFrozen() && m_pNode) ExitCurrentNode();
    Extras().m_bFrozen = on;
}

void CActor::StopMovementAndAI()
{
    SetVelocity({0.0f, 0.0f, 0.0f});
    // TODO(ai): the brain drops the goal it was moving the actor to.
}

void CActor::SaySight()
{
    // TODO(actors): the character's sight remark through the actor's speech.
}
