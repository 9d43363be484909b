// The scene: the six playfields in their pool, and the composition of every frame (the
// preparing, main and overlay passes in draw order, the movie update and the post-process
// chain into the presentation surface), the zone-change brackets and the post-render
// callback.
#pragma once
#include <cstdint>
#include <new>

#include "core/HandlePool.h"
#include "gap/Sg.h"
#include "gap/Window.h"
#include "render/Playfield.h"
#include "render/scenelib/AssetLoadThread.h"

using PostRenderCallbackFn = void (*)();

class IScene
{
  public:
    virtual ~IScene() = default;
    virtual void Reset() = 0;
    virtual void ClearModels() = 0;
    virtual void Init() = 0;
    virtual IPlayfield* GetPlayfield(int32_t index) = 0;
    virtual void Render(bool full) = 0;
    virtual void SetPostRenderCallback(PostRenderCallbackFn callback) = 0;
    virtual void ForwardToZone(const void* entry) = 0;
    virtual void BeginZoneChange() = 0;
    virtual void EndZoneChange() = 0;
};

class CScene final : public IScene
{
  public:
    static constexpr int32_t kPlayfieldCount = 6;
    static constexpr size_t kPlayfieldSlotSize = 40456;
    using PlayfieldPool = CSafeResMgrI<IPlayfield, kPlayfieldCount, kPlayfieldSlotSize>;
    // Draw orders by scene index: zone, interface 256, HUD, automap, interface 4096,
    // interface background.
    static constexpr int32_t kDrawOrders[kPlayfieldCount] = {0, 300, 100, 50, 200, 150};
    static constexpr int32_t kKinds[kPlayfieldCount] = {4, 2, 3, 5, 0, 1};

    CScene();
    // The process ends without running static destructors; the pool is left as it is.
    ~CScene() override {}

    // Creates the six playfields (a keep-alive frame after each of the first five).
    void Init() override;
    // Releases the playfields, the model and node pools, the quad and the shader pairs.
    void Reset() override;
    // Empties the model manager and the node pools.
    void ClearModels() override;
    // Draws one frame (the argument is not used) and then the post-render callback.
    void Render(bool full) override;
    void SetPostRenderCallback(PostRenderCallbackFn callback) override { m_pfnPostRender = callback; }
    // The playfield at the scene index, null outside 0..5, before Init and after Reset.
    IPlayfield* GetPlayfield(int32_t index) override;
    // The zone playfield (scene index 0), null while there is none.
    CPlayfield* GetZonePlayfield();
    // Asks the zone playfield to release device copies; nothing while there is none.
    void ForwardToZone(const void* entry) override;
    // A zone's content is about to load: every live playfield sets its zone up.
    void BeginZoneChange() override;
    // The zone's content goes: every live playfield tears its zone down.
    void EndZoneChange() override;

    bool IsInitialised() const { return m_pPlayfields[0] != nullptr; }
    uint32_t GetRenderCount() const { return m_uRenders; }
    // Whether the shared animation-decoding context pool is set (between the brackets).
    bool HasAnimationContextPool() const;
    // The post-process's resources (tests read them).
    const Gap::Display::igVertexArray* GetScreenQuad() const { return Res().m_screenQuad.get(); }
    const SShaderPair& GetDownsampleShader() const { return Res().m_downsample; }

  private:
    CPlayfield* CreatePlayfield(int32_t kind);
    // Gives the zone playfield the game camera's matrix and eye (nothing without a game).
    void FollowGameCamera();
    // Takes what the frame drawing needs of the display once it has a visual context:
    // the shaders, the quad and the constants.
    void SetUpFrameResources();
    void RunPostProcess();
    // The engine objects of the frame drawing. Like the pool they are kept in storage that
    // is never destroyed: the engine's pools may be gone before the scene at exit.
    struct SFrameResources
    {
        Gap::igSmartPointer<Gap::Display::igVertexArray> m_screenQuad;
        SShaderPair m_downsample, m_sepGauss, m_add2Tex;
    };
    PlayfieldPool& Pool() { return *std::launder(reinterpret_cast<PlayfieldPool*>(m_poolStorage)); }
    SFrameResources& Res() { return *std::launder(reinterpret_cast<SFrameResources*>(m_resourceStorage)); }
    const SFrameResources& Res() const
    {
        return *std::launder(reinterpret_cast<const SFrameResources*>(m_resourceStorage));
    }

    alignas(PlayfieldPool) unsigned char m_poolStorage[sizeof(PlayfieldPool)];
    alignas(SFrameResources) unsigned char m_resourceStorage[sizeof(SFrameResources)];
    CPlayfield* m_pPlayfields[kPlayfieldCount] = {};
    PostRenderCallbackFn m_pfnPostRender = nullptr;
    int32_t m_iTexelSizeConstant = -1;
    int32_t m_iGammaConstant = -1;
    int32_t m_iFxaaConstant = -1;
    bool m_bResourcesSet = false;
    uint32_t m_uRenders = 0;
};

CScene& GetScene();

// The gamma constant of the final pass for a gamma option between 0 and 1.
float GammaConstantFor(float option);
