// The character menu's inventory list: the gear items of an owner (at most 100 entries),
// which the menu shows and from which the best item for a hero can be chosen.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"

struct SCharacterRecord;

struct SMenuInventoryList
{
    static constexpr int32_t kMaxEntries = 100;
    SItemHandle aEntries[kMaxEntries];
    int32_t iCount = 0;
};

SMenuInventoryList& GetMenuInventoryList();
void ClearMenuInventoryList();
// Fills the list with the gear items of an owner code (a player's code is player + 2).
void BuildMenuInventoryList(int32_t owner);
// The listed item the hero may use that suits it best; an invalid handle when none.
SItemHandle FindBestMenuInventoryEntry(const SCharacterRecord& record);
