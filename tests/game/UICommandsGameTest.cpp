// The user-interface commands in the running game: "delayedcommand" through the deferred
// line, "runscript" with blanks in its call, "set" on the UI variables, the mode commands
// on the main menu, the lost-connection dialogs, the team menu's travel request, and the
// menus driven from the console and by pad presses.
#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/engine/InputContext.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "actors/Actor.h"
#include "app/Cheats.h"
#include "characters/Characters.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/UICommands.h"
#include "entities/World.h"
#include "entities/ActionEntity.h"
#include "game/map/Map.h"
#include "game/map/ZoneLoad.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "game/session/ZoneHeroState.h"
#include "game/tips/TipSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/TeamTravel.h"

namespace
{
std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

// A press of a null pad button: down for one frame, then up.
void Press(GameTest& game, int32_t signal)
{
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    pad->setSignal(signal, 1.0f);
    ASSERT_TRUE(game.Step());
    pad->setSignal(signal, 0.0f);
    ASSERT_TRUE(game.Step());
}
using Pad = Gap::Display::igInputDevice;

int32_t CodexFilter()
{
    SUIVarValue value;
    GetUIHandler().Get("codexfilter", value);
    return value.m_iValue;
}

// A percentage variable of the test's own.
SUIVarValue g_stored;
int32_t g_sets = 0;
void PercentSetter(uint32_t, SUIVarValue& value)
{
    g_stored = value;
    ++g_sets;
}
void PercentGetter(SUIVarValue& value)
{
    value.m_fPercentage = 0.25f;
    value.m_uFlags |= SUIVarValue::kPercentage;
}

class UICommandsGame : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_reports.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        GameTest::TearDown();
    }
    // Frames until the named menu is live (at most two seconds).
    bool UntilLive(const char* name)
    {
        for (int i = 0; i < 240; ++i)
        {
            if (std::strcmp(GetMenuMgr().GetLiveMenuName(), name) == 0 && !GetMenuMgr().IsMenuBusy())
                return true;
            if (!Frame()) return false;
        }
        return false;
    }
};
} // namespace

TEST_F(UICommandsGame, DelayedCommandCountsDownThroughTheDeferredLine)
{
    ASSERT_TRUE(Frame());
    CCommand& commands = GetCommand();
    commands.ClearPending();
    // Counts of 1, 0 and below queue the command at once.
    for (const char* line : {"delayedcommand 1 set codexfilter 1", "delayedcommand 0 set codexfilter 2",
                             "delayedcommand -1 set codexfilter 3"})
    {
        SCOPED_TRACE(line);
        ASSERT_TRUE(Exec(line));
        EXPECT_FALSE(commands.HasDeferred());
        EXPECT_EQ(commands.GetQueuedCount(), 1);
        commands.Update();
    }
    EXPECT_EQ(CodexFilter(), 3);

    // A count of 3 queues the command on the second update after the first run.
    ASSERT_TRUE(Exec("delayedcommand 3 set codexfilter 7"));
    EXPECT_TRUE(commands.HasDeferred());
    commands.Update();
    EXPECT_EQ(CodexFilter(), 3);
    EXPECT_TRUE(commands.HasDeferred());
    commands.Update();
    EXPECT_EQ(CodexFilter(), 7);
    EXPECT_FALSE(commands.HasDeferred());

    // A second chain started while one is deferred is dropped with a report; the rest of
    // the line still runs.
    g_reports.clear();
    ASSERT_TRUE(
        Exec("delayedcommand 3 set codexfilter 8;delayedcommand 3 set codexfilter 9;set codexfilter 4"));
    EXPECT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(CodexFilter(), 4);
    commands.Update();
    commands.Update();
    commands.Update();
    EXPECT_EQ(CodexFilter(), 8);

    // A built line that would pass the 127 characters of a command line runs nothing.
    g_reports.clear();
    const std::string line = "delayedcommand 2 set codexfilter " + std::string(120, '5');
    ASSERT_TRUE(Exec(line.c_str()));
    EXPECT_FALSE(commands.HasDeferred());
    EXPECT_EQ(g_reports.size(), 1u);
    commands.Update();
    EXPECT_EQ(CodexFilter(), 8);
}

