// What entities ask of a combat node for its trigger events: the trigger data of a kind
// and firing the trigger from an entity at a target.
#pragma once
#include <cstdint>

class CEntity;

class ICombatNodeTriggers
{
  public:
    virtual ~ICombatNodeTriggers() = default;
    // 0 when the node has no trigger of that kind.
    virtual uint64_t GetTriggerData(int32_t kind) = 0;
    virtual void FireTrigger(uint64_t data, CEntity* source, CEntity* target) = 0;
};
