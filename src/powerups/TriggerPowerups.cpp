// The health-threshold, interaction and chance-of-new-powerup powerups.
#include "powerups/TriggerPowerups.h"

#include <cstdlib>
#include <strings.h>

#include "app/Cheats.h"
#include "combat/AttackInfo.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Random.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"

using namespace powerup_carriers;

namespace
{
// A carrier whose affect mask has either attribute takes the hit unheld in OnHurt.
constexpr int32_t kAttrHealthRegen = 54, kAttrHealthRegenPct = 55;
constexpr int32_t kCheatHoldsNoThreshold = 3;
constexpr float kUnheldDamage = 1000000.0f;
// Used in place of the source entity's pool when StartRecord finds no such entity.
constexpr uint32_t kZonePool = 12;
constexpr uint32_t kStopInteractionLayer = 5, kStopAllLayers = 6;

// The carrier enters its node of the name with the node's own animation and speed.
void EnterOwnNode(CActor* carrier, handle_str<3> name)
{
    if (!carrier || name.empty()) return;
    if (CCombatNode* node = carrier->FindNode(name))
        carrier->TryEnterNode(node, node->GetAnimId(), node->GetPlaySpeed(carrier), 0, false, false, 0);
}

SPowerupHandle Handle(const TAttachedRef& attached)
{
    return AttachedHandleFromRef(attached);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The event names.

int32_t ParseTriggerName(const char* text)
{
    struct SName
    {
        const char* m_pszName;
        int32_t m_iEvent;
    };
    // The hurt-attempt event was first written "OnHurtAttemt"; files that use that spelling
    // keep working, and the correct spelling fires the same event.
    static const SName kNames[] = {
        {"OnActivate", 1},     {"OnDeactivate", 2},      {"OnDeath", 3},       {"OnDamage", 4},
        {"OnAttemptHit", 5},   {"OnHurtAttemt", 6},      {"OnHurtAttempt", 6}, {"OnHurt", 7},
        {"OnHurtCritical", 8}, {"OnHurtNonCritical", 9},
    };
    // 0 doubles as "no event": RunEvent ignores it, so a record with a missing or unknown name
    // takes up a slot but never starts.
    if (!text) return 0;
    for (const SName& name : kNames)
        if (strcasecmp(text, name.m_pszName) == 0) return name.m_iEvent;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Health threshold.

CPUHealthTrigger::CPUHealthTrigger()
{
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupHurt);
    EnableTrigger(kPowerupThink);
}

bool CPUHealthTrigger::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    // The value is a fraction of maximum health, not points: 0.25 puts the threshold at 50 for a
    // carrier with 200.
    if (KeyIs(key, "health"))
        m_fHealth = float(atof(value ? value : ""));
    else if (KeyIs(key, "stun"))
        m_bStun = true;
    else if (KeyIs(key, "combat_node"))
        m_combatNode.Assign(value ? value : "");
    else
        return CPUSecondaryPowerup::ParseKey(key, value);
    return true;
}

void CPUHealthTrigger::CopyFrom(IPowerup& other)
{
    if (CPUHealthTrigger* source = PowerupCast<CPUHealthTrigger>(other); source && source != this)
    {
        m_fHealth = source->m_fHealth;
        m_combatNode = source->m_combatNode;
        m_bStun = false;
    }
    CPUSecondaryPowerup::CopyFrom(other);
}

// Rewrites the damage of a hit that would take the carrier from above the threshold to or past it,
// before that damage is applied. A carrier already at or below the threshold takes hits unchanged,
// so a second hit is not held until health has risen above it again.
void CPUHealthTrigger::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || !attack) return;
    const float threshold = carrier->GetMaxHealth() * m_fHealth;
    const float health = carrier->GetHealth();
    if (!(health > threshold) || health - attack->fDamage > threshold) return;
    if (AffectMaskHas(carrier, kAttrHealthRegen) || AffectMaskHas(carrier, kAttrHealthRegenPct)) return;
    if (GetCheats().IsCheatOn(kCheatHoldsNoThreshold, true) || attack->fDamage == kUnheldDamage) return;
    // The hurt trigger carries the hit's own record, which the hit pipeline applies after it.
    SAttackInfo& hit = const_cast<SAttackInfo&>(*attack);
    // With maximum health 200, fraction 0.5 and health 130, a hit of 50 is cut to 30.1 and leaves
    // 99.9. The extra 0.1 puts health under the threshold, so Update sees it as crossed.
    hit.fDamage = health - threshold + 0.1f;
    if (m_bStun) hit.uDamageMods |= kModStun;
}

// The attachment's class byte remembers which side of the threshold the carrier was on, so the
// secondary is attached once per crossing instead of on each think, and can be attached again
// after health has risen above the threshold.
void CPUHealthTrigger::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier) return;
    IAttachedPowerup* powerup = attached.Get();
    const float threshold = carrier->GetMaxHealth() * m_fHealth;
    const float health = carrier->GetHealth();
    if (threshold >= health && !powerup->GetClassByte())
    {
        powerup->SetClassByte(1);
        AttachSecondary(attached, carrier);
        // A carrier that is no longer alive gets the secondary but does not enter the node.
        if (!m_combatNode.empty() && carrier->IsAlive()) EnterOwnNode(carrier, m_combatNode);
    }
    else if (health > threshold && powerup->GetClassByte())
    {
        powerup->SetClassByte(0);
        RemoveSecondary(attached);
    }
}

