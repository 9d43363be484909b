// The menu stack on small test menus read from menu files in a scratch data folder: the
// live menu requested again, a menu opened over another and closed again, no_stack and
// clearonclose menus, the refused last close, ReturnToMenu, two requests in a frame, the
// full return stack, the game clock; and the "ng_" menu files and a missing menu file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Command.h"
#include "core/files/FileMgr.h"
#include "input/Input.h"
#include "render/Scene.h"
#include "ui_menus/MenuDataFolder.h"
#include "ui/menus/MenuMgr.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
CDataFolderEnvironment* g_pData = MenuDataFolder();

void WriteCompiled(const std::string& path, const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    ASSERT_TRUE(g_pData->m_scratch.Write(path, std::string(bytes.begin(), bytes.end()))) << path;
}

// A menu file and its package list.
void WriteMenu(const std::string& file, const std::string& attributes)
{
    WriteCompiled("ui/menus/" + file + ".xmlb", "<MENU type=\"stacktest\" " + attributes + "/>");
    WriteCompiled("packages/generated/maps/package/menus/" + file + ".pkgb", "<packagedef/>");
}

int g_iTransitions = 0;
std::vector<std::string> g_ran;

// A test screen: its focus, mode and item state go into its history record and come
// back from it; its close animation counts the closing transitions it plays.
class CStackTestMenu final : public CMenu
{
  public:
    bool PlaySceneAnim(uint32_t name, int32_t channel) override
    {
        if (name != 0 && channel == 2) ++g_iTransitions;
        return false;
    }
    bool SaveHistory(SMenuHistoryRecord& record) override
    {
        CMenu::SaveHistory(record);
        std::snprintf(record.m_szFocusItem, sizeof(record.m_szFocusItem), "%s", m_focus.c_str());
        record.m_uMode = m_uMode;
        record.m_auItemState[0] = m_uState;
        return true;
    }
    bool RestoreHistory(const SMenuHistoryRecord& record) override
    {
        m_focus = record.m_szFocusItem;
        m_uMode = record.m_uMode;
        m_uState = record.m_auItemState[0];
        return true;
    }
    std::string m_focus;
    uint8_t m_uMode = 255;
    uint32_t m_uState = 0;
};

CMenu* CreateStackTestMenu(CMenuStore& store)
{
    return store.Create<CStackTestMenu>();
}

// "ran <word>": the menus' open and close command lines record themselves.
void RanCommand(const char** cursor)
{
    const char* word = GetCommand().NextToken(cursor);
    g_ran.push_back(word ? word : "");
}
bool g_bExitRan = false;
void MainMenuExit(const char**)
{
    g_bExitRan = true;
}

class MenuStackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        static bool s_up = false;
        if (!s_up)
        {
            GetScene().Init();
            GetMenuMgr().Init();
            RegisterMenuType("stacktest", CreateStackTestMenu);
            WriteMenu("a", "opencmd=\"ran open_a\"");
            WriteMenu("b", "closecmd=\"ran close_b\"");
            WriteMenu("c", "");
            WriteMenu("nostack", "no_stack=\"true\"");
            WriteMenu("clearing", "clearonclose=\"true\"");
            WriteMenu("every", "all_controllers=\"true\"");
            s_up = true;
        }
        GetCommand().Register("ran", RanCommand);
        // The real command would reset the game: a stand-in records that it ran.
        GetCommand().Unregister("mainmenuexit");
        GetCommand().Register("mainmenuexit", MainMenuExit);
        GetMenuMgr().CloseAllMenus();
        GetCommand().ClearPending();
        g_ran.clear();
        g_iTransitions = 0;
        g_bExitRan = false;
    }
    void TearDown() override
    {
        GetMenuMgr().CloseAllMenus();
        GetCommand().ClearPending();
        GetCommand().Unregister("ran");
        GetCommand().Unregister("mainmenuexit");
    }
    // One menu update (the clock does not matter to instant transitions).
    static void Update() { GetMenuMgr().Update(0.016f); }
    // Requests the menu and updates until it is live and its opening has ended.
    static void Open(const char* name)
    {
        GetMenuMgr().RequestMenu(name, "");
        for (int i = 0; i < 4 && (!GetMenuMgr().IsLiveMenu(name) || GetMenuMgr().IsOpening()); ++i)
            Update();
    }
    static CStackTestMenu* Live() { return static_cast<CStackTestMenu*>(GetMenuMgr().GetLiveMenu()); }
};
} // namespace

