// The roster: experience tables, the table and name index, the hero and unlocked lists,
// team experience, defeat experience, zone character lists and record release.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "RosterFixture.h"
#include "core/data/Strings.h"
#include "game/options/Options.h"
#include "game/options/OutfitAchievements.h"
#include "game/session/GameObject.h"
#include "online/Achievements.h"
#include "support/PlatformAwards.h"
#include "ui/hud/Hud.h"

TEST(ExperienceTables, OneTableGivesEveryLevelItsThreshold)
{
    CCharacters& roster = GetCharacters();
    const struct
    {
        int32_t level;
        int32_t xp;
    } cases[] = {{0, 2147483647}, {101, 2147483647}, {-3, 2147483647}, {1, 0},
                 {2, 2960},       {3, 6845},         {5, 17910},       {10, 70860},
                 {50, 3627960},   {99, 24459085},    {100, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(roster.GetExperienceForLevel(c.level), c.xp) << "level " << c.level;
    uint32_t max = 0;
    roster.GetMaxExperience(&max);
    EXPECT_EQ(max, 24459086u);
    EXPECT_EQ(roster.GetSecondaryLevelValue(30), 2900);
    EXPECT_EQ(roster.GetSecondaryLevelValue(1), 0);
    EXPECT_EQ(roster.GetSecondaryLevelValue(31), 2147483647);
    EXPECT_EQ(roster.GetSecondaryLevelValue(0), 2147483647);
}

TEST_F(RosterTest, EntryZeroIsNeverACharacterAndUnknownNamesFindNothing)
{
    EXPECT_EQ(Roster().FindCharacter("", -1), 0);
    EXPECT_EQ(Roster().FindCharacter(nullptr, -1), 0);
    EXPECT_EQ(Roster().FindCharacter("nobody", -1), 0);
    EXPECT_EQ(Roster().FindCharacter("tavi", 3), 0); // another variant is another key
    EXPECT_FALSE(Roster().HasRecord(0));
    Roster().MarkLoadPending(0);
    Roster().UnlockCharacter(0);
    EXPECT_EQ(Roster().GetUnlockedCount(), 0);
    Roster().LockCharacter(0);
    EXPECT_EQ(Roster().GetUnlockedCount(), 0);
    // A name without a live record gives no record, though other records live.
    ASSERT_TRUE(Roster().HasLiveRecords());
    EXPECT_EQ(Record("nobody"), nullptr);
    EXPECT_EQ(Record("grunt"), nullptr);
    EXPECT_NE(Roster().FindCharacter("grunt", -1), 0);
}

TEST_F(RosterTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    const int16_t tavi = Roster().FindCharacter("tavi", -1);
    ASSERT_GT(tavi, 0);
    EXPECT_EQ(Roster().FindCharacter("TAVI", -1), tavi);
    EXPECT_STREQ(Roster().GetEntryName(tavi)->c_str(), "Tavi");
    EXPECT_EQ(Roster().AddCharacter("TaVi", nullptr, nullptr, -1, 0), 1);
    EXPECT_STREQ(Roster().GetEntryName(tavi)->c_str(), "Tavi");
    EXPECT_TRUE(Roster().IsPlayable(tavi));
    EXPECT_FALSE(Roster().IsPlayable(Roster().FindCharacter("brannoc", -1)));
    EXPECT_EQ(Roster().GetTextureIcon(tavi), 3);
    EXPECT_EQ(Roster().GetEntryTeam(tavi), 29);
    ASSERT_NE(Record("tavi"), nullptr);
    EXPECT_EQ(Record("tavi")->m_uTableIndex, uint16_t(tavi));
}

TEST_F(RosterTest, LookupsFoldOnlyAsciiCapitalsCutAt255BytesAndStoreNoName)
{
    // A name is its first 255 bytes with ASCII capitals folded; other bytes stand.
    const std::string longName = std::string(250, 'q') + "TAIL-of-a-long-name";
    ASSERT_EQ(Roster().AddCharacter(longName.c_str(), nullptr, nullptr, -1, 0), 2);
    const int16_t longEntry = Roster().FindCharacter(longName.c_str(), -1);
    ASSERT_GT(longEntry, 0);
    std::string lower = longName;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Roster().FindCharacter(lower.c_str(), -1), longEntry);
    EXPECT_EQ(Roster().FindCharacter(lower.substr(0, 255).c_str(), -1), longEntry);
    EXPECT_EQ(Roster().FindCharacter((lower.substr(0, 255) + "other").c_str(), -1), longEntry);
    EXPECT_EQ(Roster().FindCharacter(lower.substr(0, 254).c_str(), -1), 0);

    // A capital anywhere in a name, whichever of its eight-byte pieces or its tail holds it,
    // is folded, 'A' and 'Z' as any other.
    const std::string plain = "amazing_zebra_name_z_a";
    ASSERT_EQ(Roster().AddCharacter(plain.c_str(), nullptr, nullptr, -1, 0), 2);
    const int16_t plainEntry = Roster().FindCharacter(plain.c_str(), -1);
    ASSERT_GT(plainEntry, 0);
    for (size_t at = 0; at < plain.size(); ++at)
    {
        std::string asked = plain;
        asked[at] = char(std::toupper(static_cast<unsigned char>(plain[at])));
        EXPECT_EQ(Roster().FindCharacter(asked.c_str(), -1), plainEntry) << asked;
    }

    const char* accented = "Z\xc3\x89lia"; // an accented capital is not folded
    ASSERT_EQ(Roster().AddCharacter(accented, nullptr, nullptr, -1, 0), 2);
    const int16_t zelia = Roster().FindCharacter(accented, -1);
    ASSERT_GT(zelia, 0);
    EXPECT_EQ(Roster().FindCharacter("z\xc3\x89LIA", -1), zelia);
    EXPECT_EQ(Roster().FindCharacter("z\xc3\xa9lia", -1), 0);

    // A name held as a handle finds what its text finds.
    for (const char* name : {"tavi", "Tavi", "TAVI", "grunt", "team_character", "nobody", "",
                             longName.c_str(), lower.c_str(), accented})
        EXPECT_EQ(Roster().GetRecordByHandle(handle_str<0>(name), -1), Record(name)) << name;
    EXPECT_NE(Roster().GetRecordByHandle(handle_str<0>("tavi"), -1), nullptr);
    EXPECT_EQ(Roster().GetRecordByHandle(handle_str<0>("tavi"), 3), nullptr);

    // Looking a name up adds it nowhere.
    EXPECT_EQ(Roster().FindCharacter("Never_Listed_Name", -1), 0);
    EXPECT_EQ(Roster().FindCharacter("never_listed_name", -1), 0);
    EXPECT_TRUE(handle_str<0>::Find("never_listed_name").empty());
    EXPECT_TRUE(handle_str<0>::Find("Never_Listed_Name").empty());
}

// A handle's answer is kept between lookups; it must follow the index when a character
// is added after a miss and when the roster is emptied and built again.
TEST_F(RosterTest, AHandleLookupFollowsTheIndexAsItGrowsAndEmpties)
{
    const handle_str<0> name("late_comer");
    EXPECT_EQ(Roster().GetRecordByHandle(name, -1), nullptr);
    EXPECT_EQ(Roster().GetRecordByHandle(name, -1), nullptr);
    SCharacterRecord* record = nullptr;
    ASSERT_EQ(Roster().AddCharacter("late_comer", nullptr, &record, -1, 0), 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Roster().GetRecordByHandle(name, -1), record);
    EXPECT_EQ(Roster().GetRecordByHandle(name, 2), nullptr);
    EXPECT_EQ(Roster().GetRecordByHandle(handle_str<0>("tavi"), -1), Record("tavi"));
    EXPECT_EQ(Roster().GetRecordByHandle(name, -1), record);

    Roster().ReleaseAllRecords();
    EXPECT_EQ(Roster().GetRecordByHandle(name, -1), nullptr);
    SCharacterRecord* other = nullptr;
    SCharacterRecord* again = nullptr;
    ASSERT_EQ(Roster().AddCharacter("someone_else", nullptr, &other, -1, 0), 2);
    ASSERT_EQ(Roster().AddCharacter("late_comer", nullptr, &again, -1, 0), 2);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, other);
    EXPECT_EQ(Roster().GetRecordByHandle(name, -1), again);
    EXPECT_EQ(Roster().GetRecordByHandle(handle_str<0>("someone_else"), -1), other);
}

