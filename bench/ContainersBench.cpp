// Lookup speed of the inline red-black map against std::map: both hold the same 1,000 keys
// and look all of them up in one shuffled order per iteration.
#include <map>
#include <random>
#include <vector>

#include "Ratio.h"
#include "quib/map.h"

namespace
{

constexpr int kKeys = 1000;

struct SKeys
{
    std::vector<int> m_insertOrder; // shuffled, so that neither map is built in key order
    std::vector<int> m_lookups;     // the same keys in another shuffled order
};

const SKeys& Keys()
{
    static const SKeys keys = []
    {
        SKeys k;
        std::mt19937 rng(12345);
        for (int i = 0; i < kKeys; ++i)
            k.m_insertOrder.push_back(i * 7919 % 100003); // spread, distinct
        k.m_lookups = k.m_insertOrder;
        std::shuffle(k.m_insertOrder.begin(), k.m_insertOrder.end(), rng);
        std::shuffle(k.m_lookups.begin(), k.m_lookups.end(), rng);
        return k;
    }();
    return keys;
}

void QuibFind(benchmark::State& state)
{
    static quib::map_vs<int, int, kKeys> map;
    map.clear();
    for (int key : Keys().m_insertOrder)
        map.insert(key, key * 2);
    const std::vector<int>& lookups = Keys().m_lookups;
    for (auto _ : state)
    {
        long sum = 0;
        for (int key : lookups)
            sum += map.value(map.find(key));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void StdFind(benchmark::State& state)
{
    std::map<int, int> map;
    for (int key : Keys().m_insertOrder)
        map.emplace(key, key * 2);
    const std::vector<int>& lookups = Keys().m_lookups;
    for (auto _ : state)
    {
        long sum = 0;
        for (int key : lookups)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("quib::map_vs::find", QuibFind);
    benchmark::RegisterBenchmark("std::map::find", StdFind);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("quib::map_vs::find", "std::map::find", 1.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
