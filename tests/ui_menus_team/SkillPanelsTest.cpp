// The team menu's skill panels on talents of their own: the training price, the skill
// leaves (reachable level, pips, lowering, texts, related leaves, order), the skill and
// power-slot actions, the help bar and the statistics and roster panels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/items/InventorySystem.h"
#include "combat/CombatSystem.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/NetMenuManager.h"
#include "render/Scene.h"
#include "support/SessionTestSupport.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"
#include "xmlbc/XmlbCompiler.h"
#include "ui_menus_team/TeamMenuFile.h"

TEST(TeamTrainingCostTest, PricesGrowWithTheBoughtPointsAndSaturate)
{
    struct SCase
    {
        int32_t m_iLevel, m_iBought, m_iPoints;
        uint32_t m_uCost;
    };
    const SCase cases[] = {
        {1, 0, 1, 1000},  {1, 0, 2, 2000}, // the level term is 0 at level 1
        {10, 1, 1, 3700}, {10, 2, 1, 9100}, {10, 1, 2, 3700 + 9100},
        {10, 0, 0, 0},
        // Thirty bought points pass 32 bits: the price saturates (no purse pays it).
        {10, 30, 1, kTrainingCostSaturated}, {99, 12, 1, kTrainingCostSaturated},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ComputeTrainingCost(c.m_iLevel, c.m_iBought, c.m_iPoints), c.m_uCost)
            << c.m_iLevel << " " << c.m_iBought << " " << c.m_iPoints;
}

TEST(TeamHelpBarTest, SixEntriesAndJoinedNetworkEntries)
{
    STeamHelpBar bar;
    for (int32_t i = 0; i < STeamHelpBar::kEntries; ++i)
        EXPECT_TRUE(bar.AddText("x"));
    EXPECT_FALSE(bar.AddText("seventh"));
    bar.Clear();
    // A token and a text that would reach the limit keep the token alone.
    const char* text = GetStrings().Get(65535);
    const std::string joined = std::string("$MENU_BACK ") + (text ? text : "");
    EXPECT_TRUE(bar.AddJoined("$MENU_BACK ", 65535, int32_t(joined.size()) + 1));
    EXPECT_EQ(std::string(bar.Get(0)), joined);
    EXPECT_TRUE(bar.AddJoined("$MENU_BACK ", 65535, int32_t(joined.size())));
    EXPECT_STREQ(bar.Get(1), "$MENU_BACK ");
}

TEST(TeamSkillLeafTest, KindRanksPutActivePowersFirst)
{
    // Kinds 2, 3, 1, 0, 4, 5 in that order; any other type after them all.
    const int32_t order[] = {2, 3, 1, 0, 4, 5, 7, 15};
    for (int32_t i = 1; i < int32_t(sizeof(order) / sizeof(order[0])); ++i)
        EXPECT_LE(CSkillLeaf::KindRank(order[i - 1]), CSkillLeaf::KindRank(order[i])) << order[i];
    EXPECT_EQ(CSkillLeaf::KindRank(7), 6);
    EXPECT_LT(CSkillLeaf::KindRank(5), CSkillLeaf::KindRank(7));
}

namespace
{
const char* const kShared = R"(<talents>
  <talent name="s_vorkan" power="s_vorkan" type="vorkan" descname="Vorkan">
    <level count="1" description="t0"/><level count="1" description="t1"/><level count="1" description="t2"/>
    <level count="1" description="t3"/><level count="1" description="t4"/><level count="1" description="t5"/>
    <level count="1" description="t6"/><level count="1" description="t7"/>
  </talent>
  <talent name="s_plain" power="p_plain" type="attack" description="plain"><level><tier count="3" cost="1"/></level></talent>
  <talent name="s_gated" power="p_gated" type="attack">
    <level description="first"><tier count="1" cost="1"/></level>
    <level description="later"><tier count="2" cost="1"/><require cat="level" level="5"/></level>
  </talent>
  <talent name="s_a" type="passive" descname="A"><level count="1"/></talent>
  <talent name="s_b" type="passive" descname="B"><level count="1"/></talent>
  <talent name="s_c" type="passive" descname="C"><level count="1"/></talent>
  <talent name="s_needs" power="p_needs" type="attack">
    <level><tier count="2" cost="1"/><require cat="talent" item="s_a"/><require cat="talent" item="s_b"/><require cat="talent" item="s_c"/></level>
  </talent>
  <talent name="s_ability" type="ability" descname="Knack" description="A knack of its own"><level count="1"/></talent>
  <talent name="s_power" power="p_power" type="attack"><level><tier count="4" cost="1"/></level></talent>
  <talent name="s_power2" power="p_power2" type="attack"><level><tier count="4" cost="1"/></level></talent>
  <talent name="s_long" power="p_long" type="attack" description="DESC">
    <level description="LEVEL"><tier count="3" cost="1"/></level>
  </talent>
</talents>)";
const char* const kOwn = R"(<talents>
  <talent name="own_six" power="p_own" type="attack"><level><tier count="6" cost="1"/></level></talent>
