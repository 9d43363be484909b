// Ray sweeps against a hull of 10,000 triangles through its box tree, against a loop over
// every triangle with the same ray test; the tree must be at least 20 times faster.
#include <cmath>
#include <vector>

#include "Ratio.h"
#include "collision/CollideHull.h"
#include "collision/HullBuilder.h"
#include "collision/pelox/VecOps.h"

namespace
{
using Pelox::STriangleRecord;

// A rolling terrain of 100 x 50 quads, 10 units each.
struct STerrain
{
    STerrain()
    {
        // The height depends only on the corner's position, and neighbouring quads compute the
        // same coordinates for a shared corner, so the surface has no gaps. It stays between -20
        // and 20.
        auto height = [](float x, float y) { return 20.0f * std::sin(x * 0.01f) * std::cos(y * 0.013f); };
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 50; ++j)
            {
                const float x0 = i * 10.0f, y0 = j * 10.0f, x1 = x0 + 10.0f, y1 = y0 + 10.0f;
                const SVec3 a = {x0, y0, height(x0, y0)}, b = {x1, y0, height(x1, y0)};
                const SVec3 c = {x1, y1, height(x1, y1)}, d = {x0, y1, height(x0, y1)};
                // Stored winding: into the ground.
                m_triangles.push_back({{a.x, a.y, a.z}, 0, {c.x, c.y, c.z}, 1, {b.x, b.y, b.z}, 0});
                // The second half of the quad, along the same diagonal from a to c. Two triangles
                // for each of 100 * 50 quads make 10,000.
                m_triangles.push_back({{a.x, a.y, a.z}, 0, {d.x, d.y, d.z}, 1, {c.x, c.y, c.z}, 0});
            }
        // The node array has to have its full size before the build, as BuildHullTree writes into
        // memory that the caller provides.
        m_nodes.resize(Pelox::HullNodeCountFor(static_cast<int32_t>(m_triangles.size())));
        Pelox::BuildHullTree(m_triangles.data(), static_cast<int32_t>(m_triangles.size()), m_nodes.data(),
                             static_cast<int32_t>(m_nodes.size()));
        // The hull is given pointers into both vectors, so they must not grow or be replaced from
        // here on. They are declared ahead of m_hull and are therefore destroyed after it.
        m_hull.SetData({static_cast<int32_t>(m_nodes.size()), static_cast<int32_t>(m_triangles.size()),
                        m_nodes.data(), m_triangles.data()},
                       static_cast<int32_t>(m_nodes.size()));
        // With an identity matrix the hull stays where it was built, and the tree and the
        // brute-force loop can use the same ray coordinates.
        m_identity.makeIdentity();
    }
    std::vector<STriangleRecord> m_triangles;
    std::vector<Pelox::SNodeRecord> m_nodes;
    CCollideHull m_hull;
    Gap::Math::igMatrix44f m_identity;
};

STerrain& Terrain()
{
    static STerrain s_terrain;
    return s_terrain;
}

// The i-th ray: a slanted drop of 200 units over the terrain.
void RayOf(uint32_t i, SVec3& start, SVec3& delta)
{
    // x starts in 10 to 989 and y in 10 to 489, so with the slant of 8 and -5 the ray stays above
    // the 1000 by 500 ground. It falls from 100 to -100 and must cross the surface. Ray 0 starts
    // at (10, 443, 100), since 374761393 % 480 is 433.
    uint32_t h = i * 2654435761u;
    const float x = static_cast<float>(h % 980u) + 10.0f;
    h = h * 2246822519u + 374761393u;
    const float y = static_cast<float>(h % 480u) + 10.0f;
    start = {x, y, 100.0f};
    delta = {8.0f, -5.0f, -200.0f};
}

// Both sides cycle through the same rays and record the hits of each full cycle.
constexpr uint32_t kRays = 2000;

void CountCycle(bench::SWork& work, uint32_t& ray, uint32_t& hits)
{
    // The counter goes up first, so the hits are recorded after rays 2000, 4000 and so on. A cycle
    // that is cut short is not recorded.
    if (++ray % kRays != 0) return;
    work.Record(hits);
    hits = 0;
}

void TreeRays(benchmark::State& state)
{
    STerrain& t = Terrain();
    uint32_t i = 0, hits = 0;
    bench::SWork& work = bench::WorkOf("hull tree rays");
    for (auto _ : state)
    {
        SVec3 start, delta;
        RayOf(i % kRays, start, delta);
        SHullHit hit = {};
        // One trace per iteration, whereas an iteration of BruteRays tests the ray against the
        // whole triangle list.
        hits += t.m_hull.Trace(start, delta, {0, 0, 0}, 1, 0, true, false, hit, t.m_identity);
        CountCycle(work, i, hits);
    }
    benchmark::DoNotOptimize(hits);
}

void BruteRays(benchmark::State& state)
{
    STerrain& t = Terrain();
    uint32_t i = 0, hits = 0;
    bench::SWork& work = bench::WorkOf("brute-force rays");
    for (auto _ : state)
    {
        SVec3 start, delta;
        RayOf(i % kRays, start, delta);
        SVec3 end = {start.x + delta.x, start.y + delta.y, start.z + delta.z};
        bool any = false;
        for (const STriangleRecord& tri : t.m_triangles)
        {
            if ((tri.m_uFlags & 1u) != 1u) continue;
            float time;
            SVec3 point;
            bool front;
            if (Pelox::RayTriangle(start, end, Pelox::Load(tri.m_afA), Pelox::Load(tri.m_afB),
                                   Pelox::Load(tri.m_afC), false, true, time, point, front))
            {
                // The ray is shortened to the hit, so a later triangle counts only if it is
                // nearer. The loop thus ends with the nearest hit, not just the first in the list.
                end = point;
                any = true;
            }
        }
        hits += any;
        CountCycle(work, i, hits);
    }
    benchmark::DoNotOptimize(hits);
}
} // namespace

int main(int argc, char** argv)
{
    // Builds the terrain and its tree before any benchmark starts.
    Terrain();
    // Both iteration counts are multiples of kRays, so each run ends on a full cycle: 500 cycles
    // for the tree and one for the loop. The counts are also part of the names given to
    // PrintRatio.
    benchmark::RegisterBenchmark("hull tree rays", TreeRays)->Iterations(1000000);
    benchmark::RegisterBenchmark("brute-force rays", BruteRays)->Iterations(2000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // A limit of 0.05 is one twentieth, the factor of 20 that the tree has to reach.
    const bool ok =
        bench::PrintRatio("hull tree rays/iterations:1000000", "brute-force rays/iterations:2000", 0.05);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
