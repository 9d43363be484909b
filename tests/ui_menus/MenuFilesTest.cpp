// Menu files with items, read from a scratch data folder through the menu stack: included
// item files on two levels, self-including files and cycles, duplicates, links, the
// opening focus, the widget pool and its factory, and the text widget.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/Command.h"
#include "render/Scene.h"
#include "ui_menus/MenuDataFolder.h"
#include "ui/hud/ProcText.h"
#include "core/data/XmlbDocument.h"
#include "input/InputTables.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/Menu.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Builds menus, widgets and menu stores from XML held in the tests and checks what loading and the
// later calls leave behind. The fixture tests write a menu with its package list, open it through
// the menu manager and inspect the live menu; the others work directly on the widget pool, a local
// store or a document loaded from memory. The pool, the text generators and the command queue are
// shared by the whole program, so a test that creates widgets in the pool frees them again, and
// the queue is cleared before its contents matter.
CDataFolderEnvironment* g_pData = MenuDataFolder();

void WriteCompiled(const std::string& path, const std::string& xml)
{
    WriteCompiledMenuFile(path, xml);
}

// A menu file, the item files it names, and the package list that makes them resident.
void WriteMenu(const std::string& name, const std::string& body,
               const std::vector<std::string>& itemFiles = {})
{
    WriteCompiled("ui/menus/" + name + ".xmlb", body);
    // The list is not worked out from the body: a file included at any depth has to be passed in
    // itemFiles, as with outer and inner for a menu that itself names only outer.
    std::string package = "<packagedef><xml_resident filename=\"ui/menus/" + name + ".xmlb\"/>";
    for (const std::string& file : itemFiles)
        package += "<xml_resident filename=\"ui/menus/" + file + ".xmlb\"/>";
    WriteCompiled("packages/generated/maps/package/menus/" + name + ".pkgb", package + "</packagedef>");
}
// The root is MENU_ITEMS instead of MENU; such a file is reached through an items element, not
// opened by name.
void WriteItems(const std::string& name, const std::string& children)
{
    WriteCompiled("ui/menus/" + name + ".xmlb", "<MENU_ITEMS>" + children + "</MENU_ITEMS>");
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MenuFilesTest : public CMenuFileFixture
{
  protected:
};
} // namespace

// A link can name an item that comes later or from an included file, as a does with b, so links
// can be resolved only once the items exist. A repeated name makes no new item, but the links on
// its element still go to the first one.
TEST_F(MenuFilesTest, IncludedItemFilesOnTwoLevelsGiveTheirItemsAndLinks)
{
    WriteItems("inner", R"(<item name="c" text="C"/><item name="c" up="a"/>)");
    WriteItems("outer", R"(<item name="b" text="B"/><items file="inner"/><item name="b" down="c"/>)");
    WriteMenu("nested", R"(<MENU><item name="a" text="A" down="b"/><items file="outer"/>
        <item name="a" text="duplicate"/><itemlink name="b" up="a" left="missing"/></MENU>)",
              {"outer", "inner"});
    // Taken before opening and compared as a difference, so widgets held elsewhere do not matter.
    const int32_t before = GetMenuItemPool().GetUsed();
    CMenu* menu = Open("nested");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 3);
    CMenuItem* a = menu->FindItem("a");
    CMenuItem* b = menu->FindItem("b");
    CMenuItem* c = menu->FindItem("c");
    ASSERT_TRUE(a && b && c);
    // The cast relies on an item without a type being a text widget.
    EXPECT_STREQ(static_cast<CMenuItemText*>(a)->GetText(), "A") << "the duplicate was skipped";
    // The names a, b and c each appear twice; a duplicate that kept its widget would push the
    // count above three.
    EXPECT_EQ(GetMenuItemPool().GetUsed(), before + 3) << "and its widget given back";
    // In the link array, 0 is left, 2 is up and 3 is down.
    EXPECT_EQ(a->m_apLinks[3], b);
    EXPECT_EQ(b->m_apLinks[3], c) << "a link read from the first included level";
    EXPECT_EQ(c->m_apLinks[2], a) << "and from the second";
    EXPECT_EQ(b->m_apLinks[2], a) << "an itemlink of the root";
    EXPECT_EQ(b->m_apLinks[0], nullptr) << "an itemlink naming a missing item clears the link";
    EXPECT_EQ(menu->GetFocusItem(), a) << "no start item: the first that can take focus";
    GetMenuMgr().CloseAllMenus();
}

