// The beam and blast attacks: a beam from a bone of the attacker, blasts at targets or at
// points around it, and blasts on the breakable objects near it.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterStyles.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/Random.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "render/AttachmentBones.h"

namespace
{
// The centre that CCEAtkBlastObjects::Fire uses in place of the attacker's origin, good for one
// use since Fire zeroes it on reading. All zeros stands for unset, so the world origin itself
// can't be given as a point.
SVec3 g_blastObjectsPoint = {0.0f, 0.0f, 0.0f};
constexpr int32_t kFlagNoAttack = 1;

// An exact compare is enough here, because unset points are assigned literal zeros and not
// computed.
bool IsZero(const SVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Puts the bounds in order before the draw, so a range written high to low still works: 8 and 3
// draw from 3 to 8.
int32_t RandomBetween(int32_t a, int32_t b, bool synced)
{
    return a <= b ? RandomInt(a, b, synced) : RandomInt(b, a, synced);
}

// The first thing a box sweep from `from` to `to` meets among the world and the entities
// of the kind: false for nothing; the point is where it was met, an actor's origin for an
// actor.
bool FirstHit(IEntityFactory* kind, uint32_t excluded, const SVec3& from, const SVec3& to, float half,
              SVec3& point)
{
    // The kind may be null, since TileKind returns whatever the registry lookup gave; that counts
    // as meeting nothing.
    if (!kind || !GetWorld()) return false;
    CStaticQuery* query = CreateQueryOfType(kind, excluded);
    if (!query) return false;
    const uint32_t hit = query->TraceSegment(from, to, {half, half, half});
    SCollisionHit* first = hit ? query->GetFirstHit() : nullptr;
    if (first)
    {
        // The trace result is used as an entity handle only once the hit record says it is an
        // entity. World hits and entities that aren't actors give the contact position.
        CActor* actor = CollisionHitIsEntity(first) ? AsActor(GetEntity(hit)) : nullptr;
        point = actor ? actor->GetOrigin() : CollisionHitGetPosition(first);
    }
    // The point is read out of the hit record before the release; after it only the pointer's
    // being null or not matters.
    ReleaseQuery(query);
    return first != nullptr;
}

IEntityFactory* TileKind()
{
    // Looked up on the first call and kept from then on, even when the result is null, so the
    // factory has to be registered before the first blast that looks for ground.
    static IEntityFactory* const s_tile = FindRegisteredFactory("tileent");
    return s_tile;
}

void PlayAt(CEntity* entity, uint32_t effect, const SVec3& at, const SVec3* direction, uint32_t level,
            float size)
{
    // Effect id 0 means no effect, so callers can pass an unset id without a check of their own.
    if (!entity || !effect) return;
    entity->PlayEffect(effect, 0, nullptr, &at, direction, level, nullptr, nullptr, -1, nullptr, size, 1.0f);
}
} // namespace

// Sets the centre for the next blast on objects. Passing a zero point withdraws one that was set
// and not yet used.
void SetBlastObjectsPoint(const SVec3& point)
{
    // Written only when it changes: clearing an unset point at a zone load would back its
    // page for nothing.
    if (std::memcmp(&g_blastObjectsPoint, &point, sizeof(point)) != 0) g_blastObjectsPoint = point;
}

// Tries the beam's own keys first, then the bone keys that fill m_bone, and hands to CCEAtk only
// what neither takes. Names match in either case, and a null value is read as empty text.
bool CCEAtkBeam::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    SAttackEventData* d = GetData();
    if (EqualsNoCase(key, "damageMod") && d && (d->attack.uDamageMods & kModPierce)) m_bPierce = true;
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    if (is("pierce"))
        m_bPierce = IsTrueText(value);
    else if (is("radius"))
        m_uRadius = uint8_t(ParseLeadingInteger(value));
    else if (is("beameffect"))
        m_beamEffectName.Assign(value);
    else if (is("spawneffect"))
        m_spawnEffectName.Assign(value);
    else if (is("noaimfx"))
        m_bNoAimFx = IsTrueText(value);
    else if (is("pitch"))
        m_fPitch = float(ParseDecimalNumber(value)) * 3.1415927f * 0.0055555557f;
    else if (is("useboltinfo"))
        m_bUseBoltInfo = IsTrueText(value);
    else if (is("onlynoenemypitch"))
        m_bOnlyNoEnemyPitch = IsTrueText(value);
    else if (is("split_count"))
        m_uSplitCount = uint8_t(ParseLeadingInteger(value));
    else if (is("split_damage"))
        m_uSplitDamage = ParseTalentValueRange(value);
    else if (is("beambolt"))
        m_bone.iBone = int32_t(GetBoneIndex(value, nullptr));
    else if (is("fxrequireshit"))
        m_bFxRequiresHit = IsTrueText(value);
    else if (is("targetable"))
        m_bTargetable = IsTrueText(value);
    else if (!ParseAttackBoneKey(m_bone, key, value))
        return CCEAtk::ParseKey(key, value);
    return true;
}

