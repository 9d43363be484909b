// "game.sav": creation, images of other users, damaged files, the kept-aside copy, a
// write interrupted before its rename, the most-recently-used order and the slot names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/Report.h"
#include "game/options/Options.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoad.h"
#include "online/ProfileInfo.h"
#include "support/ScratchFolder.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Runs the save system frame by frame against a real scratch folder and compares the bytes left on
// disk. An operation starts with Process and advances through Update until the state returns to 0,
// pausing at prompts that the fixture closes. Images are built in memory, written as raw bytes and
// then loaded, so a test can break exactly one rule of the format. The error sink, the popup
// dialog and the simulated rename failure are shared by the process and are reset around each
// test.
constexpr uint64_t kUser = 0x1100000000000007ull;

// Messages are appended without separators, so tests look for a part of the text and not for a
// whole report.
std::string g_reports;
void CollectReport(const char* message)
{
    g_reports += message;
}

// The names of the copies kept aside beside the save, sorted.
std::vector<std::string> KeptAside(const std::string& folder)
{
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0) names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the list comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that is missing or cannot be opened reads as empty, the same as a file of no bytes, so
// callers check the size before they look inside.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SaveFile : public ::testing::Test
{
  protected:
    // Some tests call this again for each of their cases. It gives them a new system with no image
    // in memory, but the scratch folder and its files stay, so those tests remove leftovers
    // themselves.
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        GetProfileInfo().OverrideSignInState(0, CProfileInfo::kOnline);
        m_system = std::make_unique<CSaveLoad2_X64>();
        m_system->SetPlatformOverride(m_scratch.Path().c_str(), kUser);
        m_image = std::make_unique<SSaveImage>();
        std::memset(m_image.get(), 0, sizeof(SSaveImage));
        // Has to follow the memset, which would wipe the header values set here.
        saveimage::ClearHeader(*m_image);
        GetPopupDialog().CloseAll();
        g_reports.clear();
        core::SetErrorSink(CollectReport);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        savefile::SetFailBeforeRename(false);
        GetPopupDialog().CloseAll();
    }
    std::string SavePath() const { return m_scratch.Path("SavesDir/game.sav"); }
    // Writes an image of this user with the blocks stored.
    void WriteImage(const SSaveImage& image) const
    {
        ASSERT_TRUE(m_scratch.Write("SavesDir/game.sav",
                                    std::string(reinterpret_cast<const char*>(&image), sizeof(image))));
    }
    // Produces an image that passes the load checks: this user's header, blocks marked as stored,
    // and the current options as their content. Tests that need a damaged file spoil it
    // afterwards.
    void MakeValidImage(SSaveImage& image) const
    {
        saveimage::WriteHeader(image, kUser);
        image.m_uBlocksValid = 1;
        std::memcpy(image.m_auOptions, GetOptions().GetRecord().m_au, SOptionsRecord::kSize);
    }
    // Runs frames until the operation ends, answering prompts by closing them.
    void RunToIdle()
    {
        // Ten frames are the limit, so an operation that never ends fails at the assertion below
        // instead of hanging the run.
        for (int i = 0; i < 10 && m_system->GetState() != 0; ++i)
        {
            m_system->Update();
            // The state is tested again because the update may just have finished the operation,
            // and then there is no prompt to answer.
            if (m_system->GetState() != 0 && m_system->GetStep() == CSaveLoad2::kStepWaitPrompt)
                GetPopupDialog().Close(1);
        }
        ASSERT_EQ(m_system->GetState(), 0);
    }
    uint64_t OwnerOnDisk() const
    {
        const std::string bytes = ReadBytes(SavePath());
        uint64_t owner = 0;
        // The owner is the 8 bytes at offset 8, so at least 16 bytes are needed; anything shorter
        // gives 0, which does not match the test user.
        if (bytes.size() >= 16) std::memcpy(&owner, bytes.data() + 8, 8);
        return owner;
    }

    CScratchFolder m_scratch{"qzt-save"};
    std::unique_ptr<CSaveLoad2_X64> m_system;
    std::unique_ptr<SSaveImage> m_image;
};
} // namespace

