// Records kept beside the world's entities, one for each world slot, holding what the
// actor class has no room for. A slot's record is built the first time the slot asks for
// it, in the order slots ask, and the slot keeps that record for good: a zone's few actors
// then share a page or two of records, where records laid out by slot number would touch
// a fresh page for every few slots. Every slot has its own record, as before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/TouchForWrite.h"

// The alignment of a table: the smallest power of two holding its bookkeeping (a flag,
// the count and a number per slot), at most a page, and at least the records' own.
constexpr size_t SlotSideTableAlign(size_t recordAlign, int32_t slots)
{
    const size_t bookkeeping = 4 + 2 * size_t(slots);
    size_t align = 1;
    while (align < bookkeeping && align < 4096)
        align *= 2;
    return align > recordAlign ? align : recordAlign;
}

// The bookkeeping lies at the front, aligned so that it does not cross a page when it fits
// in one: At stores to it before it reads it (see At).
template <class T, int32_t N> class alignas(SlotSideTableAlign(alignof(T), N)) CSlotSideTable
{
    static_assert(N > 0 && N < 65536, "a record number fits 16 bits");

  public:
    constexpr CSlotSideTable() = default;
    ~CSlotSideTable()
    {
        for (int32_t i = int32_t(m_uBuilt) - 1; i >= 0; --i)
            Record(i).~T();
    }
    CSlotSideTable(const CSlotSideTable&) = delete;
    CSlotSideTable& operator=(const CSlotSideTable&) = delete;

    // The slot's record (slot below N), built as a fresh T when the slot first asks.
    T& At(uint32_t slot)
    {
        // The first touch of the bookkeeping is a store.
        TouchForWrite(m_bStored);
        uint16_t& number = m_auNumbers[slot];
        if (number == 0)
        {
            new (m_aStorage[m_uBuilt]) T();
            number = ++m_uBuilt;
        }
        return Record(number - 1);
    }
    // Records built so far.
    int32_t GetBuiltCount() const { return m_uBuilt; }

  private:
    T& Record(int32_t i) { return *std::launder(reinterpret_cast<T*>(m_aStorage[i])); }

    bool m_bStored = false;
    uint16_t m_uBuilt = 0;
    // The record number of each slot plus one; 0 while the slot has none.
    uint16_t m_auNumbers[N] = {};
    // Zero until a record is built; a table at namespace scope costs no start-up work.
    alignas(T) unsigned char m_aStorage[N][sizeof(T)] = {};
};
