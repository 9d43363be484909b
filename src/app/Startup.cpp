// Start-up, the main loop and shut-down of the process, the allocation-failure handler
// and the type registrations.
#include "app/Startup.h"
#include "actors/Actor.h"
#include "render/Model.h"
#include "render/SceneLibTypes.h"
#include "render/scenelib/ZipFile.h"
#include "fx/FxManagerImpl.h"
#include "game/session/GameObject.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"

#include "Engine/Sound/FModSoundSystem.h"
#include "fmodex/Fmod.h"
#include "Engine/Sound/GameSound.h"
#include "app/ClientObject.h"
#include "app/ErrorLog.h"
#include "app/Display.h"
#include "app/FramePacing.h"
#include "app/LoadThread.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "entities/World.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/Memory.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"
#include "game/options/GraphicsOptions.h"
#include "game/session/Game.h"
#include "input/Input.h"
#include "gap/Thread.h"
#include "gap/Window.h"
#include "online/Notifications.h"
#include "online/net/NetModuleX64.h"
#include "online/platform/SteamWrapper.h"
#include "online/platform/NetReport.h"
#include "online/session/NetPlayManager.h"
#include "os/Os.h"
#include "os/RunOptions.h"
#include "ui/hud/DrawLog.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "core/Text.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
// The sound output: "backend" of engine.ini's "Audio" ("null" when absent), over it
// --audio; a headless run is always silent. An unknown name is reported and "null" used.
void SelectSoundOutput(const os::SRunOptions& options)
{
    const char* name = "null";
    Gap::Core::igRegistry& settings = Gap::Display::igGetEngineSettings();
    const int section = settings.findSection("Audio");
    if (section >= 0) settings.getString(section, "backend", name);
    if (options.m_pszAudio) name = options.m_pszAudio;
    if (options.m_bHeadless) name = "null";
    if (!FMOD::SelectOutput(name))
    {
        ReportError("engine.ini: unknown sound output \"%s\" in \"Audio\", using \"null\"", name);
        FMOD::SelectOutput("null");
    }
}
constexpr float kFixedStepRate = 120.0f;
constexpr uint32_t kFixedStepLocalSeed = 9834734;
constexpr uint32_t kDarkGreen = 0xFF001100u;

const char* const kReasonNames[] = {
    "kAllocationFailureUnknown",
    "kAllocationFailureMaxSizeExceeded",
    "kAllocationFailurePoolExhausted",
    "kAllocationFailureSystemMemoryExhausted",
    "kAllocationFailureMemoryOperationInhibited",
};

volatile std::sig_atomic_t g_stopRequested = 0;
void OnStopSignal(int)
{
    g_stopRequested = 1;
}

void OnFatalReadError(const char*)
{
    GetClient()->ShowFatalReadError();
}

void ShowRefusal(uint16_t textId, int exitCode)
{
    CStrings& strings = GetStrings();
    strings.Load();
    char text[256];
    snprintf(text, sizeof(text), "%s", strings.Get(textId));
    os::MessageBox("QZT", text);
    // The box's line on standard error is the one there; the log keeps it as well.
    char line[300];
    snprintf(line, sizeof(line), "refused: %s", text);
    os::DebugOutput(line);
    strings.Unload();
    exit(exitCode);
}

void ReportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportLine(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    Gap::Core::igReportPrintf("%s", line);
    Gap::Core::igReportFlush();
}
} // namespace

bool ReportAllocationFailure(Gap::Core::igMemoryPool* pool, size_t size, int reason, int attempt)
{
    ReportLine("\nAllocation failure:\n");
    if (reason >= 0 && reason <= 4)
        ReportLine("    Reason          = %s\n", kReasonNames[reason]);
    else
        ReportLine("    Reason          = %d\n", reason);
    ReportLine("    Pool name       = %s\n", pool ? pool->getName() : "");
    ReportLine("    Pool index\t    = %d\n", pool ? pool->getIndex() : -1);
    ReportLine("    Request size    = %d\n", int(size));
    ReportLine("    Pool size       = %d\n", pool ? int(pool->getSize()) : 0);
    ReportLine("    Allocated       = %d\n", pool ? int(pool->getBytesInUse()) : 0);
    ReportLine("    Attempt         = %d\n", attempt);
    ReportLine("\n");

    GetLoadThread().End();
    Gap::igSmartPointer<Gap::Display::igWin32Window> window = GetDisplay().GetWindow();
    if (!window || !window->hasSystemWindow()) return false;
    Gap::igSmartPointer<Gap::Display::igVisualContext> context = GetDisplay().GetRootGroup();
    if (!context || !context->beginScene()) return false;
    for (int i = 0; i < 2; ++i)
    {
        if (i > 0 && !context->beginScene()) break;
        context->setClearColor(kDarkGreen);
        context->clear(Gap::Display::kClearColor);
        context->endScene();
    }
    _exit(kExitAllocationFailure);
}

