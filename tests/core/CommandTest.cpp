// Command lines, the queue, the deferred line, and the user-interface variables.
#include "core/Command.h"
#include "core/Report.h"
#include "core/UIHandler.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Handlers append to g_log and the error sink appends to g_errors, so a test runs a line and
// compares both strings with what should have happened. Handlers are plain functions and reach the
// CCommand of the running test through g_command, which SetUp points at the fixture's object. Each
// handler gets a cursor into the line, and what it takes from there decides where the line goes
// on. The user-interface variables at the end work on a global of their own, g_volume.
std::string g_log;
CCommand* g_command = nullptr;
std::string g_errors;

void CollectError(const char* message)
{
    g_errors += message;
}

// openmenu <name>
void OpenMenu(const char** cursor)
{
    // Taking exactly one token leaves the rest for the next command, which is why "openmenu
    // options closeallmenus" runs both without a semicolon.
    g_log += std::string("open:") + g_command->NextToken(cursor) + ",";
}
void CloseAll(const char**)
{
    g_log += "closeall,";
}
// Setting the cursor to null ends the line without an error: "stop;openmenu a" logs only "stop,"
// and Execute still returns true.
void Stop(const char** cursor)
{
    g_log += "stop,";
    *cursor = nullptr;
}
// echo <rest of line>
void Echo(const char** cursor)
{
    // The rest of the line keeps its leading spaces and its semicolons, so nothing after an echo
    // runs as a command.
    g_log += std::string("echo:") + g_command->RestOfLine(cursor) + ",";
}
// Waits a number of updates by deferring itself: delayedcommand <n> <line>
void Delayed(const char** cursor)
{
    int frames = atoi(g_command->NextToken(cursor));
    // The rest still begins with its space, so the deferred line below needs none after the
    // number: "delayedcommand 1" plus " openmenu done".
    std::string rest = g_command->RestOfLine(cursor);
    g_log += "delay" + std::to_string(frames) + ",";
    if (frames > 0)
        g_command->Defer(("delayedcommand " + std::to_string(frames - 1) + rest).c_str());
    else
        g_command->Execute(rest.c_str());
}
void QueueMore(const char**)
{
    g_command->Queue("closeallmenus");
}

class CommandTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        g_errors.clear();
        g_command = &command;
        core::SetErrorSink(CollectError);
        command.Register("openmenu", OpenMenu);
        command.Register("closeallmenus", CloseAll);
        command.Register("stop", Stop);
        command.Register("echo", Echo);
        command.Register("delayedcommand", Delayed);
        command.Register("queuemore", QueueMore);
    }
    // The sink is shared by the whole process, so it is taken off again and errors of other tests
    // do not end up in g_errors.
    void TearDown() override { core::SetErrorSink(nullptr); }
    CCommand command;
};
} // namespace

