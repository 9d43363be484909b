// The campaign lobby (create, quick or custom match, and the found games once a search
// left some), the players list (the other players, the host's drop request, profiles)
// and the hero list (the unlocked heroes).
#include "ui/menus/MenuCampaignLobby.h"

#include <cstring>

#include "characters/Characters.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Text.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuGameOptions.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/OnlineScreenParts.h"
#include "ui/menus/PopupDialog.h"

using namespace onlinescreen;

namespace
{
// File scope, so the count that RefreshDue works on is shared by every CMenuPlayersList and
// carries over from one opening of the screen to the next; neither Load nor OnOpen resets it.
float g_fPlayersRefresh = 0.0f;

// Every slot is written, so no text of an earlier call survives. An id of 0 empties its slot
// instead of looking up a text: {0, 1014, 0, 1033, 0, 0} fills slots 1 and 3 and blanks the other
// four.
void SetDescTexts(CMenu& menu, const int32_t (&texts)[CMenu::kDescTexts])
{
    for (int32_t i = 0; i < CMenu::kDescTexts; ++i)
        menu.SetDescText(i, texts[i] ? Text(texts[i]) : "");
}
} // namespace

CMenu* CreateCampaignLobbyMenu(CMenuStore& store)
{
    return store.Create<CMenuCampaignLobby>();
}

CMenu* CreatePlayersListMenu(CMenuStore& store)
{
    return store.Create<CMenuPlayersList>();
}

CMenu* CreateHeroListMenu(CMenuStore& store)
{
    return store.Create<CMenuHeroList>();
}

// Campaign lobby ---------------------------------------------------------------------

bool CMenuCampaignLobby::Load(const XmlbNode* root)
{
    if (!CMenuOnline::Load(root)) return false;
    // The lobby can be the first online screen: it starts the session itself.
    Continue(false);
    SetDescTexts(*this, {0, 1014, 0, 1033, 0, 0});
    // Neither list box is needed for the load to succeed, but RefreshGames does nothing unless
    // both were found.
    m_pPlayers = FindListBox(*this, "data_listplayer");
    m_pGames = FindListBox(*this, "data_listgame");
    SetText(*this, "msg_esrb", "");
    m_bLoaded = 1;
    return true;
}

// The focus is set after the base has run its open command, so quick match has it whatever that
// command did. Resetting the mode here means a reopened lobby starts at the choices even if it was
// left in the game list.
void CMenuCampaignLobby::RunOpenCommand()
{
    CMenuOnline::RunOpenCommand();
    Focus(*this, "text_quickMatch");
    m_iMode = kModeChoices;
}

void CMenuCampaignLobby::HandleInput()
{
    if (!InputArmed(m_bInputArmed)) return;
    CMenu::HandleInput();
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    // The base class has already had its turn, so ordinary menu input works even when this
    // returns. The test only holds back the lobby's own reactions until Load has finished.
    if (!(actions & kAnswered) || !m_bLoaded) return;
    CMenuMgr& menus = GetMenuMgr();
    // The choices react to accept alone; closing on back is left to GoBack. The branch returns in
    // every case, so a press made here never reaches the game list code below.
    if (m_iMode == kModeChoices)
    {
        const CMenuItem* focus = GetFocusItem();
        if (!(actions & kAccept) || !focus) return;
        const char* item = focus->GetName();
        if (std::strcmp(item, "text_createMatch") == 0)
        {
            menus.PlayUISound(6);
            menus.RequestMenu("game_options", "");
        }
        else if (std::strcmp(item, "text_quickMatch") == 0 || std::strcmp(item, "text_customMatch") == 0)
        {
            // Quick and custom match open the same options menu. This flag is what tells them
            // apart, and it is set before the menu is requested.
            SetQuickMatchChosen(std::strcmp(item, "text_quickMatch") == 0);
            menus.PlayUISound(6);
            menus.RequestMenu("player_game_options", "");
        }
        return;
    }
    if (actions & kBack)
    {
        m_iMode = kModeChoices;
        Focus(*this, "text_quickMatch");
        // The flag must be cleared before the refresh. With games still listed and the flag set,
        // RefreshGames would give the list the focus again and switch back to kModeGames, so the
        // player could not leave the list.
        GetNetLobbyMgr().ClearSearchDirty();
        RefreshGames();
        return;
    }
    if (!(actions & kAccept)) return;
    menus.PlayUISound(6);
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // The row index is used directly as the index of the game, so this relies on RefreshGames
    // adding rows in the lobby manager's order. With no list or no game at that index, accept only
    // plays the sound.
    if (const CNetGameDesc* game = m_pGames ? lobby.GetGame(m_pGames->GetSelectedIndex()) : nullptr)
    {
        // A copy, so the description handed to the connect call does not depend on the manager's
        // own list staying unchanged meanwhile.
        const CNetGameDesc chosen = *game;
        lobby.ConnectToSession(chosen);
    }
}

