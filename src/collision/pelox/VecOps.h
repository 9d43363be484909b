// Small vector operations shared by the collision library's files.
#pragma once
#include <cmath>

#include "core/MathUtils.h"

namespace Pelox
{
using VecOps::Add;
using VecOps::Cross;
using VecOps::Dot;
using VecOps::Scale;
using VecOps::Sub;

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
