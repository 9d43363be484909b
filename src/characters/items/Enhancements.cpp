// Item enhancements: the cost table, the definitions and their powerups, and the
// attached enhancements with their values, costs, levels, descriptions and chains.
#include "characters/items/Enhancements.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "characters/items/InventorySystem.h"
#include "core/NumberClamp.h"
#include "core/SafeFormat.h"
#include "core/data/XmlbDocument.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "powerups/Affecter.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"

namespace item_costs
{
namespace
{
// Indexed directly by affect type. Entries hold the SAffecterCost defaults until ReadCostList
// changes them, and GetRow hands out pointers into this array, so a caller can alter the shared
// prices.
SAffecterCost g_aRows[kRows];
}

SAffecterCost* GetRow(int32_t type)
{
    return type >= 0 && type < kRows ? &g_aRows[type] : nullptr;
}

void ResetTable()
{
    for (SAffecterCost& row : g_aRows)
        row = SAffecterCost();
}

// Changes only the attributes an entry actually has; the rest of the row keeps its current values.
// The table is not reset here, so ResetTable has to run first when nothing of an earlier list may
// remain. A null list leaves the table as it is.
void ReadCostList(const XmlbNode* list)
{
    if (!list) return;
    for (const XmlbNode* entry = list->FindChild("affecter_entry"); entry;
         entry = entry->FindNextSibling("affecter_entry"))
    {
        const char* name = entry->FindAttribute("affecter");
        const int32_t type = name ? GetPowerupAllocation().FindAttribute(name) : 0;
        // Type 0 stands for an entry without a name, so it is skipped like an out-of-range type
        // and row 0 is never written from data.
        SAffecterCost* row = type > 0 ? GetRow(type) : nullptr;
        if (!row) continue;
        if (const char* v = entry->FindAttribute("min_value")) row->m_iMinValue = std::atoi(v);
        if (const char* v = entry->FindAttribute("max_value")) row->m_iMaxValue = std::atoi(v);
        if (const char* v = entry->FindAttribute("min_cost")) row->m_iMinCost = std::atoi(v);
        if (const char* v = entry->FindAttribute("max_cost")) row->m_iMaxCost = std::atoi(v);
        if (const char* v = entry->FindAttribute("min_scale"))
        {
            row->m_fMinScale = float(std::atof(v));
            // The test sits slightly under the floor, so a parsed value around 1.1 is kept as
            // read, while 1.05 becomes 1.1. The maximum scale has no floor here; GetCostAndScale
            // applies one to the final result.
            if (row->m_fMinScale < 1.099f) row->m_fMinScale = 1.1f;
        }
        if (const char* v = entry->FindAttribute("max_scale")) row->m_fMaxScale = float(std::atof(v));
    }
}

// Values of these types are fractions: AppendDescription multiplies them by 100 before showing
// them.
bool IsPercentType(int32_t type)
{
    return (type >= 15 && type <= 24) || type == 39 || type == 50 || type == 77 || type == 105;
}
} // namespace item_costs

// ---------------------------------------------------------------------------------------
// Definitions

bool CEnhancements::Parse(const XmlbNode* element)
{
    if (!element) return true;
    const XmlbAttribute* attributes = element->GetAttributes();
    for (uint32_t i = 0; i < element->GetAttributeCount(); ++i)
        ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
    // The element is kept, not copied: GetDescription and BuildPowerup read it later, so the
    // document must outlive the definition. ParseKey's result is ignored above, which lets
    // attributes it does not know pass.
    m_pElement = element;
    return true;
}