TEST_F(UICommandsGame, RunScriptTakesTheWholeCallAndSetFollowsTheVariablesType)
{
    ASSERT_TRUE(Frame());
    // A call written with blanks runs whole; the line's next command still runs.
    GetGameObject().SetDifficulty(0);
    ASSERT_TRUE(Exec("runscript setDifficultyLevel( 1 );set codexfilter 6"));
    EXPECT_EQ(GetGameObject().GetDifficulty(), 1u);
    EXPECT_EQ(CodexFilter(), 6);

    // "set" without a value changes nothing; an unknown variable nothing either.
    ASSERT_TRUE(Exec("set codexfilter"));
    EXPECT_EQ(CodexFilter(), 6);
    ASSERT_TRUE(Exec("set no_such_variable 3"));

    // A percentage variable takes the value as a float with the float bit added.
    ASSERT_TRUE(GetUIHandler().Register("test_percent", PercentSetter, PercentGetter));
    ASSERT_TRUE(Exec("set test_percent 0.5"));
    ASSERT_EQ(g_sets, 1);
    EXPECT_FLOAT_EQ(g_stored.m_fValue, 0.5f);
    EXPECT_TRUE(g_stored.m_uFlags & SUIVarValue::kFloat);
    EXPECT_TRUE(g_stored.m_uFlags & SUIVarValue::kPercentage);
    ASSERT_TRUE(Exec("set test_percent"));
    EXPECT_EQ(g_sets, 1) << "read only";
    ASSERT_TRUE(Exec("setincrement test_percent;setdecrement test_percent;setlist"));
    EXPECT_EQ(g_sets, 3);
}

TEST_F(UICommandsGame, TheModeCommandsOnTheMainMenu)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("openmenu main"));
    ASSERT_TRUE(UntilLive("main"));
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetModeCount(), 4) << "choose, title, online, difficulty";
    EXPECT_EQ(menu->GetCurrentMode(), 0) << "the first mode entered on opening";

    struct SCase
    {
        const char* m_pszLine;
        int32_t m_iMode;
    };
    // Digits are an index, anything else a mode name; an unknown name changes nothing.
    const SCase cases[] = {{"menusetmode 1", 1},      {"menusetmode 2", 2}, {"menusetmode 2a", 2},
                           {"menusetmode choose", 0}, {"menusetmode", 0},   {"menusetmode title", 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLine);
        ASSERT_TRUE(Exec(c.m_pszLine));
        EXPECT_EQ(menu->GetCurrentMode(), c.m_iMode);
        EXPECT_EQ(menu->GetPendingMode(), -1);
    }
    // "menuchangemode" waits for the transition; to the current mode it does nothing.
    EXPECT_FALSE(menu->ChangeMode(1));
    ASSERT_TRUE(Exec("menuchangemode 0"));
    EXPECT_EQ(menu->GetPendingMode(), 0);
    EXPECT_EQ(menu->GetCurrentMode(), 1);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(menu->GetCurrentMode(), 0);
    EXPECT_EQ(menu->GetPendingMode(), -1);
    // The title item belongs to both modes and shows in each.
    EXPECT_FALSE(menu->FindItem("main_title")->IsHidden());
}

TEST_F(UICommandsGame, LostConnectionDialogsShowTheMappedTexts)
{
    ASSERT_TRUE(Frame());
    CPopupDialog& popup = GetPopupDialog();
    struct SCase
    {
        const char* m_pszLine;
        int32_t m_iText; // -1: no dialog
    };
    const SCase cases[] = {{"lostconnectdialog 0", 4364},
                           {"lostconnectdialog 4353", 4300},
                           {"lostconnectdialog 10056", 4300},
                           {"lostconnectdialog 9999", -1},
                           {"losthostconnectdialog 4359", 4300}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLine);
        popup.CloseAll();
        ASSERT_TRUE(Exec(c.m_pszLine));
        if (c.m_iText < 0)
        {
            EXPECT_FALSE(popup.IsOpen());
            continue;
        }
        ASSERT_TRUE(popup.IsOpen());
        EXPECT_EQ(popup.GetLayer(), 1);
        const std::string expected = GetStrings().Get(uint16_t(c.m_iText));
        EXPECT_EQ(std::string(popup.GetText()).substr(0, expected.size()), expected);
        EXPECT_FLOAT_EQ(popup.GetDebounce(), 2.0f);
    }
    EXPECT_STREQ(popup.GetScriptOk(), "mainMenuExit()");
    popup.CloseAll();
    ASSERT_TRUE(Exec("lostconnectdialog 0"));
    EXPECT_EQ(popup.GetOptionCount(), 2);
    EXPECT_STREQ(popup.GetOptionCommand(1), "mainMenuExit()");
    EXPECT_TRUE(popup.CanCancel());
    popup.CloseAll();
}

