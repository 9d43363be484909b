// The actor states that powerups set: frozen, standing still, and the sight remark.
#include "actors/Actor.h"
#include "ai/IAI.h"

void CActor::SetFrozen(bool on)
{
    if (on && !IsFrozen() && m_pNode) ExitCurrentNode();
    Extras().m_bFrozen = on;
}

void CActor::StopMovementAndAI()
{
    SetFollowEntity(0);
    ClearMoveRequest();
    StopPath();
    StopMotion();
    CancelMouseMove(true);
    GetAi().ResetBrainState(m_uBrain);
}
