// The local players: which of the four player slots are in the game and with which
// controller, drop-in and drop-out carried out between frames with the co-op prompts,
// the lost-controller gate that halts the game frame, the controller order of joined
// players, the shared-view limits and the coloured player tags.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class ISharedViewCamera;

class CActor;

class CMultiplayer
{
  public:
    static constexpr int kSlots = 4;
    static constexpr int32_t kActionPause = 19;
    static constexpr int32_t kActionMenuOk = 20;
    static constexpr int32_t kControllerLayer = 3;

    // Joins the input service's primary controller.
    void Init();
    int32_t GetActivePlayerCount() const { return m_iActive; }
    int32_t GetVisiblePlayerCount() const { return m_iActive < m_iVisible ? m_iActive : m_iVisible; }
    void SetVisibleHeroCount(int32_t n) { m_iVisible = n; }
    void ResetVisibleHeroCount() { m_iVisible = 0; }
    bool IsControllerActive(int32_t slot) const { return IsSlot(slot) && m_abJoined[slot]; }
    bool IsControllerPromptWaiting() const;
    // A controller whose join is still waiting to be carried out.
    bool IsControllerPending(int32_t slot) const { return IsSlot(slot) && m_abJoinRequested[slot]; }
    // Bit 2 of the state word: the controllers have been assigned to the players.
    bool IsStateFlagSet() const { return AreControllersAssigned(); }

    // A join waits for the next UpdatePlayerSlots; with refuse set it is not taken while
    // a joined player's controller is missing. Taken only while a zone is active or the
    // network menu flow runs, and never during a menu movie.
    void RequestJoin(int32_t slot, bool refuse);
    void RequestLeave(int32_t slot);
    // Puts a joined player in control (co-op mode -1 keep, 0 co-operative, 1
    // competitive; hero index -1 none).
    void CommitPlayer(int32_t slot, int32_t mode = -1, int32_t hero = -1);
    // The leave step for the slot.
    void CancelPlayer(int32_t slot) { LeaveStep(slot); }
    bool IsJoinRequested(int32_t slot) const { return IsSlot(slot) && m_abJoinRequested[slot]; }
    bool IsLeaveRequested(int32_t slot) const { return IsSlot(slot) && m_abLeaveRequested[slot]; }
    // Whether the slot's controller may drive menus.
    bool IsMenuController(int32_t slot) const;

    // The frame gate and controller check; false while the game must wait for a lost
    // controller to come back.
    bool UpdatePlayers();
    void DelayControllerCheck();
    // The zone start: the controller check waits 1.5 s from now.
    void SetZoneStartTime() { DelayControllerCheck(); }
    // A zone change asked for from a menu: the same 1.5 s wait.
    void NoteZoneChangeTime() { DelayControllerCheck(); }
    float GetNextControllerCheck() const { return m_fNextCheck; }
    void ClearControllerCheckDelay() { m_fNextCheck = 0.0f; }
    void ContinueAfterControllerPrompt();
    // Drop-in by "PAUSE" on a free controller; every frame.
    void UpdateJoinButtons();
    // Carries out requested joins and leaves; every frame.
    void UpdatePlayerSlots();
    // Drops the slots' requested joins and leaves (a zone load of an online session).
    void ClearPending();

    // ResetControllers, TakeController and RefreshPlayers are the menus' names for
    // ReleaseControllers, AssignControllers and UpdatePlayerSlots.
    bool AreControllersAssigned() const { return (m_uFlags & kFlagAssigned) != 0; }
    void AssignControllers(int32_t controller);
    void ReleaseControllers(bool requestLeaves);
    // The n-th (from 1) controller in index order that is present and joined; -1 none.
    int32_t GetNthActiveController(int32_t n) const;
    int32_t ControllerOfPlayer(int32_t player) const;
    // Back to the main controller's player alone.
    void ResetToMainPlayer();
    // The player slot of a controller (0..3), -1 for any other value.
    int32_t DeviceOfPlayer(int32_t controller) const;
    int32_t GetControllerIndexOfPlayer(int32_t player) const;
    int32_t GetPrimaryController() const { return m_iPrimary; }
    void SetPrimaryController(int32_t controller);
    void RestorePromptController();
    // After an online session: the stored primary controller, when one is set, becomes
    // the input's primary controller again.
    void RestorePrimaryPlayer();
    void SetControllersChanged(bool on) { SetFlag(kFlagChanged, on); }
    bool HaveControllersChanged() const { return (m_uFlags & kFlagChanged) != 0; }
    void KeepControllerStateOnNextJoin() { m_bKeepControllerState = true; }
    bool IsCoopModeChosen() const { return m_bCoopChosen; }
    void SetSpareFlag() { m_bSpare = true; }
    void ClearSpareFlag() { m_bSpare = false; }

