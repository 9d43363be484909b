// The base behaviour of every combat-node handler operation.
#include "combat/CombatNodeHandler.h"

bool CCombatNodeHandler::CanUse(const uint32_t*)
{
    return true;
}

bool CCombatNodeHandler::OverrideInterrupt(CEntity*, int32_t, bool*)
{
    return false;
}

bool CCombatNodeHandler::GetShadowScale(CActor*, float*)
{
    return false;
}

int32_t CCombatNodeHandler::GetPromptKind(CActor*)
{
    return 7;
}

bool CCombatNodeHandler::IsGuardDecision()
{
    return false;
}
