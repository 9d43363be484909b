// Script functions of the save and load prompts: the answers the save system's popups
// give (slot chosen, overwrite and lose-progress confirmations, abort), the calls of the
// menus that start a save or a load, and the older prompts' functions, which do nothing.
#include "app/Client.h"
#include "core/files/GameInstall.h"
#include "game/options/GraphicsOptions.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "script/natives/NativeTables.h"

namespace
{
constexpr int32_t kPrimaryPlayer = -1;
constexpr int32_t kGamePart = 2;
constexpr int32_t kInstallWaitMode = 3;
constexpr uint32_t kOptionPartMask = 2;

CVariable* SaveloadProcessFn(SScriptArgs* args)
{
    const int32_t operation = GetScriptArgInt(args, 0);
    if (operation == CSaveLoad2::kOpStoreBlocks) GetGraphicsOptions().Write();
    if (operation == CSaveLoad2::kOpLoadGame && !GetGameInstall().IsPartInstalled(kGamePart))
    {
        if (IClient* client = GetClient()) client->SetInstallWaitMode(kInstallWaitMode);
        return nullptr;
    }
    GetSaveLoadCommandTarget().Process(uint32_t(operation), kPrimaryPlayer);
    return nullptr;
}

CVariable* SaveloadChooseFileFn(SScriptArgs* args)
{
    GetSaveLoadCommandTarget().ChooseFile(GetScriptArgInt(args, 0));
    return nullptr;
}

// The overwrite and the lose-progress prompts accept the same way.
CVariable* SaveloadOverwriteFn(SScriptArgs* args)
{
    GetSaveLoadCommandTarget().ConfirmOverwrite(GetScriptArgInt(args, 0));
    return nullptr;
}

CVariable* SaveloadLoseGameStateFn(SScriptArgs* args)
{
    GetSaveLoadCommandTarget().ConfirmLoseGameState(GetScriptArgInt(args, 0));
    return nullptr;
}

CVariable* SaveloadAbortFn(SScriptArgs*)
{
    GetSaveLoadCommandTarget().Abort();
    return nullptr;
}

CVariable* SaveAfterUpdatePromptFn(SScriptArgs*)
{
    GetSaveLoadCommandTarget().SaveAfterUpdatePrompt();
    return nullptr;
}

// Modes 0 to 5; the save system ignores the others.
CVariable* SaveAllPlayersProgressFn(SScriptArgs* args)
{
    const int32_t mode = GetScriptArgInt(args, 0);
    if (mode >= 0) GetSaveLoadCommandTarget().SaveAllPlayers(uint32_t(mode));
    return nullptr;
}

// The argument is not used: the second option part is restored in every case.
CVariable* PopOptionsFn(SScriptArgs*)
{
    GetOptions().PopOptions(kOptionPartMask);
    return nullptr;
}

CVariable* UseSavedStatsFn(SScriptArgs*)
{
    GetSaveLoadCommandTarget().Process(CSaveLoad2::kOpLoadStats, kPrimaryPlayer);
    return nullptr;
}

// The older flow of prompts (memory-unit checks, corrupt files, deletions, option
// overwrites, the image check): callable, and answered with nothing.
CVariable* NothingFn(SScriptArgs*)
{
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {SaveloadProcessFn, "saveloadProcess", "n", "i"},
    {SaveloadChooseFileFn, "saveloadChooseFile", "n", "i"},
    {SaveloadOverwriteFn, "saveloadOverwrite", "n", "i"},
    {SaveloadLoseGameStateFn, "saveloadLoseGameState", "n", "i"},
    {SaveloadAbortFn, "saveloadAbort", "n", ""},
    {SaveAfterUpdatePromptFn, "saveLoadSaveAfterDLCUpdatePrompt", "n", ""},
    {SaveAllPlayersProgressFn, "saveAllPlayersProgress", "n", "i"},
    {PopOptionsFn, "popOptions", "n", "i"},
    {UseSavedStatsFn, "useSavedStats", "n", ""},
    {NothingFn, "saveloadDefaultCheck", "n", ""},
    {NothingFn, "saveloadDefaultCheck2", "n", ""},
    {NothingFn, "saveloadBootDeleteCorrupt", "n", ""},
    {NothingFn, "saveloadDeleteSuccess", "n", ""},
    {NothingFn, "saveloadCleanUp", "n", ""},
    {NothingFn, "saveloadLoadOptions", "n", ""},
    {NothingFn, "saveloadOvrWriteOpts", "n", ""},
    {NothingFn, "saveloadOvrWriteOptsAsk", "n", ""},
    {NothingFn, "saveloadNoSpaceWarning", "n", "i"},
    {NothingFn, "saveloadDeleteFile", "n", "i"},
    {NothingFn, "saveloadChooseCorrupt", "n", ""},
    {NothingFn, "saveloadCompleteLoad", "n", ""},
    {NothingFn, "saveloadDeleteCorrupt", "n", ""},
    {NothingFn, "saveloadImageCheck", "n", ""},
    {NothingFn, "saveloadSaveConfirmed", "n", "i"},
};
} // namespace

SNativeTable GetSaveLoadNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
