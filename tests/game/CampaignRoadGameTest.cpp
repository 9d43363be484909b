// The campaign's pressed road played in process as a player starts it, from the start
// screen, one frame of its script at a time: every boss the road wakes in the keep's
// wings falls, each wing's count of fallen bosses reaches four before the party leaves it,
// the road passes its zones, the tower's way out and the fen's open the world map, which
// travels from the fen to the tower, and the party's heroes gain levels on the way.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/PressedRoad.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"
#include "support/ProgramRun.h"

namespace
{
class CampaignRoadGameTest : public StartingGameTest
{
};

// The party's highest level.
int32_t HighestHeroLevel()
{
    CGame& game = GetGameObject();
    int32_t best = 0;
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (const CActor* hero = GetActor(game.GetHero(i)); hero && hero->GetStatRecord())
            best = std::max(best, int32_t(hero->GetStatRecord()->GetEffectiveLevel()));
    return best;
}

int32_t ObjectiveCount(const char* name)
{
    const SObjective* objective = GetMissionMgr().FindObjective(name);
    return objective ? GetMissionMgr().GetObjectiveCount(*objective) : -1;
}
} // namespace

TEST_F(CampaignRoadGameTest, TheFullRoadFellsEveryBossItWakes)
{
    static Gap::Display::igInputScript script;
    const uint32_t frames = LoadPressedRoad("campaign_full.txt", script);
    ASSERT_GT(frames, 0u) << script.getError();

    // Each wing's count of fallen bosses, as the most seen while the party stands in it.
    const std::map<std::string, const char*> counters = {{"demo_keep", "keep_bosses"},
                                                         {"demo_keep_hall", "hall_bosses"},
                                                         {"demo_keep_crypt", "crypt_bosses"},
                                                         {"demo_keep_tower", "tower_bosses"}};
    std::map<std::string, int32_t> fallenCount;
    std::set<std::string> zones, woke, fell;
    int32_t firstLevel = 0, lastLevel = 0;
    bool worldMap = false, mapInFen = false, travelled = false;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(script.apply(frame, *input)) << script.getError();
        ASSERT_TRUE(Frame());
        // The world map opened from the tower's way out, which reaching it unlocked, and
        // from the fen's, which travels to the tower.
        if (GetMenuMgr().IsLiveMenu("worldmap") && GetMap().IsZoneActive())
        {
            const std::string at = GetMap().GetCurrentZoneName();
            worldMap = worldMap || (at == "demo_keep_tower" &&
                                    GetExtractionPointSystem().IsUnlockedByName("demo_keep_tower"));
            mapInFen =
                mapInFen || (at == "demo_fen" && GetExtractionPointSystem().IsUnlockedByName("demo_fen"));
        }
        if (!GetMap().IsZoneActive()) continue;
        const std::string zone = GetMap().GetCurrentZoneName();
        zones.insert(zone);
        travelled = travelled || (mapInFen && zone == "demo_keep_tower");
        if (const auto counter = counters.find(zone); counter != counters.end())
            fallenCount[zone] = std::max(fallenCount[zone], ObjectiveCount(counter->second));
        // The bosses are spawned as "keep_<name>_1"; one seen alive and then dead or gone fell.
        std::set<std::string> standing;
        IWorld* world = GetWorld();
        for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
        {
            const CActor* actor = AsActor(world->GetEntityByIndex(i));
            if (!actor) continue;
            const std::string name = actor->GetName().c_str();
            if (name.compare(0, 5, "keep_") != 0) continue;
            if (actor->IsAlive())
            {
                woke.insert(name);
                standing.insert(name);
            }
        }
        for (const std::string& name : woke)
            if (!standing.count(name)) fell.insert(name);
        if (GetGameObject().GetHeroCount() > 0)
        {
            lastLevel = HighestHeroLevel();
            if (firstLevel == 0) firstLevel = lastLevel;
        }
    }

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_fen", "demo_keep", "demo_keep_hall",
                             "demo_keep_crypt", "demo_keep_tower"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    const char* const bosses[] = {"brasko",  "krogath", "skellow", "sylquine", "vesk",
                                  "haldrun", "nhollow", "umbrath", "ghorrat",  "thessiq",
                                  "durmak",  "quellan", "orrisa"};
    for (const char* boss : bosses)
    {
        const std::string name = std::string("keep_") + boss + "_1";
        EXPECT_TRUE(woke.count(name)) << name << " never woke";
        EXPECT_TRUE(fell.count(name)) << name << " never fell";
    }
    for (const char* zone : {"demo_keep", "demo_keep_hall", "demo_keep_crypt"})
        EXPECT_EQ(fallenCount[zone], 4) << "the fallen bosses counted in " << zone;
    EXPECT_TRUE(worldMap) << "the tower's way out opened no world map";
    EXPECT_TRUE(mapInFen) << "the fen's way out opened no world map";
    EXPECT_TRUE(travelled) << "the world map travelled nowhere from the fen";
    EXPECT_GT(lastLevel, firstLevel) << "the bosses' experience raised no hero's level";
}
