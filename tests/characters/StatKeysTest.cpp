// The stat-file keys as one table over a non-player and a hero record, the race bits,
// and the keys that act only on one kind of stat data.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RosterFixture.h"
#include "characters/KeyRowMemo.h"
#include "characters/StatFile.h"

namespace
{
// One row of the key table: a key, its value text and a predicate that decides whether the parsed
// record came out right. Rows don't depend on each other, because the loop below gives every row a
// new record, so a key may appear several times with different values.
struct SKeyCase
{
    const char* m_key;
    const char* m_value;
    // A plain function pointer, so the lambdas in the table can't capture anything. A predicate
    // judges by the record alone, including the stat data that it points to.
    bool (*m_holds)(const SCharacterRecord& r);
};
} // namespace

// Checks the stored result of each row as well as the return value, since a known key returns true
// even when its value doesn't fit: "structure" is held at 2 for 7 and at 0 for -3, and "team" with
// "pirates" still parses and gives 28. Keys match in either case, but not every value does:
// "LARGE" with "TRUE" sets the flag, while "combolevel" gives 4 for "hard" and 0 for "Hard".
TEST(StatKeys, EachKeyFillsItsField)
{
    // A "skin" value of four or five digits ends in a two-digit skin number: "10203" is character
    // 102, skin 3. "7" has no such part, so the skin is 1. "123456" isn't split either, and what
    // remains is its low eight bits: 123456 - 482 * 256 = 64. "strength" wraps the same way, 300 -
    // 256 = 44. Numbered keys count from one, so "skin_6" fills index 5 and "POWER4" index 3,
    // while "SKIN_7" is accepted but fills no slot. The long "power2" name is cut to 19
    // characters.
    const SKeyCase cases[] = {
        {"skin", "0102",
         [](const SCharacterRecord& r) { return r.m_uCharacterNumber == 1 && r.m_auSkins[0] == 2; }},
        {"skin", "10203",
         [](const SCharacterRecord& r) { return r.m_uCharacterNumber == 102 && r.m_auSkins[0] == 3; }},
        {"skin", "7",
         [](const SCharacterRecord& r) { return r.m_uCharacterNumber == 7 && r.m_auSkins[0] == 1; }},
        {"skin", "123456",
         [](const SCharacterRecord& r) { return r.m_uCharacterNumber == 64 && r.m_auSkins[0] == 1; }},
        {"skin_6", "3", [](const SCharacterRecord& r) { return r.m_auSkins[5] == 3; }},
        {"structure", "1", [](const SCharacterRecord& r) { return r.m_uStructure == 1; }},
        {"cannotbestoodon", "true", [](const SCharacterRecord& r) { return r.CannotBeStoodOn(); }},
        {"structure", "7", [](const SCharacterRecord& r) { return r.m_uStructure == 2; }},
        {"structure", "-3", [](const SCharacterRecord& r) { return r.m_uStructure == 0; }},
        {"SKIN_7", "3", [](const SCharacterRecord& r) { return r.CountSkins() == 0; }},
        {"skin_2_name", "Ember Coat",
         [](const SCharacterRecord& r) { return std::strcmp(r.m_aSkinNames[1].c_str(), "Ember Coat") == 0; }},
        {"skin_9_name", "Nowhere", [](const SCharacterRecord& r) { return r.m_aSkinNames[0].empty(); }},
        {"combolevel", "Hard", [](const SCharacterRecord& r) { return r.m_iComboLevel == 0; }},
        {"combolevel", "hard", [](const SCharacterRecord& r) { return r.m_iComboLevel == 4; }},
        {"aiclasstype", "Teleporter", [](const SCharacterRecord& r) { return r.m_uAiClassType == 9; }},
        {"aiclasstype", "juggler", [](const SCharacterRecord& r) { return r.m_uAiClassType == 0; }},
        {"grabbolt", "no such bone", [](const SCharacterRecord& r) { return r.m_iGrabBolt == 8; }},
        {"grabbolt", "bip01 head", [](const SCharacterRecord& r) { return r.m_iGrabBolt == 6; }},
        {"large", "yes", [](const SCharacterRecord& r) { return !(r.m_uFlagsA & kFlagA_Large); }},
        {"LARGE", "TRUE", [](const SCharacterRecord& r) { return (r.m_uFlagsA & kFlagA_Large) != 0; }},
        {"selectable", "false", [](const SCharacterRecord& r) { return !(r.m_uFlagsB & kFlagB_Selectable); }},
        {"resurrect", "boss", [](const SCharacterRecord& r) { return r.m_pStats->GetResurrectClass() == 0; }},
        {"resurrect", "Master",
         [](const SCharacterRecord& r) { return r.m_pStats->GetResurrectClass() == 2; }},
        {"level", "10", [](const SCharacterRecord& r) { return r.m_attributes.GetLevel() == 10; }},
        {"size", "40 oops 9",
         [](const SCharacterRecord& r) { return r.m_afSize[0] == 40.0f && r.m_afSize[1] == 32.0f; }},
        {"team", "altenemy", [](const SCharacterRecord& r) { return r.m_uTeam == 31; }},
        {"team", "pirates", [](const SCharacterRecord& r) { return r.m_uTeam == 28; }},
        {"strength", "300", [](const SCharacterRecord& r) { return r.m_attributes.GetAttribute(0) == 44; }},
        {"power2", "a_power_name_of_thirty_chars",
         [](const SCharacterRecord& r)
         { return std::strcmp(r.m_aPowers[1].m_name.c_str(), "a_power_name_of_thi") == 0; }},
        {"leaderpowerup", "cinder_aura",
         [](const SCharacterRecord& r)
         { return std::strcmp(r.m_pStats->GetLeaderPowerup(), "cinder_aura") == 0; }},
        {"mutantskin_b", "5", [](const SCharacterRecord& r) { return r.m_pStats->GetMutantSkin() == 5; }},
        {"xpexempt", "true", [](const SCharacterRecord& r) { return r.IsXpExempt(); }},
        {"isteam", "true", [](const SCharacterRecord& r) { return r.IsTeamRecord(); }},
        {"material", "Rock", [](const SCharacterRecord& r) { return r.m_uMaterial == 12; }},
        {"material", "marble", [](const SCharacterRecord& r) { return r.m_uMaterial == 0; }},
        {"CANFLY", "true", [](const SCharacterRecord& r) { return (r.m_uFlagsA & kFlagA_CanFly) != 0; }},
        {"DisplayName", "Ash",
         [](const SCharacterRecord& r) { return std::strcmp(r.m_displayName.c_str(), "Ash") == 0; }},
        {"Scale_Factor", "1.5", [](const SCharacterRecord& r) { return r.m_fScaleFactor == 1.5f; }},
        {"npchealthscale", ".5e1x",
         [](const SCharacterRecord& r) { return r.m_pStats->GetHealthScale() == 5.0f; }},
        {"counter", " -3 ", [](const SCharacterRecord& r) { return r.m_iCounter == -3; }},
        {"counter", "-12x", [](const SCharacterRecord& r) { return r.m_iCounter == -12; }},
        {"counter", "+7", [](const SCharacterRecord& r) { return r.m_iCounter == 7; }},
        {"counter", "-", [](const SCharacterRecord& r) { return r.m_iCounter == 0; }},
        {"counter", "123456789", [](const SCharacterRecord& r) { return r.m_iCounter == 123456789; }},
        {"counter", "99999999999",
         [](const SCharacterRecord& r) { return r.m_iCounter == std::atoi("99999999999"); }},
        {"npchealthscale", "0.1",
         [](const SCharacterRecord& r) { return r.m_pStats->GetHealthScale() == float(std::atof("0.1")); }},
        {"npchealthscale", "-2.", [](const SCharacterRecord& r) { return r.m_pStats->GetHealthScale() == -2.0f; }},
        {"x_LeaderSkin_y", "4", [](const SCharacterRecord& r) { return r.m_pStats->GetLeaderSkin() == 4; }},
        {"skin_mutatechance", "9",
         [](const SCharacterRecord& r) { return r.m_pStats->GetMutateChance() == 0; }},
        {"POWER4", "spark",
         [](const SCharacterRecord& r) { return std::strcmp(r.m_aPowers[3].m_name.c_str(), "spark") == 0; }},
    };
    // Two more rules that the rows rely on. A number ends at the first character that doesn't
    // belong to it: ".5e1x" reads as .5e1, which is 5, and "40 oops 9" sets the first size only,
    // so the second stays 32. Some names are also found inside a longer key, as in
    // "x_LeaderSkin_y", but "skin_mutatechance" leaves the mutate chance at 0, so a key that
    // starts with "skin_" isn't taken for the name inside it.
    for (const SKeyCase& c : cases)
    {
        // Both objects are made anew for every row, so that a value left by one row can't satisfy
        // the predicate of the next.
        CStatsNPC stats;
        SCharacterRecord record;
        record.m_pStats = &stats;
        // EXPECT and not ASSERT: a failing row must still reach the line that clears m_pStats, and
        // the rows after it should run as well.
        EXPECT_TRUE(ParseStatKey(record, c.m_key, c.m_value)) << c.m_key;
        EXPECT_TRUE(c.m_holds(record)) << c.m_key << "=\"" << c.m_value << "\"";
        // The stat data lives on the stack, so the record gives up the pointer before its
        // destructor runs and can't act on an object it doesn't own.
        record.m_pStats = nullptr;
    }
    SCharacterRecord record;
    // False means that the key itself is unknown. A bad value for a known key doesn't give false,
    // as the table above shows.
    EXPECT_FALSE(ParseStatKey(record, "no_such_key", "1"));
}

