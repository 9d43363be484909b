// The data-file cache: the language choice from "build.ini", the order of start-up, loads
// per group with the localized variant preferred, lookups that spare the disk, and
// releases by group.
#include "DataTest.h"

#include "core/ConfigSystem.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/files/FolderArchive.h"

#include <chrono>
#include <thread>

namespace
{
constexpr uint32_t kGroups[] = {3, 4, 8, 12};

class XmlCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override { datatest::ChooseLanguages("", "en_GB.UTF-8"); }
    void TearDown() override
    {
        for (uint32_t group : kGroups)
            GetXmlCache().ReleaseGroup(group);
    }
    static std::string Text(const char* buffer, uint32_t size) { return std::string(buffer, size); }
};

// An element tree written out: names, attribute pairs and children, depth first.
std::string Describe(const XmlbNode* node)
{
    std::string out;
    for (; node; node = node->GetNextSibling())
    {
        out += std::string("<") + node->GetName();
        for (uint32_t i = 0; i < node->GetAttributeCount(); ++i)
            out += std::string(" ") + node->GetAttributes()[i].m_pszName + "=" +
                   node->GetAttributes()[i].m_pszValue;
        out += ">" + Describe(node->GetFirstChild()) + "</>";
    }
    return out;
}
std::string Describe(XmlbRecord record)
{
    std::string out;
    for (; record; record = record.GetNextSibling())
    {
        out += std::string("<") + record.GetName();
        for (uint32_t i = 0; i < record.GetAttributeCount(); ++i)
            out += std::string(" ") + record.GetAttributeName(i) + "=" + record.GetAttributeValue(i);
        out += ">" + Describe(record.GetFirstChild()) + "</>";
    }
    return out;
}

int ValueOf(const char* name, bool fromCache, uint32_t poolId, bool orDisk)
{
    XmlbDocument document;
    if (!document.Load(name, fromCache, poolId, orDisk)) return -1;
    XmlbIterator it;
    it.InitRoot(document, "values");
    return it.GetInt("v", -2);
}
} // namespace

TEST_F(XmlCacheTest, LanguagesFromTheBuildSettings)
{
    struct SCase
    {
        const char* m_pszLines;
        const char* m_pszLocale;
        const char* m_pszText;
        const char* m_pszSuffix;
        const char* m_pszMovie;
        const char* m_pszAudio;
    };
    const SCase cases[] = {
        {"", "it_IT.UTF-8", "ita", "itab", "eng", "eng"},
        {"DefaultTextLanguage = fre\n", "fr_FR.UTF-8", "eng", "engb", "eng", "eng"},
        {"DefaultTextLanguage = fre\nAllowedTextLanguages = fre,ger\n", "it_IT.UTF-8", "fre", "freb", "eng",
         "eng"},
        {"DefaultTextLanguage = FRE\nAllowedTextLanguages = FRE\n", "C", "fre", "freb", "eng", "eng"},
        {"DefaultMovieLanguage = ger\nAllowedMovieLanguages = ger\nDefaultAudioLanguage = spa\n"
         "AllowedAudioLanguages = spa,esl\n",
         "en_US.UTF-8", "eng", "engb", "ger", "eng"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLines);
        datatest::ChooseLanguages(c.m_pszLines, c.m_pszLocale);
        CXmlCache& cache = GetXmlCache();
        EXPECT_STREQ(cache.GetLanguageString(), c.m_pszText);
        EXPECT_STREQ(cache.GetTextLanguage(), c.m_pszSuffix);
        EXPECT_STREQ(cache.GetMovieLanguage(), c.m_pszMovie);
        EXPECT_STREQ(cache.GetAudioLanguage(), c.m_pszAudio);
    }
}

// A default outside its allowed list falls back to "eng" with a message, and start-up goes on.
TEST_F(XmlCacheTest, DefaultOutsideTheAllowedListFallsBackToEnglish)
{
    datatest::CErrorLog log;
    datatest::ChooseLanguages("DefaultTextLanguage = spa\nAllowedTextLanguages = fre,ger\n", "de_DE.UTF-8");
    EXPECT_STREQ(GetXmlCache().GetLanguageString(), "eng");
    EXPECT_TRUE(log.Contains("\"spa\" is not in the allowed list \"fre,ger\""));
}

