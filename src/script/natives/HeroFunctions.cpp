// Script functions of heroes and the roster: questions about actors and entities, item
// spawns, random numbers, automatic spending, experience, reputation and collectible
// rewards, unlocking characters, difficulty and the start of a new campaign, reviving the
// team, team prefabs, model segments, and direct damage, removal and use of entities.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorTeam.h"
#include "characters/AutoSpend.h"
#include "characters/CharInfoSystem.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/items/InventorySystem.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "combat/AttackInfo.h"
#include "combat/CombatSystem.h"
#include "core/Command.h"
#include "core/HandleStr.h"
#include "core/Random.h"
#include "core/Report.h"
#include "core/SafeFormat.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "entities/ActionEntity.h"
#include "entities/EntityFactory.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "entities/kinds/HoldEnt.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/save/SaveLoad.h"
#include "game/session/GameObject.h"
#include "ui/menus/team/MenuTeam.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/session/NetLobbyMgr.h"
#include "online/NetMenuManager.h"
#include "online/net/NetManager.h"
#include "online/session/NetPlayManager.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "script/ScriptSystem.h"
#include "script/natives/HeroFunctions.h"
#include "script/natives/NativeTables.h"
#include "ui/hud/Hud.h"
#include "ui/menus/PopupDialog.h"
#include "game/review/ReviewPaths.h"
#include "simulator/Simulator.h"

