// The push volume: its keys, the one-off and continuous pushes, the direction toward its
// target and the threat it announces.
#include "entities/kinds/PushEnt.h"

#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "ai/IAI.h"
#include "combat/nodes/FightStyle.h"
#include "core/Clock.h"
#include "entities/EntityDefinitions.h"
#include "game/map/Map.h"
#include "game/session/Game.h"

// Moves actors that stand in a trigger volume. Construction turns the definition's keys into flags
// and a speed, and a later setup event turns the target's name into a direction. An actor inside
// goes through OnEntityInside, which tries the one-off push and falls through to the continuous
// one when PushOnce asks for it or when reapply is set. Both rely on the pusher handle stored on
// the actor, which tells a first pass from a repeat. OnOccupied stamps the time that scales the
// next continuous push.
CEntityFactory<CPushEntity, CScriptTriggerEntity> CPushEntity::s_factory("pushent", "scripttriggerent");

namespace
{
// Resting on a support that still exists.
bool IsOnGround(const CActor& actor)
{
    return actor.GetSupport() && GetEntity(actor.GetSupport()) != nullptr;
}
bool IsFlying(const CActor& actor)
{
    return actor.IsFlying();
}
} // namespace

CPushEntity::CPushEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles)
    : CScriptTriggerEntity(handle, name, def, origin, angles), m_setupEvent(),
      m_announceEvent(), m_vDirection{0.0f, 0.0f, 1.0f}, m_fPushSpeed(450.0f), m_fOccupiedTime(0.0f),
      m_targetName(), m_uPushFlags(kApplyOnGround | kApplyFly | kApplyJump), m_uPushFlags2(0)
{
    if (def) ReadDefinition(def);
    m_flags.Assign(kFlagActOnTouch, true);
    PublishFlags();
}

void CPushEntity::ReadDefinition(IEntityDef* def)
{
    // The default goes in first, so a definition without the key leaves 450.
    m_fPushSpeed = 450.0f;
    def->GetFloat("pushspeed", m_fPushSpeed);
    // Sets or clears the flag outright, so the outcome does not depend on what the constructor put
    // in the mask.
    auto bit = [&](const char* key, uint8_t flag, bool fallback)
    {
        const bool on = def->GetBoolDefault(key, fallback);
        m_uPushFlags = static_cast<uint8_t>(on ? (m_uPushFlags | flag) : (m_uPushFlags & ~flag));
    };
    bit("pushreapply", kPushReapply, false);
    bit("informai", kInformAi, false);
    bit("blackhole", kBlackHole, false);
    bit("applytoonground", kApplyOnGround, true);
    bit("applytofly", kApplyFly, true);
    bit("applytojump", kApplyJump, true);
    bit("applytoclimb", kApplyClimb, false);
    bit("applytoswim", kApplySwim, false);
    m_uPushFlags2 = def->GetBoolDefault("applytopushpull", false) ? kApplyPushPull : 0;
    m_targetName.Assign(def->GetString("targetent", nullptr));
    float height = 0.0f;
    // A height counts only without a target: the launch speed assumes a push straight up, which a
    // target would turn aside.
    if (!m_targetName.value()) def->GetFloat("pushheight", height);
    if (m_uPushFlags & kInformAi)
    {
        Announce();
        ScheduleEntityEvent(this, &m_announceEvent, 0.2f);
    }
    // The target is looked up by name 0.2 s later rather than here; until then the direction stays
    // straight up.
    if (m_targetName.value())
        ScheduleEntityEvent(this, &m_setupEvent, 0.2f);
    else if (height > 0.0f)
    {
        // A launch pad: the speed that reaches the height; a negative product keeps it.
        float speed = 0.0f;
        if (LaunchSpeedForHeight(1.0f, height, GetMap().GetGravityStrength(), speed)) m_fPushSpeed = speed;
    }
}

