// The sentry: its record pool, set-up from the spawning event, the think with its target
// search, steps, leash and orbit, the shots and the attack effect.
#include "entities/kinds/SentryEnt.h"

#include <cmath>

#include "actors/Actor.h"
#include "characters/TalentValues.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/Percent16.h"
#include "fx/FxManager.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"

// Drives a stationary or moving gun that fights on behalf of an owner. SetupFromEvent turns the
// spawn parameters into numbers using the owner's stats and starts the think, so the owner must be
// set before it is called. Think then repeats at the update rate and chooses between firing,
// chasing, returning to the owner, orbiting and searching for a target. A second event repeats the
// attack effect and reads the state that Think leaves behind. All working data sits in a pooled
// record, which may be missing, and a think without the record or the owner removes the sentry.
CEntityFactory<CSentryEntity, CPhysicalEntity> CSentryEntity::s_factory("sentryent", "physent");

namespace
{
float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
SVec3 Cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
SVec3 Normalized(const SVec3& v)
{
    // A zero vector comes back unchanged, which avoids a division by zero but means the result is
    // not always of unit length.
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? SVec3{v.x / l, v.y / l, v.z / l} : v;
}
// The vector turned about the unit axis by the angle (Rodrigues).
SVec3 RotateAbout(const SVec3& v, const SVec3& axis, float angle)
{
    // The axis must have unit length, or the result is scaled. Turning (1,0,0) by 90 degrees about
    // (0,0,1) gives k = (0,1,0) and d = 0, hence (0,1,0).
    const float c = std::cos(angle), s = std::sin(angle);
    const SVec3 k = Cross(axis, v);
    const float d = Dot(axis, v) * (1.0f - c);
    return {v.x * c + k.x * s + axis.x * d, v.y * c + k.y * s + axis.y * d, v.z * c + k.z * s + axis.z * d};
}
bool CountsAsAlive(const CActor* actor)
{
    // An undying actor counts as alive even at zero health; a null actor does not.
    return actor && (actor->GetHealth() > 0.0f || actor->IsUndying());
}
int16_t ResolveShort(uint32_t word, const SCharacterRecord* record)
{
    // Clamped before the narrowing cast: 40000 becomes 32767, where a plain cast would typically
    // wrap to -25536.
    const int32_t v = ResolveTalentValueInt(word, record, 0.0f, nullptr);
    return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}
} // namespace

uint16_t PackSentryRate(uint32_t word, const SCharacterRecord* record)
{
    // The check is made on the packed code, since a small rate can be lost in packing. A code that
    // is zero or unpacks to nothing positive is replaced, because the rate is later used as a
    // divisor.
    const float rate = ResolveTalentValueFloat(word, record, 1.0f);
    const uint16_t code = PackPercent16(rate);
    return code == 0 || !(UnpackPercent16(code) > 0.0f) ? uint16_t(655) : code;
}

// --- Construction -----------------------------------------------------------------------

CSentryEntity::CSentryEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                             const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_thinkEvent(), m_attackFxEvent(), m_uReserved(0),
      m_pData(nullptr), m_uDataHandle(0)
{
    // Acquire may yield no record. With one, no think is scheduled here; that is left to
    // SetupFromEvent.
    m_pData = SentryDataPool::Acquire(m_uHandle, m_uDataHandle);
    if (m_pData && def) ReadDefinition(def);
    // A sentry without a record removes itself at its first think.
    if (!m_pData) ScheduleEntityEvent(this, &m_thinkEvent, 0.0f);
}

CSentryEntity::~CSentryEntity()
{
    // The record goes back to its pool by handle and is not deleted through the pointer.
    if (m_uDataHandle) SentryDataPool::Release(m_uDataHandle);
    m_pData = nullptr;
    m_uDataHandle = 0;
}

