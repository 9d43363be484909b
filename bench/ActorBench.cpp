// Finding animation ids through an actor's eight bound animation layers, against a hash
// map from id to motion on the same ids; the layers must be no slower. Every layer is
// bound and only the last one holds motions, so each lookup walks all eight.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "GameBringUp.h"
#include "Ratio.h"
#include "actors/Actor.h"
#include "actors/AnimTables.h"
#include "core/Command.h"
#include "entities/EntityDefinitions.h"
#include "render/ActorMotion.h"

namespace
{
constexpr int kLookups = 4096;

class CLastLayerMotions final : public IActorMotionLayer
{
  public:
    uint16_t FindMotion(int32_t layer, const char* motion) override
    {
        // Layer 7 answers with 7 * 175 = 1225 plus the length of the motion name, so a ten-letter
        // name gives 1235. The other layers answer kNoMotion, which makes a lookup go on to the
        // last layer.
        return layer == 7 ? uint16_t(layer * 175 + int32_t(std::string(motion).size())) : kNoMotion;
    }
    float GetMotionSpeed(int32_t, int32_t) override { return 1.0f; }
};

struct SLayers
{
    SLayers()
    {
        // A failed start or a failed spawn leaves m_pActor null and m_order and m_map empty.
        // FindInTables tests the pointer before it uses it.
        if (!bench::BringUpGame()) return;
        GetCommand().Execute("loadmap demo_zone");
        for (int i = 0; i < 3; ++i)
            GetClientObject().Update();
        // Static, because SetActorMotionLayers gets its address and the timed lookups run long
        // after this constructor has returned.
        static CLastLayerMotions motions;
        SetActorMotionLayers(&motions);
        m_pActor = AsActor(SpawnEntity("ash_grunt_foe", "bench_grunt", {0, 0, 0}, {0, 0, 0}, -1));
        if (!m_pActor) return;
        // The layers bind sets that the motion cache holds; the lookups above answer for them.
        for (int32_t layer = 0; layer < CActor::kAnimLayers; ++layer)
        {
            const std::string set = "bench_set_" + std::to_string(layer);
            GetAnimMotionCache().AddMotion(set.c_str(), CAnimMotionCache::kPermanentGroup);
            m_pActor->SetAnimLayer(layer, set.c_str(), 3);
        }
        for (int32_t id = 0; id < kAnimIdCount; ++id)
        {
            uint16_t motion = 0;
            // 255 means that no layer has a motion for the id. Such ids stay out of the map, so
            // both sides miss on the same ids and reach the same sum.
            if (m_pActor->FindAnimInTables(id, &motion) != 255) m_map[id] = motion;
        }
        uint32_t h = 12345u;
        for (int i = 0; i < kLookups; ++i)
        {
            h = h * 1664525u + 1013904223u;
            // The low eight bits are dropped because the low bits of a generator that wraps at a
            // power of two repeat after a few steps. Ids can occur more than once, and ids without
            // a motion stay in the order.
            m_order.push_back(int32_t((h >> 8) % uint32_t(kAnimIdCount)));
        }
    }
    CActor* m_pActor = nullptr;
    std::vector<int32_t> m_order;
    std::unordered_map<int, uint16_t> m_map;
};

SLayers& Layers()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so the setup
    // is not measured.
    static SLayers s_layers;
    return s_layers;
}

void FindInTables(benchmark::State& state)
{
    SLayers& layers = Layers();
    if (!layers.m_pActor)
    {
        state.SkipWithError("no actor");
        return;
    }
    bench::SWork& work = bench::WorkOf("CActor::FindAnimInTables");
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (int32_t id : layers.m_order)
        {
            // Reset for each id, so that a miss cannot carry over the motion of the id before it.
            uint16_t motion = 0;
            if (layers.m_pActor->FindAnimInTables(id, &motion) != 255) sum += motion;
        }
        benchmark::DoNotOptimize(sum);
        // The sum depends only on m_order and the motions found, so it is the same in each
        // iteration and for both benchmarks.
        work.Record(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void HashMapFind(benchmark::State& state)
{
    SLayers& layers = Layers();
    bench::SWork& work = bench::WorkOf("std::unordered_map::find");
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (int32_t id : layers.m_order)
        {
            auto it = layers.m_map.find(id);
            if (it != layers.m_map.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
        work.Record(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CActor::FindAnimInTables", FindInTables)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::unordered_map::find", HashMapFind)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // These names are the registered name plus the suffixes that the benchmark library adds for
    // MinTime(0.1) and Repetitions(9). A change to either setting above must be repeated here, or
    // the names no longer match the results.
    const bool ok = bench::PrintRatio("CActor::FindAnimInTables/min_time:0.100/repeats:9", "std::unordered_map::find/min_time:0.100/repeats:9", 1.0);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
