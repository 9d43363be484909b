// Fuzz target of the fight-style loader: bytes that load as binary XML are read as a
// style (thousands of moves, long names, inherit chains, fallback and chain cycles), its
// nodes walked along their fallbacks and chains, and the style released; every node,
// record, link and event taken must be given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "combat/events/CombatEventPool.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/data/XmlbDocument.h"

namespace
{
void Walk(const CFightStyle& style, const CCombatNode* node)
{
    // Fallbacks and chains may form cycles in the data: the walk is bounded.
    for (int32_t step = 0; node && step < 16; ++step)
    {
        for (int32_t action = 0; action < kChainActions; ++action)
            style.FindNode(*node->GetChain(action));
        for (int32_t i = 0; CCombatNodeEvent* event = node->GetEvent(i); ++i)
            if (event->GetOwner() != node) abort();
        node = style.FindNode(*node->GetFallback());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    XmlbDocument document;
    if (!document.LoadFromMemory("fuzz", data, int32_t(size))) return 0;
    CCombatStyles& styles = GetCombatStyles();
    const int32_t events = styles.GetEventPool().GetUsedCount();
    const int32_t links = GetEventLinkPool() ? GetEventLinkPool()->GetUsedCount() : 0;
    {
        CFightStyle style;
        ParseFightStyleDocument(&style, document);
        const CFightStyleNodeIndex& index = GetNodeIndex();
        for (uint32_t at = index.begin(); at != quib::null_index; at = index.next(at))
            if (index.key(at).m_pStyle == &style) Walk(style, GetCombatNodeAt(index.value(at)));
        int32_t damageClass;
        style.IsHeavy(damageClass);
        style.Precache(false);
        style.Precache(true);
    }
    if (GetCombatNodesUsed() != 0 || GetCombatNodeExtrasUsed() != 0 || GetChainRecordsUsed() != 0) abort();
    if (styles.GetEventPool().GetUsedCount() != events) abort();
    if (GetEventLinkPool() && GetEventLinkPool()->GetUsedCount() != links) abort();
    return 0;
}
