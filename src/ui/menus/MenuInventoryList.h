// The menu inventory list: one process-wide list of at most 100 equipment items of one or
// more owners, in the inventory chain's order or sorted by class and cost, which the team
// screen shows as list rows and the automatic point spending picks the best item from.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"

struct SCharacterRecord;
class CMenuItemList;

struct SMenuInventoryEntry
{
    uint32_t m_uKind = 0; // 0: an inventory item
    SItemHandle m_item;
    SCharacterRecord* m_pWearer = nullptr;
    uint8_t m_uTag = 0;
};

struct SMenuInventoryList
{
    static constexpr int32_t kMaxEntries = 100;
    SMenuInventoryEntry aEntries[kMaxEntries];
    uint32_t auBitmap[4] = {};
    int32_t iCount = 0;
};

constexpr uint32_t kAnyItemClass = 0xFFFFFFFFu;

SMenuInventoryList& GetMenuInventoryList();
bool ClearMenuInventoryList();
// Appends the equipment items of an owner code (a player's code is player + 2) in chain
// order; a sort mode of 0 (rising cost) or 1 (falling cost) then sorts the whole list by
// class and cost and is kept; a negative one leaves the order.
void BuildMenuInventoryList(int32_t owner, int32_t sortMode);
// a sorts before b under the kept sort mode.
bool CompareMenuInventoryEntries(const SMenuInventoryEntry& a, const SMenuInventoryEntry& b);
int32_t GetMenuInventorySortMode();
const SMenuInventoryEntry& GetMenuInventoryEntry(int32_t i);
const SMenuInventoryEntry& FindMenuInventoryEntry(const SItemHandle& item);
// The entry of a list row's value (the item's serial, as AddMenuInventoryRow gives it);
// the blank entry for none.
const SMenuInventoryEntry& FindMenuInventoryRowEntry(int32_t value);
// Whether the hero meets the item's requirements.
bool MenuInventoryItemPasses(const SItemHandle& item, const SCharacterRecord* hero);
// The first listed item of the class whose requirements the hero meets; the null
// reference when none (with sort mode 1: the dearest such item).
SItemHandle FindBestMenuInventoryEntry(const SCharacterRecord* hero, uint32_t itemClass);
void FillMenuInventoryList(CMenuItemList* list, int32_t showAll, const SCharacterRecord* hero,
                           uint32_t itemClass, bool equipmentOnly);
void AddMenuInventoryRow(CMenuItemList* list, uint32_t value, int32_t showAll, const SCharacterRecord* hero);
int32_t GetMenuInventoryEntryName(const SMenuInventoryEntry& entry, char* buffer, int32_t size);
int32_t GetMenuInventoryEntryDescription(const SMenuInventoryEntry& entry, char* buffer, int32_t size,
                                         bool withRequirements, const SMenuInventoryEntry* compare,
                                         const SCharacterRecord* hero);
uint32_t GetMenuInventoryEntryIcon(const SMenuInventoryEntry& entry);
uint32_t GetMenuInventoryEntryColor(const SMenuInventoryEntry& entry);
int32_t GetMenuInventoryEntryCost(const SMenuInventoryEntry& entry);
int32_t GetMenuInventorySellPrice(const SMenuInventoryEntry& entry);
// A tenth of the cost (a fifth for a unique item), raised to a multiple of 25.
int32_t MenuInventoryPriceForCost(int32_t cost, bool unique);
void ReportMenuInventoryEquip(const SMenuInventoryEntry& entry, uint32_t putOn);
