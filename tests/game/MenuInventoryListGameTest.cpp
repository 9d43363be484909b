// The menu inventory list on the demo items in a new game: owners and chain order, the
// sort by class and cost, the best wearable item, wearers and the rows a list gets, sell
// prices, and the automatic equipping that picks the dearest item the hero may wear.
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/StatsData.h"
#include "characters/items/InventoryItem.h"
#include "characters/items/InventorySystem.h"
#include "characters/items/ItemInstance.h"
#include "game/GameFixture.h"
#include "game/session/GameObject.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuInventoryList.h"

namespace
{
SCharacterRecord* FirstHeroRecord()
{
    uint32_t handles[CGame::kPlayers] = {};
    if (GetGameObject().GetHeroes(handles, 0) < 1) return nullptr;
    return GetCharacterRecordOf(GetActor(handles[0]));
}

SItemHandle Make(const char* type, uint8_t owner, int32_t level = 1)
{
    CInventorySystem& inventory = GetInventorySystem();
    SItemHandle item = inventory.CreateInstance(inventory.FindItemType(type), level, 0, 0, -1, -1);
    EXPECT_TRUE(inventory.AddToInventory(item, 1, owner)) << type;
    return item;
}

// The equipment of an owner in the inventory chain's order.
std::vector<SItemHandle> Chain(uint8_t owner)
{
    std::vector<SItemHandle> items;
    for (SItemHandle at = GetInventorySystem().GetInventoryHead(); at.IsValid(); at = at.Get()->GetNextRef())
        if (at.Get()->GetByteField() == owner && at.Get()->GetItemType()->GetKind() == 2) items.push_back(at);
    return items;
}

// The hero's level as requirements read it (heroes take the team's level).
void SetHeroLevel(SCharacterRecord* hero, uint8_t level)
{
    hero->m_attributes.SetLevel(level);
    hero->m_pStats->SetTeamLevel(level);
}

int32_t CountOwned(uint8_t owner)
{
    int32_t n = 0;
    for (SItemHandle at = GetInventorySystem().GetInventoryHead(); at.IsValid(); at = at.Get()->GetNextRef())
        if (at.Get()->GetByteField() == owner && at.Get()->GetItemType()->GetKind() == 2) ++n;
    return n;
}
} // namespace

