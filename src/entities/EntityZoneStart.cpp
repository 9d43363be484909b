// The zone-start passes: once a zone has loaded, every entity hears of it three times, so
// that a kind can first settle itself, then look at the others, then act on what it found.
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/Entity.h"
#include "entities/World.h"

void RunZoneStartPasses()
{
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        CStaticQuery* query = CreateQueryOfClassName("ent");
        if (!query) continue;
        // Handles, not pointers: an entity that an earlier one's hook removed is skipped.
        uint32_t handles[CStaticOrder::kMaxEntries];
        int32_t count = 0;
        CSortOrder slotOrder;
        if (CStaticOrder* order = CreateOrder(*query, slotOrder))
        {
            for (int32_t i = 0; i < order->GetCount() && count < CStaticOrder::kMaxEntries; ++i)
                if (CEntity* entity = order->GetEntity(i)) handles[count++] = entity->GetHandle();
            ReleaseOrder(order);
        }
        ReleaseQuery(query);
        for (int32_t i = 0; i < count; ++i)
            if (CEntity* entity = GetEntity(handles[i])) entity->OnZoneStart(pass);
    }
}
