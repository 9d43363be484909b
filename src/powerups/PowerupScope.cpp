// Powerup scopes: their keys, equality and copy, and the tests of an attack record and
// its victim.
#include "powerups/PowerupScope.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "characters/DamageTypes.h"
#include "characters/Races.h"
#include "characters/TalentSystem.h"
#include "combat/AttackInfo.h"
#include "combat/CombatActors.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "powerups/Affecter.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"

namespace
{
// Only the word "true", in any case, counts as true; null, "1" and "yes" all read as false.
bool IsTrue(const char* value)
{
    return value && strcasecmp(value, "true") == 0;
}
// strtof takes the leading number and ignores what follows, so "12abc" gives 12; text without a
// number gives 0, as null does.
float Number(const char* value)
{
    return value ? strtof(value, nullptr) : 0.0f;
}
} // namespace

// Puts back the same neutral values as the member initialisers, so keep the two in step. Assigning
// kEmpty also clears every other flag.
void CPowerupScope::Reset()
{
    m_characterName = {};
    m_nodeName = {};
    m_uDamageTypes = 0;
    m_uAttackTypes = 0;
    m_uRace = 0;
    m_uTalent = 0xffff;
    m_fAttackHalfAngle = 0.0f;
    m_fAttackDistance = 0.0f;
    m_iAffecterAttribute = 0;
    m_fAffecterValue = -1.0f;
    m_uFlags = kEmpty;
}

// Reads the other scope through its getters, so any implementation can be the source. The angle is
// taken over as it is stored, a half angle in radians, and must not be converted a second time.
void CPowerupScope::CopyFrom(IPowerupScope& other)
{
    m_characterName = other.GetCharacter();
    m_nodeName = other.GetNode();
    m_uDamageTypes = other.GetDamageTypes();
    m_uAttackTypes = other.GetAttackTypes();
    m_uRace = other.GetRace();
    m_uTalent = other.GetTalent();
    m_fAttackHalfAngle = other.GetAttackAngle();
    m_fAttackDistance = other.GetAttackDistance();
    m_iAffecterAttribute = other.GetAffecterAttribute();
    m_fAffecterValue = other.GetAffecterValue();
    m_uFlags = 0;
    SetFlag(kReverse, other.IsAffecterReverse());
    SetFlag(kPowersOnly, other.IsPowersOnly());
    SetFlag(kNonPowersOnly, other.IsNonPowersOnly());
    SetFlag(kFinishersOnly, other.IsFinishersOnly());
    SetFlag(kCriticalsOnly, other.IsCriticalsOnly());
    SetFlag(kEmpty, other.IsEmpty());
    SetFlag(kCharacterSet, other.HasCharacter());
    SetFlag(kBlockingOnly, other.IsBlockingOnly());
    SetFlag(kRaceSet, other.HasRace());
    SetFlag(kNodeSet, other.HasNode());
    SetFlag(kVictimStunned, other.NeedsVictimStunned());
    SetFlag(kVictimBleeding, other.NeedsVictimBleeding());
    SetFlag(kVictimSlowed, other.NeedsVictimSlowed());
    SetFlag(kVictimLying, other.NeedsVictimLying());
    SetFlag(kVictimFrozen, other.NeedsVictimFrozen());
    SetFlag(kVictimInAir, other.NeedsVictimInAir());
}

// Copies the other scope into a local one first, because the interface gives its flags one by one;
// the copy has them packed in one word for a single compare. Floats are compared exactly.
bool CPowerupScope::Equals(IPowerupScope& other)
{
    CPowerupScope copy;
    copy.CopyFrom(other);
    return m_uDamageTypes == copy.m_uDamageTypes && m_uAttackTypes == copy.m_uAttackTypes &&
           m_iAffecterAttribute == copy.m_iAffecterAttribute && m_fAffecterValue == copy.m_fAffecterValue &&
           m_uFlags == copy.m_uFlags && m_uRace == copy.m_uRace && m_uTalent == copy.m_uTalent &&
           m_fAttackHalfAngle == copy.m_fAttackHalfAngle && m_fAttackDistance == copy.m_fAttackDistance;
}

