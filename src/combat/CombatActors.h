// How the combat code sees the entities it hits: which are physical, which are actors,
// their sides, life and stat data.
#pragma once
#include <type_traits>

#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "entities/PhysicalEntity.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"

namespace combat
{
// The physical entity an entity is, or null. An actor that is not built on the physical
// entity is never one, whatever its class mask says.
inline CPhysicalEntity* AsPhysical(CEntity* entity)
{
    if constexpr (!std::is_base_of_v<CPhysicalEntity, CActor>)
        if (AsActor(entity)) return nullptr;
    return AsPhysicalEntity(entity);
}
inline CGameEntity* AsGame(CEntity* entity)
{
    if constexpr (!std::is_base_of_v<CPhysicalEntity, CActor>)
        if (AsActor(entity)) return nullptr;
    return ToGameEntity(entity);
}
inline CPhysicalEntity* PhysicalOf(uint32_t handle)
{
    return handle ? AsPhysical(GetEntity(handle)) : nullptr;
}
// The actor an entity is (a physical entity that answers as an actor), or null.
inline CPhysicalEntity* AsFighter(CEntity* entity)
{
    CPhysicalEntity* physical = AsPhysical(entity);
    return physical && physical->IsActor() ? physical : nullptr;
}
inline CPhysicalEntity* FighterOf(uint32_t handle)
{
    return handle ? AsFighter(GetEntity(handle)) : nullptr;
}
inline IActorCombatQueries& Actors()
{
    return GetActorCombatQueries();
}
// The player side: heroes that are not switched, and switched enemies.
inline bool IsPlayerSide(const CEntity* entity)
{
    if (!entity) return false;
    const bool switched = entity->TestFlag(kFlagTeamSwitched);
    if (entity->TestFlag(kFlagTeamHero)) return !switched;
    if (entity->TestFlag(kFlagTeamEnemy) || entity->TestFlag(kFlagTeamAltEnemy)) return switched;
    return false;
}
inline bool IsFighterAlive(const CPhysicalEntity* actor)
{
    return Actors().StaysAlive(actor) || actor->GetHealth() > 0.0f;
}
// Raises a powerup trigger on the entity when it carries powerups, with the attack record
// of a hit trigger (or none).
inline void RaiseTrigger(CEntity* entity, int32_t trigger, uint32_t handle, SAttackInfo* attack = nullptr)
{
    SPowerupTriggerArgs args;
    args.m_pAttack = attack;
    if (CGameEntity* game = AsGame(entity))
        game->DispatchPowerupTrigger(trigger, SPowerupHandle{}, handle, 0, 0, &args);
}
// The actor's stat cache brought up to date.
inline const StatCache& Stats(const CPhysicalEntity* actor)
{
    // The actors' answer rebuilds a dirty cache before it is read.
    return *Actors().GetStatCache(actor);
}
// The entity's affect sum of the attribute for the record (identity without an entity).
inline float Affect(const CEntity* entity, int32_t attribute, const SAttackInfo* attack, int32_t type)
{
    float value = type == AFFECT_SCALE ? 1.0f : 0.0f;
    const CGameEntity* game = AsGame(const_cast<CEntity*>(entity));
    if (game) GetPowerupSystem()->GetAffectValue(game, attribute, value, attack, type);
    return value;
}

// Affect attribute ids read by hit resolution.
enum EAffectAttribute : int32_t
{
    kAttrDefDefenseRating = 37,
    kAttrDefDodge = 41,
    kAttrAtkDamage = 43,
    kAttrAtkKnockbackChance = 48,
    kAttrAtkCritical = 50,
    kAttrReflectDodgeDamage = 72,
    kAttrReflectChance = 74,
};
} // namespace combat
