// The joiner's screens: the games a custom search found ("GAMES_LIST_MENU", with its
// legend icons), the waiting room of a joined game ("JOIN_MENU": players, ready marks,
// invitations, leaving) and the region list ("REGION_MENU").
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "online/net/NetMessage.h"
#include "render/Model.h"
#include "ui/hud/ProcIcons.h"
#include "ui/menus/MenuOnline.h"

class CMenuItem;
class CMenuItemListBox;

class CMenuJoin : public CMenuOnline
{
  public:
    static constexpr int32_t kJoinWaitFrames = 1200;

    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    // What the manager places over the room sits at height 180, below its title.
    void AdjustPosition(float (&out)[3], const float (&in)[3]) const override
    {
        out[0] = in[0], out[1] = in[1], out[2] = 180.0f;
    }
    void OnClose() override;
    int32_t GoBack() override;
    void UpdateItems() override;
    void HandleInput() override;
    bool Deactivate() override;
    void SetFocusItem(CMenuItem* item) override;
    void OnGamesFound() override {}
    void OnJoinResult(bool) override {}
    void OnSearchResult(bool) override {}
    void OnPlayerJoined() override { RefreshPlayers(); }
    void OnPlayerReady() override { RefreshPlayers(); }
    void OnPlayerLeft() override { RefreshPlayers(); }
    void OnGameStarting() override;

    void RefreshPlayers();
    void UpdateHints();
    bool IsStartingGame() const { return m_bStarting != 0; }
    bool StopsLobbyOnClose() const { return m_bLeaveCleanup != 0; }
    int32_t GetJoinWait() const { return m_iJoinWait; }

  private:
    void SetLocalReady(bool ready);

    uint8_t m_bLoaded = 0;
    CMenuItemListBox* m_pPlayers = nullptr;
    CMenuItemListBox* m_pReady = nullptr;
    uint8_t m_bStarting = 0;
    uint8_t m_bNetworkLost = 0;
    uint8_t m_bLeaveCleanup = 0;
    uint8_t m_bFirstInput = 0;
    int32_t m_iJoinWait = kJoinWaitFrames;
};

// The games list's legend: the icon sheet "textures/ui/gameslist_icons", one icon drawn
// beside each legend item of the menu file every frame.
class GamesListIcons
{
  public:
    static constexpr int32_t kIcons = 7;
    static const char* const kLegend[kIcons];

    GamesListIcons() = default;
    ~GamesListIcons();
    GamesListIcons(const GamesListIcons&) = delete;
    GamesListIcons& operator=(const GamesListIcons&) = delete;

    // The icon list's model in menu frame 0, with the legend sheet.
    bool Load();
    // The icon, in full colour, right of the item by half its width, while the item shows.
    void DrawBeside(const CMenuItem* item, int32_t icon);
    bool IsLoaded() const { return m_bLoaded; }
    int32_t GetDrawnCount() const { return m_iDrawn; }
    IModel* GetModel() const { return m_model; }
    const CProcIcons& GetIcons() const { return m_list; }

  private:
    CProcIcons m_list;
    CSafePtr<IModel> m_model;
    bool m_bLoaded = false;
    int32_t m_iDrawn = 0;
};

class CMenuGamesList : public CMenuOnline
{
  public:
    static constexpr float kRefreshSeconds = 3.0f;

    bool Load(const XmlbNode* root) override;
    void OnClose() override;
    int32_t GoBack() override;
    void UpdateItems() override;
    void UpdateVisuals() override;
    void HandleInput() override;
    void OnGamesFound() override { RefreshGames(); }
    void OnJoinResult(bool joined) override;
    void OnSearchResult(bool ok) override;

    void RefreshGames();
    const GamesListIcons& GetIcons() const { return m_icons; }

  private:
    void Empty();

    uint8_t m_bLoaded = 0;
    CMenuItemListBox* m_pList = nullptr;
    GamesListIcons m_icons;
    uint8_t m_bHadGames = 0;
    // The host of the game each row showed at the last refresh: the found games may have
    // changed since, so the selection is found again by what its row showed.
    struct SRowHost
    {
        NetAddress m_uAddress = 0;
        uint16_t m_uPort = 0;
        bool m_bGame = false;
    };
    static constexpr int32_t kRows = 100;
    SRowHost m_aRows[kRows];
};

class CMenuRegion : public CMenuOnline
{
  public:
    bool Load(const XmlbNode* root) override;
    void OnClose() override;
    int32_t GoBack() override;
    void HandleInput() override;
    void OnRegionsChanged() override { RefreshRegions(); }

    void RefreshRegions();

  private:
    uint8_t m_bLoaded = 0;
    CMenuItemListBox* m_pList = nullptr;
};

CMenu* CreateJoinMenu(CMenuStore& store);
CMenu* CreateGamesListMenu(CMenuStore& store);
CMenu* CreateRegionMenu(CMenuStore& store);
