// The pause menu, the loading screen, the movie screen and the image viewer in the running
// game on the demo data, driven through the null pad.
#include <cstring>
#include <string>
#include <vector>

#include "MenuScreensFixture.h"
#include "game/PipeSession.h"
#include "input/Input.h"
#include "game/tips/TipSystem.h"
#include "core/data/XmlbDocument.h"
#include "core/data/Strings.h"
#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/StatBoard.h"
#include "game/missions/MissionMgr.h"
#include "game/review/ReviewPaths.h"
#include "online/NetMenuManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"
#include "render/MovieManager.h"
#include "ui/hud/Subtitles.h"
#include "ui/menus/MenuImageViewer.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuLoading.h"
#include "ui/menus/MenuMovie.h"
#include "ui/menus/MenuPDA.h"
#include "online/net/NetManager.h"
#include "render/ProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/MenuWidgets.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
const char* TextOf(CMenu* menu, const char* item)
{
    CMenuItem* found = menu ? menu->FindItem(item) : nullptr;
    return found && found->IsTextItem() ? static_cast<CMenuItemText*>(found)->GetText() : "";
}

class PauseMenuGame : public MenuScreenGameTest
{
  protected:
    void SetUp() override
    {
        MenuScreenGameTest::SetUp();
        ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    }
    void TearDown() override
    {
        GetNetPlayManager().SetStateForTest(0);
        MenuScreenGameTest::TearDown();
    }
    CMenuPDA* OpenPause() { return static_cast<CMenuPDA*>(OpenMenu("pda")); }
    // Turns the pause menu to a page and waits for the page's transition.
    void TurnTo(CMenuPDA* pda, int32_t page)
    {
        pda->ChangeMode(page);
        for (int i = 0; i < 20 && pda->GetCurrentMode() != page; ++i)
            Frame();
    }
    void UntilClosed()
    {
        for (int i = 0; i < 60 && GetMenuMgr().IsLiveMenu("pda"); ++i)
            Frame();
    }
};

} // namespace

TEST_F(PauseMenuGame, PageZeroListsTheOpenObjectivesAndPageOneTheMainObjectivesSteps)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    EXPECT_EQ(pda->GetCurrentMode(), 0);
    ASSERT_NE(pda->GetFocusItem(), nullptr);
    EXPECT_STREQ(pda->GetFocusItem()->GetName(), "label_option01");
    const std::string overview = TextOf(pda, "object_toplevel");
    for (const char* step : {"Light the north beacon", "Light the gate beacon", "Light the south beacon"})
        EXPECT_NE(overview.find(step), std::string::npos) << step << " in " << overview;

    // Accept on the first option: page 1 focuses the first icon with open steps.
    Accept();
    for (int i = 0; i < 20 && pda->GetCurrentMode() != 1; ++i)
        Frame();
    ASSERT_EQ(pda->GetCurrentMode(), 1);
    EXPECT_EQ(pda->GetSelectedObjective(), 1);
    // The causeway's main objective: its number among the main objectives, reached by
    // stepping right along the icons.
    const SPdaObjectives& records = pda->GetObjectives();
    int32_t causeway = 0;
    for (int32_t n = 1; n <= CMenuPDA::kIcons && !causeway; ++n)
        if (const int32_t k = records.FindMain(n); k >= 0 && std::strcmp(records.m_a[k].m_pszName, "clear_the_road") == 0)
            causeway = n;
    ASSERT_GT(causeway, 0);
    for (int i = 0; i < CMenuPDA::kIcons && pda->GetSelectedObjective() != causeway; ++i)
        Right();
    ASSERT_EQ(pda->GetSelectedObjective(), causeway);
    EXPECT_STREQ(TextOf(pda, "object_name"), "Clear the Ashen Causeway");
    EXPECT_STREQ(TextOf(pda, "object_status"), GetStrings().Get(656));
    const std::string steps = TextOf(pda, "object_steps");
    EXPECT_NE(steps.find("Light the gate beacon"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("The stage's cue"), std::string::npos) << "another main objective's step";

    // Offline: back on page 1 returns to page 0 with its remembered focus; back there closes.
    Back();
    for (int i = 0; i < 20 && pda->GetCurrentMode() != 0; ++i)
        Frame();
    ASSERT_EQ(pda->GetCurrentMode(), 0);
    EXPECT_NE(std::strstr(CMenuPDA::GetRememberedFocus(1), "icon"), nullptr) << "page 1's focus is remembered";
    ASSERT_NE(pda->GetFocusItem(), nullptr);
    EXPECT_STREQ(pda->GetFocusItem()->GetName(), "label_option01");
    Back();
    UntilClosed();
    EXPECT_FALSE(GetMenuMgr().IsLiveMenu("pda"));
}

