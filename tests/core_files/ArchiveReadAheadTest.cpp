// The archive read-ahead: entries read ahead on the worker give the bytes a direct read
// gives, whether asked for before the worker reaches them, while it reads them or after;
// entries never asked for are dropped; a damaged entry fails as a direct read fails;
// unmounting waits for the worker; with several workers one held entry holds up none of
// those queued after it, bursts queued while they sleep are all read, and reads racing
// their wakes get every entry once. The tests of order use one worker.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/files/FolderArchive.h"
#include "gap/File.h"

using namespace FolderArchiveFormat;

namespace
{
constexpr int32_t kDataFolder = 3; // "data"

// The worker waits before reading the gated entry until the gate opens, and stops before
// reading the held entry until the test lets it go on.
std::atomic<int32_t> g_gatedEntry{-1};
std::atomic<bool> g_entryGateOpen{true};
std::atomic<int32_t> g_heldEntry{-1};
std::atomic<bool> g_holding{false};
std::atomic<bool> g_release{false};

void HoldHook(const SFolderArchiveEntry& entry)
{
    if (entry.m_iEntry == g_gatedEntry.load())
        while (!g_entryGateOpen.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (entry.m_iEntry != g_heldEntry.load()) return;
    g_holding.store(true);
    while (!g_release.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

template <class F> bool WaitFor(F done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

class ArchiveReadAheadTest : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        g_gatedEntry.store(-1);
        g_entryGateOpen.store(true);
        g_heldEntry.store(-1);
        g_holding.store(false);
        g_release.store(false);
        SetArchiveReadAheadTestHook(&HoldHook);
        SetArchiveReadAheadWorkers(1);
        ResetArchiveReadAheadCounts();
    }
    void TearDown() override
    {
        g_entryGateOpen.store(true);
        g_release.store(true);
        UnmountFolderArchives();
        SetArchiveReadAheadTestHook(nullptr);
        SetArchiveReadAheadWorkers(3);
        CScratchFolderTest::TearDown();
    }
    // Mounts `count` mixed entries of growing sizes (first, first + step, ...) and returns them.
    std::vector<Bytes> MountGrowing(int32_t count, uint32_t first, uint32_t step, uint32_t seed)
    {
        std::vector<Bytes> contents;
        for (int32_t i = 0; i < count; ++i)
            contents.push_back(MixedBytes(first + step * uint32_t(i), seed + uint32_t(i)));
        MountData(contents, 0x11);
        return contents;
    }
    // Mounts "data.bin" made of the contents as entries "fileN".
    void MountData(const std::vector<Bytes>& contents, uint16_t flags)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < contents.size(); ++i)
            names.push_back("file" + std::to_string(i));
        std::vector<SFolderArchiveInput> inputs;
        for (size_t i = 0; i < contents.size(); ++i)
            inputs.push_back({names[i].c_str(), contents[i].data(), uint32_t(contents[i].size())});
        Bytes archive;
        ASSERT_TRUE(BuildFolderArchive(inputs.data(), int32_t(inputs.size()), flags, archive));
        Write("data.bin", archive);
        MountFolderArchives(".");
        ASSERT_EQ(GetFolderArchiveState(kDataFolder), kFolderArchiveOk);
    }
    static SFolderArchiveEntry Entry(int32_t index) { return {kDataFolder, index}; }
    // Mounts the contents, holds the worker that takes entry 0 and queues every entry in
    // one batch: the batch, or 0 when something failed.
    int32_t QueueHoldingTheFirst(const std::vector<Bytes>& contents)
    {
        MountData(contents, 0x11);
        if (GetFolderArchiveState(kDataFolder) != kFolderArchiveOk) return 0;
        g_heldEntry.store(0);
        const int32_t batch = BeginArchiveReadAhead();
        for (int32_t i = 0; i < int32_t(contents.size()); ++i)
            if (!QueueArchiveReadAhead(batch, Entry(i))) return 0;
        return batch;
    }
    static Bytes ReadWhole(int32_t index)
    {
        void* data = nullptr;
        uint32_t size = 0;
        if (!FolderArchiveRead(Entry(index), &data, &size)) return ToBytes("<failed>");
        Bytes bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        Gap::Core::igFileFreeBuffer(data);
        return bytes;
    }
    static Bytes ReadInto(int32_t index, uint32_t capacity)
    {
        Bytes bytes(capacity + 1);
        if (!FolderArchiveReadInto(Entry(index), bytes.data(), capacity)) return ToBytes("<failed>");
        bytes.resize(size_t(FolderArchiveEntrySize(Entry(index))));
        return bytes;
    }
};
} // namespace

