// The spawn attacks that place one entity at a time: relative spawns at the actor, its
// target or the actors around it, sentries, and the skin-stealing attack.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/KeyIndex.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/AffectableHarmEnt.h"
#include "entities/kinds/ProjectileEnt.h"
#include "entities/kinds/SentryEnt.h"
#include "game/session/Game.h"
#include "gap/Math.h"

namespace
{
// Fires the spawn attacks that place one entity at a time, and the attack that takes another
// actor's skin. ParseKey fills an event's settings from text and CopyFrom clones them. Fire then
// finds a point, makes room with LimitInstances, spawns the entity and gives it its team, owner,
// attack and lifetime; relative spawns go through SpawnAt for each entity wanted. Sentry settings
// live in a small fixed pool shared by the sentry events, so an event can exist without a record
// and its methods check for that. Relative spawns and skin stealing share one range query.
struct SSentryPool
{
    bool abUsed[kSentryRecordPoolSize] = {};
    SSentryEventData aRecords[kSentryRecordPoolSize];

    SSentryEventData* Take()
    {
        for (int32_t i = 0; i < kSentryRecordPoolSize; ++i)
            if (!abUsed[i])
            {
                abUsed[i] = true;
                // A freed record keeps its old contents, so the defaults are put back here;
                // otherwise a new sentry event would start with the last user's distances and
                // flags.
                aRecords[i] = SSentryEventData();
                return &aRecords[i];
            }
        return nullptr;
    }
    void Free(SSentryEventData* record)
    {
        // The slot is the pointer's offset: aRecords + 2 clears abUsed[2]. A pointer outside the
        // array, such as the null of an event that got no record, changes nothing.
        if (record >= aRecords && record < aRecords + kSentryRecordPoolSize) abUsed[record - aRecords] = false;
    }
    int32_t InUse() const
    {
        int32_t n = 0;
        for (bool used : abUsed)
            n += used ? 1 : 0;
        return n;
    }
};
SSentryPool g_sentries;

constexpr float kDegToRad = 0.017453292f;

void SetBit(uint8_t& flags, uint8_t bit, const char* value)
{
    flags = IsTrueText(value) ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

SCharacterRecord* ActingRecord(const SAttackRequest& request)
{
    // The sponsor's record comes first, so counts and lifetimes follow the talents of whoever
    // sponsored the attack; the actor's own serves when there is no sponsor.
    return GetCharacterRecordOf(request.pSponsor ? request.pSponsor : request.pActor);
}

// The actors other than the acting one within the request's range, those it may not hit
// left out unless friendly fire is on; the caller releases the query.
CStaticQuery* ActorsInRange(const SAttackRequest& request)
{
    CActor* actor = request.pActor;
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, actor->GetHandle());
    if (!query) return nullptr;
    if (!request.bFriendlyFire) CCombatSystem::AddAttackTargetFilters(*query, actor);
    query->FilterSphere(actor->GetOrigin(), request.fRange, 0, false);
    return query;
}

// The first number of a pair talent field for the record (a reference: its value, 0
// without a record).
float PairFirst(const STalentFloatPair& pair, const SCharacterRecord* record)
{
    return ResolveTalentValueFloat(pair, record, 0.0f, nullptr);
}
uint32_t FloatWord(float value)
{
    uint32_t word = 0;
    // Copies the bits, not the number: 1.0f becomes 0x3F800000, not 1. The sentry parameters carry
    // their two rates in this form.
    std::memcpy(&word, &value, sizeof(word));
    return word;
}
// Humans and mutants (race bits 1 and 2) wear skins that can be taken.
bool HasStealableSkin(const CActor* actor)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record && (record->m_uRaceMask & ((1u << 1) | (1u << 2))) != 0;
}
} // namespace

int32_t GetSentryRecordsInUse()
{
    return g_sentries.InUse();
}

bool CCEAtkSpawnRelative::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    if (is("EventTagToCallOnSpawned"))
        m_uEventTag = uint8_t(ParseLeadingInteger(value));
    else if (is("absolute"))
        SetBit(m_uRelativeFlags, kAbsolute, value);
    else if (is("attackerheight"))
        SetBit(m_uRelativeFlags, kAttackerHeight, value);
    else if (is("useownerteam"))
        SetBit(m_uRelativeFlags, kUseOwnerTeam, value);
    else if (is("setowneridtospawner"))
        SetBit(m_uRelativeFlags, kSetOwnerToSpawner, value);
    else if (is("GroundHeightOnFail"))
        SetBit(m_uRelativeFlags, kGroundHeightOnFail, value);
    else if (is("relative"))
    {
        // The mode sits in the low three bits, as GetMode reads them. Any value but "target"
        // leaves it as it was, by default 0, which places the entity at the actor.
        if (EqualsNoCase(value, "target")) m_uMode = (m_uMode & ~7u) | 1u;
    }
    else
        return CCEAtkSpawn::ParseKey(key, value);
    return true;
}

