// The event-calling and time-bomb powerups.
#include "powerups/EventPowerups.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "combat/AttackInfo.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "core/NumberClamp.h"
#include "core/Random.h"
#include "core/data/Values.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupParse.h"

namespace
{
// Answers a carrier's triggers in two ways: one powerup passes them on as tagged events of the
// combat node that applied it, the other hits an area around the carrier. Parsing fills the
// powerup with a table of entries per trigger, or with blast ranges, and the handlers work from
// that data and the attachment they are given. Source, target and class flag belong to the
// attachment. The flag means busy for the first powerup and exploded for the second, and in both
// it is set before the event or blast starts.
constexpr uint32_t kDmgEnergy = 0x8000;
constexpr uint32_t kModGround = 0x20000;
constexpr int32_t kTeamNone = 28, kTeamHero = 29, kTeamEnemy = 30, kTeamAltEnemy = 31;
constexpr int32_t kCustomEffects = 3;

CCombatNode* ApplyingNode(IAttachedPowerup* powerup)
{
    return reinterpret_cast<CCombatNode*>(powerup->GetApplyingNode());
}

CActor* SourceActor(IAttachedPowerup* powerup)
{
    // Both 0 and kNoneEntityHandle count as no source, so the lookup is skipped for either.
    const uint32_t source = powerup->GetSource();
    return source && source != kNoneEntityHandle ? GetActor(source) : nullptr;
}

bool IsAliveEntity(CPhysicalEntity* entity)
{
    // Null counts as dead. Actors answer through IsAlive, and other entities are alive while their
    // health is above 0.
    if (!entity) return false;
    if (CActor* actor = AsActor(entity)) return actor->IsAlive();
    return entity->GetHealth() > 0.0f;
}

uint32_t HandleIfAlive(CPhysicalEntity* entity)
{
    return IsAliveEntity(entity) ? entity->GetHandle() : kNoneEntityHandle;
}

SPowerupHandle AttachedHandle(const TAttachedRef& attached)
{
    return AttachedHandleFromRef(attached);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Event-calling powerup.

bool CPUTriggerEvents::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    using namespace powerup_parse;
    // Several FunctionEvent children may name the same trigger. The later tag then replaces the
    // earlier one, while a sponsor or thirdparty setting stays if the later child leaves that
    // attribute out.
    for (const XmlbNode* child = element ? element->FindNextChild("FunctionEvent", nullptr) : nullptr; child;
         child = element->FindNextChild("FunctionEvent", child))
    {
        const char* function = Attribute(child, "function");
        const char* tagText = Attribute(child, "triggertag");
        if (!function || !tagText) continue;
        const long tag = strtol(tagText, nullptr, 10);
        const int32_t trigger = FindPowerupTriggerByName(function);
        // Text that is not a number gives tag 0 from strtol and is skipped here, like a function
        // name with no trigger. The range check also protects the table index below.
        if (tag <= 0 || trigger < 0 || trigger >= kPowerupTriggerCount) continue;
        SEntry& entry = m_aEntries[trigger];
        entry.uTrigger = uint8_t(trigger & 0xF);
        entry.uTag = uint8_t(tag);
        if (const char* sponsor = Attribute(child, "sponsor")) entry.bSponsor = IsTrue(sponsor);
        if (const char* third = Attribute(child, "thirdparty")) entry.bThirdParty = IsTrue(third);
        // The trigger is enabled after its entry has passed the checks, so a skipped child turns
        // nothing on.
        EnableTrigger(trigger);
    }
    return CPowerup::ParseBlock(element, inheritFrom, extra);
}

void CPUTriggerEvents::CopyFrom(IPowerup& other)
{
    // The cast fails for a powerup of another class. The base copy below still runs then, so the
    // common settings are taken over in any case.
    if (CPUTriggerEvents* source = PowerupCast<CPUTriggerEvents>(other); source && source != this)
    {
        memcpy(m_aEntries, source->m_aEntries, sizeof(m_aEntries));
        // The table is replaced as a whole, but triggers are added: one already enabled on this
        // powerup stays enabled, and calls nothing if its copied entry has tag 0.
        for (int32_t trigger = 0; trigger < 32; ++trigger)
            if (source->IsTriggerEnabled(trigger)) EnableTrigger(trigger);
    }
    CPowerup::CopyFrom(other);
}

// Looks up the trigger's entry, picks the entity the event happens to, and has the applying node
// fire the tag on it. Nothing happens for an invalid attachment, an empty entry, or when there is
// no subject or node.
void CPUTriggerEvents::CallEvent(int32_t trigger, const TAttachedRef& attached, uint32_t other)
{
    if (trigger < 0 || trigger >= kPowerupTriggerCount || !attached.IsValid()) return;
    const SEntry& entry = m_aEntries[trigger];
    if (entry.uTag == 0) return;
    IAttachedPowerup* powerup = attached.Get();
    CActor* source = SourceActor(powerup);
    CEntity* subject = nullptr;
    // The third party wins over the sponsor when both are set. With neither set, the subject is
    // the carrier. For example, a hurt entry with thirdparty on fires on the attacker, since
    // OnHurt passes the attacker's handle as other.
    if (entry.bThirdParty)
        subject = other && other != kNoneEntityHandle ? GetEntity(other) : nullptr;
    else if (!entry.bSponsor)
        subject = combat::PhysicalOf(powerup->GetTarget());
    else
        subject = source;
    // A missing source ends the call just for a sponsor entry, where it is the subject. In the
    // other cases the event still fires, with a null source.
    if (!subject) return;
    if (CCombatNode* node = ApplyingNode(powerup)) node->FireTaggedEvent(entry.uTag, subject, source);
}

void CPUTriggerEvents::CallGuarded(int32_t trigger, const TAttachedRef& attached, uint32_t other)
{
    // The flag belongs to the attachment, not to one trigger. While a hurt event runs, a damage,
    // touch or attempt event of the same attachment is dropped as well, not queued.
    if (!attached.IsValid() || attached.Get()->GetClassFlag()) return;
    attached.Get()->SetClassFlag(true);
    CallEvent(trigger, attached, other);
    // The event may have removed the powerup; a stale reference is left alone.
    if (attached.IsValid()) attached.Get()->SetClassFlag(false);
}

void CPUTriggerEvents::OnActivate(const TAttachedRef& attached)
{
    // Activation, deactivation, death, think and trail go straight to CallEvent, so they neither
    // test nor set the busy flag. They pass 0 as other, which leaves a third-party entry without a
    // subject.
    CallEvent(kPowerupActivate, attached, 0);
}
void CPUTriggerEvents::OnDeactivate(const TAttachedRef& attached)
{
    CallEvent(kPowerupDeactivate, attached, 0);
}
void CPUTriggerEvents::OnDeath(const TAttachedRef& attached, void* argument)
{
    CallEvent(kPowerupDeath, attached, 0);
    CPowerup::OnDeath(attached, argument);
}
void CPUTriggerEvents::Update(const TAttachedRef& attached)
{
    CallEvent(kPowerupThink, attached, 0);
}
void CPUTriggerEvents::OnTrail(const TAttachedRef& attached, void*)
{
    CallEvent(kPowerupTrail, attached, 0);
}
void CPUTriggerEvents::OnDamage(const TAttachedRef& attached, uint32_t other, const SAttackInfo*)
{
    CallGuarded(kPowerupDamage, attached, other);
}
void CPUTriggerEvents::OnAttemptHit(const TAttachedRef& attached, uint32_t other, const SAttackInfo*)
{
    CallGuarded(kPowerupAttemptHit, attached, other);
}
void CPUTriggerEvents::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    // Without attack data there is no attacker to name, so a third-party entry calls nothing while
    // a carrier or sponsor entry still works.
    CallGuarded(kPowerupHurt, attached, attack ? attack->hAttacker : 0);
}
void CPUTriggerEvents::OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack)
{
    CallGuarded(kPowerupHurtAttempt, attached, attack ? attack->hAttacker : 0);
}
void CPUTriggerEvents::OnTouch(const TAttachedRef& attached, uint32_t other)
{
    if (!attached.IsValid()) return;
    CPhysicalEntity* carrier = combat::PhysicalOf(attached.Get()->GetTarget());
    // Touches by an entity linked to the carrier are ignored. An other of 0 skips that test and
    // goes on to the guarded call.
    if (!carrier || (other && carrier->IsLinkedTo(other))) return;
    CallGuarded(kPowerupTouch, attached, other);
}

