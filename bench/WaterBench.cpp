// Building the surface of a 960 x 960 water box with the default grid, against writing the
// same vertices (position, texture coordinate, colour) into a reserved std::vector; the
// generator must stay within twice the plain writes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameBringUp.h"
#include "Ratio.h"
#include "core/Command.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/WaterEnt.h"

namespace
{
// A builder that keeps the vertices in a fixed buffer, as a vertex buffer would.
class CBufferBuilder final : public IProcGeometryBuilder
{
  public:
    void BeginPrimitive(int32_t, const SVec3*, int32_t) override {}
    void AddVertex(const SProcVertex& vertex) override
    {
        if (m_iCount < CWaterGeometryGenerator::kMaxLayerVertices * 2) m_aVertices[m_iCount++] = vertex;
    }
    void AddVertices(const SProcVertex* vertices, int32_t count) override
    {
        const int32_t room = CWaterGeometryGenerator::kMaxLayerVertices * 2 - m_iCount;
        if (count > room) count = room;
        if (count <= 0) return;
        std::memcpy(m_aVertices + m_iCount, vertices, size_t(count) * sizeof(SProcVertex));
        m_iCount += count;
    }
    void EndPrimitive() override {}
    uint64_t Checksum() const
    {
        uint64_t sum = 0;
        for (int32_t i = 0; i < m_iCount; ++i)
            sum = sum * 31u + uint64_t(int64_t(m_aVertices[i].m_vPosition.x + m_aVertices[i].m_vPosition.y)) +
                  m_aVertices[i].m_uColour;
        return sum;
    }
    SProcVertex m_aVertices[CWaterGeometryGenerator::kMaxLayerVertices * 2];
    int32_t m_iCount = 0;
};

struct SPond
{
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
        CBufferBuilder probe;
        m_pWater->GetGenerator().Generate(probe, 0.0f, nullptr, false);
        m_vertices.assign(probe.m_aVertices, probe.m_aVertices + probe.m_iCount);
    }
    CWaterEntity* m_pWater = nullptr;
    // The generated vertices, which the baseline writes again.
    std::vector<SProcVertex> m_vertices;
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
        state.SkipWithError("no water");
        return;
    }
    static CBufferBuilder builder;
    bench::SWork& work = bench::WorkOf("CWaterGeometryGenerator::Generate");
    for (auto _ : state)
    {
        builder.m_iCount = 0;
        pond.m_pWater->GetGenerator().Generate(builder, 0.0f, nullptr, false);
        benchmark::DoNotOptimize(builder.m_aVertices);
        work.Record(uint64_t(builder.m_iCount));
    }
    state.SetItemsProcessed(state.iterations() * builder.m_iCount);
}

void WriteVector(benchmark::State& state)
{
    SPond& pond = Pond();
    bench::SWork& work = bench::WorkOf("std::vector writes");
    std::vector<SProcVertex> out;
    out.reserve(pond.m_vertices.size());
    for (auto _ : state)
    {
        out.clear();
        for (const SProcVertex& v : pond.m_vertices)
            out.push_back({v.m_vPosition, v.m_fU, v.m_fV, v.m_uColour});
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
    const bool ok = bench::PrintRatio("CWaterGeometryGenerator::Generate/min_time:0.100/repeats:9", "std::vector writes/min_time:0.100/repeats:9", 2.0);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
