// Building the surface of a 960 x 960 water box with the default grid, against writing the
// same vertices (position, texture coordinate, colour) into a reserved std::vector; the
// generator must stay within twice the plain writes.
#include <cstdint>
#include <vector>

#include "GameBringUp.h"
#include "FrameBuilder.h"
#include "Ratio.h"
#include "core/Command.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/WaterEnt.h"
#include "render/ProcGeometryBuilder.h"

namespace
{
// The drawing builder, with room for both layers; each frame starts it again.
constexpr int32_t kRoom = CWaterGeometryGenerator::kMaxLayerVertices * 2 + 8;
struct SBuilder : bench::SFrameBuilder
{
    SBuilder() : SFrameBuilder(kRoom) {}
};

struct SPond
{
    // An early return leaves m_pWater null, which Generate checks before its loop. The box is set
    // before the probe run because the copied vertices have to be those of the box being timed.
    SPond()
    {
        if (!bench::BringUpGame()) return;
        GetCommand().Execute("loadmap demo_zone");
        for (int i = 0; i < 3; ++i)
            GetClientObject().Update();
        CEntity* entity = SpawnEntity("demo_pond", "bench_pond", {0, 0, 0}, {0, 0, 0}, -1);
        if (!entity || !IsEntityOfClass(entity, CWaterEntity::s_factory)) return;
        m_pWater = static_cast<CWaterEntity*>(entity);
        m_pWater->SetLocalBox({-480, -480, -40}, {480, 480, 0});
        SBuilder probe;
        probe.Start();
        // Same arguments as in the timed loop, so the baseline writes as many vertices as one
        // timed call generates; the two records must be equal for a ratio.
        m_pWater->GetGenerator().Generate(probe.m_builder, 0.0f, nullptr, false);
        // Copied out because the probe and its builder end with this constructor.
        m_vertices.assign(probe.m_builder.GetVertices(), probe.m_builder.GetVertices() + probe.Count());
    }
    CWaterEntity* m_pWater = nullptr;
    // The generated vertices, which the baseline writes again.
    std::vector<SProcBuilderVertex> m_vertices;
};

SPond& Pond()
{
    static SPond s_pond;
    return s_pond;
}

void Generate(benchmark::State& state)
{
    SPond& pond = Pond();
    if (!pond.m_pWater)
    {
        // A skipped run is reported as an error and its time is not kept, so PrintRatio prints NOT
        // MEASURED and the program exits with 1.
        state.SkipWithError("no water");
        return;
    }
    // Static, so that its construction stays out of the timed loop and repetitions share one
    // builder.
    static SBuilder builder;
    bench::SWork& work = bench::WorkOf("CWaterGeometryGenerator::Generate");
    for (auto _ : state)
    {
        builder.Start();
        pond.m_pWater->GetGenerator().Generate(builder.m_builder, 0.0f, nullptr, false);
        benchmark::DoNotOptimize(builder.m_builder.GetVertices());
        work.Record(uint64_t(builder.Count()));
    }
    state.SetItemsProcessed(state.iterations() * builder.Count());
}

void WriteVector(benchmark::State& state)
{
    SPond& pond = Pond();
    bench::SWork& work = bench::WorkOf("std::vector writes");
    std::vector<SProcBuilderVertex> out;
    // With the room reserved, and clear() keeping the capacity, push_back does not reallocate in
    // the loop; only the writes are timed.
    out.reserve(pond.m_vertices.size());
    for (auto _ : state)
    {
        out.clear();
        for (const SProcBuilderVertex& v : pond.m_vertices)
            out.push_back(v);
        benchmark::DoNotOptimize(out.data());
        work.Record(uint64_t(out.size()));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pond.m_vertices.size()));
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CWaterGeometryGenerator::Generate", Generate)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("std::vector writes", WriteVector)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // The part before the first slash has to equal the name given to WorkOf, since the recorded
    // work is looked up by it. With nine shuffled repetitions a side, the ratio is the fifth of
    // the nine sorted paired ratios.
    const bool ok = bench::PrintRatio("CWaterGeometryGenerator::Generate/min_time:0.100/repeats:9", "std::vector writes/min_time:0.100/repeats:9", 2.0);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
