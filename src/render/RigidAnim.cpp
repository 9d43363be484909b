// The rigid animation controller: the time transform's scale and bias set from game times.
#include "render/RigidAnim.h"

#include "gap/SceneInfo.h"
#include "render/NodeCaches.h"
#include "render/Playfield.h"
#include "render/Scene.h"

namespace
{
constexpr int64_t kStopLow = INT64_MIN;

// Seconds × 10^9 (or any float product) cut to a 64-bit integer, in single precision.
int64_t Nanoseconds(float value)
{
    const float ns = value * 1.0e9f;
    if (!(ns == ns)) return 0;
    if (ns >= 9.2e18f) return INT64_MAX;
    if (ns <= -9.2e18f) return INT64_MIN;
    return int64_t(ns);
}
// a + b held to the 64-bit range (a stopped bias sits at either end of it).
int64_t Add(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

int64_t Negate(int64_t a)
{
    return a == INT64_MIN ? INT64_MAX : -a;
}
} // namespace

int64_t GetEngineTimeNs()
{
    // The zone playfield draws the scene at the game time.
    const CPlayfield* zone = GetScene().GetZonePlayfield();
    return zone ? zone->GetTime() : 0;
}

CRigidAnimCtrl::CRigidAnimCtrl() = default;
CRigidAnimCtrl::~CRigidAnimCtrl() = default;

Gap::Sg::igTimeTransform1_5* CRigidAnimCtrl::Setup(int64_t start, int64_t end, bool flag)
{
    m_iStart = start;
    m_iEnd = end;
    m_bAnimFlag = flag;
    GiveBack(GetTimeTransformPool(), m_time);
    GetTimeTransformPool().Acquire(m_time);
    return m_time.get();
}

void CRigidAnimCtrl::Clear()
{
    m_iStart = m_iEnd = kNoTime;
    m_bAnimFlag = false;
    // The node leaves the model's chain and lets go of its subtree as it goes back to its
    // pool.
    GiveBack(GetTimeTransformPool(), m_time);
}

bool CRigidAnimCtrl::Play(float a, float b0, float position, float rate)
{
    if (!HasAnimation()) return false;
    const float at = b0 != 0.0f ? b0 : a;
    m_time->play(rate, Add(Nanoseconds(position), Negate(Nanoseconds(at * rate))));
    return true;
}

bool CRigidAnimCtrl::PlayReverse(float a, float b0, float position, float rate)
{
    return Play(a, b0, position, -rate);
}

bool CRigidAnimCtrl::Stop(bool flag)
{
    if (!m_time) return false;
    m_time->hold(flag ? kStopLow : kNoTime);
    return true;
}

float CRigidAnimCtrl::Pause(float now)
{
    if (!m_time) return 1.0f;
    const float old = m_time->getScaleFloat();
    m_time->hold(Add(m_time->getBiasLong(), Nanoseconds(old * now)));
    return old;
}

bool CRigidAnimCtrl::Resume(float now, float rate)
{
    if (!m_time) return false;
    m_time->play(rate, Add(m_time->getBiasLong(), Negate(Nanoseconds(now * rate))));
    return true;
}

bool CRigidAnimCtrl::IsPaused() const
{
    return m_time && m_time->getScaleFloat() == 0.0f && m_time->getBiasLong() != kNoTime &&
           m_time->getBiasLong() != kStopLow;
}

float CRigidAnimCtrl::GetTime(float now) const
{
    if (!HasAnimation()) return 0.0f;
    if (now == 0.0f) return float((double(m_time->getBiasLong()) + double(GetEngineTimeNs())) * 1e-9);
    return m_time->getScaleFloat() * now + float(double(m_time->getBiasLong()) * 1e-9);
}

bool CRigidAnimCtrl::SetRate(float rate)
{
    if (!HasAnimation()) return false;
    m_time->setScaleFloat(rate);
    return true;
}

float CRigidAnimCtrl::GetRate() const
{
    return HasAnimation() ? m_time->getScaleFloat() : 1.0f;
}

float CRigidAnimCtrl::GetDuration() const
{
    if (!HasAnimation() || m_iStart == kNoTime || m_iEnd == kNoTime) return 0.0f;
    return float(double(m_iEnd - m_iStart) * 1e-9);
}

bool CRigidAnimCtrl::SetTime(float position)
{
    if (!HasAnimation()) return false;
    m_time->hold(Nanoseconds(position));
    return true;
}

bool CRigidAnimCtrl::SetNormalizedTime(float fraction)
{
    if (!(fraction >= 0.0f && fraction <= 1.0f)) return false;
    return SetTime(GetDuration() * fraction);
}

float CRigidAnimCtrl::GetNormalizedTime(float now) const
{
    const float duration = GetDuration();
    return duration > 0.0f ? GetTime(now) / duration : 0.0f;
}
