// The powerups that change one thing about their carrier actor.
#include "powerups/ActorChangePowerups.h"

#include <cstdlib>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatActors.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/ExternalCombatNodeInterface.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "fx/FxManager.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupParse.h"
#include "ui/hud/Hud.h"

namespace
{
// The classes here take their settings as key and value text through ParseKey, pass keys they
// don't know to CPowerup, and act when an enabled trigger reaches their handler. Their fields hold
// settings alone: the actor to change comes in with the attachment reference and is looked up
// again on each call that needs it, and a handler that finds none does nothing. CopyFrom carries
// the settings from one definition to another of the same class. Chances are rolled inside the
// handlers, so each trigger gets a fresh roll.
constexpr int32_t kCustomEffects = 3;

// Answers null for an invalid reference, so a handler needs just one test of the result before it
// touches the actor.
CActor* CarrierActor(const TAttachedRef& attached)
{
    return attached.IsValid() ? GetActor(attached.Get()->GetTarget()) : nullptr;
}

// The record of the actor that gave the powerup, which need not be the carrier. A zero or
// kNoneEntityHandle source is sorted out before the actor lookup; both end in a null record.
SCharacterRecord* SourceRecord(const TAttachedRef& attached)
{
    const uint32_t source = attached.IsValid() ? attached.Get()->GetSource() : 0;
    CActor* actor = source && source != kNoneEntityHandle ? GetActor(source) : nullptr;
    return actor ? actor->GetStatRecord() : nullptr;
}

// A talent-value number field for the record: the talent value, or its first number.
float FirstValue(const STalentValueParam& param, const SCharacterRecord* record)
{
    // A plain range isn't drawn from: with fMin 0.2 and fMax 0.5 the answer is 0.2 each time.
    if (!param.IsTalentValue()) return param.fMin;
    return EvaluateTalentValueParamFlagged(param, record, nullptr, 0.0f);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Weapon trails.

bool CPUTrailReplace::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "replace")) return CPowerup::ParseKey(key, value);
    m_bReplace = powerup_parse::IsTrue(value);
    return true;
}

void CPUTrailReplace::CopyFrom(IPowerup& other)
{
    // A source of another class fails the cast and the setting stays as it is; the base part is
    // copied in either case.
    if (CPUTrailReplace* source = PowerupCast<CPUTrailReplace>(other); source && source != this)
        m_bReplace = source->m_bReplace;
    CPowerup::CopyFrom(other);
}

void CPUTrailReplace::OnTrail(const TAttachedRef& attached, void* trail)
{
    CActor* carrier = CarrierActor(attached);
    if (!trail || !carrier) return;
    // The effect to play belongs to the definition, not to the attachment, so both references must
    // be valid before the lookup.
    const TPowerupRef definition = attached.Get()->GetDefinition();
    if (!definition.IsValid()) return;
    const TFxCoreRef effect = definition.Get()->FindEffect(kCustomEffects);
    if (!effect.IsValid() || !effect.Get()->GetEffectId()) return;
    // The trigger passes the event as void*, so nothing checks the type here: the sender must pass
    // a pointer to a CCombatNodeEvent.
    CCombatNodeEvent* event = static_cast<CCombatNodeEvent*>(trail);
    const uint32_t templateId = effect.Get()->GetEffectId();
    // Replacing hands the event itself to the combat node interface. Otherwise the event is left
    // alone and a second effect is played on the carrier at the same bone.
    if (m_bReplace)
    {
        GetExtrnalCombatNodeInterface().ReplaceTrailEffect(templateId, event);
        return;
    }
    // This test must come before the cast to CCEEffectTrail below, because GetBone is read through
    // that type. The replacing branch needs no such cast and has already returned.
    if (!event->IsA(EEventKind::CCEEffectTrail)) return;
    SFxPlayParams request = {};
    request.m_uTemplateId = templateId;
    request.m_vPosition = carrier->GetOrigin();
    request.m_uFirstEntity = carrier->GetHandle();
    const CCEEffectTrail* trailEvent = static_cast<const CCEEffectTrail*>(event);
    // The step through int16_t keeps the sign: a 16-bit bone of 0xFFFF becomes 0xFFFFFFFF, not
    // 65535.
    request.m_uFirstBone = uint32_t(int32_t(int16_t(trailEvent->GetBone())));
    request.m_uPlayerNumber = EvalEffectLevel(trailEvent, carrier);
    request.m_iSecondBone = -1;
    request.m_fLifeOverride = -1.0f;
    request.m_fTimeScale = carrier->GetAnimTimeScale();
    request.m_fSizeScale = 1.0f;
    request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
    GetFxManager()->PlayEffect(request);
}

