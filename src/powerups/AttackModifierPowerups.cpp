// The powerups that change the hits made by or on their carrier.
#include "powerups/AttackModifierPowerups.h"

#include <cmath>
#include <cstdlib>

#include "characters/CharacterRecord.h"
#include "characters/DamageTypes.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"

using namespace powerup_carriers;

namespace
{
// Five powerup classes react to hits, or to a shared powerup, by changing the hit in place,
// sending a second hit through the combat system, firing tagged node events or applying another
// powerup. Settings arrive through ParseBlock and ParseKey, where a class takes its own keys and
// passes the rest to its base; CopyFrom carries them between definitions. The trigger methods then
// read those settings, roll amounts against a character record and a charge, and act. Hits that
// must change are received as const and written through a const_cast, so the caller's own attack
// carries the result onward. Extra hits are marked silent, which the reacting methods test to
// avoid answering themselves.
constexpr uint32_t kModNoOnDamage = 0x10000000u;
constexpr uint32_t kModNoAtkRoll = 0x20000000u;
constexpr uint32_t kModIgnoreDist = 0x100000u;
constexpr uint32_t kModUntouchable = 0x80000000u;
constexpr float kDangerLimit = 50.0f;
constexpr int32_t kCustomEffects = 3;

// The factor {low, high} rolled, and the sum: the attached powerup's level when it has
// one, else the rolled range.
float RollFactor(const STalentValueParam& percent, const SCharacterRecord* record, float charge)
{
    float high = 0.0f;
    // The low end is returned and the high end written through the pointer. This stays a separate
    // statement because function arguments have no fixed evaluation order, and high must be filled
    // before it is passed on.
    const float low = EvaluateTalentValueParamFlagged(percent, record, &high, charge);
    return RandomFloatRange(low, high, true);
}

// A nonzero level on the attached powerup replaces the configured sum entirely and loses its
// fraction, so a level of 7.9 gives 7. Both paths narrow to 16 bits, which limits usable sums to
// -32768 to 32767.
int16_t RollSum(const IAttachedPowerup* powerup, uint32_t sum, const SCharacterRecord* record, float charge)
{
    if (powerup->GetLevel() != 0.0f) return int16_t(int32_t(powerup->GetLevel()));
    int32_t high = 0;
    const int32_t low = ResolveTalentValueInt(sum, record, charge, &high);
    return int16_t(RandomInt(low, high, true));
}

// Applies the definition to the target with the source, as a plain, unshared powerup.
void ApplyPlain(CGameEntity* target, const TPowerupRef& definition, uint32_t source)
{
    // An invalid definition simply means no powerup was configured, so callers may pass an
    // optional one without testing it first.
    if (!target || !definition.IsValid()) return;
    uint32_t from = source;
    AddPowerup(target, definition, nullptr, from, 0, false, false, 0.0f);
}

// The keys of an added or answering hit's amount: a factor of the hit, a sum and a type.
bool ParseAmountKey(const char* key, const char* value, STalentValueParam& percent, uint32_t& sum, uint32_t& type)
{
    using namespace powerup_parse;
    // A null value is read as empty text. The return value tells the caller whether the key was
    // consumed; on false it goes on to its own keys.
    const char* text = value ? value : "";
    if (KeyIs(key, "damagePercent"))
        ParseTalentValueParam(percent, text);
    else if (KeyIs(key, "damageSum"))
        sum = ParseTalentValueRange(text);
    else if (KeyIs(key, "damageType"))
        type = ParseDamageType(text);
    else
        return false;
    return true;
}

// Left squared to avoid a square root, so a caller must square its limit before comparing.
float DistanceSquared(const SVec3& a, const SVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
} // namespace

// ---------------------------------------------------------------------------------------
// An added amount.

bool CPUAtkAdd::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (ParseAmountKey(key, value, m_damagePercent, m_uDamageSum, m_uDamageType))
        return true;
    if (KeyIs(key, "mirror"))
        m_bMirror = IsTrue(value);
    else if (KeyIs(key, "max_distance"))
        m_uMaxDistance = ParseTalentValueRange(value ? value : "");
    else
        return CPUTrailReplace::ParseKey(key, value);
    return true;
}

// The cast yields a source only if the other powerup answers to this class id. Otherwise just the
// base fields are copied, and a self-copy skips this class's fields.
void CPUAtkAdd::CopyFrom(IPowerup& other)
{
    if (CPUAtkAdd* source = PowerupCast<CPUAtkAdd>(other); source && source != this)
    {
        m_damagePercent = source->m_damagePercent;
        m_uDamageSum = source->m_uDamageSum;
        m_uDamageType = source->m_uDamageType;
        m_uMaxDistance = source->m_uMaxDistance;
        m_bMirror = source->m_bMirror;
    }
    CPUTrailReplace::CopyFrom(other);
}

