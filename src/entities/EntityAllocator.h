// Entity memory: two fixed block pools, 32 blocks for actor objects of exactly 2,176
// bytes and 224 blocks for every other entity of up to 1,600 bytes. Blocks carry their
// pool id just before the memory handed out, so a free finds its pool.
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

    CEntityAllocator();

    void Init() override {}
    void Shutdown() override {}
    void* Alloc(uint32_t size) override;
    void Free(void* memory) override;
    int32_t GetFreeCount(bool large) const override;

  private:
    template <uint32_t Size, int32_t Blocks> struct SPool
    {
        static constexpr uint32_t kStride = kHeader + Size;
        alignas(16) unsigned char m_aData[Blocks][kStride];
        quib::free_ring<Blocks> m_ring;

        void Rebuild();
        void* Take(uint32_t id, uint32_t size);
        // False when the memory is not the start of a block of this pool that is in use.
        bool Give(void* memory, uint32_t id);
    };

    SPool<kLargeSize, kLargeBlocks> m_large;
    SPool<kSmallSize, kSmallBlocks> m_small;
};

// The entity memory, built on first use in game memory; null when it cannot be had.
IEntityAllocator* GetEntityAllocator();
// Shuts the entity memory down and gives its memory back.
void ReleaseEntityAllocator();
