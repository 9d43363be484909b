// Path planning on the navigation grid against a plain A* over the same cells: a path of
// 20 cells through the gap of a wall on a 64 x 64 grid. The grid is written as a ".navb"
// file into a scratch folder and loaded the way a zone loads it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <queue>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../tools/xmlbc/XmlbCompiler.h"
#include "Ratio.h"
#include "collision/NavHooks.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "entities/EntityGrid.h"

namespace
{
constexpr int kSide = 64;
constexpr int kStartX = 22, kStartY = 32, kGoalX = 42, kGoalY = 32;

// Obstacles: a wall down column 32 with a gap in rows 26 and 27, and scattered pillars.
bool IsObstacle(int x, int y)
{
    if (x == 32 && y >= 10 && y <= 54 && y != 26 && y != 27) return true;
    return (x % 7 == 3 && y % 5 == 1);
}

class CBenchWorld final : public INavWorld
{
  public:
    float GetGameTime() override { return 0.0f; }
    const char* GetZoneName() override { return "bench"; }
    EBlocker ClassifyBlocker(CEntity&, const SVec3&) override { return kBlockerNone; }
    int32_t GetActors(SNavActor*, int32_t) override { return 0; }
    bool GetActor(uint32_t handle, SNavActor& out) override
    {
        out = {handle, m_vOrigin, {0.0f, 0.0f, 0.0f}, 29, true, false};
        return handle == 300;
    }
    int32_t GetActivePlayerCount() override { return 1; }
    bool GetViewDirection(SVec3&) override { return false; }
    SVec3 m_vOrigin = {0.0f, 0.0f, 0.0f};
};
CBenchWorld s_world;
char s_szFolder[] = "/tmp/qzt-pathbench-XXXXXX";

bool SetUpGrid()
{
    std::string xml = "<navgrid cellSize=\"40\">";
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            if (!IsObstacle(x, y)) xml += "<c p=\"" + std::to_string(x) + " " + std::to_string(y) + " 0\"/>";
    xml += "</navgrid>";
    std::vector<char> bytes;
    std::string error;
    if (!xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) return false;
    if (!mkdtemp(s_szFolder) || chdir(s_szFolder) != 0) return false;
    if (mkdir("maps", 0755) != 0) return false;
    FILE* file = std::fopen("maps/bench.navb", "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    GetEntityGrid()->Setup({0.0f, 0.0f, -100.0f}, {2520.0f, 2520.0f, 100.0f}, {120.0f, 120.0f, 120.0f});
    SetNavWorld(&s_world);
    GetPathGrid().LoadNavGrid(0.0f, 100.0f);
    return GetPathGrid().GetWidth() >= kSide;
}

void GridPath(benchmark::State& state)
{
    CPathGrid& grid = GetPathGrid();
    s_world.m_vOrigin = grid.CellCentre(kStartX, kStartY, 0);
    const uint32_t handle = 300;
    CPath* path = grid.AllocPath(&handle);
    // Two targets a cell apart, so that every pass plans afresh.
    const SVec3 targets[2] = {grid.CellCentre(kGoalX, kGoalY, 0), grid.CellCentre(kGoalX, kGoalY + 1, 0)};
    int which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        int32_t status = kPathSearching;
        for (int i = 0; i < 64 && status == kPathSearching; ++i)
            status = path->Step(targets[which], 100.0f, 255, 1);
        if (status != kPathFound) state.SkipWithError("no path");
        benchmark::DoNotOptimize(path->GetNextWaypoint());
    }
    grid.FreePath(path);
}

void PlainAStar(benchmark::State& state)
{
    std::vector<char> open(kSide * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            open[x + y * kSide] = !IsObstacle(x, y);
    int which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        const int goal = kGoalX + (kGoalY + which) * kSide;
        std::vector<float> g(kSide * kSide, 1e30f);
        std::vector<int> parent(kSide * kSide, -1);
        std::vector<char> closed(kSide * kSide, 0);
        using SEntry = std::pair<float, int>;
        std::priority_queue<SEntry, std::vector<SEntry>, std::greater<SEntry>> heap;
        auto h = [goal](int c)
        {
            const float dx = float(c % kSide - goal % kSide), dy = float(c / kSide - goal / kSide);
            return std::sqrt(dx * dx + dy * dy);
        };
        const int start = kStartX + kStartY * kSide;
        g[start] = 0.0f;
        heap.push({h(start), start});
        while (!heap.empty())
        {
            const int c = heap.top().second;
            heap.pop();
            if (closed[c]) continue;
            closed[c] = 1;
            if (c == goal) break;
            const int cx = c % kSide, cy = c / kSide;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                {
                    const int nx = cx + dx, ny = cy + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
                    const int n = nx + ny * kSide;
                    if (!open[n] || closed[n]) continue;
                    if (dx && dy && (!open[cx + ny * kSide] || !open[nx + cy * kSide])) continue;
                    const float cost = g[c] + (dx && dy ? 1.41421356f : 1.0f);
                    if (cost < g[n])
                    {
                        g[n] = cost;
                        parent[n] = c;
                        heap.push({cost + h(n), n});
                    }
                }
        }
        if (parent[goal] < 0) state.SkipWithError("no path");
        benchmark::DoNotOptimize(parent[goal]);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (!SetUpGrid())
    {
        std::fprintf(stderr, "the benchmark grid could not be set up\n");
        return 1;
    }
    benchmark::RegisterBenchmark("CPath::Step", GridPath);
    benchmark::RegisterBenchmark("std::priority_queue A*", PlainAStar);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("CPath::Step", "std::priority_queue A*", 1.0);
    std::remove("maps/bench.navb");
    rmdir("maps");
    if (chdir("/") == 0) rmdir(s_szFolder);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