// Writes through m_pData without a test, so the caller must have made sure of the record, as the
// constructor does.
void CSentryEntity::ReadDefinition(IEntityDef* def)
{
    m_flags.Assign(kFlagNoPush, true);
    m_flags.Assign(kFlagNoPickup, true);
    m_flags.Assign(kFlagSmartEnt, false);
    PublishFlags();
    const char* fx = def->GetString("attackfx", nullptr);
    if (fx && *fx)
        if (IFxManager* manager = GetFxManager()) m_pData->m_uAttackFx = manager->GetEffectId(fx, GetPoolId());
    // The toggle only has meaning when there are both an attack effect and a loop effect, so the
    // key is read only then.
    if (m_pData->m_uAttackFx && m_uLoopFxTemplate)
    {
        bool toggles = m_pData->m_uAttackTogglesLoopFx != 0;
        def->GetBool("attacktogglesloopfx", toggles);
        m_pData->m_uAttackTogglesLoopFx = toggles ? 1 : 0;
    }
}

CActor* CSentryEntity::GetOwnerActor() const
{
    return GetActor(GetOwner());
}

float CSentryEntity::GetThinkInterval() const
{
    // The interval is the inverse of the rate: 4 thinks per second give 0.25. A missing record or
    // a rate that is not positive gives 1, so the result can be used as a delay in any case.
    const float rate = m_pData ? UnpackPercent16(m_pData->m_uUpdateRate) : 1.0f;
    return rate > 0.0f ? 1.0f / rate : 1.0f;
}

void CSentryEntity::SetupFromEvent(const SSentryParams& params)
{
    CActor* owner = GetOwnerActor();
    // Leaving here schedules no think, so a sentry set up without an owner stays inactive.
    if (!m_pData || !owner) return;
    SSentryData& d = *m_pData;
    const SCharacterRecord* record = owner->GetStatRecord();
    d.m_sDamage = ResolveShort(params.m_uDamage, record);
    d.m_uDamageType = params.m_uDamageType;
    d.m_uLink = params.m_uLink;
    d.m_sEnemySearchDistance = ResolveShort(params.m_uEnemySearchDistance, record);
    d.m_sAttackDistance = ResolveShort(params.m_uAttackDistance, record);
    d.m_sLeashInnerDistance = ResolveShort(params.m_uLeashInnerDistance, record);
    d.m_sLeashOuterDistance = ResolveShort(params.m_uLeashOuterDistance, record);
    d.m_sMoveSpeed = ResolveShort(params.m_uMoveSpeed, record);
    d.m_fOrbitRampUpTime = params.m_fOrbitRampUpTime;
    d.m_fOrbitSpeed = params.m_fOrbitSpeed;
    // The orbit maths needs a unit axis, so the given one is normalized, and a zero axis is
    // replaced by straight up.
    d.m_vOrbitAxis = Dot(params.m_vOrbitAxis, params.m_vOrbitAxis) > 0.0f ? Normalized(params.m_vOrbitAxis)
                                                                            : SVec3{0.0f, 0.0f, 1.0f};
    d.m_vOrbitAxisOffset = params.m_vOrbitAxisOffset;
    // Flags are added to those already in the record; a second set-up cannot take one away.
    d.m_uFlags |= params.m_uFlags;
    if (params.m_uFlags & SSentryParams::kFiresProjectiles)
    {
        d.m_spawn.m_block = params.m_spawn;
        d.m_spawn.m_projectile = params.m_projectile;
        // The lifetime of 5 stays in force when the projectile has no definition or its definition
        // has no "lifetime".
        d.m_spawn.m_fLifetime = 5.0f;
        if (CEntityDef* projectile = GetEntityDefinitions()->FindDef(params.m_projectile.c_str()))
        {
            float lifetime = 5.0f;
            if (projectile->GetFloat("lifetime", lifetime)) d.m_spawn.m_fLifetime = lifetime;
        }
    }
    d.m_uFireRate = PackSentryRate(params.m_uFiringRate, record);
    d.m_uUpdateRate = PackSentryRate(params.m_uUpdateRate, record);
    // Must come after the update rate is stored, because GetThinkInterval reads it from the
    // record.
    ScheduleEntityEvent(this, &m_thinkEvent, GetThinkInterval());
}

