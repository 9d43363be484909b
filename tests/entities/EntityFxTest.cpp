// Entity effect and sound records: the keys of a prefix, playing sounds, effects and
// scripts, loop sounds, and the record pool with its generation-checked handles.
#include "ActionTestSupport.h"
#include "Engine/Sound/GameSound.h"
#include "entities/EntityFx.h"

// Turns small XML definitions into pooled effect records and checks what those records hold and
// what they cause in the sound, effect and script logs of the base fixture. A record is reached
// through a uint32_t field, a handle in which 0 means no record, and Get looks it up in the pool.
// Read keeps a copy of each handle so that TearDown can release them before the base fixture goes
// down. The pool and the sound debounce come from global accessors, so a test has to give back its
// records, and reset the debounce before it counts sounds.
class EntityFx : public ActionFixture
{
  protected:
    // The record read from the definition's keys of the prefix "act".
    uint32_t Read(const char* def)
    {
        uint32_t field = 0;
        // True is expected even for a definition that yields no record: an empty result leaves the
        // field 0 but is not a failure. The 21 should turn up again as m_uLastPool in the effect
        // log.
        EXPECT_TRUE(EntityFxRecord::ReadKeys(field, kActFxKeys, GetEntityDefinitions()->FindDef(def), 21));
        m_fields.push_back(field);
        return field;
    }
    const EntityFxRecord* Get(uint32_t field) { return GetEntityFxRecordPool()->Get(field); }
    void TearDown() override
    {
        for (uint32_t& field : m_fields)
            EntityFxRecord::Release(field);
        ActionFixture::TearDown();
    }
    std::vector<uint32_t> m_fields;
};

TEST_F(EntityFx, KeysOfAPrefix)
{
    LoadDefinitionsXml(R"X(
        <entity name="onlyvolume" actsoundvolume="0.5"/>
        <entity name="loud" actsound="bell" actsoundvolume="2.0" actsoundradius="70000"/>
        <entity name="quiet" actsound="bell" actsoundvolume="-1" actsoundradius="-5"/>
        <entity name="both" actsoundloop="hum" actsound="bell"/>
        <entity name="unknown" actsound="nosuch"/>
        <entity name="scripted" actscript="ring()" spawnscript="other()"/>
        <entity name="effect" acteffect="spark"/>
        <entity name="noeffect" acteffect="nosuch"/>
        <entity name="plain" spawnsound="bell"/>)X");
    struct SCase
    {
        const char* m_def;
        bool m_bRecord;
        int32_t m_iSound;
        bool m_bLoops;
        uint16_t m_uRadius;
        uint8_t m_uVolume;
        const char* m_script;
        uint32_t m_uEffect;
    };
    // Out-of-range values are held to the field's limits: volume 2.0 becomes 255, radius 70000
    // becomes 65535, and negative values become 0. With no key given, the radius is 1300 and the
    // volume 255. An unknown sound or effect name counts as nothing read, so a record with only
    // that is released.
    const SCase cases[] = {
        {"onlyvolume", false, -1, false, 0, 0, "", 0}, // an empty record is released
        {"loud", true, 7, false, 65535, 255, "", 0},    {"quiet", true, 7, false, 0, 0, "", 0},
        {"both", true, 8, true, 1300, 255, "", 0}, // only the loop sound is read
        {"unknown", false, -1, false, 0, 0, "", 0},     {"scripted", true, -1, false, 1300, 255, "ring()", 0},
        {"effect", true, -1, false, 1300, 255, "", 33}, {"noeffect", false, -1, false, 0, 0, "", 0},
        {"plain", false, -1, false, 0, 0, "", 0}, // another prefix's keys only
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_def);
        const uint32_t field = Read(c.m_def);
        ASSERT_EQ(field != 0, c.m_bRecord);
        if (!field) continue;
        const EntityFxRecord* record = Get(field);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_iSound, c.m_iSound);
        EXPECT_EQ(EntityFxRecord::IsLooping(field), c.m_bLoops);
        EXPECT_EQ(record->m_uSoundRadius, c.m_uRadius);
        EXPECT_EQ(record->m_uSoundVolume, c.m_uVolume);
        EXPECT_STREQ(EntityFxRecord::GetScriptName(field), c.m_script);
        EXPECT_EQ(record->m_uEffect, c.m_uEffect);
    }
    // The other() script sits under the spawn prefix, so reading the act keys must not load it.
    EXPECT_EQ(m_script.m_loaded, std::vector<std::string>{"ring()"});
    EXPECT_EQ(m_fxLog.m_uLastPool, 21u);
}

