// The shared routine of the world-acting native families: kinds, entity arguments, text
// vectors and colours, the living test and published flag changes.
#include "script/natives/NativeConventions.h"

#include <cstdio>

#include "actors/Actor.h"
#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/kinds/ChallengeEnt.h"
#include "entities/kinds/LaserEnt.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/session/GameObject.h"
#include "input/Input.h"

// Turns the text and bindings a script supplies into checked engine values. A name becomes a
// handle, the handle becomes an entity, and the entity passes only if it matches the factory class
// asked for; a failure at any step ends in null. IsScriptKind is the gate the other helpers rely
// on before they downcast. Text readers fill in defaults for absent numbers, so callers get a
// usable value even from missing text.
bool IsScriptKind(const CEntity* entity, EScriptKind kind)
{
    if (!entity) return false;
    switch (kind)
    {
    case EScriptKind::Ent:
        return IsEntityOfClass(entity, CEntity::s_factory);
    case EScriptKind::ActionEnt:
        return IsEntityOfClass(entity, CActionEntity::s_factory);
    case EScriptKind::GameEnt:
        return IsEntityOfClass(entity, CGameEntity::s_factory);
    case EScriptKind::PhysEnt:
        return IsEntityOfClass(entity, CPhysicalEntity::s_factory);
    case EScriptKind::Actor:
        return IsEntityOfClass(entity, CActor::s_factory);
    case EScriptKind::ChallengeEnt:
        return IsEntityOfClass(entity, CChallengeEntity::s_factory);
    case EScriptKind::LaserEnt:
        return IsEntityOfClass(entity, CLaserEntity::s_factory);
    case EScriptKind::ProjectileEnt:
        return IsEntityOfClass(entity, CProjectileEntity::s_factory);
    }
    return false;
}

CEntity* ScriptEntityArg(const SScriptArgs* args, int32_t index, EScriptKind kind)
{
    // A missing argument, a name without a handle and an entity of the wrong kind all give the
    // same null, so callers need one check.
    if (!GetScriptArg(args, index)) return nullptr;
    const uint32_t handle = FindScriptEntity(GetScriptArgText(args, index));
    CEntity* entity = handle ? GetEntity(handle) : nullptr;
    return IsScriptKind(entity, kind) ? entity : nullptr;
}

bool ScriptArgSwitch(const SScriptArgs* args, int32_t index)
{
    const CVariable* v = GetScriptArg(args, index);
    return v && v->IsTrue();
}

namespace
{
int32_t ScanThree(const char* text, float (&v)[3])
{
    if (!text) return 0;
    const int32_t read = sscanf(text, " %f %f %f ", &v[0], &v[1], &v[2]);
    // sscanf returns a negative EOF for empty text; it is turned into 0 so that callers can use
    // the result as the index of the first unread component.
    return read < 0 ? 0 : read;
}
} // namespace

SVec3 ReadScriptVector(const char* text)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    ScanThree(text, v);
    return {v[0], v[1], v[2]};
}

SVec3 ReadScriptColour(const char* text)
{
    // Unlike the vector reader, gaps become 1.0: "0.5 0.2" reads two numbers and gives {0.5, 0.2,
    // 1.0}.
    float v[3] = {1.0f, 1.0f, 1.0f};
    const int32_t read = ScanThree(text, v);
    for (int32_t i = read; i < 3; ++i)
        v[i] = 1.0f;
    return {v[0], v[1], v[2]};
}

float ReadScriptNumber(const char* text, float fallback)
{
    float value = fallback;
    if (!text || sscanf(text, " %f ", &value) != 1) return fallback;
    return value;
}

bool CountsAsLiving(const CEntity* entity)
{
    // This test must come first, because the cast in the last line is valid only for a physical
    // entity.
    if (!IsScriptKind(entity, EScriptKind::PhysEnt)) return false;
    CEntity* e = const_cast<CEntity*>(entity);
    if (CActor* actor = AsActor(e)) return actor->IsAlive();
    return !static_cast<const CPhysicalEntity*>(entity)->IsDead();
}

void SetScriptEntityFlag(CEntity* entity, int32_t bit, bool on)
{
    if (!entity) return;
    // The flags are changed in a copy and handed back whole through SetFlagWords; changing the
    // copy alone would leave the entity as it was.
    SEntityFlags flags = entity->GetFlags();
    flags.Assign(bit, on);
    entity->SetFlagWords(flags);
}

namespace
{
CEntity* BoundEntity(int32_t index)
{
    // Binding 0 holds the owner's id and binding 1 the activator's; a missing binding counts as id
    // 0, which gives null.
    const CVariable* binding = GetScriptSystem()->GetBinding(index);
    const int32_t id = binding ? binding->AsInt() : 0;
    return id != 0 ? GetEntity(uint32_t(id)) : nullptr;
}
} // namespace

CEntity* ScriptOwnerEntity()
{
    return BoundEntity(0);
}
CEntity* ScriptActivatorEntity()
{
    return BoundEntity(1);
}

CActor* ScriptActivatorOrPrimaryHero()
{
    if (CActor* actor = AsActor(ScriptActivatorEntity())) return actor;
    const int32_t primary = GetInput().GetPrimaryController();
    // A controller index outside 0 to 3 means no primary player, so the hero name is not looked
    // up.
    if (primary < 0 || primary > 3) return nullptr;
    return AsActor(GetEntity(FindScriptEntity("_ACTIVE_HERO_")));
}
