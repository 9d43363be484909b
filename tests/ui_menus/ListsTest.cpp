// The list widgets read from menu files: rows, steps, accept lines, variables and the row
// pools; the list box's pages, columns, wrap and mouse; the list of child items and the
// character list; the skill and outfit lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "core/Command.h"
#include "core/UIHandler.h"
#include "input/Input.h"
#include "render/Scene.h"
#include "render/TextureCache.h"
#include "ui/menus/List.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListItems.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuMgr.h"
#include "ui_menus/MenuDataFolder.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
CDataFolderEnvironment* g_pData = MenuDataFolder();

void WriteMenu(const std::string& name, const std::string& body)
{
    WriteMenuFile(name, "<MENU>" + body + "</MENU>");
}

std::string g_varText;
int32_t g_varInt = -1;
void VarSet(uint32_t, SUIVarValue& v)
{
    g_varText = v.m_text.c_str();
    g_varInt = (v.m_uFlags & SUIVarValue::kInteger) ? v.m_iValue : -1;
}
void VarGet(SUIVarValue& v)
{
    v.m_text = g_varText.c_str();
    v.m_uFlags = SUIVarValue::kText;
}

// Every command the tests queue records its own name when it runs.
std::vector<std::string> g_ran;
const char* const kProbes[] = {"pick", "used", "only", "three", "evil", "quit", "one", "two"};
template <int I> void Probe(const char**)
{
    g_ran.emplace_back(kProbes[I]);
}
void RegisterProbes()
{
    GetCommand().Register(kProbes[0], Probe<0>);
    GetCommand().Register(kProbes[1], Probe<1>);
    GetCommand().Register(kProbes[2], Probe<2>);
    GetCommand().Register(kProbes[3], Probe<3>);
    GetCommand().Register(kProbes[4], Probe<4>);
    GetCommand().Register(kProbes[5], Probe<5>);
    GetCommand().Register(kProbes[6], Probe<6>);
    GetCommand().Register(kProbes[7], Probe<7>);
}

// Runs the queued lines: the commands they ran, in order.
std::vector<std::string> QueuedLines()
{
    g_ran.clear();
    for (int i = 0; i < 3; ++i)
        GetCommand().Update();
    return g_ran;
}

class ListsTest : public CMenuFileFixture
{
  protected:
    void SetUp() override
    {
        CMenuFileFixture::SetUp();
        static bool s_up = false;
        if (!s_up)
        {
            GetUIHandler().Register("testlist", VarSet, VarGet);
            RegisterProbes();
            s_up = true;
        }
        g_varText.clear();
        g_varInt = -1;
    }
    template <class T> static T* Item(CMenu* menu, const char* name)
    {
        return menu ? static_cast<T*>(menu->FindItem(name)) : nullptr;
    }
    // A step, and whether it played a sound.
    static bool StepPlays(CMenuItem* item, int dx, int dy, uint8_t flags = 0)
    {
        GetMenuMgr().AdvanceMenuTime(1.0f);
        const int32_t before = GetMenuMgr().GetUISoundCount();
        SNavStep step;
        step.m_iDx = int8_t(dx);
        step.m_iDy = int8_t(dy);
        step.m_uFlags = flags;
        item->Step(step);
        return GetMenuMgr().GetUISoundCount() != before && GetMenuMgr().GetLastUISound() == 0;
    }
    static CMenuItem* StepTo(CMenuItem* item, int dx, int dy, uint8_t flags = 0)
    {
        SNavStep step;
        step.m_iDx = int8_t(dx);
        step.m_iDy = int8_t(dy);
        step.m_uFlags = flags;
        return item->Step(step);
    }
};
} // namespace

