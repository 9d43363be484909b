// The drawn model's facing. The entity's model catch-up blends the model toward the
// origin; an actor's drawn yaw follows its facing at a turn rate instead of at once.
#include "actors/Actor.h"

#include <cmath>

#include "characters/CharacterRecord.h"
#include "combat/nodes/CombatNode.h"
#include "core/MathUtils.h"
#include "game/session/Game.h"
#include "powerups/StatCache.h"

namespace
{
constexpr float kTurnsPerSecond = 2.0f;
constexpr float kFacingThreshold = 0.995f;
} // namespace

void CActor::UpdateDisplayedFacing(bool turn)
{
    CGameEntity::BlendStoredPosition(false);
    // A big character turns its drawn model like an AI actor, at one turn a second.
    const bool big = m_pRecord && m_pRecord->IsLarge();
    if (!IsAiControlled() && !big)
    {
        m_vModelAngles = {0.0f, m_vAngles.y, m_vAngles.z};
        return;
    }
    if (!turn || (IsDead() && !IsUndying()) || TestState(kSStunned)) return;
    int32_t side = ClassifyTurn(AnglesToDirection(m_vModelAngles), AnglesToDirection(m_vAngles), kFacingThreshold);
    if (side == 0) return;
    if (side == 99) side = 1;
    float rate = kTurnsPerSecond;
    if (m_pNode && m_pNode->GetTurnRate() > 0.0f) rate = m_pNode->GetTurnRate();
    if (big) rate = 1.0f;
    // A held actor turns at its holder's speed: the grab made the holder its attacker.
    CActor* paced = this;
    if (CActor* holder = GetActor(m_uAttacker))
        if (holder->GetHeldEntity() == m_uHandle && m_uHeld == 0) paced = holder;
    const StatCache* cache = paced->GetStatCache();
    const float speed = cache ? cache->GetSpeedFactor() : 1.0f;
    const float difference = std::fabs(WrapAngle(m_vAngles.z - m_vModelAngles.z));
    float step = (GetGameTime() - m_fLastControlTime) * rate * kTwoPi * speed;
    if (!(step >= 0.0f)) step = 0.0f;
    // The last step lands on the facing itself, so that the catch-up ends.
    if (step >= difference)
        m_vModelAngles.z = m_vAngles.z;
    else
        m_vModelAngles.z = WrapAngle(m_vModelAngles.z + float(side) * step);
}
