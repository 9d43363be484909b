// The zone loading sequence of the zone map: the requests that start a load, the
// tear-down of the departing zone, the load of the new one (packages, entity files,
// scene, zone file, world entity, navigation, spawn loop) and the finishing step. Every
// step is followed by a keep-alive frame or a loading step so the window stays alive.
#include "game/map/ZoneLoad.h"
#include "game/map/ZoneEnemyLimit.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorTeam.h"
#include "actors/AnimTables.h"
#include "actors/ActorPlayerMask.h"
#include "actors/ActorSounds.h"
#include "actors/ActorSpawnReads.h"
#include "characters/items/InventorySystem.h"
#include "ai/IAI.h"
#include "ai/patterns/PatternManager.h"
#include "app/Client.h"
#include "app/LoadScreen.h"
#include "characters/Characters.h"
#include "online/session/NetPlayManager.h"
#include "simulator/Simulator.h"
#include "characters/TalentSystem.h"
#include "characters/TeamBonus.h"
#include "collision/PathGrid.h"
#include "combat/CombatHandlerData.h"
#include "combat/CombatSystem.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Clock.h"
#include "core/Command.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "core/data/XmlbDocument.h"
#include "core/files/FileMgr.h"
#include "core/files/FileSetReadAhead.h"
#include "core/precache/DataReadAhead.h"
#include "core/precache/PrecacheMgr.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityGrid.h"
#include "entities/Scheduler.h"
#include "entities/SmartEntities.h"
#include "entities/World.h"
#include "entities/GameEntity.h"
#include "entities/EntityState.h"
#include "entities/RenderEffects.h"
#include "entities/kinds/InventoryEnt.h"
#include "entities/kinds/PickupWeaponEnt.h"
#include "entities/kinds/TileEnt.h"
#include "entities/kinds/WaterEnt.h"
#include "entities/kinds/WorldEnt.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/map/Map.h"
#include "game/camera/Camera.h"
#include "game/map/ZoneInfoSystem.h"
#include "game/map/ZoneStore.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/ZoneHeroState.h"
#include "game/walk/WalkTargetIndicator.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/ProfileInfo.h"
#include "online/RichPresence.h"
#include "powerups/PowerupAllocation.h"
#include "render/ShadowMgr.h"
#include "render/Model.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "collision/CollideHull.h"
#include "render/ZonePlayfield.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "script/ScriptSystem.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/Hud.h"
#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "Engine/Sound/SoundSystem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/team/MenuTeam.h"
#include "characters/weapons/Weapons.h"

