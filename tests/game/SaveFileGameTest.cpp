// The save flow in the headless game: the boot load creates "game.sav" in the install
// folder, saving through the chooser stores the running game in a slot, and loading it
// back goes through the same prompts, all by script calls and popup choices.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Report.h"
#include "game/GameFixture.h"
#include "game/SaveSystemSupport.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "online/platform/SteamWrapper.h"
#include "support/ScratchFolder.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::string g_reports;
void Collect(const char* message)
{
    g_reports += message;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SaveFileGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(m_install.IsValid());
        setenv("QZT_INSTALL_DIR", m_install.Path().c_str(), 1);
        ASSERT_STREQ(GetSteamWrapper().GetInstallDir(), m_install.Path().c_str());
    }
    void TearDown() override
    {
        unsetenv("QZT_INSTALL_DIR");
        GameTest::TearDown();
    }
    // Frames until the save system is idle or waits on a chooser or confirmation.
    void RunSaveSystem() { ASSERT_TRUE(RunSaveSystemUntilPrompt(*this)); }
    void Pick(const char* command) { ASSERT_TRUE(GetPopupDialog().ChooseCommand(command)) << command; }
    const SSaveImage& OnDisk()
    {
        m_disk = ReadBytes(m_install.Path("SavesDir/game.sav"));
        EXPECT_EQ(m_disk.size(), size_t(kSaveImageSize));
        m_disk.resize(kSaveImageSize);
        return *reinterpret_cast<const SSaveImage*>(m_disk.data());
    }

    CScratchFolder m_install{"qzt-install"};
    std::string m_disk;
};
} // namespace