TEST_F(RosterTest, TheTeamCharacterStaysOutOfTheHeroListAndTheHeroMaxima)
{
    const int16_t team = Roster().FindCharacter("team_character", -1);
    ASSERT_GT(team, 0);
    EXPECT_TRUE(Roster().IsTeamCharacter(team));
    EXPECT_TRUE(Roster().IsHeroEntry(team));
    EXPECT_FALSE(Roster().GetEntryFlag6(team));
    ASSERT_EQ(Roster().GetHeroCount(), 4);
    for (int32_t i = 0; i < Roster().GetHeroCount(); ++i)
        EXPECT_NE(Roster().GetHero(i), team);
    // The team record holds far more experience than any hero.
    ASSERT_NE(Record("team_character"), nullptr);
    EXPECT_EQ(Record("team_character")->GetExperience(), 900000u);
    uint32_t best = 1;
    Roster().GetHighestHeroExperience(&best);
    EXPECT_EQ(best, 0u);
    EXPECT_EQ(Roster().GetHighestHeroLevel(), 1);
}

TEST_F(RosterTest, LockingAnIndexInTheMiddleKeepsTheOthersListed)
{
    const int16_t a = Roster().GetHero(0), b = Roster().GetHero(1), c = Roster().GetHero(2);
    for (int16_t index : {a, b, c})
        Roster().UnlockCharacter(index);
    Roster().UnlockCharacter(b); // twice is once
    ASSERT_EQ(Roster().GetUnlockedCount(), 3);
    Roster().LockCharacter(b);
    ASSERT_EQ(Roster().GetUnlockedCount(), 2);
    EXPECT_TRUE(Roster().IsUnlocked(a));
    EXPECT_FALSE(Roster().IsUnlocked(b));
    EXPECT_TRUE(Roster().IsUnlocked(c));
    const int16_t listed[2] = {Roster().GetUnlocked(0), Roster().GetUnlocked(1)};
    EXPECT_TRUE((listed[0] == a && listed[1] == c) || (listed[0] == c && listed[1] == a));
}

