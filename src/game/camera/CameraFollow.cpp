// The follow camera: look-at damping and the look-at step, the eye's 0.1 s steps toward
// the desired pose, distance and pitch limits, the collision sweep, the obstruction pitch,
// the slide around obstacles, the clear-view search, zoom input, the timed look target
// and the framing of a featured enemy.
#include <cmath>

#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraMath.h"
#include "game/camera/CameraServices.h"

namespace
{
constexpr float kFiveDegrees = 0.08726639f;
constexpr float kMaxObstructionPitch = 1.3089958f;

float MoveToward(float value, float target, float up, float down)
{
    if (target > value) return target - value > up ? value + up : target;
    return value - target > down ? value - down : target;
}
float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Look-at

void CZephraCamera::LookAtDamping()
{
    ICameraServices& services = GetCameraServices();
    if (services.GetActivePlayerCount() < 2)
    {
        m_fDamping = m_fDampingBase;
        if ((m_uFlagsB & kBReturn) && !(m_uFlagsC & kCReturnNoDamping))
        {
            const float f = GetTransitionFraction();
            if (f <= 1.0f) m_fDamping = m_fDampingAtStart + (m_fDampingBase - m_fDampingAtStart) * f;
        }
    }
    else
    {
        const float f = (m_fNow - m_fTwoPlayerStart) * 0.5f;
        m_fDamping = f <= 1.0f ? m_fTwoPlayerInitial + (m_fTwoPlayerSettled - m_fTwoPlayerInitial) * f
                               : m_fTwoPlayerSettled;
    }
    if (services.IsVorkanMode()) m_fDamping = 0.0001f;
    float g = 1.0f;
    if (m_fLookTargetEnd != 0.0f) g = m_fNow > m_fLookTargetEnd ? (m_fNow - m_fLookTargetEnd) * 0.8f : 0.0f;
    if (g > 0.0f && g < 1.0f)
        m_fDamping = m_fLookInitial + (m_fLookSettled - m_fLookInitial) * g;
    else if (g == 0.0f)
        m_fDamping = m_fLookHeld;
}

void CZephraCamera::LookAtStep()
{
    m_vFrameGoal = m_vGoal;
    const SVec3 target = Add(m_vFrameGoal, m_vScriptOffset);
    const float keep = std::pow(m_fDamping, UnscaledFrame());
    m_vLookAt = Sub(target, Scale(Sub(target, m_vLookAt), keep));
}

// ---------------------------------------------------------------------------------------
// Eye steps and the desired pose

void CZephraCamera::EyeSteps(float lookX)
{
    float fraction = (m_fNow - m_fStepStart) * 10.0f;
    if (fraction < 0.0f || fraction >= 2.0f)
    {
        DesiredPose(lookX);
        m_vStepStartEye = m_vStepEndEye = m_vDesiredEye;
        fraction = 0.0f;
        m_fStepStart = m_fNow;
    }
    else if (fraction <= 1.0f)
    {
        if (m_uFlagsB & kBObstructionPitchDue) ObstructionPitch(m_fDistance);
    }
    else
    {
        m_fNextHeroScan = 0.0f;
        m_vStepStartEye = m_vStepEndEye;
        DesiredPose(lookX);
        m_vStepEndEye = Add(m_vStepStartEye, Scale(Sub(m_vDesiredEye, m_vStepStartEye), m_fPositionGain));
        m_fStepStart += 0.1f;
        fraction -= 1.0f;
    }
    m_fStepFraction = fraction;
    m_vEye = Add(m_vStepStartEye, Scale(Sub(m_vStepEndEye, m_vStepStartEye), fraction));
}

void CZephraCamera::UpdateDesiredPitch()
{
    if ((m_uFlagsC & kCClose) || m_uZoomState == 1)
        m_fDesiredPitch = m_fBasePitch * 0.95f;
    else if (m_uZoomState == 2)
        m_fDesiredPitch = m_fBasePitch * 1.15f;
    else
    {
        const float f = Clamp((m_fDistance - m_fNearest) * m_fInverseRange, 0.0f, 1.0f);
        m_fDesiredPitch = (m_fBasePitch - m_fZoomPitch) * (1.0f - f) + m_fBasePitch * f;
    }
}

bool CZephraCamera::LookTargetWindow()
{
    return m_fLookTargetEnd != 0.0f && (m_fNow - m_fLookTargetEnd) * 0.8f < 1.0f;
}

SVec3 CZephraCamera::StepCentre()
{
    if (!LookTargetWindow()) return m_vFrameGoal;
    SVec3 centre;
    float yaw;
    GetCameraServices().UpdateSharedCamera(centre, yaw, true, false, false);
    return centre;
}

void CZephraCamera::DesiredPose(float x)
{
    if (m_controller.m_iMode == 5)
    {
        // Fixed angles: the controller's pose around the frame goal.
        m_vDesiredEye =
            Sub(m_vFrameGoal, Scale(AnglesToDirection({0.0f, m_controller.m_fPitch, m_controller.m_fYaw}),
                                    m_controller.m_fDistance));
        return;
    }
    ICameraServices& services = GetCameraServices();
    const float divisor = TimeScaleDivisor();
    if (services.GetClampedPlayerCount() >= 2) x *= 0.667f;

    if ((m_uFlagsB & kBReturn) && m_fNow < m_fTransitionEnd)
    {
        const float span = m_fTransitionEnd - m_fTransitionStart;
        m_handOver.weight = span > 0.0f ? Clamp((m_fTransitionEnd - m_fNow) / span, 0.0f, 1.0f) : 0.0f;
    }
    else
    {
        m_handOver.weight = 0.0f;
        m_uFlagsB &= uint8_t(~kBReturn);
    }

    CEntity* target = GetEntity(services.GetDefaultTarget());
    if (target && services.IsActor(target))
        FeaturedFraming();
    else
        m_featured.weight = 0.0f;

    if (m_controller.m_iMode == 0)
        if (CEntity* magnet = FindMagnet(m_vFrameGoal); magnet && MagnetPose(magnet, false))
        {
            MagnetPose(magnet, false);
            EnterMagnetMode(magnet, Length(Sub(Vec(m_magnet.position), m_vEye)) * 0.002f);
        }

    float yaw = m_fYaw;
    bool skipOcclusion = false;
    if (!ViewFollows() && !(m_uFlagsB & kBInMagnet))
    {
        m_fFreeYaw = WrapAngle(m_fFreeYaw - x * 0.25f);
        yaw = m_fFreeYaw;
    }
    else if (m_fNow >= m_fAutoYawHold)
    {
        yaw = WrapAngle(std::atan2(m_vEye.y - m_vFrameGoal.y, m_vEye.x - m_vFrameGoal.x) - x * 0.4f);
        if (m_uFlagsB & kBInMagnet)
        {
            m_fFreeYaw = yaw;
            m_uFlagsB &= uint8_t(~kBInMagnet);
        }
        skipOcclusion = m_fNow - 0.5f < m_fLastPlacement;
    }
    const float turn = UnwrapAngleNear(m_fYawGoal, yaw) - m_fYawGoal;
    if (std::fabs(turn) > kPi * 0.5f)
    {
        yaw = WrapAngle(m_fYawGoal + (turn > 0.0f ? kPi * 0.5f : -kPi * 0.5f));
        if (!ViewFollows()) m_fFreeYaw = yaw;
    }
    m_fYaw = yaw;

    m_fDistanceGoal = Clamp(m_fDistanceGoal, m_fNearest, m_fFarthest);
    UpdateDesiredPitch();
    float target_distance = m_fDistanceGoal;
    if (m_uFlagsC & kCClose)
        target_distance *= 0.65f;
    else if (m_uZoomState == 2)
        target_distance *= 1.2f;
    m_uFlagsB |= kBObstructionPitchDue;
    const float p0 = m_fObstructionPitch;

    float lower = m_fNearest, upper = m_fFarthest;
    BlendCameraDistance(m_featured, target_distance, lower, upper);
    BlendCameraDistance(m_handOver, target_distance, lower, upper);
    target_distance = Clamp(target_distance, lower, upper);
    if (m_fNow - 0.5f < m_fZoomToggle)
        m_fDistance = target_distance;
    else
        m_fDistance = MoveToward(m_fDistance, target_distance, 30.0f / divisor, 30.0f / divisor);

    m_fYawGoal = yaw;
    if (m_fNow - 0.5f >= m_fZoomToggle)
        m_fPitch = MoveToward(m_fPitch, p0, 0.03490656f / divisor, 0.03490656f / 3.0f / divisor);
    else
        m_fPitch = p0;

    const SVec3 centre = StepCentre();
    float position[3];
    const SVec3 eye = PlaceEye(centre, m_fPitch, m_fYawGoal, m_fDistance);
    position[0] = eye.x;
    position[1] = eye.y;
    position[2] = eye.z;
    BlendCameraPosition(m_featured, position);
    BlendCameraPosition(m_handOver, position);
    const SVec3 desired = Vec(position);
    FadeOccluders(desired, m_vLookAt, 0.75f);
    RecomputeFromEye(desired, centre);
    if (skipOcclusion)
        m_vDesiredEye = desired;
    else
        Occlusion(desired, centre);
}

// ---------------------------------------------------------------------------------------
// Collision

CZephraCamera::SSweep CZephraCamera::Sweep(const SVec3& from, const SVec3& to, float radius)
{
    SSweep result{1.0f, to, {0, 0, 0}};
    CStaticQuery* query = CreateQueryOfClassName("gameent");
    if (!query) return result;
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    if (IEntityFactory* links = FindEntityFactory("zonelinkent")) query->CombineType(kQueryRemove, links);
    query->CombineTypeBits(kQueryKeep, kFlagCameraCollide);
    query->TraceSegment(from, to, {radius, radius, radius});

    const SCollisionHit* found = nullptr;
    const uint32_t worldHandle = []
    {
        uint32_t handle = 0;
        return GetWorld()->GetWorldEntityHandle(handle);
    }();
    if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
    {
        for (int32_t i = 0; i < order->GetCount() && !found; ++i)
        {
            CEntity* entity = order->GetEntity(i);
            SCollisionHit* hit = query->GetHitOf(entity);
            if (!entity || !hit || entity->GetHandle() == worldHandle) continue;
            if ((m_uFlagsA & kAFade) && entity->TestFlag(kFlagCameraFadeOut))
            {
                GetCameraServices().FadeOut(entity, 0.0f, 1.4f, 0.4f, 0.2f);
                continue;
            }
            found = hit;
        }
        ReleaseOrder(order);
    }
    if (!found) found = query->GetWorldHit();
    if (found) result = {found->m_fFraction, found->m_vPosition, found->m_vAway};
    ReleaseQuery(query);
    return result;
}

void CZephraCamera::ObstructionPitch(float distance)
{
    const SVec3 centre = StepCentre();
    float pitch = m_fDesiredPitch;
    int tries = 1;
    // Compared with a small tolerance: a pitch that has climbed to exactly desired + 5
    // degrees must go on climbing while the view stays blocked.
    if (m_fDesiredPitch + kFiveDegrees < m_fPitch + 1e-3f)
    {
        tries = 2;
        pitch = m_fPitch - kFiveDegrees;
    }
    for (;;)
    {
        const SVec3 eye = PlaceEye(m_vFrameGoal, pitch, m_fYawGoal, distance);
        if (Sweep(centre, eye, 0.0f).Clear()) break;
        pitch += kFiveDegrees;
        if (pitch >= kMaxObstructionPitch || --tries <= 0) break;
    }
    m_fObstructionPitch = pitch < kMaxObstructionPitch ? pitch : kMaxObstructionPitch;
    m_uFlagsB &= uint8_t(~kBObstructionPitchDue);
}

SVec3 CZephraCamera::LeadPointOf(const SVec3& p) const
{
    return Sub(p, Scale(AnglesToDirection({0.0f, -m_fPitch, m_fYawGoal}), 45.0f));
}

void CZephraCamera::RecomputeFromEye(const SVec3& p, const SVec3& centre)
{
    const SVec3 d = Sub(p, centre);
    const SVec3 angles = DirectionToEuler(d);
    m_fPitch = -angles.y;
    m_fDistance = Length(d);
    m_fYawGoal = angles.z;
}

void CZephraCamera::Occlusion(SVec3 p, const SVec3& centre)
{
    const float d0 = Length(Sub(p, m_vLookAt));
    const bool mayReframe = m_controller.m_iMode == 0 && !m_uCurrentMagnet && m_magnet.weight == 0.0f &&
                            m_featured.weight == 0.0f;
    const SVec3 jump = Sub(m_vStepStartEye, p);
    if ((mayReframe && d0 > 1.5f * m_fFarthest) || (Dot(jump, jump) > 57600.0f && IsObstructed()))
    {
        FindClearView(true);
        return;
    }
    if (Dot(m_vLead, m_vLead) < 1.0f)
    {
        m_vLead = LeadPointOf(m_vStepStartEye);
        m_fClearance = 47.0f;
        m_fClearance += 6.0f;
    }
    int slides = 0;
    bool accepted = false;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const SVec3 q = LeadPointOf(p);
        const SVec3 step = Sub(q, m_vLead);
        if (Dot(step, step) <= 0.1f)
        {
            accepted = true;
            break;
        }
        const SSweep sweep = Sweep(m_vLead, q, m_fClearance);
        if (sweep.Clear())
        {
            accepted = true;
            break;
        }
        if (attempt == 2) break;
        const SVec3 a = Sub(p, m_vStepStartEye);
        const SVec3 t = Scale(a, (1.0f - sweep.m_fFraction) * 0.25f);
        const SVec3 m = Normalised(Scale(sweep.m_vContact, -1.0f));
        const float k = Dot(t, m);
        const SVec3 w = Sub(m_vLead, sweep.m_vStop);
        const float wLength = Length(w);
        if (wLength <= 0.01f) break;
        p = Add(Add(Add(m_vStepStartEye, Scale(a, sweep.m_fFraction * 0.75f)), Sub(t, Scale(m, k * 1.5f))),
                Scale(w, 1.0f / wLength));
        RecomputeFromEye(p, centre);
        ++slides;
    }
    if (!accepted)
    {
        p = m_vLead;
        RecomputeFromEye(p, centre);
        if (!ViewFollows()) m_fFreeYaw = m_fYawGoal;
        m_vDesiredEye = p;
        return;
    }
    if (slides > 0)
    {
        const float d = Length(Sub(p, m_vLookAt));
        if (d > d0 && d > m_fFarthest && (m_uFlagsB & kBObstructed) && m_fNow - m_fObstructedSince > 1.25f)
        {
            FindClearView(true);
            return;
        }
        if (!(m_uFlagsB & kBObstructed)) m_fObstructedSince = m_fNow;
        m_uFlagsB |= kBObstructed;
    }
    m_vDesiredEye = p;
    RecomputeFromEye(p, centre);
    m_vLead = LeadPointOf(p);
    if (!GetCameraServices().GetOption(kCameraOptionFollow) && !(m_uFlagsC & kCInOverheadMagnet))
        m_fFreeYaw = m_fYawGoal;
    if (slides == 0)
    {
        m_uFlagsB &= uint8_t(~kBObstructed);
        m_fObstructedSince = 0.0f;
    }
}

