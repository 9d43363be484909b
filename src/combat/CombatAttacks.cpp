// The attack queries of the combat system: the swept box in front of the attacker, the
// area around it, the sphere and box at a point, their team filters and the delayed area
// damage of explosions.
#include <cmath>

#include "ai/IAI.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "entities/World.h"
#include "entities/kinds/ProjectileEnt.h"
#include "game/session/GameObject.h"

using namespace combat;

namespace
{
// Entities of this flag are removed from every attack query.
constexpr int32_t kFlagNoAttack = 1;
// Blasts larger than this hurt everything after the same minimal delay instead of spreading
// outward.
constexpr float kLargeRadius = 480.0f;

bool IsFriendlyFireOn()
{
    return GetGameSwitches().bFriendlyFire;
}

bool IsOfType(CEntity* entity, IEntityFactory* factory)
{
    return entity && factory && IsEntityOfClass(entity, *factory);
}

// The kinds the area attacks look for; their factories register at start-up.
IEntityFactory* TileKind()
{
    // Looked up once, on the first call, and then kept, even if the result was null.
    static IEntityFactory* const s_tile = FindRegisteredFactory("tileent");
    return s_tile;
}

// The attacker's size against its character's base size.
float AttackScale(CEntity* attacker)
{
    CPhysicalEntity* actor = AsFighter(attacker);
    if (!actor) return 1.0f;
    const float base = Actors().GetBaseSize(actor);
    // A size factor of 3 on a base of 1.5 gives 2. When the actor scales with its base size the
    // base is multiplied back in and the result is 3. A base that is not positive is replaced by 1
    // for the division.
    float scale = Actors().GetSizeFactor(actor) / (base > 0.0f ? base : 1.0f);
    if (Actors().ScalesWithBaseSize(actor)) scale *= base;
    return scale;
}

// A volume the sweep passes through: no body of its own and no stop flag (a walk-in trigger
// volume, "stopnothing"), so a blow goes through it to what stands inside or beyond.
bool IsPassThrough(CEntity* entity)
{
    if (AsPhysical(entity)) return false;
    // Relies on the stop flags being consecutive bit numbers from walk to projectile; a flag
    // placed outside that range would not be tested.
    for (int32_t bit = kFlagStopWalk; bit <= kFlagStopProjectile; ++bit)
        if (entity->TestFlag(bit)) return false;
    return true;
}

// The hit point, normal and surface of the entity's hit in the query, on a copy of the
// record.
void TakeHit(SAttackInfo& copy, const CStaticQuery& query, CEntity* entity)
{
    const SCollisionHit* hit = query.GetHitOf(entity);
    copy.vHitPoint = CollisionHitGetPosition(hit);
    copy.vHitNormal = CollisionHitGetNormal(hit);
    uint8_t material = CollisionHitGetSurface(hit);
    // A material set on the entity takes precedence over the surface the collision reported.
    if (CGameEntity* game = AsGame(entity))
        if (game->GetMaterial() != kDefaultSurface) material = game->GetMaterial();
    copy.pSurface = GetSurfaceRecord(material);
}
} // namespace

// Narrows the query to what the attacker may hurt. It takes out the attacker's own team, actors
// without a team and everything whose team is switched. Callers skip it altogether when friendly
// fire is on.
void CCombatSystem::AddAttackTargetFilters(CStaticQuery& query, CEntity* attacker)
{
    if (!attacker) return;
    if (attacker->TestFlag(kFlagTeamHero) || attacker->TestFlag(kFlagTeamEnemy) ||
        attacker->TestFlag(kFlagTeamAltEnemy))
        query.CombineTypeBits(kQueryRemove, attacker->GetTeam());
    // Removing the teamless bit directly would also lose teamless objects that can be broken. The
    // copy is cut down to actors without a team, and just those are subtracted.
    if (CStaticQuery* teamless = CreateQueryCopy(query))
    {
        teamless->CombineType(kQueryKeep, &CActor::s_factory);
        teamless->CombineTypeBits(kQueryKeep, kFlagTeamNone);
        query.CombineQuery(kQueryRemove, *teamless);
        ReleaseQuery(teamless);
    }
    query.CombineTypeBits(kQueryRemove, kFlagTeamSwitched);
}

