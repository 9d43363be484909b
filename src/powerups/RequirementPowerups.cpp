// The requirement gate and the mark that a chosen kind of hit removes; and the actor's
// finisher variant, which the mark's node test reads.
#include "powerups/RequirementPowerups.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/DamageTypes.h"
#include "combat/AttackInfo.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/ExternalCombatNodeInterface.h"
#include "core/Random.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupParse.h"

namespace
{
// Keeps a powerup on its carrier only while requirements hold, and turns a matching hit on a
// marked carrier into a delayed finishing blow. The gate tests when asked whether it can apply, on
// activation and on weapon changes, and schedules its own removal. The mark builds on the gate:
// ParseKey gathers masks, names and flags, and OnHurtAttempt passes a hit through Matches, Remove
// and DeliverFinishingBlow in that order. Update removes the mark on state changes that no hit
// reports. Detaching is scheduled, so the attachment can still be read during the call.
constexpr uint32_t kModWeapon = 0x40000;
constexpr int32_t kHitSoundFinisher = 16;

CActor* CarrierActor(const TAttachedRef& attached)
{
    return attached.IsValid() ? GetActor(attached.Get()->GetTarget()) : nullptr;
}

// An actor whose stat record names a character (a hero or a named foe).
bool HasCharacter(CActor* actor)
{
    return actor && actor->GetStatRecord() && !actor->GetCharacter().empty();
}
} // namespace

// ---------------------------------------------------------------------------------------
// Requirement gate.

CPUWeaponRequire::CPUWeaponRequire()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupChangeWeapon);
}

bool CPUWeaponRequire::ParseBlock(const XmlbNode* element, const char* inheritFrom, int32_t extra)
{
    // Both reads run whatever the first returns, so a block whose requirements fail to load still
    // goes through the base parser before it is refused.
    const bool read = m_requirements.Load(element);
    const bool parsed = CPowerup::ParseBlock(element, inheritFrom, extra);
    return parsed && read;
}

bool CPUWeaponRequire::CanApplyTo(uint32_t target)
{
    CActor* actor = target && target != kNoneEntityHandle ? GetActor(target) : nullptr;
    return actor && m_requirements.EvaluateForActor(actor, 0, false);
}

void CPUWeaponRequire::RemoveWhenUnmet(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    if (carrier && !m_requirements.EvaluateForActor(carrier, 0, false))
        carrier->ScheduleDetachPowerup(AttachedHandleFromRef(attached), 0.01f);
}

void CPUWeaponRequire::OnActivate(const TAttachedRef& attached)
{
    RemoveWhenUnmet(attached);
}

void CPUWeaponRequire::OnChangeWeapon(const TAttachedRef& attached)
{
    RemoveWhenUnmet(attached);
}

void CPUWeaponRequire::CopyFrom(IPowerup& other)
{
    if (CPUWeaponRequire* source = PowerupCast<CPUWeaponRequire>(other); source && source != this)
        m_requirements.Assign(source->m_requirements);
    CPowerup::CopyFrom(other);
}

// ---------------------------------------------------------------------------------------
// The mark that hits remove.

CPURemoveOnEvents::CPURemoveOnEvents()
{
    EnableTrigger(kPowerupHurtAttempt);
}

bool CPURemoveOnEvents::ParseKey(const char* key, const char* value)
{
    using namespace powerup_parse;
    const char* text = value ? value : "";
    if (KeyIs(key, "OnCombatNode"))
    {
        // The word sets a flag instead of naming a node, since the node then depends on the
        // carrier's variant at the time of the hit. Matches tests the flag first, so it wins over
        // a name given by another key.
        if (strcasecmp(text, "randomfinisher") == 0)
            m_uFlags |= kRandomFinisher;
        else
            m_combatNode.Assign(text);
    }
    else if (KeyIs(key, "no_remove"))
        SetBit(m_uFlags, kNoRemove, IsTrue(text));
    else if (KeyIs(key, "instant_death"))
        SetBit(m_uFlags, kInstantDeath, IsTrue(text));
    else if (KeyIs(key, "spawn_goodies"))
        SetBit(m_uFlags, kSpawnGoodies, IsTrue(text));
    else if (KeyIs(key, "shared_powerup"))
        m_sharedPowerup.Assign(text);
    else if (KeyIs(key, "remove_eventtag"))
        m_uRemoveEventTag = uint8_t(strtol(text, nullptr, 10));
    else if (KeyStarts(key, "OnDamageType", 12))
        m_uDamageTypes |= ParseDamageType(text);
    else if (KeyStarts(key, "OnDamageMod", 11))
        m_uDamageMods |= ParseDamageModWords(text);
    else if (KeyStarts(key, "On_vorkan_e", 11))
    {
        SetBit(m_uFlags, kEndOfTeamSpecial, IsTrue(text));
        // Update has work only with this flag or the flight flag, so thinking is enabled here and
        // not in the constructor.
        if (m_uFlags & kEndOfTeamSpecial) EnableTrigger(kPowerupThink);
    }
    else if (KeyStarts(key, "On_flying_e", 11))
    {
        SetBit(m_uFlags, kEndOfFlight, IsTrue(text));
        if (m_uFlags & kEndOfFlight) EnableTrigger(kPowerupThink);
    }
    else if (KeyStarts(key, "OnAttackType", 12))
        m_uAttackTypes |= 1u << ((ParseAttackType(text) + 31u) % 32u);
    else
        return CPUWeaponRequire::ParseKey(key, value);
    return true;
}

