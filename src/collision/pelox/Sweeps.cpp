// The triangle tests of the collision library: segment, swept unit sphere, swept unit
// cube and static unit cube against one triangle.
#include <cmath>

#include "collision/pelox/Pelox.h"
#include "collision/pelox/VecOps.h"

namespace Pelox
{
namespace
{
// P inside triangle ABC of normal n, edges included.
bool InsideTriangle(const SVec3& p, const SVec3& a, const SVec3& b, const SVec3& c, const SVec3& n)
{
    // Each cross product of two neighbouring corner vectors points along n when P lies on the
    // inner side of that edge. Only the signs count, so n need not be unit length. A zero n would
    // pass all three tests, which is why callers first rule out a near-zero dot of n with the
    // motion.
    const SVec3 pa = Sub(a, p), pb = Sub(b, p), pc = Sub(c, p);
    return Dot(Cross(pa, pb), n) >= 0.0f && Dot(Cross(pc, pa), n) >= 0.0f && Dot(Cross(pb, pc), n) >= 0.0f;
}

// A vertex P moving along v reaches the unit sphere at the origin before the best time.
void SweptPointSphere(const SVec3& p, const SVec3& v, const SVec3& u, float unitLength, float& best,
                      SVec3& point)
{
    // Solves |p + s u| = 1 for the distance s along the unit direction u. A vertex that moves away
    // or starts on or inside the sphere is no hit here.
    const float pu = Dot(p, u);
    const float pp = Dot(p, p);
    if (pu >= 0.0f || pp <= 1.0f) return;
    const float disc = pu * pu + 1.0f - pp;
    if (disc < 0.0f) return;
    // Position relative to the closest approach at the best time so far. If it is neither past
    // that point nor inside the sphere, the vertex arrives too late and the square root is saved.
    const float reach = pu + best * unitLength;
    if (!(reach > 0.0f || reach * reach < disc)) return;
    // The smaller root is the entry. With p = (3,0,0) and v = (-4,0,0), pu is -3 and disc is 1, so
    // s = 2, time = 0.5 and the contact is (1,0,0).
    const float s = -pu - std::sqrt(disc);
    if (!(s > 0.0f)) return;
    const float time = s / unitLength;
    if (time >= best) return;
    best = time;
    point = Add(p, Scale(v, time));
}

// The edge P0..P1 moving along v reaches the unit sphere at the origin with the nearest
// point of its line strictly between the ends.
void SweptPointCylinder(const SVec3& p0, const SVec3& p1, const SVec3& v, float& best, SVec3& point)
{
    const SVec3 e = Sub(p1, p0);
    const float ee = Dot(e, e);
    if (ee <= 0.0f) return;
    // Removing the parts along the edge leaves a point moving towards a unit circle, which is the
    // infinite line of the edge meeting a unit cylinder around the origin.
    const SVec3 p0perp = Sub(p0, Scale(e, Dot(p0, e) / ee));
    const SVec3 vperp = Sub(v, Scale(e, Dot(v, e) / ee));
    const float a = Dot(vperp, vperp);
    const float c = Dot(p0perp, p0perp) - 1.0f;
    // No hit if the motion runs along the edge, where a would be a zero divisor, or if the line
    // already starts within distance 1.
    if (a < 1e-20f || c <= 0.0f) return;
    const float b = 2.0f * Dot(p0perp, vperp);
    if (b >= 0.0f) return;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return;
    const float t = (-b - std::sqrt(disc)) / (2.0f * a);
    if (!(t > 0.0f) || t >= best) return;
    const SVec3 moved = Add(p0, Scale(v, t));
    // Parameter of the line's point nearest the origin at time t. The ends are left out because
    // the vertex tests cover them.
    const float s = -Dot(moved, e) / ee;
    if (!(s > 0.0f && s < 1.0f)) return;
    best = t;
    point = Add(moved, Scale(e, s));
}

// Fixed box edge K0 + r f against the plane swept by the triangle edge P0 + s e moving by v.
void SweptEdgeEdge(const SVec3& k0, const SVec3& k1, const SVec3& p0, const SVec3& p1, const SVec3& v,
                   float& best, SVec3& point)
{
    const SVec3 f = Sub(k1, k0);
    const SVec3 e = Sub(p1, p0);
    // Solves k0 + r f = p0 + s e + t v by triple products, each chosen so that two of the unknowns
    // drop out. All three share the divisor det, which nears zero when the two edges and the
    // motion lie in parallel planes.
    const SVec3 ev = Cross(e, v);
    const float det = Dot(f, ev);
    if (std::fabs(det) < 1e-10f) return;
    const SVec3 w = Sub(p0, k0);
    const float r = Dot(w, ev) / det;
    if (r < 0.0f || r > 1.0f) return;
    const float s = -Dot(f, Cross(w, v)) / det;
    if (s < 0.0f || s > 1.0f) return;
    const float t = -Dot(f, Cross(e, w)) / det;
    // Time 0 is accepted, so edges that already touch count as a hit, while a tie with the best
    // time keeps the earlier result.
    if (t < 0.0f || t >= best) return;
    best = t;
    point = Add(k0, Scale(f, r));
}

// Bits 0, 1 and 2 of k pick the negative side in x, y and z, so k = 5 gives (-1, 1, -1).
SVec3 BoxCorner(int k)
{
    return {(k & 1) ? -1.0f : 1.0f, (k & 2) ? -1.0f : 1.0f, (k & 4) ? -1.0f : 1.0f};
}

// Face options: a triangle approached along its normal needs back faces.
bool FaceAllowed(float nv, bool allowBack, bool allowFront, bool& front)
{
    // Motion with no part along the normal counts as front. The flag is written even when the face
    // is refused.
    front = !(nv > 0.0f);
    return front ? allowFront : allowBack;
}
} // namespace

bool RayTriangle(const SVec3& s, const SVec3& e, const SVec3& a, const SVec3& b, const SVec3& c,
                 bool allowBack, bool allowFront, float& t, SVec3& point, bool& front)
{
    const SVec3 n = Cross(Sub(b, a), Sub(c, a));
    const SVec3 dir = Sub(e, s);
    const float d = Dot(dir, n);
    // The sign is the reverse of FaceAllowed's because here the segment moves, while there the
    // triangle does. The first test also drops degenerate triangles, whose normal is zero.
    if (std::fabs(d) < 1e-10f || (d < 0.0f && !allowBack) || (d > 0.0f && !allowFront)) return false;
    const float time = Dot(Sub(a, s), n) / d;
    if (time < 0.0f || time > 1.0f) return false;
    const SVec3 p = Add(s, Scale(dir, time));
    if (!InsideTriangle(p, a, b, c, n)) return false;
    t = time;
    point = p;
    front = d > 0.0f;
    return true;
}

// The sphere stays at the origin with radius 1 and the triangle moves by v, so the caller must
// supply both in that space. Time and point are written only on a hit, but front may change on a
// miss.
bool SweptEllipsoidTriangle(const SVec3& v, const SVec3& a, const SVec3& b, const SVec3& c, bool allowBack,
                            bool allowFront, float& time, SVec3& point, bool& front)
{
    const SVec3 n = Cross(Sub(b, a), Sub(c, a));
    const float nv = Dot(n, v);
    if (!FaceAllowed(nv, allowBack, allowFront, front)) return false;
    const float nn = Dot(n, n);
    // Plane distances at the start and end, both scaled by |n|. Comparing squares with nn rejects
    // a plane that stays over 1 away on one side without a square root: |n| = 2 with d0 = 6 and d1
    // = 5 is rejected.
    const float d0 = Dot(n, a), d1 = d0 + nv;
    if (d0 * d1 > 0.0f && d0 * d0 > nn && d1 * d1 > nn) return false;

    const float unitLength = Length(v);
    if (!(unitLength > 0.0f)) return false;
    const SVec3 u = Scale(v, 1.0f / unitLength);
    // Shared by all the tests below, each of which can only lower it. Starting at 1 means a
    // contact exactly at the end of the move is not reported.
    float best = 1.0f;
    SVec3 contact = {0.0f, 0.0f, 0.0f};
    SweptPointSphere(a, v, u, unitLength, best, contact);
    SweptPointSphere(b, v, u, unitLength, best, contact);
    SweptPointSphere(c, v, u, unitLength, best, contact);
    SweptPointCylinder(a, c, v, best, contact);
    SweptPointCylinder(a, b, v, best, contact);
    SweptPointCylinder(c, b, v, best, contact);
    if (std::fabs(nv) > 1e-10f)
    {
        // The plane reaches distance 1 on the side it comes from; a sphere already that
        // close meets it at once.
        const float side = nv > 0.0f ? -1.0f : 1.0f;
        const float len = std::sqrt(nn);
        // With |n| = 1, d0 = 3 and nv = -4, side is 1 and t = (1 - 3) / -4 = 0.5. A start at d0 =
        // 0.5 gives -0.125, which becomes 0; at d0 = -2 the plane is already past the sphere and t
        // stays negative.
        float t = (side * len - d0) / nv;
        if (t < 0.0f && side * d0 >= -len) t = 0.0f;
        if (t >= 0.0f && t < best)
        {
            const float dist = d0 + nv * t;
            // Foot of the perpendicular from the origin to the moved plane. It is shifted back by
            // v t before the inside test because a, b and c are the starting positions.
            const SVec3 q = Scale(n, dist / nn);
            if (InsideTriangle(Sub(q, Scale(v, t)), a, b, c, n))
            {
                best = t;
                contact = q;
            }
        }
    }
    if (!(best < 1.0f)) return false;
    time = best;
    // Contacts are found on the moved triangle; taking off the motion gives the matching point on
    // the triangle where it started.
    point = Sub(contact, Scale(v, best));
    return true;
}

bool SweptBoxTriangle(const SVec3& v, const SVec3& a, const SVec3& b, const SVec3& c, bool allowBack,
                      bool allowFront, float& time, SVec3& point, bool& front)
{
    const SVec3 n = Cross(Sub(b, a), Sub(c, a));
    const float nv = Dot(n, v);
    if (!FaceAllowed(nv, allowBack, allowFront, front)) return false;

    const SVec3 corners[3] = {a, b, c};
    int sign[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float va = Axis(v, axis);
        const float pa = Axis(a, axis), pb = Axis(b, axis), pc = Axis(c, axis);
        const float lo = std::fmin(pa, std::fmin(pb, pc)), hi = std::fmax(pa, std::fmax(pb, pc));
        if (va > 0.0f)
        {
            // The cube spans -1 to 1 on each axis. With va = 2, a triangle whose hi is -4 only
            // gets to -2, short of -1, so the sweep cannot touch.
            if (lo > 1.0f || hi < -1.0f - va) return false;
            sign[axis] = 1;
        }
        else if (va < 0.0f)
        {
            if (hi < -1.0f || lo > 1.0f - va) return false;
            sign[axis] = -1;
        }
        else
        {
            if (lo > 1.0f || hi < -1.0f) return false;
            sign[axis] = 0;
        }
    }

    float best = 1.0f;
    SVec3 contact = {0.0f, 0.0f, 0.0f};
    if (std::fabs(nv) > 1e-10f)
        for (int k = 0; k < 8; ++k)
        {
            const SVec3 corner = BoxCorner(k);
            float t;
            SVec3 p;
            bool unused;
            // Moving the triangle by v is the same as moving the corner by -v, with equal times.
            // Both faces are allowed since FaceAllowed has already decided.
            if (RayTriangle(corner, Sub(corner, v), a, b, c, true, true, t, p, unused) && t < best)
            {
                best = t;
                contact = corner;
            }
        }

    // Index pairs for BoxCorner; the two corners of an edge differ in exactly one bit.
    static const int kEdges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 6},
                                      {2, 3}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    for (const auto& edge : kEdges)
    {
        const SVec3 k0 = BoxCorner(edge[0]), k1 = BoxCorner(edge[1]);
        SweptEdgeEdge(k0, k1, a, b, v, best, contact);
        SweptEdgeEdge(k0, k1, b, c, v, best, contact);
        SweptEdgeEdge(k0, k1, c, a, v, best, contact);
    }

