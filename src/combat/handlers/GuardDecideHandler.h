// The guard decision's handler: the node chained for "guard" that offers use, which the
// use prompt asks about. Its choice between using, dropping, stealing, grabbing and
// lifting on entry is not built yet: the node plays as the base handler plays it.
#pragma once
#include "combat/CombatNodeHandler.h"

class CCHGuardDecide : public CCombatNodeHandler
{
  public:
    // TODO(combat/handlers): OnEnter decides what the guard button does (use the object
    // the use search found, drop or steal a weapon, grab, throw or lift).
    bool IsGuardDecision() override { return true; }
};
