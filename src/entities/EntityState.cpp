// The per-zone entity-state store: state-record quantization and the class block, storing
// and restoring zones, compaction of the pool-1 names, and the checked saved sections.
#include "entities/EntityState.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/Text.h"
#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/SmartEntities.h"
#include "entities/World.h"
#include "game/session/Game.h"

namespace
{
// Stays null until SetInventoryRelease is called; clearing a record then releases nothing.
InventoryReleaseFn g_pInventoryRelease = nullptr;

// The open class block and its cursor (0 to 8).
const EntityStateRecord* g_pBlock = nullptr;
int32_t g_iBlockCursor = 0;

constexpr float kDegToRad = kPi / 180.0f;

StringPool1* Pool1()
{
    return GetStringPool1();
}

const char* Text1(uint32_t handle)
{
    // Handle 0 stands for no text and reads as an empty string, so callers need no null check for
    // it.
    return handle ? GetPoolText(Pool1(), handle) : "";
}

// A handle of the current generation of pool 1 that names a stored text.
bool IsLiveHandle1(uint32_t handle)
{
    const StringPool1* pool = Pool1();
    // The low 24 bits are the slot, the next 7 the generation, and the top bit must be clear:
    // generation 3 and slot 37 make 0x03000025. A handle of another generation is refused even
    // when its slot is in use.
    const uint32_t slot = handle & 0xFFFFFFu;
    return (handle & 0x80000000u) == 0 && slot >= 1 && slot < StringPool1::kSlots &&
           ((handle >> 24) & 0x7Fu) == (pool->m_uGeneration & 0x7Fu) && pool->m_auSlots[slot] != 0;
}

// True when the record belongs to an entity of the inventory kind (or a kind derived
// from it), found through the definition its name gives.
bool IsInventoryRecord(const EntityStateRecord& record)
{
    if (!record.m_uDefName) return false;
    IEntityFactory* inventory = FindEntityFactory("inventoryent");
    // The name is compared again so that the kind bit tested below surely belongs to this kind and
    // not to another factory the lookup gave.
    if (!inventory || std::strcmp(inventory->GetTypeName().c_str(), "inventoryent") != 0) return false;
    IEntityDefinitions* defs = GetEntityDefinitions();
    CEntityDef* def = defs ? defs->FindDef(Text1(record.m_uDefName)) : nullptr;
    if (!def) return false;
    IEntityFactory* factory = FindEntityFactory(def->GetString("classname", ""));
    return factory && factory->GetIsAMask().Test(inventory->GetIsABit());
}

void MakeClearedZone(ZoneStateRecord& zone)
{
    std::memset(&zone, 0, sizeof(zone));
    // All zeros is not a cleared record, since the yaw byte has its own cleared value; hence the
    // second pass over the records.
    for (EntityStateRecord& record : zone.m_aRecords)
        record = EntityStateRecord::Fresh();
}

bool ValidIndex(uint32_t index, const ZoneStateRecord& zone)
{
    // Index 0 is refused because it stands for no record in the slot table; SaveZone fills record
    // 0 with a blank one for that reason.
    return index >= 1 && static_cast<int32_t>(index) < zone.m_iRecordCount;
}

void DecodePose(const EntityStateRecord& record, SVec3& position, SVec3& angles)
{
    EntityStateRecord::GetPosition(record, position);
    EntityStateRecord::GetAngles(record, angles);
}
} // namespace

void SetInventoryRelease(InventoryReleaseFn release)
{
    g_pInventoryRelease = release;
}

// --- The state record ---------------------------------------------------------------

EntityStateRecord EntityStateRecord::Fresh()
{
    EntityStateRecord record;
    std::memset(&record, 0, sizeof(record));
    record.m_auBlock[kYawByte] = kClearedAngle;
    return record;
}

