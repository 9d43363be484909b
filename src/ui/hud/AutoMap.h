// The explored-area grid: which 120-unit cells of the current zone the players have seen
// (82 x 82 bits, saved with the zone), and the automap's shared view state (centre, pan
// offset, rotation) that the HUD automap reads and writes.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class IAutoMap
{
  public:
    virtual ~IAutoMap() = default;
    virtual void Init() = 0;
    virtual void Close() = 0;
    virtual const uint8_t* GetExploredGrid() = 0;
    virtual void SetExploredGrid(const uint8_t* grid) = 0;
    virtual void HideAll() = 0;
    virtual bool IsAreaHidden(const SVec3& position, float radius) = 0;
    virtual bool IsPositionHidden(float x, float y) = 0;
    virtual bool IsCellHidden(int32_t x, int32_t y) = 0;
    virtual bool RevealAt(const SVec3& position, float radius) = 0;
    virtual void RevealAll() = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void Reset() = 0;
    virtual void GetOrigin(float& x, float& y) = 0;
    virtual void SetOrigin(float x, float y) = 0;
    virtual float* GetPanTime() = 0;
    virtual void SetPanTime(float t) = 0;
    virtual SVec3* GetViewCenter() = 0;
    virtual void SetViewCenter(const SVec3& centre) = 0;
    virtual SVec3* GetPanOffset() = 0;
    virtual void SetPanOffset(const SVec3& offset) = 0;
    virtual float* GetRotation() = 0;
    virtual void SetRotation(float rotation) = 0;
    virtual const uint32_t* GetValueA() = 0;
    virtual void SetValueA(const uint32_t (&pair)[2]) = 0;
    virtual const uint32_t* GetValueB() = 0;
    virtual void SetValueB(const uint32_t (&pair)[2]) = 0;
    // Moves the position by the stick (dx, dy) turned by the angle, and turns the angle.
    virtual void PanAndRotate(SVec3& position, float& angle, float dx, float dy, float turn, float dt,
                              float speed) = 0;
};

class CAutoMap final : public IAutoMap
{
  public:
    static constexpr int32_t kCells = 82;
    static constexpr float kCellSize = 120.0f;
    static constexpr int32_t kWords = (kCells * kCells + 31) / 32;
    static constexpr int32_t kGridBytes = kWords * 4;
    static constexpr uint8_t kEnabled = 1u << 0;
    // What a player's hero uncovers around itself.
    static constexpr float kHeroRevealRadius = 480.0f;

    CAutoMap();

    void Init() override;
    void Close() override { Reset(); }
    const uint8_t* GetExploredGrid() override { return reinterpret_cast<const uint8_t*>(m_auHidden); }
    void SetExploredGrid(const uint8_t* grid) override;
    void HideAll() override;
    bool IsAreaHidden(const SVec3& position, float radius) override;
    bool IsPositionHidden(float x, float y) override;
    bool IsCellHidden(int32_t x, int32_t y) override;
    bool RevealAt(const SVec3& position, float radius) override;
    void RevealAll() override;
    void SetEnabled(bool on) override;
    void Reset() override;
    void GetOrigin(float& x, float& y) override;
    void SetOrigin(float x, float y) override;
    float* GetPanTime() override { return &m_fPanTime; }
    void SetPanTime(float t) override { m_fPanTime = t; }
    SVec3* GetViewCenter() override { return &m_vViewCenter; }
    void SetViewCenter(const SVec3& centre) override { m_vViewCenter = centre; }
    SVec3* GetPanOffset() override { return &m_vPanOffset; }
    void SetPanOffset(const SVec3& offset) override { m_vPanOffset = offset; }
    float* GetRotation() override { return &m_fRotation; }
    void SetRotation(float rotation) override { m_fRotation = rotation; }
    const uint32_t* GetValueA() override { return m_auPairA; }
    void SetValueA(const uint32_t (&pair)[2]) override;
    const uint32_t* GetValueB() override { return m_auPairB; }
    void SetValueB(const uint32_t (&pair)[2]) override;
    void PanAndRotate(SVec3& position, float& angle, float dx, float dy, float turn, float dt,
                      float speed) override;

    bool IsEnabled() const { return (m_uFlags & kEnabled) != 0; }
    // Advances whenever a cell's bit may have changed, so that what is derived from the
    // grid can be kept until then.
    uint32_t GetGridRevision() const { return m_uGridRevision; }
    int16_t GetOriginCellX() const { return m_iOriginX; }
    int16_t GetOriginCellY() const { return m_iOriginY; }

  private:
    // Visits the cells of the disc walk (n on the low side, n - 1 on the high side) until
    // the visitor returns false; false when it stopped early.
    template <class F> bool WalkDisc(const SVec3& position, float radius, F&& visit);

    uint32_t m_auHidden[kWords];
    uint32_t m_uGridRevision = 0;
    int16_t m_iOriginX = 0, m_iOriginY = 0;
    uint32_t m_auPairA[2] = {}, m_auPairB[2] = {};
    SVec3 m_vViewCenter{}, m_vPanOffset{};
    float m_fRotation = 0.0f, m_fPanTime = 0.0f;
    uint8_t m_uFlags = kEnabled;
};
static_assert(CAutoMap::kGridBytes == 844, "the saved grid is 844 bytes");

CAutoMap& GetAutoMap();
// A world vector in grid units (each component / 120, minus the origin in x and y); the
// scale (1 / 120) goes to scale when given.
SVec3 WorldToAutoMapGrid(const SVec3& world, float* scale = nullptr);
