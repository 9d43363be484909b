// A PC player's whole road by keyboard alone, in a real window on the virtual display: the
// program runs with the SDL window and no pad, its keys sent through `--input -` as the
// status lines show each screen; start screen, licence, main menu, new game, the zone, the
// pause menu's Save into a slot, its Quit to the main menu, the main menu's Load (the zone
// again), and the main menu's Quit, which ends the program with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
class KeyboardRoad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char folder[] = "/tmp/qzt_keyboard_road_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        ASSERT_EQ(mkdir((m_folder + "/Settings").c_str(), 0755), 0);
        // A 1280 x 720 window keeps the software drawing quick enough for real pacing.
        FILE* file = fopen((m_folder + "/Settings/graphics_options.xml").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs("<?xml version=\"1.0\"?><GraphicsOptions Version=\"1\" Width=\"1280\" Height=\"720\" "
              "Quality=\"1\" Fullscreen=\"false\" RefreshRate_Numerator=\"60\" "
              "RefreshRate_Denominator=\"1\" VSync=\"false\"/>",
              file);
        ASSERT_EQ(fclose(file), 0);
        m_out = m_folder + "/out";
        const std::string line = "env QZT_USER_DATA='" + m_folder + "' QZT_INSTALL_DIR='" + m_folder +
                                 "' '" QZT_EXE "' --data '" QZT_DATA_DIR
                                 "' --video sdl --audio null --input - >'" +
                                 m_out + "' 2>'" + m_folder + "/err'";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0)
        {
            dup2(fds[0], 0);
            close(fds[0]);
            close(fds[1]);
            // The shell's exec takes its place, so the program's exit code is the child's.
            const std::string exec = "exec " + line;
            execl("/bin/sh", "sh", "-c", exec.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        m_program = fdopen(fds[1], "w");
        ASSERT_NE(m_program, nullptr);
    }
    void TearDown() override
    {
        if (m_program) fclose(m_program);
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        const std::string remove = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(system(remove.c_str()), 0);
    }
    // The program's exit status once it ends by itself within the seconds; -1 when not.
    int WaitForExit(int seconds)
    {
        for (int i = 0; i < seconds * 10; ++i)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            Sleep(100);
        }
        return -1;
    }

    // The last status line printed so far ("" before the first).
    std::string LastStatus() const
    {
        std::string last;
        if (FILE* file = fopen(m_out.c_str(), "rb"))
        {
            char line[1024];
            while (fgets(line, sizeof(line), file))
                if (std::string(line).find("s frames=") != std::string::npos) last = line;
            fclose(file);
        }
        return last;
    }
    // Waits until the last status line holds every part; the screens are given a moment to
    // finish opening before a key is sent. False at the time limit.
    bool WaitFor(std::initializer_list<const char*> parts, int seconds = 60)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            const std::string status = LastStatus();
            bool all = !status.empty();
            for (const char* part : parts)
                all = all && status.find(part) != std::string::npos;
            if (all)
            {
                m_seen += status;
                Sleep(1200);
                return true;
            }
            Sleep(200);
        }
        ADD_FAILURE() << "no status line with " << *parts.begin() << "; the last: " << LastStatus();
        return false;
    }
    bool WaitForPopup(int seconds = 20)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            const std::string status = LastStatus();
            if (!status.empty() && status.find("popup=-") == std::string::npos)
            {
                m_seen += status;
                Sleep(1200);
                return true;
            }
            Sleep(200);
        }
        ADD_FAILURE() << "no popup; the last: " << LastStatus();
        return false;
    }
    // A key pressed and let go, as a player taps it (shorter than the menus' repeat delay).
    void Tap(const char* key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            fprintf(m_program, "0 key %s 1\n", key);
            fflush(m_program);
            Sleep(120);
            fprintf(m_program, "0 key %s 0\n", key);
            fflush(m_program);
            Sleep(700);
        }
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    bool SaveWritten() const
    {
        struct stat info = {};
        return stat((m_folder + "/SavesDir/game.sav").c_str(), &info) == 0 && info.st_size > 0;
    }

    std::string m_folder;
    std::string m_out;
    std::string m_seen;
    FILE* m_program = nullptr;
    pid_t m_pid = -1;
};
} // namespace

TEST_F(KeyboardRoad, StartToSaveQuitLoadAndQuitByKeysInAWindow)
{
    ASSERT_TRUE(WaitFor({"menu=start", "video=sdl"}, 120));
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=eula"}));
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=main"}));
    // New game, then the difficulty page's first answer.
    Tap("enter");
    Sleep(3000);
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=- zone=demo_zone", "popup=-"}, 120));

    // Pause, Save (five rows down), the chooser's new slot.
    Tap("escape");
    ASSERT_TRUE(WaitFor({"menu=pda"}));
    Tap("down", 5);
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=pda", "popup=1"})) << "Save opens the chooser";
    Tap("enter");
    for (int i = 0; i < 100 && !SaveWritten(); ++i)
        Sleep(200);
    EXPECT_TRUE(SaveWritten()) << "a slot written";
    ASSERT_TRUE(WaitFor({"menu=pda", "popup=-"}));

    // Quit (three rows further): the question's second answer leaves for the main menu.
    Tap("down", 3);
    Tap("enter");
    ASSERT_TRUE(WaitForPopup());
    Tap("down");
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=main zone=-"}));

    // Load (three rows down): the chooser's slot brings the zone back, with no question of
    // a game to drop.
    Tap("down", 3);
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=main", "popup=1"})) << "Load opens the chooser";
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=- zone=demo_zone", "popup=-"}, 120));

    // Quit to the main menu again, then the main menu's Quit and its leave answer.
    Tap("escape");
    ASSERT_TRUE(WaitFor({"menu=pda"}));
    Tap("down", 8);
    Tap("enter");
    ASSERT_TRUE(WaitForPopup());
    Tap("down");
    Tap("enter");
    ASSERT_TRUE(WaitFor({"menu=main zone=-"}));
    Tap("down", 4);
    Tap("enter");
    ASSERT_TRUE(WaitForPopup()) << "Quit asks";
    Tap("down");
    Tap("enter");
    // The program ends by itself, with exit code 0.
    EXPECT_EQ(WaitForExit(30), 0) << LastStatus();
    printf("%s", m_seen.c_str());
}
