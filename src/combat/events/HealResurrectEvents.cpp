// The heal, removal, powerup-removal and resurrection events.
#include <cmath>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/AttackInfo.h"
#include "combat/CombatActors.h"
#include "combat/events/CombatNodeEvent.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/FightStyle.h"
#include "core/KeyIndex.h"
#include "entities/World.h"
#include "fx/FxManager.h"
#include "game/camera/Camera.h"
#include "powerups/EntityPowerups.h"

namespace
{
// Rounds a non-integer toward positive infinity.
float RoundUp(float value)
{
    // A fraction just below zero rounds to zero: -0.5 gives -0, which the callers' test against
    // 0.0f treats as no change. 37.5 gives 38, and whole numbers stay as they are.
    return std::ceil(value);
}

// The actors of the team within the sphere (radius 0 or less: anywhere), in the query's
// base order; the count found (at most `capacity`).
int32_t FindTeamActors(CActor* around, int32_t team, float radius, CActor** out, int32_t capacity)
{
    // The results are copied into the caller's array and both query objects are released before
    // returning, so callers can change the actors without a live query behind them. Without a
    // query the count is 0 and the array is left untouched.
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0);
    if (!query) return 0;
    // The sphere is centred on the actor itself, so an actor on its own team normally finds itself
    // among the results as well. Callers wanting a tiny area must pass a small positive radius,
    // because 0 removes the limit altogether.
    if (radius > 0.0f) query->FilterSphere(around->GetOrigin(), radius, 0, true);
    int32_t count = 0;
    if (CStaticOrder* order = CreateOrder(*query, CSortOrder()))
    {
        // The capacity is checked before each write, so the array can't overrun. Matching actors
        // after the last free slot are dropped without notice.
        for (int32_t i = 0; i < order->GetCount() && count < capacity; ++i)
        {
            CActor* actor = AsActor(order->GetEntity(i));
            if (actor && actor->GetTeam() == team) out[count++] = actor;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    return count;
}

// Size of the stack arrays that the heal and the powerup removal hand to FindTeamActors. With more
// team members than this in range, those later in the query order aren't reached.
constexpr int32_t kMaxTargets = 64;

bool IsActorDead(const CActor* actor)
{
    // An undying actor never counts as dead, even with no health left. For the others exactly 0
    // health is already dead.
    return !actor->IsUndying() && actor->GetHealth() <= 0.0f;
}
} // namespace

// ---- CCEHeal ----------------------------------------------------------------------

bool CCEHeal::ParseKey(const char* key, const char* value)
{
    // Keys not matched here go on to the base class, so a subclass key hides a base key of the
    // same name. Amounts are only parsed at this point; their value is worked out per target when
    // the heal runs.
    if (!key) return false;
    if (EqualsNoCase(key, "amount") || EqualsNoCase(key, "health"))
    {
        ParseTalentValueParam(m_amount, value);
        return true;
    }
    if (EqualsNoCase(key, "percent"))
    {
        ParseTalentValueParam(m_fraction, value);
        return true;
    }
    if (EqualsNoCase(key, "heal_type"))
    {
        // An unknown word leaves the type as it was, yet the key still counts as handled.
        if (value && EqualsNoCase(value, "health")) m_uType = 0;
        if (value && EqualsNoCase(value, "energy")) m_uType = 1;
        return true;
    }
    if (EqualsNoCase(key, "range"))
    {
        const int32_t range = ParseLeadingInteger(value);
        // Clamped before narrowing to 16 bits: 40000 is stored as 32767, where a plain cast would
        // wrap to -25536 and Execute would shrink it to the tiny radius.
        m_sRange = int16_t(range > 32767 ? 32767 : range < -32768 ? -32768 : range);
        return true;
    }
    if (EqualsNoCase(key, "apply_ally"))
    {
        m_bApplyAlly = IsTrueText(value);
        return true;
    }
    return CCEAction::ParseKey(key, value);
}

void CCEHeal::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    // The kind check is what makes the static_cast below valid. With another kind of event, or
    // none, just the base part is copied.
    if (!source || source->GetKind() != kKind) return;
    const CCEHeal* other = static_cast<const CCEHeal*>(source);
    m_amount = other->m_amount;
    m_fraction = other->m_fraction;
    m_uType = other->m_uType;
    m_sRange = other->m_sRange;
    m_bApplyAlly = other->m_bApplyAlly;
}