</talents>)";

// A team menu with the panels' lists and a hero of its own holding the test talents.
class SkillPanelsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitMenusOnce();
        CMenuTeam::ResetSharedState();
        GetTalentSystem().Reset();
        sessiontest::WriteCompiled("data/shared_talents.xmlb", kShared);
        sessiontest::WriteCompiled("data/talents/tester.xmlb", kOwn);
        ASSERT_TRUE(GetTalentSystem().LoadShared());
        ASSERT_TRUE(GetTalentSystem().LoadForCharacter("tester", 8));
        const std::string xml = R"(<MENU type="TEAM_MENU">
            <item name="skill_list" type="MENU_ITEM_SKILLS"/>
            <item name="outfit_list" type="MENU_ITEM_OUTFITS"/>
            <item name="myteam_skill_list" type="MENU_ITEM_SKILLS"/>
            <item name="stats_list" type="MENU_ITEM_LISTBOX"/>
            <item name="myteam_roster_list" type="MENU_ITEM_LISTBOX"/>
            <item name="skill_desc" text=""/>
            <mode name="team"/><mode name="stage"/><mode name="skills"/><mode name="outfits"/>
            <mode name="equipment"/><mode name="stats"/><mode name="assign"/><mode name="skills_browse"/>
            <mode name="outfits_browse"/><mode name="stats_browse"/><mode name="myteam_skills"/>
            <mode name="myteam_roster"/><mode name="myteam_skills_browse"/><mode name="team_details"/>
          </MENU>)";
        m_team = LoadTeamMenuFile(xml, m_bytes, m_document);
        GetInput().SetPrimaryController(0);
        m_hero.m_name.assign("tester");
        m_hero.ReplaceStats(0);
        m_hero.m_attributes.SetLevel(1);
        for (const char* name : {"s_vorkan", "s_plain", "s_gated", "s_a", "s_b", "s_c", "s_needs", "s_ability",
                                 "s_power", "s_power2", "s_long", "own_six"})
            ASSERT_TRUE(m_hero.m_attributes.AddTalentByName("tester", name, 0, 0, "", 255)) << name;
        GetTeamMenuShared().mHero = &m_hero;
    }
    void TearDown() override
    {
        m_team.reset();
        GetTeamMenuShared().mHero = nullptr;
        m_hero.ReleaseStats();
        CMenuTeam::ResetSharedState();
        GetTalentSystem().Reset();
        PublishGame(nullptr);
    }
    static uint16_t Id(const char* name) { return GetTalentSystem().FindTalentByName(name); }
    CSkillLeaf Leaf(const char* name)
    {
        CSkillLeaf leaf;
        leaf.Init(&m_hero, nullptr, GetTalentSystem().GetTalentIndex(Id(name)));
        return leaf;
    }
    void Learn(const char* name, int32_t level) { ASSERT_TRUE(m_hero.m_attributes.SetTalentLevel(Id(name), uint8_t(level))); }
    // Shows the skills panel and selects the leaf of the talent; its leaf index.
    int32_t Select(int32_t mode, const char* name)
    {
        m_team->SetMode(mode);
        CMenuItemSkills* list = m_team->GetSkillListForMode(mode);
        const SSkillTree& tree = GetTeamSkillTree();
        for (int32_t row = 0; list && row < list->GetCount(); ++row)
        {
            const int32_t leaf = list->GetRowValue(row);
            if (tree.IsLeaf(leaf) && tree.m_aLeaves[leaf].GetSkillInfo() == Id(name))
            {
                list->SetSelectedIndex(row);
                return leaf;
            }
        }
        return -1;
    }

    std::vector<char> m_bytes;
    XmlbDocument m_document;
    std::unique_ptr<CMenuTeam> m_team;
    SCharacterRecord m_hero;
};
} // namespace

