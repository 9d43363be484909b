// Collision hulls: the stored engine object igCollideHull (a box tree and the triangles
// it sorts, in two data lists) and CCollideHull, which answers ray, swept-ellipsoid and
// swept-box traces against it through the collision library, keeping the nearest contact.
#pragma once
#include <cstdint>

#include "collision/CollisionHit.h"
#include "collision/pelox/Pelox.h"
#include "gap/Math.h"
#include "gap/Meta.h"

namespace Tolan
{
namespace VyrnSharedODL
{
// The stored hull: "_mTriangles", "_mNodes", "_mNumTriangles", "_mNumNodes", in order.
class igCollideHull : public Gap::Core::igInfo
{
  public:
    static Gap::Core::igMetaObject s_meta;

    Gap::igSmartPointer<Gap::Core::igDataList> _mTriangles;
    Gap::igSmartPointer<Gap::Core::igDataList> _mNodes;
    int32_t _mNumTriangles = 0;
    int32_t _mNumNodes = 0;
};
} // namespace VyrnSharedODL
} // namespace Tolan

class ICollideHull
{
  public:
    virtual ~ICollideHull() = default;
    virtual bool GetBounds(SVec3& outMin, SVec3& outMax) const = 0;
    virtual bool GetOuterBounds(SVec3& outMin, SVec3& outMax) const = 0;
    virtual bool GetMask(uint32_t& out) const = 0;
    virtual bool Trace(const SVec3& start, const SVec3& delta, const SVec3& extents, uint32_t includeMask,
                       uint32_t excludeMask, bool frontFaces, bool backFaces, SHullHit& hit,
                       const Gap::Math::igMatrix44f& hullToWorld) = 0;
    virtual bool TraceTransformed(const SVec3& motion, const SVec3& boxMin, const SVec3& boxMax,
                                  uint32_t includeMask, uint32_t excludeMask, bool frontFaces, bool backFaces,
                                  SHullHit& hit, const Gap::Math::igMatrix44f* hullToWorld,
                                  const Gap::Math::igMatrix44f* frameToWorld) = 0;
};

class CCollideHull final : public ICollideHull
{
  public:
    CCollideHull() = default;
    CCollideHull(const CCollideHull&) = delete;
    CCollideHull& operator=(const CCollideHull&) = delete;

    // Refers to the stored hull. Each count is held to the whole records its list holds,
    // so a damaged hull is never read past its lists; null empties the hull.
    void SetHull(Tolan::VyrnSharedODL::igCollideHull* hull);
    // Uses arrays that outlive the hull (the unit cube, tests, tools); counts as given.
    void SetData(const Pelox::SHullData& data, int32_t storedNodes);

    bool GetBounds(SVec3& outMin, SVec3& outMax) const override;
    bool GetOuterBounds(SVec3& outMin, SVec3& outMax) const override;
    bool GetMask(uint32_t& out) const override;
    // A ray, or a swept ellipsoid with the extents as radii when none of them is 0.
    bool Trace(const SVec3& start, const SVec3& delta, const SVec3& extents, uint32_t includeMask,
               uint32_t excludeMask, bool frontFaces, bool backFaces, SHullHit& hit,
               const Gap::Math::igMatrix44f& hullToWorld) override;
    // A box given in another body's frame, swept by a world-space motion; the box grows by
    // 0.1 on every side.
    bool TraceTransformed(const SVec3& motion, const SVec3& boxMin, const SVec3& boxMax, uint32_t includeMask,
                          uint32_t excludeMask, bool frontFaces, bool backFaces, SHullHit& hit,
                          const Gap::Math::igMatrix44f* hullToWorld,
                          const Gap::Math::igMatrix44f* frameToWorld) override;

    const Pelox::SHullData& GetData() const { return m_data; }

  private:
    Gap::igSmartPointer<Tolan::VyrnSharedODL::igCollideHull> m_hull;
    Pelox::SHullData m_data = {};
    SVec3 m_vRootMin = {};
    SVec3 m_vRootMax = {};
    SVec3 m_vOuterMin = {};
    SVec3 m_vOuterMax = {};
};

// The trace of every hull query: keeps the nearest contact in the caller's hit record.
struct MyTrace : public Pelox::STrace
{
    MyTrace(SVec3* point, SVec3* normal, uint8_t* front, float* fraction, uint32_t* flags, uint32_t* surface);
    bool ReportHit(const SVec3& point, const SVec3& normal, float fraction, uint8_t front, uint8_t back,
                   const Pelox::STriangleRecord& triangle) override;

    SVec3* m_pPoint;
    SVec3* m_pNormal;
    uint8_t* m_pFront;
    float* m_pFraction;
    uint32_t* m_pFlags;
    uint32_t* m_pSurface;
};

// The shared hull of the cube -1..1, every triangle one-sided and stopping everything.
CCollideHull* GetUnitBoxHull();

// Pelox matrices from engine matrices and back (the first three columns).
Pelox::SMat43 ToPeloxMatrix(const Gap::Math::igMatrix44f& m);