void CPUHealthTrigger::OnDeactivate(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return;
    attached.Get()->SetClassByte(0);
    RemoveSecondary(attached);
}

// ---------------------------------------------------------------------------------------
// Interaction.

CPUInteraction::CPUInteraction()
{
    // Enables the whole range, so the numeric order of the trigger constants matters: one placed
    // between these two is switched on here as well.
    for (int32_t trigger = kPowerupActivate; trigger <= kPowerupHurtAttempt; ++trigger)
        EnableTrigger(trigger);
}

bool CPUInteraction::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    using namespace powerup_parse;
    // At most three elements are taken and later ones are ignored. Records are appended at
    // m_uRecords, which is not cleared here.
    for (const XmlbNode* child = element ? element->FindNextChild("InteractionEvent", nullptr) : nullptr;
         child && m_uRecords < kRecords; child = element->FindNextChild("InteractionEvent", child))
    {
        SEventRecord& record = m_aRecords[m_uRecords];
        // Starts from a blank record, so an absent attribute leaves an empty name or a cleared
        // bit.
        record = SEventRecord();
        record.m_iEvent = ParseTriggerName(Attribute(child, "Event"));
        if (const char* name = Attribute(child, "Interaction")) record.m_interaction.Assign(name);
        if (const char* name = Attribute(child, "NodeName")) record.m_node.Assign(name);
        if (IsTrue(Attribute(child, "ForceKillPowerup"))) record.m_uBits |= kForceKillPowerup;
        if (IsTrue(Attribute(child, "ClearInteractionLayer"))) record.m_uBits |= kClearInteractionLayer;
        ++m_uRecords;
    }
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

bool CPUInteraction::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    static const struct
    {
        const char* m_pszKey;
        uint8_t m_uFlag;
    } kKeys[] = {
        {"ClearToIdleOnDeactivate", kClearToIdleOnDeactivate},
        {"ClearToIdleOnActivate", kClearToIdleOnActivate},
        {"Node_Search_Interaction_Layer_Only", kSearchInteractionLayerOnly},
        {"Reset_Search_OnDeactivate", kResetSearchOnDeactivate},
        {"Reset_Search_OnDeath", kResetSearchOnDeath},
        {"Ignore_OnDeactivate_If_Dead", kIgnoreOnDeactivateIfDead},
    };
    for (const auto& row : kKeys)
        if (KeyIs(key, row.m_pszKey))
        {
            // Sets or clears the bit, which lets a definition switch off the two reset flags that
            // start out on.
            SetBit(m_uFlags, row.m_uFlag, IsTrue(value));
            return true;
        }
    return CPowerup::ParseKey(key, value);
}

void CPUInteraction::CopyFrom(IPowerup& other)
{
    if (CPUInteraction* source = PowerupCast<CPUInteraction>(other); source && source != this)
    {
        for (int32_t i = 0; i < kRecords; ++i)
            m_aRecords[i] = source->m_aRecords[i];
        m_uRecords = source->m_uRecords;
        m_uFlags = source->m_uFlags;
    }
    CPowerup::CopyFrom(other);
}

void CPUInteraction::SetSearchLayer(CActor* carrier, bool layerOnly)
{
    // Without the layer-only flag the stop layer is left as it is, whatever layerOnly says.
    if (!carrier || !Has(kSearchInteractionLayerOnly)) return;
    if (SStyleSet* set = carrier->GetStyleSet())
        SetStopLayer(*set, layerOnly ? kStopInteractionLayer : kStopAllLayers);
}

void CPUInteraction::ClearToIdle(CActor* carrier)
{
    if (carrier) carrier->ChangeNode(carrier->FindNode("idle"), true, -1);
}

void CPUInteraction::StartRecord(const TAttachedRef& attached, CActor* carrier, const SEventRecord& record,
                                 bool layerOnly)
{
    // A record without an interaction does nothing, even if it names a node.
    if (record.m_interaction.empty()) return;
    const uint32_t source = attached.Get()->GetSource();
    CEntity* sourceEntity = source && source != kNoneEntityHandle ? GetEntityChecked(source) : nullptr;
    carrier->SetNodeSetName(sourceEntity ? sourceEntity->GetPoolId() : kZonePool, record.m_interaction,
                            false);
    // The interaction and the stop layer are set before FindNode below, so the node is looked up
    // with both in place.
    SetSearchLayer(carrier, layerOnly);
    if (record.m_node.empty()) return;
    if (CCombatNode* node = carrier->FindNode(record.m_node)) carrier->ChangeNode(node, true, -1);
}

