// Script functions of conversations, script variables, zones and the mission timer. The
// game and zone variable rows are here; the family's other rows join them.
#include "script/natives/NativeTables.h"

namespace
{
// The game variable's value; 0 when there is none.
CVariable* GetGameVarFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CVariable* var = system->GetGameVar(GetScriptArgText(args, 0));
    return system->MakeInt(var ? var->AsInt() : 0);
}
CVariable* SetGameVarFn(SScriptArgs* args)
{
    GetScriptSystem()->SetGameVar(GetScriptArgText(args, 0), GetScriptArgInt(args, 1));
    return nullptr;
}
CVariable* GetZoneVarFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CVariable* var = system->GetZoneVar(GetScriptArgText(args, 0));
    return system->MakeInt(var ? var->AsInt() : 0);
}
CVariable* SetZoneVarFn(SScriptArgs* args)
{
    GetScriptSystem()->SetZoneVar(GetScriptArgText(args, 0), GetScriptArgInt(args, 1));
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
