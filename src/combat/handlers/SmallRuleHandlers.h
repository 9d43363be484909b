// Handlers that each add one small rule to a node: strafing and lock-on strafing, the
// 45 degree spin, the held smash with its ground finisher, clearing a stuck state,
// leaving when the owner lets go, the start of the heroes' combined special, showing the
// model again and entering a node without its animation.
#pragma once
#include "combat/CombatNodeHandler.h"

inline constexpr float kLockStrafeStick = 0.2f;
inline constexpr float kTeamSpecialSpeedSeconds = 999.0f;
inline constexpr int32_t kTeamSpecialEvents = 30;

class CCHStrafe : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHLockStrafe : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHSpin : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor*, const SActorControl*, SNodeStartParams*) override {}
    void Update(CActor*, const SActorControl*) override {}
    void OnMotionMark(CActor* actor) override;
};

class CCHHoldSmash : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    // The ground smash on a knocked-down actor ahead, or null.
    CCombatNode* GroundAttack(CActor* actor, const SActorControl* control) override;
};

class CCHStuck : public CCombatNodeHandler
{
  public:
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
};

class CCHRequireOwner : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHTeamVorkan : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;
};

class CCHRestoreVisibleOnInterrupt : public CCombatNodeHandler
{
  public:
    void OnExit(CActor* actor) override;
};

class CCHAbortNode : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

// The lock-strafe chain the move direction asks for, by its angle to the facing: advance
// within 45 degrees, retreat beyond 135, else the strafe to the side it points.
int32_t ChooseLockStrafeChain(const SVec3& facing, const SVec3& move);