// The languages come from "build" when start-up chooses them; a use before is reported once.
TEST_F(XmlCacheTest, UseBeforeTheLanguagesAreChosenIsReported)
{
    datatest::CErrorLog log;
    CXmlCache cache;
    EXPECT_STREQ(cache.GetTextLanguage(), "engb");
    EXPECT_STREQ(cache.GetMovieLanguage(), "eng");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_TRUE(log.Contains("used before the languages were chosen"));

    CBuildConfigSystem closed;
    cache.ChooseLanguages(closed);
    EXPECT_TRUE(log.Contains("\"build\" settings are not open"));
    EXPECT_TRUE(cache.LanguagesChosen());

    datatest::WriteText("build.ini", "[BUILD]\nDefaultTextLanguage = ger\nAllowedTextLanguages = ger\n");
    CBuildConfigSystem build;
    build.Open("build", 0);
    cache.ChooseLanguages(build);
    EXPECT_STREQ(cache.GetLanguageString(), "ger");
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST_F(XmlCacheTest, LoadKeepsTheFileUnderItsGroup)
{
    datatest::WriteText("data/items.xmlb", "first");
    CXmlCache& cache = GetXmlCache();
    uint32_t size = 0;
    const char* buffer = cache.Load("data/items", 12, size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Text(buffer, size), "first");
    EXPECT_EQ(buffer[size], 0);
    EXPECT_NE(FindCacheHandle(GetCacheHandles(), "12:data/items.xmlb"), nullptr);
    EXPECT_TRUE(cache.IsLoaded("data/items", 12));
    EXPECT_FALSE(cache.IsLoaded("data/items", 4));

    // A second load comes from memory, even when the disk has changed meanwhile.
    datatest::WriteText("data/items.xmlb", "second");
    EXPECT_EQ(cache.Load("data\\items.xmlb", 12, size), buffer);
    uint32_t found = 0;
    EXPECT_EQ(cache.Find("12:data/items", found), buffer);
    EXPECT_EQ(found, 5u);

    // A released group loads from the disk again.
    cache.ReleaseGroup(12);
    EXPECT_FALSE(cache.IsLoaded("data/items", 12));
    buffer = cache.Load("data/items", 12, size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Text(buffer, size), "second");

    // The permanent group serves every other group.
    datatest::WriteText("data/common.xmlb", "common");
    const char* common = cache.Load("data/common", 3, size);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(cache.Load("data/common", 4, size), common);
    EXPECT_TRUE(cache.IsLoaded("data/common", 14));

    // A long name is found again in a group of one digit and of two, and a name that
    // differs from it only after its 67th character is another file.
    const std::string stem = "data/" + std::string(70, 'k');
    datatest::WriteText(stem + "1.xmlb", "long");
    for (uint32_t group : {4u, 12u})
    {
        const char* held = cache.Load((stem + "1").c_str(), group, size);
        ASSERT_NE(held, nullptr) << group;
        EXPECT_TRUE(cache.IsLoaded((stem + "1").c_str(), group)) << group;
        EXPECT_FALSE(cache.IsLoaded((stem + "2").c_str(), group)) << group;
        EXPECT_EQ(cache.Find((std::to_string(group) + ":" + stem + "1").c_str(), found), held) << group;
        EXPECT_FALSE(cache.IsLoaded((stem.substr(0, 60) + "1").c_str(), group)) << group;
    }

    // A name under a group finds what its key finds, for groups out of range too.
    for (const char* name : {"data/items", "data/common", "data/nothing", ""})
        for (uint32_t group : {4u, 12u, 30u, 0xFFFFFFFFu})
        {
            char key[kPoolKeyBufferSize];
            FormatPoolKey(group, name, key);
            uint32_t byKey = 7, byName = 7;
            SReadAheadPrepared* prepared = nullptr;
            const char* byKeyBuffer = cache.Find(key, byKey);
            EXPECT_EQ(cache.FindInGroup(name, group, byName, &prepared), byKeyBuffer) << key;
            EXPECT_EQ(byName, byKey) << key;
        }
}

TEST_F(XmlCacheTest, MissingEmptyAndFull)
{
    CXmlCache& cache = GetXmlCache();
    uint32_t size = 7;
    EXPECT_EQ(cache.Load("data/nothing", 4, size), nullptr);
    EXPECT_EQ(size, 0u);
    datatest::WriteText("data/empty.xmlb", "");
    EXPECT_EQ(cache.Load("data/empty", 4, size), nullptr);
    // Names too long for the cache or a document are refused, not cut to another name.
    const std::string longName = "data/" + std::string(300, 'n');
    EXPECT_EQ(cache.Load(longName.c_str(), 4, size), nullptr);
    XmlbDocument document;
    EXPECT_FALSE(document.Load(longName.c_str(), false, 4, true));
    EXPECT_FALSE(document.Load(nullptr, false, 4, false));

    // The 256 items are shared by all groups; a full cache refuses until a group goes.
    const int32_t used = cache.GetUsedCount();
    for (int32_t i = used; i < int32_t(CXmlCache::kItemCount); ++i)
    {
        const std::string name = "fill/f" + std::to_string(i) + ".xmlb";
        datatest::WriteText(name, "x");
        ASSERT_NE(cache.Load(name.c_str(), 8, size), nullptr) << name;
    }
    datatest::WriteText("fill/last.xmlb", "x");
    EXPECT_EQ(cache.Load("fill/last.xmlb", 8, size), nullptr);
    cache.ReleaseGroup(8);
    EXPECT_EQ(cache.GetUsedCount(), used);
    EXPECT_NE(cache.Load("fill/last.xmlb", 8, size), nullptr);
}

// "values.itab" under the text language "ita" is preferred, by the cache and by a
// document read from the disk; a navigation file never looks for a variant.
TEST_F(XmlCacheTest, LocalizedFileIsPreferred)
{
    datatest::ChooseLanguages("", "it_IT.UTF-8");
    datatest::WriteCompiled("data/values.xmlb", "<values v='1'/>");
    datatest::WriteCompiled("data/values.itab", "<values v='2'/>");
    EXPECT_EQ(ValueOf("data/values", false, 4, false), 2);

    uint32_t size = 0;
    const char* buffer = GetXmlCache().Load("data/values", 4, size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(FindCacheHandle(GetCacheHandles(), "4:data/values.itab"), nullptr);
    EXPECT_TRUE(GetXmlCache().IsLoaded("data/values.xmlb", 4));
    EXPECT_EQ(ValueOf("data/values", true, 4, false), 2);

    datatest::WriteText("maps/zone.navb", "nav");
    datatest::WriteText("maps/zone.itab", "localized");
    buffer = GetXmlCache().Load("maps/zone.navb", 12, size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Text(buffer, size), "nav");
    datatest::RemoveFile("data/values.itab");
}

// Lookups pass over localized names while the cache holds no localized file: one held
// under any group is found again, and a variant that appears later is still preferred.
TEST_F(XmlCacheTest, LocalizedFilesAreFoundWhileAnyIsHeld)
{
    datatest::ChooseLanguages("", "it_IT.UTF-8");
    datatest::WriteCompiled("data/values.xmlb", "<values v='1'/>");
    datatest::WriteCompiled("data/values.itab", "<values v='2'/>");
    CXmlCache& cache = GetXmlCache();
    uint32_t size = 0;
    ASSERT_NE(cache.Load("data/values", 4, size), nullptr);
    ASSERT_NE(cache.Load("data/values", 8, size), nullptr);
    EXPECT_TRUE(cache.IsLoaded("data/values", 4));
    cache.ReleaseGroup(4);
    EXPECT_FALSE(cache.IsLoaded("data/values", 4));
    EXPECT_TRUE(cache.IsLoaded("data/values.xmlb", 8)) << "the other group still holds its copy";
    EXPECT_EQ(ValueOf("data/values", true, 8, false), 2);
    cache.ReleaseGroup(8);
    EXPECT_FALSE(cache.IsLoaded("data/values", 8));

    datatest::RemoveFile("data/values.itab");
    ASSERT_NE(cache.Load("data/values", 4, size), nullptr);
    EXPECT_EQ(ValueOf("data/values", true, 4, false), 1);
    datatest::WriteCompiled("data/values.itab", "<values v='3'/>");
    ASSERT_NE(cache.Load("data/values", 12, size), nullptr);
    EXPECT_NE(FindCacheHandle(GetCacheHandles(), "12:data/values.itab"), nullptr);
    EXPECT_EQ(ValueOf("data/values", true, 12, false), 3);
    EXPECT_EQ(ValueOf("data/values", true, 4, false), 1) << "the plain copy stays where it was loaded";
    datatest::RemoveFile("data/values.itab");
}

// A file packed in its folder's archive is read from its entry: its bytes and a 0, filed
// under its own name or under its packed localized variant; the loose copy on the disk
// is not what the load finds, and a name the archive lacks still comes from the disk.
TEST_F(XmlCacheTest, PackedFilesLoadFromTheirArchiveEntries)
{
    datatest::ChooseLanguages("", "it_IT.UTF-8");
    const std::string packed = "packed items", localized = "packed italian values";
    const SFolderArchiveInput inputs[] = {
        {"packed.xmlb", reinterpret_cast<const uint8_t*>(packed.data()), uint32_t(packed.size())},
        {"values.itab", reinterpret_cast<const uint8_t*>(localized.data()), uint32_t(localized.size())},
        {"values.xmlb", reinterpret_cast<const uint8_t*>("plain"), 5},
    };
    std::vector<uint8_t> archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 3, FolderArchiveFormat::kFlagCompressed, archive));
    datatest::WriteFile("data.bin", archive.data(), archive.size());
    datatest::WriteText("data/packed.xmlb", "the loose copy");
    datatest::WriteText("data/loose.xmlb", "only loose");
    MountFolderArchives(datatest::Folder().c_str());

    CXmlCache& cache = GetXmlCache();
    uint32_t size = 0;
    const struct
    {
        const char* m_pszName;
        const std::string m_text;
        const char* m_pszKey;
    } cases[] = {
        {"data/packed", packed, "12:data/packed.xmlb"},
        {"data/values", localized, "12:data/values.itab"},
        {"data/loose", "only loose", "12:data/loose.xmlb"},
    };
    for (const auto& c : cases)
    {
        const char* buffer = cache.Load(c.m_pszName, 12, size);
        ASSERT_NE(buffer, nullptr) << c.m_pszName;
        EXPECT_EQ(Text(buffer, size), c.m_text);
        EXPECT_EQ(buffer[size], 0) << c.m_pszName;
        EXPECT_NE(FindCacheHandle(GetCacheHandles(), c.m_pszKey), nullptr) << c.m_pszName;
    }
    UnmountFolderArchives();
    datatest::RemoveFile("data.bin");
    datatest::RemoveFile("data/packed.xmlb");
    datatest::RemoveFile("data/loose.xmlb");
}

