// The archive read-ahead: a fixed queue of entries in list order, worker threads that
// sleep while nothing is queued, and the hand-over to the archives' entry reads.
#include "core/files/ArchiveReadAhead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sched.h>
#include <strings.h>

#include "gap/File.h"
#include "gap/Thread.h"

namespace
{
constexpr int32_t kSlots = 64;
// Workers take the queued entries in queue order, each reading one at a time: with a few
// of them a large file does not hold up the small ones queued behind it.
constexpr int32_t kMaxWorkers = 4;
constexpr int32_t kDefaultWorkers = 3;
// The worker only reads and expands, but zlib wants some room: 256 KiB.
constexpr size_t kStackSize = 256 * 1024;
// Sleeping and being woken costs more than reading one of these small entries: a read that
// finds its entry being read looks for the end of that read a short while before it
// sleeps. Past the first looks, each look yields the processor (the worker may want it).
constexpr auto kTakeSpin = std::chrono::microseconds(200);
constexpr int32_t kPauses = 64; // pauses between two looks

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until done() holds or the time is up; true when it holds. After the first few
// hundred looks each look also yields the processor.
template <class F> bool SpinUntil(F done, std::chrono::microseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int32_t look = 0;; ++look)
    {
        if (done()) return true;
        if (look > 256)
            sched_yield();
        else
            for (int32_t i = 0; i < kPauses; ++i)
                Pause();
        if ((look & 15) == 15 && std::chrono::steady_clock::now() >= end) return done();
    }
}

// Takes the lock, trying a while before sleeping on it: each thread holds it only for
// moments, and a thread that sleeps on it costs the one that lets go of it a wake.
constexpr int32_t kLockTries = 1000;
void Relock(std::unique_lock<std::mutex>& lock)
{
    for (int32_t i = 0; i < kLockTries; ++i)
    {
        if (lock.try_lock()) return;
        Pause();
    }
    lock.lock();
}
std::unique_lock<std::mutex> Acquire(std::mutex& mutex)
{
    std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
    Relock(lock);
    return lock;
}

// The preparers by extension, set at any time: the worker looks one up under the table's
// lock. Constant-initialised, so that a preparer may be set during static initialisation.
constexpr int32_t kMaxPreparers = 8;
struct SPreparers
{
    std::mutex m_lock;
    SReadAheadPreparer m_table[kMaxPreparers] = {};
    int32_t m_iCount = 0;
};
constinit SPreparers g_preparers;

// The preparer for the entry's name; a null prepare when there is none.
SReadAheadPreparer FindPreparer(const char* name)
{
    if (!name) return {};
    const size_t length = strlen(name);
    std::lock_guard<std::mutex> lock(g_preparers.m_lock);
    for (int32_t i = 0; i < g_preparers.m_iCount; ++i)
    {
        const SReadAheadPreparer& preparer = g_preparers.m_table[i];
        const size_t extension = strlen(preparer.m_pszExtension);
        if (extension <= length && strcasecmp(name + length - extension, preparer.m_pszExtension) == 0)
            return preparer;
    }
    return {};
}

thread_local CReadAheadPreparedScope* t_pPreparedScope = nullptr;

// A preparer whose bytes were taken before it ran, run later on a worker over the bytes
// where the taker keeps them. The taker's handle and the workers' list each hold it; the
// last to let go frees it. Only the taker cancels it, and only while it waits.
enum ELate : uint8_t
{
    kLateWaiting,
    kLateRunning,
    kLateDone,
    kLateCancelled,
};
struct SLatePrepare
{
    const uint8_t* m_pData;
    uint32_t m_uSize;
    SReadAheadPreparer m_preparer;
    SReadAheadPrepared m_made; // written by the worker before the done state
    std::atomic<uint8_t> m_state{kLateWaiting};
    std::atomic<int32_t> m_iHolders{2};
};

