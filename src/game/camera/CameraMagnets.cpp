// Camera magnets: the list of up to 16 magnet entities, their target points, the test of
// the goal point against their boxes, the four magnet poses and the magnet mode 9.
#include <cmath>

#include "collision/Query.h"
#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraMath.h"
#include "game/camera/CameraServices.h"

namespace
{
// Keeps a fixed table of magnet handles, finds the first magnet whose box holds the goal point and
// turns its data into an eye position. AddMagnet and ClearMagnets drop the fresh flag, so
// FindMagnet resolves the targets again before it tests boxes. MagnetPose writes the eye into
// m_magnet, EnterMagnetMode makes it the move target of mode 9, and MagnetStep carries that mode
// on until no box holds the goal.
float TurnToward(float value, float target, float limit)
{
    const float d = UnwrapAngleNear(value, target) - value;
    return WrapAngle(value + (d > limit ? limit : (d < -limit ? -limit : d)));
}
// Rising and falling have separate limits: from 0 toward 1 with up 0.3 the result is 0.3, and a
// gap within the limit returns the target itself.
float MoveToward(float value, float target, float up, float down)
{
    if (target > value) return target - value > up ? value + up : target;
    return value - target > down ? value - down : target;
}
SCameraMagnetData* MagnetData(uint32_t handle)
{
    CEntity* entity = GetEntity(handle);
    return entity ? GetCameraServices().GetMagnet(entity) : nullptr;
}
} // namespace

// Zeroes handles that no longer lead to magnet data and recounts the rest. Entries are not moved,
// so holes stay; freeSlot gets the first hole, or -1 when the table is full.
void CZephraCamera::CompactMagnets(int32_t& freeSlot)
{
    freeSlot = -1;
    m_uMagnetCount = 0;
    for (int i = 0; i < kMagnets; ++i)
    {
        if (m_auMagnets[i] && !MagnetData(m_auMagnets[i])) m_auMagnets[i] = 0;
        if (m_auMagnets[i])
            ++m_uMagnetCount;
        else if (freeSlot < 0)
            freeSlot = i;
    }
}

// Fails for a handle without an entity and for a full table. A handle added twice takes two slots,
// and RemoveMagnet frees one of them per call.
bool CZephraCamera::AddMagnet(uint32_t handle)
{
    if (!handle || !GetEntity(handle)) return false;
    int32_t slot;
    CompactMagnets(slot);
    if (slot < 0) return false;
    m_auMagnets[slot] = handle;
    ++m_uMagnetCount;
    m_uFlagsB &= uint8_t(~kBMagnetsFresh);
    return true;
}

bool CZephraCamera::RemoveMagnet(uint32_t handle)
{
    if (!handle || !GetEntity(handle)) return false;
    for (uint32_t& slot : m_auMagnets)
        if (slot == handle)
        {
            slot = 0;
            if (m_uMagnetCount) --m_uMagnetCount;
            return true;
        }
    return false;
}

// The weight and slide offset are reset too, so the next magnet does not start with what the last
// one left behind.
void CZephraCamera::ClearMagnets()
{
    m_uMagnetCount = 0;
    for (uint32_t& slot : m_auMagnets)
        slot = 0;
    m_uFlagsB &= uint8_t(~(kBMagnetsFresh | kBInMagnet));
    m_magnet.weight = 0.0f;
    m_fSlideOffset = 0.0f;
}

void CZephraCamera::RefreshMagnets()
{
    uint32_t seen = 0;
    // Holes may lie between entries, so the walk counts live magnets and stops once it has met as
    // many as the table holds.
    for (int i = 0; i < kMagnets && seen < m_uMagnetCount; ++i)
    {
        CEntity* magnet = GetEntity(m_auMagnets[i]);
        SCameraMagnetData* data = magnet ? GetCameraServices().GetMagnet(magnet) : nullptr;
        if (!data) continue;
        ++seen;
        CEntity* target = nullptr;
        if (!data->m_hTargetName.empty())
            if (CStaticQuery* query = CreateQueryAll(0))
            {
                query->CombineNamed(kQueryKeep, data->m_hTargetName, 0);
                target = query->GetFirst();
                ReleaseQuery(query);
            }
        if (!target)
        {
            // Kind -1 takes the magnet out of FindMagnet's search.
            data->m_iKind = -1;
            continue;
        }
        data->m_vTarget = target->GetOrigin();
        if (data->m_iKind == 2)
        {
            const SVec3 d = Sub(data->m_vTarget, magnet->GetOrigin());
            // Under one unit the direction to the target is too short to give usable angles.
            if (Length(d) >= 1.0f)
            {
                const SVec3 angles = DirectionToEuler(d);
                data->m_fDistance = Length(d);
                data->m_fYaw = angles.z;
                data->m_fPitch = -angles.y;
            }
            else
                data->m_iKind = -1;
        }
    }
    m_uFlagsB |= kBMagnetsFresh;
}

