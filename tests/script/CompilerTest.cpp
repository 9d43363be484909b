// The compiler: the worked if/elif/else example with its links and call sequences, the
// line forms as a table, the compile tables' limits, line ends, and every demo script.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <vector>

#include "core/Report.h"
#include "script/ScriptFixture.h"

using CompilerTest = ScriptTest;

namespace
{
int32_t g_iA = 0, g_iB = 0;
CVariable* ConditionA(SScriptArgs*)
{
    ScriptTest::s_calls += "A";
    return GetScriptSystem()->MakeInt(g_iA);
}
CVariable* ConditionB(SScriptArgs*)
{
    ScriptTest::s_calls += "B";
    return GetScriptSystem()->MakeInt(g_iB);
}

} // namespace

TEST_F(CompilerTest, TheWorkedExampleLinksItsBlocksAndRunsEachBranch)
{
    // The conditions compare a variable, so that each line has its two operands.
    CScript* script = Compile("worked", "x = getGameVar(\"x\")\n"
                                        "P()\n"
                                        "if x == 1:\n"
                                        "  Q()\n"
                                        "elif x == 2:\n"
                                        "  R()\n"
                                        "else\n"
                                        "  S()\n"
                                        "endif\n"
                                        "T()\n");
    ASSERT_NE(script, nullptr);
    const SCommandNode* get = script->m_pFirst;
    ASSERT_NE(get, nullptr);
    const SCommandNode* p = get->m_pNext;
    ASSERT_NE(p, nullptr);
    SCommandNode* a = p->m_pNext;
    ASSERT_NE(a, nullptr);
    const SCommandNode* q = a->m_pNext;
    SCommandNode* b = a->m_pElse;
    ASSERT_TRUE(q && b);
    const SCommandNode* r = b->m_pNext;
    const SCommandNode* s = b->m_pElse;
    ASSERT_TRUE(r && s);
    const SCommandNode* t = q->m_pNext;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(a->m_bConditional && b->m_bConditional);
    EXPECT_EQ(r->m_pNext, t);
    EXPECT_EQ(s->m_pNext, t);
    EXPECT_EQ(t->m_pNext, nullptr);
    EXPECT_EQ(q->m_pElse, nullptr);

    // The conditions' comparisons are swapped for recorders that answer from the table.
    a->m_pHandler = ConditionA;
    b->m_pHandler = ConditionB;
    struct SCase
    {
        int32_t m_iA, m_iB;
        const char* m_pCalls;
    };
    const SCase cases[] = {
        {1, 0, "PAQT"},
        {1, 1, "PAQT"},
        {0, 1, "PABRT"},
        {0, 0, "PABST"},
        // Only exactly 1 holds.
        {2, 2, "PABST"},
    };
    for (const SCase& c : cases)
    {
        g_iA = c.m_iA;
        g_iB = c.m_iB;
        s_calls.clear();
        ASSERT_TRUE(GetPythonGameInterface().RunScript("worked", true));
        EXPECT_EQ(s_calls, c.m_pCalls) << c.m_iA << " " << c.m_iB;
    }
}

TEST_F(CompilerTest, TheWorkedExampleBuildsItsBlockTableLineByLine)
{
    struct SLine
    {
        const char* m_pText;
        int32_t m_iCurrent; // current block after the line
    };
    const SLine lines[] = {
        {"x = getGameVar(\"x\")", 0}, {"P()", 0}, {"if x == 1:", 1}, {"Q()", 1}, {"elif x == 2:", 2},
        {"R()", 2},                      {"else", 3}, {"S()", 3},        {"endif", 0}, {"T()", 0},
    };
    CScript* script = System().AllocScript();
    ASSERT_NE(script, nullptr);
    char text[64];
    for (size_t i = 0; i < sizeof(lines) / sizeof(lines[0]); ++i)
    {
        snprintf(text, sizeof(text), "%s", lines[i].m_pText);
        if (i == 0)
            System().CompileText(script, text, "\r\n");
        else
            System().CompileLine(script, text);
        EXPECT_EQ(System().GetCompileCurrentBlock(), lines[i].m_iCurrent) << lines[i].m_pText;
        if (i == 7)
        {
            // Before the "endif": the chain's blocks are open, each the child of the last.
            const int32_t kinds[] = {2, 0, 1, 1};
            for (int32_t id = 0; id < 4; ++id)
                EXPECT_EQ(System().GetCompileBlockKind(id), kinds[id]) << id;
        }
    }
    ASSERT_EQ(System().GetCompileBlockCount(), 4);
    for (int32_t id = 1; id < 4; ++id)
    {
        EXPECT_EQ(System().GetCompileBlockParent(id), id - 1);
        EXPECT_EQ(System().GetCompileBlockKind(id), 2) << id;
    }
    System().AddScript("scripts/table.py", script);
    EXPECT_EQ(System().GetCompileBlockCount(), 0) << "the compile state is cleared when the script is filed";
}