bool CCEAtkBeam::Precache(bool skip)
{
    // The base goes first: when it fails, or the caller asks to skip, its result is returned and
    // both effect ids stay as they were.
    const bool result = CCEAtk::Precache(skip);
    if (!result || skip) return result;
    IFxManager* fx = GetFxManager();
    if (fx && !m_beamEffectName.empty())
        m_uBeamEffect = fx->GetEffectId(m_beamEffectName.c_str(), GetEventPoolId());
    if (fx && !m_spawnEffectName.empty())
        m_uSpawnEffect = fx->GetEffectId(m_spawnEffectName.c_str(), GetEventPoolId());
    return true;
}

// Queues reads for the same two effect names, under the same pool id, that Precache turns into
// ids. It works from the names alone, so it doesn't depend on the ids being resolved.
void CCEAtkBeam::QueuePrecacheReads(CFileSetReadAhead& set) const
{
    if (!GetData() || !GetFxManager()) return;
    CCEAtk::QueuePrecacheReads(set);
    QueueEffectReadAhead(set, m_beamEffectName.c_str(), GetEventPoolId());
    QueueEffectReadAhead(set, m_spawnEffectName.c_str(), GetEventPoolId());
}

// The base part is copied from whatever event is given; the beam's fields follow only when the
// source is of this kind, which is what makes the cast valid. A field added to the class has to be
// added here too, or copies lose it.
void CCEAtkBeam::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkBeam* o = static_cast<const CCEAtkBeam*>(source);
    m_bone = o->m_bone;
    // The resolved ids travel with their names, so a copy of a precached event can fire with the
    // ids it received.
    m_uBeamEffect = o->m_uBeamEffect;
    m_beamEffectName = o->m_beamEffectName;
    m_uSpawnEffect = o->m_uSpawnEffect;
    m_spawnEffectName = o->m_spawnEffectName;
    m_uSplitDamage = o->m_uSplitDamage;
    m_fPitch = o->m_fPitch;
    m_uRadius = o->m_uRadius;
    m_uSplitCount = o->m_uSplitCount;
    m_bPierce = o->m_bPierce;
    m_bNoAimFx = o->m_bNoAimFx;
    m_bUseBoltInfo = o->m_bUseBoltInfo;
    m_bOnlyNoEnemyPitch = o->m_bOnlyNoEnemyPitch;
    m_bFxRequiresHit = o->m_bFxRequiresHit;
    m_bTargetable = o->m_bTargetable;
}

