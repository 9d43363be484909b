// The qzt process from outside: the start-up refusals and their exit codes, the headless
// run's status lines, frame pacing and repeatable fixed-step runs. Each test runs its own
// copy of the program with a user data folder of its own, so that parallel tests do not
// count as another running instance.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/Startup.h"
#include "core/data/Strings.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"
#include "support/FreePort.h"

namespace
{
struct SRun
{
    int m_iExitCode = -1;
    std::string m_out;
    std::string m_err;
    double m_dSeconds = 0.0;
};

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    return text;
}

class ProcessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char folder[] = "/tmp/qzt_process_test_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Unique per test process: other build trees may run the same tests meanwhile.
        m_exe = m_folder + "/qzt_" + info->name() + "_" + std::to_string(getpid());
        std::string copy = "cp '" QZT_EXE "' '" + m_exe + "'";
        ASSERT_EQ(system(copy.c_str()), 0);
    }
    void TearDown() override
    {
        std::string remove = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(system(remove.c_str()), 0);
    }

    std::string Command(const std::string& env, const std::string& args) const
    {
        return "env QZT_USER_DATA='" + m_folder + "' " + env + " '" + m_exe +
               "' --data '" QZT_DATA_DIR "' --headless " + args;
    }

    // Two runs of the same line: both must end well and print the same status lines; the
    // first is returned.
    SRun RunTwiceAlike(const std::string& args) const
    {
        SRun first = Run("", args, 0);
        SRun second = Run("", args, 1);
        EXPECT_EQ(first.m_iExitCode, 0) << first.m_err;
        EXPECT_EQ(second.m_iExitCode, 0) << second.m_err;
        EXPECT_EQ(second.m_out, first.m_out);
        return first;
    }
    // Writes Settings/graphics_options.xml of the install folder (made when missing) with a
    // window size and a quality; false when it cannot be written.
    bool WriteGraphicsOptions(int width, int height, int quality) const
    {
        const std::string settings = m_folder + "/Settings";
        if (mkdir(settings.c_str(), 0755) != 0 && errno != EEXIST) return false;
        FILE* file = fopen((settings + "/graphics_options.xml").c_str(), "wb");
        if (!file) return false;
        fprintf(file,
                "<?xml version=\"1.0\"?><GraphicsOptions Version=\"1\" Width=\"%d\" Height=\"%d\" "
                "Quality=\"%d\" Fullscreen=\"false\" RefreshRate_Numerator=\"60\" "
                "RefreshRate_Denominator=\"1\" VSync=\"true\"/>",
                width, height, quality);
        return fclose(file) == 0;
    }
    SRun Run(const std::string& env, const std::string& args, int index = 0) const
    {
        SRun run;
        std::string out = m_folder + "/out" + std::to_string(index);
        std::string err = m_folder + "/err" + std::to_string(index);
        std::string line = Command(env, args) + " >'" + out + "' 2>'" + err + "'";
        auto start = std::chrono::steady_clock::now();
        int status = system(line.c_str());
        run.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.m_iExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.m_out = ReadFile(out);
        run.m_err = ReadFile(err);
        return run;
    }

    // The localized text as the game shows it.
    static std::string Text(uint16_t id)
    {
        static bool s_loaded = false;
        if (!s_loaded)
        {
            SetFileBaseFolder(QZT_DATA_DIR);
            MountFolderArchives(".");
            GetStrings().Load();
            s_loaded = true;
        }
        return GetStrings().Get(id);
    }

    std::string m_folder;
    std::string m_exe;
};

int CountLines(const std::string& text, const char* prefix)
{
    int count = 0;
    for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; ++at)
        ++count;
    return count;
}
} // namespace

