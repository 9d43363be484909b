// Packed folder archives: the packing tool's archives served through the engine's file
// open under every spelling of a path, loose fallbacks, damaged archives and entries,
// and entry reads from several threads.
#include <algorithm>
#include <string>
#include <vector>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include "FilesTestSupport.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"
#include "core/files/ZipArchive.h"
#include "gap/File.h"

using namespace FolderArchiveFormat;

namespace
{
// The file descriptors this process holds.
size_t OpenFileCount()
{
    // The iterator's own descriptor for the directory is counted too. It is there on each call, so
    // compare two counts rather than rely on one.
    size_t count = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Runs the packing tool as a child process and waits for it. Answers the tool's exit code, or -1
// when it did not exit normally, for example when a signal ended it.
int RunTool(std::vector<std::string> args)
{
    // The program name goes in before the pointers are taken: argv points into these strings, so
    // args must not change after this.
    args.insert(args.begin(), QZT_QZTPACK);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0)
    {
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit leaves without running the exit handlers and stdio
        // flushes that the child inherited from the test process, and 127 shows up as a failed
        // run.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Overwrites four bytes in place, low byte first. The buffer must already reach at + 4, since
// nothing is appended.
void Put32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}
void Put64(Bytes& out, size_t at, uint64_t v)
{
    Put32(out, at, uint32_t(v));
    Put32(out, at + 4, uint32_t(v >> 32));
}

// An archive with every field under the test's control, for forging damaged ones.
struct SForgedEntry
{
    // Counted from the start of the expanded name block, so the first name is at 0.
    uint64_t m_uNameOffset;
    // Counted from the start of the data block behind the names, not from the start of the file.
    uint64_t m_uDataOffset;
    uint32_t m_uStored;
    // The size after expansion; without compression it has to equal the stored size.
    uint64_t m_uExpanded;
};
// Makes a zlib stream with header and checksum. The size goes in as the room available and comes
// back as the bytes used, hence the resize.
Bytes Compress(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    compress(out.data(), &size, data.data(), uLong(data.size()));
    out.resize(size);
    return out;
}
// Lays out header, entry table, names and data in that order. Offsets and sizes of the entries go
// in as given, without a check, which lets a test contradict the real content.
Bytes ForgeArchive(uint16_t flags, const std::vector<SForgedEntry>& entries, const std::string& names,
                   const Bytes& data, uint32_t largest)
{
    // Fields that are not set below, such as the first 8 bytes of an entry, stay zero.
    Bytes table(entries.size() * kEntrySize, 0);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        Put64(table, i * kEntrySize + 8, entries[i].m_uNameOffset);
        Put64(table, i * kEntrySize + 16, entries[i].m_uDataOffset);
        Put32(table, i * kEntrySize + 24, entries[i].m_uStored);
        Put64(table, i * kEntrySize + 32, entries[i].m_uExpanded);
    }
    Bytes nameBytes(names.begin(), names.end());
    // The flag makes this function compress the table and the names, but not the data: a caller
    // that sets it passes entry data that is already compressed.
    Bytes storedTable = (flags & kFlagCompressed) ? Compress(table) : table;
    Bytes storedNames = (flags & kFlagCompressed) ? Compress(nameBytes) : nameBytes;
    Bytes out(kHeaderSize, 0);
    Put32(out, 0, kMagic);
    // The version is the 16-bit field at 4 and the flags are the one at 6. Just their low bytes
    // are written, so a flag above 0xFF would be lost here.
    out[4] = 1;
    out[6] = uint8_t(flags);
    Put32(out, 8, uint32_t(entries.size()));
    Put32(out, 12, uint32_t(storedTable.size()));
    // The name block is described by two sizes, expanded here and stored in the next field;
    // without compression they are equal.
    Put32(out, 16, uint32_t(nameBytes.size()));
    Put32(out, 20, uint32_t(storedNames.size()));
    Put32(out, 24, largest);
    out.insert(out.end(), storedTable.begin(), storedTable.end());
    out.insert(out.end(), storedNames.begin(), storedNames.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Adds the packing step to the scratch folder. data.bin lies directly in the base folder, where
// mounting "." finds it, and its entries answer to paths under data/.
class FolderArchiveTest : public CScratchFolderTest
{
  protected:
    // Packs a folder tree of the scratch folder with the tool into <base>/data.bin.
    void PackData(const std::string& tree, const char* option1 = nullptr, const char* option2 = nullptr)
    {
        std::vector<std::string> args = {"pack", Path(tree), Path("data.bin")};
        if (option1) args.push_back(option1);
        if (option2) args.push_back(option2);
        // A fatal failure returns from this helper alone; the calling test goes on.
        ASSERT_EQ(RunTool(args), 0);
    }
};
} // namespace

TEST_F(FolderArchiveTest, ToolArchiveServesEverySpellingOfAPath)
{
    Bytes strings = MixedBytes(70001, 1); // more than two read chunks, not a whole number of words
    Write("tree/strings.xmlb", strings);
    Write("tree/menus/main.xmlb", "main menu");
    Write("tree/empty.xmlb", "");
    PackData("tree", "--compress", "--scramble");
    Write("data/loose.txt", "only on disk");
    // The same path is also in the archive with other content, so the bytes read show which copy
    // won.
    Write("data/menus/main.xmlb", "stale loose copy");
    MountFolderArchives(".");
    // Index 3 is the state of data.bin, the one archive written here; index 0 belongs to a folder
    // that has none.
    ASSERT_EQ(GetFolderArchiveState(3), kFolderArchiveOk);
    EXPECT_EQ(GetFolderArchiveState(0), kFolderArchiveMissing);

    char absolute[1024];
    ASSERT_TRUE(Gap::Core::igFileContext::get().getAbsoluteBaseFolder(absolute, sizeof(absolute)));
    // Joined without a separator, since the absolute base folder comes with its trailing one.
    std::string prefixed = std::string(absolute) + "data/strings.xmlb";
    for (const char* path :
         {"data/strings.xmlb", "./Data\\STRINGS.XMLB", "Data/STRINGS.XMLB", prefixed.c_str()})
    {
        // Starts at the opposite of the expected value, so a flag that is not set fails the check.
        bool archived = false;
        EXPECT_EQ(ReadEngineFile(path, &archived), strings) << path;
        EXPECT_TRUE(archived) << path;
    }
    bool archived = true;
    EXPECT_EQ(ReadEngineFile("data/menus/main.xmlb"), ToBytes("main menu"))
        << "the archive comes before the disk";
    EXPECT_EQ(ReadEngineFile("data/loose.txt", &archived), ToBytes("only on disk"));
    EXPECT_FALSE(archived) << "a loose file is used when the archive has no entry";
    // ReadEngineFile records a failure when the open fails, so this also shows that an entry of no
    // bytes can be opened.
    EXPECT_TRUE(ReadEngineFile("data/empty.xmlb").empty());

    // The file manager reads through the same open.
    CFileMgr manager;
    void* buffer = nullptr;
    // Fatal on a wrong size, because the comparison below reads that many bytes from the buffer.
    ASSERT_EQ(manager.FileLoadMalloc("./Data\\STRINGS.XMLB", &buffer), int32_t(strings.size()));
    EXPECT_EQ(memcmp(buffer, strings.data(), strings.size()), 0);
    manager.FileFree(buffer);
}

TEST_F(FolderArchiveTest, ExtensionsThatNoArchiveHoldsAreRuledOut)
{
    Write("tree/menus/main.xmlb", "main menu");
    Write("tree/readme", "no extension");
    PackData("tree");
    MountFolderArchives(".");
    ASSERT_EQ(GetFolderArchiveState(3), kFolderArchiveOk);
    // The question is about the extension, not the file: data/other.xmlb is in no archive and
    // still passes. A dot in a folder name, as in a.b/readme, starts no extension, and a name
    // ending in a dot counts as having none.
    for (const char* name : {"data/menus/main.xmlb", "DATA\\OTHER.XMLB", "update:x.Xmlb", "readme",
                             "a.b/readme", "a.b\\readme", "maps/zone."})
        EXPECT_TRUE(FolderArchivesMayHoldExtensionOf(name)) << name;
    // Extensions are compared whole: with xmlb packed, neither its beginning xml nor the longer
    // xmlbx passes.
    for (const char* name : {"data/menus/main.engb", "data/main.xml", "data/main.xmlbx", "x.txt"})
        EXPECT_FALSE(FolderArchivesMayHoldExtensionOf(name)) << name;
    UnmountFolderArchives();
    EXPECT_FALSE(FolderArchivesMayHoldExtensionOf("data/menus/main.xmlb")) << "nothing is mounted";
    // A name without an extension is not ruled out even with nothing mounted, so a yes is just
    // permission to look.
    EXPECT_TRUE(FolderArchivesMayHoldExtensionOf("data/readme"));
}

// Checks the folder search against its own table, then with near misses. In zi0, '0' is 0x30 and
// 'p' is 0x70: they share their low five bits, so a search that compared just those could not tell
// zi0 from zip.
TEST(FolderArchiveFolders, EveryFolderIsFoundInAnyCaseAndOnlyAtItsLength)
{
    using namespace FolderArchiveFormat;
    for (int32_t i = 0; i < kFolderCount; ++i)
    {
        std::string name = kFolders[i];
        const int32_t length = int32_t(name.size());
        EXPECT_EQ(FindFolder(name.c_str(), length), i) << name;
        // Works for lower-case letters alone: 'd' - 'a' + 'A' is 'D'. A folder name with a digit
        // or an underscore would be turned into something else here.
        for (char& c : name)
            c = char(c - 'a' + 'A');
        EXPECT_EQ(FindFolder(name.c_str(), length), i) << name;
        // Fails if a folder is ever added whose name is another folder's name plus an s.
        EXPECT_EQ(FindFolder((name + "s").c_str(), length + 1), -1) << name;
        // The string still holds the full name and just the length is one short, so the search has
        // to go by the length and not by the terminator.
        EXPECT_EQ(FindFolder(name.c_str(), length - 1), -1) << name;
    }
    EXPECT_EQ(FindFolder("MoTiOnPaThS", 11), 10);
    // Bytes that differ from a folder's letter in more than the case bit, first or later.
    for (const char* other : {"1data", "_ui", "{ui", "@ctors", "d@ta", "dat`", "zi0", "eul\xc1", "ui\x7f"})
        EXPECT_EQ(FindFolder(other, int32_t(strlen(other))), -1) << other;
}

TEST_F(FolderArchiveTest, PathsOutsideTheTableAndWritesAreNeverArchived)
{
    Write("tree/strings.xmlb", "archived");
    // Packed into data.bin, this entry answers to data/z/assetsfb.wad. The bare z/assetsfb.wad
    // below must not find it.
    Write("tree/z/assetsfb.wad", "archived");
    PackData("tree");
    // Creates the data folder on disk, so that the open for writing below has a folder to put its
    // file in.
    Write("data/other.txt", "");
    MountFolderArchives(".");
    SFolderArchiveEntry entry;
    for (const char* path : {"data/strings.xmlb", "./data/strings.xmlb", ".\\DATA\\Strings.XMLB", "Data\\strings.xmlb"})
        EXPECT_TRUE(FolderArchiveLookup(path, entry)) << path;
    // 305 characters in all, far longer than the real paths here.
    const std::string overlong = "data/" + std::string(300, 's');
    // Refused are paths with no known folder in front, with a leading separator, a drive or
    // another prefix, with nothing after the folder, and with a folder name that is one letter
    // off.
    for (const char* path : {"strings.xmlb", "z/assetsfb.wad", "/elsewhere/data/strings.xmlb",
                             "c:/data/strings.xmlb", "data/", "/data/strings.xmlb", "data:strings.xmlb", "",
                             "./", "./data", "\\data\\strings.xmlb", "dat/strings.xmlb", "datas/strings.xmlb",
                             "d:ta/strings.xmlb", "update:data/strings.xmlb", overlong.c_str()})
        EXPECT_FALSE(FolderArchiveLookup(path, entry)) << path;

    Gap::igSmartPointer<Gap::Core::igStandardFile> file(
        Gap::Core::igStandardFile::instantiateFromPool(nullptr));
    // The archive holds this very path, yet an open for writing goes to the disk. The check
    // through Read sees the loose file, as that helper bypasses the engine.
    ASSERT_TRUE(file->open("data/strings.xmlb", "w"));
    EXPECT_FALSE(file->isArchived());
    EXPECT_EQ(file->puts("on disk"), 0);
    file->close();
    EXPECT_EQ(Read("data/strings.xmlb"), ToBytes("on disk"));
}

// Names are found ignoring case among many entries; of two names that differ only in
// case the first entry answers.
TEST_F(FolderArchiveTest, FindEntryAmongManyIgnoresCaseAndTakesTheFirst)
{
    // File i goes to folder i % 7, so file_129 is in dir3 (129 = 18 * 7 + 3) and file_8 in dir1.
    // The name added after the loop becomes entry 300 and equals entry 8 but for case.
    std::vector<std::string> names;
    for (int32_t i = 0; i < 300; ++i)
        names.push_back("dir" + std::to_string(i % 7) + "/file_" + std::to_string(i) + ".xmlb");
    names.push_back("DIR1/FILE_8.XMLB");
    std::vector<SFolderArchiveInput> inputs;
    // The inputs point into the strings of names, which must not grow or change until the archive
    // is built. A null pointer with size 0 is a valid empty entry.
    for (const std::string& name : names)
        inputs.push_back({name.c_str(), nullptr, 0});
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs.data(), int32_t(inputs.size()), 0, archive));
    Write("many.bin", archive);
    CFolderArchive reader;
    ASSERT_EQ(reader.Open(Path("many.bin").c_str()), kFolderArchiveOk);
    EXPECT_EQ(reader.FindEntry("dir3/file_129.xmlb"), 129);
    EXPECT_EQ(reader.FindEntry("Dir0/File_0.XMLB"), 0);
    EXPECT_EQ(reader.FindEntry("dir1/file_8.xmlb"), 8);
    // The loop stops at 299, so no file_300 exists; the next check asks for a name that is merely
    // the beginning of a stored one.
    EXPECT_EQ(reader.FindEntry("dir1/file_300.xmlb"), -1);
    EXPECT_EQ(reader.FindEntry("dir1/file_8.xml"), -1);
    EXPECT_EQ(reader.FindEntry(""), -1);
}