// --- Think ------------------------------------------------------------------------------

void CSentryEntity::Think()
{
    if (!m_pData) return Remove(nullptr, 0.0f, false);
    CActor* owner = GetOwnerActor();
    if (!owner) return Remove(nullptr, 0.0f, false);
    SSentryData& d = *m_pData;
    // During a conversation the sentry neither moves nor fires, but the think below is still
    // scheduled, so it resumes afterwards.
    if (!GetConversationSystem().IsActive())
    {
        // Kept so that the end of this pass can tell a change of state from a state that merely
        // lasts.
        d.m_uPreviousState = d.m_uState;
        CActor* target = GetActor(d.m_uTarget);
        // A living target is kept even when it is out of range. The leash, the orbit and a new
        // search are reached only once it is dead or gone.
        if (CountsAsAlive(target))
        {
            SVec3 direction;
            const float distance = DistanceTo(direction, d.m_uTarget);
            // The state becomes attacking whenever the target is in range, even in passes where
            // Fire is still waiting for its next shot.
            if (distance <= float(d.m_sAttackDistance))
            {
                Fire();
                d.m_uState = SSentryData::kAttacking;
            }
            else if (d.m_uFlags & SSentryParams::kCanMove)
                StepTowards(direction);
        }
        else
        {
            bool returning = false;
            // Both flags are required: following needs the ability to move.
            const bool follows = (d.m_uFlags & SSentryParams::kCanMove) && (d.m_uFlags & SSentryParams::kFollowOwner);
            if (follows)
            {
                SVec3 direction;
                const float distance = DistanceTo(direction, owner->GetHandle());
                // With an outer leash of 500, an owner 520 away makes the sentry step back. The
                // orbit speed is zeroed so that the next orbit ramps up from rest, and the target
                // search is skipped for this pass.
                if (distance > float(d.m_sLeashOuterDistance))
                {
                    // DistanceTo points from the sentry toward the owner.
                    StepTowards(direction);
                    d.m_uState = SSentryData::kReturning;
                    d.m_fOrbitCurrentSpeed = 0.0f;
                    returning = true;
                }
            }
            if (!returning)
            {
                if (follows && (d.m_uFlags & SSentryParams::kOrbitOwner))
                {
                    OrbitOwner();
                    d.m_uState = SSentryData::kIdle;
                }
                d.m_uTarget = FindTarget();
                // The idle state set by the orbit lasts only until here, where the result of the
                // search decides.
                d.m_uState = IsEntityHandleValid(d.m_uTarget) ? SSentryData::kTargetFound : SSentryData::kIdle;
            }
        }
        // Reached when the target is lost and the owner is already beyond the outer leash, so the
        // sentry goes from attacking to returning in one pass.
        if (d.m_uState == SSentryData::kReturning && d.m_uPreviousState == SSentryData::kAttacking)
            StopAttackFx(false);
    }
    ScheduleEntityEvent(this, &m_thinkEvent, GetThinkInterval());
}

