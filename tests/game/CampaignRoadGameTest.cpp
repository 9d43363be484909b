// The campaign's pressed road played in process as a player starts it, from the start
// screen, one frame of its script at a time: every boss of the keep's wings falls, each
// wing's count of fallen bosses reaches four, the road passes its zones, the tower's way
// out and the fen's open the world map, which travels from the fen to the tower, the party's
// heroes gain levels on the way, and the tower's last boss ends the campaign: its closing
// movie, the end credits, the landing loaded after them and the main menu at the end. On the
// way the zones' scripts set the scene: the landing's cinematic holds both sides' fire and
// the hero switch, the hall and the crypt light the party and their bosses their own way;
// after the last boss the controls rest, the HUD steps aside and the camera swings round to
// the leader, and the won campaign is remembered, which changes the landing's music.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "ai/Ai.h"
#include "Engine/Sound/GameSound.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "core/MathUtils.h"
#include "game/camera/Camera.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/RoadPlay.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/hud/Hud.h"
#include "app/TextPanePool.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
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
    // The landing's cinematic: whether both sides held their fire and the hero switch was
    // locked while it played, and whether all three were given back after it.
    bool cinematic = false, heldDuring = true, releasedAfter = false;
    // The wings' lights: the party light's radius scale and the boss light's colour seen in
    // the hall and in the crypt.
    float hallRadius = 0.0f, cryptRadius = 10.0f;
    CGame::SColor hallBoss = {}, cryptBoss = {};
    // The music the landing plays on the way out and after the end credits; whether the
    // controls rested after the last boss fell, before the closing movie.
    int32_t stageMusic = -1, endMusic = -1;
    bool restedAfterLastBoss = false, remembered = false;
    // While the controls rest after the last boss: whether the HUD stepped aside, and how far
    // the camera stood from the leader at the rest's end; whether the HUD and the camera's
    // follow came back for the landing after the credits.
    bool hudAsideAtRest = false, hudBackAtLanding = true;
    float restEyeDistance = 0.0f;
    const CGame& game = GetGameObject();
    const CAi& ai = GetAiSystem();
    const auto look = [&](uint32_t)
    {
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
        if (bosses.m_fell.count("keep_zarquil_1") && !outro && !GetMenuMgr().IsAnyMenuActive())
        {
            restedAfterLastBoss = restedAfterLastBoss || GetGameObject().LogEntities(0);
            hudAsideAtRest = hudAsideAtRest || GetHud().GetFlag6();
            const CActor* leader = GetActor(GetPlayerActor(0));
            if (const SVec3* eye = GetCamera().GetEye(); eye && leader)
                restEyeDistance = VecLength(VecOps::Sub(*eye, leader->GetOrigin()));
        }
        if (landing && GetMap().IsZoneActive()) hudBackAtLanding = hudBackAtLanding && !GetHud().GetFlag6();
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        zones.insert(zone);
        if (zone == "demo_zone2" && !credits)
        {
            const bool held = ai.GetHeroNoTarget() && ai.GetEnemiesNoTarget() && game.IsHandOverLocked();
            if (GetHud().IsCinematic())
            {
                cinematic = true;
                heldDuring = heldDuring && held;
            }
            else if (cinematic && !releasedAfter)
                releasedAfter = !ai.GetHeroNoTarget() && !ai.GetEnemiesNoTarget() && !game.IsHandOverLocked();
            if (GetGameSound().GetOverrideTrack() != -1) stageMusic = GetGameSound().GetOverrideTrack();
        }
        remembered = remembered || (landing && game.GetEpilogue(1));
        if (landing && GetGameSound().GetOverrideTrack() != -1) endMusic = GetGameSound().GetOverrideTrack();
        if (zone == "demo_keep_hall")
        {
            hallRadius = std::max(hallRadius, game.GetPartyLightRadiusScale());
            hallBoss = game.GetBossPartyLightColor();
        }
        if (zone == "demo_keep_crypt")
        {
            cryptRadius = std::min(cryptRadius, game.GetPartyLightRadiusScale());
            cryptBoss = game.GetBossPartyLightColor();
        }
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
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "campaign_full.txt", look));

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

    EXPECT_TRUE(cinematic) << "the landing played no cinematic";
    EXPECT_TRUE(heldDuring) << "a side took aim or the hero switch was free during the landing's cinematic";
    EXPECT_TRUE(releasedAfter) << "the landing's cinematic kept the fire held or the hero switch locked";
    EXPECT_NEAR(hallRadius, 1.2f, 0.01f) << "the hall's party light";
    EXPECT_NEAR(cryptRadius, 0.8f, 0.01f) << "the crypt's party light";
    EXPECT_NEAR(hallBoss.g, 0.6f, 0.01f) << "the hall's boss light";
    EXPECT_NEAR(cryptBoss.b, 1.0f, 0.01f) << "the crypt's boss light";
    EXPECT_NEAR(cryptBoss.r, 0.45f, 0.01f) << "the crypt's boss light";
    EXPECT_TRUE(restedAfterLastBoss) << "the controls did not rest after the last boss fell";
    EXPECT_TRUE(hudAsideAtRest) << "the HUD stayed while the controls rested after the last boss";
    EXPECT_NEAR(restEyeDistance, 260.0f, 40.0f) << "the camera did not swing round to the leader";
    EXPECT_TRUE(hudBackAtLanding) << "the HUD stayed hidden after the credits";
    EXPECT_NE(GetCamera().GetMode(), 10) << "the camera kept the script's focus after the credits";
    EXPECT_TRUE(remembered) << "the campaign's end is not remembered";
    EXPECT_TRUE(GetOptions().GetStoredEpilogue() & (1u << 1)) << "the options do not keep the won campaign";
    EXPECT_NE(stageMusic, -1) << "the landing played no music of its own";
    EXPECT_NE(endMusic, -1) << "the landing after the credits played no music of its own";
    EXPECT_NE(endMusic, stageMusic) << "the won campaign's landing plays the stage's theme";
}

