// The 3D and small widgets read from menu files: the model list box's grid, mouse and
// fading, the codex list; the model widget's placeholder and animation; the effect
// widget's plays; the character stage; the bar, on/off text and lights; the text box's
// window, scrolling, arrows and buffer pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UIHandler.h"
#include "fx/FxManager.h"
#include "gap/Window.h"
#include "render/Model.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui_menus/MenuDataFolder.h"

namespace
{
// Initialized with the other globals, so MenuDataFolder() is called before the tests of the
// program run.
CDataFolderEnvironment* g_pData = MenuDataFolder();

// What the menu variable "widgetvar" reads as. A test fills it in and then calls Update on a
// widget, which fetches it through ValueGet.
SUIVarValue g_value;
void ValueGet(SUIVarValue& v)
{
    v = g_value;
}
void ValueSet(uint32_t, SUIVarValue&) {}

// Prepares the menu variable on top of the base fixture and gives the tests short ways to open a
// menu from text, find a typed item and send a navigation step.
class WidgetsTest : public CMenuFileFixture
{
  protected:
    void SetUp() override
    {
        CMenuFileFixture::SetUp();
        // Static because gtest makes a new fixture object for each test, while the variable is to
        // be registered once for the whole run.
        static bool s_up = false;
        if (!s_up)
        {
            GetUIHandler().Register("widgetvar", ValueSet, ValueGet);
            s_up = true;
        }
        // Clears value and flags, so a test does not start with what the one before it left.
        g_value = SUIVarValue();
    }
    template <class T> static T* Item(CMenu* menu, const char* name)
    {
        // The cast is unchecked: T must match the "type" given in the menu text. A null menu gives
        // a null item, so checking the item also covers a menu that failed to open.
        return menu ? static_cast<T*>(menu->FindItem(name)) : nullptr;
    }
    static CMenu* OpenBody(const char* name, const std::string& body)
    {
        // The file has to be written before Open is called with the same name.
        WriteMenuFile(name, "<MENU>" + body + "</MENU>");
        return Open(name);
    }
    static CMenuItem* Step(CMenuItem* item, int dx, int dy)
    {
        // Takes plain ints and narrows them, so dx and dy must fit -128 to 127; the tests use only
        // -1, 0 and 1. The result is the item's own answer, null when the focus stays where it is.
        SNavStep step;
        step.m_iDx = int8_t(dx);
        step.m_iDy = int8_t(dy);
        step.m_uFlags = 0;
        return item->Step(step);
    }
};

// Even rows are "empty" and odd rows "locked", so a cell's row can be told from its name. Rows(0)
// is an empty string.
std::string Rows(int count)
{
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += "<listitem value=\"" + std::string(i % 2 ? "locked" : "empty") + "\"/>";
    return rows;
}
} // namespace

TEST_F(WidgetsTest, ModelListBoxGridStepsHeadsAndRows)
{
    CMenu* menu = OpenBody("w_grid", "<item name=\"g8\" type=\"MENU_ITEM_LISTBOX_MODELS\" listbox_type=\"head\" "
                                     "cols=\"4\" rows=\"2\">" +
                                         Rows(8) +
                                         "</item><item name=\"g6\" type=\"MENU_ITEM_LISTBOX_MODELS\" cols=\"4\" "
                                         "rows=\"0\">" +
                                         Rows(6) + "</item>");
    ASSERT_NE(menu, nullptr);
    auto* g8 = Item<CMenuItemListBoxModels>(menu, "g8");
    auto* g6 = Item<CMenuItemListBoxModels>(menu, "g6");
    ASSERT_NE(g8, nullptr);
    ASSERT_NE(g6, nullptr);
    EXPECT_EQ(g6->GetPageSize(), 1) << "\"rows\" 0 reads as 1";

    // The head box's rows "empty" and "locked" show the empty-slot and locked models.
    g8->RebuildRowModels();
    // The cell models are read through static functions, not through g8, so they show the box
    // rebuilt just before, one model for each of its eight rows.
    ASSERT_EQ(CMenuItemListBoxModels::GetCellModelCount(), 8);
    EXPECT_STREQ(CMenuItemListBoxModels::GetCellModelName(0), "ui/models/characters/char_team_empty.igb");
    EXPECT_STREQ(CMenuItemListBoxModels::GetCellModelName(1), "ui/models/characters/9999.igb");

    // Two lines of four: down from line 1 wraps to line 0, right from cell 3 to cell 0.
    EXPECT_EQ(g8->GetLineCount(), 2);
    g8->SetSelectedIndex(1);
    g8->SetSelectedColumn(3);
    EXPECT_EQ(Step(g8, 0, 1), nullptr) << "the focus stays in the grid";
    EXPECT_EQ(g8->GetSelectedIndex(), 0);
    // Right from column 3 wraps within the line; it does not go on to the next line.
    Step(g8, 1, 0);
    EXPECT_EQ(g8->GetSelectedColumn(), 0);
    EXPECT_EQ(g8->GetSelectedIndex(), 0);
    char name[64];
    Step(g8, 1, 0);
    g8->GetSelectedName(name);
    EXPECT_STREQ(name, "locked") << "cell 1 is row 1";

    // Six rows: cell 7 does not exist, so moving down at cell 3 moves again, to line 0.
    g6->SetSelectedIndex(0);
    g6->SetSelectedColumn(3);
    Step(g6, 0, 1);
    EXPECT_EQ(g6->GetSelectedIndex(), 0);
    EXPECT_EQ(g6->GetSelectedColumn(), 3);
}

