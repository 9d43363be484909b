// Affect sums: attributes that depend on the attack at hand, summed straight from the
// affecters of the entity's attached powerups and filtered by each affecter's scope, the
// draw between their bounds, the chance roll, the range and knockback adjustment of an
// attack and the search for a powerup with an affecter of an attribute.
#include <cmath>

#include "combat/AttackInfo.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "entities/GameEntity.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupScope.h"

namespace
{
// Attribute queries first test the entity's affect bit set, which rules out most work cheaply, and
// then walk the attached powerups and their affecters through ForEachAffecter. SumAffect is the
// core: it combines matching affecters into a lower and an upper bound, from which GetAffectValue
// draws one value and RollAffectChance builds a chance. ApplyAttackAffecters and
// FindPowerupMatching run walks of their own with slightly different filters. Nothing is cached
// here, so each call pays for a full walk and sees the present attachments.
constexpr int32_t kAttrAtkRange = 44;
constexpr int32_t kAttrAtkRangeScale = 45;
constexpr int32_t kAttrAtkKnockback = 46;
constexpr int32_t kAttrAtkKnockbackScale = 47;
// Bounds the walk over attachments, so a damaged or circular list can't hang the caller;
// attachments past the 128th are not seen.
constexpr int32_t kMaxWalk = 128;

float Identity(int32_t type)
{
    // A product has to start at 1. The other types start at 0, so an AFFECT_MAX over -3 and -1
    // stays at 0.
    return type == AFFECT_SCALE ? 1.0f : 0.0f;
}

CGameEntity* Mutable(const CGameEntity* entity)
{
    return const_cast<CGameEntity*>(entity);
}

// Whether the affecter counts for the attachment and the record (or none).
bool Counts(IAffecter& affecter, IAttachedPowerup& powerup, const SAttackInfo* attack)
{
    if (!attack)
    {
        // With no attack to test against, an affecter whose scope has a node is left out, and the
        // share filter isn't consulted.
        const TScopeRef scope = affecter.GetScope();
        return !(scope.IsValid() && scope.Get()->HasNode());
    }
    return affecter.AppliesTo(attack, powerup.SharesToOthers(), !powerup.IsSharedCopy());
}
// Callers must tell the last two apart: a stopped walk found what it wanted, while a stale one
// makes the sums answer false.
enum EWalk
{
    kWalkedAll,
    kWalkStopped,
    kWalkStale,
};

// Calls visit(powerup, affecter, source entity) for every affecter of every attached
// powerup whose source is valid, newest first; a visit that answers true stops the walk.
// A stale definition ends it at once.
template <class Visit> EWalk ForEachAffecter(const CGameEntity* entity, Visit visit)
{
    TAttachedRef at = GetAttachedHead(entity);
    for (int32_t n = 0; n < kMaxWalk && at.IsValid(); ++n)
    {
        IAttachedPowerup* powerup = at.Get();
        const TPowerupRef definition = powerup->GetDefinition();
        if (!definition.IsValid()) return kWalkStale;
        if (powerup->IsSourceValid())
        {
            // Looked up once per powerup and handed to every visit, because talent-value levels
            // are read from the source's character, not the carrier's.
            CGameEntity* source = GetPowerupSourceEntity(Mutable(entity), at);
            TAffecterRef affecterRef = definition.Get()->GetAffecters();
            for (int32_t m = 0; m < powerup_chain::kMaxWalk && affecterRef.IsValid(); ++m)
            {
                IAffecter* affecter = affecterRef.Get();
                // The next link is taken before the visit, so the walk doesn't depend on this
                // affecter afterwards.
                affecterRef = *affecter->GetNext();
                if (visit(at, *powerup, *affecter, source)) return kWalkStopped;
            }
        }
        // Read after the visits, unlike the affecter link, so a visit must not detach the powerup
        // it is given.
        at = powerup->GetNextLink();
    }
    return kWalkedAll;
}
} // namespace

