// The beam attack: a thick ray from the attacker's hand or attack bone toward its target,
// hurting the first thing it meets (everything up to a tile or an entity that ignores
// damage when it pierces), stopped by a victim that deflects projectiles, drawn from its
// start to its end, and split at its first hit into beams that seek nearby enemies.
#include <cmath>

#include "ai/IAI.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "core/Random.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/session/GameObject.h"
#include "gap/Math.h"

using namespace combat;

namespace
{
// Entities with this type bit are taken out of both the beam's own trace and the search for split
// targets.
constexpr int32_t kFlagNoAttack = 1;
// Affect attribute "deflect_projectiles".
constexpr int32_t kAttrDeflectProjectiles = 105;
// A target farther off the facing than 30 degrees is dropped.
constexpr float kAimCosine = 0.866f;
// About 45 degrees either side of the beam's direction: the cone in which split beams look for
// enemies.
constexpr float kSplitCosine = 0.7f;
// Radians, about 46 degrees to either side, for the split beams that found no enemy.
constexpr float kSplitYaw = 0.8f;
constexpr int32_t kSplitCandidates = 16;

// A zero vector gives zero instead of a division by zero; AttackBeam tests for that result before
// it splits.
SVec3 Unit(const SVec3& v)
{
    const float length = std::sqrt(LengthSquared(v));
    return length > 0.0f ? SVec3{v.x / length, v.y / length, v.z / length} : SVec3{0.0f, 0.0f, 0.0f};
}
float SmallestHalfExtent(const CEntity* entity)
{
    SVec3 half;
    entity->GetHalfExtents(half);
    return std::fmin(half.x, std::fmin(half.y, half.z));
}
// The factory is looked up once, on the first call. If it is not registered by then, the null
// stays and no entity counts as a tile.
bool IsTile(CEntity* entity)
{
    static IEntityFactory* const s_tile = FindRegisteredFactory("tileent");
    return s_tile && IsEntityOfClass(entity, *s_tile);
}
// Effect 0 means none and is skipped here, so callers can pass optional effects without testing
// them.
void Play(uint32_t effect, const SVec3& position, const SVec3& direction, uint32_t level, uint32_t owner)
{
    if (!effect || !GetFxManager()) return;
    SFxPlayParams request = MakeFxRequest(effect, position, direction, level);
    request.m_uFirstEntity = owner;
    GetFxManager()->PlayEffect(request);
}

// The beam's target: the attacker's own, or for an AI attacker without one its brain's.
CEntity* BeamTarget(CEntity* attacker)
{
    // The attacker's own target takes precedence; the brain is asked only when that handle is 0.
    CPhysicalEntity* fighter = AsFighter(attacker);
    if (!fighter) return nullptr;
    uint32_t target = Actors().GetTarget(fighter);
    if (!target && Actors().IsAiControlled(fighter))
        if (CActor* actor = AsActor(attacker))
            if (actor->GetBrain()) target = GetAi().GetBrainTarget(actor->GetBrain());
    return target ? GetEntity(target) : nullptr;
}

// The start point when the way to it from the attacker's centre crosses the world's
// geometry: 95 % of the way to the wall, so that the beam starts in front of it.
SVec3 PullBeamStartInFront(const SVec3& centre, const SVec3& start)
{
    SVec3 out = start;
    // The query starts empty and gets just the world, so an entity standing between the centre and
    // the hand does not move the start.
    CStaticQuery* world = CreateQueryEmptyOrAll(false);
    if (!world) return out;
    world->CombineWorldEntity(kQueryAdd);
    world->TraceSegment(centre, start, {0.0f, 0.0f, 0.0f});
    if (world->HasWorldHit())
    {
        const SVec3 hit = CollisionHitGetPosition(world->GetWorldHit());
        // With the centre at x = 0 and a wall hit at x = 40, the beam starts at x = 38.
        out = {centre.x + 0.95f * (hit.x - centre.x), centre.y + 0.95f * (hit.y - centre.y),
               centre.z + 0.95f * (hit.z - centre.z)};
    }
    ReleaseQuery(world);
    return out;
}
} // namespace

