// Sorted query results: filling from a query, the heap sort and the result pool.
#include "collision/SortedResults.h"

#include <cmath>
#include <new>
#include <utility>

#include "collision/HeapSort.h"
#include "core/BuiltOnFirstUse.h"
#include "entities/Entity.h"
#include "entities/World.h"

namespace
{
// Turns the entity set of a query into an array of entity and key pairs sorted by key, held in a
// slot of a fixed pool. CreateOrder claims a slot, then FillOrder walks the set's bits and asks
// the sort order for a key per entity. The order keeps a pointer to its query, so GetHit needs
// that query alive and unchanged, and the slot stays taken until ReleaseOrder.
SVec3 Masked(SVec3 v, uint32_t axes)
{
    if (!(axes & 1u)) v.x = 0.0f;
    if (!(axes & 2u)) v.y = 0.0f;
    if (!(axes & 4u)) v.z = 0.0f;
    return v;
}

// Only the entity's position is masked, so a cleared axis adds the square of the point's own
// coordinate. With point (1,2,5), position (4,6,9) and axes 3 the result is 9 + 16 + 25 = 50; the
// 25 is the same for each entity and leaves the ranking alone.
float SquaredFrom(const SVec3& point, SVec3 at, uint32_t axes)
{
    if (axes != 7u) at = Masked(at, axes);
    const float dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

float CSortByOriginDistance::GetKey(CEntity* entity) const
{
    return SquaredFrom(m_vPoint, entity->GetOrigin(), m_uAxes);
}

float CSortByCenterDistance::GetKey(CEntity* entity) const
{
    SVec3 center;
    entity->GetCenter(center);
    return SquaredFrom(m_vPoint, center, m_uAxes);
}

float CSortByDotProduct::GetKey(CEntity* entity) const
{
    const SVec3& o = entity->GetOrigin();
    SVec3 d = {o.x - m_vPoint.x, o.y - m_vPoint.y, o.z - m_vPoint.z};
    // For offset (3,0,4), direction (1,0,0) and axes 3, flattening first gives key 1, while
    // normalizing in full gives 0.6.
    if (m_bFlatten) d = Masked(d, m_uAxes);
    const float l2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (l2 < 1e-10f)
        d = {1.0f, 0.0f, 0.0f};
    else
    {
        const float inv = 1.0f / std::sqrt(l2);
        d = {d.x * inv, d.y * inv, d.z * inv};
    }
    float key = 0.0f;
    if (m_uAxes & 1u) key += d.x * m_vDirection.x;
    if (m_uAxes & 2u) key += d.y * m_vDirection.y;
    if (m_uAxes & 4u) key += d.z * m_vDirection.z;
    return key;
}

float CSortByTraceFraction::GetKey(CEntity* entity) const
{
    const SCollisionHit* hit = m_pQuery->GetHitOf(entity);
    return hit ? hit->m_fFraction : 0.0f;
}

CEntity* CStaticOrder::GetEntity(int32_t index) const
{
    return index >= 0 && index < m_iCount ? m_aEntries[index].m_pEntity : nullptr;
}

SCollisionHit* CStaticOrder::GetHit(int32_t index) const
{
    if (!m_pSource || m_pSource->GetHitCount() == 0) return nullptr;
    CEntity* entity = GetEntity(index);
    return entity ? m_pSource->GetHitOf(entity) : nullptr;
}

namespace
{
constinit CBuiltOnFirstUse<SQueryPool> g_queryPool;
} // namespace

SQueryPool& GetQueryPool()
{
    return g_queryPool.Get([] { g_queryPool.Destroy(); });
}

void FillOrder(CStaticOrder& order, const CStaticQuery& query, const CSortOrder& sort)
{
    order.m_pSource = &query;
    order.m_iCount = 0;
    bool anyKey = false;
    IWorld* world = GetWorld();
    const SEntitySet& set = query.GetSet();
    // Eight words of 32 bits give at most 256 entries, which is exactly kMaxEntries, so the array
    // needs no bounds check.
    for (int w = 0; w < 8; ++w)
    {
        uint32_t bits = set.m_auWords[w];
        while (bits)
        {
            const int slot = w * 32 + __builtin_ctz(bits);
            // Clears the lowest set bit before the null check; otherwise the continue would loop
            // on the same slot forever.
            bits &= bits - 1;
            CEntity* entity = world->GetEntityByIndex(slot);
            if (!entity) continue;
            const float key = sort.GetKey(entity);
            order.m_aEntries[order.m_iCount++] = {entity, key};
            anyKey |= key < 0.0f || key > 0.0f;
        }
    }
    // When all keys are 0, as with the base CSortOrder, the entries simply stay in ascending slot
    // order.
    if (anyKey) SortOrderEntries(order);
}

void SortOrderEntries(CStaticOrder& order)
{
    HeapSortByKey(order.m_aEntries, int(order.m_iCount),
                  [](const CStaticOrder::SEntry& e) { return e.m_fKey; });
}

CStaticOrder& SQueryPool::Order(int32_t i)
{
    CStaticOrder* order = reinterpret_cast<CStaticOrder*>(m_aauOrders[i]);
    if (!m_auOrderBuilt[i])
    {
        // Constructing a second time would reset the count and the in-use flag of an order
        // somebody holds, hence the built flag.
        new (order) CStaticOrder();
        m_auOrderBuilt[i] = 1;
    }
    return *order;
}

CStaticOrder* CreateOrder(const CStaticQuery& query, const CSortOrder& sort)
{
    SQueryPool& pool = GetQueryPool();
    for (int32_t i = 0; i < SQueryPool::kQueries; ++i)
    {
        CStaticOrder& order = pool.Order(i);
        if (!order.m_bInUse)
        {
            order.m_bInUse = 1;
            FillOrder(order, query, sort);
            return &order;
        }
    }
    return nullptr;
}

void ReleaseOrder(CStaticOrder* order)
{
    if (order) order->m_bInUse = 0;
}
