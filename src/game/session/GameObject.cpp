// The game object: construction, start-up and shut-down, the new-game reset, game time,
// the saved state's accessors and checkpoints, and the frame's fixed order of steps.
#include "game/session/GameObject.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorPlayerStats.h"
#include "actors/ActorSounds.h"
#include "actors/ActorTeam.h"
#include "actors/PlayerButtons.h"
#include "powerups/StatCache.h"
#include "game/session/GameCheats.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "Engine/Sound/SoundSystem.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Text.h"
#include "core/ConfigSystem.h"
#include "core/UIHandler.h"
#include "core/SafeFormat.h"
#include "core/data/Strings.h"
#include "core/data/Values.h"
#include "entities/EntityFactory.h"
#include "entities/EntityAllocator.h"
#include "entities/Scheduler.h"
#include "entities/SmartEntities.h"
#include "entities/Visibility.h"
#include "entities/World.h"
#include "characters/AutoSpend.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "characters/TeamBonus.h"
#include "characters/items/InventorySystem.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraInput.h"
#include "game/map/Map.h"
#include "game/map/ZoneAddTeamLoad.h"
#include "game/map/ZoneEnemyLimit.h"
#include "online/RichPresence.h"
#include "online/session/NetPlayManager.h"
#include "online/net/NetManager.h"
#include "render/ShadowMgr.h"
#include "render/ZoneExtension.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/map/ZoneStore.h"
#include "game/missions/MissionMgr.h"
#include "game/players/Multiplayer.h"
#include "game/options/Options.h"
#include "game/SharedConstants.h"
#include "game/session/Loot.h"
#include "game/session/SaveStream.h"
#include "simulator/Simulator.h"
#include "entities/EntityState.h"
#include "entities/kinds/ExtractionPoints.h"
#include "game/review/ReviewPaths.h"
#include "game/tips/TipSystem.h"
#include "game/walk/GameNavWorld.h"
#include "game/walk/WalkTargetIndicator.h"
#include "fx/FxManager.h"
#include "render/Playfield.h"
#include "ui/menus/MenuMgr.h"
#include "ui/hud/AutoMap.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/MenuReviewPaths.h"
#include "ui/menus/team/MenuTeam.h"
#include "ai/IAI.h"
#include "render/Scene.h"
#include "characters/weapons/Weapons.h"

namespace
{
// Reset for the "resetgame" command, which Init registers and ReadSaveGame also executes. It acts
// on the object GetGameObject() returns, whichever CGame registered the command. The game's own
// state goes back to its defaults through ResetGameState, while script variables, team menu,
// remembered review paths, missions, AI and combat handler data are reset here, because
// ResetGameState does not touch them. Something new that must start afresh with a new game belongs
// in one of the two.
void ResetGameCommand(const char**)
{
    GetRichPresence().SelectById("menu");
    GetPythonGameInterface().ClearVariables();
    CMenuTeam::ResetSharedState();
    CMenuReviewPaths::ResetRemembered();
    GetGameObject().ResetGameState();
    GetMissionMgr().ResetObjectiveStates();
    GetMissionMgr().Load();
    GetAi().Init();
    GetCombatHandlerDataSystem().ClearAll();
}

// Set by Init from the build configuration. Before that GetBuildKind returns 0.
int32_t g_iBuildKind = 0;
// The camera sticks of the previous frame.
SCameraInputState g_cameraInput;

// A toggle acts only when bit 0 or bit 1 of the operation is set, and then inverts.
void Toggle(bool& value, uint32_t operation)
{
    if (operation & 3u) value = !value;
}
void ReportSwitch(SUIVarValue& out, bool value)
{
    out.m_iValue = value ? 1 : 0;
    out.m_uFlags = SUIVarValue::kInteger;
}
void ReportFloat(SUIVarValue& out, float value)
{
    out.m_fValue = value;
    out.m_uFlags = SUIVarValue::kFloat;
}

// Reaches a at f = 0 and b at f = 1. It does not limit f, so the light fades pass theirs through
// Clamp01 first.
float Lerp(float a, float b, float f)
{
    return a + (b - a) * f;
}

float Clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}
} // namespace

void CGame::SetDefaultState()
{
    m_state.SetDefaults();
    m_state.Init();
}

// The live state and both checkpoint copies hold defaults before PublishGame makes this object
// reachable through GetGame().
CGame::CGame() : m_pMap(&GetMap())
{
    GetWorld();
    SetDefaultState();
    for (auto& copy : m_aCheckpoints)
        copy.SetDefaults();
    PublishGame(this);
}

// Withdraws the published pointer only if it still names this object, so destroying a second CGame
// leaves another published one in place.
CGame::~CGame()
{
    if (GetGame() == this) PublishGame(nullptr);
}

int32_t GetBuildKind()
{
    return g_iBuildKind;
}

// Built on first use and shared by the whole program. The switches are not part of the saved state
// and ResetGameState leaves them alone, so they outlive a new game and a loaded save.
SGameSwitches& GetGameSwitches()
{
    static SGameSwitches s_switches;
    return s_switches;
}

// Gives the user interface a pair of callbacks per name: one acts on an operation, the other
// reports the value. The callbacks capture nothing and reach the switches through
// GetGameSwitches(), so they do not depend on the life of a CGame object.
void RegisterGameVariables()
{
    IUIHandler& ui = GetUIHandler();
    ui.Register(
        "version", [](uint32_t, SUIVarValue&) {},
        [](SUIVarValue& v)
        {
            v.m_text.assign("");
            v.m_uFlags = SUIVarValue::kText;
        });
    ui.Register(
        "aiactive", [](uint32_t op, SUIVarValue&) { Toggle(GetGameSwitches().bAiActive, op); },
        [](SUIVarValue& v) { ReportSwitch(v, GetGameSwitches().bAiActive); });
    ui.Register(
        "aienemies", [](uint32_t op, SUIVarValue&) { Toggle(GetGameSwitches().bAiEnemies, op); },
        [](SUIVarValue& v) { ReportSwitch(v, GetGameSwitches().bAiEnemies); });
    ui.Register(
        "friendlyfire", [](uint32_t op, SUIVarValue&) { Toggle(GetGameSwitches().bFriendlyFire, op); },
        [](SUIVarValue& v) { ReportSwitch(v, GetGameSwitches().bFriendlyFire); });
    ui.Register(
        "displayflash", [](uint32_t op, SUIVarValue&) { Toggle(GetGameSwitches().bDisplayFlash, op); },
        [](SUIVarValue& v) { ReportSwitch(v, GetGameSwitches().bDisplayFlash); });
    ui.Register(
        "displaypos", [](uint32_t op, SUIVarValue&) { Toggle(GetGameSwitches().bDisplayPos, op); },
        [](SUIVarValue& v) { ReportSwitch(v, GetGameSwitches().bDisplayPos); });
    // The four party light entries ignore the operation and move their value by 5 units on each
    // call, with no limit applied here. Three calls of "increaseplheight" raise the height by 15,
    // and both height entries report the same field.
    ui.Register(
        "increaseplheight", [](uint32_t, SUIVarValue&) { GetGameSwitches().fPartyLightHeight += 5.0f; },
        [](SUIVarValue& v) { ReportFloat(v, GetGameSwitches().fPartyLightHeight); });
    ui.Register(
        "decreaseplheight", [](uint32_t, SUIVarValue&) { GetGameSwitches().fPartyLightHeight -= 5.0f; },
        [](SUIVarValue& v) { ReportFloat(v, GetGameSwitches().fPartyLightHeight); });
    ui.Register(
        "increaseplradius", [](uint32_t, SUIVarValue&) { GetGameSwitches().fPartyLightRadius += 5.0f; },
        [](SUIVarValue& v) { ReportFloat(v, GetGameSwitches().fPartyLightRadius); });
    ui.Register(
        "decreaseplradius", [](uint32_t, SUIVarValue&) { GetGameSwitches().fPartyLightRadius -= 5.0f; },
        [](SUIVarValue& v) { ReportFloat(v, GetGameSwitches().fPartyLightRadius); });
}

// ---------------------------------------------------------------------------------------
// Lifecycle

namespace
{
// The review gallery's picture items hand their picture, description and kind to the image
// viewer they open.
void InstallReviewHooks()
{
    SReviewPathsHooks hooks;
    hooks.m_pfnSetViewImage = [](const char* value, const char* description, const float rect[4], int32_t type)
    {
        CMenuMgr& menus = GetMenuMgr();
        menus.SetViewImage(value, description, rect);
        menus.SetViewImageFlags(type);
    };
    GetReviewPaths().SetHooks(hooks);
}
} // namespace

