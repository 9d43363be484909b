// Item instances: chains, names, descriptions and stat lines, levels and prices, the
// powerups they give, their saved form and the inventory list links.
#include "characters/items/ItemInstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
#include "core/Random.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "entities/GameEntity.h"
#include "game/map/Map.h"
#include "powerups/Affecter.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupSystem.h"

namespace
{
// Upper bound for each chain and list walk here, so links that form a loop end the walk after 512
// steps instead of hanging the game.
constexpr int32_t kMaxWalk = 512;

// Calls f on every element of a chain, in chain order.
template <class F> void ForEach(const TEnhancementRef& head, F f)
{
    int32_t walked = 0;
    for (TEnhancementRef at = head; at.IsValid() && walked < kMaxWalk; ++walked)
    {
        IAttachedEnhancements* element = at.Get();
        // The next link is read before f runs, so the walk doesn't depend on what f does to the
        // element's own link.
        const TEnhancementRef next = *element->GetNext();
        f(*element);
        at = next;
    }
}

// Empties a chain by taking off its head again and again. The head is cleared at the end even if
// the walk limit stopped the loop, so the caller is always left with an empty reference.
void FreeChain(TEnhancementRef& head)
{
    int32_t walked = 0;
    while (head.IsValid() && walked++ < kMaxWalk)
    {
        // A copy is needed because Unlink receives head itself by reference and may move it on;
        // the copy still names the element to hand back.
        TEnhancementRef element = head;
        head.Get()->Unlink(head, element);
        GetInventorySystem().FreeAttachedEnhancement(element);
    }
    head = TEnhancementRef();
}

const char* DisplayNameOfHead(const TEnhancementRef& head)
{
    IAttachedEnhancements* element = head.Get();
    CEnhancements* definition = element ? element->GetDefinition() : nullptr;
    if (!definition) return "";
    handle_str<0> name;
    definition->GetDisplayName(name);
    return name.c_str();
}

// Two empty chains are equal, and an empty one never equals a filled one. Otherwise the comparison
// is left to the first element's Equals.
bool ChainsEqual(const TEnhancementRef& a, const TEnhancementRef& b)
{
    IAttachedEnhancements* x = a.Get();
    IAttachedEnhancements* y = b.Get();
    if (!x || !y) return !x && !y;
    return x->Equals(*y);
}

// Writes at most count entries of 8 bytes, index first and roll second, from byte at on. Further
// elements are dropped, and slots beyond the end of a shorter chain keep the bytes the record
// already had.
void WriteEntries(const TEnhancementRef& head, SItemSaveRecord& record, int32_t at, int32_t count)
{
    int32_t n = 0;
    ForEach(head,
            [&](IAttachedEnhancements& element)
            {
                if (n >= count) return;
                SEnhancementState state;
                element.GetState(state);
                std::memcpy(record.m_au + at + 8 * n, &state.m_iIndex, 4);
                std::memcpy(record.m_au + at + 8 * n + 4, &state.m_fRoll, 4);
                ++n;
            });
}

// An entry of a saved record, or false for none (-1) and for a damaged roll.
bool ReadEntry(const SItemSaveRecord& record, int32_t at, int32_t& index, float& roll)
{
    std::memcpy(&index, record.m_au + at, 4);
    std::memcpy(&roll, record.m_au + at + 4, 4);
    if (index == -1) return false;
    // A roll that is not a number in [0, 1], or an index outside the table, is dropped.
    if (!std::isfinite(roll) || roll < 0.0f || roll > 1.0f) return false;
    return index >= 0 && index < CInventorySystem::kEnhancements;
}

// The magnitude a definition's powerup gets for a roll: its first affecter's value.
float MagnitudeOf(CEnhancements& definition, float roll)
{
    // Only the first affecter counts; a definition without one gives 0.
    IAffecter* affecter = definition.GetFirstAffecter();
    return affecter ? CAttachedEnhancements::ValueOf(*affecter, roll) : 0.0f;
}

// Whether the definition's powerup block names a life of its own.
bool HasOwnLife(const CEnhancements& definition)
{
    // A missing element, a missing block and a block without the attribute all give false, which
    // makes ApplyToCharacter hold the powerup without a limit.
    const XmlbNode* element = definition.GetElement();
    const XmlbNode* block = element ? element->FindChild("powerup") : nullptr;
    return block && block->FindAttribute("life");
}

} // namespace

