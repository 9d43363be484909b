// The game camera's object: construction and reset from the DISPLAY_OPTIONS settings, the
// placing operations, the frame update, the view and projection matrices, the screen
// queries, the visible count and the user-interface variables.
#include "game/camera/Camera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "collision/Query.h"
#include "core/ConfigSystem.h"
#include "core/UIHandler.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/camera/CameraMath.h"
#include "game/camera/CameraServices.h"

using Gap::Math::igMatrix44f;

namespace
{
// The settings read below come from this one group. RegisterOptions turns them into camera state,
// while the getters and setters registered by the constructor show and change settings through the
// user interface.
constexpr const char* kGroup = "DISPLAY_OPTIONS";

float ConfigFloat(const char* name, float def)
{
    // Preset to the default, so the result is defined even if the lookup leaves the variable
    // untouched.
    float value = def;
    GetConfigSystem().GetFloat(kGroup, name, value, def);
    return value;
}
bool ConfigBool(const char* name, bool def)
{
    uint8_t value = def ? 1 : 0;
    GetConfigSystem().GetBool(kGroup, name, value, def ? 1 : 0);
    return value != 0;
}

void PitchGetter(SUIVarValue& out)
{
    int32_t pitch = 45;
    // Reads the stored setting, not the camera's current pitch, which SetPitch and the placing
    // code change on their own.
    GetConfigSystem().GetInt(kGroup, "camera_pitch", pitch, 45);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", pitch);
    out.m_text.assign(text);
    out.m_uFlags = SUIVarValue::kText;
}
void PitchSetter(uint32_t operation, SUIVarValue& value)
{
    // Other operations are ignored. atoi turns text that isn't a number into 0, which sets a level
    // pitch.
    if (operation == 4) GetCamera().SetPitch(float(std::atoi(value.m_text.c_str())));
}
void FreeviewGetter(SUIVarValue& out)
{
    out.m_iValue = GetCamera().GetFreeview() ? 1 : 0;
    out.m_uFlags = SUIVarValue::kInteger;
}
void FreeviewSetter(uint32_t operation, SUIVarValue&)
{
    // Both operations toggle; the value passed in is not read.
    if (operation == 1 || operation == 2) GetCamera().SetFreeview(!GetCamera().GetFreeview());
}
void FreeviewPausedGetter(SUIVarValue& out)
{
    out.m_iValue = GetCamera().GetFreeviewPaused() ? 1 : 0;
    out.m_uFlags = SUIVarValue::kInteger;
}
void FreeviewPausedSetter(uint32_t operation, SUIVarValue&)
{
    if (operation == 1 || operation == 2) GetCamera().SetFreeviewPaused(!GetCamera().GetFreeviewPaused());
}
} // namespace

CZephraCamera::CZephraCamera()
{
    m_camera.makeIdentity();
    m_viewProjection.makeIdentity();
    m_inverseViewProjection.makeIdentity();
    m_fixedViewProjection.makeIdentity();
    m_inverseFixedViewProjection.makeIdentity();
    m_pathMatrix.makeIdentity();
    // Must precede RegisterOptions, which places the camera and so builds the fixed
    // view-projection matrices from this projection.
    MakeFixedProjection(m_fixedProjection);
    GetUIHandler().Register("camera_pitch", PitchSetter, PitchGetter);
    GetUIHandler().Register("camera_freeview", FreeviewSetter, FreeviewGetter);
    GetUIHandler().Register("camera_freeview_paused", FreeviewPausedSetter, FreeviewPausedGetter);
    SetZoomPitch(ConfigFloat("camera_zoom_pitch", 0.0f));
    RegisterOptions();
}

CZephraCamera& GetCamera()
{
    // Built on the first call. The constructor reads the configuration, registers interface
    // variables and uses the camera services, so these must be usable by then.
    static CZephraCamera s_camera;
    return s_camera;
}

// ---------------------------------------------------------------------------------------
// Shared helpers

SVec3 CZephraCamera::PlaceEye(const SVec3& centre, float pitch, float yaw, float distance)
{
    // The yaw is the direction from the centre to the eye, the reverse of the way the camera then
    // looks.
    return Add(centre, Scale(AnglesToDirection({0.0f, -pitch, yaw}), distance));
}

float CZephraCamera::TimeScaleDivisor()
{
    const float scale = GetCameraServices().GetEffectiveTimeScale();
    // A stopped or negative time scale gives 1, so callers can divide by the result.
    return scale > 0.0f ? scale : 1.0f;
}

