// The input system: start-up, the per-frame poll, the player map, the gamepads' state
// for other subsystems, rumble, and the Steam controller words.
#include "input/Input.h"

#include "app/DebugScreen.h"
#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/Win32Window.h"
#include "core/Clock.h"
#include "core/Text.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/InputTables.h"
#include "online/ProfileInfo.h"
#include "online/platform/SteamWrapper.h"

#include <cstring>

namespace
{
constexpr const char* kPlatform = "win";

// The "none" value -1 fails here too, so a player that passes can index m_aiPlayerController
// directly.
bool IsPlayer(int32_t player)
{
    return player >= 0 && player < CInput::kPlayers;
}

bool IsController(int32_t controller)
{
    return controller >= 0 && controller < CInput::kControllers;
}

// The player whose profile is signed in and has a controller.
bool HasLiveProfile(int32_t player)
{
    CProfileInfo& profiles = GetProfileInfo();
    return profiles.IsSignedIn(player) && profiles.HasController(player);
}
} // namespace

CInput::CInput()
{
    // The engine pools and the null devices outlive this object: made first, freed last.
    Gap::Core::igMemoryPoolContext::getCurrent();
    Gap::Display::igGetNullInputBackend();
    // The map starts as the identity: player 2 reads controller 2. The array has no initializer of
    // its own, so this loop must fill it.
    for (int32_t i = 0; i < kPlayers; ++i)
        m_aiPlayerController[i] = i;
    // The index is the player a pad serves, and Update compares it with the keyboard player.
    for (int32_t i = 0; i < kControllers; ++i)
        m_controllers[i].SetIndex(i);
}

// Defined here because the header only declares igInputContext, while releasing the smart pointer
// needs the whole type.
CInput::~CInput() = default;

CInput& GetInput()
{
    static CInput s_input;
    return s_input;
}

// Start-up and shut-down -------------------------------------------------------------

void CInput::Initialize()
{
    using namespace Gap::Display;
    // A second Initialize closes the old context before the new one replaces it.
    if (m_inputContext) m_inputContext->close();
    m_inputContext = Gap::Core::instantiateFromPool<igInputContext>(nullptr);
    if (m_inputContext)
    {
        Gap::igSmartPointer<igWin32Window> window = GetDisplay().GetWindow();
        m_inputContext->setWindow(window.get());
        m_inputContext->open();
    }
    SetControllerCount(4);
    if (m_inputContext)
    {
        // Id -1 ties the keyboard and the mouse to no controller until a player claims them.
        if (m_inputContext->getKeyboard()) m_inputContext->getKeyboard()->setId(-1);
        if (m_inputContext->getMouse()) m_inputContext->getMouse()->setId(-1);
    }
    m_mouse.SetPlayer(0);
    m_mouse.SetPressIndex(0);
    // The cursor state and its three kinds.
    m_iCursorX = -1;
    // With x at -1, a first valid position such as (0, 0) differs from the stored one and counts
    // as movement in UpdateCursor.
    m_iCursorY = 0;
    m_fCursorActivity = -1.0f;
    if (igWin32MouseInputDevice* mouse = GetMouseDevice())
    {
        for (int32_t kind = 0; kind < kCursorKindCount; ++kind)
            mouse->loadCursor(GetCursorName(kind), GetCursorFile(kind), true); // "default" replaces the arrow
        // Taken now so that UpdateCursor reacts to a later crossing of the window edge, not to the
        // starting position.
        m_bInsideWindow = mouse->isInClientArea();
    }
    BuildActionNameMap();
    char platform[64] = {};
    strcpy_Safe(platform, kPlatform, int32_t(sizeof(platform)));
    for (CController& pad : m_controllers)
        pad.LoadMapping(platform);
    m_keyboard.LoadMapping(platform);
    m_mouse.LoadMapping(platform);
    // One Update call runs before the flag goes up, so IsInitialized turns true only after the
    // mappings are loaded and the devices have been polled.
    Update(0, false, false);
    m_uFlags |= kFlagInitialized;
}

void CInput::Shutdown()
{
    // Close comes before the release. With the pointer null, Update and the queries find no
    // devices and take their empty branches.
    if (m_inputContext) m_inputContext->close();
    m_inputContext = nullptr;
    m_uFlags &= uint8_t(~kFlagInitialized);
}