void DropLate(SLatePrepare* late)
{
    if (late->m_iHolders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    late->m_made.Release();
    delete late;
}

// The taker's side: a waiting preparer is cancelled (nothing), a running one waited for;
// what it made is the caller's.
SReadAheadPrepared SettleLate(SLatePrepare* late)
{
    uint8_t state = kLateWaiting;
    if (late->m_state.compare_exchange_strong(state, kLateCancelled, std::memory_order_acq_rel)) return {};
    for (int32_t look = 0; late->m_state.load(std::memory_order_acquire) == kLateRunning; ++look)
        if (look > 256)
            sched_yield();
        else
            for (int32_t i = 0; i < kPauses; ++i)
                Pause();
    const SReadAheadPrepared made = late->m_made;
    late->m_made = {};
    return made;
}

// The release of a taker's handle to a late preparer: the bytes may go once it returns.
void ReleaseLate(void* handle)
{
    auto* late = static_cast<SLatePrepare*>(handle);
    SReadAheadPrepared made = SettleLate(late);
    made.Release();
    DropLate(late);
}

enum class ESlot : uint8_t
{
    kFree,
    kQueued,
    kReading,
    kReady,
    kPreparing, // ready, its preparer running on a worker: a read waits for it
    kFailed,
};

struct SSlot
{
    SFolderArchiveEntry m_entry = {-1, -1};
    int32_t m_iBatch = 0;
    ESlot m_state = ESlot::kFree;
    bool m_bLater = false;   // read after the queued entries without the flag
    bool m_bDropped = false; // dropped while the worker read it: freed when the read ends
    void* m_pData = nullptr;
    uint32_t m_uSize = 0;
    SReadAheadPreparer m_preparer = {}; // the preparer still to run over the ready bytes
    SReadAheadPrepared m_prepared;      // what it made of them
};

// What FindLocked compares: nonzero for every entry of a mounted archive (the folder is
// never negative), kept apart from the slots so that the search reads one short array.
uint64_t FindKey(const SFolderArchiveEntry& entry)
{
    return uint64_t(uint32_t(entry.m_iFolder) + 1u) << 32 | uint32_t(entry.m_iEntry);
}

// A worker reads or prepares the slot, which a read waits for.
bool InWork(const SSlot& slot)
{
    return slot.m_state == ESlot::kReading || slot.m_state == ESlot::kPreparing;
}

class CReadAhead
{
  public:
    ~CReadAhead() { Stop(); }

    int32_t Begin()
    {
        const std::unique_lock<std::mutex> lock = Acquire(m_lock);
        return ++m_iLastBatch;
    }
    bool Queue(int32_t batch, const SFolderArchiveEntry& entry, uint32_t flags);
    void End(int32_t batch);
    void Stop();
    EReadAheadTake Take(const SFolderArchiveEntry& entry, void** data, uint32_t* size,
                        SReadAheadPrepared* prepared);
    bool IsPending(const SFolderArchiveEntry& entry)
    {
        const std::unique_lock<std::mutex> lock = Acquire(m_lock);
        const int32_t at = FindLocked(entry);
        return at >= 0 && m_slots[at].m_state != ESlot::kFailed;
    }

    SReadAheadCounts Counts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_counts;
    }
    void ResetCounts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_counts = {};
    }
    void SetHook(ReadAheadTestHook hook)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hook = hook;
    }
    void SetWorkers(int32_t workers)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_iWantedWorkers = workers < 1 ? 1 : workers > kMaxWorkers ? kMaxWorkers : workers;
    }

  private:
    static int WorkerProc(void* argument);
    void Work();
    bool StartLocked();
    // The queued slot a worker reads next: the first without the later flag, else the
    // first with it; -1 when nothing is queued.
    int32_t NextQueuedLocked();
    // The first ready slot whose preparer has not run, or -1.
    int32_t NextUnpreparedLocked() const;
    // Runs the ready slot's preparer (the lock let go meanwhile).
    void PrepareLocked(std::unique_lock<std::mutex>& lock, int32_t at);
    // Runs a late preparer taken off the list (the lock let go meanwhile).
    void RunLateLocked(std::unique_lock<std::mutex>& lock, SLatePrepare* late);
    // After a read or a preparer ends: wakes the reads that wait for one.
    void WorkEndedLocked(std::unique_lock<std::mutex>& lock);
    // The slot that holds the entry (in any state but free), or -1.
    int32_t FindLocked(const SFolderArchiveEntry& entry) const;
    // Frees the slot; the queue starts over at the front once every slot is free.
    void FreeLocked(int32_t at);
    // Waits (the lock held on return) until the slot's read ends.
    void WaitForReadLocked(std::unique_lock<std::mutex>& lock, const SSlot& slot);
    // True when a sleeping worker is to be woken (the caller notifies once it has let go of
    // the lock): while more entries wait than the caller is about to take (taking) and no
    // wake is on its way already.
    bool ClaimWakeLocked(int32_t taking = 0)
    {
        if (m_iQueued <= taking || m_iSleeping <= 0 || m_bWaking) return false;
        m_bWaking = true;
        return true;
    }

    std::mutex m_lock;
    std::condition_variable m_wakeWorker; // something queued, or stop
    std::condition_variable m_readDone;   // a read ended
    SSlot m_slots[kSlots];
    // Per slot, the FindKey of its entry while it is in use and not dropped, else 0.
    uint64_t m_auFindKeys[kSlots] = {};
    int32_t m_iUsed = 0;   // slots in use are below this, in queue order
    int32_t m_iCursor = 0; // every slot below this is past the queued state
    int32_t m_iLastBatch = 0;
    int32_t m_iQueued = 0;   // slots in the queued state
    int32_t m_iSleeping = 0; // workers waiting for the wake
    bool m_bWaking = false;  // a sleeping worker is woken and has not looked at the queue yet
    int32_t m_iReadWaiters = 0; // reads sleeping until a worker's read ends
    // The late preparers waiting for a worker, in the order their bytes were taken.
    SLatePrepare* m_apLate[kSlots] = {};
    int32_t m_iLate = 0;
    // Counts the ended reads; changed under the lock, looked at without it while spinning.
    std::atomic<uint32_t> m_uReadsEnded{0};
    bool m_bStop = false;
    Gap::Core::igThread* m_apThreads[kMaxWorkers] = {};
    int32_t m_iWorkers = 0; // running
    int32_t m_iWantedWorkers = kDefaultWorkers;
    uint32_t m_uScratchSize = 0; // each worker's scratch: the largest of the mounted archives
    ReadAheadTestHook m_hook = nullptr;
    SReadAheadCounts m_counts;
};

