// The save system's chooser flows: saving into a new or used slot, loading with the
// drop-the-game confirmation, the first-load prompt, a failed stream write and a second
// local player's memory-only record, driven through the popup's options.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Clock.h"
#include "core/Command.h"
#include "core/Report.h"
#include "game/save/SaveLoad.h"
#include "game/session/SaveStream.h"
#include "online/ProfileInfo.h"
#include "online/session/NetLobbyMgr.h"
#include "support/ScratchFolder.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint64_t kUser = 0x1100000000000009ull;

class CFakeHost final : public ISaveGameHost
{
  public:
    bool WriteSaveGame(CSaveGameStream& stream) override
    {
        ++m_iWrites;
        if (m_bFailWrite) return false;
        stream.m_sDescription = m_description.c_str();
        return stream.WriteMarker(m_bStartMarker ? "[SAVEGAMESTART: %s]" : "[SAVEGAMEAGAIN: %s]", "demo") &&
               stream.WriteBytes("payload", 7);
    }
    bool ReadSaveGame(CSaveGameStream& stream, int32_t mode) override
    {
        m_iReadMode = mode;
        const char* marker = stream.ReadMarker();
        return marker != nullptr;
    }
    bool IsGameStarted() override { return m_bStarted; }
    bool IsGameOver() override { return m_bOver; }
    bool IsCourseActive() override { return false; }

    std::string m_description = "Zone one";
    bool m_bFailWrite = false;
    bool m_bStartMarker = true; // false: a save whose first-load prompt was answered
    bool m_bStarted = false;
    bool m_bOver = false;
    int m_iWrites = 0;
    int m_iReadMode = -1;
};

std::string g_reports;
void CollectReport(const char* message)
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

class SaveFlow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        GetProfileInfo().OverrideSignInState(0, CProfileInfo::kOnline);
        SetSaveGameHost(&m_host);
        GetPopupDialog().CloseAll();
        Restart(); // the file is created
    }
    // A fresh save system (a new run) whose boot load reads the file.
    void Restart()
    {
        m_system = std::make_unique<CSaveLoad2_X64>();
        m_system->SetPlatformOverride(m_scratch.Path().c_str(), kUser);
        SetSaveLoadCommandTarget(m_system.get());
        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
        Run();
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        SetSaveGameHost(nullptr);
        SetSaveLoadCommandTarget(nullptr);
        GetProfileInfo().OverrideSignInState(1, CProfileInfo::kSignedOut);
        GetPopupDialog().CloseAll();
    }
    // Frames until the operation ends or a prompt waits for an answer; busy notices are
    // closed as a player would see them go.
    void Run()
    {
        for (int i = 0; i < 10 && m_system->GetState() != 0; ++i)
        {
            m_system->Update();
            const uint32_t kind = m_system->GetPromptKind();
            if (kind >= CSaveLoad2::kPromptChooser && kind != CSaveLoad2::kPromptError) return;
            if (m_system->GetStep() == CSaveLoad2::kStepWaitPrompt) GetPopupDialog().Close(1);
        }
    }
    void Pick(const char* command) { ASSERT_TRUE(GetPopupDialog().ChooseCommand(command)) << command; }
    void SaveInto(const char* command)
    {
        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
        Run();
        ASSERT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
        Pick(command);
        Run();
    }
    const SSaveImage& OnDisk()
    {
        m_disk = ReadBytes(m_scratch.Path("SavesDir/game.sav"));
        EXPECT_EQ(m_disk.size(), size_t(kSaveImageSize));
        m_disk.resize(kSaveImageSize);
        return *reinterpret_cast<const SSaveImage*>(m_disk.data());
    }

    CScratchFolder m_scratch{"qzt-saveflow"};
    CFakeHost m_host;
    std::unique_ptr<CSaveLoad2_X64> m_system;
    std::string m_disk;
};
} // namespace