TEST_F(ListsTest, ListRowsStepsAcceptAndValues)
{
    WriteMenu("lists_a",
              R"(<item name="first" text="First"/>
                 <item name="empty" type="MENU_ITEM_LIST"/>
                 <item name="last" text="Last"/>
                 <item name="opts" type="MENU_ITEM_LIST" listcmd="pick" usecmd="used">
                   <listitem value="one"/><listitem value="two" infinal="FALSE"/><listitem/>
                   <listitem value="three"/><listitem value="a;b"/>
                 </item>
                 <item name="plain" type="MENU_ITEM_LIST" usecmd="only"><listitem value="x"/></item>
                 <item name="cycle" type="MENU_ITEM_LIST_CYCLE" gamevar="testlist">
                   <listitem value="low"/><listitem value="mid"/><listitem value="high"/>
                 </item>
                 <itemlink name="first" down="empty"/><itemlink name="empty" down="last"/>)");
    CMenu* menu = Open("lists_a");
    ASSERT_NE(menu, nullptr);
    auto* empty = Item<CMenuItemList>(menu, "empty");
    auto* opts = Item<CMenuItemList>(menu, "opts");
    auto* plain = Item<CMenuItemList>(menu, "plain");
    auto* cycle = Item<CMenuItemListCycle>(menu, "cycle");
    ASSERT_TRUE(empty && opts && plain && cycle);

    // An empty list is passed over by focus walks until a row is added.
    CMenuItem* first = menu->FindItem("first");
    EXPECT_EQ(first->FindNext(0, 1), menu->FindItem("last"));
    empty->SetSelectedIndex(0);
    EXPECT_EQ(empty->GetSelectedIndex(), 0);
    EXPECT_EQ(empty->AddRow("b", true), 0);
    EXPECT_EQ(first->FindNext(0, 1), empty);
    // Sorted insertion compares bytes: B, a, b.
    empty->AddRow("a", true);
    empty->AddRow("B", true);
    EXPECT_STREQ(empty->GetRowText(0), "B");
    EXPECT_STREQ(empty->GetRowText(1), "a");
    EXPECT_STREQ(empty->GetRowText(2), "b");
    empty->SetSelectedIndex(5);
    EXPECT_EQ(empty->GetSelectedIndex(), 0);
    // A row never coloured reads all zero; out of range too.
    float rgba[4] = {1, 1, 1, 1};
    empty->GetRowColor(1, rgba);
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2] + rgba[3], 0.0f);

    // Rows from the file: infinal="false" and a listitem without value add nothing.
    ASSERT_EQ(opts->GetCount(), 3);
    EXPECT_STREQ(opts->GetRowText(1), "three");
    // Integer 2 with the text of row 4 (none): row 2; integer 2 with the text of row 1: row 1.
    SUIVarValue record;
    record.m_iValue = 2;
    record.m_text = "nothing";
    record.m_uFlags = SUIVarValue::kInteger | SUIVarValue::kText;
    opts->SetValue(record);
    EXPECT_EQ(opts->GetSelectedIndex(), 2);
    record.m_text = "three";
    opts->SetValue(record);
    EXPECT_EQ(opts->GetSelectedIndex(), 1);

    // Right on the last row goes to row 0 with the flip sound; a one-row list plays nothing.
    opts->SetSelectedIndex(2);
    EXPECT_TRUE(StepPlays(opts, 1, 0));
    EXPECT_EQ(opts->GetSelectedIndex(), 0);
    EXPECT_FALSE(StepPlays(plain, 1, 0));
    EXPECT_EQ(plain->GetSelectedIndex(), 0);

    // Accept: the list command and the row as one line, then the use command.
    opts->SetSelectedIndex(1);
    EXPECT_EQ(opts->Activate(), 3);
    EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"pick", "three", "used"}));
    EXPECT_EQ(plain->Activate(), 3);
    EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"only"}));
    // A row from the file holding ";" runs as written there; a row code added never does.
    const int32_t added = opts->AddRow("evil;quit", false);
    opts->SetSelectedIndex(added);
    EXPECT_EQ(opts->Activate(), 3);
    EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"used"}));
    // A full queue is no accept.
    GetCommand().Queue("one");
    GetCommand().Queue("two");
    EXPECT_EQ(plain->Activate(), 0);
    GetCommand().ClearPending();

    // The cycle list: three accepts come back to the first row, each reporting 3, and the
    // variable hears the row's text and position.
    EXPECT_EQ(cycle->GetSelectedIndex(), 0);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(cycle->Activate(), 3);
        EXPECT_EQ(cycle->GetSelectedIndex(), i % 3);
        EXPECT_EQ(g_varInt, i % 3);
    }
    EXPECT_EQ(g_varText, "low");
    EXPECT_TRUE(QueuedLines().empty());
    // Its step is the item's: the selection stays.
    StepTo(cycle, 1, 0);
    EXPECT_EQ(cycle->GetSelectedIndex(), 0);
    // The variable selects the row of its text.
    g_varText = "high";
    cycle->UpdateFromGameVar();
    EXPECT_EQ(cycle->GetSelectedIndex(), 2);
}

