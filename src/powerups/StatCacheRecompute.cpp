// The stat cache's rebuild: every field back to its default, then one pass over the
// owner's attached powerups and their affecters, each affecter feeding its field by its
// attribute and affect type.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/AttackInfo.h"
#include "core/NumberClamp.h"
#include "core/TouchForWrite.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupTrigger.h"
#include "powerups/StatCache.h"
#include "powerups/TriggerPowerups.h"

namespace
{
// The pools as their getters in PowerupAllocation.cpp make them (uncleared singletons),
// read here without a call each: every rebuild takes four of them.
template <class P> P* PoolOf()
{
    return CPoolSingleton<P, false>::Get();
}
// The node pool's capacity bounds a walk over a damaged list.
constexpr int32_t kMaxTriggerNodes = 192;

enum : int32_t
{
    kStrength = 2,
    kBody = 3,
    kMind = 4,
    kTraits = 5,
    kPhysics = 8,
    kMove = 9,
    kMoveAttack = 10,
    kMoveAttackMelee = 11,
    kGameSpeed = 12,
    kInvisible = 13,
    kEnergyDrain = 14,
    kResistFirst = 15,
    kResistLast = 23,
    kResistAll = 24,
    kDefDamage = 25,
    kDefKnockback = 26,
    kDefStunFreeze = 27,
    kDefPain = 28,
    kDefCritical = 29,
    kDefPickup = 30,
    kDefGrab = 31,
    kDefReflectPain = 32,
    kDefFinisher = 33,
    kDefMindControl = 36,
    kHealthRegen = 54,
    kHealthRegenPct = 55,
    kEnergyRegen = 56,
    kHealthPerKill = 57,
    kEnergyPerKill = 58,
    kMaxHealth = 59,
    kMaxEnergy = 60,
    kPowerCost = 61,
    kStructure = 62,
    kDefenseRatingScale = 65,
    kMinDamage = 66,
    kMaxDamage = 67,
    kDamageLevel = 68,
    kMightHeaviness = 69,
    kMightStructure = 70,
    kBypassEnemyDr = 76,
    kCritical = 77,
    kDrainTime = 79,
    kXp = 80,
    kNullify = 81,
    kJump = 82,
    kComboXp = 84,
    kConfused = 85,
    kFear = 86,
    kTeamSwitch = 87,
    kNoIceShell = 88,
    kSlowImmune = 90,
    kRevealHidden = 91,
    kExtraPotions = 92,
    kExtraMoney = 93,
    kGravity = 94,
    kMomentum = 98,
    kScaleFactor = 104,
};
// The entity flag of a carrier that cannot be picked up ("nopickup", mask 0x10).
constexpr int32_t kFlagCannotPickUp = kFlagNoPickup;
// Set while a rebuild runs, so that a reader inside it does not start another. The flag
// beside it is stored to before it is read (see TouchForWrite): nothing else on its page
// need be written before the first rebuild.
struct
{
    bool m_bStored;
    bool m_bRecomputing;
} g_recompute = {};

void SetOwnerFlag(CGameEntity* owner, bool on)
{
    SEntityFlags flags = owner->GetFlags();
    flags.Assign(kFlagCannotPickUp, on);
    owner->SetFlagWords(flags);
    owner->PublishFlags();
}

bool OwnerUsable(CGameEntity* owner)
{
    return owner && (IsActorEntity(owner) || IsEntityHandleValid(owner->GetHandle()));
}

void AddOrScale(float& bonus, float& scale, int32_t type, float v)
{
    if (type == AFFECT_ADD) bonus += v;
    if (type == AFFECT_SCALE) scale *= v;
}

// 0..15 after the step: the low four bits hold no more.
int32_t ClampNibble(int32_t value)
{
    return value < 0 ? 0 : (value > 15 ? 15 : value);
}

int32_t MightStep(int32_t level, int32_t type, float v)
{
    if (type == AFFECT_ADD) return ClampNibble(level + int32_t(v));
    if (type == AFFECT_SCALE) return ClampNibble(level * int32_t(v));
    return level;
}

// Whole percent points of a resistance affect (the fraction cut off). Beyond 512 either
// way a sum reaches the same limit; a value that is not a number gives none.
int32_t ResistancePoints(float points)
{
    return int32_t(points > 512.0f ? 512.0f
                                   : (points < -512.0f ? -512.0f : (points == points ? points : 0.0f)));
}

// Adds points to a resistance, held to -127..127 and the cap.
int8_t AddResistancePoints(int32_t cap, int8_t current, int32_t points)
{
    int32_t r = int32_t(current) + points;
    r = r < -127 ? -127 : (r > 127 ? 127 : r);
    return int8_t(r > cap ? cap : r);
}

// The cap in whole points is looked up when the first resistance needs it (kCapUnknown
// until then); an owner that is not an actor has none.
constexpr int32_t kCapUnknown = -1000;
constexpr int32_t kNoCap = 1000;
// The lowest cap an actor has: a sum held to -127..127 that stays within it needs no lookup.
constexpr int32_t kLowestCap = 75;
static_assert(kResistLast == kResistFirst + 8, "the rebuild's switch names each resistance");

// What the affecters of one attachment apply with: the cache and its owner, the
// attachment's definition and level, its source entity (e, as an actor a) and whether it
// shares to others (s) and is the owner's copy (o).
struct SApply
{
    StatCache& c;
    CGameEntity* owner;
    CActor* ownerActor = nullptr;
    IPowerup* definition = nullptr;
    float level = 0.0f;
    CGameEntity* e = nullptr;
    CActor* a = nullptr;
    bool s = false, o = false;
    int32_t cap = kCapUnknown;
};
// The cap of an actor's resistances (75 with table flag 6 of its character, else 85).
float ActorResistanceCap(CActor* actor)
{
    const SCharacterRecord* record =
        actor->GetStatRecord() ? actor->GetStatRecord() : GetCharacterRecordOf(actor);
    return record && GetCharacters().GetEntryFlag6(int16_t(record->m_uTableIndex)) ? 75.0f : 85.0f;
}

// How an affecter changes the cache: most attributes add to, multiply or set one field
// (or do nothing with their affect type); the rest (kOpOther) take the full switch.
constexpr uint8_t kOpNone = 0, kOpAdd = 1, kOpMul = 2, kOpSet = 3, kOpOther = 4;

[[gnu::always_inline]] inline uint8_t PlainOp(StatCache& c, int32_t attribute, int32_t type, float v, float*& field)
{
    const bool add = type == AFFECT_ADD, scale = type == AFFECT_SCALE;
    auto addOrScale = [&](float& bonus, float& factor)
    {
        field = add ? &bonus : &factor;
        return add ? kOpAdd : (scale ? kOpMul : kOpNone);
    };
    auto when = [&](bool on, float& target, uint8_t op)
    {
        field = &target;
        return on ? op : kOpNone;
    };
    // A scale of 0 or below leaves physics and movement alone.
    const bool positiveScale = !scale || v > 0.0f;
    switch (attribute)
    {
    case kStrength:
        return addOrScale(c.strengthBonus, c.strengthScale);
    case kBody:
        return addOrScale(c.bodyBonus, c.bodyScale);
    case kMind:
        return addOrScale(c.mindBonus, c.mindScale);
    case kTraits:
        return addOrScale(c.traitsBonus, c.traitsScale);
    case kPhysics:
        return positiveScale ? addOrScale(c.physicsBonus, c.physicsScale) : kOpNone;
    case kMove:
        if (type == AFFECT_MAX) return when(true, c.moveLimit, kOpSet);
        return positiveScale ? addOrScale(c.moveBonus, c.moveScale) : kOpNone;
    case kMoveAttack:
        if (type == AFFECT_MAX) return when(true, c.moveLimit, kOpSet);
        return addOrScale(c.moveAttackBonus, c.moveAttackScale);
    case kMoveAttackMelee:
        return when(scale, c.moveAttackMeleeScale, kOpMul);
    case kGameSpeed:
        return add ? when(true, c.gameSpeed, kOpAdd) : when(scale && v > 0.0f, c.gameSpeed, kOpMul);
    case kHealthRegen:
        if (add || scale) return addOrScale(c.healthRegen, c.healthRegenScale);
        return type == AFFECT_MAX ? kOpOther : kOpNone;
    case kEnergyRegen:
        if (add) return when(true, c.energyRegen, kOpAdd);
        if (scale && v >= 0.0f) return when(true, c.energyRegenScale, kOpMul);
        return scale && v < 0.0f ? kOpOther : kOpNone;
    case kMaxHealth:
        return addOrScale(c.maxHealthBonus, c.maxHealthScale);
    case kMaxEnergy:
        return addOrScale(c.maxEnergyBonus, c.maxEnergyScale);
    case kPowerCost:
        return when(scale, c.powerCostScale, kOpMul);
    case kMinDamage:
        return when(true, c.minDamageBonus, kOpAdd);
    case kMaxDamage:
        return when(true, c.maxDamageBonus, kOpAdd);
    case kDamageLevel:
        return when(true, c.damageLevel, kOpAdd);
    case kDefMindControl:
        return addOrScale(c.mindControlBonus, c.mindControlScale);
    // The defence scales multiply whatever the affect type.
    case kDefKnockback:
        return when(true, c.knockbackDefScale, kOpMul);
    case kDefStunFreeze:
        return when(true, c.stunFreezeDefScale, kOpMul);
    case kDefPain:
        return when(true, c.painDefScale, kOpMul);
    case kDefCritical:
        return when(true, c.criticalDefScale, kOpMul);
    case kJump:
        return addOrScale(c.jumpBonus, c.jumpScale);
    case kDrainTime:
        return addOrScale(c.drainTimeBonus, c.drainTimeScale);
    case kExtraPotions:
        return when(scale, c.extraPotionsScale, kOpMul);
    case kExtraMoney:
        return when(scale, c.extraMoneyScale, kOpMul);
    case kGravity:
        return when(scale, c.gravityScale, kOpMul);
    case kCritical:
        return addOrScale(c.criticalBonus, c.criticalScale);
    case kScaleFactor:
        return addOrScale(c.scaleFactor, c.scaleFactor);
    case kDefFinisher:
        return when(scale, c.finisherDefScale, kOpMul);
    case kMomentum:
        return addOrScale(c.momentumBonus, c.momentumScale);
    default:
        return kOpOther;
    }
}

// One affecter as it applies: its attribute, type and value.
// One affecter as it applies: its attribute, type and value (and for a resistance the
// value in whole points).
struct SAffect
{
    CAffecter* affecter;
    float* field;
    float v;
    int32_t points;
    uint8_t attribute, type, op;
};
// Written field by field where it is kept: a returned record copied in wider pieces
// would wait for the narrower stores that made it.
[[gnu::always_inline]] inline void AffectOf(SApply& x, CAffecter& affecter, SAffect& out)
{
    const float v = affecter.GetValueFast(x.e, x.level);
    const int32_t attribute = affecter.CAffecter::GetAttribute();
    // "resist_all" rounds its points up, a single resistance cuts them off.
    const int32_t points = attribute == kResistAll ? ResistancePoints(std::ceil(100.0f * v))
                           : attribute >= kResistFirst && attribute <= kResistLast
                               ? ResistancePoints(100.0f * v)
                               : 0;
    const int32_t type = affecter.CAffecter::GetAffectType();
    float* field = nullptr;
    const uint8_t op = PlainOp(x.c, attribute, type, v, field);
    out.affecter = &affecter;
    out.field = field;
    out.v = v;
    out.points = points;
    out.attribute = uint8_t(attribute);
    out.type = uint8_t(type);
    out.op = op;
}
void ApplyOne(SApply& x, const SAffect& f);

// The cap in whole points, looked up the first time a sum passes the lowest cap.
[[gnu::noinline]] int32_t CapOf(SApply& x)
{
    if (x.cap == kCapUnknown) x.cap = x.ownerActor ? int32_t(ActorResistanceCap(x.ownerActor)) : kNoCap;
    return x.cap;
}

// AddResistancePoints with the owner's cap, which only a sum above the lowest cap reads.
inline int8_t AddResistance(SApply& x, int8_t current, int32_t points)
{
    return AddResistancePoints(int32_t(current) + points <= kLowestCap ? kLowestCap : CapOf(x), current, points);
}

} // namespace