// Starts the systems in one fixed sequence and ends by setting the clock marks, so that loading
// time counts neither as a first frame nor as play time. Shutdown is the counterpart: what is
// loaded, installed or registered here has to be considered there as well.
void CGame::Init()
{
    m_uRuntime0 = uint8_t(m_uRuntime0 | kRt0Initialised);
    PublishGame(this);
    GetValues().Load();
    InstallReviewHooks();
    GetReviewPaths().Load();
    GetTipSystem().Load();
    GetMissionMgr().Load();
    m_pZoneStore = &GetZoneStore();
    if (IFxManager* fx = GetFxManager()) fx->Init(GetMainPlayfield(), 0, {0.0f, 0.0f, 0.0f});
    // The text "none" stands for no stored return zone. RecallToExtraction compares against
    // exactly this word before it offers the way back.
    SetCurrentZoneTitle("none");
    LinkEntityFactories();
    m_pMap->Init();
    GetWeapons().Init();
    LoadBoltOnActorAnims();
    GetCombatStyles().Init();
    // The game's script functions; the interpreter also takes over the entities' hook.
    GetPythonGameInterface().RegisterFunctions();
    GetExtractionPointSystem().Init();
    // The user-interface commands may hold "resetgame" already; then theirs stands.
    m_bOwnsResetCommand = GetCommand().Register("resetgame", ResetGameCommand);

    char build[21];
    GetBuildConfigSystem().GetString("BUILD", "build", build, int(sizeof(build)), "normal");
    // From here on GetBuildKind gives the configured kind. A configuration without the entry
    // yields "normal" as the name to parse.
    g_iBuildKind = ParseBuildName(build);
    char mimic[13];
    GetBuildConfigSystem().GetString("BUILD", "PlatformMimic", mimic, int(sizeof(mimic)), "");
    SetPlatformMimic(mimic);
    // The roster, team bonuses and inventory are shared by the program, so only the main game
    // object loads them. Another CGame that is initialised leaves them as they are. Shutdown makes
    // the same test before it shuts the characters down.
    if (this == &GetGameObject())
    {
        GetCharacters().Load();
        GetTeamBonus().Load();
        InstallRosterOutfitParty();
        // The inventory reads the item file (again, when it was first asked for before the
        // data was there) and starts as a new game's.
        CInventorySystem& inventory = GetInventorySystem();
        if (inventory.GetItemTypeCount() == 0) inventory.LoadItemFile();
        inventory.ResetForNewGame();
    }
    GetSimulator().LoadData();
    RegisterGameVariables();
    GetPopupDialog().Init();
    GetAi().Init();
    InitActorSounds();
    GetCamera();
    InstallGameNavWorld(true);
    InstallHeroPlayerSlots();
    RegisterZoneEnemyLimit();
    RegisterAddTeamLoad();
    if (ISoundSystem* sound = GetSoundSystem())
    {
        // UpdateMissionTimer plays these two sounds and takes an id of -1 as no sound.
        m_iMinutesSound = sound->GetSoundId("common/game/minutes", 0, 0);
        m_iSecondsSound = sound->GetSoundId("common/game/seconds", 0, 0);
    }
    GetHud().Start(false);
    GetHud().Hide();
    // Without force the objectives are loaded only if the default state holds an act other than 1.
    // OnActChange is called either way and is told which case it was.
    SetCurrentAct(1, false);
    // The first frame measures from here.
    m_fGameTime = GetClock().MarkLap();
    // A small positive frame time stands until the first Update measures a real one.
    m_fFrameTime = kMinFrameTime;
    m_uUpdates = 0;
    // WriteSaveGame adds the seconds since this mark to the saved play time.
    m_fPlayTimeMark = GetClock().GetSeconds(true);
}

// Ends the zone first, while the map, scripts, AI and combat systems it may use are still up, and
// then takes the systems down. Pointers that may be null are tested, as the effects, the scheduler
// and the world need not exist.
void CGame::Shutdown()
{
    EndSession(false, true);
    m_uRuntime0 = uint8_t(m_uRuntime0 & ~kRt0Initialised);
    GetTipSystem().Shutdown();
    GetTeamBonus().Shutdown();
    GetMissionMgr().Shutdown();
    GetConversationSystem().EndConversation();
    GetHud().Shutdown();
    ResetBoltOnAnimMap();
    UpdateSelectionRings();
    if (this == &GetGameObject()) GetCharacters().Shutdown();
    GetSimulator().Shutdown();
    GetCombatSystem().Reset();
    GetEntityVisibility()->Shutdown();
    GetAi().Shutdown();
    if (CScheduler* scheduler = GetScheduler()) scheduler->Reset();
    // The party light goes before the world that holds it.
    ResetPickTargets();
    if (IWorld* world = GetWorld()) world->Clear();
    m_pMap->Shutdown();
    GetPythonGameInterface().Reset();
    GetCamera().Suspend();
    GetCamera().ClearMagnets();
    if (IFxManager* fx = GetFxManager()) fx->Shutdown();
    GetConversationSystem().ReleasePanel();
    GetConversationSystem().Reset();
    ResetMaterials();
    GetCombatStyles().Clear();
    GetExtractionPointSystem().Shutdown();
    GetTalentSystem().Reset();
    DestroyWalkTargetIndicator();
    ShutdownShadowMgr();
    InstallGameNavWorld(false);
    ReleaseEntityAllocator();
    GetValues().Unload();
    GetAutoMap().Close();
    // Init may have found "resetgame" registered by the user-interface commands. Removing it
    // without this test would take away a command that belongs to them.
    if (m_bOwnsResetCommand) GetCommand().Unregister("resetgame");
    m_bOwnsResetCommand = false;
}

// Puts this object's own state back to that of a new game. Both checkpoints are dropped, the
// cheats cleared, and locks, join timers and co-op times set to zero. ResetGameCommand calls it
// for the main object as part of a wider reset, while ReadSaveGame calls it directly for a CGame
// that is not the main one.
void CGame::ResetGameState()
{
    GetHud().ResetCounters();
    m_bJoinReminder = false;
    SetDefaultState();
    m_iCheckpoints = 0;
    // Bit n is set while checkpoint n is held, so this mask must go back to zero together with the
    // count.
    m_uCheckpointInUse = 0;
    GetGameCheats().ClearAll();
    m_fPlayTimeMark = GetClock().GetSeconds(true);
    // Zero means unlocked: LogEntities treats a negative value as locked without end and a value
    // above the game time as locked until then.
    m_fLockAll = 0.0f;
    for (float& lock : m_afLockPlayer)
        lock = 0.0f;
    m_uTeamAnchor = 0;
    m_bFirstMomentumTip = false;
    m_uRuntime0 = uint8_t(m_uRuntime0 & ~kRt0Vorkan);
    ResetVorkanChain();
    m_pMap->SetPreviousZoneName("");
    m_pMap->SetLinkName("");
    m_pMap->ResetZoneStats();
    for (float& timer : m_afJoinTimers)
        timer = 0.0f;
    m_fCoopStart = 0.0f;
    m_fCoopRecovery = 0.0f;
    // No network menu state exists in this build, so co-op mode is always cleared.
    m_uRuntime1 = uint8_t(m_uRuntime1 & ~(kRt1Coop | kRt1PushedEpilogue | kRt1Flag4));
    GetExtractionPointSystem().LockAll();
    // The first serial of a new game. Once items have been restored from a save or a checkpoint,
    // NextItemSerial replaces it.
    m_iItemSerial = 1;
}

// Sets the counter one past the highest serial in the inventory: with 41 as the highest, the next
// is 42. It has to run after the inventory has its items, otherwise the counter could repeat a
// serial that is in use.
void CGame::NextItemSerial()
{
    m_iItemSerial = int32_t(GetInventorySystem().GetHighestSerial() + 1);
}

namespace
{
IGameCheats* g_pGameCheats = nullptr;
} // namespace

// The reference is valid even when nothing is installed, because the static null link answers with
// the do-nothing base methods. Callers need no null test, but should not keep the reference across
// a call of SetGameCheats.
IGameCheats& GetGameCheats()
{
    static IGameCheats s_null;
    return g_pGameCheats ? *g_pGameCheats : s_null;
}

// Keeps the bare pointer and does not take ownership. The installed object must outlive its use
// here, or be replaced with null before it is destroyed.
void SetGameCheats(IGameCheats* cheats)
{
    g_pGameCheats = cheats;
}

// ---------------------------------------------------------------------------------------
// Time

void CGame::ResetGameTime()
{
    // Marking the lap here drops the time that has passed since the last mark, so that it does not
    // appear in the next frame.
    m_fGameTime = GetClock().MarkLap();
    m_fFrameTime = 0.0f;
    m_fAuxTime = 0.0f;
}

// Takes seconds out of game time by moving the clock's pause offset. Update uses it both for
// overlong frames and for slow motion, and then reads the lap again to get the shortened frame.
// The sum of what was taken out is kept in m_fPauseAdded.
void CGame::AddPause(float seconds)
{
    GetClock().AddPauseOffset(seconds);
    m_fPauseAdded += seconds;
}

// Holds one factor for the given game time and then returns to full speed at once: the ramp start
// equals the end, so UpdateSlowMotion finds no time for a ramp. A factor of 1 therefore cancels a
// slow motion that is running, which is how StartCinematic and EndVorkanMode use it.
void CGame::SetGameSpeed(float factor, float duration)
{
    m_fSlowFactor = m_fSlowHeld = factor;
    m_fSlowStart = 0.0f;
    m_fSlowEnd = m_fSlowRampStart = m_fGameTime + duration;
}

// Sets up three phases on the game clock: a near stop, a hold at the given factor, and a ramp back
// to 1. During the stop, game time itself runs at kHitPauseRate, so the pause is multiplied by
// that rate to last about the given number of unscaled seconds. Hold and ramp are not converted
// and count in slowed game time.
void CGame::StartHitPause(float pause, float factor, float hold, float ramp)
{
    m_fSlowFactor = m_fSlowHeld = factor;
    m_fSlowStart = m_fGameTime + pause * kHitPauseRate;
    m_fSlowRampStart = m_fSlowStart + hold;
    m_fSlowEnd = m_fSlowRampStart + ramp;
}

// Picks the factor for this frame from the phase that the game time falls in, tested from the last
// phase to the first. On the ramp the factor rises evenly: held at 0.2 and halfway through, it is
// 0.2 + 0.5 * 0.8 = 0.6. The ramp's divisor is above zero, since that branch needs a time after
// the ramp start and not after the end.
void CGame::UpdateSlowMotion()
{
    if (m_fSlowFactor == 1.0f) return;
    const float t = m_fGameTime;
    if (t > m_fSlowEnd)
    {
        // Both factors return to exactly 1, which makes the test at the top skip the work until a
        // new slow motion is set.
        m_fSlowFactor = m_fSlowHeld = 1.0f;
        m_fSlowEnd = m_fSlowStart = m_fSlowRampStart = 0.0f;
    }
    else if (t > m_fSlowRampStart)
        m_fSlowFactor =
            m_fSlowHeld + (t - m_fSlowRampStart) / (m_fSlowEnd - m_fSlowRampStart) * (1.0f - m_fSlowHeld);
    else if (t > m_fSlowStart)
        m_fSlowFactor = m_fSlowHeld;
    else
        m_fSlowFactor = kHitPauseRate;
}

// Multiplies the factors after limiting each to 0 to 1, so a factor of 2 counts as 1 and cannot
// make up for another's slowness. Two heroes at 0.5 give 0.25. The product does not fall below
// kMinTimeFactor, and a null array or a count of zero gives 1.
float CGame::CombineTimeFactors(const float* factors, int32_t count)
{
    float s = 1.0f;
    for (int32_t i = 0; factors && i < count; ++i)
        s *= Clamp01(factors[i]);
    return s < kMinTimeFactor ? kMinTimeFactor : s;
}