// A returning player's boot load: the reading notice shows, the load ends in the wait for
// it, and 2 s of game time later it closes itself, its popup layer with it.
TEST_F(SaveFlow, TheBootLoadsReadingNoticeClosesItselfAfterTwoSeconds)
{
    m_host.m_bStartMarker = false;
    SaveInto("saveloadChooseFile(0)");
    ASSERT_EQ(m_system->GetState(), 0);
    GetPopupDialog().CloseAll();
    m_system = std::make_unique<CSaveLoad2_X64>();
    m_system->SetPlatformOverride(m_scratch.Path().c_str(), kUser);
    SetSaveLoadCommandTarget(m_system.get());
    GetClock().SetFixedRate(10.0f);
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    for (int i = 0; i < 10 && m_system->GetStep() != CSaveLoad2::kStepWaitPrompt; ++i)
    {
        GetClock().Step();
        m_system->Update();
    }
    EXPECT_EQ(m_system->GetStep(), uint32_t(CSaveLoad2::kStepWaitPrompt));
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptReading));
    EXPECT_TRUE(GetPopupDialog().IsLayerOpen(1)) << "the notice shows";
    for (int i = 0; i < 40 && m_system->GetState() != 0; ++i)
    {
        GetClock().Step();
        m_system->Update();
    }
    EXPECT_EQ(m_system->GetState(), 0) << "the load ended by itself";
    EXPECT_FALSE(GetPopupDialog().IsLayerOpen(1)) << "and its notice went with it";
    GetClock().ClearFixedRate();
}

// A first start whose installation folder does not exist yet: the first write makes
// every folder the save needs.
TEST_F(SaveFlow, TheFirstWriteMakesTheFoldersItNeeds)
{
    const std::string base = m_scratch.Path("not/there/yet");
    m_system = std::make_unique<CSaveLoad2_X64>();
    m_system->SetPlatformOverride(base.c_str(), kUser);
    SetSaveLoadCommandTarget(m_system.get());
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    Run();
    EXPECT_EQ(m_system->GetState(), 0);
    EXPECT_EQ(ReadBytes(base + "/SavesDir/game.sav").size(), size_t(kSaveImageSize));
}

TEST_F(SaveFlow, SavingIntoNewAndUsedSlots)
{
    SaveInto("saveloadChooseFile(0)");
    EXPECT_EQ(m_system->GetState(), 0);
    m_host.m_description = "Zone two";
    SaveInto("saveloadChooseFile(1)");
    {
        const SSaveImage& image = OnDisk();
        EXPECT_EQ(image.m_iUsedSlots, 2);
        EXPECT_EQ(image.m_aiOrder[0], 1);
        EXPECT_EQ(image.m_aiOrder[1], 0);
        EXPECT_STREQ(image.m_aszNames[1], "Zone two");
        EXPECT_EQ(std::memcmp(image.m_aSlots[1].m_auData + 2, "SAVEGAMESTART", 13), 0);
    }

    // A used slot asks first; "back" returns to the chooser, "yes" overwrites.
    m_host.m_description = "Zone three";
    SaveInto("saveloadChooseFile(0)");
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptOverwrite));
    Pick("saveloadOverwrite(-42)");
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    Pick("saveloadOverwrite(0)");
    Run();
    EXPECT_EQ(m_system->GetState(), 0);
    const SSaveImage& image = OnDisk();
    EXPECT_EQ(image.m_iUsedSlots, 2);
    EXPECT_EQ(image.m_aiOrder[0], 0);
    EXPECT_STREQ(image.m_aszNames[0], "Zone three");
}

TEST_F(SaveFlow, ChooserListsSlotsMostRecentFirst)
{
    struct SCase
    {
        int32_t m_iUsed;
        int32_t m_iOptions;
        const char* m_pszFirst;
    } cases[] = {
        {10, 10, "saveloadChooseFile(9)"},
        {9, 10, "saveloadChooseFile(9)"}, // the new-save option for the lowest free slot
        {0, 1, "saveloadChooseFile(0)"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_iUsed);
        SetUp();
        for (int32_t slot = 0; slot < c.m_iUsed; ++slot)
            ASSERT_TRUE(m_system->WriteSlot(0, slot, "named", "x", 1));
        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
        Run();
        CPopupDialog& popup = GetPopupDialog();
        ASSERT_EQ(popup.GetOptionCount(), c.m_iOptions);
        EXPECT_STREQ(popup.GetOptionCommand(0), c.m_pszFirst);
        if (c.m_iUsed == 10)
        {
            EXPECT_STREQ(popup.GetOptionCommand(9), "saveloadChooseFile(0)");
        }
        m_system->Abort();
        Run();
    }
}

TEST_F(SaveFlow, FinishingAnOperationClosesItsPromptAndLeavesTheSystemIdle)
{
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
    Run();
    ASSERT_NE(m_system->GetState(), 0);
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    m_system->FinishOperation();
    EXPECT_EQ(m_system->GetState(), 0);
    EXPECT_FALSE(m_system->IsBusy());
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    // Nothing of it is left to run, and the next operation starts afresh.
    Run();
    EXPECT_EQ(m_system->GetState(), 0);
    EXPECT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
    m_system->FinishOperation();
}