// Only the first letter of the language string decides, in lower case. With no string the answer
// is false, the order that puts the prefix before the item name.
bool CItemInstance::UsesAfterOrder()
{
    const char* language = GetXmlCache().GetLanguageString();
    const char c = language ? language[0] : 0;
    return c == 'f' || c == 's' || c == 'i';
}

// The price rises by 120 every ten levels and stops at the fifth step: levels 0 to 9 give 300,
// level 25 gives step 3 and so 540, and level 40 or more gives 780.
int32_t CItemInstance::PotionPrice(int32_t highestLevel)
{
    const int32_t step = highestLevel / 10 + 1;
    return (step < 5 ? step : 5) * 120 + 180;
}

TItemInstancePool* GetItemInstancePool()
{
    return CPoolSingleton<TItemInstancePool>::Get();
}

// Only drops the references and sets the "none" values; 255 means no rare name, rare class or
// treasure. Chain elements are not handed back here but in Release, so an instance that still
// holds some needs Release first.
void CItemInstance::Reset()
{
    m_pType = nullptr;
    m_chainA = m_chainB = m_chainC = TEnhancementRef();
    m_next = SItemHandle();
    m_uPrice = 0;
    m_uRareName = m_uRareClass = m_uTreasure = 255;
    m_uOwner = 0;
    m_uFlags = 0;
}

void CItemInstance::Release()
{
    // Must come before the chains are freed: it walks them to reach the definitions it has to
    // release, and would find nothing afterwards.
    ReleaseResources();
    FreeChain(m_chainA);
    FreeChain(m_chainB);
    FreeChain(m_chainC);
}

// Adds one element with its roll, or returns false for a negative index or when no element can be
// allocated. The first element added stays the head however many follow, and GetBaseAttribute and
// ComputePrice rely on that for chain B.
bool CItemInstance::AddToChain(TEnhancementRef& chain, int32_t index, float roll)
{
    if (index < 0) return false;
    TEnhancementRef element = GetInventorySystem().AllocAttachedEnhancement();
    IAttachedEnhancements* e = element.Get();
    if (!e) return false;
    e->SetIndex(index);
    e->SetRoll(roll);
    if (chain.IsValid())
        chain.Get()->InsertAfter(element);
    else
        chain = element;
    return true;
}

// The tests run in order of precedence, so an item that meets several gets the first: a unique
// item with prefixes is 12, not 35. Chain B has no say, since plain equipment can carry base
// enhancements too.
int32_t CItemInstance::GetCategory() const
{
    if (!m_pType) return 0;
    if (IsUnique()) return 12;
    if (HasRareName()) return 11;
    if (m_chainA.IsValid() || m_chainC.IsValid()) return 35;
    if (m_pType->GetKind() == kItemKindEquipment) return 36;
    return 0;
}

bool CItemInstance::IsUnique() const
{
    return m_pType && m_pType->IsUnique();
}

// There are two ways to qualify: a rare name index on an item that isn't unique, or a treasure
// index together with a rare class. A rare class alone, as SetType leaves it, is not enough.
bool CItemInstance::HasRareName() const
{
    return (m_pType && m_uRareName < 255 && !IsUnique()) || (m_uTreasure < 255 && m_uRareClass < 255);
}

bool CItemInstance::IsMagic() const
{
    return m_pType && (IsUnique() || m_chainA.IsValid() || m_chainC.IsValid());
}

bool CItemInstance::IsMoney() const
{
    return m_pType && m_pType->GetKind() == kItemKindMoney;
}

