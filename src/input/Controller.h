// One device as a controller of the 30 logical actions: a current and a previous
// action mask (bits 0..29 actions, 30 and 31 kept by every clear), 30 axes, an activity
// timer and an icon per action. The gamepad, the keyboard and the mouse implement it.
#pragma once
#include <cstdint>

namespace Gap::Display
{
class igBaseInputDevice;
}

class IController
{
  public:
    static constexpr int32_t kActions = 30;
    static constexpr int32_t kAxes = 30;
    static constexpr uint32_t kActionBits = 0x3FFFFFFFu;

    virtual ~IController() = default;
    // False when the controller never saw input; else whether it did within the seconds.
    virtual bool WasActiveWithin(float seconds) const = 0;
    // Game-clock seconds of the last update with input.
    virtual float GetTimerValue() const = 0;
    virtual void ResetActivityTimer() = 0;
    // Bits outside 0..31 are never set.
    virtual bool IsActionDown(int32_t action) const = 0;
    virtual uint32_t GetActionMask() const = 0;
    // 0.0 for an axis outside 0..29.
    virtual float GetAxis(int32_t axis) const = 0;
    // Set in the current mask and clear in the previous one; the suppression mask hides
    // actions unless this controller is the primary one.
    virtual bool WasActionPressed(int32_t action) const = 0;
    virtual uint32_t GetPressedMask() const = 0;
    virtual bool WasActionReleased(int32_t action) const = 0;
    virtual uint32_t GetReleasedMask() const = 0;
    virtual void SetAction(int32_t action, bool on) = 0;
    // On: every action bit; off: every action bit cleared, bits 30 and 31 kept.
    virtual void SetAllActions(bool on) = 0;
    // The bits read as fresh presses this frame.
    virtual void InjectPress(uint32_t bits) = 0;
    virtual void SetAxis(int32_t axis, float value) = 0;
    // Builds the action inputs from a platform's tables ("win"; any other name: none).
    virtual void LoadMapping(const char* platform) = 0;
    virtual bool SwapActions(int32_t a, int32_t b) = 0;
    virtual uint32_t GetActionIcon(int32_t action) const = 0;
    // The player the controller serves.
    virtual int32_t GetIndex() const = 0;
};

// What the three controllers share: the masks, the activity timer, the suppression
// mask and the index.
class CControllerBase : public IController
{
  public:
    bool WasActiveWithin(float seconds) const override;
    float GetTimerValue() const override { return m_fLastInput; }
    void ResetActivityTimer() override { m_bActive = false; }
    bool IsActionDown(int32_t action) const override;
    uint32_t GetActionMask() const override { return m_uCurrent; }
    bool WasActionPressed(int32_t action) const override;
    uint32_t GetPressedMask() const override;
    bool WasActionReleased(int32_t action) const override;
    uint32_t GetReleasedMask() const override;
    void SetAction(int32_t action, bool on) override;
    void SetAllActions(bool on) override;
    void InjectPress(uint32_t bits) override;
    int32_t GetIndex() const override { return m_iIndex; }

    uint32_t GetPreviousMask() const { return m_uPrevious; }
    // previous := current (nothing reads as pressed or released until a change).
    void Latch() { m_uPrevious = m_uCurrent; }
    // The reset: every action bit cleared, bits 30 and 31 kept. An action down at the reset
    // stays held, never read as pressed again, until a frame sees it up.
    void ReleaseActions();
    // The actions held through a reset and not yet seen up.
    uint32_t GetHeldThroughReset() const { return m_uHeldThroughReset; }
    // What the devices gave this controller in the frame's poll (or read for the network
    // input queue), before any value set from outside replaced it: a reset holds these too.
    void NoteDeviceMask(uint32_t mask) { m_uDeviceMask = mask & kActionBits; }
    void SetSuppressionMask(uint32_t mask) { m_uSuppression = mask; }
    uint32_t GetSuppressionMask() const { return m_uSuppression; }
    void SetIndex(int32_t index) { m_iIndex = index; }

  protected:
    // Starts a frame: previous := current (with the actions held through a reset),
    // current := 0.
    void BeginUpdate();
    // Values set from outside (the network input queue) are the state as their owner saw
    // it: no reset held here applies to them.
    void ForgetHeldThroughReset()
    {
        m_uHeldThroughReset = 0;
        m_bResetThisFrame = false;
    }
    // Exchanges two entries of a per-action table (SwapActions).
    template <class T> static void SwapAt(T* table, int32_t a, int32_t b)
    {
        const T held = table[a];
        table[a] = table[b];
        table[b] = held;
    }
    // Ends a frame: with input, the activity time and flag.
    void EndUpdate(float now);
    // The index the pressed and released masks compare with the primary controller.
    virtual int32_t GetPressIndex() const { return m_iIndex; }

