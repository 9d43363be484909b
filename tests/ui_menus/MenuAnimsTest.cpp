// Menu animations read from menu files in a scratch data folder: which triggers fire which
// animation records, a delayed record, the animated-text tracks over channel 0, the scene
// segments' channels, a menu's modes through the mode commands' operations, and the
// records going with their menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Command.h"
#include "input/InputTables.h"
#include "online/session/NetPlayManager.h"
#include <cstring>
#include "render/Scene.h"
#include "ui_menus/MenuDataFolder.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// The call matters here, not the pointer: as a namespace-scope initialiser it runs during static
// initialisation, so the data folder environment is set up before gtest starts the tests.
CDataFolderEnvironment* g_pData = MenuDataFolder();

// The name given here is the one the test then hands to Open, so the file has to be written first.
// Each test uses a name of its own, which keeps one test's menu from being read by another.
void WriteMenu(const std::string& name, const std::string& body)
{
    WriteMenuFile(name, body);
}

class MenuAnimsTest : public CMenuFileFixture
{
  protected:
    // Returns -1 when the owner has no record at that position, so a missing record can't pass for
    // one that exists and has played zero times. The owner is a plain address because both menus
    // and items can own records.
    static int32_t Plays(const void* owner, int32_t sequence)
    {
        const CMenuFocus* record = FindMenuAnim(owner, sequence);
        return record ? record->m_iPlays : -1;
    }
};
} // namespace

TEST_F(MenuAnimsTest, TriggersFireTheRecordsOfTheirTypeAndFilter)
{
    // The sequence numbers used below follow the order of the onfocus elements inside "a": 0 is
    // "both", 1 is "list_focus", 2 is "focus" with filter 3, and 3 is the unknown type.
    WriteMenu("anims_triggers", R"(<MENU>
      <item name="a" text="A" startactive="true">
        <onfocus type="both" item="target"/>
        <onfocus type="list_focus" item="target"/>
        <onfocus type="focus" filter="3" item="target"/>
        <onfocus type="nosuchtype" item="target"/>
      </item>
      <item name="b" text="B"/>
      <item name="target" text="T"/>
    </MENU>)");
    CMenu* menu = Open("anims_triggers");
    ASSERT_NE(menu, nullptr);
    CMenuItem* a = menu->FindItem("a");
    CMenuItem* b = menu->FindItem("b");
    CMenuItem* target = menu->FindItem("target");
    ASSERT_TRUE(a && b && target);
    EXPECT_TRUE(target->m_uFlags & CMenuItem::kNeverFocus) << "an animation's target never takes focus";
    EXPECT_EQ(FindMenuAnim(a, 3)->m_uType, uint32_t(kAnimFocus)) << "an unknown type reads as focus";

    // "a" starts active, so focus has to leave it first; otherwise focusing it below would be no
    // change of focus.
    menu->SetFocusItem(b);
    // Opening the menu and moving the focus may already have played some records, so the counters
    // restart from zero before anything is measured.
    for (int32_t i = 0; i < 4; ++i)
        FindMenuAnim(a, i)->m_iPlays = 0;
    menu->SetFocusItem(a);
    // The count is kept rather than compared with a fixed number, because the test only requires
    // that gaining focus plays the record at least once and that losing it adds to that.
    const int32_t onFocus = Plays(a, 0);
    EXPECT_GT(onFocus, 0) << "both: on focus";
    menu->SetFocusItem(b);
    EXPECT_GT(Plays(a, 0), onFocus) << "both: on losing focus";
    EXPECT_EQ(Plays(a, 1), 0) << "list_focus only on its own trigger";
    EXPECT_EQ(Plays(a, 2), 0) << "filter 3 does not fire for trigger filter 0";
    // Firing the trigger by hand reaches the record that the focus changes left alone. Its count
    // was still 0, so exactly 1 shows that one trigger gives one play.
    TriggerMenuAnims(menu, a, kAnimListFocus, true, 0);
    EXPECT_EQ(Plays(a, 1), 1);
    TriggerMenuAnims(menu, a, kAnimFocus, true, 3);
    EXPECT_EQ(Plays(a, 2), 1) << "filter bit 3";
    // Only an item with a focus animation takes the mouse.
    EXPECT_TRUE(menu->CanMouseFocus(a));
    EXPECT_FALSE(menu->CanMouseFocus(b));

    // The records go with their owner.
    GetMenuMgr().CloseAllMenus();
    // The records are looked up only after the manager has had an update following the close.
    GetMenuMgr().Update(0.016f);
    // "a" serves only as a lookup key here. The item may be gone with its menu, so the pointer
    // must not be dereferenced from this point on.
    EXPECT_EQ(FindMenuAnim(a, 0), nullptr);
}

