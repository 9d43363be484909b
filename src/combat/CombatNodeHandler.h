// The combat-node handler base: a stateless object shared by every actor that plays a
// node naming it. Its operations' base behaviour is also that of the "%default%" handler.
#pragma once
#include <cstdint>

class CActor;
class CEntity;

class CCombatNodeHandler
{
  public:
    virtual ~CCombatNodeHandler() = default;

    // Whether a node with this handler may be offered to the entity of the handle.
    virtual bool CanUse(const uint32_t* entityHandle);
    // An answer for the node on whether a request of `priority` may interrupt it; false
    // leaves the decision to the node.
    virtual bool OverrideInterrupt(CEntity* entity, int32_t priority, bool* allowed);
    // An override of the actor's shadow size factor; false keeps the actor's own.
    virtual bool GetShadowScale(CActor* actor, float* scale);
    // The code of the actor's current prompt.
    virtual int32_t GetPromptKind(CActor* actor);
    // True for the handler that decides between guard moves.
    virtual bool IsGuardDecision();
};
