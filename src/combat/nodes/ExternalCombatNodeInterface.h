// The small service through which code outside the combat nodes reaches node-side
// services: the finisher names and their texts, and the effect override that makes the
// next weapon-trail effect play another effect.
#pragma once
#include <cstdint>

class CCombatNodeEvent;

class IExtrnalCombatNodeInterface
{
  public:
    virtual ~IExtrnalCombatNodeInterface() = default;
    // Finisher name i (0..3), "" outside.
    virtual const char* GetFinisherNodeName(int32_t i) = 0;
    // The localized text id of finisher i: 800..803; 0 outside.
    virtual uint16_t GetFinisherValue(int32_t i) = 0;
    // When the event is a weapon-trail event, the effect waits in the override slot and the
    // next effect event to fire plays it in place of its own; any other event is ignored.
    virtual void ReplaceTrailEffect(uint32_t effect, CCombatNodeEvent* event) = 0;
};

class CExtrnalCombatNodeInterface final : public IExtrnalCombatNodeInterface
{
  public:
    static constexpr int32_t kFinishers = 4;
    const char* GetFinisherNodeName(int32_t i) override;
    uint16_t GetFinisherValue(int32_t i) override;
    void ReplaceTrailEffect(uint32_t effect, CCombatNodeEvent* event) override;
};

IExtrnalCombatNodeInterface& GetExtrnalCombatNodeInterface();
// The effect waiting in the override slot (0 for none); taking it empties the slot.
uint32_t PeekTrailEffectOverride();
uint32_t TakeTrailEffectOverride();