float CZephraCamera::UnscaledFrame()
{
    ICameraServices& services = GetCameraServices();
    const float scale = services.GetEffectiveTimeScale();
    // Written as a negated comparison so that NaN also ends here. A frame of 0.008 at time scale
    // 0.5 yields 0.016 of unscaled time; a stopped scale yields 0, which callers must treat as no
    // elapsed time.
    if (!(scale > 0.0f)) return 0.0f;
    const float q = services.GetFrameTime() / scale;
    return std::isfinite(q) && q > 0.0f ? q : 0.0f;
}

bool CZephraCamera::ViewFollows()
{
    // An overhead magnet suspends following even when the option is on.
    return GetCameraServices().GetOption(kCameraOptionFollow) && !(m_uFlagsC & kCInOverheadMagnet);
}

// ---------------------------------------------------------------------------------------
// Settings

bool CZephraCamera::IsObstructed()
{
    // The flag alone is not enough: it counts for 0.1 seconds after the last input mark, then
    // lapses unless MarkInput renews it.
    return (m_uFlagsB & kBObstructed) && GetCameraServices().GetClockSeconds() - m_fInputMark < 0.1f;
}

void CZephraCamera::MarkInput()
{
    m_fInputMark = GetCameraServices().GetClockSeconds();
}

void CZephraCamera::SetStiffness(float s)
{
    if (s > 1.0f) s = 1.0f;
    // The gain is the complement of the stiffness and stays in 0 to 1: 0.55 gives 0.45, values
    // above 1 give 0 and negative ones 1.
    m_fPositionGain = s < 0.0f ? 1.0f : 1.0f - s;
}

void CZephraCamera::ResetFOV()
{
    SetFOV(ConfigFloat("fov", 60.0f));
}

void CZephraCamera::SetPitch(float degrees)
{
    // Takes degrees and stores radians. The base pitch changes too, so later placements start from
    // the new angle.
    m_fBasePitch = m_fPitch = degrees * 0.017453292f;
}

void CZephraCamera::SetDistanceLimits(float nearest, float farthest)
{
    m_fNearest = nearest;
    m_fFarthest = farthest;
    // Equal limits give an inverse of 0 instead of a division by zero; 205 and 350 give 1/145.
    m_fInverseRange = farthest == nearest ? 0.0f : 1.0f / (farthest - nearest);
}

void CZephraCamera::SetZoomState(uint32_t n)
{
    // Passing 2 or more resets the state to 0 and doesn't store the number. A state of 2 ignores
    // requests for 0 or 1 until such a reset.
    if (n >= 2)
        m_uZoomState = 0;
    else if (m_uZoomState != 2)
        m_uZoomState = n;
}

void CZephraCamera::SetFreeview(bool on)
{
    SetBit(m_uFlagsA, kAFreeview, on);
    // Turning freeview off also disarms free flight, so turning it on again doesn't resume an
    // armed flight.
    if (!on) m_uFlagsA &= uint8_t(~kAFreeFlyArmed);
}

void CZephraCamera::GetPosition(SVec3& forward, SVec3& right, SVec3& up)
{
    forward = m_vForward;
    right = m_vRight;
    up = m_vUp;
}

void CZephraCamera::ClearShakes()
{
    for (SShake& shake : m_aShakes)
        shake = {};
}

