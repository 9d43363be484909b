// Affecters: the attribute table, the keys, the chain copy and equality, the value and
// the share and scope tests.
#include "powerups/Affecter.h"

#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "combat/CombatActors.h"
#include "core/KeyIndex.h"
#include "core/data/XmlbDocument.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupScope.h"

// Affecters are parsed from element attributes, chained through m_next, and asked for a value and
// for whether they apply to an attack. The table turns attribute names into ids; it is searched by
// name, so rows needn't be in id order, and several names can share an id, as damage and
// atk_damage share 43. ParseKey feeds both the affecter and, on demand, its scope, which AppliesTo
// reads later. Resets, clones, keys and share filter changes raise the common counter
// s_uGeneration.
const SAffectAttributeRow AffectAttributeTable[] = {
    {"none", 0},
    {"count_only", 1},
    {"strength", 2},
    {"body", 3},
    {"mind", 4},
    {"traits", 5},
    {"talent", 6},
    {"all_talents", 7},
    {"physics", 8},
    {"move", 9},
    {"move_attack", 10},
    {"move_attack_melee", 11},
    {"game_speed", 12},
    {"invisible", 13},
    {"energy_drain", 14},
    {"resist_physical", 15},
    {"resist_mental", 16},
    {"resist_energy", 17},
    {"resist_radiation", 18},
    {"resist_elemental", 19},
    {"resist_last_hit_major_type", 20},
    {"resist_cold", 21},
    {"resist_fire", 22},
    {"resist_electricity", 23},
    {"resist_all", 24},
    {"def_damage", 25},
    {"def_knockback", 26},
    {"def_stunfreeze", 27},
    {"def_pain", 28},
    {"def_critical", 29},
    {"def_pickup", 30},
    {"def_grab", 31},
    {"def_reflect_pain", 32},
    {"def_finisher", 33},
    {"def_popup", 34},
    {"def_trip", 35},
    {"def_mind_control", 36},
    {"def_defense_rating", 37},
    {"def_absorb_damage", 38},
    {"def_absorb_energy", 39},
    {"def_dodge", 41},
    {"def_damage_scope", 42},
    {"damage", 43},
    {"atk_damage", 43},
    {"atk_range", 44},
    {"atk_range_scale", 45},
    {"atk_knockback", 46},
    {"atk_knockback_scale", 47},
    {"atk_knockback_chance", 48},
    {"atk_attack_rating", 49},
    {"atk_critical", 50},
    {"atk_vampire", 51},
    {"atk_vampire_energy", 52},
    {"atk_stun_victim", 53},
    {"health_regen", 54},
    {"health_regen_pct", 55},
    {"energy_regen", 56},
    {"health_per_kill", 57},
    {"energy_per_kill", 58},
    {"maxhealth", 59},
    {"maxenergy", 60},
    {"power_cost", 61},
    {"structure", 62},
    {"spend_damage", 63},
    {"damage_counter", 64},
    {"defense_rating", 25},
    {"defense_rating_scale", 65},
    {"min_damage", 66},
    {"max_damage", 67},
    {"damageLevel", 68},
    {"might_heaviness", 69},
    {"might_structure", 70},
    {"reflect_damage", 71},
    {"reflect_dodge_damage", 72},
    {"reflect_block_damage", 73},
    {"reflect_chance", 74},
    {"deflect_damage", 75},
    {"deflect_projectiles", 105},
    {"bypass_enemy_dr", 76},
    {"critical", 77},
    {"drain_victim", 78},
    {"drain_time", 79},
    {"xp", 80},
    {"nullify", 81},
    {"jump", 82},
    {"combo_damage", 83},
    {"combo_xp", 84},
    {"confused", 85},
    {"fear", 86},
    {"team_switch", 87},
    {"no_iceshell", 88},
    {"stun_lock", 89},
    {"slow_immune", 90},
    {"reveal_hidden", 91},
    {"extra_potions", 92},
    {"extra_money", 93},
    {"gravity", 94},
    {"rage", 95},
    {"enraged", 96},
    {"rage_time", 97},
    {"momentum", 98},
    {"continuous", 99},
    {"special", 100},
    {"powerup_scope", 101},
    {"time_bomb", 102},
    {"dmg_custom_ent", 103},
    {"scale_factor", 104},
    {nullptr, 0},
};
// Adding or removing a row means changing this count; the 108 includes the closing row.
static_assert(sizeof(AffectAttributeTable) / sizeof(AffectAttributeTable[0]) == 108,
              "107 named rows and the end");