// Takes one key and value pair, both matched without regard to case. The result tells whether the
// key belongs to a scope, not whether its value was usable; false is left for a null or unknown
// key.
bool CPowerupScope::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    auto is = [key](const char* name) { return strcasecmp(key, name) == 0; };
    static constexpr struct
    {
        const char* m_pszKey;
        uint16_t m_uFlag;
    } kBoolKeys[] = {
        {"scope_powers", kPowersOnly},           {"scope_non_powers", kNonPowersOnly},
        {"scope_finishers", kFinishersOnly},     {"scope_criticals", kCriticalsOnly},
        {"scope_victimstunned", kVictimStunned}, {"scope_victimbleeding", kVictimBleeding},
        {"scope_victimslowed", kVictimSlowed},   {"scope_victimlying", kVictimLying},
        {"scope_victimfrozen", kVictimFrozen},   {"scope_victiminair", kVictimInAir},
        {"scope_affecter_reverse", kReverse},
    };
    for (const auto& row : kBoolKeys)
    {
        if (!is(row.m_pszKey)) continue;
        SetFlag(row.m_uFlag, IsTrue(value));
        // Cleared for a false value too: the scope then no longer passes at once in Applies but
        // runs its tests, and a null record fails it.
        SetFlag(kEmpty, false);
        return true;
    }
    // Damage and attack types gather over repeated keys instead of replacing each other. An attack
    // type becomes one bit, so type 3 adds 8 to the mask, and the & 31 keeps the shift inside 32
    // bits.
    if (is("scope_damage") || is("damageType"))
        m_uDamageTypes |= ParseDamageType(value);
    else if (is("scope_attack"))
        m_uAttackTypes |= 1u << (ParseAttackType(value) & 31u);
    else if (is("scope_node"))
    {
        m_nodeName.Assign(value);
        SetFlag(kNodeSet, true);
    }
    else if (is("scope_race"))
    {
        // The name is lower-cased before the lookup and cut at 31 characters, which leaves room
        // for the closing 0.
        char lower[32];
        int32_t n = 0;
        for (; value[n] && n < 31; ++n)
            lower[n] = char(value[n] >= 'A' && value[n] <= 'Z' ? value[n] - 'A' + 'a' : value[n]);
        lower[n] = 0;
        const int32_t race = LookupRaceByName(lower);
        // An unknown race uses up the key but changes nothing, not even kEmpty.
        if (race < 0) return true;
        m_uRace = uint16_t(race);
        SetFlag(kRaceSet, true);
    }
    else if (is("scope_character"))
    {
        m_characterName.Assign(value);
        SetFlag(kCharacterSet, true);
    }
    else if (is("scope_blocking"))
        SetFlag(kBlockingOnly, true);
    else if (is("scope_talent"))
    {
        // While the reload flag is set, or for an unknown talent, the key is used up and the scope
        // keeps its earlier talent and kEmpty state.
        if (*GetPowerupAllocation().GetReloadFlag() || !GetTalentSystem().IsKnownTalentName(value))
            return true;
        m_uTalent = GetTalentSystem().FindTalentByName(value);
    }
    else if (is("scope_attackangle"))
        m_fAttackHalfAngle = Number(value) * 0.017453292f * 0.5f;
    else if (is("scope_attackdistance"))
        m_fAttackDistance = Number(value);
    else if (is("scope_affecter"))
        m_iAffecterAttribute = GetPowerupAllocation().FindAttribute(value);
    else if (is("scope_affecter_val"))
        m_fAffecterValue = Number(value);
    else
        return false;
    // Reached by every accepted key of the chain above; without it Applies would pass before
    // looking at the new requirement.
    SetFlag(kEmpty, false);
    return true;
}

// 0xffff stands for no talent requirement. The record's id is narrowed to 16 bits without sign
// before the compare, so -1 there reads as 65535 and matches no talent that was set.
bool CPowerupScope::TestTalent(const SAttackInfo& attack)
{
    return m_uTalent == 0xffff || int32_t(m_uTalent) == int32_t(uint16_t(attack.sTalentId));
}

// One shared bit is enough: a mask of 6 passes an attack of type 4 and fails one of type 1. A zero
// mask asks for nothing.
bool CPowerupScope::TestDamageType(const SAttackInfo& attack)
{
    return m_uDamageTypes == 0 || (m_uDamageTypes & attack.uDamageType) != 0;
}

// The range check comes before the shift, since shifting a 32-bit mask by 32 or more is undefined.
// With mask 8 an attack of type 3 passes: 8 >> 3 is 1.
bool CPowerupScope::TestAttackType(const SAttackInfo& attack)
{
    return m_uAttackTypes == 0 || (attack.iAttackType < 32 && (m_uAttackTypes >> attack.iAttackType & 1u));
}

// Compares the stored key value with the record's node key, so no text is read.
bool CPowerupScope::TestNode(const SAttackInfo& attack)
{
    return !HasNode() || m_nodeName.value() == attack.hNodeKey;
}

