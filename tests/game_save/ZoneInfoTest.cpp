// The zone table read from binary XML compiled in the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "game/map/ZoneInfoSystem.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Compiles small XML strings to binary XML in memory, loads them into the zone system and checks
// what its queries return. The fixture's LoadXml does both steps, and each test then asks by index
// or by name. The zone system comes from GetZoneInfoSystem() and outlives the fixture, so a loaded
// table and the current build carry over to the next test unless they are replaced or put back.
// Zone indexes start at 1, and a name lookup answers 0 for not found. The last test loads a
// compiled table from disk instead.
class ZoneTable : public ::testing::Test
{
  protected:
    // Must return void, because the ASSERT_ macros leave the function they stand in with a plain
    // return.
    void LoadXml(const char* xml)
    {
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(xml, std::strlen(xml), bytes, error)) << error;
        ASSERT_TRUE(m_document.LoadFromMemory("zoneinfo.xmlb", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(m_zones.LoadDocument(m_document));
    }
    // Puts back build 0 even when a test stops early, since the build is kept in the shared
    // system.
    void TearDown() override { m_zones.SetCurrentBuild(0); }

    XmlbDocument m_document;
    CZoneInfoSystem& m_zones = GetZoneInfoSystem();
};

// The five zones take indexes 1 to 5 in document order. The raw string keeps the backslash in
// Foo\Bar as written, so the loader's change to a forward slash is tested.
const char kTable[] = R"(<zones>
  <zone/>
  <zone name="Foo\Bar" state="300" act="-1" towncenter="TRUE" notips="yes" build="demo2, e3"/>
  <zone name="town" towncenter="true" start_game="True" build=""/>
  <zone name="exit" extraction="true" build="demo2" savename="Exit" texture="t.png"/>
  <zone name="other" build="normal"/>
</zones>)";
} // namespace

TEST_F(ZoneTable, RecordsFromTheirAttributes)
{
    LoadXml(kTable);
    ASSERT_TRUE(m_zones.IsLoaded());
    EXPECT_EQ(m_zones.GetLastZoneIndex(), 5);

    struct SCase
    {
        uint8_t m_uIndex;
        const char* m_pszName;
        // Both are one byte wide: 300 - 256 leaves 44, and -1 becomes 255.
        uint8_t m_uState, m_uAct;
        bool m_bTown, m_bStart, m_bNoTips;
    } cases[] = {
        {1, "", 2, 1, false, false, false},          // no attributes: the defaults
        {2, "Foo/Bar", 44, 255, true, false, false}, // "300" keeps its low byte; "yes" is not true
        {3, "town", 2, 1, true, true, false},
        {4, "exit", 2, 1, false, false, false},
    };
    for (const SCase& c : cases)
    {
        const CZoneInfo* zone = m_zones.GetZone(c.m_uIndex);
        ASSERT_NE(zone, nullptr) << int(c.m_uIndex);
        EXPECT_STREQ(zone->GetName().c_str(), c.m_pszName) << int(c.m_uIndex);
        EXPECT_EQ(zone->GetState(), c.m_uState) << int(c.m_uIndex);
        EXPECT_EQ(zone->GetAct(), c.m_uAct) << int(c.m_uIndex);
        EXPECT_EQ(zone->IsTownCenter(), c.m_bTown) << int(c.m_uIndex);
        EXPECT_EQ(zone->IsStartGame(), c.m_bStart) << int(c.m_uIndex);
        EXPECT_EQ(zone->IsNoTips(), c.m_bNoTips) << int(c.m_uIndex);
    }
    EXPECT_TRUE(m_zones.GetZone(4)->IsExtraction());
    EXPECT_STREQ(m_zones.GetZone(4)->GetSaveName().c_str(), "Exit");
    // Both an index far outside and the one just past the last zone, 6 after 5, give null.
    EXPECT_EQ(m_zones.GetZone(200), nullptr);
    EXPECT_EQ(m_zones.GetZone(6), nullptr);
}

