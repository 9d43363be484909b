// The online screen in the running game: "openmenu online" shows the player's name; the
// accept action on the ready button starts the session and the lobby manager and asks for
// the campaign lobby; the lobby's events reach the live screen's operations; back outside
// a zone returns to the main menu.
#include <string>

#include "app/engine/InputContext.h"
#include "game/GameFixture.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "game/MenuPadGame.h"
#include "ui/menus/MenuOnline.h"
#include "ui/menus/PopupDialog.h"

namespace
{
using Signal = Gap::Display::igInputDevice;

class OnlineMenuGameTest : public MenuPadGame
{
};

// Counts the operations the lobby's events reach.
class CCountingOnline final : public CMenuOnline
{
  public:
    void OnGamesFound() override { ++m_iFound; }
    void OnJoinResult(bool joined) override { m_iJoin += joined ? 1 : 100; }
    int m_iFound = 0;
    int m_iJoin = 0;
};
} // namespace

TEST_F(OnlineMenuGameTest, TheOnlineScreenStartsTheSessionAndTheLobby)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("openmenu online"));
    ASSERT_TRUE(UntilMenu("online"));
    CMenuOnline* screen = static_cast<CMenuOnline*>(GetMenuMgr().GetLiveMenu());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetState(), CMenuOnline::kStateLoaded);
    EXPECT_NE(std::string(screen->GetPlayerName()), "");
    EXPECT_TRUE(GetNetLobbyMgr().HasEventCallback()) << "the live online screen hears the lobby";
    ASSERT_NE(screen->GetFocusItem(), nullptr);
    EXPECT_STREQ(screen->GetFocusItem()->GetName(), "text_playername");
    EXPECT_FALSE(GetNetPlayManager().IsSessionActive());
    // The online look: the demo's backdrop loaded behind the screen, and its help texts.
    EXPECT_STREQ(GetMenuMgr().GetBackgroundImageName(), "textures/loading/online");
    EXPECT_NE(GetMenuMgr().GetBackgroundImageModel(), nullptr) << "the backdrop's texture loads";
    EXPECT_STREQ(screen->GetDescText(0), GetStrings().Get(1014));
    EXPECT_STREQ(screen->GetDescText(4), GetStrings().Get(1033));
    EXPECT_EQ(screen->GetViewOffset(), -10.0f);
    float at[3] = {};
    screen->GetBackgroundImagePosition(at);
    EXPECT_EQ(at[1], -10.0f) << "the backdrop stands at the view offset";

    // The accept on the focused name: the session and the lobby manager start (the
    // campaign lobby it asks for comes with its own screen).
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    pad->setSignal(Signal::kSignalRightPadDown, 1.0f);
    bool started = false;
    for (int i = 0; i < 3 && !started; ++i)
    {
        ASSERT_TRUE(Frame());
        started = GetNetPlayManager().IsSessionActive() && GetNetLobbyMgr().IsRunning();
    }
    pad->setSignal(Signal::kSignalRightPadDown, 0.0f);
    EXPECT_TRUE(started);
    EXPECT_STREQ(screen->GetDescText(2), GetStrings().Get(4021)) << "connecting";
    // The campaign lobby takes over (the online screen is gone with it), the session runs
    // on, and the options keep the online name for the next visit.
    const std::string name = screen->GetPlayerName();
    screen = nullptr;
    EXPECT_EQ(std::string(GetOptions().GetOnlineName()), name);
    ASSERT_TRUE(UntilMenu("campaign_lobby"));
    EXPECT_TRUE(GetNetPlayManager().IsSessionActive());

    // Back outside a zone: the session ends and the main menu is asked for.
    GetNetPlayManager().EndSession(false, false);
    ASSERT_TRUE(Exec("openmenu online"));
    ASSERT_TRUE(UntilMenu("online"));
    screen = static_cast<CMenuOnline*>(GetMenuMgr().GetLiveMenu());
    ASSERT_TRUE(GetNetPlayManager().StartSession());
    EXPECT_EQ(screen->Back(), 0);
    EXPECT_FALSE(GetNetPlayManager().IsSessionActive());
    EXPECT_TRUE(UntilMenu("main"));
    GetNetLobbyMgr().Reset(true);
}

// Back inside a zone: the session ends and the zone plays on, with no main menu asked for.
TEST_F(OnlineMenuGameTest, BackInsideAZoneKeepsTheZone)
{
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMap().IsZoneActive());
    ASSERT_FALSE(GetMap().IsStartBlack());
    ASSERT_TRUE(Exec("openmenu online"));
    ASSERT_TRUE(UntilMenu("online"));
    CMenuOnline* screen = static_cast<CMenuOnline*>(GetMenuMgr().GetLiveMenu());
    ASSERT_TRUE(GetNetPlayManager().StartSession());
    EXPECT_EQ(screen->Back(), 2);
    EXPECT_FALSE(GetNetPlayManager().IsSessionActive());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(GetMap().IsZoneActive());
    EXPECT_FALSE(GetMenuMgr().GetLiveMenu() && std::string(GetMenuMgr().GetLiveMenu()->GetName()) == "main");
    GetNetLobbyMgr().Reset(true);
}

