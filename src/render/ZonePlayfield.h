// The zone playfield: playfield 0 of the scene, which draws the world zone. It holds the
// zone's scene root, the zone light set with its picker and the registry of directional,
// omni and point lights, three light caches the picked lights are bound into, four render
// groups world models are sorted into, and the omni lights' shadow maps, drawn into the
// shadow atlas (display target 4) before the zone.
#pragma once
#include <cstdint>
#include <memory>

#include "render/LightCaches.h"
#include "render/Playfield.h"
#include "render/UIExtension.h"
#include "render/ZoneExtension.h"

struct SIGBInfo;
namespace Tolan::SceneLib
{
class tolanDataPumpDriver;
}
namespace Tolan::VyrnSharedODL
{
class igCollideHull;
}

class CZonePlayfield final : public CPlayfield, public IZoneExtension, public IUIExtension
{
  public:
    static constexpr int32_t kCapacity = 8192;
    static constexpr uint32_t kZoneGroup = 12;
    static constexpr int32_t kMaxShadowLights = 4;
    // Caster volume: at most the frustum's six planes and four silhouette planes.
    static constexpr int32_t kMaxCasterPlanes = 10;
    using Plane = float[4];

    explicit CZonePlayfield(int32_t capacity = kCapacity);
    ~CZonePlayfield() override;

    IZoneExtension* GetZoneExtension() override { return this; }
    IUIExtension* GetUIExtension() override { return this; }

    // The zone extension.
    bool LoadZoneScene(const char* zoneName) override;
    bool UnloadZoneScene() override;
    bool GetZoneBounds(float (&outMin)[3], float (&outMax)[3]) const override;
    Gap::Core::igObjectList* GetZoneFileLightSet() const override;
    void SetLightGroupScale(float scale) override;
    void EnableLightGroupScale(int32_t group) override;
    void DisableLightGroupScale(int32_t group) override;
    float* GetAmbient(float (&out)[4]) const override;
    void SetSceneAmbient(const float (&rgba)[4]) override;
    int32_t GetZoneDirectionalCount() const override;
    void GetZoneDirectionalLight(SZoneDirectionalLight& out, int32_t index) const override;
    void SetZoneDirectionalLight(const SZoneDirectionalLight& light, int32_t index) override;
    int32_t GetZoneOmniCount() const override;
    void GetZoneOmniLight(SZoneLight& out, int32_t index) const override;
    void SetZoneOmniLight(SZoneLight& light, int32_t index) override;
    int32_t AddDirectionalLight(const SZoneDirectionalLight& light) override;
    void RemoveDirectionalLight(int32_t id) override;
    bool SetDirectionalLight(int32_t id, const SZoneDirectionalLight& light) override;
    bool GetDirectionalLight(int32_t id, SZoneDirectionalLight& out) const override;
    int32_t AddOmniLight(const SZoneLight& light) override;
    void RemoveOmniLight(int32_t id) override;
    bool SetOmniLight(int32_t id, SZoneLight& light) override;
    bool GetOmniLight(int32_t id, SZoneLight& out) const override;
    int32_t AddPointLight(const SZoneLight& light) override;
    void RemovePointLight(int32_t id) override;
    bool SetPointLight(int32_t id, SZoneLight& light) override;
    bool GetPointLight(int32_t id, SZoneLight& out) const override;
    void SetRepickFrames(int32_t count) override;
    void ClearLights() override;
    void SetZoneFlag(bool on) override { m_bZoneFlag = on; }

    // The playfield.
    void BeginZoneChange() override;
    void EndZoneChange() override;
    void Prepare() override;
    Gap::Sg::igGroup* GetRenderGroup(IModel* model, bool unlit) override;
    void BeginListDraw(Gap::Display::igVisualContext* context, Gap::Sg::igAttrList* list) override;
    void OnMainPass() override;
    void OnOverlayPass() override;

    // Outside the interface: the loaded zone's scene record, root and collision hull (the
    // zone loader gives the world its hull from them).
    bool IsSceneLoaded() const { return m_zoneRoot.get() != nullptr; }
    const SIGBInfo* GetZoneEntry() const { return m_pZoneEntry; }
    Gap::Sg::igNode* GetZoneRoot() const { return m_zoneRoot.get(); }
    Gap::Core::igObject* GetSceneRoot() const;
    Tolan::VyrnSharedODL::igCollideHull* GetSceneHull() const;
    Gap::Sg::igNode* GetShadowCasterRoot() const { return m_shadowCasterRoot.get(); }
    Tolan::SceneLib::tolanDataPumpDriver* GetDataPumpRoot() const { return m_dataPumpRoot.get(); }
    Gap::Sg::igSwitch* GetSceneSwitch() const { return m_sceneSwitch.get(); }
    bool GetZoneFlag() const { return m_bZoneFlag; }
    bool AreShadowsEnabled() const { return m_bShadowsEnabled; }
    uint32_t GetShadowSideMask() const { return m_uShadowSideMask; }
    // Shadow views filled by the last shadow pass.
    int32_t GetShadowViewCount() const { return m_iShadowViews; }
    CLightPicker& GetLightSet() { return *m_pLightSet; }
    const CLightPicker& GetLightSet() const { return *m_pLightSet; }
    // Lights in the registry's pools.
    int32_t GetOmniLightCount() const { return m_pLightSet->GetCastPool().GetUsed(); }
    int32_t GetPointLightCount() const { return m_pLightSet->GetNoCastPool().GetUsed(); }
    COmniLightCache& GetOmniCache() { return m_omniCache; }
    CGeneralLightCache& GetGeneralCache(bool actors) { return actors ? m_generalCacheB : m_generalCacheA; }
    // The four render groups A to D (null outside a zone change's brackets).
    Tolan::SceneLib::tolanSorterSwitcher* GetRenderGroupAt(int32_t index) const
    {
        return index >= 0 && index < 4 ? m_renderGroups[index].get() : nullptr;
    }
    Gap::Sg::igAttrSet* GetUnshadowedGroupRoot() const { return m_unshadowedGroupRoot.get(); }
    // Binds the picked lights into the three caches and the ambient constant.
    void BindLights();
    // The shadow views of the picked omni lights into the base's shadow records; their
    // count. Writes the hemisphere bits of the side mask it culls.
    int32_t BuildShadowViews();

