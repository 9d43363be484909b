// The resource record tables: entries held in freed slots and past them stay found,
// counted and released by group, also once the table has been full.
#include <gtest/gtest.h>
#include <string>

#include "render/ResourceCaches.h"

namespace
{
class CSmallRecords : public CResourceRecords<4>
{
  public:
    using CResourceRecordCache::Hold;
};
} // namespace

TEST(ResourceRecords, FreedSlotsAndLaterSlotsStayFound)
{
    CSmallRecords records;
    EXPECT_EQ(records.Find("a", 12), nullptr);
    EXPECT_EQ(records.GetCount(), 0);
    const uint32_t a = records.Hold("a", 12, 0), b = records.Hold("b", 4, 0), c = records.Hold("c", 12, 0);
    ASSERT_TRUE(a && b && c);
    records.ReleaseHandle(b, 4);
    // The freed slot takes the next entry; the entry after it is still found.
    const uint32_t d = records.Hold("d", 4, 0);
    EXPECT_EQ(d & 0xFF, b & 0xFF);
    ASSERT_NE(records.Find("c", 12), nullptr);
    EXPECT_EQ(records.Find("c", 12)->m_uHandle, c);
    EXPECT_EQ(records.Hold("c", 12, 0), c);
    EXPECT_EQ(records.GetCount(12), 2);

    // A full table refuses a fifth name; every entry is found and released by its group.
    ASSERT_NE(records.Hold("e", 3, 0), 0u);
    EXPECT_EQ(records.Hold("f", 12, 0), 0u);
    EXPECT_EQ(records.GetCount(), 4);
    EXPECT_NE(records.Find("e", 12), nullptr); // group 3 is found from any group
    EXPECT_NE(records.FindInAnyGroup("d"), nullptr);
    records.ReleaseGroup(12);
    EXPECT_EQ(records.Find("a", 12), nullptr);
    EXPECT_EQ(records.Find("c", 12), nullptr);
    EXPECT_EQ(records.GetCount(), 2);
    records.ReleaseGroup(4);
    records.ReleaseGroup(3);
    EXPECT_EQ(records.GetCount(), 0);
    EXPECT_EQ(records.FindInAnyGroup("e"), nullptr);
}
