// The team menu's hero panels in the running game: the skills panel of the selected hero,
// a skill raised with points and then bought with money through the null pad, a power put
// on the attack button, and the statistics of the hero.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/items/InventorySystem.h"
#include "game/GameFixture.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "online/platform/SteamWrapper.h"
#include "support/ScratchFolder.h"
#include "app/engine/InputContext.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"
#include "game/SaveSystemSupport.h"
#include "game/TeamMenuGameSupport.h"

namespace
{
class TeamPanelsGame : public GameTest
{
  protected:
    void Press(int32_t signal) { PressTeamPad(*this, signal); }
    // A first-visit tip may stand over a panel; the accept answers it.
    void DismissTips()
    {
        for (int i = 0; i < 30; ++i)
            if (GetPopupDialog().IsOpen())
                Press(Gap::Display::igInputDevice::kSignalRightPadDown);
            else
                Frame();
        ASSERT_FALSE(GetPopupDialog().IsOpen());
    }
    CMenuTeam* UntilSettled() { return UntilTeamMenuSettled(*this); }
    // The named-team menu on the way to the second demo zone, with tavi's slot selected;
    // tavi's record, null when it is not there.
    SCharacterRecord* OpenOnTavi()
    {
        if (!Exec("builddefaultteam") || !Exec("loadmap demo_zone") || !UntilZonePlaysWithHero("demo_zone") ||
            !Exec("loadmap demo_zone2 0 1"))
            return nullptr;
        CMenuTeam* team = UntilSettled();
        if (!team) return nullptr;
        DismissTips();
        team->SelectTeamSlot(GetGameObject().FindPlayerByName("tavi"));
        SCharacterRecord* tavi = GetTeamMenuShared().mHero;
        return tavi && std::strcmp(tavi->m_name.c_str(), "tavi") == 0 ? tavi : nullptr;
    }
};
} // namespace

