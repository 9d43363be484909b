// A playfield: one layer of the rendered frame (the zone, the automap, the HUD, the
// interface) with its draw order, whether it takes part in rendering, and the scene-graph
// group under which the models placed in it hang.
#pragma once
#include <cstdint>

class IModel;
namespace Gap::Sg
{
class igGroup;
}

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
    // The draw group is kept for the process: the engine's pools go at exit before the
    // scene does, so it is never released (and a playfield is not copied).
    CPlayfield(const CPlayfield&) = delete;
    CPlayfield& operator=(const CPlayfield&) = delete;
    bool IsEnabled() const override { return m_bEnabled; }
    void Enable() override { m_bEnabled = true; }
    void Disable() override { m_bEnabled = false; }
    int32_t GetDrawOrder() const override { return m_iDrawOrder; }
    void SetDrawOrder(int32_t drawOrder) { m_iDrawOrder = drawOrder; }

    // The group that holds the playfield's ordinary content, made on first use; null when
    // it cannot be made.
    Gap::Sg::igGroup* GetDrawGroup();
    // Hangs the model's top node under the draw group; false when it is already placed.
    bool AttachModel(IModel* model);
    // Takes the model's top node out of the group that holds it; false when it is in none.
    bool DetachModel(IModel* model);

  private:
    int32_t m_iDrawOrder;
    bool m_bEnabled = false;
    Gap::Sg::igGroup* m_pRoot = nullptr;
    Gap::Sg::igGroup* m_pDrawGroup = nullptr;
};