// Gathers the parsed fields, the shared attack data and the request into one SBeamRequest and
// passes it to the combat system with the attacker's current node. Stats and charge come from the
// sponsor, position and node from the actor.
bool CCEAtkBeam::Fire(SAttackRequest& request)
{
    SAttackEventData* d = GetData();
    if (!d || !request.pActor || !request.pAttack) return false;
    SBeamRequest beam;
    beam.fLength = request.fRange;
    beam.fRadius = float(m_uRadius);
    beam.bFriendlyFire = request.bFriendlyFire;
    // Either source is enough: the event's own flag, or the pierce bit in the damage mods of this
    // particular attack.
    beam.bPierce = m_bPierce || (request.pAttack->uDamageMods & kModPierce) != 0;
    beam.origin = m_bone;
    // With the aim effect turned off the request carries id 0, and the effect is spawned on the
    // bone after the attack instead.
    beam.uBeamEffect = m_bNoAimFx ? 0u : m_uBeamEffect;
    beam.uHitEffect = d->uHitEffect;
    beam.uHitActorEffect = d->uEnemyHitEffect;
    const SCharacterRecord* record = GetCharacterRecordOf(request.pSponsor);
    int32_t high = 0;
    // The call returns the low end and writes the high end through the last argument. One synced
    // roll between them is made per shot, so the request holds a single split damage and not one
    // for each split.
    const int32_t low = ResolveTalentValueInt(m_uSplitDamage, record, 0.0f, &high);
    beam.fSplitDamage = float(RandomBetween(low, high, true));
    beam.uFxLevel =
        uint8_t(EvalTalentValueLevels(d->fxLevel, record, nullptr, GetChargeLevel(request.pSponsor), false));
    beam.uSpawnEffect = m_uSpawnEffect;
    beam.fPitch = m_fPitch;
    beam.bOnlyNoEnemyPitch = m_bOnlyNoEnemyPitch;
    beam.bUseBoltInfo = m_bUseBoltInfo;
    beam.fYawOffset = d->fAngle;
    beam.iSplitCount = m_uSplitCount;
    beam.bFxRequiresHit = m_bFxRequiresHit;
    beam.bTargetable = m_bTargetable;
    GetCombatSystem().AttackBeam(request.pActor, *request.pAttack, request.pActor->GetCurrentNode(), beam);
    // Without its aim effect the beam shows its effect on the attacker's bone instead.
    if (m_bNoAimFx && m_uBeamEffect)
        CCombatNode::SpawnEffect(request.pActor, m_uBeamEffect, m_bone.iBone, nullptr, nullptr, nullptr,
                                 beam.uFxLevel, 0, 0, -1, nullptr, 0.0f, 1.0f);
    return true;
}

// Takes the blast's own keys and leaves the rest to CCEAtk. The number of blasts is kept as an
// unevaluated talent value, because the record it depends on is known only in Fire.
bool CCEAtkBlast::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    if (is("radius"))
        ParseTalentValueParam16(m_uRadius, value);
    else if (is("numblasts"))
        m_uNumBlasts = ParseTalentValueRef(value);
    else if (is("random"))
        m_bRandom = IsTrueText(value);
    else if (is("force_random"))
    {
        // Forced random implies random, so the second flag is raised with it. A false value lowers
        // only the force flag and leaves m_bRandom alone.
        m_bForceRandom = IsTrueText(value);
        if (m_bForceRandom) m_bRandom = true;
    }
    else if (is("Targetable"))
        m_bTargetable = IsTrueText(value);
    else if (is("corpsesonly"))
        m_bCorpsesOnly = IsTrueText(value);
    else if (is("targethealthpct"))
        ParseTalentValueParamFloat(m_uTargetHealthPct, value);
    else if (is("EnemyNumber"))
        m_sEnemyNumber = int16_t(ParseLeadingInteger(value));
    else if (is("HitEffectDirection"))
    {
        // BlastAt reads these as 2, from the caster toward the target, and 1, from the target
        // toward the caster. Other text leaves the stored direction unchanged.
        if (EqualsNoCase(value, "TowardHitEntity"))
            m_uHitEffectDirection = 2;
        else if (EqualsNoCase(value, "TowardCaster"))
            m_uHitEffectDirection = 1;
    }
    else if (is("HitEffectAtOrigin"))
        m_bHitEffectAtOrigin = IsTrueText(value);
    else
        return CCEAtk::ParseKey(key, value);
    return true;
}