namespace
{
constexpr uint16_t kTextDataDiscs = 170;
constexpr uint16_t kTextCharacterJoins = 3650;
constexpr uint16_t kTextStatsChoice = 2154;
constexpr uint16_t kTextDefaultStats = 2155;
constexpr uint16_t kTextSavedStats = 2156;
constexpr int32_t kDataDiscSet = 4;
constexpr int32_t kFigureSet = 5;
// The action figure message is also handed to AppendText512, so this size and that function have
// to be changed together.
constexpr int32_t kMessageSize = 512;
// Queued by setDifficultyLevel and useDefaultStats instead of calling StartFirstMission directly.
// The command comes back through the startFirstMission row of kRows.
constexpr const char* kStartFirstMission = "runscript startFirstMission()";

// Turns a script argument into an entity in two steps, text to handle and handle to pointer.
// Handle 0 means nothing was found. Callers must expect null.
CEntity* EntityArg(const SScriptArgs* args, int32_t index)
{
    const uint32_t handle = FindScriptEntity(GetScriptArgText(args, index));
    return handle ? GetEntity(handle) : nullptr;
}

// The result is null for an entity that is not an actor as well as for a name that finds nothing,
// so callers that must tell the two apart use EntityArg first, as awardAchievement does.
CActor* ActorArg(const SScriptArgs* args, int32_t index)
{
    return AsActor(EntityArg(args, index));
}

// The heroes of all players.
int32_t AllHeroes(uint32_t (&heroes)[CGame::kPlayers])
{
    // The result is the number of handles filled in. Callers read only that many slots and still
    // check each handle, since GetActor can give null.
    return GetGameObject().GetHeroes(heroes, -1);
}

const char* Text(uint16_t id)
{
    // A missing string becomes an empty one, so the formatting calls and popups get a valid
    // pointer in every case.
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// A popup of layer 0 that stays until dismissed.
void ShowRewardPopup(const char* message)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(0);
    popup.ShowTimed(message, -1.0f, 0, true);
}

// Hero entries of the character table: those whose entry flag 6 is set.
template <class F> void ForEachHeroStats(F&& visit)
{
    // The table is walked by index, and entries without a record or without stats are passed over,
    // so the visitor gets a valid reference and needs no null test of its own.
    ICharacters& characters = GetCharacters();
    for (int32_t i = 0; i < characters.GetCharacterCount(); ++i)
    {
        if (!characters.GetEntryFlag6(int16_t(i))) continue;
        SCharacterRecord* record = characters.GetRecord(int16_t(i));
        if (record && record->m_pStats) visit(*record->m_pStats);
    }
}

// ---- Queries and small operations ----

CVariable* GetHeldHeroFn(SScriptArgs* args)
{
    // The result is 0 both when the argument is not a hold entity and when nobody holds it. The
    // class test has to come before the static_cast, which checks nothing itself.
    CEntity* entity = EntityArg(args, 0);
    uint32_t holder = 0;
    if (entity && IsEntityOfClass(entity, CHoldEntity::s_factory))
        holder = static_cast<CHoldEntity*>(entity)->GetHolder();
    return GetScriptSystem()->MakeInt(int32_t(holder));
}

CVariable* GetDistanceFn(SScriptArgs* args)
{
    const CEntity* a = EntityArg(args, 0);
    const CEntity* b = EntityArg(args, 1);
    // A real distance cannot be negative, so -1 tells the script that one of the two entities was
    // not found. Origins (0,0,0) and (3,4,0) give 5.
    float distance = -1.0f;
    if (a && b)
    {
        const SVec3& p = a->GetOrigin();
        const SVec3& q = b->GetOrigin();
        const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return GetScriptSystem()->MakeFloat(distance);
}

// Collects the spawners inside a sphere, orders them by distance from the entity and returns the
// handle of the first usable one. The result is 0 when the entity, the factory or a usable spawner
// is missing.
CVariable* GetNearestMonsterSpawnerFn(SScriptArgs* args)
{
    CScriptSystem* system = GetScriptSystem();
    const CEntity* entity = EntityArg(args, 0);
    IEntityFactory* spawners = FindRegisteredFactory("monsterspawnerent");
    if (!entity || !spawners) return system->MakeInt(0);
    float radius = GetScriptArgFloat(args, 1);
    // No radius searches the whole zone.
    if (radius == 0.0f) radius = 100000000.0f;
    // A copy of the origin, used both for the sphere filter and for the sort, so both work from
    // the same point.
    const SVec3 origin = entity->GetOrigin();
    CStaticQuery* query = CreateQueryOfType(spawners, 0);
    if (!query) return system->MakeInt(0);
    query->FilterSphere(origin, radius, 0, false);
    CSortByCenterDistance order({origin.x, origin.y, 0.0f}, 3u);
    CStaticOrder* results = CreateOrder(*query, order);
    uint32_t found = 0;
    // The loop ends at the first match, which is why the sorted order matters. A null result list
    // skips the loop and leaves found at 0.
    for (int32_t i = 0; results && i < results->GetCount() && !found; ++i)
    {
        CEntity* spawner = results->GetEntity(i);
        if (!spawner) continue;
        // Readiness is asked only of action entities. A spawner of another class counts as usable
        // at once.
        if (!IsEntityOfClass(spawner, CActionEntity::s_factory) ||
            static_cast<CActionEntity*>(spawner)->IsReadyToAct(0.0f))
            found = spawner->GetHandle();
    }
    // The order was built from the query, so it is released first. Both releases are reached on
    // each path after the query exists, because the loop has no early return.
    if (results) ReleaseOrder(results);
    ReleaseQuery(query);
    return system->MakeInt(int32_t(found));
}

CVariable* RandomIntFn(SScriptArgs* args)
{
    return GetScriptSystem()->MakeInt(RandomInt(GetScriptArgInt(args, 0), GetScriptArgInt(args, 1), true));
}

// Compares display names without regard to case, not handles, so an actor counts as on the team
// when a living hero shows the same name. Dead heroes are ignored, but the actor asked about may
// itself be dead.
CVariable* IsActorOnTeamFn(SScriptArgs* args)
{
    const CActor* actor = ActorArg(args, 0);
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    int32_t onTeam = 0;
    if (record)
    {
        uint32_t heroes[CGame::kPlayers] = {};
        const int32_t count = AllHeroes(heroes);
        for (int32_t i = 0; i < count && !onTeam; ++i)
        {
            const CActor* hero = GetActor(heroes[i]);
            const SCharacterRecord* heroRecord = hero && hero->IsAlive() ? hero->GetStatRecord() : nullptr;
            if (heroRecord &&
                strcasecmp(heroRecord->m_displayName.c_str(), record->m_displayName.c_str()) == 0)
                onTeam = 1;
        }
    }
    return GetScriptSystem()->MakeInt(onTeam);
}

// The test is a plain, case-sensitive substring search, not a match of whole entries. An actor
// named "odo" is therefore also found in the list "commodore".
CVariable* IsActorInListFn(SScriptArgs* args)
{
    const CActor* actor = ActorArg(args, 0);
    const char* list = GetScriptArgText(args, 1);
    // An empty name occurs in every text: an actor without a name is in no list.
    const char* name = actor ? actor->GetName().c_str() : "";
    const int32_t listed = name[0] && list[0] && strstr(list, name) ? 1 : 0;
    return GetScriptSystem()->MakeInt(listed);
}

CVariable* SpawnInventoryItemFn(SScriptArgs* args)
{
    // The entity is resolved first, and without one the item name is not even looked up. The item
    // is given to the game by type index and the entity by handle.
    if (const CEntity* entity = EntityArg(args, 1))
        GetGameObject().SpawnInventoryItem(GetInventorySystem().FindItemTypeIndex(GetScriptArgText(args, 0)),
                                           entity->GetHandle());
    return nullptr;
}

// ---- Automatic spending and rewards ----

CVariable* SetAutoSpendFn(SScriptArgs* args)
{
    const bool on = GetScriptArgInt(args, 0) != 0;
    const int32_t mode = GetScriptArgInt(args, 1);
    ForEachHeroStats(
        [&](IStatsData& stats)
        {
            stats.SetAutoSpendEnabled(on);
            stats.SetAutoSpendMode(uint8_t(mode));
        });
    // The stats are updated before this point, so the spending started here runs with the new
    // settings. Mode 2 spends at once, mode 1 passes a value of 30 to the game object, and other
    // modes are only stored.
    if (mode == 2)
        GetAutoSpend().SpendAll(nullptr);
    else if (mode == 1)
        GetGameObject().SetAutoSpend(30.0f);
    return nullptr;
}

CVariable* SetAutoEquipFn(SScriptArgs* args)
{
    const bool on = GetScriptArgInt(args, 0) != 0;
    ForEachHeroStats([&](IStatsData& stats) { stats.SetAutoEquipEnabled(on); });
    // Runs after the switch has been written to all the hero stats and is called for both on and
    // off.
    GetAutoSpend().AutoEquipHeroes();
    return nullptr;
}

// Experience for every hero, down or not, with the HUD's reward.
void AwardPlayableExperience(int32_t amount)
{
    GetCharacters().AwardHeroExperience(amount, true);
    ShowHudReward(amount, 0, 0);
}

CVariable* AwardXPToPlayableFn(SScriptArgs* args)
{
    AwardPlayableExperience(GetScriptArgInt(args, 0));
    return nullptr;
}

// Reputation goes to a single record when the first argument names an actor, and to the whole team
// when it names none. An early return here also skips the notice of the gain.
CVariable* AwardReputationFn(SScriptArgs* args)
{
    const SGameState* state = GetGameObject().GetSavedState();
    // Reputation counts only for a team that has played a zone with most of its roster.
    if (!state || !(state->uTeamFlags & SGameState::kTeamPlayed) || !state->CountPartyInRoster())
        return nullptr;
    const int32_t amount = GetScriptArgInt(args, 1);
    CActor* actor = ActorArg(args, 0);
    SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (actor && record)
        record->AddTeamExperience(amount);
    else if (!actor)
        GetCharacters().AwardTeamExperience(amount);
    ShowReputationGain(amount);
    return nullptr;
}

// The first argument decides who is rewarded. If it finds no entity, everyone gets the
// achievement; if it finds an actor played by a person, only that player does. Other entities and
// AI-controlled actors get nothing.
CVariable* AwardAchievementFn(SScriptArgs* args)
{
    const char* text = GetScriptArgText(args, 1);
    if (!text[0]) return nullptr;
    const char* key = text;
    CEntity* entity = EntityArg(args, 0);
    if (!entity)
    {
        GetAchievements().AwardAll(key);
        return nullptr;
    }
    const CActor* actor = AsActor(entity);
    if (!actor || actor->IsAiControlled()) return nullptr;
    const int32_t player = actor->GetPlayerIndex();
    // The index is checked before it is used to look up a controller, since an actor need not
    // belong to a player.
    if (player < 0 || player >= CGame::kPlayers) return nullptr;
    // The achievement is awarded under the controller's own index, which need not equal the player
    // index. A player without a controller gets none.
    if (const IController* controller = GetInput().GetController(player))
        GetAchievements().Award(controller->GetIndex(), key);
    return nullptr;
}

CVariable* DataDiscRewardFn(SScriptArgs* args)
{
    // The discs found are the set bits of the named script variable, so the same disc cannot count
    // twice. ComputeDataDiscReward turns that count into the number to show and the experience to
    // pay.
    const SDataDiscReward reward =
        ComputeDataDiscReward(GetPythonGameInterface().CountVariableBits(GetScriptArgText(args, 0)));
    char message[kMessageSize];
    FormatDataText(message, Text(kTextDataDiscs), "dd", reward.m_iShown, kDataDiscSet);
    if (reward.m_iExperience > 0) AwardPlayableExperience(reward.m_iExperience);
    ShowRewardPopup(message);
    return nullptr;
}

// Shows how many figures of the set are found and, at exactly five, gives the reward as well. The
// arguments are the variable whose bits are counted, the text id of the progress message and the
// text id of the reward.
CVariable* ActionFigureRewardFn(SScriptArgs* args)
{
    const int32_t found = GetPythonGameInterface().CountVariableBits(GetScriptArgText(args, 0));
    // More bits than the set holds end the call before any popup or reward.
    if (found > kFigureSet) return nullptr;
    char message[kMessageSize];
    FormatDataText(message, Text(uint16_t(GetScriptArgInt(args, 1))), "dd", found, kFigureSet);
    if (found == kFigureSet)
    {
        const uint16_t rewardText = uint16_t(GetScriptArgInt(args, 2));
        // The reward text id also serves as the key of the unlock. An id without a row in
        // kFigureUnlocks unlocks nothing, but its text is still added to the message below.
        if (const SFigureUnlock* unlock = FindFigureUnlock(rewardText))
        {
            ICharacters& characters = GetCharacters();
            const int16_t index = characters.FindCharacter(unlock->m_pCharacter, -1);
            // FindCharacter gets -1 as its fallback, and index 0 is refused too, so only positive
            // indexes count as roster characters throughout these functions.
            if (index > 0) characters.UnlockCharacter(index);
            GetAchievements().AwardAll(unlock->m_pAchievement);
            // The course of the figure set is unlocked when the simulator knows it; a
            // course naming a character unlocks that character's comic cover.
            CSimulator& simulator = GetSimulator();
            const char* key = unlock->m_pCourse ? unlock->m_pCourse : "";
            // Course number 0 stands for no course. It results from an empty key or an unknown
            // name, and the lookup of the record is then skipped.
            const uint8_t course = key[0] ? simulator.FindCourseByName(handle_str<0>::Find(key)) : 0;
            if (SSimulatorCourse* record = course ? simulator.GetCourse(course) : nullptr)
            {
                // The flag is added with OR, so the other state bits of the course are kept.
                record->m_uState |= SSimulatorCourse::kStateUnlocked;
                if (record->m_uHero)
                    if (const handle_str<0>* name = characters.GetEntryName(int16_t(record->m_uHero)))
                    {
                        char cover[96];
                        // For an entry named "odo" this gives "textures/comic/odo_cov". A name too
                        // long for the buffer is cut by snprintf.
                        snprintf(cover, sizeof(cover), "textures/comic/%s_cov", name->c_str());
                        GetReviewPaths().UnlockByName(2, cover);
                    }
            }
        }
        AppendText512(message, Text(rewardText));
    }
    ShowRewardPopup(message);
    return nullptr;
}

// ---- Characters, difficulty and the new campaign ----

// The name shown for a roster entry: its live record's display name, else the entry's
// character name, else the name itself.
const char* EntryDisplayName(int16_t index, const char* name)
{
    ICharacters& characters = GetCharacters();
    const SCharacterRecord* record = characters.HasRecord(index) ? characters.GetRecord(index) : nullptr;
    if (record && !record->m_displayName.empty()) return record->m_displayName.c_str();
    const handle_str<0>* characterName = characters.GetEntryCharacterName(index);
    return characterName && !characterName->empty() ? characterName->c_str() : name;
}

CVariable* UnlockCharacterFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 0);
    if (!name[0]) return nullptr;
    ICharacters& characters = GetCharacters();
    const int16_t index = characters.FindCharacter(name, -1);
    // A name the roster does not know unlocks nothing.
    if (index <= 0) return nullptr;
    // Asked before the unlock below, so that it sees the state from before this call. A character
    // that is already unlocked is announced again only while the net play manager has state 2.
    if (!GetOptions().IsCharacterUnlocked(index, false) || GetNetPlayManager().HasState(2))
    {
        char message[kMessageSize];
        FormatDataText(message, Text(kTextCharacterJoins), "s", EntryDisplayName(index, name));
        GetPopupDialog().ShowTimed(message, 0.75f, 0, true);
    }
    characters.UnlockCharacter(index);
    return nullptr;
}

