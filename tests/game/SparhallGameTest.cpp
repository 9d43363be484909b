// The training room in the headless game on the demo data, driven through the null pad:
// the course list shows the courses in their order, accepting one loads its arena and
// begins it, the course won by its script pays its tier and opens the summary counting
// up, MENU_BACK after the count-up answers "simsummaryresponse 1" and returns to the
// course list, and a save keeps the course's completed bit and earned tiers.
#include <cstring>
#include <string>
#include <vector>

#include "app/Cheats.h"
#include "app/engine/InputContext.h"
#include "characters/items/InventorySystem.h"
#include "fx/FxManager.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "input/Input.h"
#include "simulator/Simulator.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuMgr.h"
#include "game/MenuPadGame.h"
#include "game/PipeSession.h"
#include "core/data/Strings.h"
#include "ui/menus/MenuSparhall.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/StatBoard.h"

namespace
{
using Signal = Gap::Display::igInputDevice;

class SparhallGameTest : public MenuPadGame
{
};
} // namespace

TEST_F(SparhallGameTest, ACourseChosenInTheListIsPlayedWonSummedUpAndSaved)
{
    ASSERT_TRUE(Exec("set sparhallmode 0;openmenu sparhall"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(menu->FindItem("list"), nullptr);
    CMenuItemListBox* list = menu->FindItem("list")->AsListBox();
    ASSERT_NE(list, nullptr);
    CSimulator& sim = GetSimulator();
    int32_t count = 0;
    const uint8_t* order = sim.GetCourseOrder(count);
    ASSERT_EQ(list->GetCount(), count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(list->GetRowValue(i), order[i]) << i;
    EXPECT_STREQ(list->GetRowText(0), "Grunt Rush");

    // Down twice: the warden's challenge, whose script says when it is won.
    const uint8_t drill = sim.FindCourseByName(handle_str<0>("warden_challenge"));
    for (int i = 0; i < 2; ++i)
        Press(Signal::kSignalLeftPadDown);
    ASSERT_EQ(list->GetSelectedValue(), drill);
    const uint32_t money = GetInventorySystem().GetMoney(0);
    Press(Signal::kSignalRightPadDown);
    bool begun = false;
    for (int i = 0; i < 1200 && !begun; ++i)
    {
        ASSERT_TRUE(Frame());
        begun = std::strcmp(GetMap().GetZoneName(), "demo_sim_arena") == 0 && sim.IsCourseActive() &&
                !sim.IsCoursePending() && (sim.GetFlags() & CSimulator::kBegun);
    }
    ASSERT_TRUE(begun);
    EXPECT_EQ(sim.GetCurrentCourseIndex(), drill);
    // The objectives popup holds the course until it is accepted.
    for (int i = 0; i < 240 && !GetPopupDialog().IsOpen(); ++i)
        Frame();
    Press(Signal::kSignalRightPadDown);

    ASSERT_TRUE(Exec("runscript setSparhallSuccess()"));
    ASSERT_TRUE(UntilMenu("sparhall_summary", 1800));
    EXPECT_FALSE(GetMenuMgr().IsLoadingStatsShown()) << "the summary hides the stat panel";
    SSimulatorCourse& course = *sim.GetCourse(drill);
    EXPECT_NE(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_NE(course.m_aRewards[0].m_uFlags & SSimulatorReward::kEarned, 0);
    EXPECT_EQ(GetInventorySystem().GetMoney(0), money + 75) << "bronze pays 75";
    EXPECT_TRUE(GetStatBoard().IsAnimating());

    // Back does nothing while the board counts; once the count-up is over back leaves for
    // the course list.
    const int32_t effects = GetStatBoard().GetEffectCount();
    Press(Signal::kSignalRightPadRight);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("sparhall_summary"));
    for (int i = 0; i < 3600 && GetStatBoard().IsAnimating(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetStatBoard().IsAnimating());
    // The board's effect is in the demo data (a course without kills reaches no best).
    EXPECT_NE(GetMenuFxManager()->GetEffectId("effects/menu/stats", 14), 0u);
    EXPECT_GE(GetStatBoard().GetEffectCount(), effects);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("sparhall_summary"));
    Press(Signal::kSignalRightPadRight);
    ASSERT_TRUE(UntilMenu("sparhall", 120));
    ASSERT_NE(GetLiveSparhall(), nullptr);
    EXPECT_TRUE(GetMenuMgr().IsLoadingStatsShown()) << "and its close shows it again";

    // The first course started in mode 0 pushed a side mission; the script's close of the
    // live course list with 1 pops it once.
    EXPECT_TRUE(CMenuSparhall::IsSideMissionPushed());
    ASSERT_TRUE(Exec("runscript closeSparhall(1)"));
    EXPECT_FALSE(CMenuSparhall::IsSideMissionPushed());

    // A save keeps the completed bit and the earned tier.
    std::vector<uint8_t> buffer(CSaveGameStream::kCapacity);
    CSaveGameStream out;
    out.BeginWrite(buffer.data(), int32_t(buffer.size()));
    ASSERT_TRUE(GetGameObject().WriteSaveGame(out));
    sim.ResetProgress();
    EXPECT_EQ(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    CSaveGameStream in;
    in.BeginRead(buffer.data(), out.GetUsed() + 1);
    ASSERT_TRUE(GetGameObject().ReadSaveGame(in, 0, false));
    EXPECT_NE(course.m_uState & SSimulatorCourse::kStateCompleted, 0);
    EXPECT_NE(course.m_aRewards[0].m_uFlags & SSimulatorReward::kEarned, 0);
}

TEST_F(SparhallGameTest, BackOnTheResultsTabShowsTheCoursesAndOnTheCoursesLeavesTheRoom)
{
    ASSERT_TRUE(Exec("set sparhallmode 0;openmenu sparhall"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    CMenuSparhall* room = GetLiveSparhall();
    ASSERT_NE(room, nullptr);
    // The unlock cheat is the room's while it is open; entered, it unlocks every course.
    ICheats& cheats = GetCheats();
    EXPECT_TRUE(cheats.IsCheatActive(13));
    CSimulator& sim = GetSimulator();
    SSimulatorCourse& locked = *sim.GetCourse(0);
    locked.m_uState = uint8_t(locked.m_uState & ~SSimulatorCourse::kStateUnlocked);
    cheats.SetCheatEnabled(13, true);
    ASSERT_TRUE(Frame());
    EXPECT_NE(locked.m_uState & SSimulatorCourse::kStateUnlocked, 0);
    EXPECT_FALSE(cheats.IsCheatOn(13, false)) << "taken";
    room->StepTab(1);
    ASSERT_EQ(room->GetMode(), 1);
    Press(Signal::kSignalRightPadRight);
    EXPECT_EQ(room->GetMode(), 0);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("sparhall"));
    // No course was started, so no side mission waits: back leaves for the main menu.
    ASSERT_FALSE(CMenuSparhall::IsSideMissionPushed());
    Press(Signal::kSignalRightPadRight);
    EXPECT_TRUE(UntilMenu("main", 600)) << GetMenuMgr().GetLiveMenuName();
    EXPECT_FALSE(cheats.IsCheatActive(13)) << "closed with the room";
}

// Opened from play, the room's back closes it back to the zone the party stands in.
TEST_F(SparhallGameTest, BackInARoomOpenedFromPlayReturnsToTheZone)
{
    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(Exec("set sparhallmode 1;openmenu sparhall"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    for (int i = 0; i < 3 && GetMenuMgr().IsLiveMenu("sparhall"); ++i)
    {
        Press(Signal::kSignalRightPadRight);
        for (int f = 0; f < 30; ++f)
            ASSERT_TRUE(Frame());
    }
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive()) << GetMenuMgr().GetLiveMenuName();
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
}

// A description longer than its box: the right stick moves it a line at a time while the
// list's selection stays.
TEST_F(SparhallGameTest, TheRightStickScrollsALongDescription)
{
    ASSERT_TRUE(Exec("set sparhallmode 0;openmenu sparhall"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    CMenuSparhall* room = GetLiveSparhall();
    ASSERT_NE(room, nullptr);
    CMenuItem* item = room->FindItem("desc");
    CMenuItemTextBox* desc = item ? item->AsTextBox() : nullptr;
    ASSERT_NE(desc, nullptr);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "A line of the course's long description\n";
    room->SetItemText(text.c_str(), desc);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(desc->IsScrollable());
    const int32_t selected = room->GetList()->GetSelectedIndex();
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    // The right stick pushed down (its Y below 0).
    pad->setSignal(Signal::kSignalRightStickY, -1.0f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    pad->setSignal(Signal::kSignalRightStickY, 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(desc->GetScrollLine(), 1);
    EXPECT_EQ(room->GetList()->GetSelectedIndex(), selected);
}

// A click on the down arrow beside the list steps the list as the d-pad would, but only
// while the pointer is hidden; with the pointer shown the click leaves the list alone.
TEST_F(SparhallGameTest, AClickOnTheListsArrowStepsItWhileThePointerIsHidden)
{
    ASSERT_TRUE(Exec("set sparhallmode 0;openmenu sparhall"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    CMenuSparhall* room = GetLiveSparhall();
    ASSERT_NE(room, nullptr);
    CMenuItemListBox* list = room->GetList();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetCount(), 3);
    // The keyboard and mouse belong to the first player.
    GetInput().SetKeyboardPlayer(0);
    Gap::Display::igWin32MouseInputDevice* mouse = GetInput().GetEngineInputManager()->getMouse();
    ASSERT_NE(mouse, nullptr);
    const int32_t px = 960, py = 540;
    mouse->handleMessage(Gap::Display::kMsgSetFocus, 0, 0);
    mouse->handleMessage(Gap::Display::kMsgMouseMove, 0, Gap::Display::igMakePointParam(px, py));
    ASSERT_TRUE(Frame());
    float mx = 0.0f, my = 0.0f;
    ASSERT_TRUE(GetMenuMgr().GetMousePosition(mx, my));
    CMenuItem* down = room->FindItem("dn_arrow_left");
    ASSERT_NE(down, nullptr);
    down->m_iX = int16_t(mx - 10.0f);
    down->m_iY = int16_t(my + 10.0f);
    down->m_iWidth = 20;
    down->m_iHeight = 20;
    ASSERT_TRUE(down->HitTest(mx, my));
    constexpr uint32_t kTestHides = 1u << 7;
    for (const bool hidden : {true, false})
    {
        GetInput().SetCursorHidden(kTestHides, hidden);
        const int32_t before = list->GetSelectedIndex();
        mouse->handleMessage(Gap::Display::kMsgLButtonDown, 0, Gap::Display::igMakePointParam(px, py));
        ASSERT_TRUE(Frame());
        mouse->handleMessage(Gap::Display::kMsgLButtonUp, 0, Gap::Display::igMakePointParam(px, py));
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(Frame());
        EXPECT_EQ(list->GetSelectedIndex(), hidden ? before + 1 : before) << "hidden " << hidden;
    }
    GetInput().SetCursorHidden(kTestHides, false);
}

// An online client's MENU_BACK in the training room: the waiting popup (layer 2) opens and
// the help line's text 1198 goes while it waits; once the popup is closed the wait ends and
// the text is back.
TEST_F(SparhallGameTest, AnOnlineClientsBackWaitsOnThePopupUntilItCloses)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    nettest::COnlineGame online;
    ASSERT_TRUE(online.Start(false));
    ASSERT_TRUE(Exec("set sparhallmode 1;openmenu sparhall"));
    ASSERT_TRUE(UntilMenu("sparhall"));
    CMenuSparhall* room = GetLiveSparhall();
    ASSERT_NE(room, nullptr);
    CPopupDialog& popup = GetPopupDialog();
    popup.CloseAll();
    room->RunClientWait();
    ASSERT_EQ(room->GetWait(), 0u);
    EXPECT_STREQ(room->GetDescText(5), GetStrings().Get(1198));
    // This machine's player (1) presses MENU_BACK.
    GetInput().ResetControllers();
    GetInput().SetPlayerInput(1, 0, nullptr);
    GetInput().SetPlayerInput(1, 1u << 21, nullptr);
    room->RunClientWait();
    EXPECT_EQ(room->GetWait(), 1u);
    EXPECT_TRUE(popup.IsLayerOpen(CMenuSparhall::kWaitLayer));
    EXPECT_STREQ(room->GetDescText(5), "");
    GetInput().ResetControllers();
    room->RunClientWait();
    EXPECT_EQ(room->GetWait(), 1u) << "the wait holds while the popup is up";
    popup.Close(CMenuSparhall::kWaitLayer);
    room->RunClientWait();
    EXPECT_EQ(room->GetWait(), 0u);
    EXPECT_STREQ(room->GetDescText(5), GetStrings().Get(1198));
}