int32_t FindAffectAttribute(const char* name)
{
    // The first row of a name in any case, as a search of the table in order finds it; the
    // closing row has no name.
    static const CKeyIndex s_index =
        IndexTableRows(AffectAttributeTable, [](const SAffectAttributeRow& row) { return row.m_pszName; });
    // Id 0 is also the id of "none", so a caller can't tell an unknown or missing name from that
    // one.
    if (!name || !name[0]) return 0;
    const int32_t row = s_index.Find(name);
    return row < 0 ? 0 : AffectAttributeTable[row].m_iId;
}

// Takes the affecter back to an unscoped, unchained AFFECT_ADD of attribute 0. ParseKey relies on
// this, since it changes just what a key names.
void CAffecter::Reset()
{
    ++s_uGeneration;
    m_level = {};
    m_uAttribute = 0;
    m_uAffectType = AFFECT_ADD;
    m_uShareFilter = 0;
    m_scope = {};
    m_next = {};
}

// Copies the whole rest of the chain, not one affecter: the call on m_next recurses once per link.
// If an allocation fails partway, the copied chain ends at that point.
TAffecterRef CAffecter::Clone()
{
    TAffecterRef copy = GetPowerupAllocation().NewAffecter();
    if (!copy.IsValid()) return copy;
    CAffecter* other = static_cast<CAffecter*>(copy.Get());
    ++s_uGeneration;
    other->m_level = m_level;
    other->m_uAttribute = m_uAttribute;
    other->m_uAffectType = m_uAffectType;
    other->m_uShareFilter = m_uShareFilter;
    if (m_scope.IsValid())
    {
        // The copy gets a scope of its own instead of a shared reference, so a scope key parsed
        // later into one affecter doesn't alter the other.
        other->m_scope = GetPowerupAllocation().NewScope();
        if (other->m_scope.IsValid())
            static_cast<CPowerupScope*>(other->m_scope.Get())->CopyFrom(*m_scope.Get());
    }
    if (m_next.IsValid()) other->m_next = m_next.Get()->Clone();
    return copy;
}

// Compares scope, the chain behind, attribute and affect type. The level and the share filter are
// not compared, so affecters that differ in those alone count as equal.
bool CAffecter::Equals(IAffecter& other)
{
    const TScopeRef otherScope = other.GetScope();
    // Settles the mixed case first, so the next line can dereference both scopes once one is known
    // to be valid.
    if (m_scope.IsValid() != otherScope.IsValid()) return false;
    if (m_scope.IsValid() && !m_scope.Get()->Equals(*otherScope.Get())) return false;
    if (!powerup_chain::Equal(m_next, *other.GetNext())) return false;
    return m_uAttribute == other.GetAttribute() && m_uAffectType == other.GetAffectType();
}

bool CAffecter::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    // Raised before the key is recognised, so an unknown key counts as a change too.
    ++s_uGeneration;
    if (EqualsNoCase(key, "attribute"))
    {
        // The id is kept in a byte; the highest in the table, 105, fits.
        m_uAttribute = uint8_t(GetPowerupAllocation().FindAttribute(value));
        return true;
    }
    if (EqualsNoCase(key, "affect_type"))
    {
        // Text other than these three leaves the type as it stands, which is AFFECT_ADD after a
        // Reset.
        if (EqualsNoCase(value, "scale"))
            m_uAffectType = AFFECT_SCALE;
        else if (EqualsNoCase(value, "max"))
            m_uAffectType = AFFECT_MAX;
        else if (EqualsNoCase(value, "min"))
            m_uAffectType = AFFECT_MIN;
        return true;
    }
    if (EqualsNoCase(key, "share_filter"))
    {
        SetShareFilter(EqualsNoCase(value, "owner") ? 1 : EqualsNoCase(value, "shared") ? 2 : 0);
        return true;
    }
    if (EqualsNoCase(key, "level"))
    {
        ParseTalentValueParamFlagged(m_level, value);
        return true;
    }
    // Compares five characters, so any key that begins with "scope" goes to the scope under its
    // full name.
    if (strncasecmp(key, "scope", 5) == 0 || EqualsNoCase(key, "damageType"))
        return ParseScopeKey(key, value);
    return false;
}

