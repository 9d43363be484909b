// A playfield: one render layer of the scene (the zone, the automap, the HUD, the
// interface) with its scene-graph root and draw groups, its views (cameras), its render
// view record, its sorted draw lists and shadow view records, and the preparing, main and
// overlay passes the scene runs every frame in draw order.
#pragma once
#include <cstdint>
#include <memory>

#include "gap/ShaderParams.h"
#include "gap/Sg.h"
#include "gap/StateAttrs.h"
#include "render/RenderView.h"

class IModel;
class IZoneExtension;
class IUIExtension;
namespace Tolan::SceneLib
{
class tolanSorterSwitcher;
}

// A vertex and pixel shader program pair.
struct SShaderPair
{
    Gap::igSmartPointer<Gap::Sg::igVertexShaderBindAttr> m_vertex;
    Gap::igSmartPointer<Gap::Sg::igPixelShaderBindAttr> m_pixel;
};

// The view a playfield draws from: its index, its graph path and the camera at its end.
struct SPlayfieldView
{
    int32_t m_iIndex = -1;
    Gap::Sg::igGraphPath* m_pPath = nullptr;
    Gap::Sg::igCamera* m_pCamera = nullptr;
};

// One shadow view, filled by the zone playfield.
struct SShadowRecord
{
    static constexpr int32_t kMaxPlanes = 64;
    int32_t lightIndex = 0;
    int32_t hemisphere = 0;
    int32_t viewportX = 0, viewportY = 0;
    float boundAndSide[4] = {};
    float lightMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float shadowView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t planeCount = 0;
    float planes[kMaxPlanes][4] = {};
};

// A playfield's light: two switches, a mode and the record it lights with (two colours
// of four floats and a direction); the null backend keeps what it was given.
struct SPlayfieldLight
{
    static constexpr int32_t kRecordSize = 11;
    bool m_abSwitches[2] = {};
    int32_t m_iMode = -1;
    float m_afRecord[kRecordSize] = {};
    int32_t m_iRecords = 0;
    void SetSwitch(int32_t i, bool on)
    {
        if (i == 0 || i == 1) m_abSwitches[i] = on;
    }
    void SetMode(int32_t mode) { m_iMode = mode; }
    void SetRecord(int32_t index, const float (&record)[kRecordSize])
    {
        if (index != 0) return;
        for (int32_t i = 0; i < kRecordSize; ++i)
            m_afRecord[i] = record[i];
        ++m_iRecords;
    }
};

class IPlayfield
{
  public:
    virtual ~IPlayfield() = default;
    // The second draw list (drawn after the main one); the main list where there is none.
    virtual bool AttachModelSecond(IModel* model) { return AttachModel(model); }
    // The playfield's light object, null when it has none.
    virtual SPlayfieldLight* GetLight() { return nullptr; }
    virtual IZoneExtension* GetZoneExtension() = 0;
    virtual IUIExtension* GetUIExtension() = 0;
    virtual void SetDrawOrder(int32_t drawOrder) = 0;
    virtual int32_t GetDrawOrder() const = 0;
    virtual void SetTime(float seconds) = 0;
    virtual void ForwardToRenderList(bool lighting) = 0;
    virtual void SetValue(int32_t value) = 0;
    virtual int32_t GetValue() const = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool AttachModel(IModel* model) = 0;
    virtual bool AttachModelUnlit(IModel* model) = 0;
    virtual bool DetachModel(IModel* model) = 0;
    virtual int32_t GetViewCount() const = 0;
    virtual void SelectView(int32_t index) = 0;
    virtual void SetCameraPair(float nearZ, float farZ) = 0;
    virtual void GetCameraPair(float& nearZ, float& farZ) const = 0;
    virtual float GetCameraValue() const = 0;
    virtual void SetCameraValue(float fieldOfView) = 0;
    virtual void SetUserFlag(int32_t projectionKind) = 0;
    virtual void SetCameraMatrix(const Gap::Math::igMatrix44f& matrix) = 0;
    virtual void GetCameraMatrix(Gap::Math::igMatrix44f& out) const = 0;
    virtual void GetProjectionMatrix(Gap::Math::igMatrix44f& out) const = 0;
    virtual void SetColor(float r, float g, float b) = 0;
    virtual void GetColor(float& r, float& g, float& b) const = 0;
    virtual void PurgeDeviceResources(const void* entry) = 0;
    virtual void BeginZoneChange() = 0;
    virtual void EndZoneChange() = 0;
    virtual void RenderMain() = 0;
    virtual void RenderOverlay() = 0;
    virtual void Prepare() = 0;
};

class CProcGeometryBuilder;

class CPlayfield : public IPlayfield
{
  public:
    static constexpr int32_t kMaxDrawLists = 5;
    static constexpr int32_t kShadowRecords = 8;

