// The game object's lifecycle and frame timing.
#include "game/session/GameObject.h"

#include "core/Clock.h"
#include "render/Scene.h"

void CGame::Init()
{
    m_fGameTime = GetClock().GetGameSeconds();
    m_fFrameTime = kMinFrameTime;
    m_uStartMenuExit = 0;
    m_uUpdates = 0;
    m_bInitialised = true;
    PublishGame(this);
}

void CGame::Shutdown()
{
    if (GetGame() == this) PublishGame(nullptr);
    m_bInitialised = false;
}

void CGame::Update()
{
    float now = GetClock().GetGameSeconds();
    float frame = now - m_fGameTime;
    if (frame > kMaxFrameTime) frame = kMaxFrameTime;
    if (!(frame >= kMinFrameTime)) frame = kMinFrameTime;
    m_fFrameTime = frame;
    m_fGameTime = now;
    ++m_uUpdates;
}

IPlayfield* CGame::GetMainPlayfield()
{
    return GetScene().GetPlayfield(0);
}

CGame& GetGameObject()
{
    static CGame s_game;
    return s_game;
}
