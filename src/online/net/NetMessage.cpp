// The message store's three pools (768 descriptors, 768 blocks of 60 bytes, 125 of 650)
// and the fixed-size table.
#include "online/net/NetMessage.h"

#include <cstring>

namespace netmsg
{
namespace
{
// Keeps messages and their payloads in preallocated pools, so storing one allocates nothing after
// the first use. StoreMessage takes a descriptor and, for a non-empty payload, one block, then
// copies the message in; FreeMessage works out both pool indices from addresses and gives them
// back. Callers share one store and one table of sizes by id, which reads as zero until
// ResetFixedSizes has run.
uint16_t g_fixedSizes[kIds] = {};

// A pool of N entries taken from a ring of free indices and marked in a bit set.
template <uint32_t N> struct SIndexPool
{
    uint16_t m_auRing[N];
    bool m_abUsed[N];
    uint32_t m_uHead = 0;
    uint32_t m_uTail = 0;
    // Head and tail coincide both when the ring is full and when it is empty, so this count tells
    // the two apart.
    uint32_t m_uFree = N;

    SIndexPool()
    {
        for (uint32_t i = 0; i < N; ++i)
        {
            m_auRing[i] = uint16_t(i);
            m_abUsed[i] = false;
        }
    }
    int32_t Take()
    {
        if (m_uFree == 0) return -1;
        const uint16_t index = m_auRing[m_uHead];
        m_uHead = (m_uHead + 1) % N;
        --m_uFree;
        m_abUsed[index] = true;
        return index;
    }
    void Give(uint32_t index)
    {
        // An index that is not taken is ignored; returning it twice would put it in the ring twice
        // and hand it to two owners.
        if (index >= N || !m_abUsed[index]) return;
        m_abUsed[index] = false;
        m_auRing[m_uTail] = uint16_t(index);
        m_uTail = (m_uTail + 1) % N;
        ++m_uFree;
    }
    uint32_t Used() const { return N - m_uFree; }
};

constexpr uint32_t kDescriptors = 768;
// As many as there are descriptors: a message holds at most one block, so a small block is free
// whenever a descriptor was.
constexpr uint32_t kSmall = 768;
constexpr uint32_t kSmallSize = 60;
constexpr uint32_t kLarge = 125;

struct SStore
{
    CNetMessage m_aMessages[kDescriptors];
    uint8_t m_aSmall[kSmall][kSmallSize];
    uint8_t m_aLarge[kLarge][kMaxStored];
    SIndexPool<kDescriptors> m_messages;
    SIndexPool<kSmall> m_small;
    SIndexPool<kLarge> m_large;
};

// Built on first use and never released, so that queues emptied at exit still find it.
SStore& Store()
{
    static SStore* s_store = new SStore;
    return *s_store;
}
} // namespace

uint16_t FixedSize(uint32_t id)
{
    return id < kIds ? g_fixedSizes[id] : 0;
}

void ResetFixedSizes()
{
    static const uint16_t kTable[][2] = {{1, 10},  {2, 2},    {3, 6},    {4, 4},    {5, 8},    {6, 52},
                                         {7, 44},  {8, 46},   {10, 2},   {43, 12},  {99, 4},   {100, 8},
                                         {101, 6}, {102, 48}, {103, 50}, {104, 46}, {105, 50}, {106, 48}};
    memset(g_fixedSizes, 0, sizeof(g_fixedSizes));
    for (const auto& entry : kTable)
        g_fixedSizes[entry[0]] = entry[1];
}

CNetMessage* StoreMessage(const CNetMessage& message, const uint8_t* data, uint32_t size)
{
    if (size > kMaxStored) return nullptr;
    SStore& store = Store();
    const int32_t index = store.m_messages.Take();
    if (index < 0) return nullptr;
    uint8_t* block = nullptr;
    // A payload of 60 bytes gets a small block, 61 a large one, and 0 none.
    if (size > kSmallSize)
    {
        const int32_t large = store.m_large.Take();
        if (large >= 0) block = store.m_aLarge[large];
    }
    else if (size > 0)
    {
        const int32_t small = store.m_small.Take();
        if (small >= 0) block = store.m_aSmall[small];
    }
    // Without a block the descriptor goes back, so a failed store leaves the pools' counts
    // unchanged.
    if (size > 0 && !block)
    {
        store.m_messages.Give(uint32_t(index));
        return nullptr;
    }
    if (block)
    {
        if (data)
            memcpy(block, data, size);
        else
            memset(block, 0, size);
    }
    CNetMessage* stored = &store.m_aMessages[index];
    *stored = message;
    // Set after the copy, which brought in the sender's own pointer and size.
    stored->m_pData = block;
    stored->m_uSize = uint16_t(size);
    return stored;
}

uint8_t* StoredData(CNetMessage* message)
{
    return const_cast<uint8_t*>(message ? message->m_pData : nullptr);
}

void FreeMessage(CNetMessage* message)
{
    if (!message) return;
    SStore& store = Store();
    if (message < store.m_aMessages || message >= store.m_aMessages + kDescriptors) return;
    const uint32_t index = uint32_t(message - store.m_aMessages);
    if (!store.m_messages.m_abUsed[index]) return;
    const uint8_t* data = message->m_pData;
    const uint8_t* small = &store.m_aSmall[0][0];
    const uint8_t* large = &store.m_aLarge[0][0];
    // The address tells the pool, and its offset the block: 120 bytes into the small area is block
    // 2. A null payload matches neither range.
    if (data >= small && data < small + sizeof(store.m_aSmall))
        store.m_small.Give(uint32_t(data - small) / kSmallSize);
    else if (data >= large && data < large + sizeof(store.m_aLarge))
        store.m_large.Give(uint32_t(data - large) / kMaxStored);
    *message = CNetMessage{};
    store.m_messages.Give(index);
}

uint32_t StoredMessages()
{
    return Store().m_messages.Used();
}
uint32_t StoredSmallBlocks()
{
    return Store().m_small.Used();
}
uint32_t StoredLargeBlocks()
{
    return Store().m_large.Used();
}
} // namespace netmsg