TEST_F(TeamPanelsGame, SkillsPowersAndStatisticsOfTheSelectedHero)
{
    using D = Gap::Display::igInputDevice;
    SCharacterRecord* tavi = OpenOnTavi();
    ASSERT_NE(tavi, nullptr);
    CMenuTeam* team = GetLiveTeamMenu();

    // The skills panel of the selected hero: one row per shown talent, sorted with the
    // active powers first; the list has the focus.
    ASSERT_TRUE(Exec("menusetmode 2"));
    team = UntilSettled();
    DismissTips();
    ASSERT_EQ(team->GetCurrentMode(), 2);
    auto* skills = static_cast<CMenuItemSkills*>(team->FindItem("skill_list"));
    ASSERT_NE(skills, nullptr);
    ASSERT_EQ(team->GetFocusItem(), skills);
    const SSkillTree& tree = GetTeamSkillTree();
    ASSERT_GE(tree.m_iCount, 4);
    EXPECT_EQ(skills->GetCount(), tree.m_iCount);
    EXPECT_EQ(skills->GetHero(), tavi);
    CTalentSystem& talents = GetTalentSystem();
    const uint16_t rush = talents.FindTalentByName("tavi_rush");
    ASSERT_NE(rush, CTalentSystem::kNoTalent);
    // Sorted: the active powers (kind 2) before the others.
    for (int32_t i = 1; i < tree.m_iCount; ++i)
        EXPECT_LE(tree.m_aLeaves[i - 1].GetSortKey(), tree.m_aLeaves[i].GetSortKey());
    EXPECT_EQ(tree.m_aLeaves[0].GetSkill()->GetType(), 2);
    int32_t leaf = -1, row = -1;
    for (int32_t i = 0; i < tree.m_iCount; ++i)
        if (tree.m_aLeaves[i].GetSkillInfo() == rush) leaf = i;
    for (int32_t i = 0; i < skills->GetCount(); ++i)
        if (skills->GetRowValue(i) == leaf) row = i;
    ASSERT_GE(row, 0);
    // The hero's own name for the talent.
    char name[64];
    EXPECT_TRUE(tree.m_aLeaves[leaf].GetDisplayName(name, int32_t(sizeof(name))));
    EXPECT_STREQ(name, "Ember Rush");
    EXPECT_NE(std::strstr(skills->GetRowText(row), "Ember Rush"), nullptr);

    // One point, and money for one bought level: the accept raises with the point first.
    CAttributes& attributes = tavi->m_attributes;
    attributes.SetTalentPoints(1);
    const uint32_t player = uint32_t(tavi->GetControllingPlayer(false));
    CInventorySystem& inventory = GetInventorySystem();
    inventory.SetMoney(player, 1500);
    skills->SetSelectedIndex(row);
    Press(D::kSignalRightPadDown);

    EXPECT_EQ(attributes.GetTalentLevel(rush), 1);
    EXPECT_EQ(attributes.GetTalentPoints(), 0);
    EXPECT_EQ(inventory.GetMoney(player), 1500u);
    // The skills that depend on others still hold their requirements.
    for (int32_t i = 0; i < tree.m_iCount; ++i)
    {
        const int32_t learned = attributes.GetTalentLevel(tree.m_aLeaves[i].GetSkillInfo());
        if (learned > 0)
        {
            EXPECT_TRUE(tree.m_aLeaves[i].CheckLevelRequirements(
                uint8_t(attributes.GetTalentBase(tree.m_aLeaves[i].GetSkillInfo()) + learned - 1), tavi));
        }
    }
    // Points used up: the next level is bought for the cost table's price (level 1, none
    // bought yet: 1,000); a second purchase is too dear and moves nothing.
    ASSERT_EQ(tree.m_aLeaves[skills->GetSelectedValue()].GetSkillInfo(), rush);
    uint32_t cost = 0;
    EXPECT_EQ(team->GetTrainingCost(tavi, cost), 1);
    EXPECT_EQ(cost, ComputeTrainingCost(tavi->GetEffectiveLevel(), 0, 1));
    Press(D::kSignalRightPadDown);
    EXPECT_EQ(attributes.GetTalentLevel(rush), 2);
    EXPECT_EQ(inventory.GetMoney(player), 1500u - cost);
    EXPECT_EQ(tavi->m_pStats->GetShopCount3(), 1) << "the purchase is counted";
    Press(D::kSignalRightPadDown);
    EXPECT_EQ(attributes.GetTalentLevel(rush), 2);
    EXPECT_EQ(inventory.GetMoney(player), 1500u - cost);

    // The power on the attack button: drop opens the assignment, attack fills slot 0.
    ASSERT_EQ(tree.m_aLeaves[skills->GetSelectedValue()].GetSkillInfo(), rush);
    Press(D::kSignalRightTrigger2);
    team = UntilSettled();
    ASSERT_EQ(team->GetCurrentMode(), 6);
    EXPECT_EQ(team->GetAssignLeaf(), skills->GetSelectedValue());
    Press(D::kSignalRightPadDown);
    EXPECT_STREQ(tavi->GetPowerName(0), "power_tavi_rush");
    for (int i = 0; i < 120 && team->GetCurrentMode() != 2; ++i)
        Frame();
    EXPECT_EQ(team->GetCurrentMode(), 2) << "the feedback returns to the skills";

    // The statistics of the hero: the bars of its values.
    ASSERT_TRUE(Exec("menusetmode 5"));
    team = UntilSettled();
    DismissTips();
    ASSERT_EQ(team->GetCurrentMode(), 5);
    CMenuItemList* stats = team->FindItem("stats_list")->AsList();
    ASSERT_NE(stats, nullptr);
    ASSERT_GE(stats->GetCount(), 7);
    EXPECT_EQ(stats->GetRowValue(3), int32_t(float(tavi->GetAttributeTotal(1, FindHeroRecord(team, tavi), true, nullptr)) *
                                             (1.0f / 150.0f) * 100.0f));
    EXPECT_EQ(stats->GetRowValue(5), int32_t(float(tavi->GetAttributeTotal(0, FindHeroRecord(team, tavi), true, nullptr)) *
                                             (1.0f / 150.0f) * 100.0f));
    stats->SetSelectedIndex(0);
    team->UpdateDescription(nullptr);
    EXPECT_NE(std::strstr(stats->GetRowText(0), "~88"), nullptr) << stats->GetRowText(0);
}

