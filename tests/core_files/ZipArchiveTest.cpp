// Zip archives: entry lookup by the game's path rule, stored and deflated entries, local
// headers with their own extra fields, CRC checks, the one-open-entry rule and damaged
// archives.
#include <cstring>
#include <functional>

#include "FilesTestSupport.h"
#include "core/files/ZipArchive.h"

namespace
{
// Archives that Mount accepts belong to the fixture through m_open, and TearDown closes them. A
// test that closes one itself must also clear the list, or TearDown would close the same pointer
// again.
class ZipTest : public CScratchFolderTest
{
  protected:
    void TearDown() override
    {
        // Archives are closed before the buffers are released, and the base class's teardown runs
        // last. This also covers a test that a failed ASSERT ended early.
        for (ZipArchive* zip : m_open)
            ZipClose(zip);
        m_open.clear();
        ZipReleaseBuffers();
        CScratchFolderTest::TearDown();
    }
    // Opens and reads the directory; null when either fails.
    ZipArchive* Mount(const char* path, int32_t* directoryResult = nullptr)
    {
        ZipArchive* zip = ZipOpen(path);
        if (!zip) return nullptr;
        int32_t result = ZipReadDirectory(zip);
        // Written only once the open has succeeded; when ZipOpen fails the caller's value stays as
        // it was.
        if (directoryResult) *directoryResult = result;
        // An archive whose directory is refused is closed here and never enters m_open, so null
        // leaves the caller nothing to clean up.
        if (result != kZipOk)
        {
            ZipClose(zip);
            return nullptr;
        }
        m_open.push_back(zip);
        return zip;
    }
    // Reads a whole entry in chunks of the given size; the first error code, or 0.
    int32_t ReadAll(ZipArchive* zip, const char* name, Bytes& out, uint32_t chunk = 777)
    {
        out.clear();
        int32_t result = ZipLocate(zip, name);
        if (result == kZipOk) result = ZipOpenEntry(zip);
        // Nothing is open yet on this path, so there is no entry to close.
        if (result != kZipOk) return result;
        Bytes buffer(chunk);
        for (;;)
        {
            int32_t read = ZipReadEntry(zip, buffer.data(), chunk);
            // Zero is the normal end and a negative value is an error. Both leave by the break, so
            // the entry is closed either way and a later open is not refused with kZipNoBuffer.
            if (read <= 0)
            {
                result = read;
                break;
            }
            out.insert(out.end(), buffer.begin(), buffer.begin() + read);
        }
        // The close result is dropped, so an error that ReadAll returns comes from the lookup, the
        // open or a read.
        ZipCloseEntry(zip);
        return result;
    }
    std::vector<ZipArchive*> m_open;
};
} // namespace

TEST_F(ZipTest, StoredDeflatedAndExtraFieldEntriesReadIdentically)
{
    Bytes content = MixedBytes(200000, 3); // several input buffers' worth
    Write("a.zip", BuildZip({{"stored.bin", content, false, {}, false},
                             {"deflated.bin", content, true, {}, false},
                             {"extra.bin", content, true, TypicalExtraField(), false},
                             {"empty.bin", {}, false, {}, false}}));
    ZipArchive* zip = Mount("a.zip");
    ASSERT_NE(zip, nullptr);
    uint32_t entries = 0, comment = 0;
    EXPECT_EQ(ZipGetGlobalInfo(zip, entries, comment), kZipOk);
    EXPECT_EQ(entries, 4u);
    // Each pass locates and reopens the entry, so the reads start from the beginning. The chunks
    // run from single bytes to more than the whole entry: 777 needs 257 full reads and a last one
    // of 311 bytes, while 300000 exceeds the 200000 available.
    for (const char* name : {"stored.bin", "deflated.bin", "extra.bin"})
        for (uint32_t chunk : {1u, 777u, 65536u, 300000u})
        {
            Bytes read;
            EXPECT_EQ(ReadAll(zip, name, read, chunk), 0) << name << " " << chunk;
            EXPECT_EQ(read, content) << name << " " << chunk;
        }
    Bytes read;
    // An entry without data opens normally and its first read already returns 0.
    EXPECT_EQ(ReadAll(zip, "empty.bin", read), 0);
    EXPECT_TRUE(read.empty());
    // m_info describes the entry located last, here empty.bin.
    EXPECT_EQ(zip->m_info.m_uYear, 2024u);
    EXPECT_EQ(zip->m_info.m_uMonth, 0u);
    EXPECT_EQ(zip->m_info.m_uHour, 12u);
}

