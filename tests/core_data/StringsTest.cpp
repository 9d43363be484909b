// Localized strings: the platform filter, ids cut to 16 bits, a repeated id skipped alone,
// the missing-string text, mark-up kept for the display, and the demo game's texts.
#include "DataTest.h"

#include <memory>
#include <unistd.h>

#include "core/Report.h"
#include "core/data/Strings.h"
#include "core/data/Values.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"
#include "core/files/FolderArchive.h"

namespace
{
class StringsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The mimicked platform is shared by the whole process, so it is cleared before and after
        // each test.
        SetPlatformMimic("");
        // LoadFiltersAndKeepsTheFirstText writes this second file into the shared folder; left
        // there, its texts would count in the other tests that load.
        datatest::RemoveFile("data/strings_txv.xmlb");
    }
    void TearDown() override { SetPlatformMimic(""); }
    // The table is large for a stack; a fresh one per test.
    std::unique_ptr<CStrings> m_strings = std::make_unique<CStrings>();
};
} // namespace

TEST_F(StringsTest, LoadFiltersAndKeepsTheFirstText)
{
    datatest::WriteCompiled("data/strings.xmlb", R"(<strings>
        <string id="1" text="One"/>
        <string id="2" platform="CG" text="console only"/>
        <string id="3" platform="PC,CG" text="Three"/>
        <string id="4" platform="NG" text="Four"/>
        <string id="5" platform="XBOX" text="another platform"/>
        <string id="70000" text="cut to sixteen bits"/>
        <string id="6"/>
        <string text="no id"/>
        <string id="1" text="a repeated id"/>
        <string id="7" text="~03Hot~~ #fire $A&#9;next column"/>
        <other id="8" text="not a string element"/>
      </strings>)");
    datatest::WriteCompiled(
        "data/strings_txv.xmlb",
        R"(<strings><string id="1" text="Other"/><string id="9" text="Nine"/></strings>)");
    // The log must live before Load runs, or the report of the repeated id would not be collected.
    datatest::CErrorLog log;
    m_strings->Load();

    EXPECT_STREQ(m_strings->Get(1), "One");
    EXPECT_STREQ(m_strings->Get(3), "Three");
    EXPECT_STREQ(m_strings->Get(4), "Four");
    // 70000 - 65536 = 4464, the id left in the low 16 bits.
    EXPECT_STREQ(m_strings->Get(4464), "cut to sixteen bits");
    // An element without a text is stored as an empty string, which differs from an id that is
    // missing.
    EXPECT_STREQ(m_strings->Get(6), "");
    // What follows a repeated id is still read, in this file and the next.
    EXPECT_STREQ(m_strings->Get(7), "~03Hot~~ #fire $A\tnext column");
    // The second file repeats id 1 and then brings id 9: the repeat is dropped, the rest is read.
    EXPECT_STREQ(m_strings->Get(9), "Nine");
    EXPECT_TRUE(log.Contains("string id 1 appears again"));
    // Six texts come from the first file (1, 3, 4, 4464, 6, 7) and one from the second (9). The
    // element without an id and the repeats add nothing.
    EXPECT_EQ(m_strings->GetCount(), 7);
    for (uint16_t skipped : {2, 5, 8})
        EXPECT_STREQ(m_strings->Get(skipped), FormatToTempBuffer("**Missing String %05d**", skipped));

    // A second load adds nothing.
    m_strings->Load();
    EXPECT_EQ(m_strings->GetCount(), 7);
    EXPECT_STREQ(m_strings->Get(1), "One");
}

TEST_F(StringsTest, MissingIdsShareOneBuffer)
{
    const char* first = m_strings->Get(42);
    EXPECT_STREQ(first, "**Missing String 00042**");
    const char* second = m_strings->Get(65535);
    // The pointer returned for a missing id is good only until the next missing id is asked for:
    // the text read through first changes from 00042 to 65535.
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first, "**Missing String 65535**");
}

TEST_F(StringsTest, FullTableStopsTheFile)
{
    std::string xml = "<strings>";
    // Ids run from 0 to kCapacity + 4, so the last five find no room. The last one kept is id
    // 1124, which puts the capacity at 1125.
    for (int id = 0; id < CStrings::kCapacity + 5; ++id)
        xml += "<string id='" + std::to_string(id) + "' text='t" + std::to_string(id) + "'/>";
    datatest::WriteCompiled("data/strings.xmlb", xml + "</strings>");
    datatest::CErrorLog log;
    m_strings->Load();
    EXPECT_EQ(m_strings->GetCount(), CStrings::kCapacity);
    EXPECT_STREQ(m_strings->Get(CStrings::kCapacity - 1), "t1124");
    EXPECT_TRUE(log.Contains("is full"));
}

