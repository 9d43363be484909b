// 4 x 4 float matrices on row vectors: identity, translation, Euler rotation, product,
// inverse and point and vector transforms.
#include <cmath>
#include <cstring>

#include "gap/Math.h"

namespace Gap::Math
{
void igMatrix44f::makeIdentity()
{
    std::memset(m, 0, sizeof(m));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

void igMatrix44f::makeTranslation(const igVec3f& t)
{
    makeIdentity();
    setTranslation(t);
}

void igMatrix44f::setTranslation(const igVec3f& t)
{
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
}

void igMatrix44f::makeEulerRotation(float roll, float pitch, float yaw)
{
    // Most entities turn about one axis: a zero angle (either sign) has cosine 1 and a sine
    // of itself, exactly what the library gives, without the call.
    const float cr = roll == 0.0f ? 1.0f : std::cos(roll), sr = roll == 0.0f ? roll : std::sin(roll);
    const float cp = pitch == 0.0f ? 1.0f : std::cos(pitch), sp = pitch == 0.0f ? pitch : std::sin(pitch);
    const float cy = yaw == 0.0f ? 1.0f : std::cos(yaw), sy = yaw == 0.0f ? yaw : std::sin(yaw);
    makeIdentity();
    // Each row is the image of an axis: rotated about x by roll, y by pitch, z by yaw.
    m[0][0] = cp * cy;
    m[0][1] = cp * sy;
    m[0][2] = -sp;
    m[1][0] = sr * sp * cy - cr * sy;
    m[1][1] = sr * sp * sy + cr * cy;
    m[1][2] = sr * cp;
    m[2][0] = cr * sp * cy + sr * sy;
    m[2][1] = cr * sp * sy - sr * cy;
    m[2][2] = cr * cp;
}

void igMatrix44f::makeAxisAngleRotation(const igVec3f& axis, float angle)
{
    makeIdentity();
    const double length =
        std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (!(length > 0.0)) return;
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(double(angle)), s = std::sin(double(angle)), k = 1.0 - c;
    // Row vectors: row i is the image of axis i.
    m[0][0] = float(c + x * x * k);
    m[0][1] = float(x * y * k + z * s);
    m[0][2] = float(x * z * k - y * s);
    m[1][0] = float(y * x * k - z * s);
    m[1][1] = float(c + y * y * k);
    m[1][2] = float(y * z * k + x * s);
    m[2][0] = float(z * x * k + y * s);
    m[2][1] = float(z * y * k - x * s);
    m[2][2] = float(c + z * z * k);
}

bool igMatrix44f::isIdentity() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

void igMatrix44f::multiply(igMatrix44f& out, const igMatrix44f& a, const igMatrix44f& b)
{
    igMatrix44f r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out = r;
}

void igMatrix44f::decompose(igVec3f& scale, igVec3f& angles, igVec3f& translation) const
{
    float r[3][3];
    float s[3];
    for (int i = 0; i < 3; ++i)
    {
        s[i] = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[i][j] / s[i];
    }
    scale = {s[0], s[1], s[2]};
    translation = getTranslation();
    // Row 0 is (cp cy, cp sy, -sp), row 1 z is sr cp and row 2 z is cr cp.
    float sp = -r[0][2];
    if (sp > 1.0f) sp = 1.0f;
    if (sp < -1.0f) sp = -1.0f;
    const float pitch = std::asin(sp);
    if (std::fabs(sp) < 0.99999f)
    {
        angles = {std::atan2(r[1][2], r[2][2]), pitch, std::atan2(r[0][1], r[0][0])};
        return;
    }
    // Facing straight up or down: the yaw is taken as 0, and row 1 is (sr sp, cr, 0).
    angles = {std::atan2(r[1][0] * sp, r[1][1]), pitch, 0.0f};
}

bool igMatrix44f::invert(igMatrix44f& out) const
{
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (!(std::fabs(a[pivot][col]) > 1e-12)) return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
            {
                const double t = a[col][j];
                a[col][j] = a[pivot][j];
                a[pivot][j] = t;
            }
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] *= inv;
        for (int r = 0; r < 4; ++r)
        {
            if (r == col || a[r][col] == 0.0) continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return true;
}

igVec3f igMatrix44f::transformPoint(const igVec3f& p) const
{
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

void igMatrix44f::transformPoints(const igVec3f* src, igVec3f* dst, int32_t count) const
{
    if (!src || !dst) return;
    for (int32_t i = 0; i < count; ++i)
        dst[i] = transformPoint(src[i]);
}

igVec3f igMatrix44f::transformVector(const igVec3f& v) const
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}
igVec3f igMatrix44f::transformPointProjective(const igVec3f& p) const
{
    const igVec3f q = transformPoint(p);
    const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    if (w == 0.0f || w == 1.0f) return q;
    return {q.x / w, q.y / w, q.z / w};
}
} // namespace Gap::Math