TEST_F(ZipTest, LocateUsesTheGamesPathRule)
{
    // The first two names differ only in case, so they are equal under the path rule and a lookup
    // stops at the earlier one.
    Write("a.zip", BuildZip({{"data/strings.xmlb", ToBytes("first"), false, {}, false},
                             {"DATA/STRINGS.XMLB", ToBytes("second"), false, {}, false},
                             {"data/other.xmlb", ToBytes("other"), false, {}, false}}));
    ZipArchive* zip = Mount("a.zip");
    ASSERT_NE(zip, nullptr);
    Bytes read;
    // Case is ignored, and a backslash or a colon matches the slash.
    for (const char* name : {"data/strings.xmlb", "DATA\\Strings.XMLB", "data:strings.xmlb"})
    {
        EXPECT_EQ(ReadAll(zip, name, read), 0) << name;
        EXPECT_EQ(read, ToBytes("first")) << "the first of equal names wins";
    }
    ASSERT_EQ(ZipLocate(zip, "data/other.xmlb"), kZipOk);
    // This name is a prefix of a stored one, so a match must cover the full name.
    EXPECT_EQ(ZipLocate(zip, "data/strings.xml"), kZipEndOfList);
    const char* name;
    uint32_t length;
    ASSERT_TRUE(ZipCurrentName(zip, name, length));
    EXPECT_EQ(std::string(name, length), "data/other.xmlb") << "a miss keeps the current entry";
    // An overlong name is reported as a bad argument, not as a miss.
    EXPECT_EQ(ZipLocate(zip, std::string(256, 'a').c_str()), kZipBadArgument);
}

TEST_F(ZipTest, ReadsStopAtTheEntrysEnd)
{
    Write("a.zip", BuildZip({{"a", MixedBytes(140, 1), true, {}, false}}));
    ZipArchive* zip = Mount("a.zip");
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(ZipLocate(zip, "a"), kZipOk);
    ASSERT_EQ(ZipOpenEntry(zip), kZipOk);
    uint8_t buffer[100];
    // The 140 bytes arrive as 100, then a short read of 40, then 0 for the end.
    EXPECT_EQ(ZipReadEntry(zip, buffer, 100), 100);
    EXPECT_EQ(ZipReadEntry(zip, buffer, 100), 40);
    EXPECT_EQ(ZipReadEntry(zip, buffer, 100), 0);
    EXPECT_EQ(ZipCloseEntry(zip), kZipOk);
    // With the entry closed, a read is an error and not another end.
    EXPECT_EQ(ZipReadEntry(zip, buffer, 100), kZipBadArgument);
}

TEST_F(ZipTest, WrongCrcIsRefused)
{
    // The check must hold for stored and deflated data alike. ReadAll passes on read results, so
    // the mismatch has to surface from a read, not from the close.
    for (bool deflate : {false, true})
    {
        Write("a.zip", BuildZip({{"a", MixedBytes(5000, 2), deflate, {}, true}}));
        ZipArchive* zip = Mount("a.zip");
        ASSERT_NE(zip, nullptr);
        Bytes read;
        EXPECT_EQ(ReadAll(zip, "a", read), kZipBadCrc) << deflate;
        ZipClose(zip);
        m_open.clear();
    }
}

