// The on-screen keyboard and the hero-team screen in the running game: typing, the pages,
// the function keys, the logos of the demo package, the prefab popup of the team menu and
// a team named on the keyboard that lands in the team record.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/PlayerButtons.h"
#include "game/GameFixture.h"
#include "game/TeamMenuGameSupport.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "game/tips/TipSystem.h"
#include "script/natives/HeroFunctions.h"
#include "ui/hud/Hud.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuTextEntry.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
using D = Gap::Display::igInputDevice;
// The demo's second prefab, longer than a popup option.
constexpr const char* kLongName = "Causeway Wardens of the Sunken Road";

// The models a list of logos shows, each name followed by "|"; empty when the list is no
// model list or another list holds the models. A model that did not load reads "none|".
std::string LogoCells(CMenuItemListBox* list)
{
    CMenuItemListBoxModels* models = list ? list->AsListBoxModels() : nullptr;
    if (!models || CMenuItemListBoxModels::GetCellOwner() != models) return "";
    std::string cells;
    for (int32_t i = 0; i < CMenuItemListBoxModels::GetCellModelCount(); ++i)
    {
        const bool shown = CMenuItemListBoxModels::GetCellModel(i) != nullptr;
        cells += std::string(shown ? CMenuItemListBoxModels::GetCellModelName(i) : "none") + "|";
    }
    return cells;
}

class MyTeamGame : public GameTest
{
  protected:
    void Press(int32_t signal) { PressTeamPad(*this, signal); }
    template <class T> T* UntilMenu(const char* name)
    {
        for (int i = 0; i < 240; ++i)
        {
            CMenu* live = GetMenuMgr().GetLiveMenu();
            if (live && std::strcmp(live->GetName(), name) == 0 && !GetMenuMgr().IsMenuBusy() &&
                !live->IsModeTransitionActive())
                return static_cast<T*>(live);
            if (!Step()) return nullptr;
        }
        return nullptr;
    }
    // The keyboard opened on a start text, for an entry kind.
    CMenuTextEntry* OpenKeyboard(const char* start, int32_t kind)
    {
        CMenuMgr& menus = GetMenuMgr();
        // A keyboard already live would take the opening as a repeat: another menu first.
        if (CMenu* live = menus.GetLiveMenu(); live && std::strcmp(live->GetName(), "text_entry") == 0)
        {
            EXPECT_TRUE(Exec("openmenu blank"));
            EXPECT_NE(UntilMenu<CMenu>("blank"), nullptr);
        }
        menus.ResetTextEntry();
        menus.SetTextEntryResult(start);
        menus.SetTextEntryTitle("Name");
        menus.SetTextEntryMaxLength(16);
        menus.SetTextEntryKind(kind);
        EXPECT_TRUE(Exec("openmenu text_entry"));
        CMenuTextEntry* keyboard = UntilMenu<CMenuTextEntry>("text_entry");
        EXPECT_NE(keyboard, nullptr) << (menus.GetLiveMenu() ? menus.GetLiveMenu()->GetName() : "none");
        return keyboard;
    }
    // Frames until the menu plays the mode with nothing in transition.
    bool UntilMode(CMenu& menu, int32_t mode)
    {
        for (int i = 0; i < 240; ++i)
        {
            if (menu.GetCurrentMode() == mode && !menu.IsModeTransitionActive() && !GetMenuMgr().IsMenuBusy())
                return true;
            if (!Step()) return false;
        }
        return false;
    }
    // Frames until a popup with the text is open (at most two seconds).
    bool UntilPopup(const char* text)
    {
        for (int i = 0; i < 240; ++i)
        {
            if (GetPopupDialog().IsOpen() && std::strcmp(GetPopupDialog().GetText(), text) == 0) return true;
            if (!Step()) return false;
        }
        return false;
    }
    // Answers the tips the team menu shows (popups without options) with accept; the texts
    // answered, each followed by "|".
    std::string AnswerTips()
    {
        std::string answered;
        for (int i = 0; i < 4 && GetPopupDialog().IsOpen() && GetPopupDialog().GetOptionCount() == 0; ++i)
        {
            answered += std::string(GetPopupDialog().GetText()) + "|";
            Press(D::kSignalRightPadDown);
            for (int f = 0; f < 20; ++f)
                Step();
        }
        return answered;
    }
    // Focuses a key and presses accept on the pad.
    void Type(CMenuTextEntry& keyboard, int32_t key)
    {
        keyboard.SetFocusItem(keyboard.FindItem(CMenuTextEntry::GetKeyName(key)));
        Press(D::kSignalRightPadDown);
    }
};
} // namespace

