// The script tests' fixture and recording natives.
#include "script/ScriptFixture.h"

#include <cstring>
#include <vector>

// Static because the recording natives are plain functions with no fixture at hand. SetUp clears
// it, so calls do not carry over between tests.
std::string ScriptTest::s_calls;

namespace
{
CVariable* NoteP(SScriptArgs*)
{
    ScriptTest::s_calls += "P";
    return nullptr;
}
CVariable* NoteQ(SScriptArgs*)
{
    ScriptTest::s_calls += "Q";
    return nullptr;
}
CVariable* NoteR(SScriptArgs*)
{
    ScriptTest::s_calls += "R";
    return nullptr;
}
CVariable* NoteS(SScriptArgs*)
{
    ScriptTest::s_calls += "S";
    return nullptr;
}
CVariable* NoteT(SScriptArgs*)
{
    ScriptTest::s_calls += "T";
    return nullptr;
}
// Appends the argument as text with no separator, so P() followed by note("x") leaves "Px". A
// missing argument is noted as "?".
CVariable* NoteText(SScriptArgs* args)
{
    const CVariable* v = GetScriptArg(args, 0);
    ScriptTest::s_calls += v ? v->AsString() : "?";
    return nullptr;
}

const TFunctionLookup kRecorders[] = {
    {NoteP, "P", "n", ""}, {NoteQ, "Q", "n", ""}, {NoteR, "R", "n", ""},
    {NoteS, "S", "n", ""}, {NoteT, "T", "n", ""}, {NoteText, "note", "n", "a"},
};
} // namespace

void ScriptTest::SetUp()
{
    // A fresh interpreter: its native table holds the built-ins alone until the test's
    // rows are registered.
    DestroyScriptSystem();
    System().Reset();
    System().ClearGameVars();
    System().ClearZoneVars();
    if (WithRecorders())
        System().RegisterNatives(int32_t(sizeof(kRecorders) / sizeof(kRecorders[0])), kRecorders);
    if (WithGameRows()) GetPythonGameInterface().RegisterFunctions();
    GetPythonGameInterface().ClearOwner();
    GetPythonGameInterface().ClearActivator();
    s_calls.clear();
    PublishGame(&m_game);
}

// The published game is a member of the fixture, so it is withdrawn before the fixture is
// destroyed.
void ScriptTest::TearDown()
{
    PublishGame(nullptr);
    System().Reset();
}

CScript* ScriptTest::Compile(const char* name, const char* text)
{
    CScript* script = System().AllocScript();
    if (!script) return nullptr;
    // The compiler is given a writable copy, as the caller's text is const. The extra byte carries
    // the ending zero.
    std::vector<char> buffer(text, text + strlen(text) + 1);
    System().CompileText(script, buffer.data(), "\r\n");
    char key[272];
    System().AddScript(MakeScriptKey(name, key), script);
    return script;
}

// Stops at 1000 so that a list linked back into itself still ends; a result of 1000 means at least
// that many. A null script counts 0.
int32_t ScriptTest::CountNodes(const CScript* script)
{
    int32_t count = 0;
    for (const SCommandNode* node = script ? script->m_pFirst : nullptr; node && count < 1000;
         node = node->m_pNext)
        ++count;
    return count;
}