// A document from the cache loads the file into group 4 on a miss and reads it from
// memory afterwards; a cache-only load of a file not held fails.
TEST_F(XmlCacheTest, DocumentsReadThroughTheCache)
{
    datatest::WriteCompiled("data/tuning.xmlb", "<values v='5'/>");
    EXPECT_EQ(ValueOf("data/tuning", true, 4, false), 5);
    EXPECT_TRUE(GetXmlCache().IsLoaded("data/tuning", 4));
    datatest::WriteCompiled("data/tuning.xmlb", "<values v='6'/>");
    EXPECT_EQ(ValueOf("data/tuning", true, 4, false), 5);
    EXPECT_EQ(ValueOf("data/tuning", false, 4, true), 5);
    EXPECT_EQ(ValueOf("data/tuning", false, 4, false), 6);

    // Damaged bytes in the cache are refused like damaged bytes on the disk.
    datatest::WriteText("data/broken.xmlb", "not binary XML at all");
    datatest::CErrorLog log;
    EXPECT_EQ(ValueOf("data/broken", true, 4, false), -1);
    EXPECT_TRUE(log.Contains("\"data/broken\" refused: not a binary-XML file"));
    EXPECT_TRUE(GetXmlCache().IsLoaded("data/broken", 4));
}

// A miss of Find loads the file under group 4; a Find of another group then takes that
// copy instead of loading it again, and group 4 finds it as well (plain and localized).
TEST_F(XmlCacheTest, FindLoadsAMissOnceUnderTheGameGroup)
{
    datatest::ChooseLanguages("", "it_IT.UTF-8");
    datatest::WriteText("data/found.xmlb", "plain");
    datatest::WriteText("data/local.xmlb", "plain");
    datatest::WriteText("data/local.itab", "localized");
    CXmlCache& cache = GetXmlCache();
    for (const char* name : {"data/found", "data/local"})
    {
        uint32_t size = 0;
        const char* first = cache.Find((std::string("12:") + name).c_str(), size);
        ASSERT_NE(first, nullptr) << name;
        EXPECT_TRUE(cache.IsLoaded(name, 4)) << name;
        EXPECT_FALSE(cache.IsLoaded(name, 12)) << name;
        const int32_t used = cache.GetUsedCount();
        for (const char* key : {"12:", "4:", "7:"})
        {
            EXPECT_EQ(cache.Find((std::string(key) + name).c_str(), size), first) << key << name;
            EXPECT_EQ(cache.GetUsedCount(), used) << key << name;
        }
        EXPECT_EQ(Text(first, size), strcmp(name, "data/local") == 0 ? "localized" : "plain");
    }
    datatest::RemoveFile("data/local.itab");
}