// Builds the name from up to three parts, and after swaps the first two. Returns false only for a
// null buffer; with no type the text is empty and the result is still true.
bool CItemInstance::FormatNameOrdered(char* text, int32_t capacity, bool after) const
{
    if (!text) return false;
    if (capacity < 1) return true;
    text[0] = 0;
    if (!m_pType) return true;
    CInventorySystem& inventory = GetInventorySystem();
    const char* t = m_pType->GetDisplayName().c_str();
    // The type's own name is the default, and it stands when the treasure isn't found, for a
    // unique item without a rare name, and when chains A and C are both empty.
    const char* parts[3] = {t, nullptr, nullptr};
    if (m_uTreasure < 255 && m_uRareClass < 255)
    {
        const CTreasureChestItem* treasure = inventory.GetTreasureItem(m_uTreasure);
        if (treasure)
        {
            const char* d = treasure->GetDisplayName().c_str();
            const char* k = inventory.GetRareClassName(0, m_uRareClass);
            parts[0] = after ? k : d;
            parts[1] = after ? d : k;
        }
    }
    else if (m_uRareName == 255)
    {
        const bool a = m_chainA.IsValid(), c = m_chainC.IsValid();
        if ((a || c) && !IsUnique())
        {
            // Only the head of each chain lends its name. The suffix stays last in both orders:
            // prefix, type, suffix becomes type, prefix, suffix.
            const char* p = DisplayNameOfHead(m_chainA);
            const char* s = DisplayNameOfHead(m_chainC);
            if (a && c)
            {
                parts[0] = after ? t : p;
                parts[1] = after ? p : t;
                parts[2] = s;
            }
            else if (a)
            {
                parts[0] = after ? t : p;
                parts[1] = after ? p : t;
            }
            else
                parts[1] = s;
        }
    }
    else
    {
        // A rare name replaces the type's name and the enhancement names altogether.
        const char* r = inventory.GetRareItemName(m_uRareName);
        const char* k = inventory.GetRareClassName(0, m_uRareClass);
        parts[0] = after ? k : r;
        parts[1] = after ? r : k;
    }
    if (parts[2])
        FormatToStringBuffer(text, capacity, "%s %s %s", parts[0], parts[1], parts[2]);
    else if (parts[1])
        FormatToStringBuffer(text, capacity, "%s %s", parts[0], parts[1]);
    else
        FormatToStringBuffer(text, capacity, "%s", parts[0]);
    return true;
}

// Sums the defense rating over the chains. If chain B gives 20 and chain A gives 5, base is 20 and
// total 25. Without a chain B the result is false, total is 0 and base is left as it was.
bool CItemInstance::GetStatValues(int32_t& base, int32_t& total)
{
    total = 0;
    if (!m_chainB.IsValid()) return false;
    ForEach(m_chainB, [&](IAttachedEnhancements& e) { e.AddDefenseRating(total); });
    base = total;
    ForEach(m_chainA, [&](IAttachedEnhancements& e) { e.AddDefenseRating(total); });
    ForEach(m_chainC, [&](IAttachedEnhancements& e) { e.AddDefenseRating(total); });
    // With a base of 0, any positive total of a unique item counts as raised, so AppendStatLine
    // picks string 176 for it.
    if (IsUnique()) base = 0;
    return true;
}

// Appends to text, which must already be terminated. With another item that has stat values, the
// line shows the total and the difference: 25 against 20 gives 25 and 5, while 20 against 25 gives
// 20 and -5. Equal totals take string 172.
void CItemInstance::AppendStatLine(char* text, int32_t capacity, IItemInstance* other, bool& ok)
{
    ok = false;
    int32_t base = 0, total = 0;
    if (!GetStatValues(base, total)) return;
    CStrings& strings = GetStrings();
    const char* head = strings.Get(total > base ? 176 : 174);
    char line[128] = {};
    int32_t otherBase = 0, otherTotal = 0;
    if (other && other->GetStatValues(otherBase, otherTotal))
    {
        // With another item to compare, a total of 0 is still shown as long as the other's is
        // positive, so that the loss is visible.
        if (total < 1 && otherTotal < 1) return;
        char format[64];
        FormatToStringBuffer(format, int32_t(sizeof(format)), "%s %s", head ? head : "",
                             strings.Get(total > otherTotal ? 171 : 172));
        // The joined texts come from data: they format only when they ask for two numbers.
        FormatDataText(line, format, "dd", total, total - otherTotal);
    }
    else
    {
        if (total < 1) return;
        FormatDataText(line, head ? head : "", "d", total);
    }
    const size_t used = std::strlen(text);
    // One byte is kept for the terminator: with a capacity of 100 and 90 characters used, at most
    // 9 more are added and the rest of the line is cut.
    if (used + 1 < size_t(capacity)) std::strncat(text, line, size_t(capacity) - used - 1);
    ok = true;
}

