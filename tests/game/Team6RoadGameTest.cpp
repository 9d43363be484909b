// The fen's free-pick team menu, played in the program as screens_team5.txt plays it from the
// start screen: the player's hero takes up the padded vest and the coins in the demo zone and
// the party goes on to the fen, where the team menu's money cheat pays for a skill level; the
// level bought is given back for a point, which the automatic spending puts on the hero's
// passive talent; the drop action puts that passive straight into the fourth power slot and
// refuses a power not yet learned; on the equipment page the drop action uses the vest up,
// which the zone's statistics count as the hero's item once the team is kept. With the keyboard
// and mouse given to the first player, clicks on the scroll arrows beside the skills list
// scroll it. The hero choice's arrows beside the chosen hero's name, played by
// screens_team6.txt in the demo zone by keyboard and mouse, step the stage's pads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/items/InventorySystem.h"
#include "game/map/Map.h"
#include "game/map/ZoneStats.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/List.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
// The zone statistic of a player's items taken up.
constexpr int32_t kItemsStat = 7;

CMenuTeam* LiveTeamMenu()
{
    if (std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") != 0) return nullptr;
    return static_cast<CMenuTeam*>(GetMenuMgr().GetLiveMenu());
}

CMenuItemListBox* SkillList(CMenuTeam& menu)
{
    CMenuItem* item = menu.FindItem("skill_list");
    CMenuItemList* list = item ? item->AsList() : nullptr;
    return list ? list->AsListBox() : nullptr;
}

int32_t EquipmentRows(CMenuTeam& menu)
{
    CMenuItem* item = menu.FindItem("equipment_inv");
    CMenuItemList* list = item ? item->AsList() : nullptr;
    return list ? list->GetCount() : -1;
}

// The level the hero has learned of its talent of that name; -1 when it has none.
int32_t TalentLevel(const SCharacterRecord& hero, const char* name)
{
    const CAttributes& attributes = hero.m_attributes;
    for (uint32_t i = 0; i < attributes.GetTalentCount(); ++i)
    {
        const uint16_t id = attributes.GetTalentEntry(i).m_uId;
        const ITalent* talent = GetTalentSystem().GetTalentById(id);
        if (talent && talent->GetName() && std::strcmp(talent->GetName(), name) == 0)
            return attributes.GetTalentLevel(id);
    }
    return -1;
}

// What the road showed, gathered by its look at every frame.
struct STeam6Seen
{
    bool m_bFenMenu = false;  // the team menu opened in the fen
    bool m_bNamed = false;    // ... in the named-team form
    uint32_t m_uMoneyAtOpen = 0;
    uint32_t m_uMoneyAfterCheat = 0;
    uint32_t m_uMoneyAfterBuy = 0;
    int32_t m_iRushBefore = -1, m_iRushBought = -1, m_iRushLowered = -1;
    int32_t m_iBoughtAfterBuy = -1;
    int32_t m_iCinderBefore = -1, m_iCinderAfterLower = -1;
    int32_t m_iPointsAfterLower = -1;
    std::string m_slot2BeforeRefusal, m_slot2AfterRefusal, m_slot3Before, m_slot3After;
    bool m_bAssignFeedback = false;  // the assignment's feedback (mode 6) was shown
    int32_t m_iGearRowsBefore = -1, m_iGearRowsAfter = -1;
    float m_fItemsStatBefore = -1.0f, m_fItemsStatAfter = -1.0f;
    bool m_bLeft = false;  // the team menu was left in the fen
    // The second visit, by keyboard and mouse: the skills list's first shown row and its
    // selected row after each click on the scroll arrows.
    bool m_bMouseVisit = false;
    bool m_bScrolledDown = false, m_bScrolledBack = false;
};

class Team6RoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        bool wasOpen = false;
        int32_t lastMode = -1;
        uint32_t lastMoney = 0;
        const auto look = [&](uint32_t)
        {
            CMenuTeam* menu = LiveTeamMenu();
            const bool inFen = PlayingZone() == "demo_fen";
            SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
            if (!inFen || !tavi) return;
            const uint32_t money = GetInventorySystem().GetMoney(0);
            if (menu && !wasOpen && m_seen.m_bLeft) m_seen.m_bMouseVisit = GetInput().IsMouseAssigned();
            if (menu && !wasOpen && !m_seen.m_bLeft)
            {
                m_seen.m_bFenMenu = true;
                m_seen.m_uMoneyAtOpen = lastMoney = money;
                m_seen.m_iRushBefore = TalentLevel(*tavi, "power_tavi_rush");
                m_seen.m_iCinderBefore = TalentLevel(*tavi, "tavi_cinder");
                m_seen.m_slot3Before = tavi->GetPowerName(3);
                m_seen.m_fItemsStatBefore = GetMap().GetZoneStats().GetPlayerStat(kItemsStat, 0);
            }
            if (!menu && wasOpen && !m_seen.m_bLeft)
            {
                m_seen.m_bLeft = true;
                m_seen.m_fItemsStatAfter = GetMap().GetZoneStats().GetPlayerStat(kItemsStat, 0);
            }
            wasOpen = menu != nullptr;
            if (!menu) return;
            const STeamMenuShared& shared = GetTeamMenuShared();
            if (shared.mStaticFlags & STeamMenuShared::kNamedTeam) m_seen.m_bNamed = true;
            const int32_t mode = menu->GetCurrentMode();
            if (money > lastMoney) m_seen.m_uMoneyAfterCheat = money;
            if (money < lastMoney && m_seen.m_uMoneyAfterBuy == 0)
            {
                m_seen.m_uMoneyAfterBuy = money;
                m_seen.m_iRushBought = TalentLevel(*tavi, "power_tavi_rush");
                m_seen.m_iBoughtAfterBuy = tavi->m_pStats ? int32_t(tavi->m_pStats->GetShopCount3()) : -1;
            }
            lastMoney = money;
            if (shared.mHero == tavi && mode == 2 && m_seen.m_iRushBought > 0 && m_seen.m_iRushLowered < 0 &&
                TalentLevel(*tavi, "power_tavi_rush") < m_seen.m_iRushBought)
            {
                m_seen.m_iRushLowered = TalentLevel(*tavi, "power_tavi_rush");
                m_seen.m_iCinderAfterLower = TalentLevel(*tavi, "tavi_cinder");
                m_seen.m_iPointsAfterLower = int32_t(tavi->m_attributes.GetTalentPoints());
                m_seen.m_slot2BeforeRefusal = tavi->GetPowerName(2);
            }
            if (mode == 6 && lastMode == 2)
            {
                m_seen.m_bAssignFeedback = true;
                m_seen.m_slot2AfterRefusal = tavi->GetPowerName(2);
                m_seen.m_slot3After = tavi->GetPowerName(3);
            }
            if (mode == 4 && lastMode != 4 && !m_seen.m_bLeft) m_seen.m_iGearRowsBefore = EquipmentRows(*menu);
            if (mode == 4 && !m_seen.m_bLeft) m_seen.m_iGearRowsAfter = EquipmentRows(*menu);
            if (m_seen.m_bMouseVisit && mode == 2)
                if (CMenuItemListBox* skills = SkillList(*menu))
                {
                    if (skills->GetTop() == 1 && skills->GetSelectedIndex() == 2) m_seen.m_bScrolledDown = true;
                    if (m_seen.m_bScrolledDown && skills->GetTop() == 0 && skills->GetSelectedIndex() == 2)
                        m_seen.m_bScrolledBack = true;
                }
            lastMode = mode;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "screens_team5.txt", look));
    }

    STeam6Seen m_seen;
};
} // namespace

