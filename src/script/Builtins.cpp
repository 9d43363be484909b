// The interpreter's own native functions: comparisons, waits, arithmetic and texts.
#include <climits>
#include <cstdio>
#include <cstring>

#include "game/session/Game.h"
#include "script/Interpreter.h"

namespace
{
// Implements native functions that scripts call by name, as small handlers that read their
// arguments by index and answer a value, or null for none. RegisterBuiltinNatives() passes on one
// table pairing the handlers with names and type letters. The compiler checks a call against those
// letters before it stores the handler, so the handlers check little themselves. They reach the
// script system through a global pointer that must be set before they run.
CScriptSystem& System()
{
    return *GetScriptSystem();
}

CVariable* Flag(bool on)
{
    return System().MakeInt(on ? 1 : 0);
}

// Writes both outputs before testing them, so the callers' uninitialized pointers are set even on
// failure. A missing argument makes a comparison answer null, not 0.
bool ArgPair(SScriptArgs* args, CVariable*& a, CVariable*& b)
{
    a = GetScriptArg(args, 0);
    b = GetScriptArg(args, 1);
    return a && b;
}

CVariable* Equal(SScriptArgs* args)
{
    CVariable *a, *b;
    return ArgPair(args, a, b) ? Flag(a->Equals(*b)) : nullptr;
}
CVariable* NotEqual(SScriptArgs* args)
{
    CVariable *a, *b;
    return ArgPair(args, a, b) ? Flag(!a->Equals(*b)) : nullptr;
}
CVariable* Less(SScriptArgs* args)
{
    CVariable *a, *b;
    return ArgPair(args, a, b) ? Flag(a->Less(*b)) : nullptr;
}
CVariable* Greater(SScriptArgs* args)
{
    CVariable *a, *b;
    return ArgPair(args, a, b) ? Flag(a->Greater(*b)) : nullptr;
}
CVariable* LessEqual(SScriptArgs* args)
{
    CVariable *a, *b;
    // Asks for less or equal instead of negating Greater, so a pair for which neither holds gives
    // 0.
    return ArgPair(args, a, b) ? Flag(a->Less(*b) || a->Equals(*b)) : nullptr;
}
CVariable* GreaterEqual(SScriptArgs* args)
{
    CVariable *a, *b;
    return ArgPair(args, a, b) ? Flag(a->Greater(*b) || a->Equals(*b)) : nullptr;
}

CVariable* WaitTimed(SScriptArgs* args)
{
    // Schedule() is given an absolute time: at game time 10, a wait of 2.5 is set for 12.5.
    System().Schedule(GetGameTime() + GetScriptArgFloat(args, 0), nullptr);
    return nullptr;
}
CVariable* WaitSignal(SScriptArgs* args)
{
    System().WaitForSignal(GetScriptArgText(args, 0), nullptr);
    return nullptr;
}

CVariable* FAdd(SScriptArgs* args)
{
    return System().MakeFloat(GetScriptArgFloat(args, 0) + GetScriptArgFloat(args, 1));
}
CVariable* FSub(SScriptArgs* args)
{
    return System().MakeFloat(GetScriptArgFloat(args, 0) - GetScriptArgFloat(args, 1));
}
CVariable* FMul(SScriptArgs* args)
{
    return System().MakeFloat(GetScriptArgFloat(args, 0) * GetScriptArgFloat(args, 1));
}
CVariable* FDiv(SScriptArgs* args)
{
    return System().MakeFloat(GetScriptArgFloat(args, 0) / GetScriptArgFloat(args, 1));
}

// Int arguments count exactly; a float argument is cut toward zero (saturating).
// 32-bit arithmetic that wraps on overflow, computed on unsigned values.
CVariable* IAdd(SScriptArgs* args)
{
    // 2147483647 plus 1 gives -2147483648; the same sum on signed values would be undefined.
    return System().MakeInt(int32_t(uint32_t(GetScriptArgInt(args, 0)) + uint32_t(GetScriptArgInt(args, 1))));
}
CVariable* ISub(SScriptArgs* args)
{
    return System().MakeInt(int32_t(uint32_t(GetScriptArgInt(args, 0)) - uint32_t(GetScriptArgInt(args, 1))));
}
CVariable* IMul(SScriptArgs* args)
{
    return System().MakeInt(int32_t(uint32_t(GetScriptArgInt(args, 0)) * uint32_t(GetScriptArgInt(args, 1))));
}
// A zero divisor, and the most negative int by -1, give 0.
CVariable* IDiv(SScriptArgs* args)
{
    const int32_t a = GetScriptArgInt(args, 0), b = GetScriptArgInt(args, 1);
    // Both excluded divisions are undefined in C++. The others cut toward zero: -7 by 2 gives -3.
    return System().MakeInt(b == 0 || (a == INT32_MIN && b == -1) ? 0 : a / b);
}

// The text built-ins' shared buffer.
char g_acTextBuffer[128];

CVariable* StrCatStr(SScriptArgs* args)
{
    const char* a = GetScriptArgText(args, 0);
    const char* b = GetScriptArgText(args, 1);
    // A result that is too long is refused whole, not cut: 127 characters and the ending zero fill
    // the buffer, 128 give null.
    if (strlen(a) + strlen(b) >= sizeof(g_acTextBuffer)) return nullptr;
    snprintf(g_acTextBuffer, sizeof(g_acTextBuffer), "%s%s", a, b);
    return System().MakeString(g_acTextBuffer);
}
CVariable* StrCatInt(SScriptArgs* args)
{
    const char* a = GetScriptArgText(args, 0);
    // 11 is the length of the longest int text, "-2147483648": 116 characters before it pass, 117
    // do not.
    if (strlen(a) + 11 >= sizeof(g_acTextBuffer)) return nullptr;
    snprintf(g_acTextBuffer, sizeof(g_acTextBuffer), "%s%i", a, GetScriptArgInt(args, 1));
    return System().MakeString(g_acTextBuffer);
}
CVariable* StrVecI(SScriptArgs* args)
{
    // Needs no length check: three ints of up to 11 characters and two blanks make at most 35.
    snprintf(g_acTextBuffer, sizeof(g_acTextBuffer), "%i %i %i", GetScriptArgInt(args, 0),
             GetScriptArgInt(args, 1), GetScriptArgInt(args, 2));
    return System().MakeString(g_acTextBuffer);
}
CVariable* InString(SScriptArgs* args)
{
    return Flag(strstr(GetScriptArgText(args, 0), GetScriptArgText(args, 1)) != nullptr);
}

// A row holds handler, name, result letter and argument letters. The argument letters must agree
// with the indexes the handler reads, since the compiler takes their number as the argument count.
// The result "w" makes it mark the node as a wait.
const TFunctionLookup kBuiltins[] = {
    {Equal, "==", "i", "aa"},
    {NotEqual, "!=", "i", "aa"},
    {Less, "<", "i", "aa"},
    {Greater, ">", "i", "aa"},
    {LessEqual, "<=", "i", "aa"},
    {GreaterEqual, ">=", "i", "aa"},
    {WaitTimed, "waittimed", "w", "f"},
    {WaitSignal, "waitsignal", "w", "s"},
    {FAdd, "fadd", "f", "ff"},
    {FSub, "fsub", "f", "ff"},
    {FMul, "fmul", "f", "ff"},
    {FDiv, "fdiv", "f", "ff"},
    {IAdd, "iadd", "i", "ii"},
    {ISub, "isub", "i", "ii"},
    {IMul, "imul", "i", "ii"},
    {IDiv, "idiv", "i", "ii"},
    {StrCatStr, "strcatstr", "s", "ss"},
    {StrCatInt, "strcatint", "s", "si"},
    {StrVecI, "strveci", "s", "iii"},
    {InString, "instring", "i", "ss"},
};
} // namespace

void RegisterBuiltinNatives(CScriptSystem& system)
{
    system.RegisterNatives(int32_t(sizeof(kBuiltins) / sizeof(kBuiltins[0])), kBuiltins);
}
