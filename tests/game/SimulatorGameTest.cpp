// Simulator courses in the headless game: the script call "loadSim" loads the training
// yard and begins the course, the heroes stand at the start markers, the course clock
// runs and the spawners bring enemies at the spawn markers; a fixed-hero course played
// alone begins at once; and the game's rules follow a running course.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "core/UIHandler.h"
#include "entities/World.h"
#include "entities/kinds/PlayerStart.h"
#include "app/engine/InputContext.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorWorld.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int32_t kSignalAccept = 5;

class SimulatorGameTest : public GameTest
{
  protected:
    // Runs frames until the training yard plays with its course begun (at most ten game
    // seconds); false when it does not.
    bool UntilCourseRuns()
    {
        const float until = GameSeconds() + 10.0f;
        while (GameSeconds() < until)
        {
            if (!Frame()) return false;
            CSimulator& sim = GetSimulator();
            if (std::strcmp(GetMap().GetZoneName(), "demo_sim_arena") == 0 && sim.IsCourseActive() &&
                !sim.IsCoursePending() && (sim.GetFlags() & CSimulator::kBegun))
                return AcceptObjectives();
        }
        return false;
    }
    // The course's objectives open in a popup as it begins: the player accepts them with
    // pad 0's accept button.
    bool AcceptObjectives()
    {
        CPopupDialog& popup = GetPopupDialog();
        const char* objective = GetSimulator().GetObjectiveText();
        for (int32_t frames = 0; frames < 240; ++frames)
        {
            if (popup.IsOpen() && std::strcmp(popup.GetText(), objective) == 0) break;
            if (!Frame()) return false;
        }
        if (!popup.IsOpen() || std::strcmp(popup.GetText(), objective) != 0) return true;
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
        if (!pad) return false;
        pad->setSignal(kSignalAccept, 1.0f);
        const bool pressed = Frame() && Frame();
        pad->setSignal(kSignalAccept, 0.0f);
        return pressed && Frame() && !popup.IsOpen();
    }
    // The positions of the yard's markers with an id in [low, high].
    static std::vector<SVec3> Markers(int32_t low, int32_t high)
    {
        std::vector<SVec3> out;
        IWorld* world = GetWorld();
        for (int32_t i = world->NextInUse(0); i < CWorld::kSlots; i = world->NextInUse(i + 1))
            if (CPlayerStartEntity* start = AsPlayerStart(world->GetEntityByIndex(i)))
                if (start->GetSlot() >= low && start->GetSlot() <= high) out.push_back(start->GetOrigin());
        return out;
    }
    static float NearestXY(const SVec3& at, const std::vector<SVec3>& points)
    {
        float best = 1e9f;
        for (const SVec3& p : points)
            best = std::fmin(best, std::hypot(at.x - p.x, at.y - p.y));
        return best;
    }
};
} // namespace

