// The inventory system's live state: the accessor, item types by index and name, the
// inventory list, instances, the world table, templates, money, counts and sounds.
#include "characters/items/InventorySystem.h"

#include <new>
#include <cstring>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "characters/Requirements.h"
#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/Shutdown.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "game/session/GameObject.h"

namespace
{
// Runs the single inventory object and the rules for its items. The first call to an accessor
// builds the object, registers its teardown and reads the item file; later calls return the same
// one. Item instances live in a pool and are reached through handles, which can sit in the
// inventory chain, the world table and the template map. Moving an item means keeping its owner
// byte in step with those places. Stackable types share one template instance and keep their
// quantity on the type.
CInventorySystem* g_pInventory = nullptr;
// Caps each walk along the inventory chain, so a chain that loops back on itself ends after 512
// steps instead of hanging.
constexpr int32_t kMaxWalk = 512;


// The last four entries are for event 1 and the first four for lower events. Within each half the
// order is money, Vorkan pip, other item, equipment, which PlayItemSound relies on when it adds
// its offset.
const char* const kSoundNames[CInventorySystem::kSounds] = {
    "common/game/techbits_drop", "common/game/pickup_vorkan", "common/game/pickup_item", "common/game/drop_armor",
    "common/game/techbits",      "common/game/drop_vorkan",   "common/game/pickup_item", "common/game/puton_armor"};

// Where the system lives when its pool cannot give the block: every caller can count on
// an inventory, an empty one at worst.
alignas(CInventorySystem) unsigned char g_acFallback[sizeof(CInventorySystem)];

void DestroyInventory()
{
    if (!g_pInventory) return;
    g_pInventory->Unload();
    g_pInventory->~CInventorySystem();
    // The fallback object lies in static storage, which must not reach PoolFree.
    if (static_cast<void*>(g_pInventory) != static_cast<void*>(g_acFallback)) PoolFree(g_pInventory, kPoolPermanentAlias);
    g_pInventory = nullptr;
}

void Append(char* text, int32_t capacity, const char* what)
{
    if (!text || capacity < 1) return;
    const size_t used = std::strlen(text);
    // strncat writes its terminator beyond the count it is given, hence the extra 1. With capacity
    // 8 and 5 characters used, 2 more fit and the rest of the text is cut.
    if (used + 1 < size_t(capacity)) std::strncat(text, what, size_t(capacity) - used - 1);
}
} // namespace

const char* const kInventoryKeyNames[6] = {"KEY1", "KEY2", "KEY3", "KEYCARD1", "KEYCARD2", "KEYCARD3"};

CInventorySystem* GetInventorySystemPtr()
{
    if (!g_pInventory)
    {
        void* block = PoolAllocZeroed(sizeof(CInventorySystem), kPoolPermanentAlias, "inventory");
        if (!block) return nullptr;
        // The pointer is set before LoadItemFile runs, so code that asks for the inventory during
        // the load gets this object instead of building a second one.
        g_pInventory = new (block) CInventorySystem();
        RegisterShutdownCallback(&DestroyInventory);
        g_pInventory->LoadItemFile();
    }
    return g_pInventory;
}

CInventorySystem& GetInventorySystem()
{
    if (CInventorySystem* inventory = GetInventorySystemPtr()) return *inventory;
    ReportError("CInventorySystem: no memory for the inventory in its pool; it is kept aside\n");
    g_pInventory = new (g_acFallback) CInventorySystem();
    RegisterShutdownCallback(&DestroyInventory);
    g_pInventory->LoadItemFile();
    return *g_pInventory;
}

CInventorySystem::CInventorySystem()
{
    for (int32_t& id : m_aiSoundIds)
        id = -1;
}

CInventorySystem::~CInventorySystem()
{
    Unload();
}

bool CInventorySystem::Unload()
{
    if (!m_pDocument) return false;
    m_pDocument->~XmlbDocument();
    PoolFree(m_pDocument, kPoolPermanentAlias);
    m_pDocument = nullptr;
    return true;
}