Gap::Display::igInputContext* CInput::GetEngineInputManager() const
{
    return m_inputContext.get();
}

Gap::Display::igWin32MouseInputDevice* CInput::GetMouseDevice() const
{
    return m_inputContext ? m_inputContext->getMouse() : nullptr;
}

// The frame --------------------------------------------------------------------------

void CInput::Update(int32_t, bool releaseArmed, bool feedWhileDisabled)
{
    // The test comes before the disabled branch, so the frame that lifts the disable is already
    // polled in full.
    if (releaseArmed && m_bEnableArmed)
    {
        m_bDisabled = false;
        m_bEnableArmed = false;
    }
    PollSteamControllers();
    if (m_inputContext) m_inputContext->update();
    const Gap::Display::igKeyboardInputDevice* keyboard =
        m_inputContext ? m_inputContext->getKeyboard() : nullptr;
    const Gap::Display::igBaseInputDevice* mouse = GetMouseDevice();
    if (m_bDisabled)
    {
        if (!feedWhileDisabled) return;
        const int32_t player = GetKeyboardPlayer();
        if (player == -1 || !HasLiveProfile(player)) return;
        // The pad is frozen before the keyboard and the mouse feed in; GetPlayerInput thaws it
        // after reading it.
        if (CController* pad = GetGamepad(GetControllerIndex(player))) pad->Freeze();
        FollowKeyboardDevice(player);
        m_keyboard.Update(keyboard, *this);
        m_mouse.Update(mouse, *this);
        UpdateCursor();
        return;
    }
    const int32_t keyboardPlayer = GetKeyboardPlayer();
    // A pad's own update never changes how many pads there are.
    const int32_t pads = GetControllerCount();
    // Both bounds matter: the first skips slots beyond the count in use, the second keeps a larger
    // count inside m_controllers.
    for (int32_t i = 0; i < pads && i < kControllers; ++i)
    {
        CController& pad = m_controllers[i];
        // The keyboard player's pad is not read from its device. Its frame is cleared first,
        // because the keyboard and the mouse fill it further down. The -1 test keeps a pad whose
        // index is -1 from matching when nobody has the keyboard. A pad without a device is
        // cleared, so unplugging one leaves no action held.
        if (keyboardPlayer != -1 && keyboardPlayer == pad.GetIndex())
            pad.ClearFrame();
        else if (const Gap::Display::igInputDevice* device =
                     m_inputContext ? m_inputContext->findDevice(i) : nullptr)
            pad.UpdateFromDevice(device);
        else
            pad.ClearState();
    }
    FollowKeyboardDevice(keyboardPlayer);
    m_keyboard.Update(keyboard, *this);
    m_mouse.Update(mouse, *this);
    // A second pass, because the keyboard player's mask is complete only after the keyboard and
    // the mouse have run.
    for (int32_t i = 0; i < pads && i < kControllers; ++i)
        m_controllers[i].NoteDeviceMask(m_controllers[i].GetActionMask());
    UpdateCursor();
    GetMultiplayer().UpdateJoinButtons();
}

// The keyboard and the mouse stand in for the controller their device id names: when the
// players are bound anew (an online session gives this machine's player another slot), they
// go on feeding the local player of that controller, not the slot they fed before.
void CInput::FollowKeyboardDevice(int32_t keyboardPlayer)
{
    // With no keyboard player, or a remote one, the devices keep the player they had.
    if (!IsPlayer(keyboardPlayer) || !IsPlayerLocal(keyboardPlayer)) return;
    if (m_keyboard.GetPlayer() == keyboardPlayer) return;
    m_keyboard.SetPlayer(keyboardPlayer);
    m_keyboard.SetPressIndex(keyboardPlayer);
    m_mouse.SetPlayer(keyboardPlayer);
    m_mouse.SetPressIndex(keyboardPlayer);
}

