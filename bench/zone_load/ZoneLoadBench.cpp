// Loading the demo zone with "loadmap" from the packed data archives (tear-down of the
// previous load, packages, entity files, scene, zone file, spawn loop, finishing step),
// against reading and inflating the bytes of the same files without parsing them.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Ratio.h"
#include "app/ClientObject.h"
#include "app/Startup.h"
#include "core/Command.h"
#include "core/Memory.h"
#include "core/files/FileMgr.h"
#include "game/map/Map.h"
#include "os/RunOptions.h"

namespace
{
// Every file the demo zone's load reads.
const char* const kZoneFiles[] = {
    "packages/dlc/maps/demo_zone_dlc.pkgb",
    "maps/demo_zone_dlc.xmlb",
    "packages/generated/maps/demo_zone.pkgb",
    "maps/demo_zone.xmlb",
    "maps/demo_zone.navb",
    "maps/demo_zone.boyb",
    "maps/demo_zone_hull.igb",
    "data/common_ents.xmlb",
    "data/item_ents.xmlb",
    "maps/demo_zone.igb",
};

bool BringUp()
{
    static bool s_up = []
    {
        static char userData[] = "/tmp/qzt_bench_zone_XXXXXX";
        if (mkdtemp(userData)) setenv("QZT_USER_DATA", userData, 1);
        static char arg0[] = "qzt", data[] = "--data", headless[] = "--headless", fixed[] = "--fixed-step";
        static char dataDir[] = QZT_DATA_DIR;
        char* argv[] = {arg0, data, dataDir, headless, fixed};
        if (!os::ParseRunOptions(5, argv, os::GetRunOptions()) || !StartUpServices()) return false;
        GetClientObject().Init();
        return GetClientObject().Update();
    }();
    return s_up;
}

void LoadZone(benchmark::State& state)
{
    if (!BringUp()) state.SkipWithError("the game did not come up");
    for (auto _ : state)
    {
        if (!GetCommand().Execute("loadmap demo_zone") || !GetMap().IsZoneActive())
            state.SkipWithError("the zone did not load");
        GetCommand().ClearPending();
    }
}

void ReadZoneFiles(benchmark::State& state)
{
    if (!BringUp()) state.SkipWithError("the game did not come up");
    for (auto _ : state)
    {
        for (const char* name : kZoneFiles)
        {
            void* bytes = nullptr;
            if (GetFileMgr().FileLoadMalloc(name, &bytes) < 0)
            {
                state.SkipWithError(name);
                break;
            }
            benchmark::DoNotOptimize(bytes);
            MemFree(bytes);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("loadmap demo_zone", LoadZone)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read zone files", ReadZoneFiles)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("loadmap demo_zone", "read zone files", 3.0);
    if (BringUp())
    {
        GetClientObject().Shutdown();
        ShutDown();
    }
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