// Keys and "true" are matched without regard to case, and the result only tells whether the key is
// known. A null value is read as empty text, which makes numbers 0 and flags false. Note that
// "no_value_override" is stored inverted: "true" clears kValueOverride, which is set by default.
bool CEnhancements::ParseKey(const char* key, const char* value)
{
    if (!key) return false;
    if (!value) value = "";
    auto is = [key](const char* name) { return strcasecmp(key, name) == 0; };
    auto flag = [this](uint8_t bit, bool set) { m_uFlags = uint8_t(set ? m_uFlags | bit : m_uFlags & ~bit); };
    const bool isTrue = strcasecmp(value, "true") == 0;
    if (is("groupname"))
        m_group.Assign(value);
    else if (is("displayname"))
        m_display.Assign(value);
    else if (is("enemy_level"))
        m_iEnemyLevel = int16_t(std::atoi(value));
    else if (is("min_cost"))
        m_iFixedCost = int16_t(std::atoi(value));
    else if (is("value_scale"))
        m_fFixedScale = float(std::atof(value));
    else if (is("no_value_override"))
        flag(kValueOverride, !isTrue);
    else if (is("no_precache"))
        flag(kNoPrecache, isTrue);
    else if (is("set_only"))
        flag(kSetOnly, isTrue);
    else
        return false;
    return true;
}

const char* CEnhancements::GetDescription() const
{
    return m_pElement ? m_pElement->FindAttribute("description") : nullptr;
}

// Null as long as the powerup is not built, so callers need an Acquire in force before they ask
// for it.
IAffecter* CEnhancements::GetFirstAffecter() const
{
    IPowerup* powerup = m_powerup.Get();
    return powerup ? powerup->GetAffecters().Get() : nullptr;
}

// Prices a value by its place in the cost row's range. The fixed pair applies only when both parts
// are non-zero, and then overwrites the cost; the table price can only raise the cost passed in.
// With the default row, value 20 gives t = 19/39, about 0.487, so the price is 500 + 2192 = 2692
// and the scale about 1.295.
bool CEnhancements::GetCostAndScale(int32_t value, int32_t& cost, float& scale)
{
    if (m_iFixedCost != 0 && m_fFixedScale != 0.0f)
    {
        cost = m_iFixedCost;
        scale = m_fFixedScale;
        return true;
    }
    IAffecter* affecter = GetFirstAffecter();
    const int32_t type = affecter ? affecter->GetAttribute() : 0;
    const SAffecterCost* row = type >= 1 && type <= 105 ? item_costs::GetRow(type) : nullptr;
    if (!row) return false;
    float t = 0.0f;
    // A row whose range is empty or reversed would divide by zero or flip the result, so t stays 0
    // and the minimum cost and scale apply.
    if (row->m_iMaxValue - row->m_iMinValue > 0)
    {
        t = (float(value) - float(row->m_iMinValue)) / (float(row->m_iMaxValue) - float(row->m_iMinValue));
        if (t > 1.0f) t = 1.0f;
    }
    const int32_t priced = row->m_iMinCost + int32_t(float(row->m_iMaxCost - row->m_iMinCost) * t);
    if (priced > cost) cost = priced;
    scale = row->m_fMinScale + (row->m_fMaxScale - row->m_fMinScale) * t;
    if (scale < 1.1f) scale = 1.1f;
    return true;
}

// Needs a non-null m_pElement, which Acquire checks before calling. A powerup that is already held
// is kept, and a missing or empty class falls back to "default".
void CEnhancements::BuildPowerup()
{
    const XmlbNode* block = m_pElement->FindChild("powerup");
    if (m_powerup.IsValid()) return;
    const char* className = block ? block->FindAttribute("class") : nullptr;
    CPowerupAllocation& manager = GetPowerupAllocation();
    m_powerup = manager.CreatePowerupDef(handle_str<0>(className && className[0] ? className : "default"));
    IPowerup* powerup = m_powerup.Get();
    if (!powerup) return;
    powerup->ParseBlock(block, "enhancement", 0);
    powerup->SetFromEquipment(true);
    powerup->Precache(3);
}

void CEnhancements::Acquire()
{
    if (m_pElement && m_iUseCount == 0)
    {
        // A definition that is not built ahead of play may be built while talents are not
        // loaded: the powerup reload flag makes its "scope_talent" keys pass unread.
        uint8_t* reload = IsPrecached() ? nullptr : GetPowerupAllocation().GetReloadFlag();
        // The old value is put back after the build instead of a plain 0, so a flag that was
        // already set stays set.
        const uint8_t before = reload ? *reload : 0;
        if (reload) *reload = 1;
        BuildPowerup();
        if (reload) *reload = before;
    }
    // Counted even when nothing could be built, so each Acquire still pairs with one Release. A
    // failed build is tried again only once the count has gone back to 0.
    ++m_iUseCount;
}