TEST_F(Team6RoadGameTest, TheFensTeamMenuBuysALevelGivesItBackAssignsAPassiveAndUsesTheVest)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    ASSERT_NE(tavi, nullptr);
    EXPECT_TRUE(m_seen.m_bFenMenu);
    EXPECT_FALSE(m_seen.m_bNamed);

    // The money cheat: 100,000 more; then one rush level bought by the level-2 hero for the
    // first bought point's price, (2 - 1) x 100 + 1,000.
    EXPECT_EQ(m_seen.m_uMoneyAfterCheat, m_seen.m_uMoneyAtOpen + 100000u);
    EXPECT_EQ(m_seen.m_uMoneyAfterBuy, m_seen.m_uMoneyAfterCheat - 1100u);
    EXPECT_EQ(m_seen.m_iRushBought, m_seen.m_iRushBefore + 1);
    EXPECT_EQ(m_seen.m_iBoughtAfterBuy, 1);

    // The subtract gives the level back as a point, not as money; the automatic spending puts
    // the point on the passive cinder.
    EXPECT_EQ(m_seen.m_iRushLowered, m_seen.m_iRushBefore);
    EXPECT_EQ(m_seen.m_iCinderBefore, 0);
    EXPECT_EQ(m_seen.m_iCinderAfterLower, 1);
    EXPECT_EQ(m_seen.m_iPointsAfterLower, 0);
    EXPECT_EQ(GetInventorySystem().GetMoney(0), m_seen.m_uMoneyAfterBuy);

    // The drop action on the focus, not learned, assigns nothing; on the cinder it goes
    // straight into the fourth power slot with the assignment's feedback.
    EXPECT_TRUE(m_seen.m_bAssignFeedback);
    EXPECT_EQ(m_seen.m_slot2AfterRefusal, m_seen.m_slot2BeforeRefusal);
    EXPECT_NE(m_seen.m_slot3Before, "tavi_cinder");
    EXPECT_EQ(m_seen.m_slot3After, "tavi_cinder");
    EXPECT_STREQ(tavi->GetPowerName(3), "tavi_cinder");

    // The vest on the equipment page is used up by the drop action; kept with the team, the
    // use counts as an item of the first player's in the fen.
    EXPECT_EQ(m_seen.m_iGearRowsBefore, 1);
    EXPECT_EQ(m_seen.m_iGearRowsAfter, 0);
    EXPECT_TRUE(m_seen.m_bLeft);
    EXPECT_EQ(m_seen.m_fItemsStatAfter, m_seen.m_fItemsStatBefore + 1.0f);

    // By keyboard and mouse the skills list, its third row selected, scrolls one row down by a
    // click on the arrow beside it and back up by the other, the selected row kept.
    EXPECT_TRUE(m_seen.m_bMouseVisit);
    EXPECT_TRUE(m_seen.m_bScrolledDown);
    EXPECT_TRUE(m_seen.m_bScrolledBack);

    // The road plays on in the fen.
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "");
    EXPECT_EQ(PlayingZone(), "demo_fen");
}