TEST_F(ProcessTest, FailingPlatformShowsText10049AndNeverInitializes)
{
    SRun run = Run("QZT_STEAM_INIT=fail", "--seconds 1");
    EXPECT_EQ(run.m_iExitCode, kExitPlatformUnavailable);
    EXPECT_NE(run.m_err.find("QZT: " + Text(10049)), std::string::npos) << run.m_err;
    EXPECT_NE(run.m_err.find("qzt: SteamAPI_Init() failed"), std::string::npos) << run.m_err;
    EXPECT_EQ(CountLines(run.m_out, "qzt: "), 0) << run.m_out;
}

TEST_F(ProcessTest, AConnectLobbyArgumentRunsAsBefore)
{
    SRun plain = Run("", "--fixed-step --seconds 2", 0);
    SRun connect = Run("", "--fixed-step --seconds 2 +connect_lobby 123", 1);
    EXPECT_EQ(plain.m_iExitCode, 0) << plain.m_err;
    EXPECT_EQ(connect.m_iExitCode, 0) << connect.m_err;
    EXPECT_EQ(connect.m_out, plain.m_out);
    EXPECT_EQ(connect.m_err.find("unknown option"), std::string::npos) << connect.m_err;
}

TEST_F(ProcessTest, ACopyOnTheSameUserFolderIsRefusedWithText10057WhileOnesWithOtherFoldersRun)
{
    // The first copy runs long enough for the others to start beside it: paced to the
    // wall clock (a fixed-step headless run would be over at once).
    std::string first =
        Command("", "--seconds 30") + " >'" + m_folder + "/first' 2>'" + m_folder + "/first.err' & echo $!";
    FILE* pipe = popen(first.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int pid = 0;
    ASSERT_EQ(fscanf(pipe, "%d", &pid), 1);
    pclose(pipe);
    for (int i = 0; i < 100 && ReadFile(m_folder + "/first").find("qzt: 1s") == std::string::npos; ++i)
        usleep(100000);
    ASSERT_NE(ReadFile(m_folder + "/first").find("qzt: 1s"), std::string::npos);

    // Another user folder: a copy of its own (a second co-op player, another checkout).
    const std::string other = m_folder + "/other_user";
    SRun beside = Run("QZT_USER_DATA='" + other + "'", "--fixed-step --seconds 1", 1);
    EXPECT_EQ(beside.m_iExitCode, 0) << beside.m_err;
    EXPECT_EQ(CountLines(beside.m_out, "qzt: "), 1);

    SRun second = Run("", "--seconds 1", 2);
    EXPECT_EQ(second.m_iExitCode, kExitAlreadyRunning);
    EXPECT_NE(second.m_err.find("QZT: " + Text(10057)), std::string::npos) << second.m_err;
    EXPECT_EQ(CountLines(second.m_out, "qzt: "), 0);

    // The platform refusal comes first even while another instance runs.
    SRun third = Run("QZT_STEAM_INIT=fail", "--seconds 1", 3);
    EXPECT_EQ(third.m_iExitCode, kExitPlatformUnavailable);
    EXPECT_EQ(third.m_err.find(Text(10057)), std::string::npos);

    // The lock goes with the process, also when it is killed.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i)
        usleep(50000);
    SRun after = Run("", "--fixed-step --seconds 1", 4);
    EXPECT_EQ(after.m_iExitCode, 0) << after.m_err;
    EXPECT_EQ(CountLines(after.m_out, "qzt: "), 1);
}

TEST_F(ProcessTest, FiveSecondRunPrintsAStatusLineASecondAndEndsWithZero)
{
    SRun run = Run("", "--seconds 5");
    EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_EQ(CountLines(run.m_out, "qzt: "), 5) << run.m_out;
    EXPECT_NE(run.m_out.find("qzt: 1s "), std::string::npos);
    EXPECT_NE(run.m_out.find(" window="), std::string::npos);
    EXPECT_NE(run.m_out.find(" menu=legal_ps2 "), std::string::npos);
}

TEST_F(ProcessTest, OpensItsWindowAtTheSettingsSizeAndReportsIt)
{
    ASSERT_TRUE(WriteGraphicsOptions(1280, 1024, 1));
    SRun run = Run("QZT_INSTALL_DIR='" + m_folder + "'", "--seconds 1 --fixed-step");
    EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_NE(run.m_out.find("window=1280x1024"), std::string::npos) << run.m_out;
}

TEST_F(ProcessTest, FixedStepRunsAreRepeatableAndRunBackToBack)
{
    const SRun first =
        RunTwiceAlike("--fixed-step --seconds 2 --exec \"resetgame;runscript menus/intro_normal\"");
    EXPECT_NE(first.m_out.find("qzt: 2s frames=240 "), std::string::npos) << first.m_out;
}

TEST_F(ProcessTest, AMinuteOfTheDemoZoneAtAFixedStepTakesSeconds)
{
    SRun run = Run("", "--fixed-step --seconds 60 --exec \"loadmap demo_zone\"");
    ASSERT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_EQ(CountLines(run.m_out, "qzt: "), 60) << run.m_out;
    EXPECT_NE(run.m_out.find("qzt: 60s frames=7200 "), std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find(" zone=demo_zone "), std::string::npos);
    // The frames take a few seconds (more in the sanitizer build, with the zone's shadow
    // pass and procedural models drawn); the sound system holds the main thread for about
    // 1.5 s of real time besides (its update pumps after the resets and the fades of the
    // zone load), which a fixed step does not shorten. A run paced in real time would take
    // the whole minute; the limit sits well below it, with room for a loaded host.
    EXPECT_LT(run.m_dSeconds, 20.0);
}

// The main loop sleeps its idle time away; start-up and the frames of the demo zone take the
// rest, more of it in an instrumented (sanitizer) build, where the demo zone's thinking
// actors and brains cost about 8 % of a core at 120 frames a second and the whole run about
// a quarter of one, more on a busy host. A loop that spun instead of sleeping would use the
// whole core.
constexpr double kIdleCpuShare = 0.4;

TEST_F(ProcessTest, ARealTimeRunIsPacedAndSleepsBetweenFrames)
{
    rusage before, after;
    getrusage(RUSAGE_CHILDREN, &before);
    SRun run = Run("", "--seconds 3 --exec \"loadmap demo_zone\"");
    getrusage(RUSAGE_CHILDREN, &after);
    ASSERT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_GE(run.m_dSeconds, 3.0);
    // At most 120 frames a second.
    unsigned frames = 0;
    const size_t at = run.m_out.find("qzt: 3s frames=");
    ASSERT_NE(at, std::string::npos) << run.m_out;
    ASSERT_EQ(sscanf(run.m_out.c_str() + at, "qzt: 3s frames=%u", &frames), 1);
    EXPECT_LE(frames, 361u);
    // Waiting sleeps: the process uses a small share of one core, not all of it.
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                       seconds(before.ru_stime);
    EXPECT_LT(cpu / run.m_dSeconds, kIdleCpuShare) << cpu << " s of CPU";
}

// A new game played from the example input script: the start heroes take the zone, pad 1
// drops in, and a second run from the same start prints the same status lines.
TEST_F(ProcessTest, ANewGamePlayedFromAnInputScriptRunsTheSameTwice)
{
    const std::string args =
        "--fixed-step --seconds 30 --exec \"newgame 1\" --input '" + std::string(QZT_DEMO_FIGHT_INPUT) + "'";
    const SRun first = RunTwiceAlike(args);
    EXPECT_EQ(CountLines(first.m_out, "qzt: "), 30) << first.m_out;
    EXPECT_NE(first.m_out.find("qzt: 5s frames=600 window=1920x1080 menu=- zone=demo_zone heroes=4 "),
              std::string::npos)
        << first.m_out;
    EXPECT_NE(first.m_out.find(" players=2"), std::string::npos) << "pad 1 dropped in";
}

// A new game nobody plays: the AI-driven heroes fight the pack grub and the marsh brutes that
// walk up to the start, and a second run at the fixed step prints the same status lines, the
// three falls (at 69, 84 and 112 s) included.
TEST_F(ProcessTest, ANewGameLeftToItselfRunsTheSameTwice)
{
    const SRun first = RunTwiceAlike("--fixed-step --seconds 120 --exec \"newgame 1\"");
    EXPECT_EQ(CountLines(first.m_out, "qzt: "), 120) << first.m_out;
    EXPECT_NE(
        first.m_out.find("qzt: 120s frames=14400 window=1920x1080 menu=- zone=demo_zone heroes=4 enemies=13 "),
        std::string::npos)
        << first.m_out;
}

TEST_F(ProcessTest, AZoneLoadedAtStartShowsInTheStatusLine)
{
    SRun run = Run("", "--fixed-step --seconds 1 --exec \"loadmap demo_zone\"");
    ASSERT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_NE(run.m_out.find(" zone=demo_zone "), std::string::npos) << run.m_out;
}

TEST_F(ProcessTest, UnknownOptionIsRefused)
{
    SRun run = Run("", "--bogus");
    EXPECT_EQ(run.m_iExitCode, kExitBadOptions);
    EXPECT_NE(run.m_err.find("unknown option"), std::string::npos);
}

TEST_F(ProcessTest, AnInputScriptPlaysAndADamagedOneEndsTheRun)
{
    auto write = [this](const char* name, const char* text)
    {
        const std::string path = m_folder + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        if (file)
        {
            fputs(text, file);
            fclose(file);
        }
        return path;
    };
    const std::string good =
        write("good.txt", "# press start, walk, click\n0 pad0 start 1\n2 pad0 start 0\n"
                          "3 key w 1\n4 pad1 lx -0.75\n5 mouse move 10 20\n6 mouse left 1\n");
    SRun run = Run("", "--fixed-step --seconds 1 --input '" + good + "'");
    EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_EQ(CountLines(run.m_out, "qzt: 1s"), 1) << run.m_out;

    const std::string bad = write("bad.txt", "0 pad0 a 1\n1 pad0 lx 2.5\n");
    SRun refused = Run("", "--seconds 1 --input '" + bad + "'", 1);
    EXPECT_EQ(refused.m_iExitCode, kExitBadOptions);
    EXPECT_NE(refused.m_err.find("line 2"), std::string::npos) << refused.m_err;
    EXPECT_EQ(CountLines(refused.m_out, "qzt: "), 0);

    SRun missing = Run("", "--seconds 1 --input '" + m_folder + "/none.txt'", 2);
    EXPECT_EQ(missing.m_iExitCode, kExitBadOptions);
    EXPECT_NE(missing.m_err.find("cannot read"), std::string::npos) << missing.m_err;

    // "-" follows standard input: the same lines play, and a bad one ends the run there.
    SRun followed = Run("", "--fixed-step --seconds 1 --input - <'" + good + "'", 3);
    EXPECT_EQ(followed.m_iExitCode, 0) << followed.m_err;
    EXPECT_EQ(CountLines(followed.m_out, "qzt: 1s"), 1) << followed.m_out;
    SRun followedBad = Run("", "--seconds 1 --input - <'" + bad + "'", 4);
    EXPECT_EQ(followedBad.m_iExitCode, kExitBadOptions);
    EXPECT_NE(followedBad.m_err.find("qzt: --input -: line 2"), std::string::npos) << followedBad.m_err;
}

// Console lines at start stand for the title road: the pause button then opens the pause
// menu as it does after the front end.
TEST_F(ProcessTest, PauseOpensThePauseMenuAfterANewGameStartedByConsoleLines)
{
    const std::string script = m_folder + "/pause.txt";
    FILE* file = fopen(script.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("723 pad0 start 1\n727 pad0 start 0\n", file);
    fclose(file);
    SRun run = Run("", "--fixed-step --seconds 8 --exec \"newgame 1\" --input '" + script + "'");
    EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
    const size_t last = run.m_out.rfind("qzt: 8s");
    ASSERT_NE(last, std::string::npos) << run.m_out;
    EXPECT_NE(run.m_out.find("menu=pda", last), std::string::npos) << run.m_out.substr(last);
}

TEST_F(ProcessTest, AScriptCallingAnUnknownFunctionIsReportedOnceAndTheGameGoesOn)
{
    SRun run = Run("", "--fixed-step --seconds 3 --exec \"runscript noSuchFunction()\"");
    EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_EQ(CountLines(run.m_err, "noSuchFunction"), 2) << run.m_err; // the script's name and the function
    EXPECT_EQ(CountLines(run.m_err, "qzt: Script \"noSuchFunction()\" line 1: unknown function"), 1)
        << run.m_err;
    EXPECT_EQ(CountLines(run.m_out, "qzt: "), 3) << run.m_out;
    EXPECT_EQ(CountLines(ReadFile(m_folder + "/qzt.log"), "unknown function \"noSuchFunction\""), 1);
}

TEST_F(ProcessTest, TheDrawLogNamesTheFontsAndAnUnwritableOneIsReportedOnce)
{
    const std::string log = m_folder + "/ui.txt";
    SRun run = Run("", "--fixed-step --seconds 2 --draw-log '" + log + "'");
    EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_EQ(run.m_err.find("font"), std::string::npos) << run.m_err;
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("font table: ui/fonts/fonts_pc_fhd.xmlb\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find("font 0: file demo_medium_fhd pointsize 21 texture textures/fonts/demo_medium_fhd.png\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("font 1: file demo_big_fhd pointsize 30 texture textures/fonts/demo_big_fhd.png\n"),
              std::string::npos)
        << text;

    // A folder that cannot be written: one report, and the run goes on as before.
    SRun refused = Run("", "--fixed-step --seconds 2 --draw-log '" + m_folder + "/missing/ui.txt'");
    EXPECT_EQ(refused.m_iExitCode, 0);
    EXPECT_EQ(CountLines(refused.m_err, "qzt:"), 1) << refused.m_err;
    EXPECT_NE(refused.m_err.find("--draw-log"), std::string::npos);
    EXPECT_EQ(CountLines(refused.m_out, "qzt: "), 2);
}

// The draw log lists what the zone playfield's cull drew: the heroes' ground decals as one
// strip of the shadow manager in playfield 0, and the demo zone's effects there too.
TEST_F(ProcessTest, TheDrawLogListsTheDecalsAndEffectsTheZonePlayfieldDrew)
{
    const std::string log = m_folder + "/drawn.txt";
    SRun run = Run("", "--fixed-step --seconds 6 --exec 'newgame 1' --draw-log '" + log + "'");
    ASSERT_EQ(run.m_iExitCode, 0) << run.m_err;
    EXPECT_EQ(run.m_err, "");
    const std::string text = ReadFile(log);
    const size_t decals = text.find("cull playfield=0 generator=ShadowMgr generators=1 ");
    ASSERT_NE(decals, std::string::npos) << text;
    const std::string line = text.substr(decals, text.find('\n', decals) - decals);
    EXPECT_NE(line.find(" strips=1 "), std::string::npos) << line;
    const size_t at = line.find(" vertices=");
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_GE(std::atoi(line.c_str() + at + 10), 80) << "the player's ring: " << line;
    EXPECT_NE(text.find("cull playfield=0 generator=FX "), std::string::npos) << text;
}

// The widgets screen's draw log lists the scene calls of its last frame: the gauge held at
// the music volume (0.8 of its two seconds), its two point lights in two slots and its
// directional one.
TEST_F(ProcessTest, TheDrawLogListsTheWidgetsScreensHeldGaugeAndLightSlots)
{
    const std::string log = m_folder + "/widgets.txt";
    SRun run = Run("", "--fixed-step --seconds 3 --exec 'openmenu widgets' --draw-log '" + log + "'");
    ASSERT_EQ(run.m_iExitCode, 0) << run.m_err;
    const std::string text = ReadFile(log);
    const size_t head = text.find("scene calls: frame=");
    ASSERT_NE(head, std::string::npos) << text;
    const std::string last = std::to_string(std::atoi(text.c_str() + head + 19) - 1);
    EXPECT_NE(text.find("anim phase frame=" + last + " owner=\"ui/models/m_gauge.igb\" time=1.600\n"),
              std::string::npos)
        << text;
    std::vector<std::string> slots;
    for (size_t at = text.find("light frame=" + last + " omni slot="); at != std::string::npos;
         at = text.find("light frame=" + last + " omni slot=", at + 1))
        slots.push_back(text.substr(at, text.find(' ', text.find("slot=", at)) - at));
    ASSERT_EQ(slots.size(), 2u) << text;
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_EQ(CountLines(text, ("light frame=" + last + " directional slot=").c_str()), 1) << text;
}

TEST_F(ProcessTest, TwoLanCopiesWithTheTwoSampleIdentitiesRunTogetherLikeANullRun)
{
    SRun plain = Run("", "--fixed-step --seconds 3", 0);
    ASSERT_EQ(plain.m_iExitCode, 0) << plain.m_err;
    // A directory port of this test's own, so that runs side by side do not meet.
    const std::string env = "QZT_STEAM_SETTINGS='" QZT_SOURCE_DIR "/platform/steam/lan_two_identities.ini' "
                            "QZT_STEAM_DIRECTORY=127.0.0.1:" +
                            std::to_string(testsupport::FreeDirectoryPortForThisProcess());
    std::string both;
    for (const char* identity : {"alpha", "beta"})
        both += "(" + Command(env + " QZT_STEAM_IDENTITY=" + identity, "--fixed-step --seconds 3") + " >'" +
                m_folder + "/" + identity + ".out' 2>'" + m_folder + "/" + identity + ".err'; echo $? >'" +
                m_folder + "/" + identity + ".rc') & ";
    ASSERT_EQ(system((both + "wait").c_str()), 0);
    for (const char* identity : {"alpha", "beta"})
    {
        const std::string name = identity;
        EXPECT_EQ(ReadFile(m_folder + "/" + name + ".rc"), "0\n") << ReadFile(m_folder + "/" + name + ".err");
        EXPECT_EQ(ReadFile(m_folder + "/" + name + ".out"), plain.m_out);
    }
    for (const char* account : {"101", "102"})
    {
        const std::string folder = m_folder + "/lan-" + account;
        struct stat info;
        EXPECT_EQ(stat((folder + "/qzt.log").c_str(), &info), 0) << folder;
        const std::string temporary = "find '" + folder + "' -name '*.tmp' | grep -q .";
        EXPECT_NE(system(temporary.c_str()), 0) << "a temporary file was left in " << folder;
    }
}

namespace
{
// The "fx=" counts of the status lines, in order.
std::vector<int> EffectCounts(const std::string& out)
{
    std::vector<int> counts;
    for (size_t at = 0; (at = out.find(" fx=", at)) != std::string::npos; ++at)
        counts.push_back(std::atoi(out.c_str() + at + 4));
    return counts;
}
} // namespace

// The demo zone's lasting effects show in the live primitives from the first status line,
// and a second load of the zone leaves none of the first one's behind.
TEST_F(ProcessTest, TheDemoZonesEffectsCountOnTheStatusLineAndAReloadLeavesNoneBehind)
{
    const SRun once = Run("", "--fixed-step --seconds 4 --exec \"loadmap demo_zone\"", 0);
    const SRun twice = Run("", "--fixed-step --seconds 4 --exec \"loadmap demo_zone;loadmap demo_zone\"", 1);
    ASSERT_EQ(once.m_iExitCode, 0) << once.m_err;
    ASSERT_EQ(twice.m_iExitCode, 0) << twice.m_err;
    EXPECT_EQ(once.m_err, "");
    EXPECT_EQ(twice.m_err, "");
    const std::vector<int> first = EffectCounts(once.m_out), second = EffectCounts(twice.m_out);
    ASSERT_EQ(first.size(), 4u) << once.m_out;
    ASSERT_EQ(second.size(), 4u) << twice.m_out;
    // The pit's light, shard and marker from the first line; from the second on (the zone's
    // script plays them a second in) also the brazier's two flames, glow, three embers,
    // trail and smoke and the pylon's arc, beam, tube and rain.
    constexpr int kLasting = 3 + 8 + 4;
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_GE(first[i], i ? kLasting : 3) << once.m_out;
        EXPECT_GE(second[i], i ? kLasting : 3) << twice.m_out;
        // Short looping sparkles (a weapon's glint, the pit's ticks) come and go with each
        // run's own random phases; a reload that left the first load's effects behind would
        // show the lasting ones twice.
        EXPECT_LT(second[i], 2 * kLasting) << twice.m_out;
        EXPECT_NEAR(second[i], first[i], 3) << once.m_out << twice.m_out;
    }
}

namespace
{
// The " draws=N" values of a run's status lines.
std::vector<int> DrawCounts(const std::string& out)
{
    std::vector<int> counts;
    for (size_t at = out.find(" draws="); at != std::string::npos; at = out.find(" draws=", at + 1))
        counts.push_back(std::atoi(out.c_str() + at + 7));
    return counts;
}
} // namespace

// The demo zone with its heroes, and loaded alone (the camera then looks from above the
// zone, where the overlook light is): the zone and the omni lights' shadow pass draw well
// beyond the post-process's four quads; at quality 0 the shadow pass draws nothing, so the
// count is smaller by nearly the same number on every line of the fixed-step runs.
TEST_F(ProcessTest, TheShadowPassDrawsAtQualityOneAndAboveOnly)
{
    for (const char* command : {"newgame 1", "loadmap demo_zone"})
    {
        SCOPED_TRACE(command);
        // The folder is also the user folder: no quality-0 settings are left from before.
        std::remove((m_folder + "/Settings/graphics_options.xml").c_str());
        const std::string args = std::string("--fixed-step --seconds 7 --exec \"") + command + "\"";
        const SRun shadowed = Run("", args);
        ASSERT_EQ(shadowed.m_iExitCode, 0) << shadowed.m_err;
        EXPECT_EQ(shadowed.m_err, "");
        EXPECT_NE(shadowed.m_out.find("zone=demo_zone"), std::string::npos) << shadowed.m_out;
        ASSERT_TRUE(WriteGraphicsOptions(1920, 1080, 0));
        const SRun plain = Run("QZT_INSTALL_DIR='" + m_folder + "'", args, 1);
        ASSERT_EQ(plain.m_iExitCode, 0) << plain.m_err;
        EXPECT_EQ(plain.m_err, "");
        const std::vector<int> a = DrawCounts(shadowed.m_out), b = DrawCounts(plain.m_out);
        ASSERT_EQ(a.size(), 7u) << shadowed.m_out;
        ASSERT_EQ(b.size(), 7u) << plain.m_out;
        // The last two seconds: the zone plays. Its own geometry and its shadow pass draw the
        // same each frame; the procedural models (effects, markers, the HUD's shapes and text)
        // come and go with play, the same way in both fixed-step runs, so the shadow pass's
        // share stays nearly constant.
        EXPECT_NEAR(a[5] - b[5], a[6] - b[6], 3);
        EXPECT_GT(b[6], 4) << "the zone is drawn at quality 0 too";
        EXPECT_GT(a[6], b[6]) << "by the shadow pass's draws";
    }
}
