// The user-interface console commands that begin and end play ("newgame", "resetgame",
// "startgamedialog", "builddefaultteam", "mainmenuexit", "savedefaultoptions"), run
// scripts and menus ("runscript", "openmenu"), load zones ("loadmap", "loadextraction")
// and keep the side-mission stack ("pushsidemission", "popsidemission", ...).
#include "game/review/ReviewPaths.h"
#include "ui/menus/UICommands.h"
#include "ui/menus/MenuSparhall.h"
#include "ui/menus/MenuReviewPaths.h"
#include "ui/menus/MenuMovie.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorPlayerMask.h"
#include "actors/ActorSounds.h"
#include "actors/ActorTeam.h"
#include "app/Cheats.h"
#include "app/Client.h"
#include "characters/CharInfoSystem.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "combat/CombatHandlerData.h"
#include "core/Command.h"
#include "core/ConfigSystem.h"
#include "core/Random.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/precache/PrecacheMgr.h"
#include "ai/IAI.h"
#include "entities/World.h"
#include "entities/GameEntity.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/save/SaveLoad.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"
#include "game/session/ZoneHeroState.h"
#include "input/Input.h"
#include "input/NetInputQueue.h"
#include "online/NetMenuManager.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "online/session/NetLobbyMgr.h"
#include "online/RichPresence.h"
#include "render/Scene.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/TeamTravel.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/UICommandHandlers.h"
#include "simulator/Simulator.h"
#include "core/Report.h"
#include "core/files/FileMgr.h"
#include "game/session/ZoneHeroState.h"
#include "entities/Entity.h"
#include "entities/ActionEntity.h"
#include "entities/EntityDefinitions.h"
#include "game/storage/MemoryCard.h"
#include "Engine/Sound/SoundSystem.h"
#include "collision/PathGrid.h"
#include "core/MathUtils.h"
#include <strings.h>