// Heals one actor by a share of its maximum plus a flat amount, in health or energy according to
// the type. An actor without a stat record is skipped, since the parameters are evaluated against
// that record.
void CCEHeal::HealOne(CActor* target)
{
    const SCharacterRecord* record = target->GetStatRecord();
    if (!record) return;
    // A fallen body is no heal's to mend: health put back into it would leave it lying in
    // its death with health, neither down nor standing, until it is taken away. Raising the
    // fallen is the resurrection events' work.
    if (IsActorDead(target)) return;
    // Both values come from the target's own record, not the healer's, so one event can heal two
    // allies by different amounts.
    const float amount = EvaluateTalentValueParamFlagged(m_amount, record, nullptr, 0.0f);
    const float fraction = EvaluateTalentValueParamFlagged(m_fraction, record, nullptr, 0.0f);
    if (m_uType == 0)
    {
        // The sum is rounded once, after adding: a maximum of 150 with a fraction of 0.25 and an
        // amount of 0 gives 37.5, so 38. At 130 health that would reach 168, and the cap holds it
        // at 150.
        const float gain = RoundUp(target->GetMaxHealth() * fraction + amount);
        if (gain != 0.0f) target->SetHealth(std::fmin(target->GetHealth() + gain, target->GetMaxHealth()));
    }
    else
    {
        const float gain = RoundUp(target->GetMaxEnergy() * fraction + amount);
        if (gain != 0.0f) target->SetEnergy(std::fmin(target->GetEnergy() + gain, target->GetMaxEnergy()));
    }
}

void CCEHeal::Execute(CActor* owner, CActor* sponsor)
{
    // The base action runs before the owner check, so it takes place even when there is nobody to
    // heal.
    CCEAction::Execute(owner, sponsor);
    if (!owner) return;
    if (!m_bApplyAlly)
    {
        HealOne(owner);
        return;
    }
    // A range of 0 keeps only what stands at the actor's position.
    CActor* targets[kMaxTargets];
    // FindTeamActors reads 0 or less as no limit, which would heal the whole team on the map. A
    // zero or negative range therefore becomes a tiny positive radius.
    const float radius = m_sRange > 0 ? float(m_sRange) : 0.001f;
    const int32_t count = FindTeamActors(owner, owner->GetTeam(), radius, targets, kMaxTargets);
    for (int32_t i = 0; i < count; ++i)
        HealOne(targets[i]);
}

// ---- CCERemove --------------------------------------------------------------------

