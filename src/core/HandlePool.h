// Fixed pools of objects addressed by generation-tested 32-bit handles: the pool core
// CHandlePool, the resource managers (slots addressed by object pointer), the handle pools
// reached through IPoolInterface, and the {handle, pool} pair that other objects keep.
// Nothing is allocated per object; a full pool refuses and the caller decides.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/Memory.h"
#include "core/Shutdown.h"

namespace handle_pool
{
// The slot-index mask of a pool of n slots: the smallest power of two not below n,
// minus one; the shift is the number of bits of the mask.
constexpr uint32_t MaskOf(uint32_t n)
{
    uint32_t mask = 0;
    for (uint32_t left = n - 1; left; left >>= 1)
        mask = mask * 2 + 1;
    return mask;
}
constexpr uint32_t ShiftOf(uint32_t n)
{
    uint32_t shift = 0;
    for (uint32_t left = n - 1; left; left >>= 1)
        ++shift;
    return shift;
}
} // namespace handle_pool

// N slots of SlotSize bytes in which objects are constructed in place; an object is
// destroyed as a D (a virtual destructor of D destroys a derived object as itself).
// A handle is the slot index under the mask with the slot's generation (1 or more)
// above it; 0 never names an object.
template <class D, uint32_t N, size_t SlotSize = sizeof(D), size_t SlotAlign = alignof(D)> class CHandlePool
{
    static_assert(N > 0 && N <= (1u << 24), "a pool holds 1 to 2^24 slots");
    static_assert(SlotSize >= sizeof(D), "a slot holds at least the destroyed type");
    static constexpr uint32_t kWords = (N + 31) / 32;

  public:
    static constexpr uint32_t kCapacity = N;
    static constexpr uint32_t kMask = handle_pool::MaskOf(N);
    static constexpr uint32_t kShift = handle_pool::ShiftOf(N);
    static constexpr uint32_t kGenerationStep = 1u << kShift;

    CHandlePool() { Init(); }
    ~CHandlePool() { DestroyAll(); }
    CHandlePool(const CHandlePool&) = delete;
    CHandlePool& operator=(const CHandlePool&) = delete;

    // Takes the next index of the free ring and marks the slot in use; -1 when full
    // (nothing changes). The caller constructs the object in Slot(index).
    int32_t Take()
    {
        if (m_iUsed >= int32_t(N)) return -1;
        int32_t index;
        if (m_iFresh < int32_t(N))
        {
            // Never taken since the pool was built or refilled: the ring would hold it next.
            index = m_iFresh++;
            if (index >= m_iHandlesSet)
            {
                m_handles[index] = (kGenerationStep | uint32_t(index)) ^ kFreeMark;
                m_iHandlesSet = index + 1;
            }
        }
        else
        {
            // Every index has been handed out once (m_iFresh is N) and one is free again, so
            // the ring's entry at the take position was written by a give; the compiler
            // cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
            index = m_ring[m_iRead];
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            m_iRead = m_iRead + 1 == int32_t(N) ? 0 : m_iRead + 1;
        }
        // The entry of a slot not in use is marked free; taken, it holds the handle.
        m_handles[index] ^= kFreeMark;
        --m_iFree;
        ++m_iUsed;
        m_inUse[index / 32] |= 1u << (index % 32);
        return index;
    }

    // Destroys the slot's object, frees the slot and advances its generation. An index
    // outside the pool or of a free slot is ignored, so a second release changes nothing.
    void Release(int32_t index)
    {
        if (!IsInUse(index)) return;
        Object(index)->~D();
        Discard(index);
    }

    // Gives back a taken slot in which no object was built: no destructor runs, otherwise
    // as Release (the index goes to the back of the ring, the generation advances).
    void Discard(int32_t index)
    {
        if (!IsInUse(index)) return;
        m_inUse[index / 32] &= ~(1u << (index % 32));
        m_ring[m_iWrite] = index;
        m_iWrite = m_iWrite + 1 == int32_t(N) ? 0 : m_iWrite + 1;
        ++m_iFree;
        --m_iUsed;
        m_handles[index] ^= kFreeMark;
        Advance(uint32_t(index));
    }
    // Destroys every object and starts the pool again as built: every slot free in
    // ascending order, at generation 1.
    void Reset()
    {
        DestroyAll();
        Init();
    }

    // The object of a handle, or null for 0, a stale generation, a free slot or an index
    // outside the pool.
    D* Find(uint32_t handle) const
    {
        const uint32_t index = handle & kMask;
        if (!Names(index, handle)) return nullptr;
        return std::launder(reinterpret_cast<D*>(const_cast<unsigned char*>(m_slots[index].m_bytes)));
    }
    // The slot index a valid handle names, or -1.
    int32_t IndexOfHandle(uint32_t handle) const
    {
        const uint32_t index = handle & kMask;
        return Names(index, handle) ? int32_t(index) : -1;
    }

    uint32_t HandleAt(int32_t index) const
    {
        if (index < 0 || index >= int32_t(N)) return 0;
        if (index >= m_iHandlesSet) return kGenerationStep | uint32_t(index);
        // Entries below m_iHandlesSet are written; the compiler cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
        return IsInUse(index) ? m_handles[index] : m_handles[index] ^ kFreeMark;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }

    // The slot of a pointer anywhere inside it, or -1 for a pointer outside the slots.
    int32_t IndexOf(const void* pointer) const
    {
        const unsigned char* p = static_cast<const unsigned char*>(pointer);
        const unsigned char* first = m_slots[0].m_bytes;
        if (!p || p < first || p >= first + sizeof(m_slots)) return -1;
        return int32_t(size_t(p - first) / sizeof(SSlot));
    }

    // The storage and the object of slot index; null for an index outside the pool.
    void* Slot(int32_t index) { return index >= 0 && index < int32_t(N) ? m_slots[index].m_bytes : nullptr; }
    D* Object(int32_t index) const
    {
        if (index < 0 || index >= int32_t(N)) return nullptr;
        return std::launder(reinterpret_cast<D*>(const_cast<unsigned char*>(m_slots[index].m_bytes)));
    }

    // Destroys every object and refills the free ring. Generations advance as in FreeAll,
    // so no handle issued before stays valid.
    void Clear() { FreeAll(); }
    // Destroys every object, refills the free ring and advances every slot's generation.
    void FreeAll()
    {
        DestroyAll();
        Refill();
        SetAllHandles();
        for (uint32_t i = 0; i < N; ++i)
            Advance(i);
    }
    // Destroys every object in ascending slot order; the slots stay taken (the last act
    // of a pool's owner).
    void DestroyAll()
    {
        for (uint32_t word = 0; word < kWords; ++word)
        {
            for (uint32_t bits = m_inUse[word]; bits; bits &= bits - 1)
            {
                uint32_t index = word * 32 + uint32_t(__builtin_ctz(bits));
                Object(int32_t(index))->~D();
                m_handles[index] ^= kFreeMark;
            }
            m_inUse[word] = 0;
        }
    }

    int32_t GetUsedCount() const { return m_iUsed; }
    bool IsFull() const { return m_iUsed == int32_t(N); }
    bool IsInUse(int32_t index) const
    {
        return index >= 0 && index < int32_t(N) && (m_inUse[index / 32] >> (index % 32) & 1u);
    }

  private:
    // The written entry of a slot not in use holds the slot's handle (the one it gets
    // next, or after DestroyAll the one it had) with the index bits flipped, so that no
    // handle of that slot equals it; a pool of one slot has no index bits and tests the
    // in-use bit instead.
    static constexpr uint32_t kFreeMark = kMask;

    // Whether the handle names the object in slot index (the handle's own slot, under the
    // mask): the entries below m_iHandlesSet are written, a taken slot's with its handle,
    // whose generation is 1 or more, so 0 and the handles of free slots name none. One
    // bound and one compare, without the in-use bit.
    bool Names(uint32_t index, uint32_t handle) const
    {
        if constexpr (kFreeMark == 0)
            return (m_inUse[0] & 1u) && index < uint32_t(m_iHandlesSet) && m_handles[index] == handle;
        else
            return index < uint32_t(m_iHandlesSet) && m_handles[index] == handle;
    }

    struct SSlot
    {
        alignas(SlotAlign) unsigned char m_bytes[SlotSize];
    };

    // Every slot at generation 1 and free in ascending order. The ring and the handles are
    // written only as slots are used (slots never taken come from a counter, in the order
    // a ring holding 0..N-1 gives them; a handle not yet written is generation 1), so the
    // bookkeeping of a large pool backs no pages it does not use.
    void Init()
    {
        memset(m_inUse, 0, sizeof(m_inUse));
        m_iHandlesSet = 0;
        Refill();
    }
    void Refill()
    {
        m_iWrite = 0;
        m_iRead = 0;
        m_iUsed = 0;
        m_iFresh = 0;
        m_iFree = int32_t(N);
    }
    // The entries not yet written, as free slots of generation 1.
    void SetAllHandles()
    {
        for (int32_t i = m_iHandlesSet; i < int32_t(N); ++i)
            m_handles[i] = (kGenerationStep | uint32_t(i)) ^ kFreeMark;
        m_iHandlesSet = int32_t(N);
    }
    // A free slot's next generation; past bit 30 it restarts at 1.
    void Advance(uint32_t index)
    {
        uint32_t next = (m_handles[index] ^ kFreeMark) + kGenerationStep;
        m_handles[index] = ((next & 0x80000000u) ? (kGenerationStep | index) : next) ^ kFreeMark;
    }

    // The bookkeeping every take writes comes first, so that a pool with few objects
    // writes one page of it; the ring is written only when slots are given back.
    uint32_t m_inUse[kWords];
    int32_t m_iWrite;
    int32_t m_iRead;
    int32_t m_iFree;
    int32_t m_iUsed;
    int32_t m_iFresh;      // slots below it have been taken since the last refill
    int32_t m_iHandlesSet; // m_handles holds the slots below it; the others are generation 1
    uint32_t m_handles[N];
    SSlot m_slots[N];
    int32_t m_ring[N];
};

