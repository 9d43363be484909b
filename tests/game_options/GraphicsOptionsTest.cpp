// The graphics settings file: what each file reads as, the round trip, damaged files,
// and stepping through modes and quality levels.
#include "game/options/GraphicsOptions.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Gap::Display::igDisplayMode;

namespace
{
// Gives each test a scratch install folder and a fixed desktop, so the expected defaults do not
// depend on the machine.
class GraphicsOptionsFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("QZT_DESKTOP", "1600x900@75", 1);
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // unusable folder.
        ASSERT_TRUE(m_scratch.IsValid());
        m_folder = m_scratch.Path();
        // The member was constructed before SetUp set the variable, so it is replaced by an object
        // that has seen the test desktop.
        m_options = CGraphicsOptions(); // with the test desktop
        ASSERT_TRUE(m_options.SetInstallFolder(m_folder.c_str()));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, and the tests without this fixture expect
        // other defaults.
        unsetenv("QZT_DESKTOP");
    }
    std::string Path() const { return m_folder + "/Settings/graphics_options.xml"; }
    void WriteFile(const std::string& text)
    {
        // The stream below does not create folders. The result is ignored because the folder
        // already exists from the second call on.
        mkdir((m_folder + "/Settings").c_str(), 0777);
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a following Read. Older content is replaced.
        std::ofstream(Path()) << text;
    }
    std::string ReadFile() const
    {
        // A missing file gives an empty string, so a search in the result then fails instead of
        // the helper.
        std::ifstream in(Path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    CScratchFolder m_scratch{"qzt-options"};
    std::string m_folder;
    CGraphicsOptions m_options;
};

// One row of the table: the attributes to write and the seven values expected after reading them.
struct SFileCase
{
    const char* m_name;
    const char* m_attributes; // inside <GraphicsOptions ...>
    // The rows are initialised by position, so a change in the order of these fields has to be
    // made in every row too.
    int32_t m_width, m_height, m_quality, m_fullscreen, m_numerator, m_denominator, m_vsync;
};

// Defaults under the test desktop: 1600 x 900 at 75 Hz, full screen, vsync, quality 2.
const SFileCase kFileCases[] = {
    {"all values",
     R"(Version="1" Width="1280" Height="720" Quality="1" Fullscreen="TRUE" )"
     R"(RefreshRate_Numerator="60000" RefreshRate_Denominator="1001" VSync="true")",
     1280, 720, 1, 1, 60000, 1001, 1},
    {"version 2 ignored",
     R"(Version="2" Width="1280" Height="720" Quality="0" Fullscreen="false" VSync="false")", 1600, 900, 2, 1,
     75, 1, 1},
    {"no version ignored", R"(Width="1280" Height="720")", 1600, 900, 2, 1, 75, 1, 1},
    {"quality 7 reads as 2", R"(Version="1" Quality="7" Fullscreen="true" VSync="true")", 1600, 900, 2, 1, 75,
     1, 1},
    {"quality -3 reads as 0", R"(Version="1" Quality="-3" Fullscreen="true" VSync="true")", 1600, 900, 0, 1,
     75, 1, 1},
    {"missing switches are off", R"(Version="1" Width="800" Height="600")", 800, 600, 2, 0, 75, 1, 0},
    {"denominator 0 falls back",
     R"(Version="1" RefreshRate_Numerator="60" RefreshRate_Denominator="0" )"
     R"(Fullscreen="true" VSync="true")",
     1600, 900, 2, 1, 75, 1, 1},
    {"size 0 falls back", R"(Version="1" Width="0" Height="720" Fullscreen="true" VSync="true")", 1600, 900,
     2, 1, 75, 1, 1},
    {"negative size falls back", R"(Version="1" Width="1280" Height="-720" Fullscreen="true" VSync="true")",
     1600, 900, 2, 1, 75, 1, 1},
    {"huge numbers saturate and fall back",
     R"(Version="1" Width="99999999999" Fullscreen="true" VSync="true")", 1600, 900, 2, 1, 75, 1, 1},
    {"text reads as 0", R"(Version="1" RefreshRate_Numerator="fast" Fullscreen="true" VSync="true")", 1600,
     900, 2, 1, 75, 1, 1},
};

TEST_F(GraphicsOptionsFile, ReadsEachFileAsTheTableSays)
{
    for (const SFileCase& c : kFileCases)
    {
        SCOPED_TRACE(c.m_name);
        // A new object for each row starts from the desktop defaults, so values read for one row
        // cannot pass for the next.
        CGraphicsOptions options;
        options.SetInstallFolder(m_folder.c_str());
        WriteFile(std::string("<?xml version=\"1.0\"?><GraphicsOptions ") + c.m_attributes + "/>");
        options.Read();
        EXPECT_EQ(options.m_iWidth, c.m_width);
        EXPECT_EQ(options.m_iHeight, c.m_height);
        EXPECT_EQ(options.m_iQuality, c.m_quality);
        // Reading sets the start quality as well, to the same clamped value: a file with 7 gives 2
        // in both fields.
        EXPECT_EQ(options.m_iStartQuality, c.m_quality);
        EXPECT_EQ(options.m_iFullscreen, c.m_fullscreen);
        EXPECT_EQ(options.m_iRefreshNumerator, c.m_numerator);
        EXPECT_EQ(options.m_iRefreshDenominator, c.m_denominator);
        EXPECT_EQ(options.m_iVSync, c.m_vsync);
    }
}

TEST_F(GraphicsOptionsFile, DamagedOrMissingFilesLeaveTheDefaults)
{
    // Three kinds of damage: text that is not XML, an empty file, and a declaration with no root
    // element.
    const char* damaged[] = {"this is not xml <", "", "<?xml version=\"1.0\"?>"};
    for (const char* text : damaged)
    {
        SCOPED_TRACE(text);
        CGraphicsOptions options;
        options.SetInstallFolder(m_folder.c_str());
        WriteFile(text);
        options.Read();
        EXPECT_EQ(options.m_iWidth, 1600);
        EXPECT_EQ(options.m_iRefreshNumerator, 75);
        EXPECT_EQ(options.m_iFullscreen, 1);
        EXPECT_EQ(options.m_iVSync, 1);
    }
    // The root's name is not checked, but a wrong root still needs "Version" 1.
    CGraphicsOptions wrongRoot;
    wrongRoot.SetInstallFolder(m_folder.c_str());
    // A width of 640 would show if the file were accepted; with no Version attribute the desktop's
    // 1600 stays.
    WriteFile("<Other Width=\"640\"/>");
    wrongRoot.Read();
    EXPECT_EQ(wrongRoot.m_iWidth, 1600);

    unlink(Path().c_str());
    CGraphicsOptions missing;
    missing.SetInstallFolder(m_folder.c_str());
    missing.Read();
    EXPECT_EQ(missing.m_iHeight, 900);
}

// Files no settings writer makes: read in time linear in their size (or not at all), the
// defaults apply, and a file that was read but refused is kept aside.
TEST_F(GraphicsOptionsFile, HostileFilesAreRefusedQuicklyAndKeptAside)
{
    // The names a0, a1 and so on are all different, as XML requires within one element. A parser
    // that compares each name with those before it needs about 800 million comparisons for 40,000
    // attributes. Version and Width are valid, so a width of 1600 afterwards means the file was
    // refused.
    auto attributes = [](int count)
    {
        std::string text = "<GraphicsOptions Version=\"1\" Width=\"640\"";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        // The rows come to 2,288,932 bytes for 200,000 attributes and 428,932 for 40,000.
        return text + "/>";
    };
    struct SCase
    {
        const char* m_pszWhat;
        std::string m_text; // written as the file, unless m_bFifo
        bool m_bFifo;
        bool m_bKeptAside;
    } cases[] = {
        {"200,000 attributes (over the size limit)", attributes(200000), false, true},
        {"40,000 attributes (within the size limit)", attributes(40000), false, true},
        {"FIFO", "", true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // The previous case left a file behind, on which mkfifo would fail, and perhaps a .bak,
        // which would answer for this case. Both are removed first.
        unlink(Path().c_str());
        unlink((Path() + ".bak").c_str());
        if (c.m_bFifo)
        {
            mkdir((m_folder + "/Settings").c_str(), 0777);
            // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
            // plain open in Read would hang the test.
            ASSERT_EQ(mkfifo(Path().c_str(), 0644), 0);
        }
        else
            WriteFile(c.m_text);
        CGraphicsOptions options;
        options.SetInstallFolder(m_folder.c_str());
        // The steady clock does not jump when the system time is set, so the measured span is that
        // of Read alone.
        const auto start = std::chrono::steady_clock::now();
        options.Read();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
        EXPECT_EQ(options.m_iWidth, 1600);
        struct stat info;
        // stat returns 0 when the file exists, so this checks both ways: a .bak where one is
        // expected and none for the FIFO.
        EXPECT_EQ(stat((Path() + ".bak").c_str(), &info) == 0, c.m_bKeptAside);
        if (c.m_bKeptAside)
        {
            // The equal size shows that the whole refused file was kept, not a shortened copy.
            EXPECT_EQ(size_t(info.st_size), c.m_text.size());
        }
        // The next write makes a sound file in its place.
        EXPECT_TRUE(options.Write());
        CGraphicsOptions again;
        again.SetInstallFolder(m_folder.c_str());
        again.Read();
        EXPECT_EQ(again.m_iWidth, 1600);
        EXPECT_EQ(again.m_iRefreshNumerator, 75);
    }
}

TEST_F(GraphicsOptionsFile, WriteThenReadGivesTheSameRecord)
{
    // All seven values differ from the test desktop's defaults, so the comparison after reading
    // cannot succeed on defaults.
    m_options.m_iWidth = 1280;
    m_options.m_iHeight = 720;
    m_options.m_iQuality = 1;
    m_options.m_iFullscreen = 0;
    m_options.m_iRefreshNumerator = 60000;
    m_options.m_iRefreshDenominator = 1001;
    m_options.m_iVSync = 0;
    // The fields were set directly and not through a stepping method, so the flag is raised by
    // hand to see Write clear it.
    m_options.m_bChanged = true;
    ASSERT_TRUE(m_options.Write());
    EXPECT_FALSE(m_options.m_bChanged);
    // No file with the .tmp suffix may stay beside the settings after a successful write.
    EXPECT_EQ(access((Path() + ".tmp").c_str(), F_OK), -1);

    std::string text = ReadFile();
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with".
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>", 0), 0u) << text;
    // The element is compared as one string, which fixes the attribute order and the lower-case
    // switches; the reader also takes "TRUE".
    EXPECT_NE(
        text.find(R"(<GraphicsOptions Version="1" Width="1280" Height="720" Quality="1" Fullscreen="false" )"
                  R"(RefreshRate_Numerator="60000" RefreshRate_Denominator="1001" VSync="false"/>)"),
        std::string::npos)
        << text;

    CGraphicsOptions read;
    read.SetInstallFolder(m_folder.c_str());
    read.Read();
    EXPECT_EQ(read.m_iWidth, 1280);
    EXPECT_EQ(read.m_iHeight, 720);
    EXPECT_EQ(read.m_iQuality, 1);
    EXPECT_EQ(read.m_iStartQuality, 1);
    EXPECT_EQ(read.m_iFullscreen, 0);
    EXPECT_EQ(read.m_iRefreshNumerator, 60000);
    EXPECT_EQ(read.m_iRefreshDenominator, 1001);
    EXPECT_EQ(read.m_iVSync, 0);
}

TEST_F(GraphicsOptionsFile, WithoutAnInstallFolderNothingIsReadOrWritten)
{
    WriteFile(R"(<GraphicsOptions Version="1" Width="640"/>)");
    // An empty path takes back the folder that SetUp set, while the file written above stays on
    // disk.
    m_options.SetInstallFolder("");
    m_options.m_bChanged = true;
    EXPECT_FALSE(m_options.Write());
    // The flag is cleared even though Write failed, so a clear flag does not prove that the
    // settings reached the disk.
    EXPECT_FALSE(m_options.m_bChanged);
    m_options.Read();
    EXPECT_EQ(m_options.m_iWidth, 1600);
    // The old text is still there, so the failed Write did not touch the file, and the 1600 above
    // shows that Read did not use it.
    EXPECT_NE(ReadFile().find("640"), std::string::npos);
}

// A plain TEST, since the fixture would set the desktop variable that has to be absent here.
TEST(GraphicsOptionsDefaults, ComeFromTheDesktopElse1080p60)
{
    unsetenv("QZT_DESKTOP");
    CGraphicsOptions none;
    EXPECT_EQ(none.m_iWidth, 1920);
    EXPECT_EQ(none.m_iHeight, 1080);
    EXPECT_EQ(none.m_iRefreshNumerator, 60);
    EXPECT_EQ(none.m_iRefreshDenominator, 1);
    // Buffer size and anisotropy follow the quality: 1024 and 16 at the default of 2, 512 and 8 at
    // 1.
    EXPECT_EQ(none.GetBufferSizeForQuality(), 1024);
    EXPECT_EQ(none.GetMaxAnisotropy(), 16);
}

// 1280 x 720 at 60, 1920 x 1080 at 59.94, 1920 x 1080 at 60.
const igDisplayMode kModes[] = {{1280, 720, 60, 1}, {1920, 1080, 60000, 1001}, {1920, 1080, 60, 1}};

// Sets the index and the copied mode values together so that they agree. The changed flag stays
// clear, so a flag seen later comes from the step under test. The index must lie inside kModes.
CGraphicsOptions OnMode(int32_t index)
{
    CGraphicsOptions options;
    options.m_iModeIndex = index;
    options.m_iWidth = kModes[index].m_width;
    options.m_iHeight = kModes[index].m_height;
    options.m_iRefreshNumerator = kModes[index].m_refreshNumerator;
    options.m_iRefreshDenominator = kModes[index].m_refreshDenominator;
    return options;
}

TEST(GraphicsOptionsModes, RatesThatRoundAlikeCountAsOne)
{
    // 60000 / 1001 is about 59.94, which rounds to 60.
    EXPECT_TRUE(CGraphicsOptions::SameRefreshRate(60000, 1001, 60, 1));
    EXPECT_FALSE(CGraphicsOptions::SameRefreshRate(50, 1, 60, 1));
    EXPECT_TRUE(CGraphicsOptions::SameRefreshRate(60, 0, 60, 1)); // no division by zero

    CGraphicsOptions options = OnMode(2);
    // Entry 1 has the same size as entry 2 and a rate that rounds alike, so the step passes over
    // it and lands on entry 0.
    options.PreviousMode(kModes, 3);
    EXPECT_EQ(options.m_iModeIndex, 0);
    EXPECT_EQ(options.m_iWidth, 1280);
    EXPECT_TRUE(options.m_bChanged);

    // From 1280 x 720 the next different mode is the first 1080 entry.
    options.NextMode(kModes, 3);
    EXPECT_EQ(options.m_iModeIndex, 1);
    // The 1001 shows that the rate was copied from entry 1 and not from entry 2, which counts as
    // the same mode.
    EXPECT_EQ(options.m_iRefreshDenominator, 1001);
}

TEST(GraphicsOptionsModes, StepsWrapAndStopWhereNothingDiffers)
{
    CGraphicsOptions last = OnMode(2);
    last.NextMode(kModes, 3); // continues with the first entry
    EXPECT_EQ(last.m_iModeIndex, 0);

    CGraphicsOptions middle = OnMode(1);
    middle.NextMode(kModes, 3); // the only later entry is the same mode
    // Entry 0 does differ, but a step from here does not go round to it; the wrap above started
    // from the last entry.
    EXPECT_EQ(middle.m_iModeIndex, 1);
    EXPECT_FALSE(middle.m_bChanged);

    CGraphicsOptions first = OnMode(0);
    first.PreviousMode(kModes, 3); // wraps to the last, takes the earliest of its run
    EXPECT_EQ(first.m_iModeIndex, 1);
    EXPECT_EQ(first.m_iWidth, 1920);

    CGraphicsOptions empty = OnMode(0);
    // The count decides, with a null list as well as with a real one: at 0 nothing is changed.
    empty.NextMode(nullptr, 0);
    empty.PreviousMode(kModes, 0);
    EXPECT_FALSE(empty.m_bChanged);
}

TEST(GraphicsOptionsModes, ReadBackFindsTheModeInUse)
{
    CGraphicsOptions options;
    options.ReadBackDisplayMode(kModes, 3, igDisplayMode{1920, 1080, 60, 1});
    EXPECT_EQ(options.m_iModeIndex, 2);
    options.ReadBackDisplayMode(kModes, 3, igDisplayMode{1920, 1080, 50, 1}); // size only: last match
    EXPECT_EQ(options.m_iModeIndex, 2);
    options.ReadBackDisplayMode(kModes, 3, igDisplayMode{800, 600, 60, 1}); // none: the first entry
    EXPECT_EQ(options.m_iModeIndex, 0);
    // The fallback takes over the first entry's size too, so the width becomes 1280 and not the
    // 800 that was asked for.
    EXPECT_EQ(options.m_iWidth, 1280);
    // Reading back the mode in use is not a change of the settings, so it leaves nothing to be
    // written.
    EXPECT_FALSE(options.m_bChanged);
}

TEST(GraphicsOptionsQuality, CyclesWithoutChangingTheStartQuality)
{
    CGraphicsOptions options;
    options.m_iStartQuality = 1;
    options.RaiseQuality();
    EXPECT_EQ(options.m_iQuality, 0); // 2 wraps to 0
    // Lowering wraps the other way, from 0 to 2, and the next step goes down to 1.
    options.LowerQuality();
    EXPECT_EQ(options.m_iQuality, 2);
    options.LowerQuality();
    EXPECT_EQ(options.m_iQuality, 1);
    EXPECT_EQ(options.m_iStartQuality, 1);
    EXPECT_EQ(options.GetBufferSizeForQuality(), 512);
    EXPECT_EQ(options.GetMaxAnisotropy(), 8);
    // The toggles return the new state, and both switches start on.
    EXPECT_FALSE(options.ToggleFullscreen());
    EXPECT_FALSE(options.ToggleVSync());
    EXPECT_TRUE(options.m_bChanged);
}
} // namespace
