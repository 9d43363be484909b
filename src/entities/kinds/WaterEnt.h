// Water: a placed box whose top face is drawn as two see-through textured layers that
// scroll against each other, rebuilt every frame by the water's geometry generator. The
// water plays ambient splashes at random points of its surface, a splash with a sound for
// an actor that drops in fast and a wake for one that moves along its bottom.
#pragma once
#include <cstdint>

#include "entities/GameEntity.h"
#include "render/ProcGeometry.h"

class CWaterEntity;
class CFileSetReadAhead;

struct ERandomSplashs
{
};

class CWaterGeometryGenerator final : public IProcGeometryGenerator
{
  public:
    // The most vertices one layer's strip may hold; the cell counts are capped to fit.
    static constexpr int32_t kMaxLayerVertices = 8192;

    void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view, bool lit) override;
    const char* GetName() const override { return "WaterEntity"; }
    void SetEntity(CWaterEntity* entity) { m_pWater = entity; }

    // The cell counts of a W x D surface at the grid size, capped as above.
    static void CellCounts(float width, float depth, float gridSize, int32_t& nx, int32_t& ny);
    // Layer opacities from the entity's alpha: a0 = a / (a + 2), a1 = a0 / (a0 + 1).
    static void LayerOpacities(float alpha, float& a0, float& a1);
    // The layer's packed colour as the builders take it: opacity in the top byte, then
    // blue, green and red.
    static uint32_t PackColour(const float (&rgb)[3], float opacity);
    // The texture drift of layer s (-1 or +1) for a scroll speed (0: the slow drift).
    static float LayerSpeed(float scroll, float s);

  private:
    CWaterEntity* m_pWater = nullptr;
};

class CWaterEntity final : public CGameEntity
{
  public:
    static CEntityFactory<CWaterEntity, CGameEntity> s_factory;
    static constexpr float kDefaultGridSize = 120.0f;
    static constexpr uint32_t kTexturePool = 12;
    static constexpr int32_t kTextures = 6;

    CWaterEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                 const SVec3& angles);
    ~CWaterEntity() override;
    // Queues for reading ahead the effect files that constructing a water entity of the
    // definition loads (its splash, wake and ambient effects, into the definition's group).
    static void QueueSpawnReads(CFileSetReadAhead& set, IEntityDef* def);

    IEntityFactory* GetFactory() const override { return &s_factory; }
    const char* GetTypeName() const override { return "waterent"; }
    void OnTouch(CEntity* toucher) override;
    bool Act(CEntity* activator, bool silent, CEntity* cause) override
    {
        return CGameEntity::Act(activator, silent, cause);
    }
    // The water's target lists reach nobody.
    void ActOn(CEntity*, CEntity*) override {}
    // The generator emits world positions: the transform is not written to the model.
    void PushModelTransform() override {}
    bool HasModel() const override;
    void SetLocalBox(const SVec3& minimum, const SVec3& maximum) override;
    virtual float GetTextureScale() const { return m_fTextureScale; }
    virtual void ScheduleSplash(float delay);

    bool SetupModel();
    void OnRandomSplash();
    void OnEvent(const ERandomSplashs&) { OnRandomSplash(); }
    using CGameEntity::OnEvent;

    // The surface box: corner, extent and height.
    float GetWidth() const { return m_localBox.m_vMax.x - m_localBox.m_vMin.x; }
    float GetDepth() const { return m_localBox.m_vMax.y - m_localBox.m_vMin.y; }
    float GetSurfaceHeight() const { return m_vOrigin.z + m_localBox.m_vMax.z; }
    float GetGridSize() const { return m_fGridSize; }
    float GetXScroll() const { return m_fXScroll; }
    float GetYScroll() const { return m_fYScroll; }
    const float (&GetColour() const)[3] { return m_afColour; }
    uint32_t GetSplashEffect() const { return m_uSplashEffect; }
    uint32_t GetWakeEffect() const { return m_uWakeEffect; }
    uint32_t GetAmbientEffect() const { return m_uAmbientEffect; }
    uint32_t GetTexture(int32_t layer) const
    {
        return layer >= 0 && layer < kTextures ? m_auTextures[layer] : 0;
    }
    bool IsSplashScheduled() const { return (m_uStateBits & kSplashScheduled) != 0; }
    float GetSplashMin() const { return m_fSplashMin; }
    float GetSplashMax() const { return m_fSplashMax; }
    CWaterGeometryGenerator& GetGenerator() { return m_generator; }

  private:
    static constexpr uint8_t kSplashScheduled = 1u << 0;
    void ReadDefinition(IEntityDef* def);

    float m_fTextureScale;
    CWaterGeometryGenerator m_generator;
    float m_fLastWakeTime;
    int32_t m_iBlendMode;
    float m_fSplashMin;
    float m_fSplashMax;
    uint8_t m_uStateBits;
    float m_afColour[3];
    handle_str<3> m_aTextureNames[kTextures];
    uint32_t m_auTextures[kTextures];
    float m_fGridSize;
    uint32_t m_uSplashEffect;
    uint32_t m_uWakeEffect;
    uint32_t m_uAmbientEffect;
    float m_fXScroll;
    float m_fYScroll;
};
