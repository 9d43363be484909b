// Hit resolution and damage: one attack against one victim (touch of death, dodge,
// immunity, counter, critical, knockback, retargeting), the attacker-side damage roll and
// the defender's rating. Every draw comes from the synchronised stream in a fixed order.
#include <cmath>

#include "actors/Actor.h"
#include "app/Cheats.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/Surfaces.h"
#include "core/Random.h"
#include "core/data/Strings.h"
#include "core/data/Values.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "ui/hud/Hud.h"

using namespace combat;

namespace
{
constexpr int32_t kCheatTouchOfDeath = 3;
constexpr int32_t kTimingNoCritical = 29;
constexpr int32_t kEffectCritical = 5;
constexpr uint16_t kTextDodge = 169;
constexpr float kRetargetRange = 480.0f;
constexpr float kMaxDamage = 1000000.0f;
// Bits taken off a reflected attack, so a counter returns damage without throwing, tripping,
// stunning or holding the one it strikes.
constexpr uint32_t kCounterDroppedMods =
    kModAutoKnockback | kModPopup | kModTrip | kModStun | kModImmobilize | 0x1000u;
constexpr uint32_t kModTouchOfDeath = 0x8000000u;

const StatCache& StatsOf(const CPhysicalEntity* actor)
{
    // One shared default-made cache stands in for a missing actor, so callers can read stats
    // without a null test. It must stay constant, since every such caller sees the same object.
    static const StatCache s_none;
    return actor ? Stats(actor) : s_none;
}

float Distance(const CEntity* a, const CEntity* b)
{
    const SVec3& p = a->GetOrigin();
    const SVec3& q = b->GetOrigin();
    return std::sqrt(LengthSquared({p.x - q.x, p.y - q.y, p.z - q.z}));
}

// The horizontal part of the normal, normalised; up when it is too short or too long.
SVec3 FacingOfNormal(const SVec3& normal)
{
    const SVec3 flat = {normal.x, normal.y, 0.0f};
    const float length = std::sqrt(LengthSquared(flat));
    // The test is written as a negated range so that a NaN length also falls through to up. The
    // lower bound keeps the division below away from zero: (0, 0, 1) gives up, while (0.6, 0, 0.8)
    // has length 0.6 and gives (1, 0, 0).
    if (!(length >= 0.01f && length <= 1.0f)) return {0.0f, 0.0f, 1.0f};
    return {flat.x / length, flat.y / length, 0.0f};
}
} // namespace

