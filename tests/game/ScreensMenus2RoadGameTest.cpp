#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/items/InventorySystem.h"
#include "entities/World.h"
#include "ui/menus/MenuInventoryList.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuSparhall.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class ScreensMenus2RoadGameTest : public StartingGameTest
{
};
} // namespace

TEST_F(ScreensMenus2RoadGameTest, Debug)
{
    Gap::Display::igInputScript script;
    uint32_t frames = 0;
    std::string why;
    ASSERT_TRUE(LoadRoad("screens_menus2.txt", script, frames, &why)) << why;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        ASSERT_TRUE(PlayRoadFrame(*this, script, frame));
        if (frame >= 11200 && frame < 11400 && frame % 10 == 0)
            if (CMenuSparhall* room = GetLiveSparhall())
                std::printf("g=%u room mode %d sel %d\n", frame, room->GetMode(), 0);
        if (PlayingZone() != "demo_sim_gear" || frame % 30) continue;
        CActor* lead = GetWorld() ? GetActor(GetPlayerActor(0)) : nullptr;
        if (!lead) continue;
        const SVec3& at = lead->GetOrigin();
        std::string list;
        const SMenuInventoryList& inv = GetMenuInventoryList();
        for (int32_t i = 0; i < inv.iCount; ++i)
        {
            const IItemInstance* item = inv.aEntries[i].m_item.IsValid() ? inv.aEntries[i].m_item.Get() : nullptr;
            list += item && item->GetItemType() ? item->GetItemType()->GetName().c_str() : "?";
            if (item && item->GetItemType())
                list += "(" + std::to_string(item->GetItemType()->GetClass()) + "," +
                        std::to_string(item->GetCost(inv.aEntries[i].m_item)) + "," + std::to_string(item->GetByteField()) + ")";
            list += " ";
        }
        std::printf("f=%u menu=%s popup=%d at=%.0f %.0f list=%s\n", frame, GetMenuMgr().GetLiveMenuName(),
                    GetPopupDialog().IsOpen() ? 1 : 0, at.x, at.y, list.c_str());
    }
}