// ---------------------------------------------------------------------------------------
// Size change rate.

CPUScaleActor::CPUScaleActor()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
}

bool CPUScaleActor::ParseKey(const char* key, const char* value)
{
    // strtof answers 0 for text that holds no number, so a malformed rate overwrites the default
    // of 1.0 with 0.
    if (powerup_parse::KeyIs(key, "scaleuprate"))
        m_fScaleUpRate = strtof(value ? value : "", nullptr);
    else if (powerup_parse::KeyIs(key, "scaledownrate"))
        m_fScaleDownRate = strtof(value ? value : "", nullptr);
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUScaleActor::CopyFrom(IPowerup& other)
{
    if (CPUScaleActor* source = PowerupCast<CPUScaleActor>(other); source && source != this)
    {
        m_fScaleUpRate = source->m_fScaleUpRate;
        m_fScaleDownRate = source->m_fScaleDownRate;
    }
    CPowerup::CopyFrom(other);
}

void CPUScaleActor::OnActivate(const TAttachedRef& attached)
{
    // Sets how fast a size change runs, not the size itself. CAffecter::OnCarrierChange writes the
    // same rate when a scale_factor affecter is detached, so the later of the two calls decides.
    if (CActor* carrier = CarrierActor(attached)) carrier->SetScaleRate(m_fScaleUpRate);
}

void CPUScaleActor::OnDeactivate(const TAttachedRef& attached)
{
    if (CActor* carrier = CarrierActor(attached)) carrier->SetScaleRate(m_fScaleDownRate);
}

// ---------------------------------------------------------------------------------------
// Sense display.

CPUSense::CPUSense()
{
    // Deactivation has to be enabled along with the think trigger: Update switches the display on,
    // and OnDeactivate is what switches it off again.
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupThink);
}

bool CPUSense::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "enemy")) return CPowerup::ParseKey(key, value);
    m_uEnemy = powerup_parse::IsTrue(value) ? 1 : 0;
    return true;
}

void CPUSense::CopyFrom(IPowerup& other)
{
    if (CPUSense* source = PowerupCast<CPUSense>(other); source && source != this) m_uEnemy = source->m_uEnemy;
    CPowerup::CopyFrom(other);
}

void CPUSense::Update(const TAttachedRef&)
{
    // Set again on every update, so if another sense powerup ends and clears the mode, the next
    // update of one still running brings it back.
    if (m_uEnemy) GetHud().SetSenseMode(true);
}

void CPUSense::OnDeactivate(const TAttachedRef&)
{
    // Guarded by the same setting as Update, so a powerup that didn't ask for the display can't
    // turn it off for one that did.
    if (m_uEnemy) GetHud().SetSenseMode(false);
}

// ---------------------------------------------------------------------------------------
// Skill level bonus on a chain into a power.

