// The start screen ("START_MENU", menu "start"): the first screen. Accept binds the
// controller that pressed it as the primary one and loads the player's profile; then the
// licence screen follows when the stored licence version is below the licence file's,
// else "mainmenuexit 1". Left idle for 30 s it plays the attract movie.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuStart final : public CMenu
{
  public:
    static constexpr float kIdleSeconds = 30.0f;

    void OnOpen(const SMenuHistoryRecord* record) override;
    void OnClose() override;
    void UpdateItems() override;
    void HandleInput() override;
    // The start screen cannot close itself.
    int32_t CloseSelf(int32_t) override { return 0; }

    // The road past the start screen was taken (shared with the platform notifications);
    // never cleared.
    static bool IsStartDone();
    static void SetStartDone();

    // Accept by a controller (-1 none known): binds it and starts the profile load,
    // unless one runs.
    void Accept(int32_t controller);
    // The idle clock with the frame's pressed actions.
    void AdvanceIdle(uint32_t pressed, float seconds);
    // Enter (or another accept key) newly down on the keyboard, or a left click: the
    // controller index the keyboard and mouse take; -1 when neither.
    int32_t KeyboardOrMouseAccept();
    bool IsAutoStartDone() const { return m_bAutoStartDone; }
    bool IsProfileLoadStarted() const { return m_bProfileLoadStarted; }
    bool IsMovieStarted() const { return m_bMovieStarted; }
    float GetIdleTime() const { return m_fIdleTime; }
    uint32_t GetLicenceVersion() const { return m_uLicenceVersion; }

  private:
    float m_fIdleTime = 0.0f;
    bool m_bMovieStarted = false;
    bool m_bAutoStartDone = false;
    uint32_t m_uLicenceVersion = 0;
    bool m_bProfileLoadStarted = false;
    uint32_t m_uKeyboardHeld = 0;
};

CMenu* CreateMenuStart(CMenuStore& store);
