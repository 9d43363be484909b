// The action entity over a fixture world: counters, first acts, delays and targets, spawn
// lists, removal, trigger cycles, markers and the state record.
#include <functional>
#include <map>

#include "ActionTestSupport.h"
#include "collision/Query.h"
#include "core/Random.h"
#include "entities/ActionEntity.h"
#include "entities/EntityState.h"

// Exercises the action entity by loading small XML definitions, spawning entities from them and
// triggering these through calls such as OnActivate, Act and OnTouch. The fixture's script object
// records the scripts that run with their owners and activators, and the tests mostly judge an act
// by that record. Delayed work happens only when RunTo moves the clock on and the scheduler
// passes; the times in the tests count from a start of 1 second. Definitions, world and script
// record are shared within a test, so tests that repeat a scenario clear what they count.
class ActionEntity : public ActionFixture
{
  protected:
    CActionEntity* Spawn(const char* def, const char* name = nullptr, SVec3 origin = {0, 0, 0})
    {
        // Without a name of its own the entity takes the definition's name, which is what lets
        // CountNamed and acttargets find it.
        return AsActionEntity(SpawnEntity(def, name ? name : def, origin, {0, 0, 0}, 0));
    }
    int CountNamed(const char* name)
    {
        SEntitySet set = {};
        GetWorld()->FindAllByName(name, set);
        return set.Count();
    }
};

TEST_F(ActionEntity, CountersAsATableOfKeys)
{
    struct SCase
    {
        // Spliced as attributes into a definition that already has the ring() script.
        const char* m_keys;
        int m_iTriggers;
        int m_iActs;
        bool m_bEnabled;
        bool m_bRemovePending;
        // The entity's own counter and not the number of scripts run: with actcountdisable at 2
        // there are two acts, but disabling puts the counter back to 0.
        int m_iActCount;
    };
    // The clock does not move during a row, so with actinactivedelay the second and third triggers
    // fall inside the delay. In the last row 300 is held to 255, which two acts do not reach, and
    // -4 is held to 0, which lets each trigger act.
    const SCase cases[] = {
        {"", 3, 3, true, false, 3},
        {"actcountact=\"3\"", 7, 2, true, false, 2},      // acts on the 3rd and 6th
        {"actcountremove=\"1\"", 3, 1, false, true, 1},   // removed and disabled at once
        {"actcountdisable=\"2\"", 3, 2, false, false, 0}, // disabled, count back to 0
        {"actinactivedelay=\"5\"", 3, 1, true, false, 1}, // one act within the delay
        {"startenabled=\"false\"", 2, 0, false, false, 0},
        {"actcountremove=\"300\" actcountact=\"-4\"", 2, 2, true, false, 2}, // held to 0..255
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_keys);
        // A new name for each row, counter0, counter1 and so on, keeps one row's definition from
        // being mixed up with another's.
        const std::string def = "counter" + std::to_string(n++);
        LoadDefinitionsXml("<entity name=\"" + def + "\" classname=\"actionent\" actscript=\"ring()\" " +
                           c.m_keys + "/>");
        m_script.m_runs.clear();
        CActionEntity* entity = Spawn(def.c_str());
        ASSERT_NE(entity, nullptr);
        for (int i = 0; i < c.m_iTriggers; ++i)
            entity->OnActivate(nullptr, false, nullptr);
        EXPECT_EQ(m_script.Count("ring()"), c.m_iActs);
        EXPECT_EQ(entity->IsEnabled(), c.m_bEnabled);
        EXPECT_EQ(entity->IsRemovePending(), c.m_bRemovePending);
        EXPECT_EQ(entity->GetActCount(), c.m_iActCount);
    }
}

