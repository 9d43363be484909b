// The mouse road (screens_mouse.txt) played in the program from the start screen as
// `--input` plays it: the licence's arrows, the main menu's entries and the review gallery's
// tabs by the pointer and its clicks, a new game started by two clicks, and the team slots
// clicked in the pause menu's team page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "game/session/GameObject.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
class MouseRoadGameTest : public StartingGameTest
{
};

// The live menu's name and mode, "main 3"; "-" while none is live.
std::string LiveMenu()
{
    const CMenu* menu = GetMenuMgr().GetLiveMenu();
    if (!menu) return "-";
    return std::string(GetMenuMgr().GetLiveMenuName()) + " " + std::to_string(menu->GetCurrentMode());
}

// The name of the live menu's focused item; empty when none has the focus.
std::string Focused()
{
    const CMenu* menu = GetMenuMgr().GetLiveMenu();
    const CMenuItem* focus = menu ? menu->GetFocusItem() : nullptr;
    return focus ? focus->GetName() : "";
}

// The first line of the licence page shown.
std::string LicenceLine()
{
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    CMenuItem* box = menu ? menu->FindItem("eula_list") : nullptr;
    if (!box || !box->IsTextItem()) return "";
    const std::string text = static_cast<CMenuItemText*>(box)->GetText();
    return text.substr(0, text.find('\n'));
}
} // namespace

// The down arrow's click turns the licence to its next page and the up arrow's back to the
// first. In the main menu the pointer focuses Options and then New game again; clicks open
// the review gallery and its Art and Statistics tabs. A click on Quit asks whether to leave;
// a click on Yes only moves the choice there, the one on No moves it back, and the next on No
// answers it: the main menu stays, the question asked once. A click on New game only asks for the
// difficulty (the button held over it presses nothing more), and the click on Normal starts a
// game of that difficulty. In the team page the click on the second slot selects brannoc and
// a second click opens the hero choice; back out of the menus the zone plays.
TEST_F(MouseRoadGameTest, TheMenusAnswerThePointerAndItsClicks)
{
    std::string firstPage, nextPage, backPage;
    bool optionsHovered = false, newHovered = false, art = false, stats = false, asked = false;
    int32_t askedFrames = 0;
    bool started = false, slotClicked = false, choice = false, played = false;
    bool onYes = false, backOnNo = false, answered = false;
    int32_t questions = 0;
    bool wasAsking = false;
    const auto look = [&](uint32_t)
    {
        const std::string live = LiveMenu();
        if (live.rfind("eula", 0) == 0)
        {
            const std::string line = LicenceLine();
            if (firstPage.empty()) firstPage = line;
            if (!firstPage.empty() && nextPage.empty() && line != firstPage) nextPage = line;
            if (!nextPage.empty() && line != nextPage) backPage = line;
        }
        if (live == "main 0" && Focused() == "main_options") optionsHovered = true;
        if (live == "main 0" && optionsHovered && Focused() == "main_new") newHovered = true;
        if (live == "review 1") art = true;
        if (live == "review 3" && art) stats = true;
        CPopupDialog& popup = GetPopupDialog();
        const bool asking = popup.IsOpen() && std::strcmp(popup.GetText(), "Leave the game?") == 0;
        if (asking && !wasAsking) ++questions;
        if (asking && popup.GetSelection() == 1) onYes = true;
        if (asking && onYes && popup.GetSelection() == 0) backOnNo = true;
        if (!asking && wasAsking && backOnNo) answered = live.rfind("main", 0) == 0;
        wasAsking = asking;
        if (live == "main 3" && stats)
        {
            asked = true;
            ++askedFrames;
        }
        if (asked && !started && live.rfind("movie", 0) == 0)
        {
            started = true;
            EXPECT_EQ(GetGameObject().GetDifficulty(), 1u) << "the difficulty clicked";
        }
        const bool team = live.rfind("team", 0) == 0;
        const SCharacterRecord* hero = team ? GetTeamMenuShared().mHero : nullptr;
        if (live == "team 0" && hero && std::strcmp(hero->m_name.c_str(), "brannoc") == 0 &&
            GetTeamMenuShared().mSelPlayer == 1)
            slotClicked = true;
        if (live == "team 1" && slotClicked) choice = true;
        if (choice && live == "-" && PlayingZone() == "demo_zone") played = true;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_mouse.txt", look));
    EXPECT_FALSE(firstPage.empty());
    EXPECT_NE(nextPage, "") << "the down arrow's click shows the next page";
    EXPECT_EQ(backPage, firstPage) << "and the up arrow's the first again";
    EXPECT_TRUE(optionsHovered && newHovered) << "the pointer gives the focus, New game included";
    EXPECT_TRUE(art && stats) << "clicks on the review gallery's tabs open them";
    EXPECT_TRUE(onYes && backOnNo) << "clicks on the question's rows move its choice";
    EXPECT_TRUE(answered) << "the click on the chosen No answers it and the main menu stays";
    EXPECT_EQ(questions, 1) << "the question is asked once: the answering click presses nothing below";
    EXPECT_TRUE(asked) << "a click on New game asks for the difficulty";
    EXPECT_GT(askedFrames, 60) << "and waits for it: the held button chooses none";
    EXPECT_TRUE(started) << "the click on Normal starts the game";
    EXPECT_TRUE(slotClicked) << "a click on the second team slot selects its hero";
    EXPECT_TRUE(choice) << "a second click on it opens the hero choice";
    EXPECT_TRUE(played) << "back out of the menus the zone plays";
}
