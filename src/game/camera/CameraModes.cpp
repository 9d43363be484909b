// The camera's mode controller: the per-frame controller steps, the scripted moves, pans
// and field-of-view changes, fixed and entity views, swing-around, the developer free-fly
// camera, motion paths, and the end of a mode with the jump or blend back to following.
#include <cmath>
#include <cstring>

#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraMath.h"
#include "game/camera/CameraServices.h"
#include "render/MotionPathCache.h"

namespace
{
// Starts, runs, times and ends the modes that can take the camera away from following the party,
// which is mode 0. A start method sets the mode and its timing in m_controller, and
// ControllerFrame then ends an expired mode and lets RunMode do the frame's step. Mode 10 joins
// move, pan and field-of-view changes, which share one start and end time. EndMode leads back to
// mode 0, either keeping the pose or through BeginReturnTransition, which blends over a short way
// and jumps over a long one.
constexpr float kDegrees = kPi / 180.0f;

// Half a cosine wave with flat ends: 0.25 gives about 0.146 and 0.5 gives 0.5. Input outside 0 to
// 1 is clamped.
float Ease(float x)
{
    if (x <= 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return 0.5f - 0.5f * std::cos(x * kPi);
}
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

// ---------------------------------------------------------------------------------------
// The controller frame

void CZephraCamera::ControllerFrame(float lookX, float lookY, float moveX, float moveY)
{
    ICameraServices& services = GetCameraServices();
    SCameraController& c = m_controller;
    // The focus holds either while the flag is set or until its end time. A handle that no longer
    // resolves leaves the goal as it was.
    if ((c.m_uFlags & SCameraController::kFocusOverride) || (c.m_fFocusEnd > 0.0f && m_fNow < c.m_fFocusEnd))
        if (CEntity* focus = GetEntity(c.m_uFocus))
        {
            m_vGoal = focus->GetOrigin();
            if (services.IsActor(focus)) m_vGoal.z += kEyeHeight;
        }
    // Expiry is checked before RunMode, so in the frame a mode runs out the following camera
    // already does the step. A mode with kHold runs until something ends it.
    if (c.m_iMode != 0 && !(c.m_uFlags & SCameraController::kHold) && c.m_fEnd <= m_fNow)
        EndMode(nullptr, nullptr, true);
    LookAtDamping();
    RunMode(lookX, lookY, moveX, moveY);

    const float q = UnscaledFrame();
    // The roll moves at a constant rate, a quarter turn per unit of unscaled frame time, and lands
    // exactly on its goal instead of swinging around it.
    if (m_fRoll != m_fRollGoal)
    {
        const float step = q * 1.570795f;
        const float d = m_fRollGoal - m_fRoll;
        m_fRoll = std::fabs(d) <= step ? m_fRollGoal : m_fRoll + (d > 0.0f ? step : -step);
    }
    // Comes after RunMode because it mixes the eye the mode has just placed with the old eye,
    // which drifts on at its last velocity. At e = 0.5 the result is the mean of both. A pan is
    // left out: its look-at point was built from the present eye, so moving the eye alone would
    // turn the scripted view.
    if (m_fNow < m_fTakeoverEnd && !(c.m_uScript & SCameraController::kScriptPan))
    {
        const float span = m_fTakeoverEnd - m_fTakeoverStart;
        const float t = m_fNow - m_fTakeoverStart + q;
        const float e = span > 0.0f ? Ease(t / span) : 1.0f;
        m_vEye =
            Add(Scale(m_vEye, e), Scale(Add(Scale(m_vTakeoverEyeVelocity, t), m_vTakeoverEye), 1.0f - e));
    }
    if (c.m_iMode != 0) FadeOccluders(m_vEye, m_vLookAt, 0.75f);
}

void CZephraCamera::RunMode(float lookX, float lookY, float moveX, float moveY)
{
    switch (m_controller.m_iMode)
    {
    case 0:
        LookAtStep();
        EyeSteps(lookX);
        break;
    case 1:
        FreeFlyStep(lookX, lookY, moveX, moveY);
        break;
    case 2:
        PathStep();
        break;
    case 3:
        LookAtStep();
        break;
    case 4:
        SwingStep();
        break;
    // Uses the same steps as following, but the look stick has no effect.
    case 5:
        LookAtStep();
        EyeSteps(0.0f);
        break;
    case 6:
        m_vEye = m_controller.m_vMoveTo;
        m_vGoal = m_vLookAt = m_controller.m_vLookAt;
        // Parks the step interpolation at the present time, so no old interval is left to catch up
        // when the mode ends.
        m_fStepFraction = 0.0f;
        m_fStepStart = m_fNow;
        break;
    case 7:
        // Modes 7 and 8 depend on an entity that can vanish while they run; they then end
        // themselves.
        if (CEntity* entity = GetEntity(m_uFocusEntity))
        {
            LookAtStep();
            m_vEye = entity->GetOrigin();
        }
        else
            EndScriptMode();
        break;
    case 8:
        if (CEntity* entity = GetEntity(m_uFocusEntity))
        {
            m_vEye = entity->GetOrigin();
            m_vLookAt = Add(m_vEye, Scale(AnglesToDirection(entity->GetAngles()), 100.0f));
        }
        else
            EndScriptMode();
        break;
    case 9:
        MagnetStep(lookY);
        break;
    case 10:
        ScriptStep();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Timing and the end of a mode

void CZephraCamera::SaveFollowAngles()
{
    // Angles are saved only out of mode 0, so a chain of scripted views keeps those from before
    // its first one. RestoreView goes back to them.
    if (m_controller.m_iMode != 0) return;
    m_controller.m_fSavedYaw = m_fYawGoal;
    m_controller.m_fSavedPitch = m_fPitch;
    m_controller.m_uFlags |= SCameraController::kSavedAngles;
}

// A positive time sets an end and clears kHold; zero or less means no end and sets kHold. Callers
// with a hold setting of their own must therefore apply it after this call.
void CZephraCamera::ApplyTiming(float seconds)
{
    SCameraController& c = m_controller;
    if (seconds > 0.0f)
    {
        c.m_fEnd = m_fNow + seconds;
        c.m_uFlags &= uint8_t(~SCameraController::kHold);
    }
    else
    {
        c.m_fEnd = 0.0f;
        c.m_uFlags |= SCameraController::kHold;
    }
    c.m_fStart = m_fNow;
}

void CZephraCamera::SetModeWithBlend(int32_t mode, float blend, float seconds)
{
    m_controller.m_iMode = mode;
    // The blend cannot outlast the mode: a blend of 2 with 0.5 seconds becomes 0.5, and zero
    // seconds gives no blend.
    if (seconds < blend) blend = seconds;
    if (blend > 0.0f)
    {
        m_fTakeoverStart = m_fNow;
        m_fTakeoverEnd = m_fNow + blend;
        m_vTakeoverEyeVelocity = m_vEyeVelocity;
        m_vTakeoverLookVelocity = m_vLookAtVelocity;
        m_vTakeoverEye = m_vEye;
        m_vTakeoverLook = m_vLookAt;
    }
    ApplyTiming(seconds);
}

// Cleans up after the running mode, stores the given points, if there are any, and returns to mode
// 0. The cleanup depends on the old mode number, so m_iMode must not change before it is done.
void CZephraCamera::EndMode(const SVec3* moveTo, const SVec3* lookAt, bool resetLookAt)
{
    SCameraController& c = m_controller;
    const int32_t mode = c.m_iMode;
    c.m_uFlags &= uint8_t(~SCameraController::kFocusOverride);
    c.m_fEnd = c.m_fStart = c.m_fFocusEnd = m_fNow;
    c.m_uFocus = 0;
    m_uFocusEntity = 0;
    m_vScriptOffset = {0, 0, 0};
    m_uFlagsC &= uint8_t(~kCReturnNoDamping);
    if (mode == 2)
    {
        m_pPath = nullptr;
        m_fPathStart = m_fPathEnd = m_fPathLastSample = 0.0f;
        // Looping is dropped and hold is set, the same resting state that StopMotionPath leaves.
        m_uFlagsA = uint8_t((m_uFlagsA & ~(kAPathHold | kAPathLoop)) | kAPathHold);
        ResetFOV();
    }
    else if (mode == 9)
        m_fSlideOffset = 0.0f;
    else if (mode == 10)
    {
        RequestSnap();
        // Needs m_iMode to be still 10, otherwise the field of view would not be given back.
        EndScriptedFov();
    }
    if (moveTo) c.m_vMoveTo = *moveTo;
    if (lookAt) c.m_vLookAt = *lookAt;
    // kBKeepPose is good for one call: EndRunningScript sets it so that a new script part can take
    // over from the present eye, and it is cleared at the end of this method.
    const bool keep = (m_uFlagsB & kBKeepPose) != 0;
    if (mode != 0 && !keep) BeginReturnTransition();
    c.m_iMode = 0;
    if (!keep)
        EyeSteps(0.0f);
    else
    {
        // With all step points on the present eye, interpolating between them cannot move it.
        m_vDesiredEye = m_vStepStartEye = m_vStepEndEye = m_vEye;
        m_fStepFraction = 0.0f;
        m_fStepStart = m_fNow;
    }
    if (resetLookAt) LookAtStep();
    m_uFlagsB &= uint8_t(~kBKeepPose);
}

// Works out where the following camera would stand now, then either jumps there or sets up a timed
// blend from the present eye.
void CZephraCamera::BeginReturnTransition()
{
    m_handOver.position[0] = m_vEye.x;
    m_handOver.position[1] = m_vEye.y;
    m_handOver.position[2] = m_vEye.z;
    m_handOver.distance = m_fDistance;
    m_handOver.lower = m_fNearest;
    m_handOver.upper = m_fDistance;
    m_handOver.weight = 1.0f;

    SVec3 c;
    const float yaw0 = PartyYaw(c, false);
    UpdateDesiredPitch();
    const float d = ViewDistance();
    const SVec3 target = PlaceEye(c, m_fDesiredPitch, yaw0, d);

    // The look-at point slides along the present line of sight to the spot nearest the party's
    // centre, so the picture does not turn when the blend starts. With the eye at the origin
    // looking along x, a centre at (300, 40, 0) gives (300, 0, 0).
    SVec3 ray = Sub(m_vLookAt, m_vEye);
    ray = Length(ray) < 0.1f ? SVec3{1, 0, 0} : Normalised(ray);
    const float along = Dot(Sub(c, m_vEye), ray);
    m_vLookAt = Add(m_vEye, Scale(ray, along > 0.0f ? along : 0.0f));
    SetGoalPoint(m_vLookAt);

    const float yaw = DirectionToEuler(Sub(m_vEye, m_vLookAt)).z;
    // The follow yaw is unwrapped near the present one first, so the difference is the turn really
    // needed and not a jump across the wrap.
    const float turn = UnwrapAngleNear(yaw, yaw0) - yaw;
    const float distance = Length(Sub(target, m_vEye));
    if (distance > 1200.0f || std::fabs(turn) > kPi)
    {
        Jump(target, yaw0, c, true);
        return;
    }
    m_vTransitionLookAt = m_vLookAt;
    m_controller.m_iMode = 0;
    const SVec3 eye = m_vEye, lookAt = m_vLookAt;
    Place(eye, lookAt);
    m_fZoomToggle = 0.0f;
    m_fStepStart = 0.0f;
    // The slowest of four changes sets the time, which is then held between 1 and 2 seconds. A
    // distance of 360 units asks for 1.5 seconds, a turn of 90 degrees for 2, a pitch change of 15
    // degrees for 1 and a view change of 5 degrees for 1.
    float duration = distance / 240.0f;
    duration = std::fmax(duration, std::fabs(turn) * 4.0f / kPi);
    duration = std::fmax(duration, std::fabs(m_fDesiredPitch - m_fPitch) * 12.0f / kPi);
    duration = std::fmax(duration, std::fabs(m_fBaseFov - m_fFov) * 0.2f);
    duration = duration < 1.0f ? 1.0f : (duration > 2.0f ? 2.0f : duration);
    m_fTransitionStart = m_fNow;
    m_fTransitionEnd = m_fNow + duration;
    // A snap still pending, such as one requested while mode 10 ended, would defeat the blend, so
    // it is withdrawn.
    m_uFlagsB = uint8_t((m_uFlagsB & ~kBSnap) | kBReturn);
}

// Puts the camera in its follow pose in one frame: yaw, pitch, view and damping take their target
// values directly. When the line from look-at point to eye is blocked, FindClearView has to find
// another place.
void CZephraCamera::Jump(const SVec3& eye, float yaw, const SVec3& lookAt, bool wideSearch)
{
    m_fYaw = m_fYawGoal = yaw;
    m_fDistanceGoal = m_fBaseDistance;
    m_vDesiredEye = eye;
    m_fFov = m_fBaseFov;
    m_vLookAt = lookAt;
    SetGoalPoint(lookAt);
    m_controller.m_iMode = 0;
    // Copies keep both points steady for Place and the sweep even when the caller passed
    // references to camera members.
    const SVec3 e = eye, l = lookAt;
    Place(e, l);
    m_fPitch = m_fDesiredPitch;
    m_fDamping = m_fDampingBase;
    RequestSnap();
    m_fClearance = 47.0f;
    if (!Sweep(l, e, 0.0f).Clear()) FindClearView(wideSearch);
}

// Linear: from 10 to 12 seconds, a time of 10.5 gives 0.25. Without a running return it answers 1,
// so UpdateTransitionFOV then yields the base view.
float CZephraCamera::GetTransitionFraction()
{
    if (!(m_uFlagsB & kBReturn)) return 1.0f;
    if (m_fNow < m_fTransitionStart) return 0.0f;
    if (m_fNow >= m_fTransitionEnd) return 1.0f;
    return (m_fNow - m_fTransitionStart) / (m_fTransitionEnd - m_fTransitionStart);
}

void CZephraCamera::UpdateTransitionFOV()
{
    m_fFov = m_fFovAtStart + (m_fBaseFov - m_fFovAtStart) * GetTransitionFraction();
}

// A scripted field-of-view change gives back the view it started from.
void CZephraCamera::EndScriptedFov()
{
    SCameraController& c = m_controller;
    if (c.m_iMode == 10 && (c.m_uScript & SCameraController::kScriptFov))
    {
        // With both ends equal, a further FovStep would give the same view. The script bits below
        // are cleared in any mode.
        c.m_fFovTo = c.m_fFovFrom;
        SetFOV(c.m_fFovFrom);
    }
    c.m_uScript = 0;
}

// Jumps back to the saved follow angles around the party's present centre, not the old one.
// Without saved angles it just ends the mode.
void CZephraCamera::RestoreView()
{
    SCameraController& c = m_controller;
    if (!(c.m_uFlags & SCameraController::kSavedAngles))
    {
        EndScriptMode();
        return;
    }
    // The jump back to following ends the scripted mode without passing through its end,
    // so a narrowed or widened view is given back here.
    EndScriptedFov();
    SVec3 centre;
    float facing;
    GetCameraServices().UpdateSharedCamera(centre, facing, false, false, false);
    const SVec3 eye = PlaceEye(centre, c.m_fSavedPitch, c.m_fSavedYaw, m_fBaseDistance);
    Jump(eye, c.m_fSavedYaw, centre, false);
    // Jump tested this line with 0 as the last argument; the second test uses the clearance, so a
    // gap too narrow for it is caught as well.
    if (!Sweep(centre, eye, m_fClearance).Clear()) FindClearView(false);
    // Cleared last, so a second call cannot jump to the same old angles again.
    c.m_uFlags &= uint8_t(~SCameraController::kSavedAngles);
}

// ---------------------------------------------------------------------------------------
// Scripted mode 10

float CZephraCamera::ScriptBlend()
{
    // The shared progress of move, pan and field of view, eased at both ends: a quarter of the
    // time gives about 0.146. A span of 0.01 seconds or less, or an end of 0 from ApplyTiming,
    // gives 1, which means the target at once.
    const float s = m_controller.m_fEnd - m_controller.m_fStart;
    if (!(s > 0.01f)) return 1.0f;
    float f = (m_fNow - m_controller.m_fStart) / s;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return 0.5f + 0.5f * std::cos(f * kPi - kPi);
}

void CZephraCamera::ScriptStep()
{
    // The move runs before the pan because PanStep builds the look-at point from m_vEye; the other
    // way round it would use the eye of the frame before.
    if (m_controller.m_uScript & SCameraController::kScriptMove) MoveStep();
    if (m_controller.m_uScript & SCameraController::kScriptPan) PanStep();
    if (m_controller.m_uScript & SCameraController::kScriptFov) FovStep();
}

void CZephraCamera::MoveStep()
{
    SCameraController& c = m_controller;
    // The distance is measured from the present eye on each step. Over 1200 units the move becomes
    // a cut: the takeover blend is stopped so it cannot pull the eye back, and the start point is
    // set to the target so that later steps stay there.
    if (Length(Sub(c.m_vMoveTo, m_vEye)) <= 1200.0f)
        m_vDesiredEye = Add(c.m_vMoveFrom, Scale(Sub(c.m_vMoveTo, c.m_vMoveFrom), ScriptBlend()));
    else
    {
        m_fTakeoverEnd = 0.0f;
        m_vDesiredEye = c.m_vMoveTo;
        c.m_vMoveFrom = c.m_vMoveTo;
    }
    m_vEye = m_vDesiredEye;
    m_fStepStart = m_fNow;
}

void CZephraCamera::PanStep()
{
    const SCameraController& c = m_controller;
    const float blend = ScriptBlend();
    // The turn takes the short way round unless kLongWay is set, which goes the other way: 30
    // degrees becomes -330.
    float turn = UnwrapAngleNear(c.m_vPanFrom.z, c.m_vPanTo.z) - c.m_vPanFrom.z;
    if (c.m_uFlags & SCameraController::kLongWay) turn += turn >= 0.0f ? -kTwoPi : kTwoPi;
    const float pitch = Lerp(c.m_vPanFrom.y, c.m_vPanTo.y, blend);
    const SVec3 angles{WrapAngle(Lerp(c.m_vPanFrom.x, c.m_vPanTo.x, blend)), WrapAngle(pitch),
                       WrapAngle(c.m_vPanFrom.z + turn * blend)};
    // Only the direction matters for the view; the 36 units just put the look-at point in front of
    // the eye.
    m_vGoal = m_vLookAt = Add(m_vEye, Scale(AnglesToDirection(angles), 36.0f));
    m_fStepStart = m_fNow;
    m_fPitch = pitch;
}

void CZephraCamera::FovStep()
{
    SetFOV(Lerp(m_controller.m_fFovFrom, m_controller.m_fFovTo, ScriptBlend()));
    m_fStepStart = m_fNow;
}

// Called before a new move or pan. If one of the same kind is running, the whole script ends,
// including its other parts; if not, nothing happens and the new part joins the script.
void CZephraCamera::EndRunningScript(uint16_t bit)
{
    if (m_controller.m_iMode != 10 || !(m_controller.m_uScript & bit)) return;
    SVec3 kept;
    GetFocus(kept);
    m_uFlagsB |= kBKeepPose;
    EndMode(nullptr, nullptr, true);
    // Written to all the step points, so that the steps EndMode has just run leave no trace in the
    // eye.
    m_vDesiredEye = m_vEye = m_vStepStartEye = m_vStepEndEye = kept;
}

void CZephraCamera::Move(const SVec3& to, float seconds, bool hold)
{
    SaveFollowAngles();
    MoveFromTo(m_vEye, to, seconds, hold);
}

void CZephraCamera::MoveFromTo(const SVec3& from, const SVec3& to, float seconds, bool hold)
{
    SaveFollowAngles();
    // Copied first because from may refer to m_vEye, as it does when Move calls, and
    // EndRunningScript can overwrite that.
    const SVec3 start = from;
    EndRunningScript(SCameraController::kScriptMove);
    if (!IsFinite(start) || !IsFinite(to)) return;
    SCameraController& c = m_controller;
    c.m_vMoveFrom = start;
    c.m_vMoveTo = to;
    m_vDesiredEye = m_vEye = start;
    // Joins a running script by adding its bit, or starts a new one with this bit alone.
    // ApplyTiming then restarts the shared clock, so parts already running are timed anew as well.
    c.m_uScript = c.m_iMode == 10 ? uint16_t(c.m_uScript | SCameraController::kScriptMove)
                                  : uint16_t(SCameraController::kScriptMove);
    c.m_iMode = 10;
    ApplyTiming(seconds);
    // Overrides what ApplyTiming chose. Zero seconds without hold leaves an end of 0, so the mode
    // ends at the next ControllerFrame.
    SetBit(c.m_uFlags, SCameraController::kHold, hold);
    MoveStep();
}

void CZephraCamera::Pan(const SVec3& degrees, float seconds, bool hold, bool longWay)
{
    const SVec3 to{WrapAngle(degrees.x * kDegrees), WrapAngle(degrees.y * kDegrees),
                   WrapAngle(degrees.z * kDegrees)};
    if (!IsFinite(to) || !std::isfinite(seconds)) return;
    SaveFollowAngles();
    // Starting from the present view direction avoids a jump at the first step. The angles go back
    // to degrees because PanFromTo expects degrees.
    const SVec3 from = DirectionToEuler(m_vForward);
    const SVec3 fromDegrees = Scale(from, 1.0f / kDegrees), toDegrees = Scale(to, 1.0f / kDegrees);
    PanFromTo(fromDegrees, toDegrees, seconds, hold, longWay);
}

void CZephraCamera::PanFromTo(const SVec3& fromDegrees, const SVec3& toDegrees, float seconds, bool hold,
                              bool longWay)
{
    const SVec3 from{WrapAngle(fromDegrees.x * kDegrees), WrapAngle(fromDegrees.y * kDegrees),
                     WrapAngle(fromDegrees.z * kDegrees)};
    const SVec3 to{WrapAngle(toDegrees.x * kDegrees), WrapAngle(toDegrees.y * kDegrees),
                   WrapAngle(toDegrees.z * kDegrees)};
    // All input is tested before any state changes, so a bad value leaves the running view alone.
    if (!IsFinite(from) || !IsFinite(to) || !std::isfinite(seconds)) return;
    SaveFollowAngles();
    EndRunningScript(SCameraController::kScriptPan);
    SCameraController& c = m_controller;
    c.m_vPanTo = to;
    c.m_vPanFrom = from;
    SetBit(c.m_uFlags, SCameraController::kLongWay, longWay);
    m_vGoal = m_vLookAt = Add(m_vEye, Scale(AnglesToDirection(from), 36.0f));
    c.m_uScript = c.m_iMode == 10 ? uint16_t(c.m_uScript | SCameraController::kScriptPan)
                                  : uint16_t(SCameraController::kScriptPan);
    c.m_iMode = 10;
    ApplyTiming(seconds);
    SetBit(c.m_uFlags, SCameraController::kHold, hold);
    PanStep();
}

void CZephraCamera::ChangeFOV(float degrees, float seconds, bool hold)
{
    // The negated test also rejects NaN, which a plain check for more than 180 would let through.
    if (!(std::fabs(degrees) <= 180.0f)) return;
    SaveFollowAngles();
    SCameraController& c = m_controller;
    c.m_fFovFrom = m_fFov;
    c.m_fFovTo = degrees;
    c.m_uScript = c.m_iMode == 10 ? uint16_t(c.m_uScript | SCameraController::kScriptFov)
                                  : uint16_t(SCameraController::kScriptFov);
    c.m_iMode = 10;
    ApplyTiming(seconds);
    SetBit(c.m_uFlags, SCameraController::kHold, hold);
    FovStep();
    m_fStepStart = m_fNow;
}

void CZephraCamera::FocusToEntity(uint32_t handle, float distance, float yawOffset, float pitchOffset,
                                  float seconds, bool hold, const SVec3& offset)
{
    CEntity* entity = GetEntity(handle);
    if (!entity || !(distance <= 100000.0f) || !(std::fabs(yawOffset) <= 720.0f) ||
        !(std::fabs(pitchOffset) <= 720.0f))
        return;
    SaveFollowAngles();
    SVec3 target = Add(entity->GetOrigin(), offset);
    const bool zeroOffset = offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f;
    // An actor without an explicit offset is aimed at 5/8 of its height above the origin: bounds
    // 96 units tall give 60.
    if (GetCameraServices().IsActor(entity) && zeroOffset)
    {
        const SBox local = entity->GetLocalBounds();
        target = entity->GetOrigin();
        target.z += 0.625f * (local.m_vMax.z - local.m_vMin.z);
    }
    // The offsets are relative to the entity's own facing, so the same values frame it from the
    // same side whichever way it looks.
    const SVec3 angles{0.0f, WrapAngle(WrapAngle(entity->GetAngles().y) + pitchOffset * kDegrees),
                       WrapAngle(WrapAngle(entity->GetAngles().z) + yawOffset * kDegrees)};
    // The eye ends up the given distance back from the target along the final view direction, and
    // the pan turns to that same direction in the same time, so the target is centred at the end.
    MoveFromTo(m_vEye, Sub(target, Scale(AnglesToDirection(angles), distance)), seconds, hold);
    PanFromTo(Scale(DirectionToEuler(m_vForward), 1.0f / kDegrees), Scale(angles, 1.0f / kDegrees), seconds,
              hold, false);
}

// ---------------------------------------------------------------------------------------
// Other script views

void CZephraCamera::OverrideFocusToEntity(uint32_t handle, float seconds)
{
    SaveFollowAngles();
    SCameraController& c = m_controller;
    // Zero or less holds the focus until it is cleared, and a positive time lets it lapse. One
    // form switches the other off, since ControllerFrame accepts either.
    if (seconds <= 0.0f)
    {
        c.m_uFlags |= SCameraController::kFocusOverride;
        c.m_fFocusEnd = 0.0f;
    }
    else
    {
        c.m_uFlags &= uint8_t(~SCameraController::kFocusOverride);
        c.m_fFocusEnd = m_fNow + seconds;
    }
    c.m_uFocus = handle;
}

void CZephraCamera::ClearFocusOverride()
{
    // The handle stays in m_uFocus, but ControllerFrame ignores it once both the flag and the time
    // are gone.
    m_controller.m_uFlags &= uint8_t(~SCameraController::kFocusOverride);
    m_controller.m_fFocusEnd = 0.0f;
}

void CZephraCamera::ShowLocation(const SVec3& eye, const SVec3& lookAt, float seconds)
{
    if (!IsFinite(eye) || !IsFinite(lookAt)) return;
    SaveFollowAngles();
    m_controller.m_iMode = 6;
    m_controller.m_vMoveTo = eye;
    m_controller.m_vLookAt = lookAt;
    ApplyTiming(seconds);
    // The step points are moved along with the eye, so nothing interpolates from the old place.
    m_vEye = m_vDesiredEye = m_vStepStartEye = m_vStepEndEye = eye;
    m_vGoal = m_vLookAt = lookAt;
    m_fStepFraction = 0.0f;
    m_fStepStart = m_fNow;
}

void CZephraCamera::ViewFromEntity(uint32_t handle, float seconds)
{
    SaveFollowAngles();
    if (!GetEntity(handle)) return;
    m_uFocusEntity = handle;
    m_controller.m_iMode = 8;
    ApplyTiming(seconds);
    // Runs the first step at once, so the view is already the entity's before the next
    // ControllerFrame.
    RunMode(0, 0, 0, 0);
}

void CZephraCamera::RideEntity(uint32_t handle, float seconds)
{
    SaveFollowAngles();
    CEntity* entity = GetEntity(handle);
    if (!entity) return;
    m_uFocusEntity = handle;
    m_controller.m_iMode = 7;
    ApplyTiming(seconds);
    m_vEye = entity->GetOrigin();
}

void CZephraCamera::SwingAround(float seconds)
{
    m_controller.m_iMode = 4;
    ApplyTiming(seconds);
    SwingPose();
    m_fStepStart = m_fNow;
    LookAtStep();
    SwingStep();
}

void CZephraCamera::Freeze(float seconds)
{
    // Mode 3 runs LookAtStep alone: the eye stays where it is while the look-at point is still
    // updated.
    m_controller.m_iMode = 3;
    ApplyTiming(seconds);
}

void CZephraCamera::SetAngles(float distance, float yawDegrees, float pitchDegrees, float seconds)
{
    SaveFollowAngles();
    SCameraController& c = m_controller;
    c.m_fYaw = WrapAngle(yawDegrees * kDegrees);
    c.m_fPitch = WrapAngle(pitchDegrees * kDegrees);
    c.m_fDistance = distance;
    c.m_iMode = 5;
    ApplyTiming(seconds);
    m_fStepStart = 0.0f;
    // The eye lies behind the goal as seen along the given angles, so that the camera looks along
    // them.
    m_vDesiredEye = Sub(m_vFrameGoal, Scale(AnglesToDirection({0.0f, c.m_fPitch, c.m_fYaw}), distance));
}

void CZephraCamera::SwingPose()
{
    // The yaw runs from the eye to the goal, and the new eye is set out from the goal along it, so
    // it lands on the far side of the goal from the present eye.
    const float y = std::atan2(m_vFrameGoal.y - m_vEye.y, m_vFrameGoal.x - m_vEye.x);
    m_fYaw = y;
    const float up = 0.47123894f;
    // At 27 degrees and 150 units the eye sits about 68 units above the goal and 134 units away on
    // the level.
    m_vDesiredEye = Add(
        m_vFrameGoal, Scale({std::cos(up) * std::cos(y), std::cos(up) * std::sin(y), std::sin(up)}, 150.0f));
    const SSweep sweep = Sweep(m_vFrameGoal, m_vDesiredEye, 0.0f);
    // A blocked eye moves in to the stop point only if enough distance remains: a fraction of 0.5
    // leaves 75 units, which must be at least m_fNearest. Otherwise the full distance is kept.
    if (!sweep.Clear() && sweep.m_fFraction * 150.0f >= m_fNearest) m_vDesiredEye = sweep.m_vStop;
}

void CZephraCamera::SwingStep()
{
    // Time is counted in steps of 0.033 seconds, so 1 is one whole step. Two steps or more behind,
    // or a negative time, starts again from a new pose.
    float fraction = (m_fNow - m_fStepStart) * 30.30303f;
    if (fraction < 0.0f || fraction >= 2.0f)
    {
        SwingPose();
        m_vStepStartEye = m_vStepEndEye = m_vDesiredEye;
        fraction = 0.0f;
        m_fStepStart = m_fNow;
    }
    else if (fraction > 1.0f)
    {
        // Each step covers half of what is left to the desired eye, so the motion slows as it
        // nears it. The rest of the time is carried over: 1.4 becomes 0.4.
        m_vStepStartEye = m_vStepEndEye;
        m_vStepEndEye = Add(m_vStepStartEye, Scale(Sub(m_vDesiredEye, m_vStepStartEye), 0.5f));
        m_fStepStart += 0.033f;
        fraction -= 1.0f;
    }
    m_fStepFraction = fraction;
    m_vEye = Add(m_vStepStartEye, Scale(Sub(m_vStepEndEye, m_vStepStartEye), fraction));
}

// ---------------------------------------------------------------------------------------
// Free fly

void CZephraCamera::ToggleFreeFly()
{
    m_uFlagsA ^= kAFreeFlyArmed;
    if (m_uFlagsA & kAFreeFlyArmed)
        StartFreeFly();
    else
        EndMode(nullptr, nullptr, true);
}

void CZephraCamera::StartFreeFly()
{
    m_fFlyPitch = m_fPitch;
    m_fYawGoal = m_fYaw;
    m_vEye = m_vDesiredEye;
    m_vShakeOffset = {0, 0, 0};
    m_controller.m_iMode = 1;
    // Without an end time and with kHold, ControllerFrame does not end the mode; ToggleFreeFly
    // does.
    m_controller.m_fEnd = 0.0f;
    m_controller.m_uFlags |= SCameraController::kHold;
    m_controller.m_fStart = m_fNow;
    FreeFlyStep(0, 0, 0, 0);
}

void CZephraCamera::FreeFlyStep(float lookX, float lookY, float moveX, float moveY)
{
    ICameraServices& services = GetCameraServices();
    auto held = [&](int32_t axis) { return services.GetControllerAxis(axis) != 0.0f; };
    const float speed = held(4) ? 300.0f : 100.0f;
    // Cubing keeps the sign and makes small deflections fine: half a stick turns by 0.001 radians
    // per call, a full one by 0.008.
    m_fYawGoal -= 0.008f * lookX * lookX * lookX;
    m_fFlyPitch -= 0.008f * lookY * lookY * lookY;
    // The limit of about 86 degrees stops short of straight up or down, where yaw would no longer
    // steer the view.
    m_fFlyPitch = m_fFlyPitch < -1.5f ? -1.5f : (m_fFlyPitch > 1.5f ? 1.5f : m_fFlyPitch);
    // The look-at point is rebuilt at the end of the method, so the movement here follows the
    // direction of the call before.
    SVec3 f = Normalised(Sub(m_vLookAt, m_vEye));
    if (held(12))
    {
        f.z = 0.0f;
        f = Normalised(f);
    }
    m_vEye = Add(m_vEye, Scale(f, speed * moveY * 0.02f));
    const float up = (held(14) || held(6)) ? 1.0f : 0.0f;
    const float down = (held(15) || held(8)) ? 1.0f : 0.0f;
    m_vEye.z += (up - down) * (held(4) ? 2.5f : 0.8f);
    m_fFov += (services.GetControllerAxis(16) - services.GetControllerAxis(17)) * 0.2f;
    m_fFov = m_fFov < 5.0f ? 5.0f : (m_fFov > 120.0f ? 120.0f : m_fFov);
    // The yaw points from the look-at point back to the eye, so a quarter turn further is the
    // viewer's right.
    const float side = m_fYawGoal + 1.570795f;
    m_vEye = Add(m_vEye, Scale({std::cos(side), std::sin(side), 0.0f}, speed * moveX * 0.02f));
    m_vLookAt = Sub(m_vEye, Scale({std::cos(m_fYawGoal) * std::cos(m_fFlyPitch),
                                   std::sin(m_fYawGoal) * std::cos(m_fFlyPitch), std::sin(m_fFlyPitch)},
                                  100.0f));
}

// ---------------------------------------------------------------------------------------
// Motion paths

void CZephraCamera::FollowMotionPath(const char* name, const char* subName, bool timed, bool hold, bool loop,
                                     const char* signal, uint32_t entity, bool attach)
{
    char key[256] = {};
    auto append = [&](const char* text)
    {
        if (!text) return;
        const size_t used = std::strlen(key), extra = std::strlen(text);
        // A piece is added only if it fits together with its terminator; one that is too long is
        // dropped whole, so the key stays terminated.
        if (used + extra < sizeof(key)) std::memcpy(key + used, text, extra + 1);
    };
    append(name);
    append("/");
    append(subName);
    char pooled[kPoolKeyBufferSize];
    FormatPoolKey(12, key, pooled);
    m_pPath = GetMotionPathCache().Find(pooled);
    if (timed && m_pPath)
    {
        // Playback starts at the current game time: a start of 50 and a duration of 8 give an end
        // of 58.
        m_fPathStart = GetCameraServices().GetGameTime();
        m_fPathEnd = m_fPathStart + m_pPath->GetDuration();
    }
    SetBit(m_uFlagsA, kAPathHold, hold);
    SetBit(m_uFlagsA, kAPathLoop, loop);
    m_fPathLastSample = 0.0f;
    if (signal && *signal) m_hPathSignal = handle_str<3>(signal);
    // Without a valid entity the focus is 0 and the path's matrix is used as it stands.
    m_controller.m_uFocus = GetEntity(entity) ? entity : 0;
    m_bPathAttach = m_controller.m_uFocus ? (attach ? 1 : 0) : 1;
    m_controller.m_iMode = 2;
    m_controller.m_fEnd = 0.0f;
    m_controller.m_uFlags |= SCameraController::kHold;
    m_controller.m_fStart = m_fNow;
    PathStep();
}

void CZephraCamera::PathStep()
{
    if (!m_pPath)
    {
        StopMotionPath();
        return;
    }
    float t = GetCameraServices().GetGameTime();
    if (t >= m_fPathEnd)
    {
        if (!m_hPathSignal.empty())
        {
            GetCameraServices().Signal(m_hPathSignal.c_str());
            // Cleared once sent, so a held or looping path signals its end a single time.
            m_hPathSignal = handle_str<3>();
        }
        if (m_uFlagsA & kAPathHold)
            t = m_fPathEnd;
        else if (m_uFlagsA & kAPathLoop)
        {
            const float duration = m_pPath->GetDuration();
            // A duration of zero would keep this loop from ending. With an end of 58, a duration
            // of 8 and a time of 75, the window moves on to 74 to 82.
            if (duration > 0.0f)
                while (t >= m_fPathEnd)
                {
                    m_fPathStart += duration;
                    m_fPathEnd += duration;
                }
        }
        else
        {
            StopMotionPath();
            return;
        }
    }
    if (!(t > m_fPathLastSample && t >= m_fPathStart)) return;
    m_fPathLastSample = t;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    if (!m_pPath->GetMatrixAt(t - m_fPathStart, m)) return;
    if (CEntity* relative = GetEntity(m_controller.m_uFocus))
    {
        Gap::Math::igMatrix44f world;
        relative->GetCollisionTransform(world);
        // With attach off, the path is shifted to the entity's origin but ignores its rotation;
        // otherwise it turns with the entity.
        if (m_bPathAttach == 0)
        {
            const Gap::Math::igVec3f origin = {relative->GetOrigin().x, relative->GetOrigin().y,
                                               relative->GetOrigin().z};
            m.m[3][0] += origin.x;
            m.m[3][1] += origin.y;
            m.m[3][2] += origin.z;
        }
        else
        {
            // The entity's scale is taken out of its axes, so a scaled entity does not stretch the
            // path.
            const float scale = Length(Vec(world.getRow(0)));
            if (scale > 0.0f)
                for (int r = 0; r < 3; ++r)
                    for (int col = 0; col < 3; ++col)
                        world.m[r][col] /= scale;
            Gap::Math::igMatrix44f moved;
            Gap::Math::igMatrix44f::multiply(moved, m, world);
            m = moved;
        }
    }
    const float row0 = Length(Vec(m.getRow(0))), row2 = Length(Vec(m.getRow(2)));
    // The path carries its view in the ratio of two row lengths: equal rows give 45 degrees, 2 to
    // 1 gives 90. It has to be read before the rows are made unit length below.
    if (row2 > 0.0f) m_fFov = 45.0f * row0 / row2;
    for (int r = 0; r < 3; ++r)
    {
        const SVec3 unit = Normalised(Vec(m.getRow(r)));
        m.m[r][0] = unit.x;
        m.m[r][1] = unit.y;
        m.m[r][2] = unit.z;
    }
    // The camera looks along its own negative z, so forward is row 2 reversed.
    m_vForward = Scale(Vec(m.getRow(2)), -1.0f);
    m_vRight = Vec(m.getRow(0));
    m_vUp = Vec(m.getRow(1));
    m_camera = m;
    m_pathMatrix = m;
    m_vEye = Vec(m.getTranslation());
    m_vLookAt = Add(m_vEye, Scale(m_vForward, 100.0f));
}

void CZephraCamera::StopMotionPath()
{
    m_pPath = nullptr;
    m_fPathStart = m_fPathEnd = m_fPathLastSample = 0.0f;
    m_uFlagsA = uint8_t((m_uFlagsA & ~(kAPathHold | kAPathLoop)) | kAPathHold);
    m_controller.m_uFocus = 0;
    // Outside an active zone the mode number stays as it is, and PathStep comes back here while
    // the path is null.
    if (GetCameraServices().IsZoneActive()) EndScriptMode();
}