TEST_F(CompilerTest, LineFormsCompileOrDropAsTheLanguageSays)
{
    const uint32_t owner = 77;
    GetPythonGameInterface().SetOwner(&owner);
    struct SCase
    {
        const char* m_pText;
        int32_t m_iNodes;   // statements compiled
        const char* m_pRun; // what the recorders note when it runs
    };
    const SCase cases[] = {
        {"", 0, ""},
        {"   \t  ", 0, ""},
        {"word", 0, ""},
        {"# P()", 0, ""},
        {"def main():", 0, ""},
        {"main()", 0, ""},
        {"if __name__ == \"__main__\":", 0, ""},
        {"P() # trailing comment", 1, "P"},
        {"game.story.P()", 1, "P"},
        {"note(.5)", 1, "5"},
        {"note(-)", 1, "0"},
        {"note(5abc)", 1, "5"},
        {"note(1.5)", 1, "1.500000"},
        // No escapes: the second quote ends the text, the third starts another.
        {"note('it''s')", 0, ""},
        {"note(\"_OWNER_\")", 1, "77"},
        {"note(unknown)", 0, ""},
        {"note(P())", 0, ""},
        {"note(1, 2)", 0, ""},
        {"x = 5", 0, ""},
        {"x = P()", 1, "P"},
        // A word ended at a blank stays the first token: "if" later on is never a keyword.
        {"P if x", 0, ""},
        {"if(1)", 0, ""},
        {"if\t1 == 1:\nP()\nendif", 2, "P"},
        // "else:" is no block line: Q stays in the failed block.
        {"if 2 == 1:\nP()\nelse:\nQ()\nendif", 3, ""},
        {"if 2 == 1:\nP()\nendif # x\nQ()", 3, ""},
        {"if 1 P 1:", 0, ""},
        // An assignment whose type does not match keeps the call.
        {"n = getGameVar(\"a\")\nn = strcatstr(\"a\", \"b\")\nnote(n)", 3, "0"},
        // Comparison operator anywhere, operands in the order written.
        {"if == 1 1:\nP()\nendif", 2, "P"},
        // A second "(" in statement mode replaces the function and keeps the arguments.
        {"P(7)note()", 1, "7"},
        // Nested chains: each "endif" closes its own "if"; the outer chain's statement after
        // the inner chain, and the statement after both, run as their conditions say.
        {"if 1 == 1\nP()\nif 2 == 1\nQ()\nendif\nR()\nendif\nT()", 6, "PRT"},
        {"if 1 == 1\nP()\nif 1 == 1\nQ()\nendif\nendif\nT()", 5, "PQT"},
        {"if 2 == 1\nP()\nif 1 == 1\nQ()\nendif\nendif\nT()", 5, "T"},
        {"if 1 == 1\n    P()\n    if 1 == 1\n        Q()\n    endif\nendif\nT()", 5, "PQT"},
    };
    int32_t index = 0;
    for (const SCase& c : cases)
    {
        char name[32];
        snprintf(name, sizeof(name), "form%d", int(index++));
        const int32_t before = System().GetNodesInUse();
        ASSERT_NE(Compile(name, c.m_pText), nullptr);
        EXPECT_EQ(System().GetNodesInUse() - before, c.m_iNodes) << c.m_pText;
        s_calls.clear();
        EXPECT_TRUE(GetPythonGameInterface().RunScript(name, true));
        EXPECT_EQ(s_calls, c.m_pRun) << c.m_pText;
        EXPECT_EQ(System().GetInstancesInUse(), 0);
    }
}

TEST_F(CompilerTest, LimitsRefuseTheLinePastEachTable)
{
    // Block table: 63 block lines fit; the 64th "if" is dropped, its body then belongs to
    // the outer block and its "endif" is a stray one.
    std::string blocks;
    for (int i = 0; i < 63; ++i)
        blocks += "if 1 == 1:\nP()\nendif\n";
    blocks += "if 2 == 1:\nQ()\nendif\nT()\n";
    ASSERT_NE(Compile("deep", blocks.c_str()), nullptr);

    // A stray "endif", "else" and "elif" change nothing; the script still runs.
    ASSERT_NE(Compile("stray", "endif\nelse\nelif 1 == 1:\nP()\nendif\nQ()"), nullptr);
    s_calls.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("stray", true));
    EXPECT_EQ(s_calls, "PQ");

    // Fourteen locals fit beside _OWNER_ and _ACTIVATOR_; the fifteenth line is dropped.
    std::string locals;
    for (int i = 0; i < 15; ++i)
        locals += "v" + std::to_string(i) + " = getGameVar(\"a\")\n";
    CScript* script = Compile("locals", locals.c_str());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_symbols.size(), 16);
    EXPECT_EQ(CountNodes(script), 14);

    // A seventh argument drops the line.
    EXPECT_EQ(Compile("seven", "strveci(1, 2, 3, 4, 5, 6, 7)")->m_pFirst, nullptr);
    EXPECT_NE(Compile("three", "strveci(1, 2, 3)")->m_pFirst, nullptr);

    // Nested blocks past the stack of 32 open blocks.
    std::string nest;
    for (int i = 0; i < 40; ++i)
        nest += "if 1 == 1:\n";
    nest += "P()\n";
    for (int i = 0; i < 40; ++i)
        nest += "endif\n";
    ASSERT_NE(Compile("nest", nest.c_str()), nullptr);
    s_calls.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("nest", true));
    EXPECT_EQ(s_calls, "P");
    s_calls.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("deep", true));
    EXPECT_EQ(s_calls, std::string(63, 'P') + "QT");
}