void EntityStateRecord::Clear(EntityStateRecord& record, bool release)
{
    // This has to come before the names are wiped: IsInventoryRecord finds the definition through
    // m_uDefName, and the hook receives the record still whole.
    if (release && (record.m_uStateFlags & kToggled) && g_pInventoryRelease && IsInventoryRecord(record))
        g_pInventoryRelease(record);
    record.m_uDefName = 0;
    record.m_uInstanceName = 0;
    record.m_auBlock[kYawByte] = kClearedAngle;
    record.m_auBlock[kRollByte] = 0;
    record.m_auBlock[kPitchByte] = 0;
    record.m_uClassFlags = 0;
    record.m_uStateFlags = 0;
    record.m_aiPosition[0] = record.m_aiPosition[1] = record.m_aiPosition[2] = 0;
}

// Stores an angle as steps of 2 degrees, 0 to 180, rounded to the nearest. 90 degrees gives
// floor(45.5) = 45 and reads back as 90; 91 gives 46 and reads back as 92.
uint8_t EntityStateRecord::QuantizeAngle(float radians)
{
    double degrees = static_cast<double>(radians) * (180.0 / 3.14159265358979323846);
    if (!std::isfinite(degrees)) return 0;
    // Exactly 360 is kept and becomes step 180 rather than 0. A negative angle is brought up by a
    // turn: -90 becomes 270, step 135.
    if (degrees < 0.0 || degrees > 360.0) degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    // A whole degree given in float radians comes back a hair below itself; the small
    // allowance keeps it on its own step.
    const double steps = std::floor((degrees + 1.0) / 2.0 + 1e-4);
    return static_cast<uint8_t>(steps < 0.0 ? 0.0 : (steps > 180.0 ? 180.0 : steps));
}

// Rounds to whole units with halves going up, so 12.5 gives 13 and -12.5 gives -12. Values beyond
// 32767 either way are held at that limit.
int16_t EntityStateRecord::QuantizeCoordinate(float value)
{
    const float rounded = std::floor(value + 0.5f);
    // The negated comparison also catches NaN, which is stored as 0.
    if (!(rounded > -32767.0f)) return std::isnan(rounded) ? 0 : -32767;
    if (rounded > 32767.0f) return 32767;
    return static_cast<int16_t>(rounded);
}

void EntityStateRecord::SetPosition(EntityStateRecord& record, const SVec3& position)
{
    record.m_aiPosition[0] = QuantizeCoordinate(position.x);
    record.m_aiPosition[1] = QuantizeCoordinate(position.y);
    record.m_aiPosition[2] = QuantizeCoordinate(position.z);
}

void EntityStateRecord::SetAngles(EntityStateRecord& record, const SVec3& angles)
{
    // The three angle bytes lie in the same block that WriteBytes fills from its start, so class
    // data written over these offsets replaces the angles.
    record.m_auBlock[kYawByte] = QuantizeAngle(angles.z);
    record.m_auBlock[kRollByte] = QuantizeAngle(angles.x);
    record.m_auBlock[kPitchByte] = QuantizeAngle(angles.y);
}

// A null position or angles leaves that part of the record as it was.
bool EntityStateRecord::SetPose(EntityStateRecord& record, const SVec3* position, const SVec3* angles)
{
    if (position) SetPosition(record, *position);
    if (angles) SetAngles(record, *angles);
    return true;
}

void EntityStateRecord::GetPosition(const EntityStateRecord& record, SVec3& out)
{
    out = {static_cast<float>(record.m_aiPosition[0]), static_cast<float>(record.m_aiPosition[1]),
           static_cast<float>(record.m_aiPosition[2])};
}

void EntityStateRecord::GetAngles(const EntityStateRecord& record, SVec3& out)
{
    out = {record.m_auBlock[kRollByte] * 2.0f * kDegToRad, record.m_auBlock[kPitchByte] * 2.0f * kDegToRad,
           record.m_auBlock[kYawByte] * 2.0f * kDegToRad};
}

// --- The class block ----------------------------------------------------------------

void EntityStateStore::BeginBlock(const EntityStateRecord& record)
{
    // One block is open at a time for the whole program. The record's address is its identity, so
    // it must stay in place until EndBlock, and opening another ends access to this one.
    g_pBlock = &record;
    g_iBlockCursor = 0;
}