// Going on from the online screen offers to save the options only for a name typed in
// this visit that the options do not hold saved yet.
TEST_F(OnlineMenuGameTest, TheSavePromptComesOnlyForANewlyTypedName)
{
    ASSERT_TRUE(Frame());
    struct SCase
    {
        const char* m_pszTyped; // null: nothing typed
        bool m_bPrompt;
    };
    const SCase cases[] = {{nullptr, false}, {"Zed", true}, {"Zed", false}, {"Ysolde", true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszTyped ? c.m_pszTyped : "(none)");
        ASSERT_TRUE(Exec("openmenu online"));
        ASSERT_TRUE(UntilMenu("online"));
        CMenuOnline* screen = static_cast<CMenuOnline*>(GetMenuMgr().GetLiveMenu());
        // The options as saved: nothing changed since.
        GetOptions().SetChanged(false);
        GetPopupDialog().CloseAll();
        if (c.m_pszTyped) screen->TakeEnteredName(c.m_pszTyped);
        screen->Continue();
        const CPopupDialog& popup = GetPopupDialog();
        EXPECT_EQ(popup.IsOpen() && std::string(popup.GetText()) == GetStrings().Get(10000), c.m_bPrompt);
        GetPopupDialog().CloseAll();
        ASSERT_TRUE(UntilMenu("campaign_lobby"));
        GetNetPlayManager().EndSession(false, false);
        GetNetLobbyMgr().Reset(true);
    }
}

// A name finished on the keyboard as an entry of kind 0 becomes the online name, cut to
// the name field, in the session's name block and (as far as their field holds) the
// options; an entry of another kind is left to its own caller.
TEST_F(OnlineMenuGameTest, ANameTypedOnTheKeyboardBecomesTheOnlineName)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("openmenu online"));
    ASSERT_TRUE(UntilMenu("online"));
    CMenuOnline* screen = static_cast<CMenuOnline*>(GetMenuMgr().GetLiveMenu());
    CMenuMgr& menus = GetMenuMgr();
    const std::string before = screen->GetPlayerName();

    menus.ResetTextEntry();
    menus.SetTextEntryKind(3);
    menus.BeginTextEntry("Not a name");
    ASSERT_TRUE(Frame());
    EXPECT_EQ(std::string(screen->GetPlayerName()), before);
    EXPECT_TRUE(menus.IsTextEntryDone()) << "another kind's entry waits for its caller";

    const std::string typed(60, 'n');
    menus.ResetTextEntry();
    menus.SetTextEntryKind(0);
    menus.BeginTextEntry(typed.c_str());
    ASSERT_TRUE(Frame());
    const std::string cut = typed.substr(0, CMenuOnline::kNameSize - 1);
    EXPECT_EQ(std::string(screen->GetPlayerName()), cut);
    EXPECT_EQ(std::string(GetNetPlayManager().GetLocalNameBlock().m_szName), cut);
    EXPECT_EQ(std::string(GetOptions().GetOnlineName()), typed.substr(0, SOptionsRecord::kNameSize - 1))
        << "the options keep as much as their field holds";
    EXPECT_FALSE(menus.IsTextEntryDone());
    EXPECT_EQ(menus.GetTextEntryKind(), 7);
}

TEST_F(OnlineMenuGameTest, TheScreensNameEntryTakesANameTypedOnTheKeyboardByPresses)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("openmenu online"));
    ASSERT_TRUE(UntilMenu("online"));
    CMenuMgr& menus = GetMenuMgr();
    // Down from the name to "Change name", accept: the keyboard for the online name.
    Press(Signal::kSignalLeftPadDown);
    ASSERT_NE(menus.GetLiveMenu()->GetFocusItem(), nullptr);
    ASSERT_STREQ(menus.GetLiveMenu()->GetFocusItem()->GetName(), "text_changename");
    Press(Signal::kSignalRightPadDown);
    ASSERT_TRUE(UntilMenu("text_entry"));
    EXPECT_EQ(menus.GetTextEntryKind(), 0);
    // Sixty presses of the first key ("a"): the keyboard stops at the name field's 48.
    for (int i = 0; i < 60; ++i)
        Press(Signal::kSignalRightPadDown);
    // Up and left wrap from the first key to the done key.
    Press(Signal::kSignalLeftPadUp);
    Press(Signal::kSignalLeftPadLeft);
    Press(Signal::kSignalRightPadDown);
    ASSERT_TRUE(UntilMenu("online"));
    ASSERT_TRUE(Frame());
    const std::string name(CMenuOnline::kNameSize - 1, 'a');
    const CMenuOnline* screen = static_cast<CMenuOnline*>(menus.GetLiveMenu());
    EXPECT_EQ(std::string(screen->GetPlayerName()), name);
    EXPECT_EQ(std::string(GetNetPlayManager().GetLocalNameBlock().m_szName), name);
    EXPECT_EQ(std::string(GetOptions().GetOnlineName()), name.substr(0, SOptionsRecord::kNameSize - 1));
    EXPECT_FALSE(menus.IsTextEntryDone());
}

TEST(OnlineMenuEvents, CodesReachTheirOperations)
{
    CCountingOnline screen;
    for (uint32_t code : {0u, 13u, 99u})
        EXPECT_EQ(OnlineMenuLobbyEvent(code, &screen, nullptr), 0u);
    EXPECT_EQ(screen.m_iFound + screen.m_iJoin, 0);
    OnlineMenuLobbyEvent(6, &screen, nullptr);
    OnlineMenuLobbyEvent(8, &screen, nullptr);
    OnlineMenuLobbyEvent(9, &screen, nullptr);
    EXPECT_EQ(screen.m_iFound, 1);
    EXPECT_EQ(screen.m_iJoin, 101);
    // Back before the screen has loaded keeps everything and answers 2.
    EXPECT_EQ(screen.Back(), 2);
}