TEST_F(WidgetsTest, CodexRowsAre24HighAndFlagsNotPlayable)
{
    CMenu* menu = OpenBody("w_codex", R"(<item name="c" type="MENU_ITEM_LISTCODEX" element_height="60" playable="no">
        <listitem value="a"/></item>)");
    auto* codex = Item<CMenuItemListCodex>(menu, "c");
    ASSERT_NE(codex, nullptr);
    // The 60 in the menu text is overruled; the codex list has a fixed row height.
    EXPECT_EQ(codex->GetElementHeight(), 24);
    // Compares the whole flag value, so no other flag may be set along with this one.
    EXPECT_EQ(codex->GetCodexFlags(), CMenuItemListCodex::kNotPlayable);
}

TEST_F(WidgetsTest, ModelWidgetParksItsModelWhileHidden)
{
    // The empty braces zero each field not set below.
    SNullSceneDesc desc = {};
    desc.m_vMax = {1, 1, 1};
    desc.m_fAnimDuration = 2.0f;
    desc.m_bAnimLoops = true;
    // Described before the menu opens, because the widget already has its model when OpenBody
    // returns.
    ASSERT_TRUE(DescribeNullScene("ui/models/w_anim.igb", desc));
    CMenu* menu = OpenBody("w_model", R"(<item name="m" type="MENU_ITEM_MODEL" model="ui/models/w_anim.igb"/>)");
    auto* item = Item<CMenuItemModel>(menu, "m");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetModel(), nullptr);
    // Kept as a number, to tell later whether the widget got this very model back or another one
    // of the same name.
    const uint32_t shown = CSafePtr<IModel>(item->GetModel()).GetHandle();
    EXPECT_STREQ(item->GetModelName(), "ui/models/w_anim.igb");
    // Hiding exchanges two models: the invisible one takes the place of the real one, which is
    // parked instead of released.
    item->SetHidden(true);
    EXPECT_STREQ(item->GetModelName(), kMenuInvisibleModel);
    ASSERT_NE(item->GetParkedModel(), nullptr);
    item->SetHidden(false);
    EXPECT_STREQ(item->GetModelName(), "ui/models/w_anim.igb");
    EXPECT_EQ(CSafePtr<IModel>(item->GetModel()).GetHandle(), shown) << "the same model, not loaded again";
    // Showing empties the parking place again, ready for the next time the widget is hidden.
    EXPECT_EQ(item->GetParkedModel(), nullptr);
    ClearNullScenes();
}

