// What the grab and victim events share: small vector helpers, the owner links of a held
// pair, a move with collision and the grab sound.
#pragma once
#include <cmath>

#include "core/MathUtils.h"

class CActor;
class CEntity;
class CGameEntity;

namespace grab
{
inline SVec3 Add(const SVec3& a, const SVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline SVec3 Sub(const SVec3& a, const SVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline SVec3 Scale(const SVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const SVec3& a, const SVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const SVec3& a) { return std::sqrt(Dot(a, a)); }
inline SVec3 Cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector; the zero vector stays zero.
inline SVec3 Unit(const SVec3& a)
{
    const float l = Length(a);
    return l > 1e-6f ? Scale(a, 1.0f / l) : SVec3{0.0f, 0.0f, 0.0f};
}
// The flat facing of a yaw.
inline SVec3 YawDirection(float yaw) { return AnglesToDirection({0.0f, 0.0f, yaw}); }

// Each names the other as its owner, with no pending clear.
void LinkOwners(CGameEntity* a, CGameEntity* b);
// Both owner links: cleared now for a time of 0 or less, else after the time.
void ClearOwners(CGameEntity* a, CGameEntity* b, float time);
// Moves the actor by the offset against what stops it and turns it by the yaw change;
// the fraction of the offset it moved (1 for no offset).
float MoveWithCollision(CActor* actor, const SVec3& offset, float yawChange);
// Turns the actor's yaw toward the entity.
void TurnToFace(CActor* actor, CEntity* entity);
// The sound of the category of the actor's sound set through the 0.12 s debounce.
void PlayDebouncedSound(CActor* actor, int32_t category);
} // namespace grab
