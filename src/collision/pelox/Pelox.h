// The swept collision library: where along a motion a ray, a swept ellipsoid, a swept
// box or a static box first touches a triangle of a hull, walking the hull's implicit
// box tree. The caller describes the query in an STrace and receives every contact
// through its hit report; each accepted contact shortens the motion.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

namespace Pelox
{
// 4 rows of 3 floats: the 3 x 3 linear part on row vectors, then the translation row.
struct SMat43
{
    float m[4][3];

    static SMat43 Identity();
    SVec3 Point(const SVec3& p) const;
    SVec3 Vector(const SVec3& v) const;
    // out = a then b.
    static SMat43 Then(const SMat43& a, const SMat43& b);
};

// A node of the box tree, as stored (32 bytes).
struct SNodeRecord
{
    float m_afMin[3];
    uint32_t m_uAndMask;
    float m_afMax[3];
    uint32_t m_uOrMask;
};
static_assert(sizeof(SNodeRecord) == 32);

// A triangle, as stored (48 bytes). (B - A) x (C - A) points into the solid.
struct STriangleRecord
{
    float m_afA[3];
    uint32_t m_uReserved;
    float m_afB[3];
    uint32_t m_uFlags;
    float m_afC[3];
    uint32_t m_uSurface;
};
static_assert(sizeof(STriangleRecord) == 48);

// Mask-and-flags bit of a one-sided triangle.
inline constexpr uint32_t kTriangleOneSided = 0x200;

// The hull as the runtime walks it. Node i has children 2i + 1 and 2i + 2 and is a leaf
// when 2i + 2 >= the node count; a node with n triangles from b gives its first child the
// first (n + 1) / 2.
struct SHullData
{
    int32_t m_iNodeCount;
    int32_t m_iTriangleCount;
    const SNodeRecord* m_pNodes;
    const STriangleRecord* m_pTriangles;
};

enum ETraceKind : int32_t
{
    kTraceRay = 0,
    kTraceEllipsoid = 1,
    kTraceMovingBox = 2,
    kTraceStaticBox = 3,
};

// The request and the hit sink.
struct STrace
{
    STrace();
    virtual ~STrace() = default;
    // A contact: point and outward normal (not normalised) in world space, fraction of the
    // requested motion, whether it was with the outside (front) or inside (back) of the
    // triangle. Returning false leaves the query as it was.
    virtual bool ReportHit(const SVec3& point, const SVec3& normal, float fraction, uint8_t front,
                           uint8_t back, const STriangleRecord& triangle) = 0;

    SVec3 m_vStart;
    SVec3 m_vEnd;
    // Ellipsoid radii or box half sizes; not read for a ray.
    SVec3 m_vExtents;
    uint32_t m_uIncludeMask;
    uint32_t m_uExcludeMask;
    int32_t m_iKind;
    uint8_t m_bFrontFaces;
    uint8_t m_bBackFaces;
    uint8_t m_bHasTransform;
    SMat43 m_hullToWorld;
    SMat43 m_worldToHull;
};

struct SRunQuery;

class IRunHandler
{
  public:
    virtual ~IRunHandler() = default;
    // Tests count triangles from first; true when some contact was accepted.
    virtual bool TestLeaf(SRunQuery& query, int32_t first, int32_t count) = 0;
    virtual bool HasExtent() const = 0;
    virtual bool WorksInUnitSpace() const = 0;
    virtual bool Moves() const = 0;
};

// The prepared query of one run.
struct SRunQuery
{
    STrace* m_pTrace;
    const SHullData* m_pHull;
    IRunHandler* m_pHandler;
    SVec3 m_vBoundsMin;
    SVec3 m_vBoundsMax;
    float m_fMargin;
    SVec3 m_vDelta;
    float m_fInitialLength;
    SVec3 m_vStart;
    SVec3 m_vEnd;
    float m_fCurrentLength;
    SMat43 m_worldToUnit;
    SMat43 m_hullToUnit;
    SMat43 m_unitToWorld;
    SVec3 m_vUnitMotion;
    float m_fUnitLength;
    float m_fUnitInvLength;
    SVec3 m_vUnitDir;
    SVec3 m_vHullStart;
    SVec3 m_vHullInvMotion;
    bool m_bAborted;
    bool m_bStaticNodes;
    bool m_bHasTransform;
};

class IRuntime
{
  public:
    virtual ~IRuntime() = default;
    virtual bool Run(const SHullData& hull, STrace& trace) = 0;
    virtual void SetOption(uint8_t value) = 0;
    virtual uint8_t GetOption() const = 0;
};

class CRuntime final : public IRuntime
{
  public:
    // True when at least one contact was accepted by the trace. Not re-entrant.
    bool Run(const SHullData& hull, STrace& trace) override;
    void SetOption(uint8_t value) override { m_uOption = value; }
    uint8_t GetOption() const override { return m_uOption; }

  private:
    void WalkNode(int32_t node, int32_t first, int32_t count);

    SRunQuery m_query;
    bool m_bResult = false;
    uint8_t m_uOption = 0;
};

IRuntime* GetRuntime();

// Builds the query for the trace and the hull; false when nothing is to be tested.
bool PrepareQuery(SRunQuery& query, const SHullData& hull, STrace& trace);
void RefreshQueryBounds(SRunQuery& query);
bool RejectNode(const SRunQuery& query, const SNodeRecord& node);

// Segment S..E against triangle ABC: t in 0..1, the contact point, front (true) or back.
bool RayTriangle(const SVec3& s, const SVec3& e, const SVec3& a, const SVec3& b, const SVec3& c,
                 bool allowBack, bool allowFront, float& t, SVec3& point, bool& front);
// The unit sphere at the origin against a triangle moving by v; best time starts at 1.
bool SweptEllipsoidTriangle(const SVec3& v, const SVec3& a, const SVec3& b, const SVec3& c, bool allowBack,
                            bool allowFront, float& time, SVec3& point, bool& front);
// The cube -1..1 at the origin against a triangle moving by v.
bool SweptBoxTriangle(const SVec3& v, const SVec3& a, const SVec3& b, const SVec3& c, bool allowBack,
                      bool allowFront, float& time, SVec3& point, bool& front);
// The cube -1..1 overlaps the triangle on the cube's own face axes.
bool StaticBoxTriangle(const SVec3& a, const SVec3& b, const SVec3& c);

} // namespace Pelox
