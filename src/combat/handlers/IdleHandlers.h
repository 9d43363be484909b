// The handlers of standing, fidgeting and moving: idle, the bored loop and its fidgets,
// and walk, run and sprint with the animation rate that matches the feet to the speed.
#pragma once
#include "combat/CombatNodeHandler.h"

// The fidget table of the bored loop.
struct SFidget
{
    int32_t m_iAnim;
    float m_fWeight;
    float m_fMinBored;
};
inline constexpr SFidget kFidgets[4] = {{3, 1.0f, 0.0f}, {4, 1.0f, 0.0f}, {6, 0.75f, 0.0f}, {5, 0.75f, 60.0f}};
// The fidget the bored time and a draw r in [0, 1] pick (r is scaled by the summed weight).
int32_t ChooseFidget(float boredSeconds, float r);

// Whether the actor may go bored: a player's actor, or one on the hero or no team after
// team switching.
bool CanGetBored(CActor* actor);
// The animation rate rule of move nodes: play speed 1.0 takes the rate; any other scales
// the stick by the play speed over the stat cache's speed factor.
void ApplyMoveAnimRate(CActor* actor, const SActorControl* control, SNodeStartParams* params, float rate);

class CCHIdle : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHBoredLoop : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHBoredGeneric : public CCombatNodeHandler
{
  public:
    void OnMotionMark(CActor* actor) override;
};

class CCHMoveStandard : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
