// The fixed pools of per-entity records that entity kinds keep outside the entity: N slots,
// each the taking entity's handle and one record, under generation-tested handles. A full
// pool refuses and the entity goes without a record.
#pragma once
#include <cstdint>
#include <new>

#include "core/HandlePool.h"

template <class R, uint32_t N> class CKindRecordPool
{
  public:
    struct SSlot
    {
        uint32_t m_uOwner = 0;
        R m_record;
    };
    using Pool = CHandlePool<SSlot, N>;
    static constexpr int32_t kCapacity = int32_t(N);

    // A fresh record for the owner, its handle in out; null when all are taken.
    static R* Acquire(uint32_t owner, uint32_t& handle)
    {
        const int32_t index = Storage().Take();
        if (index < 0) return nullptr;
        SSlot* slot = new (Storage().Slot(index)) SSlot();
        slot->m_uOwner = owner;
        handle = Storage().HandleAt(index);
        return &slot->m_record;
    }
    static R* Get(uint32_t handle)
    {
        SSlot* slot = Storage().Find(handle);
        return slot ? &slot->m_record : nullptr;
    }
    // Destroys the record and frees its slot; a stale handle does nothing.
    static void Release(uint32_t handle) { Storage().Release(Storage().IndexOfHandle(handle)); }
    static int32_t CountInUse() { return Storage().GetUsedCount(); }

  private:
    static Pool& Storage()
    {
        static Pool s_pool;
        return s_pool;
    }
};
