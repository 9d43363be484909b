// The per-zone entity-state store: the 24-byte state record every entity saves itself
// into, the zone record that remembers a left zone's entities, smart records, automap and
// conversation state, and the store of the last five zones with its pool-1 name strings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"

class CEntity;

// Little-endian, the same in memory, in saved games and in the smart-entity manager.
// Byte 8 holds the yaw, 9 the roll and 10 the pitch, each in steps of 2 degrees; they
// double as class-block bytes 0 to 2, and some classes keep their own bits in 9 and 10.
struct EntityStateRecord
{
    uint32_t m_uDefName;      // pool-1 handle of the definition name
    uint32_t m_uInstanceName; // pool-1 handle of the instance name
    uint8_t m_auBlock[8];     // class block; 0 to 2 the angles
    uint8_t m_uClassFlags;    // bit 0 an inventory item held in the class block, bits 1-3 hint
                              // type, bit 7 written by a spawner (kSpawnerMark)
    uint8_t m_uStateFlags;    // EStateRecordFlag
    int16_t m_aiPosition[3];

    enum EStateRecordFlag : uint8_t
    {
        kToggled = 1u << 0,
        kEnabled = 1u << 1,
        kAnimRunning = 1u << 2,
        kHadStateSlot = 1u << 3,
        kDead = 1u << 4,
        kLoopEffect = 1u << 5,
        kActCountStored = 1u << 6,
        kTriggerCountStored = 1u << 7,
    };
    static constexpr int kYawByte = 0;
    static constexpr int kRollByte = 1;
    static constexpr int kPitchByte = 2;
    static constexpr uint8_t kClearedAngle = 255;
    // A spawner marks the records it writes in the class flags: every bit of the angle
    // bytes belongs to a stored angle, so the mark cannot live there. Records written
    // before the mark moved never carry it (no spawner wrote them).
    static constexpr uint8_t kSpawnerMark = 1u << 7;
    static bool IsSpawnerRecord(const EntityStateRecord& record)
    {
        return (record.m_uClassFlags & kSpawnerMark) != 0;
    }
    static void MarkSpawnerRecord(EntityStateRecord& record) { record.m_uClassFlags |= kSpawnerMark; }

    // 24 zero bytes but the yaw byte 255.
    static EntityStateRecord Fresh();
    // Names, position and bytes 8, 9, 10, 16 and 17 cleared (yaw byte 255); bytes 11 to 15
    // kept. With release, an inventory entity's record first gives its item back.
    static void Clear(EntityStateRecord& record, bool release);
    static bool SetPose(EntityStateRecord& record, const SVec3* position, const SVec3* angles);
    static void SetPosition(EntityStateRecord& record, const SVec3& position);
    static void SetAngles(EntityStateRecord& record, const SVec3& angles);
    static void GetPosition(const EntityStateRecord& record, SVec3& out);
    // Radians, (roll, pitch, yaw) in x, y, z.
    static void GetAngles(const EntityStateRecord& record, SVec3& out);

    // One angle (radians) as stored: degrees in 0..360, (degrees + 1) / 2 held to 0..180.
    static uint8_t QuantizeAngle(float radians);
    // One coordinate: rounded half up, held to -32767..32767.
    static int16_t QuantizeCoordinate(float value);
};
static_assert(sizeof(EntityStateRecord) == 24);
static_assert(offsetof(EntityStateRecord, m_uClassFlags) == 16);
static_assert(offsetof(EntityStateRecord, m_aiPosition) == 18);

// The record of one left zone (the "[MAP: ZONES]" record of saved games).
struct ZoneStateRecord
{
    static constexpr int kRecords = 768;
    static constexpr int kSlotted = 256;
    static constexpr int kUnslotted = 300;
    static constexpr int kAutomapBytes = 844;
    static constexpr int kConversationBytes = 40;

    uint32_t m_uName;
    EntityStateRecord m_aRecords[kRecords]; // record 0 reserved
    int32_t m_iRecordCount;                 // counting record 0
    uint16_t m_auBySlot[kSlotted];          // entry s - 1: the entity of state slot s
    uint16_t m_auUnslotted[kUnslotted];
    int32_t m_iUnslottedCount;
    uint16_t m_auSmart[kRecords];
    int32_t m_iSmartCount;
    uint8_t m_auAutomap[kAutomapBytes];
    uint8_t m_auConversations[kConversationBytes];
    float m_fStamp;
    uint8_t m_bNoStore;
    uint8_t m_auPad[3];
};
static_assert(sizeof(ZoneStateRecord) == 21988);
static_assert(offsetof(ZoneStateRecord, m_iRecordCount) == 18436);
static_assert(offsetof(ZoneStateRecord, m_iUnslottedCount) == 19552);
static_assert(offsetof(ZoneStateRecord, m_iSmartCount) == 21092);
static_assert(offsetof(ZoneStateRecord, m_fStamp) == 21980);

