// What every world-acting native function shares: entity arguments in their single and
// list forms with the kind tests by factory class, switches, vectors and colours read
// from text, the living test and flag changes that keep the world's flag sets current.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "entities/World.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

class CEntity;

// The entity kinds a native function may require of its argument.
enum class EScriptKind : uint8_t
{
    Ent,
    ActionEnt,
    GameEnt,
    PhysEnt,
    Actor,
    ChallengeEnt,
    LaserEnt,
    ProjectileEnt,
};

// Whether the entity is of the kind by its factory's class bit; false for null.
bool IsScriptKind(const CEntity* entity, EScriptKind kind);

// The single form: the argument's text resolved to one entity, null when missing or of
// another kind.
CEntity* ScriptEntityArg(const SScriptArgs* args, int32_t index, EScriptKind kind = EScriptKind::Ent);

// The list form: the argument's entities copied out as handles first, so that a visit may
// run scripts that resolve other names; each handle is resolved again before its visit
// and one that no longer names an entity of the kind is passed over. The visit returns
// false to stop the walk. The count of entities visited.
template <class F> int32_t ForEachScriptEntity(const char* text, EScriptKind kind, F&& visit)
{
    uint32_t handles[kScriptEntityListSize] = {};
    const int32_t count = FindScriptEntityHandles(text, handles);
    int32_t visited = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        CEntity* entity = handles[i] ? GetEntity(handles[i]) : nullptr;
        if (!entity || !IsScriptKind(entity, kind)) continue;
        ++visited;
        if (!visit(entity)) break;
    }
    return visited;
}
template <class F>
int32_t ForEachScriptEntity(const SScriptArgs* args, int32_t index, EScriptKind kind, F&& visit)
{
    return ForEachScriptEntity(GetScriptArgText(args, index), kind, static_cast<F&&>(visit));
}

// A switch argument: true for the text "TRUE" in any case (what the value's IsTrue says).
bool ScriptArgSwitch(const SScriptArgs* args, int32_t index);

// Three numbers from " %f %f %f " text; a component the text does not give is 0.
SVec3 ReadScriptVector(const char* text);
// A colour from the same form; a component the text does not give is 1.0.
SVec3 ReadScriptColour(const char* text);
// One number from " %f " text, or the fallback when the text holds none.
float ReadScriptNumber(const char* text, float fallback);

// Living: the keep-alive bit set or health above 0 (a physical entity's); false otherwise.
bool CountsAsLiving(const CEntity* entity);

// Sets or clears one entity flag bit and publishes the flags to the world's sets.
void SetScriptEntityFlag(CEntity* entity, int32_t bit, bool on);

// The running script's owner (its "_OWNER_" binding) and activator ("_ACTIVATOR_")
// entities: what the script was run for, kept through its waits; null when no script
// runs or the id names no entity.
CEntity* ScriptOwnerEntity();
CEntity* ScriptActivatorEntity();

// The running script's activator when it is an actor; else the primary player's hero;
// else null.
class CActor;
CActor* ScriptActivatorOrPrimaryHero();