namespace
{
constexpr int32_t kZoneCategory = 12;
constexpr int32_t kDataCategory = 4;
constexpr int32_t kItemCategory = 3;
constexpr int32_t kKillsStatistic = 9;
constexpr float kWorldEntityRaise = 10000.0f;
constexpr float kFloorBelowScene = 120.0f;

SZoneLoadRecord g_record;
// The placed entities collected from the zone file for the spawn loop.
SEntityInstances g_spawnList;

void Frame()
{
    GetClient()->RenderFrame(0);
}

void RecordPackage(const char* name, int32_t category, bool loaded)
{
    if (g_record.m_iPackages >= SZoneLoadRecord::kMaxPackages) return;
    SZoneLoadRecord::SPackage& entry = g_record.m_aPackages[g_record.m_iPackages++];
    strcpy_Safe(entry.m_szName, name, int32_t(sizeof(entry.m_szName)));
    entry.m_iCategory = category;
    entry.m_bLoaded = loaded;
}

// "<folder>/<zone><suffix>" into out; false when it does not fit.
bool ZonePackageName(char (&out)[96], const char* folder, const char* zone, const char* suffix)
{
    const int written = std::snprintf(out, sizeof(out), "%s/%s%s", folder, zone, suffix);
    return written > 0 && size_t(written) < sizeof(out);
}

// Which of the zone's files a queuing of them has queued: a later queuing leaves those be,
// which are still queued (nothing reads them meanwhile), and would only be looked up again
// to be found there.
struct SZoneFilesQueued
{
    bool m_bNav = false;
    bool m_bZone = false;
    bool m_bDlcList = false;
    bool m_bList = false;
    bool m_bCommonEnts = false;
    bool m_bItemEnts = false;
    bool m_bScene = false;
};

// The files of a zone load known from the zone's name alone are read ahead from the
// start: the navigation and zone files (which the package's entries, or else the load
// itself, read into the zone's group), its two package lists and the effect defaults
// first; then, after what the lists queue, the entity files and the zone's scene, which
// the engine reads twice. The navigation and zone files come before the lists although
// they are asked for just after them: they are the longest reads by far, and begun
// behind the lists they are not done in time.
void QueueZoneFilesReadAhead(CFileSetReadAhead& set, const char* zone, SZoneFilesQueued& queued)
{
    char path[256];
    MakeZonePath(path, zone);
    const size_t length = strlen(path);
    const bool fits = length + 5 < sizeof(path);
    if (fits && !queued.m_bNav)
    {
        strcpy(path + length, ".navb");
        queued.m_bNav = QueueCachedDocumentReadAhead(set, path, kZoneCategory);
    }
    if (fits && !queued.m_bZone)
    {
        strcpy(path + length, ".xmlb");
        queued.m_bZone = QueueCachedDocumentReadAhead(set, path, kZoneCategory);
    }
    char package[96];
    if (!queued.m_bDlcList && ZonePackageName(package, "dlc/maps", zone, "_dlc"))
        queued.m_bDlcList = QueuePackageListReadAhead(set, package);
    if (!queued.m_bList && ZonePackageName(package, "generated/maps", zone, ""))
        queued.m_bList = QueuePackageListReadAhead(set, package);
    QueueFxDefaultsReadAhead(set);
    if (!queued.m_bCommonEnts)
        queued.m_bCommonEnts =
            QueueCachedDocumentReadAhead(set, "data/common_ents.xmlb", kDataCategory, kReadAheadLater);
    if (!queued.m_bItemEnts)
        queued.m_bItemEnts =
            QueueCachedDocumentReadAhead(set, "data/item_ents.xmlb", kDataCategory, kReadAheadLater);
    if (fits && !queued.m_bScene)
    {
        strcpy(path + length, ".igb");
        queued.m_bScene = set.Queue(path, kReadAheadLater, 2);
    }
}

// The zone's start script, once the zone file named it, unless it is loaded already.
void QueueZoneScriptReadAhead(CFileSetReadAhead& set, const char* script)
{
    char key[272];
    MakeScriptKey(script, key);
    CScriptSystem* system = GetScriptSystem();
    if (system && !system->FindScript(key)) set.Queue(key, kReadAheadLater);
}

// What the spawn loop reads for the placed entities, known once the zone file has listed
// them: each class's own reads, queued in spawn order after what is queued so far (the
// zone's start script, read after the spawn loop, comes after them). Of the actors' reads
// only their weapon files and sound banks are known before they are made.
void QueueSpawnReadAhead(CFileSetReadAhead& set)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    if (!defs || !GetWorld() || g_spawnList.m_iCount == 0 || GetFileMgr(false).UseZips()) return;
    set.SetQueueFlags(kReadAheadLater);
    const int32_t gameEntityBit = CGameEntity::s_factory.GetIsABit();
    auto isGameEntity = [gameEntityBit](const IEntityFactory* factory)
    { return factory && gameEntityBit >= 0 && factory->GetIsAMask().Test(gameEntityBit); };
    // The first game entity made reads the highlight file; the spawn loop makes one for an
    // instance without a definition.
    bool highlight = false;
    // A class name names its factory exactly (FindEntityFactory): the few classes with
    // reads of their own are told by their names, and the factory is looked up only for a
    // definition with a model.
    struct SNamed
    {
        const char* m_pszName;
        bool Names(const char* className) const
        {
            return m_pszName && className[0] == m_pszName[0] && std::strcmp(className, m_pszName) == 0;
        }
    };
    auto named = [](const IEntityFactory& factory)
    { return SNamed{factory.GetClassIndex() >= 0 ? factory.GetTypeName().c_str() : nullptr}; };
    const SNamed actor = named(CActor::s_factory);
    int32_t actors = 0;
    const SNamed tile = named(CTileEntity::s_factory);
    const SNamed water = named(CWaterEntity::s_factory);
    const SNamed pickup = named(CPickupWeaponEntity::s_factory);
    for (int32_t i = 0; i < g_spawnList.m_iCount; ++i)
    {
        const SEntityInstance& item = g_spawnList.m_aItems[i];
        CEntityDef* def = defs->FindDef(item.m_type);
        const char* className = def ? def->GetString("classname", nullptr) : nullptr;
        if (!highlight && (!def || (className && isGameEntity(FindEntityFactory(className)))))
        {
            QueueEntityHighlightDataReadAhead(set);
            highlight = true;
        }
        if (!className) continue;
        // The game entity's model, loaded as CGameEntity::LoadModel loads it.
        if (const char* model = def->GetString("model", nullptr))
        {
            const IEntityFactory* factory = FindEntityFactory(className);
            if (factory != &CActor::s_factory && isGameEntity(factory) &&
                CanCreateModel(GetRigidModelPolicy()))
            {
                char path[256];
                BuildModelPath(model, path);
                char key[kPoolKeyBufferSize];
                FormatPoolKey(def->GetPoolId(), path, key);
                QueueSceneFileReadAhead(set, key);
            }
        }
        if (actor.Names(className))
            QueueActorSpawnReadAhead(set, def, i, actors++);
        else if (tile.Names(className))
            CTileEntity::QueueSpawnReads(set, item.m_name.value() ? item.m_name : handle_str<3>(className),
                                         def);
        else if (water.Names(className))
            CWaterEntity::QueueSpawnReads(set, def);
        else if (pickup.Names(className))
            CPickupWeaponEntity::QueueSpawnReads(set, def);
    }
    set.SetQueueFlags(0);
}

bool LoadZonePackage(const char* folder, const char* zone, const char* suffix)
{
    char name[96];
    if (!ZonePackageName(name, folder, zone, suffix)) return false;
    const bool loaded = GetPrecacheMgr().LoadPackage(name, kZoneCategory);
    RecordPackage(name, kZoneCategory, loaded);
    return loaded;
}

// The checks a load must pass before the running zone is torn down: a safe name that
// the zone table knows and whose package is present, as a bundle or as a list.
bool CanLoadZone(const char* name)
{
    if (!IsSafeZoneName(name))
    {
        ReportError("CMap: zone load refused: the zone name is empty, too long or not a safe path\n");
        return false;
    }
    if (GetZoneInfoSystem().FindZone(name) == 0)
    {
        ReportError("CMap: zone \"%s\" not loaded: \"data/zoneinfo.xmlb\" does not list it\n", name);
        return false;
    }
    char package[96];
    if (!ZonePackageName(package, "generated/maps", name, "")) return false;
    if (GetPrecacheMgr().PackageExists(package)) return true;
    ReportError("CMap: zone \"%s\" not loaded: neither its bundle nor its package list \"%s\" is there\n",
                name, package);
    return false;
}

// Reads an entity file into the definitions for the pool category; a missing file is
// skipped.
void LoadEntityFile(const char* name, uint32_t poolId)
{
    XmlbDocument document;
    if (!document.Load(name, true, kDataCategory, false)) return;
    if (IEntityDefinitions* defs = GetEntityDefinitions())
        defs->LoadDocument(document, document.GetRootNode(), poolId, false, 0, nullptr);
}

void RecordSpawned(const CEntity* entity, const SVec3& minimum, const SVec3& maximum)
{
    if (g_record.m_iSpawned >= SZoneLoadRecord::kMaxSpawned) return;
    SZoneLoadRecord::SSpawned& entry = g_record.m_aSpawned[g_record.m_iSpawned++];
    entry.m_name = entity->GetName();
    entry.m_uHandle = entity->GetHandle();
    entry.m_vMin = minimum;
    entry.m_vMax = maximum;
}
} // namespace

