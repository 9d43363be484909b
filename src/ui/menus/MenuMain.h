// The main menu ("MAIN_MENU", menu "main"): online play waits up to 30 s for the primary
// player's profile to be signed in and online and then opens the campaign lobby (or
// "join" for a platform join request); the review entry opens the review gallery; back at
// the top level asks whether to leave the game.
#pragma once
#include <cstdint>

#include "ui/menus/Menu.h"

class CMenuMain final : public CMenu
{
  public:
    static constexpr float kOnlineWait = 30.0f;

    // Starts the network core when it was never started or was reset.
    bool Load(const XmlbNode* root) override;
    void OnOpen(const SMenuHistoryRecord* record) override;
    // The difficulty choice (mode 3) focuses the entry of the difficulty in force; every
    // mode sets the help line's texts.
    void OnModeSwitched(int32_t mode, CMenuItem* focus) override;
    // The game's difficulty, or the profile's when the menu's player is signed in; 2
    // counts as 1 while the third difficulty is not offered.
    static int32_t ChosenDifficulty();
    void RunOpenCommand() override;
    void StartClose() override;
    void UpdateVisuals() override;
    void HandleInput() override;
    void UpdateHighlight() override { CMenu::UpdateHighlight(); }
    // The main menu cannot close itself: back at the top level stays on it.
    int32_t CloseSelf(int32_t) override { return 0; }
    // What the manager places over the menu moves 75 right, clear of the choices.
    void AdjustPosition(float (&out)[3], const float (&in)[3]) const override
    {
        out[0] = in[0] + 75.0f, out[1] = in[1], out[2] = in[2];
    }

    // Begins an online start (shared with the platform notifications).
    static void StartOnline(bool join);
    // Whether an online start is pending, and whether the profile was found online.
    static bool GetOnlineStartState(bool* onlineOk);
    // Clears the online start when it came from a join request.
    static void CancelJoinStart();
    // One step of a pending online start at a game-clock time.
    void StepOnlineStart(float now);

  private:
    // The leave popup: stay, or "exitGame()".
    void AskToLeave();
    bool m_bInputReady = false;
};

CMenu* CreateMenuMain(CMenuStore& store);
