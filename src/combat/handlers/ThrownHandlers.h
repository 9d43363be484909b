// Actors flying through the air: a thrown or knocked victim's flight, landing, wall hit
// and get-up, the fastball and the wall lunge, and the pop-up float, air spin, landing
// and the attacker's pop-up follow-up.
#pragma once
#include "combat/CombatNodeHandler.h"

// The knocked-down bits of the node state: 6 knocked down (attackers use their ground
// attacks on it), 7 its second bit.
inline constexpr uint8_t kKnockedDown = 1u << 6, kKnockedDownB = 1u << 7;
uint8_t GetKnockedDownBits(const CActor* actor);
void SetKnockedDownBits(CActor* actor, uint8_t set, uint8_t clear);

// Below this speed a thrown actor leaves its flight; above it a landed one throws up dust.
inline constexpr float kThrownStopSpeed = 50.0f;
// A landed actor may get up this long after landing: with a player, without one.
inline constexpr float kGetUpDelayPlayer = 0.45f, kGetUpDelayAi = 1.5f;
float GetUpDelay(const CActor* actor);
// The fastball's forward speed, its bounce speed off a surface met head-on and the dot of
// facing and surface normal below which a contact counts as head-on.
inline constexpr float kFastballSpeed = 600.0f, kFastballBounce = 100.0f, kFastballHeadOn = -0.15f;
// Pop-ups: the height above which a rising victim is pulled down and how hard, the air
// spin's end height in water, the mash window and the presses that break free.
inline constexpr float kPopupCeiling = 72.0f, kPopupPull = 384.0f, kAirSpinWaterEnd = 36.0f;
inline constexpr float kPopupMashWindow = 0.45f;
int32_t GetPopupMashThreshold();
float GetPopupGravity();

class CCHThrownLoop : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHThrownLand : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHThrownGetup : public CCombatNodeHandler
{
  public:
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
};

class CCHThrownHitWall : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHFastball : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHWallLunge : public CCHFastball
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPopupBase : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHAirSpin : public CCHPopupBase
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPopupLand : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPopupAttack : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