// Works on the caller's attack in place: the victim, modifiers, damage and knockback written here
// are visible after the call. Fighters go through ResolveHit and the critical roll first; other
// physical victims go straight to ReceiveDamage. The result is true for a victim that is no
// fighter, even a null one.
bool CCombatSystem::HitVictim(CEntity* attacker, CEntity* victim, SAttackInfo& attack, bool react)
{
    CPhysicalEntity* victimActor = AsFighter(victim);
    CPhysicalEntity* victimPhys = AsPhysical(victim);
    const bool touchOfDeath = GetCheats().IsCheatOn(kCheatTouchOfDeath, false);
    attack.hVictim = victim ? victim->GetHandle() : 0;

    // Touch of death comes first, so for attack types 1 to 3 from the player side the
    // damage-ignoring test is skipped altogether.
    if (victimActor && IsPlayerSide(attacker) && touchOfDeath && attack.iAttackType >= 1 &&
        attack.iAttackType <= 3)
        ApplyTouchOfDeath(attack, victim);
    else if (victimPhys && victimPhys->IgnoresDamage())
        attack.bNoDamage = 1;

    // Raised once hVictim and the touch of death changes are in place, but before the repeat test
    // below, so it also fires for an attack that is then refused.
    RaiseTrigger(attacker, 3, attack.hVictim, &attack);

    bool hit = true;
    CPhysicalEntity* attackerActor = AsFighter(attacker);
    if (victimActor)
    {
        // An attack whose id is the victim's last one stops here, before any log entry, random
        // draw or damage. Id 0 opts out of the test.
        if (attack.iAttackId != 0 && attack.iAttackId == victimActor->GetLastAttackId()) return false;
        m_log.OnAttack(attacker ? attacker->GetHandle() : 0, attack.hVictim, attack.fDamage);
        hit = ResolveHit(attacker, victim, attack) == kHitLands;

        // An attacker that already has a valid target switches to this victim when close enough,
        // even if the attack was dodged. One without a target is left as it is.
        if (attackerActor && attackerActor != victimActor && IsFighterAlive(victimActor) &&
            !Actors().IsInvisible(victimActor))
        {
            const uint32_t target = Actors().GetTarget(attackerActor);
            if (target && IsEntityHandleValid(target) &&
                Distance(attackerActor, victimActor) < kRetargetRange)
                Actors().SetTarget(attackerActor, attack.hVictim);
        }

        if (!hit)
            attack.bNoDamage = 1;
        else
        {
            // RollCritical must stay on the left of the test: it takes its draw even when the
            // damage is zero, and swapping the operands would shift the synchronised stream.
            if (RollCritical(attacker, victim, attack) && attack.fDamage > 0.0f)
            {
                attack.uDamageMods |= kModCritical;
                if (RandomFloat(true) < 0.25f) attack.uDamageMods |= kModAutoKnockback;
                const uint8_t threshold = Actors().GetDamageLevelThreshold(victimActor);
                // A critical lifts a level below the victim's threshold to one above it: threshold
                // 2 and level 1 give 3. A level already at or over the threshold is kept.
                if (attack.uDamageLevel < threshold)
                    attack.uDamageLevel = static_cast<uint8_t>(threshold + 1);
                attack.fDamage *= 2.0f;
            }
            // Only a weak knockback that is not yet automatic gets this second chance, so the
            // number of draws depends on the critical branch above.
            if (!(attack.uDamageMods & kModAutoKnockback) &&
                static_cast<float>(attack.sKnockback) < GetValues().GetByIndex(4, nullptr))
            {
                const float chance = Affect(attacker, kAttrAtkKnockbackChance, &attack, AFFECT_ADD);
                if (RandomFloat(true) < chance) attack.uDamageMods |= kModAutoKnockback;
            }
            // The hit point moves to the victim's centre before the critical effect is built, so
            // that effect plays there too.
            if (attack.uDamageMods & kModStun) victimActor->GetCenter(attack.vHitPoint);
        }
        // Tests the bit and not the roll, so an attack that arrives already marked critical shows
        // the effect as well.
        if (attack.uDamageMods & kModCritical)
        {
            SFxPlayParams request = MakeFxRequest(m_auEffects[kEffectCritical], attack.vHitPoint,
                                               FacingOfNormal(attack.vHitNormal), attack.uFxLevel);
            request.m_uFirstEntity = attacker ? attacker->GetHandle() : 0;
            if (request.m_uTemplateId) GetFxManager()->PlayEffect(request);
        }
    }

    if (victimPhys)
    {
        SAttackInfo copy;
        copy.Assign(attack);
        const float before = victimPhys->GetHealth();
        // Reached after a dodge or an immune result too; bNoDamage, set above, then turns the
        // reaction off.
        victimPhys->ReceiveDamage(copy, react && !attack.bNoDamage, true, true);
        // Comparing health shows whether damage really went through. A player's attacker then
        // targets the victim, unless the victim lacks the lockable flag and the attacker already
        // targets a fighter.
        if (victimPhys->GetHealth() < before && attackerActor && Actors().IsPlayerControlled(attackerActor))
        {
            const bool keepsTarget = !victimPhys->TestFlag(kFlagTargetLockable) &&
                                     FighterOf(Actors().GetTarget(attackerActor)) != nullptr;
            if (!keepsTarget && Actors().IsTargetable(victimPhys))
                Actors().SetTarget(attackerActor, victimPhys->GetHandle());
        }
    }
    return hit;
}