bool CItemInstance::FormatDescription(char* text, int32_t capacity, IItemInstance* other)
{
    if (!text) return false;
    if (capacity < 1) return true;
    bool written = false;
    // Has to run before the chains, because it starts by setting written to false and would wipe
    // out what they reported. The text is appended to, not cleared, so it must come in terminated.
    AppendStatLine(text, capacity, other, written);
    ForEach(m_chainB, [&](IAttachedEnhancements& e) { e.AppendDescription(text, capacity, written); });
    ForEach(m_chainA, [&](IAttachedEnhancements& e) { e.AppendDescription(text, capacity, written); });
    ForEach(m_chainC, [&](IAttachedEnhancements& e) { e.AppendDescription(text, capacity, written); });
    if (written) CInventorySystem::AppendSentenceBreakTo(text, capacity);
    return true;
}

// The highest level among the type and all its enhancements, never below 0: a type of level 5 with
// enhancements of 12 and 8 gives 12.
int32_t CItemInstance::ComputeLevel()
{
    int32_t level = m_pType ? m_pType->GetEnemyLevel() : 0;
    if (level < 0) level = 0;
    auto raise = [&](IAttachedEnhancements& e)
    {
        const int32_t l = e.GetLevel();
        if (l > level) level = l;
    };
    ForEach(m_chainA, raise);
    ForEach(m_chainB, raise);
    ForEach(m_chainC, raise);
    return level;
}

// Prices equipment once. The kPriceFixed flag makes later calls return at once, so the type and
// all chains must be in place before the first call, and a later change to them leaves the price
// alone.
void CItemInstance::ComputePrice()
{
    if (!m_pType || m_pType->GetKind() != kItemKindEquipment || (m_uFlags & kPriceFixed)) return;
    CInventorySystem& inventory = GetInventorySystem();
    const int32_t cost = std::atoi(inventory.GetItemAttribute(inventory.GetItemTypeIndex(m_pType), "cost"));
    int32_t price;
    if (IsUnique())
    {
        // A unique item's price follows the map level at the moment of pricing, not the item:
        // level 4 gives 4000, and a level below 1 gives 1000.
        const int32_t zoneLevel = GetMap().GetLevel();
        price = zoneLevel < 1 ? 1000 : zoneLevel * 750 + 1000;
    }
    else
    {
        int32_t p = cost;
        IAttachedEnhancements* head = m_chainB.Get();
        if (CEnhancements* definition = head ? head->GetDefinition() : nullptr)
        {
            // The definition is held while its affecter is in use, and released on the same path
            // whether or not the affecter sets the price.
            definition->Acquire();
            IAffecter* affecter = definition->GetFirstAffecter();
            if (affecter && (affecter->GetAttribute() == kAffectDamage || affecter->GetAttribute() == kAffectDefenseRating) &&
                affecter->GetAffectType() == AFFECT_ADD)
            {
                float upper = 0.0f;
                const float lower = affecter->GetValueRange(nullptr, 0.0f, &upper);
                // The rolled value is cut to a whole number before it is multiplied, so prices
                // move in steps of 1500. A range of 2 to 6 with a roll of 0.5 gives 4, and so
                // 6750. This replaces the cost attribute as the starting price.
                p = int32_t(head->GetRoll() * (upper - lower) + lower) * 1500 + 750;
            }
            definition->Release();
        }
        // Each element works on the price as raised so far, so the increases compound. One without
        // a cost of its own adds a tenth; otherwise the larger of the scaled share and the flat
        // cost is added. At 6750, a factor of 1.5 and a flat 1000 add 3375, giving 10125.
        auto change = [&p](IAttachedEnhancements& e)
        {
            int32_t c = 0;
            float m = 1.0f;
            if (!e.GetCost(c, m))
                p += int32_t(float(p) * 0.1f);
            else
            {
                const int32_t scaled = int32_t((m - 1.0f) * float(p));
                p += scaled > c ? scaled : c;
            }
        };
        auto chain = [&](const TEnhancementRef& start)
        {
            const int32_t before = p;
            ForEach(start, change);
            // A chain as a whole can't lower the price, though a single element within it may.
            if (p < before) p = before;
        };
        // The walk starts at the second element of chain B, because the head was already
        // considered for the starting price.
        chain(head ? *head->GetNext() : TEnhancementRef());
        chain(m_chainA);
        chain(m_chainC);
        price = inventory.RoundUpTo25(p);
    }
    m_uFlags |= kPriceFixed;
    m_uPrice = uint32_t(price);
}

