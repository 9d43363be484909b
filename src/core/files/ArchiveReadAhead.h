// Read-ahead of packed archive entries on a second thread. A package list names the files
// its entries will read before any of them is parsed: those entries are queued here, and
// a few worker threads read and expand them, taken in queue order, into buffers of their
// own while the main thread parses what came before. The archives' entry reads take a finished
// read-ahead of the same entry, wait for one in progress, or take back one not yet started
// and read it themselves; a read-ahead that failed is dropped and the entry read as usual,
// so that errors stay what they were. A worker touches nothing but the mounted archives'
// directories (read-only while mounted), its own scratch and its buffers, and with nothing
// left to read it runs the preparers (below) over the buffers it read.
#pragma once
#include <cstdint>

#include "core/files/FolderArchive.h"

// Opens a batch (one package list); its entries not taken by the end are dropped.
int32_t BeginArchiveReadAhead();
// How an entry is queued (flags, combined with |).
enum EReadAheadQueue : uint32_t
{
    kReadAheadOnce = 0,
    // A further read of an entry that may be queued already: for a file its caller reads
    // twice, each read taking one read-ahead.
    kReadAheadAgain = 1,
    // Read after every entry queued without this flag: a file known early that is asked
    // for only after the files queued later.
    kReadAheadLater = 2,
};
// Queues the entry for reading ahead under the batch; nothing when it is queued already
// (unless kReadAheadAgain), the queue is full, or no archive is mounted for it. False when
// it was not queued.
bool QueueArchiveReadAhead(int32_t batch, const SFolderArchiveEntry& entry, uint32_t flags = kReadAheadOnce);
// The same for a file its caller reads `reads` times: the first queued as above, each
// further read as kReadAheadAgain. False when the first was not queued (or reads < 1).
bool QueueArchiveReadAheads(int32_t batch, const SFolderArchiveEntry& entry, uint32_t flags, int32_t reads);
// Drops (frees) what the batch queued and nobody took; a read in progress is freed when
// it ends.
void EndArchiveReadAhead(int32_t batch);
// Stops the workers and frees everything they hold; the next queued entry starts them again.
// Unmounting the archives calls it before the directories go.
void StopArchiveReadAhead();

// True while a read-ahead of the entry is queued, being read or ready to be taken.
bool IsArchiveReadAheadPending(const SFolderArchiveEntry& entry);

// Work a worker does on the bytes it read of an entry whose name ends with the preparer's
// extension: pure work over those bytes alone (no pool, nothing shared), run at once while
// another worker is free to read, else once nothing is queued, so that it holds up no read.
// Its result goes with the bytes to the reader that adopts them in place
// (FolderArchiveAdoptReadAhead under a CReadAheadPreparedScope); a read of the entry while
// the preparer runs waits for it. Bytes taken before their preparer ran go to the reader
// at once, with a handle to the preparer's work, which a worker then runs over the bytes
// where the reader keeps them (see FinishReadAheadPrepared). Prepare gives null when it has
// nothing to hand over; what it made is freed by release (on any thread).
struct SReadAheadPreparer
{
    const char* m_pszExtension; // ".navb": the name's end, compared ignoring case
    void* (*m_pPrepare)(const uint8_t* data, uint32_t size);
    void (*m_pRelease)(void* prepared);
};
// Adds the preparer, or replaces the one of the same extension; false when the table of
// preparers (a few) is full. Entries read after it are prepared.
bool SetArchiveReadAheadPreparer(const SReadAheadPreparer& preparer);

// What a preparer made for a read-ahead, with its release.
// It may be a handle to a preparer still to run over bytes already handed over: the bytes
// must then stay where they are, unchanged, until it is released or finished; its release
// waits for a preparer that is running and cancels one that has not started.
struct SReadAheadPrepared
{
    void* m_pMade = nullptr;
    void (*m_pRelease)(void*) = nullptr;
    void Release()
    {
        if (m_pMade && m_pRelease) m_pRelease(m_pMade);
        m_pMade = nullptr;
    }
};
// Turns a handle to a preparer still to run into what it made: waits while a worker runs
// it; one that no worker has started is cancelled and gives nothing (the reader does the
// work itself). Anything else is left as it is.
void FinishReadAheadPrepared(SReadAheadPrepared& prepared);

// While it lives, what was prepared for the last read-ahead buffer that its thread adopted
// in place (FolderArchiveAdoptReadAhead) is kept here instead of freed, for the reader
// that asked for the adoption; whatever it holds at its end is released. Scopes nest: the
// innermost one collects.
class CReadAheadPreparedScope
{
  public:
    CReadAheadPreparedScope();
    ~CReadAheadPreparedScope();
    CReadAheadPreparedScope(const CReadAheadPreparedScope&) = delete;
    CReadAheadPreparedScope& operator=(const CReadAheadPreparedScope&) = delete;

    // What was prepared for the buffer adopted at data, now the caller's (nothing when the
    // last adoption was of another buffer or nothing was prepared).
    SReadAheadPrepared Take(const void* data);
    // Called with each buffer adopted in place on the scope's thread.
    static void Collect(const void* data, SReadAheadPrepared prepared);

  private:
    const void* m_pData = nullptr;
    SReadAheadPrepared m_prepared;
    CReadAheadPreparedScope* m_pOuter;
};

// What a read of the entry finds in the read-ahead.
enum class EReadAheadTake
{
    kNone, // not queued, or taken back before the worker reached it: read it as usual
    kTaken, // the read-ahead's buffer is handed over
};
// Takes the finished read-ahead of the entry, waiting while the worker reads it. The
// buffer comes from Gap::Core::igFileAllocBuffer (freed with igFileFreeBuffer) and holds
// a 0 after the entry's bytes. With prepared, what the entry's preparer made of the bytes
// is handed over too; without, it is released.
EReadAheadTake TakeArchiveReadAhead(const SFolderArchiveEntry& entry, void** data, uint32_t* size,
                                    SReadAheadPrepared* prepared = nullptr);

// What the read-ahead did since the counts were last reset, for tests and diagnostics.
struct SReadAheadCounts
{
    uint32_t m_uQueued = 0;
    uint32_t m_uRead = 0;      // read by the worker (well or not)
    uint32_t m_uServed = 0;    // handed to a read of the entry
    uint32_t m_uWaited = 0;    // of those, served after waiting for the worker
    uint64_t m_uWaitNanoseconds = 0; // the time those reads waited, in all
    uint32_t m_uTakenBack = 0; // asked for before the worker reached them
    uint32_t m_uFailed = 0;    // read by the worker and failed (read again as usual)
    uint32_t m_uPrepareRuns = 0; // preparers run over what the workers read
    uint32_t m_uPrepared = 0;    // of those, the ones that made something
    uint32_t m_uLateRuns = 0;    // of the runs, those over bytes already handed over
    uint32_t m_uDropped = 0;   // never asked for by the end of their batch
};
SReadAheadCounts GetArchiveReadAheadCounts();
void ResetArchiveReadAheadCounts();
// Tests: called on a worker thread after it took an entry and before it reads it.
using ReadAheadTestHook = void (*)(const SFolderArchiveEntry& entry);
void SetArchiveReadAheadTestHook(ReadAheadTestHook hook);
// Tests: the number of workers (1 to 4, 3 unless set) from the next start of the workers.
void SetArchiveReadAheadWorkers(int32_t workers);
