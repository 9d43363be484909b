// The shared node pool and the list operations of the online code's linked lists.
#include "online/net/LinkedList.h"

namespace linked
{
namespace
{
// Hands out fixed-size slots for list nodes and keeps the links, order and cursor of the lists
// built from them. Typed lists place a node in a slot from AllocateSlot and link it through one of
// the Link functions, which end in LinkBefore. Remove and Clear go the other way, through
// FreeNode, back to the ring. All lists share the pool, so one long list can leave the others
// without nodes.
struct SNodePool
{
    alignas(CLinkedNodeBase) unsigned char m_aSlots[kPoolNodes][kSlotSize];
    bool m_abInUse[kPoolNodes];
    uint16_t m_auRing[kPoolNodes]; // free indices, first in first out
    uint32_t m_uHead = 0;
    uint32_t m_uTail = 0;
    uint32_t m_uFree = 0;
    uint32_t m_uInUse = 0;

    SNodePool()
    {
        for (uint32_t i = 0; i < kPoolNodes; ++i)
        {
            m_abInUse[i] = false;
            m_auRing[i] = uint16_t(i);
        }
        // Head and tail are both 0 when the ring is full and also when it is empty, so this count
        // is what tells the two apart.
        m_uFree = kPoolNodes;
    }
};

// Built on first use and never released, so that lists destroyed at exit still find it.
SNodePool& Pool()
{
    static SNodePool* s_pool = new SNodePool;
    return *s_pool;
}
} // namespace

void* AllocateSlot()
{
    SNodePool& pool = Pool();
    if (pool.m_uFree == 0) return nullptr;
    const uint16_t index = pool.m_auRing[pool.m_uHead];
    pool.m_uHead = (pool.m_uHead + 1) % kPoolNodes;
    --pool.m_uFree;
    pool.m_abInUse[index] = true;
    ++pool.m_uInUse;
    return pool.m_aSlots[index];
}

void FreeSlot(void* slot)
{
    SNodePool& pool = Pool();
    const unsigned char* p = static_cast<const unsigned char*>(slot);
    const unsigned char* base = &pool.m_aSlots[0][0];
    if (p < base || p >= base + sizeof(pool.m_aSlots)) return;
    // The division rounds down, so an address inside a slot also yields that slot's index.
    const uint32_t index = uint32_t(p - base) / kSlotSize;
    // A slot that is already free is ignored; putting its index in the ring twice would give two
    // nodes the same storage.
    if (!pool.m_abInUse[index]) return;
    pool.m_abInUse[index] = false;
    --pool.m_uInUse;
    pool.m_auRing[pool.m_uTail] = uint16_t(index);
    pool.m_uTail = (pool.m_uTail + 1) % kPoolNodes;
    ++pool.m_uFree;
}

uint32_t NodesInUse()
{
    return Pool().m_uInUse;
}

void FreeNode(CLinkedNodeBase* node)
{
    if (!node) return;
    node->~CLinkedNodeBase();
    FreeSlot(node);
}

void LinkBefore(SListHead& list, CLinkedNodeBase* before, CLinkedNodeBase* node)
{
    node->m_pNext = before;
    node->m_pPrev = before ? before->m_pPrev : list.m_pLast;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node;
    else
        list.m_pFirst = node;
    if (before)
        before->m_pPrev = node;
    else
        list.m_pLast = node;
    ++list.m_uCount;
}

void LinkTail(SListHead& list, CLinkedNodeBase* node)
{
    LinkBefore(list, nullptr, node);
}

void LinkAscending(SListHead& list, CLinkedNodeBase* node)
{
    CLinkedNodeBase* at = list.m_pFirst;
    // Equal keys are passed, so they keep their insertion order, and so are kSkipKey nodes
    // wherever they stand: with 2, kSkipKey, 4 in the list, key 3 goes before 4.
    while (at && (at->m_uKey == kSkipKey || at->m_uKey <= node->m_uKey))
        at = at->m_pNext;
    LinkBefore(list, at, node);
}

void LinkDescending(SListHead& list, CLinkedNodeBase* node)
{
    CLinkedNodeBase* at = list.m_pFirst;
    while (at && at->m_uKey >= node->m_uKey)
        at = at->m_pNext;
    LinkBefore(list, at, node);
}

bool FindUniqueAscending(const SListHead& list, uint32_t key, CLinkedNodeBase*& before)
{
    CLinkedNodeBase* at = list.m_pFirst;
    // Stops at the first larger key, so the list must be ascending. With 2, 5, 9, key 5 returns
    // false, key 6 gives the node of 9 and key 12 gives null, the tail.
    while (at && at->m_uKey <= key)
    {
        if (at->m_uKey == key) return false;
        at = at->m_pNext;
    }
    before = at;
    return true;
}

bool Remove(SListHead& list, CLinkedNodeBase* node)
{
    if (!node) return false;
    // Moves a walk past the node it would have returned next, before that node is freed.
    if (list.m_pCursor == node) list.m_pCursor = node->m_pNext;
    --list.m_uCount;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        list.m_pFirst = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        list.m_pLast = node->m_pPrev;
    FreeNode(node);
    return true;
}

CLinkedNodeBase* FindElement(const SListHead& list, const void* element)
{
    for (CLinkedNodeBase* at = list.m_pFirst; at; at = at->m_pNext)
        if (at->m_pElement == element) return at;
    return nullptr;
}

CLinkedNodeBase* FindKey(const SListHead& list, uint32_t key)
{
    for (CLinkedNodeBase* at = list.m_pFirst; at; at = at->m_pNext)
        if (at->m_uKey == key) return at;
    return nullptr;
}

void Clear(SListHead& list)
{
    CLinkedNodeBase* at = list.m_pFirst;
    while (at)
    {
        CLinkedNodeBase* next = at->m_pNext;
        FreeNode(at);
        at = next;
    }
    list = SListHead{};
}

CLinkedNodeBase* First(SListHead& list)
{
    if (list.m_uCount == 0) return nullptr;
    // The cursor runs one node ahead, so the node just returned may be removed. There is one
    // cursor per list: a second walk started inside the first takes it over.
    list.m_pCursor = list.m_pFirst->m_pNext;
    return list.m_pFirst;
}

CLinkedNodeBase* Next(SListHead& list)
{
    CLinkedNodeBase* at = list.m_pCursor;
    if (at) list.m_pCursor = at->m_pNext;
    return at;
}
} // namespace linked