bool CCERemove::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    static const char* const kFlags[] = {"instantkillonly", "noprotection", "nosponsor"};
    for (int32_t i = 0; i < 3; ++i)
        if (EqualsNoCase(key, kFlags[i]))
        {
            // The position in the table picks the bit: 1, 2 and 4 in that order. The names must
            // stay in step with the flag constants that Execute tests.
            return SetFlagFromText(m_uFlags, uint8_t(1u << i), value);
        }
    if (EqualsNoCase(key, "success_tag"))
    {
        // Tags are kept in one byte, and 0 means that no event is fired.
        m_uSuccessTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    if (EqualsNoCase(key, "fail_tag"))
    {
        m_uFailTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    if (EqualsNoCase(key, "entity_name"))
    {
        m_entityName.Assign(value ? value : "");
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCERemove::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCERemove* other = static_cast<const CCERemove*>(source);
    m_uFlags = other->m_uFlags;
    m_uSuccessTag = other->m_uSuccessTag;
    m_uFailTag = other->m_uFailTag;
    m_entityName = other->m_entityName;
}

// Works in one of two ways: by default the target is simply activated, and with kInstantKillOnly
// it takes a huge hit whose outcome picks the tag to fire. The tags play no part in the first way.
void CCERemove::Execute(CActor* owner, CActor* sponsor)
{
    CEntity* target = owner;
    // A name replaces the owner as the target. If nothing bears that name the event ends; it
    // doesn't fall back to the owner.
    if (!m_entityName.empty())
        target = GetWorld() ? GetWorld()->FindEntityByName(m_entityName.c_str()) : nullptr;
    if (!target) return;
    if (!(m_uFlags & kInstantKillOnly))
    {
        target->OnActivate(nullptr, false, nullptr);
        return;
    }
    CActor* victim = AsActor(target);
    if (!victim) return;
    SAttackInfo attack;
    attack.iAttackType = 1;
    attack.uDamageType = 128;
    attack.uDamageLevel = 1;
    attack.uDamageScale = 1;
    attack.fDamage = 1000000.0f;
    // The condition groups as (flag not set and sponsor present), so the handle is 0 either when
    // "nosponsor" is set or when there is no sponsor.
    attack.hAttacker = !(m_uFlags & kNoSponsor) && sponsor ? sponsor->GetHandle() : 0;
    // The flag acts twice: here it adds modifier bits to the attack, and below it skips the
    // IgnoresDamage test. Both are needed for the hit to be delivered to a victim that ignores
    // damage.
    if (m_uFlags & kNoProtection) attack.uDamageMods |= 0x40200000u;
    // The actor's damage entry does not itself refuse a protected victim (the combat
    // system does, before it): without "noprotection" an invulnerable target survives.
    if ((m_uFlags & kNoProtection) || !victim->IgnoresDamage())
        victim->ReceiveDamage(attack, false, false, false);
    // Health is read back after the hit instead of assuming a kill. A victim that was spared,
    // survived or is undying leads to the fail tag; one that was already dead leads to the success
    // tag.
    const bool dead = IsActorDead(victim);
    if (dead) victim->SetInvisible(false);
    const uint8_t tag = dead ? m_uSuccessTag : m_uFailTag;
    // The tagged events run with the original owner, not the victim, even when the target was
    // found by name.
    if (tag && GetOwner()) GetOwner()->FireTaggedEvent(tag, owner, sponsor);
}

// ---- CCERemovePowerups --------------------------------------------------------------

bool CCERemovePowerups::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    // Replaced up front so that the Assign calls below get a real string. A key without a value
    // thus clears its name.
    if (!value) value = "";
    struct SNameKey
    {
        const char* m_pKey;
        handle_str<3> CCERemovePowerups::*m_pField;
    };
    // Each key is paired with a pointer to the member it fills, so a further name of this type
    // needs just one more row. The powerup class is handled separately below.
    static const SNameKey kNames[] = {{"beameffect", &CCERemovePowerups::m_beamEffectName},
                                      {"powerup_tag", &CCERemovePowerups::m_powerupName},
                                      {"powerup_team", &CCERemovePowerups::m_teamRule},
                                      {"entity_name", &CCERemovePowerups::m_entityName}};
    for (const SNameKey& entry : kNames)
        if (EqualsNoCase(key, entry.m_pKey))
        {
            (this->*entry.m_pField).Assign(value);
            return true;
        }
    if (EqualsNoCase(key, "powerup_class"))
    {
        m_powerupClass.Assign(value);
        return true;
    }
    if (EqualsNoCase(key, "healthpct"))
    {
        ParseTalentValueParam(m_healthFraction, value);
        return true;
    }
    // This key is compared with its exact case, unlike the others here; "maxrange" goes on to the
    // base class.
    if (strcmp(key, "MaxRange") == 0)
    {
        ParseTalentValueParam16(m_uRange, value);
        return true;
    }
    return CCEAction::ParseKey(key, value);
}

void CCERemovePowerups::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCERemovePowerups* other = static_cast<const CCERemovePowerups*>(source);
    // The resolved effect id is copied along with its name, so a copy of a precached event can
    // play the beam without resolving it again.
    m_uBeamEffect = other->m_uBeamEffect;
    m_beamEffectName = other->m_beamEffectName;
    m_powerupName = other->m_powerupName;
    m_teamRule = other->m_teamRule;
    m_entityName = other->m_entityName;
    m_powerupClass = other->m_powerupClass;
    m_healthFraction = other->m_healthFraction;
    m_uRange = other->m_uRange;
}