CVariable* LockCharacterFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 0);
    if (!name[0]) return nullptr;
    const int16_t index = GetCharacters().FindCharacter(name, -1);
    if (index > 0) GetCharacters().LockCharacter(index);
    return nullptr;
}

// Swaps the hero of the player who set off the script for the named one. If that hero is already
// in play, no swap takes place and only the activator's character is unlocked.
CVariable* ChangeActivatingHeroFn(SScriptArgs* args)
{
    char hero[64];
    strcpy_Safe(hero, GetScriptArgText(args, 0), int32_t(sizeof(hero)));
    // Binding 1 is read as the handle of the activating actor. Without a binding, an actor or its
    // record, nothing happens.
    const CVariable* binding = GetScriptSystem()->GetBinding(1);
    const CActor* activator = binding ? GetActor(uint32_t(binding->AsInt())) : nullptr;
    const SCharacterRecord* record = activator ? activator->GetStatRecord() : nullptr;
    if (!record || !hero[0]) return nullptr;
    const char* activatorName = record->m_name.c_str();
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = AllHeroes(heroes);
    for (int32_t i = 0; i < count; ++i)
    {
        const CActor* actor = GetActor(heroes[i]);
        const SCharacterRecord* heroRecord = actor ? actor->GetStatRecord() : nullptr;
        // This compares the record names, not the display names that isActorOnTeam uses, and
        // ignores case.
        if (heroRecord && strcasecmp(heroRecord->m_name.c_str(), hero) == 0)
        {
            // The hero is in play already: the activator's character stays selectable.
            const int16_t index = GetCharacters().FindCharacter(activatorName, -1);
            if (index > 0) GetCharacters().UnlockCharacter(index);
            return nullptr;
        }
    }
    CGame& game = GetGameObject();
    // The player is found through the activator's name, and a negative result means that no player
    // has it.
    const int32_t player = game.FindPlayerByName(activatorName);
    if (player >= 0) game.ChangeActivatingHero(player, handle_str<0>(hero));
    return nullptr;
}