// Computes extra = damage * factor + sum, then either adds it to the current hit or sends it as a
// second one. With damage 40, a factor of 0.25 and a sum of 5, the extra is 15.
void CPUAtkAdd::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    // The silent test also ends recursion: the second hit sent below is itself silent, so it
    // cannot produce a third one here.
    if (!attack || (attack->uDamageMods & kModUntouchable) || !attached.IsValid() || attack->bSilent) return;
    CPhysicalEntity* victim = combat::PhysicalOf(other);
    CActor* owner = CarrierActor(attached);
    if (!victim || !owner) return;
    const SCharacterRecord* record = SourceRecord(attached);
    const float charge = ChargeOf(owner);

    // A talent limit with no record means no limit: it resolves to 0.
    const int32_t limit = ResolveTalentValueInt(m_uMaxDistance, record, charge, nullptr);
    // Zero or a negative limit switches the range test off. A limit of 10 is compared as 100
    // against the squared distance, and a victim exactly at the limit still counts.
    if (limit > 0 && DistanceSquared(owner->GetOrigin(), victim->GetOrigin()) > float(limit) * float(limit)) return;

    // The amounts scale with the squared charge, whereas the distance limit above uses the plain
    // charge.
    const float factor = RollFactor(m_damagePercent, record, charge * charge);
    const int16_t sum = RollSum(attached.Get(), m_uDamageSum, record, charge * charge);
    float extra = attack->fDamage * factor + float(sum);
    // A zero or negative result adds nothing, while a small positive one is raised to a full
    // point: 0.4 becomes 1.
    if (extra <= 0.0f) return;
    if (extra < 1.0f) extra = 1.0f;

    SAttackInfo* hit = const_cast<SAttackInfo*>(attack);
    // Merging is possible only when the damage types match and the victim stays the same. A
    // different type needs its own hit, and a mirrored amount is aimed at someone else.
    if (attack->uDamageType == m_uDamageType && !m_bMirror)
    {
        hit->fDamage += extra;
        return;
    }
    SAttackInfo second;
    // Starts from a copy so that fields not set below keep the values of the original hit. The
    // modifiers are replaced rather than extended, so a critical or kill flag on the first hit
    // does not carry over.
    second.Assign(*attack);
    second.fDamage = extra;
    second.iAttackType = 0;
    second.uDamageType = m_uDamageType;
    second.uDamageMods = kModNoOnDamage;
    // A fresh id makes this a separate attack instead of a repeat of the one copied.
    second.iAttackId = GetCombatSystem().NextAttackId();
    second.iHitEffect = 0;
    second.uDamageScale = 0;
    second.uFxLevel = 0;
    second.bSilent = 1;
    second.bNoDamage = 0;
    if (!m_bMirror)
    {
        GetCombatSystem().HitVictim(owner, victim, second, true);
        return;
    }
    // Mirroring reverses the roles, so the victim has to be an actor to act as the attacker. For a
    // victim that is not one, the extra amount is dropped.
    CActor* mirror = AsActor(victim);
    if (!mirror) return;
    second.hAttacker = mirror->GetHandle();
    second.hVictim = owner->GetHandle();
    GetCombatSystem().HitVictim(mirror, owner, second, true);
}

// ---------------------------------------------------------------------------------------
// A share of the victim's health.

CPUAtkInstantPercent::CPUAtkInstantPercent()
{
    // Both ranges start at 1, so a definition that names neither key uses a chance of 1 and the
    // victim's full health.
    m_chance.fMin = m_chance.fMax = 1.0f;
    m_percent.fMin = m_percent.fMax = 1.0f;
    // Both triggers are enabled for every definition; m_bSelfOnly later decides which of the two
    // handlers does the work.
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDamage);
}

bool CPUAtkInstantPercent::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    // The modifiers are read from the element itself, not through ParseKey. Only the self-only hit
    // in OnActivate uses them.
    ParseDamageMods(m_uDamageMods, element, "");
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

