// Pages taken ahead on the worker thread: exactly the pages asked are backed, contents
// stay what the owner writes, bad ranges back nothing, the worker stops and starts again,
// and the heap's free top is backed from where the next allocations take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "core/PageAhead.h"

namespace
{
const size_t kPage = size_t(sysconf(_SC_PAGESIZE));

// A fresh private mapping, unmapped at the end of the test.
struct SMapping
{
    explicit SMapping(size_t pages, int prot = PROT_READ | PROT_WRITE) : m_uBytes(pages * kPage)
    {
        void* at = mmap(nullptr, m_uBytes, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_pBase = at == MAP_FAILED ? nullptr : static_cast<unsigned char*>(at);
    }
    ~SMapping()
    {
        if (m_pBase) munmap(m_pBase, m_uBytes);
    }
    // Which pages are backed, one flag a page.
    std::vector<bool> Resident() const
    {
        std::vector<unsigned char> flags(m_uBytes / kPage);
        EXPECT_EQ(mincore(m_pBase, m_uBytes, flags.data()), 0);
        std::vector<bool> out(flags.size());
        for (size_t i = 0; i < flags.size(); ++i) out[i] = (flags[i] & 1) != 0;
        return out;
    }
    unsigned char* m_pBase;
    size_t m_uBytes;
};

bool ResidentPage(const void* at)
{
    unsigned char flag = 0;
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) & ~uintptr_t(kPage - 1));
    return mincore(page, kPage, &flag) == 0 && (flag & 1) != 0;
}

class PageAheadTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (!PageAheadSupported()) GTEST_SKIP() << "the system cannot back pages ahead";
        ResetPageAheadCounts();
    }
    void TearDown() override { StopPageAhead(); }
};
} // namespace

TEST_F(PageAheadTest, BacksTheWholePagesTheRangeTouchesAndNoOthers)
{
    struct SCase
    {
        size_t m_uOffset, m_uBytes; // the range asked, from the mapping's start
        size_t m_uFirst, m_uLast;   // the pages it touches
    };
    const SCase cases[] = {
        {3 * kPage + 100, 5 * kPage - 200, 3, 7}, // starts and ends inside a page
        {12 * kPage, 2 * kPage, 12, 13},         // whole pages
        {16 * kPage + kPage - 1, 1, 16, 16},     // the last byte of a page
        {20 * kPage + kPage - 1, 2, 20, 21},     // two bytes across a boundary
    };
    SMapping mapping(24);
    ASSERT_NE(mapping.m_pBase, nullptr);
    for (const SCase& c : cases) EXPECT_TRUE(QueuePageAhead(mapping.m_pBase + c.m_uOffset, c.m_uBytes));
    WaitPageAheadIdle();
    const std::vector<bool> resident = mapping.Resident();
    for (size_t page = 0; page < resident.size(); ++page)
    {
        bool asked = false;
        for (const SCase& c : cases) asked = asked || (page >= c.m_uFirst && page <= c.m_uLast);
        EXPECT_EQ(resident[page], asked) << "page " << page;
    }
    const SPageAheadCounts counts = GetPageAheadCounts();
    EXPECT_EQ(counts.m_uQueued, 4u);
    EXPECT_EQ(counts.m_uBacked, 4u);
    EXPECT_EQ(counts.m_uFailed, 0u);
    EXPECT_EQ(counts.m_uBytes, (5 + 2 + 1 + 2) * kPage);
    // Backed pages read as zero, as fresh pages do.
    for (size_t i = 0; i < mapping.m_uBytes; ++i)
        if (mapping.m_pBase[i] != 0) FAIL() << "byte " << i << " is not zero";
}

TEST_F(PageAheadTest, ContentsStayWhatTheOwnerWritesWhileThePagesAreBacked)
{
    constexpr size_t kPages = 1024;
    SMapping mapping(kPages);
    ASSERT_NE(mapping.m_pBase, nullptr);
    unsigned char* base = mapping.m_pBase;
    // Written before the range is queued: kept.
    for (size_t i = 0; i < 64 * kPage; ++i) base[i] = uint8_t(i * 7 + 1);
    ASSERT_TRUE(QueuePageAhead(base, mapping.m_uBytes));
    // Written while the worker backs the range: every other page from the far end, so
    // that the two meet in the middle; the rest stays unwritten.
    for (size_t page = kPages - 1; page >= 64; page -= 2)
        for (size_t i = 0; i < kPage; i += 61) base[page * kPage + i] = uint8_t(page + i + 3);
    WaitPageAheadIdle();
    for (size_t i = 0; i < 64 * kPage; ++i)
        ASSERT_EQ(base[i], uint8_t(i * 7 + 1)) << "byte " << i;
    for (size_t page = 64; page < kPages; ++page)
        for (size_t i = 0; i < kPage; ++i)
        {
            const bool written = (kPages - 1 - page) % 2 == 0 && i % 61 == 0;
            ASSERT_EQ(base[page * kPage + i], written ? uint8_t(page + i + 3) : 0) << "page " << page << " byte " << i;
        }
    for (bool resident : mapping.Resident()) EXPECT_TRUE(resident);
    EXPECT_EQ(GetPageAheadCounts().m_uFailed, 0u);
}

