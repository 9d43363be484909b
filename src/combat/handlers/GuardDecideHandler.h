// The guard decision's handler: the node chained for "guard" that chooses, on entry, what
// the guard button does (use, drop, grab, throw an ally, lift or push) and sends the actor
// on to the node that does it; the decision node never plays its own animation.
#pragma once
#include "combat/CombatNodeHandler.h"

class CCombatNode;

class CCHGuardDecide : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool IsGuardDecision() override { return true; }
};

// An actor wielding an actor as a weapon lets it go: with viaChain through the node's
// "special4" chain (true), otherwise by starting "DropActorAsWeapon" (false).
bool DropWieldedActor(CActor* actor, CCombatNode* node, bool viaChain);

// The id of the last "too heavy" floating text (0 for none); a new one replaces it.
int32_t GetTooHeavyTextId();