TEST_F(SaveFile, MissingFileIsCreated)
{
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    RunToIdle();
    const std::string bytes = ReadBytes(SavePath());
    ASSERT_EQ(bytes.size(), size_t(kSaveImageSize));
    EXPECT_EQ(OwnerOnDisk(), kUser);
    const SSaveImage* image = reinterpret_cast<const SSaveImage*>(bytes.data());
    EXPECT_EQ(image->m_uMagic, kSaveMagic);
    EXPECT_EQ(image->m_uBlocksValid, 1u);
    EXPECT_EQ(image->m_iUsedSlots, 0);
    EXPECT_EQ(std::memcmp(image->m_auOptions, GetOptions().GetRecord().m_au, SOptionsRecord::kSize), 0);
    EXPECT_TRUE(KeptAside(m_scratch.Path("SavesDir")).empty());
    // The image goes through a temporary file that is renamed into place, so none may be left
    // after a successful write.
    EXPECT_FALSE(std::ifstream(SavePath() + ".tmp").good());
}

TEST_F(SaveFile, ValidFileIsLoadedAndKeptInMemory)
{
    MakeValidImage(*m_image);
    // Putting slot 4 in the order is what makes HasSavedGames true below.
    ASSERT_TRUE(saveimage::TouchSlot(*m_image, 4));
    WriteImage(*m_image);
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    RunToIdle();
    EXPECT_TRUE(m_system->AreOptionsApplied());
    EXPECT_TRUE(m_system->HasSavedGames(0));
    EXPECT_TRUE(KeptAside(m_scratch.Path("SavesDir")).empty());
    // A second operation for the same player needs no read.
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    // The image is still in memory, so the operation begins at the decision and skips the reading
    // steps.
    EXPECT_EQ(m_system->GetStep(), uint32_t(CSaveLoad2::kStepDecide));
    RunToIdle();
}

TEST_F(SaveFile, UnusableFilesAreKeptAsideAndReplaced)
{
    struct SCase
    {
        const char* m_pszWhat;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*m_make)(SSaveImage&);
        bool m_bTruncate;
    } cases[] = {
        {"foreign owner", [](SSaveImage& i) { i.m_uOwnerId = 99; }, false},
        {"old version", [](SSaveImage& i) { i.m_uVersion = 6; }, false},
        {"used count 11", [](SSaveImage& i) { i.m_iUsedSlots = 11; }, false},
        {"used count -1", [](SSaveImage& i) { i.m_iUsedSlots = -1; }, false},
        {"order entry 10",
         [](SSaveImage& i)
         {
             i.m_iUsedSlots = 1;
             // Slots run from 0 to 9, so 10 is the first value that would index past them.
             i.m_aiOrder[0] = 10;
         },
         false},
        {"duplicate order",
         [](SSaveImage& i)
         {
             i.m_iUsedSlots = 2;
             i.m_aiOrder[0] = i.m_aiOrder[1] = 3;
         },
         false},
        {"truncated", [](SSaveImage&) {}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SetUp();
        MakeValidImage(*m_image);
        std::strcpy(m_image->m_aszNames[0], "old save");
        // Damage is done to an otherwise valid image, so a refusal can only come from the one rule
        // named in the case.
        c.m_make(*m_image);
        std::string old(reinterpret_cast<const char*>(m_image.get()), sizeof(SSaveImage));
        if (c.m_bTruncate) old.resize(1000);
        ASSERT_TRUE(m_scratch.Write("SavesDir/game.sav", old));
        // Copies are numbered, so the previous case's copy has to go for this one to become number
        // 1 again.
        m_scratch.Remove("SavesDir/game.sav.1.bak");

        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
        RunToIdle();
        // The copy must equal the damaged file byte for byte, including the one cut to 1000 bytes.
        EXPECT_EQ(ReadBytes(SavePath() + ".1.bak"), old);
        const std::string fresh = ReadBytes(SavePath());
        ASSERT_EQ(fresh.size(), size_t(kSaveImageSize));
        const SSaveImage* image = reinterpret_cast<const SSaveImage*>(fresh.data());
        EXPECT_EQ(image->m_uOwnerId, kUser);
        EXPECT_EQ(image->m_iUsedSlots, 0);
        // The old name must not leak into the new table, which starts empty.
        EXPECT_EQ(image->m_aszNames[0][0], 0);
        EXPECT_FALSE(m_system->HasSavedGames(0));
    }
}

