// The file manager: the search chain of zip archives and loose files, handles, whole-file
// loads with their limits, fatal reads, safe saves, refused names and engine reads.
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "FilesTestSupport.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"
#include "core/files/ZipArchive.h"
#include "gap/File.h"

namespace
{
// Filled by the hook below in call order. It is a global because the hook is a plain function
// pointer with no room for test data; SetUp empties it, so a test sees its own reports alone.
std::vector<std::string> g_fatalReads;
void NoteFatalRead(const char* name)
{
    // The name is copied into a string, so the list does not depend on how long the caller's
    // pointer lives.
    g_fatalReads.push_back(name);
}
// SetUp does not reset this counter; the test that uses it zeroes it itself.
int g_extraBanks = 0;
void NoteExtraBanks()
{
    ++g_extraBanks;
}

// The tests write their archives before they construct a manager, because the chain is already
// settled when the constructor returns.
class FileMgrTest : public CScratchFolderTest
{
  protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        g_fatalReads.clear();
        SetFatalReadErrorHook(&NoteFatalRead);
    }
    void TearDown() override
    {
        // The hook is global and would outlive the test, so it is removed before the base fixture
        // is torn down.
        SetFatalReadErrorHook(nullptr);
        CScratchFolderTest::TearDown();
    }
    // Turns a whole-file load into one comparable string: the file's bytes, or the negative result
    // in angle brackets, so a missing file gives "<-1>" and an empty one gives "".
    static std::string Load(CFileMgr& manager, const char* name)
    {
        void* buffer = nullptr;
        int32_t size = manager.FileLoadMalloc(name, &buffer);
        if (size < 0) return "<" + std::to_string(size) + ">";
        // The explicit length keeps zero bytes inside the content; building from the pointer alone
        // would stop at the first one.
        std::string text(static_cast<char*>(buffer), size_t(size));
        manager.FileFree(buffer);
        return text;
    }
    // Walks the chain from index 0 until GetChainEntry returns false, so the result is in search
    // order, first match first.
    static std::vector<std::string> Chain(CFileMgr& manager)
    {
        std::vector<std::string> chain;
        const char* name;
        for (int32_t i = 0; manager.GetChainEntry(i, name); ++i)
            chain.push_back(name);
        return chain;
    }
};
} // namespace

