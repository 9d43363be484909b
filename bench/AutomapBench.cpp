// One frame of the automap's strips over the demo zone's file at zoom 10 with the explored
// grid's shading and the corner map's fade, against writing the same vertex positions into
// the builder's stream with neither; the generator must stay within 2.5 times the copy.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "GameBringUp.h"
#include "FrameBuilder.h"
#include "Ratio.h"
#include "render/ProcGeometryBuilder.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/AutomapGenerator.h"

namespace
{
// The vertex room of each builder here. CopyPositions stops when the room it is given is used up.
constexpr int32_t kRoom = 8192;
struct SBuilder : bench::SFrameBuilder
{
    SBuilder() : SFrameBuilder(kRoom) {}
};

struct SMap
{
    SMap()
    {
        if (!bench::BringUpGame()) return;
        FILE* f = fopen(QZT_ZAM_FILE, "rb");
        if (!f) return;
        // The buffer starts at the largest size allowed and is then cut to the number of bytes
        // that fread returned, so the loader is given the true length. Bytes of a file past
        // kMaxFileBytes would not be read.
        std::vector<uint8_t> bytes(size_t(CAutomapGenerator::kMaxFileBytes));
        bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
        fclose(f);
        if (!m_generator.LoadFromMemory(bytes.data(), int32_t(bytes.size()))) return;
        // Half the ground explored, so that every shading state occurs.
        CAutoMap& grid = GetAutoMap();
        grid.SetEnabled(true);
        grid.HideAll();
        grid.RevealAt({-600.0f, 0.0f, 0.0f}, 1440.0f);
        SAutoMapShared& view = GetAutoMapShared();
        view.mode = 1;
        view.zoom = 10;
        view.radius = 9.0f * CAutomapGenerator::kTileSize;
        view.scale = 0.05f;
        view.centre = {0.0f, 0.0f, 0.0f};
        // This frame is drawn after the grid and the view are set and with the same arguments as
        // the timed frames, so the copy benchmark writes positions that the generator really
        // produces.
        SBuilder probe;
        probe.Start();
        m_generator.Generate(probe.m_builder, 0.0f, nullptr, false);
        for (int32_t i = 0; i < probe.Count(); ++i)
        {
            const float* p = probe.m_builder.GetVertices()[i].m_afPosition;
            // Copied by value, since probe and its vertex store are gone when the constructor
            // ends.
            m_positions.push_back({p[0], p[1], p[2]});
        }
        // Set only when the probe frame gave at least one vertex. Each early return above leaves
        // it false, and Generate then skips with an error.
        m_bReady = !m_positions.empty();
    }
    CAutomapGenerator m_generator;
    std::vector<SVec3> m_positions;
    bool m_bReady = false;
};

SMap& Map()
{
    static SMap s_map;
    return s_map;
}

void Generate(benchmark::State& state)
{
    SMap& map = Map();
    if (!map.m_bReady)
    {
        state.SkipWithError("no automap data");
        return;
    }
    // Static, so the vertex store is allocated once and kept when the library calls this function
    // again with another iteration count.
    static SBuilder builder;
    bench::SWork& work = bench::WorkOf("CAutomapGenerator::Generate");
    for (auto _ : state)
    {
        // Empties the store and sets the output again. Without it the vertices of earlier
        // iterations would pile up in the builder.
        builder.Start();
        map.m_generator.Generate(builder.m_builder, 0.0f, nullptr, false);
        benchmark::DoNotOptimize(builder.m_builder.GetVertices());
        work.Record(uint64_t(builder.Count()));
    }
    state.SetItemsProcessed(state.iterations() * builder.Count());
}

void CopyPositions(benchmark::State& state)
{
    SMap& map = Map();
    static SBuilder builder;
    bench::SWork& work = bench::WorkOf("stream copy");
    for (auto _ : state)
    {
        builder.Start();
        float* position = nullptr;
        uint32_t* colour = nullptr;
        float* uv = nullptr;
        int32_t ps = 0, cs = 0, us = 0, room = 0;
        // The strides are in bytes, hence the unsigned char pointers below: with a stride of 24,
        // vertex 3 would start 72 bytes after the first. Positions and colours each have their own
        // stride.
        builder.m_builder.GetWritePointers(position, colour, uv, ps, cs, us, room);
        auto* p = reinterpret_cast<unsigned char*>(position);
        auto* c = reinterpret_cast<unsigned char*>(colour);
        int32_t n = 0;
        for (const SVec3& v : map.m_positions)
        {
            // Writing past the room would run off the end of the store, so the copy ends early
            // instead.
            if (n >= room) break;
            float* at = reinterpret_cast<float*>(p + std::ptrdiff_t(n) * ps);
            at[0] = v.x;
            at[1] = v.y;
            at[2] = v.z;
            *reinterpret_cast<uint32_t*>(c + std::ptrdiff_t(n) * cs) = 0xFFFFFFFFu;
            ++n;
        }
        // The raw writes do not count vertices themselves, so the builder is told here that n were
        // written. Count() is read only after this.
        builder.m_builder.EndRaw(1, n);
        benchmark::DoNotOptimize(builder.m_builder.GetVertices());
        work.Record(uint64_t(builder.Count()));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(map.m_positions.size()));
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("CAutomapGenerator::Generate", Generate)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("stream copy", CopyPositions)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // The limit of 2.5 leaves the generator time for its shading and fade, which the copy does not
    // do. The suffixes in the names repeat the MinTime and Repetitions settings above.
    const bool ok = bench::PrintRatio("CAutomapGenerator::Generate/min_time:0.100/repeats:9",
                                      "stream copy/min_time:0.100/repeats:9", 2.5);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