// The include that closes the loop is skipped, while the items read so far stay. Without that, the
// loading of either menu would never end.
TEST_F(MenuFilesTest, ASelfIncludingFileAndACycleOfTwoAreRefused)
{
    WriteItems("self", R"(<item name="s" text="S"/><items file="self"/>)");
    WriteItems("ping", R"(<item name="p" text="P"/><items file="pong"/>)");
    WriteItems("pong", R"(<item name="q" text="Q"/><items file="ping"/>)");
    WriteMenu("selfish", R"(<MENU><items file="self"/></MENU>)", {"self"});
    WriteMenu("cycle", R"(<MENU><items file="ping"/></MENU>)", {"ping", "pong"});
    CMenu* menu = Open("selfish");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetItemCount(), 1);
    menu = Open("cycle");
    ASSERT_NE(menu, nullptr);
    // ping adds p, pong adds q, and the step back to ping adds nothing.
    EXPECT_EQ(menu->GetItemCount(), 2);
    EXPECT_NE(menu->FindItem("p"), nullptr);
    EXPECT_NE(menu->FindItem("q"), nullptr);
}

TEST_F(MenuFilesTest, TheOpeningFocusAndAttributesOnlyRoots)
{
    // The same word "no" leaves full-screen on but game pause off, so the two attributes are not
    // read alike.
    WriteMenu("bare", R"(<MENU fullscreen="no" gamepause="no" opencmd="x"/>)");
    CMenu* menu = Open("bare");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->m_uFlagsA & CMenu::kFullscreen) << "only \"false\" turns full-screen off";
    EXPECT_FALSE(menu->m_uFlagsA & CMenu::kGamePause);
    EXPECT_EQ(menu->GetItemCount(), 0);
    EXPECT_EQ(menu->GetFocusItem(), nullptr);

    // Neither of the first two items can take the focus: one is hidden, the other disabled.
    WriteMenu("focus", R"(<MENU><item name="hidden" text="H" hide="false"/>
        <item name="off" text="O" enabled="false"/><item name="start" text="S" startactive="true"/>
        <item name="other" text="T"/></MENU>)");
    menu = Open("focus");
    ASSERT_NE(menu, nullptr);
    CMenuItem* start = menu->FindItem("start");
    EXPECT_EQ(menu->GetFocusItem(), start);
    EXPECT_TRUE(start->IsFocused());
    EXPECT_EQ(start->GetFocusTriggerCount(), 1);
    EXPECT_TRUE(menu->FindItem("hidden")->IsHidden()) << "any \"hide\" hides";
    EXPECT_TRUE(menu->FindItem("off")->m_uFlags & CMenuItem::kNeverFocus);
    // A history record naming a hidden item falls back to the start item.
    SMenuHistoryRecord record;
    std::snprintf(record.m_szMenu, sizeof(record.m_szMenu), "focus");
    std::snprintf(record.m_szFocusItem, sizeof(record.m_szFocusItem), "hidden");
    // Moves the focus away first; otherwise start would hold it already and the fall-back would
    // show nothing.
    menu->SetFocusItem(menu->FindItem("other"));
    menu->SetInitialFocus(&record);
    EXPECT_EQ(menu->GetFocusItem(), start);
    start->SetFocused(true);
    EXPECT_EQ(start->GetFocusTriggerCount(), 3) << "focused again: no second trigger";
}