// Surplus calls at count 0 are ignored. Only the call that brings the count to 0 tears the powerup
// down.
void CEnhancements::Release()
{
    if (m_iUseCount <= 0) return;
    if (--m_iUseCount != 0 || !m_powerup.IsValid()) return;
    // Every game entity that still carries a powerup of this definition loses it. The walk
    // goes over the world's slots in use directly, so it never depends on a free query.
    if (IWorld* world = GetWorld())
        for (int32_t i = world->NextInUse(0); i < SEntitySet::kBits; i = world->NextInUse(i + 1))
            if (CEntity* entity = world->GetEntityByIndex(i))
                if (CGameEntity* game = GetGameEntity(entity->GetHandle())) ::RemovePowerupsByDef(game, m_powerup, false);
    // Comes after the walk, because the walk finds the powerups to remove by this handle. Clearing
    // the member afterwards matters too: BuildPowerup returns early on a valid handle, so the next
    // Acquire would otherwise build nothing.
    GetPowerupAllocation().ReleasePowerupDef(m_powerup);
    m_powerup = TPowerupRef();
}

void CEnhancements::AcquireAndRelease()
{
    // Only a build from an unused definition skips anything; otherwise the pair as it is.
    if (!m_pElement || m_iUseCount != 0 || m_powerup.IsValid())
    {
        Acquire();
        Release();
        return;
    }
    Acquire();
    // Lowers the count directly because Release would start the walk over the world's entities.
    // The count has gone 0, 1, 0 and the definition ends up unbuilt.
    --m_iUseCount;
    if (!m_powerup.IsValid()) return;
    GetPowerupAllocation().ReleasePowerupDef(m_powerup);
    m_powerup = TPowerupRef();
}

// ---------------------------------------------------------------------------------------
// Attached enhancements

TAttachedEnhancementPool* GetAttachedEnhancementPool()
{
    return CPoolSingleton<TAttachedEnhancementPool>::Get();
}

bool SameEnhancementRef(const TEnhancementRef& a, const TEnhancementRef& b)
{
    return a.m_uHandle == b.m_uHandle && a.m_pPool == b.m_pPool && a.IsValid() == b.IsValid();
}

void CAttachedEnhancements::Reset()
{
    m_uIndex = 65535;
    m_fRoll = 0.0f;
    m_next = TEnhancementRef();
}

// 65535 is the index that means "no definition"; GetState translates it to -1, whereas GetIndex
// returns it unchanged.
CEnhancements* CAttachedEnhancements::GetDefinition() const
{
    return m_uIndex == 65535 ? nullptr : GetInventorySystem().GetEnhancementSlot(m_uIndex);
}

// A negative index returns null and keeps the old one. SetState differs: there a negative index
// clears the definition.
CEnhancements* CAttachedEnhancements::SetIndex(int32_t index)
{
    if (index < 0) return nullptr;
    m_uIndex = uint16_t(index);
    return GetDefinition();
}

void CAttachedEnhancements::GetState(SEnhancementState& out) const
{
    out.m_iIndex = m_uIndex == 65535 ? -1 : int32_t(m_uIndex);
    out.m_fRoll = m_fRoll;
}

// Restores index and roll only; the link to the next enhancement stays, while Reset drops it.
void CAttachedEnhancements::SetState(const SEnhancementState& state)
{
    m_uIndex = state.m_iIndex < 0 ? 65535 : uint16_t(state.m_iIndex);
    m_fRoll = state.m_fRoll;
}

// Roll 0 gives the lower end and 1 the upper: a range of 10 to 20 with roll 0.25 gives 12.5. The
// roll is not clamped. The affecter belongs to a built powerup, so the definition must stay
// acquired during the call.
float CAttachedEnhancements::ValueOf(IAffecter& affecter, float roll)
{
    float upper = 0.0f;
    const float lower = affecter.GetValueRange(nullptr, 0.0f, &upper);
    return lower + (upper - lower) * roll;
}

