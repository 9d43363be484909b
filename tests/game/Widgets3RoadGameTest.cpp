#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GameFixture.h"
#include "app/Display.h"
#include "RoadPlay.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
class Widgets3RoadGameTest : public StartingGameTest
{
};
} // namespace

TEST_F(Widgets3RoadGameTest, Probe)
{
    std::string last;
    const auto look = [&](uint32_t frame)
    {
        CMenuMgr& menus = GetMenuMgr();
        const CMenu* menu = menus.GetLiveMenu();
        const CMenuItem* focus = menu ? menu->GetFocusItem() : nullptr;
        std::string now = std::string(menus.GetLiveMenuName()) + " mode " +
                          (menu ? std::to_string(menu->GetCurrentMode()) : "-") + " focus " +
                          (focus ? focus->GetName() : "-") + (menus.IsOpening() ? " opening" : "");
        if (menu && std::string(menus.GetLiveMenuName()) == "widgets")
        {
            auto* heads = static_cast<const CMenuItemListBoxModels*>(menu->FindItem("heads"));
            const CMenuItem* dial = menu->FindItem("dial");
            now += " cell " + std::to_string(heads->GetSelectedIndex()) + "," + std::to_string(heads->GetSelectedColumn()) +
                   " dial " + (dial->IsHidden() ? "hidden" : "shown") + " alpha " + std::to_string(int(dial->GetSceneAlpha() * 10));
        }
        if (menu && std::string(menus.GetLiveMenuName()) == "lists")
        {
            const CMenuItem* h = menu->FindItem("hero_slot1");
            const CMenuItem* s1 = menu->FindItem("hero_sum01");
            now += std::string(" slot1 ") + static_cast<const CMenuItemText*>(h)->GetText() + " sum " + static_cast<const CMenuItemText*>(s1)->GetText();
        }
        if (now != last) std::printf("%u %s\n", frame, now.c_str());
        last = now;
        static bool shown = false;
        if (!shown && std::string(menus.GetLiveMenuName()) == "widgets" && !menus.IsOpening())
        {
            shown = true;
            const CDisplay& d = GetDisplay();
            std::printf("display %d x %d half %f %f left %f bottom %f\n", int(d.GetWidth()), int(d.GetHeight()),
                        d.GetHalfWidth(), d.GetHalfHeight(), d.GetScreenLeft(), d.GetScreenBottom());
            for (const char* n : {"heads", "to_lists", "subtitles", "dial", "codex", "about"})
                if (const CMenuItem* it = menu->FindItem(n))
                    std::printf("%s x %d y %d w %d h %d\n", n, it->m_iX, it->m_iY, it->m_iWidth, it->m_iHeight);
            auto* heads = static_cast<const CMenuItemListBoxModels*>(menu->FindItem("heads"));
            for (int y = 384; y > 200; y -= 2)
                for (int x = -85; x < 400; x += 2)
                {
                    int32_t line = 0, cell = 0;
                    if (heads->GridCellAt(float(x), float(y), line, cell) && line == 1 && cell == 2)
                    {
                        std::printf("cell 1 2 at %d %d\n", x, y);
                        y = 0;
                        break;
                    }
                }
        }
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_widgets3.txt", look));
}