// Needs an empty pool on entry, since it checks absolute counts and slot 0. An unknown type must
// return null without using up a slot.
TEST(MenuItemsTest, TheFactoryAndThePool)
{
    CMenuItemPool& pool = GetMenuItemPool();
    EXPECT_EQ(pool.Create("NO_SUCH_WIDGET"), nullptr);
    EXPECT_EQ(pool.GetUsed(), 0);
    CMenuItem* text = pool.Create("menu_item_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(pool.SlotOf(text), 0);
    std::vector<CMenuItem*> items = {text};
    for (const char* type :
         {"MENU_ITEM_MODEL", "MENU_ITEM_LIST", "MENU_ITEM_LIST_CYCLE", "MENU_ITEM_LIST_ITEMS",
          "MENU_ITEM_BINARY", "MENU_ITEM_LISTBOX", "MENU_ITEM_LISTCODEX", "MENU_ITEM_TEXTBOX",
          "MENU_ITEM_ACTORMODEL", "MENU_ITEM_EFFECT", "MENU_ITEM_LISTCHARS", "MENU_ITEM_BAR",
          "MENU_ITEM_SKILLS", "MENU_ITEM_OUTFITS", "MENU_ITEM_LIGHT", "MENU_ITEM_LISTBOX_MODELS"})
    {
        CMenuItem* item = pool.Create(type);
        EXPECT_NE(item, nullptr) << type;
        items.push_back(item);
    }
    // 17 widgets exist by now, so 233 models fill the 250 slots. The loop counts list entries, so
    // it ends even if a creation returns null.
    while (int32_t(items.size()) < CMenuItemPool::kSlots)
        items.push_back(pool.Create("MENU_ITEM_MODEL"));
    EXPECT_EQ(pool.Create("MENU_ITEM_TEXT"), nullptr) << "the 251st";
    // Text widgets past the 250 generators have none: the pool holds fewer text widgets,
    // so the count stays within it.
    EXPECT_LE(CMenuItemText::GetGeneratorsInUse(), CMenuItemText::kGenerators);
    // Read before Free, because the pointer must not be used afterwards. Entry 7 is a
    // MENU_ITEM_LISTCODEX, so its slot has to serve a different widget type next.
    const int32_t freed = pool.SlotOf(items[7]);
    pool.Free(items[7]);
    CMenuItem* again = pool.Create("MENU_ITEM_TEXT");
    EXPECT_EQ(pool.SlotOf(again), freed) << "the freed slot, once the never-used ones are gone";
    // Replaces the freed pointer, so the loop below frees each widget once.
    items[7] = again;
    for (CMenuItem* item : items)
        pool.Free(item);
    // Slots and generators are counted separately; freeing a text widget must return both.
    EXPECT_EQ(pool.GetUsed(), 0);
    EXPECT_EQ(CMenuItemText::GetGeneratorsInUse(), 0);
}

TEST(MenuItemsTest, WalksHitTestsAndActivation)
{
    CMenuItemPool& pool = GetMenuItemPool();
    CMenuItem* start = pool.Create("MENU_ITEM_TEXT");
    CMenuItem* hidden[3] = {pool.Create("MENU_ITEM_TEXT"), pool.Create("MENU_ITEM_TEXT"),
                            pool.Create("MENU_ITEM_TEXT")};
    // A ring through link 1: start, three hidden items, then start again.
    start->m_apLinks[1] = hidden[0];
    hidden[0]->m_apLinks[1] = hidden[1];
    hidden[1]->m_apLinks[1] = hidden[2];
    hidden[2]->m_apLinks[1] = start;
    for (CMenuItem* item : hidden)
        item->SetHidden(true);
    // start is the only visible item in the ring, so the walk has to stop on coming back to it.
    EXPECT_EQ(start->FindNext(1, 0), start) << "round through three hidden items";
    hidden[2]->m_apLinks[1] = nullptr;
    EXPECT_EQ(start->FindNext(1, 0), nullptr) << "a chain ending in no link";
    // start has no link at all in direction 0, so it stays where it is; a chain that leads into
    // hidden items and then ends gives null instead.
    EXPECT_EQ(start->FindNext(0, 0), start);
    hidden[1]->SetHidden(false);
    EXPECT_EQ(start->FindNext(1, 0), hidden[1]);

    // m_iY is the upper edge and y grows upward, so the box spans x 10 to 30 and y 40 to 50.
    // Points exactly on an edge do not hit.
    start->m_iX = 10, start->m_iY = 50, start->m_iWidth = 20, start->m_iHeight = 10;
    EXPECT_TRUE(start->HitTest(15.0f, 45.0f));
    for (float x : {10.0f, 30.0f})
        EXPECT_FALSE(start->HitTest(x, 45.0f)) << x;
    for (float y : {40.0f, 50.0f})
        EXPECT_FALSE(start->HitTest(15.0f, y)) << y;
    for (CMenuItem* item : {start, hidden[0], hidden[1], hidden[2]})
        pool.Free(item);
}

// Each element is read straight into a pool widget with no menu around it, so the results come
// from the attributes alone.
TEST(MenuItemsTest, AttributesAsATable)
{
    std::vector<char> bytes;
    std::string error;
    const std::string xml = R"(<MENU>
        <item name="a" desctext="first" desctext1="second" mode="2 5" enabled="TRUE"/>
        <item name="b" usecmd="use" mouseclickcmd="click" anim_time_offset="100"/>
        <item name="c" anim_time_offset="50" platform="XB" style="no such style"/>
        <item name="d" textalignx="TEXT_ALIGN_LEFT" textaligny="TEXT_ALIGN_TOP"/>
        <item name="e" dynamic_text="true" text="0123456789012345678901234567890123456789"/>
      </MENU>)";
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("items", bytes.data(), int32_t(bytes.size())));
    const XmlbNode* element = document.GetRoot("MENU")->GetFirstChild();
    CMenuItemPool& pool = GetMenuItemPool();
    std::vector<CMenuItemText*> items;
    for (; element; element = element->GetNextSibling())
    {
        auto* item = static_cast<CMenuItemText*>(pool.Create("MENU_ITEM_TEXT"));
        item->ReadAttributes(element);
        item->ReadLinks(element);
        items.push_back(item);
    }
    ASSERT_EQ(items.size(), 5u);
    EXPECT_STREQ(items[0]->GetDescText(0), "second") << "desctext1 overrides desctext";
    // Modes 2 and 5 set bits 2 and 5: 4 + 32 = 0x24.
    EXPECT_EQ(items[0]->GetModeMask(), 0x24);
    EXPECT_TRUE(items[0]->IsEnabled());
    EXPECT_STREQ(items[0]->GetText(), "") << "no text: the empty string";
    // The default is 1 | 8, while left and top on item d give 0 | 4, so the horizontal choice sits
    // in the low bits and the vertical one above them.
    EXPECT_EQ(items[0]->GetAlignFlags(), 1u | 8u);
    GetCommand().ClearPending();
    // Item b has both usecmd and mouseclickcmd. The queue takes two lines, so the probe that
    // follows fits only if usecmd was not queued as well.
    EXPECT_EQ(items[1]->Activate(), 3);
    // Only the click line was queued: a second line still fits.
    EXPECT_TRUE(GetCommand().Queue("probe"));
    GetCommand().ClearPending();
    // A queue that refuses the line is no accept.
    ASSERT_TRUE(GetCommand().Queue("one"));
    ASSERT_TRUE(GetCommand().Queue("two"));
    // The queue is full after two lines, and Activate reports the refusal with 0 instead of 3.
    EXPECT_EQ(items[1]->Activate(), 0);
    GetCommand().ClearPending();
    EXPECT_EQ(items[1]->GetAnimTimeOffset(), 65533) << "100 %";
    EXPECT_EQ(items[2]->GetAnimTimeOffset(), 32767) << "50 %";
    // An element for another platform still has its widget here; the exclusion shows as hidden and
    // unfocusable.
    EXPECT_TRUE(items[2]->IsExcluded());
    EXPECT_TRUE(items[2]->IsHidden());
    EXPECT_FALSE(items[2]->IsFocusable());
    EXPECT_EQ(items[3]->GetAlignFlags(), 0u | 4u);
    EXPECT_TRUE(items[4]->HasDynamicSlot());
    // The source text has 40 characters, so nine are cut.
    EXPECT_EQ(std::string(items[4]->GetText()).size(), 31u) << "a dynamic slot holds 31 characters";
    for (CMenuItemText* item : items)
        pool.Free(item);
}

