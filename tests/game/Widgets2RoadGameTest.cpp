// The main menu's and the online screens' questions played in the program from the start
// screen as `--input` plays it (screens_widgets2.txt): the main menu's title shown alone by
// the shoulder and left by back and by left; its leave question dismissed and answered to
// stay; a lone host's refused start, whose reason waits out its pause before an accept
// dismisses it; the accept on the host's own row, which drops nobody; the host's leave
// question answered "No", dismissed, and answered "Yes", which ends the match on a clock that
// keeps the run's fixed step; a quick match's search that finds no game, whose word takes the
// player to the main menu; and the main menu's leave answer, which ends the program.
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
// What one dialog of the road showed and how it went: its layer and accept command, the
// menu under it, the frames it stood on top, and the menu and session's players a second
// after it went.
struct SQuestion
{
    std::string m_kind; // "main leave", "host leave", "refused start", ..., or the text
    int32_t m_iLayer = -1;
    std::string m_scriptOk;
    std::string m_menu;
    uint32_t m_uOpened = 0, m_uClosed = 0;
    std::string m_menuAfter;
    int32_t m_iPlayersAfter = -1;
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
    if (std::strcmp(popup.GetText(), GetStrings().Get(4037)) == 0) return "searching";
    if (std::strcmp(popup.GetText(), GetStrings().Get(10041)) == 0) return "no games";
    return popup.GetText();
}

std::string LiveMenu()
{
    return GetMenuMgr().GetLiveMenuName();
}

class Widgets2RoadGameTest : public StartingGameTest
{
  protected:
    // Plays the road to the frame that asks the program to stop, noting every dialog on top
    // and what the host screen focused after the accept on the player's own row.
    void PlayRoad()
    {
        Gap::Display::igInputScript script;
        uint32_t frames = 0;
        std::string why;
        ASSERT_TRUE(LoadRoad("screens_widgets2.txt", script, frames, &why)) << why;
        bool open = false;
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
            const CPopupDialog& popup = GetPopupDialog();
            const bool shown = popup.IsOpen();
            const bool changed = shown && open &&
                                 (m_questions.back().m_kind != QuestionKind() ||
                                  m_questions.back().m_iLayer != popup.GetLayer());
            if (open && (!shown || changed))
            {
                m_questions.back().m_uClosed = frame;
                open = false;
            }
            if (shown && !open)
            {
                SQuestion asked;
                asked.m_kind = QuestionKind();
                asked.m_iLayer = popup.GetLayer();
                asked.m_scriptOk = popup.GetScriptOk();
                asked.m_menu = LiveMenu();
                asked.m_uOpened = frame;
                m_questions.push_back(asked);
                open = true;
            }
            // The menu and the session's players a dialog left, once its answer has run.
            for (SQuestion& q : m_questions)
                if (q.m_uClosed != 0 && frame == q.m_uClosed + 120)
                {
                    q.m_menuAfter = LiveMenu();
                    q.m_iPlayersAfter = GetNetPlayManager().GetPlayerCount();
                }
            // The shoulder (frames 1700, 2100) and back and left (1900, 2300) on the main menu.
            if (frame == 1850 || frame == 2050 || frame == 2250 || frame == 2450)
            {
                const CMenu* main = GetMenuMgr().GetLiveMenu();
                const CMenuItem* focus = main ? main->GetFocusItem() : nullptr;
                m_titleSteps.push_back(
                    LiveMenu() + " " + (main ? std::to_string(main->GetCurrentMode()) : std::string("-")) +
                    " " + (focus ? focus->GetName() : "-") + (popup.IsOpen() ? " asked" : ""));
                if (main) m_iTitleMode = main->FindMode("title");
            }
            // The road presses accept on the host's own row at frame 5750.
            if (frame == 5850 && LiveMenu() == "host")
            {
                const CMenuItem* focus = GetMenuMgr().GetLiveMenu()->GetFocusItem();
                m_ownRowFocus = focus ? focus->GetName() : "";
                m_iHostPlayers = GetNetPlayManager().GetPlayerCount();
            }
        }
    }

    std::vector<SQuestion> m_questions;
    uint32_t m_uStopFrame = 0, m_uOffStep = 0;
    std::vector<std::string> m_titleSteps;
    int32_t m_iTitleMode = -1;
    std::string m_ownRowFocus;
    int32_t m_iHostPlayers = 0;
};
} // namespace