// The slow-motion factor is applied after the lower limit of CombineTimeFactors, so a hit pause
// can go below that limit. Hero handles that no longer lead to an actor are left out and do not
// count as a factor of zero.
float CGame::GetEffectiveTimeScale()
{
    // Each hero's game-speed factor from its stat cache.
    float factors[kPlayers];
    int32_t n = 0;
    for (int32_t i = 0; i < m_iHeroCount && n < kPlayers; ++i)
        if (CActor* actor = GetActor(m_auHeroes[i])) factors[n++] = actor->GetStatCache()->gameSpeed;
    return CombineTimeFactors(factors, n) * m_fSlowFactor;
}

// Shows a timed hint the first time a character is seen with three usable attack talents. A talent
// counts when its base and learned levels add up to more than 0. The flag that stops a repeat is
// in the saved state, so it travels with the save and a new game may show the hint again.
void CGame::ShowTalentHint(const SCharacterRecord* record)
{
    if (!record || SGameState::GetBit(m_state.uFlagsA, SGameState::kA5TalentHint)) return;
    if (!GetHud().IsPlayInputAllowed()) return;
    int32_t attacks = 0;
    for (uint32_t i = 0; i < record->m_attributes.GetTalentCount(); ++i)
    {
        const STalentEntry& entry = record->m_attributes.GetTalentEntry(i);
        if (int32_t(entry.m_uBaseLevel) + int32_t(entry.m_uLearned) <= 0) continue;
        const ITalent* talent = GetTalentSystem().GetTalentById(entry.m_uId);
        // The counter goes up only for attack talents, because the tests before it end the
        // expression first. The first and second attacks go on to the next entry, and the third
        // falls through to the popup.
        if (!talent || talent->GetType() != CTalent::kAttack || ++attacks < 3) continue;
        const char* name =
            record->m_alternateName.empty() ? record->m_displayName.c_str() : record->m_alternateName.c_str();
        char text[256];
        FormatDataText(text, GetStrings().Get(kTalentHintText), "s", name);
        GetPopupDialog().ShowTimed(text, 0.5f, 0, true);
        SGameState::SetBit(m_state.uFlagsA, SGameState::kA5TalentHint, 1u);
        return;
    }
}

// Stores the game time at which the lock ends, for one player or, with -1, for everyone. Two
// seconds at game time 100 gives 102. A duration of zero or less stores -1, which LogEntities
// reads as a lock with no end. Other player numbers outside the range are ignored.
void CGame::LockControls(float duration, int32_t player)
{
    const float until = duration > 0.0f ? m_fGameTime + duration : -1.0f;
    if (player == -1)
        m_fLockAll = until;
    else if (player >= 0 && player < kPlayers)
        m_afLockPlayer[player] = until;
}

// Changes nothing: it answers whether at least one hero is in a state that allows specials.
bool CGame::ApplyCharacterState() const
{
    uint32_t heroes[kPlayers];
    const int32_t count = GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* hero = GetActor(heroes[i]); hero && hero->TestState(CActor::kSSpecialAllowed))
            return true;
    return false;
}

// Works only at difficulty 2, and only on roster entries with flag 6 set, starting from entry 1.
void CGame::ApplyDifficultyLevels()
{
    if (GetDifficulty() != 2) return;
    ICharacters& characters = GetCharacters();
    for (int32_t i = 1; i < characters.GetCharacterCount(); ++i)
    {
        const int16_t entry = int16_t(i);
        if (!characters.GetEntryFlag6(entry)) continue;
        SCharacterRecord* record = characters.GetRecord(entry);
        if (!record) continue;
        // Raised only: a character already past level 30 keeps its levels.
        const int32_t levels = 30 - int32_t(record->GetEffectiveLevel());
        if (levels > 0) characters.GrantLevels(record, levels, false, 0.0f, 0);
        // Runs for team records even when no levels were granted above.
        if (record->IsTeamRecord()) record->SetLevelExperience(10);
    }
}

// Sets a player's join timer to 5 seconds plus 5 for each active player. With two players at game
// time 100 it ends at 115.
void CGame::PlayerJoinTimer(int32_t i)
{
    if (i >= 0 && i < kPlayers)
        m_afJoinTimers[i] = m_fGameTime + 5.0f + 5.0f * float(GetMultiplayer().GetActivePlayerCount());
}

// Answers whether a player's controls are held back; it logs nothing. An open popup on layer 3
// comes first and gives false even under a menu or a lock, so that the popup can be answered. Next
// come menus, then the lock on everyone, then the player's own. A player number out of range is
// thus still subject to the first three tests.
bool CGame::LogEntities(int32_t player)
{
    if (GetPopupDialog().IsLayerOpen(3)) return false;
    if (GetMenuMgr().IsAnyMenuActive()) return true;
    if (m_fLockAll < 0.0f || m_fLockAll > m_fGameTime) return true;
    if (player < 0 || player >= kPlayers) return false;
    const float lock = m_afLockPlayer[player];
    return lock < 0.0f || lock > m_fGameTime;
}

// ---------------------------------------------------------------------------------------
// Vorkan mode, conversation dim, session events

void CGame::ReleaseHeroLinks()
{
    // A hero that possesses another actor (or is possessed) gets its own body back.
    uint32_t heroes[kPlayers];
    const int32_t count = GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (CActor* hero = GetActor(heroes[i]); hero && IsEntityHandleValid(hero->GetPossessionPartner()))
            hero->SwapPossession(nullptr);
}

void CGame::ForEachHeroReset()
{
    uint32_t heroes[kPlayers];
    const int32_t count = GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
        if (CActor* hero = GetActor(heroes[i])) hero->ApplyLeaperPowerups();
}

void CGame::StartCinematic()
{
    // Vorkan mode is ended before the speed is set, and the heroes are back in their own bodies
    // before the hero list is read for the loop below.
    if (IsStateFlag3()) EndVorkanMode();
    SetGameSpeed(1.0f, 1.0f);
    GetHud().ResetTransient();
    ReleaseHeroLinks();
    ForEachHeroReset();
    uint32_t heroes[kPlayers];
    const int32_t count = GetHeroes(heroes, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero) continue;
        hero->DispatchPowerupTrigger(13, SPowerupHandle{}, 0, 0, 0);
        const CFightStyle* style = hero->GetOverrideStyle();
        // The style is matched by a part of its path. A hero in the middle of pushing or pulling
        // is sent to its idle node, so the interaction does not run on into the cinematic. The
        // node lookup may find nothing, and then the hero keeps its node.
        if (style && style->GetPathName() &&
            std::strstr(style->GetPathName()->c_str(), "data/fightstyles/interact_pushpull"))
            if (CCombatNode* idle = hero->FindNode("idle")) hero->ChangeNode(idle, true, -1);
        hero->ReleaseHeldActor();
    }
}

// Starts the way out of the mode rather than finishing it. The end time of -1 marks the closing
// phase, and UpdateScreenFades clears the mode bit once the fade end has passed. The fade lasts at
// least half a second from now, and a later end that was already set is kept.
void CGame::EndVorkanMode()
{
    m_fFadeEnd = std::fmax(m_fFadeEnd, m_fGameTime + 0.5f);
    m_fVorkanEnd = -1.0f;
    SetGameSpeed(1.0f, 1.0f);
    ResetVorkanChain();
}

// Starts the half-second return from a conversation's dimming. The negative intensity is the mark
// for fading out, which UpdateScreenFades reads and sets back to 0 when it is done.
void CGame::EndScreenDim()
{
    const uint32_t none = 0;
    GetConversationSystem().SetCameraTarget(&none);
    m_fFadeIntensity = -1.0f;
    m_fFadeEnd = m_fGameTime + 0.5f;
}

// Drives the screen brightness for Vorkan mode and for the conversation dim. The two are exclusive
// and Vorkan mode goes first, so a conversation dim makes no progress while the Vorkan bit is set.
// When neither bit is set the brightness is left as it is.
void CGame::UpdateScreenFades()
{
    const float t = m_fGameTime;
    if (m_uRuntime0 & kRt0Vorkan)
    {
        if (t < m_fFadeEnd)
        {
            // Here f is the share of normal brightness. On the way in it falls from 1 to 0, over
            // half a second scaled by the time factor because game time runs slower. On the way
            // out it climbs from 0 to 1 in the last half second. With 0.25 s left and no slowing,
            // both give 0.5.
            float f = t > m_fVorkanEnd ? 1.0f - (m_fFadeEnd - t) * 2.0f
                                       : (m_fFadeEnd - t) / (GetEffectiveTimeScale() * 0.5f);
            f = Clamp01(f);
            m_fFadeIntensity = 1.0f - f;
            // The picture does not go fully dark in this mode: f = 0 leaves a brightness of 0.4,
            // and f = 0.5 gives 0.7.
            m_fBrightness = 0.4f + 0.6f * f;
        }
        // A negative end time means EndVorkanMode has run. Only now, with its fade over, is the
        // mode bit cleared.
        if (m_fVorkanEnd < 0.0f && t >= m_fFadeEnd)
        {
            m_fBrightness = 1.0f;
            m_uRuntime0 = uint8_t(m_uRuntime0 & ~kRt0Vorkan);
            m_fFadeIntensity = 0.0f;
        }
        // EndVorkanMode makes the end time negative, so this test passes once for each run of the
        // mode.
        if (m_fVorkanEnd > 0.0f && t >= m_fVorkanEnd) EndVorkanMode();
    }
    else if (m_uRuntime0 & kRt0ConversationDim)
    {
        if (t < m_fFadeEnd)
        {
            // The sign of the intensity tells the direction: zero or more dims, negative brings
            // the picture back. Without the 0.4 floor of Vorkan mode, this dim goes down to 0.
            float f = m_fFadeIntensity >= 0.0f ? (m_fFadeEnd - t) / (GetEffectiveTimeScale() * 0.5f)
                                               : 1.0f - (m_fFadeEnd - t) * 2.0f;
            m_fBrightness = Clamp01(f);
        }
        if (m_fFadeIntensity < 0.0f && t >= m_fFadeEnd)
        {
            m_fBrightness = 1.0f;
            m_uRuntime0 = uint8_t(m_uRuntime0 & ~kRt0ConversationDim);
            m_fFadeIntensity = 0.0f;
        }
    }
}

