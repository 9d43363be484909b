// The small service through which code outside the combat nodes reaches node-side
// services: the finisher names and their texts, the effect override that makes the
// next weapon-trail effect play another effect, and the faithful hero's rescue leap.
#pragma once
#include <cstdint>

class CActor;
class CCombatNodeEvent;
class CEntity;

class IExtrnalCombatNodeInterface
{
  public:
    virtual ~IExtrnalCombatNodeInterface() = default;
    // Finisher name i (0..3), "" outside.
    virtual const char* GetFinisherNodeName(int32_t i) = 0;
    // The localized text id of finisher i: 800..803; 0 outside.
    virtual uint16_t GetFinisherValue(int32_t i) = 0;
    // Attaches the model at the named attachment bone into the actor's bolt-on slot 1 (the
    // slot flag) or 3, replacing what the slot held; an empty name or unknown bone attaches
    // nothing.
    virtual bool AddBoltOn(CActor* actor, const char* model, const char* bone, bool weaponSlot,
                           const char* attachPoint) = 0;
    // Detaches the bolt-on of slot 1 (the slot flag) or slot 3.
    virtual void RemoveBoltOns(CActor* actor, bool weaponSlot) = 0;
    // When the event is a weapon-trail event, the effect waits in the override slot and the
    // next effect event to fire plays it in place of its own; any other event is ignored.
    virtual void ReplaceTrailEffect(uint32_t effect, CCombatNodeEvent* event) = 0;
    // A player's hero about to fall: the AI-driven "vaskel" of the party, when its faith
    // allows, its chance comes up and the hero is within its leap range, leaps to its side
    // ("leapOfFaith", the hero its victim); at most once a minute. True when it leapt.
    virtual bool TryTeleportLeap(CEntity* entity) = 0;
};

class CExtrnalCombatNodeInterface final : public IExtrnalCombatNodeInterface
{
  public:
    static constexpr int32_t kFinishers = 4;
    const char* GetFinisherNodeName(int32_t i) override;
    uint16_t GetFinisherValue(int32_t i) override;
    bool AddBoltOn(CActor* actor, const char* model, const char* bone, bool weaponSlot,
                   const char* attachPoint) override;
    void RemoveBoltOns(CActor* actor, bool weaponSlot) override;
    void ReplaceTrailEffect(uint32_t effect, CCombatNodeEvent* event) override;
    bool TryTeleportLeap(CEntity* entity) override;
};

// The game time of the last rescue leap (0 for none); a test may set it.
float GetLastTeleportLeapTime();
void SetLastTeleportLeapTime(float time);

IExtrnalCombatNodeInterface& GetExtrnalCombatNodeInterface();
// The effect waiting in the override slot (0 for none); taking it empties the slot.
uint32_t PeekTrailEffectOverride();
uint32_t TakeTrailEffectOverride();