TEST_F(ActionEntity, CountsAndFilters)
{
    LoadDefinitionsXml(R"X(
        <entity name="every3" classname="actionent" actscript="ring()" actcountact="3" actinactivedelay="5"/>
        <entity name="picky" classname="actionent" actscript="ring()" actmatchent="Hero" actcountact="2"/>
        <entity name="twice" classname="actionent" actscript="ring()" actcountdisable="2"/>
        <entity name="gone" classname="actionent" actcountremove="1"/>)X");
    // A call refused by the inactive delay still raises the trigger count.
    CActionEntity* every3 = Spawn("every3");
    // The third call reaches actcountact and acts at time 1, which starts the inactive delay of 5
    // seconds.
    for (int i = 0; i < 3; ++i)
        every3->Act(nullptr, false, nullptr);
    EXPECT_EQ(m_script.Count("ring()"), 1);
    // One second after the act, so these three calls are refused, but they bring the trigger count
    // to 3.
    m_game.m_fTime = 2.0f;
    for (int i = 0; i < 3; ++i)
        every3->Act(nullptr, false, nullptr);
    EXPECT_EQ(m_script.Count("ring()"), 1);
    EXPECT_EQ(every3->GetTriggerCount(), 3);
    m_game.m_fTime = 7.0f;
    // Six seconds after the act the delay is over, and since the count already stands at 3 this
    // one call acts without two more before it.
    EXPECT_TRUE(every3->Act(nullptr, false, nullptr));
    EXPECT_EQ(m_script.Count("ring()"), 2);

    // One refused by the activator filter does not.
    CActionEntity* picky = Spawn("picky");
    CProbeEntity* stranger = MakeProbe("stranger");
    CProbeEntity* hero = MakeProbe("hero");
    // The filter is written Hero and the probe is named hero, so names match whatever their letter
    // case. The stranger's call leaves the count at 0, and the hero therefore needs both calls of
    // actcountact 2.
    EXPECT_FALSE(picky->Act(stranger, false, nullptr));
    EXPECT_EQ(picky->GetTriggerCount(), 0);
    EXPECT_FALSE(picky->Act(hero, false, nullptr));
    EXPECT_TRUE(picky->Act(hero, false, nullptr));
    EXPECT_EQ(m_script.m_runActivators.back(), hero->GetHandle());
    EXPECT_EQ(m_script.m_runOwners.back(), picky->GetHandle());
    EXPECT_EQ(m_script.m_uOwner, 0u); // cleared after the act

    // Disabled after two acts; enabled again it acts twice more.
    m_script.m_runs.clear();
    CActionEntity* twice = Spawn("twice");
    for (int round = 0; round < 2; ++round)
    {
        // Two of the three triggers act and the third finds the entity disabled. Enabling starts
        // the count afresh, so two rounds give four runs.
        for (int i = 0; i < 3; ++i)
            twice->OnActivate(nullptr, false, nullptr);
        EXPECT_FALSE(twice->IsEnabled());
        twice->Enable();
    }
    EXPECT_EQ(m_script.Count("ring()"), 4);

    // Removed by its count: gone after the next scheduler pass.
    CActionEntity* gone = Spawn("gone");
    // The handle is kept because the pointer must not be used once the entity is removed; looking
    // the handup up then gives null.
    const uint32_t handle = gone->GetHandle();
    gone->OnActivate(nullptr, false, nullptr);
    RunTo(7.5f);
    EXPECT_EQ(GetEntity(handle), nullptr);
}

TEST_F(ActionEntity, FirstAct)
{
    LoadDefinitionsXml(R"X(
        <entity name="first0" classname="actionent" actscript="a0()" firstact="0" actdelay="3"/>
        <entity name="firstneg" classname="actionent" actscript="an()" firstact="-2"/>
        <entity name="first5" classname="actionent" actscript="a5()" firstact="5" actdelay="1"/>)X");
    CActionEntity* first0 = Spawn("first0");
    Spawn("firstneg");
    Spawn("first5");
    // Half a millisecond after creation, before the first act is due at 1.001.
    RunTo(1.0005f);
    EXPECT_EQ(m_script.Count("a0()"), 0);
    RunTo(1.002f);
    // 0.001 s after creation, itself as activator, bypassing the act delay.
    EXPECT_EQ(m_script.Count("a0()"), 1);
    // A negative firstact behaves like 0: the script has run by the same moment.
    EXPECT_EQ(m_script.Count("an()"), 1);
    EXPECT_EQ(m_script.m_runActivators[0], first0->GetHandle());
    // Here the act delay does count: created at 1, with firstact 5 and actdelay 1, the script is
    // due at 7, so nothing has run at 6.9.
    RunTo(6.9f);
    EXPECT_EQ(m_script.Count("a5()"), 0);
    RunTo(7.01f);
    EXPECT_EQ(m_script.Count("a5()"), 1);
}

