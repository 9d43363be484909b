// Execution: the built-ins, timed waits and their order, signals, waits that cannot be
// held, runs inside a native's call, unloads deferred while an instance waits, and Reset.
#include <climits>
#include <string>

#include "core/Report.h"
#include "script/ScriptFixture.h"

using ExecutionTest = InterpreterOnlyTest;

namespace
{
// Runs one statement "r = FUNCTION(ARGS)" and answers r's text ("none" when r was not
// assigned: it keeps its start value, which note prints as its type's zero).
std::string Eval(const char* call, const char* type)
{
    static int s_counter = 0;
    const std::string name = "eval" + std::to_string(s_counter++);
    const std::string start = std::string(type) == "s"   ? "r = strcatstr(\"none\", \"\")"
                              : std::string(type) == "f" ? "r = fadd(0, 0)"
                                                         : "r = iadd(0, -1)";
    const std::string text = start + "\\n\\rr = " + call + "\\n\\rnote(r)";
    ScriptTest::s_calls.clear();
    char key[272];
    MakeScriptKey(text.c_str(), key);
    if (!GetPythonGameInterface().RunScript(text.c_str(), true)) return "not run";
    GetPythonGameInterface().UnloadScript(key);
    return ScriptTest::s_calls;
}

// Runs a condition line with a then and an else branch: "1" when it holds, else "0".
std::string Cond(const char* condition)
{
    const std::string text =
        std::string("if ") + condition + ":\\n\\rnote(1)\\n\\relse\\n\\rnote(0)\\n\\rendif";
    ScriptTest::s_calls.clear();
    if (!GetPythonGameInterface().RunScript(text.c_str(), true)) return "not run";
    GetPythonGameInterface().UnloadScript(text.c_str());
    return ScriptTest::s_calls;
}

CVariable* RunInner(SScriptArgs*)
{
    CScriptSystem* s = GetScriptSystem();
    CScriptInstance* before = s->GetCurrentInstance();
    ScriptTest::s_calls += "[";
    GetPythonGameInterface().RunScript("inner", true);
    ScriptTest::s_calls += s->GetCurrentInstance() == before ? "]" : "!";
    return nullptr;
}
const TFunctionLookup kRunInner[] = {{RunInner, "runInner", "n", ""}};
} // namespace

TEST_F(ExecutionTest, BuiltinsAsOneTable)
{
    struct SCase
    {
        const char* m_pCall;
        const char* m_pType;
        const char* m_pResult;
    };
    const SCase cases[] = {
        // Ints add exactly: read through floats, 16,777,217 would become 16,777,216.
        {"iadd(16777217, 0)", "i", "16777217"},
        {"iadd(2147483647, 1)", "i", "-2147483648"},
        {"isub(5, 7)", "i", "-2"},
        {"imul(65536, 65536)", "i", "0"},
        {"idiv(-7, 2)", "i", "-3"},
        {"idiv(5, 0)", "i", "0"},
        {"idiv(-2147483648, -1)", "i", "0"},
        {"iadd(2.9, 0)", "i", "2"},
        {"fdiv(1.0, 4)", "f", "0.250000"},
        {"\"a\" <= \"a\"", "?", "1"},
        {"\"b\" <= \"a\"", "?", "0"},
        {"\"b\" >= \"a\"", "?", "1"},
        {"1 == \"1.9\"", "?", "1"},
        {"1.5 == 1", "?", "0"},
        {"1.5 != 1", "?", "1"},
        {"1 < 2", "?", "1"},
        {"1 > 2", "?", "0"},
        {"instring(\"abc\", \"\")", "i", "1"},
        {"instring(\"abc\", \"C\")", "i", "0"},
        {"strveci(1, 2, 3)", "s", "1 2 3"},
        {"strcatint(\"n\", -5)", "s", "n-5"},
        {"strcatstr(\"ab\", \"cd\")", "s", "abcd"},
    };
    // Type "?" marks a comparison, run as a condition line.
    for (const SCase& c : cases)
        EXPECT_EQ(c.m_pType[0] == '?' ? Cond(c.m_pCall) : Eval(c.m_pCall, c.m_pType), c.m_pResult)
            << c.m_pCall;

    // A joined text reaching 128 characters gives no value: the variable keeps its text.
    const std::string sixty(64, 'x');
    const std::string call = "strcatstr(\"" + sixty + "\", \"" + sixty + "\")";
    // The call text passes 255 characters with the helper's lines, so run it as a file.
    ASSERT_NE(Compile("long", ("r = strcatstr(\"kept\", \"\")\nr = " + call + "\nnote(r)").c_str()), nullptr);
    s_calls.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("long", true));
    EXPECT_EQ(s_calls, "kept");
}