bool CPUAtkInstantPercent::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "percent"))
        ParseTalentValueParam(m_percent, value ? value : "");
    else if (KeyIs(key, "chance"))
        ParseTalentValueParam(m_chance, value ? value : "");
    else if (KeyIs(key, "selfonly"))
        m_bSelfOnly = IsTrue(value);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUAtkInstantPercent::CopyFrom(IPowerup& other)
{
    if (CPUAtkInstantPercent* source = PowerupCast<CPUAtkInstantPercent>(other); source && source != this)
    {
        m_chance = source->m_chance;
        m_percent = source->m_percent;
        m_uDamageMods = source->m_uDamageMods;
        m_bSelfOnly = source->m_bSelfOnly;
    }
    CPowerup::CopyFrom(other);
}

// Returns -1 as the "did not fire" mark, so callers test for a negative value. Zero is a valid
// result and still leads to one point of damage, because both callers add 1.
float CPUAtkInstantPercent::Roll(CActor* attacker, CActor* victim) const
{
    if (!attacker || !victim || combat::Actors().IsDefaultTarget(victim)) return -1.0f;
    const SCharacterRecord* victimRecord = victim->GetStatRecord();
    // Victims whose record has a danger rating of 50 or more are exempt. A victim without a record
    // is not.
    if (victimRecord && victimRecord->m_fDangerRating >= kDangerLimit) return -1.0f;
    // Chance and percent are both evaluated with the attacker's record and charge, not the
    // victim's.
    const SCharacterRecord* record = attacker->GetStatRecord();
    const float charge = ChargeOf(attacker);
    const float chance = EvaluateTalentValueParamFlagged(m_chance, record, nullptr, charge);
    const float percent = EvaluateTalentValueParamFlagged(m_percent, record, nullptr, charge);
    return RandomFloat(true) < chance ? percent : -1.0f;
}

// The self-only form: the powerup's source strikes its carrier once on activation, with a hit
// built from scratch.
void CPUAtkInstantPercent::OnActivate(const TAttachedRef& attached)
{
    if (!m_bSelfOnly) return;
    CActor* source = SourceActor(attached);
    CActor* victim = CarrierActor(attached);
    const float percent = Roll(source, victim);
    // Roll gives a negative for a missing source or victim, so this return also protects the
    // dereferences below.
    if (percent < 0.0f) return;
    SAttackInfo hit;
    ClearAttackInfo(hit);
    // The added point takes the damage past the health share: 25 percent of 200 health gives 51,
    // and 100 percent gives 201, more than the victim has.
    hit.fDamage = percent * victim->GetHealth() + 1.0f;
    hit.iAttackType = 0;
    // A share of 1 or more also sets the kill flag, so the hit does not depend on the damage
    // number alone.
    hit.uDamageMods |= m_uDamageMods | (percent >= 1.0f ? uint32_t(kModKill) : 0u);
    hit.iAttackId = GetCombatSystem().NextAttackId();
    hit.hAttacker = source->GetHandle();
    hit.hVictim = victim->GetHandle();
    GetCombatSystem().HitVictim(source, victim, hit, true);
}

// The on-hit form: the carrier is the attacker, and the share is added to the damage the hit
// already has. A hit of 10 with 25 percent of 200 health becomes 61.
void CPUAtkInstantPercent::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    if (m_bSelfOnly || !attack) return;
    CActor* victim = ActorOf(other);
    const float percent = Roll(CarrierActor(attached), victim);
    if (percent < 0.0f) return;
    SAttackInfo* hit = const_cast<SAttackInfo*>(attack);
    hit->fDamage += percent * victim->GetHealth() + 1.0f;
    if (percent >= 1.0f) hit->uDamageMods |= kModKill;
}

// ---------------------------------------------------------------------------------------
// Critical hits.

CPUOnCritical::CPUOnCritical()
{
    EnableTrigger(kPowerupDamage);
    EnableTrigger(kPowerupHurt);
}

bool CPUOnCritical::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    // Tags are stored in 8 bits, so a value above 255 wraps: 300 becomes 44 and 256 becomes 0.
    // Zero, also the result for text that is not a number, means no event is fired.
    if (KeyIs(key, "owner_combat_node_tag"))
        m_uOwnerTag = uint8_t(atoi(value ? value : ""));
    else if (KeyIs(key, "victim_combat_node_tag"))
        m_uVictimTag = uint8_t(atoi(value ? value : ""));
    else if (KeyIs(key, "call_tags_on_damage_not_attack"))
        m_bOnDamage = IsTrue(value);
    else
        return CPUSecondaryPowerup::ParseKey(key, value);
    return true;
}

