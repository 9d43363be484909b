// Weapon firing: where a shot starts and where it goes, the attack record a mode fills,
// and the bullet, flame, beam, projectile and melee attacks.
#include <cmath>
#include <cstdio>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "ai/IAI.h"
#include "characters/Characters.h"
#include "characters/CharacterRecord.h"
#include "characters/TalentValues.h"
#include "characters/weapons/Weapons.h"
#include "collision/Query.h"
#include "entities/World.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "core/Random.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

namespace
{
// One switch for the shots of all shooters. Sweep reads it on each trace, so a change takes effect
// with the next shot and stays until it is set back.
bool g_bFilterOff = false;

float Dot(const SVec3& a, const SVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The unit vector of v, or the fallback when v has no length.
SVec3 NormalizeOr(const SVec3& v, const SVec3& fallback)
{
    const float length = std::sqrt(Dot(v, v));
    // The test is written as "not greater" so that a NaN length also takes the fallback; "length
    // <= 1e-6f" would let NaN through to the division.
    if (!(length > 1e-6f)) return fallback;
    return {v.x / length, v.y / length, v.z / length};
}
// Rows 0 to 2 of these matrices are the axes and row 3 is the position, so row 0 gives the forward
// direction and row 3 the origin.
SVec3 Row(const Gap::Math::igMatrix44f& m, int32_t row)
{
    const Gap::Math::igVec3f r = m.getRow(row);
    return {r.x, r.y, r.z};
}
void EntityTransform(const CEntity* entity, Gap::Math::igMatrix44f& m)
{
    const SVec3& angles = entity->GetAngles();
    const SVec3& origin = entity->GetOrigin();
    // The entity's angles go in as they are, in radians, unlike the stored bolt angles, which
    // ComputeFireOrigin converts first.
    m.makeEulerRotation(angles.x, angles.y, angles.z);
    m.setTranslation({origin.x, origin.y, origin.z});
}
// A hero is told by a playable character record and not by who controls the actor, so a hero run
// by the AI still counts as one here. Without an actor or a record the answer is false.
bool IsHero(CActor* actor)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record && GetCharacters().IsPlayable(int16_t(record->m_uTableIndex));
}
const SCharacterRecord* RecordOf(CActor* actor)
{
    return actor ? actor->GetStatRecord() : nullptr;
}
// A value between the two ends of a range: the actor's charge blend for a chargeable mode,
// else a draw from the synchronised stream.
float Blend(bool charged, CActor* actor, float minimum, float maximum, bool whole)
{
    if (charged && actor)
    {
        // The charge weighs the two ends: a range of 10 to 30 at a charge of 0.25 gives 0.75 * 10
        // + 0.25 * 30 = 15. This path draws nothing from the random stream, while the other two
        // take a draw from it.
        const float c = actor->GetChargeFraction();
        return (1.0f - c) * minimum + c * maximum;
    }
    if (whole) return float(RandomInt(int32_t(minimum), int32_t(maximum), true));
    return RandomFloatRange(minimum, maximum, true);
}
void PlayAt(CEntity* entity, uint32_t effect, const SVec3& position, const SVec3& direction)
{
    // An effect id of 0 means no effect, the value that CWeaponMode::Precache stores for an empty
    // name, so callers can pass an id on untested.
    if (effect != 0 && entity)
        entity->PlayEffect(effect, 0, nullptr, &position, &direction, 0, nullptr, nullptr, -1, nullptr, 0.0f,
                           1.0f);
}
// The trace gate of an actor's bullets, flames and beams: false while the last trace is
// more recent than the mode's trace time.
bool PassTraceGate(CActor* actor, const CWeaponMode& mode)
{
    // The time is kept on the actor, so a shooter that is no actor has nothing to be held back by
    // and traces on each call.
    if (!actor) return true;
    const float now = GetGameTime();
    const float last = actor->GetLastTraceTime();
    // A negative last time skips the test, so such an actor may trace at once. With a trace time
    // of 0.1 and a last trace at 5.0, a call at 5.05 is refused and one at 5.2 passes.
    if (last >= 0.0f && now - last < mode.GetTraceTime()) return false;
    // Only a trace that passes moves the time on. If refused calls stored it too, a weapon fired
    // each frame could hold its own gate shut for good.
    actor->SetLastTraceTime(now);
    return true;
}

// The result of Sweep. Whoever receives it must release the query when it is not null, and only
// after the last use of hit, which was obtained from that query.
struct STrace
{
    CStaticQuery* query = nullptr;
    SCollisionHit* hit = nullptr;
    SVec3 end = {0.0f, 0.0f, 0.0f};
};
// The sweep of a shot: physical entities other than the shooter, the shooter's target
// filters unless they are switched off, from 36 units behind the origin to the range.
STrace Sweep(CEntity* entity, const CWeaponMode& mode, const SVec3& origin, const SVec3& dir, float extent)
{
    STrace trace;
    trace.query = CreateQueryOfType(&CPhysicalEntity::s_factory, entity ? entity->GetHandle() : 0);
    const float range = mode.GetRange();
    trace.end = {origin.x + range * dir.x, origin.y + range * dir.y, origin.z + range * dir.z};
    // Without a query the result still carries the end point and a null hit, so the caller treats
    // the shot as one that met nothing.
    if (!trace.query) return trace;
    if (!IsWeaponFilterOff() && entity) CCombatSystem::AddAttackTargetFilters(*trace.query, entity);
    trace.query->SetTraceOption1(1);
    trace.query->SetTraceOption2(14);
    // Starting behind the muzzle lets the sweep meet a body that already overlaps it. An origin at
    // x = 100 firing along +x with a range of 500 is traced from 64 to 600.
    const SVec3 start = {origin.x - 36.0f * dir.x, origin.y - 36.0f * dir.y, origin.z - 36.0f * dir.z};
    // The extent widens the line into a box: bullets pass 0 for a thin line, flames and beams pass
    // the mode's radius.
    trace.query->TraceSegment(start, trace.end, {extent, extent, extent});
    SCollisionHit* hit = trace.query->GetFirstHit();
    trace.hit = CollisionHitIsValid(hit) ? hit : nullptr;
    return trace;
}
float EntityDistance(CEntity* a, CEntity* b)
{
    const SVec3 d = {a->GetOrigin().x - b->GetOrigin().x, a->GetOrigin().y - b->GetOrigin().y,
                     a->GetOrigin().z - b->GetOrigin().z};
    return std::sqrt(Dot(d, d));
}
// Steps 4 and 5 of a bullet: the victim is hit and the impact effect plays on a surface.
void HitAndImpact(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const STrace& trace,
                  const SVec3& dir, bool notify, bool hitVectors)
{
    if (!trace.hit) return;
    CEntity* victim = CollisionHitGetEntity(trace.hit);
    // Bullets ask for this notice here. Flames pass false, and beams pass false because FireBeam
    // sends its own notice with the beam's length as the distance.
    if (victim && notify && entity)
        GetAi().NotifyBrain(entity->GetHandle(), victim->GetHandle(), EntityDistance(entity, victim));
    // The surface is settled in steps: the victim's own material first, then the surface of the
    // hit if the material is still the default. A hit that stays at the default and belongs to no
    // entity plays no impact effect.
    uint8_t material = combat::kDefaultSurface;
    if (CPhysicalEntity* physical = AsPhysicalEntity(victim))
    {
        if (hitVectors)
        {
            attack.vHitPoint = CollisionHitGetPosition(trace.hit);
            attack.vHitNormal = CollisionHitGetNormal(trace.hit);
            attack.vDirection = dir;
        }
        // With an actor as the shooter the hit goes through the combat system, which is given both
        // sides; another shooter's attack record is handed straight to the victim.
        if (AsActor(entity))
            GetCombatSystem().HitVictim(entity, physical, attack, true);
        else
            physical->ReceiveDamage(attack, true, false, false);
        material = physical->GetMaterial();
    }
    if (material == combat::kDefaultSurface) material = CollisionHitGetSurface(trace.hit);
    if (material == combat::kDefaultSurface && !CollisionHitIsEntity(trace.hit) && !victim) return;
    PlayAt(entity, mode.GetImpactEffect(), CollisionHitGetPosition(trace.hit),
           CollisionHitGetNormal(trace.hit));
}
} // namespace