TEST_F(RosterTest, TeamExperienceOverTwoThresholdsRaisesTwoLevelsAndShowsTheTextOnce)
{
    SCharacterRecord* team = Record("team_character");
    ASSERT_TRUE(team && team->m_pStats);
    const int32_t before = GetHud().GetLastMessageId();
    Roster().AwardTeamExperience(250);
    EXPECT_EQ(team->m_pStats->GetTeamLevel(), 3);
    EXPECT_EQ(team->m_pStats->GetProcessedTeamLevel(), 3);
    EXPECT_EQ(GetHud().GetLastMessageId(), before + 1);
    EXPECT_STREQ(GetHud().GetNewestMessageText(), GetStrings().Get(205));
    // No level gained: no text.
    Roster().AwardTeamExperience(10);
    EXPECT_EQ(GetHud().GetLastMessageId(), before + 1);
    // The cap holds the team level at 30.
    Roster().AwardTeamExperience(1000000);
    EXPECT_EQ(team->m_pStats->GetTeamExperience(), 2900u);
    EXPECT_EQ(team->m_pStats->GetTeamLevel(), 30);
}

TEST_F(RosterTest, DefeatExperienceFollowsTheHeroesAverageLevel)
{
    const struct
    {
        int32_t levels[4];
        int32_t count;
        int32_t victim;
        int32_t xp;
    } cases[] = {
        {{10, 10}, 2, 10, 280}, {{5, 5}, 2, 10, 140},
        {{}, 0, 10, 280},       {{1}, 1, 20, 143}, // 480 at the floor factor 0.3
        {{9, 10}, 2, 10, 280},                     // 9.5 rounds up
    };
    for (const auto& c : cases)
    {
        static int32_t s_levels[4];
        static int32_t s_count;
        std::memcpy(s_levels, c.levels, sizeof(s_levels));
        s_count = c.count;
        Roster().SetPartyLevelSource(
            [](int32_t(&out)[4])
            {
                std::memcpy(out, s_levels, sizeof(out));
                return s_count;
            });
        int32_t xp = 0;
        Roster().GetPartyLevelFactor(&xp, c.victim);
        EXPECT_EQ(xp, c.xp) << c.count << " heroes, victim " << c.victim;
    }
    Roster().SetPartyLevelSource(nullptr);
}