bool CCERemovePowerups::Precache(bool skip)
{
    // Skipping leaves the effect id as it is and still reports success.
    if (skip) return true;
    const CCombatNode* node = GetOwner();
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    // Execute looks only at the id, so a beam name has no visible effect until this has run. Pool
    // 12 is used when the event has no node or the node has no style.
    m_uBeamEffect = m_beamEffectName.empty() ? 0
                                             : GetFxManager()->GetEffectId(m_beamEffectName.c_str(),
                                                                           style ? style->GetPoolId() : 12u);
    return true;
}

float CCERemovePowerups::GetHealthCost(CActor* actor)
{
    if (!actor) return 0.0f;
    // The cost before rounding, from the actor's own record and maximum health: a fraction of
    // 0.125 with a maximum of 500 gives 62.5. Execute rounds up the price it takes.
    return EvaluateTalentValueParamFlagged(m_healthFraction, actor->GetStatRecord(), nullptr, 0.0f) *
           actor->GetMaxHealth();
}

// Runs in three steps: activate the entities with the given name, strip powerups from team members
// in range, then take the health price from the owner. The price is due even if no powerup was
// removed.
void CCERemovePowerups::Execute(CActor* owner, CActor* sponsor)
{
    CCEAction::Execute(owner, sponsor);
    if (!owner) return;
    if (!m_entityName.empty())
        if (CStaticQuery* named = CreateQueryAll(0))
        {
            named->CombineNamed(kQueryKeep, m_entityName, 0);
            // Each pass takes the first entity left in the query, so removing it is what moves the
            // loop forward. The slot count bounds the passes.
            for (int32_t guard = 0; guard < CWorld::kSlots; ++guard)
            {
                CEntity* entity = named->GetFirst();
                if (!entity) break;
                // Taken out before it is activated, while its handle can still be read; activation
                // may change the entity.
                named->CombineEntity(kQueryRemove, entity->GetHandle());
                entity->OnActivate(nullptr, false, nullptr);
            }
            ReleaseQuery(named);
        }
    const SCharacterRecord* record = (sponsor ? sponsor : owner)->GetStatRecord();
    // The sponsor's record decides range and price where there is a sponsor, otherwise the owner's
    // does. A range of 0 again becomes a tiny radius, because 0 would mean the whole team.
    const float range = float(EvalTalentValueInt(m_uRange, record, 0.0f));
    CActor* targets[kMaxTargets];
    const int32_t count =
        FindTeamActors(owner, owner->GetTeam(), range > 0.0f ? range : 0.001f, targets, kMaxTargets);
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* target = targets[i];
        if (m_uBeamEffect)
        {
            SFxPlayParams request = {};
            request.m_uTemplateId = m_uBeamEffect;
            request.m_vPosition = target->GetOrigin();
            const SVec3& from = target->GetOrigin();
            const SVec3& to = owner->GetOrigin();
            // Points from the target to the owner and isn't normalized, so its length is the
            // distance between them: a target at x 10 and an owner at x 4 give -6.
            request.m_vDirection = {to.x - from.x, to.y - from.y, to.z - from.z};
            request.m_uFirstEntity = owner->GetHandle();
            request.m_iSecondBone = -1;
            request.m_fLifeOverride = -1.0f;
            request.m_fTimeScale = owner->GetScale();
            request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
            GetFxManager()->PlayEffect(request);
        }
        // The class, name and team filters are independent. Each one that is set removes its own
        // matches, so a powerup needs to match just one of them.
        if (!m_powerupClass.empty()) RemovePowerupsByClass(target, m_powerupClass);
        if (!m_powerupName.empty()) RemovePowerupsByName(target, m_powerupName.c_str());
        if (!m_teamRule.empty())
        {
            const char* rule = m_teamRule.c_str();
            // Tries the source teams 28 to 31 against the target's team. For a target on team 29,
            // "same" removes powerups from 29, "other" those from 28, 30 and 31, and "all" those
            // from all four. Other words remove nothing.
            for (int32_t team = 28; team <= 31; ++team)
            {
                const bool same = team == target->GetTeam();
                if ((EqualsNoCase(rule, "same") && same) || (EqualsNoCase(rule, "other") && !same) ||
                    EqualsNoCase(rule, "all"))
                    RemovePowerupsBySourceTeam(target, team);
            }
        }
    }
    const float fraction = EvaluateTalentValueParamFlagged(m_healthFraction, record, nullptr, 0.0f);
    // Based on the owner's maximum health, not its current health, and rounded up: 0.125 of 500 is
    // 62.5, so 63 is taken. A result of 0 deals no damage at all.
    const float damage = RoundUp(owner->GetMaxHealth() * fraction);
    if (damage != 0.0f)
    {
        SAttackInfo price;
        // The price names no attacker, so the damage isn't credited to the sponsor.
        price.hAttacker = 0;
        price.iAttackType = 0;
        price.uDamageType = kDmgDirect;
        price.uDamageMods = 0;
        price.fDamage = damage;
        owner->ReceiveDamage(price, false, true, true);
    }
}