TEST_F(PauseMenuGame, WithNothingVisibleTheObjectivesPageSaysSoAndEnablesNoIcon)
{
    CMissionMgr& missions = GetMissionMgr();
    for (int32_t i = 0; i < missions.GetObjectiveCount(); ++i)
        missions.GetObjectiveText(missions.GetObjective(i)->acName, kObjHide);
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    TurnTo(pda, 1);
    ASSERT_EQ(pda->GetCurrentMode(), 1);
    EXPECT_STREQ(TextOf(pda, "object_name"), GetStrings().Get(1097));
    EXPECT_STREQ(TextOf(pda, "object_desc"), GetStrings().Get(1098));
    for (const char* icon : {"icon01", "icon02", "icon03", "icon04", "icon05", "icon06"})
        EXPECT_FALSE(pda->FindItem(icon)->IsEnabled()) << icon;
    EXPECT_EQ(pda->GetFocusItem(), nullptr);
}

TEST_F(PauseMenuGame, OnlineTheFirstBackWaitsAndTheSecondCloses)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    // The network menu flow runs on a session this machine hosts with no other player in it
    // yet (the session's menu state alone; its lock-step play is not started). With another
    // player in the session, Back during the wait offers to leave the game instead.
    nettest::CPipeModule peer(nettest::PipeConfig(200));
    nettest::CPeerSession cleanUp(peer);
    CNetPlayManager& session = GetNetPlayManager();
    ASSERT_TRUE(session.StartSession());
    session.SetHost(true);
    CNetPlayer* local = session.AddPlayer(0);
    ASSERT_NE(local, nullptr);
    local->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
    session.SetSessionState(4);
    ASSERT_TRUE(GetNetMenuManager().IsActive());
    GetNetMenuManager().MarkAllPlayersPaused(); // as the pause menu of an online game does
    Back();
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("pda"));
    EXPECT_TRUE(pda->IsWaiting());
    EXPECT_FALSE(pda->FindItem("label_option01")->IsEnabled()) << "the options wait too";
    Back();
    UntilClosed();
    EXPECT_FALSE(GetMenuMgr().IsLiveMenu("pda"));
}

// The players list opened over the pause menu keeps the game paused (as the pause menu
// does) and lets it show through; back returns to the pause menu.
TEST_F(PauseMenuGame, ThePlayersListOverThePauseMenuKeepsTheGamePaused)
{
    nettest::COnlineGame online;
    ASSERT_TRUE(online.Start(true));
    ASSERT_NE(OpenPause(), nullptr);
    ASSERT_TRUE(GetMenuMgr().IsLiveMenuGamePause());
    CMenu* list = OpenMenu("players_list");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(GetMenuMgr().IsLiveMenuGamePause()) << "a game running here alone leaves the others' step";
    EXPECT_FALSE(GetMenuMgr().IsLiveMenuFullscreen());
    Back();
    for (int i = 0; i < 60 && !GetMenuMgr().IsLiveMenu("pda"); ++i)
        Frame();
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("pda"));
}

TEST_F(PauseMenuGame, ThePlayersPageListsTheFourSlotsWithOnlyPresentControllersEnabled)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    TurnTo(pda, 2);
    ASSERT_EQ(pda->GetCurrentMode(), 2);
    CMenuItemList* players = pda->FindItem("players")->AsList();
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(players->GetCount(), 4);
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_EQ(players->GetRowValue(row), row);
    EXPECT_TRUE(players->IsRowEnabled(0)) << "the first player's pad";
    EXPECT_EQ(pda->GetFocusItem(), players);
    EXPECT_EQ(GetMultiplayer().GetActivePlayerCount(), 1);
    // The lone player's controller is also the secondary one: dropping it is refused.
    Accept();
    EXPECT_EQ(GetMultiplayer().GetActivePlayerCount(), 1);
    EXPECT_TRUE(GetMultiplayer().IsControllerActive(0));
    // Back returns to page 0.
    Back();
    for (int i = 0; i < 20 && pda->GetCurrentMode() != 0; ++i)
        Frame();
    EXPECT_EQ(pda->GetCurrentMode(), 0);
}