// Tests only the recognition of keys. Every known key is parsed with an empty value, so the return
// value can't depend on a well-formed one, and the near misses show how exact the match has to be.
TEST(StatKeys, EveryKeyIsKnownInAnySpellingOfCaseAndNearMissesAreNot)
{
    // The list includes the looser forms too: "skin_" without a number, and "a_mutatechance_b",
    // where the name stands inside a longer key. A key added to the parser needs an entry here to
    // be covered, because the list isn't derived from the parser's own table.
    const char* const known[] = {"name",
                                 "charactername",
                                 "displayname",
                                 "leadername",
                                 "leaderpowerup",
                                 "sounddir",
                                 "skin",
                                 "skin_3",
                                 "skin_",
                                 "skin_1_name",
                                 "leaderskin",
                                 "mutantskin",
                                 "mutatechance",
                                 "a_mutatechance_b",
                                 "characteranims",
                                 "characteranimsclass",
                                 "footstepfx",
                                 "deathnode",
                                 "grabbolt",
                                 "powerstyle",
                                 "power1",
                                 "power4",
                                 "moveset1",
                                 "level",
                                 "experience",
                                 "xpaward",
                                 "strength",
                                 "body",
                                 "mind",
                                 "weapon_no_acc",
                                 "cannotbestoodon",
                                 "material",
                                 "counter",
                                 "heaviness",
                                 "structure",
                                 "npchealthscale",
                                 "npcdamagescale",
                                 "spawnorbs",
                                 "specific_health",
                                 "pain_pitch_range",
                                 "size",
                                 "team",
                                 "stats_from_level",
                                 "vuln2_touch_of_death",
                                 "no_ldr_scale",
                                 "large",
                                 "selectable",
                                 "scale_factor",
                                 "resurrect",
                                 "aiclasstype",
                                 "alertradius",
                                 "attackrange",
                                 "meleetimeroffset",
                                 "meleetimerrandomadd",
                                 "rangedtimeroffset",
                                 "grabchance",
                                 "pickupthrowchance",
                                 "scriptlevel",
                                 "willflee",
                                 "teleportpathfail",
                                 "canFly",
                                 "alwaysFlying",
                                 "canSeeStealthed",
                                 "fleeDistance",
                                 "dangerRating",
                                 "ailevel",
                                 "aipower",
                                 "xpexempt",
                                 "canthrowally",
                                 "aiforceranged",
                                 "ainocover",
                                 "combolevel",
                                 "ainomelee",
                                 "ainostraffe",
                                 "aipickupweaponchance",
                                 "canbeallythrown",
                                 "ignoreboundsscaling",
                                 "inherit",
                                 "playable",
                                 "textureicon",
                                 "nonhumanoidskeleton",
                                 "standard_pain_only",
                                 "scaleattacks",
                                 "targetheight",
                                 "autospend",
                                 "gen_charge_color",
                                 "isteam",
                                 "platform_hidden",
                                 "level_every_skill_reward",
                                 "platform",
                                 "menulocation",
                                 "force_falling_push_response"};
    for (const char* key : known)
    {
        // Three spellings are tried for each key: as listed, all upper case, and upper case at the
        // even positions, so "canFly" is also tried as "CANFLY" and "CaNFLy".
        std::string upper = key, mixed = key;
        for (size_t i = 0; i < upper.size(); ++i)
        {
            // std::toupper is undefined for negative values other than EOF, and char may be
            // signed, hence the cast to unsigned char first.
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
            // Takes the letter that the line above has just raised, so the order of these two
            // lines matters.
            if (i % 2 == 0) mixed[i] = upper[i];
        }
        for (const std::string& spelling : {std::string(key), upper, mixed})
        {
            // Stat data is attached because many of these keys write to it and not to the record
            // itself.
            CStatsNPC stats;
            SCharacterRecord record;
            record.m_pStats = &stats;
            EXPECT_TRUE(ParseStatKey(record, spelling.c_str(), "")) << spelling;
            record.m_pStats = nullptr;
        }
    }
    // Far longer than the listed keys, to show that length alone doesn't upset the lookup.
    const std::string overlong(300, 'n');
    // Each entry is close to a real key: a letter short or over, a space that must not be trimmed,
    // "skin5" without its underscore, or a power number outside 1 to 4. In "na\xc3\xafme" the
    // second escape ends at the m, which isn't a hex digit, so the string holds two bytes above
    // 127.
    const char* const unknown[] = {"",      "nam",    "namee",        " name",  "name ",         "skin5",
                                   "skins", "power",  "power0",       "power5", "power12",       "power1 ",
                                   "lvl",   "levels", "na\xc3\xafme", "scale",  overlong.c_str()};
    for (const char* key : unknown)
    {
        SCharacterRecord record;
        EXPECT_FALSE(ParseStatKey(record, key, "1")) << key;
    }
    SCharacterRecord record;
    // A null key counts as unknown, whereas a null value is accepted for a known key and leaves
    // the name empty.
    EXPECT_FALSE(ParseStatKey(record, nullptr, "1"));
    EXPECT_TRUE(ParseStatKey(record, "name", nullptr));
    EXPECT_STREQ(record.m_name.c_str(), "");
}

