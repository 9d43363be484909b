// Projectile fans: one shot or a fan of entities from an actor, spread sideways one unit
// per step and in yaw by the spread, faster from one side of the fan to the other. Each
// projectile carries its own attack id; flight and hits belong to the projectile.
#include <cmath>

#include "collision/Query.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "entities/kinds/GuidedProjectileEnt.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/World.h"
#include "game/session/Game.h"

using namespace combat;

namespace
{
// Spawn times by world slot, with the handle they belong to.
struct SSpawnTime
{
    uint32_t uHandle = 0;
    float fTime = 0.0f;
};
SSpawnTime g_aSpawnTimes[CWorld::kSlots];

constexpr float kDegrees = kPi / 180.0f;

// A talent-valued number of the spawner's character, the literal without a record.
int32_t TalentNumber(const STalentNumber& field, const SCharacterRecord* record)
{
    if ((field.uFlags & 1u) && record) return EvalTalentValueIntFlagged(field, record);
    return field.sValue;
}

// Moves the first shot toward the spawner's target: 99 % of the way to what the trace from
// the spawner's centre meets, less the entity's radius and the forward offset, never
// behind the spawner.
void AimFirstShot(CEntity* entity, CPhysicalEntity* spawner, float forwardOffset)
{
    CEntity* target = GetEntity(Actors().GetTarget(spawner));
    if (!target) return;
    SVec3 from, to;
    spawner->GetCenter(from);
    target->GetCenter(to);
    SCollisionHit* hit = nullptr;
    if (!TraceOneShot(spawner->GetHandle(), from, to, {0.0f, 0.0f, 0.0f}, hit) || !hit) return;
    const SVec3 delta = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(LengthSquared(delta));
    if (length <= 0.0f) return;
    SVec3 extents;
    entity->GetHalfExtents(extents);
    float distance = 0.99f * CollisionHitGetFraction(hit) * length - extents.x - forwardOffset;
    if (distance < 0.0f) distance = 0.0f;
    const SVec3 unit = {delta.x / length, delta.y / length, delta.z / length};
    entity->SetOrigin(Along(from, unit, distance));
}

void SetFlag(CEntity* entity, int32_t bit, bool on)
{
    SEntityFlags flags = entity->GetFlags();
    flags.Assign(bit, on);
    entity->SetFlagWords(flags);
}

// The spawner's side, published, with the team switch cleared.
void TakeTeam(CEntity* entity, const CEntity* spawner)
{
    for (int32_t team = kFlagTeamNone; team <= kFlagTeamAltEnemy; ++team)
        SetFlag(entity, team, false);
    SetFlag(entity, spawner->GetTeam(), true);
    entity->PublishFlags();
    SetFlag(entity, kFlagTeamSwitched, false);
    entity->PublishFlags();
}
} // namespace

void SetEntitySpawnTime(const CEntity* entity, float time)
{
    if (!entity) return;
    SSpawnTime& slot = g_aSpawnTimes[entity->GetHandle() & CWorld::kIndexMask];
    slot.uHandle = entity->GetHandle();
    slot.fTime = time;
}

float GetEntitySpawnTime(const CEntity* entity)
{
    if (!entity) return 0.0f;
    const SSpawnTime& slot = g_aSpawnTimes[entity->GetHandle() & CWorld::kIndexMask];
    return slot.uHandle == entity->GetHandle() ? slot.fTime : 0.0f;
}

