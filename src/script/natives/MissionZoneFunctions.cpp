// Script functions of missions, objectives, zones, checkpoints and extraction: completing
// missions and applying objective commands, travel between zones, the checkpoint that
// every zone arrival saves and a recovery returns to, and the extraction points' dialogs.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorTeam.h"
#include "characters/CharacterRecord.h"
#include "characters/StatSystem.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
#include "combat/nodes/FightStyle.h"
#include "core/Command.h"
#include "core/Report.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "entities/kinds/ExtractionPoints.h"
#include "Engine/Sound/SoundSystem.h"
#include "game/map/Map.h"
#include "game/map/ZoneAddTeamLoad.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/missions/MissionMgr.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "script/ScriptSystem.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/TeamTravel.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr uint16_t kTextMissionComplete = 159;
constexpr uint16_t kTextMissionCompleteDialog = 162;
constexpr uint16_t kTextSecretFound = 1259;
constexpr uint16_t kTextContinue = 2050;
constexpr uint16_t kTextExtraction = 2000;
constexpr uint16_t kTextChangeHeroes = 2001;
constexpr uint16_t kTextSaveProgress = 2002;
constexpr uint16_t kTextWorldMap = 2040;
constexpr uint16_t kTextCompetitiveOn = 1241;
constexpr uint16_t kTextCompetitiveOff = 1242;
constexpr uint16_t kTextRevive = 3666;
constexpr uint32_t kSecretColour = 0xffccccccu; // (0.8, 0.8, 0.8, 1.0)
constexpr uint32_t kObjectiveColour = 63;
constexpr const char* kMissionCompleteScript = "common/missioncomplete";
constexpr const char* kSwimmingStyle = "data/fightstyles/interact_swimming";
constexpr int32_t kOnlineGame = 2;
constexpr int32_t kNetworkMenuFlow = 4;

const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// The running script's activator entity, or null.
CEntity* ScriptActivator()
{
    return ScriptActivatorEntity();
}

CEntity* EntityArg(const SScriptArgs* args, int32_t index)
{
    const uint32_t handle = FindScriptEntity(GetScriptArgText(args, index));
    return handle ? GetEntity(handle) : nullptr;
}

int32_t AllHeroes(uint32_t (&heroes)[CGame::kPlayers])
{
    return GetGameObject().GetHeroes(heroes, -1);
}

// ---- Missions and objectives ----

CVariable* MissionCompleteFn(SScriptArgs* args)
{
    CGame& game = GetGameObject();
    game.LockControls(-1.0f, -1);
    CHud& hud = GetHud();
    hud.SetMessageMode(3);
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    hud.AddMessage(Text(kTextMissionComplete), 4.0f, kWhite, 3);
    game.CompleteMission(GetScriptArgText(args, 0));
    game.StopMissionTimer();
    // The closing script starts at the next interpreter update.
    CPythonGameInterface& scripts = GetPythonGameInterface();
    scripts.LoadScript(kMissionCompleteScript);
    scripts.RunScript(kMissionCompleteScript, false);
    return nullptr;
}

CVariable* MissionComplete2Fn(SScriptArgs*)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(kTextMissionCompleteDialog));
    popup.SetScriptOk(GetGameObject().GetMissionScriptName());
    popup.SetCanCancel(false);
    popup.SetHelpText(1, Text(kTextContinue));
    popup.Show();
    return nullptr;
}

CVariable* NewMissionBriefingFn(SScriptArgs*)
{
    GetGameObject().SetRuntimeFlag7(true);
    return nullptr;
}

CVariable* ObjectiveFn(SScriptArgs* args)
{
    ScriptObjective(GetScriptArgText(args, 0), GetScriptArgText(args, 1));
    return nullptr;
}

CVariable* GetObjectiveFn(SScriptArgs* args)
{
    return GetScriptSystem()->MakeInt(
        ScriptGetObjective(GetScriptArgText(args, 0), GetScriptArgText(args, 1)));
}