bool CPushEntity::CanPush(const CActor& actor) const
{
    const bool flying = IsFlying(actor);
    // Flying wins over standing, so an actor is in exactly one of three states: flying, on the
    // ground, or neither, which counts as jumping. One that flies while it still has a support is
    // tested against kApplyFly alone.
    const bool onGround = IsOnGround(actor) && !flying;
    if (!(m_uPushFlags & kApplyOnGround) && onGround) return false;
    if (!(m_uPushFlags & kApplyFly) && flying) return false;
    if (!(m_uPushFlags & kApplyJump) && !onGround && !flying) return false;
    // The interaction style of the actor's override layer: climbing, swimming and
    // push-pull refuse the push without their own flags.
    const CFightStyle* style = actor.GetOverrideStyle();
    const char* name = style ? style->GetPathName()->c_str() : "";
    if (!(m_uPushFlags & kApplyClimb) && strcasecmp(name, "data/fightstyles/interact_climbing") == 0) return false;
    if (!(m_uPushFlags & kApplySwim) && strcasecmp(name, "data/fightstyles/interact_swimming") == 0) return false;
    if (!(m_uPushFlags2 & kApplyPushPull) && strcasecmp(name, "data/fightstyles/interact_pushpull") == 0) return false;
    return true;
}

SVec3 CPushEntity::GetPushVector(const CActor& actor, float speed) const
{
    // The target is looked up again on each call, so a moving one is followed. With the actor 3
    // and 4 units away on x and y, squared is 25, and a speed of 450 gives k = 90 and a push of
    // (270, 360, 0). Within 1 unit, or with the target not found, the fixed direction is used,
    // which also avoids dividing by zero.
    if ((m_uPushFlags & kBlackHole) && m_targetName.value())
        if (const CEntity* target = GetWorld()->FindEntityByName(m_targetName.c_str()))
        {
            const SVec3& from = actor.GetOrigin();
            const SVec3& to = target->GetOrigin();
            const SVec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
            const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
            if (squared > 1.0f)
            {
                const float k = speed / std::sqrt(squared);
                return {d.x * k, d.y * k, d.z * k};
            }
        }
    return {m_vDirection.x * speed, m_vDirection.y * speed, m_vDirection.z * speed};
}

bool CPushEntity::PushOnce(uint32_t handle, bool& continuous)
{
    continuous = false;
    CActor* actor = GetActor(handle);
    if (!actor || (m_uPushFlags & kPushReapply) || !CanPush(*actor)) return false;
    const SVec3 push = GetPushVector(*actor, m_fPushSpeed);
    // What makes a push a launch is its vertical part against a tenth of gravity: if the strength
    // were 800, anything above 80 would count.
    const bool upward = push.z > 0.1f * std::fabs(GetMap().GetGravityStrength());
    if (upward)
    {
        // A launch pad fires only for an actor standing on something.
        if (!IsOnGround(*actor) || IsFlying(*actor))
        {
            // Clearing the pusher in the air rearms the pad, so the actor is launched again on its
            // next landing.
            actor->SetPusher(0);
            return false;
        }
    }
    else if (GetMap().IsUnderwater())
    {
        // Under water a level push runs as the continuous push.
        continuous = true;
        return false;
    }
    // An actor this volume pushed on the previous pass is skipped once and released, so the pass
    // after that pushes again.
    if (actor->GetPusher() == m_uHandle)
    {
        actor->SetPusher(0);
        return false;
    }
    const SVec3& v = actor->GetVelocity();
    actor->SetVelocity({v.x + push.x, v.y + push.y, v.z + push.z});
    // Without its support the actor no longer counts as standing, so the next pass over a launch
    // pad takes the airborne branch above.
    actor->SetSupport(0);
    actor->SetPusher(m_uHandle);
    return true;
}

