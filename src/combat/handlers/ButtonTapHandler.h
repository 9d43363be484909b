// The button-tap challenge handler: while its node plays, the player holds a button, taps
// it fast enough or presses a short series of buttons inside time windows; the node's
// animation is the measure of progress, and a partner actor and a challenge entity are
// driven along with it.
#pragma once
#include "combat/CombatHandlerData.h"
#include "combat/CombatNodeHandler.h"

class CCHButtonTapSequence : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
    // The challenge type of the actor's record (3 for a sequence); 7 without one.
    int32_t GetPromptKind(CActor* actor) override;

    void FailTapSequence(CActor* actor, CButtonTapData* data);
    void WinTapSequence(CActor* actor, CButtonTapData* data);
    // Sets the play rate of the actor's animation (and its partner's) from the meter or
    // the held button; without a control record only the meter counts.
    void SyncTapAnimation(CActor* actor, const SActorControl* control);
    void UpdateTapMeter(CActor* actor, const SActorControl* control, float progress);
};

// The tap rate a tap or loop challenge needs at the progress 0..1: its rate scaled by the
// difficulty (0: 0.85, 2: 1.3) and halved for a mighty actor unless the record says
// otherwise, from half that target at the start to the target + 2.5 at the end; never
// below 0.01.
float NeededTapRate(float rate, uint32_t difficulty, int32_t mightLevel, bool noMightScale, float progress);
// The meter after a counted tap that came the seconds after the last one (at least 0.01
// count), at most twice the needed rate.
float TapMeterAfterTap(float meter, float sinceLastTap, float need);
