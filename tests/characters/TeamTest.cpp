// The player team record's roster and party count, the team bonuses read from their file
// and the choice of the active bonus, and the character info's build lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RosterFixture.h"
#include "characters/CharInfoSystem.h"
#include "characters/TeamBonus.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/session/GameObject.h"
#include "support/SessionTestSupport.h"

namespace
{
void SetParty(const char* a, const char* b, const char* c, const char* d)
{
    const char* names[] = {a, b, c, d};
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
        GetGameObject().ChangeActivatingHero(p, handle_str<0>(names[p]));
}

STeamRecord FreshTeam()
{
    STeamRecord team;
    team.Init();
    return team;
}
} // namespace

TEST(TeamRecord, RosterPlacesNamesAndRefusals)
{
    STeamRecord team = FreshTeam();
    EXPECT_TRUE(team.IsRosterEmpty());
    EXPECT_EQ(team.uTeamByte, 4);
    EXPECT_STREQ(team.acTeamLogo, "ui/models/logos/9999.igb");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(team.AddToRoster(("hero" + std::to_string(i)).c_str()));
    EXPECT_FALSE(team.AddToRoster("eleventh"));
    EXPECT_FALSE(team.SetRosterName("HERO3", 7)) << "a duplicate in another case";
    EXPECT_FALSE(team.SetRosterName("new", 10));
    EXPECT_STREQ(team.GetRosterName(10), "");

    // A removed name frees its place, and the next name takes the first free place.
    EXPECT_TRUE(team.RemoveFromRoster("Hero2"));
    EXPECT_FALSE(team.RemoveFromRoster("hero2"));
    EXPECT_TRUE(team.AddToRoster("newcomer"));
    EXPECT_EQ(team.FindRosterName("NEWCOMER"), 2);
    EXPECT_EQ(team.FindRosterName("absent"), STeamRecord::kNotInRoster);
    EXPECT_TRUE(team.ReplaceRosterName("hero9", "last"));
    EXPECT_STREQ(team.GetRosterName(9), "last");
    EXPECT_FALSE(team.ReplaceRosterName("hero9", "again"));
    team.ClearRoster();
    EXPECT_TRUE(team.IsRosterEmpty());
}

TEST(TeamRecord, LongNamesAreCutAndSavedTextsEndAtTheirCapacity)
{
    STeamRecord team = FreshTeam();
    const std::string longName(40, 'x');
    ASSERT_TRUE(team.AddToRoster(longName.c_str()));
    EXPECT_EQ(std::string(team.GetRosterName(0)), std::string(31, 'x'));
    EXPECT_TRUE(team.IsInRoster(longName.c_str())) << "compared as it was stored";

    // A record read back from a damaged save has no zero byte in its texts.
    std::memset(team.acTeamName, 'n', sizeof(team.acTeamName));
    std::memset(team.aacRoster[4], 'r', sizeof(team.aacRoster[4]));
    team.TerminateTeamTexts();
    EXPECT_EQ(std::strlen(team.acTeamName), sizeof(team.acTeamName) - 1);
    EXPECT_EQ(std::strlen(team.GetRosterName(4)), sizeof(team.aacRoster[4]) - 1);
}

class TeamTest : public RosterTest
{
  protected:
    void TearDown() override
    {
        SetParty(nullptr, nullptr, nullptr, nullptr);
        GetTeamBonus().Clear();
        GetCharInfoSystem().Clear();
        GetZoneInfoSystem().SetCurrentBuild(0);
        RosterTest::TearDown();
    }
};

TEST_F(TeamTest, PartyCountsWhenThreeOfItsHeroesAreInTheRoster)
{
    STeamRecord team = FreshTeam();
    team.AddToRoster("tavi");
    team.AddToRoster("sela");
    SetParty("tavi", "sela", "brannoc", "odo");
    EXPECT_FALSE(team.CountPartyInRoster());
    team.AddToRoster("odo");
    EXPECT_TRUE(team.CountPartyInRoster());
    // A player without a hero never counts, though an empty name matches a free place.
    SetParty("tavi", "sela", nullptr, nullptr);
    EXPECT_FALSE(team.CountPartyInRoster());
}

