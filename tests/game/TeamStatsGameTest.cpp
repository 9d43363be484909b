// Character info, team bonuses, automatic spending and the statistic counters in the
// headless game: "resetgame" unlocks the demo build's heroes, the demo zone's line-up
// chooses the first demo team bonus, a demo hero spends its points by its class, and the
// heroes' defeats, finishing moves and pickups reach the course or zone statistics, the
// profile counters, the achievements and the skin unlocks.
#include <string>

#include "actors/Actor.h"
#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatSystem.h"
#include "characters/TeamBonus.h"
#include "powerups/EntityPowerups.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/platform/SteamWrapper.h"
#include "online/ProfileInfo.h"
#include "powerups/PowerupAllocation.h"
#include "simulator/Simulator.h"
#include "steam/Steam.h"
#include "ui/hud/Hud.h"

namespace
{
void SeatDemoTeam()
{
    const char* heroes[] = {"tavi", "brannoc", "sela", "odo"};
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
        GetGameObject().ChangeActivatingHero(p, handle_str<0>(heroes[p]));
}

CActor* HeroOf(int32_t player)
{
    uint32_t heroes[CGame::kPlayers] = {};
    return GetGameObject().GetHeroes(heroes, player) > 0 ? GetActor(heroes[0]) : nullptr;
}

int32_t Unlocks(const char* achievement)
{
    return SteamNullUserStats_GetUnlockRequests((std::string("ACHIEVEMENT_") + achievement).c_str());
}

struct SCourse final : ISimulatorStats
{
    void AddDamageDealt(uint16_t, uint32_t, float amount) override { dealt += amount; }
    void AddDamageTaken(uint16_t, uint32_t, float amount) override { taken += amount; }
    void AddEnemyDefeated(uint16_t, uint32_t) override { ++defeats; }
    void AddEnemyTeamEvent(uint16_t, uint32_t) override {}
    float dealt = 0.0f;
    float taken = 0.0f;
    int defeats = 0;
};
} // namespace

TEST_F(GameTest, ResetGameUnlocksTheHeroesTheCharacterInfoListsForTheRunningBuild)
{
    ASSERT_TRUE(Frame());
    CCharacters& roster = GetCharacters();
    GetZoneInfoSystem().SetCurrentBuild(ParseBuildName("demo"));
    roster.ClearUnlocked();
    ASSERT_TRUE(Exec("resetgame"));
    for (const char* hero : {"tavi", "brannoc"})
        EXPECT_TRUE(roster.IsUnlocked(roster.FindCharacter(hero, -1))) << hero;
    for (const char* hero : {"sela", "odo"})
        EXPECT_FALSE(roster.IsUnlocked(roster.FindCharacter(hero, -1))) << hero;
    GetZoneInfoSystem().SetCurrentBuild(0);
}

TEST_F(GameTest, TheDemoLineUpMakesTheFirstTeamBonusActiveOnLoad)
{
    ASSERT_TRUE(Frame());
    CTeamBonus& bonus = GetTeamBonus();
    ASSERT_EQ(bonus.GetCount(), 2u);
    EXPECT_FALSE(bonus.IsBonusActive());
    SeatDemoTeam();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(bonus.IsBonusActive());
    EXPECT_EQ(bonus.GetActiveIndex(), 0);
    EXPECT_STREQ(bonus.GetActiveBonusText(), "Keepers of the");
    EXPECT_STREQ(bonus.GetActiveBonusName2(), "Causeway");
    EXPECT_STREQ(bonus.GetActiveBonusPowerup(), "shared_momentum");
    // The bonus's powerup is a definition the game knows, for the heroes' records to put
    // on each player's hero.
    EXPECT_TRUE(GetPowerupAllocation().FindPowerupDef(bonus.GetActiveBonusPowerup()).IsValid());
    // The player's hero carries it once its record has been applied.
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    CActor* hero = HeroOf(0);
    ASSERT_NE(hero, nullptr);
    TAttachedRef attached;
    EXPECT_TRUE(FindPowerupByName(hero, "shared_momentum", &attached));

    // Three players never activate a bonus.
    GetGameObject().ChangeActivatingHero(3, handle_str<0>());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_FALSE(bonus.IsBonusActive());
}

