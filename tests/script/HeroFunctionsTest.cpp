// The hero and roster script functions without the running game: calls the native table
// refuses are reported and their scripts go on, the data-disc arithmetic, the synchronised
// random numbers, unknown entities and characters, and reputation without a played team.
#include <string>
#include <vector>

#include "characters/Characters.h"
#include "core/Random.h"
#include "core/Report.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "script/ScriptFixture.h"
#include "script/natives/HeroFunctions.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Messages caught by the error sink since the last clear. It sits at file level because the sink
// is a plain function with no test object to write to, and it outlives a test, so SetUp empties
// it.
std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

class HeroFunctionsTest : public GameRowsTest
{
  protected:
    // The sink goes in after the base set-up, so a test starts with an empty list even if
    // registering the natives reported something.
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_reports.clear();
        core::SetErrorSink(Collect);
    }
    // The sink comes out first, so messages from the base tear-down are not collected.
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        ScriptTest::TearDown();
    }
    // Reads a script's result. A missing variable gives -999, so a script that did not reach its
    // setGameVar fails the comparison instead of dereferencing null.
    int32_t GameVar(const char* name)
    {
        const CVariable* v = System().GetGameVar(name);
        return v ? v->AsInt() : -999;
    }
};
} // namespace

TEST_F(HeroFunctionsTest, ARefusedCallIsReportedWithItsScriptAndLineAndTheRestRuns)
{
    struct SCase
    {
        const char* m_pLine;
        const char* m_pExpected;
    };
    const SCase cases[] = {
        {"noSuchFunction()", "unknown function \"noSuchFunction\""},
        // Names are exact, case included.
        {"SetGameVar(\"a\", 1)", "unknown function \"SetGameVar\""},
        {"setGameVar(1, 2)", "\"setGameVar\" do not fit its letters \"si\""},
        {"setGameVar(\"a\")", "the 1 argument(s) given to \"setGameVar\""},
        {"randomInt(\"a\", 2)", "\"randomInt\" do not fit its letters \"ii\""},
    };
    for (const SCase& c : cases)
    {
        // Cleared before compiling, so the single report expected below covers compiling and
        // running together, whichever of the two makes it.
        g_reports.clear();
        const std::string text =
            std::string("setGameVar(\"before\", 1)\n") + c.m_pLine + "\nsetGameVar(\"after\", 2)\n";
        ASSERT_NE(Compile("refused", text.c_str()), nullptr);
        System().SetGameVar("before", 0);
        System().SetGameVar("after", 0);
        EXPECT_TRUE(GetPythonGameInterface().RunScript("refused", true));
        ASSERT_EQ(g_reports.size(), 1u) << c.m_pLine;
        EXPECT_NE(g_reports[0].find("line 2"), std::string::npos) << g_reports[0];
        EXPECT_NE(g_reports[0].find(c.m_pExpected), std::string::npos) << g_reports[0];
        EXPECT_EQ(GameVar("before"), 1) << c.m_pLine;
        EXPECT_EQ(GameVar("after"), 2) << c.m_pLine;
        // The rounds share the name "refused", so the script is taken out under its full key
        // before the next text is compiled.
        System().RemoveScript("scripts/refused.py");
    }

    // Inline call text is named by its own text.
    g_reports.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("noSuchFunction()", true));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("Script \"noSuchFunction()\" line 1: unknown function \"noSuchFunction\""),
              std::string::npos)
        << g_reports[0];

    // Lines the language skips on purpose are not refusals.
    g_reports.clear();
    // Compiled but not run: the comment, the def line and the main guard must leave no report at
    // this stage.
    ASSERT_NE(
        Compile(
            "quiet",
            "# a comment\ndef main():\n    disallowResponse()\nif __name__ == \"__main__\":\n    main()\n"),
        nullptr);
    // The streamed g_reports[0] is evaluated only when the check fails, that is when there is a
    // report to print, so an empty list is not indexed.
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

TEST_F(HeroFunctionsTest, DataDiscCountsShowTheirPlaceInTheSetAndPayForCompletedSets)
{
    struct SCase
    {
        int32_t m_iBits;
        int32_t m_iShown;
        int32_t m_iExperience;
    };
    // The input works as a count, not as a mask. Discs come in sets of four, and the shown place
    // is (n - 1) % 4 + 1: 5 is the first disc of the second set and shows 1, 8 completes that set
    // and shows 4. Experience is paid only on a multiple of four: 4 pays 500, 20 (the fifth set)
    // pays 2500, and 24 and 32 pay 0.
    const SCase cases[] = {
        {0, 0, 0}, // none found: nothing complete, nothing paid
        {1, 1, 0},   {3, 3, 0},     {4, 4, 500}, {5, 1, 0},
        {8, 4, 750}, {20, 4, 2500}, {24, 4, 0}, // six sets: past the table
        {32, 4, 0},
    };
    for (const SCase& c : cases)
    {
        const SDataDiscReward reward = ComputeDataDiscReward(c.m_iBits);
        EXPECT_EQ(reward.m_iShown, c.m_iShown) << c.m_iBits;
        EXPECT_EQ(reward.m_iExperience, c.m_iExperience) << c.m_iBits;
    }
}