void RegisterAllTypes()
{
    // The engine layer registers its own types when first used; the game's scene-library
    // classes register here, in the order scene files expect, with their node traversals.
    Tolan::SceneLib::RegisterSceneLibTypes();
    Tolan::SceneLib::RegisterSceneLibEnums();
    Tolan::SceneLib::InstallSceneLibTraversals(GetEnginePoolOrDefault(kPoolGame));
    Gap::Display::igGetEngineSettings().setValue("Engine", "allowActorCacheUsage", "false");
    // Engine reads of archive and bundle entries go through the file manager.
    Tolan::SceneLib::RegisterZipFile();
}

bool StartUpServices()
{
    const os::SRunOptions& options = os::GetRunOptions();
    errorlog::Install();
    Gap::Core::igMemoryPool::setAllocationFailureCallback(ReportAllocationFailure);
    Gap::Core::igReportSetNormalToStdout(false);
    Gap::Core::igReportSetNormalToDebugger(false);
    Gap::Core::igReportSetErrorToDebugger(false);
    Gap::Core::igReportSetErrorToStderr(false);
    Gap::Core::igMemoryPool::setDefaultFlags(0);
    Gap::Core::igThreadManager::registerMainThread();

    if (!SetFileBaseFolder(options.m_pszData))
    {
        fprintf(stderr, "qzt: the data folder \"%s\" cannot be used\n", options.m_pszData);
        exit(kExitBadOptions);
    }
    // The base folder comes from --data; the probe only reports a missing base sound file.
    ProbeBaseAudioFile();
    GetMemory().InitLoadContext();
    bool platformOk = GetSteamWrapper().Init();
    GetNetManager().SetModuleFactory(&GetNetModuleX64Factory());
    errorlog::OpenLogFile(GetSteamWrapper().GetUserDataFolder());
    MountFolderArchives(".");
    SetFatalReadErrorHook(OnFatalReadError);

    Gap::Display::igLoadEngineSettings(options.m_pszData);
    // A headless run has no screen whatever the settings say; --video overrides them.
    if (options.m_bHeadless)
        Gap::Display::igSelectWindowBackend("null");
    else if (options.m_pszVideo)
        Gap::Display::igSelectWindowBackend(options.m_pszVideo);
    SelectSoundOutput(options);
    const char* installDir = GetSteamWrapper().GetInstallDir();
    GetGraphicsOptions().SetInstallFolder(installDir ? installDir : "");
    GetGraphicsOptions().Read();
    GetX64Notifications().Init();
    RegisterAllTypes();

    SetConfigSearchFolder(options.m_pszData);
    GetConfigSystem().Open("debug", 0);
    GetBuildConfigSystem().Open("build", 0);
    GetXmlCache().ChooseLanguages(GetBuildConfigSystem());

    if (options.m_bFixedStep)
    {
        GetClock().SetRunFixedRate(kFixedStepRate);
        // The local stream is seeded from the tick count; a fixed-step run is meant to repeat,
        // so its cosmetic draws (effect counts and lives, light flicker) start from one seed.
        SeedRandom(kFixedStepLocalSeed, false);
    }
    // A headless fixed-step run follows game time only, so nothing holds its frames back.
    SetFramePacingOn(!(options.m_bFixedStep && options.m_bHeadless));
    return platformOk;
}

void RefuseIfUnavailable(bool platformFailed)
{
    if (platformFailed) ShowRefusal(10049, kExitPlatformUnavailable);
    if (os::IsAnotherInstanceRunning(GetSteamWrapper().GetUserDataFolder()))
        ShowRefusal(10057, kExitAlreadyRunning);
}

void StartUp(int argc, char** argv)
{
    if (!os::ParseRunOptions(argc, argv, os::GetRunOptions())) exit(kExitBadOptions);
    // The platform wrapper finds a "+connect_lobby <id>" of the command line itself.
    os::SetProcessCommandLine(argc, argv);
    const char* inputScript = os::GetRunOptions().m_pszInput;
    if (inputScript && !Gap::Display::igGetInputScript().load(inputScript))
    {
        fprintf(stderr, "qzt: --input %s: %s\n", inputScript, Gap::Display::igGetInputScript().getError());
        exit(kExitBadOptions);
    }
    bool platformOk = StartUpServices();
    RefuseIfUnavailable(!platformOk);
}

