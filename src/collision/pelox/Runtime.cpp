// The collision library's runtime: prepares a query from a trace, walks the hull's
// implicit box tree with the mask, box and slab tests, and runs the shape's handler on
// the leaves, shortening the motion at every accepted contact.
#include <cmath>

#include "collision/pelox/Pelox.h"
#include "collision/pelox/VecOps.h"

namespace Pelox
{
namespace
{
// Answers a trace by descending the hull's box tree and testing the triangles of the leaves it
// reaches. Run, the node tests and the shape handlers share one SRunQuery. An accepted contact
// cuts the motion there, and the bounds are refreshed so that later nodes and triangles are
// measured against the shorter path; a refused contact changes nothing. Rays are tested in world
// space, the other shapes in a space scaled by their extents. Setting m_bAborted ends the walk.
constexpr float kEmptyBounds = 1.234567e30f;
constexpr float kSkin = 0.25f;

// All include bits must be present and no exclude bit may be. Include mask 3 refuses a triangle
// with flags 1; two zero masks accept every triangle.
bool TriangleWanted(const STrace& trace, const STriangleRecord& tri)
{
    return (tri.m_uFlags & trace.m_uIncludeMask) == trace.m_uIncludeMask &&
           (tri.m_uFlags & trace.m_uExcludeMask) == 0;
}

// After an accepted swept contact at time t: the motion ends there.
void ShortenMotion(SRunQuery& q, float t)
{
    // Nothing is left to sweep, and dividing the inverse length by such a t would blow it up. The
    // contact itself still counts.
    if (t <= 1e-10f)
    {
        q.m_bAborted = true;
        return;
    }
    // World and unit motion shrink by the same factor, because the next t is measured along the
    // shortened motion. With length 100 and t 0.25, 25 remains; a following t of 0.5 is reported
    // as 0.5 * 25 / 100 = 0.125.
    q.m_vDelta = Scale(q.m_vDelta, t);
    q.m_vEnd = Add(q.m_vStart, q.m_vDelta);
    q.m_fCurrentLength *= t;
    q.m_vUnitMotion = Scale(q.m_vUnitMotion, t);
    q.m_fUnitLength *= t;
    q.m_fUnitInvLength /= t;
    RefreshQueryBounds(q);
}

class SRayRunHandler final : public IRunHandler
{
  public:
    bool TestLeaf(SRunQuery& q, int32_t first, int32_t count) override
    {
        STrace& trace = *q.m_pTrace;
        bool any = false;
        // The abort flag is checked for each triangle because an accepted hit close to the start
        // can leave a motion too short to continue.
        for (int32_t i = first; i < first + count && !q.m_bAborted; ++i)
        {
            const STriangleRecord& tri = q.m_pHull->m_pTriangles[i];
            if (!TriangleWanted(trace, tri)) continue;
            SVec3 a = Load(tri.m_afA), b = Load(tri.m_afB), c = Load(tri.m_afC);
            // The ray stays in world space, so the triangles are brought to it and the reported
            // point and normal need no conversion back.
            if (q.m_bHasTransform)
            {
                a = trace.m_hullToWorld.Point(a);
                b = trace.m_hullToWorld.Point(b);
                c = trace.m_hullToWorld.Point(c);
            }
            float t;
            SVec3 p;
            bool front;
            if (!RayTriangle(q.m_vStart, q.m_vEnd, a, b, c, trace.m_bBackFaces, trace.m_bFrontFaces, t, p,
                             front))
                continue;
            const SVec3 n = Cross(Sub(b, a), Sub(c, a));
            // Converts t on the remaining ray into a fraction of the requested one, pulled back
            // slightly to stop short of the surface. With 50 of 100 units left and t 0.5 this
            // gives 0.2499975.
            const float fraction = t * 0.99999f * q.m_fCurrentLength / q.m_fInitialLength;
            // The stored winding's cross product points into the solid, so it is negated to face
            // outward.
            if (!trace.ReportHit(p, Scale(n, -1.0f), fraction, front, !front, tri)) continue;
            any = true;
            q.m_vEnd = p;
            q.m_vDelta = Sub(p, q.m_vStart);
            q.m_fCurrentLength *= t;
            RefreshQueryBounds(q);
        }
        return any;
    }
    bool HasExtent() const override { return false; }
    bool WorksInUnitSpace() const override { return false; }
    bool Moves() const override { return true; }
};

// The ellipsoid and moving-box handlers differ only in their triangle test.
class SSweptRunHandler : public IRunHandler
{
  public:
    using Test = bool (*)(const SVec3&, const SVec3&, const SVec3&, const SVec3&, bool, bool, float&, SVec3&,
                          bool&);
    explicit SSweptRunHandler(Test test) : m_test(test) {}