TEST_F(ListsTest, AHeldUpOrDownRepeatsAtDoubleSpeedAfterOnePointFourSecondsOnlyInAList)
{
    WriteMenu("lists_fast", R"(<item name="list" type="MENU_ITEM_LIST"><listitem value="a"/></item>
                               <item name="text" text="T"/>)");
    CMenu* menu = Open("lists_fast");
    ASSERT_NE(menu, nullptr);
    CMenuMgr& menus = GetMenuMgr();
    IController* pad = GetInput().GetController(0);
    const struct
    {
        const char* m_pszFocus;
        int32_t m_iAction;
        int m_iLateSteps; // steps in the 20 frames (1 s) after 2 s of hold
    } cases[] = {
        {"list", 15, 20}, // DPAD_DN: one step a frame at double speed
        {"list", 14, 20}, // DPAD_UP
        {"list", 16, 10}, // DPAD_RT: sideways keeps its pace
        {"text", 15, 10}, // not a list
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszFocus) + " " + std::to_string(c.m_iAction));
        menu->SetFocusItem(menu->FindItem(c.m_pszFocus));
        pad->SetAllActions(false);
        GetInput().LatchActions(0);
        menus.AdvanceMenuTime(0.05f);
        menus.AdvanceMenuTime(0.05f);
        SNavStep step;
        menus.GetMenuNavigation(step, nullptr, 0); // the release resets the hold
        pad->SetAction(c.m_iAction, true);
        int late = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            GetInput().LatchActions(0);
            menus.GetMenuNavigation(step, nullptr, 0);
            if (frame >= 40 && (step.m_iDx != 0 || step.m_iDy != 0)) ++late;
        }
        EXPECT_EQ(late, c.m_iLateSteps);
    }
    pad->SetAllActions(false);
    GetInput().LatchActions(0);
}

TEST_F(ListsTest, AListBoxTakesItsHighlightFromItsListFocusRecordAndItsArrowsFireTheirRecords)
{
    WriteMenu("lists_records",
              R"(<item name="box" type="MENU_ITEM_LISTBOX">
                   <onfocus type="focus" model="ui/models/m_invis.igb"/>
                   <onfocus type="list_focus" model="ui/models/m_invis.igb"/>
                   <onfocus type="list_up_arrow" item="up_arrow"/>
                   <onfocus type="list_down_arrow" item="down_arrow"/>
                 </item>
                 <item name="plain" type="MENU_ITEM_LISTBOX"/>
                 <item name="up_arrow" text="^"/>
                 <item name="down_arrow" text="v"/>)");
    CMenu* menu = Open("lists_records");
    ASSERT_NE(menu, nullptr);
    auto* box = Item<CMenuItemListBox>(menu, "box");
    auto* plain = Item<CMenuItemListBox>(menu, "plain");
    ASSERT_TRUE(box && plain);
    // The first "list_focus" record, not the "focus" one before it, gave the highlight.
    EXPECT_FALSE(box->m_uBoxFlags & CMenuItemListBox::kHighlightPending);
    EXPECT_TRUE(plain->m_uBoxFlags & CMenuItemListBox::kHighlightPending);

    // Each arrow flag fires its own record when it changes, and only then.
    auto plays = [&](int32_t sequence)
    {
        const CMenuFocus* record = FindMenuAnim(box, sequence);
        return record ? record->m_iPlays : -1;
    };
    const int32_t up = plays(2), down = plays(3);
    box->SetScrollArrows(true, false);
    EXPECT_EQ(plays(2), up + 1);
    EXPECT_EQ(plays(3), down);
    box->SetScrollArrows(true, false);
    EXPECT_EQ(plays(2), up + 1) << "no change, no trigger";
    box->SetScrollArrows(false, true);
    EXPECT_EQ(plays(2), up + 2);
    EXPECT_EQ(plays(3), down + 1);
}