bool CZephraCamera::EyeClearanceBlocked(const SVec3& eye, const SVec3& centre)
{
    const float r = m_fClearance;
    if (r <= 0.0f) return false;
    const SVec3 u = Sub(centre, eye);
    const float l = Length(u);
    if (l == 0.0f) return true;
    const SVec3 unit = Scale(u, 1.0f / l);
    const float horizontal = std::sqrt(unit.x * unit.x + unit.y * unit.y);
    if (horizontal == 0.0f || -unit.z <= 0.0f) return true;
    const float a = std::fmin(r / -unit.z, l * 0.5f);
    const float b = Clamp(r / horizontal, a, l - a > a ? l - a : a);
    if (!Sweep(Add(eye, Scale(unit, b)), eye, r).Clear()) return true;
    const float e = r + 9.0f;
    const SVec3 axes[3] = {{0, 0, e}, {0, e, 0}, {e, 0, 0}};
    for (const SVec3& axis : axes)
    {
        if (!Sweep(Sub(eye, axis), Add(eye, axis), 0.0f).Clear()) return true;
        if (!Sweep(Add(eye, axis), Sub(eye, axis), 0.0f).Clear()) return true;
    }
    return false;
}

float CZephraCamera::PartyYaw(SVec3& centre, bool groundRaised)
{
    float facing = 0.0f;
    float yaw = 0.0f;
    if (GetCameraServices().UpdateSharedCamera(centre, facing, false, groundRaised, false) > 0)
    {
        SetGoalPoint(centre);
        yaw = WrapAngle(facing + kPi);
    }
    else
        yaw = facing;
    if (!ViewFollows()) m_fFreeYaw = yaw;
    return yaw;
}

