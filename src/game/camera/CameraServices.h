// What the game camera asks of the rest of the game: the clock and game times, the party
// view point, options, player actors, camera magnet data, fading, script signals, the
// display metrics and the main playfield. One default wires it to the game; tests and
// tools may install their own.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "gap/Math.h"

class CEntity;

// The data of a camera magnet entity that the camera reads and writes.
struct SCameraMagnetData
{
    int32_t m_iKind = -1; // -1 inactive, 0 look toward the target, 1 fixed point, 2 fixed angles, 3 overhead
    SVec3 m_vTarget{0, 0, 0};
    SVec3 m_vFocusOffset{0, 0, 0};
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    float m_fDistance = 0.0f;
    float m_fRoll = 0.0f;
    int16_t m_iSlideIn = 0;
    int16_t m_iSlideOut = 0;
    uint8_t m_uFlags = 0; // bit 1: the fixed point follows the goal's height
    handle_str<3> m_hTargetName;
};

enum ECameraOption : int32_t
{
    kCameraOptionShake = 0,
    kCameraOptionFollow = 1,
    kCameraOptionCycle = 2,
};

class ICameraServices
{
  public:
    virtual ~ICameraServices() = default;

    // Times: the game clock's seconds, the frame's step, the game time, the time scale.
    // The camera's clock counts from its last restart, which every zone's camera set-up
    // makes: the camera's times then do not depend on how long the clock ran before the
    // zone (the menus, a movie), so a zone's camera, and the play steered through it, is
    // the same however long that was.
    virtual float GetClockSeconds() = 0;
    virtual void RestartClock() {}
    virtual float GetFrameTime() = 0;
    virtual float GetGameTime() = 0;
    virtual float GetEffectiveTimeScale() = 0;
    virtual bool IsVorkanMode() = 0;
    virtual bool IsZoneActive() = 0;

    // The party view point and facing yaw; the number of heroes that contributed. Both
    // outs are written on every call (the origin and 0 when none contributed).
    virtual int32_t UpdateSharedCamera(SVec3& point, float& yaw, bool includeTarget, bool groundRaised,
                                       bool useLookTarget) = 0;
    virtual int32_t GetActivePlayerCount() = 0;
    virtual int32_t GetClampedPlayerCount() = 0;
    virtual void ResetSharedView() = 0;
    // A camera turn by the right-stick sums (x, y) in a shared view: slowed near the
    // view's edge, false when it would turn the primary player's hero out of view.
    virtual bool LimitTurnAtEdge(float&, float&) { return true; }
    virtual bool GetOption(ECameraOption option) = 0;

    // Actors: the four player slots, the default target and the tests the camera makes.
    virtual uint32_t GetPlayerActor(int32_t slot) = 0;
    // Tells the HUD the player slot's hero (0: the slot does not count) so that its target
    // panel shows the hero's target.
    virtual void ShowHudFrameState(int32_t, uint32_t) {}
    virtual uint32_t GetDefaultTarget() = 0;
    virtual bool IsActor(const CEntity* entity) = 0;
    // Alive bit set or health above 0.
    virtual bool IsAlive(const CEntity* entity) = 0;
    virtual bool IsPhysicalEntity(const CEntity* entity) = 0;
    virtual float GetActorSizeScale(const CEntity* entity) = 0;
    virtual int32_t GetActorLink(const CEntity* entity) = 0;
    virtual bool FindNearestReachable(CEntity* actor, const SVec3& from, const SVec3& offset) = 0;

    // The magnet data of a camera magnet entity, null for any other entity.
    virtual SCameraMagnetData* GetMagnet(CEntity* entity) = 0;
    // Makes a game entity see-through for a moment.
    virtual void FadeOut(CEntity* entity, float delay, float hold, float alpha, float fade) = 0;
    // Resumes the scripts waiting on the signal.
    virtual void Signal(const char* name) = 0;
    // An axis of the first player's controller (the developer free-fly camera).
    virtual float GetControllerAxis(int32_t axis) = 0;

    // The display's virtual screen: left, right, bottom, top and the height factor.
    virtual void GetScreenMetrics(float& left, float& right, float& bottom, float& top, float& height) = 0;
    // The main playfield: its projection (false when there is none), the camera hand-over
    // and the visibility refresh.
    virtual bool GetPlayfieldProjection(Gap::Math::igMatrix44f& out) = 0;
    virtual void SetPlayfieldCamera(const Gap::Math::igMatrix44f& camera, float fov, const SVec3& lookAt) = 0;
    virtual void UpdateVisibility(const Gap::Math::igMatrix44f& camera) = 0;
};

// The services the camera uses; the game's own unless a replacement was installed.
ICameraServices& GetCameraServices();
// Installs replacement services (null restores the game's own).
void SetCameraServices(ICameraServices* services);