bool EntityStateStore::ReadBytes(const EntityStateRecord& record, void* destination, int32_t n)
{
    // A refused read copies nothing and leaves the cursor alone: at cursor 6 a read of 4 would end
    // at 10, past the 8 bytes, and fails. A length of 0 succeeds even with a null destination.
    if (g_pBlock != &record || n < 0 || g_iBlockCursor + n > 8 || (n && !destination)) return false;
    if (n) std::memcpy(destination, record.m_auBlock + g_iBlockCursor, static_cast<size_t>(n));
    g_iBlockCursor += n;
    return true;
}

bool EntityStateStore::WriteBytes(EntityStateRecord& record, const void* source, int32_t n)
{
    if (g_pBlock != &record || n < 0 || g_iBlockCursor + n > 8 || (n && !source)) return false;
    if (n) std::memcpy(record.m_auBlock + g_iBlockCursor, source, static_cast<size_t>(n));
    // Reads and writes share the one cursor, so going from one to the other at the start of the
    // block takes a new BeginBlock.
    g_iBlockCursor += n;
    return true;
}

void EntityStateStore::EndBlock()
{
    g_pBlock = nullptr;
    g_iBlockCursor = 0;
}

// --- The store ----------------------------------------------------------------------

EntityStateStore::EntityStateStore()
{
    for (ZoneStateRecord& zone : m_aZones)
        MakeClearedZone(zone);
    m_iZoneCount = 0;
    std::memset(m_auHeroState, 0, sizeof(m_auHeroState));
    m_bLoaded = 0;
    m_fRunningTime = 0.0f;
}

uint32_t InternPool1(const char* text)
{
    // The length takes in the closing zero. CompactStrings hashes with the same length, and the
    // two must agree or an interned name would not be found again after compaction.
    return text && text[0] ? InternString(Pool1(), text, static_cast<int32_t>(StrLen(text) + 1)) : 0u;
}

void EntityStateStore::Reset()
{
    // Zones go before the pool, since releasing inventory records still reads their definition
    // names from it.
    for (int32_t i = 0; i < m_iZoneCount; ++i)
        ClearZone(m_aZones[i], true);
    m_iZoneCount = 0;
    m_bLoaded = 0;
    m_fRunningTime = 0.0f;
    ClearStringPool(Pool1());
}

int32_t EntityStateStore::FindZone(const char* name) const
{
    if (!name || !name[0]) return -1;
    // Names compare without regard to case, and zones without a name are passed over.
    for (int32_t i = 0; i < m_iZoneCount; ++i)
        if (m_aZones[i].m_uName && StrNCmpNoCase(Text1(m_aZones[i].m_uName), name, INT32_MAX) == 0) return i;
    return -1;
}

void EntityStateStore::ClearZone(ZoneStateRecord& zone, bool release)
{
    // The count is held to the array in case it is out of range. The unslotted and smart lists
    // need no wiping, as their zeroed counts put the old entries out of reach.
    const int32_t count = zone.m_iRecordCount < 0                           ? 0
                          : zone.m_iRecordCount > ZoneStateRecord::kRecords ? ZoneStateRecord::kRecords
                                                                            : zone.m_iRecordCount;
    for (int32_t i = 0; i < count; ++i)
        EntityStateRecord::Clear(zone.m_aRecords[i], release);
    zone.m_uName = 0;
    zone.m_iRecordCount = 0;
    std::memset(zone.m_auBySlot, 0, sizeof(zone.m_auBySlot));
    zone.m_iUnslottedCount = 0;
    zone.m_iSmartCount = 0;
    std::memset(zone.m_auAutomap, 0, sizeof(zone.m_auAutomap));
    std::memset(zone.m_auConversations, 0, sizeof(zone.m_auConversations));
    zone.m_fStamp = 0.0f;
}

