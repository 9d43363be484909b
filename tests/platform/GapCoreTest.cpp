// The engine layer's core: pools and their accounting, objects, timers, registry, reports.
#include "gap/Core.h"
#include "gap/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>

using namespace Gap::Core;

namespace
{
// Keeps the arguments of the latest failure callback and the number of calls. The -1 defaults
// cannot be mistaken for a first attempt, which is numbered 0.
struct SFailure
{
    std::string pool;
    size_t size = 0;
    int reason = -1;
    int calls = 0;
    int lastAttempt = -1;
};
SFailure g_failure;
// What RecordFailure returns to the pool: true asks it to try the allocation again, false lets it
// fail at once.
bool g_retry = false;

// Copies the pool's name into a string, so the record does not depend on the pool afterwards. Each
// call overwrites the last one's details and only the call count adds up.
bool RecordFailure(igMemoryPool* pool, size_t size, int reason, int attempt)
{
    g_failure.pool = pool->getName();
    g_failure.size = size;
    g_failure.reason = reason;
    g_failure.lastAttempt = attempt;
    ++g_failure.calls;
    return g_retry;
}

// Counts live instances in an integer owned by the test, so the test can tell whether a destructor
// ran. That integer must outlive every instance.
class CCountedObject : public igObject
{
  public:
    explicit CCountedObject(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CCountedObject() override { --*m_alive; }
    int* m_alive;
};
} // namespace

TEST(GapMemoryPool, CountsAndRefusesPastItsSize)
{
    igDougLeaMemoryPool pool("test", 1000, 4);
    pool.activate();
    // The callback is set for the pool class, not for one pool, so the test takes it out again
    // before it ends.
    igMemoryPool::setAllocationFailureCallback(RecordFailure);
    g_failure = {};
    g_retry = false;

    void* a = pool.allocate(600);
    void* b = pool.allocateAligned(300, 64);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    // The count is of the bytes asked for, 600 + 300 = 900. Alignment padding and bookkeeping show
    // only in the figure with overhead.
    EXPECT_EQ(pool.getBytesInUse(), 900u);
    EXPECT_GT(pool.getBytesInUseWithOverhead(), 900u);

    // 900 in use plus 200 makes 1100, past the pool's 1000. The handler returns false here, so it
    // is called exactly once.
    EXPECT_EQ(pool.allocate(200), nullptr);
    EXPECT_EQ(g_failure.pool, "test");
    EXPECT_EQ(g_failure.size, 200u);
    EXPECT_EQ(g_failure.reason, kAllocationFailurePoolExhausted);
    EXPECT_EQ(g_failure.calls, 1);

    // A retrying handler is asked again with a growing attempt number, up to a bound.
    g_retry = true;
    g_failure = {};
    // 5000 is more than the whole pool could hold even when empty, and this has its own reason,
    // distinct from a pool that is merely too full. The handler keeps asking for a retry, so
    // getting null back at all shows that the retries end.
    EXPECT_EQ(pool.allocate(5000), nullptr);
    EXPECT_EQ(g_failure.reason, kAllocationFailureMaxSizeExceeded);
    EXPECT_GT(g_failure.calls, 1);
    // Attempts are numbered from 0: after n calls the last one carried n - 1.
    EXPECT_EQ(g_failure.lastAttempt, g_failure.calls - 1);

    pool.free(a);
    // Giving back the 600 leaves 300 in use, while the peak stays at 900.
    EXPECT_EQ(pool.getBytesInUse(), 300u);
    EXPECT_EQ(pool.getPeakBytesInUse(), 900u);
    pool.free(nullptr);
    igMemoryPool::setAllocationFailureCallback(nullptr);
    // b is released with the pool.
}

// Large zeroed blocks are mapped from the system rather than cleared: each is zero however
// the one before it was written, aligned as asked, counted as any block, and given back.
TEST(GapMemoryPool, LargeZeroedBlocksAreZeroAlignedAndCounted)
{
    // A size of 0 does not mean an empty pool: the requests below are all granted.
    igDougLeaMemoryPool pool("large", 0, 4);
    pool.activate();
    // The second size, 307205 bytes, is 75 pages of 4096 plus 5 bytes, so it ends inside a page.
    // The count must still be the exact size, not one rounded up.
    for (size_t size : {size_t(64 * 1024), size_t(300 * 1024 + 5)})
    {
        SCOPED_TRACE(size);
        // The second round asks for the same size after the first filled its block with 0x5A, so a
        // block reused without clearing would show.
        for (int round = 0; round < 2; ++round)
        {
            auto* block = static_cast<unsigned char*>(pool.allocateAlignedZeroed(size, 16));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            EXPECT_EQ(pool.getBytesInUse(), size);
            for (size_t i = 0; i < size; i += 997)
                ASSERT_EQ(block[i], 0) << i;
            // Steps of 997 never land on the last byte of either size, so it is checked by itself.
            ASSERT_EQ(block[size - 1], 0);
            memset(block, 0x5A, size);
            pool.free(block);
            EXPECT_EQ(pool.getBytesInUse(), 0u);
            EXPECT_EQ(pool.getBytesInUseWithOverhead(), 0u);
        }
    }
    // One left in use goes back with the pool.
    EXPECT_NE(pool.allocateAlignedZeroed(128 * 1024, 16), nullptr);
}

TEST(GapMemoryPool, InactivePoolRefuses)
{
    igDougLeaMemoryPool pool("idle", 0, 4);
    // The same request succeeds once the pool is active, so the refusal comes from the missing
    // activate call and not from the size of 0.
    EXPECT_EQ(pool.allocate(16), nullptr);
    pool.activate();
    void* block = pool.allocate(16);
    EXPECT_NE(block, nullptr);
    pool.free(block);
}

TEST(GapMemoryPool, AdoptsFileBuffersItWouldAllocateAndFreesThemAsItsOwn)
{
    // The size of 4096 is picked for the steps below: a 5000-byte buffer is too large by itself,
    // 1001 bytes fit, and 1001 + 4000 = 5001 no longer do.
    igDougLeaMemoryPool pool("adopt", 4096, 4);
    pool.activate();
    // Refused: past the size, over the buffer's own size, already adopted (the buffer
    // stays the caller's and frees as a file buffer).
    void* big = igFileAllocBuffer(5000);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(pool.adoptFileBuffer(big, 5000));
    EXPECT_FALSE(pool.adoptFileBuffer(big, 6000));
    EXPECT_EQ(pool.getBytesInUse(), 0u);
    igFileFreeBuffer(big);

    // 1000 characters and a terminator. The strlen after the adoption shows that the pool takes
    // the buffer over where it lies, with its contents untouched.
    char* text = static_cast<char*>(igFileAllocBuffer(1001));
    ASSERT_NE(text, nullptr);
    memset(text, 'x', 1000);
    text[1000] = 0;
    ASSERT_TRUE(pool.adoptFileBuffer(text, 1001));
    // The second adoption must not count the buffer twice: the totals below are still 1001 bytes
    // and one block.
    EXPECT_FALSE(pool.adoptFileBuffer(text, 1001));
    EXPECT_EQ(pool.getBytesInUse(), 1001u);
    EXPECT_EQ(pool.getBlockCount(), 1u);
    EXPECT_GT(pool.getBytesInUseWithOverhead(), 1001u);
    EXPECT_EQ(strlen(text), 1000u);
    // Counted against the pool's size like an allocation.
    EXPECT_EQ(pool.allocate(4000), nullptr);
    pool.free(text);
    EXPECT_EQ(pool.getBytesInUse(), 0u);
    EXPECT_EQ(pool.getBytesInUseWithOverhead(), 0u);

    // Freed as a file buffer, an adopted one goes back through its pool; one still held
    // goes with the pool.
    void* again = igFileAllocBuffer(64);
    ASSERT_TRUE(pool.adoptFileBuffer(again, 64));
    igFileFreeBuffer(again);
    EXPECT_EQ(pool.getBlockCount(), 0u);
    // No pointer to this buffer is kept, so only the pool's destruction can release it.
    ASSERT_TRUE(pool.adoptFileBuffer(igFileAllocBuffer(64), 64));

    igDougLeaMemoryPool idle("idle", 0, 4);
    void* unused = igFileAllocBuffer(16);
    // A pool that was never activated adopts nothing, just as it allocates nothing, so the buffer
    // is still the caller's to free.
    EXPECT_FALSE(idle.adoptFileBuffer(unused, 16));
    igFileFreeBuffer(unused);
}

TEST(GapObject, LastReferenceReturnsMemoryToItsPool)
{
    // The pool is declared before the block that holds the pointers, so it outlives them and can
    // take the object's memory back.
    igDougLeaMemoryPool pool("objects", 0, 4);
    pool.activate();
    int alive = 0;
    {
        Gap::igSmartPointer<CCountedObject> first(instantiateFromPool<CCountedObject>(&pool, &alive));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->getPool(), &pool);
        Gap::igSmartPointer<CCountedObject> second = first;
        EXPECT_EQ(first->getRefCount(), 2);
        // second still holds the object, so it stays alive and its memory stays in use until the
        // block ends.
        first = nullptr;
        EXPECT_EQ(alive, 1);
        EXPECT_GT(pool.getBytesInUse(), 0u);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(pool.getBytesInUse(), 0u);
}

TEST(GapMemoryPoolContext, PushAndPopChangeTheCurrentTable)
{
    igMemoryPoolContext* root = igMemoryPoolContext::getCurrent();
    ASSERT_NE(root->getPool(igMemoryPoolContext::kSystemEntry), nullptr);
    igDougLeaMemoryPool pool("ctx", 0, 4);
    pool.activate();
    // The context is itself allocated from the pool. Being declared after it, it is destroyed
    // first, while the pool can still take the memory back.
    Gap::igSmartPointer<igMemoryPoolContext> context(instantiateFromPool<igMemoryPoolContext>(&pool));
    context->setPool(20, &pool);
    igMemoryPoolContext::push(context.get());
    EXPECT_EQ(igMemoryPoolContext::getCurrent()->getPool(20), &pool);
    // kEntryCount is one past the last entry; asking for it gives null instead of reading beyond
    // the table.
    EXPECT_EQ(igMemoryPoolContext::getCurrent()->getPool(igMemoryPoolContext::kEntryCount), nullptr);
    // Popped before the locals go out of scope, so the current table never refers to a context
    // that is gone.
    igMemoryPoolContext::pop();
    EXPECT_EQ(igMemoryPoolContext::getCurrent(), root);
    igMemoryPoolContext::pop(); // popping the root does nothing
    EXPECT_EQ(igMemoryPoolContext::getCurrent(), root);
}

namespace
{
// The time FakeNow returns, in nanoseconds. Tests move it by hand, so elapsed times come out
// exact.
int64_t g_fakeNow = 0;
int64_t FakeNow() { return g_fakeNow; }
} // namespace

TEST(GapTimer, ElapsedFollowsTheTimeSourceAndCanBeSet)
{
    // The source is shared by all timers. Setting it back to null at the end returns later tests
    // to the real clock.
    igTimer::setTimeSource(FakeNow);
    g_fakeNow = 1000;
    Gap::igSmartPointer<igTimer> timer(igTimer::instantiateFromPool(nullptr));
    timer->start();
    g_fakeNow = 2500;
    EXPECT_EQ(timer->getElapsedTime(), 1500);
    // Setting the elapsed time shifts the timer's origin without stopping it: set to 10 s at this
    // moment, it reads 10.5 s once the clock has moved on by half a second.
    timer->setElapsedTime(10'000'000'000);
    EXPECT_DOUBLE_EQ(timer->getElapsedTimeDouble(), 10.0);
    g_fakeNow += 500'000'000;
    EXPECT_EQ(timer->getElapsedTime(), 10'500'000'000);
    igTimer::setTimeSource(nullptr);
}

// The coarse pre-check may only say "below" when the precise clock agrees, whenever it is
// asked: right after a start or a set, and across kernel ticks.
TEST(GapTimer, CoarseCheckNeverClaimsBelowWhenThePreciseElapsedIsNot)
{
    Gap::igSmartPointer<igTimer> timer(igTimer::instantiateFromPool(nullptr));
    // Nanoseconds, from nothing to 60 ms, so the limits lie both below and above the length of a
    // kernel tick.
    const int64_t limits[] = {0, 1, 100'000, 1'000'000, 6'000'000, 60'000'000};
    int64_t certain = 0;
    for (int64_t limit : limits)
        for (int round = 0; round < 3; ++round)
        {
            // Rounds 0 and 1 begin at zero. Round 2 begins halfway, so with the 60 ms limit 30 ms
            // have already passed, which tests the pre-check against a shifted origin.
            if (round == 2)
                timer->setElapsedTime(limit / 2);
            else
                timer->start();
            // Asked before and after the precise read, until well past the limit.
            for (;;)
            {
                const bool before = timer->isCertainlyBelow(limit);
                const int64_t elapsed = timer->getElapsedTime();
                const bool after = timer->isCertainlyBelow(limit);
                if (before || after) ++certain;
                // Only the later answer can be held against the reading: once elapsed has reached
                // the limit, time cannot fall back below it. The earlier answer may have been true
                // when it was given.
                if (elapsed >= limit) { EXPECT_FALSE(after) << "limit " << limit << " elapsed " << elapsed; }
                if (elapsed > limit + 10'000'000) break;
            }
        }
    // A long limit is certain at once (when the system has a coarse clock at all).
    timer->start();
    // If the pre-check never said "below" in any round, the system is taken to have no coarse
    // clock and this expectation is skipped.
    if (certain > 0) { EXPECT_TRUE(timer->isCertainlyBelow(1'000'000'000)); }
    EXPECT_FALSE(timer->isCertainlyBelow(0));

    // A time source decides alone: the pre-check never answers.
    igTimer::setTimeSource(FakeNow);
    g_fakeNow = 0;
    timer->start();
    // Zero time has passed against a limit of one second, and still the answer is false: false
    // means "not certain", never "past the limit".
    EXPECT_FALSE(timer->isCertainlyBelow(1'000'000'000));
    igTimer::setTimeSource(nullptr);
}

TEST(GapRegistry, ReadsSectionsKeysAndTypedValues)
{
    const char text[] = "; comment\n"
                        "top = ignored\n"
                        "[Build]\r\n"
                        "  Name = normal  \n"
                        "flag=true\n"
                        "num = 0xFFFFFFFF\n"
                        "bad = 12abc\n"
                        "f = 2.5\n"
                        "v = 1, 2 3\n"
                        "# another comment\n"
                        "[other]\n"
                        "x = 1\n"
                        "[BUILD]\n"
                        "late = yes\n";
    igRegistry registry;
    // The length leaves out the literal's terminating zero.
    ASSERT_TRUE(registry.loadFromText(text, sizeof(text) - 1));
    // Section names ignore case, and a header seen again continues the same section: "late" under
    // [BUILD] is found through the same index as "flag" under [Build].
    int build = registry.findSection("BUILD");
    ASSERT_GE(build, 0);
    EXPECT_EQ(registry.findSection("missing"), -1);
    EXPECT_STREQ(registry.getValue(build, "name"), "normal");
    // A key ahead of the first header belongs to no section, and "x" belongs to [other], so
    // neither is found here.
    EXPECT_EQ(registry.getValue(build, "top"), nullptr);
    EXPECT_EQ(registry.getValue(build, "x"), nullptr);

    bool flag = false;
    EXPECT_TRUE(registry.getBool(build, "flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(registry.getBool(build, "late", flag));
    int32_t number = 0;
    EXPECT_TRUE(registry.getInt(build, "num", number));
    // The hex value fills all 32 bits and lands in a signed integer as -1, hence the comparison as
    // unsigned.
    EXPECT_EQ(uint32_t(number), 0xFFFFFFFFu);
    number = 7;
    // "12abc" begins with a number but is refused as a whole, and the caller's 7 stays, so a
    // default set beforehand survives a bad value.
    EXPECT_FALSE(registry.getInt(build, "bad", number));
    EXPECT_EQ(number, 7);
    float f = 0;
    EXPECT_TRUE(registry.getFloat(build, "f", f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    float v[3] = {};
    // Commas and spaces both separate numbers. Asking for four where the line has three fails, and
    // the caller's first element keeps its 9.
    EXPECT_TRUE(registry.getVector(build, "v", v, 3));
    EXPECT_FLOAT_EQ(v[2], 3.0f);
    float v4[4] = {9, 9, 9, 9};
    EXPECT_FALSE(registry.getVector(build, "v", v4, 4));
    EXPECT_FLOAT_EQ(v4[0], 9.0f);
}

TEST(GapRegistry, MissingFileFails)
{
    igRegistry registry;
    EXPECT_FALSE(registry.load("/nonexistent/folder/engine.ini"));
    EXPECT_FALSE(registry.load(nullptr));
}

namespace
{
// Listen appends to this, so a test must empty it before it compares the whole text.
std::string g_reported;
void Listen(const char* text) { g_reported += text; }
} // namespace

// A settings file that is there but cannot be used, or has damaged lines, says so in one
// report naming the file; a missing one says nothing. A FIFO is never waited on.
TEST(GapRegistry, StrangeFilesAndDamagedLinesAreReportedOnce)
{
    char folder[] = "/tmp/qzt-registry-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string ini = std::string(folder) + "/build.ini";
    const std::string fifo = std::string(folder) + "/engine.ini";
    FILE* file = fopen(ini.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const char text[] = "[BUILD]\nbuild = normal\nthis line is torn\n[unclosed\nlate = 1\nx\0y = 2\n";
    fwrite(text, 1, sizeof(text) - 1, file);
    fclose(file);
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct SCase
    {
        // The path to load, whether loading succeeds, and a piece of the expected report. An empty
        // report means that nothing at all may be said.
        std::string m_path;
        bool m_bLoads;
        std::string m_report;
    } cases[] = {
        {ini, true, "settings: \"" + ini + "\" line 3 (and 3 more) is not a [section] or a key = value line"},
        {fifo, false, "settings: \"" + fifo + "\" not a regular file; its defaults apply\n"},
        {std::string(folder), false, "not a regular file"},
        {std::string(folder) + "/missing.ini", false, ""},
    };
    igReportSetNormalToStdout(false);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_path);
        g_reported.clear();
        // Listening only around the load keeps other reports out of the text that is checked.
        igReportSetListener(Listen);
        igRegistry registry;
        EXPECT_EQ(registry.load(c.m_path.c_str()), c.m_bLoads);
        igReportSetListener(nullptr);
        if (c.m_report.empty())
            EXPECT_EQ(g_reported, "");
        else
            EXPECT_NE(g_reported.find(c.m_report), std::string::npos) << g_reported;
        EXPECT_EQ(std::count(g_reported.begin(), g_reported.end(), '\n'), c.m_report.empty() ? 0 : 1);
        if (c.m_bLoads)
        {
            const char* value = nullptr;
            const int build = registry.findSection("BUILD");
            EXPECT_TRUE(registry.getString(build, "build", value));
            // The torn header ends [BUILD] although it opens nothing, so "late" must not slip into
            // the section before it.
            EXPECT_FALSE(registry.getString(build, "late", value)); // after a torn header
        }
    }
    igReportSetNormalToStdout(true);
    // The report test below compares the whole collected text without clearing it first, so
    // nothing may be left over here.
    g_reported.clear();
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
}

TEST(GapReport, ListenerSeesReportsWhenOutputIsOff)
{
    igReportSetNormalToStdout(false);
    igReportSetListener(Listen);
    igReportPrintf("Pool index\t    = %d\n", 7);
    // Flushed while the listener is still set, so text that has been held back can still reach it.
    igReportFlush();
    igReportSetListener(nullptr);
    igReportSetNormalToStdout(true);
    EXPECT_EQ(g_reported, "Pool index\t    = 7\n");
}
