// The pooled lists: ordered inserts, the unique insert, the shared pool's limit and its
// first-in-first-out reuse, and a cursor walk that removes the node it stands on.
#include <gtest/gtest.h>

#include <vector>

#include "online/net/LinkedList.h"

namespace
{
struct SItem
{
    int m_iValue;
};

// Follows the node links instead of FirstElement and NextElement, so it checks the links
// themselves. An empty list gives an empty vector.
std::vector<uint32_t> Keys(CLinkedList<SItem>& list)
{
    std::vector<uint32_t> keys;
    for (auto* node = list.Head(); node; node = node->Next())
        keys.push_back(node->m_uKey);
    return keys;
}

enum class EInsert
{
    kAscending,
    kDescending,
    kUnique
};
} // namespace

TEST(LinkedListTest, OrderedInsertsGiveTheirOrders)
{
    // The key an ascending insert passes over: 5 put into kSkip, kSkip, 3, 7 lands between 3 and
    // 7, although kSkip is larger than 5 as an unsigned number.
    constexpr uint32_t kSkip = 0xFFFFFFFFu;
    struct SCase
    {
        const char* what;
        EInsert how;
        std::vector<uint32_t> before;
        uint32_t key;
        bool accepted;
        std::vector<uint32_t> after;
    };
    // The before keys stand in insertion order, the after keys in list order: 5, 3, 5 builds 3, 5,
    // 5, and 4 then goes ahead of the first 5. The descending row would expose a signed
    // comparison, since kSkip - 1 read as signed is -2 and would end up behind 5.
    const SCase cases[] = {
        {"ascending into 3 5 5 keeps arrival order", EInsert::kAscending, {5, 3, 5}, 4, true, {3, 4, 5, 5}},
        {"ascending passes the skipped keys",
         EInsert::kAscending,
         {kSkip, kSkip, 3, 7},
         5,
         true,
         {kSkip, kSkip, 3, 5, 7}},
        {"ascending before the first larger key", EInsert::kAscending, {kSkip, 3}, 1, true, {kSkip, 1, 3}},
        {"descending, unsigned, equal keys in arrival order",
         EInsert::kDescending,
         {5, 0x7fffffff, kSkip - 1},
         0x7fffffff,
         true,
         {kSkip - 1, 0x7fffffff, 0x7fffffff, 5}},
        {"unique refuses a key already there", EInsert::kUnique, {2, 4, 6}, 4, false, {2, 4, 6}},
        {"unique takes a new key in order", EInsert::kUnique, {2, 4, 6}, 5, true, {2, 4, 5, 6}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Holds the starting elements plus the one under test, so a case can have at most seven
        // starting keys.
        SItem items[8] = {};
        CLinkedList<SItem> list;
        int i = 0;
        // The starting lists are built with the same kind of insert (skipped keys at the
        // head with an append, which is what an ascending insert of them gives too).
        for (uint32_t key : c.before)
        {
            // Unique cases are also built with the plain ascending insert, so only the insert
            // under test can refuse a key.
            if (c.how == EInsert::kDescending)
                list.InsertDescending(&items[i++], key);
            else
                list.InsertAscending(&items[i++], key);
        }
        // Read after the starting list is built, and compared as a difference, because the pool is
        // shared with other lists.
        const uint32_t inUse = linked::NodesInUse();
        CLinkedNode<SItem>* node = nullptr;
        switch (c.how)
        {
        case EInsert::kAscending:
            node = list.InsertAscending(&items[i], c.key);
            break;
        case EInsert::kDescending:
            node = list.InsertDescending(&items[i], c.key);
            break;
        case EInsert::kUnique:
            node = list.InsertUniqueAscending(&items[i], c.key);
            break;
        }
        EXPECT_EQ(node != nullptr, c.accepted);
        EXPECT_EQ(linked::NodesInUse(), inUse + (c.accepted ? 1 : 0)) << "a refusal allocates nothing";
        EXPECT_EQ(Keys(list), c.after);
        EXPECT_EQ(list.Count(), c.after.size());
    }
}

TEST(LinkedListTest, TheEqualKeysOfAnAscendingInsertKeepTheirArrivalOrder)
{
    SItem items[4] = {{1}, {2}, {3}, {4}};
    CLinkedList<SItem> list;
    // The values number the arrivals, so the two elements with key 5 can be told apart, which
    // their keys alone would not allow.
    for (int i = 0; i < 4; ++i)
        list.InsertAscending(&items[i], std::vector<uint32_t>{5, 3, 5, 4}[size_t(i)]);
    std::vector<int> values;
    for (SItem* item = list.FirstElement(); item; item = list.NextElement())
        values.push_back(item->m_iValue);
    EXPECT_EQ(values, (std::vector<int>{2, 4, 1, 3})) << "3, 4, the first 5, the second 5";
}

TEST(LinkedListTest, The651stAllocationIsRefusedUntilANodeIsFreed)
{
    std::vector<CLinkedNode<SItem>*> taken;
    while (linked::NodesInUse() < linked::kPoolNodes)
    {
        CLinkedNode<SItem>* node = linked::Allocate<SItem>();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_uKey, 0u);
        EXPECT_EQ(node->m_pNext, nullptr);
        taken.push_back(node);
    }
    EXPECT_EQ(linked::Allocate<SItem>(), nullptr);
    CLinkedList<SItem> list;
    SItem item{};
    EXPECT_EQ(list.Append(&item, 1), nullptr) << "a full pool refuses every insert";

    // Freed nodes come back in the order they were freed.
    CLinkedNodeBase* first = taken[10];
    CLinkedNodeBase* second = taken[3];
    linked::FreeNode(first);
    linked::FreeNode(second);
    // The higher index goes first, because erasing index 3 would move the node at 10 down to 9.
    // Both leave the vector so that the final loop does not free them twice.
    taken.erase(taken.begin() + 10);
    taken.erase(taken.begin() + 3);
    // The pool was full, so the two freed nodes are the only ones to be had. A last-in-first-out
    // pool would hand out second here.
    CLinkedNode<SItem>* again = linked::Allocate<SItem>();
    EXPECT_EQ(static_cast<CLinkedNodeBase*>(again), first);
    CLinkedNode<SItem>* then = linked::Allocate<SItem>();
    EXPECT_EQ(static_cast<CLinkedNodeBase*>(then), second);
    taken.push_back(again);
    taken.push_back(then);
    // The pool outlives this test, so every node taken has to go back for the tests that follow.
    for (CLinkedNode<SItem>* node : taken)
        linked::FreeNode(node);
}

