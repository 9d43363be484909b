// Team combo hits on actors of the headless demo zone: the game-wide cooldown, the kinds,
// the heroes' remembered combo nodes, the bonus and who is shown and counted.
#include <string>
#include <vector>

#include "DataTest.h"
#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/StatSystem.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/data/XmlbDocument.h"
#include "game/map/Map.h"
#include "game/map/ZoneStats.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

namespace
{
const char* const kComboStyle = R"(<FightingStyle>
  <FightMove Name="tc_start" ComboTextStarter="Rising"/>
  <FightMove Name="tc_finish" ComboTextFinisher="Storm"/>
  <FightMove Name="tc_fallback" Fallback="tc_start"/>
  <FightMove Name="tc_plain"/>
  <FightMove Name="tc_both" ComboTextStarter="Up" ComboTextFinisher="Down"/>
</FightingStyle>)";

class TeamCombo : public ActorTest
{
  protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        m_pStyle = GetCombatStyles().FindStyle("data/fightstyles/grubling");
        ASSERT_NE(m_pStyle, nullptr);
        const std::vector<char> bytes = datatest::Compile(kComboStyle);
        XmlbDocument document;
        ASSERT_TRUE(document.LoadFromMemory("t_combo", bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(ParseFightStyleDocument(m_pStyle, document));
        m_pFirst = Spawn({{"character", "tavi"}});
        m_pSecond = Spawn({{"character", "brannoc"}});
        m_pVictim = Spawn({{"character", "ash_grunt"}});
        ASSERT_TRUE(m_pFirst && m_pSecond && m_pVictim);
        for (CActor* actor : {m_pFirst, m_pSecond, m_pVictim})
        {
            actor->CancelThink();
            ASSERT_TRUE(actor->SetOverrideStyle(m_pStyle, true));
        }
        GetGameObject().SetAuxTime(0.0f);
    }
    // A power hit of the second hero with the node on the victim.
    SAttackInfo PowerHit(const char* node, float damage)
    {
        SAttackInfo attack;
        attack.hAttacker = m_pSecond->GetHandle();
        attack.hVictim = m_pVictim->GetHandle();
        attack.fDamage = damage;
        attack.bFromPower = 1;
        attack.hNodeName = handle_str<3>(node).value();
        return attack;
    }
    // Runs the combo at the game time; whether the HUD was asked to show one.
    bool Combo(float time, SAttackInfo* attack, int32_t kind, const char* text = nullptr)
    {
        GetGameObject().SetGameTime(time);
        GetHud().GetCombo().Reset();
        CCombatSystem::TeamCombo(attack, m_pFirst->GetHandle(), m_pSecond->GetHandle(),
                                 m_pVictim->GetHandle(), kind, text);
        return GetHud().GetCombo().IsActive();
    }
    CFightStyle* m_pStyle = nullptr;
    CActor* m_pFirst = nullptr;
    CActor* m_pSecond = nullptr;
    CActor* m_pVictim = nullptr;
};
} // namespace