// ---------------------------------------------------------------------------------------
// Time bomb.

CPUTimeBomb::CPUTimeBomb()
{
    // A range is packed as two 16-bit halves. The default puts the same number in both, so it does
    // not vary: 50 becomes 0x00320032. The mask keeps one end from spilling into the other.
    const uint32_t damage = uint32_t(ClampToInt<int32_t>(GetValues().GetByIndex(1, nullptr))) & 0xFFFFu;
    const uint32_t knockback = uint32_t(ClampToInt<int32_t>(GetValues().GetByIndex(4, nullptr))) & 0xFFFFu;
    m_uDamage = damage | damage << 16;
    m_uKnockback = knockback | knockback << 16;
    m_radius.fMin = m_radius.fMax = 120.0f;
    // The three triggers work as a set: activation clears the exploded flag, deactivation sets off
    // a bomb that has not gone off yet, and hurt catches a killing blow before that.
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupHurt);
}

bool CPUTimeBomb::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    if (KeyIs(key, "explosion_damage"))
        m_uDamage = ParseTalentValueRange(value ? value : "");
    else if (KeyIs(key, "explosion_radius"))
        ParseTalentValueParam(m_radius, value ? value : "");
    else if (KeyIs(key, "explosion_knockback"))
        m_uKnockback = ParseTalentValueRange(value ? value : "");
    else if (KeyIs(key, "group_to_affect"))
    {
        // An unknown word leaves the group as it was, and the key still counts as handled.
        if (KeyIs(value, "everyone"))
            m_iGroup = kGroupEveryone;
        else if (KeyIs(value, "teammates"))
            m_iGroup = kGroupTeammates;
        else if (KeyIs(value, "non_teammates"))
            m_iGroup = kGroupNonTeammates;
    }
    else
        return CPowerup::ParseKey(key, value);
    return true;
}