TEST_F(SkillPanelsTest, SkillLeaves)
{
    char text[256];
    // A single-level skill's first text: tier 0 up to hero level 10, tier 7 from level 45.
    struct STier
    {
        int32_t m_iLevel;
        const char* m_pszTier;
    };
    for (const STier& c : {STier{1, "t0"}, STier{10, "t0"}, STier{15, "t1"}, STier{45, "t7"}, STier{80, "t7"}})
    {
        m_hero.m_attributes.SetLevel(uint8_t(c.m_iLevel));
        char form[1024] = {};
        m_team->BuildSkillDescription(3, form, int32_t(sizeof(form)), Leaf("s_vorkan"));
        EXPECT_NE(std::strstr(form, c.m_pszTier), nullptr) << c.m_iLevel << ": " << form;
    }
    m_hero.m_attributes.SetLevel(1);
    // A single-level skill always has exactly one pip.
    EXPECT_EQ(Leaf("s_vorkan").BuildLevelPips(&m_hero, nullptr, text, int32_t(sizeof(text))), true);
    EXPECT_EQ(std::strlen(text), 1u);

    // The next level's requirement fails (hero level 5) and the current one holds: the
    // reachable level is the learned one and nothing more is in reach.
    Learn("s_gated", 1);
    CSkillLeaf gated = Leaf("s_gated");
    EXPECT_EQ(gated.GetReachableLevel(), 1);
    EXPECT_FALSE(gated.BuildLevelPips(&m_hero, nullptr, text, int32_t(sizeof(text))));
    EXPECT_EQ(std::strlen(text), 3u);
    EXPECT_EQ(uint8_t(text[0]), 0xB5) << "learned, the tier of cost 1";
    EXPECT_EQ(uint8_t(text[2]), CSkillLeaf::kPipLocked);
    m_hero.m_attributes.SetLevel(5);
    EXPECT_EQ(Leaf("s_gated").GetReachableLevel(), 3);
    m_hero.m_attributes.SetLevel(1);

    // A hero's own talent (id 100 on) of six levels lines up with filler: 4 bytes 0xB2 up
    // to difficulty 1, 9 from difficulty 2.
    ASSERT_GE(Id("own_six"), 100);
    struct SFill
    {
        uint32_t m_uDifficulty;
        size_t m_uFiller;
    };
    for (const SFill& c : {SFill{0, 4}, SFill{1, 4}, SFill{2, 9}})
    {
        GetGameObject().SetDifficulty(c.m_uDifficulty);
        PublishGame(&GetGameObject());
        Leaf("own_six").BuildLevelPips(&m_hero, nullptr, text, int32_t(sizeof(text)));
        ASSERT_EQ(std::strlen(text), c.m_uFiller + 6) << c.m_uDifficulty;
        for (size_t i = 0; i < c.m_uFiller; ++i)
            EXPECT_EQ(uint8_t(text[i]), 0xB2);
    }
    PublishGame(nullptr);

    // Lowering: floor 0 and one learned level refuse; two allow; a total below its floor
    // never allows one (the difference is not taken unsigned).
    Learn("s_plain", 1);
    EXPECT_FALSE(Leaf("s_plain").CanLower(&m_hero));
    Learn("s_plain", 2);
    EXPECT_TRUE(Leaf("s_plain").CanLower(&m_hero));
    ASSERT_TRUE(m_hero.m_attributes.SetTalentStartLevel(Id("s_plain"), 3));
    EXPECT_FALSE(Leaf("s_plain").CanLower(&m_hero));
    ASSERT_TRUE(m_hero.m_attributes.SetTalentStartLevel(Id("s_plain"), 0));
    Learn("s_plain", 0);

    // Form 3: empty for a learned kind-1 skill; no requirement line for an unlearned skill
    // without requirements; at most two related leaves though three skills are required.
    char form[1024] = {};
    Learn("s_vorkan", 1);
    m_team->BuildSkillDescription(3, form, int32_t(sizeof(form)), Leaf("s_vorkan"));
    EXPECT_STREQ(form, "");
    m_team->BuildSkillDescription(3, form, int32_t(sizeof(form)), Leaf("s_plain"));
    EXPECT_NE(form[0], 0);
    EXPECT_EQ(std::strstr(form, "\n\n~02"), nullptr) << form;
    ASSERT_GE(Select(2, "s_plain"), 0);
    m_team->BuildSkillDescription(3, form, int32_t(sizeof(form)), Leaf("s_needs"));
    EXPECT_NE(std::strstr(form, "\n\n~02"), nullptr) << "the requirement line: " << form;
    EXPECT_EQ(m_team->GetRelatedLeafCount(), 0) << "the passive skills are not in the skills panel";
    // The passive skills are leaves of the statistics-free panels (mode 4 shows every talent).
    m_team->SetMode(4);
    m_team->SetMode(10);
    m_team->BuildSkillDescription(3, form, int32_t(sizeof(form)), Leaf("s_needs"));
    EXPECT_EQ(m_team->GetRelatedLeafCount(), 2);
}

