// The simulator's tables read from a fixture document, its answers with and without a
// running course, the team lists, and the course set-up's refusals of unsafe data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "ui/hud/Hud.h"
#include "simulator/Simulator.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Compiles XML text to its binary form in memory, loads it into a document, gives that to the
// shared simulator and checks the simulator's answers. The simulator, the command queue and this
// list of reports outlive a single test, so the fixture's SetUp and TearDown reset them. A test
// calls Load first, because the table lookups and the course content both depend on it.
// ActivateCourseForTest then makes a course current directly, while SetupCourse also builds a map
// line and queues it as a command.
std::vector<std::string> g_reports;
// The error sink is a plain function pointer and can carry no state, which is why the messages go
// to a list at file level. Each one is copied into a string, so the caller's buffer need not last.
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

// GoogleTest builds a new fixture object for each test, so m_document starts fresh every time,
// while the simulator it is handed to does not.
class SimulatorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_reports.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        // The sink goes first, so reports made during the clean-up below do not reach Collect.
        core::SetErrorSink(nullptr);
        CSimulator& sim = GetSimulator();
        sim.DeactivateForTest();
        // The simulator was given the address of m_document, which is destroyed with this fixture.
        // The pointer must be dropped here or it would dangle into the next test.
        sim.SetDataDocument(nullptr);
        XmlbDocument empty;
        // Loading an empty document replaces this test's tables, so the next test does not start
        // from them.
        sim.LoadTables(empty);
        GetCommand().ClearPending();
    }
    // Reads the tables from the XML text; the document stays for the course content.
    CSimulator& Load(const std::string& xml)
    {
        std::vector<char> bytes;
        std::string error;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a reference. After a failure the test runs on and is
        // still marked as failed.
        EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
        EXPECT_TRUE(m_document.LoadFromMemory("fixture", bytes.data(), int32_t(bytes.size())));
        CSimulator& sim = GetSimulator();
        sim.SetDataDocument(&m_document);
        sim.LoadTables(m_document);
        return sim;
    }
    // A member and not a local of Load, since FindCourseElement is used to find course content
    // after Load has returned.
    XmlbDocument m_document;
};

// Courses get the indices 0 to 4 in the order written, which the tests rely on. No arena here is
// titled "Nowhere" or "Semicolon", so the courses naming them fall back to arena 0; the set-up
// test inserts a "Semicolon" arena to change that for "Bad Zone".
const char* const kFixture = R"(<SIMULATOR>
  <ARENA zone="yard_zone" title="Yard" maxHeros="0" protectent="ward"/>
  <ARENA zone="hidden_zone" title="Hidden" platform="XB"/>
  <ARENA zone="pit_zone" title="Pit" maxHeros="2" maxVillains="3" disarment="true"/>
  <COURSE title="First" name="first" arena="Pit">
    <REWARD rewardmoney="5"/>
    <REWARD type="Gold" rewardxp="10" rewardmoney="20"/>
    <REWARD type="gold" rewardxp="30"/>
    <REWARD type="Silver" rewardxp="99"/>
    <SPAWNER delaymin="0" delaymax="0" count="3" canhavemultiple="false"/>
    <SPAWNER villain="true" slot="6"/>
    <SPAWNER neutral="true" disabled="true"/>
  </COURSE>
  <COURSE title="Second" name="second" arena="Yard" xpscale="1.0" singleplayer="true" canthrow="true"
          boss_level_boost="4" boss_health_scale="2.5" boss_damage_scale="0.5" bossname="big_boss"/>
  <COURSE title="Third" name="third" arena="Nowhere" xpscale="0.0" startloaded="true"/>
  <COURSE title="Bad Zone" name="bad_zone" arena="Semicolon"/>
  <COURSE title="Bad Name" name="../escape" arena="Yard"/>
</SIMULATOR>)";
} // namespace

