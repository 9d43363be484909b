// Menu items take their rectangles from the nodes of their names in the menu's own scene:
// the review gallery names the scene "review", whose five slots place its five tabs; an
// item without a slot keeps the rectangle it had, and the frame goes with the menu.
#include <gtest/gtest.h>

#include <cstring>

#include "GameFixture.h"
#include "render/Model.h"
#include "render/UIFrame.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"

TEST_F(GameTest, MenuItemsTakeTheirRectanglesFromTheNodesOfTheirNamesInTheMenusScene)
{
    CMenuMgr& menus = GetMenuMgr();
    const int32_t framesBefore = menus.GetNamedFrameCount();
    ASSERT_TRUE(Exec("openmenu review"));
    ASSERT_TRUE(Frame());
    CMenu* menu = menus.GetLiveMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_STREQ(menu->GetName(), "review");
    IUIFrame* frame = menu->GetFrame(0);
    ASSERT_NE(frame, nullptr) << "the root's \"igb\" is the menu's frame 0";
    EXPECT_EQ(menu->GetFrame(1), nullptr) << "no child names a scene";
    EXPECT_EQ(menus.GetNamedFrameCount(), framesBefore + 1);

    // Each tab's slot: a box from (-40, -5, -12) to (40, 5, 12) placed at (x, 0, 360),
    // which the frame snaps to (x - 0.5, -0.5, 359.5). Left = place + box left, top = place
    // + box top, depth = place + the box's far side, each truncated.
    struct STab
    {
        const char* m_pszName;
        int16_t m_iLeft;
    };
    const STab tabs[] = {{"tab_movies", 39}, {"tab_art", 129}, {"tab_comics", 219}, {"tab_stats", 309},
                         {"tab_tips", 399}};
    for (const STab& tab : tabs)
    {
        SCOPED_TRACE(tab.m_pszName);
        CMenuItem* item = menu->FindItem(tab.m_pszName);
        ASSERT_NE(item, nullptr);
        IModel* model = nullptr;
        ASSERT_TRUE(frame->FindItemModel(tab.m_pszName, model));
        EXPECT_EQ(item->GetSceneModel(), model);
        EXPECT_EQ(item->m_iX, tab.m_iLeft);
        EXPECT_EQ(item->m_iY, 371);
        EXPECT_EQ(item->m_iWidth, 80);
        EXPECT_EQ(item->m_iHeight, 24);
        EXPECT_EQ(item->m_iLocalLeft, -40);
        EXPECT_EQ(item->m_iLocalTop, 12);
        EXPECT_EQ(item->m_iDepth, 4);
        // The mouse finds the tab inside its rectangle only.
        EXPECT_TRUE(item->HitTest(float(tab.m_iLeft) + 40.0f, 371.0f - 12.0f));
        EXPECT_FALSE(item->HitTest(float(tab.m_iLeft) + 40.0f, 371.0f + 12.0f));
    }
    // The list has no slot: no model, the rectangle it read.
    CMenuItem* list = menu->FindItem("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSceneModel(), nullptr);
    EXPECT_EQ(list->m_iWidth, 0);
    EXPECT_EQ(list->m_iHeight, 0);

    // Another menu takes the live slot (after the closing transition): the review menu and
    // its frame go.
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 240 && strcmp(menus.GetLiveMenuName(), "main") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(menus.GetLiveMenuName(), "main");
    EXPECT_EQ(menus.GetNamedFrameCount(), framesBefore);
}