TEST_F(GameTest, MenuInventoryListSortsFindsTheBestAndEquipsTheDearest)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    SCharacterRecord* hero = FirstHeroRecord();
    ASSERT_TRUE(hero && hero->m_pStats);
    const uint8_t player = uint8_t(kOwnerPack + hero->GetControllingPlayer(true));
    const int32_t sharedBefore = CountOwned(1);
    const int32_t packBefore = CountOwned(player);

    const SItemHandle sharedBoots = Make("GEAR_BOOTS", 1);
    const SItemHandle vest = Make("GEAR_VEST", player);
    const SItemHandle crest = Make("GEAR_CREST", player);
    Make("GEAR_BOOTS", player);

    // Owner 1 first, then the player's items, each group in chain order.
    ClearMenuInventoryList();
    BuildMenuInventoryList(1, -1);
    BuildMenuInventoryList(player, -1);
    ASSERT_EQ(GetMenuInventoryList().iCount, sharedBefore + packBefore + 4);
    std::vector<SItemHandle> expected = Chain(1);
    for (const SItemHandle& item : Chain(player))
        expected.push_back(item);
    ASSERT_EQ(expected.size(), size_t(GetMenuInventoryList().iCount));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(InventoryRefEquals(GetMenuInventoryEntry(int32_t(i)).m_item, expected[i])) << i;
    // Only the shared owner's items can have a wearer.
    for (int32_t i = sharedBefore + 1; i < GetMenuInventoryList().iCount; ++i)
        EXPECT_EQ(GetMenuInventoryEntry(i).m_pWearer, nullptr);

    // Sort mode 1: classes rise, the dearest of each class first.
    ClearMenuInventoryList();
    BuildMenuInventoryList(player, 1);
    const uint32_t armor = vest.Get()->GetItemType()->GetClass();
    int32_t lastClass = -1, lastCost = 1 << 30;
    for (int32_t i = 0; i < GetMenuInventoryList().iCount; ++i)
    {
        const SMenuInventoryEntry& entry = GetMenuInventoryEntry(i);
        const int32_t cls = int32_t(entry.m_item.Get()->GetItemType()->GetClass());
        const int32_t cost = GetMenuInventoryEntryCost(entry);
        if (cls != lastClass) lastCost = 1 << 30;
        EXPECT_GE(cls, lastClass);
        EXPECT_LE(cost, lastCost);
        lastClass = cls;
        lastCost = cost;
    }
    // The instances' costs: the padded vest is dearer than the crest, which needs level 3.
    const int32_t vestCost = GetMenuInventoryEntryCost(FindMenuInventoryEntry(vest));
    const int32_t crestCost = GetMenuInventoryEntryCost(FindMenuInventoryEntry(crest));
    ASSERT_GT(vestCost, crestCost);
    const uint8_t level = hero->m_pStats->GetTeamLevel();
    SetHeroLevel(hero, 1);
    EXPECT_TRUE(InventoryRefEquals(FindBestMenuInventoryEntry(hero, armor), vest));
    EXPECT_FALSE(FindBestMenuInventoryEntry(hero, 77).IsValid());
    // Rows: a first-level hero sees the crest's row disabled; without a hero every row is
    // enabled. Prices: the vest 240 sells for 25, the unique crest 900 for 200.
    SetHeroLevel(hero, 1);
    CMenuItemList rows;
    FillMenuInventoryList(&rows, 0, hero, armor, true);
    int32_t armorEntries = 0;
    for (int32_t i = 0; i < GetMenuInventoryList().iCount; ++i)
        armorEntries += GetMenuInventoryEntry(i).m_item.Get()->GetItemType()->GetClass() == armor ? 1 : 0;
    ASSERT_EQ(rows.GetCount(), armorEntries);
    const int32_t crestRow = rows.FindRowByText("Warden's Crest", true);
    ASSERT_GE(crestRow, 0);
    EXPECT_FALSE(rows.IsRowEnabled(crestRow));
    EXPECT_EQ(rows.GetRowIcon(crestRow, 0), int32_t(armor * 3 - 3));
    FillMenuInventoryList(&rows, 0, nullptr, armor, true);
    for (int32_t i = 0; i < rows.GetCount(); ++i)
        EXPECT_TRUE(rows.IsRowEnabled(i));
    EXPECT_EQ(GetMenuInventorySellPrice(FindMenuInventoryEntry(vest)),
              MenuInventoryPriceForCost(GetMenuInventoryEntryCost(FindMenuInventoryEntry(vest)), false));
    EXPECT_EQ(GetMenuInventorySellPrice(FindMenuInventoryEntry(crest)),
              MenuInventoryPriceForCost(GetMenuInventoryEntryCost(FindMenuInventoryEntry(crest)), true));
    EXPECT_EQ(GetMenuInventorySellPrice(GetMenuInventoryEntry(-1)), 0);
    struct
    {
        int32_t m_iCost;
        bool m_bUnique;
        int32_t m_iPrice;
    } const kPrices[] = {{999, false, 100}, {999, true, 200}, {250, false, 25}, {0, false, 0}};
    for (const auto& c : kPrices)
        EXPECT_EQ(MenuInventoryPriceForCost(c.m_iCost, c.m_bUnique), c.m_iPrice) << c.m_iCost;

    // Shared items worn by the hero carry the marker and no second icon with show-all 0;
    // worn by another member they are left out.
    ASSERT_TRUE(hero->m_pStats->EquipItem(sharedBoots));
    ClearMenuInventoryList();
    BuildMenuInventoryList(1, -1);
    EXPECT_EQ(FindMenuInventoryEntry(sharedBoots).m_pWearer, hero);
    SCharacterRecord other;
    FillMenuInventoryList(&rows, 0, &other, kAnyItemClass, true);
    EXPECT_EQ(rows.FindRowByText("Road Boots", true), -1);
    FillMenuInventoryList(&rows, 0, hero, kAnyItemClass, true);
    bool marked = false;
    for (int32_t i = 0; i < rows.GetCount(); ++i)
        if (std::strncmp(rows.GetRowText(i), "Road Boots\t~88", 14) == 0)
        {
            marked = true;
            EXPECT_EQ(rows.GetRowIcon2(i, 0), -1);
        }
    EXPECT_TRUE(marked);
    hero->m_pStats->UnequipItem(sharedBoots, 0);

    // The automatic equipping puts on the dearest armour the hero may wear, though the
    // chain lists the crest first.
    SetHeroLevel(hero, 3);
    const std::vector<SItemHandle> chain = Chain(player);
    size_t crestAt = 0, vestAt = 0;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        if (InventoryRefEquals(chain[i], crest)) crestAt = i;
        if (InventoryRefEquals(chain[i], vest)) vestAt = i;
    }
    EXPECT_LT(crestAt, vestAt);
    ASSERT_TRUE(Exec("runscript setAutoEquip(1)"));
    EXPECT_TRUE(InventoryRefEquals(hero->m_pStats->FindEquippedItem(vest), vest));
    EXPECT_FALSE(InventoryRefEquals(hero->m_pStats->FindEquippedItem(crest), crest));
    SetHeroLevel(hero, level);
    ClearMenuInventoryList();
}

// The inventory's two marked items, the hero's potion and the team's shared one, show their
// own icons and say whose they are; an empty entry matches neither, even while a marked
// reference is null.
TEST_F(GameTest, MenuInventoryMarkedItemsShowTheirIconAndOwner)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    CInventorySystem& inventory = GetInventorySystem();
    ASSERT_TRUE(inventory.GetHealthTemplate().IsValid());
    ASSERT_TRUE(inventory.GetEnergyTemplate().IsValid());
    struct
    {
        SItemHandle m_item;
        uint32_t m_uIcon;
        const char* m_pText;
    } const kCases[] = {{inventory.GetHealthTemplate(), 9, "Carried by the hero"},
                        {inventory.GetEnergyTemplate(), 10, "Shared by the whole team"},
                        {SItemHandle{}, 0, ""}};
    for (const auto& c : kCases)
    {
        SMenuInventoryEntry entry;
        entry.m_item = c.m_item;
        EXPECT_EQ(GetMenuInventoryEntryIcon(entry), c.m_uIcon) << c.m_pText;
        char text[256] = "x";
        GetMenuInventoryEntryDescription(entry, text, int32_t(sizeof(text)), false, nullptr, nullptr);
        EXPECT_STREQ(text, c.m_pText);
    }
}
