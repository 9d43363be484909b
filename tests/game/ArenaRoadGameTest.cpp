// The arena's road played in process from the start screen, one frame of its script at a
// time: up the keep's tower as the campaign's road goes, where the tower's first boss opens
// the arena on the world map; the world map's travel to it from the tower's top; and there
// the warden, the adept and the arena's ranged and special fighters, each seen standing and
// then fallen, the arena's mission won, and the road ending in the cleared arena.
#include <string>

#include "entities/kinds/ExtractionPoints.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class ArenaRoadGameTest : public StartingGameTest
{
};

bool ObjectiveDone(const char* name)
{
    const SObjective* objective = GetMissionMgr().FindObjective(name);
    return objective && GetMissionMgr().IsObjectiveComplete(*objective);
}

bool InZone(const char* name)
{
    return GetMap().IsZoneActive() && std::string(GetMap().GetCurrentZoneName()) == name;
}
} // namespace

TEST_F(ArenaRoadGameTest, TheArenasFightersFallToTheParty)
{
    static Gap::Display::igInputScript script;
    uint32_t frames = 0;
    std::string why;
    ASSERT_TRUE(LoadRoad("arena.txt", script, frames, &why)) << why;

    bool lockedBeforeTower = false, openAtTowerMap = false, mapFromTower = false;
    SFallWatch fighters;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(script.apply(frame, *input)) << script.getError();
        ASSERT_TRUE(Frame());
        if (InZone("demo_fen"))
            lockedBeforeTower =
                lockedBeforeTower || !GetExtractionPointSystem().IsUnlockedByName("demo_arena");
        if (InZone("demo_keep_tower") && GetMenuMgr().IsLiveMenu("worldmap"))
        {
            mapFromTower = true;
            openAtTowerMap = openAtTowerMap || GetExtractionPointSystem().IsUnlockedByName("demo_arena");
        }
        // The fighters are placed as "arena_<kind>_1".
        if (InZone("demo_arena")) fighters.Look("arena_");
    }
    EXPECT_TRUE(lockedBeforeTower) << "the arena stood open before the tower";
    EXPECT_TRUE(mapFromTower) << "the tower's way out opened no world map";
    EXPECT_TRUE(openAtTowerMap) << "the tower's first boss left the arena locked";
    for (const char* kind :
         {"warden", "adept", "slingshot", "gunner", "mortar", "shade_wing", "raider", "blinker"})
    {
        const std::string name = std::string("arena_") + kind + "_1";
        EXPECT_TRUE(fighters.m_woke.count(name)) << name << " was never met";
        EXPECT_TRUE(fighters.m_fell.count(name)) << name << " never fell";
    }
    EXPECT_TRUE(ObjectiveDone("arena_foes")) << "the fallen fighters were not all counted";
    EXPECT_TRUE(ObjectiveDone("arena_fight")) << "the arena's mission was not won";
    // The road ends in the cleared arena, the party in play.
    EXPECT_TRUE(InZone("demo_arena"));
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "") << "no menu over the arena at the end";
}