void CZephraCamera::RegisterOptions()
{
    // Resets in three stages: plain state, then the configured values, then a placement built from
    // both. The placement uses the distance goal, limits and pitch, so it has to come last.
    ICameraServices& services = GetCameraServices();
    m_uZoomState = 0;
    // The clock is restarted before it is read, and the time stamps below are set to 0 to match. A
    // stamp kept from the old clock could lie far in the future.
    services.RestartClock();
    m_fNow = services.GetClockSeconds();
    m_fStepStart = m_fTakeoverStart = m_fTakeoverEnd = m_fNextHeroScan = m_fFreeYaw = 0.0f;
    m_vLead = {0, 0, 0};
    m_fYaw = m_fYawGoal = m_fRollGoal = m_fRoll = m_fTransitionStart = m_fTransitionEnd = 0.0f;
    m_vEyeVelocity = m_vLookAtVelocity = m_vTakeoverLookVelocity = m_vTakeoverEyeVelocity = m_vTakeoverEye =
        m_vTakeoverLook = {0, 0, 0};
    m_fInputMark = m_fStepFraction = m_fDamping = m_fDampingBase = 0.0f;
    m_fTwoPlayerSettled = m_fTwoPlayerInitial = m_fTwoPlayerStart = m_fZoomToggle = 0.0f;
    m_fDistanceGoal = m_fDistance = m_fBaseDistance = 0.0f;
    SetDistanceLimits(0.0f, 0.0f);
    m_vForward = {1, 0, 0};
    m_vRight = {0, 1, 0};
    m_vUp = {0, 0, 1};
    m_fBasePitch = m_fDesiredPitch = m_fPitch = m_fObstructionPitch = 0.0f;
    m_uScanIndex = 0;
    m_uFollowedHero = 0;
    ResetFOV();
    m_fDampingAtStart = 0.0f;
    m_vTransitionLookAt = {0, 0, 0};
    m_vShakeOffset = {0, 0, 0};
    m_hPathSignal = handle_str<3>();
    m_pPath = nullptr;
    m_fPathStart = m_fPathEnd = m_fPathLastSample = 0.0f;
    m_bPathAttach = 1;
    // Clears named bits and leaves the rest of both flag bytes as they were.
    m_uFlagsB &= uint8_t(~kBKeepPose);
    m_uFlagsC &= uint8_t(~(kCInOverheadMagnet | kCClose | kCReturnNoDamping));
    m_iVisibleCount = 0;
    m_fVisibleTime = 0.0f;
    m_fClearance = m_fLastPlacement = m_fObstructedSince = 0.0f;
    ResetFOV();
    m_fFovAtStart = m_fBaseFov;

    // Set before the base distance is copied from the goal and before PlaceAtOrigin copies the
    // goal into the current distance.
    SetDistance(ConfigFloat("camera_dist", 350.0f));
    const float nearest = ConfigFloat("camera_min", 205.0f);
    SetDistanceLimits(nearest, ConfigFloat("camera_max", 350.0f));
    SetPitch(ConfigFloat("camera_pitch", 45.0f));
    SetStiffness(ConfigFloat("camera_stiff", 0.55f));
    float viewStiff = ConfigFloat("camera_viewstiff", 0.995f);
    viewStiff = viewStiff < 0.0f ? 0.0f : (viewStiff > 1.0f ? 1.0f : viewStiff);
    // Damping is the complement of the view stiffness, clamped to 0 to 1 first: the default 0.995
    // leaves 0.005.
    m_fDampingBase = 1.0f - viewStiff;
    SetFadeOccluders(ConfigBool("camera_fade", true));
    SetFreeview(ConfigBool("camera_freeview", false));
    SetFreeviewPaused(ConfigBool("camera_freeview_paused", true));
    ConfigFloat("camera_north", 30.0f);

    m_uFlagsB |= kBStickZoom;
    m_fDampingAtStart = m_fDampingBase;
    m_fFreeYaw = 0.0f;
    m_fBaseDistance = m_fDistanceGoal;
    m_controller.m_uFlags &= uint8_t(~SCameraController::kSavedAngles);
    // The clock starts again with the zone: a move's or a focus's end read on the last
    // zone's clock would otherwise lie ahead of it.
    m_controller.m_fEnd = m_controller.m_fStart = m_controller.m_fFocusEnd = 0.0f;
    PlaceAtOrigin();
    ClearMagnets();
    m_vScriptOffset = {0, 0, 0};
    // Has to follow PlaceAtOrigin, because Place keeps just three bits of this byte and would
    // clear the suspension.
    m_uFlagsA |= kASuspended;
    ClearShakes();
    services.ResetSharedView();
}

// ---------------------------------------------------------------------------------------
// Placing

void CZephraCamera::PlaceAtOrigin()
{
    // Eye and look-at point must differ, or BuildViewMatrix has no direction to work with and
    // falls back to the identity.
    Place({0, 0, 0}, {0, 1, 0});
}

void CZephraCamera::PlaceBehind(float yaw, const SVec3& point)
{
    // Half a turn from the given yaw, so the eye stands behind the point. With yaw 0, pitch 45
    // degrees and distance 350 it is about 247.5 units back along x and 247.5 up.
    const float y = yaw + 3.14159f;
    const float c = std::cos(m_fBasePitch);
    const SVec3 eye =
        Add(point, Scale({c * std::cos(y), c * std::sin(y), std::sin(m_fBasePitch)}, m_fDistanceGoal));
    m_fFreeYaw = y;
    Place(eye, point);
}