float CapResistance(CGameEntity* entity, float value)
{
    CActor* actor = entity ? AsActor(entity) : nullptr;
    if (!actor) return value;
    const float cap = ActorResistanceCap(actor);
    return value < cap ? value : cap;
}

void ReleaseTriggerNodes(StatCache* cache)
{
    if (!cache) return;
    cache->triggerMask = 0;
    cache->mightFlags = uint8_t(cache->mightFlags & ~StatCache::kMightNodesMissing);
    CPowerupAllocation& manager = GetPowerupAllocation();
    for (int32_t n = 0; n < kMaxTriggerNodes && cache->triggerNodes.IsValid(); ++n)
    {
        const TNodeRef next = cache->triggerNodes.Get()->GetNext();
        manager.FreeVirtualFunctionNode(cache->triggerNodes);
        cache->triggerNodes = next;
    }
    cache->triggerNodes = {};
}

void AddTriggerNode(StatCache* cache, const TAttachedRef& attached)
{
    if (!cache || !attached.IsValid() || !attached.Get()->GetDefinition().IsValid()) return;
    const uint32_t mask = attached.Get()->GetDefinition().Get()->GetTriggerMask();
    cache->triggerMask |= mask;
    if (!mask) return;
    const TNodeRef node = GetPowerupAllocation().NewVirtualFunctionNode();
    if (!node.IsValid())
    {
        cache->mightFlags |= StatCache::kMightNodesMissing;
        return;
    }
    node.Get()->SetNext(cache->triggerNodes);
    node.Get()->SetTarget(attached);
    cache->triggerNodes = node;
}

