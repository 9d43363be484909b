// The user-interface console commands of start-up: "resetgame", "savedefaultoptions",
// "runscript <name>", "openmenu <name>" and the zone loads "loadmap <zone>" and
// "loadextraction <zone>".
#include "ui/menus/UICommands.h"

#include <cstring>

#include "actors/ActorSounds.h"
#include "characters/CharInfoSystem.h"
#include "combat/CombatHandlerData.h"
#include "core/Command.h"
#include "core/Text.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "script/ScriptSystem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
SUICommandRecord g_record;

// Starts the session over: the game object resets its state.
void ResetGameCommand(const char**)
{
    ++g_record.m_iResetGame;
    GetPythonGameInterface().ClearVariables();
    GetGame()->ResetGameState();
    GetMissionMgr().ResetObjectiveStates();
    GetMissionMgr().Load();
    GetCharInfoSystem().ApplyToRoster();
    GetCombatHandlerDataSystem().ClearAll();
    ResetSoundThrottle();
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
    if (!name || !name[0]) return;
    // The token buffer is shared with commands the script may run: keep a copy.
    char text[512];
    strcpy_Safe(text, name, int(sizeof(text)));
    // Inline text is unloaded again; a file name names no such key and stays loaded.
    CPythonGameInterface& scripts = GetPythonGameInterface();
    scripts.LoadScript(text);
    scripts.RunScript(text, true);
    scripts.UnloadScript(text);
}
// "openmenu <name>": asks the menu manager for the menu.
void OpenMenuCommand(const char** cursor)
{
    const char* name = GetCommand().NextToken(cursor);
    ++g_record.m_iOpenMenu;
    if (name && std::strcmp(name, "main") == 0) ++g_record.m_iOpenMainMenu;
    strcpy_Safe(g_record.m_szLastMenu, name, int(sizeof(g_record.m_szLastMenu)));
    GetMenuMgr().RequestMenu(name, "");
}
// A zone name argument, copied whole: a name too long for the copy becomes empty (and is
// refused by the load) rather than cut into another name.
void CopyZoneArgument(char (&out)[128], const char* token)
{
    strcpy_Safe(out, token && std::strlen(token) < sizeof(out) ? token : "", int(sizeof(out)));
}
// "loadmap <zone>": a new zone load. Remembered zone states are to be kept once a mission
// has started; the mission manager does not count started missions yet, so none are kept.
void LoadMapCommand(const char** cursor)
{
    char zone[128];
    CopyZoneArgument(zone, GetCommand().NextToken(cursor));
    GetGameObject().LoadZone(zone, 0);
}
// "loadextraction <zone>": a change to another zone, keeping zone states.
void LoadExtractionCommand(const char** cursor)
{
    char zone[128];
    CopyZoneArgument(zone, GetCommand().NextToken(cursor));
    CMap& map = GetMap();
    if (map.OnZoneChange(zone)) map.LoadZone(true);
}
} // namespace

void RegisterUICommands()
{
    GetCommand().Register("resetgame", ResetGameCommand);
    GetCommand().Register("savedefaultoptions", SaveDefaultOptionsCommand);
    GetCommand().Register("runscript", RunScriptCommand);
    GetCommand().Register("openmenu", OpenMenuCommand);
    GetCommand().Register("loadmap", LoadMapCommand);
    GetCommand().Register("loadextraction", LoadExtractionCommand);
}

const SUICommandRecord& GetUICommandRecord()
{
    return g_record;
}
