// The scene's playfields and frame drawing through the display.
#include "render/Scene.h"

#include "app/Display.h"
#include "render/MovieManager.h"

void CScene::Init()
{
    for (int32_t i = 0; i < kPlayfieldCount; ++i)
    {
        m_playfields[i].SetDrawOrder(kDrawOrders[i]);
        m_playfields[i].Disable();
    }
    m_playfields[0].Enable();
    m_bInitialised = true;
}

void CScene::Reset()
{
    for (CPlayfield& playfield : m_playfields)
        playfield.Disable();
    m_pfnPostRender = nullptr;
    m_bInitialised = false;
}

void CScene::Render(bool)
{
    if (!m_bInitialised) return;
    CDisplay& display = GetDisplay();
    display.BeginFrame();
    display.BeginRenderTarget(0, 0);
    display.EndFrame();
    ++m_uRenders;
    if (m_pfnPostRender) m_pfnPostRender();
}

CPlayfield& CScene::GetZonePlayfield()
{
    return m_playfields[0];
}

IPlayfield* CScene::GetPlayfield(int32_t index)
{
    if (!m_bInitialised || index < 0 || index >= kPlayfieldCount) return nullptr;
    return &m_playfields[index];
}

CScene& GetScene()
{
    static CScene s_scene;
    return s_scene;
}

void ShutdownLoadingRenderThread() {}

CMovieManager& GetMovieManager()
{
    static CMovieManager s_movies;
    return s_movies;
}