bool IsSafeZoneName(const char* name)
{
    if (!name || !name[0]) return false;
    if (std::strlen(name) >= 64) return false;
    return IsSafeGamePath(name);
}

void MendSpawnBox(SVec3& minimum, SVec3& maximum)
{
    float* lo[3] = {&minimum.x, &minimum.y, &minimum.z};
    float* hi[3] = {&maximum.x, &maximum.y, &maximum.z};
    bool ordered = true;
    for (int axis = 0; axis < 3; ++axis)
        if (!(*lo[axis] < *hi[axis])) ordered = false;
    if (ordered) return;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (*lo[axis] > *hi[axis])
        {
            const float swap = *lo[axis];
            *lo[axis] = *hi[axis];
            *hi[axis] = swap;
        }
        if (*lo[axis] == *hi[axis]) *hi[axis] += 1.0f;
    }
}

const SZoneLoadRecord& GetZoneLoadRecord()
{
    return g_record;
}

// ---------------------------------------------------------------------------------------
// Requests

void CMap::LoadingStep(const char*, bool singleFrame, int32_t, float)
{
    // Labels and progress are not shown.
    Frame();
    CInput& input = GetInput();
    if (input.IsInitialized()) input.Update(0, false, false);
    if (!singleFrame) Frame();
}

void CMap::SetMusic(const char* request, int32_t ignored, float progress)
{
    if (progress < 0.0f)
    {
        if (IClient* client = GetClient()) client->RenderFrame(0);
        return;
    }
    LoadingStep(request, true, ignored, progress);
}

bool CMap::RequestLoadZone(const char* name, bool keepStates)
{
    LoadingStep(nullptr, false, 0, -1.0f);
    // A zone that cannot be loaded is refused while the running zone is intact.
    if (!CanLoadZone(name)) return RefuseZoneLoad(false);
    SetZoneToLoad(name);
    m_sPreviousZone.assign("");
    m_sLinkName.assign("");
    SetStateBit(kFreshStart | kLoadPending, true);
    GetCamera().Suspend();
    GetClock().Pause();
    GetHud().HideForZoneLoad();
    GetCharacters().UpdateRecordOwners();
    return LoadZone(keepStates);
}

bool CMap::OnZoneChange(const char* name)
{
    LoadingStep(nullptr, false, 0, -1.0f);
    if (!CanLoadZone(name)) return RefuseZoneLoad(false);
    // Leaving a zone in play (not one a save names) counts for co-op completions.
    if (!(m_uState & kRestored))
    {
        AdvanceCoopCompletions();
        UpdatePartyRecords(false, false);
    }
    // A change made in play (the loading screen's, an extraction's) halts an online
    // session for the load as "loadmap" does; a save's restore has halted it already.
    if (!(m_uState & kRestored)) GetGameObject().PrepareZoneLoad();
    SetZoneToLoad(name);
    SetStateBit(kFreshStart, false);
    SetStateBit(kLoadPending, true);
    GetCamera().Suspend();
    GetClock().Pause();
    GetHud().HideForZoneLoad();
    GetCharacters().UpdateRecordOwners();
    return true;
}

namespace
{
// Rich presence: the zone name's second component ("folder/zone") names the mission, a
// simulator zone ("sim_") the area "comic"; then the status "ingame".
void SelectZonePresence(const char* zone)
{
    CRichPresence& presence = GetRichPresence();
    const char* slash = zone ? std::strchr(zone, '/') : nullptr;
    if (slash && slash[1])
    {
        char area[64];
        strcpy_Safe(area, slash + 1, int32_t(sizeof(area)));
        if (char* next = std::strchr(area, '/')) *next = 0;
        presence.SelectMission(std::strstr(area, "sim_") ? "comic" : area);
    }
    presence.SelectById("ingame");
}
} // namespace

bool CMap::LinkToZone(const char* link, const char* target, const char*)
{
    SetLinkName(link);
    if (link && StrNCmpNoCase(link, "link_vorthan4", 64) == 0)
    {
        int32_t kills = 0;
        for (int32_t player = 0; player < 4; ++player)
            kills = int32_t(float(kills) + GetProfileInfo().GetPlayerFloat(player, kKillsStatistic));
        if (kills < 1) GetAchievements().AwardAll("vorthan3_nokills");
    }

    // A target without "/" stays in the current zone's folder; none re-enters the zone.
    char zone[64];
    const char* current = GetZoneName();
    if (target && target[0] && !std::strchr(target, '/'))
    {
        strcpy_Safe(zone, current, int32_t(sizeof(zone)));
        char* slash = std::strrchr(zone, '/');
        char* tail = slash ? slash + 1 : zone;
        *tail = 0;
        const size_t room = sizeof(zone) - size_t(tail - zone);
        strcpy_Safe(tail, target, int32_t(room));
    }
    else
        strcpy_Safe(zone, target && target[0] ? target : current, int32_t(sizeof(zone)));
    // The target comes from zone data: an unsafe name is refused.
    if (!IsSafeZoneName(zone)) return false;

    GetGameObject().LockControls(-1.0f, -1);
    GetMenuMgr().SetPendingZone(zone);
    return true;
}

bool CMap::RefuseZoneLoad(bool resumeClock)
{
    ++g_record.m_iRefused;
    // A loading screen that a request already shows ends with the refusal.
    GetLoadScreen().End();
    SetStateBit(kFreshStart | kLoadPending, false);
    if ((m_uState & kZoneActive) && !m_sCurrentZone.empty())
    {
        // The running zone stays: it is again the zone the map names.
        m_hZoneName = handle_str<0>(m_sCurrentZone.c_str());
        // A pending request had paused the clock for the load that is now refused.
        if (resumeClock && GetClock().IsPaused()) GetClock().Resume();
    }
    else
        GetCommand().Execute("openmenu main");
    return false;
}