CEnhancements* CInventorySystem::GetEnhancementSlot(int32_t i)
{
    return i >= 0 && i < kEnhancements && m_abEnhancementUsed[i] ? &m_aEnhancements[i] : nullptr;
}

CTreasureChestItem* CInventorySystem::GetTreasureItem(int32_t i)
{
    return i >= 0 && i < kTreasures && m_abTreasureUsed[i] ? &m_aTreasures[i] : nullptr;
}

// Ignores case and takes the first match. A null or unknown name gives kNoType.
uint8_t CInventorySystem::FindItemTypeIndex(const char* name) const
{
    for (uint32_t i = 0; name && i < m_uTypeCount; ++i)
        if (strcasecmp(m_aTypes[i].GetName().c_str(), name) == 0) return uint8_t(i);
    return kNoType;
}

uint8_t CInventorySystem::GetItemTypeIndex(const IInventoryItem* type) const
{
    for (uint32_t i = 0; type && i < uint32_t(kTypes); ++i)
        if (&m_aTypes[i] == type) return uint8_t(i);
    return kNoType;
}

SItemHandle CInventorySystem::FindInstanceBySerial(uint32_t serial) const
{
    TItemInstancePool* pool = GetItemInstancePool();
    for (int32_t i = 0; pool && i < int32_t(TItemInstancePool::kCapacity); ++i)
    {
        if (!pool->IsIndexInUse(i)) continue;
        const uint32_t handle = pool->HandleAt(i);
        if (pool->Get(handle)->GetValue() == serial) return SItemHandle{handle, pool};
    }
    return SItemHandle();
}

uint32_t CInventorySystem::GetHighestSerial() const
{
    uint32_t highest = 0;
    TItemInstancePool* pool = GetItemInstancePool();
    for (int32_t i = 0; pool && i < int32_t(TItemInstancePool::kCapacity); ++i)
        if (pool->IsIndexInUse(i))
        {
            const uint32_t serial = pool->Get(pool->HandleAt(i))->GetValue();
            if (serial > highest) highest = serial;
        }
    return highest;
}

SItemHandle CInventorySystem::PickPotionTemplate()
{
    return RandomFloat(true) >= 0.65f ? m_energy : m_health;
}