TEST_F(ArchiveReadAheadTest, EveryEntryReadsAsADirectReadUnderEveryFlag)
{
    std::vector<Bytes> contents;
    for (uint32_t i = 0; i < 24; ++i)
        contents.push_back(i == 5 ? Bytes() : MixedBytes(size_t(i) * 3001 + 17, i));
    for (uint16_t flags : {0, 0x01, 0x11})
    {
        MountData(contents, flags);
        ResetArchiveReadAheadCounts();
        const int32_t batch = BeginArchiveReadAhead();
        for (int32_t i = 0; i < int32_t(contents.size()); ++i)
            ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(i)));
        EXPECT_FALSE(QueueArchiveReadAhead(batch, Entry(3))) << "queued once";
        EXPECT_FALSE(QueueArchiveReadAhead(batch, Entry(int32_t(contents.size())))) << "no such entry";
        for (int32_t i = 0; i < int32_t(contents.size()); ++i)
        {
            // Both kinds of read, each entry read twice: the second is a direct read.
            const uint32_t size = uint32_t(contents[size_t(i)].size());
            EXPECT_EQ(i % 2 ? ReadWhole(i) : ReadInto(i, size), contents[size_t(i)]) << flags << " " << i;
            EXPECT_EQ(ReadInto(i, size + 5), contents[size_t(i)]) << flags << " " << i;
        }
        EndArchiveReadAhead(batch);
        const SReadAheadCounts counts = GetArchiveReadAheadCounts();
        EXPECT_EQ(counts.m_uQueued, contents.size());
        EXPECT_EQ(counts.m_uServed + counts.m_uTakenBack, contents.size()) << flags;
        EXPECT_EQ(counts.m_uDropped, 0u);
        EXPECT_EQ(counts.m_uFailed, 0u);
    }
}

TEST_F(ArchiveReadAheadTest, EntriesAskedForBeforeDuringAndAfterTheirRead)
{
    const std::vector<Bytes> contents = {MixedBytes(30000, 1), MixedBytes(20000, 2), MixedBytes(9000, 3),
                                         MixedBytes(5000, 4)};
    const int32_t batch = QueueHoldingTheFirst(contents);
    ASSERT_GT(batch, 0);
    ASSERT_TRUE(WaitFor([] { return g_holding.load(); }));

    // Before: the worker holds at entry 0, so entry 2 is taken back and read directly.
    EXPECT_EQ(ReadWhole(2), contents[2]);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uTakenBack, 1u);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 0u);

    // During: a read of entry 0 waits for the worker, which goes on a little later.
    std::thread releaser(
        []
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            g_release.store(true);
        });
    EXPECT_EQ(ReadInto(0, uint32_t(contents[0].size())), contents[0]);
    releaser.join();
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uWaited, 1u);

    // After: entries 1 and 3 are read by the worker before they are asked for.
    ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uRead == 3; }));
    EXPECT_EQ(ReadWhole(3), contents[3]);
    EXPECT_EQ(ReadInto(1, uint32_t(contents[1].size())), contents[1]);
    EndArchiveReadAhead(batch);
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    EXPECT_EQ(counts.m_uServed, 3u);
    EXPECT_EQ(counts.m_uWaited, 1u);
    EXPECT_EQ(counts.m_uRead, 3u) << "entry 2 was never read by the worker";
    EXPECT_EQ(counts.m_uDropped, 0u);
}