void PrintStatusLine(int second, unsigned frames)
{
    const char* menu = GetMenuMgr().GetLiveMenuName();
    const CMap& map = GetMap();
    const char* zone = map.IsZoneActive() && map.GetCurrentZoneName()[0] ? map.GetCurrentZoneName() : "-";
    const Gap::igSmartPointer<Gap::Display::igVisualContext> context = GetDisplay().GetRootGroup();
    const CNetPlayManager& session = GetNetPlayManager();
    // The current popup layer while a popup dialog is open, "-" when none is.
    const CPopupDialog& dialog = GetPopupDialog();
    char popup[8] = "-";
    if (dialog.IsOpen()) FormatToStringBuffer(popup, int32_t(sizeof(popup)), "%d", int(dialog.GetLayer()));
    printf("qzt: %ds frames=%u window=%dx%d menu=%s zone=%s heroes=%d enemies=%d frame=%.4f players=%d "
           "draws=%d sounds=%d models=%u online=%u:%d music=%u popup=%s fx=%d video=%s audio=%s\n",
           second, frames, GetDisplay().GetWidth(), GetDisplay().GetHeight(), *menu ? menu : "-", zone,
           int(CountHeroActors()), int(CountLivingEnemies()), double(GetGame()->GetFrameTime()),
           int(GetMultiplayer().GetActivePlayerCount()), context ? context->getLastFrameDrawCount() : 0,
           int(GetSoundSystem()->GetInstanceCount()), unsigned(GetModelMgr().GetCount()),
           unsigned(session.GetState()), session.GetPlayerCount(), unsigned(GetGameSound().GetMusicState()),
           popup, GetWorldFxManager().CountLive(), Gap::Display::igGetVideoBackendName(),
           FMOD::GetOutputName());
    fflush(stdout);
    if (session.IsSessionActive()) PrintNetReport();
}

int RunMainLoop()
{
    const os::SRunOptions& options = os::GetRunOptions();
    signal(SIGINT, OnStopSignal);
    signal(SIGTERM, OnStopSignal);

    CClient& client = GetClientObject();
    client.OnLoadingFrame(false);
    client.OnLoadingFrame(false);
    client.Init();
    GetX64Notifications().Start();
    if (Gap::igSmartPointer<Gap::Display::igVisualContext> context = GetDisplay().GetRootGroup())
    {
        Gap::Display::igDisplayMode current;
        context->getCurrentMode(current);
        GetGraphicsOptions().ReadBackDisplayMode(context->getModes(), context->getModeCount(), current);
        GetDisplay().AdoptWindowOptions();
    }
    // The --exec lines are the user's first console input: the start-up screens are
    // skipped, and the lines run once the start-up commands (which reset the game) have run.
    bool execPending = options.m_pszExec != nullptr;
    if (execPending) client.SkipStartupScreens();

    unsigned frames = 0;
    int exitCode = 0;
    int nextStatus = 1;
    unsigned lastStatusFrame = 0;
    constexpr unsigned kStandingStatusFrames = 120;
    RunPacedFrames(kMinFrameNs,
                   [&]
                   {
                       GetSteamWrapper().RunCallbacks();
                       // The input script's events of this frame reach the null devices before the poll.
                       Gap::Display::igInputScript& script = Gap::Display::igGetInputScript();
                       if (Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
                           input && !script.apply(frames, *input))
                       {
                           fprintf(stderr, "qzt: --input %s: %s\n", options.m_pszInput, script.getError());
                           exitCode = kExitBadOptions;
                           return false;
                       }
                       if (execPending && client.IsStartupScriptDone())
                       {
                           execPending = false;
                           // The lines stand for the title road, so the pause menu opens
                           // as it does after the front end.
                           GetMenuMgr().MarkMenuOpened();
                           if (!GetCommand().Queue(options.m_pszExec))
                               fprintf(stderr, "qzt: the --exec line could not be queued\n");
                       }
                       if (!client.Update()) return false;
                       ++frames;
                       float gameSeconds = GetClock().GetSeconds(true);
                       // A clock set back (an online game's start restarts it) keeps the
                       // lines coming, counted from its new reading; a clock that stands
                       // (a game halted for the other machines) still gets a line every
                       // second of paced frames.
                       if (gameSeconds + 1.0f < float(nextStatus - 1)) nextStatus = int(gameSeconds) + 1;
                       bool printed = false;
                       // A run with an end prints no line past it, though a long frame took the
                       // clock over more than one second.
                       while (gameSeconds >= float(nextStatus) &&
                              !(options.m_dSeconds >= 0.0 && double(nextStatus) > options.m_dSeconds))
                       {
                           PrintStatusLine(nextStatus++, frames);
                           printed = true;
                       }
                       if (printed)
                           lastStatusFrame = frames;
                       else if (frames - lastStatusFrame >= kStandingStatusFrames)
                       {
                           PrintStatusLine(int(gameSeconds), frames);
                           lastStatusFrame = frames;
                       }
                       return !g_stopRequested &&
                              !(options.m_dSeconds >= 0.0 && gameSeconds >= float(options.m_dSeconds));
                   });
    // The last rendered frame's drawing, before shut-down releases what it names.
    if (options.m_pszDrawLog) WriteDrawLog(options.m_pszDrawLog);
    client.Shutdown();
    return exitCode;
}

#ifdef QZT_REACH
// The coverage runtime writes its profile at exit, which the entry's _exit skips; the
// library keeps counters of its own, written here.
extern "C" int __llvm_profile_write_file(void);
#endif

void ShutDown()
{
    GetSteamWrapper().Shutdown();
    UnmountFolderArchives();
    GetMemory().ReleaseAll();
    errorlog::CloseLogFile();
#ifdef QZT_REACH
    __llvm_profile_write_file();
#endif
}