// As with the beam, the blast's fields are copied only from a source of the same kind, and new
// fields have to be listed here by hand.
void CCEAtkBlast::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtk::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkBlast* o = static_cast<const CCEAtkBlast*>(source);
    m_uRadius = o->m_uRadius;
    m_uNumBlasts = o->m_uNumBlasts;
    m_uTargetHealthPct = o->m_uTargetHealthPct;
    m_sEnemyNumber = o->m_sEnemyNumber;
    m_bRandom = o->m_bRandom;
    m_bForceRandom = o->m_bForceRandom;
    m_bTargetable = o->m_bTargetable;
    m_bCorpsesOnly = o->m_bCorpsesOnly;
    m_bHitEffectAtOrigin = o->m_bHitEffectAtOrigin;
    m_uHitEffectDirection = o->m_uHitEffectDirection;
}

// Evaluated with zero charge, so the radius depends on the record and not on how long the attack
// was charged.
int32_t CCEAtkBlast::BlastRadius(const SCharacterRecord* record) const
{
    return EvalTalentValueInt(m_uRadius, record, 0.0f);
}

namespace
{
// The actors around the attacker the blast may pick, nearest first (up to the caller's
// capacity); those the attacker may not attack are left out.
int32_t FindBlastCandidates(CActor* actor, float range, float cosArc, bool corpses, CEntity** out,
                            int32_t capacity)
{
    // The attacker's own handle is excluded, so it can't become a candidate for its own blast.
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, actor->GetHandle());
    if (!query) return 0;
    // The search for corpses keeps entities that carry the no-attack bit; telling the dead from
    // the living is left to the check in Fire.
    if (!corpses) query->CombineTypeBits(kQueryRemove, kFlagNoAttack);
    query->FilterSphere(actor->GetOrigin(), range, 0, false);
    // A cosine of 1 or more leaves the whole sphere open. Only the yaw goes into the cone's axis,
    // so an attacker pitched up or down still searches level.
    if (cosArc < 1.0f)
        query->FilterCone(actor->GetOrigin(), AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z}), 1.0f,
                          cosArc, 3);
    CCombatSystem::AddAttackTargetFilters(*query, actor);
    int32_t count = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(actor->GetOrigin(), 3)))
    {
        // Null entries are passed over without using up capacity, so the output is packed from
        // index 0 and the count covers only usable pointers.
        for (int32_t i = 0; i < order->GetCount() && count < capacity; ++i)
            if (CEntity* entity = order->GetEntity(i)) out[count++] = entity;
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return count;
}
} // namespace