TEST_F(SimulatorTest, TheTablesReadTheirDefaultsCodesTiersAndHiddenEntries)
{
    CSimulator& sim = Load(kFixture);
    // The hidden arena takes no slot: the pit moves down to index 1.
    ASSERT_EQ(sim.GetArenaCount(), 2);
    EXPECT_STREQ(sim.GetArena(0)->m_zone.c_str(), "yard_zone");
    EXPECT_STREQ(sim.GetArena(1)->m_zone.c_str(), "pit_zone");
    // The yard's maxHeros of 0 is read as 4 and its absent maxVillains as 10, while the pit's 2 is
    // kept as written.
    EXPECT_EQ(sim.GetArena(0)->m_uMaxHeroes, 4);
    EXPECT_EQ(sim.GetArena(0)->m_uMaxVillains, 10);
    EXPECT_EQ(sim.GetArena(1)->m_uMaxHeroes, 2);
    // "disarment" is the only true/false attribute on the pit, so the 4 is its bit.
    EXPECT_EQ(sim.GetArena(1)->m_uFlags, 4);
    // This has to stop the test on a mismatch: GetCourse answers null past the end, and the next
    // lines dereference its result.
    ASSERT_EQ(sim.GetCourseCount(), 5);
    const SSimulatorCourse& first = *sim.GetCourse(0);
    const SSimulatorCourse& second = *sim.GetCourse(1);
    const SSimulatorCourse& third = *sim.GetCourse(2);
    // Courses find their arena by title; an unknown title gives arena 0.
    EXPECT_EQ(first.m_uArena, 1);
    EXPECT_EQ(second.m_uArena, 0);
    EXPECT_EQ(third.m_uArena, 0);
    // "xpscale": absent 127 (0.5), 1.0 is 253, 0.0 is 0.
    struct
    {
        // Codes are steps of about 1/254: 127 * 0.003937008 is 0.5. The same product for 253 would
        // be about 0.996, yet exactly 1.0 is expected, so full scale is not the plain product.
        uint8_t m_uCourse, m_uCode;
        float m_fScale;
    } const scales[] = {{0, 127, 127 * 0.003937008f}, {1, 253, 1.0f}, {2, 0, 0.0f}};
    for (const auto& c : scales)
    {
        SCOPED_TRACE(c.m_uCourse);
        EXPECT_EQ(sim.GetCourse(c.m_uCourse)->m_uXpScale, c.m_uCode);
        // GetXPScale answers for the current course, so each course has to be made current before
        // its scale is read.
        sim.ActivateCourseForTest(c.m_uCourse, nullptr);
        EXPECT_FLOAT_EQ(sim.GetXPScale(), c.m_fScale);
    }
    sim.DeactivateForTest();
    // A REWARD without "type" is bronze; of two gold ones the second's values stay,
    // and the first's others remain; reward XP alone is no reward.
    EXPECT_EQ(first.m_aRewards[0].m_uRewardMoney, 5u);
    EXPECT_EQ(first.m_aRewards[0].m_uFlags & SSimulatorReward::kNoReward, 0);
    // Rewards are indexed 0 bronze, 1 silver, 2 gold. "Gold" and "gold" reach the same entry
    // whatever their case: XP goes from 10 to 30, and the money of 20 survives because the second
    // element does not give any.
    EXPECT_EQ(first.m_aRewards[2].m_uRewardXp, 30u);
    EXPECT_EQ(first.m_aRewards[2].m_uRewardMoney, 20u);
    EXPECT_EQ(first.m_aRewards[1].m_uRewardXp, 99u);
    EXPECT_NE(first.m_aRewards[1].m_uFlags & SSimulatorReward::kNoReward, 0);
    // The silver element names no item, trait or spawn type, so 255, 3 and 6 are the values that
    // stand for absent attributes.
    EXPECT_EQ(first.m_aRewards[1].m_uRewardItem, 255);
    EXPECT_EQ(first.m_aRewards[1].m_uRewardTrait, 3);
    EXPECT_EQ(first.m_aRewards[1].m_uItemSpawnType, 6);
    // States and flags.
    EXPECT_EQ(third.m_uState, SSimulatorCourse::kStateUnlocked | SSimulatorCourse::kStateAlwaysUnlocked);
    EXPECT_EQ(first.m_uState, 0);
    EXPECT_EQ(second.m_uFlags, SSimulatorCourse::kSinglePlayer | SSimulatorCourse::kCanThrow);
    int32_t orderCount = 0;
    const uint8_t* order = sim.GetCourseOrder(orderCount);
    ASSERT_EQ(orderCount, 5);
    for (int32_t i = 0; i < orderCount; ++i)
        EXPECT_EQ(order[i], i);

    // The course content: "delaymin" 0 reads 1, "delaymax" 0 reads 4; the first villain
    // spawner becomes the villain spawner.
    sim.ActivateCourseForTest(0, nullptr);
    // Spawners are read by this separate step and land in the course state, not in the course
    // table entry checked above.
    sim.ReadCourseContent(0, sim.FindCourseElement(first));
    const SSimulatorCourseState& s = sim.GetCourseState();
    ASSERT_EQ(s.m_iSpawnerCount, 3);
    int32_t counted = 0;
    for (int32_t i = 0; i < s.m_iSpawnerCount; ++i)
    {
        const SSimulatorSpawner& sp = s.m_aSpawners[i];
        // The spawner is found by its count of 3, so the test does not depend on its place in the
        // array.
        if (sp.m_uCount != 3) continue;
        ++counted;
        EXPECT_EQ(sp.m_uDelayMin, 1);
        EXPECT_EQ(sp.m_uDelayMax, 4);
        EXPECT_NE(sp.m_uFlags & SSimulatorSpawner::kSingle, 0);
        EXPECT_NE(sp.m_uFlags & SSimulatorSpawner::kEnabled, 0);
        // With no "slot" attribute the slot reads 255 and the player slot -1.
        EXPECT_EQ(sp.m_uSlot, 255);
        EXPECT_EQ(sp.m_iPlayerSlot, -1);
    }
    // Without this check the loop could match no spawner and pass without testing anything.
    EXPECT_EQ(counted, 1);
    ASSERT_NE(s.m_pVillain, nullptr);
    EXPECT_EQ(s.m_pVillain->m_uSlot, 6);
}