TEST_F(PauseMenuGame, TheFramesOptionCyclesTheHudsMapModeAndShowsIt)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    CHud& hud = GetHud();
    const uint32_t before = hud.GetAutoMapMode();
    EXPECT_STREQ(TextOf(pda, "label_option04"), GetStrings().Get(uint16_t(1051 + before)));
    for (int i = 0; i < 3; ++i)
        Down();
    ASSERT_NE(pda->GetFocusItem(), nullptr);
    ASSERT_STREQ(pda->GetFocusItem()->GetName(), "label_option04");
    Accept();
    const uint32_t after = hud.GetAutoMapMode();
    EXPECT_NE(after, before);
    EXPECT_LE(after, 1u) << "the option switches between the first two modes";
    EXPECT_STREQ(TextOf(pda, "label_option04"), GetStrings().Get(uint16_t(1051 + after)));
    EXPECT_EQ(pda->GetCurrentMode(), 0);
}

TEST_F(PauseMenuGame, TheOverviewScrollsWithTheVerticalStepWhileItHasMore)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    CMenuItem* item = pda->FindItem("object_toplevel");
    ASSERT_NE(item, nullptr);
    CMenuItemTextBox* box = item->AsTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->GetVisibleLines(), 0) << "the menu's scene gives the box its place";
    ASSERT_TRUE(box->IsScrollable()) << "the demo's open steps fill more than the box";
    EXPECT_STREQ(pda->GetDescText(0), GetStrings().Get(1066));
    const int32_t sounds = GetMenuMgr().GetUISoundCount();
    Down();
    EXPECT_EQ(box->GetScrollLine(), 1);
    EXPECT_GT(GetMenuMgr().GetUISoundCount(), sounds);
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), 0);
    // The same step moved the focus down the options.
    ASSERT_NE(pda->GetFocusItem(), nullptr);
    EXPECT_STREQ(pda->GetFocusItem()->GetName(), "label_option02");
    // Up again: back at the first line, where the box cannot scroll further up.
    Press(Gap::Display::igInputDevice::kSignalLeftPadUp);
    EXPECT_EQ(box->GetScrollLine(), 0);
}

TEST_F(PauseMenuGame, OnTheObjectivesPageAClickOnTheDownArrowScrollsTheSteps)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    TurnTo(pda, 1);
    ASSERT_EQ(pda->GetCurrentMode(), 1);
    CMenuItemTextBox* steps = pda->FindItem("object_steps")->AsTextBox();
    ASSERT_NE(steps, nullptr);
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "Step " + std::to_string(i) + "\n";
    steps->SetText(lines.c_str());
    ASSERT_TRUE(steps->IsScrollable());
    // The arrow laid under the pointer, whose player holds the mouse.
    float mx = 0.0f, my = 0.0f;
    ASSERT_TRUE(PointerAt(960, 540, mx, my));
    CMenuItem* down = pda->FindItem("dn_arrow_right");
    ASSERT_NE(down, nullptr);
    down->m_iX = int16_t(mx - 8.0f);
    down->m_iY = int16_t(my + 8.0f);
    GetInput().SetKeyboardPlayer(0);
    ASSERT_TRUE(GetInput().IsMouseAssigned());
    Mouse()->handleMessage(Gap::Display::kMsgLButtonDown, 0, Gap::Display::igMakePointParam(960, 540));
    Frame();
    Mouse()->handleMessage(Gap::Display::kMsgLButtonUp, 0, Gap::Display::igMakePointParam(960, 540));
    Frame();
    EXPECT_GT(steps->GetScrollLine(), 0);
    EXPECT_EQ(pda->GetCurrentMode(), 1);
}