// An unknown name stops the line but undoes nothing: "openmenu a;unknwn;closeallmenus" has already
// logged "open:a," when Execute returns false.
TEST_F(CommandTest, LinesRunEachCommandInOrder)
{
    struct
    {
        const char* line;
        bool result;
        const char* log;
        const char* report; // what the error sink hears
    } const cases[] = {
        {"openmenu options;closeallmenus", true, "open:options,closeall,", ""},
        {"openmenu options closeallmenus", true, "open:options,closeall,", ""},
        {"unknown;openmenu options", false, "",
         "CCommand::Execute(): unknown command \"unknown\"; the rest of the line is not run\n"},
        {"openmenu a;unknwn;closeallmenus", false, "open:a,",
         "CCommand::Execute(): unknown command \"unknwn\"; the rest of the line is not run\n"},
        {"stop;openmenu a", true, "stop,", ""},
        // Trailing separators end in an empty name, which is no mistake worth a word.
        {"closeallmenus ;", false, "closeall,", ""},
        {"", true, "", ""},
        {"echo  a;b c", true, "echo:  a;b c,", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        g_log.clear();
        g_errors.clear();
        EXPECT_EQ(command.Execute(c.line), c.result);
        EXPECT_EQ(g_log, c.log);
        EXPECT_EQ(g_errors, c.report);
    }
    // A null line counts as an empty one and succeeds.
    EXPECT_TRUE(command.Execute(nullptr));
}

TEST_F(CommandTest, TokensSkipSeparatorsAndSplitAtHighBytes)
{
    const char* line = "  ;;  abc;def";
    const char* cursor = line;
    EXPECT_STREQ(command.NextToken(&cursor), "abc");
    // The cursor stops on the separator and not behind it; the next NextToken skips it.
    EXPECT_EQ(*cursor, ';');
    // The literal is in two pieces because a hex escape takes every hex digit that follows, and c
    // and d are hex digits.
    const char* high = "ab\xE9" "cd";
    cursor = high;
    EXPECT_STREQ(command.NextToken(&cursor), "ab");
    EXPECT_STREQ(command.NextToken(&cursor), "cd");
    std::string huge(600, 'x');
    cursor = huge.c_str();
    // A token of 600 characters is refused as a whole and not cut, so a shortened name can never
    // match another command.
    EXPECT_STREQ(command.NextToken(&cursor), "");
    cursor = huge.c_str();
    EXPECT_STREQ(command.RestOfLine(&cursor), "");
    // Although the text is too long to return, the cursor still moves to the end, so none of it is
    // then read as a command.
    EXPECT_EQ(*cursor, 0);
    cursor = nullptr;
    EXPECT_STREQ(command.NextToken(&cursor), "");
}

TEST_F(CommandTest, QueuedLinesRunAtTheNextUpdateAndTheLimitRefusesAndLogs)
{
    EXPECT_TRUE(command.Queue("openmenu first"));
    EXPECT_TRUE(command.Queue("openmenu second"));
    // The queue holds two lines. The third is refused and its text goes into the report.
    EXPECT_FALSE(command.Queue("openmenu third"));
    EXPECT_NE(g_errors.find("openmenu third"), std::string::npos);
    EXPECT_FALSE(command.Queue(""));
    EXPECT_FALSE(command.Queue(" "));
    EXPECT_FALSE(command.Queue(nullptr));
    EXPECT_EQ(g_log, "");
    command.Update();
    EXPECT_EQ(g_log, "open:first,open:second,");
    EXPECT_EQ(command.GetQueuedCount(), 0);

    // Lines queued by a handler run in the same update.
    g_log.clear();
    command.Queue("queuemore");
    command.Update();
    EXPECT_EQ(g_log, "closeall,");

    // A long line is cut to 127 characters, and says so; a line that fits says nothing.
    g_errors.clear();
    // "echo " has 5 characters, so the line has 200. The first 127 are kept, which leaves 122 of
    // the y characters.
    std::string longLine = "echo " + std::string(195, 'y');
    command.Queue(longLine.c_str());
    EXPECT_NE(g_errors.find("line of 200 characters cut to its first 127"), std::string::npos) << g_errors;
    g_log.clear();
    command.Update();
    EXPECT_EQ(g_log, "echo: " + std::string(122, 'y') + ",");
    g_errors.clear();
    // 5 + 122 = 127 characters, the longest line that is queued whole.
    const std::string fits = "echo " + std::string(122, 'z');
    EXPECT_TRUE(command.Queue(fits.c_str()));
    EXPECT_EQ(g_errors, "");
    command.Update();
}

TEST_F(CommandTest, DeferredSuccessorRunsOneUpdateLater)
{
    EXPECT_TRUE(command.Defer("delayedcommand 2 openmenu done"));
    // Only one line can wait as deferred; a second is refused and the first stays.
    EXPECT_FALSE(command.Defer("openmenu other"));
    command.Update();
    // The handler defers its successor while Update runs the deferred line, so the place must be
    // free by then, and the new line must wait for the next update. The count goes 2, 1, 0, one
    // per update.
    EXPECT_EQ(g_log, "delay2,");
    command.Update();
    EXPECT_EQ(g_log, "delay2,delay1,");
    command.Update();
    EXPECT_EQ(g_log, "delay2,delay1,delay0,open:done,");
    command.Update();
    EXPECT_EQ(g_log, "delay2,delay1,delay0,open:done,");
}

TEST_F(CommandTest, RunMatchingTakesMatchingLinesOutOfTheQueue)
{
    command.Queue("openmenu a");
    command.Queue("closeallmenus");
    // The text may match anywhere in a line: "openmenu a" contains "menu a", "closeallmenus" does
    // not. A match runs at once, the others stay queued.
    command.RunMatching("menu a");
    EXPECT_EQ(g_log, "open:a,");
    EXPECT_EQ(command.GetQueuedCount(), 1);
    command.Update();
    EXPECT_EQ(g_log, "open:a,closeall,");
}

TEST_F(CommandTest, RegistryRefusesDuplicatesAndReportsWhenFull)
{
    EXPECT_FALSE(command.Register("openmenu", CloseAll));
    g_log.clear();
    command.Execute("openmenu x");
    EXPECT_EQ(g_log, "open:x,"); // the first handler stays
    EXPECT_FALSE(command.Register("", CloseAll));

    // A separate registry starts empty, so the loop can fill it to exactly kMaxNames.
    CCommand full;
    char name[32];
    for (int i = 0; i < CCommand::kMaxNames; ++i)
    {
        snprintf(name, sizeof(name), "cmdtest%d", i);
        ASSERT_TRUE(full.Register(name, CloseAll));
    }
    EXPECT_FALSE(full.Register("onetoomany", CloseAll));
    EXPECT_NE(g_errors.find("onetoomany"), std::string::npos);
    EXPECT_EQ(full.GetCount(), CCommand::kMaxNames);
    quib::vector_vs<quib::string_vs<80>, 80> names;
    full.ListNames(names);
    EXPECT_EQ(names.size(), CCommand::kMaxNames);

    EXPECT_TRUE(full.Unregister("cmdtest3"));
    EXPECT_FALSE(full.Unregister("cmdtest3"));
    EXPECT_FALSE(full.Unregister("neverseen"));
    // Unregister gave a place back, so the name refused above now fits.
    EXPECT_TRUE(full.Register("onetoomany", CloseAll));
}

TEST(CommandLineBuilder, OnlySafeArgumentsBecomePartOfALine)
{
    char line[64];
    EXPECT_TRUE(BuildCommandLine(line, "loadmap", "maps/demo_zone", "0", "0"));
    EXPECT_STREQ(line, "loadmap maps/demo_zone 0 0");
    // Each of these could change how a line is split: a semicolon starts a new command, a space or
    // a high byte ends a token, and an empty argument would let the next one move into its place.
    for (const char* bad : {"a;quit", "two words", "q\"uote", "it's", "tab\there", "\xE9t\xE9", ""})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsSafeCommandArgument(bad));
        EXPECT_FALSE(BuildCommandLine(line, "loadmap", bad, "0"));
        // A refusal empties the buffer, so a caller that ignores the result does not run the line
        // left from an earlier call.
        EXPECT_STREQ(line, "");
    }
    // "openmenu " and 70 characters make 79, more than the 64 bytes of the buffer.
    EXPECT_FALSE(BuildCommandLine(line, "openmenu", std::string(70, 'z').c_str()));
    // "openmenu" has 8 characters and needs a ninth byte for its terminator.
    char tiny[8];
    EXPECT_FALSE(BuildCommandLine(tiny, "openmenu"));
}

