// The character menu's inventory list.
#include "ui/menus/MenuInventoryList.h"

#include "characters/Requirements.h"
#include "characters/items/InventorySystem.h"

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
    SMenuInventoryList& list = GetMenuInventoryList();
    int32_t walked = 0;
    for (SItemHandle at = GetInventorySystem().GetInventoryHead();
         at.IsValid() && list.iCount < SMenuInventoryList::kMaxEntries && walked < 512; ++walked)
    {
        IItemInstance* item = at.Get();
        const IInventoryItem* type = item->GetItemType();
        if (type && item->GetByteField() == owner && type->GetKind() == kItemKindEquipment)
            list.aEntries[list.iCount++] = at;
        at = item->GetNextRef();
    }
}

SItemHandle FindBestMenuInventoryEntry(const SCharacterRecord& record)
{
    // The first listed item whose requirements the hero meets.
    const SMenuInventoryList& list = GetMenuInventoryList();
    for (int32_t i = 0; i < list.iCount; ++i)
    {
        if (!list.aEntries[i].IsValid()) continue;
        CRequirements requirements;
        GetInventorySystem().LoadItemRequirements(list.aEntries[i], &requirements);
        const bool passes = requirements.Evaluate(&record, 0);
        requirements.Clear();
        if (passes) return list.aEntries[i];
    }
    return {};
}
