// The camera's services wired to the game: the clock, the game object's times and heroes,
// the options, the map, the display and the main playfield's projection. What the game does
// not have yet answers neutrally: no default target.
#include "game/camera/CameraServices.h"

#include <cmath>

#include "actors/ActorPlayerControl.h"
#include "actors/Actor.h"
#include "app/Display.h"
#include "core/Clock.h"
#include "entities/Entity.h"
#include "entities/EntityFactory.h"
#include "entities/GameEntity.h"
#include "entities/SmartEntities.h"
#include "entities/Visibility.h"
#include "entities/kinds/CameraMagnetEnt.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/players/SharedView.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "render/Playfield.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"

namespace
{
bool IsOfClass(const CEntity* entity, const char* typeName)
{
    IEntityFactory* factory = entity ? FindEntityFactory(typeName) : nullptr;
    return factory && IsEntityOfClass(entity, *factory);
}

// The shared view's projection and edge clamp, on the game camera's fixed projection.
class CCameraSharedView final : public ISharedViewCamera
{
  public:
    bool ProjectPoint(const SVec3& point, float margin, float& x, float& y, float& z) override
    {
        SVec3 p{0, 0, 0};
        const bool inside = GetCamera().ProjectPoint(point, margin, &p);
        x = p.x;
        y = p.y;
        z = p.z;
        return inside;
    }
    SVec3 EdgeClamp(const SVec3& from, const SVec3& to, int32_t axis, float limit) override
    {
        SVec3 out = to;
        GetCamera().ClampToScreen(out, nullptr, axis, limit, to, from);
        return out;
    }
};

class CGameCameraServices final : public ICameraServices
{
  public:
    // Seconds of the clock's stepped time since the restart, taken between whole readings,
    // from a start well above 0: the marks a camera set-up clears to 0 lie in the past.
    float GetClockSeconds() override
    {
        return float(double(GetClock().GetNanoseconds(true) - m_iClockStart + kClockStartNs) * 1e-9);
    }
    void RestartClock() override { m_iClockStart = GetClock().GetNanoseconds(true); }
    float GetFrameTime() override { return GetGame()->GetFrameTime(); }
    float GetGameTime() override { return GetGame()->GetGameTime(); }
    float GetEffectiveTimeScale() override { return GetGame()->GetEffectiveTimeScale(); }
    bool IsVorkanMode() override { return GetGameObject().IsStateFlag3(); }
    bool IsZoneActive() override { return GetMap().IsZoneActive(); }

    // The party view point. With two or more players the shared focus, weighted by the
    // heroes' nearness to the eye; with one, the mean of the players' actors' positions
    // raised to eye height, facing the first one's yaw.
    int32_t UpdateSharedCamera(SVec3& point, float& yaw, bool, bool, bool useLookTarget) override
    {
        CMultiplayer& players = GetMultiplayer();
        if (players.GetActivePlayerCount() >= 2)
        {
            uint32_t look = 0;
            if (useLookTarget) GetCamera().GetLookTarget(look);
            return players.UpdateSharedCamera(*GetCamera().GetEye(), look, point, yaw);
        }
        point = {0, 0, 0};
        yaw = 0.0f;
        int32_t count = 0;
        for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
        {
            CEntity* hero = GetEntity(GetPlayerActor(slot));
            if (!hero) continue;
            if (count == 0) yaw = hero->GetAngles().z;
            point.x += hero->GetOrigin().x;
            point.y += hero->GetOrigin().y;
            point.z += hero->GetOrigin().z;
            ++count;
        }
        if (count > 0)
        {
            point = {point.x / float(count), point.y / float(count), point.z / float(count) + 45.0f};
        }
        return count;
    }
    int32_t GetActivePlayerCount() override { return GetMultiplayer().GetActivePlayerCount(); }
    int32_t GetClampedPlayerCount() override { return GetMultiplayer().GetVisiblePlayerCount(); }
    // The camera's reset: the look-ahead starts again, and the shared view's limits take
    // the game camera's projection.
    void ResetSharedView() override
    {
        GetMultiplayer().ResetLookAhead();
        GetMultiplayer().SetSharedViewCamera(&m_sharedView);
    }
    // The turn limit tests the primary controller's hero at its raised position.
    bool LimitTurnAtEdge(float& x, float& y) override
    {
        const int32_t primary = GetInput().GetPrimaryController();
        const CActor* hero = primary >= 0 ? GetActor(::GetPlayerActor(primary)) : nullptr;
        if (!hero || hero->IsDead()) return GetMultiplayer().LimitCameraTurnAtEdge(nullptr, x, y);
        const SVec3 raised{hero->GetOrigin().x, hero->GetOrigin().y, hero->GetOrigin().z + 45.0f};
        return GetMultiplayer().LimitCameraTurnAtEdge(&raised, x, y);
    }
    bool GetOption(ECameraOption option) override
    {
        COptions& options = GetOptions();
        switch (option)
        {
        case kCameraOptionShake:
            return options.GetViewShake();
        case kCameraOptionFollow:
            return options.GetSwitch(COptions::kViewFollow);
        case kCameraOptionCycle:
            return options.GetSwitch(COptions::kViewCycle);
        }
        return false;
    }

