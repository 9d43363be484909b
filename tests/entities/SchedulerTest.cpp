// Scheduler and entity events: time order, only-one events, refusals and purging.
#include <algorithm>
#include <cstring>
#include <random>

#include "EntityTestSupport.h"

namespace
{
CEvent<CProbeEntity, EFirstTag> g_first;
CEvent<CProbeEntity, ESecondTag> g_second;
CEventArgs<CProbeEntity, EFirstTag, int> g_withArg;
CEventArgs<CProbeEntity, ESecondTag, SBigArg> g_bigArg;
} // namespace

class Scheduler : public EntityFixture
{
  protected:
    std::vector<std::string>& Fired() { return CProbeEntity::Fired(); }
    void At(float time) { m_game.m_fTime = time; }
};

TEST_F(Scheduler, EventsFireInTimeOrderOnlyOnceDue)
{
    CProbeEntity* a = MakeProbe("a");
    CProbeEntity* b = MakeProbe("b");
    CProbeEntity* c = MakeProbe("c");
    ASSERT_TRUE(a->ScheduleEvent(&g_first, 10.0f));
    ASSERT_TRUE(b->ScheduleEvent(&g_first, 10.0f));
    ASSERT_TRUE(c->ScheduleEvent(&g_second, 9.5f));
    GetScheduler()->Update(10.0f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"c:second"}));
    GetScheduler()->Update(10.01f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"c:second", "a:first", "b:first"}));
    EXPECT_EQ(GetScheduler()->GetRecordsInUse(), 0);
}

TEST_F(Scheduler, ArgumentsAreCopiedWhenScheduled)
{
    CProbeEntity* a = MakeProbe("a");
    g_withArg.m_value = 4;
    a->ScheduleEvent(&g_withArg, 1.0f);
    g_withArg.m_value = 5;
    a->ScheduleEvent(&g_withArg, 2.0f);
    GetScheduler()->Update(3.0f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"a:arg4", "a:arg5"}));
}

TEST_F(Scheduler, DelayMustLieInTheFirst1800Seconds)
{
    CProbeEntity* a = MakeProbe("a");
    EXPECT_FALSE(a->ScheduleEvent(&g_first, 1800.0f));
    EXPECT_FALSE(a->ScheduleEvent(&g_first, -0.001f));
    EXPECT_TRUE(a->ScheduleEvent(&g_first, 1799.99f));
    EXPECT_TRUE(a->ScheduleEvent(&g_first, 0.0f));
    EXPECT_EQ(GetScheduler()->GetQueuedCount(), 2);
}

TEST_F(Scheduler, ArgumentBlocksLargerThanARecordAreRefused)
{
    CProbeEntity* a = MakeProbe("a");
    EXPECT_FALSE(a->ScheduleEvent(&g_bigArg, 1.0f));
    EXPECT_EQ(GetScheduler()->GetQueuedCount(), 0);
}

TEST_F(Scheduler, RescheduledOnlyOneEventFiresOnceAtTheNewTime)
{
    CProbeEntity* a = MakeProbe("a");
    ASSERT_TRUE(ScheduleEntityEvent(a, &a->m_think, 2.0f));
    EXPECT_FALSE(ScheduleEntityEvent(a, &a->m_think, 1.0f));   // pending
    EXPECT_FALSE(RescheduleEntityEvent(a, &a->m_think, 2.0f)); // same time: already due then
    ASSERT_TRUE(RescheduleEntityEvent(a, &a->m_think, 3.0f));
    GetScheduler()->Update(2.5f);
    EXPECT_TRUE(Fired().empty());
    EXPECT_TRUE(a->m_think.IsPending());
    GetScheduler()->Update(3.5f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"a:first"}));
    EXPECT_FALSE(a->m_think.IsPending());
}