bool AffectMaskHas(const CGameEntity* entity, int32_t attribute)
{
    // Ids past the set have no bit, so the answer is "maybe" and the caller goes on to walk. This
    // comes before the null test, so callers check the entity themselves.
    if (attribute >= kAttrCount) return true;
    if (!entity || attribute < 0) return false;
    // The set is an array of 64-bit words: attribute 70 is bit 6 of word 1.
    return (entity->GetAffectSet()[attribute >> 6] >> (attribute & 63)) & 1u;
}

bool SumAffect(const CGameEntity* entity, int32_t attribute, float& lower, float& upper,
               const SAttackInfo* attack, int32_t type)
{
    // Written before any exit, so a caller that ignores a false result on these early exits still
    // gets neutral bounds.
    lower = upper = Identity(type);
    if (!entity || !GetAttachedHead(entity).IsValid() || !AffectMaskHas(entity, attribute)) return false;
    bool counted = false;
    const EWalk walk = ForEachAffecter(
        entity,
        [&](const TAttachedRef&, IAttachedPowerup& powerup, IAffecter& affecter, CGameEntity* source)
        {
            if (affecter.GetAffectType() != type || affecter.GetAttribute() != attribute ||
                !Counts(affecter, powerup, attack))
                return false;
            float w = 0.0f;
            // A powerup level other than 0 replaces the affecter's own level and gives equal
            // bounds; see CAffecter::GetValueRange.
            const float v = affecter.GetValueRange(source, powerup.GetLevel(), &w);
            switch (type)
            {
            // The bounds are combined separately: adding 2 to 4 and 3 to 3 gives 5 to 7.
            case AFFECT_ADD:
                lower += v, upper += w;
                break;
            case AFFECT_SCALE:
                lower *= v, upper *= w;
                break;
            case AFFECT_MAX:
                lower = v > lower ? v : lower, upper = w > upper ? w : upper;
                break;
            default:
                lower = v < lower ? v : lower, upper = w < upper ? w : upper;
                break;
            }
            counted = true;
            return false;
        });
    if (walk == kWalkStale) return false;
    return counted;
}

bool GetAffectValue(const CGameEntity* entity, int32_t attribute, float& out, const SAttackInfo* attack,
                    int32_t type)
{
    out = Identity(type);
    if (!entity || !GetAttachedHead(entity).IsValid() || !AffectMaskHas(entity, attribute)) return false;
    float lower = 0.0f, upper = 0.0f;
    const bool counted = SumAffect(entity, attribute, lower, upper, attack, type);
    // Draws only when there is a spread: bounds 5 and 7 with a draw of 0.25 give 5.5, while equal
    // bounds use up no random number.
    if (lower < upper) lower += RandomFloat(true) * (upper - lower);
    out = lower;
    return counted;
}

bool GetAffectValueRounded(const CGameEntity* entity, int32_t attribute, int32_t& out,
                           const SAttackInfo* attack, int32_t type)
{
    float value = 0.0f;
    if (!GetAffectValue(entity, attribute, value, attack, type)) return false;
    // Halves round up, not away from zero: 2.5 becomes 3 and -2.5 becomes -2. On a false result
    // above, out is left untouched.
    out = ClampToInt<int32_t>(std::floor(value + 0.5f));
    return true;
}

bool RollAffectChance(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack)
{
    float a0 = 0.0f, a1 = 0.0f, s0 = 1.0f, s1 = 1.0f;
    const bool added = SumAffect(entity, attribute, a0, a1, attack, AFFECT_ADD);
    const bool scaled = SumAffect(entity, attribute, s0, s1, attack, AFFECT_SCALE);
    // With scale affecters alone the added part stays 0 and so does the product; a scale can raise
    // a chance but not create one.
    if (!added && !scaled) return false;
    const float s = RandomFloatRange(s0, s1, true);
    const float a = RandomFloatRange(a0, a1, true);
    const float r = RandomFloatRange(0.0f, 1.0f, true);
    // An added chance of 0.2 scaled by 1.5 succeeds on a roll up to 0.3.
    return r <= s * a;
}