bool IsWeaponFilterOff()
{
    return g_bFilterOff;
}
void SetWeaponFilterOff(bool on)
{
    g_bFilterOff = on;
}

bool CWeaponInfo::ComputeFireOrigin(CEntity* entity, int32_t modeIndex, SVec3& origin, SVec3& aim,
                                    SVec3& forward, int32_t boltSlot, const SAttackOrigin* boneOverride)
{
    // The outputs are cleared before the checks, so they hold zeros, and not leftovers, when the
    // method returns false.
    origin = aim = forward = {0.0f, 0.0f, 0.0f};
    CWeaponMode* mode = GetWeaponMode(modeIndex);
    if (!mode || !entity) return false;
    Gap::Math::igMatrix44f m;
    EntityTransform(entity, m);
    IModel* model = nullptr;
    CActor* actor = AsActor(entity);
    if (actor && actor->GetModel() && actor->GetModel()->GetPolicy().m_eKind == SModelPolicyBase::kActor)
    {
        model = actor->GetBoltOnModel(boltSlot);
        // Heroes and melee modes skip the bolt and keep the entity's transform as the base for the
        // gun node below.
        if (!IsHero(actor) && mode->GetType() != kWeaponMelee)
        {
            // The weapon's own bolt applies unless the caller's override names a bone or carries
            // explicit placement; an override with neither is ignored.
            const SAttackOrigin* bolt = &m_actorBolt;
            if (boneOverride &&
                (boneOverride->iBone != -1 || (boneOverride->uFlags & SAttackOrigin::kExplicit)))
                bolt = boneOverride;
            // Explicit offsets and angles are in the actor's own frame; a bone the actor's
            // model does not have leaves the entity's transform.
            Gap::Math::igMatrix44f bone;
            if (bolt->uFlags & SAttackOrigin::kExplicit)
            {
                Gap::Math::igMatrix44f local, placed;
                local.makeEulerRotation(UnitsToRadians(bolt->uAngles[0]), UnitsToRadians(bolt->uAngles[1]),
                                        UnitsToRadians(bolt->uAngles[2]));
                local.setTranslation(
                    {float(bolt->sOffset[0]), float(bolt->sOffset[1]), float(bolt->sOffset[2])});
                // The local placement is applied first and the actor's transform after it, so the
                // offset turns with the actor. An offset of (10, 0, 0) on an unrotated actor at x
                // = 100 lands at 110.
                Gap::Math::igMatrix44f::multiply(placed, local, m);
                m = placed;
            }
            else if (bolt->iBone != -1 && actor->GetModel()->GetBoneTransform(bolt->iBone, bone))
                GetAttackOrigin(*bolt, actor, m);
        }
    }
    else if (CPhysicalEntity* physical = AsPhysicalEntity(entity))
        model = physical->GetModel();
    if (model)
    {
        char node[8];
        // Mode indices count from 0 and node names from 1, so mode 0 looks for "Gun1". A model
        // without that node leaves the transform found so far.
        snprintf(node, sizeof(node), "Gun%d", modeIndex + 1);
        Gap::Math::igMatrix44f local;
        IModelTransform* transform = model->GetTransform();
        if (transform && transform->GetNodeWorldMatrix(node, local))
        {
            Gap::Math::igMatrix44f combined;
            Gap::Math::igMatrix44f::multiply(combined, local, m);
            m = combined;
        }
    }
    // Taken before any scatter, so forward stays the true direction of the gun while aim carries
    // the inaccuracy.
    forward = NormalizeOr(Row(m, 0), {1.0f, 0.0f, 0.0f});
    if (actor && actor->IsAiControlled())
    {
        origin = Row(m, 3);
        // Without a living target to look up, the actor aims at a point one unit ahead, which
        // gives the forward direction again.
        SVec3 target = {origin.x + forward.x, origin.y + forward.y, origin.z + forward.z};
        if (CEntity* aimed = GetEntity(actor->GetTarget()))
        {
            aimed->GetCenter(target);
            // Modes without a projectile speed aim 36 units below the target's centre; projectiles
            // keep the centre itself.
            if (mode->GetProjectileSpeed() <= 0.0f) target.z -= 36.0f;
        }
        // The gun at its aim point has no direction to it: it shoots straight ahead.
        SVec3 d = NormalizeOr({target.x - origin.x, target.y - origin.y, target.z - origin.z}, forward);
        const float s = std::sin(mode->GetAccuracy());
        // The braces matter: the elements of a braced list are evaluated from left to right, so x,
        // y and z take their draws from the synchronised stream in a fixed order. As plain
        // function arguments their order would be open.
        d = {d.x + RandomFloatRange(-s, s, true), d.y + RandomFloatRange(-s, s, true),
             d.z + RandomFloatRange(-s, s, true)};
        aim = NormalizeOr(d, forward);
        const float dot = Dot(aim, forward);
        // An aim more than about 26 degrees off the gun's direction is pulled back, the more so
        // the wider it is. With forward (1, 0, 0) and aim (0.5, 0.866, 0) the dot is 0.5 and the
        // result (0.75, 0.433, 0), which is 30 degrees off instead of 60. At a dot of 0 the aim
        // becomes forward itself.
        if (dot < 0.9f)
            aim = {forward.x + dot * (aim.x - forward.x), forward.y + dot * (aim.y - forward.y),
                   forward.z + dot * (aim.z - forward.z)};
    }
    else
    {
        const float accuracy = mode->GetAccuracy();
        const float pitch = RandomFloatRange(-accuracy, accuracy, true);
        const float yaw = RandomFloatRange(-accuracy, accuracy, true);
        Gap::Math::igMatrix44f r, rm;
        r.makeEulerRotation(0.0f, pitch, yaw);
        // The scatter is applied before the gun's transform, so it turns about the gun's own axes.
        // It has no translation, which leaves the origin at the muzzle.
        Gap::Math::igMatrix44f::multiply(rm, r, m);
        origin = Row(rm, 3);
        aim = Row(rm, 0);
    }
    return true;
}

