// Flight for heroes with the flight talent (a flying idle and a flying move that end on
// landing or when the energy runs out) and the bumper, a large ball pushed by the stick
// that shoves what it meets.
#pragma once
#include "combat/CombatNodeHandler.h"

// The fly animations and the stick thresholds that pick them.
inline constexpr int32_t kAnimFlyIdle = 16, kAnimFlySlow = 17, kAnimFlyFast = 18;
inline constexpr float kFlySlowStick = 0.2f, kFlyFastStick = 0.6f;
// The bumper: growth, push and shove.
inline constexpr float kBumperGrowth = 3.0f, kBumperPush = 2500.0f, kBumperSpeed = 400.0f;
inline constexpr float kBumperShove = 2.0f, kBumperFront = 0.8f, kBumperAttackSpeed = 100.0f;
inline constexpr float kBumperVictimInterval = 0.5f, kBumperContactHeight = 14.0f, kBumperShadow = 2.5f;
inline constexpr float kBumperFrictionMax = 7.0f, kBumperFrictionMin = 1.0f;

class CCHFlying : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHFlyMove : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHBumperMove : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor*) override {}
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
    bool GetShadowScale(CActor* actor, float* scale) override;
};

// Whether the character flies for good ("alwaysFlying").
bool IsAlwaysFlying(CActor* actor);
