// The host's game options and the searching player's preferences: each reads the session
// values back every frame, offers a popup per value whose options run script calls, and
// ends with "setuphost" or a game search.
#include "ui/menus/MenuGameOptions.h"

#include <cctype>
#include <cstring>

#include "core/Command.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/OnlineScreenParts.h"
#include "ui/menus/PopupDialog.h"

using namespace onlinescreen;

namespace
{
// Shared by the whole file and outliving the menus: SetQuickMatchChosen writes it before the
// search screen loads, and that screen reads it to enable the game type item, to choose what it
// displays there, and to pick the "gamesearch" command.
bool g_bQuickMatch = false;

// A save counts as held only when the lobby has a result buffer and is no longer busy; while it is
// busy the buffer is not yet treated as a save, so the screens keep showing a new game.
bool HoldsSavedGame()
{
    const CNetLobbyMgr& lobby = GetNetLobbyMgr();
    return lobby.HasResultBuffer() && !lobby.IsBusy();
}

// Both values stand for the same kind of game here. CMenuGameOptions::Create turns 1 into 4 before
// hosting, so code that tests the type has to accept either.
bool IsStoryType(uint32_t type)
{
    return type == 1 || type == 4;
}

// The difficulty text: 2151 + the value, with the lobby's keep-earned-stats word beside it
// once the hard difficulty is offered.
void ShowDifficulty(CMenu& menu, uint32_t difficulty, bool saved)
{
    // Values above 2 are shown as 2, so the text id stays within 2151 to 2153: a difficulty of 1
    // gives 2152, and 5 also gives 2153.
    const char* text = Text(int32_t(2151 + (difficulty > 2 ? 2 : difficulty)));
    // A saved game shows the plain difficulty text even when hard is unlocked; the second word is
    // added for new games only.
    if (GetOptions().IsHardDifficultyUnlocked() && !saved)
    {
        char line[128];
        FormatToStringBuffer(line, int32_t(sizeof(line)), "%s - %s", text,
                             Text(GetNetLobbyMgr().IsBusy() ? 2156 : 2155));
        SetText(menu, "data_difficulty", line);
    }
    else
        SetText(menu, "data_difficulty", text);
}

// The values both option screens show the same way: match type, player limit, invites.
void ShowSharedValues(CMenu& menu)
{
    // This runs every frame from both UpdateValues methods. The session's m_uSubGameType is the
    // source, and the game object's coop flag is brought into line with it.
    CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    CGame& game = GetGameObject();
    const bool coop = game.IsRuntimeFlag11();
    if (desc.m_uSubGameType == 1)
    {
        // The setter is called only when the flag disagrees, so a frame without a change does not
        // set the mode again.
        if (!coop) game.SetCoopMode(true);
        SetText(menu, "data_matchtype", Text(1239));
    }
    else
    {
        if (coop) game.SetCoopMode(false);
        SetText(menu, "data_matchtype", Text(1240));
    }
    // The item names do not match their content: "data_mapname" shows the player limit and
    // "data_maxplayers" shows the invite count.
    char number[16];
    FormatToStringBuffer(number, int32_t(sizeof(number)), "%d", int(desc.m_iPlayerLimit));
    SetText(menu, "data_mapname", number);
    // Only the displayed value is clamped to 0..2; m_iWantedPlayers itself is left alone. A count
    // of 2 gives text 10007, and -1 is shown as 10005.
    const int32_t invites = desc.m_iWantedPlayers < 0 ? 0 : desc.m_iWantedPlayers > 2 ? 2 : desc.m_iWantedPlayers;
    SetText(menu, "data_maxplayers", Text(10005 + invites));
}

// The popups both screens share: match type and player limit.
bool ShowSharedChoice(const char* item)
{
    const CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    if (std::strcmp(item, "text_matchtype") == 0)
    {
        const SChoice choices[] = {{Text(1239), "setCoopMode(1)"}, {Text(1240), "setCoopMode(0)"}};
        // The last argument is the index of the current value in the list: coop, m_uSubGameType 1,
        // is entry 0 and anything else is entry 1.
        ShowChoice(1237, choices, 2, desc.m_uSubGameType == 1 ? 0 : 1);
        // The question names the player who joins: on these screens that is the local
        // player, the first; its number fills the text rather than a bare placeholder.
        char title[256];
        // This must follow ShowChoice, which is given the raw text 1237 as its question; the
        // formatted title then replaces it.
        FormatDataText(title, Text(1237), "d", 1);
        GetPopupDialog().SetText(title);
        return true;
    }
    if (std::strcmp(item, "text_mapname") == 0)
    {
        const SChoice choices[] = {
            {"2", "SetMaxPlayers(2)"}, {"3", "SetMaxPlayers(3)"}, {"4", "SetMaxPlayers(4)"}};
        // The list starts at two players, so the limit minus 2 is the index: a limit of 4 selects
        // entry 2, "4".
        ShowChoice(4089, choices, 3, desc.m_iPlayerLimit - 2);
        return true;
    }
    return false;
}

// An option screen's frame of input: the menu's own, then the item accepted, if any
// (none while the network is lost, once all menus closed, or before the load).
const char* AcceptedItem(CMenu& menu, uint8_t& networkLost, uint8_t& armed, bool loaded)
{
    if (NetworkLost(networkLost) || !InputArmed(armed)) return nullptr;
    // The qualified call is essential. HandleInput is virtual and the screens' overrides call this
    // function, so an unqualified call would come straight back here and never end.
    menu.CMenu::HandleInput();
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    // The focus is read after the menu's own handling, so if that moved the focus, the accept
    // applies to the new item. The result is null when nothing is focused.
    const CMenuItem* focus = menu.GetFocusItem();
    return (actions & kAccept) && focus && loaded ? focus->GetName() : nullptr;
}

// The first name becomes "<name> - <game name>".
void NameTheGame(const char* game)
{
    CNetPlayManager& session = GetNetPlayManager();
    char first[48];
    // The current name is copied out first and the new one is built in a second buffer, so the
    // formatting never reads from the buffer it is writing.
    strcpy_Safe(first, session.GetGameDesc().m_szName, int32_t(sizeof(first)));
    char named[48];
    FormatToStringBuffer(named, int32_t(sizeof(named)), "%s - %s", first, game);
    session.SetNameA(named);
}

// The labels and the first name both screens set on load.
void LoadCommon(CMenu& menu, int32_t searchLabel)
{
    CNetPlayManager& session = GetNetPlayManager();
    CNetGameDesc& desc = session.GetGameDesc();
    // The caller must have set the game type by now, because only a story type takes its
    // difficulty from the profile. That value then replaces the default of 1 from
    // SetOnlineOptionDefaults.
    if (IsStoryType(desc.m_uGameType))
    {
        const int32_t pad = GetMenuMgr().GetMenuController();
        const int32_t byte = GetProfileInfo().GetProfileByte(pad);
        // The profile value is forced into 0..2 before use: -1 becomes 0 and 7 becomes 2. The
        // session and the game object get the same number, since the host screen later reads it
        // back from the game object.
        desc.m_uDifficulty = uint8_t(byte < 0 ? 0 : byte > 2 ? 2 : byte);
        GetGameObject().SetDifficulty(desc.m_uDifficulty);
    }
    // An id of 0 means that description is blanked rather than looked up, so only entries 0 and 4
    // carry text.
    const int32_t desc5[CMenu::kDescTexts] = {1014, 0, 0, 0, 1033, 0};
    for (int32_t i = 0; i < CMenu::kDescTexts; ++i)
        menu.SetDescText(i, desc5[i] ? Text(desc5[i]) : "");
    menu.UpdateDescriptions();
    // Loading puts back the local player's own name, without the game name that NameTheGame
    // appends when hosting or searching.
    session.SetNameA(session.GetLocalNameBlock().m_szName);
    desc.m_iWantedPlayers = 0;
    SetText(menu, "text_difficulty", Text(4048));
    SetText(menu, "text_gametype", Text(4091));
    SetText(menu, "text_mapname", Text(4086));
    // Both screens start with m_uSubGameType at 0, for which ShowSharedValues shows this same
    // text, so the first frame does not change it.
    SetText(menu, "data_matchtype", Text(1240));
    // This item is the one that starts hosting or searching, despite its name; that is why its
    // label is the only one the two screens pass in differently.
    SetText(menu, "text_inviteslots", Text(searchLabel));
}
} // namespace

