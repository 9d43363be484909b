// Looking up an already-interned name in string pool 0 against std::unordered_map::find:
// both hold the same 1,000 names of 16 characters and look all of them up in one shuffled
// order per iteration. The pool side measures the length as a caller does.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ratio.h"
#include "core/HandleStr.h"

namespace
{

constexpr int kNames = 1000;

struct SNames
{
    std::vector<std::string> m_names;      // in interning order
    std::vector<const char*> m_lookups;    // the same names, shuffled, as C texts
    std::vector<std::string> m_lookupKeys; // and as ready std::string keys
    std::unordered_map<std::string, uint32_t> m_map;
};

const SNames& Names()
{
    static const SNames names = []
    {
        SNames n;
        char text[32];
        for (int i = 0; i < kNames; ++i)
        {
            snprintf(text, sizeof text, "anim_walk_%06d", i * 37 % 999983);
            n.m_names.emplace_back(text);
        }
        for (const std::string& name : n.m_names)
            n.m_map.emplace(name, InternString(GetStringPool0(), name.c_str(),
                                               static_cast<int32_t>(StrLen(name.c_str()) + 1)));
        n.m_lookupKeys = n.m_names;
        std::shuffle(n.m_lookupKeys.begin(), n.m_lookupKeys.end(), std::mt19937(4242));
        for (const std::string& key : n.m_lookupKeys)
            n.m_lookups.push_back(key.c_str());
        return n;
    }();
    return names;
}

// Both sides must find every name with its handle, or the timings mean nothing.
bool LookupsAgree()
{
    const SNames& n = Names();
    for (size_t i = 0; i < n.m_lookups.size(); ++i)
    {
        const char* name = n.m_lookups[i];
        const uint32_t handle = InternString(GetStringPool0(), name, static_cast<int32_t>(StrLen(name) + 1));
        auto it = n.m_map.find(n.m_lookupKeys[i]);
        if (handle == 0 || it == n.m_map.end() || it->second != handle) return false;
    }
    return true;
}

void PoolIntern(benchmark::State& state)
{
    const std::vector<const char*>& lookups = Names().m_lookups;
    bench::SWork& work = bench::WorkOf("InternString");
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const char* name : lookups)
            sum += InternString(GetStringPool0(), name, static_cast<int32_t>(StrLen(name) + 1));
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void UnorderedMapFind(benchmark::State& state)
{
    const SNames& n = Names();
    bench::SWork& work = bench::WorkOf("std::unordered_map::find");
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const std::string& key : n.m_lookupKeys)
            sum += n.m_map.find(key)->second;
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

} // namespace

int main(int argc, char** argv)
{
    if (!LookupsAgree())
    {
        printf("string pool and map disagree on a name\n");
        return 1;
    }
    benchmark::RegisterBenchmark("InternString", PoolIntern)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::unordered_map::find", UnorderedMapFind)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("InternString/min_time:0.100/repeats:9", "std::unordered_map::find/min_time:0.100/repeats:9", 1.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