TEST_F(TeamTest, ActiveBonusNeedsEveryPlayersHeroInItsLineUp)
{
    sessiontest::WriteCompiled("data/team_bonus.xmlb", R"(<bonuses>
        <bonus descname1="Empty"/>
        <bonus descname1="Coats" powerup="coats_pw" sound="coats">
          <hero name="tavi" skin="0102"/><hero name="TAVI" skin="0101"/>
          <hero name="sela"/><hero name="brannoc" skin="0299"/><hero name="brannoc"/><hero name="odo"/>
        </bonus>
        <bonus descname1="Also" descname2="later" descbonus="never chosen first" powerup="also_pw">
          <hero name="tavi"/><hero name="sela"/><hero name="brannoc"/><hero name="odo"/>
        </bonus>
      </bonuses>)");
    CTeamBonus& bonus = GetTeamBonus();
    bonus.Load();
    ASSERT_EQ(bonus.GetCount(), 3u);
    EXPECT_EQ(bonus.GetBonus(1)->m_uHeroCount, 6u);
    EXPECT_EQ(bonus.GetBonus(1)->m_uSkinCount, 6u);

    // Three players never activate a bonus.
    SetParty("tavi", "sela", "brannoc", nullptr);
    EXPECT_FALSE(bonus.FindActiveBonus());
    EXPECT_FALSE(bonus.IsBonusActive());
    EXPECT_STREQ(bonus.GetActiveBonusPowerup(), "");

    // Tavi in skin 1 passes the second listing of the hero; the earlier entry wins; an
    // empty skin code accepts any costume, and a hero whose code differs walks on.
    SetParty("tavi", "sela", "brannoc", "odo");
    EXPECT_TRUE(bonus.FindActiveBonus());
    EXPECT_FALSE(bonus.FindActiveBonus()) << "no change in the line-up";
    EXPECT_EQ(bonus.GetActiveIndex(), 1);
    EXPECT_STREQ(bonus.GetActiveBonusText(), "Coats");
    EXPECT_STREQ(bonus.GetActiveBonusPowerup(), "coats_pw");
    EXPECT_STREQ(bonus.GetActiveBonusSound(), "coats");
    EXPECT_STREQ(bonus.GetActiveBonusName2(), "");

    // Tavi in skin 2 matches the first listing; in skin 3 neither, so the later entry
    // with no skin codes is chosen.
    SCharacterRecord* tavi = Record("tavi");
    ASSERT_NE(tavi, nullptr);
    const char* cases[][2] = {{"\x02", "Coats"}, {"\x03", "Also"}};
    for (const auto& c : cases)
    {
        tavi->m_auSkins[tavi->m_uSkinIndex] = uint8_t(c[0][0]);
        bonus.FindActiveBonus();
        EXPECT_STREQ(bonus.GetActiveBonusText(), c[1]) << int(c[0][0]);
    }
    EXPECT_STREQ(bonus.GetActiveBonusDescription(), "never chosen first");
}

TEST_F(TeamTest, CharacterInfoUnlocksAndSeatsTheHeroesOfTheRunningBuild)
{
    std::string heroes = R"(<hero name="tavi" unlocked="demo" start_game="normal demo"/>
        <hero name="sela" unlocked="" start_game="demo"/>
        <hero name="brannoc" UNLOCKED="e3, demo" start_game="demo" other="x"/>
        <hero name="odo" platform="nowhere" unlocked="demo"/>
        <hero name="odo" start_game="demo"/>
        <hero name="wren" start_game="demo"/>)";
    for (int i = 0; i < 40; ++i)
        heroes += "<hero name=\"filler" + std::to_string(i) + "\" unlocked=\"demo\"/>";
    sessiontest::WriteCompiled("data/charinfo.xmlb", "<info>" + heroes + "</info>");
    CCharInfoSystem& info = GetCharInfoSystem();
    info.Load();
    EXPECT_EQ(info.GetCount(), CCharInfoSystem::kMaxEntries) << "a 40th hero is ignored";
    EXPECT_FALSE(info.IsUnlockedHero("filler34")) << "the 40th entry";

    GetZoneInfoSystem().SetCurrentBuild(1);
    EXPECT_TRUE(info.IsUnlockedHero("TAVI"));
    EXPECT_FALSE(info.IsUnlockedHero("sela")) << "an empty list never unlocks";
    EXPECT_FALSE(info.IsUnlockedHero("odo")) << "the entry of another platform was skipped";
    Roster().ClearUnlocked();
    info.ApplyToRoster();
    EXPECT_TRUE(Roster().IsUnlocked(Roster().FindCharacter("brannoc", -1)));
    EXPECT_FALSE(Roster().IsUnlocked(Roster().FindCharacter("sela", -1)));

    // Five start heroes: four seats, in file order.
    ICharInfoSystem::SStartHeroes start;
    info.GetStartHeroes(start);
    ASSERT_EQ(start.m_iCount, 4);
    EXPECT_STREQ(start.m_aNames[3].c_str(), "odo");
    info.AssignStartHeroes();
    EXPECT_STREQ(GetGameObject().GetPlayerCharacter(2).c_str(), "brannoc");

    GetZoneInfoSystem().SetCurrentBuild(0);
    info.AssignStartHeroes();
    EXPECT_STREQ(GetGameObject().GetPlayerCharacter(0).c_str(), "tavi");
    EXPECT_FALSE(GetGameObject().GetPlayerCharacter(1).value())
        << "players past the list get the empty handle";
}
