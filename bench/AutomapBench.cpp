#include <cstdlib>
#include <cstring>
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
constexpr int32_t kRoom = 8192;
static void DumpAll(CAutomapGenerator& g)
{
    FILE* out = fopen(getenv("QZT_AMB_DUMP"), "w");
    CAutoMap& grid = GetAutoMap();
    SAutoMapShared& view = GetAutoMapShared();
    for (int gs = 0; gs < 5; ++gs)
    {
        grid.HideAll();
        if (gs == 1) grid.RevealAll();
        if (gs == 2) grid.RevealAt({-600.0f, 0.0f, 0.0f}, 1440.0f);
        if (gs == 3) { grid.RevealAt({300.0f, 500.0f, 0.0f}, 700.0f); grid.RevealAt({-1700.0f, -900.0f, 0.0f}, 400.0f); }
        if (gs == 4) for (int k = 0; k < 30; ++k) grid.RevealAt({float((k * 7919) % 4000 - 2000), float((k * 104729) % 4000 - 2000), 0.0f}, 130.0f + 37.0f * (k % 5));
        for (uint32_t mode : {1u, 2u})
            for (int zoom : {4, 10, 25})
                for (float cx = -2700.0f; cx <= 2700.0f; cx += 333.0f)
                    for (float cy = -2700.0f; cy <= 2700.0f; cy += 417.0f)
                    {
                        view.mode = mode; view.zoom = zoom; view.radius = (zoom == 10 ? 9.0f : 5.5f) * 240.0f;
                        view.scale = 0.05f; view.centre = {cx, cy, 0.0f};
                        bench::SFrameBuilder b(kRoom);
                        b.Start();
                        g.Generate(b.m_builder, 0.0f, nullptr, false);
                        fprintf(out, "%d %u %d %g %g n=%d\n", gs, mode, zoom, cx, cy, b.Count());
                        for (int32_t i = 0; i < b.Count(); ++i)
                        {
                            const auto& v = b.m_builder.GetVertices()[i];
                            uint32_t bits[3];
                            memcpy(bits, v.m_afPosition, 12);
                            fprintf(out, "%08x %08x %08x %08x\n", bits[0], bits[1], bits[2], v.m_uColour);
                        }
                    }
    }
    fclose(out);
}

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
        std::vector<uint8_t> bytes(size_t(CAutomapGenerator::kMaxFileBytes));
        bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
        fclose(f);
        if (!m_generator.LoadFromMemory(bytes.data(), int32_t(bytes.size()))) return;
        if (getenv("QZT_AMB_DUMP")) DumpAll(m_generator);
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
        SBuilder probe;
        probe.Start();
        m_generator.Generate(probe.m_builder, 0.0f, nullptr, false);
        for (int32_t i = 0; i < probe.Count(); ++i)
        {
            const float* p = probe.m_builder.GetVertices()[i].m_afPosition;
            m_positions.push_back({p[0], p[1], p[2]});
        }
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
    static SBuilder builder;
    bench::SWork& work = bench::WorkOf("CAutomapGenerator::Generate");
    for (auto _ : state)
    {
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
        builder.m_builder.GetWritePointers(position, colour, uv, ps, cs, us, room);
        auto* p = reinterpret_cast<unsigned char*>(position);
        auto* c = reinterpret_cast<unsigned char*>(colour);
        int32_t n = 0;
        for (const SVec3& v : map.m_positions)
        {
            if (n >= room) break;
            float* at = reinterpret_cast<float*>(p + std::ptrdiff_t(n) * ps);
            at[0] = v.x;
            at[1] = v.y;
            at[2] = v.z;
            *reinterpret_cast<uint32_t*>(c + std::ptrdiff_t(n) * cs) = 0xFFFFFFFFu;
            ++n;
        }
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
    const bool ok = bench::PrintRatio("CAutomapGenerator::Generate/min_time:0.100/repeats:9",
                                      "stream copy/min_time:0.100/repeats:9", 2.5);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
