// Attacks from a jump or from flight (the floating punch, the held smash in the air and
// its slam, the lift attack, the diving jump attack, the dive kick and the flying ram),
// and the rolling ball of the bounce roll and dash with the held leap.
#pragma once
#include "combat/CombatNodeHandler.h"

// Tuning of the air attacks.
inline constexpr float kJumpPunchGravity = 0.4f, kJumpPunchDrift = 80.0f;
inline constexpr float kSmashHangGravity = 0.1f, kSmashDriftDamping = 0.99f;
inline constexpr float kSmashSlamForward = 200.0f, kSmashSlamDown = -500.0f;
inline constexpr float kLiftAttackSpeed = 250.0f, kDiveAttackSpeed = 750.0f, kDiveKickSpeed = 400.0f;
inline constexpr float kDiveKickConeAngle = 0.9162979f, kDiveKickRange = 120.0f;
inline constexpr float kUntargetedDiveDown = -0.8f;
// The share of the jump attack's damage left per second that the attack starts early.
inline constexpr float kJumpAttackEarlyRate = 1.1111112f, kJumpAttackEarlyLimit = 0.2f;

// Tuning of the bounce moves.
inline constexpr float kRollSpeed = 420.0f, kDashSpeed = 960.0f, kDashSlowdown = 0.25f;
inline constexpr float kRollAcceleration = 2400.0f, kRollAirStick = 0.2f, kRollEarly = 0.25f;
inline constexpr float kRollAttackSpeed = 240.0f, kRollHop = 480.0f, kRollFollowUpTime = 0.75f;
inline constexpr float kRollFriction = 4.0f, kLeapFriction = 0.01f, kLeapSteer = 200.0f;

class CCHJumpPunch : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHJumpHoldSmash : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHJumpSmashRelease : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
};

class CCHJumpLiftAttack : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHJumpAttack : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

// The wind-up before the dive: its entry leaves the node-entry time alone.
class CCHDiveKickPrep : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor*, const SActorControl*, SNodeStartParams*) override {}
    void OnMotionMark(CActor*) override {}
    void OnExit(CActor*) override {}
};

class CCHDiveKick : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHFlyCharge : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHBounceRoll : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    // The speed limit of the roll.
    virtual float GetRollSpeed(CActor* actor);
};

class CCHBounceDash : public CCHBounceRoll
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    // 960 at the launch, falling to the roll's 420 over 0.25 s.
    float GetRollSpeed(CActor* actor) override;
};

class CCHHoldLeap : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