// ---------------------------------------------------------------------------------------
// Tear-down

void CMap::ReleaseInventoryEntities()
{
    IWorld* world = GetWorld();
    const IEntityFactory* pickup = FindEntityFactory("inventoryent");
    if (world && pickup)
        for (int32_t i = world->NextInUse(0); i < SEntitySet::kBits; i = world->NextInUse(i + 1))
        {
            CEntity* entity = world->GetEntityByIndex(i);
            if (entity && IsEntityOfClass(entity, *pickup)) static_cast<CInventoryEntity*>(entity)->Detach();
        }
    if (ISmartEntMgr* smart = GetSmartEntMgr()) smart->ClearRecords();
}

void CMap::ForgetZoneStates(bool singleFrame)
{
    LoadingStep(nullptr, singleFrame, 0, -1.0f);
    EntityStateStore& store = GetZoneStore();
    // A store a save just filled is the state to play from: nothing is forgotten.
    if (store.IsLoaded()) return;
    ReleaseInventoryEntities();
    store.Reset();
    SetNoSave(true);
}

void CMap::RememberDepartingZone()
{
    LoadingStep(nullptr, true, 0, -1.0f);
    EntityStateStore& store = GetZoneStore();
    // A no-save zone keeps only the party's state; any other is stored under its name.
    // Nothing is remembered of a zone the simulator skips (a course's arena).
    if (!m_sCurrentZone.empty() && !store.IsLoaded() && !GetSimulator().IsZoneStateSkipped())
    {
        if (IsNoSave())
        {
            ReleaseInventoryEntities();
            store.CaptureHeroState();
        }
        else
            store.StoreZone(m_sCurrentZone.c_str());
    }
    m_sCurrentZone.assign("");
}

void CMap::TearDownZone(bool fresh, bool singleFrame)
{
    ++g_record.m_iTearDowns;
    CGame& game = GetGameObject();
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    if (fresh) m_sZoneDisplayName.assign("");

    GetGameObject().StartCinematic();
    GetHud().Hide();
    GetHud().ResetTransient();
    GetHud().Reset();
    Frame();
    LoadingStep(nullptr, singleFrame, 0, -1.0f);

    GetMenuMgr().StopMovie();
    LoadingStep(nullptr, singleFrame, 0, -1.0f);
    LoadingStep(nullptr, singleFrame, 0, -1.0f);
    if (ISoundSystem* sound = GetSoundSystem()) sound->FadeOutAll(0.0f);

    LoadingStep(nullptr, false, 0, -1.0f);
    GetInput().RefreshLocalDevices();
    Frame();
    LoadingStep(nullptr, singleFrame, 0, -1.0f);

    GetGameSound().StopMusic();
    GetGameSound().StopAll();
    Frame();

    game.ClearTargetEntities();
    game.ClearHintMarkers();
    game.ResetGameTime();
    game.SetGameSpeed(1.0f, 0.0f);
    GetCamera().ClearMagnets();
    Frame();

    ResetSoundThrottle();
    ResetAttackQueue();
    ResetActorPlayerMask();
    GetWeapons().ReleaseAllPrecache();
    GetConversationSystem().EndConversation();
    GetConversationSystem().Reset();
    GetConversationSystem().ReleasePanel();
    Frame();

    if (IsPatternManagerLoaded())
    {
        GetPatternManager().ClearAll();
        ClearPatterns();
    }
    if (CScheduler* scheduler = GetScheduler()) scheduler->Reset();
    ReleaseSkybox();
    if (IEntityDefinitions* defs = GetEntityDefinitions()) defs->Clear();
    Frame();

    if (fresh)
        ForgetZoneStates(singleFrame);
    else
        RememberDepartingZone();
    GetAutoMap().Reset();
    ResetMaterials();
    Frame();

    // The departing zone's smart records are forgotten, count and walk cursor too: a
    // record left counted but cleared would stall the next zone's walk.
    if (ISmartEntMgr* smart = GetSmartEntMgr()) smart->Reset();
    // The zone strings keep only what the remembered zones still name.
    GetZoneStore().CompactStrings(-1);
    LoadingStep(nullptr, singleFrame, 0, -1.0f);

    if (IWorld* world = GetWorld()) world->Clear();
    ClearAnimTables();
    GetInventorySystem().ClearZoneItems();
    GetTalentSystem().UnloadCategory(CTalentSystem::kCategoryZone);
    Frame();

    SetStateBit(kZoneActive, false);
    if (CMenuTeam* team = GetLiveTeamMenu()) team->ReleaseActorModels();
    LoadingStep(nullptr, singleFrame, 0, -1.0f);

    GetZoneExtension().UnloadZoneScene();
    SetStateBit(kSceneLoaded, false);
    Frame();
    LoadingStep(nullptr, singleFrame, 0, -1.0f);
    // The departing zone's character records go; the heroes' stay. A simulator course
    // whose course flag is clear keeps them.
    CSimulator& simulator = GetSimulator();
    if (!simulator.IsCourseActive() || simulator.GetCourseFlag()) GetCharacters().ReleasePendingRecords();
    Frame();
    // Every fight style rebuilds its talent icons.
    GetCombatStyles().BuildTalentIcons();
    // The simulator's zone-leaving handling while a course runs; otherwise nothing is
    // skipped.
    if (simulator.IsCourseActive())
    {
        if (!simulator.GetCourseFlag()) simulator.OnCourseZoneLeft();
    }
    else
        simulator.SetZoneStateSkipped(false);
    GetCombatHandlerDataSystem().ClearAll();
    Frame();

    // The powerup definitions go (their names live in the entity-name pool) and the
    // characters' passive powerups are attached again.
    GetPowerupAllocation().ResetPowerupDefs();
    // Every style is released and unloaded before the pool that holds their names goes.
    GetCombatStyles().ReleaseAll();
    GetCombatStyles().UnloadAllStyles();
    // The entity-name pool starts a new generation: no entity or definition of the
    // departing zone holds its names any more.
    ClearStringPool(GetStringPool3());
    GetCombatStyles().InitStandardNodeNames();
    Frame();
    GetMenuMgr().ReleaseUISounds();
    GetGameSound().StopAll();
    GetInventorySystem().ResetSelection();
    GetSoundSystem()->ResetAll(false);
    Frame();
    GetCamera().StopMotionPath();
    LoadingStep(nullptr, singleFrame, 0, -1.0f);
    Frame();

    GetFxManager()->StopAllEffects(-1);
    // The zone's effect templates go with its category: their ids fail from here on.
    GetFxManager()->UnloadEffectGroup(kZoneCategory);
    GetPrecacheMgr().UnloadCategory(kZoneCategory, false);
    Frame();
}