TEST_F(ArchiveReadAheadTest, EntriesNeverAskedForAreDroppedWithTheirBatchOnly)
{
    const std::vector<Bytes> contents = {MixedBytes(8000, 5), MixedBytes(7000, 6), MixedBytes(6000, 7)};
    MountData(contents, 0x01);
    const int32_t outer = BeginArchiveReadAhead();
    ASSERT_TRUE(QueueArchiveReadAhead(outer, Entry(0)));
    // An inner list (a package named by a package) drops only what it queued; one of its
    // entries is dropped while the worker reads it and freed when that read ends.
    g_heldEntry.store(2);
    const int32_t inner = BeginArchiveReadAhead();
    ASSERT_TRUE(QueueArchiveReadAhead(inner, Entry(1)));
    ASSERT_TRUE(QueueArchiveReadAhead(inner, Entry(2)));
    ASSERT_TRUE(WaitFor([] { return g_holding.load(); }));
    EndArchiveReadAhead(inner);
    g_release.store(true);
    ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uRead == 3; }));
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uDropped, 2u);

    // The dropped entries read directly; the outer batch's entry is still served.
    EXPECT_EQ(ReadWhole(1), contents[1]);
    EXPECT_EQ(ReadWhole(2), contents[2]);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 0u);
    EXPECT_EQ(ReadWhole(0), contents[0]);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 1u);
    EndArchiveReadAhead(outer);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uDropped, 2u);
}

TEST_F(ArchiveReadAheadTest, ADamagedEntryFailsAsADirectReadFailsAndOthersStillServe)
{
    // The damaged entry is the last one: a byte inside its stored data is flipped.
    const std::vector<Bytes> contents = {MixedBytes(4000, 8), MixedBytes(30000, 9)};
    std::vector<SFolderArchiveInput> inputs = {{"good", contents[0].data(), uint32_t(contents[0].size())},
                                               {"bad", contents[1].data(), uint32_t(contents[1].size())}};
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs.data(), 2, 0x01, archive));
    archive[archive.size() - 200] ^= 0x5A;
    Write("data.bin", archive);
    MountFolderArchives(".");
    void* data = nullptr;
    uint32_t size = 0;
    ASSERT_FALSE(FolderArchiveRead(Entry(1), &data, &size)) << "the damage shows in a direct read";

    for (bool into : {false, true})
    {
        ResetArchiveReadAheadCounts();
        const int32_t batch = BeginArchiveReadAhead();
        ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(1)));
        ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(0)));
        ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uRead == 2; }));
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uFailed, 1u);
        if (into)
        {
            Bytes out(contents[1].size());
            EXPECT_FALSE(FolderArchiveReadInto(Entry(1), out.data(), uint32_t(out.size())));
        }
        else
        {
            EXPECT_FALSE(FolderArchiveRead(Entry(1), &data, &size));
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
        }
        // A read-ahead too large for the caller's buffer is refused as a direct read is.
        Bytes small(contents[0].size() - 1);
        EXPECT_FALSE(FolderArchiveReadInto(Entry(0), small.data(), uint32_t(small.size())));
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 1u);
        EndArchiveReadAhead(batch);
        EXPECT_EQ(ReadWhole(0), contents[0]);
    }
}