// A null or unknown type is no error: it yields a plain menu. main_menu shows that a type can have
// a screen name of its own and still be of the plain kind.
TEST(MenuFactoryTest, TheTypeChoosesTheScreenClassWithoutRegardToCase)
{
    struct SCase
    {
        const char* type;
        const char* screen;
        CMenu::EKind kind;
    };
    const SCase cases[] = {
        {"main_menu", "MAIN_MENU", CMenu::kKindPlain}, {nullptr, "", CMenu::kKindPlain},
        {"NO_SUCH_MENU", "", CMenu::kKindPlain},       {"Loading_Menu", "LOADING_MENU", CMenu::kKindLoading},
        {"team_menu", "TEAM_MENU", CMenu::kKindTeam},  {"MOVIE_MENU", "MOVIE_MENU", CMenu::kKindMovie},
    };
    for (const SCase& c : cases)
    {
        // A new store for each row, so that no row finds the slot taken by the one before.
        CMenuStore store;
        CMenu* menu = CreateMenuByType(store, "x", c.type);
        ASSERT_NE(menu, nullptr) << (c.type ? c.type : "(none)");
        EXPECT_STREQ(GetScreenTypeName(menu->m_iScreenType), c.screen);
        EXPECT_EQ(menu->m_eKind, c.kind) << c.screen;
        EXPECT_STREQ(menu->GetName(), "x");
    }
    // One slot: a menu made while another is held destroys that one first.
    CMenuStore store;
    CMenu* first = CreateMenuByType(store, "first", nullptr);
    ASSERT_NE(first, nullptr);
    CMenu* second = CreateMenuByType(store, "second", "MAIN_MENU");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(store.GetCount(), 1);
    // Looked up by name, since the pointer first refers to a destroyed menu by now.
    EXPECT_EQ(store.Find("first"), nullptr);
    EXPECT_EQ(store.Find("second"), second);
    // Create refuses while the slot is taken; CreateMenuByType got through because it empties the
    // slot first.
    EXPECT_EQ(store.Create<CMenu>(), nullptr) << "no second slot";
}

