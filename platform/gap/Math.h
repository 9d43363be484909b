// The engine layer's math: 3-vectors and 4 x 4 float matrices that transform row vectors
// (p' = p M, translation in row 3), with the Euler rotation whose first row is the facing
// direction (cos yaw cos pitch, sin yaw cos pitch, -sin pitch).
#pragma once
#include <cstdint>

namespace Gap
{
namespace Math
{
struct igVec3f
{
    float x;
    float y;
    float z;

    // This × other (right-handed).
    igVec3f cross(const igVec3f& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // This + (to − this) × t.
    igVec3f lerp(const igVec3f& to, float t) const
    {
        return {x + (to.x - x) * t, y + (to.y - y) * t, z + (to.z - z) * t};
    }
};

class igMatrix44f
{
  public:
    float m[4][4];

    void makeIdentity();
    void makeTranslation(const igVec3f& t);
    // Roll about x, then pitch about y, then yaw about z (angles in radians), with no
    // translation; (1, 0, 0) maps to the facing direction of the angles.
    void makeEulerRotation(float roll, float pitch, float yaw);
    // The rotation by angle radians about the axis (right-handed; the axis need not be
    // unit length, a zero axis gives the identity), with no translation.
    void makeAxisAngleRotation(const igVec3f& axis, float angle);
    void setTranslation(const igVec3f& t);
    igVec3f getTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
    igVec3f getRow(int row) const { return {m[row][0], m[row][1], m[row][2]}; }
    bool isIdentity() const;

    // out = a b: a applied first, then b.
    static void multiply(igMatrix44f& out, const igMatrix44f& a, const igMatrix44f& b);
    // The inverse in out; false (out untouched) for a singular matrix.
    bool invert(igMatrix44f& out) const;
    // The scale (the lengths of rows 0..2), the Euler angles of makeEulerRotation (x roll,
    // y pitch, z yaw) of the rows divided by their scale, and the translation. A row of
    // zero length gives angles that are not finite.
    void decompose(igVec3f& scale, igVec3f& angles, igVec3f& translation) const;

    // p M with w = 1, and v M without the translation.
    igVec3f transformPoint(const igVec3f& p) const;
    igVec3f transformVector(const igVec3f& v) const;
    // p M with w = 1, divided by the resulting w (unchanged when that w is 0).
    igVec3f transformPointProjective(const igVec3f& p) const;
    // Transforms count points as positions (translation included), src[i] into dst[i].
    // The two arrays may be the same one.
    void transformPoints(const igVec3f* src, igVec3f* dst, int32_t count) const;
};

} // namespace Math
} // namespace Gap
