// The list widgets in the running game on the demo menus, driven through the null pad:
// a cycle list of the options menu steps its option, and the list box of the list demo
// walks and pages its rows and runs a row's line on accept.
#include "core/UIHandler.h"
#include "game/MenuScreensFixture.h"
#include "game/options/Options.h"
#include "app/engine/InputContext.h"
#include "input/Input.h"
#include "render/ModelComponents.h"
#include "ui/menus/List.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"

namespace
{
int32_t Variable(const char* name)
{
    SUIVarValue value;
    GetUIHandler().Get(name, value);
    return value.m_iValue;
}

class ListWidgetsGameTest : public MenuScreenGameTest
{
};
} // namespace

TEST_F(ListWidgetsGameTest, OptionsCycleListStepsItsOptionOnRight)
{
    CMenu* menu = OpenMenu("options");
    ASSERT_NE(menu, nullptr);
    auto* list = menu->FindItem("opt_subtitles") ? menu->FindItem("opt_subtitles")->AsList() : nullptr;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(menu->GetFocusItem(), list);
    const int32_t before = Variable("subtitles");
    EXPECT_EQ(list->GetSelectedIndex(), before);
    EXPECT_STREQ(list->GetText(), list->GetRowText(before));

    Press(Gap::Display::igInputDevice::kSignalLeftPadRight);
    EXPECT_EQ(Variable("subtitles"), 1 - before);
    EXPECT_EQ(list->GetSelectedIndex(), 1 - before);
    EXPECT_STREQ(list->GetText(), list->GetRowText(1 - before));
    EXPECT_EQ(menu->GetFocusItem(), list);

    // Down moves the focus to the next switch; accept there cycles its row and variable.
    Press(Gap::Display::igInputDevice::kSignalLeftPadDown);
    CMenuItem* follow = menu->FindItem("opt_follow");
    ASSERT_EQ(menu->GetFocusItem(), follow);
    const int32_t row = follow->AsList()->GetSelectedIndex();
    Press(Gap::Display::igInputDevice::kSignalRightPadDown);
    EXPECT_EQ(follow->AsList()->GetSelectedIndex(), 1 - row);
}

TEST_F(ListWidgetsGameTest, ListBoxWalksPagesAndRunsARowOnAccept)
{
    CMenu* menu = OpenMenu("lists");
    ASSERT_NE(menu, nullptr);
    CMenuItem* item = menu->FindItem("demo_box");
    ASSERT_TRUE(item && item->AsListBox());
    CMenuItemListBox* box = item->AsListBox();
    ASSERT_EQ(box->GetCount(), 12);
    ASSERT_EQ(box->GetColumnCount(), 3);
    ASSERT_EQ(menu->GetFocusItem(), box);
    EXPECT_FALSE(box->m_uBoxFlags & CMenuItemListBox::kHighlightPending) << "its list_focus record's model";
    // The rectangles come from scene nodes the demo menus do not have yet: a box of five
    // rows of 20.
    box->m_iHeight = 100;
    box->SetElementHeight(20);
    ASSERT_EQ(box->GetPageSize(), 5);

    for (int i = 0; i < 6; ++i)
        Press(Gap::Display::igInputDevice::kSignalLeftPadDown);
    EXPECT_EQ(box->GetSelectedIndex(), 6);
    EXPECT_EQ(box->GetTop(), 2);
    EXPECT_EQ(box->GetRowModelCount(), 5);

    // With the demo fonts the columns are measured: the third (width -20) ends its widest
    // text 20 units before the box's right edge.
    box->m_iWidth = 400;
    const int32_t widest = box->GetColumn(2).m_iWidest;
    EXPECT_GT(widest, 0);
    EXPECT_EQ(ListBoxColumnStart(*box, 2), 400 - widest - 20);

    // Accept runs the list command and then the row's own line: row 6 sets subtitles on.
    ASSERT_TRUE(Exec("set subtitles 0"));
    EXPECT_EQ(Variable("subtitles"), 0);
    const int32_t cycle = Variable("view_cycle");
    Press(Gap::Display::igInputDevice::kSignalRightPadDown);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(Variable("subtitles"), 1);
    EXPECT_EQ(Variable("view_cycle"), 1 - cycle);

    // The mouse: a click selects the row under the pointer; on the selected row, without
    // the accept action or on a locked box it answers false.
    // The mouse acts only once a player holds the keyboard and mouse (none does yet).
    ASSERT_FALSE(GetInput().IsMouseAssigned());
    float mx = 0.0f, my = 0.0f;
    ASSERT_TRUE(PointerAt(960, 540, mx, my));
    box->m_iX = int16_t(mx - 100.0f);
    box->m_iY = int16_t(my + 50.0f);
    box->m_iWidth = 200;
    box->SetSelectedIndex(0);
    const uint32_t accept = 1u << 4;
    EXPECT_FALSE(box->HandleMouse(accept)) << "no player holds the mouse";
    GetInput().SetKeyboardPlayer(0);
    EXPECT_FALSE(box->HandleMouse(0));
    ASSERT_TRUE(box->HandleMouse(accept));
    const int32_t hovered = box->GetSelectedIndex();
    EXPECT_EQ(hovered, box->GetHoverRow());
    EXPECT_GT(hovered, 0);
    EXPECT_FALSE(box->HandleMouse(accept));
    box->SetSelectedIndex(0);
    box->m_uBoxFlags2 |= CMenuItemListBox::kLocked;
    EXPECT_FALSE(box->HandleMouse(accept));
    EXPECT_EQ(box->GetSelectedIndex(), 0);
}