// Sends the same four keys to a hero and to a non-player and then reads both back. Each key should
// change one of the two and leave the other at its default.
TEST(StatKeys, KeysOfOneKindDoNothingOnTheOther)
{
    CStatsHero hero;
    CStatsNPC npc;
    SCharacterRecord a, b;
    a.m_pStats = &hero;
    b.m_pStats = &npc;
    // Iterates over pointers, so that the parser changes a and b themselves and not copies.
    for (SCharacterRecord* r : {&a, &b})
    {
        ParseStatKey(*r, "leadername", "Captain");
        ParseStatKey(*r, "autospend", "striker");
        ParseStatKey(*r, "xpaward", "50");
        ParseStatKey(*r, "experience", "5000");
    }
    // "leadername" and "xpaward" take effect on the non-player only, "autospend" and "experience"
    // on the hero only. The untouched side answers with its defaults: "none", an empty string or
    // 0.
    EXPECT_STREQ(hero.GetLeaderName(), "none");
    EXPECT_STREQ(hero.GetAutoSpendBuild(), "striker");
    EXPECT_EQ(hero.GetXpAward(), 0u);
    EXPECT_EQ(hero.GetExperience(), 5000u);
    EXPECT_STREQ(npc.GetLeaderName(), "Captain");
    EXPECT_STREQ(npc.GetAutoSpendBuild(), "");
    EXPECT_EQ(npc.GetXpAward(), 50u);
    EXPECT_EQ(npc.GetExperience(), 0u);
    // Both stat objects are locals, so the records let go of them before the scope ends.
    a.m_pStats = b.m_pStats = nullptr;
}

