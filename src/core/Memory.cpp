// The game pool table over the engine's pools: creation with budgets, id aliases,
// statistics, the load context that steers engine object creation, and the
// zeroing allocation functions.
#include "core/Memory.h"

#include <cstdio>
#include <cstring>
#include <new>

using Gap::Core::igDougLeaMemoryPool;
using Gap::Core::igMemoryPool;
using Gap::Core::igMemoryPoolContext;

namespace
{
struct SPoolSpec
{
    uint32_t id;
    const char* name;
    // Goes both to the engine pool's constructor and to the record that IsOverBudget compares
    // against.
    uint32_t budget;
};

// General-purpose pools made at construction, in order.
constexpr SPoolSpec kGeneralPools[] = {
    {2, "pool2", 0},          {3, "permanent", 21606400}, {4, "game", 2457600}, {5, "pool5", 16777216},
    {6, "pool6", 3072000},    {7, "pool7", 2560000},      {8, "hero0", 6656000}, {9, "hero1", 6656000},
    {10, "hero2", 6656000},   {11, "hero3", 6656000},     {12, "zone", 51200000}, {14, "menu", 2539520},
    {21, "automap", 2097152},
};
constexpr uint32_t kSystemBudget = 5120000;
// Only recorded for GetBudget and IsOverBudget; unlike the system budget, it is not set as a limit
// on the engine's pool.
constexpr uint32_t kBootstrapBudget = 3435520;
} // namespace

CMemory::SVyrnMemoryPoolInfo::~SVyrnMemoryPoolInfo()
{
    // The engine's own pools, ids 0 and 1, are recorded as not owned and outlive their records.
    if (m_owned)
        delete m_pool;
}

CMemory::CMemory()
{
    // The entries run from 7 to 74, which takes in 17, 32 and 33, the ones SetLoadPool treats
    // separately.
    for (uint32_t i = 0; i < kLoadEntryCount; ++i)
        m_loadEntries[i] = kFirstLoadEntry + i;

    igMemoryPoolContext* context = igMemoryPoolContext::getCurrent();
    igMemoryPool* system = context->getPool(igMemoryPoolContext::kSystemEntry);
    if (system)
        system->setSizeLimit(kSystemBudget);
    AddPool(0, system, kSystemBudget, false);

    for (const SPoolSpec& spec : kGeneralPools)
    {
        if (m_ids.find(int(spec.id)) != quib::null_index)
            continue;
        igMemoryPool* pool = new igDougLeaMemoryPool(spec.name, spec.budget, 4);
        // Activation comes before AddPool, which maps an id only when its pool reports itself
        // active.
        pool->activate();
        AddPool(spec.id, pool, spec.budget, true);
    }

    AddPool(1, context->getPool(igMemoryPoolContext::kBootstrapEntry), kBootstrapBudget, false);
}

CMemory::~CMemory() { ReleaseAll(); }

// Takes over an owned pool whatever the outcome: it is either recorded, and deleted with its
// record, or deleted here when the id is already mapped or the table is full.
void CMemory::AddPool(uint32_t id, igMemoryPool* pool, uint32_t budget, bool owned)
{
    if (m_ids.find(int(id)) != quib::null_index || m_count >= kMaxPools)
    {
        if (owned)
            delete pool;
        return;
    }
    int slot = m_count++;
    // The record is built in raw bytes, so nothing destroys it automatically; the bit in m_inUse
    // tells ReleaseAll to do so.
    auto* info = new (m_infos[slot]) SVyrnMemoryPoolInfo(pool, budget, owned);
    m_inUse |= 1u << slot;
    // A null or inactive pool still uses up a slot, so that its record is destroyed later, but its
    // id stays unmapped and lookups report no pool.
    if (info->IsValid())
        m_ids.insert(int(id), slot);
}

