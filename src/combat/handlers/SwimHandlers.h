// Movement and attacks in water: floating or sinking by the buttons, strokes that push
// with their animation's root motion, the landing that hands over to walking, the
// charging swim attack and the swimming held smash.
#pragma once
#include "combat/handlers/ChargeHandlers.h"
#include "combat/handlers/SmallRuleHandlers.h"

inline constexpr float kSinkGravity = 2.0f, kSwimStick = 0.5f;
// The swim animations: a stroke from a walk, a stroke in place and a glide.
inline constexpr int32_t kAnimSwimStroke = 218, kAnimSwimInPlace = 219, kAnimSwimGlide = 220;
inline constexpr float kSwimChargeSpeed = 150.0f, kSwimChargeBonus = 100.0f;

// Water buoyancy through the gravity scale: GUARD sinks, a combat node floats, a
// non-combat node floats while a button holds the actor and it is not rising.
void ApplySwimBuoyancy(CActor* actor, const SActorControl* control);
// The current animation's root-motion offset joins the velocity.
void AddRootMotionVelocity(CActor* actor);
// Leaves the water: off its support and out of flight, or back to full gravity.
void LeaveSwim(CActor* actor, bool clearSupport);

class CCHSwim : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHMoveSwim : public CCHSwim
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHMoveSwimLand : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHSwimCharge : public CCHChargeMove
{
  public:
    void Update(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
};

class CCHSwimHoldSmash : public CCHHoldSmash
{
  public:
    void Update(CActor* actor, const SActorControl* control) override;
};
