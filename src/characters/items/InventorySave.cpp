// The inventory's block of the save stream: built from the live state, written, read,
// checked and restored, with the enhancement numbering of older saves remapped.
#include <cstring>
#include <strings.h>

#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "core/Report.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"

namespace
{
// Copies the inventory into a fixed-size block for saving and rebuilds it from such a block on
// load. Stackable kinds are kept as counts per type, equipment as one record per instance, and
// world items as records paired with their slot. Restoring checks the block, empties the live
// state, sets counts and templates, and only then recreates instances, because world items may be
// replaced by shared template instances. This constant bounds the walk over the linked inventory
// list, counting skipped items too, so saving ends even if the list is very long.
constexpr int32_t kMaxWalk = 512;
} // namespace

void CInventorySystem::SaveState(CSaveGameStream& stream)
{
    BuildSaveBlock();
    stream.WriteBytes(m_block.m_au, SInventorySaveBlock::kBytes);
}

bool CInventorySystem::LoadState(CSaveGameStream& stream)
{
    // Read into a local block first, so a failed read leaves m_block as it was.
    SInventorySaveBlock block;
    if (!stream.ReadBytes(block.m_au, SInventorySaveBlock::kBytes)) return false;
    m_block = block;
    return RestoreSaveBlock(!stream.IsExtendedFormat());
}

void CInventorySystem::BuildSaveBlock()
{
    // Pairs with RestoreSnapshot(1) at the end of a successful restore.
    GetCharacters().TakeSnapshot(1);
    m_block.Clear();
    for (uint32_t i = 0; i < m_uTypeCount; ++i)
    {
        m_block.TypeCount(int32_t(i)) = m_aTypes[i].GetCount();
        m_block.TypeDropped(int32_t(i)) = m_aTypes[i].HasDropped() ? 1 : 0;
    }
    m_block.SetTypeCount(uint16_t(m_uTypeCount));
    for (int32_t p = 0; p < kPlayers; ++p)
        m_block.SetMoney(p, m_auMoney[p]);
    for (int32_t k = 0; k < SInventorySaveBlock::kKeys; ++k)
        m_block.KeyCount(k) = uint8_t(GetCountByName(kInventoryKeyNames[k]));
    int32_t records = 0, walked = 0;
    for (SItemHandle at = m_head; at.IsValid() && records < SInventorySaveBlock::kInventoryRecords && walked < kMaxWalk;
         at = at.Get()->GetNextRef(), ++walked)
    {
        IItemInstance* item = at.Get();
        // Skipped items use up a step of the walk but no record, so the saved records stay packed.
        if (!item->IsSavedWithInventory()) continue;
        SItemSaveRecord record;
        item->WriteRecord(record);
        m_block.SetRecord(SInventorySaveBlock::InventoryRecordAt(records++), record);
    }
    m_block.InventoryCount() = uint8_t(records);
    int32_t world = 0;
    for (int32_t slot = 0; slot < kWorldSlots; ++slot)
    {
        if (!m_abWorldUsed[slot] || !m_aWorld[slot].IsValid()) continue;
        SItemSaveRecord record;
        m_aWorld[slot].Get()->WriteRecord(record);
        // World records are packed, so the slot is stored beside each one: used slots 2 and 5
        // become records 0 and 1 with slot values 2 and 5.
        m_block.WorldSlot(world) = uint8_t(slot);
        m_block.SetRecord(SInventorySaveBlock::WorldRecordAt(world++), record);
    }
    m_block.WorldCount() = uint8_t(world);
}

// Saved counts are matched to types by position alone, so a block with 120 types is refused when
// the item file now has 121.
bool CInventorySystem::CheckSaveBlock(const SInventorySaveBlock& block) const
{
    // A block of another item file, or whose counts pass its tables, is refused whole.
    return block.GetTypeCount() == m_uTypeCount &&
           block.m_au[SInventorySaveBlock::kInventoryCountAt] <= SInventorySaveBlock::kInventoryRecords &&
           block.m_au[SInventorySaveBlock::kWorldCountAt] <= SInventorySaveBlock::kWorldRecords;
}