// Matching potions are priced by the highest hero level at the time of the call, so their cost
// changes as heroes advance. Equipment uses its fixed price once it has one, and everything else
// falls back to the type's cost attribute.
int32_t CItemInstance::GetCost(const SItemHandle& self) const
{
    if (!m_pType) return 0;
    CInventorySystem& inventory = GetInventorySystem();
    const int32_t cost = std::atoi(inventory.GetItemAttribute(inventory.GetItemTypeIndex(m_pType), "cost"));
    const uint32_t kind = m_pType->GetKind();
    if (kind == kItemKindPotion && (inventory.IsHealthTemplate(self) || inventory.IsEnergyTemplate(self)))
    {
        return PotionPrice(GetCharacters().GetHighestHeroLevel());
    }
    if (kind == kItemKindEquipment && (m_uFlags & kPriceFixed)) return int32_t(m_uPrice);
    return cost;
}

// Does nothing if the entity's handle doesn't lead to a game entity. Elements whose definition is
// missing or gives no powerup are skipped, and the others still apply.
void CItemInstance::ApplyToEntity(CEntity* entity)
{
    CGameEntity* target = entity ? GetGameEntity(entity->GetHandle()) : nullptr;
    if (!target) return;
    auto apply = [&](IAttachedEnhancements& e)
    {
        CEnhancements* definition = e.GetDefinition();
        TPowerupRef powerup;
        if (definition) definition->GetPowerupHandle(powerup);
        if (!powerup.IsValid()) return;
        uint32_t source = 0;
        TAttachedRef attached;
        // The attached powerup carries the element's rolled value as its amount.
        if (::AddPowerup(target, powerup, &attached, source, 0, false, false, 0.0f) && attached.IsValid())
            attached.Get()->SetAmount(MagnitudeOf(*definition, e.GetRoll()));
    };
    ForEach(m_chainA, apply);
    ForEach(m_chainB, apply);
    ForEach(m_chainC, apply);
}

void CItemInstance::ApplyToCharacter(SCharacterRecord* record)
{
    if (!record || !m_pType) return;
    uint32_t group = 0;
    const bool single = record->m_pStats && record->m_pStats->GetEquippedItemGroup(&group);
    auto apply = [&](IAttachedEnhancements& e)
    {
        CEnhancements* definition = e.GetDefinition();
        if (!definition) return;
        // A set-only enhancement counts only if the stats report an equipped item group and it is
        // the set of this item's type.
        if (definition->IsSetOnly() && !(single && group == m_pType->GetSet().value())) return;
        TPowerupRef source;
        definition->GetPowerupHandle(source);
        IPowerup* powerup = source.Get();
        if (!powerup) return;
        // Without a value override the magnitude passed on is 0, and the roll plays no part.
        const float magnitude = definition->IsValueOverride() ? MagnitudeOf(*definition, e.GetRoll()) : 0.0f;
        CPowerupAllocation& manager = GetPowerupAllocation();
        // The record gets its own copy, since the life change below would otherwise alter the
        // definition's powerup for every other item that uses it.
        TPowerupRef copy = manager.CreatePowerupDef(*powerup->GetClassName());
        IPowerup* made = copy.Get();
        if (!made) return;
        made->CopyFrom(*powerup);
        // A worn item's enhancement lasts as long as the item is worn: a block that gives
        // no life of its own is held without a limit (the default life of one second would
        // end it at once, and the granted list keeps only lasting powerups).
        if (!HasOwnLife(*definition)) made->ParseKey("life", "-");
        // If the record refuses the copy, it goes back to the allocator here; otherwise it would
        // stay allocated with no holder.
        if (!record->AddItemPowerup(copy, magnitude, 12)) manager.ReleasePowerupDef(copy);
    };
    ForEach(m_chainA, apply);
    ForEach(m_chainB, apply);
    ForEach(m_chainC, apply);
}