// Stores the level and then either asks which stats to use or starts the first mission. An invalid
// level is reported and changes nothing.
CVariable* SetDifficultyLevelFn(SScriptArgs* args)
{
    const int32_t level = GetScriptArgInt(args, 0);
    if (level < 0 || level > 2)
    {
        ReportError("setDifficultyLevel(%d) refused: the difficulty levels are 0 to 2\n", int(level));
        return nullptr;
    }
    CGame& game = GetGameObject();
    game.SetDifficulty(uint32_t(level));
    // In online play the session's description carries the difficulty to the joiners, and
    // the host screen starts the game rather than this function.
    const bool online = GetNetManager().GetFlag() == 1;
    // The value is read back from the game after it was set, so the session description carries
    // what the game actually holds.
    if (online) GetNetPlayManager().GetGameDesc().m_uDifficulty = uint8_t(game.GetDifficulty());
    // The test is whether hard difficulty has been unlocked, not which level was chosen. When it
    // has, the mission is not queued here: the chosen option runs its script function, and
    // useDefaultStats() leads to UseDefaultStatsFn.
    if (GetOptions().IsHardDifficultyUnlocked())
    {
        CPopupDialog& popup = GetPopupDialog();
        popup.Begin(1);
        popup.SetText(Text(kTextStatsChoice));
        popup.AddOption(Text(kTextDefaultStats), "useDefaultStats()", "", true, false, false);
        popup.AddOption(Text(kTextSavedStats), "useSavedStats()", "", true, false, false);
        popup.Show();
        return nullptr;
    }
    if (!online) GetCommand().Queue(kStartFirstMission);
    return nullptr;
}