CVariable* ImmediateObjectiveFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 0);
    const SObjective* objective = name[0] ? GetMissionMgr().FindObjective(name) : nullptr;
    if (!objective) return nullptr;
    GetHud().AddMessage(objective->acDescName, 3.0f, GetMenuMgr().GetColor(kObjectiveColour, 1.0f, 1.0f), 1);
    return nullptr;
}

CVariable* AddObjectiveCategoryFn(SScriptArgs* args)
{
    GetGameObject().AddObjectiveCategory(GetScriptArgText(args, 0));
    return nullptr;
}

CVariable* SetCurrentActFn(SScriptArgs* args)
{
    GetGameObject().SetCurrentAct(GetScriptArgInt(args, 0), false);
    return nullptr;
}

// A new secret replaces the previous secret's floating text.
int32_t g_iSecretText = 0;

CVariable* SecretFoundFn(SScriptArgs*)
{
    const CActor* actor = AsActor(ScriptActivator());
    char text[64];
    FormatDataText(text, Text(kTextSecretFound), "");
    float colour[4];
    UnpackColor(kSecretColour, colour);
    g_iSecretText = GetHud().SetMessage(g_iSecretText, text, 3.0f, colour, 0);
    GetMenuMgr().PlaySoundByName("common/game/secret_place");
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (record)
        GetStatSystem().ReportSecretFound(record->m_uTableIndex, actor->GetPlayerIndex());
    else
        GetStatSystem().ReportSecretFound(0, -1);
    return nullptr;
}

// Game-over codes; an unknown name is the default.
const SScriptConstant kGameOverCodes[] = {
    {0, "GAMEOVER_DEFAULT"},    {1, "GAMEOVER_BYSTANDER_DIED"}, {2, "GAMEOVER_WARDEN_DIED"},
    {3, "GAMEOVER_ENVOY_DIED"}, {4, "GAMEOVER_ORACLE_DIED"},    {5, "GAMEOVER_NUKE"},
};

CVariable* GameOverFn(SScriptArgs* args)
{
    uint32_t heroes[CGame::kPlayers] = {};
    if (AllHeroes(heroes) < 1) return nullptr;
    if (CActor* hero = GetActor(heroes[0]))
        hero->ScheduleGameOver(3.0f, LookupScriptConstant(kGameOverCodes, GetScriptArgText(args, 0)));
    return nullptr;
}

CVariable* StartButtonComboChallengeFn(SScriptArgs* args)
{
    const uint32_t success = FindScriptEntity(GetScriptArgText(args, 2));
    const uint32_t failure = FindScriptEntity(GetScriptArgText(args, 3));
    GetGameObject().StartButtonComboChallenge(GetScriptArgInt(args, 0), GetScriptArgFloat(args, 1), success,
                                              failure);
    return nullptr;
}

CVariable* SetSpecialModeFn(SScriptArgs* args)
{
    char mode[256];
    strcpy_Safe(mode, GetScriptArgText(args, 0), int32_t(sizeof(mode)));
    for (char* c = mode; *c; ++c)
        if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
    GetGameObject().SetSpecialMode(mode[0] ? handle_str<0>(mode).value() : 0u);
    return nullptr;
}

CVariable* SetRecallActiveFn(SScriptArgs* args)
{
    const CVariable* v = GetScriptArg(args, 0);
    GetGameObject().SetRecallActive(v && v->IsTrue() ? 1u : 0u);
    return nullptr;
}

// ---- Zone travel ----

// "loadmap <zone> 0 <flag>" in a line that must fit: a zone text that could add commands
// or arguments, or a line too long, is refused and reported.
bool BuildLoadMapLine(char (&line)[64], const char* function, const char* zone, const char* flag)
{
    if (BuildCommandLine(line, "loadmap", zone, "0", flag)) return true;
    ReportError(
        "%s: zone name refused (empty, blanks, \";\", quotes, control bytes or too long): \"%.60s\"\n",
        function, zone);
    return false;
}