// ---- CCEResurrect -----------------------------------------------------------------

bool CCEResurrect::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "self"))
    {
        m_bSelf = IsTrueText(value);
        return true;
    }
    if (EqualsNoCase(key, "delay"))
    {
        ParseTalentValueParam(m_delay, value);
        return true;
    }
    if (EqualsNoCase(key, "maxhealthpercent"))
    {
        ParseTalentValueParam(m_healthFraction, value);
        return true;
    }
    if (EqualsNoCase(key, "combatnode"))
    {
        m_node.Assign(value ? value : "");
        return true;
    }
    if (EqualsNoCase(key, "nonhumanoidnode"))
    {
        m_nonHumanoidNode.Assign(value ? value : "");
        return true;
    }
    return CCESound::ParseKey(key, value);
}

void CCEResurrect::CopyFrom(const CCombatNodeEvent* source)
{
    CCESound::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCEResurrect* other = static_cast<const CCEResurrect*>(source);
    m_bSelf = other->m_bSelf;
    m_delay = other->m_delay;
    m_healthFraction = other->m_healthFraction;
    m_node = other->m_node;
    m_nonHumanoidNode = other->m_nonHumanoidNode;
}

// With m_bSelf set, the owner's own resurrection is scheduled with the delay, health fraction and
// node. Otherwise the work goes to ResurrectNearbyDead, which gets just the sound; those three
// settings have no effect there.
void CCEResurrect::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    const SCharacterRecord* ownRecord = owner->GetStatRecord();
    handle_str<3> name = m_node;
    // The other node is chosen by the owner's record, as the owner is the one who will rise. If no
    // node is set for non-humanoids, or the main name is empty, m_node stands.
    if (!m_node.empty() && ownRecord && (ownRecord->m_uFlagsB & kFlagB_NonHumanoid) &&
        !m_nonHumanoidNode.empty())
        name = m_nonHumanoidNode;
    // The node is looked up on the sponsor, not the owner. The pointer stays null without a
    // sponsor, without a name or if nothing is found.
    CCombatNode* node = sponsor && !name.empty() ? sponsor->FindNode(name) : nullptr;
    const int32_t sound = GetResolvedSoundId(this);
    if (!m_bSelf)
    {
        owner->ResurrectNearbyDead(false, uint32_t(sound));
        return;
    }
    // The self case needs a sponsor, whose record and charge progress set the fraction and the
    // delay.
    if (!sponsor) return;
    const SCharacterRecord* record = sponsor->GetStatRecord();
    const float fraction = EvaluateTalentValueParamFlagged(m_healthFraction, record, nullptr, 0.0f);
    const float delay =
        EvaluateTalentValueParamFlagged(m_delay, record, nullptr, sponsor->GetChargeProgress());
    owner->ScheduleResurrection(delay, sound, fraction, 0, node, false);
    // Full alpha is set right away and doesn't wait for the delay to pass.
    owner->SetAlpha(1.0f);
}

