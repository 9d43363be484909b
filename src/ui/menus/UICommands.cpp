// The user-interface console commands of start-up: "resetgame", "savedefaultoptions"
// and "runscript <name>".
#include "ui/menus/UICommands.h"

#include "core/Command.h"
#include "core/Text.h"
#include "game/session/Game.h"

namespace
{
SUICommandRecord g_record;

// Starts the session over: the game object resets its state.
void ResetGameCommand(const char**)
{
    ++g_record.m_iResetGame;
    GetGame()->ResetGameState();
}
void SaveDefaultOptionsCommand(const char**)
{
    ++g_record.m_iSaveDefaultOptions;
}
void RunScriptCommand(const char** cursor)
{
    const char* name = GetCommand().NextToken(cursor);
    strcpy_Safe(g_record.m_szLastScript, name, int(sizeof(g_record.m_szLastScript)));
    ++g_record.m_iRunScript;
}
} // namespace

void RegisterUICommands()
{
    GetCommand().Register("resetgame", ResetGameCommand);
    GetCommand().Register("savedefaultoptions", SaveDefaultOptionsCommand);
    GetCommand().Register("runscript", RunScriptCommand);
}

const SUICommandRecord& GetUICommandRecord()
{
    return g_record;
}