void CInput::PollSteamControllers()
{
    if (!m_inputContext) return;
    CSteamWrapper& steam = GetSteamWrapper();
    const int32_t n = steam.GetControllerCount();
    // Bit b of the word is digital action kOrder[b] (-1: always 0).
    static constexpr int32_t kOrder[16] = {3, 1, 0, 2, 6, 5, 7, 8, 4, 9, -1, 14, 10, 12, 11, 13};
    int32_t j = 0;
    // The j-th Steam controller goes with the j-th device of the Steam kind, in device order.
    // Other kinds do not advance j: for kinds other, 14, other, 14, the second and fourth devices
    // get controllers 0 and 1.
    for (int32_t d = 0; d < m_inputContext->getDeviceCount() && j < n; ++d)
    {
        Gap::Display::igInputDevice* device = m_inputContext->getDevice(d);
        if (int32_t(device->_hardwareType) != kSteamPadKind) continue;
        // Each device carries its own controller's word only.
        uint32_t word = 0;
        // With actions 0 and 3 held, bits 2 and 0 are set and the word is 5.
        for (int32_t b = 0; b < 16; ++b)
            if (kOrder[b] >= 0 && steam.GetDigitalAction(j, kOrder[b])) word |= 1u << b;
        device->_steamDigitalInputs = word;
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        steam.GetAnalogAction(j, 0, values[0], values[1]);
        steam.GetAnalogAction(j, 1, values[2], values[3]);
        for (int32_t k = 0; k < 4; ++k)
            device->_steamAnalogInput[k] = values[k];
        ++j;
    }
}

void CInput::ApplyQueuedPresses()
{
    if (m_uQueuedPresses == 0) return;
    const int32_t player = GetMousePlayer();
    // Without a mouse player or a live profile the presses stay queued for a later call.
    if (player == -1 || !HasLiveProfile(player)) return;
    GetController(player)->InjectPress(m_uQueuedPresses);
    m_uQueuedPresses = 0;
}

void CInput::QueueActionPress(int32_t action)
{
    // The range test keeps the shift defined. Action 5 sets 0x20, and queueing it twice before it
    // is applied still gives one press.
    if (action >= 0 && action < 32) m_uQueuedPresses |= 1u << action;
}

// Controller state -------------------------------------------------------------------

CController* CInput::GetGamepad(int32_t controller)
{
    return IsController(controller) ? &m_controllers[controller] : nullptr;
}

void CInput::SetAllControllersValue(uint32_t mask)
{
    for (CController& pad : m_controllers)
        pad.SetSuppressionMask(mask);
}

bool CInput::GetPlayerInput(int32_t player, uint32_t& mask, float* axes)
{
    const int32_t c = GetControllerIndex(player);
    // Slots of remote players are refused, since their input does not come from a device on this
    // machine.
    if (!IsController(c) || m_abRemote[c] || !axes) return false;
    CController& pad = m_controllers[c];
    // Update has already gathered the keyboard and the mouse into this pad, so its state is copied
    // instead of being computed from a device. Thaw follows the copy, so the frozen values are
    // what the caller gets.
    if (player == GetKeyboardPlayer())
    {
        mask = pad.GetActionMask();
        for (int32_t a = 0; a < IController::kAxes; ++a)
            axes[a] = pad.GetAxis(a);
        pad.Thaw();
        pad.NoteDeviceMask(mask);
        return true;
    }
    const Gap::Display::igInputDevice* device = m_inputContext ? m_inputContext->findDevice(c) : nullptr;
    if (device)
        pad.Compute(device, mask, axes);
    else
    {
        // A missing device reads as nothing pressed, and the call still succeeds.
        mask = 0;
        for (int32_t a = 0; a < IController::kAxes; ++a)
            axes[a] = 0.0f;
    }
    pad.NoteDeviceMask(mask);
    return true;
}

void CInput::SetPlayerInput(int32_t player, uint32_t mask, const float* axes)
{
    // Unlike GetPlayerInput this takes remote slots too; a player without a controller in 0..3 is
    // ignored.
    if (CController* pad = GetGamepad(GetControllerIndex(player))) pad->SetFromValues(mask, axes);
}

void CInput::ForControllers(int32_t controller, void (CController::*step)())
{
    // -1 reaches all four pads, whatever the controller count; another index out of range does
    // nothing.
    if (controller == -1)
        for (CController& pad : m_controllers)
            (pad.*step)();
    else if (CController* pad = GetGamepad(controller))
        (pad->*step)();
}

void CInput::LatchActions(int32_t controller)
{
    ForControllers(controller, &CController::Latch);
}

void CInput::ClearAxes(int32_t controller)
{
    ForControllers(controller, &CController::ClearAxes);
}

void CInput::ResetControllers()
{
    for (CController& pad : m_controllers)
        pad.ClearState();
    m_mouse.ReleaseActions();
    m_keyboard.ReleaseActions();
    // Presses still queued would otherwise reach the game after the reset.
    m_uQueuedPresses = 0;
}

