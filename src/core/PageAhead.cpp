// Pages taken ahead: a fixed queue of ranges and one worker thread that backs them, and
// the heap's free top backed when a load asks.
#include "core/PageAhead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "gap/Thread.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QZT_OWN_HEAP 0 // the sanitizer's allocator stands in for the C library's heap
#else
#define QZT_OWN_HEAP 1
#endif

namespace
{
constexpr int32_t kSlots = 64;
// The worker only calls the system: a small stack does.
constexpr size_t kStackSize = 64 * 1024;
// Ranges are backed a piece at a time, so that the main thread's own changes to its
// mappings (which wait for a backing call in progress) never wait long.
constexpr size_t kPiece = 16 * 1024;

size_t PageSize()
{
    static const size_t s_size = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? size_t(size) : size_t(4096);
    }();
    return s_size;
}

struct SRange
{
    uintptr_t m_uFrom = 0;
    uintptr_t m_uTo = 0;
};

class CPageAhead
{
  public:
    ~CPageAhead() { Stop(); }

    bool Start()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return StartLocked();
    }
    bool Queue(uintptr_t from, uintptr_t to);
    void BeginHeap(size_t limit);
    void StepHeap();
    void EndHeap();
    void WaitIdle();
    void Stop();

    SPageAheadCounts Counts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_counts;
    }
    void ResetCounts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_counts = {};
    }

  private:
    static int WorkerProc(void* argument);
    void Work();
    bool StartLocked();
    // Backs the pages of the range; false when the system refused any of them.
    static bool Back(uintptr_t from, uintptr_t to);
    // One look at the heap: backs its free top up to the lead, within the limit.
    void HeapStep();

    std::mutex m_lock;
    std::condition_variable m_wake; // something queued, the heap top asked for, or stop
    std::condition_variable m_idle; // the worker finished a range or a heap step
    SRange m_ranges[kSlots];
    int32_t m_iHead = 0; // the next range to back
    int32_t m_iCount = 0;
    bool m_bBusy = false; // the worker is backing a range or stepping the heap
    bool m_bStop = false;
    Gap::Core::igThread* m_pThread = nullptr;
    // The heap top: asked for between Begin and End.
    bool m_bHeap = false;
    bool m_bHeapFresh = false;  // a Begin the worker has not seen yet
    bool m_bHeapStep = false;   // a step asked for and not yet taken
    size_t m_uHeapLimit = 0;    // the latest Begin's limit
    // The worker's own: what the current Begin may still back, and how far the heap is
    // backed (0: find the top first).
    size_t m_uHeapLeft = 0;
    uintptr_t m_uHeapDone = 0;
    SPageAheadCounts m_counts;
};

CPageAhead& PageAhead()
{
    static CPageAhead s_pageAhead;
    return s_pageAhead;
}

bool CPageAhead::StartLocked()
{
    if (m_pThread) return true;
    m_bStop = false;
    // Made with new rather than in an engine pool: it may be stopped at the process's end.
    Gap::Core::igThread* thread = new Gap::Core::igThread();
    thread->addRef();
    if (!thread->setStackSize(kStackSize) || !thread->start(&CPageAhead::WorkerProc, this, 0))
    {
        thread->release();
        return false;
    }
    m_pThread = thread;
    return true;
}

bool CPageAhead::Queue(uintptr_t from, uintptr_t to)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_iCount >= kSlots || !StartLocked()) return false;
    m_ranges[(m_iHead + m_iCount) % kSlots] = {from, to};
    ++m_iCount;
    ++m_counts.m_uQueued;
    m_wake.notify_one();
    return true;
}

void CPageAhead::BeginHeap(size_t limit)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!StartLocked()) return;
    m_bHeap = true;
    m_bHeapFresh = true;
    m_bHeapStep = true;
    m_uHeapLimit = limit;
    m_wake.notify_one();
}

void CPageAhead::StepHeap()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bHeap || m_bHeapStep) return;
    m_bHeapStep = true;
    m_wake.notify_one();
}

void CPageAhead::EndHeap()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bHeap = false;
    m_bHeapStep = false;
}

void CPageAhead::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_idle.wait(lock, [&] { return !m_pThread || (m_iCount == 0 && !m_bBusy && !m_bHeapStep); });
}

void CPageAhead::Stop()
{
    Gap::Core::igThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        thread = m_pThread;
        m_bStop = true;
        m_wake.notify_all();
    }
    if (thread)
    {
        thread->join();
        thread->release();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_pThread = nullptr;
    m_iHead = 0;
    m_iCount = 0;
    m_bHeap = false;
    m_bHeapStep = false;
    m_bBusy = false;
    m_idle.notify_all();
}

int CPageAhead::WorkerProc(void* argument)
{
    static_cast<CPageAhead*>(argument)->Work();
    return 0;
}