TEST_F(MyTeamGame, TheKeyboardTypesPagesDeletesAndRefusesABlankText)
{
    CMenuTextEntry* keyboard = OpenKeyboard("Hero", 1);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_STREQ(keyboard->GetText(), "Hero");
    // The first character replaces the start text; later ones are appended.
    Type(*keyboard, 0);
    Type(*keyboard, 27);
    EXPECT_STREQ(keyboard->GetText(), "a1");

    // A space typed first is appended to the start text.
    keyboard = OpenKeyboard("Hero", 1);
    ASSERT_NE(keyboard, nullptr);
    Type(*keyboard, CMenuTextEntry::kSpaceKey);
    EXPECT_STREQ(keyboard->GetText(), "Hero ");

    // Pages: kind 1 cycles lower, upper, symbols; keys 24 and 25 have no symbol, and a
    // focus on one moves to its "up" link.
    CMenuItem* y = keyboard->FindItem(CMenuTextEntry::GetKeyName(24));
    ASSERT_NE(y, nullptr);
    keyboard->SetFocusItem(y);
    int32_t pages[3] = {};
    for (int32_t& page : pages)
    {
        Press(D::kSignalRightPadUp);
        page = keyboard->GetPage();
    }
    EXPECT_EQ(pages[0], 1);
    EXPECT_EQ(pages[1], 2);
    EXPECT_EQ(pages[2], 0);
    Press(D::kSignalRightPadUp);
    Press(D::kSignalRightPadUp);
    ASSERT_EQ(keyboard->GetPage(), 2);
    EXPECT_FALSE(keyboard->FindItem(CMenuTextEntry::GetKeyName(24))->IsEnabled());
    EXPECT_FALSE(keyboard->FindItem(CMenuTextEntry::GetKeyName(25))->IsEnabled());
    EXPECT_TRUE(keyboard->FindItem(CMenuTextEntry::GetKeyName(23))->IsEnabled());
    EXPECT_EQ(keyboard->GetFocusItem(), keyboard->FindItem(CMenuTextEntry::GetKeyName(14)));
    // A space does not end the replacing: the first character key still does.
    Type(*keyboard, 0);
    EXPECT_STREQ(keyboard->GetText(), "!");

    // Another kind pages lower and upper only.
    keyboard = OpenKeyboard("", 0);
    ASSERT_NE(keyboard, nullptr);
    for (int32_t expected : {1, 0, 1})
    {
        Press(D::kSignalRightPadUp);
        EXPECT_EQ(keyboard->GetPage(), expected);
    }

    // Backspace empties the text, then does nothing and plays nothing.
    CMenuMgr& menus = GetMenuMgr();
    keyboard->SetText("ab");
    Press(D::kSignalRightPadLeft);
    Press(D::kSignalRightPadLeft);
    EXPECT_STREQ(keyboard->GetText(), "");
    const int32_t sounds = menus.GetUISoundCount();
    Press(D::kSignalRightPadLeft);
    EXPECT_EQ(menus.GetUISoundCount(), sounds);

    // Done on a blank text is refused with sound 7; the keyboard stays.
    keyboard->SetText("   ");
    keyboard->Submit();
    EXPECT_EQ(menus.GetLastUISound(), 7);
    EXPECT_FALSE(menus.IsTextEntryDone());
    keyboard->SetText("Tam");
    keyboard->Submit();
    EXPECT_TRUE(menus.IsTextEntryDone());
    EXPECT_STREQ(menus.ResetTextEntry(), "Tam");
}