    bool TestLeaf(SRunQuery& q, int32_t first, int32_t count) override
    {
        STrace& trace = *q.m_pTrace;
        bool any = false;
        for (int32_t i = first; i < first + count && !q.m_bAborted; ++i)
        {
            const STriangleRecord& tri = q.m_pHull->m_pTriangles[i];
            if (!TriangleWanted(trace, tri)) continue;
            const SVec3 a = q.m_hullToUnit.Point(Load(tri.m_afA));
            const SVec3 b = q.m_hullToUnit.Point(Load(tri.m_afB));
            const SVec3 c = q.m_hullToUnit.Point(Load(tri.m_afC));
            float t;
            SVec3 p;
            bool front;
            if (!m_test(q.m_vUnitMotion, a, b, c, trace.m_bBackFaces, trace.m_bFrontFaces, t, p, front))
                continue;
            const SVec3 n = Cross(Sub(b, a), Sub(c, a));
            const SVec3 worldPoint = q.m_unitToWorld.Point(p);
            // Normals scale by the inverse of what points scale by, hence worldToUnit here and
            // unitToWorld for the point. With extents (1,1,2), a unit-space normal (0,1,1) becomes
            // (0,1,0.5).
            const SVec3 worldNormal = q.m_worldToUnit.Vector(Scale(n, -1.0f));
            float fraction = t * q.m_fCurrentLength / q.m_fInitialLength;
            // Keeps a contact at the very end of the motion below 1.
            if (fraction >= 1.0f) fraction = 0.9999f;
            if (!trace.ReportHit(worldPoint, worldNormal, fraction, front, !front, tri)) continue;
            any = true;
            ShortenMotion(q, t);
        }
        return any;
    }
    bool HasExtent() const override { return true; }
    bool WorksInUnitSpace() const override { return true; }
    bool Moves() const override { return true; }

  private:
    Test m_test;
};

class SStaticBoxRunHandler final : public IRunHandler
{
  public:
    // Looks for any overlap, not the nearest: the first contact the trace accepts stops the whole
    // walk, while a refused one lets the search go on.
    bool TestLeaf(SRunQuery& q, int32_t first, int32_t count) override
    {
        STrace& trace = *q.m_pTrace;
        for (int32_t i = first; i < first + count; ++i)
        {
            const STriangleRecord& tri = q.m_pHull->m_pTriangles[i];
            if (!TriangleWanted(trace, tri)) continue;
            if (!StaticBoxTriangle(q.m_hullToUnit.Point(Load(tri.m_afA)),
                                   q.m_hullToUnit.Point(Load(tri.m_afB)),
                                   q.m_hullToUnit.Point(Load(tri.m_afC))))
                continue;
            const SVec3 zero = {0.0f, 0.0f, 0.0f};
            // An overlap test yields no contact point, normal or time, so fixed values are
            // reported, with both the front and back flags set.
            if (trace.ReportHit(zero, zero, 0.5f, 1, 1, tri))
            {
                q.m_bAborted = true;
                return true;
            }
        }
        return false;
    }
    bool HasExtent() const override { return true; }
    bool WorksInUnitSpace() const override { return true; }
    bool Moves() const override { return false; }
};

class SEllipsoidRunHandler final : public SSweptRunHandler
{
  public:
    SEllipsoidRunHandler() : SSweptRunHandler(&SweptEllipsoidTriangle) {}
};

class SMovingBoxRunHandler final : public SSweptRunHandler
{
  public:
    SMovingBoxRunHandler() : SSweptRunHandler(&SweptBoxTriangle) {}
};

// The handlers hold no data of a particular query, so one instance of each serves all runs. An
// unknown kind is treated as a ray.
IRunHandler* HandlerOfKind(int32_t kind)
{
    static SRayRunHandler s_ray;
    static SEllipsoidRunHandler s_ellipsoid;
    static SMovingBoxRunHandler s_movingBox;
    static SStaticBoxRunHandler s_staticBox;
    switch (kind)
    {
    case kTraceEllipsoid:
        return &s_ellipsoid;
    case kTraceMovingBox:
        return &s_movingBox;
    case kTraceStaticBox:
        return &s_staticBox;
    default:
        return &s_ray;
    }
}

// Squared distance from a point to the box, 0 inside it. For a box from 0 to 10 on each axis,
// point (13,14,5) gives 9 + 16 = 25.
float BoxDistanceSq(const SVec3& p, const SNodeRecord& node)
{
    float d = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float v = Axis(p, axis);
        const float below = node.m_afMin[axis] - v, above = v - node.m_afMax[axis];
        const float out = below > 0.0f ? below : (above > 0.0f ? above : 0.0f);
        d += out * out;
    }
    return d;
}
} // namespace

