// Pickup and carry: the grab that marks a physical object as carried (or refuses a second
// carrier), the lift that raises it overhead, standing and walking with it, and the throw
// node that lets go of it when it ends.
#pragma once
#include "combat/handlers/IdleHandlers.h"

class CEntity;

// The lift turns the object overhead in this long.
inline constexpr float kPickupLiftTime = 0.26f;
// Above this squared world length the stick turns the grab into its "attack" chain.
inline constexpr float kPickupStickAttack = 0.4f;
// The sway of a carried object, in radians.
inline constexpr float kPickupSway = 0.05f;

// The actor's held object when it is a physical entity; null otherwise.
CEntity* GetCarriedObject(CActor* actor);
// Puts the object above the actor's hands at lift fraction t (1.0: fully overhead; not
// clamped), swaying slowly.
void PlaceCarriedObject(CActor* actor, CEntity* object, float t);

class CCHPickupStart : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPickupEasy : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHPickupIdle : public CCHMoveStandard
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHPickupWalk : public CCHPickupIdle
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHPickupThrow : public CCombatNodeHandler
{
  public:
    void OnExit(CActor* actor) override;
};
