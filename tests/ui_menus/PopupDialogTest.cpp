// The popup dialog: what accept, other and cancel run and whether the dialog closes, the
// debounce of a timed message, navigation with scrolling, the eleventh option, layers
// closing over each other, and options that are script calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Report.h"
#include "input/Input.h"
#include "script/Interpreter.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::vector<std::string> g_ran;

// "probe <word>": records the word.
void ProbeCommand(const char** cursor)
{
    const char* word = GetCommand().NextToken(cursor);
    g_ran.push_back(word ? word : "");
}

// "runscript <call>" stands in for the script runner: records "script:<call>".
void RunScriptProbe(const char** cursor)
{
    const char* call = GetCommand().NextToken(cursor);
    g_ran.push_back(std::string("script:") + (call ? call : ""));
}
CVariable* NoOpNative(SScriptArgs*)
{
    return nullptr;
}
const TFunctionLookup kProbeNative[] = {{NoOpNative, "probeCall", "n", "ii"}};

std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

class PopupDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetInput().Initialize();
        GetInput().SetControllerCount(4);
        GetCommand().Register("probe", ProbeCommand);
        GetCommand().ClearPending();
        g_ran.clear();
        GetMenuMgr().AdvanceMenuTime(0.01f);
    }
    void TearDown() override
    {
        GetCommand().ClearPending();
        GetCommand().Unregister("probe");
        GetInput().ResetControllers();
    }
    // A fresh press of the bits on controller c (everything else released), one update of
    // the dialog, and the queued commands run.
    void Press(uint32_t bits, int32_t c = 1)
    {
        IController* controller = GetInput().GetController(c);
        controller->SetAllActions(false);
        controller->InjectPress(bits);
        m_popup.Update(0.0f);
        GetCommand().Update();
        controller->SetAllActions(false);
    }
    int32_t Sounds() const { return GetMenuMgr().GetUISoundCount(); }

    CPopupDialog m_popup;
};

constexpr uint32_t kAccept = CPopupDialog::kMenuAccept, kBack = CPopupDialog::kMenuBack,
                   kOther = CPopupDialog::kMenuOther, kDown = 1u << 15, kUp = 1u << 14;
} // namespace

TEST_F(PopupDialogTest, AcceptOtherAndCancelRunTheirCommandsByTheRules)
{
    struct SCase
    {
        const char* m_pszName;
        int32_t m_iOptions;    // options "probe a", "probe b"... with alt "probe alt"
        bool m_bDisabledFirst; // option 0 disabled
        bool m_bAutoHideFirst; // option 0's auto-hide bit
        bool m_bCanCancel;
        const char* m_pszOk; // scriptOk
        uint32_t m_uPress;
        const char* m_pszRan; // the word run, "" none
        bool m_bOpen;         // still open afterwards
        int32_t m_iSound;     // the sound played, -1 none
    };
    const SCase cases[] = {
        {"accept the selected option", 2, false, true, true, "", kAccept, "a", false, 6},
        {"accept a disabled option", 2, true, true, true, "", kAccept, "", true, 7},
        {"accept an option that keeps the dialog", 2, false, false, true, "", kAccept, "a", true, 6},
        {"accept without options, cancellable, no ok script", 0, false, true, true, "", kAccept, "", true,
         -1},
        {"accept without options runs the ok script", 0, false, true, true, "probe ok", kAccept, "ok", false,
         6},
        {"accept without options, not cancellable", 0, false, true, false, "", kAccept, "", false, 6},
        {"back cancels", 2, false, true, true, "", kBack, "cancel", false, 5},
        {"back when it cannot cancel", 2, false, true, false, "", kBack, "", true, -1},
        {"other runs the option's alternative", 2, false, true, true, "", kOther, "alt", false, 6},
        {"other on a disabled option", 2, true, true, true, "", kOther, "", true, 7},
        {"other without an other script", 0, false, true, true, "", kOther, "", true, -1},
        {"accept wins over back", 2, false, true, true, "", kAccept | kBack, "a", false, 6},
        {"another controller's press", 2, false, true, true, "", 0, "", true, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Past the interface sounds' repeat guard, so that each case's sound plays.
        GetMenuMgr().AdvanceMenuTime(0.1f);
        g_ran.clear();
        m_popup.Begin(0);
        m_popup.SetText("question");
        static const char* const kCommands[] = {"probe(a)", "probe(b)"};
        for (int32_t i = 0; i < c.m_iOptions; ++i)
            m_popup.AddOption(i ? "second" : "first", kCommands[i], "probe(alt)",
                              i == 0 ? c.m_bAutoHideFirst : true, false, i == 0 && c.m_bDisabledFirst);
        m_popup.SetCanCancel(c.m_bCanCancel);
        m_popup.SetScriptCancel("probe(cancel)");
        m_popup.SetScriptOk(c.m_pszOk);
        m_popup.SetLayerController(1, 0);
        m_popup.Show();
        const int32_t before = Sounds();
        if (c.m_uPress)
            Press(c.m_uPress);
        else
            Press(kAccept, 2); // not the answering controller
        EXPECT_EQ(g_ran.empty() ? std::string() : g_ran.back(), std::string(c.m_pszRan));
        EXPECT_LE(g_ran.size(), 1u);
        EXPECT_EQ(m_popup.IsLayerOpen(0), c.m_bOpen);
        if (c.m_iSound < 0)
            EXPECT_EQ(Sounds(), before);
        else
        {
            EXPECT_EQ(Sounds(), before + 1);
            EXPECT_EQ(GetMenuMgr().GetLastUISound(), c.m_iSound);
        }
        m_popup.CloseAll();
    }
}

TEST_F(PopupDialogTest, ATimedMessageIgnoresInputWhileItsDebounceRuns)
{
    m_popup.ShowTimed("wait", 0.75f, 0, false);
    EXPECT_STREQ(m_popup.GetText(), "wait");
    EXPECT_FALSE(m_popup.CanCancel());
    EXPECT_STREQ(m_popup.GetHelpText(0), "");
    EXPECT_FALSE(m_popup.GetHostAnswers());
    GetMenuMgr().AdvanceMenuTime(0.25f);
    // The press that comes with every frame answers only once 0.75 s have gone by.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Press(kAccept, 0);
        EXPECT_TRUE(m_popup.IsOpen()) << frame;
    }
    const int32_t before = Sounds();
    Press(kAccept, 0);
    EXPECT_FALSE(m_popup.IsOpen());
    EXPECT_EQ(Sounds(), before + 1);
    EXPECT_EQ(GetMenuMgr().GetLastUISound(), CPopupDialog::kSoundAccept);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(PopupDialogTest, NavigationKeepsTwoRowsOfContextAndStaysInRange)
{
    m_popup.Begin(0);
    m_popup.SetText("list");
    for (int32_t i = 0; i < 12; ++i)
        m_popup.AddOption("row", "probe(row)", "", true, false, false);
    EXPECT_EQ(m_popup.GetOptionCount(), 10) << "an eleventh option is dropped";
    m_popup.FitOptionRows(6);
    m_popup.SetLayerController(1, 0);
    m_popup.Show();
    ASSERT_EQ(m_popup.GetSelection(), 0);
    // The first row shown for each selection, 0 to 9.
    const int32_t firstVisible[] = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4};
    for (int32_t s = 1; s <= 10; ++s)
    {
        Press(kDown);
        const int32_t expected = s < 10 ? s : 9;
        EXPECT_EQ(m_popup.GetSelection(), expected) << s;
        EXPECT_EQ(m_popup.GetFirstVisible(), firstVisible[expected]) << s;
    }
    for (int32_t s = 0; s < 12; ++s)
        Press(kUp);
    EXPECT_EQ(m_popup.GetSelection(), 0);
    EXPECT_EQ(m_popup.GetFirstVisible(), 0);
    EXPECT_TRUE(m_popup.SetSelection(3));
    EXPECT_FALSE(m_popup.SetSelection(10));
    EXPECT_EQ(m_popup.GetSelection(), 3);
    EXPECT_TRUE(g_ran.empty()) << "moving runs nothing";
}

