// The hit pipeline's incoming-damage stage: whether a hit lands, the attacker's own
// stats, the victim's defence chain (absorption, damage scope and defence rating,
// resistances by damage type, blocking), its resistance to the attack's special effects,
// the scaling of fights between AI actors away from the players and energy damage.
#include <algorithm>
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorCombatQueries.h"
#include "actors/ActorHit.h"
#include "ai/IAI.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "characters/DamageTypes.h"
#include "characters/StatSystem.h"
#include "combat/CombatSystem.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"

namespace
{
constexpr uint32_t kAttackTypeProjectile = 5;
// Bits of uDamageType. Bleed and radiation cancel the flat reduction in ApplyDefenceChain, while
// cold, fire and electricity each have a resist byte of their own in kResistGroups.
constexpr uint32_t kDmgBleed = 0x4u, kDmgFire = 0x10000u, kDmgElectricity = 0x20000u, kDmgCold = 0x40000u,
                   kDmgRadiation = 0x8000000u;
constexpr int32_t kCheatInvincible = 1;
// Attribute ids for the affect lookups. Knockback, stun, finisher, popup, trip and pain reflection
// also serve as the notice id handed to ResistNotice.
constexpr int32_t kAffectKnockback = 26;
constexpr int32_t kAffectStunFreeze = 27;
constexpr int32_t kAffectFinisher = 33;
constexpr int32_t kAffectPopup = 34;
constexpr int32_t kAffectTrip = 35;
constexpr int32_t kAffectAbsorbDamage = 38;
constexpr int32_t kAffectAbsorbEnergy = 39;
constexpr int32_t kAffectDamageScope = 42;
constexpr int32_t kAffectReflectPain = 32;
constexpr int32_t kAffectSpendDamage = 63;
constexpr int32_t kAffectDamageCounter = 64;
constexpr int32_t kAffectReflectBlock = 73;
constexpr int32_t kAffectReflectChance = 74;
// Mask of the effects that ResistSpecialEffects may strip. kModKnockPopTrip is a part of it: 0x78
// is 0x38 plus 0x40.
constexpr uint32_t kModSpecialEffects = 0x78u;
constexpr uint32_t kModKnockPopTrip = 0x38u;
constexpr uint32_t kModSupportOnly = 0x400u;
// Skips ApplyDefenceChain alone: damage pools, blocking and the later stages still run on such a
// hit.
constexpr uint32_t kModSkipDefence = 0x4000000u;
constexpr uint32_t kModTouchOfDeath = 0x8000000u;
// Either of these two bits resets the victim's damage scope and defence rating, but resistances
// still count. The B bit also keeps the attacker's vampire affects from running.
constexpr uint32_t kModIgnoreDefenceA = 0x40000000u;
constexpr uint32_t kModIgnoreDefenceB = 0x80000000u;
constexpr uint32_t kModNoAiScaleA = 0x100000u;

// Tells the attacker's player that the target resisted (kept only while the victim is
// its target).
void ResistNotice(CActor* attacker, const CActor* victim, int32_t id)
{
    if (attacker) GetActorCombatQueries().SetPlayerTimingValue(attacker, victim, id, GetGameTime());
}

float DangerRating(const CActor* actor)
{
    // An actor without a record rates 0, so it passes the "below 50" test for kill hits in
    // ResolveIncomingDamage.
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record ? record->m_fDangerRating : 0.0f;
}

float Distance(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The resist byte groups by damage-type bits, in the order they add up.
struct SResistGroup
{
    // A group applies when the attack has at least one of its bits. iByte indexes the stat cache's
    // resistances and iNotice is the id reported to the attacker's player.
    uint32_t uBits;
    int32_t iByte;
    int32_t iNotice;
};
// Groups overlap on purpose of the sum: a fire hit (0x10000) matches both 0xff0000 and kDmgFire,
// so bytes 4 and 7 add up. Byte 5 is absent because it depends on the victim's last damage
// category, not on a bit.
constexpr SResistGroup kResistGroups[] = {
    {0xffu, 0, 15},        {0xf00u, 1, 16},      {0xf000u, 2, 17},
    {0xf000000u, 3, 18},   {0xff0000u, 4, 19},   {kDmgCold, 6, 21},
    {kDmgFire, 7, 22},     {kDmgElectricity, 8, 23},
};
constexpr int32_t kResistLastHitByte = 5;
constexpr int32_t kAffectVampire = 51;
constexpr int32_t kAffectVampireEnergy = 52;
constexpr int32_t kAffectStunVictim = 53;
constexpr uint32_t kSharedStunned = 5;

// The additive range (from 0) and the multiplicative range (from 1) of the actor's affect;
// false when it carries neither. With only the additive one the multiplicative range is 0.
bool AffectRanges(const CActor* actor, int32_t attribute, float (&add)[2], float (&mul)[2])
{
    // The 0 for a missing multiplicative range matters to callers that add both draws. With an
    // additive range of 5 to 10 alone, the vampire heal is 5 to 10 whatever the damage, because
    // the damage share is 0.
    const bool added = SumAffect(actor, attribute, add[0], add[1], nullptr, AFFECT_ADD);
    const bool scaled = SumAffect(actor, attribute, mul[0], mul[1], nullptr, AFFECT_SCALE);
    if (!added) add[0] = add[1] = 0.0f;
    if (!scaled) mul[0] = mul[1] = added ? 0.0f : 1.0f;
    return added || scaled;
}

// The attacker's vampire affects: a share of the damage comes back to it as health
// ("atk_vampire") and as energy ("atk_vampire_energy"), shown as a gain on the HUD.
void ApplyVampire(CActor* attacker, const SAttackInfo& attack, float damage)
{
    float add[2], mul[2];
    bool gained = false;
    if (AffectRanges(attacker, kAffectVampire, add, mul))
    {
        const float share = RandomFloatRange(mul[0], mul[1], true);
        // With a share of 0.1, a flat part of 2 and 50 damage, the heal is 7. An attacker at 96 of
        // 100 health then gains 4, and the number shown is that real gain, negative to mark it as
        // one.
        const float heal = share * damage + RandomFloatRange(add[0], add[1], true);
        const float old = attacker->GetHealth();
        const float now = std::fmin(old + heal, attacker->GetMaxHealth());
        attacker->ShowDamageNumber(attack, -(now - old), 0);
        attacker->SetHealth(now);
        gained = true;
    }
    if (AffectRanges(attacker, kAffectVampireEnergy, add, mul))
    {
        const float share = RandomFloatRange(mul[0], mul[1], true);
        const float gain = share * damage + RandomFloatRange(add[0], add[1], true);
        // The qualified name picks the base class's GetEnergy, whatever CActor itself declares
        // under that name.
        const float old = attacker->CPhysicalEntity::GetEnergy();
        const float now = std::fmin(old + gain, attacker->GetMaxEnergy());
        // The drain bit marks the number as energy. It goes on a copy because
        // ResolveIncomingDamage tests kModDrain on the attack itself right after the vampire step.
        SAttackInfo energy;
        energy.Assign(attack);
        energy.uDamageMods |= kModDrain;
        attacker->ShowDamageNumber(energy, -(now - old), 0);
        attacker->SetEnergy(now);
        gained = true;
    }
    if (gained) RestartPendingRegen(attacker);
}

// The attacker's "atk_stun_victim" stuns the victim for the drawn time, unless a stun of at
// least that long already holds it.
void ApplyStunVictim(CActor* attacker, CActor* victim)
{
    float add[2], mul[2];
    if (!victim->CanBeStunned() || !AffectRanges(attacker, kAffectStunVictim, add, mul)) return;
    // Both draws are times and are added, not multiplied: a multiplicative range of 2 to 3 without
    // an additive one gives a stun of 2 to 3.
    const float scaled = RandomFloatRange(mul[0], mul[1], true);
    const float duration = scaled + RandomFloatRange(add[0], add[1], true);
    if (!(duration > 0.0f)) return;
    const TPowerupRef shared = GetPowerupAllocation().GetSharedPowerup(kSharedStunned);
    if (!shared.IsValid()) return;
    TAttachedRef held;
    // Compares the time left, not the full length: a stun with 3 left blocks a new one of 2, while
    // one with 1 left lets it through to AddPowerup.
    if (FindPowerupByName(victim, "shared_stunned", &held) && held.IsValid() &&
        held.Get()->GetExpiryTime() - GetGameTime() >= duration)
        return;
    uint32_t source = attacker->GetHandle();
    AddPowerup(victim, shared, nullptr, source, 0, true, false, duration);
}
} // namespace

float GetActorAffect(const CActor* actor, int32_t attribute, const SAttackInfo* attack, int32_t type)
{
    // Starts from the neutral value of the kind asked for, so without a powerup system a scale
    // leaves its operand unchanged and an addition adds nothing.
    float value = type == AFFECT_SCALE ? 1.0f : 0.0f;
    if (IPowerupSystem* powerups = GetPowerupSystem())
        powerups->GetAffectValue(actor, attribute, value, attack, type);
    return value;
}

// The points of a damage shield ("spend_damage") absorb the working damage until they run
// out; a damage counter's ("damage_counter") points count the damage down without taking
// any. A pool used up removes its powerup.
static void SpendDamagePoints(CActor* victim, const SAttackInfo& attack, float& working)
{
    // The shield comes first, so the counter counts down by the damage that got past it. One pool
    // of each kind is handled per hit.
    for (const int32_t attribute : {kAffectSpendDamage, kAffectDamageCounter})
    {
        TAttachedRef found;
        if (!FindPowerupMatching(victim, attribute, found, &attack) || !found.IsValid()) continue;
        IAttachedPowerup* pool = found.Get();
        const float points = float(pool->GetAmount());
        if (!(points > 0.0f)) continue;
        const bool shield = attribute == kAffectSpendDamage;
        // Both forms mean that the damage reaches the points, and an exact match uses the pool up.
        // A shield of 30 against 50 lets 20 through; one of 80 keeps 30 and lets nothing through.
        // A counter of 30 against 50 is spent too, but the damage stays 50.
        const bool spent = shield ? working >= points : !(points > working);
        // A pool left with less than a whole point is spent too: kept at 0 it would stay
        // attached (its armour drawn) while it no longer takes anything.
        const float left = spent ? 0.0f : std::trunc(points - working);
        if (shield) working = spent ? working - points : 0.0f;
        // A shield of 10 against 9.5 damage takes it all, and the 0.5 left truncates to 0, so the
        // shield is removed with this hit.
        if (left < 1.0f)
        {
            pool->SetAmount(0.0f);
            RemovePowerup(victim, found);
            continue;
        }
        pool->SetAmount(left);
    }
}

bool HasMatchingPowerup(const CActor* actor, int32_t attribute, const SAttackInfo& attack)
{
    IPowerupSystem* powerups = GetPowerupSystem();
    return powerups && powerups->HasPowerupMatching(actor, attribute, &attack);
}

uint32_t GetDamageReactionClass(uint32_t damageType)
{
    // The reaction class is the flag of the damage type's category.
    return GetDamageCategoryFlag(damageType);
}

float CActor::GetResistFraction(CActor* victim, const SAttackInfo& attack, CActor* attacker)
{
    if (!victim) return 0.0f;
    const StatCache& cache = victim->GetFreshStatCache();
    // Percentages, capped as the stat cache caps them (75 for the hero-team roster, 85
    // for others).
    float sum = 0.0f;
    // The matching bytes are summed before the cap: 20 and 30 give 50 and a fraction of 0.5. Each
    // group with a nonzero byte sends its own notice, even if the cap then cuts its share.
    for (const SResistGroup& group : kResistGroups)
    {
        if (!(attack.uDamageType & group.uBits)) continue;
        const float term = float(cache.resistances[group.iByte]);
        sum += term;
        if (term != 0.0f) ResistNotice(attacker, victim, group.iNotice);
    }
    // An attack of the same category as the victim's stored last one gains the extra byte 5,
    // without a notice. It falls under the same cap as the rest.
    if (int32_t(victim->Extras().m_uLastDamageCategory) == GetDamageCategory(attack.uDamageType))
        sum += float(cache.resistances[kResistLastHitByte]);
    return CapResistance(victim, sum) * 0.01f;
}

// Fights between AI actors far from every player do little or no damage, so that the
// players find the fights still going when they arrive.
void CActor::ScaleAiOnAiDamage(SHitContext& c)
{
    CActor* victim = c.pVictim;
    CActor* attacker = GetActor(c.attack.hAttacker);
    if (!victim || !attacker || !attacker->IsAiControlled() || !victim->IsAiControlled()) return;
    if (GetGameObject().IsVorkanActive()) return;
    const float bias = GetAi().GetAggressionBias();
    // A bias of 0 or more replaces all the distance and health rules below. A negative one leaves
    // the scaling to them.
    if (bias >= 0.0f)
    {
        c.attack.fDamage *= bias;
        return;
    }
    // A fighter on the hero team measures from the hero its player drives.
    auto drivenHero = [](const CActor* fighter) -> CActor*
    {
        const int32_t slot = fighter->GetPlayerIndex();
        return slot >= 0 ? GetActor(GetGame()->GetPlayerHeroName(slot)) : nullptr;
    };
    // Without a hero-team fighter the cap of 0.2 holds, and the nearest living hero driven by a
    // player becomes the reference. With one, the reference is the hero its player drives and the
    // cap rises to 1. If both fighters are on the hero team, the attacker's branch wins.
    CActor* near = victim;
    float cap = 0.2f;
    CActor* reference = nullptr;
    float best = 99999.0f;
    uint32_t heroes[CGame::kPlayers] = {};
    const bool heroFighter = attacker->GetTeam() == kFlagTeamHero || victim->GetTeam() == kFlagTeamHero;
    if (attacker->GetTeam() == kFlagTeamHero)
    {
        near = attacker;
        reference = drivenHero(attacker);
        cap = 1.0f;
    }
    else if (victim->GetTeam() == kFlagTeamHero)
    {
        reference = drivenHero(victim);
        cap = 1.0f;
        // This halving comes before the early return below, so it stays even when no distance
        // scaling follows.
        c.attack.fDamage *= 0.5f;
    }
    // A count of 0 skips the search, so a hero-team fighter's reference is not replaced by a
    // nearer hero.
    const int32_t count = heroFighter ? 0 : GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero || !hero->IsAlive() || hero->IsAiControlled()) continue;
        const float d = std::fmin(Distance(hero->GetOrigin(), victim->GetOrigin()),
                                  Distance(hero->GetOrigin(), attacker->GetOrigin()));
        if (d < best)
        {
            best = d;
            reference = hero;
        }
    }
    // Damage passes on unscaled when there is no reference, when the reference is itself the
    // victim or the hero-team attacker, or when the measured fighter's danger rating is within 1
    // of 255.
    if (!reference || reference == victim || reference == near || std::fabs(DangerRating(near) - 255.0f) <= 1.0f)
        return;
    // Measured again because the hero-team branches set a reference without a distance.
    const float d = std::fmin(Distance(reference->GetOrigin(), victim->GetOrigin()),
                              Distance(reference->GetOrigin(), attacker->GetOrigin()));
    // The factor falls from 1 at 48 units to 0 at 240, as 0.0052083335 is 1/192. At 144 it is 0.5,
    // which a hero-team fight keeps and other fights cap to 0.2. Up to 48 units neither falloff
    // nor cap applies.
    if (d > 240.0f)
    {
        c.attack.fDamage = 0.0f;
        c.attack.uDamageLevel = 0;
    }
    else if (d > 48.0f)
        c.attack.fDamage *= std::fmin(1.0f - (d - 48.0f) * 0.0052083335f, cap);
    if (c.attack.fDamage <= 0.0f) return;
    // A weakened victim takes less: at 30% health m is 0.6 and the damage is multiplied by 0.4. At
    // half health or more m stays 1, unless the danger rating lowers it, and the damage is left
    // alone.
    float m = 1.0f;
    const float h = victim->GetMaxHealth() > 0.0f ? victim->GetHealth() / victim->GetMaxHealth() : 1.0f;
    if (h < 0.5f) m = 2.0f * h;
    const float s = DangerRating(victim);
    // The brain's danger rating is weighed against the record's. The test against 10 also keeps
    // the division away from zero.
    if (s > 10.0f) m = m * GetAi().GetBrainDangerRating(victim->GetBrain()) / s;
    if (m < 0.2f)
    {
        c.attack.fDamage = 0.0f;
        c.attack.uDamageLevel = 0;
    }
    else if (m < 1.0f)
        c.attack.fDamage *= m - 0.2f;
}

