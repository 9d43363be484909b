// Cheats: entering directional-pad sequences frame by frame through a fake host, the
// confirmation with and without the dialog, the active bits, and online clearing.
#include "app/Cheats.h"
#include "core/ConfigSystem.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class CFakeHost final : public ICheatsHost
{
  public:
    bool IsOnlineSessionActive() override { return m_bOnline; }
    bool IsNormalBuild() override { return m_bNormal; }
    uint32_t PollPressedActions() override
    {
        const uint32_t p = m_uPressed;
        m_uPressed = 0;
        return p;
    }
    void PlayUISound(int32_t index) override { m_sSounds += char('0' + index); }
    void LatchAllActions() override { ++m_iLatches; }
    void OpenConfirmDialog() override { ++m_iDialogs; }

    bool m_bOnline = false;
    bool m_bNormal = true;
    uint32_t m_uPressed = 0;
    std::string m_sSounds;
    int m_iLatches = 0;
    int m_iDialogs = 0;
};

class Cheats : public ::testing::Test
{
  protected:
    // One frame at the current time with the given actions pressed; then 0.1 s passes.
    void Frame(uint32_t pressed)
    {
        m_host.m_uPressed = pressed;
        m_cheats.Update(m_fNow);
        m_fNow += 0.1f;
    }
    // Presses a sequence of U/D/L/R letters, one press per frame, with an idle frame
    // after each press.
    void Enter(const char* presses)
    {
        for (const char* p = presses; *p; ++p)
        {
            Frame(1u << Action(*p));
            Frame(0);
        }
    }
    void Confirm() { Frame(1u << CCheats::kConfirmAction); }
    // Waits long enough that the next press starts a new sequence.
    void Pause()
    {
        m_fNow += 1.5f;
        Frame(0);
    }
    static uint32_t Action(char c) { return c == 'U' ? 14 : c == 'D' ? 15 : c == 'R' ? 16 : 17; }

    CFakeHost m_host;
    CCheats m_cheats{m_host, false};
    float m_fNow = 10.0f;
};

TEST_F(Cheats, TableMatchesTheDirectionsAndEndsShortSequences)
{
    const char* rows[CCheats::kCheats] = {"RRDULD",   "LLRDRUUL", "DRRUDL",   "UULDUR",  "DDLURU",  "RDDLLU",
                                          "RURULDLD", "DRDLRUUR", "RURLDRU",  "DUULDDR", "ULURUUL", "RDDRLLD",
                                          "LUDDRRL",  "LLUDRDRU", "RUULDDLR", "URRDLDUU"};
    for (int32_t c = 0; c < CCheats::kCheats; ++c)
    {
        const CCheats::SSequence& s = CCheats::GetSequence(c);
        const std::string row = rows[c];
        for (int32_t i = 0; i < CCheats::kSequenceLength; ++i)
            EXPECT_EQ(s.m_auActions[i], i < int32_t(row.size()) ? Action(row[i]) : CCheats::kSequenceEnd)
                << "cheat " << c << " position " << i;
        EXPECT_EQ(s.m_uConfirm, CCheats::kConfirmAction);
    }
}

TEST_F(Cheats, OnlyCheat13CanBeEnteredBeforeAnyScreenMarksCheats)
{
    Enter("RRDULD"); // cheat 0, not active
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    Pause();
    Enter("LLUDRDRU");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kMatched);
    EXPECT_EQ(m_cheats.GetMatchedCheat(), 13);
    EXPECT_EQ(m_host.m_sSounds, "4");
    EXPECT_EQ(m_host.m_iLatches, 1);
}

TEST_F(Cheats, FirstConfirmOpensTheDialogAndItsAnswerTogglesTheCheat)
{
    Enter("LLUDRDRU");
    Frame(1u << 14); // a press without the confirming action only latches
    EXPECT_EQ(m_cheats.GetState(), CCheats::kMatched);
    EXPECT_EQ(m_host.m_iLatches, 2);
    Confirm();
    EXPECT_EQ(m_cheats.GetState(), CCheats::kDialogOpen);
    EXPECT_EQ(m_host.m_iDialogs, 1);
    Confirm(); // nothing while the dialog is open
    EXPECT_EQ(m_host.m_iDialogs, 1);

    m_cheats.OnCheatDialogAnswer(1);
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    EXPECT_TRUE(m_cheats.IsCheatOn(13, true));
    EXPECT_TRUE(m_cheats.WereCheatsUsed());
    EXPECT_EQ(m_host.m_sSounds, "46");
}

