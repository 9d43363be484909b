// The item file of the item tests: a cost row, prefixes (two in one group), suffixes of
// each kind of value, rare names and classes, a treasure item and types of every kind.
#pragma once
#include <gtest/gtest.h>

#include "characters/items/InventorySystem.h"
#include "support/ItemFixture.h"

// Enhancement indices of the fixture.
enum : int32_t
{
    kSturdy = 0,   // prefix, group "armour", level 1, defense +2 (additive)
    kStalwart = 1, // prefix, group "armour", level 8
    kQuick = 2,    // prefix, move x0.9 (multiplying)
    kOfFire = 3,   // suffix, resist_fire 0.004
    kOfCold = 4,   // suffix, resist_fire -0.004
    kOfMight = 5,  // suffix, fixed cost 300 and scale 1.3, move x1.25
    kOfTalent = 6, // suffix, talent, level 5
    kOfTricks = 7, // suffix whose description asks for more than its number
};

class ItemsTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the fixture file (with the extra XML after its types).
    static void Load(const char* extra = "");
    static CInventorySystem& Inventory() { return GetInventorySystem(); }
    // Seeds the synchronised stream, spread so that the first draws are not all near 0.
    static void Seed(uint32_t seed);
    // A new instance of the named type with no enhancements.
    static SItemHandle Bare(const char* type);
    static CItemInstance* Instance(const SItemHandle& h) { return static_cast<CItemInstance*>(h.Get()); }
};
