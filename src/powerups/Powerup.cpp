// Powerup definitions: defaults, the common keys, the chains, the trigger dispatch,
// descriptions, copy and equality.
#include "game/map/Map.h"
#include "powerups/Powerup.h"

#include <cstdlib>
#include <cstring>

#include "combat/AttackInfo.h"
#include "combat/CombatActors.h"
#include "core/PlainDecimal.h"
#include "core/Text.h"
#include "core/KeyIndex.h"
#include "core/data/Strings.h"
#include "core/data/Values.h"
#include "core/data/XmlbDocument.h"
#include "powerups/Affecter.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"

// ParseKey walks this table without a count and stops at the first row whose name has no
// characters, so new rows belong above the last one. Matching is by whole name in either case, so
// row order doesn't matter otherwise. Bits are ORed together: "chilled" and then "burning" give
// 0x4 | 0x200 = 0x204, while "none" adds nothing and clears nothing.
const SRenderFxName g_aRenderFxNames[] = {
    {"none", 0},
    {"pain1", 0x1},
    {"pain2", 0x2},
    {"chilled", 0x4},
    {"metalfreeze", 0x8},
    {"radiation", 0x10},
    {"radiated", 0x400},
    {"fading", 0x20},
    {"vorkan_fb", 0x40},
    {"cloaked", 0x80},
    {"burning", 0x200},
    {"invulnerable", 0x800},
    {"regen", 0x1000},
    {"enraged", 0x2000},
    {"invisible", 0x4000},
    {"cloaked_no_tint", 0x8000},
    {"", 0},
};

namespace
{
// Only the word "true", in either case, counts as on. Null and other texts such as "1" or "yes"
// read as false, so a flag key with such a value clears its flag.
bool IsTrue(const char* value)
{
    return value && EqualsNoCase(value, "true");
}

// The number of a text or the first number of a named tuning value.
float TuningNumber(const char* value)
{
    return GetValues().GetByName(value, nullptr);
}

// The effect keys: the record's use and custom index, and the key its parser receives.
struct SEffectKey
{
    const char* m_pszKey;
    int32_t m_iUse;
    int32_t m_iIndex;
    // Several outer keys share one record key: "fx_bolt", "bolt" and "fx_bolt_deact" all reach the
    // record's parser as "bolt", and the use and index decide which record receives it.
    const char* m_pszRecordKey;
};
constexpr SEffectKey kEffectKeys[] = {
    {"effect", kEffectPrimary, 0, "effect"},
    {"fx_bolt", kEffectPrimary, 0, "bolt"},
    {"bolt", kEffectPrimary, 0, "bolt"},
    {"effect_deact", kEffectDeactivation, 0, "effect"},
    {"fx_bolt_deact", kEffectDeactivation, 0, "bolt"},
    {"effect_cust1", kEffectCustom, 1, "effect"},
    {"fx_bolt_cust1", kEffectCustom, 1, "bolt"},
    {"effect_cust2", kEffectCustom, 2, "effect"},
    {"fx_bolt_cust2", kEffectCustom, 2, "bolt"},
    {"effect_cust3", kEffectCustom, 3, "effect"},
    {"fx_bolt_cust3", kEffectCustom, 3, "bolt"},
};

// The boolean keys and the flag each sets.
struct SFlagKey
{
    const char* m_pszKey;
    // Used as an index into the four-pointer array in ParseKey, so it must stay within 0..3 and
    // agree with the byte that m_uBit belongs to.
    int32_t m_iByte; // 0..3 for flags A..D
    uint8_t m_uBit;
};
constexpr SFlagKey kFlagKeys[] = {
    {"apply_self", 0, CPowerup::kApplySelf},
    {"allow_non_actors", 0, CPowerup::kAllowNonActors},
    {"apply_held", 0, CPowerup::kApplyHeld},
    {"allow_actors", 0, CPowerup::kAllowActors},
    {"no_stack", 0, CPowerup::kNoStack},
    {"no_stack_use_new", 0, CPowerup::kNoStackUseNew},
    {"force_stack", 0, CPowerup::kForceStack},
    {"fx_chargeable", 2, CPowerup::kFxChargeable},
    {"kill_fx_on_death", 2, CPowerup::kKillFxOnDeath},
    {"ondamage_4_physents", 3, CPowerup::kOnDamage4Physents},
    {"skin_swap", 1, CPowerup::kSkinSwap},
    {"skin_swap_in_default", 1, CPowerup::kSkinSwapInDefault},
    {"skin_has_diff_skel", 2, CPowerup::kSkinHasDiffSkel},
    {"remove_skin_on_exit", 2, CPowerup::kRemoveSkinOnExit},
    {"no_shadow", 1, CPowerup::kNoShadow},
    {"shared_not_apply_to_owner", 1, CPowerup::kSharedNotApplyToOwner},
    {"share_enemies", 1, CPowerup::kShareEnemies},
    {"remove_on_node_end", 2, CPowerup::kRemoveOnNodeEnd},
    {"attach_to_dead", 2, CPowerup::kAttachToDead},
    {"std_enhancement", 2, CPowerup::kStdEnhancement},
    {"from_equipment", 2, CPowerup::kFromEquipment},
    {"center_bolt", 1, CPowerup::kCenterBolt},
};

// Returns -1 for an unknown word, which lets the callers keep the range they already had. "team"
// is accepted only when the caller passes team as true, as apply_ally does; for apply_enemy it is
// an unknown word.
int32_t RangeCode(const char* value, bool team)
{
    if (EqualsNoCase(value, "near")) return kRangeNear;
    if (EqualsNoCase(value, "medium")) return kRangeMedium;
    if (EqualsNoCase(value, "all")) return kRangeAll;
    if (team && EqualsNoCase(value, "team")) return kRangeTeam;
    return -1;
}

// Adds an item behind the head, or makes it the head of an empty chain. False means the chain
// didn't take the item, so it still belongs to the caller, who has to give it back to its pool.
template <class I> bool ChainAdd(pool_handle_template<I>& head, const pool_handle_template<I>& item)
{
    if (!item.IsValid()) return false;
    if (head.IsValid()) return head.Get()->InsertAfter(item);
    head = item;
    return true;
}

// Unlinks the head again and again and hands each item to the given free function. The count
// bounds the work at kMaxWalk items, so a damaged chain can't hold the loop forever.
template <class I, class F> void ChainClear(pool_handle_template<I>& head, F free)
{
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && head.IsValid(); ++n)
    {
        // The copy is needed because Remove receives head by reference and the loop relies on it
        // to move head on; without the copy nothing would be left to name the item being freed.
        pool_handle_template<I> item = head;
        head.Get()->Remove(head, item);
        free(item);
    }
    head = {};
}

