// The inventory: rounding of prices, stacks up to capacity, the world table, item sounds,
// a new game's potions, and the pack's room for items the save block keeps.
#include <string>
#include <vector>

#include "Engine/Sound/SoundSystem.h"
#include "app/Client.h"
#include "characters_items/ItemsFixture.h"
#include "core/Clock.h"

namespace
{
class CSoundCount final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char*, int32_t, int32_t) override { return 7; }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override { ++m_iPlayed; }
    int32_t m_iPlayed = 0;
};
} // namespace

TEST_F(ItemsTest, RoundUpTo25)
{
    const struct
    {
        int32_t m_iIn, m_iOut;
    } cases[] = {{1, 25}, {25, 25}, {26, 50}, {0, 0}, {240, 250}};
    for (const auto& c : cases)
        EXPECT_EQ(Inventory().RoundUpTo25(c.m_iIn), c.m_iOut) << c.m_iIn;
}

TEST_F(ItemsTest, ANewGameLeavesThreePotionsOfEachAndNoMoney)
{
    CInventorySystem& inventory = Inventory();
    inventory.SetMoney(2, 500);
    inventory.SetCountByName("HEALTH_ITEM", 9);
    inventory.ResetForNewGame();
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), 3);
    EXPECT_EQ(inventory.GetCountByName("ENERGY_ITEM"), 3);
    for (uint32_t p = 0; p < 4; ++p)
        EXPECT_EQ(inventory.GetMoney(p), 0u);
    EXPECT_EQ(inventory.GetMoney(7), 0u);
    EXPECT_TRUE(inventory.GetHealthTemplate().IsValid());
    // A potion already in the list only raises its stack, up to the capacity of 20.
    const SItemHandle health = inventory.GetHealthTemplate();
    EXPECT_TRUE(inventory.AddToInventory(health, 10, kOwnerPack));
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), 13);
    EXPECT_TRUE(inventory.AddToInventory(health, 10, kOwnerPack));
    EXPECT_EQ(inventory.GetCountByName("HEALTH_ITEM"), 20);
    int32_t inList = 0;
    for (SItemHandle at = inventory.GetInventoryHead(); at.IsValid(); at = at.Get()->GetNextRef())
        inList += at == health;
    EXPECT_EQ(inList, 1);
}

TEST_F(ItemsTest, TheWorldTableKeepsAnItemsSlotAndRefusesWhenFull)
{
    CInventorySystem& inventory = Inventory();
    const SItemHandle vest = Bare("VEST");
    int32_t slot = -1, again = -1;
    ASSERT_TRUE(inventory.PlaceInWorld(vest, slot));
    ASSERT_TRUE(inventory.PlaceInWorld(vest, again));
    EXPECT_EQ(again, slot);
    EXPECT_FALSE(inventory.IsWorldFull());
    std::vector<SItemHandle> items;
    while (inventory.CountFreeWorldSlots() > 0)
    {
        items.push_back(Bare("VEST"));
        int32_t s;
        ASSERT_TRUE(inventory.PlaceInWorld(items.back(), s));
    }
    EXPECT_TRUE(inventory.IsWorldFull());
    SItemHandle extra = Bare("VEST");
    int32_t s = -1;
    EXPECT_FALSE(inventory.PlaceInWorld(extra, s));
    // A destroyed item frees its slot for the next one.
    inventory.DestroyInstance(items.front());
    EXPECT_FALSE(inventory.IsWorldFull());
    EXPECT_TRUE(inventory.PlaceInWorld(extra, s));
    // Clearing the world destroys its items but keeps the shared templates when asked.
    const SItemHandle health = inventory.GetHealthTemplate();
    inventory.DestroyInstance(extra);
    ASSERT_TRUE(inventory.PlaceInWorld(health, s));
    inventory.ClearWorldItems(true);
    EXPECT_FALSE(vest.IsValid());
    SItemHandle kept;
    EXPECT_TRUE(inventory.GetWorldItem(s, kept));
    EXPECT_TRUE(kept == health);
    EXPECT_FALSE(inventory.GetWorldItem(150, kept));
}

