// The inventory's save block: a round trip, shared templates in their world slots, money
// records over the money templates, the remap of older saves and refused blocks.
#include <cstring>
#include <vector>

#include "characters_items/ItemsFixture.h"
#include "core/Random.h"
#include "game/session/SaveStream.h"

namespace
{
// The buffer is exactly one block long, and the stream must report it used to the last byte, so a
// record left out or added shows up here.
std::vector<uint8_t> Save()
{
    std::vector<uint8_t> bytes(SInventorySaveBlock::kBytes);
    CSaveGameStream stream;
    stream.BeginWrite(bytes.data(), int32_t(bytes.size()));
    GetInventorySystem().SaveState(stream);
    EXPECT_EQ(stream.GetUsed(), SInventorySaveBlock::kBytes);
    return bytes;
}

// Gives LoadState's answer, false for a refused block. With extended false the stream is read as
// an older save, whose enhancement indices are remapped.
bool Restore(const std::vector<uint8_t>& bytes, bool extended = true)
{
    CSaveGameStream stream;
    stream.BeginRead(bytes.data(), int32_t(bytes.size()));
    stream.SetExtendedFormat(extended);
    return GetInventorySystem().LoadState(stream);
}

SItemHandle WorldItem(int32_t slot)
{
    SItemHandle h;
    GetInventorySystem().GetWorldItem(slot, h);
    return h;
}
} // namespace

TEST_F(ItemsTest, ASaveRoundTripsTheInventoryMoneyAndWorldSlots)
{
    CInventorySystem& inventory = Inventory();
    Seed(5);
    inventory.SetMoney(0, 1234);
    inventory.SetMoney(3, 7);
    inventory.SetCountByName("KEY1", 2);
    inventory.SetCountByName("HEALTH_ITEM", 11);
    SItemHandle rolled = inventory.CreateInstance(inventory.FindItemType("VEST"), 5, 1, 1, 0, 0);
    // The owner value kOwnerPack + 2 puts the vest in the pack of class 2; the count and the
    // search after the load go by it.
    ASSERT_TRUE(inventory.AddToInventory(rolled, 1, kOwnerPack + 2));
    SItemHandle lying = Bare("VEST");
    int32_t slot = -1, potionSlot = -1;
    ASSERT_TRUE(inventory.PlaceInWorld(lying, slot));
    ASSERT_TRUE(inventory.PlaceInWorld(inventory.GetEnergyTemplate(), potionSlot));
    char name[64];
    rolled.Get()->FormatName(name, int32_t(sizeof(name)));
    const int32_t price = rolled.Get()->GetCost(rolled);

    const std::vector<uint8_t> first = Save();
    // Emptying the inventory first makes sure that what is checked below comes from the block and
    // not from the state before it.
    inventory.ResetForNewGame();
    ASSERT_TRUE(Restore(first));
    EXPECT_EQ(inventory.GetMoney(0), 1234u);
    EXPECT_EQ(inventory.GetMoney(3), 7u);
    EXPECT_EQ(inventory.GetCountByName("KEY1"), 2);
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), 11);
    EXPECT_EQ(inventory.CountPackClassItems(2), 1);
    SItemHandle back;
    for (SItemHandle at = inventory.GetInventoryHead(); at.IsValid(); at = at.Get()->GetNextRef())
        if (at.Get()->GetByteField() == kOwnerPack + 2) back = at;
    ASSERT_TRUE(back.IsValid());
    char again[64];
    back.Get()->FormatName(again, int32_t(sizeof(again)));
    // The name and the price were taken before the save, so equal ones speak for the rolled
    // enhancements having come through with the type.
    EXPECT_STREQ(again, name);
    EXPECT_EQ(back.Get()->GetCost(back), price);
    // The world potion comes back as the shared template in its old slot.
    EXPECT_TRUE(WorldItem(potionSlot) == inventory.GetEnergyTemplate());
    ASSERT_TRUE(WorldItem(slot).IsValid());
    EXPECT_STREQ(WorldItem(slot).Get()->GetItemType()->GetName().c_str(), "VEST");
    // The same inventory writes the same 29,412 bytes.
    EXPECT_EQ(Save(), first);
}