// Rebuilds the rows from nothing. It is called for search results, failed joins, joining players
// and back, so it must not assume that the player is looking at the game list.
void CMenuCampaignLobby::RefreshGames()
{
    if (!m_pPlayers || !m_pGames) return;
    m_pGames->ClearRows();
    // The games source: the lobby manager's found games, the list the games list shows.
    const CNetLobbyMgr& lobby = GetNetLobbyMgr();
    // With no games the list stays empty, and mode and focus are left as they were.
    if (lobby.GetGameCount() == 0) return;
    for (int32_t i = 0; i < lobby.GetGameCount(); ++i)
    {
        const CNetGameDesc* game = lobby.GetGame(i);
        if (!game) continue;
        // A remote lobby's name is text, never mark-up.
        char name[97];
        GetMenuMgr().EscapeMenuText(game->m_szName, name, int32_t(sizeof(name)), 48);
        char row[192];
        // A game "Foo" with 2 of 4 players, difficulty 1 and type 0 reads "Foo [2/4] diff[1]
        // gameType[0]". The casts give the variable arguments the int that %d expects.
        FormatToStringBuffer(row, int32_t(sizeof(row)), "%s [%d/%d] diff[%d] gameType[%d]", name,
                             int(game->m_uPlayerCount), int(game->m_iPlayerLimit), int(game->m_uDifficulty),
                             int(game->m_uGameType));
        const int32_t at = m_pGames->AddRow(row, false);
        if (at >= 0) m_pGames->SetRowEnabled(at, true);
    }
    m_pGames->SetSelectedIndex(0);
    m_pGames->ClampSelection();
    // Only a fresh search may take the focus. Without this test a player joining, which also leads
    // here, would pull the user out of the choices.
    if (lobby.IsSearchDirty())
    {
        SetFocusItem(m_pGames);
        m_iMode = kModeGames;
    }
}

// The mode is reset before the refresh, so RefreshGames has the last word: after a failure it can
// still enter kModeGames if games are listed and the search flag is set.
void CMenuCampaignLobby::OnSearchResult(bool ok)
{
    if (!ok)
    {
        ShowFailure(4005, 0);
        m_iMode = kModeChoices;
    }
    RefreshGames();
}

void CMenuCampaignLobby::OnJoinResult(bool joined)
{
    if (joined)
    {
        CInput& input = GetInput();
        // A negative index means there is no secondary controller, and the primary one then stays
        // as it is.
        if (input.GetSecondaryController() >= 0) input.SetPrimaryController(input.GetSecondaryController());
        // The menu change is queued rather than executed inside this callback. The lobby's mode
        // and rows are left alone, as the join menu takes over.
        GetCommand().Queue("openmenu join");
        return;
    }
    ShowFailure(4006, 0);
    m_iMode = kModeChoices;
    RefreshGames();
}

int32_t CMenuCampaignLobby::GoBack()
{
    // In the game list, back is the input's: it returns to the choices.
    if (m_iMode == kModeChoices) GetMenuMgr().CloseMenu(GetName(), "");
    return 2;
}

// Players list -------------------------------------------------------------------------

bool CMenuPlayersList::Load(const XmlbNode* root)
{
    // The plain menu's load, not CMenuOnline's: unlike the campaign lobby, this screen does not
    // start or continue a session.
    if (!CMenu::Load(root)) return false;
    if (GetMenuMgr().IsMenuInHistory("pda"))
    {
        // Over the pause menu the game shows through and stays paused as under the pause
        // menu itself: in an online game the other machines stand still in their pause
        // menus, and a game that ran on here alone would no longer be in step with theirs.
        m_uFlagsA = uint8_t((m_uFlagsA & ~kFullscreen) | kGamePause);
    }
    m_pList = FindListBox(*this, "text_list_name");
    CMenuItem* status = FindItem("text_status");
    // UpdateStatus casts this item to CMenuItemText without a check, so an item of another kind
    // counts as missing and makes the load fail.
    m_pStatus = status && status->IsTextItem() ? status : nullptr;
    if (!m_pList || !m_pStatus) return false;
    RefreshPlayers();
    UpdateStatus();
    CNetPlayManager& session = GetNetPlayManager();
    const CNetPlayer* first = session.FirstPlayer();
    // The local player has no row, so selecting its id would find nothing. When it heads the
    // session's list, the second player is taken instead; if there is none, nothing is selected.
    // The rows must already exist, which is why RefreshPlayers runs first.
    if (first && first->IsLocal())
    {
        const CLinkedNode<CNetPlayer>* head = session.GetPlayerList().Head();
        first = head && head->Next() ? head->Next()->Get() : nullptr;
    }
    if (first) m_pList->SelectByValue(first->GetId());
    SetDescText(0, Text(1014));
    SetDescText(1, Text(655));
    // Only the host sees this prompt, matching HandleInput, which accepts the drop request from
    // the host alone.
    SetDescText(2, session.IsHost() ? Text(4012) : "");
    char line[64];
    FormatToStringBuffer(line, int32_t(sizeof(line)), "$MENU_OTHER %s", Text(4405));
    SetDescText(3, line);
    UpdateDescriptions();
    m_bNetworkLost = 0;
    m_bLoaded = 1;
    return true;
}