TEST(MenuTextTest, ExpansionAndTheTextWidgetsLimits)
{
    struct SCase
    {
        const char* in;
        const char* out;
    };
    // The n works in either case, an unknown pair such as \x stays as it is, a lone backslash at
    // the end is dropped and ^^ becomes one ^.
    const SCase cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"one\\Ntwo", "one\ntwo"},
        {"a\\xb", "a\\xb"},
        {"end\\", "end"},
        {"5^^", "5^"},
        {"plain", "plain"},
    };
    for (const SCase& c : cases)
    {
        // A writable copy, because the expansion rewrites its text in place and string literals
        // must not be changed.
        char text[64];
        std::snprintf(text, sizeof(text), "%s", c.in);
        ExpandMenuText(text, int32_t(sizeof(text)));
        EXPECT_STREQ(text, c.out) << c.in;
    }
    // Through the menu into a text item.
    CMenuStore store;
    CMenu* menu = CreateMenuByType(store, "texts", nullptr);
    ASSERT_NE(menu, nullptr);
    // Made in the pool but never added to the menu, so the test has to free it at the end.
    auto* item = static_cast<CMenuItemText*>(GetMenuItemPool().Create("MENU_ITEM_TEXT"));
    ASSERT_NE(item, nullptr);
    menu->SetItemText("first\\nsecond", item);
    EXPECT_STREQ(item->GetText(), "first\nsecond");
    item->SetText(nullptr);
    EXPECT_STREQ(item->GetText(), "first\nsecond") << "a null text changes nothing";

    // A text widget past the 250 generators has none; the 21st dynamic text interns.
    std::vector<CMenuItemText*> texts;
    // item already holds one generator, so 249 more are needed. Slots and generators both stop at
    // 250, which is why the pool must hold nothing else here; the break keeps a full pool from
    // looping for ever.
    while (CMenuItemText::GetGeneratorsInUse() < CMenuItemText::kGenerators)
    {
        CMenuItemText* text = static_cast<CMenuItemText*>(GetMenuItemPool().Create("MENU_ITEM_TEXT"));
        if (!text) break;
        texts.push_back(text);
    }
    ASSERT_EQ(CMenuItemText::GetGeneratorsInUse(), CMenuItemText::kGenerators);
    // Built on the stack, as the pool has no free slot left for a 251st widget.
    CMenuItemText extra;
    EXPECT_EQ(extra.GetGenerator(), nullptr) << "the 251st text widget";
    std::vector<char> bytes;
    std::string error;
    const std::string xml = R"(<MENU><item name="d" dynamic_text="true" text="counter"/></MENU>)";
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("dynamic", bytes.data(), int32_t(bytes.size())));
    const XmlbNode* element = document.GetRoot("MENU")->GetFirstChild();
    // One pass more than there are dynamic slots: the widget at index 20 gets none, yet must show
    // the same text as the others.
    for (int32_t i = 0; i < CMenuItemText::kDynamicSlots + 1; ++i)
    {
        texts[size_t(i)]->ReadAttributes(element);
        EXPECT_EQ(texts[size_t(i)]->HasDynamicSlot(), i < CMenuItemText::kDynamicSlots) << i;
        EXPECT_STREQ(texts[size_t(i)]->GetText(), "counter") << i;
    }
    for (CMenuItemText* text : texts)
        GetMenuItemPool().Free(text);
    GetMenuItemPool().Free(item);
}