// The flag only skips applying the enhancements; the type is activated either way, and its answer
// is the result. Kinds other than item and potion go straight to activation.
bool CItemInstance::Use(CActor* actor, bool flag)
{
    if (!m_pType || !actor) return false;
    const uint32_t kind = m_pType->GetKind();
    if ((kind == kItemKindItem || kind == kItemKindPotion) && !flag) ApplyToEntity(actor);
    return m_pType->Activate(actor);
}

// Acquires every element's definition once; the flag turns repeated calls into no-ops. One flag
// covers all three chains, so they must keep the same elements until ReleaseResources, or acquires
// and releases no longer match.
void CItemInstance::AcquireResources()
{
    if (m_uFlags & kResourcesAcquired) return;
    auto acquire = [](IAttachedEnhancements& e)
    {
        if (CEnhancements* definition = e.GetDefinition()) definition->Acquire();
    };
    ForEach(m_chainA, acquire);
    ForEach(m_chainB, acquire);
    ForEach(m_chainC, acquire);
    m_uFlags |= kResourcesAcquired;
}

void CItemInstance::ReleaseResources()
{
    if (!(m_uFlags & kResourcesAcquired)) return;
    auto release = [](IAttachedEnhancements& e)
    {
        if (CEnhancements* definition = e.GetDefinition()) definition->Release();
    };
    ForEach(m_chainA, release);
    ForEach(m_chainB, release);
    ForEach(m_chainC, release);
    m_uFlags &= uint8_t(~kResourcesAcquired);
}

bool CItemInstance::IsSavedWithInventory() const
{
    return m_uOwner != kOwnerEquipped && m_pType && m_pType->GetKind() == kItemKindEquipment;
}

// Layout: price in bytes 0 to 3, type, rare name, rare class, treasure and owner in bytes 4 to 8,
// then two entries of chain A from 12, four of chain B from 28 and two of chain C from 60.
// ReadRecord uses the same offsets. Without a type the record is left untouched.
void CItemInstance::WriteRecord(SItemSaveRecord& record) const
{
    if (!m_pType) return;
    // A price that isn't fixed is stored as 0, which tells ReadRecord to compute it again.
    const uint32_t price = (m_uFlags & kPriceFixed) ? m_uPrice : 0;
    std::memcpy(record.m_au, &price, 4);
    record.m_au[4] = GetInventorySystem().GetItemTypeIndex(m_pType);
    record.m_au[5] = m_uRareName;
    record.m_au[6] = m_uRareClass;
    record.m_au[7] = m_uTreasure;
    record.m_au[8] = m_uOwner;
    WriteEntries(m_chainA, record, 12, 2);
    WriteEntries(m_chainB, record, 28, 4);
    WriteEntries(m_chainC, record, 60, 2);
}