namespace
{
const StatCache kDefaultStatCache{};

// The defaults copied in 16-byte pieces: the block copy the compiler picks for this size
// is a string move whose start costs more than the whole copy.
void CopyDefaults(StatCache* cache)
{
    static_assert(std::is_trivially_copyable_v<StatCache>);
    using TPiece = unsigned char __attribute__((vector_size(16), may_alias, aligned(1)));
    constexpr size_t kPieces = sizeof(StatCache) / sizeof(TPiece);
    unsigned char* to = reinterpret_cast<unsigned char*>(cache);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(&kDefaultStatCache);
#pragma GCC unroll 32
    for (size_t i = 0; i < kPieces; ++i)
        reinterpret_cast<TPiece*>(to)[i] = reinterpret_cast<const TPiece*>(from)[i];
    std::memcpy(to + kPieces * sizeof(TPiece), from + kPieces * sizeof(TPiece),
                sizeof(StatCache) % sizeof(TPiece));
}

// Inlined into the rebuild, which calls it once each time.
[[gnu::always_inline]] inline void ResetFields(StatCache* cache, CGameEntity* entity)
{
    const bool hadNoPickup = cache->stateFlags & StatCache::kStateNoPickup;
    if (cache->triggerNodes.m_pPool) ReleaseTriggerNodes(cache);
    CopyDefaults(cache);
    cache->owner = entity;
    if (hadNoPickup)
    {
        SetOwnerFlag(entity, false);
    }
}
} // namespace

void ResetStatCache(StatCache* cache, CGameEntity* entity)
{
    if (!cache || !OwnerUsable(entity)) return;
    ResetFields(cache, entity);
}

void ResetStatCacheFor(StatCache* cache, CGameEntity* entity)
{
    if (!cache || !OwnerUsable(entity)) return;
    ResetStatCache(cache, entity);
}

void ApplyAffecterToStatCache(StatCache* cache, CGameEntity* owner, const TAttachedRef& attached,
                              const TAffecterRef& affecterRef, bool s, bool o)
{
    if (!cache || !attached.IsValid() || !affecterRef.IsValid()) return;
    IAttachedPowerup* powerup = attached.Get();
    SApply x{*cache, owner};
    x.definition = powerup->GetDefinition().Get();
    if (!x.definition) return;
    x.level = powerup->GetLevel();
    x.e = GetPowerupSourceEntity(owner, *powerup);
    x.a = x.e ? AsActor(x.e) : nullptr;
    x.s = s;
    x.o = o;
    x.ownerActor = owner ? AsActor(owner) : nullptr;
    // Every affecter is a CAffecter (its pool holds no other class).
    SAffect affect;
    AffectOf(x, *static_cast<CAffecter*>(affecterRef.Get()), affect);
    ApplyOne(x, affect);
}