// The memo of the document being parsed, if any (CPowerupKeyMemoScope).
CKeyRowMemo* g_pKeyMemo = nullptr;

// Packs the pool pointer into a 64-bit integer beside the handle, the form that
// ScheduleDetachPowerup takes in OnDeath.
SPowerupHandle ToEntityHandle(const TAttachedRef& attached)
{
    return SPowerupHandle{attached.m_uHandle, uint64_t(reinterpret_cast<uintptr_t>(attached.m_pPool))};
}
} // namespace

// Makes this scope's memo the one ParseKey consults. The previous memo is kept so that scopes can
// nest, which means they must end in the reverse order of their creation.
CPowerupKeyMemoScope::CPowerupKeyMemoScope() : m_pOuter(g_pKeyMemo)
{
    g_pKeyMemo = &m_memo;
}

// Puts the outer memo back, or null when there was none, so ParseKey never keeps a pointer to a
// memo that has gone.
CPowerupKeyMemoScope::~CPowerupKeyMemoScope()
{
    g_pKeyMemo = m_pOuter;
}

// Puts the fields back to their defaults. The chain heads are only emptied here and their items
// are not passed to the free functions, so a definition that still has affecters, effects or
// bolt-ons needs ClearAll first.
void CPowerup::Reset()
{
    m_className.Assign("default");
    m_name = {};
    m_affecters = {};
    m_effects = {};
    m_uRenderFx = 0;
    m_uSpecialDescription = 0;
    m_skin.assign("");
    m_boltOns = {};
    // The death trigger starts enabled because removal on death is on by default; the flag in
    // m_uFlagsB and this bit have to agree.
    m_uTriggerMask = 1u << kPowerupDeath;
    m_life = {};
    // Both ends of the range get the same value, since GetLife reads fMin while other getters,
    // such as GetApplyChance, read fMax.
    m_life.fMin = m_life.fMax = 1.0f;
    m_applyCount = {};
    m_fShareRadius = 0.0f;
    m_fShareLife = 0.0f;
    m_applyChance = {};
    m_applyChance.fMin = m_applyChance.fMax = 1.0f;
    m_fxSizeScale = {};
    m_fxSizeScale.fMin = m_fxSizeScale.fMax = 1.0f;
    m_uCount = 0;
    m_iApplyEnemy = kRangeNone;
    m_iApplyAlly = kRangeNone;
    m_iApplyFilter = kApplyFilterNone;
    m_uFlagsA = kApplySelf | kAllowActors;
    m_uFlagsB = kRemoveOnDeath;
    m_uFlagsC = kRemoveSkinOnExit;
    m_uFlagsD = 0;
    SetRemoveOnDeath(true);
}