TEST_F(PauseMenuGame, TheObjectiveIconsDrawFromTheActsSheetOverInvisibleItems)
{
    // The keep is of act 2, the first zone of act 1: each act's pause menu draws its icons
    // from its own sheet, not from the texture cache's stand-in for a missing one.
    const uint32_t standIn = GetTextureCache().GetHandle(GetTextureCache().GetDefaultTexture());
    for (const char* zone : {"demo_keep", "demo_zone"})
    {
        SCOPED_TRACE(zone);
        ASSERT_TRUE(Exec((std::string("loadextraction ") + zone).c_str()));
        ASSERT_TRUE(UntilZonePlaysWithHero(zone));
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        CMenuPDA* pda = OpenPause();
        ASSERT_NE(pda, nullptr);
        Accept();
        for (int i = 0; i < 20 && pda->GetCurrentMode() != 1; ++i)
            Frame();
        ASSERT_EQ(pda->GetCurrentMode(), 1);
        CMenuItemModel* icon = pda->FindItem("icon01")->AsModel();
        ASSERT_NE(icon, nullptr);
        EXPECT_STREQ(icon->GetModelName(), kMenuInvisibleModel);
        // The icon list draws its quads with the sheet's texture.
        Frame();
        bool drawn = false;
        for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
        {
            const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
            drawn |= p->m_pszGenerator && std::strcmp(p->m_pszGenerator, "CProcIcons") == 0 && p->m_uTexture != 0 &&
                     p->m_uTexture != standIn;
        }
        EXPECT_TRUE(drawn) << "the objective icons in the sheet's texture";
        EXPECT_EQ(pda->GetIconList().GetLayout(), 0x71) << "eight columns of two rows";
        GetMenuMgr().CloseAllMenus();
        for (int i = 0; i < 30 && GetMenuMgr().IsAnyMenuActive(); ++i)
            Frame();
    }
}

TEST_F(PauseMenuGame, TheReadyStatusShowsWhileTheNetworkCoreIsUp)
{
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    CMenuItemModel* bar = pda->FindItem("ready_status_bar")->AsModel();
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->GetModelName(), kMenuInvisibleModel);
    EXPECT_STREQ(TextOf(pda, "ready_status_label"), "");
    GetNetManager().SetFlag(1);
    Frame();
    EXPECT_STREQ(bar->GetModelName(), "ui/models/m_options_controls_bar");
    EXPECT_STREQ(TextOf(pda, "ready_status_label"), GetStrings().Get(609));
    GetNetManager().SetFlag(0);
    Frame();
    EXPECT_STREQ(bar->GetModelName(), kMenuInvisibleModel);
    EXPECT_STREQ(TextOf(pda, "ready_status_label"), "");
}

TEST_F(PauseMenuGame, OnlineTheOtherMachinesFramesMessageAndTheHostsCourseEndReachThePauseMenu)
{
    nettest::COnlineGame online;
    ASSERT_TRUE(online.Start(true));
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    const uint32_t before = GetHud().GetAutoMapMode();
    online.peer.Send(0, nettest::Message(netmenu::kMsgFramesMode, {}, true));
    ASSERT_TRUE(
        nettest::FramesUntil(*this, online.peer, [&] { return GetHud().GetAutoMapMode() != before; }));
    EXPECT_STREQ(TextOf(pda, "label_option04"), GetStrings().Get(uint16_t(1051 + GetHud().GetAutoMapMode())));

    // The host ends the course for everyone from the pause menu: it has left its part of
    // the pause and waits.
    ASSERT_FALSE(pda->IsWaiting());
    ASSERT_TRUE(Exec("runscript endComicMissionAfterAsync()"));
    EXPECT_TRUE(pda->IsWaiting());
    EXPECT_FALSE(pda->FindItem("label_option01")->IsEnabled());
}