TEST_F(MenuStackTest, TheLiveMenuRequestedAgainChangesNothing)
{
    CMenuMgr& menus = GetMenuMgr();
    Open("a");
    ASSERT_TRUE(menus.IsLiveMenu("a"));
    GetClock().Resume();
    const int transitions = g_iTransitions;
    menus.RequestMenu("A", "");
    Update();
    EXPECT_TRUE(menus.IsLiveMenu("a"));
    EXPECT_EQ(menus.GetMenuHistoryCount(), 0);
    EXPECT_EQ(g_iTransitions, transitions);
    EXPECT_FALSE(menus.IsClosing());
    EXPECT_FALSE(GetClock().IsPaused()) << "no clock pause";
}

TEST_F(MenuStackTest, AMenuOverAnotherQueuesBehindItsCloseAndClosingItReopensTheFirstAsItWas)
{
    CMenuMgr& menus = GetMenuMgr();
    Open("a");
    Live()->m_focus = "play";
    Live()->m_uMode = 3;
    Live()->m_uState = 7;
    menus.RequestMenu("b", "");
    Update();
    // A is pushed and closes through its closing transition; B waits for it.
    EXPECT_EQ(menus.GetMenuHistoryCount(), 1);
    EXPECT_STREQ(menus.GetHistoryRecord(0).m_szMenu, "a");
    EXPECT_TRUE(menus.IsLiveMenu("a"));
    EXPECT_TRUE(menus.IsClosing());
    EXPECT_EQ(g_iTransitions, 1);
    Update();
    EXPECT_TRUE(menus.IsLiveMenu("b"));

    // Closing B reopens A with its focus, mode and item state.
    menus.CloseMenu(nullptr, "");
    for (int i = 0; i < 4 && !menus.IsLiveMenu("a"); ++i)
        Update();
    ASSERT_TRUE(menus.IsLiveMenu("a"));
    EXPECT_EQ(Live()->m_focus, "play");
    EXPECT_EQ(Live()->m_uMode, 3);
    EXPECT_EQ(Live()->m_uState, 7u);
    EXPECT_EQ(menus.GetMenuHistoryCount(), 0);
    // The menus' command lines were queued: A's open (twice) and B's close.
    GetCommand().Update();
    GetCommand().Update();
    EXPECT_NE(std::find(g_ran.begin(), g_ran.end(), "close_b"), g_ran.end());
    EXPECT_NE(std::find(g_ran.begin(), g_ran.end(), "open_a"), g_ran.end());
}

// Every closing queues the close command (the line comes back after it ran), and a menu for
// all controllers takes the primary controller away while it is open and gives it back.
TEST_F(MenuStackTest, EveryClosingQueuesTheCloseCommandAndAllControllersGiveThePrimaryBack)
{
    CMenuMgr& menus = GetMenuMgr();
    Open("b");
    CMenu* b = menus.GetLiveMenu();
    ASSERT_NE(b, nullptr);
    b->OnClose();
    b->OnClose();
    GetCommand().Update();
    EXPECT_EQ(std::count(g_ran.begin(), g_ran.end(), "close_b"), 2);
    EXPECT_STREQ(b->GetCloseCommandLine(), "ran close_b");

    CInput& input = GetInput();
    const int32_t before = input.GetPrimaryController();
    input.SetPrimaryController(1);
    Open("every");
    ASSERT_TRUE(menus.IsLiveMenu("every"));
    EXPECT_EQ(input.GetPrimaryController(), -1) << "every controller drives it";
    EXPECT_EQ(menus.GetSavedController(), 1);
    Open("c");
    ASSERT_TRUE(menus.IsLiveMenu("c"));
    EXPECT_EQ(input.GetPrimaryController(), 1);
    EXPECT_EQ(menus.GetSavedController(), -1);
    input.SetPrimaryController(before);
}