// ---------------------------------------------------------------------------------
// Resource managers: slots addressed by object pointer

template <class I> class ISafeResMgr
{
  public:
    virtual ~ISafeResMgr() = default;
    virtual void FreeAll() = 0;
    virtual uint32_t GetCount() = 0;
    virtual bool IsValid(const void* object) = 0;
    virtual uint32_t GetUsedCount() = 0;
    virtual bool IsFull() = 0;
};

// N raw slots of Size bytes, each holding an I or a class derived from I of at most
// Size bytes; objects are destroyed by I's destructor.
template <class I, uint32_t N, size_t Size> class CSafeResMgrI : public ISafeResMgr<I>
{
  public:
    using Pool = CHandlePool<I, N, Size, alignof(std::max_align_t)>;

    // The destructor of the pool core destroys what is still in use, in slot order.
    ~CSafeResMgrI() override = default;

    void FreeAll() override { m_pool.FreeAll(); }
    uint32_t GetCount() override { return this->GetUsedCount(); }
    bool IsValid(const void* object) override { return m_pool.IsInUse(m_pool.IndexOf(object)); }
    uint32_t GetUsedCount() override { return uint32_t(m_pool.GetUsedCount()); }
    bool IsFull() override { return m_pool.IsFull(); }

    // The address of a newly taken slot, in which the owner constructs its object; null
    // when the pool is full.
    void* Take()
    {
        int32_t index = m_pool.Take();
        return index < 0 ? nullptr : m_pool.Slot(index);
    }
    // Releases the holder's object when it is one of this pool's live objects (an address
    // inside a slot is none); the holder is null afterwards in every case.
    template <class P> void Release(P*& holder)
    {
        if (holder)
        {
            const int32_t index = m_pool.IndexOf(holder);
            if (m_pool.Slot(index) == static_cast<const void*>(holder)) m_pool.Release(index);
        }
        holder = nullptr;
    }
    void ReleaseIndex(int32_t index) { m_pool.Release(index); }
    // The object of a live handle, or null.
    I* Find(uint32_t handle) const { return m_pool.Find(handle); }
    // The object in slot i, or null for a free slot.
    I* ObjectAt(int32_t index) const { return m_pool.IsInUse(index) ? m_pool.Object(index) : nullptr; }
    Pool& GetPool() { return m_pool; }

  private:
    Pool m_pool;
};

