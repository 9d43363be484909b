// Menu items take their rectangles from the nodes of their names in the menu's own scene:
// the review gallery names the scene "review", whose five slots place its five tabs and
// its list, and the frame goes with the menu. Every menu file of the demo data places each
// item that draws text or a model by its scene, and the main menu's strings are drawn
// apart from one another inside the interface's 512 x 384 area.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/UIFrame.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"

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
    // The list's slot sits under the tabs.
    CMenuItem* list = menu->FindItem("list");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->GetSceneModel(), nullptr);
    EXPECT_EQ(list->m_iWidth, 400);
    EXPECT_EQ(list->m_iHeight, 260);

    // Another menu takes the live slot (after the closing transition): the review menu and
    // its frame go, and the main menu's own scene is the one frame left.
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 240 && strcmp(menus.GetLiveMenuName(), "main") != 0; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_STREQ(menus.GetLiveMenuName(), "main");
    EXPECT_EQ(menus.GetNamedFrameCount(), framesBefore + 1);
    ASSERT_NE(menus.GetLiveMenu(), nullptr);
    EXPECT_NE(menus.GetLiveMenu()->GetFrame(0), nullptr);
}

TEST_F(GameTest, EveryDemoMenuFilePlacesEachItemThatDrawsTextOrAModelByItsScene)
{
    std::vector<std::string> names;
    std::error_code error;
    // The demo data's menu sources (the game reads them packed).
    for (const auto& entry : std::filesystem::directory_iterator(QZT_SOURCE_DIR "/data/ui/menus", error))
        if (entry.path().extension() == ".xml") names.push_back(entry.path().stem().string());
    ASSERT_FALSE(error) << error.message();
    int32_t menusChecked = 0;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        CMenu* menu = LoadMenu(name.c_str());
        if (!menu) continue; // an item file
        ++menusChecked;
        // The team and widgets screens stand their models at markers of their background
        // scene; their texts and lists take their places from their own scene like any.
        const bool background = menu->GetSceneName()[0] != 0;
        for (int32_t i = 0; i < menu->GetItemCount(); ++i)
        {
            CMenuItem* item = menu->GetItem(i);
            if (!item->IsTextItem() && (background || (!item->AsModel() && !item->AsActorModel()))) continue;
            EXPECT_NE(item->GetSceneModel(), nullptr) << "no node for " << item->GetName();
        }
    }
    EXPECT_GE(menusChecked, 30);
    GetMenuMgr().CloseAllMenus();
}

TEST_F(GameTest, TheMainMenusStringsAreDrawnApartInsideTheInterfaceArea)
{
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 240 && (!GetMenuMgr().IsLiveMenu("main") || GetMenuMgr().IsOpening()); ++i)
        ASSERT_TRUE(Frame());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("main"));
    const std::set<std::string> wanted = {"Ember Road", "New game", "Online", "Options", "Quit"};
    std::set<std::string> seen;
    std::set<std::pair<int32_t, int32_t>> places;
    for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
    {
        const SDrawnTextString* s = GetDrawnTextString(i);
        if (!wanted.count(s->text)) continue;
        SCOPED_TRACE(s->text);
        seen.insert(s->text);
        EXPECT_TRUE(s->x >= 0.0f && s->x < 512.0f && s->y >= 0.0f && s->y < 384.0f) << s->x << ", " << s->y;
        EXPECT_TRUE(places.insert({int32_t(s->x), int32_t(s->y)}).second) << "drawn over another string";
    }
    EXPECT_EQ(seen, wanted);
}

// Each text item draws through its own generator in its scene model: the menu attaches
// the generators when it opens and takes them off when it lets the scene go.
TEST_F(GameTest, TheMainMenusTextItemsDrawThroughTheirOwnGeneratorsInTheirSceneModels)
{
    ASSERT_TRUE(Exec("openmenu main"));
    for (int i = 0; i < 240 && (!GetMenuMgr().IsLiveMenu("main") || GetMenuMgr().IsOpening()); ++i)
        ASSERT_TRUE(Frame());
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(menu, nullptr);
    auto generatorsOf = [](CMenuItem* item)
    {
        IModel* model = item->GetSceneModel();
        auto* component =
            model ? static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry()) : nullptr;
        return component ? component->GetGeneratorCount() : -1;
    };
    for (const char* name : {"main_title", "main_new", "main_quit"})
    {
        SCOPED_TRACE(name);
        CMenuItem* item = menu->FindItem(name);
        ASSERT_TRUE(item && item->IsTextItem());
        auto* text = static_cast<CMenuItemText*>(item);
        ASSERT_NE(text->GetGenerator(), nullptr);
        ASSERT_EQ(generatorsOf(item), 1);
        auto* component =
            static_cast<CModelProceduralGeometry*>(item->GetSceneModel()->GetProceduralGeometry());
        EXPECT_EQ(component->GetGenerator(0), text->GetGenerator());
        EXPECT_EQ(text->GetGenerator()->GetFont(), text->GetStyle() ? text->GetStyle()->font : 0);
    }
    menu->DetachItemGeometry();
    EXPECT_EQ(generatorsOf(menu->FindItem("main_new")), 0);
    menu->AttachItemGeometry();
    EXPECT_EQ(generatorsOf(menu->FindItem("main_new")), 1);
}

// The character list's slot shows a head: the stand-in head for a character without one.
TEST_F(GameTest, TheCharacterListsSlotShowsAHeadModelInTheListsScene)
{
    ASSERT_TRUE(Exec("openmenu lists"));
    for (int i = 0; i < 240 && (!GetMenuMgr().IsLiveMenu("lists") || GetMenuMgr().IsOpening()); ++i)
        ASSERT_TRUE(Frame());
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(menu, nullptr);
    CMenuItem* slot = menu->FindItem("hero_slot1");
    ASSERT_NE(slot, nullptr);
    IModel* model = slot->GetSceneModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetProceduralGeometry(), nullptr) << "the placeholder gave way to a head";
    EXPECT_NE(std::strstr(model->GetSceneName(), "9999"), nullptr) << model->GetSceneName();
    IModel* inScene = nullptr;
    ASSERT_TRUE(menu->GetFrame(0)->FindItemModel("hero_slot1", inScene));
    EXPECT_EQ(inScene, model);
}

// A model widget with a node in the menu's own scene stands at that node, in the scene a
// live menu draws, rather than in the background frame that a live menu switches off.
TEST_F(GameTest, AModelWidgetWithANodeInItsMenusSceneStandsThere)
{
    ASSERT_TRUE(Exec("openmenu options_controller"));
    for (int i = 0; i < 240 && (!GetMenuMgr().IsLiveMenu("options_controller") || GetMenuMgr().IsOpening());
         ++i)
        ASSERT_TRUE(Frame());
    CMenu* menu = GetMenuMgr().GetLiveMenu();
    ASSERT_NE(menu, nullptr);
    CMenuItem* item = menu->FindItem("controller");
    ASSERT_TRUE(item && item->AsModel());
    IModel* model = item->AsModel()->GetModel();
    ASSERT_NE(model, nullptr);
    IModel* inScene = nullptr;
    ASSERT_TRUE(menu->GetFrame(0)->FindItemModel("controller", inScene));
    EXPECT_EQ(inScene, model);
    EXPECT_EQ(item->GetSceneModel(), model);
    EXPECT_TRUE(model->IsPlaced());
}