void CPUOnCritical::CopyFrom(IPowerup& other)
{
    if (CPUOnCritical* source = PowerupCast<CPUOnCritical>(other); source && source != this)
    {
        m_uOwnerTag = source->m_uOwnerTag;
        m_uVictimTag = source->m_uVictimTag;
        m_bOnDamage = source->m_bOnDamage;
    }
    CPUSecondaryPowerup::CopyFrom(other);
}

void CPUOnCritical::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    React(attached, other, attack);
}

void CPUOnCritical::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    // A hurt event names no other entity, so the powerup's own target is passed as the one that
    // receives the victim tag.
    React(attached, attached.IsValid() ? attached.Get()->GetTarget() : 0, attack);
}

// Common path for hits dealt and taken. The secondary is attached first and needs no combat node;
// the tagged events do need one.
void CPUOnCritical::React(const TAttachedRef& attached, uint32_t tagged, const SAttackInfo* attack)
{
    if (!attack || !(attack->uDamageMods & kModCritical) || !m_bOnDamage || !attached.IsValid()) return;
    if (GetSecondaryPowerup().IsValid()) AttachSecondary(attached, nullptr);
    CCombatNode* node = reinterpret_cast<CCombatNode*>(attached.Get()->GetApplyingNode());
    // Without an applying node there is nothing to fire tags on, but the secondary above has
    // already been attached by then.
    if (!node) return;
    CActor* source = SourceActor(attached);
    CPhysicalEntity* carrier = CarrierPhysical(attached);
    // The two tags are independent: either may be zero or lack its entity without holding back the
    // other.
    if (m_uOwnerTag && carrier) node->FireTaggedEvent(m_uOwnerTag, carrier, source);
    if (CPhysicalEntity* victim = combat::PhysicalOf(tagged); m_uVictimTag && victim)
        node->FireTaggedEvent(m_uVictimTag, victim, source);
}

// ---------------------------------------------------------------------------------------
// An extra powerup for sharing one's own.

bool CPUBoostWhenShared::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "extra_powerup_shared_tag")) return CPowerup::ParseKey(key, value);
    // The name is resolved to a definition while parsing, so OnShared only has to check that the
    // stored reference is valid.
    m_extra = GetPowerupAllocation().FindPowerupDef(value ? value : "");
    return true;
}

void CPUBoostWhenShared::CopyFrom(IPowerup& other)
{
    if (CPUBoostWhenShared* source = PowerupCast<CPUBoostWhenShared>(other); source && source != this)
        m_extra = source->m_extra;
    CPowerup::CopyFrom(other);
}

// Rewards the source, and only for a powerup it put on itself: source and target must be equal, so
// a copy received from someone else earns nothing. The powerup must also report having been shared
// in its last update.
void CPUBoostWhenShared::OnShared(const TAttachedRef& attached)
{
    if (!attached.IsValid() || !m_extra.IsValid()) return;
    IAttachedPowerup* powerup = attached.Get();
    CActor* source = SourceActor(attached);
    if (powerup->GetSource() != powerup->GetTarget() || !source || !powerup->SharedLastUpdate()) return;
    ApplyPlain(source, m_extra, source->GetHandle());
}

// ---------------------------------------------------------------------------------------
// Striking back.

CPUHurtAttacker::CPUHurtAttacker()
{
    // All three triggers are enabled, but the flags let exactly one handler through: OnDamage when
    // m_bHurtOwner is set, else OnHurt when m_bCallOnHurt is set, else OnHurtAttempt. A hit is
    // therefore not answered twice by the same event chain.
    EnableTrigger(kPowerupDamage);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupHurtAttempt);
}

bool CPUHurtAttacker::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    // The holder reads its secondary from the same element that the base class then parses for the
    // remaining settings.
    m_secondary.Parse(element, inheritFrom, extra);
    return CPUTrailReplace::ParseBlock(element, inheritFrom, extra);
}

bool CPUHurtAttacker::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (ParseAmountKey(key, value, m_damagePercent, m_uDamageSum, m_uDamageType))
        return true;
    if (KeyIs(key, "callOnHurt"))
        m_bCallOnHurt = IsTrue(value);
    else if (KeyIs(key, "onlyHurtMelee"))
        m_bOnlyHurtMelee = IsTrue(value);
    else if (KeyIs(key, "hurtOwner"))
        m_bHurtOwner = IsTrue(value);
    else
        return CPUTrailReplace::ParseKey(key, value);
    return true;
}

void CPUHurtAttacker::Precache(int32_t category)
{
    m_secondary.Precache(category);
    CPUTrailReplace::Precache(category);
}

void CPUHurtAttacker::ClearAll()
{
    // The secondary is released before the base clears its own state.
    m_secondary.Release();
    CPUTrailReplace::ClearAll();
}