CEntity* CZephraCamera::FindMagnet(const SVec3& point)
{
    if (!(m_uFlagsB & kBMagnetsFresh)) RefreshMagnets();
    // The overhead flag is renewed by each search; kBInMagnet is not cleared here, so a miss
    // leaves it as it was.
    m_uFlagsC &= uint8_t(~kCInOverheadMagnet);
    uint32_t seen = 0;
    for (int i = 0; i < kMagnets && seen < m_uMagnetCount; ++i)
    {
        CEntity* magnet = GetEntity(m_auMagnets[i]);
        SCameraMagnetData* data = magnet ? GetCameraServices().GetMagnet(magnet) : nullptr;
        if (!data) continue;
        ++seen;
        if (!magnet->TestFlag(20) || data->m_iKind < 0) continue;
        // The box is tested along the world axes without the magnet's rotation, and a point on a
        // face counts as inside. Where boxes overlap, the lower slot wins.
        const SVec3 p = Sub(point, magnet->GetOrigin());
        const SBox box = magnet->GetLocalBounds();
        if (p.x < box.m_vMin.x || p.x > box.m_vMax.x || p.y < box.m_vMin.y || p.y > box.m_vMax.y ||
            p.z < box.m_vMin.z || p.z > box.m_vMax.z)
            continue;
        if (data->m_iKind <= 2)
            m_uFlagsB |= kBInMagnet;
        else
            m_uFlagsC |= kCInOverheadMagnet;
        return magnet;
    }
    // After a miss the count drops to the live magnets met, which shortens later walks.
    m_uMagnetCount = seen;
    return nullptr;
}

// Besides the eye position it changes the camera's own pitch or yaw goal for kinds 0, 2 and 3, so
// it is more than a query. It returns false, with the position untouched, for an entity without
// magnet data or a kind outside 0 to 3.
bool CZephraCamera::MagnetPose(CEntity* magnet, bool snap)
{
    SCameraMagnetData* data = magnet ? GetCameraServices().GetMagnet(magnet) : nullptr;
    if (!data) return false;
    m_uCurrentMagnet = magnet->GetHandle();
    const float divisor = TimeScaleDivisor();
    float w = m_magnet.weight;
    const SVec3& l = m_vLookAt;
    SVec3 eye;
    switch (data->m_iKind)
    {
    case 0:
    {
        // 256 is 16 squared: a target within 16 units of the world origin counts as not set, and
        // the present direction from goal to eye is used.
        const float targetYaw = Dot(data->m_vTarget, data->m_vTarget) >= 256.0f
                                    ? YawOf(Sub(m_vFrameGoal, data->m_vTarget))
                                    : YawOf(Sub(m_vEye, m_vFrameGoal));
        // At weight 1 and divisor 1 the yaw goal turns by at most 3 degrees per call, while the
        // eye is placed at the full target yaw.
        m_fYawGoal = TurnToward(m_fYawGoal, targetYaw, w * kPi / 6.0f * 0.1f / divisor);
        if (m_fPitch > m_fObstructionPitch) m_fPitch = m_fObstructionPitch;
        m_fPitch += (m_fObstructionPitch - m_fPitch) * w;
        eye = PlaceEye(l, m_fPitch, targetYaw, m_fBaseDistance);
        break;
    }
    case 1:
        eye = data->m_vTarget;
        // Flag 2 keeps the target's height over the magnet but applies it to the goal: target 300,
        // magnet 100 and goal 150 give 350.
        if (data->m_uFlags & 2) eye.z = data->m_vTarget.z - magnet->GetOrigin().z + m_vFrameGoal.z;
        break;
    case 2:
    {
        const float yaw = WrapAngle(data->m_fYaw);
        const float pitchGoal = WrapAngle(data->m_fPitch);
        const float d = std::fmax(data->m_fDistance, 16.0f);
        const float rate = w * 0.34906557f * 0.1f / divisor;
        // At weight 1 and divisor 1 pitch rises by up to 2 degrees per call and falls at a third
        // of that.
        m_fPitch = MoveToward(m_fPitch, pitchGoal, rate, rate / 3.0f);
        m_fYawGoal = TurnToward(m_fYawGoal, yaw, w * kPi / 6.0f * 0.1f / divisor);
        eye = PlaceEye(l, pitchGoal, yaw, d);
        break;
    }
    case 3:
    {
        if (snap) w = 1.0f;
        // The pitch goal is at least 75 degrees, which makes this a steep view from above.
        const float goal = std::fmax(1.3089969f, m_fObstructionPitch);
        if (m_fPitch > goal) m_fPitch = goal;
        m_fPitch += (goal - m_fPitch) * w;
        const float s = std::sin(m_fPitch);
        // Chosen so that the vertical part of the distance equals the target's height over the
        // magnet: 200 units at a sine of 0.966 give about 207.
        const float d = s != 0.0f ? (data->m_vTarget.z - magnet->GetOrigin().z) / s : 0.0f;
        eye = PlaceEye(l, m_fPitch, m_fYaw, d);
        if (w == 1.0f) m_fDistanceGoal = m_fDistance = d;
        break;
    }
    default:
        return false;
    }
    m_magnet.position[0] = eye.x;
    m_magnet.position[1] = eye.y;
    m_magnet.position[2] = eye.z;
    return true;
}

