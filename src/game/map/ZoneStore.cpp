// The running game's zone state store, the CMap operations over it, the saved map
// sections with their checks, and the co-op completion counters.
#include "game/map/ZoneStore.h"

#include <cstring>

#include "actors/ActorTeam.h"
#include "core/HandleStr.h"
#include "core/Text.h"
#include "entities/EntityState.h"
#include "game/map/Map.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "game/session/SaveStream.h"
#include "script/ConversationSystem.h"
#include "ui/hud/AutoMap.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/Achievements.h"
#include "online/ProfileInfo.h"

namespace
{
constexpr int32_t kStringsBytes = int32_t(sizeof(StringPool1));
constexpr int32_t kZonesBytes = int32_t(EntityStateStore::kSavedZonesBytes);
constexpr int32_t kStatCoop = 4;
constexpr int32_t kStatFullCoop = 5;

// What the store asks of the map: the no-save flag, the explored-area grid, the
// conversations' run-once starts and the mission state capture.
class CZoneStoreHost final : public IZoneStateHost
{
  public:
    bool IsNoStore() override { return GetMap().IsNoSave(); }
    void GetAutomapState(uint8_t* out) override
    {
        std::memcpy(out, GetAutoMap().GetExploredGrid(), ZoneStateRecord::kAutomapBytes);
    }
    void SetAutomapState(const uint8_t* state) override { GetAutoMap().SetExploredGrid(state); }
    // The conversation block: the run-once starts of the zone's conversations.
    void GetConversationState(uint8_t* out) override
    {
        std::memcpy(out, GetConversationSystem().GetRunOnceBits(), ZoneStateRecord::kConversationBytes);
    }
    void SetConversationState(const uint8_t* state) override
    {
        GetConversationSystem().SetRunOnceBits(state);
    }
    void CaptureHeroState(uint8_t* block) override
    {
        SZoneHeroState record;
        std::memcpy(&record, block, sizeof(record));
        CaptureZoneHeroState(record, 0);
        std::memcpy(block, &record, sizeof(record));
    }
};

void FreshMissionState(EntityStateStore& store)
{
    SZoneHeroState fresh;
    fresh.Reset();
    std::memcpy(store.GetHeroState(), &fresh, sizeof(fresh));
}

// Scratch space of the checks: a whole store and a copy of pool 1.
EntityStateStore& ScratchStore()
{
    static EntityStateStore s_scratch;
    return s_scratch;
}
} // namespace

EntityStateStore& GetZoneStore()
{
    static CZoneStoreHost s_host;
    static EntityStateStore s_store;
    static bool s_bReady = false;
    if (!s_bReady)
    {
        s_bReady = true;
        s_store.SetHost(&s_host);
        FreshMissionState(s_store);
    }
    return s_store;
}

// ---------------------------------------------------------------------------------------
// CMap operations

bool CMap::HasZoneState(const char* name) const
{
    char copy[64];
    strcpy_Safe(copy, name ? name : "", int32_t(sizeof(copy)));
    return GetZoneStore().FindZone(copy) >= 0;
}

bool CMap::StoreZoneState()
{
    EntityStateStore& store = GetZoneStore();
    if (IsNoSave()) return store.CaptureHeroState();
    char name[64];
    strcpy_Safe(name, GetZoneName(), int32_t(sizeof(name)));
    return store.StoreZone(name);
}

void CMap::SaveZoneSections(CSaveGameStream& stream)
{
    // While a restored save waits for its zone load, the world still holds the zone being
    // replaced, whose names belong to the string pool the restore overwrote: the restored
    // records are the game's state, so they are written as they stand.
    if (GetZoneName()[0] && !(m_uState & kRestored)) StoreZoneState();
    ZoneSections::Write(stream, &GetZoneStore());
}

void CMap::LoadZoneSections(const SZoneSections& sections, int32_t mode)
{
    m_hZoneName = handle_str<0>();
    ZoneSections::Commit(sections, &GetZoneStore());
    if (mode == 3) return;
    GetZoneStore().SetLoaded(true);
    m_sPreviousZone.assign("");
    m_sLinkName.assign("");
    SetStateBit(kRestored, true);
    CGame& game = GetGameObject();
    for (int32_t i = 0; i < CGame::kPlayers; ++i)
        game.ChangeActivatingHero(i, handle_str<0>(sections.m_missionState.aNames[i].acText));
    game.PrepareZoneLoad();
    // The load that follows goes to the saved zone and uses the restored records.
    if (sections.m_missionState.acZoneName[0]) OnZoneChange(sections.m_missionState.acZoneName);
}

// ---------------------------------------------------------------------------------------
// Saved sections