void CCEAtkSpawnRelative::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkSpawn::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkSpawnRelative* o = static_cast<const CCEAtkSpawnRelative*>(source);
    m_uEventTag = o->m_uEventTag;
    m_uMode = o->m_uMode;
    m_uRelativeFlags = o->m_uRelativeFlags;
}

bool CCEAtkSpawnRelative::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!m_pSpawn || !GetData() || !actor) return false;
    // Cut to a whole number from 0 to 255: 2.9 gives 2. Mode 0 ignores it and places one entity.
    const int32_t count = int32_t(ResolveTalentValueRef(m_pSpawn->uCountField, ActingRecord(request), 0.0f)) & 0xFF;
    if (GetMode() == 0)
    {
        SpawnAt(request, actor->GetHandle());
        return true;
    }
    int32_t done = 0;
    const uint32_t target = actor->GetTarget();
    // A live target takes the first entity whatever the count. With a count of 1 and no live
    // target SpawnAt still runs and falls back to a random point.
    if ((GetWorld() && GetWorld()->IsValid(target) && target) || count == 1)
    {
        SpawnAt(request, target);
        ++done;
    }
    if (count > 1)
    {
        CStaticQuery* query = ActorsInRange(request);
        CStaticOrder* order = query ? CreateOrder(*query, CSortByCenterDistance(actor->GetOrigin(), 3)) : nullptr;
        // done counts the entities placed, the target's included, while i walks the sorted actors.
        // With a count of 4, a live target and two actors in range, the target and both actors
        // take one each, and the last call gets handle 0, which means a random point.
        for (int32_t i = 0; done < count; ++i, ++done)
        {
            CEntity* near = order && i < order->GetCount() ? order->GetEntity(i) : nullptr;
            SpawnAt(request, near ? near->GetHandle() : 0);
        }
        ReleaseOrder(order);
        ReleaseQuery(query);
    }
    return true;
}