bool CAffecter::Parse(const XmlbNode* element)
{
    if (!element) return true;
    const XmlbAttribute* attributes = element->GetAttributes();
    // Results are ignored, so an unknown attribute doesn't stop the parse.
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        // Attributes of a scope child pass through the same ParseKey, after those of the element.
        // The child's name adds no prefix, so a "level" in it sets the affecter's own level.
        if (!child->GetName() || !EqualsNoCase(child->GetName(), "scope")) continue;
        const XmlbAttribute* keys = child->GetAttributes();
        for (uint32_t i = 0; i < child->GetAttributeCount(); ++i)
            ParseKey(keys[i].m_pszName, keys[i].m_pszValue);
    }
    return true;
}

bool CAffecter::ParseScopeKey(const char* key, const char* value)
{
    // Made at the first scope key and reused by later ones. An affecter without such keys keeps an
    // invalid scope, which AppliesTo takes as no restriction.
    if (!m_scope.IsValid()) m_scope = GetPowerupAllocation().NewScope();
    if (!m_scope.IsValid()) return false;
    return m_scope.Get()->ParseKey(key, value);
}

float CAffecter::GetValueRange(const CGameEntity* context, float levelOverride, float* second)
{
    // 0 stands for "no override", so an override can't force a value of 0. Any other number fills
    // both bounds, which leaves GetAffectValue no spread to draw from when it is the only affecter
    // counted.
    if (levelOverride != 0.0f)
    {
        if (second) *second = levelOverride;
        return levelOverride;
    }
    // A plain level needs no character; a talent-value level follows the talents of the
    // context actor's character.
    if (!m_level.IsTalentValue()) return EvaluateTalentValueParamFlagged(m_level, nullptr, second, 0.0f);
    // A context that is missing or no actor leads to a null record, and the evaluation still runs
    // with it.
    CActor* actor = context ? AsActor(const_cast<CGameEntity*>(context)) : nullptr;
    const SCharacterRecord* record = actor ? GetCharacterRecordOf(actor) : nullptr;
    return EvaluateTalentValueParamFlagged(m_level, record, second, 0.0f);
}

bool CAffecter::AppliesTo(const SAttackInfo* attack, bool sharing, bool ownerCopy)
{
    // The share filter comes first and is final: a scope that matches can't bring back an affecter
    // it turned away.
    if (!PassesShareFilter(sharing, ownerCopy)) return false;
    if (!m_scope.IsValid()) return true;
    IPowerupScope* scope = m_scope.Get();
    // Must stay ahead of the inversion below: an empty scope means no restriction, for all_talents
    // too.
    if (scope->IsEmpty()) return true;
    const bool applies = scope->Applies(attack);
    // For all_talents the scope names the exceptions: where it matches the affecter doesn't apply,
    // and everywhere else it does.
    return m_uAttribute == kAttrAllTalents ? !applies : applies;
}

int32_t CAffecter::GetShareFilter() const
{
    // The exact comparison goes before the bit test, so a stored kShareShared is answered as 2
    // whatever bits it is made of.
    if (m_uShareFilter == kShareShared) return 2;
    if (m_uShareFilter & kShareOwner) return 1;
    return 0;
}

void CAffecter::SetShareFilter(int32_t filter)
{
    ++s_uGeneration;
    // The inverse of GetShareFilter: 1 is owner, 2 is shared, and other numbers clear the filter.
    m_uShareFilter = filter == 1 ? kShareOwner : filter == 2 ? kShareShared : 0;
}

void CAffecter::OnCarrierChange(CGameEntity* entity, bool detach)
{
    // Carriers that are not fighters are skipped, so AsActor below is used on fighters alone.
    if (!entity || !combat::AsFighter(entity)) return;
    // Both talent attributes just mark the record and return; no value is computed here, so
    // several changes in a row cost one recomputation.
    if (m_uAttribute == kAttrTalent || m_uAttribute == kAttrAllTalents)
    {
        // The carrier's talent values are computed again before they are next read.
        if (SCharacterRecord* record = GetCharacterRecordOf(AsActor(entity)))
            record->m_uFlagsB = uint8_t(record->m_uFlagsB | kFlagB_TalentValuesStale);
        return;
    }
    // Attributes other than the talent pair and this one need nothing done at the moment of
    // attaching or detaching.
    if (m_uAttribute == kAttrScaleFactor)
    {
        // The carrier eases to the size the stat cache now gives; a detach drops the rate
        // of the change that ran, so the actor takes its size back at once.
        CActor* carrier = AsActor(entity);
        // The rate has to be cleared before SetForm starts the size change, or the change would
        // start at the old rate.
        if (carrier && detach) carrier->SetScaleRate(0.0f);
        if (carrier) carrier->SetForm(CActor::kFormScaleRunning, true);
    }
}