TEST_F(TeamPanelsGame, InputOfTheOverviewStatisticsDetailsAndAssignment)
{
    using D = Gap::Display::igInputDevice;
    SCharacterRecord* tavi = OpenOnTavi();
    ASSERT_NE(tavi, nullptr);
    CMenuTeam* team = GetLiveTeamMenu();
    EXPECT_GE(team->GetLastControllerCount(), 0) << "the input step saw the controllers";

    // Holding details in mode 0 shows the full roster until it is released.
    ASSERT_EQ(team->GetCurrentMode(), 0);
    TeamTestPad()->setSignal(D::kSignalLeftTrigger2, 1.0f);
    Frame();
    Frame();
    EXPECT_TRUE(team->GetDetailsLatch() & 1u);
    TeamTestPad()->setSignal(D::kSignalLeftTrigger2, 0.0f);
    Frame();
    Frame();
    EXPECT_FALSE(team->GetDetailsLatch() & 1u);

    // Details held in the statistics is their browse form; released, mode 5 at once.
    ASSERT_TRUE(Exec("menusetmode 5"));
    team = UntilSettled();
    DismissTips();
    TeamTestPad()->setSignal(D::kSignalLeftTrigger2, 1.0f);
    Frame();
    Frame();
    EXPECT_EQ(team->GetCurrentMode(), 9);
    TeamTestPad()->setSignal(D::kSignalLeftTrigger2, 0.0f);
    Frame();
    EXPECT_EQ(team->GetCurrentMode(), 5);

    // The team details go back to the overview once their opening is over, details released.
    ASSERT_TRUE(Exec("menusetmode 13"));
    for (int i = 0; i < 120 && team->GetCurrentMode() != 0; ++i)
        Frame();
    EXPECT_EQ(team->GetCurrentMode(), 0);

    // Automatic spending switched on spends every point at once; off, points stay.
    ASSERT_TRUE(Exec("menusetmode 2"));
    team = UntilSettled();
    DismissTips();
    ASSERT_EQ(team->GetCurrentMode(), 2);
    tavi->m_pStats->SetAutoSpendMode(0);
    tavi->m_attributes.SetTalentPoints(2);
    Press(D::kSignalRightPadUp);
    EXPECT_EQ(tavi->m_pStats->GetAutoSpendMode(), 2);
    EXPECT_EQ(tavi->m_attributes.GetTalentPoints(), 0);
    Press(D::kSignalRightPadUp);
    EXPECT_EQ(tavi->m_pStats->GetAutoSpendMode(), 0);
    tavi->m_attributes.SetTalentPoints(2);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(tavi->m_attributes.GetTalentPoints(), 2);

    // Switching slots (the right shoulder) while a power waits for its button cancels it and
    // goes back to mode 2; so does a row step: the row stepped to is not the power that waits.
    const uint16_t rush = GetTalentSystem().FindTalentByName("tavi_rush");
    if (tavi->m_attributes.GetTalentLevel(rush) == 0)
    {
        ASSERT_TRUE(tavi->m_attributes.SetTalentLevel(rush, 1));
    }
    team->Refresh();
    auto* skills = static_cast<CMenuItemSkills*>(team->FindItem("skill_list"));
    const SSkillTree& tree = GetTeamSkillTree();
    for (const int32_t signal : {int32_t(D::kSignalLeftPadDown), int32_t(D::kSignalRightTrigger1)})
    {
        for (int32_t row = 0; row < skills->GetCount(); ++row)
            if (tree.IsLeaf(skills->GetRowValue(row)) &&
                tree.m_aLeaves[skills->GetRowValue(row)].GetSkillInfo() == rush)
                skills->SetSelectedIndex(row);
        Press(D::kSignalRightTrigger2);
        team = UntilSettled();
        ASSERT_EQ(team->GetCurrentMode(), 6) << signal;
        ASSERT_GE(team->GetAssignLeaf(), 0);
        Press(signal);
        team = UntilSettled();
        EXPECT_EQ(team->GetCurrentMode(), 2) << signal;
        EXPECT_LT(team->GetAssignLeaf(), 0) << signal;
    }
}

