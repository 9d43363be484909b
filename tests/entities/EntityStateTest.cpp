// The per-zone entity-state store: record quantization and class block, storing zones and
// visiting them again, eviction with its strings, the saved sections and their checks.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EntityTestSupport.h"
#include "entities/ActionEntity.h"
#include "entities/EntityState.h"
#include "entities/SmartEntities.h"

namespace
{
// Stores the entities of small test worlds into an EntityStateStore, changes or clears the world,
// and checks what comes back. Probe entity classes with their own SaveState and a recording host
// leave known bytes and flags, so that a test can tell which code wrote a record. Records name
// their entity and definition by handles into string pool 1, so the pool has to be valid before
// zones are read or names are looked up. The StateStore fixture clears that pool and the smart
// entity manager before each test, since both are reached through global accessors.
constexpr float kDeg = kPi / 180.0f;

// An entity whose state saving can be made to fail, and which marks its records.
class CStateProbe : public CEntity
{
  public:
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override;
    bool SaveState(EntityStateRecord& record) override
    {
        // The base class fills the record first and the marker goes on top. For an entity named
        // "broken" the record is filled as well, and only the result is false.
        CEntity::SaveState(record);
        record.m_auBlock[5] = 0x5A;
        return std::strcmp(m_name.c_str(), "broken") != 0;
    }
};
// The factory needs the complete class and GetFactory needs this object, so GetFactory is declared
// in the class and defined after both.
CEntityFactory<CStateProbe, CEntity> g_stateProbeFactory("test_stateprobe", "ent");
IEntityFactory* CStateProbe::GetFactory() const
{
    return &g_stateProbeFactory;
}

// A kind derived from the inventory kind, for the release of held items.
class CTestInventory : public CEntity
{
  public:
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override;
    bool SaveState(EntityStateRecord& record) override
    {
        CEntity::SaveState(record);
        // These two bits make the record look like one that holds items; the lever test sets the
        // same pair on an entity of another kind.
        record.m_uStateFlags |= EntityStateRecord::kToggled;
        record.m_uClassFlags |= 1;
        return true;
    }
};
CEntityFactory<CTestInventory, CEntity> g_inventoryFactory("test_inventory", "inventoryent");
IEntityFactory* CTestInventory::GetFactory() const
{
    return &g_inventoryFactory;
}

// The release hook is a plain function pointer and can carry no object, so the names are collected
// in a global that SetUp empties.
std::vector<std::string> g_released;
void RecordRelease(EntityStateRecord& record)
{
    g_released.push_back(GetPoolText(GetStringPool1(), record.m_uInstanceName));
}

// Fills each block with its own byte value, 0xA1 or 0xC2, so that swapped blocks would show. The
// setters keep only the first byte, and m_iCaptures counts how often the hero state was asked for.
class CRecordingHost final : public IZoneStateHost
{
  public:
    void GetAutomapState(uint8_t* out) override { std::memset(out, 0xA1, ZoneStateRecord::kAutomapBytes); }
    void SetAutomapState(const uint8_t* state) override { m_uAutomap = state[0]; }
    void GetConversationState(uint8_t* out) override
    {
        std::memset(out, 0xC2, ZoneStateRecord::kConversationBytes);
    }
    void SetConversationState(const uint8_t* state) override { m_uConversation = state[0]; }
    void CaptureHeroState(uint8_t* block) override { block[0] = static_cast<uint8_t>(++m_iCaptures); }
    uint8_t m_uAutomap = 0;
    uint8_t m_uConversation = 0;
    int m_iCaptures = 0;
};
} // namespace

