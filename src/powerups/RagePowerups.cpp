// The berserker and feral rage powerups.
#include "powerups/RagePowerups.h"

#include "characters/CharacterRecord.h"
#include "characters/StatsData.h"
#include "characters/TalentValues.h"
#include "combat/AttackInfo.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"

using namespace powerup_carriers;

namespace
{
// Builds up a carrier's rage from its blade and physical hits and times the rage that a full meter
// starts. Activation hands the definition's duration reference to the attachment; OnDamage adds to
// the rage fraction in the stat data and, once it reaches 1, schedules the node event and sets the
// actor's end time; Update later empties the meter. The meter and the end time live on the
// carrier, not in the powerup. The feral variant only adds custom effects to its sound base.
constexpr int32_t kAttrRage = 95;
constexpr int32_t kCustomEffects = 3;

IStatsData* StatsOf(CActor* actor)
{
    SCharacterRecord* record = RecordOf(actor);
    return record ? record->m_pStats : nullptr;
}
} // namespace

float GetCarrierRage(const TAttachedRef& attached)
{
    IStatsData* stats = StatsOf(CarrierActor(attached));
    return stats ? stats->GetRageFraction() : 0.0f;
}

// ---------------------------------------------------------------------------------------
// Berserker rage.

CPUBerserkerRage::CPUBerserkerRage()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDamage);
    EnableTrigger(kPowerupThink);
}

bool CPUBerserkerRage::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "RageTime"))
        m_uRageTime = ParseTalentValueRef(text);
    else if (KeyIs(key, "ragenode"))
        m_rageNode.Assign(text);
    else if (KeyIs(key, "ragetag"))
        m_uRageTag = uint32_t(strtoul(text, nullptr, 10));
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUBerserkerRage::CopyFrom(IPowerup& other)
{
    if (CPUBerserkerRage* source = PowerupCast<CPUBerserkerRage>(other); source && source != this)
        m_uRageTime = source->m_uRageTime;
    CPowerup::CopyFrom(other);
}

// Every carrier of the definition gets its rage time: the definition keeps its own value.
void CPUBerserkerRage::OnActivate(const TAttachedRef& attached)
{
    if (CarrierActor(attached)) attached.Get()->SetClassPair(m_uRageTime);
}

void CPUBerserkerRage::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    if (!attached.IsValid() || !attack) return;
    if (attack->uDamageType != kDmgBlade && attack->uDamageType != kDmgPhysical) return;
    CActor* carrier = CarrierActor(attached);
    CActor* victim = ActorOf(other);
    if (!carrier || !victim || victim->IsDead()) return;
    IStatsData* stats = StatsOf(carrier);
    // A full meter takes no more hits, so a running rage is neither restarted nor prolonged;
    // Update has to empty it first.
    if (stats && stats->GetRageFraction() >= 1.0f) return;
    float scale = 1.0f, sum = 0.0f;
    GetAffectValue(carrier, kAttrRage, scale, attack, AFFECT_SCALE);
    GetAffectValue(carrier, kAttrRage, sum, attack, AFFECT_ADD);
    if (!stats) return;
    // A fraction of 0.9 with scale 1.5 and sum 0.1 gives 1.05. The value is read back after
    // storing, so the stored fraction decides whether the rage starts.
    stats->SetRageFraction(stats->GetRageFraction() + scale * sum);
    if (stats->GetRageFraction() < 1.0f) return;

    IAttachedPowerup* powerup = attached.Get();
    // The rage node is looked up on the powerup's source, or on the carrier if there is no source
    // actor; the event itself is scheduled on the carrier.
    CActor* nodeActor = SourceActor(attached);
    if (!nodeActor) nodeActor = carrier;
    if (CCombatNode* node = m_rageNode.empty() ? nullptr : nodeActor->FindNode(m_rageNode))
        ScheduleNodeEvent(*carrier, node, int32_t(m_uRageTag & 0xFF), nodeActor->GetHandle(), 0.01f);
    // The reference is resolved only now, against the source's record, and cut to whole seconds:
    // 7.9 becomes 7.
    const float seconds =
        float(int32_t(ResolveTalentValueRef(powerup->GetClassPair(), SourceRecord(attached), 0.0f)));
    carrier->SetRageEndTime(GetGameTime() + seconds);
}

void CPUBerserkerRage::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    IStatsData* stats = StatsOf(carrier);
    if (!stats || stats->GetRageFraction() < 1.0f) return;
    // An end time equal to the current time already ends the rage.
    if (!(carrier->GetRageEndTime() > GetGameTime())) stats->SetRageFraction(0.0f);
}

// ---------------------------------------------------------------------------------------
// Feral rage.

CPUFeralRage::CPUFeralRage()
{
    EnableTrigger(kPowerupAttemptHit);
    EnableTrigger(kPowerupDamage);
}

void CPUFeralRage::OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    CPUSound::OnAttemptHit(attached, other, attack);
    if (CarrierActor(attached)) attached.Get()->PlayEffectsFor(kCustomEffects, 1, 0, 0);
}

void CPUFeralRage::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    CPUSound::OnDamage(attached, other, attack);
    // Passes 2 where an attempted hit passes 1, so an attack and a landed hit can start different
    // effects.
    if (CarrierActor(attached)) attached.Get()->PlayEffectsFor(kCustomEffects, 2, 0, 0);
}
