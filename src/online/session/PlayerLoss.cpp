// A player leaves the session: it is removed and the loss is reported exactly once (a
// lost-connection dialog, a popup, the lobby's event callback or a timed message); when
// the loss ends the session here, this machine's own controllers take over again. Also
// the host's closing of its session for the clients.
#include <cstring>

#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/net/NetManager.h"
#include "online/net/NetModule.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "online/session/SessionProperties.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
const char* Text(int32_t id)
{
    const char* text = GetStrings().Get(uint16_t(id));
    return text ? text : "";
}

// The lobby state machine leaves only when it was asked to do something.
void LeaveRequestedLobby()
{
    CSessionProperties& properties = GetSessionProperties();
    if (properties.GetAction() != CSessionProperties::kActionNone) properties.RequestLeave();
}

// Texts shown in a popup rather than the lost-connection dialog.
bool IsPopupText(int32_t text)
{
    return text == 4303 || text == 4353 || text == 4355 || text == 4359 || text == 10055 || text == 10056;
}
} // namespace

uint32_t CNetPlayManager::LosePlayer(CNetPlayer* player, int32_t text, uint32_t flag)
{
    if (!player) return kHandlerEndedSession;
    CPopupDialog& popup = GetPopupDialog();
    if (popup.IsLayerOpen(3))
    {
        popup.SetLayerStyle(GetMultiplayer().GetPrimaryController(), 3);
        GetMultiplayer().RestorePrimaryPlayer();
    }
    SLoss loss;
    loss.m_iText = text;
    loss.m_bFlag = flag != 0;
    loss.m_bLostLocal = player->IsLocal();
    loss.m_bWasHost = m_bHost;
    loss.m_bGameStarted = m_bGameStarted;
    loss.m_uGameType = m_desc.m_uGameType;
    EscapeMenuName(player->GetNameText(), loss.m_szName, int32_t(sizeof(loss.m_szName)));
    if (GetNetLobbyMgr().IsRunning())
        LoseLobbyPlayer(player, loss);
    else
        LosePlayingPlayer(player, loss);
    ReportLoss(loss);
    return kHandlerEndedSession;
}

void CNetPlayManager::LosePlayingPlayer(CNetPlayer* player, SLoss& loss)
{
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    loss.m_bLostHostHeard = !loss.m_bLostLocal && player->IsHost() && lobby.HasEventCallback();
    loss.m_bDue = true;
    // A host that loses its last client plays on alone (its report offers to leave).
    const CNetPlayer* own = GetLocalPlayer(true);
    const bool hosting = m_bHost || (own && own->IsHost());
    if (!loss.m_bLostLocal && !player->IsHost() && (GetPlayerCount() > 2 || hosting))
        RemovePlayer(player, true);
    else
    {
        CNetPlayer* primary = GetLocalPlayer(true);
        const bool hadPrimary = primary != nullptr;
        if (primary) RemovePlayer(primary, true);
        // The session ends here (told to the others in the network menu flow); the module
        // stays: this runs inside its message dispatch.
        if (HasState(4))
            EndSession(false, true);
        else
        {
            RemoveAllPlayers(false);
            EndSession(false, false);
        }
        GetNetManager().SetFlag(0);
        if (hadPrimary)
        {
            RestoreLocalControllers(true);
            CSaveLoad2_X64& saves = GetSaveLoad();
            if (saves.GetState() != 0) saves.FinishOperation();
            saves.SetPending(false);
        }
        m_desc.Reset();
        loss.m_bFlag = true;
    }
    ISimulator& simulator = GetSimulator();
    if (simulator.IsCourseActive() && simulator.IsHeroChoiceOffered())
    {
        GetPopupDialog().CloseAll();
        simulator.ClearHeroChoiceOffered();
    }
}

void CNetPlayManager::LoseLobbyPlayer(CNetPlayer* player, SLoss& loss)
{
    // A pending pairing of a lost local player would be forgotten here; the lobby's
    // pairing between joiners never starts in this program, so it keeps none.
    const bool remote = !loss.m_bLostLocal;
    if ((m_bHost && remote) || (!m_bHost && remote && !player->IsHost() && GetPlayerCount() >= 3))
    {
        RemovePlayer(player, true);
        loss.m_bDue = true;
        return;
    }
    // The lobby collapsed around this machine: it goes back to its own controllers.
    const bool hadPrimary = GetLocalPlayer(true) != nullptr;
    RemoveAllPlayers(false);
    LeaveRequestedLobby();
    if (hadPrimary) RestoreLocalControllers(false);
    m_desc.Reset();
    loss.m_bFlag = false;
    if (!m_bHost && loss.m_iText != 0)
    {
        CPopupDialog& popup = GetPopupDialog();
        popup.Begin(1);
        popup.SetText(Text(loss.m_iText == 4358 ? 4358 : 4364));
        popup.SetScriptOk("mainMenuExit()");
        popup.SetCanCancel(false);
        popup.SetHelpText(0, Text(2050));
        popup.SetDebounce(2.0f);
        popup.Show();
        loss.m_bPopupShown = true;
    }
}

