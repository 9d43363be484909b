// The harming, harm-adding and delayed-damage powerups.
#include "powerups/HarmingPowerups.h"

#include <cstdlib>
#include <cstring>

#include "characters/CharacterRecord.h"
#include "characters/DamageTypes.h"
#include "characters/StatFile.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/Random.h"
#include "game/session/Game.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

using namespace powerup_carriers;

namespace
{
// Deals damage in small steps over time, adds such damage to a carrier's hits, or queues a single
// hit for when a powerup ends. CPUAddHarming puts a harming powerup on the victim and then changes
// the life and damage of that one attachment. CPUHarming reads the attachment's damage at each
// tick, so the changes work without touching the shared definition. Its ticks are marked silent,
// which keeps them from adding further harm. The attachment's class float holds the time of the
// next tick.
constexpr uint32_t kDmgBleed = 4;
constexpr int32_t kAffectPowerupScope = 101;
constexpr uint32_t kSharedRadiated = 7, kSharedBleed = 8;

void UpdateTint(CGameEntity* carrier, uint32_t set, uint32_t clear)
{
    // Nothing to set and nothing to clear means the model is left alone, as for a harming powerup
    // without a tint.
    if (carrier && (set || clear)) carrier->UpdateModel(set, clear);
}

// Another harming attachment of the actor that keeps the tint: same status bits and a
// "powerup_scope" affecter whose share filter passes for it.
bool OtherKeepsTint(CActor* actor, const TAttachedRef& removed, uint32_t bits)
{
    for (TAttachedRef at = GetAttachedHead(actor); at.IsValid(); at = at.Get()->GetNextLink())
    {
        // The attachment being removed may still be in the list and must not count as a reason to
        // keep its own tint.
        if (removed.IsValid() && at.Get() == removed.Get()) continue;
        IAttachedPowerup* other = at.Get();
        const TPowerupRef definition = other->GetDefinition();
        if (!definition.IsValid()) continue;
        IPowerup* def = definition.Get();
        if (!def->GetClassName() || strcmp(def->GetClassName()->c_str(), "harming") != 0) continue;
        // The bits must match exactly, so a burning attachment does not keep the radiation tint
        // alive.
        if (def->GetStatusFlags() != bits) continue;
        const TAffecterRef scope = def->FindAffecter(kAffectPowerupScope);
        if (scope.IsValid() && scope.Get()->PassesShareFilter(other->SharesToOthers(), !other->IsSharedCopy()))
            return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Harming.

CPUHarming::CPUHarming()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupThink);
}

CAPHarming* CPUHarming::AttachedOf(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return nullptr;
    const TPowerupRef definition = attached.Get()->GetDefinition();
    if (!definition.IsValid()) return nullptr;
    // The attached class follows the definition's class keyword.
    handle_str<0>* name = definition.Get()->GetClassName();
    // This name check is what makes the cast below valid: another attached class would not have
    // the harming fields. Callers must be ready for null.
    if (!name || strcmp(name->c_str(), "harming") != 0) return nullptr;
    return static_cast<CAPHarming*>(attached.Get());
}

bool CPUHarming::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    ParseDamageMods(m_uDamageMods, element, "");
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

bool CPUHarming::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "damage"))
        ParseTalentValueParam(m_damage, text);
    else if (KeyIs(key, "damage_scale"))
        m_fDamageScale = strtof(text, nullptr);
    else if (KeyIs(key, "damageType"))
        m_uDamageType = ParseDamageType(text);
    else if (KeyIs(key, "attacks_per_second"))
        m_uAttacksPerSecond = uint8_t(atoi(text));
    else if (KeyIs(key, "use_tint"))
        m_bUseTint = IsTrue(value);
    else if (KeyIs(key, "use_trait_scale"))
        m_bUseTraitScale = IsTrue(value);
    else if (KeyIs(key, "hurt_ai"))
        m_bHurtAi = IsTrue(value);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUHarming::CopyFrom(IPowerup& other)
{
    if (CPUHarming* source = PowerupCast<CPUHarming>(other); source && source != this)
    {
        m_damage = source->m_damage;
        m_uDamageType = source->m_uDamageType;
        m_uDamageMods = source->m_uDamageMods;
        m_fDamageScale = source->m_fDamageScale;
        m_uAttacksPerSecond = source->m_uAttacksPerSecond;
        m_bUseTint = source->m_bUseTint;
        m_bUseTraitScale = source->m_bUseTraitScale;
        m_bHurtAi = source->m_bHurtAi;
    }
    CPowerup::CopyFrom(other);
}