// Once no player is left in the pause, the host's upkeep records the pause's end and the
// pause menu's close as whole action masks, which every machine applies in the same frame:
// the first player's controller holding 26 shuts the pause menu and clears every player's
// mark on every machine, this one included.
TEST_F(PauseMenuGame, OnlineTheInjectedCloseMaskShutsThePauseMenuAndClearsEveryMark)
{
    nettest::COnlineGame online;
    ASSERT_TRUE(online.Start(false));
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    CNetPlayManager& session = GetNetPlayManager();
    GetNetMenuManager().MarkAllPlayersPaused();
    ASSERT_TRUE(GetNetMenuManager().AnyPlayerLoaded());
    // Any other mask is the player's own input, which the menu reads as usual (no axes:
    // the sticks at rest).
    GetInput().SetPlayerInput(0, 27u, nullptr);
    pda->HandleInput();
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("pda"));
    EXPECT_TRUE(GetNetMenuManager().AnyPlayerLoaded());
    GetInput().SetPlayerInput(0, 26u, nullptr);
    pda->HandleInput();
    for (CNetPlayer* player = session.FirstPlayer(); player; player = session.GetPlayerList().NextElement())
        EXPECT_FALSE(player->GetFlags() & CNetPlayer::kFlagMenuPause) << player->GetId();
    UntilClosed();
    EXPECT_FALSE(GetMenuMgr().IsLiveMenu("pda"));
}

// The pause menu of the network menu flow hears the lobby: an event while a session runs
// changes nothing, one after the session has ended ends the menu's wait.
TEST_F(PauseMenuGame, OnlineALobbyEventAfterTheSessionEndedEndsTheWait)
{
    nettest::COnlineGame online;
    ASSERT_TRUE(online.Start(true));
    CMenuPDA* pda = OpenPause();
    ASSERT_NE(pda, nullptr);
    ASSERT_TRUE(GetNetLobbyMgr().HasEventCallback());
    pda->SetWaiting(true);
    GetNetLobbyMgr().PostEvent(1, nullptr);
    EXPECT_TRUE(pda->IsWaiting()) << "the session still runs";
    GetNetPlayManager().EndSession(false, false);
    GetNetLobbyMgr().PostEvent(1, nullptr);
    EXPECT_FALSE(pda->IsWaiting());
    EXPECT_TRUE(pda->FindItem("label_option01")->IsEnabled()) << "page 0 refreshed";
}

TEST_F(MenuScreenGameTest, LoadingTheDemoZoneShowsATipAndGoesOnByItself)
{
    ASSERT_TRUE(Frame());
    CTipSystem& tips = GetTipSystem();
    uint32_t seen = 0;
    for (int32_t id = 0; id < CTipSystem::kTipCount; ++id)
        seen += tips.GetSeenCount(id);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    uint32_t after = 0;
    for (int32_t id = 0; id < CTipSystem::kTipCount; ++id)
        after += tips.GetSeenCount(id);
    EXPECT_EQ(after, seen + 1) << "the loading screen picked one tip of data/tips.xml";
    EXPECT_STREQ(GetMenuMgr().GetLastMenuName(), "loading");
    for (int i = 0; i < 120 && GetMenuMgr().IsAnyMenuActive(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive()) << "offline the screen goes on by itself";
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    EXPECT_STREQ(GetMenuMgr().GetLoadingText(), "") << "the loading state is cleared";
}

// A zone that takes no tips shows none on its loading screen until the hard difficulty
// is unlocked, which brings them back.
TEST_F(MenuScreenGameTest, ANoTipsZoneShowsATipOnlyOnceTheHardDifficultyIsUnlocked)
{
    ASSERT_TRUE(Frame());
    const std::string xml = R"(<zones>
  <zone name="demo_zone" loading="maps\demo_zone" act="1" state="2" start_game="true"
        build="normal, demo" notips="true"/>
</zones>)";
    XmlbDocument document;
    ASSERT_NO_FATAL_FAILURE(UseZoneTable(xml, document));
    CTipSystem& tips = GetTipSystem();
    const auto seen = [&tips]()
    {
        uint32_t total = 0;
        for (int32_t id = 0; id < CTipSystem::kTipCount; ++id)
            total += tips.GetSeenCount(id);
        return total;
    };
    COptions& options = GetOptions();
    for (const bool hard : {false, true})
    {
        options.SetHardDifficultyUnlocked(hard);
        const uint32_t before = seen();
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        EXPECT_EQ(seen(), before + (hard ? 1u : 0u)) << hard;
        for (int i = 0; i < 120 && GetMenuMgr().IsAnyMenuActive(); ++i)
            ASSERT_TRUE(Frame());
        EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone") << hard;
    }
    options.SetHardDifficultyUnlocked(false);
    GetZoneInfoSystem().Load();
}