TEST_F(SkillPanelsTest, SkillsAndPowerSlots)
{
    CAttributes& attributes = m_hero.m_attributes;
    // A single-level skill cannot be lowered, nor raised once learned.
    attributes.SetTalentPoints(5);
    ASSERT_GE(Select(2, "s_vorkan"), 0);
    m_team->RaiseOrLowerSkill(1u << 4);
    EXPECT_EQ(attributes.GetTalentLevel(Id("s_vorkan")), 1);
    EXPECT_EQ(attributes.GetTalentPoints(), 4);
    ASSERT_GE(Select(2, "s_vorkan"), 0);
    m_team->RaiseOrLowerSkill(1u << 4);
    m_team->RaiseOrLowerSkill(1u << 8);
    EXPECT_EQ(attributes.GetTalentLevel(Id("s_vorkan")), 1);
    EXPECT_EQ(attributes.GetTalentPoints(), 4);

    // A refused raise (no points, no money) moves nothing.
    attributes.SetTalentPoints(0);
    const uint32_t player = uint32_t(m_hero.GetControllingPlayer(false));
    GetInventorySystem().SetMoney(player, 500);
    ASSERT_GE(Select(2, "s_plain"), 0);
    m_team->RaiseOrLowerSkill(1u << 4);
    EXPECT_EQ(attributes.GetTalentLevel(Id("s_plain")), 0);
    EXPECT_EQ(GetInventorySystem().GetMoney(player), 500u);

    // The named team's skills cost (level + 1) x 1,000.
    Learn("s_plain", 2);
    ASSERT_GE(Select(10, "s_plain"), 0);
    uint32_t cost = 0;
    EXPECT_EQ(m_team->GetTrainingCost(&m_hero, cost), -1) << "too dear for 500";
    EXPECT_EQ(cost, 3000u);

    // Attack and guard pressed together in mode 6 fill slots 0 and 2; the result (the
    // feedback's slot) is 2.
    Learn("s_power", 1);
    Learn("s_power2", 1);
    m_hero.SetPowerName(0, "p_old0");
    m_hero.SetPowerName(1, "p_old1");
    m_hero.SetPowerName(2, "p_old2");
    const int32_t power = Select(2, "s_power");
    ASSERT_GE(power, 0);
    m_team->SetAssignLeaf(power);
    EXPECT_EQ(m_team->AssignByButtons((1u << 4) | (1u << 8)), 2);
    EXPECT_STREQ(m_hero.GetPowerName(2), "p_power");
    EXPECT_STREQ(m_hero.GetPowerName(0), "p_old2") << "slot 0 took the power, then gave it to slot 2";
    // The power in slot 1 assigned to slot 0: the old slot-0 power moves to slot 1.
    m_hero.SetPowerName(0, "p_old0");
    m_hero.SetPowerName(1, "p_power2");
    const int32_t second = Select(2, "s_power2");
    ASSERT_TRUE(m_team->AssignLeafToPowerSlot(second, 0));
    EXPECT_STREQ(m_hero.GetPowerName(0), "p_power2");
    EXPECT_STREQ(m_hero.GetPowerName(1), "p_old0");
    // An unlearned skill goes on no slot.
    EXPECT_FALSE(m_team->AssignLeafToPowerSlot(Select(2, "s_gated"), 0));
}