uint32_t CMemory::MapPoolAlias(uint32_t id)
{
    // Indexed by id - 15, so 16 gives 4 and 22 gives 14. Other ids pass through unchanged.
    static constexpr uint32_t kAliases[] = {3, 4, 8, 9, 10, 11, 12, 14};
    if (id >= 15 && id <= 22)
        return kAliases[id - 15];
    return id;
}

bool CMemory::FindPoolIndex(uint32_t id, int& slot)
{
    uint32_t index = m_ids.find(int(MapPoolAlias(id)));
    if (index == quib::null_index)
        return false;
    slot = m_ids.value(index);
    return true;
}

CMemory::IMemoryPoolInfo* CMemory::Info(uint32_t id)
{
    int slot;
    if (!FindPoolIndex(id, slot))
        return nullptr;
    // The pointer is good until ReleaseAll destroys the record.
    return std::launder(reinterpret_cast<SVyrnMemoryPoolInfo*>(m_infos[slot]));
}

igMemoryPool* CMemory::GetEnginePool(uint32_t id)
{
    IMemoryPoolInfo* info = Info(id);
    return info ? info->GetPool() : nullptr;
}

// Each statistic has the same body: the id is resolved through its alias, out is left untouched
// when there is no pool, and the engine's figure is cast to 32 bits.
#define QZT_POOL_STAT(Name, getter)                                                                          \
    bool CMemory::Name(uint32_t id, uint32_t& out)                                                           \
    {                                                                                                        \
        igMemoryPool* pool = GetEnginePool(id);                                                              \
        if (!pool)                                                                                           \
            return false;                                                                                    \
        out = uint32_t(pool->getter());                                                                      \
        return true;                                                                                         \
    }
QZT_POOL_STAT(GetBytesInUse, getBytesInUse)
QZT_POOL_STAT(GetBytesInUseWithOverhead, getBytesInUseWithOverhead)
QZT_POOL_STAT(GetPeakBytesInUse, getPeakBytesInUse)
QZT_POOL_STAT(GetPeakBytesWithOverhead, getPeakBytesWithOverhead)
QZT_POOL_STAT(GetPoolSize, getSize)
QZT_POOL_STAT(GetFragmentCount, getFragmentCount)
#undef QZT_POOL_STAT

bool CMemory::GetBudget(uint32_t id, uint32_t& out)
{
    IMemoryPoolInfo* info = Info(id);
    return info && info->GetBudget(out);
}

bool CMemory::IsOverBudget(uint32_t id, bool& out)
{
    IMemoryPoolInfo* info = Info(id);
    uint32_t budget;
    if (!info || !info->GetPool() || !info->GetBudget(budget))
        return false;
    // Overhead is not counted, and a pool exactly at its budget is not over it. With a budget of
    // 0, as pool 2 has, one byte in use is enough.
    out = info->GetPool()->getBytesInUse() > budget;
    return true;
}

bool CMemory::ReleasePool(uint32_t id)
{
    igMemoryPool* pool = GetEnginePool(id);
    if (!pool)
        return false;
    // The record and the id mapping stay, so the pool can still be looked up afterwards.
    pool->releaseAll();
    return true;
}

bool CMemory::ResetPool(uint32_t id)
{
    igMemoryPool* pool = GetEnginePool(id);
    if (!pool)
        return false;
    if (pool->isArena())
        pool->consolidate();
    ReleasePool(id);
    // The peak is cleared after the release; the record's budget is unaffected.
    pool->setPeakBytesWithOverhead(0);
    return true;
}

void CMemory::InitLoadContext()
{
    if (m_loadContext)
        return;
    // The creator goes through GetMemory(), so this cannot be called from the constructor, while
    // that static object is still being made. If pool 0 is missing the context stays null and
    // SetLoadPool does nothing.
    m_loadContext = CreateInGamePool<igMemoryPoolContext>(0);
    for (uint32_t i = 0; i < kLoadEntryCount; ++i)
        m_loadEntries[i] = kFirstLoadEntry + i;
    igMemoryPool* game = GetEnginePool(4);
    igMemoryPoolContext* current = igMemoryPoolContext::getCurrent();
    current->setPool(32, game);
    current->setPool(33, game);
}

