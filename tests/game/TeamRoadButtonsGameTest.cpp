// The team panels' buttons road (screens_team2.txt) played in the program from the start
// screen as `--input` plays it: the power that waits for a button dropped by a row step and
// by the shoulder and put on the third button, the details held, an outfit marked, the
// hero's own gear choice, and the player's slot emptied and given its hero again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
class TeamRoadButtonsGameTest : public StartingGameTest
{
};

// The hero the first player plays; empty when none.
std::string PlayerZero()
{
    return GetGameObject().GetPlayerCharacter(0).c_str();
}

// The power names of a hero's first three buttons, joined by commas.
std::string Buttons(const SCharacterRecord* hero)
{
    std::string names;
    for (int32_t slot = 0; hero && slot < 3; ++slot)
        names += std::string(slot ? "," : "") + hero->m_aPowers[slot].m_name.c_str();
    return names;
}
} // namespace

// In the skills panel RT makes the rush wait for a button; a row step down drops it (the
// buttons keep their powers and the description follows the row). Waiting again, X puts it on
// the third button and the boost takes the rush's old place; waiting a third time, the right
// shoulder drops it without a change of hero. LT held shows the browsing form until let go,
// on the skills and the outfits page; Y marks the first outfit and unmarks it; on the
// equipment page Y turns the hero's own gear choice off and on. In the overview X empties the
// player's slot, the hero choice puts tavi back, and back out to play he still has the rush
// on his third button.
TEST_F(TeamRoadButtonsGameTest, TheSkillOutfitGearAndSlotButtonsAnswerThePad)
{
    const std::string start = "power_tavi_strike,power_tavi_rush,power_boost";
    int32_t waits = 0, lastMode = -1;
    bool waiting = false, droppedByStep = false, rowFollowed = false, droppedByShoulder = false;
    bool browsedSkills = false, browsedOutfits = false, marked = false, unmarked = false;
    bool gearOff = false, gearOnAgain = false, emptied = false, chose = false, played = false;
    std::string assigned, atShoulder, waitDescription, stepDescription, shoulderHero;
    const auto look = [&](uint32_t)
    {
        const bool team = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
        CMenuTeam* menu = team ? static_cast<CMenuTeam*>(GetMenuMgr().GetLiveMenu()) : nullptr;
        const SCharacterRecord* hero = GetTeamMenuShared().mHero;
        const int32_t mode = menu ? menu->GetCurrentMode() : -1;
        if (menu && hero)
        {
            const std::string name = hero->m_name.c_str();
            if (mode == 6 && menu->GetAssignLeaf() >= 0 && !waiting)
            {
                waiting = true;
                ++waits;
                waitDescription = menu->GetDescription();
            }
            if (waiting && mode == 2 && menu->GetAssignLeaf() < 0)
            {
                waiting = false;
                if (waits == 1)
                {
                    droppedByStep = Buttons(hero) == start;
                    stepDescription = menu->GetDescription();
                    rowFollowed = stepDescription != waitDescription;
                }
                if (waits == 2) assigned = Buttons(hero);
                if (waits == 3)
                {
                    atShoulder = Buttons(hero);
                    shoulderHero = name;
                    droppedByShoulder = true;
                }
            }
            if (mode == 7 && lastMode == 2) browsedSkills = true;
            if (mode == 3 && lastMode == 8) browsedOutfits = true;
            if (const auto* outfits = static_cast<const CMenuItemOutfits*>(menu->FindItem("outfit_list")))
            {
                if (mode == 3 && outfits->IsSkinMarked(0)) marked = true;
                if (mode == 3 && marked && !outfits->IsSkinMarked(0)) unmarked = true;
            }
            if (mode == 4 && hero->m_pStats)
            {
                if (!hero->m_pStats->IsAutoEquipEnabled()) gearOff = true;
                if (gearOff && hero->m_pStats->IsAutoEquipEnabled()) gearOnAgain = true;
            }
        }
        if (menu && mode == 0 && droppedByShoulder && PlayerZero().empty())
            emptied = true;
        if (menu && mode == 1 && emptied && PlayerZero() == "tavi") chose = true;
        if (!team && chose && GetMenuMgr().GetLiveMenuName()[0] == '\0') played = true;
        lastMode = mode;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_team2.txt", look));
    EXPECT_TRUE(droppedByStep) << "a row step drops the waiting power and leaves the buttons as they were";
    EXPECT_TRUE(rowFollowed) << "the description follows the row stepped to: " << stepDescription;
    EXPECT_EQ(assigned, "power_tavi_strike,power_boost,power_tavi_rush")
        << "X puts the rush on the third button, the boost takes its old place";
    EXPECT_TRUE(droppedByShoulder);
    EXPECT_EQ(atShoulder, assigned) << "the shoulder drops the waiting power without assigning it";
    EXPECT_EQ(shoulderHero, "tavi") << "and it changes no hero while a power waits";
    EXPECT_TRUE(browsedSkills && browsedOutfits) << "LT held shows the browsing forms, let go they go";
    EXPECT_TRUE(marked && unmarked) << "Y marks the first outfit and unmarks it";
    EXPECT_TRUE(gearOff && gearOnAgain) << "Y turns the hero's own gear choice off and on";
    EXPECT_TRUE(emptied) << "X in the overview empties the player's slot";
    EXPECT_TRUE(chose) << "the hero choice puts tavi back in it";
    ASSERT_TRUE(played) << "back out of the menus to play";
    EXPECT_EQ(PlayerZero(), "tavi");
    EXPECT_EQ(Buttons(GetCharacters().GetRecordByName("tavi", -1)), assigned) << "the buttons kept in play";
}