CVariable* GetDifficultyLevelFn(SScriptArgs*)
{
    return GetScriptSystem()->MakeInt(int32_t(GetGameObject().GetDifficulty()));
}

CVariable* UnlockHardDifficultyFn(SScriptArgs*)
{
    GetOptions().SetHardDifficultyUnlocked(true);
    return nullptr;
}

CVariable* UseDefaultStatsFn(SScriptArgs*)
{
    // In an active session the choice only frees the lobby's result buffer. The stats are not
    // reset here and no mission is queued.
    if (GetNetPlayManager().IsSessionActive())
    {
        GetNetLobbyMgr().FreeResultBuffer();
        return nullptr;
    }
    // The stats are reset before the mission start is queued, so the new campaign begins with
    // them.
    GetGameObject().ApplyDefaultStats();
    GetCommand().Queue(kStartFirstMission);
    return nullptr;
}

CVariable* StartFirstMissionFn(SScriptArgs*)
{
    StartFirstMission();
    return nullptr;
}

// Revives the dead heroes whose revive countdown has run out. A hero with time left stays down, so
// the script has to call again later. A hero without a record or stats has no countdown and is
// revived at once.
CVariable* ReviveTeamFn(SScriptArgs*)
{
    uint32_t heroes[CGame::kPlayers] = {};
    const int32_t count = AllHeroes(heroes);
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* actor = GetActor(heroes[i]);
        if (!actor || !actor->IsDead()) continue;
        const SCharacterRecord* record = actor->GetStatRecord();
        const float wait = record && record->m_pStats ? record->m_pStats->GetReviveCountdown() : 0.0f;
        if (wait <= 0.0f) actor->Resurrect(true);
    }
    return nullptr;
}

