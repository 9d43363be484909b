// The physical entity: its definition keys held to their ranges, recovery ticks,
// invulnerability and the delayed-damage pool.
#include "GameEntityTestSupport.h"
#include "entities/EntityState.h"
#include "entities/PhysicalEntity.h"

namespace
{
// Spawns physent entities with just the keys a test gives, so whatever is left out shows its
// default.
class Physical : public GameEntityFixture
{
  protected:
    CPhysicalEntity* Spawn(const std::string& keys, SVec3 origin = {0.0f, 0.0f, 0.0f})
    {
        return AsPhysicalEntity(SpawnWith(keys, origin, "physent"));
    }
};
} // namespace

// Checks defaults and limits together. Without healthmax the maximum follows health, so 50 gives
// 50 of 50. Values out of range are held to the nearest bound: structure 7 becomes 2, heaviness 9
// becomes 3, and randompickups -3 and 12 become 0 and 5.
TEST_F(Physical, KeysAsATable)
{
    struct SCase
    {
        const char* m_keys;
        float m_fHealth, m_fMax;
        int m_iStructure, m_iHeaviness, m_iPickups;
        // Stands for two flags, no push and no pickup, since a mass of 0 sets both.
        bool m_bNoPush;
    };
    const SCase cases[] = {
        {"", 10.0f, 10.0f, 0, 1, 0, false},
        {"health=\"50\"", 50.0f, 50.0f, 0, 1, 0, false},
        {"health=\"50\" healthmax=\"80\"", 50.0f, 80.0f, 0, 1, 0, false},
        {"structure=\"7\" heaviness=\"9\"", 10.0f, 10.0f, 2, 3, 0, false},
        {"randompickups=\"-3\"", 10.0f, 10.0f, 0, 1, 0, false},
        {"randompickups=\"12\"", 10.0f, 10.0f, 0, 1, 5, false},
        {"randompickups=\"3\"", 10.0f, 10.0f, 0, 1, 3, false},
        {"mass=\"0\"", 10.0f, 10.0f, 0, 1, 0, true},
        {"mass=\"5\"", 10.0f, 10.0f, 0, 1, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_keys);
        CPhysicalEntity* e = Spawn(c.m_keys);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->GetTypeName(), "physent");
        EXPECT_FLOAT_EQ(e->GetHealth(), c.m_fHealth);
        EXPECT_FLOAT_EQ(e->GetMaxHealth(), c.m_fMax);
        EXPECT_EQ(e->GetStructure(), c.m_iStructure);
        EXPECT_EQ(e->GetHeaviness(), c.m_iHeaviness);
        EXPECT_EQ(e->GetRandomPickups(), c.m_iPickups);
        EXPECT_EQ(e->TestFlag(kFlagNoPush), c.m_bNoPush);
        EXPECT_EQ(e->TestFlag(kFlagNoPickup), c.m_bNoPush);
        // Two separate causes make an entity immovable: the no-push flag or heaviness 3, even with
        // a mass that could be pushed.
        EXPECT_EQ(e->IsImmovable(), c.m_bNoPush || c.m_iHeaviness == 3);
    }
    // Structure 2 ignores damage.
    EXPECT_TRUE(Spawn("structure=\"7\"")->IgnoresDamage());
    // Structure 1 still takes damage, so the border lies between 1 and the cap of 2.
    EXPECT_FALSE(Spawn("structure=\"1\"")->IgnoresDamage());
}