TEST_F(SaveFlow, LoadingAsksOnlyWhileAGameRuns)
{
    SaveInto("saveloadChooseFile(0)");
    struct SCase
    {
        bool m_bStarted, m_bOver;
        uint32_t m_uOperation;
        bool m_bAsks;
        int m_iMode;
    } cases[] = {
        {false, false, CSaveLoad2::kOpLoadGame, false, 0},
        {true, true, CSaveLoad2::kOpLoadGame, false, 0},
        {true, false, CSaveLoad2::kOpLoadGame, true, 0},
        {false, false, CSaveLoad2::kOpLoadStats, false, 1},
    };
    for (const SCase& c : cases)
    {
        m_host.m_bStarted = c.m_bStarted;
        m_host.m_bOver = c.m_bOver;
        m_host.m_iReadMode = -1;
        ASSERT_TRUE(m_system->Process(c.m_uOperation, 0));
        Run();
        Pick("saveloadChooseFile(0)");
        if (c.m_bAsks)
        {
            EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptLoseGame));
            Pick("saveloadLoseGameState(0)");
        }
        Run();
        EXPECT_EQ(m_host.m_iReadMode, c.m_iMode);
        EXPECT_EQ(m_system->GetState(), 0);
    }
    // A free or out-of-range slot is a read error.
    for (int32_t slot : {4, 99, -1})
    {
        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadGame, 0));
        Run();
        m_system->ChooseFile(slot);
        m_system->Update();
        EXPECT_EQ(m_system->GetPromptText(), CSaveLoad2::kTextReadError) << slot;
        GetPopupDialog().Close(1);
        Run();
    }
}

TEST_F(SaveFlow, FailedStreamWriteLeavesTheSlotAlone)
{
    SaveInto("saveloadChooseFile(0)");
    const std::string before = ReadBytes(m_scratch.Path("SavesDir/game.sav"));
    m_host.m_bFailWrite = true;
    SaveInto("saveloadChooseFile(0)");
    Pick("saveloadOverwrite(0)");
    EXPECT_EQ(m_system->GetPromptText(), CSaveLoad2::kTextWriteError);
    GetPopupDialog().Close(1);
    Run();
    EXPECT_EQ(ReadBytes(m_scratch.Path("SavesDir/game.sav")), before);
    EXPECT_STREQ(m_system->FindRecord(0)->m_image.m_aszNames[0], "Zone one");
}

TEST_F(SaveFlow, FirstLoadPromptRewritesTheMarkerOnce)
{
    SaveInto("saveloadChooseFile(0)");
    Restart(); // a new run reads the file back
    ASSERT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptSaveAfterUpdate));
    Pick("saveLoadSaveAfterDLCUpdatePrompt()");
    Run();
    EXPECT_EQ(std::memcmp(OnDisk().m_aSlots[0].m_auData + 2, "SAVEGAMEPRMPT", 13), 0);
    Restart();
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptNone));
    EXPECT_EQ(m_system->GetState(), 0);
}

TEST_F(SaveFlow, SecondPlayerRecordStaysInMemory)
{
    const std::string before = ReadBytes(m_scratch.Path("SavesDir/game.sav"));
    EXPECT_FALSE(m_system->Process(CSaveLoad2::kOpStoreBlocks, 1)); // signed out: no prompt
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptNone));
    GetProfileInfo().OverrideSignInState(1, CProfileInfo::kOnline);
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpStoreBlocks, 1));
    Run();
    EXPECT_EQ(m_system->GetState(), 0);
    EXPECT_TRUE(m_system->HasRecord(1));
    EXPECT_EQ(m_system->FindRecord(1)->m_bFileBacked, 0);
    EXPECT_EQ(ReadBytes(m_scratch.Path("SavesDir/game.sav")), before);
}

