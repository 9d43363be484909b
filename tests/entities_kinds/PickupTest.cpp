// Inventory pickups: the countdown of heroes standing near, the equipment limit, the
// receiver choice, money, the state block and the release of stored items.
#include <cstring>

#include "KindsTestSupport.h"
#include "characters/items/InventorySystem.h"
#include "core/Random.h"
#include "entities/EntityState.h"
#include "entities/World.h"
#include "entities/kinds/InventoryEnt.h"
#include "game/session/Loot.h"
#include "support/ItemFixture.h"
#include "ui/hud/Hud.h"

// Takes inventory pickups from spawning to hand-over, saving and removal. A pickup is made from an
// item type and a count, then either counts down in world time while a hero is near or is given a
// collector through Act. Items, money and the shared templates live in the global inventory
// system, so item types are loaded before each test and the system is reset after it. Results are
// read mostly from that system and the HUD, because a collected pickup leaves the world.
class Pickup : public KindsFixture
{
  protected:
    void SetUp() override
    {
        // The items first: making them reaches the game object, which the fixture then sets.
        itemtest::LoadItems(itemtest::LootItems());
        KindsFixture::SetUp();
    }
    void TearDown() override
    {
        // Pack items and money left over would count in the next test, for instance toward the
        // equipment limit.
        GetInventorySystem().ResetForNewGame();
        KindsFixture::TearDown();
    }
    // A type that does not exist still returns a pickup, one that is already waiting for removal,
    // so a non-null result does not prove that an item was made.
    CInventoryEntity* Item(const char* type, int32_t count = 1, SVec3 at = {0, 0, 0})
    {
        return Spawn<CInventoryEntity>("inventoryent", std::string("inventoryitem=\"") + type + "\" count=\"" +
                                                           std::to_string(count) + "\"",
                                       at);
    }
};

// The limit is exclusive: 119 counts and 120 does not. The hero also stands 300 units higher,
// which puts it about 323 units away in a straight line in the first row, so only the horizontal
// distance can be what is measured.
TEST_F(Pickup, HeroesNearerThan120UnitsCountTheMoneyDown)
{
    struct SCase
    {
        float m_fDistance;
        bool m_bCounts;
    };
    const SCase cases[] = {{119.0f, true}, {120.0f, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fDistance);
        CInventoryEntity* money = Item("MONEY", 40);
        ASSERT_NE(money, nullptr);
        SpawnHero(0, {c.m_fDistance, 0, 300});
        RunFor(2.0f);
        // After 2 seconds a running countdown must have lost more than 1 second, which leaves room
        // for the frame in which it starts. One that never ran must still be at its full value.
        if (c.m_bCounts)
            EXPECT_LT(money->GetCountdown(), CInventoryEntity::kCountdown - 1.0f);
        else
            EXPECT_FLOAT_EQ(money->GetCountdown(), CInventoryEntity::kCountdown);
        // The hero and the pickup of this row must be gone before the next, or the hero at 119
        // would start the countdown of the second pickup.
        GetWorld()->RemoveEntity(m_hints.m_auHeroes[0]);
        GetWorld()->RemoveEntity(money->GetHandle());
        RunFor(0.1f);
    }
}

TEST_F(Pickup, MoneyGoesToTheReceivingPlayerAfterTheCountdown)
{
    // The handle is kept instead of the pointer, because the pickup no longer exists when it is
    // checked at the end.
    const uint32_t handle = Item("MONEY", 40, {0, 0, 0})->GetHandle();
    SpawnHero(1, {50, 0, 0});
    GetInventorySystem().SetMoney(1, 7);
    // The hero frames' money tab of the collector's player counts the pick-up up.
    CHudFrames& frames = GetHud().GetFrames();
    frames.ResetState();
    // The pay-out falls between 14 and 16 seconds: the first check still finds the 7 set above,
    // the second finds 7 + 40 = 47.
    RunFor(14.0f);
    EXPECT_EQ(GetInventorySystem().GetMoney(1), 7);
    RunFor(2.0f);
    EXPECT_EQ(GetInventorySystem().GetMoney(1), 47);
    // The hero frames' tabs start at index 3 and follow the player number, so player 1 has tab 4.
    const SHudCounterTab& tab = frames.tabs[3 + 1];
    EXPECT_GT(tab.startTime, 0.0f);
    // Subtracting the start value leaves the amount picked up, 40, whatever money the player had
    // before.
    EXPECT_FLOAT_EQ(frames.GetTabValue(tab, nullptr, nullptr) - tab.startValue, 40.0f);
    EXPECT_GT(frames.tabs[2].startTime, 0.0f) << "the primary player's money tab counts too";
    EXPECT_FALSE(GetWorld()->IsValid(handle));
    EXPECT_EQ(GetInventorySystem().GetMoney(0), 0);
}