TEST_F(SaveFile, InterruptedWriteLeavesTheOldFileWhole)
{
    MakeValidImage(*m_image);
    std::strcpy(m_image->m_aszNames[2], "kept");
    ASSERT_TRUE(saveimage::TouchSlot(*m_image, 2));
    WriteImage(*m_image);
    // A snapshot of the bytes on disk, since the load and the failed store must both leave them
    // alone.
    const std::string before = ReadBytes(SavePath());

    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    RunToIdle();
    const char stream[] = "\n[SAVEGAMESTDLC: x]";
    // Changes only the image in memory; the disk is not touched until the blocks are stored. The
    // length includes the terminating zero.
    ASSERT_TRUE(m_system->WriteSlot(0, 5, "new", stream, int32_t(sizeof(stream))));
    // Makes the write stop after the temporary file is made and before it takes the place of the
    // save.
    savefile::SetFailBeforeRename(true);
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpStoreBlocks, 0));
    m_system->Update();
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptError));
    EXPECT_EQ(m_system->GetPromptText(), CSaveLoad2::kTextWriteError);
    RunToIdle();
    EXPECT_EQ(ReadBytes(SavePath()), before);
    EXPECT_FALSE(std::ifstream(SavePath() + ".tmp").good());

    savefile::SetFailBeforeRename(false);
    // The slot is not written again: the failed store kept the change in memory, so a plain retry
    // is enough to save it.
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpStoreBlocks, 0));
    RunToIdle();
    const std::string after = ReadBytes(SavePath());
    ASSERT_EQ(after.size(), size_t(kSaveImageSize));
    const SSaveImage* image = reinterpret_cast<const SSaveImage*>(after.data());
    EXPECT_EQ(image->m_iUsedSlots, 2);
    // The new slot 5 goes to the front of the order, ahead of the loaded slot 2, which makes two
    // used slots.
    EXPECT_EQ(image->m_aiOrder[0], 5);
    EXPECT_STREQ(image->m_aszNames[5], "new");
}

// The touched slot moves to the front and those before it shift down by one. With 3, 7, 1 in use,
// touching 7 gives 7, 3, 1 and the count stays 3; with 3, 7 in use, touching the unused 5 gives 5,
// 3, 7 and the count grows to 3. Unused entries hold -1.
TEST_F(SaveFile, MostRecentlyUsedOrder)
{
    struct SCase
    {
        int32_t m_aiBefore[4];
        int32_t m_iUsed;
        int32_t m_iSlot;
        int32_t m_aiAfter[4];
        int32_t m_iUsedAfter;
    } cases[] = {
        {{3, 7, 1, -1}, 3, 7, {7, 3, 1, -1}, 3},      {{3, 7, -1, -1}, 2, 5, {5, 3, 7, -1}, 3},
        {{3, 7, 1, -1}, 3, 3, {3, 7, 1, -1}, 3},      {{3, 7, 1, -1}, 3, 1, {1, 3, 7, -1}, 3},
        {{-1, -1, -1, -1}, 0, 0, {0, -1, -1, -1}, 1},
    };
    for (const SCase& c : cases)
    {
        saveimage::ClearHeader(*m_image);
        m_image->m_iUsedSlots = c.m_iUsed;
        for (int i = 0; i < 4; ++i)
            m_image->m_aiOrder[i] = c.m_aiBefore[i];
        ASSERT_TRUE(saveimage::TouchSlot(*m_image, c.m_iSlot));
        EXPECT_EQ(m_image->m_iUsedSlots, c.m_iUsedAfter);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_image->m_aiOrder[i], c.m_aiAfter[i]) << "slot " << c.m_iSlot << " at " << i;
        // Touching a slot also stamps its own header, not just the order table.
        EXPECT_EQ(m_image->m_aSlots[c.m_iSlot].m_uMagic, kSaveMagic);
    }
    EXPECT_FALSE(saveimage::TouchSlot(*m_image, 10));
    EXPECT_FALSE(saveimage::TouchSlot(*m_image, -1));
    // The last case left only slot 0 in the order, so the lowest free slot is 1.
    EXPECT_EQ(saveimage::FindFreeSlot(*m_image), 1);
}

TEST_F(SaveFile, SlotNamesAreCutAt49)
{
    const std::string longName(80, 'x');
    saveimage::SetSlotName(*m_image, 3, longName.c_str());
    EXPECT_EQ(std::strlen(m_image->m_aszNames[3]), 49u);
    // 49 characters and the closing zero fill the name field.
    EXPECT_EQ(m_image->m_aszNames[3][49], 0);
    saveimage::SetSlotName(*m_image, 3, "short");
    EXPECT_STREQ(m_image->m_aszNames[3], "short");
}