TEST_F(PopupDialogTest, ClosingALayerShowsTheOneBelowAgain)
{
    m_popup.Begin(0);
    m_popup.SetText("below");
    m_popup.Show();
    m_popup.Begin(1);
    m_popup.SetText("above");
    m_popup.Show();
    m_popup.Close(1);
    EXPECT_TRUE(m_popup.IsLayerOpen(0));
    EXPECT_EQ(m_popup.GetLayer(), 0);
    EXPECT_STREQ(m_popup.GetText(), "below");
    // Closing layer 0 under an open layer 1 leaves layer 1 current.
    m_popup.Begin(1);
    m_popup.SetText("above");
    m_popup.Show();
    m_popup.Close(0);
    EXPECT_FALSE(m_popup.IsLayerOpen(0));
    EXPECT_EQ(m_popup.GetLayer(), 1);
    EXPECT_STREQ(m_popup.GetText(), "above");
    m_popup.CloseAll();
    EXPECT_FALSE(m_popup.IsOpen());
    // A command line that would carry a second command is refused.
    m_popup.Begin(0);
    m_popup.SetText("q");
    m_popup.AddOption("bad", "probe(a);probe(b)", "", true, false, false);
    m_popup.SetLayerController(1, 0);
    m_popup.Show();
    Press(kAccept);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(PopupDialogTest, AnOptionNamingAScriptFunctionRunsAsAScriptCall)
{
    GetScriptSystem()->RegisterNatives(1, kProbeNative);
    GetCommand().Unregister("runscript");
    GetCommand().Register("runscript", RunScriptProbe);
    core::SetErrorSink(Collect);
    struct SCase
    {
        const char* m_pszLine;
        const char* m_pszRan; // "" nothing ran
        bool m_bReported;
    };
    const SCase cases[] = {
        {"probeCall(1,2)", "script:probeCall(1,2)", false},
        // Not a script function: the console line of today.
        {"probe(word)", "word", false},
        // A blank would end the call's token and run the rest as a command of its own.
        {"probeCall(1, 2)", "", true},
        {"probeCall(1,2);probe(b)", "", true},
        {"probeCall(1,\x01)", "", true},
        // A call too long for a queued line is refused, not cut.
        {"probeCall(1,1111111111111111111111111111111111111111111111111111111111111111111111111111111111"
         "11111111111111111111111111111)",
         "", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLine);
        g_ran.clear();
        g_reports.clear();
        m_popup.Begin(0);
        m_popup.SetText("q");
        m_popup.AddOption("only", c.m_pszLine, "", true, false, false);
        m_popup.SetLayerController(1, 0);
        m_popup.Show();
        Press(kAccept);
        EXPECT_EQ(g_ran.empty() ? std::string() : g_ran.back(), std::string(c.m_pszRan));
        EXPECT_EQ(g_reports.size(), c.m_bReported ? 1u : 0u);
        m_popup.CloseAll();
    }
    core::SetErrorSink(nullptr);
    GetCommand().Unregister("runscript");
}