// Later sources override earlier ones: the base or random point, the offset, the attacker's
// height, the ground trace, the bone, and last the point left by SetSpawnAttackPoint. Moving a
// step changes which source wins.
CEntity* CCEAtkSpawnRelative::SpawnAt(SAttackRequest& request, uint32_t handle)
{
    CActor* actor = request.pActor;
    if (!m_pSpawn || !GetData() || !actor) return nullptr;
    CEntity* base = AsActionEntity(GetEntity(handle));
    SVec3 position;
    if (base)
        position = base->GetOrigin();
    else
    {
        // Around the actor: its facing turned by a random angle, at a random distance.
        const float angle = RandomFloatRange(0.0f, 359.0f, true) * kDegToRad;
        const float length = RandomFloatRange(0.0f, request.fRange, true);
        // The actor's yaw is in radians, so the random degrees were converted before being added:
        // 90 becomes about 1.571.
        const SVec3 facing = AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z + angle});
        position = Add3(actor->GetOrigin(), {facing.x * length, facing.y * length, 0.0f});
    }
    SVec3 angles = actor->GetAngles();
    const SVec3 offset = {float(m_asOffset[0]), float(m_asOffset[1]), float(m_asOffset[2])};
    position = Add3(position, (m_uRelativeFlags & kAbsolute) ? offset : RotateByAngles(offset, angles));
    // Drops the height of the base and of the offset alike. The flag is on by default, so a
    // vertical offset counts only once "attackerheight" is switched off.
    if (m_uRelativeFlags & kAttackerHeight) position.z = actor->GetOrigin().z;
    // Applies to random points only. From a z of 200 the trace runs from 210 down to -1000;
    // starting 10 above keeps a point level with the floor from being missed. Without a hit the
    // height stays.
    if (!base && (m_uRelativeFlags & kGroundHeightOnFail))
    {
        SCollisionHit* hit = nullptr;
        if (TraceOneShot(0, Add3(position, {0.0f, 0.0f, 10.0f}), Add3(position, {0.0f, 0.0f, -1200.0f}),
                         {0.0f, 0.0f, 0.0f}, hit) &&
            hit)
            position.z = CollisionHitGetPosition(hit).z;
    }
    if (m_bone.iBone >= 0)
    {
        Gap::Math::igMatrix44f m;
        m.makeIdentity();
        // makeIdentity leaves 1 in this corner. It is cleared to serve as a mark: if it is still 0
        // after GetAttackOrigin, no bone position was delivered and the one found so far stands.
        m.m[3][3] = 0.0f;
        GetAttackOrigin(m_bone, actor, m);
        if (m.m[3][3] != 0.0f)
        {
            const auto t = m.getTranslation();
            const auto f = m.getRow(0);
            position = {t.x, t.y, t.z};
            angles = DirectionToAngles({f.x, f.y, f.z});
        }
    }
    // A point left for the next spawn wins over everything above. It is taken once, so when one
    // Fire places several entities only the first gets it.
    TakeSpawnAttackPoint(position);
    // Room is made before the spawn, so the new entity is not counted among the old ones.
    LimitInstances(1, EvalMaximum(request));
    const char* name = m_pSpawn->entity.c_str();
    CEntity* entity = SpawnEntity(name, name, position, angles, 0);
    if (!entity) return nullptr;
    entity->SetPersistent(false);
    if (m_uRelativeFlags & kUseOwnerTeam) entity->SetTeam(actor->GetTeam());
    if (CGameEntity* game = ToGameEntity(entity))
        game->SetScale(EvalTalentValueFloat(m_pSpawn->uScaleField, actor->GetStatRecord(), GetChargeLevel(actor)));
    CPhysicalEntity* physical = AsPhysicalEntity(entity);
    if (physical)
    {
        physical->TimedUpdate(-1.0f, false);
        SetEntitySpawnTime(entity, GetGameTime());
        if (actor->TestFlag(kFlagInView)) physical->SetVisibleFlag(true, true);
    }
    if (request.pAttack)
    {
        if (CProjectileEntity* projectile = AsProjectileEntity(entity)) projectile->SetAttackInfo(*request.pAttack);
        if (IsEntityOfClass(entity, CAffectableHarmEntity::s_factory))
        {
            const CCombatNode* node = actor->GetCurrentNode();
            const handle_str<3>* tag = node ? node->GetPowerupTag() : nullptr;
            // Written before SetAttack so that the harm entity receives the powerup tag of the
            // actor's current node, or 0 without one. The write lands in the caller's attack data
            // and stays there after this call.
            request.pAttack->hNodeKey = tag ? tag->value() : 0;
            static_cast<CAffectableHarmEntity*>(entity)->SetAttack(*request.pAttack);
        }
    }
    if ((m_uRelativeFlags & kSetOwnerToSpawner))
        if (CGameEntity* game = ToGameEntity(entity))
        {
            game->SetOwner(actor->GetHandle());
            game->CancelClearOwner();
        }
    // Fired after team, attack and owner are set, so the tagged events meet an entity that already
    // has them. A tag of 0 fires nothing.
    if (m_uEventTag && physical)
        if (CCombatNode* node = GetOwner()) node->FireTaggedEvent(m_uEventTag, entity, request.pSponsor);
    const float life = EvalTalentValueFloatFlagged(m_pSpawn->lifeField, ActingRecord(request), 0.0f);
    // A life of exactly -1 skips TryAct; every other value, 0 included, is passed on.
    if (life != -1.0f)
        if (CActionEntity* action = AsActionEntity(entity)) action->TryAct(entity, life, false, nullptr);
    return entity;
}

// Holds a pool record for the life of the event. A fifth sentry event alive at the same time gets
// null: it still accepts its keys, but its Fire returns false.
CCEAtkSpawnSentry::CCEAtkSpawnSentry() : CCEAtkSpawn(kKind), m_pSentry(g_sentries.Take()) {}

CCEAtkSpawnSentry::~CCEAtkSpawnSentry()
{
    g_sentries.Free(m_pSentry);
    m_pSentry = nullptr;
}