TEST_F(ListWidgetsGameTest, ABarRowDrawsItsMeterAndASecondColourItsRowBar)
{
    CMenu* menu = OpenMenu("lists");
    ASSERT_NE(menu, nullptr);
    CMenuItemListBox* box = menu->FindItem("demo_box")->AsListBox();
    ASSERT_NE(box, nullptr);
    box->m_iWidth = 300;
    box->m_iHeight = 100;
    box->SetElementHeight(20);
    box->SetSelectedIndex(0);
    CMenuMgr& menus = GetMenuMgr();
    CProcHUD& bars = menus.GetHudSheets().lists[1];
    // A row value of 50 % against a previous 80 %: the frame, the track and both fills.
    box->m_uBoxFlags |= CMenuItemListBox::k3DBar;
    box->SetRowIcon(0, 50, 1);
    box->SetRowIcon(0, 80, 2);
    bars.Clear();
    box->Update();
    EXPECT_EQ(bars.GetCount(), 10);
    // Without a value the row draws no bar.
    box->SetRowIcon(0, -1, 1);
    bars.Clear();
    box->Update();
    EXPECT_EQ(bars.GetCount(), 0);
    box->m_uBoxFlags &= uint8_t(~CMenuItemListBox::k3DBar);

    // With a frame texture, a second colour puts a bar behind the row.
    box->SetFrameTexture("textures/ui/button_highlight");
    const int32_t rects = box->GetFrameRectCount();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    box->SetRowColor2(0, blue);
    box->Update();
    EXPECT_EQ(box->GetFrameRectCount(), rects + 1);
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    box->SetRowColor2(0, none);
    box->Update();
    EXPECT_EQ(box->GetFrameRectCount(), rects + 1) << "a black second colour adds none";
    bars.Clear();
}

TEST_F(ListWidgetsGameTest, TheHelpLineShowsTheButtonHighlightOverTheHoveredHint)
{
    CMenu* menu = OpenMenu("lists");
    ASSERT_NE(menu, nullptr);
    CMenuItem* help = menu->FindItem("help");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(menu->GetHelpHighlightModel(), nullptr) << "made with the menu's items";
    // The demo menus give their items no area: the help line is laid under the pointer.
    float mx = 0.0f, my = 0.0f;
    ASSERT_TRUE(PointerAt(960, 540, mx, my));
    help->m_iX = 0;
    help->m_iY = int16_t(my + 10.0f);
    help->m_iWidth = 400;
    help->m_iHeight = 20;
    menu->UpdateDescriptions();
    const CMenu::SHelpSegment laid = menu->GetHelpSegment(0);
    ASSERT_GT(laid.m_fWidth, 2.0f);
    // Moved so that the first hint's middle lies under the pointer.
    help->m_iX = int16_t(mx - (laid.m_fX + laid.m_fWidth * 0.5f));
    menu->UpdateDescriptions();
    const CMenu::SHelpSegment segment = menu->GetHelpSegment(0);
    menu->UpdateHighlight();
    EXPECT_EQ(menu->GetHoveredHelpAction(), segment.m_iAction);
    EXPECT_FLOAT_EQ(menu->GetHelpHighlight().Rect().width, 24.0f);
    const Gap::Math::igVec3f over = ModelMatrixOf(menu->GetHelpHighlightModel()).getTranslation();
    EXPECT_FLOAT_EQ(over.x, segment.m_fX - 5.52f);
    EXPECT_FLOAT_EQ(over.z, float(help->m_iY) + 5.52f);
    // Off the line the highlight goes out of sight.
    ASSERT_TRUE(PointerAt(960, 300, mx, my));
    menu->UpdateHighlight();
    EXPECT_EQ(menu->GetHoveredHelpAction(), -1);
    EXPECT_LT(ModelMatrixOf(menu->GetHelpHighlightModel()).getTranslation().x, -999999.0f);
}
