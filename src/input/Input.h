// The input system: four gamepads, the keyboard and the mouse over the engine input
// context, the map from the four players to controllers, the per-frame poll, the key
// bindings, the cursor and the mouse. Every subsystem reads it through GetInput.
// Players are 0..3; a controller index names one of the four gamepads; -1 (0xFFFFFFFF)
// is "none". An index out of range is the operation's "none" case.
#pragma once
#include <cstdint>

#include "gap/Core.h"
#include "input/Controller.h"
#include "input/KeyboardController.h"
#include "input/MouseController.h"

namespace Gap::Display
{
class igInputContext;
class igWin32MouseInputDevice;
} // namespace Gap::Display

// The interface the rest of the program can hold; CInput implements it. Some operations take a
// player, others a controller index, and the two differ once the player map changes, so check
// which one a parameter names.
class IInput
{
  public:
    virtual ~IInput() = default;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsInitialized() const = 0;
    // The mask becomes the suppression mask of all four gamepads; it is not a set of pressed
    // actions.
    virtual void SetAllControllersValue(uint32_t mask) = 0;
    // axes must point to IController::kAxes floats. False means mask and axes were not written.
    virtual bool GetPlayerInput(int32_t player, uint32_t& mask, float* axes) = 0;
    // The first argument is unused. releaseArmed lets an armed enable take effect;
    // feedWhileDisabled keeps the keyboard, the mouse and the cursor running for a keyboard player
    // with a live profile while input is disabled.
    virtual void Update(int32_t ignored, bool releaseArmed, bool feedWhileDisabled) = 0;
    // -1 means all four gamepads, here and in ClearAxes.
    virtual void LatchActions(int32_t controller) = 0;
    virtual void ClearAxes(int32_t controller) = 0;
    virtual void ResetControllers() = 0;
    virtual void SetPlayerInput(int32_t player, uint32_t mask, const float* axes) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Disable() = 0;
    // Only arms the enable; input stays disabled until an Update with releaseArmed true.
    virtual void ScheduleEnable() = 0;
    virtual void ResetPlayerMap() = 0;
    virtual int32_t AssignController(int32_t player, bool useGiven, int32_t controller) = 0;
    virtual int32_t GetControllerIndex(int32_t player) const = 0;
    virtual void SetUseAllControllers(bool on) = 0;
    virtual void ReleasePlayer(int32_t player) = 0;
    virtual bool IsPlayerLocal(int32_t player) const = 0;
    virtual IController* GetController(int32_t player) = 0;
    virtual int32_t GetPlayerForController(int32_t controller) const = 0;
    virtual void SetControllerCount(int32_t count) = 0;
    virtual bool IsPlayerControllerActive(int32_t player) const = 0;
    virtual bool IsDevicePresent(int32_t id) const = 0;
    // Always true; player gets the first player whose controller has gone missing (mapped to
    // a local controller in use that no connected device holds), -1 when none.
    virtual bool CheckPlayerController(int32_t& player) const = 0;
    virtual bool FindJoiningController(int32_t& controller) = 0;
    virtual void ResetAllControllerTimers() = 0;
    virtual int32_t GetPrimaryController() const = 0;
    virtual int32_t GetSecondaryController() const = 0;
    virtual int32_t SetPrimaryController(int32_t controller) = 0;
    virtual int32_t SetSecondaryController(int32_t controller) = 0;
    virtual int32_t GetControllerCount() const = 0;
    virtual int32_t CountPlayersNeeded() const = 0;
    virtual void SetInputModeBits(uint32_t bits, bool on) = 0;
    virtual bool HasInputModeBits(uint32_t bits) const = 0;
    virtual uint32_t GetInputModeBits() const = 0;
    virtual bool IsInputModeClear() const = 0;
    virtual void RefreshLocalDevices() = 0;
    virtual void SetRumbleEnabled(bool on) = 0;
    virtual bool IsRumbleEnabled() const = 0;
    virtual void StopRumble(int32_t player) = 0;
    // Reaches only a local player whose controller has a device; a positive strength also needs
    // rumble enabled.
    virtual void Rumble(int32_t player, int32_t motor, float strength, float seconds) = 0;
    virtual int32_t GetActionId(const char* name) const = 0;
    virtual int32_t FindControllerForPlayerSlot(int32_t n) const = 0;
    // out needs room for at least two chars; it gets an empty string when the player has no
    // connected device.
    virtual void GetControllerLabel(int32_t player, char* out) const = 0;
    virtual int32_t GetMappedController(int32_t player) const = 0;
    virtual bool GetSpareFlag() const = 0;
    virtual bool IsTouchInput() const = 0;
    virtual bool IsMouseAssigned() const = 0;
    virtual bool IsCursorVisible() const = 0;
    // Coordinates are scaled to the display size. False means the mouse is missing, outside the
    // window or without a sample, and x and y are then 0.
    virtual bool GetMousePosition(int32_t& x, int32_t& y) const = 0;
    virtual uint32_t GetMouseActionMask() const = 0;
    virtual uint32_t GetMousePressedMask() const = 0;
    virtual void SetCursorKind(int32_t kind) = 0;
    // Each reason is its own bit, and the cursor comes back when the last one is taken away. Bit 0
    // belongs to UpdateCursor, which sets and clears it as the mouse idles and moves, so other
    // callers need another bit.
    virtual void SetCursorHidden(uint32_t reasonBit, bool hide) = 0;
    // A mask, bit 0 to bit 2, of all buttons held, where GetPressedMouseButton gives one button as
    // 1, 2 or 3, or -1.
    virtual uint32_t GetMouseButtons() const = 0;
    virtual int32_t GetPressedMouseButton() const = 0;
    virtual bool IsKeyDown(int32_t key) const = 0;
    virtual int32_t GetFirstPressedKey() const = 0;
    virtual bool IsKeyboardOffFirstPlayer() const = 0;
    virtual uint32_t GetKeyboardActionMask() const = 0;
    virtual void SetKeyboardAction(int32_t action, bool on) = 0;
    // Null before Initialize and after Shutdown. The context stays owned by CInput, and a further
    // Initialize replaces it, so do not keep the pointer.
    virtual Gap::Display::igInputContext* GetEngineInputManager() const = 0;
    virtual void DumpControllers() const = 0;
    virtual void SetKeyBinding(int32_t player, int32_t action, int32_t slot, int32_t key) = 0;
    virtual void SetMenuKeyBinding(int32_t player, int32_t row, int32_t slot, int32_t key) = 0;
    virtual int32_t GetKeyBinding(int32_t player, int32_t action, int32_t slot) const = 0;
    virtual int32_t GetMenuKeyBinding(int32_t player, int32_t row, int32_t slot) const = 0;
    virtual int32_t GetBindableAction(int32_t row) const = 0;
    virtual uint32_t GetBindableLabel(int32_t row) const = 0;
    virtual const char* GetKeyGlyphToken(int32_t key) const = 0;
    virtual bool IsMouseKey(int32_t key) const = 0;
    virtual int32_t GetKeyboardPlayer() const = 0;
    virtual bool SetKeyboardPlayer(int32_t player) = 0;
    virtual void ReleaseKeyboard(int32_t player) = 0;
    virtual void SetKeyBindingSet(int32_t set) = 0;
    virtual int32_t GetKeyBindingSet() const = 0;
    virtual int32_t GetMousePlayer() const = 0;
    virtual int32_t ClaimKeyboardForIdlePlayer() = 0;
    virtual int32_t GetMouseDeviceId() const = 0;
    virtual void AttachKeyboardToProfile(int32_t player) = 0;
    virtual bool IsPrimaryOnKeyboard() const = 0;
    virtual void ReplaceButtonTokens(char* text, int32_t size) const = 0;
    virtual void PollSteamControllers() = 0;
    virtual int32_t FindBindingConflict(int32_t player, int32_t row, int32_t slot, int32_t key) const = 0;
    // Collects presses as bits, one per action 0..31; ApplyQueuedPresses hands them to the mouse
    // player's controller in one go.
    virtual void QueueActionPress(int32_t action) = 0;
    virtual void ApplyQueuedPresses() = 0;
    virtual CKeyboardController& GetKeyboardController() = 0;
};

