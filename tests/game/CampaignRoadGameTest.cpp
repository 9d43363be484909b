// The campaign's pressed road played in process as a player starts it, from the start
// screen, one frame of its script at a time: every boss of the keep's wings falls, each
// wing's count of fallen bosses reaches four, the road passes its zones, the tower's way
// out and the fen's open the world map, which travels from the fen to the tower, the party's
// heroes gain levels on the way, and the tower's last boss ends the campaign: its closing
// movie, the end credits, the landing loaded after them and the main menu at the end.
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
#include "game/RoadPlay.h"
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
    uint32_t frames = 0;
    std::string why;
    ASSERT_TRUE(LoadRoad("campaign_full.txt", script, frames, &why)) << why;

    // Each wing's count of fallen bosses, as the most seen while the party stands in it.
    const std::map<std::string, const char*> counters = {{"demo_keep", "keep_bosses"},
                                                         {"demo_keep_hall", "hall_bosses"},
                                                         {"demo_keep_crypt", "crypt_bosses"},
                                                         {"demo_keep_tower", "tower_bosses"}};
    std::map<std::string, int32_t> fallenCount;
    std::set<std::string> zones;
    SFallWatch bosses;
    int32_t firstLevel = 0, lastLevel = 0;
    bool worldMap = false, mapInFen = false, travelled = false;
    // The campaign's end, in its order: the closing movie after the last boss, the credits
    // after the movie, the landing after the credits.
    bool outro = false, credits = false, landing = false;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(script.apply(frame, *input)) << script.getError();
        ASSERT_TRUE(Frame());
        outro = outro || (bosses.m_fell.count("keep_zarquil_1") && GetMenuMgr().IsLiveMenu("movie"));
        credits = credits || (outro && GetMenuMgr().IsLiveMenu("endgame_credits"));
        landing = landing || (credits && GetMap().IsZoneActive() &&
                              std::string(GetMap().GetCurrentZoneName()) == "demo_zone2");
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
        // The bosses are spawned as "keep_<name>_1".
        bosses.Look("keep_");
        if (GetGameObject().GetHeroCount() > 0)
        {
            lastLevel = HighestHeroLevel();
            if (firstLevel == 0) firstLevel = lastLevel;
        }
    }

    for (const char* zone : {"demo_zone", "demo_zone2", "demo_fen", "demo_keep", "demo_keep_hall",
                             "demo_keep_crypt", "demo_keep_tower"})
        EXPECT_TRUE(zones.count(zone)) << "the road never reached " << zone;
    const char* const names[] = {"brasko",  "krogath", "skellow",   "sylquine", "vesk",   "haldrun",
                                 "nhollow", "umbrath", "ghorrat",   "thessiq",  "durmak", "quellan",
                                 "orrisa",  "vantrok", "jevvetbot", "zarquil"};
    for (const char* boss : names)
    {
        const std::string name = std::string("keep_") + boss + "_1";
        EXPECT_TRUE(bosses.m_woke.count(name)) << name << " never woke";
        EXPECT_TRUE(bosses.m_fell.count(name)) << name << " never fell";
    }
    for (const char* zone : {"demo_keep", "demo_keep_hall", "demo_keep_crypt", "demo_keep_tower"})
        EXPECT_EQ(fallenCount[zone], 4) << "the fallen bosses counted in " << zone;
    EXPECT_TRUE(worldMap) << "the tower's way out opened no world map";
    EXPECT_TRUE(mapInFen) << "the fen's way out opened no world map";
    EXPECT_TRUE(travelled) << "the world map travelled nowhere from the fen";
    EXPECT_GT(lastLevel, firstLevel) << "the bosses' experience raised no hero's level";
    EXPECT_TRUE(outro) << "the last boss's fall played no closing movie";
    EXPECT_TRUE(credits) << "the end credits never followed the closing movie";
    EXPECT_TRUE(landing) << "the end credits loaded no final zone";
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("main")) << "the road ends at " << GetMenuMgr().GetLiveMenuName();
}
