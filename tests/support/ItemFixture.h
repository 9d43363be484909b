// Item files for tests: the XML of an "inventory" document is compiled in memory and
// read by the inventory system in place of "data/items.xmlb".
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/items/InventorySystem.h"
#include "xmlbc/XmlbCompiler.h"

namespace itemtest
{
// Reads the inventory body (the children of the root); false when the load failed.
inline bool LoadItems(const std::string& body)
{
    const std::string xml = "<inventory>" + body + "</inventory>";
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    CInventorySystem& inventory = GetInventorySystem();
    const bool ok = inventory.LoadItemDocument(bytes.data(), int32_t(bytes.size()));
    inventory.ResetForNewGame();
    return ok;
}

// The drops' types: two potions, money, the pip and gear that every level may drop.
inline const char* LootItems()
{
    return R"(<item name="HEALTH_ITEM" displayname="Red" type="potion"/>
              <item name="ENERGY_ITEM" displayname="Blue" type="potion"/>
              <item name="MONEY" displayname="Coins" type="money"/>
              <item name="VORKAN_PIP" displayname="Pip" type="item"/>
              <item name="GEAR" displayname="Gear" type="equipment" class="armor" enemy_level="0" cost="100"/>)";
}
} // namespace itemtest
