// The licence text's pages and the start screen's idle clock and accept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Clock.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "online/ProfileInfo.h"
#include "game/save/SaveLoad.h"
#include "support/ScratchFolder.h"
#include "ui/menus/MenuEULA.h"
#include "ui/menus/MenuMain.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuStart.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// A licence file of version 5 with the given lines after the version line.
std::string WriteLicence(const std::string& folder, int lines, int lineLength)
{
    const std::string path = folder + "/eula.txt";
    // Binary mode keeps the newline one byte on Windows too, so each line takes exactly lineLength
    // + 1 characters.
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    fputs("5 the version\n", file);
    for (int i = 0; i < lines; ++i)
    {
        std::string line = std::to_string(i);
        // Dots pad the number to the wanted length, but resize would also cut a number that is
        // longer. The highest number used is 14013, five digits in a line of 6, so a dot still
        // follows it.
        line.resize(size_t(lineLength), '.');
        fputs((line + "\n").c_str(), file);
    }
    fclose(file);
    return path;
}

// The number at the start of a page's first line.
int FirstLine(const char* page)
{
    // atoi stops at the first dot, so a line that begins "14...." reads as 14.
    return atoi(page);
}
} // namespace

TEST(LicenceText, PagesForwardAndBackWithinTheText)
{
    CScratchFolder folder;
    CLicenceText text;
    char page[CLicenceText::kPageSize];
    ASSERT_TRUE(text.Open(WriteLicence(folder.Path(), 30, 20).c_str()));
    EXPECT_EQ(text.GetVersion(), 5u);
    const struct
    {
        const char* m_pCase;
        bool m_bForward;
        bool m_bShown;
        // Holds -1 where no page is shown, and is not compared then.
        int m_iFirstLine;
        int m_iCounter;
    } steps[] = {
        {"back with no page shown does nothing", false, false, -1, 0},
        {"the first page", true, true, 0, 1},
        {"back on the first page does nothing", false, false, -1, 1},
        {"the second page", true, true, 14, 2},
        {"back from the second shows the first", false, true, 0, 1},
        {"forward again shows the second", true, true, 14, 2},
        {"the last two lines", true, true, 28, 3},
        {"forward at the end does nothing", true, false, -1, 3},
        {"back shows the second", false, true, 14, 2},
    };
    // The rows share one CLicenceText and each starts from the page the row before left, so their
    // order matters. A refused step must leave the counter as it was.
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.m_pCase);
        const bool shown = s.m_bForward ? text.NextPage(page) : text.PrevPage(page);
        EXPECT_EQ(shown, s.m_bShown);
        if (shown)
        {
            EXPECT_EQ(FirstLine(page), s.m_iFirstLine);
        }
        EXPECT_EQ(text.GetPageCounter(), s.m_iCounter);
    }
}

TEST(LicenceText, ALineThatWouldFillThePageIsLeftOff)
{
    CScratchFolder folder;
    CLicenceText text;
    char page[CLicenceText::kPageSize];
    // Lines of 200 characters and a newline: nine make 1,809, a tenth would reach 2,010.
    ASSERT_TRUE(text.Open(WriteLicence(folder.Path(), 14, 200).c_str()));
    ASSERT_TRUE(text.NextPage(page));
    EXPECT_EQ(strlen(page), 9u * 201u);
    EXPECT_FALSE(text.NextPage(page)) << "the page took all 14 lines";
    char bounded[CLicenceText::kPageSize] = "abc";
    // The 3 characters already there and these 1,996 make 1,999, which fits. The refused append
    // after it must leave the text unchanged.
    EXPECT_TRUE(AppendTextBounded(bounded, std::string(1996, 'x').c_str()));
    EXPECT_FALSE(AppendTextBounded(bounded, "y")) << "2,000 characters are too many";
    EXPECT_EQ(strlen(bounded), 1999u);
}

TEST(LicenceText, PagingForwardStopsAtTheThousandthPage)
{
    CScratchFolder folder;
    CLicenceText text;
    char page[CLicenceText::kPageSize];
    ASSERT_TRUE(text.Open(WriteLicence(folder.Path(), 1001 * 14, 6).c_str()));
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(text.NextPage(page)) << i;
    EXPECT_EQ(FirstLine(page), 999 * 14);
    // Fourteen lines are still unread here, so the refusal comes from the page limit and not from
    // the end of the text.
    EXPECT_FALSE(text.NextPage(page)) << "page 1,001 stays unshown";
    EXPECT_EQ(text.GetPageCounter(), 1000);
    ASSERT_TRUE(text.PrevPage(page));
    EXPECT_EQ(FirstLine(page), 998 * 14) << "back from the last page kept";
}

TEST(LicenceText, AMissingFileHasVersionZeroAndNoPages)
{
    CLicenceText text;
    char page[CLicenceText::kPageSize];
    EXPECT_FALSE(text.Open("/nonexistent/eula.txt"));
    EXPECT_EQ(text.GetVersion(), 0u);
    EXPECT_FALSE(text.NextPage(page));
}

