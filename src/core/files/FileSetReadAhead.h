// Read-ahead of a set of files that a caller knows it will read now, one after another:
// each named file that lies in a mounted archive is queued on the archive read-ahead's
// worker when the set is opened, and whatever the reads did not take is dropped when the
// set closes. Callers name only files their caches do not hold yet, so that nothing is
// read for nothing. While a set is open its thread's file lookups share one look at the
// base folder (Gap::Core::igDiskLookScope): the set's reads, and what its caller reads
// besides them, are one batch of reads. Make one on the stack of the reads.
#pragma once
#include <cstdint>

#include "core/files/ArchiveReadAhead.h"
#include "gap/File.h"

class CFileSetReadAhead
{
  public:
    CFileSetReadAhead();
    ~CFileSetReadAhead();
    CFileSetReadAhead(const CFileSetReadAhead&) = delete;
    CFileSetReadAhead& operator=(const CFileSetReadAhead&) = delete;

    // Queues the data file at the path (as a file load names it); false when it is not
    // archived, already queued, or the queue is full: it is then read as usual. Flags are
    // those of QueueArchiveReadAhead; a file the caller reads twice is queued with two
    // reads, each taken by one of them.
    bool Queue(const char* path, uint32_t flags = 0, int32_t reads = 1);
    // Flags added to those of every later Queue: kReadAheadLater while a step queues files
    // it reads only after what is queued next.
    void SetQueueFlags(uint32_t flags) { m_uQueueFlags = flags; }

  private:
    int32_t m_iBatch = 0;
    uint32_t m_uQueueFlags = 0;
    Gap::Core::igDiskLookScope m_look;
};