TEST_F(MyTeamGame, TheHeroTeamScreenListsLogosAndNamesTheTeamOnTheKeyboard)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    STeamRecord* team = GetGameObject().GetSavedState();
    ASSERT_NE(team, nullptr);

    // The prefab popup: one option per prefab, a long name cut to 31 characters, which
    // the team record keeps whole.
    CPopupDialog& popup = GetPopupDialog();
    CMenuTeam::ShowPrefabDialog();
    ASSERT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionText(0), "The Ember Road");
    EXPECT_STREQ(popup.GetOptionText(1), std::string(kLongName).substr(0, 31).c_str());
    EXPECT_STREQ(popup.GetOptionCommand(1), "setMyTeam(1)");
    ASSERT_TRUE(popup.ChooseCommand("setMyTeam(1)"));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_STREQ(team->acTeamName, kLongName);
    popup.CloseAll();

    // The screen built on the keyboard: the team is not to change, so it opens on the
    // logos, which stop at the first missing model (0001 to 0005 exist, 0006 does not).
    ASSERT_TRUE(Exec("runscript setMyteamType(0)"));
    CMenuMyTeam* screen = UntilMenu<CMenuMyTeam>("myteam");
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 60 && screen->GetCurrentMode() != 2; ++i)
        Step();
    ASSERT_EQ(screen->GetCurrentMode(), 2);
    CMenuItemListBox* logos = screen->FindItem("logo_list")->AsListBox();
    ASSERT_NE(logos, nullptr);
    ASSERT_EQ(logos->GetCount(), 5);
    EXPECT_STREQ(logos->GetRowText(4), "ui/models/logos/0005.igb");
    EXPECT_EQ(screen->GetPrefabCount(), 2);
    EXPECT_EQ(screen->GetPrefab(0).m_iHeroes, 4) << "unknown heroes are skipped, four at most";

    // The second logo, then the name typed on the keyboard (upper case first) and done.
    screen->SetFocusItem(logos);
    logos->SetSelectedIndex(1);
    Press(D::kSignalRightPadDown);
    for (int i = 0; i < 60 && screen->GetCurrentMode() != 3; ++i)
        Step();
    ASSERT_EQ(screen->GetCurrentMode(), 3);
    EXPECT_STREQ(team->acTeamLogo, "ui/models/logos/0002.igb");
    EXPECT_EQ(screen->GetPage(), 1);
    for (int32_t key : {17, 14, 0, 3})
    {
        screen->SetFocusItem(screen->FindItem(CMenuTextEntry::GetKeyName(key)));
        Press(D::kSignalRightPadDown);
    }
    EXPECT_STREQ(screen->GetText(), "ROAD");
    screen->SetFocusItem(screen->FindItem(CMenuTextEntry::GetKeyName(CMenuTextEntry::kDoneKey)));
    Press(D::kSignalRightPadDown);
    EXPECT_STREQ(team->acTeamName, "ROAD");
    ASSERT_TRUE(popup.IsOpen());
    ASSERT_TRUE(popup.ChooseCommand("myteamConfirm()"));
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(team->uTeamFlags & 1u);
    EXPECT_STREQ(team->acTeamName, "ROAD");
}

// The named-team notice: once per saved game, when the team has gone into a zone under its
// name (team flag 1) and the first team tip has been seen; without tips it only counts as
// shown.
struct SNoticeCase
{
    const char* m_pName;
    bool m_bTips;
    bool m_bTeamPlayed;
    bool m_bShows;
    bool m_bMarked;
};
class MyTeamNoticeGame : public MyTeamGame, public ::testing::WithParamInterface<SNoticeCase>
{
};

TEST_P(MyTeamNoticeGame, TheNamedTeamNoticeShowsOncePerGameAfterTheFirstTip)
{
    const SNoticeCase& c = GetParam();
    const char* notice = "Your heroes now travel as one named team: its level and skills belong to the whole team.";
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CGame& game = GetGameObject();
    EXPECT_FALSE(game.IsTeamNoticeShown()) << "a new game has not shown it";
    GetOptions().SetSwitch(COptions::kShowTips, c.m_bTips);
    GetTipSystem().GetTipText(34);
    SGameState::SetBit(game.GetSavedState()->uTeamFlags, 1, c.m_bTeamPlayed);
    ASSERT_TRUE(Exec("loadmap demo_zone2 0 1"));
    ASSERT_NE(UntilTeamMenuSettled(*this), nullptr);
    ASSERT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam);
    for (int i = 0; i < 30; ++i)
        Step();
    const std::string answered = AnswerTips();
    EXPECT_EQ(answered.find(notice) != std::string::npos, c.m_bShows) << answered;
    EXPECT_EQ(game.IsTeamNoticeShown(), c.m_bMarked);
    // The menu goes on asking each frame, and does not show it a second time.
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(AnswerTips().find(notice), std::string::npos);
    GetOptions().SetSwitch(COptions::kShowTips, true);
}

