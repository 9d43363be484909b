// Automatic point spending: the class file, level bonus rules, attribute spending by the
// class shares, talent spending and its stops, reserved powers, the normal-difficulty cap
// and filling the power slots with new powers.
#include <gtest/gtest.h>

#include <string>

#include "RosterFixture.h"
#include "TalentFixture.h"
#include "characters/AutoSpend.h"
#include "game/session/GameObject.h"
#include "support/SessionTestSupport.h"

namespace
{
class AutoSpendTest : public RosterTest
{
  protected:
    void SetUp() override
    {
        RosterTest::SetUp();
        sessiontest::WriteCompiled("data/autospend.xmlb", R"(<AutoSpend>
            <CharacterClass name="even" strength="1" body="1" mind="1">
              <bonus start="5" rate="5" strength="1" body="-1"/>
              <bonus start="3" mind="2"/>
            </CharacterClass>
            <CharacterClass name="brute" strength="3" body="1"/>
            <CharacterClass name="even">
              <bonus start="7" rate="0" strength="4"/><bonus/><bonus/><bonus start="99"/>
            </CharacterClass>
            <CharacterClass name="third"/><CharacterClass name="fourth"/><CharacterClass name="fifth"/>
          </AutoSpend>)");
        GetAutoSpend().Clear();
        GetAutoSpend().Load();
        sela = Record("sela");
        ASSERT_NE(sela, nullptr);
        sela->m_pStats->SetAutoSpendBuild("even");
        GetGameObject().SetDifficulty(2);
    }
    void TearDown() override
    {
        GetAutoSpend().Clear();
        GetGameObject().SetDifficulty(1);
        GetTalentSystem().UnloadCategory(8);
        RosterTest::TearDown();
    }
    // Gives sela her own talents (ids from (table index + 1) x 100) and the shared ones,
    // each held with its granted level.
    void HoldTalents(const std::string& own, const std::string& shared,
                     std::initializer_list<std::pair<const char*, int>> held)
    {
        sessiontest::WriteCompiled("data/talents/sela.xmlb", "<talents>" + own + "</talents>");
        ASSERT_TRUE(GetTalentSystem().LoadForCharacter("sela", 8));
        talenttest::SharedTalents() = shared;
        talenttest::ReloadShared();
        for (const auto& [name, level] : held)
            ASSERT_TRUE(sela->m_attributes.AddTalentByName("sela", name, level, 0, "", 255)) << name;
    }
    uint16_t Id(const char* name) { return GetTalentSystem().FindTalentByName(name); }
    int32_t Level(const char* name)
    {
        return sela->m_attributes.GetTalentBase(Id(name)) + sela->m_attributes.GetTalentLevel(Id(name));
    }

    SCharacterRecord* sela = nullptr;
};
} // namespace

TEST_F(AutoSpendTest, ClassesReadTheirSharesAndAtMostFourRules)
{
    CAutoSpend& spend = GetAutoSpend();
    EXPECT_EQ(spend.GetClassCount(), 4) << "the fifth class is skipped";
    EXPECT_EQ(spend.FindClass("fifth"), nullptr);
    const CAutoSpendClass* even = spend.FindClass("even");
    ASSERT_NE(even, nullptr);
    EXPECT_FLOAT_EQ(even->afShares[0], 1.0f / 3.0f);
    EXPECT_EQ(even->iBonusCount, 4) << "named twice: the rules add up to four";
    EXPECT_EQ(even->aBonuses[2].uStart, 7);
    const CAutoSpendClass* third = spend.FindClass("third");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->afShares[0], 0.0f) << "no weights leave the shares as they were";
    EXPECT_FLOAT_EQ(spend.FindClass("brute")->afShares[0], 0.75f);
}

