// Entity visibility: once a frame, with the camera matrix, distance-culled entities near
// the camera are shown, those gone far are hidden, and far smart-capable entities are
// sent away into smart records. The entity grid's two tracked regions carry the state:
// region 0 is the near box, region 1 the same box grown by 400 units.
#pragma once
#include "entities/EntityBits.h"
#include "gap/Math.h"

class IEntityVisibility
{
  public:
    virtual ~IEntityVisibility() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void HideAll() = 0;
    virtual void Update(const Gap::Math::igMatrix44f& camera) = 0;
};

class CEntityVisibility final : public IEntityVisibility
{
  public:
    static constexpr float kAhead = 350.0f;
    static constexpr float kAroundAhead = 550.0f;
    static constexpr float kAroundCamera = 200.0f;
    static constexpr float kWideMargin = 400.0f;

    void Init() override {}
    void Shutdown() override {}
    void HideAll() override;
    void Update(const Gap::Math::igMatrix44f& camera) override;

    // The near box of a camera matrix: around the point 350 units along its third axis
    // and around the camera itself.
    static SBox NearBox(const Gap::Math::igMatrix44f& camera);
    static SBox WideBox(const SBox& nearBox);
};

IEntityVisibility* GetEntityVisibility();