void CZephraCamera::Place(const SVec3& eye, const SVec3& lookAt)
{
    m_vGoal = lookAt;
    // The goal, current and step positions of the eye coincide, so there is nothing left to
    // interpolate from the old place.
    m_vDesiredEye = m_vEye = m_vStepStartEye = m_vStepEndEye = eye;
    m_vLead = {0, 0, 0};
    UpdateDesiredPitch();
    m_fStepStart = m_fZoomToggle = m_fNow;
    m_fObstructionPitch = m_fDesiredPitch;
    m_fYawGoal = m_fYaw;
    m_fFovAtStart = m_fBaseFov;
    m_fTransitionStart = m_fTransitionEnd = 0.0f;
    m_fStepFraction = 0.0f;
    // Pending return and obstruction work belongs to the old place and is dropped. The snap bit
    // makes the next Update take over its goals in one go.
    m_uFlagsB = uint8_t((m_uFlagsB & ~(kBReturn | kBObstructionPitchDue)) | kBSnap);
    EndMode(&eye, &lookAt, false);
    m_uFocusEntity = 0;
    m_fAutoYawHold = 0.0f;
    m_camera.makeIdentity();
    m_viewProjection.makeIdentity();
    m_inverseViewProjection.makeIdentity();
    // Until Update obtains a playfield projection again, the HUD queries use the fixed matrices
    // that BuildViewMatrix refreshes next.
    m_bPlayfieldProjection = false;
    BuildViewMatrix();
    m_pPath = nullptr;
    m_fPathStart = m_fPathEnd = m_fPathLastSample = 0.0f;
    // Freeview, its paused form and occluder fading survive a placement; the other bits,
    // suspension among them, are cleared.
    m_uFlagsA &= uint8_t(kAFreeview | kAFreeviewPaused | kAFade);
    ClearShakes();
    m_iVisibleCount = 0;
    // The zoom jumps to its goal as well, so the placement isn't followed by a slow zoom.
    m_fDistance = m_fDistanceGoal;
    m_fVisibleTime = 0.0f;
    m_uLookTarget = 0;
    m_fLookTargetEnd = 0.0f;
    StartCameraBlend(m_featured, *this, 400.0f, 800.0f);
    m_uFlagsC &= uint8_t(~kCFeatured);
    // The blend starts without influence; the values after it are the starting tuning for the
    // featured view.
    m_featured.weight = 0.0f;
    m_fFeaturedFarWeight = 0.25f;
    m_fFeaturedNearWeight = 0.75f;
    m_fFeaturedSpreadFactor = 1.5f;
    m_fFeaturedMin = 350.0f;
    m_fFeaturedMax = 500.0f;
    m_fFeaturedSize = 1.0f;
    m_fFeaturedInner = 400.0f;
    m_fFeaturedOuter = 800.0f;
    m_handOver.weight = 0.0f;
    // A magnet that covers the look-at point takes full weight at once instead of blending in.
    // Without one the magnet blend restarts from the camera's own distance limits.
    if (CEntity* magnet = FindMagnet(lookAt))
    {
        if (MagnetPose(magnet, true)) m_magnet.weight = 1.0f;
    }
    else
    {
        StartCameraBlend(m_magnet, *this, m_fNearest, m_fFarthest);
        m_uCurrentMagnet = 0;
    }
    m_uFlagsB &= uint8_t(~kBObstructed);
    m_fObstructedSince = 0.0f;
    // Stamped with the time of the last frame held in m_fNow, so these timers agree with the step
    // start set above.
    m_fLastPlacement = m_fInputMark = m_fNow;
    m_fRollGoal = 0.0f;
    m_fTwoPlayerSettled = 0.05f;
    m_fTwoPlayerInitial = 0.5f;
    m_fTwoPlayerStart = 0.0f;
    m_fLookSettled = 0.05f;
    m_fLookInitial = 0.5f;
    m_fLookHeld = 0.125f;
    // Replaces the configured damping as the value a transition starts from.
    m_fDampingAtStart = 0.5f;
}

void CZephraCamera::PlaceBehindEntity(CEntity* entity)
{
    if (!entity) return;
    // The entity's facing turned by half a circle: yaw is measured from the target to the eye, so
    // this sets the camera at its back.
    const float yaw = WrapAngle(entity->GetAngles().z + kPi);
    SVec3 party;
    float facing;
    // The point looked at comes from the shared camera, not from the entity, which supplies just
    // the yaw.
    GetCameraServices().UpdateSharedCamera(party, facing, false, false, false);
    m_fYaw = m_fYawGoal = yaw;
    m_fDesiredPitch = m_fPitch = m_fBasePitch;
    m_vFrameGoal = m_vLookAt = party;
    if (!ViewFollows()) m_fFreeYaw = m_fYawGoal;
    CEntity* magnet = FindMagnet(party);
    if (magnet && MagnetPose(magnet, true))
    {
        // Copied first, since Place works on m_magnet again and may restart its blend.
        const SVec3 magnetEye = Vec(m_magnet.position);
        Place(magnetEye, party);
        m_magnet.weight = 1.0f;
        // Place has just set the current distance from the goal; here the goal takes the current
        // distance so that the two agree at the magnet's pose.
        m_fDistanceGoal = m_fDistance;
        m_fYaw = m_fYawGoal;
        // Place has reset the lead and may have moved the eye through its magnet step, so the pose
        // is written again before the lead is worked out from it.
        m_vDesiredEye = m_vEye = m_vStepStartEye = m_vStepEndEye = magnetEye;
        m_vFrameGoal = m_vLookAt = party;
        m_fStepStart = m_fNow;
        m_fStepFraction = 0.0f;
        m_vLead = LeadPointOf(m_vEye);
        if (!ViewFollows()) m_fFreeYaw = m_fYawGoal;
    }
    else
        Jump(PlaceEye(party, m_fBasePitch, m_fYaw, m_fBaseDistance), m_fYaw, party, false);
    // Handed over at once, so users of the playfield camera see the new place without waiting for
    // the next Update.
    Gap::Math::igMatrix44f view;
    GetViewMatrix(view);
    GetCameraServices().SetPlayfieldCamera(view, GetViewFOV(), m_vLookAt);
}

