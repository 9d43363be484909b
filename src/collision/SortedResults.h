// Sorted query results: the entities of a query with one float key each from a sort order,
// sorted ascending by a heap sort. Eight results live in the query pool after its queries.
#pragma once
#include <cstdint>

#include "collision/Query.h"

class CEntity;

// Gives each entity one key; the base gives 0.
class CSortOrder
{
  public:
    virtual ~CSortOrder() = default;
    virtual float GetKey(CEntity*) const { return 0.0f; }
};

// Squared distance from the point to the origin; axes bit 0 x, 1 y, 2 z (a clear bit
// counts the origin's coordinate as 0).
class CSortByOriginDistance : public CSortOrder
{
  public:
    CSortByOriginDistance(const SVec3& point, uint32_t axes) : m_vPoint(point), m_uAxes(axes) {}
    float GetKey(CEntity* entity) const override;
    SVec3 m_vPoint;
    uint32_t m_uAxes;
};

// The same from the entity's centre.
class CSortByCenterDistance : public CSortOrder
{
  public:
    CSortByCenterDistance(const SVec3& point, uint32_t axes) : m_vPoint(point), m_uAxes(axes) {}
    float GetKey(CEntity* entity) const override;
    SVec3 m_vPoint;
    uint32_t m_uAxes;
};

// The direction from the point to the origin dotted with the direction over the axes.
class CSortByDotProduct : public CSortOrder
{
  public:
    CSortByDotProduct(const SVec3& point, const SVec3& direction, uint32_t axes)
        : m_vPoint(point), m_vDirection(direction), m_uAxes(axes)
    {
    }
    float GetKey(CEntity* entity) const override;
    SVec3 m_vPoint;
    SVec3 m_vDirection;
    uint32_t m_uAxes;
    // Set: the offset is cut to the axes before it is normalized (the actors' ranking of
    // what lies ahead on the ground plane); clear: normalized in full.
    bool m_bFlatten = false;
};

// The fraction of the entity's hit record in the query, 0 without one.
class CSortByTraceFraction : public CSortOrder
{
  public:
    explicit CSortByTraceFraction(const CStaticQuery& query) : m_pQuery(&query) {}
    float GetKey(CEntity* entity) const override;
    const CStaticQuery* m_pQuery;
};

class IOrder
{
  public:
    virtual ~IOrder() = default;
    virtual int32_t GetCount() const = 0;
    virtual CEntity* GetEntity(int32_t index) const = 0;
    virtual SCollisionHit* GetHit(int32_t index) const = 0;
};

class CStaticOrder final : public IOrder
{
  public:
    struct SEntry
    {
        CEntity* m_pEntity;
        float m_fKey;
    };
    static constexpr int32_t kMaxEntries = 256;

    int32_t GetCount() const override { return m_iCount; }
    // Null for an index outside the entries.
    CEntity* GetEntity(int32_t index) const override;
    SCollisionHit* GetHit(int32_t index) const override;
    float GetKey(int32_t index) const
    {
        return index >= 0 && index < m_iCount ? m_aEntries[index].m_fKey : 0.0f;
    }

    // Only the first m_iCount entries are ever read, so they are left uncleared (the pool's
    // orders live in static storage, zero from the start).
    SEntry m_aEntries[kMaxEntries];
    int32_t m_iCount = 0;
    const CStaticQuery* m_pSource = nullptr;
    uint8_t m_bInUse = 0;
};

// The static pool: 8 queries, then 8 sorted results.
struct SQueryPool
{
    static constexpr int32_t kQueries = 8;
    CStaticQuery m_aQueries[kQueries];
    CStaticOrder m_aOrders[kQueries];
};
SQueryPool& GetQueryPool();

void FillOrder(CStaticOrder& order, const CStaticQuery& query, const CSortOrder& sort);
void SortOrderEntries(CStaticOrder& order);
// The lowest free result, filled from the query; null when all 8 are taken.
CStaticOrder* CreateOrder(const CStaticQuery& query, const CSortOrder& sort);
// Null does nothing; the query is not touched.
void ReleaseOrder(CStaticOrder* order);