bool IsQuickMatchChosen()
{
    return g_bQuickMatch;
}

void SetQuickMatchChosen(bool quick)
{
    g_bQuickMatch = quick;
}

void SetOnlineOptionDefaults()
{
    CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    // The player limit doubles as the mark that options were already set. Any nonzero limit leaves
    // all four values as they are, so returning to a screen does not reset the limit.
    if (desc.m_iPlayerLimit != 0) return;
    desc.m_iPlayerLimit = 4;
    desc.m_uDifficulty = 1;
    desc.m_uGameType = 4;
    desc.m_uSubGameType = 0;
}

CMenu* CreateGameOptionsMenu(CMenuStore& store)
{
    return store.Create<CMenuGameOptions>();
}

CMenu* CreatePlayerGameOptionsMenu(CMenuStore& store)
{
    return store.Create<CMenuPlayerGameOptions>();
}

// Game options -------------------------------------------------------------------------

bool CMenuGameOptions::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    // The defaults have to come before LoadCommon, which looks at the game type to decide whether
    // to load the profile's difficulty.
    SetOnlineOptionDefaults();
    LoadCommon(*this, 4088);
    SetText(*this, "text_maxplayers", Text(10004));
    Focus(*this, "text_inviteslots");
    m_bNetworkLost = 0;
    GetNetPlayManager().GetGameDesc().m_uSubGameType = 0;
    CMenuMgr& menus = GetMenuMgr();
    if (menus.IsMenuInHistory("live_quickmatch")) menus.ReturnToMenu("live_game_type", false);
    m_bLoaded = 1;
    // Until Create clears this, closing the screen by any route that reaches StartClose also frees
    // a held save.
    m_bReleaseResult = 1;
    return true;
}