    // Shared view (co-operative camera limits), through the camera's projection. With
    // fewer than two players (or no camera) every answer is true and nothing changes.
    void SetSharedViewCamera(ISharedViewCamera* camera) { m_pCamera = camera; }
    bool IsPointInSharedView(const SVec3& point) const;
    bool ClampMoveToSharedView(const SVec3& from, SVec3& to) const;
    // The projection of the primary controller's hero is given by the caller.
    bool LimitCameraTurnAtEdge(const SVec3* heroPoint, float& turn, float& other) const;
    // The shared focus of two or more players: each living player hero's raised position
    // weighted by its nearness to the camera at `eye`, and the centre of the extra entity
    // (0 none: the camera's own focus actor) pulling as well. Heading is the heroes' mean
    // yaw. Sets the visible hero count; the number of heroes that contributed (0 leaves
    // focus at the origin and heading 0).
    int32_t UpdateSharedCamera(const SVec3& eye, uint32_t extra, SVec3& focus, float& heading);
    void ResetLookAhead() { m_vLookAhead = {0, 0, 0}; }
    SVec3& GetLookAhead() { return m_vLookAhead; }

    // With at least two players active, "(~NN<name>~~)" in the player's colour with the
    // display name escaped as menu text is; the buffer is left as it is otherwise. The
    // result is the text's length.
    int32_t GetPlayerTag(char* buffer, int32_t size, int32_t player) const;
    // The tag of the player a controller drives (empty with fewer than two players); the
    // length written.
    int32_t FormatControllerTag(char* buffer, int32_t size, int32_t controller) const;

  private:
    // Competitive co-op's hero choice: the chosen hero index bound to the player, or the
    // dialog offering the AI heroes (false when it offered none); the hero of an index
    // when it is AI-controlled; the 2D start sound of a joining player.
    void TakeChosenHero(int32_t slot, int32_t hero);
    bool OfferHeroChoice(int32_t slot);
    static CActor* ChoosableHero(int32_t hero);
    static void PlayStartSound();
    enum : uint8_t
    {
        kFlagPromptShown = 1u << 0,
        kFlagCheckPassed = 1u << 1,
        kFlagAssigned = 1u << 2,
        kFlagChanged = 1u << 4,
    };
    bool IsSlot(int32_t slot) const;
    void SetFlag(uint8_t bit, bool on) { m_uFlags = uint8_t(on ? (m_uFlags | bit) : (m_uFlags & ~bit)); }
    void JoinStep(int32_t slot);
    void LeaveStep(int32_t slot);
    void ShowCoopPrompt(int32_t slot);
    void ShowControllerPrompt(int32_t player);
    bool AnswerPromptByKeyboard();

    int32_t m_iActive = 0;
    int32_t m_iVisible = 0;
    float m_fNextCheck = 0.0f;
    SVec3 m_vLookAhead{0, 0, 0};
    uint8_t m_uFlags = 0;
    bool m_abJoined[kSlots] = {};
    bool m_abJoinRequested[kSlots] = {};
    bool m_abLeaveRequested[kSlots] = {};
    bool m_abHoldJoinButton[kSlots] = {};
    bool m_abPresent[kSlots] = {};
    int32_t m_iPromptController = -1;
    // The keyboard's accept keys and the mouse's left button held when last looked at
    // while the lost-controller prompt is up (bit 0 and bit 1), so that a press answers.
    uint8_t m_uPromptKeysHeld = 0;
    int32_t m_iOnlineWaitSlot = -1;
    int32_t m_iPrimary = -1;
    bool m_bKeepControllerState = false;
    bool m_bSpare = false;
    // A co-op mode has been chosen in this game (the first joining player is asked).
    bool m_bCoopChosen = false;
    ISharedViewCamera* m_pCamera = nullptr;
};

// The singleton; its first use also registers the "controllersContinue" command, which the
// client runs when the lost controller comes back.
CMultiplayer& GetMultiplayer();

// Copies a name for use inside menu text with the code characters '~' (colours, icons,
// buttons), '^' (references) and control characters replaced by blanks, so a name cannot
// open or close a code. At most size - 1 characters, terminated.
void EscapeMenuName(const char* name, char* out, int32_t size);
