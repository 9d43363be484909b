// The world map in the running game on the demo data, driven through the null pad: the
// acts and their points, the screenshot wait, travel to a point of the other act, and a
// point whose zone name the command layer refuses.
#include <cstring>
#include <string>
#include <vector>

#include "MenuScreensFixture.h"
#include "app/Display.h"
#include "core/data/XmlbDocument.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/Map.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/session/GameObject.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuWorldMap.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class WorldMapGameTest : public MenuScreenGameTest
{
  protected:
    CMenuWorldMap* OpenMap()
    {
        return static_cast<CMenuWorldMap*>(OpenMenu("worldmap"));
    }
    static CMenuItemList* List(CMenu* menu) { return menu->FindItem("list")->AsList(); }
    static void Unlock(const char* zone, bool on)
    {
        CExtractionPointSystem& points = GetExtractionPointSystem();
        for (int32_t i = 0; i < points.GetCount(); ++i)
        {
            const char* name = points.GetPoint(i)->GetName();
            if (name && std::strcmp(name, zone) == 0) points.GetPoint(i)->SetUnlocked(on);
        }
    }
};
} // namespace

TEST_F(WorldMapGameTest, ActsStepToUnlockedPointsAndTheCurrentZoneIsMarked)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    GetExtractionPointSystem().LockAll();
    Unlock("demo_arena", true);
    CMenuWorldMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetAct(), 1);
    // Act 1: the current zone first (marker 181, tag 2, even though it is locked), then the
    // landing, locked.
    CMenuItemList* list = List(map);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetRowTag(0), CMenuWorldMap::kTagCurrent);
    EXPECT_EQ(uint8_t(list->GetRowText(0)[3]), CMenuWorldMap::kMarkerCurrent);
    EXPECT_NE(std::strstr(list->GetRowText(0), "The Causeway"), nullptr);
    EXPECT_EQ(list->GetRowTag(1), CMenuWorldMap::kTagLocked);
    EXPECT_FALSE(list->IsRowEnabled(1));
    // Choosing the current zone travels nowhere.
    Accept();
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("worldmap"));
    EXPECT_STREQ(CMenuWorldMap::GetPendingTravel(), "");

    // Only act 2 has an unlocked point: either way leads there, wrapping past 5 and 1, and
    // from there no other act qualifies, so the act stays.
    struct
    {
        bool right;
        int32_t act;
    } const steps[] = {{false, 2}, {true, 2}, {false, 2}};
    for (const auto& step : steps)
    {
        step.right ? Right() : Left();
        EXPECT_EQ(map->GetAct(), step.act);
    }
    // The arena's point first, then the fen's and the tower's, locked.
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetRowTag(0), CMenuWorldMap::kTagUnlocked);
    EXPECT_EQ(list->GetRowTag(1), CMenuWorldMap::kTagLocked);
    // With the landing unlocked as well, right from act 2 passes 3..5 and wraps to act 1.
    Unlock("demo_zone2", true);
    Right();
    EXPECT_EQ(map->GetAct(), 1);
}

TEST_F(WorldMapGameTest, TheScreenshotWaitsForTheSelectionToRest)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    Unlock("demo_zone", true);
    CMenuWorldMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    // Opening selected the current zone's row and asked for its screenshot; it loads once
    // more than 0.25 s have passed with the list shown.
    map->SetScreenshot("demo_zone");
    EXPECT_STREQ(map->GetRequestedScreenshot(), "demo_zone");
    Frame();
    EXPECT_STREQ(map->GetRequestedScreenshot(), "demo_zone");
    Wait(0.2f);
    EXPECT_STREQ(map->GetRequestedScreenshot(), "demo_zone");
    Wait(0.1f);
    EXPECT_STREQ(map->GetRequestedScreenshot(), "");
    EXPECT_STREQ(GetMenuMgr().GetBackgroundImageName(), "demo_zone");
    // It shows in the map's frame; once the map closes, backgrounds span the screen again.
    const SProcRect& shown = GetMenuMgr().GetBackgroundImageRect();
    EXPECT_EQ(shown.width, CMenuWorldMap::kScreenshotSize[0]);
    EXPECT_EQ(shown.height, CMenuWorldMap::kScreenshotSize[1]);
    GetMenuMgr().CloseAllMenus();
    Wait(0.5f);
    EXPECT_EQ(GetMenuMgr().GetBackgroundImageRect().width, GetDisplay().GetHalfWidth());
}

TEST_F(WorldMapGameTest, ChoosingThePointOfTheOtherActTravelsThere)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    GetExtractionPointSystem().LockAll();
    Unlock("demo_arena", true);
    CMenuWorldMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    Right();
    ASSERT_EQ(map->GetAct(), 2);
    // The step that changed the act moved the act's list on to the fen's row as well; with no
    // other act unlocked a step back moves along the list to the arena's.
    CMenuItemList* list = List(map);
    ASSERT_EQ(list->GetSelectedIndex(), 1);
    Left();
    ASSERT_EQ(map->GetAct(), 2);
    ASSERT_EQ(list->GetSelectedIndex(), 0);
    Accept();
    EXPECT_FALSE(GetMenuMgr().IsLiveMenu("worldmap"));
    EXPECT_TRUE(UntilZonePlaysWithHero("demo_arena"));
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_arena");
}

TEST_F(WorldMapGameTest, APointWhoseZoneNameHoldsASeparatorIsRefused)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    // A zone table whose second act's point is named so that it would add a command.
    const std::string xml = R"(<zones>
  <zone name="demo_zone" loading="maps\demo_zone" savename="The Causeway" act="1" extraction="true"/>
  <zone name="demo_arena;quit" loading="maps\demo_arena" savename="The Trap" act="2" extraction="true"/>
</zones>)";
    XmlbDocument document;
    ASSERT_NO_FATAL_FAILURE(UseZoneTable(xml, document));
    Unlock("demo_arena;quit", true);
    CMenuWorldMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    Right();
    ASSERT_EQ(map->GetAct(), 2);
    ::testing::internal::CaptureStderr();
    Accept();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("qzt: "), std::string::npos);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("worldmap"));
    EXPECT_STREQ(CMenuWorldMap::GetPendingTravel(), "");
    Wait(0.5f);
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
}

TEST_F(WorldMapGameTest, TheDpadAndTheStickBothStepTheAct)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    GetExtractionPointSystem().LockAll();
    Unlock("demo_zone2", true);
    Unlock("demo_arena", true);
    CMenuWorldMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    using Device = Gap::Display::igInputDevice;
    struct
    {
        const char* what;
        int32_t signal;
        float value;
        int32_t act, rows;
    } const steps[] = {
        {"dpad right", Device::kSignalLeftPadRight, 1.0f, 2, 3},
        {"stick left", Device::kSignalLeftStickX, -1.0f, 1, 2},
        {"stick right", Device::kSignalLeftStickX, 1.0f, 2, 3},
        {"dpad left", Device::kSignalLeftPadLeft, 1.0f, 1, 2},
    };
    for (const auto& step : steps)
    {
        // One step per press: held for several frames, the act moves once.
        Pad()->setSignal(step.signal, step.value);
        for (int i = 0; i < 3; ++i)
            Frame();
        Pad()->setSignal(step.signal, 0.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(map->GetAct(), step.act) << step.what;
        // The list shows the act's points.
        EXPECT_EQ(List(map)->GetCount(), step.rows) << step.what;
    }
}