// Works in three steps: pick a first target, fill the list with further candidates, then call
// BlastAt once per blast. When nobody can be listed and random blasts are off, a single blast goes
// to a point ahead of the attacker.
bool CCEAtkBlast::Fire(SAttackRequest& request)
{
    SAttackEventData* d = GetData();
    CActor* actor = request.pActor;
    // Without a sponsor the attacker stands in, so the record comes from whoever is behind the
    // attack; with no record there is no blast.
    CActor* sponsor = request.pSponsor ? request.pSponsor : actor;
    const SCharacterRecord* record = GetCharacterRecordOf(sponsor);
    if (!d || !actor || !record) return false;
    int32_t count = EvalTalentValueInt(m_uNumBlasts, record, 0.0f);
    // A plain number, not a reference, counts only in its low eight bits. A result of zero or less
    // becomes one blast: 3 stays 3, while 256 masks to 0 and ends as 1.
    if (!(m_uNumBlasts & CTalentValues::kReferenceBit)) count &= 0xFF;
    if (count <= 0) count = 1;
    const float range = float(EvalTalentValueInt(d->uMaxRange, record, 0.0f));
    const SVec3 direction = AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z + d->fAngle});

    // Living means health above zero or undying. For corpses the test is turned round, and flag 15
    // has to be set as well.
    const auto qualifies = [this](CEntity* entity)
    {
        CPhysicalEntity* physical = AsPhysicalEntity(entity);
        if (!physical) return false;
        const bool alive = physical->GetHealth() > 0.0f || physical->IsUndying();
        return m_bCorpsesOnly ? !alive && entity->TestFlag(15) : alive;
    };
    CEntity* candidates[32] = {};
    const int32_t found = FindBlastCandidates(actor, range, request.fCosArc, m_bCorpsesOnly, candidates, 32);

    CEntity* targets[kMaxTargets] = {};
    int32_t listed = 0;
    bool firstTaken = false;
    // The attacker's own target is preferred only when no later enemy is asked for, that is with
    // an enemy number of 0 or below. Otherwise the number picks from the sorted candidates, and a
    // negative one picks nobody at this step.
    if (m_bTargetable && actor->GetTarget() && m_sEnemyNumber < 1 && !m_bCorpsesOnly)
    {
        // A target whose handle went stale leaves the first entry empty.
        targets[listed++] = GetEntity(actor->GetTarget());
        firstTaken = targets[0] != nullptr;
    }
    else if (m_sEnemyNumber >= 0)
    {
        // Counts only candidates that qualify, from 0. With enemy number 1 and the order dead, A,
        // B, the dead one isn't counted, A takes position 0 and B is chosen.
        int32_t position = 0;
        for (int32_t i = 0; i < found && !firstTaken; ++i)
            if (qualifies(candidates[i]) && position++ == m_sEnemyNumber)
            {
                targets[listed++] = candidates[i];
                firstTaken = true;
            }
    }
    // Zero means no point ahead. It stays zero for random blasts, which therefore scatter around
    // the attacker's origin.
    SVec3 ahead = {0.0f, 0.0f, 0.0f};
    if (!firstTaken && !m_bCorpsesOnly && !m_bRandom)
    {
        // The point the range ahead, stopped by what a small box meets on the way, else the
        // ground under it; nothing when there is no ground within 1,200 units.
        SVec3 centre;
        // The sweep runs level at the height of the attacker's centre. The downward sweep is made
        // only if the first one met nothing.
        actor->GetCenter(centre);
        const SVec3 far = {centre.x + direction.x * range, centre.y + direction.y * range, centre.z};
        if (!FirstHit(&CGameEntity::s_factory, actor->GetHandle(), centre, far, 8.0f, ahead) &&
            !FirstHit(&CGameEntity::s_factory, actor->GetHandle(), far, {far.x, far.y, far.z - 1200.0f}, 8.0f,
                      ahead))
            ahead = {0.0f, 0.0f, 0.0f};
    }
    // Fills the list nearest first. The first target may also be among the candidates, so it is
    // compared and left out to avoid blasting it twice. Forced random skips this step and keeps at
    // most the first target.
    if (!m_bForceRandom)
        for (int32_t i = 0; i < found && listed < count && listed < kMaxTargets; ++i)
            if (qualifies(candidates[i]) && (listed == 0 || candidates[i] != targets[0]))
                targets[listed++] = candidates[i];
    // Random blasts make up the full count, others stop at the list. With a count of 5 and 2
    // targets listed, random gives 2 blasts on targets and 3 at random points; without random
    // there are just the 2.
    const int32_t blasts = m_bRandom ? count : listed;
    if (listed == 0 && !m_bRandom && !IsZero(ahead))
    {
        BlastAt(request, ahead, nullptr);
        return true;
    }
    for (int32_t i = 0; i < blasts; ++i)
    {
        // The index can run past the list when blasts are random, and the first entry can be
        // empty; both cases take the random point below.
        CEntity* target = i < listed ? targets[i] : nullptr;
        SVec3 position;
        if (target)
        {
            if (AsActor(target))
                position = target->GetOrigin();
            else
                target->GetCenter(position);
            // Shifts the blast along the level line from attacker to target; a positive offset
            // lands it beyond the target, a negative one short of it.
            if (d->sOffset != 0)
            {
                const SVec3& a = actor->GetOrigin();
                const float dx = position.x - a.x, dy = position.y - a.y;
                const float d2 = dx * dx + dy * dy;
                // A target almost straight above or below the attacker has no usable direction,
                // and this also keeps the division away from zero.
                if (d2 > 0.01f)
                {
                    // For a target 100 units away along x and an offset of 20, the factor is 20 /
                    // 100 = 0.2 and x becomes 100 + 100 * 0.2 = 120.
                    const float inverse = float(d->sOffset) / std::sqrt(d2);
                    position = {position.x + dx * inverse, position.y + dy * inverse, position.z};
                }
            }
        }
        else
        {
            const SVec3 from = IsZero(ahead) ? actor->GetOrigin() : ahead;
            // Keeps the point off the centre: with a range of 500 it lands 200 to 500 units away,
            // at a yaw drawn from the full circle.
            const float distance = RandomFloatRange(0.4f, 1.0f, true) * range;
            const float yaw = RandomFloatRange(0.0f, 6.2831855f, true);
            position = {from.x + std::cos(yaw) * distance, from.y + std::sin(yaw) * distance, from.z};
            // On the ground: the world or a floor tile from 100 above to 200 below.
            SVec3 ground;
            // FirstHit writes the ground point only on success, so when nothing is met the
            // position keeps the height it had.
            if (FirstHit(TileKind(), actor->GetHandle(), {position.x, position.y, position.z + 100.0f},
                         {position.x, position.y, position.z - 200.0f}, 0.0f, ground))
                position = ground;
        }
        // The result isn't looked at, so one blast that can't be made doesn't stop the ones after
        // it.
        BlastAt(request, position, target);
    }
    return true;
}

