// The online lobby's screens in the running game: the host's and option screens, the
// join, games list and region screens, and the campaign lobby, players list and hero
// list, each opened by its menu file and driven by menu actions.
#include <cstring>
#include <string>
#include <vector>

#include "core/data/Strings.h"
#include "core/Command.h"
#include "game/MenuPadGame.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/net/NetManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuCampaignLobby.h"
#include "ui/menus/MenuGameOptions.h"
#include "ui/menus/MenuHost.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuJoin.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int32_t kAccept = 4;
constexpr int32_t kSubtract = 8;
constexpr int32_t kBack = 21;
constexpr int32_t kOther = 24;

std::string Text(int32_t id)
{
    const char* text = GetStrings().Get(uint16_t(id));
    return text ? text : "";
}

class OnlineScreensGameTest : public MenuPadGame
{
  protected:
    void SetUp() override
    {
        MenuPadGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(Frame());
    }
    void TearDown() override
    {
        GetPopupDialog().CloseAll();
        GetMenuMgr().CloseAllMenus();
        GetNetLobbyMgr().Reset(true);
        GetNetLobbyMgr().ClearGames();
        GetNetPlayManager().EndSession(true, false);
        MenuPadGame::TearDown();
    }
    // A session of players 0..n-1 with this machine as player `own`; the host is 0.
    CNetPlayManager& Session(int32_t players, int32_t own, bool ready)
    {
        CNetPlayManager& session = GetNetPlayManager();
        EXPECT_TRUE(session.StartSession());
        session.RemoveAllPlayers(false);
        session.SetHost(own == 0);
        for (int32_t id = 0; id < players; ++id)
        {
            CNetPlayer* player = session.AddPlayer(id);
            EXPECT_NE(player, nullptr);
            if (!player) continue;
            if (id == 0) player->AddFlags(CNetPlayer::kFlagHost);
            if (id == own) player->AddFlags(CNetPlayer::kFlagLocal);
            player->SetReady(ready || id == 0);
            char name[16];
            std::snprintf(name, sizeof(name), "P%d", id);
            player->SetName(name);
        }
        GetNetManager().SetStatus(CNetManager::kStatusOnline);
        return session;
    }
    template <typename T> T* Open(const char* name)
    {
        const std::string line = std::string("openmenu ") + name;
        EXPECT_TRUE(Exec(line.c_str()));
        EXPECT_TRUE(UntilMenu(name)) << name;
        GetNetManager().SetStatus(CNetManager::kStatusOnline);
        return static_cast<T*>(GetMenuMgr().GetLiveMenu());
    }
    // One menu action pressed on pad 0 (A accepts, X subtracts, Y is the other button, B
    // goes back), then the frames that answer it.
    void Act(int32_t action)
    {
        using Signal = Gap::Display::igInputDevice;
        const int32_t signal = action == kAccept     ? Signal::kSignalRightPadDown
                               : action == kSubtract ? Signal::kSignalRightPadLeft
                               : action == kOther    ? Signal::kSignalRightPadUp
                                                     : Signal::kSignalRightPadRight;
        Press(signal);
        GetNetManager().SetStatus(CNetManager::kStatusOnline);
    }
    void FocusAndAccept(CMenu& menu, const char* item)
    {
        CMenuItem* found = menu.FindItem(item);
        ASSERT_NE(found, nullptr) << item;
        menu.SetFocusItem(found);
        Act(kAccept);
    }
    static std::string PopupText()
    {
        CPopupDialog& popup = GetPopupDialog();
        return popup.IsOpen() ? popup.GetText() : "";
    }
    static CNetGameDesc Game(const char* name, NetAddress host, uint16_t port)
    {
        CNetGameDesc desc;
        std::snprintf(desc.m_szName, sizeof(desc.m_szName), "%s", name);
        desc.m_uHostAddress = host;
        desc.m_uHostPort = port;
        desc.m_uPlayerCount = 1;
        desc.m_iPlayerLimit = 4;
        return desc;
    }
};
} // namespace

