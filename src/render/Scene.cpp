// The scene's playfields in their pool and the composition of one frame: the passes in
// draw order, the movie update and the post-process chain through the display.
#include "render/Scene.h"

#include "app/Client.h"
#include "app/Display.h"
#include "core/Memory.h"
#include "gap/Animation.h"
#include "game/camera/Camera.h"
#include "game/options/Options.h"
#include "game/session/Game.h"
#include "quib/map.h"
#include "render/Model.h"
#include "render/UIPlayfield.h"
#include "render/NodeCaches.h"
#include "render/MovieManager.h"
#include "render/ParticleCloud.h"
#include "render/ProcGeometry.h"
#include "render/ResourceCaches.h"
#include "render/ZonePlayfield.h"
#include "render/ProcGeometryBuilder.h"
#include "render/scenelib/ShaderFx.h"

using namespace Gap;

static_assert(sizeof(CPlayfield) <= CScene::kPlayfieldSlotSize, "a playfield fits its pool slot");

namespace
{
// The shader files the scene loads for itself and for the other drawing code.
constexpr const char* kShaderFiles[] = {"lit.igb",      "videopost.igb", "blit.igb",    "downsample.igb",
                                        "sepgauss.igb", "add2tex.igb",   "particle.igb"};
constexpr uint32_t kShaderGroup = 3;
constexpr uint32_t kAnimationContextGroup = 7;
constexpr float kBlurTexelY = 0.0055555557f;

struct SNamedConstant
{
    const char* m_pszName;
    float m_afValue[4];
};
// The blur's weights and offsets, set once; the others are rewritten by the passes.
constexpr SNamedConstant kConstants[] = {
    {"filter.weights0", {0.09947645f, 0.18427625f, 0.13569102f, 0.07821324f}},
    {"filter.weights1", {0.035287973f, 0.012460858f, 0.006f, 0.003f}},
    {"filter.uvofs0", {0.0f, 1.4767011f, 3.44581f, 5.415332f}},
    {"filter.uvofs1", {7.385487f, 9.356479f, 11.328485f, 13.301658f}},
    {"texture0.texelsize", {0.0f, 0.0f, 0.0f, 0.0f}},
    {"fxaa.params", {0.5f, 0.75f, 0.166f, 0.0833f}},
    {"gamma", {1.0f, 0.0f, 0.0f, 0.0f}},
};

Display::igVisualContext* Context()
{
    return GetDisplay().GetRootGroup().get();
}

void ApplyPair(Display::igVisualContext* context, const SShaderPair& pair)
{
    if (pair.m_vertex) pair.m_vertex->apply(context);
    if (pair.m_pixel) pair.m_pixel->apply(context);
}

// Binds display target t's texture to unit u with nearest filtering and the wrap mode;
// a target without a texture leaves the unit off.
bool BindTarget(Display::igVisualContext* context, int32_t target, int32_t unit, int32_t wrap)
{
    const int32_t texture = GetDisplay().GetRenderTargetTexture(target);
    if (texture < 0)
    {
        context->setTextureEnabled(unit, false);
        return false;
    }
    context->setTextureEnabled(unit, true);
    context->bindTexture(unit, texture);
    context->setTextureFilter(unit, Display::IG_GFX_TEXTURE_FILTER_NEAREST,
                              Display::IG_GFX_TEXTURE_FILTER_NEAREST);
    context->setTextureWrap(unit, wrap, wrap);
    return true;
}

void SetVector(Display::igVisualContext* context, int32_t handle, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    context->setShaderConstantVector(handle, value);
}
} // namespace

float GammaConstantFor(float option)
{
    return 0.41666666f - (option * 0.16f - 0.08f);
}

CScene::CScene()
{
    new (m_poolStorage) PlayfieldPool();
    new (m_resourceStorage) SFrameResources();
}

