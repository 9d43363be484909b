// The returning projectile: the return speed, the start of the return, the step that
// decides when to come back and when the thrower has caught it, contacts and removal.
#include "entities/kinds/ReturningProjectileEnt.h"

#include <cmath>
#include <cstdlib>

#include "actors/Actor.h"
#include "game/session/Game.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/World.h"

// Flies a thrown projectile out and brings it back to its owner. MoveWithGravity drives it: after
// the base move it measures the real speed and the time needed to get home, and from these starts
// the return, steers it or ends it with Remove. OnStopped is the other way into StartReturn, which
// sets the returning flag that later steps check. The data block may be absent, so the methods
// that need it test it first and the overrides then fall back to the base class.
CEntityFactory<CReturningProjectileEntity, CProjectileEntity>
    CReturningProjectileEntity::s_factory("returningprojectileent", "projectileent");

namespace
{
float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

CReturningProjectileEntity::CReturningProjectileEntity(uint32_t handle, const char* name, IEntityDef* def,
                                                       const SVec3& origin, const SVec3& angles)
    : CProjectileEntity(handle, name, def, origin, angles), m_fSmoothedSpeed(50.0f)
{
}

float CReturningProjectileEntity::GetReturnSpeed() const
{
    // The text is looked up and parsed on each call. Text that is not a number parses as 0 and so
    // ends up at the default of 500.
    IEntityDefinitions* defs = GetEntityDefinitions();
    const char* text = defs ? defs->GetValue(m_defName, handle_str<3>("speed")) : nullptr;
    const float speed = text ? float(std::atof(text)) : 0.0f;
    // A speed of 0 or less would divide by zero or fly it away from its thrower.
    return speed > 0.0f ? speed : kDefaultReturnSpeed;
}

void CReturningProjectileEntity::SteerTowards(CEntity* entity)
{
    if (!entity) return;
    SVec3 centre;
    entity->GetCenter(centre);
    SVec3 d = {centre.x - m_vOrigin.x, centre.y - m_vOrigin.y, centre.z - m_vOrigin.z};
    const float l2 = Dot(d, d);
    // Within 1 unit the offset is left unnormalised, so the pull fades toward the centre and
    // nothing is divided by a length near zero.
    if (l2 > 1.0f)
    {
        const float l = std::sqrt(l2);
        d = {d.x / l, d.y / l, d.z / l};
    }
    const float s = GetReturnSpeed();
    const SVec3& v = m_vVelocity;
    // Half the old velocity plus half the wanted one turns it in a curve. From rest at a return
    // speed of 500, successive calls give 250, 375 and 437.5.
    SVec3 next = {0.5f * v.x + 0.5f * s * d.x, 0.5f * v.y + 0.5f * s * d.y, 0.5f * v.z + 0.5f * s * d.z};
    // Flying straight away at the return speed, half of each cancels out: a projectile
    // left at rest never moves again, so it heads home at the return speed instead.
    if (Dot(next, next) < 0.01f * s * s) next = {s * d.x, s * d.y, s * d.z};
    SetVelocity(next);
}

void CReturningProjectileEntity::StartReturn(CEntity* owner)
{
    // Does nothing once the return has begun, so callers may repeat it without raising the attack
    // id again.
    if (!m_pData || IsReturning() || !owner) return;
    SProjectileData& d = *m_pData;
    // Everything may be hit again on the way back.
    ++d.m_direct.iAttackId;
    // A steerable projectile keeps its angles; others are turned to face the owner, unless they
    // are within 0.1 units of its centre.
    if (!d.Test(3, SProjectileData::kSteerable))
    {
        SVec3 centre;
        owner->GetCenter(centre);
        const SVec3 to = {centre.x - m_vOrigin.x, centre.y - m_vOrigin.y, centre.z - m_vOrigin.z};
        if (Dot(to, to) > 0.01f) SetAngles(DirectionToEuler(to));
    }
    d.Set(3, SProjectileData::kReturning, true);
    SteerTowards(owner);
    TimedUpdate(-1.0f, false);
}

SVec3 CReturningProjectileEntity::MoveWithGravity(const SVec3& offset, const SVec3& turn, float dt)
{
    if (!m_pData) return CProjectileEntity::MoveWithGravity(offset, turn, dt);
    SProjectileData& d = *m_pData;
    // Taken before the move, because the speed below comes from the distance really covered: a
    // blocked projectile can keep its velocity and yet get nowhere.
    const SVec3 before = m_vOrigin;
    const SVec3 normal = TestFlag(kFlagNoClip) ? CPhysicalEntity::MoveWithGravity(offset, turn, dt)
                                               : CProjectileEntity::MoveWithGravity(offset, turn, dt);
    CActor* owner = GetActor(m_uOwner);
    // With no thrower left there is nowhere to return to, so it is removed.
    if (!owner)
    {
        Remove(nullptr, 0.0f, false);
        return normal;
    }
    const float s = GetReturnSpeed();
    const SVec3 moved = {m_vOrigin.x - before.x, m_vOrigin.y - before.y, m_vOrigin.z - before.z};
    // A step of zero length counts as full speed, which avoids the division and does not look like
    // being stuck.
    const float m = dt > 0.0f ? std::sqrt(Dot(moved, moved)) / dt : s;
    // Averaging keeps one slow step from counting as stuck. Blocked from the start, the value goes
    // from 50 to 25 and then 12.5, below the limit of 20 on the second step; from 500 it takes
    // five.
    m_fSmoothedSpeed = 0.5f * (m + m_fSmoothedSpeed);
    const float now = GetGameTime();
    // With no removal pending the time left is practically endless, so the clock never triggers
    // the return.
    const float left = m_removeEvent.IsPending() ? m_removeEvent.GetPendingTime() - now : 1e30f;
    SVec3 centre;
    owner->GetCenter(centre);
    const SVec3 gap = {centre.x - m_vOrigin.x, centre.y - m_vOrigin.y, centre.z - m_vOrigin.z};
    // Seconds until it is within 20 units of the owner's centre: 520 units away at 500 makes 1 s.
    // Closer than 20 units it is negative, which counts as caught below.
    const float back = (std::sqrt(Dot(gap, gap)) - 20.0f) / s;
    if (m_fSmoothedSpeed < 20.0f)
    {
        // Stuck against something: it comes back through walls.
        SetFlagBit(kFlagNoClip, true);
        StartReturn(owner);
    }
    if (IsReturning())
    {
        SteerTowards(owner);
        // Caught when the rest of the way fits into one step.
        if (back <= dt)
        {
            StopLoopFx(false);
            // The removal shows the carried object on the owner again.
            Remove(nullptr, 0.0f, false);
        }
        return normal;
    }
    // Turns back with half a second to spare: if the way home takes 1 s, it starts once less than
    // 1.5 s of life remain.
    if (back > left - 0.5f) StartReturn(owner);
    if (d.Test(3, SProjectileData::kSteerable) && owner->GetHeldEntity() != m_uHandle)
    {
        const SVec3& v = m_vVelocity;
        const float v2 = Dot(v, v);
        // Brings a slowed projectile back to the return speed in level flight: at 500, a velocity
        // of (30, 40, 0) becomes (300, 400, 0).
        if (v2 > 0.01f && v2 < s * s)
        {
            float vx = v.x, vy = v.y;
            const float h2 = vx * vx + vy * vy;
            if (h2 > 0.01f)
            {
                const float h = std::sqrt(h2);
                vx /= h;
                vy /= h;
            }
            SetVelocity({s * vx, s * vy, 0.0f});
        }
    }
    return normal;
}

void CReturningProjectileEntity::OnContact(CEntity* touched, const SCollisionHit* hit)
{
    if (m_pData)
    {
        m_pData->Set(3, SProjectileData::kTouched, true);
        // A new actor is a new attack; the last victim still within 0.5 s of its victim
        // time is the same contact.
        if (CActor* actor = AsActor(touched))
            if (touched->GetHandle() != m_pData->m_uLastVictim || !actor->WasVictimisedWithin(kRepeatVictimTime))
                ++m_pData->m_direct.iAttackId;
    }
    // Runs after the id is settled, so the base handler works with the new value.
    CProjectileEntity::OnContact(touched, hit);
}

void CReturningProjectileEntity::OnStopped()
{
    if (!m_pData) return CProjectileEntity::OnStopped();
    const bool steerable = m_pData->Test(3, SProjectileData::kSteerable);
    CActor* owner = GetActor(m_uOwner);
    if (!steerable)
    {
        // Coming to rest on the way out starts the return; only a stop on the way back is passed
        // to the base class.
        if (IsReturning())
            CProjectileEntity::OnStopped();
        else
            StartReturn(owner);
        return;
    }
    // A steerable one is set moving again at 100 toward its owner, or along x when there is no
    // owner or it is within 1 unit.
    SVec3 to = {1.0f, 0.0f, 0.0f};
    if (owner)
    {
        const SVec3& at = owner->GetOrigin();
        const SVec3 d = {at.x - m_vOrigin.x, at.y - m_vOrigin.y, at.z - m_vOrigin.z};
        const float l2 = Dot(d, d);
        if (l2 > 1.0f) to = {d.x / std::sqrt(l2), d.y / std::sqrt(l2), d.z / std::sqrt(l2)};
    }
    SetVelocity({100.0f * to.x, 100.0f * to.y, 100.0f * to.z});
    TimedUpdate(-1.0f, true);
}

void CReturningProjectileEntity::ScheduleDetonate(float delay)
{
    CProjectileEntity::ScheduleDetonate(delay);
    // The removal gets the same delay as the detonation.
    Remove(nullptr, delay, false);
}

void CReturningProjectileEntity::Remove(CEntity* activator, float delay, bool skipAct)
{
    if (CActor* owner = AsActor(GetEntity(m_uOwner)))
    {
        owner->RefreshMultipartSkin();
        const SVec3& from = owner->GetOrigin();
        SVec3 away = {m_vOrigin.x - from.x, m_vOrigin.y - from.y, m_vOrigin.z - from.z};
        const float squared = away.x * away.x + away.y * away.y + away.z * away.z;
        // The effect points from the thrower to the projectile; within 0.1 units there is no
        // usable direction, so it gets a zero vector.
        if (squared > 0.01f)
        {
            const float inverse = 1.0f / std::sqrt(squared);
            away = {away.x * inverse, away.y * inverse, away.z * inverse};
        }
        else
            away = {0.0f, 0.0f, 0.0f};
        EntityFxRecord::PlayEffect(m_uDeathFx, m_uHandle, m_vOrigin, away, m_uEffectLevel);
    }
    StopLoopFx(false);
    CProjectileEntity::Remove(activator, delay, skipAct);
}