void CPUTimeBomb::CopyFrom(IPowerup& other)
{
    if (CPUTimeBomb* source = PowerupCast<CPUTimeBomb>(other); source && source != this)
    {
        m_uDamage = source->m_uDamage;
        m_radius = source->m_radius;
        m_uKnockback = source->m_uKnockback;
    }
    CPowerup::CopyFrom(other);
}

void CPUTimeBomb::OnActivate(const TAttachedRef& attached)
{
    // A new attachment starts out unexploded, so that OnDeactivate or OnHurt can set it off.
    if (attached.IsValid()) attached.Get()->SetClassFlag(false);
}

void CPUTimeBomb::OnDeactivate(const TAttachedRef& attached)
{
    if (!attached.IsValid() || !combat::PhysicalOf(attached.Get()->GetTarget())) return;
    // A bomb that went off earlier has its flag set and just ends here. Otherwise this is the
    // moment its time ran out or it was removed.
    if (!attached.Get()->GetClassFlag()) Detonate(attached);
}

void CPUTimeBomb::OnHurt(const TAttachedRef& attached, const SAttackInfo* attack)
{
    // Damage dealt by powerups does not set the bomb off. The blast and the self hit in Explode
    // carry this mark, so they cannot start the bomb again through here.
    if (!attached.IsValid() || !attack || attack->bFromPowerup) return;
    CPhysicalEntity* carrier = combat::PhysicalOf(attached.Get()->GetTarget());
    // The hit is compared with the health the carrier still has: with 30 health left, a hit of 30
    // sets the bomb off and one of 29 does not.
    if (!IsAliveEntity(carrier) || attack->fDamage < carrier->GetHealth()) return;
    // A second lethal hit before the bomb is taken off finds it exploded already.
    if (!attached.Get()->GetClassFlag()) Detonate(attached);
}

void CPUTimeBomb::Detonate(const TAttachedRef& attached)
{
    // The flag goes up before the blast, because the blast can hurt the carrier and lead back into
    // a handler. CPUCharged looks at this flag and not at the attack, so it depends on this order.
    attached.Get()->SetClassFlag(true);
    attached.Get()->PlayEffectsFor(kCustomEffects, 1, 0, 0);
    Explode(attached);
}