// Entries queued as later are read after every entry queued without the flag, whenever
// those were queued; a file read twice is queued twice, each read taking one read-ahead
// and a third read reading directly; a damaged entry queued twice fails both reads.
TEST_F(ArchiveReadAheadTest, LaterEntriesWaitForTheOthersAndRepeatedReadsTakeOneEach)
{
    const std::vector<Bytes> contents = {MixedBytes(6000, 12), MixedBytes(5000, 13), MixedBytes(4000, 14),
                                         MixedBytes(3000, 15), MixedBytes(30000, 16)};
    std::vector<SFolderArchiveInput> inputs;
    const char* names[] = {"file0", "file1", "file2", "file3", "bad"};
    for (size_t i = 0; i < contents.size(); ++i)
        inputs.push_back({names[i], contents[i].data(), uint32_t(contents[i].size())});
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs.data(), int32_t(inputs.size()), 0x01, archive));
    archive[archive.size() - 200] ^= 0x5A; // inside the last entry's stored data
    Write("data.bin", archive);
    MountFolderArchives(".");

    static std::vector<int32_t> s_order;
    static std::mutex s_orderLock;
    s_order.clear();
    SetArchiveReadAheadTestHook(
        [](const SFolderArchiveEntry& entry)
        {
            {
                std::lock_guard<std::mutex> lock(s_orderLock);
                s_order.push_back(entry.m_iEntry);
            }
            HoldHook(entry);
        });
    g_heldEntry.store(0);
    const int32_t batch = BeginArchiveReadAhead();
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(0)));
    ASSERT_TRUE(WaitFor([] { return g_holding.load(); }));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(1), kReadAheadLater));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(1), kReadAheadLater | kReadAheadAgain));
    EXPECT_FALSE(QueueArchiveReadAhead(batch, Entry(1), kReadAheadLater)) << "queued already";
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(2)));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(4)));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(4), kReadAheadAgain));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(3)));
    g_release.store(true);
    ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uRead == 7; }));
    {
        std::lock_guard<std::mutex> lock(s_orderLock);
        EXPECT_EQ(s_order, (std::vector<int32_t>{0, 2, 4, 4, 3, 1, 1}));
    }
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uFailed, 2u);

    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ReadWhole(i), contents[size_t(i)]) << i;
    EXPECT_EQ(ReadInto(1, uint32_t(contents[1].size())), contents[1]);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 5u) << "entry 1 served twice";
    EXPECT_EQ(ReadWhole(1), contents[1]);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 5u) << "a third read is a direct read";
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ(ReadWhole(4), ToBytes("<failed>")) << read;
    EndArchiveReadAhead(batch);
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    EXPECT_EQ(counts.m_uQueued, 7u);
    EXPECT_EQ(counts.m_uDropped, 0u);
    EXPECT_EQ(counts.m_uTakenBack, 0u);
}

TEST_F(ArchiveReadAheadTest, UnmountingWaitsForTheWorkerAndAMountStartsItAgain)
{
    const std::vector<Bytes> contents = {MixedBytes(50000, 10), MixedBytes(40000, 11)};
    MountData(contents, 0x11);
    g_heldEntry.store(0);
    const int32_t batch = BeginArchiveReadAhead();
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(0)));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(1)));
    ASSERT_TRUE(WaitFor([] { return g_holding.load(); }));
    std::thread releaser(
        []
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            g_release.store(true);
        });
    UnmountFolderArchives(); // returns once the worker's read has ended and it stopped
    releaser.join();
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uRead, 1u);
    SFolderArchiveEntry entry;
    EXPECT_FALSE(FolderArchiveLookup("data/file0", entry));
    EXPECT_FALSE(QueueArchiveReadAhead(batch, Entry(0))) << "nothing mounted";
    EndArchiveReadAhead(batch);

    g_heldEntry.store(-1);
    MountData(contents, 0x11);
    const int32_t again = BeginArchiveReadAhead();
    ASSERT_TRUE(QueueArchiveReadAhead(again, Entry(1)));
    ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uRead == 2; }));
    EXPECT_EQ(ReadWhole(1), contents[1]);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 1u);
    EndArchiveReadAhead(again);
}

TEST_F(ArchiveReadAheadTest, SeveralWorkersReadPastAHeldEntry)
{
    SetArchiveReadAheadWorkers(3);
    const std::vector<Bytes> contents = {MixedBytes(60000, 17), MixedBytes(7000, 18), MixedBytes(6000, 19),
                                         MixedBytes(5000, 20)};
    const int32_t batch = QueueHoldingTheFirst(contents);
    ASSERT_GT(batch, 0);
    // One worker holds at the first entry; the others read the three behind it.
    ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uRead == 3; }));
    ASSERT_TRUE(g_holding.load());
    for (int32_t i = 3; i >= 1; --i)
        EXPECT_EQ(ReadWhole(i), contents[size_t(i)]) << i;
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 3u);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uWaited, 0u);
    g_release.store(true);
    EXPECT_EQ(ReadInto(0, uint32_t(contents[0].size())), contents[0]);
    EndArchiveReadAhead(batch);
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    EXPECT_EQ(counts.m_uServed, 4u);
    EXPECT_EQ(counts.m_uTakenBack, 0u);
    EXPECT_EQ(counts.m_uDropped, 0u);
}