TEST_F(FileMgrTest, LooseFilesServeWhenNoArchiveMounts)
{
    Write("data/a.txt", "loose a");
    Write("data/empty.txt", "");
    CFileMgr manager;
    // Without an archive the chain still has one entry, and the loads below are answered from the
    // disk.
    EXPECT_EQ(Chain(manager), std::vector<std::string>{""});
    EXPECT_FALSE(manager.UseZips());
    EXPECT_EQ(Load(manager, "data/a.txt"), "loose a");
    EXPECT_EQ(manager.FileSize("data/a.txt"), 7);
    // A missing file gives -1 and an empty one 0, so callers must test for a negative size, not
    // for zero.
    EXPECT_EQ(manager.FileSize("data/missing.txt"), -1);
    EXPECT_EQ(manager.FileSize("data/empty.txt"), 0);
    EXPECT_TRUE(manager.FileExists("data/a.txt"));
    EXPECT_FALSE(manager.FileExists("data/missing.txt"));
    EXPECT_FALSE(manager.FileExists(""));

    void* buffer = nullptr;
    // Loading an empty file succeeds: the size is 0, yet a buffer is allocated, starts with a zero
    // byte and has to be freed like any other.
    ASSERT_EQ(manager.FileLoadMalloc("data/empty.txt", &buffer), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(static_cast<char*>(buffer)[0], 0);
    manager.FileFree(buffer);
    // The variable still holds the pointer freed above, so the null check after this call proves
    // that a failed load overwrites it. A caller can then not free the old buffer twice.
    EXPECT_EQ(manager.FileLoadMalloc("data/missing.txt", &buffer), -1);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(FileMgrTest, ZipChainSearchOrderAndStoredOrDeflatedEntries)
{
    Bytes content = MixedBytes(100000, 5);
    // The flag after the data selects deflate (true) or plain storage (false), then comes the
    // extra field; the last flag, set in the CRC test, spoils the entry's check value.
    Write("assets.zip", BuildZip({{"data/a.txt", ToBytes("from assets"), false, {}, false},
                                  {"data/only.txt", ToBytes("only in assets"), true, {}, false},
                                  {"data/stored.bin", content, false, {}, false},
                                  {"data/deflated.bin", content, true, {}, false}}));
    // The entry name is in upper case, so finding it as data/a.txt also shows that the lookup
    // ignores case.
    Write("assets_l.zip", BuildZip({{"DATA/A.TXT", ToBytes("from assets_l"), true, {}, false}}));
    Write("data/loose.txt", "loose");
    CFileMgr manager;
    EXPECT_EQ(Chain(manager), (std::vector<std::string>{"assets_l.zip", "assets.zip"}));
    // Both archives hold this name; assets_l.zip comes first in the chain, so its copy hides the
    // one in assets.zip.
    EXPECT_EQ(Load(manager, "data/a.txt"), "from assets_l");
    EXPECT_EQ(Load(manager, "Data\\Only.txt"), "only in assets");
    // Equality alone would also hold if both loads failed with "<-1>", which is why the next check
    // compares with the real content.
    EXPECT_EQ(Load(manager, "data/stored.bin"), Load(manager, "data/deflated.bin"));
    EXPECT_EQ(Load(manager, "data/stored.bin"), std::string(content.begin(), content.end()));
    EXPECT_EQ(Load(manager, "data/loose.txt"), "<-1>") << "loose files are not searched behind archives";
    EXPECT_FALSE(manager.FileExists("data/loose.txt"));
    // A colon separates folders just as a slash or backslash does.
    EXPECT_TRUE(manager.FileExists("DATA:ONLY.TXT"));
    EXPECT_TRUE(g_fatalReads.empty());
}

TEST_F(FileMgrTest, ExtraFieldsInLocalHeadersReadLikeWithout)
{
    // In a zip the data starts after the 30-byte local header, the name and the extra field. A
    // reader that skips only the name would begin inside the extra field. The plain entry is the
    // control, and the stored one checks the offset with no decompression in between.
    Bytes content = MixedBytes(20000, 8);
    Write("assets.zip", BuildZip({{"data/plain.bin", content, true, {}, false},
                                  {"data/extra.bin", content, true, TypicalExtraField(), false},
                                  {"data/extra_stored.bin", content, false, TypicalExtraField(), false}}));
    CFileMgr manager;
    std::string expected(content.begin(), content.end());
    EXPECT_EQ(Load(manager, "data/plain.bin"), expected);
    EXPECT_EQ(Load(manager, "data/extra.bin"), expected);
    EXPECT_EQ(Load(manager, "data/extra_stored.bin"), expected);
}

TEST_F(FileMgrTest, WrongCrcIsAFatalReadAndTheLoadFails)
{
    Write("assets.zip", BuildZip({{"data/bad.bin", MixedBytes(5000, 1), true, {}, true}}));
    CFileMgr manager;
    EXPECT_EQ(Load(manager, "data/bad.bin"), "<-1>");
    // The report carries the name as it was asked for, and one failed load reports once.
    EXPECT_EQ(g_fatalReads, std::vector<std::string>{"data/bad.bin"});
    // With 6000 bytes for a 5000-byte file the capacity is sufficient, so the -1 comes from the
    // check value and not from the size limit.
    char buffer[6000];
    EXPECT_EQ(manager.FileLoad("data/bad.bin", buffer, sizeof(buffer)), -1);
}

TEST_F(FileMgrTest, FifteenHandlesAtMost)
{
    Write("data/a.txt", "a");
    CFileMgr manager;
    int32_t handles[15];
    for (int32_t i = 0; i < 15; ++i)
    {
        ASSERT_EQ(manager.FileOpen("data/a.txt", handles[i]), 1);
        // Handles are numbered from 1. Zero is what a refused open leaves behind, so it can serve
        // as "no handle".
        EXPECT_EQ(handles[i], i + 1);
    }
    // Starting from 99 shows that the refused open really writes 0 and does not just leave the
    // variable alone.
    int32_t extra = 99;
    EXPECT_EQ(manager.FileOpen("data/a.txt", extra), -1);
    EXPECT_EQ(extra, 0);
    // Asking for existence works even with no handle free.
    EXPECT_TRUE(manager.FileExists("data/a.txt"));
    // Index 6 holds handle 7, so the next open must get 7 again. The loop at the end closes that
    // reused handle through handles[6].
    manager.FileClose(handles[6]);
    EXPECT_EQ(manager.FileOpen("data/a.txt", extra), 1);
    EXPECT_EQ(extra, 7);
    for (int32_t handle : handles)
        manager.FileClose(handle);
}

TEST_F(FileMgrTest, FileLoadChecksNameDestinationAndCapacity)
{
    Write("data/ten.txt", "0123456789");
    CFileMgr manager;
    char buffer[16];
    // The filler makes any stray write visible, both after a refused load and behind the last byte
    // of a good one.
    memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(manager.FileLoad("", buffer, sizeof(buffer)), -1);
    EXPECT_EQ(manager.FileLoad(nullptr, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(manager.FileLoad("data/ten.txt", nullptr, 16), -1);
    EXPECT_EQ(manager.FileLoad("data/ten.txt", buffer, 9), -1) << "a file larger than the buffer is refused";
    // The size is checked before anything is copied: the refused load has not changed even the
    // first byte.
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(manager.FileLoad("data/ten.txt", buffer, 10), 10);
    // Eleven bytes are compared on purpose: ten of content and one '#'. FileLoad fills exactly the
    // file's size and appends no terminator.
    EXPECT_EQ(memcmp(buffer, "0123456789#", 11), 0);
    // Getting handle 1 here means that none of the loads above kept one.
    int32_t handle;
    EXPECT_EQ(manager.FileOpen("data/ten.txt", handle), 10) << "the refusal closed its handle";
    EXPECT_EQ(handle, 1);
    manager.FileClose(handle);
}

TEST_F(FileMgrTest, ShortReadOfAnOpenedFileIsFatal)
{
    Write("data/forty.bin", MixedBytes(40, 1));
    CFileMgr manager;
    uint8_t buffer[100];
    int32_t handle;
    ASSERT_EQ(manager.FileOpen("data/forty.bin", handle), 40);
    // Asking for 100 bytes when 40 remain does not return the 40. The whole read fails with -1 and
    // is reported once.
    EXPECT_EQ(manager.FileRead(buffer, 100, handle), -1);
    EXPECT_EQ(g_fatalReads.size(), 1u);
    manager.FileClose(handle);

    // The file is opened again to start from the beginning. This time the 40 bytes are taken
    // exactly, so the next read starts at the end and gives 0 without a second report.
    ASSERT_EQ(manager.FileOpen("data/forty.bin", handle), 40);
    EXPECT_EQ(manager.FileRead(buffer, 40, handle), 40);
    EXPECT_EQ(manager.FileRead(buffer, 100, handle), 0) << "at the end a read gives 0";
    EXPECT_EQ(g_fatalReads.size(), 1u);
    // Handles run from 1 to 15, so 16 and 0 lie just outside on either side; reading through them
    // gives 0, not -1.
    EXPECT_EQ(manager.FileRead(buffer, 10, 16), 0);
    EXPECT_EQ(manager.FileRead(buffer, 10, 0), 0);
    manager.FileClose(handle);
}

TEST_F(FileMgrTest, SecondOpenEntryOfAnArchiveIsRefused)
{
    Write("assets.zip", BuildZip({{"data/a.txt", ToBytes("AAAA"), true, {}, false},
                                  {"data/b.txt", ToBytes("BBBB"), true, {}, false}}));
    CFileMgr manager;
    int32_t first, second;
    ASSERT_EQ(manager.FileOpen("data/a.txt", first), 4);
    // An archive serves one open entry at a time. The refusal must also leave the first entry's
    // read position alone, which the read below checks.
    EXPECT_EQ(manager.FileOpen("data/b.txt", second), -1);
    EXPECT_EQ(second, 0);
    char buffer[4];
    EXPECT_EQ(manager.FileRead(buffer, 4, first), 4);
    EXPECT_EQ(memcmp(buffer, "AAAA", 4), 0) << "reads never return another file's bytes";
    manager.FileClose(first);
    // Closing the first entry frees the archive for the next one.
    EXPECT_EQ(Load(manager, "data/b.txt"), "BBBB");
}

TEST_F(FileMgrTest, SaveWritesBinaryThroughATemporaryFile)
{
    CFileMgr manager;
    // The array is 16 bytes long, counting the terminator the compiler adds. The line break pair
    // shows up any text-mode translation, and the zero byte any handling as a C string.
    const char bytes[] = "line\r\nzero\0end\n";
    ASSERT_TRUE(manager.Save("save.bin", bytes, sizeof(bytes)));
    EXPECT_EQ(Read("save.bin"), Bytes(bytes, bytes + sizeof(bytes)));
    // The shorter content must replace the old file completely, with no tail of the 16 bytes left.
    ASSERT_TRUE(manager.Save("save.bin", "new", 3));
    EXPECT_EQ(Read("save.bin"), ToBytes("new"));
    // A null pointer is accepted when the size is 0, and the empty file is still created.
    ASSERT_TRUE(manager.Save("empty.bin", nullptr, 0));
    EXPECT_TRUE(Exists("empty.bin"));
    EXPECT_FALSE(Exists("save.bin.tmp"));

    // Save does not create missing folders.
    EXPECT_FALSE(manager.Save("no/such/folder/file.bin", "x", 1));
    // A write that fails at the disk keeps the old file and is reported as a failure.
    std::filesystem::create_symlink("/dev/full", Path("save.bin.tmp"));
    // The temporary name is now a link to /dev/full, where Linux fails writes as if the disk were
    // full. With buffered output such an error may appear only on flush or close, so the result of
    // the write call alone would not be enough to go by.
    EXPECT_FALSE(manager.Save("save.bin", "lost", 4));
    EXPECT_EQ(Read("save.bin"), ToBytes("new"));
}

TEST_F(FileMgrTest, NamesThatLeaveTheBaseFolderAreRefused)
{
    Write("data/a.txt", "a");
    Write("inside/secret.txt", "secret");
    CFileMgr manager;
    // A ".." component is refused wherever it stands, even in "data/..", which would still resolve
    // inside the base folder. Names are not resolved first. Leading slashes of both kinds and
    // drive letters are refused as well.
    for (const char* name : {"/etc/passwd", "\\etc\\passwd", "../x", "data/../../x", "data\\..\\a.txt",
                             "c:/x", "C:\\x", "data/..", "..", "update:../x"})
    {
        EXPECT_FALSE(IsSafeGamePath(name)) << name;
        int32_t handle = 5;
        EXPECT_EQ(manager.FileOpen(name, handle), -1) << name;
        EXPECT_EQ(handle, 0);
        EXPECT_FALSE(manager.FileExists(name)) << name;
        EXPECT_FALSE(manager.Save(name, "x", 1)) << name;
    }
    // Only a component that is exactly ".." counts: "..a.txt" and "..." are ordinary names. A
    // colon alone is no reason to refuse either, as DATA:a.txt passes while c:/x does not.
    for (const char* name : {"data/a.txt", "data/..a.txt", "./data/a.txt", "data/.../x", "DATA:a.txt"})
        EXPECT_TRUE(IsSafeGamePath(name)) << name;
    EXPECT_EQ(Load(manager, "./data/a.txt"), "a");
}

TEST_F(FileMgrTest, PathsEqualFoldsCaseAndSeparators)
{
    CFileMgr manager;
    EXPECT_TRUE(manager.PathsEqual("Data\\Strings.xmlb", "data/strings.xmlb"));
    EXPECT_TRUE(manager.PathsEqual("DATA:STRINGS.XMLB", "data/strings.xmlb"));
    // This pair and the next put the longer name once on the left and once on the right, so a
    // comparison that stops at the end of either string would be caught.
    EXPECT_FALSE(manager.PathsEqual("data/strings.xmlb", "data/strings.xml"));
    EXPECT_FALSE(manager.PathsEqual("data/strings", "data/strings.xmlb"));
    EXPECT_FALSE(manager.PathsEqual("data_x", "data/x"));
}

TEST_F(FileMgrTest, BundleArchiveReplacesTheDefaultList)
{
    Write("z/assetsfb.zip", BuildZip({{"packages/zone.fb", ToBytes("bundle"), false, {}, false}}));
    Write("assets.zip", BuildZip({{"data/a.txt", ToBytes("A"), false, {}, false}}));
    CFileMgr manager;
    // The chain entry ends in .wad although the file on disk ends in .zip, so chain names are not
    // always the names on disk. The assets.zip next to it is not mounted.
    EXPECT_EQ(Chain(manager), std::vector<std::string>{"z/assetsfb.wad"});
    EXPECT_TRUE(manager.UseZips());
    EXPECT_FALSE(manager.FileExists("data/a.txt"));
    EXPECT_FALSE(manager.OpenBundle("packages/none.fb"));
    ASSERT_TRUE(manager.OpenBundle("packages/zone.fb"));
    EXPECT_TRUE(manager.IsBundleOpen());
    // The bundle was the first thing opened, so it holds handle 1, and closing that handle closes
    // the bundle.
    manager.FileClose(1);
    EXPECT_FALSE(manager.IsBundleOpen());
}

TEST_F(FileMgrTest, OpenBundleNeedsTheBundleArchive)
{
    // The file exists loose under the same name, so the refusal comes from the absent archive and
    // not from a missing file.
    Write("packages/zone.fb", "bundle");
    CFileMgr manager;
    EXPECT_FALSE(manager.OpenBundle("packages/zone.fb"));
    EXPECT_FALSE(manager.IsBundleOpen());
}

TEST_F(FileMgrTest, ExtraArchiveIsMountedOnce)
{
    Write("assets.zip", BuildZip({{"data/a.txt", ToBytes("base"), false, {}, false}}));
    Write("zip/qzt_dlc.zip", BuildZip({{"data/a.txt", ToBytes("extra"), false, {}, false}}));
    g_extraBanks = 0;
    // Set before the manager exists, because construction already mounts the extra archive, as the
    // chain below shows.
    SetLoadExtraBanksHook(&NoteExtraBanks);
    CFileMgr manager;
    // The extra archive stands before the base one, so its data/a.txt wins. Its chain name has a
    // backslash although the file was written with a slash.
    EXPECT_EQ(Chain(manager), (std::vector<std::string>{"zip\\qzt_dlc.zip", "assets.zip"}));
    EXPECT_EQ(Load(manager, "data/a.txt"), "extra");
    manager.MountExtraArchive();
    // Two more calls after the mount in the constructor must change neither the chain nor the bank
    // count, which ends at 1.
    manager.MountExtraArchive();
    EXPECT_EQ(Chain(manager), (std::vector<std::string>{"zip\\qzt_dlc.zip", "assets.zip"}));
    EXPECT_EQ(g_extraBanks, 1);
    char path[1024];
    Gap::Core::igFileContext::get().getSearchPath(path, sizeof(path));
    EXPECT_NE(strstr(path, ",qztdlc:"), nullptr);
    EXPECT_NE(strstr(path, ",update:"), nullptr);
    // TearDown does not clear this hook, so the test must.
    SetLoadExtraBanksHook(nullptr);
}

namespace
{
int g_engineFilesMade = 0;
// Counts its calls, so the test can tell that the context made its file through this factory and
// not in its default way.
Gap::Core::igFile* MakeEngineReadFile(Gap::Core::igMemoryPool* pool)
{
    ++g_engineFilesMade;
    return Gap::Core::igMemoryFile::instantiateFromPool(pool);
}
} // namespace

TEST_F(FileMgrTest, EngineReadRedirectsReadsOfAnArchiveEntry)
{
    Write("assets.zip", BuildZip({{"models/hero.igb", ToBytes("scene file"), true, {}, false}}));
    SetEngineReadFileFactory(&MakeEngineReadFile);
    CFileMgr manager;
    Gap::Core::igFileContext& context = Gap::Core::igFileContext::get();
    EXPECT_FALSE(manager.BeginEngineRead("models/missing.igb"));
    ASSERT_TRUE(manager.BeginEngineRead("models/hero.igb"));
    EXPECT_NE(context.getInstantiateOverride(), nullptr);
    // Zeroed here so that the count covers the instantiateFile call alone.
    g_engineFilesMade = 0;
    Gap::igSmartPointer<Gap::Core::igFile> made(context.instantiateFile(nullptr));
    EXPECT_EQ(g_engineFilesMade, 1);
    char buffer[10];
    // Handle 12 was never opened. Between BeginEngineRead and EndEngineRead the number passed to
    // FileRead does not matter.
    EXPECT_EQ(manager.FileRead(buffer, 10, 12), 10) << "any handle reads the engine-read entry";
    EXPECT_EQ(memcmp(buffer, "scene file", 10), 0);
    manager.FileClose(1);
    manager.EndEngineRead();
    EXPECT_EQ(context.getInstantiateOverride(), nullptr);
    int32_t handle;
    // This open also shows that the archive's one entry is free again; otherwise it would be
    // refused with -1.
    EXPECT_EQ(manager.FileOpen("models/hero.igb", handle), 10);
    EXPECT_EQ(handle, 1) << "the engine-read handle was closed";
    manager.FileClose(handle);
    SetEngineReadFileFactory(nullptr);
}

TEST_F(FileMgrTest, ZipInsideAFolderArchiveMounts)
{
    Bytes zip = BuildZip({{"data/a.txt", ToBytes("from the packed zip"), true, {}, false}});
    SFolderArchiveInput input = {"qzt_dlc.zip", zip.data(), uint32_t(zip.size())};
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(&input, 1, FolderArchiveFormat::kFlagCompressed, archive));
    // The archive's file name supplies the folder: qzt_dlc.zip packed in zip.bin is found as
    // zip\qzt_dlc.zip.
    Write("zip.bin", archive);
    // Has to come before the manager is constructed, since that is when the chain is built and the
    // packed zip must already be visible.
    MountFolderArchives(".");
    CFileMgr manager;
    EXPECT_EQ(Chain(manager), (std::vector<std::string>{"zip\\qzt_dlc.zip", ""}));
    EXPECT_EQ(Load(manager, "data/a.txt"), "from the packed zip");
}

namespace
{
// FileSize and FileExists answer without reading; they must agree with what a load finds.
void ExpectSizesMatchLoads(CFileMgr& manager, const std::vector<const char*>& names)
{
    for (const char* name : names)
    {
        void* buffer = nullptr;
        const int32_t loaded = manager.FileLoadMalloc(name, &buffer);
        // The test is on the pointer and not the size, because an empty file returns 0 and still
        // hands out a buffer.
        if (buffer) manager.FileFree(buffer);
        // This covers failures too: a name that does not load gives -1 on both sides.
        EXPECT_EQ(manager.FileSize(name), loaded) << name;
        EXPECT_EQ(manager.FileExists(name), loaded >= 0) << name;
    }
}

// Serves a single name and returns false for others. The buffer comes from igFileAllocBuffer and
// is not freed here; it goes to the caller with the size.
bool ServeHooked(const char* path, void** data, uint32_t* size)
{
    if (strcmp(path, "data/hooked.txt") != 0) return false;
    *data = Gap::Core::igFileAllocBuffer(6);
    memcpy(*data, "hooked", 6);
    *size = 6;
    return true;
}
} // namespace

TEST_F(FileMgrTest, SizesAndExistenceAgreeWithLoadsWhereverTheFileLies)
{
    const Bytes packed = MixedBytes(70000, 3);
    SFolderArchiveInput inputs[] = {{"packed.bin", packed.data(), uint32_t(packed.size())},
                                    {"both.txt", reinterpret_cast<const uint8_t*>("archived"), 8}};
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 2, FolderArchiveFormat::kFlagCompressed, archive));
    Write("data.bin", archive);
    Write("data/both.txt", "the disk copy");
    Write("data/Mixed.TXT", "case differs");
    Write("data/empty.txt", "");
    Write("update/data/patch.txt", "from the update folder");
    Write("data/folder/inner.txt", "x");
    // Extensions that no archive holds (a language variant a modder adds) are on the disk
    // alone: the archives are not asked, and the disk still answers.
    Write("data/variant.engb", "loose variant");
    Write("update/data/later.engb", "update variant");
    Write("data/noext", "no extension");
    MountFolderArchives(".");
    CFileMgr manager;
    // The list mixes spellings, folders, refused names and near misses: "data/packed" must not
    // match packed.bin, and "data/folder" is a directory.
    ExpectSizesMatchLoads(manager,
                          {"data/packed.bin", "DATA\\Packed.bin", "data/PACKED.BIN", "data/both.txt",
                           "data/mixed.txt", "data/empty.txt", "data/patch.txt", "update:data/patch.txt",
                           "data/missing.txt", "data/folder", "missing/packed.bin", "../data/both.txt",
                           "/data/both.txt", "data/variant.engb", "DATA/Variant.ENGB", "data/later.engb",
                           "data/missing.engb", "data/noext", "data/packed"});
    // The helper proves agreement only, and two wrong answers could agree. These fixed sizes pin
    // the real ones: "archived" has 8 bytes, while the disk copy has 13.
    EXPECT_EQ(manager.FileSize("data/packed.bin"), int32_t(packed.size()));
    EXPECT_EQ(manager.FileSize("data/both.txt"), 8) << "the archived copy comes before the disk";
    EXPECT_EQ(manager.FileSize("data/variant.engb"), 13);
    EXPECT_EQ(manager.FileSize("data/later.engb"), 14);
    EXPECT_FALSE(manager.FileExists("data/missing.engb"));

    // An open hook other than the archives' serves files that only opening finds.
    UnmountFolderArchives();
    // Installed after the archives are unmounted, so the packed files no longer answer.
    // data/both.txt now comes from the disk and data/packed.bin is missing for sizes and loads
    // alike.
    Gap::Core::igFileContext::get().setOpenHook(&ServeHooked);
    ExpectSizesMatchLoads(manager, {"data/hooked.txt", "data/both.txt", "data/packed.bin"});
    EXPECT_EQ(manager.FileSize("data/hooked.txt"), 6);
    // The hook belongs to the global context and not to the manager, so it would otherwise stay
    // for later tests.
    Gap::Core::igFileContext::get().setOpenHook(nullptr);
}

TEST_F(FileMgrTest, SizesOfZipEntriesComeFromTheDirectory)
{
    const Bytes content = MixedBytes(50000, 9);
    Write("assets.zip", BuildZip({{"data/stored.bin", content, false, {}, false},
                                  {"data/deflated.bin", content, true, {}, false},
                                  {"data/empty.txt", {}, false, {}, false}}));
    CFileMgr manager;
    ExpectSizesMatchLoads(manager,
                          {"data/stored.bin", "Data:Deflated.bin", "data/empty.txt", "data/missing.txt"});
    // A zip directory lists a compressed and an uncompressed size; the answer must be the
    // uncompressed 50000.
    EXPECT_EQ(manager.FileSize("data/deflated.bin"), int32_t(content.size()));
    // A size needs no entry of its own: it answers while another entry is open.
    int32_t handle = 0;
    ASSERT_EQ(manager.FileOpen("data/stored.bin", handle), int32_t(content.size()));
    // Opening this entry now would be refused, as the archive already has one open, so the size
    // cannot come from an open.
    EXPECT_EQ(manager.FileSize("data/deflated.bin"), int32_t(content.size()));
    manager.FileClose(handle);
}

namespace
{
// What an open and a read of the whole file give: what the whole-file loads must match.
std::string OpenAndRead(CFileMgr& manager, const char* name)
{
    int32_t handle = 0;
    const int32_t size = manager.FileOpen(name, handle);
    if (size < 0) return "<-1>";
    std::string text(size_t(size), '\0');
    // An empty file is not read at all; its size of 0 already matches the read count of 0.
    const int32_t read = size > 0 ? manager.FileRead(text.data(), size, handle) : 0;
    manager.FileClose(handle);
    return read == size ? text : "<short read>";
}
} // namespace

TEST_F(FileMgrTest, WholeFileLoadsReadWhatAnOpenReadsWhereverTheFileLies)
{
    const Bytes packed = MixedBytes(70000, 5);
    const Bytes bad = MixedBytes(3000, 6);
    // bad.bin has to stay last, because the damage below is done to the final byte of the archive.
    SFolderArchiveInput inputs[] = {{"packed.bin", packed.data(), uint32_t(packed.size())},
                                    {"both.txt", reinterpret_cast<const uint8_t*>("archived"), 8},
                                    {"empty.txt", nullptr, 0},
                                    {"bad.bin", bad.data(), uint32_t(bad.size())}};
    Bytes archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 4, FolderArchiveFormat::kFlagCompressed |
                                                  FolderArchiveFormat::kFlagScrambled, archive));
    archive.back() ^= 0x5A; // the last entry's check value: that entry no longer reads
    Write("data.bin", archive);
    Write("data/both.txt", "the disk copy");
    // A damaged entry is passed over and the disk copy is served, so this text must differ from
    // the packed bytes.
    Write("data/bad.bin", "the disk copy of a damaged entry");
    Write("update/data/patch.txt", "from the update folder");
    Write("data/folder/inner.txt", "x");
    MountFolderArchives(".");
    CFileMgr manager;

    // Takes the open-and-read result as the reference and holds both whole-file loads to it,
    // including the cases that fail.
    const auto expectLoadsMatch = [&](const char* name)
    {
        const std::string expected = OpenAndRead(manager, name);
        EXPECT_EQ(Load(manager, name), expected) << name;
        // 80000 bytes hold the largest file here, 70000, so a refusal in this step cannot come
        // from the capacity.
        std::vector<char> buffer(80000, '#');
        const int32_t size = manager.FileLoad(name, buffer.data(), int32_t(buffer.size()));
        EXPECT_EQ(size < 0 ? "<-1>" : std::string(buffer.data(), size_t(size)), expected) << name;
        // An empty file has to leave here: size() - 1 would wrap around to a huge value. For
        // "archived" the buffer below gets 7 bytes.
        if (expected.empty() || expected == "<-1>") return;
        // One byte short of the file: refused, the destination untouched.
        std::vector<char> small(expected.size() - 1, '#');
        EXPECT_EQ(manager.FileLoad(name, small.data(), int32_t(small.size())), -1) << name;
        EXPECT_EQ(std::string(small.data(), small.size()), std::string(small.size(), '#')) << name;
    };
    for (const char* name : {"data/packed.bin", "DATA\\Packed.BIN", "./data/packed.bin", "data/both.txt",
                             "data/empty.txt", "data/bad.bin", "data/patch.txt",
                             "update:data/patch.txt", "data/missing.txt", "data/folder", "missing/packed.bin",
                             "../data/both.txt", "/data/both.txt", "data:packed.bin"})
        expectLoadsMatch(name);
    EXPECT_EQ(Load(manager, "data/both.txt"), "archived") << "the archived copy comes before the disk";
    EXPECT_EQ(Load(manager, "data/bad.bin"), "the disk copy of a damaged entry");

    // A file written while the game runs is found by the next load, after a miss.
    EXPECT_EQ(Load(manager, "data/late.txt"), "<-1>");
    // Missed under both spellings first, so a remembered miss under either one would show up after
    // the file is written.
    EXPECT_EQ(Load(manager, "update:data/late.txt"), "<-1>");
    Write("update/data/late.txt", "written late");
    expectLoadsMatch("data/late.txt");
    EXPECT_EQ(Load(manager, "data/late.txt"), "written late");

    // With every handle taken a load fails as an open does.
    std::vector<int32_t> handles;
    // The failed open that ends the loop sets handle to 0, and that value is not stored.
    for (int32_t handle = 0; manager.FileOpen("data/both.txt", handle) >= 0;)
        handles.push_back(handle);
    EXPECT_EQ(handles.size(), size_t(CFileMgr::kHandleCount - 1));
    // Load returns no handle, but it still needs a free one while it works, even for a packed
    // file.
    EXPECT_EQ(Load(manager, "data/packed.bin"), "<-1>");
    // One handle given back is enough, and a handle closed twice frees nothing more.
    manager.FileClose(handles.back());
    // The second close must not count as another free handle.
    manager.FileClose(handles.back());
    EXPECT_EQ(Load(manager, "data/packed.bin"), std::string(packed.begin(), packed.end()));
    int32_t reopened = 0;
    ASSERT_GE(manager.FileOpen("data/both.txt", reopened), 0);
    // The reopened handle replaces the closed one in the list, so the cleanup loop closes the
    // right number.
    handles.back() = reopened;
    // The reopen took the one free handle. Had the double close freed two, this load would
    // succeed.
    EXPECT_EQ(Load(manager, "data/packed.bin"), "<-1>");
    for (int32_t handle : handles)
        manager.FileClose(handle);
    EXPECT_EQ(Load(manager, "data/packed.bin"), std::string(packed.begin(), packed.end()));
}