int32_t CWeaponInfo::Fire(CEntity* entity, int32_t modeIndex, int32_t boltSlot,
                          const SAttackOrigin* boneOverride, const SWeaponFireContext* context, bool)
{
    CWeaponMode* mode = GetWeaponMode(modeIndex);
    if (!mode) return 0;
    SVec3 origin, aim, forward;
    if (ComputeFireOrigin(entity, modeIndex, origin, aim, forward, boltSlot, boneOverride))
        mode->Fire(entity, origin, aim, forward, context);
    return 0;
}

void CWeaponInfo::FireAtOrigin(int32_t number, CEntity* entity, int32_t modeIndex)
{
    CWeaponMode* mode = GetWeaponMode(modeIndex);
    SVec3 origin, aim, forward;
    // Bolt slot 1 and no override are fixed here, so the shot starts from the weapon's own actor
    // bolt when one applies.
    if (mode && ComputeFireOrigin(entity, modeIndex, origin, aim, forward, 1, nullptr))
        mode->OnFireAt(entity, number, origin, aim);
}

// Builds one attack record from the mode, the shooter's record and the optional context, then
// hands it to the function for the mode's type. The muzzle effect and the sound come first and do
// not depend on whether the shot hits.
float CWeaponMode::Fire(CEntity* entity, const SVec3& origin, const SVec3& aim, const SVec3& forward,
                        const SWeaponFireContext* context)
{
    PlayAt(entity, m_uMuzzleFx, origin, forward);
    if (m_iFireSound != -1) GetSoundSystem()->Play3D(m_iFireSound, origin, 1.0f, 0.0f, 1300.0f, 150.0f);
    CActor* actor = AsActor(entity);
    const bool hero = IsHero(actor);

    SAttackInfo attack;
    // The record is cleared before it is filled, because several fields below are only set under a
    // condition and others are built up with "|=".
    ClearAttackInfo(attack);
    attack.hAttacker = entity ? entity->GetHandle() : 0;
    attack.uDamageType = m_uDamageType;
    attack.iAttackType = 5;

    int32_t knockMax = 0;
    // The minimum is the return value and the maximum comes back through the pointer. Both are cut
    // to 16 bits, the width of the attack's knockback field.
    const int32_t knockMin = int16_t(ResolveTalentValueInt(m_uKnockback, RecordOf(actor), 0.0f, &knockMax));
    knockMax = int16_t(knockMax);
    // Knockback is drawn before damage. Both draws use the synchronised stream, so swapping them
    // would give the same stream different results.
    attack.sKnockback = int16_t(Blend(IsChargeable(), actor, float(knockMin), float(knockMax), true));
    float scale = 1.0f;
    if (hero)
    {
        if (HasHeroKnockback()) attack.uDamageMods |= kModAutoKnockback;
        // The hero scale is applied to the context's damage further down and not to the mode's own
        // roll.
        scale = m_fHeroDamageScale;
    }
    int32_t damageMax = 0;
    const int32_t damageMin = int16_t(ResolveTalentValueInt(m_uDamage, RecordOf(actor), 0.0f, &damageMax));
    damageMax = int16_t(damageMax);
    attack.fDamage = Blend(IsChargeable(), actor, float(damageMin), float(damageMax), false);
    attack.uDamageMods |= m_uDamageMods | 0x40000u;
    attack.iHitEffect = attack.iHitEnemyEffect = m_uImpactFx;

    if (const SWeaponAttackData* data = context ? context->pAttack : nullptr)
    {
        attack.uExtra8 = data->uSmall;
        attack.iAttackId = data->iAttackId;
        if (data->uVictimEventTag)
        {
            attack.uVictimEventTag = data->uVictimEventTag;
            attack.hNodeName = data->hNodeName;
            attack.hStyleName = data->hStyleName;
        }
        // The test is on the mode's minimum and not on the rolled value: a mode with a range of 0
        // to 8 still gives way to the context's knockback, even after a roll of 5.
        if (data->sKnockback > 0 && knockMin == 0) attack.sKnockback = data->sKnockback;
        const float scaled = scale * data->fDamage;
        // The stronger damage wins and brings its damage type and attack type along. A context
        // damage of 20 with a hero scale of 1.5 gives 30 and beats a roll of 25; at a scale of 1
        // the roll of 25 stays, with the mode's type.
        if (scaled > attack.fDamage)
        {
            attack.fDamage = scaled;
            attack.uDamageType = data->uDamageType;
            attack.iAttackType = data->iAttackType;
        }
        attack.uDamageMods |= data->uFlags;
    }
    else
        attack.iAttackId = GetCombatSystem().NextAttackId();

    // Flame, beam and melee set their own attack type here, over one taken from the context.
    // Bullets and projectiles keep what the record holds, which is 5 unless the context's damage
    // won.
    switch (m_iType)
    {
    case kWeaponBullet:
        FireBullet(*this, entity, attack, origin, aim);
        break;
    case kWeaponFlame:
        attack.iAttackType = 6;
        FireFlame(*this, entity, attack, origin, aim);
        break;
    case kWeaponProjectile:
        FireProjectile(*this, entity, attack, origin, aim);
        break;
    case kWeaponBeam:
        attack.iAttackType = 6;
        FireBeam(*this, entity, attack, origin, aim);
        break;
    case kWeaponMelee:
        attack.iAttackType = 1;
        FireMelee(*this, attack, context);
        break;
    default:
        break;
    }
    return m_fRecoilTime;
}