// ---------------------------------------------------------------------------------------
// The load

namespace
{
// The zone's bounds: its scene root's axis-aligned box, else its collision hull's box.
bool ZoneBounds(const CZonePlayfield& zone, SVec3& low, SVec3& high)
{
    float lo[3], hi[3];
    if (zone.GetZoneBounds(lo, hi))
    {
        low = {lo[0], lo[1], lo[2]};
        high = {hi[0], hi[1], hi[2]};
        return true;
    }
    Tolan::VyrnSharedODL::igCollideHull* stored = zone.GetSceneHull();
    if (!stored) return false;
    CCollideHull hull;
    hull.SetHull(stored);
    return hull.GetBounds(low, high);
}
} // namespace

bool CMap::LoadZone(bool keepStates)
{
    if (!(m_uState & kLoadPending)) return true;
    CGame& game = GetGameObject();
    if (!game.GetMainPlayfield()) return false;
    if (!CanLoadZone(GetZoneName())) return RefuseZoneLoad(true);

    if (GetNetPlayManager().IsSessionActive()) GetNetPlayManager().RestartTimeout(60.0f);
    GetOptions().ApplyAll();
    const bool fresh = !keepStates && ((m_uState & kFreshStart) || m_sZoneDisplayName.empty());
    // The pause menu is asked for unless a menu is live; the request is deferred, and the
    // loading screen's own request further on takes its place.
    CMenuMgr& menus = GetMenuMgr();
    if (!menus.GetLiveMenu()) menus.OpenMenuByName(menus.GetPauseMenuName(), "");
    GetClock().Pause();

    // The zone's files are read ahead while the departing zone is torn down; what its
    // caches still hold is queued once the tear-down and the data unload have let it go.
    CFileSetReadAhead zoneFiles;
    SZoneFilesQueued zoneFilesQueued;
    QueueZoneFilesReadAhead(zoneFiles, GetZoneName(), zoneFilesQueued);
    QueueWalkTargetReadAhead(zoneFiles);
    TearDownZone(fresh, false);

    GetPythonGameInterface().Reset();
    game.SetRecallActive(1);
    GetCamera().RegisterOptions();
    Frame();

    // The walk-target marker gives up its model while the zone's resources are rebuilt.
    CWalkTargetIndicator* walkTarget = GetWalkTargetIndicator();
    if (walkTarget) walkTarget->Release();
    GetShadowMgr().Shutdown();
    game.ResetPickTargets();
    GetConversationSystem().EndConversation();
    GetConversationSystem().ReleasePanel();
    GetHud().UnloadZone();
    menus.ReleaseZoneResources();
    GetScene().ClearModels();
    GetPrecacheMgr().UnloadCategory(kDataCategory, false);
    QueueZoneFilesReadAhead(zoneFiles, GetZoneName(), zoneFilesQueued);
    GetScene().EndZoneChange();
    // Memory pools 4, 16 and 7 are not released here: the general game pool still holds
    // the zone table, strings and documents loaded at start-up, which are not reloaded.
    Frame();
    GetScene().BeginZoneChange();
    GetShadowMgr().Init();
    if (walkTarget) walkTarget->Init();
    menus.RestoreZoneResources();
    GetHud().LoadZone();
    GetConversationSystem().InitPanel();
    Frame();
    if (IPlayfield* main = game.GetMainPlayfield()) main->SetCameraPair(32.0f, 4096.0f);
    Frame();
    Frame();

    // Hero changes the players asked for take effect now.
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
    {
        const handle_str<0> pending = game.GetPendingCharacter(player);
        if (!pending.value()) continue;
        game.ChangeActivatingHero(player, pending);
        game.SetPendingCharacter(player, handle_str<0>());
    }
    Frame();
    // An online co-op game starts each zone with the records' stored actor states and
    // revive countdowns let go.
    if (GetNetPlayManager().HasState(2) && game.IsRuntimeFlag11()) GetCharacters().ResetRecordTimers();

    m_sZoneTitle.assign("");
    Frame();
    ShowLoadingScreen(GetZoneName(), false);
    LoadingStep(nullptr, false, 0, -1.0f);
    game.SetStateFlag0(false);
    game.SetStateFlag1(false);
    SelectZonePresence(GetZoneName());

    IPlayfield* playfield = game.GetMainPlayfield();
    if (playfield) playfield->Disable();
    Frame();
    GetLoadScreen().BeginIfLoadingMenu();
    LoadingStep(nullptr, false, 0, -1.0f);
    LoadingStep(nullptr, false, 0, -1.0f);

    char name[64];
    strcpy_Safe(name, GetZoneName(), int32_t(sizeof(name)));
    g_record.m_iPackages = 0;
    g_record.m_iSpawned = 0;
    g_record.m_szZoneScript[0] = 0;
    if (GetZoneInfoSystem().FindZone(name) == 0)
    {
        GetCommand().Execute("openmenu main");
        SetStateBit(kLoadPending, false);
        GetLoadScreen().End();
        return false;
    }
    // The additional-content package is optional: a zone without one loads no list and
    // says nothing; one that is there but damaged is still reported by the load.
    char dlcPackage[96];
    if (ZonePackageName(dlcPackage, "dlc/maps", name, "_dlc") && GetPrecacheMgr().PackageExists(dlcPackage))
        LoadZonePackage("dlc/maps", name, "_dlc");
    if (!LoadZonePackage("generated/maps", name, ""))
    {
        ReportError("CMap: zone \"%s\" not loaded: its package list \"packages/generated/maps/%s.pkgb\" "
                    "cannot be loaded\n",
                    name, name);
        GetCommand().Execute("openmenu main");
        SetStateBit(kLoadPending, false);
        GetLoadScreen().End();
        return false;
    }

    Frame();
    char zonePath[256];
    strcpy_Safe(zonePath, DeriveZoneNames(name), int32_t(sizeof(zonePath)));
    LoadingStep(nullptr, false, 0, -1.0f);

    LoadEntityFile("data/common_ents.xmlb", kZoneCategory);
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    LoadEntityFile("data/item_ents.xmlb", kItemCategory);

    Frame();
    g_spawnList.m_iCount = 0;
    m_iLevel = -1;
    LoadingStep(nullptr, false, 0, -1.0f);

    CZonePlayfield& extension = GetZonePlayfieldObject();
    const bool sceneLoaded = extension.LoadZoneScene(zonePath);
    SetStateBit(kSceneLoaded, sceneLoaded);
    if (!sceneLoaded)
    {
        ReportError("CMap: zone \"%s\" not loaded: its scene \"%s.igb\" cannot be read\n", name, zonePath);
        // The zone that was left is loaded instead on the next call.
        char previous[64];
        strcpy_Safe(previous, m_sPreviousZone.c_str(), int32_t(sizeof(previous)));
        SetZoneToLoad(previous);
        SetStateBit(kFreshStart, false);
        SetStateBit(kLoadPending, true);
        GetLoadScreen().End();
        return false;
    }

    SVec3 boundsMin = {0.0f, 0.0f, 0.0f}, boundsMax = {0.0f, 0.0f, 0.0f};
    bool haveBounds = ZoneBounds(extension, boundsMin, boundsMax);
    float floorHeight;
    if (haveBounds)
        floorHeight = boundsMin.z - kFloorBelowScene;
    else
        // No scene bounds: no floor, so nothing is killed for being low.
        floorHeight = CGame::kNoFloor;
    game.SetReviveValue(floorHeight);
    Frame();

    char zoneFile[256];
    const int written = std::snprintf(zoneFile, sizeof(zoneFile), "%s.xmlb", zonePath);
    LoadingStep(nullptr, false, 0, -1.0f);
    char zoneScript[64] = {};
    XmlbDocument zoneDocument;
    IEntityDefinitions* defs = GetEntityDefinitions();
    if (written > 0 && size_t(written) < sizeof(zoneFile) && defs &&
        zoneDocument.Load(zoneFile, true, kZoneCategory, false))
    {
        Frame();
        defs->LoadDocument(zoneDocument, zoneDocument.GetRootNode(), kZoneCategory, false, 0, nullptr);
        defs->ReadInstances(zoneDocument, zoneDocument.GetRootNode(), g_spawnList);
        QueueSpawnReadAhead(zoneFiles);
        if (!haveBounds) haveBounds = ZoneBounds(extension, boundsMin, boundsMax);
        LoadingStep(nullptr, false, 0, -1.0f);
        float lo[3] = {boundsMin.x, boundsMin.y, boundsMin.z};
        float hi[3] = {boundsMax.x, boundsMax.y, boundsMax.z};
        strcpy_Safe(zoneScript, ReadZoneKeys(defs->FindDef("world"), lo, hi, floorHeight),
                    int32_t(sizeof(zoneScript)));
        QueueZoneScriptReadAhead(zoneFiles, zoneScript[0] ? zoneScript : GetZoneName());
        // The combat system's effect files, which the zone's keys (just read) choose, are
        // read ahead of its start in the zone's precache, before the spawn loop's files.
        GetCombatSystem().QueueEffectReads(zoneFiles);
        boundsMin = {lo[0], lo[1], lo[2]};
        boundsMax = {hi[0], hi[1], hi[2]};
    }
    else if (defs)
        ReportError("CMap: zone \"%s\": its instance file \"%s\" cannot be read (%s); the zone holds no "
                    "characters or objects\n",
                    name, zoneFile, zoneDocument.GetLoadError());

    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    if (IEntityGrid* grid = GetEntityGrid())
        grid->Setup(boundsMin, boundsMax, {m_vMapCellSize[0], m_vMapCellSize[1], m_vMapCellSize[2]});

    const SVec3 worldOrigin = {(boundsMin.x + boundsMax.x) * 0.5f, (boundsMin.y + boundsMax.y) * 0.5f,
                               (boundsMin.z + boundsMax.z) * 0.5f + kWorldEntityRaise};
    const SVec3 noAngles = {0.0f, 0.0f, 0.0f};
    // The world entity reads its own keys (the automap picture) from the "world" definition.
    CEntity* worldEntity = CreateEntityByClassName(
        "worldent", "world", defs ? defs->FindDef("world") : nullptr, worldOrigin, noAngles);
    if (worldEntity && worldEntity->GetFactory() == &CWorldEntity::s_factory)
    {
        auto* world = static_cast<CWorldEntity*>(worldEntity);
        world->SetSceneRoot(extension.GetSceneRoot(), extension.GetSceneHull());
        world->SetZoneBounds(boundsMin, boundsMax);
    }
    if (worldEntity && GetWorld()) GetWorld()->SetWorldEntityHandle(worldEntity->GetHandle());
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);

    GetPathGrid().LoadNavGridFor(name, boundsMin.z);
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    if (defs) defs->ValidateAll();
    Frame();

    const float origin[3] = {worldOrigin.x, worldOrigin.y, worldOrigin.z};
    PrecacheZone(fresh, origin, zoneFiles);
    GetCombatStyles().PrecacheAll();
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);

    // What the zone store remembers of this zone comes back.
    EntityStateStore& store = GetZoneStore();
    const bool restoredStore = store.IsLoaded();
    const int32_t rememberedIndex = store.FindZone(name);
    const bool remembered = rememberedIndex >= 0;
    if (remembered)
    {
        LoadingStep(nullptr, false, 0, -1.0f);
        store.RestoreSmartRecords(store.GetZone(rememberedIndex));
        store.CompactStrings(-1);
        LoadingStep(nullptr, false, 0, -1.0f);
        store.RestoreConversations(store.GetZone(rememberedIndex));
        LoadingStep(nullptr, false, 0, -1.0f);
        store.RestoreAutomap(store.GetZone(rememberedIndex));
    }
    Frame();
    if (!m_sSoundFile.empty()) GetGameSound().PlayMusic(m_sSoundFile.c_str());

    IFxManager* fx = GetFxManager();
    auto ambient = [fx](bool on, const char* file) -> int32_t
    {
        if (!on || !fx) return 0;
        fx->LoadEffectFile(file, kZoneCategory);
        return int32_t(fx->GetEffectId(file, kZoneCategory));
    };
    m_iAstralEffect = ambient(IsAstral(), "ambient/astral_move");
    m_iColdEffect = ambient(IsCold(), "base/misc/cold_breath");
    m_iUnderwaterEffect = ambient(IsUnderwater(), "base/misc/under_water");
    Frame();

    SpawnZoneEntities(remembered ? &store.GetZone(rememberedIndex) : nullptr);
    Frame();
    if (remembered) store.RespawnUnslotted(store.GetZone(rememberedIndex));
    Frame();

    FinishZoneLoad(fresh, origin, zoneScript);

    if (restoredStore)
    {
        // A restored save ends here: the party stands where the save left it.
        store.SetLoaded(false);
        SZoneHeroState record;
        std::memcpy(&record, store.GetHeroState(), sizeof(record));
        PlacePartyFromZoneRecord(record);
    }

    SetStateBit(kFreshStart | kLoadPending, false);
    SetStateBit(kZoneActive, true);
    Frame();
    GetPrecacheMgr().UnloadCategory(kDataCategory, true);
    game.OnZoneLoaded();
    Frame();
    ++g_record.m_iLoaded;
    return true;
}