// The race flag decides whether there is a requirement, because 0 is a valid race number. The
// group bit asked for is the low four bits of the race, 0 to 15.
bool CPowerupScope::TestRace(const SAttackInfo& attack)
{
    if (!HasRace()) return true;
    CPhysicalEntity* victim = combat::FighterOf(attack.hVictim);
    return victim && combat::Actors().HasGroupBit(victim, m_uRace & 15);
}

// Needs a victim that resolves to a fighter and has a name; a missing one fails the requirement.
bool CPowerupScope::TestCharacter(const SAttackInfo& attack)
{
    if (!HasCharacter()) return true;
    CPhysicalEntity* victim = combat::FighterOf(attack.hVictim);
    if (!victim) return false;
    const char* name = combat::Actors().GetCharacterName(victim);
    return name && strcasecmp(name, m_characterName.c_str()) == 0;
}

bool CPowerupScope::TestBlocking(const SAttackInfo& attack)
{
    if (!IsBlockingOnly()) return true;
    CPhysicalEntity* victim = combat::FighterOf(attack.hVictim);
    return victim && combat::Actors().IsHoldingBlock(victim);
}

bool CPowerupScope::TestPowers(const SAttackInfo& attack)
{
    return !IsPowersOnly() || attack.bFromPower;
}

// With both the powers and the non-powers flag set no attack can pass, as the two tests ask for
// opposite values of bFromPower.
bool CPowerupScope::TestNonPowers(const SAttackInfo& attack)
{
    return !IsNonPowersOnly() || !attack.bFromPower;
}

bool CPowerupScope::TestFinishers(const SAttackInfo& attack)
{
    return !IsFinishersOnly() || attack.bFinisher;
}

bool CPowerupScope::TestCriticals(const SAttackInfo& attack)
{
    return !IsCriticalsOnly() || (attack.uDamageMods & kModCritical) != 0;
}

// Passes when the victim faces the attack within the half angle on either side. A scope value of
// 90 is stored as about 0.785 radians, so the attack may come from up to 45 degrees left or right
// of the victim's facing.
bool CPowerupScope::TestAttackAngle(const SAttackInfo& attack)
{
    const float h = m_fAttackHalfAngle;
    CPhysicalEntity* victim = combat::FighterOf(attack.hVictim);
    // Without a victim the test passes only when no angle was set.
    if (!victim) return h <= 0.0f;
    if (h <= 0.0f) return true;
    IActorCombatQueries& actors = combat::Actors();
    if (actors.IsLyingDown(victim)) return false;
    // A special move (a node with either of its two marks) is not judged by its angle.
    SCombatNodeRef ref;
    ref.node = handle_str<3>::FromValue(attack.hNodeName);
    ref.style = handle_str<3>::FromValue(attack.hStyleName);
    // An empty node name skips the lookup, and an attack without a node goes on to the angle
    // itself.
    if (const CCombatNode* node = ref.node.empty() ? nullptr : CCombatSystem::FindNodeByRef(ref))
        if (node->TestMarks(false)) return false;
    if (attack.iAttackType == 4 || (attack.uDamageMods & kModPopup)) return false;
    SVec3 direction = attack.vDirection;
    // An all-zero direction carries no heading, so the line from attacker to victim stands in for
    // it.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f && attack.hAttacker)
    {
        if (CEntity* attacker = GetEntity(attack.hAttacker))
        {
            const SVec3& to = victim->GetOrigin();
            const SVec3& from = attacker->GetOrigin();
            direction = {to.x - from.x, to.y - from.y, to.z - from.z};
        }
    }
    // Adding pi turns the heading round, so that it points from the victim back to where the
    // attack came from.
    const float a = WrapAngle(DirectionToEuler(direction).z + kPi);
    // Wrapping the difference keeps two headings on either side of the wrap point close together.
    // An attack heading of 0 against a victim facing pi gives about 0, a frontal hit; a victim
    // facing 0 gives about pi, a hit from behind.
    const float d = WrapAngle(victim->GetAngles().z - a);
    return std::fabs(d) < h;
}

// Zero or less means no limit. Otherwise both ends must resolve, and a missing attacker or victim
// fails the test.
bool CPowerupScope::TestAttackDistance(const SAttackInfo& attack)
{
    if (m_fAttackDistance <= 0.0f) return true;
    CPhysicalEntity* attacker = combat::PhysicalOf(attack.hAttacker);
    CPhysicalEntity* victim = combat::PhysicalOf(attack.hVictim);
    if (!attacker || !victim) return false;
    const SVec3& a = attacker->GetOrigin();
    const SVec3& b = victim->GetOrigin();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Compares squares to save the root; the limit itself still passes, as an offset of 3, 4, 0
    // gives 25 against a distance of 5.
    return dx * dx + dy * dy + dz * dz <= m_fAttackDistance * m_fAttackDistance;
}

