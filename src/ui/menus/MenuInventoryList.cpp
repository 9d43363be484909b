// The menu inventory list.
#include "ui/menus/MenuInventoryList.h"

#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/CharacterStyles.h"
#include "characters/Requirements.h"
#include "characters/StatsData.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySystem.h"
#include "characters/items/ItemInstance.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kEquipmentKind = 2;
// The walk stops after this many chain links, so that a damaged (looping) chain ends.
constexpr int32_t kMaxWalk = 4096;

// The comparison reads this, so it has to be set before a sort and stay fixed during it. It keeps
// the last mode given that was not negative.
int32_t g_iSortMode = 0;
// The lookups return a reference to this entry on a miss, so their callers need no null test.
const SMenuInventoryEntry g_blank;

// Get is called only on a valid handle; an invalid one gives null, which each caller has to
// handle.
IItemInstance* Resolve(const SItemHandle& item)
{
    return item.IsValid() ? item.Get() : nullptr;
}

const IInventoryItem* TypeOf(const SMenuInventoryEntry& entry)
{
    const IItemInstance* item = Resolve(entry.m_item);
    return item ? item->GetItemType() : nullptr;
}

// An entry without an item costs 0, so it sorts as the cheapest of its class.
int32_t CostOf(const SMenuInventoryEntry& entry)
{
    const IItemInstance* item = Resolve(entry.m_item);
    return item ? item->GetCost(entry.m_item) : 0;
}

// The party member wearing an item of the shared owner (code 1), or none.
SCharacterRecord* FindWearer(const SItemHandle& item)
{
    uint32_t handles[CGame::kPlayers] = {};
    const int32_t n = GetGameObject().GetHeroes(handles, -1);
    for (int32_t i = 0; i < n; ++i)
    {
        SCharacterRecord* record = GetCharacterRecordOf(GetActor(handles[i]));
        if (!record || !record->m_pStats) continue;
        // The handle found is compared with the one asked for, so a different or empty answer does
        // not count as wearing it.
        if (InventoryRefEquals(record->m_pStats->FindEquippedItem(item), item)) return record;
    }
    // A party member without an actor (between zones, in the team screen) wears items too.
    ICharacters& characters = GetCharacters();
    for (int32_t i = 0; i < characters.GetHeroCount(); ++i)
    {
        const int16_t entry = characters.GetHero(i);
        SCharacterRecord* record = characters.HasRecord(entry) ? characters.GetRecord(entry) : nullptr;
        if (record && record->m_pStats && InventoryRefEquals(record->m_pStats->FindEquippedItem(item), item))
            return record;
    }
    return nullptr;
}

bool Passes(const SItemHandle& item, const SCharacterRecord* hero)
{
    // The requirements are loaded anew for each call, so a list of 50 items tested for a hero
    // loads them 50 times. The result is stored first because Clear has to run before the return.
    CRequirements requirements;
    GetInventorySystem().LoadItemRequirements(item, &requirements);
    const bool passes = requirements.Evaluate(hero, 0);
    requirements.Clear();
    return passes;
}

// Moves the entry at root down until no child sorts after it. The subtrees below root must already
// be heaps, and entries at count or beyond are not touched. With count 5, root 1 has the children
// 3 and 4.
void SiftDown(SMenuInventoryEntry* entries, int32_t root, int32_t count)
{
    for (;;)
    {
        int32_t child = root * 2 + 1;
        if (child >= count) return;
        // A max-heap under the comparison: the entry that sorts last rises.
        if (child + 1 < count && CompareMenuInventoryEntries(entries[child], entries[child + 1])) ++child;
        if (!CompareMenuInventoryEntries(entries[root], entries[child])) return;
        const SMenuInventoryEntry swap = entries[root];
        entries[root] = entries[child];
        entries[child] = swap;
        root = child;
    }
}
} // namespace

SMenuInventoryList& GetMenuInventoryList()
{
    // One list shared by everything in this file. References handed out by the lookups point into
    // it, so clearing, building or sorting changes what they show.
    static SMenuInventoryList s_list;
    return s_list;
}

// Needed before a rebuild, since BuildMenuInventoryList appends at iCount and does not empty the
// list itself.
bool ClearMenuInventoryList()
{
    SMenuInventoryList& list = GetMenuInventoryList();
    for (SMenuInventoryEntry& entry : list.aEntries)
        entry = SMenuInventoryEntry();
    std::memset(list.auBitmap, 0, sizeof(list.auBitmap));
    list.iCount = 0;
    return true;
}