void CMap::PrecacheZone(bool fresh, const float*, CFileSetReadAhead& readAhead)
{
    CGame& game = GetGameObject();
    LoadingStep(nullptr, false, 0, -1.0f);
    InitMaterials();
    game.SpawnHeroes(fresh, IsRestoredFromSave());
    Frame();
    // A course's package and its characters' definitions.
    if (GetSimulator().IsCourseActive())
    {
        LoadingStep(nullptr, false, 0, -1.0f);
        GetSimulator().LoadCoursePackage();
    }
    Frame();
    // The heroes of the four players.
    GetTalentSystem().ReleaseChangedHeroes();
    Frame();
    GetTeamBonus().FindActiveBonus();
    Frame();
    game.ClearHeroes();
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
    {
        Frame();
        const handle_str<0> character = game.GetPlayerCharacter(player);
        if (character.value()) game.CreateHero(character.c_str(), player);
    }
    Frame();
    CollectPartyActors();
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    // With the heroes made, the files the styles' precache reads after this step are known:
    // they are read ahead while the combat system starts, after the files it reads.
    readAhead.SetQueueFlags(kReadAheadLater);
    GetCombatStyles().QueuePrecacheReads(readAhead);
    readAhead.SetQueueFlags(0);
    GetCombatSystem().Init(true);
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    GetInventorySystem().SetupZone();
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
    GetMenuMgr().InitZoneUI();
    Frame();
    GetGameSound().Init();
    Frame();
    GetCombatStyles().ReleaseTalentIcons();
    Frame();
    LoadingStep(nullptr, false, 0, -1.0f);
}

