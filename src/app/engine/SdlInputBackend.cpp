// The game controllers through SDL2: each attached controller is a pad of the input
// context, in SDL's order, with its buttons, sticks and triggers as the pad's signals.
#include <SDL.h>

#include "app/engine/InputContext.h"

namespace Gap
{
namespace Display
{
namespace
{
constexpr int32_t kMaxControllers = igNullInputBackend::kMaxPads;
constexpr float kAxisScale = 1.0f / 32767.0f;

// Pad signals of the controller's buttons.
constexpr struct
{
    SDL_GameControllerButton m_button;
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
        if (!m_open && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        {
            Core::igReportPrintf("input: no game controllers: %s\n", SDL_GetError());
            return false;
        }
        m_open = true;
        return true;
    }

    void enumerate(igInputContext& context) override
    {
        closeControllers();
        const int32_t joysticks = SDL_NumJoysticks();
        for (int32_t i = 0; i < joysticks && m_count < kMaxControllers; ++i)
        {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* controller = SDL_GameControllerOpen(i);
            if (!controller) continue;
            igSmartPointer<igInputDevice> pad = Core::instantiateFromPool<igInputDevice>(nullptr);
            if (!pad)
            {
                SDL_GameControllerClose(controller);
                break;
            }
            pad->setId(m_count);
            pad->_hardwareType = KindOf(controller);
            pad->_isConnected = pad->_hasEverBeenConnected = true;
            m_controllers[m_count] = controller;
            m_pads[m_count] = pad;
            ++m_count;
            context.addDevice(pad.get());
        }
    }

    void poll(igInputContext&) override
    {
        SDL_GameControllerUpdate();
        for (int32_t i = 0; i < m_count; ++i)
        {
            igInputDevice& pad = *m_pads[i];
            pad._isConnected = SDL_GameControllerGetAttached(m_controllers[i]) == SDL_TRUE;
            float signals[igInputDevice::kSignalCount] = {};
            if (pad._isConnected)
            {
                for (const auto& button : kButtons)
                    signals[button.m_signal] = SDL_GameControllerGetButton(m_controllers[i], button.m_button) ? 1.0f : 0.0f;
                for (const auto& axis : kAxes)
                {
                    float value = float(SDL_GameControllerGetAxis(m_controllers[i], axis.m_axis)) * kAxisScale;
                    signals[axis.m_signal] = value < -1.0f ? -1.0f : value;
                }
            }
            pad.setCurrentSignals(signals, igInputDevice::kSignalCount);
        }
    }

    void close() override
    {
        closeControllers();
        if (m_open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_open = false;
    }

  private:
    void closeControllers()
    {
        for (int32_t i = 0; i < m_count; ++i)
        {
            SDL_GameControllerClose(m_controllers[i]);
            m_controllers[i] = nullptr;
            m_pads[i] = nullptr;
        }
        m_count = 0;
    }

    bool m_open = false;
    SDL_GameController* m_controllers[kMaxControllers] = {};
    igSmartPointer<igInputDevice> m_pads[kMaxControllers];
    int32_t m_count = 0;
};
} // namespace

igInputBackend& igGetSdlInputBackend()
{
    static CSdlInputBackend s_backend;
    return s_backend;
}
} // namespace Display
} // namespace Gap