// Writes over the zone already stored under this name, else takes an unused place, else gives up
// the one with the oldest stamp. An empty name stores nothing and counts as success.
bool EntityStateStore::StoreZone(const char* name)
{
    if (!name || !name[0]) return true;
    int32_t index = FindZone(name);
    if (index < 0)
    {
        if (m_iZoneCount < kZones)
            index = m_iZoneCount++;
        else
        {
            index = 0;
            for (int32_t i = 1; i < kZones; ++i)
                if (m_aZones[i].m_fStamp < m_aZones[index].m_fStamp) index = i;
            // The evicted zone will not come back, so its inventory records are released here, in
            // contrast to the plain clearing in SaveZone.
            ClearZone(m_aZones[index], true);
            // Must follow ClearZone: names of the excluded zone are not visited, so any handles
            // left in it would not be carried over to the compacted pool.
            CompactStrings(index);
        }
    }
    // With 100 on the running clock and a game time of 40 the stamp is 140, which becomes the new
    // running time. Later stores thus get later stamps, and the eviction above depends on that.
    const float stamp = GetGameTime() + m_fRunningTime;
    const bool ok = SaveZone(m_aZones[index], name, m_pHost && m_pHost->IsNoStore(), stamp);
    m_fRunningTime = stamp;
    CaptureHeroState();
    return ok;
}

bool EntityStateStore::SaveZone(ZoneStateRecord& zone, const char* name, bool noStore, float stamp)
{
    // Clears without release, because the records are about to be written anew from the present
    // entities.
    ClearZone(zone, false);
    zone.m_uName = InternPool1(name);
    zone.m_fStamp = stamp;
    if (m_pHost)
    {
        m_pHost->GetAutomapState(zone.m_auAutomap);
        m_pHost->GetConversationState(zone.m_auConversations);
    }
    zone.m_aRecords[0] = EntityStateRecord::Fresh();
    zone.m_iRecordCount = 1;

    IWorld* world = GetWorld();
    uint32_t worldEntity = 0;
    world->GetWorldEntityHandle(worldEntity);
    bool ok = true;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        uint32_t handle = 0;
        world->HandleOfIndex(handle, i);
        CEntity* entity = handle ? world->GetEntity(handle) : nullptr;
        if (!entity || handle == worldEntity) continue;
        const uint8_t state = entity->GetStateByte();
        if (entity->GetDefName().empty() || !(state & kStatePersistent) || (state & kStateResetState))
            continue;
        // Entities that are smart now are written from the manager's list further down; storing
        // them here too would bring them back twice.
        if (entity->WantsSmart() && entity->IsSmart()) continue;
        if (std::strcmp(entity->GetTypeName(), "projectileent") == 0) continue;
        // The party's heroes come back with the party, not with the zone: every hero that
        // holds a player's slot, the one the player leads and its companions alike (a
        // companion stored here would come back beside the party's own).
        if (entity->TestFlag(kFlagTeamHero) && GetActorPlayerSlots()->GetPlayerSlot(entity) >= 0) continue;
        if (zone.m_iRecordCount >= ZoneStateRecord::kRecords) continue;
        // Slots beyond the table, and run-time entities beyond the list, have nowhere to
        // be found again: they are not stored.
        const int32_t slot = entity->GetStateSlot();
        if (slot > ZoneStateRecord::kSlotted) continue;
        if (slot < 1 && zone.m_iUnslottedCount >= ZoneStateRecord::kUnslotted) continue;

        // Counted only after every check has passed, so an entity that is left out uses up no
        // record.
        const uint16_t index = static_cast<uint16_t>(zone.m_iRecordCount++);
        if (slot >= 1)
            zone.m_auBySlot[slot - 1] = index;
        else
            zone.m_auUnslotted[zone.m_iUnslottedCount++] = index;
        EntityStateRecord& record = zone.m_aRecords[index];
        record = EntityStateRecord::Fresh();
        if (!entity->SaveState(record))
        {
            // The entity keeps at least its names and pose; the others are still stored.
            ok = false;
            record = EntityStateRecord::Fresh();
            // The qualified call goes past the override that has just failed and straight to the
            // base version.
            entity->CEntity::SaveState(record);
        }
    }

    CSmartEntMgr* smart = GetSmartEntMgr();
    for (int32_t i = 0; i < smart->GetCount(); ++i)
    {
        // Smart records share the record limit with the entities stored above, so those that no
        // longer fit are left out.
        if (zone.m_iRecordCount >= ZoneStateRecord::kRecords ||
            zone.m_iSmartCount >= ZoneStateRecord::kRecords)
            break;
        const uint16_t index = static_cast<uint16_t>(zone.m_iRecordCount++);
        zone.m_aRecords[index] = *smart->GetRecord(i);
        zone.m_auSmart[zone.m_iSmartCount++] = index;
    }
    zone.m_bNoStore = noStore;
    return ok;
}

