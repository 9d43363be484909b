// The first load of the demo zone with "loadmap" in a fresh process (packages, entity
// files, scene, zone file, spawn loop, finishing step), against reading and inflating the
// bytes of the same files without parsing them, also first thing in a fresh process. Each
// sample is a child process (this program, run with "--child load" or "--child read")
// that brings the game up as the program does, times the one step and reports it with
// the files it read, so that both sides are checked to have read the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <unistd.h>

#include "Ratio.h"
#include "app/ClientObject.h"
#include "app/Startup.h"
#include "core/Command.h"
#include "core/Memory.h"
#include "core/files/FileMgr.h"
#include "game/map/Map.h"
#include "gap/File.h"
#include "os/RunOptions.h"

namespace
{
constexpr int kSamples = 15;

// Every file the demo zone's first load reads (the check below holds the list to it).
const char* const kZoneFiles[] = {
    "packages/dlc/maps/demo_zone_dlc.pkgb",
    "maps/demo_zone_dlc.xmlb",
    "packages/generated/maps/demo_zone.pkgb",
    "maps/demo_zone.xmlb",
    "maps/demo_zone.navb",
    "maps/demo_zone.boyb",
    "data/common_ents.xmlb",
    "data/item_ents.xmlb",
    "data/entityHighlightData.xmlb",
    "data/walkTargetIndicator.xmlb",
    "maps/demo_zone.igb",
};

// The files served to read opens while counting, with their sizes.
Gap::Core::igFileOpenHook g_archiveHook = nullptr;
bool g_counting = false;
std::set<std::string> g_files;
uint64_t g_bytes = 0;

bool CountingHook(const char* path, void** data, uint32_t* size)
{
    const bool served = g_archiveHook && g_archiveHook(path, data, size);
    if (served && g_counting && g_files.insert(path).second) g_bytes += *size;
    return served;
}

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool BringUp()
{
    static char userData[] = "/tmp/qzt_bench_zone_XXXXXX";
    if (mkdtemp(userData)) setenv("QZT_USER_DATA", userData, 1);
    static char arg0[] = "qzt", data[] = "--data", headless[] = "--headless", fixed[] = "--fixed-step";
    static char dataDir[] = QZT_DATA_DIR;
    char* argv[] = {arg0, data, dataDir, headless, fixed};
    if (!os::ParseRunOptions(5, argv, os::GetRunOptions()) || !StartUpServices()) return false;
    GetClientObject().Init();
    if (!GetClientObject().Update()) return false;
    Gap::Core::igFileContext& files = Gap::Core::igFileContext::get();
    g_archiveHook = files.getOpenHook();
    files.setOpenHook(&CountingHook);
    return g_archiveHook != nullptr;
}

bool LoadZone()
{
    return GetCommand().Execute("loadmap demo_zone") && GetMap().IsZoneActive();
}

bool ReadZoneFiles()
{
    for (const char* name : kZoneFiles)
    {
        void* bytes = nullptr;
        if (GetFileMgr().FileLoadMalloc(name, &bytes) < 0) return false;
        MemFree(bytes);
    }
    return true;
}

// One sample: "<seconds> <files> <bytes>" on standard output; the files read, one a line,
// on standard error.
int RunChild(const char* what)
{
    const bool load = strcmp(what, "load") == 0;
    if (!BringUp()) return 1;
    g_counting = true;
    const double start = Now();
    const bool ok = load ? LoadZone() : ReadZoneFiles();
    const double seconds = Now() - start;
    g_counting = false;
    if (!ok) return 1;
    printf("%.9f %zu %llu\n", seconds, g_files.size(), static_cast<unsigned long long>(g_bytes));
    for (const std::string& file : g_files)
        fprintf(stderr, "  %s\n", file.c_str());
    fflush(stdout);
    fflush(stderr);
    // The process ends at once, as the program does after its shut-down.
    _exit(0);
}

// Runs one child; false when it failed or printed no sample.
bool Sample(const char* self, const char* what, const char* name)
{
    const std::string command = std::string("'") + self + "' --child " + what + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    double seconds = 0.0;
    size_t files = 0;
    unsigned long long bytes = 0;
    const bool read = fscanf(pipe, "%lf %zu %llu", &seconds, &files, &bytes) == 3;
    const bool ended = pclose(pipe) == 0;
    if (!read || !ended) return false;
    bench::RealTimes()[name].push_back(seconds);
    bench::WorkOf(name).Record(uint64_t(files) << 40 | bytes);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--child") == 0) return RunChild(argv[2]);
    if (argc != 1)
    {
        fprintf(stderr, "usage: bench_zone_load\n");
        return 2;
    }
    const char* self = "/proc/self/exe";
    char path[4096];
    const ssize_t length = readlink(self, path, sizeof path - 1);
    if (length <= 0) return 1;
    path[length] = 0;
    for (int i = 0; i < kSamples; ++i)
        if (!Sample(path, "load", "first loadmap demo_zone") || !Sample(path, "read", "first read of its files"))
        {
            fprintf(stderr, "bench_zone_load: a sample failed (run \"%s --child load\" to see why)\n", path);
            return 1;
        }
    printf("first loadmap demo_zone: %.3f ms, first read of its files: %.3f ms (medians of %d processes)\n",
           bench::MedianRealTime("first loadmap demo_zone") * 1e3,
           bench::MedianRealTime("first read of its files") * 1e3, kSamples);
    const bool ok = bench::PrintRatio("first loadmap demo_zone", "first read of its files", 3.0);
    return ok ? 0 : 1;
}