CReadAhead& ReadAhead()
{
    // The mounted archives are made first, so that they outlive the workers.
    GetFolderArchive(0);
    static CReadAhead s_readAhead;
    return s_readAhead;
}

int32_t CReadAhead::FindLocked(const SFolderArchiveEntry& entry) const
{
    const uint64_t key = FindKey(entry);
    for (int32_t i = 0; i < m_iUsed; ++i)
        if (m_auFindKeys[i] == key) return i;
    return -1;
}

void CReadAhead::FreeLocked(int32_t at)
{
    SSlot& slot = m_slots[at];
    if (slot.m_state == ESlot::kQueued) --m_iQueued;
    Gap::Core::igFileFreeBuffer(slot.m_pData);
    slot.m_prepared.Release();
    slot = SSlot();
    m_auFindKeys[at] = 0;
    while (m_iUsed > 0 && m_slots[m_iUsed - 1].m_state == ESlot::kFree)
        --m_iUsed;
    if (m_iCursor > m_iUsed) m_iCursor = m_iUsed;
}

bool CReadAhead::StartLocked()
{
    if (m_iWorkers > 0) return true;
    uint32_t largest = 0;
    for (int32_t i = 0; i < FolderArchiveFormat::kFolderCount; ++i)
    {
        const CFolderArchive* archive = GetFolderArchive(i);
        if (archive && archive->GetScratchSize() > largest) largest = archive->GetScratchSize();
    }
    m_uScratchSize = largest;
    m_bStop = false;
    // Made with new rather than in an engine pool: they may be stopped at the process's end.
    // A worker that does not start leaves the others to the queue; none is a failure.
    for (int32_t i = 0; i < m_iWantedWorkers; ++i)
    {
        Gap::Core::igThread* thread = new Gap::Core::igThread();
        thread->addRef();
        if (!thread->setStackSize(kStackSize) || !thread->start(&CReadAhead::WorkerProc, this, 0))
        {
            thread->release();
            break;
        }
        m_apThreads[m_iWorkers++] = thread;
    }
    return m_iWorkers > 0;
}