// The victim's absorption, damage scope, defence rating and resistances; the working
// damage after them.
float CActor::ApplyDefenceChain(SHitContext& c, float working)
{
    CActor* victim = c.pVictim;
    SAttackInfo& a = c.attack;
    // The attack's damage stays fixed here while working changes, so the instant-kill tests below
    // can compare it exactly with the constant ResolveIncomingDamage assigned.
    const float damage = a.fDamage;
    const float absorb = GetActorAffect(victim, kAffectAbsorbDamage, &a, AFFECT_ADD);
    // The heal is the absorbed share plus 1, limited to the missing health: 0.5 of 40 gives 21, or
    // 10 if 10 are missing. Working is cleared even if the victim is at full health.
    if (absorb > 0.0f)
    {
        const float heal = std::fmin(victim->GetMaxHealth() - victim->GetHealth(), absorb * working + 1.0f);
        if (heal > 0.0f && victim->IsAlive())
        {
            victim->SetHealth(victim->GetHealth() + heal);
            if (c.pAttackerActor) ShowDamageNumber(victim, a, -heal, 0);
        }
        working = 0.0f;
    }
    const float absorbEnergy = GetActorAffect(victim, kAffectAbsorbEnergy, &a, AFFECT_ADD);
    // Unlike health absorption, this leaves the working damage alone. It runs on what that step
    // left, so after a cleared hit the gain is at most 1.
    if (absorbEnergy > 0.0f)
    {
        const float gain =
            std::fmin(victim->GetMaxEnergy() - victim->GetEnergy(), absorbEnergy * working + 1.0f);
        if (gain > 0.0f)
        {
            victim->SetEnergy(victim->GetEnergy() + gain);
            // The gain shows as an energy number (the alternate kind) on the victim.
            SAttackInfo shown = a;
            shown.uDamageMods = (shown.uDamageMods | kModDrain) & ~uint32_t(kModCritical);
            victim->ShowDamageNumber(shown, -gain, 0);
        }
    }
    float add = GetActorAffect(victim, kAffectDamageScope, &a, AFFECT_ADD) +
                GetCombatSystem().GetDefenseRating(victim, nullptr, &a, false);
    // Bleed and radiation ignore the flat reduction, while the scale and the resistances still
    // apply.
    if (a.uDamageType & (kDmgBleed | kDmgRadiation)) add = 0.0f;
    float mul = GetActorAffect(victim, kAffectDamageScope, &a, AFFECT_SCALE);
    bool reduce = true;
    if (a.uDamageMods & (kModIgnoreDefenceA | kModIgnoreDefenceB))
    {
        mul = 1.0f;
        add = 0.0f;
    }
    else
    {
        mul *= victim->GetFreshStatCache().defDamageScale;
        // A scale of 0 is immunity: it keeps an instant kill from restoring its full damage in the
        // next test.
        reduce = mul > 0.0f;
    }
    // Instant kills and touch of death on a vulnerable victim go back to the attack's full damage.
    // Otherwise the flat part comes off first and the scale follows: 50 less 10, times 0.8, is 32.
    // The floor of 1 applies before the scale, so armour alone cannot cancel a hit but a scale of
    // 0 can.
    if ((reduce && damage == kInstantKillDamage) ||
        (victim->IsTouchOfDeathVulnerable() && (a.uDamageMods & kModTouchOfDeath)))
    {
        mul = 1.0f;
        add = 0.0f;
        working = damage;
    }
    else
        working = std::fmax(working - add, 1.0f) * mul;
    // Resistance comes last and works on the reduced damage: 32 at 0.25 becomes 24. An instant
    // kill ignores it and returns before the reaction class is set.
    const float r = GetResistFraction(victim, a, c.pAttackerActor);
    if (r > 0.0f)
    {
        if (damage == kInstantKillDamage) return working;
        working -= working * r;
    }
    // The reaction class changes when some defence took part. A resistance above 0.7 also strips
    // the special-effect bits and bit 0x80, and a scale of 0 clears the victim's event tag.
    if (damage != kInstantKillDamage && (add > 0.0f || mul < 1.0f || r > 0.0f))
    {
        c.uReactionClass = GetDamageReactionClass(a.uDamageType);
        if (r > 0.7f) a.uDamageMods &= ~0xf8u;
        if (mul == 0.0f) a.uVictimEventTag = 0;
    }
    return working;
}