// Changes the flag and the death bit of the trigger mask together. Setting the flag alone would
// leave a mask that disagrees with it, which is why the remove_on_death key comes through here and
// is not a row of kFlagKeys.
void CPowerup::SetRemoveOnDeath(bool on)
{
    SetBit(m_uFlagsB, kRemoveOnDeath, on);
    if (on)
        m_uTriggerMask |= 1u << kPowerupDeath;
    else
        m_uTriggerMask &= ~(1u << kPowerupDeath);
}

// Resolves the key to a row number once and then branches on that number. True means the key was
// recognised, even if its value was unknown or no effect record could be made; false leaves the
// key to the caller, such as a derived class with keys of its own.
bool CPowerup::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    constexpr int32_t kFlagCount = int32_t(sizeof(kFlagKeys) / sizeof(kFlagKeys[0]));
    constexpr int32_t kEffectCount = int32_t(sizeof(kEffectKeys) / sizeof(kEffectKeys[0]));
    // Rows of the key index: the flag and effect tables, then the keys of their own.
    enum : int32_t
    {
        kRowFlags = 0,
        // The row ranges follow from the table sizes. With 22 flag keys and 11 effect keys,
        // effects start at row 22 and tag_name is row 33, so a row added to either table shifts
        // the rest without further edits.
        kRowEffects = kRowFlags + kFlagCount,
        kRowTagName = kRowEffects + kEffectCount,
        kRowSpecialDescription,
        kRowLife,
        kRowCount,
        kRowApplyEnemy,
        kRowApplyAlly,
        kRowApplyFilter,
        kRowApplyCount,
        kRowApplyEnemyChance,
        kRowApplyChance,
        kRowFxSizeScale,
        kRowShareRadius,
        kRowShareLife,
        kRowSkin,
        kRowRemoveOnDeath,
        kRowSharePhysents,
        kRowEnd
    };
    // Built on the first call and shared by all definitions afterwards. Each row of the enum needs
    // its name filled in below, because the position in keys is the number that Find returns.
    static const CKeyIndex s_index = []
    {
        const char* keys[kRowEnd] = {};
        for (int32_t i = 0; i < kFlagCount; ++i)
            keys[kRowFlags + i] = kFlagKeys[i].m_pszKey;
        for (int32_t i = 0; i < kEffectCount; ++i)
            keys[kRowEffects + i] = kEffectKeys[i].m_pszKey;
        keys[kRowTagName] = "tag_name";
        keys[kRowSpecialDescription] = "special_description";
        keys[kRowLife] = "life";
        keys[kRowCount] = "count";
        keys[kRowApplyEnemy] = "apply_enemy";
        keys[kRowApplyAlly] = "apply_ally";
        keys[kRowApplyFilter] = "apply_filter";
        keys[kRowApplyCount] = "apply_count";
        keys[kRowApplyEnemyChance] = "apply_enemy_chance";
        keys[kRowApplyChance] = "apply_chance";
        keys[kRowFxSizeScale] = "fx_size_scale";
        keys[kRowShareRadius] = "share_radius";
        keys[kRowShareLife] = "share_life";
        keys[kRowSkin] = "skin";
        keys[kRowRemoveOnDeath] = "remove_on_death";
        keys[kRowSharePhysents] = "share_physents";
        CKeyIndex index;
        index.Build(keys, kRowEnd);
        return index;
    }();
    const auto find = [](const char* name) { return s_index.Find(name); };
    // With a memo in force, the row comes through it and find is passed along as the lookup;
    // without one, the index is searched directly. Both ways must give the same row numbers.
    const int32_t row = g_pKeyMemo ? g_pKeyMemo->Row(key, find) : find(key);
    auto is = [row](int32_t wanted) { return row == wanted; };
    // The order of these pointers is what m_iByte in the flag table refers to: 0 is A and 3 is D.
    uint8_t* flags[4] = {&m_uFlagsA, &m_uFlagsB, &m_uFlagsC, &m_uFlagsD};
    if (row >= kRowFlags && row < kRowEffects)
    {
        const SFlagKey& flag = kFlagKeys[row - kRowFlags];
        SetBit(*flags[flag.m_iByte], flag.m_uBit, IsTrue(value));
        return true;
    }
    if (row >= kRowEffects && row < kRowTagName)
    {
        // Example: "effect_cust2" is entry 7 of its table and so row 29; 29 - 22 gives 7 again,
        // which selects the custom record with index 2 and passes the value on under "effect".
        const SEffectKey& entry = kEffectKeys[row - kRowEffects];
        // The record is looked up before one is made, so "effect" followed by "fx_bolt" fills two
        // fields of the same primary record, in whichever order the keys come.
        const TFxCoreRef effect = GetOrCreateEffect(entry.m_iUse, entry.m_iIndex);
        if (effect.IsValid()) effect.Get()->ParseKey(entry.m_pszRecordKey, value);
        return true;
    }
    // Any key that starts with "renderfx" names one render effect (no keyed row does, so
    // only a key the index does not know is tested).
    if (row < 0 && StrNCmpNoCase(key, "renderfx", 8) == 0)
    {
        for (const SRenderFxName* entry = g_aRenderFxNames; entry->m_pszName[0]; ++entry)
            if (EqualsNoCase(entry->m_pszName, value))
            {
                m_uRenderFx |= entry->m_uFlag;
                break;
            }
        // The key is consumed even when no name matched; an unknown render effect leaves
        // m_uRenderFx as it was.
        return true;
    }
    if (is(kRowTagName))
        m_name.Assign(value);
    else if (is(kRowSpecialDescription))
        m_uSpecialDescription = uint16_t(strtol(value, nullptr, 10));
    else if (is(kRowLife))
    {
        // Cleared first so that a later life key can turn a permanent powerup back into a timed
        // one, for example when a copied definition is overridden.
        m_uFlagsA &= uint8_t(~kPermanent);
        char* end = nullptr;
        const float number = PlainDecimalOrStrtof(value, &end);
        // A leading minus sign or a number equal to zero means permanent: "-1", "0" and "0.0" all
        // end here. "0.5" also starts with a zero but its number isn't zero, so it goes on as a
        // normal life. The end test keeps a text from which no number was read from passing as
        // zero.
        if (value[0] == '-' || (value[0] == '0' && end != value && number == 0.0f))
        {
            m_uFlagsA |= kPermanent;
            m_life = {};
            return true;
        }
        ParseTalentValueParam(m_life, value);
        // A fixed life that isn't above zero is raised to 0.01, so that it can't be taken for
        // permanent or endless. Written as a negated comparison, the test catches NaN as well.
        // Talent values are left alone because their number is only known once a character is
        // given.
        if (!m_life.IsTalentValue() && !(m_life.fMin > 0.0f))
        {
            m_life = {};
            m_life.fMin = m_life.fMax = 0.01f;
        }
    }
    else if (is(kRowCount))
    {
        const float number = TuningNumber(value);
        // The range test comes before the conversion because turning a float outside the int32_t
        // range into an integer is undefined; such values and NaN become 0. The result is then cut
        // to eight bits, so 300 is stored as 44.
        m_uCount = uint8_t(number > -2147483648.0f && number < 2147483648.0f ? int32_t(number) : 0);
    }
    else if (is(kRowApplyEnemy))
    {
        const int32_t code = RangeCode(value, false);
        if (code >= 0) m_iApplyEnemy = code;
    }
    else if (is(kRowApplyAlly))
    {
        const int32_t code = RangeCode(value, true);
        if (code >= 0) m_iApplyAlly = code;
    }
    else if (is(kRowApplyFilter))
    {
        static constexpr const char* kFilters[] = {"damaged", "healthy", "dead", "alive"};
        // The stored code is the position plus one: "damaged" gives 1 and "alive" gives 4. An
        // unknown word keeps the earlier filter.
        for (int32_t i = 0; i < 4; ++i)
            if (EqualsNoCase(value, kFilters[i])) m_iApplyFilter = i + 1;
    }
    else if (is(kRowApplyCount))
        ParseTalentValueRange(m_applyCount, value);
    else if (is(kRowApplyEnemyChance) || is(kRowApplyChance))
        ParseTalentValueParamFlagged(m_applyChance, value);
    else if (is(kRowFxSizeScale))
        ParseTalentValueParam(m_fxSizeScale, value);
    else if (is(kRowShareRadius))
        m_fShareRadius = TuningNumber(value);
    else if (is(kRowShareLife))
        m_fShareLife = TuningNumber(value);
    else if (is(kRowSkin))
    {
        // Holds five characters and a terminator. The array starts zeroed and strncpy writes at
        // most five, so a longer name is cut but still ends properly.
        char skin[6] = {};
        strncpy(skin, value, 5);
        m_skin.assign(skin);
    }
    else if (is(kRowRemoveOnDeath))
        SetRemoveOnDeath(IsTrue(value));
    else if (is(kRowSharePhysents))
    {
        const bool on = IsTrue(value);
        SetBit(m_uFlagsB, kSharePhysents, on);
        // Sharing with physical entities requires that non-actors be allowed at all. Turning
        // sharing off doesn't withdraw that permission, and since keys apply in order, a later
        // allow_non_actors="false" still clears it.
        if (on) m_uFlagsA |= kAllowNonActors;
    }
    else
        return false;
    return true;
}

