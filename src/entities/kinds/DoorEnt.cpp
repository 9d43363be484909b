// The door: keys, the open and closed poses, the activation and the end of motion.
#include "entities/kinds/DoorEnt.h"

#include <cmath>

#include "entities/EntityDefinitions.h"
#include "entities/EntityState.h"
#include "entities/kinds/Percent16.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"

// Moves a door between its open and closed poses. Act lets the base class handle the activation,
// reads the resulting state, computes the target pose and sets a velocity; a stop event after the
// open duration then halts the door and snaps it to that target. Animated doors leave the motion
// to the model and use the same event to finish. The toggle flag is the one record of the state,
// and set means closed.
CEntityFactory<CDoorEntity, CPhysicalEntity> CDoorEntity::s_factory("doorent", "physent");

namespace
{
CEvent<CDoorEntity, EStop> g_stopEvent;
constexpr float kDegToRadians = kPi / 180.0f;
// The door moves 1.1 times faster than needed, so it covers its way before the stop event comes.
// For 100 units in 0.5 s the speed is 220, and the target is reached after about 0.45 s.
constexpr float kReachEarly = 1.1f;

// Brings a difference of angles into -pi to pi so that the door turns the short way: 6.0 becomes
// about -0.283.
float WrapPi(float angle)
{
    while (angle > kPi)
        angle -= kTwoPi;
    while (angle < -kPi)
        angle += kTwoPi;
    return angle;
}
} // namespace

CDoorEntity::CDoorEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_vTargetOrigin(m_vOrigin),
      m_vTargetAngles(m_vAngles), m_fOpenPosition(0.0f), m_fOpenAngle(0.0f), m_fClosedYaw(m_vAngles.z),
      m_uOpenDuration(PackPercent16(0.5f)), m_uAutoCloseDelay(0), m_uDoorKind(kAnimated), m_uDoorFlags(0)
{
    m_fInactiveDelay = 0.5f;
    SetFlagBit(kFlagActOnTouch, false);
    SetFlagBit(kFlagToggleOnAct, true);
    // Set before ReadDefinition, so a door begins closed and "startopen" can clear the flag again.
    SetFlagBit(kFlagToggleState, true);
    SetFlagBit(kFlagNoGravity, true);
    if (def) ReadDefinition(def);
}

void CDoorEntity::ReadDefinition(IEntityDef* def)
{
    float value = 0.0f;
    if (def->GetFloat("autoclosedelay", value)) m_uAutoCloseDelay = PackPercent16(value);
    value = 0.5f;
    def->GetFloat("openduration", value);
    m_uOpenDuration = PackPercent16(value);
    float position = 0.0f;
    if (def->GetFloat("openposition", position) && position != 0.0f)
    {
        m_fOpenPosition = position;
        m_uDoorKind = kSliding;
        if (def->GetBoolDefault("openupdown", false))
        {
            m_uDoorFlags |= kDoorUpDown;
            // A positive "openposition" therefore opens downward: 0.9 on a door 100 high lowers it
            // by 90, and closing raises it by 90.
            m_fOpenPosition = -m_fOpenPosition;
        }
    }
    float angle = 0.0f;
    if (def->GetFloat("openangle", angle) && angle != 0.0f)
    {
        m_fOpenAngle = angle * kDegToRadians;
        // Read after the sliding keys, so a door with both a position and an angle swings.
        m_uDoorKind = kSwinging;
        m_fClosedYaw = m_vAngles.z - (TestFlag(kFlagToggleState) ? 0.0f : m_fOpenAngle);
    }
    // An animated door takes its duration from the animation and overrides "openduration", so the
    // stop event matches the model.
    if (m_uDoorKind == kAnimated && IsAnimating())
        m_uOpenDuration = PackPercent16(m_pModel->GetIGB()->GetAnimCtrl()->GetDuration());
    if (!def->GetBoolDefault("startopen", false)) return;
    // The flag must change before ComputePose, which reads it to choose the open pose.
    SetFlagBit(kFlagToggleState, false);
    SetCollisionFlag(kFlagNoCollide, true);
    if (m_uDoorKind == kAnimated)
    {
        if (IsAnimating())
        {
            IRigidAnimCtrl* anim = m_pModel->GetIGB()->GetAnimCtrl();
            anim->SetTime(anim->GetDuration());
        }
        return;
    }
    ComputePose(nullptr);
    SetOriginAndAngles(m_vTargetOrigin, m_vTargetAngles);
    // The door now stands at its open yaw, so the closed yaw is found by taking the open angle off
    // again.
    if (m_uDoorKind == kSwinging) m_fClosedYaw = m_vAngles.z - m_fOpenAngle;
}