namespace
{
STeamTravelRequest g_travel;

// The side-mission stack as the commands read it: a count outside 0..2 (a stack set
// without the save reader's check) reads as 0.
SSideMissionStack& SideMissions()
{
    SSideMissionStack& stack = GetMissionMgr().GetSaveBlock();
    if (stack.iCount < 0 || stack.iCount > SSideMissionStack::kEntries) stack.iCount = 0;
    return stack;
}

// Reads an optional number argument: the number, or 0 with the cursor left where it was
// when the next token is no number (it is the line's next command).
int32_t ReadNumberArgument(const char** cursor)
{
    const char* before = cursor ? *cursor : nullptr;
    const char* token = GetCommand().NextToken(cursor);
    char* end = nullptr;
    const long value = token && token[0] ? std::strtol(token, &end, 10) : 0;
    if (!token || !token[0] || !end || *end)
    {
        if (cursor) *cursor = before;
        return 0;
    }
    return int32_t(value);
}

// The client draws one frame so that the screen stays alive through a long reset.
void KeepScreenAlive()
{
    if (IClient* client = GetClient()) client->RenderFrame(0);
}

// "resetgame": every game system back to the state of a fresh start, in this order.
void ResetGame()
{
    CGame& game = GetGameObject();
    ICharacters& characters = GetCharacters();
    game.EndSession(true, true);
    KeepScreenAlive();
    characters.RestoreSnapshot(1);
    KeepScreenAlive();
    GetRichPresence().SelectById("menu");
    ResetPlayerActorTable();
    GetPythonGameInterface().ClearVariables();
    KeepScreenAlive();
    GetCommand().Execute("clearsidemissions");
    KeepScreenAlive();
    // Every course back to its first state.
    GetSimulator().ResetProgress();
    GetMissionMgr().ResetObjectiveStates();
    GetMissionMgr().Load();
    // The game state's reset locks every extraction point again and empties the zone link
    // names (steps of the extraction points' reset and of the link names here).
    GetExtractionPointSystem().Init();
    game.ResetGameState();
    KeepScreenAlive();
    characters.ResetTalentsForLocalPlayers();
    characters.ResetPartyStats();
    GetInventorySystem().ResetForNewGame();
    KeepScreenAlive();
    ResetSoundThrottle();
    ResetActorPlayerMask();
    GetReviewPaths().ResetUnlocks();
    KeepScreenAlive();
    // The records' stats let go of what the last game left in them: stored actor states
    // and revive countdowns. The players' character choices are cleared below.
    characters.ResetRecordTimers();
    game.ClearTrivia();
    // The run-time flags the popup and the HUD read and clear.
    game.SetRuntimeFlag5(false);
    game.SetRuntimeFlag6(false);
    game.SetRuntimeFlag7(false);
    g_travel.Reset();
    KeepScreenAlive();
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
    {
        const handle_str<0> name = game.GetPlayerCharacter(slot);
        if (name.empty()) continue;
        if (SCharacterRecord* record = GetCharacters().GetRecordByName(name.c_str(), -1))
            record->RefreshDerivedStats(nullptr);
        game.ChangeActivatingHero(slot, handle_str<0>());
        KeepScreenAlive();
    }
    game.ClearPlayerNames();
    GetCharInfoSystem().ApplyToRoster();
    game.SetStateFlag0(false);
    game.SetStateFlag1(false);
    IMenuMgr& menus = GetMenuMgr();
    menus.SetLoadingTitle("");
    menus.SetLoadingText("");
    menus.SetLoadingImage("");
    menus.SetLoadingFlag(0);
    KeepScreenAlive();
    GetAi().Shutdown();
    GetAi().Init();
    for (uint32_t category = 8; category <= 11; ++category)
    {
        GetPrecacheMgr().UnloadCategory(category, false);
        KeepScreenAlive();
    }
    // The heroes whose third skin every new game unlocks are listed in the character data.
    ICharInfoSystem::SStartHeroes skinThree;
    GetCharInfoSystem().GetSkinThreeHeroes(skinThree);
    for (int32_t i = 0; i < skinThree.m_iCount; ++i)
        if (SCharacterRecord* record = characters.GetRecordByName(skinThree.m_aNames[i].c_str(), -1))
            record->UnlockSkin(3);
    if (GetSaveLoad().GetState() != 0)
    {
        GetSaveLoad().FinishOperation();
        KeepScreenAlive();
    }
    GetCombatHandlerDataSystem().ClearAll();
    CMenuTeam::ResetSharedState();
}
void ResetGameCommand(const char**)
{
    ResetGame();
    CMenuReviewPaths::ResetRemembered();
}
// "newgame DIFFICULTY": the whole reset, then the difficulty's script call, which goes on
// to the first mission.
void NewGameCommand(const char** cursor)
{
    const char* token = GetCommand().NextToken(cursor);
    const int32_t difficulty = token ? int32_t(std::strtol(token, nullptr, 10)) : 0;
    ResetGame();
    char line[64];
    FormatToStringBuffer(line, int32_t(sizeof(line)), "runscript setDifficultyLevel(%d)", difficulty);
    GetCommand().Execute(line);
}
// "startgamedialog": asks for the new game's difficulty; the hard option is offered, but
// disabled until hard difficulty is unlocked.
void StartGameDialogCommand(const char**)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText(GetStrings().Get(2150));
    const bool hard = GetOptions().IsHardDifficultyUnlocked();
    popup.AddOption(GetStrings().Get(2151), "setDifficultyLevel(0)", "", true, false, false);
    popup.AddOption(GetStrings().Get(2152), "setDifficultyLevel(1)", "", true, false, false);
    popup.AddOption(GetStrings().Get(2153), "setDifficultyLevel(2)", "", hard, false, !hard);
    popup.SetSelection(int32_t(GetGameObject().GetDifficulty()));
    popup.Show();
}
// "mainmenuexit [MODE]": without a mode asks first; with one leaves the game for the start
// menu ("start") or the main menu, telling the other players unless it is "noboot".
void MainMenuExitCommand(const char** cursor)
{
    GetSaveLoad().SetPending(false);
    const char* token = GetCommand().NextToken(cursor);
    char mode[65];
    strcpy_Safe(mode, token ? token : "", int32_t(sizeof(mode)));
    CPopupDialog& popup = GetPopupDialog();
    CNetPlayManager& net = GetNetPlayManager();
    CNetMenuManager& netMenus = GetNetMenuManager();
    if (!mode[0])
    {
        // Online play is the network core's online mode, in the lobby as well as in a game.
        const bool online = GetNetManager().GetFlag() == 1;
        uint16_t text = 1034;
        if (online)
        {
            const CNetPlayer* local = net.GetLocalPlayer(true);
            if (local && local->IsHost()) text = 4056;
            netMenus.SetExitAsked(true);
        }
        popup.Begin(1);
        popup.SetText(GetStrings().Get(text));
        popup.AddOption(GetStrings().Get(2027), "", "", true, false, false);
        popup.AddOption(GetStrings().Get(2026), "mainMenuExit()", "", true, false, false);
        popup.SetFlag5(!GetMenuMgr().HasOpenedMenu());
        // Online the host answers for everyone, except while the menus hold the game and each
        // machine reads its own input (the network menu pause).
        popup.SetHostAnswers(!online || !GetNetInputQueue().IsMenuPaused());
        popup.Show();
        return;
    }
    const bool notBoot = std::strcmp(mode, "noboot") != 0;
    if (notBoot)
        if (CNetPlayer* local = net.GetLocalPlayer(true))
        {
            // The others hear that this machine left (4358 from the host, 4359 from a client).
            const bool hosting = net.IsHost();
            net.DropPlayer(local, 4300, 4300, hosting ? 4358 : 4359, hosting);
        }
    KeepScreenAlive();
    netMenus.SetExitAsked(false);
    net.SetGameStartedFromMenus(false);
    net.EndSession(true, notBoot);
    KeepScreenAlive();
    CMultiplayer& players = GetMultiplayer();
    const int32_t inUse = GetInput().GetPrimaryController();
    players.ReleaseControllers(true);
    // With no primary stored the controller in use stays: handing on none would leave the
    // next game without a player.
    const int32_t stored = players.GetPrimaryController();
    const int32_t primary = stored >= 0 ? stored : inUse;
    players.AssignControllers(primary);
    GetInput().SetPrimaryController(primary);
    GetMenuMgr().SetMenuController(primary);
    players.UpdatePlayerSlots();
    if (popup.IsOpen())
    {
        CHud& hud = GetHud();
        const bool wasHidden = hud.IsHidden();
        hud.Hide();
        GetScene().Render(true);
        if (!wasHidden) hud.Show();
    }
    KeepScreenAlive();
    GetMenuMgr().CloseAllMenus();
    GetCommand().Execute("resetgame");
    GetMenuMgr().RequestMenu(std::strcmp(mode, "start") == 0 ? "start" : "main", "");
    players.UpdatePlayerSlots();
}
// "builddefaultteam [N]": each player slot takes its configured hero ("Name1".."Name4"
// of section "HERO", defaulting to the start heroes), or with "RandomHeroes" set a hero
// drawn evenly from the playable party. N is read and has no effect.
void BuildDefaultTeamCommand(const char** cursor)
{
    BuildDefaultTeam();
    ReadNumberArgument(cursor);
}
// "savedefaultoptions": a reset, then the options become the copy that "popOptions" restores.
void SaveDefaultOptionsCommand(const char**)
{
    ResetGame();
    GetOptions().PushOptions(3);
}
// "runscript CALL": the call, blanks and all, up to the next ";" or line break.
void RunScriptCommand(const char** cursor)
{
    // Kept in a buffer of its own: the token buffer is shared with commands the script runs.
    char text[512];
    uicmd::TakeCommandText(cursor, text, int32_t(sizeof(text)));
    if (!text[0]) return;
    // Inline text is unloaded again; a file name names no such key and stays loaded.
    CPythonGameInterface& scripts = GetPythonGameInterface();
    // A script file that is not there runs nothing: said, rather than passed over.
    char key[272];
    if (!std::strchr(text, '(') && IsSafeGamePath(text) && !GetFileMgr().FileExists(MakeScriptKey(text, key)))
        ReportError("runscript: there is no script \"%s\"\n", key);
    scripts.LoadScript(text);
    scripts.RunScript(text, true);
    scripts.UnloadScript(text);
}
// Whether the online popup shows one of the messages that a menu opening keeps open.
bool PopupKeepsOpen()
{
    const char* text = GetPopupDialog().GetText();
    const char* storage = GetMemoryCard().FormatMessage(47, 0, "0");
    if (storage && std::strcmp(text, storage) == 0) return true;
    for (uint16_t id : {uint16_t(10000), uint16_t(4026), uint16_t(4027), uint16_t(4014), uint16_t(5005)})
        if (std::strcmp(text, GetStrings().Get(id)) == 0) return true;
    return false;
}

