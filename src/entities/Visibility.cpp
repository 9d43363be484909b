// The entity visibility pass over the entity grid's tracked regions and entity queries.
#include "entities/Visibility.h"

#include <algorithm>

#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/Entity.h"
#include "entities/EntityGrid.h"
#include "entities/World.h"

namespace
{
// Calls SetVisible(visible) on every entity of the query, in slot order.
void SetVisibleAll(const CStaticQuery& query, bool visible)
{
    CSortOrder slotOrder;
    CStaticOrder* order = CreateOrder(query, slotOrder);
    // A null order means nothing is shown or hidden. Otherwise the order is released after the
    // walk, and an entry without an entity is passed over.
    if (!order) return;
    for (int32_t i = 0; i < order->GetCount(); ++i)
        if (CEntity* entity = order->GetEntity(i)) entity->SetVisible(visible);
    ReleaseOrder(order);
}
} // namespace

IEntityVisibility* GetEntityVisibility()
{
    static CEntityVisibility s_visibility;
    return &s_visibility;
}

// On each axis the box spans both the cube around the point ahead and the smaller cube around the
// camera. With the camera at the origin and a third row of (0, 1, 0), the point ahead is (0, -350,
// 0): x and z run from -550 to 550, y from -900 to 200.
SBox CEntityVisibility::NearBox(const Gap::Math::igMatrix44f& camera)
{
    const Gap::Math::igVec3f p = camera.getTranslation();
    const Gap::Math::igVec3f z = camera.getRow(2);
    const float a[3] = {p.x - kAhead * z.x, p.y - kAhead * z.y, p.z - kAhead * z.z};
    const float c[3] = {p.x, p.y, p.z};
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = std::min(a[i] - kAroundAhead, c[i] - kAroundCamera);
        hi[i] = std::max(a[i] + kAroundAhead, c[i] + kAroundCamera);
    }
    return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
}

// The margin keeps entities from flickering at the edge: with a near box from -550 to 550 on x,
// one at 700 keeps the state it had, and only past 950 does it count as gone.
SBox CEntityVisibility::WideBox(const SBox& b)
{
    const float m = kWideMargin;
    return {{b.m_vMin.x - m, b.m_vMin.y - m, b.m_vMin.z - m},
            {b.m_vMax.x + m, b.m_vMax.y + m, b.m_vMax.z + m}};
}

void CEntityVisibility::Update(const Gap::Math::igMatrix44f& camera)
{
    IEntityGrid* grid = GetEntityGrid();
    const SBox nearBox = NearBox(camera);
    // The region must be set before the query is narrowed by it below.
    grid->SetRegionBox(0, nearBox);
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return;

    // Show the culled ones that are not visible and are filed in the near box.
    query->CombineTypeBits(kQueryRemove, kFlagInView);
    query->CombineTypeBits(kQueryKeep, kFlagDistanceCull);
    query->CombineGridRegion(kQueryKeep, 0);
    SetVisibleAll(*query, true);

    grid->SetRegionBox(1, WideBox(nearBox));

    // Hide the visible culled ones that left the wide box.
    query->InitAll(0);
    query->CombineGridRegion(kQueryRemove, 1);
    query->CombineTypeBits(kQueryKeep, kFlagInView);
    query->CombineTypeBits(kQueryKeep, kFlagDistanceCull);
    SetVisibleAll(*query, false);

    // Send far smart-capable entities away.
    query->InitAll(0);
    query->CombineGridRegion(kQueryRemove, 1);
    query->CombineTypeBits(kQueryKeep, kFlagSmartEnt);
    CSortOrder slotOrder;
    if (CStaticOrder* order = CreateOrder(*query, slotOrder))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CEntity* entity = order->GetEntity(i);
            if (!entity) continue;
            const uint32_t handle = entity->GetHandle();
            // Taking region 1 away also leaves in entities that the grid does not hold at all.
            // Being unfiled says nothing of distance, so they are killed instead of being sent
            // away.
            if (!grid->IsFiled(&handle))
            {
                entity->Kill(false, false);
                continue;
            }
            entity->MakeSmart();
            SEntityFlags flags = entity->GetFlags();
            flags.Clear(kFlagSmartEnt);
            entity->SetFlagWords(flags);
            GetWorld()->RemoveEntity(handle);
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

// Clearing both regions drops the tracked boxes; the next Update sets them again and shows what
// lies in the near box. Entities without the distance-cull flag are not touched.
void CEntityVisibility::HideAll()
{
    IEntityGrid* grid = GetEntityGrid();
    grid->ClearRegion(0);
    grid->ClearRegion(1);
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagInView);
    query->CombineTypeBits(kQueryKeep, kFlagDistanceCull);
    SetVisibleAll(*query, false);
    ReleaseQuery(query);
}
