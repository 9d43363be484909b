// Script functions of cut scenes, control locks and the AI switches (so far the
// all-AI-active switch).
#include "game/session/GameObject.h"
#include "script/natives/NativeTables.h"

namespace
{
// While it and "aiactive" are both on, an actor's AI-control deadline does not apply.
CVariable* SetAllAiActiveFn(SScriptArgs* args)
{
    GetGameSwitches().bAllAiActive = GetScriptArgInt(args, 0) != 0;
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {SetAllAiActiveFn, "setallaiactive", "n", "i"},
};
} // namespace

SNativeTable GetCutsceneNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
