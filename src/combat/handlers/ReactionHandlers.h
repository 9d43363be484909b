// Blocking while BLOCK is held, with a quick step when the stick is pushed right after;
// hit reactions: the pain node that throws up dust while the actor slides and sends a
// dying actor into its wall-hit fall, and the trip that never chains by input.
#pragma once
#include "combat/CombatNodeHandler.h"

// Above this speed a sliding actor in pain throws up dust, every 10 / speed seconds.
inline constexpr float kPainSlideSpeed = 50.0f;
// The combat effect entry of the slide dust ("base/hit/hit_skid").
inline constexpr int32_t kPainSlideEffect = 6;

// Block: the stick threshold and window of the quick step out of a block.
inline constexpr float kBlockStepStick = 0.5f, kBlockStepWindow = 0.3f;

void SetBlocking(CActor* actor, bool on);
// The slide dust of an actor sliding on something faster than kPainSlideSpeed, once the
// game time reaches nextTime, which then moves 10 / speed seconds on; whether it played.
bool PlaySlideDust(CActor* actor, float& nextTime);

class CCHBlock : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHPain : public CCombatNodeHandler
{
  public:
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHTrip : public CCombatNodeHandler
{
  public:
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