void ZoneSections::Write(CSaveGameStream& stream, const EntityStateStore* store)
{
    stream.WriteMarker("[MAP: ZONESTRINGS]");
    static uint8_t s_strings[kStringsBytes];
    EntityStateStore::WriteSavedStrings(s_strings, sizeof(s_strings));
    stream.WriteBytes(s_strings, kStringsBytes);
    stream.WriteMarker("[MAP: ZONES]");
    static uint8_t s_zones[kZonesBytes];
    std::memset(s_zones, 0, sizeof(s_zones));
    if (store)
        store->WriteSavedZones(s_zones, sizeof(s_zones));
    else
        ScratchStore().WriteSavedZones(s_zones, sizeof(s_zones));
    stream.WriteBytes(s_zones, kZonesBytes);
    stream.WriteMarker("[MAP: MISSION STATE]");
    SZoneHeroState state;
    state.Reset();
    if (store) std::memcpy(&state, const_cast<EntityStateStore*>(store)->GetHeroState(), sizeof(state));
    stream.WriteBytes(&state, int32_t(sizeof(state)));
}

bool ZoneSections::Read(CSaveGameStream& stream, SZoneSections& out)
{
    if (!stream.ExpectMarker("[MAP: ZONESTRINGS]")) return false;
    out.m_pStrings = stream.ReadView(kStringsBytes);
    if (!out.m_pStrings || !stream.ExpectMarker("[MAP: ZONES]")) return false;
    out.m_pZones = stream.ReadView(kZonesBytes);
    if (!out.m_pZones) return false;
    uint32_t count = 0;
    std::memcpy(&count, out.m_pZones, 4);
    if (count > uint32_t(EntityStateStore::kZones)) return false;
    if (!stream.ExpectMarker("[MAP: MISSION STATE]")) return false;
    if (!stream.ReadBytes(&out.m_missionState, int32_t(sizeof(out.m_missionState)))) return false;
    if (!out.m_missionState.Sanitise()) return false;
    // The heroes in play keep their state in their records before the save's replace them,
    // as a zone change does; not while a restored zone waits, whose records are a save's.
    if (!(GetMap().GetState() & CMap::kRestored)) UpdatePartyRecords(false, false);
    return true;
}

bool ZoneSections::Check(const SZoneSections& sections)
{
    static StringPool1 s_pool;
    std::memcpy(&s_pool, GetStringPool1(), sizeof(s_pool));
    bool ok = EntityStateStore::ReadSavedStrings(sections.m_pStrings, size_t(kStringsBytes));
    if (ok) ok = ScratchStore().ReadSavedZones(sections.m_pZones, size_t(kZonesBytes)) == 0;
    ScratchStore().Reset();
    std::memcpy(GetStringPool1(), &s_pool, sizeof(s_pool));
    return ok;
}

void ZoneSections::Commit(const SZoneSections& sections, EntityStateStore* store)
{
    EntityStateStore::ReadSavedStrings(sections.m_pStrings, size_t(kStringsBytes));
    if (!store) return;
    store->ReadSavedZones(sections.m_pZones, size_t(kZonesBytes));
    std::memcpy(store->GetHeroState(), &sections.m_missionState, sizeof(sections.m_missionState));
}

// ---------------------------------------------------------------------------------------
// Co-op completions

void AdvanceCoopCompletions()
{
    if (GetMap().GetState() & CMap::kRestored) return;
    CGame& game = GetGameObject();
    CMultiplayer& multiplayer = GetMultiplayer();
    int32_t n = 0;
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
        if (game.TestPlayerSavedFlag(p) && multiplayer.IsControllerActive(p)) ++n;
    if (n <= 1) return;
    CProfileInfo& profile = GetProfileInfo();
    CAchievements& achievements = GetAchievements();
    for (int32_t p = 0; p < CGame::kPlayers; ++p)
    {
        if (!game.GetPlayerSavedFlag(p)) continue;
        IController* controller = GetInput().GetController(p);
        if (!controller) continue;
        const int32_t u = controller->GetIndex();
        if (n == 4)
        {
            const int32_t v = int32_t(profile.GetPlayerFloat(u, kStatFullCoop) + 1.0f);
            profile.SetPlayerFloat(u, kStatFullCoop, float(v));
            if (v >= 1) achievements.Award(u, "complete_fullcoop1");
            if (v >= 25) achievements.Award(u, "complete_fullcoop25");
        }
        const int32_t w = int32_t(profile.GetPlayerFloat(u, kStatCoop) + 1.0f);
        profile.SetPlayerFloat(u, kStatCoop, float(w));
        if (w >= 1) achievements.Award(u, "complete_coop1");
        if (w >= 25) achievements.Award(u, "complete_coop25");
    }
}