// The workers wake one another: bursts queued while all of them sleep, more entries than
// workers each time, are all read with no read asking for them.
TEST_F(ArchiveReadAheadTest, BurstsQueuedWhileTheWorkersSleepAreAllRead)
{
    SetArchiveReadAheadWorkers(3);
    const std::vector<Bytes> contents = MountGrowing(16, 3000, 500, 30);
    const int32_t batch = BeginArchiveReadAhead();
    for (int32_t burst = 0; burst < 2; ++burst)
    {
        // Long enough for every worker to be asleep again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int32_t i = burst * 8; i < burst * 8 + 8; ++i)
            ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(i))) << i;
        const uint32_t read = uint32_t(burst + 1) * 8u;
        ASSERT_TRUE(WaitFor([read] { return GetArchiveReadAheadCounts().m_uRead == read; })) << burst;
    }
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(ReadWhole(i), contents[size_t(i)]) << i;
    EndArchiveReadAhead(batch);
    const SReadAheadCounts counts = GetArchiveReadAheadCounts();
    EXPECT_EQ(counts.m_uServed, 16u);
    EXPECT_EQ(counts.m_uWaited, 0u);
    EXPECT_EQ(counts.m_uTakenBack, 0u);
}

// Reads that ask for each entry as soon as it is queued race the workers' wakes of one
// another, after pauses that leave the workers asleep or still busy: every entry
// gives its bytes once, read either by a worker or, taken back, by the read itself.
TEST_F(ArchiveReadAheadTest, ReadsRacingTheWorkersWakesGetEveryEntryOnce)
{
    SetArchiveReadAheadWorkers(3);
    const std::vector<Bytes> contents = MountGrowing(12, 2000, 700, 60);
    for (const int32_t pauseMicroseconds : {0, 100, 1000, 5000, 0, 20000, 300})
    {
        ResetArchiveReadAheadCounts();
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds));
        const int32_t batch = BeginArchiveReadAhead();
        for (int32_t i = 0; i < int32_t(contents.size()); ++i)
        {
            ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(i))) << i;
            // Every other entry is asked for at once, the rest once all are queued.
            if (i % 2)
            {
                EXPECT_EQ(ReadWhole(i), contents[size_t(i)]) << pauseMicroseconds << " " << i;
            }
        }
        for (int32_t i = 0; i < int32_t(contents.size()); i += 2)
            EXPECT_EQ(ReadInto(i, uint32_t(contents[size_t(i)].size())), contents[size_t(i)])
                << pauseMicroseconds << " " << i;
        EndArchiveReadAhead(batch);
        const SReadAheadCounts counts = GetArchiveReadAheadCounts();
        EXPECT_EQ(counts.m_uServed + counts.m_uTakenBack, contents.size()) << pauseMicroseconds;
        EXPECT_EQ(counts.m_uRead, counts.m_uServed) << pauseMicroseconds << ": nothing taken back is read";
        EXPECT_EQ(counts.m_uDropped, 0u);
        EXPECT_EQ(counts.m_uFailed, 0u);
    }
}

namespace
{
// A preparer that sums the bytes it is given; every sum made and released is counted.
struct SSum
{
    const uint8_t* m_pData;
    uint64_t m_uSum;
};
std::atomic<int32_t> g_sumsMade{0};
std::atomic<int32_t> g_sumsReleased{0};
void* MakeSum(const uint8_t* data, uint32_t size)
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += data[i];
    ++g_sumsMade;
    return new SSum{data, sum};
}
void ReleaseSum(void* made)
{
    ++g_sumsReleased;
    delete static_cast<SSum*>(made);
}
uint64_t SumOf(const Bytes& bytes)
{
    uint64_t sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return sum;
}
} // namespace

