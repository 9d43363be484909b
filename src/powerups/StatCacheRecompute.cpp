// The stat cache's rebuild: every field back to its default, then one pass over the
// owner's attached powerups and their affecters, each affecter feeding its field by its
// attribute and affect type.
#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "combat/AttackInfo.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/StatCache.h"

namespace
{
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
// The entity flag of a carrier that cannot be picked up.
constexpr int32_t kFlagCannotPickUp = 0x10; // flag index 16
// Set while a rebuild runs, so that a reader inside it does not start another.
bool g_bRecomputing = false;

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

// Adds whole percent points, held to -127..127 and the cap (cap < 0: none, the owner is
// not an actor).
int8_t AddResistancePoints(float cap, int8_t current, float points)
{
    float r = float(current) + points;
    r = r < -127.0f ? -127.0f : (r > 127.0f ? 127.0f : r);
    if (cap >= 0.0f && r > cap) r = cap;
    return int8_t(std::trunc(r));
}

float ResistanceCap(CGameEntity* owner)
{
    return owner && AsActor(owner) ? CapResistance(owner, 1000.0f) : -1.0f;
}

// The cap is looked up when the first resistance needs it (kCapUnknown until then).
constexpr float kCapUnknown = -2.0f;
void ApplyOne(StatCache& c, CGameEntity* owner, IAttachedPowerup& powerup, IAffecter& affecter,
              CGameEntity* e, CActor* a, bool s, bool o, float& cap);
} // namespace