void QueueZoneLoad(const char* function, const char* zone)
{
    char line[64];
    if (!BuildLoadMapLine(line, function, zone, "0")) return;
    GetCommand().Queue(line);
    GetHud().HideForZoneLoad();
}

// "loadmapaddteam <zone>": the party the player slots play now is kept for the load, which
// gives it back after a reset.
bool QueueAddTeamLoad(const char* function, const char* zone, bool resetFirst, bool resetNow)
{
    char line[64];
    if (!BuildCommandLine(line, "loadmapaddteam", zone))
    {
        ReportError("%s: zone name refused (empty, blanks, \";\", quotes, control bytes or too long): "
                    "\"%.60s\"\n",
                    function, zone);
        return false;
    }
    KeepTeamForAddTeamLoad();
    CCommand& command = GetCommand();
    if (resetNow) command.Execute("resetgame");
    if (resetFirst) command.Queue("resetgame");
    command.Queue(line);
    GetHud().HideForZoneLoad();
    return true;
}

CVariable* LoadMapKeepTeamFn(SScriptArgs* args)
{
    QueueZoneLoad("loadMapKeepTeam", GetScriptArgText(args, 0));
    return nullptr;
}

CVariable* LoadMapFn(SScriptArgs* args)
{
    QueueAddTeamLoad("loadMap", GetScriptArgText(args, 0), false, false);
    return nullptr;
}

CVariable* LoadMapAddTeamFn(SScriptArgs* args)
{
    QueueAddTeamLoad("loadMapAddTeam", GetScriptArgText(args, 0), true, false);
    return nullptr;
}

CVariable* LoadMapStartGameFn(SScriptArgs*)
{
    const bool networkFlow = GetNetPlayManager().HasState(kNetworkMenuFlow);
    const bool hard =
        networkFlow ? GetGameObject().GetDifficulty() == 2 : GetOptions().IsHardDifficultyUnlocked();
    IZoneInfoSystem& zones = GetZoneInfoSystem();
    const int32_t build = GetBuildKind();
    const char* first = "";
    for (int32_t i = 0; i <= zones.GetLastZoneIndex() && i < 256; ++i)
    {
        const IZoneInfo* zone = zones.GetZone(uint8_t(i));
        if (zone && zone->IsStartGame() && zone->IsInBuild(build))
        {
            first = zone->GetName().c_str();
            break;
        }
    }
    char line[64];
    if (!BuildLoadMapLine(line, "loadMapStartGame", first, hard ? "1" : "0")) return nullptr;
    GetCommand().Queue(line);
    GetHud().HideForZoneLoad();
    return nullptr;
}

// No command takes these lines; they are kept, but the HUD stays as it is, since no zone
// load would show it again.
void QueueMissionLine(const char* function, const char* command, const char* mission)
{
    char line[64];
    if (!BuildCommandLine(line, command, mission))
    {
        ReportError("%s: mission name refused: \"%.60s\"\n", function, mission);
        return;
    }
    GetCommand().Queue(line);
}

CVariable* BeginMissionFn(SScriptArgs* args)
{
    QueueMissionLine("beginMission", "beginmission", GetScriptArgText(args, 0));
    return nullptr;
}

CVariable* BeginMissionHackFn(SScriptArgs* args)
{
    QueueMissionLine("beginMissionHack", "beginmissionhack", GetScriptArgText(args, 0));
    return nullptr;
}

CVariable* RestartZoneFn(SScriptArgs*)
{
    char zone[64];
    strcpy_Safe(zone, GetMap().GetZoneName(), int32_t(sizeof(zone)));
    if (!zone[0]) return nullptr;
    if (GetSimulator().IsCourseActive())
    {
        GetSimulator().RestartCourse();
        return nullptr;
    }
    // The name is checked before the reset, so that a refused name does not lose the game.
    QueueAddTeamLoad("restartZone", zone, false, true);
    return nullptr;
}