template <class I, class C, uint32_t N> class CSafeResMgr : public CSafeResMgrI<I, N, sizeof(C)>
{
  public:
    ~CSafeResMgr() override = default;
};

// ---------------------------------------------------------------------------------
// Handle pools reached through an interface

// Operations on handles that do not name a live object of the pool do nothing and give
// -1, false or null.
template <class I> class IPoolInterface
{
  public:
    virtual int32_t GetIndex(uint32_t handle) = 0;
    virtual bool IsValid(uint32_t handle) = 0;
    virtual void Release(uint32_t handle) = 0;
    virtual I* Get(uint32_t handle) = 0;
    // A new default-constructed object's handle, or 0 when the pool is full.
    virtual uint32_t Allocate() = 0;

  protected:
    ~IPoolInterface() = default;
};

template <class I, uint32_t N> class CRefCountInterface : public IPoolInterface<I>
{
  public:
    static constexpr uint32_t kCapacity = N;

  protected:
    ~CRefCountInterface() = default;
};

// The shared body of CPoolInterface and CIPoolInterface over their pool core.
template <class I, class C, uint32_t N, class Pool> class CPoolInterfaceBase : public CRefCountInterface<I, N>
{
  public:
    int32_t GetIndex(uint32_t handle) override { return m_pool.IndexOfHandle(handle); }
    bool IsValid(uint32_t handle) override { return m_pool.Find(handle) != nullptr; }
    void Release(uint32_t handle) override { m_pool.Release(m_pool.IndexOfHandle(handle)); }
    I* Get(uint32_t handle) override { return m_pool.Find(handle); }
    uint32_t Allocate() override
    {
        int32_t index = m_pool.Take();
        if (index < 0) return 0;
        new (m_pool.Slot(index)) C();
        return m_pool.HandleAt(index);
    }

    uint32_t HandleAt(int32_t index) const { return m_pool.HandleAt(index); }
    Pool& GetPool() { return m_pool; }

  protected:
    ~CPoolInterfaceBase() = default;
    Pool m_pool;
};

