// Handlers of single moves: a spinning top that slides, bounces off what it touches and
// hits what it meets; a stick press that turns an end in "idle" into a forward or back
// move; a repeat attack that fires its event again on each press of its power; and the
// twirl loops that keep playing while the stick turns in circles in one sense.
#pragma once
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandler.h"

inline constexpr float kSpinTopSpeed = 500.0f;
inline constexpr float kSpinTopSeconds = 2.5f;
inline constexpr float kStickPressDot = 0.7853982f;
inline constexpr float kRepeatAttackInterval = 0.1f;
inline constexpr float kTwirlStillSeconds = 0.5f;

// Faces the actor along the direction's horizontal part ((1, 0, 0) when that is no
// direction) and slides it that way at the spinning top's speed.
void SetSpinHeading(CActor* actor, const SVec3& direction);

class CCHMorwickSpinningTop : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void Update(CActor* actor, const SActorControl* control) override;
    void OnTouch(CActor* actor, uint32_t other, const SCollisionHit* contact) override;
};

class CCHPelloraStickPress : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHRepeatAttack : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

// One think of a twirl: false when the stick is let go, turned against the sense or held
// still past the still time. The first class's sense (flag false) turns the stick
// counter-clockwise seen from above, the second's (flag true) clockwise; a move straight
// through or back along the same line counts for both.
bool UpdateTwirlState(CTwirlStateData& record, const SActorControl& control, bool clockwise);

class CCHTwirlStickLoop : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;

  protected:
    bool ChooseTwirl(CActor* actor, const SActorControl* control, bool clockwise);
};

class CCHTwirlStickLoop2 : public CCHTwirlStickLoop
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