float CZephraCamera::ViewDistance() const
{
    if (m_uFlagsC & kCClose) return m_fBaseDistance * 0.65f;
    return m_uZoomState == 2 ? m_fBaseDistance * 1.2f : m_fBaseDistance;
}

bool CZephraCamera::FindClearView(bool wideSearch)
{
    SVec3 c;
    const float yaw0 = PartyYaw(c, wideSearch);
    UpdateDesiredPitch();
    const float d = ViewDistance();
    static const float kOffsets[16] = {
        0,        0,        kPi / 4,     kPi / 4,     -kPi / 4,     -kPi / 4,     kPi / 2, kPi / 2,
        -kPi / 2, -kPi / 2, kPi * 0.75f, kPi * 0.75f, -kPi * 0.75f, -kPi * 0.75f, kPi,     kPi};
    const int entries = wideSearch ? 16 : 1;
    for (int i = 0; i < entries; ++i)
    {
        const float yaw = WrapAngle(yaw0 + kOffsets[i]);
        float pitch = (wideSearch && (i & 1)) ? kMaxObstructionPitch : m_fDesiredPitch;
        for (int n = 0; n < 16; ++n)
        {
            const SVec3 eye = PlaceEye(c, pitch, yaw, d);
            if (Sweep(c, eye, 0.0f).Clear() && !(wideSearch && EyeClearanceBlocked(eye, c)))
            {
                m_fDistanceGoal = m_fDistance = m_fBaseDistance;
                m_fPitch = pitch;
                m_fYaw = m_fYawGoal = yaw;
                m_vDesiredEye = m_vStepStartEye = m_vStepEndEye = m_vEye = eye;
                m_vFrameGoal = m_vLookAt = c;
                m_fStepFraction = 0.0f;
                m_fStepStart = m_fNow;
                m_vLead = LeadPointOf(eye);
                m_fObstructionPitch = pitch;
                m_uFlagsB &= uint8_t(~(kBSnap | kBObstructionPitchDue | kBReturn | kBObstructed));
                m_fObstructedSince = 0.0f;
                if (!ViewFollows()) m_fFreeYaw = m_fYawGoal;
                return true;
            }
            if (pitch >= kMaxObstructionPitch) break;
            pitch += kFiveDegrees;
        }
    }
    m_vLead = {0, 0, 0};
    m_uFlagsB &= uint8_t(~kBReturn);
    m_uFlagsC &= uint8_t(~kCReturnNoDamping);
    return false;
}

