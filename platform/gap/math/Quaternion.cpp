// Quaternion conversions for row-vector matrices (p' = p M): row i of the rotation is the
// image of axis i.
#include "gap/Quaternion.h"

#include <cmath>

namespace Gap::Math
{
// Each branch divides by s, four times the component it takes from the diagonal, so the branches
// pick a component that is well away from zero. Only the upper 3x3 part is read, and it must be a
// rotation without scale. The identity has trace 3, so s = 4, w = 1 and the rest are 0.
void igQuaternionf::setFromMatrix(const igMatrix44f& mm)
{
    // The column-vector rotation is the transpose of the row-vector one.
    const auto r = [&](int i, int j) { return mm.m[j][i]; };
    const float trace = r(0, 0) + r(1, 1) + r(2, 2);
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        w = 0.25f * s;
        x = (r(2, 1) - r(1, 2)) / s;
        y = (r(0, 2) - r(2, 0)) / s;
        z = (r(1, 0) - r(0, 1)) / s;
    }
    else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2))
    {
        // A half turn about x has the diagonal (1, -1, -1) and trace -1, so w is 0 and cannot be
        // the divisor. Here s = 4, which gives x = 1.
        const float s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
        w = (r(2, 1) - r(1, 2)) / s;
        x = 0.25f * s;
        y = (r(0, 1) + r(1, 0)) / s;
        z = (r(0, 2) + r(2, 0)) / s;
    }
    else if (r(1, 1) > r(2, 2))
    {
        const float s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
        w = (r(0, 2) - r(2, 0)) / s;
        x = (r(0, 1) + r(1, 0)) / s;
        y = 0.25f * s;
        z = (r(1, 2) + r(2, 1)) / s;
    }
    else
    {
        const float s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
        w = (r(1, 0) - r(0, 1)) / s;
        x = (r(0, 2) + r(2, 0)) / s;
        y = (r(1, 2) + r(2, 1)) / s;
        z = 0.25f * s;
    }
    normalize();
}

void igQuaternionf::getMatrix(igMatrix44f& out) const
{
    // Fills the fourth row and column, which the loop below leaves alone.
    out.makeIdentity();
    // Column-vector entries, stored transposed.
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x,
                wy = w * y, wz = w * z;
    // These formulas hold for a unit quaternion only. With w = z = 0.7071, a quarter turn about z,
    // row 0 of the stored matrix becomes (0, 1, 0): x goes to y.
    const float r[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[j][i] = r[i][j];
}

igVec3f igQuaternionf::getEulerAngles() const
{
    igMatrix44f m;
    getMatrix(m);
    igVec3f scale, angles, translation;
    m.decompose(scale, angles, translation);
    return angles;
}

void igQuaternionf::normalize()
{
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negated test so that a NaN length also ends as the identity rotation.
    if (!(length > 0.0f))
    {
        x = y = z = 0.0f;
        w = 1.0f;
        return;
    }
    x /= length;
    y /= length;
    z /= length;
    w /= length;
}
} // namespace Gap::Math
