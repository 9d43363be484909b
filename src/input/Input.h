// The input system as the application shell uses it: start-up and shut-down, the
// per-frame poll, the input-mode bits, the controllers and force feedback.
#pragma once
#include <cstdint>

#include "input/Controller.h"

class IInput
{
  public:
    virtual ~IInput() = default;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    // Polls every device and controller.
    virtual void Update(int32_t reserved, bool devices, bool controllers) = 0;
    virtual void SetInputModeBits(uint32_t bits, bool on) = 0;
    virtual uint32_t GetInputModeBits() const = 0;
    // The player who owns the mouse controller, or -1.
    virtual int32_t GetMousePlayer() const = 0;
    // A player's or controller's controller, null outside 0..3 or before Initialize.
    virtual IController* GetController(int32_t index) = 0;
    virtual int32_t GetControllerCount() const = 0;
    virtual int32_t GetPrimaryController() const = 0;
    virtual void Rumble(int32_t controller, int32_t motor, float strength, float duration) = 0;
    virtual void ApplyForceFeedback() = 0;
};

class CInput final : public IInput
{
  public:
    static constexpr int32_t kControllers = 4;

    void Initialize() override;
    void Shutdown() override { m_bInitialised = false; }
    // Polls the devices, then lets waiting players drop in by their buttons.
    void Update(int32_t reserved, bool devices, bool controllers) override;
    void SetInputModeBits(uint32_t bits, bool on) override;
    uint32_t GetInputModeBits() const override { return m_uModeBits; }
    int32_t GetMousePlayer() const override { return -1; }
    IController* GetController(int32_t index) override;
    int32_t GetControllerCount() const override { return m_bInitialised ? m_iControllerCount : 0; }
    int32_t GetPrimaryController() const override { return m_bInitialised ? m_iPrimary : -1; }
    // Rumble runs only while enabled; the last request is kept for tests.
    void Rumble(int32_t controller, int32_t motor, float strength, float duration) override
    {
        if (!m_bRumble) return;
        m_iLastRumble = controller;
        (void)motor, (void)strength, (void)duration;
        ++m_iRumbles;
    }
    void ApplyForceFeedback() override {}

    // Holds a controller's (-1: every controller's) current actions until they are
    // released, so they do not count as pressed again.
    void LatchActions(int32_t) {}

    bool IsInitialised() const { return m_bInitialised; }
    uint32_t GetPollCount() const { return m_uPolls; }

    // The primary controller (menus and the first player) and the main controller that
    // started the game (-1 none).
    void SetPrimaryController(int32_t c) { m_iPrimary = c; }
    int32_t GetSecondaryController() const { return m_iSecondary; }
    void SetSecondaryController(int32_t c) { m_iSecondary = c; }
    // Whether a controller is connected; the null devices are all connected unless a
    // test unplugs one.
    bool IsPlayerControllerActive(int32_t c) const
    {
        return m_bInitialised && c >= 0 && c < m_iControllerCount && (m_uPresent & (1u << c)) != 0;
    }
    void SetControllerPresent(int32_t c, bool on)
    {
        if (c >= 0 && c < kControllers)
            m_uPresent = on ? (m_uPresent | (1u << c)) : (m_uPresent & ~(1u << c));
    }
    // Tests: how many controllers the null devices offer (1 to 4).
    void SetControllerCount(int32_t n)
    {
        m_iControllerCount = n < 1 ? 1 : (n > kControllers ? kControllers : n);
    }
    // Controllers map to players one to one.
    int32_t GetPlayerForController(int32_t c) const { return c; }
    int32_t GetControllerIndex(int32_t player) const { return player; }
    bool IsRumbleEnabled() const { return m_bRumble; }
    void SetRumbleEnabled(bool on) { m_bRumble = on; }
    int32_t GetRumbleCount() const { return m_iRumbles; }
    int32_t GetLastRumbleController() const { return m_iLastRumble; }
    // Key bindings of a device: 30 actions x 4 slots (-1 empty; 0 outside the table).
    static constexpr int32_t kBindActions = 30;
    static constexpr int32_t kBindSlots = 4;
    int32_t GetKeyBinding(int32_t device, int32_t action, int32_t slot) const
    {
        (void)device;
        return action >= 0 && action < kBindActions && slot >= 0 && slot < kBindSlots
                   ? m_aiBindings[action][slot]
                   : 0;
    }
    void SetKeyBinding(int32_t device, int32_t action, int32_t slot, int32_t code)
    {
        (void)device;
        if (action >= 0 && action < kBindActions && slot >= 0 && slot < kBindSlots)
            m_aiBindings[action][slot] = code;
    }
    void ResetKeyBindings(uint32_t layout) { m_uLayout = layout; }
    uint32_t GetKeyboardLayout() const { return m_uLayout; }

  private:
    CController m_controllers[kControllers];
    bool m_bInitialised = false;
    uint32_t m_uModeBits = 0;
    uint32_t m_uPolls = 0;
    int32_t m_iPrimary = 0;
    int32_t m_iSecondary = -1;
    int32_t m_iControllerCount = 1;
    uint32_t m_uPresent = 0xF;
    bool m_bRumble = true;
    int32_t m_iRumbles = 0;
    int32_t m_iLastRumble = -1;
    uint32_t m_uLayout = 0;
    int32_t m_aiBindings[kBindActions][kBindSlots] = {
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
        {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
};

CInput& GetInput();