namespace
{
int g_volume = 5;
void SetVolume(uint32_t operation, SUIVarValue& value)
{
    // The two step operations ignore the value; only kUIVarSet reads m_iValue.
    if (operation == kUIVarStepUp)
        ++g_volume;
    else if (operation == kUIVarStepDown)
        --g_volume;
    else if (operation == kUIVarSet)
        g_volume = value.m_iValue;
}
void GetVolume(SUIVarValue& value)
{
    value.m_iValue = g_volume;
    value.m_fPercentage = float(g_volume) / 10.0f;
    // The flags are added with OR, so bits the caller has set stay; the test checks this with
    // 0xF0.
    value.m_uFlags |= SUIVarValue::kInteger | SUIVarValue::kPercentage;
}
} // namespace

TEST(UIHandler, VariablesReachTheirOwnersSetterAndGetter)
{
    CUIHandler handler;
    EXPECT_TRUE(handler.Register("sfxvolume", SetVolume, GetVolume));
    // The second registration is refused, so its null handlers do not replace the first pair.
    EXPECT_FALSE(handler.Register("sfxvolume", nullptr, nullptr));
    EXPECT_EQ(handler.GetSetter("sfxvolume"), SetVolume);
    EXPECT_EQ(handler.GetGetter("unregistered_name"), nullptr);
    EXPECT_EQ(handler.GetGetter(""), nullptr);

    SUIVarValue value;
    // The step takes the volume from 5 to 6, and the set after it to 9.
    handler.Set("sfxvolume", kUIVarStepUp, value);
    value.m_iValue = 9;
    handler.Set("sfxvolume", kUIVarSet, value);
    handler.Set("nothing", kUIVarSet, value); // does nothing
    SUIVarValue read;
    read.m_uFlags = 0xF0;
    handler.Get("sfxvolume", read);
    EXPECT_EQ(read.m_iValue, 9);
    EXPECT_EQ(read.m_uFlags, 0xF0 | SUIVarValue::kInteger | SUIVarValue::kPercentage);

    quib::vector_vs<quib::string_vs<64>, 80> names;
    handler.ListNames(names);
    ASSERT_EQ(names.size(), 1);
    EXPECT_STREQ(names[0].c_str(), "sfxvolume");
}
