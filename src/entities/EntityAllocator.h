// Entity memory: two fixed block pools, 32 blocks for actor objects of exactly 2,176
// bytes and 224 blocks for every other entity of up to 1,600 bytes. Blocks carry their
// pool id just before the memory handed out, so a free finds its pool. Two entities of
// up to 784 bytes share a small block, so that fewer pages are touched; the small pool
// still holds at most 224 entities.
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
    // Requests up to this size may share a small block.
    static constexpr uint32_t kSharedSize = 784;

    CEntityAllocator();

    void Init() override {}
    void Shutdown() override {}
    void* Alloc(uint32_t size) override;
    void Free(void* memory) override;
    int32_t GetFreeCount(bool large) const override;

  private:
    template <uint32_t Size, int32_t Blocks, bool Halves> struct SPool
    {
        static constexpr uint32_t kStride = kHeader + Size;
        // A shared block's second half: its header here, its memory after it, both kept
        // 16-byte aligned; the first half's memory ends at the second's header.
        static constexpr uint32_t kHalfOffset = (kStride / 2) & ~15u;
        static constexpr uint32_t kHalfSize = Halves ? kHalfOffset - kHeader : 0;
        static_assert(kStride - kHalfOffset - kHeader >= kHalfSize, "both halves hold kHalfSize bytes");

        alignas(16) unsigned char m_aData[Blocks][kStride];
        quib::free_ring<Blocks> m_ring;
        // Per block in use: 0 when one entity has it whole, else a bit per half in use.
        uint8_t m_auHalves[Blocks];
        // Shared blocks with one half free, the latest last.
        int16_t m_aiOpen[Blocks];
        int32_t m_iOpenCount;
        // Entities in the pool.
        int32_t m_iLive;

        void Rebuild();
        void* Take(uint32_t id, uint32_t size);
        // False when the memory is not the start of a block or half of this pool in use.
        bool Give(void* memory, uint32_t id);
        int32_t FreeCount() const { return Blocks - m_iLive; }

      private:
        void* Stamp(int32_t index, uint32_t offset, uint32_t id, uint32_t size);
        void Close(int32_t index);
    };

    SPool<kLargeSize, kLargeBlocks, false> m_large;
    SPool<kSmallSize, kSmallBlocks, true> m_small;
};

// The entity memory, built on first use in game memory; null when it cannot be had.
IEntityAllocator* GetEntityAllocator();
// Shuts the entity memory down and gives its memory back.
void ReleaseEntityAllocator();