TEST_F(MenuAnimsTest, ADelayedRecordPlaysOnceInTheFirstFramePastItsDelay)
{
    WriteMenu("anims_delay", R"(<MENU>
      <onfocus delay="0.5" item="target"/>
      <item name="target" text="T"/>
    </MENU>)");
    CMenu* menu = Open("anims_delay");
    ASSERT_NE(menu, nullptr);
    // The onfocus element sits directly under MENU, so the owner of the record is the menu itself
    // and not an item.
    CMenuFocus* record = FindMenuAnim(menu, 0);
    ASSERT_NE(record, nullptr);
    // The trigger starts the record, then the play count and elapsed time are set back to zero, so
    // the frames below are counted from a known start whatever opening the menu did.
    TriggerMenuAnims(menu, menu, kAnimFocus, true, 0);
    record->m_iPlays = 0;
    record->m_fElapsed = 0.0f;
    const int32_t expected[] = {0, 0, 1, 1, 1}; // after 0.2, 0.4, 0.6, 0.8, 1.0 s
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        // With steps of 0.2 s the elapsed time goes 0.2, 0.4, 0.6. The 0.5 s delay is first passed
        // in frame 2, which raises the count to 1, and the later frames must not raise it again.
        UpdateMenuAnims(menu, menu, kAnimFocus, true, 0, 0.2f);
        EXPECT_EQ(record->m_iPlays, expected[frame]) << "frame " << frame;
    }
}

TEST_F(MenuAnimsTest, AnimatedTextFollowsTheSegmentOnChannelZero)
{
    WriteMenu("anims_text", R"(<MENU>
      <anim type="open" start="0" end="1"/>
      <anim type="close" start="1" end="0"/>
      <animtext name="fade"><mark time="0.2" alpha="0"/><mark time="0.8" alpha="1"/></animtext>
      <item name="x" text="X"/>
    </MENU>)");
    CMenu* menu = Open("anims_text");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetSceneAnimCount(), 2);
    ASSERT_EQ(menu->GetAnimTextKeyCount(), 2);
    EXPECT_FLOAT_EQ(GetAnimTextAlpha(menu, "fade"), 1.0f) << "a segment on channel 0";
    // Segments are looked up by a handle made from their type name, and the second argument is the
    // channel to play on.
    ASSERT_TRUE(menu->PlaySceneAnim(handle_str<2>("open").value(), 0));
    SMenuSceneAnim* segment = menu->GetSceneAnimChannel(0);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(menu->GetSceneAnimChannel(1), nullptr) << "only the channel asked for";
    // The frame has no animation of its own here, so the phase is the segment's start.
    struct SCase
    {
        float m_fPhase, m_fAlpha;
    };
    // The marks run from alpha 0 at 0.2 to alpha 1 at 0.8, so phase 0.5 gives (0.5 - 0.2) / (0.8 -
    // 0.2) = 0.5. Outside the marks the text is fully opaque: 0.1 gives 1 and not the first mark's
    // 0.
    for (const SCase& c : {SCase{0.1f, 1.0f}, SCase{0.5f, 0.5f}, SCase{0.9f, 1.0f}})
    {
        segment->m_fStart = c.m_fPhase;
        EXPECT_FLOAT_EQ(GetAnimTextAlpha(menu, "fade"), c.m_fAlpha) << c.m_fPhase;
    }
    EXPECT_FLOAT_EQ(GetAnimTextAlpha(menu, "other"), 1.0f) << "a track without keys";
    EXPECT_FLOAT_EQ(GetAnimTextAlpha(menu, ""), 1.0f);
    EXPECT_TRUE(IsMenuAnimDone(segment)) << "no length, no time left";
    // A type without a segment leaves the channel empty.
    EXPECT_FALSE(menu->PlaySceneAnim(handle_str<2>("nosuch").value(), 0));
    // The channel still held the "open" segment, so a failed play also clears what was there
    // before. The segment pointer taken earlier should not be used after this.
    EXPECT_EQ(menu->GetSceneAnimChannel(0), nullptr);
}