// Makes one blast. The target may be null; it affects the damage, the showing of a corpse and the
// effect, while the area attack itself gets just the point and radius.
bool CCEAtkBlast::BlastAt(SAttackRequest& request, const SVec3& position, CEntity* target)
{
    SAttackEventData* d = GetData();
    CActor* actor = request.pActor;
    CActor* sponsor = request.pSponsor ? request.pSponsor : actor;
    const SCharacterRecord* record = GetCharacterRecordOf(sponsor);
    if (!record || !d || !actor || !request.pAttack) return false;
    // The damage may be replaced below, so the change goes into a copy; the request's attack is
    // shared by the blasts that follow.
    SAttackInfo copy;
    copy.Assign(*request.pAttack);
    // A share above zero replaces the damage with that part of the target's maximum health: 0.25
    // of 400 gives 100. At zero the attack's own damage stands.
    const float share = EvalTalentValueFloat(m_uTargetHealthPct, record, 0.0f);
    if (CPhysicalEntity* physical = AsPhysicalEntity(target); physical && share > 0.0f)
        copy.fDamage = share * physical->GetMaxHealth();
    CActor* targetActor = AsActor(target);
    if (targetActor && m_bCorpsesOnly) targetActor->SetInvisible(false);
    GetCombatSystem().AttackAreaAt(position, float(BlastRadius(record)), copy, actor);
    const uint32_t level = uint32_t(EvalTalentValueLevels(d->fxLevel, record, nullptr, 0.0f, false));
    const float size = actor->GetScale();
    if (target)
    {
        // The enemy effect needs both an id and an actor as target; breakable objects and a
        // missing id fall back to the ordinary hit effect.
        const uint32_t effect = d->uEnemyHitEffect && targetActor ? d->uEnemyHitEffect : d->uHitEffect;
        SVec3 point;
        if (m_bHitEffectAtOrigin)
            point = target->GetOrigin();
        else
            target->GetCenter(point);
        SVec3 caster;
        actor->GetCenter(caster);
        // Used when no direction was configured: straight up at the blast position.
        SVec3 dir = {0.0f, 0.0f, 1.0f};
        SVec3 at = position;
        if (m_uHitEffectDirection == 1)
        {
            // The difference isn't normalised, so its length is the distance. With the caster at x
            // 0 and the target at x 100 it is -100 along x, played at the target.
            dir = {caster.x - point.x, caster.y - point.y, caster.z - point.z};
            at = point;
        }
        else if (m_uHitEffectDirection == 2)
        {
            dir = {point.x - caster.x, point.y - caster.y, point.z - caster.z};
            at = caster;
        }
        PlayAt(target, effect, at, &dir, level, size);
    }
    else
    {
        const SVec3 up = {0.0f, 0.0f, 1.0f};
        // With no target entity to play on, the effect goes through the attacker but is placed at
        // the blast position.
        PlayAt(actor, d->uHitEffect, position, &up, level, size);
    }
    return true;
}