namespace
{
// The rarer attributes that need more than a field: kept out of line so that the common
// ones run without their stack frame.
[[gnu::noinline]] void ApplyStructure(SApply& x, float v)
{
    int32_t total = ClampToInt<int32_t>(std::floor(v + 0.5f));
    // On top of the structure the owner's character has of its own.
    const SCharacterRecord* record = x.ownerActor ? x.ownerActor->GetStatRecord() : nullptr;
    if (record && total <= 2) total += record->m_uStructure;
    if (total > 2) total = 2;
    // A negative total leaves the carrier as frail as it comes, never the sturdiest.
    if (x.ownerActor) x.ownerActor->SetDamageClass(uint8_t(total < 0 ? 0 : total));
    x.c.structure = float(total);
}

[[gnu::noinline]] void ApplyFear(SApply& x, CAffecter& affecter)
{
    // A scoped fear can ask for states of its own carrier.
    SAttackInfo probe;
    ClearAttackInfo(probe);
    probe.hVictim = x.owner ? x.owner->GetHandle() : 0;
    if (affecter.CAffecter::AppliesTo(&probe, x.s, x.o)) x.c.stateFlags |= StatCache::kStateFear;
}

[[gnu::always_inline]] inline void ApplyOne(SApply& x, const SAffect& f)
{
    switch (f.op)
    {
    case kOpAdd:
        *f.field += f.v;
        return;
    case kOpMul:
        *f.field *= f.v;
        return;
    case kOpSet:
        *f.field = f.v;
        return;
    case kOpNone:
        return;
    default:
        break;
    }
    StatCache& c = x.c;
    CGameEntity* const owner = x.owner;
    CActor* const a = x.a;
    const float v = f.v;
    const int32_t type = f.type;
    const int32_t attribute = f.attribute;
    auto setState = [&](uint8_t bit) { c.stateFlags |= bit; };
    // What PlainOp does not turn into one field operation.
    switch (attribute)
    {
    case kResistFirst:
    case kResistFirst + 1:
    case kResistFirst + 2:
    case kResistFirst + 3:
    case kResistFirst + 4:
    case kResistFirst + 5:
    case kResistFirst + 6:
    case kResistFirst + 7:
    case kResistLast:
        if (type == AFFECT_ADD)
        {
            int8_t& r = c.resistances[attribute - kResistFirst];
            r = AddResistance(x, r, f.points);
        }
        break;
    case kHealthRegen:
        if (type == AFFECT_MAX && v < c.healthRegenCap) c.healthRegenCap = v;
        break;
    case kHealthRegenPct:
        if (a) c.healthRegen += v * a->GetMaxHealth();
        break;
    case kEnergyRegen:
        if (type == AFFECT_SCALE && v < 0.0f && v < c.energyRegenFloor) c.energyRegenFloor = v;
        break;
    case kHealthPerKill:
        c.healthPerKill = int16_t(c.healthPerKill + int16_t(std::trunc(v)));
        break;
    case kEnergyPerKill:
        c.energyPerKill = int16_t(c.energyPerKill + int16_t(std::trunc(v)));
        break;
    case kStructure:
        ApplyStructure(x, v);
        break;
    case kDefDamage:
        AddOrScale(c.defDamageBonus, c.defDamageScale, type, v);
        if (type == AFFECT_ADD && !x.definition->IsStdEnhancement()) c.defDamageBonusNonStd += v;
        break;
    case kDefenseRatingScale:
        if (type == AFFECT_SCALE)
        {
            c.defenseRatingScale *= v;
            if (!x.definition->IsStdEnhancement()) c.defenseRatingScaleNonStd *= v;
        }
        break;
    case kXp:
        if (type == AFFECT_ADD) c.xpBonus += int32_t(std::trunc(v));
        if (type == AFFECT_SCALE) c.xpScale *= v;
        break;
    case kComboXp:
        if (type == AFFECT_ADD) c.comboXpBonus += int32_t(std::trunc(v));
        if (type == AFFECT_SCALE) c.comboXpScale *= v;
        break;
    case kEnergyDrain:
        if (type == AFFECT_SCALE && v > c.energyDrain) c.energyDrain = v;
        break;
    case kResistAll:
        if (type == AFFECT_ADD)
        {
            // Limited and capped as a single resistance is, so large values cannot wrap.
            for (int32_t i = 0; i < 5; ++i)
                c.resistances[i] = AddResistance(x, c.resistances[i], f.points);
        }
        break;
    case kInvisible:
        setState(StatCache::kStateInvisible);
        break;
    case kDefPickup:
        setState(StatCache::kStateNoPickup);
        if (owner) SetOwnerFlag(owner, true);
        break;
    case kDefGrab:
        setState(StatCache::kStateNoGrab);
        break;
    case kDefReflectPain:
        setState(StatCache::kStateReflectPain);
        break;
    case kNullify:
        setState(StatCache::kStateNullify);
        break;
    case kConfused:
        setState(StatCache::kStateConfused);
        break;
    case kFear:
        ApplyFear(x, *f.affecter);
        break;
    case kTeamSwitch:
        setState(StatCache::kStateTeamSwitch);
        break;
    case kNoIceShell:
        c.statusFlags |= StatCache::kStatusNoIceShell;
        break;
    case kBypassEnemyDr:
        c.statusFlags = v > 0.0f ? uint8_t(c.statusFlags | StatCache::kStatusBypassEnemyDr)
                                 : uint8_t(c.statusFlags & ~StatCache::kStatusBypassEnemyDr);
        break;
    case kSlowImmune:
        c.statusFlags |= StatCache::kStatusSlowImmune;
        break;
    case kRevealHidden:
        c.statusFlags |= StatCache::kStatusRevealHidden;
        break;
    case kMightHeaviness:
    {
        const int32_t level = MightStep(c.GetMightLevel(), type, v);
        c.mightFlags = uint8_t((c.mightFlags & ~0x1Eu) | uint32_t(level) << 1);
        break;
    }
    case kMightStructure:
        c.mightStructure = uint8_t(MightStep(c.mightStructure, type, v));
        break;
    default:
        break;
    }
}
} // namespace

namespace
{
// The slot of the object behind a reference in the pool that issued it (every powerup
// object comes from the powerup pools), or -1 for an empty or stale reference. A walk that
// stops at -1 takes the object by index and so tests it for null no more.
template <class Pool, class I>
[[gnu::always_inline]] inline int32_t IndexInPool(Pool* pool, const pool_handle_template<I>& ref)
{
    const int32_t index = pool && ref.m_pPool == static_cast<IPoolInterface<I>*>(pool)
                              ? pool->GetPool().IndexOfHandle(ref.m_uHandle)
                              : -1;
    // A handle names only slots of its pool, so Object need not test the bound again.
    if (index >= int32_t(Pool::kCapacity)) __builtin_unreachable();
    return index;
}

// The object behind a reference, or null for an empty or stale one.
template <class Pool, class I>
[[gnu::always_inline]] inline auto* FromPool(Pool* pool, const pool_handle_template<I>& ref)
{
    const int32_t index = IndexInPool(pool, ref);
    return index < 0 ? nullptr : pool->GetPool().Object(index);
}

// The node list rebuilt in the order AddTriggerNode gives it (the last attachment first),
// with the nodes of the previous list taken again before new ones are drawn.
struct STriggerNodes
{
    TNodePool* pool = PoolOf<TNodePool>();
    TNodeRef spare;

