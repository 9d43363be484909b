// The host's waiting room: refreshed lists of the players and their ready marks, the
// start (refused with a reason until everyone is ready), the players list, dropping a
// player and the confirmed leave.
#include "ui/menus/MenuHost.h"

#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/OnlineScreenParts.h"
#include "ui/menus/PopupDialog.h"

using namespace onlinescreen;

namespace
{
// Belongs to the file, not to a menu object, so it carries over from one opening of the room to
// the next. OnOpen fills the lists directly and does not depend on it.
float g_fNextRefresh = 0.0f;
} // namespace

CMenu* CreateHostMenu(CMenuStore& store)
{
    return store.Create<CMenuHost>();
}

bool CMenuHost::Load(const XmlbNode* root)
{
    if (!CMenu::Load(root)) return false;
    m_bStarting = 0;
    const CNetGameDesc& desc = GetNetPlayManager().GetGameDesc();
    const uint32_t type = desc.m_uGameType;
    if (type == 1 || type == 4)
    {
        // The difficulty is limited to 2 to stay within the three texts: type 4 with difficulty 1
        // and no save gives text 4080 followed by 2152 in brackets.
        const int32_t difficulty = 2151 + (desc.m_uDifficulty > 2 ? 2 : desc.m_uDifficulty);
        FormatToStringBuffer(m_szDetail, int32_t(sizeof(m_szDetail)), "\n\t%s (%s)",
                             Text(GetNetLobbyMgr().HasResultBuffer() ? 4145 : 4080), Text(difficulty));
    }
    else if (type == 2)
        // The training room has no difficulty: its type alone.
        FormatToStringBuffer(m_szDetail, int32_t(sizeof(m_szDetail)), "\n\t%s", Text(4093));
    else
        m_szDetail[0] = '\0';
    SetText(*this, "text_title", Text(641));
    char line[256];
    FormatToStringBuffer(line, int32_t(sizeof(line)), "%s%s", desc.m_szName, m_szDetail);
    SetText(*this, "data_name", line);
    UpdateHelp();
    m_bNetworkLost = 0;
    // Set after the texts are in place. SetFocusItem checks it, so focus changes made while the
    // menu is still loading do not rebuild the help.
    m_bLoaded = 1;
    m_bReleaseResult = 1;
    return true;
}

void CMenuHost::OnOpen(const SMenuHistoryRecord* record)
{
    CMenuOnline::OnOpen(record);
    m_iLeaveState = 0;
    // The lists are looked up before RefreshPlayers, which fills rows only when both were found.
    m_pPlayers = FindListBox(*this, "text_playername1");
    m_pReady = FindListBox(*this, "text_readycheck1");
    RefreshPlayers();
    Focus(*this, "text_startgame");
    // Coming back from the players list makes the next close an ordinary one again, which resets
    // the lobby.
    m_bToPlayersList = 0;
    SetDescText(4, Text(4007));
    UpdateDescriptions();
}

void CMenuHost::RunOpenCommand()
{
    CMenuOnline::RunOpenCommand();
    Focus(*this, "text_startgame");
    // The popup covers the room while the session is being created; m_bOpeningPopup makes
    // UpdateVisuals close it once, and not some later popup.
    ShowBusy(0, Text(11040), 1.0f);
    m_bOpeningPopup = 1;
}

void CMenuHost::UpdateVisuals()
{
    CMenuOnline::UpdateVisuals();
    // The creating popup goes once the session is published.
    if (m_bOpeningPopup && GetSessionProperties().GetState() == CSessionProperties::kHosting)
    {
        GetPopupDialog().Close(0);
        m_bOpeningPopup = 0;
    }
}

void CMenuHost::OnClose()
{
    CNetPlayManager& session = GetNetPlayManager();
    // Going to the players list keeps the lobby; so does the start of play.
    if (!m_bToPlayersList && !session.IsGameStartedFromMenus())
    {
        CNetLobbyMgr& lobby = GetNetLobbyMgr();
        lobby.ResetSearch(false);
        // A save is freed only if the flag still allows it; StartGame clears the flag because the
        // save is needed for play.
        if (m_bReleaseResult && lobby.HasResultBuffer()) lobby.FreeResultBuffer();
    }
    CMenuOnline::OnClose();
}