TEST_F(FolderArchiveTest, EveryFlagCombinationRoundTrips)
{
    Bytes big = MixedBytes(100003, 7);
    Bytes small = ToBytes("abcde");
    SFolderArchiveInput inputs[] = {{"big.bin", big.data(), uint32_t(big.size())},
                                    {"Sub/Small.txt", small.data(), uint32_t(small.size())},
                                    {"empty", nullptr, 0}};
    // The two flags are compression (1) and scrambling (0x10), so these are their four
    // combinations.
    for (uint16_t flags : {0, 1, 0x10, 0x11})
    {
        Bytes archive;
        ASSERT_TRUE(BuildFolderArchive(inputs, 3, flags, archive));
        Write("a.bin", archive);
        CFolderArchive reader;
        ASSERT_EQ(reader.Open(Path("a.bin").c_str()), kFolderArchiveOk) << flags;
        ASSERT_EQ(reader.GetEntryCount(), 3);
        EXPECT_EQ(reader.FindEntry("SUB/small.TXT"), 1);
        // One buffer of the size the archive asks for serves the reads of its three entries,
        // whatever their stored size.
        Bytes scratch(reader.GetScratchSize());
        for (int32_t i = 0; i < 3; ++i)
        {
            void* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(reader.ReadEntry(i, scratch.data(), uint32_t(scratch.size()), &data, &size)) << flags;
            // The last branch makes the whole expression a temporary copy; binding it to a const
            // reference keeps it alive until the end of the loop body.
            const Bytes& expected = i == 0 ? big : i == 1 ? small : Bytes();
            EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), expected);
            // ReadEntry hands over a buffer of the engine's allocator, so it goes back through the
            // engine's free function and not through free or delete.
            Gap::Core::igFileFreeBuffer(data);
        }
        if (flags & kFlagScrambled)
        {
            EXPECT_EQ(std::search(archive.begin(), archive.end(), small.begin(), small.end()), archive.end())
                << "scrambled text does not show";
        }
    }
}