namespace
{
// Collects what each probe run received. It is global because the command function is handed only
// the cursor.
std::vector<std::string> g_probed;
// A null rest still adds an entry, so entries and runs stay equal in number; a std::string must
// not be built from a null pointer.
void ProbeCommand(const char** cursor)
{
    const char* rest = GetCommand().RestOfLine(cursor);
    g_probed.push_back(rest ? rest : "");
}
} // namespace

TEST(MenuOpenCommandTest, RunTwiceQueuesTheFileLineTwiceWithoutTheEarlierArguments)
{
    std::vector<char> bytes;
    std::string error;
    const std::string xml = R"(<MENU opencmd="probe a"/>)";
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("opencmd", bytes.data(), int32_t(bytes.size())));
    CMenuStore store;
    CMenu* menu = CreateMenuByType(store, "opener", nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Load(document.GetRoot("MENU")));
    GetCommand().Register("probe", ProbeCommand);
    GetCommand().ClearPending();
    // Overwrites the line that Load took from the file, adding an argument. The first run uses
    // this text, the second has to be back at the file's own "probe a".
    std::snprintf(menu->GetOpenCommandLine(), CMenu::kLineSize, "probe a extra");
    menu->RunOpenCommand();
    // Runs the queued line before the next one is queued, so each probe can be matched to its own
    // RunOpenCommand.
    GetCommand().Update();
    menu->RunOpenCommand();
    GetCommand().Update();
    // Unregistered before the asserts, so a failing one cannot leave the command behind.
    GetCommand().Unregister("probe");
    ASSERT_EQ(g_probed.size(), 2u);
    // RestOfLine keeps the blank after the command name.
    EXPECT_EQ(g_probed[0], " a extra");
    EXPECT_EQ(g_probed[1], " a");
}

TEST_F(MenuFilesTest, ModesWithTheirChainsAndItemsNamingThem)
{
    // Has to come before the menu is opened: MENU_BACK is given by name, and its chain is expected
    // to hold the action number 21.
    BuildActionNameMap(); // the input's start-up does it in the game
    std::string modes;
    // pick and view come first, so of these sixteen only m0 to m11 fit within the limit of 14.
    for (int i = 0; i < 16; ++i)
        modes += "<mode name=\"m" + std::to_string(i) + "\"/>";
    WriteMenu("moded", R"(<MENU>
        <mode name="pick" focus="a" focus_appearance="b">
          <chain result="view" action="MENU_BACK"/><chain result="view" traverse="left"/>
          <chain result="view" action="NO_SUCH_ACTION" traverse="right"/>
          <chain/><chain/><chain/><chain result="seventh"/>
        </mode>
        <mode name="view"/>)" +
                           modes + R"(
        <mode_transition from="pick" to="view" out="close" in="open"/>
        <item name="a" text="A" mode="view 5"/><item name="b" text="B" mode="pick"/>
      </MENU>)");
    CMenu* menu = Open("moded");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetModeCount(), CMenu::kMaxModes) << "the 15th mode and later are ignored";
    const SMenuMode* pick = menu->GetMode(0);
    ASSERT_NE(pick, nullptr);
    EXPECT_STREQ(pick->m_focus.c_str(), "a");
    EXPECT_STREQ(pick->m_focusAppearance.c_str(), "b");
    // Empty chain elements count too: three with content and three without fill the six places
    // before "seventh".
    ASSERT_EQ(pick->m_iChains, SMenuMode::kMaxChains) << "the 7th chain is ignored";
    EXPECT_EQ(pick->m_aChains[0].m_uAction, 21u);
    EXPECT_STREQ(pick->m_aChains[0].m_result.c_str(), "view");
    EXPECT_EQ(pick->m_aChains[1].m_iTraverse, -1);
    EXPECT_EQ(pick->m_aChains[1].m_uAction, 0u) << "no action named";
    // An unknown action does not spoil its chain: the traverse beside it is still read.
    EXPECT_EQ(pick->m_aChains[2].m_uAction, 0u) << "an unknown action";
    EXPECT_EQ(pick->m_aChains[2].m_iTraverse, 1);
    EXPECT_EQ(menu->GetModeTransitionCount(), 1);
    // The result is the mode's place in the file, found without regard to case.
    EXPECT_EQ(menu->FindMode("VIEW"), 1);
    EXPECT_EQ(menu->FindMode("nothing"), -1);
    // view is mode 1, so "view 5" gives 2 + 32 = 0x22.
    EXPECT_EQ(menu->FindItem("a")->GetModeMask(), (1u << 1) | (1u << 5)) << "a mode name and a number";
    EXPECT_EQ(menu->FindItem("b")->GetModeMask(), 1u << 0);
}