// The host's start is refused with its reason and starts nothing; the invite slots are
// offered only for two or more players; the host's own row cannot be dropped; a created
// game of type 0 or 1 becomes type 4; the training room's detail line is its type alone.
TEST_F(OnlineScreensGameTest, HostAndGameOptionScreens)
{
    struct SStart
    {
        const char* m_pszWhat;
        int32_t m_iPlayers;
        bool m_bReady;
        int32_t m_iReason;
    };
    for (const SStart& c : {SStart{"alone", 1, true, 4092}, SStart{"a player not ready", 2, false, 4404}})
    {
        SCOPED_TRACE(c.m_pszWhat);
        CNetPlayManager& session = Session(c.m_iPlayers, 0, c.m_bReady);
        CMenuHost* host = Open<CMenuHost>("host");
        ASSERT_NE(host, nullptr);
        GetPopupDialog().CloseAll();
        char reason[CMenuHost::kReasonSize];
        EXPECT_FALSE(CMenuHost::AllPlayersReady(reason, int32_t(sizeof(reason))));
        EXPECT_EQ(std::string(reason), Text(c.m_iReason));
        FocusAndAccept(*host, "text_startgame");
        EXPECT_EQ(PopupText(), Text(c.m_iReason));
        EXPECT_EQ(GetMenuMgr().GetLastUISound(), 7);
        EXPECT_FALSE(session.IsGameStartedFromMenus()) << "no start message, no start";
        EXPECT_TRUE(GetMenuMgr().IsLiveMenu("host"));

        // Accepting its own row leaves the host in and the focus on the start.
        GetPopupDialog().CloseAll();
        CMenuItemListBox* rows = host->FindItem("text_playername1")->AsListBox();
        ASSERT_NE(rows, nullptr);
        rows->SetSelectedIndex(0);
        FocusAndAccept(*host, "text_playername1");
        EXPECT_EQ(session.GetPlayerCount(), c.m_iPlayers);
        ASSERT_NE(host->GetFocusItem(), nullptr);
        EXPECT_STREQ(host->GetFocusItem()->GetName(), "text_startgame");
        GetMenuMgr().CloseAllMenus();
        Frame();
    }

    // The training room's detail line: its type text alone.
    CNetPlayManager& session = Session(1, 0, true);
    session.GetGameDesc().m_uGameType = 2;
    CMenuHost* host = Open<CMenuHost>("host");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(std::string(host->GetDetailLine()), "\n\t" + Text(4093));
    GetMenuMgr().CloseAllMenus();
    Frame();

    // The invite-slot popup needs a limit of two or more.
    for (int8_t limit : {int8_t(1), int8_t(2)})
    {
        SCOPED_TRACE(limit);
        CMenuGameOptions* options = Open<CMenuGameOptions>("game_options");
        ASSERT_NE(options, nullptr);
        GetPopupDialog().CloseAll();
        session.GetGameDesc().m_iPlayerLimit = limit;
        FocusAndAccept(*options, "text_maxplayers");
        EXPECT_EQ(PopupText(), limit >= 2 ? Text(11051) : "");
        EXPECT_EQ(GetPopupDialog().IsOpen() ? GetPopupDialog().GetOptionCount() : 0, limit >= 2 ? 3 : 0);
        GetPopupDialog().CloseAll();
        GetMenuMgr().CloseAllMenus();
        Frame();
    }

    // Creating a game of type 0 or 1 stores type 4 (and asks for the host's screen).
    for (uint8_t type : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(int(type));
        CMenuGameOptions* options = Open<CMenuGameOptions>("game_options");
        ASSERT_NE(options, nullptr);
        session.GetGameDesc().m_uGameType = type;
        FocusAndAccept(*options, "text_inviteslots");
        EXPECT_EQ(session.GetGameDesc().m_uGameType, 4);
        // "setuphost" may already have put the host's screen in the menu slot, which ends
        // the options menu; while it stands it keeps the lobby's result for the host.
        CMenu* live = GetMenuMgr().GetLiveMenu();
        ASSERT_NE(live, nullptr);
        if (std::string(live->GetName()) == "game_options")
            EXPECT_FALSE(static_cast<CMenuGameOptions*>(live)->ReleasesResultOnClose());
        else
            EXPECT_STREQ(live->GetName(), "host");
        GetNetLobbyMgr().Reset(true);
        GetMenuMgr().CloseAllMenus();
        Frame();
    }
}