TEST(StartScreen, TheAttractMovieWaitsForThirtyIdleSecondsAndNoPopup)
{
    CMenuStart start;
    CPopupDialog& popup = GetPopupDialog();
    popup.CloseAll();
    start.AdvanceIdle(0, 20.0f);
    start.AdvanceIdle(1u << 4, 0.1f); // a button
    // The button drops the 20 seconds and its own frame's 0.1 as well. Without that reset the 29
    // seconds below would pass thirty and start the movie.
    EXPECT_EQ(start.GetIdleTime(), 0.0f);
    start.AdvanceIdle(1u << 2, 29.0f); // bits below MENU_ACCEPT are not buttons
    EXPECT_FALSE(start.IsMovieStarted());
    popup.Begin(1);
    popup.SetText("busy");
    popup.Show();
    // The idle clock runs on behind a popup and only the start is held back. It reaches 31 here,
    // so 0.1 more after the popup closes is enough; without these 2 seconds it would stand at
    // 29.1.
    start.AdvanceIdle(0, 2.0f);
    EXPECT_FALSE(start.IsMovieStarted()) << "never while a popup is open";
    popup.CloseAll();
    start.AdvanceIdle(0, 0.1f);
    EXPECT_TRUE(start.IsMovieStarted());
}

TEST(StartScreen, AcceptWhileTheProfileLoadRunsStartsNoSecondLoad)
{
    CMenuStart start;
    CSaveLoad2& save = GetSaveLoad();
    save.SetState(1); // a profile load running
    start.Accept(-1);
    EXPECT_TRUE(start.IsProfileLoadStarted());
    // The state is changed between the two accepts so that a second accept that touched it would
    // show.
    save.SetState(7);
    start.Accept(-1);
    EXPECT_EQ(save.GetState(), 7) << "the running load stands";
    save.SetState(0);
}

TEST(MainMenu, AnOnlineStartEndsAtOnceForAProfileThatIsNotOnline)
{
    const struct
    {
        const char* m_pCase;
        uint32_t m_uState;
        float m_fAfter;
        const char* m_pRequested;
        bool m_bOnlineOk;
    } cases[] = {
        {"signed out", CProfileInfo::kSignedOut, 1.0f, "", false},
        {"offline", CProfileInfo::kOffline, 1.0f, "", false},
        {"online", CProfileInfo::kOnline, 1.0f, "campaign_lobby", true},
        {"online after the deadline", CProfileInfo::kOnline, 31.0f, "", false},
    };
    CInput& input = GetInput();
    if (input.GetControllerCount() < 1) input.Initialize();
    GetMultiplayer().SetPrimaryController(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pCase);
        // The menu manager and the popup are shared between the cases. The lobby requested by
        // "online" would otherwise still be there for the next case, which expects no menu.
        GetMenuMgr().RequestMenu("", nullptr);
        GetPopupDialog().CloseAll();
        GetProfileInfo().OverrideSignInState(input.GetPlayerForController(0), c.m_uState);
        CMenuMain menu;
        const float now = GetClock().GetGameSeconds();
        CMenuMain::StartOnline(false);
        ASSERT_TRUE(CMenuMain::GetOnlineStartState(nullptr));
        // The step is given the time to judge by, so the deadline can pass without waiting 31
        // seconds.
        menu.StepOnlineStart(now + c.m_fAfter);
        // Preset to the opposite of the expected result, so a call that leaves it unwritten fails
        // the check.
        bool ok = !c.m_bOnlineOk;
        EXPECT_FALSE(CMenuMain::GetOnlineStartState(&ok)) << "the attempt ended";
        EXPECT_EQ(ok, c.m_bOnlineOk);
        EXPECT_STREQ(GetMenuMgr().GetRequestedMenuName(), c.m_pRequested);
        EXPECT_EQ(GetPopupDialog().IsOpen(), !c.m_bOnlineOk) << "the failure message shows";
    }
    GetPopupDialog().CloseAll();
    GetMenuMgr().RequestMenu("", nullptr);
    GetProfileInfo().OverrideSignInState(0, CProfileInfo::kSignedOut);
    GetMultiplayer().SetPrimaryController(-1);
    // A join start is cancelled by the lobby; a plain one is not.
    CMenuMain::StartOnline(false);
    CMenuMain::CancelJoinStart();
    EXPECT_TRUE(CMenuMain::GetOnlineStartState(nullptr));
    // The plain attempt is still running here. The new start takes its place as a join, which the
    // cancel can end, so no attempt is left running for later tests.
    CMenuMain::StartOnline(true);
    CMenuMain::CancelJoinStart();
    EXPECT_FALSE(CMenuMain::GetOnlineStartState(nullptr));
}