// A document read from the disk: a missing and an empty file give the same unreported
// reason, a file written after a miss is read, and a header alone loads without a root.
TEST_F(XmlCacheTest, DiskLoadsTellMissingFromReadFiles)
{
    datatest::CErrorLog log;
    XmlbDocument document;
    EXPECT_FALSE(document.Load("data/late", false, 4, false));
    EXPECT_STREQ(document.GetLoadError(), "file missing or empty");
    datatest::WriteText("data/hollow.xmlb", "");
    EXPECT_FALSE(document.Load("data/hollow", false, 4, false));
    EXPECT_STREQ(document.GetLoadError(), "file missing or empty");
    EXPECT_FALSE(log.Contains("refused"));

    datatest::WriteCompiled("data/late.xmlb", "<values v='9'/>");
    EXPECT_EQ(ValueOf("data/late", false, 4, false), 9);
    const char header[] = {char(0xB1), 0x11, 0, 0, 1, 0, 0, 0};
    datatest::WriteText("data/header.xmlb", std::string(header, sizeof(header)));
    ASSERT_TRUE(document.Load("data/header", false, 4, false));
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_STREQ(document.GetLoadError(), "");
    for (const char* name : {"data/late.xmlb", "data/hollow.xmlb", "data/header.xmlb"})
        datatest::RemoveFile(name);
}