// Holds the gamepads, the keyboard and the mouse by value, so pointers and references it hands out
// to them last as long as the object itself.
class CInput final : public IInput
{
  public:
    // These size the arrays below. Some code writes the number out, such as SetControllerCount(4)
    // in Initialize and the 0..3 test in UpdateCursor, so a change has to reach those places too.
    static constexpr int32_t kControllers = 4;
    static constexpr int32_t kPlayers = 4;
    // Compared with a device's _hardwareType to find the devices that get Steam input.
    static constexpr int32_t kSteamPadKind = 14;

    CInput();
    ~CInput() override;

    void Initialize() override;
    void Shutdown() override;
    bool IsInitialized() const override { return (m_uFlags & kFlagInitialized) != 0; }
    // Whether an online session runs; the online session sets it.
    void SetOnlineMode(bool on) { m_bOnlineMode = on; }
    bool IsOnlineMode() const { return m_bOnlineMode; }
    void SetAllControllersValue(uint32_t mask) override;
    bool GetPlayerInput(int32_t player, uint32_t& mask, float* axes) override;
    void Update(int32_t ignored, bool releaseArmed, bool feedWhileDisabled) override;
    void LatchActions(int32_t controller) override;
    void ClearAxes(int32_t controller) override;
    void ResetControllers() override;
    void SetPlayerInput(int32_t player, uint32_t mask, const float* axes) override;
    bool IsEnabled() const override { return !m_bDisabled; }
    void Disable() override { m_bDisabled = true; }
    void ScheduleEnable() override { m_bEnableArmed = true; }
    void ResetPlayerMap() override;
    int32_t AssignController(int32_t player, bool useGiven, int32_t controller) override;
    int32_t GetControllerIndex(int32_t player) const override;
    void SetUseAllControllers(bool on) override { m_bUseFixedCount = on; }
    void ReleasePlayer(int32_t player) override;
    bool IsPlayerLocal(int32_t player) const override;
    IController* GetController(int32_t player) override;
    int32_t GetPlayerForController(int32_t controller) const override;
    void SetControllerCount(int32_t count) override;
    bool IsPlayerControllerActive(int32_t player) const override;
    bool IsDevicePresent(int32_t id) const override;
    bool CheckPlayerController(int32_t& player) const override;
    bool FindJoiningController(int32_t& controller) override;
    void ResetAllControllerTimers() override;
    int32_t GetPrimaryController() const override { return m_iPrimary; }
    int32_t GetSecondaryController() const override { return m_iSecondary; }
    int32_t SetPrimaryController(int32_t controller) override;
    int32_t SetSecondaryController(int32_t controller) override;
    int32_t GetControllerCount() const override;
    int32_t CountPlayersNeeded() const override;
    void SetInputModeBits(uint32_t bits, bool on) override;
    // All the bits asked for must be on: with mode bits 5, asking for 4 is true and for 6 false.
    // Asking for 0 is true.
    bool HasInputModeBits(uint32_t bits) const override { return (m_uInputModeBits & bits) == bits; }
    uint32_t GetInputModeBits() const override { return m_uInputModeBits; }
    bool IsInputModeClear() const override { return m_uInputModeBits == 0; }
    void RefreshLocalDevices() override;
    void SetRumbleEnabled(bool on) override;
    bool IsRumbleEnabled() const override { return (m_uFlags & kFlagRumble) != 0; }
    void StopRumble(int32_t player) override;
    void Rumble(int32_t player, int32_t motor, float strength, float seconds) override;
    int32_t GetActionId(const char* name) const override;
    int32_t FindControllerForPlayerSlot(int32_t n) const override;
    void GetControllerLabel(int32_t player, char* out) const override;
    int32_t GetMappedController(int32_t player) const override;
    bool GetSpareFlag() const override { return m_bSpareFlag; }
    bool IsTouchInput() const override { return false; }
    bool IsMouseAssigned() const override { return GetMousePlayer() >= 0; }
    // Tells whether no reason to hide is set, not whether the pointer is over the window.
    bool IsCursorVisible() const override { return m_uHideMask == 0; }
    bool GetMousePosition(int32_t& x, int32_t& y) const override;
    uint32_t GetMouseActionMask() const override { return m_mouse.GetActionMask(); }
    uint32_t GetMousePressedMask() const override { return m_mouse.GetPressedMask(); }
    void SetCursorKind(int32_t kind) override;
    void SetCursorHidden(uint32_t reasonBit, bool hide) override;
    uint32_t GetMouseButtons() const override;
    int32_t GetPressedMouseButton() const override;
    bool IsKeyDown(int32_t key) const override;
    int32_t GetFirstPressedKey() const override;
    // Also true when nobody has the keyboard, as -1 differs from 0.
    bool IsKeyboardOffFirstPlayer() const override { return GetKeyboardPlayer() != 0; }
    uint32_t GetKeyboardActionMask() const override { return m_keyboard.GetActionMask(); }
    void SetKeyboardAction(int32_t action, bool on) override { m_keyboard.SetAction(action, on); }
    Gap::Display::igInputContext* GetEngineInputManager() const override;
    void DumpControllers() const override;
    void SetKeyBinding(int32_t player, int32_t action, int32_t slot, int32_t key) override;
    void SetMenuKeyBinding(int32_t player, int32_t row, int32_t slot, int32_t key) override;
    int32_t GetKeyBinding(int32_t player, int32_t action, int32_t slot) const override;
    int32_t GetMenuKeyBinding(int32_t player, int32_t row, int32_t slot) const override;
    int32_t GetBindableAction(int32_t row) const override { return CKeyboardController::GetRowAction(row); }
    uint32_t GetBindableLabel(int32_t row) const override { return CKeyboardController::GetRowLabel(row); }
    const char* GetKeyGlyphToken(int32_t key) const override;
    // Both ends count: 206, 207 and 208 are mouse keys, 205 and 209 are not.
    bool IsMouseKey(int32_t key) const override { return key >= 206 && key <= 208; }
    int32_t GetKeyboardPlayer() const override;
    bool SetKeyboardPlayer(int32_t player) override;
    void ReleaseKeyboard(int32_t player) override;
    void SetKeyBindingSet(int32_t set) override;
    int32_t GetKeyBindingSet() const override { return m_keyboard.GetBindingSet(); }
    int32_t GetMousePlayer() const override;
    int32_t ClaimKeyboardForIdlePlayer() override;
    int32_t GetMouseDeviceId() const override;
    void AttachKeyboardToProfile(int32_t player) override;
    bool IsPrimaryOnKeyboard() const override;
    void ReplaceButtonTokens(char* text, int32_t size) const override;
    void PollSteamControllers() override;
    int32_t FindBindingConflict(int32_t player, int32_t row, int32_t slot, int32_t key) const override;
    void QueueActionPress(int32_t action) override;
    void ApplyQueuedPresses() override;
    CKeyboardController& GetKeyboardController() override { return m_keyboard; }