// Works in order: start point, direction, trace, victims from near to far, world hit, split beams,
// and last the beam's own effects. Split beams are recursive calls with an explicit start and
// direction and a split count of 0, so the recursion goes one level deep. The caller's attack
// record is copied for each victim.
void CCombatSystem::AttackBeam(CEntity* attacker, SAttackInfo& attack, CCombatNode* node,
                               const SBeamRequest& request)
{
    if (!attacker) return;
    const uint32_t owner = attacker->GetHandle();

    // Start point and angles: the centre and facing, or the attack origin on the model.
    SVec3 centre;
    attacker->GetCenter(centre);
    SVec3 start = centre;
    SVec3 startAngles = attacker->GetAngles();
    if (const CGameEntity* game = AsGame(attacker))
    {
        Gap::Math::igMatrix44f origin;
        origin.makeIdentity();
        // Used as a marker: GetAttackOrigin leaves the matrix alone when it fails, so a corner
        // element still at 0 means no origin was found and the centre and facing stay. A real
        // transform has 1 there.
        origin.m[3][3] = 0.0f;
        GetAttackOrigin(request.origin, game, origin);
        if (origin.m[3][3] != 0.0f)
        {
            const auto t = origin.getTranslation();
            const auto forward = origin.getRow(0);
            start = {t.x, t.y, t.z};
            startAngles = DirectionToAngles({forward.x, forward.y, forward.z});
        }
    }
    // The attacker's brain hears where its beam starts.
    if (CActor* actor = AsActor(attacker)) GetAi().SetBrainFacing(actor->GetBrain(), start);

    // Direction, by the first rule that applies.
    const SVec3& angles = attacker->GetAngles();
    SVec3 direction;
    if (request.bExplicit)
    {
        // Replaces the start worked out above; an explicit start is also not pulled in front of a
        // wall later.
        start = request.vStart;
        direction = Unit(request.vDirection);
    }
    else if (request.bUseBoltInfo)
        direction = AnglesToDirection(startAngles);
    else if (request.fPitch != 0.0f && !request.bOnlyNoEnemyPitch)
        direction = AnglesToDirection({angles.x, angles.y + request.fPitch, angles.z});
    else if (request.fYawOffset == 0.0f)
    {
        CEntity* target = request.bTargetable ? BeamTarget(attacker) : nullptr;
        if (target)
        {
            const SVec3 facing = AnglesToDirection({0.0f, 0.0f, angles.z});
            const SVec3& at = target->GetOrigin();
            const SVec3& from = attacker->GetOrigin();
            // Height is left out, so a target far above or below is judged by its bearing alone.
            // One 10 ahead and 5 aside gives 0.894 and is kept; 10 ahead and 6 aside gives 0.857
            // and is dropped.
            const SVec3 flat = Unit({at.x - from.x, at.y - from.y, 0.0f});
            if (flat.x * facing.x + flat.y * facing.y < kAimCosine)
            {
                // The fighter's target is cleared as well, and the beam goes level along its
                // facing.
                if (CPhysicalEntity* fighter = AsFighter(attacker)) Actors().SetTarget(fighter, 0);
                direction = facing;
            }
            else
            {
                SVec3 aim;
                if (const CActor* actor = AsActor(target))
                    aim = actor->GetAimPoint();
                else
                    target->GetCenter(aim);
                // Measured from the start point rather than the centre, so a beam leaving a hand
                // or bone still meets the aim point.
                direction = Unit({aim.x - start.x, aim.y - start.y, aim.z - start.z});
            }
        }
        else
        {
            SVec3 a = startAngles;
            // With bOnlyNoEnemyPitch the pitch is applied here alone, when there is no target to
            // aim at.
            if (request.bOnlyNoEnemyPitch) a.y += request.fPitch;
            direction = AnglesToDirection(a);
        }
    }
    else
        direction = AnglesToDirection({angles.x, angles.y, angles.z + request.fYawOffset});

    if (!request.bExplicit) start = PullBeamStartInFront(centre, start);

    SVec3 end = Along(start, direction, request.fLength);
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, owner);
    if (!query) return;
    const bool friendlyFire = request.bFriendlyFire || GetGameSwitches().bFriendlyFire;
    if (!friendlyFire) AddAttackTargetFilters(*query, attacker);
    query->CombineTypeBits(kQueryRemove, kFlagNoAttack);
    // Narrows the set to entities that stop projectiles; the others neither take damage nor end
    // the beam.
    query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
    // A split beam starts on the entity its parent hit, so without this it would hit that entity
    // again at once.
    if (request.uSplitFrom) query->CombineEntity(kQueryRemove, request.uSplitFrom);
    const float radius = request.fRadius;
    query->TraceSegment(start, end, {radius, radius, radius});

    CEntity* firstEntity = nullptr;
    bool haveFirstHit = false;
    SVec3 firstHit = {0.0f, 0.0f, 0.0f};
    bool stopped = false;
    const int32_t team = attacker->GetTeam();
    // Nearest first: the loop ends at the first entity that stops the beam, so whatever stands
    // behind it must come later in the order.
    if (CStaticOrder* order = CreateOrder(*query, CSortByTraceFraction(*query)))
    {
        for (int32_t i = 0; i < order->GetCount() && !stopped; ++i)
        {
            CEntity* entity = order->GetEntity(i);
            const SCollisionHit* hit = query->GetHitOf(entity);
            CPhysicalEntity* physical = AsPhysical(entity);
            if (!physical || CollisionHitIsEntity(hit)) continue;
            const SVec3 point = CollisionHitGetPosition(hit);
            // Taken before the side test below, so an entity that is then passed over can still be
            // the point where the beam splits.
            if (!firstEntity)
            {
                firstEntity = entity;
                firstHit = point;
                haveFirstHit = true;
            }
            const int32_t side = entity->GetTeam();
            // Two entities without a team are not one side, so a teamless attacker can still hurt
            // teamless objects.
            if (side == team && side != kFlagTeamNone) continue;
            const bool deflected =
                GetPowerupSystem()->HasPowerupMatching(physical, kAttrDeflectProjectiles, &attack);
            const bool tile = IsTile(entity);
            if (!deflected)
            {
                // A fresh copy for each victim keeps one victim's hit point and surface out of the
                // next one's record.
                SAttackInfo copy;
                copy.Assign(attack);
                copy.vHitPoint = point;
                copy.vHitNormal = direction;
                uint8_t material = CollisionHitGetSurface(hit);
                // An entity's own material, when it is not the default, overrides the surface
                // reported by the collision hit.
                if (physical->GetMaterial() != kDefaultSurface) material = physical->GetMaterial();
                copy.pSurface = GetSurfaceRecord(material);
                HitVictim(attacker, entity, copy, false);
            }
            // Reached by a deflected beam too: it does no damage but still shows its impact and
            // stops.
            const uint32_t impact =
                AsFighter(entity) && request.uHitActorEffect ? request.uHitActorEffect : request.uHitEffect;
            const float half = SmallestHalfExtent(entity);
            if (impact)
            {
                const bool along = tile && !request.bPierce;
                const SVec3 facing = along ? direction : SVec3{-direction.x, -direction.y, -direction.z};
                // Set back from the hit point toward the start by three quarters of the entity's
                // smallest half extent, 15 units for a half extent of 20. The effect faces back
                // along the beam, except on a tile hit by a beam that does not pierce.
                Play(impact, Along(point, direction, -0.75f * half), facing, request.uFxLevel, owner);
            }
            if (deflected || !request.bPierce || tile || physical->IgnoresDamage())
            {
                stopped = true;
                // The drawn beam ends inside or beyond the body rather than at its skin: 30 units
                // past the hit point for a half extent of 20.
                end = Along(point, direction, 1.5f * half);
            }
        }
        ReleaseOrder(order);
    }

    if (!stopped && query->HasWorldHit() && (request.bPierce || !firstEntity))
    {
        const SCollisionHit* world = query->GetWorldHit();
        const SVec3 point = CollisionHitGetPosition(world);
        SVec3 normal = CollisionHitGetNormal(world);
        // A hit without a usable normal gets straight up, so that the effect has a direction.
        if (LengthSquared(normal) < 0.01f) normal = {0.0f, 0.0f, 1.0f};
        Play(request.uHitEffect, point, normal, request.uFxLevel, owner);
        if (!firstEntity) end = point;
        if (!haveFirstHit)
        {
            firstHit = point;
            haveFirstHit = true;
        }
    }
    ReleaseQuery(query);
    // The direction is zero when the aim point coincides with the start or an explicit direction
    // was zero. The cone and the yaw of the split beams below need a real one, so the level facing
    // steps in.
    if (LengthSquared(direction) == 0.0f) direction = AnglesToDirection({0.0f, 0.0f, angles.z});

    // Split beams from the first hit: toward the enemies in the cone first, then turned
    // by a random yaw.
    int32_t splits = request.iSplitCount;
    if (splits > 0 && haveFirstHit)
    {
        SBeamRequest split = request;
        split.bExplicit = true;
        split.vStart = firstHit;
        // Ends the recursion: a split beam does not split again.
        split.iSplitCount = 0;
        split.uSpawnEffect = 0;
        split.uSplitFrom = firstEntity ? firstEntity->GetHandle() : 0;
        // Handles are kept instead of pointers because each split beam can hurt or remove entities
        // before the next candidate's turn.
        uint32_t candidates[kSplitCandidates] = {};
        int32_t found = 0;
        if (CStaticQuery* around = CreateQueryOfType(&CPhysicalEntity::s_factory, owner))
        {
            if (!friendlyFire) AddAttackTargetFilters(*around, attacker);
            around->CombineTypeBits(kQueryRemove, kFlagNoAttack);
            around->FilterSphere(firstHit, request.fLength, 0, false);
            around->FilterCone(firstHit, direction, 1.0f, kSplitCosine, 7);
            IWorld* world = GetWorld();
            const SEntitySet& set = around->GetSet();
            for (int32_t slot = 0; world && slot < SEntitySet::kBits && found < kSplitCandidates; ++slot)
                if (set.Test(slot))
                    if (CEntity* entity = world->GetEntityByIndex(slot); AsFighter(entity))
                        candidates[found++] = entity->GetHandle();
            ReleaseQuery(around);
        }
        // Candidates come in world slot order, not by distance. With 4 splits and 3 found, one of
        // them the entity already hit, 2 beams are aimed and the other 2 go to the random loop.
        for (int32_t i = 0; i < found && splits > 0; ++i)
        {
            CEntity* candidate = GetEntity(candidates[i]);
            // Drops a candidate whose handle no longer resolves, and the entity the beam split on,
            // without using up a split.
            if (!AsPhysical(candidate) || candidate == firstEntity) continue;
            SVec3 at;
            candidate->GetCenter(at);
            split.vDirection = Unit({at.x - firstHit.x, at.y - firstHit.y, at.z - firstHit.z});
            AttackBeam(attacker, attack, node, split);
            --splits;
        }
        const SVec3 beamAngles = DirectionToAngles(direction);
        for (; splits > 0; --splits)
        {
            const float yaw = RandomFloatRange(-kSplitYaw, kSplitYaw, true);
            // Keeps the parent beam's pitch and draws a new yaw offset for each beam.
            split.vDirection = AnglesToDirection({0.0f, beamAngles.y, beamAngles.z + yaw});
            AttackBeam(attacker, attack, node, split);
        }
    }

    if (request.uBeamEffect && (!request.bFxRequiresHit || haveFirstHit))
        Play(request.uBeamEffect, start, {end.x - start.x, end.y - start.y, end.z - start.z},
             request.uFxLevel, owner);
    if (request.uSpawnEffect) Play(request.uSpawnEffect, start, direction, request.uFxLevel, owner);
}