// The XML holds one arena and one course more than the tables take: z0 to z25 and n0 to n35. The
// surplus entry is dropped and the earlier ones keep their places.
TEST_F(SimulatorTest, ArenasPastTheTwentyFifthAndCoursesPastTheThirtyFifthAreIgnored)
{
    std::string xml = "<SIMULATOR>";
    for (int i = 0; i < 26; ++i)
        xml += "<ARENA zone=\"z" + std::to_string(i) + "\" title=\"a" + std::to_string(i) + "\"/>";
    for (int i = 0; i < 36; ++i)
        xml += "<COURSE title=\"c" + std::to_string(i) + "\" name=\"n" + std::to_string(i) + "\"/>";
    xml += "</SIMULATOR>";
    CSimulator& sim = Load(xml);
    EXPECT_EQ(sim.GetArenaCount(), 25);
    EXPECT_EQ(sim.GetCourseCount(), 35);
    EXPECT_EQ(sim.FindCourseByName(handle_str<0>("n34")), 34);
    // The dropped course answers 0 like any unknown name, and 0 is also the first course's index.
    // A caller cannot tell the two apart from the result alone.
    EXPECT_EQ(sim.FindCourseByName(handle_str<0>("n35")), 0);
    // A table index past the end answers none.
    EXPECT_EQ(sim.GetCourse(35), nullptr);
    EXPECT_EQ(sim.GetArena(25), nullptr);
}

