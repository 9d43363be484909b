// Single heroes' special moves: the decision between a move that takes a held object or a
// friendly player along and the solo move; bolt-on nodes that fire their closing events
// (one of them drives the hero forward); a fury with a random power animation; the rider
// pair's decision between mounted and carrying nodes; the climbing hero's wall jump, web
// zip and forward sling; a frenzy that needs a full stats value; a lunge that waits.
#pragma once
#include "combat/CombatNodeHandler.h"
#include "combat/handlers/IdleHandlers.h"
#include "combat/handlers/JumpHandlers.h"
#include "combat/handlers/LockOnHandlers.h"
#include "combat/handlers/PushPullHandlers.h"

// The fury's three power animations ("ea_power8", "ea_power11", "ea_power12").
inline constexpr int32_t kFuryAnims[3] = {126, 131, 132};

class CCHVaskelDecide : public CCombatNodeHandler
{
  public:
    // The friend search: a box of this half-size swept this far ahead.
    static constexpr float kFriendHalfSize = 12.0f;
    static constexpr float kFriendReach = 60.0f;
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHVaskelBoltOns : public CCombatNodeHandler
{
  public:
    // The closing events, fired in this order on the hero when it leaves the node.
    static constexpr uint8_t kClosingTags[3] = {100, 101, 102};
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
};

class CCHVaskelMovingBoltOns : public CCHVaskelBoltOns
{
  public:
    static constexpr float kSpeed = 120.0f;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHOmbralFury : public CCombatNodeHandler
{
  public:
    static constexpr float kChoiceDelay = 0.05f;
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHRiderDecide : public CCHIdle
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
};

class CCHArloxMoveJump : public CCHMoveJump
{
  public:
    // A held jump turns into the zip from this normalized animation time on.
    static constexpr float kZipFrom = 0.3f;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHArloxWebZip : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHArloxSlingForward : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
};

class CCHGrivakFrenzy : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHGrivakLunge : public CCHLunge
{
  public:
    static constexpr float kStartDelay = 0.4f;
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void Update(CActor* actor, const SActorControl* control) override;
};