float CDoorEntity::GetOpenDuration() const
{
    return UnpackPercent16(m_uOpenDuration);
}

float CDoorEntity::GetAutoCloseDelay() const
{
    return UnpackPercent16(m_uAutoCloseDelay);
}

void CDoorEntity::SetCollisionFlag(int bit, bool on)
{
    SetFlagBit(bit, on);
    MoveAttached();
}

bool CDoorEntity::IsMoving() const
{
    const SVec3& v = m_vVelocity;
    const SVec3& w = m_vAngularVelocity;
    return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f || w.x != 0.0f || w.y != 0.0f || w.z != 0.0f;
}

// The sliding target is an offset from the present origin, so this must be called with the door at
// rest in the opposite pose. The swinging target is absolute, built from m_fClosedYaw.
void CDoorEntity::ComputePose(const CEntity* activator)
{
    m_vTargetOrigin = m_vOrigin;
    m_vTargetAngles = m_vAngles;
    const bool open = IsOpen();
    if (m_uDoorKind == kSliding)
    {
        const float sign = open ? 1.0f : -1.0f;
        if (m_uDoorFlags & kDoorUpDown)
        {
            const float extent = m_localBox.m_vMax.z - m_localBox.m_vMin.z;
            m_vTargetOrigin.z += extent * m_fOpenPosition * sign;
            return;
        }
        SVec3 side = AnglesToDirection({m_vAngles.x, m_vAngles.y, m_vAngles.z - kPi / 2.0f});
        // Sliding keeps to one world axis, the stronger one, with x winning a tie. The component
        // is not scaled back to length 1: a side of (0.8, 0.6) moves the door 0.8 of the distance
        // along x.
        if (std::fabs(side.x) >= std::fabs(side.y))
            side = {side.x, 0.0f, 0.0f};
        else
            side = {0.0f, side.y, 0.0f};
        const float distance = (m_localBox.m_vMax.y - m_localBox.m_vMin.y) * m_fOpenPosition * sign;
        m_vTargetOrigin.x += side.x * distance;
        m_vTargetOrigin.y += side.y * distance;
        return;
    }
    if (m_uDoorKind != kSwinging) return;
    float yaw = m_fClosedYaw;
    if (open)
    {
        yaw = m_fClosedYaw + m_fOpenAngle;
        if (activator)
        {
            // The door swings away from whoever stands in front of it.
            const SVec3 facing = AnglesToDirection(m_vAngles);
            const SVec3& from = activator->GetOrigin();
            const float dot = facing.x * (m_vOrigin.x - from.x) + facing.y * (m_vOrigin.y - from.y) +
                              facing.z * (m_vOrigin.z - from.z);
            // With a facing of (1, 0, 0) and the door at the origin, an activator at x = -50 gives
            // 50, so the door turns by minus the open angle. At x = 50 it turns by plus the angle.
            if (dot > 0.0f) yaw = m_fClosedYaw - m_fOpenAngle;
        }
    }
    m_vTargetAngles = {0.0f, 0.0f, yaw};
}