bool CInventorySystem::RestoreSaveBlock(bool remap)
{
    if (!CheckSaveBlock(m_block))
    {
        ReportError("CInventorySystem: the saved inventory does not match the item file or is damaged; kept as it was\n");
        return false;
    }
    // Must come after the check, since a refused block has to leave the live inventory untouched.
    EmptyEverything();
    for (uint32_t i = 0; i < m_uTypeCount; ++i)
    {
        m_aTypes[i].SetDropped(m_block.TypeDropped(int32_t(i)) != 0);
        // SetCount limits the saved number to the capacity in the current item file, so 50 saved
        // units become 20 if the capacity is now 20.
        m_aTypes[i].SetCount(int16_t(m_block.TypeCount(int32_t(i))));
        if (m_aTypes[i].GetKind() != kItemKindEquipment) EnsureTemplateInstance(uint8_t(i));
    }
    for (int32_t p = 0; p < kPlayers; ++p)
        m_auMoney[p] = m_block.GetMoney(p);
    // Comes after the templates are requested and before the world loop, which reads the health,
    // energy, pip and money handles.
    TakeTemplateHandles();
    for (int32_t k = 0; k < SInventorySaveBlock::kKeys; ++k)
        SetCountByName(kInventoryKeyNames[k], int16_t(m_block.KeyCount(k)));

    const int32_t records = m_block.InventoryCount();
    for (int32_t i = 0; i < records; ++i)
    {
        SItemHandle h = AllocInstance();
        IItemInstance* item = h.Get();
        if (!item) continue;
        SItemSaveRecord record;
        m_block.GetRecord(SInventorySaveBlock::InventoryRecordAt(i), record);
        item->ReadRecord(record, remap);
        // Only equipment lives on as separate instances. Other kinds already have their counts
        // from above, so a record of theirs is read and its instance destroyed.
        if (item->GetItemType() && item->GetItemType()->GetKind() == kItemKindEquipment)
            AddToInventory(h, 0, item->GetByteField());
        else
            DestroyInstance(h);
    }

    const int32_t world = m_block.WorldCount();
    int32_t money = 0;
    for (int32_t i = 0; i < world; ++i)
    {
        const int32_t slot = m_block.WorldSlot(i);
        SItemHandle made = AllocInstance();
        IItemInstance* item = made.Get();
        if (!item) continue;
        SItemSaveRecord record;
        m_block.GetRecord(SInventorySaveBlock::WorldRecordAt(i), record);
        item->ReadRecord(record, remap);
        IInventoryItem* type = item->GetItemType();
        const char* name = type ? type->GetName().c_str() : "";
        // The new instance is the default; the branches below swap in a shared one for health,
        // energy, pip, key and money items.
        SItemHandle place = made;
        if (type && (strcasecmp(name, "HEALTH_ITEM") == 0 || strcasecmp(name, "ENERGY_ITEM") == 0 ||
                     strcasecmp(name, "VORKAN_PIP") == 0))
            place = strcasecmp(name, "HEALTH_ITEM") == 0 ? m_health : strcasecmp(name, "ENERGY_ITEM") == 0 ? m_energy : m_pip;
        else if (type && IsKeyItem(made))
            place = GetTemplateInstance(GetItemTypeIndex(type));
        else if (type && type->GetKind() == kItemKindMoney && m_iMoneyTemplates > 0)
        {
            // Money records take the templates in turn: with 3 templates, four records use 0, 1, 2
            // and 0.
            const SItemHandle chosen = m_aMoneyTemplates[money++ % m_iMoneyTemplates];
            if (chosen.IsValid()) place = chosen;
        }
        // Once a shared instance takes over, the new one has only served to read the record and
        // must be released.
        if (!(place == made)) DestroyInstance(made);
        IItemInstance* placed = place.Get();
        // The slot comes from the save, so it is checked against the table size. If two records
        // name one slot, the first keeps it.
        if (placed && placed->GetItemType() && slot < kWorldSlots && !m_aWorld[slot].IsValid())
        {
            m_aWorld[slot] = place;
            m_abWorldUsed[slot] = true;
        }
        else if (place == made)
            DestroyInstance(made);
        m_uWorldState |= 2;
    }
    GetGameObject().NextItemSerial();
    GetCharacters().RestoreSnapshot(1);
    return true;
}