TEST_F(StringsTest, PlatformFilter)
{
    // The expected result is 0 for a list that leaves the platform out, 1 for no list or a match
    // through a group such as NG or CG, and 2 for the platform's own name. Case and blanks around
    // the commas do not count. Only the strict form heeds the mimicked platform: with PS3
    // mimicked, the list "PS3" gives 2 when strict and 0 when not.
    struct SCase
    {
        const char* m_pszMimic;
        const char* m_pszList;
        bool m_bStrict;
        int32_t m_iExpected;
    };
    const SCase cases[] = {
        {"", nullptr, false, 1},      {"", "", true, 1},           {"", "NG", false, 1},
        {"", "pc", false, 2},         {"", "CG", false, 0},        {"", "XBOX", false, 0},
        {"", " XBOX,\tPC", false, 2}, {"", "CG,ng", false, 1},     {"PS3", "PS3", true, 2},
        {"PS3", "CG", true, 0},       {"PS3", "NG", true, 1},      {"PS3", "PS3", false, 0},
        {"Handheld", "CG", true, 1},  {"Handheld", "NG", true, 0}, {"Handheld", "handheld", true, 2},
        {"Handheld", "NG", false, 1},
    };
    for (const SCase& c : cases)
    {
        SetPlatformMimic(c.m_pszMimic);
        EXPECT_EQ(m_strings->IsForThisPlatform(c.m_pszList, c.m_bStrict), c.m_iExpected)
            << c.m_pszMimic << " / " << (c.m_pszList ? c.m_pszList : "null") << " / " << c.m_bStrict;
    }
    SetPlatformMimic("PS3");
    EXPECT_STREQ(m_strings->GetPlatformName(true), "PS3");
    EXPECT_STREQ(m_strings->GetPlatformName(false), "PC");
    // The name is cut to its first 11 characters.
    SetPlatformMimic("a-much-longer-platform");
    EXPECT_STREQ(GetPlatformMimic(), "a-much-long");
}

// The demo game's data tree, as the build compiled and packed it.
TEST(DemoData, StringsAndValuesLoadFromTheBuiltTree)
{
    const std::string data = QZT_DATA_DIR;
    // The checks that can leave the test stand before the base folder is changed; after that only
    // EXPECT is used, so a failed check still reaches the lines that restore it.
    ASSERT_EQ(access((data + "/build.ini").c_str(), R_OK), 0) << "build the target \"data\" first";
    const bool packed = access((data + "/data.bin").c_str(), R_OK) == 0;
    ASSERT_TRUE(packed || access((data + "/data/strings.xmlb").c_str(), R_OK) == 0);
    SetFileBaseFolder(data.c_str());
    // The archives are mounted only when the build packed the tree; otherwise the loose files are
    // read from the same base folder.
    if (packed) MountFolderArchives(data.c_str());

    auto strings = std::make_unique<CStrings>();
    strings->Load();
    for (uint16_t id : {3009, 10049, 10057, 100, 110, 2010, 2011, 2013, 2014, 2015, 2016, 2017, 2019, 2041})
        EXPECT_EQ(strstr(strings->Get(id), "Missing String"), nullptr) << id;
    EXPECT_EQ(strstr(strings->Get(110), "$A"), nullptr); // the entry for another platform is skipped

    // Files of group 4 still held from the scratch folder would otherwise stand in for the built
    // ones.
    GetXmlCache().ReleaseGroup(4);
    CValues values;
    values.Load();
    float max = 0;
    EXPECT_FLOAT_EQ(values.GetByName("DMGS2", &max), 8.0f);
    EXPECT_FLOAT_EQ(max, 12.0f);
    EXPECT_FLOAT_EQ(values.GetByName("K10", &max), 10.0f);
    EXPECT_FLOAT_EQ(max, 10.0f);
    // Released again so that later tests do not get the demo game's values from the cache.
    GetXmlCache().ReleaseGroup(4);

    if (packed) UnmountFolderArchives();
    // The other tests write below the scratch folder and need the file manager to read there too.
    SetFileBaseFolder(datatest::Folder().c_str());
}