void CInput::ResetAllControllerTimers()
{
    for (int32_t p = 0; p < GetControllerCount() && p < kPlayers; ++p)
        GetController(p)->ResetActivityTimer();
}

// Rumble -----------------------------------------------------------------------------

void CInput::SetRumbleEnabled(bool on)
{
    m_uFlags = on ? uint8_t(m_uFlags | kFlagRumble) : uint8_t(m_uFlags & ~kFlagRumble);
}

void CInput::StopRumble(int32_t player)
{
    if (!IsPlayer(player)) return;
    const int32_t c = m_aiPlayerController[player];
    // The rumble flag is not tested, so motors can be stopped after rumble was switched off.
    if (c >= 0 && c < GetControllerCount() && IsController(c)) m_controllers[c].DisarmRumble();
}

void CInput::Rumble(int32_t player, int32_t motor, float strength, float seconds)
{
    // Only a positive strength is refused while rumble is off; strength 0 still goes through, so a
    // call that ends a rumble is not lost.
    if (!IsRumbleEnabled() && strength > 0.0f) return;
    if (!IsPlayer(player) || !IsPlayerLocal(player)) return;
    const int32_t c = m_aiPlayerController[player];
    if (c < 0 || c >= GetControllerCount() || !IsController(c) || !IsDevicePresent(c)) return;
    m_controllers[c].StartMotor(motor, strength, seconds);
}

// Mode bits and small queries ---------------------------------------------------------

void CInput::SetInputModeBits(uint32_t bits, bool on)
{
    m_uInputModeBits = on ? (m_uInputModeBits | bits) : (m_uInputModeBits & ~bits);
}

int32_t CInput::GetActionId(const char* name) const
{
    // The :: picks the free function; without it the method would call itself forever.
    return ::GetActionId(name);
}

void CInput::RefreshLocalDevices()
{
    for (int32_t p = 0; p < kPlayers; ++p)
        if (IsPlayerLocal(p)) (void)IsDevicePresent(m_aiPlayerController[p]);
}

void CInput::GetControllerLabel(int32_t player, char* out) const
{
    if (!out) return;
    out[0] = 0;
    const int32_t c = GetControllerIndex(player);
    if (c < 0 || c >= GetControllerCount() || !m_inputContext) return;
    const Gap::Display::igInputDevice* device = m_inputContext->findDevice(c);
    if (!device) return;
    // The label is one character, id 0 giving "1" and id 3 giving "4".
    out[0] = char('1' + device->getId());
    out[1] = 0;
}

void CInput::DumpControllers() const
{
    IDebugScreen& screen = GetDebugScreen();
    char line[64];
    float y = 0.0f;
    auto print = [&](const char* text)
    {
        screen.Print(0.0f, y, false, false, 1.0f, false, text);
        y += 16.0f;
    };
    print("mControllers");
    print("[ControllerIndex] PlayerID");
    for (int32_t i = 0; i < kControllers; ++i)
    {
        FormatToStringBuffer(line, int32_t(sizeof(line)), "controllerID %d", int(i));
        print(line);
        // This is the pad's own index; the second table shows the map from the player side, so the
        // two can be compared.
        FormatToStringBuffer(line, int32_t(sizeof(line)), "playerID %d", int(m_controllers[i].GetIndex()));
        print(line);
    }
    print("mControlMap");
    print("[PlayerID] ControllerID");
    for (int32_t p = 0; p < kPlayers; ++p)
    {
        FormatToStringBuffer(line, int32_t(sizeof(line)), "playerID %d", int(p));
        print(line);
        FormatToStringBuffer(line, int32_t(sizeof(line)), "controllerID %d", int(m_aiPlayerController[p]));
        print(line);
    }
    FormatToStringBuffer(line, int32_t(sizeof(line)), "Keyboard %p", static_cast<const void*>(&m_keyboard));
    print(line);
    FormatToStringBuffer(line, int32_t(sizeof(line)), "keyboard player %d", int(GetKeyboardPlayer()));
    print(line);
    FormatToStringBuffer(line, int32_t(sizeof(line)), "Mouse %p", static_cast<const void*>(&m_mouse));
    print(line);
    FormatToStringBuffer(line, int32_t(sizeof(line)), "mouse player %d", int(GetMousePlayer()));
    print(line);
}