// What a preparer made on the worker goes with the bytes only to a reader that adopts them
// in place under a scope, for exactly those bytes; every other end of a read-ahead (a read
// that copies, an adoption without a scope or not taken from it, a dropped batch) frees it.
TEST_F(ArchiveReadAheadTest, PreparedWorkGoesWithBytesAdoptedInPlaceAndIsFreedOtherwise)
{
    ASSERT_TRUE(SetArchiveReadAheadPreparer({".sum", &MakeSum, &ReleaseSum}));
    const std::vector<Bytes> contents = {MixedBytes(5000, 21), MixedBytes(300, 22), MixedBytes(7000, 23),
                                         MixedBytes(900, 24),  MixedBytes(800, 25), MixedBytes(600, 26)};
    const char* names[] = {"a.sum", "B.SUM", "c.sum", "d.sum", "plain", "e.sum"};
    std::vector<SFolderArchiveInput> inputs;
    for (size_t i = 0; i < contents.size(); ++i)
        inputs.push_back({names[i], contents[i].data(), uint32_t(contents[i].size())});
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs.data(), int32_t(inputs.size()), 0x11, archive));
    Write("data.bin", archive);
    MountFolderArchives(".");
    SetArchiveReadAheadWorkers(3);
    g_sumsMade.store(0);
    g_sumsReleased.store(0);
    const int32_t batch = BeginArchiveReadAhead();
    for (int32_t i = 0; i < int32_t(contents.size()); ++i)
        ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(i)));
    // The preparers run once nothing is left to read.
    ASSERT_TRUE(WaitFor([&] { return GetArchiveReadAheadCounts().m_uPrepareRuns == 5; }));
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uRead, contents.size());
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uPrepared, 5u) << "every entry but the plain one";
    EXPECT_EQ(g_sumsMade.load(), 5);

    Gap::Core::igMemoryPool pool("prepared", 0, 16);
    pool.activate();
    auto adopt = [&](int32_t i)
    { return FolderArchiveAdoptReadAhead(Entry(i), &pool, uint32_t(contents[size_t(i)].size())); };
    {
        CReadAheadPreparedScope scope;
        uint8_t* a = adopt(0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(scope.Take(a + 1).m_pMade, nullptr) << "only for the adopted bytes";
        SReadAheadPrepared prepared = scope.Take(a);
        ASSERT_NE(prepared.m_pMade, nullptr);
        const SSum* sum = static_cast<const SSum*>(prepared.m_pMade);
        EXPECT_EQ(sum->m_pData, a) << "made from the bytes where they now lie";
        EXPECT_EQ(sum->m_uSum, SumOf(contents[0]));
        EXPECT_EQ(scope.Take(a).m_pMade, nullptr) << "taken once";
        prepared.Release();
        pool.free(a);
        // Adopted and not taken: freed with the scope.
        pool.free(adopt(5));
        EXPECT_EQ(g_sumsReleased.load(), 1);
    }
    EXPECT_EQ(g_sumsReleased.load(), 2);
    pool.free(adopt(1));                  // no scope
    EXPECT_EQ(ReadWhole(2), contents[2]); // a read that copies
    EXPECT_EQ(g_sumsReleased.load(), 4);
    {
        CReadAheadPreparedScope scope;
        uint8_t* plain = adopt(4);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(scope.Take(plain).m_pMade, nullptr) << "nothing prepared";
        pool.free(plain);
    }
    EndArchiveReadAhead(batch); // entry 3 never asked for
    EXPECT_EQ(g_sumsReleased.load(), 5);
    EXPECT_EQ(g_sumsMade.load(), 5);
}

