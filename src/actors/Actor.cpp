// The actor's construction and destruction, its record pools, its stat cache and the
// casts by which the rest of the game reaches actors.
#include "actors/Actor.h"
#include "actors/MultipartManager.h"

#include "actors/ActorSounds.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ai/IAI.h"
#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/TalentValues.h"
#include "collision/PathGrid.h"
#include "core/HandlePool.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/Text.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "game/session/Game.h"
#include "powerups/PowerupSystem.h"
#include "powerups/StatCache.h"
#include "render/Model.h"
#include "render/ShadowMgr.h"

CEntityFactory<CActor, CPhysicalEntity> CActor::s_factory("actor", "physent");

namespace
{
constexpr uint32_t kPoolSize = 32;

struct SStatCacheSlot
{
    uint32_t m_uOwner = 0;
    StatCache m_cache;
};

CHandlePool<SCombatState, kPoolSize>& CombatStates()
{
    static auto* pool = new CHandlePool<SCombatState, kPoolSize>();
    return *pool;
}

CHandlePool<SStatCacheSlot, kPoolSize>& StatCaches()
{
    static auto* pool = new CHandlePool<SStatCacheSlot, kPoolSize>();
    return *pool;
}

// Handed out while the pool is full; the recompute never writes it, so one actor's
// effects never show on another.
const StatCache& NeutralStatCache()
{
    static const StatCache s_neutral = []
    {
        StatCache cache;
        cache.statusFlags = 0;
        return cache;
    }();
    return s_neutral;
}

bool g_bSoundThrottleReset = false;
bool g_bPlacementFollows = false;
// A bit for each world slot in which an actor was made, cleared by NextActorInWorld once the
// slot holds no actor; kept with the flags above, which every construction writes.
uint64_t g_auActorSlots[CWorld::kSlots / 64] = {};
// The actors answer the queries that other subsystems ask of them from program start.
const bool g_bServicesInstalled = (InstallActorServices(), true);

void KeepAlive()
{
    GetClient()->RenderFrame(0);
}
} // namespace

int32_t GetCombatStatesInUse()
{
    return CombatStates().GetUsedCount();
}

int32_t GetStatCachesInUse()
{
    return StatCaches().GetUsedCount();
}

const StatCache* GetNeutralStatCache()
{
    return &NeutralStatCache();
}

void CActor::SetPlacementFollows(bool on)
{
    g_bPlacementFollows = on;
}