TEST_F(WidgetsTest, TheMenuGivesModelsAndPhasesToItsModelWidgetsOnly)
{
    SNullSceneDesc desc = {};
    desc.m_vMax = {1, 1, 1};
    ASSERT_TRUE(DescribeNullScene("ui/models/w_given.igb", desc));
    CMenu* menu = OpenBody("w_given", R"(<item name="t" text="T"/><item name="m" type="MENU_ITEM_MODEL"/>)");
    auto* widget = Item<CMenuItemModel>(menu, "m");
    ASSERT_NE(widget, nullptr);
    // The widget has no model yet; the phase is stored in the widget itself.
    menu->SetItemAnimPhase("m", 0.25f);
    EXPECT_FLOAT_EQ(widget->GetAnimPhase(), 0.25f);
    // "t" is a text item, so the menu has to check the kind of item before it passes a phase on.
    menu->SetItemAnimPhase("t", 0.5f);
    // The item's name comes from the format and its values, here "%s" with "m".
    menu->SetItemModelF("ui/models/w_given.igb", "%s", "m");
    ASSERT_NE(widget->GetModel(), nullptr);
    EXPECT_TRUE(widget->GetModel()->GetSceneName()[0]);
    // A text item takes no model: the one handed over is released.
    CSafePtr<IModel> model;
    ASSERT_TRUE(GetMenuMgr().LoadModel(model, "ui/models/w_given.igb", 14, 0));
    menu->GiveItemModel("t", model);
    // The caller's pointer is cleared although the text item had no use for the model, so the
    // caller is not left holding it.
    EXPECT_EQ(static_cast<IModel*>(model), nullptr);
    ClearNullScenes();
}

namespace
{
// The recorded calls of the kind made for the owner, oldest first.
std::vector<Gap::Display::igSceneCall> CallsFor(Gap::Display::igSceneCallKind kind, const char* owner)
{
    // A snapshot: calls made later are not in it, so a test asks again after each stretch of
    // updates.
    std::vector<Gap::Display::igSceneCall> calls;
    Gap::Display::igSceneCall c;
    // Indexes run from 0 until the engine reports no further call. The owner is compared as text,
    // not by pointer.
    for (int32_t i = 0; Gap::Display::igGetSceneCall(kind, i, c); ++i)
        if (std::string(c.m_owner) == owner) calls.push_back(c);
    return calls;
}
} // namespace

TEST_F(WidgetsTest, ModelAnimationFollowsTheVariableAndPlaysOnce)
{
    using namespace Gap::Display;
    SNullSceneDesc desc = {};
    desc.m_vMax = {1, 1, 1};
    desc.m_fAnimDuration = 2.0f;
    // Unlike a looping scene, this one ends after its two seconds, which the second half of the
    // test relies on.
    desc.m_bAnimLoops = false;
    ASSERT_TRUE(DescribeNullScene("ui/models/w_gauge.igb", desc));
    ASSERT_TRUE(DescribeNullScene("ui/models/w_once.igb", desc));
    CMenu* menu =
        OpenBody("w_gauge",
                 R"(<item name="v" type="MENU_ITEM_MODEL" model="ui/models/w_gauge.igb" gamevar="widgetvar"/>
        <item name="o" type="MENU_ITEM_MODEL" model="ui/models/w_once.igb"/>)");
    auto* bound = Item<CMenuItemModel>(menu, "v");
    auto* once = Item<CMenuItemModel>(menu, "o");
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(once, nullptr);
    g_value.m_fPercentage = 0.5f;
    // The flags tell which field of the value counts; without this one the 0.5 would not be read
    // as a fraction.
    g_value.m_uFlags = SUIVarValue::kPercentage;
    // Drops the calls recorded while the menu opened, so the ones found below come from this
    // Update.
    igClearSceneCalls();
    bound->Update();
    std::vector<igSceneCall> phases = CallsFor(kSceneAnimPhase, "ui/models/w_gauge.igb");
    ASSERT_FALSE(phases.empty()) << "the engine was told to hold the animation";
    // 0.5 of the two-second duration is 1.0: the engine is given seconds, not a fraction.
    EXPECT_FLOAT_EQ(phases.back().m_values[0], 1.0f) << "held at half its two-second cycle";

    // A loop value of 255 plays once and then holds the last frame.
    SMenuModelAnim record;
    record.m_uLoop = 255;
    once->ApplyModelAnim(record);
    const std::vector<igSceneCall> plays = CallsFor(kSceneAnimPlay, "ui/models/w_once.igb");
    ASSERT_EQ(plays.size(), 1u) << "the record starts it";
    EXPECT_FLOAT_EQ(plays[0].m_values[0], 1.0f) << "at the normal rate";
    // The offset is the negated start time. Started at menu time 3 it would be -3, and time plus
    // offset then counts from 0.
    EXPECT_NEAR(plays[0].m_values[1], -GetMenuMgr().GetMenuTime(), 1e-3f)
        << "from its start at the menu time";
    EXPECT_TRUE(CallsFor(kSceneAnimPhase, "ui/models/w_once.igb").empty()) << "it runs by itself";
    // 40 steps of 0.1 s are four seconds, twice the animation, so a widget that looped would have
    // started it again.
    for (int i = 0; i < 40; ++i)
    {
        GetMenuMgr().AdvanceMenuTime(0.1f);
        once->Update();
    }
    EXPECT_EQ(once->GetAnimLoopPhase(), 0) << "played once";
    EXPECT_EQ(CallsFor(kSceneAnimPlay, "ui/models/w_once.igb").size(), 1u) << "never started again";
    phases = CallsFor(kSceneAnimPhase, "ui/models/w_once.igb");
    ASSERT_FALSE(phases.empty());
    // The hold is a phase call at 2.0, the full duration, and it comes only after the end; the
    // check above found no phase call while the animation ran.
    EXPECT_FLOAT_EQ(phases.back().m_values[0], 2.0f) << "the last frame holds";
    ClearNullScenes();
}