void CZephraCamera::EnterMagnetMode(CEntity* magnet, float seconds)
{
    MagnetPose(magnet, false);
    SCameraMagnetData* data = GetCameraServices().GetMagnet(magnet);
    m_controller.m_vMoveFrom = m_vEye;
    m_controller.m_vMoveTo = Vec(m_magnet.position);
    if (data)
    {
        m_fRollGoal = data->m_fRoll;
        m_vScriptOffset = data->m_vFocusOffset;
    }
    SetModeWithBlend(9, seconds * 0.5f, seconds);
    // Must follow SetModeWithBlend, because ApplyTiming clears kHold for a positive time and
    // ControllerFrame would then end mode 9 as soon as the move is over.
    m_controller.m_uFlags |= SCameraController::kFocusOverride | SCameraController::kHold;
}

void CZephraCamera::MagnetStep(float lookY)
{
    CEntity* magnet = FindMagnet(m_vFrameGoal);
    if (!magnet)
    {
        EndScriptMode();
        // Set after the mode has ended, since EndMode clears this flag.
        m_uFlagsC |= kCReturnNoDamping;
        return;
    }
    LookAtStep();
    if (magnet->GetHandle() == m_uCurrentMagnet)
    {
        SCameraMagnetData* data = GetCameraServices().GetMagnet(magnet);
        if (data->m_iKind == 1 || data->m_iKind == 2)
        {
            MagnetPose(magnet, false);
            m_controller.m_vMoveTo = Vec(m_magnet.position);
        }
        const float elapsed = m_fNow - m_fStepStart;
        const float slideIn = float(data->m_iSlideIn), slideOut = -float(data->m_iSlideOut);
        // The slide runs at 240 units per second: with a limit of 100, an offset of 90 and 0.1
        // seconds, 114 is cut to 100. The inner fmax keeps an offset already past the limit from
        // snapping back; it shrinks gradually below.
        if (lookY > 0.325f)
            m_fSlideOffset = std::fmin(m_fSlideOffset + elapsed * 240.0f, std::fmax(slideIn, m_fSlideOffset));
        else if (lookY < -0.325f)
            m_fSlideOffset =
                std::fmax(m_fSlideOffset - elapsed * 240.0f, std::fmin(slideOut, m_fSlideOffset));
        if (m_fSlideOffset > slideIn || m_fSlideOffset < slideOut)
            m_fSlideOffset *= std::fmax(1.0f - elapsed, 0.0f);
        if (m_fSlideOffset != 0.0f)
            m_controller.m_vMoveTo = Add(m_controller.m_vMoveTo, Scale(m_vForward, m_fSlideOffset));
    }
    else
    {
        MagnetPose(magnet, false);
        float d = Length(Sub(Vec(m_magnet.position), m_vEye));
        // Over 1200 units the change is a cut. Otherwise it takes 0.002 seconds per unit, so 500
        // units take one second.
        if (d > 1200.0f) d = 0.0f;
        EnterMagnetMode(magnet, d * 0.002f);
    }
    MoveStep();
}