    // The gamepad of a controller index (null outside 0..3), for tests and the queue.
    CController* GetGamepad(int32_t controller);
    CMouseController& GetMouseController() { return m_mouse; }
    // The button actions whose keys are down on the keyboard device, with or without a
    // player on the keyboard.
    uint32_t GetKeyboardDeviceActions() const;
    // Whether a controller slot stands for a remote player.
    bool IsRemote(int32_t controller) const;
    uint32_t GetQueuedPresses() const { return m_uQueuedPresses; }
    // Seconds since the mouse last moved (-1 before it ever did).
    float GetLastMouseActivity() const { return m_fCursorActivity; }

  private:
    void FollowKeyboardDevice(int32_t keyboardPlayer);
    // Single bits of m_uFlags, so a new flag must be a free power of two and fit in 8 bits.
    enum : uint8_t
    {
        kFlagRumble = 1,
        kFlagInitialized = 2,
    };
    bool BindLocal(int32_t player, int32_t controller);
    // Runs a gamepad step on one controller, or on all four for -1.
    void ForControllers(int32_t controller, void (CController::*step)());
    // Must follow the keyboard and mouse updates, because it decides on idleness from their action
    // masks.
    void UpdateCursor();
    void ShowSystemCursor(bool show);
    Gap::Display::igWin32MouseInputDevice* GetMouseDevice() const;