bool ApplyAttackAffecters(const CGameEntity* entity, SAttackInfo* attack, float* range, bool rangeMode)
{
    if (!entity || !GetAttachedHead(entity).IsValid()) return false;
    if (!AffectMaskHas(entity, kAttrAtkRange) && !AffectMaskHas(entity, kAttrAtkRangeScale) &&
        !AffectMaskHas(entity, kAttrAtkKnockback) && !AffectMaskHas(entity, kAttrAtkKnockbackScale))
        return false;
    float knockAdd = 0.0f, knockScale = 1.0f, rangeAdd = 0.0f, rangeScale = 1.0f;
    bool counted = false;
    const int32_t addId = rangeMode ? kAttrAtkRange : kAttrAtkKnockback;
    const int32_t scaleId = rangeMode ? kAttrAtkRangeScale : kAttrAtkKnockbackScale;
    // Only the pair of the chosen mode is ever changed. The other keeps 0 and 1, which lets the
    // code after the walk treat knockback and range without asking for the mode again.
    float& add = rangeMode ? rangeAdd : knockAdd;
    float& scale = rangeMode ? rangeScale : knockScale;
    const EWalk walk = ForEachAffecter(
        entity,
        [&](const TAttachedRef&, IAttachedPowerup& powerup, IAffecter& affecter, CGameEntity* source)
        {
            // Without an attack every affecter passes here, even one whose scope has a node, which
            // Counts would leave out.
            if (attack && !affecter.AppliesTo(attack, powerup.SharesToOthers(), !powerup.IsSharedCopy()))
                return false;
            const int32_t attribute = affecter.GetAttribute();
            if (attribute == addId)
                add += affecter.GetValue(source, powerup.GetLevel());
            else if (attribute == scaleId)
                scale *= affecter.GetValue(source, powerup.GetLevel());
            else
                return false;
            counted = true;
            return false;
        });
    // Leaves before anything is written, so a stale walk changes neither the attack nor the range.
    if (walk == kWalkStale) return false;
    if (attack)
    {
        const bool automatic = attack->uDamageMods & kModAutoKnockback;
        // In range mode the sum is exactly 1 + 0, so this half fails and knockback stays as it
        // was. An automatic attack goes through even then, with the neutral pair.
        if (automatic ||
            (knockScale + knockAdd > 1.0f && float(attack->sKnockback) > GetValues().GetByIndex(3, nullptr)))
        {
            // Adds before scaling: knockback 100 with 20 added and a scale of 1.5 gives 180. The
            // clamp is done on the float, since converting one outside the int16_t range is
            // undefined.
            const float knockback = std::trunc((float(attack->sKnockback) + knockAdd) * knockScale);
            attack->sKnockback =
                int16_t(knockback > 32767.0f ? 32767.0f : (knockback < -32768.0f ? -32768.0f : knockback));
        }
    }
    // The same order as for knockback: a range of 10 with 5 added and a scale of 2 becomes 30.
    if (range) *range = (rangeAdd + *range) * rangeScale;
    return counted;
}

bool FindPowerupMatching(const CGameEntity* entity, int32_t attribute, TAttachedRef& out,
                         const SAttackInfo* attack)
{
    // Here and after a fruitless walk, out keeps its old value, so it must not be read on false.
    if (!entity || !GetAttachedHead(entity).IsValid() || !AffectMaskHas(entity, attribute)) return false;
    return ForEachAffecter(
               entity,
               [&](const TAttachedRef& at, IAttachedPowerup& powerup, IAffecter& affecter, CGameEntity*)
               {
                   // Without an attack the test is whether the powerup is kept to its owner; the
                   // affecter's scope and share filter play no part. The affect type is not
                   // compared in either case.
                   const bool counts =
                       attack ? affecter.AppliesTo(attack, powerup.SharesToOthers(), !powerup.IsSharedCopy())
                              : !powerup.SharesToOthers();
                   if (!counts || affecter.GetAttribute() != attribute) return false;
                   out = at;
                   return true;
               }) == kWalkStopped;
}

bool HasPowerupMatching(const CGameEntity* entity, int32_t attribute, const SAttackInfo* attack)
{
    TAttachedRef found;
    return FindPowerupMatching(entity, attribute, found, attack);
}
