// Grab, hold and ally throw: the holder's hold nodes keep the victim in front of it and
// refresh the hold while buttons are pressed; the victim's struggle nodes count its presses
// and break free when it pressed enough or the holder stopped refreshing.
#pragma once
#include "combat/CombatNodeHandler.h"
#include "core/MathUtils.h"

// The hold's refresh, deadline and second deadline (seconds after its start or last press).
inline constexpr float kGrabRefresh = 1.0f, kGrabDeadline = 5.0f, kGrabSecondDeadline = 3.0f;
// Presses a victim needs at equal levels on normal difficulty, and the most it ever needs.
inline constexpr int32_t kGrabStruggleBase = 8, kGrabStruggleMax = 16;
// A player victim's GUARD frees it at once while the holder's hold timer is below this.
inline constexpr float kGrabQuickEscape = 0.5f;

// The victim's wanted offset from the holder: forward along the holder's model facing,
// side along its right, up as the vertical part; with motionTrack the root motions of
// both actors count.
SVec3 ComputeGrabOffset(CActor* holder, CActor* victim, float forward, float side, float up, bool motionTrack,
                        float startTime);
// The presses the victim needs to break the holder's grab at the game's difficulty.
int32_t GetGrabEscapeCount(CActor* victim, CActor* holder);
// The actor's struggle counter (0 without a combat state).
uint32_t GetStruggleCount(CActor* actor);
void SetStruggleCount(CActor* actor, uint32_t count);

class CCHGrabHoldBase : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHGrabHold : public CCHGrabHoldBase
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHGrabThrowAlly : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
};

class CCHGrabVictim : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnMotionMark(CActor* actor) override;
    void OnExit(CActor* actor) override;
    void Update(CActor* actor, const SActorControl* control) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};

class CCHGrabVictimNoBreak : public CCombatNodeHandler
{
  public:
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
