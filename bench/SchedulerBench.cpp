// Scheduling and firing 100,000 entity events with random due times, against pushing and
// popping the same times through std::priority_queue<double>. Events go in batches that
// fit the scheduler's pool; each batch is fired completely before the next one.
#include "Ratio.h"

#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "entities/Entity.h"
#include "entities/Scheduler.h"

namespace
{
constexpr int kEvents = 100000;
// Must divide kEvents: the batch loops run to start + kBatch with no clamp, so a remainder would
// index past the end of the due times. Here 100000 / 1000 gives 100 full batches.
constexpr int kBatch = 1000;

// The fixed seed repeats the same times in every run. Both benchmarks read this one vector, built
// on the first call and so ahead of the timed loops.
const std::vector<float>& DueTimes()
{
    static const std::vector<float> times = []
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> due(0.0f, 1000.0f);
        std::vector<float> t(kEvents);
        for (float& v : t)
            v = due(rng);
        return t;
    }();
    return times;
}

class CCountingProxy final : public IEventProxy
{
  public:
    void Fire(CEntity*, const void*) override { ++m_lFired; }
    long m_lFired = 0;
};

void SchedulerFire(benchmark::State& state)
{
    LinkEntityFactories();
    GetWorld()->Clear();
    CEntity* entity = CEntity::s_factory.Create("bench", nullptr, {0, 0, 0}, {0, 0, 0});
    if (!entity)
    {
        state.SkipWithError("no entity");
        return;
    }
    const uint32_t handle = entity->GetHandle();
    CScheduler* scheduler = GetScheduler();
    scheduler->Reset();
    // AddEvent is handed the address of this local, so its events have to fire before the function
    // returns.
    CCountingProxy proxy;
    const std::vector<float>& times = DueTimes();
    bench::SWork& work = bench::WorkOf("CScheduler add+fire");
    for (auto _ : state)
    {
        // The proxy counts across all iterations, so each one records a difference; the running
        // total would change every time and get the ratio refused as varied.
        const long before = proxy.m_lFired;
        for (int start = 0; start < kEvents; start += kBatch)
        {
            for (int i = start; i < start + kBatch; ++i)
                scheduler->AddEvent(handle, &proxy, nullptr, 0, times[i]);
            // No due time exceeds 1000, so 2000 is past the whole batch. An event left unfired
            // would bring the recorded count below the queue side's 100,000.
            scheduler->Update(2000.0f);
        }
        work.Record(uint64_t(proxy.m_lFired - before));
    }
    benchmark::DoNotOptimize(proxy.m_lFired);
    state.SetItemsProcessed(state.iterations() * kEvents);
    GetWorld()->Clear();
}

void PriorityQueue(benchmark::State& state)
{
    const std::vector<float>& times = DueTimes();
    bench::SWork& work = bench::WorkOf("std::priority_queue<double>");
    for (auto _ : state)
    {
        // std::greater puts the smallest time on top, so pops come in due order. The queue is
        // built inside the iteration, so the growth of its vector is timed too.
        std::priority_queue<double, std::vector<double>, std::greater<double>> queue;
        double sum = 0.0;
        uint64_t fired = 0;
        for (int start = 0; start < kEvents; start += kBatch)
        {
            for (int i = start; i < start + kBatch; ++i)
                queue.push(times[i]);
            while (!queue.empty())
            {
                sum += queue.top();
                queue.pop();
                ++fired;
            }
        }
        benchmark::DoNotOptimize(sum);
        work.Record(fired);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CScheduler add+fire", SchedulerFire)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::priority_queue<double>", PriorityQueue)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // Times are kept under the full run name, so these strings must follow Repetitions and MinTime
    // above, or the result is NOT MEASURED.
    const bool ok = bench::PrintRatio("CScheduler add+fire/min_time:0.100/repeats:9", "std::priority_queue<double>/min_time:0.100/repeats:9", 2.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
