// The character menu's inventory list.
#include "ui/menus/MenuInventoryList.h"

SMenuInventoryList& GetMenuInventoryList()
{
    static SMenuInventoryList s_list;
    return s_list;
}

void ClearMenuInventoryList()
{
    GetMenuInventoryList() = SMenuInventoryList{};
}

void BuildMenuInventoryList(int32_t owner)
{
    (void)owner;
    // TODO(characters/items): every gear item of the owner's inventory is listed, up to
    // 100, once inventories keep their items per owner.
}

SItemHandle FindBestMenuInventoryEntry(const SCharacterRecord& record)
{
    (void)record;
    const SMenuInventoryList& list = GetMenuInventoryList();
    for (int32_t i = 0; i < list.iCount; ++i)
    {
        // TODO(characters/items): each entry's item requirements are tested for the hero
        // and the best item type for its slot chosen.
        if (list.aEntries[i].IsValid()) return list.aEntries[i];
    }
    return {};
}