TEST_F(ZipTest, OnlyOneEntryIsOpenAtATime)
{
    Write("a.zip",
          BuildZip({{"a", ToBytes("AAAA"), true, {}, false}, {"b", ToBytes("BBBB"), true, {}, false}}));
    Write("b.zip", BuildZip({{"c", ToBytes("CCCC"), false, {}, false}}));
    ZipArchive* first = Mount("a.zip");
    ZipArchive* second = Mount("b.zip");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(ZipLocate(first, "a"), kZipOk);
    ASSERT_EQ(ZipOpenEntry(first), kZipOk);
    // Moving the current entry is allowed while another is open; only opening a second one is
    // refused.
    ASSERT_EQ(ZipLocate(first, "b"), kZipOk);
    EXPECT_EQ(ZipOpenEntry(first), kZipNoBuffer);
    ASSERT_EQ(ZipLocate(second, "c"), kZipOk);
    // The limit spans archives: an entry open in the first blocks the second as well.
    EXPECT_EQ(ZipOpenEntry(second), kZipNoBuffer);
    uint8_t buffer[8];
    EXPECT_EQ(ZipReadEntry(first, buffer, 8), 4);
    EXPECT_EQ(memcmp(buffer, "AAAA", 4), 0) << "the open entry keeps its own state";
    ZipCloseEntry(first);
    // The earlier lookup still stands after the refused open, so no new ZipLocate is needed.
    EXPECT_EQ(ZipOpenEntry(second), kZipOk);
    ZipCloseEntry(second);
}

TEST_F(ZipTest, OpenTriesTheZipNameAndSearchesOnlyTheTail)
{
    Write("z/assetsfb.zip", BuildZip({{"a", ToBytes("A"), false, {}, false}}));
    // Only the .zip file exists on disk, yet the .wad name opens it.
    EXPECT_NE(Mount("z/assetsfb.wad"), nullptr);
    EXPECT_EQ(Mount("assets.zip"), nullptr);
    // A zip comment length is a 16-bit field, at most 65535. With 70000 bytes behind it the end
    // record lies outside the searched tail, while 60000 keeps it within reach.
    Write("comment.zip", BuildZip({{"a", ToBytes("A"), false, {}, false}}, std::string(70000, 'c')));
    EXPECT_EQ(Mount("comment.zip"), nullptr);
    Write("short.zip", BuildZip({{"a", ToBytes("A"), false, {}, false}}, std::string(60000, 'c')));
    EXPECT_NE(Mount("short.zip"), nullptr);
    Write("empty.zip", BuildZip({}));
    ZipArchive* empty = Mount("empty.zip");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ZipLocate(empty, "a"), kZipEndOfList);
}

