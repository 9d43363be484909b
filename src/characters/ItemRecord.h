// The equipped-item handle of a hero's stat data and the 76-byte saved form of an item
// instance as the stat data stores it.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/HandlePool.h"

class IItemInstance;

// A pooled item-instance handle and the pool that owns it.
using SItemHandle = pool_handle_template<IItemInstance>;

// Two item handles are equal when handle and pool are, and both are valid or both not.
bool InventoryRefEquals(const SItemHandle& a, const SItemHandle& b);
inline bool operator==(const SItemHandle& a, const SItemHandle& b)
{
    return InventoryRefEquals(a, b);
}

// Price, type index, rare name, rare class and treasure indices, owner code, three zero
// bytes, then eight (enhancement index, roll) pairs: two prefixes, four base, two suffixes.
struct SItemSaveRecord
{
    static constexpr int32_t kBytes = 76;
    uint8_t m_au[kBytes];

    SItemSaveRecord() { MakeEmpty(); }
    void MakeEmpty()
    {
        std::memset(m_au, 0, sizeof(m_au));
        const int32_t none = -1;
        std::memcpy(m_au + 4, &none, 4);
        for (int32_t i = 0; i < 8; ++i)
            std::memcpy(m_au + 12 + 8 * i, &none, 4);
    }
    bool IsEmpty() const
    {
        SItemSaveRecord empty;
        return std::memcmp(m_au, empty.m_au, sizeof(m_au)) == 0;
    }
    // The item type index, 255 for none.
    int32_t GetTypeIndex() const { return m_au[4]; }
    // Whether the record names an item type the inventory knows.
    bool DescribesItem() const;
};
static_assert(sizeof(SItemSaveRecord) == 76);