TEST(EntityStateRecord, QuantizesAnglesAndPositions)
{
    struct SCase
    {
        float m_fIn;
        int m_iStored;
        float m_fBack;
    };
    // Angles in degrees: stored value, and the degrees read back.
    for (const SCase& c : {SCase{90, 45, 90}, {91, 46, 92}, {-90, 135, 270}, {0, 0, 0}, {359.5f, 180, 360}})
    {
        // An angle is stored in steps of two degrees and rounded: 91 gives 45.5, stored as 46 and
        // read back as 92. Negative angles are first brought into the full circle, so -90 becomes
        // 270 and is stored as 135. 359.5 rounds up to 180 and reads back as 360, not 0.
        EXPECT_EQ(EntityStateRecord::QuantizeAngle(c.m_fIn * kDeg), c.m_iStored) << c.m_fIn;
        EntityStateRecord record = EntityStateRecord::Fresh();
        EntityStateRecord::SetAngles(record, {0.0f, 0.0f, c.m_fIn * kDeg});
        SVec3 back;
        EntityStateRecord::GetAngles(record, back);
        EXPECT_NEAR(back.z / kDeg, c.m_fBack, 1e-3) << c.m_fIn;
    }
    // Coordinates: rounded half up, held to -32767..32767.
    for (const SCase& c : {SCase{10.5f, 11, 0}, {-10.5f, -10, 0}, {40000, 32767, 0}, {-40000, -32767, 0}})
        EXPECT_EQ(EntityStateRecord::QuantizeCoordinate(c.m_fIn), c.m_iStored) << c.m_fIn;
}

TEST(EntityStateRecord, LayoutKeepsTheYawInByteEight)
{
    EntityStateRecord record = EntityStateRecord::Fresh();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    // Stored angles run from 0 to 180, so 255 cannot be a real yaw and marks a record without a
    // pose.
    EXPECT_EQ(bytes[8], 255);
    const SVec3 position = {1.0f, -2.0f, 3.0f};
    const SVec3 angles = {10 * kDeg, 20 * kDeg, 30 * kDeg}; // roll, pitch, yaw
    EntityStateRecord::SetPose(record, &position, &angles);
    // The bytes lie in the order yaw, roll, pitch, unlike the roll, pitch, yaw of the input
    // vector. Each holds half the degrees: 30 gives 15, 10 gives 5 and 20 gives 10.
    EXPECT_EQ(bytes[8], 15);  // yaw
    EXPECT_EQ(bytes[9], 5);   // roll
    EXPECT_EQ(bytes[10], 10); // pitch
    int16_t y;
    // Copying the two bytes out avoids reading an int16_t through a byte pointer, which would
    // break the aliasing rules.
    std::memcpy(&y, bytes + 20, 2);
    EXPECT_EQ(y, -2);

    // Clearing keeps class-block bytes 3 to 7.
    record.m_auBlock[3] = 7;
    record.m_uStateFlags = 0xFF;
    EntityStateRecord::Clear(record, false);
    EXPECT_EQ(bytes[8], 255);
    EXPECT_EQ(bytes[9], 0);
    // The class block starts at byte 8, so this is m_auBlock[3]. The pose angles share block bytes
    // 0 to 2, which is why those are reset while the rest is kept.
    EXPECT_EQ(bytes[11], 7);
    EXPECT_EQ(bytes[17], 0);
}

TEST(EntityStateRecord, ClassBlockRefusesOverrunsAndClosedBlocks)
{
    EntityStateRecord record = EntityStateRecord::Fresh();
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6}, four[4] = {9, 9, 9, 9};
    uint8_t out[2] = {};
    // No block has been opened yet, so even a one-byte read is refused.
    EXPECT_FALSE(EntityStateStore::ReadBytes(record, out, 1));
    EntityStateStore::BeginBlock(record);
    EXPECT_TRUE(EntityStateStore::WriteBytes(record, six, 6));
    // Six of the eight bytes are used, and 6 + 4 would reach 10. The write is refused as a whole
    // instead of being cut to the two bytes that fit.
    EXPECT_FALSE(EntityStateStore::WriteBytes(record, four, 4));
    EXPECT_EQ(record.m_auBlock[6], 0); // nothing written
    // 6 + 2 fills the block exactly, which also shows that the refused write did not move the
    // position.
    EXPECT_TRUE(EntityStateStore::WriteBytes(record, four, 2));
    EntityStateStore::EndBlock();
    EXPECT_FALSE(EntityStateStore::WriteBytes(record, four, 1));
    // Opening the block again puts the position back at its start, so the read returns 1 and 2,
    // the first bytes written.
    EntityStateStore::BeginBlock(record);
    EXPECT_TRUE(EntityStateStore::ReadBytes(record, out, 2));
    EXPECT_EQ(out[1], 2);
    EntityStateStore::EndBlock();
}