CActor::CActor(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin, const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles)
{
    const bool placementFollows = g_bPlacementFollows;
    g_bPlacementFollows = false;
    // From here on the entity is an actor (its class bits are the actor's).
    const uint32_t slot = m_uHandle & CWorld::kIndexMask;
    g_auActorSlots[slot / 64] |= uint64_t(1) << (slot % 64);
    // Fields and the seven member proxies take their defaults in their declarations.
    m_vMoveDestination = {kUnsetPosition, kUnsetPosition, kUnsetPosition};
    for (uint8_t& layer : m_auAnimLayers)
        layer = kNoAnimLayer;
    // The combat state, or none when the pool is full.
    const int32_t index = CombatStates().Take();
    if (index >= 0)
    {
        m_pCombatState = new (CombatStates().Slot(index)) SCombatState();
        m_pCombatState->m_uOwner = m_uHandle;
        m_uCombatState = CombatStates().HandleAt(index);
    }
    SetState(kSConstructed, false);
    if (!g_bSoundThrottleReset)
    {
        g_bSoundThrottleReset = true;
        ResetSoundThrottle();
    }
    KeepAlive();
    if (IPowerupSystem* powerups = GetPowerupSystem(); powerups && m_pStatCache == nullptr)
    {
        StatCache* cache = GetRawStatCache();
        if (m_pStatCache) powerups->RecomputeStatCacheFor(this, cache);
    }
    m_sRemoveDelay = 20;
    SetState(kSAiControl, true);
    SetState(0 * 8 + 1, false);
    SetState(kSUseSearchPending, false);
    SetState(2 * 8 + 2, false);
    SetState(kSConstructMark, true);
    m_iPlayerSlot = -1;
    m_uMultipartSet = 0;
    ClearAnimLayers();
    // Spreads the actors' first thinks: 0 to 0.5 s in steps of 0.05 s.
    m_fStatsTimeStamp = GetGameTime() + 0.05f * float(RandomInt(0, 10, true));
    KeepAlive();
    SetState(kSEventReady, true);
    SetState(kSControlA, true);
    SetState(kSControlB, true);
    KeepAlive();
    const char* pickups = def ? def->GetString("randompickups", nullptr) : nullptr;
    if (pickups)
    {
        const int32_t n = int32_t(std::strtol(pickups, nullptr, 10));
        m_iRandomPickups = n < 0 ? 0 : (n > 5 ? 5 : n);
    }
    else
        m_iRandomPickups = 3;
    KeepAlive();
    m_iSoundSet = -1;
    m_iDecal = CShadowMgr::kNoDecal;
    KeepAlive();
    m_pRecord = GetCharacters().GetRecordByName("default", -1);
    m_character.Assign("default");
    m_flags.Clear(27);
    PublishFlags();
    m_flags.Clear(26);
    PublishFlags();
    SetFlagBit(kFlagTargetLockable, true);
    SetState(kSStopNothing, false);
    SetFlagBit(5, true);
    // Unlike other physical entities, an actor stays in the world: it is no smart entity
    // unless its definition asks.
    m_flags.Assign(kFlagSmartEnt, def && def->GetBoolDefault("smartent", false));
    PublishFlags();

    const int32_t room = GetModelRoom(GetActorModelPolicy());
    if (room <= kRefreshModelRoom) ProcessAllActors(true, room == 1);
    if (room <= kGiveUpModelRoom)
    {
        TryAct(nullptr, 0.0f, false, nullptr);
        SetState(kSConstructed, false);
        return;
    }
    KeepAlive();
    // The path follower comes from CPathGrid::AllocPath on the first move request
    // (EnsurePathFollower), so actors that never walk a path hold none of the grid's pool.
    ResetState();
    ReadDefinition(def);
    if (m_pRecord && (m_pRecord->m_uFlagsB & kFlagB_TalentValuesStale))
        m_pRecord->RecomputeTalentValues(this);
    // The box comes from the character's size; a character that borrows a hero's skin takes
    // its box with the skin instead.
    if (!m_pRecord ||
        GetTalentValues().GetNamedValue(m_pRecord, CTalentValues::kHeroSkinVal, nullptr) != 1.0f)
        SetScale(GetLeaderSizeFactor(), false);
    ReleaseDecal();
    {
        SVec3 half;
        GetHalfExtents(half);
        const float scale = m_pRecord ? m_pRecord->m_fScaleFactor : 1.0f;
        m_iDecal = GetShadowMgr().CreateDecal(half.x * 1.5f * scale);
    }
    KeepAlive();
    m_uBrain = GetAi().CreateBrain(this, def);
    GetAi().ReadBrainKeys(m_uBrain, def);
    DressMultipartSkin();
    KeepAlive();
    AcquireActorSoundSet(m_pRecord, m_iSoundSet);
    KeepAlive();
    CBoltOn::Spawn(BoltOnSlots(), m_pRecord, GetModel(), GetPoolId(), false);
    KeepAlive();
    // A placement straight after the construction snaps the actor to the grid, which
    // refreshes the marks from the same actors: between the two nothing moves an actor,
    // reads the marks or changes a cell's blockers (actors block no cell).
    if (!placementFollows || TestState(kSSpawnExactLocation)) GetPathGrid().Update(true);
    KeepAlive();
    m_flags.Clear(kFlagSpinnable);
    PublishFlags();
    // Heroes wait disabled until the zone set-up gives them a place.
    if (IsHeroSide()) SetFlagBit(kFlagEnabled, false);
    KeepAlive();
    SetState(kSConstructed, true);
    // The first think falls on the spread time stamp.
    ScheduleThink(m_fStatsTimeStamp - GetGameTime());
}