bool CDoorEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    // Tested before the base call, so an activation during the motion is refused before the base
    // class can act on it.
    if (IsModelAnimPlaying() || IsMoving()) return false;
    if (!CPhysicalEntity::Act(activator, silent, cause)) return false;
    const bool open = IsOpen();
    SetCollisionFlag(kFlagNoCollide, open);
    // The door activates itself after the delay; a delay of 0 means it stays open.
    if (m_uAutoCloseDelay != 0 && open) TryAct(this, GetAutoCloseDelay(), false, nullptr);
    // OnEvent applies the target pose to animated doors as well. They get no other target, so it
    // has to equal the pose they stand in.
    m_vTargetOrigin = m_vOrigin;
    m_vTargetAngles = m_vAngles;
    const float duration = GetOpenDuration();
    if (m_uDoorKind == kAnimated)
    {
        ScheduleEvent(&g_stopEvent, duration > 0.0f ? duration : 0.0f);
        return true;
    }
    ComputePose(open ? activator : nullptr);
    // Without a duration the door is at its target pose at once.
    if (!(duration > 0.0f))
    {
        OnEvent(EStop());
        return true;
    }
    // Stays set only for the motion; OnEvent clears it.
    SetCollisionFlag(kFlagNoClip, true);
    if (m_uDoorKind == kSliding)
    {
        const float k = kReachEarly / duration;
        SetVelocity({(m_vTargetOrigin.x - m_vOrigin.x) * k, (m_vTargetOrigin.y - m_vOrigin.y) * k,
                     (m_vTargetOrigin.z - m_vOrigin.z) * k});
    }
    else
    {
        const float d = WrapPi(m_vTargetAngles.z - m_vAngles.z);
        SetAngularVelocity({0.0f, 0.0f, d * kReachEarly / duration});
    }
    TimedUpdate(-1.0f, false);
    ScheduleEvent(&g_stopEvent, duration);
    return true;
}

void CDoorEntity::OnEvent(const EStop&)
{
    if (m_uDoorKind == kAnimated)
    {
        SetCollisionFlag(kFlagNoCollide, IsOpen());
        if (!IsOpen()) StopModelAnim(false);
    }
    SetCollisionFlag(kFlagNoClip, false);
    Halt();
    // Removes whatever the faster speed and the frame steps left over, so the errors do not add up
    // from one use to the next.
    SetOriginAndAngles(m_vTargetOrigin, m_vTargetAngles);
}

bool CDoorEntity::SaveState(EntityStateRecord& record)
{
    const bool result = CPhysicalEntity::SaveState(record);
    if (m_uDoorKind == kSwinging)
    {
        // The closed yaw is saved in place of the present one, because LoadState takes the loaded
        // yaw as the closed yaw.
        const SVec3 closed = {m_vAngles.x, m_vAngles.y, m_fClosedYaw};
        EntityStateRecord::SetPose(record, nullptr, &closed);
    }
    return result;
}

bool CDoorEntity::LoadState(const EntityStateRecord& record)
{
    const bool result = CPhysicalEntity::LoadState(record);
    if (m_uAutoCloseDelay != 0)
    {
        SetFlagBit(kFlagEnabled, (record.m_uStateFlags & EntityStateRecord::kEnabled) != 0);
        SetCollisionFlag(kFlagNoCollide, false);
    }
    SetCollisionFlag(kFlagNoCollide, IsOpen());
    if (m_uDoorKind == kSwinging)
    {
        m_fClosedYaw = m_vAngles.z;
        // Rebuilds the open or closed pose from the restored flag. Without an activator an open
        // door is always put at plus the open angle.
        ComputePose(nullptr);
        SetOriginAndAngles(m_vTargetOrigin, m_vTargetAngles);
    }
    else if (m_uDoorKind == kAnimated && IsAnimating())
    {
        IRigidAnimCtrl* anim = m_pModel->GetIGB()->GetAnimCtrl();
        anim->SetTime(IsOpen() ? anim->GetDuration() : 0.0f);
    }
    return result;
}