// Online the difficulty chosen on the options screen goes into the session's description
// and starts nothing: the host's screen starts the game for everyone.
TEST_F(OnlineScreensGameTest, TheOptionsScreensDifficultyGoesToTheSessionAndStartsNothing)
{
    struct SFlag
    {
        ~SFlag() { GetNetManager().SetFlag(0); }
    } flag;
    CNetPlayManager& session = Session(1, 0, true);
    GetNetManager().SetFlag(1);
    GetOptions().SetHardDifficultyUnlocked(false);
    CMenuGameOptions* options = Open<CMenuGameOptions>("game_options");
    ASSERT_NE(options, nullptr);
    GetPopupDialog().CloseAll();
    FocusAndAccept(*options, "text_difficulty");
    CPopupDialog& popup = GetPopupDialog();
    for (int32_t i = 0; i < 10 && !popup.IsLayerOpen(1); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(popup.IsLayerOpen(1));
    const int32_t queued = GetCommand().GetQueuedCount();
    ASSERT_TRUE(popup.ChooseCommand("setDifficultyLevel(0)"));
    EXPECT_EQ(GetGameObject().GetDifficulty(), 0u);
    EXPECT_EQ(session.GetGameDesc().m_uDifficulty, 0) << "the session carries it";
    EXPECT_EQ(GetCommand().GetQueuedCount(), queued) << "no first mission queued";
    for (int32_t i = 0; i < 30; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMap().IsZoneActive());
    EXPECT_FALSE(GetMap().IsLoading());
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("game_options")) << GetMenuMgr().GetLiveMenuName();
}

// The joiner's ready mark is a mark, not a toggle; a ready player can only take it back,
// and its invite and players-list buttons answer with sound 7; a player not ready
// leaves, through "mainmenuexit 1" when nothing is on the return stack.
TEST_F(OnlineScreensGameTest, JoinScreenReadyMarkAndLeaving)
{
    CNetPlayManager& session = Session(2, 1, false);
    ASSERT_TRUE(GetNetLobbyMgr().Start());
    CMenuJoin* join = Open<CMenuJoin>("join");
    ASSERT_NE(join, nullptr);
    CNetPlayer* local = session.GetLocalPlayer(true);
    ASSERT_NE(local, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        FocusAndAccept(*join, "text_readygame");
        EXPECT_TRUE(local->IsReady()) << "accept " << i + 1;
    }
    for (int32_t action : {kOther, kSubtract})
    {
        Act(action);
        EXPECT_EQ(GetMenuMgr().GetLastUISound(), 7) << action;
        EXPECT_TRUE(GetMenuMgr().IsLiveMenu("join"));
    }
    // The leave button and back only take the mark back while ready.
    FocusAndAccept(*join, "text_leaveroom");
    EXPECT_FALSE(local->IsReady());
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("join"));
    FocusAndAccept(*join, "text_readygame");
    Act(kBack);
    EXPECT_FALSE(local->IsReady());
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("join"));
    // Not ready: leaving stops the lobby, and with an empty return stack the main menu
    // comes back.
    GetMenuMgr().ClearMenuHistory();
    FocusAndAccept(*join, "text_leaveroom");
    EXPECT_TRUE(UntilMenu("main"));
    EXPECT_EQ(session.GetLocalPlayer(true), nullptr) << "the lobby stopped";
}

// Closing the join screen before its first input frame still stops the lobby; without a
// local player, 1,200 input frames give text 4357 and the screen leaves.
TEST_F(OnlineScreensGameTest, JoinScreenCleanupAndWaitForAPlace)
{
    // The lobby's stop lets the found games and this machine's player go.
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    const CNetGameDesc found[] = {Game("Alpha", 11, 5165)};
    CNetPlayManager& first = Session(2, 1, false);
    ASSERT_TRUE(lobby.Start());
    lobby.DeliverSearchResults(found, 1);
    // Opened and closed between two frames: its input never ran.
    GetMenuMgr().RequestMenu("join", "");
    GetMenuMgr().ProcessPendingMenu();
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("join"));
    CMenuJoin* join = static_cast<CMenuJoin*>(GetMenuMgr().GetLiveMenu());
    EXPECT_TRUE(join->StopsLobbyOnClose());
    GetMenuMgr().CloseAllMenus();
    for (int i = 0; i < 120 && GetMenuMgr().IsAnyMenuActive(); ++i)
        Frame();
    EXPECT_EQ(lobby.GetGameCount(), 0);
    EXPECT_EQ(first.GetLocalPlayer(true), nullptr);

    // A session without this machine's player.
    CNetPlayManager& session = Session(2, 5, false);
    ASSERT_TRUE(lobby.Start());
    lobby.DeliverSearchResults(found, 1);
    join = Open<CMenuJoin>("join");
    ASSERT_NE(join, nullptr);
    ASSERT_EQ(session.GetLocalPlayer(true), nullptr);
    GetPopupDialog().CloseAll();
    bool told = false;
    for (int i = 0; i < CMenuJoin::kJoinWaitFrames + 30 && !told; ++i)
    {
        GetNetManager().SetStatus(CNetManager::kStatusOnline);
        ASSERT_TRUE(Frame());
        told = PopupText() == Text(4357);
        EXPECT_FALSE(told && i < CMenuJoin::kJoinWaitFrames - 5) << "no text before the wait is over: " << i;
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(lobby.GetGameCount(), 0) << "the lobby stopped";
}