// "openmenu NAME [ARGUMENTS]": the menu opens on the next frame with the arguments (the
// text up to the line's next command).
void OpenMenuCommand(const char** cursor)
{
    char name[64], arguments[CCommand::kLineSize];
    strcpy_Safe(name, GetCommand().NextToken(cursor), int32_t(sizeof(name)));
    uicmd::TakeCommandText(cursor, arguments, int32_t(sizeof(arguments)));
    GetHud().Hide();
    CPopupDialog& popup = GetPopupDialog();
    if (GetNetPlayManager().IsSessionActive() && popup.IsOpen() && !PopupKeepsOpen())
        popup.Close(CPopupDialog::kTopLayer);
    GetMenuMgr().RequestMenu(name, arguments);
}
// "textentry KIND LIMIT [TITLE]": the on-screen keyboard for a caller that reads the entry
// of its kind (0 the online name), at most LIMIT characters (1 to 255), the title a
// localized text id; the keyboard starts empty.
void TextEntryCommand(const char** cursor)
{
    const int32_t kind = ReadNumberArgument(cursor);
    const int32_t limit = ReadNumberArgument(cursor);
    const int32_t title = ReadNumberArgument(cursor);
    if (kind < 0 || limit < 1 || limit > 255)
    {
        std::fprintf(stderr, "qzt: textentry: wants a kind of 0 or more and a limit of 1 to 255\n");
        return;
    }
    CMenuMgr& menus = GetMenuMgr();
    menus.ResetTextEntry();
    menus.SetTextEntryKind(kind);
    menus.SetTextEntryMaxLength(limit);
    menus.SetTextEntryResult("");
    const char* text = title > 0 ? GetStrings().Get(uint16_t(title)) : nullptr;
    menus.SetTextEntryTitle(text ? text : "");
    menus.RequestMenu("text_entry", "");
}
// A zone name argument, copied whole: a name too long for the copy becomes empty (and is
// refused by the load) rather than cut into another name.
void CopyZoneArgument(char (&out)[128], const char* token)
{
    strcpy_Safe(out, token && std::strlen(token) < sizeof(out) ? token : "", int(sizeof(out)));
}
// The return from a side mission: the top record's objective states, the load of its
// zone (keeping the zone's remembered states), then the record popped and the heroes back
// where they stood, the camera behind the first player's hero.
void ReturnFromSideMission(const char* zone)
{
    SSideMissionStack& stack = SideMissions();
    const SZoneHeroState* top = stack.Top();
    const bool inSideMission = top != nullptr;
    // The record is copied before the load: the load's own arrival checkpoint comes later.
    SZoneHeroState record;
    record.Reset();
    if (top)
    {
        record = *top;
        GetMissionMgr().RestoreObjectiveStates(record);
    }
    CGame& game = GetGameObject();
    const bool loaded = game.LoadZone(zone, inSideMission ? 1u : 0u);
    // Without a record there is nothing to put back, and the count stays at 0.
    if (inSideMission) stack.Pop();
    if (inSideMission && loaded)
    {
        PlacePartyFromZoneRecord(record);
        CEntity* lead = nullptr;
        for (int32_t slot = 0; slot < CGame::kPlayers && !lead; ++slot)
            lead = GetEntity(GetPlayerActor(slot));
        if (!lead) lead = GetEntity(game.GetHero(0));
        if (lead) GetCamera().PlaceBehindEntity(lead);
    }
    GetMenuMgr().CloseAllMenus();
}
// "loadmap <zone> [RETURN] [TEAMMENU]": a new zone load. While the side-mission stack holds
// a record (a side mission entered, or a checkpoint saved) the zone left is remembered and a
// remembered zone comes back as it was left; before any record the zones start afresh.
// RETURN not 0 is the return from a side mission; TEAMMENU not 0 hands the zone to the team
// menu, which loads it when the player confirms the team.
void LoadMapCommand(const char** cursor)
{
    char zone[128];
    CopyZoneArgument(zone, GetCommand().NextToken(cursor));
    const int32_t fromSideMission = ReadNumberArgument(cursor);
    const int32_t throughTeamMenu = ReadNumberArgument(cursor);
    const bool keepStates = SideMissions().iCount > 0;
    CMenuTeam::ResetSharedState();
    GetMap().SetMusic(nullptr, 0, -1.0f);
    GetMenuMgr().ReleaseUISounds();
    if (throughTeamMenu)
    {
        // Online on the hardest difficulty the session halts for the load and runs again.
        if (GetNetManager().GetFlag() == 1 && GetGameObject().GetDifficulty() == 2)
            GetNetPlayManager().SetSessionState(1 | 2);
        // The zone is loaded by the team menu, not here.
        g_travel.Reset();
        strcpy_Safe(g_travel.m_szDestination, zone, STeamTravelRequest::kDestinationSize);
        g_travel.Set(STeamTravelRequest::kPending, true);
        GetMenuMgr().OpenCharactersMenu();
        return;
    }
    if (fromSideMission)
    {
        ReturnFromSideMission(zone);
        return;
    }
    GetGameObject().LoadZone(zone, keepStates ? 1u : 0u);
    GetMenuMgr().CloseAllMenus();
}
// "pushsidemission [HANDLE]": the current zone, the heroes' places and characters and the
// objective states go on the side-mission stack (with the entity HANDLE, when it is one,
// as the place to come back to), and the game state is pushed beside them. A full stack
// takes nothing.
void PushSideMissionCommand(const char** cursor)
{
    const uint32_t handle = uint32_t(ReadNumberArgument(cursor));
    const uint32_t anchor = handle && IsEntityHandleValid(handle) ? handle : 0u;
    SSideMissionStack& stack = SideMissions();
    if (stack.iCount >= SSideMissionStack::kEntries) return;
    const char* zone = GetMap().GetZoneName();
    if (zone && zone[0])
    {
        SZoneHeroState record;
        record.Reset();
        CaptureZoneHeroState(record, anchor);
        stack.Push(record);
    }
    UpdatePartyRecords(false, false);
    GetGameObject().PushCheckpoint();
}
// "popsidemission [KEEPHEROES] [STAY]": back to the top record. Without KEEPHEROES the
// players take the record's characters again; the game state is popped (restored unless
// STAY). With STAY the record is dropped where the heroes are; otherwise its zone loads as
// a side-mission return, which pops the record.
void PopSideMissionCommand(const char** cursor)
{
    const int32_t keepHeroes = ReadNumberArgument(cursor);
    const int32_t stay = ReadNumberArgument(cursor);
    SSideMissionStack& stack = SideMissions();
    const SZoneHeroState* top = stack.Top();
    if (!top) return;
    const SZoneHeroState record = *top;
    CGame& game = GetGameObject();
    if (!keepHeroes)
        for (int32_t slot = 0; slot < CGame::kPlayers && slot < SZoneHeroState::kPlayers; ++slot)
        {
            const char* name = record.aNames[slot].acText;
            game.ChangeActivatingHero(slot, name[0] ? handle_str<0>(name) : handle_str<0>());
        }
    game.PopCheckpoint(stay != 0);
    game.NextItemSerial();
    if (stay)
    {
        stack.Pop();
        return;
    }
    // The zone name comes from the record (a saved game's too): it is handed to the load
    // as it is, never put into a command line where a ";" or a blank would start another;
    // a name that is not ended within the record or is no safe argument drops the record.
    char zone[128];
    if (!std::memchr(record.acZoneName, 0, sizeof(record.acZoneName)) ||
        !IsSafeCommandArgument(record.acZoneName))
    {
        ReportError("popsidemission: the record's zone name is damaged; the record is dropped\n");
        stack.Pop();
        return;
    }
    CopyZoneArgument(zone, record.acZoneName);
    ReturnFromSideMission(zone);
}
// "cancelsidemission": the top record is forgotten, nothing else changes.
void CancelSideMissionCommand(const char**)
{
    SideMissions().Pop();
}
// "clearsidemissions": the stack is emptied.
void ClearSideMissionsCommand(const char**)
{
    GetMissionMgr().ClearSideMissions();
}
// "begincheckpointrecover": play goes back to the last checkpoint; online, after ten
// command updates, so that every machine is told first.
void BeginCheckpointRecoverCommand(const char**)
{
    if (!GetNetPlayManager().HasState(2))
    {
        GetCommand().Execute("runscript checkpointRecover()");
        return;
    }
    GetNetPlayManager().RestartTimeout(CNetPlayManager::kRestartTimeout);
    GetCommand().Defer("delayedcommand 10 runscript checkpointRecover()");
}
// Where the team arrives in the zone just loaded. A recall with a return zone on record
// arrives at the zone's portal, which then opens (acting on itself a moment later); a
// recall back from there arrives where the recall was made; any other arrival is at the
// zone's extraction point. False when the zone has no such entity.
bool FindExtractionArrival(bool recall, float (&point)[3], float (&angles)[3])
{
    CGame& game = GetGameObject();
    if (recall && std::strcmp(game.GetCurrentZoneTitle(), "none") == 0)
    {
        game.GetZoneTitlePosition(point);
        angles[0] = angles[1] = angles[2] = 0.0f;
        return true;
    }
    IWorld* world = GetWorld();
    if (!world) return false;
    for (int32_t i = world->NextInUse(0); i < CWorld::kSlots; i = world->NextInUse(i + 1))
    {
        CEntity* entity = world->GetEntityByIndex(i);
        CActionEntity* action = entity ? AsActionEntity(entity) : nullptr;
        if (!action) continue;
        // The portal is an action entity of its own class; the extraction point a game entity.
        const bool wanted = recall
                                ? std::strcmp(entity->GetTypeName(), "actionent") == 0 &&
                                      action->TestOption(CActionEntity::kOptPortal)
                                : AsGameEntity(entity) && action->TestOption(CActionEntity::kOptExtraction);
        if (!wanted) continue;
        const SVec3& at = entity->GetOrigin();
        const SVec3& turn = entity->GetAngles();
        point[0] = at.x, point[1] = at.y, point[2] = at.z;
        angles[0] = turn.x, angles[1] = turn.y, angles[2] = turn.z;
        if (recall)
        {
            action->Enable();
            action->TryAct(action, 0.05f, false, nullptr);
        }
        return true;
    }
    return false;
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
    // The mode ("recall", "extract") belongs to this command: it is taken here rather
    // than left for the line's next command.
    const bool recall = strcasecmp(GetCommand().NextToken(cursor), "recall") == 0;
    float point[3] = {}, angles[3] = {};
    if (!FindExtractionArrival(recall, point, angles)) return;
    PlaceTeamInFormation(point, angles);
}
// A travel token is true when its number is not 0 or it is "true", "t", "yes" or "y".
bool IsTrueToken(const char* token)
{
    if (!token || !token[0]) return false;
    if (std::strtol(token, nullptr, 10) != 0) return true;
    for (const char* word : {"true", "t", "yes", "y"})
        if (strcasecmp(token, word) == 0) return true;
    return false;
}

