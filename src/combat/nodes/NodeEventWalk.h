// The walk over a node's event list shared by the node's parse and its precache.
#pragma once
#include <cstdint>

#include "combat/events/CombatEventPool.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"

// Calls the function for each event of the node's list in order, as GetFirstEvent and
// GetNextEvent walk it: link by link, up to the first link or event missing from its pool,
// the link a step stands on read again after the function. The pools are found once.
template <class F> void ForEachNodeEvent(const CCombatNode& node, F&& function)
{
    int32_t at = node.GetFirstLink();
    EventLinkPool* links = at != -1 ? GetEventLinkPool() : nullptr;
    if (!links) return;
    const CombatEventPool& events = GetCombatStyles().GetEventPool();
    for (const SEventLink* link = links->Get(uint32_t(at)); link;)
    {
        CCombatNodeEvent* event = GetCombatEvent(events, link->m_uEventHandle);
        if (!event) return;
        function(event);
        link = links->Get(uint32_t(at));
        if (!link || link->m_iNext == -1) return;
        at = link->m_iNext;
        link = links->Get(uint32_t(at));
    }
}