bool CReadAhead::Queue(int32_t batch, const SFolderArchiveEntry& entry, uint32_t flags)
{
    const CFolderArchive* archive = GetFolderArchive(entry.m_iFolder);
    if (!archive || entry.m_iEntry < 0 || entry.m_iEntry >= archive->GetEntryCount()) return false;
    std::unique_lock<std::mutex> lock = Acquire(m_lock);
    if (m_iUsed >= kSlots || (!(flags & kReadAheadAgain) && FindLocked(entry) >= 0) || !StartLocked())
        return false;
    SSlot& slot = m_slots[m_iUsed++];
    slot = SSlot();
    slot.m_entry = entry;
    m_auFindKeys[m_iUsed - 1] = FindKey(entry);
    slot.m_iBatch = batch;
    slot.m_state = ESlot::kQueued;
    slot.m_bLater = (flags & kReadAheadLater) != 0;
    ++m_counts.m_uQueued;
    ++m_iQueued;
    // Waking a thread is a system call that the queuing thread would pay for each entry: it
    // wakes one worker, and each woken worker wakes the next while entries wait. A worker
    // busy with a read takes the entry when it ends.
    const bool wake = ClaimWakeLocked();
    lock.unlock();
    if (wake) m_wakeWorker.notify_one();
    return true;
}

void CReadAhead::End(int32_t batch)
{
    const std::unique_lock<std::mutex> lock = Acquire(m_lock);
    for (int32_t i = m_iUsed - 1; i >= 0; --i)
    {
        SSlot& slot = m_slots[i];
        if (slot.m_state == ESlot::kFree || slot.m_iBatch != batch || slot.m_bDropped) continue;
        ++m_counts.m_uDropped;
        if (InWork(slot))
        {
            slot.m_bDropped = true;
            m_auFindKeys[i] = 0;
        }
        else
            FreeLocked(i);
    }
}

void CReadAhead::Stop()
{
    Gap::Core::igThread* threads[kMaxWorkers] = {};
    int32_t workers = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        workers = m_iWorkers;
        for (int32_t i = 0; i < workers; ++i)
            threads[i] = m_apThreads[i];
        m_bStop = true;
        m_wakeWorker.notify_all();
    }
    for (int32_t i = 0; i < workers; ++i)
    {
        threads[i]->join();
        threads[i]->release();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    for (Gap::Core::igThread*& thread : m_apThreads)
        thread = nullptr;
    m_iWorkers = 0;
    for (int32_t i = m_iUsed - 1; i >= 0; --i)
        if (m_slots[i].m_state != ESlot::kFree) FreeLocked(i);
    m_iUsed = 0;
    m_iCursor = 0;
    m_iQueued = 0;
    // Late preparers no worker reached stay waiting: their takers cancel them.
    for (int32_t i = 0; i < m_iLate; ++i)
        DropLate(m_apLate[i]);
    m_iLate = 0;
    // The next workers start with no wake on its way.
    m_iSleeping = 0;
    m_bWaking = false;
}