bool CCEAtkSpawnSentry::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    const auto is = [key](const char* name) { return EqualsNoCase(key, name); };
    // The names are tested up front so that a sentry key never reaches the base class. A new key
    // must be added both here and in the chain below, whose last branch takes whatever is left as
    // "FiresProjectiles".
    const bool sentryKey = is("ProjectileEnt") || is("Health") || is("FiringRate") || is("AttackRate") ||
                           is("UpdateRate") || is("EnemySearchDistance") || is("AttackDistance") ||
                           is("LeashInnerDistance") || is("LeashOuterDistance") || is("MoveSpeed") ||
                           is("OrbitRampUpTime") || is("OrbitSpeed") || is("OrbitAxis") || is("OrbitAxisOffset") ||
                           is("CanMove") || is("FollowOwner") || is("OrbitOwner") || is("FiresProjectiles");
    if (!sentryKey) return CCEAtkSpawn::ParseKey(key, value);
    // Without a record the sentry keys are dropped.
    if (!m_pSentry) return true;
    SSentryEventData& s = *m_pSentry;
    if (is("ProjectileEnt"))
        s.projectile.Assign(value);
    else if (is("Health"))
        ParseTalentValueParam(s.health, value);
    else if (is("FiringRate") || is("AttackRate"))
        ParseTalentValueParam(s.firingRate, value);
    else if (is("UpdateRate"))
        ParseTalentValueParam(s.updateRate, value);
    else if (is("EnemySearchDistance"))
        s.uEnemySearchDistance = ParseTalentValueRange(value);
    else if (is("AttackDistance"))
        s.uAttackDistance = ParseTalentValueRange(value);
    else if (is("LeashInnerDistance"))
        s.uLeashInnerDistance = ParseTalentValueRange(value);
    else if (is("LeashOuterDistance"))
        s.uLeashOuterDistance = ParseTalentValueRange(value);
    else if (is("MoveSpeed"))
        s.uMoveSpeed = ParseTalentValueRange(value);
    else if (is("OrbitRampUpTime"))
        s.fOrbitRampUpTime = float(ParseDecimalNumber(value));
    else if (is("OrbitSpeed"))
        s.fOrbitSpeed = float(ParseDecimalNumber(value));
    else if (is("OrbitAxis"))
        ScanThreeFloats(value, s.vOrbitAxis.x, s.vOrbitAxis.y, s.vOrbitAxis.z);
    else if (is("OrbitAxisOffset"))
        ScanThreeFloats(value, s.vOrbitAxisOffset.x, s.vOrbitAxisOffset.y, s.vOrbitAxisOffset.z);
    else if (is("CanMove"))
        SetBit(s.uFlags, SSentryParams::kCanMove, value);
    else if (is("FollowOwner"))
        SetBit(s.uFlags, SSentryParams::kFollowOwner, value);
    else if (is("OrbitOwner"))
        SetBit(s.uFlags, SSentryParams::kOrbitOwner, value);
    else
        SetBit(s.uFlags, SSentryParams::kFiresProjectiles, value);
    return true;
}

void CCEAtkSpawnSentry::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAtkSpawn::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEAtkSpawnSentry* o = static_cast<const CCEAtkSpawnSentry*>(source);
    // Copies the contents, not the pointer: each event returns its own record to the pool, so a
    // shared one would be freed while the other event still used it.
    if (m_pSentry && o->m_pSentry) *m_pSentry = *o->m_pSentry;
}

