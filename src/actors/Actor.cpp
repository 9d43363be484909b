// The actor stand-in: registration under "actor", its character from the definition.
#include "actors/Actor.h"

#include <cstring>

#include "ai/IAI.h"
#include "core/Text.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"

// Actors sit below the physical entities in the class tree and are physical entities, so
// code that finds them by a parent's class bit may treat them as one.
CEntityFactory<CActor, CPhysicalEntity> CActor::s_factory("actor", "physent");

CActor::CActor(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles)
{
    // Actors start disabled: the zone set-up enables each one it places.
    SetFlagBit(kFlagEnabled, false);
    // Unlike other physical entities, an actor stays in the world: it is no smart entity
    // unless its definition asks.
    m_flags.Assign(kFlagSmartEnt, def && def->GetBoolDefault("smartent", false));
    const char* character = def ? def->GetString("character", "") : "";
    char lower[256];
    strcpy_Safe(lower, character ? character : "", int32_t(sizeof(lower)));
    StrLower(lower);
    m_character.Assign(lower);
    // Every actor thinks through a brain while no player controls it.
    m_uBrain = GetAi().CreateBrain(this, def);
    GetAi().ReadBrainKeys(m_uBrain, def);
}

CActor::~CActor()
{
    if (m_uBrain) GetAi().FreeBrain(m_uBrain);
    m_uBrain = 0;
}

void CActor::TeleportTo(const SVec3& origin, const SVec3& angles)
{
    SetOriginAndAngles(origin, angles);
}

CActor* AsActor(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CActor::s_factory) ? static_cast<CActor*>(entity) : nullptr;
}

CActor* GetActor(uint32_t handle)
{
    return handle ? AsActor(GetEntity(handle)) : nullptr;
}
