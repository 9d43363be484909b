/*
 * Gives the item tests a freshly loaded item file, a powerup allocation with its classes
 * registered, and helpers for bare instances and repeatable rolls. SetUp registers the classes
 * before Load reads the file, and TearDown resets the inventory. The inventory and the allocation
 * are reached through global accessors, so what a test leaves in them can still be there for the
 * next one.
 */
#include "characters_items/ItemsFixture.h"

#include <string>

#include "core/Random.h"
#include "powerups/PowerupAllocation.h"
#include "support/ItemFixture.h"

namespace
{
// The text is a run of sibling elements without a root, so Load can append more elements to it.
// The enhancements count up from 0 in the order they stand, prefixes before suffixes: "Sturdy" is
// 0 and "of Tricks" is 7. One put in between them shifts the values that the header's enum relies
// on.
const char* const kFile = R"(
  <AffecterCostList>
    <affecter_entry affecter="resist_fire" min_value="10" max_value="20" min_cost="500" max_cost="1500" min_scale="1.2" max_scale="1.6"/>
    <affecter_entry affecter="no_such_attribute" min_value="3"/>
  </AffecterCostList>
  <prefixes>
    <enhancement groupname="armour" displayname="Sturdy" enemy_level="1" description="+%d armour">
      <powerup><affecter attribute="defense_rating" level="2"/></powerup></enhancement>
    <enhancement groupname="armour" displayname="Stalwart" enemy_level="8" description="+%d armour">
      <powerup><affecter attribute="defense_rating" level="5"/></powerup></enhancement>
    <enhancement displayname="Quick" enemy_level="1" description="%d%% faster">
      <powerup><affecter attribute="move" affect_type="scale" level="0.9"/></powerup></enhancement>
  </prefixes>
  <suffixes>
    <enhancement displayname="of Fire" description="%d fire"><powerup><affecter attribute="resist_fire" level="0.004"/></powerup></enhancement>
    <enhancement displayname="of Cold" description="%d cold"><powerup><affecter attribute="resist_fire" level="-0.004"/></powerup></enhancement>
    <enhancement displayname="of Might" min_cost="300" value_scale="1.3" description="%d might"><powerup><affecter attribute="move" affect_type="scale" level="1.25"/></powerup></enhancement>
    <enhancement displayname="of Talent" enemy_level="5"><powerup><affecter attribute="talent" level="1"/></powerup></enhancement>
    <enhancement displayname="of Tricks" description="%s%n %d"><powerup><affecter attribute="resist_fire" level="0.5"/></powerup></enhancement>
  </suffixes>
  <ItemNames><rare name="Dawn"/><rare name="Dusk"/></ItemNames>
  <ClassNames><RareClass class="1" name="Ward"/><RareClass class="1" name="Guard"/></ClassNames>
  <tr_item displayname="Hoard"><enhancement enemy_level="2"><powerup><affecter attribute="defense_rating" level="1 3"/></powerup></enhancement></tr_item>
  <item name="HEALTH_ITEM" displayname="Red" type="potion" capacity="20" cost="150"><enhancement><powerup><affecter attribute="health_regen" level="1"/></powerup></enhancement></item>
  <item name="ENERGY_ITEM" displayname="Blue" type="potion" capacity="20" cost="150"/>
  <item name="VORKAN_PIP" displayname="Pip" type="item"/>
  <item name="KEY1" displayname="Key" type="item" capacity="5"/>
  <item name="MONEY" displayname="Coins" type="money"/>
  <item name="COINS2" displayname="Gold" type="money"/>
  <item name="VEST" displayname="Vest" type="equipment" class="armor" cost="240" set="wardens" enemy_level="1"/>
  <item name="CREST" displayname="Crest" type="equipment" class="armor" cost="900" unique="true" enemy_level="5"/>
)";
} // namespace

void ItemsTest::SetUp()
{
    // A count other than 0 means an earlier test has registered the classes already, so they are
    // not registered twice.
    if (GetPowerupAllocation().GetPowerupClassCount() == 0) GetPowerupAllocation().RegisterPowerupClasses();
    Load();
}

void ItemsTest::TearDown()
{
    Inventory().ResetForNewGame();
}

void ItemsTest::Load(const char* extra)
{
    ASSERT_TRUE(itemtest::LoadItems(std::string(kFile) + extra));
}

SItemHandle ItemsTest::Bare(const char* type)
{
    SItemHandle h = Inventory().AllocInstance();
    if (IItemInstance* item = h.Get())
    {
        SItemSaveRecord record;
        // Element 4 of the record takes the type index; the rest of the record stays as
        // constructed.
        record.m_au[4] = Inventory().FindItemTypeIndex(type);
        item->ReadRecord(record, false);
    }
    return h;
}

void ItemsTest::Seed(uint32_t seed)
{
    // The 64-bit product cannot overflow, and the remainder plus 1 lies in 1 to 2147483646, so the
    // stream never gets a seed of 0: seed 0 gives 1 and seed 5 gives 387276930.
    SeedRandom(uint32_t(uint64_t(seed) * 2654435761u % 2147483646u) + 1u, true);
}
