// The inventory stand-in: a table of item types, item instances in a fixed pool, the
// items kept per type, and a record of what the drops asked for.
#include "characters/InventorySystem.h"

#include <new>
#include <strings.h>

#include "core/Random.h"
#include "core/Text.h"

// The member initialisers leave the type table empty, so Reset has to run here to add the built-in
// types that the drops look up by name.
CInventorySystem::CInventorySystem()
{
    Reset();
}

void CInventorySystem::Reset()
{
    // Freeing the pool comes with clearing the stored handles below, so no table, list or kept
    // entry still names an item from before the reset.
    m_items.FreeAll();
    m_iTypes = 0;
    for (uint32_t& kept : m_auKept)
        kept = 0;
    m_uHeroListItem = m_uTeamListItem = m_uStoredItem = 0;
    m_bDropForced = false;
    m_iDropLevel = 5;
    m_record = SRecord();
    for (uint32_t& world : m_auWorld)
        world = 0;
    for (int32_t player = 0; player < kPlayers; ++player)
    {
        m_aiMoney[player] = 0;
        for (int32_t& count : m_aaiKindCounts[player])
            count = 0;
    }
    m_uEquippedItem = 0;
    m_iPickups = 0;
    // The types the drops name: two potions, money, gear and the special-attack pip.
    AddItemType("POTION_HEALTH", kItemKindPotion);
    AddItemType("POTION_ENERGY", kItemKindPotion);
    AddItemType("MONEY", kItemKindMoney);
    // GenerateItem and CreateTreasureItem make this type until SetGeneratedType names another.
    // Since the type count was zeroed above, GEAR has index 3 after each Reset.
    m_uGeneratedType = AddItemType("GEAR", kItemKindGear);
    AddItemType("VORKAN_PIP", kItemKindPotion);
}

// Does not look for an existing name; with duplicates, FindItemTypeIndex returns the first. The
// kind must be one of the four kItemKind values, because AddItem uses it as a column index.
uint8_t CInventorySystem::AddItemType(const char* name, int32_t kind)
{
    if (!name || m_iTypes >= kTypes) return kNoType;
    SItemType& type = m_aTypes[m_iTypes];
    type = SItemType();
    strcpy_Safe(type.m_szName, name, int(sizeof(type.m_szName)));
    type.m_iKind = kind;
    return m_iTypes++;
}

uint8_t CInventorySystem::FindItemTypeIndex(const char* name) const
{
    for (uint8_t i = 0; name && i < m_iTypes; ++i)
        if (strcasecmp(m_aTypes[i].m_szName, name) == 0) return i;
    return kNoType;
}

// Null for a stale handle, and also for an instance whose type index is not in the table, such as
// the default 255.
const SItemType* CInventorySystem::GetItemType(uint32_t item) const
{
    const SItemInstance* instance = m_items.Find(item);
    return instance && instance->m_uType < m_iTypes ? &m_aTypes[instance->m_uType] : nullptr;
}

bool CInventorySystem::IsMoney(uint32_t item) const
{
    const SItemType* type = GetItemType(item);
    return type && type->m_iKind == kItemKindMoney;
}

// Returns 0 when the pool has no free slot, and then the created count stays as it was. The
// instance is constructed anew in its slot, so nothing of an earlier item there survives.
uint32_t CInventorySystem::NewItem(uint8_t type)
{
    const int32_t index = m_items.Take();
    if (index < 0) return 0;
    SItemInstance* item = new (m_items.Slot(index)) SItemInstance();
    item->m_uType = type;
    ++m_record.m_iCreated;
    return m_items.HandleAt(index);
}

uint32_t CInventorySystem::CreateItemOfType(uint8_t type)
{
    if (type >= m_iTypes) return 0;
    // Money is not made per call: this hands out the one kept money item, so two requests return
    // the same handle while it is valid. FindItemOfType calls NewItem directly, so the path does
    // not loop back here.
    if (m_aTypes[type].m_iKind == kItemKindMoney) return PickMoneyItem(true);
    return NewItem(type);
}

uint32_t CInventorySystem::CreateItemByName(const char* name)
{
    const uint8_t type = FindItemTypeIndex(name);
    return type == kNoType ? 0 : CreateItemOfType(type);
}

uint32_t CInventorySystem::CreateTreasureItem(int32_t level, int32_t)
{
    m_record.m_iLastLevel = level;
    return NewItem(m_uGeneratedType);
}

uint32_t CInventorySystem::GenerateItem(int32_t level, bool, bool, int32_t quality, int32_t, bool, int32_t)
{
    ++m_record.m_iGenerated;
    m_record.m_iLastLevel = level;
    m_record.m_iLastQuality = quality;
    return m_uGeneratedType < m_iTypes ? NewItem(m_uGeneratedType) : 0;
}

