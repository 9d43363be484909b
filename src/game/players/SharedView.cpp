// The shared focus point, look-ahead smoothing and shared-view limits of co-operative play.
#include "game/players/SharedView.h"

#include <cmath>

namespace
{
float Length(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Brings an angle into [-pi, pi) by shifting it by pi, taking the remainder and shifting back: 4
// becomes 7.14, then 0.86, then -2.28.
float Wrap(float angle)
{
    if (!std::isfinite(angle)) return 0.0f;
    angle = std::fmod(angle + kPi, kTwoPi);
    // fmod keeps the sign of its input, so a negative remainder needs one more full turn before
    // the shift back.
    if (angle < 0.0f) angle += kTwoPi;
    return angle - kPi;
}
} // namespace

namespace sharedview
{
float EdgeFactor(float a)
{
    a = std::fabs(a);
    if (a > 0.9f) return 0.05f;
    if (a <= 0.6f) return 1.0f;
    // Maps 0.6 to 0.9 onto 0 to 1, and the square makes the fall gentle at first: a = 0.75 gives t
    // = 0.5 and a factor of 0.7625.
    const float t = (a - 0.6f) * 3.333334f;
    return (1.0f - t * t) * 0.95f + 0.05f;
}

bool IsInside(ISharedViewCamera& camera, const SVec3& point)
{
    float x = 0, y = 0, z = 0;
    camera.ProjectPoint(point, kInsideMargin, x, y, z);
    return std::fabs(x) <= kViewLimit && std::fabs(y) <= kViewLimit;
}

bool ClampMove(ISharedViewCamera& camera, const SVec3& from, SVec3& to)
{
    const SVec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    // The length is squared here, so a move shorter than 0.1 units passes without any projection.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f) return true;
    float tx = 0, ty = 0, tz = 0;
    camera.ProjectPoint(to, kInsideMargin, tx, ty, tz);
    if (std::fabs(tx) <= kViewLimit && std::fabs(ty) <= kViewLimit) return true;
    float fx = 0, fy = 0, fz = 0;
    camera.ProjectPoint(from, kCoordinatesMargin, fx, fy, fz);
    // An axis is clamped only when the move goes outward on it. From 0.7 to 0.85 is cut at 0.8,
    // while a hero already at 0.95 may come back to 0.85 untouched.
    if (std::fabs(tx) > kViewLimit && std::fabs(fx) < std::fabs(tx))
        to = camera.EdgeClamp(from, to, 0, kViewLimit);
    if (std::fabs(ty) > kViewLimit && std::fabs(fy) < std::fabs(ty))
        to = camera.EdgeClamp(from, to, 1, kViewLimit);
    // A target behind the camera is accepted only if it lies no further behind than the start.
    return tz >= 0.0f || tz >= fz;
}

bool LimitTurn(float x, float y, float z, float& turn, float& other)
{
    if (z < 0.0f) return false;
    if (x != 0.0f || y != 0.0f)
    {
        // The direction of (x, y) turned by the yaw step, at the same length.
        const float step = turn > 0.0f ? kTurnStep : -kTurnStep;
        const float c = std::cos(step), s = std::sin(step);
        const float rx = x * c - y * s;
        const float ry = x * s + y * c;
        // Tries the turn on the hero's screen position first: past 0.7 across or 0.8 up or down, a
        // step that raises that coordinate is refused.
        if ((std::fabs(x) > 0.7f && std::fabs(rx) > std::fabs(x)) ||
            (std::fabs(y) > 0.8f && std::fabs(ry) > std::fabs(y)))
            return false;
    }
    float f = 1.0f;
    const float axes[2] = {x, y};
    for (float a : axes)
    {
        if (std::fabs(a) > 0.9f)
        {
            f = 0.05f;
            break;
        }
        // The axis nearer its edge decides, since the smaller of the two factors wins.
        const float e = EdgeFactor(a);
        if (e < f) f = e;
    }
    turn *= f;
    other *= f;
    return true;
}

void SmoothLookAhead(SVec3& o, SVec3 v, float dt)
{
    const float lv = Length(v);
    if (lv > kMaxLookAhead)
    {
        const float s = kMaxLookAhead / lv;
        v = {v.x * s, v.y * s, v.z * s};
    }
    // With the same base, two steps of dt 0.5 move the offset as far as one step of 1. From zero,
    // a target of length 200 is cut to 120 and gives 60 after dt 1.
    const float k = std::pow(Length(v) >= Length(o) ? 0.5f : 0.75f, dt);
    o = {o.x * k + v.x * (1 - k), o.y * k + v.y * (1 - k), o.z * k + v.z * (1 - k)};
}

bool ComputeFocus(const SFocusCandidate* candidates, int32_t count, const SVec3& camera, int32_t n,
                  SVec3& focus, float& heading, SVec3& lookAheadSum)
{
    focus = {0, 0, 0};
    heading = 0.0f;
    lookAheadSum = {0, 0, 0};
    float sum = 0.0f, yawSum = 0.0f;
    int32_t added = 0;
    for (int32_t i = 0; candidates && i < count; ++i)
    {
        const SFocusCandidate& c = candidates[i];
        const SVec3 d{c.m_position.x - camera.x, c.m_position.y - camera.y, c.m_position.z - camera.z};
        const float distance = Length(d);
        float w = distance > 0.1f ? 1.0f / distance : kNearWeight;
        // A larger n favours near heroes more: with n = 4 the power is 2, so distances 10 and 20
        // weigh 0.01 and 0.0025, a ratio of 4 instead of 2.
        if (n > 1 && c.m_bRaisePower) w = std::pow(w, float(n) * 0.25f + 1.0f);
        if (!std::isfinite(w)) w = 0.0f;
        focus = {focus.x + w * c.m_position.x, focus.y + w * c.m_position.y, focus.z + w * c.m_position.z};
        sum += w;
        // A candidate without yaw still pulls the focus but does not count as added, so such
        // candidates alone give no result.
        if (!c.m_bAddsYaw) continue;
        yawSum += c.m_fYaw;
        ++added;
        lookAheadSum = {lookAheadSum.x + c.m_lookAhead.x, lookAheadSum.y + c.m_lookAhead.y,
                        lookAheadSum.z + c.m_lookAhead.z};
    }
    // The negated test also catches a sum that is not a number, and it guards both divisions
    // below.
    if (added <= 0 || !(sum > 0.0f))
    {
        focus = {0, 0, 0};
        return false;
    }
    focus = {focus.x / sum, focus.y / sum, focus.z / sum};
    heading = Wrap(yawSum / float(added));
    return true;
}
} // namespace sharedview