// Applies the attributes first and the child elements second. ParseKey is virtual, so keys of a
// derived class are handled in the same loop; its result is ignored and unknown attributes are
// passed over, as are unknown children. A null element is an empty block and succeeds.
bool CPowerup::ParseBlock(const XmlbNode* element, const char*, int32_t)
{
    if (!element) return true;
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    CPowerupAllocation& manager = GetPowerupAllocation();
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        const char* name = child->GetName();
        if (!name) continue;
        if (EqualsNoCase(name, "affecter"))
        {
            TAffecterRef affecter = manager.NewAffecter();
            // The record joins the chain before it is parsed, so from then on ClearAffecters will
            // return it. If the chain refuses it, it goes straight back to the allocator. The two
            // branches below follow the same pattern.
            if (AddAffecter(affecter))
                affecter.Get()->Parse(child);
            else
                manager.FreeAffecter(affecter);
        }
        else if (EqualsNoCase(name, "special_fx"))
        {
            // Each special_fx element makes a record of its own, unlike the effect keys, which
            // reuse an existing record with the same use.
            TFxCoreRef effect = manager.NewFxCoreData();
            if (AddEffect(effect))
                effect.Get()->Parse(child);
            else
                manager.FreeFxCoreData(effect);
        }
        else if (EqualsNoCase(name, "bolton"))
        {
            TBoltOnRef boltOn = manager.NewPowerupBoltOn();
            if (AddBoltOn(boltOn))
                boltOn.Get()->Parse(child);
            else
                manager.FreePowerupBoltOn(boltOn);
        }
    }
    return true;
}