namespace
{
// Records the plays of the menus' effects.
class CRecordingFx final : public IFxManager
{
  public:
    // Knows one effect, with id 7; any other name gets 0, which the widget takes as nothing to
    // play.
    uint32_t GetEffectId(const char* name, uint32_t) override { return std::string(name) == "menu/w_once" ? 7 : 0; }
    float GetLoopTime(uint32_t, bool) override { return 2.0f; }
    // Stores the menu time of the play instead of its parameters, because the test is about the
    // distance between plays.
    void PlayEffect(const SFxPlayParams&) override { m_plays.push_back(GetMenuMgr().GetMenuTime()); }
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    std::vector<float> m_plays;
};
} // namespace

TEST_F(WidgetsTest, OneShotEffectPlaysEachLoopTime)
{
    CRecordingFx fx;
    // Set before the menu opens, so the effect names in it are looked up here and get 7 and 0.
    SetMenuFxManager(&fx);
    const float start = GetMenuMgr().GetMenuTime();
    CMenu* menu = OpenBody("w_fx", R"(<item name="e" type="MENU_ITEM_EFFECT" effect="menu/w_once"/>
        <item name="none" type="MENU_ITEM_EFFECT" effect="menu/missing"/>)");
    auto* effect = Item<CMenuItemEffect>(menu, "e");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Item<CMenuItemEffect>(menu, "none")->GetEffectId(), 0u) << "no template: nothing plays";
    // Three plays need about four seconds. The limit of ten ends the loop when a widget stops
    // playing, and the size check below then fails.
    while (fx.m_plays.size() < 3 && GetMenuMgr().GetMenuTime() < start + 10.0f)
    {
        // Update comes before the clock moves, so the first play falls at the start time itself.
        effect->Update();
        GetMenuMgr().AdvanceMenuTime(0.1f);
    }
    // fx is a local object, so the menus must let go of it before the test returns.
    SetMenuFxManager(nullptr);
    ASSERT_EQ(fx.m_plays.size(), 3u) << (fx.m_plays.empty() ? -1.0f : fx.m_plays.back()) << " from " << start;
    // Time moves in steps of 0.1 s, so a play can come up to one step late; the rest of the 0.11
    // covers float rounding.
    EXPECT_NEAR(fx.m_plays[1] - fx.m_plays[0], 2.0f, 0.11f);
    EXPECT_NEAR(fx.m_plays[2] - fx.m_plays[1], 2.0f, 0.11f);
    EXPECT_NEAR(fx.m_plays[0], start, 0.01f);
}