// The text carries the command's optional arguments: blanks are allowed, but no ";" or
// control byte that would end the line or start another command.
bool IsArgumentText(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || *c == ';' || *c == 127) return false;
    return true;
}

CVariable* RestoreLastZoneFn(SScriptArgs* args)
{
    if (strcasecmp(GetMenuMgr().GetLiveMenuName(), "loading") == 0) return nullptr;
    const char* text = GetScriptArgText(args, 0);
    char line[128];
    const int32_t n = std::snprintf(line, sizeof(line), "popsidemission %s", text);
    if (!IsArgumentText(text) || n < 0 || n >= int32_t(sizeof(line)))
    {
        ReportError("restorelastzone: text refused (\";\", control bytes or too long): \"%.60s\"\n", text);
        return nullptr;
    }
    GetCommand().Queue(line);
    GetHud().HideForZoneLoad();
    return nullptr;
}

// Follows a zone link: the start point is kept for the arrival, a zone without a folder
// stays in the current zone's folder and an empty one re-enters the current zone; the
// map locks the controls and hands the change to the loading screen.
CVariable* LoadZoneFn(SScriptArgs* args)
{
    GetMap().LinkToZone(GetScriptArgText(args, 1), GetScriptArgText(args, 0), nullptr);
    return nullptr;
}

// A text that goes between the quotes of a script call: nothing that could close the
// quote or the call, escape a character or end the line.
bool IsQuotedScriptText(const char* text)
{
    for (const char* c = text; *c; ++c)
    {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (ch < 32 || ch == 127 || std::strchr("'\"\\();", ch)) return false;
    }
    return true;
}

CVariable* LoadZoneAddTeamFn(SScriptArgs* args)
{
    const char* zone = GetScriptArgText(args, 0);
    const char* start = GetScriptArgText(args, 1);
    char script[128];
    const int32_t n = std::snprintf(script, sizeof(script), "loadZone('%s','%s')", zone, start);
    if (!IsQuotedScriptText(zone) || !IsQuotedScriptText(start) || n < 0 || n >= int32_t(sizeof(script)))
    {
        ReportError("loadZoneAddTeam: zone or start point refused (quotes, backslashes, parentheses, \";\", "
                    "control bytes or too long): \"%.40s\" \"%.40s\"\n",
                    zone, start);
        return nullptr;
    }
    SGameState& state = *GetGameObject().GetSavedState();
    SGameState::SetBit(state.uTeamFlags, 1, true);
    // The script becomes the team menu's travel script, which the team menu runs to change
    // the zone once the team is confirmed (no aircraft).
    STeamTravelRequest& travel = GetTeamTravelRequest();
    strcpy_Safe(travel.m_szDestination, script, STeamTravelRequest::kDestinationSize);
    travel.Set(STeamTravelRequest::kScript, true);
    travel.Set(STeamTravelRequest::kPending, true);
    travel.Set(STeamTravelRequest::kAircraft, false);
    GetMenuMgr().OpenCharactersMenu();
    return nullptr;
}

CVariable* RecallZoneFn(SScriptArgs*)
{
    GetGameObject().RecallToExtraction(ScriptActivator());
    return nullptr;
}

CVariable* SetUnderWaterFn(SScriptArgs* args)
{
    const bool on = GetScriptArgInt(args, 0) != 0;
    GetMap().SetUnderwater(on);
    // Gravity and air friction of the zone follow the flag.
    GetMap().ApplyUnderwaterPhysics(on);
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = AllHeroes(heroes);
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero) continue;
        if (on)
        {
            hero->ApplySwimmingStyle();
            continue;
        }
        const CFightStyle* style = hero->GetOverrideStyle();
        if (style && style->GetPathName() && strcasecmp(style->GetPathName()->c_str(), kSwimmingStyle) == 0)
            hero->SetOverrideStyle(nullptr, false);
        if (CCombatNode* node = hero->FindNode("idle")) hero->ChangeNode(node, true, -1);
    }
    return nullptr;
}