bool CPUSkillIncrease::ParseKey(const char* key, const char* value)
{
    // Both settings are kept in their packed form and resolved at each chain, so a talent value
    // follows the source's record at that moment.
    if (powerup_parse::KeyIs(key, "chance"))
        m_uChance = ParseTalentValueFloat(value ? value : "");
    else if (powerup_parse::KeyIs(key, "level"))
        m_uLevel = ParseTalentValueFloat(value ? value : "");
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUSkillIncrease::CopyFrom(IPowerup& other)
{
    if (CPUSkillIncrease* source = PowerupCast<CPUSkillIncrease>(other); source && source != this)
    {
        m_uChance = source->m_uChance;
        m_uLevel = source->m_uLevel;
    }
    CPowerup::CopyFrom(other);
}

void CPUSkillIncrease::OnChain(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    CCombatNode* current = carrier ? carrier->GetCurrentNode() : nullptr;
    CCombatNode* next = carrier ? carrier->GetNextNode() : nullptr;
    SCharacterRecord* record = carrier ? carrier->GetStatRecord() : nullptr;
    // All three are needed: the two nodes give the names to look up and the record holds the power
    // slots.
    if (!current || !next || !record) return;
    // A negative slot means the node's name is no power of the carrier; the cast to signed makes
    // that test work whatever integer type the lookup returns.
    const bool fromPower = int32_t(record->FindPowerSlot(current->GetName()->c_str())) >= 0;
    const bool intoPower = int32_t(record->FindPowerSlot(next->GetName()->c_str())) >= 0;
    // Only the step from an ordinary node into a power counts. A chain from one power into another
    // gets no roll, so the bonus can't be rolled again along a run of powers.
    if (fromPower || !intoPower) return;
    const SCharacterRecord* sourceRecord = SourceRecord(attached);
    const float charge = carrier->GetChargeFraction();
    const float chance = ResolveTalentValueFloat(m_uChance, sourceRecord, charge);
    if (RandomFloatRange(0.0f, 1.0f, true) > chance) return;
    // The level resolves as a float and is clamped twice, first to int32_t and then to the byte
    // the actor stores: 300 becomes 255 and -2 becomes 0, where a bare cast to uint8_t would wrap
    // 300 to 44.
    const int32_t level = ClampToInt<int32_t>(ResolveTalentValueFloat(m_uLevel, sourceRecord, charge));
    carrier->SetSkillLevelBonus(uint8_t(level < 0 ? 0 : level > 255 ? 255 : level));
    carrier->SetSkillIncreasePending(true);
    // Must follow the two setters, so the talent values are computed with the new bonus already on
    // the carrier.
    record->RecomputeTalentValues(carrier);
}

// ---------------------------------------------------------------------------------------
// Coming back after death.

CPUResurrect::CPUResurrect()
{
    // Without keys the chance and the health fraction are both 1.0. Both bounds are set, so the
    // default is a plain number and not a range.
    m_healthFraction.fMin = m_healthFraction.fMax = 1.0f;
    m_chance.fMin = m_chance.fMax = 1.0f;
    EnableTrigger(kPowerupDeath);
}

bool CPUResurrect::ParseKey(const char* key, const char* value)
{
    if (powerup_parse::KeyIs(key, "maxhealthpercent"))
        ParseTalentValueParam(m_healthFraction, value ? value : "");
    else if (powerup_parse::KeyIs(key, "chance"))
        ParseTalentValueParam(m_chance, value ? value : "");
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUResurrect::CopyFrom(IPowerup& other)
{
    if (CPUResurrect* source = PowerupCast<CPUResurrect>(other); source && source != this)
    {
        m_healthFraction = source->m_healthFraction;
        m_chance = source->m_chance;
    }
    CPowerup::CopyFrom(other);
}

void CPUResurrect::OnDeath(const TAttachedRef& attached, void*)
{
    CActor* carrier = CarrierActor(attached);
    const SCharacterRecord* record =
        carrier ? GetPowerupSourceStats(carrier, attached) : nullptr;
    // A record is required even when both settings are plain numbers. The test also covers a
    // missing carrier, since the record is null then.
    if (!record) return;
    const float chance = FirstValue(m_chance, record);
    // Written as a negated "less than", so a chance that is not a number ends here too instead of
    // passing.
    if (!(RandomFloatRange(0.0f, 1.0f, true) < chance)) return;
    const float fraction = FirstValue(m_healthFraction, record);
    // The revival is only scheduled here, kDelay ahead; the health fraction is settled now, from
    // the source's stats at the moment of death.
    carrier->ScheduleResurrection(kDelay, -1, fraction, 0, nullptr, false);
    carrier->SetAlpha(1.0f);
}