void CPowerup::Precache(int32_t category)
{
    // A keep-alive frame first: long definition files are read while the screen shows.
    GetMap().SetMusic(nullptr, 0, -1.0f);
    // A zone locked against combat shows no powers: its effects are not loaded.
    if (GetMap().IsZoneCombatLocked()) return;
    TFxCoreRef effect = m_effects;
    // The walk is bounded like the other chain loops here, so a chain that ran into itself would
    // still end after kMaxWalk steps.
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && effect.IsValid(); ++n)
    {
        effect.Get()->Precache(category);
        effect = *effect.Get()->GetNext();
    }
}

bool CPowerup::AddAffecter(const TAffecterRef& affecter)
{
    return ChainAdd(m_affecters, affecter);
}
bool CPowerup::AddEffect(const TFxCoreRef& effect)
{
    return ChainAdd(m_effects, effect);
}
bool CPowerup::AddBoltOn(const TBoltOnRef& boltOn)
{
    return ChainAdd(m_boltOns, boltOn);
}

void CPowerup::ClearAffecters()
{
    ChainClear(m_affecters, [](TAffecterRef& item) { GetPowerupAllocation().FreeAffecter(item); });
}
void CPowerup::ClearEffects()
{
    ChainClear(m_effects, [](TFxCoreRef& item) { GetPowerupAllocation().FreeFxCoreData(item); });
}
void CPowerup::ClearBoltOns()
{
    ChainClear(m_boltOns, [](TBoltOnRef& item) { GetPowerupAllocation().FreePowerupBoltOn(item); });
}