TEST_F(SimulatorGameTest, LoadSimLoadsTheYardAndItsSpawnersBringEnemiesAtTheSpawnPoints)
{
    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    EXPECT_EQ(sim.GetCurrentCourseIndex(), 0);
    EXPECT_STREQ(sim.GetLastMapLine(), "loadmap demo_sim_arena");
    EXPECT_STREQ(sim.GetLastPackage(), "generated/simulations/grunt_rush");
    // The heroes stand at the start markers, and the course clock shows its limit.
    const std::vector<SVec3> starts = Markers(0, 4);
    ASSERT_EQ(starts.size(), 5u);
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    ASSERT_GT(count, 0);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_LT(NearestXY(GetActor(heroes[i])->GetOrigin(), starts), 5.0f) << i;
    EXPECT_TRUE(GetGameObject().IsMissionTimerRunning());
    float remaining = 0.0f, warning = 0.0f;
    GetGameObject().GetMissionTimer(&remaining, &warning, nullptr);
    EXPECT_NEAR(warning, 0.15f * 90.0f, 0.01f);
    EXPECT_EQ(sim.GetCourseState().m_spawnPoints.m_iCount, 7);
    // The scout that must fall is named as the player knows it.
    EXPECT_NE(std::string(sim.GetObjectiveText()).find("Defeat Grub Scout"), std::string::npos)
        << sim.GetObjectiveText();
    bool scoutLine = false;
    for (int32_t i = 0; i < 6; ++i)
        scoutLine = scoutLine || (sim.GetObjectiveLine(i) && std::string(sim.GetObjectiveLine(i)).rfind("Grub Scout", 0) == 0);
    EXPECT_TRUE(scoutLine);

    // Within a few seconds enemies come up at the spawn markers.
    EXPECT_EQ(CountLivingEnemies(), 0);
    const std::vector<SVec3> spawns = Markers(5, 28);
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 5.0f));
    EXPECT_GE(CountLivingEnemies(), 2);
    int32_t seen = 0;
    for (const SSimulatorSpawner& s : sim.GetCourseState().m_aSpawners)
    {
        const CActor* a = GetActor(s.m_uLiveEntity);
        if (!a) continue;
        ++seen;
        EXPECT_GE(s.m_uSpawned, 1);
        EXPECT_LT(NearestXY(a->GetOrigin(), spawns), 200.0f);
        EXPECT_EQ(a->GetTeam(), int32_t(kFlagTeamEnemy));
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(SimulatorGameTest, AFixedHeroCourseForOnePlayerBeginsAtOnceAndCountsItsWardStones)
{
    ASSERT_TRUE(Exec("runscript loadSim(1,0,0)"));
    // A hero course loads with the plain line whatever its argument.
    EXPECT_STREQ(GetSimulator().GetLastMapLine(), "loadmap demo_sim_arena");
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    EXPECT_FALSE(sim.IsHeroChoiceOffered());
    EXPECT_TRUE(sim.HasCourseHero());
    EXPECT_TRUE(sim.IsHeroCourse());
    // A "protectlimit" of 65535 becomes the number of ward stones found, in name order.
    const SSimulatorCourseState& s = sim.GetCourseState();
    EXPECT_EQ(s.m_uProtectLimit, 3);
    ASSERT_EQ(s.m_protect.m_iCount, 3);
    const char* const order[] = {"sim_ward", "sim_ward0", "sim_ward1"};
    for (int32_t i = 0; i < 3; ++i)
    {
        const CEntity* e = GetEntity(s.m_protect.m_auItems[i]);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->GetName().c_str(), order[i]);
        EXPECT_EQ(e->GetTeam(), int32_t(kFlagTeamHero));
    }
    // The other lists are not asked for: their entities are activated and not kept.
    EXPECT_EQ(s.m_danger.m_iCount, 0);
    EXPECT_EQ(s.m_destroy.m_iCount, 0);
    // The slotted scout came at once at its own marker.
    bool slotted = false;
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
        if (s.m_aSpawners[i].m_uSlot == 7)
        {
            slotted = true;
            EXPECT_NE(GetActor(s.m_aSpawners[i].m_uLiveEntity), nullptr);
            EXPECT_EQ(*sim.GetSpawnerEntityBySlot(7), s.m_aSpawners[i].m_uLiveEntity);
        }
    EXPECT_TRUE(slotted);
}

