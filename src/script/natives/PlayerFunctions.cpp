// Script functions of the local players: committing or cancelling a joining player and
// going on after a lost controller came back.
#include "game/players/Multiplayer.h"
#include "script/natives/NativeTables.h"

namespace
{
CVariable* ControllersContinueFn(SScriptArgs*)
{
    GetMultiplayer().ContinueAfterControllerPrompt();
    // TODO(online): in an active session whose pending-join flag is set, the wait state
    // returns to mode 0 (CNetWaitState::SetMode) and the local player posts its join
    // notice (CNetPlayer::PostJoinMessage).
    return nullptr;
}
CVariable* MultiplayerCommitPlayerFn(SScriptArgs* args)
{
    GetMultiplayer().CommitPlayer(GetScriptArgInt(args, 0), GetScriptArgInt(args, 1),
                                  GetScriptArgInt(args, 2));
    return nullptr;
}
CVariable* MultiplayerCancelPlayerFn(SScriptArgs* args)
{
    GetMultiplayer().CancelPlayer(GetScriptArgInt(args, 0));
    return nullptr;
}

const TFunctionLookup kRows[] = {
    {ControllersContinueFn, "controllersContinue", "n", ""},
    {MultiplayerCommitPlayerFn, "multiplayerCommitPlayer", "n", "iii"},
    {MultiplayerCancelPlayerFn, "multiplayerCancelPlayer", "n", "i"},
};
} // namespace

SNativeTable GetPlayerNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