// Returns the items of all three chains to the allocator and leaves the heads empty, so calling it
// twice does no harm. The other fields keep their values.
void CPowerup::ClearAll()
{
    ClearAffecters();
    ClearBoltOns();
    ClearEffects();
}

// Gives the first affecter with this attribute in chain order, or an invalid handle when there is
// none; later ones with the same attribute are not seen.
TAffecterRef CPowerup::FindAffecter(int32_t attribute) const
{
    TAffecterRef at = m_affecters;
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        if (at.Get()->GetAttribute() == attribute) return at;
        at = *at.Get()->GetNext();
    }
    return {};
}

TFxCoreRef CPowerup::FindEffect(int32_t use)
{
    TFxCoreRef at = m_effects;
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        if (at.Get()->GetUse() == use) return at;
        at = *at.Get()->GetNext();
    }
    return {};
}

// Compares the custom index alone, without looking at the use, so it is meant for the custom
// slots; GetOrCreateEffect calls it only for kEffectCustom.
TFxCoreRef CPowerup::FindCustomEffect(int32_t customIndex)
{
    TFxCoreRef at = m_effects;
    for (int32_t n = 0; n < powerup_chain::kMaxWalk && at.IsValid(); ++n)
    {
        if (at.Get()->GetCustomIndex() == customIndex) return at;
        at = *at.Get()->GetNext();
    }
    return {};
}

// Returns a record that is already in the chain, or an invalid handle if none could be made or
// added, so callers must test it. For uses other than custom, the index plays no part in the
// search.
TFxCoreRef CPowerup::GetOrCreateEffect(int32_t use, int32_t customIndex)
{
    TFxCoreRef found = use == kEffectCustom ? FindCustomEffect(customIndex) : FindEffect(use);
    if (found.IsValid()) return found;
    TFxCoreRef effect = GetPowerupAllocation().NewFxCoreData();
    if (!effect.IsValid()) return {};
    effect.Get()->SetUse(use);
    effect.Get()->SetCustomIndex(customIndex & 0xff);
    if (!AddEffect(effect))
    {
        GetPowerupAllocation().FreeFxCoreData(effect);
        return {};
    }
    return effect;
}

// Checks whether this attachment may respond to the event and then calls the matching handler. The
// result tells whether a handler ran, not whether it had an effect. The share filter comes before
// everything else, so it applies to deactivation too.
bool CPowerup::OnTrigger(const TAttachedRef& attached, int32_t trigger, uint32_t entity, SAttackInfo* attack,
                         void* argument5, void* argument6)
{
    IAttachedPowerup* carrierPowerup = attached.Get();
    const TAffecterRef scope = FindAffecter(kAttrPowerupScope);
    if (scope.IsValid() && carrierPowerup &&
        !scope.Get()->PassesShareFilter(carrierPowerup->SharesToOthers(), !carrierPowerup->IsSharedCopy()))
        return false;
    // Deactivation is let through without a valid source, since an attachment may have to clean up
    // after its source has gone. For the other triggers this test also guarantees that
    // carrierPowerup isn't null in the cases below.
    if (trigger != kPowerupDeactivate && (!carrierPowerup || !carrierPowerup->IsSourceValid())) return false;
    switch (trigger)
    {
    case kPowerupActivate:
        // The model receives its render bits before OnActivate runs. Definitions that defer them
        // are skipped here, and so are carriers that aren't fighters.
        if (carrierPowerup && m_uRenderFx && !DefersRenderFx())
        {
            CEntity* carrier = GetEntity(carrierPowerup->GetTarget());
            if (CPhysicalEntity* actor = carrier ? combat::AsFighter(carrier) : nullptr)
                actor->UpdateModel(m_uRenderFx, 0);
        }
        OnActivate(attached);
        return true;
    case kPowerupDeactivate:
        OnDeactivate(attached);
        return true;
    case kPowerupDeath:
        OnDeath(attached, attack);
        return true;
    case kPowerupAttemptHit:
        if (!attack || !carrierPowerup->PassesScopes(kAttrPowerupScope, attack)) return false;
        OnAttemptHit(attached, entity, attack);
        return true;
    case kPowerupDamage:
    {
        // Needs an attack without this damage bit that the attachment accepts. The entity that was
        // hit must then still resolve and be a fighter; other physical entities count only when
        // the definition asks for them.
        if (!attack || (attack->uDamageMods & 0x10000000u) || !carrierPowerup->AcceptsAttack(attack))
            return false;
        CEntity* other = entity ? GetEntity(entity) : nullptr;
        if (!other || !(combat::AsFighter(other) || (OnDamageForPhysents() && combat::AsPhysical(other))))
            return false;
        OnDamage(attached, entity, attack);
        return true;
    }
    case kPowerupHurt:
        if (!carrierPowerup->AcceptsAttack(attack)) return false;
        OnHurt(attached, attack);
        return true;
    case kPowerupHurtAttempt:
        if (!carrierPowerup->AcceptsAttack(attack)) return false;
        OnHurtAttempt(attached, attack);
        return true;
    case kPowerupThink:
        Update(attached);
        return true;
    case kPowerupTrail:
        OnTrail(attached, argument5);
        return true;
    case kPowerupTouch:
        OnTouch(attached, entity);
        return true;
    case kPowerupChain:
        OnChain(attached);
        return true;
    case kPowerupChangeWeapon:
        OnChangeWeapon(attached);
        return true;
    case kPowerupControlInput:
        OnControlInput(attached, argument6);
        return true;
    case kPowerupCinematicStart:
        OnCinematicStart(attached);
        return true;
    default:
        return false;
    }
}

