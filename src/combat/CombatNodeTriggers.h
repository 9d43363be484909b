// What entities ask of a combat node for its trigger events: the trigger data of a kind
// and firing the trigger from an entity at a target.
#pragma once
#include <cstdint>

class CCombatNode;
class CEntity;
class CGameEntity;

class ICombatNodeTriggers
{
  public:
    virtual ~ICombatNodeTriggers() = default;
    // 0 when the node has no trigger of that kind.
    virtual uint64_t GetTriggerData(int32_t kind) = 0;
    virtual void FireTrigger(uint64_t data, CEntity* source, CEntity* target) = 0;
};

// Schedules the node's event of the tag on the entity, to fire with the actor of the
// handle (the entity itself when it names none) after the delay; false when the node has
// no event of that tag or the entity refuses the event.
bool ScheduleNodeEvent(CGameEntity* entity, CCombatNode* node, uint8_t tag, uint32_t actor, float delay);