// Which of the attack's special effects the victim resists.
void CActor::ResistSpecialEffects(SHitContext& c)
{
    CActor* victim = c.pVictim;
    CActor* attacker = c.pAttackerActor;
    SAttackInfo& a = c.attack;
    // Sets the flag and sends the notice, but leaves the attack's bits in place for the tests
    // below.
    if ((a.uDamageMods & kModKnockPopTrip) && attacker && !victim->CanBeKnockedBack())
    {
        ResistNotice(attacker, victim, kAffectKnockback);
        c.uFlagsB |= SHitContext::kKnockbackResisted;
    }
    if (!(a.uDamageMods & kModSpecialEffects)) return;
    struct SEffect
    {
        uint32_t uMod;
        int32_t iAffect;
        uint8_t* pFlags;
        uint8_t uBit;
    };
    // The order is a priority: the first effect the attack carries is the one whose flag and
    // affect are used. The four masks must together cover kModSpecialEffects, since first is
    // dereferenced below without a null test.
    const SEffect effects[] = {
        {kModPopup, kAffectPopup, &c.uFlagsA, SHitContext::kPopupResisted},
        {kModTrip, kAffectTrip, &c.uFlagsA, SHitContext::kTripResisted},
        {kModStun, kAffectStunFreeze, &c.uFlagsA, SHitContext::kStunResisted},
        {kModAutoKnockback, kAffectKnockback, &c.uFlagsB, SHitContext::kKnockbackResisted},
    };
    const SEffect* first = nullptr;
    for (const SEffect& effect : effects)
        if (a.uDamageMods & effect.uMod)
        {
            first = &effect;
            break;
        }
    // One roll decides for all the effects. finisherDefScale is the chance that they get through:
    // at 0.3, a roll of 0.3 or more strips them all, though the flag set is that of the first one.
    // Below it, a matching powerup strips just the first effect.
    const float roll = RandomFloatRange(0.0f, 1.0f, true);
    if (roll >= victim->GetFreshStatCache().finisherDefScale)
    {
        *first->pFlags |= first->uBit;
        a.uDamageMods &= ~kModSpecialEffects;
        ResistNotice(attacker, victim, kAffectFinisher);
    }
    else if (HasMatchingPowerup(victim, first->iAffect, a))
    {
        *first->pFlags |= first->uBit;
        a.uDamageMods &= ~first->uMod;
        ResistNotice(attacker, victim, first->iAffect);
    }
}