TEST_F(RosterTest, AZoneListCreatesItsRecordsAndTheNextZoneReleasesThem)
{
    GetGameObject().ChangeActivatingHero(0, handle_str<0>("Tavi"));
    char expanded[64];
    Roster().ExpandPlayerHeroName(expanded, int32_t(sizeof(expanded)), "_HERO1");
    EXPECT_STREQ(expanded, "tavi_MC");
    Roster().ExpandPlayerHeroName(expanded, int32_t(sizeof(expanded)), "_HERO2"); // nobody plays slot 1
    EXPECT_STREQ(expanded, "");

    const int32_t live = Roster().GetLiveRecordCount();
    const int32_t boltOns = GetBoltOnRecordsInUse(), effects = GetStatEffectRecordsInUse();
    ASSERT_TRUE(LoadZoneList(R"(<character name="grunt"/><character name="warden"/><character name="_HERO1"/>
                               <character name="_HERO3"/><character name="stranger"/>)"));
    ASSERT_NE(Record("grunt"), nullptr);
    ASSERT_NE(Record("warden"), nullptr);
    ASSERT_NE(Record("tavi_MC"), nullptr);
    EXPECT_EQ(Roster().GetLiveRecordCount(), live + 3);
    EXPECT_GT(GetBoltOnRecordsInUse(), boltOns);
    EXPECT_EQ(Record("grunt")->m_attributes.GetLevel(), 4);

    // The next zone's list names only the grunt again; the first zone's records go.
    Roster().ReleasePendingRecords();
    EXPECT_EQ(Record("warden"), nullptr);
    EXPECT_EQ(Record("grunt"), nullptr);
    EXPECT_NE(Record("tavi"), nullptr); // heroes stay
    EXPECT_EQ(Roster().GetLiveRecordCount(), live);
    EXPECT_EQ(GetBoltOnRecordsInUse(), boltOns);
    EXPECT_EQ(GetStatEffectRecordsInUse(), effects);
    ASSERT_TRUE(LoadZoneList(R"(<character name="grunt"/>)"));
    EXPECT_NE(Record("grunt"), nullptr);
    EXPECT_EQ(Record("warden"), nullptr);
}

TEST_F(RosterTest, AMissingStatFileLeavesTheTableAsItWas)
{
    const int32_t count = Roster().GetCharacterCount();
    EXPECT_FALSE(Roster().LoadEntries("data/none_such.xmlb", true, true, false));
    EXPECT_EQ(Roster().GetCharacterCount(), count);
}

TEST_F(RosterTest, TheOutfitAchievementsWalkTheHeroList)
{
    InstallRosterOutfitParty();
    COptions& options = GetOptions();
    CPlatformAwards platform;
    ASSERT_TRUE(platform.Start("<achievements><achieve id='1' cmd='unlocked_outfits'/>"
                               "<achieve id='2' cmd='Tavi_outfits'/></achievements>"));
    const int16_t tavi = Roster().FindCharacter("tavi", -1);
    options.SetOutfitUnlocked(tavi, 1, false);
    SteamNullUserStats_Reset();
    // Tavi is playable with two skins: while its second outfit is locked it awards nothing.
    // The demo's heroes are all playable, so the collected outfits count holds none and
    // "unlocked_outfits" is never awarded for an empty count.
    options.SetOutfitUnlocked(Roster().FindCharacter("sela", -1), 1, true);
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 0);
    EXPECT_EQ(CPlatformAwards::Unlocks("Tavi_outfits"), 0);
    SteamNullUserStats_Reset();
    options.SetOutfitUnlocked(tavi, 1, true); // its own achievement
    EXPECT_EQ(CPlatformAwards::Unlocks("Tavi_outfits"), 1);
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 0);

    // A party with outfits to count: the award comes once every counted outfit is unlocked.
    struct SCounted final : IOutfitParty
    {
        int16_t m_iCharacter = 0;
        int32_t GetPartyCount() override { return 1; }
        bool GetPartyMember(int32_t, SOutfitPartyMember& out) override
        {
            out = SOutfitPartyMember();
            out.m_iCharacter = m_iCharacter;
            out.m_iSkins = 3;
            return true;
        }
    } counted;
    counted.m_iCharacter = tavi;
    SetOutfitParty(&counted);
    options.SetOutfitUnlocked(tavi, 2, false);
    SteamNullUserStats_Reset();
    CheckOutfitAchievements(options);
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 0) << "outfit 2 is locked";
    options.SetOutfitUnlocked(tavi, 2, true);
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 1);
    // With no party there is nothing to count, and nothing is awarded.
    SetOutfitParty(nullptr);
    SteamNullUserStats_Reset();
    CheckOutfitAchievements(options);
    EXPECT_EQ(CPlatformAwards::Unlocks("unlocked_outfits"), 0);
}

// Lookups of many characters in turn, as a full house of actors makes them each frame:
// every remembered answer is the one a fresh lookup gives, whichever names share a slot,
// and a miss remembered beside them turns into the record once the name is added.
TEST_F(RosterTest, HandleLookupsOfManyCharactersInTurnEachGiveTheirOwnRecord)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
    {
        names.push_back("turn_" + std::to_string(i));
        ASSERT_EQ(Roster().AddCharacter(names.back().c_str(), nullptr, nullptr, -1, 0), 2);
    }
    const handle_str<0> late("turn_late");
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < names.size(); ++i)
        {
            const std::string& name = names[(i * 7 + size_t(round)) % names.size()];
            EXPECT_EQ(Roster().GetRecordByHandle(handle_str<0>(name.c_str()), -1), Record(name.c_str()))
                << name;
            EXPECT_EQ(Roster().GetRecordByHandle(late, -1), nullptr);
        }
    SCharacterRecord* record = nullptr;
    ASSERT_EQ(Roster().AddCharacter("turn_late", nullptr, &record, -1, 0), 2);
    EXPECT_EQ(Roster().GetRecordByHandle(late, -1), record);
    for (const std::string& name : names)
        EXPECT_EQ(Roster().GetRecordByHandle(handle_str<0>(name.c_str()), -1), Record(name.c_str())) << name;
}