// ---- CCESetupAllyResurrect ----------------------------------------------------------

namespace
{
// Turns a team word into the number shared by "team_filter" and "resurect_really_dead". A missing
// or unknown word gives 0, the owner's own team.
uint32_t TeamWord(const char* value)
{
    if (!value) return 0;
    if (EqualsNoCase(value, "enemy")) return 1;
    if (EqualsNoCase(value, "both")) return 2;
    if (EqualsNoCase(value, "neither")) return 3;
    return 0;
}

// Sets all three flags to the given state: false frees the body for collision and gravity, true
// turns them all on.
void ClearBodyFlags(CActor* actor, bool on)
{
    actor->SetEntityFlag(kFlagNoCollide, on);
    actor->SetEntityFlag(kFlagNoGravity, on);
    actor->SetEntityFlag(kFlagNoClip, on);
}
} // namespace

bool CCESetupAllyResurrect::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (EqualsNoCase(key, "foundallytag"))
    {
        m_uFoundTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    if (EqualsNoCase(key, "nofoundallytag"))
    {
        m_uNoneFoundTag = uint8_t(ParseLeadingInteger(value));
        return true;
    }
    if (EqualsNoCase(key, "numtoresurrect"))
    {
        ParseTalentValueParam(m_count, value);
        return true;
    }
    if (strcmp(key, "MaxRange") == 0)
    {
        ParseTalentValueParam(m_range, value);
        return true;
    }
    if (EqualsNoCase(key, "team_filter"))
    {
        m_uTeamFilter = TeamWord(value);
        return true;
    }
    if (EqualsNoCase(key, "resurect_really_dead"))
    {
        m_uDeepDeadRule = TeamWord(value);
        return true;
    }
    return ParseCommonKey(key, value);
}

void CCESetupAllyResurrect::CopyFrom(const CCombatNodeEvent* source)
{
    CCombatNodeEvent::CopyFrom(source);
    if (!source || source->GetKind() != kKind) return;
    const CCESetupAllyResurrect* other = static_cast<const CCESetupAllyResurrect*>(source);
    m_uFoundTag = other->m_uFoundTag;
    m_uNoneFoundTag = other->m_uNoneFoundTag;
    m_count = other->m_count;
    m_range = other->m_range;
    m_uTeamFilter = other->m_uTeamFilter;
    m_uDeepDeadRule = other->m_uDeepDeadRule;
}