void CPURemoveOnEvents::CopyFrom(IPowerup& other)
{
    if (CPURemoveOnEvents* source = PowerupCast<CPURemoveOnEvents>(other); source && source != this)
    {
        m_uDamageTypes = source->m_uDamageTypes;
        m_uAttackTypes = source->m_uAttackTypes;
        m_uDamageMods = source->m_uDamageMods;
        m_combatNode = source->m_combatNode;
        m_sharedPowerup = source->m_sharedPowerup;
        m_uRemoveEventTag = source->m_uRemoveEventTag;
        m_uFlags = uint8_t(source->m_uFlags & 0x3Fu);
    }
    CPUWeaponRequire::CopyFrom(other);
}

bool CPURemoveOnEvents::Matches(CGameEntity* carrier, const SAttackInfo& attack)
{
    // Any one mask is enough; the three are alternatives, not conditions to be met together. An
    // empty mask matches nothing.
    if (attack.uDamageType & m_uDamageTypes) return true;
    if (attack.uDamageMods & m_uDamageMods) return true;
    // Attack type n is kept in bit n - 1, and type 0 wraps to bit 31: type 1 gives (1 + 31) % 32 =
    // 0, type 0 gives 31. ParseKey builds the mask with the same formula, so the two must change
    // together.
    if (m_uAttackTypes >> ((attack.iAttackType + 31u) % 32u) & 1u) return true;
    if (!(m_uFlags & kRandomFinisher) && m_combatNode.empty()) return false;

    CActor* attacker = attack.hAttacker && attack.hAttacker != kNoneEntityHandle ? GetActor(attack.hAttacker)
                                                                                 : nullptr;
    // A weapon hit by a character skips the node name comparison, but still needs the carrier to
    // be an actor.
    const bool weaponHit = HasCharacter(attacker) && (attack.uDamageMods & kModWeapon);
    CActor* carrierActor = carrier ? AsActor(carrier) : nullptr;
    if (!weaponHit)
    {
        if (!carrierActor) return false;
        const char* expected = (m_uFlags & kRandomFinisher) ? GetExtrnalCombatNodeInterface().GetFinisherNodeName(
                                                                  carrierActor->GetRandomVariant())
                                                            : m_combatNode.c_str();
        const char* node = handle_str<3>::FromValue(attack.hNodeName).c_str();
        // An empty expected name never matches, even against a hit whose node name is empty too.
        if (!expected[0] || strcasecmp(node, expected) != 0) return false;
    }
    if (!carrierActor) return false;
    if (carrierActor->GetRandomVariant() != 0) return true;
    // The knockback finisher also asks for a full charge, or a weapon hit of a character.
    if (!attacker) return false;
    // Reached with variant 0 only: without a weapon hit, a hit from the right node at charge 0.9
    // leaves the mark on, while at 0.96 it matches.
    return attacker->GetChargeFraction() > 0.95f || weaponHit;
}

void CPURemoveOnEvents::Remove(const TAttachedRef& attached, CGameEntity* carrier)
{
    IAttachedPowerup* powerup = attached.Get();
    // The detach is only posted, so the attachment's source can still be read below.
    carrier->ScheduleDetachPowerup(AttachedHandleFromRef(attached), 0.01f);
    // Tag 0 stands for no event; the mark then just comes off.
    if (!m_uRemoveEventTag) return;
    CCombatNode* node = reinterpret_cast<CCombatNode*>(powerup->GetApplyingNode());
    const uint32_t sourceHandle = powerup->GetSource();
    CActor* source = sourceHandle && sourceHandle != kNoneEntityHandle ? GetActor(sourceHandle) : nullptr;
    CActor* carrierActor = AsActor(carrier);
    if (node && source && carrierActor) node->FireTaggedEvent(m_uRemoveEventTag, carrierActor, source);
}