void FireBullet(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin,
                const SVec3& dir)
{
    // Played before the gate, so the effect shows on each shot even when the trace time holds the
    // trace and its damage back.
    PlayAt(entity, mode.GetMuzzleAccessoryEffect(), origin, dir);
    if (!PassTraceGate(AsActor(entity), mode)) return;
    STrace trace = Sweep(entity, mode, origin, dir, 0.0f);
    HitAndImpact(mode, entity, attack, trace, dir, true, true);
    if (trace.query) ReleaseQuery(trace.query);
}

// Works like a bullet with a box of the mode's radius, but sends no notice to the AI and leaves
// the hit point, normal and direction of the record unset.
void FireFlame(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin, const SVec3& dir)
{
    PlayAt(entity, mode.GetMuzzleAccessoryEffect(), origin, dir);
    if (!PassTraceGate(AsActor(entity), mode)) return;
    STrace trace = Sweep(entity, mode, origin, dir, float(mode.GetRadius()));
    HitAndImpact(mode, entity, attack, trace, dir, false, false);
    if (trace.query) ReleaseQuery(trace.query);
}

void FireBeam(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin, const SVec3& dir)
{
    CActor* actor = AsActor(entity);
    if (actor && !PassTraceGate(actor, mode))
    {
        // While the gate is shut the beam is drawn again at the length of the last trace, so it
        // stays visible between traces without doing damage.
        const float length = actor->GetBeamLength();
        PlayAt(entity, mode.GetMuzzleAccessoryEffect(), origin,
               {dir.x * length, dir.y * length, dir.z * length});
        return;
    }
    STrace trace = Sweep(entity, mode, origin, dir, float(mode.GetRadius()));
    if (mode.GetMuzzleAccessoryEffect() != 0)
    {
        // The vector to the end point serves as the effect's direction and also carries the beam's
        // length: a hit 200 units ahead gives a vector 200 long, a miss one that reaches the full
        // range.
        const SVec3 end = trace.hit ? CollisionHitGetPosition(trace.hit) : trace.end;
        SVec3 beam = {end.x - origin.x, end.y - origin.y, end.z - origin.z};
        const float length = std::sqrt(Dot(beam, beam));
        // An end point on the muzzle gives no direction, so the unit aim stands in for it.
        if (length < 0.01f) beam = dir;
        CEntity* victim = trace.hit ? CollisionHitGetEntity(trace.hit) : nullptr;
        if (victim && entity) GetAi().NotifyBrain(entity->GetHandle(), victim->GetHandle(), length);
        PlayAt(entity, mode.GetMuzzleAccessoryEffect(), origin, beam);
        // Kept for the calls that the gate refuses, which read it back to draw the beam.
        if (actor) actor->SetBeamLength(length);
    }
    HitAndImpact(mode, entity, attack, trace, dir, false, false);
    if (trace.query) ReleaseQuery(trace.query);
}