    uint32_t GetPlayerActor(int32_t slot) override { return ::GetPlayerActor(slot); }
    void ShowHudFrameState(int32_t slot, uint32_t actor) override
    {
        const CActor* hero = GetActor(actor);
        GetHud().SetFrameState(slot, hero ? hero->GetTarget() : 0, hero ? actor : 0);
    }
    // The actor a script featured for the camera to frame beside the party (none: 0).
    uint32_t GetDefaultTarget() override { return GetGameObject().GetDefaultTarget(); }
    bool IsActor(const CEntity* entity) override
    {
        if (IsOfClass(entity, "actor")) return true;
        // Heroes count as actors until the actor kinds exist.
        for (int32_t slot = 0; slot < CGame::kPlayers && entity; ++slot)
            if (GetGameObject().GetHero(slot) == entity->GetHandle()) return true;
        return false;
    }
    bool IsAlive(const CEntity* entity) override { return entity != nullptr; }
    bool IsPhysicalEntity(const CEntity* entity) override { return IsOfClass(entity, "physent"); }
    float GetActorSizeScale(const CEntity* entity) override { return entity ? entity->GetScale() : 1.0f; }
    int32_t GetActorLink(const CEntity*) override { return -1; }
    bool FindNearestReachable(CEntity*, const SVec3&, const SVec3&) override { return false; }

    SCameraMagnetData* GetMagnet(CEntity* entity) override { return GetCameraMagnetData(entity); }
    // An occluder fades to the alpha for the hold and climbs back over the fade time.
    void FadeOut(CEntity* entity, float delay, float hold, float alpha, float fade) override
    {
        if (CGameEntity* game = entity ? ToGameEntity(entity) : nullptr)
            game->FadeFor(delay, hold, alpha, fade);
    }
    // A motion path's end resumes the scripts waiting on its signal.
    void Signal(const char* name) override { GetPythonGameInterface().Signal(name); }
    float GetControllerAxis(int32_t axis) override
    {
        CInput& input = GetInput();
        if (input.GetPrimaryController() == -1) return 0.0f;
        return input.GetController(input.GetPrimaryController())->GetAxis(axis);
    }

    void GetScreenMetrics(float& left, float& right, float& bottom, float& top, float& height) override
    {
        CDisplay& display = GetDisplay();
        left = display.GetScreenLeft();
        right = display.GetScreenRight();
        bottom = display.GetScreenBottom();
        top = display.GetScreenTop();
        height = display.GetHalfHeight();
    }
    // The main playfield's projection as the camera's matrices take it. The playfield looks
    // along its camera's third row, while the camera's own matrix has that row pointing back
    // (the scene turns it as it hands the view to the playfield, CScene::FollowGameCamera):
    // the projection's third row is turned the same way, so that the camera's inverse times
    // it is the view-projection the zone is drawn with.
    bool GetPlayfieldProjection(Gap::Math::igMatrix44f& out) override
    {
        IPlayfield* main = GetGameObject().GetMainPlayfield();
        if (!main) return false;
        Gap::Math::igMatrix44f projection;
        main->GetProjectionMatrix(projection);
        // Before its first prepare the playfield holds no perspective (an identity).
        if (projection.m[2][3] == 0.0f) return false;
        for (float& value : projection.m[2])
            value = -value;
        out = projection;
        return true;
    }
    // The scene takes the camera's matrix each frame it draws; the field of view goes to the
    // playfield's camera here.
    void SetPlayfieldCamera(const Gap::Math::igMatrix44f&, float fov, const SVec3&) override
    {
        if (IPlayfield* main = GetGameObject().GetMainPlayfield()) main->SetCameraValue(fov);
    }
    void UpdateVisibility(const Gap::Math::igMatrix44f& camera) override
    {
        if (IEntityVisibility* visibility = GetEntityVisibility()) visibility->Update(camera);
        if (CSmartEntMgr* smart = GetSmartEntMgr()) smart->Update(true, camera);
    }

  private:
    static constexpr int64_t kClockStartNs = 16'000'000'000;
    int64_t m_iClockStart = 0;
    CCameraSharedView m_sharedView;
};

ICameraServices* g_pServices = nullptr;
} // namespace

ICameraServices& GetCameraServices()
{
    static CGameCameraServices s_game;
    return g_pServices ? *g_pServices : s_game;
}

void SetCameraServices(ICameraServices* services)
{
    g_pServices = services;
}