void CPURemoveOnEvents::OnHurtAttempt(const TAttachedRef& attached, SAttackInfo* attack)
{
    if (!attached.IsValid() || !attack) return;
    CGameEntity* carrier = combat::AsGame(GetEntity(attached.Get()->GetTarget()));
    if (!carrier) return;
    // The finishing blow this mark made is never a hit that removes it.
    if (attack->iAttackType == 0 && attack->uDamageType == kDmgDirect && attack->bSilent) return;
    if (!Matches(carrier, *attack)) return;
    // With no_remove the mark stays and goes on turning later matching hits into blows.
    if (!(m_uFlags & kNoRemove)) Remove(attached, carrier);
    CActor* carrierActor = AsActor(carrier);
    // A silent hit can take the mark off but never causes a blow.
    if (carrierActor && !attack->bSilent) DeliverFinishingBlow(carrierActor, *attack);
}

void CPURemoveOnEvents::DeliverFinishingBlow(CActor* carrier, SAttackInfo& attack)
{
    SVec3 centre;
    carrier->GetCenter(centre);
    if (m_uFlags & kSpawnGoodies) GetGameObject().SpawnOrbs(RandomInt(1, 5, true), centre);
    SAttackInfo blow;
    // The damage is copied before the original hit is zeroed below: a hit of 40 leaves a blow of
    // 120 due in 0.1 s and itself carries 0 once the blow is queued.
    CopyAttackInfo(blow, attack);
    // The copy holds the original hit's id; a fresh one keeps the two apart as separate attacks.
    blow.iAttackId = GetCombatSystem().NextAttackId();
    blow.bSilent = 1;
    blow.bNoDamage = 0;
    if (!m_sharedPowerup.empty())
    {
        blow.hExtraName = handle_str<3>(m_sharedPowerup.c_str()).value();
        blow.uExtra8 = 0;
    }
    if (m_uFlags & kInstantDeath) blow.uDamageMods |= kModKill;
    blow.fDamage *= 3.0f;
    blow.iAttackType = 0;
    blow.uDamageType = kDmgDirect;
    // The hit loses its damage only when the blow that replaces it was taken: a carrier
    // with a delayed hit pending (or a full pool) keeps the hit as it was.
    if (carrier->QueueDelayedDamage(blow, 0.1f)) attack.fDamage = 0.0f;
    GetCombatSystem().PlayHitSound(kHitSoundFinisher, nullptr, centre, 0.0f, 1.0f);
}

void CPURemoveOnEvents::Update(const TAttachedRef& attached)
{
    if (!attached.IsValid()) return;
    CEntity* entity = GetEntity(attached.Get()->GetTarget());
    CGameEntity* carrier = entity ? combat::AsGame(entity) : nullptr;
    if (!carrier) return;
    if ((m_uFlags & kEndOfTeamSpecial) && !GetGameObject().IsStateFlag3())
    {
        // Returning after this keeps a mark with both end flags from being removed, and its event
        // fired, twice in one update.
        Remove(attached, carrier);
        return;
    }
    CActor* actor = AsActor(carrier);
    if ((m_uFlags & kEndOfFlight) && actor && !actor->IsFlying()) Remove(attached, carrier);
}

int32_t CPURemoveOnEvents::GetDescription(const TAttachedRef& attached, char* buffer, int32_t size,
                                          bool* outFlag)
{
    CActor* carrier = CarrierActor(attached);
    // Only the random finisher builds its own text, as the wording depends on the carrier's
    // variant; without a carrier actor or a usable buffer the base answers instead.
    if (!(m_uFlags & kRandomFinisher) || !carrier || !buffer || size <= 0)
        return CPUWeaponRequire::GetDescription(attached, buffer, size, outFlag);
    const char* own = GetSpecialDescription() ? GetStrings().Get(GetSpecialDescription()) : "";
    const uint16_t finisherText =
        GetExtrnalCombatNodeInterface().GetFinisherValue(carrier->GetRandomVariant());
    const char* finisher = GetStrings().Get(finisherText);
    // The texts are copied as they stand: they are never a format.
    buffer[0] = 0;
    size_t at = 0;
    auto append = [&](const char* text) {
        // One byte stays reserved for the terminator: a size of 8 takes at most 7 characters over
        // all the appended pieces, and the rest is dropped.
        for (; text && *text && at + 1 < size_t(size); ++text) buffer[at++] = *text;
        buffer[at] = 0;
    };
    if (own && own[0])
    {
        append(own);
        append("\n");
    }
    append(finisher);
    if (outFlag) *outFlag = true;
    return int32_t(at);
}