// ---------------------------------------------------------------------------------------
// Zoom, hero changes, look target

void CZephraCamera::HandleZoomInput(float x, float y)
{
    ICameraServices& services = GetCameraServices();
    if (!services.GetOption(kCameraOptionCycle)) return;
    bool toggle = false;
    if (services.GetClampedPlayerCount() < 2)
    {
        if (m_uZoomState == 2)
            toggle = true;
        else if (std::fabs(y) > 0.65f && x <= 0.5f)
            m_fDistanceGoal -= UnscaledFrame() * y * 200.0f;
    }
    else if (m_uZoomState != 2)
    {
        m_uZoomState = 2;
        toggle = true;
    }
    if (toggle) m_fZoomToggle = m_fNow;
}

void CZephraCamera::OnHeroChanged(const SVec3& point)
{
    ICameraServices& services = GetCameraServices();
    SVec3 c;
    float facing = 0.0f;
    const int32_t heroes = services.UpdateSharedCamera(c, facing, false, false, false);
    const SVec3 centre = heroes > 0 ? c : point;
    const float yaw = heroes > 0 ? WrapAngle(facing + kPi) : facing;
    if (m_controller.m_iMode != 10)
    {
        if (Length(Sub(m_vGoal, centre)) <= 1200.0f)
        {
            if (services.GetActivePlayerCount() < 2) HoldAutoYaw(0.75f);
        }
        else
            Jump(PlaceEye(centre, m_fBasePitch, yaw, m_fBaseDistance), yaw, centre, true);
    }
    m_fTwoPlayerStart = m_fNow;
}

