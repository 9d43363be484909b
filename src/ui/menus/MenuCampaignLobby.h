// The hub of online play ("CAMPAIGN_LOBBY_MENU": create, quick or custom match, and the
// games a search left to choose from), the other players of the session
// ("PLAYERS_LIST_MENU") and the list of unlocked heroes ("HERO_LIST_MENU").
#pragma once
#include <cstdint>

#include "ui/menus/MenuOnline.h"

class CMenuItemListBox;

// Only RefreshGames enters kModeGames. Back, a failed search or join, and reopening the menu
// return to kModeChoices, and the mode decides what accept and back do.
class CMenuCampaignLobby : public CMenuOnline
{
  public:
    static constexpr int32_t kModeChoices = 0;
    static constexpr int32_t kModeGames = 1;

    bool Load(const XmlbNode* root) override;
    void RunOpenCommand() override;
    int32_t GoBack() override;
    void HandleInput() override;
    void OnGamesFound() override { RefreshGames(); }
    void OnPlayerJoined() override { RefreshGames(); }
    void OnJoinResult(bool joined) override;
    void OnSearchResult(bool ok) override;

    void RefreshGames();
    int32_t GetMode() const { return m_iMode; }

  private:
    uint8_t m_bLoaded = 0;
    // Both boxes are looked up by name in Load and are never freed here.
    CMenuItemListBox* m_pPlayers = nullptr;
    CMenuItemListBox* m_pGames = nullptr;
    int32_t m_iMode = kModeChoices;
};

// Load, OnOpen and OnClose go straight to CMenu and bypass CMenuOnline; SetFocusItem still passes
// through it.
class CMenuPlayersList : public CMenuOnline
{
  public:
    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    int32_t GoBack() override;
    void UpdateItems() override;
    void HandleInput() override;
    void SetFocusItem(CMenuItem* item) override;

    void RefreshPlayers();
    void UpdateStatus();

  private:
    uint8_t m_bLoaded = 0;
    CMenuItemListBox* m_pList = nullptr;
    // Null or a text item, never another kind, as Load ensures.
    CMenuItem* m_pStatus = nullptr;
    uint8_t m_bNetworkLost = 0;
};

// The rows are built once, in Load. A hero unlocked afterwards appears only when RefreshHeroes
// runs again.
class CMenuHeroList : public CMenuOnline
{
  public:
    bool Load(const XmlbNode* root) override;
    int32_t GoBack() override;
    void HandleInput() override;

    void RefreshHeroes();

  private:
    uint8_t m_bLoaded = 0;
    CMenuItemListBox* m_pList = nullptr;
};

CMenu* CreateCampaignLobbyMenu(CMenuStore& store);
CMenu* CreatePlayersListMenu(CMenuStore& store);
CMenu* CreateHeroListMenu(CMenuStore& store);