TEST_F(ItemsTest, TwoSoundsOfOneIndexWithinATenthOfASecondPlayOnce)
{
    CSoundCount sound;
    SetSoundSystem(&sound);
    CInventorySystem& inventory = Inventory();
    inventory.ResetItemSounds();
    inventory.ResetSoundTimes();
    const SItemHandle coins = inventory.GetTemplateInstance(inventory.FindItemTypeIndex("MONEY"));
    const SItemHandle vest = Bare("VEST");
    const SVec3 at = {0.0f, 0.0f, 0.0f};
    // A fixed step makes the clock read the time it is set to.
    GetClock().SetFixedRate(30.0f);
    GetClock().SetTime(5.0f, true);
    EXPECT_TRUE(inventory.PlayItemSound(coins, 0, at, false));
    EXPECT_FALSE(inventory.PlayItemSound(coins, 0, at, false));
    EXPECT_TRUE(inventory.PlayItemSound(coins, 0, at, true));
    // Another index is independent: the pickup of money, the drop of armour.
    EXPECT_TRUE(inventory.PlayItemSound(coins, 1, at, false));
    EXPECT_TRUE(inventory.PlayItemSound(vest, 0, at, false));
    EXPECT_EQ(sound.m_iPlayed, 4);
    GetClock().SetTime(5.2f, true);
    EXPECT_TRUE(inventory.PlayItemSound(coins, 0, at, false));
    GetClock().ClearFixedRate();
    SetSoundSystem(nullptr);
}

TEST_F(ItemsTest, APackBeyondWhatTheSaveBlockKeepsTakesNoMoreEquipment)
{
    CInventorySystem& inventory = Inventory();
    for (int32_t i = 0; i < SInventorySaveBlock::kInventoryRecords - 1; ++i)
        ASSERT_TRUE(inventory.AddToInventory(Bare("VEST"), 1, kOwnerPack + 1));
    EXPECT_TRUE(inventory.HasRoomForSavedItem());
    ASSERT_TRUE(inventory.AddToInventory(Bare("VEST"), 1, kOwnerPack + 1));
    EXPECT_FALSE(inventory.HasRoomForSavedItem());
    EXPECT_EQ(inventory.CountPackClassItems(1), SInventorySaveBlock::kInventoryRecords);
    EXPECT_EQ(inventory.CountPackClassItems(0), 0);
}

TEST_F(ItemsTest, StackableTypesPastTheTemplateTableAreLeftOutAndReported)
{
    // Twenty stackable types fill the template table; the rest get none.
    std::string types;
    for (int32_t i = 0; i < CInventorySystem::kTemplates + 2; ++i)
        types += "<item name='T" + std::to_string(i) + "' type='item'/>";
    types += "<item name='M1' type='money'/><item name='M2' type='money'/>";
    ASSERT_TRUE(itemtest::LoadItems(types));
    CInventorySystem& inventory = Inventory();
    EXPECT_TRUE(inventory.GetTemplateInstance(inventory.FindItemTypeIndex("T19")).IsValid());
    EXPECT_FALSE(inventory.GetTemplateInstance(inventory.FindItemTypeIndex("T20")).IsValid());
    EXPECT_FALSE(inventory.GetTemplateInstance(inventory.FindItemTypeIndex("M1")).IsValid());
    // A reset does not go past the table either.
    inventory.ResetForNewGame();
    EXPECT_FALSE(inventory.GetTemplateInstance(inventory.FindItemTypeIndex("T21")).IsValid());
}

TEST_F(ItemsTest, PrecacheKeepsTheLoadingScreenAliveBetweenItsSteps)
{
    // The zone's loading step runs two keep-alive frames before each enhancement and each
    // item type, and each enhancement's powerup one more as it precaches; each
    // enhancement's use count comes back as it was.
    class CFrameCount final : public IClient
    {
      public:
        void RenderFrame(int) override { ++m_iFrames; }
        int32_t m_iFrames = 0;
    } client;
    std::vector<int32_t> uses;
    for (int32_t i = 0; i < Inventory().GetEnhancementCount(); ++i)
        uses.push_back(Inventory().GetEnhancementSlot(i)->GetUseCount());
    SetClient(&client);
    EXPECT_TRUE(Inventory().Precache());
    SetClient(nullptr);
    EXPECT_EQ(client.m_iFrames,
              3 * Inventory().GetEnhancementCount() + 2 * int32_t(Inventory().GetItemTypeCount()));
    for (int32_t i = 0; i < Inventory().GetEnhancementCount(); ++i)
        EXPECT_EQ(Inventory().GetEnhancementSlot(i)->GetUseCount(), uses[size_t(i)]) << i;
}
