// Finding combat events by handle: 2,000 live handles of the event pool looked up in a
// shuffled order, against reading the same objects by index from a vector of pointers;
// each side runs 21 times, shuffled in with the other's, which the shared machine's noise
// leaves steadier.
#include <algorithm>
#include <random>
#include <vector>

#include "Ratio.h"
#include "combat/events/CombatEventPool.h"

namespace
{
struct SEvents
{
    CombatEventPool m_pool;
    std::vector<uint32_t> m_handles;
    std::vector<CCombatNodeEvent*> m_pointers;
    std::vector<uint32_t> m_order;
};

SEvents& Events()
{
    static SEvents* events = []
    {
        auto* e = new SEvents();
        for (uint32_t i = 0; i < kCombatEventPoolSize; ++i)
        {
            const uint32_t handle = CreateCombatEvent(e->m_pool, i % 2 ? "ce_sound" : "ce_effect");
            e->m_handles.push_back(handle);
            e->m_pointers.push_back(GetCombatEvent(e->m_pool, handle));
            e->m_order.push_back(i);
        }
        std::shuffle(e->m_order.begin(), e->m_order.end(), std::mt19937(2024));
        return e;
    }();
    return *events;
}

void ByHandle(benchmark::State& state)
{
    SEvents& e = Events();
    bench::SWork& work = bench::WorkOf("GetCombatEvent");
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (uint32_t i : e.m_order)
            sum += GetCombatEvent(e.m_pool, e.m_handles[i])->GetTimeMark();
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
}

void ByIndex(benchmark::State& state)
{
    SEvents& e = Events();
    bench::SWork& work = bench::WorkOf("vector of pointers");
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (uint32_t i : e.m_order)
            sum += e.m_pointers[i]->GetTimeMark();
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("GetCombatEvent", ByHandle)->Repetitions(21)->MinTime(0.2);
    benchmark::RegisterBenchmark("vector of pointers", ByIndex)->Repetitions(21)->MinTime(0.2);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("GetCombatEvent/min_time:0.200/repeats:21",
                                       "vector of pointers/min_time:0.200/repeats:21", 1.5);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