int32_t CCombatSystem::ResolveHit(CEntity* attacker, CEntity* victim, SAttackInfo& attack)
{
    ++GetCombatCounts().m_uHitsResolved;
    CPhysicalEntity* actor = AsFighter(victim);
    if (!actor) return kHitLands;
    const float chance = Affect(victim, kAttrDefDodge, &attack, AFFECT_ADD) *
                         Affect(victim, kAttrDefDodge, &attack, AFFECT_SCALE);
    // Drawn before the dodge conditions are looked at, so an unblockable or harmless attack uses
    // up one draw just the same.
    const float roll = RandomFloat(true);
    const bool dodged = attack.fDamage > 0.0f && roll <= chance && attack.iAttackType != 0 &&
                        !(attack.uDamageMods & kModUnblockable);
    int32_t outcome = kHitLands;
    if (!dodged)
    {
        // Asked before invulnerability, so a touch of death lands on an invulnerable actor that
        // admits it.
        if ((attack.uDamageMods & kModTouchOfDeath) && Actors().AdmitsTouchOfDeath(actor))
            outcome = kHitLands;
        else if (!actor->IsInvulnerable() && Actors().CanBeHitBy(actor, AsFighter(attacker), attack))
            outcome = kHitLands;
        else
        {
            outcome = kHitNotHurt;
            // Integer division drops the remainder: 100 becomes 20, and 4 becomes 0.
            attack.sKnockback = static_cast<int16_t>(attack.sKnockback / 5);
        }
    }
    else
    {
        outcome = kHitDodged;
        // A counter is never countered itself, which keeps the nested HitVictim call from bouncing
        // between two reflecting fighters.
        if (!attack.bCounter && attacker &&
            GetPowerupSystem()->HasPowerupMatching(actor, kAttrReflectDodgeDamage, &attack))
        {
            const float counterChance = Affect(victim, kAttrReflectChance, &attack, AFFECT_SCALE);
            if (RandomFloat(true) <= counterChance)
            {
                SAttackInfo counter;
                counter.Assign(attack);
                counter.hAttacker = actor->GetHandle();
                counter.hVictim = attacker->GetHandle();
                counter.bCounter = 1;
                // Scaled first, then the flat part added: 40 damage with scale 0.5 and bonus 5
                // returns 25. It has to be worked out before the dodge zeroes the attack's damage
                // below.
                counter.fDamage =
                    attack.fDamage * Affect(victim, kAttrReflectDodgeDamage, &attack, AFFECT_SCALE) +
                    Affect(victim, kAttrReflectDodgeDamage, &attack, AFFECT_ADD);
                counter.uDamageMods = attack.uDamageMods & ~kCounterDroppedMods;
                counter.sKnockback = 0;
                counter.hExtraName = 0;
                // The roles swap: the dodger is now the attacker. This whole nested hit, draws
                // included, finishes before the outer dodge is logged.
                GetCombatSystem().HitVictim(victim, attacker, counter, true);
            }
        }
        SVec3 centre;
        actor->GetCenter(centre);
        const float at[3] = {centre.x, centre.y, centre.z + 30.0f};
        const float colour[3] = {0.9f, 0.9f, 0.9f};
        GetHud().AddScorePopup(GetStrings().Get(kTextDodge), at, colour, 0.5f, false);
        attack.fDamage = 0.0f;
        attack.sKnockback = 0;
    }
    m_log.OnOutcome(outcome);
    // The logged figure is the damage before HitVictim doubles it for a critical.
    if (outcome == kHitLands && attack.fDamage > 0.0f) m_log.OnDamage(attack.fDamage);
    return outcome;
}