TEST_F(ExecutionTest, TimedWaitsResumeAfterTheirTimeAndNotAtIt)
{
    ASSERT_NE(Compile("waits", "note(\"a\")\nwaittimed(1.0)\nnote(\"b\")\nwaittimed(0.5)"), nullptr);
    ASSERT_NE(Compile("twin", "waittimed(1.0)\nnote(\"c\")"), nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("waits", true));
    EXPECT_TRUE(GetPythonGameInterface().RunScript("twin", true));
    EXPECT_EQ(s_calls, "a");
    UpdateAt(1.0f);
    EXPECT_EQ(s_calls, "a") << "an update at the due time runs nothing";
    UpdateAt(1.01f);
    // Both instances due at one time run in the first later update.
    EXPECT_EQ(s_calls.size(), 3u);
    EXPECT_NE(s_calls.find('b'), std::string::npos);
    EXPECT_NE(s_calls.find('c'), std::string::npos);
    // The script whose last line waits is alive until the wait ends, then finishes.
    EXPECT_EQ(System().GetInstancesInUse(), 1);
    UpdateAt(1.4f);
    EXPECT_EQ(System().GetInstancesInUse(), 1);
    UpdateAt(2.0f);
    EXPECT_EQ(System().GetInstancesInUse(), 0);
    EXPECT_EQ(s_calls.size(), 3u);
}

TEST_F(ExecutionTest, SignalsMatchAnyCaseAndASecondWaiterIsEndedAtOnce)
{
    ASSERT_NE(Compile("door", "waitsignal(\"Door_Open\")\nnote(\"open\")"), nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("door", true));
    EXPECT_EQ(System().GetInstancesInUse(), 1);
    // A second waiter on the same name could never resume: it is ended and freed.
    EXPECT_TRUE(GetPythonGameInterface().RunScript("door", true));
    EXPECT_EQ(System().GetInstancesInUse(), 1);
    EXPECT_FALSE(GetPythonGameInterface().Signal("window"));
    EXPECT_TRUE(GetPythonGameInterface().Signal("door_open"));
    EXPECT_EQ(s_calls, "open");
    EXPECT_EQ(System().GetInstancesInUse(), 0);
    EXPECT_FALSE(GetPythonGameInterface().Signal("door_open")) << "a signal is not remembered";

    // The table holds 16 names: the seventeenth waiter is ended and freed.
    for (int32_t i = 0; i < 17; ++i)
    {
        const std::string text = "waitsignal('s" + std::to_string(i) + "')";
        EXPECT_TRUE(GetPythonGameInterface().RunScript(text.c_str(), true));
    }
    EXPECT_EQ(System().GetSignalCount(), 16);
    EXPECT_EQ(System().GetInstancesInUse(), 16);
    EXPECT_FALSE(GetPythonGameInterface().Signal("s16"));
}

TEST_F(ExecutionTest, AFullWaitQueueEndsTheInstanceThatCannotWait)
{
    ASSERT_NE(Compile("sleeper", "waittimed(100.0)\nnote(\"late\")"), nullptr);
    for (int32_t i = 0; i < CScriptSystem::kInstances; ++i)
        ASSERT_TRUE(GetPythonGameInterface().RunScript("sleeper", true)) << i;
    EXPECT_EQ(System().GetQueuedCount(), CScriptSystem::kInstances);
    // Every instance is taken: a run answers false and nothing runs.
    EXPECT_FALSE(GetPythonGameInterface().RunScript("sleeper", true));
    System().Update(200.0f);
    std::string all;
    for (int32_t i = 0; i < CScriptSystem::kInstances; ++i)
        all += "late";
    EXPECT_EQ(s_calls, all);
    EXPECT_EQ(System().GetInstancesInUse(), 0);
}