TEST_F(ActionEntity, AScheduledActRunsAtTheNextPassWithNoActivatorAndOnlyWhenEnabled)
{
    LoadDefinitionsXml(R"X(
        <entity name="spawned" classname="actionent" actscript="s()"/>
        <entity name="asleep" classname="actionent" actscript="z()" startenabled="false"/>)X");
    CActionEntity* spawned = Spawn("spawned");
    CActionEntity* asleep = Spawn("asleep");
    // Both are accepted, the disabled one too, because whether the entity is enabled matters only
    // when the scheduled act comes due.
    ASSERT_TRUE(spawned->ScheduleAct(0.0f));
    ASSERT_TRUE(asleep->ScheduleAct(0.0f));
    // Pending until the pass: a trigger meanwhile is refused rather than acting twice.
    EXPECT_EQ(m_script.Count("s()"), 0);
    spawned->TryAct(nullptr, 0.0f, false, nullptr);
    EXPECT_EQ(m_script.Count("s()"), 0);
    RunTo(1.0001f);
    EXPECT_EQ(m_script.Count("s()"), 1);
    // Handle 0 stands for no activator, unlike a first act, where the entity is its own.
    EXPECT_EQ(m_script.m_runActivators[0], 0u);
    EXPECT_EQ(spawned->GetActCount(), 1);
    // The disabled one does not act, and is no longer pending.
    EXPECT_EQ(m_script.Count("z()"), 0);
    EXPECT_FALSE(asleep->TestOption(CActionEntity::kOptActPending));
    // A delay the scheduler refuses leaves the entity ready.
    EXPECT_FALSE(spawned->ScheduleAct(1800.0f));
    EXPECT_FALSE(spawned->TestOption(CActionEntity::kOptActPending));
}

TEST_F(ActionEntity, DelayedTargetsAndRemovalAfterTheCount)
{
    // Stands in for the demo zone's trigger in the headless game: the trigger acts on its
    // targets after its delay and removes itself after its count.
    LoadDefinitionsXml(R"X(
        <entity name="trigger" classname="actionent" acttargets="door1, door2 nobody" actdelay="1"
                actcountremove="1" actontouch="true"/>
        <entity name="door" classname="actionent" actscript="open()"/>)X");
    // The target list is split at both commas and spaces. door2 finds the entity named Door2
    // despite the letter case, and nobody, which matches no entity, is passed over, so two doors
    // open.
    CActionEntity* trigger = Spawn("trigger");
    Spawn("door", "door1");
    Spawn("door", "Door2");
    const uint32_t handle = trigger->GetHandle();
    CProbeEntity* hero = MakeProbe("hero");
    trigger->OnTouch(hero);
    trigger->OnTouch(hero); // pending: refused
    // Touched at 1 with a delay of 1, the trigger acts at 2, so nothing has opened yet.
    RunTo(1.5f);
    EXPECT_EQ(m_script.Count("open()"), 0);
    RunTo(2.01f);
    EXPECT_EQ(m_script.Count("open()"), 2);
    // The targets see the trigger as their activator.
    EXPECT_EQ(m_script.m_runActivators[0], handle);
    // Reaching the count only marks the entity for removal; it is still there to be asked, and a
    // later pass takes it out of the world.
    EXPECT_TRUE(trigger->IsRemovePending());
    RunTo(2.1f);
    EXPECT_EQ(GetEntity(handle), nullptr);
    EXPECT_EQ(CountFreeQueries(), 8);
}