void CZephraCamera::RequestSnap()
{
    // The next Update copies the desired eye, look-at point, distance and pitch into the current
    // ones, then clears the bit. The step fraction of 1 marks the running step as finished until
    // then.
    m_uFlagsB |= kBSnap;
    m_fStepStart = 0.0f;
    m_fStepFraction = 1.0f;
}

// ---------------------------------------------------------------------------------------
// The frame

void CZephraCamera::Update(float lookX, float lookY, uint8_t, uint8_t, uint8_t, float moveX, float moveY)
{
    // Kept for the jump test at the end, which compares the camera's place before and after the
    // frame.
    const igMatrix44f previous = m_camera;
    if (IsSuspended()) return;
    uint32_t world = 0;
    // Without a live world entity the frame is skipped and the camera state stays as it was.
    if (!GetWorld() || !GetWorld()->GetWorldEntityHandle(world) || !GetEntity(world)) return;
    ICameraServices& services = GetCameraServices();
    // Read once, so the timers compared during this frame share one time.
    m_fNow = services.GetClockSeconds();
    const SVec3 oldEye = m_vEye, oldLookAt = m_vLookAt;

    // Runs before the snap below, which copies the goals this call may have changed.
    ControllerFrame(lookX, lookY, moveX, moveY);

    if (m_fNow > m_fNextHeroScan)
    {
        m_uFollowedHero = 0;
        // Tries up to four player slots, starting after the one examined last, and stops at the
        // first living actor. With players in slots 0 and 2 alive, successive scans alternate
        // between them. If none qualifies the handle stays 0.
        for (int tries = 0; tries < 4; ++tries)
        {
            const int slot = m_uScanIndex;
            m_uScanIndex = uint8_t(m_uScanIndex + 1 >= 4 ? 0 : m_uScanIndex + 1);
            CEntity* actor = GetEntity(services.GetPlayerActor(slot));
            if (actor && services.IsActor(actor) && services.IsAlive(actor))
            {
                m_uFollowedHero = actor->GetHandle();
                break;
            }
        }
    }

    UpdateShake();

    // Goals become current values without smoothing, and the step restarts here so that later
    // interpolation has no old pose to return to.
    if (m_uFlagsB & kBSnap)
    {
        m_vEye = m_vStepStartEye = m_vStepEndEye = m_vDesiredEye;
        m_vLookAt = m_vFrameGoal;
        m_fDistance = m_fDistanceGoal;
        m_fPitch = m_fDesiredPitch;
        m_fYawGoal = m_fYaw;
        m_uFlagsB &= uint8_t(~kBSnap);
        m_fStepStart = m_fNow;
        m_fStepFraction = 0.0f;
    }

    // A frame without unscaled time (a time scale of 0) leaves the velocities as they are.
    const float q = UnscaledFrame();
    if (q > 0.0f)
    {
        // Four fifths of the new velocity plus one fifth of the old one. A move of 10 units in
        // 0.02 seconds from rest gives 400, not 500, which softens a single uneven frame.
        m_vEyeVelocity = Add(Scale(Sub(m_vEye, oldEye), 0.8f / q), Scale(m_vEyeVelocity, 0.2f));
        m_vLookAtVelocity = Add(Scale(Sub(m_vLookAt, oldLookAt), 0.8f / q), Scale(m_vLookAtVelocity, 0.2f));
    }

    // Follows the snap and the shake update, since it reads the eye, look-at point and shake
    // offset they leave behind.
    BuildViewMatrix();

    // Recounted about once a second because it queries the actors. It comes after BuildViewMatrix,
    // whose fixed matrices the count projects with.
    if (m_fNow - m_fVisibleTime > 1.0f)
    {
        RecountVisible();
        m_fVisibleTime = m_fNow;
    }

    igMatrix44f projection;
    if (services.GetPlayfieldProjection(projection))
    {
        igMatrix44f view;
        // m_camera maps camera space to the world, so the view matrix is its inverse.
        if (!m_camera.invert(view)) view.makeIdentity();
        igMatrix44f::multiply(m_viewProjection, view, projection);
        if (!m_viewProjection.invert(m_inverseViewProjection)) m_inverseViewProjection.makeIdentity();
        m_bPlayfieldProjection = true;
        igMatrix44f::multiply(m_fixedViewProjection, view, m_fixedProjection);
        if (!m_fixedViewProjection.invert(m_inverseFixedViewProjection))
            m_inverseFixedViewProjection.makeIdentity();
    }

    // The scan timer is moved on at the end of the frame, which spaces scans by at least 0.1
    // seconds.
    if (m_fNow > m_fNextHeroScan) m_fNextHeroScan = m_fNow + 0.1f;

    const auto moved = Sub(Vec(m_camera.getTranslation()), Vec(previous.getTranslation()));
    // The limit is a squared distance: a move of more than 100 units in one frame is treated as a
    // jump and refreshes visibility at once.
    if (Dot(moved, moved) > 10000.0f) UpdateVisibility();
}