namespace
{
class MovieScreenGame : public MenuScreenGameTest
{
  protected:
    void TearDown() override
    {
        GetMovieManager().Shutdown();
        MenuScreenGameTest::TearDown();
    }
    CMenuMovie* PlayMovie(const char* name)
    {
        GetMenuMgr().SetNextMovie(name);
        return static_cast<CMenuMovie*>(OpenMenu("movie"));
    }
    // Frames until the subtitle clock of the movie passes the seconds.
    void WaitUntil(CMenuMovie* movie, float seconds)
    {
        for (int i = 0; i < 2000 && GetSubtitleTime(movie->GetSubtitles()) < seconds; ++i)
            ASSERT_TRUE(Frame());
    }
};
} // namespace

TEST_F(MovieScreenGame, TheSkipTimeHoldsTheSkipBackWithAWaitPromptThenOffersIt)
{
    ASSERT_TRUE(Frame());
    CMenuMovie* movie = PlayMovie("ferry");
    ASSERT_NE(movie, nullptr);
    EXPECT_FLOAT_EQ(movie->GetSkipTime(), 3.0f);
    EXPECT_EQ(movie->GetSubtitles().GetCount(), 3) << "movies/ferry.xmlb";
    WaitUntil(movie, 1.0f);
    Accept();
    EXPECT_TRUE(GetMenuMgr().IsMoviePlaying()) << "not skippable before 3 s";
    EXPECT_GT(movie->GetWaitPromptTime(), 0.0f);
    EXPECT_FLOAT_EQ(movie->GetSkipPromptTime(), 0.0f);
    WaitUntil(movie, 3.05f);
    Frame();
    EXPECT_GT(movie->GetSkipPromptTime(), 4.5f) << "the skip prompt shows for 5 s";
    EXPECT_FLOAT_EQ(movie->GetWaitPromptTime(), 0.0f);
    Accept();
    EXPECT_FALSE(GetMenuMgr().IsMoviePlaying()) << "accept now stops the movie";
}

TEST_F(MovieScreenGame, ANegativeSkipTimeKeepsTheMovieUnskippable)
{
    ASSERT_TRUE(Frame());
    CMenuMovie* movie = PlayMovie("outro");
    ASSERT_NE(movie, nullptr);
    EXPECT_LT(movie->GetSkipTime(), 0.0f);
    WaitUntil(movie, 0.4f);
    Accept();
    EXPECT_TRUE(GetMenuMgr().IsMoviePlaying());
    EXPECT_FALSE(movie->CanSkip());
    EXPECT_GT(movie->GetWaitPromptTime(), 0.0f);
}

