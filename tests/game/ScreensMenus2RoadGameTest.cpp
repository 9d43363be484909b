// The gear rack played in the program from the start screen as `--input` plays it
// (screens_menus2.txt), by the first player's pad: in the training room the results tab and
// back, which returns to the course list and keeps the room open; then the gear yard, where
// Tavi, who already wears the vest the party found by the demo zone's start, picks up the
// road boots, the warden's crest and a second padded vest in that order. Each pick-up lists
// the pack's gear dearest first (the boots, taken first, end up last) and she wears the
// first of the list; the course is won to its summary and the room comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "simulator/Simulator.h"
#include "ui/menus/MenuInventoryList.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuSparhall.h"

namespace
{
// Frames of the road's presses in the room.
constexpr uint32_t kResultsTab = 11260, kBack = 11320;

// One entry of the inventory list as it stood after a pick-up.
struct SListed
{
    std::string m_type;
    int32_t m_iCost = 0;
    bool m_bWorn = false; // Tavi wears this very instance
};

std::vector<SListed> Listed()
{
    const SCharacterRecord* tavi = GetCharacters().GetRecordByName("tavi", -1);
    std::vector<SListed> out;
    const SMenuInventoryList& list = GetMenuInventoryList();
    for (int32_t i = 0; i < list.iCount; ++i)
    {
        const SMenuInventoryEntry& entry = GetMenuInventoryEntry(i);
        const IItemInstance* item = entry.m_item.IsValid() ? entry.m_item.Get() : nullptr;
        SListed listed;
        listed.m_type = item && item->GetItemType() ? item->GetItemType()->GetName().c_str() : "?";
        listed.m_iCost = GetMenuInventoryEntryCost(entry);
        listed.m_bWorn = tavi && tavi->m_pStats && entry.m_item.IsValid() &&
                         tavi->m_pStats->FindEquippedItem(entry.m_item) == entry.m_item;
        out.push_back(listed);
    }
    return out;
}

std::string Types(const std::vector<SListed>& list)
{
    std::string out;
    for (const SListed& l : list)
        out += l.m_type + " ";
    return out;
}

class ScreensMenus2RoadGameTest : public StartingGameTest
{
};
} // namespace

TEST_F(ScreensMenus2RoadGameTest, EachPickUpListsThePackDearestFirstAndTheBestIsWorn)
{
    SCourseWatch course;
    int32_t modeOnTab = -1, modeAfterBack = -1;
    std::string menuAfterBack;
    std::vector<std::vector<SListed>> picks; // the list after each pick-up in the gear yard
    int32_t shown = 0;
    const auto look = [&](uint32_t frame)
    {
        const char* live = GetMenuMgr().GetLiveMenuName();
        course.Look(live);
        if (frame == kResultsTab + 30 || frame == kBack + 30)
        {
            const CMenuSparhall* room = GetLiveSparhall();
            (frame == kBack + 30 ? modeAfterBack : modeOnTab) = room ? room->GetMode() : -1;
            if (frame == kBack + 30) menuAfterBack = live;
        }
        if (PlayingZone() != "demo_sim_gear") return;
        const int32_t count = GetMenuInventoryList().iCount;
        if (count != shown)
        {
            shown = count;
            picks.push_back(Listed());
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_menus2.txt", look));

    // The results tab, then back: the list again, the room still open.
    EXPECT_EQ(modeOnTab, 1);
    EXPECT_EQ(modeAfterBack, 0);
    EXPECT_EQ(menuAfterBack, "sparhall");

    // Three pick-ups, each listing the whole pack: the boots beside the vest she wears, then
    // the crest, then the second vest.
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(Types(picks[0]), "GEAR_VEST GEAR_BOOTS ");
    EXPECT_EQ(Types(picks[1]), "GEAR_VEST GEAR_CREST GEAR_BOOTS ");
    EXPECT_EQ(Types(picks[2]), "GEAR_VEST GEAR_VEST GEAR_CREST GEAR_BOOTS ");
    for (const std::vector<SListed>& list : picks)
    {
        // Dearest first, and the first entry is the one worn, the only one.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_GE(list[i - 1].m_iCost, list[i].m_iCost) << Types(list) << i;
        ASSERT_FALSE(list.empty());
        EXPECT_TRUE(list[0].m_bWorn) << Types(list);
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_FALSE(list[i].m_bWorn) << Types(list) << i;
    }
    // The crest costs more than the boots picked up before it, the vest than both.
    EXPECT_GT(picks[1][1].m_iCost, picks[1][2].m_iCost);
    EXPECT_GT(picks[2][1].m_iCost, picks[2][2].m_iCost);

    course.ExpectWonAndLeftFor("gear_rack", "demo_sim_gear");
    EXPECT_EQ(std::string(GetMenuMgr().GetLiveMenuName()), "sparhall");
}
