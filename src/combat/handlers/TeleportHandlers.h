// The teleporting hero's moves: the dash start, the frenzy of dashes through enemies and
// the stomp after a teleport strike. They keep the actor out of collisions and gravity
// while the moves play and give both back when the actor leaves them.
#pragma once
#include "combat/CombatNodeHandler.h"

// The frenzy dash's three power animations ("ea_power7", "ea_power8", "ea_power9").
inline constexpr int32_t kFrenzyDashAnims[3] = {124, 126, 129};

class CCHTeleportDashStart : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHTeleportFrenzyDash : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHTeleportStomp : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
