// Collision hulls: the registered igCollideHull type, taking a stored hull with its counts
// checked against its lists, the hull traces and the shared unit-cube hull.
#include "collision/CollideHull.h"

#include <cstring>

#include "collision/pelox/VecOps.h"

using Gap::Core::igDataList;
using Gap::Core::igMetaField;
using Gap::Core::igMetaObject;
using Gap::Core::igObject;
using Gap::Math::igMatrix44f;
using Tolan::VyrnSharedODL::igCollideHull;

namespace Tolan::VyrnSharedODL
{
// Turns stored triangle and node lists into hulls that rays, ellipsoids and moving boxes can be
// traced against. A stored hull goes through SetHull, which clamps its counts, and then SetData,
// which keeps the record pointers and caches the bounds; the built-in cube enters at SetData
// directly. A trace fills a MyTrace whose pointers lead into the caller's hit record, and the
// Pelox runtime runs it over the records. ReportHit keeps the nearest contact, and a fraction
// still at 1 afterwards means nothing was hit. Hull data must therefore be set before tracing.
igMetaObject igCollideHull::s_meta("igCollideHull", &Gap::Core::igInfo::s_meta, sizeof(igCollideHull),
                                   &Gap::Core::igCreateMetaInstance<igCollideHull>);
} // namespace Tolan::VyrnSharedODL

