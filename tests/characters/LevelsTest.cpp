// Levels and experience: the experience cap and floor, levels that follow experience,
// level-up rewards given and taken back, and the team level.
#include "RosterFixture.h"
#include "TalentFixture.h"
#include "support/SessionTestSupport.h"

namespace
{
// Gives the tests a hero record with stat data. They drive it by setting an experience total,
// letting the level follow, and then processing the levels gained or lost.
class LevelsTest : public RosterTest
{
  protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        hero = Record("sela");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // hero without checking it again.
        ASSERT_TRUE(hero && hero->m_pStats);
    }
    // Stores a total directly and then brings the level in line with it, up or down. Rewards are
    // untouched until ProcessLevelUps runs.
    void SetExperience(uint32_t xp)
    {
        hero->m_pStats->SetExperience(xp);
        hero->UpdateLevelFromXp();
    }
    SCharacterRecord* hero = nullptr;
};
} // namespace

TEST_F(LevelsTest, ExperienceStopsAtTheMaximumAndAtZero)
{
    uint32_t max = 0;
    Roster().GetMaxExperience(&max);
    hero->AddExperience(2000000000);
    EXPECT_EQ(hero->GetExperience(), max);
    // The answer is the change in level, not the level itself: from 1 to 99 is 98.
    EXPECT_EQ(hero->UpdateLevelFromXp(), 98);
    EXPECT_EQ(hero->m_attributes.GetLevel(), 99); // and never past it
    SetExperience(100);
    hero->AddExperience(-5000); // a drop past zero stays at zero
    EXPECT_EQ(hero->GetExperience(), 0u);
    EXPECT_EQ(hero->m_attributes.GetLevel(), 1);
    // With the exempt flag set, added experience is dropped, so the total stays at the 0 left by
    // the step before.
    hero->m_uFlagsA |= kFlagA_XpExempt;
    hero->AddExperience(5000);
    EXPECT_EQ(hero->GetExperience(), 0u);
}

TEST_F(LevelsTest, ALevelFiveHeroLosingExperienceLosesLevelsOneAtATimeAndItsAiPower)
{
    SetExperience(uint32_t(Roster().GetExperienceForLevel(5)));
    ASSERT_EQ(hero->m_attributes.GetLevel(), 5);
    hero->SetAiPower(3);
    // The total is set on the stat data and not through the helper, because the helper discards
    // the answer of UpdateLevelFromXp that the next line checks. One point above the threshold of
    // level 3 is a drop of two levels.
    hero->m_pStats->SetExperience(uint32_t(Roster().GetExperienceForLevel(3)) + 1);
    EXPECT_EQ(hero->UpdateLevelFromXp(), -2);
    EXPECT_EQ(hero->m_attributes.GetLevel(), 3);
    EXPECT_EQ(hero->m_attributes.GetAiPower(), 0);
    // A non-hero record does not follow its experience.
    ASSERT_TRUE(LoadZoneList(R"(<character name="grunt"/>)"));
    EXPECT_EQ(Record("grunt")->UpdateLevelFromXp(), 0);
}

TEST_F(LevelsTest, LevelsTwoToTwelveGiveSevenTalentPoints)
{
    const uint16_t slam = talenttest::AddTalent("slam", 10, 1);
    ASSERT_TRUE(hero->m_attributes.AddTalentByName("sela", "slam", 1, 0, "", 255));
    ASSERT_TRUE(hero->m_attributes.HoldsTalent(slam));
    // Reaching level 12 in one jump leaves the processed level behind, so the rewards of levels 2
    // to 12 are all due in a single call.
    SetExperience(uint32_t(Roster().GetExperienceForLevel(12)));
    ASSERT_EQ(hero->m_attributes.GetLevel(), 12);
    EXPECT_TRUE(hero->CanSpendPoints()); // no points yet, but levels to process
    EXPECT_EQ(hero->ProcessLevelUps(), 1);
    EXPECT_EQ(hero->m_attributes.GetTalentPoints(), 7); // 2, 4, 6, 8, 10, 11, 12
    EXPECT_EQ(hero->m_pStats->GetProcessedLevel(), 12);
    // The processed level has caught up with the real one, so a second call answers 0 and gives
    // the same rewards no second time.
    EXPECT_EQ(hero->ProcessLevelUps(), 0);
}