TEST_F(ActionEntity, SpawnListsWithGroups)
{
    LoadDefinitionsXml(R"X(
        <entity name="a" classname="actionent"/><entity name="b" classname="actionent"/>
        <entity name="c" classname="actionent"/><entity name="d" classname="actionent"/>
        <entity name="e" classname="actionent"/>
        <entity name="spawner" classname="actionent" actspawn="a ( b c d ) e"/>
        <entity name="emptygroup" classname="actionent" actspawn="a ( ) e missing"/>
        <entity name="opengroup" classname="actionent" actspawn="( b c"/>)X");
    std::map<std::string, int> chosen;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        // The world is emptied so that the counts belong to this seed alone, and seeding comes
        // before the activation that makes the draw.
        GetWorld()->Clear();
        SeedRandom(seed, true);
        Spawn("spawner")->OnActivate(nullptr, false, nullptr);
        EXPECT_EQ(CountNamed("a"), 1);
        EXPECT_EQ(CountNamed("e"), 1);
        // Names between brackets form a group from which one is drawn, while a and e outside the
        // group are both spawned.
        EXPECT_EQ(CountNamed("b") + CountNamed("c") + CountNamed("d"), 1);
        for (const char* name : {"b", "c", "d"})
            chosen[name] += CountNamed(name);
    }
    EXPECT_GE(chosen.size(), 2u); // the draw is not always the same member
    // The same seed chooses the same member.
    GetWorld()->Clear();
    SeedRandom(3, true);
    Spawn("spawner")->OnActivate(nullptr, false, nullptr);
    // d needs no count of its own: one member is drawn each time, so b and c both at 0 mean that d
    // was chosen.
    const int firstB = CountNamed("b"), firstC = CountNamed("c");
    GetWorld()->Clear();
    SeedRandom(3, true);
    Spawn("spawner")->OnActivate(nullptr, false, nullptr);
    EXPECT_EQ(CountNamed("b"), firstB);
    EXPECT_EQ(CountNamed("c"), firstC);

    GetWorld()->Clear();
    Spawn("emptygroup")->OnActivate(nullptr, false, nullptr);
    EXPECT_EQ(GetWorld()->FindEntityByName("a") != nullptr, true);
    EXPECT_EQ(CountNamed("e"), 1);
    // The three are the spawner itself, a and e. The empty group and the name missing, which has
    // no definition, add nothing.
    EXPECT_EQ(TestWorld()->GetLiveCount(), 3);
    GetWorld()->Clear();
    Spawn("opengroup")->OnActivate(nullptr, false, nullptr);
    // A group that is never closed runs to the end of the list and still gives one member.
    EXPECT_EQ(CountNamed("b") + CountNamed("c"), 1);
}

TEST_F(ActionEntity, Removal)
{
    LoadDefinitionsXml(R"X(
        <entity name="plain" classname="actionent"/>
        <entity name="actor" classname="actionent" actonremove="true" actscript="bye()"/>)X");
    CActionEntity* plain = Spawn("plain");
    const uint32_t handle = plain->GetHandle();
    // Requested at 1 with a delay of 2, so the removal is due at 3.
    plain->Remove(nullptr, 2.0f, false);
    plain->Remove(nullptr, 2.0f, false); // the same moment: scheduled once
    EXPECT_EQ(GetScheduler()->GetQueuedCount(), 1);
    // This moves the removal to 5. The record queued for 3 still comes up but no longer matches,
    // so the entity lives at 3.5 and is gone at 5.01.
    plain->Remove(nullptr, 4.0f, false); // only the later request removes
    RunTo(3.5f);
    EXPECT_NE(GetEntity(handle), nullptr);
    RunTo(5.01f);
    EXPECT_EQ(GetEntity(handle), nullptr);

    // With "actonremove" the act comes after the delay and the removal 0.1 s later.
    CActionEntity* leaving = Spawn("actor");
    const uint32_t leavingHandle = leaving->GetHandle();
    // Requested at 5.01, so the delay ends at 6.01 and the removal itself follows at about 6.11:
    // still present at 6.02, gone at 6.2.
    leaving->Remove(nullptr, 1.0f, false);
    RunTo(6.02f);
    EXPECT_EQ(m_script.Count("bye()"), 0); // a pending removal does not act
    EXPECT_EQ(GetEntity(leavingHandle), leaving);
    RunTo(6.2f);
    EXPECT_EQ(GetEntity(leavingHandle), nullptr);

    // CancelRemove makes the pending record stale.
    CActionEntity* kept = Spawn("plain", "kept");
    kept->Remove(nullptr, 1.0f, false);
    kept->CancelRemove();
    // The removal had been due at 7.2, so by 8 its record has come up and been ignored.
    RunTo(8.0f);
    EXPECT_EQ(GetWorld()->FindEntityByName("kept"), kept);
}

TEST_F(ActionEntity, AZeroDelayTriggerCycleEnds)
{
    LoadDefinitionsXml(R"X(
        <entity name="ping" classname="actionent" acttargets="pong" actscript="ping()"/>
        <entity name="pong" classname="actionent" acttargets="ping" actscript="pong()"/>
        <entity name="self" classname="actionent" acttargets="self" actscript="self()"/>)X");
    CActionEntity* ping = Spawn("ping");
    Spawn("pong");
    ping->OnActivate(nullptr, false, nullptr);
    // More than one ping shows that the cycle really goes round, and the sum of both scripts shows
    // that the two entities share one depth limit.
    EXPECT_GT(m_script.Count("ping()"), 1);
    EXPECT_LE(m_script.Count("ping()") + m_script.Count("pong()"), CActionEntity::kMaxActDepth);
    Spawn("self")->OnActivate(nullptr, false, nullptr);
    EXPECT_GE(m_script.Count("self()"), 1);
    // The nested acts have given back the queries they used, the same eight free ones as after the
    // delayed trigger.
    EXPECT_EQ(CountFreeQueries(), 8);
}