TEST_F(FolderArchiveTest, DamagedArchivesAndEntriesFallThroughToLooseFiles)
{
    // The terminator is added by hand and counts, which makes the name block 6 bytes: offset 6 in
    // a case below is the first one past it.
    const std::string names = std::string("a.txt") + '\0';
    const Bytes content = ToBytes("ARCHIVED CONTENT");
    const uint32_t n = uint32_t(content.size());
    const Bytes packed = Compress(content);
    const uint32_t p = uint32_t(packed.size());
    Bytes valid = ForgeArchive(0, {{0, 0, n, n}}, names, content, n);
    struct SCase
    {
        const char* m_pWhat;
        Bytes m_archive;
        EFolderArchiveOpen m_state;
    };
    // Replaces one 32-bit word in a copy of the valid archive. At 4 the word covers version and
    // flags together: 0x00020001 is version 1 with flag 2, and plain 2 is version 2 with no flags.
    auto patched = [&](size_t at, uint32_t value)
    {
        Bytes copy = valid;
        Put32(copy, at, value);
        return copy;
    };
    // Start of the single entry. Its data offset is the 64-bit value at +16, so a patch at +20
    // sets the upper half, and one at +36 makes the expanded size 2^32 + 16.
    const size_t table = kHeaderSize;
    // Faults in the header, the table or the name sizes refuse the whole archive. Faults confined
    // to the entry or its data leave the archive mounted, and the entry fails when it is looked up
    // or read. Either way the loose file must answer.
    std::vector<SCase> cases = {
        {"truncated header", Bytes(valid.begin(), valid.begin() + 20), kFolderArchiveDamaged},
        {"truncated table", Bytes(valid.begin(), valid.begin() + 50), kFolderArchiveDamaged},
        {"truncated data", Bytes(valid.begin(), valid.end() - 3), kFolderArchiveOk},
        {"wrong magic", patched(0, 0xB19ACA6F), kFolderArchiveDamaged},
        {"version 2", patched(4, 2), kFolderArchiveDamaged},
        {"unknown flag", patched(4, 0x00020001), kFolderArchiveDamaged},
        {"entry count too large", patched(8, 0x7FFFFFFF), kFolderArchiveDamaged},
        {"negative entry count", patched(8, 0xFFFFFFFF), kFolderArchiveDamaged},
        {"table size past the end", patched(12, 0x10000000), kFolderArchiveDamaged},
        {"table size not the entries", patched(12, 41), kFolderArchiveDamaged},
        {"name size lies", patched(16, 9), kFolderArchiveDamaged},
        {"data offset past the end", patched(table + 16, 1000), kFolderArchiveOk},
        {"data offset wraps", patched(table + 20, 0xFFFFFFFF), kFolderArchiveOk},
        {"stored size past the end", patched(table + 24, n + 1), kFolderArchiveOk},
        {"expanded size differs from stored", patched(table + 32, n - 1), kFolderArchiveOk},
        {"expanded size above the size range", patched(table + 36, 1), kFolderArchiveOk},
        {"name offset past the names", patched(table + 8, 6), kFolderArchiveOk},
        {"compressed: expands to more than it says", ForgeArchive(1, {{0, 0, p, n - 1}}, names, packed, p),
         kFolderArchiveOk},
        {"compressed: expands to less than it says", ForgeArchive(1, {{0, 0, p, n + 1}}, names, packed, p),
         kFolderArchiveOk},
        {"compressed: larger than the largest stored size",
         ForgeArchive(1, {{0, 0, p, n}}, names, packed, p - 1), kFolderArchiveOk},
        {"compressed: claims an impossible expansion",
         ForgeArchive(1, {{0, 0, p, 0x7FFFFFFF}}, names, packed, p), kFolderArchiveOk},
    };
    Bytes corrupt = packed;
    // Changes one byte in the middle of the stream and keeps its length, so the sizes in the table
    // still fit and just the inflating can notice.
    corrupt[corrupt.size() / 2] ^= 0x55;
    cases.push_back(
        {"compressed: corrupt data", ForgeArchive(1, {{0, 0, p, n}}, names, corrupt, p), kFolderArchiveOk});

    // The forged valid archives read, so the cases above fail for their one fault.
    Write("data.bin", ForgeArchive(1, {{0, 0, p, n}}, names, packed, p));
    // The loose copy that each damaged case falls back to; its text differs from the archived one
    // so that the source can be told.
    Write("data/a.txt", "LOOSE");
    MountFolderArchives(".");
    ASSERT_EQ(ReadEngineFile("data/a.txt"), content);
    Write("data.bin", valid);
    MountFolderArchives(".");
    ASSERT_EQ(ReadEngineFile("data/a.txt"), content);

    // A loaded archive holds its file open for its entry reads; one that failed holds none.
    UnmountFolderArchives();
    // Counted with nothing mounted, as the base for the checks in the loop.
    const size_t unmounted = OpenFileCount();
    for (const SCase& c : cases)
    {
        Write("data.bin", c.m_archive);
        // Mounts over the previous case without unmounting first. The descriptor check below
        // therefore also shows that the earlier archive was closed, since the count would grow
        // otherwise.
        MountFolderArchives(".");
        EXPECT_EQ(GetFolderArchiveState(3), c.m_state) << c.m_pWhat;
        EXPECT_EQ(OpenFileCount(), unmounted + (c.m_state == kFolderArchiveOk ? 1 : 0)) << c.m_pWhat;
        bool archived = true;
        EXPECT_EQ(ReadEngineFile("data/a.txt", &archived), ToBytes("LOOSE")) << c.m_pWhat;
        EXPECT_FALSE(archived) << c.m_pWhat;
    }
    // Entries inflate alike after damaged ones failed on the same thread (the last case's
    // corrupt stream included): the inflate state kept between reads starts each clean.
    Write("data.bin", ForgeArchive(1, {{0, 0, p, n}}, names, packed, p));
    MountFolderArchives(".");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadEngineFile("data/a.txt"), content);
    UnmountFolderArchives();
    EXPECT_EQ(OpenFileCount(), unmounted);
}