// Starts each record that matches the event, in the order they were read, so with several matches
// the last one to set an interaction or node prevails.
void CPUInteraction::RunEvent(const TAttachedRef& attached, int32_t event, bool layerOnly)
{
    CActor* carrier = CarrierActor(attached);
    if (!carrier || event == 0) return;
    for (int32_t i = 0; i < m_uRecords; ++i)
    {
        const SEventRecord& record = m_aRecords[i];
        if (record.m_iEvent != event) continue;
        if (record.m_uBits & kForceKillPowerup)
        {
            // The detach is delayed because the rest of the loop still uses the attachment. The
            // flag makes OnDeactivate skip its idle change and records when the removal comes.
            carrier->ScheduleDetachPowerup(Handle(attached), 0.01f);
            attached.Get()->SetClassFlag2(true);
        }
        StartRecord(attached, carrier, record, (record.m_uBits & kClearInteractionLayer) ? false : layerOnly);
        // A record may have changed the carrier's styles; the attachment itself stays valid
        // until its delayed removal.
        if (!attached.IsValid()) return;
    }
}

void CPUInteraction::OnActivate(const TAttachedRef& attached)
{
    const bool layerOnly = Has(kSearchInteractionLayerOnly);
    // Going to idle replaces the OnActivate records; the two are not combined.
    if (!Has(kClearToIdleOnActivate))
        RunEvent(attached, 1, layerOnly);
    else
        ClearToIdle(CarrierActor(attached));
    // Applied last, so with the layer-only flag set, layer 5 holds after activation even if a
    // record with the clear bit chose 6 for its own lookup.
    SetSearchLayer(CarrierActor(attached), layerOnly);
}

void CPUInteraction::OnDeactivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    // Done ahead of the early returns, so the search is widened again even for a killed powerup or
    // a dead carrier.
    if (Has(kResetSearchOnDeactivate)) SetSearchLayer(carrier, false);
    if (!carrier || attached.Get()->GetClassFlag2()) return;
    if (Has(kIgnoreOnDeactivateIfDead) && carrier->IsDead()) return;
    // Idle takes the place of the OnDeactivate records. When they do run, the inverted reset flag
    // keeps StartRecord from putting back the layer limit just lifted.
    if (Has(kClearToIdleOnDeactivate))
        ClearToIdle(carrier);
    else
        RunEvent(attached, 2, !Has(kResetSearchOnDeactivate));
}

void CPUInteraction::OnDeath(const TAttachedRef& attached, void* argument)
{
    if (Has(kResetSearchOnDeath)) SetSearchLayer(CarrierActor(attached), false);
    // Inverted as in OnDeactivate, so a death record does not narrow the search again after the
    // reset.
    RunEvent(attached, 3, !Has(kResetSearchOnDeath));
    CPowerup::OnDeath(attached, argument);
}

void CPUInteraction::OnDamage(const TAttachedRef& attached, uint32_t, const SAttackInfo*)
{
    // The attack is not examined, so a hit with no damage counts here, unlike in OnHurt.
    RunEvent(attached, 4, Has(kSearchInteractionLayerOnly));
}

void CPUInteraction::OnAttemptHit(const TAttachedRef& attached, uint32_t, const SAttackInfo*)
{
    RunEvent(attached, 5, Has(kSearchInteractionLayerOnly));
}

void CPUInteraction::OnHurtAttempt(const TAttachedRef& attached, SAttackInfo*)
{
    RunEvent(attached, 6, Has(kSearchInteractionLayerOnly));
}

void CPUInteraction::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    if (!attack || !(attack->fDamage > 0.0f)) return;
    const bool layerOnly = Has(kSearchInteractionLayerOnly);
    // A critical hit runs event 8 and then 7, another hit 9 and then 7, so where both have records
    // the general OnHurt one has the last word on the node.
    RunEvent(attached, (attack->uDamageMods & kModCritical) ? 8 : 9, layerOnly);
    RunEvent(attached, 7, layerOnly);
}

// ---------------------------------------------------------------------------------------
// Chance of a new powerup.

bool CPUChanceOfNewPowerup::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "chance")) return CPUSecondaryPowerup::ParseKey(key, value);
    // Text that is not a number gives 0, while leaving the key out keeps the default of 1.
    m_fChance = float(atof(value ? value : ""));
    return true;
}

void CPUChanceOfNewPowerup::CopyFrom(IPowerup& other)
{
    if (CPUChanceOfNewPowerup* source = PowerupCast<CPUChanceOfNewPowerup>(other); source && source != this)
        m_fChance = source->m_fChance;
    CPUSecondaryPowerup::CopyFrom(other);
}

void CPUChanceOfNewPowerup::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo* attack)
{
    if (!attached.IsValid() || !attack || !(attack->fDamage > 0.0f)) return;
    CEntity* entity = other && other != kNoneEntityHandle ? GetEntityChecked(other) : nullptr;
    CGameEntity* victim = entity ? combat::AsGame(entity) : nullptr;
    if (!victim) return;
    // Draws once per damaging hit: a chance of 0.25 passes on draws below 0.25. The secondary goes
    // to the victim, which need not be an actor, and not to the carrier.
    if (RandomFloat(true) < m_fChance) AttachSecondary(attached, victim);
}