TEST_F(SimulatorGameTest, ACourseBossAndACourseZoneFollowTheCourseAndReadingASaveEndsIt)
{
    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    // The zone load of a course loads its package.
    EXPECT_STREQ(sim.GetLastPackage(), "generated/simulations/grunt_rush");
    EXPECT_TRUE(sim.WasPackageLoaded());

    // The comic mission's boss: level, health and energy follow its boost and scale.
    SCharacterRecord* warden = GetCharacters().GetRecordByName("ash_warden", -1);
    ASSERT_NE(warden, nullptr);
    sim.DeactivateForTest();
    const uint16_t level = warden->GetEffectiveLevel();
    const float health = warden->ComputeMaxHealth(false, nullptr, nullptr);
    const float energy = warden->ComputeMaxEnergy(false, nullptr, nullptr);
    EXPECT_EQ(sim.GetBossLevelBoost(), 1);
    sim.ActivateCourseForTest(2, nullptr);
    EXPECT_EQ(warden->GetEffectiveLevel(), level + 3);
    const float boostedHealth = warden->ComputeMaxHealth(false, nullptr, nullptr);
    EXPECT_GT(boostedHealth, health * 1.5f);
    EXPECT_GT(warden->ComputeMaxEnergy(false, nullptr, nullptr), energy);
    EXPECT_FLOAT_EQ(sim.GetBossDamageScale(), 1.5f);
    EXPECT_FLOAT_EQ(sim.GetXPScale(), 0.0f);
    EXPECT_TRUE(sim.IsFreePowerCourse());
    EXPECT_FALSE(sim.CanThrow());

    // Reading a saved game ends a running course.
    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());
    ASSERT_TRUE(sim.IsCourseActive());
    ASSERT_TRUE(saved.Read());
    EXPECT_FALSE(sim.IsCourseActive());
    EXPECT_FALSE(sim.IsRestarting());
    EXPECT_FALSE(sim.IsMapLoadIssued());
}

TEST_F(SimulatorGameTest, TheRunningCourseHoldsItsClockCountsDangerPacesItsSpawnersAndShowsItsPoints)
{
    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    SSimulatorCourseState& s = sim.GetCourseState();
    CGame& game = GetGameObject();

    // A popup that holds the game stops the game clock, and the course clock with it: the
    // time left is the same after 10 s of it.
    const int32_t left = sim.GetTimeLeft();
    const float gameBefore = game.GetGameTime();
    GetPopupDialog().ShowTimed("Hold on", -1.0f, 0, false);
    const float heldFrom = GameSeconds();
    ASSERT_TRUE(RunUntil(heldFrom + 10.0f));
    GetPopupDialog().CloseAll();
    ASSERT_TRUE(Frame());
    EXPECT_LT(game.GetGameTime() - gameBefore, 0.1f);
    EXPECT_LE(left - sim.GetTimeLeft(), 1);
    // A control lock that holds every player for 10 s while the game clock runs moves
    // the start time 10 s later.
    const float startBefore = sim.GetStartTime();
    const float lockedFrom = game.GetGameTime();
    game.LockControls(10.0f, -1);
    while (game.GetGameTime() < lockedFrom + 10.5f)
        ASSERT_TRUE(Frame());
    EXPECT_NEAR(sim.GetStartTime() - startBefore, 10.0f, 0.05f);
    EXPECT_NEAR(float(sim.GetTimeLeft() - left), 0.0f, 1.0f);

    // Two active danger entities add 0.002 to the danger time a frame.
    uint32_t heroes[CGame::kPlayers];
    ASSERT_GE(game.GetHeroes(heroes, -1), 2);
    s.m_fDangerLimit = 100.0f;
    s.m_danger.m_iCount = 2;
    for (int32_t i = 0; i < 2; ++i)
    {
        CEntity* e = GetEntity(heroes[i]);
        SEntityFlags flags = e->GetFlags();
        flags.Set(CSimulator::kDangerActiveFlag);
        e->SetFlagWords(flags);
        s.m_danger.m_auItems[i] = heroes[i];
    }
    const float danger = s.m_fDangerTime;
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(s.m_fDangerTime - danger, 0.002f, 1e-5f);
    EXPECT_NEAR(sim.GetDangerFraction(), s.m_fDangerTime / 100.0f, 1e-6f);
    s.m_fDangerLimit = 0.0f;
    s.m_danger.m_iCount = 0;

    // The grunts' spawner ("count" 3) stops after three characters although all three
    // died; the scouts' ("canhavemultiple" false) spawns again only once its scout died.
    SSimulatorSpawner* grunts = nullptr;
    SSimulatorSpawner* scouts = nullptr;
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
        (s.m_aSpawners[i].m_uCount == 3 && !(s.m_aSpawners[i].m_uFlags & SSimulatorSpawner::kSingle)
             ? grunts
             : scouts) = &s.m_aSpawners[i];
    ASSERT_TRUE(grunts && scouts);
    uint32_t lastScout = scouts->m_uLiveEntity;
    uint8_t scoutsSpawned = scouts->m_uSpawned;
    const float until = GameSeconds() + 30.0f;
    int32_t scoutWaves = 0;
    while (GameSeconds() < until)
    {
        ASSERT_TRUE(Frame());
        if (scouts->m_uSpawned != scoutsSpawned)
        {
            const CActor* previous = GetActor(lastScout);
            EXPECT_TRUE(!previous || previous->IsDead()) << "a scout came while the last one lived";
            scoutsSpawned = scouts->m_uSpawned;
            lastScout = scouts->m_uLiveEntity;
            ++scoutWaves;
        }
        EXPECT_LE(grunts->m_uSpawned, 3);
        // Every third second the living course enemies fall.
        if (int32_t(GameSeconds() * 120.0f) % 360 == 0)
            for (SSimulatorSpawner* sp : {grunts, scouts})
                if (CActor* a = GetActor(sp->m_uLiveEntity); a && !a->IsDead()) a->Kill();
    }
    EXPECT_EQ(grunts->m_uSpawned, 3);
    EXPECT_GE(scoutWaves, 2);

    // The shown points approach a jump of +1000 at 5000 a second, never slower than 25.
    sim.SetPoints(1000);
    s.m_fShownPoints = 0.0f;
    ASSERT_TRUE(Frame());
    const float dt = game.GetFrameTime();
    EXPECT_NEAR(s.m_fShownPoints, dt * 5000.0f, 0.01f);
    s.m_fShownPoints = 999.0f;
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(s.m_fShownPoints, 999.0f + dt * 25.0f, 0.001f);
    s.m_fShownPoints = 999.99f;
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(s.m_fShownPoints, 1000.0f);
}