void CMemory::SetLoadPool(uint32_t id)
{
    if (!m_loadContext)
        return;
    igMemoryPool* pool = GetEnginePool(id);
    // An id without a pool leaves the entries as an earlier call set them, but the context is
    // still pushed, so the matching RestoreLoadPool has something to pop.
    if (pool)
        for (uint32_t entry : m_loadEntries)
            m_loadContext->setPool(int(entry), pool);
    // These three entries lie inside the range filled above, so they must be set after the loop to
    // keep the game and permanent pools whichever pool is being loaded into.
    m_loadContext->setPool(32, GetEnginePool(4));
    m_loadContext->setPool(33, GetEnginePool(4));
    m_loadContext->setPool(17, GetEnginePool(3));
    igMemoryPoolContext::push(m_loadContext.get());
}

// Pops without checking what is on top, so each call must pair with a SetLoadPool made after
// InitLoadContext.
void CMemory::RestoreLoadPool() { igMemoryPoolContext::pop(); }

void CMemory::ReleaseAll()
{
    // The context was made in pool 0 and its entries refer to pools deleted below, so its
    // reference is dropped first.
    m_loadContext = nullptr;
    // Records go in reverse order of creation.
    for (int slot = m_count - 1; slot >= 0; --slot)
    {
        if (m_inUse & (1u << slot))
            std::launder(reinterpret_cast<SVyrnMemoryPoolInfo*>(m_infos[slot]))->~SVyrnMemoryPoolInfo();
    }
    // Clearing the table makes a second call harmless, as when the destructor follows an explicit
    // call. Pools are not made again, so later lookups find none.
    m_inUse = 0;
    m_count = 0;
    m_ids.clear();
}

CMemory& GetMemory()
{
    // Built on first use, which creates all the general pools.
    static CMemory memory;
    return memory;
}

void* PoolAllocAlignedZeroed(uint32_t size, uint16_t alignment, uint32_t id, const char*)
{
    igMemoryPool* pool = GetMemory().GetEnginePool(id);
    if (!pool)
        return nullptr;
    // Alignment 0 selects the pool's own alignment, which is how PoolAllocZeroed asks for it.
    return pool->allocateAlignedZeroed(size, alignment ? alignment : pool->getAlignment());
}

void* PoolAllocZeroed(uint32_t size, uint32_t id, const char* tag)
{
    return PoolAllocAlignedZeroed(size, 0, id, tag);
}

void* PoolAllocUncleared(uint32_t size, uint32_t id, const char*)
{
    igMemoryPool* pool = GetMemory().GetEnginePool(id);
    return pool ? pool->allocateAligned(size, pool->getAlignment()) : nullptr;
}

// The id must lead to the pool the block came from, though an alias will do: 4 and 16 are the same
// pool. If the id has no pool the block is left alone.
void PoolFree(void* block, uint32_t id)
{
    if (!block)
        return;
    igMemoryPool* pool = GetMemory().GetEnginePool(id);
    if (pool)
        pool->free(block);
}

void* MemAllocZeroed(uint32_t size) { return PoolAllocZeroed(size, kPoolGameAlias, "MemAllocZeroed"); }
void MemFree(void* block) { PoolFree(block, kPoolGameAlias); }

igMemoryPool* GetEnginePoolOrDefault(uint32_t id)
{
    if (igMemoryPool* pool = GetMemory().GetEnginePool(id))
        return pool;
    // The fallback comes from whichever context is current, so between SetLoadPool and
    // RestoreLoadPool it is the load context's entry.
    return igMemoryPoolContext::getCurrent()->getPool(igMemoryPoolContext::kDefaultObjectEntry);
}