TEST_F(HeroFunctionsTest, RandomIntDrawsTheSameNumbersFromTheSynchronisedStreamOnEveryMachine)
{
    const char* const script = "a = randomInt(1, 100000)\n"
                               "setGameVar(\"r1\", a)\n"
                               "a = randomInt(100000, 1)\n"
                               "setGameVar(\"r2\", a)\n"
                               "a = randomInt(-5, 5)\n"
                               "setGameVar(\"r3\", a)\n";
    ASSERT_NE(Compile("draws", script), nullptr);
    // Reseeds, runs the script and returns its three results. The checks inside are EXPECT because
    // ASSERT returns without a value, which a lambda returning a vector cannot do.
    auto draw = [&](bool localDrawsBetween)
    {
        SeedRandom(4242, true);
        // A machine's own stream does not move the shared one.
        if (localDrawsBetween)
            for (int32_t i = 0; i < 7; ++i)
                RandomInt(0, 10, false);
        EXPECT_TRUE(GetPythonGameInterface().RunScript("draws", true));
        return std::vector<int32_t>{GameVar("r1"), GameVar("r2"), GameVar("r3")};
    };
    const std::vector<int32_t> first = draw(false);
    const std::vector<int32_t> second = draw(true);
    EXPECT_EQ(first, second);
    EXPECT_GE(first[0], 1);
    EXPECT_LE(first[0], 100000);
    // The second call gives its bounds in falling order, and the result must still lie between 1
    // and 100000.
    EXPECT_GE(first[1], 1);
    EXPECT_LE(first[1], 100000);
    EXPECT_GE(first[2], -5);
    EXPECT_LE(first[2], 5);
    // Two runs of three calls leave the count at 3, not 6: seeding starts it again, a call with
    // swapped bounds costs one draw like the others, and the seven local draws are not counted.
    EXPECT_EQ(GetSyncedRandomDraws(), 3u);
}

TEST_F(HeroFunctionsTest, UnknownEntitiesAndCharactersChangeNothing)
{
    // No entity of those names: the distance is -1.
    ASSERT_NE(
        Compile("far", "d = getDistance(\"nobody\", \"_HERO1_\")\nd = fmul(d, 10)\nsetGameVar(\"d\", d)\n"),
        nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("far", true));
    // -1 times 10. The result differs from the -999 of a missing variable, so it also shows that
    // the script ran to its last line.
    EXPECT_EQ(GameVar("d"), -10);

    // A name the roster does not know is neither unlocked nor locked, nor shown, and
    // roster entry 0 is left alone.
    COptions& options = GetOptions();
    // Entry 0 is the one at risk: FindCharacter answers 0 for an unknown name, as checked below,
    // and 0 is also a real index. Its state is compared with what it was, since it may start
    // either way.
    const bool entryZero = options.IsCharacterUnlocked(0, false);
    // A dialog left open earlier would make the IsOpen check below fail for the wrong reason.
    GetPopupDialog().CloseAll();
    ICharacters& characters = GetCharacters();
    const int32_t entries = characters.GetCharacterCount();
    const int32_t unlocked = characters.GetUnlockedCount();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("unlockCharacter(\"nobody_known\", \"\")", true));
    EXPECT_TRUE(GetPythonGameInterface().RunScript("lockCharacter(\"nobody_known\", \"\")", true));
    EXPECT_EQ(options.IsCharacterUnlocked(0, false), entryZero);
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    EXPECT_EQ(characters.GetCharacterCount(), entries);
    EXPECT_EQ(characters.GetUnlockedCount(), unlocked);
    EXPECT_EQ(characters.FindCharacter("nobody_known", -1), 0);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

TEST_F(HeroFunctionsTest, ReputationWithoutAPlayedTeamDoesNothingNotEvenTheHudText)
{
    SGameState* state = GetGameObject().GetSavedState();
    ASSERT_NE(state, nullptr);
    // The saved state and the options are shared with other tests, so the flags and the switch are
    // remembered here and put back at the end.
    const uint8_t flags = state->uTeamFlags;
    state->uTeamFlags = SGameState::kTeamChosen;
    const bool display = GetOptions().GetSwitch(COptions::kDisplayDamage);
    // The switch is on so that an unchanged message id cannot be put down to a display that was
    // turned off.
    GetOptions().SetSwitch(COptions::kDisplayDamage, true);
    CHud& hud = GetHud();
    const int32_t texts = hud.GetLastMessageId();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("awardReputation(\"\", 25)", true));
    EXPECT_EQ(hud.GetLastMessageId(), texts);
    GetOptions().SetSwitch(COptions::kDisplayDamage, display);
    state->uTeamFlags = flags;
}