SMat43 SMat43::Identity()
{
    return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}};
}

SVec3 SMat43::Point(const SVec3& p) const
{
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

// Leaves out the translation row, since directions and extents have no position.
SVec3 SMat43::Vector(const SVec3& v) const
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

SMat43 SMat43::Then(const SMat43& a, const SMat43& b)
{
    SMat43 r;
    // The translation row of a passes through b's linear part before b's own translation is added.
    // Moving by x 1 and then scaling by 2 and moving by 5 puts the translation at 1 * 2 + 5 = 7.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        (i == 3 ? b.m[3][j] : 0.0f);
    return r;
}

STrace::STrace()
    : m_vStart{}, m_vEnd{}, m_vExtents{}, m_uIncludeMask(0), m_uExcludeMask(0), m_iKind(kTraceRay),
      m_bFrontFaces(1), m_bBackFaces(0), m_bHasTransform(0), m_hullToWorld(SMat43::Identity()),
      m_worldToHull(SMat43::Identity())
{
}

// Recomputes what the node tests read, in hull space where the boxes are stored. It must run after
// each change of the end point and current length, or nodes would be judged against the old path.
void RefreshQueryBounds(SRunQuery& q)
{
    const STrace& trace = *q.m_pTrace;
    SVec3 s = q.m_vStart, e = q.m_vEnd;
    if (q.m_bHasTransform)
    {
        s = trace.m_worldToHull.Point(s);
        e = trace.m_worldToHull.Point(e);
    }
    q.m_vHullStart = s;
    const float m = q.m_fMargin;
    q.m_vBoundsMin = {std::fmin(s.x, e.x) - m, std::fmin(s.y, e.y) - m, std::fmin(s.z, e.z) - m};
    q.m_vBoundsMax = {std::fmax(s.x, e.x) + m, std::fmax(s.y, e.y) + m, std::fmax(s.z, e.z) + m};
    if (q.m_pHandler->Moves())
    {
        const SVec3 motion = Sub(e, s);
        // An inverse of 0 marks an axis with practically no motion, which RejectNode then skips.
        auto inverse = [](float v) { return std::fabs(v) <= 1e-10f ? 0.0f : 1.0f / v; };
        q.m_vHullInvMotion = {inverse(motion.x), inverse(motion.y), inverse(motion.z)};
        // Only moving shapes abort here; a static box has length 0 by design.
        if (q.m_fCurrentLength < 1e-10f) q.m_bAborted = true;
    }
    // For a short motion the bounds test alone decides on nodes. The flag stays set for the rest
    // of the run, as the length only shrinks.
    if (q.m_fCurrentLength < 100.0f) q.m_bStaticNodes = true;
}

bool PrepareQuery(SRunQuery& q, const SHullData& hull, STrace& trace)
{
    // The runtime reuses one query object, so the abort and static-node flags of the previous run
    // must be wiped first.
    q = {};
    q.m_pTrace = &trace;
    q.m_pHull = &hull;
    q.m_pHandler = HandlerOfKind(trace.m_iKind);
    q.m_bHasTransform = trace.m_bHasTransform != 0;
    q.m_vBoundsMin = {kEmptyBounds, kEmptyBounds, kEmptyBounds};
    q.m_vBoundsMax = {-kEmptyBounds, -kEmptyBounds, -kEmptyBounds};
    q.m_vStart = trace.m_vStart;
    // This writes to the caller's trace: after a static run its end equals its start.
    if (!q.m_pHandler->Moves()) trace.m_vEnd = trace.m_vStart;
    q.m_vEnd = trace.m_vEnd;
    q.m_vDelta = Sub(q.m_vEnd, q.m_vStart);
    q.m_fInitialLength = q.m_fCurrentLength = Length(q.m_vDelta);

    const SVec3 ext = trace.m_vExtents;
    if (q.m_pHandler->WorksInUnitSpace())
    {
        // The extents are divisors below, so a shape flat on some axis is refused, and the run
        // reports no contact.
        if (ext.x == 0.0f || ext.y == 0.0f || ext.z == 0.0f) return false;
        const SVec3 inv = {1.0f / ext.x, 1.0f / ext.y, 1.0f / ext.z};
        // Puts the start at the origin and scales the extents to 1. With start x 10 and extent 2,
        // world x 14 becomes 14 * 0.5 - 10 * 0.5 = 2.
        q.m_worldToUnit = {{{inv.x, 0.0f, 0.0f},
                            {0.0f, inv.y, 0.0f},
                            {0.0f, 0.0f, inv.z},
                            {-q.m_vStart.x * inv.x, -q.m_vStart.y * inv.y, -q.m_vStart.z * inv.z}}};
        q.m_unitToWorld = {{{ext.x, 0.0f, 0.0f},
                            {0.0f, ext.y, 0.0f},
                            {0.0f, 0.0f, ext.z},
                            {q.m_vStart.x, q.m_vStart.y, q.m_vStart.z}}};
        q.m_hullToUnit =
            q.m_bHasTransform ? SMat43::Then(trace.m_hullToWorld, q.m_worldToUnit) : q.m_worldToUnit;
        // Negated because the shape rests at the origin in unit space and the triangles move
        // towards it instead.
        q.m_vUnitMotion = {-q.m_vDelta.x * inv.x, -q.m_vDelta.y * inv.y, -q.m_vDelta.z * inv.z};
        q.m_fUnitLength = Length(q.m_vUnitMotion);
        // A static box has no motion; only moving shapes need one.
        if (q.m_pHandler->Moves())
        {
            if (q.m_fUnitLength <= 1e-10f) return false;
            q.m_fUnitInvLength = 1.0f / q.m_fUnitLength;
            q.m_vUnitDir = Scale(q.m_vUnitMotion, q.m_fUnitInvLength);
        }
    }

    float radius = 0.0f;
    // Without a transform the largest extent covers each axis; with one, the extents vector is
    // taken into hull space and its length used. Extents (3,4,12) give 12, or 13 under a pure
    // rotation, before the skin adds 1.
    if (q.m_pHandler->HasExtent())
        radius = q.m_bHasTransform
                     ? Length(trace.m_worldToHull.Vector(ext))
                     : std::fmax(std::fabs(ext.x), std::fmax(std::fabs(ext.y), std::fabs(ext.z)));
    q.m_fMargin = radius + 4.0f * kSkin;
    RefreshQueryBounds(q);
    return !q.m_bAborted;
}

bool RejectNode(const SRunQuery& q, const SNodeRecord& node)
{
    const float* bmin = &q.m_vBoundsMin.x;
    const float* bmax = &q.m_vBoundsMax.x;
    // The query bounds already contain the margin, and boxes that merely touch them are kept.
    for (int axis = 0; axis < 3; ++axis)
        if (node.m_afMax[axis] < bmin[axis] || node.m_afMin[axis] > bmax[axis]) return true;
    if (q.m_bStaticNodes || !q.m_pHandler->Moves()) return false;
    const float* s = &q.m_vHullStart.x;
    const float* inv = &q.m_vHullInvMotion.x;
    float entry = -1e30f, exit = 1e30f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The bounds test above has already settled an axis without motion.
        if (inv[axis] == 0.0f) continue;
        // Times at which the path crosses the box widened by the margin, with 1 being the current
        // end. For a box from 0 to 10, margin 1, start -21 and motion 40, they are 0.5 and 0.8.
        // Motion in the negative direction yields them reversed, hence the swap.
        float t0 = (node.m_afMin[axis] - q.m_fMargin - s[axis]) * inv[axis];
        float t1 = (node.m_afMax[axis] + q.m_fMargin - s[axis]) * inv[axis];
        if (t0 > t1)
        {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        if (t1 < exit) exit = t1;
        if (t0 > entry) entry = t0;
        if (exit < 0.0f || entry > 1.0f || exit <= entry) return true;
    }
    return false;
}

// Visits a node together with its triangle range, which is not stored but derived on the way down.
// The rejection tests run on entry, so the second child is judged after the first has shortened
// the motion.
void CRuntime::WalkNode(int32_t node, int32_t first, int32_t count)
{
    if (m_query.m_bAborted) return;
    const SNodeRecord& rec = m_query.m_pHull->m_pNodes[node];
    const STrace& trace = *m_query.m_pTrace;
    // This relies on the OR mask holding the bits found on some triangle below and the AND mask
    // those found on all: a missing include bit or a common exclude bit then rules out the whole
    // subtree.
    if ((rec.m_uOrMask & trace.m_uIncludeMask) != trace.m_uIncludeMask ||
        (rec.m_uAndMask & trace.m_uExcludeMask) != 0 || RejectNode(m_query, rec))
        return;
    // A node is a leaf unless both of its children exist.
    if (2 * static_cast<int64_t>(node) + 2 >= m_query.m_pHull->m_iNodeCount)
    {
        // Splitting a single triangle leaves the second child with none, so a leaf can be empty.
        if (count > 0 && m_query.m_pHandler->TestLeaf(m_query, first, count)) m_bResult = true;
        return;
    }
    const int32_t left = 2 * node + 1, right = 2 * node + 2;
    // The first child takes the odd triangle: 5 triangles from 10 split into 10 to 12 and 13 to
    // 14. Both visiting orders below must pass these same ranges.
    const int32_t leftCount = (count + 1) / 2;
    const SNodeRecord* nodes = m_query.m_pHull->m_pNodes;
    // The child whose box is nearer the start goes first, so its contacts prune the other.
    if (BoxDistanceSq(m_query.m_vHullStart, nodes[right]) < BoxDistanceSq(m_query.m_vHullStart, nodes[left]))
    {
        WalkNode(right, first + leftCount, count - leftCount);
        WalkNode(left, first, leftCount);
    }
    else
    {
        WalkNode(left, first, leftCount);
        WalkNode(right, first + leftCount, count - leftCount);
    }
}

bool CRuntime::Run(const SHullData& hull, STrace& trace)
{
    // The result and the query are members, so a Run started from within ReportHit would overwrite
    // the walk in progress.
    m_bResult = false;
    if (hull.m_iNodeCount <= 0 || hull.m_iTriangleCount <= 0 || !hull.m_pNodes || !hull.m_pTriangles)
        return false;
    if (!PrepareQuery(m_query, hull, trace)) return false;
    WalkNode(0, 0, hull.m_iTriangleCount);
    return m_bResult;
}

// All callers get the same instance and so share its query and option; runs must not overlap.
IRuntime* GetRuntime()
{
    static CRuntime s_runtime;
    return &s_runtime;
}
} // namespace Pelox