uint32_t CInventorySystem::FindItemOfType(uint8_t type)
{
    if (type >= m_iTypes) return 0;
    // A released item's handle goes stale, so the next request makes a replacement. When the pool
    // is full a 0 is stored, which is not valid, and the following request tries again.
    if (!IsValid(m_auKept[type])) m_auKept[type] = NewItem(type);
    return m_auKept[type];
}

uint32_t CInventorySystem::PickPotion()
{
    // A draw of 0.4 picks the health potion; 0.65 and above pick the energy potion.
    const bool second = RandomFloat(true) >= 0.65f;
    return FindItemOfType(FindItemTypeIndex(second ? "POTION_ENERGY" : "POTION_HEALTH"));
}

uint32_t CInventorySystem::PickMoneyItem(bool)
{
    return FindItemOfType(FindItemTypeIndex("MONEY"));
}

void CInventorySystem::PlaceItem(uint32_t item, int32_t, const SVec3& point, bool)
{
    SItemInstance* instance = m_items.Find(item);
    if (!instance) return;
    instance->m_bPlaced = true;
    instance->m_vPlace = point;
    ++m_record.m_iPlaced;
}

// Frees the pool slot only and leaves the lists and the world table as they are. DestroyItem is
// the call that clears those as well.
void CInventorySystem::ReleaseItem(uint32_t item)
{
    const int32_t index = m_items.IndexOfHandle(item);
    if (index < 0) return;
    m_items.Release(index);
    ++m_record.m_iReleased;
}

// Slots holding 0 or a stale handle both count as empty, so items released without ClearWorldItem
// do not use up the table.
uint8_t CInventorySystem::RegisterWorldItem(uint32_t item)
{
    if (!IsValid(item)) return kNoWorldItem;
    int32_t empty = -1;
    for (int32_t i = 0; i < kItems; ++i)
    {
        if (m_auWorld[i] == item) return static_cast<uint8_t>(i);
        // Remembers the first empty slot but keeps scanning, since the item may be registered
        // further on. With slot 1 empty and the item in slot 2 the answer is 2; stopping early
        // would register it twice.
        if (empty < 0 && !IsValid(m_auWorld[i])) empty = i;
    }
    if (empty < 0) return kNoWorldItem;
    m_auWorld[empty] = item;
    return static_cast<uint8_t>(empty);
}

uint32_t CInventorySystem::GetWorldItem(uint8_t slot) const
{
    if (slot >= kItems || !IsValid(m_auWorld[slot])) return 0;
    return m_auWorld[slot];
}

void CInventorySystem::ClearWorldItem(uint8_t slot)
{
    if (slot < kItems) m_auWorld[slot] = 0;
}

void CInventorySystem::DestroyItem(uint32_t item)
{
    // This also turns away 0, which would otherwise match every empty slot and unset list entry
    // below.
    if (!IsValid(item)) return;
    for (uint32_t& world : m_auWorld)
        if (world == item) world = 0;
    if (m_uHeroListItem == item) m_uHeroListItem = 0;
    if (m_uTeamListItem == item) m_uTeamListItem = 0;
    if (m_uStoredItem == item) m_uStoredItem = 0;
    ReleaseItem(item);
}

int32_t CInventorySystem::GetMoney(int32_t player) const
{
    return player >= 0 && player < kPlayers ? m_aiMoney[player] : 0;
}

void CInventorySystem::SetMoney(int32_t player, int32_t money)
{
    if (player >= 0 && player < kPlayers) m_aiMoney[player] = money;
}

int32_t CInventorySystem::CountItemsOfType(int32_t player, int32_t kind) const
{
    if (player < 0 || player >= kPlayers || kind < 0 || kind > 3) return 0;
    return m_aaiKindCounts[player][kind];
}

void CInventorySystem::SetItemCount(int32_t player, int32_t kind, int32_t count)
{
    if (player >= 0 && player < kPlayers && kind >= 0 && kind <= 3) m_aaiKindCounts[player][kind] = count;
}

void CInventorySystem::AddItem(uint32_t item, int32_t list, int32_t count)
{
    const SItemType* type = GetItemType(item);
    // Lists 2 to 5 belong to players 0 to 3, so list 3 is player 1. Other lists change nothing.
    const int32_t player = list - 2;
    if (!type || player < 0 || player >= kPlayers || count < 1) return;
    // Gear is one item per instance; other kinds stack.
    m_aaiKindCounts[player][type->m_iKind] += type->m_iKind == kItemKindGear ? 1 : count;
}

CInventorySystem& GetInventorySystem()
{
    // Built on the first call, so the built-in types are there before any caller can use the
    // system.
    static CInventorySystem s_inventory;
    return s_inventory;
}