    // capacity: the procedural-geometry capacity; textureFlag: the builders' texture flag.
    explicit CPlayfield(int32_t capacity = 0, int32_t textureFlag = 1, int32_t unused = 0);
    ~CPlayfield() override;
    CPlayfield(const CPlayfield&) = delete;
    CPlayfield& operator=(const CPlayfield&) = delete;

    IZoneExtension* GetZoneExtension() override { return nullptr; }
    IUIExtension* GetUIExtension() override { return nullptr; }
    void SetDrawOrder(int32_t drawOrder) override { m_iDrawOrder = drawOrder; }
    int32_t GetDrawOrder() const override { return m_iDrawOrder; }
    // Stores the time in nanoseconds (seconds x 1e9 in single precision, truncated).
    void SetTime(float seconds) override;
    int64_t GetTime() const { return m_iTime; }
    void ForwardToRenderList(bool lighting) override;
    void SetValue(int32_t value) override { m_iValue = value; }
    int32_t GetValue() const override { return m_iValue; }
    void Enable() override { m_bEnabled = true; }
    void Disable() override { m_bEnabled = false; }
    bool IsEnabled() const override { return m_bEnabled; }
    // Hangs the model's top node under its render group; false when it is not placed.
    bool AttachModel(IModel* model) override;
    bool AttachModelUnlit(IModel* model) override;
    bool AttachModelSecond(IModel* model) override;
    // True when the model hangs in the second draw list.
    bool IsInSecondList(const IModel* model) const;
    SPlayfieldLight* GetLight() override { return &m_light; }
    // Takes the model's top node out of the group that holds it; false when it is in none.
    bool DetachModel(IModel* model) override;
    int32_t GetViewCount() const override;
    // Changes nothing for an index at or above the view count; a view whose path does not
    // end at a camera leaves the playfield without a current view.
    void SelectView(int32_t index) override;
    // Adds a view (a path from the root to a camera); its index, or -1 when the list is full.
    int32_t AddView(Gap::Sg::igGraphPath* path);
    // Takes the view of the path out of the list (the current one too: no camera then);
    // false when it is none of them.
    bool RemoveView(const Gap::Sg::igGraphPath* path);
    // The root's clipping state: on unless a playfield draws unclipped (the HUD, the automap).
    void SetRootState(bool on);
    bool GetRootState() const;
    // False for a playfield made without procedural capacity.
    bool HasBuilders() const { return m_apBuilders[0] != nullptr; }
    // The flag the cull of the scene draw passes on (lit procedural geometry).
    void SetLightingFlag(bool on) { m_bLightingFlag = on; }
    bool GetLightingFlag() const { return m_bLightingFlag; }
    // Keeps the first count views.
    void TruncateViews(int32_t count);
    void SetCameraPair(float nearZ, float farZ) override;
    void GetCameraPair(float& nearZ, float& farZ) const override;
    float GetCameraValue() const override;
    void SetCameraValue(float fieldOfView) override;
    void SetUserFlag(int32_t projectionKind) override { m_iProjectionKind = projectionKind; }
    void SetCameraMatrix(const Gap::Math::igMatrix44f& matrix) override;
    void GetCameraMatrix(Gap::Math::igMatrix44f& out) const override;
    void GetProjectionMatrix(Gap::Math::igMatrix44f& out) const override;
    void SetColor(float r, float g, float b) override;
    void GetColor(float& r, float& g, float& b) const override;
    void PurgeDeviceResources(const void* entry) override;
    void BeginZoneChange() override;
    void EndZoneChange() override;
    void RenderMain() override;
    void RenderOverlay() override;
    void Prepare() override;

    // The group for a model (drawGroup0 for a plain playfield).
    virtual Gap::Sg::igGroup* GetRenderGroup(IModel* model, bool unlit);
    virtual void BeginListDraw(Gap::Display::igVisualContext* context, Gap::Sg::igAttrList* list);
    virtual void EndListDraw(Gap::Display::igVisualContext* context);
    virtual void OnMainPass() {}
    virtual void OnOverlayPass();

