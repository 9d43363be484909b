// Program entry of the headless build: brings up the core services, runs the start-up
// command lines, steps the clock and the command queue for the requested time, then
// shuts down. The full application shell replaces this loop.
#include "app/Display.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/Shutdown.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"
#include "game/options/GraphicsOptions.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct SOptions
{
    const char* m_data = "data";
    const char* m_exec = nullptr;
    double m_seconds = 2.0;
    bool m_fixedStep = false;
};

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (strcmp(arg, "--data") == 0 && hasValue)
            options.m_data = argv[++i];
        else if (strcmp(arg, "--exec") == 0 && hasValue)
            options.m_exec = argv[++i];
        else if (strcmp(arg, "--seconds") == 0 && hasValue)
        {
            char* end = nullptr;
            options.m_seconds = strtod(argv[++i], &end);
            if (!end || *end || options.m_seconds < 0)
            {
                fprintf(stderr, "qzt: --seconds needs a number of seconds, not \"%s\"\n", argv[i]);
                return false;
            }
        }
        else if (strcmp(arg, "--fixed-step") == 0)
            options.m_fixedStep = true;
        else
        {
            fprintf(stderr, "qzt: unknown option \"%s\"\n"
                            "usage: qzt [--data DIR] [--seconds N] [--exec \"line;line\"] [--fixed-step]\n",
                    arg);
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);

    GetMemory().InitLoadContext();
    if (!SetFileBaseFolder(options.m_data))
    {
        fprintf(stderr, "qzt: the data folder \"%s\" cannot be used\n", options.m_data);
        return 2;
    }
    MountFolderArchives(".");
    SetConfigSearchFolder(options.m_data);
    GetConfigSystem().Open("debug", 0);
    GetBuildConfigSystem().Open("build", 0);
    GetXmlCache().ChooseLanguages(GetBuildConfigSystem());
    Gap::Display::igLoadEngineSettings(options.m_data);
    // Until the platform layer names the install folder, settings live beside the data.
    GetGraphicsOptions().SetInstallFolder(options.m_data);
    GetGraphicsOptions().Read();
    if (!GetDisplay().Init())
        _exit(1);

    CClock& clock = GetClock();
    if (options.m_fixedStep)
        clock.SetFixedRate(120.0f);

    if (options.m_exec)
        GetCommand().Execute(options.m_exec);

    const float frameSeconds = 1.0f / 120.0f;
    float nextStatus = 1.0f;
    unsigned frames = 0;
    while (!g_stop && clock.GetGameSeconds() < float(options.m_seconds))
    {
        if (options.m_fixedStep)
            clock.Step();
        else
            usleep(useconds_t(frameSeconds * 1e6f));
        GetCommand().Update();
        ++frames;
        if (clock.GetGameSeconds() >= nextStatus)
        {
            printf("qzt: %.0fs frames=%u window=%dx%d menu=- zone=- heroes=0 enemies=0\n", double(nextStatus),
                   frames, GetDisplay().GetWidth(), GetDisplay().GetHeight());
            fflush(stdout);
            nextStatus += 1.0f;
        }
    }

    GetDisplay().Shutdown();
    GetConfigSystem().Close();
    GetBuildConfigSystem().Close();
    clock.Shutdown();
    RunShutdownCallbacks();
    GetFileMgr().Shutdown();
    UnmountFolderArchives();
    GetMemory().ReleaseAll();
    printf("qzt: shut down after %u frames\n", frames);
    fflush(stdout);
    _exit(0);
}