TEST_F(AutoSpendTest, LevelBonusRulesApplyAtTheirStartAndEveryRateLevels)
{
    CAutoSpend& spend = GetAutoSpend();
    CAttributes& a = sela->m_attributes;
    a.SetAttributeBonusPart(1, 10);
    struct SCase
    {
        uint32_t level;
        int strength, body, mind;
    };
    // Start 5 and rate 5: at 5, 10 and 15; start 3 with no rate and start 7 with rate 0:
    // only at their start.
    const SCase cases[] = {{3, 0, 10, 2}, {4, 0, 10, 2}, {5, 1, 9, 2},  {6, 1, 9, 2},
                           {7, 5, 9, 2},  {10, 6, 8, 2}, {12, 6, 8, 2}, {15, 7, 7, 2}};
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(spend.ApplyLevelBonus(sela, c.level, false));
        EXPECT_EQ(a.GetAttributeBonusPart(0), c.strength) << c.level;
        EXPECT_EQ(a.GetAttributeBonusPart(1), c.body) << c.level;
        EXPECT_EQ(a.GetAttributeBonusPart(2), c.mind) << c.level;
    }
    // Removing a level takes the same amounts off.
    spend.ApplyLevelBonus(sela, 15, true);
    EXPECT_EQ(a.GetAttributeBonusPart(0), 6);
    EXPECT_EQ(a.GetAttributeBonusPart(1), 8);

    EXPECT_TRUE(spend.ApplyLevelBonus(nullptr, 5, false));
    sela->m_pStats->SetAutoSpendBuild("unknown");
    EXPECT_FALSE(spend.ApplyLevelBonus(sela, 5, false)) << "no class";
}

TEST_F(AutoSpendTest, AttributePointsFollowTheSharesAndStayWhenNoAttributeTakesThem)
{
    CAutoSpend& spend = GetAutoSpend();
    CAttributes& a = sela->m_attributes;
    for (uint32_t i = 0; i < 3; ++i)
        a.SetAttribute(i, 10);
    a.SetStatPoints(2);
    // No attribute is below its target: the first takes the point; then body is.
    EXPECT_TRUE(spend.SpendTalentPoints(sela, true, false, false));
    EXPECT_EQ(a.GetAttributePending(0), 1);
    EXPECT_EQ(a.GetAttributePending(1), 1);
    EXPECT_EQ(a.GetAttributePending(2), 0);
    EXPECT_EQ(a.GetStatPoints(), 0);

    // With every attribute at 250 no point can be spent: the points are kept and the
    // spending does not report success.
    a.CommitPending();
    for (uint32_t i = 0; i < 3; ++i)
        a.SetAttribute(i, 250);
    a.SetStatPoints(3);
    EXPECT_FALSE(spend.SpendTalentPoints(sela, true, true, false));
    EXPECT_EQ(a.GetStatPoints(), 3);
    // One attribute below the limit takes them all.
    a.SetAttribute(2, 200);
    EXPECT_TRUE(spend.SpendTalentPoints(sela, true, false, false));
    EXPECT_EQ(a.GetAttributePending(2), 3);
}

TEST_F(AutoSpendTest, TalentSpendingStopsWithPointsLeftWhenNoTalentCanTakeThem)
{
    HoldTalents("", R"(<talent name="capped" power="p"><level><tier count="1"/></level></talent>
        <talent name="child" power="p" parent="capped"><level><tier count="3"/></level></talent>
        <talent name="passive"><level><tier count="3"/></level></talent>
        <talent name="dear" power="p"><level><tier count="3" cost="9"/></level></talent>
        <talent name="blocked" power="p"><level><tier count="3"/><require cat="level" level="50"/></level></talent>
        <talent name="learn" power="p"><level><tier count="2"/></level></talent>)",
                {{"capped", 1}, {"child", 0}, {"passive", 0}, {"dear", 0}, {"blocked", 0}, {"learn", 0}});
    sela->m_attributes.SetTalentPoints(5);
    EXPECT_FALSE(GetAutoSpend().SpendTalentPoints(sela, false, true, false));
    EXPECT_EQ(Level("learn"), 2) << "the only talent that could take points took two";
    EXPECT_EQ(sela->m_attributes.GetTalentPoints(), 3);
    for (const char* name : {"capped", "child", "passive", "dear", "blocked"})
        EXPECT_EQ(Level(name), name[0] == 'c' && name[1] == 'a' ? 1 : 0) << name;
}