// Marks the names still in use, frees the others, slides the text together, hashes the kept
// strings again and rewrites the handles. Only handles in the visited zones and smart records are
// updated; one held anywhere else across this call may point to another text or none.
void EntityStateStore::CompactStrings(int32_t excludedZone)
{
    StringPool1* pool = Pool1();
    CSmartEntMgr* smart = GetSmartEntMgr();
    // Every name of the other zones and of the smart records, visited in one order.
    auto forEachName = [&](auto&& visit)
    {
        for (int32_t z = 0; z < m_iZoneCount; ++z)
        {
            if (z == excludedZone) continue;
            ZoneStateRecord& zone = m_aZones[z];
            visit(zone.m_uName);
            const int32_t count = zone.m_iRecordCount < ZoneStateRecord::kRecords ? zone.m_iRecordCount
                                                                                  : ZoneStateRecord::kRecords;
            for (int32_t i = 0; i < count; ++i)
            {
                visit(zone.m_aRecords[i].m_uDefName);
                visit(zone.m_aRecords[i].m_uInstanceName);
            }
        }
        for (int32_t i = 0; i < smart->GetCount(); ++i)
        {
            EntityStateRecord* record = smart->GetRecord(i);
            visit(record->m_uDefName);
            visit(record->m_uInstanceName);
        }
    };

    static bool s_abMarked[StringPool1::kSlots];
    // The table is static and still holds the marks of the previous call.
    std::memset(s_abMarked, 0, sizeof(s_abMarked));
    bool any = false;
    forEachName(
        [&](uint32_t& handle)
        {
            // A stale handle marks nothing, and the last pass sets it to 0.
            if (!IsLiveHandle1(handle)) return;
            s_abMarked[handle & 0xFFFFFFu] = true;
            any = true;
        });
    if (!any)
    {
        ClearStringPool(pool);
        return;
    }

    const uint32_t textBytes = StringPool1::kTextBytes;
    bool freed = false;
    for (uint32_t slot = 1; slot < StringPool1::kSlots; ++slot)
    {
        const uint32_t offset = pool->m_auSlots[slot];
        if (s_abMarked[slot] || offset == 0) continue;
        if (offset < textBytes)
        {
            const size_t length = strnlen(pool->m_acText + offset, textBytes - offset);
            std::memset(pool->m_acText + offset, 0, length);
        }
        pool->m_auSlots[slot] = 0;
        freed = true;
    }
    // Without a freed slot there is no room to gain, and the existing handles stay valid.
    if (!freed) return;

    // The kept strings in text order, moved down to be contiguous from offset 2.
    static uint16_t s_auOrder[StringPool1::kSlots];
    static uint32_t s_auNewHandle[StringPool1::kSlots];
    int32_t kept = 0;
    for (uint32_t slot = 1; slot < StringPool1::kSlots; ++slot)
        if (s_abMarked[slot]) s_auOrder[kept++] = static_cast<uint16_t>(slot);
    // Sorts the slots by text offset. The move below needs ascending order, or a string moved down
    // could overwrite one that has not been moved yet.
    for (int32_t i = 1; i < kept; ++i)
        for (int32_t j = i; j > 0 && pool->m_auSlots[s_auOrder[j]] < pool->m_auSlots[s_auOrder[j - 1]]; --j)
        {
            const uint16_t t = s_auOrder[j];
            s_auOrder[j] = s_auOrder[j - 1];
            s_auOrder[j - 1] = t;
        }
    // Bytes 0 and 1 stay zero, as ReadSavedStrings requires. Kept texts of 5 and 4 bytes at
    // offsets 10 and 40 move to 2 and 7, leaving the next free offset at 11.
    uint32_t next = 2;
    static uint32_t s_auNewOffset[StringPool1::kSlots];
    for (int32_t i = 0; i < kept; ++i)
    {
        const uint32_t offset = pool->m_auSlots[s_auOrder[i]];
        const uint32_t length = static_cast<uint32_t>(strnlen(pool->m_acText + offset, textBytes - offset));
        const uint32_t bytes = length + 1 <= textBytes - next ? length + 1 : textBytes - next;
        // The old and new places can overlap when the gap is shorter than the string, which memcpy
        // does not allow.
        std::memmove(pool->m_acText + next, pool->m_acText + offset, bytes);
        s_auNewOffset[s_auOrder[i]] = next;
        next += bytes;
    }
    std::memset(pool->m_acText + next, 0, textBytes - next);
    pool->m_uNextFree = next;

    // Every kept string interned again where the hash and probing put it.
    std::memset(pool->m_auSlots, 0, sizeof(pool->m_auSlots));
    // Slot 0 is held by a value that is no text offset, so probing passes over it and no handle
    // gets slot 0.
    pool->m_auSlots[0] = 1;
    const uint32_t generation = (pool->m_uGeneration & 0x7Fu) << 24;
    for (int32_t i = 0; i < kept; ++i)
    {
        const uint32_t offset = s_auNewOffset[s_auOrder[i]];
        const char* text = pool->m_acText + offset;
        uint32_t slot = HashString(text, static_cast<int32_t>(strnlen(text, textBytes - offset) + 1),
                                   StringPool1::kSlots);
        // Linear probing wraps by a mask, so kSlots must be a power of two. It ends because the
        // kept strings all had slots of their own before and fit again.
        while (pool->m_auSlots[slot] != 0)
            slot = (slot + 1) & (StringPool1::kSlots - 1);
        pool->m_auSlots[slot] = offset;
        // Filed under the old slot, since that is what the handles still hold. The generation is
        // unchanged: in generation 3 a string going from slot 37 to 12 turns 0x03000025 into
        // 0x0300000C.
        s_auNewHandle[s_auOrder[i]] = generation | slot;
    }
    // Each handle may be visited only once here; a second visit would take the new slot for an old
    // one and translate it again.
    forEachName(
        [&](uint32_t& handle)
        {
            const uint32_t slot = handle & 0xFFFFFFu;
            const bool keep = handle && ((handle >> 24) & 0x7Fu) == (generation >> 24) && slot >= 1 &&
                              slot < StringPool1::kSlots && s_abMarked[slot];
            handle = keep ? s_auNewHandle[slot] : 0u;
        });
}