void CScene::SetUpFrameResources()
{
    Display::igVisualContext* context = Context();
    if (m_bResourcesSet || !context) return;
    m_bResourcesSet = true;
    // The shared particle-system pool of the particle clouds, built once.
    GetParticleSystemPool();
    Tolan::SceneLib::InitShaderFxAttrs(GetEnginePoolOrDefault(kShaderGroup));
    for (const char* file : kShaderFiles)
        GetShaderCache().Load(file, "shaders/", kShaderGroup);

    Display::igVertexArray2Helper helper;
    if (helper.begin(Display::igVertexArray::kFormatPosition | Display::igVertexArray::kFormatTexCoord0, 4))
    {
        static constexpr float kCorners[4][5] = {
            {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}};
        for (int32_t i = 0; i < 4; ++i)
        {
            helper.setPosition(i, kCorners[i][0], kCorners[i][1], kCorners[i][2]);
            helper.setTexCoord(i, kCorners[i][3], kCorners[i][4]);
        }
        Res().m_screenQuad = helper.finish();
    }
    SFrameResources& res = Res();
    LoadShaderPair("downsample.igb", res.m_downsample.m_vertex, res.m_downsample.m_pixel, nullptr);
    LoadShaderPair("sepgauss.igb", res.m_sepGauss.m_vertex, res.m_sepGauss.m_pixel, nullptr);
    LoadShaderPair("add2tex.igb", res.m_add2Tex.m_vertex, res.m_add2Tex.m_pixel, nullptr);
    for (const SNamedConstant& constant : kConstants)
        context->setShaderConstantVector(context->getShaderConstantHandle(constant.m_pszName),
                                         constant.m_afValue);
    m_iTexelSizeConstant = context->findShaderConstantHandle("texture0.texelsize");
    m_iFxaaConstant = context->findShaderConstantHandle("fxaa.params");
    m_iGammaConstant = context->findShaderConstantHandle("gamma");
}

namespace
{
// The interface playfields by kind (0 interface 4096, 1 background, 2 interface 256, 3 HUD,
// 5 automap) made in the slot; null for the zone's kind.
CPlayfield* CreateInterfacePlayfield(void* slot, int32_t kind)
{
    switch (kind)
    {
    case 0:
        return new (slot) CUIPlayfield(4096, 1);
    case 1:
        return new (slot) CUIPlayfieldBackground(1000);
    case 2:
        return new (slot) CUIPlayfield(256, 1);
    case 3:
        return new (slot) CHUDPlayfield(4099);
    case 5:
        return new (slot) CAutomapPlayfield(8192, 0);
    default:
        return nullptr;
    }
}
static_assert(sizeof(CUIPlayfield) <= CScene::kPlayfieldSlotSize,
              "an interface playfield fits its pool slot");
} // namespace

CPlayfield* CScene::CreatePlayfield(int32_t kind)
{
    void* slot = Pool().Take();
    if (!slot) return nullptr;
    static constexpr int32_t kCapacities[kPlayfieldCount] = {4096, 1000, 256, 4099, 8192, 8192};
    static_assert(sizeof(CZonePlayfield) <= kPlayfieldSlotSize, "the zone playfield fits its slot");
    CPlayfield* playfield = kind == kKinds[0]
                                ? static_cast<CPlayfield*>(new (slot) CZonePlayfield(kCapacities[kind]))
                                : CreateInterfacePlayfield(slot, kind);
    if (!playfield)
        playfield = new (slot) CPlayfield(kind >= 0 && kind < kPlayfieldCount ? kCapacities[kind] : 0, 1);
    playfield->SetValue(kind);
    playfield->BeginZoneChange();
    return playfield;
}

void CScene::Init()
{
    if (IsInitialised()) return;
    SetUpFrameResources();
    for (int32_t i = 0; i < kPlayfieldCount; ++i)
    {
        m_pPlayfields[i] = CreatePlayfield(kKinds[i]);
        if (m_pPlayfields[i]) m_pPlayfields[i]->SetDrawOrder(kDrawOrders[i]);
        if (i + 1 < kPlayfieldCount)
            if (IClient* client = GetClient()) client->RenderFrame(0);
    }
}

IPlayfield* CScene::GetPlayfield(int32_t index)
{
    return index >= 0 && index < kPlayfieldCount ? m_pPlayfields[index] : nullptr;
}

CPlayfield* CScene::GetZonePlayfield()
{
    return m_pPlayfields[0];
}

void CScene::ForwardToZone(const void* entry)
{
    // The first live slot is the zone playfield's; after Reset there is none.
    for (int32_t i = 0; i < kPlayfieldCount; ++i)
        if (IPlayfield* playfield = Pool().ObjectAt(i))
        {
            playfield->PurgeDeviceResources(entry);
            return;
        }
}