void CCESetupAllyResurrect::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    const int32_t team = owner->GetTeam();
    // -1 means that candidates of every team pass.
    int32_t keepTeam = -1;
    if (m_uTeamFilter == 0) keepTeam = team;
    if (m_uTeamFilter == 1)
    {
        // Teams 29 and 30 are each other's enemies. An owner on another team has none, so the
        // event ends here and not even the none-found tag fires.
        if (team == 29)
            keepTeam = 30;
        else if (team == 30)
            keepTeam = 29;
        else
            return;
    }
    const SCharacterRecord* record = sponsor ? sponsor->GetStatRecord() : nullptr;
    const float charge = sponsor ? sponsor->GetChargeProgress() : 0.0f;
    // The count is cut to a whole number: 2.75 allows two bodies, while 0.5 becomes 0 and so lifts
    // the limit.
    const int32_t limit = int32_t(EvaluateTalentValueParamFlagged(m_count, record, nullptr, charge));
    const float range = EvaluateTalentValueParamFlagged(m_range, record, nullptr, charge);
    CStaticQuery* query = CreateQueryOfType(&CActor::s_factory, 0);
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, kFlagInView);
    query->CombineTypeBits(kQueryRemove, 28);
    // A range of 1 or less adds no sphere, so distance then rules nobody out.
    if (range > 1.0f) query->FilterSphere(owner->GetOrigin(), range, 0, true);
    CCombatNode* node = GetOwner();
    int32_t revived = 0;
    bool found = false;
    // Sorted by distance from the owner, so the limit is spent in that order rather than in the
    // query's base order.
    if (CStaticOrder* order = CreateOrder(*query, CSortByCenterDistance(owner->GetOrigin(), 3)))
    {
        for (int32_t i = 0; i < order->GetCount(); ++i)
        {
            // The limit counts the revived: "numtoresurrect" 1 revives one, 0 any number.
            if (limit > 0 && revived >= limit) break;
            CActor* candidate = AsActor(order->GetEntity(i));
            if (!candidate || candidate == owner) continue;
            if (keepTeam >= 0 && candidate->GetTeam() != keepTeam) continue;
            if (!IsActorDead(candidate)) continue;
            SVec3 projected;
            const bool onScreen = GetCamera().ProjectPoint(candidate->GetOrigin(), 40.0f, &projected);
            // A body that can't be projected onto the screen is brought to the owner instead of
            // being readied where it lies.
            bool moveNext = !onScreen;
            // Health below -30000 marks a body that needs the second rule: 0 admits just the
            // owner's team, 1 just other teams, 2 everyone and 3 nobody. Exactly -30000 is still
            // an ordinary body.
            if (candidate->GetHealth() < -30000.0f)
            {
                const bool sameTeam = candidate->GetTeam() == team;
                if (m_uDeepDeadRule == 3) continue;
                if (m_uDeepDeadRule == 0 && !sameTeam) continue;
                if (m_uDeepDeadRule == 1 && sameTeam) continue;
                // Under rules 0 and 1 such a body is moved even when it is on screen. Under rule 2
                // the screen test alone decides.
                if (m_uDeepDeadRule != 2) moveNext = true;
            }
            // The flags come off before the body is settled or moved, so that it is placed as a
            // solid body again.
            ClearBodyFlags(candidate, false);
            if (!moveNext)
            {
                candidate->SettleAgainst(candidate);
                found = true;
            }
            else
            {
                SVec3 cell;
                if (GetPathGrid().SnapToGrid(owner->GetOrigin(), cell, 1, false))
                {
                    // Lifts a deeply negative value to 0, which still counts as dead for
                    // IsActorDead. This method gives no health above 0 itself.
                    candidate->SetHealth(0.0f);
                    candidate->TeleportTo(cell, candidate->GetAngles());
                    found = true;
                }
                else if (!found)
                {
                    ClearBodyFlags(candidate, true);
                    continue;
                }
            }
            // The float the body keeps before its health: the gravity scale, back to 1.
            candidate->SetGravityScale(1.0f);
            // The event runs with the body as its owner, so whatever the tag holds acts on the
            // fallen actor and not on the one who called for it.
            if (node && m_uFoundTag) node->FireTaggedEvent(m_uFoundTag, candidate, sponsor);
            // Counts bodies that were readied, whether or not a found tag is set, and this is the
            // number the limit is checked against.
            ++revived;
        }
        ReleaseOrder(order);
    }
    ReleaseQuery(query);
    // Fires on the original owner when no candidate got through, whether none matched or none
    // could be placed.
    if (revived == 0 && m_uNoneFoundTag && node) node->FireTaggedEvent(m_uNoneFoundTag, owner, sponsor);
}