TEST_F(CompilerTest, FileLinesEndAtCrLfOrABareLineFeedAndInlineTextKeepsItsSeparator)
{
    for (const char* text : {"P()\r\nQ()\r\nT()", "P()\nQ()\nT()", "P()\r\nQ()\nT()\r\n"})
    {
        CScript* script = Compile("lines", text);
        EXPECT_EQ(CountNodes(script), 3) << text;
        System().RemoveScript("scripts/lines.py");
    }
    s_calls.clear();
    EXPECT_TRUE(GetPythonGameInterface().RunScript("P()\\n\\rQ()", true));
    EXPECT_EQ(s_calls, "PQ");
}

TEST_F(CompilerTest, EveryDemoScriptCompilesEachStatementLine)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QZT_SOURCE_DIR) / "data" / "scripts";
    int32_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".py") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Statement lines: not blank, not a comment, not a block line, "def", "main" or
        // the "__name__" test.
        int32_t statements = 0;
        std::string line;
        std::istringstream lines(text.str());
        while (std::getline(lines, line))
        {
            const size_t at = line.find_first_not_of(" \t\r");
            if (at == std::string::npos) continue;
            const std::string word = line.substr(at);
            if (word[0] == '#' || word.rfind("def ", 0) == 0 || word.rfind("main(", 0) == 0 ||
                word.rfind("else", 0) == 0 || word.rfind("endif", 0) == 0 ||
                word.find("__name__") != std::string::npos)
                continue;
            ++statements;
        }
        System().Reset();
        CScript* script = Compile("demo", text.str().c_str());
        ASSERT_NE(script, nullptr);
        // Every node is reached through next or else links: count them all.
        int32_t nodes = System().GetNodesInUse();
        EXPECT_EQ(nodes, statements) << entry.path();
    }
    EXPECT_GE(files, 2);
}

namespace
{
std::vector<std::string> g_compileReports;
void CollectCompileReport(const char* message)
{
    g_compileReports.emplace_back(message);
}
} // namespace

// A line that cannot be read (a file cut inside a quoted text or a call, a call inside a
// call) is skipped as before, and the text says so once, naming the file and its first
// such line; the lines around it still compile.
TEST_F(CompilerTest, ALineCutShortIsReportedOnceWithTheFileAndLine)
{
    struct SCase
    {
        const char* m_pText;
        int32_t m_iNodes;
        const char* m_pReport; // the part the one report must hold, or null for none
    };
    const SCase cases[] = {
        {"P()\nQ()\nnote(\"cut", 2, "\"scripts/cut.py\" line 3 cannot be read: it ends inside a quoted text"},
        {"P()\nnote(1, 2", 1, "line 2 cannot be read: it ends before the call's closing parenthesis"},
        {"note(P())\nP()\nnote(\"a\nQ(", 1,
         "line 1 (and 2 more) cannot be read: it holds a call inside a call"},
        {"P()\r\nnote(\"whole\")\r\n# note(\"x\r\nQ()", 3, nullptr},
    };
    core::SetErrorSink(CollectCompileReport);
    for (const SCase& c : cases)
    {
        g_compileReports.clear();
        const int32_t before = System().GetNodesInUse();
        CScript* script = System().AllocScript();
        ASSERT_NE(script, nullptr);
        std::vector<char> text(c.m_pText, c.m_pText + strlen(c.m_pText) + 1);
        System().CompileText(script, text.data(), "\r\n", "scripts/cut.py");
        EXPECT_EQ(System().GetNodesInUse() - before, c.m_iNodes) << c.m_pText;
        if (!c.m_pReport)
            EXPECT_TRUE(g_compileReports.empty()) << c.m_pText << ": " << g_compileReports.front();
        else
        {
            ASSERT_EQ(g_compileReports.size(), 1u) << c.m_pText;
            EXPECT_NE(g_compileReports[0].find(c.m_pReport), std::string::npos) << g_compileReports[0];
        }
        char key[272];
        System().AddScript(MakeScriptKey("cut", key), script);
        System().RemoveScript("scripts/cut.py");
    }
    core::SetErrorSink(nullptr);
}
