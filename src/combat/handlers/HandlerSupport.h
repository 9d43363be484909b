// What the movement and attack handler families share: small vector steps, the landing
// test, the actor's model forward, the class test by name and the arming of the actor's
// touch attack.
#pragma once
#include "collision/pelox/VecOps.h"

class CActor;
class CEntity;

namespace handlers
{
using Pelox::Add;
using Pelox::Dot;
using Pelox::Length;
using Pelox::Scale;
using Pelox::Sub;

// The vector scaled to unit length, or the fallback for the zero vector.
inline SVec3 UnitOr(const SVec3& v, const SVec3& fallback)
{
    const float length = Length(v);
    return length > 0.0f ? Scale(v, 1.0f / length) : fallback;
}
} // namespace handlers

// The actor rests on something or has entity flag 2.
bool HasLanded(CActor* actor);
// The first row of the actor's model matrix: its facing scaled by the model scale.
SVec3 GetModelForward(CActor* actor);
// Whether the entity's factory class (or one it derives from) is the named one.
bool IsEntityOfClass(const CEntity* entity, const char* type);
// GUARD's use of what the actor's use search found: a pickup, or a game entity that acts
// on use, unless the game is in its state flag 3. True when the actor used it.
bool UseSearchedObject(CActor* actor);
// Arms the actor's touch attack: a "kick" of the "DMGS3" damage range with knockback 250,
// the ground and auto-knockback modifiers and a fresh attack id, live for 1.0 s.
void ArmTouchAttack(CActor* actor);
// Ends the actor's touch attack.
void EndTouchAttack(CActor* actor);