// Sweeps a box forward from the attacker and hits at most one entity, the nearest that qualifies.
// The caller's record is changed on the way: damage level and direction are set at once, and a
// world hit that shows its effect also fills in hit point, normal and surface.
void CCombatSystem::AttackSweep(CEntity* attacker, SAttackInfo& attack, float, float range, float yawOffset,
                                float height, float, bool friendlyFire, float forwardOffset)
{
    if (!attacker) return;
    CStaticQuery* query = CreateQueryOfType(&CGameEntity::s_factory, attacker->GetHandle());
    if (!query) return;
    if (!friendlyFire && !IsFriendlyFireOn()) AddAttackTargetFilters(*query, attacker);
    query->CombineTypeBits(kQueryRemove, kFlagNoAttack);
    // Done before the per-victim copy is taken, so the victim's record carries the computed level.
    attack.uDamageLevel = ApplyAttackerStats(attacker, attack);

    const SVec3 direction = AnglesToDirection({0.0f, 0.0f, attacker->GetAngles().z + yawOffset});
    attack.vDirection = direction;
    const float scale = AttackScale(attacker);
    SVec3 centre;
    attacker->GetCenter(centre);
    const SVec3 start = {centre.x + forwardOffset * direction.x, centre.y + forwardOffset * direction.y,
                         centre.z + scale * height};
    // Reach and thickness both grow with the attacker: at scale 1.5 a range of 60 becomes 90 and
    // the box's half size becomes 24. The forward offset is not scaled.
    const float length = range * scale;
    const SVec3 end = {start.x + length * direction.x, start.y + length * direction.y, start.z};
    const float half = 16.0f * scale;
    query->TraceSegment(start, end, {half, half, half});

    bool hitOne = false;
    if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
    {
        for (int32_t i = 0; i < order->GetCount() && !hitOne; ++i)
        {
            CEntity* entity = order->GetEntity(i);
            CGameEntity* game = AsGame(entity);
            if (!game || CollisionHitIsEntity(query->GetHitOf(entity)) || IsPassThrough(entity)) continue;
            // An entity that already took this attack id is passed over, so repeated sweeps of one
            // blow do not hit it twice and can reach the next one. Id 0 switches the test off.
            if (attack.iAttackId != 0 && game->GetLastAttackId() == attack.iAttackId) continue;
            SAttackInfo copy;
            copy.Assign(attack);
            TakeHit(copy, *query, entity);
            // True only when the record names no hit effect of its own.
            const bool react = attack.iHitEffect == 0 && attack.iHitEnemyEffect == 0;
            HitVictim(attacker, entity, copy, react);
            hitOne = true;
        }
        ReleaseOrder(order);
    }
    // Tells the attacker's powerups that the sweep hit no entity; a wall alone still counts as a
    // miss.
    if (!hitOne) RaiseTrigger(attacker, 3, 0, &attack);

    CPhysicalEntity* actor = AsFighter(attacker);
    // Tested whether or not an entity was hit. The mark on the actor keeps repeated sweeps from
    // showing the wall effect again while it is set; an attacker that is not an actor has no mark
    // and shows it each time.
    if (query->HasWorldHit() && !(actor && Actors().HasWorldHitEffect(actor)))
    {
        const SCollisionHit* world = query->GetWorldHit();
        attack.vHitPoint = CollisionHitGetPosition(world);
        attack.vHitNormal = CollisionHitGetNormal(world);
        attack.pSurface = GetSurfaceRecord(CollisionHitGetSurface(world));
        SpawnDamageTypeEffect(attack, true);
        if (actor) Actors().SetWorldHitEffect(actor, true);
    }
    ReleaseQuery(query);
}

