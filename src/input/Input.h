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
    void Update(int32_t, bool, bool) override { ++m_uPolls; }
    void SetInputModeBits(uint32_t bits, bool on) override;
    uint32_t GetInputModeBits() const override { return m_uModeBits; }
    int32_t GetMousePlayer() const override { return -1; }
    IController* GetController(int32_t index) override;
    int32_t GetControllerCount() const override { return m_bInitialised ? 1 : 0; }
    int32_t GetPrimaryController() const override { return m_bInitialised ? 0 : -1; }
    void Rumble(int32_t, int32_t, float, float) override {}
    void ApplyForceFeedback() override {}

    // Holds a controller's (-1: every controller's) current actions until they are
    // released, so they do not count as pressed again.
    void LatchActions(int32_t) {}

    bool IsInitialised() const { return m_bInitialised; }
    uint32_t GetPollCount() const { return m_uPolls; }

  private:
    CController m_controllers[kControllers];
    bool m_bInitialised = false;
    uint32_t m_uModeBits = 0;
    uint32_t m_uPolls = 0;
};

CInput& GetInput();
