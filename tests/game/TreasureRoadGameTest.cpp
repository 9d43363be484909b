// The keeper's chest (treasure.txt) played in the program from the start screen as
// `--input` plays it: the chest's last drop is gear rolled from the item file's treasures,
// named for its hoard, which the hero who takes it up wears.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
#include "characters/items/ItemInstance.h"
#include "entities/World.h"
#include "entities/kinds/InventoryEnt.h"
#include "entities/kinds/TreasureEnt.h"

namespace
{
std::string NameOf(IItemInstance* item)
{
    char name[128] = "";
    if (item) item->FormatName(name, int32_t(sizeof(name)));
    return name;
}

class TreasureRoadGameTest : public StartingGameTest
{
  protected:
    void Look()
    {
        if (PlayingZone() != "demo_zone") return;
        IWorld* world = GetWorld();
        CActor* hero = GetActor(GetPlayerActor(0));
        if (!world || !hero) return;
        if (const CEntity* chest = world->FindEntityByName("demo_chest"))
            m_bOpened = m_bOpened || static_cast<const CTreasureEntity*>(chest)->IsOpened();

        // A pickup holding a treasure's gear (an item that keeps its treasure's index).
        for (int32_t i = 0; i < CWorld::kSlots; ++i)
        {
            CEntity* e = world->GetEntityByIndex(i);
            if (!e || std::strcmp(e->GetTypeName(), "inventoryent") != 0) continue;
            IItemInstance* item = static_cast<CInventoryEntity*>(e)->GetItem().Get();
            if (!item || item->GetSlotIndex() < 0) continue;
            m_dropped = NameOf(item);
            m_treasure = item->GetSlotIndex();
            m_bDroppedBeforeOpen = m_bDroppedBeforeOpen || !m_bOpened;
        }

        // What the hero wears of it.
        SCharacterRecord* record = GetCharacterRecordOf(hero);
        for (int32_t category = 0; record && record->m_pStats && category < 3; ++category)
        {
            IItemInstance* item = record->m_pStats->FindEquippedByCategory(category).Get();
            if (item && item->GetSlotIndex() >= 0) m_worn = NameOf(item);
        }
    }

    bool m_bOpened = false, m_bDroppedBeforeOpen = false;
    std::string m_dropped, m_worn;
    int32_t m_treasure = -1;
};
} // namespace

TEST_F(TreasureRoadGameTest, TheChestsLastDropIsHoardGearThatItsFinderWears)
{
    ASSERT_TRUE(PlayWholeRoad(*this, "treasure.txt", [&](uint32_t) { Look(); }));

    ASSERT_TRUE(m_bOpened) << "the hero never opened the chest";
    ASSERT_FALSE(m_dropped.empty()) << "the chest dropped no treasure gear";
    EXPECT_FALSE(m_bDroppedBeforeOpen);
    // The gear bears its treasure's name ahead of its rare class name.
    const CTreasureChestItem* treasure = GetInventorySystem().GetTreasureItem(m_treasure);
    ASSERT_NE(treasure, nullptr);
    const std::string hoard = treasure->GetDisplayName().c_str();
    EXPECT_EQ(m_dropped.rfind(hoard + " ", 0), 0u) << m_dropped;
    EXPECT_GT(m_dropped.size(), hoard.size() + 1) << "no class name after the hoard's";
    // Taken up, it is worn by the hero who found it.
    EXPECT_EQ(m_worn, m_dropped);
}