void CCombatSystem::SpawnProjectiles(uint32_t& out, CEntity* spawner, const SProjectileSpawnData& params,
                                     SAttackInfo* first, SAttackInfo* second, float forwardOffset,
                                     bool aimAtTarget)
{
    out = 0;
    CPhysicalEntity* shooter = AsFighter(spawner);
    if (!shooter || params.entity.empty()) return;
    CActor* actor = AsActor(spawner);
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    const char* name = params.entity.c_str();
    const float spread = float(TalentNumber(params.spread, record));
    const float speed = float(params.sSpeed);
    const int32_t bounces = TalentNumber(params.bounces, record);
    bool firstShot = true;

    for (int32_t i = 0; i < int32_t(params.uCount); ++i)
    {
        const float k = FanIndex(i, params.uCount);
        SVec3 angles = {params.vAngles.x, params.vAngles.y, params.vAngles.z - spread * k * kDegrees};
        SVec3 direction = AnglesToDirection(angles);
        SVec3 right, up;
        BuildBasisFromForward(direction, right, up);
        const SVec3 position = Along(Along(params.vPosition, direction, forwardOffset), right, k);

        CEntity* entity = SpawnEntity(name, name, position, angles, 0);
        if (!entity) continue;
        out = entity->GetHandle();
        CActionEntity* action = AsActionEntity(entity);
        SetFlag(entity, kFlagNoStep, false);
        CProjectileEntity* projectile = AsProjectileEntity(entity);
        CPhysicalEntity* physical = AsPhysical(entity);
        if (physical)
        {
            SetEntitySpawnTime(entity, GetGameTime());
            if (projectile) projectile->SetLaunchTime(GetGameTime());
            if (spawner->TestFlag(kFlagNoGravity)) SetFlag(entity, kFlagNoGravity, true);
        }
        if (aimAtTarget && firstShot) AimFirstShot(entity, shooter, forwardOffset);
        firstShot = false;
        TakeTeam(entity, spawner);

        CGameEntity* game = AsGame(entity);
        if (!projectile)
        {
            if (game) game->Wake(params.fWake);
            if (game && speed > 1.0f)
            {
                const float factor = (0.1f * k + 1.0f) * speed;
                game->SetVelocity({direction.x * factor, direction.y * factor, direction.z * factor});
            }
        }
        else if (SProjectileData* data = projectile->GetData())
        {
            // The wake factor is the projectile's strength; its record keeps no kind byte or
            // range of its own, so those parameters stay with the spawn record.
            projectile->SetWakeFraction(params.fWake);
            projectile->SetOwner(spawner->GetHandle());
            if (bounces >= 0) data->m_sBouncesLeft = int16_t(bounces);
            float factor = 0.1f * k + 1.0f;
            if (data->Test(1, SProjectileData::kLobbed))
            {
                // A lobbed shot fans from the spawner's own facing, five times as wide.
                const SVec3& own = spawner->GetAngles();
                angles = {own.x, own.y, own.z - 5.0f * spread * k * kDegrees};
                direction = AnglesToDirection(angles);
                factor = 0.1f * k + 0.6f;
            }
            else if (data->Test(1, SProjectileData::kHomeTarget))
            {
                // Turned toward the spawner's living target first.
                CPhysicalEntity* target = PhysicalOf(Actors().GetTarget(shooter));
                if (target && (target->GetHealth() > 0.0f || (AsFighter(target) && IsFighterAlive(target))))
                {
                    SVec3 at;
                    target->GetCenter(at);
                    const SVec3& from = entity->GetOrigin();
                    const SVec3 d = {at.x - from.x, at.y - from.y, at.z - from.z};
                    const float length = std::sqrt(LengthSquared(d));
                    if (length > 0.0f) direction = {d.x / length, d.y / length, d.z / length};
                }
            }
            projectile->SetVelocity(
                {direction.x * factor * speed, direction.y * factor * speed, direction.z * factor * speed});
            // A launched shot starts its flight at once, as one with a speed of its own does.
            if (speed > 0.0f) projectile->TimedUpdate(-1.0f, false);
            if (first)
            {
                ++first->iAttackId;
                projectile->SetAttackInfo(*first);
            }
            if (second)
            {
                ++second->iAttackId;
                projectile->SetSecondAttackInfo(*second);
            }
            if (params.uFlags & SProjectileSpawnData::kPierce) data->Set(0, SProjectileData::kPierce, true);
            // A guided missile flies at the spawn's speed unless its definition names its
            // own, then picks its target.
            if (IsEntityOfClass(entity, CGuidedProjectileEntity::s_factory))
            {
                CGuidedProjectileEntity* guided = static_cast<CGuidedProjectileEntity*>(entity);
                if (params.sSpeed > 0) guided->TakeLaunchSpeed(params.sSpeed);
                guided->Launch();
            }
        }
        // A harm area takes the attack's base part, keeping its own hit effect; without an
        // attack it keeps its own record.
        if (first && IsEntityOfClass(entity, CAffectableHarmEntity::s_factory))
            static_cast<CAffectableHarmEntity*>(entity)->SetAttack(*first);

        if (params.fLife > 0.0f)
        {
            if (projectile)
                projectile->Remove(nullptr, params.fLife, false);
            else if (action)
                action->TryAct(entity, params.fLife, false, nullptr);
        }
        if (params.uRandomVelocity > 0 && game && physical)
        {
            const SVec3 v = game->GetVelocity();
            const float current = std::sqrt(LengthSquared(v));
            if (current > 0.0f)
            {
                const float faster = current + RandomFloatRange(0.0f, float(params.uRandomVelocity), true);
                const float s = faster / current;
                game->SetVelocity({v.x * s, v.y * s, v.z * s});
            }
        }
    }
}
