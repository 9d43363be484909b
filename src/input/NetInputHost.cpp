// The network input queue's host over the game's own services: the online session's
// players and messages, the input system, the application object's frame time and the
// game clock, and the popups and commands of a departing player.
#include <cstdio>
#include <cstring>

#include "app/Client.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/net/NetManager.h"
#include "online/net/NetNode.h"
#include "online/NetMenuManager.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/PopupDialog.h"

namespace
{
CNetMessage Message(const SNetInputMessage& m)
{
    CNetMessage message;
    message.m_uId = m.uKind;
    message.m_pData = m.auData;
    const int32_t size = m.iSize < 0 ? 0 : (m.iSize > int32_t(sizeof(m.auData)) ? int32_t(sizeof(m.auData)) : m.iSize);
    message.m_uSize = uint16_t(size);
    message.m_uReliable = 1;
    return message;
}

class CGameNetInputHost final : public INetInputHost
{
  public:
    int32_t ListPlayers(int32_t (&ids)[4]) override
    {
        const CNetPlayManager& manager = GetNetPlayManager();
        int32_t n = 0;
        for (const CNetPlayer* player = manager.PlayerAt(0); player && n < 4; player = manager.PlayerAt(n))
            ids[n++] = player->GetId();
        return n;
    }
    bool IsPlayerLocal(int32_t id) override
    {
        const CNetPlayer* player = GetNetPlayManager().FindPlayer(id);
        return player && player->IsLocal();
    }
    int32_t GetLocalPlayerId() override { return GetNetPlayManager().GetLocalPlayerId(); }
    const char* GetPlayerName(int32_t id) override
    {
        const CNetPlayer* player = GetNetPlayManager().FindPlayer(id);
        return player ? player->GetNameText() : "";
    }
    bool IsOnlineGameRunning() override { return GetNetPlayManager().HasState(2); }
    bool IsHost() override { return GetNetPlayManager().IsHost(); }
    // Input messages travel reliably; the single messages and the resync reply skip a
    // machine's guests, which share its primary player's input.
    bool SendToPlayers(const SNetInputMessage& m) override
    {
        return GetNetPlayManager().SendToPlayers(Message(m), -1, false, 0, m.uFlags != 0);
    }
    bool SendToPlayer(int32_t id, const SNetInputMessage& m, int32_t mode) override
    {
        const CNetPlayer* player = GetNetPlayManager().FindPlayer(id);
        if (!player || !player->GetNode()) return false;
        return GetNetPlayManager().SendToPlayer(player->GetNode()->GetId(), Message(m), mode);
    }
    void FlushNode(int32_t id) override { GetNetPlayManager().FlushNode(id); }
    void DropPlayer(int32_t id) override
    {
        CNetPlayManager& manager = GetNetPlayManager();
        manager.DropPlayer(manager.FindPlayer(id), -1, 0, 0, false);
    }
    void OnLocalPlayerLeft() override { GetCommand().Execute("mainmenuexit noboot"); }
    void OnPlayerLeft(const char* text) override;
    void LeaveMenuPause() override
    {
        // The menu flow's end of the pause also lifts the queue's menu hold, makes
        // controller 0 the primary one and resets the controllers.
        GetNetMenuManager().EndMenuPause();
    }
    const char* GetText(uint16_t id) override { return GetStrings().Get(id); }

    bool HasController(int32_t player) override { return GetInput().GetControllerIndex(player) != -1; }
    bool GetPlayerInput(int32_t player, uint32_t& mask, float* axes) override
    {
        return GetInput().GetPlayerInput(player, mask, axes);
    }
    void SetPlayerInput(int32_t player, uint32_t mask, const float* axes) override
    {
        GetInput().SetPlayerInput(player, mask, axes);
    }
    bool IsInputEnabled() override { return GetInput().IsEnabled(); }
    void DisableInput() override { GetInput().Disable(); }
    void ScheduleInputEnable() override { GetInput().ScheduleEnable(); }
    void ResetControllers() override { GetInput().ResetControllers(); }
    // Without the frame delay: a machine that waited for a slower one and sent the wait on
    // would make the others wait as long in turn, until every frame waited the longest delay.
    float GetFrameTime() override { return GetClient()->GetUndelayedFrameDelta(); }
    void SetFrameDelay(float seconds) override { GetClient()->SetFrameDelay(seconds); }
    void SetPendingStep(float seconds) override { GetClock().SetPendingStep(seconds); }
};

void CGameNetInputHost::OnPlayerLeft(const char* text)
{
    CPopupDialog& popup = GetPopupDialog();
    if (popup.IsLayerOpen(1) || GetSaveLoad().IsBusy())
    {
        GetNetManager().PostTimedMessage(text, 20, 0.0f, true);
        return;
    }
    if (GetMultiplayer().GetActivePlayerCount() > 1)
    {
        if (popup.IsLayerOpen(2)) popup.Close(2);
        popup.ShowTimed(text, 2.0f, 0, true);
        return;
    }
    char line[512];
    strcpy_Safe(line, text, int32_t(sizeof(line)));
    if (IsHost())
    {
        const size_t have = std::strlen(line);
        std::snprintf(line + have, sizeof(line) - have, "\n\n%s", GetStrings().Get(4410));
        popup.SetText(line);
        popup.AddOption(GetStrings().Get(2026), "", "", true, false, false);
        popup.AddOption(GetStrings().Get(2027), "mainMenuExit()", "", true, false, false);
    }
    else
    {
        popup.SetText(line);
        popup.SetScriptOk("mainMenuExit()");
        popup.SetHelpText(1, GetStrings().Get(11047));
        popup.SetCanCancel(false);
    }
    popup.SetAutoHide(true);
    // Input is ignored for the first 2 s, so a press meant for the game does not answer it.
    popup.SetDebounce(2.0f);
    popup.Show();
}
} // namespace

INetInputHost& GetGameNetInputHost()
{
    static CGameNetInputHost s_host;
    return s_host;
}

CNetInputQueue& GetNetInputQueue()
{
    static CNetInputQueue s_queue;
    return s_queue;
}
