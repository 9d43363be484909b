// The brain's state machine and its generic states: the machine's requests and forced
// changes, the brain's state change with its refusals and leaving rules, the pre-step's
// activities, and the updates of the simple states.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/WaypointEnt.h"

namespace
{
class CountingState final : public CFSMState
{
  public:
    CountingState(CActorAIDecision* owner, uint32_t id, uint32_t next) : CFSMState(owner, id), m_uNext(next) {}
    void Enter() override { ++m_iEnters; }
    void Exit() override { ++m_iExits; }
    bool Update(SActorControl*) override
    {
        ++m_iUpdates;
        return true;
    }
    uint32_t ChooseNext(SActorControl*) override { return m_uNext; }
    uint32_t m_uNext;
    int m_iEnters = 0, m_iExits = 0, m_iUpdates = 0;
};

class StatesTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        LoadGrid("grid");
        Record("walker_char");
        Define("walker", "walker_char", "enemy");
        m_pActor = Spawn("walker", "walker_1", At(1, 1));
        ASSERT_NE(m_pActor, nullptr);
        m_pBrain = BrainOf(m_pActor);
        ASSERT_NE(m_pBrain, nullptr);
    }
    bool Step()
    {
        m_control = SActorControl();
        return m_pBrain->Step(m_pActor, &m_control);
    }
    CActor* m_pActor = nullptr;
    CActorAIDecision* m_pBrain = nullptr;
    SActorControl m_control;
};
} // namespace

TEST_F(StatesTest, MachineKeepsRequestsUntilAStateExists)
{
    // The machine destroys its states without freeing them, as the brain's own are built.
    alignas(CountingState) unsigned char storage[2][sizeof(CountingState)];
    CFSMMachine machine(1);
    auto* one = new (storage[0]) CountingState(m_pBrain, 1, CFSMState::kStay);
    auto* three = new (storage[1]) CountingState(m_pBrain, 3, CFSMState::kStay);
    machine.AddState(one);
    machine.SetStartState(1);
    machine.Start();
    EXPECT_EQ(one->m_iEnters, 1);
    machine.RequestState(3);
    // No state 3 yet: the request is kept, and the stay answers never replace it.
    EXPECT_TRUE(machine.Update(nullptr));
    EXPECT_TRUE(machine.Update(nullptr));
    EXPECT_EQ(machine.GetCurrentId(), 1);
    EXPECT_EQ(one->m_iUpdates, 2);
    machine.AddState(three);
    machine.Update(nullptr);
    EXPECT_EQ(machine.GetCurrentId(), 3);
    EXPECT_EQ(one->m_iExits, 1);
    EXPECT_EQ(three->m_iEnters, 1);
    EXPECT_EQ(three->m_iUpdates, 1);
    // A forced change enters without leaving; an empty slot changes nothing.
    machine.ForceState(1);
    EXPECT_EQ(machine.GetCurrentId(), 1);
    EXPECT_EQ(three->m_iExits, 0);
    EXPECT_EQ(one->m_iEnters, 2);
    machine.ForceState(7);
    EXPECT_EQ(machine.GetCurrentId(), 1);
    // An empty current slot falls back to the start and reports no control.
    machine.SetStartState(3);
    machine.ForceState(3);
    CFSMMachine empty(1);
    empty.SetStartState(2);
    EXPECT_FALSE(empty.Update(nullptr));
}

TEST_F(StatesTest, StartUpRunsIdleThroughTheRestart)
{
    EXPECT_EQ(m_pBrain->mActivity, 0u);
    EXPECT_TRUE(Step());
    EXPECT_EQ(m_pBrain->mActivity, 1u);
    EXPECT_TRUE(Step());
    EXPECT_EQ(m_pBrain->GetMachine().GetCurrentId(), 1);
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_EQ(m_pBrain->mPrevState, 1u);

    // A stop: the next pre-step parks the brain in 3 and Idle, and it does nothing more.
    m_pBrain->mActivity = 2;
    m_pBrain->SetState(24);
    EXPECT_TRUE(Step());
    EXPECT_EQ(m_pBrain->mActivity, 3u);
    EXPECT_EQ(m_pBrain->mState, 1u);
    m_pBrain->mActionCounter = 1;
    EXPECT_TRUE(Step());
    EXPECT_EQ(m_pBrain->mActivity, 3u);
    EXPECT_EQ(m_pBrain->mActionCounter, 0);

    // A waiting brain spends the think and stops waiting once the time has passed.
    m_pBrain->mActivity = 1;
    m_pBrain->WaitFor(0.5f);
    EXPECT_FALSE(Step());
    EXPECT_NE(m_pBrain->mFlagsD & 1, 0);
    m_game.m_fTime += 0.6f;
    EXPECT_FALSE(Step());
    EXPECT_EQ(m_pBrain->mFlagsD & 1, 0);
}