TEST_F(SaveFile, StartMarkerFollowsTheOrder)
{
    // Slot 0 is not in use; the first used slot in order is 6.
    std::memcpy(m_image->m_aSlots[0].m_auData, "\n[SAVEGAMESTART: a]", 19);
    // The marker is 19 characters long and is copied without its closing zero; the image was
    // zeroed beforehand, so a zero follows it anyway.
    std::memcpy(m_image->m_aSlots[6].m_auData, "\n[SAVEGAMESTART: b]", 19);
    ASSERT_TRUE(saveimage::TouchSlot(*m_image, 6));
    EXPECT_TRUE(saveimage::MarkStartPrompted(*m_image));
    // Both words have 13 letters, so the marker is rewritten in place and nothing behind it moves.
    // The offset of 2 skips the newline and the bracket.
    EXPECT_EQ(std::memcmp(m_image->m_aSlots[6].m_auData + 2, "SAVEGAMEPRMPT", 13), 0);
    EXPECT_EQ(std::memcmp(m_image->m_aSlots[0].m_auData + 2, "SAVEGAMESTART", 13), 0);
    // Slot 6 is already marked and slot 0 is not in the order, so there is nothing left to mark.
    EXPECT_FALSE(saveimage::MarkStartPrompted(*m_image));
}

TEST_F(SaveFile, NoBaseFolderIsAReadError)
{
    // A null folder leaves the system with nowhere to look, which must surface as a prompt and
    // still let the operation end.
    m_system->SetPlatformOverride(nullptr, kUser);
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
    m_system->Update();
    EXPECT_EQ(m_system->GetPromptKind(), uint32_t(CSaveLoad2::kPromptError));
    EXPECT_EQ(m_system->GetPromptText(), CSaveLoad2::kTextReadError);
    RunToIdle();
}

// Whatever stands at the save path, nothing blocks, no saved game is lost, at most an
// image's size is copied aside, and a report names the problem.
TEST_F(SaveFile, StrangeFilesAreRefusedOrKeptAsideWhole)
{
    enum EKeep
    {
        kLeftAlone, // the thing at the path stays; no write happens
        kKeptAside, // copied aside whole, then replaced by an empty table
        kTooLarge,  // a regular file too large to copy aside: it stays as it is
    };
    struct SCase
    {
        const char* m_pszWhat;
        void (*m_make)(const std::string& path, const std::string& image);
        EKeep m_eKeep;
        // A part of the report that has to appear, not its whole text.
        const char* m_pszReport;
    } cases[] = {
        {"FIFO",
         [](const std::string& path, const std::string&) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         kLeftAlone, "not a regular file"},
        {"link to an endless device",
         [](const std::string& path, const std::string&)
         { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
         kLeftAlone, "not a regular file"},
        {"folder",
         [](const std::string& path, const std::string&) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
         kLeftAlone, "not a regular file"},
        {"2 GiB file that begins with a save",
         [](const std::string& path, const std::string& image)
         {
             std::ofstream(path, std::ios::binary).write(image.data(), std::streamsize(image.size()));
             // Extending the file this way leaves a hole, so no 2 GiB of data are written. The
             // cast matters because 2 << 30 does not fit a 32-bit int.
             ASSERT_EQ(truncate(path.c_str(), off_t(2) << 30), 0);
         },
         kTooLarge, "2147483648 bytes, more than a copy kept aside may"},
        {"1,000,000 byte file that begins with a save",
         [](const std::string& path, const std::string& image)
         {
             std::string bytes = image;
             bytes.resize(1000000, 'x');
             std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
         },
         kKeptAside, "1000000 bytes"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SetUp();
        MakeValidImage(*m_image);
        std::strcpy(m_image->m_aszNames[0], "old save");
        ASSERT_TRUE(saveimage::TouchSlot(*m_image, 0));
        const std::string image(reinterpret_cast<const char*>(m_image.get()), sizeof(SSaveImage));
        // Writing any file creates the folder, which mkfifo, symlink and mkdir need to exist
        // already.
        ASSERT_TRUE(m_scratch.Write("SavesDir/keep", ""));
        m_scratch.Remove("SavesDir/game.sav");
        m_scratch.Remove("SavesDir/game.sav.1.bak");
        c.m_make(SavePath(), image);
        // Read only for the regular file that gets copied: opening the FIFO would block, the
        // device never ends, and the large file would fill memory.
        const std::string before = c.m_eKeep == kKeptAside ? ReadBytes(SavePath()) : std::string();

        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
        RunToIdle();
        EXPECT_NE(g_reports.find(c.m_pszReport), std::string::npos) << g_reports;
        struct stat info;
        // lstat looks at the link itself, where stat would follow it to the device and could not
        // show that the link is still there.
        ASSERT_EQ(lstat(SavePath().c_str(), &info), 0);
        if (c.m_eKeep == kLeftAlone)
        {
            EXPECT_FALSE(S_ISREG(info.st_mode));
            EXPECT_NE(g_reports.find("load failed"), std::string::npos);
            EXPECT_TRUE(KeptAside(m_scratch.Path("SavesDir")).empty());
            // A later store reads again and still writes nothing over it.
            ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpStoreBlocks, 0));
            RunToIdle();
            ASSERT_EQ(lstat(SavePath().c_str(), &info), 0);
            EXPECT_FALSE(S_ISREG(info.st_mode));
        }
        else if (c.m_eKeep == kKeptAside)
        {
            EXPECT_EQ(ReadBytes(SavePath() + ".1.bak"), before);
            EXPECT_EQ(ReadBytes(SavePath()).size(), size_t(kSaveImageSize));
            EXPECT_EQ(OwnerOnDisk(), kUser);
        }
        else
        {
            EXPECT_TRUE(S_ISREG(info.st_mode));
            // The size shows that the large file was neither cut nor replaced.
            EXPECT_EQ(info.st_size, off_t(2) << 30);
            EXPECT_TRUE(KeptAside(m_scratch.Path("SavesDir")).empty());
        }
        EXPECT_FALSE(std::ifstream(SavePath() + ".tmp").good());
        m_scratch.Remove("SavesDir/game.sav");
    }
}