bool CPUHarming::CanApplyTo(uint32_t target)
{
    // Actors are accepted here without asking whether they ignore damage. Other entities must be
    // able to take damage.
    if (ActorOf(target)) return true;
    CPhysicalEntity* entity = combat::PhysicalOf(target);
    return entity && !entity->IgnoresDamage();
}

uint32_t CPUHarming::GetStatusFlags() const
{
    if (!m_bUseTint) return 0;
    // The whole type has to match, so damage that mixes one of these types with another gets no
    // tint.
    if (m_uDamageType == 0x10000u) return kTintFire;
    if (m_uDamageType == 0x8000000u) return kTintRadiation;
    return 0;
}

void CPUHarming::OnActivate(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return;
    // The first tick is due at once, but Update asks for a time later than this one, so it comes
    // with the first update after the clock has moved.
    attached.Get()->SetClassFloat(GetGameTime());
    // The damage is copied to the attachment, so that CPUAddHarming can replace it for one victim
    // while the definition keeps its own.
    if (CAPHarming* harming = AttachedOf(attached); harming && CarrierPhysical(attached))
        harming->SetDamage(m_damage);
    CActor* actor = CarrierActor(attached);
    if (!actor) return;
    UpdateTint(actor, GetStatusFlags(), 0);
    // The count lets several bleeding powerups overlap on one actor. OnDeactivate must take off
    // exactly what is added here, so both use the same bit test.
    if (m_uDamageType & kDmgBleed) actor->AddBleedCount(1);
}

void CPUHarming::OnDeactivate(const TAttachedRef& attached)
{
    CActor* actor = CarrierActor(attached);
    if (!actor) return;
    const uint32_t bits = GetStatusFlags();
    if (m_uDamageType & kDmgBleed) actor->AddBleedCount(-1);
    // The tint goes when no other attachment needs it. Clearing it regardless would leave a
    // carrier that is still burning without its tint.
    if (bits && !OtherKeepsTint(actor, attached, bits)) UpdateTint(actor, 0, bits);
}

// Works out the damage for one interval, deals it if play allows, and sets the time of the next
// tick. Between ticks it returns early.
void CPUHarming::Update(const TAttachedRef& attached)
{
    CPhysicalEntity* carrier = CarrierPhysical(attached);
    if (!carrier) return;
    IAttachedPowerup* powerup = attached.Get();
    const float now = GetGameTime();
    if (!(now > powerup->GetClassFloat())) return;
    const float interval = GetInterval();

    const CAPHarming* harming = AttachedOf(attached);
    // If the attachment is not of the harming class, the definition's damage is used instead.
    const STalentValueParam& param = harming ? harming->GetDamage() : m_damage;
    float high = 0.0f;
    const float low = EvaluateTalentValueParamFlagged(param, SourceRecord(attached), &high, 0.0f);
    float damage = RandomFloatRange(low, high, true) * m_fDamageScale;
    // A permanent powerup has no life to divide by, so its damage is an amount per second: 10 with
    // an interval of 0.5 gives 5 a tick.
    if (IsPermanent())
        damage *= interval;
    else
    {
        const float life = powerup->GetLife();
        const float remaining = powerup->GetExpiryTime() - now;
        // For a limited life the damage is the total, shared out over that life. With 30 damage, a
        // life of 6 and an interval of 0.5, a tick deals 30 * 0.5 / 6 = 2.5. If just 0.2 seconds
        // remain, the tick shrinks to 30 * 0.2 / 6 = 1, so the end does not overshoot.
        damage = life > 0.0f && remaining > 0.0f ? damage * (remaining < interval ? remaining : interval) / life : 0.0f;
    }
    CActor* actor = AsActor(carrier);
    // With hurt_ai off, actors under AI control take nothing, but the tick below still passes.
    if (!m_bHurtAi && actor && actor->IsAiControlled()) damage = 0.0f;

    // The source is not harmed by its own powerup, and nobody is harmed while a popup is open or
    // play input is blocked. A tick held back this way is lost, not made up later.
    if (carrier->GetHandle() != powerup->GetSource() && damage != 0.0f && !GetPopupDialog().IsOpen() &&
        GetHud().IsPlayInputAllowed())
    {
        SAttackInfo tick;
        tick.hAttacker = powerup->GetSource();
        tick.fDamage = damage;
        tick.iAttackType = 0;
        tick.uDamageType = m_uDamageType;
        tick.uDamageMods = m_uDamageMods;
        tick.uDamageLevel = 10;
        ClearAttackInfo(tick);
        tick.uDamageScale = m_bUseTraitScale ? 1 : 0;
        // Silent damage is ignored by CPUAddHarming::OnDamage and by CPUFreeze::OnHurt, so a tick
        // neither adds more harm nor breaks ice.
        tick.bSilent = 1;
        tick.bNoDamage = 0;
        if (CCombatNode* node = reinterpret_cast<CCombatNode*>(powerup->GetApplyingNode()))
            if (const handle_str<3>* tag = node->GetPowerupTag()) tick.hNodeKey = tag->value();
        // Ticks are logged when both the carrier and the source are actors, so damage to other
        // entities is left out.
        if (actor && SourceActor(attached))
            GetCombatSystem().GetCombatLog().OnDamage(tick.fDamage);
        carrier->ReceiveDamage(tick, false, true, false);
    }
    // ReceiveDamage can end the powerup, so the reference is checked again before the write. The
    // next tick counts from now, not from the time this one was due: a tick dealt at 10.2 with an
    // interval of 0.5 is followed by one after 10.7.
    if (attached.IsValid()) powerup->SetClassFloat(now + interval);
}

