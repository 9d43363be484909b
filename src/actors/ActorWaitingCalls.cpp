// Small actor operations that combat events, combat handlers and entity kinds call: the
// movement stop, the settle against another entity, the style kind of the character, the
// last-knocked-by handle and the victim-time test.
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "game/session/Game.h"

void CActor::StopMovement()
{
    const SVec3& v = GetVelocity();
    SetVelocity({0.0f, 0.0f, IsOnGround() ? v.z : 0.0f});
}

void CActor::SettleAgainst(CEntity* other)
{
    if (!other || IsFrozen()) return;
    const SVec3 old = GetOrigin();
    const SVec3 at = other->GetOrigin();
    SetOrigin(at);
    // Back toward the old origin with collision; a hit stops at the free part of the way.
    // The other is what the actor comes out of, so it is not in the way.
    const SVec3 back = {old.x - at.x, old.y - at.y, old.z - at.z};
    SVec3 allowed = back;
    if (!SweepMoveIgnoring(at, back, false, other == this ? 0 : other->GetHandle(), allowed, nullptr)) allowed = back;
    SetOrigin(Add3(at, allowed));
}

uint32_t CActor::GetStyleKind() const
{
    return uint32_t(GetGame()->ClassifyName(m_pRecord ? m_pRecord->m_name.c_str() : ""));
}

void CActor::SetLastKnockedBy(uint32_t handle)
{
    if (m_pCombatState) m_pCombatState->m_uThrower = handle;
}

bool CActor::WasVictimisedWithin(float seconds) const
{
    const float at = GetVictimisedTime();
    return at >= 0.0f && GetGameTime() - at < seconds;
}
