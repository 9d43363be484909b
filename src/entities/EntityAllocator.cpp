// Entity memory: block pools with rings of free indices, reused first-freed first. An
// entity takes the open block whose free room fits it most closely (at the block's end when
// its start is taken), else a fresh block from its start; a block goes back to the ring when
// both its entities are gone. A packed entity goes right after the last packed one.
#include "entities/EntityAllocator.h"

#include <cstring>
#include <new>

#include "core/Memory.h"

namespace
{
constexpr uint32_t kLargePoolId = 0;
constexpr uint32_t kSmallPoolId = 1;
constexpr uint32_t kPackedPoolId = 2;
constexpr uint32_t kPartFreed = 1u << 31;
CEntityAllocator* g_pAllocator = nullptr;

constexpr uint32_t PartSize(uint32_t size)
{
    return CEntityAllocator::kHeader + ((size + 15u) & ~15u);
}
} // namespace

template <uint32_t Size, int32_t Blocks> void CEntityAllocator::SPool<Size, Blocks>::Rebuild()
{
    m_ring.reset();
    m_iOpenCount = 0;
    m_iLive = 0;
}

template <uint32_t Size, int32_t Blocks>
void* CEntityAllocator::SPool<Size, Blocks>::Stamp(int32_t index, uint32_t offset, uint32_t id, uint32_t size)
{
    unsigned char* memory = m_aData[index] + offset + kHeader;
    std::memcpy(memory - 4, &id, 4);
    std::memset(memory, 0, size);
    ++m_iLive;
    return memory;
}

template <uint32_t Size, int32_t Blocks> void CEntityAllocator::SPool<Size, Blocks>::Close(int32_t index)
{
    for (int32_t i = m_iOpenCount - 1; i >= 0; --i)
        if (m_aiOpen[i] == index)
        {
            m_aiOpen[i] = m_aiOpen[--m_iOpenCount];
            return;
        }
}

template <uint32_t Size, int32_t Blocks>
void* CEntityAllocator::SPool<Size, Blocks>::Take(uint32_t id, uint32_t size)
{
    if (m_iLive >= Blocks) return nullptr;
    const uint32_t need = PartSize(size);
    // The open block with the least room that still fits.
    int32_t best = -1;
    uint32_t bestRoom = 0;
    for (int32_t i = 0; i < m_iOpenCount; ++i)
    {
        const int32_t index = m_aiOpen[i];
        const uint32_t room = uint32_t(m_auBackStart[index] - m_auFrontEnd[index]);
        if (room >= need && (best < 0 || room < bestRoom))
        {
            best = i;
            bestRoom = room;
        }
    }
    if (best >= 0)
    {
        const int32_t index = m_aiOpen[best];
        m_aiOpen[best] = m_aiOpen[--m_iOpenCount];
        if (m_auFrontEnd[index] == 0)
        {
            m_auFrontEnd[index] = static_cast<uint16_t>(need);
            return Stamp(index, 0u, id, size);
        }
        const uint32_t offset = kStride - need;
        m_auBackStart[index] = static_cast<uint16_t>(offset);
        return Stamp(index, offset, id, size);
    }
    const int32_t index = m_ring.take();
    if (index < 0) return nullptr;
    m_auFrontEnd[index] = static_cast<uint16_t>(need);
    m_auBackStart[index] = static_cast<uint16_t>(kStride);
    if (kStride - need >= kMinPart) m_aiOpen[m_iOpenCount++] = static_cast<int16_t>(index);
    return Stamp(index, 0u, id, size);
}