CActor::~CActor()
{
    if (IPowerupSystem* powerups = GetPowerupSystem())
    {
        powerups->RemovePowerupsBulk(this, 1, false);
        StatCache* cache = GetRawStatCache();
        if (m_pStatCache) powerups->RecomputeStatCacheFor(this, cache);
    }
    CBoltOn::DetachAll(BoltOnSlots());
    GetMultipartManager().FreePart(m_uMultipartSet);
    m_uMultipartSet = 0;
    ReleaseModelInstance();
    ReleaseDecal();
    ReleaseActorSoundSet(m_iSoundSet);
    m_iSoundSet = -1;
    if (m_uBrain) GetAi().FreeBrain(m_uBrain);
    m_uBrain = 0;
    // The path states are kept by world slot: a preview owns none.
    if (!IsPreview()) ReleasePathFollower();
    ReleasePlayerControlRecord();
    const int32_t index = CombatStates().IndexOfHandle(m_uCombatState);
    if (index >= 0) CombatStates().Release(index);
    m_pCombatState = nullptr;
    m_uCombatState = 0;
    ReleaseStatCache();
}

CActor::CActor(SPreviewTag) : CPhysicalEntity(0, "preview", nullptr, SVec3{}, SVec3{})
{
    // No world slot, no combat state, brain, model or decal: the stand-in only carries a
    // record and the stat cache its powerups fill. Handle 0 names no entity of its own, so
    // the powerup system treats it as a detached actor record.
    m_uState1 = uint8_t(m_uState1 | kS1DetachedActor);
    m_iPlayerSlot = -1;
    m_iDecal = CShadowMgr::kNoDecal;
    SetFlagBit(5, true);
    m_flags.Clear(kFlagEnabled);
    m_pRecord = GetCharacters().GetRecordByName("default", -1);
    m_character.Assign("default");
    if (IPowerupSystem* powerups = GetPowerupSystem())
    {
        StatCache* cache = GetRawStatCache();
        if (m_pStatCache) powerups->RecomputeStatCacheFor(this, cache);
    }
}

CActor* CActor::CreatePreview()
{
    void* block = PoolAllocAlignedZeroed(uint32_t(sizeof(CActor)), uint16_t(alignof(CActor)), kPoolGameAlias,
                                         "preview actor");
    return block ? new (block) CActor(SPreviewTag{}) : nullptr;
}

void CActor::DestroyPreview(CActor* actor)
{
    if (!actor) return;
    // The destructor takes the attached powerups off, recomputes the cache and lets it go.
    actor->~CActor();
    PoolFree(actor, kPoolGameAlias);
}

void CActor::BindPreviewRecord(SCharacterRecord* record)
{
    if (!IsPreview()) return;
    m_pRecord = record;
    if (record)
    {
        m_character.Assign(record->m_name.c_str());
        ApplyTeam(int32_t(record->m_uTeam));
    }
    m_uTarget = 0;
}

void CActor::ResetState()
{
    const float now = GetGameTime();
    m_fNextIdleTime = NextIdleTime();
    (void)now;
    m_fSpecialMeter = 0.0f;
    m_uVictimState = 2;
    m_uAttacker = 0;
    m_uTarget = 0;
    if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->RemovePowerupsBulk(this, 0, false);
    SetState(kSUseSearchPending, false);
    SetState(kSGunMode, false);
    SetState(kSInvisible, false);
    SetState(kSInputIgnored, false);
    m_uStateByteField = 16;
    m_pNode = nullptr;
    ClearAiFields();
    if (m_uBrain) GetAi().ResetBrain(m_uBrain);
}

float CActor::NextIdleTime() const
{
    return GetGameTime() + 30.0f + float(RandomInt(0, 10, true));
}

void CActor::TeleportTo(const SVec3& origin, const SVec3& angles)
{
    SetOriginAndAngles(origin, angles);
}

// ---------------------------------------------------------------------------------------
// Stat cache

StatCache* CActor::GetStatCacheRebuilt()
{
    StatCache* cache = GetRawStatCache();
    if (cache && cache->IsDirty() && cache != &NeutralStatCache())
        if (IPowerupSystem* powerups = GetPowerupSystem()) powerups->RecomputeStatCacheFor(this, cache);
    return cache;
}

