// The actor's bytes of the entity state record: saved from one actor and loaded into a
// fresh one of the same definition, as a zone return or a smart record does.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ActorTestSupport.h"
#include "entities/EntityState.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
// Radians per degree: 300 * kDegrees is about 5.236.
constexpr float kDegrees = kPi / 180.0f;

// Swallows the statistics, so the course at the end of the round trip can run without a real
// record of damage and defeats. The course is handed its address, so the object has to outlive the
// course.
struct SNoStats final : ISimulatorStats
{
    void AddDamageDealt(uint16_t, uint32_t, float) override {}
    void AddDamageTaken(uint16_t, uint32_t, float) override {}
    void AddEnemyDefeated(uint16_t, uint32_t) override {}
    void AddEnemyTeamEvent(uint16_t, uint32_t) override {}
};

// Starts from Fresh(), so whatever SaveState does not write holds the fresh value. The record
// comes back by value, and a case that edits it leaves the actor alone.
EntityStateRecord Save(CActor* actor)
{
    EntityStateRecord record = EntityStateRecord::Fresh();
    actor->SaveState(record);
    return record;
}

// Compares floats exactly. EXPECT_FLOAT_EQ accepts values a few units in the last place apart and
// would let a small change through.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}
} // namespace

TEST_F(ActorTest, StateRecordsRoundTrip)
{
    const std::map<std::string, std::string> grunt = {{"character", "ash_grunt"}};
    SNoStats course;
    // Each case runs m_pBefore on the actor to be saved, m_pEdit on the record between save and
    // load, and m_pCheck on both actors. The first two may be null; m_pCheck is called untested
    // and must be set. These are plain function pointers, so the lambdas cannot capture locals.
    const struct
    {
        const char* m_pCase;
        void (*m_pBefore)(CActor*);
        void (*m_pEdit)(EntityStateRecord&);
        void (*m_pCheck)(CActor* saved, CActor* loaded, const EntityStateRecord& record);
    } cases[] = {
        {"byte 9 = 1 restores name, flags and pose only",
         [](CActor* a)
         {
             a->SetHealth(5.0f);
             a->SetLeaderPowerup("ldr_2vuln");
             a->SetOrigin({40.0f, -30.0f, 0.0f});
         },
         [](EntityStateRecord& r) { r.m_auBlock[EntityStateRecord::kRollByte] = 1; },
         [](CActor*, CActor* b, const EntityStateRecord&)
         {
             // The record was saved at health 5, so full health here shows that the load passed
             // over it. The origin below does come from the record, since Spawn places actors at
             // zero.
             EXPECT_FLOAT_EQ(b->GetHealth(), b->GetMaxHealth());
             EXPECT_EQ(b->GetLeaderPowerupIndex(), CActor::kLeaderPowerupNone);
             EXPECT_FLOAT_EQ(b->GetOrigin().x, 40.0f);
             EXPECT_FLOAT_EQ(b->GetOrigin().y, -30.0f);
         }},
        {"health and the leader byte come back",
         [](CActor* a) { a->SetHealth(7.25f), a->SetLeaderPowerup("ldr_2vuln"); }, nullptr,
         [](CActor*, CActor* b, const EntityStateRecord&)
         {
             EXPECT_FLOAT_EQ(b->GetHealth(), 7.25f);
             EXPECT_EQ(b->GetLeaderPowerupIndex(), 12);
         }},
        {"negative health bit for bit", [](CActor* a) { a->SetUndyingFlag(true), a->SetHealth(-3.1f); },
         [](EntityStateRecord& r) { r.m_uStateFlags &= uint8_t(~EntityStateRecord::kDead); },
         [](CActor*, CActor* b, const EntityStateRecord&) { EXPECT_EQ(Bits(b->GetHealth()), Bits(-3.1f)); }},
        {"a health that is no number keeps the definition's", nullptr,
         [](EntityStateRecord& r)
         {
             // A NaN compares unequal even to itself, so the check fails if this value reaches the
             // loaded actor.
             const float nan = std::nanf("");
             // The health takes bytes 3 to 6 of the block. That offset is not aligned for a float,
             // hence the copy.
             std::memcpy(&r.m_auBlock[3], &nan, 4);
         },
         [](CActor*, CActor* b, const EntityStateRecord&)
         { EXPECT_FLOAT_EQ(b->GetHealth(), b->GetMaxHealth()); }},
        {"facing 300 degrees comes back upright, not mutant",
         [](CActor* a) {
             // The x and y angles are not zero here, so that the zeros checked after the load mean
             // they were dropped.
             a->SetAngles({0.4f, 0.2f, 300.0f * kDegrees});
         },
         nullptr,
         [](CActor*, CActor* b, const EntityStateRecord&)
         {
             // The yaw may be 2 degrees off, about 0.035 radians, but it is not compared modulo a
             // full turn: -60 degrees would fail.
             EXPECT_NEAR(b->GetAngles().z, 300.0f * kDegrees, 2.0f * kDegrees);
             EXPECT_FLOAT_EQ(b->GetAngles().x, 0.0f);
             EXPECT_FLOAT_EQ(b->GetAngles().y, 0.0f);
             EXPECT_FALSE(b->IsMutant());
         }},
        {"a mutant returns mutant at full health",
         [](CActor* a)
         {
             a->MakeMutant();
             a->SetHealth(3.0f);
         },
         nullptr,
         [](CActor*, CActor* b, const EntityStateRecord& r)
         {
             // The top bit of the pitch byte marks the mutant. With it set, the saved health of 3
             // is ignored and the loaded actor has its maximum.
             EXPECT_NE(r.m_auBlock[EntityStateRecord::kPitchByte] & 0x80, 0);
             EXPECT_TRUE(b->IsMutant());
             EXPECT_FLOAT_EQ(b->GetHealth(), b->GetMaxHealth());
         }},
        {"a dead record removes the actor", [](CActor* a) { a->Kill(); }, nullptr,
         [](CActor*, CActor* b, const EntityStateRecord& r)
         {
             EXPECT_NE(r.m_uStateFlags & EntityStateRecord::kDead, 0);
             // The loaded actor is only marked for removal, so its handle can still be used by the
             // cleanup in the loop.
             EXPECT_TRUE(b->IsRemovePending());
         }},
        {"an enemy hanging 61 units over the floor falls",
         [](CActor* a) {
             a->SetGroundInfo(61.0f, {0.0f, 0.0f, 1.0f}, nullptr);
         },
         nullptr,
         [](CActor* a, CActor*, const EntityStateRecord& r)
         {
             // The saved actor itself must be dead once the record is written, not just flagged in
             // it. The loaded one is not looked at.
             EXPECT_TRUE(a->IsDead());
             EXPECT_NE(r.m_uStateFlags & EntityStateRecord::kDead, 0);
         }},
        {"the scripted default target does not",
         [](CActor* a)
         {
             GetGameObject().SetDefaultTarget(a->GetHandle());
             a->SetGroundInfo(61.0f, {0.0f, 0.0f, 1.0f}, nullptr);
         },
         nullptr,
         [](CActor* a, CActor*, const EntityStateRecord& r)
         {
             // The game object is shared by all cases, so the default target is reset before this
             // actor is removed.
             GetGameObject().SetDefaultTarget(0);
             EXPECT_FALSE(a->IsDead());
             EXPECT_EQ(r.m_uStateFlags & EntityStateRecord::kDead, 0);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pCase);
        CActor* a = Spawn(grunt);
        ASSERT_NE(a, nullptr);
        if (c.m_pBefore) c.m_pBefore(a);
        EntityStateRecord record = Save(a);
        if (c.m_pEdit) c.m_pEdit(record);
        // Spawned from the same keys after the save, so its differences from a plain grunt come
        // from the record.
        CActor* b = Spawn(grunt);
        ASSERT_NE(b, nullptr);
        b->LoadState(record);
        c.m_pCheck(a, b, record);
        // Both go again: the world holds 32 actors.
        GetWorld()->RemoveEntity(a->GetHandle());
        GetWorld()->RemoveEntity(b->GetHandle());
    }

    // While a simulator course runs, byte 16 carries the course slot x 2 and the loaded
    // actor's hint type is 0; the actor comes back as its spawner's live entity. The
    // course is one of the test's own with six spawners.
    const char* xml = "<SIMULATOR><COURSE title=\"yard\" name=\"yard\"><SPAWNER/><SPAWNER/><SPAWNER/>"
                      "<SPAWNER/><SPAWNER/><SPAWNER/></COURSE></SIMULATOR>";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml, std::strlen(xml), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("fixture", bytes.data(), int32_t(bytes.size())));
    CSimulator& simulator = GetSimulator();
    simulator.LoadTables(document);
    // The simulator is given a pointer to a local document, which is why the test ends by setting
    // it back to null.
    simulator.SetDataDocument(&document);
    simulator.ActivateCourseForTest(0, &course);
    // Needs the steps above in this order: the element is looked up for course 0, which comes from
    // the loaded tables.
    simulator.ReadCourseContent(0, simulator.FindCourseElement(*simulator.GetCourse(0)));
    CActor* a = Spawn(grunt);
    // Slots count from 0, so 5 is the last of the six spawners. It is saved as 5 x 2 = 10.
    a->SetCourseSlot(5);
    const EntityStateRecord record = Save(a);
    EXPECT_EQ(record.m_uClassFlags, 10);
    CActor* b = Spawn(grunt);
    // Any value but 0 would do: it shows that the load resets the hint type.
    b->SetHintType(3);
    b->LoadState(record);
    EXPECT_EQ(b->GetCourseSlot(), 5);
    EXPECT_EQ(b->GetHintType(), 0);
    EXPECT_EQ(simulator.GetCourseState().m_aSpawners[5].m_uLiveEntity, b->GetHandle());
    EXPECT_NE(simulator.GetCourseState().m_aSpawners[5].m_uFlags & SSimulatorSpawner::kSetupPending, 0);
    simulator.DeactivateForTest();
    simulator.SetDataDocument(nullptr);
}

TEST_F(ActorTest, MakingAnActorSmartCopiesItsSmartFlagAndLeavesItsNode)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}, {"smartent", "true"}});
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->TestFlag(kFlagSmartEnt));
    EntityStateRecord* record = actor->MakeSmart();
    ASSERT_NE(record, nullptr);
    // Bit 4 of the roll byte carries the smart flag, in the same byte whose value 1 limits what a
    // load restores.
    EXPECT_NE(record->m_auBlock[EntityStateRecord::kRollByte] & 4, 0);
    EXPECT_TRUE(actor->IsSmart());

    // A dead actor gives no record.
    CActor* dead = Spawn({{"character", "ash_grunt"}, {"smartent", "true"}});
    // This actor has the smart flag too, so its death is what makes MakeSmart return null.
    dead->Kill();
    EXPECT_EQ(dead->MakeSmart(), nullptr);
}