TEST_F(SimulatorGameTest, InAComicMissionTheSpawnTimersStandWhileItsHeroIsBelowHalfHealth)
{
    ASSERT_TRUE(Exec("runscript loadSim(2,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    ASSERT_TRUE(sim.IsComicMission());
    ASSERT_NE(sim.GetHeroName(), nullptr);
    EXPECT_STREQ(sim.GetHeroName(), "tavi");
    CActor* hero = CSimulatorWorld::FindHeroByCharacter(sim.GetCurrentCourse()->m_uHero);
    ASSERT_NE(hero, nullptr);
    // The villain came at its slot at once, invulnerable while its conversation waits.
    SSimulatorCourseState& s = sim.GetCourseState();
    ASSERT_NE(s.m_pVillain, nullptr);
    EXPECT_NE(GetActor(s.m_pVillain->m_uLiveEntity), nullptr);
    EXPECT_STREQ(sim.GetVillainName(), "ash_warden");
    // A spawner with a spawn time waits as long as the hero is below half health.
    SSimulatorSpawner* grunts = nullptr;
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
        if (s.m_aSpawners[i].m_uSlot == 255) grunts = &s.m_aSpawners[i];
    ASSERT_NE(grunts, nullptr);
    hero->SetHealth(hero->GetMaxHealth() * 0.4f);
    grunts->m_fSpawnTime = GameSeconds() + 0.5f;
    const float lead = grunts->m_fSpawnTime - GameSeconds();
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_NEAR(grunts->m_fSpawnTime - GameSeconds(), lead, 0.02f);
    EXPECT_EQ(grunts->m_uSpawned, 0);
    hero->SetHealth(hero->GetMaxHealth());
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_EQ(grunts->m_uSpawned, 1);

    // The villain encounter: the player's hero within 180 units of the waiting villain,
    // in clear view, takes the villain's conversation and its invulnerability away.
    CActor* waiting = GetActor(s.m_pVillain->m_uLiveEntity);
    ASSERT_NE(waiting, nullptr);
    ASSERT_FALSE(s.m_villainConversation.empty());
    EXPECT_TRUE(waiting->IsInvulnerable());
    ASSERT_FALSE(hero->IsAiControlled());
    const SVec3 at = waiting->GetOrigin();
    hero->TeleportTo({at.x, at.y - 120.0f, at.z}, hero->GetAngles());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(s.m_villainConversation.empty());
    EXPECT_FALSE(waiting->IsInvulnerable());
    EXPECT_STREQ(GetConversationSystem().GetLastStarted(), "warden_taunt");
    EXPECT_EQ(GetConversationSystem().GetLastStartedActivator(), hero->GetHandle());
    EXPECT_EQ(GetConversationSystem().GetLastStartedOwner(), waiting->GetHandle());
    // The taunt's file is there: the conversation runs until the hero answers.
    EXPECT_TRUE(GetConversationSystem().IsActive());
    GetConversationSystem().EndConversation();

    // The course's infinite energy: every actor reports its maximum, and a hero's power
    // costs nothing.
    EXPECT_TRUE(sim.IsInfiniteEnergyOn());
    hero->SetEnergy(0.0f);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), hero->GetMaxEnergy());
    hero->SetEnergy(hero->GetMaxEnergy());
    hero->ApplyEnergyCost(10.0f);
    EXPECT_FLOAT_EQ(hero->CPhysicalEntity::GetEnergy(), hero->GetMaxEnergy());
    // The zone's level does not apply in a course.
    int32_t level = 7;
    EXPECT_EQ(GetMap().GetEffectiveLevel(&level), -1);
    EXPECT_EQ(level, -1);
    // A fall during a course is never survived, not even by an undying actor.
    CActor* villain = GetActor(s.m_pVillain->m_uLiveEntity);
    ASSERT_NE(villain, nullptr);
    villain->SetInvulnerable(0.0f);
    villain->SetUndyingFlag(true);
    villain->KillByFall();
    EXPECT_TRUE(villain->IsDead());
    // Leaving the course hands the energy back to its owners.
    sim.EndCourse();
    EXPECT_FALSE(sim.IsInfiniteEnergyOn());
    hero->SetEnergy(0.0f);
    EXPECT_FLOAT_EQ(hero->GetEnergy(), 0.0f);
    EXPECT_GE(GetMap().GetEffectiveLevel(&level), 0);
}