// The campaign's pressed road (campaign.txt) through the stage: the guard's parley lets
// Brannoc, whom the road leads there, give his name; while the stage's cut scene plays no blow lands
// and no hero is switched, the camera's view narrows on the marker, and
// all of it is given back, the view widened again for the landing after the stage.
TEST_F(CampaignRoadGameTest, TheStagesParleyAndCutSceneSetTheScene)
{
    bool scene = false, lockedDuring = true, releasedAfter = false, stage = false, landingAfter = false;
    float narrowest = 180.0f, fovBefore = 0.0f, fovAtLanding = 0.0f;
    // Whether the guard's parley let Brannoc, whom the road leads there, give his name.
    bool offered = false;
    const auto look = [&](uint32_t)
    {
        const std::string zone = PlayingZone();
        if (zone.empty()) return;
        const bool locked = GetMap().IsCombatLocked() && GetGameObject().IsHandOverLocked();
        if (zone == "demo_stage" && GetConversationSystem().IsActive())
            if (const CTextPane* pane = GetConversationSystem().GetResponsePane())
                offered = offered || std::string(pane->m_sText.c_str()).find("I am Brannoc the Grey") != std::string::npos;
        if (zone == "demo_stage")
        {
            if (!stage) fovBefore = GetCamera().GetFOV();
            stage = true;
            if (GetHud().IsCutScene())
            {
                scene = true;
                lockedDuring = lockedDuring && locked;
            }
            else if (scene && !releasedAfter)
                releasedAfter = !GetMap().IsCombatLocked() && !GetGameObject().IsHandOverLocked();
            narrowest = std::min(narrowest, GetCamera().GetFOV());
        }
        else if (stage && zone == "demo_zone2")
        {
            landingAfter = true;
            fovAtLanding = GetCamera().GetFOV();
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "campaign.txt", look));
    EXPECT_TRUE(offered) << "the guard's parley let the led Brannoc give no name";
    ASSERT_TRUE(scene) << "the stage played no cut scene";
    EXPECT_TRUE(lockedDuring) << "a blow could land or a hero be switched during the stage's cut scene";
    EXPECT_TRUE(releasedAfter) << "the stage's cut scene kept combat or the hero switch locked";
    EXPECT_NEAR(narrowest, 50.0f, 1.0f) << "the stage's cut scene did not narrow the view";
    ASSERT_TRUE(landingAfter) << "the road never came back to the landing";
    EXPECT_NEAR(fovAtLanding, fovBefore, 0.5f) << "the landing kept the stage's narrowed view";
}