bool EntityStateStore::LoadEntityState(const ZoneStateRecord& zone, CEntity* entity)
{
    if (!entity) return false;
    const int32_t slot = entity->GetStateSlot();
    // SaveZone stores nothing for slots beyond the table, so there is nothing to load and this is
    // no failure.
    if (slot > ZoneStateRecord::kSlotted) return true;
    if (slot < 1) return false;
    const uint16_t index = zone.m_auBySlot[slot - 1];
    // A table entry of 0, meaning nothing was stored for the slot, fails here as well.
    if (!ValidIndex(index, zone)) return false;
    const EntityStateRecord& record = zone.m_aRecords[index];
    if (!(record.m_uStateFlags & EntityStateRecord::kHadStateSlot)) return false;
    return entity->LoadState(record);
}

// Entities without a state slot have nothing in the zone to load into, so each is spawned from its
// stored names and pose and then given its record.
void EntityStateStore::RespawnUnslotted(const ZoneStateRecord& zone)
{
    const int32_t count = zone.m_iUnslottedCount < ZoneStateRecord::kUnslotted ? zone.m_iUnslottedCount
                                                                               : ZoneStateRecord::kUnslotted;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint16_t index = zone.m_auUnslotted[i];
        if (!ValidIndex(index, zone)) continue;
        const EntityStateRecord& record = zone.m_aRecords[index];
        SVec3 position, angles;
        DecodePose(record, position, angles);
        CEntity* entity =
            SpawnEntity(Text1(record.m_uDefName), Text1(record.m_uInstanceName), position, angles, 0);
        if (!entity) continue;
        // Follows the spawn and precedes the smart check, so the entity has its stored state
        // before it can be sent away. A dead one stays where it was spawned.
        entity->LoadState(record);
        if (!(record.m_uStateFlags & EntityStateRecord::kDead) && entity->WantsSmart())
            SendEntityAway(entity, false);
    }
}