void CScene::BeginZoneChange()
{
    Gap::Sg::igEnbayaContextPool::setShared(
        Gap::Sg::igEnbayaContextPool::instantiateFromPool(GetEnginePoolOrDefault(kAnimationContextGroup)));
    for (int32_t i = 0; i < kPlayfieldCount; ++i)
        if (IPlayfield* playfield = Pool().ObjectAt(i)) playfield->BeginZoneChange();
}

void CScene::EndZoneChange()
{
    for (int32_t i = 0; i < kPlayfieldCount; ++i)
        if (IPlayfield* playfield = Pool().ObjectAt(i)) playfield->EndZoneChange();
    GetIGBInfoCache().EndZoneChange();
    Gap::Sg::igEnbayaContextPool::setShared(nullptr);
}

bool CScene::HasAnimationContextPool() const
{
    return Gap::Sg::igEnbayaContextPool::getShared() != nullptr;
}

void CScene::ClearModels()
{
    GetModelMgr().ClearAll();
    GetNodeCaches().ResetAll();
    // The unlit builders' shared geometry store is made again on next use.
    GetProcGeometryStore(false).Release();
}

void CScene::Reset()
{
    for (CPlayfield*& playfield : m_pPlayfields)
        if (playfield) Pool().Release(playfield);
    ClearModels();
    // With every model's clouds given back, the particle systems and their shared helper go.
    GetParticleSystemPool().Reset();
    Tolan::SceneLib::ReleaseShaderFxAttrs();
    GetProcGeometryStore(false).Release();
    GetIGBSharingCache().Clear();
    Gap::Sg::igEnbayaContextPool::setShared(nullptr);
    Res() = SFrameResources{};
    m_bResourcesSet = false;
}

void CScene::Render(bool)
{
    // A new recorded frame: what the playfields' culls generate below belongs to it.
    StartRecordedProcFrame();
    CDisplay& display = GetDisplay();
    display.BeginFrame();
    Display::igVisualContext* context = Context();
    igSmartPointer<Display::igWin32Window> window = display.GetWindow();
    if (window && window->hasSystemWindow() && context && Pool().GetUsedCount() > 0)
    {
        // Pooled colour and material copies and fake lights are given back, and the
        // builders' shared geometry stores start the frame at 0 handed out.
        Tolan::SceneLib::ResetShaderFxPools();
        StartProcGeometryFrame();
        FollowGameCamera();
        quib::map_vs<int, CPlayfield*, kPlayfieldCount> order;
        for (int32_t i = 0; i < kPlayfieldCount; ++i)
        {
            auto* playfield = static_cast<CPlayfield*>(Pool().ObjectAt(i));
            if (!playfield || !playfield->IsEnabled() || !playfield->GetCurrentView()) continue;
            // An equal draw order already taken keeps the lower slot's playfield.
            order.insert(playfield->GetDrawOrder(), playfield);
        }
        for (uint32_t at = order.begin(); at != quib::null_index; at = order.next(at))
            order.value(at)->Prepare();
        GetMovieManager().UpdateMovies();
        display.BeginRenderTarget(0, 1);
        for (uint32_t at = order.begin(); at != quib::null_index; at = order.next(at))
            order.value(at)->RenderMain();
        display.BeginRenderTarget(1, 1);
        for (uint32_t at = order.begin(); at != quib::null_index; at = order.next(at))
            order.value(at)->RenderOverlay();
        RunPostProcess();
        display.EndFrame();
    }
    ++m_uRenders;
    if (m_pfnPostRender) m_pfnPostRender();
}

void CScene::FollowGameCamera()
{
    // The zone playfield views the world from the game camera; the camera's eye is also
    // the point its light set picks lights around.
    CPlayfield* zone = m_pPlayfields[0];
    if (!zone || !GetGame()) return;
    CZephraCamera& camera = GetCamera();
    // The camera's matrix is its transform in the world (rows right, up, backward); the
    // playfield's projection looks along its camera's third row, so that row is turned
    // to face forward.
    Gap::Math::igMatrix44f world;
    camera.GetViewMatrix(world);
    for (float& value : world.m[2])
        value = -value;
    zone->SetCameraMatrix(world);
    const SVec3* eye = camera.GetEye();
    zone->SetColor(eye->x, eye->y, eye->z);
}