TEST_F(GameTest, DefeatsAndFinishingMovesCountForAchievementsAndSkins)
{
    ASSERT_TRUE(Frame());
    SeatDemoTeam();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CActor* hero = HeroOf(0);
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->IsAiControlled());
    SCharacterRecord* record = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(record, nullptr);
    // The platform delivers the user's statistics through the callbacks the main loop runs.
    for (int i = 0; i < 3 && !GetSteamWrapper().AreStatsValid(); ++i)
        GetSteamWrapper().RunCallbacks();
    ASSERT_TRUE(GetSteamWrapper().AreStatsValid());
    SteamNullUserStats_Reset();
    CStatSystem& stats = GetStatSystem();
    CProfileInfo& profiles = GetProfileInfo();
    const int32_t slot = GetInput().GetController(0)->GetIndex();
    CZoneStats& zone = GetMap().GetZoneStats();
    const float zoneDefeats = zone.GetPlayerStat(0, slot);

    // The 10th defeat awards the first achievement; the platform holds it after that.
    for (int i = 0; i < 9; ++i)
        stats.OnEnemyDefeated(hero, 0, 0);
    EXPECT_EQ(Unlocks("defeat_enemies10"), 0);
    stats.OnEnemyDefeated(hero, 0, 2);
    EXPECT_EQ(Unlocks("defeat_enemies10"), 1);
    stats.OnEnemyDefeated(hero, 0, 0);
    EXPECT_EQ(Unlocks("defeat_enemies10"), 1);
    EXPECT_EQ(profiles.GetPlayerFloat(slot, CStatSystem::kProfileDefeats), 11.0f);
    EXPECT_EQ(zone.GetPlayerStat(0, slot), zoneDefeats + 11.0f);

    // A super drop counts only as a super drop.
    stats.OnEnemyDefeated(hero, 0, 3);
    EXPECT_EQ(profiles.GetPlayerFloat(slot, CStatSystem::kProfileDefeats), 11.0f);
    EXPECT_EQ(profiles.GetPlayerFloat(slot, CStatSystem::kProfileSuperDrops), 1.0f);

    // The 30th defeat by the hero unlocks its skin 1 with one message; the 31st shows none.
    const int16_t tavi = int16_t(record->m_uTableIndex);
    COptions& options = GetOptions();
    options.SetOutfitUnlocked(tavi, 1, false);
    options.SetCharacterCounter(tavi, 28);
    const int32_t messages = GetHud().GetMessageCount();
    stats.OnEnemyDefeated(hero, 0, 0);
    EXPECT_FALSE(options.IsOutfitUnlocked(tavi, 1));
    stats.OnEnemyDefeated(hero, 0, 0);
    EXPECT_TRUE(options.IsOutfitUnlocked(tavi, 1));
    EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);
    EXPECT_STREQ(GetHud().GetNewestMessageText(), "Ember Coat unlocked for Tavi Marrow!");
    stats.OnEnemyDefeated(hero, 0, 0);
    EXPECT_EQ(GetHud().GetMessageCount(), messages + 1);

    // A computer-controlled defeater changes no counter; a player outside 0..3 is ignored.
    CActor* foe = AsActor(GetWorld()->FindEntityByName("grub_scout_1"));
    ASSERT_NE(foe, nullptr);
    ASSERT_TRUE(foe->IsAiControlled());
    const float before = profiles.GetPlayerFloat(slot, CStatSystem::kProfileDefeats);
    stats.OnEnemyDefeated(foe, 0, 0);
    stats.OnEnemyDefeated(hero, -1, 0);
    stats.OnEnemyDefeated(hero, 4, 0);
    EXPECT_EQ(profiles.GetPlayerFloat(slot, CStatSystem::kProfileDefeats), before);

    // A profile counter at 32767 stays there rather than wrapping to -32768, so that its
    // achievements are still awarded.
    profiles.SetPlayerFloat(slot, CStatSystem::kProfileFinishingMoves, 32767.0f);
    stats.OnFinishingMove(hero, 0);
    EXPECT_EQ(profiles.GetPlayerFloat(slot, CStatSystem::kProfileFinishingMoves), 32767.0f);
    EXPECT_EQ(Unlocks("finishing_moves200"), 1);
}