TEST_F(UICommandsGame, TravelRequestsGoToTheTeamMenu)
{
    ASSERT_TRUE(Frame());
    STeamTravelRequest& travel = GetTeamTravelRequest();
    // "settarnwingparms": the destination, a script call by T3 (any case), the aircraft by T4.
    ASSERT_TRUE(Exec("settarnwingparms x restorelastzone('1') Script yes 0"));
    EXPECT_STREQ(travel.m_szDestination, "restorelastzone('1')");
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kScript));
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kPending));
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kAircraft));
    EXPECT_TRUE(GetMenuMgr().HasTarnwingParms());
    ASSERT_TRUE(Exec("settarnwingparms x demo_zone2 zone 0 0"));
    EXPECT_FALSE(travel.Has(STeamTravelRequest::kScript));
    EXPECT_FALSE(travel.Has(STeamTravelRequest::kAircraft));

    // "loadmap" with its team-menu argument opens the team menu and loads nothing.
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_EQ(travel.m_uFlags, 0);
    ASSERT_TRUE(Exec("loadmap demo_zone 0 1"));
    EXPECT_STREQ(travel.m_szDestination, "demo_zone");
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kPending));
    EXPECT_FALSE(travel.Has(STeamTravelRequest::kScript));
    ASSERT_TRUE(UntilLive("team"));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetGameObject().IsZoneLoaded());
    travel.Reset();
}

TEST_F(UICommandsGame, ResetGameClearsTheLoadingScreenAndUnlocksTheMarkedHeroesThirdSkin)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    menus.SetLoadingTitle("Old Title");
    menus.SetLoadingText("old text");
    menus.SetLoadingImage("textures/ui/old");
    menus.SetLoadingFlag(3);
    ASSERT_FALSE(GetOptions().AreAllSkinsUnlocked());
    ICharacters& characters = GetCharacters();
    struct SCase
    {
        const char* m_pszHero;
        bool m_bUnlocked;
    };
    // charinfo marks tavi, brannoc and sela; odo is not marked.
    const SCase cases[] = {{"tavi", true}, {"brannoc", true}, {"sela", true}, {"odo", false}};
    for (const SCase& c : cases)
    {
        SCharacterRecord* record = characters.GetRecordByName(c.m_pszHero, -1);
        ASSERT_NE(record, nullptr) << c.m_pszHero;
        record->LockSkin(3);
    }
    ASSERT_TRUE(Exec("resetgame"));
    EXPECT_STREQ(menus.GetLoadingTitle(), "");
    EXPECT_STREQ(menus.GetLoadingText(), "");
    EXPECT_STREQ(menus.GetLoadingImage(), "");
    EXPECT_EQ(menus.GetLoadingFlag(), 0);
    for (const SCase& c : cases)
        EXPECT_EQ(characters.GetRecordByName(c.m_pszHero, -1)->IsSkinUnlocked(3), c.m_bUnlocked) << c.m_pszHero;
}