TEST(StatKeys, RacesSetTheirBitsAndUnknownNamesNothing)
{
    SCharacterRecord record;
    EXPECT_TRUE(ApplyRace(record, "ROBOT"));
    EXPECT_TRUE(ApplyRace(record, "velbrand"));
    EXPECT_FALSE(ApplyRace(record, "dragon"));
    // The two accepted names add their bits to one mask, 8 + 512 = 520, and the refused "dragon"
    // leaves it as it was.
    EXPECT_EQ(record.m_uRaceMask, (1u << 3) | (1u << 9));
    EXPECT_TRUE(HasGroupBit(record, 3));
    // 0x13 is 19, and 19 & 15 = 3, so this asks about the same bit as the line above; the higher
    // bit has no say in the result.
    EXPECT_TRUE(HasGroupBit(record, 0x13)); // the low four bits name the race
    EXPECT_FALSE(HasGroupBit(record, 4));
}

// Needs the roster fixture, since the expected total comes from the roster's own experience table.
TEST_F(RosterTest, LevelOnAHeroAddsExactlyTheDifference)
{
    SCharacterRecord* tavi = Record("tavi");
    // ASSERT ends the test here if the record or its stat data is missing, before the lines below
    // dereference them.
    ASSERT_TRUE(tavi && tavi->m_pStats);
    // An arbitrary start. The result must depend on the requested level alone, not on the
    // experience held before.
    tavi->m_pStats->SetExperience(100000);
    ASSERT_TRUE(ParseStatKey(*tavi, "level", "10"));
    EXPECT_EQ(tavi->GetExperience(), uint32_t(Roster().GetExperienceForLevel(10)));
    ParseStatKey(*tavi, "level", "2");
    // This call starts from the level 10 total left by the first one, so the difference has to be
    // handled as a signed number although the total is unsigned.
    EXPECT_EQ(tavi->GetExperience(), 2960u); // a negative difference lowers it
}