// Hits every entity that passes the volume and cone filters, unlike AttackSweep, which stops after
// one. Each victim gets its own copy of the record, and the effect is played here for the blows
// that land.
void CCombatSystem::AttackArea(CEntity* attacker, SAttackInfo& attack, float cosArc, float range,
                               bool friendlyFire, bool hitTiles, float yawOffset, int32_t,
                               float verticalRange, float height, float forwardOffset)
{
    if (!attacker) return;
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, attacker->GetHandle());
    if (!query) return;
    if (!friendlyFire && !IsFriendlyFireOn()) AddAttackTargetFilters(*query, attacker);
    query->CombineTypeBits(kQueryRemove, kFlagNoAttack);

    const float scale = AttackScale(attacker);
    const SVec3 forward = AnglesToDirection({0.0f, 0.0f, attacker->GetAngles().z});
    SVec3 centre;
    attacker->GetCenter(centre);
    centre = {centre.x + forwardOffset * forward.x, centre.y + forwardOffset * forward.y,
              centre.z + scale * height};
    // A vertical range of 0 selects a sphere; otherwise a box that hangs down from the centre by
    // the scaled vertical range, with its top at the centre. The horizontal range is not scaled by
    // the attacker's size.
    if (verticalRange == 0.0f)
        query->FilterSphere(centre, range, 0, false);
    else
        query->FilterBox({centre.x - range, centre.y - range, centre.z - scale * verticalRange},
                         {centre.x + range, centre.y + range, centre.z}, false, false);

    const SVec3& origin = attacker->GetOrigin();
    // The cone opens from the attacker's origin, moved by the same forward offset as the volume,
    // but turns with yawOffset while the offset itself follows the plain facing.
    const SVec3 apex = {origin.x + forwardOffset * forward.x, origin.y + forwardOffset * forward.y, origin.z};
    const SVec3 direction = AnglesToDirection({0.0f, 0.0f, attacker->GetAngles().z + yawOffset});
    query->FilterCone(apex, direction, 1.0f, cosArc, 3);

    if (CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(centre, 3)))
    {
        CPhysicalEntity* actor = AsFighter(attacker);
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            CEntity* entity = order->GetEntity(i);
            if (!entity || (!hitTiles && IsOfType(entity, TileKind()))) continue;
            SAttackInfo copy;
            copy.Assign(attack);
            TakeHit(copy, *query, entity);
            const bool landed = HitVictim(attacker, entity, copy, true);
            // The enemy effect wins when both are set.
            const uint32_t effect = attack.iHitEnemyEffect ? attack.iHitEnemyEffect : attack.iHitEffect;
            if (landed && effect)
            {
                SFxPlayParams request = MakeFxRequest(effect, copy.vHitPoint, copy.vHitNormal, attack.uFxLevel);
                request.m_uFirstEntity = attacker->GetHandle();
                const SCollisionHit* hit = query->GetHitOf(entity);
                // Without a collision hit or a usable normal the effect goes to the entity's
                // centre, pointing up.
                if (!hit || LengthSquared(copy.vHitNormal) == 0.0f)
                {
                    entity->GetCenter(request.m_vPosition);
                    request.m_vDirection = {0.0f, 0.0f, 1.0f};
                }
                GetFxManager()->PlayEffect(request);
            }
            // Only the first entry of the sorted order is reported to the brain, with its distance
            // from the attacker's origin rather than from the volume's centre.
            if (i == 0 && actor && Actors().IsAiControlled(actor))
            {
                const SVec3& at = entity->GetOrigin();
                const float dx = at.x - origin.x, dy = at.y - origin.y, dz = at.z - origin.z;
                GetAi().NotifyBrain(attacker->GetHandle(), entity->GetHandle(),
                                    std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
}

// No team filter goes into the query: DamageEntitiesInQuery applies the team rules from the
// record's attacker. The result is the number of entities that had damage queued, and 0 without a
// world or query.
int32_t CCombatSystem::AttackAreaAt(const SVec3& centre, float radius, SAttackInfo& attack, CEntity* excluded)
{
    if (!GetWorld()) return 0;
    CStaticQuery* query =
        CreateQueryOfType(&CPhysicalEntity::s_factory, excluded ? excluded->GetHandle() : 0);
    if (!query) return 0;
    query->CombineTypeBits(kQueryRemove, kFlagNoAttack);
    query->FilterSphere(centre, radius, 0, false);
    const int32_t count = DamageEntitiesInQuery(*query, attack, excluded, centre, radius > kLargeRadius);
    ReleaseQuery(query);
    return count;
}

int32_t CCombatSystem::AttackBox(const SVec3& centre, const SVec3& halfExtents, SAttackInfo& attack,
                                 CEntity* excluded)
{
    if (!GetWorld()) return 0;
    CStaticQuery* query =
        CreateQueryOfType(&CPhysicalEntity::s_factory, excluded ? excluded->GetHandle() : 0);
    if (!query) return 0;
    query->CombineTypeBits(kQueryRemove, kFlagNoAttack);
    query->FilterBox({centre.x - halfExtents.x, centre.y - halfExtents.y, centre.z - halfExtents.z},
                     {centre.x + halfExtents.x, centre.y + halfExtents.y, centre.z + halfExtents.z}, false,
                     false);
    // Compares the half diagonal with the limit, so half extents of 300 on each axis count as
    // large: 270000 against 230400.
    const bool large = LengthSquared(halfExtents) > kLargeRadius * kLargeRadius;
    const int32_t count = DamageEntitiesInQuery(*query, attack, excluded, centre, large);
    ReleaseQuery(query);
    return count;
}

// Queues the damage rather than dealing it, with a delay that grows with distance, so that a blast
// seems to travel outward. The direction in the shared record is rewritten for each entity just
// before it is queued, and the last one remains in the caller's record.
int32_t CCombatSystem::DamageEntitiesInQuery(CStaticQuery& query, SAttackInfo& attack, CEntity* excluded,
                                             const SVec3& origin, bool large)
{
    CEntity* source = GetEntity(attack.hAttacker);
    // A harm area's record has no hurt-own-team setting: its blasts follow the team rules.
    const bool harmHurtsOwnTeam = false;
    // An excluded projectile with "hurtfriendlies" hits its own side too.
    const CProjectileEntity* shot = AsProjectileEntity(excluded);
    const bool projectileHitsAll =
        shot && shot->GetData() && shot->GetData()->Test(2, SProjectileData::kHurtFriendlies);
    const int32_t sourceTeam = source ? source->GetTeam() : kFlagTeamNone;
    // A centre within 1 unit of the world's origin counts as no position: the record keeps its own
    // direction and each entity gets the minimal delay.
    const bool atOrigin = LengthSquared(origin) <= 1.0f;

    IWorld* world = GetWorld();
    int32_t count = 0;
    const SEntitySet& set = query.GetSet();
    for (int32_t slot = 0; world && slot < SEntitySet::kBits; ++slot)
    {
        if (!set.Test(slot)) continue;
        CEntity* entity = world->GetEntityByIndex(slot);
        CPhysicalEntity* physical = AsPhysical(entity);
        if (!physical || entity == excluded) continue;
        // Actors without a team are spared; other teamless entities can be hurt.
        if (physical->IsActor() && entity->GetTeam() == kFlagTeamNone) continue;
        if (!harmHurtsOwnTeam)
        {
            // The team rules need a living handle to the source and a team on both sides; if
            // either is absent, the entity is hurt.
            if (!IsFriendlyFireOn() && source && !projectileHitsAll && sourceTeam != kFlagTeamNone &&
                entity->GetTeam() != kFlagTeamNone)
            {
                if (entity->GetTeam() == sourceTeam) continue;
                // Things owned by a member of the source's team are spared too, but only while
                // that owner has health left.
                CPhysicalEntity* owner = PhysicalOf(physical->GetOwner());
                if (owner && owner->GetHealth() > 0.0f && owner->GetTeam() == sourceTeam) continue;
            }
        }
        else if (entity->GetTeam() != sourceTeam)
            continue;

        ++count;
        SVec3 centre;
        entity->GetCenter(centre);
        if (!atOrigin)
        {
            const float dx = centre.x - origin.x, dy = centre.y - origin.y;
            // An entity almost straight above or below the centre has no usable horizontal
            // direction; the fixed x of 1 keeps the length below from being 0.
            SVec3 d = dx * dx + dy * dy <= 0.1f ? SVec3{1.0f, dy, 0.0f} : SVec3{dx, dy, 0.0f};
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            attack.vDirection = {d.x / length, d.y / length, 0.0f};
        }
        float delay = 0.01f;
        if (!large && !atOrigin)
        {
            const SVec3 d = {centre.x - origin.x, centre.y - origin.y, centre.z - origin.z};
            // The delay grows with the square of the distance: 480 units give 0.16, and within 120
            // units the minimum of 0.01 holds.
            delay = std::fmax(0.01f, LengthSquared(d) / 1440000.0f);
        }
        physical->QueueDelayedDamage(attack, delay);
    }
    return count;
}
