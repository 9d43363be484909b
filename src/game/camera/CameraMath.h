// Small matrix and vector helpers of the game camera: the fixed projection, the camera's
// world transform from an eye and a direction, projective transforms, and the walk over
// the entities of a query.
#pragma once
#include <cmath>

#include "collision/Query.h"
#include "collision/pelox/VecOps.h"
#include "entities/World.h"
#include "gap/Math.h"

using Pelox::Add;
using Pelox::Cross;
using Pelox::Dot;
using Pelox::Length;
using Pelox::Scale;
using Pelox::Sub;

inline SVec3 Vec(const Gap::Math::igVec3f& v)
{
    return {v.x, v.y, v.z};
}
inline SVec3 Vec(const float* f)
{
    return {f[0], f[1], f[2]};
}
// The unit vector, or the vector itself when it is (nearly) zero.
inline SVec3 Normalised(const SVec3& v)
{
    const float length = Length(v);
    return length > 1e-12f ? Scale(v, 1.0f / length) : v;
}
// The yaw of a direction in [-pi, pi].
inline float YawOf(const SVec3& d)
{
    return std::atan2(d.y, d.x);
}
inline bool IsFinite(const SVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The perspective of a 60 degree horizontal view at 4:3 from 64 to 4096 units, depth
// from -1 at the near plane to +1 at the far plane, for row vectors.
void MakeFixedProjection(Gap::Math::igMatrix44f& out);
// The camera's world transform: row 0 right, row 1 up, row 2 the direction reversed (the
// camera looks along its own -z), row 3 the eye.
void MakeCameraTransform(Gap::Math::igMatrix44f& out, const SVec3& eye, const SVec3& direction,
                         const SVec3& up);
// (p, 1) M with the divide by w; w receives the undivided w (0 leaves p undivided).
SVec3 TransformProjective(const Gap::Math::igMatrix44f& m, const SVec3& p, float& w);
// (x, y, z, w) M.
void TransformHomogeneous(const Gap::Math::igMatrix44f& m, const float in[4], float out[4]);

// Calls fn for every entity of the query's set, in slot order.
template <class Fn> void ForEachQueryEntity(const CStaticQuery& query, Fn fn)
{
    const SEntitySet& set = query.GetSet();
    for (int slot = 0; slot < SEntitySet::kBits; ++slot)
        if (set.Test(slot))
            if (CEntity* entity = GetWorld()->GetEntityByIndex(slot)) fn(entity);
}
