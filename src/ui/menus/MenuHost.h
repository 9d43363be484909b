// The host's waiting room ("HOST_MENU"): the session's players with their ready marks,
// the start of the game once everyone is ready, the players list, dropping a player and
// leaving through a confirmation.
#pragma once
#include <cstdint>

#include "ui/menus/MenuOnline.h"

class CMenuItemListBox;

class CMenuHost : public CMenuOnline
{
  public:
    static constexpr int32_t kReasonSize = 256;

    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    // What the manager places over the room sits at height 180, below its title.
    void AdjustPosition(float (&out)[3], const float (&in)[3]) const override
    {
        out[0] = in[0], out[1] = in[1], out[2] = 180.0f;
    }
    void RunOpenCommand() override;
    void OnClose() override;
    int32_t GoBack() override;
    void OnSignal() override { m_iLeaveState = 2; }
    void UpdateItems() override;
    void UpdateVisuals() override;
    void HandleInput() override;
    bool Deactivate() override;
    void SetFocusItem(CMenuItem* item) override;
    void OnPlayerJoined() override { RefreshPlayers(); }
    void OnPlayerReady() override { RefreshPlayers(); }
    void OnPlayerLeft() override { RefreshPlayers(); }
    void OnGameStarting() override;

    void RefreshPlayers();
    // Whether the game may start: this machine hosts, two or more players, all ready;
    // otherwise the reason's text (4092 too few, 4404 someone not ready), when there is one.
    static bool AllPlayersReady(char* reason, int32_t size);
    bool IsStartingGame() const { return m_bStarting != 0; }
    const char* GetDetailLine() const { return m_szDetail; }

  private:
    void UpdateHelp();
    void StartGame();
    void ShowLeavePopup();
    void ToPlayersList();

    uint8_t m_bLoaded = 0;
    int32_t m_iLeaveState = 0;
    CMenuItemListBox* m_pPlayers = nullptr;
    CMenuItemListBox* m_pReady = nullptr;
    uint8_t m_bStarting = 0;
    uint8_t m_bNetworkLost = 0;
    uint8_t m_bToPlayersList = 0;
    uint8_t m_bReleaseResult = 1;
    uint8_t m_bOpeningPopup = 0;
    char m_szDetail[256] = {};
};

CMenu* CreateHostMenu(CMenuStore& store);