void CZephraCamera::BuildViewMatrix()
{
    SVec3 d = Sub(m_vLookAt, m_vEye);
    if (Dot(d, d) > 0.0001f) d = Normalised(d);
    // The shake shifts the point aimed at, not the eye, so it turns the view without moving the
    // camera. With a farthest distance of 350 the aim lies 262.5 units ahead, and a sideways
    // offset of 5 turns the view by about 1.1 degrees.
    const SVec3 aim = Add(Add(Scale(d, m_fFarthest * 0.75f), m_vEye), m_vShakeOffset);
    const SVec3 r = Sub(aim, m_vEye);
    // World z serves as up unless the view is exactly vertical, where it would be parallel to the
    // view direction; y is used then.
    SVec3 up{0, 0, 1};
    if (r.x != 0.0f || r.y != 0.0f)
    {
        // In this mode the matrix is left as it stands, together with the axes and fixed matrices
        // derived from it.
        if (m_controller.m_iMode == 2) return;
        if (m_fRoll != 0.0f)
        {
            const SVec3 s = Normalised(Cross(r, {0, 0, 1}));
            // The quarter turn makes a roll near 0 give plain z as up; a larger roll leans it
            // toward the sideways vector.
            up =
                Add(Scale({0, 0, 1}, std::sin(m_fRoll + 1.570795f)), Scale(s, std::cos(m_fRoll + 1.570795f)));
        }
    }
    else if (r.z != 0.0f)
        up = {0, 1, 0};
    else
    {
        // Eye and aim coincide, so no direction exists. The axes and fixed matrices keep their
        // last values.
        m_camera.makeIdentity();
        return;
    }
    MakeCameraTransform(m_camera, m_vEye, r, up);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(m_camera.m[row][column]))
            {
                m_camera.makeIdentity();
                // The break leaves just the inner loop; this ends the outer one as well.
                row = 3;
                break;
            }
    const SVec3 third = Vec(m_camera.getRow(2));
    // The matrix's third row points backward out of the view, so forward is its negative.
    m_vForward = Scale(third, -1.0f);
    m_vRight = Vec(m_camera.getRow(0));
    m_vUp = Vec(m_camera.getRow(1));
    // Without a playfield the fixed matrices still follow the view, so the screen queries work.
    igMatrix44f view;
    if (!m_camera.invert(view)) view.makeIdentity();
    igMatrix44f::multiply(m_fixedViewProjection, view, m_fixedProjection);
    if (!m_fixedViewProjection.invert(m_inverseFixedViewProjection))
        m_inverseFixedViewProjection.makeIdentity();
}

void CZephraCamera::UpdateVisibility()
{
    GetCameraServices().UpdateVisibility(m_camera);
}

// ---------------------------------------------------------------------------------------
// Screen queries

bool CZephraCamera::ProjectPoint(const SVec3& point, float margin, SVec3* out)
{
    float w = 0.0f;
    const SVec3 p = TransformProjective(m_fixedViewProjection, point, w);
    // Written before the tests, so the caller gets the projected point even when the result is
    // false.
    if (out) *out = p;
    // The margin is in 512ths of the clip range's half: 100 widens the limit from 1 to about
    // 1.195.
    const float l = 1.0f + margin * 0.001953125f;
    // A point at or behind the eye's plane is never on screen, whatever the divide gives.
    if (!(w > 0.0f)) return false;
    // Depth is checked against the near side alone, so a point beyond the far plane can still
    // pass.
    return -l <= p.x && p.x <= l && -l <= p.y && p.y <= l && p.z >= -l;
}