TEST_F(MenuAnimsTest, ModesChangeThroughTheirTransitionOrAtOnce)
{
    WriteMenu("anims_modes", R"(<MENU>
      <item name="tab_a" text="A" mode="0"/>
      <item name="tab_b" text="B" mode="1"/>
      <item name="both" text="Both" mode="0 1"/>
      <mode name="first" focus="tab_a"><chain result="second" traverse="right"/></mode>
      <mode name="second" focus="tab_b" focus_appearance="tab_b"/>
    </MENU>)");
    CMenu* menu = Open("anims_modes");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetModeCount(), 2);
    EXPECT_EQ(menu->GetCurrentMode(), 0);
    EXPECT_FALSE(menu->FindItem("tab_a")->IsHidden());
    EXPECT_TRUE(menu->FindItem("tab_b")->IsHidden());
    // Asking for the mode already shown is refused and leaves nothing pending; -1 stands for no
    // pending mode.
    EXPECT_FALSE(menu->ChangeMode(0)) << "the current mode";
    EXPECT_EQ(menu->GetPendingMode(), -1);

    // A step right with no right link enters the chain's mode.
    ASSERT_EQ(menu->GetFocusItem(), menu->FindItem("tab_a"));
    // A step of +1 in x means right. "tab_a" has no link that way, so the search falls through to
    // the mode's chain, whose result is "second", index 1.
    SNavStep right;
    right.m_iDx = 1;
    menu->FindNextFocus(right);
    // The navigation step only records the wanted mode. The switch, with its changes to hidden
    // items and focus, is checked after UpdateItems below.
    EXPECT_EQ(menu->GetPendingMode(), 1);
    menu->UpdateItems();
    EXPECT_EQ(menu->GetCurrentMode(), 1);
    EXPECT_TRUE(menu->FindItem("tab_a")->IsHidden());
    EXPECT_FALSE(menu->FindItem("tab_b")->IsHidden());
    // This item lists both modes, "0 1", so it stays visible across the change.
    EXPECT_FALSE(menu->FindItem("both")->IsHidden());
    EXPECT_EQ(menu->GetFocusItem(), menu->FindItem("tab_b")) << "the mode's focus";

    // SetMode switches at once and drops a pending change.
    EXPECT_TRUE(menu->ChangeMode(0));
    // Mode 1 is already current while 0 is pending. Unlike ChangeMode, SetMode accepts the current
    // mode, and the pending change to 0 is cancelled.
    EXPECT_TRUE(menu->SetMode(1));
    EXPECT_EQ(menu->GetPendingMode(), -1);
    EXPECT_EQ(menu->GetCurrentMode(), 1);
}

TEST_F(MenuAnimsTest, DescriptionsFollowTheFocusAndTheHelpLineKeepsOnlyItsOwnSegments)
{
    BuildActionNameMap(); // the input's start-up does it in the game
    WriteMenu("anims_desc", R"(<MENU desctext="Pick one" desctext2="$DPAD_DN Down">
      <item name="a" text="A" startactive="true" desctext="About A" desctext1="About A" down="b"/>
      <item name="b" text="B" desctext2=" " up="a"/>
      <item name="description_text" text="" neverfocus="true"/>
      <item name="help" text="" neverfocus="true"/>
    </MENU>)");
    CMenu* menu = Open("anims_desc");
    ASSERT_NE(menu, nullptr);
    // The cast is unchecked and the lookup result is dereferenced, so the name must belong to a
    // text item of this menu. Returning a std::string makes the checks compare contents and not
    // pointers.
    auto text = [menu](const char* name)
    { return std::string(static_cast<CMenuItemText*>(menu->FindItem(name))->GetText()); };
    ASSERT_EQ(menu->GetFocusItem(), menu->FindItem("a"));
    EXPECT_EQ(text("description_text"), "About A");

    // Text 2 (a button token) then text 1 make two segments, the first with its action.
    const CMenu::SHelpSegment first = menu->GetHelpSegment(0);
    const CMenu::SHelpSegment second = menu->GetHelpSegment(1);
    EXPECT_EQ(first.m_iAction, 15) << "DPAD_DN";
    EXPECT_EQ(second.m_iAction, 0) << "a text without a token";
    EXPECT_GE(second.m_fX, first.m_fX) << "measured with the help item's font (none loaded here)";
    // An action of -1 marks a segment that doesn't exist, while 0 is a real segment without a
    // button. The checks below rely on that difference.
    EXPECT_EQ(menu->GetHelpSegment(2).m_iAction, -1);

    // On "b" the menu's text 1 is the file's default and text 2 a blank: one segment, and
    // nothing of the longer line stays clickable.
    menu->SetFocusItem(menu->FindItem("b"));
    // "b" has no desctext, so the menu's own is shown. Its desctext2 of one space still counts as
    // set, and so hides the menu's "$DPAD_DN Down" instead of falling back to it.
    EXPECT_EQ(text("description_text"), "Pick one");
    EXPECT_EQ(menu->GetHelpSegment(0).m_iAction, 0);
    EXPECT_EQ(menu->GetHelpSegment(1).m_iAction, -1);
    // A text the menu sets wins over the focused item's.
    menu->SetDescText(0, "Set by the screen");
    // The focus hasn't moved since the text was set, so the descriptions are refreshed by hand
    // before the item is read.
    menu->UpdateDescriptions();
    EXPECT_EQ(text("description_text"), "Set by the screen");
}