int32_t GetMenuInventorySortMode()
{
    return g_iSortMode;
}

// Orders by kind, then class, then cost: mode 0 puts 100 before 250, mode 1 puts 250 first, and
// any other mode leaves one class unordered. Equal entries give false both ways round, which the
// heap sort relies on.
bool CompareMenuInventoryEntries(const SMenuInventoryEntry& a, const SMenuInventoryEntry& b)
{
    if (a.m_uKind != b.m_uKind) return a.m_uKind < b.m_uKind;
    const IInventoryItem* ta = TypeOf(a);
    const IInventoryItem* tb = TypeOf(b);
    const uint32_t ca = ta ? ta->GetClass() : 0;
    const uint32_t cb = tb ? tb->GetClass() : 0;
    if (ca != cb) return ca < cb;
    if (g_iSortMode == 0) return CostOf(a) < CostOf(b);
    if (g_iSortMode == 1) return CostOf(a) > CostOf(b);
    return false;
}

void BuildMenuInventoryList(int32_t owner, int32_t sortMode)
{
    SMenuInventoryList& list = GetMenuInventoryList();
    SItemHandle at = GetInventorySystem().GetInventoryHead();
    // Stops at the end of the chain, at a full list or at the walk limit, whichever comes first;
    // further items are left out without a sign to the caller.
    for (int32_t walked = 0;
         walked < kMaxWalk && at.IsValid() && list.iCount < SMenuInventoryList::kMaxEntries; ++walked)
    {
        IItemInstance* item = at.Get();
        const IInventoryItem* type = item->GetItemType();
        if (type && int32_t(item->GetByteField()) == owner && type->GetKind() == kEquipmentKind)
        {
            SMenuInventoryEntry& entry = list.aEntries[list.iCount];
            entry = SMenuInventoryEntry();
            entry.m_item = at;
            // Only items of the shared owner get a wearer; entries of other owners keep the
            // default.
            if (item->GetByteField() == 1) entry.m_pWearer = FindWearer(at);
            // Entry 37 sets bit 5 of word 1. The bits of all used entries are set, so the sort can
            // swap entries without moving bits.
            list.auBitmap[list.iCount / 32] |= 1u << (list.iCount % 32);
            ++list.iCount;
        }
        // Read for skipped items too, or the walk would stay on the same link.
        at = item->GetNextRef();
    }
    // A negative mode keeps the chain order and the stored mode.
    if (sortMode < 0) return;
    g_iSortMode = sortMode;
    // An in-place heap sort: the order of equal entries is not kept.
    for (int32_t i = list.iCount / 2 - 1; i >= 0; --i)
        SiftDown(list.aEntries, i, list.iCount);
    // The top of the heap is the entry that sorts last, so it goes to the end and the heap shrinks
    // by one. The list finishes with the entry that sorts first at index 0.
    for (int32_t end = list.iCount - 1; end > 0; --end)
    {
        const SMenuInventoryEntry swap = list.aEntries[0];
        list.aEntries[0] = list.aEntries[end];
        list.aEntries[end] = swap;
        SiftDown(list.aEntries, 0, end);
    }
}

const SMenuInventoryEntry& GetMenuInventoryEntry(int32_t i)
{
    const SMenuInventoryList& list = GetMenuInventoryList();
    return i >= 0 && i < list.iCount ? list.aEntries[i] : g_blank;
}

const SMenuInventoryEntry& FindMenuInventoryEntry(const SItemHandle& item)
{
    const SMenuInventoryList& list = GetMenuInventoryList();
    for (int32_t i = 0; i < list.iCount; ++i)
        if (InventoryRefEquals(list.aEntries[i].m_item, item)) return list.aEntries[i];
    return g_blank;
}

const SMenuInventoryEntry& FindMenuInventoryRowEntry(int32_t value)
{
    // Takes a value as AddMenuInventoryRow stores it in a row; a negative one means no row and
    // gives the blank entry.
    return value < 0 ? g_blank : FindMenuInventoryEntry(GetInventorySystem().FindInstanceBySerial(uint32_t(value)));
}