CVariable* SetMyTeamFn(SScriptArgs* args)
{
    ApplyTeamPrefab(GetScriptArgInt(args, 0));
    return nullptr;
}

// ---- Actors and entities ----

CVariable* SetSegmentVisibleFn(SScriptArgs* args)
{
    CActor* actor = ActorArg(args, 0);
    // Each link from actor to model to component can be missing, and then nothing is shown or
    // hidden.
    IModel* model = actor ? *actor->GetModelRef() : nullptr;
    CModelActor* component = model ? model->GetActor() : nullptr;
    if (!component) return nullptr;
    const char* segment = GetScriptArgText(args, 1);
    char outline[100];
    // A segment and its outline are switched together. For "cape" the second name is
    // "cape_outline".
    std::snprintf(outline, sizeof(outline), "%s_outline", segment);
    const CVariable* show = GetScriptArg(args, 2);
    // A missing third argument counts as 0 and hides the segment.
    if (show && show->AsInt() != 0)
    {
        component->ShowSegment(segment);
        component->ShowSegment(outline);
    }
    else
    {
        component->HideSegment(segment);
        component->HideSegment(outline);
    }
    return nullptr;
}

// The attacker decides the route: an actor strikes through the combat system, while for a missing
// or other attacker the victim receives the attack directly, provided it is a physical entity.
CVariable* DamageFn(SScriptArgs* args)
{
    CEntity* victim = EntityArg(args, 0);
    if (!victim) return nullptr;
    CEntity* attacker = EntityArg(args, 1);
    SAttackInfo attack;
    attack.hAttacker = attacker ? attacker->GetHandle() : 0u;
    attack.fDamage = float(GetScriptArgInt(args, 2));
    ClearAttackInfo(attack);
    if (AsActor(attacker))
        GetCombatSystem().HitVictim(attacker, victim, attack, true);
    else if (CPhysicalEntity* physical = AsPhysicalEntity(victim))
        physical->ReceiveDamage(attack, false, true, false);
    return nullptr;
}

CVariable* RemoveFn(SScriptArgs* args)
{
    // The list is copied first: a removal may run scripts that resolve entities again.
    uint32_t handles[kScriptEntityListSize];
    const int32_t count = FindScriptEntityHandles(GetScriptArgText(args, 0), handles);
    const uint32_t activator = FindScriptEntity(GetScriptArgText(args, 1));
    // Each handle is resolved just before its removal, and one whose entity has gone in the
    // meantime is skipped. The activator is kept as a handle and looked up anew on each pass for
    // the same reason.
    for (int32_t i = 0; i < count; ++i)
        if (CEntity* entity = GetEntity(handles[i]))
            entity->Remove(activator ? GetEntity(activator) : nullptr, 0.0f, false);
    return nullptr;
}