// There is no trace and no gate here: the attack record goes along with the spawn data, and the
// combat system makes the projectiles.
void FireProjectile(CWeaponMode& mode, CEntity* entity, SAttackInfo& attack, const SVec3& origin,
                    const SVec3& dir)
{
    PlayAt(entity, mode.GetMuzzleAccessoryEffect(), origin, dir);
    // The mode's shot from the muzzle along the aim: its entity, speed, spread and count.
    SProjectileSpawnData spawn;
    spawn.vPosition = origin;
    spawn.vAngles = DirectionToAngles(dir);
    spawn.entity = mode.GetProjectileEntity();
    spawn.sSpeed = int16_t(mode.GetProjectileSpeed());
    spawn.spread = {int16_t(mode.GetSpread()), 0};
    spawn.uCount = mode.GetCount();
    uint32_t last = 0;
    GetCombatSystem().SpawnProjectiles(last, entity, spawn, &attack, nullptr, 0.0f, false);
}

void FireMelee(CWeaponMode& mode, SAttackInfo& attack, const SWeaponFireContext* context)
{
    // Only an actor makes a melee attack: the cone and the area swing from its body.
    CActor* actor = GetActor(attack.hAttacker);
    if (!actor) return;
    float arc = mode.GetArc();
    // An override of exactly 1.0 means that none is given. Like the mode's arc it is a cosine, so
    // a smaller number is a wider swing.
    if (context && context->fArcOverride != 1.0f) arc = context->fArcOverride;
    const bool flag = context && (context->uFlags & 1u);
    // The limit lies just under 0.5, so an arc of 60 degrees passes whichever way its cosine
    // rounds. With a range of 80 it becomes a sweep; with a range of 150, or an arc of 90 degrees
    // (cosine near 0), it becomes an area attack.
    if (arc >= 0.499f && mode.GetRange() < 100.0f)
        GetCombatSystem().AttackSweep(actor, attack, arc, mode.GetRange(), mode.GetAngle(), mode.GetHeight(),
                                      0.0f, flag, 0.0f);
    else
        GetCombatSystem().AttackArea(actor, attack, arc, mode.GetRange(), flag, true, mode.GetAngle(),
                                     int32_t(actor->GetPoolId()), 0.0f, mode.GetHeight(), 0.0f);
}
