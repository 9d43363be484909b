// Pages taken ahead: a worker thread backs memory that the main thread is about to write
// for the first time, so that the first touch of a fresh page (a fault that costs
// microseconds, the more so in a virtual machine) falls on the worker while the main
// thread parses. The worker asks the system to back the pages without writing them
// (MADV_POPULATE_WRITE), so their contents stay what they are and the main thread may
// write the same pages meanwhile. Where the system does not offer it, nothing is done.
// The worker is made once (at start-up, or on the first request) and sleeps while nothing
// is asked of it.
#pragma once
#include <cstddef>
#include <cstdint>

// Whether the system can back pages ahead (asked once).
bool PageAheadSupported();
// Makes the worker now, so that a later request does not wait for it; false when the
// system cannot back pages ahead or the thread cannot be made.
bool StartPageAhead();

// Queues the pages that overlap [start, start + bytes) for backing. The range must be
// memory the caller owns and is about to write. False when nothing was queued: an empty
// range, no support, or the queue full.
bool QueuePageAhead(const void* start, size_t bytes);

// The heap's free top. With a top pad (SetHeapTopPad), each growth of the heap leaves
// untouched room at its top, which the next allocations take in turn. Begin and each
// Step have the worker back that room from its start up to kHeapTopLead past it (never
// beyond the heap's end), up to `limit` bytes from Begin to End; a Begin while one is
// open starts the count again. A Step outside Begin and End does nothing.
void BeginHeapTopPageAhead(size_t limit);
void StepHeapTopPageAhead();
void EndHeapTopPageAhead();
// How far past the start of the heap's free top a step backs pages.
constexpr size_t kHeapTopLead = 384 * 1024;
// How much untouched room each growth of the heap leaves at its top (start-up).
void SetHeapTopPad(size_t bytes);

// Waits until the worker has backed everything queued and taken the heap steps asked.
void WaitPageAheadIdle();
// Stops the worker and drops what is queued; the next request starts it again.
void StopPageAhead();

struct SPageAheadCounts
{
    uint32_t m_uQueued = 0;
    uint32_t m_uBacked = 0; // ranges backed (the heap top's steps included)
    uint32_t m_uFailed = 0; // ranges the system refused (unmapped, or not writable)
    uint64_t m_uBytes = 0;  // bytes of the ranges backed
};
SPageAheadCounts GetPageAheadCounts();
void ResetPageAheadCounts();

// The heap top asked for over the life of a scope (a load).
struct SHeapTopPageAhead
{
    explicit SHeapTopPageAhead(size_t limit) { BeginHeapTopPageAhead(limit); }
    ~SHeapTopPageAhead() { EndHeapTopPageAhead(); }
    SHeapTopPageAhead(const SHeapTopPageAhead&) = delete;
    SHeapTopPageAhead& operator=(const SHeapTopPageAhead&) = delete;
};