TEST_F(MenuStackTest, StackRulesAsATable)
{
    CMenuMgr& menus = GetMenuMgr();
    // A no_stack menu is never pushed: closing the menu above it returns below it.
    Open("a");
    Open("nostack");
    Open("b");
    EXPECT_EQ(menus.GetMenuHistoryCount(), 1);
    EXPECT_STREQ(menus.GetHistoryRecord(0).m_szMenu, "a");

    // A clearonclose menu empties the stack when it closes.
    menus.CloseAllMenus();
    Open("a");
    Open("clearing");
    EXPECT_EQ(menus.GetMenuHistoryCount(), 1);
    menus.CloseMenu(nullptr, "");
    Update();
    Update();
    EXPECT_EQ(menus.GetMenuHistoryCount(), 0);
    EXPECT_STREQ(menus.GetLiveMenuName(), "");

    // The only menu, with no zone and nothing pending, cannot be closed.
    menus.CloseAllMenus();
    Open("a");
    bool toPlay = true;
    EXPECT_FALSE(menus.CanCloseMenu(&toPlay));
    EXPECT_FALSE(toPlay);
    menus.CloseMenu(nullptr, "");
    Update();
    EXPECT_TRUE(menus.IsLiveMenu("a"));
    EXPECT_FALSE(menus.IsClosing());

    // ReturnToMenu without dropping keeps the record on top with an empty focus.
    Live()->m_focus = "options";
    Open("b");
    Open("c");
    ASSERT_EQ(menus.GetMenuHistoryCount(), 2);
    menus.ReturnToMenu("a", false);
    ASSERT_EQ(menus.GetMenuHistoryCount(), 1);
    EXPECT_STREQ(menus.GetHistoryRecord(0).m_szMenu, "a");
    EXPECT_STREQ(menus.GetHistoryRecord(0).m_szFocusItem, "");
    menus.ReturnToMenu("a", true);
    EXPECT_EQ(menus.GetMenuHistoryCount(), 0);

    // Two requests in one frame open the second; a request opens on the next update.
    menus.CloseAllMenus();
    menus.RequestMenu("a", "");
    menus.RequestMenu("b", "");
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
    Update();
    EXPECT_TRUE(menus.IsLiveMenu("b"));
}

TEST_F(MenuStackTest, AFullReturnStackAndADuplicateAreIgnored)
{
    CMenuMgr& menus = GetMenuMgr();
    const char* names[] = {"a", "b", "c"};
    // Alternating menus: each open pushes the live one unless it is on the stack already.
    Open("a");
    Open("b");
    Open("a");
    EXPECT_EQ(menus.GetMenuHistoryCount(), 2) << "a then b";
    Open("b");
    EXPECT_EQ(menus.GetMenuHistoryCount(), 2) << "a is on the stack already";
    (void)names;
    // Ten distinct records fill it; the eleventh push is ignored.
    menus.CloseAllMenus();
    for (int i = 0; i < 12; ++i)
    {
        const std::string name = "m" + std::to_string(i);
        WriteMenu(name, "");
        Open(name.c_str());
    }
    EXPECT_EQ(menus.GetMenuHistoryCount(), CMenuMgr::kHistorySize);
    EXPECT_STREQ(menus.GetHistoryRecord(9).m_szMenu, "m9");
}

TEST_F(MenuStackTest, TheGameClockPausesWhileAMenuIsOpenAndResumesWhenNoneIsLeft)
{
    CMenuMgr& menus = GetMenuMgr();
    GetClock().Resume();
    Open("a");
    EXPECT_TRUE(GetClock().IsPaused());
    menus.KillMenus(false);
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
    EXPECT_FALSE(GetClock().IsPaused());
}

TEST_F(MenuStackTest, MenuFilesComeFromTheNgPackageFirstAndAMissingFileLeavesToTheMainMenu)
{
    CMenuMgr& menus = GetMenuMgr();
    // With the package "ng_<name>" the "ng_" file is read, the plain one when it is missing.
    WriteMenu("ng_both", "opencmd=\"ran ng\"");
    WriteMenu("both", "opencmd=\"ran plain\"");
    WriteCompiled("packages/generated/maps/package/menus/ng_pkgonly.pkgb", "<packagedef/>");
    WriteMenu("pkgonly", "opencmd=\"ran plain_only\"");
    WriteCompiled("ui/menus/ng_nopkg.xmlb", "<MENU type=\"stacktest\" opencmd=\"ran ng_without_package\"/>");
    WriteMenu("nopkg", "opencmd=\"ran plain_without_package\"");
    const struct
    {
        const char* m_pszMenu;
        const char* m_pszRan;
    } kCases[] = {
        {"both", "ng"},
        {"pkgonly", "plain_only"},
        {"nopkg", "plain_without_package"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_pszMenu);
        menus.CloseAllMenus();
        GetCommand().ClearPending();
        g_ran.clear();
        Open(c.m_pszMenu);
        ASSERT_TRUE(menus.IsLiveMenu(c.m_pszMenu));
        GetCommand().Update();
        ASSERT_EQ(g_ran.size(), 1u);
        EXPECT_EQ(g_ran[0], c.m_pszRan);
    }

    // No menu file and no zone: nothing opens and the game leaves to the main menu.
    menus.CloseAllMenus();
    menus.RequestMenu("nowhere", "");
    Update();
    EXPECT_STREQ(menus.GetLiveMenuName(), "");
    EXPECT_TRUE(g_bExitRan);
}