TEST_F(Cheats, DialogNoLeavesTheCheatOffAndTheFlagClear)
{
    Enter("LLUDRDRU");
    Confirm();
    m_cheats.OnCheatDialogAnswer(0);
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    EXPECT_FALSE(m_cheats.IsCheatOn(13, false));
    EXPECT_FALSE(m_cheats.WereCheatsUsed());
}

TEST_F(Cheats, WithCheatsUsedConfirmSkipsTheDialogAndAgainSwitchesOff)
{
    m_cheats.SetCheatsUsed(true);
    Enter("LLUDRDRU");
    Confirm();
    EXPECT_EQ(m_host.m_iDialogs, 0);
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    EXPECT_TRUE(m_cheats.IsCheatOn(13, false));

    Pause();
    Enter("LLUDRDRU");
    Confirm();
    EXPECT_FALSE(m_cheats.IsCheatOn(13, false));
}

TEST_F(Cheats, PressesThatMadeAMatchDoNotMatchAgain)
{
    // Straight after a toggle, one more press within a second must not complete the
    // same six-press sequence again from the presses remembered before it.
    m_cheats.SetCheatsUsed(true);
    m_cheats.SetCheatActive(0, true);
    Enter("RRDULD");
    Confirm();
    ASSERT_TRUE(m_cheats.IsCheatOn(0, false));
    Enter("U");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    EXPECT_EQ(m_host.m_sSounds, "46");
}

TEST_F(Cheats, MoreThanOneSecondBetweenPressesFails)
{
    Enter("LLUD");
    m_fNow += 1.05f;
    Frame(0);
    Enter("RDRU");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);

    // Exactly the remaining four presses after the gap would be a fresh start: enter
    // the whole sequence again and it matches.
    Pause();
    Enter("LLUDRDRU");
    EXPECT_EQ(m_cheats.GetMatchedCheat(), 13);
}

TEST_F(Cheats, ASequenceMatchesOnlyFromTheOldestRememberedPress)
{
    m_cheats.SetCheatActive(0, true);
    Enter("U"); // a stray press first
    Enter("RRDULD");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);

    // An eight-press sequence after a stray press matches once the stray press slides
    // out of the eight-entry history, on its last press.
    Pause();
    Enter("U");
    Enter("LLUDRDR");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    Enter("U");
    EXPECT_EQ(m_cheats.GetMatchedCheat(), 13);
}

TEST_F(Cheats, SeveralButtonsInOneFrameFormOneMaskAndLowerCheatWins)
{
    // Cheats 0 (RRDULD) and 5 (RDDLLU) share R first; pressing R and D together at the
    // second step satisfies both, and cheat 0 completes first with its own presses.
    m_cheats.SetCheatActive(0, true);
    m_cheats.SetCheatActive(5, true);
    Frame(1u << 16);
    Frame((1u << 16) | (1u << 15));
    Enter("DULD");
    EXPECT_EQ(m_cheats.GetMatchedCheat(), 0);
}

TEST_F(Cheats, InactiveMatchedCheatIgnoresConfirmUntilActiveAgain)
{
    m_cheats.SetCheatActive(0, true);
    Enter("RRDULD");
    ASSERT_EQ(m_cheats.GetMatchedCheat(), 0);
    m_cheats.SetCheatActive(0, false); // the screen closed
    Confirm();
    EXPECT_EQ(m_cheats.GetState(), CCheats::kMatched);
    EXPECT_EQ(m_host.m_iDialogs, 0);
    m_cheats.SetCheatActive(0, true); // and opened again: the match is still armed
    Confirm();
    EXPECT_EQ(m_cheats.GetState(), CCheats::kDialogOpen);
}

TEST_F(Cheats, Cheats14And15LeaveTheUsedFlagAsItWas)
{
    for (int32_t cheat : {14, 15})
    {
        m_cheats.SetCheatActive(cheat, true);
        Pause();
        Enter(cheat == 14 ? "RUULDDLR" : "URRDLDUU");
        ASSERT_EQ(m_cheats.GetMatchedCheat(), cheat);
        Confirm();
        m_cheats.OnCheatDialogAnswer(1);
        EXPECT_TRUE(m_cheats.IsCheatOn(cheat, true));
        EXPECT_FALSE(m_cheats.WereCheatsUsed());
    }
}