// The warden's grunts come only after the warden has fallen: the course's first update gives
// them no spawn time while their death trigger holds them back, and the warden's fall (its
// deathtargets run the yard's script) wins the comic mission; chosen from the course list, it
// goes back to that list when it is left.
TEST_F(SimulatorGameTest, ASpawnerHeldByItsDeathTriggerWaitsForItFromTheFirstUpdate)
{
    ASSERT_TRUE(Exec("runscript loadSim(2,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    SSimulatorCourseState& s = sim.GetCourseState();
    SSimulatorSpawner* grunts = nullptr;
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
        if (s.m_aSpawners[i].m_iDeathTriggerCount > 0) grunts = &s.m_aSpawners[i];
    ASSERT_NE(grunts, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 6.0f));
    EXPECT_EQ(grunts->m_uSpawned, 0);
    EXPECT_EQ(grunts->m_fSpawnTime, 0.0f);

    ASSERT_NE(s.m_pVillain, nullptr);
    CActor* villain = GetActor(s.m_pVillain->m_uLiveEntity);
    ASSERT_NE(villain, nullptr);
    EXPECT_FALSE(sim.CheckCourseWon());
    villain->SetInvulnerable(0.0f);
    villain->KillByFall();
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_TRUE(sim.CheckCourseWon());
    // Chosen in the training room (not set up from the campaign), the mission's summary
    // answered with leave goes back to the course list in the yard.
    ASSERT_FALSE(sim.GetSetupFlag());
    ASSERT_TRUE(Exec("simsummaryresponse 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "sparhall");
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_sim_arena");
}

TEST_F(SimulatorGameTest, APartyOfTwoGivesTwoHeroPicksAndTheOtherPlayersNone)
{
    // At the main menu no player has a hero yet; only two characters are unlocked.
    CCharacters& table = GetCharacters();
    CGame& game = GetGameObject();
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
        game.ChangeActivatingHero(p, handle_str<0>());
    while (table.GetUnlockedCount() > 2)
        table.LockCharacter(table.GetUnlocked(table.GetUnlockedCount() - 1));
    ASSERT_EQ(table.GetUnlockedCount(), 2);
    CSimulator& sim = GetSimulator();
    sim.SetupCourse(0, 0, false);
    EXPECT_EQ(sim.GetLastPickCount(), 2);
    EXPECT_STREQ(sim.GetLastMapLine(),
                 "settarnwingparms FALSE demo_sim_arena FALSE TRUE FALSE; opencharactersmenu");
    EXPECT_FALSE(game.GetPlayerCharacter(0).empty());
    EXPECT_FALSE(game.GetPlayerCharacter(1).empty());
    EXPECT_NE(game.GetPlayerCharacter(0), game.GetPlayerCharacter(1));
    EXPECT_TRUE(game.GetPlayerCharacter(2).empty());
    EXPECT_TRUE(game.GetPlayerCharacter(3).empty());
}

TEST_F(SimulatorGameTest, TheTrainingRoomModeAndTheAwardsAreUserInterfaceVariables)
{
    CSimulator& sim = GetSimulator();
    // The demo's data: twelve visible arenas (the one for another platform takes no slot),
    // thirty-five courses in file order.
    EXPECT_EQ(sim.GetArenaCount(), 12);
    ASSERT_EQ(sim.GetCourseCount(), 35);
    EXPECT_EQ(sim.FindCourseByName(handle_str<0>("warden_challenge")), 2);
    IUIHandler& ui = GetUIHandler();
    SUIVarValue value;
    value.m_iValue = 3;
    value.m_uFlags = SUIVarValue::kInteger;
    ui.Set("sparhallmode", kUIVarSet, value);
    EXPECT_EQ(sim.GetSparhallMode(), 3u);
    SUIVarValue read;
    ui.Get("sparhallmode", read);
    EXPECT_EQ(read.m_iValue, 3);
    // Without an integer the setter toggles the mode.
    SUIVarValue toggle;
    toggle.m_uFlags = SUIVarValue::kText;
    ui.Set("sparhallmode", kUIVarSet, toggle);
    EXPECT_EQ(sim.GetSparhallMode(), 0u);
    ui.Set("sparhallmode", kUIVarSet, toggle);
    EXPECT_EQ(sim.GetSparhallMode(), 1u);
    sim.GetCourseState().m_awards.assign("Gold: Grunt Rush");
    SUIVarValue awards;
    ui.Get("simawards", awards);
    EXPECT_STREQ(awards.m_text.c_str(), "Gold: Grunt Rush");
}

TEST_F(SimulatorGameTest, TheYardIsNotRememberedWhenItsCourseIsLeft)
{
    ASSERT_TRUE(Exec("runscript loadSim(0,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    EXPECT_TRUE(sim.IsZoneStateSkipped());
    // The training menu leaves the course, and the party goes back to the causeway.
    sim.EndCourse();
    ASSERT_TRUE(Exec("loadextraction demo_zone"));
    ASSERT_TRUE(Frame());
    CMap& map = GetMap();
    EXPECT_STREQ(map.GetCurrentZoneName(), "demo_zone");
    EXPECT_FALSE(map.HasZoneState("demo_sim_arena"));
    EXPECT_FALSE(sim.IsZoneStateSkipped());
    // A zone left outside a course is remembered again.
    ASSERT_TRUE(Exec("loadextraction demo_zone2"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(map.HasZoneState("demo_zone"));
}

TEST_F(SimulatorGameTest, ACourseWonByItsScriptEarnsItsTiersShowsItsResultsAndIsSaved)
{
    ASSERT_TRUE(Exec("runscript loadSim(2,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    SSimulatorCourse& course = *sim.GetCourse(2);
    const CActor* hero = CSimulatorWorld::FindHeroByCharacter(course.m_uHero);
    ASSERT_NE(hero, nullptr);
    const int32_t player =
        hero->GetPlayerIndex() >= 0 && hero->GetPlayerIndex() <= 3 ? hero->GetPlayerIndex() : 0;
    const uint32_t money = GetInventorySystem().GetMoney(uint32_t(player));
    // The limits alone do not win a course with an external objective.
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_FALSE(sim.CheckCourseWon());

    ASSERT_TRUE(Exec("runscript setSparhallSuccess()"));
    for (int32_t frames = 0; frames < 120 && !sim.CheckCourseWon(); ++frames)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(sim.CheckCourseWon());
    EXPECT_NE(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_NE(course.m_aRewards[0].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_NE(course.m_aRewards[1].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(course.m_aRewards[2].m_uFlags & SSimulatorReward::kEarned, 0) << "its score is not reached";
    EXPECT_EQ(GetInventorySystem().GetMoney(uint32_t(player)), money + 75) << "bronze pays the hero's player";
    EXPECT_NE(std::strstr(sim.GetCourseState().m_awards.c_str(), "Course complete!"), nullptr);
    // The end sequence builds the results as it asks for the summary.
    for (int32_t frames = 0; frames < 600 && sim.GetCourseState().m_results.empty(); ++frames)
        ASSERT_TRUE(Frame());
    EXPECT_NE(std::strstr(sim.GetCourseState().m_results.c_str(), "Total score"), nullptr);

    // A save keeps the completed bit and the earned tiers.
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity);
    CSaveGameStream out;
    out.BeginWrite(buffer.data(), int32_t(buffer.size()));
    ASSERT_TRUE(GetGameObject().WriteSaveGame(out));
    const std::string bytes(buffer.begin(), buffer.begin() + out.GetUsed());
    EXPECT_NE(bytes.find("[SIMULATOR: COURSES]"), std::string::npos);
    EXPECT_NE(bytes.find("[SIMULATOR: END]"), std::string::npos);
    sim.ResetProgress();
    EXPECT_EQ(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    CSaveGameStream in;
    in.BeginRead(buffer.data(), out.GetUsed() + 1);
    ASSERT_TRUE(GetGameObject().ReadSaveGame(in, 0, false));
    EXPECT_NE(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_NE(course.m_aRewards[0].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_NE(course.m_aRewards[1].m_uFlags & SSimulatorReward::kEarned, 0);
}

TEST_F(SimulatorGameTest, AGoldTierRaisesTheCourseHerosTrait)
{
    ASSERT_TRUE(Exec("runscript loadSim(2,1,0)"));
    ASSERT_TRUE(UntilCourseRuns());
    CSimulator& sim = GetSimulator();
    const SSimulatorCourse& course = *sim.GetCurrentCourse();
    SCharacterRecord* hero = GetCharacters().GetRecord(int16_t(course.m_uHero));
    ASSERT_NE(hero, nullptr);
    const uint32_t focus = hero->m_attributes.GetAttribute(2);
    // Gold asks for a total of 100000.
    sim.SetPoints(200000);
    sim.SetSucceeded();
    for (int32_t frames = 0; frames < 120 && !sim.CheckCourseWon(); ++frames)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(sim.CheckCourseWon());
    EXPECT_NE(course.m_aRewards[2].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(hero->m_attributes.GetAttribute(2), focus + 1) << "focus, the gold tier's trait";
}

// Each drill of the demo counts one objective: begun from the yard, it sets that limit and
// names it in the objectives the player accepts.
TEST_F(SimulatorGameTest, EachObjectiveDrillOfTheDemoBeginsWithItsObjective)
{
    struct SDrill
    {
        const char* m_pName;
        uint16_t SSimulatorCourseState::*m_pLimit; // null: a float limit (the danger's)
        float SSimulatorCourseState::*m_pSeconds;
        const char* m_pNamed; // a word the objective text holds, "" for none
    };
    const SDrill drills[] = {
        {"first_blow_drill", &SSimulatorCourseState::m_uExecuteLimit, nullptr, "First Blow"},
        {"blows_that_land", &SSimulatorCourseState::m_uConnectLimit, nullptr, "First Blow"},
        {"brazier_heat", nullptr, &SSimulatorCourseState::m_fDangerLimit, ""},
        {"post_breaker", &SSimulatorCourseState::m_uDestroyLimit, nullptr, ""},
        {"combo_yard", &SSimulatorCourseState::m_uComboLimit, nullptr, ""},
        {"panic_yard", &SSimulatorCourseState::m_uPanicLimit, nullptr, ""},
    };
    std::vector<std::string> objectives;
    for (const SDrill& drill : drills)
    {
        SCOPED_TRACE(drill.m_pName);
        CSimulator& sim = GetSimulator();
        const uint8_t course = sim.FindCourseByName(handle_str<0>(drill.m_pName));
        ASSERT_NE(course, 0);
        ASSERT_TRUE(Exec(("runscript loadSim(" + std::to_string(course) + ",1,0)").c_str()));
        ASSERT_TRUE(UntilCourseRuns());
        ASSERT_EQ(sim.GetCurrentCourseIndex(), course);
        const SSimulatorCourseState& s = sim.GetCourseState();
        if (drill.m_pLimit)
            EXPECT_GT(s.*drill.m_pLimit, 0);
        else
            EXPECT_GT(s.*drill.m_pSeconds, 0.0f);
        const std::string objective = sim.GetObjectiveText();
        EXPECT_FALSE(objective.empty());
        EXPECT_NE(objective.find(drill.m_pNamed), std::string::npos) << objective;
        for (const std::string& other : objectives)
            EXPECT_NE(objective, other);
        objectives.push_back(objective);
    }
}

// The marked move counts the player's own blows only: after the player's first blow began,
// a grub's blow of the same name on the hero is neither a connect nor made lethal, while the
// player's landed blow is both.
TEST_F(SimulatorGameTest, AFoesBlowOfTheMarkedMoveNeverCountsForThePlayer)
{
    CSimulator& sim = GetSimulator();
    const uint8_t course = sim.FindCourseByName(handle_str<0>("blows_that_land"));
    ASSERT_NE(course, 0);
    ASSERT_TRUE(Exec(("runscript loadSim(" + std::to_string(course) + ",0,0)").c_str()));
    ASSERT_TRUE(UntilCourseRuns());
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    CActor* hero = GetActor(GetPlayerActor(0));
    ASSERT_NE(hero, nullptr);
    CActor* grub = GetActor(sim.GetCourseState().m_aSpawners[0].m_uLiveEntity);
    ASSERT_NE(grub, nullptr);
    const CCombatNode* heroBlow = hero->FindNode(handle_str<3>("attack1"));
    const CCombatNode* grubBlow = grub->FindNode(handle_str<3>("attack1"));
    ASSERT_NE(heroBlow, nullptr);
    ASSERT_NE(grubBlow, nullptr);
    const SSimulatorCourseState& s = sim.GetCourseState();

    // A blow of the move by the attacker on the victim: the damage it is left with.
    const auto land = [&](const CCombatNode* node, CActor* attacker, CActor* victim)
    {
        SAttackInfo attack;
        attack.hAttacker = attacker->GetHandle();
        attack.fDamage = 4.0f;
        sim.OnCombatNodeHit(node, &attack, victim);
        return attack.fDamage;
    };
    sim.OnCombatNodeStarted(heroBlow);
    EXPECT_EQ(land(grubBlow, grub, hero), 4.0f);
    EXPECT_EQ(s.m_uConnects, 0);
    // The mark is still the player's: her own blow lands, counts and is lethal.
    EXPECT_EQ(land(heroBlow, hero, grub), 1000000.0f);
    EXPECT_EQ(s.m_uConnects, 1);
}