bool CPowerupScope::TestVictimStates(const SAttackInfo& attack)
{
    // Leaves early when no state is asked for, so that such a scope does not need a victim here.
    if (!(m_uFlags &
          (kVictimStunned | kVictimBleeding | kVictimSlowed | kVictimLying | kVictimFrozen | kVictimInAir)))
        return true;
    CPhysicalEntity* victim = combat::FighterOf(attack.hVictim);
    if (!victim) return false;
    IActorCombatQueries& actors = combat::Actors();
    bool pass = true;
    if (NeedsVictimStunned()) pass &= actors.IsStunned(victim);
    if (NeedsVictimBleeding()) pass &= actors.GetBleedCount(victim) > 0;
    if (NeedsVictimSlowed()) pass &= actors.GetAnimDuration(victim) < 1.0f;
    if (NeedsVictimLying()) pass &= actors.IsLyingDown(victim);
    if (NeedsVictimFrozen()) pass &= actors.IsFrozen(victim);
    // A victim without support that carries the no-gravity flag does not count as being in the
    // air.
    if (NeedsVictimInAir()) pass &= victim->GetSupport() == 0 && !victim->TestFlag(kFlagNoGravity);
    return pass;
}

// Looks through the affecters of every powerup attached to the victim and passes on the first that
// fits. Attribute 0 means no requirement.
bool CPowerupScope::TestAffecter(uint32_t victimHandle)
{
    if (m_iAffecterAttribute == 0) return true;
    CGameEntity* victim = victimHandle ? combat::AsGame(GetEntity(victimHandle)) : nullptr;
    if (!victim) return false;
    IPowerupSystem* powerups = GetPowerupSystem();
    SPowerupHandle at = powerups->GetFirstAttached(victim->GetPowerupListRef());
    // The walk is bounded, so a looped list still ends; 128 is also the capacity of the attached
    // pool.
    for (int32_t walked = 0; walked < 128 && powerups->IsAttachedValid(at); ++walked)
    {
        const TPowerupRef definition = PowerupRefFromHandle(powerups->GetDefinitionOf(at));
        // The value as this attachment applies it: for its source entity and its level (an
        // attachment outside the attached pool reads as the victim's own at level 0).
        const TAttachedRef attached = AttachedRefFromHandle(at);
        IAttachedPowerup* carried = attached.IsValid() ? attached.Get() : nullptr;
        CGameEntity* const source = carried ? GetPowerupSourceEntity(victim, *carried) : victim;
        const float level = carried ? carried->GetLevel() : 0.0f;
        // Steps on before the definition is checked, so the continue below cannot stay on the same
        // attachment.
        at = powerups->GetNextAttached(at);
        if (!definition.IsValid()) continue;
        TAffecterRef affecter = definition.Get()->GetAffecters();
        for (int32_t n = 0; n < powerup_chain::kMaxWalk && affecter.IsValid(); ++n)
        {
            IAffecter* object = affecter.Get();
            // The next link is taken before the attribute check for the same reason.
            affecter = *object->GetNext();
            if (object->GetAttribute() != m_iAffecterAttribute) continue;
            // A negative threshold, the default, asks only that the attribute is present, whatever
            // its value.
            if (m_fAffecterValue < 0.0f) return true;
            const float v = object->GetValue(source, level);
            // Normally the value must not exceed the threshold, and with reverse it must not be
            // below it: for a threshold of 5, a value of 3 passes normally and fails in reverse.
            if (IsAffecterReverse() ? v >= m_fAffecterValue : v <= m_fAffecterValue) return true;
        }
    }
    return false;
}

// Emptiness is checked before the null record, so an empty scope passes even without an attack.
bool CPowerupScope::Applies(const SAttackInfo* attack)
{
    if (IsEmpty()) return true;
    if (!attack) return false;
    // The &= does not short-circuit: each test runs even after one has failed, so every test must
    // cope with a missing victim or attacker by itself.
    bool pass = TestDamageType(*attack);
    pass &= TestAttackType(*attack);
    pass &= TestNode(*attack);
    pass &= TestRace(*attack);
    pass &= TestCharacter(*attack);
    pass &= TestBlocking(*attack);
    pass &= TestPowers(*attack);
    pass &= TestNonPowers(*attack);
    pass &= TestFinishers(*attack);
    pass &= TestCriticals(*attack);
    pass &= TestTalent(*attack);
    pass &= TestAttackAngle(*attack);
    pass &= TestAttackDistance(*attack);
    pass &= TestVictimStates(*attack);
    pass &= TestAffecter(attack->hVictim);
    return pass;
}