TEST_F(AutoSpendTest, ReservedPowersAndTheNormalDifficultyCapHoldTalentsBack)
{
    HoldTalents(R"(<talent name="big_attack" power="p_big"><level><tier count="20"/></level></talent>)",
                R"(<talent name="tiered" power="p"><level><tier count="5"/>
                     <tier count="5" difficulty="hard"/></level></talent>)",
                {{"big_attack", 0}, {"tiered", 0}});
    ASSERT_GE(Id("big_attack"), 100);
    sela->m_attributes.SetTalentPoints(40);
    // A power with its 20 levels stops at 8 while powers are reserved.
    EXPECT_FALSE(GetAutoSpend().SpendTalentPoints(sela, false, true, true));
    EXPECT_EQ(Level("big_attack"), 8);
    EXPECT_EQ(Level("tiered"), 10);

    // On normal difficulty the talent stops at its normal-difficulty cap.
    sela->m_attributes.SetTalentLevel(Id("tiered"), 0);
    GetGameObject().SetDifficulty(1);
    sela->m_attributes.SetTalentPoints(40);
    EXPECT_FALSE(GetAutoSpend().SpendTalentPoints(sela, false, true, false));
    EXPECT_EQ(Level("tiered"), 5);
    EXPECT_EQ(Level("big_attack"), 20);
}

TEST_F(AutoSpendTest, NewPowersFillTheAttackSlotsButNeverMoveIntoSlotThree)
{
    HoldTalents(R"(<talent name="jab" power="p_jab"><level><tier count="3"/></level></talent>
        <talent name="rally" power="p_rally" type="team_vorkan"><level><tier count="3"/></level></talent>)",
                "", {{"jab", 0}, {"rally", 0}});
    for (int32_t s = 0; s < SCharacterRecord::kPowerSlots; ++s)
        sela->SetPowerName(s, "");
    sela->m_attributes.SetTalentPoints(2);
    GetAutoSpend().SpendTalentPoints(sela, false, true, false);
    // Each fresh talent scores above one already learned: one level each.
    EXPECT_EQ(Level("jab"), 1);
    EXPECT_EQ(Level("rally"), 1);
    EXPECT_STREQ(sela->GetPowerName(0), "p_jab") << "a new attack goes into the first attack slot";
    EXPECT_STREQ(sela->GetPowerName(1), "");
    EXPECT_STREQ(sela->GetPowerName(3), "") << "slot 3 takes only a power already in it";
}

// A granted team power gains bonus ranks with the character's level: none below 10, 1 at
// 10, 4 at 27 (1 + 7 x 17/35, truncated), 8 from 45; they count into its effective level up
// to its last level. A power held without a granted level and an attack gain none.
TEST_F(AutoSpendTest, GrantedTeamPowersGainBonusRanksWithTheLevelFromTen)
{
    HoldTalents(R"(<talent name="jab" power="p_jab"><level><tier count="9"/></level></talent>
        <talent name="rally" power="p_rally" type="team_vorkan"><level><tier count="6"/></level></talent>
        <talent name="storm" power="p_storm" type="vorkan"><level><tier count="9"/></level></talent>)",
                "", {{"jab", 0}, {"rally", 0}, {"storm", 0}});
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(Id("jab"), 1));
    ASSERT_TRUE(sela->m_attributes.SetTalentBase(Id("rally"), 1));
    ASSERT_EQ(sela->m_attributes.GetTalentBase(Id("rally")), 1);
    struct SCase
    {
        uint8_t m_uLevel;
        int32_t m_iRank;
    };
    for (const SCase& c : {SCase{9, 0}, SCase{10, 1}, SCase{27, 4}, SCase{45, 8}, SCase{60, 8}, SCase{1, 0}})
    {
        SCOPED_TRACE(int32_t(c.m_uLevel));
        sela->m_attributes.SetLevel(c.m_uLevel);
        sela->ScaleTalentBonusRanks();
        int32_t rally = -1, jab = -1, storm = -1;
        for (uint32_t i = 0; i < sela->m_attributes.GetTalentCount(); ++i)
        {
            const STalentEntry& e = sela->m_attributes.GetTalentEntry(i);
            if (e.m_uId == Id("rally")) rally = e.m_uBonusRank;
            if (e.m_uId == Id("jab")) jab = e.m_uBonusRank;
            if (e.m_uId == Id("storm")) storm = e.m_uBonusRank;
        }
        EXPECT_EQ(rally, c.m_iRank);
        EXPECT_EQ(jab, 0) << "an attack";
        EXPECT_EQ(storm, 0) << "not granted";
        EXPECT_EQ(sela->m_attributes.GetEffectiveTalentLevel(Id("rally"), nullptr, nullptr),
                  std::min(1 + c.m_iRank, 6));
        EXPECT_EQ(sela->m_attributes.GetEffectiveTalentLevel(Id("jab"), nullptr, nullptr), 1);
    }
}
