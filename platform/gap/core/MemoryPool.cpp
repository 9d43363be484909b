// Memory pools with fixed sizes and counters, and the stack of pool contexts.
// Each block carries a small header in front of it so that free() can find the
// system allocation and the accounted size.
#include "gap/Core.h"
#include "gap/File.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace Gap::Core
{
namespace
{
struct BlockHeader
{
    // What malloc returned, or what mmap returned plus one for a mapped block (both are
    // aligned, so bit 0 is free; the header's size keeps user blocks 16-byte aligned).
    uintptr_t system;
    size_t size;  // bytes requested
    size_t total; // bytes taken from the system
    igMemoryPool* pool;
    BlockHeader* prev;
    BlockHeader* next;
};
static_assert(sizeof(BlockHeader) % 16 == 0, "blocks after the header keep the system's 16-byte alignment");

igAllocationFailureCallback g_failureCallback = nullptr;
uint32_t g_defaultFlags = 0;
int g_nextPoolIndex = 0;
constexpr int kMaxAttempts = 4;

// Zeroed blocks of this size or more are mapped from the system, whose fresh pages are
// zero already: calloc clears heap memory it reuses, which backs every page of a large
// table at once, while a mapped page is backed only when it is first touched.
constexpr size_t kMappedZeroedMin = 64 * 1024;

void* TakeSystem(size_t total, bool zeroed, bool& mapped)
{
    mapped = zeroed && total >= kMappedZeroedMin;
    if (!mapped) return zeroed ? calloc(1, total) : malloc(total);
    void* memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void GiveSystem(const BlockHeader* header)
{
    if (header->system & 1u)
        munmap(reinterpret_cast<void*>(header->system - 1u), header->total);
    else
        ::free(reinterpret_cast<void*>(header->system));
}
} // namespace

igMemoryPool::igMemoryPool(const char* name, size_t size, unsigned alignment)
    : m_index(g_nextPoolIndex++), m_size(size), m_alignment(alignment ? alignment : 1)
{
    snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
}

igMemoryPool::~igMemoryPool()
{
    BlockHeader* block = static_cast<BlockHeader*>(m_head);
    while (block)
    {
        BlockHeader* next = block->next;
        block->pool = nullptr;
        GiveSystem(block);
        block = next;
    }
}

void igMemoryPool::setAllocationFailureCallback(igAllocationFailureCallback callback)
{
    g_failureCallback = callback;
}
igAllocationFailureCallback igMemoryPool::getAllocationFailureCallback() { return g_failureCallback; }
void igMemoryPool::setDefaultFlags(uint32_t flags) { g_defaultFlags = flags; }
uint32_t igMemoryPool::getDefaultFlags() { return g_defaultFlags; }

void* igMemoryPool::allocate(size_t size) { return allocateAligned(size, m_alignment); }

void* igMemoryPool::allocateAligned(size_t size, unsigned alignment) { return allocateBlock(size, alignment, false); }

void* igMemoryPool::allocateAlignedZeroed(size_t size, unsigned alignment)
{
    return allocateBlock(size, alignment, true);
}

void* igMemoryPool::allocateBlock(size_t size, unsigned alignment, bool zeroed)
{
    if (alignment < alignof(BlockHeader))
        alignment = alignof(BlockHeader);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;
    for (int attempt = 0;; ++attempt)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        int reason = -1;
        if (!m_active)
            reason = kAllocationFailureMemoryOperationInhibited;
        else if (m_size != 0 && (size > m_size || m_bytesInUse + size > m_size))
            reason = size > m_size ? kAllocationFailureMaxSizeExceeded : kAllocationFailurePoolExhausted;
        void* system = nullptr;
        size_t total = size + alignment + sizeof(BlockHeader);
        bool mapped = false;
        if (reason < 0)
        {
            system = TakeSystem(total, zeroed, mapped);
            if (!system)
                reason = kAllocationFailureSystemMemoryExhausted;
        }
        if (reason < 0)
        {
            uintptr_t start = reinterpret_cast<uintptr_t>(system) + sizeof(BlockHeader);
            uintptr_t user = (start + alignment - 1) & ~uintptr_t(alignment - 1);
            BlockHeader* header = reinterpret_cast<BlockHeader*>(user) - 1;
            header->system = reinterpret_cast<uintptr_t>(system) + (mapped ? 1u : 0u);
            linkBlock(header, size, total);
            return reinterpret_cast<void*>(user);
        }
        // The failure report may free memory or allocate for its screen: call it unlocked.
        guard.unlock();
        if (!g_failureCallback || attempt + 1 >= kMaxAttempts || !g_failureCallback(this, size, reason, attempt))
            return nullptr;
    }
}

void igMemoryPool::linkBlock(void* block, size_t size, size_t total)
{
    BlockHeader* header = static_cast<BlockHeader*>(block);
    header->size = size;
    header->total = total;
    header->pool = this;
    header->prev = nullptr;
    header->next = static_cast<BlockHeader*>(m_head);
    if (header->next)
        header->next->prev = header;
    m_head = header;
    m_bytesInUse += size;
    m_bytesWithOverhead += total;
    ++m_blocks;
    if (m_bytesInUse > m_peakBytes)
        m_peakBytes = m_bytesInUse;
    if (m_bytesWithOverhead > m_peakWithOverhead)
        m_peakWithOverhead = m_bytesWithOverhead;
}

bool igMemoryPool::adoptFileBuffer(void* buffer, size_t size)
{
    if (!buffer)
        return false;
    BlockHeader* header = static_cast<BlockHeader*>(buffer) - 1;
    std::lock_guard<std::mutex> guard(m_lock);
    // The same refusals as an allocation of that size, without its failure report: the
    // caller then allocates, which reports as before.
    if (!m_active || header->pool || size > header->size ||
        (m_size != 0 && (size > m_size || m_bytesInUse + size > m_size)) ||
        (reinterpret_cast<uintptr_t>(buffer) & (uintptr_t(m_alignment) - 1)) != 0)
        return false;
    linkBlock(header, size, header->total);
    return true;
}

void igMemoryPool::free(void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    std::unique_lock<std::mutex> guard(m_lock);
    if (header->pool != this)
    {
        // A block of another pool: hand it to its owner rather than corrupt the counts.
        igMemoryPool* owner = header->pool;
        guard.unlock();
        if (owner)
            owner->free(block);
        return;
    }
    m_bytesInUse -= header->size;
    m_bytesWithOverhead -= header->total;
    --m_blocks;
    if (header->prev)
        header->prev->next = header->next;
    else
        m_head = header->next;
    if (header->next)
        header->next->prev = header->prev;
    header->pool = nullptr;
    GiveSystem(header);
}

// File buffers carry a block header owned by no pool, so that a pool can adopt one
// (igMemoryPool::adoptFileBuffer) and free it as its own block.
void* igFileAllocBuffer(size_t size)
{
    const size_t total = (size ? size : 1) + sizeof(BlockHeader);
    void* system = malloc(total);
    if (!system)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(system);
    *header = BlockHeader{reinterpret_cast<uintptr_t>(system), size ? size : 1, total, nullptr, nullptr, nullptr};
    return header + 1;
}

void igFileFreeBuffer(void* block)
{
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    // An adopted buffer is its pool's to free.
    if (header->pool)
        header->pool->free(block);
    else
        ::free(reinterpret_cast<void*>(header->system));
}

// ---------------------------------------------------------------------------------

namespace
{
constexpr int kMaxContextDepth = 16;

struct EnginePools
{
    igDougLeaMemoryPool bootstrap{"Bootstrap", 0, 4};
    igDougLeaMemoryPool system{"System", 0, 4};
    igDougLeaMemoryPool general{"Default", 0, 4};
    EnginePools()
    {
        bootstrap.activate();
        system.activate();
        general.activate();
    }
};

EnginePools& GetEnginePools()
{
    static EnginePools pools;
    return pools;
}

igMemoryPoolContext* g_stack[kMaxContextDepth];
int g_depth = 0;

igMemoryPoolContext* GetRootContext()
{
    static igMemoryPoolContext* root = [] {
        igMemoryPoolContext* context = new igMemoryPoolContext();
        context->addRef();
        return context;
    }();
    return root;
}
} // namespace

igMemoryPoolContext::igMemoryPoolContext()
{
    EnginePools& pools = GetEnginePools();
    for (int i = 0; i < kEntryCount; ++i)
        m_pools[i] = &pools.general;
    m_pools[kBootstrapEntry] = &pools.bootstrap;
    m_pools[kSystemEntry] = &pools.system;
}

igMemoryPool* igMemoryPoolContext::getPool(int entry) const
{
    if (entry < 0 || entry >= kEntryCount)
        return nullptr;
    return m_pools[entry];
}

void igMemoryPoolContext::setPool(int entry, igMemoryPool* pool)
{
    if (entry >= 0 && entry < kEntryCount && pool)
        m_pools[entry] = pool;
}

igMemoryPoolContext* igMemoryPoolContext::getCurrent()
{
    return g_depth > 0 ? g_stack[g_depth - 1] : GetRootContext();
}

void igMemoryPoolContext::push(igMemoryPoolContext* context)
{
    if (!context || g_depth >= kMaxContextDepth)
        return;
    context->addRef();
    g_stack[g_depth++] = context;
}

void igMemoryPoolContext::pop()
{
    if (g_depth == 0)
        return;
    igMemoryPoolContext* context = g_stack[--g_depth];
    context->release();
}

int igMemoryPoolContext::getDepth() { return g_depth; }
} // namespace Gap::Core