    // One node per attachment named (handles in the attached pool, in list order), each
    // new node becoming the head.
    void Link(StatCache& cache, TAttachedPowerupPool* attachedPool, const uint32_t* handles, int32_t count)
    {
        // Mostly the previous list serves as it stands: from its head on, its nodes take
        // the attachments from the last back, and only their targets are written.
        if (!cache.triggerNodes.m_pPool)
        {
            TNodeRef at = spare;
            CVirtualFunctionNode* tail = nullptr;
            int32_t i = count - 1;
            for (; i >= 0; --i)
            {
                const int32_t index = IndexInPool(pool, at);
                if (index < 0) break;
                CVirtualFunctionNode* object = pool->GetPool().Object(index);
                object->CVirtualFunctionNode::SetTarget(TAttachedRef{handles[i], attachedPool});
                tail = object;
                at = object->CVirtualFunctionNode::GetNext();
            }
            if (i < 0)
            {
                if (!tail) return;
                cache.triggerNodes = spare;
                spare = at;
                tail->CVirtualFunctionNode::SetNext({});
                return;
            }
            // Too few: the nodes are taken one at a time from the head (their links are
            // as they were), new ones drawn after them.
        }
        TNodeRef head = cache.triggerNodes;
        for (int32_t i = 0; i < count; ++i)
        {
            TNodeRef node = spare;
            CVirtualFunctionNode* object = FromPool(pool, spare);
            if (object)
                spare = object->CVirtualFunctionNode::GetNext();
            else
            {
                spare = {};
                node = GetPowerupAllocation().NewVirtualFunctionNode();
                object = FromPool(pool, node);
                if (!object)
                {
                    cache.mightFlags |= StatCache::kMightNodesMissing;
                    continue;
                }
            }
            object->CVirtualFunctionNode::SetNext(head);
            object->CVirtualFunctionNode::SetTarget(TAttachedRef{handles[i], attachedPool});
            head = node;
        }
        cache.triggerNodes = head;
    }
    // Frees the nodes no attachment took.
    void FreeRest()
    {
        for (int32_t n = 0; n < kMaxTriggerNodes && spare.IsValid(); ++n)
        {
            const TNodeRef next = spare.Get()->GetNext();
            GetPowerupAllocation().FreeVirtualFunctionNode(spare);
            spare = next;
        }
    }
};
// Whether the entries of a list each change a field (or a resistance) that no other entry
// changes: one bit per float of the cache and one per resistance; an entry that does
// nothing takes none, an entry of another kind makes the list not apart.
struct SFieldClaims
{
    static constexpr uint32_t kFloats = sizeof(StatCache) / sizeof(float);
    uintptr_t m_uBase = 0;
    uint64_t m_auTaken[(kFloats + StatCache::kResistances + 63) / 64] = {};
    bool m_bApart = true;

    void Claim(const SAffect& f)
    {
        uint32_t bit;
        if (f.op == kOpNone) return;
        if (f.op == kOpOther)
        {
            if (f.attribute < kResistFirst || f.attribute > kResistLast)
            {
                m_bApart = false;
                return;
            }
            bit = kFloats + uint32_t(f.attribute - kResistFirst);
        }
        else
        {
            const uintptr_t offset = reinterpret_cast<uintptr_t>(f.field) - m_uBase;
            if (offset >= kFloats * sizeof(float))
            {
                m_bApart = false;
                return;
            }
            bit = uint32_t(offset / sizeof(float));
        }
        const uint64_t m = uint64_t(1) << (bit & 63);
        if (m_auTaken[bit >> 6] & m) m_bApart = false;
        m_auTaken[bit >> 6] |= m;
    }
};

// Affect lists kept from one rebuild to the next (for any cache): the entries of one
// affecter chain under one share filter and level, while no affecter has changed since.
// Only lists whose values do not read the source are kept (a talent-value level at level
// 0 follows the source's character); fields are kept as offsets into the cache.
struct SKeptAffect
{
    CAffecter* affecter;
    uint32_t offset;
    float v;
    int32_t points;
    uint8_t attribute, type, op;
    // The last field operation repeated: from the start value (its bits) that many rounds
    // gave the result (its bits). The same start, value and rounds give the same result.
    int32_t memoRounds;
    uint32_t memoStart, memoResult;
};
struct SKeptList
{
    static constexpr int32_t kCapacity = 32;
    uint64_t generation = 0;
    TAffecterRef head;
    float level = 0.0f;
    bool valid = false, sharing = false, ownerCopy = false, fusable = false;
    int32_t count = 0;
    SKeptAffect affects[kCapacity];

    bool Matches(const TAffecterRef& chain, const SApply& x) const
    {
        return valid && generation == CAffecter::s_uGeneration && SameRef(head, chain) && level == x.level &&
               sharing == x.s && ownerCopy == x.o;
    }
};
// A few chains at once, by the slot of their first affecter.
SKeptList g_aKeptLists[8];

SKeptList& KeptListFor(const TAffecterRef& head)
{
    return g_aKeptLists[head.m_uHandle & 7u];
}

bool IsFieldOp(uint8_t op)
{
    return op == kOpAdd || op == kOpMul || op == kOpSet;
}

// The affecters of one definition that pass the share filter, as they apply for one
// source, level and copy. Consecutive attachments of the same definition (a stack) apply
// the same list; a longer chain is applied in parts and not kept.
struct SAffectList
{
    static constexpr int32_t kCapacity = 32;
    SAffect m_affects[kCapacity];
    int32_t m_iCount = 0;
    bool m_bKept = false;
    TAffecterRef m_head;
    const CGameEntity* m_pSource = nullptr;
    float m_fLevel = 0.0f;
    bool m_bOwnerCopy = false;
    bool m_bSharing = false;
    // A kept list of plain field operations and single resistances, each on a field no
    // other entry of the list touches: its further copies are counted and then applied
    // per field in one go, in the same order of operations on each field.
    bool m_bFusable = false;
    int32_t m_iPending = 0;
    // The kept list a counted list applies from (null: its own entries).
    SKeptList* m_pKept = nullptr;