namespace
{
// Adds the four fields in order; defined after the meta object so that it runs later.
struct SCollideHullFields
{
    SCollideHullFields()
    {
        igMetaField f = {};
        f.m_kind = Gap::Core::kFieldObjectRef;
        f.m_refMeta = &igDataList::s_meta;
        f.m_name = "_mTriangles";
        f.m_setRef = [](igObject* o, igObject* t)
        { static_cast<igCollideHull*>(o)->_mTriangles = static_cast<igDataList*>(t); };
        igCollideHull::s_meta.addField(f);
        // Kind and reference type carry over from the field above, so just the name and setter
        // change.
        f.m_name = "_mNodes";
        f.m_setRef = [](igObject* o, igObject* t)
        { static_cast<igCollideHull*>(o)->_mNodes = static_cast<igDataList*>(t); };
        igCollideHull::s_meta.addField(f);
        // Clears the reference type and reference setter, so the integer fields don't inherit
        // them.
        f = {};
        f.m_kind = Gap::Core::kFieldInt32;
        f.m_name = "_mNumTriangles";
        f.m_setInt = [](igObject* o, int32_t v) { static_cast<igCollideHull*>(o)->_mNumTriangles = v; };
        igCollideHull::s_meta.addField(f);
        f.m_name = "_mNumNodes";
        f.m_setInt = [](igObject* o, int32_t v) { static_cast<igCollideHull*>(o)->_mNumNodes = v; };
        igCollideHull::s_meta.addField(f);
    }
} g_collideHullFields;

// The count held to 0 .. whole records of the list.
int32_t ClampCount(int32_t count, const igDataList* list, uint32_t recordSize)
{
    // Whole records only: the division drops a partial record at the end, and a null list holds
    // none. With 100 bytes of 32-byte records, 3 are held, so a count of 5 becomes 3 and a count
    // of -2 becomes 0.
    const uint32_t held = list ? list->getByteCount() / recordSize : 0u;
    if (count <= 0) return 0;
    return static_cast<uint32_t>(count) > held ? static_cast<int32_t>(held) : count;
}

// Row 3 is tested too, so a matrix that only translates is not an identity here. The fourth column
// is ignored, and the comparison is exact, without tolerance.
bool IsLinearIdentity(const igMatrix44f& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

SVec3 ToVec(const Gap::Math::igVec3f& v)
{
    return {v.x, v.y, v.z};
}
Gap::Math::igVec3f ToGap(const SVec3& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

// Copies four rows of three and drops the fourth column, so the matrix must be affine.
Pelox::SMat43 ToPeloxMatrix(const igMatrix44f& m)
{
    Pelox::SMat43 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m.m[i][j];
    return r;
}

// Points the hull at the records inside the stored lists without copying them, so a list that is
// resized or refilled needs another SetHull call. A null hull leaves no records and zero bounds.
void CCollideHull::SetHull(igCollideHull* hull)
{
    m_hull = hull;
    m_data = {};
    if (!hull)
    {
        SetData(m_data, 0);
        return;
    }
    const igDataList* nodes = hull->_mNodes.get();
    const igDataList* triangles = hull->_mTriangles.get();
    Pelox::SHullData data = {};
    data.m_iNodeCount = ClampCount(hull->_mNumNodes, nodes, sizeof(Pelox::SNodeRecord));
    data.m_iTriangleCount = ClampCount(hull->_mNumTriangles, triangles, sizeof(Pelox::STriangleRecord));
    // A zero count always pairs with a null pointer, which also avoids touching a null list.
    data.m_pNodes =
        data.m_iNodeCount ? reinterpret_cast<const Pelox::SNodeRecord*>(nodes->getData()) : nullptr;
    data.m_pTriangles = data.m_iTriangleCount
                            ? reinterpret_cast<const Pelox::STriangleRecord*>(triangles->getData())
                            : nullptr;
    // The unclamped number of records in the list, which can exceed the count in use; SetData
    // looks for the outer bounds in that surplus.
    const int32_t stored =
        nodes ? static_cast<int32_t>(nodes->getByteCount() / sizeof(Pelox::SNodeRecord)) : 0;
    SetData(data, stored);
}

// Copies the pointers, not the records, so the caller's arrays must outlive their use here.
// Without nodes all four bounds stay zero.
void CCollideHull::SetData(const Pelox::SHullData& data, int32_t storedNodes)
{
    m_data = data;
    m_vRootMin = m_vRootMax = m_vOuterMin = m_vOuterMax = {0.0f, 0.0f, 0.0f};
    if (m_data.m_iNodeCount <= 0 || !m_data.m_pNodes) return;
    const Pelox::SNodeRecord& root = m_data.m_pNodes[0];
    m_vRootMin = Pelox::Load(root.m_afMin);
    m_vRootMax = Pelox::Load(root.m_afMax);
    m_vOuterMin = m_vRootMin;
    m_vOuterMax = m_vRootMax;
    if (storedNodes > m_data.m_iNodeCount)
    {
        // When the list holds more nodes than are in use, its last record supplies the outer box.
        // With 4 nodes in use and 5 stored, record 0 gives the root box and record 4 the outer
        // one; with 4 stored, both boxes are the root's.
        const Pelox::SNodeRecord& outer = m_data.m_pNodes[storedNodes - 1];
        m_vOuterMin = Pelox::Load(outer.m_afMin);
        m_vOuterMax = Pelox::Load(outer.m_afMax);
    }
}

// On false the outputs are left unwritten, as in the two getters below.
bool CCollideHull::GetBounds(SVec3& outMin, SVec3& outMax) const
{
    if (m_data.m_iNodeCount <= 0) return false;
    outMin = m_vRootMin;
    outMax = m_vRootMax;
    return true;
}

bool CCollideHull::GetOuterBounds(SVec3& outMin, SVec3& outMax) const
{
    if (m_data.m_iNodeCount <= 0) return false;
    outMin = m_vOuterMin;
    outMax = m_vOuterMax;
    return true;
}

bool CCollideHull::GetMask(uint32_t& out) const
{
    if (m_data.m_iNodeCount <= 0) return false;
    out = m_data.m_pNodes[0].m_uOrMask;
    return true;
}

// Traces in world space and returns whether anything was hit. A hull without triangles returns
// before the hit record is reset, so read the record only after true.
bool CCollideHull::Trace(const SVec3& start, const SVec3& delta, const SVec3& extents, uint32_t includeMask,
                         uint32_t excludeMask, bool frontFaces, bool backFaces, SHullHit& hit,
                         const igMatrix44f& hullToWorld)
{
    if (m_data.m_iTriangleCount <= 0) return false;
    uint8_t front = 0;
    MyTrace trace(&hit.m_hit.m_vPoint, &hit.m_hit.m_vNormal, &front, &hit.m_hit.m_fFraction,
                  &hit.m_hit.m_uTriangleFlags, &hit.m_hit.m_uSurface);
    trace.m_vStart = start;
    trace.m_vEnd = {start.x + delta.x, start.y + delta.y, start.z + delta.z};
    trace.m_vExtents = extents;
    trace.m_uIncludeMask = includeMask;
    trace.m_uExcludeMask = excludeMask;
    trace.m_bFrontFaces = frontFaces;
    trace.m_bBackFaces = backFaces;
    // One zero extent is enough to make this a ray: {16, 16, 0} does not trace as an ellipsoid.
    const bool sized = extents.x != 0.0f && extents.y != 0.0f && extents.z != 0.0f;
    trace.m_iKind = sized ? Pelox::kTraceEllipsoid : Pelox::kTraceRay;
    // Using one matrix for both directions is right only for the identity; any other placement
    // gets a real inverse below, and a matrix that can't be inverted counts as a miss.
    trace.m_hullToWorld = trace.m_worldToHull = ToPeloxMatrix(hullToWorld);
    if (!IsLinearIdentity(hullToWorld))
    {
        igMatrix44f inverse;
        if (!hullToWorld.invert(inverse)) return false;
        trace.m_bHasTransform = 1;
        trace.m_worldToHull = ToPeloxMatrix(inverse);
    }
    Pelox::GetRuntime()->Run(m_data, trace);
    return hit.m_hit.m_fFraction != 1.0f;
}

// Sweeps a box that is axis-aligned in its own frame. The hull and the motion are brought into
// that frame, the trace runs there, and the contact is taken back to world space.
bool CCollideHull::TraceTransformed(const SVec3& motion, const SVec3& boxMin, const SVec3& boxMax,
                                    uint32_t includeMask, uint32_t excludeMask, bool frontFaces,
                                    bool backFaces, SHullHit& hit, const igMatrix44f* hullToWorld,
                                    const igMatrix44f* frameToWorld)
{
    if (m_data.m_iTriangleCount <= 0 || !frameToWorld) return false;
    igMatrix44f toFrame;
    if (!frameToWorld->invert(toFrame)) return false;
    igMatrix44f placement = toFrame;
    // Hull to world, then world to frame. With a null hullToWorld the hull's coordinates are taken
    // as world coordinates.
    if (hullToWorld) igMatrix44f::multiply(placement, *hullToWorld, toFrame);
    igMatrix44f fromFrame;
    if (!placement.invert(fromFrame)) return false;

    uint8_t front = 0;
    MyTrace trace(&hit.m_hit.m_vPoint, &hit.m_hit.m_vNormal, &front, &hit.m_hit.m_fFraction,
                  &hit.m_hit.m_uTriangleFlags, &hit.m_hit.m_uSurface);
    trace.m_iKind = Pelox::kTraceMovingBox;
    trace.m_bHasTransform = 1;
    trace.m_hullToWorld = ToPeloxMatrix(placement);
    trace.m_worldToHull = ToPeloxMatrix(fromFrame);
    trace.m_uIncludeMask = includeMask;
    trace.m_uExcludeMask = excludeMask;
    trace.m_bFrontFaces = frontFaces;
    trace.m_bBackFaces = backFaces;
    const SVec3 centre = {(boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f,
                          (boxMin.z + boxMax.z) * 0.5f};
    // Half sizes, padded by 0.1 on every side: a box from 0 to 32 gets centre 16 and extent 16.1.
    trace.m_vExtents = {(boxMax.x - boxMin.x) * 0.5f + 0.1f, (boxMax.y - boxMin.y) * 0.5f + 0.1f,
                        (boxMax.z - boxMin.z) * 0.5f + 0.1f};
    // The motion is a direction, so it is transformed as a vector, without the frame's
    // translation.
    const SVec3 frameMotion = ToVec(toFrame.transformVector(ToGap(motion)));
    trace.m_vStart = centre;
    trace.m_vEnd = {centre.x + frameMotion.x, centre.y + frameMotion.y, centre.z + frameMotion.z};
    Pelox::GetRuntime()->Run(m_data, trace);
    if (hit.m_hit.m_fFraction == 1.0f) return false;
    // Point and normal are still in frame space. The fraction needs no conversion, being a ratio
    // along the motion.
    hit.m_hit.m_vPoint = ToVec(frameToWorld->transformPoint(ToGap(hit.m_hit.m_vPoint)));
    hit.m_hit.m_vNormal = ToVec(frameToWorld->transformVector(ToGap(hit.m_hit.m_vNormal)));
    return true;
}

// Keeps the pointers, so their targets must outlive the trace. Only the fraction is reset; the
// other outputs hold old values until a hit is accepted.
MyTrace::MyTrace(SVec3* point, SVec3* normal, uint8_t* front, float* fraction, uint32_t* flags,
                 uint32_t* surface)
    : m_pPoint(point), m_pNormal(normal), m_pFront(front), m_pFraction(fraction), m_pFlags(flags),
      m_pSurface(surface)
{
    *m_pFraction = 1.0f;
}

bool MyTrace::ReportHit(const SVec3& point, const SVec3& normal, float fraction, uint8_t front, uint8_t,
                        const Pelox::STriangleRecord& triangle)
{
    if ((triangle.m_uFlags & Pelox::kTriangleOneSided) && !front) return false;
    // Strictly nearer hits win, so on a tie the first stays: 0.6, 0.4, 0.4, 0.5 gives accept,
    // accept, refuse, refuse. Fractions of 1 or more and NaN are refused as well, which keeps 1
    // free to mean no hit.
    if (!(fraction < *m_pFraction)) return false;
    *m_pFraction = fraction;
    *m_pFront = front;
    *m_pPoint = point;
    *m_pNormal = normal;
    *m_pFlags = triangle.m_uFlags;
    *m_pSurface = triangle.m_uSurface;
    return true;
}

namespace
{
void BuildUnitBoxHull(CCollideHull& hull)
{
    // Static, as are the triangles, because the hull stores only pointers to them.
    static Pelox::SNodeRecord s_node = {{-1.0f, -1.0f, -1.0f}, 0xFFFFFFFFu, {1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu};
    // Two triangles per face of a cube from -1 to 1, so each edge is 2 long. All twelve share one
    // winding, with (B - A) x (C - A) pointing into the cube; keep it when editing.
    static const float kCorners[12][3][3] = {
        {{-1, -1, 1}, {1, 1, 1}, {1, -1, 1}},    {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}}, {{-1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}},    {{-1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {1, -1, 1}, {1, -1, -1}}, {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}},
        {{1, -1, -1}, {1, 1, 1}, {1, 1, -1}},    {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}, {{-1, -1, -1}, {-1, 1, 1}, {-1, -1, 1}}};
    static Pelox::STriangleRecord s_triangles[12];
    for (int i = 0; i < 12; ++i)
    {
        Pelox::STriangleRecord& t = s_triangles[i];
        std::memcpy(t.m_afA, kCorners[i][0], sizeof(t.m_afA));
        std::memcpy(t.m_afB, kCorners[i][1], sizeof(t.m_afB));
        std::memcpy(t.m_afC, kCorners[i][2], sizeof(t.m_afC));
        t.m_uReserved = 0;
        // Every bit set includes the one-sided bit, so ReportHit drops back-side contacts on the
        // cube.
        t.m_uFlags = 0xFFFFFFFFu;
        t.m_uSurface = 0xFFFFFFFFu;
    }
    hull.SetData({1, 12, &s_node, s_triangles}, 1);
}
} // namespace

// Built on the first call, then shared: calling SetHull or SetData on the result would change the
// cube for every user.
CCollideHull* GetUnitBoxHull()
{
    static CCollideHull s_hull;
    static bool s_bBuilt = false;
    if (!s_bBuilt)
    {
        s_bBuilt = true;
        BuildUnitBoxHull(s_hull);
    }
    return &s_hull;
}
