// The program's sound output as a player starts it: chosen by engine.ini's "Audio" section
// or --audio, silent when headless, and heard through OpenAL Soft's wave-file device (the
// test's ALSOFT_CONF), whose file must carry the zone's sound. The runs go side by side,
// each with a user data folder, a copy of the program and a WAV file of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/WaveFile.h"

namespace
{
struct SRunCase
{
    const char* m_pszName;
    const char* m_pszEngineIni; // the data folder's engine.ini ("" for none)
    const char* m_pszArgs;
    int m_iExitCode;
    const char* m_pszAudio; // the status line's audio= ("" when the run is refused)
    const char* m_pszError; // a line standard error carries ("" for none)
    bool m_bHeard;          // the WAV file carries sound
};

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    sndpack::ReadBytes(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A data folder of links to the demo data's entries, with its own engine.ini.
bool MakeDataFolder(const std::string& folder, const std::string& engineIni)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& entry : std::filesystem::directory_iterator(QZT_DATA_DIR, error))
        if (entry.path().filename() != "engine.ini")
            std::filesystem::create_symlink(entry.path(), folder + "/" + entry.path().filename().string(),
                                            error);
    if (error) return false;
    if (engineIni.empty()) return true;
    FILE* file = std::fopen((folder + "/engine.ini").c_str(), "wb");
    if (!file) return false;
    std::fputs(engineIni.c_str(), file);
    return std::fclose(file) == 0;
}
} // namespace

TEST(AudioOutputProcess, TheChosenOutputPlaysTheZone)
{
    ASSERT_NE(std::getenv("ALSOFT_CONF"), nullptr) << "the test's OpenAL configuration is not set";
    CScratchFolder scratch("qzt-audio-run");
    ASSERT_TRUE(scratch.IsValid());
    const char* openal = "[Audio]\nbackend = openal\n";
    const std::vector<SRunCase> cases = {
        {"--audio openal", "", "--audio openal", 0, "openal", "", true},
        {"engine.ini openal", openal, "", 0, "openal", "", true},
        {"--audio null over engine.ini", openal, "--audio null", 0, "null", "", false},
        {"headless over both", openal, "--headless --audio openal", 0, "null", "", false},
        {"unknown engine.ini name", "[Audio]\nbackend = loud\n", "", 0, "null",
         "qzt: engine.ini: unknown sound output \"loud\" in \"Audio\", using \"null\"\n", false},
        {"unknown --audio name", "", "--audio loud", 2, "",
         "qzt: --audio takes \"null\" or \"openal\", not \"loud\"\n", false},
    };
    std::vector<pid_t> children;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string run = scratch.Path("run" + std::to_string(i));
        ASSERT_TRUE(MakeDataFolder(run + "/data", cases[i].m_pszEngineIni)) << cases[i].m_pszName;
        ASSERT_TRUE(std::filesystem::copy_file(QZT_EXE, run + "/qzt"));
        const std::string line = "env QZT_USER_DATA='" + run + "' QZT_WAVE_FILE='" + run + "/out.wav' '" +
                                 run + "/qzt' --data '" + run +
                                 "/data' --seconds 2 --exec 'loadmap demo_zone' " + cases[i].m_pszArgs +
                                 " >'" + run + "/out' 2>'" + run + "/err'";
        const pid_t pid = fork();
        if (pid == 0)
        {
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
    }
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const SRunCase& c = cases[i];
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        const std::string run = scratch.Path("run" + std::to_string(i));
        const std::string out = ReadText(run + "/out"), err = ReadText(run + "/err");
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.m_iExitCode) << c.m_pszName << "\n" << err;
        if (*c.m_pszAudio)
        {
            const int lines = Count(out, " audio=");
            EXPECT_GT(lines, 0) << c.m_pszName << "\n" << out;
            EXPECT_EQ(Count(out, std::string(" audio=") + c.m_pszAudio + "\n"), lines) << c.m_pszName << "\n"
                                                                                       << out;
        }
        if (*c.m_pszError)
        {
            EXPECT_EQ(Count(err, c.m_pszError), 1) << c.m_pszName << "\n" << err;
        }
        EXPECT_EQ(Count(err, "qzt:"), *c.m_pszError ? 1 : 0) << c.m_pszName << "\n" << err;
        SWave wave;
        const bool written = ReadWave(run + "/out.wav", wave);
        EXPECT_EQ(written, c.m_bHeard) << c.m_pszName;
        if (c.m_bHeard)
        {
            EXPECT_GT(wave.Frames(), size_t(wave.m_uRate)) << c.m_pszName << ": a second or more was written";
            EXPECT_GT(PeakLevel(wave), 0.01) << c.m_pszName << ": the zone is heard";
        }
    }
}
