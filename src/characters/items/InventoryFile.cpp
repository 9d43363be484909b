// Reading the item file "data/items.xmlb": the affecter costs, prefixes and suffixes,
// rare names and classes, treasure items and item types; the group tops; finding
// elements again; and the precache pass over enhancements and activation scripts.
#include <new>
#include <cstring>
#include <strings.h>

#include "characters/items/InventorySystem.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "game/map/Map.h"
#include "powerups/PowerupAllocation.h"
#include "script/ScriptSystem.h"

namespace
{
// Fills the item tables from the parsed XMLB document and keeps that document in m_pDocument, so
// elements can be looked up again later. Both load entries clear the old state, construct a
// document and hand over to ReadFromDocument, which runs the readers in a fixed order. The readers
// of enhancements share m_iEnhancements as the next free slot: affixes come first, then those
// nested in treasure items and item types, whose owners store only slot numbers. Running out of
// treasure, type or nested enhancement slots ends the load with false, while surplus affixes and
// rare names are just left out.
const XmlbNode* NextInventory(const XmlbNode* element)
{
    return element ? element->FindNextSibling("inventory") : nullptr;
}
} // namespace

// The readers append at the current counts, so the counters must be back at zero or a second load
// would continue behind the entries of the first.
void CInventorySystem::ClearForLoad()
{
    m_uTypeCount = 0;
    for (uint32_t& money : m_auMoney)
        money = 0;
    m_uSoundState = 0;
    EmptyEverything();
    m_iPrefixes = m_iSuffixes = m_iEnhancements = m_iTreasures = 0;
    for (int32_t i = 0; i < kEnhancements; ++i)
        m_abEnhancementUsed[i] = false;
    for (int32_t i = 0; i < kTreasures; ++i)
        m_abTreasureUsed[i] = false;
    m_uFlag = 0;
    m_iRareNames = m_iRareClasses = 0;
    ResetSoundTimes();
    m_health = m_energy = m_pip = SItemHandle();
    item_costs::ResetTable();
    // Assigning a fresh CInventoryItem also restores the defaults an element may leave unset, such
    // as capacity 99 and 65535 for no enhancement.
    for (CInventoryItem& type : m_aTypes)
        type = CInventoryItem();
}

bool CInventorySystem::LoadItemFile()
{
    ClearForLoad();
    Unload();
    // The pool returns raw zeroed memory, so the document needs placement new before use. If there
    // is no block, the tables stay cleared and the load returns false.
    void* block = PoolAllocZeroed(sizeof(XmlbDocument), kPoolPermanentAlias, "item file");
    if (!block) return false;
    m_pDocument = new (block) XmlbDocument();
    // A file that yields no inventory root is noticed in ReadFromDocument, which reports it and
    // returns false.
    m_pDocument->Load("data/items.xmlb", false, kPoolPermanentAlias, false);
    return ReadFromDocument();
}

bool CInventorySystem::LoadItemDocument(const void* bytes, int32_t size)
{
    ClearForLoad();
    Unload();
    void* block = PoolAllocZeroed(sizeof(XmlbDocument), kPoolPermanentAlias, "item file");
    if (!block) return false;
    m_pDocument = new (block) XmlbDocument();
    m_pDocument->LoadFromMemory("data/items.xmlb", bytes, size);
    return ReadFromDocument();
}

bool CInventorySystem::ReadEnhancement(const XmlbNode* element, int32_t index)
{
    // This refusal is what ReadEnhancementChildren turns into its error.
    if (index < 0 || index >= kEnhancements) return false;
    // The slot is reset first so that attributes missing from the element don't keep values of an
    // earlier definition.
    m_aEnhancements[index] = CEnhancements();
    m_aEnhancements[index].Parse(element);
    m_abEnhancementUsed[index] = true;
    return true;
}

// The store callable receives k and the slot number, which lets treasure items and item types
// share this loop although they have no common base. With 70 slots taken, an owner with two
// children gets slots 70 and 71 as its enhancements 0 and 1. False means the slots ran out, and
// both callers then give up the load.
template <class F> bool CInventorySystem::ReadEnhancementChildren(const XmlbNode* element, F store)
{
    // Each child takes the next enhancement slot and becomes the owner's enhancement k;
    // only the first four are kept, but every one takes its slot.
    int32_t k = 0;
    for (const XmlbNode* child = element->FindChild("enhancement"); child; child = child->FindNextSibling("enhancement"), ++k)
    {
        if (!ReadEnhancement(child, m_iEnhancements))
        {
            ReportError("CInventorySystem: more than %d enhancements in the item file\n", kEnhancements);
            return false;
        }
        store(k, m_iEnhancements++);
    }
    return true;
}