CVariable* UseFn(SScriptArgs* args)
{
    CEntity* target = EntityArg(args, 0);
    // Only the target is required. The user may be null and is passed on as it is.
    if (target) target->OnUse(EntityArg(args, 1));
    return nullptr;
}

// Each row gives the function, its script name, the letter of its result and one letter per
// argument. Functions marked "n" return nullptr, those marked "i" return MakeInt and the one
// marked "f" returns MakeFloat, so a changed return has to be matched here.
const TFunctionLookup kRows[] = {
    {GetHeldHeroFn, "getHeldHero", "i", "a"},
    {GetDistanceFn, "getDistance", "f", "aa"},
    {GetNearestMonsterSpawnerFn, "getNearestMonsterSpawner", "i", "ai"},
    {RandomIntFn, "randomInt", "i", "ii"},
    {IsActorOnTeamFn, "isActorOnTeam", "i", "a"},
    {IsActorInListFn, "isActorInList", "i", "as"},
    {SpawnInventoryItemFn, "spawnInventoryItem", "n", "sa"},
    {SetAutoSpendFn, "setAutoSpend", "n", "ii"},
    {SetAutoEquipFn, "setAutoEquip", "n", "i"},
    {AwardXPToPlayableFn, "awardXPToPlayable", "n", "i"},
    {AwardReputationFn, "awardReputation", "n", "ai"},
    {AwardAchievementFn, "awardAchievement", "n", "as"},
    {DataDiscRewardFn, "dataDiscReward", "n", "s"},
    {ActionFigureRewardFn, "actionFigureReward", "n", "sii"},
    {UnlockCharacterFn, "unlockCharacter", "n", "sa"},
    {LockCharacterFn, "lockCharacter", "n", "sa"},
    {ChangeActivatingHeroFn, "changeActivatingHero", "n", "s"},
    {SetDifficultyLevelFn, "setDifficultyLevel", "n", "i"},
    {GetDifficultyLevelFn, "getDifficultyLevel", "i", ""},
    {UnlockHardDifficultyFn, "unlockHardDifficulty", "n", ""},
    {UseDefaultStatsFn, "useDefaultStats", "n", ""},
    {StartFirstMissionFn, "startFirstMission", "n", ""},
    {ReviveTeamFn, "reviveTeam", "n", ""},
    {SetMyTeamFn, "setMyTeam", "n", "i"},
    {SetSegmentVisibleFn, "setSegmentVisible", "n", "asa"},
    {DamageFn, "damage", "n", "aai"},
    {RemoveFn, "remove", "n", "sa"},
    {UseFn, "use", "n", "aa"},
};

// The two collectible sets whose completion unlocks a hero.
const SFigureUnlock kFigureUnlocks[] = {
    {189, "sela", "CMSELA", "unlocked_sela"},
    {191, "odo", "CMODO", "unlocked_odo"},
};
} // namespace

// Splits the number of discs into the progress within the current set of four and the pay for a
// set just completed. With 6 found it shows 2 and pays nothing; with 8 it shows 4, counts 2 sets
// and pays 750.
SDataDiscReward ComputeDataDiscReward(int32_t found)
{
    static const int32_t kExperience[] = {500, 750, 1000, 1500, 2500};
    SDataDiscReward reward;
    reward.m_iShown = found % kDataDiscSet;
    // A completed set shows as full; none found shows none and pays nothing.
    if (found > 0 && reward.m_iShown == 0)
    {
        reward.m_iShown = kDataDiscSet;
        // The count is at least 4 here, so sets is at least 1 and sets - 1 is a valid index. The
        // table has five entries: 20 discs pay 2500, and 24 make a sixth set, which is past the
        // table and pays 0.
        const int32_t sets = found / kDataDiscSet;
        reward.m_iExperience =
            sets <= int32_t(sizeof(kExperience) / sizeof(kExperience[0])) ? kExperience[sets - 1] : 0;
    }
    return reward;
}

// Searches the rows by text id: 189 finds the "sela" row and 191 the "odo" row. The pointer refers
// to a constant table and stays valid; other ids give null.
const SFigureUnlock* FindFigureUnlock(uint16_t rewardText)
{
    for (const SFigureUnlock& unlock : kFigureUnlocks)
        if (unlock.m_uRewardText == rewardText) return &unlock;
    return nullptr;
}

