// The game object: the game time and frame time it measures every frame and the start-
// menu exit request. The gameplay systems it ticks arrive with their subsystems.
#pragma once
#include <cstdint>

#include "game/session/Game.h"

class CGame final : public IGame
{
  public:
    static constexpr float kMinFrameTime = 1e-6f;
    static constexpr float kMaxFrameTime = 0.1f;

    float GetGameTime() override { return m_fGameTime; }
    float GetFrameTime() override { return m_fFrameTime; }
    bool IsMapLoading() override { return false; }

    // Publishes the game object and takes the clock's time as its start.
    void Init() override;
    // Withdraws the published game object.
    void Shutdown() override;
    // Takes the frame time (never below 1e-6 s, a frame over 0.1 s cut to 0.1 s) and the
    // game time from the game clock.
    void Update() override;
    void ContinueZoneLoad() override {}
    uint8_t GetRuntimeByte() override { return m_uStartMenuExit; }
    void SetRuntimeByte(uint8_t value) override { m_uStartMenuExit = value; }
    uint32_t GetPlayerHeroName(int32_t) override { return 0; }
    IPlayfield* GetMainPlayfield() override;
    bool MapQueryA() override { return false; }

    bool IsInitialised() const { return m_bInitialised; }
    uint32_t GetUpdateCount() const { return m_uUpdates; }

  private:
    bool m_bInitialised = false;
    float m_fGameTime = 0.0f;
    float m_fFrameTime = kMinFrameTime;
    uint8_t m_uStartMenuExit = 0;
    uint32_t m_uUpdates = 0;
};

CGame& GetGameObject();