TEST_F(WidgetsTest, BarsBinariesAndLightAttenuation)
{
    CMenu* menu = OpenBody("w_bars", R"(<item name="flat" type="MENU_ITEM_BAR" gamevar="widgetvar"/>
        <item name="bar3d" type="MENU_ITEM_BAR" gamevar="widgetvar" use3dbar="true"/>
        <item name="bin" type="MENU_ITEM_BINARY" gamevar="widgetvar" truetext="yes" falsetext="no"/>
        <item name="l4" type="MENU_ITEM_LIGHT" radius="4"/>
        <item name="lt" type="MENU_ITEM_LIGHT" light_type="spot" attenuation="1 2 3"/>)");
    auto* flat = Item<CMenuItemBar>(menu, "flat");
    auto* bar3d = Item<CMenuItemBar>(menu, "bar3d");
    auto* binary = Item<CMenuItemBinary>(menu, "bin");
    ASSERT_TRUE(flat && bar3d && binary);
    flat->m_iWidth = 200;
    flat->m_iHeight = 10;
    // A variable without a fraction: an empty bar one unit wide.
    g_value.m_iValue = 2;
    // Assigned, not added, so the percentage flag is off and the bar has no fraction to show.
    g_value.m_uFlags = SUIVarValue::kInteger;
    flat->Update();
    EXPECT_FLOAT_EQ(flat->GetDrawnWidth(), 1.0f);
    binary->Update();
    EXPECT_STREQ(binary->GetText(), "yes") << "2 is not 0";
    // Only the number changes; the integer flag from above still holds.
    g_value.m_iValue = 0;
    binary->Update();
    EXPECT_STREQ(binary->GetText(), "no");
    g_value.m_fPercentage = 0.37f;
    g_value.m_uFlags = SUIVarValue::kPercentage;
    bar3d->Update();
    EXPECT_EQ(bar3d->GetDrawnPercent(), 37);
    flat->Update();
    // 0.37 of the width of 200 set above.
    EXPECT_NEAR(flat->GetDrawnWidth(), 74.0f, 0.01f);

    float a[3];
    Item<CMenuItemLight>(menu, "l4")->GetAttenuation(a);
    // A radius without an attenuation sets the third factor alone: 0.125 for radius 4, with the
    // first two summing to 0.
    EXPECT_FLOAT_EQ(a[2], 0.125f);
    EXPECT_FLOAT_EQ(a[0] + a[1], 0.0f);
    auto* other = Item<CMenuItemLight>(menu, "lt");
    EXPECT_EQ(other->GetLightType(), 0) << "an unknown light type is a point light";
    other->GetAttenuation(a);
    // The three numbers of the attribute are taken in order, so index 1 holds the 2.
    EXPECT_FLOAT_EQ(a[1], 2.0f);
}

