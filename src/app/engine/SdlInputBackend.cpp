// The game controllers through SDL2: each attached controller is a pad of the input
// context, in SDL's order, with its buttons, sticks and triggers as the pad's signals.
// Controllers plugged in later join the list; one pulled out leaves its pad disconnected
// in its place, which the next controller plugged in takes.
#include <SDL.h>

#include <cstring>

#include "app/engine/InputContext.h"

namespace Gap
{
namespace Display
{
namespace
{
// Reads game controllers through SDL into the pads of the input context, and can play a script's
// pads through SDL's virtual controllers. The backend keeps one slot for each pad: enumerate fills
// the slots afresh, and poll drops controllers that went away, attaches new ones and then writes
// every pad's signals. A slot keeps its pad when its controller goes, so pads never change places
// between two calls of enumerate. The script functions at the end feed virtual controllers that
// SDL lists like real ones, so their input comes back through the same poll and the same two
// signal tables.
constexpr int32_t kMaxControllers = igNullInputBackend::kMaxPads;
// Full positive deflection, 32767, gives 1; the negative end, -32768, gives slightly less than -1,
// which poll clamps.
constexpr float kAxisScale = 1.0f / 32767.0f;

// Pad signals of the controller's buttons.
constexpr struct
{
    SDL_GameControllerButton m_button;
    // The tables are read both ways: poll goes from control to signal, igSetScriptPadSignal from
    // signal to control. Each signal therefore stands in just one row of the two tables, which
    // together cover all kSignalCount signals.
    int32_t m_signal;
} kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, igInputDevice::kSignalLeftPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, igInputDevice::kSignalLeftPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, igInputDevice::kSignalLeftPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, igInputDevice::kSignalLeftPadRight},
    {SDL_CONTROLLER_BUTTON_Y, igInputDevice::kSignalRightPadUp},
    {SDL_CONTROLLER_BUTTON_A, igInputDevice::kSignalRightPadDown},
    {SDL_CONTROLLER_BUTTON_X, igInputDevice::kSignalRightPadLeft},
    {SDL_CONTROLLER_BUTTON_B, igInputDevice::kSignalRightPadRight},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, igInputDevice::kSignalLeftTrigger1},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, igInputDevice::kSignalRightTrigger1},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, igInputDevice::kSignalLeftStickDown},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, igInputDevice::kSignalRightStickDown},
    {SDL_CONTROLLER_BUTTON_START, igInputDevice::kSignalStart},
    {SDL_CONTROLLER_BUTTON_BACK, igInputDevice::kSignalSelect},
};
// Pad signals of the controller's axes (sticks from -1 to 1, triggers from 0 to 1).
constexpr struct
{
    SDL_GameControllerAxis m_axis;
    int32_t m_signal;
} kAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, igInputDevice::kSignalLeftStickX},
    {SDL_CONTROLLER_AXIS_LEFTY, igInputDevice::kSignalLeftStickY},
    {SDL_CONTROLLER_AXIS_RIGHTX, igInputDevice::kSignalRightStickX},
    {SDL_CONTROLLER_AXIS_RIGHTY, igInputDevice::kSignalRightStickY},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, igInputDevice::kSignalLeftTrigger2},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, igInputDevice::kSignalRightTrigger2},
};

// SDL's type reduced to the hardware types the game has: a PS5 controller counts as a PS4 one, and
// types without a case of their own, the unknown one included, as an Xbox 360 pad.
igInputDevice::HardwareType KindOf(SDL_GameController* controller)
{
    switch (SDL_GameControllerGetType(controller))
    {
    case SDL_CONTROLLER_TYPE_XBOXONE:
        return igInputDevice::kPC_XboxOne_Default;
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
        return igInputDevice::kPC_PS4_Default;
    default:
        return igInputDevice::kPC_Xbox360_Default;
    }
}

class CSdlInputBackend final : public igInputBackend
{
  public:
    const char* getName() const override { return "sdl"; }