TEST_F(SimulatorTest, WithoutACourseTheAnswersAreNeutralAndTheTeamListsKeepTheirBounds)
{
    CSimulator& sim = Load(kFixture);
    EXPECT_FALSE(sim.IsCourseActive());
    // The boss values fall back to 1, which leaves a product unchanged, whereas the XP scale below
    // falls back to 0.
    EXPECT_EQ(sim.GetBossLevelBoost(), 1);
    EXPECT_FLOAT_EQ(sim.GetBossHealthScale(), 1.0f);
    EXPECT_FLOAT_EQ(sim.GetBossDamageScale(), 1.0f);
    EXPECT_TRUE(sim.GetBossName().empty());
    EXPECT_EQ(sim.GetCurrentCourse(), nullptr);
    EXPECT_EQ(sim.GetCourseArena(), nullptr);
    EXPECT_EQ(sim.GetCourseStats(), nullptr);
    EXPECT_FALSE(sim.CanThrow());
    EXPECT_FLOAT_EQ(sim.GetXPScale(), 0.0f);
    // An unknown name and the first course both give 0.
    EXPECT_EQ(sim.FindCourseByName(handle_str<0>("nothing_like_it")), 0);
    EXPECT_EQ(sim.FindCourseByName(handle_str<0>("first")), 0);
    EXPECT_EQ(sim.FindCourseByName(handle_str<0>("third")), 2);
    EXPECT_EQ(sim.GetObjectiveLine(0), nullptr);
    EXPECT_STREQ(sim.GetText(0), "\n");

    // With a course the scales and the boss are the course's.
    sim.ActivateCourseForTest(1, nullptr);
    EXPECT_EQ(sim.GetBossLevelBoost(), 4);
    EXPECT_FLOAT_EQ(sim.GetBossHealthScale(), 2.5f);
    EXPECT_FLOAT_EQ(sim.GetBossDamageScale(), 0.5f);
    // The course says "big_boss", so the comparison ignores case.
    EXPECT_TRUE(sim.IsCourseBoss("BIG_BOSS"));
    EXPECT_FALSE(sim.IsCourseBoss("small_boss"));
    EXPECT_TRUE(sim.CanThrow());
    EXPECT_TRUE(sim.IsSinglePlayerCourse());
    EXPECT_NE(sim.GetCourseStats(), nullptr);
    sim.DeactivateForTest();

    // SetTeamMember (c, 2) on an empty list fills it to four; slots outside -1..4 change
    // nothing; slot 4 clears the entry and -1 removes it.
    sim.ClearTeamLists();
    sim.SetTeamMember(7, 2);
    ASSERT_EQ(sim.GetTeamCount(), 4);
    const uint16_t expected[] = {0, 0, 7, 0};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(sim.GetTeamMember(i), expected[i]) << i;
    // 5 and -2 lie just outside the accepted range on either side; the other two are far beyond
    // it.
    for (const int32_t slot : {7, 5, -2, 1000})
    {
        sim.SetTeamMember(9, slot);
        EXPECT_EQ(sim.GetTeamCount(), 4);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(sim.GetTeamMember(i), expected[i]) << slot << " " << i;
    }
    // Slot 4 finds the entry by its character, here 7 at index 2, and zeroes it without shortening
    // the list. Slot -1 below does shorten it, from four entries to three.
    sim.SetTeamMember(7, 4);
    EXPECT_EQ(sim.GetTeamMember(2), 0);
    sim.SetTeamMember(5, 1);
    sim.SetTeamMember(5, -1);
    EXPECT_EQ(sim.GetTeamCount(), 3);
    // Index 4 is past the end of the list and answers 0, not an error.
    EXPECT_EQ(sim.GetTeamMember(4), 0);
    // The list holds four, so the fifth character is ignored and 1, 2, 3, 4 remain.
    for (uint16_t c : {1, 2, 3, 4, 5})
        sim.ToggleExtraMember(c);
    EXPECT_EQ(sim.GetExtraCount(), 4);
    sim.ToggleExtraMember(2);
    EXPECT_EQ(sim.GetExtraCount(), 3);
    // Removing 2 leaves 4 at index 1, not 3: the last entry fills the gap, so the order of the
    // extras is not kept.
    EXPECT_EQ(sim.GetExtraMember(1), 4);
}

// The mask has 24 bits, one for each slot from 5 to 28, with bit = slot - 5. Slot 5 clears bit 0
// and gives 0xFFFFFE; slot 28 then clears bit 23 and gives 0x7FFFFE.
TEST_F(SimulatorTest, SpawnSlotsOutsideFiveToTwentyEightChangeNothing)
{
    CSimulator& sim = Load(kFixture);
    // Slot 5 is in range, but no course is active yet, so the mask must stay full.
    sim.SetSpawnSlotEnabled(5, false, false);
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, 0xFFFFFFu);
    sim.ActivateCourseForTest(0, nullptr);
    // Slots below 5 would make slot - 5 wrap around, 29 would touch bit 24, and 40 would shift by
    // 35, more than a 32-bit value allows.
    for (const uint32_t slot : {0u, 4u, 29u, 40u, 0xFFFFFFFFu})
    {
        sim.SetSpawnSlotEnabled(slot, false, false);
        EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, 0xFFFFFFu) << slot;
    }
    sim.SetSpawnSlotEnabled(5, false, false);
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, 0xFFFFFEu);
    sim.SetSpawnSlotEnabled(28, false, false);
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, 0x7FFFFEu);
    sim.SetSpawnSlotEnabled(28, true, false);
    EXPECT_EQ(sim.GetCourseState().m_uSpawnSlotMask, 0xFFFFFEu);
}