namespace
{
// What the stage road showed: the slots' heroes when the hero choice first opened, and the
// heroes of the focused pad in the order each visit to the stage showed them.
struct SStageSeen
{
    std::string m_slotsAtStage;
    std::string m_pads[2];
};

std::string SlotHeroes()
{
    std::string slots;
    for (int32_t slot = 0; slot < 4; ++slot)
        slots += (slot ? "," : "") + std::string(GetGameObject().GetPlayerCharacter(slot).c_str());
    return slots;
}

class TeamStageArrowsRoadGameTest : public StartingGameTest
{
  protected:
    void PlayRoad()
    {
        int32_t visits = 0;
        int32_t lastMode = -1;
        std::string lastPad;
        const auto look = [&](uint32_t)
        {
            CMenuTeam* menu = LiveTeamMenu();
            const int32_t mode = menu ? menu->GetCurrentMode() : -1;
            if (GetInput().IsMouseAssigned()) m_bMouse = true;
            if (mode == 1 && lastMode != 1)
            {
                ++visits;
                lastPad.clear();
                if (visits == 1) m_seen.m_slotsAtStage = SlotHeroes();
            }
            lastMode = mode;
            if (mode != 1 || visits > 2) return;
            const SCharacterRecord* pad = menu->GetFocusedPadRecord();
            const std::string name = pad ? pad->m_name.c_str() : "-";
            std::string& pads = m_seen.m_pads[visits - 1];
            if (name != lastPad) pads += (pads.empty() ? "" : " ") + name;
            lastPad = name;
        };
        ASSERT_TRUE(PlayWholeRoad(*this, "screens_team6.txt", look));
    }

    SStageSeen m_seen;
    bool m_bMouse = false;
};
} // namespace

TEST_F(TeamStageArrowsRoadGameTest, TheArrowsBesideTheChosenHerosNameStepTheStagesPadsByMouse)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    EXPECT_TRUE(m_bMouse);
    // Brannoc's and Sela's slots were emptied, so their pads stand free on the stage.
    EXPECT_EQ(m_seen.m_slotsAtStage, "tavi,,,odo");
    // From the first pad the left arrow steps to Sela and on to Brannoc, the right arrow back
    // to Sela, past whom every pad is taken; she is chosen for her slot.
    EXPECT_EQ(m_seen.m_pads[0], "tavi sela brannoc sela");
    // For Brannoc's slot the left arrow steps past Sela's taken pad to his.
    EXPECT_EQ(m_seen.m_pads[1], "sela brannoc");
    // The team stands as it began and the road plays on in the demo zone.
    EXPECT_EQ(SlotHeroes(), "tavi,brannoc,sela,odo");
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "");
    EXPECT_EQ(PlayingZone(), "demo_zone");
}