// Copies settings only. The last attacker and the time of the next allowed answer are running
// state and stay as they are in this object.
void CPUHurtAttacker::CopyFrom(IPowerup& other)
{
    if (CPUHurtAttacker* source = PowerupCast<CPUHurtAttacker>(other); source && source != this)
    {
        m_secondary.CopyFrom(source->m_secondary.Get());
        m_damagePercent = source->m_damagePercent;
        m_uDamageSum = source->m_uDamageSum;
        m_uDamageType = source->m_uDamageType;
        m_bCallOnHurt = source->m_bCallOnHurt;
        m_bOnlyHurtMelee = source->m_bOnlyHurtMelee;
        m_bHurtOwner = source->m_bHurtOwner;
    }
    CPUTrailReplace::CopyFrom(other);
}

void CPUHurtAttacker::OnDamage(const TAttachedRef& attached, uint32_t, const SAttackInfo* attack)
{
    if (m_bHurtOwner) React(attached, attack);
}

void CPUHurtAttacker::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    if (m_bCallOnHurt && !m_bHurtOwner) React(attached, attack);
}

void CPUHurtAttacker::OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack)
{
    if (!m_bCallOnHurt && !m_bHurtOwner) React(attached, attack);
}

// Sends a hit back at whoever made the attack. Normally the carrier strikes; with m_bHurtOwner
// set, the powerup's source strikes the carrier's hit back at its attacker. Amounts come from the
// source's record and charge in both cases.
void CPUHurtAttacker::React(const TAttachedRef& attached, const SAttackInfo* attack)
{
    if (!attack) return;
    if (m_bOnlyHurtMelee && attack->iAttackType != 1 && attack->iAttackType != 2) return;
    // Answers are sent as silent hits, so two carriers striking each other do not keep answering
    // back and forth.
    if (!attached.IsValid() || attack->bSilent) return;
    CActor* striker = m_bHurtOwner ? SourceActor(attached) : CarrierActor(attached);
    // Must be read before the attacker handle is rewritten below, or the answer would go to the
    // powerup's source instead of the one who attacked.
    CActor* struck = ActorOf(attack->hAttacker);
    CActor* talentOwner = SourceActor(attached);
    // Credits the original hit to the powerup's source. This happens before the checks below, so
    // it applies even when no answer follows.
    if (m_bHurtOwner) const_cast<SAttackInfo*>(attack)->hAttacker = attached.Get()->GetSource();
    if (!striker || !struck) return;
    const float now = GetGameTime();
    // Only one attacker is remembered. If A is answered at 10.0, A is ignored until 11.0, but B at
    // 10.5 is answered and takes the slot, after which A may be answered again at once.
    if (struck->GetHandle() == m_uLastAttacker && now < m_fNextAllowed) return;
    // Recorded before the hit goes out, so the delay is already in force for whatever that hit
    // sets off.
    m_uLastAttacker = struck->GetHandle();
    m_fNextAllowed = now + 1.0f;

    const SCharacterRecord* record = RecordOf(talentOwner);
    const float charge = ChargeOf(talentOwner) * ChargeOf(talentOwner);
    const float factor = RollFactor(m_damagePercent, record, charge);
    const int16_t sum = RollSum(attached.Get(), m_uDamageSum, record, charge);
    float damage = attack->fDamage * factor + float(sum);
    // The floor applies to zero and negative results too, so an answer that gets this far deals at
    // least 1.
    if (damage < 1.0f) damage = 1.0f;

    SAttackInfo answer;
    ClearAttackInfo(answer);
    answer.iAttackType = 6;
    answer.fDamage = damage;
    answer.uDamageType = m_uDamageType;
    answer.hAttacker = striker->GetHandle();
    answer.uDamageMods = kModNoOnDamage | kModNoAtkRoll | kModIgnoreDist | (m_bHurtOwner ? kModNoPain : 0u);
    // With m_bHurtOwner set, the source may also be the attacker when it applied the powerup to
    // itself, so striker and struck can be the same actor.
    answer.bAllowSelf = m_bHurtOwner ? 1 : 0;
    answer.iAttackId = GetCombatSystem().NextAttackId();
    answer.bSilent = 1;
    GetCombatSystem().HitVictim(striker, struck, answer, true);
    attached.Get()->PlayEffectsFor(kCustomEffects, 1, 0, 0);
    if (CGameEntity* carrier = CarrierGame(attached))
        ApplyPlain(struck, m_secondary.Get(), carrier->GetHandle());
}
