// Script functions of the menus and the console: leaving the game for the main menu.
#include "core/Command.h"
#include "script/natives/NativeTables.h"

namespace
{
// The exit question's "leave" answer: the console command leaves with a mode, which makes
// it leave now instead of asking again.
CVariable* MainMenuExitFn(SScriptArgs*)
{
    GetCommand().Execute("mainmenuexit 1");
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {MainMenuExitFn, "mainMenuExit", "n", ""},
};
} // namespace

SNativeTable GetMenuCommandNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
