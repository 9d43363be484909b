// Resolving live brain handles through the AI system's handle table, against a hash map
// from handle to brain on the same handles; the table must be no slower.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Ratio.h"
#include "ai/Ai.h"

namespace
{
constexpr int kLookups = 4096;

struct SBrains
{
    // Rounds 0 and 1 free all the brains they made, and round 2 keeps its own. The handles under
    // test thus come from a pool whose places have already been given out and taken back.
    SBrains()
    {
        // Churn the pool so that the handles carry generations above 1.
        for (int round = 0; round < 3; ++round)
        {
            std::vector<AIBrainHandle> made;
            for (int i = 0; i < CAi::kBrains; ++i)
                made.push_back(GetAi().CreateBrain(nullptr, nullptr));
            if (round < 2)
                for (AIBrainHandle handle : made)
                    GetAi().FreeBrain(handle);
            else
                m_live = made;
        }
        // The map is filled through the same call that the other benchmark times, so both sides
        // yield the same pointers and their sums can be compared.
        for (AIBrainHandle handle : m_live)
            m_map[handle] = GetActorAIDecision(handle);
        uint32_t h = 12345u;
        for (int i = 0; i < kLookups; ++i)
        {
            h = h * 1664525u + 1013904223u;
            // The modulo needs m_live to be non-empty, which holds as long as CAi::kBrains is
            // above zero. Handles are drawn with repeats, so some brains may be looked up several
            // times and others not at all.
            m_order.push_back(m_live[(h >> 8) % m_live.size()]);
        }
    }
    std::vector<AIBrainHandle> m_live;
    std::vector<AIBrainHandle> m_order;
    std::unordered_map<uint32_t, CActorAIDecision*> m_map;
};

SBrains& Brains()
{
    static SBrains s_brains;
    return s_brains;
}

void ResolveHandles(benchmark::State& state)
{
    const SBrains& brains = Brains();
    bench::SWork& work = bench::WorkOf("GetActorAIDecision");
    for (auto _ : state)
    {
        // Adding the addresses as unsigned integers makes the loop use each result without reading
        // the brain itself. Overflow just wraps, and does so equally on both sides.
        uintptr_t sum = 0;
        for (AIBrainHandle handle : brains.m_order)
            sum += reinterpret_cast<uintptr_t>(GetActorAIDecision(handle));
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void HashMapFind(benchmark::State& state)
{
    const SBrains& brains = Brains();
    bench::SWork& work = bench::WorkOf("std::unordered_map::find");
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (AIBrainHandle handle : brains.m_order)
        {
            auto it = brains.m_map.find(handle);
            // A missing handle adds 0. The handles come from m_live, as do the map's keys, so this
            // branch is not expected to be taken.
            sum += it == brains.m_map.end() ? 0 : reinterpret_cast<uintptr_t>(it->second);
        }
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("GetActorAIDecision", ResolveHandles)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::unordered_map::find", HashMapFind)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // The suffixes repeat the MinTime and Repetitions settings of the registrations above and have
    // to change with them.
    const bool ok = bench::PrintRatio("GetActorAIDecision/min_time:0.100/repeats:9", "std::unordered_map::find/min_time:0.100/repeats:9", 1.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