bool CCEAtkSpawnSentry::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!m_pSpawn || !GetData() || !m_pSentry || !actor) return false;
    SProjectileSpawnData& s = *m_pSpawn;
    // Fire writes flags, count, life and speed into the event's own spawn record, because the
    // whole record is copied into the sentry's parameters at the end. The bit must also be
    // cleared, or one attack with friendly fire would mark all later ones.
    s.uFlags = request.bFriendlyFire ? uint8_t(s.uFlags | SProjectileSpawnData::kFriendlyFire)
                                     : uint8_t(s.uFlags & ~SProjectileSpawnData::kFriendlyFire);
    SVec3 angles = actor->GetAngles();
    SVec3 point;
    bool atOrigin = ComputeSpawnPoint(actor, point, angles, false);
    const SCharacterRecord* record = ActingRecord(request);
    s.uCount = uint8_t(int32_t(ResolveTalentValueRef(s.uCountField, record, 0.0f)) & 0xFF);
    const float life = EvalTalentValueFloatFlagged(s.lifeField, record, 0.0f);
    s.fLife = life;
    // A point left for this spawn is not the actor's origin, so the lift further down must not
    // apply to it.
    if (TakeSpawnAttackPoint(point)) atOrigin = false;
    const float rate = actor->HasAnimatedModel() ? actor->GetAnimRate() : 1.0f;
    // The speed follows the animation rate and is rounded up: 101 at a rate of 1.5 is 151.5 and
    // becomes 152. Without an animated model the rate is 1.
    s.sSpeed = int16_t(std::ceil(float(EvalTalentValueInt(s.uSpeedField, record, 0.0f)) * rate));
    LimitInstances(1, EvalMaximum(request));
    const char* name = s.entity.c_str();
    CEntity* entity = SpawnEntity(name, name, point, actor->GetAngles(), 0);
    if (!entity) return true;
    entity->SetPersistent(false);
    if (CPhysicalEntity* physical = AsPhysicalEntity(entity))
    {
        const float health = PairFirst(m_pSentry->health, record);
        physical->SetMaxHealth(health);
        physical->SetHealth(health, false);
        if (actor->TestFlag(kFlagInView)) physical->SetVisibleFlag(true, true);
        entity->SetTeam(actor->GetTeam());
        physical->SetInvulnerable(1.0f);
        physical->TimedUpdate(-1.0f, false);
        SetEntitySpawnTime(entity, GetGameTime());
    }
    CActionEntity* action = AsActionEntity(entity);
    if (life != -1.0f && action) action->TryAct(entity, life, false, nullptr);
    if (atOrigin)
        if (CGameEntity* game = ToGameEntity(entity))
        {
            SVec3 at = game->GetOrigin();
            // Lifts the entity so that its lowest point sits 0.1 above its origin's old height: a
            // height of 100 and a lower bound of -32 give 132.1.
            at.z = at.z - game->GetLocalBounds().m_vMin.z + 0.1f;
            game->SetOrigin(at);
        }
    if (IsEntityOfClass(entity, CSentryEntity::s_factory))
    {
        CSentryEntity* sentry = static_cast<CSentryEntity*>(entity);
        sentry->SetOwner(actor->GetHandle());
        sentry->CancelClearOwner();
        const SSentryEventData& d = *m_pSentry;
        SSentryParams params;
        // The fraction is dropped and the low 15 bits are kept, so 12.9 arrives as 12 and 32767 is
        // the largest damage passed unchanged.
        params.m_uDamage = uint32_t(int32_t(request.pAttack ? request.pAttack->fDamage : 0.0f)) & 0x7FFF;
        params.m_uDamageType = request.pAttack ? request.pAttack->uDamageType : kDmgPhysical;
        // Each distance word packs two 16-bit numbers, and the low one is used: 360 | 360 << 16
        // gives 360.
        params.m_uEnemySearchDistance = d.uEnemySearchDistance & 0xFFFF;
        params.m_uAttackDistance = d.uAttackDistance & 0xFFFF;
        params.m_uLeashInnerDistance = d.uLeashInnerDistance & 0xFFFF;
        params.m_uLeashOuterDistance = d.uLeashOuterDistance & 0xFFFF;
        params.m_uMoveSpeed = d.uMoveSpeed & 0xFFFF;
        params.m_fOrbitRampUpTime = d.fOrbitRampUpTime;
        params.m_fOrbitSpeed = d.fOrbitSpeed;
        params.m_vOrbitAxis = d.vOrbitAxis;
        params.m_vOrbitAxisOffset = d.vOrbitAxisOffset;
        params.m_uFlags = d.uFlags;
        params.m_uFiringRate = FloatWord(PairFirst(d.firingRate, record));
        params.m_uUpdateRate = FloatWord(PairFirst(d.updateRate, record));
        params.m_projectile = d.projectile;
        params.m_spawn = s;
        sentry->SetupFromEvent(params);
    }
    return true;
}

bool CCEStealSkin::Fire(SAttackRequest& request)
{
    CActor* actor = request.pActor;
    if (!GetData() || !actor) return false;
    // The current target is preferred wherever it stands; range and cone apply only to the search
    // below.
    CActor* candidate = AsActor(GetEntity(actor->GetTarget()));
    if (!HasStealableSkin(candidate))
    {
        // The target may be an actor whose skin cannot be taken. It is cleared because the loop
        // below stops as soon as candidate is set.
        candidate = nullptr;
        if (CStaticQuery* query = ActorsInRange(request))
        {
            const SVec3 facing = AnglesToDirection({0.0f, 0.0f, actor->GetAngles().z});
            query->FilterCone(actor->GetOrigin(), facing, 1.0f, request.fCosArc, 3);
            if (CStaticOrder* order = CreateOrder(*query, CSortByDotProduct(actor->GetOrigin(), facing, 3)))
            {
                // The best-aligned end of the order comes first.
                for (int32_t i = order->GetCount() - 1; i >= 0 && !candidate; --i)
                {
                    CActor* other = AsActor(order->GetEntity(i));
                    if (HasStealableSkin(other)) candidate = other;
                }
                ReleaseOrder(order);
            }
            ReleaseQuery(query);
        }
    }
    if (!candidate) return false;
    char skin[64] = "";
    // Not null here, since HasStealableSkin accepts only an actor with a record.
    const SCharacterRecord* record = candidate->GetStatRecord();
    // The candidate's current skin (-1), not the index of its skin slot, which names no skin.
    record->FormatSkinName(skin, int32_t(sizeof(skin)), -1, false);
    actor->ApplySkin(skin, candidate->GetPoolId());
    return true;
}
