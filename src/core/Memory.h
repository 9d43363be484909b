// Game memory pools by pool id, with budgets, laid over the engine's memory pools.
// CMemory owns the table from pool id to engine pool; the free functions below give
// zeroed blocks by pool id.
#pragma once
#include <cstdint>

enum EMemoryPoolID : uint32_t
{
    kPoolSystem = 0,
    kPoolPermanent = 3,
    kPoolGame = 4,
    kPoolHero0 = 8,
    kPoolHero1 = 9,
    kPoolHero2 = 10,
    kPoolHero3 = 11,
    kPoolZone = 12,
    kPoolMenu = 14,
    kPoolPermanentAlias = 15,
    kPoolGameAlias = 16,
};

// Allocates size bytes from the pool of the id and zeroes them; null when the id has
// no pool or the pool is full. The tag only names the caller.
void* PoolAllocZeroed(uint32_t size, uint32_t id, const char* tag);
void* PoolAllocAlignedZeroed(uint32_t size, uint16_t alignment, uint32_t id, const char* tag);
// The same without clearing: the bytes are indeterminate, and a page the block spans is
// backed only when it is first written.
void* PoolAllocUncleared(uint32_t size, uint32_t id, const char* tag);
// Returns a block to the pool of the id; a null block is ignored.
void PoolFree(void* block, uint32_t id);
// The same on pool id 16 (the general game pool).
void* MemAllocZeroed(uint32_t size);
void MemFree(void* block);

#include "gap/Core.h"
#include "quib/map.h"

// Statistics and control of the game pools, by pool id (aliases 15 to 22 map first).
// Every operation returns false when the mapped id has no pool.
class IMemory
{
  public:
    virtual ~IMemory() = default;
    virtual bool GetBytesInUse(uint32_t id, uint32_t& out) = 0;
    virtual bool GetBytesInUseWithOverhead(uint32_t id, uint32_t& out) = 0;
    virtual bool GetPeakBytesInUse(uint32_t id, uint32_t& out) = 0;
    virtual bool GetPeakBytesWithOverhead(uint32_t id, uint32_t& out) = 0;
    virtual bool ResetPool(uint32_t id) = 0;
    virtual bool GetBudget(uint32_t id, uint32_t& out) = 0;
    virtual bool GetPoolSize(uint32_t id, uint32_t& out) = 0;
    virtual bool IsOverBudget(uint32_t id, bool& out) = 0;
    virtual bool GetFragmentCount(uint32_t id, uint32_t& out) = 0;
    virtual bool ReleasePool(uint32_t id) = 0;
    virtual uint32_t MapPoolAlias(uint32_t id) = 0;
    virtual void SetLoadPool(uint32_t id) = 0;
    virtual void RestoreLoadPool() = 0;
};

class CMemory : public IMemory
{
  public:
    static constexpr int kMaxPools = 24;
    static constexpr int kLoadEntryCount = 68;
    static constexpr uint32_t kFirstLoadEntry = 7;

    // One pool's record.
    class IMemoryPoolInfo
    {
      public:
        virtual ~IMemoryPoolInfo() = default;
        virtual Gap::Core::igMemoryPool* GetPool() const { return nullptr; }
        virtual bool GetBudget(uint32_t&) const { return false; }
        virtual bool IsValid() const { return false; }
    };

    struct SVyrnMemoryPoolInfo : IMemoryPoolInfo
    {
        SVyrnMemoryPoolInfo(Gap::Core::igMemoryPool* pool, uint32_t budget, bool owned)
            : m_pool(pool), m_budget(budget), m_owned(owned)
        {
        }
        ~SVyrnMemoryPoolInfo() override;
        Gap::Core::igMemoryPool* GetPool() const override { return m_pool; }
        bool GetBudget(uint32_t& out) const override
        {
            out = m_budget;
            return true;
        }
        bool IsValid() const override { return m_pool && m_pool->isActive(); }

        Gap::Core::igMemoryPool* m_pool;
        uint32_t m_budget;
        bool m_owned; // created here (destroyed with the record) or the engine's own
    };

    CMemory();
    ~CMemory() override;

    bool GetBytesInUse(uint32_t id, uint32_t& out) override;
    bool GetBytesInUseWithOverhead(uint32_t id, uint32_t& out) override;
    bool GetPeakBytesInUse(uint32_t id, uint32_t& out) override;
    bool GetPeakBytesWithOverhead(uint32_t id, uint32_t& out) override;
    bool ResetPool(uint32_t id) override;
    bool GetBudget(uint32_t id, uint32_t& out) override;
    bool GetPoolSize(uint32_t id, uint32_t& out) override;
    bool IsOverBudget(uint32_t id, bool& out) override;
    bool GetFragmentCount(uint32_t id, uint32_t& out) override;
    bool ReleasePool(uint32_t id) override;
    uint32_t MapPoolAlias(uint32_t id) override;
    void SetLoadPool(uint32_t id) override;
    void RestoreLoadPool() override;

    bool FindPoolIndex(uint32_t id, int& slot);
    // The engine pool behind a game pool id, or null.
    Gap::Core::igMemoryPool* GetEnginePool(uint32_t id);
    void InitLoadContext();
    void ReleaseAll();

  private:
    void AddPool(uint32_t id, Gap::Core::igMemoryPool* pool, uint32_t budget, bool owned);
    IMemoryPoolInfo* Info(uint32_t id);

    uint32_t m_inUse = 0;
    alignas(SVyrnMemoryPoolInfo) unsigned char m_infos[kMaxPools][sizeof(SVyrnMemoryPoolInfo)];
    int m_count = 0;
    quib::map_vs<int, int, kMaxPools> m_ids;
    Gap::igSmartPointer<Gap::Core::igMemoryPoolContext> m_loadContext;
    uint32_t m_loadEntries[kLoadEntryCount];
};

CMemory& GetMemory();

// Creates an engine object in the engine pool behind a game pool id; null when the id
// has no pool or the pool is full.
template <class T> Gap::igSmartPointer<T> CreateInGamePool(uint32_t id)
{
    Gap::Core::igMemoryPool* pool = GetMemory().GetEnginePool(id);
    if (!pool)
        return {};
    return Gap::igSmartPointer<T>(Gap::Core::instantiateFromPool<T>(pool));
}

// The engine pool behind a game pool id; for an id without a pool, the engine's default
// pool for new objects (the current pool context's default object entry).
Gap::Core::igMemoryPool* GetEnginePoolOrDefault(uint32_t id);

// The creators of engine objects in game pools (CreateXInPool(out, pool id)): the object
// is made in the engine pool behind the id, or in the engine's default pool when the id
// has none. out takes the new object's one reference, releasing what it held; it is
// empty when the pool is full. Returns out.
template <class T> Gap::igSmartPointer<T>& CreateInGamePool(Gap::igSmartPointer<T>& out, uint32_t id)
{
    out = Gap::Core::instantiateFromPool<T>(GetEnginePoolOrDefault(id));
    return out;
}

// The same for types made through their own creation function (scene-library types),
// which is given the chosen engine pool.
template <class T>
Gap::igSmartPointer<T>& CreateInGamePool(Gap::igSmartPointer<T>& out, uint32_t id, T* (*create)(Gap::Core::igMemoryPool*))
{
    out = create ? create(GetEnginePoolOrDefault(id)) : nullptr;
    return out;
}