TEST_F(SkillPanelsTest, HelpBar)
{
    auto last = [&] {
        const STeamHelpBar& bar = m_team->GetHelpBar();
        return std::string(bar.Get(bar.m_iCount - 1));
    };
    const std::string closing = GetStrings().Get(1014) ? GetStrings().Get(1014) : "";
    // Mode 2 with a learned power that can be raised, lowered and assigned fills six
    // places: no closing entry.
    m_hero.m_attributes.SetTalentPoints(3);
    Learn("s_power", 2);
    ASSERT_GE(Select(2, "s_power"), 0);
    m_team->OnFocusChange(-1, nullptr);
    EXPECT_EQ(m_team->GetHelpBar().m_iCount, 6);
    // A plain overview offline ends with the closing entry; the named team's never does.
    m_team->SetMode(0);
    m_team->OnFocusChange(0, nullptr);
    EXPECT_EQ(last(), closing);
    GetTeamMenuShared().mStaticFlags |= STeamMenuShared::kNamedTeam;
    m_team->OnFocusChange(0, nullptr);
    if (!closing.empty())
    {
        EXPECT_NE(last(), closing);
    }
    EXPECT_LE(m_team->GetHelpBar().m_iCount, STeamHelpBar::kEntries);
}

TEST_F(SkillPanelsTest, AClientWaitingInTheMenuPauseSeesOnlyTheWayBack)
{
    STeamTestSession session(4); // the network menu flow runs
    ASSERT_TRUE(session.m_bStarted);
    for (int32_t mode : {0, 2, 5, 10})
    {
        m_team->SetMode(mode);
        GetNetMenuManager().SetPlayerMenuState(1, 0);
        m_team->OnFocusChange(mode, nullptr);
        EXPECT_GT(m_team->GetHelpBar().m_iCount, 1) << mode << ": not waiting, the mode's own entries";
        GetNetMenuManager().SetPlayerMenuState(1, 2);
        m_team->OnFocusChange(mode, nullptr);
        EXPECT_EQ(m_team->GetHelpBar().m_iCount, 1) << mode;
        const std::string back = m_team->GetHelpBar().Get(0);
        EXPECT_EQ(back.rfind("$MENU_BACK ", 0), 0u) << mode << ": " << back;
        EXPECT_EQ(back, m_team->GetDescText(0)) << mode;
        for (int32_t i = 1; i < STeamHelpBar::kEntries; ++i)
            EXPECT_STREQ(m_team->GetDescText(i), "") << mode << " " << i;
    }
    GetNetMenuManager().SetPlayerMenuState(1, 0);
}