class StateStore : public EntityFixture
{
  protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        ClearStringPool(GetStringPool1());
        GetSmartEntMgr()->Reset();
        m_store = std::make_unique<EntityStateStore>();
        m_store->SetHost(&m_host);
        IEntityDefinitions* defs = GetEntityDefinitions();
        ASSERT_NE(defs, nullptr);
        defs->AddCharacterDef("crate", "test_stateprobe", "", 0, "none", false, nullptr);
        defs->AddCharacterDef("lamp", "test_stateprobe", "", 0, "none", false, nullptr);
        // A definition that is not persistent gets no record when its zone is stored.
        defs->SetValue("lamp", "persistent", "false");
        defs->AddCharacterDef("ghost", "test_stateprobe", "", 0, "none", false, nullptr);
        defs->SetValue("ghost", "smartent", "true");
        // Records of this definition are still stored with the zone, but RestoreSmartRecords
        // leaves them out.
        defs->SetValue("ghost", "resetstate", "true");
        defs->AddCharacterDef("potion", "test_inventory", "", 0, "none", false, nullptr);
        g_released.clear();
        SetInventoryRelease(&RecordRelease);
    }
    void TearDown() override
    {
        // The hook is taken out here because the store lives on until the fixture object is
        // destroyed, after TearDown.
        SetInventoryRelease(nullptr);
        GetSmartEntMgr()->Reset();
        EntityFixture::TearDown();
    }
    // Slot 0 stands for an entity made at run time; slots from 1 up belong to entities that the
    // zone file makes.
    CEntity* Spawn(const char* def, const char* name, SVec3 at, int16_t slot)
    {
        return SpawnEntity(def, name, at, {0.0f, 0.0f, 0.0f}, slot);
    }
    const char* Name(uint32_t handle) { return GetPoolText(GetStringPool1(), handle); }

    CRecordingHost m_host;
    // Declared after m_host so that it is destroyed first, as it was given a pointer to the host.
    std::unique_ptr<EntityStateStore> m_store;
};

