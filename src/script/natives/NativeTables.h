// The native function families the game registers with the interpreter: one row table
// per family, each in its own file of this folder.
#pragma once
#include <cstdint>

#include "script/Interpreter.h"

struct SNativeTable
{
    const TFunctionLookup* m_pRows;
    int32_t m_iCount;
};

// Conversation, variable, zone and timer functions.
SNativeTable GetConversationVariableNatives();

// Mission, objective, zone, checkpoint and extraction functions.
SNativeTable GetMissionZoneNatives();
// Hero, character, reward, difficulty and entity functions.
SNativeTable GetHeroNatives();
// Online, lobby and player functions: joining players, the lost-controller prompt, co-op,
// the session's limits, the waiting and kick dialogs, invitations and logging out.
SNativeTable GetPlayerNatives();
// Menu and console functions (so far the main-menu exit).
SNativeTable GetMenuCommandNatives();
// Cut scene, control lock and AI switch functions (so far "setallaiactive").
SNativeTable GetCutsceneNatives();
// Entity property functions: position, identity, health, flags, visibility, side, fades.
SNativeTable GetEntityPropertyNatives();
// Actor, AI and combat functions.
SNativeTable GetActorAiNatives();
// Camera functions.
SNativeTable GetCameraNatives();
// Sound, music, light, vibration and game-speed functions.
SNativeTable GetMoodNatives();
// Training room and simulator functions.
SNativeTable GetSimulatorNatives();
// Save and load dialog functions.
SNativeTable GetSaveLoadNatives();
// Placement, spawning and effect functions.
SNativeTable GetPlacementNatives();
// Menu-opening functions: codex, trivia, review gallery, training room, shop and stash.
SNativeTable GetMenuOpeningNatives();
// HUD, cut-scene, popup dialog, menu and command functions.
SNativeTable GetHudDialogNatives();

// Every family's table, in registration order.
inline const SNativeTable* GetNativeFamilies(int32_t& count)
{
    static const SNativeTable s_families[] = {
        GetConversationVariableNatives(),
        GetMissionZoneNatives(),
        GetHeroNatives(),
        GetPlayerNatives(),
        GetMenuCommandNatives(),
        GetCutsceneNatives(),
        GetEntityPropertyNatives(),
        GetActorAiNatives(),
        GetCameraNatives(),
        GetMoodNatives(),
        GetSimulatorNatives(),
        GetSaveLoadNatives(),
        GetPlacementNatives(),
        GetMenuOpeningNatives(),
        GetHudDialogNatives(),
    };
    count = int32_t(sizeof(s_families) / sizeof(s_families[0]));
    return s_families;
}