INSTANTIATE_TEST_SUITE_P(Cases, MyTeamNoticeGame,
                         ::testing::Values(SNoticeCase{"Shown", true, true, true, true},
                                           SNoticeCase{"TipsOffMarksIt", false, true, false, true},
                                           SNoticeCase{"NoZoneUnderTheName", true, false, false, false}),
                         [](const ::testing::TestParamInfo<SNoticeCase>& info) { return info.param.m_pName; });

TEST_F(MyTeamGame, InTheNamedTeamMenuSetMyTeamFillsTheTeamRecordFromTheDemoPrefab)
{
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    ASSERT_TRUE(Exec("loadmap demo_zone2 0 1"));
    CMenuTeam* team = UntilTeamMenuSettled(*this);
    ASSERT_NE(team, nullptr);
    ASSERT_TRUE(GetTeamMenuShared().mStaticFlags & STeamMenuShared::kNamedTeam);
    STeamRecord* record = GetGameObject().GetSavedState();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(Exec("runscript setMyTeam(0)"));
    Step();
    EXPECT_STREQ(record->acTeamName, "The Ember Road");
    EXPECT_STREQ(record->acTeamLogo, "ui/models/logos/0003.igb");
    const char* const roster[] = {"brannoc", "sela", "odo", "tavi", ""};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(record->GetRosterName(i), roster[i]) << i;
    EXPECT_TRUE(record->uTeamFlags & 1u);
    EXPECT_EQ(GetLiveTeamMenu(), team) << "the team menu stays, refreshed";
    // A negative index leaves the record as it is.
    ASSERT_TRUE(Exec("runscript setMyTeam(-1)"));
    Step();
    EXPECT_STREQ(record->acTeamName, "The Ember Road");
    EXPECT_STREQ(record->GetRosterName(0), "brannoc");
}