TEST_F(WidgetsTest, TextBoxWindowScrollArrowsAndPool)
{
    // Boxes of 60 units: with the scratch data's font the window holds a few lines.
    CMenu* menu = OpenBody("w_text", R"(<item name="t1" type="MENU_ITEM_TEXTBOX" arrowmodel="ui/models/m_invis.igb"/>
        <item name="t2" type="MENU_ITEM_TEXTBOX" line_height="20"/>
        <item name="t3" type="MENU_ITEM_TEXTBOX" hide="true"/>
        <item name="t4" type="MENU_ITEM_TEXTBOX"/>
        <item name="t5" type="MENU_ITEM_TEXTBOX"/>)");
    ASSERT_NE(menu, nullptr);
    auto* box = Item<CMenuItemTextBox>(menu, "t2");
    ASSERT_NE(box, nullptr);
    // So wide that no test line wraps: lines come only from the line breaks in the text.
    box->m_iWidth = 4000;
    box->m_iHeight = 60;
    // Width and height were written straight into the fields, so the window must be worked out
    // again before its lines are counted.
    box->UpdateRectFromModel();
    ASSERT_EQ(box->GetVisibleLines(), 3) << "line_height 20 in a box of 60";
    // Without a loaded font the point size is 0 and there is no scale to check. Otherwise scale
    // times point size gives line_height: for a size of 16 the scale is 1.25.
    if (GetFontMgr().GetPointSize(0) > 0)
    {
        EXPECT_FLOAT_EQ(box->GetGenerator()->GetLineScale() * float(GetFontMgr().GetPointSize(0)), 20.0f);
    }

    // A text that fits: no arrows, no scroll.
    box->SetText("one\ntwo");
    EXPECT_FALSE(box->Scroll(1));
    EXPECT_EQ(box->GetArrowFlags(), 0);
    // An empty line costs half a line: "a", "", "b", "c" fit a window of 3.
    box->SetText("a\n\nb\nc\nd\ne");
    int32_t start = 0, count = 0;
    box->FindWindow(start, count);
    // The window is an offset and a length into the text, and it takes in the line break after
    // "c"; "d" and "e" stay below it.
    EXPECT_EQ(std::string(box->GetText() + start, count), "a\n\nb\nc\n");
    EXPECT_TRUE(box->IsScrollable());
    EXPECT_FALSE(box->Scroll(-1)) << "already at the top";
    EXPECT_TRUE(box->Scroll(1));
    // Five more lines would pass the end of this six-line text. The window goes as far as it can,
    // and the result is true because it moved at all.
    EXPECT_TRUE(box->Scroll(5));
    // Where the end lies depends on how lines are measured, so the test remembers it instead of
    // naming a number.
    const int32_t end = box->GetScrollLine();
    EXPECT_FALSE(box->Scroll(1)) << "past the end nothing changes";
    EXPECT_EQ(box->GetScrollLine(), end);
    EXPECT_TRUE(box->Scroll(-100));
    EXPECT_EQ(box->GetScrollLine(), 0) << "up past the top stops at line 0";

    // The pool: four visible boxes take the buffers, the fifth holds no text; the hidden
    // one keeps its text until it shows.
    auto* hidden = Item<CMenuItemTextBox>(menu, "t3");
    hidden->SetText("kept for later");
    // While the box is hidden its text reads as an empty string, never as the kept one.
    EXPECT_STREQ(hidden->GetText(), "");
    // Together with t2, which has held a buffer since its first text above, t1, t4 and t5 make the
    // four.
    Item<CMenuItemTextBox>(menu, "t1")->SetText("x");
    Item<CMenuItemTextBox>(menu, "t4")->SetText("y");
    Item<CMenuItemTextBox>(menu, "t5")->SetText("z");
    EXPECT_EQ(CMenuItemTextBox::GetBuffersInUse(), 4);
    hidden->SetHidden(false);
    EXPECT_STREQ(hidden->GetText(), "") << "every buffer taken";
    // Closing the menus gives the buffers back. The widgets are looked up again in the next menu;
    // the old pointers are not used after this.
    GetMenuMgr().CloseAllMenus();
    EXPECT_EQ(CMenuItemTextBox::GetBuffersInUse(), 0);

    menu = OpenBody("w_text2", R"(<item name="h" type="MENU_ITEM_TEXTBOX" hide="true"/>
        <item name="n" type="MENU_ITEM_TEXTBOX" line_height="0"/>)");
    hidden = Item<CMenuItemTextBox>(menu, "h");
    hidden->SetText("shown later");
    hidden->SetHidden(false);
    EXPECT_STREQ(hidden->GetText(), "shown later") << "a text given while hidden shows once shown";
    auto* fontLines = Item<CMenuItemTextBox>(menu, "n");
    // Line height 0 stands for the font's own, so four times the point size gives four lines.
    // Without a font both the height and the count are 0.
    fontLines->m_iHeight = int16_t(GetFontMgr().GetPointSize(0) * 4);
    fontLines->UpdateRectFromModel();
    EXPECT_EQ(fontLines->GetVisibleLines(), GetFontMgr().GetPointSize(0) > 0 ? 4 : 0) << "the font's line height";
}

TEST_F(WidgetsTest, GridClicksHitModelsNotGaps)
{
    CMenu* menu = OpenBody("w_click", "<item name=\"g\" type=\"MENU_ITEM_LISTBOX_MODELS\" cols=\"4\" rows=\"2\">" +
                                          Rows(8) + "</item>");
    auto* grid = Item<CMenuItemListBoxModels>(menu, "g");
    ASSERT_NE(grid, nullptr);
    grid->m_iX = 0;
    grid->m_iY = 0;
    // Four columns in 400 units make cells 100 wide, and the cases below are worked out from that.
    grid->m_iWidth = 400;
    // A model is as wide as a row is high, so h also tells where the model ends within its cell.
    const float h = float(grid->GetElementHeight());
    ASSERT_GT(h, 0.0f);
    // The models start 25 units into their cells, so h must stay below 75 to leave a gap before
    // the next cell.
    ASSERT_LT(h, 75.0f) << "cells of 100 with a gap beside each model";
    struct SCase
    {
        float m_fX, m_fY;
        bool m_bHit;
        // Only compared for a hit; the zeros in the other cases are fillers.
        int32_t m_iLine, m_iCell;
    };
    // Y goes down from 0: -5 lies in the first line and -h - 5 in the second. The first model
    // spans 25 to 25 + h, so 30 hits it and 20 does not.
    const SCase cases[] = {
        {30.0f, -5.0f, true, 0, 0},          // on the first model
        {25.0f + h + 2.0f, -5.0f, false, 0, 0}, // in the gap after it
        {130.0f, -h - 5.0f, true, 1, 1},     // second line, second cell
        {20.0f, -5.0f, false, 0, 0},         // before the first cell
        {399.0f, -5.0f, false, 0, 0},        // past the last model
    };
    for (const SCase& c : cases)
    {
        int32_t line = -1, cell = -1;
        EXPECT_EQ(grid->GridCellAt(c.m_fX, c.m_fY, line, cell), c.m_bHit) << c.m_fX << "," << c.m_fY;
        if (c.m_bHit)
        {
            EXPECT_EQ(line, c.m_iLine);
            EXPECT_EQ(cell, c.m_iCell);
        }
    }
    // A box narrower than its columns has no cells to hit.
    grid->m_iWidth = 3;
    int32_t line = 0, cell = 0;
    // Three units shared by four columns leave less than one unit for a cell, and the click must
    // be refused before a cell is worked out from such a width.
    EXPECT_FALSE(grid->GridCellAt(1.0f, -5.0f, line, cell));
}

