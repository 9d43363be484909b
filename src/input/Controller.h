// A player's controller: the logical actions held and pressed this frame and its axes.
#pragma once
#include <cstdint>

class IController
{
  public:
    virtual ~IController() = default;
    // Sets or clears one action bit for this frame.
    virtual void SetAction(int32_t action, bool on) = 0;
    virtual bool IsActionDown(int32_t action) const = 0;
    virtual uint32_t GetActionMask() const = 0;
    virtual float GetAxis(int32_t axis) const = 0;
    virtual int32_t GetDeviceIndex() const = 0;
};

class CController final : public IController
{
  public:
    static constexpr int32_t kAxes = 18;

    void Init(int32_t deviceIndex) { m_iDevice = deviceIndex; }
    void SetAction(int32_t action, bool on) override;
    bool IsActionDown(int32_t action) const override;
    uint32_t GetActionMask() const override { return m_uActions; }
    float GetAxis(int32_t axis) const override { return axis >= 0 && axis < kAxes ? m_afAxes[axis] : 0.0f; }
    int32_t GetDeviceIndex() const override { return m_iDevice; }

  private:
    uint32_t m_uActions = 0;
    float m_afAxes[kAxes] = {};
    int32_t m_iDevice = -1;
};