TEST_F(StateStore, StoredZoneIsFoundAgainBySlotAndRespawnsRunTimeEntities)
{
    ASSERT_NE(Spawn("crate", "c1", {10, 20, 0}, 1), nullptr);
    CEntity* third = Spawn("crate", "c3", {0, 0, 0}, 3);
    ASSERT_NE(Spawn("lamp", "l2", {0, 0, 0}, 2), nullptr); // not persistent
    ASSERT_NE(Spawn("crate", "dropped", {5, 5, 5}, 0), nullptr);
    // Moved after spawning, so that the stored origin differs from the one the entity is spawned
    // with on the next visit.
    third->SetOrigin({100.0f, 200.0f, 300.0f});
    m_game.m_fTime = 4.0f;
    EXPECT_TRUE(m_store->StoreZone("Zone_A"));

    // The name was stored as "Zone_A", so the lookup must ignore case.
    ASSERT_EQ(m_store->FindZone("zone_a"), 0);
    const ZoneStateRecord& zone = m_store->GetZone(0);
    // Record 0 is a reserved empty one, followed by c1, c3 and dropped. The lamp is left out,
    // which gives 4.
    EXPECT_EQ(zone.m_iRecordCount, 4);
    EXPECT_EQ(zone.m_aRecords[0].m_auBlock[0], 255);
    // The table is indexed by slot minus one, so this is the lamp's slot 2. A 0 points at the
    // reserved record and means that nothing is stored for the slot.
    EXPECT_EQ(zone.m_auBySlot[1], 0);
    const EntityStateRecord& slot3 = zone.m_aRecords[zone.m_auBySlot[2]];
    EXPECT_STREQ(Name(slot3.m_uInstanceName), "c3");
    EXPECT_STREQ(Name(slot3.m_uDefName), "crate");
    EXPECT_EQ(zone.m_iUnslottedCount, 1);
    EXPECT_EQ(zone.m_auAutomap[0], 0xA1);
    EXPECT_EQ(zone.m_fStamp, 4.0f);
    EXPECT_EQ(m_host.m_iCaptures, 1);

    // The next visit: the zone file makes the entities again, the store brings their state.
    GetWorld()->Clear();
    CEntity* again = Spawn("crate", "c3", {0, 0, 0}, 3);
    // The entity was spawned at the origin again, so a y of 200 can only come from the stored
    // record.
    EXPECT_TRUE(m_store->LoadEntityState(zone, again));
    EXPECT_EQ(again->GetOrigin().y, 200.0f);
    // The lamp's slot lies inside the table but has no record, and that gives false. A slot beyond
    // the table gives true, as the test with slot 300 shows.
    EXPECT_FALSE(m_store->LoadEntityState(zone, Spawn("lamp", "l2", {0, 0, 0}, 2)));
    // Entities without a slot are not made by the zone file, so the store has to spawn them itself
    // from the definition and name in their records.
    m_store->RespawnUnslotted(zone);
    CEntity* dropped = GetWorld()->FindEntityByName("dropped");
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetOrigin().z, 5.0f);
    m_store->RestoreAutomap(zone);
    EXPECT_EQ(m_host.m_uAutomap, 0xA1);

    // Storing the same zone again keeps its place.
    m_game.m_fTime = 1.0f;
    EXPECT_TRUE(m_store->StoreZone("ZONE_A"));
    EXPECT_EQ(m_store->GetZoneCount(), 1);
    // The stamp is a running total of game time over the stores, not the current clock: 4.0 from
    // the first store plus 1.0 now.
    EXPECT_EQ(m_store->GetZone(0).m_fStamp, 5.0f);
}

TEST_F(StateStore, SixthZoneEvictsTheOldestAndItsStrings)
{
    const char* zones[] = {"z0", "z1", "z2", "z3", "z4", "z5"};
    for (int i = 0; i < 6; ++i)
    {
        GetWorld()->Clear();
        const std::string only = std::string("only_") + zones[i];
        Spawn("crate", only.c_str(), {1, 1, 1}, 1);
        Spawn("crate", "shared", {2, 2, 2}, 2);
        // The clock reads the same each time, but the stamps add up to 1, 2, 3, 4 and 5, so z0 is
        // the oldest when the sixth zone needs a place.
        m_game.m_fTime = 1.0f;
        EXPECT_TRUE(m_store->StoreZone(zones[i]));
    }
    EXPECT_EQ(m_store->GetZoneCount(), 5);
    EXPECT_EQ(m_store->FindZone("z0"), -1);
    EXPECT_EQ(m_store->FindZone("z5"), 0); // z0's record, reused
    // The length counts the terminating zero: seven characters plus one. The string is gone
    // because only the evicted zone used it.
    EXPECT_EQ(FindStringHandle(GetStringPool1(), "only_z0", 8), 0u);
    EXPECT_EQ(FindStringHandle(GetStringPool1(), "z0", 3), 0u);
    // The other zones still read their names after the compaction.
    for (int i = 1; i < 5; ++i)
    {
        const ZoneStateRecord& zone = m_store->GetZone(m_store->FindZone(zones[i]));
        EXPECT_STREQ(Name(zone.m_aRecords[zone.m_auBySlot[0]].m_uInstanceName),
                     (std::string("only_") + zones[i]).c_str());
        // All the zones use this name, so evicting one of them must not remove it.
        EXPECT_STREQ(Name(zone.m_aRecords[zone.m_auBySlot[1]].m_uInstanceName), "shared");
    }
}

