// The two option screens of online play: the host's game options ("GAME_OPTIONS_MENU":
// difficulty, game type, match type, player limit and invite slots, then "setuphost")
// and the searching player's preferences ("PLAYER_GAME_OPTIONS_MENU", then the search).
#pragma once
#include <cstdint>

#include "ui/menus/MenuOnline.h"

// The campaign lobby's choice: a quick match (true) or a custom one (false).
bool IsQuickMatchChosen();
void SetQuickMatchChosen(bool quick);

class CMenuGameOptions : public CMenuOnline
{
  public:
    bool Load(const XmlbNode* root) override;
    void StartClose() override;
    int32_t GoBack() override;
    void UpdateItems() override;
    void HandleInput() override;

    bool ReleasesResultOnClose() const { return m_bReleaseResult != 0; }

  private:
    void UpdateValues();
    void Create();

    uint8_t m_bLoaded = 0;
    uint8_t m_bReleaseResult = 0;
    uint8_t m_bNetworkLost = 0;
};

class CMenuPlayerGameOptions : public CMenuOnline
{
  public:
    bool Load(const XmlbNode* root) override;
    int32_t GoBack() override;
    void UpdateItems() override;
    void HandleInput() override;
    void OnGamesFound() override;
    void OnJoinResult(bool joined) override;
    void OnSearchResult(bool ok) override;

  private:
    void UpdateValues();
    void Search();

    uint8_t m_bLoaded = 0;
    uint8_t m_bNetworkLost = 0;
};

// The session defaults the option screens start from when no player limit is set.
void SetOnlineOptionDefaults();

CMenu* CreateGameOptionsMenu(CMenuStore& store);
CMenu* CreatePlayerGameOptionsMenu(CMenuStore& store);