// The games list keeps the selected game by its host's address and port when its row
// moves; an empty region list shows no rows and its accept only opens the campaign lobby.
TEST_F(OnlineScreensGameTest, GamesListKeepsTheSelectedGameAndTheRegionListOpensTheLobby)
{
    Session(1, 0, true);
    ASSERT_TRUE(GetNetLobbyMgr().Start());
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    const CNetGameDesc first[] = {Game("Alpha", 11, 5165), Game("Beta", 12, 5165), Game("Gamma", 13, 5166)};
    lobby.DeliverSearchResults(first, 3);
    CMenuGamesList* list = Open<CMenuGamesList>("games_list");
    ASSERT_NE(list, nullptr);
    CMenuItemListBox* rows = list->FindItem("text_list")->AsListBox();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetCount(), 3);
    rows->SetSelectedIndex(1);
    // Beta's row moves to the end; the same address on another port is another game.
    lobby.ClearGames();
    const CNetGameDesc second[] = {Game("Gamma", 13, 5166), Game("Other", 12, 5170), Game("Beta", 12, 5165)};
    lobby.DeliverSearchResults(second, 3);
    ASSERT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(rows->GetSelectedIndex(), 2);
    EXPECT_NE(std::string(rows->GetRowText(2)).find("Beta"), std::string::npos);
    // The games list refreshes on its own every 3 s of game time.
    lobby.ClearGames();
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 1.0f));
    EXPECT_EQ(rows->GetCount(), 3) << "not yet";
    ASSERT_TRUE(RunUntil(start + 3.2f));
    ASSERT_EQ(rows->GetCount(), 1);
    EXPECT_EQ(std::string(rows->GetRowText(0)), Text(4068)) << "the games it had are gone";
    GetMenuMgr().CloseAllMenus();
    Frame();
    EXPECT_EQ(lobby.GetEventContext(), nullptr) << "no lobby event reaches the closed games list";

    ASSERT_TRUE(Exec("openmenu region"));
    ASSERT_TRUE(UntilMenu("region"));
    CMenu* region = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(region, nullptr);
    CMenuItemListBox* regions = region->FindItem("text_list")->AsListBox();
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(regions->GetCount(), 0);
    Act(kAccept);
    EXPECT_TRUE(UntilMenu("campaign_lobby"));
    // The lobby's events go to the screen that shows now, if to any.
    const void* context = lobby.GetEventContext();
    EXPECT_TRUE(context == nullptr || context == GetMenuMgr().GetLiveMenu())
        << "no event reaches the closed region list";
}

// The players list shows the others only, coloured by their ids; only the host's
// subtract asks to drop one, through the confirmation script.
TEST_F(OnlineScreensGameTest, PlayersListShowsTheOthersAndOnlyTheHostAsksToDrop)
{
    for (int32_t own : {0, 1})
    {
        SCOPED_TRACE(own);
        CNetPlayManager& session = Session(3, own, true);
        CMenu* menu = Open<CMenu>("players_list");
        ASSERT_NE(menu, nullptr);
        CMenuItemListBox* rows = menu->FindItem("text_list_name")->AsListBox();
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->GetCount(), 2);
        std::vector<int32_t> ids;
        for (int32_t r = 0; r < rows->GetCount(); ++r)
        {
            const int32_t id = rows->GetRowValue(r);
            ids.push_back(id);
            char colour[16];
            std::snprintf(colour, sizeof(colour), "~%02d", 14 + id);
            EXPECT_EQ(std::string(rows->GetRowText(r)).rfind(colour, 0), 0u) << rows->GetRowText(r);
        }
        EXPECT_EQ(ids, (own == 0 ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{0, 2}));
        GetPopupDialog().CloseAll();
        Act(kSubtract);
        EXPECT_EQ(GetPopupDialog().IsOpen(), own == 0) << "the kick confirmation";
        EXPECT_EQ(session.GetPlayerCount(), 3) << "nobody is dropped straight away";
        GetPopupDialog().CloseAll();
        GetMenuMgr().CloseAllMenus();
        Frame();
    }
}