// The chance is the sum of the bonuses times the product of the scales: (0.01 + 0.04) * 2 gives
// 0.1. Victims on the player side, and those that ignore damage, return early without a draw.
bool CCombatSystem::RollCritical(CEntity* attacker, CEntity* victim, const SAttackInfo& attack)
{
    CPhysicalEntity* victimPhys = AsPhysical(victim);
    if (!victimPhys || victimPhys->IgnoresDamage() || IsPlayerSide(victim)) return false;
    CPhysicalEntity* attackerActor = AsFighter(attacker);
    const StatCache& stats = StatsOf(attackerActor);
    float sum = Affect(attacker, kAttrAtkCritical, &attack, AFFECT_ADD) + stats.criticalBonus + 0.01f;
    float mul = Affect(attacker, kAttrAtkCritical, &attack, AFFECT_SCALE) * stats.criticalScale;
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = GetGameObject().GetHeroes(heroes, -1);
    // Each hero's leadership value is added, whoever the attacker is.
    for (int32_t i = 0; i < count; ++i)
        if (CPhysicalEntity* hero = FighterOf(heroes[i]))
            sum += Actors().GetSpecialValue(hero, kSpecialLeadershipCritical, nullptr);
    mul *= StatsOf(AsFighter(victim)).criticalDefScale;
    // A scale of zero from either side rules criticals out. No draw is taken, and the timing value
    // is set only when the attacker is targeting this victim.
    if (mul <= 0.0f)
    {
        if (attackerActor && Actors().GetTarget(attackerActor) == victimPhys->GetHandle())
            Actors().SetPlayerTimingValue(attackerActor, victimPhys, kTimingNoCritical, GetGameTime());
        return false;
    }
    float chance = sum * mul;
    if (GetGameObject().IsStateFlag3() && attacker && attacker->GetTeam() == kFlagTeamHero) chance *= 2.0f;
    return RandomFloat(true) < chance;
}

void CCombatSystem::ApplyTouchOfDeath(SAttackInfo& attack, CEntity* victim)
{
    CPhysicalEntity* actor = AsFighter(victim);
    if (!actor) return;
    // A default target loses a tenth of its maximum health instead of dying: 500 gives 50 damage.
    if (Actors().IsDefaultTarget(actor))
    {
        attack.fDamage = 0.1f * actor->GetMaxHealth();
        attack.uDamageMods |= kModUnblockable;
        return;
    }
    attack.uDamageMods |= kModTouchOfDeath | kModKill | kModUnblockable;
    attack.fDamage = kMaxDamage;
}

uint8_t CCombatSystem::ApplyAttackerStats(CEntity* attacker, const SAttackInfo& attack)
{
    const StatCache& stats = StatsOf(AsFighter(attacker));
    const int32_t level = static_cast<int32_t>(stats.mightStructure) + attack.uDamageLevel +
                          static_cast<int32_t>(stats.damageLevel);
    // The result stops at 1: a sum of 3 returns 1, a sum of 0 returns 0. The attack itself is not
    // changed.
    return static_cast<uint8_t>(level >= 2 ? 1 : level);
}

float CCombatSystem::GetZeroRating(int32_t* out)
{
    if (out) *out = 0;
    return 0.0f;
}

float CCombatSystem::GetCombatRating(const SCharacterRecord* record, CActor* actor, int32_t, int32_t)
{
    if (!record) return 0.0f;
    int32_t attributes = 0;
    for (int32_t i = 0; i < 3; ++i)
        attributes += record->GetAttributeTotal(i, actor, true, nullptr);
    // Level 10, attributes totalling 45 and a defence rating of 20 give 10 + 4.5 + 2 = 16.5.
    // Without an actor the defence part is left out.
    float rating = float(record->GetEffectiveLevel()) + float(attributes) * 0.1f;
    if (actor) rating += GetDefenseRating(actor, nullptr, nullptr, false) * 0.1f;
    return rating;
}

float CCombatSystem::GetDefenseRatingOf(const void*, CEntity* defender, int32_t* out, bool alternative)
{
    return GetDefenseRating(defender, out, nullptr, alternative);
}