int32_t CMenuHost::GoBack()
{
    // Only restores the release of the save. The actual leaving is done in HandleInput, after
    // OnSignal sets the leave state to 2.
    m_bReleaseResult = 1;
    return 0;
}

bool CMenuHost::Deactivate()
{
    // Lifts the block that a start puts on HandleInput.
    m_bStarting = 0;
    return CMenuOnline::Deactivate();
}

void CMenuHost::UpdateItems()
{
    CMenuOnline::UpdateItems();
    if (!IsConnected())
    {
        m_bNetworkLost = 1;
        return;
    }
    // The lists are polled at this interval in addition to the refreshes on a player joining,
    // leaving or becoming ready.
    if (RefreshDue(g_fNextRefresh, 0.25f)) RefreshPlayers();
}

void CMenuHost::RefreshPlayers()
{
    // While a start is under way the starting text is renewed instead of the help, so a periodic
    // refresh cannot overwrite it.
    if (m_bStarting)
        SetStartingText(*this, 4000);
    else
        UpdateHelp();
    if (!m_pPlayers || !m_pReady) return;
    FillPlayerRows(*m_pPlayers, *m_pReady);
}

void CMenuHost::UpdateHelp()
{
    CNetPlayManager& session = GetNetPlayManager();
    char line[128];
    // The players list hint appears from two players on, the same limit ToPlayersList enforces.
    if (session.GetPlayerCount() >= 2)
        FormatToStringBuffer(line, int32_t(sizeof(line)), "$MENU_SUBTRACT %s", Text(4176));
    else
        strcpy_Safe(line, " ", int32_t(sizeof(line)));
    SetDescText(1, line);
    SetDescText(2, Text(10001));
    SetDescText(3, Text(4414));
    const char* four = "";
    if (IsFocused(*this, "text_startgame"))
        four = Text(4007);
    else if (IsFocused(*this, "360_playerslist"))
    {
        FormatToStringBuffer(line, int32_t(sizeof(line)), "$MENU_ACCEPT %s", Text(4176));
        four = line;
    }
    else if (IsFocused(*this, "text_leaveroom"))
        four = Text(4008);
    else if (IsFocused(*this, "text_playername1") && m_pPlayers)
    {
        const CNetPlayer* player = session.FindPlayer(m_pPlayers->GetSelectedValue());
        // The host's own row gets no hint, in keeping with HandleInput, which does not drop a
        // local player.
        four = player && player->IsLocal() ? "" : Text(4009);
    }
    SetDescText(4, four);
    UpdateDescriptions();
}

void CMenuHost::SetFocusItem(CMenuItem* item)
{
    CMenuOnline::SetFocusItem(item);
    if (m_bLoaded && !m_bStarting) UpdateHelp();
}

// Returns false without a reason on a machine that is not the host. The reason buffer may be null;
// otherwise it is emptied first, so callers can test its first character.
bool CMenuHost::AllPlayersReady(char* reason, int32_t size)
{
    if (reason && size > 0) reason[0] = '\0';
    CNetPlayManager& session = GetNetPlayManager();
    if (!session.IsHost()) return false;
    int32_t reasonText = 0;
    for (const CLinkedNode<CNetPlayer>* node = session.GetPlayerList().Head(); node; node = node->Next())
        if (!node->Get()->IsReady()) reasonText = 4404;
    // An unready player takes precedence over too few players: one unready player alone gives
    // 4404, one ready player alone gives 4092.
    if (!reasonText && session.GetPlayerCount() < 2) reasonText = 4092;
    if (reasonText && reason && size > 0) strcpy_Safe(reason, Text(reasonText), size);
    return reasonText == 0;
}

void CMenuHost::StartGame()
{
    // Keeps the save buffer alive through the close that follows a start.
    m_bReleaseResult = 0;
    char reason[kReasonSize];
    CMenuMgr& menus = GetMenuMgr();
    if (!AllPlayersReady(reason, int32_t(sizeof(reason))))
    {
        menus.PlayUISound(7);
        // The reason can be empty, in which case only the refusal sound is heard.
        if (reason[0]) GetPopupDialog().ShowTimed(reason, 2.0f, 0, true);
        return;
    }
    CNetPlayManager& session = GetNetPlayManager();
    // The count is recorded before anything is sent, so it reflects the players present when the
    // start was accepted.
    session.SetPlayersAtStart(uint32_t(session.GetPlayerCount()));
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    lobby.UnregisterAll();
    if (!lobby.HasResultBuffer())
        // Message 38 to everyone, flushed, then play starts here too.
        lobby.SendStartGame();
    else if (lobby.SendSave())
        OnGameStarting();
}

