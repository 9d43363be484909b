// The main menu's and the host screen's questions played in the program from the start
// screen as `--input` plays it (screens_widgets2.txt): the main menu's leave question
// dismissed and answered to stay; a lone host's refused start, whose reason waits out its
// pause before an accept dismisses it; the accept on the host's own row, which drops nobody;
// the host's leave question answered "No", dismissed, and answered "Yes", which ends the
// match on a clock that keeps the run's fixed step; and the main menu's leave answer, which
// ends the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "core/Clock.h"
#include "core/data/Strings.h"
#include "online/platform/SteamWrapper.h"
#include "online/session/NetPlayManager.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// What one question of the road showed and how it went: the menu under it, the frames it
// stood open, and the menu and session once it closed.
struct SQuestion
{
    std::string m_kind; // "main leave", "host leave", "refused start", or the text
    std::string m_menu;
    uint32_t m_uOpened = 0, m_uClosed = 0;
    std::string m_menuAfter;
    int32_t m_iPlayersAfter = -1; // the session's players
};

// The kind of the open dialog by its own text and commands.
std::string QuestionKind()
{
    const CPopupDialog& popup = GetPopupDialog();
    for (int32_t i = 0; i < popup.GetOptionCount(); ++i)
    {
        if (std::strcmp(popup.GetOptionCommand(i), "exitGame()") == 0) return "main leave";
        if (std::strcmp(popup.GetOptionCommand(i), "confirmMenuCancel()") == 0) return "host leave";
    }
    if (std::strcmp(popup.GetText(), GetStrings().Get(4092)) == 0) return "refused start";
    if (std::strcmp(popup.GetText(), GetStrings().Get(11040)) == 0) return "creating";
    return popup.GetText();
}

std::string LiveMenu()
{
    return GetMenuMgr().GetLiveMenuName();
}

class Widgets2RoadGameTest : public StartingGameTest
{
  protected:
    // Plays the road to the frame that asks the program to stop, noting every question and
    // what the host screen focused after the accept on the player's own row.
    void PlayRoad()
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("screens_widgets2.txt", script, frames, &why)) << why;
        SQuestion* open = nullptr;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            // The platform's answers (the created match's lobby) arrive before the frame, as
            // the program's own loop delivers them.
            GetSteamWrapper().RunCallbacks();
            Gap::Display::igInputContext* input = GetInput().GetEngineInputManager();
            ASSERT_NE(input, nullptr);
            ASSERT_TRUE(script.apply(frame, *input)) << script.getError();
            const int64_t before = GetClock().GetNanoseconds(true);
            if (!Step())
            {
                m_uStopFrame = frame;
                return;
            }
            if (GetClock().GetNanoseconds(true) - before != GetClock().GetFixedStep() && m_uOffStep == 0)
                m_uOffStep = frame;
            const bool shown = GetPopupDialog().IsOpen();
            if (shown && !open)
            {
                SQuestion asked;
                asked.m_kind = QuestionKind();
                asked.m_menu = LiveMenu();
                asked.m_uOpened = frame;
                m_questions.push_back(asked);
                open = &m_questions.back();
            }
            else if (!shown && open)
            {
                open->m_uClosed = frame;
                m_bWatchAfter = true;
                open = nullptr;
            }
            // The menu and session a question left, once the queued answer has run.
            if (m_bWatchAfter && !m_questions.empty() && frame == m_questions.back().m_uClosed + 120)
            {
                m_questions.back().m_menuAfter = LiveMenu();
                m_questions.back().m_iPlayersAfter = GetNetPlayManager().GetPlayerCount();
                m_bWatchAfter = false;
            }
            // The road presses accept on the host's own row at frame 4950.
            if (frame == 5050 && LiveMenu() == "host")
            {
                const CMenuItem* focus = GetMenuMgr().GetLiveMenu()->GetFocusItem();
                m_ownRowFocus = focus ? focus->GetName() : "";
                m_iHostPlayers = GetNetPlayManager().GetPlayerCount();
            }
        }
    }

    std::vector<SQuestion> m_questions;
    bool m_bWatchAfter = false;
    uint32_t m_uStopFrame = 0, m_uOffStep = 0;
    std::string m_ownRowFocus;
    int32_t m_iHostPlayers = 0;
};
} // namespace

TEST_F(Widgets2RoadGameTest, TheMainMenuAndTheLoneHostAnswerTheirQuestionsAndTheLeaveEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    std::string seen;
    for (const SQuestion& q : m_questions)
        seen += q.m_kind + " on " + q.m_menu + " " + std::to_string(q.m_uOpened) + ".." + std::to_string(q.m_uClosed) +
                " -> " + q.m_menuAfter + " players " + std::to_string(q.m_iPlayersAfter) + "\n";

    // The dialogs after the licence's, in the road's order: the main menu's question twice,
    // the host screen's word while it creates the match (gone by itself), the refused start,
    // the host's question three times, and the main menu's last.
    std::vector<SQuestion> asked;
    for (const SQuestion& q : m_questions)
        if (q.m_menu != "eula" && q.m_menu != "start") asked.push_back(q);
    const struct
    {
        const char* kind;
        const char* menu;
        const char* after; // the live menu once it closed; "" for the last
        int32_t playersAfter;
    } kExpected[] = {
        {"main leave", "main", "main", 0},         // back dismisses it
        {"main leave", "main", "main", 0},         // stay
        {"creating", "host", "host", 1},           // the match is up: the lone host in it
        {"refused start", "host", "host", 1},      // accept after its pause
        {"host leave", "host", "host", 1},         // "No"
        {"host leave", "host", "host", 1},         // back dismisses it
        {"host leave", "host", "game_options", 0}, // "Yes" ends the match
        {"main leave", "main", "", 0},             // leave: the program ends
    };
    ASSERT_EQ(asked.size(), std::size(kExpected)) << seen;
    for (size_t i = 0; i < asked.size(); ++i)
    {
        EXPECT_EQ(asked[i].m_kind, kExpected[i].kind) << i << "\n" << seen;
        EXPECT_EQ(asked[i].m_menu, kExpected[i].menu) << i << "\n" << seen;
        if (!*kExpected[i].after) continue;
        EXPECT_NE(asked[i].m_uClosed, 0u) << i << " never closed\n" << seen;
        EXPECT_EQ(asked[i].m_menuAfter, kExpected[i].after) << i << "\n" << seen;
        EXPECT_EQ(asked[i].m_iPlayersAfter, kExpected[i].playersAfter) << i << "\n" << seen;
    }
    // The match was up within a second; the reason stood through the accept pressed at once
    // (frame 4300) and went with the later one (frame 4600).
    EXPECT_LT(asked[2].m_uClosed - asked[2].m_uOpened, 120u) << seen;
    EXPECT_GT(asked[3].m_uClosed, 4300u) << seen;
    EXPECT_LT(asked[3].m_uClosed, 4700u) << seen;

    // The accept on the host's own row dropped nobody and gave the focus back to the start.
    EXPECT_EQ(m_ownRowFocus, "text_startgame");
    EXPECT_EQ(m_iHostPlayers, 1);

    // Every frame stepped the run's fixed step, after the match ended as before it.
    EXPECT_EQ(m_uOffStep, 0u) << "the clock left the fixed step at frame " << m_uOffStep;

    // The leave answer (frame 7700) asked the program to stop.
    EXPECT_GT(m_uStopFrame, 7700u);
    EXPECT_LT(m_uStopFrame, 7800u);
}
