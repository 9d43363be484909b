// The key-table rows of one document's attribute names, remembered by the names' pointers.
#pragma once
#include <cstdint>

// A document stores each distinct text once, so a name met again is the same pointer and
// its row is not searched for again. A memo must live no longer than the document whose
// names filled it, and be given only that document's names: another text at a pointer it
// holds would read the old row.
class CKeyRowMemo
{
  public:
    static constexpr int32_t kSlots = 64;

    // The name's row, found by find(name) when the slot of its pointer holds another.
    template <class Find> int32_t Row(const char* name, Find find)
    {
        if (!name) return find(name);
        const uint32_t slot =
            uint32_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 58);
        if (m_apNames[slot] == name) return m_aiRows[slot];
        const int32_t row = find(name);
        m_apNames[slot] = name;
        m_aiRows[slot] = int16_t(row);
        return row;
    }

  private:
    static_assert(kSlots == 64, "the slot is the top six bits of the hash");
    const char* m_apNames[kSlots] = {};
    int16_t m_aiRows[kSlots] = {};
};