    [[gnu::always_inline]] void Apply(SApply& x, TAffecterPool* pool, const TAffecterRef& head)
    {
        if (m_bKept && SameRef(head, m_head) && m_pSource == x.e && m_fLevel == x.level &&
            m_bOwnerCopy == x.o && m_bSharing == x.s)
        {
            if (m_bFusable)
            {
                ++m_iPending;
                return;
            }
            for (int32_t i = 0; i < m_iCount; ++i)
                ApplyOne(x, m_affects[i]);
            return;
        }
        if (m_iPending > 0) Flush(x);
        SKeptList& kept = KeptListFor(head);
        if (kept.Matches(head, x))
        {
            ApplyKept(x, kept, head);
            return;
        }
        Build(x, pool, head, kept);
    }

    // Builds the list afresh from the chain, applying each entry as it is made, and keeps
    // it when it can be: out of line, so that a kept list applies without its frame.
    [[gnu::noinline]] void Build(SApply& x, TAffecterPool* pool, const TAffecterRef& head, SKeptList& kept)
    {
        m_pKept = nullptr;
        CAffecter* affecter = FromPool(pool, head);
        int32_t m = 0, parts = 0;
        // Whether every value came from the affecter and the level alone.
        bool sourceFree = true;
        SFieldClaims claims;
        claims.m_uBase = reinterpret_cast<uintptr_t>(&x.c);
        do
        {
            // Counted in a local: the entries' stores cannot change it.
            int32_t count = 0;
            for (; m < powerup_chain::kMaxWalk && affecter && count < kCapacity; ++m)
            {
                if (affecter->CAffecter::PassesShareFilter(x.s, x.o))
                {
                    SAffect& f = m_affects[count++];
                    sourceFree &= x.level != 0.0f || !affecter->GetLevel().IsTalentValue();
                    AffectOf(x, *affecter, f);
                    ApplyOne(x, f);
                    claims.Claim(f);
                }
                affecter = FromPool(pool, *affecter->CAffecter::GetNext());
            }
            m_iCount = count;
            ++parts;
        } while (affecter && m < powerup_chain::kMaxWalk);
        m_bKept = parts == 1 && !affecter;
        m_bFusable = m_bKept && claims.m_bApart;
        m_head = head;
        m_bSharing = x.s;
        m_pSource = x.e;
        m_fLevel = x.level;
        m_bOwnerCopy = x.o;
        if (m_bKept && sourceFree) Keep(x, kept, head);
    }

    // Notes the list just built for the rebuilds to come.
    void Keep(const SApply& x, SKeptList& kept, const TAffecterRef& head) const
    {
        const uintptr_t base = reinterpret_cast<uintptr_t>(&x.c);
        for (int32_t i = 0; i < m_iCount; ++i)
        {
            const SAffect& f = m_affects[i];
            kept.affects[i] = {f.affecter,
                               IsFieldOp(f.op) ? uint32_t(reinterpret_cast<uintptr_t>(f.field) - base) : 0u,
                               f.v,
                               f.points,
                               f.attribute,
                               f.type,
                               f.op,
                               0,
                               0u,
                               0u};
        }
        kept.generation = CAffecter::s_uGeneration;
        kept.head = head;
        kept.level = x.level;
        kept.sharing = x.s;
        kept.ownerCopy = x.o;
        kept.fusable = m_bFusable;
        kept.count = m_iCount;
        kept.valid = true;
    }

    // Applies a kept list as building it again would: the same entries in the same order.
    // A list whose entries each change a field of their own is only counted: Flush applies
    // this copy with the further ones, from the kept entries.
    void ApplyKept(SApply& x, SKeptList& kept, const TAffecterRef& head)
    {
        const int32_t count = kept.count;
        m_iCount = count;
        m_bKept = true;
        m_bFusable = kept.fusable;
        m_head = head;
        m_bSharing = x.s;
        m_pSource = x.e;
        m_fLevel = x.level;
        m_bOwnerCopy = x.o;
        if (kept.fusable)
        {
            m_pKept = &kept;
            m_iPending = 1;
            return;
        }
        m_pKept = nullptr;
        ApplyKeptEntries(x, kept, count);
    }

    // Applies the entries of a kept list one by one, copied as the list's own: out of line,
    // so that a counted list is taken without its frame.
    [[gnu::noinline]] void ApplyKeptEntries(SApply& x, const SKeptList& kept, int32_t count)
    {
        unsigned char* const base = reinterpret_cast<unsigned char*>(&x.c);
        for (int32_t i = 0; i < count; ++i)
        {
            const SKeptAffect& k = kept.affects[i];
            SAffect& f = m_affects[i];
            f.affecter = k.affecter;
            f.field = IsFieldOp(k.op) ? reinterpret_cast<float*>(base + k.offset) : nullptr;
            f.v = k.v;
            f.points = k.points;
            f.attribute = k.attribute;
            f.type = k.type;
            f.op = k.op;
            ApplyOne(x, f);
        }
    }

    // Applies the list again for each further copy of the attachment that last applied it.
    void Repeat(SApply& x, TAffecterPool* pool, const TAffecterRef& head, int32_t copies)
    {
        if (!m_bKept)
        {
            for (int32_t r = 0; r < copies; ++r)
                Apply(x, pool, head);
            return;
        }
        if (m_bFusable)
        {
            m_iPending += copies;
            return;
        }
        for (int32_t r = 0; r < copies; ++r)
            for (int32_t i = 0; i < m_iCount; ++i)
                ApplyOne(x, m_affects[i]);
    }