// Rebuilds the list from the session, leaving out the local player. Each row stores the player's
// id as its value, and UpdateStatus and HandleInput find the player through that value, never
// through the row's position.
void CMenuPlayersList::RefreshPlayers()
{
    if (!m_pList) return;
    m_pList->ClearRows();
    CNetPlayManager& session = GetNetPlayManager();
    const CNetPlayer* local = session.GetLocalPlayer(true);
    CGame& game = GetGameObject();
    for (const CLinkedNode<CNetPlayer>* node = session.GetPlayerList().Head(); node; node = node->Next())
    {
        const CNetPlayer* player = node->Get();
        // Without a local player nobody is skipped.
        if (local && player->GetId() == local->GetId()) continue;
        char name[129];
        GetMenuMgr().EscapeMenuText(player->GetNameText(), name, int32_t(sizeof(name)), 128);
        // The name is wrapped in a two-digit colour code: id 2 and the name "Foo" give "~16Foo~~".
        char row[128];
        // The colour follows the player's id, not the row.
        FormatToStringBuffer(row, int32_t(sizeof(row)), "~%02d%s~~", 14 + player->GetId(), name);
        const int32_t id = player->GetId();
        // The id is checked against kPlayers before it is used to look up the character. A player
        // without a character shows the name alone, otherwise the row ends in " (Hero)".
        if (id >= 0 && id < CGame::kPlayers && !game.GetPlayerCharacter(id).empty())
        {
            const char* hero = GetMenuMgr().GetPlayerName(id);
            const char* pieces[] = {" (", hero ? hero : "", ")"};
            // A piece is added only if the row stays below 127 characters, so the 128-byte buffer
            // keeps room for the terminator. Each piece is judged by itself.
            for (const char* piece : pieces)
                if (std::strlen(row) + std::strlen(piece) < sizeof(row) - 1) std::strcat(row, piece);
        }
        const int32_t at = m_pList->AddRow(row, false);
        if (at < 0) continue;
        m_pList->SetRowValue(at, id);
        m_pList->SetRowEnabled(at, true);
        m_pList->SetRowIcon(at, 7, 0);
    }
    // The new list may be shorter than the old one, so the selection is brought back into range
    // once all rows are in.
    m_pList->ClampSelection();
}

void CMenuPlayersList::UpdateStatus()
{
    if (!m_pList || !m_pStatus) return;
    const CNetPlayer* player = GetNetPlayManager().FindPlayer(m_pList->GetSelectedValue());
    if (player && !player->IsLocal()) static_cast<CMenuItemText*>(m_pStatus)->SetText("");
}

void CMenuPlayersList::UpdateItems()
{
    CMenu::UpdateItems();
    // After the loss of the network the list is no longer rebuilt from the session.
    if (NetworkLost(m_bNetworkLost)) return;
    // The rebuild is spaced out by the timer instead of running at every update, so a row can lag
    // behind the session for a moment.
    if (RefreshDue(g_fPlayersRefresh, 0.25f))
    {
        RefreshPlayers();
        UpdateStatus();
    }
}