SItemHandle FindBestMenuInventoryEntry(const SCharacterRecord* hero, uint32_t itemClass)
{
    const SMenuInventoryList& list = GetMenuInventoryList();
    // Takes the first match in list order, so what counts as best comes from the last sort: after
    // mode 1 it is the dearest item the hero qualifies for, after mode 0 the cheapest.
    for (int32_t i = 0; i < list.iCount; ++i)
    {
        const SMenuInventoryEntry& entry = list.aEntries[i];
        const IInventoryItem* type = TypeOf(entry);
        if (!type || type->GetClass() != itemClass) continue;
        if (Passes(entry.m_item, hero)) return entry.m_item;
    }
    return SItemHandle();
}

void FillMenuInventoryList(CMenuItemList* list, int32_t showAll, const SCharacterRecord* hero,
                           uint32_t itemClass, bool equipmentOnly)
{
    if (!list) return;
    list->ClearRows();
    const SMenuInventoryList& inventory = GetMenuInventoryList();
    for (int32_t i = 0; i < inventory.iCount; ++i)
    {
        const SMenuInventoryEntry& entry = inventory.aEntries[i];
        // With showAll 0, items worn by someone else are hidden; unworn ones and the hero's own
        // stay.
        if (showAll == 0 && entry.m_pWearer && entry.m_pWearer != hero) continue;
        const IInventoryItem* type = TypeOf(entry);
        if (itemClass != kAnyItemClass && (!type || type->GetClass() != itemClass)) continue;
        if (equipmentOnly && (!type || type->GetKind() != kEquipmentKind)) continue;
        const IItemInstance* item = Resolve(entry.m_item);
        // Passes the item's value, not the entry, and the row function finds the entry again by
        // serial, so GetValue and FindInstanceBySerial must speak of the same number.
        AddMenuInventoryRow(list, item ? item->GetValue() : 0u, showAll, hero);
    }
}

void AddMenuInventoryRow(CMenuItemList* list, uint32_t value, int32_t showAll, const SCharacterRecord* hero)
{
    if (!list) return;
    const SMenuInventoryEntry& entry =
        FindMenuInventoryEntry(GetInventorySystem().FindInstanceBySerial(value));
    char text[256];
    GetMenuInventoryEntryName(entry, text, int32_t(sizeof(text)));
    const IInventoryItem* type = TypeOf(entry);
    if (showAll > 0 && type && (type->GetKind() == 0 || type->GetKind() == 1))
    {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), " (%d)", int(type->GetCount()));
        // The count is added whole or not at all: 250 characters plus 5 fit with the terminator,
        // 251 plus 5 do not.
        if (std::strlen(text) + std::strlen(suffix) < sizeof(text)) std::strcat(text, suffix);
    }
    if (entry.m_pWearer && entry.m_pWearer == hero)
    {
        char name[64];
        // The name moves to its own buffer because text is rewritten from it and snprintf must not
        // read and write the same memory. A worn item's name is thereby cut to the size of that
        // buffer.
        strcpy_Safe(name, text, int32_t(sizeof(name)));
        const char* marker = GetStrings().Get(3621);
        std::snprintf(text, sizeof(text), "%s\t~88%s~~", name, marker ? marker : "");
    }
    const int32_t row = list->AddRow(text, false);
    // No row was added, so there is nothing to give a value, icon or colour.
    if (row < 0) return;
    list->SetRowValue(row, int32_t(value));
    if (entry.m_pWearer && showAll != 0) list->SetRowIcon2(row, 11, 0);
    list->SetRowIcon(row, int32_t(GetMenuInventoryEntryIcon(entry)), 0);
    const float* colour = GetMenuMgr().GetColor(GetMenuInventoryEntryColor(entry), 1.0f, 1.0f);
    if (colour)
    {
        const float rgba[4] = {colour[0], colour[1], colour[2], colour[3]};
        list->SetRowColor(row, rgba);
    }
    // An item the hero does not qualify for stays visible but disabled. Without a hero nothing is
    // tested.
    if (hero && !Passes(entry.m_item, hero)) list->SetRowEnabled(row, false);
}

int32_t GetMenuInventoryEntryName(const SMenuInventoryEntry& entry, char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return 1;
    // Emptied first, so an entry without an item yields an empty name. The return value is 1 in
    // every case and tells nothing.
    buffer[0] = 0;
    if (const IItemInstance* item = Resolve(entry.m_item)) item->FormatName(buffer, size);
    return 1;
}