    // Applies the counted copies: what applying the list that many more times does.
    void Flush(SApply& x)
    {
        const int32_t rounds = m_iPending;
        if (rounds <= 0) return;
        m_iPending = 0;
        if (m_pKept)
        {
            FlushKept(x, *m_pKept, rounds);
            return;
        }
        for (int32_t i = 0; i < m_iCount; ++i)
        {
            const SAffect& f = m_affects[i];
            if (IsFieldOp(f.op))
                *f.field = Repeated(f.op, *f.field, f.v, rounds);
            else
                RepeatedOther(x, f.op, f.attribute, f.type, f.points, rounds);
        }
    }

    // The same from the kept entries; a field operation repeated from the start value it
    // was last repeated from, as many rounds, gives the result noted then.
    static void FlushKept(SApply& x, SKeptList& kept, int32_t rounds)
    {
        unsigned char* const base = reinterpret_cast<unsigned char*>(&x.c);
        const int32_t count = kept.count;
        for (int32_t i = 0; i < count; ++i)
        {
            SKeptAffect& k = kept.affects[i];
            if (!IsFieldOp(k.op))
            {
                RepeatedOther(x, k.op, k.attribute, k.type, k.points, rounds);
                continue;
            }
            float* const field = reinterpret_cast<float*>(base + k.offset);
            uint32_t start;
            std::memcpy(&start, field, sizeof(start));
            if (k.memoRounds == rounds && k.memoStart == start)
            {
                std::memcpy(field, &k.memoResult, sizeof(float));
                continue;
            }
            const float result = Repeated(k.op, *field, k.v, rounds);
            *field = result;
            k.memoRounds = rounds;
            k.memoStart = start;
            std::memcpy(&k.memoResult, &result, sizeof(float));
        }
    }

    // A field operation applied rounds times, one at a time.
    static float Repeated(uint8_t op, float t, float v, int32_t rounds)
    {
        switch (op)
        {
        case kOpAdd:
#pragma GCC unroll 8
            for (int32_t r = 0; r < rounds; ++r)
                t += v;
            return t;
        case kOpMul:
#pragma GCC unroll 8
            for (int32_t r = 0; r < rounds; ++r)
                t *= v;
            return t;
        default:
            return v;
        }
    }

    // A single resistance's points added rounds times (the only other entry of a list
    // whose copies are counted).
    static void RepeatedOther(SApply& x, uint8_t op, int32_t attribute, int32_t type, int32_t points,
                              int32_t rounds)
    {
        if (op != kOpOther || type != AFFECT_ADD) return;
        int8_t& field = x.c.resistances[attribute - kResistFirst];
        // From a value within -127 and the upper limit, the additions one at a time, each
        // held to the limits, end where their sum held to them does (a sum within the
        // lowest cap is within any).
        const int32_t sum = field + rounds * points;
        if (field >= -127 && field <= kLowestCap && sum <= kLowestCap)
        {
            field = int8_t(sum < -127 ? -127 : sum);
            return;
        }
        const int32_t cap = CapOf(x);
        const int32_t high = cap < 127 ? cap : 127;
        if (field >= -127 && field <= high)
        {
            field = int8_t(sum < -127 ? -127 : (sum > high ? high : sum));
            return;
        }
        int8_t t = field;
        for (int32_t r = 0; r < rounds; ++r)
            t = AddResistancePoints(cap, t, points);
        field = t;
    }
};

// The walk over the owner's attachments, from the first of a run on over the further
// copies of its stack (the same definition, source, target, level and copy flag); it
// notes the counted attachments that need a trigger node and whether one is exclusive.
struct SCopyWalk
{
    TAttachedPowerupPool* pool = nullptr;
    TAttachedRef at;
    CAttachedPowerup* powerup = nullptr;
    int32_t n = 0;
    int32_t triggeredCount = 0;
    bool exclusive = false;
    // Whether an attachment of the last run walked is exclusive.
    bool runExclusive = false;
    // The counted attachments whose definitions carry trigger bits, in list order.
    uint32_t triggered[128];

    // Steps past the current attachment and its copies; answers how many copies there were.
    [[gnu::always_inline]] int32_t Run(bool counted, bool triggers)
    {
        const int32_t walked = WalkRun();
        // The handles written are kept only when those of the run need nodes.
        if (counted && triggers) triggeredCount += walked;
        n += walked;
        exclusive |= counted && runExclusive;
        return walked - 1;
    }

    // Walks the current attachment and the further copies that follow it, writing each
    // one's handle in the slot after the last (at the count of kept handles: a slot past it
    // is written again later); answers how many were walked. The walk's own values are all
    // it holds in registers: what the caller counts is done after it returns.
    [[gnu::noinline]] int32_t WalkRun()
    {
        CAttachedPowerup* p = powerup;
        const TPowerupRef definition = p->CAttachedPowerup::GetDefinition();
        // Source and target compared as one pair: a register fewer in the loop below.
        auto pairOf = [](const CAttachedPowerup* q)
        {
            return uint64_t(q->CAttachedPowerup::GetSource()) |
                   uint64_t(q->CAttachedPowerup::GetTarget()) << 32;
        };
        const uint64_t pair = pairOf(p);
        const float level = p->CAttachedPowerup::GetLevel();
        // The copy flag compared in place; the flags of the run gathered, for its
        // exclusive bit.
        const uint32_t copy = p->GetFlagBits() & CAttachedPowerup::kFlagSharedCopy;
        uint32_t flags = 0;
        TAttachedPowerupPool* const from = pool;
        // The pool is there: the run's first attachment came from it.
        if (!from) __builtin_unreachable();
        // One slot written per attachment walked; the walk stops at the slot of the 128th
        // attachment of the list. A slot is never past its attachment's place in the walk,
        // so even the last is within the table.
        uint32_t* const start = triggered + triggeredCount;
        uint32_t* const end = start + (128 - n);
        uint32_t* o = start;
        TAttachedRef next = at;
        for (;;)
        {
            *o++ = next.m_uHandle;
            flags |= p->GetFlagBits();
            next = p->CAttachedPowerup::GetNextLink();
            const int32_t index = IndexInPool(from, next);
            if (index < 0)
            {
                p = nullptr;
                break;
            }
            p = from->GetPool().Object(index);
            if (o == end) break;
            if (!SameRef(p->CAttachedPowerup::GetDefinition(), definition) || pairOf(p) != pair ||
                !(p->CAttachedPowerup::GetLevel() == level) ||
                ((p->GetFlagBits() ^ copy) & CAttachedPowerup::kFlagSharedCopy))
                break;
        }
        at = next;
        powerup = p;
        runExclusive = (flags & CAttachedPowerup::kFlagExclusive) != 0;
        return int32_t(o - start);
    }
};
} // namespace

