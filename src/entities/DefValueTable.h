// The definitions' values keyed by (definition name, key name) handle pairs: entries kept in
// the order they were stored, found through an open-addressed index of entry numbers. A
// lookup is one hash and, mostly, one compare; nothing needs the pairs in order.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/HandleStr.h"
#include "quib/tree.h"

// Storage that is all zero bytes, as a fresh zeroed block is.
struct SZeroedStorage
{
};

template <int N> class CDefValueTable
{
    static_assert(N > 0 && N < 65535, "entry numbers fit the index's 16 bits");

  public:
    // At least twice as many index slots as entries, so probe runs stay short.
    static constexpr uint32_t kIndexBits = [] {
        uint32_t bits = 1;
        while ((1u << bits) < 2u * N) ++bits;
        return bits;
    }();
    static constexpr uint32_t kIndexSlots = 1u << kIndexBits;

    // Only the index is cleared: an entry is written when it is taken.
    CDefValueTable()
    {
        std::memset(m_auIndex, 0, sizeof(m_auIndex));
        m_iCount = 0;
    }
    // On storage that is zero already nothing needs clearing: the index's pages are left
    // untouched until values go in.
    explicit CDefValueTable(SZeroedStorage) : m_iCount(0) {}

    int32_t size() const { return m_iCount; }
    bool full() const { return m_iCount >= N; }

    void clear()
    {
        // Entries are only ever added, so an empty table's index is clear already.
        if (m_iCount == 0) return;
        std::memset(m_auIndex, 0, sizeof(m_auIndex));
        m_iCount = 0;
    }

    // The entry of the pair, or quib::null_index.
    uint32_t find(handle_str<3> def, handle_str<3> key) const
    {
        for (uint32_t slot = Slot(def, key);; slot = (slot + 1) & (kIndexSlots - 1))
        {
            const uint32_t entry = m_auIndex[slot];
            if (!entry) return quib::null_index;
            const SEntry& e = m_aEntries[entry - 1];
            if (e.m_uDef == def.value() && e.m_uKey == key.value()) return entry - 1;
        }
    }

    // The new entry holding the value; quib::null_index (table unchanged) when the pair is
    // present or the table is full.
    uint32_t insert(handle_str<3> def, handle_str<3> key, handle_str<3> value)
    {
        uint32_t slot = Slot(def, key);
        for (;; slot = (slot + 1) & (kIndexSlots - 1))
        {
            const uint32_t entry = m_auIndex[slot];
            if (!entry) break;
            const SEntry& e = m_aEntries[entry - 1];
            if (e.m_uDef == def.value() && e.m_uKey == key.value()) return quib::null_index;
        }
        if (full()) return quib::null_index;
        const uint32_t at = static_cast<uint32_t>(m_iCount++);
        m_aEntries[at] = {def.value(), key.value(), value.value()};
        m_auIndex[slot] = static_cast<uint16_t>(at + 1);
        return at;
    }

    // The value of an entry find or insert returned.
    handle_str<3> value(uint32_t at) const { return handle_str<3>::FromValue(m_aEntries[at].m_uValue); }
    void set_value(uint32_t at, handle_str<3> value) { m_aEntries[at].m_uValue = value.value(); }

  private:
    struct SEntry
    {
        uint32_t m_uDef;
        uint32_t m_uKey;
        uint32_t m_uValue;
    };

    static uint32_t Slot(handle_str<3> def, handle_str<3> key)
    {
        const uint64_t pair = (uint64_t(def.value()) << 32) | key.value();
        return static_cast<uint32_t>((pair * 0x9E3779B97F4A7C15ull) >> (64 - kIndexBits));
    }

    SEntry m_aEntries[N];
    uint16_t m_auIndex[kIndexSlots];
    int32_t m_iCount;
};
