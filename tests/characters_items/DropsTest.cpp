// Drops: money when nothing else can drop, the rare draw below level 10, uniques once,
// the level window of a type, money templates, and item rarities with money-only clear.
#include <string>

#include "characters_items/ItemsFixture.h"
#include "core/Random.h"
#include "simulator/Simulator.h"
#include "support/ItemFixture.h"

TEST_F(ItemsTest, WithoutTypesAnItemDropBecomesMoneyAndWithoutMoneyNothing)
{
    // The first table holds money and nothing that can drop as gear, so the pick finds no type and
    // the drop falls back to the money template. The second table holds a vest but no money, which
    // takes that fallback away.
    CInventorySystem& inventory = Inventory();
    ASSERT_TRUE(itemtest::LoadItems("<item name='MONEY' type='money'/>"));
    SItemHandle out;
    EXPECT_EQ(inventory.PickItemType(20, kRarityCommon, 3), CInventorySystem::kNoType);
    inventory.GenerateDrop(out, 20, false, false, kRarityCommon, 3, false, nullptr);
    EXPECT_TRUE(inventory.IsMoneyTemplate(out));
    ASSERT_TRUE(itemtest::LoadItems("<item name='VEST' type='equipment' class='a' enemy_level='0'/>"));
    // The handle still carries the money template of the previous table; it has to be invalid
    // after the call, not merely left as it was.
    inventory.PickMoneyDrop(out, false);
    EXPECT_FALSE(out.IsValid());
    inventory.GenerateDrop(out, 20, false, false, kRarityMoney, 3, false, nullptr);
    EXPECT_FALSE(out.IsValid());
}

TEST_F(ItemsTest, ItemRaritiesDropItemsUnlessOnlyMoneyIsAsked)
{
    CInventorySystem& inventory = Inventory();
    // Twenty seeds repeat the three draws, so the result does not hang on one lucky sequence.
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        Seed(seed);
        SItemHandle out;
        inventory.GenerateDrop(out, 20, false, false, kRarityCommon, 3, false, nullptr);
        ASSERT_TRUE(out.IsValid());
        EXPECT_EQ(out.Get()->GetItemType()->GetKind(), kItemKindEquipment);
        // The equipment is an instance of its own and is destroyed before the handle is
        // overwritten. The money and potion drops below are shared templates, so the loop leaves
        // them alone.
        inventory.DestroyInstance(out);
        // The rarity is the same as in the first draw; the flag for money alone turns the result
        // from gear into money.
        inventory.GenerateDrop(out, 20, false, false, kRarityCommon, 3, true, nullptr);
        EXPECT_TRUE(inventory.IsMoneyTemplate(out));
        inventory.GenerateDrop(out, 20, false, false, kRarityPotion, 3, false, nullptr);
        EXPECT_TRUE(inventory.IsHealthTemplate(out) || inventory.IsEnergyTemplate(out));
    }
}

TEST_F(ItemsTest, ARareDrawBelowLevel10IsEnhanced)
{
    CInventorySystem& inventory = Inventory();
    int32_t prefixOnly = 0, suffixOnly = 0, both = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        Seed(seed);
        SItemHandle out;
        // Level 9 is the last one below the limit of 10, where a rare draw gives an enhanced item
        // without a rare name.
        inventory.GenerateDrop(out, 9, false, false, kRarityRare, 3, false, nullptr);
        ASSERT_TRUE(out.IsValid());
        IItemInstance* item = out.Get();
        EXPECT_FALSE(item->HasRareName());
        const bool a = item->GetEnhancementA().IsValid(), c = item->GetEnhancementC().IsValid();
        EXPECT_TRUE(a || c) << seed;
        // Each condition adds 0 or 1, and a drop with at least one affix raises exactly one of the
        // three counters.
        prefixOnly += a && !c;
        suffixOnly += c && !a;
        both += a && c;
        inventory.DestroyInstance(out);
    }
    // The 60/40 roll: 40 % only a prefix, 40 % only a suffix, 20 % both.
    EXPECT_GT(prefixOnly, 50);
    // Of 200 draws about 80, 80 and 40 are expected, so the bounds of 50, 50 and 15 to 70 leave
    // room for chance.
    EXPECT_GT(suffixOnly, 50);
    EXPECT_GT(both, 15);
    EXPECT_LT(both, 70);
}

