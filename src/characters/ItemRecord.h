// The equipped-item handle of a hero's stat data and the 76-byte saved form of an item
// instance as the stat data stores it.
#pragma once
#include <cstdint>
#include <cstring>

class CInventorySystem;

// A pooled item-instance handle and the pool that owns it.
struct SItemHandle
{
    uint32_t m_uHandle = 0;
    CInventorySystem* m_pPool = nullptr;

    bool IsValid() const;
    friend bool operator==(const SItemHandle& a, const SItemHandle& b) { return a.m_uHandle == b.m_uHandle; }
};

// Price, type index, one byte, then eight (enhancement index, roll) pairs.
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
    int32_t GetTypeIndex() const
    {
        int32_t type;
        std::memcpy(&type, m_au + 4, 4);
        return type;
    }
    // Whether the record names an item type the inventory knows.
    bool DescribesItem() const;
};
static_assert(sizeof(SItemSaveRecord) == 76);
