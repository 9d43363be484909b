// The null rigid animation controller: the track position is offset + (time - reference)
// × rate, held to the track unless it loops.
#include "render/RigidAnim.h"

#include <algorithm>
#include <cmath>

void CNullRigidAnimCtrl::Setup(float duration, bool loops)
{
    m_fDuration = duration > 0.0f && std::isfinite(duration) ? duration : 0.0f;
    m_bLoops = loops;
    m_bPlaying = false;
    m_fReference = m_fOffset = 0.0f;
    m_fRate = 1.0f;
}

void CNullRigidAnimCtrl::PlayForward(float, float referenceTime, float offset, float rate)
{
    m_bPlaying = m_fDuration > 0.0f;
    m_fReference = referenceTime;
    m_fOffset = offset;
    m_fRate = std::fabs(rate);
    ++m_iPlays;
}

void CNullRigidAnimCtrl::PlayBackward(float startTime, float referenceTime, float offset, float rate)
{
    PlayForward(startTime, referenceTime, offset, rate);
    m_fRate = -m_fRate;
}

void CNullRigidAnimCtrl::Stop(bool flag)
{
    m_bPlaying = false;
    m_bStopFlag = flag;
}

void CNullRigidAnimCtrl::Restart(float time)
{
    const float at = std::clamp(GetElapsed(time), 0.0f, m_fDuration);
    m_fOffset = m_fRate < 0.0f ? (at <= 0.0f ? m_fDuration : at) : (at >= m_fDuration ? 0.0f : at);
    m_fReference = time;
    m_bPlaying = m_fDuration > 0.0f;
    ++m_iPlays;
}

void CNullRigidAnimCtrl::Continue(float time, float rate)
{
    m_fOffset = std::clamp(GetElapsed(time), 0.0f, m_fDuration);
    m_fReference = time;
    m_fRate = rate;
}

float CNullRigidAnimCtrl::GetElapsed(float time) const
{
    if (!m_bPlaying) return m_fOffset;
    const float at = m_fOffset + (time - m_fReference) * m_fRate;
    if (m_bLoops && m_fDuration > 0.0f) return at - std::floor(at / m_fDuration) * m_fDuration;
    return at;
}

bool CNullRigidAnimCtrl::IsRunning(float time) const
{
    if (!m_bPlaying) return false;
    if (m_bLoops) return true;
    const float at = m_fOffset + (time - m_fReference) * m_fRate;
    return at >= 0.0f && at <= m_fDuration;
}

void CNullRigidAnimCtrl::JumpTo(float trackTime)
{
    m_fOffset = std::clamp(trackTime, 0.0f, m_fDuration);
    m_bPlaying = false;
}