TEST_F(SimulatorTest, ASetUpWithAnUnsafeZoneOrCourseNameQueuesNothingAndLeavesNoCourse)
{
    std::string xml = kFixture;
    // The new arena goes in before the pit, so "Bad Zone" now finds its arena by title and no
    // longer falls back to the yard. The zone's semicolon matters because map lines use that
    // character to separate commands.
    xml.replace(xml.find("<ARENA zone=\"pit_zone\""), 0, "<ARENA zone=\"bad;quit\" title=\"Semicolon\"/>");
    CSimulator& sim = Load(xml);
    ASSERT_EQ(sim.GetArenaCount(), 3);
    const uint8_t badZone = sim.FindCourseByName(handle_str<0>("bad_zone"));
    const uint8_t badName = sim.FindCourseByName(handle_str<0>("../escape"));
    // An unknown name would give 0, the index of a course that can be set up, and the loop below
    // would then test the wrong thing.
    ASSERT_NE(badZone, 0);
    ASSERT_NE(badName, 0);
    for (const uint8_t course : {badZone, badName})
    {
        SCOPED_TRACE(course);
        // Reports and queued commands are cleared on each pass, so a refusal of the first course
        // cannot count for the second.
        g_reports.clear();
        GetCommand().ClearPending();
        sim.SetupCourse(course, 1, false);
        EXPECT_EQ(GetCommand().GetQueuedCount(), 0);
        EXPECT_FALSE(sim.IsCourseActive());
        EXPECT_FALSE(sim.IsMapLoadIssued());
        bool told = false;
        for (const std::string& r : g_reports)
            told = told || r.find("not a safe name") != std::string::npos;
        EXPECT_TRUE(told);
    }
    // An index past the table does nothing.
    sim.SetupCourse(200, 1, false);
    EXPECT_FALSE(sim.IsCourseActive());

    // A safe course without a hero chosen with argument 0 opens the character screen.
    g_reports.clear();
    sim.SetupCourse(0, 0, true);
    EXPECT_STREQ(sim.GetLastMapLine(),
                 "settarnwingparms FALSE pit_zone FALSE TRUE FALSE; opencharactersmenu");
    // The two commands joined by a semicolon are queued as one entry.
    EXPECT_EQ(GetCommand().GetQueuedCount(), 1);
    EXPECT_TRUE(sim.IsCourseActive());
    EXPECT_TRUE(sim.IsCoursePending());
    EXPECT_TRUE(sim.IsMapLoadIssued());
    EXPECT_TRUE(sim.GetSetupFlag());
    // Restarting keeps the hero-frame setting saved at the first set-up.
    GetHud().SetAutoMapMode(2);
    sim.SetRestarting(false);
    GetCommand().ClearPending();
    sim.SetupCourse(0, 1, false);
    EXPECT_EQ(sim.GetCourseState().m_uSavedFramesMode, 2u);
    // Mode 1 differs from the saved 2 on purpose: if the restart saved the setting again, the
    // checks below would read 1, and EndCourse would give the HUD the wrong mode.
    GetHud().SetAutoMapMode(1);
    GetCommand().ClearPending();
    sim.RestartCourse();
    EXPECT_STREQ(sim.GetLastMapLine(), "loadmap pit_zone");
    EXPECT_EQ(sim.GetCourseState().m_uSavedFramesMode, 2u);
    sim.EndCourse();
    EXPECT_FALSE(sim.IsCourseActive());
    EXPECT_EQ(sim.GetHudFramesMode(), 2u);
    EXPECT_EQ(GetHud().GetAutoMapMode(), 2u) << "the HUD has its automap mode back";
}