// ---------------------------------------------------------------------------------------
// Harm added to hits.

CPUAddHarming::CPUAddHarming()
{
    // Without a chance key every hit that qualifies adds its harm.
    m_chance.fMin = m_chance.fMax = 1.0f;
    EnableTrigger(kPowerupDamage);
}

bool CPUAddHarming::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "damage"))
        ParseTalentValueParam(m_damage, text);
    else if (KeyIs(key, "time"))
        ParseTalentValueParam(m_time, text);
    else if (KeyIs(key, "damagePercent"))
        ParseTalentValueParam(m_damagePercent, text);
    else if (KeyIs(key, "chance"))
        ParseTalentValueParam(m_chance, text);
    else if (KeyIs(key, "radiation"))
        m_bRadiation = IsTrue(value);
    else if (KeyIs(key, "harming_powerup_tag"))
        m_harmingTag.Assign(text);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUAddHarming::CopyFrom(IPowerup& other)
{
    if (CPUAddHarming* source = PowerupCast<CPUAddHarming>(other); source && source != this)
    {
        m_damage = source->m_damage;
        m_time = source->m_time;
        m_damagePercent = source->m_damagePercent;
        m_chance = source->m_chance;
        m_harmingTag = source->m_harmingTag;
        m_bRadiation = source->m_bRadiation;
    }
    CPowerup::CopyFrom(other);
}

