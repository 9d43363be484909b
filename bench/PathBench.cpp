// Path planning on the navigation grid against a plain A* over the same cells: a path of
// 20 cells through the gap of a wall on a 64 x 64 grid. The grid is written as a ".navb"
// file into a scratch folder and loaded the way a zone loads it. Each side is the median of
// nine runs, taken in a shuffled order with the other side's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The step costs of the grid's planner: 2 a straight step, 3 a diagonal one.
constexpr int kStraightCost = 2, kDiagonalCost = 3;

// Plans to target `which` with CPath::Step; the steps of the path found, or -1.
int GridPathLength(CPath* path, int which)
{
    CPathGrid& grid = GetPathGrid();
    const SVec3 target = grid.CellCentre(kGoalX, kGoalY + which, 0);
    int32_t status = kPathSearching;
    for (int i = 0; i < 64 && status == kPathSearching; ++i)
        status = path->Step(target, 100.0f, 255, 1);
    benchmark::DoNotOptimize(path->GetNextWaypoint());
    return status == kPathFound ? path->GetRouteLength() : -1;
}

// A plain A* with std::priority_queue over the same cells, step costs, corner rule and
// search rules as the grid's planner: the heuristic is 4 x the distance plus 1 (so it
// leans toward the goal), and a cell is taken by the first step that reaches it. The
// steps of the path to target `which`, or -1.
int PlainPathLength(const std::vector<char>& open, int which)
{
    const int goal = kGoalX + (kGoalY + which) * kSide;
    std::vector<char> reached(kSide * kSide, 0);
    std::vector<int> parent(kSide * kSide, -1);
    struct SEntry
    {
        int m_iF, m_iG, m_iCell;
        bool operator>(const SEntry& other) const { return m_iF > other.m_iF; }
    };
    std::priority_queue<SEntry, std::vector<SEntry>, std::greater<SEntry>> heap;
    auto h = [goal](int c)
    {
        const float dx = float(c % kSide - goal % kSide), dy = float(c / kSide - goal / kSide);
        return int(std::min(4.0f * std::sqrt(dx * dx + dy * dy), 254.0f) + 1.0f);
    };
    const int start = kStartX + kStartY * kSide;
    reached[start] = 1;
    heap.push({h(start), 0, start});
    while (!heap.empty())
    {
        const SEntry current = heap.top();
        heap.pop();
        const int c = current.m_iCell;
        if (c == goal)
        {
            int steps = 0;
            for (int at = goal; at != start; at = parent[at])
                ++steps;
            return steps;
        }
        const int cx = c % kSide, cy = c / kSide;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
            {
                const int nx = cx + dx, ny = cy + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
                const int n = nx + ny * kSide;
                if (!open[n] || reached[n]) continue;
                if (dx && dy && (!open[cx + ny * kSide] || !open[nx + cy * kSide])) continue;
                reached[n] = 1;
                parent[n] = c;
                const int g = current.m_iG + (dx && dy ? kDiagonalCost : kStraightCost);
                heap.push({g + h(n), g, n});
            }
    }
    return -1;
}

std::vector<char> OpenCells()
{
    std::vector<char> open(kSide * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            open[x + y * kSide] = !IsObstacle(x, y);
    return open;
}

CPath* AllocBenchPath()
{
    CPathGrid& grid = GetPathGrid();
    s_world.m_vOrigin = grid.CellCentre(kStartX, kStartY, 0);
    static const uint32_t handle = 300;
    return grid.AllocPath(&handle);
}

// Two targets a cell apart, so that every pass plans afresh; each side records the path
// lengths of a pair of passes.
void GridPath(benchmark::State& state)
{
    CPath* path = AllocBenchPath();
    bench::SWork& work = bench::WorkOf("CPath::Step");
    int which = 0, lengths[2] = {};
    for (auto _ : state)
    {
        which ^= 1;
        lengths[which] = GridPathLength(path, which);
        if (lengths[which] < 0) state.SkipWithError("no path");
        if (which == 0) work.Record(uint64_t(lengths[0]) << 32 | uint32_t(lengths[1]));
    }
    GetPathGrid().FreePath(path);
}

void PlainAStar(benchmark::State& state)
{
    const std::vector<char> open = OpenCells();
    bench::SWork& work = bench::WorkOf("std::priority_queue A*");
    int which = 0, lengths[2] = {};
    for (auto _ : state)
    {
        which ^= 1;
        lengths[which] = PlainPathLength(open, which);
        if (lengths[which] < 0) state.SkipWithError("no path");
        if (which == 0) work.Record(uint64_t(lengths[0]) << 32 | uint32_t(lengths[1]));
    }
}

// Before any timing: both find a path to each target, of the same length.
bool PathsAgree()
{
    const std::vector<char> open = OpenCells();
    CPath* path = AllocBenchPath();
    bool agree = path != nullptr;
    for (int which = 0; agree && which < 2; ++which)
    {
        const int grid = GridPathLength(path, which), plain = PlainPathLength(open, which);
        std::printf("path to target %d: %d steps by CPath::Step, %d by the plain A*\n", which, grid, plain);
        agree = grid >= 0 && grid == plain;
    }
    if (path) GetPathGrid().FreePath(path);
    return agree;
}
} // namespace

int main(int argc, char** argv)
{
    if (!SetUpGrid())
    {
        std::fprintf(stderr, "the benchmark grid could not be set up\n");
        return 1;
    }
    if (!PathsAgree())
    {
        std::fprintf(stderr, "the two planners do not find paths of the same length\n");
        return 1;
    }
    benchmark::RegisterBenchmark("CPath::Step", GridPath)->Repetitions(9);
    benchmark::RegisterBenchmark("std::priority_queue A*", PlainAStar)->Repetitions(9);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("CPath::Step/repeats:9", "std::priority_queue A*/repeats:9", 1.0);
    std::remove("maps/bench.navb");
    rmdir("maps");
    if (chdir("/") == 0) rmdir(s_szFolder);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