namespace
{
// The panels' changes kept through a save: the game saved in the zone the team menu led to
// and loaded again.
class TeamPanelsSaveGame : public TeamPanelsGame
{
  protected:
    void SetUp() override
    {
        TeamPanelsGame::SetUp();
        ASSERT_TRUE(m_install.IsValid());
        setenv("QZT_INSTALL_DIR", m_install.Path().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QZT_INSTALL_DIR");
        TeamPanelsGame::TearDown();
    }
    void RunSaveSystem() { ASSERT_TRUE(RunSaveSystemUntilPrompt(*this)); }
    void Pick(const char* command) { ASSERT_TRUE(GetPopupDialog().ChooseCommand(command)) << command; }

    CScratchFolder m_install{"qzt-install"};
};
} // namespace

TEST_F(TeamPanelsSaveGame, TheRaisedSkillMoneyAndPowerSlotComeBackFromTheSave)
{
    using D = Gap::Display::igInputDevice;
    ASSERT_TRUE(Exec("runscript saveloadProcess(1)"));
    RunSaveSystem();
    SCharacterRecord* tavi = OpenOnTavi();
    ASSERT_NE(tavi, nullptr);
    CMenuTeam* team = GetLiveTeamMenu();
    ASSERT_TRUE(Exec("menusetmode 2"));
    team = UntilSettled();
    DismissTips();
    const uint16_t rush = GetTalentSystem().FindTalentByName("tavi_rush");
    auto* skills = static_cast<CMenuItemSkills*>(team->FindItem("skill_list"));
    const SSkillTree& tree = GetTeamSkillTree();
    for (int32_t row = 0; row < skills->GetCount(); ++row)
        if (tree.IsLeaf(skills->GetRowValue(row)) && tree.m_aLeaves[skills->GetRowValue(row)].GetSkillInfo() == rush)
            skills->SetSelectedIndex(row);
    tavi->m_attributes.SetTalentPoints(1);
    const uint32_t player = uint32_t(tavi->GetControllingPlayer(false));
    GetInventorySystem().SetMoney(player, 1500);
    Press(D::kSignalRightPadDown); // raised with the point
    Press(D::kSignalRightPadDown); // bought for 1,000
    Press(D::kSignalRightTrigger2);
    team = UntilSettled();
    Press(D::kSignalRightPadDown); // on the attack button
    ASSERT_EQ(tavi->m_attributes.GetTalentLevel(rush), 2);
    ASSERT_EQ(GetInventorySystem().GetMoney(player), 500u);
    ASSERT_STREQ(tavi->GetPowerName(0), "power_tavi_rush");
    for (int i = 0; i < 120 && team->GetCurrentMode() != 2; ++i)
        Frame();
    // Back to the overview and out with the team.
    Press(D::kSignalRightPadRight);
    team = UntilSettled();
    ASSERT_EQ(team->GetCurrentMode(), 0);
    Press(D::kSignalStart);
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    ASSERT_EQ(tavi->m_attributes.GetTalentLevel(rush), 2);

    ASSERT_TRUE(Exec("runscript saveloadProcess(4)"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetState(), 0);
    EXPECT_TRUE(std::ifstream(m_install.Path("SavesDir/game.sav")).good());

    // Changed after the save, then loaded back.
    tavi->m_attributes.SetTalentLevel(rush, 0);
    tavi->m_attributes.SetTalentPoints(7);
    tavi->SetPowerName(0, "");
    GetInventorySystem().SetMoney(player, 9);
    ASSERT_TRUE(Exec("runscript saveloadProcess(3)"));
    RunSaveSystem();
    ASSERT_EQ(GetSaveLoad().GetPromptKind(), uint32_t(CSaveLoad2::kPromptChooser));
    Pick("saveloadChooseFile(0)");
    if (GetSaveLoad().GetPromptKind() == CSaveLoad2::kPromptLoseGame) Pick("saveloadLoseGameState(0)");
    RunSaveSystem();
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    EXPECT_EQ(tavi->m_attributes.GetTalentLevel(rush), 2);
    EXPECT_EQ(tavi->m_attributes.GetTalentPoints(), 0);
    EXPECT_EQ(GetInventorySystem().GetMoney(player), 500u);
    EXPECT_STREQ(tavi->GetPowerName(0), "power_tavi_rush");
    EXPECT_EQ(tavi->m_pStats->GetShopCount3(), 1);
}