TEST_F(ListsTest, TheRowPoolAndTheTablePoolRefuseWhenFull)
{
    const int32_t rowsBefore = ListPools::GetRowsInUse();
    {
        CMenuItemList a, b;
        int32_t added = 0;
        while (a.AddRow("r", false) >= 0)
            ++added;
        EXPECT_EQ(added, SListRowTable::kMaxRows - rowsBefore);
        EXPECT_EQ(b.AddRow("more", false), -1);
        // Freeing a row moves the later ones up and gives the record back once.
        a.SetRowText(1, "second");
        ASSERT_TRUE(a.FreeRowItem(0));
        EXPECT_STREQ(a.GetRowText(0), "second");
        EXPECT_EQ(b.AddRow("now", false), 0);
    }
    EXPECT_EQ(ListPools::GetRowsInUse(), rowsBefore);
    // A tenth list alive has no row table and no rows.
    const int32_t tables = ListPools::GetTablesInUse();
    std::vector<CMenuItemList*> lists;
    for (int32_t i = tables; i < ListPools::kTables; ++i)
        lists.push_back(new CMenuItemList());
    CMenuItemList tenth;
    EXPECT_FALSE(tenth.HasRowTable());
    EXPECT_EQ(tenth.AddRow("x", false), -1);
    EXPECT_EQ(tenth.GetCount(), 0);
    for (CMenuItemList* list : lists)
        delete list;
}