void CMap::SpawnZoneEntities(const ZoneStateRecord* remembered)
{
    IWorld* world = GetWorld();
    if (!world) return;
    int32_t spawnIndex = 1;
    // Only the first "zoneenemies" of the zone's enemy actors spawn, when a count is set.
    const int32_t enemyLimit = GetZoneEnemyLimit();
    int32_t enemies = 0;
    for (int32_t i = 0; i < g_spawnList.m_iCount; ++i)
    {
        const SEntityInstance& item = g_spawnList.m_aItems[i];
        if (enemyLimit >= 0 && IsZoneEnemyActorType(item.m_type) && enemies++ >= enemyLimit) continue;
        const handle_str<3> instance = item.m_name;
        const handle_str<3> parent = item.m_parent;
        if (parent.value() && instance.value()) world->SetParent(parent.c_str(), instance.c_str());
        LoadingStep(nullptr, false, 0, -1.0f);

        const SVec3& origin = item.m_vPosition;
        const SVec3& angles = item.m_vAngles;
        CEntity* entity;
        {
            // The instance name is interned already: the entity takes its handle.
            const CKnownEntityName known(instance);
            entity = SpawnEntity(item.m_type, instance.c_str(), origin, angles, 0);
            if (!entity)
                entity = CreateEntityByClassName("gameent", instance.c_str(), nullptr, origin, angles);
        }
        if (!entity) continue;

        // The collected box, mended, is the bounds of an entity without a model of its own.
        SVec3 boxMin = item.m_vExtentsMin;
        SVec3 boxMax = item.m_vExtentsMax;
        MendSpawnBox(boxMin, boxMax);
        RecordSpawned(entity, boxMin, boxMax);
        if (IsEntityOfClass(entity, CGameEntity::s_factory))
        {
            auto* gameEntity = static_cast<CGameEntity*>(entity);
            // An actor's box comes from its character even where no scene of its model is
            // loaded (as in the headless game).
            if (!gameEntity->HasModel() && !IsEntityOfClass(entity, CActor::s_factory))
                gameEntity->SetBounds(boxMin, boxMax);
        }

        // "resetstate" entities start as the zone file places them on every visit.
        const bool resetState = (entity->GetStateByte() & kStateResetState) != 0;
        if (entity->WantsSmart())
        {
            if (resetState) continue;
            if (!remembered) entity->MakeSmart();
            world->RemoveEntity(entity->GetHandle());
            continue;
        }
        entity->SetStateSlot(int16_t(spawnIndex));
        ++spawnIndex;
        // A remembered entity takes its remembered state, or goes when it was gone.
        if (remembered && !resetState && !GetZoneStore().LoadEntityState(*remembered, entity))
            world->RemoveEntity(entity->GetHandle());
    }
}