TEST_F(SkillPanelsTest, StatisticsDescriptionsAndRoster)
{
    // A statistics row past the six values describes the talent whose id is minus its value.
    m_team->SetMode(5);
    CMenuItemList* stats = m_team->FindItem("stats_list")->AsList();
    ASSERT_NE(stats, nullptr);
    ASSERT_EQ(stats->GetCount(), 8) << "seven values and the one ability";
    EXPECT_EQ(stats->GetRowValue(7), -int32_t(Id("s_ability")));
    stats->SetSelectedIndex(7);
    m_team->UpdateDescription(nullptr);
    EXPECT_STREQ(m_team->GetDescription(), "A knack of its own");

    // At level 99 the experience line is the experience of level 99 over itself, the bar full.
    m_hero.m_attributes.SetLevel(99);
    m_team->FillStatsList();
    EXPECT_EQ(stats->GetRowValue(0), 100);
    stats->SetSelectedIndex(0);
    m_team->UpdateDescription(nullptr);
    const int32_t xp99 = GetCharacters().GetExperienceForLevel(99);
    const std::string numbers = "~88" + std::to_string(xp99) + "/" + std::to_string(xp99) + "~~";
    EXPECT_NE(std::strstr(stats->GetRowText(0), numbers.c_str()), nullptr) << stats->GetRowText(0);

    // The description of a skill never passes 1,023 characters.
    std::string longText(500, 'x');
    const std::string shared = std::string(kShared).replace(std::string(kShared).find("DESC"), 4, longText);
    std::string withLevel = shared;
    withLevel.replace(withLevel.find("LEVEL"), 5, longText);
    sessiontest::WriteCompiled("data/shared_talents.xmlb", withLevel);
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryPermanent);
    ASSERT_TRUE(GetTalentSystem().LoadShared());
    m_hero.m_attributes.SetLevel(1);
    Learn("s_long", 1);
    ASSERT_GE(Select(2, "s_long"), 0);
    m_team->UpdateDescription(nullptr);
    EXPECT_GT(std::strlen(m_team->GetDescription()), 500u);
    EXPECT_LE(std::strlen(m_team->GetDescription()), 1023u);

    // The roster: a place beyond the roster size shows "[%s]" with text 3600, disabled.
    m_team->SetMode(11);
    CMenuItemList* roster = m_team->FindItem("myteam_roster_list")->AsList();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->GetCount(), STeamRecord::kRosterPlaces);
    const char* locked = GetStrings().Get(3600);
    const std::string beyond = std::string("[") + (locked ? locked : "") + "]";
    EXPECT_STREQ(roster->GetRowText(9), beyond.c_str());
    EXPECT_FALSE(roster->IsRowEnabled(9));
    EXPECT_TRUE(roster->IsRowEnabled(0));
    // A team character at team level 0 gets a sound reputation bar.
    m_hero.m_uFlagsC |= kFlagC_TeamRecord;
    m_hero.m_pStats->SetTeamLevel(0);
    m_team->FillTeamDetails();
    ASSERT_EQ(stats->GetCount(), 1);
    EXPECT_GE(stats->GetRowValue(0), 0);
    EXPECT_LE(stats->GetRowValue(0), 100);
}

TEST_F(SkillPanelsTest, CheatTwoAddsMoneyOncePerActivation)
{
    CInventorySystem& inventory = GetInventorySystem();
    uint32_t before[4];
    for (uint32_t p = 0; p < 4; ++p)
    {
        inventory.SetMoney(p, 10 * p);
        before[p] = inventory.GetMoney(p);
    }
    GetCheats().SetCheatActive(2, true);
    GetCheats().SetCheatEnabled(2, true);
    m_team->TakeCheats();
    m_team->TakeCheats();
    for (uint32_t p = 0; p < 4; ++p)
        EXPECT_EQ(inventory.GetMoney(p), before[p] + 100000u) << p;
    GetCheats().SetCheatActive(2, false);
}

TEST(TeamCombatRatingTest, LevelAndATenthOfTheAttributes)
{
    SCharacterRecord hero;
    hero.m_attributes.SetLevel(10);
    const uint32_t values[3] = {12, 10, 8};
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(hero.m_attributes.SetAttribute(i, values[i]));
    // No actor: level 10 plus a tenth of 30.
    EXPECT_FLOAT_EQ(GetCombatSystem().GetCombatRating(&hero, nullptr, 0, 0), 13.0f);
    EXPECT_FLOAT_EQ(GetCombatSystem().GetCombatRating(nullptr, nullptr, 0, 0), 0.0f);
}

TEST(TeamTextTest, OnlyTheTwoNumbersOfALocalizedTextAreFilled)
{
    struct SCase
    {
        const char* m_pszText;
        const char* m_pszOut;
    };
    const SCase cases[] = {
        {"Power +%d%, energy +%d%", "Power +5%, energy +7%"},
        {"%s %n %d %x %d %d", "%s %n 5 %x 7 %d"}, // no other directive is read
        {"no numbers", "no numbers"},
        {"", ""},
    };
    for (const SCase& c : cases)
    {
        char out[64];
        FillTwoNumbers(c.m_pszText, 5, 7, out, int32_t(sizeof(out)));
        EXPECT_STREQ(out, c.m_pszOut) << c.m_pszText;
    }
    char small[6];
    FillTwoNumbers("%d and %d", 12345, 6, small, int32_t(sizeof(small)));
    EXPECT_STREQ(small, "12345") << "cut to the buffer";
}
