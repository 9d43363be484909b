// The interface playfields: the two interface layers, the HUD, the automap and the
// interface background. Each draws its content over or under the zone with its own four
// omni and four directional interface lights, bound into its two light caches before its
// scene draw, and shows interface frames through its interface extension.
#pragma once
#include <cstdint>

#include "render/Playfield.h"
#include "render/LightCaches.h"
#include "render/UIExtension.h"

class CUIPlayfield : public CPlayfield, public IUIExtension
{
  public:
    // The smallest attenuation a light is bound with: 1/a stays finite.
    static constexpr float kMinAttenuation = 5e-5f;
    struct SOmniRecord
    {
        float color[4] = {};
        float position[3] = {};
        float attenuation[3] = {};
        bool used = false;
    };
    struct SDirectionalRecord
    {
        float ambient[4] = {};
        float color[4] = {};
        float direction[3] = {};
        bool used = false;
    };

    explicit CUIPlayfield(int32_t capacity, int32_t unused = 0);
    ~CUIPlayfield() override;

    IUIExtension* GetUIExtension() override { return this; }
    void BeginZoneChange() override;
    Gap::Sg::igGroup* GetRenderGroup(IModel* model, bool unlit) override;
    void OnOverlayPass() override;

    // Indices outside 0 .. 3 address no record and change nothing.
    void ShowFrame(IUIFrame* frame) override;
    void HideFrame(IUIFrame* frame) override;
    int32_t GetUIOmniCount() override { return kLights; }
    void EnableUIOmni(int32_t index) override;
    void DisableUIOmni(int32_t index) override;
    void DisableAllUIOmni() override;
    void SetUIOmni(int32_t index, const float (&values)[kOmniValues]) override;
    void GetUIOmni(int32_t index, float (&values)[kOmniValues]) override;
    int32_t GetUIDirectionalCount() override { return kLights; }
    void EnableUIDirectional(int32_t index) override;
    void DisableUIDirectional(int32_t index) override;
    void DisableAllUIDirectional() override;
    void SetUIDirectional(int32_t index, const float (&values)[kDirectionalValues]) override;
    void GetUIDirectional(int32_t index, float (&values)[kDirectionalValues]) override;

    COmniLightCache& GetOmniCache() { return m_omniCache; }
    CGeneralLightCache& GetGeneralCache() { return m_generalCache; }
    Gap::Sg::igAttrSet* GetMaterialGroup() const { return m_materialGroup.get(); }
    // The group lit interface content (and shown frames) hang below.
    Gap::Sg::igAttrSet* GetLitGroup() const { return m_omniCache.GetGroup(); }

  protected:
    // The interface set-up every class starts its zone change with.
    void BeginInterfaceZoneChange();
    // View mode 4 and cull kind 1 once more (the HUD and the background set them twice).
    void RepeatInterfaceView();

  private:
    static constexpr int32_t kLights = COmniLightCache::kLights;
    void BindLights();
    SOmniRecord m_aOmni[kLights];
    SDirectionalRecord m_aDirectional[kLights];
    COmniLightCache m_omniCache;
    CGeneralLightCache m_generalCache;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_materialGroup;
};

class CHUDPlayfield final : public CUIPlayfield
{
  public:
    explicit CHUDPlayfield(int32_t capacity);
    void BeginZoneChange() override;
};

class CAutomapPlayfield final : public CUIPlayfield
{
  public:
    CAutomapPlayfield(int32_t capacity, int32_t unused);
    void BeginZoneChange() override;
};

class CUIPlayfieldBackground final : public CUIPlayfield
{
  public:
    explicit CUIPlayfieldBackground(int32_t capacity);
    void BeginZoneChange() override;
};

// A new material-mode attribute in the engine pool behind the game pool (null for an
// unknown pool id), and its twin in a given engine pool.
Gap::igSmartPointer<Gap::Sg::igMaterialModeAttr> CreateMaterialModeAttrInPool(uint32_t poolId);
Gap::igSmartPointer<Gap::Sg::igMaterialModeAttr> CreateMaterialModeAttrInPool(Gap::Core::igMemoryPool* pool);