// ---- Checkpoints ----

// The checkpoint is the top record of the side-mission stack with the game state pushed
// beside it: the previous one is dropped in place (the heroes stay), and the current zone
// and party are pushed again on the next command update.
CVariable* CheckpointSaveFn(SScriptArgs*)
{
    UpdatePartyRecords(false, false);
    // The inventory and the heroes' records are recorded for the recovery.
    GetInventorySystem().BuildSaveBlock();
    GetCommand().Execute("popsidemission 1 1");
    GetCommand().Queue("pushsidemission");
    return nullptr;
}

// Back to the last checkpoint: the zone's pickups and smart entities let go, the recorded
// inventory comes back, and the side-mission return reloads the checkpoint's zone with the
// heroes where they stood. The zone's statistics start again.
CVariable* CheckpointRecoverFn(SScriptArgs*)
{
    CMap& map = GetMap();
    map.ReleaseInventoryEntities();
    GetInventorySystem().RestoreSaveBlock(false);
    map.SetCheckpointRecover(true);
    GetCommand().Queue("popsidemission");
    GetHud().HideForZoneLoad();
    CZoneStats& stats = map.GetZoneStats();
    stats.Reset();
    stats.Start(GetZoneInfoSystem().FindZone(map.GetZoneName()));
    return nullptr;
}

// ---- Extraction points ----

CVariable* IsExtractionPointUnlockedFn(SScriptArgs*)
{
    return GetScriptSystem()->MakeInt(
        GetExtractionPointSystem().IsUnlockedByName(GetMap().GetZoneName()) ? 1 : 0);
}

CVariable* ExtractionUnlockFn(SScriptArgs* args)
{
    const char* zone = GetScriptArgText(args, 0);
    GetExtractionPointSystem().Activate(zone[0] ? zone : GetMap().GetZoneName());
    return nullptr;
}

bool IsOnlineGame()
{
    return GetNetPlayManager().HasState(kOnlineGame);
}

bool IsCompetitiveOffer()
{
    return GetGameObject().IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1;
}

// The revive option: offered while a hero is down; enabled when one may be revived now,
// otherwise disabled with the smallest wait as a countdown frozen at the opening.
void AddReviveOption(CPopupDialog& popup)
{
    if (IsCompetitiveOffer()) return;
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = AllHeroes(heroes);
    bool counted = false, ready = false;
    float smallest = 0.0f;
    for (int32_t i = 0; i < count && !ready; ++i)
    {
        const CActor* hero = GetActor(heroes[i]);
        if (!hero || hero->GetHealth() > 0.0f || hero->IsUndying()) continue;
        const SCharacterRecord* record = hero->GetStatRecord();
        const float wait = record && record->m_pStats ? record->m_pStats->GetReviveCountdown() : 0.0f;
        if (wait <= 0.0f)
            ready = true;
        else if (!counted || wait < smallest)
            smallest = wait;
        counted = true;
    }
    if (!counted) return;
    if (ready)
    {
        popup.AddOption(Text(kTextRevive), "reviveTeam()", "", true, false, false);
        return;
    }
    // Whole seconds first, so that 119.6 s reads 02:00 and never 01:60.
    const int32_t seconds = int32_t(std::lround(smallest));
    char countdown[32];
    std::snprintf(countdown, sizeof(countdown), " (%02d:%02d)", seconds / 60, seconds % 60);
    char text[128];
    std::snprintf(text, sizeof(text), "%s %s", Text(kTextRevive), countdown);
    popup.AddOption(text, "reviveTeam()", "", true, false, true);
}