TEST_F(StateStore, SavedSectionsReadBackToTheSameBytes)
{
    Spawn("crate", "c1", {1, 2, 3}, 1);
    Spawn("crate", "loose", {4, 5, 6}, 0);
    ASSERT_TRUE(m_store->StoreZone("alpha"));
    GetWorld()->Clear();
    Spawn("crate", "c9", {7, 8, 9}, 1);
    ASSERT_TRUE(m_store->StoreZone("beta"));

    std::vector<uint8_t> strings(sizeof(StringPool1)), zones(EntityStateStore::kSavedZonesBytes);
    ASSERT_TRUE(EntityStateStore::WriteSavedStrings(strings.data(), strings.size()));
    ASSERT_TRUE(m_store->WriteSavedZones(zones.data(), zones.size()));

    // With the pool emptied, the names found below can only come from the saved block.
    ClearStringPool(GetStringPool1());
    auto loaded = std::make_unique<EntityStateStore>();
    // The strings have to be read before the zones, because ReadSavedZones checks the handles in
    // each record against the pool.
    ASSERT_TRUE(EntityStateStore::ReadSavedStrings(strings.data(), strings.size()));
    // The result is the number of zones dropped, so 0 means that both were kept.
    EXPECT_EQ(loaded->ReadSavedZones(zones.data(), zones.size()), 0);
    EXPECT_EQ(loaded->GetZoneCount(), 2);
    EXPECT_EQ(loaded->FindZone("beta"), 1);

    std::vector<uint8_t> strings2(strings.size()), zones2(zones.size());
    EntityStateStore::WriteSavedStrings(strings2.data(), strings2.size());
    loaded->WriteSavedZones(zones2.data(), zones2.size());
    // Comparing whole buffers also covers bytes that none of the other checks look at.
    EXPECT_EQ(strings, strings2);
    EXPECT_EQ(zones, zones2);
}

TEST_F(StateStore, DamagedSavedZonesAreDroppedAndDamagedStringsRefused)
{
    Spawn("crate", "c1", {1, 2, 3}, 1);
    Spawn("crate", "loose", {4, 5, 6}, 0);
    ASSERT_TRUE(m_store->StoreZone("alpha"));
    std::vector<uint8_t> strings(sizeof(StringPool1)), zones(EntityStateStore::kSavedZonesBytes);
    EntityStateStore::WriteSavedStrings(strings.data(), strings.size());
    m_store->WriteSavedZones(zones.data(), zones.size());

    using Damage = void (*)(ZoneStateRecord&);
    // Each entry breaks one rule. Record 0 always counts, so a record count of 0 is invalid, and
    // an unslotted entry must not point at it. The zone holds records 0, 1 and 2, so index 3 is
    // just past the end. The last entry flips one bit in the generation part of a handle, which
    // then no longer matches its string.
    const Damage damages[] = {
        [](ZoneStateRecord& z) { z.m_iRecordCount = 769; },
        [](ZoneStateRecord& z) { z.m_iRecordCount = 0; },
        [](ZoneStateRecord& z) { z.m_auBySlot[7] = 3; }, // past the record count
        [](ZoneStateRecord& z) { z.m_iUnslottedCount = 301; },
        [](ZoneStateRecord& z) { z.m_auUnslotted[0] = 0; },
        [](ZoneStateRecord& z) { z.m_iSmartCount = -1; },
        [](ZoneStateRecord& z) { z.m_uName = 2047; },                         // an empty slot
        [](ZoneStateRecord& z) { z.m_aRecords[1].m_uDefName ^= 0x01000000; }, // another generation
    };
    for (size_t i = 0; i < std::size(damages); ++i)
    {
        // Starts from the good bytes each time, so that a drop is due to this one damage and not
        // to an earlier one.
        std::vector<uint8_t> bad = zones;
        // The zone records follow a four-byte count.
        ZoneStateRecord* zone = reinterpret_cast<ZoneStateRecord*>(bad.data() + 4);
        damages[i](*zone);
        auto loaded = std::make_unique<EntityStateStore>();
        // The good strings are loaded again on each pass, which leaves the damaged zone as the
        // only reason for a drop.
        ASSERT_TRUE(EntityStateStore::ReadSavedStrings(strings.data(), strings.size()));
        EXPECT_EQ(loaded->ReadSavedZones(bad.data(), bad.size()), 1) << i;
        EXPECT_EQ(loaded->GetZoneCount(), 0) << i;
    }
    auto loaded = std::make_unique<EntityStateStore>();
    // A block of the wrong size gives -1, which sets it apart from a count of dropped zones.
    EXPECT_EQ(loaded->ReadSavedZones(zones.data(), zones.size() - 1), -1);

    // A count above five reads five records.
    std::vector<uint8_t> many = zones;
    // Changes the low byte of the zone count from 1 to 7. Five records are read, of which alpha is
    // good and four are empty, so 4 are dropped.
    many[0] = 7;
    EXPECT_EQ(loaded->ReadSavedZones(many.data(), many.size()), 4); // four cleared records dropped

    // A text offset past the used text refuses the whole block.
    std::vector<uint8_t> badStrings = strings;
    StringPool1* pool = reinterpret_cast<StringPool1*>(badStrings.data());
    // The length 6 includes the terminating zero, as the hash must match the one used when the
    // name was stored.
    pool->m_auSlots[HashString("alpha", 6, StringPool1::kSlots)] = pool->m_uNextFree + 10;
    EXPECT_FALSE(EntityStateStore::ReadSavedStrings(badStrings.data(), badStrings.size()));
    // The pool held alpha's strings before this call, so the small value shows that a refused
    // block leaves the pool reset and not with its old text.
    EXPECT_EQ(GetStringPool1()->m_uNextFree, 2u);
}