TEST_F(UICommandsGame, MenusDrivenFromTheConsoleAndByQueuedPresses)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Exec("openmenu main"));
    ASSERT_TRUE(Frame());
    EXPECT_STREQ(menus.GetLiveMenuName(), "main") << "live at the next update";
    ASSERT_TRUE(UntilLive("main"));
    CMenu* main = menus.GetLiveMenu();
    ASSERT_NE(main->GetFocusItem(), nullptr);
    EXPECT_STREQ(main->GetFocusItem()->GetName(), "main_new");

    // DPAD_DN presses step the focus, with UI sound 0.
    const int32_t sounds = menus.GetUISoundCount();
    Press(*this, Pad::kSignalLeftPadDown);
    ASSERT_NE(main->GetFocusItem(), nullptr);
    EXPECT_STREQ(main->GetFocusItem()->GetName(), "main_online");
    Press(*this, Pad::kSignalLeftPadDown);
    ASSERT_NE(main->GetFocusItem(), nullptr);
    EXPECT_STREQ(main->GetFocusItem()->GetName(), "main_options");
    EXPECT_GT(menus.GetUISoundCount(), sounds);

    // "options" pushes "main"; "closemenu" brings it back with its focus.
    ASSERT_TRUE(Exec("openmenu options"));
    ASSERT_TRUE(UntilLive("options"));
    EXPECT_EQ(menus.GetMenuHistoryCount(), 1);
    ASSERT_TRUE(Exec("closemenu options"));
    ASSERT_TRUE(UntilLive("main"));
    ASSERT_NE(menus.GetLiveMenu()->GetFocusItem(), nullptr);
    EXPECT_STREQ(menus.GetLiveMenu()->GetFocusItem()->GetName(), "main_options");

    // The difficulty dialog answered by pad presses: down to difficulty 1, then accept.
    ASSERT_TRUE(Exec("startgamedialog"));
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.GetLayer(), 1);
    ASSERT_TRUE(Frame());
    popup.SetSelection(0);
    Press(*this, Pad::kSignalLeftPadDown);
    EXPECT_EQ(popup.GetSelection(), 1);
    Press(*this, Pad::kSignalRightPadDown);
    EXPECT_FALSE(popup.IsOpen());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(GetGameObject().GetDifficulty(), 1u);

    // "mainmenuexit start" ends with "start" live.
    ASSERT_TRUE(Exec("mainmenuexit start"));
    ASSERT_TRUE(UntilLive("start"));
}

TEST_F(UICommandsGame, SideMissionRecordsThatCannotBeTrustedRunNothing)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    SSideMissionStack& stack = GetMissionMgr().GetSaveBlock();
    ASSERT_TRUE(Exec("clearsidemissions;pushsidemission"));
    ASSERT_EQ(stack.iCount, 1);
    const int32_t tearDowns = GetZoneLoadRecord().m_iTearDowns;

    // A zone name with a separator, or without its end, drops the record and loads nothing.
    for (int32_t damage = 0; damage < 2; ++damage)
    {
        SCOPED_TRACE(damage);
        ASSERT_TRUE(Exec("clearsidemissions;pushsidemission"));
        ASSERT_EQ(stack.iCount, 1);
        if (damage == 0)
            std::strcpy(stack.Top()->acZoneName, "demo_zone2;resetgame");
        else
            std::memset(stack.Top()->acZoneName, 'a', sizeof(stack.Top()->acZoneName));
        g_reports.clear();
        ASSERT_TRUE(Exec("popsidemission 1"));
        EXPECT_EQ(stack.iCount, 0);
        EXPECT_EQ(g_reports.size(), 1u);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(GetZoneLoadRecord().m_iTearDowns, tearDowns);
        EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    }

    // A count outside 0..2 set in the stack directly reads as 0.
    stack.iCount = 3;
    ASSERT_TRUE(Exec("pushsidemission"));
    EXPECT_EQ(stack.iCount, 1);
    stack.iCount = -1;
    ASSERT_TRUE(Exec("popsidemission;cancelsidemission"));
    EXPECT_EQ(stack.iCount, 0);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(GetZoneLoadRecord().m_iTearDowns, tearDowns);

    // The portal's cool-down: while it runs "spawnportal" does nothing.
    GetGameObject().SetRecallValue(10.0f);
    ASSERT_TRUE(Exec("spawnportal"));
    EXPECT_FLOAT_EQ(GetGameObject().GetRecallValue(), 10.0f);
    EXPECT_EQ(GetWorld()->FindEntityByName("blink_portal"), nullptr);
}

TEST_F(UICommandsGame, ATipWaitsForAnOpenPopupThenShowsForItsDebounce)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CPopupDialog& popup = GetPopupDialog();
    popup.CloseAll();
    ASSERT_TRUE(GetOptions().GetSwitch(COptions::kShowTips));
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(GetHud().IsPlayInputAllowed());

    // While a popup is open the tip shows nothing and comes again after its retry delay.
    popup.Begin(1);
    popup.SetText("held");
    popup.Show();
    ASSERT_TRUE(hero->ScheduleFirstMomentum(0.0f));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(popup.GetText(), "held");
    popup.CloseAll();
    const std::string tip = GetTipSystem().GetTipText(32);
    ASSERT_FALSE(tip.empty());
    for (int i = 0; i < 240 && !popup.IsOpen(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.GetLayer(), 0);
    EXPECT_EQ(popup.GetText(), tip);
    EXPECT_FLOAT_EQ(popup.GetDebounce(), 0.75f);
    popup.CloseAll();
}