TEST_F(ZipTest, DamagedArchivesAreRefused)
{
    const Bytes content = MixedBytes(3000, 9);
    const Bytes valid = BuildZip({{"data/a.txt", content, true, {}, false}});
    // The end record is 22 bytes long when the archive has no comment.
    const size_t end = valid.size() - 22;
    // The directory offset is a little-endian field at byte 16 of the end record. Its two low
    // bytes suffice because this archive is far below 64 KiB: bytes 0x34 0x0B would give 0x0B34,
    // or 2868.
    const size_t central = valid[end + 16] | valid[end + 17] << 8;
    auto put16 = [](Bytes& b, size_t at, uint32_t v)
    {
        // Low byte first, as zip fields are stored: 400 is 0x0190 and becomes 0x90, 0x01.
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](Bytes& b, size_t at, uint32_t v)
    {
        put16(b, at, v & 0xFFFF);
        put16(b, at + 2, v >> 16);
    };
    // The first two stages show as a null from Mount, the last as a negative result from ReadAll.
    enum EStage
    {
        kRefusedAtOpen,
        kRefusedAtDirectory,
        kRefusedAtEntry
    };
    struct SCase
    {
        const char* m_pWhat;
        std::function<void(Bytes&)> m_damage;
        EStage m_stage;
    };
    // Offsets count from the end record or from the sole directory record. The sizes 3001 and 2999
    // miss the true 3000 by one in each direction. The corrupt byte lies 40 bytes into the
    // compressed data, after the 30-byte local header and the 10-character name.
    const std::vector<SCase> cases = {
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, kRefusedAtOpen},
        {"end record cut", [](Bytes& b) { b.pop_back(); }, kRefusedAtOpen},
        {"only the end record", [&](Bytes& b) { b.erase(b.begin(), b.begin() + long(end)); }, kRefusedAtOpen},
        {"directory offset past the end", [&](Bytes& b) { put32(b, end + 16, 0x7FFFFFF0); }, kRefusedAtOpen},
        {"directory size lies", [&](Bytes& b) { put32(b, end + 12, 0x10000); }, kRefusedAtOpen},
        {"second disk", [&](Bytes& b) { put16(b, end + 4, 1); }, kRefusedAtOpen},
        {"entry counts differ", [&](Bytes& b) { put16(b, end + 8, 2); }, kRefusedAtOpen},
        {"more entries than records",
         [&](Bytes& b)
         {
             // Both counts change together, so they still agree with each other. Nine records need
             // at least 9 * 46 = 414 bytes, more than this one-entry directory holds.
             put16(b, end + 8, 9);
             put16(b, end + 10, 9);
         },
         kRefusedAtOpen},
        {"directory record signature", [&](Bytes& b) { b[central] = 'X'; }, kRefusedAtDirectory},
        {"name length past the directory", [&](Bytes& b) { put16(b, central + 28, 400); },
         kRefusedAtDirectory},
        {"local header offset past the directory",
         [&](Bytes& b) { put32(b, central + 42, uint32_t(central)); }, kRefusedAtEntry},
        {"local header offset wraps", [&](Bytes& b) { put32(b, central + 42, 0xFFFFFFF0); }, kRefusedAtEntry},
        {"local header signature", [](Bytes& b) { b[0] = 'X'; }, kRefusedAtEntry},
        {"local extra length past the data", [&](Bytes& b) { put16(b, 28, 0xFFFF); }, kRefusedAtEntry},
        {"compressed size past the directory", [&](Bytes& b) { put32(b, central + 20, uint32_t(central)); },
         kRefusedAtEntry},
        {"uncompressed size too large", [&](Bytes& b) { put32(b, central + 24, 3001); }, kRefusedAtEntry},
        {"uncompressed size too small", [&](Bytes& b) { put32(b, central + 24, 2999); }, kRefusedAtEntry},
        {"unknown method", [&](Bytes& b) { put16(b, central + 10, 12); }, kRefusedAtEntry},
        {"stored with differing sizes", [&](Bytes& b) { put16(b, central + 10, 0); }, kRefusedAtEntry},
        {"encrypted", [&](Bytes& b) { put16(b, central + 8, 1); }, kRefusedAtEntry},
        {"corrupt data", [](Bytes& b) { b[30 + 10 + 40] ^= 0x5A; }, kRefusedAtEntry},
    };
    // The undamaged archive must read correctly first, so that the refusals below can be put down
    // to the damage.
    Write("a.zip", valid);
    ZipArchive* zip = Mount("a.zip");
    ASSERT_NE(zip, nullptr);
    Bytes read;
    ASSERT_EQ(ReadAll(zip, "data/a.txt", read), 0);
    ASSERT_EQ(read, content);
    ZipClose(zip);
    m_open.clear();

    for (const SCase& c : cases)
    {
        // Each case starts from a fresh copy, so damage does not add up.
        Bytes damaged = valid;
        c.m_damage(damaged);
        Write("a.zip", damaged);
        int32_t directory = kZipOk;
        zip = Mount("a.zip", &directory);
        if (c.m_stage == kRefusedAtOpen)
        {
            EXPECT_EQ(zip, nullptr) << c.m_pWhat;
            continue;
        }
        if (c.m_stage == kRefusedAtDirectory)
        {
            EXPECT_EQ(zip, nullptr) << c.m_pWhat;
            continue;
        }
        ASSERT_NE(zip, nullptr) << c.m_pWhat;
        int32_t result = ReadAll(zip, "data/a.txt", read);
        // Any error code will do, since these cases fail at different checks.
        EXPECT_LT(result, 0) << c.m_pWhat;
        // A refused entry must not stay open, or the next case would fail with kZipNoBuffer
        // whatever its damage.
        EXPECT_FALSE(ZipHasOpenEntry(zip));
        ZipClose(zip);
        m_open.clear();
    }
}