// Entries are added to whatever the chains hold, so the instance should be empty beforehand. Price
// comes last, because ComputePrice needs both the type and the chains.
void CItemInstance::ReadRecord(const SItemSaveRecord& record, bool remap)
{
    m_uRareName = record.m_au[5];
    m_uRareClass = record.m_au[6];
    // A treasure index past the table reads as none.
    m_uTreasure = record.m_au[7] < CInventorySystem::kTreasures ? record.m_au[7] : 255;
    m_uOwner = record.m_au[8];
    m_pType = GetInventorySystem().GetValidItemType(record.m_au[4]);
    int32_t index;
    float roll;
    for (int32_t i = 0; i < 2; ++i)
    {
        if (ReadEntry(record, 12 + 8 * i, index, roll)) AddToChain(m_chainA, index, roll);
        if (ReadEntry(record, 60 + 8 * i, index, roll)) AddToChain(m_chainC, index, roll);
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        if (!ReadEntry(record, 28 + 8 * i, index, roll)) continue;
        // Remapping shifts chain B indices in two bands: 42 stays, 43 becomes 48, 117 becomes 122
        // and 118 becomes 158. Chains A and C are never shifted.
        if (remap && index >= 43) index += index < 118 ? 5 : 40;
        AddToChain(m_chainB, index, roll);
    }
    if (!m_pType) return;
    uint32_t price;
    std::memcpy(&price, record.m_au, 4);
    if (price == 0)
    {
        m_uFlags &= uint8_t(~kPriceFixed);
        ComputePrice();
    }
    else
    {
        m_uFlags |= kPriceFixed;
        m_uPrice = price;
    }
}

