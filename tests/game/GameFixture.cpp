// Bring-up and stepping of the headless game for game tests.
#include "GameFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <unistd.h>

#include "app/ClientObject.h"
#include "app/ClientTrace.h"
#include "actors/Actor.h"
#include "app/Startup.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "os/RunOptions.h"
#include "ui/menus/MenuMgr.h"

namespace
{
bool g_broughtUp = false;
char g_userData[] = "/tmp/qzt_game_test_XXXXXX";
bool g_userDataMade = false;

// A new game opens with a movie: the waits for a zone run five game seconds beyond it,
// within ten minutes of frames in all - or, for a clock left running in real time by an
// online game, which steps the movie by the wall clock however fast the frames come, within
// a minute of the wall clock.
constexpr int kMostMovieFrames = 120 * 600;

bool MoviePlays()
{
    return GetMenuMgr().IsMoviePlaying();
}

class CMovieWait
{
  public:
    bool Goes(int frame) const
    {
        return frame < kMostMovieFrames || std::chrono::steady_clock::now() < m_deadline;
    }

  private:
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
};

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}
} // namespace

void GameTest::SetUp()
{
    if (g_broughtUp)
        GTEST_SKIP() << "the game comes up once per process: run each game test on its own (ctest does)";
    g_broughtUp = true;
    g_userDataMade = mkdtemp(g_userData) != nullptr;
    if (g_userDataMade) setenv("QZT_USER_DATA", g_userData, 1);
    unsetenv("QZT_STEAM_INIT");
    unsetenv("QZT_INSTALL_DIR");

    static char arg0[] = "qzt", data[] = "--data", headless[] = "--headless", fixed[] = "--fixed-step";
    static char dataDir[] = QZT_DATA_DIR, video[] = "--video";
    static char backend[16] = {};
    char* argv[] = {arg0, data, dataDir, headless, fixed};
    if (VideoBackend())
    {
        snprintf(backend, sizeof(backend), "%s", VideoBackend());
        argv[3] = video;
        argv[4] = backend;
    }
    ASSERT_TRUE(os::ParseRunOptions(5, argv, os::GetRunOptions()));
    if (VideoBackend()) os::GetRunOptions().m_bFixedStep = true;
    EnableClientTrace(true);
    ClearClientTrace();
    ASSERT_TRUE(StartUpServices());
    GetClientObject().Init();
    m_bUp = true;
    if (!WaitsForStartup()) return;
    // As a run given console lines at start does, the start-up screens are skipped.
    GetClientObject().SkipStartupScreens();
    for (int i = 0; i < 120 * 30 && !GetClientObject().IsStartupScriptDone(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetClientObject().IsStartupScriptDone());
}

void GameTest::TearDown()
{
    ShutDownProgram();
}

void GameTest::ShutDownProgram()
{
    if (!m_bUp) return;
    m_bUp = false;
    GetClientObject().Shutdown();
    ShutDown();
    // The settings and saves the test wrote go with the folder, so that runs leave nothing.
    if (g_userDataMade) nftw(g_userData, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    g_userDataMade = false;
}

bool GameTest::Frame()
{
    return GetClientObject().Update();
}

bool GameTest::RunUntil(float gameSeconds)
{
    for (int i = 0; i < 120 * 60 && GameSeconds() < gameSeconds; ++i)
        if (!Frame()) return false;
    return GameSeconds() >= gameSeconds;
}

bool GameTest::Exec(const char* line)
{
    return GetCommand().Execute(line);
}

bool GameTest::ExecUntilZonePlays(const char* line)
{
    if (!Exec(line)) return false;
    float until = GameSeconds() + 5.0f;
    const CMovieWait wait;
    for (int i = 0; wait.Goes(i) && (GameSeconds() < until || MoviePlays()) &&
                    !(GetMap().IsZoneActive() && GetGameObject().GetHeroCount() > 0);
         ++i)
    {
        if (MoviePlays()) until = GameSeconds() + 5.0f;
        if (!Frame()) return false;
    }
    return GetMap().IsZoneActive();
}

bool GameTest::UntilZonePlaysWithHero(const char* zone)
{
    float until = GameSeconds() + 5.0f;
    const CMovieWait wait;
    for (int i = 0; wait.Goes(i) && (GameSeconds() < until || MoviePlays()); ++i)
    {
        if (MoviePlays()) until = GameSeconds() + 5.0f;
        CGame& game = GetGameObject();
        if (GetMap().IsZoneActive() && strcmp(GetMap().GetCurrentZoneName(), zone) == 0 &&
            game.GetHeroCount() > 0 && GetActor(game.GetHero(0)) != nullptr)
            return true;
        if (!Frame()) return false;
    }
    return false;
}

float GameTest::GameSeconds() const
{
    return GetClock().GetSeconds(true);
}

bool CSavedGameBytes::Write()
{
    m_bytes.assign(size_t(CSaveGameStream::kCapacity), 0);
    CSaveGameStream stream;
    stream.BeginWrite(m_bytes.data(), int32_t(m_bytes.size()));
    const bool written = GetGameObject().WriteSaveGame(stream);
    m_bytes.resize(written ? size_t(stream.GetUsed()) : 0u);
    return written;
}

bool CSavedGameBytes::Read()
{
    CSaveGameStream stream;
    stream.BeginRead(m_bytes.data(), int32_t(m_bytes.size()));
    return GetGameObject().ReadSaveGame(stream, 0, false);
}