TEST_F(LevelsTest, LosingLevelsTakesWhatIsOwedFromRaisedTalentsOnly)
{
    const uint16_t a = talenttest::AddTalent("a", 10, 1);
    const uint16_t b = talenttest::AddTalent("b", 10, 1);
    const uint16_t base = talenttest::AddTalent("c", 10, 1);
    CAttributes& attributes = hero->m_attributes;
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(attributes.AddTalentByName("sela", name, 1, 0, "", 255));
    attributes.SetTalentBase(a, 3); // raised above their start level 1
    attributes.SetTalentBase(b, 3);
    SetExperience(uint32_t(Roster().GetExperienceForLevel(12)));
    // Marks the levels up to 12 as already rewarded. Otherwise the processing below would have
    // gains to hand out instead of a loss to collect.
    hero->m_pStats->SetProcessedLevel(12);
    attributes.SetTalentPoints(1);

    SetExperience(uint32_t(Roster().GetExperienceForLevel(9)));
    ASSERT_EQ(attributes.GetLevel(), 9);
    EXPECT_EQ(hero->ProcessLevelUps(), -1);
    // Levels 12, 11 and 10 owed three points: the pooled one and two granted levels.
    EXPECT_EQ(attributes.GetTalentPoints(), 0);
    // Two levels are taken from the 3 + 3 raised ones. The sum is checked because the test does
    // not fix which of the two talents pays.
    EXPECT_EQ(attributes.GetTalentBase(a) + attributes.GetTalentBase(b), 4);
    EXPECT_EQ(attributes.GetTalentBase(base), 1); // at its start level: never taken
    EXPECT_EQ(hero->m_pStats->GetProcessedLevel(), 9);
}

TEST_F(LevelsTest, AWalkOverTalentsWorthNothingEnds)
{
    // The last argument is 0 here, where the other talents have 1: a level of this talent pays
    // back no points.
    const uint16_t free = talenttest::AddTalent("free", 10, 0);
    CAttributes& attributes = hero->m_attributes;
    ASSERT_TRUE(attributes.AddTalentByName("sela", "free", 0, 0, "", 255));
    attributes.SetTalentBase(free, 2);
    SetExperience(uint32_t(Roster().GetExperienceForLevel(4)));
    hero->m_pStats->SetProcessedLevel(4);
    SetExperience(uint32_t(Roster().GetExperienceForLevel(3)));
    // Level 4 owes a point, as even levels up to 10 do, and the pool is empty. The one raised
    // talent cannot reduce that debt, so the walk has to stop without it and leave its level at 2.
    EXPECT_EQ(hero->ProcessLevelUps(), -1);
    EXPECT_EQ(attributes.GetTalentBase(free), 2);
}

TEST_F(LevelsTest, TheTeamLevelFollowsItsTableAndStopsAtThirty)
{
    SCharacterRecord* team = Record("team_character");
    ASSERT_TRUE(team && team->m_pStats);
    // Asking for level 45 ends at the cap: the total stays at 2900 and the level at 30.
    team->SetLevelExperience(45);
    EXPECT_EQ(team->m_pStats->GetTeamExperience(), 2900u);
    EXPECT_EQ(team->m_pStats->GetTeamLevel(), 30);
    EXPECT_EQ(team->GetEffectiveLevel(), 30);
    team->AddTeamExperience(5000);
    // Experience beyond the last level brings no change, so the answer is 0.
    EXPECT_EQ(team->UpdateTeamLevel(), 0);
    EXPECT_EQ(team->m_pStats->GetTeamLevel(), 30);
}