namespace
{
// Holds a definition acquired for the length of one computation.
struct SAcquired
{
    // Scopes nest, since GetCost calls GetLevel, which calls GetAffectType. The outermost one
    // keeps the count above 0, so the inner ones neither build nor tear down the powerup. Affecter
    // pointers taken under it must not be used after it ends.
    CEnhancements* m_p;
    explicit SAcquired(CEnhancements* p) : m_p(p)
    {
        if (m_p) m_p->Acquire();
    }
    ~SAcquired()
    {
        if (m_p) m_p->Release();
    }
};
} // namespace

int32_t CAttachedEnhancements::GetLevel()
{
    CEnhancements* definition = GetDefinition();
    if (!definition) return 0;
    int32_t level = definition->GetEnemyLevel();
    // A talent's roll picks one of three ranks, each worth 10 levels: below 0.25 adds 0, from 0.25
    // to below 0.75 adds 10, and from 0.75 adds 20. A roll of 0.5 gives floor(2.5) = 2, so 10 is
    // added.
    if (GetAffectType() == kAffectTalent) level += (ClampToInt<int32_t>(std::floor(m_fRoll * 2.0f + 1.5f)) - 1) * 10;
    return level;
}

int32_t CAttachedEnhancements::GetAffectType()
{
    CEnhancements* definition = GetDefinition();
    if (!definition) return 0;
    SAcquired held(definition);
    IAffecter* affecter = definition->GetFirstAffecter();
    return affecter ? affecter->GetAttribute() : 0;
}

// The cost passed in acts as a lower bound, raised first to 750 per level (level 10 gives 7500)
// and then by the table price, unless a fixed price replaces it. The cost may already have been
// raised when the result is false.
bool CAttachedEnhancements::GetCost(int32_t& cost, float& scale)
{
    CEnhancements* definition = GetDefinition();
    if (!definition) return false;
    SAcquired held(definition);
    const int32_t level = GetLevel();
    if (level != 0 && level * 750 > cost) cost = level * 750;
    TPowerupRef powerup;
    definition->GetPowerupHandle(powerup);
    if (!powerup.IsValid()) return false;
    IAffecter* affecter = definition->GetFirstAffecter();
    int32_t value = 0;
    if (affecter)
    {
        const float v = ValueOf(*affecter, m_fRoll);
        // A scale is priced by how far it lies below 1, in percent: 0.75 becomes 100 - 75 = 25.
        // Other values are priced as they are.
        value = affecter->GetAffectType() == AFFECT_SCALE ? 100 - ClampToInt<int32_t>(v * 100.0f) : ClampToInt<int32_t>(v);
    }
    return definition->GetCostAndScale(value, cost, scale);
}

// Looks at the whole affecter chain, not just the first affecter, and turns each value into an
// integer before adding it. The result only says whether there is a definition; true does not mean
// the total changed. The walk limit ends a chain that loops.
bool CAttachedEnhancements::AddDefenseRating(int32_t& total)
{
    CEnhancements* definition = GetDefinition();
    if (!definition) return false;
    SAcquired held(definition);
    TPowerupRef powerup;
    definition->GetPowerupHandle(powerup);
    IPowerup* p = powerup.Get();
    int32_t walked = 0;
    for (TAffecterRef a = p ? p->GetAffecters() : TAffecterRef(); a.IsValid() && walked < powerup_chain::kMaxWalk;
         a = *a.Get()->GetNext(), ++walked)
    {
        IAffecter* affecter = a.Get();
        if (affecter->GetAttribute() == kAffectDefenseRating && affecter->GetAffectType() == AFFECT_ADD)
            total += ClampToInt<int32_t>(ValueOf(*affecter, m_fRoll));
    }
    return true;
}