    bool open() override
    {
        // SDL counts the starts of a subsystem, so m_open keeps repeated calls down to one start,
        // which the single quit in close matches.
        if (!m_open && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        {
            Core::igReportPrintf("input: no game controllers: %s\n", SDL_GetError());
            return false;
        }
        m_open = true;
        return true;
    }

    // The controllers attached now, in SDL's order; each takes the controller index of its
    // place.
    void enumerate(igInputContext& context) override
    {
        // Slots of an earlier enumeration are dropped first, so places start at 0 again.
        closeControllers();
        const int32_t joysticks = SDL_NumJoysticks();
        // Joystick index and place can differ, since joysticks SDL has no controller mapping for
        // are skipped: with one of those at index 0, the controller at index 1 takes place 0.
        for (int32_t i = 0; i < joysticks && m_count < kMaxControllers; ++i)
            if (SDL_IsGameController(i)) attach(context, i, true);
    }

    void poll(igInputContext& context) override
    {
        SDL_GameControllerUpdate();
        for (int32_t i = 0; i < m_count; ++i)
        {
            SSlot& slot = m_slots[i];
            // Lost controllers are handled before attachNew, so a place that falls free here can
            // be taken again in the same poll.
            if (slot.m_controller && SDL_GameControllerGetAttached(slot.m_controller) != SDL_TRUE)
            {
                SDL_GameControllerClose(slot.m_controller);
                slot.m_controller = nullptr;
                slot.m_pad->_isConnected = false;
                context.onDeviceRemoved(slot.m_pad.get());
            }
        }
        attachNew(context);
        for (int32_t i = 0; i < m_count; ++i)
        {
            SSlot& slot = m_slots[i];
            // All signals start at 0 and are written for absent pads too, so a button held when
            // the controller was pulled out does not stay down.
            float signals[igInputDevice::kSignalCount] = {};
            if (slot.m_controller)
            {
                for (const auto& button : kButtons)
                    signals[button.m_signal] =
                        SDL_GameControllerGetButton(slot.m_controller, button.m_button) ? 1.0f : 0.0f;
                for (const auto& axis : kAxes)
                {
                    float value =
                        float(SDL_GameControllerGetAxis(slot.m_controller, axis.m_axis)) * kAxisScale;
                    signals[axis.m_signal] = value < -1.0f ? -1.0f : value;
                }
            }
            slot.m_pad->setCurrentSignals(signals, igInputDevice::kSignalCount);
        }
    }

    void close() override
    {
        closeControllers();
        if (m_open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_open = false;
    }

  private:
    struct SSlot
    {
        SDL_GameController* m_controller = nullptr; // null while the pad is away
        // SDL's number for this one connection. It is left standing when the controller goes, so
        // it means something only while m_controller is set.
        SDL_JoystickID m_instance = -1;
        igSmartPointer<igInputDevice> m_pad;
    };

    // Controllers plugged in since the last poll. Each comes without a controller index
    // (the platform step gives it one), in the place of a pad that went away: its own when
    // it is the same product, else the first free one, else a new place.
    void attachNew(igInputContext& context)
    {
        const int32_t joysticks = SDL_NumJoysticks();
        for (int32_t i = 0; i < joysticks; ++i)
        {
            const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
            bool known = false;
            // Devices are compared by instance and not by index, because SDL's device indices
            // shift when a joystick comes or goes.
            for (int32_t s = 0; s < m_count && !known; ++s)
                known = m_slots[s].m_controller && m_slots[s].m_instance == instance;
            if (!known && SDL_IsGameController(i)) attach(context, i, false);
        }
    }

    // Opens the joystick and gives it a slot, or closes it again when no place is left. With
    // atStart the pad's id is its place, otherwise -1.
    void attach(igInputContext& context, int32_t joystick, bool atStart)
    {
        SDL_GameController* controller = SDL_GameControllerOpen(joystick);
        if (!controller) return;
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(joystick);
        static_assert(sizeof(guid.data) == sizeof(igInputDevice::_guid));
        int32_t place = -1;
        for (int32_t s = 0; s < m_count && place < 0; ++s)
            if (!m_slots[s].m_controller &&
                memcmp(m_slots[s].m_pad->_guid, guid.data, sizeof(guid.data)) == 0)
                place = s;
        for (int32_t s = 0; s < m_count && place < 0; ++s)
            if (!m_slots[s].m_controller) place = s;
        if (place < 0 && m_count < kMaxControllers)
        {
            igSmartPointer<igInputDevice> pad = Core::instantiateFromPool<igInputDevice>(nullptr);
            // The context has to accept the pad before m_count grows, so every slot below m_count
            // has a pad, which poll uses without a check.
            if (pad && context.addDevice(pad.get()))
            {
                place = m_count++;
                m_slots[place].m_pad = pad;
            }
        }
        if (place < 0)
        {
            SDL_GameControllerClose(controller);
            return;
        }
        SSlot& slot = m_slots[place];
        slot.m_controller = controller;
        // Taken from the opened controller, this is the same instance number attachNew sees in the
        // device list; without it the controller would be attached again at each poll.
        slot.m_instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        igInputDevice& pad = *slot.m_pad;
        pad.setId(atStart ? place : -1);
        pad._hardwareType = KindOf(controller);
        // Kept on the pad after the controller goes, for the product match above. A slot taken
        // over by another product gets that product's GUID and type.
        memcpy(pad._guid, guid.data, sizeof(guid.data));
        pad._isConnected = pad._hasEverBeenConnected = true;
    }

    void closeControllers()
    {
        for (int32_t i = 0; i < m_count; ++i)
        {
            if (m_slots[i].m_controller) SDL_GameControllerClose(m_slots[i].m_controller);
            // An empty slot also lets go of the backend's reference to the pad.
            m_slots[i] = SSlot();
        }
        m_count = 0;
    }

    bool m_open = false;
    SSlot m_slots[kMaxControllers];
    int32_t m_count = 0;
};
} // namespace

igInputBackend& igGetSdlInputBackend()
{
    static CSdlInputBackend s_backend;
    return s_backend;
}

namespace
{
// The virtual controllers a script's pads play through, by pad.
SDL_Joystick* s_scriptPads[kMaxControllers] = {};
int32_t s_scriptPadCount = 0;
} // namespace

// Gives the new device's index, or a negative number on failure. SDL's controller subsystem has to
// be running already.
int32_t igAttachVirtualController(const char* name)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full set of axes and buttons, a virtual control has the same number as SDL's
    // controller enum, so igSetScriptPadSignal can pass the table entries straight on.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

bool igAttachScriptPads(int32_t count)
{
    // A second call is refused until igDetachScriptPads has run, as it would add to the pads
    // already there.
    if (count < 1 || count > kMaxControllers || s_scriptPadCount > 0) return false;
    // This start is separate from the backend's own, so the virtual controllers outlive a close of
    // the backend.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int index = igAttachVirtualController("script pad");
        SDL_Joystick* joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
        if (!joystick)
        {
            Core::igReportPrintf("input: no virtual controller for the script's pad %d: %s\n", int(i), SDL_GetError());
            // A device that was attached but could not be opened is not in s_scriptPads yet, so it
            // has to be detached here by its index.
            if (index >= 0) SDL_JoystickDetachVirtual(index);
            igDetachScriptPads();
            return false;
        }
        // The count grows with each opened pad, so a failure at the third pad detaches exactly the
        // first two.
        s_scriptPads[s_scriptPadCount++] = joystick;
    }
    return true;
}