// Detaches the powerup from a dying carrier if the definition says so. An attachment with no
// positive life, no share radius and no effects is left in place. The carrier has to resolve to a
// game entity; otherwise nothing is scheduled.
void CPowerup::OnDeath(const TAttachedRef& attached, void*)
{
    if (!IsRemoveOnDeath() || !attached.IsValid()) return;
    IAttachedPowerup* powerup = attached.Get();
    if (!powerup->GetDefinition().IsValid()) return;
    if (!(powerup->GetLife() > 0.0f || m_fShareRadius > 0.0f || m_effects.IsValid())) return;
    CEntity* carrier = GetEntity(powerup->GetTarget());
    if (CGameEntity* game = carrier ? combat::AsGame(carrier) : nullptr)
        game->ScheduleDetachPowerup(ToEntityHandle(attached), 0.01f);
}

// Writes the text into the caller's buffer and returns its length. The buffer is terminated before
// any other return, so a powerup hidden by its share filter gives an empty text and 0. An invalid
// attachment skips the filter and yields the definition's own text.
int32_t CPowerup::GetDescription(const TAttachedRef& attached, char* buffer, int32_t size, bool* outFlag)
{
    if (outFlag) *outFlag = false;
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (attached.IsValid())
    {
        const TAffecterRef scope = FindAffecter(kAttrPowerupScope);
        IAttachedPowerup* powerup = attached.Get();
        if (scope.IsValid() &&
            !scope.Get()->PassesShareFilter(powerup->SharesToOthers(), !powerup->IsSharedCopy()))
            return 0;
    }
    if (m_uSpecialDescription != 0)
    {
        // The localized text is shown as it stands: it is never a format.
        const char* text = GetStrings().Get(m_uSpecialDescription);
        strncpy(buffer, text ? text : "", size_t(size - 1));
        // strncpy adds no terminator when the text fills the space, so the last byte is set by
        // hand: with a size of 16, at most 15 characters remain.
        buffer[size - 1] = 0;
    }
    return int32_t(strlen(buffer));
}

// Gives -1 for a permanent powerup, so callers must test the sign before using the result as a
// duration. A talent-based life needs a character and reads 0 without one; a fixed life needs
// none.
float CPowerup::GetLife(const SCharacterRecord* context) const
{
    if (IsPermanent()) return -1.0f;
    if (m_life.IsTalentValue())
    {
        float second = 0.0f;
        return context ? GetTalentValues().GetValue(context, &m_life.uTalentId, &second, 0.0f) : 0.0f;
    }
    return m_life.fMin;
}

// Returns the second number of the evaluated parameter, where GetLife returns the first. It starts
// at 0, which is the result if the evaluation writes nothing.
float CPowerup::GetLifeMax(const SCharacterRecord* context) const
{
    if (IsPermanent()) return -1.0f;
    float second = 0.0f;
    EvaluateTalentValueParamFlagged(m_life, context, &second, 0.0f);
    return second;
}

// Without a character the chance is 1, whatever the definition holds. Otherwise the upper number
// counts: fMax for a fixed value, or the second output of the talent value, whose return value is
// ignored.
float CPowerup::GetApplyChance(const SCharacterRecord* context) const
{
    if (!context) return 1.0f;
    if (m_applyChance.IsTalentValue())
    {
        float second = 0.0f;
        GetTalentValues().GetValue(context, &m_applyChance.uTalentId, &second, 0.0f);
        return second;
    }
    return m_applyChance.fMax;
}