TEST_F(Cheats, TakeCheatReturnsAndClearsTheEnabledBitWhateverIsActive)
{
    m_cheats.SetCheatEnabled(2, true);
    EXPECT_TRUE(m_cheats.IsCheatOn(2, false));
    EXPECT_FALSE(m_cheats.IsCheatOn(2, true)); // not active
    EXPECT_TRUE(m_cheats.TakeCheat(2));
    EXPECT_FALSE(m_cheats.TakeCheat(2));
}

TEST_F(Cheats, NumbersOutsideTheSixteenCheatsAreIgnoredAndReadOff)
{
    for (int32_t cheat : {-1, 16, 31, 32, 1000})
    {
        m_cheats.SetCheatEnabled(cheat, true);
        m_cheats.SetCheatActive(cheat, true);
        EXPECT_FALSE(m_cheats.IsCheatOn(cheat, false)) << cheat;
        EXPECT_FALSE(m_cheats.IsCheatActive(cheat)) << cheat;
        EXPECT_FALSE(m_cheats.TakeCheat(cheat)) << cheat;
    }
    for (int32_t cheat = 0; cheat < CCheats::kCheats; ++cheat)
        EXPECT_FALSE(m_cheats.IsCheatOn(cheat, false)) << cheat;
}

TEST_F(Cheats, StrayDialogAnswerWithoutAMatchChangesNothing)
{
    m_cheats.OnCheatDialogAnswer(1);
    EXPECT_FALSE(m_cheats.WereCheatsUsed());
    EXPECT_TRUE(m_host.m_sSounds.empty());
    for (int32_t cheat = 0; cheat < CCheats::kCheats; ++cheat)
        EXPECT_FALSE(m_cheats.IsCheatOn(cheat, false)) << cheat;
}

TEST_F(Cheats, OnlineSessionClearsEveryCheatAndTheFlagEachFrame)
{
    m_cheats.SetCheatEnabled(3, true);
    m_cheats.SetCheatEnabled(15, true);
    m_cheats.SetCheatsUsed(true);
    m_host.m_bOnline = true;
    Frame(0);
    EXPECT_FALSE(m_cheats.IsCheatOn(3, false));
    EXPECT_FALSE(m_cheats.IsCheatOn(15, false));
    EXPECT_FALSE(m_cheats.WereCheatsUsed());
    // No input is read meanwhile.
    Enter("LLUDRDRU");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
}

TEST_F(Cheats, OnlineCheatsSettingKeepsCheatsOnline)
{
    CFakeHost host;
    host.m_bOnline = true;
    CCheats cheats(host, true);
    cheats.SetCheatEnabled(3, true);
    cheats.SetCheatsUsed(true);
    cheats.Update(1.0f);
    EXPECT_TRUE(cheats.IsCheatOn(3, false));
    EXPECT_TRUE(cheats.WereCheatsUsed());
}

TEST(CheatsSetting, OnlineCheatsIsReadFromTheBuildSettings)
{
    CScratchFolder folder("qzt-cheats");
    ASSERT_TRUE(folder.IsValid());
    SetConfigSearchFolder(folder.Path().c_str());
    const struct
    {
        const char* m_pText;
        bool m_bAllowed;
    } cases[] = {
        {"[BUILD]\nOnlineCheats = true\n", true},
        {"[BUILD]\nOnlineCheats = false\n", false},
        {"[BUILD]\n", false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(folder.Write("build.ini", c.m_pText));
        CBuildConfigSystem build;
        build.Open("build", 0);
        EXPECT_EQ(ReadOnlineCheatsAllowed(build), c.m_bAllowed) << c.m_pText;
        build.Close();
    }
    SetConfigSearchFolder("");
}

TEST_F(Cheats, NonNormalBuildReadsNoInput)
{
    m_host.m_bNormal = false;
    Enter("LLUDRDRU");
    EXPECT_EQ(m_cheats.GetState(), CCheats::kWaiting);
    EXPECT_TRUE(m_host.m_sSounds.empty());
}

TEST_F(Cheats, ClearAllClearsEnabledAndUsedButKeepsActive)
{
    m_cheats.SetCheatEnabled(7, true);
    m_cheats.SetCheatsUsed(true);
    m_cheats.ClearAll();
    EXPECT_FALSE(m_cheats.IsCheatOn(7, false));
    EXPECT_FALSE(m_cheats.WereCheatsUsed());
    EXPECT_TRUE(m_cheats.IsCheatActive(13));
}
} // namespace