// Builds the game-over popup. A text set beforehand wins over the one for the reason, and a reason
// outside 0 to 5 with no such text leaves the popup's text empty. The popup cannot be cancelled
// and does not hide by itself, so the player has to choose an option.
void CGame::GameOver(int32_t reason)
{
    // String ids in the order of the reason: reason 3 shows text 2016.
    static const uint16_t s_auReasonText[6] = {2010, 2014, 2015, 2016, 2017, 2019};
    if (GetConversationSystem().IsActive()) GetConversationSystem().EndConversation();
    m_iGameOverReason = reason;
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    quib::string_vs<257> text;
    if (!m_sGameOverText.empty())
    {
        text.assign(m_sGameOverText.c_str());
        // The special text is used once. If it stayed, the next game over would show it instead of
        // its own reason.
        SetGameOverText("");
    }
    else if (reason >= 0 && reason < 6)
        text.assign(GetStrings().Get(s_auReasonText[reason]));
    popup.AddOption(GetStrings().Get(2041), "begincheckpointrecover", "", true, false, false);
    // Loading a game is not offered while the network core's online flag is 1.
    if (GetNetManager().GetFlag() != 1)
        popup.AddOption(GetStrings().Get(2011), "gameOverLoadGameDialog()", "", false, false, false);
    popup.AddOption(GetStrings().Get(2013), "mainMenuExitDialog()", "", true, false, false);
    popup.SetText(text.c_str());
    popup.SetCanCancel(false);
    SetStateFlag0(true);
    popup.SetFlag7(true);
    popup.SetAutoHide(false);
    popup.Show();
}

bool CGame::RecallToExtraction(const char* extractionZone, const float* position)
{
    // One command serves both directions. From the extraction zone, with a return zone stored, the
    // party goes back to it. Otherwise it goes to the extraction zone, and the present zone and
    // position are remembered for the way back.
    const char* zone = m_pMap->GetZoneName();
    char line[CCommand::kLineSize];
    if (extractionZone && extractionZone[0] && strcasecmp(zone, extractionZone) == 0 &&
        std::strcmp(m_state.acReturnZone, "none") != 0)
    {
        // A return zone read from a saved game is outside text: only a safe name is run.
        if (!BuildCommandLine(line, "loadextraction", m_state.acReturnZone, "recall")) return false;
        // The stored zone is cleared only after the command line has been built from it. In the
        // other order the line would name "none" as its destination.
        SetCurrentZoneTitle("none");
        return GetCommand().Queue(line);
    }
    if (!extractionZone || !extractionZone[0] || !position) return false;
    if (!BuildCommandLine(line, "loadextraction", extractionZone, "recall")) return false;
    // The return point is stored after the line has been accepted, so a name that is refused
    // leaves an earlier return point untouched.
    SetCurrentZoneTitle(zone);
    SetZoneTitlePosition(position);
    return GetCommand().Queue(line);
}

bool CGame::RecallToExtraction(const CEntity* actor)
{
    // The target is the current act's town-centre extraction zone; without one nothing
    // happens. In that zone itself the stored return zone is taken instead.
    const char* target = GetExtractionPointSystem().GetTownCenterName(GetCurrentAct());
    if (!target || !target[0]) return false;
    float position[3] = {};
    if (actor)
    {
        position[0] = actor->GetOrigin().x;
        position[1] = actor->GetOrigin().y;
        position[2] = actor->GetOrigin().z;
    }
    // Without an actor there is no position to come back to. The call then passes null, which
    // still allows the way back from the extraction zone but refuses the way out to it.
    return RecallToExtraction(target, actor ? position : nullptr);
}

// ---------------------------------------------------------------------------------------
// Zone-change hooks

bool CGame::PrepareZoneLoad()
{
    // An online session halts while the zone loads (nothing outside a session).
    GetNetPlayManager().SetSessionState(1);
    // The goal shown in the HUD and the player and target tables belong to the zone being left, so
    // they are emptied before the load is requested.
    GetHud().SetGoal(0);
    ResetPlayerActorTable();
    ResetTargetLabelTable();
    return true;
}

// Only the low byte of keepStates counts: 1 keeps the states, while 0x100 does not. The
// preparation comes first, so that the session is halted when the map takes the request.
bool CGame::LoadZone(const char* name, uint32_t keepStates)
{
    PrepareZoneLoad();
    return m_pMap->RequestLoadZone(name, (keepStates & 0xFFu) != 0);
}

// Closes what PrepareZoneLoad opened: the session state it set to 1 becomes 2 here.
bool CGame::OnZoneLoaded()
{
    m_uRuntime0 = uint8_t(m_uRuntime0 | kRt0ZoneLoaded);
    GetEntityVisibility()->HideAll();
    GetNetPlayManager().SetSessionState(2);
    return true;
}

void CGame::EndSession(bool fresh, bool singleFrame)
{
    // The zone tear-down: the zone's entities go, it no longer runs and its scene is gone.
    m_pMap->TearDownZone(fresh, singleFrame);
}

void CGame::ContinueZoneLoad()
{
    if (IsMapLoading()) m_pMap->LoadZone(true);
}

bool CGame::IsMapLoading()
{
    return m_pMap->IsLoading();
}

// ---------------------------------------------------------------------------------------
// Run-time flags, world and map

void CGame::SetRuntimeFlag0(bool on)
{
    if (GetRuntimeFlag0() == on) return;
    SetBits(m_uRuntime0, kRt0HudMode, on);
    // The ring update reads the bit that was just changed, so it has to follow it. It also runs
    // here because Update may return before it reaches its own ring step.
    UpdateSelectionRings();
}

void CGame::SetCoopMode(bool on)
{
    SetBits(m_uRuntime1, kRt1Coop, on);
    m_fCoopStart = m_fGameTime;
    m_fCoopRecovery = 0.0f;
    // Players who fell in co-op would have no recovery timer once the mode is off, so they are
    // brought back now. That is done only in a running zone and outside session state 2.
    if (!on && !GetNetPlayManager().HasState(2) && m_pMap->IsZoneActive()) ResurrectFallenHeroes();
}

IPlayfield* CGame::GetMainPlayfield()
{
    return GetScene().GetPlayfield(0);
}

bool CGame::MapQueryA()
{
    return m_pMap->HasSkybox();
}

bool CGame::MapQueryB()
{
    return m_pMap->IsZoneActive();
}

// ---------------------------------------------------------------------------------------
// Saved game state

bool CGame::IsRecallActive() const
{
    // The saved recall bit alone is not enough: in the pitfall special mode the answer is false
    // even when the bit is set.
    if (!SGameState::GetBit(m_state.uFlagsA, SGameState::kA2Recall)) return false;
    return m_uSpecialMode != s_hPitfall.value();
}

// Differs from TestPlayerSavedFlag only for a player number out of range, where this one answers
// true and the other false. The players' bits follow one another from kB1Player0, so player 2 has
// bit kB1Player0 + 2.
bool CGame::GetPlayerSavedFlag(int32_t player) const
{
    if (player < 0 || player >= kPlayers) return true;
    return SGameState::GetBit(m_state.uFlagsB, SGameState::kB1Player0 + player);
}

bool CGame::TestPlayerSavedFlag(int32_t player) const
{
    if (player < 0 || player >= kPlayers) return false;
    return SGameState::GetBit(m_state.uFlagsB, SGameState::kB1Player0 + player);
}

void CGame::SetPlayerSavedFlag(int32_t player)
{
    if (player < 0 || player >= kPlayers) return;
    SGameState::SetBit(m_state.uFlagsB, SGameState::kB1Player0 + player, true);
}

// The range test keeps the shift within the 32 bits of the word, since a shift by 32 or more, or
// by a negative count, is undefined.
bool CGame::GetEpilogue(int32_t bit) const
{
    if (bit < 0 || bit > 31) return false;
    return (m_state.uEpilogue >> bit) & 1u;
}

void CGame::SetEpilogue(int32_t bit, bool on)
{
    if (bit < 0 || bit > 31) return;
    if (on)
        m_state.uEpilogue |= 1u << bit;
    else
        m_state.uEpilogue &= ~(1u << bit);
}

// Puts a temporary value in place of the epilogue bits and keeps the old ones for PopSpecialValue.
// There is room for one old value, so pushes must not be nested: a second push would store the
// first temporary value as the one to return to.
void CGame::PushSpecialValue(uint32_t value)
{
    m_uPushedEpilogue = m_state.uEpilogue;
    m_state.uEpilogue = value;
    m_uRuntime1 = uint8_t(m_uRuntime1 | kRt1PushedEpilogue);
}

// Without a push before it, this leaves the epilogue bits unchanged. ResetGameState also clears
// the mark, so a value pushed in the old game is not brought back into the new one.
void CGame::PopSpecialValue()
{
    if (m_uRuntime1 & kRt1PushedEpilogue) m_state.uEpilogue = m_uPushedEpilogue;
    m_uRuntime1 = uint8_t(m_uRuntime1 & ~kRt1PushedEpilogue);
}

// Writes the zone's bit in the saved state and returns nothing. TestZoneFlag is the reader and
// finds the zone by the same index lookup.
void CGame::GetZoneFlag(handle_str<0> zone, int32_t set, int32_t bit, bool on)
{
    m_state.SetZoneBit(GetZoneInfoSystem().GetZoneFlagIndex(zone.c_str()), set, bit, on);
}

bool CGame::TestZoneFlag(handle_str<0> zone, int32_t set, int32_t bit) const
{
    return m_state.TestZoneBit(GetZoneInfoSystem().GetZoneFlagIndex(zone.c_str()), set, bit);
}

// Stores the name of the script that UpdateMissionTimer runs when the mission time is up. An empty
// name means that no script runs.
void CGame::CompleteMission(const char* scriptName)
{
    SGameState::SetText(m_state.acMissionScript, 64, scriptName);
}

// Stores the zone that a recall returns to, with "none" for no zone. A null text keeps what is
// there.
void CGame::SetCurrentZoneTitle(const char* text)
{
    if (text) SGameState::SetText(m_state.acReturnZone, 32, text);
}

void CGame::SetZoneTitlePosition(const float* p)
{
    if (p) std::memcpy(m_state.afReturnPosition, p, sizeof(m_state.afReturnPosition));
}

void CGame::GetZoneTitlePosition(float* out) const
{
    if (out) std::memcpy(out, m_state.afReturnPosition, sizeof(m_state.afReturnPosition));
}