template <class I, class C, uint32_t N>
class CPoolInterface : public CPoolInterfaceBase<I, C, N, CHandlePool<C, N>>
{
  public:
    bool IsIndexInUse(int32_t index) const { return this->m_pool.IsInUse(index); }
};

// N raw slots of Size bytes, each holding a C or a class derived from C of at most Size
// bytes (factories construct their own classes in taken slots); destroyed as C.
template <class I, class C, size_t Size, uint32_t N>
class CIPoolInterface : public CPoolInterfaceBase<I, C, N, CHandlePool<C, N, Size, alignof(std::max_align_t)>>
{
};

// The one instance of a handle pool: a zeroed block from game pool 15, built on first
// use and destroyed by a shut-down callback. Null when the block cannot be had. With
// Cleared false the block is not cleared first, for a P whose constructor sets all it
// reads (the pool cores do), so only the pages the pool writes are ever backed.
template <class P, bool Cleared = true> class CPoolSingleton
{
  public:
    static P* Get()
    {
        if (!s_pPool)
        {
            void* block = Cleared ? PoolAllocZeroed(sizeof(P), kPoolPermanentAlias, "handle pool")
                                  : PoolAllocUncleared(sizeof(P), kPoolPermanentAlias, "handle pool");
            if (!block) return nullptr;
            // Default-initialised: the block is already zero, and the pool cores' own
            // constructors set their bookkeeping, so the slots of a large pool are not
            // written (and their pages not touched) until objects are built in them.
            s_pPool = new (block) P;
            RegisterShutdownCallback(&Destroy);
        }
        return s_pPool;
    }
    static void Destroy()
    {
        if (!s_pPool) return;
        s_pPool->P::~P(); // destroys every object still in use (P is the exact type built)
        PoolFree(s_pPool, kPoolPermanentAlias);
        s_pPool = nullptr;
    }

  private:
    static inline P* s_pPool = nullptr;
};

// A pooled object as other objects hold it: its handle and the pool that issued it.
template <class I> struct pool_handle_template
{
    uint32_t m_uHandle = 0;
    IPoolInterface<I>* m_pPool = nullptr;

    bool IsValid() const { return m_pPool && m_pPool->IsValid(m_uHandle); }
    // The object; null unless the pair is valid.
    I* Get() const { return m_pPool ? m_pPool->Get(m_uHandle) : nullptr; }
    // Frees a live object and empties the pair; a stale or empty pair stays as it is.
    void Release()
    {
        if (!IsValid()) return;
        m_pPool->Release(m_uHandle);
        m_uHandle = 0;
        m_pPool = nullptr;
    }
};
