// The scene: the six playfields by draw order and the drawing of one frame through the
// display, with a callback run after each rendered frame.
#pragma once
#include <cstdint>

#include "render/Playfield.h"

using PostRenderCallbackFn = void (*)();

class CScene
{
  public:
    static constexpr int32_t kPlayfieldCount = 6;
    static constexpr int32_t kDrawOrders[kPlayfieldCount] = {0, 50, 100, 150, 200, 300};

    // Creates the playfields; the zone playfield (0) starts enabled.
    void Init();
    // Releases the playfields.
    void Reset();
    // Draws one frame (a full frame runs every pass) and then the post-render callback.
    void Render(bool full);
    void SetPostRenderCallback(PostRenderCallbackFn callback) { m_pfnPostRender = callback; }
    // The playfield with that index, null outside 0..5 or before Init.
    IPlayfield* GetPlayfield(int32_t index);
    // The zone playfield (0), also before Init: models are placed in it from the start.
    CPlayfield& GetZonePlayfield();

    bool IsInitialised() const { return m_bInitialised; }
    uint32_t GetRenderCount() const { return m_uRenders; }

  private:
    CPlayfield m_playfields[kPlayfieldCount];
    bool m_bInitialised = false;
    PostRenderCallbackFn m_pfnPostRender = nullptr;
    uint32_t m_uRenders = 0;
};

CScene& GetScene();

// The asset-load render thread, which draws keep-alive frames while an engine asset
// load blocks the main thread; stopped at shut-down.
void ShutdownLoadingRenderThread();