// Inserts item directly behind this one: linking C after A in the list A, B gives A, C, B. An item
// that already has a successor is refused, as it is part of a list.
bool CItemInstance::LinkAfter(const SItemHandle& item)
{
    IItemInstance* h = item.Get();
    if (!h || h->GetNextRef().IsValid()) return false;
    int32_t walked = 0;
    // The last item of a list has no successor and passes the test above, so the list is searched
    // for it as well.
    for (SItemHandle at = m_next; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
        if (at == item) return false;
    // The item takes over the rest of the list before m_next is overwritten; the other way round
    // the rest would be lost and the item would point to itself.
    h->SetNext(m_next);
    m_next = item;
    return true;
}

// Meant to be called on the list's head instance: when item is the head, head moves on to this
// instance's own successor. Other items are looked for behind this one.
void CItemInstance::Unlink(SItemHandle& head, const SItemHandle& item)
{
    IItemInstance* h = item.Get();
    if (!h) return;
    if (item == head)
    {
        head = m_next;
        m_next = SItemHandle();
        return;
    }
    if (item == m_next)
    {
        m_next = h->GetNextRef();
        h->SetNext(SItemHandle());
        return;
    }
    int32_t walked = 0;
    for (SItemHandle at = m_next; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
    {
        if (at.Get()->GetNextRef() == item)
        {
            at.Get()->SetNext(h->GetNextRef());
            break;
        }
    }
    // The removed item's link is cleared even if it wasn't found in the list, because LinkAfter
    // refuses an item that still has a successor.
    h->SetNext(SItemHandle());
}

// Compares the type and the three chains only; price, owner, rare names and treasure make no
// difference.
bool CItemInstance::Equals(IItemInstance& other)
{
    return other.GetItemType() == m_pType && ChainsEqual(m_chainA, other.GetEnhancementA()) &&
           ChainsEqual(m_chainB, other.GetEnhancementB()) && ChainsEqual(m_chainC, other.GetEnhancementC());
}

// Gives chain B a freshly rolled element for each filled slot of the type; negative slots are
// empty. The first filled slot becomes the head when the chain was empty. True means only that a
// type was given, not that anything was attached.
bool CItemInstance::AttachBaseEnhancements(IInventoryItem* type)
{
    if (!type) return false;
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t index = type->GetEnhancementIndex(k);
        if (index < 0) continue;
        AddToChain(m_chainB, index, RandomFloatRange(0.0f, 1.0f, true));
    }
    return true;
}

int32_t CItemInstance::GetBaseAttribute()
{
    IAttachedEnhancements* head = m_chainB.Get();
    return head ? head->GetAffectType() : 0;
}

// The base enhancements come first, since the rare class is picked from the attribute of chain B's
// head. Only the class is kept: the picked rare name is dropped, so the item doesn't count as
// having one.
void CItemInstance::SetType(IInventoryItem* type)
{
    if (!type) return;
    m_pType = type;
    AttachBaseEnhancements(type);
    int32_t rareName = 255, rareClass = 255;
    GetInventorySystem().PickRareNames(type->GetClass(), GetBaseAttribute(), rareName, rareClass);
    m_uRareClass = uint8_t(rareClass);
    ComputePrice();
}

void CItemInstance::InitRolled(IInventoryItem* type, int32_t level, int32_t prefixes, int32_t suffixes,
                               int32_t rareName, int32_t rareClass)
{
    if (!type) return;
    CInventorySystem& inventory = GetInventorySystem();
    m_pType = type;
    AttachBaseEnhancements(type);
    int32_t addedA = 0, addedC = 0;
    for (int32_t i = 0; i < prefixes; ++i)
    {
        // The pick is given the chain built so far. A negative index adds nothing and isn't
        // counted, so the item can end up with fewer prefixes than asked for.
        const int32_t index = inventory.PickPrefix(level, m_chainA);
        const float r = RandomFloatRange(0.0f, 1.0f, true);
        if (AddToChain(m_chainA, index, r)) ++addedA;
    }
    for (int32_t i = 0; i < suffixes; ++i)
    {
        const int32_t index = inventory.PickSuffix(level, m_chainC);
        const float r = RandomFloatRange(0.0f, 1.0f, true);
        if (AddToChain(m_chainC, index, r)) ++addedC;
    }
    // The rare name needs two enhancements on the same side: two prefixes are enough, one prefix
    // with one suffix is not.
    if (addedA >= 2 || addedC >= 2)
    {
        m_uRareName = uint8_t(rareName);
        m_uRareClass = uint8_t(rareClass);
    }
    ComputePrice();
}

void CItemInstance::InitFromTreasure(IInventoryItem* type, int32_t treasure, int32_t level)
{
    CInventorySystem& inventory = GetInventorySystem();
    const CTreasureChestItem* item = inventory.GetTreasureItem(treasure);
    if (!type || !item) return;
    m_pType = type;
    AttachBaseEnhancements(type);
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t e = item->GetEnhancementIndex(k);
        const CEnhancements* definition = e >= 0 ? inventory.GetEnhancementSlot(e) : nullptr;
        if (!definition) continue;
        // One tier for every full ten levels above the enhancement's own, plus one: item level 25
        // with an enhancement of level 3 gives 22 / 10 + 1 = 3. With one tier or fewer, tier 1
        // stands without a draw.
        const int32_t tiers = (level - definition->GetEnemyLevel()) / 10 + 1;
        int32_t tier = 1;
        // With two tiers, draws above 0.4 give tier 2, about 60 % of them.
        if (tiers == 2)
            tier = RandomFloatRange(0.0f, 1.0f, true) > 0.4f ? 2 : 1;
        else if (tiers >= 3)
        {
            // Three tiers: the top 40 % of draws give tier 3, the next 40 % tier 2.
            const float r = RandomFloatRange(0.0f, 1.0f, true);
            tier = r > 0.6f ? 3 : (r > 0.2f ? 2 : 1);
        }
        // Tiers 1, 2 and 3 become rolls of 0, 0.5 and 1. The element joins chain B behind the
        // type's own enhancements, so a head from the type still sets the starting price and the
        // base attribute.
        AddToChain(m_chainB, e, float(tier - 1) * 0.5f);
    }
    m_uTreasure = uint8_t(treasure);
    int32_t rareName = 255, rareClass = 255;
    inventory.PickRareNames(type->GetClass(), GetBaseAttribute(), rareName, rareClass);
    // Together with the treasure index this makes HasRareName true and supplies the second half of
    // the name in FormatNameOrdered.
    m_uRareClass = uint8_t(rareClass);
    ComputePrice();
}

bool InventoryRefEquals(const SItemHandle& a, const SItemHandle& b)
{
    return a.m_uHandle == b.m_uHandle && a.m_pPool == b.m_pPool && a.IsValid() == b.IsValid();
}

bool SItemSaveRecord::DescribesItem() const
{
    // Looks at the type index alone; the price and the enhancement entries aren't checked here.
    return GetInventorySystem().IsValidItemType(uint8_t(GetTypeIndex()));
}