EReadAheadTake CReadAhead::Take(const SFolderArchiveEntry& entry, void** data, uint32_t* size,
                                SReadAheadPrepared* prepared)
{
    std::unique_lock<std::mutex> lock = Acquire(m_lock);
    if (m_iUsed == 0) return EReadAheadTake::kNone;
    const int32_t at = FindLocked(entry);
    if (at < 0) return EReadAheadTake::kNone;
    SSlot& slot = m_slots[at];
    if (slot.m_state == ESlot::kQueued)
    {
        ++m_counts.m_uTakenBack;
        FreeLocked(at);
        return EReadAheadTake::kNone;
    }
    const bool waited = InWork(slot);
    if (waited)
    {
        const auto start = std::chrono::steady_clock::now();
        WaitForReadLocked(lock, slot);
        m_counts.m_uWaitNanoseconds += uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    if (slot.m_state != ESlot::kReady)
    {
        FreeLocked(at); // a failed read: the caller reads the entry again and reports as usual
        return EReadAheadTake::kNone;
    }
    *data = slot.m_pData;
    *size = slot.m_uSize;
    slot.m_pData = nullptr;
    bool wake = false;
    if (prepared)
    {
        *prepared = slot.m_prepared;
        slot.m_prepared = {};
        // A preparer that has not run yet runs on a worker over the bytes the caller now
        // holds; the caller gets a handle to what it will make.
        if (slot.m_preparer.m_pPrepare && !prepared->m_pMade && m_iLate < kSlots && m_iWorkers > 0 && !m_bStop)
            if (auto* late = new (std::nothrow) SLatePrepare{static_cast<const uint8_t*>(*data), *size,
                                                             slot.m_preparer, {}})
            {
                m_apLate[m_iLate++] = late;
                *prepared = {late, &ReleaseLate};
                if (m_iSleeping > 0 && !m_bWaking) wake = m_bWaking = true;
            }
    }
    ++m_counts.m_uServed;
    if (waited) ++m_counts.m_uWaited;
    FreeLocked(at);
    if (wake)
    {
        lock.unlock();
        m_wakeWorker.notify_one();
    }
    return EReadAheadTake::kTaken;
}

void CReadAhead::WaitForReadLocked(std::unique_lock<std::mutex>& lock, const SSlot& slot)
{
    // Only the worker reading a slot changes it, and it keeps the slot in place. The read
    // ends under the lock, and the count of ended reads changes with it.
    uint32_t ended = m_uReadsEnded.load(std::memory_order_acquire);
    while (InWork(slot))
    {
        lock.unlock();
        const bool changed =
            SpinUntil([&] { return m_uReadsEnded.load(std::memory_order_acquire) != ended; }, kTakeSpin);
        Relock(lock);
        ended = m_uReadsEnded.load(std::memory_order_acquire);
        if (!changed && InWork(slot))
        {
            ++m_iReadWaiters;
            m_readDone.wait(lock, [&slot] { return !InWork(slot); });
            --m_iReadWaiters;
        }
    }
}

int32_t CReadAhead::NextQueuedLocked()
{
    while (m_iCursor < m_iUsed && m_slots[m_iCursor].m_state != ESlot::kQueued)
        ++m_iCursor;
    int32_t later = -1;
    for (int32_t i = m_iCursor; i < m_iUsed; ++i)
    {
        if (m_slots[i].m_state != ESlot::kQueued) continue;
        if (!m_slots[i].m_bLater) return i;
        if (later < 0) later = i;
    }
    return later;
}

int32_t CReadAhead::NextUnpreparedLocked() const
{
    for (int32_t i = 0; i < m_iUsed; ++i)
        if (m_slots[i].m_state == ESlot::kReady && m_slots[i].m_preparer.m_pPrepare && !m_slots[i].m_bDropped)
            return i;
    return -1;
}

void CReadAhead::PrepareLocked(std::unique_lock<std::mutex>& lock, int32_t at)
{
    SSlot& slot = m_slots[at];
    slot.m_state = ESlot::kPreparing;
    const SReadAheadPreparer preparer = slot.m_preparer;
    slot.m_preparer = {};
    const auto* data = static_cast<const uint8_t*>(slot.m_pData);
    const uint32_t size = slot.m_uSize;
    lock.unlock();
    SReadAheadPrepared prepared = {preparer.m_pPrepare(data, size), preparer.m_pRelease};
    Relock(lock);
    ++m_counts.m_uPrepareRuns;
    if (prepared.m_pMade) ++m_counts.m_uPrepared;
    if (slot.m_bDropped)
    {
        prepared.Release();
        FreeLocked(at);
    }
    else
    {
        slot.m_prepared = prepared;
        slot.m_state = ESlot::kReady;
    }
    WorkEndedLocked(lock);
}

void CReadAhead::RunLateLocked(std::unique_lock<std::mutex>& lock, SLatePrepare* late)
{
    lock.unlock();
    uint8_t state = kLateWaiting;
    bool ran = false, made = false;
    if (late->m_state.compare_exchange_strong(state, kLateRunning, std::memory_order_acq_rel))
    {
        const SReadAheadPrepared prepared = {late->m_preparer.m_pPrepare(late->m_pData, late->m_uSize),
                                             late->m_preparer.m_pRelease};
        ran = true;
        made = prepared.m_pMade != nullptr;
        late->m_made = prepared;
        // From here on the taker may settle it and let the bytes go.
        late->m_state.store(kLateDone, std::memory_order_release);
    }
    DropLate(late);
    Relock(lock);
    if (!ran) return;
    ++m_counts.m_uPrepareRuns;
    ++m_counts.m_uLateRuns;
    if (made) ++m_counts.m_uPrepared;
}

void CReadAhead::WorkEndedLocked(std::unique_lock<std::mutex>& lock)
{
    m_uReadsEnded.fetch_add(1, std::memory_order_release);
    if (m_iReadWaiters > 0)
    {
        lock.unlock();
        m_readDone.notify_all();
        Relock(lock);
    }
}

int CReadAhead::WorkerProc(void* argument)
{
    static_cast<CReadAhead*>(argument)->Work();
    return 0;
}

void CReadAhead::Work()
{
    // The scratch is this worker's own, taken and first touched on its thread.
    uint8_t* scratch = m_uScratchSize ? static_cast<uint8_t*>(malloc(m_uScratchSize)) : nullptr;
    const uint32_t scratchSize = scratch ? m_uScratchSize : 0;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;)
    {
        int32_t at = NextQueuedLocked();
        // With nothing queued a worker runs the preparers left over from busier moments:
        // first those whose bytes were taken meanwhile.
        if (at < 0 && !m_bStop && m_iLate > 0)
        {
            SLatePrepare* late = m_apLate[0];
            --m_iLate;
            memmove(m_apLate, m_apLate + 1, size_t(m_iLate) * sizeof(m_apLate[0]));
            RunLateLocked(lock, late);
            continue;
        }
        if (at < 0 && !m_bStop)
        {
            const int32_t unprepared = NextUnpreparedLocked();
            if (unprepared >= 0)
            {
                PrepareLocked(lock, unprepared);
                continue;
            }
        }
        if (at < 0 && !m_bStop)
        {
            ++m_iSleeping;
            while (!m_bStop && (at = NextQueuedLocked()) < 0 && m_iLate == 0)
            {
                m_wakeWorker.wait(lock);
                // Whichever worker wakes, the wake on its way has arrived.
                m_bWaking = false;
            }
            --m_iSleeping;
        }
        if (m_bStop) break;
        if (at < 0) continue; // a late preparer to run
        // The next worker is woken for what waits behind this entry before the entry is
        // taken: the wake is a system call that takes a while, and meanwhile a read that
        // asks for the entry takes it back instead of waiting for it. The queue is looked at
        // again after the wake.
        if (ClaimWakeLocked(1))
        {
            lock.unlock();
            m_wakeWorker.notify_one();
            Relock(lock);
            continue;
        }
        SSlot& slot = m_slots[at];
        slot.m_state = ESlot::kReading;
        --m_iQueued;
        const SFolderArchiveEntry entry = slot.m_entry;
        const ReadAheadTestHook hook = m_hook;
        lock.unlock();
        if (hook) hook(entry);
        void* data = nullptr;
        uint32_t size = 0;
        const CFolderArchive* archive = GetFolderArchive(entry.m_iFolder);
        const bool ok = archive && archive->ReadEntry(entry.m_iEntry, scratch, scratchSize, &data, &size);
        const SReadAheadPreparer preparer =
            ok ? FindPreparer(archive->GetEntryName(entry.m_iEntry)) : SReadAheadPreparer{};
        Relock(lock);
        ++m_counts.m_uRead;
        if (!ok) ++m_counts.m_uFailed;
        if (slot.m_bDropped)
        {
            Gap::Core::igFileFreeBuffer(data);
            slot.m_pData = nullptr;
            FreeLocked(at);
        }
        else
        {
            slot.m_pData = data;
            slot.m_uSize = size;
            slot.m_preparer = preparer;
            slot.m_state = ok ? ESlot::kReady : ESlot::kFailed;
        }
        WorkEndedLocked(lock);
        // The bytes are prepared at once while another worker is free to read what is
        // queued (woken for it), else once nothing is left to read.
        if (ok && !m_bStop && preparer.m_pPrepare && (m_iQueued == 0 || m_iSleeping > 0))
        {
            if (ClaimWakeLocked())
            {
                lock.unlock();
                m_wakeWorker.notify_one();
                Relock(lock);
            }
            // Unless it was taken meanwhile.
            if (slot.m_state == ESlot::kReady && slot.m_preparer.m_pPrepare) PrepareLocked(lock, at);
        }
    }
    lock.unlock();
    free(scratch);
}
} // namespace

