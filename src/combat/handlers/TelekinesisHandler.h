// Telekinesis: a hero lifts an object or an enemy at a distance with a power button,
// steers it with the stick while the button stays held (the moving object hurts what it
// hits), and throws it on release. A switch is activated instead, and a push block slides
// along the world axes.
#pragma once
#include "combat/CombatNodeHandler.h"
#include "core/MathUtils.h"

struct CTelekinesisData;

// Whether the entity may be taken by the actor's telekinesis (an activatable entity that
// is ready, or a free, living, light enough physical entity of another team).
bool IsTelekinesisCandidate(CEntity* entity, CActor* actor, const CTelekinesisData* record);
// The entity to lift (0 none) and, in `flash`, the actor's own live target (0 none).
uint32_t FindTelekinesisTarget(CActor* actor, const CTelekinesisData* record, uint32_t* flash);
// Plays the entered node's tagged-100 effect (and the tagged-101 one with `both`) on the
// entity.
void PlayTelekinesisEffects(CEntity* entity, CActor* actor, bool both);
// The velocity of a throw by the stick: 650 along the stick, or 5 away from the actor
// when the stick leaves less than 5 horizontally.
SVec3 TelekinesisThrowVelocity(CActor* actor, CEntity* object, const SActorControl* control);

// The base of the suspending handlers; it adds nothing.
class CCHSuspend : public CCombatNodeHandler
{
};

class CCHTelekinesis : public CCHSuspend
{
  public:
    static constexpr float kLiftHeight = 66.0f;
    static constexpr float kSearchRadius = 300.0f;
    static constexpr float kMaxDrift = 120.0f;
    static constexpr float kSteerSpeed = 650.0f;
    static constexpr float kPullSpeed = 800.0f;
    void OnEnter(CActor* actor, const SActorControl* control, SNodeStartParams* params) override;
    void Update(CActor* actor, const SActorControl* control) override;
    void OnExit(CActor* actor) override;
    bool ChooseNextNode(CActor* actor, const SActorControl* control) override;
};