float CapResistance(CGameEntity* entity, float value)
{
    CActor* actor = entity ? AsActor(entity) : nullptr;
    if (!actor) return value;
    const SCharacterRecord* record =
        actor->GetStatRecord() ? actor->GetStatRecord() : GetCharacterRecordOf(actor);
    const float cap = record && GetCharacters().GetEntryFlag6(int16_t(record->m_uTableIndex)) ? 75.0f : 85.0f;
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

void ResetStatCache(StatCache* cache, CGameEntity* entity)
{
    if (!cache || !OwnerUsable(entity)) return;
    const bool hadNoPickup = cache->stateFlags & StatCache::kStateNoPickup;
    ReleaseTriggerNodes(cache);
    *cache = StatCache{};
    cache->owner = entity;
    if (hadNoPickup)
    {
        SetOwnerFlag(entity, false);
    }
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
    CGameEntity* e = GetPowerupSourceEntity(owner, attached);
    float cap = kCapUnknown;
    ApplyOne(*cache, owner, *attached.Get(), *affecterRef.Get(), e, e ? AsActor(e) : nullptr, s, o, cap);
}

namespace
{
void ApplyOne(StatCache& c, CGameEntity* owner, IAttachedPowerup& powerupRef, IAffecter& affecterRef,
              CGameEntity* e, CActor* a, bool s, bool o, float& cap)
{
    IAffecter* affecter = &affecterRef;
    IAttachedPowerup* powerup = &powerupRef;
    // Every affecter is a CAffecter (its pool holds no other class).
    CAffecter* plain = static_cast<CAffecter*>(affecter);
    const float v = plain->GetValueFast(e, powerup->GetLevel());
    const int32_t type = plain->CAffecter::GetAffectType();
    const int32_t attribute = plain->CAffecter::GetAttribute();
    const bool positiveScale = type != AFFECT_SCALE || v > 0.0f;
    auto setState = [&](uint8_t bit) { c.stateFlags |= bit; };
    if ((attribute >= kResistFirst && attribute <= kResistAll) && cap == kCapUnknown)
        cap = ResistanceCap(owner);
    if (attribute >= kResistFirst && attribute <= kResistLast)
    {
        if (type == AFFECT_ADD)
        {
            int8_t& r = c.resistances[attribute - kResistFirst];
            r = AddResistancePoints(cap, r, std::trunc(100.0f * v));
        }
        return;
    }
    switch (attribute)
    {
    case kStrength:
        AddOrScale(c.strengthBonus, c.strengthScale, type, v);
        break;
    case kBody:
        AddOrScale(c.bodyBonus, c.bodyScale, type, v);
        break;
    case kMind:
        AddOrScale(c.mindBonus, c.mindScale, type, v);
        break;
    case kTraits:
        AddOrScale(c.traitsBonus, c.traitsScale, type, v);
        break;
    case kPhysics:
        if (positiveScale) AddOrScale(c.physicsBonus, c.physicsScale, type, v);
        break;
    case kMove:
        if (type == AFFECT_MAX)
            c.moveLimit = v;
        else if (positiveScale)
            AddOrScale(c.moveBonus, c.moveScale, type, v);
        break;
    case kMoveAttack:
        if (type == AFFECT_MAX)
            c.moveLimit = v;
        else
            AddOrScale(c.moveAttackBonus, c.moveAttackScale, type, v);
        break;
    case kMoveAttackMelee:
        if (type == AFFECT_SCALE) c.moveAttackMeleeScale *= v;
        break;
    case kGameSpeed:
        if (type == AFFECT_ADD) c.gameSpeed += v;
        if (type == AFFECT_SCALE && v > 0.0f) c.gameSpeed *= v;
        break;
    case kHealthRegen:
        if (type == AFFECT_ADD) c.healthRegen += v;
        if (type == AFFECT_SCALE) c.healthRegenScale *= v;
        if (type == AFFECT_MAX && v < c.healthRegenCap) c.healthRegenCap = v;
        break;
    case kHealthRegenPct:
        if (a) c.healthRegen += v * a->GetMaxHealth();
        break;
    case kEnergyRegen:
        if (type == AFFECT_ADD) c.energyRegen += v;
        if (type == AFFECT_SCALE && v >= 0.0f) c.energyRegenScale *= v;
        if (type == AFFECT_SCALE && v < 0.0f && v < c.energyRegenFloor) c.energyRegenFloor = v;
        break;
    case kMaxHealth:
        AddOrScale(c.maxHealthBonus, c.maxHealthScale, type, v);
        break;
    case kMaxEnergy:
        AddOrScale(c.maxEnergyBonus, c.maxEnergyScale, type, v);
        break;
    case kPowerCost:
        if (type == AFFECT_SCALE) c.powerCostScale *= v;
        break;
    case kHealthPerKill:
        c.healthPerKill = int16_t(c.healthPerKill + int16_t(std::trunc(v)));
        break;
    case kEnergyPerKill:
        c.energyPerKill = int16_t(c.energyPerKill + int16_t(std::trunc(v)));
        break;
    case kStructure:
    {
        int32_t total = int32_t(std::floor(v + 0.5f));
        // TODO(characters): plus the base structure byte of the owner's character record.
        if (total > 2) total = 2;
        // A negative total leaves the carrier as frail as it comes, never the sturdiest.
        if (CActor* ownerActor = owner ? AsActor(owner) : nullptr)
            ownerActor->SetDamageClass(uint8_t(total < 0 ? 0 : total));
        c.structure = float(total);
        break;
    }
    case kDefDamage:
        AddOrScale(c.defDamageBonus, c.defDamageScale, type, v);
        if (type == AFFECT_ADD && !powerup->GetDefinition().Get()->IsStdEnhancement())
            c.defDamageBonusNonStd += v;
        break;
    case kDefenseRatingScale:
        if (type == AFFECT_SCALE)
        {
            c.defenseRatingScale *= v;
            if (!powerup->GetDefinition().Get()->IsStdEnhancement()) c.defenseRatingScaleNonStd *= v;
        }
        break;
    case kMinDamage:
        c.minDamageBonus += v;
        break;
    case kMaxDamage:
        c.maxDamageBonus += v;
        break;
    case kDefMindControl:
        AddOrScale(c.mindControlBonus, c.mindControlScale, type, v);
        break;
    case kDefKnockback:
        c.knockbackDefScale *= v;
        break;
    case kDefStunFreeze:
        c.stunFreezeDefScale *= v;
        break;
    case kDefPain:
        c.painDefScale *= v;
        break;
    case kDefCritical:
        c.criticalDefScale *= v;
        break;
    case kDamageLevel:
        c.damageLevel += v;
        break;
    case kXp:
        if (type == AFFECT_ADD) c.xpBonus += int32_t(std::trunc(v));
        if (type == AFFECT_SCALE) c.xpScale *= v;
        break;
    case kComboXp:
        if (type == AFFECT_ADD) c.comboXpBonus += int32_t(std::trunc(v));
        if (type == AFFECT_SCALE) c.comboXpScale *= v;
        break;
    case kJump:
        AddOrScale(c.jumpBonus, c.jumpScale, type, v);
        break;
    case kDrainTime:
        AddOrScale(c.drainTimeBonus, c.drainTimeScale, type, v);
        break;
    case kEnergyDrain:
        if (type == AFFECT_SCALE && v > c.energyDrain) c.energyDrain = v;
        break;
    case kResistAll:
        if (type == AFFECT_ADD)
        {
            // Limited and capped as a single resistance is, so large values cannot wrap.
            const float n = std::ceil(100.0f * v);
            for (int32_t i = 0; i < 5; ++i)
                c.resistances[i] = AddResistancePoints(cap, c.resistances[i], n);
        }
        break;
    case kExtraPotions:
        if (type == AFFECT_SCALE) c.extraPotionsScale *= v;
        break;
    case kExtraMoney:
        if (type == AFFECT_SCALE) c.extraMoneyScale *= v;
        break;
    case kGravity:
        if (type == AFFECT_SCALE) c.gravityScale *= v;
        break;
    case kCritical:
        AddOrScale(c.criticalBonus, c.criticalScale, type, v);
        break;
    case kScaleFactor:
        if (type == AFFECT_ADD) c.scaleFactor += v;
        if (type == AFFECT_SCALE) c.scaleFactor *= v;
        break;
    case kDefFinisher:
        if (type == AFFECT_SCALE) c.finisherDefScale *= v;
        break;
    case kMomentum:
        AddOrScale(c.momentumBonus, c.momentumScale, type, v);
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
    {
        // A scoped fear can ask for states of its own carrier.
        SAttackInfo probe;
        ClearAttackInfo(probe);
        probe.hVictim = owner ? owner->GetHandle() : 0;
        if (affecter->AppliesTo(&probe, s, o)) setState(StatCache::kStateFear);
        break;
    }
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

void RecomputeStatCache(StatCache* cache)
{
    if (!cache || g_bRecomputing) return;
    CGameEntity* owner = cache->owner;
    if (!OwnerUsable(owner)) return;
    g_bRecomputing = true;
    ResetStatCache(cache, owner);
    float cap = kCapUnknown;
    // One lookup per reference: a pool's Get answers null for a stale handle.
    TAttachedRef at = GetAttachedHead(owner);
    IAttachedPowerup* powerup = at.Get();
    for (int32_t n = 0; n < 128 && powerup; ++n)
    {
        IPowerup* definition = powerup->GetDefinition().Get();
        // Null when the source is not valid; else the source, the target or the owner.
        CGameEntity* e = definition ? GetPowerupSourceEntity(owner, *powerup) : nullptr;
        if (e)
        {
            const bool s = definition->GetShareRadius() > 0.0f;
            const bool o = !powerup->IsSharedCopy();
            CActor* a = AsActor(e);
            // Every affecter is a CAffecter (its pool holds no other class).
            CAffecter* affecter = static_cast<CAffecter*>(definition->GetAffecters().Get());
            for (int32_t m = 0; m < powerup_chain::kMaxWalk && affecter; ++m)
            {
                if (affecter->CAffecter::PassesShareFilter(s, o))
                    ApplyOne(*cache, owner, *powerup, *affecter, e, a, s, o, cap);
                affecter = static_cast<CAffecter*>(affecter->CAffecter::GetNext()->Get());
            }
            const bool invulnerable = cache->defDamageScale == 0.0f || cache->structure >= 2.0f;
            cache->statusFlags = invulnerable ? uint8_t(cache->statusFlags | StatCache::kStatusInvulnerable)
                                              : uint8_t(cache->statusFlags & ~StatCache::kStatusInvulnerable);
            AddTriggerNode(cache, at);
            if (powerup->IsExclusive()) cache->statusFlags |= StatCache::kStatusExclusive;
        }
        at = powerup->GetNextLink();
        powerup = at.Get();
    }
    cache->statusFlags &= uint8_t(~StatCache::kStatusDirty);
    g_bRecomputing = false;
    if (CActor* actor = AsActor(owner)) actor->OnStatsChanged(0);
}
