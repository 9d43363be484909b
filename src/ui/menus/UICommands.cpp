// The user-interface console commands of start-up: "resetgame", "savedefaultoptions",
// "runscript <name>", "openmenu <name>" and the zone loads "loadmap <zone>" and
// "loadextraction <zone>".
#include "ui/menus/UICommands.h"

#include <cstdlib>
#include <cstring>

#include "actors/ActorSounds.h"
#include "characters/CharInfoSystem.h"
#include "combat/CombatHandlerData.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/Random.h"
#include "core/SafeFormat.h"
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

// Passes over an optional number argument. A token that is no number is the next command
// of the line (";" and blanks both separate), so it is left for the line to run.
void SkipNumberArgument(const char** cursor)
{
    const char* before = cursor ? *cursor : nullptr;
    const char* token = GetCommand().NextToken(cursor);
    char* end = nullptr;
    if (token && token[0]) std::strtol(token, &end, 10);
    if (!token || !token[0] || !end || *end) *cursor = before;
}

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
// "builddefaultteam [N]": each player slot takes its configured hero ("Name1".."Name4"
// of section "HERO", defaulting to the start heroes), or with "RandomHeroes" set a hero
// drawn evenly from the playable party. N is read and has no effect.
void BuildDefaultTeamCommand(const char** cursor)
{
    BuildDefaultTeam();
    SkipNumberArgument(cursor);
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
    // A game started straight into an extraction point gets its team first.
    if (GetGameObject().GetPlayerCharacter(0).empty()) BuildDefaultTeam();
    CopyZoneArgument(zone, GetCommand().NextToken(cursor));
    CMap& map = GetMap();
    if (map.OnZoneChange(zone)) map.LoadZone(true);
}
} // namespace

void BuildDefaultTeam()
{
    ICharInfoSystem::SStartHeroes start;
    GetCharInfoSystem().GetStartHeroes(start);
    uint8_t random = 0;
    GetConfigSystem().GetBool("HERO", "RandomHeroes", random, 0);
    CGame& game = GetGameObject();
    ICharacters& characters = GetCharacters();
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
    {
        if (!random)
        {
            char key[16], name[65];
            FormatToStringBuffer(key, int32_t(sizeof(key)), "Name%d", slot + 1);
            GetConfigSystem().GetString("HERO", key, name, 64,
                                        slot < start.m_iCount ? start.m_aNames[slot].c_str() : "");
            if (name[0] && game.FindPlayerByName(name) < 0) game.ChangeActivatingHero(slot, handle_str<0>(name));
            continue;
        }
        // TODO(game/options): COptions::SetRandomTeamFlag, the options' random-team flag.
        int32_t candidates = 0;
        for (int32_t i = 0; i < characters.GetHeroCount(); ++i)
        {
            const int16_t entry = characters.GetHero(i);
            const handle_str<0>* name = characters.GetEntryName(entry);
            if (!name || name->empty() || !characters.IsPlayable(entry)) continue;
            // TODO(characters): IStatsData::IsUnavailable, entries whose stats are marked unavailable.
            if (game.FindPlayerByName(name->c_str()) >= 0) continue;
            ++candidates;
            if (RandomFloatRange(0.0f, 1.0f, false) < 1.0f / float(candidates))
                game.ChangeActivatingHero(slot, *name);
        }
        const handle_str<0> chosen = game.GetPlayerCharacter(slot);
        if (chosen.empty()) continue;
        if (SCharacterRecord* record = characters.GetRecordByName(chosen.c_str(), -1))
            for (int32_t n = RandomInt(0, 3, false); n > 0; --n)
                record->NextUnlockedSkin();
    }
}

void RegisterUICommands()
{
    GetCommand().Register("builddefaultteam", BuildDefaultTeamCommand);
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