int32_t BeginArchiveReadAhead()
{
    return ReadAhead().Begin();
}
bool QueueArchiveReadAhead(int32_t batch, const SFolderArchiveEntry& entry, uint32_t flags)
{
    return ReadAhead().Queue(batch, entry, flags);
}
bool QueueArchiveReadAheads(int32_t batch, const SFolderArchiveEntry& entry, uint32_t flags, int32_t reads)
{
    if (reads < 1 || !QueueArchiveReadAhead(batch, entry, flags)) return false;
    for (int32_t i = 1; i < reads; ++i)
        QueueArchiveReadAhead(batch, entry, flags | kReadAheadAgain);
    return true;
}
void EndArchiveReadAhead(int32_t batch)
{
    ReadAhead().End(batch);
}
void StopArchiveReadAhead()
{
    ReadAhead().Stop();
}
bool IsArchiveReadAheadPending(const SFolderArchiveEntry& entry)
{
    return ReadAhead().IsPending(entry);
}
EReadAheadTake TakeArchiveReadAhead(const SFolderArchiveEntry& entry, void** data, uint32_t* size,
                                    SReadAheadPrepared* prepared)
{
    if (!data || !size) return EReadAheadTake::kNone;
    return ReadAhead().Take(entry, data, size, prepared);
}

