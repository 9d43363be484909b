// The event scheduler: record pool with its free ring, the fire-time heap, purging of
// dead entities' records, and the only-one scheduling helpers.
#include "entities/Scheduler.h"

#include <cmath>

#include "entities/Entity.h"
#include "entities/World.h"
#include "game/session/Game.h"

CScheduler::CScheduler()
{
    Reset();
}

void CScheduler::ResetPool()
{
    m_ring.reset();
}

void CScheduler::Reset()
{
    ResetPool();
    m_iHeapSize = 0;
    ++m_uGeneration;
}

void CScheduler::SiftUp(int32_t at)
{
    while (at > 0)
    {
        const int32_t parent = (at - 1) / 2;
        if (!m_aHeap[at].Before(m_aHeap[parent])) break;
        const SHeapEntry swap = m_aHeap[at];
        m_aHeap[at] = m_aHeap[parent];
        m_aHeap[parent] = swap;
        at = parent;
    }
}

void CScheduler::SiftDown(int32_t at)
{
    for (;;)
    {
        const int32_t left = 2 * at + 1, right = left + 1;
        if (left >= m_iHeapSize) return;
        int32_t child = left;
        if (right < m_iHeapSize && m_aHeap[right].Before(m_aHeap[left])) child = right;
        if (!m_aHeap[child].Before(m_aHeap[at])) return;
        const SHeapEntry swap = m_aHeap[at];
        m_aHeap[at] = m_aHeap[child];
        m_aHeap[child] = swap;
        at = child;
    }
}

void CScheduler::FreeRecord(uint32_t index)
{
    m_ring.give(static_cast<int32_t>(index));
}

void CScheduler::RemoveHeapAt(int32_t at)
{
    --m_iHeapSize;
    if (at < m_iHeapSize)
    {
        m_aHeap[at] = m_aHeap[m_iHeapSize];
        SiftDown(at);
        SiftUp(at);
    }
}

void CScheduler::PurgeDead()
{
    for (int32_t at = 0; at < m_iHeapSize;)
    {
        const uint32_t index = m_aHeap[at].m_uRecord;
        const uint32_t entity = m_aRecords[index].m_uEntity;
        if (entity && IsEntityHandleValid(entity))
        {
            ++at;
            continue;
        }
        RemoveHeapAt(at);
        FreeRecord(index);
    }
}

bool CScheduler::AddEvent(uint32_t entity, IEventProxy* proxy, const void* args, uint32_t argSize,
                          float fireTime)
{
    if (argSize > kMaxArgs || (argSize && !args)) return false;
    if (m_ring.used_count() >= kCapacity - 1) PurgeDead();
    const int32_t index = m_ring.take();
    if (index < 0) return false;
    SRecord& record = m_aRecords[index];
    record.m_uEntity = entity;
    record.m_pProxy = proxy;
    if (argSize) std::memcpy(record.m_auArgs, args, argSize);
    // Events due at the same time fire in the order they were scheduled, whatever the
    // heap's history: in an online game the machines schedule the same events, but each
    // also its own menus' and screens', which would otherwise reorder the shared ones.
    m_aHeap[m_iHeapSize] = {fireTime, static_cast<uint32_t>(index), m_uNextSequence++};
    SiftUp(m_iHeapSize++);
    return true;
}

void CScheduler::Update(float gameTime)
{
    m_fPassTime = gameTime;
    while (m_iHeapSize > 0 && m_aHeap[0].m_fTime < gameTime)
    {
        const uint32_t index = m_aHeap[0].m_uRecord;
        RemoveHeapAt(0);
        SRecord& record = m_aRecords[index];
        const uint32_t generation = m_uGeneration;
        if (CEntity* entity = GetEntity(record.m_uEntity))
            if (record.m_pProxy) record.m_pProxy->Fire(entity, record.m_auArgs);
        // A handler that reset the scheduler freed every record already, and the slot
        // may now hold an event it scheduled since.
        if (generation == m_uGeneration) FreeRecord(index);
    }
}

CScheduler* GetScheduler()
{
    static CScheduler s_scheduler;
    return &s_scheduler;
}

bool ScheduleProxyEvent(uint32_t entity, IEventProxy* proxy, float delay)
{
    if (!proxy || !(delay >= 0.0f) || delay >= 1800.0f) return false;
    const float fireTime = GetGameTime() + delay;
    uint32_t size = 0;
    const void* args = proxy->GetArgs(size);
    return GetScheduler()->AddEvent(entity, proxy, args, size, fireTime);
}

bool ScheduleEntityEvent(CEntity* entity, COnlyOneEventBase* proxy, float delay)
{
    if (!entity || !proxy || proxy->IsPending()) return false;
    proxy->SetPendingTime(GetGameTime() + delay);
    if (entity->ScheduleEvent(proxy, delay)) return true;
    // Refused: nothing is queued, so nothing would ever clear the pending time.
    proxy->SetPendingTime(0.0f);
    return false;
}

bool RescheduleEntityEvent(CEntity* entity, COnlyOneEventBase* proxy, float delay)
{
    if (!entity || !proxy) return false;
    const float time = GetGameTime() + delay;
    if (std::fabs(proxy->GetPendingTime() - time) <= 1e-6f) return false;
    const float previous = proxy->GetPendingTime();
    proxy->SetPendingTime(time);
    if (entity->ScheduleEvent(proxy, delay)) return true;
    // Refused: the earlier record (if any) still carries the earlier pending time.
    proxy->SetPendingTime(previous);
    return false;
}
