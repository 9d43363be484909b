// The fixed pools of combat events: 2,000 slots of 128 bytes in which the factory builds
// an event of the class its keyword names, addressed by generation-tested handles, and
// the program's one pool of node event links.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "combat/events/CombatNodeEvent.h"
#include "core/HandlePool.h"

inline constexpr uint32_t kCombatEventPoolSize = 2000;
inline constexpr uint32_t kEventLinkPoolSize = 2000;
// The pool of a template collection: a collection holds at most 100 templates and makes one
// event at a time beside them, which it keeps or frees at once (see CEventTemplates).
inline constexpr uint32_t kTemplateEventPoolSize = 128;

template <uint32_t N> class TCombatEventPool;
template <uint32_t N> void InitEventPool(TCombatEventPool<N>& pool);
template <uint32_t N> uint32_t CreateCombatEvent(TCombatEventPool<N>& pool, const char* keyword);
template <uint32_t N>
uint32_t CreateCombatEventStamped(TCombatEventPool<N>& pool, const char* keyword, handle_str<3> stamp);
template <uint32_t N> bool FreeCombatEvent(TCombatEventPool<N>& pool, uint32_t handle);

// N slots. Handles are generation × (N rounded up to a power of two) + slot index; free
// slots are reused first in, first out.
// Beside the slots it keeps each slot's handle while it is taken (kFreeSlot while free), so
// that a lookup is one mask, one bound and one compare. Only the entries up to the highest
// slot ever taken are written: those above read as free, so that a pool's 8 KB of entries
// are not all written (nor their pages backed) for the few events most pools hold.
template <uint32_t N> class TCombatEventPool
{
  public:
    using Pool = CHandlePool<CCombatNodeEvent, N, kCombatEventSlotSize, alignof(std::max_align_t)>;
    static constexpr uint32_t kFreeSlot = 0xFFFFFFFFu;

    TCombatEventPool() { ForgetLive(); }

    const Pool& GetSlots() const { return m_slots; }
    bool IsFull() const { return m_slots.IsFull(); }
    int32_t GetUsedCount() const { return m_slots.GetUsedCount(); }

    // The event of a live handle, or null.
    CCombatNodeEvent* Find(uint32_t handle) const
    {
        // Entries at or above the mark are free, and the mark stays within the capacity.
        const uint32_t index = handle & Pool::kMask;
        if (index >= m_uWritten || Live()[index] != handle) [[unlikely]]
            return nullptr;
        const unsigned char* first = reinterpret_cast<const unsigned char*>(m_slots.Object(0));
        return std::launder(reinterpret_cast<CCombatNodeEvent*>(
            const_cast<unsigned char*>(first + size_t(index) * kCombatEventSlotSize)));
    }

  private:
    template <uint32_t M> friend void InitEventPool(TCombatEventPool<M>& pool);
    template <uint32_t M> friend uint32_t CreateCombatEvent(TCombatEventPool<M>& pool, const char* keyword);
    template <uint32_t M>
    friend uint32_t CreateCombatEventStamped(TCombatEventPool<M>& pool, const char* keyword, handle_str<3> stamp);
    template <uint32_t M> friend bool FreeCombatEvent(TCombatEventPool<M>& pool, uint32_t handle);
    friend class CEventTemplates;

    void ForgetLive() { m_uWritten = 0; }
    // The event of the keyword's class, stamped with the keyword or the handle given.
    template <class Stamp> uint32_t Create(const char* keyword, Stamp stamp);
    // Records the handle of a slot just taken, marking the entries it passes over free.
    void SetLive(uint32_t index, uint32_t handle)
    {
        uint32_t* live = Live();
        for (; m_uWritten <= index; ++m_uWritten)
            live[m_uWritten] = kFreeSlot;
        live[index] = handle;
    }

    // A small pool keeps its entries ahead of the slots, so that the few it writes share a
    // page with the pool's counters, its first handles and its first slots; a large one
    // keeps them after the slots, where its counters and first handles fill a page already.
    static constexpr bool kLiveFirst = N <= 256;
    struct SLive
    {
        uint32_t m_au[Pool::kMask + 1];
    };
    struct SNoLive
    {
    };
    uint32_t* Live()
    {
        if constexpr (kLiveFirst)
            return m_front.m_au;
        else
            return m_back.m_au;
    }
    const uint32_t* Live() const { return const_cast<TCombatEventPool*>(this)->Live(); }

    // Entries below m_uWritten are written; the rest are free whatever they hold. The mark
    // comes first, beside the pool's own counters.
    uint32_t m_uWritten = 0;
    [[no_unique_address]] std::conditional_t<kLiveFirst, SLive, SNoLive> m_front;
    Pool m_slots;
    [[no_unique_address]] std::conditional_t<kLiveFirst, SNoLive, SLive> m_back;
};