bool SetArchiveReadAheadPreparer(const SReadAheadPreparer& preparer)
{
    if (!preparer.m_pszExtension || !preparer.m_pszExtension[0] || !preparer.m_pPrepare ||
        !preparer.m_pRelease)
        return false;
    std::lock_guard<std::mutex> lock(g_preparers.m_lock);
    int32_t at = 0;
    while (at < g_preparers.m_iCount &&
           strcasecmp(g_preparers.m_table[at].m_pszExtension, preparer.m_pszExtension) != 0)
        ++at;
    if (at == kMaxPreparers) return false;
    g_preparers.m_table[at] = preparer;
    if (at == g_preparers.m_iCount) ++g_preparers.m_iCount;
    return true;
}

CReadAheadPreparedScope::CReadAheadPreparedScope() : m_pOuter(t_pPreparedScope)
{
    t_pPreparedScope = this;
}

CReadAheadPreparedScope::~CReadAheadPreparedScope()
{
    m_prepared.Release();
    t_pPreparedScope = m_pOuter;
}

SReadAheadPrepared CReadAheadPreparedScope::Take(const void* data)
{
    if (!data || data != m_pData) return {};
    const SReadAheadPrepared prepared = m_prepared;
    m_prepared = {};
    m_pData = nullptr;
    return prepared;
}

void CReadAheadPreparedScope::Collect(const void* data, SReadAheadPrepared prepared)
{
    CReadAheadPreparedScope* scope = t_pPreparedScope;
    if (!scope)
    {
        prepared.Release();
        return;
    }
    scope->m_prepared.Release();
    scope->m_pData = data;
    scope->m_prepared = prepared;
}
void FinishReadAheadPrepared(SReadAheadPrepared& prepared)
{
    if (prepared.m_pRelease != &ReleaseLate || !prepared.m_pMade) return;
    auto* late = static_cast<SLatePrepare*>(prepared.m_pMade);
    prepared = SettleLate(late);
    DropLate(late);
}

SReadAheadCounts GetArchiveReadAheadCounts()
{
    return ReadAhead().Counts();
}
void ResetArchiveReadAheadCounts()
{
    ReadAhead().ResetCounts();
}
void SetArchiveReadAheadTestHook(ReadAheadTestHook hook)
{
    ReadAhead().SetHook(hook);
}
void SetArchiveReadAheadWorkers(int32_t workers)
{
    ReadAhead().SetWorkers(workers);
}