// This only asks. The first option carries the script call that confirms leaving; nothing is
// closed here.
void CMenuHost::ShowLeavePopup()
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(4056));
    popup.AddOption(Text(2026), "confirmMenuCancel()", "", true, false, false);
    popup.AddOption(Text(2027), "", "", true, false, false);
    popup.SetCanCancel(true);
    popup.SetFlag7(true);
    popup.Show();
}

void CMenuHost::ToPlayersList()
{
    CMenuMgr& menus = GetMenuMgr();
    if (GetNetPlayManager().GetPlayerCount() < 2)
    {
        menus.PlayUISound(7);
        return;
    }
    // Set before the menu change is queued, because OnClose reads it to decide whether the lobby
    // survives.
    m_bToPlayersList = 1;
    menus.PlayUISound(6);
    GetCommand().Queue("openmenu players_list");
}

void CMenuHost::HandleInput()
{
    if (!InputArmed(m_bInputArmed)) return;
    if (!IsConnected()) return;
    // Leaving takes two passes: state 2 clears the ready rows, and the next pass, in state 3,
    // resets the search and closes the menu. This stands before the m_bStarting test, so a leave
    // still completes during a start.
    if (m_iLeaveState == 2)
    {
        if (m_pReady) m_pReady->ClearRows();
        m_iLeaveState = 3;
        return;
    }
    if (m_iLeaveState == 3)
    {
        GetNetLobbyMgr().ResetSearch(true);
        GetMenuMgr().CloseMenu(GetName(), "");
        m_iLeaveState = 0;
        return;
    }
    if (m_bStarting) return;
    CMenu::HandleInput();
    CMenuMgr& menus = GetMenuMgr();
    int32_t controller = -1;
    const uint32_t actions = menus.GetMenuActions(controller, 0, -1);
    if (!(actions & (kAnswered | kOther)) || !m_pPlayers || !m_bLoaded) return;
    // If the action names no controller, the primary one is used for the invite checks below.
    if (controller < 0) controller = GetInput().GetPrimaryController();
    const CMenuItem* focus = GetFocusItem();
    if ((actions & kAccept) && focus)
    {
        const char* item = focus->GetName();
        if (std::strcmp(item, "text_startgame") == 0)
            return StartGame();
        if (std::strcmp(item, "360_playerslist") == 0) return ToPlayersList();
        if (std::strcmp(item, "text_leaveroom") == 0) return ShowLeavePopup();
        if (std::strcmp(item, "text_playername1") == 0)
        {
            CNetPlayManager& session = GetNetPlayManager();
            CNetPlayer* player = session.FindPlayer(m_pPlayers->GetSelectedValue());
            // The host never drops itself.
            if (player && !player->IsLocal()) session.DropPlayer(player, 4302, 4303, 4303, false);
            // The focus moves off the player rows, since the selected player may just have been
            // dropped.
            Focus(*this, "text_startgame");
            UpdateDescriptions();
            return;
        }
    }
    if (actions & kBack) return ShowLeavePopup();
    if (actions & kOther)
    {
        const IProfileInfo& profiles = GetProfileInfo();
        const int32_t pad = GetInput().GetPlayerForController(controller);
        // Inviting needs a valid player number with a controller that is online; failing any of
        // these, only the refusal sound plays.
        if (pad >= 0 && profiles.HasController(pad) && profiles.IsOnline(pad))
            GetProfileInfo().ShowInvite();
        else
            menus.PlayUISound(7);
        return;
    }
    if (actions & kSubtract) ToPlayersList();
}

void CMenuHost::OnGameStarting()
{
    for (int32_t i = 0; i < kDescTexts; ++i)
        SetDescText(i, "");
    SetDescText(0, Text(4000));
    UpdateDescriptions();
    // From here HandleInput ignores menu input and RefreshPlayers keeps the starting text, until
    // Deactivate or a new Load clears the flag.
    m_bStarting = 1;
}