TEST_F(MovieScreenGame, AnImageViewerThatCannotCloseIgnoresEveryInput)
{
    ASSERT_TRUE(Frame());
    CMenuImageViewer* viewer = static_cast<CMenuImageViewer*>(OpenMenu("image_viewer"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetFlags(), CMenuImageViewer::kCanClose | CMenuImageViewer::kAnyInput) << "the demo viewer";
    // The same viewer read from a menu root that says it cannot close.
    const std::string xml = "<MENU type=\"IMAGE_VIEWER_MENU\" canclose=\"false\"/>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("locked_viewer", bytes.data(), int32_t(bytes.size())));
    ASSERT_TRUE(viewer->Load(document.GetRoot("MENU")));
    EXPECT_EQ(viewer->GetFlags(), CMenuImageViewer::kAnyInput);
    Accept();
    Back();
    Press(Gap::Display::igInputDevice::kSignalStart);
    EXPECT_EQ(viewer->GetAcceptResult(), 1) << "MENU_OK does nothing";
    EXPECT_TRUE(GetMenuMgr().IsLiveMenu("image_viewer"));
}

namespace
{
// Two local players in competitive co-op in the demo zone: the loading screen's results
// look over the zone's statistics.
class ResultsLookGame : public MenuScreenGameTest
{
  protected:
    void SetUp() override
    {
        MenuScreenGameTest::SetUp();
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("builddefaultteam"));
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        PressPad1(Gap::Display::igInputDevice::kSignalStart);
        CPopupDialog& popup = GetPopupDialog();
        for (float until = GameSeconds() + 5.0f; GameSeconds() < until && !popup.IsLayerOpen(0);)
            ASSERT_TRUE(Frame());
        PressPad1(Gap::Display::igInputDevice::kSignalRightPadDown); // competitive
        PressPad1(Gap::Display::igInputDevice::kSignalRightPadDown); // the first hero offered
        ASSERT_TRUE(GetGameObject().IsRuntimeFlag11());
        ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);
    }
    void TearDown() override
    {
        GetNetPlayManager().SetStateForTest(0);
        MenuScreenGameTest::TearDown();
    }
    void PressPad1(int32_t signal)
    {
        auto* pad = Gap::Display::igGetNullInputBackend().getPad(1);
        pad->setSignal(signal, 1.0f);
        Frame();
        Frame();
        pad->setSignal(signal, 0.0f);
        Frame();
        Frame();
    }
    // The loading screen opened with a zone change pending, a few frames in.
    CMenuLoading* OpenResults()
    {
        // Both players did something in the zone, the first more.
        CZoneStats& stats = GetMap().GetZoneStats();
        stats.AddDamageDealt(0, 0, 120.0f);
        for (int i = 0; i < 4; ++i)
            stats.AddDefeat(0, 0, 0);
        stats.AddDamageDealt(1, 1, 40.0f);
        stats.AddDefeat(1, 1, 0);
        GetMenuMgr().SetPendingZoneName("demo_zone");
        EXPECT_TRUE(Exec("openmenu loading"));
        for (int i = 0; i < 10 && !GetMenuMgr().IsLiveMenu("loading"); ++i)
            Frame();
        return GetMenuMgr().IsLiveMenu("loading") ? static_cast<CMenuLoading*>(GetMenuMgr().GetLiveMenu()) : nullptr;
    }
};
} // namespace

TEST_F(ResultsLookGame, AcceptDuringTheBoardsAnimationEndsItAndSetsTheLoadingFlag)
{
    CMenuLoading* screen = OpenResults();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetStep(), CMenuLoading::kResults);
    EXPECT_EQ(screen->GetStatusLook(), 1);
    EXPECT_STRNE(GetMenuMgr().GetLoadingTitle(), "") << "the zone's title";
    StatBoard& board = GetMenuMgr().GetStatBoard();
    ASSERT_TRUE(board.IsAnimating());
    CInventorySystem& inventory = GetInventorySystem();
    const uint32_t money[2] = {inventory.GetMoney(0), inventory.GetMoney(1)};
    // Each player's live hero stands one point short of its next level, so the paid rank's
    // experience raises it; the hero's actor then holds the new level's maximum health.
    uint32_t heroes[CGame::kPlayers];
    CActor* hero[2] = {};
    for (int32_t player = 0; player < 2; ++player)
    {
        ASSERT_GT(GetGameObject().GetHeroes(heroes, player), 0) << player;
        hero[player] = GetActor(heroes[0]);
        ASSERT_NE(hero[player], nullptr);
        SCharacterRecord* record = hero[player]->GetStatRecord();
        ASSERT_NE(record, nullptr);
        const int32_t level = record->m_attributes.GetLevel();
        record->m_pStats->SetExperience(GetCharacters().GetExperienceForLevel(level + 1) - 1);
    }
    const float health[2] = {hero[0]->GetMaxHealth(), hero[1]->GetMaxHealth()};
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalRightPadDown, 1.0f);
    ASSERT_TRUE(Frame());
    Pad()->setSignal(Gap::Display::igInputDevice::kSignalRightPadDown, 0.0f);
    EXPECT_FALSE(board.IsAnimating()) << "ended at once";
    EXPECT_EQ(GetMenuMgr().GetLoadingFlag(), 1);
    // The frame the board stopped: the better rank is paid, the last rank is not.
    int32_t count = 0;
    const SStatResult* rows = board.GetResults(count);
    ASSERT_EQ(count, 2);
    SRankReward rewards[2];
    CMenuLoading::ComputeRankRewards(rows, count, GetMap().GetLevel(), 2, rewards);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(inventory.GetMoney(uint32_t(rows[i].m_iPlayer)),
                  money[rows[i].m_iPlayer] + uint32_t(rewards[i].m_iMoney))
            << "rank " << rows[i].m_iRank;
    EXPECT_TRUE(rewards[0].m_bGiven != rewards[1].m_bGiven) << "one rank paid, the last not";
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t player = rows[i].m_iPlayer;
        if (rewards[i].m_bGiven)
            EXPECT_GT(hero[player]->GetMaxHealth(), health[player]) << "the paid hero's actor levelled up";
        else
            EXPECT_EQ(hero[player]->GetMaxHealth(), health[player]);
    }
    // Offline the screen then goes on: the zone change, the cleared state, no menu.
    for (int i = 0; i < 60 && GetMenuMgr().IsAnyMenuActive(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive());
    EXPECT_STREQ(GetMenuMgr().GetLoadingTitle(), "");
    EXPECT_STREQ(GetMenuMgr().GetLoadingCharacter(), "");
}

