// Angle conversion, wrapping and steering, a basis from a forward vector, value blending.
#include "core/MathUtils.h"

#include <cmath>

namespace
{
float& Axis(SVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
float Axis(const SVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

SVec3 Cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The distance from `from` to `to` going the positive way round, in [0, 2 pi).
float TurnDistance(float from, float to)
{
    // fmod keeps the sign of to - from, so a negative remainder needs one more turn: from 3 to -3
    // gives -6, then about 0.283, the short way up through pi.
    float d = std::fmod(to - from, kTwoPi);
    if (d < 0.0f) d += kTwoPi;
    return d;
}
} // namespace

SVec3 AnglesToDirection(const SVec3& angles)
{
    const float pitch = angles.y;
    const float yaw = angles.z;
    // A level direction needs no pitch terms, since cos is 1 and sin is 0; z comes out as plain 0
    // rather than the -0 that negating sin(0) would give.
    if (pitch == 0.0f) return {std::cos(yaw), std::sin(yaw), 0.0f};
    const float c = std::cos(pitch);
    return {std::cos(yaw) * c, std::sin(yaw) * c, -std::sin(pitch)};
}

SVec3 DirectionToAngles(const SVec3& d)
{
    if (d.x == 0.0f && d.y == 0.0f) return {0.0f, d.z > 0.0f ? -kPi / 2 : kPi / 2, 0.0f};
    float yaw;
    if (d.x == 0.0f)
        yaw = d.y > 0.0f ? kPi / 2 : 3.0f * kPi / 2;
    else
    {
        yaw = std::atan2(d.y, d.x);
        if (yaw < 0.0f) yaw += kTwoPi;
        // A tiny negative yaw such as -1e-9 rounds to exactly kTwoPi when the turn is added, which
        // would fall outside the half-open range, so it becomes 0.
        if (yaw >= kTwoPi) yaw = 0.0f;
    }
    // The horizontal length is never negative, so the pitch stays within a quarter turn either
    // way, and the direction need not be normalised: (1, 0, 1) gives -pi/4.
    const float pitch = -std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
    return {0.0f, pitch, yaw};
}

SVec3 DirectionToEuler(const SVec3& direction)
{
    return WrapEulerAngles(DirectionToAngles(direction));
}

float DirectionToYaw(const SVec3& direction)
{
    return DirectionToAngles(direction).z;
}

float WrapAngle(float a)
{
    // Shifting by pi before fmod and back afterwards puts the seam at +-pi: 4 becomes 7.142, then
    // 0.858, then -2.283. Angles already in range skip the arithmetic and keep their exact value.
    if (a > kPi) return std::fmod(a + kPi, kTwoPi) - kPi;
    if (a < -kPi) return std::fmod(a - kPi, kTwoPi) + kPi;
    return a;
}

SVec3 WrapEulerAngles(const SVec3& angles)
{
    return {WrapAngle(angles.x), WrapAngle(angles.y), WrapAngle(angles.z)};
}

float UnwrapAngleNear(float reference, float target)
{
    // Both angles are expected in [-pi, pi]. Two of the same sign are at most pi apart, so only
    // opposite signs can be closer through +-pi.
    if ((reference < 0.0f && target > 0.0f) || (reference > 0.0f && target < 0.0f))
    {
        // For reference 3 and target -3 this is 0.142 + 0.142 = 0.283, less than the direct 6, so
        // the result is -3 + 2 pi = 3.283. The result may therefore lie outside [-pi, pi].
        const float throughPi = (kPi - std::fabs(reference)) + (kPi - std::fabs(target));
        if (throughPi < std::fabs(target - reference))
            return target > 0.0f ? target - kTwoPi : target + kTwoPi;
    }
    return target;
}

void BuildBasisFromForward(const SVec3& forward, SVec3& side, SVec3& up)
{
    side = Cross(forward, {0.0f, 0.0f, 1.0f});
    float lengthSq = side.x * side.x + side.y * side.y + side.z * side.z;
    // For a unit forward the squared length is the squared sine of its angle to the z axis, so
    // 0.05 switches axes within about 13 degrees of vertical, before the cross product gets too
    // short to normalise well.
    if (lengthSq < 0.05f)
    {
        side = Cross(forward, {0.0f, 1.0f, 0.0f});
        lengthSq = side.x * side.x + side.y * side.y + side.z * side.z;
    }
    // A zero forward leaves side and up zero instead of dividing by zero.
    if (lengthSq > 0.0f)
    {
        const float inv = 1.0f / std::sqrt(lengthSq);
        side = {side.x * inv, side.y * inv, side.z * inv};
    }
    up = Cross(side, forward);
}

void SteerAnglesToward(SVec3& out, const SVec3& current, const SVec3& target, const SVec3& rates,
                       float timeStep, const SVec3& turnHint)
{
    // Axes with rate 0 keep this value, unwrapped. out may be the same object as current, but not
    // target or rates, which are read after this write.
    out = current;
    const SVec3 cur = WrapEulerAngles(current);
    const SVec3 tgt = WrapEulerAngles(target);
    SVec3 hint = turnHint;
    const float hintLength = VecLength(hint);
    // The normalised hint also scales the speed: (0, 3, 4) turns pitch at 0.6 and yaw at 0.8 of
    // their rates.
    if (hintLength > 0.0f) hint = {hint.x / hintLength, hint.y / hintLength, hint.z / hintLength};

    for (int axis = 0; axis < 3; ++axis)
    {
        const float rate = Axis(rates, axis);
        if (rate == 0.0f) continue;
        const float from = Axis(cur, axis);
        const float to = Axis(tgt, axis);
        const float h = Axis(hint, axis);
        float& result = Axis(out, axis);
        if (h != 0.0f)
        {
            // Turn the hinted way; reaching or passing the target (also across +-pi) stops there.
            const float step = rate * timeStep * h;
            // The distance is measured in the direction of the step, so the stop test works across
            // the seam: from 3 to -3 with a step of 0.5, the distance 0.283 is covered and the
            // result is exactly -3.
            const float distance = step > 0.0f ? TurnDistance(from, to) : TurnDistance(to, from);
            result = distance <= std::fabs(step) ? to : WrapAngle(from + step);
        }
        else
        {
            const float goal = UnwrapAngleNear(from, to);
            const float maxStep = std::fabs(rate * timeStep);
            const float diff = goal - from;
            // The result is not wrapped: from 3 toward -3 with a step of 0.2 it is 3.2. Passing it
            // back in as current wraps it first.
            result = std::fabs(diff) <= maxStep ? goal : from + (diff > 0.0f ? maxStep : -maxStep);
        }
    }
}

int32_t BlendFloatsToward(float* values, const float* targets, int32_t count, float duration, float timeStep)
{
    int32_t arrived = 0;
    if (!values || !targets) return 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (duration <= 0.0f) return arrived;
        const float diff = targets[i] - values[i];
        // The step is a share of what is left, so with a steady duration the value slows as it
        // nears the target: from 0 to 10 with duration 2 and step 0.5 it goes to 2.5, then 4.375.
        // The tolerance below ends the approach.
        float next = values[i] + diff * timeStep / duration;
        const float rest = targets[i] - next;
        // Past the target (rest of the other sign) or moved away from it (rest beyond diff).
        const bool passed = diff > 0.0f   ? (rest < 0.0f || rest > diff)
                            : diff < 0.0f ? (rest > 0.0f || rest < diff)
                                          : false;
        if (std::fabs(rest) < 0.01f * duration || passed)
        {
            next = targets[i];
            ++arrived;
        }
        values[i] = next;
    }
    return arrived;
}

bool LaunchSpeedForHeight(float a, float b, float c, float& out)
{
    out = 2.0f * a * b * c;
    if (out < 0.0f) return false;
    out = std::sqrt(out);
    return true;
}

float VecLength(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