template <uint32_t Size, int32_t Blocks>
bool CEntityAllocator::SPool<Size, Blocks>::Give(void* memory, uint32_t id)
{
    const unsigned char* p = static_cast<const unsigned char*>(memory);
    const unsigned char* start = &m_aData[0][0];
    if (p < start + kHeader || p >= start + sizeof(m_aData)) return false;
    const size_t offset = static_cast<size_t>(p - start);
    const uint32_t within = static_cast<uint32_t>(offset % kStride);
    // A block that is not in use is already free: freeing it again would hand it out twice.
    // (Only a block in use has its parts recorded.)
    const int32_t index = static_cast<int32_t>(offset / kStride);
    if (!m_ring.in_use(index)) return false;
    const bool front = within == kHeader && m_auFrontEnd[index] != 0;
    const bool back = !front && m_auBackStart[index] < kStride && within == m_auBackStart[index] + kHeader;
    if (!front && !back) return false;
    uint32_t stored = 0;
    std::memcpy(&stored, p - 4, 4);
    if (stored != id) return false;
    const bool wasFull = m_auFrontEnd[index] != 0 && m_auBackStart[index] < kStride;
    if (front)
        m_auFrontEnd[index] = 0;
    else
        m_auBackStart[index] = static_cast<uint16_t>(kStride);
    if (m_auFrontEnd[index] == 0 && m_auBackStart[index] == kStride)
    {
        Close(index);
        if (!m_ring.give(index)) return false;
    }
    else if (wasFull)
        m_aiOpen[m_iOpenCount++] = static_cast<int16_t>(index);
    --m_iLive;
    if (m_ring.used_count() == 0) Rebuild();
    return true;
}

void* CEntityAllocator::SPacked::Take(uint32_t id, uint32_t size)
{
    const uint32_t need = PartSize(size);
    if (m_iParts >= kPackedParts || need > kPackedBytes - m_uEnd) return nullptr;
    unsigned char* memory = m_aData + m_uEnd + kHeader;
    std::memcpy(memory - 4, &id, 4);
    std::memset(memory, 0, size);
    m_auPart[m_iParts++] = m_uEnd;
    m_uEnd += need;
    ++m_iLive;
    return memory;
}

bool CEntityAllocator::SPacked::Give(void* memory, uint32_t id)
{
    const unsigned char* p = static_cast<const unsigned char*>(memory);
    if (p < m_aData + kHeader) return false;
    const uint32_t offset = static_cast<uint32_t>(p - m_aData) - kHeader;
    // Parts are in address order: the one starting at the offset, if any.
    int32_t low = 0, high = m_iParts;
    while (low < high)
    {
        const int32_t mid = (low + high) / 2;
        if ((m_auPart[mid] & ~kPartFreed) < offset)
            low = mid + 1;
        else
            high = mid;
    }
    // An inner address, a freed part or a part of an earlier round is ignored.
    if (low >= m_iParts || m_auPart[low] != offset) return false;
    uint32_t stored = 0;
    std::memcpy(&stored, p - 4, 4);
    if (stored != id) return false;
    m_auPart[low] |= kPartFreed;
    // All of it free: the region starts again from its beginning.
    if (--m_iLive == 0)
    {
        m_uEnd = 0;
        m_iParts = 0;
    }
    return true;
}

CEntityAllocator::CEntityAllocator()
{
    m_large.Rebuild();
    m_small.Rebuild();
    m_packed.m_uEnd = 0;
    m_packed.m_iParts = 0;
    m_packed.m_iLive = 0;
}

void* CEntityAllocator::Alloc(uint32_t size)
{
    if (size == kLargeSize) return m_large.Take(kLargePoolId, size);
    if (size > kSmallSize || !SmallRoom()) return nullptr;
    return m_small.Take(kSmallPoolId, size);
}

void* CEntityAllocator::AllocPacked(uint32_t size)
{
    // Actor-sized and oversized requests, and a full small count, are Alloc's to answer.
    if (size > kSmallSize || !SmallRoom()) return Alloc(size);
    void* memory = m_packed.Take(kPackedPoolId, size);
    return memory ? memory : m_small.Take(kSmallPoolId, size);
}

void CEntityAllocator::Free(void* memory)
{
    // Only memory handed out by one of the pools is taken back; anything else is ignored.
    if (!memory) return;
    if (m_packed.Holds(memory))
        m_packed.Give(memory, kPackedPoolId);
    else if (!m_large.Give(memory, kLargePoolId))
        m_small.Give(memory, kSmallPoolId);
}

int32_t CEntityAllocator::GetFreeCount(bool large) const
{
    return large ? m_large.FreeCount() : m_small.FreeCount() - m_packed.m_iLive;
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