// Only a talent-based scale responds to the charge; a fixed one gives fMin, and without a
// character the scale is 1.
float CPowerup::GetFxSizeScale(const SCharacterRecord* context, float charge) const
{
    if (!context) return 1.0f;
    if (m_fxSizeScale.IsTalentValue())
        return GetTalentValues().GetValue(context, &m_fxSizeScale.uTalentId, nullptr, charge);
    return m_fxSizeScale.fMin;
}

// Replaces this definition's contents with those of the other. The chains are cloned, so each
// definition owns its own items and can clear them without touching the other's.
void CPowerup::CopyFrom(IPowerup& otherInterface)
{
    // Copying onto itself must stop here, because clearing the chains below would destroy the very
    // items about to be cloned.
    if (&otherInterface == static_cast<IPowerup*>(this)) return;
    // Every definition is built on CPowerup (the definition pool holds nothing else).
    CPowerup& other = static_cast<CPowerup&>(otherInterface);
    ClearAffecters();
    ClearEffects();
    ClearBoltOns();
    m_affecters = other.m_affecters.IsValid() ? other.m_affecters.Get()->Clone() : TAffecterRef{};
    m_effects = other.m_effects.IsValid() ? other.m_effects.Get()->Clone() : TFxCoreRef{};
    m_boltOns = other.m_boltOns.IsValid() ? other.m_boltOns.Get()->Clone() : TBoltOnRef{};
    // Called for its effect on the trigger mask, which isn't copied as a whole: only the death bit
    // follows the source and the other bits stay as they were. The flag bytes assigned at the end
    // carry the same remove-on-death setting, so flag and mask still agree.
    SetRemoveOnDeath(other.IsRemoveOnDeath());
    m_name = other.m_name;
    m_uSpecialDescription = other.m_uSpecialDescription;
    m_life = other.m_life;
    m_applyCount = other.m_applyCount;
    m_uCount = other.m_uCount;
    m_iApplyEnemy = other.m_iApplyEnemy;
    m_applyChance = other.m_applyChance;
    m_fxSizeScale = other.m_fxSizeScale;
    m_iApplyAlly = other.m_iApplyAlly;
    m_iApplyFilter = other.m_iApplyFilter;
    m_fShareRadius = other.m_fShareRadius;
    m_fShareLife = other.m_fShareLife;
    m_skin = other.m_skin;
    m_uRenderFx = other.m_uRenderFx;
    m_uFlagsA = other.m_uFlagsA;
    m_uFlagsB = other.m_uFlagsB;
    m_uFlagsC = other.m_uFlagsC;
    m_uFlagsD = other.m_uFlagsD;
}

// Compares chains, class name, targeting, sharing and selected flags. Name, life, counts, apply
// chance, size scale, skin and render bits are left out, so two definitions that differ only in
// those are equal here. The cast requires the other object to be built on CPowerup.
bool CPowerup::Equals(IPowerup& otherInterface)
{
    CPowerup& other = static_cast<CPowerup&>(otherInterface);
    // Only the bits in these masks take part; a difference in another bit of B or C, such as
    // no_shadow, doesn't make two definitions unequal. A flag that should count must be added
    // here.
    constexpr uint8_t kComparedB = kSkinSwap | kSkinSwapInDefault | kRemoveOnDeath;
    constexpr uint8_t kComparedC = kSkinHasDiffSkel | kRemoveSkinOnExit | kRemoveOnNodeEnd | kAttachToDead;
    return powerup_chain::Equal(m_affecters, other.m_affecters) &&
           powerup_chain::Equal(m_effects, other.m_effects) &&
           powerup_chain::Equal(m_boltOns, other.m_boltOns) && m_className == other.m_className &&
           m_iApplyEnemy == other.m_iApplyEnemy && m_iApplyAlly == other.m_iApplyAlly &&
           IsApplySelf() == other.IsApplySelf() && m_iApplyFilter == other.m_iApplyFilter &&
           m_fShareRadius == other.m_fShareRadius && m_fShareLife == other.m_fShareLife &&
           (m_uFlagsB & kComparedB) == (other.m_uFlagsB & kComparedB) &&
           (m_uFlagsC & kComparedC) == (other.m_uFlagsC & kComparedC);
}