    uint32_t m_uCurrent = 0;
    uint32_t m_uPrevious = 0;
    float m_fLastInput = 0.0f;
    bool m_bActive = false;
    uint32_t m_uSuppression = 0;
    int32_t m_iIndex = 0;
    uint32_t m_uHeldThroughReset = 0;
    uint32_t m_uDeviceMask = 0;
    // A reset since the last BeginUpdate: its frame has not yet read the device.
    bool m_bResetThisFrame = false;
};

// A gamepad: each action sums up to four engine signals; sticks (actions 0..3) set
// their bit beyond +-0.5, the others beyond their threshold.
class CController final : public CControllerBase
{
  public:
    static constexpr int32_t kMaxInputs = 4;
    static constexpr float kMaxRumbleSeconds = 3.0f;
    static constexpr float kMinRumbleStrength = 0.1f;

    explicit CController(int32_t index = 0) { m_iIndex = index; }

    void ResetActivityTimer() override;
    float GetAxis(int32_t axis) const override;
    void SetAxis(int32_t axis, float value) override;
    void LoadMapping(const char* platform) override;
    bool SwapActions(int32_t a, int32_t b) override;
    uint32_t GetActionIcon(int32_t action) const override;

    // The mapping alone: the mask and 30 axes the device's signals give. The last result
    // is kept with the device's signal stamp and given again while neither the signals
    // nor the mapping changed.
    void Compute(const Gap::Display::igBaseInputDevice* device, uint32_t& mask, float* axes) const;
    // A frame from a device (null: idle), and from given values.
    void UpdateFromDevice(const Gap::Display::igBaseInputDevice* device);
    void SetFromValues(uint32_t mask, const float* axes);
    // The frame of a controller fed by another device: previous := current, all clear.
    void ClearFrame();
    // The reset: the action bits released (ReleaseActions) and the axes zeroed.
    void ClearState();
    void ClearAxes();
    // Freeze saves the state the first time and clears it; thaw restores it.
    void Freeze();
    void Thaw();
    bool IsFrozen() const { return m_bFrozen; }

    // Rumble bookkeeping: no vibration reaches a device.
    void StartMotor(int32_t motor, float strength, float seconds);
    bool IsMotorRunning(int32_t motor) const { return m_abMotorRunning[motor == 1 ? 1 : 0]; }
    float GetMotorEndTime(int32_t motor) const { return m_afMotorEnd[motor == 1 ? 1 : 0]; }
    void DisarmRumble() { m_bRumbleArmed = false; }
    bool IsRumbleArmed() const { return m_bRumbleArmed; }

    float GetThreshold(int32_t action) const;
    uint32_t GetInvertMask() const { return m_uInvert; }
    int32_t GetInputCount(int32_t action) const;
    // Tests and data: an action's inputs, threshold and invert bit.
    void SetActionInputs(int32_t action, const int32_t* signals, int32_t count, float threshold, bool invert);

  protected:
    int32_t GetPressIndex() const override { return m_iIndex; }

  private:
    struct SInputs
    {
        int32_t m_aiSignal[kMaxInputs];
        int32_t m_iCount;
    };
    void FinishFrame(bool device);
    // The mapping changed: the kept result no longer holds.
    void ForgetComputed() { m_uComputedStamp = 0; }

    SInputs m_aInputs[kActions] = {};
    uint32_t m_uInvert = 0;
    float m_afThreshold[kActions] = {0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f,
                                     0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f,
                                     0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f};
    uint8_t m_auIcon[kActions] = {};
    uint32_t m_uFrozenMask = 0;
    bool m_bFrozen = false;
    float m_afAxes[kAxes] = {};
    float m_afFrozenAxes[kAxes] = {};
    float m_afMotorEnd[2] = {};
    bool m_abMotorRunning[2] = {};
    bool m_bRumbleArmed = false;
    // The signal stamp whose computed axes m_afAxes holds, unchanged since (0: none).
    uint64_t m_uAxesStamp = 0;
    // The last Compute: the device's signal stamp (0: none) and its mask and axes.
    mutable uint64_t m_uComputedStamp = 0;
    mutable uint32_t m_uComputedMask = 0;
    mutable float m_afComputedAxes[kAxes] = {};
};