// Each damaged save is kept aside whole under a number of its own; only the newest four stay.
TEST_F(SaveFile, DamagedSavesInARowAreEachKeptAsideWhole)
{
    // The first is far larger than the others, so a big copy takes its turn in the numbering like
    // a small one.
    const size_t sizes[] = {1000000, 2000, 3000, 4000, 5000};
    for (size_t i = 0; i < std::size(sizes); ++i)
    {
        // Each file is filled with a letter of its own, so a copy under the wrong number would not
        // compare equal.
        const std::string damaged(sizes[i], char('a' + i));
        ASSERT_TRUE(m_scratch.Write("SavesDir/game.sav", damaged));
        // A system that has loaded an image keeps it and would not read the next damaged file, so
        // each round starts a new one.
        m_system = std::make_unique<CSaveLoad2_X64>();
        m_system->SetPlatformOverride(m_scratch.Path().c_str(), kUser);
        ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpLoadRecord, 0));
        RunToIdle();
        EXPECT_EQ(ReadBytes(SavePath() + "." + std::to_string(i + 1) + ".bak"), damaged);
        EXPECT_EQ(ReadBytes(SavePath()).size(), size_t(kSaveImageSize));
    }
    // Keeping the fifth copy dropped number 1, the oldest; the numbers go on rising and are not
    // reused.
    EXPECT_EQ(
        KeptAside(m_scratch.Path("SavesDir")),
        (std::vector<std::string>{"game.sav.2.bak", "game.sav.3.bak", "game.sav.4.bak", "game.sav.5.bak"}));
    EXPECT_NE(g_reports.find("is kept aside as"), std::string::npos) << g_reports;
}

// A file that is there but cannot be opened is never replaced (only without the powers
// that open every file).
TEST_F(SaveFile, UnreadableFileIsNeverReplaced)
{
    // The superuser ignores the mode bits, so chmod could not make the file unreadable.
    if (geteuid() == 0) GTEST_SKIP() << "every file can be read with these powers";
    MakeValidImage(*m_image);
    ASSERT_TRUE(saveimage::TouchSlot(*m_image, 0));
    WriteImage(*m_image);
    ASSERT_EQ(chmod(SavePath().c_str(), 0), 0);
    // Both saving a game and storing the blocks would write, so each is tried against the
    // unreadable file.
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpSaveGame, 0));
    RunToIdle();
    ASSERT_TRUE(m_system->Process(CSaveLoad2::kOpStoreBlocks, 0));
    RunToIdle();
    // The mode is restored first, otherwise ReadBytes would return an empty string and the
    // comparison would fail for the wrong reason.
    chmod(SavePath().c_str(), 0644);
    EXPECT_EQ(ReadBytes(SavePath()),
              std::string(reinterpret_cast<const char*>(m_image.get()), sizeof(SSaveImage)));
    EXPECT_NE(g_reports.find("cannot be read"), std::string::npos) << g_reports;
}
