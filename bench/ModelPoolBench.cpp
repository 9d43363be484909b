// Creating and releasing a procedural model (the effects' path), against the same loop with
// the scene-graph object pools bypassed: the node caches are emptied after every release, so
// that every take creates its engine object through its creator and every give-back ends in
// its destruction. The pooled loop must stay within 0.7 of the bypassed one.
#include <cstdint>

#include "Ratio.h"
#include "render/Model.h"
#include "render/NodeCaches.h"

namespace
{
constexpr int64_t kModels = 100000;

void Pooled(benchmark::State& state)
{
    GetModelMgr().ClearAll();
    GetNodeCaches().ResetAll();
    bench::SWork& work = bench::WorkOf("procedural model");
    for (auto _ : state)
    {
        CSafePtr<IModel> model;
        CreateModel(model, GetProceduralModelPolicy());
        const bool made = model != nullptr;
        ReleaseModel(model);
        benchmark::DoNotOptimize(made);
        work.Record(made ? 1 : 0);
    }
    GetNodeCaches().ResetAll();
}

void Bypassed(benchmark::State& state)
{
    GetModelMgr().ClearAll();
    GetNodeCaches().ResetAll();
    bench::SWork& work = bench::WorkOf("procedural model, no node pools");
    for (auto _ : state)
    {
        CSafePtr<IModel> model;
        CreateModel(model, GetProceduralModelPolicy());
        const bool made = model != nullptr;
        ReleaseModel(model);
        GetNodeCaches().ResetAll();
        benchmark::DoNotOptimize(made);
        work.Record(made ? 1 : 0);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("procedural model", Pooled)->Iterations(kModels)->Repetitions(9);
    benchmark::RegisterBenchmark("procedural model, no node pools", Bypassed)
        ->Iterations(kModels)
        ->Repetitions(9);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("procedural model/iterations:100000/repeats:9",
                                      "procedural model, no node pools/iterations:100000/repeats:9", 0.7);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