TEST_F(Pickup, EquipmentPastTheLimitIsRefused)
{
    CActor* hero = SpawnHero(0, {0, 0, 0});
    CInventorySystem& inventory = GetInventorySystem();
    // Puts n separate pieces of equipment into the pack of player 0. The owner code is kOwnerPack
    // plus the player number, so kOwnerPack alone means player 0.
    auto give = [&inventory](int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            SItemHandle gear;
            inventory.CreateItemOfType(gear, inventory.FindItemTypeIndex("GEAR"));
            inventory.AddToInventory(gear, 1, kOwnerPack);
        }
    };
    give(CInventoryEntity::kItemLimit);
    struct SCase
    {
        bool m_bKeepIfFull;
        int32_t m_iTexts;
    };
    // The second argument of Act decides how a full pack refuses: true refuses silently, false
    // adds one HUD message. The item stays with the pickup either way, so it can be tried again.
    for (const SCase c : {SCase{true, 0}, SCase{false, 1}})
    {
        SCOPED_TRACE(c.m_bKeepIfFull);
        CInventoryEntity* gear = Item("GEAR");
        const int32_t texts = GetHud().GetLastMessageId();
        EXPECT_FALSE(gear->Act(hero, c.m_bKeepIfFull, nullptr));
        EXPECT_EQ(GetHud().GetLastMessageId() - texts, c.m_iTexts);
        EXPECT_TRUE(gear->GetItem().IsValid()) << "a refused pick-up by a hero keeps its item";
    }
    // With one place free the next pick-up succeeds and brings the pack exactly to the limit, so
    // the limit itself is still an allowed count.
    inventory.RemoveItemsOfOwner(kOwnerPack, false);
    give(CInventoryEntity::kItemLimit - 1);
    EXPECT_TRUE(Item("GEAR")->Act(hero, false, nullptr));
    EXPECT_EQ(inventory.CountPackClassItems(0), CInventoryEntity::kItemLimit);
}

// The AI hero takes a draw but cannot receive. Of the player heroes, the first is taken when its
// draw is at most 1/1, and the second replaces it when its draw is at most 1/2, so each has an
// even chance.
TEST_F(Pickup, AnAiActivatorHandsThePickupToAPlayerHero)
{
    CActor* ai = SpawnHero(0, {0, 0, 0}, true);
    SpawnHero(1, {0, 0, 0});
    SpawnHero(2, {0, 0, 0});
    SeedRandom(12345, true);
    CInventoryEntity* potion = Item("HEALTH_ITEM", 3);
    SeedRandom(12345, true);
    // The stream's draws, one per living hero, decide between the two player heroes.
    RandomFloat(true);
    // The draw before this one belongs to the AI hero and is thrown away. Changing the number or
    // order of the draws in the choice breaks this prediction.
    const float r1 = RandomFloat(true);
    const float r2 = RandomFloat(true);
    ASSERT_LE(r1, 1.0f);
    const int32_t expected = r2 <= 0.5f ? 2 : 1;
    // Seeded once more, so that Act sees the same draws that were just read.
    SeedRandom(12345, true);
    ASSERT_TRUE(potion->Act(ai, false, nullptr));
    // Potions stack on their shared template, which the receiving player now holds.
    const SItemHandle health = GetInventorySystem().GetHealthTemplate();
    EXPECT_EQ(GetInventorySystem().GetCountByName("HEALTH_ITEM"), 3 + 3);
    // The owner byte names the receiver: kOwnerPack + 1 or kOwnerPack + 2.
    EXPECT_EQ(health.Get()->GetByteField(), kOwnerPack + expected);
}