TEST_F(StatesTest, SetStateRules)
{
    CFSMMachine& machine = m_pBrain->GetMachine();
    // An id without a state: Idle current, machine off; then an id with one turns it on.
    m_pBrain->SetState(3);
    ASSERT_TRUE(m_pBrain->SetState(7));
    EXPECT_EQ(m_pBrain->mState, 7u);
    EXPECT_EQ(m_pBrain->mPrevState, 3u);
    EXPECT_EQ(machine.GetCurrentId(), 1);
    EXPECT_EQ(m_pBrain->bFSMEnabled, 0);
    m_pBrain->SetState(5);
    EXPECT_EQ(m_pBrain->bFSMEnabled, 1);
    EXPECT_EQ(machine.GetCurrentId(), 5);

    // Leaving 8 after 17 goes to 18.
    m_pBrain->SetState(17);
    m_pBrain->SetState(8);
    m_pBrain->SetState(3);
    EXPECT_EQ(m_pBrain->mState, 18u);
    EXPECT_EQ(m_pBrain->bFSMEnabled, 0);

    // Pickup waits a tenth of a second.
    m_pBrain->mTimeNow = 12.0f;
    m_pBrain->SetState(14);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 12.1f);

    // Patrol and guarding need their permission bits.
    m_pBrain->SetState(1);
    m_pBrain->mAllowFlags = uint8_t(m_pBrain->mAllowFlags & ~((1u << 4) | (1u << 5)));
    EXPECT_FALSE(m_pBrain->SetState(10));
    EXPECT_FALSE(m_pBrain->SetState(11));
    EXPECT_EQ(m_pBrain->mState, 1u);
    m_pBrain->mAllowFlags |= (1u << 4) | (1u << 5);
    EXPECT_TRUE(m_pBrain->SetState(10));
    EXPECT_TRUE(m_pBrain->SetState(11));
    EXPECT_EQ(machine.GetCurrentId(), 11);

    // The speed never stays above its maximum across a change.
    m_pBrain->mSpeedScale = 9.0f;
    m_pBrain->SetState(1);
    EXPECT_FLOAT_EQ(m_pBrain->mSpeedScale, m_pBrain->mSpeedMax);
}

