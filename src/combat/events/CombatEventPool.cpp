// The event factory over the 95-keyword table, the event pool's handle operations and the
// node event link pool.
#include "combat/events/CombatEventPool.h"

#include <cstring>
#include <new>
#include <string>

#include "combat/events/EventKeyTable.h"
#include "core/HandlePool.h"

namespace
{
using FConstruct = CCombatNodeEvent* (*)(void* slot);

template <class T> CCombatNodeEvent* Construct(void* slot)
{
    return new (slot) T();
}

struct SKeywordRow
{
    const char* m_pKeyword;
    EEventKind m_eKind;
    FConstruct m_pConstruct;
};

// Keyword rows only, in the table's order of comparison.
#define QZT_EVENT(keyword, cls, base) {keyword, EEventKind::cls, &Construct<cls>},
constexpr SKeywordRow kAllRows[] = {
#include "combat/events/EventClasses.def"
};
#undef QZT_EVENT
static_assert(sizeof(kAllRows) / sizeof(kAllRows[0]) == size_t(kEventKindCount - 1));

// The keywords in table order, and their index, made by the compiler.
constexpr auto kKeywords = KeyNamesOf<kEventKeywordCount>(kAllRows, &SKeywordRow::m_pKeyword);
constexpr TEventKeyTable<kEventKeywordCount> kKeywordTable(kKeywords.m_ap);

const SKeywordRow* FindRow(const char* keyword)
{
    const int32_t row = kKeywordTable.Find(kKeywords.m_ap, keyword);
    return row < 0 ? nullptr : &kAllRows[row];
}

// The keywords' lengths with their terminating zero.
constexpr auto kKeywordSizes = [] {
    struct SSizes
    {
        uint32_t m_au[kEventKeywordCount];
    } sizes{};
    for (int32_t i = 0; i < kEventKeywordCount; ++i)
        sizes.m_au[i] = uint32_t(std::char_traits<char>::length(kAllRows[i].m_pKeyword) + 1);
    return sizes;
}();

// The handle each keyword was last interned as, so that an event of a keyword spelled as
// listed is stamped without interning it again. A handle is used only while the pool holds
// the keyword at its slot in the pool's current generation, as interning would find it
// there; after the pool is emptied the keyword is interned afresh.
uint32_t g_auKeywordHandles[kEventKeywordCount] = {};

handle_str<3> ListedKeywordHandle(const SKeywordRow& row)
{
    const int32_t index = int32_t(&row - kAllRows);
    const uint32_t size = kKeywordSizes.m_au[index];
    const uint32_t cached = g_auKeywordHandles[index];
    if (cached && HandleNamesString(GetStringPool3(), cached, row.m_pKeyword, size))
        return handle_str<3>::FromValue(cached);
    const handle_str<3> interned(row.m_pKeyword);
    g_auKeywordHandles[index] = interned.value();
    return interned;
}

void StampKeyword(CCombatNodeEvent* event, const SKeywordRow& row, const char* keyword)
{
    // Only the listed spelling is kept: another case interns its own text.
    if (std::memcmp(keyword, row.m_pKeyword, kKeywordSizes.m_au[&row - kAllRows]) == 0)
        event->SetTypeKeyword(ListedKeywordHandle(row));
    else
        event->SetTypeKeyword(keyword);
}

void StampKeyword(CCombatNodeEvent* event, const SKeywordRow&, handle_str<3> stamp)
{
    event->SetTypeKeyword(stamp);
}
} // namespace

// The abstract placeholder bases are made by no keyword; they close the table.
static_assert(kEventKeywordCount == int32_t(sizeof(kAllRows) / sizeof(kAllRows[0])) - 4);

template <uint32_t N> void InitEventPool(TCombatEventPool<N>& pool)
{
    pool.m_slots.Reset();
    pool.ForgetLive();
}

template <uint32_t N> template <class Stamp> uint32_t TCombatEventPool<N>::Create(const char* keyword, Stamp stamp)
{
    Pool& slots = m_slots;
    if (slots.IsFull()) return 0;
    const int32_t index = slots.Take();
    if (index < 0) return 0;
    const SKeywordRow* row = FindRow(keyword);
    if (!row)
    {
        slots.Discard(index);
        return 0;
    }
    CCombatNodeEvent* event = row->m_pConstruct(slots.Slot(index));
    StampKeyword(event, *row, stamp);
    const uint32_t handle = slots.HandleAt(index);
    SetLive(uint32_t(index), handle);
    return handle;
}

template <uint32_t N> uint32_t CreateCombatEvent(TCombatEventPool<N>& pool, const char* keyword)
{
    return pool.Create(keyword, keyword);
}

template <uint32_t N>
uint32_t CreateCombatEventStamped(TCombatEventPool<N>& pool, const char* keyword, handle_str<3> stamp)
{
    return pool.Create(keyword, stamp);
}

template <uint32_t N> bool FreeCombatEvent(TCombatEventPool<N>& pool, uint32_t handle)
{
    if (!pool.Find(handle)) return false;
    const int32_t index = int32_t(handle & TCombatEventPool<N>::Pool::kMask);
    pool.Live()[index] = TCombatEventPool<N>::kFreeSlot;
    pool.m_slots.Release(index);
    return true;
}

#define QZT_EVENT_POOL_FUNCTIONS(N)                                                                              \
    template void InitEventPool(TCombatEventPool<N>&);                                                         \
    template uint32_t CreateCombatEvent(TCombatEventPool<N>&, const char*);                                    \
    template uint32_t CreateCombatEventStamped(TCombatEventPool<N>&, const char*, handle_str<3>);              \
    template bool FreeCombatEvent(TCombatEventPool<N>&, uint32_t);
QZT_EVENT_POOL_FUNCTIONS(kCombatEventPoolSize)
QZT_EVENT_POOL_FUNCTIONS(kTemplateEventPoolSize)
#undef QZT_EVENT_POOL_FUNCTIONS

bool LookupEventKeyword(const char* keyword, EEventKind& kind)
{
    const SKeywordRow* row = FindRow(keyword);
    if (!row) return false;
    kind = row->m_eKind;
    return true;
}

const char* GetEventKeyword(int32_t row)
{
    return row >= 0 && row < kEventKeywordCount ? kAllRows[row].m_pKeyword : nullptr;
}

uint32_t EventLinkPool::Take(uint32_t eventHandle)
{
    const int32_t index = m_links.Take();
    if (index < 0) return 0;
    SEventLink* link = new (m_links.Slot(index)) SEventLink();
    link->m_uEventHandle = eventHandle;
    return m_links.HandleAt(index);
}

bool EventLinkPool::Free(uint32_t handle)
{
    const int32_t index = m_links.IndexOfHandle(handle);
    if (index < 0) return false;
    m_links.Release(index);
    return true;
}

void InitEventLinkPool(EventLinkPool& pool)
{
    pool.Reset();
}