// The memo of a document's names: a pointer met again is not searched for, another pointer
// (the same text elsewhere, or a name whose slot another took) is, and null is passed on.
TEST(StatKeys, TheRowMemoSearchesEachPointerItDoesNotHold)
{
    // The memo goes by address, so the strings must stay where they are. The vector is filled
    // completely before the first c_str() is taken and isn't changed afterwards; growing it later
    // could move the short strings and invalidate their pointers.
    std::vector<std::string> names;
    // The odd entries give 100 copies of "name" at different addresses, which is the case of equal
    // text behind different pointers. The even ones give 100 distinct texts.
    for (int i = 0; i < 200; ++i)
        names.push_back(i % 2 ? "name" : "skin_" + std::to_string(i));
    int searched = 0;
    // Wraps the real search and counts its calls, so the test can tell an answer from the memo
    // from a new search.
    const auto find = [&searched](const char* name)
    {
        ++searched;
        return FindStatKeyRow(name);
    };
    // Lives across both passes, so the second pass meets pointers that were looked up before and
    // may have lost their slot since.
    CKeyRowMemo memo;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : names)
        {
            // Whether this first lookup searches isn't checked, only that the row is right. The
            // expected value comes from a direct call, which doesn't touch the counter.
            EXPECT_EQ(memo.Row(name.c_str(), find), FindStatKeyRow(name.c_str())) << name;
            // Read after the first lookup, so only a search made by the immediate repeat would
            // show as a difference.
            const int before = searched;
            EXPECT_EQ(memo.Row(name.c_str(), find), FindStatKeyRow(name.c_str())) << name;
            EXPECT_EQ(searched, before) << name;
        }
    const int before = searched;
    EXPECT_EQ(memo.Row(nullptr, find), -1);
    // Exactly one more search: null goes to the search function, and the -1 is its answer.
    EXPECT_EQ(searched, before + 1);
    // Makes sure that "name" has a real row. Otherwise the comparisons above could pass with -1 on
    // both sides.
    EXPECT_GE(FindStatKeyRow("name"), 0);
}