uint32_t CSentryEntity::FindTarget()
{
    if (!m_pData) return 0;
    SSentryData& d = *m_pData;
    CStaticQuery* query = CreateQueryOfClassName("actor");
    if (!query) return 0;
    // The query starts with the actors and each line narrows it: first the sentry itself is taken
    // out, later its owner, and finally whatever lies outside the search sphere.
    query->CombineEntity(kQueryRemove, m_uHandle);
    if (!GetGameSwitches().bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, this);
    query->CombineTypeBits(kQueryRemove, kFlagNoCollide);
    query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
    query->CombineTypeBits(kQueryRemove, kFlagTeamNone);
    query->CombineEntity(kQueryRemove, GetOwner());
    query->FilterSphere(m_vOrigin, float(d.m_sEnemySearchDistance), 0, true);
    uint32_t found = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortByOriginDistance(m_vOrigin, 7)))
    {
        // Only the five nearest candidates are tried, which bounds the number of traces per
        // search. If all five are blocked the result is 0, even when a sixth is in the clear.
        const int32_t count = order->GetCount() < 5 ? order->GetCount() : 5;
        // A sentry that moves or strikes directly takes the nearest candidate without a trace.
        const bool lineOfFire =
            (d.m_uFlags & SSentryParams::kFiresProjectiles) && !(d.m_uFlags & SSentryParams::kCanMove);
        SVec3 from;
        GetCenter(from);
        for (int32_t i = 0; i < count && !found; ++i)
        {
            CEntity* candidate = order->GetEntity(i);
            if (!candidate) continue;
            if (lineOfFire)
            {
                // A standing gun shoots only along a line no tile blocks.
                SVec3 to;
                candidate->GetCenter(to);
                CStaticQuery* tiles = CreateQueryOfClassName("tileent");
                // The trace runs from centre to centre. If the tile query cannot be created, the
                // line counts as open.
                const bool blocked = tiles && tiles->TraceSegment(from, to, {1.0f, 1.0f, 1.0f}) != 0;
                ReleaseQuery(tiles);
                if (blocked) continue;
            }
            found = candidate->GetHandle();
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return found;
}

float CSentryEntity::DistanceTo(SVec3& direction, uint32_t target) const
{
    CActor* actor = GetActor(target);
    // A missing actor gives 0 and leaves the direction unset. Because 0 also reads as "in range",
    // callers must check the actor first, as Think does for both target and owner.
    if (!actor) return 0.0f;
    SVec3 from, to;
    GetCenter(from);
    actor->GetCenter(to);
    const SVec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    direction = Normalized(d);
    return std::sqrt(Dot(d, d));
}

void CSentryEntity::StepTowards(const SVec3& direction)
{
    if (!m_pData) return;
    // Scaling by the interval keeps the speed independent of the think rate: a speed of 200 covers
    // 50 units per think at an interval of 0.25, and 100 at 0.5.
    const float step = float(m_pData->m_sMoveSpeed) * GetThinkInterval();
    SetOrigin({m_vOrigin.x + direction.x * step, m_vOrigin.y + direction.y * step, m_vOrigin.z + direction.z * step});
}

void CSentryEntity::OrbitOwner()
{
    CActor* owner = GetOwnerActor();
    if (!m_pData || !(m_pData->m_uFlags & SSentryParams::kOrbitOwner) || !CountsAsAlive(owner)) return;
    SSentryData& d = *m_pData;
    const float dt = GetGame()->GetFrameTime();
    // With a ramp of 2 seconds and a speed of 90, a frame of 0.1 adds 0.1 / 2 * 90 = 4.5, capped
    // at 90. A ramp of zero goes straight to full speed, which also avoids dividing by it.
    if (d.m_fOrbitRampUpTime > 0.0f && d.m_fOrbitCurrentSpeed < d.m_fOrbitSpeed)
    {
        d.m_fOrbitCurrentSpeed += dt / d.m_fOrbitRampUpTime * d.m_fOrbitSpeed;
        if (d.m_fOrbitCurrentSpeed > d.m_fOrbitSpeed) d.m_fOrbitCurrentSpeed = d.m_fOrbitSpeed;
    }
    else
        d.m_fOrbitCurrentSpeed = d.m_fOrbitSpeed;
    // The orbit speed is in degrees per second and the rotation needs radians: 90 over 0.1 seconds
    // is 9 degrees, about 0.157.
    const float angle = dt * d.m_fOrbitCurrentSpeed * 0.017453292f;
    SVec3 centre;
    owner->GetCenter(centre);
    // The double cross product below removes the part of the offset along the axis. For the axis
    // (0,0,1), the offset (3,4,5) first gives (-4,3,0) and then (3,4,0).
    SVec3 offset = {m_vOrigin.x - centre.x, m_vOrigin.y - centre.y, m_vOrigin.z - centre.z};
    // Into the plane across the axis.
    offset = Cross(Cross(d.m_vOrbitAxis, offset), d.m_vOrbitAxis);
    // A sentry exactly on the axis has no direction left to normalize, so a fixed one is taken.
    if (Dot(offset, offset) == 0.0f) offset = {1.0f, 0.0f, 0.0f};
    offset = Normalized(offset);
    // The length is set anew from the inner leash on each step, so the circle does not slowly grow
    // or shrink from rounding.
    const float r = float(d.m_sLeashInnerDistance);
    offset = RotateAbout({offset.x * r, offset.y * r, offset.z * r}, d.m_vOrbitAxis, angle);
    SetOrigin({centre.x + offset.x + d.m_vOrbitAxisOffset.x, centre.y + offset.y + d.m_vOrbitAxisOffset.y,
               centre.z + offset.z + d.m_vOrbitAxisOffset.z});
}

// --- Shots and the attack effect ---------------------------------------------------------

void CSentryEntity::Fire()
{
    if (!m_pData) return;
    CActor* owner = GetOwnerActor();
    if (!owner) return Remove(nullptr, 0.0f, false);
    SSentryData& d = *m_pData;
    const float now = GetGameTime();
    const float rate = UnpackPercent16(d.m_uFireRate);
    // A last shot time of -1 means none was fired yet, so the first shot needs no wait. At a rate
    // of 2, more than 0.5 must pass between shots. Think calls this at most once per pass, so its
    // interval limits the rate as well.
    if (d.m_fLastFire != -1.0f && !(now - d.m_fLastFire > (rate > 0.0f ? 1.0f / rate : 1.0f))) return;
    if (CEntity* target = GetEntityChecked(d.m_uTarget))
    {
        SAttackInfo attack;
        ClearAttackInfo(attack);
        ICombatSystem& combat = GetCombatSystem();
        // The owner, not the sentry, is named as the attacker, in the attack info as well as in
        // the calls below.
        attack.hAttacker = owner->GetHandle();
        attack.fDamage = float(d.m_sDamage);
        attack.uDamageType = d.m_uDamageType;
        attack.iAttackId = combat.NextAttackId();
        // A projectile sentry turns to its target and launches a shot; any other kind hits the
        // victim at once, with no travel time.
        if (d.m_uFlags & SSentryParams::kFiresProjectiles)
        {
            const SVec3& at = target->GetOrigin();
            const SVec3 direction = Normalized({at.x - m_vOrigin.x, at.y - m_vOrigin.y, at.z - m_vOrigin.z});
            SetAngles(DirectionToEuler(direction));
            d.m_spawn.m_vDirection = direction;
            d.m_spawn.m_vPosition = m_vOrigin;
            // The sentry's spawn block: its projectile, position, direction and lifetime.
            SProjectileSpawnData spawn = d.m_spawn.m_block;
            spawn.vPosition = d.m_spawn.m_vPosition;
            spawn.vAngles = DirectionToAngles(direction);
            spawn.entity = d.m_spawn.m_projectile;
            spawn.fLife = d.m_spawn.m_fLifetime;
            spawn.spread = {30, 0};
            spawn.vDirection = direction;
            uint32_t shot = 0;
            combat.SpawnProjectiles(shot, owner, spawn, &attack, nullptr, 0.0f, false);
            // The shot belongs to the sentry's owner for good.
            if (CGameEntity* fired = ToGameEntity(GetEntity(shot)))
            {
                fired->SetOwner(owner->GetHandle());
                fired->CancelClearOwner();
            }
        }
        else
            combat.HitVictim(owner, target, attack, false);
    }
    // Recorded in this pass whether or not a target was found, so the wait starts over in both
    // cases.
    d.m_fLastFire = now;
}

// The return value is the delay until the next call, not the length of an effect. Where nothing
// can be played it is the think interval, so the event keeps polling until the sentry attacks.
float CSentryEntity::SpawnAttackFx()
{
    if (!m_pData) return 1.0f;
    SSentryData& d = *m_pData;
    const float r = GetThinkInterval();
    if (d.m_uState != SSentryData::kAttacking) return r;
    IFxManager* fx = GetFxManager();
    if (!fx || !d.m_uAttackFx) return r;
    if (!TestFlag(kFlagInView) && !fx->IsEffectValid(d.m_uAttackFx)) return r;
    // A persistent loop that already runs is moved to the sentry's present position and direction.
    // Starting it again would leave a second instance running and lose the handle of the first.
    if (fx->IsPersistLoop(d.m_uAttackFx) && d.m_uAttackFxInstance)
    {
        SFxPlayParams request = {};
        request.m_uTemplateId = d.m_uAttackFx;
        request.m_uFirstEntity = m_uHandle;
        request.m_vPosition = m_vOrigin;
        request.m_vDirection = AnglesToDirection(m_vAngles);
        request.m_iSecondBone = -1;
        request.m_fTimeScale = 1.0f;
        fx->UpdateEffect(request, &d.m_uAttackFxInstance);
        return r;
    }
    // The instance is stored in the record, where StopAttackFx and the update above look for it.
    PlayEffect(d.m_uAttackFx, 0, nullptr, nullptr, nullptr, m_uEffectLevel, &d.m_uAttackFxInstance, nullptr, -1,
               nullptr, 0.0f, 1.0f);
    return fx->GetLoopTime(d.m_uAttackFx, true);
}

void CSentryEntity::OnEvent(const EAtkFxSpawn&)
{
    const float again = SpawnAttackFx();
    // A loop time of zero or less ends the repetition; SetVisible can start it again, since the
    // event is then no longer pending.
    if (again > 0.0f) ScheduleEntityEvent(this, &m_attackFxEvent, again);
}

void CSentryEntity::StopAttackFx(bool keep)
{
    if (!m_pData || !m_pData->m_uAttackFx) return;
    IFxManager* fx = GetFxManager();
    if (fx && m_pData->m_uAttackFxInstance)
    {
        // A persistent loop is stopped whatever the argument says; the argument spares only other
        // effects. The handle is cleared along with the effect, so the next attack starts a new
        // instance.
        if (fx->IsPersistLoop(m_pData->m_uAttackFx))
        {
            fx->StopEffect(m_pData->m_uAttackFxInstance);
            m_pData->m_uAttackFxInstance = 0;
        }
        else if (!keep)
        {
            fx->FreePrimitive(m_pData->m_uAttackFxInstance);
            m_pData->m_uAttackFxInstance = 0;
        }
    }
    ScheduleEntityEvent(this, &m_fxSpawnEvent, 0.01f);
}

void CSentryEntity::SetVisible(bool inView)
{
    // Without a record the base class is not told of the change either.
    if (!m_pData) return;
    CPhysicalEntity::SetVisible(inView);
    // An event already pending is left alone, so coming into view again does not restart the
    // effect's timing.
    if (!inView || m_attackFxEvent.IsPending()) return;
    IFxManager* fx = GetFxManager();
    float loop = fx ? fx->GetLoopTime(m_pData->m_uAttackFx, true) : 0.1f;
    // The delay is at most 0.1 and is then scaled by a random factor, so sentries that come into
    // view together do not start their effects in step.
    if (loop > 0.1f) loop = 0.1f;
    ScheduleEntityEvent(this, &m_attackFxEvent, loop * RandomFloat(true));
}

void CSentryEntity::StopLoopFx(bool keepNonPersistent)
{
    // The attack effect is this class's own addition, so it is stopped here before the base class
    // deals with the loop effect.
    StopAttackFx(keepNonPersistent);
    CPhysicalEntity::StopLoopFx(keepNonPersistent);
}

float CSentryEntity::StartEffect(const uint32_t* templateId, uint32_t* instance, float scale, const SVec3* position)
{
    // While it shoots, a sentry whose attack toggles the loop effect shows no loop effect.
    if (m_pData && m_pData->m_uState == SSentryData::kAttacking && m_pData->m_uAttackTogglesLoopFx) return 0.0f;
    return CPhysicalEntity::StartEffect(templateId, instance, scale, position);
}