void EntityStateStore::RestoreSmartRecords(const ZoneStateRecord& zone)
{
    CSmartEntMgr* smart = GetSmartEntMgr();
    // Emptied first, so that smart records held from before do not mix with those of this zone.
    smart->Reset();
    IEntityDefinitions* defs = GetEntityDefinitions();
    const int32_t count =
        zone.m_iSmartCount < ZoneStateRecord::kRecords ? zone.m_iSmartCount : ZoneStateRecord::kRecords;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint16_t index = zone.m_auSmart[i];
        if (!ValidIndex(index, zone)) continue;
        const EntityStateRecord& record = zone.m_aRecords[index];
        CEntityDef* def = defs ? defs->FindDef(Text1(record.m_uDefName)) : nullptr;
        // Left out by the present definition, whatever was stored. A record whose definition is
        // not found is still added.
        if (def && def->GetBoolDefault("resetstate", false)) continue;
        smart->AddRecord(record);
    }
}

void EntityStateStore::RestoreAutomap(const ZoneStateRecord& zone)
{
    if (m_pHost) m_pHost->SetAutomapState(zone.m_auAutomap);
}

void EntityStateStore::RestoreConversations(const ZoneStateRecord& zone)
{
    if (m_pHost) m_pHost->SetConversationState(zone.m_auConversations);
}

void EntityStateStore::UpdateRunningTime()
{
    // Taking the latest stamp lets the next StoreZone stamp its zone no earlier than those just
    // read. Without zones the clock starts again at 0.
    float latest = 0.0f;
    for (int32_t i = 0; i < m_iZoneCount; ++i)
        if (m_aZones[i].m_fStamp > latest) latest = m_aZones[i].m_fStamp;
    m_fRunningTime = latest;
}

bool EntityStateStore::CaptureHeroState()
{
    // Without a host the hero state captured earlier stays, and the result is still true.
    if (m_pHost) m_pHost->CaptureHeroState(m_auHeroState);
    return true;
}

// --- Saved sections -----------------------------------------------------------------

bool EntityStateStore::WriteSavedStrings(void* out, size_t size)
{
    if (!out || size < sizeof(StringPool1)) return false;
    // The pool is written as a raw image. Saved zones hold only handles into it, so the two
    // sections belong together.
    std::memcpy(out, Pool1(), sizeof(StringPool1));
    return true;
}

bool EntityStateStore::WriteSavedZones(void* out, size_t size) const
{
    if (!out || size < kSavedZonesBytes) return false;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    const uint32_t count = static_cast<uint32_t>(m_iZoneCount);
    std::memcpy(bytes, &count, 4);
    // Places past the zone count are written as cleared zones, which keeps the section at one
    // fixed size: a 4-byte count, then kZones records.
    static ZoneStateRecord s_cleared;
    MakeClearedZone(s_cleared);
    for (int32_t i = 0; i < kZones; ++i)
        std::memcpy(bytes + 4 + i * sizeof(ZoneStateRecord), i < m_iZoneCount ? &m_aZones[i] : &s_cleared,
                    sizeof(ZoneStateRecord));
    return true;
}