TEST(LinkedListTest, RemovingTheCursorNodeDuringAWalkGoesOnWithTheNext)
{
    SItem items[5] = {{0}, {1}, {2}, {3}, {4}};
    CLinkedList<SItem> list;
    for (SItem& item : items)
        list.Append(&item, uint32_t(item.m_iValue));
    std::vector<int> walked;
    for (SItem* item = list.FirstElement(); item; item = list.NextElement())
    {
        walked.push_back(item->m_iValue);
        // While element 1 is being handled, the cursor already stands on element 2. Removing that
        // one has to move the cursor on to 3, or the walk would follow a freed node. Removing 3
        // while it is current leaves the cursor on 4.
        if (item->m_iValue == 1)
        {
            EXPECT_TRUE(list.RemoveElement(&items[2])) << "the cursor node itself";
        }
        if (item->m_iValue == 3)
        {
            EXPECT_TRUE(list.RemoveElement(item)) << "the current node";
        }
    }
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(Keys(list), (std::vector<uint32_t>{0, 1, 4}));
    EXPECT_FALSE(list.Remove(nullptr));
    // Two of the five nodes are already gone, so clearing gives back the remaining three.
    const uint32_t inUse = linked::NodesInUse();
    list.Clear();
    EXPECT_EQ(linked::NodesInUse(), inUse - 3);
    EXPECT_EQ(list.First(), nullptr);
}