    // Indexed by player, holding a controller index. The value is range tested before it is used
    // as an index. The constructor writes the first values.
    int32_t m_aiPlayerController[kPlayers];
    // Indexed by controller, not by player. GetPlayerInput refuses a slot marked here.
    bool m_abRemote[kControllers] = {};
    bool m_abTaken[kControllers] = {};
    bool m_bUseFixedCount = false;
    int32_t m_iFixedCount = 4;
    bool m_bDisabled = false;
    // Set by ScheduleEnable and cleared together with m_bDisabled in Update. Disable does not
    // touch it, so an enable armed earlier still stands.
    bool m_bEnableArmed = false;
    // Owns the engine context. It is null before Initialize, after Shutdown and when creation
    // fails, so test it before use.
    Gap::igSmartPointer<Gap::Display::igInputContext> m_inputContext;
    int32_t m_iControllerCount = 0;
    int32_t m_iPrimary = -1;
    int32_t m_iSecondary = 0;
    // All four exist whatever the controller count says; Update polls only the first ones up to
    // the count.
    CController m_controllers[kControllers];
    CKeyboardController m_keyboard;
    CMouseController m_mouse;
    // Cursor state.
    int32_t m_iCursorX = -1;
    int32_t m_iCursorY = 0;
    // Engine clock time in seconds at the last mouse movement or mouse action; subtract it from
    // the current clock to get the idle time. It is -1 until the first activity.
    float m_fCursorActivity = -1.0f;
    // One bit per reason. SetCursorHidden calls the system only when the mask goes between zero
    // and non-zero, so repeating a reason changes nothing and needs no matching number of
    // releases.
    uint32_t m_uHideMask = 0;
    // Where the pointer was at the last check, so that UpdateCursor touches the system cursor on a
    // crossing and not each frame.
    bool m_bInsideWindow = false;
    uint32_t m_uInputModeBits = 0;
    uint32_t m_uQueuedPresses = 0;
    uint8_t m_uFlags = kFlagRumble;
    bool m_bSpareFlag = false;
    bool m_bOnlineMode = false;
};

// Every call returns the same object, built on the first one.
CInput& GetInput();
