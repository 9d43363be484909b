// Entity memory: block pools with rings of free indices, reused first-freed first.
#include "entities/EntityAllocator.h"

#include <cstring>
#include <new>

#include "core/Memory.h"

namespace
{
constexpr uint32_t kLargePoolId = 0;
constexpr uint32_t kSmallPoolId = 1;
CEntityAllocator* g_pAllocator = nullptr;
} // namespace

template <uint32_t Size, int32_t Blocks> void CEntityAllocator::SPool<Size, Blocks>::Rebuild()
{
    m_ring.reset();
}

template <uint32_t Size, int32_t Blocks>
void* CEntityAllocator::SPool<Size, Blocks>::Take(uint32_t id, uint32_t size)
{
    const int32_t index = m_ring.take();
    if (index < 0) return nullptr;
    unsigned char* memory = m_aData[index] + kHeader;
    std::memcpy(memory - 4, &id, 4);
    std::memset(memory, 0, size);
    return memory;
}

template <uint32_t Size, int32_t Blocks>
bool CEntityAllocator::SPool<Size, Blocks>::Give(void* memory, uint32_t id)
{
    const unsigned char* p = static_cast<const unsigned char*>(memory);
    const unsigned char* start = &m_aData[0][0] + kHeader;
    if (p < start || p >= start + sizeof(m_aData)) return false;
    const size_t offset = static_cast<size_t>(p - start);
    if (offset % kStride != 0) return false;
    // A block that is not in use is already free: freeing it again would hand it out twice.
    // (Only a block in use has its header written.)
    const int32_t index = static_cast<int32_t>(offset / kStride);
    if (!m_ring.in_use(index)) return false;
    uint32_t stored = 0;
    std::memcpy(&stored, p - 4, 4);
    if (stored != id) return false;
    if (!m_ring.give(index)) return false;
    if (m_ring.used_count() == 0) Rebuild();
    return true;
}

CEntityAllocator::CEntityAllocator()
{
    m_large.Rebuild();
    m_small.Rebuild();
}

void* CEntityAllocator::Alloc(uint32_t size)
{
    if (size == kLargeSize) return m_large.Take(kLargePoolId, size);
    if (size > kSmallSize) return nullptr;
    return m_small.Take(kSmallPoolId, size);
}

void CEntityAllocator::Free(void* memory)
{
    // Only memory handed out by one of the pools is taken back; anything else is ignored.
    if (memory && !m_large.Give(memory, kLargePoolId)) m_small.Give(memory, kSmallPoolId);
}

int32_t CEntityAllocator::GetFreeCount(bool large) const
{
    return large ? m_large.m_ring.free_count() : m_small.m_ring.free_count();
}

IEntityAllocator* GetEntityAllocator()
{
    if (!g_pAllocator)
    {
        // Not cleared: a block is cleared when it is handed out, so only the pages of the
        // blocks in use are ever touched.
        Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(kPoolPermanentAlias);
        void* memory = pool ? pool->allocateAligned(sizeof(CEntityAllocator), 16) : nullptr;
        if (!memory) return nullptr;
        g_pAllocator = new (memory) CEntityAllocator();
        g_pAllocator->Init();
    }
    return g_pAllocator;
}

void ReleaseEntityAllocator()
{
    if (!g_pAllocator) return;
    g_pAllocator->Shutdown();
    g_pAllocator->~CEntityAllocator();
    PoolFree(g_pAllocator, kPoolPermanentAlias);
    g_pAllocator = nullptr;
}