// The owner byte codes both place and player: for player 1 the pack code is 3. Equipped items sit
// in the same chain with code 1 and are not counted. The class test then narrows the pack to types
// of class 1 and above.
int32_t CInventorySystem::CountPackClassItems(int32_t player) const
{
    int32_t n = 0, walked = 0;
    for (SItemHandle at = m_head; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
    {
        IItemInstance* item = at.Get();
        if (item->GetByteField() == player + kOwnerPack && item->GetItemType() && item->GetItemType()->GetClass() >= 1)
            ++n;
    }
    return n;
}

int32_t CInventorySystem::CountItemsOfType(uint32_t kind, int32_t player) const
{
    int32_t n = 0, walked = 0;
    for (SItemHandle at = m_head; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
    {
        IItemInstance* item = at.Get();
        if (item->GetByteField() == player + kOwnerPack && item->GetItemType() && item->GetItemType()->GetKind() == kind)
            ++n;
    }
    return n;
}

void CInventorySystem::DiscardItem(SItemHandle& h)
{
    if (!h.IsValid()) return;
    DestroyInstance(h);
}

void CInventorySystem::ReturnItem(const SItemHandle& h)
{
    if (!h.IsValid()) return;
    if (IsInInventory(h)) RemoveFromInventory(h);
    else if (IItemInstance* item = h.Get()) item->SetByteField(kOwnerNone);
}

int32_t CInventorySystem::CountSecondHoldingItems(int32_t player) const
{
    int32_t n = 0, walked = 0;
    for (SItemHandle at = m_head; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
        if (at.Get()->GetByteField() == player + kOwnerSecond) ++n;
    return n;
}

bool CInventorySystem::HasRoomForSavedItem() const
{
    int32_t n = 0, walked = 0;
    for (SItemHandle at = m_head; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
        if (at.Get()->IsSavedWithInventory()) ++n;
    return n < SInventorySaveBlock::kInventoryRecords;
}

bool CInventorySystem::IsMoneyTemplate(const SItemHandle& h) const
{
    for (int32_t i = 0; i < m_iMoneyTemplates; ++i)
        if (h == m_aMoneyTemplates[i]) return true;
    return false;
}

// Chain items go first, while their types can still be reached to clear the dropped flag of unique
// ones. The last step frees whatever instances lay in neither the chain nor the world. m_health,
// m_energy and m_pip keep their old handles here; ResetForNewGame takes them anew afterwards.
void CInventorySystem::EmptyEverything()
{
    RemoveItemsOfOwner(kOwnerEvery, true);
    m_templates.clear();
    ClearWorldItems(false);
    m_iMoneyTemplates = 0;
    FreeAllInstances();
}

void CInventorySystem::TakeTemplateHandles()
{
    m_health = GetTemplateInstance(FindItemTypeIndex("HEALTH_ITEM"));
    m_energy = GetTemplateInstance(FindItemTypeIndex("ENERGY_ITEM"));
    m_pip = GetTemplateInstance(FindItemTypeIndex("VORKAN_PIP"));
}

void CInventorySystem::ResetForNewGame()
{
    EmptyEverything();
    for (uint32_t i = 0; i < m_uTypeCount; ++i)
    {
        m_aTypes[i].SetDropped(false);
        m_aTypes[i].SetCount(0);
        if (m_aTypes[i].GetKind() != kItemKindEquipment) EnsureTemplateInstance(uint8_t(i));
    }
    TakeTemplateHandles();
    for (uint32_t& money : m_auMoney)
        money = 0;
    // Comes after the loop that sets the counts to zero, or the starting three of each would be
    // lost.
    SetCountByName("HEALTH_ITEM", 3);
    SetCountByName("ENERGY_ITEM", 3);
    ResetSoundTimes();
}

// A play time left over and larger than the clock would make PlayItemSound refuse until the clock
// caught up.
void CInventorySystem::ResetSoundTimes()
{
    for (float& t : m_afSoundTimes)
        t = 0.0f;
}

bool CInventorySystem::ClearCount(uint8_t index)
{
    if (!IsValidItemType(index)) return false;
    m_aTypes[index].SetCount(0);
    return true;
}

// The position in the name list is the rarity code, so the list must keep the order of the enum.
// Null and unknown names, "potion" among them, give kRarityRandom.
int32_t CInventorySystem::GetRarityByName(const char* name) const
{
    static const char* const kNames[] = {"unique", "rare", "enhanced", "common"};
    for (int32_t i = 0; name && i < 4; ++i)
        if (strcasecmp(name, kNames[i]) == 0) return i;
    return name && strcasecmp(name, "money") == 0 ? kRarityMoney : kRarityRandom;
}

uint32_t CInventorySystem::GetItemKind(uint8_t index) const
{
    return IsValidItemType(index) ? m_aTypes[index].GetKind() : 0;
}

int32_t CInventorySystem::GetCount(uint8_t index) const
{
    return IsValidItemType(index) ? m_aTypes[index].GetCount() : 0;
}

void CInventorySystem::SetCount(uint8_t index, int16_t count)
{
    if (IsValidItemType(index)) m_aTypes[index].SetCount(count);
}

void CInventorySystem::SetCountByName(const char* name, int16_t count)
{
    SetCount(FindItemTypeIndex(name), count);
}

int32_t CInventorySystem::GetCapacity(uint8_t index) const
{
    return IsValidItemType(index) ? m_aTypes[index].GetCapacity() : 0;
}

const char* CInventorySystem::GetItemAttribute(uint8_t index, const char* attribute) const
{
    const XmlbNode* element = FindItemElement(index);
    const char* value = element && attribute ? element->FindAttribute(attribute) : nullptr;
    return value ? value : "";
}

// Gives 0 when the item has no element in the item file or a load fails, otherwise 1. A null set
// asks only whether the element exists, without loading anything.
int32_t CInventorySystem::LoadItemRequirements(const SItemHandle& h, CRequirements* set)
{
    IItemInstance* item = h.Get();
    IInventoryItem* type = item ? item->GetItemType() : nullptr;
    const XmlbNode* element = type ? FindItemElement(GetItemTypeIndex(type)) : nullptr;
    if (!element) return 0;
    if (!set) return 1;
    bool ok = set->Load(element);
    // A negative slot index means no treasure entry. Load stands before ok in the test so that it
    // runs even after the type's own load failed.
    if (item->GetSlotIndex() >= 0)
        if (const XmlbNode* treasure = FindTreasureElement(item->GetSlotIndex())) ok = set->Load(treasure) && ok;
    return ok ? 1 : 0;
}

bool CInventorySystem::IsGrabBag(uint8_t index) const
{
    return IsValidItemType(index) && m_aTypes[index].IsGrabBag();
}

void CInventorySystem::SetDropped(uint8_t index, bool on)
{
    if (IsValidItemType(index)) m_aTypes[index].SetDropped(on);
}

const char* CInventorySystem::GetRareItemName(int32_t i) const
{
    return i >= 0 && i < m_iRareNames ? m_aRareNames[i].c_str() : "";
}

const char* CInventorySystem::GetRareClassName(uint32_t, int32_t i) const
{
    return i >= 0 && i < m_iRareClasses ? m_aRareClasses[i].m_name.c_str() : "";
}

TEnhancementRef CInventorySystem::AllocAttachedEnhancement()
{
    TAttachedEnhancementPool* pool = GetAttachedEnhancementPool();
    if (!pool) return TEnhancementRef();
    const uint32_t handle = pool->Allocate();
    return handle ? TEnhancementRef{handle, pool} : TEnhancementRef();
}

void CInventorySystem::FreeAttachedEnhancement(TEnhancementRef& h)
{
    if (!h.IsValid()) return;
    h.Get()->Reset();
    h.Release();
    h = TEnhancementRef();
}

SItemHandle CInventorySystem::CreateInstance(IInventoryItem* type, int32_t level, int32_t prefixes, int32_t suffixes,
                                             int32_t rareName, int32_t rareClass)
{
    if (!type) return SItemHandle();
    SItemHandle h = AllocInstance();
    if (IItemInstance* item = h.Get()) item->InitRolled(type, level, prefixes, suffixes, rareName, rareClass);
    return h;
}

SItemHandle CInventorySystem::AllocInstance()
{
    TItemInstancePool* pool = GetItemInstancePool();
    const uint32_t handle = pool ? pool->Allocate() : 0;
    if (!handle) return SItemHandle();
    IItemInstance* item = pool->Get(handle);
    item->SetValue(uint32_t(GetGameObject().TakeItemSerial()));
    item->Reset();
    return SItemHandle{handle, pool};
}

// Clears the world slot while the handle still matches it, then calls the item's Release, zeroes
// its serial and gives the pool slot back. Only the caller's handle and the world slots are
// emptied; a copy held elsewhere, such as in the template map, has to be dropped by its holder.
void CInventorySystem::DestroyInstance(SItemHandle& h)
{
    IItemInstance* item = h.Get();
    if (!item) return;
    RemoveFromWorld(h);
    if (item->GetNextRef().IsValid()) RemoveFromInventory(h);
    item->Release();
    item->SetValue(0);
    if (h.IsValid()) h.Release();
    h = SItemHandle();
}

// For stackable kinds the amount goes onto the type's count and the instance is linked only once:
// a count of 3 and an amount of 2 hand 5 to SetCount, with the same handle in the chain. Equipment
// ignores the amount and is linked without a check, so a piece must not already be in the chain.
bool CInventorySystem::AddToInventory(const SItemHandle& h, uint16_t amount, uint8_t owner)
{
    IItemInstance* item = h.Get();
    IInventoryItem* type = item ? item->GetItemType() : nullptr;
    if (!type) return false;
    item->SetByteField(owner);
    if (type->GetKind() != kItemKindEquipment)
    {
        type->SetCount(int16_t(int32_t(type->GetCount()) + amount));
        if (IsInInventory(h)) return true;
    }
    IItemInstance* head = m_head.Get();
    if (head)
        head->LinkAfter(h);
    else
        m_head = h;
    RemoveFromWorld(h);
    return true;
}

void CInventorySystem::RemoveFromInventory(const SItemHandle& h)
{
    IItemInstance* head = m_head.Get();
    if (head) head->Unlink(m_head, h);
    if (IItemInstance* item = h.Get()) item->SetByteField(0);
}

bool CInventorySystem::IsInInventory(const SItemHandle& h) const
{
    IItemInstance* item = h.Get();
    if (!item || !item->GetItemType()) return false;
    int32_t walked = 0;
    for (SItemHandle at = m_head; at.IsValid() && walked < kMaxWalk; at = at.Get()->GetNextRef(), ++walked)
        if (at == h) return true;
    return false;
}

// everyKind overrides both tests, so with true the chain is emptied whatever the owner. With
// false, kOwnerEvery removes the equipment of all owners and the stackable templates stay linked.
void CInventorySystem::RemoveItemsOfOwner(uint8_t owner, bool everyKind)
{
    SItemHandle at = m_head;
    int32_t walked = 0;
    while (at.IsValid() && walked++ < kMaxWalk)
    {
        IItemInstance* item = at.Get();
        // Fetched before the item is destroyed, because the walk cannot go on from a freed
        // instance.
        SItemHandle next = item->GetNextRef();
        IInventoryItem* type = item->GetItemType();
        const bool ownerMatches = item->GetByteField() == owner || owner == kOwnerEvery || everyKind;
        const bool kindMatches = !type || type->GetKind() == kItemKindEquipment || everyKind;
        if (ownerMatches && kindMatches)
        {
            if (IItemInstance* head = m_head.Get()) head->Unlink(m_head, at);
            if (type && type->IsUnique()) type->SetDropped(false);
            DestroyInstance(at);
        }
        at = next;
    }
}

// With keepSpecials, templates, money and keys stay in their slots. Without it, a template lying
// in the world is destroyed like any other item.
void CInventorySystem::ClearWorldItems(bool keepSpecials)
{
    bool kept = false;
    for (int32_t i = 0; i < kWorldSlots; ++i)
    {
        SItemHandle& h = m_aWorld[i];
        if (keepSpecials && m_abWorldUsed[i] && h.IsValid() &&
            (IsHealthTemplate(h) || IsEnergyTemplate(h) || IsVorkanPipTemplate(h) || IsMoneyTemplate(h) || IsKeyItem(h)))
        {
            kept = true;
            continue;
        }
        if (m_abWorldUsed[i] && h.IsValid())
        {
            // Destroys through a copy: DestroyInstance calls RemoveFromWorld, which empties
            // matching slots, and a reference to the slot itself would turn empty before the pool
            // release.
            SItemHandle doomed = h;
            h = SItemHandle();
            DestroyInstance(doomed);
        }
        if (m_abWorldUsed[i]) h = SItemHandle();
    }
    m_uWorldState |= 2;
    // If something stayed, cleared slots keep their used flag with an empty handle, and
    // PlaceInWorld takes them only in its last pass.
    if (!kept)
        for (bool& used : m_abWorldUsed)
            used = false;
}

// Skips the per-item cleanup of DestroyInstance and leaves the world table and the templates
// alone, so EmptyEverything clears those first.
void CInventorySystem::FreeAllInstances()
{
    TItemInstancePool* pool = GetItemInstancePool();
    for (int32_t i = 0; pool && i < int32_t(TItemInstancePool::kCapacity); ++i)
    {
        if (!pool->IsIndexInUse(i)) continue;
        const uint32_t handle = pool->HandleAt(i);
        pool->Get(handle)->SetValue(0);
        pool->Release(handle);
    }
    m_head = SItemHandle();
}

// Treats owner 0 as lying in the world. A change to 0 looks for a slot and another owner gives the
// slot up; an item already at 0 is not placed again. The inventory chain is not touched, and true
// says only that the handle reached an item.
bool CInventorySystem::SetItemOwner(const SItemHandle& h, uint8_t owner)
{
    IItemInstance* item = h.Get();
    if (!item) return false;
    if (owner != 0)
        RemoveFromWorld(h);
    else if (item->GetByteField() != 0)
    {
        int32_t slot;
        PlaceInWorld(h, slot);
    }
    item->SetByteField(owner);
    return true;
}

bool CInventorySystem::IsKeyItem(const SItemHandle& h) const
{
    IItemInstance* item = h.Get();
    IInventoryItem* type = item ? item->GetItemType() : nullptr;
    if (!type) return false;
    for (const char* name : kInventoryKeyNames)
        if (strcasecmp(type->GetName().c_str(), name) == 0) return true;
    return false;
}

// Makes three passes: the slot that already holds this handle, then a slot not marked used, then
// one that was emptied. With slots 0 to 9 used and 4 emptied, a new item gets 10, and 4 is taken
// again only when no unmarked slot is left.
bool CInventorySystem::PlaceInWorld(const SItemHandle& h, int32_t& slot)
{
    IItemInstance* item = h.Get();
    if (!item || !item->GetItemType()) return false;
    int32_t chosen = -1;
    for (int32_t i = 0; i < kWorldSlots && chosen < 0; ++i)
        if (m_abWorldUsed[i] && m_aWorld[i] == h) chosen = i;
    for (int32_t i = 0; i < kWorldSlots && chosen < 0; ++i)
        if (!m_abWorldUsed[i]) chosen = i;
    for (int32_t i = 0; i < kWorldSlots && chosen < 0; ++i)
        if (!m_aWorld[i].IsValid()) chosen = i;
    if (chosen < 0) return false;
    m_aWorld[chosen] = h;
    m_abWorldUsed[chosen] = true;
    slot = chosen;
    m_uWorldState |= 2;
    return true;
}

bool CInventorySystem::RemoveFromWorld(const SItemHandle& h)
{
    bool found = false;
    for (int32_t i = 0; i < kWorldSlots; ++i)
        if (m_abWorldUsed[i] && m_aWorld[i] == h)
        {
            m_aWorld[i] = SItemHandle();
            found = true;
        }
    if (found) m_uWorldState |= 2;
    return found;
}

bool CInventorySystem::GetWorldItem(int32_t slot, SItemHandle& out) const
{
    if (slot < 0 || slot >= kWorldSlots || !m_abWorldUsed[slot] || !m_aWorld[slot].IsValid()) return false;
    out = m_aWorld[slot];
    return true;
}

// Bit 1 of m_uWorldState says the table changed and bit 0 holds the last answer. A clean state is
// answered from bit 0; otherwise the table is scanned and the new value clears bit 1. Code that
// changes a slot must set bit 1, or this answer goes stale.
bool CInventorySystem::IsWorldFull()
{
    if (!(m_uWorldState & 2)) return m_uWorldState & 1;
    bool full = true;
    for (int32_t i = 0; i < kWorldSlots && full; ++i)
        full = m_abWorldUsed[i] && m_aWorld[i].IsValid();
    m_uWorldState = full ? 1 : 0;
    return full;
}

int32_t CInventorySystem::CountFreeWorldSlots() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < kWorldSlots; ++i)
        if (!m_abWorldUsed[i] || !m_aWorld[i].IsValid()) ++n;
    return n;
}

SItemHandle CInventorySystem::GetTemplateInstance(uint8_t index) const
{
    const uint32_t at = m_templates.find(index);
    return at == quib::null_index ? SItemHandle() : m_templates.value(at);
}

// Calling it again for the same type does nothing. The limits are checked before CreateInstance,
// so a refused type leaves no instance behind.
void CInventorySystem::EnsureTemplateInstance(uint8_t index)
{
    CInventoryItem* type = GetValidItemType(index);
    if (!type || type->GetKind() == kItemKindEquipment || m_templates.find(index) != quib::null_index) return;
    if (m_templates.full())
    {
        ReportError("CInventorySystem: more than %d stackable item types; \"%s\" has no template\n", kTemplates,
                    type->GetName().c_str());
        return;
    }
    if (type->GetKind() == kItemKindMoney && m_iMoneyTemplates >= kMoneyTemplates)
    {
        ReportError("CInventorySystem: more than %d money types; \"%s\" is left out\n", kMoneyTemplates,
                    type->GetName().c_str());
        return;
    }
    SItemHandle h = CreateInstance(type, 1, 0, 0, 0, 0);
    if (!h.IsValid()) return;
    m_templates.insert(index, h);
    // Amount 0 leaves the type's count unchanged and owner 0 gives the template to no player.
    // Being linked now, it only has its owner set and its count raised by later AddToInventory
    // calls.
    AddToInventory(h, 0, 0);
    if (type->GetKind() == kItemKindMoney) m_aMoneyTemplates[m_iMoneyTemplates++] = h;
}

// Bit 0 of m_uSoundState records a finished load. After a failure the bit stays clear and the next
// call tries all eight names again; with sound off the load counts as done even if ids are -1.
bool CInventorySystem::LoadItemSounds()
{
    if (m_uSoundState & 1) return true;
    ISoundSystem* sound = GetSoundSystem();
    bool failed = false;
    for (int32_t i = 0; i < kSounds; ++i)
    {
        m_aiSoundIds[i] = sound->GetSoundId(kSoundNames[i], 0, 0);
        // A missing sound counts as a failure only while sound is on.
        if (m_aiSoundIds[i] == -1 && sound->IsEnabled()) failed = true;
    }
    if (!failed) m_uSoundState |= 1;
    return !failed;
}

void CInventorySystem::ResetItemSounds()
{
    for (int32_t& id : m_aiSoundIds)
        id = -1;
    m_uSoundState &= uint8_t(~1u);
}

// True does not prove that a sound was played: events above 1, equipment of a class other than 1
// and unlisted kinds also return it once the sounds are loaded. False means no type, a failed load
// or a repeat of the same sound within 0.1 seconds, a limit that force skips.
bool CInventorySystem::PlayItemSound(const SItemHandle& h, int32_t event, const SVec3& position, bool force)
{
    IItemInstance* item = h.Get();
    IInventoryItem* type = item ? item->GetItemType() : nullptr;
    if (!type) return false;
    const bool ok = LoadItemSounds();
    if (!ok || event > 1) return ok;
    // Event 1 starts in the second half of the table: a Vorkan pip there gives 4 + 1 = 5, while
    // the same pip with event 0 gives 1.
    int32_t index = event == 1 ? 4 : 0;
    switch (type->GetKind())
    {
    case kItemKindMoney:
        break;
    case kItemKindItem:
    case kItemKindPotion:
        index += IsVorkanPipTemplate(h) ? 1 : 2;
        break;
    case kItemKindEquipment:
        if (type->GetClass() != 1) return ok;
        index += 3;
        break;
    default:
        return ok;
    }
    const float now = GetClock().GetSeconds(true);
    if (!force && now - m_afSoundTimes[index] <= 0.1f) return false;
    GetSoundSystem()->Play3D(m_aiSoundIds[index], position, 1.0f, RandomFloatRange(-100.0f, 100.0f, false), 1300.0f,
                             150.0f);
    m_afSoundTimes[index] = now;
    return true;
}

void CInventorySystem::AppendSentenceBreakTo(char* text, int32_t capacity)
{
    Append(text, capacity, ".  ");
}

void CInventorySystem::AppendHighlightColour(char* text, int32_t capacity)
{
    Append(text, capacity, "~6");
}

void CInventorySystem::AppendNormalColour(char* text, int32_t capacity)
{
    Append(text, capacity, "~0");
}

// Integer division drops the remainder: 60 becomes 50 and then 75, while 50 stays 50.
int32_t CInventorySystem::RoundUpTo25(int32_t value) const
{
    const int32_t m = value / 25 * 25;
    return value == m ? value : m + 25;
}

void CInventorySystem::ClearZoneItems()
{
    // Items lying in a zone stay in the world table while the zone's state is kept (its
    // pickups find them again by slot); the left zone's entities are gone, so the table's
    // full answer is asked afresh.
    m_uWorldState |= 2;
}

// Sounds that fail to load here are tried again by PlayItemSound.
void CInventorySystem::SetupZone()
{
    LoadItemSounds();
    Precache();
}
