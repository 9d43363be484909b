// Moves that reach one victim in a straight line: the lock-on ray with its loop sound,
// the hold while the locked victim lives, the constant beam's timed pulses and the
// lunge that seizes what it runs into or stops.
#pragma once
#include "combat/CombatNodeHandler.h"

// Plays the tagged-100 sound of the entered node (or the current one) at the actor as its
// loop sound; nothing while one plays or without such a sound event.
void StartLockOnLoopSound(CActor* actor, bool fromEnteredNode);
// Stops the actor's loop sound when it still plays; the handle becomes none in any case.
void StopLockOnLoopSound(CActor* actor);
// The actor's loop sound instance, -1 for none.
int32_t GetLockOnLoopSound(const CActor* actor);

class CCHLockOn : public CCombatNodeHandler
{
  public:
    static constexpr uint8_t kLoopSoundTag = 100;
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHConstantBeam : public CCHLockOn
{
  public:
    static constexpr uint8_t kPulseTags[3] = {150, 151, 152};
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHLockedOn : public CCombatNodeHandler
{
  public:
    void OnMotionMark(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHLunge : public CCombatNodeHandler
{
  public:
    static constexpr float kSpeed = 600.0f;
    static constexpr float kChoiceDelay = 0.25f;
    // A wall contact this far above the origin stops the rush.
    static constexpr float kWallContactHeight = 14.0f;
    static constexpr uint8_t kSeizeEventTag = 100;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
};
