// The engine layer's file area: game paths on the disk, the search path, the open hook,
// and reads from memory (elements, seeks, characters and lines).
#include "gap/File.h"
#include "support/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace Gap::Core;
using Gap::igSmartPointer;

namespace
{
// Points the process-wide file context at a scratch folder of its own for each test and puts the
// shared settings back afterwards, so tests cannot see each other's files, search path or hook.
class GapFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        m_folder = m_scratch.Path();
        igFileContext& context = igFileContext::get();
        // Saved before any test can change it; TearDown sets it again from this copy.
        context.getSearchPath(m_savedSearchPath, sizeof(m_savedSearchPath));
        ASSERT_TRUE(context.setBaseFolder(m_folder.c_str()));
    }
    void TearDown() override
    {
        igFileContext& context = igFileContext::get();
        context.setBaseFolder("");
        context.setSearchPath(m_savedSearchPath);
        // Cleared here as well as in the test that sets it, because a failed assertion would leave
        // that test before its own clearing.
        context.setOpenHook(nullptr);
    }
    // Writes through the scratch folder and not through igFileContext, so to the file layer it is
    // a change made by someone else. The tests of looks and scopes depend on this difference.
    void Write(const std::string& relative, const std::string& text)
    {
        ASSERT_TRUE(m_scratch.Write(relative, text));
    }
    // The character is kept as an int until it is known not to be the end: byte 0xFF comes back as
    // 255 and stays distinct from -1.
    static std::string ReadAll(igFile* file)
    {
        std::string text;
        int c;
        while ((c = file->getc()) >= 0)
            text.push_back(char(c));
        return text;
    }
    igSmartPointer<igStandardFile> NewFile() { return igStandardFile::instantiateFromPool(nullptr); }

    CScratchFolder m_scratch{"qzt-gapfile"};
    std::string m_folder;
    char m_savedSearchPath[igFileContext::kSearchPathSize] = {};
};

// Serves a single path and answers false for any other, which leaves the open to go on to the
// disk. The buffer comes from igFileAllocBuffer because the file takes it over, and its size
// counts the six characters without a terminator.
bool HookServes(const char* path, void** data, uint32_t* size)
{
    if (strcmp(path, "data/hooked.txt") != 0) return false;
    *data = igFileAllocBuffer(6);
    memcpy(*data, "hooked", 6);
    *size = 6;
    return true;
}
} // namespace