    // The interface extension. A shown frame's scene takes the zone's place in the scene
    // switch (while no zone or other frame is shown) and casts from there; hiding a frame
    // that is not the shown one leaves the shown scene alone.
    void ShowFrame(IUIFrame* frame) override;
    void HideFrame(IUIFrame* frame) override;
    // The interface lights placed on the registry (at most four omni and four directional
    // lights, by index 0..3; other indices do nothing). Omni values: colour r, g, b, a,
    // position x, y, z and three attenuation values; directional values: ambient r, g, b,
    // a, colour r, g, b, a, direction x, y, z and the kind (its 32 bits as a float's).
    // Setting a light enables it: the enable and disable slots do nothing here.
    static constexpr int32_t kMaxUILights = 4;
    int32_t GetUIOmniCount() override { return m_iUIOmniCount; }
    void EnableUIOmni(int32_t) override {}
    void DisableUIOmni(int32_t) override {}
    void DisableAllUIOmni() override;
    void SetUIOmni(int32_t index, const float (&values)[kOmniValues]) override;
    void GetUIOmni(int32_t index, float (&out)[kOmniValues]) override;
    int32_t GetUIDirectionalCount() override { return m_iUIDirectionalCount; }
    void EnableUIDirectional(int32_t) override {}
    void DisableUIDirectional(int32_t) override {}
    void DisableAllUIDirectional() override;
    void SetUIDirectional(int32_t index, const float (&values)[kDirectionalValues]) override;
    void GetUIDirectional(int32_t index, float (&out)[kDirectionalValues]) override;

    // The caster volume of a light seen through the frustum's six planes (pairs (0, 1),
    // (2, 3), (4, 5) opposite): the planes not in the outside mask, then one plane through
    // each silhouette edge and the light; its plane count.
    static int32_t BuildCasterVolume(const Plane (&planes)[6], uint32_t outsideMask, const SVec3& light,
                                     Plane (&out)[kMaxCasterPlanes]);

  private:
    void DisableCaches();
    void DropShadowCaster();
    int32_t ShadowTileSize() const;

    bool m_bZoneRootDetached = true;
    bool m_bZoneFlag = false;
    const SIGBInfo* m_pZoneEntry = nullptr;
    Gap::Core::igObjectList* m_pZoneFileLights = nullptr;
    Gap::igSmartPointer<Gap::Sg::igNode> m_zoneRoot;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_worldGroupRoot;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_unshadowedGroupRoot;
    Gap::igSmartPointer<Tolan::SceneLib::tolanSorterSwitcher> m_renderGroups[4];
    // The light set is large (three pools of descriptions): it lives beside the playfield.
    std::unique_ptr<CLightPicker> m_pLightSet;
    COmniLightCache m_omniCache;
    CGeneralLightCache m_generalCacheA;
    CGeneralLightCache m_generalCacheB;
    bool m_bShadowsEnabled = true;
    Gap::igSmartPointer<Gap::Sg::igNode> m_shadowCasterRoot;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_shadowAttrSet;
    Gap::igSmartPointer<Gap::Sg::igSwitch> m_sceneSwitch;
    Gap::igSmartPointer<Tolan::SceneLib::tolanDataPumpDriver> m_dataPumpRoot;
    bool m_bSkipDraw = false;
    int32_t m_iSkipDrawFrames = 0;
    bool m_bUsePCF = false;
    uint32_t m_uShadowSideMask = 0;
    int32_t m_iShadowViews = 0;
    // The hemispheres of the picked lights the last view build culled.
    bool m_abCulled[kMaxShadowLights][2] = {};
    int32_t m_aiUIOmniIds[kMaxUILights] = {};
    int32_t m_iUIOmniCount = 0;
    int32_t m_aiUIDirectionalIds[kMaxUILights] = {};
    int32_t m_iUIDirectionalCount = 0;
    float m_fLightGroupScale = 1.0f;
    uint32_t m_uLightGroupMask = 0;
};
