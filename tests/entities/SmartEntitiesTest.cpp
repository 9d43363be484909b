// Smart entities: taking records, the partial walks, the camera rectangle, bringing
// entities back, and keeping an entity that cannot be sent away.
#include <string>

#include "EntityTestSupport.h"
#include "entities/SmartEntities.h"

// Fills the smart entity manager with records, walks them with Update for a chosen camera, and
// checks which turn back into entities and which stay. Update takes true for a full walk and false
// for a partial one that resumes at the cursor. A record that comes back leaves the list, so
// indices shift and the tests identify records by name through NameAt. Manager and string pool are
// shared, so SetUp empties both.
class SmartEntities : public EntityFixture
{
  protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        // Records refer to their names through this pool, so the two are emptied together; a
        // record left over would refer to text that is gone.
        ClearStringPool(GetStringPool1());
        m_smart = GetSmartEntMgr();
        m_smart->Reset();
        GetEntityDefinitions()->AddCharacterDef("wisp", "test_probe", "", 0, "none", false, nullptr);
        GetEntityDefinitions()->SetValue("wisp", "smartent", "true");
    }
    void TearDown() override
    {
        m_smart->Reset();
        EntityFixture::TearDown();
    }
    // A record of a "wisp" named after its index.
    void AddWisp(int index, float x, float y)
    {
        // TakeRecord gives null once the list is full. The assertion below then leaves only this
        // helper, not the calling test.
        EntityStateRecord* record = m_smart->TakeRecord();
        ASSERT_NE(record, nullptr);
        const std::string name = "w" + std::to_string(index);
        // The length counts the terminator: four letters and one, just as size() + 1 does for the
        // instance name.
        record->m_uDefName = InternString(GetStringPool1(), "wisp", 5);
        record->m_uInstanceName =
            InternString(GetStringPool1(), name.c_str(), static_cast<int32_t>(name.size() + 1));
        EntityStateRecord::SetPosition(*record, {x, y, 0.0f});
    }
    std::string NameAt(int index)
    {
        return GetPoolText(GetStringPool1(), m_smart->GetRecord(index)->m_uInstanceName);
    }

    CSmartEntMgr* m_smart = nullptr;
};

TEST_F(SmartEntities, TakeRecordRefusesThe769th)
{
    for (int i = 0; i < CSmartEntMgr::kMaxRecords; ++i)
        ASSERT_NE(m_smart->TakeRecord(), nullptr);
    EXPECT_EQ(m_smart->TakeRecord(), nullptr);
    EXPECT_EQ(m_smart->GetRecord(0)->m_auBlock[0], 255);
    // AddRecord is held to the same limit as TakeRecord.
    EXPECT_FALSE(m_smart->AddRecord(EntityStateRecord::Fresh()));
}

TEST_F(SmartEntities, CameraRectangleDecidesWhoComesBack)
{
    AddWisp(0, 400.0f, 0.0f);
    // Distance alone does not decide: this record lies about 1082 units from the camera and comes
    // back, while w0 at 400 stays a record.
    AddWisp(1, -900.0f, 600.0f);
    m_smart->Update(true, CameraAt(0.0f, 0.0f, {1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(m_smart->GetCount(), 1);
    EXPECT_EQ(NameAt(0), "w0");
    CEntity* back = GetWorld()->FindEntityByName("w1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetOrigin().x, -900.0f);
    EXPECT_TRUE(back->TestFlag(kFlagSmartEnt));
}

TEST_F(SmartEntities, PartialWalksCoverFourHundredRecordsAndWrap)
{
    for (int i = 0; i < 500; ++i)
    {
        const bool near = i == 100 || i == 350 || i == 450;
        AddWisp(i, near ? 0.0f : 5000.0f, 0.0f);
    }
    const auto far = CameraAt(-20000.0f, -20000.0f, {1.0f, 0.0f, 0.0f});
    const auto home = CameraAt(0.0f, 0.0f, {1.0f, 0.0f, 0.0f});
    m_smart->Update(false, far); // records 0..399
    EXPECT_EQ(m_smart->GetCursor(), 400);
    m_smart->Update(false, home); // records 400..499, then 0..299
    // The cursor is not wrapped when a walk ends: 400 + 400 gives 800, past the 498 records left,
    // which is why the next walk begins at 0.
    EXPECT_EQ(m_smart->GetCursor(), 800);
    EXPECT_EQ(m_smart->GetCount(), 498);
    EXPECT_NE(GetWorld()->FindEntityByName("w450"), nullptr);
    EXPECT_NE(GetWorld()->FindEntityByName("w100"), nullptr);
    EXPECT_EQ(GetWorld()->FindEntityByName("w350"), nullptr);
    m_smart->Update(false, far); // starts at 0 again
    EXPECT_EQ(m_smart->GetCursor(), 400);
}

TEST_F(SmartEntities, ARecordMovedIntoTheGapIsSeenInTheSameWalk)
{
    AddWisp(0, 0.0f, 0.0f);
    AddWisp(1, 5000.0f, 0.0f);
    AddWisp(2, 10.0f, 0.0f);
    m_smart->Update(false, CameraAt(0.0f, 0.0f, {1.0f, 0.0f, 0.0f}));
    // The last record fills the gap: w0 leaves and w2 takes slot 0, then w2 leaves and w1 takes
    // it. Moving on after the first removal would have skipped w2.
    ASSERT_EQ(m_smart->GetCount(), 1);
    EXPECT_EQ(NameAt(0), "w1");
}

TEST_F(SmartEntities, RecordsThatCannotSpawnStay)
{
    EntityStateRecord* record = m_smart->TakeRecord();
    record->m_uDefName = InternString(GetStringPool1(), "nosuchdef", 10);
    m_smart->Update(true, CameraAt(0.0f, 0.0f, {1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m_smart->GetCount(), 1);
    EXPECT_EQ(m_smart->GetCursor(), 0);
}

TEST_F(SmartEntities, AnEntityWithoutARecordStaysInTheWorldOutOfView)
{
    CEntity* wisp = SpawnEntity("wisp", "keeper", {0, 0, 0}, {0, 0, 0}, 0);
    ASSERT_NE(wisp, nullptr);
    SEntityFlags flags = wisp->GetFlags();
    flags.Set(kFlagInView);
    wisp->SetFlagWords(flags);
    // Kept because the pointer must not be used once the entity is sent away; the handle can still
    // be looked up.
    const uint32_t handle = wisp->GetHandle();
    for (int i = 0; i < CSmartEntMgr::kMaxRecords; ++i)
        m_smart->TakeRecord();
    EXPECT_FALSE(SendEntityAway(wisp, true));
    ASSERT_EQ(GetEntity(handle), wisp);
    // The refused call still takes the entity out of view, but does not mark it smart.
    EXPECT_FALSE(wisp->TestFlag(kFlagInView));
    EXPECT_FALSE(wisp->IsSmart());

    // With the records freed, the same call on the same entity succeeds and leaves exactly one
    // record.
    m_smart->Reset();
    EXPECT_TRUE(SendEntityAway(wisp, true));
    EXPECT_EQ(GetEntity(handle), nullptr);
    ASSERT_EQ(m_smart->GetCount(), 1);
    EXPECT_EQ(NameAt(0), "keeper");
}