TEST_F(ResultsLookGame, TheBoardDrawsThePlayersOnItsPanelWithTheirRanksAndAwardIcons)
{
    CMenuLoading* screen = OpenResults();
    ASSERT_NE(screen, nullptr);
    StatBoard& board = GetMenuMgr().GetStatBoard();
    ASSERT_TRUE(board.IsAnimating());
    // Every frame the board's lines are drawn: the players' headers among them.
    auto drawn = [](const char* text)
    {
        for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
            if (std::strstr(GetDrawnTextString(i)->text, text)) return true;
        return false;
    };
    // A player's header is the name of the hero that player drives.
    const CActor* lead = GetPlayerHero(0);
    ASSERT_TRUE(lead && lead->GetStatRecord());
    const char* first = lead->GetStatRecord()->GetDisplayName(lead);
    ASSERT_TRUE(first && first[0]);
    Frame();
    EXPECT_TRUE(drawn(first)) << first;
    // The panel behind it: a half-transparent black quad of the HUD sheets.
    bool panel = false;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive* p = GetRecordedProcPrimitive(i);
        panel |= p->m_iVertexCount > 0 && (p->m_aVertices[0].m_uColour >> 24) == 0x7f;
    }
    EXPECT_TRUE(panel);
    // Counted up: the first rank's line is appended to its player's header, and the award
    // icons stand in the board's icon model.
    for (int i = 0; i < 1200 && board.IsAnimating(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(board.IsAnimating());
    EXPECT_TRUE(screen->IsStatVoicePlaying()) << "the winner's voice line over the settled board";
    Frame();
    EXPECT_TRUE(drawn(GetStrings().Get(1271)));
    EXPECT_NE(board.GetIconModel(), nullptr) << "the winner's categories";
    // Accept goes on; the closed screen releases the board's model.
    // The zone change has gone to the map; once it has loaded, the screen waits for accept.
    for (int i = 0; i < 600 && (GetMap().IsLoading() || screen->GetStep() != CMenuLoading::kFinishing); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("loading"));
    EXPECT_EQ(GetMenuMgr().GetLoadingFlag(), 0);
    Accept();
    for (int i = 0; i < 60 && GetMenuMgr().IsAnyMenuActive(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(GetMenuMgr().IsAnyMenuActive());
    EXPECT_EQ(board.GetIconModel(), nullptr);
}

TEST_F(ResultsLookGame, AnOnlineClientNeverGoesOnByItself)
{
    GetNetPlayManager().SetStateForTest(2); // an online game runs, this machine no host
    CMenuLoading* screen = OpenResults();
    ASSERT_NE(screen, nullptr);
    GetMenuMgr().GetStatBoard().Finish();
    Wait(2.0f);
    ASSERT_TRUE(GetMenuMgr().IsLiveMenu("loading"));
    EXPECT_EQ(screen->GetStep(), CMenuLoading::kResults) << "no continue from the host";
    EXPECT_FALSE(screen->GetFlags() & CMenuLoading::kGoOn);
    EXPECT_STREQ(GetMenuMgr().GetLoadingCharacter(), "demo_zone") << "the zone change still waits";
}
