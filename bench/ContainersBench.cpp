// Lookup speed of the inline red-black map against std::map: both hold the same 1,000 keys
// and look all of them up, each iteration in the next of 256 shuffled orders (the same
// orders for both), so that neither side's branches can learn one order.
#include <map>
#include <random>
#include <vector>

#include "Ratio.h"
#include "quib/map.h"

namespace
{

constexpr int kKeys = 1000;
constexpr int kOrders = 256;

struct SKeys
{
    std::vector<int> m_insertOrder;         // shuffled, so that neither map is built in key order
    std::vector<std::vector<int>> m_orders; // the same keys in other shuffled orders
};

const SKeys& Keys()
{
    static const SKeys keys = []
    {
        SKeys k;
        std::mt19937 rng(12345);
        for (int i = 0; i < kKeys; ++i)
            k.m_insertOrder.push_back(i * 7919 % 100003); // spread, distinct
        std::shuffle(k.m_insertOrder.begin(), k.m_insertOrder.end(), rng);
        for (int i = 0; i < kOrders; ++i)
        {
            k.m_orders.push_back(k.m_insertOrder);
            std::shuffle(k.m_orders.back().begin(), k.m_orders.back().end(), rng);
        }
        return k;
    }();
    return keys;
}

// What one pass over all keys found: the count of hits and the sum of their values.
uint64_t Work(long hits, long sum)
{
    return uint64_t(hits) << 40 | uint64_t(sum);
}

void QuibFind(benchmark::State& state)
{
    static quib::map_vs<int, int, kKeys> map;
    map.clear();
    for (int key : Keys().m_insertOrder)
        map.insert(key, key * 2);
    size_t order = 0;
    bench::SWork& work = bench::WorkOf("quib::map_vs::find");
    for (auto _ : state)
    {
        long sum = 0, hits = 0;
        for (int key : Keys().m_orders[order])
        {
            const uint32_t at = map.find(key);
            if (at == quib::null_index) continue;
            sum += map.value(at);
            ++hits;
        }
        order = (order + 1) % kOrders;
        benchmark::DoNotOptimize(sum);
        work.Record(Work(hits, sum));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void StdFind(benchmark::State& state)
{
    std::map<int, int> map;
    for (int key : Keys().m_insertOrder)
        map.emplace(key, key * 2);
    size_t order = 0;
    bench::SWork& work = bench::WorkOf("std::map::find");
    for (auto _ : state)
    {
        long sum = 0, hits = 0;
        for (int key : Keys().m_orders[order])
        {
            const auto at = map.find(key);
            if (at == map.end()) continue;
            sum += at->second;
            ++hits;
        }
        order = (order + 1) % kOrders;
        benchmark::DoNotOptimize(sum);
        work.Record(Work(hits, sum));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("quib::map_vs::find", QuibFind)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::map::find", StdFind)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("quib::map_vs::find/min_time:0.100/repeats:9", "std::map::find/min_time:0.100/repeats:9", 1.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