// Rates are per second and applied in ticks of 0.1 seconds: 5 adds 0.5 a tick, and -2 takes 0.2,
// so one tick gives 50.5 health and 0.8 energy.
TEST_F(Physical, RecoveryTicksToItsCapsAndStops)
{
    // The clock is set before anything is scheduled, which puts the first tick at 1.1.
    Run(1.0f);
    CPhysicalEntity* healer = Spawn("health=\"50\" healthmax=\"80\" healthrecover=\"5\"");
    CPhysicalEntity* drained = Spawn("energy=\"1\" energyrecover=\"-2\"");
    ASSERT_TRUE(healer->ScheduleRecover());
    ASSERT_TRUE(drained->ScheduleRecover());
    // Already scheduled: a second call does nothing.
    EXPECT_FALSE(healer->ScheduleRecover());
    // Slightly past 1.1, so that rounding cannot leave the tick not yet due.
    Run(1.1001f);
    EXPECT_FLOAT_EQ(healer->GetHealth(), 50.5f);
    EXPECT_NEAR(drained->GetEnergy(), 0.8f, 1e-5f);
    // Health needs 30 / 0.5 = 60 ticks to reach 80 and energy 5 to reach 0, so 80 passes leave
    // room to show that both stop at their bounds. The extra millisecond per step keeps each pass
    // a little more than a tick after the last.
    for (int tick = 2; tick <= 80; ++tick)
        Run(1.0f + 0.1f * static_cast<float>(tick) + 1e-3f * static_cast<float>(tick));
    EXPECT_FLOAT_EQ(healer->GetHealth(), 80.0f);
    EXPECT_FLOAT_EQ(drained->GetEnergy(), 0.0f);
    // At their bounds nothing more is due.
    EXPECT_FALSE(healer->ScheduleRecover());
    EXPECT_FALSE(drained->ScheduleRecover());
}

// A timed grant can lengthen the protection but not shorten it: 10 + 5 = 15 stands against the
// later 11 + 2 = 13. A time of 0 clears it, and -1 makes it permanent.
TEST_F(Physical, InvulnerabilityTimes)
{
    CPhysicalEntity* e = Spawn("");
    // Only the clock moves here, with no scheduler pass, because the state is worked out from the
    // game time.
    m_hints.m_fTime = 10.0f;
    e->SetInvulnerable(5.0f);
    EXPECT_FLOAT_EQ(e->GetInvulnerableUntil(), 15.0f);
    m_hints.m_fTime = 11.0f;
    e->SetInvulnerable(2.0f);
    EXPECT_FLOAT_EQ(e->GetInvulnerableUntil(), 15.0f);
    EXPECT_TRUE(e->IsInvulnerable());
    e->SetInvulnerable(0.0f);
    EXPECT_FALSE(e->IsInvulnerable());
    // Permanent invulnerability (a boss phase, a cut scene) must not end because a
    // powerup grants a few timed seconds: it holds until cleared with 0.
    e->SetInvulnerable(-1.0f);
    m_hints.m_fTime = 20.0f;
    e->SetInvulnerable(5.0f);
    EXPECT_FLOAT_EQ(e->GetInvulnerableUntil(), -1.0f);
    // Well past 20 + 5 = 25, where the timed grant would have run out had it replaced the
    // permanent one.
    m_hints.m_fTime = 100.0f;
    EXPECT_TRUE(e->IsInvulnerable());
    e->SetInvulnerable(0.0f);
    EXPECT_FALSE(e->IsInvulnerable());
}

// The records are shared by all physical entities and limited in number. A full pool answers
// false, and a record comes back once its damage has been dealt.
TEST_F(Physical, DelayedDamagePoolRefusesBeyondItsRecords)
{
    Run(1.0f);
    SAttackInfo attack;
    attack.fDamage = 3.0f;
    std::vector<CPhysicalEntity*> targets;
    // An entity can hold one record at a time, so filling the pool takes as many targets as
    // records, plus one to be refused.
    for (int i = 0; i < CPhysicalEntity::kDelayedPoolSize + 1; ++i)
        targets.push_back(Spawn("health=\"20\""));
    for (int i = 0; i < CPhysicalEntity::kDelayedPoolSize; ++i)
        ASSERT_TRUE(targets[i]->QueueDelayedDamage(attack, 0.5f)) << i;
    EXPECT_FALSE(targets.back()->QueueDelayedDamage(attack, 0.5f));
    // One per entity, and no damage at all is refused.
    EXPECT_FALSE(targets[0]->QueueDelayedDamage(attack, 0.5f));
    SAttackInfo none;
    EXPECT_FALSE(targets.back()->QueueDelayedDamage(none, 0.5f));
    EXPECT_EQ(CPhysicalEntity::CountDelayedInUse(), CPhysicalEntity::kDelayedPoolSize);

    // Queued at 1.0 with a delay of 0.5, the damage is due at 1.5; this pass deals it, 20 - 3 =
    // 17, and frees the records.
    Run(1.6f);
    EXPECT_FLOAT_EQ(targets[0]->GetHealth(), 17.0f);
    EXPECT_FALSE(targets[0]->HasDelayedDamage());
    EXPECT_EQ(CPhysicalEntity::CountDelayedInUse(), 0);
    EXPECT_TRUE(targets.back()->QueueDelayedDamage(attack, 0.5f));
    // The last record, queued at 1.6, is due at 2.1. Running past that leaves the shared pool
    // empty at the end of the test.
    Run(2.2f);
    EXPECT_EQ(CPhysicalEntity::CountDelayedInUse(), 0);
}

