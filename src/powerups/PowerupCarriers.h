// The entities a powerup hook works on: the carrier (the attached powerup's target) and
// the source (the entity that applied it), as actors, game entities and stat records.
#pragma once
#include <cstdint>

#include "actors/Actor.h"
#include "combat/CombatActors.h"
#include "powerups/AttachedPowerup.h"

namespace powerup_carriers
{
inline CActor* ActorOf(uint32_t handle)
{
    return handle && handle != kNoneEntityHandle ? GetActor(handle) : nullptr;
}
inline CActor* CarrierActor(const TAttachedRef& attached)
{
    return attached.IsValid() ? ActorOf(attached.Get()->GetTarget()) : nullptr;
}
inline CGameEntity* CarrierGame(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return nullptr;
    const uint32_t target = attached.Get()->GetTarget();
    CEntity* entity = target && target != kNoneEntityHandle ? GetEntityChecked(target) : nullptr;
    return entity ? combat::AsGame(entity) : nullptr;
}
inline CPhysicalEntity* CarrierPhysical(const TAttachedRef& attached)
{
    return attached.IsValid() ? combat::PhysicalOf(attached.Get()->GetTarget()) : nullptr;
}
inline CActor* SourceActor(const TAttachedRef& attached)
{
    return attached.IsValid() ? ActorOf(attached.Get()->GetSource()) : nullptr;
}
inline SCharacterRecord* RecordOf(CActor* actor)
{
    return actor ? actor->GetStatRecord() : nullptr;
}
inline SCharacterRecord* SourceRecord(const TAttachedRef& attached)
{
    return RecordOf(SourceActor(attached));
}
// The power charge of the actor, 0 without one.
inline float ChargeOf(const CActor* actor)
{
    return actor ? actor->GetChargeFraction() : 0.0f;
}
// Dead: health 0 or less without the always-alive flag.
inline bool IsDeadActor(const CActor* actor)
{
    return actor && actor->IsDead();
}
} // namespace powerup_carriers