// "settarnwingparms T1 T2 T3 T4 T5": the team menu's travel request to T2, a script call
// when T3 says so, with the aircraft flag from T4; T1 and T5 are read only.
void SetTarnwingParmsCommand(const char** cursor)
{
    char tokens[5][65];
    for (auto& token : tokens)
        strcpy_Safe(token, GetCommand().NextToken(cursor), int32_t(sizeof(token)));
    strcpy_Safe(g_travel.m_szDestination, tokens[1], STeamTravelRequest::kDestinationSize);
    g_travel.Set(STeamTravelRequest::kScript,
                 strcasecmp(tokens[2], "script") == 0 || strcasecmp(tokens[2], "true") == 0);
    g_travel.Set(STeamTravelRequest::kPending, true);
    g_travel.Set(STeamTravelRequest::kAircraft, IsTrueToken(tokens[3]));
}

// "spawnportal": in the act's hub zone the heroes are recalled; elsewhere, while recall is
// allowed and its cool-down has run out, a return portal opens in front of the first
// living hero and the cool-down starts again at 300.
void SpawnPortalCommand(const char**)
{
    CGame& game = GetGameObject();
    const char* hub = GetExtractionPointSystem().GetTownCenterName(game.GetCurrentAct());
    const char* zone = GetMap().GetZoneName();
    if (hub && hub[0] && zone && strcasecmp(hub, zone) == 0)
    {
        game.RecallToExtraction(static_cast<const CEntity*>(nullptr));
        return;
    }
    if (!game.IsRecallActive() || game.GetRecallValue() > 0.0f) return;
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = game.GetHeroes(heroes, -1);
    CActor* hero = nullptr;
    for (int32_t i = 0; i < count && !hero; ++i)
        if (CActor* actor = GetActor(heroes[i]); actor && actor->IsAlive()) hero = actor;
    if (!hero) return;
    // The menus stay open while the network menu flow runs.
    if (!GetNetMenuManager().IsActive()) GetMenuMgr().CloseAllMenus();
    const SVec3 direction = AnglesToDirection(hero->GetAngles());
    const SVec3 at = {hero->GetOrigin().x + 30.0f * direction.x, hero->GetOrigin().y + 30.0f * direction.y,
                      hero->GetOrigin().z + 30.0f * direction.z};
    SEntitySet portals;
    if (GetWorld()->FindAllByName("blink_portal", portals))
        for (int32_t slot = 0; slot < SEntitySet::kBits; ++slot)
            if (CActionEntity* old =
                    portals.Test(slot) ? AsActionEntity(GetWorld()->GetEntityByIndex(slot)) : nullptr)
                old->OnActivate(nullptr, false, nullptr);
    // Named after its definition, so that the next recall finds it and closes it.
    if (CEntity* portal = SpawnEntity("blink_portal", "blink_portal", at, hero->GetAngles(), -1))
    {
        ISoundSystem* sound = GetSoundSystem();
        const int32_t id = sound ? sound->GetSoundId("zone_shared/special/blink_spawn", 0, 0) : -1;
        if (id >= 0) sound->PlaySfx2D(id);
        SVec3 snapped;
        if (GetPathGrid().SnapToGrid(portal->GetOrigin(), snapped, 3, true)) portal->SetOrigin(snapped);
        // A portal without a model of its own stands in a doorway's box, where the heroes'
        // use search finds it.
        if (CGameEntity* game = static_cast<CGameEntity*>(AsGameEntity(portal)); game && !game->HasModel())
            game->SetBounds({-30.0f, -30.0f, 0.0f}, {30.0f, 30.0f, 100.0f});
    }
    game.SetRecallValue(300.0f);
}
} // namespace