TEST_F(StateStore, FailedSavesAndSlotsBeyondTheTableStoreSoundly)
{
    Spawn("crate", "before", {1, 1, 1}, 1);
    Spawn("crate", "broken", {2, 2, 2}, 2);
    Spawn("crate", "after", {3, 3, 3}, 3);
    CEntity* high = Spawn("crate", "high", {4, 4, 4}, 300);
    // False reports that one entity failed to save, not that the zone is missing: the zone is
    // stored and can be read below.
    EXPECT_FALSE(m_store->StoreZone("mend"));
    const ZoneStateRecord& zone = m_store->GetZone(0);
    const EntityStateRecord& broken = zone.m_aRecords[zone.m_auBySlot[1]];
    EXPECT_STREQ(Name(broken.m_uInstanceName), "broken");
    // The name, position and slot flag survive the failed save, so the entity can still be found
    // and placed.
    EXPECT_EQ(broken.m_aiPosition[0], 2);
    EXPECT_TRUE(broken.m_uStateFlags & EntityStateRecord::kHadStateSlot);
    const EntityStateRecord& after = zone.m_aRecords[zone.m_auBySlot[2]];
    EXPECT_STREQ(Name(after.m_uInstanceName), "after");
    EXPECT_EQ(after.m_auBlock[5], 0x5A); // its own save ran
    // The reserved record plus before, broken and after make 4.
    EXPECT_EQ(zone.m_iRecordCount, 4);   // "high" is not stored
    // An entity beyond the table stays as the zone file makes it.
    EXPECT_TRUE(m_store->LoadEntityState(zone, high));
}

