// Small vector operations shared by the collision library's files.
#pragma once
#include <cmath>

#include "core/MathUtils.h"

namespace Pelox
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
inline float Length(const SVec3& a)
{
    return std::sqrt(Dot(a, a));
}
inline float Axis(const SVec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
inline SVec3 Load(const float* f)
{
    return {f[0], f[1], f[2]};
}
} // namespace Pelox