TEST_F(ZoneTable, LookupsAndBuilds)
{
    LoadXml(kTable);
    // The lookup ignores case, and the name is matched in its stored form with the forward slash.
    EXPECT_EQ(m_zones.FindZone("foo/bar"), 2);
    EXPECT_EQ(m_zones.FindZone("nowhere"), 0);
    // Case-insensitive find, exact next-zone walk.
    EXPECT_EQ(m_zones.GetNextZoneInBuild("foo/bar"), nullptr);

    // Build 2 is matched by the entry demo2, which the lists of Foo/Bar and exit contain.
    m_zones.SetCurrentBuild(2);
    EXPECT_TRUE(m_zones.IsZoneInBuild("Foo/Bar"));
    EXPECT_TRUE(m_zones.IsZoneInBuild("exit"));
    EXPECT_FALSE(m_zones.IsZoneInBuild("town")); // empty build list: in no build
    EXPECT_FALSE(m_zones.IsZoneInBuild("other"));
    EXPECT_TRUE(m_zones.IsZoneInBuild("nowhere")); // unknown names are in every build
    m_zones.SetCurrentBuild(0);
    EXPECT_TRUE(m_zones.IsZoneInBuild("other")); // unknown build names match build 0
    EXPECT_FALSE(m_zones.IsZoneInBuild("exit"));

    // Commas, spaces and tabs separate entries, empty entries are skipped and case is ignored.
    // Plain "demo" counts as build 1 just like "DEMO1", and e3 is build 4. An empty or null list
    // matches nothing.
    struct SList
    {
        const char* m_pszList;
        int32_t m_iBuild;
        bool m_bIn;
    } lists[] = {
        {"", 1, false},
        {nullptr, 0, false},
        {"demo", 1, true},
        {"DEMO1", 1, true},
        {"demo2\tdemo3", 3, true},
        {",,e3,,", 4, true},
        {"demo2 demo3", 1, false},
    };
    for (const SList& l : lists)
        EXPECT_EQ(m_zones.ParseZoneList(l.m_pszList, l.m_iBuild), l.m_bIn)
            << (l.m_pszList ? l.m_pszList : "null");

    // Town-centre and extraction zones get positions in name-index order.
    const int32_t town = m_zones.GetZoneFlagIndex("town");
    const int32_t exit = m_zones.GetZoneFlagIndex("exit");
    const int32_t foo = m_zones.GetZoneFlagIndex("Foo/Bar");
    // Three zones qualify, two town centres and one extraction zone, so positions 0, 1 and 2 add
    // up to 3 whichever zone has which.
    EXPECT_EQ(town + exit + foo, 0 + 1 + 2);
    EXPECT_NE(town, exit);
    EXPECT_EQ(m_zones.GetZoneFlagIndex("nowhere"), -1);
}

TEST_F(ZoneTable, TablesWithoutZonesAndFullTables)
{
    LoadXml("<zones/>");
    EXPECT_TRUE(m_zones.IsLoaded());
    EXPECT_EQ(m_zones.GetLastZoneIndex(), 0);
    EXPECT_NE(m_zones.GetZone(0), nullptr);

    std::string xml = "<zones>";
    // More zones than the table holds: z0 takes index 1, so z94 takes the last index, 95, and z95
    // onwards are dropped.
    for (int i = 0; i < 120; ++i)
        xml += "<zone name=\"z" + std::to_string(i) + "\"/>";
    xml += "</zones>";
    LoadXml(xml.c_str());
    EXPECT_EQ(m_zones.GetLastZoneIndex(), 95);
    EXPECT_EQ(m_zones.FindZone("z94"), 95);
    EXPECT_EQ(m_zones.FindZone("z95"), 0);

    // Index 0 is valid in a loaded table, even an empty one, but not after a reset.
    m_zones.Reset();
    EXPECT_FALSE(m_zones.IsValidZone(0));
    EXPECT_EQ(m_zones.GetZone(0), nullptr);
}

// The demo game's own table, as the data pipeline compiles it.
TEST_F(ZoneTable, DemoTableHasTheDemoZoneInTheNormalBuild)
{
    XmlbDocument document;
    // The compiled file before packing.
    const std::string path = std::string(QZT_DATA_DIR) + "/../data-stage/data/zoneinfo.xmlb";
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    // At most 65536 bytes are read, so a larger table would arrive cut short.
    std::vector<char> bytes(1 << 16);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ASSERT_TRUE(document.LoadFromMemory("zoneinfo.xmlb", bytes.data(), int32_t(size)));
    ASSERT_TRUE(m_zones.LoadDocument(document));
    const uint8_t index = m_zones.FindZone("demo_zone");
    // Needed before the build check below, which would also pass for an unknown name.
    ASSERT_NE(index, 0);
    EXPECT_TRUE(m_zones.GetZone(index)->IsStartGame());
    EXPECT_STREQ(m_zones.GetZone(index)->GetLoading().c_str(), "maps/demo_zone");
    EXPECT_TRUE(m_zones.IsZoneInBuild("demo_zone"));
}
