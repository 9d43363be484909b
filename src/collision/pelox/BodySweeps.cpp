// Upright body sweeps: cylinder against cylinder, point against cylinder, and upright
// ellipsoid against upright ellipsoid.
#include "collision/pelox/BodySweeps.h"

#include <cmath>

namespace Pelox
{
namespace
{
// The vertical slab of half height S around the target: entry and exit times, false when
// a level motion stays outside it.
bool VerticalSlab(SBodySweep& s, float halfHeight)
{
    const SVec3& p = s.m_vPosition;
    const SVec3& c = s.m_vCenter;
    const SVec3& m = s.m_vMotion;
    // The sign picks the face met first, so entry comes before exit without a swap. With centre z
    // 0, half height 2, start z 10 and motion z -16, entry is (2 - 10) / -16 = 0.5 and exit is (-2
    // - 10) / -16 = 0.75.
    if (m.z != 0.0f)
    {
        const float sign = m.z >= 0.0f ? 1.0f : -1.0f;
        s.m_fEntry = (c.z - sign * halfHeight - p.z) / m.z;
        s.m_fExit = (c.z + sign * halfHeight - p.z) / m.z;
        return true;
    }
    if (std::fabs(c.z - p.z) > halfHeight) return false;
    // A level motion inside the slab is never limited by it, so the times are left wide open for
    // the circle test to narrow.
    s.m_fEntry = -1e30f;
    s.m_fExit = 1e30f;
    return true;
}

// The horizontal circle of radius Q around the target; narrows entry and exit.
bool HorizontalCircle(SBodySweep& s, float q, bool trackAway)
{
    const SVec3& m = s.m_vMotion;
    const float dx = s.m_vPosition.x - s.m_vCenter.x, dy = s.m_vPosition.y - s.m_vCenter.y;
    // Solves a*t*t + b*t + k = 0 for the times at which the path crosses the circle. With dx 10, q
    // 2 and motion x -16: k = 96, a = 256, b = -320, d = 4096, giving times 0.5 and 0.75.
    const float k = dx * dx + dy * dy - q * q;
    const float a = m.x * m.x + m.y * m.y;
    if (a > 0.0f)
    {
        if (trackAway && (-dx * m.x - dy * m.y) > 0.0f) s.m_bMovingAway = 0;
        const float b = 2.0f * (dx * m.x + dy * m.y);
        const float d = b * b - 4.0f * a * k;
        if (d < 0.0f) return false;
        const float root = std::sqrt(d);
        const float t1 = (-b + root) / (2.0f * a);
        if (t1 < s.m_fExit) s.m_fExit = t1;
        const float t0 = (-b - root) / (2.0f * a);
        // The later of the two entries is the real contact: if the circle is entered after the
        // slab, the side is hit, otherwise a cap.
        if (t0 > s.m_fEntry)
        {
            s.m_fEntry = t0;
            s.m_bSide = 1;
        }
        return true;
    }
    // Without horizontal motion the circle sets no times; the point is either within it for the
    // whole motion or never.
    return k <= 0.0f;
}

void SetHitFlags(SBodySweep& s)
{
    // The strict comparisons drop a path that only grazes the circle, where entry equals exit.
    // Entry -0.5 with exit 0.5 is a hit that started inside; with exit 1.5 it is inside throughout
    // as well.
    s.m_bHit = s.m_fEntry < 1.0f && s.m_fExit > 0.0f && s.m_fEntry < s.m_fExit;
    s.m_bStartedInside = s.m_bHit && s.m_fEntry < 0.0f;
    s.m_bInsideThroughout = s.m_bHit && s.m_fEntry < 0.0f && s.m_fExit > 1.0f;
}

// The slab and circle tests and the hit flags; false (side cleared) without a hit.
bool SweepCylinder(SBodySweep& s, float halfHeight, float radius, bool trackAway)
{
    if (VerticalSlab(s, halfHeight) && HorizontalCircle(s, radius, trackAway))
    {
        SetHitFlags(s);
        if (s.m_bHit) return true;
    }
    // The circle test may have set the side flag before the times were found to lie outside the
    // motion.
    s.m_bSide = 0;
    return false;
}

// For a body that started inside, the entry time is negative and the result lies behind the start
// position.
SVec3 PositionAt(const SBodySweep& s, float t)
{
    return {s.m_vPosition.x + s.m_vMotion.x * t, s.m_vPosition.y + s.m_vMotion.y * t,
            s.m_vPosition.z + s.m_vMotion.z * t};
}

void ClearFlags(SBodySweep& s)
{
    s.m_bStartedInside = s.m_bInsideThroughout = s.m_bHit = s.m_bSide = 0;
    s.m_fEntry = 1e30f;
    s.m_fExit = -1e30f;
}
} // namespace

// Adds the moving body's sizes to the target's, so that the sweep reduces to a point against one
// larger cylinder.
bool SweptCylinderCylinder(SBodySweep& s)
{
    // Has to come before the point case, which passes this flag through untouched.
    s.m_bMovingAway = 1;
    if (s.m_fHalfHeight == 0.0f) return SweptCylinderStep(s);
    ClearFlags(s);
    if (!SweepCylinder(s, s.m_fHalfHeight + s.m_fTargetHalfHeight, s.m_fRadius + s.m_fTargetRadius, true))
        return false;
    const SVec3 p = PositionAt(s, s.m_fEntry);
    s.m_vContactPosition = p;
    const SVec3& c = s.m_vCenter;
    const float wx = c.x - p.x, wy = c.y - p.y;
    const float dist = std::sqrt(wx * wx + wy * wy);
    const float r = s.m_fRadius, R = s.m_fTargetRadius;
    if (s.m_bSide)
    {
        s.m_vNormal = dist <= 1e-8f ? SVec3{1.0f, 0.0f, 0.0f} : SVec3{-wx / dist, -wy / dist, 0.0f};
        // Steps from the moving axis towards the target by the moving radius. With the target at x
        // 0, p.x 5 and radii 2 and 3, f is 0.4 and x is 3, on the target's surface. Coinciding
        // axes leave the point on the axis.
        const float f = dist <= 1e-8f ? 0.0f : r / dist;
        const float x = p.x + wx * f, y = p.y + wy * f;
        // The two points span the heights both bodies share: the higher of the bottoms and the
        // lower of the tops.
        s.m_vContactPoint1 = {x, y, std::fmax(c.z - s.m_fTargetHalfHeight, p.z - s.m_fHalfHeight)};
        s.m_vContactPoint2 = {x, y, std::fmin(c.z + s.m_fTargetHalfHeight, p.z + s.m_fHalfHeight)};
    }
    else
    {
        const bool down = !(s.m_vMotion.z >= 0.0f);
        s.m_vNormal = {0.0f, 0.0f, down ? 1.0f : -1.0f};
        const float z = down ? c.z + s.m_fTargetHalfHeight : c.z - s.m_fTargetHalfHeight;
        if (dist <= 1e-8f)
        {
            s.m_vContactPoint1 = {p.x, p.y, z};
            s.m_vContactPoint2 = {c.x, c.y, z};
        }
        else
        {
            // The first point is on the moving rim towards the target, the second on the target's
            // rim towards the mover. With p.x 4, c.x 0, r 3 and R 2 they lie at x 1 and x 2, the
            // ends of the overlap.
            s.m_vContactPoint1 = {p.x + wx * r / dist, p.y + wy * r / dist, z};
            s.m_vContactPoint2 = {c.x - wx * R / dist, c.y - wy * R / dist, z};
        }
    }
    return true;
}

bool SweptCylinderStep(SBodySweep& s)
{
    const uint8_t away = s.m_bMovingAway;
    ClearFlags(s);
    s.m_bMovingAway = away;
    if (!SweepCylinder(s, s.m_fTargetHalfHeight, s.m_fTargetRadius, false)) return false;
    const SVec3 p = PositionAt(s, s.m_fEntry);
    s.m_vContactPosition = s.m_vContactPoint1 = s.m_vContactPoint2 = p;
    if (s.m_bSide)
    {
        const float nx = p.x - s.m_vCenter.x, ny = p.y - s.m_vCenter.y;
        const float len = std::sqrt(nx * nx + ny * ny);
        s.m_vNormal = len > 0.0f ? SVec3{nx / len, ny / len, 0.0f} : SVec3{1.0f, 0.0f, 0.0f};
    }
    else
        s.m_vNormal = {0.0f, 0.0f, s.m_vMotion.z >= 0.0f ? -1.0f : 1.0f};
    return true;
}

// Divides space by the target's radius and half height, which must be non-zero, so the target
// becomes a unit sphere and the mover a point against a sphere of radius rho. Half heights 40 and
// 20 give rho 1.5; the moving radius affects only the contact points.
bool SweptEllipsoidEllipsoid(SBodySweep& s)
{
    ClearFlags(s);
    s.m_bMovingAway = 1;
    const float R = s.m_fTargetRadius, H = s.m_fTargetHalfHeight;
    const SVec3 d = {(s.m_vPosition.x - s.m_vCenter.x) / R, (s.m_vPosition.y - s.m_vCenter.y) / R,
                     (s.m_vPosition.z - s.m_vCenter.z) / H};
    const SVec3 v = {s.m_vMotion.x / R, s.m_vMotion.y / R, s.m_vMotion.z / H};
    const float rho = (H + s.m_fHalfHeight) / H;
    // This is half the usual linear coefficient, so the discriminant needs no factor 4. With d.x
    // 3, v.x -4 and rho 1: b = -12, a = 16, disc = 16, entry 0.5 and exit 1.
    const float b = v.x * d.x + v.y * d.y + v.z * d.z;
    const float a = v.x * v.x + v.y * v.y + v.z * v.z;
    if (b < 0.0f) s.m_bMovingAway = 0;
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    const float disc = b * b - (dd - rho * rho) * a;
    // Written as a negated test so that NaN also counts as a miss. A zero motion misses too, even
    // when the bodies overlap.
    if (!(disc > 0.0f && a > 0.0f)) return false;
    const float root = std::sqrt(disc);
    s.m_fEntry = (-b - root) / a;
    s.m_fExit = (-b + root) / a;
    s.m_bStartedInside = s.m_fEntry < 0.0f && s.m_fExit > 0.0f;
    s.m_bInsideThroughout = s.m_fEntry < 0.0f && s.m_fExit > 1.0f;
    s.m_bHit = s.m_fEntry < 1.0f && s.m_fExit > 0.0f;
    s.m_bSide = s.m_bHit;
    if (!s.m_bHit) return false;
    const SVec3 p = PositionAt(s, s.m_fEntry);
    s.m_vContactPosition = p;
    SVec3 n = {d.x + v.x * s.m_fEntry, d.y + v.y * s.m_fEntry, d.z + v.z * s.m_fEntry};
    const float nn = n.x * n.x + n.y * n.y + n.z * n.z;
    if (nn > 1e-8f)
    {
        const float inv = 1.0f / std::sqrt(nn);
        n = {n.x * inv, n.y * inv, n.z * inv};
    }
    else
        n.x = 1.0f;
    s.m_vNormal = n;
    // Scaling the direction by the moving body's own radius and half height leads from its centre
    // to its surface point facing the target.
    s.m_vContactPoint1 =
        s.m_vContactPoint2 = {p.x - n.x * s.m_fRadius, p.y - n.y * s.m_fRadius, p.z - n.z * s.m_fHalfHeight};
    return true;
}
} // namespace Pelox