// The player who stepped on the point drives the menus (offline only).
void TakeMenuPlayer()
{
    if (IsOnlineGame()) return;
    const CActor* actor = AsActor(ScriptActivator());
    const int32_t player = actor ? actor->GetPlayerIndex() : -1;
    if (player < 0 || player >= CGame::kPlayers) return;
    GetMenuMgr().SetMenuController(player);
    GetInput().SetPrimaryController(player);
}

void ShowExtractionDialog(CPopupDialog& popup)
{
    popup.SetFlag7(true);
    popup.Show();
    if (ISoundSystem* sound = GetSoundSystem()) sound->FadeOutAll(0.0f);
    GetGameObject().SetRuntimeFlag5(true);
}

bool ExtractionBlocked(const CEntity* point)
{
    return !point || GetGameObject().IsPlayerBusy(-1);
}

CVariable* ExtractionPointFn(SScriptArgs* args)
{
    const CEntity* point = EntityArg(args, 0);
    if (ExtractionBlocked(point)) return nullptr;
    CGame& game = GetGameObject();
    game.ReleaseHeroLinks();
    GetExtractionPointSystem().Activate(GetMap().GetZoneName());
    TakeMenuPlayer();
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(kTextExtraction));
    char script[64];
    popup.AddOption(Text(kTextWorldMap), "openmenu('worldmap')", "", true, true, false);
    std::snprintf(script, sizeof(script), "extractionPointChange(%u,0)", point->GetHandle());
    popup.AddOption(Text(kTextChangeHeroes), script, "", true, true, false);
    popup.AddOption(Text(kTextSaveProgress), "saveAllPlayersProgress(4)", "", false, false, false);
    AddReviveOption(popup);
    if (!IsOnlineGame() && GetMultiplayer().GetActivePlayerCount() > 1)
    {
        if (!game.IsRuntimeFlag11())
            popup.AddOption(Text(kTextCompetitiveOn), "setCompetitiveCoop('true')", "", true, false, false);
        else
            popup.AddOption(Text(kTextCompetitiveOff), "setCompetitiveCoop('false')", "", true, false, false);
    }
    ShowExtractionDialog(popup);
    return nullptr;
}

CVariable* ExtractionPointLiteFn(SScriptArgs* args)
{
    const CEntity* point = EntityArg(args, 0);
    if (ExtractionBlocked(point)) return nullptr;
    const CVariable* offer = GetScriptArg(args, 1);
    const CVariable* mode = GetScriptArg(args, 3);
    GetGameObject().ReleaseHeroLinks();
    TakeMenuPlayer();
    GetExtractionPointSystem().Activate(GetMap().GetZoneName());
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.SetText(Text(kTextExtraction));
    if (offer && offer->IsTrue())
    {
        char script[64];
        std::snprintf(script, sizeof(script), "extractionPointChange(%u,%i)", point->GetHandle(),
                      mode && mode->IsTrue() ? 1 : 0);
        popup.AddOption(Text(kTextChangeHeroes), script, "", true, true, false);
    }
    if (GetBuildKind() != 4)
        popup.AddOption(Text(kTextSaveProgress), "saveAllPlayersProgress(4)", "", false, false, false);
    AddReviveOption(popup);
    ShowExtractionDialog(popup);
    return nullptr;
}

CVariable* ExtractionPointChangeFn(SScriptArgs* args)
{
    const CEntity* point = EntityArg(args, 0);
    GetMenuMgr().KillMenus(false);
    char line[64];
    std::snprintf(line, sizeof(line), "pushsidemission %u", point ? point->GetHandle() : 0u);
    GetCommand().Execute(line);
    // The team menu travels by script call, with the aircraft, once the team is confirmed.
    char travel[96];
    std::snprintf(travel, sizeof(travel), "settarnwingparms FALSE restorelastzone('1') TRUE TRUE %d",
                  int(GetScriptArgInt(args, 1)));
    GetCommand().Execute(travel);
    GetMenuMgr().OpenCharactersMenu();
    return nullptr;
}