// The style registry's pool, of every node's events.
using CombatEventPool = TCombatEventPool<kCombatEventPoolSize>;
// A template collection's pool.
using TemplateEventPool = TCombatEventPool<kTemplateEventPoolSize>;

// Empties the pool: every slot free in ascending order, generation 1. Events still in it
// are destroyed first.
template <uint32_t N> void InitEventPool(TCombatEventPool<N>& pool);
// A new event of the keyword's class (compared in full, ignoring case) with its type
// keyword stamped as given; 0 when the pool is full or the keyword is unknown (its slot
// goes back to the end of the free ring).
template <uint32_t N> uint32_t CreateCombatEvent(TCombatEventPool<N>& pool, const char* keyword);
// The same for an event about to copy another of the keyword (CopyFrom takes its type
// keyword too): `stamp`, that event's keyword, is stamped instead of the keyword interned
// once more.
template <uint32_t N>
uint32_t CreateCombatEventStamped(TCombatEventPool<N>& pool, const char* keyword, handle_str<3> stamp);
// The event of a live handle, or null: one mask, one compare and one bit test.
template <uint32_t N> inline CCombatNodeEvent* GetCombatEvent(const TCombatEventPool<N>& pool, uint32_t handle)
{
    return pool.Find(handle);
}
// Destroys the event and frees its slot; false for a handle that names no live event.
template <uint32_t N> bool FreeCombatEvent(TCombatEventPool<N>& pool, uint32_t handle);

// Made in CombatEventPool.cpp for the two pools.
#define QZT_EVENT_POOL_FUNCTIONS(N)                                                                              \
    extern template void InitEventPool(TCombatEventPool<N>&);                                                  \
    extern template uint32_t CreateCombatEvent(TCombatEventPool<N>&, const char*);                             \
    extern template uint32_t CreateCombatEventStamped(TCombatEventPool<N>&, const char*, handle_str<3>);       \
    extern template bool FreeCombatEvent(TCombatEventPool<N>&, uint32_t);
QZT_EVENT_POOL_FUNCTIONS(kCombatEventPoolSize)
QZT_EVENT_POOL_FUNCTIONS(kTemplateEventPoolSize)
#undef QZT_EVENT_POOL_FUNCTIONS

// The kind a keyword makes, or false when the table does not hold it.
bool LookupEventKeyword(const char* keyword, EEventKind& kind);
// The keyword of table row i (0..94), or null.
const char* GetEventKeyword(int32_t row);
inline constexpr int32_t kEventKeywordCount = 95;

// One entry of a node's event list: an event of the style registry's pool and the next link.
struct SEventLink
{
    uint32_t m_uEventHandle = 0xFFFFFFFFu;
    int32_t m_iNext = -1;
};

class EventLinkPool
{
  public:
    using Pool = CHandlePool<SEventLink, kEventLinkPoolSize>;

    // A new link's handle, or 0 when the pool is full.
    uint32_t Take(uint32_t eventHandle);
    SEventLink* Get(uint32_t handle) const { return m_links.Find(handle); }
    bool Free(uint32_t handle);
    bool IsFull() const { return m_links.IsFull(); }
    int32_t GetUsedCount() const { return m_links.GetUsedCount(); }
    void Reset() { m_links.Reset(); }

  private:
    Pool m_links;
};

void InitEventLinkPool(EventLinkPool& pool);
// The program's link pool, made on first use with the other node pools
// (combat/nodes/CombatNode.cpp) and released with them; null when its memory cannot be had.
EventLinkPool* GetEventLinkPool();
