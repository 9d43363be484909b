// The extraction points: registration from a zone list, unlocking and questions by name
// and act, and the 4-byte unlocked mask of the save game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/session/SaveStream.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class ExtractionPoints : public ::testing::Test
{
  protected:
    // Loads the zone list into the zone table and registers its zones with a local system
    // the way the table hands them over.
    void Load(const std::string& xml)
    {
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(xmlbc::CompileXml(xml.c_str(), xml.size(), bytes, error)) << error;
        ASSERT_TRUE(m_document.LoadFromMemory("zoneinfo.xmlb", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(GetZoneInfoSystem().LoadDocument(m_document));
        uint8_t index = 1;
        const XmlbNode* root = m_document.GetRootNode();
        for (const XmlbNode* zone = root->FindNextChild("zone", nullptr); zone;
             zone = root->FindNextChild("zone", zone))
            m_points.AddPoint(zone, index++);
    }
    void TearDown() override { GetZoneInfoSystem().Reset(); }

    XmlbDocument m_document;
    CExtractionPointSystem m_points;
};

const char kList[] = R"(<zones>
  <zone name="act1/docks" act="1" extraction="true" savename="Docks" texture="docks.png"/>
  <zone name="act1/inn"/>
  <zone name="act1/town" act="1" extraction="TRUE" towncenter="true"/>
  <zone name="act2/harbor" act="2" extraction="true" towncenter="true"/>
  <zone name="act2/cliff" act="2" extraction="yes"/>
  <zone name="act2/keep" act="2" extraction="true"/>
</zones>)";
} // namespace

TEST_F(ExtractionPoints, RegisterOnlyExtractionZonesAndAnswerByNameAndAct)
{
    Load(kList);
    // "yes" is not "true"; the zone without the attribute is no point.
    ASSERT_EQ(m_points.GetCount(), 4);
    EXPECT_STREQ(m_points.GetPoint(0)->GetSaveName(), "Docks");
    EXPECT_STREQ(m_points.GetPoint(0)->GetTexture(), "docks.png");
    EXPECT_STREQ(m_points.GetPoint(1)->GetSaveName(), "");
    EXPECT_STREQ(m_points.GetTownCenterName(1), "act1/town");
    EXPECT_STREQ(m_points.GetTownCenterName(2), "act2/harbor");
    EXPECT_EQ(m_points.GetTownCenterName(3), nullptr);
    ASSERT_NE(m_points.FindByAct(2, 1), nullptr);
    EXPECT_STREQ(m_points.FindByAct(2, 1)->GetName(), "act2/keep");
    EXPECT_EQ(m_points.FindByAct(2, 2), nullptr);

    EXPECT_FALSE(m_points.Activate("act1/inn"));
    EXPECT_FALSE(m_points.Activate(nullptr));
    EXPECT_EQ(m_points.GetUnlockedMask(), 0u);
    EXPECT_TRUE(m_points.Activate("ACT1/Town"));
    EXPECT_TRUE(m_points.IsUnlockedByName("act1/town"));
    EXPECT_FALSE(m_points.IsUnlockedByName("act1/docks"));
    m_points.LockAll();
    EXPECT_FALSE(m_points.IsUnlockedByName("act1/town"));

    // The same list read again registers nothing twice.
    const XmlbNode* first = m_document.GetRootNode()->FindChild("zone");
    EXPECT_EQ(m_points.AddPoint(first, 1), m_points.GetPoint(0));
    EXPECT_EQ(m_points.AddPoint(nullptr, 9), nullptr);
    EXPECT_EQ(m_points.GetCount(), 4);
}

TEST_F(ExtractionPoints, FortyExtractionZonesRegisterThirtyOne)
{
    std::string xml = "<zones>";
    for (int i = 0; i < 40; ++i)
        xml += "<zone name=\"z" + std::to_string(i) + "\" extraction=\"true\"/>";
    Load(xml + "</zones>");
    EXPECT_EQ(m_points.GetCount(), CExtractionPointSystem::kMaxPoints);
    for (int i = 0; i < 40; ++i)
        m_points.Activate(("z" + std::to_string(i)).c_str());
    EXPECT_EQ(m_points.GetUnlockedMask(), 0x7FFFFFFFu);
    EXPECT_FALSE(m_points.IsUnlockedByName("z31"));
}

TEST_F(ExtractionPoints, SaveBlockKeepsTheUnlockedMask)
{
    Load(kList);
    m_points.Activate("act1/docks");
    m_points.Activate("act2/harbor");
    uint8_t buffer[8] = {};
    CSaveGameStream out;
    out.BeginWrite(buffer, int32_t(sizeof(buffer)));
    ASSERT_TRUE(m_points.WriteSaveBlock(out));
    const uint8_t expected[4] = {0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(buffer, expected, 4), 0);

    // Read back, also over points unlocked before; bits past the count are ignored.
    buffer[3] = 0x80;
    m_points.LockAll();
    m_points.Activate("act2/keep");
    CSaveGameStream in;
    in.BeginRead(buffer, 4);
    m_points.ReadSaveBlock(in);
    EXPECT_EQ(m_points.GetUnlockedMask(), 5u);

    // A short stream leaves every point locked.
    CSaveGameStream shortStream;
    shortStream.BeginRead(buffer, 3);
    m_points.ReadSaveBlock(shortStream);
    EXPECT_EQ(m_points.GetUnlockedMask(), 0u);

    // A stream with no room for the block refuses it, and the write says so.
    CSaveGameStream full;
    full.BeginWrite(buffer, 2);
    EXPECT_FALSE(m_points.WriteSaveBlock(full));
    EXPECT_TRUE(full.HasFailed());
}

TEST_F(ExtractionPoints, PointOfAnInvalidZoneAnswersDefaults)
{
    CExtractionPoint point;
    point.Reset();
    point.SetZoneIndex(200);
    EXPECT_EQ(point.GetAct(), 1);
    EXPECT_EQ(point.GetName(), nullptr);
    EXPECT_EQ(point.GetSaveName(), nullptr);
    EXPECT_EQ(point.GetTexture(), nullptr);
    EXPECT_STREQ(point.GetDescription(), "");
    EXPECT_FALSE(point.IsTownCenter());
    point.SetUnlocked(true);
    EXPECT_TRUE(point.IsUnlocked());
    point.Reset();
    EXPECT_FALSE(point.IsUnlocked());
}

TEST_F(ExtractionPoints, TheZoneTableHandsItsExtractionZonesToTheSystem)
{
    Load(kList);
    EXPECT_TRUE(GetExtractionPointSystem().IsUnlockedByName("act1/docks") ||
                GetExtractionPointSystem().Activate("act1/docks"));
    EXPECT_STREQ(GetExtractionPointSystem().GetTownCenterName(2), "act2/harbor");
}
