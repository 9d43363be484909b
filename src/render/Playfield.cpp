// The playfield base: its graph (root, three draw groups, the default camera), views,
// passes, the scene draw of a root and the drawing of collected lists.
#include "render/Playfield.h"

#include <cmath>

#include "app/Display.h"
#include "collision/EnginePools.h"
#include "core/Memory.h"
#include "gap/Particles.h"
#include "render/LitShaders.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometryBuilder.h"
#include "render/ResourceCaches.h"
#include "render/SceneLibTypes.h"
#include "render/scenelib/SorterSwitcher.h"
#include "render/scenelib/ViewFlags.h"
#include "game/options/GraphicsOptions.h"

using namespace Gap;

namespace
{
constexpr uint32_t kPlayfieldPool = 3;
constexpr float kDefaultFov = 60.0f;
constexpr float kDefaultAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kDefaultNear = 32.0f;
constexpr float kDefaultFar = 4096.0f;
// The scene-copy texture is a device texture of the size of display target 1.
constexpr int32_t kSceneCopyFormat = 7;

// Shared by all playfields: the scene-copy texture and the bloom constants, made for one
// device (the context's creation serial) and made again when the display makes another.
struct SPlayfieldStatics
{
    uint32_t m_uSerial = 0;
    // -1 means no copy texture, and DrawScene then leaves out the extra group's draw.
    int32_t m_iSceneCopy = -1;
    int32_t m_iSceneCopyWidth = 0, m_iSceneCopyHeight = 0;
    int32_t m_iBloom = -1;
    int32_t m_iAlphaModulate = -1;
};
SPlayfieldStatics g_statics;

Display::igVisualContext* Context()
{
    return GetDisplay().GetRootGroup().get();
}

Core::igMemoryPool* Pool()
{
    return GetEnginePoolOrDefault(kPlayfieldPool);
}

// Gives the constant a first value and returns its handle for later writes, or -1 without a
// context.
int32_t SetConstant(Display::igVisualContext* context, const char* name, const float value[4])
{
    if (!context) return -1;
    const int32_t handle = context->getShaderConstantHandle(name);
    context->setShaderConstantVector(handle, value);
    return handle;
}

// Declared early because MakeStatics has to call it, while the caches it resets are defined
// further down.
void ResetListDrawHandles();

// Called before each scene and list draw; the serial comparison makes repeated calls cheap. On a
// new device the whole record is cleared first, since handles and textures of the former context
// mean nothing to the new one.
void MakeStatics(Display::igVisualContext* context)
{
    if (!context || g_statics.m_uSerial == context->getCreationSerial()) return;
    g_statics = {};
    g_statics.m_uSerial = context->getCreationSerial();
    ResetListDrawHandles();
    int32_t width = 0, height = 0;
    GetDisplay().GetTargetSize(1, width, height);
    // Without a target size the copy handle stays at -1.
    if (width > 0 && height > 0)
    {
        g_statics.m_iSceneCopy = context->createTexture(width, height, kSceneCopyFormat);
        g_statics.m_iSceneCopyWidth = width;
        g_statics.m_iSceneCopyHeight = height;
    }
    const float zero[4] = {};
    g_statics.m_iBloom = SetConstant(context, "lighting.bloom", zero);
    g_statics.m_iAlphaModulate = SetConstant(context, "color.alphamodulate", zero);
}
} // namespace

