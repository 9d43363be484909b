// The save system's script commands ("saveloadProcess", "saveloadChooseFile", the two
// confirmations, "saveloadAbort" ...) in the command registry, and its singleton.
#include "core/Command.h"
#include "game/save/ScriptArguments.h"
#include "game/save/SaveLoad.h"

namespace
{
// Not owned: whoever installs a target must withdraw it with null before destroying it, since
// every command handler goes through this pointer.
CSaveLoad2* s_pTarget = nullptr;

CSaveLoad2& Target()
{
    return s_pTarget ? *s_pTarget : GetSaveLoad();
}

void ProcessCommand(const char** cursor)
{
    int32_t operation = 0;
    int32_t player = 4; // the primary player
    if (!NextIntArgument(cursor, operation)) return;
    // A missing or non-numeric player leaves the 4 in place, so "saveloadProcess 2" asks for
    // kOpStoreBlocks for the primary player.
    OptionalIntArgument(cursor, player);
    Target().Process(uint32_t(operation), player);
}

void ChooseFileCommand(const char** cursor)
{
    int32_t slot = 0;
    if (NextIntArgument(cursor, slot)) Target().ChooseFile(slot);
}

void OverwriteCommand(const char** cursor)
{
    int32_t argument = 0;
    // The kBackToChooser value, -42, lies within the range NextIntArgument accepts and so passes
    // through here unchanged.
    if (NextIntArgument(cursor, argument)) Target().ConfirmOverwrite(argument);
}

void LoseGameStateCommand(const char** cursor)
{
    int32_t argument = 0;
    if (NextIntArgument(cursor, argument)) Target().ConfirmLoseGameState(argument);
}

void AbortCommand(const char**)
{
    Target().Abort();
}

void SaveAfterUpdateCommand(const char**)
{
    Target().SaveAfterUpdatePrompt();
}

void SaveAllCommand(const char** cursor)
{
    int32_t mode = 0;
    // A negative mode is dropped before the cast, which would turn -1 into 4294967295.
    if (NextIntArgument(cursor, mode) && mode >= 0) Target().SaveAllPlayers(uint32_t(mode));
}

void UseSavedStatsCommand(const char**)
{
    Target().Process(CSaveLoad2::kOpLoadStats, 4);
}

bool RegisterCommands()
{
    CCommand& commands = GetCommand();
    commands.Register("saveloadProcess", ProcessCommand);
    commands.Register("saveloadChooseFile", ChooseFileCommand);
    commands.Register("saveloadOverwrite", OverwriteCommand);
    commands.Register("saveloadLoseGameState", LoseGameStateCommand);
    commands.Register("saveloadAbort", AbortCommand);
    commands.Register("saveLoadSaveAfterDLCUpdatePrompt", SaveAfterUpdateCommand);
    commands.Register("saveAllPlayersProgress", SaveAllCommand);
    commands.Register("useSavedStats", UseSavedStatsCommand);
    return true;
}
} // namespace

CSaveLoad2& GetSaveLoadCommandTarget()
{
    // Called for its side effect: with a target installed, Target() does not reach the singleton,
    // and the commands could still be unregistered.
    GetSaveLoad();
    return Target();
}

void SetSaveLoadCommandTarget(CSaveLoad2* target)
{
    GetSaveLoad();
    s_pTarget = target;
}

CSaveLoad2_X64& GetSaveLoad()
{
    static CSaveLoad2_X64 s_saveLoad;
    // A static initializer runs once, so the first call registers the commands and later calls
    // only return the object.
    static const bool s_bRegistered = RegisterCommands();
    (void)s_bRegistered;
    return s_saveLoad;
}
