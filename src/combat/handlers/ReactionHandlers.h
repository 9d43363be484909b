// Hit reactions: the pain node that throws up dust while the actor slides and sends a
// dying actor into its wall-hit fall, and the trip that never chains by input.
#pragma once
#include "combat/CombatNodeHandler.h"

// Above this speed a sliding actor in pain throws up dust, every 10 / speed seconds.
inline constexpr float kPainSlideSpeed = 50.0f;
// The combat effect entry of the slide dust ("base/hit/hit_skid").
inline constexpr int32_t kPainSlideEffect = 6;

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