    for (int axis = 0; axis < 3; ++axis)
    {
        // An axis without motion has no face to cross and would divide by zero below.
        if (!sign[axis]) continue;
        const float va = Axis(v, axis);
        // Mirrors the axis so that the face met by the motion is always at +1. For va = -4 and a
        // vertex at 3, before is 3, after is -1 and t = 2 / 4 = 0.5.
        const float flip = static_cast<float>(-sign[axis]);
        for (const SVec3& p : corners)
        {
            const float before = Axis(p, axis) * flip;
            const float after = (Axis(p, axis) + va) * flip;
            if ((before > 1.0f) == (after > 1.0f)) continue;
            const float t = (before - 1.0f) / std::fabs(va);
            if (!(t < best) || t < 0.0f) continue;
            const SVec3 moved = Add(p, Scale(v, t));
            const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
            // The crossing counts only if it falls within the face on the other two axes.
            if (std::fabs(Axis(moved, o1)) > 1.0f || std::fabs(Axis(moved, o2)) > 1.0f) continue;
            best = t;
            contact = moved;
        }
    }
    if (!(best < 1.0f)) return false;
    time = best;
    point = Sub(contact, Scale(v, best));
    return true;
}

// Compares the triangle's extent with the cube's on the three box axes alone, so true means their
// bounds overlap. Touching at exactly 1 counts.
bool StaticBoxTriangle(const SVec3& a, const SVec3& b, const SVec3& c)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float pa = Axis(a, axis), pb = Axis(b, axis), pc = Axis(c, axis);
        if ((pa < -1.0f && pb < -1.0f && pc < -1.0f) || (pa > 1.0f && pb > 1.0f && pc > 1.0f)) return false;
    }
    return true;
}
} // namespace Pelox
