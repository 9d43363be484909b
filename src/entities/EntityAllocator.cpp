// Entity memory: block pools with rings of free indices, reused first-freed first; small
// requests share a block two to one, a half freed being the first taken again.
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

template <uint32_t Size, int32_t Blocks, bool Halves>
void CEntityAllocator::SPool<Size, Blocks, Halves>::Rebuild()
{
    m_ring.reset();
    m_iOpenCount = 0;
    m_iLive = 0;
}

template <uint32_t Size, int32_t Blocks, bool Halves>
void* CEntityAllocator::SPool<Size, Blocks, Halves>::Stamp(int32_t index, uint32_t offset, uint32_t id,
                                                           uint32_t size)
{
    unsigned char* memory = m_aData[index] + offset + kHeader;
    std::memcpy(memory - 4, &id, 4);
    std::memset(memory, 0, size);
    ++m_iLive;
    return memory;
}

template <uint32_t Size, int32_t Blocks, bool Halves>
void CEntityAllocator::SPool<Size, Blocks, Halves>::Close(int32_t index)
{
    for (int32_t i = m_iOpenCount - 1; i >= 0; --i)
        if (m_aiOpen[i] == index)
        {
            m_aiOpen[i] = m_aiOpen[--m_iOpenCount];
            return;
        }
}

template <uint32_t Size, int32_t Blocks, bool Halves>
void* CEntityAllocator::SPool<Size, Blocks, Halves>::Take(uint32_t id, uint32_t size)
{
    if (m_iLive >= Blocks) return nullptr;
    if (Halves && size <= kHalfSize)
    {
        // The free half of a shared block first; a fresh block otherwise, its second half
        // left open.
        if (m_iOpenCount > 0)
        {
            const int32_t index = m_aiOpen[--m_iOpenCount];
            const uint32_t half = (m_auHalves[index] & 1u) ? 1u : 0u;
            m_auHalves[index] = static_cast<uint8_t>(m_auHalves[index] | (1u << half));
            return Stamp(index, half ? kHalfOffset : 0u, id, size);
        }
        const int32_t index = m_ring.take();
        if (index < 0) return nullptr;
        m_auHalves[index] = 1u;
        m_aiOpen[m_iOpenCount++] = static_cast<int16_t>(index);
        return Stamp(index, 0u, id, size);
    }
    const int32_t index = m_ring.take();
    if (index < 0) return nullptr;
    m_auHalves[index] = 0u;
    return Stamp(index, 0u, id, size);
}

template <uint32_t Size, int32_t Blocks, bool Halves>
bool CEntityAllocator::SPool<Size, Blocks, Halves>::Give(void* memory, uint32_t id)
{
    const unsigned char* p = static_cast<const unsigned char*>(memory);
    const unsigned char* start = &m_aData[0][0];
    if (p < start + kHeader || p >= start + sizeof(m_aData)) return false;
    const size_t offset = static_cast<size_t>(p - start);
    const size_t within = offset % kStride;
    uint32_t half = 0;
    if (within == kHeader)
        half = 0;
    else if (Halves && within == kHalfOffset + kHeader)
        half = 1;
    else
        return false;
    // A block that is not in use is already free: freeing it again would hand it out twice.
    // (Only a block in use has its header written.)
    const int32_t index = static_cast<int32_t>(offset / kStride);
    if (!m_ring.in_use(index)) return false;
    uint32_t stored = 0;
    std::memcpy(&stored, p - 4, 4);
    if (stored != id) return false;
    const uint8_t halves = m_auHalves[index];
    if (halves == 0)
    {
        // A whole block is only given back from its start.
        if (half != 0 || !m_ring.give(index)) return false;
    }
    else
    {
        const uint8_t bit = static_cast<uint8_t>(1u << half);
        if (!(halves & bit)) return false;
        m_auHalves[index] = static_cast<uint8_t>(halves & ~bit);
        if (m_auHalves[index] == 0)
        {
            Close(index);
            if (!m_ring.give(index)) return false;
        }
        else
            m_aiOpen[m_iOpenCount++] = static_cast<int16_t>(index);
    }
    --m_iLive;
    if (m_ring.used_count() == 0) Rebuild();
    return true;
}

CEntityAllocator::CEntityAllocator()
{
    static_assert(decltype(m_small)::kHalfSize == kSharedSize, "small blocks are shared at kSharedSize");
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
    return large ? m_large.FreeCount() : m_small.FreeCount();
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