TEST(TeamComboBonus, ATenthOfTheDamageAboveTheLevelFloorRoundedUp)
{
    const struct
    {
        float m_fDamage;
        int32_t m_iLevel;
        float m_fBonus;
    } cases[] = {{3.0f, 10, 2.0f}, {250.0f, 1, 25.0f}, {0.0f, 0, 1.0f}, {171.0f, 1, 18.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TeamComboBonus(c.m_fDamage, c.m_iLevel), c.m_fBonus) << c.m_fDamage;
}

TEST_F(TeamCombo, OneComboPerSecondAndTheCooldownRunsEvenForRefusals)
{
    // The heroes count for team combos: their remembered combo nodes stay.
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>("tc_start"));
    ASSERT_EQ(m_pFirst->GetComboNodeName(), handle_str<3>("tc_start"));
    const float t = GetGameObject().GetGameTime() + 10.0f;

    SAttackInfo hit = PowerHit("tc_finish", 3.0f);
    ASSERT_TRUE(Combo(t, &hit, 0));
    EXPECT_EQ(m_pSecond->GetComboNodeName(), handle_str<3>("tc_finish"));
    EXPECT_FLOAT_EQ(hit.fDamage, 3.0f + TeamComboBonus(3.0f, m_pSecond->GetStatLevel()));
    EXPECT_EQ(GetHud().GetCombo().points, int32_t(hit.fDamage - 3.0f));
    EXPECT_EQ(m_pVictim->GetTeamComboCount(), 1u);

    // 0.5 s later: refused; 1.0 s after the accepted one: accepted.
    SAttackInfo again = PowerHit("tc_finish", 3.0f);
    EXPECT_FALSE(Combo(t + 0.5f, &again, 0));
    EXPECT_FLOAT_EQ(again.fDamage, 3.0f);
    EXPECT_TRUE(Combo(t + 1.0f, &again, 0));

    // Kind 2 only restarts the cooldown.
    EXPECT_FALSE(Combo(t + 2.0f, &again, 2));
    EXPECT_FALSE(Combo(t + 2.5f, &again, 0));
    EXPECT_EQ(GetGameObject().GetAuxTime(), t + 3.0f);
    EXPECT_EQ(m_pVictim->GetTeamComboCount(), 2u);
}

TEST_F(TeamCombo, TheRememberedNodesDecideUnlessATextIsGiven)
{
    const float t = GetGameObject().GetGameTime() + 10.0f;
    // A node without combo texts is remembered as no node: kind 0 is refused, and kind 1
    // only needs the second hero's finisher.
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>("tc_plain"));
    EXPECT_TRUE(m_pFirst->GetComboNodeName().empty());
    SAttackInfo hit = PowerHit("tc_finish", 3.0f);
    EXPECT_FALSE(Combo(t, &hit, 0));
    EXPECT_EQ(m_pVictim->GetTeamComboCount(), 0u);
    // A node with a pooled extra record but no starter key counts, with the empty text.
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>("tc_fallback"));
    EXPECT_TRUE(Combo(t + 1.0f, &hit, 0));
    EXPECT_STREQ(GetHud().GetCombo().nameA, "");
    // Kind 1 counts three.
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>("tc_start"));
    EXPECT_TRUE(Combo(t + 2.0f, &hit, 1));
    EXPECT_EQ(m_pVictim->GetTeamComboCount(), 4u);
    // A given text needs no record and tests no nodes.
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>());
    EXPECT_TRUE(Combo(t + 3.0f, nullptr, 0, "Tandem"));
    EXPECT_STREQ(GetHud().GetCombo().nameA, "Tandem");
    EXPECT_EQ(GetHud().GetCombo().points, 0);
}

TEST_F(TeamCombo, ASpecialFinisherKeepsItsOwnTextInATeamSpecialCombo)
{
    const float t = GetGameObject().GetGameTime() + 10.0f;
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>("tc_start"));
    CCombatNode* both = m_pStyle->FindNode(handle_str<3>("tc_both"));
    ASSERT_NE(both, nullptr);
    // A finisher with a starter text of its own gives way to the first hero's finisher text
    // (tc_start has none set: the empty text) ...
    SAttackInfo hit = PowerHit("tc_both", 3.0f);
    ASSERT_TRUE(Combo(t, &hit, 1));
    EXPECT_STREQ(GetHud().GetCombo().nameA, "");
    // ... unless it is a special move: either of its two marks keeps its own.
    for (const bool second : {false, true})
    {
        both->SetMarks(true, second);
        SAttackInfo special = PowerHit("tc_both", 3.0f);
        ASSERT_TRUE(Combo(t + (second ? 2.0f : 1.0f), &special, 1));
        EXPECT_STREQ(GetHud().GetCombo().nameA, "Down") << second;
    }
    both->SetMarks(false, false);
}

TEST_F(TeamCombo, AnInvulnerableVictimTakesNoBonusButTheComboCounts)
{
    m_pFirst->UpdateCharacterNodeSet(handle_str<3>("tc_start"));
    m_pVictim->SetInvulnerable(100.0f);
    const float t = GetGameObject().GetGameTime() + 1.0f;
    SAttackInfo hit = PowerHit("tc_finish", 50.0f);
    ASSERT_TRUE(Combo(t, &hit, 0));
    EXPECT_FLOAT_EQ(hit.fDamage, 50.0f);
    EXPECT_EQ(GetHud().GetCombo().points, 0);
    EXPECT_EQ(m_pVictim->GetTeamComboCount(), 1u);
}