TEST_F(MenuAnimsTest, RemoteMenuEventsComeOnlyFromThePlayersOfTheOnlineGame)
{
    WriteMenu("anims_remote", R"(<MENU>
      <item name="a" text="A" startactive="true" mode="0"/>
      <item name="b" text="B" mode="0"/>
      <item name="hidden" text="H" hide="true"/>
      <item name="off" text="O" enabled="false"/>
      <item name="box" type="MENU_ITEM_LISTBOX"/>
      <mode name="first"/>
      <mode name="second"/>
    </MENU>)");
    CMenu* menu = Open("anims_remote");
    ASSERT_NE(menu, nullptr);
    CNetPlayManager& net = GetNetPlayManager();

    // The payload: little-endian value, a name of at most 47 characters, 52 bytes.
    SMenuRemoteEvent event;
    event.m_uKind = 1;
    event.m_uValue = 0x030201;
    // Fills the whole name, terminator included, so that Write has to end the string itself.
    std::memset(event.m_szName, 'x', sizeof(event.m_szName));
    uint8_t bytes[SMenuRemoteEvent::kBytes];
    event.Write(bytes);
    // The value takes bytes 1 to 3, lowest first: 0x030201 is stored as 1, 2, 3. The name starts
    // at byte 4, and its last byte, 4 + 47 = 51, closes the 52-byte payload.
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(bytes[4 + 47], 0) << "the name stays ended";
    SMenuRemoteEvent read;
    // One byte short of the full size is refused outright, so a truncated payload is not read in
    // part.
    EXPECT_FALSE(read.Read(bytes, 51));
    ASSERT_TRUE(read.Read(bytes, SMenuRemoteEvent::kBytes));
    EXPECT_EQ(read.m_uValue, 0x030201u);
    EXPECT_EQ(std::strlen(read.m_szName), 47u);

    // These helpers copy with strcpy, so a name must fit in 47 characters plus its terminator.
    auto focus = [](const char* name)
    {
        SMenuRemoteEvent e;
        e.m_uKind = 2;
        std::strcpy(e.m_szName, name);
        return e;
    };
    auto mode = [](uint32_t value)
    {
        SMenuRemoteEvent e;
        e.m_uKind = 1;
        e.m_uValue = value;
        return e;
    };
    // Outside the network menu flow nothing applies.
    net.SetStateForTest(0);
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(focus("b"), 2));
    net.SetStateForTest(4);
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(focus("b"), 2)) << "no such player";
    // A player 2 that already exists turns into null and stops the test at the assert, so the test
    // never borrows, or later removes, a player it didn't add.
    CNetPlayer* player = net.FindPlayer(2) ? nullptr : net.AddPlayer(2);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(menu->ApplyRemoteMenuEvent(focus("b"), 2));
    EXPECT_EQ(menu->GetFocusItem(), menu->FindItem("b"));
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(focus("hidden"), 2));
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(focus("off"), 2));
    // The refused events for the hidden and the disabled item must leave the focus where the last
    // accepted one put it.
    EXPECT_EQ(menu->GetFocusItem(), menu->FindItem("b"));
    // The menu has two modes, so the valid indexes are 0 and 1, and 2 is the first one out of
    // range.
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(mode(2), 2)) << "the mode count";
    EXPECT_TRUE(menu->ApplyRemoteMenuEvent(mode(1), 2));
    // As with a local change, the remote mode is only pending until the items are updated.
    EXPECT_EQ(menu->GetPendingMode(), 1);
    // Kind 4: a list box's selection; a name that is no list box, or no change, does nothing.
    auto* box = static_cast<CMenuItemListBox*>(menu->FindItem("box"));
    ASSERT_NE(box, nullptr);
    for (const char* row : {"r0", "r1", "r2"})
        box->AddRow(row, false);
    auto select = [](const char* name, uint32_t row)
    {
        SMenuRemoteEvent e;
        e.m_uKind = 4;
        e.m_uValue = row;
        std::strcpy(e.m_szName, name);
        return e;
    };
    EXPECT_TRUE(menu->ApplyRemoteMenuEvent(select("box", 2), 2));
    EXPECT_EQ(box->GetSelectedIndex(), 2);
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(select("box", 2), 2)) << "already selected";
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(select("b", 1), 2)) << "not a list box";
    // Three rows were added, so the valid rows are 0 to 2. A row past them is refused, not
    // clamped, and the selection stays at 2.
    EXPECT_FALSE(menu->ApplyRemoteMenuEvent(select("box", 7), 2)) << "past the rows";
    EXPECT_EQ(box->GetSelectedIndex(), 2);
    // The manager isn't built by this test, so the added player and the state are put back for
    // whatever uses it next.
    net.RemovePlayer(player, false);
    net.SetStateForTest(0);
}
