// The disk storage service: slot and settings files round-trip, listings, free-space
// figures of the storage folder, safe replacement when a write fails, erasing only the
// service's own files, block sizes and the storage messages.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/SessionTestSupport.h"
#include "game/storage/MemoryCard.h"

namespace
{
// Each test gets a fresh root directory, and the storage folder two levels below it does not exist
// until a write or the test makes it.
class MemoryCardTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qzt-card-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // The trailing slash matters: file names are appended to this string directly.
        m_folder = m_root + "/user/memcard/";
        m_card.SetFolder(m_folder.c_str());
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + m_root + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    bool Exists(const std::string& name) const
    {
        // stat succeeds for a directory or a FIFO as well as for a regular file, so this asks only
        // whether the name is taken.
        struct stat info;
        return stat((m_folder + name).c_str(), &info) == 0;
    }
    // The size goes in as the buffer's capacity and comes back as the stored length. A failed read
    // gives an empty vector, just as a slot without data would, so a test that must tell them
    // apart passes ok.
    std::vector<char> Slot(int32_t slot, bool* ok = nullptr)
    {
        std::vector<char> buffer(256);
        uint32_t size = uint32_t(buffer.size());
        const bool read = m_card.ReadSlot(0, slot, size, buffer.data());
        if (ok) *ok = read;
        buffer.resize(read ? size : 0);
        return buffer;
    }

    std::string m_root;
    std::string m_folder;
    CMemoryCardWin32 m_card;
};
} // namespace