TEST_F(ListsTest, ListBoxPagesColumnsWrapAndLock)
{
    WriteMenu("lists_box",
              R"(<item name="above" text="Above"/>
                 <item name="box" type="MENU_ITEM_LISTBOX" spacing="20" selectwrap="true"
                       columns="3 100 TEXT_ALIGN_LEFT 50 TEXT_ALIGN_CENTER_X -40 TEXT_ALIGN_RIGHT"/>
                 <item name="nowrap" type="MENU_ITEM_LISTBOX" spacing="20" selectwrap="false"/>
                 <item name="bars" type="MENU_ITEM_LISTBOX" use3dbar="true"/>

                 <itemlink name="nowrap" up="above"/>)");
    CMenu* menu = Open("lists_box");
    ASSERT_NE(menu, nullptr);
    auto* box = Item<CMenuItemListBox>(menu, "box");
    auto* nowrap = Item<CMenuItemListBox>(menu, "nowrap");
    auto* bars = Item<CMenuItemListBox>(menu, "bars");
    ASSERT_TRUE(box && nowrap && bars);
    // The rectangles come from the menu's scene nodes; give them sizes here.
    box->m_iWidth = 400;
    box->m_iHeight = 100;
    box->SetElementHeight(20);
    ASSERT_EQ(box->GetPageSize(), 5);
    for (int i = 0; i < 10; ++i)
        box->AddRow(("row" + std::to_string(i) + "\tmid\tend").c_str(), false);
    box->SetSelectedIndex(5);
    EXPECT_EQ(box->GetTop(), 1);
    box->SetSelectedIndex(9);
    EXPECT_EQ(box->GetTop(), 5);
    box->SetSelectedIndex(0);
    EXPECT_EQ(box->GetTop(), 0);

    // Two tabs fill three columns; a fourth part is dropped with three columns.
    char buffer[256];
    const char* parts[4];
    box->SplitColumns("a\tb\tc\td", buffer, int32_t(sizeof(buffer)), parts, 4);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[2], "c");
    EXPECT_EQ(parts[3], nullptr);
    // A width of -40: the column's widest text ends 40 units before the right edge.
    const int32_t widest = box->GetColumn(2).m_iWidest;
    EXPECT_EQ(ListBoxColumnStart(*box, 2), 400 - widest - 40);

    // Down on the last row wraps with the flip sound; a held step (bit 1) does not wrap and
    // lets the focus leave.
    box->SetSelectedIndex(9);
    EXPECT_TRUE(StepPlays(box, 0, 1));
    EXPECT_EQ(box->GetSelectedIndex(), 0);
    EXPECT_EQ(box->GetTop(), 0);
    box->SetSelectedIndex(9);
    EXPECT_NE(StepTo(box, 0, 1, 2), box);
    EXPECT_EQ(box->GetSelectedIndex(), 9);

    // Without selectwrap, up on row 0 moves the focus to the item linked above.
    nowrap->m_iHeight = 100;
    nowrap->SetElementHeight(20);
    nowrap->AddRow("a", false);
    nowrap->AddRow("b", false);
    EXPECT_EQ(StepTo(nowrap, 0, -1), menu->FindItem("above"));

    // 3D bars: five rows, each at least 32 high.
    EXPECT_EQ(bars->GetPageSize(), 5);
    EXPECT_GE(bars->GetElementHeight(), 32);

    // A locked box does not scroll and draws only its selected row.
    box->SetSelectedIndex(0);
    EXPECT_TRUE(box->ScrollDown());
    box->m_uBoxFlags2 |= CMenuItemListBox::kLocked;
    EXPECT_FALSE(box->ScrollDown());
    EXPECT_FALSE(box->ScrollUp());
}

namespace
{
// A list box that counts the rows it draws.
class CCountingBox : public CMenuItemListBox
{
  public:
    void DrawRow(int32_t position, float x, float y, float width, float height) override
    {
        m_drawn.push_back(position);
        CMenuItemListBox::DrawRow(position, x, y, width, height);
    }
    std::vector<int32_t> m_drawn;
};

class CTestTexture : public ITexture
{
  public:
    uint32_t GetWidth() const override { return 256; }
    uint32_t GetHeight() const override { return 256; }
    ITexture* GetSelf() override { return this; }
    void SetClamp(bool) override {}
};
} // namespace

TEST_F(ListsTest, ListBoxDrawsItsPageIconsFromTwoSheetsAndTheLockedRowAlone)
{
    CCountingBox box;
    box.m_iWidth = 300;
    box.m_iHeight = 100;
    box.SetElementHeight(20);
    for (int i = 0; i < 8; ++i)
        box.AddRow(("row" + std::to_string(i)).c_str(), false);
    box.SetSelectedIndex(6);
    box.Update();
    EXPECT_EQ(box.m_drawn, (std::vector<int32_t>{2, 3, 4, 5, 6}));
    box.m_uBoxFlags2 |= CMenuItemListBox::kLocked;
    box.m_drawn.clear();
    box.Update();
    EXPECT_EQ(box.m_drawn, (std::vector<int32_t>{6}));
    box.m_uBoxFlags2 &= uint8_t(~CMenuItemListBox::kLocked);

    // A row with a negative value takes its icons from the second sheet.
    CTestTexture texture;
    ASSERT_TRUE(box.CreateIconSheet(0, &texture, 4, 4, 0));
    box.SetRowIcon(2, 1, 0);
    box.SetRowIcon(3, 2, 0);
    box.SetRowValue(3, -1);
    const int32_t first = box.GetIconGenerator(0)->GetCount();
    const int32_t second = box.GetIconGenerator(1)->GetCount();
    box.Update();
    EXPECT_EQ(box.GetIconGenerator(0)->GetCount(), first + 1);
    EXPECT_EQ(box.GetIconGenerator(1)->GetCount(), second + 1);
    box.ReleaseResources();
}

