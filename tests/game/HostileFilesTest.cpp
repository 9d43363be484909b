// The headless program against hostile files and command lines: strange save and settings
// files never lose a game or block, a damaged archive and a refused zone say why on
// standard error (and in the log file), and cut or unknown command lines are reported.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "game/save/SaveImage.h"
#include "support/ProgramRun.h"

namespace
{
// Runs the headless program on files and command lines built to upset it, and judges each run from
// outside: by exit code, by the text on standard output and standard error, by the time taken and
// by what is left on the disk. SetUp gives a test its own CProgram, and the fixture's paths lie in
// that object's scratch folder. A test plants its file first, then calls Run and reads the
// SProgramRun it returns. Tests that damage game data work on a copy of the data folder and call
// SetData before Run, so the data at QZT_DATA_DIR stays whole for the other tests.
class HostileFiles : public ::testing::Test
{
  protected:
    // A fatal failure in here keeps googletest from running the test's body, so the tests use
    // m_program without checking it.
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_program = std::make_unique<CProgram>(QZT_EXE, QZT_DATA_DIR, info->name());
        ASSERT_TRUE(m_program->IsReady());
        ASSERT_TRUE(Folder().Write("install/placeholder", ""));
    }
    const CScratchFolder& Folder() const { return m_program->Folder(); }
    std::string SavePath() const { return Folder().Path("install/SavesDir/game.sav"); }
    std::string SettingsPath() const { return Folder().Path("install/Settings/graphics_options.xml"); }