namespace
{
// A script that triggers its owner again at once, as a script's trigger call does.
class CRetriggeringScript final : public IEntityScript
{
  public:
    // The handle's value is copied and a null pointer means no owner, stored as 0.
    void SetOwner(const uint32_t* handle) override { m_uOwner = handle ? *handle : 0; }
    bool RunScript(const char*, bool) override
    {
        ++m_iRuns;
        // The owner is looked up by handle on each run, so one that no longer exists ends the
        // chain. The nested activation comes back into RunScript before this call returns.
        if (CEntity* owner = GetEntity(m_uOwner)) owner->OnActivate(nullptr, false, nullptr);
        return true;
    }
    uint32_t m_uOwner = 0;
    int m_iRuns = 0;
};
} // namespace

TEST_F(ActionEntity, AScriptThatRetriggersItsOwnerEnds)
{
    LoadDefinitionsXml(R"X(<entity name="again" classname="actionent" actscript="again()"/>)X");
    CRetriggeringScript script;
    // The script object is local to the test, so the one found is put back before the object goes
    // out of scope. The check in between is not fatal, so that line is reached.
    IEntityScript* found = GetEntityScript();
    SetEntityScript(&script);
    Spawn("again")->OnActivate(nullptr, false, nullptr);
    // Each run triggers exactly one further act, so the runs form a single chain whose length is
    // the depth limit itself.
    EXPECT_EQ(script.m_iRuns, CActionEntity::kMaxActDepth);
    SetEntityScript(found);
}

TEST_F(ActionEntity, ScriptMarkersMatchTheCalledFunction)
{
    LoadDefinitionsXml(R"X(
        <entity name="portal" classname="actionent" actscript="portal('zone2')"/>
        <entity name="notportal" classname="actionent" actscript="openPortalDoor()"/>
        <entity name="extract" classname="actionent" actscript=" extract ( 1 )"/>
        <entity name="notextract" classname="actionent" actscript="extractor()"/>
        <entity name="stash" classname="actionent" actscript="stashMenu()"/>)X");
    struct SCase
    {
        const char* m_def;
        uint32_t m_uBits;
    };
    // The whole function name has to match: extractor() does not count as extract and
    // openPortalDoor() does not count as portal, while spaces around the name and its bracket do
    // no harm.
    const SCase cases[] = {
        {"portal", CActionEntity::kOptPortal},
        {"notportal", 0},
        {"extract", CActionEntity::kOptExtraction | CActionEntity::kOptActOnActivator},
        {"notextract", 0},
        {"stash", CActionEntity::kOptStash | CActionEntity::kOptActOnActivator},
    };
    const uint32_t markers = CActionEntity::kOptPortal | CActionEntity::kOptExtraction |
                             CActionEntity::kOptStash | CActionEntity::kOptActOnActivator;
    for (const SCase& c : cases)
    {
        CActionEntity* entity = Spawn(c.m_def);
        // Asks first whether any marker at all is set: portal carries one of the four bits and
        // TestOption must still answer true. The loop below then tells the markers apart.
        EXPECT_EQ(entity->TestOption(markers) ? (markers & ~0u) : 0u, c.m_uBits ? markers : 0u) << c.m_def;
        for (uint32_t bit :
             {CActionEntity::kOptPortal, CActionEntity::kOptExtraction, CActionEntity::kOptStash})
            EXPECT_EQ(entity->TestOption(bit), (c.m_uBits & bit) != 0) << c.m_def;
    }
}

