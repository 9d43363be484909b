// The frustum-culling traversal's projections.
#include <cmath>
#include <cstring>

#include "gap/SgTraversal.h"

namespace Gap::Sg
{
// Builds the projection matrix of a culling traversal from either a perspective or an orthographic
// description. Both setters write m_projection, so the later call wins.
Core::igMetaObject igFrustCullTraversal::s_meta("igFrustCullTraversal", &igCommonTraversal::s_meta,
                                                sizeof(igFrustCullTraversal),
                                                Core::igCreateMetaInstance<igFrustCullTraversal>);

igFrustCullTraversal* igFrustCullTraversal::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igFrustCullTraversal*>(s_meta.create(pool));
}

namespace
{
// Row-vector projections (p M), depth mapped to 0 .. 1.
void MakePerspective(Math::igMatrix44f& m, float fovDegrees, float aspect, float nearZ, float farZ)
{
    m = {};
    const float half = fovDegrees * 0.5f * 3.14159265f / 180.0f;
    const float t = std::tan(half);
    // Values that would divide by zero or turn the view round give identity instead of a
    // projection.
    if (t <= 0.0f || aspect <= 0.0f || farZ <= nearZ)
    {
        m.makeIdentity();
        return;
    }
    m.m[0][0] = 1.0f / t;
    m.m[1][1] = aspect / t;
    // With near 1 and far 5 this is 1.25 and the offset below is -1.25: z = 1 gives 0, and z = 5
    // gives 5, which the divide by w = z turns into 1.
    m.m[2][2] = farZ / (farZ - nearZ);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
}

void MakeOrthographic(Math::igMatrix44f& m, float width, float height, float nearZ, float farZ)
{
    m.makeIdentity();
    if (width <= 0.0f || height <= 0.0f || farZ == nearZ) return;
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = 2.0f / height;
    m.m[2][2] = 1.0f / (farZ - nearZ);
    m.m[3][2] = -nearZ / (farZ - nearZ);
}
} // namespace

void igFrustCullTraversal::setPerspective(float fov, float sign, float aspect, float nearZ, float farZ)
{
    // The order is that of the parameters. The sign is only stored; the matrix does not use it.
    const float values[5] = {fov, sign, aspect, nearZ, farZ};
    std::memcpy(m_perspective, values, sizeof(values));
    MakePerspective(m_projection, fov, aspect, nearZ, farZ);
}

void igFrustCullTraversal::setOrthographic(float width, float height, float nearZ, float farZ)
{
    MakeOrthographic(m_projection, width, height, nearZ, farZ);
}

} // namespace Gap::Sg