// Filters the hit, rolls the chance, puts a harming powerup on the victim, and then sets that
// attachment's life and damage from this powerup's values.
void CPUAddHarming::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    CActor* victim = ActorOf(other);
    if (!victim || !attack || !attached.IsValid()) return;
    const SCharacterRecord* victimRecord = victim->GetStatRecord();
    // Victims with group bit 3 can be given the radiation kind but not the bleeding one.
    if (victimRecord && HasGroupBit(*victimRecord, 3) && !m_bRadiation) return;
    // A carrier that hits itself does not put harm on itself.
    if (other == attached.Get()->GetTarget()) return;
    // Silent hits include the ticks of CPUHarming. Letting them through would make the added harm
    // renew itself with each tick.
    if (attack->bSilent || !(attack->fDamage > 0.0f)) return;
    const float roll = RandomFloat(true);
    const SCharacterRecord* record = SourceRecord(attached);
    const float chance = EvaluateTalentValueParamFlagged(m_chance, record, nullptr, 0.0f);
    CActor* carrier = CarrierActor(attached);
    // The roll has to be at or below the chance: with a chance of 0.25, a roll of 0.2 adds the
    // harm and 0.3 does not.
    if (roll > chance || !carrier) return;

    // A tag names the powerup to add and wins over the shared ones. Without a tag, the radiation
    // flag picks between the two shared definitions.
    const TPowerupRef definition =
        !m_harmingTag.empty() ? GetPowerupAllocation().FindPowerupDefByHandle(m_harmingTag)
                              : GetPowerupAllocation().GetSharedPowerup(m_bRadiation ? kSharedRadiated : kSharedBleed);
    if (!definition.IsValid()) return;
    TAttachedRef added;
    // The carrier becomes the source of the added harm, so the ticks name it as the attacker.
    uint32_t source = carrier->GetHandle();
    if (!AddPowerup(victim, definition, &added, source, 0, false, false, 0.0f) || !added.IsValid()) return;
    // A tag may name a powerup of another class. It then stays on the victim with its own values,
    // as there is no harming attachment to adjust.
    CAPHarming* harming = CPUHarming::AttachedOf(added);
    if (!harming) return;

    float timeHigh = 0.0f;
    const float timeLow = EvaluateTalentValueParamFlagged(m_time, record, &timeHigh, 0.0f);
    // With both ends 0, as when no time is given, the life from the definition stays.
    if (timeLow != 0.0f || timeHigh != 0.0f) harming->SetLife(RandomFloatRange(timeLow, timeHigh, true));
    float percentHigh = 0.0f;
    const float percentLow = EvaluateTalentValueParamFlagged(m_damagePercent, record, &percentHigh, 0.0f);
    // Without a percentage the damage is handed over unresolved, and CPUHarming::Update evaluates
    // it at each tick.
    if (percentLow == 0.0f && percentHigh == 0.0f)
    {
        harming->SetDamage(m_damage);
        return;
    }
    float damageHigh = 0.0f;
    const float damageLow = EvaluateTalentValueParamFlagged(m_damage, record, &damageHigh, 0.0f);
    STalentValueParam damage;
    // The damage range is resolved first, then widened by the share of the hit. A hit of 40 with
    // percentages of 0.25 and 0.5 and a damage of 5 to 8 gives 15 to 28.
    damage.fMin = damageLow + attack->fDamage * percentLow;
    damage.fMax = damageHigh + attack->fDamage * percentHigh;
    harming->SetDamage(damage);
}

// ---------------------------------------------------------------------------------------
// Delayed damage.

bool CPUDelayedDamage::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "damageAmount"))
        m_uDamageAmount = ParseTalentValueRange(value ? value : "");
    else if (KeyIs(key, "damageType"))
        m_uDamageType = ParseDamageType(value ? value : "");
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUDelayedDamage::CopyFrom(IPowerup& other)
{
    // A powerup of another class gives just the common settings through the base copy below.
    if (CPUDelayedDamage* source = PowerupCast<CPUDelayedDamage>(other); source && source != this)
    {
        m_uDamageAmount = source->m_uDamageAmount;
        m_uDamageType = source->m_uDamageType;
    }
    CPowerup::CopyFrom(other);
}

// The damage is worked out when the powerup ends, from the source's record and charge at that
// moment, not those at the time it was applied.
void CPUDelayedDamage::OnDeactivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    // The source may have gone while the powerup was running. Without it there is no record to
    // scale by and no attacker to name, so nothing is queued.
    if (!carrier || !attached.Get()->IsSourceValid()) return;
    CActor* source = SourceActor(attached);
    if (!source) return;
    const float charge = ChargeOf(source);
    // The charge goes in squared, so a partial charge counts for much less: 0.5 is passed as 0.25,
    // and a full 1 stays 1.
    const int16_t amount = int16_t(ResolveTalentValueInt(m_uDamageAmount, source->GetStatRecord(), charge * charge, nullptr));
    SAttackInfo hit;
    hit.hAttacker = source->GetHandle();
    hit.fDamage = float(amount);
    hit.uDamageType = m_uDamageType;
    hit.iAttackType = 0;
    hit.uDamageMods = 0;
    ClearAttackInfo(hit);
    // Refused (nothing happens) for no damage, a pending hit or a full pool.
    carrier->QueueDelayedDamage(hit, 0.1f);
}