// Builds the graph from the top down: states, root, draw groups, shader constants, then the
// default camera view. Each object is checked before use, so a failed allocation leaves a null
// member that the other methods test for.
CPlayfield::CPlayfield(int32_t capacity, int32_t textureFlag, int32_t) : m_iCapacity(capacity)
{
    Core::igMemoryPool* pool = Pool();
    m_root = Sg::igAttrSet::instantiateFromPool(pool);
    CreateClippingStateAttrInPool(m_rootState, kPlayfieldPool);
    if (m_rootState) m_rootState->setEnabled(true);
    m_lightingState = Sg::igLightingStateAttr::instantiateFromPool(pool);
    m_lightingState2 = Sg::igLightingStateAttr::instantiateFromPool(pool);
    m_textureOff = Sg::igTextureStateAttr::instantiateFromPool(pool);
    m_textureOn = Sg::igTextureStateAttr::instantiateFromPool(pool);
    if (m_textureOn) m_textureOn->setEnabled(true);
    m_views = CreateGraphPathListInPool(pool);
    // A playfield without procedural capacity makes no builders.
    if (capacity > 0)
        for (auto& builder : m_apBuilders)
            builder = std::make_unique<CProcGeometryBuilder>(capacity, textureFlag, 4096, 1);
    // Everything below hangs on the root, so without one the groups, the view and the shader
    // handles keep their initial values.
    if (!m_root) return;
    if (m_rootState) m_root->appendAttr(m_rootState.get());
    for (Sg::igAttrSet*& group : m_drawGroups)
    {
        group = Sg::igAttrSet::instantiateFromPool(pool);
        // The group pointer is a plain one and the root does the holding, so a group that could
        // not be attached is forgotten at once.
        if (group && !m_root->appendChild(group)) group = nullptr;
    }
    // Groups 0 and 1 carry separate lighting states, which lets ForwardToRenderList switch group 1
    // alone.
    if (m_drawGroups[0] && m_lightingState2) m_drawGroups[0]->appendAttr(m_lightingState2.get());
    if (m_drawGroups[1] && m_lightingState) m_drawGroups[1]->appendAttr(m_lightingState.get());
    // Everything below drawGroup2 draws with the videopost shader.
    SShaderPair videopost;
    if (m_drawGroups[2] &&
        GetShaderCache().GetFilePair("shaders/videopost.igb", videopost.m_vertex, videopost.m_pixel))
    {
        m_drawGroups[2]->appendAttr(videopost.m_vertex.get());
        m_drawGroups[2]->appendAttr(videopost.m_pixel.get());
    }
    // Parameter block 3: shadows off until the zone turns them on; block 4: the ambient
    // colour, which the interface playfields rewrite every frame.
    m_shadowsEnabled = Sg::igShaderConstantBool::instantiateFromPool(pool);
    m_ambientColor = Sg::igShaderConstantVector::instantiateFromPool(pool);
    const struct
    {
        int32_t block;
        Sg::igShaderConstant* constant;
        const char* name;
    } blocks[] = {{3, m_shadowsEnabled.get(), "shadows.enabled"},
                  {4, m_ambientColor.get(), "light.ambientcolor"}};
    if (m_ambientColor) m_ambientColor->setValue(kDefaultAmbient);
    // Each constant gets a parameter block of its own. An entry whose attribute, constant or name
    // fails is skipped without affecting the other.
    for (const auto& b : blocks)
    {
        igSmartPointer<Sg::igShaderParametersAttr> attr;
        CreateShaderParametersAttrInPool(attr, kPlayfieldPool);
        if (!attr || !b.constant || !b.constant->setName(b.name)) continue;
        attr->setBlock(b.block);
        if (attr->appendConstant(b.constant)) m_root->appendAttr(attr.get());
    }
    // The last registered lit variants mark where lit drawing begins.
    m_pLitVertexMarker = GetLitShaderTable().GetLastVertexVariant();
    m_pLitPixelMarker = GetLitShaderTable().GetLastPixelVariant();
    // Both markers are needed. DrawList recognises them by address and turns lit mode on when it
    // meets one; it never applies them itself.
    if (m_pLitVertexMarker && m_pLitPixelMarker)
    {
        m_root->appendAttr(m_pLitVertexMarker);
        m_root->appendAttr(m_pLitPixelMarker);
    }

    // The default view: a transform under the root with the camera below it.
    Sg::igTransform* transform = Sg::igTransform::instantiateFromPool(pool);
    igSmartPointer<Sg::igCamera> cameraMade;
    Sg::igCamera* camera = CreateCameraInPool(cameraMade, kPlayfieldPool).get();
    igSmartPointer<Sg::igGraphPath> path;
    CreateGraphPathInPool(path, kPlayfieldPool);
    if (transform && camera && path && m_views && m_root->appendChild(transform) &&
        transform->appendChild(camera))
    {
        camera->setFieldOfView(kDefaultFov);
        camera->setNearPlane(kDefaultNear);
        camera->setFarPlane(kDefaultFar);
        // The order from root to camera matters: SelectView takes the tail of the path as the
        // camera, and Prepare asks the path for the world matrix.
        path->append(m_root.get());
        path->append(transform);
        path->append(camera);
        m_views->append(path.get());
    }
    else
    {
        // Objects made but not placed are not held by anything.
        if (transform && !transform->getParent()) igSmartPointer<Sg::igTransform>{transform};
    }
    // Does nothing when the default view could not be made, because index 0 is then out of range.
    SelectView(0);

    Display::igVisualContext* context = Context();
    const float zero[4] = {};
    const float fringe[4] = {0, 0, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_iTexelSizeConstant = SetConstant(context, "texture0.texelsize", zero);
    m_iFringeConstant = SetConstant(context, "light.fringe.info", fringe);
    m_iBoundAndSideConstant = SetConstant(context, "shadow.render.boundandside", zero);
    m_iShadowViewConstant = context ? context->getShaderConstantHandle("shadow.matrix.view") : -1;
    if (context) context->setShaderConstantMatrix(m_iShadowViewConstant, identity);
    LoadShaderPair("ShadowMapRender_opaque.igb", m_shadowOpaque.m_vertex, m_shadowOpaque.m_pixel, nullptr);
    LoadShaderPair("ShadowMapRender_alphatest.igb", m_shadowAlpha.m_vertex, m_shadowAlpha.m_pixel, nullptr);
    MakeStatics(context);
}

CPlayfield::~CPlayfield()
{
    // The draw groups are plain pointers kept by the root, so they must not be used after this
    // call.
    if (m_root) m_root->removeAllChildren();
    m_extraSortedGroup = nullptr;
}

// Converts to whole nanoseconds: 1.5 becomes 1500000000. The limits lie just inside the 64-bit
// range, so the final cast is always defined. The first test is written so that NaN enters it too,
// and NaN gives 0.
void CPlayfield::SetTime(float seconds)
{
    const float nanoseconds = seconds * 1e9f;
    // A time beyond the 64-bit range (or not a number) is held at its end.
    if (!(nanoseconds > -9.2e18f))
        m_iTime = nanoseconds != nanoseconds ? 0 : INT64_MIN;
    else if (nanoseconds >= 9.2e18f)
        m_iTime = INT64_MAX;
    else
        m_iTime = int64_t(nanoseconds);
}

void CPlayfield::SetRootState(bool on)
{
    if (m_rootState) m_rootState->setEnabled(on);
}

bool CPlayfield::GetRootState() const
{
    return m_rootState && m_rootState->getEnabled();
}

// Switches the lighting state above draw group 1; group 0 keeps its own.
void CPlayfield::ForwardToRenderList(bool lighting)
{
    if (m_lightingState) m_lightingState->setEnabled(lighting);
}

// The component's kind is checked before the cast. Without an extra group, which exists only after
// BeginZoneChange has made it, such a model falls back to group 0.
Sg::igGroup* CPlayfield::GetRenderGroup(IModel* model, bool)
{
    // A procedural model placed with render kind 2 goes to the extra sorted group.
    IModelComponent* component = model ? model->GetProceduralGeometry() : nullptr;
    if (component && component->GetKind() == kCompProcGeometry &&
        static_cast<CModelProceduralGeometry*>(component)->GetPlacement() == 2 && m_extraSortedGroup)
        return m_extraSortedGroup.get();
    return m_drawGroups[0];
}

bool CPlayfield::AttachModel(IModel* model)
{
    if (!model) return false;
    Sg::igGroup* group = GetRenderGroup(model, false);
    return group && AttachModelToGroup(model, group);
}

bool CPlayfield::AttachModelUnlit(IModel* model)
{
    if (!model) return false;
    Sg::igGroup* group = GetRenderGroup(model, true);
    return group && AttachModelToGroup(model, group);
}

bool CPlayfield::AttachModelSecond(IModel* model)
{
    return model && m_drawGroups[1] && AttachModelToGroup(model, m_drawGroups[1]);
}

// Looks at the direct parent only, so a node deeper below group 1 does not count.
bool CPlayfield::IsInSecondList(const IModel* model) const
{
    Sg::igTransform* node = model ? GetModelNode(model) : nullptr;
    return node && m_drawGroups[1] && node->getParent() == m_drawGroups[1];
}

bool CPlayfield::DetachModel(IModel* model)
{
    return model && DetachModelFromGroup(model);
}

int32_t CPlayfield::GetViewCount() const
{
    return m_views ? m_views->getCount() : 0;
}

// An index out of range leaves the current view untouched. The old camera is deactivated before
// the new one is activated, so selecting the same view again ends with its camera active. A path
// whose tail is not a camera gives a view without one.
void CPlayfield::SelectView(int32_t index)
{
    if (index < 0 || index >= GetViewCount()) return;
    if (m_view.m_pCamera) m_view.m_pCamera->deactivate();
    m_view.m_iIndex = index;
    m_view.m_pPath = m_views->get(index);
    Sg::igNode* tail = m_view.m_pPath ? m_view.m_pPath->getTail() : nullptr;
    m_view.m_pCamera =
        tail && tail->isOfType(&Sg::igCamera::s_meta) ? static_cast<Sg::igCamera*>(tail) : nullptr;
    if (m_view.m_pCamera) m_view.m_pCamera->activate();
}

// Returns the index of the new view, which is not selected by this call, or -1 on failure.
int32_t CPlayfield::AddView(Sg::igGraphPath* path)
{
    if (!m_views || !m_views->append(path)) return -1;
    return m_views->getCount() - 1;
}

// The path is only compared by address after its removal from the list.
bool CPlayfield::RemoveView(const Sg::igGraphPath* path)
{
    if (!m_views || !m_views->remove(path)) return false;
    if (path == m_view.m_pPath)
    {
        // The current view went: no camera until one is selected.
        if (m_view.m_pCamera) m_view.m_pCamera->deactivate();
        m_view = SPlayfieldView{};
        return true;
    }
    // Removal shifts the later views down, so the index is looked up again: with views A, B and C
    // and C current, removing A changes the index from 2 to 1.
    for (int32_t i = 0; i < m_views->getCount(); ++i)
        if (m_views->get(i) == m_view.m_pPath) m_view.m_iIndex = i;
    return true;
}

void CPlayfield::TruncateViews(int32_t count)
{
    if (m_views) m_views->truncate(count);
}

void CPlayfield::SetCameraPair(float nearZ, float farZ)
{
    if (!m_view.m_pCamera) return;
    m_view.m_pCamera->setNearPlane(nearZ);
    m_view.m_pCamera->setFarPlane(farZ);
}

// Leaves both outputs as they were when there is no camera, so the caller should give them values
// beforehand.
void CPlayfield::GetCameraPair(float& nearZ, float& farZ) const
{
    if (!m_view.m_pCamera) return;
    nearZ = m_view.m_pCamera->getNearPlane();
    farZ = m_view.m_pCamera->getFarPlane();
}

float CPlayfield::GetCameraValue() const
{
    return m_view.m_pCamera ? m_view.m_pCamera->getFieldOfView() : 0.0f;
}

void CPlayfield::SetCameraValue(float fieldOfView)
{
    if (m_view.m_pCamera) m_view.m_pCamera->setFieldOfView(fieldOfView);
}

namespace
{
// The transform directly above the camera, or null.
Sg::igTransform* CameraTransform(const SPlayfieldView& view)
{
    Sg::igGroup* parent = view.m_pCamera ? view.m_pCamera->getParent() : nullptr;
    return parent && parent->isOfType(&Sg::igTransform::s_meta) ? static_cast<Sg::igTransform*>(parent)
                                                                : nullptr;
}
} // namespace

void CPlayfield::SetCameraMatrix(const Math::igMatrix44f& matrix)
{
    if (Sg::igTransform* transform = CameraTransform(m_view)) transform->setMatrix(matrix);
}

// The output stays unchanged when no transform lies above the camera; DrawScene sets its matrix to
// identity first for that reason.
void CPlayfield::GetCameraMatrix(Math::igMatrix44f& out) const
{
    if (Sg::igTransform* transform = CameraTransform(m_view)) out = transform->getMatrix();
}

// A cull traversal that is present has the say over the projection stored in the view.
void CPlayfield::GetProjectionMatrix(Math::igMatrix44f& out) const
{
    if (m_renderView.cullTraversal)
        out = m_renderView.cullTraversal->getProjection();
    else
        out = m_renderView.projectionMatrix;
}

void CPlayfield::SetColor(float r, float g, float b)
{
    m_fColor[0] = r;
    m_fColor[1] = g;
    m_fColor[2] = b;
}

void CPlayfield::GetColor(float& r, float& g, float& b) const
{
    r = m_fColor[0];
    g = m_fColor[1];
    b = m_fColor[2];
}

void CPlayfield::PurgeDeviceResources(const void*)
{
    if (Display::igVisualContext* context = Context()) context->releaseDeviceCopies();
}

// Makes the extra sorted group if it is wanted and not there yet, so a repeated call adds no
// second one. Selecting the view again restores the path that EndZoneChange cleared; the index was
// kept for this.
void CPlayfield::BeginZoneChange()
{
    if (m_bWantsExtraGroup && !m_extraSortedGroup && m_drawGroups[2])
    {
        CreateSorterSwitcherInPool(m_extraSortedGroup, kPlayfieldPool);
        if (m_extraSortedGroup) m_drawGroups[2]->appendChild(m_extraSortedGroup.get());
    }
    m_renderView.ResetView();
    SelectView(m_view.m_iIndex < 0 ? 0 : m_view.m_iIndex);
}

// Undoes BeginZoneChange. The group is taken out of the graph before the reference is dropped.
// Only the path of the view is cleared, so until the next selection Prepare falls back on the
// camera's own transform.
void CPlayfield::EndZoneChange()
{
    if (m_extraSortedGroup && m_drawGroups[2]) m_drawGroups[2]->removeChild(m_extraSortedGroup.get());
    m_extraSortedGroup = nullptr;
    m_renderView.ReleaseView();
    m_view.m_pPath = nullptr;
}

// Carries the selected camera over to the render view, and has to run again after the camera, the
// time or the projection kind changes. Without a camera the render view keeps its former state.
void CPlayfield::Prepare()
{
    if (!m_view.m_pCamera) return;
    Math::igMatrix44f world;
    if (m_view.m_pPath)
        m_view.m_pPath->getWorldMatrix(world, m_iTime);
    else
        GetCameraMatrix(world);
    m_renderView.SetCamera(world);
    const float nearZ = m_view.m_pCamera->getNearPlane();
    const float farZ = m_view.m_pCamera->getFarPlane();
    // Kind 0 is perspective and kind 1 orthographic with half the display size; other kinds leave
    // the projection as it is.
    if (m_iProjectionKind == 0)
        m_renderView.SetPerspective(nearZ, farZ, m_view.m_pCamera->getFieldOfView());
    else if (m_iProjectionKind == 1)
        m_renderView.SetOrthographic(GetDisplay().GetHalfWidth(), GetDisplay().GetHalfHeight(), nearZ, farZ);
    // Comes last because the planes depend on the camera and projection set above.
    m_renderView.UpdatePlanes();
}

// Runs the pass hook, then resets the sorters and clears the traversals, so what one pass gathered
// is not carried into the next.
void CPlayfield::RenderMain()
{
    OnMainPass();
    // DrawScene forces its own sorter settings, while this reset passes each list the flags and
    // state it currently has.
    for (int32_t i = 0; i < m_iDrawListCount; ++i)
        m_drawLists[i]->resetSorter(m_drawLists[i]->getSorterFlags(), m_drawLists[i]->isSorterEnabled());
    if (m_extraSortedGroup) m_extraSortedGroup->resetSorter(5, true);
    m_renderView.ClearTraversals();
}

void CPlayfield::RenderOverlay()
{
    OnOverlayPass();
    for (int32_t i = 0; i < m_iDrawListCount; ++i)
        m_drawLists[i]->resetSorter(m_drawLists[i]->getSorterFlags(), m_drawLists[i]->isSorterEnabled());
    if (m_extraSortedGroup) m_extraSortedGroup->resetSorter(5, true);
    m_renderView.ClearTraversals();
}

void CPlayfield::OnOverlayPass()
{
    DrawScene(m_root.get(), true);
}

// Empty hooks for derived playfields. DrawScene calls them around the cull result only, not around
// the registered lists or the extra group.
void CPlayfield::BeginListDraw(Display::igVisualContext*, Sg::igAttrList*) {}
void CPlayfield::EndListDraw(Display::igVisualContext*) {}

// Translates an index through the table: 3 gives 5, and an index outside 0 to 4 gives 2, the same
// as index 0.
void CPlayfield::SetViewMode(int32_t m)
{
    static constexpr int32_t kModes[5] = {2, 1, 8, 5, 12};
    m_renderView.mode = m >= 0 && m < 5 ? kModes[m] : 2;
}

// Refuses null and a full table. A group added twice is kept twice, and RemoveDrawList takes out
// its first entry.
bool CPlayfield::AppendDrawList(Tolan::SceneLib::tolanSorterSwitcher* group)
{
    if (!group || m_iDrawListCount >= kMaxDrawLists) return false;
    m_drawLists[m_iDrawListCount++] = group;
    return true;
}

bool CPlayfield::RemoveDrawList(Tolan::SceneLib::tolanSorterSwitcher* group)
{
    for (int32_t i = 0; group && i < m_iDrawListCount; ++i)
    {
        if (m_drawLists[i] != group) continue;
        // Closes the gap by shifting, because DrawScene draws the lists in the order they were
        // added.
        for (int32_t k = i + 1; k < m_iDrawListCount; ++k)
            m_drawLists[k - 1] = m_drawLists[k];
        m_drawLists[--m_iDrawListCount] = nullptr;
        return true;
    }
    return false;
}

// Takes the group out of the graph but keeps the reference, so AttachExtraGroup can put it back
// and GetRenderGroup goes on returning it.
void CPlayfield::DetachExtraGroup()
{
    if (m_extraSortedGroup && m_drawGroups[2]) m_drawGroups[2]->removeChild(m_extraSortedGroup.get());
}

void CPlayfield::AttachExtraGroup()
{
    // The parent test makes a second attach harmless.
    if (m_extraSortedGroup && m_drawGroups[2] && !m_extraSortedGroup->getParent())
        m_drawGroups[2]->appendChild(m_extraSortedGroup.get());
}

// Resets the sorters, culls the graph, then draws in three stages: the cull result, the registered
// lists, and the extra group over a copy of the picture so far. The resets must precede the cull,
// which fills the collected lists, and the extra group must come last so that its copy holds the
// other stages.
void CPlayfield::DrawScene(Sg::igNode* root, bool withBuilders)
{
    for (int32_t i = 0; i < m_iDrawListCount; ++i)
        m_drawLists[i]->resetSorter(5, true);
    if (m_extraSortedGroup) m_extraSortedGroup->resetSorter(5, true);

    // The fringe axis: the camera's up axis turned 5 degrees about its right axis.
    Math::igMatrix44f camera;
    camera.makeIdentity();
    GetCameraMatrix(camera);
    const float angle = 0.08726646f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float* right = camera.m[0];
    const float* up = camera.m[1];
    // Rodrigues' rotation of up about the right axis (taken as a unit axis).
    const float cross[3] = {right[1] * up[2] - right[2] * up[1], right[2] * up[0] - right[0] * up[2],
                            right[0] * up[1] - right[1] * up[0]};
    // Zero for perpendicular axes, so the last term normally drops out. With right (1, 0, 0) and
    // up (0, 1, 0) the cross product is (0, 0, 1) and the result about (0, 0.996, 0.087).
    const float dot = right[0] * up[0] + right[1] * up[1] + right[2] * up[2];
    for (int i = 0; i < 3; ++i)
        m_fFringe[i] = up[i] * c + cross[i] * s + right[i] * dot * (1.0f - c);
    m_fFringe[3] = 10.0f;

    // Procedural geometry reached by the cull is written into this frame's builder.
    CProcGeometryBuilder* builder = withBuilders ? m_apBuilders[m_uBuilderFrame++ & 1u].get() : nullptr;
    // Two builders take turns, the low bit of the counter choosing one, so this reset spares the
    // geometry of the previous draw that used a builder. Without procedural capacity the pointer
    // is null.
    if (builder) builder->Reset();
    // The shared builder pointer is set for the length of the cull only, so geometry reached at
    // another time does not land in this frame's builder.
    Tolan::SceneLib::SetProcGeometryBuilder(builder);
    m_renderView.Cull(root, m_iTime, builder, m_bLightingFlag);
    Tolan::SceneLib::SetProcGeometryBuilder(nullptr);
    GetDisplay().ClearDepth();
    Display::igVisualContext* context = Context();
    // Has to precede the draws, which use the bloom handles, and the test of the scene copy below.
    MakeStatics(context);
    // Each list starts opaque: what a list asks for holds within it, never what the last
    // draw of another list (or of the last frame) left applied.
    const auto startList = [context]
    {
        if (!context) return;
        context->setSwitch(Display::kSwitchBlend, false);
        context->setBlendFunction(Display::IG_GFX_BLENDING_FUNCTION_ONE, Display::IG_GFX_BLENDING_FUNCTION_ZERO);
    };
    if (Sg::igAttrList* list = m_renderView.cullResult)
    {
        BeginListDraw(context, list);
        // Another list may have left lit mode on or other programs bound, so each list starts with
        // nothing remembered.
        ResetListDrawCaches();
        startList();
        DrawList(list);
        EndListDraw(context);
    }
    for (int32_t i = 0; i < m_iDrawListCount; ++i)
    {
        ResetListDrawCaches();
        startList();
        DrawList(m_drawLists[i]->getCollected());
    }
    // The copy is taken here, after the other lists, and the group is drawn only if it succeeds,
    // since its drawables get the copy on texture unit 7.
    if (m_extraSortedGroup && g_statics.m_iSceneCopy >= 0 && context &&
        context->copyRenderTargetToTexture(g_statics.m_iSceneCopy))
    {
        // Half a texel in texture coordinates: a copy of 1280 by 720 gives about 0.00039 and
        // 0.00069.
        const float texel[4] = {0.5f / float(g_statics.m_iSceneCopyWidth),
                                0.5f / float(g_statics.m_iSceneCopyHeight), 0, 0};
        context->setShaderConstantVector(m_iTexelSizeConstant, texel);
        context->setTextureEnabled(7, true);
        context->bindTexture(7, g_statics.m_iSceneCopy);
        context->setTextureFilter(7, Display::IG_GFX_TEXTURE_FILTER_NEAREST,
                                  Display::IG_GFX_TEXTURE_FILTER_NEAREST);
        context->setTextureWrap(7, Display::IG_GFX_TEXTURE_WRAP_CLAMP, Display::IG_GFX_TEXTURE_WRAP_CLAMP);
        ResetListDrawCaches();
        startList();
        DrawList(m_extraSortedGroup->getCollected());
        // Switched off again so that later drawing does not sample the copy.
        context->setTextureEnabled(7, false);
    }
}

namespace
{
// The list drawer's caches, shared by all playfields: the variants applied last, the
// material flags and whether they changed since the constant was written.
struct SListDrawCaches
{
    const Sg::igVertexShaderBindAttr* m_pLastVertex = nullptr;
    const Sg::igPixelShaderBindAttr* m_pLastPixel = nullptr;
    bool m_bFlagA = false, m_bFlagB = false, m_bFlagC = false;
    // Starts as true so that the first lit draw writes the material constant.
    bool m_bMaterialChanged = true;
    // Negative means the handle has not been fetched for this device; the lighting handle uses -2
    // for that, which keeps it apart from a lookup result of -1.
    int32_t m_iPackedMaterials = -1;
    int32_t m_iLightingEnabled = -2;
};
SListDrawCaches g_caches;
} // namespace

namespace
{
void ResetListDrawHandles()
{
    g_caches.m_iPackedMaterials = -1;
    g_caches.m_iLightingEnabled = -2;
}

float GetConstantX(Display::igVisualContext* context, int32_t handle)
{
    float value[4] = {};
    context->getShaderConstantVector(handle, value);
    return value[0];
}

// Reads the vector and writes it back with only x changed, so y, z and w keep what others stored
// there.
void SetConstantX(Display::igVisualContext* context, int32_t handle, float x)
{
    float value[4] = {};
    context->getShaderConstantVector(handle, value);
    value[0] = x;
    context->setShaderConstantVector(handle, value);
}

// Draws a drawable of lit drawing so that it writes the bloom mask into the target's alpha
// as its blending asks, then undoes exactly what it changed.
template <class Drawable> void DrawLit(Display::igVisualContext* context, const Drawable* drawable)
{
    using namespace Display;
    // Every value a branch below may change is read first, so the end of the function can put it
    // back whichever branch ran.
    const uint32_t mask = context->getColorMask();
    const bool blend = context->getSwitch(kSwitchBlend);
    const bool separate = context->getSwitch(kSwitchSeparateAlphaBlend);
    int32_t source = 0, dest = 0, alphaSource = 0, alphaDest = 0;
    context->getBlendFunction(source, dest);
    context->getAlphaBlendFunction(alphaSource, alphaDest);
    const float bloom = GetConstantX(context, g_statics.m_iBloom);
    const float modulate = GetConstantX(context, g_statics.m_iAlphaModulate);
    // Writes the colour unblended and an alpha of 0. Blending has to be on for this, because the
    // zero factors for alpha work only then: source alpha 0.5 over target alpha 1 gives 0.
    const auto opaque = [&]
    {
        context->setSwitch(kSwitchBlend, true);
        context->setBlendFunction(IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO);
        context->setSwitch(kSwitchSeparateAlphaBlend, true);
        context->setAlphaBlendFunction(IG_GFX_BLENDING_FUNCTION_ZERO, IG_GFX_BLENDING_FUNCTION_ZERO);
    };
    // Tested first, so an alpha-tested drawable is drawn this way even if it also asks for
    // blending.
    if (context->getSwitch(kSwitchAlphaTest))
    {
        SetConstantX(context, g_statics.m_iBloom, 0.0f);
        opaque();
    }
    else if (blend && source == IG_GFX_BLENDING_FUNCTION_SRC_ALPHA &&
             dest == IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA)
    {
        context->setSwitch(kSwitchSeparateAlphaBlend, true);
        context->setAlphaBlendFunction(IG_GFX_BLENDING_FUNCTION_ZERO,
                                       IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA);
        SetConstantX(context, g_statics.m_iBloom, 0.0f);
        // Ordinary transparency leaves the mask of whatever lies behind it, since alpha is not
        // written.
        context->setColorMask(kColorMaskRgb);
    }
    else if (blend && dest != IG_GFX_BLENDING_FUNCTION_ONE)
    {
        // Other blending that does not simply add to the target also keeps the mask already there.
        SetConstantX(context, g_statics.m_iBloom, 0.0f);
        context->setColorMask(kColorMaskRgb);
    }
    else if (blend)
    {
        // The destination factor is ONE here, so the drawable adds light and takes part in the
        // bloom.
        SetConstantX(context, g_statics.m_iBloom, 1.0f);
        if (source == IG_GFX_BLENDING_FUNCTION_SRC_ALPHA)
        {
            // The blend unit no longer multiplies by source alpha; the modulate constant is set to
            // 1 in its place. The destination factor stays the same.
            SetConstantX(context, g_statics.m_iAlphaModulate, 1.0f);
            context->setBlendFunction(IG_GFX_BLENDING_FUNCTION_ONE, dest);
        }
        context->setColorMask(kColorMaskAll);
    }
    else
    {
        if (g_caches.m_iLightingEnabled == -2)
            g_caches.m_iLightingEnabled = context->findShaderConstantHandle("lighting.enabled");
        // Unblended drawables count for bloom only while lighting is on; unlit ones write 0 and so
        // clear the mask where they cover it.
        if (context->getShaderConstantBool(g_caches.m_iLightingEnabled))
            SetConstantX(context, g_statics.m_iBloom, 1.0f);
        else
        {
            SetConstantX(context, g_statics.m_iBloom, 0.0f);
            opaque();
        }
        context->setColorMask(kColorMaskAll);
    }
    drawable->draw(context);
    // Restoring all of it matters because the following attributes of the list assume the state
    // they set themselves.
    context->setColorMask(mask);
    context->setSwitch(kSwitchSeparateAlphaBlend, separate);
    context->setAlphaBlendFunction(alphaSource, alphaDest);
    SetConstantX(context, g_statics.m_iBloom, bloom);
    SetConstantX(context, g_statics.m_iAlphaModulate, modulate);
    context->setSwitch(kSwitchBlend, blend);
    context->setBlendFunction(source, dest);
}
// Draws one drawable (a scene drawable or a procedural geometry range): in lit drawing
// with the variants the feature state selects and the bloom mask its blending asks for,
// otherwise leaving the target's alpha (the bloom mask) alone.
template <class Drawable>
void DrawDrawable(Display::igVisualContext* context, const Drawable* drawable, bool litMode)
{
    if (!litMode)
    {
        const uint32_t mask = context->getColorMask();
        context->setColorMask(Display::kColorMaskRgb);
        drawable->draw(context);
        context->setColorMask(mask);
        return;
    }
    Sg::igVertexShaderBindAttr* vertex = nullptr;
    Sg::igPixelShaderBindAttr* pixel = nullptr;
    // If no variant can be selected, the programs bound before stay in use and only the constants
    // are brought up to date.
    if (GetLitShaderTable().SelectVariants(vertex, pixel))
    {
        if (vertex != g_caches.m_pLastVertex) vertex->apply(context);
        g_caches.m_pLastVertex = vertex;
        // A changed pixel program also marks the material constant for rewriting, while a changed
        // vertex program does not.
        if (pixel != g_caches.m_pLastPixel)
        {
            pixel->apply(context);
            g_caches.m_bMaterialChanged = true;
        }
        g_caches.m_pLastPixel = pixel;
    }
    if (g_caches.m_bMaterialChanged)
    {
        if (g_caches.m_iPackedMaterials < 0)
            g_caches.m_iPackedMaterials = context->getShaderConstantHandle("zephra.packedMaterials");
        // Mode 3 sets the first two flags, so with the colour state off the vector is (1, 1, 0,
        // 1); mode 1 gives (1, 0, 0, 1).
        const float packed[4] = {g_caches.m_bFlagA ? 1.0f : 0.0f, g_caches.m_bFlagB ? 1.0f : 0.0f,
                                 g_caches.m_bFlagC ? 1.0f : 0.0f, 1.0f};
        context->setShaderConstantVector(g_caches.m_iPackedMaterials, packed);
        g_caches.m_bMaterialChanged = false;
    }
    DrawLit(context, drawable);
}
} // namespace

// Forgetting the variants forces the next lit draw to bind its programs again. Material flags and
// constant handles are kept.
void CPlayfield::ResetListDrawCaches()
{
    m_bLitMode = false;
    g_caches.m_pLastVertex = nullptr;
    g_caches.m_pLastPixel = nullptr;
}

// Walks the list in order: drawables are drawn with the state gathered so far, other attributes
// change that state. Lit mode and the caches live outside the call, so a nested list inherits them
// and passes its changes back. Nesting deeper than 8 is cut off, which also ends a list that
// contains itself.
void CPlayfield::DrawList(Sg::igAttrList* list, int32_t depth)
{
    Display::igVisualContext* context = Context();
    if (!list || !context || depth > 8) return;
    MakeStatics(context);
    for (int i = 0; i < list->getCount(); ++i)
    {
        const Sg::igAttr* attr = list->get(i);
        // Procedural geometry the cull gathered draws as the scene's drawables do.
        if (attr->isOfType(&Sg::igGeometryAttr2::s_meta))
        {
            DrawDrawable(context, static_cast<const Sg::igGeometryAttr2*>(attr), m_bLitMode);
            continue;
        }
        // Particles draw with the shader their model's attributes bind, never a lit variant.
        if (attr->isOfType(&Gap::Gfx::igParticleSpritesAttr::s_meta))
        {
            DrawDrawable(context, static_cast<const Gap::Gfx::igParticleSpritesAttr*>(attr), false);
            continue;
        }
        if (attr->isOfType(&Sg::igDrawableAttr::s_meta))
        {
            DrawDrawable(context, static_cast<const Sg::igDrawableAttr*>(attr), m_bLitMode);
            continue;
        }
        if (attr->isOfType(&Sg::igMaterialModeAttr::s_meta))
        {
            // The mode is recorded here and written as a constant at the next lit draw; the
            // attribute itself is still applied at the end of the loop.
            const int32_t mode = static_cast<const Sg::igMaterialModeAttr*>(attr)->getMode();
            g_caches.m_bFlagA = mode == 1 || mode == 3;
            g_caches.m_bFlagB = mode == 2 || mode == 3;
            g_caches.m_bMaterialChanged = true;
        }
        else if (attr->isOfType(&Sg::igGlobalColorStateAttr::s_meta))
        {
            g_caches.m_bFlagC = static_cast<const Sg::igGlobalColorStateAttr*>(attr)->getEnabled();
            g_caches.m_bMaterialChanged = true;
        }
        else if (attr->isOfType(&Sg::igVertexBlendStateAttr::s_meta))
        {
            const float off[4] = {0, 0, 0, 1};
            const bool on = static_cast<const Sg::igVertexBlendStateAttr*>(attr)->getEnabled();
            // While the state is on, the shader gets the axis DrawScene worked out for this
            // camera; otherwise a zero axis.
            context->setShaderConstantVector(m_iFringeConstant, on ? m_fFringe : off);
        }
        else if (attr->isOfType(&Sg::igShaderBindAttr::s_meta))
        {
            // A marker is skipped rather than bound, because DrawDrawable chooses the real variant
            // for each drawable.
            if (attr == m_pLitVertexMarker || attr == m_pLitPixelMarker)
            {
                m_bLitMode = true;
                continue;
            }
            // Any other shader ends lit mode. The cached variant of its kind is forgotten, since
            // applying the attribute replaces that program and a later lit draw must not take it
            // as still bound.
            m_bLitMode = false;
            if (attr->isOfType(&Sg::igVertexShaderBindAttr::s_meta))
                g_caches.m_pLastVertex = nullptr;
            else
                g_caches.m_pLastPixel = nullptr;
        }
        else if (attr->isOfType(&Sg::igDisplayListAttr::s_meta))
        {
            DrawList(static_cast<const Sg::igDisplayListAttr*>(attr)->getList(), depth + 1);
            continue;
        }
        attr->apply(context);
    }
}

namespace
{
// The shadow drawer's caches: the pair and texture state applied last, the view drawn last.
struct SShadowCaches
{
    const SShaderPair* m_pPair = nullptr;
    const Sg::igTextureStateAttr* m_pTextureState = nullptr;
    const Sg::igTextureBindAttr* m_pTextureBind = nullptr;
    // -1 until a view's constants and viewport have been set in this pass.
    int32_t m_iCurrentView = -1;
};
SShadowCaches g_shadow;

// Draws each drawable once for every shadow view it belongs to. The bind and alphaTest references
// carry the texture and alpha state into nested lists and back out, just as if the lists were one.
void DrawShadowListInto(CPlayfield& playfield, Display::igVisualContext* context, Sg::igAttrList* list,
                        uint32_t viewMask, const Sg::igTextureBindAttr*& bind, bool& alphaTest, int32_t depth)
{
    const int32_t tile = GetGraphicsOptions().GetBufferSizeForQuality();
    for (int i = 0; list && depth <= 8 && i < list->getCount(); ++i)
    {
        const Sg::igAttr* attr = list->get(i);
        // The pass chooses its own programs and texture state for each drawable, so those of the
        // scene are left out.
        if (attr->isOfType(&Sg::igShaderBindAttr::s_meta) || attr->isOfType(&Sg::igTextureStateAttr::s_meta))
            continue;
        if (attr->isOfType(&Sg::igTextureBindAttr::s_meta))
        {
            // Only remembered here; it is bound later if an alpha-tested drawable needs it, as the
            // opaque case does without a texture.
            bind = static_cast<const Sg::igTextureBindAttr*>(attr);
            continue;
        }
        if (attr->isOfType(&Sg::igDisplayListAttr::s_meta))
        {
            DrawShadowListInto(playfield, context, static_cast<const Sg::igDisplayListAttr*>(attr)->getList(),
                               viewMask, bind, alphaTest, depth + 1);
            continue;
        }
        if (!attr->isOfType(&Sg::igDrawableAttr::s_meta))
        {
            if (attr->isOfType(&Sg::igAlphaStateAttr::s_meta))
                alphaTest = static_cast<const Sg::igAlphaStateAttr*>(attr)->getEnabled();
            attr->apply(context);
            continue;
        }
        // One bit per shadow view: flags 0b0110 with mask 0b0011 leave view 1 only. A drawable
        // with no bit left is skipped before any state is touched.
        uint32_t lights = Tolan::SceneLib::GetCurrentViewFlags() & viewMask;
        if (!lights) continue;
        const SShaderPair& pair = playfield.GetShadowShader(alphaTest);
        const Sg::igTextureStateAttr* state = playfield.GetTextureState(alphaTest);
        // Applied only on a change from the last drawable; the cache was cleared at the start of
        // the pass, so the first one is always applied.
        if (state && state != g_shadow.m_pTextureState) state->apply(context);
        g_shadow.m_pTextureState = state;
        if (alphaTest && bind && bind != g_shadow.m_pTextureBind)
        {
            bind->apply(context);
            g_shadow.m_pTextureBind = bind;
        }
        if (&pair != g_shadow.m_pPair)
        {
            if (pair.m_vertex) pair.m_vertex->apply(context);
            if (pair.m_pixel) pair.m_pixel->apply(context);
            g_shadow.m_pPair = &pair;
        }
        const auto* drawable = static_cast<const Sg::igDrawableAttr*>(attr);
        const int32_t current = g_shadow.m_iCurrentView;
        // The view already set up goes first, which saves writing its constants and viewport
        // again. With views 0 and 2 wanted and 2 current, view 2 is drawn at once, then view 0 is
        // set up and becomes current for the next drawable. The range test keeps the shift valid.
        if (current >= 0 && current < 32 && (lights & (1u << current)))
        {
            drawable->draw(context);
            lights &= ~(1u << current);
        }
        for (int32_t view = 0; view < CPlayfield::kShadowRecords; ++view)
        {
            if (!(lights & (1u << view))) continue;
            const SShadowRecord& record = playfield.GetShadowRecord(view);
            context->setShaderConstantVector(context->getShaderConstantHandle("shadow.render.boundandside"),
                                             record.boundAndSide);
            context->setShaderConstantMatrix(context->getShaderConstantHandle("shadow.matrix.view"),
                                             record.shadowView);
            // Each view draws into its own square tile at the position its record gives.
            GetDisplay().SetViewport(record.viewportX, record.viewportY, tile, tile, 0.0f, 1.0f);
            g_shadow.m_iCurrentView = view;
            drawable->draw(context);
        }
    }
}
} // namespace

// Fills the shadow views from a collected list. The four states changed here are saved first and
// restored after the walk.
void CPlayfield::DrawShadowList(Sg::igAttrList* list, uint32_t viewMask)
{
    Display::igVisualContext* context = Context();
    if (!list || !context) return;
    using namespace Display;
    const bool depthWrite = context->getSwitch(kSwitchDepthWrite);
    const bool blend = context->getSwitch(kSwitchBlend);
    const bool faceCull = context->getSwitch(kSwitchFaceCull);
    const uint32_t mask = context->getColorMask();
    context->setSwitch(kSwitchDepthWrite, true);
    context->setSwitch(kSwitchBlend, false);
    // No colour is written; the pass leaves depth only.
    context->setColorMask(0);
    // Both sides of each surface are drawn, so single-sided geometry is kept from either
    // direction.
    context->setSwitch(kSwitchFaceCull, false);
    // Every other pass binds its own programs and viewports between two shadow passes.
    g_shadow = SShadowCaches{};
    // No texture and no alpha test are assumed until the list names them.
    const Sg::igTextureBindAttr* bind = nullptr;
    bool alphaTest = false;
    DrawShadowListInto(*this, context, list, viewMask, bind, alphaTest, 0);
    context->setSwitch(kSwitchDepthWrite, depthWrite);
    context->setSwitch(kSwitchBlend, blend);
    context->setColorMask(mask);
    context->setSwitch(kSwitchFaceCull, faceCull);
}
