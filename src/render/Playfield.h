// A playfield: one layer of the rendered frame (the zone, the automap, the HUD, the
// interface) with its draw order and whether it takes part in rendering.
#pragma once
#include <cstdint>

class IPlayfield
{
  public:
    virtual ~IPlayfield() = default;
    virtual bool IsEnabled() const = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual int32_t GetDrawOrder() const = 0;
};

class CPlayfield final : public IPlayfield
{
  public:
    explicit CPlayfield(int32_t drawOrder = 0) : m_iDrawOrder(drawOrder) {}
    bool IsEnabled() const override { return m_bEnabled; }
    void Enable() override { m_bEnabled = true; }
    void Disable() override { m_bEnabled = false; }
    int32_t GetDrawOrder() const override { return m_iDrawOrder; }

  private:
    int32_t m_iDrawOrder;
    bool m_bEnabled = false;
};