TEST_F(GameTest, StatisticReportsGoToTheCourseOrTheZone)
{
    ASSERT_TRUE(Frame());
    SeatDemoTeam();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CActor* hero = HeroOf(0);
    ASSERT_NE(hero, nullptr);
    CStatSystem& stats = GetStatSystem();
    CZoneStats& zone = GetMap().GetZoneStats();
    const int32_t slot = GetInput().GetController(0)->GetIndex();

    // A destroyed actor is not an object; anything else is.
    const float objects = zone.GetPlayerStat(11, slot);
    stats.ReportObjectDestroyed(1, 0, hero->GetHandle());
    EXPECT_EQ(zone.GetPlayerStat(11, slot), objects);
    stats.ReportObjectDestroyed(1, 0, 0);
    EXPECT_EQ(zone.GetPlayerStat(11, slot), objects + 1.0f);

    // With a course running, damage goes to the course; secrets still go to the zone.
    SCourse course;
    GetSimulator().ActivateCourseForTest(0, &course);
    const float dealt = zone.GetPlayerStat(1, slot);
    const float secrets = zone.GetPlayerStat(6, slot);
    stats.ReportDamageDealt(1, 0, 25.0f);
    stats.ReportDamageTaken(1, 0, 5.0f);
    stats.ReportSecretFound(1, 0);
    GetSimulator().DeactivateForTest();
    EXPECT_EQ(course.dealt, 25.0f);
    EXPECT_EQ(course.taken, 5.0f);
    EXPECT_EQ(zone.GetPlayerStat(1, slot), dealt);
    EXPECT_EQ(zone.GetPlayerStat(6, slot), secrets + 1.0f);
    stats.ReportDamageDealt(1, 0, 25.0f);
    EXPECT_EQ(zone.GetPlayerStat(1, slot), dealt + 25.0f);
}

TEST_F(GameTest, TheDemoHeroSpendsItsPointsByItsClass)
{
    ASSERT_TRUE(Frame());
    SeatDemoTeam();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    ASSERT_NE(GetAutoSpend().FindClass(tavi->m_pStats->GetAutoSpendBuild()), nullptr) << "\"striker\"";
    CAttributes& a = tavi->m_attributes;
    int32_t before[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
    {
        a.SetAttribute(i, 20);
        before[i] = a.GetAttribute(i);
    }
    a.SetStatPoints(8);
    EXPECT_EQ(GetAutoSpend().SpendAll(tavi), 1);
    EXPECT_EQ(a.GetStatPoints(), 0);
    // Strength weighs twice body and mind: it takes the larger part, and the points are
    // committed to the attributes.
    int32_t gained[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
    {
        gained[i] = a.GetAttribute(i) - before[i];
        EXPECT_EQ(a.GetAttributePending(i), 0);
    }
    EXPECT_EQ(gained[0] + gained[1] + gained[2], 8);
    EXPECT_GT(gained[0], gained[1]);
    EXPECT_GT(gained[0], gained[2]);

    // Every hero actor's record is spent for; with no items nothing is equipped.
    EXPECT_GE(GetAutoSpend().SpendAll(nullptr), 1);
    EXPECT_EQ(GetAutoSpend().AutoEquipHeroes(), 0);
}