// The archive is rewritten in place with the same layout between the reads, so that the
// bytes an open gets tell whether it read the entry again.
TEST_F(FolderArchiveTest, AnEngineReadOfAPackedEntryHandsItsBytesToTheEngineOpen)
{
    // EXPECT rather than ASSERT, because the lambda returns a value. The texts passed in are five
    // letters long, which keeps the layout the same from one archive to the next.
    auto archive = [](const char* text)
    {
        const Bytes bytes = ToBytes(text);
        const SFolderArchiveInput input = {"a.txt", bytes.data(), uint32_t(bytes.size())};
        Bytes out;
        EXPECT_TRUE(BuildFolderArchive(&input, 1, 0, out));
        return out;
    };
    Write("data.bin", archive("first"));
    MountFolderArchives(".");
    CFileMgr manager;
    // Reads the entry now and keeps its bytes for the engine's next open of the path.
    ASSERT_TRUE(manager.BeginEngineRead("data/a.txt"));
    // There is no new mount after this, so the table loaded before stays in use and fits the new
    // file, whose layout is the same.
    Write("data.bin", archive("again"));
    EXPECT_EQ(ReadEngineFile("data/a.txt"), ToBytes("first"));
    EXPECT_EQ(ReadEngineFile("data/a.txt"), ToBytes("again")) << "kept for one open only";
    manager.EndEngineRead();

    // What the engine's open did not take goes with the end of the engine read.
    ASSERT_TRUE(manager.BeginEngineRead("data/a.txt"));
    // Ends the engine read with no open in between, so the bytes of "again" are dropped; if they
    // were kept, the next read would return them instead of "third".
    manager.EndEngineRead();
    Write("data.bin", archive("third"));
    EXPECT_EQ(ReadEngineFile("data/a.txt"), ToBytes("third"));

    // An entry that does not read fails the engine read as the open fails; a loose copy
    // that the archive has no entry for is left to the engine's open.
    const Bytes whole = archive("fails");
    // Three bytes less leave the five-byte entry incomplete while the mounted table still lists
    // it.
    Write("data.bin", Bytes(whole.begin(), whole.end() - 3));
    EXPECT_FALSE(manager.BeginEngineRead("data/a.txt"));
    EXPECT_FALSE(manager.BeginEngineRead("data/missing.txt"));
    Write("data/loose.txt", "loose");
    ASSERT_TRUE(manager.BeginEngineRead("data/loose.txt"));
    EXPECT_EQ(ReadEngineFile("data/loose.txt"), ToBytes("loose"));
    manager.EndEngineRead();
}