void CMenuPlayersList::HandleInput()
{
    if (!InputArmed(m_bInputArmed)) return;
    if (NetworkLost(m_bNetworkLost)) return;
    CMenu::HandleInput();
    if (!m_pList || m_pList->GetCount() == 0) return;
    CMenuMgr& menus = GetMenuMgr();
    int32_t controller = -1;
    const uint32_t actions = menus.GetMenuActions(controller, 0, -1);
    // An accept drops the whole poll, including other actions pressed with it.
    if (!(actions & (kAnswered | kOther | kNext)) || (actions & kAccept)) return;
    CNetPlayManager& session = GetNetPlayManager();
    // Null when the player has left since the last refresh, so each use below checks it.
    const CNetPlayer* selected = session.FindPlayer(m_pList->GetSelectedValue());
    const CNetPlayer* local = session.GetLocalPlayer(true);
    if ((actions & kSubtract) && session.IsHost())
    {
        menus.PlayUISound(6);
        if (selected)
        {
            // The drop goes through the confirmation dialog, never straight to the session.
            char line[64];
            FormatToStringBuffer(line, int32_t(sizeof(line)), "runscript confirmKickPlayerDialog(%d)",
                                 selected->GetId());
            // For player 3 the line is "runscript confirmKickPlayerDialog(3)". It is executed at
            // once, and the list is then refreshed to match the session.
            GetCommand().Execute(line);
            RefreshPlayers();
            UpdateStatus();
            UpdateDescriptions();
        }
        return;
    }
    // One action per poll: the gamercard comes before the player review, and back comes last.
    if (actions & kOther)
    {
        if (selected) GetProfileInfo().ShowGamercard(local ? local->GetId() : 0, selected->GetId());
    }
    else if ((actions & kNext) && session.HasState(2))
        GetProfileInfo().ShowPlayerReview();
    else if (actions & kBack)
        GetMenuMgr().CloseMenu(GetName(), "");
}

void CMenuPlayersList::SetFocusItem(CMenuItem* item)
{
    CMenuOnline::SetFocusItem(item);
    // Focus can move while the menu is still loading, before the list and status item are known,
    // so the texts follow the focus only once Load is done.
    if (!m_bLoaded) return;
    UpdateStatus();
    UpdateDescriptions();
}

void CMenuPlayersList::OnOpen(const SMenuHistoryRecord* record)
{
    // Over the pause menu, the game shows through: no backdrop.
    if (GetMenuMgr().IsMenuInHistory("pda")) GetMenuMgr().SetBackgroundImage("", 0xFFFFFFFFu);
    // The plain menu's open: this screen never takes the lobby's events.
    CMenu::OnOpen(record);
}

void CMenuPlayersList::OnClose()
{
    // The rows go before the base closes the menu, so no player ids of this session stay behind in
    // the list.
    if (m_pList) m_pList->ClearRows();
    CMenu::OnClose();
}

int32_t CMenuPlayersList::GoBack()
{
    GetMenuMgr().CloseMenu(GetName(), "");
    return 2;
}

// Hero list ----------------------------------------------------------------------------

bool CMenuHeroList::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    SetDescTexts(*this, {0, 1014, 0, 1033, 0, 0});
    UpdateDescriptions();
    m_pList = FindListBox(*this, "text_list");
    if (!m_pList) return false;
    RefreshHeroes();
    m_bLoaded = 1;
    return true;
}

// Row values are character indices, not row positions, because locked characters leave gaps. With
// characters 0, 2 and 5 listed, rows 1 to 3 hold 0, 2 and 5. The first row holds -1, which no
// character can have.
void CMenuHeroList::RefreshHeroes()
{
    if (!m_pList) return;
    m_pList->ClearRows();
    int32_t at = m_pList->AddRow(Text(4079), false);
    if (at >= 0)
    {
        m_pList->SetRowEnabled(at, true);
        m_pList->SetRowValue(at, -1);
    }
    const CCharacters& characters = GetCharacters();
    // The character accessors take an int16_t, so the loop stops before an index could wrap in the
    // casts.
    for (int32_t i = 0; i < characters.GetCharacterCount() && i < INT16_MAX; ++i)
    {
        if (!characters.GetEntryFlag6(int16_t(i)) || !GetOptions().IsCharacterUnlocked(i, false)) continue;
        const handle_str<0>* name = characters.GetEntryCharacterName(int16_t(i));
        // A character without a name still gets its row, with an empty text.
        at = m_pList->AddRow(name ? name->c_str() : "", false);
        if (at < 0) continue;
        m_pList->SetRowEnabled(at, true);
        m_pList->SetRowValue(at, i);
    }
}

void CMenuHeroList::HandleInput()
{
    if (!InputArmed(m_bInputArmed)) return;
    CMenu::HandleInput();
    const uint32_t actions = GetMenuMgr().PollMenuActions(0, -1);
    // Accept alone closes the list here; closing on back is done by GoBack.
    if (!(actions & kAnswered) || !(actions & kAccept)) return;
    // The chosen row leads nowhere: the list only closes.
    GetMenuMgr().PlayUISound(6);
    GetMenuMgr().CloseMenu(GetName(), "");
}

int32_t CMenuHeroList::GoBack()
{
    GetMenuMgr().CloseMenu(GetName(), "");
    return 2;
}