// Blasts breakable objects nearest first around the attacker, or around the point given beforehand
// through SetBlastObjectsPoint.
bool CCEAtkBlastObjects::Fire(SAttackRequest& request)
{
    SAttackEventData* d = GetData();
    CActor* actor = request.pActor;
    if (!d || !actor || !request.pAttack) return false;
    const SCharacterRecord* record = GetCharacterRecordOf(request.pSponsor ? request.pSponsor : actor);
    const float range = float(EvalTalentValueInt(d->uMaxRange, record, 0.0f));
    const float radius = float(BlastRadius(record));
    SVec3 centre = actor->GetOrigin();
    if (!IsZero(g_blastObjectsPoint))
    {
        centre = g_blastObjectsPoint;
        // Cleared as soon as it is taken, so the next call is centred on the attacker again, even
        // if this one finds no objects.
        g_blastObjectsPoint = {0.0f, 0.0f, 0.0f};
    }
    CStaticQuery* query = CreateQueryOfType(&CPhysicalEntity::s_factory, actor->GetHandle());
    if (!query) return true;
    // Actors are physical entities too, so they have to be taken out for the search to leave only
    // objects.
    query->CombineType(kQueryRemove, &CActor::s_factory);
    query->CombineTypeBits(kQueryRemove, kFlagNoAttack);
    query->FilterSphere(centre, range, 0, false);
    CPhysicalEntity* objects[kMaxTargets] = {};
    int32_t listed = 0;
    // The distance order matters because the loop stops at the first object too strong for the
    // blast. With damage level 2 and structures 1, 3, 1 from near to far, only the first is
    // listed.
    if (CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(centre, 3)))
    {
        for (int32_t i = 0; i < order->GetCount() && listed < kMaxTargets; ++i)
        {
            CPhysicalEntity* object = AsPhysicalEntity(order->GetEntity(i));
            if (!object) continue;
            // Objects stronger than the blast shield the ones behind them.
            if (object->GetStructure() > request.pAttack->uDamageLevel) break;
            objects[listed++] = object;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    const uint32_t level =
        uint32_t(EvalTalentValueLevels(d->fxLevel, record, nullptr, GetChargeLevel(request.pSponsor), false));
    // The list is finished and the query released before the first attack, so no search is open
    // while blasts change the world.
    for (int32_t i = 0; i < listed; ++i)
    {
        SVec3 at;
        objects[i]->GetCenter(at);
        // Each listed object is the centre of its own area attack, so objects standing close
        // together can be reached by more than one blast.
        GetCombatSystem().AttackAreaAt(at, radius, *request.pAttack, actor);
        PlayAt(objects[i], d->uHitEffect, at, nullptr, level, -1.0f);
    }
    return true;
}