TEST_F(FolderArchiveTest, ThreadsReadEntriesAtTheSameTime)
{
    std::vector<Bytes> contents;
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Contents differ in size and seed from file to file, so bytes that reach the wrong thread
        // show up as a mismatch.
        contents.push_back(MixedBytes(40000 + i * 1000, i));
        Write("tree/file" + std::to_string(i), contents.back());
    }
    PackData("tree", "--compress");
    MountFolderArchives(".");
    std::vector<std::thread> threads;
    // One slot per thread, so the counting needs no lock; the slots are read after the threads
    // have been joined.
    int failures[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::string path = "data/file" + std::to_string(t);
                for (int i = 0; i < 40; ++i)
                {
                    // Made with new: the engine's memory pools take no lock.
                    Gap::igSmartPointer<Gap::Core::igStandardFile> file(new Gap::Core::igStandardFile());
                    // Has the size of the expected content, so one read call must deliver the
                    // whole entry, and a short read counts as a failure.
                    Bytes read(contents[t].size());
                    if (!file->open(path.c_str(), "rb") || !file->isArchived() ||
                        file->read(read.data(), 1, read.size()) != int64_t(read.size()) ||
                        read != contents[t])
                        ++failures[t];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST_F(FolderArchiveTest, ToolRefusesDamagedArchivesAndMissingPaths)
{
    Write("tree/a.txt", "A");
    PackData("tree", "--compress");
    EXPECT_EQ(RunTool({"list", Path("data.bin")}), 0);
    EXPECT_EQ(RunTool({"extract", Path("data.bin"), Path("out")}), 0);
    EXPECT_EQ(Read("out/a.txt"), ToBytes("A"));
    // Unlike list and extract, cat takes the base folder and a game path and finds the archive
    // itself.
    EXPECT_EQ(RunTool({"cat", m_folder, "data/a.txt"}), 0);
    EXPECT_NE(RunTool({"cat", m_folder, "data/b.txt"}), 0);
    EXPECT_NE(RunTool({"cat", m_folder, "../a.txt"}), 0);
    Bytes damaged = Read("data.bin");
    // The lost bytes are at the end of the archive, so extracting has to notice that an entry is
    // incomplete.
    damaged.resize(damaged.size() - 2);
    Write("data.bin", damaged);
    EXPECT_NE(RunTool({"extract", Path("data.bin"), Path("out2")}), 0);
    // There is no loose data/a.txt in this test, so the damaged entry has nothing to fall back to.
    EXPECT_NE(RunTool({"cat", m_folder, "data/a.txt"}), 0);
    // Thirty bytes leave no complete entry table, so even listing fails.
    Write("data.bin", Bytes(damaged.begin(), damaged.begin() + 30));
    EXPECT_NE(RunTool({"list", Path("data.bin")}), 0);
    EXPECT_NE(RunTool({"list", Path("missing.bin")}), 0);
}

// The tool's zip of a folder tree reads back through the game's zip reader entry by entry:
// text that deflates, bytes that do not (kept stored), an empty file and a nested folder;
// a path that is no folder is refused.
TEST_F(FolderArchiveTest, ToolZipOfATreeReadsBackThroughTheZipReader)
{
    const Bytes text = ToBytes(std::string(5000, 'a') + "the end");
    const Bytes noise = MixedBytes(4099, 3);
    // A named object, because the pairs in the loop below hold references to the expected bytes.
    const Bytes empty;
    Write("tree/packages/dlc/heads.pkgb", text);
    Write("tree/actors/0204.igb", noise);
    Write("tree/empty.txt", "");
    ASSERT_EQ(RunTool({"zip", Path("tree"), Path("zip/extra.zip")}), 0);
    const Bytes archive = Read("zip/extra.zip");
    // The two contents make 5007 + 4099 = 9106 bytes. Stored as they are, headers would push the
    // archive above that, so a smaller file means that something was deflated.
    EXPECT_LT(archive.size(), text.size() + noise.size()) << "the text is deflated";
    ZipArchive* zip = ZipOpen(Path("zip/extra.zip").c_str());
    ASSERT_NE(zip, nullptr);
    // The directory is read before the entries can be counted or located.
    ASSERT_EQ(ZipReadDirectory(zip), kZipOk);
    uint32_t entries = 0, comment = 0;
    ASSERT_EQ(ZipGetGlobalInfo(zip, entries, comment), kZipOk);
    EXPECT_EQ(entries, 3u);
    for (const auto& [name, bytes] : {std::pair<const char*, const Bytes&>{"packages/dlc/heads.pkgb", text},
                                      {"actors/0204.igb", noise},
                                      {"empty.txt", empty}})
    {
        // Selects the entry that the open, read and close calls below work on, which is why they
        // take no name.
        ASSERT_EQ(ZipLocate(zip, name), kZipOk) << name;
        ASSERT_EQ(ZipOpenEntry(zip), kZipOk) << name;
        // Sixteen bytes of spare room let an entry that expands too far show up as a mismatch
        // instead of being cut to the expected size.
        Bytes out(bytes.size() + 16);
        const int32_t read = ZipReadEntry(zip, out.data(), uint32_t(out.size()));
        // A negative result is an error and is treated as no bytes. For the empty file that looks
        // like success, so there the check of the close has to tell.
        out.resize(read > 0 ? size_t(read) : 0);
        EXPECT_EQ(out, bytes) << name;
        EXPECT_EQ(ZipCloseEntry(zip), kZipOk) << name << ": the CRC matches";
    }
    ZipClose(zip);
    ZipReleaseBuffers();
    EXPECT_NE(RunTool({"zip", Path("tree/empty.txt"), Path("other.zip")}), 0);
}