SVec3& CZephraCamera::WorldToScreen(SVec3& out, const SVec3& point, const igMatrix44f* matrix)
{
    float w = 0.0f;
    const SVec3 p = TransformProjective(matrix ? *matrix : m_viewProjection, point, w);
    float left, right, bottom, top, height;
    GetCameraServices().GetScreenMetrics(left, right, bottom, top, height);
    // Maps clip -1 to the left edge and 1 to the right. The vertical screen position goes into z
    // and the depth into y; a clip y of 0 with height 480 gives z = 240.
    out.x = left + (right - left) * (p.x + 1.0f) * 0.5f;
    out.y = p.z;
    out.z = height * (p.y + 1.0f) * 0.5f;
    return out;
}

SVec3& CZephraCamera::ProjectToHud(SVec3& out, const SVec3& point)
{
    // Uses the playfield's matrix once Update has built it since the last placement, otherwise the
    // fixed one.
    return WorldToScreen(out, point, m_bPlayfieldProjection ? &m_viewProjection : &m_fixedViewProjection);
}

bool CZephraCamera::IsEntityOnScreen(uint32_t handle, float margin, SVec3* out)
{
    CEntity* entity = GetEntity(handle);
    // A missing entity or one that isn't an actor counts as on screen, and out is left untouched.
    if (!entity || !GetCameraServices().IsActor(entity)) return true;
    const igMatrix44f& matrix = m_bPlayfieldProjection ? m_viewProjection : m_fixedViewProjection;
    float w = 0.0f;
    // Projected here just for w, which WorldToScreen doesn't return. Behind the eye the divide can
    // still give a position that looks valid, so w must be tested.
    TransformProjective(matrix, entity->GetOrigin(), w);
    SVec3 s;
    WorldToScreen(s, entity->GetOrigin(), &matrix);
    if (out) *out = s;
    if (!(w > 0.0f)) return false;
    float left, right, bottom, top, height;
    GetCameraServices().GetScreenMetrics(left, right, bottom, top, height);
    // Sorted because either screen edge may have the larger number.
    const float lowY = top < bottom ? top : bottom, highY = top < bottom ? bottom : top;
    return left - margin <= s.x && s.x <= right + margin && lowY - margin <= s.z && s.z <= highY + margin;
}