void CZephraCamera::SetLookTarget(uint32_t handle, float seconds)
{
    ICameraServices& services = GetCameraServices();
    CEntity* entity = GetEntity(handle);
    if (!entity || !services.IsPhysicalEntity(entity) || !services.IsAlive(entity)) return;
    if (services.GetClampedPlayerCount() >= 2) return;
    if (GetEntity(services.GetDefaultTarget())) return;
    m_uLookTarget = handle;
    m_fLookTargetEnd = m_fNow + seconds;
}

uint32_t& CZephraCamera::GetLookTarget(uint32_t& out)
{
    ICameraServices& services = GetCameraServices();
    out = 0;
    if (services.GetClampedPlayerCount() >= 2 || GetEntity(services.GetDefaultTarget()) ||
        !(m_fNow < m_fLookTargetEnd))
        return out;
    CEntity* entity = GetEntity(m_uLookTarget);
    if (entity && services.IsAlive(entity))
        out = m_uLookTarget;
    else
        m_fLookTargetEnd = m_fNow - 0.001f;
    return out;
}

// ---------------------------------------------------------------------------------------
// Featured framing

float CZephraCamera::GetFeaturedWeight()
{
    return GetEntity(GetCameraServices().GetDefaultTarget()) ? m_featured.weight : 0.0f;
}

