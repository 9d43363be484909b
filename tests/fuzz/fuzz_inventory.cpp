// Fuzz target of the inventory's save block reader: an item file of a few types is read
// from memory, an inventory with pack and world items is saved as the sound block, and the
// input is laid over that block at an offset its first two bytes pick (or read as a block
// of its own length). A refused block must leave the inventory as it was, byte for byte as
// it saves itself; an accepted one must save again without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "characters/items/InventorySystem.h"
#include "game/session/SaveStream.h"
#include "powerups/PowerupAllocation.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
const char* const kItems = R"(<inventory>
  <prefixes><enhancement groupname="a" displayname="Sturdy" enemy_level="1" description="+%d">
    <powerup><affecter attribute="defense_rating" level="2 4"/></powerup></enhancement></prefixes>
  <suffixes><enhancement displayname="of Fire" description="%d%%">
    <powerup><affecter attribute="resist_fire" level="0.1"/></powerup></enhancement></suffixes>
  <ItemNames><rare name="Dawn"/></ItemNames>
  <tr_item displayname="Hoard"><enhancement enemy_level="1"><powerup><affecter attribute="defense_rating" level="1"/></powerup></enhancement></tr_item>
  <item name="HEALTH_ITEM" type="potion"/><item name="ENERGY_ITEM" type="potion"/>
  <item name="VORKAN_PIP" type="item"/><item name="KEY1" type="item"/><item name="MONEY" type="money"/>
  <item name="VEST" type="equipment" class="a" enemy_level="0" cost="100"/>
</inventory>)";

std::vector<uint8_t> Save()
{
    std::vector<uint8_t> bytes(SInventorySaveBlock::kBytes);
    CSaveGameStream stream;
    stream.BeginWrite(bytes.data(), int32_t(bytes.size()));
    GetInventorySystem().SaveState(stream);
    return bytes;
}

void Prepare()
{
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    GetPowerupAllocation().RegisterPowerupClasses();
    std::vector<char> bytes;
    std::string error;
    if (!xmlbc::CompileXml(kItems, std::strlen(kItems), bytes, error)) std::abort();
    CInventorySystem& inventory = GetInventorySystem();
    if (!inventory.LoadItemDocument(bytes.data(), int32_t(bytes.size()))) std::abort();
}

// The inventory the sound block is saved from, made afresh before every input.
std::vector<uint8_t> MakeSound()
{
    CInventorySystem& inventory = GetInventorySystem();
    inventory.ResetForNewGame();
    inventory.SetMoney(1, 500);
    SItemHandle vest = inventory.CreateInstance(inventory.FindItemType("VEST"), 5, 1, 1, 0, 0);
    inventory.AddToInventory(vest, 1, kOwnerPack);
    SItemHandle lying = inventory.CreateInstance(inventory.FindItemType("VEST"), 5, 0, 1, 0, 0);
    int32_t slot;
    inventory.PlaceInWorld(lying, slot);
    inventory.PlaceInWorld(inventory.GetHealthTemplate(), slot);
    return Save();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    std::vector<uint8_t> work = MakeSound();
    if (size > 2 && (data[0] & 1u))
    {
        const size_t at = (size_t(data[0] >> 1) << 8 | data[1]) % work.size();
        const size_t n = size - 2 < work.size() - at ? size - 2 : work.size() - at;
        std::memcpy(work.data() + at, data + 2, n);
    }
    else
        work.assign(data, data + size);
    const std::vector<uint8_t> before = Save();
    CSaveGameStream stream;
    stream.BeginRead(work.data(), int32_t(work.size()));
    stream.SetExtendedFormat(size > 0 && (data[size - 1] & 1u));
    if (!GetInventorySystem().LoadState(stream) && Save() != before) std::abort();
    Save();
    return 0;
}