// Sets one control of a virtual controller; the backend sees it after the SDL update in its next
// poll. False for an unknown pad or signal, or when SDL refuses.
bool igSetScriptPadSignal(int32_t pad, int32_t signal, float value)
{
    if (pad < 0 || pad >= s_scriptPadCount) return false;
    SDL_Joystick* joystick = s_scriptPads[pad];
    for (const auto& button : kButtons)
        if (button.m_signal == signal)
            return SDL_JoystickSetVirtualButton(joystick, button.m_button, value != 0.0f ? SDL_PRESSED : SDL_RELEASED) == 0;
    for (const auto& axis : kAxes)
        if (axis.m_signal == signal)
        {
            // Without the clamp a value beyond 1 would not fit the 16 bits. A stick value of 0.5
            // becomes 16383, which poll reads back as about 0.49998.
            const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
            return SDL_JoystickSetVirtualAxis(joystick, axis.m_axis, Sint16(clamped * 32767.0f)) == 0;
        }
    return false;
}

bool igHasScriptPads()
{
    return s_scriptPadCount > 0;
}

void igDetachScriptPads()
{
    for (int32_t i = 0; i < s_scriptPadCount; ++i)
    {
        // The instance has to be read before the close, after which the joystick pointer is no
        // longer valid.
        const SDL_JoystickID instance = SDL_JoystickInstanceID(s_scriptPads[i]);
        SDL_JoystickClose(s_scriptPads[i]);
        s_scriptPads[i] = nullptr;
        // Closing leaves the virtual device attached, so it is looked up by its instance and
        // detached; its index may have changed since it was attached.
        for (int d = 0; d < SDL_NumJoysticks(); ++d)
            if (SDL_JoystickGetDeviceInstanceID(d) == instance) SDL_JoystickDetachVirtual(d);
    }
    // Matches the start in igAttachScriptPads. With no pads attached nothing is quit, so a
    // repeated call does no harm to the backend's own start.
    if (s_scriptPadCount > 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_scriptPadCount = 0;
}
} // namespace Display
} // namespace Gap