    // The current view, or null when there is no current camera.
    const SPlayfieldView* GetCurrentView() const { return m_view.m_pCamera ? &m_view : nullptr; }
    // Traversal mode 2, 1, 8, 5 or 12 for m = 0 .. 4 (2 for any other m).
    void SetViewMode(int32_t m);
    // Sorter groups drawn after the culled list; false when 5 are held or for null.
    bool AppendDrawList(Tolan::SceneLib::tolanSorterSwitcher* group);
    bool RemoveDrawList(Tolan::SceneLib::tolanSorterSwitcher* group);
    int32_t GetDrawListCount() const { return m_iDrawListCount; }
    void SetWantsExtraGroup(bool on) { m_bWantsExtraGroup = on; }
    void DetachExtraGroup();
    void AttachExtraGroup();
    Tolan::SceneLib::tolanSorterSwitcher* GetExtraSortedGroup() const { return m_extraSortedGroup.get(); }
    // The scene draw of a root: cull through the view record, then the lists.
    void DrawScene(Gap::Sg::igNode* root, bool withBuilders);
    // Draws a collected list in order (display lists within it in place).
    void DrawList(Gap::Sg::igAttrList* list, int32_t depth = 0);
    // Draws a collected list into the shadow views of the mask (depth only): each drawable
    // into every view its view flags and the mask share.
    void DrawShadowList(Gap::Sg::igAttrList* list, uint32_t viewMask);
    // Lit mode off, no variant remembered: the state at the start of a list.
    void ResetListDrawCaches();

    // The group that holds the playfield's ordinary content (drawGroup0).
    Gap::Sg::igGroup* GetDrawGroup() { return m_drawGroups[0]; }
    Gap::Sg::igAttrSet* GetRoot() const { return m_root.get(); }
    // The root's "shadows.enabled" (parameter block 3) and "light.ambientcolor" (block 4).
    Gap::Sg::igShaderConstantBool* GetShadowsEnabledConstant() const { return m_shadowsEnabled.get(); }
    Gap::Sg::igShaderConstantVector* GetAmbientColorConstant() const { return m_ambientColor.get(); }
    Gap::Sg::igAttrSet* GetDrawGroup(int32_t index) const
    {
        return index >= 0 && index < 3 ? m_drawGroups[index] : nullptr;
    }
    SRenderView& GetRenderView() { return m_renderView; }
    SShadowRecord& GetShadowRecord(int32_t index) { return m_shadowRecords[index & (kShadowRecords - 1)]; }
    const float* GetFringe() const { return m_fFringe; }
    // The texture state of unit 0 on (alpha-tested shadow casters) or off.
    const Gap::Sg::igTextureStateAttr* GetTextureState(bool on) const
    {
        return on ? m_textureOn.get() : m_textureOff.get();
    }
    // The shadow shader pairs of opaque and of alpha-tested casters.
    const SShaderPair& GetShadowShader(bool alphaTested) const
    {
        return alphaTested ? m_shadowAlpha : m_shadowOpaque;
    }

  protected:
    SRenderView m_renderView;

  private:
    int32_t m_iDrawOrder = 0;
    int64_t m_iTime = 0;
    int32_t m_iValue = 0;
    bool m_bEnabled = true;
    bool m_bLightingFlag = true;
    // The draw table's capacity, kept for the zone and interface playfields that size by it.
    [[maybe_unused]] int32_t m_iCapacity = 0;
    // The two procedural geometry builders, used on alternate drawn frames.
    std::unique_ptr<CProcGeometryBuilder> m_apBuilders[2];
    uint32_t m_uBuilderFrame = 0;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_root;
    Gap::Sg::igAttrSet* m_drawGroups[3] = {};
    Gap::igSmartPointer<Gap::Sg::igClippingStateAttr> m_rootState;
    Gap::igSmartPointer<Gap::Sg::igLightingStateAttr> m_lightingState;
    Gap::igSmartPointer<Gap::Sg::igLightingStateAttr> m_lightingState2;
    Gap::igSmartPointer<Gap::Sg::igTextureStateAttr> m_textureOff;
    Gap::igSmartPointer<Gap::Sg::igTextureStateAttr> m_textureOn;
    SShadowRecord m_shadowRecords[kShadowRecords];
    Tolan::SceneLib::tolanSorterSwitcher* m_drawLists[kMaxDrawLists] = {};
    int32_t m_iDrawListCount = 0;
    bool m_bWantsExtraGroup = false;
    Gap::igSmartPointer<Tolan::SceneLib::tolanSorterSwitcher> m_extraSortedGroup;
    int32_t m_iTexelSizeConstant = -1;
    int32_t m_iFringeConstant = -1;
    int32_t m_iBoundAndSideConstant = -1;
    int32_t m_iShadowViewConstant = -1;
    float m_fFringe[4] = {0, 0, 0, 1};
    SShaderPair m_shadowOpaque, m_shadowAlpha;
    Gap::igSmartPointer<Gap::Sg::igGraphPathList> m_views;
    SPlayfieldView m_view;
    SPlayfieldLight m_light;
    int32_t m_iProjectionKind = 0;
    float m_fColor[3] = {};
    bool m_bLitMode = false;
    Gap::Sg::igVertexShaderBindAttr* m_pLitVertexMarker = nullptr;
    Gap::Sg::igPixelShaderBindAttr* m_pLitPixelMarker = nullptr;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantBool> m_shadowsEnabled;
    Gap::igSmartPointer<Gap::Sg::igShaderConstantVector> m_ambientColor;
};