// Brings the texts into line with the session each frame, so the popups' script calls need only
// change the values and never touch this menu.
void CMenuGameOptions::UpdateValues()
{
    CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    CGame& game = GetGameObject();
    const bool saved = HoldsSavedGame();
    if (desc.m_uGameType == 2)
    {
        // Type 2 has a fixed difficulty. It is written to both the session and the game object,
        // and the two items are disabled so the player cannot change it.
        desc.m_uDifficulty = 1;
        game.SetDifficulty(1);
        SetText(*this, "data_gametype", Text(4093));
        SetEnabled(*this, "text_difficulty", false);
        SetEnabled(*this, "data_difficulty", false);
        SetText(*this, "data_difficulty", Text(221));
    }
    else
    {
        if (IsStoryType(desc.m_uGameType))
        {
            SetText(*this, "data_gametype", Text(saved ? 4145 : 4080));
            // A save brings its own difficulty, so the items are enabled only for a new game.
            SetEnabled(*this, "text_difficulty", !saved);
            SetEnabled(*this, "data_difficulty", !saved);
        }
        else
            SetText(*this, "data_gametype", "");
        // Here the direction is reversed: the game object holds the chosen difficulty and the
        // session receives a copy, limited to 2.
        desc.m_uDifficulty = uint8_t(game.GetDifficulty() > 2 ? 2 : game.GetDifficulty());
        ShowDifficulty(*this, desc.m_uDifficulty, saved);
    }
    ShowSharedValues(*this);
}

void CMenuGameOptions::UpdateItems()
{
    CMenuOnline::UpdateItems();
    // CMenuOnline's update runs regardless, but the values are left alone while disconnected or
    // before Load has finished.
    if (IsConnected() && m_bLoaded) UpdateValues();
}