TEST_F(ItemsTest, MoneyAndPotionRecordsTakeTheSharedTemplates)
{
    CInventorySystem& inventory = Inventory();
    // A block saved from the untouched inventory serves as the base, so that its leading bytes
    // match the loaded item file; only counts, slots and records are then overwritten.
    const std::vector<uint8_t> empty = Save();
    SInventorySaveBlock block;
    std::memcpy(block.m_au, empty.data(), empty.size());
    SItemSaveRecord money, health;
    money.m_au[4] = inventory.FindItemTypeIndex("COINS2");
    health.m_au[4] = inventory.FindItemTypeIndex("HEALTH_ITEM");
    block.WorldCount() = 4;
    for (int32_t i = 0; i < 3; ++i)
    {
        // Slot byte i belongs to world record i: the three coin records go to slots 10, 11 and 12.
        block.WorldSlot(i) = uint8_t(10 + i);
        block.SetRecord(SInventorySaveBlock::WorldRecordAt(i), money);
    }
    // A world health potion: the shared template, not a new instance, in its old slot.
    block.WorldSlot(3) = 40;
    block.SetRecord(SInventorySaveBlock::WorldRecordAt(3), health);
    std::vector<uint8_t> bytes(block.m_au, block.m_au + SInventorySaveBlock::kBytes);
    ASSERT_TRUE(Restore(bytes));
    const SItemHandle first = inventory.GetTemplateInstance(inventory.FindItemTypeIndex("MONEY"));
    const SItemHandle second = inventory.GetTemplateInstance(inventory.FindItemTypeIndex("COINS2"));
    // All three records name COINS2, yet the money templates are dealt out in turn: MONEY, COINS2,
    // then MONEY again.
    EXPECT_TRUE(WorldItem(10) == first);
    EXPECT_TRUE(WorldItem(11) == second);
    EXPECT_TRUE(WorldItem(12) == first);
    EXPECT_TRUE(WorldItem(40) == inventory.GetHealthTemplate());
}

TEST_F(ItemsTest, AnOlderSaveRemapsTheBaseEnhancements)
{
    CInventorySystem& inventory = Inventory();
    const std::vector<uint8_t> empty = Save();
    SInventorySaveBlock block;
    std::memcpy(block.m_au, empty.data(), empty.size());
    // The two arrays pair up by position: 42 stays, 43 and 117 move up by 5 to 48 and 122, and 118
    // moves up by 40 to 158. The values sit on either side of the two places where the shift
    // changes.
    const int32_t saved[] = {42, 43, 117, 118};
    const int32_t read[] = {42, 48, 122, 158};
    SItemSaveRecord record;
    record.m_au[4] = inventory.FindItemTypeIndex("VEST");
    record.m_au[8] = kOwnerPack;
    for (int32_t i = 0; i < 4; ++i)
    {
        const float roll = 0.25f;
        // An entry takes 8 bytes from byte 28 on, a 4-byte index and then a 4-byte float, so the
        // four entries start at 28, 36, 44 and 52.
        std::memcpy(record.m_au + 28 + 8 * i, &saved[i], 4);
        std::memcpy(record.m_au + 32 + 8 * i, &roll, 4);
    }
    block.InventoryCount() = 1;
    block.SetRecord(SInventorySaveBlock::InventoryRecordAt(0), record);
    std::vector<uint8_t> bytes(block.m_au, block.m_au + SInventorySaveBlock::kBytes);
    ASSERT_TRUE(Restore(bytes, false));
    SItemHandle vest;
    for (SItemHandle at = inventory.GetInventoryHead(); at.IsValid(); at = at.Get()->GetNextRef())
        if (at.Get()->GetByteField() == kOwnerPack) vest = at;
    ASSERT_TRUE(vest.IsValid());
    // The chain keeps its first element first, the later ones newest first.
    std::vector<int32_t> indices;
    for (TEnhancementRef at = vest.Get()->GetEnhancementB(); at.IsValid(); at = *at.Get()->GetNext())
        indices.push_back(at.Get()->GetIndex());
    // Each later element goes in right behind the first: 42, then 42 48, then 42 122 48, then 42
    // 158 122 48.
    EXPECT_EQ(indices, (std::vector<int32_t>{read[0], read[3], read[2], read[1]}));
}

TEST_F(ItemsTest, ABlockOfAnotherItemFileOrPastItsTablesChangesNothing)
{
    CInventorySystem& inventory = Inventory();
    inventory.SetMoney(1, 99);
    SItemHandle lying = Bare("VEST");
    int32_t slot = -1;
    ASSERT_TRUE(inventory.PlaceInWorld(lying, slot));
    const std::vector<uint8_t> good = Save();
    // Each case spoils one byte: the leading one, where the cast wraps 255 to 0 so that the value
    // always differs, or one of the two counts.
    struct SCase
    {
        int32_t m_iAt;
        uint8_t m_uValue;
    } cases[] = {{0, uint8_t(good[0] + 1)}, {SInventorySaveBlock::kInventoryCountAt, 233},
                 {SInventorySaveBlock::kWorldCountAt, 151}};
    for (const SCase& c : cases)
    {
        std::vector<uint8_t> bad = good;
        bad[size_t(c.m_iAt)] = c.m_uValue;
        // The block holds 99, so a load that set the money before it refused would show 99 here in
        // place of 5.
        inventory.SetMoney(1, 5);
        EXPECT_FALSE(Restore(bad)) << c.m_iAt;
        EXPECT_EQ(inventory.GetMoney(1), 5u);
        // The handle must outlive the refusal, so the block has to be checked before any instance
        // is freed.
        EXPECT_TRUE(lying.IsValid());
        EXPECT_TRUE(WorldItem(slot) == lying);
    }
    // A short stream is refused too.
    std::vector<uint8_t> shortBlock(good.begin(), good.begin() + 100);
    EXPECT_FALSE(Restore(shortBlock));
    EXPECT_TRUE(lying.IsValid());
}
