// The character roster in the headless game: the demo roster loads at start-up, a zone's
// character list makes its records ("_HERO1" as the first player's stand-in), the next
// zone releases them, and the heroes' progress travels in a save.
#include <vector>

#include "characters/Characters.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

namespace
{
SCharacterRecord* Record(const char* name)
{
    return GetCharacters().GetRecordByName(name, -1);
}
} // namespace

TEST_F(GameTest, TheDemoRosterLoadsAtStartUp)
{
    ASSERT_TRUE(Frame());
    CCharacters& roster = GetCharacters();
    EXPECT_EQ(roster.GetHeroCount(), 4);
    for (const char* hero : {"tavi", "brannoc", "sela", "odo"})
    {
        SCharacterRecord* record = Record(hero);
        ASSERT_NE(record, nullptr) << hero;
        ASSERT_NE(record->m_pStats, nullptr) << hero;
        EXPECT_TRUE(record->m_pStats->IsHero()) << hero;
        EXPECT_EQ(record->m_uTeam, 29u) << hero;
    }
    const int16_t team = roster.FindCharacter("team_character", -1);
    EXPECT_TRUE(roster.IsTeamCharacter(team));
    ASSERT_NE(Record("team_character"), nullptr);
    EXPECT_TRUE(Record("team_character")->IsTeamRecord());
    // The hero with two skins and their names.
    EXPECT_EQ(Record("tavi")->CountSkins(), 2u);
    EXPECT_STREQ(Record("tavi")->m_aSkinNames[1].c_str(), "Ember Coat");
    EXPECT_EQ(Record("tavi")->m_iGrabBolt, 8); // "Bip01 R Hand"
    // Non-player characters wait for a zone that lists them.
    EXPECT_NE(roster.FindCharacter("ash_warden", -1), 0);
    EXPECT_EQ(Record("ash_warden"), nullptr);
}

TEST_F(GameTest, AZoneMakesTheRecordsOfItsCharacterListAndTheNextZoneReleasesThem)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    SCharacterRecord* warden = Record("ash_warden");
    ASSERT_NE(warden, nullptr);
    ASSERT_NE(Record("ash_grunt"), nullptr);
    ASSERT_NE(Record("tavi_MC"), nullptr); // "_HERO1": the first player's character
    EXPECT_EQ(Record("ash_sentry"), nullptr);
    EXPECT_EQ(warden->m_uStatEffectCount, 3u);
    EXPECT_EQ(warden->m_uAiClassType, 9);
    EXPECT_EQ(warden->m_iComboLevel, 4);
    EXPECT_STREQ(warden->m_pStats->GetLeaderName(), "Warden of Cinders");
    EXPECT_EQ(warden->m_pStats->GetMutantSkin(), 3);
    EXPECT_EQ(warden->m_uRaceMask, (1u << 1) | (1u << 6));
    EXPECT_TRUE(warden->GetBoltOn(0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Record("ash_grunt")->m_pStats->IsStatsFromLevel());
    // In play the menu-only effect is left out; the running effect plays while running.
    EXPECT_EQ(warden->NextStatEffect("idle", 0, nullptr, nullptr, nullptr), nullptr);
    const SStatEffectRecord* running = warden->NextStatEffect("RUN", 0, nullptr, nullptr, nullptr);
    ASSERT_NE(running, nullptr);
    EXPECT_STREQ(running->m_effect.c_str(), "cinder_trail");

    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    EXPECT_EQ(Record("ash_warden"), nullptr);
    EXPECT_EQ(Record("ash_grunt"), nullptr);
    EXPECT_EQ(Record("tavi_MC"), nullptr);
    EXPECT_NE(Record("ash_sentry"), nullptr);
    EXPECT_NE(Record("tavi"), nullptr); // the heroes' records stay
}

TEST_F(GameTest, TheHeroesProgressComesBackFromASave)
{
    ASSERT_TRUE(Frame());
    CGame& game = GetGameObject();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    CCharacters& roster = GetCharacters();
    roster.AwardHeroExperience(roster.GetExperienceForLevel(6), true);
    ASSERT_EQ(Record("sela")->m_attributes.GetLevel(), 6);
    roster.UnlockCharacter(roster.FindCharacter("odo", -1));

    CSavedGameBytes saved;
    ASSERT_TRUE(saved.Write());

    roster.AwardHeroExperience(-roster.GetExperienceForLevel(6), true);
    ASSERT_EQ(Record("sela")->m_attributes.GetLevel(), 1);
    roster.LockCharacter(roster.FindCharacter("odo", -1));

    ASSERT_TRUE(saved.Read());
    EXPECT_EQ(Record("sela")->m_attributes.GetLevel(), 6);
    EXPECT_EQ(Record("sela")->GetExperience(), uint32_t(roster.GetExperienceForLevel(6)));
    EXPECT_TRUE(roster.IsUnlocked(roster.FindCharacter("odo", -1)));
}