TEST_F(GapFileTest, GamePathsMapBelowTheBaseFolder)
{
    char disk[1024];
    igFileContext& context = igFileContext::get();
    // With false the mapping is done on the text alone: none of these files exist. Backslashes
    // become slashes, a prefix such as "update:" becomes a folder, and an absolute path passes
    // through unchanged.
    ASSERT_TRUE(context.mapToDisk("data\\menus\\main.xmlb", false, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), m_folder + "/data/menus/main.xmlb");
    ASSERT_TRUE(context.mapToDisk("update:data/a.txt", false, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), m_folder + "/update/data/a.txt");
    ASSERT_TRUE(context.mapToDisk("/tmp/x", false, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), "/tmp/x");
    // 2000 characters do not fit the 1024-byte buffer; the mapping fails and does not hand back a
    // shortened path.
    EXPECT_FALSE(context.mapToDisk(std::string(2000, 'a').c_str(), false, disk, sizeof(disk)));

    Write("Data/Menus/Main.XMLB", "main");
    // With true the names on the disk are searched, and the result carries their real spelling.
    ASSERT_TRUE(context.mapToDisk("data/menus/main.xmlb", true, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), m_folder + "/Data/Menus/Main.XMLB") << "reads find another case";
    igSmartPointer<igStandardFile> file = NewFile();
    ASSERT_TRUE(file->open("DATA/menus/MAIN.xmlb", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "main");
}

TEST_F(GapFileTest, ReadsSeeEntriesAddedAndRemovedAfterAMiss)
{
    // A miss lists the folder; what is added or removed afterwards is seen all the same.
    char disk[1024];
    igFileContext& context = igFileContext::get();
    Write("Maps/Zone.txt", "zone");
    ASSERT_TRUE(context.mapToDisk("maps/zone.txt", true, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), m_folder + "/Maps/Zone.txt");
    // Success does not mean that the file exists. The folder is found as "Maps", while the missing
    // last part stays as it was asked for.
    ASSERT_TRUE(context.mapToDisk("maps/other.txt", true, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), m_folder + "/Maps/other.txt");

    Write("Maps/OTHER.txt", "other");
    ASSERT_TRUE(context.mapToDisk("maps/other.txt", true, disk, sizeof(disk)));
    EXPECT_EQ(std::string(disk), m_folder + "/Maps/OTHER.txt");
    ASSERT_EQ(unlink((m_folder + "/Maps/Zone.txt").c_str()), 0);
    ASSERT_TRUE(context.mapToDisk("maps/zone.txt", true, disk, sizeof(disk)));
    // With the file gone the answer falls back to the spelling asked for, "zone.txt"; a remembered
    // listing would still give "Zone.txt".
    EXPECT_EQ(std::string(disk), m_folder + "/Maps/zone.txt");
}

TEST_F(GapFileTest, PathsBelowAFolderTheBaseLacksInEveryCaseCannotExist)
{
    igFileContext& context = igFileContext::get();
    Write("Maps/Zone.txt", "zone");
    Write("top.txt", "top");
    struct
    {
        const char* m_path;
        bool m_bMay;
    } cases[] = {
        {"maps/zone.txt", true},       // the folder in another case
        {"MAPS/missing.txt", true},    // the folder is there, so the file cannot be ruled out
        {"Top.TXT", true},             // a file right in the base folder, in another case
        {"data/zone.txt", false},      // no such folder in any case
        {"update:maps/zone.txt", false},
        {"nothing.txt", false},
        {"/tmp", true},                // not below the base folder: cannot be told
    };
    for (const auto& c : cases)
        EXPECT_EQ(context.mayExistOnDisk(c.m_path), c.m_bMay) << c.m_path;

    // A folder made afterwards is seen at once; opens and reads agree with the answer.
    Write("Data/Late.txt", "late");
    EXPECT_TRUE(context.mayExistOnDisk("data/late.txt"));
    igSmartPointer<igStandardFile> file = NewFile();
    ASSERT_TRUE(file->open("data/late.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "late");
    EXPECT_FALSE(NewFile()->open("missing/late.txt", "rb"));
}

TEST_F(GapFileTest, ALookScopeSeesItsThreadsWritesAtOnceAndOtherChangesAfterIt)
{
    igFileContext& context = igFileContext::get();
    {
        // While the scope lives, this thread's questions share one look at the base folder, so an
        // answer may be reused.
        igDiskLookScope scope;
        EXPECT_FALSE(context.mayExistOnDisk("new.txt"));
        igSmartPointer<igStandardFile> file = NewFile();
        ASSERT_TRUE(file->open("new.txt", "wb"));
        // The result counts whole elements: one element of three bytes gives 1, not 3.
        EXPECT_EQ(file->write("new", 3, 1), 1);
        file->close();
        // The earlier "no" for this very name must not survive the thread's own write. The rename
        // and the remove below are held to the same rule.
        EXPECT_TRUE(context.mayExistOnDisk("new.txt"));
        ASSERT_TRUE(file->open("NEW.TXT", "rb"));
        EXPECT_EQ(ReadAll(file.get()), "new");
        file->close();
        ASSERT_TRUE(context.renameFile("new.txt", "moved.txt"));
        EXPECT_FALSE(context.mayExistOnDisk("new.txt"));
        EXPECT_TRUE(context.mayExistOnDisk("moved.txt"));
        ASSERT_TRUE(context.removeFile("moved.txt"));
        EXPECT_FALSE(context.mayExistOnDisk("moved.txt"));
        // An inner scope ends without ending the outer one's look.
        {
            igDiskLookScope inner;
            EXPECT_FALSE(context.mayExistOnDisk("data/late.txt"));
        }
        // Scopes nest: with the inner one gone, the outer one's look is current again.
        EXPECT_NE(igDiskLookScope::current(), nullptr);
        // Made past the file layer after "data" was already answered with no. Nothing is asked
        // inside the scope from here on, as only the answer after its end is promised.
        Write("Data/Late.txt", "late");
    }
    // A folder made otherwise while the scope lived is seen once it has ended.
    EXPECT_EQ(igDiskLookScope::current(), nullptr);
    EXPECT_TRUE(context.mayExistOnDisk("data/late.txt"));
    igSmartPointer<igStandardFile> file = NewFile();
    ASSERT_TRUE(file->open("data/late.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "late");
}

TEST_F(GapFileTest, ALookKeepsItsAnswersUntilTheFolderIsReadAgain)
{
    igFileContext& context = igFileContext::get();
    Write("Maps/Zone.txt", "zone");
    Write("Effects/a.txt", "a");
    // More components than a look keeps, one longer than it keeps, each asked three times:
    // every answer is the one the folder gives, whichever answers the look still holds.
    struct
    {
        // The 13 paths come to ten different first components, since case does not count and
        // "maps:zone.txt" starts with "maps" too.
        const char* m_path;
        bool m_bMay;
    } cases[] = {
        {"maps/zone.txt", true}, {"data/x", false},       {"update:maps/x", false},
        {"MAPS/other", true},    {"effects/a.txt", true}, {"models/x", false},
        {"ui/x", false},         {"scripts/x", false},    {"sounds/x", false},
        {"Effects/b", true},     {"packages/x", false},   {"a_component_longer_than_kept/x", false},
        {"maps:zone.txt", true},
    };
    {
        igDiskLookScope scope;
        // The first round gives the look its answers; the later ones ask again when some are still
        // held and others are not. Both must give the same results.
        for (int round = 0; round < 3; ++round)
            for (const auto& c : cases)
                EXPECT_EQ(context.mayExistOnDisk(c.m_path), c.m_bMay) << c.m_path << " round " << round;
        // A folder made otherwise is seen once the look is read again: after a write open
        // through the file layer on the thread, which drops the kept answers.
        Write("Data/Late.txt", "late");
        igSmartPointer<igStandardFile> file = NewFile();
        // The file opened has nothing to do with "data", whose kept answer was no. The new folder
        // is seen because a write open drops all kept answers, not only the one for its own name.
        ASSERT_TRUE(file->open("new.txt", "wb"));
        file->close();
        EXPECT_TRUE(context.mayExistOnDisk("data/late.txt"));
        EXPECT_TRUE(context.mayExistOnDisk("new.txt"));
        ASSERT_TRUE(context.removeFile("new.txt"));
        EXPECT_FALSE(context.mayExistOnDisk("new.txt")) << "a remove drops them too";
        Write("Models/m.txt", "m");
        // The folder is the same one as before, so it is the call that drops the answers, not a
        // change of path.
        ASSERT_TRUE(context.setBaseFolder(m_folder.c_str()));
        EXPECT_TRUE(context.mayExistOnDisk("models/m.txt")) << "so does setting the base folder";
    }
    // A walk's own look keeps its answers for that walk only.
    igDiskLook walk;
    // walk now holds a "no" for "ui" and is not asked again after the folder appears; the fresh
    // look and the call without one both read the disk as it is then.
    EXPECT_FALSE(context.mayExistOnDisk("ui/x", &walk));
    Write("UI/x", "x");
    igDiskLook next;
    EXPECT_TRUE(context.mayExistOnDisk("ui/x", &next));
    EXPECT_TRUE(context.mayExistOnDisk("ui/x")) << "a call without a look keeps nothing";
}

TEST_F(GapFileTest, OpenWalksTheSearchPath)
{
    igFileContext& context = igFileContext::get();
    // Entries are separated by commas and tried in order: the base folder itself, then "update".
    // "data/patched.txt" is missing at the first and is found as update/data/patched.txt at the
    // second.
    ASSERT_TRUE(context.setSearchPath("./,update:"));
    Write("update/data/patched.txt", "patched");
    Write("bare.txt", "bare");
    Write("update/only_update.txt", "update");
    igSmartPointer<igStandardFile> file = NewFile();
    ASSERT_TRUE(file->open("data/patched.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "patched");
    ASSERT_TRUE(file->open("bare.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "bare");
    ASSERT_TRUE(file->open("only_update.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "update");
    EXPECT_FALSE(file->open("missing.txt", "rb"));
    // The file was still open from the read before. A failed open leaves it closed and does not
    // fall back to the earlier file.
    EXPECT_FALSE(file->isOpen());
    EXPECT_FALSE(file->open("", "rb"));
}

TEST_F(GapFileTest, OpenHookServesReadsButNotWrites)
{
    igFileContext::get().setOpenHook(&HookServes);
    igSmartPointer<igStandardFile> file = NewFile();
    ASSERT_TRUE(file->open("data/hooked.txt", "rb"));
    EXPECT_TRUE(file->isArchived());
    EXPECT_EQ(ReadAll(file.get()), "hooked");
    // A file served by the hook lives in memory and is read only, so write, putc and flush all
    // fail with -1, while close succeeds.
    EXPECT_EQ(file->write("x", 1, 1), -1);
    EXPECT_EQ(file->putc('x'), -1);
    EXPECT_EQ(file->flush(), -1);
    EXPECT_EQ(file->close(), 0);

    std::filesystem::create_directories(m_folder + "/data");
    // The same path, opened for writing, goes past the hook to the disk.
    ASSERT_TRUE(file->open("data/hooked.txt", "w"));
    EXPECT_FALSE(file->isArchived());
    EXPECT_EQ(file->write("disk", 4, 1), 1);
    EXPECT_EQ(file->flush(), 0);
    file->close();
    // With the hook in place this read would give "hooked" again; taking it out shows what really
    // reached the disk.
    igFileContext::get().setOpenHook(nullptr);
    ASSERT_TRUE(file->open("data/hooked.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "disk");
}

TEST_F(GapFileTest, MemoryReadsCountWholeElementsAndLines)
{
    igSmartPointer<igMemoryFile> file(igMemoryFile::instantiateFromPool(nullptr));
    EXPECT_FALSE(file->open("m", "rb")) << "no buffer yet";
    // Ten bytes, with a zero at offset 5 and 0xFF at offset 8. The g ends the hex escape because
    // it is no hex digit. The length passed below leaves out the terminator, or getc would return
    // one more byte.
    const char text[] = "ab\ncd\0ef\xFFg";
    file->setBuffer(text, sizeof(text) - 1, false);
    ASSERT_TRUE(file->open("m", "rb"));
    // Memory files open for reading only.
    EXPECT_FALSE(igMemoryFile::instantiateFromPool(nullptr)->open("m", "w"));

    char line[16];
    EXPECT_STREQ(file->gets(line, sizeof(line)), "ab\n");
    EXPECT_STREQ(file->gets(line, 2), "c") << "n - 1 bytes at most";
    EXPECT_STREQ(file->gets(line, sizeof(line)), "d") << "a 0 byte ends the line and is skipped";
    EXPECT_EQ(file->getc(), 'e');
    // The origins are those of fseek: 0 the start, 1 the current position, 2 the end. From offset
    // 7 this steps over the 'f' to the 0xFF at offset 8.
    EXPECT_EQ(file->seek(1, 1), 0);
    EXPECT_EQ(file->getc(), 255) << "0xFF is a byte, not the end";
    EXPECT_EQ(file->getc(), 'g');
    EXPECT_EQ(file->getc(), -1);
    EXPECT_EQ(file->gets(line, sizeof(line)), nullptr);

    uint8_t bytes[40];
    // Nine bytes before the end is offset 1. Two elements of four bytes move the position to 9,
    // and the single byte left over is not consumed.
    ASSERT_EQ(file->seek(-9, 2), 0);
    EXPECT_EQ(file->read(bytes, 4, 10), 2) << "9 bytes left give two whole elements";
    EXPECT_EQ(file->tell(), 9);
    // Elements of size 0 give a count of 0, not an error.
    EXPECT_EQ(file->read(bytes, 0, 10), 0);
    EXPECT_EQ(file->seek(1, 2), -1);
    EXPECT_EQ(file->seek(-1, 0), -1);
    // Position 9 plus INT64_MAX would overflow a signed 64-bit sum, so the offset has to be
    // refused before it can wrap.
    EXPECT_EQ(file->seek(INT64_MAX, 1), -1);
    EXPECT_EQ(file->tell(), 9) << "a failed seek keeps the position";
    EXPECT_EQ(file->write(bytes, 1, 1), -1);
    EXPECT_EQ(file->close(), 0);
    // After close a read is an error, -1, and not the 0 that would mean no whole element was left.
    EXPECT_EQ(file->read(bytes, 1, 1), -1);
}

TEST_F(GapFileTest, RenameAndRemoveWorkOnGamePaths)
{
    Write("a.txt", "a");
    igFileContext& context = igFileContext::get();
    EXPECT_TRUE(context.renameFile("a.txt", "b.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/b.txt"));
    EXPECT_TRUE(context.removeFile("b.txt"));
    // The file is already gone, so a second remove reports failure.
    EXPECT_FALSE(context.removeFile("b.txt"));
}

namespace
{
// The answer as the mapped disk path gives it: the first component below the base folder
// (as mapToDisk writes the path) looked for in the base folder's listing in any case.
bool MayExistByMapping(const std::string& base, const char* path)
{
    // Absolute paths do not lie below the base folder, so its listing cannot rule them out.
    if (path[0] == '/' || path[0] == '\\') return true;
    char disk[1024];
    // A path too long to map cannot be ruled out either; the name of 1100 characters ends here.
    if (!igFileContext::get().mapToDisk(path, false, disk, sizeof(disk))) return true;
    // Cuts off the base folder and the slash after it. "maps:zone.txt" leaves "maps/zone.txt",
    // whose first component is "maps"; a bare "top.txt" has no slash, and substr then takes all of
    // it.
    std::string rest = std::string(disk).substr(base.size() + 1);
    const std::string first = rest.substr(0, rest.find('/'));
    if (first.empty()) return true;
    // A directory iterator does not list "." and "..", so the search below would wrongly answer
    // no.
    if (first == "." || first == "..") return true;
    for (const auto& item : std::filesystem::directory_iterator(base))
        if (strcasecmp(item.path().filename().c_str(), first.c_str()) == 0) return true;
    return false;
}
} // namespace

TEST_F(GapFileTest, FirstComponentsAreTheOnesTheMappedPathHas)
{
    igFileContext& context = igFileContext::get();
    Write("Maps/Zone.txt", "zone");
    Write("top.txt", "top");
    Write("a/b.txt", "b");
    // Has to outlive the array below, which keeps only a pointer to its characters.
    const std::string overlong(1100, 'm');
    const char* const paths[] = {
        "maps/zone.txt", "MAPS\\zone.txt", "maps",          "Maps:zone.txt", "maps:\\zone.txt", "update:maps/x",
        ":maps/zone.txt", "a:b:c/d",      "data:a/b.txt",  "a\\b:c",         "top.txt",          "TOP.TXT",
        "top.txt:x",      "nothing.txt",  "",              "./maps/x",       "../x",             "/tmp",
        "\\tmp",          "m:",           overlong.c_str()};
    for (const char* path : paths)
    {
        // Each path is asked twice, without a look and with a fresh one. Both must agree with the
        // slower way through the mapped path, so a change in how mapToDisk splits names shows up
        // here.
        EXPECT_EQ(context.mayExistOnDisk(path), MayExistByMapping(m_folder, path)) << path;
        igDiskLook look;
        EXPECT_EQ(context.mayExistOnDisk(path, &look), MayExistByMapping(m_folder, path)) << path;
    }
    // One look serves a walk's candidates with the answers each would have alone; the
    // next walk's look sees a folder made in between.
    igDiskLook walk;
    EXPECT_FALSE(context.mayExistOnDisk("data/late.txt", &walk));
    EXPECT_TRUE(context.mayExistOnDisk("maps/late.txt", &walk));
    // The look already holds a no for "data" and a yes for "maps"; this third component must get
    // its own answer and not one of theirs.
    EXPECT_FALSE(context.mayExistOnDisk("update:data/late.txt", &walk));
    Write("update/data/late.txt", "late");
    igDiskLook next;
    EXPECT_TRUE(context.mayExistOnDisk("update:data/late.txt", &next));
    igSmartPointer<igStandardFile> file = NewFile();
    ASSERT_TRUE(context.setSearchPath("./,update:"));
    // The open walks the search path itself: data/late.txt is missing below the base folder, and
    // the "update:" entry finds the file just made.
    ASSERT_TRUE(file->open("data/late.txt", "rb"));
    EXPECT_EQ(ReadAll(file.get()), "late");
}
