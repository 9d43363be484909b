// The charge that drives the actor along its facing and reacts to what it runs into,
// and the skating and surfing charges that go on while a button is held.
#pragma once
#include "combat/CombatNodeHandler.h"

class CEntity;

inline constexpr float kChargeSpeed = 320.0f, kTavrinBoardSpeed = 200.0f;
inline constexpr float kChargeLeaveVertical = 100.0f, kChargeHeadOn = -0.7f, kChargeImpactHeight = 14.0f;
inline constexpr float kChargeVictimInterval = 0.5f;
inline constexpr float kSkateStopTime = 0.15f, kSkateFriction = 0.01f, kSkateHover = 60.0f;
inline constexpr float kAutoSurfFast = 1260.0f, kAutoSurfSlow = 400.0f, kAutoSurfClimb = 360.0f;
inline constexpr float kAutoSurfSteer = 0.9f, kSurfSurfaceNudge = 90.0f;
// The combat effect entry of an impact ("base/hit/hit_collide").
inline constexpr int32_t kChargeCollideEffect = 8;
// The names the automatic surfer turns around at: a "fakie" ramp and the demo zone's warden.
inline constexpr const char* kSurfTurnName = "fakie";
inline constexpr const char* kSurfBossName = "warden_1";

class CCHChargeMove : public CCombatNodeHandler
{
  public:
    void OnMotionMark(CActor* actor) override;
    // The charge ends: the vertical speed is capped, then the whole speed.
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
    virtual float GetChargeSpeed();
    // What the charge ran into: a foe that can be carried along becomes the victim of the
    // "special" move; a wall met head-on below half speed stops it in "touch". With
    // force the node's attack fires even on entities that ignore damage.
    virtual void HandleChargeContact(CActor* actor, CEntity* other, const SCollisionHit* contact, bool force);
    virtual bool IsAutoSurf();
};

class CCHSkating : public CCHChargeMove
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor*) override {}
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
    float GetChargeSpeed() override;
    bool IsAutoSurf() override;

  protected:
    // Ends the hover when the chosen next node is another node; returns chosen.
    bool LeaveByChain(CActor* actor, bool chosen);
};

class CCHSurfing : public CCHSkating
{
  public:
    bool IsAutoSurf() override;
};

class CCHTavrinSurfing : public CCHSkating
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    float GetChargeSpeed() override;
};

// The node's use test: its requirements and its cost.
bool PassesUseTest(CCombatNode* node, CActor* actor);
