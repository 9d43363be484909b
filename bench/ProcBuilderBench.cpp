// Writing 100,000 vertices through the procedural geometry builder in strips of four,
// against writing the same vertex records into a reserved std::vector; the builder must
// stay within twice the plain writes.
#include <cstdint>
#include <vector>

#include "Ratio.h"
#include "render/ProcGeometryBuilder.h"

namespace
{
constexpr int32_t kVertices = 100000;

void BuilderWrites(benchmark::State& state)
{
    // Room for every vertex of the frame; the stores' 512 attributes are reused each frame.
    static CProcGeometryBuilder builder(kVertices + 1, 1, 4, 1);
    bench::SWork& work = bench::WorkOf("CProcGeometryBuilder::AddVertex");
    const float uv[2] = {0.5f, 0.5f};
    for (auto _ : state)
    {
        StartProcGeometryFrame();
        builder.Reset();
        builder.SetAutoStitch(false);
        int32_t written = 0;
        for (int32_t i = 0; i < kVertices; i += 4)
        {
            builder.Begin(1);
            for (int32_t k = 0; k < 4; ++k)
            {
                const float p[3] = {float(i + k), float(k), 0.0f};
                builder.AddVertex(p, uv, 0xFF8040C0u);
                ++written;
            }
            builder.End();
        }
        benchmark::DoNotOptimize(builder.GetVertices());
        // Past the stores' 512 primitives of a frame the vertices are written and reused.
        work.Record(uint64_t(written));
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void VectorWrites(benchmark::State& state)
{
    bench::SWork& work = bench::WorkOf("std::vector writes");
    std::vector<SProcBuilderVertex> out;
    out.reserve(kVertices);
    for (auto _ : state)
    {
        out.clear();
        for (int32_t i = 0; i < kVertices; ++i)
            out.push_back({{float(i), float(i & 3), 0.0f}, SwapRedBlue(0xFF8040C0u), {0.5f, 0.5f}});
        benchmark::DoNotOptimize(out.data());
        work.Record(uint64_t(kVertices));
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CProcGeometryBuilder::AddVertex", BuilderWrites)
        ->Repetitions(9)
        ->MinTime(0.1);
    benchmark::RegisterBenchmark("std::vector writes", VectorWrites)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("CProcGeometryBuilder::AddVertex/min_time:0.100/repeats:9",
                                      "std::vector writes/min_time:0.100/repeats:9", 2.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