void CScene::RunPostProcess()
{
    CDisplay& display = GetDisplay();
    Display::igVisualContext* context = Context();
    // After Reset the quad and shaders are gone: nothing is drawn.
    SFrameResources& res = Res();
    if (!context || !res.m_screenQuad || !display.BeginRenderTarget(2, 0)) return;
    int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    context->getTargetSize(display.GetTargetId(1), w1, h1);
    context->getTargetSize(display.GetTargetId(2), w2, h2);
    context->getTargetSize(display.GetTargetId(0), w0, h0);
    const auto inverse = [](int32_t size) { return size > 0 ? 1.0f / float(size) : 0.0f; };

    const bool alphaTest = context->getSwitch(Display::kSwitchAlphaTest);
    const bool depthTest = context->getSwitch(Display::kSwitchDepthTest);
    const bool depthWrite = context->getSwitch(Display::kSwitchDepthWrite);
    // Blending too: a blend left on by the scene's last draw would pile each frame's glow
    // onto the last one's in the blur targets.
    const bool blend = context->getSwitch(Display::kSwitchBlend);
    context->setSwitch(Display::kSwitchAlphaTest, false);
    context->setSwitch(Display::kSwitchDepthTest, false);
    context->setSwitch(Display::kSwitchDepthWrite, false);
    context->setSwitch(Display::kSwitchBlend, false);
    context->setVertexArray(0, res.m_screenQuad.get());
    const auto drawQuad = [context] { context->drawPrimitive(Display::IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4); };

    // Downsample the scene (target 1, whose alpha holds the bloom mask) into target 2.
    SetVector(context, m_iTexelSizeConstant, inverse(w1), inverse(h1), 0, 0);
    BindTarget(context, 1, 0, Display::IG_GFX_TEXTURE_WRAP_REPEAT);
    ApplyPair(context, res.m_downsample);
    drawQuad();
    int32_t unitsOn = 1;
    if (display.BeginRenderTarget(3, 0))
    {
        // Horizontal blur into target 3.
        BindTarget(context, 2, 0, Display::IG_GFX_TEXTURE_WRAP_REPEAT);
        SetVector(context, m_iTexelSizeConstant, inverse(w2), 0, 0, 0);
        ApplyPair(context, res.m_sepGauss);
        drawQuad();
        if (display.BeginRenderTarget(2, 0))
        {
            // Vertical blur back into target 2.
            BindTarget(context, 3, 0, Display::IG_GFX_TEXTURE_WRAP_REPEAT);
            SetVector(context, m_iTexelSizeConstant, 0, kBlurTexelY, 0, 0);
            drawQuad();
            if (display.BeginRenderTarget(0, 0))
            {
                // The final pass composes the blur, the scene and target 5 into the
                // presentation rectangle, with anti-aliasing and gamma.
                display.SetViewport(display.GetViewportX(), display.GetViewportY(),
                                    display.GetViewportWidth(), display.GetViewportHeight(), 0.0f, 1.0f);
                BindTarget(context, 2, 0, Display::IG_GFX_TEXTURE_WRAP_REPEAT);
                BindTarget(context, 1, 1, Display::IG_GFX_TEXTURE_WRAP_REPEAT);
                BindTarget(context, 5, 2, Display::IG_GFX_TEXTURE_WRAP_CLAMP);
                unitsOn = 3;
                SetVector(context, m_iTexelSizeConstant, inverse(w0), inverse(h0), 0, 0);
                SetVector(context, m_iFxaaConstant, 0.5f, 0.75f, 0.166f, 0.0833f);
                SetVector(context, m_iGammaConstant, GammaConstantFor(GetOptions().GetGamma()), 0, 0, 0);
                ApplyPair(context, res.m_add2Tex);
                drawQuad();
            }
        }
    }
    context->setSwitch(Display::kSwitchAlphaTest, alphaTest);
    context->setSwitch(Display::kSwitchDepthTest, depthTest);
    context->setSwitch(Display::kSwitchDepthWrite, depthWrite);
    context->setSwitch(Display::kSwitchBlend, blend);
    for (int32_t unit = 0; unit < unitsOn; ++unit)
        context->setTextureEnabled(unit, false);
}

CScene& GetScene()
{
    static CScene s_scene;
    return s_scene;
}

CMovieManager& GetMovieManager()
{
    static CMovieManager s_movies;
    return s_movies;
}