// A name too long for a data path can be in no cache: a load from the cache alone misses,
// and any load that goes on to the disk refuses the name, with a report.
TEST_F(XmlCacheTest, ANameTooLongIsRefusedPastTheCache)
{
    const std::string name = "data/" + std::string(300, 'n');
    struct
    {
        bool fromCache, orDisk;
        const char* error;
        bool reported;
    } cases[] = {{true, false, "not in the data-file cache", false},
                 {true, true, "file name too long", true},
                 {false, false, "file name too long", true}};
    for (const auto& c : cases)
    {
        datatest::CErrorLog log;
        XmlbDocument document;
        EXPECT_FALSE(document.Load(name.c_str(), c.fromCache, 4, c.orDisk));
        EXPECT_STREQ(document.GetLoadError(), c.error);
        EXPECT_EQ(log.Contains("file name too long"), c.reported);
        EXPECT_TRUE(document.IsEmpty());
    }
}

namespace
{
void* PrepareDocument(const uint8_t* data, uint32_t size)
{
    return xmlb::Prepare(data, size);
}
} // namespace

// Documents whose files were read ahead were checked on the read-ahead's worker (here for a
// kind of the test's own): loaded from the disk or through the cache, in place (which takes
// the worker's checks) or expanded, first or again, they give the trees their bytes give; a
// damaged file is refused and reported for the same reason.
TEST_F(XmlCacheTest, DocumentsReadAheadLoadAsTheirBytesDo)
{
    ASSERT_TRUE(SetArchiveReadAheadPreparer({".chkb", &PrepareDocument, &xmlb::ReleasePrepared}));
    std::vector<char> tree = datatest::Compile(
        "<tree a='1' b='two'><leaf x='3'/><branch><leaf y='4'/><leaf/></branch><leaf z='5'/></tree>");
    std::vector<char> broken = tree;
    datatest::SetWord(broken, 8 + 16 + 4, 12); // the root's first value inside the node table
    XmlbDocument expanded, inPlace, damaged;
    ASSERT_TRUE(expanded.LoadFromMemory("tree", tree.data(), int32_t(tree.size())));
    ASSERT_TRUE(inPlace.LoadFromMemory("tree", tree.data(), int32_t(tree.size()), EXmlbForm::kInPlace));
    ASSERT_FALSE(
        damaged.LoadFromMemory("broken", broken.data(), int32_t(broken.size()), EXmlbForm::kInPlace));
    const std::string want = Describe(expanded.GetRootNode());
    ASSERT_EQ(Describe(inPlace.GetRootRecord()), want);

    const SFolderArchiveInput inputs[] = {
        {"tree.chkb", reinterpret_cast<const uint8_t*>(tree.data()), uint32_t(tree.size())},
        {"broken.chkb", reinterpret_cast<const uint8_t*>(broken.data()), uint32_t(broken.size())},
    };
    std::vector<uint8_t> archive;
    ASSERT_TRUE(BuildFolderArchive(inputs, 2, FolderArchiveFormat::kFlagCompressed, archive));
    datatest::WriteFile("data.bin", archive.data(), archive.size());
    MountFolderArchives(datatest::Folder().c_str());
    SFolderArchiveEntry treeEntry, brokenEntry;
    ASSERT_TRUE(FolderArchiveLookup("data/tree.chkb", treeEntry));
    ASSERT_TRUE(FolderArchiveLookup("data/broken.chkb", brokenEntry));
    ResetArchiveReadAheadCounts();
    const int32_t batch = BeginArchiveReadAhead();
    // The tree twice: one read from the disk, one into the cache.
    ASSERT_TRUE(QueueArchiveReadAheads(batch, treeEntry, kReadAheadOnce, 2));
    ASSERT_TRUE(QueueArchiveReadAhead(batch, brokenEntry));
    for (int i = 0; i < 5000 && GetArchiveReadAheadCounts().m_uPrepareRuns < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(GetArchiveReadAheadCounts().m_uPrepareRuns, 3u);
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uPrepared, 2u) << "the damaged file is left to the load";

    {
        XmlbDocument fromDisk, cached, again, cachedExpanded;
        ASSERT_TRUE(fromDisk.Load("data/tree.chkb", false, 4, false, EXmlbForm::kInPlace));
        ASSERT_TRUE(cached.Load("data/tree.chkb", true, 4, false, EXmlbForm::kInPlace));
        EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 2u);
        ASSERT_TRUE(again.Load("data/tree.chkb", true, 4, false, EXmlbForm::kInPlace));
        ASSERT_TRUE(cachedExpanded.Load("data/tree.chkb", true, 4, false));
        cached.Release(); // what the worker made stays with the cached bytes
        EXPECT_EQ(Describe(fromDisk.GetRootRecord()), want);
        EXPECT_EQ(Describe(again.GetRootRecord()), want);
        EXPECT_EQ(Describe(cachedExpanded.GetRootNode()), want);
    }

    datatest::CErrorLog log;
    XmlbDocument refused;
    EXPECT_FALSE(refused.Load("data/broken.chkb", false, 4, false, EXmlbForm::kInPlace));
    EXPECT_EQ(GetArchiveReadAheadCounts().m_uServed, 3u);
    EXPECT_STREQ(refused.GetLoadError(), damaged.GetLoadError());
    EXPECT_TRUE(
        log.Contains("\"data/broken.chkb\" refused: an attribute string lies outside the string area"));
    EndArchiveReadAhead(batch);
    UnmountFolderArchives();
    datatest::RemoveFile("data.bin");
}