bool CPageAhead::Back(uintptr_t from, uintptr_t to)
{
    while (from < to)
    {
        const uintptr_t end = std::min(to, from + kPiece);
        if (madvise(reinterpret_cast<void*>(from), end - from, MADV_POPULATE_WRITE) != 0) return false;
        from = end;
    }
    return true;
}

void CPageAhead::HeapStep()
{
#if QZT_OWN_HEAP
    const uintptr_t page = PageSize();
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(page - 1);
    // The main heap's top chunk runs up to the break; its size is the releasable room the
    // allocator reports. The next allocations take it from its start: the pages from
    // there up to the lead are backed, and nothing beyond, so that only pages the load
    // goes on to use are taken. The first page may be partly in use: backing a backed
    // page changes nothing.
    const struct mallinfo2 info = mallinfo2();
    if (info.keepcost > end) return;
    const uintptr_t top = (end - info.keepcost) & ~(page - 1);
    // Below the top is in use (backed by its own writes); a heap that shrank gave its top
    // pages back, fresh again when it regrows.
    if (m_uHeapDone < top || m_uHeapDone > end) m_uHeapDone = top;
    const uintptr_t to = std::min<uintptr_t>(std::min<uintptr_t>(end, top + kHeapTopLead), m_uHeapDone + m_uHeapLeft);
    if (to <= m_uHeapDone) return;
    const bool backed = Back(m_uHeapDone, to);
    std::lock_guard<std::mutex> lock(m_lock);
    if (backed)
    {
        ++m_counts.m_uBacked;
        m_counts.m_uBytes += to - m_uHeapDone;
    }
    else
        ++m_counts.m_uFailed;
    m_uHeapLeft -= std::min<size_t>(m_uHeapLeft, to - m_uHeapDone);
    m_uHeapDone = to;
#endif
}

void CPageAhead::Work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_bStop)
    {
        if (m_iCount > 0)
        {
            const SRange range = m_ranges[m_iHead];
            m_iHead = (m_iHead + 1) % kSlots;
            --m_iCount;
            m_bBusy = true;
            lock.unlock();
            const bool backed = Back(range.m_uFrom, range.m_uTo);
            lock.lock();
            if (backed)
            {
                ++m_counts.m_uBacked;
                m_counts.m_uBytes += range.m_uTo - range.m_uFrom;
            }
            else
                ++m_counts.m_uFailed;
            m_bBusy = false;
            m_idle.notify_all();
            continue;
        }
        if (m_bHeapStep)
        {
            // Asked for at moments of the load, not on a timer: a thread that wakes on its
            // own while the load runs slows the main thread more than it saves.
            if (m_bHeapFresh)
            {
                m_bHeapFresh = false;
                m_uHeapDone = 0;
                m_uHeapLeft = m_uHeapLimit;
            }
            m_bBusy = true;
            lock.unlock();
            HeapStep();
            lock.lock();
            m_bBusy = false;
            m_bHeapStep = false;
            m_idle.notify_all();
            continue;
        }
        m_wake.wait(lock, [&] { return m_bStop || m_iCount > 0 || m_bHeapStep; });
    }
}
} // namespace

bool PageAheadSupported()
{
    // An advice the system does not know is refused before the length is looked at: an
    // empty range asks without backing anything.
    static const bool s_supported = [] {
        static char probe;
        const uintptr_t page = reinterpret_cast<uintptr_t>(&probe) & ~(PageSize() - 1);
        return madvise(reinterpret_cast<void*>(page), 0, MADV_POPULATE_WRITE) == 0;
    }();
    return s_supported;
}

bool StartPageAhead()
{
    return PageAheadSupported() && PageAhead().Start();
}

bool QueuePageAhead(const void* start, size_t bytes)
{
    if (!start || bytes == 0 || !PageAheadSupported()) return false;
    const uintptr_t page = PageSize();
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(start) + (bytes - 1);
    if (last < from) return false; // the range wraps around the address space
    const uintptr_t to = (last | (page - 1)) + 1;
    if (to == 0) return false;
    return PageAhead().Queue(from, to);
}

void BeginHeapTopPageAhead(size_t limit)
{
    if (QZT_OWN_HEAP && limit > 0 && PageAheadSupported()) PageAhead().BeginHeap(limit);
}

void StepHeapTopPageAhead()
{
    PageAhead().StepHeap();
}

void EndHeapTopPageAhead()
{
    PageAhead().EndHeap();
}

void SetHeapTopPad(size_t bytes)
{
#if QZT_OWN_HEAP
    mallopt(M_TOP_PAD, int(std::min<size_t>(bytes, size_t(1) << 30)));
#else
    (void)bytes;
#endif
}

void WaitPageAheadIdle()
{
    PageAhead().WaitIdle();
}

void StopPageAhead()
{
    PageAhead().Stop();
}

SPageAheadCounts GetPageAheadCounts()
{
    return PageAhead().Counts();
}

void ResetPageAheadCounts()
{
    PageAhead().ResetCounts();
}
