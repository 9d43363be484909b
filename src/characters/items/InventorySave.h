// The inventory's block of the save stream: 29,412 little-endian bytes holding the item
// types' stack counts and dropped flags, the players' money, the key counts, the saved
// form of every pack item and the items lying in the world with their slots.
#pragma once
#include <cstdint>
#include <cstring>

#include "characters/ItemRecord.h"

// Keeps the inventory's saved state as raw bytes at fixed offsets, so the layout does not depend
// on struct padding. Multi-byte values are put together byte by byte, low byte first, while item
// records are copied whole at an offset from InventoryRecordAt or WorldRecordAt. Construction
// fills in the empty block. The accessors do not check their index, so callers stay within the
// counts declared here.
struct SInventorySaveBlock
{
    static constexpr int32_t kBytes = 29412;
    static constexpr int32_t kTypes = 100;
    static constexpr int32_t kInventoryRecords = 232;
    static constexpr int32_t kWorldRecords = 150;
    static constexpr int32_t kKeys = 6;
    // The offsets follow from the sizes: 100 types of two bytes end at 202, and four money values
    // fill 204 to 219. With 76-byte records, 228 + 232 * 76 gives 17860 and 18012 + 150 * 76 gives
    // 29412.
    static constexpr int32_t kTypeCountAt = 0, kTypeEntriesAt = 2, kMoneyAt = 204, kKeysAt = 220,
                             kInventoryCountAt = 226, kInventoryAt = 228, kWorldCountAt = 17860,
                             kWorldSlotsAt = 17861, kWorldAt = 18012;

    uint8_t m_au[kBytes];

    SInventorySaveBlock() { Clear(); }
    // The empty block: no types, no money, no records, every world slot number 150.
    void Clear()
    {
        std::memset(m_au, 0, sizeof(m_au));
        SItemSaveRecord empty;
        for (int32_t i = 0; i < kInventoryRecords; ++i)
            std::memcpy(m_au + kInventoryAt + i * SItemSaveRecord::kBytes, empty.m_au, SItemSaveRecord::kBytes);
        for (int32_t i = 0; i < kWorldRecords; ++i)
        {
            std::memcpy(m_au + kWorldAt + i * SItemSaveRecord::kBytes, empty.m_au, SItemSaveRecord::kBytes);
            // Valid slots run from 0 to 149, so 150 marks a record without a slot; zero would name
            // the first slot.
            m_au[kWorldSlotsAt + i] = 150;
        }
    }
    uint16_t GetTypeCount() const { return uint16_t(m_au[0] | m_au[1] << 8); }
    void SetTypeCount(uint16_t n)
    {
        m_au[0] = uint8_t(n);
        m_au[1] = uint8_t(n >> 8);
    }
    // One byte per type holds the count here, so 255 is the largest value that can be kept.
    uint8_t& TypeCount(int32_t type) { return m_au[kTypeEntriesAt + 2 * type]; }
    uint8_t& TypeDropped(int32_t type) { return m_au[kTypeEntriesAt + 2 * type + 1]; }
    uint32_t GetMoney(int32_t player) const
    {
        const uint8_t* p = m_au + kMoneyAt + 4 * player;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Money 0x01020304 is stored as 04 03 02 01, which GetMoney shifts back together.
    void SetMoney(int32_t player, uint32_t money)
    {
        uint8_t* p = m_au + kMoneyAt + 4 * player;
        for (int32_t i = 0; i < 4; ++i)
            p[i] = uint8_t(money >> (8 * i));
    }
    uint8_t& KeyCount(int32_t key) { return m_au[kKeysAt + key]; }
    uint8_t& InventoryCount() { return m_au[kInventoryCountAt]; }
    uint8_t& WorldCount() { return m_au[kWorldCountAt]; }
    uint8_t& WorldSlot(int32_t i) { return m_au[kWorldSlotsAt + i]; }
    void GetRecord(int32_t at, SItemSaveRecord& out) const
    {
        std::memcpy(out.m_au, m_au + at, SItemSaveRecord::kBytes);
    }
    void SetRecord(int32_t at, const SItemSaveRecord& record)
    {
        std::memcpy(m_au + at, record.m_au, SItemSaveRecord::kBytes);
    }
    static int32_t InventoryRecordAt(int32_t i) { return kInventoryAt + i * SItemSaveRecord::kBytes; }
    static int32_t WorldRecordAt(int32_t i) { return kWorldAt + i * SItemSaveRecord::kBytes; }
};
static_assert(sizeof(SInventorySaveBlock) == 29412);
