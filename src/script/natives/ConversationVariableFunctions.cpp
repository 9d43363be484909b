// Script functions of conversations, script variables, zones and the mission timer. The
// game and zone variable rows are here; the family's other rows join them.
#include "script/natives/NativeTables.h"

namespace
{
const char* TextArg(SScriptArgs* args, int32_t i)
{
    const CVariable* v = GetScriptArg(args, i);
    return v ? v->AsString() : "";
}
int32_t IntArg(SScriptArgs* args, int32_t i)
{
    const CVariable* v = GetScriptArg(args, i);
    return v ? v->AsInt() : 0;
}

// The game variable's value; 0 when there is none.
CVariable* GetGameVarFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CVariable* var = system->GetGameVar(TextArg(args, 0));
    return system->MakeInt(var ? var->AsInt() : 0);
}
CVariable* SetGameVarFn(SScriptArgs* args)
{
    GetScriptSystem()->SetGameVar(TextArg(args, 0), IntArg(args, 1));
    return nullptr;
}
CVariable* GetZoneVarFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CVariable* var = system->GetZoneVar(TextArg(args, 0));
    return system->MakeInt(var ? var->AsInt() : 0);
}
CVariable* SetZoneVarFn(SScriptArgs* args)
{
    GetScriptSystem()->SetZoneVar(TextArg(args, 0), IntArg(args, 1));
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {GetGameVarFn, "getGameVar", "i", "s"},
    {SetGameVarFn, "setGameVar", "n", "si"},
    {GetZoneVarFn, "getZoneVar", "i", "s"},
    {SetZoneVarFn, "setZoneVar", "n", "si"},
};
} // namespace

SNativeTable GetConversationVariableNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