    // A game.sav made by the program itself (so its owner is the platform's user), with
    // one saved game in slot 0.
    std::string MakeSaveWithOneGame()
    {
        // EXPECT and not ASSERT from here on: the ASSERT macros return without a value, which a
        // method returning a string cannot do.
        const SProgramRun run = m_program->Run("--fixed-step --seconds 1 --exec \"saveloadProcess 2 4\"");
        EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
        std::string bytes = ReadWholeFile(SavePath());
        EXPECT_EQ(bytes.size(), size_t(kSaveImageSize));
        // Gives the cast below a whole image to work on even when the size check above has failed
        // and the file was shorter.
        bytes.resize(kSaveImageSize);
        // The image is a view into the string's own bytes, so the name and the touch land in what
        // is written back and returned.
        SSaveImage& image = *reinterpret_cast<SSaveImage*>(bytes.data());
        saveimage::SetSlotName(image, 0, "the first game");
        EXPECT_TRUE(saveimage::TouchSlot(image, 0));
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // caller starts the next run.
        std::ofstream(SavePath(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return bytes;
    }

    // Null until SetUp; Folder() and the two path methods go through it.
    std::unique_ptr<CProgram> m_program;
};

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST_F(HostileFiles, SaveCommandsBeforeTheReadLoseNoGame)
{
    // The exact bytes on the disk, to hold the file against after each run.
    const std::string before = MakeSaveWithOneGame();
    // Slot 0 has the named game, slot 1 was given none: the command must leave the file alone for
    // both.
    for (const char* slot : {"0", "1"})
    {
        SCOPED_TRACE(slot);
        const SProgramRun run =
            m_program->Run(std::string("--fixed-step --seconds 1 --exec \"saveloadProcess 4 "
                                       "4;saveloadChooseFile ") +
                           slot + "\"");
        EXPECT_EQ(run.m_iExitCode, 0);
        EXPECT_TRUE(Has(run.m_err,
                        "qzt: CSaveLoad2::ChooseFile(" + std::string(slot) + "): no save chooser is shown"))
            << run.m_err;
        EXPECT_TRUE(ReadWholeFile(SavePath()) == before); // not printed: 3 MB
        EXPECT_FALSE(std::ifstream(SavePath() + ".bak").good());
    }
    // The log file in the user data folder holds the same lines.
    EXPECT_TRUE(Has(ReadWholeFile(Folder().Path("qzt.log")), "no save chooser is shown"));
}

TEST_F(HostileFiles, StrangeSaveFilesAreRefusedWithoutBlocking)
{
    struct SCase
    {
        const char* m_pszWhat;
        // The lambdas capture nothing, so they convert to plain function pointers; each puts its
        // strange file at the path and tells whether that worked.
        bool (*m_make)(const std::string& path);
        // A piece of the line expected on standard error. It also picks the checks further down,
        // so its wording matters there. The last case's "not a save" is 10 characters, hence
        // "holds 10 bytes".
        const char* m_pszReport;
    } cases[] = {
        {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
         "not a regular file"},
        {"link to an endless device",
         [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; },
         "not a regular file"},
        {"2 GiB file",
         [](const std::string& path)
         {
             // The text is written and closed first; truncate then stretches the file to 2 * 2^30
             // = 2147483648 bytes, the added part reading as zeros. The shift is done in off_t
             // because the result is one more than a 32-bit int holds.
             std::ofstream(path, std::ios::binary) << "damaged";
             return truncate(path.c_str(), off_t(2) << 30) == 0;
         },
         "more than a copy kept aside may"},
        {"damaged file", [](const std::string& path) { return bool(std::ofstream(path) << "not a save"); },
         "holds 10 bytes"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // Clears the last case's save and any copies beside it. The placeholder then brings the
        // folder back, since mkfifo, symlink and ofstream do not create a missing parent folder.
        Folder().Remove("install/SavesDir");
        ASSERT_TRUE(Folder().Write("install/SavesDir/placeholder", ""));
        ASSERT_TRUE(c.m_make(SavePath()));
        const SProgramRun run = m_program->Run("--fixed-step --seconds 1 --exec \"saveloadProcess 2 4\"");
        EXPECT_EQ(run.m_iExitCode, 0) << run.m_err;
        EXPECT_TRUE(Has(run.m_err, c.m_pszReport)) << run.m_err;
        // lstat looks at the link itself and does not follow it to the device.
        struct stat info;
        ASSERT_EQ(lstat(SavePath().c_str(), &info), 0);
        // True for the FIFO and the link, whose report is "not a regular file". The next branch
        // knows the 2 GiB case by the first character of its name, so renaming that case would
        // send it to the wrong checks.
        if (Has(c.m_pszReport, "regular"))
        {
            EXPECT_TRUE(Has(run.m_err, "qzt: load failed: ")) << run.m_err;
            EXPECT_FALSE(S_ISREG(info.st_mode)); // left as it was
            EXPECT_FALSE(std::ifstream(SavePath() + ".1.bak").good());
        }
        else if (c.m_pszWhat[0] == '2')
        {
            // Too large to keep aside whole: left as it is, never replaced by less.
            EXPECT_EQ(info.st_size, off_t(2) << 30);
            EXPECT_FALSE(std::ifstream(SavePath() + ".1.bak").good());
        }
        else
        {
            // Kept aside whole, then replaced by a sound file.
            EXPECT_EQ(ReadWholeFile(SavePath() + ".1.bak"), "not a save");
            EXPECT_TRUE(Has(run.m_err, "is kept aside as")) << run.m_err;
            EXPECT_EQ(ReadWholeFile(SavePath()).size(), size_t(kSaveImageSize));
        }
    }
}

TEST_F(HostileFiles, StrangeGraphicsSettingsFilesDoNotStallStartUp)
{
    // The plain run's time is the yardstick for the large file below, so a slow machine slows both
    // sides of the comparison.
    const SProgramRun normal = m_program->Run("--fixed-step --seconds 1");
    ASSERT_EQ(normal.m_iExitCode, 0) << normal.m_err;

    std::string attributes = "<GraphicsOptions Version=\"1\" Width=\"640\"";
    // Each attribute takes 6 characters and its digits, about 2.3 million bytes in all and well
    // over 1 MiB. The numbers keep the names distinct, as XML allows no attribute twice in one
    // element.
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    attributes += "/>";
    ASSERT_TRUE(Folder().Write("install/Settings/graphics_options.xml", attributes));
    const SProgramRun large = m_program->Run("--fixed-step --seconds 1");
    EXPECT_EQ(large.m_iExitCode, 0);
    EXPECT_LT(large.m_dSeconds, normal.m_dSeconds + 1.0);
    EXPECT_TRUE(Has(large.m_err, "graphics_options.xml\" is larger than 1 MiB")) << large.m_err;
    EXPECT_TRUE(std::ifstream(SettingsPath() + ".bak").good());

    // mkfifo fails on a name that exists, so whatever the last run left there has to go first.
    Folder().Remove("install/Settings/graphics_options.xml");
    ASSERT_EQ(mkfifo(SettingsPath().c_str(), 0644), 0);
    const SProgramRun fifo = m_program->Run("--fixed-step --seconds 1");
    EXPECT_EQ(fifo.m_iExitCode, 0);
    // The one-second line on standard output shows that the run got past reading the settings.
    EXPECT_TRUE(Has(fifo.m_out, "qzt: 1s ")) << fifo.m_out;
    EXPECT_TRUE(Has(fifo.m_err, "not a regular file; the defaults apply")) << fifo.m_err;
}

TEST_F(HostileFiles, ADamagedArchiveNamesTheZoneAndTheFile)
{
    const std::string data = Folder().Path("data");
    ASSERT_EQ(std::system(("cp -r '" QZT_DATA_DIR "' '" + data + "'").c_str()), 0);
    {
        // Opened for reading and writing, the file is not emptied: only its first 8 bytes change
        // and its length stays. The block closes the stream before the program reads the archive.
        std::fstream maps(data + "/maps.bin", std::ios::in | std::ios::out | std::ios::binary);
        maps.write("DAMAGED!", 8);
    }
    m_program->SetData(data);
    const SProgramRun run = m_program->Run("--fixed-step --seconds 2 --exec \"loadmap demo_zone\"");
    EXPECT_EQ(run.m_iExitCode, 0);
    // No zone is playing at the end, yet the exit code is 0: the failed load does not end the
    // program.
    EXPECT_TRUE(Has(run.m_out, "zone=-")) << run.m_out;
    EXPECT_TRUE(Has(run.m_err, "maps.bin\" is damaged")) << run.m_err;
    EXPECT_TRUE(Has(run.m_err, "qzt: CMap: zone \"demo_zone\" not loaded: its scene \"maps/demo_zone.igb\""))
        << run.m_err;
}

// A damaged additional-content archive is said and left out: the additional-content road
// plays on to the team menu, where the outfit whose body is gone is still put on.
TEST_F(HostileFiles, ADamagedAdditionalContentArchiveIsSaidAndLeftOut)
{
    struct SCase
    {
        const char* m_pWhat;
        bool m_bEndRecord; // damage the end record, else the central directory
        const char* m_pSaid;
    };
    const SCase cases[] = {
        {"end record", true, "zip archive \"zip\\qzt_dlc.zip\" is damaged: its end record does not read"},
        {"directory", false, "CFileMgr: zip archive \"zip\\qzt_dlc.zip\" is damaged"},
    };
    const std::string data = Folder().Path("data");
    ASSERT_EQ(std::system(("cp -r '" QZT_DATA_DIR "' '" + data + "'").c_str()), 0);
    const std::string zip = data + "/zip/qzt_dlc.zip";
    const std::string good = ReadWholeFile(zip);
    // Keeps the subtraction of 22 below from wrapping round.
    ASSERT_GT(good.size(), 22u);
    m_program->SetData(data);
    for (const SCase& c : cases)
    {
        // Starts from the good bytes each time, so a case carries only its own damage.
        std::string bytes = good;
        // A zip's end record is 22 bytes long when the archive has no comment, so it starts that
        // far from the end.
        const size_t end = bytes.size() - 22;
        // The directory's offset is stored low byte first at byte 16 of the end record: 34 12 01
        // in hex gives 0x011234, or 70196. Three bytes are enough while the directory starts below
        // 16 MiB. The uint8_t casts stop a negative char from setting the high bits.
        const size_t directory = size_t(uint8_t(bytes[end + 16])) | size_t(uint8_t(bytes[end + 17])) << 8 |
                                 size_t(uint8_t(bytes[end + 18])) << 16;
        // Four bytes replace four, so the signature is spoilt and nothing after it moves.
        bytes.replace(c.m_bEndRecord ? end : directory, 4, "BAD!");
        std::ofstream(zip, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        const SProgramRun run = m_program->Run("--fixed-step --seconds 66 --input '" QZT_SOURCE_DIR
                                               "/tests/game/input/playthrough/screens_dlc.txt'");
        EXPECT_EQ(run.m_iExitCode, 0) << c.m_pWhat << "\n" << run.m_err;
        EXPECT_TRUE(Has(run.m_err, c.m_pSaid)) << c.m_pWhat << "\n" << run.m_err;
        EXPECT_TRUE(Has(run.m_out, "menu=team")) << c.m_pWhat;
    }
}

TEST_F(HostileFiles, CutAndUnknownCommandLinesAreReported)
{
    // The command and its semicolon are 18 characters, and 282 spaces make 300. The 127 that are
    // kept still hold the whole command.
    const std::string longLine = "loadmap demo_zone;" + std::string(282, ' ');
    const SProgramRun cut = m_program->Run("--fixed-step --seconds 1 --exec \"" + longLine + "\"");
    EXPECT_EQ(cut.m_iExitCode, 0);
    EXPECT_TRUE(Has(cut.m_err, "qzt: CCommand::Queue(): line of 300 characters cut to its first 127"))
        << cut.m_err;

    // The unknown command comes first, so a zone in the output would mean that the rest of the
    // line had run.
    const SProgramRun unknown =
        m_program->Run("--fixed-step --seconds 1 --exec \"nosuchcommand 1;loadmap demo_zone\"");
    EXPECT_EQ(unknown.m_iExitCode, 0);
    EXPECT_TRUE(Has(unknown.m_err, "qzt: CCommand::Execute(): unknown command \"nosuchcommand\""))
        << unknown.m_err;
    EXPECT_TRUE(Has(unknown.m_out, "zone=-")) << unknown.m_out; // the rest of the line did not run
}

// Hostile files and settings where the game reads them: each run ends as it should, soon,
// with one line naming the file and the reason; nothing waits on a FIFO or a device.
TEST_F(HostileFiles, StrangeDataAndSettingsFilesAreRefusedWithALine)
{
    const std::string data = Folder().Path("data");
    // Lies beside the data folder and not in it, so it outlasts the removal of that folder before
    // each case.
    const std::string fifo = Folder().Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The numbers in the reports follow from the shell lines: 200M is 200 * 1048576 = 209715200
    // bytes, "XXXXdamaged" is 11 bytes, and the third line written to build.ini is the one without
    // an equals sign.
    struct SCase
    {
        const char* m_pszWhat;
        const char* m_pszMake; // a shell line run in the copied data folder ("" for none)
        // A string and not a pointer, because one case puts the FIFO's path together at run time.
        std::string m_env;
        const char* m_pszArgs;
        // 3 where the platform settings cannot be read, which ends the run; 0 where the program
        // goes on without the refused file.
        int m_iExit;
        const char* m_pszReport;
    } cases[] = {
        {"a loose font table that is a FIFO",
         "qztpack extract ui.bin ui && rm ui.bin ui/fonts/fonts_pc_*.xmlb && mkfifo "
         "ui/fonts/fonts_pc_hd.xmlb "
         "ui/fonts/fonts_pc_fhd.xmlb",
         "", "", 0, ".xmlb\" not a regular file; it is not read"},
        {"a 200 MB loose font table",
         "qztpack extract ui.bin ui && rm ui.bin && truncate -s 200M ui/fonts/fonts_pc_hd.xmlb "
         "ui/fonts/fonts_pc_fhd.xmlb",
         "", "", 0, ".xmlb\" has 209715200 bytes, more than a data file may have"},
        {"a sound file that is a FIFO",
         "rm sounds/eng/x/_/x_common.pak/ashblade_hum.fsb && mkfifo "
         "sounds/eng/x/_/x_common.pak/ashblade_hum.fsb",
         "", "--exec \"newgame 1\"", 0, "ashblade_hum.fsb\" is not a regular file; it is not listed"},
        {"a folder in place of a sound file",
         "rm sounds/eng/x/_/x_common.pak/ashblade_hum.fsb && mkdir "
         "sounds/eng/x/_/x_common.pak/ashblade_hum.fsb",
         "", "--exec \"newgame 1\"", 0, "ashblade_hum.fsb\" is a folder, not a sound file; it is not listed"},
        {"a script cut mid-statement",
         "qztpack extract scripts.bin scripts && rm scripts.bin && printf 'setGameVar(\"cut' >> "
         "scripts/menus/new_game.py",
         "", "--exec \"newgame 1\"", 0, "cannot be read: it ends inside a quoted text"},
        {"a damaged sound info file", "printf 'XXXXdamaged' > sounds/eng/x/_/x_common.pak/ashblade_hum.sis",
         "", "--seconds 6 --exec \"newgame 1\"", 0, "ashblade_hum.sis\" is damaged (11 bytes, no info header)"},
        {"an archive cut short", "head -c 3000 scripts.bin > cut && mv cut scripts.bin", "",
         "--exec \"newgame 1\"", 0, "scripts.bin\" is cut short: "},
        {"an archive that is a FIFO", "rm maps.bin && mkfifo maps.bin", "", "--exec \"loadmap demo_zone\"", 0,
         "maps.bin\" is not a regular file; the folder's files are looked for on the disk"},
        {"an endless device as the platform settings", "", "QZT_STEAM_SETTINGS=/dev/zero", "", 3,
         "cannot read the platform settings file /dev/zero: not a regular file"},
        {"a FIFO as the platform settings", "", "QZT_STEAM_SETTINGS='" + fifo + "'", "", 3,
         "not a regular file"},
        {"a damaged build.ini", "printf '[BUILD]\\nbuild = normal\\nDefaultTextLanguage eng\\n' > build.ini",
         "", "", 0, "build.ini\" line 3 is not a [section] or a key = value line"},
        {"runscript of an absolute path", "", "", "--exec \"runscript /etc/passwd\"", 0,
         "not loaded: the name is not a path inside the data folder"},
        {"setviewimage out of the data", "", "", "--exec \"setviewimage ../x\"", 0,
         "setviewimage: \"../x\" is not a path inside the data folder"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // Without this, cp -r would put the new copy inside the existing folder and the last
        // case's damage would still be in place.
        Folder().Remove("data");
        ASSERT_EQ(std::system(("cp -r '" QZT_DATA_DIR "' '" + data + "'").c_str()), 0);
        if (c.m_pszMake[0])
        {
            // Swaps the 7 letters of "qztpack" for the quoted path of the built tool: "qztpack
            // extract ui.bin ui" becomes "'<path>' extract ui.bin ui". Only the start of the line
            // is replaced, and the result is used only for lines that begin with q, so another
            // command with that first letter would be cut up.
            const std::string make = std::string(c.m_pszMake).replace(0, 7, "'" QZT_QZTPACK "'");
            const std::string line = "cd '" + data + "' && " + (c.m_pszMake[0] == 'q' ? make : c.m_pszMake);
            // The steps are joined by &&, so one that fails stops the line and shows up here,
            // before the program runs on half-prepared data.
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        }
        m_program->SetData(data);
        const SProgramRun run =
            m_program->Run(std::string("--fixed-step --seconds 2 ") + c.m_pszArgs, c.m_env);
        EXPECT_EQ(run.m_iExitCode, c.m_iExit) << run.m_err;
        EXPECT_TRUE(Has(run.m_err, c.m_pszReport)) << run.m_err;
        // Opening a FIFO for reading normally waits until someone writes to it, and no one does
        // here; a run that waited would break this limit.
        EXPECT_LT(run.m_dSeconds, ScaledSeconds(30.0));
    }
}

TEST_F(HostileFiles, EveryExecOptionRunsOrTheRunIsRefused)
{
    // The zone comes from the second option, so seeing it shows that a later --exec does not get
    // lost behind the first.
    const SProgramRun two =
        m_program->Run("--fixed-step --seconds 1 --exec \"builddefaultteam\" --exec \"loadmap demo_zone\"");
    EXPECT_EQ(two.m_iExitCode, 0) << two.m_err;
    EXPECT_TRUE(Has(two.m_out, "zone=demo_zone ")) << two.m_out;
    std::string many = "--fixed-step --seconds 1";
    // Two thousand (a shell line holds no more than 128 KB; the program takes any number).
    for (int i = 0; i < 2000; ++i)
        many += " --exec \"set a " + std::to_string(i) + "\"";
    // The commands alone come to 18890 characters, far over the 1023 allowed, while the whole line
    // of about 39000 still fits the shell's limit.
    const SProgramRun refused = m_program->Run(many);
    // Its own exit code, apart from the 3 of unreadable platform settings.
    EXPECT_EQ(refused.m_iExitCode, 2);
    EXPECT_TRUE(Has(refused.m_err, "qzt: the --exec lines take more than 1023 characters")) << refused.m_err;
}