TEST_F(Scheduler, OnlyOneEventWithArgumentsRunsForItsLatestTime)
{
    CProbeEntity* a = MakeProbe("a");
    a->m_thinkArg.SetValue(1);
    ASSERT_TRUE(ScheduleEntityEvent(a, &a->m_thinkArg, 1.0f));
    a->m_thinkArg.SetValue(2);
    ASSERT_TRUE(RescheduleEntityEvent(a, &a->m_thinkArg, 2.0f));
    GetScheduler()->Update(5.0f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"a:arg2"}));
}

TEST_F(Scheduler, RefusedOnlyOneEventLeavesTheEntityFreeToScheduleAgain)
{
    CProbeEntity* a = MakeProbe("a");
    EXPECT_FALSE(ScheduleEntityEvent(a, &a->m_think, 1800.0f));
    EXPECT_FALSE(a->m_think.IsPending());
    EXPECT_TRUE(ScheduleEntityEvent(a, &a->m_think, 1.0f));

    // A refused reschedule keeps the earlier time, whose record still fires.
    EXPECT_FALSE(RescheduleEntityEvent(a, &a->m_think, -1.0f));
    GetScheduler()->Update(2.0f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"a:first"}));
    EXPECT_FALSE(a->m_think.IsPending());
}

TEST_F(Scheduler, FullPoolPurgesDeadEntitiesAndOtherwiseDrops)
{
    CProbeEntity* live = MakeProbe("live");
    CProbeEntity* doomed = MakeProbe("doomed");
    for (int i = 0; i < CScheduler::kCapacity - 1; ++i)
        ASSERT_TRUE(live->ScheduleEvent(&g_first, 1.0f)) << i;
    ASSERT_TRUE(doomed->ScheduleEvent(&g_first, 1.0f));
    EXPECT_FALSE(live->ScheduleEvent(&g_first, 1.0f));

    // Refused while full: the only-one event is not left pending.
    EXPECT_FALSE(ScheduleEntityEvent(live, &live->m_think, 1.0f));
    EXPECT_FALSE(live->m_think.IsPending());

    GetWorld()->RemoveEntity(doomed->GetHandle());
    EXPECT_TRUE(live->ScheduleEvent(&g_second, 0.5f)); // the dead entity's record was purged
    EXPECT_EQ(GetScheduler()->GetRecordsInUse(), CScheduler::kCapacity);
    GetScheduler()->Update(5.0f);
    EXPECT_EQ(static_cast<int>(Fired().size()), CScheduler::kCapacity);
    EXPECT_EQ(Fired().front(), "live:second");
}

TEST_F(Scheduler, RemovedEntitysEventsAndResetEventsFireNothing)
{
    CProbeEntity* a = MakeProbe("a");
    CProbeEntity* b = MakeProbe("b");
    a->ScheduleEvent(&g_first, 1.0f);
    b->ScheduleEvent(&g_first, 1.0f);
    GetWorld()->RemoveEntity(a->GetHandle());
    GetScheduler()->Update(2.0f);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"b:first"}));

    b->ScheduleEvent(&g_first, 1.0f);
    GetScheduler()->Reset();
    GetScheduler()->Update(100.0f);
    EXPECT_EQ(Fired().size(), 1u);
}

TEST_F(Scheduler, EventsScheduledWhileFiringRunInTheSamePassWhenDue)
{
    CProbeEntity* a = MakeProbe("a");
    At(1.0f);
    a->ScheduleEvent(&g_first, 0.0f);
    GetScheduler()->Update(1.0f); // fire time equals the game time: not yet
    EXPECT_TRUE(Fired().empty());
    GetScheduler()->Update(1.001f);
    EXPECT_EQ(Fired().size(), 1u);
}