TEST_F(ActionEntity, ActsOnTheActivatorWhenNoTargetLives)
{
    LoadDefinitionsXml(R"X(
        <entity name="water" classname="actionent" acttargets="nobody" actscript="splash()"/>
        <entity name="swimmer" classname="actionent" actscript="wet()"/>)X");
    CActionEntity* water = Spawn("water");
    // Set by hand, since splash() is not one of the script names that turn this option on.
    water->SetOption(CActionEntity::kOptActOnActivator, true);
    CActionEntity* swimmer = Spawn("swimmer");
    // acttargets names only nobody, which no living entity answers to, so the swimmer that
    // activated the water is acted on instead.
    water->OnActivate(swimmer, false, nullptr);
    EXPECT_EQ(m_script.Count("wet()"), 1);
    water->SetOption(CActionEntity::kOptActPending, false);
    // With itself as activator the water still runs its own script, the second splash(), but
    // passes the act to no one, so wet() stays at 1.
    water->Act(water, false, nullptr); // never on itself
    EXPECT_EQ(m_script.Count("splash()"), 2);
    EXPECT_EQ(m_script.Count("wet()"), 1);
}

TEST_F(ActionEntity, StateRecordAndDistance)
{
    LoadDefinitionsXml(R"X(
        <entity name="counted" classname="actionent" actcountact="3" actcountdisable="4" toggleonact="true"/>)X");
    CActionEntity* entity = Spawn("counted");
    // The third call acts and the fourth starts the next round of three, which leaves one act and
    // one trigger on the counters. One act is below actcountdisable 4, so the entity stays
    // enabled.
    for (int i = 0; i < 4; ++i)
        entity->Act(nullptr, false, nullptr);
    EXPECT_EQ(entity->GetActCount(), 1);
    EXPECT_EQ(entity->GetTriggerCount(), 1);
    EXPECT_FALSE(entity->TestFlag(kFlagToggleState)); // flipped by the act
    EntityStateRecord record = EntityStateRecord::Fresh();
    entity->SaveState(record);

    CActionEntity* restored = Spawn("counted", "restored");
    // A new entity starts with the toggle set, so the flag found cleared after LoadState must come
    // from the record.
    EXPECT_TRUE(restored->TestFlag(kFlagToggleState));
    restored->LoadState(record);
    EXPECT_FALSE(restored->TestFlag(kFlagToggleState));
    EXPECT_EQ(restored->GetActCount(), 1);
    EXPECT_EQ(restored->GetTriggerCount(), 1);

    // A spawner's record brings the counts back but not the toggle and enabled bits.
    record.m_uStateFlags &= static_cast<uint8_t>(~EntityStateRecord::kEnabled);
    // Marked on a copy, because the loop below needs the same record without the spawner mark.
    EntityStateRecord spawned = record;
    EntityStateRecord::MarkSpawnerRecord(spawned);
    CActionEntity* partial = Spawn("counted", "partial");
    partial->LoadState(spawned);
    EXPECT_TRUE(partial->IsEnabled());
    EXPECT_TRUE(partial->TestFlag(kFlagToggleState));
    EXPECT_EQ(partial->GetActCount(), 1);

    // An odd stored angle is no spawner mark: the bits are restored whatever the roll.
    for (const float roll : {2.0f, 4.0f, 358.0f})
    {
        SCOPED_TRACE(roll);
        EntityStateRecord turned = record;
        EntityStateRecord::SetAngles(turned, {roll * 3.14159265f / 180.0f, 0.0f, 0.0f});
        // Angles are stored in steps of two degrees, so rolls of 2, 4 and 358 become 1, 2 and 179:
        // odd, even, odd. The assertion makes sure that both kinds of low bit are really tried.
        ASSERT_EQ(turned.m_auBlock[EntityStateRecord::kRollByte] & 1u, (int(roll) / 2) & 1u);
        CActionEntity* rolled = Spawn("counted");
        rolled->LoadState(turned);
        // Both bits differ from those of a new entity, so finding both false means the record was
        // applied in full.
        EXPECT_FALSE(rolled->IsEnabled());
        EXPECT_FALSE(rolled->TestFlag(kFlagToggleState));
        GetWorld()->RemoveEntity(rolled->GetHandle());
    }

    // Reach: 32 plus the other's horizontal extent; straight below at any depth.
    CProbeEntity* below = MakeProbe("below", {0, 0, -500});
    // At 40 units the probe is out of reach, since 32 plus its horizontal extent falls short of
    // that. The one at -500 is within reach because depth is not limited straight below.
    CProbeEntity* far = MakeProbe("far", {40, 0, 0});
    CProbeEntity* above = MakeProbe("above", {0, 0, 10});
    EXPECT_TRUE(entity->IsWithinActDistance(below));
    EXPECT_FALSE(entity->IsWithinActDistance(far));
    EXPECT_FALSE(entity->IsWithinActDistance(above)); // not below the entity's box height
}