STeamTravelRequest& GetTeamTravelRequest()
{
    return g_travel;
}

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
            if (name[0] && game.FindPlayerByName(name) < 0)
                game.ChangeActivatingHero(slot, handle_str<0>(name));
            continue;
        }
        GetOptions().SetRandomTeamFlag(true);
        int32_t candidates = 0;
        for (int32_t i = 0; i < characters.GetHeroCount(); ++i)
        {
            const int16_t entry = characters.GetHero(i);
            const handle_str<0>* name = characters.GetEntryName(entry);
            if (!name || name->empty() || !characters.IsPlayable(entry)) continue;
            // A hero hidden from random picks is no candidate.
            const SCharacterRecord* candidate =
                characters.HasRecord(entry) ? characters.GetRecord(entry) : nullptr;
            if (candidate && candidate->m_pStats && candidate->m_pStats->IsPlatformHidden()) continue;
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

void CUICommands::RegisterUICommands()
{
    using namespace uicmd;
    struct SEntry
    {
        const char* m_pszName;
        CommandHandlerFn m_handler;
    };
    static constexpr SEntry kCommands[] = {
        {"startgamedialog", StartGameDialogCommand},
        {"newgame", NewGameCommand},
        {"startloadedonlinegame", StartLoadedOnlineGameCommand},
        {"setuphost", SetupHostCommand},
        {"lostconnectdialog", LostConnectDialogCommand},
        {"losthostconnectdialog", LostHostConnectDialogCommand},
        {"gamesearch", GameSearchCommand},
        {"loadmap", LoadMapCommand},
        {"callthesaveLoadCompleteLoad", CompleteLoadCommand},
        {"pushsidemission", PushSideMissionCommand},
        {"popsidemission", PopSideMissionCommand},
        {"cancelsidemission", CancelSideMissionCommand},
        {"clearsidemissions", ClearSideMissionsCommand},
        {"closemenu", CloseMenuCommand},
        {"closeallmenus", CloseAllMenusCommand},
        {"openmenu", OpenMenuCommand},
        {"textentry", TextEntryCommand},
        {"settarnwingparms", SetTarnwingParmsCommand},
        {"setviewimage", SetViewImageCommand},
        {"setnextmovie", SetNextMovieCommand},
        {"runscript", RunScriptCommand},
        {"resetgame", ResetGameCommand},
        {"savedefaultoptions", SaveDefaultOptionsCommand},
        {"mainmenuexit", MainMenuExitCommand},
        {"options", OptionsCommand},
        {"options_main", OptionsCommand},
        {"saveoptions", SaveOptionsCommand},
        {"opencharactersmenu", OpenCharactersMenuCommand},
        {"set", SetCommand},
        {"setfrommousepos", SetFromMousePosCommand},
        {"setincrement", SetIncrementCommand},
        {"setdecrement", SetDecrementCommand},
        {"setlist", SetListCommand},
        {"spawnportal", SpawnPortalCommand},
        {"loadextraction", LoadExtractionCommand},
        {"savegame", SaveGameCommand},
        {"loadgame", LoadGameCommand},
        {"builddefaultteam", BuildDefaultTeamCommand},
        {"menuchangemode", MenuChangeModeCommand},
        {"menusetmode", MenuSetModeCommand},
        {"simsummaryresponse", SimSummaryResponseCommand},
        {"delayedcommand", DelayedCommand},
        {"begincheckpointrecover", BeginCheckpointRecoverCommand},
        {"optionmenubindingedit", OptionMenuBindingEditCommand},
    };
    static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == kCommandCount);
    for (const SEntry& entry : kCommands)
        GetCommand().Register(entry.m_pszName, entry.m_handler);
}

