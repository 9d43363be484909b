// Read-ahead of packed archive entries on a second thread. A package list names the files
// its entries will read before any of them is parsed: those entries are queued here, and
// a few worker threads read and expand them, taken in queue order, into buffers of their
// own while the main thread parses what came before. The archives' entry reads take a finished
// read-ahead of the same entry, wait for one in progress, or take back one not yet started
// and read it themselves; a read-ahead that failed is dropped and the entry read as usual,
// so that errors stay what they were. A worker touches nothing but the mounted archives'
// directories (read-only while mounted), its own scratch and its buffers.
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

// What a read of the entry finds in the read-ahead.
enum class EReadAheadTake
{
    kNone, // not queued, or taken back before the worker reached it: read it as usual
    kTaken, // the read-ahead's buffer is handed over
};
// Takes the finished read-ahead of the entry, waiting while the worker reads it. The
// buffer comes from Gap::Core::igFileAllocBuffer (freed with igFileFreeBuffer) and holds
// a 0 after the entry's bytes.
EReadAheadTake TakeArchiveReadAhead(const SFolderArchiveEntry& entry, void** data, uint32_t* size);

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
    uint32_t m_uDropped = 0;   // never asked for by the end of their batch
};
SReadAheadCounts GetArchiveReadAheadCounts();
void ResetArchiveReadAheadCounts();
// Tests: called on a worker thread after it took an entry and before it reads it.
using ReadAheadTestHook = void (*)(const SFolderArchiveEntry& entry);
void SetArchiveReadAheadTestHook(ReadAheadTestHook hook);
// Tests: the number of workers (1 to 4, 3 unless set) from the next start of the workers.
void SetArchiveReadAheadWorkers(int32_t workers);
