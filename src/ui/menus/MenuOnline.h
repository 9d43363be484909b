// The online screen ("ONLINE_MENU"): the player's online name and a ready button whose
// accept starts the online session and the lobby manager and opens the campaign lobby;
// and the base of every online lobby screen, which turns the lobby manager's events into
// its own operations while it is the live screen.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuOnline : public CMenu
{
  public:
    static constexpr int32_t kNameSize = 48;
    // The backdrop of the online screens and of the keyboard that names the player.
    static constexpr const char* kBackgroundTexture = "textures/loading/online";
    static constexpr int32_t kStateLoaded = 13;
    static constexpr uint8_t kFlagTypedName = 1;
    static constexpr uint8_t kFlagLoaded = 2;

    CMenuOnline() = default;

    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    void HandleInput() override;
    bool Load(const XmlbNode* root) override;

    // The lobby's events, one operation each (the derived screens override them).
    virtual void OnGamesFound() {}
    virtual void OnPlayerJoined() {}
    virtual void OnJoinResult(bool) {}
    virtual void OnSearchResult(bool) {}
    virtual void OnPlayerReady() {}
    virtual void OnGameStarting() {}
    virtual void OnPlayerLeft() {}
    virtual void OnRegionsChanged() {}
    virtual void OnLobbyMessage(const char*) {}
    virtual void OnLobbyNotice() {}

    // The accept action: the session and the lobby manager start, the campaign lobby opens
    // (the campaign lobby itself, which continues as it loads, asks for no menu: a queued
    // request for the live menu would replace one made meanwhile).
    void Continue(bool openLobby = true);
    // The back action: 2 before the screen has loaded (nothing happens); otherwise the
    // screen closes and the session ends, and outside a zone the main menu returns (0).
    int32_t Back();
    int32_t GoBack() override { return Back(); }
    void SetBackground();
    // The backdrop's place: the view offset as its height, -10 while a popup is open.
    void GetBackgroundImagePosition(float (&out)[3]) const override;
    float GetViewOffset() const { return m_fViewOffset; }
    // The name entered by the player (a text entry of kind 0).
    void TakeEnteredName(const char* text);

    const char* GetPlayerName() const { return m_szPlayerName; }
    int32_t GetState() const { return m_iState; }
    uint8_t GetOnlineFlags() const { return m_uOnlineFlags; }

  protected:
    void ShowName();
    // Asks whether to save the options with the new name (the save system's operation 2).
    void ShowSavePrompt();

    char m_szPlayerName[kNameSize] = {};
    int32_t m_iState = 0;
    float m_fContinueTime = 0.0f;
    int32_t m_iSpare = 0;
    float m_fViewOffset = 0.0f;
    uint8_t m_uOnlineFlags = 0;
    // The lobby screens answer no button that was already down when they opened (the
    // press that opened them).
    uint8_t m_bInputArmed = 0;
};

// The lobby manager's event callback while an online screen is live (context: the screen).
uint32_t OnlineMenuLobbyEvent(uint32_t code, void* menu, const void* data);
CMenu* CreateOnlineMenu(CMenuStore& store);