// Returns false when the hit does not land; c.fDamage is then not written, though the attack may
// already be changed. The order matters: attacker's stats, victim's defence, pools, block, special
// effects, AI scaling, vampire, drain and boss scale each work on what the former left.
bool CActor::ResolveIncomingDamage(SHitContext& c)
{
    CActor* victim = c.pVictim;
    SAttackInfo& a = c.attack;
    CActor* attacker = c.pAttackerActor;
    if (a.bZeroDamage) a.fDamage = 0.0f;
    if (!victim || !victim->CanBeHitBy(a)) return false;
    if (a.uDamageMods & kModNoActors) return false;
    if (GetMultiplayer().GetActivePlayerCount() > 1 && a.iAttackType == kAttackTypeProjectile) a.fDamage *= 0.5f;
    // Hits marked bCounter, such as the reflected copy made below, do not get the attacker's stats
    // and affecters applied.
    if (attacker && !a.bCounter)
    {
        ComputeAttackDamage(a, attacker, a.fDamage, a.fDamage, true, a.bSilent != 0);
        if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->ApplyAttackAffecters(attacker, &a, nullptr, false);
    }
    // A teleport sequence's repeated hit on one victim does half damage.
    if (IsRepeatedTeleportHit(victim, attacker, a)) a.fDamage *= 0.5f;
    // Lands only on a victim resting on a live support entity.
    if ((a.uDamageMods & kModSupportOnly) && !GetEntity(victim->GetSupport())) return false;
    if (!a.bAllowSelf && attacker == victim) return false;
    // The kill works on a victim that is not a default target and rates below 50. For others the
    // bit is cleared, so the later kModKill test treats the hit as an ordinary one.
    if ((a.uDamageMods & kModKill) && !GetActorCombatQueries().IsDefaultTarget(victim) &&
        DangerRating(victim) < 50.0f)
    {
        c.uFlagsA &= uint8_t(~SHitContext::kFeedback);
        a.fDamage = kInstantKillDamage;
    }
    else
        a.uDamageMods &= ~uint32_t(kModKill);

    // The reduced damage is kept apart until it is stored back below, because a block's reflection
    // is computed from the attack's damage before the victim's defence.
    float working = a.fDamage;
    if (!(a.uDamageMods & kModSkipDefence)) working = ApplyDefenceChain(c, working);
    if (victim->GetFreshStatCache().statusFlags & StatCache::kStatusSlowImmune)
        a.uDamageMods &= ~uint32_t(kModImmobilize);
    // Runs before the block test, so a hit that is then blocked still uses up points.
    SpendDamagePoints(victim, a, working);
    // The block animation plays for unblockable hits too, but they keep their damage and effects.
    if (victim->TestState(kSBlocking))
    {
        victim->PlayAnimById(38, 1, 1.0f, 0.0f, false);
        if (!(a.uDamageMods & kModUnblockable))
        {
            a.uDamageMods &= ~0x1078u;
            working = 0.0f;
        }
        // The bCounter test stops two blocking actors from reflecting one hit back and forth
        // without end.
        if (!a.bCounter && attacker && HasMatchingPowerup(victim, kAffectReflectBlock, a))
        {
            const float chance = GetActorAffect(victim, kAffectReflectChance, &a, AFFECT_SCALE);
            if (RandomFloatRange(0.0f, 1.0f, true) <= chance)
            {
                SAttackInfo copy;
                copy.Assign(a);
                copy.bCounter = 1;
                // With a scale of 0.5 and an addition of 5, an attack of 40 sends back 25.
                // Attacker and victim swap places in the copy, which carries no knockback.
                copy.fDamage = a.fDamage * GetActorAffect(victim, kAffectReflectBlock, &a, AFFECT_SCALE) +
                               GetActorAffect(victim, kAffectReflectBlock, &a, AFFECT_ADD);
                copy.hAttacker = victim->GetHandle();
                copy.hVictim = attacker->GetHandle();
                copy.uDamageMods &= ~0x10f8u;
                copy.sKnockback = 0;
                copy.hExtraName = 0;
                GetCombatSystem().HitVictim(victim, attacker, copy, true);
            }
        }
    }
    // Comes after the defence chain, so it cancels even an instant kill. The cheat below spares
    // the hero side, except from hits with bBaseFlagB.
    if (a.uDamageMods & kModNoDamage) working = 0.0f;
    if (GetCheats().IsCheatOn(kCheatInvincible, true) && victim->IsHeroSide() && !a.bBaseFlagB) working = 0.0f;
    a.fDamage = working;

    // The knockback moves from the attack to the context: 20 less 5, times 0.5, is 7.5 and
    // truncates to 7. A scale of 0 or less counts as resisted.
    const int16_t k = a.sKnockback;
    a.sKnockback = 0;
    const float kAdd = GetActorAffect(victim, kAffectKnockback, &a, AFFECT_ADD);
    const float kMul = GetActorAffect(victim, kAffectKnockback, &a, AFFECT_SCALE);
    c.sKnockback = int16_t(std::trunc((float(k) - kAdd) * kMul));
    if (attacker && kMul <= 0.0f) ResistNotice(attacker, victim, kAffectKnockback);
    if (attacker && HasMatchingPowerup(victim, kAffectReflectPain, a))
    {
        ResistNotice(attacker, victim, kAffectReflectPain);
        attacker->EnterPainReaction(attacker->GetCurrentNode(), a);
    }
    ResistSpecialEffects(c);
    if (!(a.uDamageMods & (kModNoAiScaleA | kModKill))) ScaleAiOnAiDamage(c);
    // Placed after the AI scaling, so the share comes from the scaled damage, and before the
    // drain, which sets it to 0. An instant kill is left out because its value is a marker, not an
    // amount.
    if (attacker && attacker->IsAlive() && !(a.uDamageMods & kModIgnoreDefenceB) &&
        a.fDamage != kInstantKillDamage)
        ApplyVampire(attacker, a, a.fDamage);
    if (attacker) ApplyStunVictim(attacker, victim);
    // A drain takes energy in place of health: with 30 drained from a victim holding 20, its
    // energy ends at 0. The zeroed damage also keeps the energyDrain step below from running.
    if (a.uDamageMods & kModDrain)
    {
        const float drained = a.fDamage;
        a.fDamage = 0.0f;
        victim->SetEnergy(std::clamp(victim->GetEnergy() - drained, 0.0f, victim->GetMaxEnergy()));
        const float reserve = victim->Extras().m_fEnergyReserve;
        victim->SetEnergyReserve(std::clamp(reserve - drained, 0.0f, reserve));
        // The attacker's share is limited by its own maximum energy. The inner max keeps the upper
        // bound at 0 or more, as std::clamp requires.
        if (attacker) attacker->AddEnergyReserve(std::clamp(drained, 0.0f, std::max(attacker->GetMaxEnergy(), 0.0f)), 0);
    }
    const float drainRate = victim->GetFreshStatCache().energyDrain;
    // This energy loss comes on top of the health damage: a rate of 0.25 on 40 damage costs 10
    // energy and leaves the 40 unchanged.
    if (a.fDamage > 0.0f && drainRate > 0.0f)
    {
        const float drain = drainRate * a.fDamage;
        victim->SetEnergy(std::clamp(victim->GetEnergy() - drain, 0.0f, victim->GetMaxEnergy()));
        const float reserve = victim->Extras().m_fEnergyReserve;
        victim->SetEnergyReserve(std::clamp(reserve - drain, 0.0f, reserve));
    }
    // A course boss scales its damage.
    if (attacker && attacker->GetStatRecord() &&
        GetSimulator().IsCourseBoss(attacker->GetStatRecord()->m_name.c_str()))
        a.fDamage = std::min(a.fDamage * GetSimulator().GetBossDamageScale(), 1000000.0f);
    // Tested after ResistSpecialEffects, so a finisher whose effects were all stripped is not
    // counted.
    if ((a.uDamageMods & kModSpecialEffects) && attacker && attacker->GetStatRecord())
    {
        SCombatNodeRef ref;
        ref.node = handle_str<3>::FromValue(a.hNodeName);
        ref.style = handle_str<3>::FromValue(a.hStyleName);
        const CCombatNode* node = CCombatSystem::FindNodeByRef(ref);
        if (node && node->IsFinisher()) GetStatSystem().OnFinishingMove(attacker, attacker->GetPlayerIndex());
    }
    c.fDamage = a.fDamage;
    return true;
}
