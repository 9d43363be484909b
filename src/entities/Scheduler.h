// The scheduler of entity events: event proxies (an entity class, an event tag and maybe
// an argument block) queued with a fire time in game seconds in a fixed pool ordered by a
// binary min-heap, fired in time order once per frame. Only-one events carry a pending
// time so that a rescheduled event supersedes its earlier records.
#pragma once
#include "quib/free_ring.h"
#include <cstdint>
#include <cstring>

class CEntity;

class IEventProxy
{
  public:
    virtual ~IEventProxy() = default;
    // Runs the event on the entity with the record's copy of the argument block.
    virtual void Fire(CEntity* entity, const void* args) = 0;
    // The argument block to copy into the record (size 0: none).
    virtual const void* GetArgs(uint32_t& size)
    {
        size = 0;
        return nullptr;
    }
};

// A plain event: the handler C::OnEvent(const Tag&) runs on the entity.
template <class C, class Tag> class CEvent final : public IEventProxy
{
  public:
    void Fire(CEntity* entity, const void*) override { static_cast<C*>(entity)->OnEvent(Tag()); }
};

// An event with one argument value, filled just before scheduling; the record keeps a
// copy and the handler C::OnEvent(const Tag&, const A&) gets it.
template <class C, class Tag, class A> class CEventArgs final : public IEventProxy
{
  public:
    void Fire(CEntity* entity, const void* args) override
    {
        A value;
        std::memcpy(&value, args, sizeof(A));
        static_cast<C*>(entity)->OnEvent(Tag(), value);
    }
    const void* GetArgs(uint32_t& size) override
    {
        size = sizeof(A);
        return &m_value;
    }
    A m_value{};
};

// Common part of the only-one events: the pending fire time, 0 when none.
class COnlyOneEventBase : public IEventProxy
{
  public:
    bool IsPending() const { return m_fPendingTime != 0.0f; }
    float GetPendingTime() const { return m_fPendingTime; }
    void SetPendingTime(float time) { m_fPendingTime = time; }
    // Cancels the event: its queued records fire as nothing.
    void Cancel() { m_fPendingTime = 0.0f; }

  protected:
    // True (and not pending any more) when the record's time copy is the pending time.
    bool Claim(float recordTime)
    {
        if (recordTime != m_fPendingTime) return false;
        m_fPendingTime = 0.0f;
        return true;
    }
    float m_fPendingTime = 0.0f;
};

// An event that runs only for its latest scheduling; a member of the entity it serves.
template <class C, class Tag> class COnlyOneEvent final : public COnlyOneEventBase
{
  public:
    void Fire(CEntity* entity, const void* args) override
    {
        float time;
        std::memcpy(&time, args, sizeof(time));
        if (Claim(time)) static_cast<C*>(entity)->OnEvent(Tag());
    }
    const void* GetArgs(uint32_t& size) override
    {
        size = sizeof(m_fPendingTime);
        return &m_fPendingTime;
    }
};

// An only-one event with an argument value: the block is the time copy then the value.
template <class C, class Tag, class A> class COnlyOneEventArgs final : public COnlyOneEventBase
{
  public:
    struct SBlock
    {
        float m_fTime;
        A m_value;
    };
    void Fire(CEntity* entity, const void* args) override
    {
        SBlock block;
        std::memcpy(&block, args, sizeof(block));
        if (Claim(block.m_fTime)) static_cast<C*>(entity)->OnEvent(Tag(), block.m_value);
    }
    const void* GetArgs(uint32_t& size) override
    {
        m_block.m_fTime = m_fPendingTime;
        size = sizeof(SBlock);
        return &m_block;
    }
    void SetValue(const A& value) { m_block.m_value = value; }

  private:
    SBlock m_block{};
};

class IScheduler
{
  public:
    virtual ~IScheduler() = default;
    virtual void Reset() = 0;
    virtual bool AddEvent(uint32_t entity, IEventProxy* proxy, const void* args, uint32_t argSize,
                          float fireTime) = 0;
    virtual void Update(float gameTime) = 0;
};

class CScheduler final : public IScheduler
{
  public:
    static constexpr int32_t kCapacity = 1125;
    static constexpr uint32_t kMaxArgs = 48;

    CScheduler();

    // Drops every queued event without firing it.
    void Reset() override;
    // Queues a record; false when the pool is full after purging dead entities' records
    // or the argument block is larger than a record holds.
    bool AddEvent(uint32_t entity, IEventProxy* proxy, const void* args, uint32_t argSize,
                  float fireTime) override;
    // Fires, in time order, every event whose fire time is below the game time.
    void Update(float gameTime) override;
    // Removes, without firing, the records of entities that no longer exist.
    void PurgeDead();
    // Rebuilds the record pool alone.
    void ResetPool();

    int32_t GetQueuedCount() const { return m_iHeapSize; }
    int32_t GetRecordsInUse() const { return m_ring.used_count(); }
    // The game time of the latest pass (an event due before it would run in that pass).
    float GetPassTime() const { return m_fPassTime; }

  private:
    float m_fPassTime = 0.0f;
    struct SRecord
    {
        uint32_t m_uEntity;
        IEventProxy* m_pProxy;
        alignas(16) unsigned char m_auArgs[kMaxArgs];
    };
    struct SHeapEntry
    {
        float m_fTime;
        uint32_t m_uRecord;
        // The order of scheduling, which settles equal fire times.
        uint32_t m_uSequence;
        bool Before(const SHeapEntry& other) const
        {
            return m_fTime < other.m_fTime ||
                   (m_fTime == other.m_fTime && m_uSequence - other.m_uSequence > 0x80000000u);
        }
    };

    void SiftUp(int32_t at);
    void SiftDown(int32_t at);
    void FreeRecord(uint32_t index);
    void RemoveHeapAt(int32_t at);

    SRecord m_aRecords[kCapacity];
    quib::free_ring<kCapacity> m_ring;
    SHeapEntry m_aHeap[kCapacity];
    int32_t m_iHeapSize;
    // Advances on every reset, so that a pass knows its records were freed under it.
    uint32_t m_uGeneration = 0;
    uint32_t m_uNextSequence = 0;
};

CScheduler* GetScheduler();

// Queues the proxy's event for the entity of the handle at game time + delay; refused
// (false) when the delay is outside [0, 1800), the argument block is too large or the
// scheduler has no room.
bool ScheduleProxyEvent(uint32_t entity, IEventProxy* proxy, float delay);
// Schedules an only-one event unless it is pending; false when pending or refused. A
// refused event is left not pending, so the entity can schedule it again.
bool ScheduleEntityEvent(CEntity* entity, COnlyOneEventBase* proxy, float delay);
// Moves an only-one event to game time + delay; false when it is already due within
// 1e-6 s of that time, or when refused (then its earlier pending time stays).
bool RescheduleEntityEvent(CEntity* entity, COnlyOneEventBase* proxy, float delay);