int32_t GetMenuInventoryEntryDescription(const SMenuInventoryEntry& entry, char* buffer, int32_t size,
                                         bool withRequirements, const SMenuInventoryEntry* compare,
                                         const SCharacterRecord* hero)
{
    if (!buffer || size <= 0) return 1;
    buffer[0] = 0;
    IItemInstance* item = Resolve(entry.m_item);
    // The two marked items (the team's shared potion and the hero's own) say whose they are.
    CInventorySystem& inventory = GetInventorySystem();
    if (item && inventory.IsEnergyTemplate(entry.m_item))
        std::snprintf(buffer, size_t(size), "%s", GetStrings().Get(1153));
    else if (item && inventory.IsHealthTemplate(entry.m_item))
        std::snprintf(buffer, size_t(size), "%s", GetStrings().Get(1154));
    else if (item)
    {
        // The comparison item is used only if its entry has kind 0; otherwise the description is
        // formatted without one.
        IItemInstance* other = compare && compare->m_uKind == 0 ? Resolve(compare->m_item) : nullptr;
        item->FormatDescription(buffer, size, other);
    }
    if (withRequirements && item)
    {
        CRequirements requirements;
        GetInventorySystem().LoadItemRequirements(entry.m_item, &requirements);
        char text[256] = {};
        requirements.FormatText(text, int32_t(sizeof(text)), hero, 11);
        requirements.Clear();
        const size_t length = std::strlen(buffer);
        // Appends behind the description and cuts what does not fit: with size 100 and length 90,
        // 9 bytes remain, which is 8 characters and the terminator. The test keeps that remainder
        // at 1 or more.
        if (text[0] && length + 1 < size_t(size))
            std::snprintf(buffer + length, size_t(size) - length - 1, " (%s)", text);
    }
    return 1;
}

uint32_t GetMenuInventoryEntryIcon(const SMenuInventoryEntry& entry)
{
    const IInventoryItem* type = TypeOf(entry);
    // Classes 1, 2 and 3 give icons 0, 3 and 6. The 0 returned below for a missing item is
    // therefore also the icon of class 1.
    if (type && type->GetKind() == kEquipmentKind) return type->GetClass() * 3u - 3u;
    CInventorySystem& inventory = GetInventorySystem();
    if (!Resolve(entry.m_item)) return 0;
    if (inventory.IsHealthTemplate(entry.m_item)) return 9;
    if (inventory.IsEnergyTemplate(entry.m_item)) return 10;
    return 0;
}

uint32_t GetMenuInventoryEntryColor(const SMenuInventoryEntry& entry)
{
    const IItemInstance* item = Resolve(entry.m_item);
    return item ? uint32_t(item->GetCategory()) : 1u;
}

int32_t GetMenuInventoryEntryCost(const SMenuInventoryEntry& entry)
{
    return CostOf(entry);
}

int32_t MenuInventoryPriceForCost(int32_t cost, bool unique)
{
    const float value = float(cost);
    // A tenth of the cost, or a fifth for a unique item, with the fraction cut before the rounding
    // step: a cost of 1234 gives 123 or 246 at this point.
    const int32_t price = unique ? int32_t(value * 0.2f) : int32_t(value * 0.1f);
    return GetInventorySystem().RoundUpTo25(price);
}

int32_t GetMenuInventorySellPrice(const SMenuInventoryEntry& entry)
{
    const IItemInstance* item = Resolve(entry.m_item);
    // Without an item the cost is 0 and the plain rate applies.
    return MenuInventoryPriceForCost(GetMenuInventoryEntryCost(entry), item && item->IsUnique());
}

void ReportMenuInventoryEquip(const SMenuInventoryEntry& entry, uint32_t putOn)
{
    // An entry without an item makes no sound; otherwise putOn goes straight to the inventory
    // system, and nothing in the list changes.
    if (!entry.m_item.IsValid()) return;
    GetInventorySystem().PlayItemSound(entry.m_item, int32_t(putOn), SVec3{}, true);
}

bool MenuInventoryItemPasses(const SItemHandle& item, const SCharacterRecord* hero)
{
    return Passes(item, hero);
}
