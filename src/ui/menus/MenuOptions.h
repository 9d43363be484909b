// The options screens: "OPTIONS_MENU" (CMenuOptions) with the music samples, the stepping
// of gamma, quality and resolution by console command, the display-mode list and, on its
// controls page (mode 3), each player's device, key set and key bindings with the key
// capture; and "OPTIONS_CONTROLLER_MENU" (CMenuOptionsController), the gamepad model.
// Leaving the options screen saves the options ("saveoptions").
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuItemList;
namespace Gap::Display
{
struct igDisplayMode;
}

class CMenuOptions final : public CMenu
{
  public:
    static constexpr int32_t kControlsMode = 3;
    static constexpr int32_t kPlayers = 4;
    static constexpr int32_t kRowSize = 512;

    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    void HandleInput() override;
    void SetFocusItem(CMenuItem* item) override;

    // MENU_BACK: queues "saveoptions" and closes the screen; 2.
    int32_t OnMenuBack();
    // Set by "saveoptions"; the screen closes once the save system is idle and no popup
    // is open. Never cleared while the screen lives.
    void RequestClose() { m_uFlags |= kCloseRequest; }
    bool IsCloseRequested() const { return (m_uFlags & kCloseRequest) != 0; }

    // One row per display mode of the display, or "Unknown" without modes.
    void FillResolutions();
    static void FillResolutionRows(CMenuItemList& list, const Gap::Display::igDisplayMode* modes, int32_t count);
    // "%dx%d @ %sHz" with the rate rounded to a whole number (halves up); a mode whose
    // rate has no denominator shows its size alone.
    static void FormatModeRow(char* out, int32_t size, const Gap::Display::igDisplayMode& mode);

    // The controls page.
    void NextTab();
    void PrevTab();
    int32_t GetTab() const { return m_iTab; }
    void RefreshControlsPage();
    void ShowBindings(bool keyboard);
    // Starts waiting for a key for the focused binding row; refused (text 11070) in the
    // fixed key set 0.
    void StartCapture();
    // Binds the key to the focused row's column, or refuses it (text 11071) when another
    // control would lose it.
    void ApplyBinding(int32_t key);
    bool IsCapturing() const { return m_bCapture; }
    bool IsCaptureArmed() const { return m_bArmed; }
    // Moves the keyboard between the tab's player and the next device; false (nothing
    // changed) with fewer than two players needed.
    bool ChangeDevice();

  private:
    static constexpr uint8_t kCloseRequest = 1u << 0;
    static constexpr uint8_t kCombatMusicSeen = 1u << 1;

    bool IsTab(const CMenuItem* item) const;
    CMenuItem* TabItem(int32_t player) const;
    void ChooseTab(int32_t player);
    CMenuItemList* ListOf(const char* name) const;
    void SetItemString(const char* name, const char* text);
    bool HandleTabInput(uint32_t actions);
    bool HandleBindingInput(uint32_t actions);
    bool HandleDeviceInput(uint32_t actions);
    bool HandleConfigInput(uint32_t actions);
    bool HandleStepInput(uint32_t actions);
    // A fresh mouse click on either item; one click acts once, the guard holding until the
    // button is released.
    bool TakeClickOn(const char* a, const char* b);
    void UpdateMusicSample();
    void PlayMusicSample();
    void UpdateDescTexts();

    int32_t m_iTab = -1;
    int32_t m_iController = -1;
    int32_t m_iSeenMode = -1;
    uint8_t m_uFlags = 0;
    bool m_bCapture = false;
    bool m_bArmed = false;
    bool m_bMouseGuard = false;
};

class CMenuOptionsController final : public CMenu
{
  public:
    bool Load(const XmlbNode* root) override;
};

CMenu* CreateMenuOptions(CMenuStore& store);
CMenu* CreateMenuOptionsController(CMenuStore& store);
// The live menu as the options screen, null when another screen is live.
CMenuOptions* GetLiveOptionsScreen();
