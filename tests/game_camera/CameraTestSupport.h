// Fixture of the camera tests: the demo zone's hull as the zone's world entity, camera
// services whose clock, party point, options and magnets the test sets, and a frame step
// that feeds the camera the way the game frame does.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collision/CollideTestSupport.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraServices.h"
#include "gap/SceneFile.h"

class CTestCameraServices final : public ICameraServices
{
  public:
    // The clock is the test's own unless a test hands it to other services (the game's).
    float GetClockSeconds() override { return m_pClock ? m_pClock->GetClockSeconds() : m_fNow; }
    void RestartClock() override
    {
        if (m_pClock) m_pClock->RestartClock();
    }
    float GetFrameTime() override { return m_fFrame; }
    float GetGameTime() override { return m_fNow; }
    float GetEffectiveTimeScale() override { return m_fTimeScale; }
    bool IsVorkanMode() override { return false; }
    bool IsZoneActive() override { return true; }
    int32_t UpdateSharedCamera(SVec3& point, float& yaw, bool, bool, bool) override
    {
        point = m_bHasParty ? m_vParty : SVec3{0, 0, 0};
        yaw = m_bHasParty ? m_fFacing : 0.0f;
        return m_bHasParty ? 1 : 0;
    }
    int32_t GetActivePlayerCount() override { return m_iPlayers; }
    int32_t GetClampedPlayerCount() override { return m_iPlayers; }
    void ResetSharedView() override {}
    bool GetOption(ECameraOption option) override { return m_abOptions[option]; }
    uint32_t GetPlayerActor(int32_t slot) override { return slot == 0 ? m_uHero : 0; }
    uint32_t GetDefaultTarget() override { return 0; }
    bool IsActor(const CEntity* entity) override { return entity && entity->GetHandle() == m_uHero; }
    bool IsAlive(const CEntity* entity) override { return entity != nullptr; }
    bool IsPhysicalEntity(const CEntity*) override { return false; }
    float GetActorSizeScale(const CEntity*) override { return 1.0f; }
    int32_t GetActorLink(const CEntity*) override { return -1; }
    bool FindNearestReachable(CEntity*, const SVec3&, const SVec3&) override { return false; }
    SCameraMagnetData* GetMagnet(CEntity* entity) override
    {
        auto it = m_magnets.find(entity ? entity->GetHandle() : 0u);
        return it == m_magnets.end() ? nullptr : &it->second;
    }
    void FadeOut(CEntity* entity, float, float hold, float, float) override
    {
        m_faded.push_back({entity->GetHandle(), hold});
    }
    void Signal(const char* name) override { m_signals.push_back(name); }
    float GetControllerAxis(int32_t) override { return 0.0f; }
    void GetScreenMetrics(float& left, float& right, float& bottom, float& top, float& height) override
    {
        left = 0;
        right = 512;
        bottom = 0;
        top = 384;
        height = 384;
    }
    bool GetPlayfieldProjection(Gap::Math::igMatrix44f&) override { return false; }
    void SetPlayfieldCamera(const Gap::Math::igMatrix44f&, float, const SVec3&) override {}
    void UpdateVisibility(const Gap::Math::igMatrix44f&) override {}

    ICameraServices* m_pClock = nullptr;
    float m_fNow = 100.0f;
    float m_fFrame = 1.0f / 60.0f;
    float m_fTimeScale = 1.0f;
    int32_t m_iPlayers = 1;
    bool m_abOptions[3] = {true, true, true};
    bool m_bHasParty = true;
    SVec3 m_vParty{0, 0, 0};
    float m_fFacing = 0.0f;
    uint32_t m_uHero = 0;
    std::map<uint32_t, SCameraMagnetData> m_magnets;
    struct SFade
    {
        uint32_t m_uEntity;
        float m_fHold;
    };
    std::vector<SFade> m_faded;
    std::vector<std::string> m_signals;
};

class CameraFixture : public CollideFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by one frame, sets the goal to the party point and updates.
    void Frame(float lookX = 0.0f, float lookY = 0.0f);
    void RunFor(float seconds, float lookX = 0.0f);
    // Places the camera behind the party at the base distance and pitch, facing the yaw.
    void PlaceBehindParty(const SVec3& party, float facing);

    CTestCameraServices m_services;
    CZephraCamera& m_camera = GetCamera();
    std::unique_ptr<Gap::Core::igSceneFile> m_scene;
    CCollideHull m_demoHull;
};

// The distance and the pitch (radians) of the eye around a centre.
float DistanceTo(const SVec3& eye, const SVec3& centre);
float PitchAbove(const SVec3& eye, const SVec3& centre);