TEST_F(StateStore, OnlyInventoryRecordsReleaseTheirItems)
{
    Spawn("potion", "flask", {0, 0, 0}, 1);
    CEntity* toggled = Spawn("crate", "lever", {0, 0, 0}, 2);
    ASSERT_TRUE(m_store->StoreZone("items"));
    // A toggled lever with the same class bit is not an inventory entity.
    ZoneStateRecord& zone = m_store->GetZone(0);
    EntityStateRecord& lever = zone.m_aRecords[zone.m_auBySlot[1]];
    // Gives the lever the same two bits that the potion's SaveState sets, so that only the kind of
    // entity can tell the two records apart.
    lever.m_uStateFlags |= EntityStateRecord::kToggled;
    lever.m_uClassFlags |= 1;
    (void)toggled;
    // Dropping the zones is what calls the release hook for the items they hold.
    m_store->Reset();
    EXPECT_EQ(g_released, std::vector<std::string>{"flask"});
}

TEST_F(StateStore, SmartRecordsAreStoredAndResetStateDefinitionsDropped)
{
    CSmartEntMgr* smart = GetSmartEntMgr();
    CEntity* ghost = Spawn("ghost", "g1", {5, 5, 5}, 0);
    ASSERT_NE(ghost->MakeSmart(), nullptr);
    CEntity* crate = Spawn("crate", "c1", {6, 6, 6}, 0);
    ASSERT_NE(crate->MakeSmart(), nullptr);
    // The smart records belong to the manager and not to the world, so they are still there to be
    // stored once the entities are gone.
    GetWorld()->Clear();
    ASSERT_TRUE(m_store->StoreZone("smart"));
    EXPECT_EQ(m_store->GetZone(0).m_iSmartCount, 2);
    // Emptied so that whatever the manager holds afterwards was brought back by the zone.
    smart->Reset();
    m_store->RestoreSmartRecords(m_store->GetZone(0));
    // Two records were stored and one comes back: the ghost is dropped on restoring, because its
    // definition sets resetstate.
    ASSERT_EQ(smart->GetCount(), 1);
    EXPECT_STREQ(Name(smart->GetRecord(0)->m_uInstanceName), "c1");
}

namespace
{
// Player slot 0 is led by the entity named "hero"; "companion" belongs to that player too.
class CHeroSlot final : public IActorPlayerSlots
{
  public:
    int32_t GetPlayerSlot(const CEntity* entity) override
    {
        if (!entity) return -1;
        const char* name = entity->GetName().c_str();
        return std::strcmp(name, "hero") == 0 || std::strcmp(name, "companion") == 0 ? 0 : -1;
    }
    uint32_t GetSlotCharacter(int32_t slot) override
    {
        // Looked up on each call, because the test clears the world between cases and a kept
        // handle would point at an entity that is gone.
        CEntity* hero = GetWorld()->FindEntityByName("hero");
        return slot == 0 && hero ? hero->GetHandle() : 0u;
    }
};
} // namespace

TEST_F(StateStore, TheHeroesOfAPlayerSlotAreNotStoredWithTheZone)
{
    CHeroSlot slots;
    // The global keeps a pointer to a local object, so it is set back to null before the test
    // ends.
    SetActorPlayerSlots(&slots);
    struct SCase
    {
        const char* m_name;
        int32_t m_team;
        bool m_stored;
    };
    // Only a hero-team entity that holds a player's slot goes with the party, whether the
    // player leads it or not.
    const SCase cases[] = {{"hero", kFlagTeamHero, false},
                           {"companion", kFlagTeamHero, false},
                           {"hero", kFlagTeamEnemy, true},
                           {"guard", kFlagTeamHero, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_name) + " " + std::to_string(c.m_team));
        GetWorld()->Clear();
        CEntity* entity = Spawn("crate", c.m_name, {1, 2, 3}, 0);
        ASSERT_NE(entity, nullptr);
        entity->SetTeam(c.m_team);
        ASSERT_TRUE(m_store->StoreZone("party"));
        const ZoneStateRecord& zone = m_store->GetZone(m_store->FindZone("party"));
        // Each case stores "party" again and replaces its records, so the guard's case counts 1
        // and not 2 after the enemy hero before it.
        EXPECT_EQ(zone.m_iUnslottedCount, c.m_stored ? 1 : 0);
    }
    SetActorPlayerSlots(nullptr);
}
