// The side table of records by world slot: a slot's first request builds a fresh record,
// later requests give the same one, slots never share, records lie in the order slots
// first asked, and the table's end destroys what it built.
#include <gtest/gtest.h>

#include "actors/SlotSideTable.h"

namespace
{
int g_iDestroyed = 0;

struct SRecord
{
    uint32_t m_uOwner = 0;
    float m_fValue = 1.5f;
    uint32_t m_auWords[5] = {7, 7, 7, 7, 7};
    ~SRecord() { ++g_iDestroyed; }
};

TEST(SlotSideTable, SlotsKeepTheirOwnRecordsLaidOutInTheOrderTheyFirstAsk)
{
    g_iDestroyed = 0;
    {
        auto* table = new CSlotSideTable<SRecord, 256>();
        EXPECT_EQ(table->GetBuiltCount(), 0);
        const uint32_t order[] = {200, 3, 255, 0, 77};
        SRecord* records[5] = {};
        for (int i = 0; i < 5; ++i)
        {
            SRecord& record = table->At(order[i]);
            EXPECT_EQ(record.m_uOwner, 0u);
            EXPECT_EQ(record.m_fValue, 1.5f);
            EXPECT_EQ(record.m_auWords[4], 7u);
            record.m_uOwner = order[i] + 1;
            records[i] = &record;
            if (i > 0)
            {
                EXPECT_EQ(records[i], records[i - 1] + 1) << "records are packed in the order of asking";
            }
        }
        EXPECT_EQ(table->GetBuiltCount(), 5);
        // Asking again gives the same record with what was written; no new one is built.
        for (int i = 4; i >= 0; --i)
        {
            EXPECT_EQ(&table->At(order[i]), records[i]);
            EXPECT_EQ(table->At(order[i]).m_uOwner, order[i] + 1);
        }
        EXPECT_EQ(table->GetBuiltCount(), 5);
        // Every slot can have its own record.
        for (uint32_t slot = 0; slot < 256; ++slot)
            table->At(slot).m_fValue = float(slot);
        EXPECT_EQ(table->GetBuiltCount(), 256);
        for (uint32_t slot = 0; slot < 256; ++slot)
            EXPECT_EQ(table->At(slot).m_fValue, float(slot));
        EXPECT_EQ(g_iDestroyed, 0);
        delete table;
    }
    EXPECT_EQ(g_iDestroyed, 256);
}
} // namespace