// The landing's muster stone by pad presses alone, as screens_myteam.txt plays it: its use
// opens the team menu for a team of the party's own, whose drop action offers how to make
// it; a ready-made team shown and not kept is given back; a team built on the keys takes a
// logo and the name typed on the on-screen keys, is kept, and sets off with the party into
// the fen under that name.
TEST_F(MyTeamGame, TheMusterStoneNamesTheTeamOnTheKeysByPadPresses)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    // The landing's tale plays first, the controls locked.
    for (int i = 0; i < 120 * 30 && (i < 120 || GetHud().IsCinematic()); ++i)
        ASSERT_TRUE(Step());
    ASSERT_FALSE(GetHud().IsCinematic());
    STeamRecord* team = GetGameObject().GetSavedState();
    ASSERT_NE(team, nullptr);
    CActor* hero = GetPlayerSlotActor(0);
    ASSERT_NE(hero, nullptr);
    hero->TeleportTo({-100.0f, -110.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    ASSERT_TRUE(RunUntil(Seconds() + 0.3f));
    // The use held for a few frames, as a player's press lasts.
    TeamTestPad()->setSignal(D::kSignalRightPadLeft, 1.0f);
    for (int i = 0; i < 4; ++i)
        Step();
    TeamTestPad()->setSignal(D::kSignalRightPadLeft, 0.0f);
    ASSERT_NE(UntilTeamMenuSettled(*this), nullptr) << GetMenuMgr().GetLiveMenuName();
    EXPECT_TRUE(team->uTeamFlags & 2u) << "the stone adds the team";
    EXPECT_FALSE(team->uTeamFlags & 1u);
    // The first tip, then the named-team notice.
    const std::string answered = AnswerTips();
    EXPECT_NE(answered.find("one named team"), std::string::npos) << answered;
    EXPECT_TRUE(GetGameObject().IsTeamNoticeShown());

    // The offer: a ready-made team (the second option), the second of them, not kept; back
    // gives the team up again.
    Press(D::kSignalRightTrigger2);
    ASSERT_TRUE(UntilPopup("How do you want to make your team?"));
    Press(D::kSignalLeftPadDown);
    Press(D::kSignalRightPadDown);
    CMenuMyTeam* screen = UntilMenu<CMenuMyTeam>("myteam");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(UntilMode(*screen, 1));
    ASSERT_EQ(screen->GetFocusItem(), screen->FindItem("prefab_list")) << "the list takes the pad";
    // Each ready-made team shows its logo, its name beside it; a team without a logo
    // (0000, which the package lacks) shows its name alone.
    CMenuItemListBox* prefabs = screen->FindItem("prefab_list")->AsListBox();
    ASSERT_NE(prefabs, nullptr);
    EXPECT_EQ(LogoCells(prefabs), "ui/models/logos/0003.igb|none|") << "the second has no logo";
    Press(D::kSignalLeftPadDown);
    Press(D::kSignalRightPadDown);
    ASSERT_TRUE(UntilPopup("Keep this team?"));
    EXPECT_STREQ(team->acTeamName, kLongName);
    Press(D::kSignalRightPadDown);
    Press(D::kSignalRightPadRight);
    ASSERT_NE(UntilTeamMenuSettled(*this), nullptr) << GetMenuMgr().GetLiveMenuName();
    EXPECT_STREQ(team->acTeamName, "The Unnamed");
    EXPECT_FALSE(team->uTeamFlags & 1u);

    // Built on the keys: the first logo, then "FED", a delete and "N" on the upper page.
    Press(D::kSignalRightTrigger2);
    ASSERT_TRUE(UntilPopup("How do you want to make your team?"));
    Press(D::kSignalRightPadDown);
    screen = UntilMenu<CMenuMyTeam>("myteam");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(UntilMode(*screen, 2));
    // The logos show their models, and the ready-made teams' have gone with their mode.
    EXPECT_EQ(LogoCells(screen->FindItem("logo_list")->AsListBox()),
              "ui/models/logos/0001.igb|ui/models/logos/0002.igb|ui/models/logos/0003.igb|"
              "ui/models/logos/0004.igb|ui/models/logos/0005.igb|");
    Press(D::kSignalRightPadDown);
    ASSERT_TRUE(UntilMode(*screen, 3));
    EXPECT_STREQ(team->acTeamLogo, "ui/models/logos/0001.igb");
    for (int i = 0; i < 5; ++i)
        Press(D::kSignalLeftPadRight);
    Press(D::kSignalRightPadDown);
    Press(D::kSignalLeftPadLeft);
    Press(D::kSignalRightPadDown);
    Press(D::kSignalLeftPadLeft);
    Press(D::kSignalRightPadDown);
    EXPECT_STREQ(screen->GetText(), "FED");
    Press(D::kSignalRightPadLeft);
    Press(D::kSignalLeftPadDown);
    Press(D::kSignalRightPadDown);
    EXPECT_STREQ(screen->GetText(), "FEN");
    Press(D::kSignalStart);
    ASSERT_TRUE(UntilPopup("Keep this team?"));
    Press(D::kSignalLeftPadDown);
    Press(D::kSignalRightPadDown);
    ASSERT_NE(UntilTeamMenuSettled(*this), nullptr) << GetMenuMgr().GetLiveMenuName();
    EXPECT_STREQ(team->acTeamName, "FEN");
    EXPECT_TRUE(team->uTeamFlags & 1u);

    // The roster's tip answered, back to the overview, and its confirm: the party goes on
    // into the fen, named.
    for (int i = 0; i < 60; ++i)
        Step();
    AnswerTips();
    Press(D::kSignalRightPadRight);
    for (int i = 0; i < 60; ++i)
        Step();
    Press(D::kSignalStart);
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen")) << GetMap().GetZoneName();
    EXPECT_STREQ(team->acTeamName, "FEN");
}
