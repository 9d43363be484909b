// Trigger and hold volumes: who is inside, acting once, deactivation, re-arming and the
// hold that outlasts the fine volume test.
#include "KindsTestSupport.h"
#include "entities/EntityState.h"
#include "entities/kinds/HoldEnt.h"

class ScriptTrigger : public KindsFixture
{
  protected:
    CScriptTriggerEntity* Trigger(const std::string& keys, SVec3 angles = {0, 0, 0})
    {
        return Spawn<CScriptTriggerEntity>(
            "scripttriggerent", "actscript=\"ring()\" deactscript=\"bye()\" " + keys, {0, 0, 0}, angles);
    }
    // One volume test pass started by a touch.
    void Pass(CScriptTriggerEntity* trigger, CEntity* toucher)
    {
        trigger->OnTouch(toucher);
        RunFor(0.02f);
    }
};

TEST_F(ScriptTrigger, WhoCountsAsInside)
{
    struct SCase
    {
        const char* m_pszWhat;
        SVec3 m_vActor;
        bool m_bDead;
        bool m_bActs;
    };
    // The box is (-50, -50, 0) to (50, 50, 100); the test point is the origin raised by 1.
    const SCase cases[] = {
        {"centre", {0, 0, 10}, false, true},
        {"on the x face", {50, 0, 10}, false, true},
        {"on the floor face", {0, 0, -1}, false, true},
        {"just outside", {50.5f, 0, 10}, false, false},
        {"below the floor", {0, 0, -1.5f}, false, false},
        {"dead in the centre", {0, 0, 10}, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        m_script.m_runs.clear();
        CScriptTriggerEntity* trigger = Trigger("");
        CActor* actor = SpawnActor(c.m_vActor);
        ASSERT_NE(trigger, nullptr);
        ASSERT_NE(actor, nullptr);
        if (c.m_bDead) actor->Kill();
        Pass(trigger, actor);
        EXPECT_EQ(m_script.Count("ring()"), c.m_bActs ? 1 : 0);
        actor->Remove(nullptr, 0.0f, true);
        trigger->Remove(nullptr, 0.0f, true);
        RunFor(0.02f);
    }
}

TEST_F(ScriptTrigger, ActsOnceForTwoEntrantsAndDeactivatesWhenTheLastLeaves)
{
    LoadDefinitionsXml("<entity name=\"door_a\" classname=\"actionent\" actscript=\"door()\"/>");
    ASSERT_NE(SpawnEntity("door_a", "door_a", {500, 0, 0}, {0, 0, 0}, 0), nullptr);
    CScriptTriggerEntity* trigger = Trigger("deacttargets=\"door_a\"");
    CActor* first = SpawnActor({0, 0, 0});
    CActor* second = SpawnActor({10, 10, 0});
    Pass(trigger, second);
    EXPECT_EQ(m_script.Count("ring()"), 1);
    ASSERT_EQ(m_script.m_runActivators.size(), 1u);
    EXPECT_EQ(m_script.m_runActivators[0], first->GetHandle());
    EXPECT_TRUE(trigger->GetTriggerState() & CScriptTriggerEntity::kTriggered);

    // One leaves: still occupied. The last leaves: the deactivation runs its script with the
    // trigger as owner and activator and acts on its targets; the trigger re-arms.
    first->SetOrigin({1000, 0, 0});
    RunFor(0.05f);
    EXPECT_EQ(m_script.Count("bye()"), 0);
    second->SetOrigin({0, 90, 0});
    RunFor(0.05f);
    EXPECT_EQ(m_script.Count("bye()"), 1);
    EXPECT_EQ(m_script.Count("door()"), 1);
    const size_t bye = m_script.m_runs.size() - 2;
    EXPECT_EQ(m_script.m_runs[bye], "bye()");
    EXPECT_EQ(m_script.m_runOwners[bye], trigger->GetHandle());
    EXPECT_EQ(m_script.m_runActivators[bye], trigger->GetHandle());
    EXPECT_EQ(trigger->GetTriggerState() & (CScriptTriggerEntity::kTriggered | CScriptTriggerEntity::kSpent),
              0);
    // Near but outside, the pass keeps repeating; far away it stops until the next touch.
    EXPECT_TRUE(trigger->IsThinkPending());
    second->SetOrigin({0, 1000, 0});
    RunFor(0.05f);
    EXPECT_FALSE(trigger->IsThinkPending());
    second->SetOrigin({0, 0, 0});
    Pass(trigger, second);
    EXPECT_EQ(m_script.Count("ring()"), 2);
}

TEST_F(ScriptTrigger, NoResetActsOncePerZone)
{
    CScriptTriggerEntity* trigger = Trigger("NoReset=\"true\"");
    CActor* actor = SpawnActor({0, 0, 0});
    Pass(trigger, actor);
    actor->SetOrigin({0, 1000, 0});
    Pass(trigger, actor);
    EXPECT_EQ(m_script.Count("bye()"), 1);
    actor->SetOrigin({0, 0, 0});
    Pass(trigger, actor);
    Pass(trigger, actor);
    EXPECT_EQ(m_script.Count("ring()"), 1);
    EXPECT_EQ(m_script.Count("bye()"), 1);
}

// The zone's memory of a volume: a "NoReset" volume that has acted comes back spent, also
// when the party left while still inside it; a re-arming one comes back idle; a record
// written before the state was kept (its byte holding anything) leaves the volume idle.
TEST_F(ScriptTrigger, TheStateRecordKeepsASpentVolumeSpent)
{
    struct SCase
    {
        const char* m_pszWhat;
        const char* m_pszKeys;
        bool m_bLeaves;   // the actor leaves before the zone is stored
        bool m_bUntagged; // the record's state byte as an older save left it
        bool m_bSpent;    // the volume loaded from the record is spent
    };
    const SCase cases[] = {
        {"no reset, left", "NoReset=\"true\"", true, false, true},
        {"no reset, still inside", "NoReset=\"true\"", false, false, true},
        {"re-arming, still inside", "", false, false, false},
        {"no reset, untagged record", "NoReset=\"true\"", true, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CScriptTriggerEntity* before = Trigger(c.m_pszKeys);
        CActor* actor = SpawnActor({0, 0, 0});
        Pass(before, actor);
        if (c.m_bLeaves)
        {
            actor->SetOrigin({0, 1000, 0});
            Pass(before, actor);
        }
        EntityStateRecord record = EntityStateRecord::Fresh();
        ASSERT_TRUE(before->SaveState(record));
        if (c.m_bUntagged) record.m_auBlock[5] = 0x03;
        actor->Remove(nullptr, 0.0f, true);
        before->Remove(nullptr, 0.0f, true);
        RunFor(0.02f);

        m_script.m_runs.clear();
        CScriptTriggerEntity* after = Trigger(c.m_pszKeys);
        ASSERT_TRUE(after->LoadState(record));
        EXPECT_EQ((after->GetTriggerState() & CScriptTriggerEntity::kSpent) != 0, c.m_bSpent);
        // The party stands in it again on the next visit.
        CActor* back = SpawnActor({0, 0, 0});
        Pass(after, back);
        EXPECT_EQ(m_script.Count("ring()"), c.m_bSpent ? 0 : 1);
        back->Remove(nullptr, 0.0f, true);
        after->Remove(nullptr, 0.0f, true);
        RunFor(0.02f);
    }
}

// Leaving acts on the act's targets again unless the trigger names its own leave targets;
// an empty list names none (an ambush's clumps let their foes out once).
TEST_F(ScriptTrigger, AnEmptyLeaveListActsOnNothingWhenTheLastLeaves)
{
    LoadDefinitionsXml("<entity name=\"clump\" classname=\"actionent\" actscript=\"spring()\"/>");
    ASSERT_NE(SpawnEntity("clump", "clump", {500, 0, 0}, {0, 0, 0}, 0), nullptr);
    const struct
    {
        const char* m_pszKeys;
        int m_iSprings;
    } cases[] = {{"NoReset=\"true\" acttargets=\"clump\"", 2},
                 {"NoReset=\"true\" acttargets=\"clump\" deacttargets=\"\"", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        m_script.m_runs.clear();
        CScriptTriggerEntity* trigger = Trigger(c.m_pszKeys);
        CActor* actor = SpawnActor({0, 0, 0});
        Pass(trigger, actor);
        actor->SetOrigin({0, 90, 0});
        RunFor(0.05f);
        EXPECT_EQ(m_script.Count("bye()"), 1);
        EXPECT_EQ(m_script.Count("spring()"), c.m_iSprings);
        actor->Remove(nullptr, 0.0f, true);
        trigger->Remove(nullptr, 0.0f, true);
        RunFor(0.02f);
    }
}

TEST_F(ScriptTrigger, ADeadActorDoesNotKeepItOccupied)
{
    CScriptTriggerEntity* trigger = Trigger("");
    CActor* actor = SpawnActor({0, 0, 0});
    Pass(trigger, actor);
    actor->Kill();
    Pass(trigger, actor);
    EXPECT_EQ(m_script.Count("bye()"), 1);
}

TEST_F(ScriptTrigger, ARotatedVolumeTestsInItsOwnSpace)
{
    // Turned by 45 degrees, the world box holds (60, 60) while the volume does not.
    CScriptTriggerEntity* trigger = Trigger("", {0, 0, kPi / 4.0f});
    const SVec3 points[] = {{60, 60, 10}, {30, 30, 10}, {-35, 0, 10}};
    const bool inside[] = {false, true, true};
    CTriggerVolume volume = trigger->GetVolume();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(volume.Contains(points[i]), inside[i]) << i;
        EXPECT_EQ(volume.ContainsByInverse(points[i]), inside[i]) << i;
    }
    CActor* actor = SpawnActor({60, 60, 9});
    Pass(trigger, actor);
    EXPECT_EQ(m_script.Count("ring()"), 0);
}

TEST_F(ScriptTrigger, AHoldKeepsItsHolderWithinTheWorldBox)
{
    CHoldEntity* hold =
        Spawn<CHoldEntity>("holdent", "actscript=\"ring()\" deactscript=\"bye()\" holdradius=\"300\"",
                           {0, 0, 0}, {0, 0, kPi / 4.0f});
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->GetHoldRadius(), 300);
    CActor* actor = SpawnActor({0, 0, 0});
    hold->OnTouch(actor);
    RunFor(0.02f);
    EXPECT_EQ(hold->GetHolder(), actor->GetHandle());
    // The held actor shows the hold icon while held.
    ASSERT_NE(actor->GetBrain(), 0u);
    EXPECT_EQ(actor->GetHintType(), 8);
    // Out of the turned volume but in the world box: still held, no deactivation.
    actor->SetOrigin({60, 60, 9});
    RunFor(0.05f);
    EXPECT_EQ(hold->GetHolder(), actor->GetHandle());
    EXPECT_EQ(m_script.Count("bye()"), 0);
    // Out of the world box: released.
    actor->SetOrigin({80, 0, 9});
    RunFor(0.05f);
    EXPECT_EQ(hold->GetHolder(), 0u);
    EXPECT_EQ(m_script.Count("bye()"), 1);
    EXPECT_EQ(actor->GetHintType(), 0);
}

TEST_F(ScriptTrigger, AHolderRemovedFromTheZoneIsForgotten)
{
    CHoldEntity* hold = Spawn<CHoldEntity>("holdent", "actscript=\"ring()\" deactscript=\"bye()\"");
    CActor* actor = SpawnActor({0, 0, 0});
    hold->OnTouch(actor);
    RunFor(0.02f);
    const uint32_t holder = actor->GetHandle();
    ASSERT_EQ(hold->GetHolder(), holder);
    actor->Remove(nullptr, 0.0f, true);
    RunFor(0.05f);
    ASSERT_EQ(GetEntity(holder), nullptr);
    hold->OnTouch(nullptr);
    RunFor(0.02f);
    EXPECT_EQ(hold->GetHolder(), 0u);
    EXPECT_EQ(m_script.Count("bye()"), 1);
    // A disabled hold with a removed holder clears it too.
    CActor* other = SpawnActor({0, 0, 0});
    hold->OnTouch(other);
    RunFor(0.02f);
    ASSERT_EQ(hold->GetHolder(), other->GetHandle());
    other->Remove(nullptr, 0.0f, true);
    RunFor(0.02f);
    hold->Disable();
    EXPECT_EQ(hold->GetHolder(), 0u);
}