void CMap::FinishZoneLoad(bool fresh, const float* origin, const char* zoneScript)
{
    CGame& game = GetGameObject();
    ResetTeamOrderCooldowns();
    GetMultiplayer().SetZoneStartTime();
    // The explored-area grid is on again; a combat-locked zone is explored from the start.
    GetAutoMap().SetEnabled(true);
    if (IsZoneCombatLocked()) GetAutoMap().RevealAll();
    LoadingStep(nullptr, false, 0, -1.0f);
    game.SetSpecialMode(0);
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
        GetProfileInfo().SetPlayerFloat(player, kKillsStatistic, 0.0f);
    // The team's level follows the zone's: a third of it.
    int32_t zoneLevel = -1;
    if (GetEffectiveLevel(&zoneLevel) >= 0)
        if (SCharacterRecord* team = GetCharacters().GetRecordByName("team_character", -1))
            if (team->IsTeamRecord()) team->SetLevelExperience(zoneLevel / 3);

    CZoneInfoSystem& zones = GetZoneInfoSystem();
    const uint8_t zoneIndex = zones.FindZone(GetZoneName());
    if (const CZoneInfo* zone = zoneIndex ? zones.GetZone(zoneIndex) : nullptr)
    {
        game.ClearObjectiveCategories();
        game.AddObjectiveCategory(zone->GetObjectiveCategory().c_str());
    }
    // The simulator's zone start: the heroes' average level in a comic mission, else no
    // points.
    if (GetSimulator().IsComicMission())
        GetSimulator().ComputeAverageHeroLevel();
    else
        GetSimulator().SetPoints(0);

    LoadingStep(nullptr, false, 0, -1.0f);
    game.PlaceHeroesAtStart(m_sPreviousZone.c_str(), m_sLinkName.c_str());
    LoadingStep(nullptr, false, 0, -1.0f);
    UpdatePartyRecords(true, fresh);
    GetPathGrid().LoadWaypointGraphFor(GetZoneName());
    m_sCurrentZone.assign(GetZoneName());

    // The camera goes behind the first living hero, or looks at the world's origin.
    ICamera& camera = GetCamera();
    camera.ResetFOV();
    LoadingStep(nullptr, false, 0, -1.0f);
    CEntity* lead = nullptr;
    for (int32_t i = 0; i < game.GetHeroCount() && !lead; ++i)
        lead = GetEntity(game.GetHero(i));
    if (lead) GetAutoMap().RevealAt(lead->GetOrigin(), CAutoMap::kHeroRevealRadius);
    if (lead)
        camera.PlaceBehindEntity(lead);
    else if (origin)
        camera.Place({origin[0] + 1.0f, origin[1], origin[2] + 1.0f}, {origin[0], origin[1], origin[2]});

    game.ResetCameraTracking();
    LoadingStep(nullptr, false, 0, -1.0f);
    GetAi().ResetForZone();
    ResetAttackQueue();
    // A network wait that starts soon after the load shows the wait notice.
    GetClient()->ArmNetWaitNotice(32);
    LoadingStep(nullptr, false, 0, -1.0f);
    RunZoneStartPasses();

    const char* script = zoneScript && zoneScript[0] ? zoneScript : GetZoneName();
    strcpy_Safe(g_record.m_szZoneScript, script, int32_t(sizeof(g_record.m_szZoneScript)));
    LoadingStep(nullptr, false, 0, -1.0f);
    // The interpreter keeps the zone variables only while the map restores a saved zone.
    GetPythonGameInterface().StartScript(script);
    LoadingStep(nullptr, false, 0, -1.0f);
    LoadingStep(nullptr, false, 0, -1.0f);

    GetClock().Resume();
    LoadingStep(nullptr, false, 0, -1.0f);
    GetGameSound().StartMusic(false);
    LoadingStep(nullptr, false, 0, -1.0f);
    CHud& hud = GetHud();
    hud.Start(false);
    hud.StartFade(IsStartBlack() && !IsRestoredFromSave() ? 1.0f : 0.0f, 0.0f, false);
    LoadingStep(nullptr, false, 0, -1.0f);
    GetLoadScreen().End();

    // The zone's statistics restart when the load entered another zone.
    if (zoneIndex != m_uZoneStatsIndex)
    {
        m_zoneStats.Start(zoneIndex);
        m_uZoneStatsIndex = zoneIndex;
    }
    GetMenuMgr().ClearMenuHistory();
    GetMenuMgr().LoadUISounds();
    hud.Show();

    game.ClearControlLocks();
    game.SetRuntimeFlag12(false);
    for (int32_t player = 0; player < CGame::kPlayers; ++player)
        if (GetMultiplayer().IsControllerActive(player)) game.SetPlayerSavedFlag(player);

    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    hud.AddMessage(GetZoneDisplayName(), 3.99f, kWhite, 3);
    if (GetNetPlayManager().IsSessionActive()) GetNetPlayManager().BroadcastReadyState();
    // The zone's arrival checkpoint.
    // Not while a simulator course runs.
    if (!GetSimulator().IsCourseActive()) GetCommand().Queue("runscript checkpointSave()");
    SetActorZoneStartTime(game.GetGameTime());
    hud.SetAutoMapMode(1);
    GetConversationSystem().StoreChosenResponses(false);
    if (IPlayfield* playfield = game.GetMainPlayfield()) playfield->Enable();
    SetStateBit(kRestored | kFirstMission, false);
}