// Answers that come before their prompt (or before the file was read) are refused, logged
// and change nothing: neither the file nor the running operation.
TEST_F(SaveFlow, AnswersBeforeTheirPromptAreRefused)
{
    SaveInto("saveloadChooseFile(0)");
    const std::string before = ReadBytes(m_scratch.Path("SavesDir/game.sav"));
    g_reports.clear();
    core::SetErrorSink(CollectReport);
    struct SCase
    {
        const char* m_pszLine;
        const char* m_pszReport;
    } cases[] = {
        // A new run: the save starts with a read, and the slot pick comes before it.
        {"saveloadProcess 4 4;saveloadChooseFile 1", "no save chooser is shown"},
        {"saveloadProcess 3 4;saveloadChooseFile 0", "no save chooser is shown"},
        {"saveloadProcess 4 4;saveloadOverwrite 1", "no save confirmation is shown"},
        {"saveloadProcess 3 4;saveloadLoseGameState 0", "no save confirmation is shown"},
        {"saveloadProcess 4 4;saveLoadSaveAfterDLCUpdatePrompt", "no first-load prompt is shown"},
        // Without its player the request leaves the next command of the line to run.
        {"saveloadProcess 4;saveloadChooseFile 1", "no save chooser is shown"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLine);
        g_reports.clear();
        m_system = std::make_unique<CSaveLoad2_X64>();
        m_system->SetPlatformOverride(m_scratch.Path().c_str(), kUser);
        SetSaveLoadCommandTarget(m_system.get());
        GetCommand().Execute(c.m_pszLine);
        EXPECT_NE(g_reports.find(c.m_pszReport), std::string::npos) << g_reports;
        EXPECT_EQ(m_system->GetStep(), uint32_t(CSaveLoad2::kStepReadRequested));
        // The read then runs and the chooser waits for a real answer.
        Run();
        EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
        EXPECT_EQ(ReadBytes(m_scratch.Path("SavesDir/game.sav")), before);
        m_system->Abort();
        Run();
    }
    // With the chooser up, a confirmation that was never asked changes nothing either.
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
    Run();
    g_reports.clear();
    GetCommand().Execute("saveloadOverwrite 0");
    EXPECT_NE(g_reports.find("no save confirmation is shown"), std::string::npos);
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    core::SetErrorSink(nullptr);
    EXPECT_EQ(ReadBytes(m_scratch.Path("SavesDir/game.sav")), before);
    EXPECT_STREQ(m_system->FindRecord(0)->m_image.m_aszNames[0], "Zone one");
}

TEST_F(SaveFlow, ALoadWhileTheLobbySetsUpAHostedGameGoesToTheLobby)
{
    SaveInto("saveloadChooseFile(0)");
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    ASSERT_TRUE(lobby.Start());
    struct SCase
    {
        uint32_t m_uOperation;
        int m_iReadMode; // what the running game was asked to read
        bool m_bKind5;
    } cases[] = {
        {CSaveLoad2::kOpLoadGame, 3, false}, // only the header's difficulty is read
        {CSaveLoad2::kOpLoadStats, -1, true},
    };
    GetNetPlayManager().GetGameDesc().m_uSubGameType = 1; // against each other
    for (const SCase& c : cases)
    {
        lobby.FreeResultBuffer();
        m_host.m_iReadMode = -1;
        ASSERT_TRUE(m_system->Process(c.m_uOperation, 0));
        Run();
        Pick("saveloadChooseFile(0)");
        Run();
        EXPECT_EQ(m_host.m_iReadMode, c.m_iReadMode);
        EXPECT_TRUE(lobby.HasResultBuffer());
        EXPECT_EQ(lobby.IsBusy(), c.m_bKind5);
        EXPECT_EQ(lobby.GetGameType(), 4u);
        // The saved game is a campaign; the match type joiners search by is left alone.
        EXPECT_EQ(GetNetPlayManager().GetGameDesc().m_uGameType, 4);
        EXPECT_EQ(GetNetPlayManager().GetGameDesc().m_uSubGameType, 1);
        EXPECT_EQ(m_system->GetState(), 0);
        // The slot's name travels only with a loaded game.
        EXPECT_EQ(std::string(lobby.GetSaveName()).empty(), c.m_uOperation != CSaveLoad2::kOpLoadGame);
    }
    lobby.Reset(true);
    EXPECT_FALSE(lobby.HasResultBuffer());
}

// A press on a chooser option closes the popup at once and queues the answer, which runs
// with the frame's commands after the save system's update: the operation waits for it,
// and a chooser closed without an answer still ends the operation.
TEST_F(SaveFlow, AChooserClosedByAPressWaitsForItsQueuedAnswer)
{
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
    Run();
    ASSERT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    GetPopupDialog().Close(1);
    m_system->Update();
    m_system->Update();
    ASSERT_NE(m_system->GetState(), 0) << "the operation ended before its answer ran";
    m_system->ChooseFile(0);
    Run();
    EXPECT_EQ(m_system->GetState(), 0);
    EXPECT_EQ(OnDisk().m_iUsedSlots, 1);

    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
    Run();
    ASSERT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    GetPopupDialog().Close(1);
    for (int i = 0; i < 4; ++i)
        m_system->Update();
    EXPECT_EQ(m_system->GetState(), 0);
    EXPECT_EQ(OnDisk().m_iUsedSlots, 1);
}