bool EntityStateStore::ReadSavedStrings(const void* data, size_t size)
{
    StringPool1* pool = Pool1();
    // The data is checked in a separate copy, so the pool is replaced only by an image that passed
    // whole. A failed check empties the pool instead of keeping the old names.
    static StringPool1 s_read;
    bool ok = data && size >= sizeof(StringPool1);
    if (ok)
    {
        std::memcpy(&s_read, data, sizeof(s_read));
        const uint32_t next = s_read.m_uNextFree;
        ok = s_read.m_uGeneration <= 127 && s_read.m_auSlots[0] == 1 && next >= 2 &&
             next <= StringPool1::kTextBytes && s_read.m_acText[0] == 0 && s_read.m_acText[1] == 0;
        // Every text must start inside the used text and end there with its zero.
        for (uint32_t slot = 1; ok && slot < StringPool1::kSlots; ++slot)
        {
            const uint32_t offset = s_read.m_auSlots[slot];
            if (offset == 0) continue;
            // The search stops at the end of the used text, so a string without a closing zero
            // before that point is refused.
            ok = offset >= 2 && offset < next && std::memchr(s_read.m_acText + offset, 0, next - offset);
        }
    }
    if (!ok)
    {
        ClearStringPool(pool);
        return false;
    }
    std::memcpy(pool, &s_read, sizeof(StringPool1));
    return true;
}

// Handles are checked against the pool as it is now, so the saved strings must be read before the
// saved zones.
bool EntityStateStore::ZoneChecks(const ZoneStateRecord& zone) const
{
    if (!IsLiveHandle1(zone.m_uName)) return false;
    // The counts are checked ahead of the loops below, which use them as array bounds.
    if (zone.m_iRecordCount < 1 || zone.m_iRecordCount > ZoneStateRecord::kRecords) return false;
    if (zone.m_iUnslottedCount < 0 || zone.m_iUnslottedCount > ZoneStateRecord::kUnslotted) return false;
    if (zone.m_iSmartCount < 0 || zone.m_iSmartCount > ZoneStateRecord::kRecords) return false;
    // A NaN stamp would compare false with every other and upset the choice of the oldest zone.
    if (!std::isfinite(zone.m_fStamp)) return false;
    // Here 0 is allowed and means an unused slot; the two lists below may hold only real indices.
    for (uint16_t index : zone.m_auBySlot)
        if (index && !ValidIndex(index, zone)) return false;
    for (int32_t i = 0; i < zone.m_iUnslottedCount; ++i)
        if (!ValidIndex(zone.m_auUnslotted[i], zone)) return false;
    for (int32_t i = 0; i < zone.m_iSmartCount; ++i)
        if (!ValidIndex(zone.m_auSmart[i], zone)) return false;
    for (int32_t i = 0; i < zone.m_iRecordCount; ++i)
    {
        const EntityStateRecord& record = zone.m_aRecords[i];
        if ((record.m_uDefName && !IsLiveHandle1(record.m_uDefName)) ||
            (record.m_uInstanceName && !IsLiveHandle1(record.m_uInstanceName)))
            return false;
    }
    return true;
}

// Returns how many zones were dropped, or -1 when the data is missing or too short. The former
// zones are gone in either case.
int32_t EntityStateStore::ReadSavedZones(const void* data, size_t size)
{
    for (ZoneStateRecord& zone : m_aZones)
        MakeClearedZone(zone);
    m_iZoneCount = 0;
    if (!data || size < kSavedZonesBytes)
    {
        m_fRunningTime = 0.0f;
        return -1;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t count = 0;
    std::memcpy(&count, bytes, 4);
    if (count > static_cast<uint32_t>(kZones)) count = kZones;
    int32_t dropped = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Written at the kept count and not at i, so good zones close up: of three zones with a
        // bad second, the third lands at index 1, the count is 2 and the result is 1.
        ZoneStateRecord& zone = m_aZones[m_iZoneCount];
        std::memcpy(&zone, bytes + 4 + i * sizeof(ZoneStateRecord), sizeof(ZoneStateRecord));
        if (ZoneChecks(zone))
            ++m_iZoneCount;
        else
        {
            // Wipes the refused data, which would otherwise remain in this place if no good zone
            // followed.
            MakeClearedZone(zone);
            ++dropped;
        }
    }
    UpdateRunningTime();
    return dropped;
}