void CMenuGameOptions::HandleInput()
{
    const char* item = AcceptedItem(*this, m_bNetworkLost, m_bInputArmed, m_bLoaded != 0);
    if (!item) return;
    const CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    if (std::strcmp(item, "text_difficulty") == 0)
        GetCommand().Queue("startgamedialog");
    else if (std::strcmp(item, "text_gametype") == 0)
    {
        const SChoice choices[] = {{Text(4080), "SetGameType(1)"}, {Text(4094), "saveloadProcess(3)"}};
        ShowChoice(4091, choices, 2, HoldsSavedGame() ? 2 : int32_t(desc.m_uGameType) - 1);
    }
    else if (std::strcmp(item, "text_maxplayers") == 0)
    {
        // Invite slots only once more than one player can come.
        if (desc.m_iPlayerLimit < 2) return;
        const SChoice choices[] = {
            {Text(10005), "SetNumInvites(0)"}, {Text(10006), "SetNumInvites(1)"}, {Text(10007), "SetNumInvites(2)"}};
        ShowChoice(11051, choices, 3, desc.m_iWantedPlayers);
    }
    else if (std::strcmp(item, "text_inviteslots") == 0)
        Create();
    else
        ShowSharedChoice(item);
}

// Completes the session before "setuphost" is queued: the type is normalized and the name extended
// first, so the command finds both in place.
void CMenuGameOptions::Create()
{
    GetMenuMgr().PlayUISound(6);
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    // Types 0 and 1 are hosted as 4; type 2 and others pass unchanged.
    if (desc.m_uGameType == 0 || desc.m_uGameType == 1) desc.m_uGameType = 4;
    char game[33];
    strcpy_Safe(game, lobby.HasResultBuffer() ? lobby.GetSaveName() : Text(11044), int32_t(sizeof(game)));
    NameTheGame(game);
    // Closing this screen must not free the save that is about to be hosted; the waiting room
    // checks for the same buffer and takes over releasing it.
    m_bReleaseResult = 0;
    GetCommand().Queue("setuphost");
}

int32_t CMenuGameOptions::GoBack()
{
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // Going back drops the save whatever m_bReleaseResult says, so a step back after Create frees
    // it too.
    if (lobby.HasResultBuffer()) lobby.FreeResultBuffer();
    GetMenuMgr().CloseMenu(GetName(), "");
    return 2;
}

void CMenuGameOptions::StartClose()
{
    if (m_bReleaseResult && GetNetLobbyMgr().HasResultBuffer()) GetNetLobbyMgr().FreeResultBuffer();
    CMenuOnline::StartClose();
}

// Player game options ------------------------------------------------------------------

bool CMenuPlayerGameOptions::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    SetOnlineOptionDefaults();
    CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    // Set even when the defaults were skipped because a limit already existed. With type 4,
    // LoadCommon will always load the profile's difficulty here.
    desc.m_uGameType = 4;
    desc.m_uSubGameType = 0;
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // The search preferences live in the lobby, not in the session description, and start as any
    // difficulty and type 0, which is displayed as any type.
    lobby.SetDifficulty(CNetLobbyMgr::kAnyDifficulty);
    lobby.SetGameType(0);
    LoadCommon(*this, 4069);
    SetEnabled(*this, "text_maxplayers", false);
    SetEnabled(*this, "data_maxplayers", false);
    if (!IsQuickMatchChosen()) SetEnabled(*this, "text_gametype", false);
    Focus(*this, "text_inviteslots");
    m_bNetworkLost = 0;
    m_bLoaded = 1;
    // Fills in the values at once instead of waiting for the first UpdateItems.
    UpdateValues();
    return true;
}

// Unlike the host's version, this reads type and difficulty from the lobby's preferences and
// writes neither back.
void CMenuPlayerGameOptions::UpdateValues()
{
    const CNetLobbyMgr& lobby = GetNetLobbyMgr();
    const bool saved = HoldsSavedGame();
    const uint32_t type = lobby.GetGameType();
    if (!IsQuickMatchChosen())
    {
        SetText(*this, "data_gametype", Text(221));
        SetEnabled(*this, "data_gametype", false);
    }
    else if (type == 2)
        SetText(*this, "data_gametype", Text(4093));
    else if (IsStoryType(type))
        SetText(*this, "data_gametype", Text(saved ? 4145 : 4080));
    else
        SetText(*this, "data_gametype", Text(4079));
    // Any difficulty has to be caught before ShowDifficulty, which limits larger values to 2 and
    // would show the popup's choice of 3 as text 2153.
    if (lobby.GetDifficulty() == CNetLobbyMgr::kAnyDifficulty)
        SetText(*this, "data_difficulty", Text(4079));
    else
        ShowDifficulty(*this, lobby.GetDifficulty(), saved);
    ShowSharedValues(*this);
}