TEST_F(PageAheadTest, EmptyUnmappedAndReadOnlyRangesBackNothing)
{
    SMapping mapping(4);
    ASSERT_NE(mapping.m_pBase, nullptr);
    EXPECT_FALSE(QueuePageAhead(nullptr, kPage));
    EXPECT_FALSE(QueuePageAhead(mapping.m_pBase, 0));
    // A range that would wrap around the address space.
    EXPECT_FALSE(QueuePageAhead(reinterpret_cast<void*>(~uintptr_t(0) - 10), 100));
    EXPECT_EQ(GetPageAheadCounts().m_uQueued, 0u);

    // Read-only: refused, and left unbacked and unwritable.
    SMapping readOnly(4, PROT_READ);
    ASSERT_NE(readOnly.m_pBase, nullptr);
    // Unmapped: a hole between two mappings of this test, made once the worker (its
    // stack) is there, so that nothing is mapped into it. Refused, and the hole stays.
    ASSERT_TRUE(StartPageAhead());
    void* reserved = mmap(nullptr, 12 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    unsigned char* gone = static_cast<unsigned char*>(reserved) + 4 * kPage;
    ASSERT_EQ(munmap(gone, 4 * kPage), 0);
    EXPECT_TRUE(QueuePageAhead(gone, 4 * kPage));
    EXPECT_TRUE(QueuePageAhead(readOnly.m_pBase, 4 * kPage));
    WaitPageAheadIdle();
    const SPageAheadCounts counts = GetPageAheadCounts();
    EXPECT_EQ(counts.m_uQueued, 2u);
    EXPECT_EQ(counts.m_uFailed, 2u);
    EXPECT_EQ(counts.m_uBacked, 0u);
    unsigned char flags[4];
    EXPECT_NE(mincore(gone, 4 * kPage, flags), 0) << "the unmapped range was mapped";
    for (bool resident : readOnly.Resident()) EXPECT_FALSE(resident);
    for (bool resident : mapping.Resident()) EXPECT_FALSE(resident);
    munmap(reserved, 4 * kPage);
    munmap(gone + 4 * kPage, 4 * kPage);
}

TEST_F(PageAheadTest, StopsCleanlyWithWorkQueuedAndStartsAgain)
{
    constexpr size_t kPieces = 64, kPagesEach = 64;
    SMapping mapping(kPieces * kPagesEach);
    ASSERT_NE(mapping.m_pBase, nullptr);
    size_t queued = 0;
    for (size_t i = 0; i < kPieces; ++i)
        queued += QueuePageAhead(mapping.m_pBase + i * kPagesEach * kPage, kPagesEach * kPage) ? 1 : 0;
    EXPECT_GT(queued, 0u);
    BeginHeapTopPageAhead(1024 * 1024);
    StopPageAhead(); // returns with the queue dropped and the worker gone
    StopPageAhead(); // and again, with nothing running
    WaitPageAheadIdle(); // nothing to wait for
    const SPageAheadCounts stopped = GetPageAheadCounts();
    EXPECT_LE(stopped.m_uBacked + stopped.m_uFailed, stopped.m_uQueued);

    // A later request starts the worker again.
    SMapping fresh(8);
    ASSERT_NE(fresh.m_pBase, nullptr);
    ASSERT_TRUE(QueuePageAhead(fresh.m_pBase, 8 * kPage));
    WaitPageAheadIdle();
    for (bool resident : fresh.Resident()) EXPECT_TRUE(resident);
    EndHeapTopPageAhead();
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(PageAheadTest, TheHeapsFreeTopIsBackedAheadOfItsNextAllocations)
{
    SetHeapTopPad(1024 * 1024);
    // Grows the heap (below the size the C library maps on its own): the growth leaves
    // the pad's room untouched at the top.
    void* grow = malloc(100 * 1024);
    ASSERT_NE(grow, nullptr);
    free(grow);
    BeginHeapTopPageAhead(4 * 1024 * 1024);
    WaitPageAheadIdle();
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t top = end - mallinfo2().keepcost;
    ASSERT_GT(end - top, kHeapTopLead) << "the pad left no room at the top";
    for (uintptr_t at = top; at < top + kHeapTopLead; at += kPage)
        EXPECT_TRUE(ResidentPage(reinterpret_cast<void*>(at))) << "heap top + " << (at - top);
    // The next allocations come from there.
    void* next = malloc(64 * 1024);
    ASSERT_NE(next, nullptr);
    EXPECT_GE(reinterpret_cast<uintptr_t>(next), top);
    EXPECT_TRUE(ResidentPage(static_cast<char*>(next) + 60 * 1024));
    // Allocations past the lead move the top; a step backs from where it now starts.
    void* more[5] = {};
    for (void*& block : more) block = malloc(100 * 1024);
    StepHeapTopPageAhead();
    WaitPageAheadIdle();
    const uintptr_t end2 = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t top2 = end2 - mallinfo2().keepcost;
    EXPECT_GT(top2, top + kHeapTopLead);
    for (uintptr_t at = top2; at < std::min(end2, top2 + kHeapTopLead); at += kPage)
        EXPECT_TRUE(ResidentPage(reinterpret_cast<void*>(at))) << "moved heap top + " << (at - top2);
    for (void* block : more) free(block);
    free(next);
    EndHeapTopPageAhead();
    // Outside a begin and end, a step asks for nothing.
    ResetPageAheadCounts();
    StepHeapTopPageAhead();
    WaitPageAheadIdle();
    EXPECT_EQ(GetPageAheadCounts().m_uBacked, 0u);
    SetHeapTopPad(128 * 1024);
}
#endif