void RecomputeStatCache(StatCache* cache)
{
    TouchForWrite(g_recompute.m_bStored);
    if (!cache || g_recompute.m_bRecomputing) return;
    CGameEntity* owner = cache->owner;
    if (!owner) return;
    CActor* ownerActor = AsActor(owner);
    if (!ownerActor && !IsEntityHandleValid(owner->GetHandle())) return;
    g_recompute.m_bRecomputing = true;
    STriggerNodes nodes;
    // The old list's nodes serve the new one, unless a dispatch is walking them.
    if (!(cache->mightFlags & StatCache::kMightLock))
    {
        nodes.spare = cache->triggerNodes;
        cache->triggerNodes = {};
    }
    ResetFields(cache, owner);
    TAttachedPowerupPool* attachedPool = PoolOf<TAttachedPowerupPool>();
    TPowerupDefPool* definitionPool = PoolOf<TPowerupDefPool>();
    TAffecterPool* affecterPool = PoolOf<TAffecterPool>();
    SApply x{*cache, owner, ownerActor};
    SAffectList list;
    const uint32_t ownerHandle = owner->GetHandle();
    // The definition of the last run, looked up once for the runs that share it.
    TPowerupRef lastDefinitionRef;
    CPowerup* lastDefinition = nullptr;
    // The source entity of the last (source, target) pair looked up.
    uint32_t sourceKey = 0, targetKey = 0;
    bool haveSource = false;
    bool applied = false;
    uint32_t triggerMask = 0;
    SCopyWalk walk;
    walk.pool = attachedPool;
    // Every attachment is a CAttachedPowerup, every definition a CPowerup and every
    // affecter a CAffecter (their pools hold no other bases), none overriding the reads.
    walk.at = GetAttachedHead(owner, attachedPool);
    walk.powerup = FromPool(attachedPool, walk.at);
    CAttachedPowerup*& powerup = walk.powerup;
    while (walk.n < 128 && powerup)
    {
        // The first attachment of a run: the further copies of a stack (the same
        // definition, source, target, level and copy flag) follow it and count as it does.
        const TPowerupRef definitionRef = powerup->CAttachedPowerup::GetDefinition();
        const uint32_t source = powerup->CAttachedPowerup::GetSource();
        const uint32_t target = powerup->CAttachedPowerup::GetTarget();
        const float level = powerup->CAttachedPowerup::GetLevel();
        const bool copy = powerup->CAttachedPowerup::IsSharedCopy();
        if (walk.n == 0 || !SameRef(definitionRef, lastDefinitionRef))
            lastDefinition = FromPool(definitionPool, definitionRef);
        lastDefinitionRef = definitionRef;
        CPowerup* definition = lastDefinition;
        if (definition && (!haveSource || source != sourceKey || target != targetKey))
        {
            // Null when the source is not valid; else the source, the target or the owner.
            // The owner's own powerup, while the owner's handle names the owner itself, has
            // the owner as its source (a record that is no live entity is looked up whole).
            CEntity* own = source == ownerHandle && source != 0 && source != kNoneEntityHandle
                               ? GetEntity(source)
                               : nullptr;
            x.e = own == owner ? owner : GetPowerupSourceEntity(owner, *powerup);
            x.a = x.e == owner ? ownerActor : (x.e ? AsActor(x.e) : nullptr);
            sourceKey = source;
            targetKey = target;
            haveSource = true;
        }
        const bool counted = definition && x.e;
        uint32_t mask = 0;
        TAffecterRef affecters;
        if (counted)
        {
            x.definition = definition;
            x.level = level;
            x.s = definition->CPowerup::GetShareRadius() > 0.0f;
            x.o = !copy;
            affecters = definition->CPowerup::GetAffecters();
            mask = definition->CPowerup::GetTriggerMask();
            list.Apply(x, affecterPool, affecters);
            // Only the hurt trigger's takers can be health triggers.
            if (mask & (1u << kPowerupHurt))
                if (const CPUHealthTrigger* trigger = PowerupCast<CPUHealthTrigger>(*definition);
                    trigger && trigger->GetThreshold() > cache->lowHealthThreshold)
                    cache->lowHealthThreshold = trigger->GetThreshold();
        }
        const int32_t repeats = walk.Run(counted, mask != 0);
        if (counted)
        {
            applied = true;
            triggerMask |= mask;
            if (repeats) list.Repeat(x, affecterPool, affecters, repeats);
        }
    }
    if (walk.exclusive) cache->statusFlags |= StatCache::kStatusExclusive;
    list.Flush(x);
    cache->triggerMask |= triggerMask;
    nodes.Link(*cache, attachedPool, walk.triggered, walk.triggeredCount);
    nodes.FreeRest();
    // Invulnerable by the sums of all that applied (nothing applied: not invulnerable).
    const bool invulnerable = applied && (cache->defDamageScale == 0.0f || cache->structure >= 2.0f);
    cache->statusFlags = invulnerable ? uint8_t(cache->statusFlags | StatCache::kStatusInvulnerable)
                                      : uint8_t(cache->statusFlags & ~StatCache::kStatusInvulnerable);
    cache->statusFlags &= uint8_t(~StatCache::kStatusDirty);
    g_recompute.m_bRecomputing = false;
    if (ownerActor) ownerActor->OnStatsChanged(0);
}
