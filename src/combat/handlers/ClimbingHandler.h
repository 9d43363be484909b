// The climbing handler: an actor hanging on a climbable wall is pressed against it and
// faces it every frame; the stick climbs it up, down and sideways, two probes find the
// top to climb over, and GUARD, an AI brain or a recent blow make it let go.
#pragma once
#include "combat/CombatNodeHandler.h"

inline constexpr const char* kClimbingStyle = "data/fightstyles/interact_climbing";
inline constexpr float kClimbStick = 0.3f;
inline constexpr float kClimbSpeed = 70.0f, kClimbSideSpeed = 40.0f;
inline constexpr float kClimbProbeLength = 200.0f;
inline constexpr float kClimbLetGoVelocity = 200.0f;
inline constexpr float kClimbRecentHitSeconds = 1.0f;

class CCHClimbing : public CCombatNodeHandler
{
  public:
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

// Lets the actor drop off the wall into its "jump" node, without the climbing style.
void LeaveClimb(CActor* actor);