IUICommands& GetUICommands()
{
    static CUICommands s_commands;
    return s_commands;
}

void StartSelectedGame()
{
    CGame& game = GetGameObject();
    game.EndSession(true, false);
    // An online session enters its network menu flow (nothing without a session).
    CNetPlayManager& session = GetNetPlayManager();
    session.SetSessionState(4);
    session.SetGameStartedFromMenus(true);
    GetMenuMgr().CloseAllMenus();
    GetMenuMgr().ClearMenuHistory();
    // The difficulty and the match's co-op mode (the host's, from its start message) stay.
    const uint32_t difficulty = game.GetDifficulty();
    const bool coop = game.IsRuntimeFlag11();
    const bool cheats = GetCheats().WereCheatsUsed();
    ResetGame();
    GetCheats().SetCheatsUsed(cheats);
    game.SetDifficulty(difficulty);
    if (coop) game.SetCoopMode(true);
    GetCharacters().ResetTalentsForLocalPlayers();
    // The roster's start switch is on for the new team.
    GetCharacters().SetStartFlag(true);
    // A saved game received through the lobby starts instead of a new one.
    if (session.IsSessionActive() && GetNetLobbyMgr().HasResultBuffer())
    {
        GetCommand().Queue("startloadedonlinegame");
        return;
    }
    game.PrepareHardTeam();
    // Online, the session's game type chooses: the training room, or the first mission.
    const uint8_t type = session.GetGameDesc().m_uGameType;
    if (session.IsSessionActive() && type == 2)
        GetCommand().Queue("set sparhallmode 1;openmenu sparhall");
    else if (!session.IsSessionActive() || type == 1 || type == 4)
        GetCommand().Queue("runscript startFirstMission()");
}