// The alternative flag chooses only what is written to out, cut to a whole number; the returned
// and logged value is the main rating either way. Both ratings are 0 for a defender that is no
// fighter.
float CCombatSystem::GetDefenseRating(CEntity* defender, int32_t* out, const SAttackInfo* attack,
                                      bool alternative)
{
    float main = 0.0f, alt = 0.0f;
    if (CPhysicalEntity* actor = AsFighter(defender))
    {
        const StatCache& stats = Stats(actor);
        main = std::fmax(
            0.0f, (Affect(defender, kAttrDefDefenseRating, attack, AFFECT_ADD) + stats.defDamageBonus) *
                      stats.defenseRatingScale);
        alt = std::fmax(0.0f, stats.defDamageBonusNonStd * stats.defenseRatingScaleNonStd);
    }
    if (out) *out = static_cast<int32_t>(alternative ? alt : main);
    m_log.OnDefenseRating(main);
    return main;
}

// The order of steps decides the result: attacker bonuses on the range, the roll, difficulty or
// character scaling, the actor's multiplier, then the damage effects and the cap. The result is
// both returned and stored in the attack.
float ComputeAttackDamage(SAttackInfo& attack, CEntity* attacker, float minimum, float maximum, bool useMean,
                          bool skipAttackerStats)
{
    const bool mental = (attack.uDamageType & 0xf00u) != 0;
    CPhysicalEntity* actor = AsFighter(attacker);
    const StatCache& stats = StatsOf(actor);
    if (!skipAttackerStats)
    {
        minimum += stats.minDamageBonus;
        maximum += stats.maxDamageBonus;
        // Keeps the range ordered and not negative after penalties: -3 to -5 becomes 0 to 0.
        if (minimum < 0.0f) minimum = 0.0f;
        if (maximum < minimum) maximum = minimum;
    }
    float d = useMean ? (minimum + maximum) * 0.5f : RandomFloatRange(minimum, maximum, true);
    if (attack.uDamageScale == 2)
    {
        if (GetGame()->GetDifficulty() < 1) d *= 0.5f;
    }
    else if (attack.uDamageScale == 1)
    {
        if (actor && Actors().HasCharacterStats(actor))
        {
            float f = 1.0f;
            if (Actors().GetCharacterKind(actor) == kFlagTeamHero)
                f = mental ? 1.0f + 0.01f * Actors().GetAttributeTotal(actor, 2)
                           : 1.0f + 0.2f * Actors().GetAttributeTotal(actor, 0) +
                                 0.1f * Actors().GetEffectiveLevel(actor);
            // The gain is rounded up, not the total: 10.5 at factor 1.25 gains 2.625, taken as 3,
            // and gives 13.5.
            d = d + std::ceil(d * f - d);
        }
        else
        {
            float high = 0.0f;
            const float low = actor ? Actors().GetSpecialValue(actor, kSpecialMeleeDamageLow, &high) : 0.0f;
            // The special melee range replaces the first roll only when its top exceeds it. This
            // draws again, even when the mean was asked for.
            if (high > d) d = RandomFloatRange(low, high, true);
        }
    }
    if (actor) d *= Actors().GetDamageMultiplier(actor);
    // The flat bonus is added after scaling, and damage of zero stays zero instead of being raised
    // by it.
    if (!skipAttackerStats && d > 0.0f)
        d = d * Affect(attacker, kAttrAtkDamage, &attack, AFFECT_SCALE) +
            Affect(attacker, kAttrAtkDamage, &attack, AFFECT_ADD);
    attack.fDamage = std::fmin(d, kMaxDamage);
    return attack.fDamage;
}

float RollInRange(int16_t a, int16_t b, bool useMean)
{
    const float lo = static_cast<float>(a), hi = static_cast<float>(b);
    // The mean takes no draw from the stream: 5 and 8 give 6.5.
    return useMean ? (lo + hi) * 0.5f : RandomFloatRange(lo, hi, true);
}