// Rolls the blast's numbers from the source's record, hits the area around the carrier under a
// borrowed team, restores the team, then deals with the carrier itself if it is still alive.
void CPUTimeBomb::Explode(const TAttachedRef& attached)
{
    IAttachedPowerup* powerup = attached.Get();
    CPhysicalEntity* carrier = combat::PhysicalOf(powerup->GetTarget());
    CActor* carrierActor = carrier ? AsActor(carrier) : nullptr;
    CActor* source = SourceActor(powerup);
    const SCharacterRecord* record = source ? source->GetStatRecord() : nullptr;
    // Without a source actor and its record the ranges cannot be resolved, so there is no blast.
    // The flag and effects from Detonate stay as they are.
    if (!carrier || !source || !record) return;

    int32_t damageHigh = 0, knockbackHigh = 0;
    const int32_t damageLow = ResolveTalentValueInt(m_uDamage, record, 0.0f, &damageHigh);
    const int32_t knockbackLow = ResolveTalentValueInt(m_uKnockback, record, 0.0f, &knockbackHigh);
    float radiusHigh = 0.0f;
    const float radiusLow = EvaluateTalentValueParamFlagged(m_radius, record, &radiusHigh, 0.0f);
    // Damage is rolled once and used for both the area and an actor carrier's own hit, so the two
    // match.
    const int32_t damage = RandomInt(damageLow, damageHigh, true);
    const float radius = RandomFloatRange(radiusLow, radiusHigh, true);
    const int32_t knockback = RandomInt(knockbackLow, knockbackHigh, true);

    // For the blast only the carrier takes the side the group asks for: on "teammates" it
    // counts as the other side, so that its own side is hit.
    int32_t rawTeam = kTeamNone;
    // The team is read from the flags as well as from GetTeam, because the flag value is what goes
    // back after the blast. A carrier with none of the three goes back to kTeamNone.
    for (int32_t team : {kTeamHero, kTeamEnemy, kTeamAltEnemy})
        if (carrier->TestFlag(team)) rawTeam = team;
    const bool switched = carrier->TestFlag(kFlagTeamSwitched);
    const int32_t team = carrier->GetTeam();
    // For "teammates", a carrier on team 29 becomes 30 for the blast, and one on 30 or 31 becomes
    // 29. For "non_teammates" the team is not touched.
    if (m_iGroup == kGroupEveryone)
        carrier->SetTeam(kTeamNone);
    else if (m_iGroup == kGroupTeammates)
        carrier->SetTeam(team == kTeamEnemy || team == kTeamAltEnemy ? kTeamHero : kTeamEnemy);

    SAttackInfo blast;
    ClearAttackInfo(blast);
    blast.hAttacker = IsAliveEntity(carrier) ? carrier->GetHandle() : kNoneEntityHandle;
    blast.fDamage = float(damage);
    blast.sKnockback = int16_t(knockback);
    blast.iAttackType = 4;
    blast.uDamageType = kDmgEnergy;
    blast.uDamageMods = kModGround;
    blast.bFromPowerup = 1;
    SVec3 centre;
    carrier->GetCenter(centre);
    GetCombatSystem().AttackAreaAt(centre, radius, blast, carrier);

    // The team must go back before the carrier's own hit below, so that the hit finds it on its
    // real side. The switched mark is saved before the change and raised again after SetTeam.
    if (m_iGroup != kGroupNonTeammates)
    {
        carrier->SetTeam(rawTeam);
        if (switched) carrier->SetTeamSwitched(true);
    }
    // The blast may already have killed the carrier, and then no self hit or detachment is needed
    // from here.
    if (!IsAliveEntity(carrier)) return;

    SAttackInfo self;
    ClearAttackInfo(self);
    if (carrierActor)
    {
        // A carrier that applied the bomb to itself has no separate attacker. It takes the damage
        // directly through ReceiveDamage with no attacker handle, instead of through HitVictim.
        CActor* hitSource = source == carrierActor ? nullptr : source;
        self.hAttacker = hitSource ? HandleIfAlive(hitSource) : kNoneEntityHandle;
        self.fDamage = float(damage);
        self.iAttackType = 4;
        self.uDamageType = kDmgEnergy;
        self.uDamageMods = kModGround | kModPopup;
        self.iAttackId = GetCombatSystem().NextAttackId();
        self.bFromPowerup = 1;
        // Removal is scheduled before the hit, since the hit may kill the carrier and end the
        // attachment first.
        carrier->ScheduleDetachPowerup(AttachedHandle(attached), 0.01f);
        if (hitSource)
            GetCombatSystem().HitVictim(hitSource, carrier, self, false);
        else
            carrier->ReceiveDamage(self, false, true, true);
        return;
    }
    self.hAttacker = HandleIfAlive(source);
    // A carrier that is not an actor is meant to break, so it gets a fixed huge damage instead of
    // the rolled one. One that ignores damage loses the powerup but is not hit.
    self.fDamage = 1000000.0f;
    self.bFromPowerup = 1;
    carrier->ScheduleDetachPowerup(AttachedHandle(attached), 0.01f);
    if (!carrier->IgnoresDamage()) GetCombatSystem().HitVictim(source, carrier, self, false);
}
