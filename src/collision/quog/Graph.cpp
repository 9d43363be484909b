// The open heap of the graph search, shared by every graph_vs instantiation.
#include "collision/quog/Graph.h"

#include <utility>

namespace quog
{
// Expects the rest of the heap to be in order, with only the entry at this position possibly too
// small for its place.
void HeapSiftUp(SSearchEntry* heap, int32_t* nodeToHeap, int32_t at)
{
    while (at > 0)
    {
        const int32_t parent = (at - 1) / 2;
        if (!(heap[parent].F() > heap[at].F())) break;
        std::swap(heap[parent], heap[at]);
        // Both moved entries need their map slots renewed, because the search finds a queued node
        // through the map when a cheaper way to it turns up.
        nodeToHeap[heap[at].m_iNode] = at;
        nodeToHeap[heap[parent].m_iNode] = parent;
        at = parent;
    }
}

void HeapSiftDown(SSearchEntry* heap, int32_t* nodeToHeap, int32_t count, int32_t at)
{
    for (;;)
    {
        const int32_t left = 2 * at + 1, right = left + 1;
        // No left child means a leaf.
        if (left >= count) return;
        int32_t child = left;
        if (right < count && heap[right].F() <= heap[left].F()) child = right;
        if (!(heap[at].F() > heap[child].F())) return;
        std::swap(heap[at], heap[child]);
        nodeToHeap[heap[at].m_iNode] = at;
        nodeToHeap[heap[child].m_iNode] = child;
        at = child;
    }
}
} // namespace quog