TEST_F(TeamCombo, StatisticsCountTwoHeroesOnlyAndAVictimlessComboCountsNoVictim)
{
    CZoneStats& stats = GetMap().GetZoneStats();
    const int32_t first = m_pFirst->GetStatRecord()->m_uTableIndex;
    const int32_t second = m_pSecond->GetStatRecord()->m_uTableIndex;
    const float before = stats.GetCharacterStat(5, first);
    const float t = GetGameObject().GetGameTime() + 1.0f;

    // Two heroes without player slots: both characters count, as player -1.
    EXPECT_TRUE(Combo(t, nullptr, 0, "Pair"));
    EXPECT_EQ(stats.GetCharacterStat(5, first), before + 1.0f);
    EXPECT_EQ(stats.GetCharacterStat(5, second), before + 1.0f);

    // A partner of another team: shown, but no statistics.
    GetGameObject().SetGameTime(t + 1.0f);
    GetHud().GetCombo().Reset();
    CCombatSystem::TeamCombo(nullptr, m_pFirst->GetHandle(), m_pVictim->GetHandle(), m_pVictim->GetHandle(),
                             0, "Odd");
    EXPECT_TRUE(GetHud().GetCombo().IsActive());
    EXPECT_STREQ(GetHud().GetCombo().nameA, "Odd");
    EXPECT_EQ(stats.GetCharacterStat(5, first), before + 1.0f);

    // No victim actor: no one's count changes, the rest goes on.
    GetGameObject().SetGameTime(t + 2.0f);
    const uint16_t count = m_pVictim->GetTeamComboCount();
    GetHud().GetCombo().Reset();
    CCombatSystem::TeamCombo(nullptr, m_pFirst->GetHandle(), m_pSecond->GetHandle(), 0, 0, "Nobody");
    EXPECT_TRUE(GetHud().GetCombo().IsActive());
    EXPECT_STREQ(GetHud().GetCombo().nameA, "Nobody");
    EXPECT_EQ(m_pVictim->GetTeamComboCount(), count);
    EXPECT_EQ(stats.GetCharacterStat(5, first), before + 2.0f);
}

// The statistics' team-combo count: both characters below 37 and every valid player count
// once; a character index of 37 or above, or a player of -1, counts nothing.
TEST_F(TeamCombo, TheStatisticsCountATeamComboPerCharacterAndPlayer)
{
    CZoneStats& stats = GetMap().GetZoneStats();
    const int32_t first = m_pFirst->GetStatRecord()->m_uTableIndex;
    const int32_t second = m_pSecond->GetStatRecord()->m_uTableIndex;
    const float a = stats.GetCharacterStat(5, first), b = stats.GetCharacterStat(5, second);
    const float player = stats.GetPlayerStat(5, 0);
    GetStatSystem().CountTeamCombo(first, 0, second, -1);
    EXPECT_EQ(stats.GetCharacterStat(5, first), a + 1.0f);
    EXPECT_EQ(stats.GetCharacterStat(5, second), b + 1.0f);
    EXPECT_EQ(stats.GetPlayerStat(5, 0), player + 1.0f);
    GetStatSystem().CountTeamCombo(first, 0, 37, 0);
    EXPECT_EQ(stats.GetCharacterStat(5, first), a + 1.0f);
    EXPECT_EQ(stats.GetPlayerStat(5, 0), player + 1.0f);

    // The announcement shows the two heroes with the text and the bonus.
    GetHud().GetCombo().Reset();
    GetHud().ShowTeamCombo(m_pFirst->GetHandle(), m_pSecond->GetHandle(), 0, 7, "Pair");
    EXPECT_TRUE(GetHud().GetCombo().IsActive());
    EXPECT_STREQ(GetHud().GetCombo().nameA, "Pair");
    EXPECT_EQ(GetHud().GetCombo().points, 7);
}
