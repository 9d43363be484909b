// The arena's road played in process from the start screen, one frame of its script at a
// time: up the keep's tower as the campaign's road goes, where the tower's first boss opens
// the arena on the world map; the world map's travel to it from the tower's top; and there
// the warden, the adept and the arena's ranged and special fighters, each seen standing and
// then fallen, the arena's mission won, and the road ending in the cleared arena.
#include <cstdlib>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "app/engine/InputScript.h"
#include "entities/World.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"
#include "support/ProgramRun.h"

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
    const std::string road = std::string(QZT_SOURCE_DIR) + "/tests/game/input/playthrough/arena.txt";
    static Gap::Display::igInputScript script;
    ASSERT_TRUE(script.load(road.c_str())) << script.getError();
    const std::string text = ReadWholeFile(road);
    const size_t header = text.find("# seconds:");
    ASSERT_NE(header, std::string::npos);
    const uint32_t frames = uint32_t(std::atoi(text.c_str() + header + 10)) * 120u;

    bool lockedBeforeTower = false, openAtTowerMap = false, mapFromTower = false;
    std::set<std::string> woke, fell;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(script.apply(frame, *input)) << script.getError();
        ASSERT_TRUE(Frame());
        if (InZone("demo_fen"))
            lockedBeforeTower = lockedBeforeTower || !GetExtractionPointSystem().IsUnlockedByName("demo_arena");
        if (InZone("demo_keep_tower") && GetMenuMgr().IsLiveMenu("worldmap"))
        {
            mapFromTower = true;
            openAtTowerMap = openAtTowerMap || GetExtractionPointSystem().IsUnlockedByName("demo_arena");
        }
        if (!InZone("demo_arena")) continue;
        // The fighters are placed as "arena_<kind>_1"; one seen standing and then dead or gone fell.
        std::set<std::string> standing;
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            const CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string name = actor->GetName().c_str();
            if (name.compare(0, 6, "arena_") != 0 || !actor->IsAlive()) continue;
            woke.insert(name);
            standing.insert(name);
        }
        for (const std::string& name : woke)
            if (!standing.count(name)) fell.insert(name);
    }
    EXPECT_TRUE(lockedBeforeTower) << "the arena stood open before the tower";
    EXPECT_TRUE(mapFromTower) << "the tower's way out opened no world map";
    EXPECT_TRUE(openAtTowerMap) << "the tower's first boss left the arena locked";
    for (const char* kind : {"warden", "adept", "slingshot", "gunner", "mortar", "shade_wing", "raider", "blinker"})
    {
        const std::string name = std::string("arena_") + kind + "_1";
        EXPECT_TRUE(woke.count(name)) << name << " was never met";
        EXPECT_TRUE(fell.count(name)) << name << " never fell";
    }
    EXPECT_TRUE(ObjectiveDone("arena_foes")) << "the fallen fighters were not all counted";
    EXPECT_TRUE(ObjectiveDone("arena_fight")) << "the arena's mission was not won";
    // The road ends in the cleared arena, the party in play.
    EXPECT_TRUE(InZone("demo_arena"));
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "") << "no menu over the arena at the end";
}
