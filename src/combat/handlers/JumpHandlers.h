// The jump: the take-off, the airborne node with its short input delay, and the landings
// back to the stick's gait or idle; the teleporting hero's variants.
#pragma once
#include "combat/CombatNodeHandler.h"

// The vertical take-off speed of a player's actor, and the second jump's factors.
inline constexpr float kPlayerJumpSpeed = 450.0f;
inline constexpr float kAirJumpHorizontal = 1.4f, kAirJumpVertical = 0.6f;
// Presses in the first part of the jump animation wait (normalized time).
inline constexpr float kJumpInputDelay = 0.3f;
// The sound of a jump in the "pitfall" special mode.
inline constexpr const char* kPitfallJumpSound = "zone/pitfall_jump";

// Whether the actor rests on nothing.
bool IsAirborne(CActor* actor);

class CCHJump : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHMoveJump : public CCHJump
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHMoveJumpLand : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHMoveTeleLand : public CCHMoveJumpLand
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
};

class CCHTeleJump : public CCombatNodeHandler
{
  public:
    void OnExit(CActor* actor) override;
};