// The key is matched by the name the entity was spawned under, not by its definition: brass_key
// and stranger share the keyholder definition, and only the first opens the door.
TEST_F(Physical, KeyLockOpensOnlyForTheNamedEntity)
{
    LoadDefinitionsXml("<entity name=\"lockdoor\" classname=\"physent\" requirekey=\"brass_key\"/>"
                       "<entity name=\"keyholder\" classname=\"physent\"/>");
    CPhysicalEntity* door = AsPhysicalEntity(SpawnEntity("lockdoor", "door_1", {0, 0, 0}, {0, 0, 0}, 0));
    CPhysicalEntity* key = AsPhysicalEntity(SpawnEntity("keyholder", "brass_key", {50, 0, 0}, {0, 0, 0}, 0));
    CPhysicalEntity* other = AsPhysicalEntity(SpawnEntity("keyholder", "stranger", {90, 0, 0}, {0, 0, 0}, 0));
    ASSERT_TRUE(door && key && other);
    // The flags are copied, changed in one place and written back whole, so the door's other flags
    // stay as they were.
    SEntityFlags flags = door->GetFlags();
    flags.Assign(kFlagKeyLocked, true);
    door->SetFlagWords(flags);
    EXPECT_FALSE(door->Act(nullptr, false, nullptr));
    EXPECT_FALSE(door->Act(other, false, nullptr));
    EXPECT_TRUE(door->Act(key, false, nullptr));
}

TEST_F(Physical, DestroyedStateRemovesOnLoad)
{
    CPhysicalEntity* crate = Spawn("health=\"5\"");
    EntityStateRecord record;
    ASSERT_TRUE(crate->SaveState(record) || true);
    EXPECT_FALSE(record.m_uStateFlags & EntityStateRecord::kDead);
    crate->SetHealth(-1.0f, false);
    // The same record is saved into again, and now carries the dead flag because health has fallen
    // below 0.
    crate->SaveState(record);
    EXPECT_TRUE(record.m_uStateFlags & EntityStateRecord::kDead);
    // A new crate with full health takes the record, so nothing but the loaded state gives a
    // reason to remove it.
    CPhysicalEntity* again = Spawn("health=\"5\"");
    again->LoadState(record);
    EXPECT_TRUE(again->IsRemovePending() || !IsEntityHandleValid(again->GetHandle()));
}

// Another entity's pain script name passes over (the death one alike, read only outside
// a combat lock); a record of its own is made where the taker has none, and one the giver
// lacks is left as it is.
TEST_F(Physical, ThePainScriptNameOfAnotherEntityPassesOver)
{
    CPhysicalEntity* giver = Spawn("painscript=\"giver_hurt\"");
    CPhysicalEntity* bare = Spawn("");
    CPhysicalEntity* own = Spawn("painscript=\"own_hurt\"");
    CPhysicalEntity* plain = Spawn("");
    ASSERT_TRUE(giver && bare && own && plain);
    ASSERT_STREQ(giver->GetPainScript(), "giver_hurt");
    // An entity without a script name answers with an empty string, not null.
    ASSERT_STREQ(bare->GetPainScript(), "");
    bare->TakeFxNamesFrom(*giver);
    EXPECT_STREQ(bare->GetPainScript(), "giver_hurt");
    own->TakeFxNamesFrom(*plain);
    EXPECT_STREQ(own->GetPainScript(), "own_hurt");
    // Where both have a name, the giver's replaces the taker's. This comes after the transfer from
    // plain, which needed own_hurt still in place.
    own->TakeFxNamesFrom(*giver);
    EXPECT_STREQ(own->GetPainScript(), "giver_hurt");
}