TEST_F(ItemsTest, AUniqueDropsOnceUntilItsTypeIsReset)
{
    CInventorySystem& inventory = Inventory();
    const uint8_t crest = inventory.FindItemTypeIndex("CREST");
    // Picking a type does not use the unique up: the drop after this pick still gets it. After
    // that drop the same pick finds nothing.
    EXPECT_EQ(inventory.PickItemType(12, kRarityUnique, 3), crest);
    SItemHandle out;
    inventory.GenerateDrop(out, 12, false, false, kRarityUnique, 3, false, nullptr);
    ASSERT_TRUE(out.IsValid());
    EXPECT_TRUE(out.Get()->IsUnique());
    EXPECT_EQ(inventory.PickItemType(12, kRarityUnique, 3), CInventorySystem::kNoType);
    // Any other draw never gives the unique.
    EXPECT_NE(inventory.PickItemType(12, kRarityCommon, 3), crest);
    inventory.ResetForNewGame();
    EXPECT_EQ(inventory.PickItemType(12, kRarityUnique, 3), crest);
}

TEST_F(ItemsTest, ATypeDropsWithinTwentyLevelsOfItsOwnUnlessLegendary)
{
    CInventorySystem& inventory = Inventory();
    ASSERT_TRUE(itemtest::LoadItems("<item name='PLAIN' type='equipment' class='a' enemy_level='10' quality='standard'/>"));
    // With a single type in the table a pick can give index 0 or no type, so no seed is needed.
    // Its level 10 opens the window 10 to 30, both ends included; 9 and 31 fall just outside.
    EXPECT_EQ(inventory.PickItemType(9, kRarityCommon, 3), CInventorySystem::kNoType);
    EXPECT_EQ(inventory.PickItemType(10, kRarityCommon, 3), 0);
    EXPECT_EQ(inventory.PickItemType(30, kRarityCommon, 3), 0);
    EXPECT_EQ(inventory.PickItemType(31, kRarityCommon, 3), CInventorySystem::kNoType);
    ASSERT_TRUE(itemtest::LoadItems("<item name='MYTH' type='equipment' class='a' enemy_level='10' quality='legend'/>"));
    // Level 99 is 89 above the type's own, far past the window that closed at 30 for the standard
    // item.
    EXPECT_EQ(inventory.PickItemType(99, kRarityCommon, 3), 0);
}

TEST_F(ItemsTest, TreasureDropsRollTiersFromTheTreasureItem)
{
    Load("<item name='RELIC' type='equipment' class='a' enemy_level='1' quality='legend'/>");
    CInventorySystem& inventory = Inventory();
    // One flag for each roll: twice the roll plus 0.5, cut to an integer, turns 0, 0.5 and 1 into
    // the indices 0, 1 and 2. The flags gather over all seeds, since one drop need not show all
    // three.
    bool tiers[3] = {};
    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        Seed(seed);
        SItemHandle out;
        inventory.GenerateTreasureDrop(out, 40, nullptr);
        ASSERT_TRUE(out.IsValid());
        EXPECT_EQ(out.Get()->GetSlotIndex(), 0);
        // Level 40 against the enhancement's 2: four tiers, rolls 0, 0.5 and 1.
        for (TEnhancementRef at = out.Get()->GetEnhancementB(); at.IsValid(); at = *at.Get()->GetNext())
            tiers[int32_t(at.Get()->GetRoll() * 2.0f + 0.5f)] = true;
        inventory.DestroyInstance(out);
    }
    EXPECT_TRUE(tiers[0] && tiers[1] && tiers[2]);
}

TEST_F(ItemsTest, DuringASimulatorCourseARandomDrawGivesNoGear)
{
    CInventorySystem& inventory = Inventory();
    // Both runs go through the same 400 seeds, so the active course is the one difference between
    // them.
    const auto gear = [&](bool course)
    {
        if (course) GetSimulator().ActivateCourseForTest(0, nullptr);
        int32_t equipment = 0;
        for (uint32_t seed = 1; seed <= 400; ++seed)
        {
            Seed(seed);
            SItemHandle out;
            inventory.GenerateDrop(out, 20, false, false, kRarityRandom, 3, false, nullptr);
            // Empty drops and shared templates are skipped before the count, which also keeps the
            // templates from being destroyed below.
            if (!out.IsValid() || inventory.IsMoneyTemplate(out) || inventory.IsHealthTemplate(out) ||
                inventory.IsEnergyTemplate(out))
                continue;
            ++equipment;
            inventory.DestroyInstance(out);
        }
        // Each run ends without a course, so neither the other run nor a later test inherits it.
        GetSimulator().DeactivateForTest();
        return equipment;
    };
    // The run without a course must give some gear, or the zero of the second run would prove
    // nothing.
    EXPECT_GT(gear(false), 0);
    EXPECT_EQ(gear(true), 0);
}