TEST_F(Widgets2RoadGameTest, TheMainMenuAndTheOnlineScreensAnswerTheirQuestionsAndTheLeaveEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(PlayRoad());
    std::string seen;
    for (const SQuestion& q : m_questions)
        seen += q.m_kind + " (layer " + std::to_string(q.m_iLayer) + ") on " + q.m_menu + " " +
                std::to_string(q.m_uOpened) + ".." + std::to_string(q.m_uClosed) + " -> " + q.m_menuAfter +
                " players " + std::to_string(q.m_iPlayersAfter) + "\n";

    // The dialogs after the licence's, in the road's order (a dialog uncovered for a frame
    // while the answer above it closes every dialog is not one the player reads).
    std::vector<SQuestion> asked;
    for (const SQuestion& q : m_questions)
        if (q.m_menu != "eula" && q.m_menu != "start" && (q.m_uClosed == 0 || q.m_uClosed - q.m_uOpened > 1))
            asked.push_back(q);
    const struct
    {
        const char* kind;
        int32_t layer;
        const char* menu;
        const char* after; // the live menu a second after it went; "" for the last
        int32_t playersAfter;
    } kExpected[] = {
        {"main leave", 1, "main", "main", 0},         // back dismisses it
        {"main leave", 1, "main", "main", 0},         // stay
        {"creating", 0, "host", "host", 1},           // the match is up: the lone host in it
        {"refused start", 0, "host", "host", 1},      // accept after its pause
        {"host leave", 0, "host", "host", 1},         // "No"
        {"host leave", 0, "host", "host", 1},         // back dismisses it
        {"host leave", 0, "host", "game_options", 0}, // "Yes" ends the match
        {"searching", 0, "player_game_options", "player_game_options", 0}, // the search's end covers it
        {"no games", 1, "player_game_options", "main", 0}, // its accept leaves for the main menu
        {"main leave", 1, "main", "", 0},                  // leave: the program ends
    };
    ASSERT_EQ(asked.size(), std::size(kExpected)) << seen;
    for (size_t i = 0; i < asked.size(); ++i)
    {
        EXPECT_EQ(asked[i].m_kind, kExpected[i].kind) << i << "\n" << seen;
        EXPECT_EQ(asked[i].m_iLayer, kExpected[i].layer) << i << "\n" << seen;
        EXPECT_EQ(asked[i].m_menu, kExpected[i].menu) << i << "\n" << seen;
        if (!*kExpected[i].after) continue;
        EXPECT_NE(asked[i].m_uClosed, 0u) << i << " never closed\n" << seen;
        EXPECT_EQ(asked[i].m_menuAfter, kExpected[i].after) << i << "\n" << seen;
        EXPECT_EQ(asked[i].m_iPlayersAfter, kExpected[i].playersAfter) << i << "\n" << seen;
    }
    // The match was up within a second; the reason stood through the accept pressed at once
    // (frame 5100) and went with the later one (frame 5400). The search's end is the word
    // that no game was found, whose accept runs the main menu's exit.
    EXPECT_LT(asked[2].m_uClosed - asked[2].m_uOpened, 120u) << seen;
    EXPECT_GT(asked[3].m_uClosed, 5100u) << seen;
    EXPECT_LT(asked[3].m_uClosed, 5500u) << seen;
    EXPECT_EQ(asked[8].m_scriptOk, "mainMenuExit()");

    // The shoulder shows the title alone (its mode, its focus); back there and left return
    // to the choices without the leave question.
    ASSERT_GT(m_iTitleMode, 0);
    const std::string title = "main " + std::to_string(m_iTitleMode) + " main_title";
    const std::vector<std::string> kTitleSteps = {title, "main 0 main_new", title, "main 0 main_new"};
    EXPECT_EQ(m_titleSteps, kTitleSteps);

    // The accept on the host's own row dropped nobody and gave the focus back to the start.
    EXPECT_EQ(m_ownRowFocus, "text_startgame");
    EXPECT_EQ(m_iHostPlayers, 1);

    // Every frame stepped the run's fixed step, after the match ended as before it.
    EXPECT_EQ(m_uOffStep, 0u) << "the clock left the fixed step at frame " << m_uOffStep;

    // The leave answer (frame 10200) asked the program to stop.
    EXPECT_GT(m_uStopFrame, 10200u);
    EXPECT_LT(m_uStopFrame, 10300u);
}