// The zone's act folder: the fourth character of a name that begins with it; 0 for a
// name too short to hold one.
char ActOfZone(const char* name)
{
    return name && std::strlen(name) >= 4 ? name[3] : 0;
}

CVariable* IsBlinkPortalActiveFn(SScriptArgs*)
{
    CGame& game = GetGameObject();
    const char* unlocked = nullptr;
    CExtractionPointSystem& points = GetExtractionPointSystem();
    for (int32_t n = 0; const IExtractionPoint* point = points.FindByAct(game.GetCurrentAct(), n); ++n)
        if (point->IsUnlocked())
        {
            unlocked = point->GetName();
            break;
        }
    const char current = ActOfZone(GetMap().GetZoneName());
    const char portal = ActOfZone(game.GetCurrentZoneTitle());
    // A name without an act folder answers no portal and leaves the stored one alone.
    if (!current || !portal) return GetScriptSystem()->MakeInt(0);
    if (current != portal)
    {
        game.SetCurrentZoneTitle("none");
        return GetScriptSystem()->MakeInt(0);
    }
    const bool active = unlocked && strcasecmp(game.GetCurrentZoneTitle(), "none") != 0;
    return GetScriptSystem()->MakeInt(active ? 1 : 0);
}

const TFunctionLookup kRows[] = {
    {MissionCompleteFn, "missionComplete", "n", "s"},
    {MissionComplete2Fn, "missionComplete2", "n", ""},
    {NewMissionBriefingFn, "newMissionBriefing", "n", ""},
    {ObjectiveFn, "objective", "n", "ss"},
    {GetObjectiveFn, "getObjective", "i", "ss"},
    {ImmediateObjectiveFn, "immediateObjective", "n", "s"},
    {AddObjectiveCategoryFn, "addObjectiveCategory", "n", "s"},
    {SetCurrentActFn, "setCurrentAct", "n", "i"},
    {SecretFoundFn, "secretFound", "n", ""},
    {GameOverFn, "gameover", "n", "s"},
    {StartButtonComboChallengeFn, "startButtonComboChallenge", "n", "ifaa"},
    {SetSpecialModeFn, "setSpecialMode", "n", "s"},
    {SetRecallActiveFn, "setRecallActive", "n", "a"},
    {LoadMapKeepTeamFn, "loadMapKeepTeam", "n", "s"},
    {LoadMapFn, "loadMap", "n", "s"},
    {LoadMapAddTeamFn, "loadMapAddTeam", "n", "s"},
    {LoadMapStartGameFn, "loadMapStartGame", "n", ""},
    {BeginMissionFn, "beginMission", "n", "s"},
    {BeginMissionHackFn, "beginMissionHack", "n", "s"},
    {RestartZoneFn, "restartZone", "n", ""},
    {RestoreLastZoneFn, "restorelastzone", "n", "s"},
    {LoadZoneFn, "loadZone", "n", "ss"},
    {LoadZoneAddTeamFn, "loadZoneAddTeam", "n", "ss"},
    {RecallZoneFn, "recallZone", "n", ""},
    {SetUnderWaterFn, "setUnderWater", "n", "i"},
    {CheckpointSaveFn, "checkpointSave", "n", ""},
    {CheckpointRecoverFn, "checkpointRecover", "n", ""},
    {IsExtractionPointUnlockedFn, "isExtractionPointUnlocked", "i", ""},
    {ExtractionUnlockFn, "extractionUnlock", "n", "s"},
    {ExtractionPointFn, "extractionPoint", "n", "a"},
    {ExtractionPointLiteFn, "extractionPointLite", "n", "aaaa"},
    {ExtractionPointChangeFn, "extractionPointChange", "n", "ai"},
    {IsBlinkPortalActiveFn, "isBlinkPortalActive", "i", ""},
};
} // namespace

SNativeTable GetMissionZoneNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