TEST_F(MemoryCardTest, SlotAndSettingsFilesRoundTrip)
{
    EXPECT_FALSE(m_card.IsPresent(0));
    const char data[] = "hero=tavi;zone=causeway";
    // The write names device 2 and the read below names device 0, yet both reach the same file:
    // the index is remembered but does not choose another folder.
    ASSERT_TRUE(m_card.WriteSlot(2, 3, "Causeway, day 2", sizeof(data), data));
    EXPECT_EQ(m_card.GetDeviceIndex(), 2);
    EXPECT_TRUE(m_card.IsPresent(0)); // every folder level was made
    bool ok = false;
    const std::vector<char> back = Slot(3, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(back.data(), back.size()), std::string(data, sizeof(data)));

    // The layout: 128-byte title, size word, data; a shorter rewrite leaves no tail.
    ASSERT_TRUE(m_card.WriteSlot(0, 3, "Short", 2, "ab"));
    FILE* file = fopen((m_folder + "saveslot3.save").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char bytes[200];
    const size_t length = fread(bytes, 1, sizeof(bytes), file);
    fclose(file);
    // 128 bytes of title, 4 of size and 2 of data make 134. The first write left 128 + 4 + 24 =
    // 156 bytes, which would still fit in the 200-byte buffer, so a leftover tail would show here.
    // Data starts at byte 132, which puts 'b' at 133.
    ASSERT_EQ(length, 134u);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes), "Short");
    EXPECT_EQ(bytes[127], 0);
    EXPECT_EQ(bytes[128], 2);
    EXPECT_EQ(bytes[133], 'b');

    EXPECT_FALSE(m_card.HasSettings(0));
    ASSERT_TRUE(m_card.WriteSettings(0, 4, "opts"));
    EXPECT_TRUE(m_card.HasSettings(0));
    char settings[4];
    uint32_t size = sizeof(settings);
    ASSERT_TRUE(m_card.ReadSettings(0, size, settings));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(memcmp(settings, "opts", 4), 0);
    size = 3; // smaller than the stored data: refused
    EXPECT_FALSE(m_card.ReadSettings(0, size, settings));
    EXPECT_EQ(size, 0u);

    // Deleting reports whether there was a file to delete, hence the second call's failure.
    EXPECT_TRUE(m_card.DeleteSettings(0));
    EXPECT_FALSE(m_card.DeleteSettings(0));
    EXPECT_TRUE(m_card.DeleteSlot(0, 3));
    EXPECT_FALSE(m_card.DeleteSlot(0, 3));
    Slot(3, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(MemoryCardTest, ListingSlots)
{
    IMemoryCard::SSlotEntry entries[4];
    EXPECT_FALSE(m_card.ListSlots(0, 0, entries, 4)); // the folder is missing

    mkdir((m_root + "/user").c_str(), 0755);
    mkdir(m_folder.c_str(), 0755);
    EXPECT_TRUE(m_card.ListSlots(0, 0, entries, 4)); // no slot file at all

    // Slot 7 lies outside the range 0 to 3 listed next. The temporary vector lives until the end
    // of the full statement, so its pointer stays valid during the call.
    ASSERT_TRUE(m_card.WriteSlot(0, 7, "Seven", 16384, std::vector<char>(16384).data()));
    // A false result covers two cases, a missing folder and slot files that all lie outside the
    // range; a folder with no slot file gives true.
    EXPECT_FALSE(m_card.ListSlots(0, 0, entries, 4)); // files, none in range
    for (const auto& entry : entries)
        EXPECT_EQ(entry.m_bEmpty, 1);

    ASSERT_TRUE(m_card.WriteSlot(0, 1, "One", 3, "abc"));
    FILE* cut = fopen((m_folder + "saveslot2.save").c_str(), "wb"); // header cut short
    fputs("broken", cut);
    fclose(cut);
    // If the X were parsed as the number 0, this file would fill entries[0], which is why that
    // entry is checked to be empty.
    FILE* other = fopen((m_folder + "saveslotX.save").c_str(), "wb");
    fclose(other);
    ASSERT_TRUE(m_card.ListSlots(0, 0, entries, 4));
    EXPECT_EQ(entries[0].m_bEmpty, 1);
    EXPECT_EQ(entries[1].m_bEmpty, 0);
    EXPECT_STREQ(entries[1].m_szTitle, "One");
    // 128 + 4 + 3 bytes: the listed size is that of the whole file, header included.
    EXPECT_EQ(entries[1].m_uFileSize, 135u);
    EXPECT_STREQ(entries[1].m_szSize, "1 blocks");
    EXPECT_EQ(entries[2].m_bEmpty, 0);
    // A file too short for its header still occupies its slot: it is listed as not empty, but
    // unreadable.
    EXPECT_EQ(entries[2].m_bUnreadable, 1);

    // The listing starts at slot 6, so entries[1] is slot 7. Its file has 132 + 16384 = 16516
    // bytes, which takes two blocks.
    ASSERT_TRUE(m_card.ListSlots(0, 6, entries, 2));
    EXPECT_EQ(entries[1].m_bEmpty, 0);
    EXPECT_STREQ(entries[1].m_szSize, "2 blocks");

    // A FIFO in place of a slot or the settings file is passed over without blocking.
    ASSERT_EQ(mkfifo((m_folder + "saveslot3.save").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((m_folder + "settings.dat").c_str(), 0644), 0);
    ASSERT_TRUE(m_card.ListSlots(0, 0, entries, 4));
    EXPECT_EQ(entries[3].m_bEmpty, 1);
    bool ok = true;
    Slot(3, &ok);
    EXPECT_FALSE(ok);
    char settings[8];
    uint32_t size = sizeof(settings);
    EXPECT_FALSE(m_card.ReadSettings(0, size, settings));
}

TEST_F(MemoryCardTest, AFailedWriteReportsFailureAndKeepsTheOldSlot)
{
    ASSERT_TRUE(m_card.WriteSlot(0, 1, "Old", 3, "old"));

    // The header write itself fails: the file size limit is below 128 bytes.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is restored, because a failure message
    // redirected to a file would run into the 64-byte limit too.
    const bool written = m_card.WriteSlot(0, 1, "New", 3, "new");
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);

    // The temporary file cannot be made.
    mkdir((m_folder + "saveslot1.save.tmp").c_str(), 0755);
    EXPECT_FALSE(m_card.WriteSlot(0, 1, "New", 3, "new"));
    // The directory must go before the Exists check below, which would otherwise find it and blame
    // the service for a leftover.
    rmdir((m_folder + "saveslot1.save.tmp").c_str());

    bool ok = false;
    const std::vector<char> back = Slot(1, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(back.data(), back.size()), "old");
    EXPECT_FALSE(Exists("saveslot1.save.tmp"));
    EXPECT_FALSE(m_card.WriteSlot(0, 2, "No data", 5, nullptr));
}

TEST_F(MemoryCardTest, EraseAllRemovesOnlyItsOwnFiles)
{
    ASSERT_TRUE(m_card.WriteSlot(0, 1, "One", 1, "a"));
    ASSERT_TRUE(m_card.WriteSettings(0, 1, "s"));
    FILE* foreign = fopen((m_folder + "notes.txt").c_str(), "wb");
    fclose(foreign);
    EXPECT_TRUE(m_card.EraseAll(0));
    EXPECT_FALSE(Exists("saveslot1.save"));
    EXPECT_FALSE(Exists("settings.dat"));
    EXPECT_TRUE(Exists("notes.txt"));
    EXPECT_TRUE(m_card.IsPresent(0)); // not empty: the folder stays

    // With the foreign file gone, the next erase leaves the folder empty, and only then is the
    // folder itself removed.
    remove((m_folder + "notes.txt").c_str());
    ASSERT_TRUE(m_card.WriteSlot(0, 4, "Four", 1, "a"));
    EXPECT_TRUE(m_card.EraseAll(0));
    EXPECT_FALSE(m_card.IsPresent(0));
    struct stat info;
    EXPECT_EQ(stat((m_root + "/user").c_str(), &info), 0); // the parent is untouched
}

TEST_F(MemoryCardTest, DeviceInfoMeasuresTheStorageFolder)
{
    IMemoryCard::SDeviceInfo info;
    // The query succeeds even without a storage folder; absence is reported through m_bPresent, an
    // empty free-space text and zero blocks.
    ASSERT_TRUE(m_card.GetDeviceInfo(1, info));
    EXPECT_EQ(info.m_bPresent, 0);
    EXPECT_STREQ(info.m_szName, "Local disk");
    EXPECT_STREQ(info.m_szFree, "");
    EXPECT_EQ(info.m_uFreeBlocks, 0u);

    ASSERT_TRUE(m_card.WriteSlot(0, 1, "One", 1, "a"));
    ASSERT_TRUE(m_card.WriteSlot(0, 2, "Two", 1, "a"));
    ASSERT_TRUE(m_card.GetDeviceInfo(1, info));
    EXPECT_EQ(info.m_bPresent, 1);
    EXPECT_EQ(info.m_uSlotFileCount, 2u);
    EXPECT_GE(info.m_uFreeBlocks, 1u);
    EXPECT_EQ(m_card.GetFreeBlocks(), info.m_uFreeBlocks);
    EXPECT_NE(info.m_szFree[0], 0);
    EXPECT_TRUE(m_card.HasSpaceFor(0));
    int32_t count = -1;
    // The answer is yes only with more than one free block, while the count is the free blocks
    // capped at 10: 500 free give 10, 3 give 3, and a single one gives count 1 with a false
    // result.
    EXPECT_EQ(m_card.HasRoom(0, 10, 10, &count), info.m_uFreeBlocks > 1);
    EXPECT_EQ(count, int32_t(info.m_uFreeBlocks > 10 ? 10 : info.m_uFreeBlocks));
}

TEST_F(MemoryCardTest, BlocksAndMessages)
{
    // An exact multiple costs one block more: 16384 / 16384 + 1 = 2, while 16383 gives 0 + 1 = 1.
    // In bytes, two blocks are 2 * 16384 = 32768.
    EXPECT_EQ(m_card.GetBlocksForSize(16384), 2u);
    EXPECT_EQ(m_card.GetBlocksForSize(16383), 1u);
    EXPECT_EQ(m_card.GetBytesForSize(16384), 32768u);

    // 0 means the message has no text. Message 16 has none and the text ids close the gap, so 15
    // and 17 map to the neighbours 3215 and 3216.
    EXPECT_EQ(CMemoryCardWin32::GetMessageTextId(16), 0);
    EXPECT_EQ(CMemoryCardWin32::GetMessageTextId(15), 3215);
    EXPECT_EQ(CMemoryCardWin32::GetMessageTextId(17), 3216);
    EXPECT_EQ(CMemoryCardWin32::GetMessageTextId(47), 3329);
    EXPECT_EQ(CMemoryCardWin32::GetMessageTextId(31), 0);

    // Slots count from 0 in the code and from 1 in the text, so slot 2 reads as "Slot 3".
    EXPECT_STREQ(m_card.FormatMessage(0, 2, "Causeway"), "Slot 3 of Causeway");
    EXPECT_STREQ(m_card.FormatMessage(1, 0, "x"), "Slot 1 is damaged");
    // A text whose conversions do not fit the arguments comes back unformatted, as it stands.
    EXPECT_STREQ(m_card.FormatMessage(2, 0, "x"), "Slot %d %n"); // unexpected conversions
    EXPECT_STREQ(m_card.FormatMessage(47, 0, nullptr), "Saving. Do not switch off.");
}
