// The fixed record pool of the resource caches: N records built in place, handed out by
// generation-tested handles (the slot in the low bits, a generation above it in steps of
// Step). Free slots are taken in first-freed, first-used order; a freed slot's record is
// rebuilt empty and its handle's generation advances, so a handle kept past the release
// reads as stale instead of reaching the next record of the slot.
#pragma once
#include <cstdint>
#include <new>

template <class T, int N, uint32_t Step> class TRecordPool
{
    static_assert(N > 0 && uint32_t(N) <= Step, "every slot fits the handle's slot bits");
    static_assert((Step & (Step - 1)) == 0, "the generation step is a power of two");

  public:
    static constexpr int32_t kCapacity = N;
    static constexpr uint32_t kSlotMask = Step - 1;
    static constexpr uint32_t kGenerationStep = Step;

    TRecordPool()
    {
        for (int32_t i = 0; i < N; ++i)
        {
            new (m_aStorage[i]) T();
            m_auHandles[i] = Step | uint32_t(i); // generation 1
            m_aiFreeRing[i] = i;
        }
        m_iFreeCount = N;
    }
    ~TRecordPool()
    {
        for (int32_t i = 0; i < N; ++i)
            At(i).~T();
    }
    TRecordPool(const TRecordPool&) = delete;
    TRecordPool& operator=(const TRecordPool&) = delete;

    // Takes the first free slot; its handle, or 0 (record null) when every slot is used.
    uint32_t Acquire(T*& record)
    {
        record = nullptr;
        if (m_iFreeCount <= 0) return 0;
        const int32_t slot = m_aiFreeRing[m_iFreeHead];
        m_iFreeHead = (m_iFreeHead + 1) % N;
        --m_iFreeCount;
        m_auUsed[slot / 64] |= uint64_t(1) << (slot % 64);
        ++m_iUsed;
        record = &At(slot);
        return m_auHandles[slot];
    }
    // The record of a live handle; null for 0, a free slot or a stale generation.
    T* Get(uint32_t handle)
    {
        const int32_t slot = SlotOf(handle);
        return slot >= 0 ? &At(slot) : nullptr;
    }
    const T* Get(uint32_t handle) const
    {
        const int32_t slot = SlotOf(handle);
        return slot >= 0 ? &At(slot) : nullptr;
    }
    // Frees the slot of a live handle (its record rebuilt empty); false, and nothing
    // changed, for any other handle.
    bool Release(uint32_t handle)
    {
        const int32_t slot = SlotOf(handle);
        if (slot < 0) return false;
        At(slot).~T();
        new (m_aStorage[slot]) T();
        m_auUsed[slot / 64] &= ~(uint64_t(1) << (slot % 64));
        --m_iUsed;
        // The next generation; one that would turn the handle negative starts again at 1.
        uint32_t next = m_auHandles[slot] + Step;
        if (next & 0x80000000u) next = Step | uint32_t(slot);
        m_auHandles[slot] = next;
        m_aiFreeRing[(m_iFreeHead + m_iFreeCount) % N] = slot;
        ++m_iFreeCount;
        return true;
    }
    bool IsUsed(int32_t slot) const
    {
        return slot >= 0 && slot < N && (m_auUsed[slot / 64] >> (slot % 64) & 1u);
    }
    // The handle a slot holds now (the one its next Acquire hands out when it is free).
    uint32_t GetHandle(int32_t slot) const { return slot >= 0 && slot < N ? m_auHandles[slot] : 0; }
    T& At(int32_t slot) { return *std::launder(reinterpret_cast<T*>(m_aStorage[slot])); }
    const T& At(int32_t slot) const { return *std::launder(reinterpret_cast<const T*>(m_aStorage[slot])); }
    int32_t GetUsed() const { return m_iUsed; }
    bool IsFull() const { return m_iFreeCount <= 0; }

  private:
    int32_t SlotOf(uint32_t handle) const
    {
        const int32_t slot = int32_t(handle & kSlotMask);
        if (!handle || slot >= N || !IsUsed(slot) || m_auHandles[slot] != handle) return -1;
        return slot;
    }

    alignas(T) unsigned char m_aStorage[N][sizeof(T)];
    uint32_t m_auHandles[N];
    uint64_t m_auUsed[(N + 63) / 64] = {};
    int32_t m_aiFreeRing[N];
    int32_t m_iFreeHead = 0;
    int32_t m_iFreeCount = 0;
    int32_t m_iUsed = 0;
};