TEST_F(ExecutionTest, ANativeRunningAScriptAtOnceRunsItInsideItsCall)
{
    System().RegisterNatives(1, kRunInner);
    ASSERT_NE(Compile("inner", "note(\"in\")"), nullptr);
    ASSERT_NE(Compile("outer", "note(\"a\")\nrunInner()\nnote(\"b\")"), nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("outer", true));
    EXPECT_EQ(s_calls, "a[in]b");
}

TEST_F(ExecutionTest, InlineTextUnloadedWhileItWaitsStaysUntilItsInstanceEnds)
{
    const char* text = "waitsignal('go')\\n\\rnote('went')";
    GetPythonGameInterface().LoadScript(text);
    EXPECT_TRUE(GetPythonGameInterface().RunScript(text, true));
    GetPythonGameInterface().UnloadScript(text);
    EXPECT_NE(System().FindScript(text), nullptr);
    const int32_t nodes = System().GetNodesInUse();
    EXPECT_EQ(nodes, 2);
    EXPECT_TRUE(GetPythonGameInterface().Signal("go"));
    EXPECT_EQ(s_calls, "went");
    EXPECT_EQ(System().FindScript(text), nullptr);
    EXPECT_EQ(System().GetNodesInUse(), 0);
    EXPECT_EQ(System().GetScriptsInUse(), 0);
}

namespace
{
std::string g_varReports;
void CollectVarReport(const char* message)
{
    g_varReports += message;
}
} // namespace

TEST_F(ExecutionTest, AVariableNameTooLongToKeepIsRefusedAndSaid)
{
    core::SetErrorSink(CollectVarReport);
    g_varReports.clear();
    System().SetGameVar("elevenchars", 1); // the longest a name may be
    System().SetGameVar("twelve_chars", 2);
    System().SetZoneVar("twelve_zones", 3);
    core::SetErrorSink(nullptr);
    ASSERT_NE(System().GetGameVar("elevenchars"), nullptr);
    EXPECT_EQ(System().GetGameVar("twelve_chars"), nullptr);
    EXPECT_EQ(System().GetZoneVar("twelve_zones"), nullptr);
    EXPECT_NE(g_varReports.find("\"twelve_chars\" not set: a name holds at most 11 characters"), std::string::npos)
        << g_varReports;
    EXPECT_NE(g_varReports.find("\"twelve_zones\""), std::string::npos) << g_varReports;
}

TEST_F(ExecutionTest, ResetKeepsTheVariablesAndDropsScriptsAndInstances)
{
    System().SetGameVar("kept", 4);
    System().SetZoneVar("zone", 5);
    ASSERT_NE(Compile("parked", "waitsignal(\"later\")"), nullptr);
    EXPECT_TRUE(GetPythonGameInterface().RunScript("parked", true));
    System().Reset();
    EXPECT_EQ(System().GetGameVar("kept")->AsInt(), 4);
    EXPECT_EQ(System().GetZoneVar("zone")->AsInt(), 5);
    EXPECT_EQ(System().FindScript("scripts/parked.py"), nullptr);
    EXPECT_FALSE(GetPythonGameInterface().Signal("later"));
    EXPECT_EQ(System().GetInstancesInUse(), 0);
    EXPECT_EQ(System().GetValuesInUse(), 0);
    EXPECT_NE(System().FindNative("iadd"), nullptr);
}

TEST_F(ExecutionTest, ANameRegisteredTwiceKeepsItsFirstRowAndCaseCounts)
{
    const TFunctionLookup* first = System().FindNative("P");
    ASSERT_NE(first, nullptr);
    static const TFunctionLookup kLater[] = {{RunInner, "P", "n", ""}, {RunInner, "p", "n", ""}};
    const int32_t count = System().GetNativeCount();
    System().RegisterNatives(2, kLater);
    EXPECT_EQ(System().FindNative("P"), first);
    EXPECT_EQ(System().FindNative("p"), &kLater[1]);
    EXPECT_EQ(System().GetNativeCount(), count + 1);
    EXPECT_EQ(System().FindNative("iADD"), nullptr);
}