void CNetPlayManager::RestoreLocalControllers(bool duringPlay)
{
    CMultiplayer& players = GetMultiplayer();
    const int32_t primary = players.GetPrimaryController();
    GetMenuMgr().SetMenuController(primary);
    players.ReleaseControllers(true);
    players.AssignControllers(primary);
    GetInput().SetPrimaryController(duringPlay && primary < 0 ? 0 : primary);
    players.UpdatePlayerSlots();
    if (duringPlay) players.RestorePrimaryPlayer();
}

void CNetPlayManager::ReportLoss(const SLoss& loss)
{
    const int32_t text = loss.m_iText;
    // The text of the id is filled with the name at its "%s" only: it is never a format.
    m_szLossText[0] = '\0';
    if (text != 0) FillNameText(m_szLossText, int32_t(sizeof(m_szLossText)), Text(text), loss.m_szName);
    // A screen that answers the event reported the loss itself.
    const bool reported = loss.m_bDue && !GetGameObject().GetStateFlag0() &&
                          GetNetLobbyMgr().PostEvent(CNetLobbyMgr::kEventPlayerLost, m_szLossText) != 0;
    m_fGraceDeadline = 0.0f;
    char line[64];
    FormatToStringBuffer(line, int32_t(sizeof(line)),
                         loss.m_bWasHost ? "lostconnectdialog %d" : "losthostconnectdialog %d", int(text));
    // After a game started from the menus, a client that lost its own place (or the host
    // while a lobby screen listens) gets the lost-connection dialog; not in the training
    // room's own mode.
    if (((loss.m_bLostLocal && !loss.m_bWasHost) || loss.m_bLostHostHeard) && loss.m_bGameStarted &&
        (loss.m_uGameType != 2 || GetSimulator().GetSparhallMode() == 0))
    {
        GetCommand().Execute(line);
        return;
    }
    if (text == 0 || reported) return;
    if (!loss.m_bFlag || GetSaveLoad().IsBusy())
    {
        if (!loss.m_bPopupShown) GetNetManager().PostTimedMessage(m_szLossText, 20, 8.0f, true);
        return;
    }
    if (!IsPopupText(text))
    {
        // Shown as a timed message when the dialog cannot open.
        if (!GetCommand().Execute(line)) GetNetManager().PostTimedMessage(m_szLossText, 20, 8.0f, true);
        return;
    }
    char shown[256];
    strcpy_Safe(shown, m_szLossText, int32_t(sizeof(shown)));
    if (std::strlen(shown) + 2 < sizeof(shown)) std::strcat(shown, "\n\n");
    CPopupDialog& popup = GetPopupDialog();
    if (text != 4303 && GetMultiplayer().GetActivePlayerCount() != 1)
    {
        popup.ShowTimed(shown, 2.0f, 1, true);
        popup.Show();
        return;
    }
    popup.Begin(1);
    if (loss.m_bWasHost)
    {
        const char* more = Text(4410);
        if (std::strlen(shown) + std::strlen(more) < sizeof(shown)) std::strcat(shown, more);
        popup.SetText(shown);
        popup.AddOption(Text(2026), "", "", true, false, false);
        popup.AddOption(Text(2027), "mainMenuExit()", "", true, false, false);
        popup.SetCanCancel(true);
        popup.SetScriptCancel("");
    }
    else
    {
        popup.SetText(shown);
        popup.SetScriptOk("mainMenuExit()");
        popup.SetHelpText(1, Text(11047));
        popup.SetCanCancel(false);
    }
    popup.SetAutoHide(true);
    popup.SetDebounce(2.0f);
    popup.Show();
}

void CNetPlayManager::CloseHostedSession()
{
    if (!m_bHost) return;
    SetHost(false);
    for (const CLinkedNode<CNetPlayer>* node = m_players.Head(); node; node = node->Next())
        SendDropNotice(node->Get()->GetId(), 4358, 4358, 0);
    RemoveAllPlayers(false);
    RestoreLocalControllers(false);
    LeaveRequestedLobby();
}