TEST_F(Pickup, TheStateBlockKeepsSlotAndCountAndADamagedOneRemovesThePickup)
{
    CInventoryEntity* money = Item("MONEY", 300);
    const uint8_t slot = money->GetSlot();
    ASSERT_LT(slot, CInventorySystem::kWorldSlots);
    EntityStateRecord record = EntityStateRecord::Fresh();
    ASSERT_TRUE(money->SaveState(record));
    EXPECT_EQ(record.m_auBlock[0], slot);
    int16_t stored = 0;
    // The count sits at byte 1, right after the slot, so it is not aligned and has to be copied
    // out. 300 needs both bytes (0x012C); stored in one it would read 44.
    std::memcpy(&stored, record.m_auBlock + 1, 2);
    EXPECT_EQ(stored, 300);

    struct SCase
    {
        uint8_t m_uSlot;
        int16_t m_iCount;
        bool m_bKept;
    };
    // Only the first row repeats what was saved. Another slot number, or a count of zero or less,
    // must mark the loaded pickup for removal.
    const SCase cases[] = {{slot, 300, true}, {150, 300, false}, {200, 5, false}, {slot, 0, false}, {slot, -4, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(int(c.m_uSlot) * 100000 + c.m_iCount);
        // Each row starts from the saved record, so the damage of one row does not reach the next.
        EntityStateRecord copy = record;
        copy.m_auBlock[0] = c.m_uSlot;
        std::memcpy(copy.m_auBlock + 1, &c.m_iCount, 2);
        CInventoryEntity* loaded = Spawn<CInventoryEntity>("inventoryent", "");
        loaded->LoadState(copy);
        EXPECT_EQ(loaded->IsRemovePending(), !c.m_bKept);
        if (c.m_bKept)
        {
            EXPECT_EQ(loaded->GetSlot(), slot);
            EXPECT_EQ(loaded->GetCount(), 300);
            // The countdown is not resumed from the record: a loaded pickup starts it from the
            // full value.
            EXPECT_FLOAT_EQ(loaded->GetCountdown(), CInventoryEntity::kCountdown);
        }
    }
}

// The second argument of Clear says whether the stored item is released as well. With false the
// item lives on and the pickup can be saved again; with true its handle stops being valid.
TEST_F(Pickup, AClearedRecordGivesItsItemBack)
{
    CInventoryEntity* gear = Item("GEAR");
    const SItemHandle item = gear->GetItem();
    EntityStateRecord record = EntityStateRecord::Fresh();
    ASSERT_TRUE(gear->SaveState(record));
    EntityStateRecord::Clear(record, false);
    EXPECT_TRUE(item.IsValid());
    // Saved again because the first Clear emptied the record, which then no longer names an item
    // to release.
    ASSERT_TRUE(gear->SaveState(record));
    EntityStateRecord::Clear(record, true);
    EXPECT_FALSE(item.IsValid());
    // The shared money template is never given back with a record.
    CInventoryEntity* money = Item("MONEY", 10);
    const SItemHandle coins = money->GetItem();
    ASSERT_TRUE(money->SaveState(record));
    EntityStateRecord::Clear(record, true);
    EXPECT_TRUE(coins.IsValid());
}

TEST_F(Pickup, TheLootHostBindsItemsAndGlow)
{
    CInventorySystem& inventory = GetInventorySystem();
    // Spawned without keys, so it has no item until the loot host binds one to it.
    CInventoryEntity* pickup = Spawn<CInventoryEntity>("inventoryent", "");
    SItemHandle item;
    inventory.CreateItemOfType(item, inventory.FindItemTypeIndex("GEAR"));
    ASSERT_TRUE(GetLootHost().BindItem(pickup->GetHandle(), item, 2));
    GetLootHost().SetGlow(pickup->GetHandle(), 8);
    EXPECT_TRUE(pickup->GetItem() == item);
    EXPECT_EQ(pickup->GetCount(), 2);
    EXPECT_EQ(pickup->GetGlow(), 8);
    // The name in the colour of the item's category (36: plain equipment).
    EXPECT_STREQ(pickup->GetDescription().c_str(), "~36Gear");
    // No pickup binds nothing; an empty one goes.
    EXPECT_FALSE(GetLootHost().BindItem(0, item, 1));
    CInventoryEntity* empty = Spawn<CInventoryEntity>("inventoryent", "");
    const uint32_t emptyHandle = empty->GetHandle();
    GetLootHost().ActivateEmpty(emptyHandle);
    RunFor(0.1f);
    EXPECT_FALSE(GetWorld()->IsValid(emptyHandle));
}

// Spawning itself does not fail. The pickup exists without a slot and is marked for removal, which
// can be read here because the world has not run since.
TEST_F(Pickup, AnUnknownItemTypeRemovesThePickup)
{
    CInventoryEntity* pickup = Item("NO_SUCH_ITEM");
    EXPECT_EQ(pickup->GetSlot(), CInventoryEntity::kNoSlot);
    EXPECT_TRUE(pickup->IsRemovePending());
}

TEST_F(Pickup, AnItemThatActivatesOnPickupIsUsedByItsReceiver)
{
    // The extra type is appended to the usual loot items, so those stay in the loaded list beside
    // it.
    ASSERT_TRUE(itemtest::LoadItems(std::string(itemtest::LootItems()) +
                                    "<item name='BOON' type='potion' activateOnPickup='true' capacity='5'>"
                                    "<enhancement><powerup><affecter attribute='health_regen' level='1'/></powerup>"
                                    "</enhancement></item>"));
    CActor* hero = SpawnHero(0, {0, 0, 0});
    ASSERT_TRUE(Item("BOON", 2)->Act(hero, false, nullptr));
    // Two were picked up and one was used at once.
    EXPECT_EQ(GetInventorySystem().GetCountByName("BOON"), 1);
}
