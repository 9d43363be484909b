// The engine layer's core area: reference-counted objects and smart pointers, memory
// pools and pool contexts with the allocation-failure callback, the nanosecond timer
// and tick counter, the settings registry (ini files) and the report output.
// Everything here works with no screen and no outside dependency.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#include <time.h>

namespace Gap
{
namespace Core
{
class igMemoryPool;

// ---------------------------------------------------------------------------------
// Objects

// Base of every reference-counted engine object. An object remembers the pool it was
// created in and returns its memory there when the last reference goes.
class igObject
{
  public:
    igObject() = default;
    igObject(const igObject&) = delete;
    igObject& operator=(const igObject&) = delete;

    void addRef() { ++m_refCount; }
    void release();
    int getRefCount() const { return m_refCount; }
    igMemoryPool* getPool() const { return m_pool; }
    // The two construction hooks a meta object's creation runs, in order, once the object
    // and the fields made with it exist.
    virtual void constructHook() {}
    virtual void postConstructHook() {}

  protected:
    virtual ~igObject() = default;

  private:
    template <class T, class... A> friend T* instantiateFromPool(igMemoryPool* pool, A&&... args);
    int m_refCount = 0;
    igMemoryPool* m_pool = nullptr; // null: made with new, freed with delete
    void* m_block = nullptr;
};

// Creates a T in the pool (the default pool when null); the caller holds no
// reference until it wraps the object in a smart pointer. Null when the pool is full.
template <class T, class... A> T* instantiateFromPool(igMemoryPool* pool, A&&... args);

} // namespace Core

// Holds one reference to an engine object.
template <class T> class igSmartPointer
{
  public:
    using element_type = T;
    igSmartPointer() = default;
    igSmartPointer(T* object) { assign(object); }
    igSmartPointer(const igSmartPointer& other) { assign(other.m_object); }
    igSmartPointer(igSmartPointer&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~igSmartPointer() { assign(nullptr); }
    igSmartPointer& operator=(const igSmartPointer& other)
    {
        assign(other.m_object);
        return *this;
    }
    igSmartPointer& operator=(igSmartPointer&& other) noexcept
    {
        if (this != &other)
        {
            assign(nullptr);
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    igSmartPointer& operator=(T* object)
    {
        assign(object);
        return *this;
    }

    // Adds a reference to the new object, then releases the old one.
    void assign(T* object)
    {
        if (object)
            object->addRef();
        T* old = m_object;
        m_object = object;
        if (old)
            old->release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

  private:
    T* m_object = nullptr;
};

namespace Core
{
// ---------------------------------------------------------------------------------
// Memory pools

enum igAllocationFailureReason
{
    kAllocationFailureUnknown = 0,
    kAllocationFailureMaxSizeExceeded = 1,
    kAllocationFailurePoolExhausted = 2,
    kAllocationFailureSystemMemoryExhausted = 3,
    kAllocationFailureMemoryOperationInhibited = 4,
    kAllocationFailureStackPool = 5,
};

// Called when a pool cannot satisfy a request; returning true asks for another attempt.
using igAllocationFailureCallback = bool (*)(igMemoryPool* pool, size_t size, int reason, int attempt);

// A pool of a fixed size (0 = no limit) that counts what it hands out. Blocks come
// from the system allocator; the pool keeps the accounting and refuses requests that
// would take it past its size. Allocation and release take the pool's lock, since the
// engine also creates objects on its own threads.
class igMemoryPool
{
  public:
    igMemoryPool(const char* name, size_t size, unsigned alignment);
    // A pool's memory goes with it: blocks still in use are released.
    virtual ~igMemoryPool();
    igMemoryPool(const igMemoryPool&) = delete;
    igMemoryPool& operator=(const igMemoryPool&) = delete;

    void* allocate(size_t size);
    void* allocateAligned(size_t size, unsigned alignment);
    // As allocateAligned, the block's bytes zero; memory fresh from the system is zero
    // already, so it is not written (nor touched) to make it so.
    void* allocateAlignedZeroed(size_t size, unsigned alignment);
    void free(void* block);
    // Takes a buffer of igFileAllocBuffer of the given size into the pool, counted as a
    // block of its own, so that it is read where it was filled instead of copied; false
    // (the buffer left as it was) when the pool would refuse a block of that size or
    // alignment.
    bool adoptFileBuffer(void* buffer, size_t size);

    const char* getName() const { return m_name; }
    int getIndex() const { return m_index; }
    size_t getSize() const { return m_size; }
    void setSizeLimit(size_t size) { m_size = size; }
    unsigned getAlignment() const { return m_alignment; }
    bool isActive() const { return m_active; }
    void activate() { m_active = true; }
    virtual bool isArena() const { return false; }
    virtual void consolidate() {}
    // General-purpose pools keep their blocks until each is freed.
    virtual void releaseAll() {}

    size_t getBytesInUse() const { return m_bytesInUse; }
    size_t getBytesInUseWithOverhead() const { return m_bytesWithOverhead; }
    size_t getPeakBytesInUse() const { return m_peakBytes; }
    size_t getPeakBytesWithOverhead() const { return m_peakWithOverhead; }
    void setPeakBytesWithOverhead(size_t value) { m_peakWithOverhead = value; }
    size_t getBlockCount() const { return m_blocks; }
    // A further statistic of pool kinds that track fragments; general pools have none.
    virtual size_t getFragmentCount() const { return 0; }

    static void setAllocationFailureCallback(igAllocationFailureCallback callback);
    static igAllocationFailureCallback getAllocationFailureCallback();
    // The default flag word given to new pools (the game clears it at start-up).
    static void setDefaultFlags(uint32_t flags);
    static uint32_t getDefaultFlags();

  private:
    void* allocateBlock(size_t size, unsigned alignment, bool zeroed);
    // Counts a block in the pool and links it in; the pool's lock is held.
    void linkBlock(void* header, size_t size, size_t total);

    char m_name[64];
    int m_index;
    size_t m_size;
    unsigned m_alignment;
    bool m_active = false;
    size_t m_bytesInUse = 0;
    size_t m_bytesWithOverhead = 0;
    size_t m_peakBytes = 0;
    size_t m_peakWithOverhead = 0;
    size_t m_blocks = 0;
    void* m_head = nullptr; // blocks in use, freed with the pool
    std::mutex m_lock;
};

// The general-purpose pool kind.
class igDougLeaMemoryPool : public igMemoryPool
{
  public:
    igDougLeaMemoryPool(const char* name, size_t size, unsigned alignment)
        : igMemoryPool(name, size, alignment)
    {
    }
};

// A table of pools by entry number through which newly created engine objects pick
// their pool. Contexts form a stack; the bottom one holds the engine's own pools.
class igMemoryPoolContext : public igObject
{
  public:
    static constexpr int kEntryCount = 75;
    // Entry of the engine's bootstrap pool and of its system pool.
    static constexpr int kBootstrapEntry = 0;
    static constexpr int kSystemEntry = 6;
    // Entry used when an object is created without a pool.
    static constexpr int kDefaultObjectEntry = 7;

    igMemoryPoolContext();
    igMemoryPool* getPool(int entry) const;
    void setPool(int entry, igMemoryPool* pool);
    const char* getPoolName(const igMemoryPool* pool) const { return pool ? pool->getName() : ""; }

    static igMemoryPoolContext* getCurrent();
    static void push(igMemoryPoolContext* context);
    static void pop();
    static int getDepth();

  private:
    igMemoryPool* m_pools[kEntryCount];
};

// ---------------------------------------------------------------------------------
// Timers

// A monotonic nanosecond timer that can be started and set.
class igTimer : public igObject
{
  public:
    static igTimer* instantiateFromPool(igMemoryPool* pool);
    void start();
    int64_t getElapsedTime() const;      // nanoseconds
    double getElapsedTimeDouble() const; // seconds
    void setElapsedTime(int64_t nanoseconds);
    // True only when less than the nanoseconds have certainly passed since the last start
    // or set, told from the system's coarse clock (a fraction of the precise read's cost);
    // false means "not known": read getElapsedTime. Always false while a time source is set.
    // Inline: the loaders' keep-alive asks it thousands of times per load.
    // precise now - m_start <= precise now - m_coarseStart < coarse now + margin - m_coarseStart.
    bool isCertainlyBelow(int64_t nanoseconds) const
    {
        if (s_source || s_coarseMargin <= 0) return false;
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec - m_coarseStart + s_coarseMargin < nanoseconds;
    }

    // Replaces the system clock for every timer (tests, repeatable runs); null restores it.
    using TimeSource = int64_t (*)();
    static void setTimeSource(TimeSource source);
    static int64_t now();

    // Sleeps the calling thread for about the nanoseconds (never less; at most a second
    // per call). A test replaces it, usually with one that advances its time source.
    using SleepFunction = void (*)(int64_t nanoseconds);
    static void setSleepFunction(SleepFunction sleep);
    static void sleep(int64_t nanoseconds);

  private:
    // The replacing time source, null for the system clock.
    static TimeSource s_source;
    // How far the coarse clock may lag the precise one, in nanoseconds; 0 when it is missing.
    static const int64_t s_coarseMargin;

    int64_t m_start = 0;
    // The coarse clock, read just before the precise one at the last start or set.
    int64_t m_coarseStart = 0;
};

// Milliseconds since the engine started.
uint32_t igGetTickCount();

// ---------------------------------------------------------------------------------
// Settings registry

// Reads "<name>.ini" style files: [sections], key = value lines, ';' or '#' comments.
// Vectors are written as numbers separated by blanks or commas.
class igRegistry : public igObject
{
  public:
    static igRegistry* instantiateFromPool(igMemoryPool* pool);
    ~igRegistry() override;

    // Reads a settings file: a regular file of at most 1 MiB. A file that is there but
    // cannot be used, and its damaged lines, are reported; false when it is not read.
    bool load(const char* path);
    // Takes "[section]" and "key = value" lines; any other line (or one holding a control
    // byte) is passed over and counted, the first one's number given.
    bool loadFromText(const char* text, size_t length, int* firstBadLine = nullptr, int* badLines = nullptr);
    void clear();

    int findSection(const char* section) const; // -1 when absent
    const char* getValue(int section, const char* key) const; // null when absent

    bool getBool(int section, const char* key, bool& out) const;
    bool getInt(int section, const char* key, int32_t& out) const;
    bool getFloat(int section, const char* key, float& out) const;
    bool getVector(int section, const char* key, float* out, int count) const;
    bool getString(int section, const char* key, const char*& out) const;
    // Sets the key's value in the section, adding either when absent; false for a null or
    // empty section or key.
    bool setValue(const char* section, const char* key, const char* value);

  private:
    struct Data;
    Data* m_data = nullptr;
};

// ---------------------------------------------------------------------------------
// Report output

void igReportPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void igReportFlush();
// Where reports go: normal reports to standard output or the debugger, error reports
// to the debugger or standard error.
void igReportSetNormalToStdout(bool on);
void igReportSetNormalToDebugger(bool on);
void igReportSetErrorToDebugger(bool on);
void igReportSetErrorToStderr(bool on);
// A listener receives every report, whatever the switches say.
using igReportListener = void (*)(const char* text);
void igReportSetListener(igReportListener listener);

// ---------------------------------------------------------------------------------

template <class T, class... A> T* instantiateFromPool(igMemoryPool* pool, A&&... args)
{
    if (!pool)
        pool = igMemoryPoolContext::getCurrent()->getPool(igMemoryPoolContext::kDefaultObjectEntry);
    void* block = pool->allocateAligned(sizeof(T), alignof(T));
    if (!block)
        return nullptr;
    T* object = new (block) T(std::forward<A>(args)...);
    igObject* base = static_cast<igObject*>(object);
    base->m_pool = pool;
    base->m_block = block;
    return object;
}

} // namespace Core
} // namespace Gap