// Records the act and loads its objectives when it has changed. ReadSaveGame has to force this: it
// has already copied the saved state, so the act compares as unchanged and the objectives would
// not be loaded. The act is kept as one byte.
void CGame::SetCurrentAct(int32_t act, bool force)
{
    const bool changed = m_state.uAct != uint8_t(act);
    m_state.uAct = uint8_t(act);
    // The act's objectives exist before any state of them is restored.
    if (changed || force) GetMissionMgr().LoadAct(act);
    OnActChange(changed || force);
}

// Turns a level into an enemy level between 35 and 99. The level is multiplied by 1.15, 1 is added
// in two halves, the result is rounded down, and 35 is added. Level 10 gives 11.5 + 1 = 12.5, so
// 12 + 35 = 47. Level 56 gives 100 and is held at 99. A level above 99 writes 35 and returns
// false. The output pointer may be null.
bool CGame::GetEnemyLevel(int32_t level, int32_t* out)
{
    if (level > 99)
    {
        if (out) *out = 35;
        return false;
    }
    float v = std::floor((float(level) * 1.15f + 0.5f) + 0.5f) + 35.0f;
    int32_t result = int32_t(v);
    if (result > 99) result = 99;
    if (out) *out = result;
    return true;
}

void CGame::PushCheckpoint()
{
    // Two checkpoints fit. A further push is ignored without a sign to the caller, and the two
    // that are held stay as they are.
    if (m_iCheckpoints >= 2) return;
    // The script variables live in the script system, so they are copied into the state before the
    // state itself is copied. Otherwise the checkpoint would hold their older values.
    if (IsScriptSystemBuilt()) GetScriptSystem()->ExportGameVars(m_state.aiScriptVars);
    m_aCheckpoints[m_iCheckpoints] = m_state;
    m_uCheckpointInUse = uint8_t(m_uCheckpointInUse | (1u << m_iCheckpoints));
    ++m_iCheckpoints;
}

// Removes the newest checkpoint and, unless it is being discarded, makes it the live state first.
// Scripts then get their variables back from the restored state, in reverse of PushCheckpoint.
void CGame::PopCheckpoint(bool discard)
{
    if (m_iCheckpoints <= 0) return;
    SGameState& newest = m_aCheckpoints[m_iCheckpoints - 1];
    if (!discard)
    {
        // This flag is sticky across a restore: if it is set now or in the checkpoint, it is set
        // afterwards. It has to be read before the assignment below overwrites the live state.
        const bool b5 = GetSavedFlagB5() || SGameState::GetBit(newest.uFlagsB, SGameState::kB5);
        m_state = newest;
        // The counter follows the items that exist now, so no serial is handed out twice.
        NextItemSerial();
        SetSavedFlagB5(b5);
        if (IsScriptSystemBuilt()) GetScriptSystem()->ImportGameVars(m_state.aiScriptVars);
    }
    --m_iCheckpoints;
    // The count was lowered just above, so it is now the index of the slot that was freed. Going
    // from two checkpoints to one clears bit 1.
    m_uCheckpointInUse = uint8_t(m_uCheckpointInUse & ~(1u << m_iCheckpoints));
}

// Makes no comparison. It copies the team part of the live state into the newest checkpoint, so
// that a later restore keeps the team's present state while the rest goes back.
void CGame::CompareWithCheckpoint()
{
    if (m_iCheckpoints <= 0) return;
    m_aCheckpoints[m_iCheckpoints - 1].CopyTeamFrom(m_state);
}

// ---------------------------------------------------------------------------------------
// Player slots, heroes and objective categories

namespace
{
bool IsPlayer(int32_t player)
{
    return player >= 0 && player < CGame::kPlayers;
}
} // namespace

handle_str<0> CGame::GetPlayerCharacter(int32_t player) const
{
    return IsPlayer(player) ? m_ahPlayerChars[player] : handle_str<0>();
}

SCharacterRecord* CGame::GetPlayerCharacterRecord(int32_t player) const
{
    const handle_str<0> name = GetPlayerCharacter(player);
    return name.value() ? GetCharacters().GetRecordByName(name.c_str(), -1) : nullptr;
}

handle_str<0> CGame::GetPendingCharacter(int32_t player) const
{
    return IsPlayer(player) ? m_ahPendingChars[player] : handle_str<0>();
}

void CGame::SetPendingCharacter(int32_t player, handle_str<0> character)
{
    if (!IsPlayer(player)) return;
    // Character names are kept lower-case, so that a slot compares by handle.
    char lower[257];
    strcpy_Safe(lower, character.c_str(), int32_t(sizeof(lower)));
    StrLower(lower);
    m_ahPendingChars[player] = handle_str<0>(lower);
}

const char* CGame::GetPlayerDisplayName(int32_t player) const
{
    return IsPlayer(player) ? m_asPlayerNames[player].c_str() : "";
}

void CGame::SetPlayerName(int32_t player, const char* name)
{
    if (IsPlayer(player)) m_asPlayerNames[player].assign(name ? name : "");
}

// Compares the player's name, not the character's, without regard to case. A player number out of
// range counts as different, and a null text is taken as an empty one.
bool CGame::IsPlayerCharacterNot(int32_t player, const char* text) const
{
    return !IsPlayer(player) || strcasecmp(m_asPlayerNames[player].c_str(), text ? text : "") != 0;
}

void CGame::ClearPlayerNames()
{
    for (auto& name : m_asPlayerNames)
        name.assign("");
}

int32_t CGame::GetPlayerSlotIndex(int32_t player) const
{
    return IsPlayer(player) ? m_aiPlayerControllers[player] : -1;
}

bool CGame::GetPlayerSlotHuman(int32_t player) const
{
    return IsPlayer(player) && m_auPlayerHuman[player] != 0;
}

// Fills the next free place and returns false when all places are taken. Duplicates are not looked
// for, so the caller must add a handle once; a repeated one would also count twice in the time
// scale.
bool CGame::AddHero(uint32_t handle)
{
    if (m_iHeroCount >= kPlayers) return false;
    m_auHeroes[m_iHeroCount++] = handle;
    return true;
}

// Holds four categories. A fifth name, or a null one, is dropped without notice.
void CGame::AddObjectiveCategory(const char* name)
{
    if (m_iCategories >= 4 || !name) return;
    m_ahCategories[m_iCategories++] = handle_str<0>(name);
}