bool CZephraCamera::IsSphereVisible(const SVec3& point, float radius, int32_t)
{
    // The view volume's planes from the columns of the view's fixed projection (row vectors
    // times the matrix; it follows the view also without a playfield): left, right,
    // bottom, top, near and far, each w +/- one clip coordinate.
    const igMatrix44f& m = m_fixedViewProjection;
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    const int32_t axes[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    for (int32_t k = 0; k < 6; ++k)
    {
        float plane[4];
        for (int32_t r = 0; r < 4; ++r)
            plane[r] = m.m[r][3] + signs[k] * m.m[r][axes[k]];
        // The plane's normal is not of unit length; dividing by it gives a distance in world units
        // that can be compared with the radius.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // A plane without a usable normal can't reject anything and is skipped.
        if (!(length > 0.0f)) continue;
        const float distance = (plane[0] * in[0] + plane[1] * in[1] + plane[2] * in[2] + plane[3]) / length;
        // One plane with the whole sphere outside is enough to reject. At radius 5 a distance of
        // -5 still passes and -5.1 doesn't. A sphere near a corner can pass all six and still lie
        // outside, so true means possibly visible.
        if (!(distance >= -radius)) return false;
    }
    return true;
}

void CZephraCamera::GetOffscreenPoint(uint32_t handle, float margin, SVec3& out)
{
    CEntity* entity = GetEntity(handle);
    // The result is written just when the entity exists and lies outside the widened screen. In
    // the other cases out keeps the caller's value, so it must be set beforehand.
    if (!entity) return;
    SVec3 s;
    WorldToScreen(s, entity->GetOrigin(), &m_viewProjection);
    float left, right, bottom, top, height;
    GetCameraServices().GetScreenMetrics(left, right, bottom, top, height);
    const float lowY = top < bottom ? top : bottom, highY = top < bottom ? bottom : top;
    if (left - margin <= s.x && s.x <= right + margin && lowY - margin <= s.z && s.z <= highY + margin)
        return;
    out = s;
}

void CZephraCamera::ClampToScreen(SVec3& out, CEntity* entity, int32_t axis, float limit, const SVec3& point,
                                  const SVec3& reference)
{
    // Axis 0 limits the horizontal clip coordinate and 1 the vertical; other values pass the point
    // through.
    if (axis != 0 && axis != 1)
    {
        out = point;
        return;
    }
    float w = 0.0f, wq = 0.0f;
    SVec3 p = TransformProjective(m_fixedViewProjection, point, w);
    const SVec3 q = TransformProjective(m_fixedViewProjection, reference, wq);
    // A reference, so changing it below moves p itself before the way back to the world.
    float& pa = axis == 0 ? p.x : p.y;
    const float qa = axis == 0 ? q.x : q.y;
    if (std::fabs(pa) <= std::fabs(limit))
    {
        out = point;
        return;
    }
    const float bound = std::fabs(limit);
    // The point goes to the limit, or to 98 percent of the reference's coordinate if that is
    // further out on the same side. With a limit of 0.8, a reference at 0.9 gives 0.882 and one at
    // 0.5 gives 0.8.
    if (pa > 0.0f)
        pa = qa * 0.98f > bound ? qa * 0.98f : bound;
    else
        pa = qa * 0.98f < -bound ? qa * 0.98f : -bound;
    // Back through the inverse with the point's own w.
    const float clip[4] = {p.x * w, p.y * w, p.z * w, w};
    float back[4];
    TransformHomogeneous(m_inverseFixedViewProjection, clip, back);
    SVec3 world{back[0], back[1], back[2]};
    if (back[3] != 0.0f) world = Scale(world, 1.0f / back[3]);
    // The way back through the matrix can change the height, so the point's own z is restored.
    world.z = point.z;
    // When this call returns true the reference itself is the result, not the clamped point.
    const bool keep = GetCameraServices().FindNearestReachable(entity, reference, Sub(world, reference));
    out = keep ? reference : world;
}

void CZephraCamera::DropToGround(SVec3& point)
{
    CStaticQuery* query = CreateQueryOfClassName("gameent");
    if (!query) return;
    // The filters narrow the trace to things the camera collides with, leaving out zone links,
    // actors and whatever fades out before the camera.
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    if (IEntityFactory* links = FindEntityFactory("zonelinkent")) query->CombineType(kQueryRemove, links);
    if (IEntityFactory* actors = FindEntityFactory("actor")) query->CombineType(kQueryRemove, actors);
    query->CombineTypeBits(kQueryKeep, kFlagCameraCollide);
    query->CombineTypeBits(kQueryRemove, kFlagCameraFadeOut);
    // Traces straight down to z = -1000, so ground below that height isn't found.
    const uint32_t entity = query->TraceSegment(point, {point.x, point.y, -1000.0f}, {0, 0, 0});
    SCollisionHit* hit = nullptr;
    // With occluder fading on, the hit of the entity the trace returned is preferred; otherwise,
    // or if it has none, the first hit is taken.
    if ((m_uFlagsA & kAFade) && entity) hit = query->GetHitOf(GetEntity(entity));
    if (!hit) hit = query->GetFirstHit();
    // Without a hit the point stays where it was. With one it ends at eye height above the
    // surface.
    if (hit)
    {
        point = hit->m_vPoint;
        point.z += kEyeHeight;
    }
    ReleaseQuery(query);
}

void CZephraCamera::RecountVisible()
{
    // Cleared first, so a query that can't be created leaves a count of 0 instead of an old one.
    m_iVisibleCount = 0;
    CStaticQuery* query = CreateQueryOfClassName("actor");
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagInView);
    ICameraServices& services = GetCameraServices();
    int16_t count = 0;
    ForEachQueryEntity(
        *query,
        [&](CEntity* actor)
        {
            // The first matching flag decides, in the order hero, enemy, alternate enemy; an actor
            // with none of them isn't counted.
            int32_t team = kFlagTeamNone;
            for (int32_t flag : {kFlagTeamHero, kFlagTeamEnemy, kFlagTeamAltEnemy})
                if (actor->TestFlag(flag))
                {
                    team = flag;
                    break;
                }
            const bool switched = (actor->GetStateByte() & kStateTeamSwitched) != 0;
            // The switched state reverses sides: a switched hero counts, a switched enemy doesn't.
            const bool side = (team == kFlagTeamHero && switched) ||
                              ((team == kFlagTeamEnemy || team == kFlagTeamAltEnemy) && !switched);
            // Besides its side, an actor needs a link value of -1 and a place on the screen
            // widened by a margin of 100.
            if (side && services.GetActorLink(actor) == -1 && ProjectPoint(actor->GetOrigin(), 100, nullptr))
                ++count;
        });
    m_iVisibleCount = count;
    // The query is released here once the count has been stored; the early return above has none
    // to release.
    ReleaseQuery(query);
}