StatCache* CActor::GetRawStatCache()
{
    if (m_pStatCache) return m_pStatCache;
    CHandlePool<SStatCacheSlot, kPoolSize>& pool = StatCaches();
    if (SStatCacheSlot* slot = pool.Find(m_uStatCache); slot && slot->m_uOwner == m_uHandle)
        return m_pStatCache = &slot->m_cache;
    const int32_t index = pool.Take();
    if (index < 0) return const_cast<StatCache*>(&NeutralStatCache());
    SStatCacheSlot* slot = new (pool.Slot(index)) SStatCacheSlot();
    slot->m_uOwner = m_uHandle;
    m_uStatCache = pool.HandleAt(index);
    return m_pStatCache = &slot->m_cache;
}

void CActor::ReleaseStatCache()
{
    if (m_uStatCache == 0 || !m_pStatCache) return;
    const int32_t index = StatCaches().IndexOfHandle(m_uStatCache);
    if (index >= 0) StatCaches().Release(index);
    m_uStatCache = 0;
    m_pStatCache = nullptr;
}

float CActor::GetGravityFactor() const
{
    const StatCache* cache = m_pStatCache ? m_pStatCache : &NeutralStatCache();
    const float factor = m_fGravityFactor * cache->gravityScale;
    // A live touch attack keeps the actor floating.
    return IsTouchAttackLive() && factor > 0.5f ? 0.5f : factor;
}

float CActor::GetLeaderSizeFactor() const
{
    const bool noScale = m_pRecord && m_pRecord->m_pStats && m_pRecord->m_pStats->IsNoLeaderScale();
    return IsLeader() && !noScale ? 1.28f : 1.0f;
}

float CActor::GetSizeFactor()
{
    float size = GetStatCache()->scaleFactor;
    size = size < 0.3f ? 0.3f : (size > 2.5f ? 2.5f : size);
    return GetLeaderSizeFactor() * m_fScaleTarget * size;
}

// ---------------------------------------------------------------------------------------
// Casts

CActor* AsActor(CEntity* entity)
{
    // IsEntityOfClass written out: the is-a bit of an unlinked class is -1, which no mask has.
    return entity && entity->GetFactory()->GetIsAMask().Test(CActor::s_factory.GetIsABit())
               ? static_cast<CActor*>(entity)
               : nullptr;
}

CActor* GetActor(uint32_t handle)
{
    return handle ? AsActor(GetEntity(handle)) : nullptr;
}

CActor* NextActorInWorld(IWorld& world, int32_t& slot)
{
    // A slot's bit is set from the start of its actor's construction on and stays set
    // until a walk finds no actor there: a slot that holds an actor always has its bit.
    const int32_t from = slot < 0 ? 0 : slot;
    for (int32_t word = from / 64; word < CWorld::kSlots / 64; ++word)
    {
        uint64_t bits = g_auActorSlots[word];
        if (from > word * 64) bits &= ~uint64_t(0) << (from % 64);
        for (; bits; bits &= bits - 1)
        {
            const int32_t at = word * 64 + __builtin_ctzll(bits);
            if (CActor* actor = AsActor(world.GetEntityByIndex(at)))
            {
                slot = at;
                return actor;
            }
            g_auActorSlots[word] &= ~(uint64_t(1) << (at % 64));
        }
    }
    slot = CWorld::kSlots;
    return nullptr;
}

namespace
{
// The kind's factory is looked up by name once and kept: factories live for the run, and
// these casts run many times a frame.
CEntity* AsKind(CEntity* entity, const char* kind, const IEntityFactory*& factory)
{
    if (!entity) return nullptr;
    if (!factory) factory = FindEntityFactory(kind);
    return factory && IsEntityOfClass(entity, *factory) ? entity : nullptr;
}
} // namespace

CEntity* GetEntityChecked(uint32_t handle)
{
    static const IEntityFactory* s_factory = nullptr;
    return handle ? AsKind(GetEntity(handle), "ent", s_factory) : nullptr;
}

CEntity* AsPickupWeaponEntity(CEntity* entity)
{
    static const IEntityFactory* s_factory = nullptr;
    return AsKind(entity, "pickupweaponent", s_factory);
}

CEntity* AsTileEntity(CEntity* entity)
{
    static const IEntityFactory* s_factory = nullptr;
    return AsKind(entity, "tileent", s_factory);
}
