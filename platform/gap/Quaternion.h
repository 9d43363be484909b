// Unit quaternions of the engine layer's rotations: from the rotation part of a matrix,
// back to a rotation matrix, and to the Euler angles of igMatrix44f::makeEulerRotation.
#pragma once
#include "gap/Math.h"

namespace Gap
{
namespace Math
{
struct igQuaternionf
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    // The rotation of the matrix's upper 3 x 3 (rows taken as orthonormal axes).
    void setFromMatrix(const igMatrix44f& m);
    // The rotation as a matrix without translation.
    void getMatrix(igMatrix44f& out) const;
    // Roll, pitch and yaw (radians) such that makeEulerRotation gives this rotation.
    igVec3f getEulerAngles() const;
    void normalize();
};
} // namespace Math
} // namespace Gap