TEST_F(LevelsTest, GrantedLevelsLandBetweenTheirThresholds)
{
    // Four levels are added to the starting level 1, and the 0.5 places the total halfway between
    // the thresholds of levels 5 and 6.
    Roster().GrantLevels(hero, 4, false, 0.5f, 0);
    EXPECT_EQ(hero->m_attributes.GetLevel(), 5);
    const int32_t t5 = Roster().GetExperienceForLevel(5), t6 = Roster().GetExperienceForLevel(6);
    EXPECT_EQ(int32_t(hero->GetExperience()), t5 + (t6 - t5) / 2);
    // In contrast to GrantLevels this takes a target level, and it can also lower the hero.
    Roster().SetCharacterLevel("sela", 2);
    EXPECT_EQ(hero->m_attributes.GetLevel(), 2);
}

TEST_F(LevelsTest, ACharacterWithStatsFromItsLevelTakesItsMonsterTalentLevels)
{
    // The talents are registered before the zone list is loaded, because the new record already
    // carries levels for them when it is first looked at.
    const uint16_t high = talenttest::AddTalent("monst_dmg_high", 99, 1);
    const uint16_t low = talenttest::AddTalent("monst_dmg_low", 99, 1);
    const uint16_t health = talenttest::AddTalent("monst_health", 99, 1);
    ASSERT_TRUE(LoadZoneList(R"(<character name="grunt"/>)"));
    SCharacterRecord* grunt = Record("grunt");
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(grunt->m_attributes.GetTalentBase(high), 4);
    EXPECT_EQ(grunt->m_attributes.GetTalentBase(low), 3);
    EXPECT_EQ(grunt->m_attributes.GetTalentBase(health), 4);
    EXPECT_TRUE(grunt->m_uFlagsB & kFlagB_TalentValuesStale);
    const struct
    {
        int32_t level, stored, low;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {150, 99, 79}};
    // Levels outside the range are pulled in to 1 and 99 before the talent level is worked out, so
    // 0 gives the same result as 1, and 150 gives a talent level of 79.
    for (const auto& c : cases)
    {
        grunt->SetNpcLevel(c.level);
        EXPECT_EQ(grunt->m_attributes.GetLevel(), c.stored) << c.level;
        EXPECT_EQ(grunt->m_attributes.GetTalentBase(low), c.low) << c.level;
    }
}

TEST_F(LevelsTest, AfterALevelLossASlotWhosePowerIsNotHeldMovesOnToTheNextThatFits)
{
    sessiontest::WriteCompiled("data/talents/sela.xmlb", R"(<talents>
        <talent name="jab" power="p_jab" type="attack"/>
        <talent name="kick" power="p_kick" type="attack"/>
        <talent name="rally" power="p_rally" type="boost"/></talents>)");
    ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 9));
    CAttributes& attributes = hero->m_attributes;
    // jab and kick get a granted level and rally gets none, so rally's power is neither held nor
    // on offer for a slot.
    attributes.SetTalentBase(GetTalentSystem().FindTalentByName("jab"), 1);
    attributes.SetTalentBase(GetTalentSystem().FindTalentByName("kick"), 1);
    hero->SetPowerName(1, "p_kick");
    hero->SetPowerName(2, "p_rally"); // rally has no granted level: nothing else fits
    SetExperience(uint32_t(Roster().GetExperienceForLevel(3)));
    hero->m_pStats->SetProcessedLevel(3);
    // Points in the pool can cover what a lost level owes, so jab and kick keep the granted levels
    // that the slot checks below rest on.
    attributes.SetTalentPoints(5);
    SetExperience(uint32_t(Roster().GetExperienceForLevel(2)));
    EXPECT_EQ(hero->ProcessLevelUps(), -1);
    EXPECT_STREQ(hero->GetPowerName(0), "p_jab") << "power_attack is not held: the first that fits";
    EXPECT_STREQ(hero->GetPowerName(1), "p_kick") << "held with a granted level";
    EXPECT_STREQ(hero->GetPowerName(2), "p_rally") << "an empty list keeps the name";
    // The talent system is shared, so the category loaded here is emptied before another test
    // runs.
    GetTalentSystem().UnloadCategory(9);
}
