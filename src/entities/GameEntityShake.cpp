// The game entity's shake: its model swings along a direction about the entity's place (a
// lifted or wind-tossed object trembling), fading out over a timed shake. The entity itself
// does not move; the model catch-up keeps pushing the model's transform while it shakes.
#include <cmath>

#include "core/Random.h"
#include "entities/GameEntity.h"
#include "game/session/Game.h"

namespace
{
// A shake is not started again this soon after the last start while that one runs.
constexpr float kRestartGuard = 0.3f;
// Swings a second.
constexpr float kShakeRate = 12.0f;
constexpr float kShakeTurn = 6.2831853f;
} // namespace

void CGameEntity::StartShake(float amplitude, float duration, const SVec3* direction)
{
    const float now = GetGameTime();
    if (IsShaking() && now < m_fShakeStart + kRestartGuard) return;
    SVec3 d = direction ? *direction
                        : SVec3{RandomFloat(false) * 2.0f - 1.0f, RandomFloat(false) * 2.0f - 1.0f,
                                RandomFloat(false) * 2.0f - 1.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction shakes up and down.
    d = length > 1e-6f ? SVec3{d.x / length, d.y / length, d.z / length} : SVec3{0.0f, 0.0f, 1.0f};
    m_vShakeDirection = d;
    m_fShakeAmplitude = amplitude;
    m_fShakeStart = now;
    m_fShakeEnd = duration > 0.0f ? now + duration : -1.0f;
    ScheduleModelCatchUp(0.0f);
}

void CGameEntity::StopShake(bool atOnce)
{
    if (m_fShakeStart < 0.0f) return;
    if (atOnce)
    {
        m_fShakeStart = -1.0f;
        m_fShakeEnd = -1.0f;
        PushModelTransform();
        return;
    }
    if (m_fShakeEnd < 0.0f) m_fShakeEnd = GetGameTime() + kRestartGuard;
}

bool CGameEntity::IsShaking() const
{
    return m_fShakeStart >= 0.0f && (m_fShakeEnd == -1.0f || GetGameTime() < m_fShakeEnd);
}

SVec3 CGameEntity::GetShakeOffset() const
{
    if (!IsShaking()) return {0.0f, 0.0f, 0.0f};
    const float t = GetGameTime() - m_fShakeStart;
    float fade = 1.0f;
    if (m_fShakeEnd > m_fShakeStart) fade = (m_fShakeEnd - GetGameTime()) / (m_fShakeEnd - m_fShakeStart);
    const float a = m_fShakeAmplitude * fade * std::sin(t * kShakeRate * kShakeTurn);
    return {m_vShakeDirection.x * a, m_vShakeDirection.y * a, m_vShakeDirection.z * a};
}