// The named item operations: a mode's names, an item's hidden, enabled and focused look,
// its style and formatted text, and the focus by name; a missing item or mode is ignored.
TEST_F(MenuFilesTest, TheNamedItemOperationsReachTheirItemsAndIgnoreMissingOnes)
{
    WriteMenu("named", R"(<MENU><item name="a" text="A"/><item name="b2" text="B"/>
        <mode name="pick" focus="a" focus_appearance="b2"/><mode name="view"/></MENU>)");
    CMenu* menu = Open("named");
    ASSERT_NE(menu, nullptr);
    CMenuItem* a = menu->FindItem("a");
    CMenuItem* b = menu->FindItem("b2");
    ASSERT_TRUE(a && b);
    // The mode has to be set first, because index -1 below means the current mode.
    menu->SetMode(0);
    EXPECT_STREQ(menu->GetModeName(-1), "pick");
    EXPECT_STREQ(menu->GetModeFocusName(0), "a");
    EXPECT_STREQ(menu->GetModeFocusAppearance(0), "b2");
    EXPECT_STREQ(menu->GetModeName(1), "view");
    EXPECT_STREQ(menu->GetModeFocusName(1), "");
    EXPECT_STREQ(menu->GetModeName(2), "");
    EXPECT_STREQ(menu->GetModeFocusAppearance(-7), "");

    menu->SetItemHidden("a", true);
    EXPECT_TRUE(a->IsHidden());
    menu->SetItemHidden("a", false);
    // The item name is built from the format: "b%d" with 2 reaches b2.
    menu->SetItemEnabledF(false, "b%d", 2);
    EXPECT_FALSE(b->IsEnabled());
    menu->SetItemEnabled("b2", true);
    EXPECT_TRUE(b->IsEnabled());
    menu->SetFocusByName("a", true);
    EXPECT_EQ(menu->GetFocusItem(), a);
    // b2 now looks focused while the menu's focus item is still a, so the look and the focus can
    // differ.
    menu->SetItemFocusedF(true, "b%d", 2);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_EQ(menu->GetFocusItem(), a) << "the look only";
    // The format is filled in first and escapes are expanded after, so the backslash and n inside
    // the %s argument still become a line break.
    menu->SetItemTextF("b2", "%d of %s", 3, "four\\nlines");
    EXPECT_STREQ(static_cast<CMenuItemText*>(b)->GetText(), "3 of four\nlines");
    menu->SetItemStyle("b2", "STYLE_MENU");
    const handle_str<0> style("STYLE_MENU");
    // Compared with the manager's own lookup, so the check holds whichever style that name gives.
    EXPECT_EQ(static_cast<CMenuItemText*>(b)->GetStyle(), GetMenuMgr().GetTextStyle(&style));
    menu->SetFocusByName("missing", true);
    // A name that finds no item leaves the focus where it was.
    EXPECT_EQ(menu->GetFocusItem(), a);
    menu->SetFocusByName("", false);
    EXPECT_EQ(menu->GetFocusItem(), nullptr);
    menu->SetItemHidden("missing", true);
    menu->SetItemTextF("missing", "%s", "x");
    // Without the mouse the active focus is the focus.
    menu->SetFocusByName("a", true);
    EXPECT_EQ(menu->GetActiveFocusItem(), a);
    GetMenuMgr().CloseAllMenus();
}