// Prefixes fill the slots from 0 and suffixes follow directly: with 40 prefixes and 30 suffixes,
// the first suffix is in slot 40 and m_iEnhancements ends at 70. This has to run before any nested
// enhancement is read, because the last line assigns the counter instead of adding to it.
void CInventorySystem::ReadAffixes(const XmlbNode* root)
{
    const XmlbNode* prefixes = root->FindChild("prefixes");
    const XmlbNode* suffixes = root->FindChild("suffixes");
    bool stopped = false;
    for (const XmlbNode* e = prefixes ? prefixes->FindChild("enhancement") : nullptr; e && !stopped;
         e = e->FindNextSibling("enhancement"))
    {
        // The flag is set only when an element finds no slot, so exactly kEnhancements affixes
        // load without a report.
        if (m_iPrefixes >= kEnhancements)
            stopped = true;
        else
            ReadEnhancement(e, m_iPrefixes++);
    }
    for (const XmlbNode* e = suffixes && !stopped ? suffixes->FindChild("enhancement") : nullptr; e && !stopped;
         e = e->FindNextSibling("enhancement"))
    {
        if (m_iPrefixes + m_iSuffixes >= kEnhancements)
            stopped = true;
        else
            ReadEnhancement(e, m_iPrefixes + m_iSuffixes++);
    }
    if (stopped) ReportError("CInventorySystem: more than %d affixes in the item file; the rest are left out\n", kEnhancements);
    m_iEnhancements = m_iPrefixes + m_iSuffixes;
}

void CInventorySystem::ReadRareNames(const XmlbNode* root)
{
    // A rare element without a name takes no entry, which keeps the table dense.
    if (const XmlbNode* names = root->FindChild("ItemNames"))
        for (const XmlbNode* e = names->FindChild("rare"); e && m_iRareNames < kRareNames; e = e->FindNextSibling("rare"))
            if (const char* name = e->FindAttribute("name")) m_aRareNames[m_iRareNames++].Assign(name);
    if (const XmlbNode* classes = root->FindChild("ClassNames"))
        for (const XmlbNode* e = classes->FindChild("RareClass"); e; e = e->FindNextSibling("RareClass"))
        {
            // The class attribute only has to be present; its value is not stored. It and the name
            // are tested before the counter moves, so a skipped element leaves no gap.
            if (!e->FindAttribute("class")) continue;
            if (m_iRareClasses >= kRareClasses) break;
            const char* name = e->FindAttribute("name");
            if (!name) continue;
            SRareClass& rare = m_aRareClasses[m_iRareClasses++];
            rare.m_name.Assign(name);
            const char* attribute = e->FindAttribute("attribute");
            // Zero is stored when the element names no attribute.
            rare.m_uAffectType = attribute ? uint32_t(GetPowerupAllocation().FindAttribute(attribute)) : 0u;
        }
}

// Runs twice with different element names and appends to one table, so after 5 tr_item elements
// the first tr_item2 becomes treasure 5. It relies on ReadFromDocument having checked the document
// and its root.
bool CInventorySystem::ReadTreasureItems(const char* name)
{
    const XmlbNode* root = m_pDocument->GetRoot("inventory");
    for (const XmlbNode* e = root->FindChild(name); e; e = e->FindNextSibling(name))
    {
        if (m_iTreasures >= kTreasures)
        {
            ReportError("CInventorySystem: more than %d treasure items in the item file\n", kTreasures);
            return false;
        }
        CTreasureChestItem& treasure = m_aTreasures[m_iTreasures];
        treasure = CTreasureChestItem();
        const XmlbAttribute* attributes = e->GetAttributes();
        for (uint32_t i = 0; i < e->GetAttributeCount(); ++i)
            treasure.ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
        m_abTreasureUsed[m_iTreasures] = true;
        if (!ReadEnhancementChildren(e, [&treasure](int32_t k, int32_t index) { treasure.SetEnhancementIndex(k, index); }))
            return false;
        // A treasure is counted only once all its nested enhancements have found slots.
        ++m_iTreasures;
    }
    return true;
}

// The root may have sibling inventory elements; their items are numbered in one run across all of
// them.
bool CInventorySystem::ReadItems(const XmlbNode* root)
{
    for (const XmlbNode* inventory = root; inventory; inventory = NextInventory(inventory))
        for (const XmlbNode* e = inventory->FindChild("item"); e; e = e->FindNextSibling("item"))
        {
            if (m_uTypeCount >= uint32_t(kTypes))
            {
                ReportError("CInventorySystem: more than %d item types in the item file\n", kTypes);
                return false;
            }
            CInventoryItem& type = m_aTypes[m_uTypeCount];
            type = CInventoryItem();
            const XmlbAttribute* attributes = e->GetAttributes();
            for (uint32_t i = 0; i < e->GetAttributeCount(); ++i)
                type.ParseKey(attributes[i].m_pszName, attributes[i].m_pszValue);
            if (!ReadEnhancementChildren(e, [&type](int32_t k, int32_t index) { type.SetEnhancementIndex(k, index); }))
                return false;
            // Type numbers are passed on as uint8_t, so kTypes must not exceed 256. The count is
            // raised first, so it already covers the new type when EnsureTemplateInstance runs.
            const uint8_t index = uint8_t(m_uTypeCount++);
            if (type.GetKind() != kItemKindEquipment) EnsureTemplateInstance(index);
        }
    return true;
}