// Any save or load in progress is aborted first. The three start flags are set before the heroes
// are assigned and the new_game script runs, so both steps already see them.
void StartFirstMission()
{
    GetSaveLoad().Abort();
    GetGameObject().SetNewGameFlag(true);
    GetCharacters().SetStartFlag(true);
    GetMap().SetFirstMissionStart(true);
    GetCharInfoSystem().AssignStartHeroes();
    GetCommand().Execute("runscript menus/new_game");
}

// Replaces the saved team with the prefab at a zero-based index, then sends the team out and
// refreshes an open team menu. The result is true only if a prefab was applied.
bool ApplyTeamPrefab(int32_t index)
{
    SGameState* team = GetGameObject().GetSavedState();
    if (!team) return false;
    // The nodes and attribute texts used below come from this document, so it has to live until
    // the prefab has been read. What the team keeps is copied into its own fields.
    XmlbDocument document;
    const XmlbNode* root = nullptr;
    if (document.Load("data/team_prefabs.xmlb", false, 14, false))
    {
        root = document.GetRootNode();
        // A file whose root has another name is treated like a file that did not load.
        if (root && strcmp(root->GetName(), "team_prefabs") != 0) root = nullptr;
    }
    // A negative index does nothing at all.
    if (index < 0) return false;
    const XmlbNode* prefab = root ? root->FindChild("prefab") : nullptr;
    for (int32_t i = 0; root && i < index; ++i)
    {
        // A list that ends before a step: nothing at all.
        if (!prefab) return false;
        // With three prefabs, index 2 ends on the last one. Index 3 steps past it and leaves
        // prefab null, while index 4 meets that null at its next step and returns false.
        prefab = root->FindNextChild("prefab", prefab);
    }
    // The index just past the last prefab (or no file) keeps the team as it is, yet the
    // team still goes out and the menu is refreshed.
    if (prefab)
    {
        const char* logoText = prefab->FindAttribute("logo");
        // A missing or non-numeric logo counts as 0. Logo 7 becomes "ui/models/logos/0007.igb",
        // with the number padded to four digits.
        const int32_t logo = logoText ? int32_t(strtol(logoText, nullptr, 10)) : 0;
        char logoPath[128];
        std::snprintf(logoPath, sizeof(logoPath), "%s%04d.igb", "ui/models/logos/", int(logo));
        char name[64];
        const char* nameText = prefab->FindAttribute("name");
        // Both fields keep 63 characters and the terminator; a longer text is cut quietly.
        SafeStrNCopy(name, nameText ? nameText : "", int32_t(sizeof(name)));
        char logoField[64];
        SafeStrNCopy(logoField, logoPath, int32_t(sizeof(logoField)));
        // The old roster is emptied before the prefab's heroes are added, so no former member
        // remains.
        team->ClearRoster();
        SGameState::SetText(team->acTeamName, 64, name);
        SGameState::SetText(team->acTeamLogo, 64, logoField);
        int32_t heroes = 0;
        // At most four heroes are taken and further entries are ignored. An entry without a name
        // is added as an empty text and still uses up one of the four.
        for (const XmlbNode* hero = prefab->FindChild("hero"); hero && heroes < 4;
             hero = prefab->FindNextChild("hero", hero), ++heroes)
        {
            const char* heroName = hero->FindAttribute("name");
            team->AddToRoster(heroName ? heroName : "");
        }
        team->uTeamFlags = uint8_t(team->uTeamFlags | SGameState::kTeamChosen);
    }
    // The team to the other players (sent while the team menu is open).
    if (team)
    {
        CNetMenuManager& flow = GetNetMenuManager();
        // All four places are sent, even when the prefab lists fewer heroes. The name and the logo
        // follow under command numbers of their own.
        for (uint32_t place = 0; place < 4; ++place)
            flow.SendTeamCommand(0, team->GetRosterName(place), "");
        flow.SendTeamCommand(3, team->acTeamName, "");
        flow.SendTeamCommand(4, team->acTeamLogo, "");
    }
    if (CMenuTeam* menu = GetLiveTeamMenu())
    {
        menu->LoadHeadIcons();
        menu->Refresh();
        menu->UpdateHeroStage(nullptr);
    }
    return prefab != nullptr;
}

// The table has static storage, so the returned pointer stays valid. The count is derived from the
// array, and a new row in kRows needs no change here.
SNativeTable GetHeroNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