TEST_F(ListsTest, ListItemsShowRowsInTheirChildren)
{
    WriteMenu("lists_items",
              R"(<item name="shop" type="MENU_ITEM_LIST_ITEMS" usecmd="buy">
                   <listitem value="potion"/><listitem value="sword"/><listitem value="shield"/>
                   <childitem name="c1"/><childitem name="c2"/><childitem name="c3"/><childitem name="c4"/>
                 </item>
                 <item name="c1" text="-"/><item name="c2" text="-"/><item name="c3" text="-"/>
                 <item name="c4" text="-" usecmd="old"/>)");
    CMenu* menu = Open("lists_items");
    ASSERT_NE(menu, nullptr);
    auto* shop = Item<CMenuItemListItems>(menu, "shop");
    ASSERT_NE(shop, nullptr);
    auto text = [&](const char* name) { return std::string(Item<CMenuItemText>(menu, name)->GetText()); };
    EXPECT_EQ(text("shop"), "potion");
    EXPECT_EQ(text("c1"), "sword");
    EXPECT_EQ(text("c2"), "shield");
    EXPECT_EQ(text("c3"), "");
    EXPECT_FALSE(menu->FindItem("c3")->IsEnabled());
    EXPECT_FALSE(menu->FindItem("c4")->IsEnabled());
    EXPECT_STREQ(menu->FindItem("c4")->GetUseCommand(), "");
    // The widget shows row 0 and is its child too; its own command never compounds.
    EXPECT_STREQ(menu->FindItem("shop")->GetUseCommand(), "buy potion");
    EXPECT_STREQ(menu->FindItem("c1")->GetUseCommand(), "buy sword");
    shop->SetSelectedIndex(2);
    EXPECT_EQ(menu->GetFocusItem(), menu->FindItem("c2"));
    EXPECT_EQ(shop->GetSelectedIndex(), 2);
    // A row that would add commands gives its child no use command.
    shop->SetRowText(1, "sword;quit");
    shop->SetRowTag(1, 0);
    EXPECT_STREQ(menu->FindItem("c1")->GetUseCommand(), "");
    EXPECT_STREQ(menu->FindItem("shop")->GetUseCommand(), "buy potion");
}

TEST_F(ListsTest, TheChildMapHoldsSixteenEntriesForAllLists)
{
    std::string body;
    for (const char* list : {"la", "lb"})
    {
        body += std::string("<item name=\"") + list + "\" type=\"MENU_ITEM_LIST_ITEMS\">";
        for (int i = 0; i < 10; ++i)
            body += std::string("<childitem name=\"") + list + std::to_string(i) + "\"/>";
        body += "</item>";
    }
    WriteMenu("lists_map", body);
    const int32_t before = ListChildMap::GetCount();
    ASSERT_NE(Open("lists_map"), nullptr);
    EXPECT_EQ(ListChildMap::GetCount(), ListChildMap::kCapacity);
    EXPECT_GT(before + 22, ListChildMap::kCapacity);
}