bool CInventorySystem::ReadFromDocument()
{
    const XmlbNode* root = m_pDocument ? m_pDocument->GetRoot("inventory") : nullptr;
    if (!root)
    {
        ReportError("CInventorySystem: \"data/items.xmlb\" is missing or has no \"inventory\" root; no items\n");
        return false;
    }
    item_costs::ReadCostList(root->FindChild("AffecterCostList"));
    ReadAffixes(root);
    ReadRareNames(root);
    // The order of these three reads fixes the slot numbers of the nested enhancements, so
    // swapping them renumbers the definitions.
    if (!ReadTreasureItems("tr_item")) return false;
    if (!ReadItems(root)) return false;
    if (!ReadTreasureItems("tr_item2")) return false;
    // Has to follow ReadItems, which is where the template instances are requested.
    TakeTemplateHandles();
    MarkGroupTops();
    return true;
}

// Marks the member with the highest enemy level in each named group. A group is settled when its
// first member turns up, by scanning the slots behind it; the handled list keeps later members
// from starting the search again.
void CInventorySystem::MarkGroupTops()
{
    handle_str<0> handled[kGroups];
    int32_t groups = 0;
    for (int32_t i = 0; i < m_iEnhancements; ++i)
    {
        CEnhancements* first = GetEnhancementSlot(i);
        handle_str<0> group;
        if (first) first->GetGroupName(group);
        if (group.empty()) continue;
        bool seen = false;
        for (int32_t g = 0; g < groups && !seen; ++g)
            seen = handled[g] == group;
        if (seen) continue;
        if (groups >= kGroups)
        {
            ReportError("CInventorySystem: more than %d enhancement groups; \"%s\" has no top\n", kGroups, group.c_str());
            continue;
        }
        handled[groups++] = group;
        CEnhancements* top = first;
        for (int32_t j = i + 1; j < m_iEnhancements; ++j)
        {
            CEnhancements* other = GetEnhancementSlot(j);
            handle_str<0> name;
            if (other) other->GetGroupName(name);
            // The strict comparison lets the lowest slot win a tie: levels 5, 12 and 12 in slots
            // 3, 7 and 9 mark slot 7.
            if (other && name == group && other->GetEnemyLevel() > top->GetEnemyLevel()) top = other;
        }
        top->SetGroupTop();
    }
}

// Searches by name, ignoring case, and not by position, so types that share a name all lead to the
// first such element.
const XmlbNode* CInventorySystem::FindItemElement(uint8_t index) const
{
    if (!IsValidItemType(index) || !m_pDocument) return nullptr;
    const char* name = m_aTypes[index].GetName().c_str();
    for (const XmlbNode* inventory = m_pDocument->GetRoot("inventory"); inventory; inventory = NextInventory(inventory))
        for (const XmlbNode* e = inventory->FindChild("item"); e; e = e->FindNextSibling("item"))
        {
            const char* n = e->FindAttribute("name");
            if (n && strcasecmp(n, name) == 0) return e;
        }
    return nullptr;
}

const XmlbNode* CInventorySystem::FindTreasureElement(int32_t index) const
{
    const XmlbNode* root = m_pDocument ? m_pDocument->GetRoot("inventory") : nullptr;
    if (!root || index < 0) return nullptr;
    int32_t n = 0;
    for (const char* name : {"tr_item", "tr_item2"})
        for (const XmlbNode* inventory = root; inventory; inventory = NextInventory(inventory))
            for (const XmlbNode* e = inventory->FindChild(name); e; e = e->FindNextSibling(name))
                if (n++ == index) return e;
    return nullptr;
}

bool CInventorySystem::Precache()
{
    for (int32_t i = 0; i < m_iEnhancements; ++i)
    {
        // Called ahead of the skip test, so it runs for each slot even when the definition is not
        // precached.
        GetMap().LoadingStep(nullptr, false, 0, -1.0f);
        CEnhancements* definition = GetEnhancementSlot(i);
        if (!definition || !definition->IsPrecached()) continue;
        definition->AcquireAndRelease();
    }
    for (uint32_t i = 0; i < m_uTypeCount; ++i)
    {
        GetMap().LoadingStep(nullptr, false, 0, -1.0f);
        if (!m_aTypes[i].GetOnActivate().empty()) GetPythonGameInterface().LoadScript(m_aTypes[i].GetOnActivate().c_str());
    }
    return true;
}