TEST_F(WidgetsTest, FadingHidesModelsBoxesAndArrows)
{
    SNullSceneDesc desc = {};
    desc.m_vMax = {1, 1, 1};
    ASSERT_TRUE(DescribeNullScene("ui/models/w_fade.igb", desc));
    // The marks run from time 0, alpha 0 to time 1, alpha 1, so a scene time is also its alpha:
    // time 0.84 gives 0.84.
    CMenu* menu = OpenBody("w_fade", R"(<anim type="open" start="0" end="1"/>
        <animtext name="fade"><mark time="0" alpha="0"/><mark time="1" alpha="1"/></animtext>
        <item name="box" type="MENU_ITEM_LISTBOX_MODELS" animtext_scene="fade" mode="m0"><listitem value="a"/></item>
        <item name="m" type="MENU_ITEM_MODEL" model="ui/models/w_fade.igb" animtext_scene="fade"/>
        <item name="t" type="MENU_ITEM_TEXTBOX" animtext_scene="fade" arrowmodel="ui/models/w_fade.igb" line_height="10"/>
        <mode name="m0"/>)");
    ASSERT_NE(menu, nullptr);
    auto* box = Item<CMenuItemListBoxModels>(menu, "box");
    auto* model = Item<CMenuItemModel>(menu, "m");
    auto* text = Item<CMenuItemTextBox>(menu, "t");
    ASSERT_TRUE(box && model && text);
    ASSERT_TRUE(menu->PlaySceneAnim(handle_str<2>("open").value(), 0));
    // The test keeps the running segment to move its start by hand, so it can pick an alpha
    // without letting time pass.
    SMenuSceneAnim* segment = menu->GetSceneAnimChannel(0);
    ASSERT_NE(segment, nullptr);
    // The list box belongs to mode "m0", so that mode is made current before its visibility is
    // checked.
    menu->SetMode(0);
    text->m_iWidth = 4000;
    // Two lines of 10 show two of the four lines set below. The text can only scroll down, which
    // is why a shown arrow reads as 2.
    text->m_iHeight = 20;
    text->UpdateRectFromModel();
    text->SetText("1\n2\n3\n4");

    struct SCase
    {
        float m_fAlpha;
        bool m_bBoxHidden, m_bModelHidden;
        uint8_t m_uArrows;
    };
    // Model and arrows appear between 0.84 and 0.85, the box already somewhere between 0.5 and
    // 0.8. The alphas go up and down, so hiding and showing again are both tried.
    const SCase cases[] = {{0.5f, true, true, 0}, {0.9f, false, false, 2}, {0.84f, false, true, 0},
                           {0.85f, false, false, 2}, {0.8f, false, true, 0}};
    for (const SCase& c : cases)
    {
        // The menu time stands still in this loop, so the three updates below see the same alpha.
        segment->m_fStart = c.m_fAlpha;
        box->Update();
        model->Update();
        text->Update();
        EXPECT_EQ(box->IsHidden(), c.m_bBoxHidden) << c.m_fAlpha;
        EXPECT_EQ(model->IsHidden(), c.m_bModelHidden) << c.m_fAlpha;
        EXPECT_STREQ(model->GetModelName(), c.m_bModelHidden ? kMenuInvisibleModel : "ui/models/w_fade.igb")
            << c.m_fAlpha;
        EXPECT_EQ(text->GetArrowFlags(), c.m_uArrows) << c.m_fAlpha;
    }
    ClearNullScenes();
}