TEST_F(ListsTest, TheCharacterListWrapsOverItsEntries)
{
    WriteMenu("lists_chars",
              R"(<item name="heroes" type="MENU_ITEM_LISTCHARS" summary_items="sum">
                   <childitem name="h1"/><childitem name="h2"/><childitem name="h3"/>
                   <childitem name="h4"/><childitem name="h5"/>
                 </item>
                 <item name="h1"/><item name="h2"/><item name="h3"/><item name="h4"/><item name="h5"/>
                 <item name="sum01"/><item name="sum02"/><item name="sum03"/><item name="sum04"/>
                 <item name="sum05"/><item name="sum06"/>)");
    CMenu* menu = Open("lists_chars");
    ASSERT_NE(menu, nullptr);
    auto* heroes = Item<CMenuItemListChars>(menu, "heroes");
    ASSERT_TRUE(heroes && heroes->HasCharData());
    // A second character list alive at the same time refuses rows.
    {
        CMenuItemListChars second;
        EXPECT_FALSE(second.HasCharData());
        EXPECT_EQ(second.AddRow("x", false), -1);
    }
    for (const char* name : {"ana", "", "cid", "dax"})
        heroes->AddRow(name, false);
    heroes->SetSelectedIndex(2);
    auto sum = [&](int k)
    { return std::string(Item<CMenuItemText>(menu, ("sum0" + std::to_string(k)).c_str())->GetText()); };
    EXPECT_EQ(sum(1), "cid");
    EXPECT_EQ(sum(2), "dax");
    EXPECT_EQ(sum(3), "ana");
    EXPECT_EQ(sum(4), "");
    EXPECT_EQ(heroes->GetShown(3), CMenuItemCharData::kShownInvisible); // the empty name
    EXPECT_EQ(sum(5), "");
    EXPECT_EQ(heroes->GetShown(4), CMenuItemCharData::kShownInvisible);
    EXPECT_EQ(heroes->GetShown(0), CMenuItemCharData::kShownHead);
    // Down from the last row wraps to row 0 with the flip sound.
    heroes->SetSelectedIndex(3);
    EXPECT_TRUE(StepPlays(heroes, 0, 1));
    EXPECT_EQ(heroes->GetSelectedKey(), 0);
    EXPECT_EQ(sum(1), "ana");
}