float CZephraCamera::FramingDistance(CEntity* actor)
{
    ICameraServices& services = GetCameraServices();
    const SVec3 v = Normalised(AnglesToDirection({0.0f, -m_fPitch, m_fYawGoal}));
    auto spread = [&](const SVec3& point)
    {
        const SVec3 p = Sub(Add(point, {0, 0, 45.0f}), m_vLookAt);
        return Length(Add(p, Scale(v, Dot(v, p))));
    };
    float m = spread(actor->GetOrigin());
    for (int slot = 0; slot < 4; ++slot)
        if (CEntity* player = GetEntity(services.GetPlayerActor(slot)); player && services.IsActor(player))
            m = std::fmax(m, spread(player->GetOrigin()));
    if (m <= 0.0f) return m_fFarthest * 0.5f;
    float s = m / std::sin(0.2617994f) + 60.0f;
    float size = services.GetActorSizeScale(actor);
    const SBox local = actor->GetLocalBounds();
    const float height = local.m_vMax.z - local.m_vMin.z;
    if (height > 90.0f && size < 1.25f) size = height / 72.0f;
    if (size > 5.0f) m_fFeaturedMax = 1000.0f;
    if (size > 1.25f)
    {
        m_fFeaturedSize = std::fmin((size - 1.25f) * 2.0f + 1.0f, 1.5f);
        s *= m_fFeaturedSize;
    }
    return std::fmax(s, m_fFarthest * 0.5f);
}