TEST_F(StatesTest, SimpleStateUpdates)
{
    Step(); // start-up
    Define("foe", "walker_char", "hero");
    CActor* foe = Spawn("foe", "foe_1", {At(1, 1).x + 100.0f, At(1, 1).y, 0.0f});
    ASSERT_NE(foe, nullptr);

    // Throwing: faces the target, presses attack once, waits half a second.
    m_pBrain->mTarget = foe->GetHandle();
    m_pActor->SetAngles({0, 0, 2.0f});
    m_pBrain->SetState(13);
    EXPECT_FALSE(Step());
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_EQ(m_control.m_uPressed, 1u << 4);
    EXPECT_EQ(m_control.m_uHeld, 0u);
    EXPECT_NEAR(m_pActor->GetAngles().z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m_control.m_fStick, 0.5f);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, m_pBrain->mTimeNow + 0.5f);
    m_pBrain->mFlagsD = uint8_t(m_pBrain->mFlagsD & ~1u);

    // Pickup: guard pressed while empty-handed; queued orders return to Idle, none attack.
    m_pBrain->ResetOrders();
    m_pBrain->SetState(14);
    Step();
    EXPECT_EQ(m_control.m_uHeld & (1u << 8), 1u << 8);
    EXPECT_EQ(m_pBrain->mState, 5u);
    m_pBrain->mFlagsD = uint8_t(m_pBrain->mFlagsD & ~1u);
    m_pBrain->MoveToEntity("foe_1");
    m_pBrain->SetState(14);
    Step();
    EXPECT_EQ(m_pBrain->mState, 1u);
    m_pBrain->mFlagsD = uint8_t(m_pBrain->mFlagsD & ~1u);

    // Turn and face: a target to the side turns the heading by 0.1; facing ends in Idle;
    // one behind sends the brain to Idle at once.
    m_pActor->SetAngles({0, 0, 1.0f});
    m_pBrain->mTarget = foe->GetHandle();
    m_pBrain->SetState(24);
    Step();
    EXPECT_EQ(m_pBrain->mState, 24u);
    EXPECT_NEAR(m_pActor->GetAngles().z, 0.9f, 1e-5f);
    m_pActor->SetAngles({0, 0, 0.0f});
    m_pBrain->mThoughts[0] = {2, 0, 50.0f};
    Step();
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mThoughts[0].m_fDueTime, m_pBrain->mTimeNow);
    m_pActor->SetAngles({0, 0, kPi});
    m_pBrain->mThoughts[0] = {2, 0, 50.0f};
    m_pBrain->SetState(24);
    Step();
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mThoughts[0].m_fDueTime, 0.0f);

    // In the way: steps along the side direction until the wait is over.
    m_pBrain->mSidestepDir = {0.0f, 3.0f, 4.0f};
    m_pBrain->mSpeedScale = 0.7f;
    m_pBrain->mWaitUntil = m_game.m_fTime + 1.0f;
    m_pBrain->SetState(9);
    Step();
    EXPECT_EQ(m_pBrain->mState, 9u);
    EXPECT_FLOAT_EQ(m_control.m_vMoveDir.y, 1.0f);
    EXPECT_FLOAT_EQ(m_control.m_fStick, 0.7f);
    m_game.m_fTime += 1.0f;
    m_pBrain->mBrainParam = 4;
    Step();
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_EQ(m_pBrain->mBrainParam, 0u);
    EXPECT_FLOAT_EQ(m_pBrain->mNextSidestepTime, m_game.m_fTime + 0.3f);

    // The path set-up toward a live target goes on to the path check; a held brain
    // gives up and is reset into Idle.
    const uint32_t target = m_pBrain->mTarget;
    m_pBrain->SetState(2);
    Step();
    EXPECT_EQ(m_pBrain->mState, target ? 3u : 1u);
    m_pBrain->mFlagsI |= 2u;
    m_pBrain->SetState(2);
    Step();
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_EQ(m_pBrain->mActivity, 0u);
    EXPECT_EQ(m_pBrain->mTarget, 0u);
}

TEST_F(StatesTest, BeelineWalksTheRouteAndActsEachWaypoint)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    defs->AddCharacterDef("wp_first", "waypointent", "", 12, "none", true, nullptr);
    ASSERT_TRUE(defs->SetValue("wp_first", "beeline", "true"));
    ASSERT_TRUE(defs->SetValue("wp_first", "speed", "0.8"));
    defs->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
    const SVec3 start = m_pActor->GetOrigin();
    auto* w1 = static_cast<CWaypointEntity*>(
        SpawnEntity("wp_first", "wp_walker_101", {start.x + 100.0f, start.y, 0}, {0, 0, 0}, -1));
    auto* w2 = static_cast<CWaypointEntity*>(
        SpawnEntity("wp", "wp_walker_102", {start.x + 100.0f, start.y + 100.0f, 0}, {0, 0, 0}, -1));
    ASSERT_TRUE(w1 && w2);

    // The restart reads the route of the actor's own name: its first waypoint is a beeline,
    // which also ends the actor's node mode 3.
    m_pActor->SetNodeMode(3);
    Step();
    EXPECT_EQ(m_pBrain->mWaypointCount, 2);
    EXPECT_EQ(m_pBrain->mState, 27u);
    EXPECT_EQ(m_pActor->GetNodeMode(), 0u);
    Step();
    EXPECT_NEAR(m_control.m_vMoveDir.x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m_control.m_fStick, 0.8f);
    EXPECT_EQ(w1->GetActCount(), 0);

    // At the first waypoint it is acted and the walk turns toward the second.
    m_pActor->TeleportTo({start.x + 90.0f, start.y, 0}, {0, 0, 0});
    Step();
    EXPECT_EQ(w1->GetActCount(), 1);
    EXPECT_EQ(m_pBrain->mWaypointIndex, 1);
    EXPECT_NEAR(m_control.m_vMoveDir.y, 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(m_control.m_fStick, w2->GetSpeed());
    m_pActor->TeleportTo(w2->GetOrigin(), {0, 0, 0});
    Step();
    EXPECT_EQ(w2->GetActCount(), 1);
    EXPECT_EQ(m_pBrain->mWaypointIndex, 0);
    EXPECT_EQ(m_pBrain->mState, 27u);
}