TEST_F(ListsTest, SkillAndOutfitLists)
{
    WriteMenu("lists_skills", R"(<item name="skills" type="MENU_ITEM_SKILLS" use_tabbed_models="TRUE"/>
                                 <item name="outfits" type="MENU_ITEM_OUTFITS"/>)");
    CMenu* menu = Open("lists_skills");
    ASSERT_NE(menu, nullptr);
    auto* skills = Item<CMenuItemSkills>(menu, "skills");
    auto* outfits = Item<CMenuItemOutfits>(menu, "outfits");
    ASSERT_TRUE(skills && outfits);
    EXPECT_FALSE(skills->UsesTabbedModels());

    // Two shared talents the hero holds at one granted level, on skins 0 and 1.
    // Two attack talents, the second on the skin given.
    auto loadTalents = [](int guardSkin) {
        const std::string talent = R"(<talent power="p" type="attack" descshort="short" icon="2"><level><tier count="3" cost="1"/></level></talent>)";
        auto named = [&](const char* name, int skin) {
            std::string t = talent;
            t.replace(t.find("<talent ") + 8, 0,
                      std::string("name=\"") + name + "\" descname=\"" + name + "\" skin=\"" + std::to_string(skin) + "\" ");
            return t;
        };
        WriteCompiledMenuFile("data/shared_talents.xmlb",
                              "<talents>" + named("strike", 0) + named("guard", guardSkin) + "</talents>");
        GetTalentSystem().Reset();
        return GetTalentSystem().LoadShared();
    };
    ASSERT_TRUE(loadTalents(0));
    SCharacterRecord hero;
    hero.m_name.assign("lister");
    SSkillTree tree;
    tree.m_iCount = 2;
    const char* names[2] = {"strike", "guard"};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(hero.m_attributes.AddTalentByName("lister", names[i], 1, 0, "", 255));
        const uint16_t id = GetTalentSystem().FindTalentByName(names[i]);
        tree.m_aLeaves[i].Init(&hero, nullptr, GetTalentSystem().GetTalentIndex(id));
        ASSERT_EQ(tree.m_aLeaves[i].GetLevel(&hero), 1);
    }
    // The status column is the leaf's level pips.
    char pips[64];
    tree.m_aLeaves[0].BuildLevelPips(&hero, nullptr, pips, int32_t(sizeof(pips)));
    const std::string status(pips);
    skills->SetSkills(tree, &hero);
    ASSERT_EQ(skills->GetCount(), 2);
    EXPECT_EQ(std::string(skills->GetRowText(0)), "strike\t~88short~~\t~41" + status + "~~");
    EXPECT_EQ(std::string(skills->GetRowText(1)), "guard\t~89short~~\t~42" + status + "~~");
    EXPECT_STREQ(skills->GetRowFrameModel(0, true), "ui/models/m_team_skill");
    // Selecting another row rebuilds the colours around it.
    skills->m_iHeight = 200;
    skills->SetSelectedIndex(1);
    skills->OnSelectionChanged(0);
    EXPECT_EQ(std::string(skills->GetRowText(0)), "strike\t~89short~~\t~42" + status + "~~");
    EXPECT_EQ(std::string(skills->GetRowText(1)), "guard\t~88short~~\t~41" + status + "~~");
    // Each drawn leaf puts its icon into the sheet its texture names, once the sheet has a
    // model; the row not selected is dimmer.
    skills->SetElementHeight(20);
    skills->Update();
    const int32_t before = skills->GetIconGenerator(0)->GetCount();
    CTestTexture sheet;
    ASSERT_TRUE(skills->CreateIconSheet(0, &sheet, 4, 4, 0));
    skills->Update();
    ASSERT_EQ(skills->GetIconGenerator(0)->GetCount(), before + 2);
    const SProcIcon* dim = skills->GetIconGenerator(0)->GetIcon(before);
    const SProcIcon* lit = skills->GetIconGenerator(0)->GetIcon(before + 1);
    ASSERT_TRUE(dim && lit);
    EXPECT_LT(dim->colour & 0xFFu, lit->colour & 0xFFu);
    EXPECT_EQ(skills->GetIconGenerator(1)->GetCount(), 0);
    skills->ReleaseResources();

    // One leaf: no skin rows.
    tree.m_iCount = 1;
    hero.m_auSkins[0] = 1;
    hero.m_auSkins[1] = 2;
    outfits->SetSkills(tree, &hero);
    EXPECT_EQ(outfits->GetCount(), 1);
    EXPECT_EQ(outfits->GetRowValue(0), 0);

    // Two leaves on two skins: each skin heads its skills; the locked one shows the locked
    // model.
    tree.m_iCount = 2;
    ASSERT_TRUE(loadTalents(1));
    for (int i = 0; i < 2; ++i)
        tree.m_aLeaves[i].Init(&hero, nullptr,
                               GetTalentSystem().GetTalentIndex(GetTalentSystem().FindTalentByName(names[i])));
    outfits->SetSkills(tree, &hero);
    ASSERT_EQ(outfits->GetCount(), 4);
    EXPECT_EQ(outfits->GetRowValue(0), -1);
    EXPECT_EQ(outfits->GetRowValue(2), -2);
    const bool locked = !hero.IsSkinUnlocked(1);
    if (locked)
    {
        EXPECT_STREQ(outfits->GetRowFrameModel(2, false), "ui/models/m_common_list_locked");
    }
    // An unlocked skin's row shows the name the data gives it, or its code without one.
    ASSERT_TRUE(hero.IsSkinUnlocked(0));
    EXPECT_EQ(std::string(outfits->GetRowText(0)).rfind("~450000~~\t", 0), 0u) << outfits->GetRowText(0);
    hero.m_aSkinNames[0] = handle_str<0>("Field Coat");
    outfits->SetSkills(tree, &hero);
    EXPECT_EQ(std::string(outfits->GetRowText(0)).rfind("~45Field Coat~~\t", 0), 0u) << outfits->GetRowText(0);

    // The icon grid of a texture smaller than a cell is one cell each way.
    int32_t cols = 0, rows = 0;
    CMenuItemSkills::IconGridFor(32, 48, cols, rows);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(rows, 1);
    CMenuItemSkills::IconGridFor(256, 128, cols, rows);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(rows, 2);
    GetTalentSystem().Reset();
}