TEST_F(EntityFx, PlayingSoundsEffectsAndScripts)
{
    LoadDefinitionsXml(R"X(
        <entity name="oneshot" actsound="bell" acteffect="spark" actscript="ring()"/>
        <entity name="oneshot2d" actsound="bell" actsoundvolume="0"/>
        <entity name="loop" actsoundloop="hum" actsoundvolume="0.5"/>
        <entity name="music" actsoundloop="hum" actsoundvolume="0"/>)X");
    GetSoundDebounce().Reset();
    const uint32_t oneshot = Read("oneshot");
    // Twice within the debounce: the sound once, the effect and script both times.
    EXPECT_TRUE(EntityFxRecord::Play(oneshot, 300, {1, 2, 3}, {1, 0, 0}, 4, true, 0.0f));
    // The result stays true although the debounce drops the sound, because the effect and the
    // script still run.
    EXPECT_TRUE(EntityFxRecord::Play(oneshot, 300, {1, 2, 3}, {1, 0, 0}, 4, true, 0.0f));
    EXPECT_EQ(m_soundLog.m_log, std::vector<std::string>{"3d 7 100"});
    ASSERT_EQ(m_fxLog.m_played.size(), 2u);
    EXPECT_EQ(m_fxLog.m_played[0].m_uTemplateId, 33u);
    EXPECT_EQ(m_fxLog.m_played[0].m_uFirstEntity, 300u);
    EXPECT_EQ(m_fxLog.m_played[0].m_uSecondEntity, 300u);
    EXPECT_EQ(m_fxLog.m_played[0].m_uPlayerNumber, 4u);
    EXPECT_EQ(m_fxLog.m_played[0].m_fTimeScale, 1.0f);
    EXPECT_EQ(m_script.Count("ring()"), 2);

    // The next record plays the same bell, sound 7, which the debounce would still hold back
    // without this reset.
    GetSoundDebounce().Reset();
    m_soundLog.m_log.clear();
    EXPECT_TRUE(EntityFxRecord::PlaySound(Read("oneshot2d"), {0, 0, 0}, 0.0f));
    const uint32_t loop = Read("loop");
    EXPECT_TRUE(EntityFxRecord::PlaySound(loop, {0, 0, 0}, 0.0f));
    EXPECT_TRUE(EntityFxRecord::UpdateLoopSound(loop, {5, 0, 0})); // stops and restarts
    EntityFxRecord::StopLoopSound(loop);
    // After StopLoopSound there is no running loop to move, so the update reports false and adds
    // nothing to the log.
    EXPECT_FALSE(EntityFxRecord::UpdateLoopSound(loop, {5, 0, 0}));
    EXPECT_TRUE(EntityFxRecord::PlaySound(Read("music"), {0, 0, 0}, 0.0f));
    // Volume 0 picks another route: a one-shot goes out as 2d and a loop as music. The volume of
    // 0.5 is logged as 49, which fits a byte of 127 out of 255, or 49.8 percent cut down. The stop
    // entries carry 48 and not the sound number 8.
    const std::vector<std::string> expected = {"2d 7 0",       "limited 8 49", "stop 48 0",
                                               "limited 8 49", "stop 48 0",    "music 8 0"};
    EXPECT_EQ(m_soundLog.m_log, expected);
    uint32_t none = 0;
    EXPECT_FALSE(EntityFxRecord::Play(none, 1, {0, 0, 0}, {1, 0, 0}, 0, true, 0.0f));
}

TEST_F(EntityFx, ThePoolRefusesWhenFullAndRejectsStaleHandles)
{
    EntityFxRecordPool* pool = GetEntityFxRecordPool();
    ASSERT_NE(pool, nullptr);
    std::vector<uint32_t> taken;
    // Take returns 0 once no record is free, which ends the loop with the pool full.
    for (uint32_t handle = pool->Take(); handle; handle = pool->Take())
        taken.push_back(handle);
    EXPECT_EQ(pool->GetUsedCount(), EntityFxRecordPool::kCapacity);
    EXPECT_EQ(pool->Take(), 0u);
    uint32_t field = 0;
    EXPECT_FALSE(EntityFxRecord::ReadKeys(field, kActFxKeys, nullptr, 12));
    // Setting a script on an empty field needs a new record; with none free the field has to stay
    // 0.
    EntityFxRecord::SetScript(field, "ring()");
    EXPECT_EQ(field, 0u);

    uint32_t released = taken.back();
    // Release sets the field it is given to 0, so the old handle is copied first for the stale
    // checks.
    const uint32_t old = released;
    EntityFxRecord::Release(released);
    EXPECT_EQ(released, 0u);
    EXPECT_EQ(pool->Get(old), nullptr);
    const uint32_t again = pool->Take();
    // The released record is the only free one, so Take must hand out the same record again. Its
    // handle differs by one generation step, which is how the pool tells the two owners apart.
    EXPECT_EQ(again, old + EntityFxRecordPool::kGeneration);
    EXPECT_EQ(pool->Get(old), nullptr); // a stale handle does not reach the new owner's record
    EXPECT_NE(pool->Get(again), nullptr);
    // The list must hold the live handle, or the loop at the end would give back a stale one and
    // the record would stay taken.
    taken.back() = again;
    // Operations on a stale field do nothing.
    uint32_t stale = old;
    EntityFxRecord::SetScript(stale, "ring()");
    EXPECT_STREQ(EntityFxRecord::GetScriptName(again), "");
    for (uint32_t handle : taken)
        pool->Give(handle);
}