void CMenuPlayerGameOptions::UpdateItems()
{
    CMenuOnline::UpdateItems();
    if (IsConnected() && m_bLoaded) UpdateValues();
}

void CMenuPlayerGameOptions::HandleInput()
{
    const char* item = AcceptedItem(*this, m_bNetworkLost, m_bInputArmed, m_bLoaded != 0);
    if (!item) return;
    CMenuMgr& menus = GetMenuMgr();
    if (std::strcmp(item, "text_gametype") == 0)
    {
        menus.PlayUISound(6);
        const SChoice choices[] = {
            {Text(4079), "SetPrefGameType(0)"}, {Text(4080), "SetPrefGameType(4)"}, {Text(4094), "saveloadProcess(3)"}};
        ShowChoice(4095, choices, 3, 0);
    }
    else if (std::strcmp(item, "text_difficulty") == 0)
    {
        const uint32_t type = GetNetLobbyMgr().GetGameType();
        // A difficulty preference applies to any type (0) or a story type; with type 2 the player
        // hears the refusal sound and no popup opens.
        if (type != 0 && !IsStoryType(type))
        {
            menus.PlayUISound(7);
            return;
        }
        menus.PlayUISound(6);
        CPopupDialog& popup = GetPopupDialog();
        // Built option by option because the last one depends on the unlock: its final argument is
        // true while the hard difficulty is still locked.
        popup.Begin(0);
        popup.SetText(Text(2150));
        popup.AddOption(Text(4079), "SetPrefDifficulty(3)", "", true, false, false);
        popup.AddOption(Text(2151), "SetPrefDifficulty(0)", "", true, false, false);
        popup.AddOption(Text(2152), "SetPrefDifficulty(1)", "", true, false, false);
        popup.AddOption(Text(2153), "SetPrefDifficulty(2)", "", true, false, !GetOptions().IsHardDifficultyUnlocked());
        popup.SetSelection(0);
        popup.Show();
        menus.PlayUISound(0);
    }
    else if (std::strcmp(item, "text_inviteslots") == 0)
        Search();
    else
        ShowSharedChoice(item);
}

// Names the session, queues the search and leaves a busy popup up. The answer arrives later
// through OnGamesFound, OnJoinResult or OnSearchResult.
void CMenuPlayerGameOptions::Search()
{
    GetMenuMgr().PlayUISound(6);
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.SetGameType(lobby.GetGameType());
    char game[33];
    strcpy_Safe(game, lobby.HasResultBuffer() ? lobby.GetSaveName() : "New Game", int32_t(sizeof(game)));
    NameTheGame(game);
    GetCommand().Queue(IsQuickMatchChosen() ? "gamesearch quick" : "gamesearch custom");
    lobby.StartTick();
    ShowBusy(0, Text(4037), 1.0f);
}

void CMenuPlayerGameOptions::OnGamesFound()
{
    GetPopupDialog().Close(0);
    GetCommand().Queue("openmenu games_list");
}

void CMenuPlayerGameOptions::OnJoinResult(bool joined)
{
    if (!joined)
    {
        ShowFailure(4006, 0);
        return;
    }
    GetPopupDialog().Close(0);
    // After a successful join the search lobby is shut down before the "join" menu is queued.
    GetNetLobbyMgr().Shutdown();
    CInput& input = GetInput();
    // A negative secondary controller means there is none, and the primary one then stays as it
    // is.
    if (input.GetSecondaryController() >= 0) input.SetPrimaryController(input.GetSecondaryController());
    GetCommand().Queue("openmenu join");
}

void CMenuPlayerGameOptions::OnSearchResult(bool ok)
{
    // Success needs nothing here: OnGamesFound is what closes the busy popup and opens the list.
    if (!ok) ShowFailure(4005, 0);
}

int32_t CMenuPlayerGameOptions::GoBack()
{
    // Leaving this screen ends the whole lobby, whereas the host's GoBack only frees the save.
    GetNetLobbyMgr().Shutdown();
    GetMenuMgr().CloseMenu(GetName(), "");
    return 2;
}