void CPushEntity::OnEntityInside(uint32_t handle)
{
    CScriptTriggerEntity::OnEntityInside(handle);
    CActor* actor = GetActor(handle);
    if (!actor) return;
    if (!(m_uPushFlags & kPushReapply))
    {
        bool continuous = false;
        PushOnce(handle, continuous);
        if (!continuous) return;
    }
    if (!CanPush(*actor)) return;
    // Full speed stands while no earlier pass is on record, or when the clock's paused time is not
    // before that pass. Otherwise it is scaled: at time scale 1 and 1/60 s since the last pass,
    // the factor is 30/60, and 450 becomes 225.
    float speed = m_fPushSpeed;
    const float now = GetClock().GetSeconds(true);
    // The push is measured in frames of 1/30 s since the last occupied pass.
    if (m_fOccupiedTime > 0.0f && GetClock().GetPausedAt() < m_fOccupiedTime && now > m_fOccupiedTime)
        speed *= GetGame()->GetEffectiveTimeScale() * 30.0f * (now - m_fOccupiedTime);
    SVec3 push = GetPushVector(*actor, speed);
    // Velocity changes only if this volume is already the pusher; the first pass just claims the
    // actor.
    if (actor->GetPusher() == m_uHandle)
    {
        const bool onGround = IsOnGround(*actor);
        // An actor in the air that is not flying gets 15% of the push, so 225 becomes 33.75.
        if (!onGround && !IsFlying(*actor)) push = {push.x * 0.15f, push.y * 0.15f, push.z * 0.15f};
        const SVec3& v = actor->GetVelocity();
        SVec3 next = {v.x + push.x, v.y + push.y, v.z + push.z};
        // A standing actor is slid along the floor and never lifted by the continuous push.
        if (onGround) next.z = 0.0f;
        actor->SetVelocity(next);
        if (next.z > 0.1f * std::fabs(GetMap().GetGravityStrength())) actor->SetSupport(0);
    }
    actor->SetPusher(m_uHandle);
}

void CPushEntity::OnEntityOutside(uint32_t handle)
{
    CScriptTriggerEntity::OnEntityOutside(handle);
    // A pusher set by another volume is left alone, as overlapping volumes share this one field.
    if (CActor* actor = GetActor(handle))
        if (actor->GetPusher() == m_uHandle) actor->SetPusher(0);
}

void CPushEntity::OnOccupied()
{
    CScriptTriggerEntity::OnOccupied();
    m_fOccupiedTime = GetClock().GetSeconds(true);
}

bool CPushEntity::Deactivate()
{
    // Forgets the last pass, so the time spent switched off is not counted into the next push.
    m_fOccupiedTime = 0.0f;
    return CScriptTriggerEntity::Deactivate();
}

void CPushEntity::OnEvent(const ESetupEvent&)
{
    // Reset first, so a target that cannot be found leaves the push straight up.
    m_vDirection = {0.0f, 0.0f, 1.0f};
    if (const CEntity* target = GetWorld()->FindEntityByName(m_targetName.c_str()))
    {
        const SVec3& to = target->GetOrigin();
        const SVec3 d = {to.x - m_vOrigin.x, to.y - m_vOrigin.y, to.z - m_vOrigin.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A target standing at the volume's own origin gives no direction: keep straight up.
        if (length > 1e-6f) m_vDirection = {d.x / length, d.y / length, d.z / length};
    }
    m_fOccupiedTime = 0.0f;
}

void CPushEntity::Announce()
{
    SVec3 half;
    GetHalfExtents(half);
    // Half the box's diagonal plus a margin of 24, so the sphere takes in the corners: half
    // extents of (30, 40, 0) give 50 + 24 = 74.
    const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z) + 24.0f;
    GetAi().RegisterThreat(m_uHandle, radius, 0.2f);
}

void CPushEntity::OnEvent(const EAIAnnounceEvent&)
{
    // Each announcement books the next one, 0.2 s on; returning here without booking ends the
    // chain.
    if (!(m_uPushFlags & kInformAi)) return;
    Announce();
    ScheduleEntityEvent(this, &m_announceEvent, 0.2f);
}
