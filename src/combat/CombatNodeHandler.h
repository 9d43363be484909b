// The combat-node handler base: a stateless object shared by every actor that plays a
// node naming it. Its operations' base behaviour is also that of the "%default%" handler.
#pragma once
#include <cstdint>

class CActor;
class CCombatNode;
class CEntity;
struct SActorControl;
struct SNodeStartParams;
struct SVec3;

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

    // The operations a playing node forwards to. Base: entering stamps the actor's node
    // entry time; the others do nothing, except the next-node choice below.
    virtual void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params);
    virtual void OnMotionMark(CActor* actor);
    virtual void OnExit(CActor* actor);
    virtual void Update(CActor* actor, const SActorControl* control);
    virtual void UpdateChains(CActor* actor, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    virtual void OnTouch(CActor* actor, uint32_t other, const SVec3* normal);
    // Stores the chosen node as the actor's next node and answers true; false leaves it.
    // Base: the node chained for a pressed button, then for a held one, the stick's
    // strafe or advance, walk, run or sprint by the stick, and finally idle.
    virtual bool ChooseNextNode(CActor* actor, const SActorControl* control);
    // Base: the walk, run or sprint chain that the stick's speed asks for.
    virtual bool ChooseWalkRunSprint(CActor* actor, const SActorControl* control);
};