// What the store asks of the map and its neighbours; without a host the blocks are zero
// and nothing is captured.
class IZoneStateHost
{
  public:
    virtual ~IZoneStateHost() = default;
    virtual bool IsNoStore() { return false; }
    virtual void GetAutomapState(uint8_t* out) = 0;
    virtual void SetAutomapState(const uint8_t* state) = 0;
    virtual void GetConversationState(uint8_t* out) = 0;
    virtual void SetConversationState(const uint8_t* state) = 0;
    // Fills the hero-state block (entity handle 0).
    virtual void CaptureHeroState(uint8_t* block) = 0;
};

// The pool-1 handle of a text, stored when new; 0 for an empty text or a full pool.
uint32_t InternPool1(const char* text);

// The release of an inventory entity's record: gives the item in its class block back.
using InventoryReleaseFn = void (*)(EntityStateRecord& record);
// Installed by the inventory entity kind; null releases nothing.
void SetInventoryRelease(InventoryReleaseFn release);

class EntityStateStore
{
  public:
    static constexpr int kZones = 5;
    static constexpr int kHeroStateBytes = 576;
    static constexpr size_t kSavedZonesBytes = 4 + kZones * sizeof(ZoneStateRecord);

    EntityStateStore();

    void SetHost(IZoneStateHost* host) { m_pHost = host; }
    void Reset();
    int32_t FindZone(const char* name) const;
    void ClearZone(ZoneStateRecord& zone, bool release);
    // Remembers the world's entities under the zone name; false when some entity could
    // not save its state (its name and pose are stored all the same).
    bool StoreZone(const char* name);
    bool SaveZone(ZoneStateRecord& zone, const char* name, bool noStore, float stamp);
    void CompactStrings(int32_t excludedZone);
    // True when the entity may stay: its record loaded, or its state slot is beyond the
    // table (such entities are not remembered and come back as the zone file makes them).
    bool LoadEntityState(const ZoneStateRecord& zone, CEntity* entity);
    void RespawnUnslotted(const ZoneStateRecord& zone);
    void RestoreSmartRecords(const ZoneStateRecord& zone);
    void RestoreAutomap(const ZoneStateRecord& zone);
    void RestoreConversations(const ZoneStateRecord& zone);
    void UpdateRunningTime();
    bool CaptureHeroState();

    // The saved sections: "[MAP: ZONESTRINGS]" is pool 1 whole, "[MAP: ZONES]" the zone
    // count and five zone records (unused ones freshly cleared).
    static bool WriteSavedStrings(void* out, size_t size);
    bool WriteSavedZones(void* out, size_t size) const;
    // Takes a saved pool-1 block when every offset in it is sound; otherwise pool 1 is
    // cleared and false returned.
    static bool ReadSavedStrings(const void* data, size_t size);
    // Reads the count (at most five are used) and the records, after the strings; a
    // record whose counts, indices or names do not check is dropped. Returns the number
    // of records dropped, or -1 when the block is too short (nothing kept).
    int32_t ReadSavedZones(const void* data, size_t size);

    int32_t GetZoneCount() const { return m_iZoneCount; }
    ZoneStateRecord& GetZone(int32_t index) { return m_aZones[index]; }
    const ZoneStateRecord& GetZone(int32_t index) const { return m_aZones[index]; }
    uint8_t* GetHeroState() { return m_auHeroState; }
    bool IsLoaded() const { return m_bLoaded != 0; }
    void SetLoaded(bool on) { m_bLoaded = on; }
    float GetRunningTime() const { return m_fRunningTime; }

    // The class block of a record: bytes 8 to 15 through one cursor.
    static void BeginBlock(const EntityStateRecord& record);
    static bool ReadBytes(const EntityStateRecord& record, void* destination, int32_t n);
    static bool WriteBytes(EntityStateRecord& record, const void* source, int32_t n);
    static void EndBlock();

  private:
    bool ZoneChecks(const ZoneStateRecord& zone) const;

    ZoneStateRecord m_aZones[kZones];
    int32_t m_iZoneCount;
    uint8_t m_auHeroState[kHeroStateBytes];
    uint8_t m_bLoaded;
    float m_fRunningTime;
    IZoneStateHost* m_pHost = nullptr;
};