void CZephraCamera::UpdateFeaturedWeight(CEntity* actor)
{
    ICameraServices& services = GetCameraServices();
    float s = 0.0f;
    for (int slot = 0; slot < 4; ++slot)
        if (CEntity* player = GetEntity(services.GetPlayerActor(slot)); player && services.IsActor(player))
        {
            const SVec3 d = Sub(player->GetOrigin(), actor->GetOrigin());
            s = std::fmax(s, std::sqrt(d.x * d.x + d.y * d.y));
        }
    const float outer = m_fFeaturedSpreadFactor * m_fFeaturedOuter;
    if (s < outer)
        m_uFlagsC |= kCFeatured;
    else if (s > outer * 1.2f)
        m_uFlagsC &= uint8_t(~kCFeatured);
    float target = 0.0f;
    if ((m_uFlagsC & kCFeatured) && m_uZoomState == 0)
    {
        if (s < m_fFeaturedInner)
            target = m_fFeaturedNearWeight;
        else if (s > m_fFeaturedOuter)
            target = m_fFeaturedFarWeight;
        else
            target = (1.0f - (s - m_fFeaturedInner) / (m_fFeaturedOuter - m_fFeaturedInner)) *
                         (m_fFeaturedNearWeight - m_fFeaturedFarWeight) +
                     m_fFeaturedFarWeight;
    }
    const float step = std::fabs(m_featured.weight - target) * 0.1f;
    m_featured.weight = MoveToward(m_featured.weight, target, step, step);
}

void CZephraCamera::FeaturedFraming()
{
    CEntity* actor = GetEntity(GetCameraServices().GetDefaultTarget());
    if (!actor) return;
    const float divisor = TimeScaleDivisor();
    const float w = m_featured.weight;
    const float maxTurn = w * kPi / 6.0f * 0.1f / divisor;
    const float turn = Clamp(UnwrapAngleNear(m_fYawGoal, m_fYaw) - m_fYawGoal, -maxTurn, maxTurn);
    m_fYawGoal = WrapAngle(m_fYawGoal + turn);
    m_fPitch = m_fDesiredPitch;
    const float s = FramingDistance(actor);
    const float w2 = w < m_fFeaturedFarWeight * 1.1f ? 0.0f : w * w;
    const float dMax = m_fFeaturedSize * m_fFeaturedMax;
    const float upper = (1.0f - w) * m_fFarthest + dMax * w - 1.0f;
    const float d = s > dMax ? dMax : std::fmax(s, m_fFeaturedSize * m_fFeaturedMin);
    const float target = std::fmin((1.0f - w2) * m_fDistance + w2 * d, upper);
    m_fDistance = MoveToward(m_fDistance, target, 12.0f / divisor, 12.0f / divisor);
    m_featured.distance = m_fDistance;
    const SVec3 eye = PlaceEye(m_vLookAt, m_fPitch, m_fYawGoal, m_fDistance);
    m_featured.position[0] = eye.x;
    m_featured.position[1] = eye.y;
    m_featured.position[2] = eye.z;
    UpdateFeaturedWeight(actor);
}
