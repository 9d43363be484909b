// Angle and small vector functions in radians. Angles are (roll, pitch, yaw) in x, y, z;
// a direction's pitch is positive downward: (cos yaw cos pitch, sin yaw cos pitch, -sin pitch).
#pragma once
#include <cstdint>

struct SVec3
{
    float x;
    float y;
    float z;
};

// The component-wise operations the collision and effect code share.
namespace VecOps
{
inline SVec3 Add(const SVec3& a, const SVec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline SVec3 Sub(const SVec3& a, const SVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline SVec3 Scale(const SVec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline SVec3 Cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
} // namespace VecOps

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 6.28318530717958647692f;

SVec3 AnglesToDirection(const SVec3& angles);
// (0, pitch, yaw) with the yaw in [0, 2 pi); straight up or down gives yaw 0 and a pitch
// of -pi/2 (up) or pi/2 (down, also for the zero vector).
SVec3 DirectionToAngles(const SVec3& direction);
// DirectionToAngles, then each angle wrapped into [-pi, pi].
SVec3 DirectionToEuler(const SVec3& direction);
float DirectionToYaw(const SVec3& direction);

// Brings an angle into [-pi, pi].
float WrapAngle(float angle);
SVec3 WrapEulerAngles(const SVec3& angles);
// The target, moved by a full turn when the way from the reference through +-pi is shorter.
float UnwrapAngleNear(float reference, float target);

// side = forward x (0, 0, 1), or forward x (0, 1, 0) when forward is nearly vertical,
// normalised; up = side x forward.
void BuildBasisFromForward(const SVec3& forward, SVec3& side, SVec3& up);

// Turns each angle whose rate is not 0 toward the target by at most rate * timeStep. An
// axis whose (normalised) turn hint is not 0 turns in the hint's direction and stops at
// the target when it reaches or passes it; the others take the shorter way.
void SteerAnglesToward(SVec3& out, const SVec3& current, const SVec3& target, const SVec3& rates,
                       float timeStep, const SVec3& turnHint);

// Moves each value toward its target by timeStep / duration of the distance; a value
// within 0.01 * duration, or one that would pass its target, takes the target. Returns
// the number of values at their target; a duration of 0 or less changes nothing.
int32_t BlendFloatsToward(float* values, const float* targets, int32_t count, float duration, float timeStep);

// out = 2 a b c; when it is not negative its square root and true, else false.
bool LaunchSpeedForHeight(float a, float b, float c, float& out);

float VecLength(const SVec3& v);