namespace
{
// A preparer that holds until the test lets it go on (g_holding / g_release above).
std::atomic<int32_t> g_slowMade{0};
std::atomic<int32_t> g_slowReleased{0};
void* MakeSlow(const uint8_t* data, uint32_t)
{
    g_holding.store(true);
    while (!g_release.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ++g_slowMade;
    return new SSum{data, 0};
}
void ReleaseSlow(void* made)
{
    ++g_slowReleased;
    delete static_cast<SSum*>(made);
}
} // namespace

// A read of an entry whose preparer is running waits for it and takes what it made; a batch
// ended meanwhile frees the bytes and what was made once the preparer ends.
TEST_F(ArchiveReadAheadTest, AReadWaitsForTheRunningPreparerAndADroppedOneIsFreedAfterIt)
{
    ASSERT_TRUE(SetArchiveReadAheadPreparer({".slow", &MakeSlow, &ReleaseSlow}));
    const Bytes bytes = MixedBytes(3000, 31);
    const SFolderArchiveInput inputs[] = {{"x.slow", bytes.data(), uint32_t(bytes.size())}};
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 1, 0x11, archive));
    Write("data.bin", archive);
    MountFolderArchives(".");
    g_slowMade.store(0);
    g_slowReleased.store(0);
    Gap::Core::igMemoryPool pool("prepared", 0, 16);
    pool.activate();
    for (bool drop : {false, true})
    {
        SCOPED_TRACE(drop ? "dropped" : "read");
        g_holding.store(false);
        g_release.store(false);
        ResetArchiveReadAheadCounts();
        const int32_t batch = BeginArchiveReadAhead();
        ASSERT_TRUE(QueueArchiveReadAhead(batch, Entry(0)));
        ASSERT_TRUE(WaitFor([] { return g_holding.load(); }));
        std::thread release(
            []
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                g_release.store(true);
            });
        if (drop)
        {
            EndArchiveReadAhead(batch);
            release.join();
            EXPECT_TRUE(WaitFor([] { return g_slowReleased.load() == 2; })) << "the first was read";
            EXPECT_FALSE(IsArchiveReadAheadPending(Entry(0)));
            continue;
        }
        CReadAheadPreparedScope scope;
        uint8_t* data = FolderArchiveAdoptReadAhead(Entry(0), &pool, uint32_t(bytes.size()));
        release.join();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data));
        SReadAheadPrepared prepared = scope.Take(data);
        ASSERT_NE(prepared.m_pMade, nullptr) << "the read waited for the preparer";
        EXPECT_EQ(static_cast<const SSum*>(prepared.m_pMade)->m_pData, data);
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uWaited, 1u);
        prepared.Release();
        pool.free(data);
        EndArchiveReadAhead(batch);
    }
    EXPECT_EQ(g_slowMade.load(), 2);
    EXPECT_EQ(g_slowReleased.load(), 2);
}