TEST_F(UICommandsGame, LeavingForTheMenusAndStartingTheSelectedGame)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    CPopupDialog& popup = GetPopupDialog();
    // Without a mode "mainmenuexit" only asks.
    popup.CloseAll();
    ASSERT_TRUE(Exec("openmenu main"));
    ASSERT_TRUE(UntilLive("main"));
    ASSERT_TRUE(Exec("mainmenuexit"));
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_STREQ(popup.GetOptionCommand(1), "mainMenuExit()");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(menus.GetLiveMenuName(), "main");
    popup.CloseAll();

    // The game chosen in the menus starts keeping the difficulty and the cheats-used flag,
    // and marks the game as started from the menus; leaving for "start" clears the mark.
    GetGameObject().SetDifficulty(2);
    GetCheats().SetCheatsUsed(true);
    StartSelectedGame();
    EXPECT_EQ(GetGameObject().GetDifficulty(), 2u);
    EXPECT_TRUE(GetCheats().WereCheatsUsed());
    EXPECT_TRUE(GetNetPlayManager().IsGameStartedFromMenus());
    GetCommand().ClearPending();
    ASSERT_TRUE(Exec("mainmenuexit start"));
    EXPECT_FALSE(GetNetPlayManager().IsGameStartedFromMenus());
    ASSERT_TRUE(UntilLive("start"));

    // Any other mode leaves for "main"; "noboot" too.
    for (const char* line : {"mainmenuexit 1", "mainmenuexit noboot"})
    {
        SCOPED_TRACE(line);
        ASSERT_TRUE(Exec(line));
        ASSERT_TRUE(UntilLive("main"));
    }
    GetCheats().SetCheatsUsed(false);
}

TEST_F(UICommandsGame, ABackPressWhileAMenuOpensOverAnotherTurnsTheOpeningIntoAClosing)
{
    ASSERT_TRUE(Frame());
    CMenuMgr& menus = GetMenuMgr();
    ASSERT_TRUE(Exec("openmenu main"));
    ASSERT_TRUE(UntilLive("main"));
    ASSERT_TRUE(Exec("openmenu options"));
    for (int i = 0; i < 120 && !(menus.IsLiveMenu("options") && menus.IsOpening()); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(menus.IsOpening()) << "options fades in";
    EXPECT_EQ(menus.GetMenuHistoryCount(), 1);
    Press(*this, Pad::kSignalRightPadRight);
    EXPECT_FALSE(menus.IsOpening());
    ASSERT_TRUE(UntilLive("main")) << "the opening turned into a closing back to main";
    EXPECT_EQ(menus.GetMenuHistoryCount(), 0);
}

TEST_F(UICommandsGame, OpenMenuInAnOnlineSessionKeepsOnlyTheListedPopups)
{
    ASSERT_TRUE(Frame());
    CNetPlayManager& net = GetNetPlayManager();
    ASSERT_TRUE(net.StartSession());
    CPopupDialog& popup = GetPopupDialog();
    struct SCase
    {
        const char* m_pszText;
        bool m_bKept;
    };
    const std::string kept = GetStrings().Get(4026);
    for (const SCase& c : {SCase{kept.c_str(), true}, SCase{"Another message", false}})
    {
        SCOPED_TRACE(c.m_pszText);
        popup.CloseAll();
        popup.Begin(1);
        popup.SetText(c.m_pszText);
        popup.Show();
        ASSERT_TRUE(Exec("openmenu main"));
        EXPECT_EQ(popup.IsOpen(), c.m_bKept);
    }
    popup.CloseAll();
    net.EndSession(true, false);
}

TEST_F(UICommandsGame, AnExtractionPointChangeAsksTheTeamMenuToTravelByScriptWithTheAircraft)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CEntity* exit = GetWorld()->FindEntityByName("demo_exit");
    ASSERT_NE(exit, nullptr);
    STeamTravelRequest& travel = GetTeamTravelRequest();
    travel.Reset();
    const std::string line = "runscript extractionPointChange(" + std::to_string(exit->GetHandle()) + ",0)";
    ASSERT_TRUE(Exec(line.c_str()));
    EXPECT_STREQ(travel.m_szDestination, "restorelastzone('1')");
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kScript));
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kPending));
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kAircraft));
    EXPECT_TRUE(GetMenuMgr().HasTarnwingParms());
    travel.Reset();
}

