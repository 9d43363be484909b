// Entity memory: two fixed block pools, 32 blocks for actor objects of exactly 2,176
// bytes and 224 blocks for every other entity of up to 1,600 bytes. Blocks carry their
// pool id just before the memory handed out, so a free finds its pool. Two entities share a
// block when both fit it, one at its start and one at its end, so that fewer pages are
// touched; a pool still holds at most one entity per block. Entities made together (a
// zone's, while it loads) can instead be packed end to end in a region of their own, which
// counts against the small pool's 224.
#pragma once
#include "quib/free_ring.h"
#include <cstdint>

class IEntityAllocator
{
  public:
    virtual ~IEntityAllocator() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Zeroed memory of the size, or null.
    virtual void* Alloc(uint32_t size) = 0;
    virtual void Free(void* memory) = 0;
    // How many more entities of the pool fit.
    virtual int32_t GetFreeCount(bool large) const = 0;
    // Zeroed memory of the size packed right after the last packed entity while the packing
    // region has room (as Alloc once it is used up); the region starts again when all of it
    // is free.
    virtual void* AllocPacked(uint32_t size) = 0;
};

class CEntityAllocator final : public IEntityAllocator
{
  public:
    static constexpr uint32_t kLargeSize = 2176;
    static constexpr uint32_t kSmallSize = 1600;
    static constexpr int32_t kLargeBlocks = 32;
    static constexpr int32_t kSmallBlocks = 224;
    // Each block starts with a header whose last four bytes hold the pool id; the header
    // keeps the memory after it aligned for any entity class.
    static constexpr uint32_t kHeader = 16;
    // Room in a block smaller than this (header included) is not offered to another entity:
    // no entity class is that small, and the search for room stays short.
    static constexpr uint32_t kMinPart = 256;
    // The packing region: room for a zone's entities (130 take 28 pages end to end).
    static constexpr uint32_t kPackedBytes = 48u * 4096u;
    static constexpr int32_t kPackedParts = static_cast<int32_t>(kPackedBytes / kMinPart);

    CEntityAllocator();

    void Init() override {}
    void Shutdown() override {}
    void* Alloc(uint32_t size) override;
    void Free(void* memory) override;
    int32_t GetFreeCount(bool large) const override;
    void* AllocPacked(uint32_t size) override;

  private:
    template <uint32_t Size, int32_t Blocks> struct SPool
    {
        static constexpr uint32_t kStride = kHeader + Size;
        static_assert(kStride % 16 == 0 && kStride <= 65535, "parts stay aligned; offsets fit 16 bits");

        quib::free_ring<Blocks> m_ring;
        // Per block in use: where its front entity ends (0: no front entity), and where its
        // back entity's header starts (kStride: no back entity).
        uint16_t m_auFrontEnd[Blocks];
        uint16_t m_auBackStart[Blocks];
        // Blocks in use with one entity and room for another.
        int16_t m_aiOpen[Blocks];
        int32_t m_iOpenCount;
        // Entities in the pool.
        int32_t m_iLive;
        // The blocks come last: the bookkeeping that construction writes then shares its pages
        // with the object's start and with the first blocks handed out, not with blocks of the
        // pool before it that may never be used.
        alignas(16) unsigned char m_aData[Blocks][kStride];

        void Rebuild();
        void* Take(uint32_t id, uint32_t size);
        // False when the memory is not the start of an entity of this pool.
        bool Give(void* memory, uint32_t id);
        int32_t FreeCount() const { return Blocks - m_iLive; }

      private:
        void* Stamp(int32_t index, uint32_t offset, uint32_t id, uint32_t size);
        void Close(int32_t index);
    };

    // Entities packed end to end, handed out in address order and counted with the small
    // pool's; their room is used again only once every one of them is free.
    struct SPacked
    {
        uint32_t m_uEnd;
        int32_t m_iParts;
        int32_t m_iLive;
        // The offset of each part handed out since the region last started, in address
        // order; the top bit marks a part freed.
        uint32_t m_auPart[kPackedParts];
        alignas(16) unsigned char m_aData[kPackedBytes];

        void* Take(uint32_t id, uint32_t size);
        // False when the memory is not the start of a live packed entity.
        bool Give(void* memory, uint32_t id);
        bool Holds(const void* memory) const
        {
            const unsigned char* p = static_cast<const unsigned char*>(memory);
            return p >= m_aData && p < m_aData + kPackedBytes;
        }
    };

    // Room in the small pool's count for one more entity.
    bool SmallRoom() const { return m_small.m_iLive + m_packed.m_iLive < kSmallBlocks; }

    SPool<kLargeSize, kLargeBlocks> m_large;
    SPool<kSmallSize, kSmallBlocks> m_small;
    SPacked m_packed;
};

// The entity memory, built on first use in game memory; null when it cannot be had.
IEntityAllocator* GetEntityAllocator();
// Shuts the entity memory down and gives its memory back.
void ReleaseEntityAllocator();