TEST_F(SaveFileGame, SaveAndLoadThroughTheChooser)
{
    ASSERT_TRUE(Frame());
    // Boot load: no file yet, so one is made with the current options.
    ASSERT_TRUE(Exec("runscript saveloadProcess(1)"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    {
        const SSaveImage& image = OnDisk();
        EXPECT_EQ(image.m_uMagic, kSaveMagic);
        EXPECT_EQ(image.m_uOwnerId, GetSteamWrapper().GetUserId());
        EXPECT_EQ(image.m_iUsedSlots, 0);
        EXPECT_EQ(image.m_uBlocksValid, 1u);
    }

    // Save into the new slot the chooser offers.
    ASSERT_TRUE(Exec("runscript saveloadProcess(4)"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    {
        const SSaveImage& image = OnDisk();
        EXPECT_EQ(image.m_iUsedSlots, 1);
        EXPECT_EQ(image.m_aiOrder[0], 0);
        EXPECT_EQ(image.m_aSlots[0].m_uMagic, kSaveMagic);
        EXPECT_EQ(std::memcmp(image.m_aSlots[0].m_auData + 2, "SAVEGAMESTART", 13), 0);
        EXPECT_FALSE(std::ifstream(m_install.Path("SavesDir/game.sav.tmp")).good());
    }

    // Load it back: the slot is listed and read without an error prompt.
    ASSERT_TRUE(Exec("runscript saveloadProcess(3)"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    if (GetSaveLoad().GetPromptKind() == CSaveLoad2::kPromptLoseGame) Pick("saveloadLoseGameState(0)");
    RunSaveSystem();
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_NE(GetSaveLoad().GetPromptText(), CSaveLoad2::kTextReadError);

    // A busy notice closes by itself after two seconds of game time.
    ASSERT_TRUE(Exec("runscript saveloadProcess(2)"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_FALSE(GetPopupDialog().IsLayerOpen(1));
}

// The boot load that finds a first save with the start marker asks the update question;
// accepting it writes the file with the marker changed, and that save still loads.
TEST_F(SaveFileGame, TheSaveTheUpdateQuestionMarkedStillLoads)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("runscript saveloadProcess(1)"));
    RunSaveSystem();
    ASSERT_TRUE(Exec("runscript saveloadProcess(4)"));
    RunSaveSystem();
    Pick("saveloadChooseFile(0)");
    RunSaveSystem();
    ASSERT_EQ(OnDisk().m_iUsedSlots, 1);

    GetSaveLoad().ClearOptionsApplied();
    ASSERT_TRUE(Exec("runscript saveloadProcess(1)"));
    for (int i = 0; i < 20 && GetSaveLoad().GetPromptKind() != CSaveLoad2::kPromptSaveAfterUpdate; ++i)
        ASSERT_TRUE(Step());
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptSaveAfterUpdate));
    Pick("saveLoadSaveAfterDLCUpdatePrompt()");
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_EQ(std::memcmp(OnDisk().m_aSlots[0].m_auData + 2, "SAVEGAMEPRMPT", 13), 0);

    g_reports.clear();
    core::SetErrorSink(Collect);
    ASSERT_TRUE(Exec("runscript saveloadProcess(3)"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    if (GetSaveLoad().GetPromptKind() == CSaveLoad2::kPromptLoseGame) Pick("saveloadLoseGameState(0)");
    RunSaveSystem();
    core::SetErrorSink(nullptr);
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_NE(GetSaveLoad().GetPromptText(), CSaveLoad2::kTextReadError);
    EXPECT_EQ(g_reports, "");
}

TEST_F(SaveFileGame, TheSavePromptsAnswerThroughTheirScriptFunctions)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("runscript saveloadProcess(1)"));
    RunSaveSystem();
    ASSERT_TRUE(Exec("runscript saveloadProcess(4)"));
    RunSaveSystem();
    Pick("saveloadChooseFile(0)");
    RunSaveSystem();
    ASSERT_EQ(OnDisk().m_iUsedSlots, 1);

    // The one slot is in use: the overwrite prompt's answer and the lose-progress answer
    // with that slot do the same.
    struct SResult
    {
        int32_t m_iUsed;
        int32_t m_iFirst;
        std::string m_name;
    };
    SResult results[2];
    const char* const answers[] = {"runscript saveloadOverwrite(0)", "runscript saveloadLoseGameState(0)"};
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(Exec("runscript saveloadProcess(4)"));
        RunSaveSystem();
        ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
        Pick("saveloadChooseFile(0)");
        RunSaveSystem();
        ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptOverwrite)) << answers[i];
        ASSERT_TRUE(Exec(answers[i]));
        RunSaveSystem();
        EXPECT_EQ(GetSaveLoad().GetState(), 0) << answers[i];
        const SSaveImage& image = OnDisk();
        results[i] = {image.m_iUsedSlots, image.m_aiOrder[0], image.m_aszNames[0]};
    }
    EXPECT_EQ(results[0].m_iUsed, 1);
    EXPECT_EQ(results[1].m_iUsed, results[0].m_iUsed);
    EXPECT_EQ(results[1].m_iFirst, results[0].m_iFirst);
    EXPECT_EQ(results[1].m_name, results[0].m_name);

    // A progress mode past 5 starts nothing.
    ASSERT_TRUE(Exec("runscript saveAllPlayersProgress(6)"));
    EXPECT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_FALSE(GetPopupDialog().IsOpen());

    // Leaving the options menu unsaved restores the pushed settings part, whatever the
    // argument.
    COptions& options = GetOptions();
    const SOptionsRecord pushed = options.GetRecord();
    options.PushOptions(COptions::kMaskSettings);
    for (const char* call : {"runscript popOptions(0)", "runscript popOptions(1)"})
    {
        options.GetRecord().m_au[1] = uint8_t(pushed.m_au[1] ^ 0x7);
        ASSERT_TRUE(Exec(call));
        EXPECT_EQ(options.GetRecord().m_au[1], pushed.m_au[1]) << call;
    }

    // The older prompts' functions take any value of their arguments and change nothing.
    const SOptionsRecord before = options.GetRecord();
    const std::string disk = ReadBytes(m_install.Path("SavesDir/game.sav"));
    const char* const nothing[] = {
        "saveloadDefaultCheck()",     "saveloadDefaultCheck2()",   "saveloadBootDeleteCorrupt()",
        "saveloadDeleteSuccess()",    "saveloadCleanUp()",         "saveloadLoadOptions()",
        "saveloadOvrWriteOpts()",     "saveloadOvrWriteOptsAsk()", "saveloadNoSpaceWarning(5)",
        "saveloadNoSpaceWarning(-1)", "saveloadDeleteFile(0)",     "saveloadDeleteFile(99)",
        "saveloadChooseCorrupt()",    "saveloadCompleteLoad()",    "saveloadDeleteCorrupt()",
        "saveloadImageCheck()",       "saveloadSaveConfirmed(9)",  "saveloadSaveConfirmed(2.5)",
    };
    g_reports.clear();
    core::SetErrorSink(Collect);
    for (const char* call : nothing)
    {
        ASSERT_TRUE(Exec((std::string("runscript ") + call).c_str())) << call;
        EXPECT_EQ(GetSaveLoad().GetState(), 0) << call;
        EXPECT_FALSE(GetPopupDialog().IsOpen()) << call;
        EXPECT_EQ(std::memcmp(options.GetRecord().m_au, before.m_au, sizeof(before.m_au)), 0) << call;
    }
    core::SetErrorSink(nullptr);
    EXPECT_EQ(g_reports, "") << "every call fits its row";
    EXPECT_EQ(ReadBytes(m_install.Path("SavesDir/game.sav")), disk);
}