// The result tells whether a definition exists, while "written" tells whether text was added and
// so whether the next one needs a sentence break. The buffer must already hold terminated text, as
// it is measured with strlen and appended to.
bool CAttachedEnhancements::AppendDescription(char* buffer, int32_t size, bool& written)
{
    CEnhancements* definition = GetDefinition();
    if (!definition || !buffer || size < 1) return definition != nullptr;
    SAcquired held(definition);
    const char* text = definition->GetDescription();
    if (!text) return true;
    IAffecter* affecter = definition->GetFirstAffecter();
    char formatted[256];
    const char* append = text;
    if (affecter && affecter->GetAttribute() != kAffectBypassEnemyDr)
    {
        const int32_t type = affecter->GetAttribute();
        const bool scale = affecter->GetAffectType() == AFFECT_SCALE;
        // Flat defense rating gets no sentence of its own; AddDefenseRating is what sums the added
        // kind into a total.
        if (type == kAffectDefenseRating && !scale) return true;
        const float value = ValueOf(*affecter, m_fRoll);
        int32_t n;
        // A scale is shown as its change from 100 percent: 0.75 gives -100 + 75 = -25, and 1.25
        // gives 25. Plain values are rounded with halves going up, so 2.5 shows as 3.
        if (scale)
            n = -100 - ClampToInt<int32_t>(value * -100.0f);
        else if (item_costs::IsPercentType(type))
        {
            n = ClampToInt<int32_t>(value * 100.0f);
            // A small percentage never shows as 0: 0.004 becomes 1 and -0.004 becomes -1.
            if (n == 0) n = value >= 0.0f ? 1 : -1;
        }
        else
            n = ClampToInt<int32_t>(std::floor(value + 0.5f));
        // The text comes from data: it is a format only when it asks for exactly one number.
        FormatDataText(formatted, text, "d", n);
        append = formatted;
    }
    if (written) CInventorySystem::AppendSentenceBreakTo(buffer, size);
    // Each append is bounded by the room left, so the whole text stays within the buffer.
    const size_t used = std::strlen(buffer);
    if (used + 1 < size_t(size)) std::strncat(buffer, append, size_t(size) - used - 1);
    written = true;
    return true;
}

// Puts the other element directly behind this one. It is refused when its reference is dead, when
// it already has a successor, which the new link would overwrite, or when it is already further
// down this chain.
bool CAttachedEnhancements::InsertAfter(const TEnhancementRef& other)
{
    IAttachedEnhancements* x = other.Get();
    if (!x || x->GetNext()->IsValid()) return false;
    int32_t walked = 0;
    for (TEnhancementRef at = m_next; at.IsValid() && walked < 512; at = *at.Get()->GetNext(), ++walked)
        if (SameEnhancementRef(at, other)) return false;
    // The new element takes over the rest of the chain before m_next is overwritten; the other way
    // round the rest would be lost.
    x->SetNext(m_next);
    m_next = other;
    return true;
}

// Call it on the chain's head element: when the head itself is removed, the new head is taken from
// this object's own m_next. The removed element's link is cleared, which InsertAfter requires
// before it can be linked again.
void CAttachedEnhancements::Unlink(TEnhancementRef& head, const TEnhancementRef& other)
{
    IAttachedEnhancements* x = other.Get();
    if (!x) return;
    if (SameEnhancementRef(head, other))
    {
        head = m_next;
        m_next = TEnhancementRef();
        return;
    }
    if (SameEnhancementRef(m_next, other))
    {
        m_next = *x->GetNext();
        x->SetNext(TEnhancementRef());
        return;
    }
    int32_t walked = 0;
    for (TEnhancementRef at = m_next; at.IsValid() && walked < 512; at = *at.Get()->GetNext(), ++walked)
    {
        IAttachedEnhancements* element = at.Get();
        if (SameEnhancementRef(*element->GetNext(), other))
        {
            // The predecessor takes over the removed element's successor before that link is
            // cleared below, so the rest of the chain stays attached.
            element->SetNext(*x->GetNext());
            break;
        }
    }
    x->SetNext(TEnhancementRef());
}

// Compares in order, so the same enhancements chained differently are not equal, and rolls must
// match exactly. Chains of different lengths differ as soon as one ends.
bool CAttachedEnhancements::Equals(IAttachedEnhancements& other)
{
    if (other.GetIndex() != GetIndex() || other.GetRoll() != m_fRoll) return false;
    IAttachedEnhancements* a = m_next.Get();
    IAttachedEnhancements* b = other.GetNext()->Get();
    if (!a || !b) return !a && !b;
    return a->Equals(*b);
}
