// Helpers of the game tests that drive script functions: a native row called with text
// arguments, and command lines captured in place of their commands.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Command.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "script/ScriptValue.h"

// Calls the native row of the name with text arguments; the result as text ("" for none).
inline std::string Call(const char* name, std::initializer_list<const char*> texts)
{
    const TFunctionLookup* row = GetScriptSystem()->FindNative(name);
    if (!row || !row->m_pHandler) return "<no row>";
    CStringVariable values[6];
    SScriptArgs args{};
    for (const char* text : texts)
    {
        if (args.m_iCount >= 6) break;
        values[args.m_iCount] = CStringVariable(text);
        args.m_apArgs[args.m_iCount] = &values[args.m_iCount];
        ++args.m_iCount;
    }
    CVariable* result = row->m_pHandler(&args);
    std::string out = result ? result->AsString() : "";
    if (result) GetScriptSystem()->ReleaseValue(result);
    return out;
}

// Command lines captured in place of their commands: register Capture<Name> as the command
// of that name and read g_lines.
inline std::vector<std::string> g_lines;
template <const char* Name> void Capture(const char** cursor)
{
    std::string line = Name;
    const char* rest = GetCommand().RestOfLine(cursor);
    while (rest && *rest == ' ')
        ++rest;
    if (rest && rest[0]) line += std::string(" ") + rest;
    g_lines.push_back(line);
    *cursor = nullptr;
}
