// Upright body sweeps: when a moving vertical cylinder, point or upright ellipsoid first
// touches a standing one during a motion (time 0 to 1), whether it started inside, and
// where and with which normal the contact happens. The vertical axis is z.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

namespace Pelox
{
struct SBodySweep
{
    // The moving body: position, radius, half height.
    SVec3 m_vPosition;
    float m_fRadius;
    float m_fHalfHeight;
    // The target body: centre, radius, half height.
    SVec3 m_vCenter;
    float m_fTargetRadius;
    float m_fTargetHalfHeight;
    SVec3 m_vMotion;
    float m_fEntry;
    float m_fExit;
    uint8_t m_bStartedInside;
    uint8_t m_bInsideThroughout;
    uint8_t m_bHit;
    uint8_t m_bSide;
    uint8_t m_bMovingAway;
    // Where the moving body is at contact.
    SVec3 m_vContactPosition;
    SVec3 m_vContactPoint1;
    SVec3 m_vContactPoint2;
    // From the target towards the moving body.
    SVec3 m_vNormal;
};

// Two vertical cylinders; a moving half height of exactly 0 sweeps a point.
bool SweptCylinderCylinder(SBodySweep& sweep);
// A moving point against a vertical cylinder; the moving radius is not used.
bool SweptCylinderStep(SBodySweep& sweep);
// Two upright ellipsoids of close proportions, as one ellipsoid of the summed heights.
bool SweptEllipsoidEllipsoid(SBodySweep& sweep);
} // namespace Pelox
