// The arena's road played in process from the start screen, one frame of its script at a
// time: up the keep's tower as the campaign's road goes, where the tower's first boss opens
// the arena on the world map; the world map's travel to it from the tower's top; and there
// the pad handed to Tavi, whom the warden grabs and who breaks free of its hold, and the
// warden, the adept and the arena's ranged and special fighters, each seen standing and
// then fallen, the arena's mission won (its last fall in slow motion under a narrowed view,
// which widens again), and the road ending in the cleared arena.
#include <algorithm>
#include <string>

#include "actors/Actor.h"
#include "combat/nodes/CombatNode.h"
#include "entities/World.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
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

std::string NodeName(const CActor* actor)
{
    return actor && actor->GetCurrentNode() ? actor->GetCurrentNode()->GetName()->c_str() : "";
}
} // namespace

TEST_F(ArenaRoadGameTest, TheArenasFightersFallToTheParty)
{
    bool lockedBeforeTower = false, openAtTowerMap = false, mapFromTower = false;
    SFallWatch fighters;
    // After the arena is won: the least game speed and field of view seen, and whether the
    // camera's view came back to where it stood before the win.
    float slowest = 1.0f, narrowest = 180.0f, fovBefore = 0.0f;
    bool won = false;
    // The first player's hero in the warden's hold, and breaking free of it.
    bool grabbed = false, escaped = false;
    const auto look = [&](uint32_t)
    {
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
        if (InZone("demo_arena") && GetWorld())
        {
            const CActor* hero = GetActor(GetPlayerActor(0));
            const CActor* warden = AsActor(GetWorld()->FindEntityByName("arena_warden_1"));
            const std::string held = NodeName(hero);
            if (hero && warden && warden->IsAlive() && std::string(hero->GetCharacter().c_str()) == "tavi")
            {
                grabbed = grabbed || (held == "grabbed" && NodeName(warden) == "grab");
                escaped = escaped || (grabbed && held == "grab_escape");
            }
        }
        if (!won && InZone("demo_arena")) fovBefore = GetCamera().GetFOV();
        won = won || ObjectiveDone("arena_fight");
        if (won)
        {
            slowest = std::min(slowest, GetGameObject().GetSlowMotionFactor());
            narrowest = std::min(narrowest, GetCamera().GetFOV());
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "arena.txt", look));
    EXPECT_TRUE(lockedBeforeTower) << "the arena stood open before the tower";
    EXPECT_TRUE(mapFromTower) << "the tower's way out opened no world map";
    EXPECT_TRUE(openAtTowerMap) << "the tower's first boss left the arena locked";
    EXPECT_TRUE(grabbed) << "the warden never took Tavi in its hold";
    EXPECT_TRUE(escaped) << "Tavi never broke free of the warden's hold";
    for (const char* kind :
         {"warden", "adept", "slingshot", "gunner", "mortar", "shade_wing", "raider", "blinker"})
    {
        const std::string name = std::string("arena_") + kind + "_1";
        EXPECT_TRUE(fighters.m_woke.count(name)) << name << " was never met";
        EXPECT_TRUE(fighters.m_fell.count(name)) << name << " never fell";
    }
    EXPECT_TRUE(ObjectiveDone("arena_foes")) << "the fallen fighters were not all counted";
    EXPECT_TRUE(ObjectiveDone("arena_fight")) << "the arena's mission was not won";
    EXPECT_NEAR(slowest, 0.4f, 0.01f) << "the arena's last fall played at full speed";
    EXPECT_NEAR(narrowest, 45.0f, 1.0f) << "the camera's view did not narrow on the won arena";
    EXPECT_FLOAT_EQ(GetGameObject().GetSlowMotionFactor(), 1.0f) << "the slow motion never ended";
    EXPECT_NEAR(GetCamera().GetFOV(), fovBefore, 0.5f) << "the camera's view did not widen again";
    EXPECT_NE(GetCamera().GetMode(), 10) << "the camera kept the script's view";
    // The road ends in the cleared arena, the party in play.
    EXPECT_TRUE(InZone("demo_arena"));
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "") << "no menu over the arena at the end";
}