TEST_F(UICommandsGame, AZoneWithTheTeamAddedTravelsThroughTheTeamMenusScript)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    STeamTravelRequest& travel = GetTeamTravelRequest();
    travel.Reset();
    travel.Set(STeamTravelRequest::kAircraft, true);
    ASSERT_TRUE(Exec("runscript loadZoneAddTeam('demo_zone2','start')"));
    EXPECT_STREQ(travel.m_szDestination, "loadZone('demo_zone2','start')");
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kScript));
    EXPECT_TRUE(travel.Has(STeamTravelRequest::kPending));
    EXPECT_FALSE(travel.Has(STeamTravelRequest::kAircraft));
    travel.Reset();
}

// The pause menu's recall: "spawnportal" opens the return portal in front of the first
// hero, whose use (the guard decision's) takes the party to the act's hub, the landing.
TEST_F(UICommandsGame, TheReturnPortalOpensBeforeTheFirstHeroAndItsUseTakesThePartyToTheHub)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    GetGameObject().SetRecallValue(0.0f);
    ASSERT_TRUE(Exec("spawnportal"));
    EXPECT_FLOAT_EQ(GetGameObject().GetRecallValue(), 300.0f);
    EXPECT_TRUE(GetGameObject().IsRecallActive());
    CEntity* portal = GetWorld()->FindEntityByName("blink_portal");
    ASSERT_NE(portal, nullptr);
    CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    const float dx = portal->GetOrigin().x - hero->GetOrigin().x,
                dy = portal->GetOrigin().y - hero->GetOrigin().y;
    EXPECT_LT(dx * dx + dy * dy, 72.0f * 72.0f) << "within the use search's reach";
    // Once the world has placed it, the hero's use search takes the portal, and its use
    // starts the recall.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    hero->UseSearch(false);
    EXPECT_EQ(hero->GetUseTarget(), portal->GetHandle());
    hero->UseObject();
    for (int i = 0; i < 600 && std::strcmp(GetMap().GetCurrentZoneName(), "demo_zone2") != 0; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
}

// A recall back from the hub (no return zone on record) brings the team to the place the
// recall was made, in its formation: each hero 40 out on its own side, turned a quarter
// turn further than the one before.
TEST_F(UICommandsGame, ARecallBackFromTheHubPlacesTheTeamInFormationWhereTheRecallWasMade)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone"));
    CGame& game = GetGameObject();
    uint32_t heroes[CGame::kPlayers];
    ASSERT_GE(game.GetHeroes(heroes, -1), 3);
    CActor* first = GetActor(heroes[0]);
    ASSERT_NE(first, nullptr);
    const SVec3 start = first->GetOrigin();
    const float at[3] = {start.x, start.y, start.z};
    game.SetCurrentZoneTitle("none");
    game.SetZoneTitlePosition(at);
    ASSERT_TRUE(Exec("loadextraction demo_zone recall"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    ASSERT_GE(game.GetHeroes(heroes, -1), 3);
    CActor* a = GetActor(heroes[0]);
    CActor* b = GetActor(heroes[1]);
    CActor* c = GetActor(heroes[2]);
    ASSERT_TRUE(a && b && c);
    // The path grid takes each hero to its nearest grid point; the formation's sides stay
    // apart by its offsets.
    EXPECT_NEAR(a->GetOrigin().x, start.x + 40.0f, 30.0f);
    EXPECT_NEAR(a->GetOrigin().x - c->GetOrigin().x, 80.0f, 20.0f);
    EXPECT_NEAR(b->GetOrigin().y - a->GetOrigin().y, 40.0f, 20.0f);
    EXPECT_NEAR(b->GetAngles().z - a->GetAngles().z, 1.57f, 0.01f);
    EXPECT_NEAR(c->GetAngles().z - a->GetAngles().z, 3.14f, 0.01f);

    // A zone without the arrival entity leaves the heroes where the load put them.
    game.SetCurrentZoneTitle("demo_zone");
    ASSERT_TRUE(Exec("loadextraction demo_zone2 recall"));
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone2");
}