namespace
{
// Fires in the order of its time tags, recorded as numbers.
struct STimedProxy final : public IEventProxy
{
    void Fire(CEntity*, const void* args) override
    {
        int tag;
        std::memcpy(&tag, args, sizeof(tag));
        fired.push_back(tag);
    }
    const void* GetArgs(uint32_t& size) override
    {
        size = sizeof(next);
        return &next;
    }
    int next = 0;
    std::vector<int> fired;
};

// A handler that resets the scheduler and schedules a fresh event, as a zone change
// started from an entity event does.
struct SResettingProxy final : public IEventProxy
{
    void Fire(CEntity* entity, const void*) override
    {
        ++runs;
        if (runs > 1) return;
        GetScheduler()->Reset();
        GetScheduler()->AddEvent(entity->GetHandle(), this, nullptr, 0, 5.0f);
    }
    int runs = 0;
};
} // namespace

TEST_F(Scheduler, ManyShuffledTimesFireInSortedOrder)
{
    CProbeEntity* a = MakeProbe("a");
    STimedProxy proxy;
    std::vector<int> times;
    for (int i = 0; i < 1000; ++i)
        times.push_back(i % 250); // ties as well as distinct times
    std::mt19937 shuffle(20261219);
    std::shuffle(times.begin(), times.end(), shuffle);
    for (int t : times)
    {
        proxy.next = t;
        ASSERT_TRUE(
            GetScheduler()->AddEvent(a->GetHandle(), &proxy, &proxy.next, sizeof(int), float(t) * 0.01f));
    }
    GetScheduler()->Update(10.0f);
    std::vector<int> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(proxy.fired, sorted);
    EXPECT_EQ(GetScheduler()->GetRecordsInUse(), 0);
}

// Two machines of an online game schedule the same events, each among events of its own
// (menus, screens) that come and go: the shared events due at one time fire in the order
// they were scheduled on both, whatever else passed through the heap.
TEST_F(Scheduler, EventsDueAtOneTimeFireInTheOrderTheyWereScheduledWhateverCameBetween)
{
    CProbeEntity* a = MakeProbe("a");
    const auto run = [&](int localEvents)
    {
        GetScheduler()->Reset();
        STimedProxy proxy;
        STimedProxy local;
        for (int i = 0; i < localEvents; ++i)
        {
            local.next = 100 + i;
            GetScheduler()->AddEvent(a->GetHandle(), &local, &local.next, sizeof(int),
                                     0.5f + 0.001f * float(i % 7));
        }
        GetScheduler()->Update(0.6f); // the machine's own events come and go
        for (int i = 0; i < 12; ++i)
        {
            proxy.next = i;
            if (i % 3 == 1 && localEvents > 0)
                GetScheduler()->AddEvent(a->GetHandle(), &local, &local.next, sizeof(int), 1.0f);
            EXPECT_TRUE(GetScheduler()->AddEvent(a->GetHandle(), &proxy, &proxy.next, sizeof(int), 1.0f));
        }
        GetScheduler()->Update(2.0f);
        return proxy.fired;
    };
    const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(run(0), order);
    EXPECT_EQ(run(5), order);
    EXPECT_EQ(run(23), order);
}

TEST_F(Scheduler, AHandlerThatResetsTheSchedulerKeepsWhatItScheduledSince)
{
    CProbeEntity* a = MakeProbe("a");
    SResettingProxy resetting;
    ASSERT_TRUE(GetScheduler()->AddEvent(a->GetHandle(), &resetting, nullptr, 0, 1.0f));
    a->ScheduleEvent(&g_first, 3.0f);
    GetScheduler()->Update(2.0f);
    EXPECT_EQ(resetting.runs, 1);
    // The event the handler scheduled holds its record; nothing freed it under it.
    EXPECT_EQ(GetScheduler()->GetQueuedCount(), 1);
    EXPECT_EQ(GetScheduler()->GetRecordsInUse(), 1);
    // A freed live record would be handed out again and overwritten by this one.
    ASSERT_TRUE(a->ScheduleEvent(&g_second, 0.5f));
    GetScheduler()->Update(6.0f);
    EXPECT_EQ(resetting.runs, 2);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"a:second"}));
    EXPECT_EQ(GetScheduler()->GetRecordsInUse(), 0);
}