bool CGame::HasObjectiveCategory(const char* name) const
{
    if (!name) return false;
    for (int32_t i = 0; i < m_iCategories; ++i)
        if (strcasecmp(m_ahCategories[i].c_str(), name) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Lights

void CGame::SetPartyLightRadiusScale(float value, float duration)
{
    if (duration > 0.0f)
    {
        m_fScaleFadeDuration = duration;
        m_fScaleFadeStart = m_fGameTime;
        // The fade begins at the scale in use now, so a new fade that interrupts another goes on
        // from there without a jump. A fade from 1 to 3 over 2 seconds stands at 1.5 after half a
        // second.
        m_fScaleStart = m_fRadiusScale;
        m_fScaleTarget = value;
    }
    else
    {
        m_fRadiusScale = value;
        m_fScaleFadeDuration = m_fScaleFadeStart = m_fScaleTarget = m_fScaleStart = 0.0f;
    }
}

void CGame::SetPartyLightColor(float r, float g, float b, float duration)
{
    if (duration > 0.0f)
    {
        m_fPartyFadeDuration = duration;
        m_fPartyFadeStart = m_fGameTime;
        m_partyStart = m_partyColor;
        m_partyTarget = {r, g, b, 1.0f};
    }
    else
    {
        m_partyColor = {r, g, b, 1.0f};
        // A duration of zero tells UpdateLightFades that no fade is running. Without this line, an
        // older fade would overwrite the colour that was just set.
        m_fPartyFadeDuration = 0.0f;
    }
}

void CGame::SetAmbientLightColor(float r, float g, float b, float duration)
{
    if (duration > 0.0f)
    {
        m_fAmbientFadeDuration = duration;
        m_fAmbientFadeStart = m_fGameTime;
        // The fade starts from the colour the zone has now.
        float current[4];
        GetZoneExtension().GetAmbient(current);
        m_ambientStart = {current[0], current[1], current[2], current[3]};
        m_ambientTarget = {r, g, b, 1.0f};
    }
    else
    {
        m_fAmbientFadeDuration = 0.0f;
        m_ambientColor = {r, g, b, 1.0f};
        // A direct change has to be applied here, because UpdateAmbientFade returns early when no
        // fade is running.
        ApplyAmbientColor();
    }
}

// Moves the party light's colour and radius scale along their separate fades. At the end the
// target itself is stored rather than an interpolated value, so no rounding error stays behind.
// Update calls it just before the party light is updated, and only while the zone runs.
void CGame::UpdateLightFades()
{
    const float t = m_fGameTime;
    if (m_fPartyFadeDuration > 0.0f)
    {
        if (t >= m_fPartyFadeStart + m_fPartyFadeDuration)
        {
            m_partyColor = m_partyTarget;
            m_fPartyFadeDuration = 0.0f;
        }
        else
        {
            const float f = Clamp01((t - m_fPartyFadeStart) / m_fPartyFadeDuration);
            m_partyColor = {
                Lerp(m_partyStart.r, m_partyTarget.r, f), Lerp(m_partyStart.g, m_partyTarget.g, f),
                Lerp(m_partyStart.b, m_partyTarget.b, f), Lerp(m_partyStart.a, m_partyTarget.a, f)};
        }
    }
    if (m_fScaleFadeDuration > 0.0f)
    {
        if (t >= m_fScaleFadeStart + m_fScaleFadeDuration)
        {
            m_fRadiusScale = m_fScaleTarget;
            m_fScaleFadeDuration = 0.0f;
        }
        else
            m_fRadiusScale =
                Lerp(m_fScaleStart, m_fScaleTarget, Clamp01((t - m_fScaleFadeStart) / m_fScaleFadeDuration));
    }
}

// Unlike the party light's fades, this one also goes on while the zone is not running, since
// Update calls it outside that condition. Each step hands the new colour to the zone's scene.
void CGame::UpdateAmbientFade()
{
    if (!(m_fAmbientFadeDuration > 0.0f)) return;
    const float t = m_fGameTime;
    if (t >= m_fAmbientFadeStart + m_fAmbientFadeDuration)
    {
        m_ambientColor = m_ambientTarget;
        m_fAmbientFadeDuration = 0.0f;
        ApplyAmbientColor();
        return;
    }
    const float f = Clamp01((t - m_fAmbientFadeStart) / m_fAmbientFadeDuration);
    m_ambientColor = {
        Lerp(m_ambientStart.r, m_ambientTarget.r, f), Lerp(m_ambientStart.g, m_ambientTarget.g, f),
        Lerp(m_ambientStart.b, m_ambientTarget.b, f), Lerp(m_ambientStart.a, m_ambientTarget.a, f)};
    ApplyAmbientColor();
}

void CGame::ApplyAmbientColor()
{
    const float color[4] = {m_ambientColor.r, m_ambientColor.g, m_ambientColor.b, m_ambientColor.a};
    GetZoneExtension().SetSceneAmbient(color);
}

// ---------------------------------------------------------------------------------------
// The game frame

void CGame::ResetCameraTracking()
{
    // A position this far away makes the next distance test in Update count as a move, whatever
    // the camera does. Its square is too large for a float and becomes infinite, which still
    // compares as greater than the limit.
    m_vLastCamera[0] = 1e30f;
    m_vLastCamera[1] = m_vLastCamera[2] = 0.0f;
}

// Sets the ground decals of the actors: place and facing, player colour, health and the hint for
// unspent points. It rebuilds the flags from nothing on each call, so an actor that is hidden or
// dead ends up without a ring. In HUD mode all decal flags are reset instead.
void CGame::UpdateSelectionRings()
{
    IEntityFactory* type = FindRegisteredFactory("actor");
    CStaticQuery* query = type ? CreateQueryOfType(type, 0) : nullptr;
    if (!query) return;
    CSortOrder sort;
    CStaticOrder* actors = CreateOrder(*query, sort);
    if (!actors)
    {
        // The query is released on each way out once it exists, and the order made from it is
        // released before it.
        ReleaseQuery(query);
        return;
    }
    CShadowMgr& shadows = GetShadowMgr();
    bool taken[kPlayers] = {};
    // A first pass marks the slots that human players hold before the second pass hands out slots,
    // so the result does not depend on the order of the actors.
    for (int32_t i = 0; i < actors->GetCount(); ++i)
        if (CActor* actor = AsActor(actors->GetEntity(i)))
        {
            const int32_t p = actor->GetPlayerIndex();
            if (!actor->IsAiControlled() && p >= 0 && p < kPlayers) taken[p] = true;
        }
    if (m_uRuntime0 & kRt0HudMode)
        shadows.ResetAllDecalFlags();
    else
        for (int32_t i = 0; i < actors->GetCount(); ++i)
        {
            CActor* actor = AsActor(actors->GetEntity(i));
            if (!actor) continue;
            const uint32_t decal = actor->GetDecal();
            // An actor has a ring if it belongs to a player slot, or if it is on the heroes' side
            // with a player index of exactly -1 while the zone is not combat locked.
            const bool ringed =
                actor->GetPlayerIndex() >= 0 ||
                (!GetMap().IsZoneCombatLocked() && actor->IsHeroSideTeam() && actor->GetPlayerIndex() == -1);
            if (!ringed)
            {
                shadows.ClearDecalFlags2(decal, CShadowMgr::kHeroUpdateMask);
                continue;
            }
            SVec3 facing;
            CActor::GetFacingVector(actor, facing);
            shadows.SetDecalAxesA(decal, actor->GetOrigin(), facing, actor->GetScale());
            // Last frame's flags go before the tests below. An actor that leaves the loop early,
            // because its model is hidden or it is dead, is thus left with no ring.
            shadows.ClearDecalFlags2(decal, CShadowMgr::kHeroUpdateMask);
            if (actor->TestState(CActor::kSModelHidden) || IsStateFlag3() || GetSavedFlagB0()) continue;
            uint32_t colour = 0;
            const int32_t p = actor->GetPlayerIndex();
            if (actor->IsAiControlled())
            {
                for (int32_t slot = 0; slot < kPlayers && !colour; ++slot)
                    if (!taken[slot])
                    {
                        taken[slot] = true;
                        colour = CShadowMgr::kPlayerRing1;
                    }
            }
            else if (p >= 0 && p < kPlayers)
            {
                taken[p] = true;
                // The ring colours are neighbouring bits, so player 2 has the first ring's bit
                // shifted left by two.
                colour = CShadowMgr::kPlayerRing1 << p;
            }
            const bool living = actor->IsAlive() || actor->GetHealth() > 0.0f;
            if (!living) continue;
            shadows.SetDecalFlags(decal, CShadowMgr::kWarningPulse);
            // The decal gets the share of health left: 30 of 120 gives 0.25. A maximum of zero is
            // skipped, as it would divide by zero.
            if (actor->GetMaxHealth() > 0.0f)
                shadows.SetDecalValue(decal, actor->GetHealth() / actor->GetMaxHealth());
            const SCharacterRecord* record = actor->GetStatRecord();
            if (p >= 0 && record && record->CanSpendPoints())
                shadows.SetDecalFlags(decal, CShadowMgr::kPointsHint);
            if (!actor->IsAiControlled()) shadows.SetDecalFlags(decal, colour);
        }
    ReleaseOrder(actors);
    ReleaseQuery(query);
}

void CGame::RunMissionScript(const char* name)
{
    // The name comes from the saved game: only a plain name inside the scripts folder runs.
    if (!IsPlainScriptName(name)) return;
    m_sLastRunScript.assign(name);
    GetPythonGameInterface().RunScript(name, false);
}

void CGame::UpdateRecallCountdown()
{
    // The message appears on the one frame in which the countdown passes from above 0 to 0. On
    // later frames the old value is already 0, and the countdown simply stays there.
    const float old = m_state.fRecallCountdown;
    float remaining = old - m_fFrameTime;
    if (remaining <= 0.0f)
    {
        remaining = 0.0f;
        static int32_t s_iRecallText = 0;
        static const float kGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        if (old > 0.0f)
            s_iRecallText = GetHud().SetMessage(s_iRecallText, GetStrings().Get(1182), 3.0f, kGrey, 0);
    }
    m_state.fRecallCountdown = remaining;
}

// Counts the mission time down and plays a sound at each full minute, then at each full second of
// the last minute. From 120.01 to 119.99 the whole minutes drop from 2 to 1 and the minute sound
// plays. From 10.01 to 9.99 both are in the last minute and the second sound plays.
void CGame::UpdateMissionTimer()
{
    if (!IsMissionTimerRunning()) return;
    const float old = m_state.fTimerRemaining;
    const float remaining = old - m_fFrameTime;
    const int32_t mOld = int32_t(old / 60.0f);
    const int32_t mNew = int32_t(remaining / 60.0f);
    ISoundSystem* sound = GetSoundSystem();
    if (mOld == 0 && mNew == 0)
    {
        if (std::floor(std::fmod(remaining, 60.0f)) < std::floor(std::fmod(old, 60.0f)) &&
            m_iSecondsSound != -1 && sound)
            sound->PlaySfx2D(m_iSecondsSound);
    }
    else if (mNew < mOld && m_iMinutesSound != -1 && sound)
        sound->PlaySfx2D(m_iMinutesSound);
    // Needs the old time above 0 and the new one at or below it, so the script runs on the
    // crossing frame and not again on later frames with a time below zero.
    if (old > 0.0f && remaining <= 0.0f && m_state.acMissionScript[0])
        RunMissionScript(m_state.acMissionScript);
    m_state.fTimerRemaining = remaining;
}

void CGame::Update()
{
    CClock& clock = GetClock();
    // Time is settled first, and the rest of the frame uses that one game time. Game time goes on
    // while no zone is loaded or the players are not ready; the steps after those two returns do
    // not.
    ++m_uUpdates;

    // 1. Frame time from the clock's lap; no frame advances game time by more than 0.1 s.
    float frame = clock.GetLapSeconds();
    // The excess is moved into the clock's pause and the lap is read again. A frame of 0.35 s puts
    // 0.25 s into the pause and goes on with about 0.1 s, so a long stall does not make timers and
    // movement leap.
    if (frame > kMaxFrameTime)
    {
        AddPause(frame - kMaxFrameTime);
        frame = clock.GetLapSeconds();
    }
    if (!(frame > 0.0f)) frame = kMinFrameTime;
    m_fFrameTime = frame;

    // 2, 3. Slow motion and the time scale.
    UpdateSlowMotion();
    const float scale = GetEffectiveTimeScale();
    if (scale != 1.0f)
    {
        // Slow motion is also done through the pause: at scale 0.5, a frame of 0.02 s adds 0.01 s
        // of pause and leaves about 0.01 s. Systems that read the game clock are slowed without
        // knowing of the scale.
        AddPause((1.0f - scale) * m_fFrameTime);
        frame = clock.GetLapSeconds();
        m_fFrameTime = frame > 0.0f ? frame : kMinFrameTime;
    }

    // 4, 5. Game time; the zone playfield takes part in rendering.
    m_fGameTime = clock.MarkLap();
    if (IPlayfield* playfield = GetMainPlayfield(); playfield && !playfield->IsEnabled()) playfield->Enable();

    // 6, 7. Nothing more until a zone has been loaded and the players are ready.
    if (!IsZoneLoaded()) return;
    Trace("CMultiplayer::UpdatePlayers");
    if (!GetMultiplayer().UpdatePlayers()) return;

    // 8. The zone systems, only while the zone runs.
    if (m_pMap->IsZoneActive())
    {
        Trace("CScheduler::Update");
        if (CScheduler* scheduler = GetScheduler()) scheduler->Update(m_fGameTime);
        Trace("CPythonGameInterface::Update");
        GetPythonGameInterface().Update(m_fGameTime);
        Trace("CPathGrid::Update");
        GetPathGrid().Update(false);
        Trace("PartyLight");
        UpdateLightFades();
        UpdatePartyLight();
    }
    UpdateSelectionRings();
    Trace("AmbientLightFade");
    UpdateAmbientFade();
    Trace("CSimulator::Update");
    GetSimulator().Update();
    Trace("CCombatSystem::BeginFrame");
    GetCombatSystem().BeginFrame();
    Trace("CharacterTimers");
    UpdateCharacterTimers();
    Trace("CGame::UpdateHintMarkers");
    UpdateHintMarkers();

    // 14. Auto-spend countdown.
    Trace("AutoSpend");
    if (m_state.fAutoSpend > 0.0f)
    {
        // On the frame that ends the countdown, the loop below visits the heroes; on earlier
        // frames its count is 0. The stored value is then held at 0, so the next frame skips this
        // whole step.
        float remaining = m_state.fAutoSpend - m_fFrameTime;
        // The countdown's end spends for every hero in spending mode 1 that may spend.
        uint32_t heroes[kPlayers] = {};
        for (int32_t i = 0, n = remaining <= 0.0f ? GetHeroes(heroes, -1) : 0; i < n; ++i)
        {
            SCharacterRecord* record = GetCharacterRecordOf(GetActor(heroes[i]));
            if (record && record->m_pStats && record->CanSpendPoints() &&
                record->m_pStats->GetAutoSpendMode() == 1)
                ::GetAutoSpend().SpendAll(record);
        }
        SetAutoSpend(remaining < 0.0f ? 0.0f : remaining);
    }
    AddTimeUnderAttack(m_fFrameTime);
    if (IPlayfield* main = GetMainPlayfield()) main->SelectView(0);
    GetConversationSystem().Update(GetGameTime());
    GetEffectiveTimeScale();
    if (IFxManager* fx = GetFxManager())
    {
        SVec3 forward, right, up;
        GetCamera().GetAxes(forward, right, up);
        const SVec3* eye = GetCamera().GetEye();
        fx->Update(GetGameTime(), m_fFrameTime, eye ? *eye : SVec3{0.0f, 0.0f, 0.0f},
                   {forward.x, forward.y, 0.0f}, 0);
    }
    // The buttons and the camera input run before the camera is handed to the playfield, and the
    // view matrix is read after that. The smart entities, visibility and the listener thus work
    // with this frame's camera.
    Trace("PlayerButtons");
    RunPlayerButtons();
    Trace("CameraInput");
    RunCameraInput(g_cameraInput);
    Trace("PlayfieldCamera");
    HandCameraToPlayfield();

    // 20. Smart entities, told whether the camera moved more than 100 units.
    Trace("CSmartEntMgr::Update");
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    const float eye[3] = {view.m[3][0], view.m[3][1], view.m[3][2]};
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i)
        d2 += (eye[i] - m_vLastCamera[i]) * (eye[i] - m_vLastCamera[i]);
    // The squared distance is compared with 100 * 100, which saves the square root.
    const bool moved = d2 > 10000.0f;
    if (CSmartEntMgr* smart = GetSmartEntMgr()) smart->Update(moved, view);
    for (int i = 0; i < 3; ++i)
        m_vLastCamera[i] = eye[i];
    Trace("CEntityVisibility::Update");
    GetEntityVisibility()->Update(view);

    Trace("RecallCountdown");
    UpdateRecallCountdown();
    Trace("MissionTimer");
    UpdateMissionTimer();
    // The sound listener: 180 units behind the look-at point, facing it from the view.
    if (const SVec3* lookAt = GetCamera().GetLookAt())
    {
        SVec3 dir = {lookAt->x - view.m[3][0], lookAt->y - view.m[3][1], lookAt->z - view.m[3][2]};
        // If the view sits exactly on the look-at point, the length is 0 and the direction stays
        // zero. The listener is then placed at the look-at point itself.
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (length > 0.0f) dir = {dir.x / length, dir.y / length, dir.z / length};
        const SVec3 listener = {lookAt->x - 180.0f * dir.x, lookAt->y - 180.0f * dir.y,
                                lookAt->z - 180.0f * dir.z};
        // A camera position that is infinite or not a number is kept from the sound system, and
        // the listener stays where the last good frame put it.
        if (std::isfinite(listener.x) && std::isfinite(listener.y) && std::isfinite(listener.z) &&
            std::isfinite(dir.x) && std::isfinite(dir.y) && std::isfinite(dir.z))
            GetSoundSystem()->SetListener(listener, dir);
    }
    Trace("CGameSound::Update");
    GetGameSound().Update();
    Trace("ScreenFades");
    UpdateScreenFades();
    Trace("ButtonCombo");
    UpdateButtonCombo();
    Trace("CoopRecovery");
    UpdateCoopRecovery();
    if (IPlayfield* main = GetMainPlayfield()) main->SetTime(m_fGameTime);
}

// The game object is built on the first call. Its constructor must therefore not come back here,
// directly or through something it calls, because the static would still be under construction.
CGame& GetGameObject()
{
    static CGame s_game;
    return s_game;
}

// ---------------------------------------------------------------------------------------
// Saving and loading

namespace
{
constexpr uint16_t kTextDifficultyEasy = 2151;
constexpr uint16_t kTextDifficultyNormal = 2152;
constexpr uint16_t kTextDifficultyHard = 2153;

// What a checked stream holds, pointing into its buffer, before any of it is applied.
struct SReadBlocks
{
    SGameState m_state;
    SSideMissionStack m_missions;
    uint8_t m_auReview[CReviewPaths::kSaveBlockSize];
    SZoneSections m_sections;
    // These views belong to the stream, so its buffer must stay unchanged until ReadSaveGame has
    // used them. A team-only read stops before the options, script variables and extraction
    // points, and leaves whatever these three pointers held before. Only the inventory view may be
    // used in that mode.
    const uint8_t* m_pOptions = nullptr;
    const uint8_t* m_pScriptVariables = nullptr;
    const uint8_t* m_pInventory = nullptr;
    bool m_bExtendedFormat = false;
    const uint8_t* m_pExtraction = nullptr;
};

// A text field that holds no zero byte (a full text runs into its guard byte) is ended at
// its last byte, so that no text of a save runs on into the next field.
void Terminate(char* field, size_t size)
{
    // A 64-byte field without a zero loses its last character to the terminator; a field that
    // already has one is left as it is.
    if (!std::memchr(field, 0, size)) field[size - 1] = 0;
}

void TerminateTexts(SGameState& state)
{
    state.TerminateTeamTexts();
    Terminate(state.acMissionScript, sizeof(state.acMissionScript));
    Terminate(state.acReturnZone, sizeof(state.acReturnZone));
}

// Reads the blocks in their order and checks every marker, size and count. The
// simulator's block, after the review paths, is checked into the simulator's scratch and
// applied with the rest. The script variables' block follows the options,
// and the extraction points' block follows it. The inventory block is taken as it stands:
// the inventory itself refuses one that does not fit its item file, and the rest of the
// save still loads.
bool ReadBlocks(CSaveGameStream& stream, bool teamOnly, SReadBlocks& out)
{
    // Drops what an earlier read may have left in the simulator's scratch, so that
    // ApplyCheckedSave cannot apply a block from another stream.
    GetSimulator().DiscardCheckedSave();
    // The start marker's text is the description: only its form is checked. The save
    // system marks a file's first save "[SAVEGAMEPRMPT: " once the player has seen the
    // update question for it; that save has the standard format.
    if (!stream.ExpectMarkerPrefix("[SAVEGAME")) return false;
    const char* start = stream.GetMarker();
    if (std::memcmp(start, "[SAVEGAMESTART: ", 16) != 0 && std::memcmp(start, "[SAVEGAMESTDLC: ", 16) != 0 &&
        std::memcmp(start, "[SAVEGAMEPRMPT: ", 16) != 0)
        return false;
    // A start marker of a save with added characters marks the extended format.
    out.m_bExtendedFormat = std::memcmp(start, "[SAVEGAMESTDLC: ", 16) == 0;
    // The stream has to know the format before the blocks after the marker are read.
    stream.SetExtendedFormat(out.m_bExtendedFormat);
    out.m_pInventory = stream.ReadView(SInventorySaveBlock::kBytes);
    if (!out.m_pInventory) return false;
    // The characters block is checked into the roster's scratch; it is committed only
    // when the whole stream has checked.
    if (!GetCharacters().CheckSaveBlock(stream)) return false;
    if (!stream.ReadBytes(&out.m_state, int32_t(sizeof(SGameState)))) return false;
    TerminateTexts(out.m_state);
    // Difficulties run from 0 to 2. A higher value refuses the whole save before it can reach the
    // live state.
    if (out.m_state.uDifficulty > 2) return false;
    // A carry-over needs no more than the inventory, the characters and the team part of the
    // state. The blocks behind them are neither read nor checked, so nothing may use them in that
    // mode.
    if (teamOnly) return true;
    if (!stream.ReadBytes(&out.m_missions, int32_t(sizeof(out.m_missions))) ||
        !out.m_missions.CheckAndSanitise())
        return false;
    if (!stream.ReadBytes(out.m_auReview, int32_t(sizeof(out.m_auReview)))) return false;
    if (!GetSimulator().CheckSaveBlock(stream)) return false;
    if (!ZoneSections::Read(stream, out.m_sections)) return false;
    out.m_pOptions = stream.ReadView(SOptionsRecord::kSize);
    out.m_pScriptVariables = stream.ReadView(CScriptSystem::kVarBlockBytes);
    if (!out.m_pScriptVariables) return false;
    out.m_pExtraction = stream.ReadView(CExtractionPointSystem::kSaveBlockBytes);
    if (!out.m_pExtraction) return false;
    if (!stream.ExpectMarkerPrefix("[SAVEGAMEEND: ")) return false;
    return !stream.HasFailed();
}

// A slot whose character the options hold locked takes the last unlocked hero of the
// roster that no slot plays, while the locked character's record is not stored dead.
void ReplaceLockedCharacters(CGame& game, bool networkMenu)
{
    CCharacters& roster = GetCharacters();
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
    {
        const handle_str<0> character = game.GetPlayerCharacter(slot);
        if (character.empty()) continue;
        const int16_t index = roster.FindCharacter(character.c_str(), -1);
        if (GetOptions().IsCharacterUnlocked(index, networkMenu)) continue;
        const SCharacterRecord* locked = roster.GetRecord(index);
        // The loop does not stop at the first hero that fits. Each later one replaces it in the
        // slot, which is why the last one remains.
        for (int32_t h = 0; h < roster.GetHeroCount(); ++h)
        {
            if (locked && locked->m_pStats && locked->m_pStats->IsStoredDead()) break;
            const int16_t member = roster.GetHero(h);
            const handle_str<0> name = *roster.GetEntryName(member);
            if (game.FindPlayerByName(name.c_str()) != -1 ||
                !GetOptions().IsCharacterUnlocked(member, networkMenu))
                continue;
            game.ChangeActivatingHero(slot, name);
        }
    }
}
} // namespace

bool CGame::WriteSaveGame(CSaveGameStream& stream)
{
    // The other players see this machine saving (95) until the state is written (96).
    CNetPlayManager& session = GetNetPlayManager();
    if (session.IsSessionActive())
    {
        CNetMessage saving;
        saving.m_uId = CNetPlayManager::kMsgSaving;
        saving.m_uReliable = 1;
        session.SendToPlayers(saving, -1, false, 2, false);
        CNetMessage saved = saving;
        saved.m_uId = CNetPlayManager::kMsgSaved;
        session.SendToPlayers(saved, -1, false, 0, false);
    }
    SGameState::SetBit(m_state.uFlagsC, SGameState::kC0CheatsUsed, GetGameCheats().WereCheatsUsed());
    const float now = GetClock().GetSeconds(true);
    // Adds the time since the mark and then moves the mark to now, so a second save soon after
    // does not count the same seconds twice.
    m_state.fPlayTime += now - m_fPlayTimeMark;
    m_fPlayTimeMark = now;

    const int32_t seconds = int32_t(m_state.fPlayTime);
    const int32_t hours = seconds / 3600;
    // These are the minutes beyond the full hours. For 7384 seconds there are 2 hours and 123 -
    // 120 = 3 minutes, and the description starts with "02:03".
    const int32_t minutes = seconds / 60 - 60 * hours;
    const uint16_t difficultyText = m_state.uDifficulty == 0   ? kTextDifficultyEasy
                                    : m_state.uDifficulty == 2 ? kTextDifficultyHard
                                                               : kTextDifficultyNormal;
    const char* difficulty = GetStrings().Get(difficultyText);
    const char* zone = m_pMap ? m_pMap->GetZoneDisplayName() : "";
    char description[256];
    FormatToStringBuffer(description, int32_t(sizeof(description)), "%02d:%02d - %s%s (%s)", hours, minutes,
                         zone ? zone : "", "", difficulty ? difficulty : "");
    stream.m_sDescription.assign(description);
    // Points into the stream's own description, which must not change before the end marker is
    // written. Start and end marker carry the same text.
    const char* text = stream.m_sDescription.c_str();
    UpdatePartyRecords(false, false);

    // A roster of more than 27 heroes marks the save as one with added characters.
    if (GetCharacters().GetHeroCount() > 27)
        stream.WriteMarker("[SAVEGAMESTDLC: %s]", text);
    else
        stream.WriteMarker("[SAVEGAMESTART: %s]", text);
    // ReadBlocks takes the blocks in exactly this order and by fixed sizes. A block that is added,
    // moved or resized here has to change there too, or older and newer saves no longer read.
    GetInventorySystem().SaveState(stream);
    GetCharacters().WriteSaveBlock(stream);
    stream.WriteBytes(&m_state, int32_t(sizeof(SGameState)));
    stream.WriteBytes(&GetMissionMgr().GetSaveBlock(), int32_t(sizeof(SSideMissionStack)));

    uint8_t review[CReviewPaths::kSaveBlockSize] = {};
    // The buffer starts as zeros and is written at full size even if the owner reports failure, so
    // the blocks after it keep their places.
    bool owners = GetReviewPaths().WriteSaveBlock(review, uint32_t(sizeof(review)));
    stream.WriteBytes(review, int32_t(sizeof(review)));
    GetSimulator().WriteSave(stream);

    // The map sections: pool 1, the zone records, the mission state. The running game's
    // store first remembers the current zone.
    if (m_pMap && m_pZoneStore == &GetZoneStore())
        m_pMap->SaveZoneSections(stream);
    else
        ZoneSections::Write(stream, m_pZoneStore);

    uint8_t options[SOptionsRecord::kSize];
    // The results are gathered with &= so that each owner is still called after an earlier
    // failure. Joining the calls with && would skip the later ones and leave their blocks out of
    // the stream.
    owners &= GetOptions().WriteSaveBlock(options, int32_t(sizeof(options)));
    stream.WriteBytes(options, int32_t(sizeof(options)));
    owners &= GetPythonGameInterface().WriteVariables(stream);
    owners &= GetExtractionPointSystem().WriteSaveBlock(stream);

    stream.WriteMarker("[SAVEGAMEEND: %s]", text);
    // A block its owner could not give, or one the stream dropped, fails the save.
    return owners && !stream.HasFailed();
}

bool CGame::ReadSaveGame(CSaveGameStream& stream, int32_t mode, bool fromNetwork)
{
    // Nothing changes until the whole stream has checked.
    static SReadBlocks s_blocks;
    // The static block is shared by all calls, so this function must not be entered again while a
    // read is still under way.
    if (!ReadBlocks(stream, mode == 1, s_blocks))
    {
        ReportError("CGame::ReadSaveGame(): the save stream is damaged or short; not loaded\n");
        return false;
    }
    // The saved strings and every zone record are checked against a scratch store.
    if (mode != 1 && !ZoneSections::Check(s_blocks.m_sections))
    {
        ReportError(
            "CGame::ReadSaveGame(): the saved zone strings or zone records do not check; not loaded\n");
        return false;
    }

    if (mode == 1 || mode == 2 || mode == 3)
    {
        // Modes 1 to 3 tear down the running zone and empty the inventory, without the full reset
        // that other modes get. Either way the old items are gone before the saved inventory is
        // put in.
        EndSession(true, true);
        m_iItemSerial = 1;
        GetInventorySystem().ResetForNewGame();
    }
    else
    {
        // ResetGameState clears co-op mode, so the setting is read before the reset and put back
        // after it. A save from the network does not put it back.
        const bool coop = IsRuntimeFlag11();
        if (this == &GetGameObject())
            GetCommand().Execute("resetgame");
        else
            ResetGameState();
        if (!fromNetwork) SetCoopMode(coop);
    }
    // With a single active player, co-op mode and its timers are dropped even if they were just
    // put back. A network load skips this.
    if (GetMultiplayer().GetActivePlayerCount() == 1 && !fromNetwork)
    {
        m_fCoopStart = 0.0f;
        m_fCoopRecovery = 0.0f;
        m_uRuntime1 = uint8_t(m_uRuntime1 & ~kRt1Coop);
    }
    if (mode != 1)
    {
        m_fPlayTimeMark = GetClock().GetSeconds(true);
        GetCharacters().UpdateRecordOwners();
        // A saved game ends a running course.
        if (GetSimulator().IsCourseActive())
        {
            GetSimulator().EndCourse();
            GetSimulator().SetRestarting(false);
        }
    }
    // The inventory comes back first; the heroes' progress and worn items travel in every
    // mode, the carry-over too.
    CInventorySystem& inventory = GetInventorySystem();
    // The raw block is copied into the inventory's own buffer first, and RestoreSaveBlock then
    // builds the items from it. The argument is true for the standard format and false for the
    // extended one.
    std::memcpy(inventory.GetSaveBlock().m_au, s_blocks.m_pInventory, SInventorySaveBlock::kBytes);
    inventory.RestoreSaveBlock(!s_blocks.m_bExtendedFormat);
    GetCharacters().CommitSaveBlock();

    if (mode == 1)
    {
        // Carry-over: the team part only, then the campaign starts anew.
        // The campaign's items go; the equipped ones travel with their heroes.
        inventory.RemoveItemsOfOwner(0, false);
        inventory.RemoveItemsOfOwner(10, false);
        inventory.RemoveItemsOfOwner(11, false);
        inventory.ClearWorldItems(true);
        // Only the team part of the saved state is taken, and the rest keeps the live values. The
        // function returns below without the mission, zone, option and script blocks, which were
        // not read in this mode.
        m_state.CopyTeamFrom(s_blocks.m_state);
        SetSavedFlagC1(1);
        GetCommand().Queue("runscript startFirstMission()");
        NextItemSerial();
        return true;
    }

    m_state = s_blocks.m_state;
    // The state was just overwritten, so force is needed to load the act's objectives. They must
    // exist before RestoreObjectiveStates sets their progress further down.
    SetCurrentAct(m_state.uAct, true);
    GetMissionMgr().GetSaveBlock() = s_blocks.m_missions;
    GetReviewPaths().ReadSaveBlock(s_blocks.m_auReview, uint32_t(sizeof(s_blocks.m_auReview)));
    GetSimulator().ApplyCheckedSave();
    // The running game's zone store is loaded through the map, and another store is filled
    // directly. WriteSaveGame makes the same distinction when saving.
    if (m_pMap && m_pZoneStore == &GetZoneStore())
        m_pMap->LoadZoneSections(s_blocks.m_sections, mode);
    else
        ZoneSections::Commit(s_blocks.m_sections, m_pZoneStore);
    // The objective progress travels in the mission state.
    GetMissionMgr().RestoreObjectiveStates(s_blocks.m_sections.m_missionState);
    GetOptions().ReadSaveBlock(s_blocks.m_pOptions, SOptionsRecord::kSize, mode);
    // The script variables are read through a stream of their own over exactly their block, so
    // their reader starts at its beginning and has only that block's bytes. The extraction points
    // below work the same way.
    CSaveGameStream variables;
    variables.BeginRead(s_blocks.m_pScriptVariables, CScriptSystem::kVarBlockBytes);
    GetPythonGameInterface().ReadVariables(variables);
    CSaveGameStream extraction;
    extraction.BeginRead(s_blocks.m_pExtraction, CExtractionPointSystem::kSaveBlockBytes);
    GetExtractionPointSystem().ReadSaveBlock(extraction);
    if (mode == 3)
    {
        SetSavedFlagA3(0);
        SetStateFlag0(true);
        GetSimulator().EndCourse();
    }
    // Comes after the inventory has been restored, so the counter starts above the serials that
    // came with the save.
    NextItemSerial();
    ReplaceLockedCharacters(*this, GetNetPlayManager().HasState(4));
    // The reset cleared the cheats-used mark, or the running game may have set it, so the value in
    // the save now decides it.
    GetGameCheats().SetCheatsUsed(SGameState::GetBit(m_state.uFlagsC, SGameState::kC0CheatsUsed));
    return true;
}

bool CGame::ReadNetworkSaveGame(CSaveGameStream& stream, int32_t mode, uint64_t sender, uint64_t host)
{
    // Only the session's host hands out the game to load.
    if (host == 0 || sender != host)
    {
        ReportError(
            "CGame::ReadNetworkSaveGame(): a save stream from a player other than the host; refused\n");
        return false;
    }
    return ReadSaveGame(stream, mode, true);
}