namespace
{
// A preparer that runs only while the gate is open.
std::atomic<bool> g_gateOpen{true};
std::atomic<bool> g_gatedRunning{false};
std::atomic<int32_t> g_gatedMade{0};
std::atomic<int32_t> g_gatedReleased{0};
void* MakeGated(const uint8_t* data, uint32_t size)
{
    g_gatedRunning.store(true);
    while (!g_gateOpen.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    uint64_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += data[i];
    ++g_gatedMade;
    return new SSum{data, sum};
}
void ReleaseGated(void* made)
{
    ++g_gatedReleased;
    delete static_cast<SSum*>(made);
}
} // namespace

// Bytes taken before their preparer ran go to the reader at once with a handle, and a worker
// then prepares them where the reader keeps them. Finished after that, the handle gives what
// was made of those bytes; finished before a worker reached it, nothing (the reader does the
// work itself) and the preparer never runs; released while it runs, it waits for it.
TEST_F(ArchiveReadAheadTest, APreparerOvertakenByItsReadRunsLaterOverTheTakenBytes)
{
    ASSERT_TRUE(SetArchiveReadAheadPreparer({".gate", &MakeGated, &ReleaseGated}));
    const std::vector<Bytes> contents = {MixedBytes(6000, 41), MixedBytes(2000, 42)};
    const SFolderArchiveInput inputs[] = {{"x.gate", contents[0].data(), uint32_t(contents[0].size())},
                                          {"plain", contents[1].data(), uint32_t(contents[1].size())}};
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 2, 0x11, archive));
    Write("data.bin", archive);
    MountFolderArchives(".");
    Gap::Core::igMemoryPool pool("late", 0, 16);
    pool.activate();
    enum class EEnd
    {
        kFinishedAfterItRan,
        kFinishedBeforeItRan,
        kReleasedWhileItRuns,
    };
    for (EEnd end : {EEnd::kFinishedAfterItRan, EEnd::kFinishedBeforeItRan, EEnd::kReleasedWhileItRuns})
    {
        SCOPED_TRACE(int(end));
        g_gatedMade.store(0);
        g_gatedReleased.store(0);
        g_gatedRunning.store(false);
        g_gateOpen.store(end != EEnd::kReleasedWhileItRuns);
        g_holding.store(false);
        g_release.store(false);
        // The one worker reads the first entry, then holds before the second: with a read
        // still queued it leaves the first one's preparer for later. It reads the first only
        // once the second is queued behind it.
        g_heldEntry.store(1);
        g_gatedEntry.store(0);
        g_entryGateOpen.store(false);
        ResetArchiveReadAheadCounts();
        const int32_t batch = BeginArchiveReadAhead();
        const bool queued = QueueArchiveReadAhead(batch, Entry(0)) && QueueArchiveReadAhead(batch, Entry(1));
        g_entryGateOpen.store(true);
        ASSERT_TRUE(queued);
        ASSERT_TRUE(WaitFor([] { return g_holding.load(); }));

        CReadAheadPreparedScope scope;
        uint8_t* data = FolderArchiveAdoptReadAhead(Entry(0), &pool, uint32_t(contents[0].size()));
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::equal(contents[0].begin(), contents[0].end(), data));
        SReadAheadPrepared prepared = scope.Take(data);
        ASSERT_NE(prepared.m_pMade, nullptr) << "a handle to the work still to do";
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uPrepareRuns, 0u);
        if (end == EEnd::kFinishedBeforeItRan)
        {
            FinishReadAheadPrepared(prepared);
            EXPECT_EQ(prepared.m_pMade, nullptr) << "cancelled";
            g_release.store(true);
            EXPECT_EQ(ReadWhole(1), contents[1]);
            StopArchiveReadAhead();
            EXPECT_EQ(g_gatedMade.load(), 0);
            EXPECT_EQ(GetArchiveReadAheadCounts().m_uLateRuns, 0u);
        }
        else if (end == EEnd::kFinishedAfterItRan)
        {
            g_release.store(true);
            ASSERT_TRUE(WaitFor([] { return GetArchiveReadAheadCounts().m_uLateRuns == 1; }));
            FinishReadAheadPrepared(prepared);
            ASSERT_NE(prepared.m_pMade, nullptr);
            EXPECT_EQ(prepared.m_pRelease, &ReleaseGated);
            const SSum* sum = static_cast<const SSum*>(prepared.m_pMade);
            EXPECT_EQ(sum->m_pData, data) << "made from the bytes where the reader keeps them";
            EXPECT_EQ(sum->m_uSum, SumOf(contents[0]));
            EXPECT_EQ(GetArchiveReadAheadCounts().m_uPrepared, 1u);
            prepared.Release();
        }
        else
        {
            g_release.store(true);
            ASSERT_TRUE(WaitFor([] { return g_gatedRunning.load(); }));
            std::thread open(
                []
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    g_gateOpen.store(true);
                });
            prepared.Release();
            EXPECT_EQ(g_gatedMade.load(), 1) << "the release waited for the running preparer";
            open.join();
        }
        EXPECT_EQ(g_gatedReleased.load(), g_gatedMade.load());
        pool.free(data);
        EndArchiveReadAhead(batch);
    }
}