// The hero list starts with the row for any hero; the campaign lobby's back in its game
// list returns to the choices; the custom match clears the quick-match flag; a found
// game's name with mark-up shows as text.
TEST_F(OnlineScreensGameTest, CampaignLobbyAndHeroList)
{
    ASSERT_TRUE(Exec("openmenu hero_list"));
    ASSERT_TRUE(UntilMenu("hero_list"));
    CMenuItemListBox* heroes = GetMenuMgr().GetLiveMenu()->FindItem("text_list")->AsListBox();
    ASSERT_NE(heroes, nullptr);
    ASSERT_GE(heroes->GetCount(), 1);
    EXPECT_EQ(std::string(heroes->GetRowText(0)), Text(4079));
    EXPECT_EQ(heroes->GetRowValue(0), -1);
    GetMenuMgr().CloseAllMenus();
    Frame();

    CMenuCampaignLobby* lobbyScreen = Open<CMenuCampaignLobby>("campaign_lobby");
    ASSERT_NE(lobbyScreen, nullptr);
    EXPECT_TRUE(GetNetPlayManager().IsSessionActive()) << "the lobby starts the session";
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.SetGameType(4); // a search was asked for: the found games take the focus
    const CNetGameDesc found[] = {Game("~05Red", 21, 5165)};
    lobby.DeliverSearchResults(found, 1);
    EXPECT_EQ(lobbyScreen->GetMode(), CMenuCampaignLobby::kModeGames);
    CMenuItemListBox* games = lobbyScreen->FindItem("data_listgame")->AsListBox();
    ASSERT_NE(games, nullptr);
    ASSERT_EQ(games->GetCount(), 1);
    char escaped[97];
    GetMenuMgr().EscapeMenuText("~05Red", escaped, int32_t(sizeof(escaped)), 48);
    EXPECT_STRNE(escaped, "~05Red");
    EXPECT_EQ(std::string(games->GetRowText(0)).rfind(escaped, 0), 0u) << games->GetRowText(0);
    Act(kBack);
    EXPECT_EQ(lobbyScreen->GetMode(), CMenuCampaignLobby::kModeChoices);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("campaign_lobby"));
    EXPECT_FALSE(lobby.IsSearchDirty());

    SetQuickMatchChosen(true);
    FocusAndAccept(*lobbyScreen, "text_customMatch");
    EXPECT_FALSE(IsQuickMatchChosen());
    ASSERT_TRUE(UntilMenu("player_game_options"));
    CMenuItem* gameType = GetMenuMgr().GetLiveMenu()->FindItem("text_gametype");
    ASSERT_NE(gameType, nullptr);
    EXPECT_FALSE(gameType->IsEnabled()) << "no game type choice in a custom match";
}

// The lobby's own entries open the hero list and the region list. An accept held for a
// few frames there (as a player's press is) closes the sub-screen and nothing more: the
// lobby it returns to does not take the same press for its quick match.
TEST_F(OnlineScreensGameTest, AnAcceptHeldOnTheHeroOrRegionListIsNotTakenAgainByTheLobby)
{
    using Signal = Gap::Display::igInputDevice;
    Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(0);
    for (const char* entry : {"text_heroes", "text_region"})
    {
        SCOPED_TRACE(entry);
        CMenuCampaignLobby* lobbyScreen = Open<CMenuCampaignLobby>("campaign_lobby");
        ASSERT_NE(lobbyScreen, nullptr);
        FocusAndAccept(*lobbyScreen, entry);
        const char* sub = std::strcmp(entry, "text_heroes") == 0 ? "hero_list" : "region";
        ASSERT_TRUE(UntilMenu(sub));
        pad->setSignal(Signal::kSignalRightPadDown, 1.0f);
        for (int i = 0; i < 12; ++i)
            Frame();
        pad->setSignal(Signal::kSignalRightPadDown, 0.0f);
        ASSERT_TRUE(UntilMenu("campaign_lobby")) << GetMenuMgr().GetLiveMenuName();
        for (int i = 0; i < 60; ++i)
            Frame();
        EXPECT_TRUE(GetMenuMgr().IsLiveMenu("campaign_lobby")) << GetMenuMgr().GetLiveMenuName();
        GetMenuMgr().CloseAllMenus();
        Frame();
    }
}
