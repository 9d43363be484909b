// The idle pass (queued commands first, attack commands once or until the target dies,
// unknown commands dropped, team help) and the attack, patrol, guard, jump and team-combo
// states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ActorTeam.h"
#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/FakeActorQueries.h"
#include "core/Report.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/WaypointEnt.h"

namespace
{
std::vector<std::string> g_errors;
void Collect(const char* message)
{
    g_errors.emplace_back(message);
}

class IdleAndStatesTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        GetEntityDefinitions()->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
        g_errors.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        WalkerBrainFixture::TearDown();
    }
    bool Idle()
    {
        m_control = SActorControl();
        uint32_t handle = m_pActor->GetHandle();
        return m_pBrain->GetIdleHandler()->Think(&handle, &m_control, 30);
    }
    bool Update(uint32_t state)
    {
        m_control = SActorControl();
        return m_pBrain->GetMachine().GetState(int32_t(state))->Update(&m_control);
    }
    CWaypointEntity* Waypoint(const char* name, SVec3 at)
    {
        return static_cast<CWaypointEntity*>(SpawnEntity("wp", name, at, {0, 0, 0}, -1));
    }
};
} // namespace

TEST_F(IdleAndStatesTest, QueuedCommandsSpendTheWholeIdlePass)
{
    CActor* hero = PlayerHero(0, {150.0f, 100.0f, 0.0f});
    m_pBrain->mOnScreen = 1;
    m_pBrain->mWaitUntil = 0.0f;
    // An attack command with flag 0: carried out once and removed in the same pass.
    const CActorAIDecision::SOrder once = {5, hero->GetHandle(), 0, 2};
    ASSERT_TRUE(m_pBrain->PushOrders(&once, 1));
    Idle();
    EXPECT_EQ(m_pBrain->mOrderCount, 0u);
    EXPECT_EQ(m_pBrain->mTarget, hero->GetHandle());
    EXPECT_EQ(m_pBrain->mState, 2u);
    EXPECT_EQ(m_pBrain->mSpecialMove, 2);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 0.0f) << "no think-rate wait in a command pass";
    // With flag 1 it stays until its target dies.
    m_pBrain->SetState(1);
    const CActorAIDecision::SOrder kept = {5, hero->GetHandle(), 1, 0};
    ASSERT_TRUE(m_pBrain->PushOrders(&kept, 1));
    Idle();
    Idle();
    EXPECT_EQ(m_pBrain->mOrderCount, 1u);
    hero->SetHealth(0.0f);
    Idle();
    EXPECT_EQ(m_pBrain->mOrderCount, 0u);
    // An empty queue: the pass searches on and sets its think rate.
    m_pBrain->mTarget = 0;
    Idle();
    EXPECT_GT(m_pBrain->mWaitUntil, 10.0f);
}

TEST_F(IdleAndStatesTest, ACommandOfUnknownKindIsDroppedAndReported)
{
    // Left in place it would hold the queue for good: no later command would ever run.
    const CActorAIDecision::SOrder orders[2] = {{99, 0, 0, 0}, {1, 0, 0, 0}};
    ASSERT_TRUE(m_pBrain->PushOrders(orders, 2));
    m_pBrain->mSpecialMove = 4;
    Idle();
    EXPECT_EQ(m_pBrain->mOrderCount, 1u);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("unknown kind 99"), std::string::npos) << g_errors[0];
    Idle();
    EXPECT_EQ(m_pBrain->mOrderCount, 0u);
    EXPECT_EQ(m_pBrain->mSpecialMove, 0) << "the end-of-sequence command ran";
}

TEST_F(IdleAndStatesTest, HelpIsAnsweredOnlyWithATeamAndEnoughPriority)
{
    uint32_t handle = m_pActor->GetHandle();
    EXPECT_FALSE(m_pBrain->GetIdleHandler()->AnswerTeamHelp(&handle, &m_control)) << "no team";
    // Script levels 0..4 and beyond.
    const int32_t minimum[] = {200, 100, 75, 50, 10, 10, 10};
    for (uint32_t level = 0; level < 7; ++level)
        EXPECT_EQ(GetHelpMinimumPriority(level), minimum[level]) << level;
    EXPECT_EQ(GetHelpMinimumPriority(0xFFFFFFFFu), 10);
    // Far requests need energy, less of it for urgent ones.
    EXPECT_TRUE(IsHelpWithinReach(349.0f, 0.0f, 10));
    EXPECT_FALSE(IsHelpWithinReach(350.0f, 0.7f, 10));
    EXPECT_TRUE(IsHelpWithinReach(350.0f, 0.71f, 10));
    EXPECT_FALSE(IsHelpWithinReach(350.0f, 0.35f, 50));
    EXPECT_TRUE(IsHelpWithinReach(350.0f, 0.36f, 50));
    EXPECT_TRUE(IsHelpWithinReach(350.0f, 0.16f, 75));
    EXPECT_FALSE(IsHelpWithinReach(350.0f, 0.15f, 75));
}

TEST_F(IdleAndStatesTest, TheNavJumpPressesOnceAndLastsElevenUpdates)
{
    m_pBrain->mNavJumpDir = {1.0f, 0.0f, 0.0f};
    m_pBrain->mNavJumpStep = 0;
    m_pBrain->SetState(20);
    int presses = 0;
    int updates = 0;
    while (m_pBrain->mState == 20 && updates < 30)
    {
        Update(20);
        ++updates;
        if (m_control.m_uPressed & (1u << 6))
        {
            ++presses;
            EXPECT_EQ(updates, 2);
        }
        EXPECT_FLOAT_EQ(m_control.m_fStick, 0.66f);
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(updates, 11);
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FLOAT_EQ(m_pActor->GetVelocity().x, 240.0f);
}

TEST_F(IdleAndStatesTest, OnlyTheLeadHeroAttackerKeepsTheLeadHero)
{
    CActor* lead = PlayerHero(0, {160.0f, 100.0f, 0.0f});
    BrainOf(lead)->mOnScreen = 1;
    m_pBrain->mOnScreen = 1;
    CActor* chosen = Spawn("walker", "walker_2", {160.0f, 160.0f, 0.0f});
    // An AI-driven lead hero: an enemy that is not the chosen attacker drops it.
    lead->SetAiControlled(true);
    gLeadHeroAttacker = chosen->GetHandle();
    // Unless the lead hero is the taunter the enemy is drawn to: then the rule holds nothing.
    QueueAttacker(lead->GetHandle(), 30.0f);
    m_pBrain->mTarget = lead->GetHandle();
    m_pBrain->SetState(5);
    Update(5);
    EXPECT_EQ(m_pBrain->mTarget, lead->GetHandle());
    ResetAttackQueue();
    m_pBrain->mTarget = lead->GetHandle();
    m_pBrain->SetState(5);
    Update(5);
    EXPECT_EQ(m_pBrain->mTarget, 0u);
    EXPECT_EQ(m_pBrain->mState, 1u);
    // The chosen attacker of a player-driven lead hero keeps it while it alone attacks.
    lead->SetAiControlled(false);
    CActorAIDecision* cb = BrainOf(chosen);
    cb->mOnScreen = 1;
    cb->mTimeNow = 10.0f;
    cb->mTarget = lead->GetHandle();
    cb->SetState(5);
    cb->GetMachine().GetState(5)->Update(&m_control);
    EXPECT_EQ(cb->mTarget, lead->GetHandle());
    EXPECT_EQ(gLeadHeroAttacker, 0u) << "the rule is done with";
    gLeadHeroAttacker = 0;
}

TEST_F(IdleAndStatesTest, APatrolEndsAtAFleeWaypointAndAGuardActsItsPostOnce)
{
    CWaypointEntity* first = Waypoint("post_one", {150.0f, 100.0f, 0.0f});
    CWaypointEntity* flee = Waypoint("cave_flee", {400.0f, 100.0f, 0.0f});
    m_pBrain->mWaypoints[0] = first->GetHandle();
    m_pBrain->mWaypoints[1] = flee->GetHandle();
    m_pBrain->mWaypointCount = 2;
    m_pBrain->mWaypointIndex = 0;
    m_pBrain->mFlagsC = uint8_t(m_pBrain->mFlagsC | 0x80);
    m_pBrain->mFlagsF = uint8_t(m_pBrain->mFlagsF | 2u); // ignores attacks
    m_pBrain->mAllowFlags = uint8_t(m_pBrain->mAllowFlags & ~2u);
    ASSERT_TRUE(m_pBrain->SetState(10));
    // The first waypoint is within 100: acted, and the walk goes on to the flee point.
    Update(10);
    EXPECT_EQ(first->GetActCount(), 1);
    EXPECT_EQ(m_pBrain->mWaypointIndex, 1);
    ASSERT_EQ(m_queries.m_moves.size(), 1u);
    EXPECT_FLOAT_EQ(m_queries.m_moves[0].x, 400.0f);
    EXPECT_EQ(m_pBrain->mState, 6u);
    // Walking: the patrol only waits.
    m_pBrain->SetState(10);
    Update(10);
    EXPECT_EQ(m_pBrain->mState, 10u);
    // Arrived at the flee point: it is acted and the patrol ends there.
    m_pActor->TeleportTo({390.0f, 100.0f, 0.0f}, {0, 0, 0});
    m_queries.m_bMoveDone = true;
    Update(10);
    EXPECT_EQ(flee->GetActCount(), 1);
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FALSE(m_pBrain->mFlagsC & 0x80);
    EXPECT_EQ(m_pBrain->mWaypointIndex, 1);

    // A guard at one waypoint: acted once, walked back to only beyond 72.
    m_pBrain->mWaypointCount = 1;
    m_pBrain->mWaypointIndex = 0;
    m_pActor->TeleportTo({210.0f, 100.0f, 0.0f}, {0, 0, 0}); // 60 away
    ASSERT_TRUE(m_pBrain->SetState(11));
    m_queries.m_moves.clear();
    for (int i = 0; i < 3; ++i)
        Update(11);
    EXPECT_EQ(first->GetActCount(), 2);
    EXPECT_TRUE(m_queries.m_moves.empty());
    EXPECT_EQ(m_pBrain->mState, 11u);
    m_pActor->TeleportTo({223.0f, 100.0f, 0.0f}, {0, 0, 0}); // 73 away
    Update(11);
    ASSERT_EQ(m_queries.m_moves.size(), 1u);
    EXPECT_EQ(m_pBrain->mState, 6u);
    EXPECT_EQ(first->GetActCount(), 2);
}

TEST_F(IdleAndStatesTest, TheComboLeaderFiresBeforeItsJoinedMembers)
{
    CActor* target = PlayerHero(0, {200.0f, 200.0f, 0.0f});
    CActor* member = Spawn("walker", "walker_2", {140.0f, 100.0f, 0.0f});
    CActorAIDecision* mb = BrainOf(member);
    CAi::STeamCombo& combo = GetAiSystem().GetTeamCombo();
    combo = {};
    combo.m_uTarget = target->GetHandle();
    combo.m_auMember[0] = m_pActor->GetHandle();
    combo.m_auMember[1] = member->GetHandle();
    combo.m_aiSlot[0] = 1; // "SMASH", chain action 6
    combo.m_aiSlot[1] = 0; // "ATTACK", chain action 5
    combo.m_auState[0] = 1;
    combo.m_auState[1] = 2;
    combo.m_uCount = 2;
    m_pBrain->SetState(30);
    mb->SetState(30);
    m_queries.Chain(6, 600);
    m_queries.Chain(5, 500);
    // The joined member waits while the leader has not fired.
    mb->GetMachine().GetState(30)->Update(&m_control);
    EXPECT_EQ(combo.m_auState[1], 2u);
    // The leader fires its smash and keeps the node it chained to.
    EXPECT_FALSE(Update(30));
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 5));
    EXPECT_EQ(combo.m_auState[0], 4u);
    EXPECT_EQ(combo.m_uComboNode, 600u);
    // While its node runs the member still waits; once it has ended the member fires.
    m_queries.m_current.m_uId = 600;
    Update(30);
    EXPECT_EQ(combo.m_auState[1], 2u);
    m_queries.m_current.m_uId = 7;
    Update(30);
    EXPECT_EQ(combo.m_auState[1], 1u);
    m_control = SActorControl();
    mb->GetMachine().GetState(30)->Update(&m_control);
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 4));
    EXPECT_EQ(combo.m_auState[1], 4u);
    // Everyone has fired: the state ends.
    Update(30);
    EXPECT_EQ(m_pBrain->mState, 1u);
}

// A combo member that can no longer fire strands nobody: a leader that died or quit before
// its opener calls the combo off for the joined members, one that quit after firing lets
// them fire at once, and a joined member that quit is not waited for by the leader.
TEST_F(IdleAndStatesTest, AComboWhoseLeaderOrMemberLeftStrandsNobody)
{
    CActor* target = PlayerHero(0, {200.0f, 200.0f, 0.0f});
    CActor* member = Spawn("walker", "walker_2", {140.0f, 100.0f, 0.0f});
    ASSERT_NE(member, nullptr);
    CActorAIDecision* mb = BrainOf(member);
    CAi::STeamCombo& combo = GetAiSystem().GetTeamCombo();
    m_queries.Chain(5, 500);
    const auto start = [&](uint32_t leaderState, uint32_t comboNode)
    {
        m_pActor->SetHealth(100.0f);
        member->SetHealth(100.0f);
        combo = {};
        combo.m_uTarget = target->GetHandle();
        combo.m_auMember[0] = m_pActor->GetHandle();
        combo.m_auMember[1] = member->GetHandle();
        combo.m_auState[0] = leaderState;
        combo.m_auState[1] = 2;
        combo.m_uComboNode = comboNode;
        combo.m_uCount = 2;
        m_pBrain->SetState(30);
        mb->SetState(30);
    };
    const auto updateMember = [&]
    {
        m_control = SActorControl();
        return mb->GetMachine().GetState(30)->Update(&m_control);
    };
    const struct
    {
        const char* m_pszName;
        uint32_t m_uLeaderState;
        uint32_t m_uComboNode;
        bool m_bLeaderDies; // else its brain quits the combo
        bool m_bMemberFires;
    } cases[] = {
        {"the leader died before its opener", 1, 0, true, false},
        {"the leader quit before its opener", 1, 0, false, false},
        {"the leader died in its opener", 4, 600, true, true},
        {"the leader quit in its opener", 4, 600, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        start(c.m_uLeaderState, c.m_uComboNode);
        if (c.m_bLeaderDies)
            m_pActor->SetHealth(0.0f);
        else
            m_pBrain->SetState(1);
        updateMember();
        if (c.m_bMemberFires)
        {
            EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 4)) << "the member did not fire";
            EXPECT_EQ(combo.m_auState[1], 4u);
            updateMember();
        }
        EXPECT_EQ(mb->mState, 1u) << "the member was left waiting in the combo";
    }

    // The leader fired, its opener ended, and the joined member quit before its turn came:
    // the leader leaves the combo.
    start(4, 600);
    mb->SetState(1);
    m_queries.m_current.m_uId = 7;
    Update(30);
    EXPECT_EQ(m_pBrain->mState, 1u) << "the leader waited for a member that quit";
}

// A walk to a computed cover position: another actor within 90 of the goal (its body
// touching that sphere) has taken it, so the brain leaves the cover and goes idle; one
// farther off, or the brain's own actor already near its goal, leaves the walk alone.
TEST_F(IdleAndStatesTest, AWalkToATakenCoverPositionIsGivenUp)
{
    const SVec3 goal = {260.0f, 100.0f, 0.0f};
    const struct
    {
        const char* m_pszName;
        SVec3 m_vOther;
        SVec3 m_vSelf;
        bool m_bGivenUp;
    } cases[] = {
        {"another actor 60 from the goal", {320.0f, 100.0f, 0.0f}, {100.0f, 100.0f, 0.0f}, true},
        {"another actor 150 from the goal", {410.0f, 100.0f, 0.0f}, {100.0f, 100.0f, 0.0f}, false},
        {"only the brain's own actor near", {600.0f, 100.0f, 0.0f}, {230.0f, 100.0f, 0.0f}, false},
    };
    CActor* other = Spawn("walker", "walker_2", cases[0].m_vOther);
    ASSERT_NE(other, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        other->TeleportTo(c.m_vOther, {0, 0, 0});
        m_pActor->TeleportTo(c.m_vSelf, {0, 0, 0});
        m_pBrain->SetState(8);
        m_pBrain->mCoverPoint = GetAiSystem().GetCoverPointCount();
        m_pBrain->mMoveGoal = goal;
        Update(8);
        EXPECT_EQ(m_pBrain->mCoverPoint, c.m_bGivenUp ? -1 : GetAiSystem().GetCoverPointCount());
        if (c.m_bGivenUp)
        {
            EXPECT_EQ(m_pBrain->mState, 1u);
        }
    }
}

// A pending ambush springs on the nearest hero within the alert range: the orders are an
// attack on it (extra word 3, flag 1); with nobody in reach the ambush ends and the brain may
// take targets again.
TEST_F(IdleAndStatesTest, APendingAmbushSpringsOnTheNearestHeroInReach)
{
    CActor* hero = PlayerHero(0, {150.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    m_pBrain->mAlertRange = 200.0f;
    m_pBrain->mFlagsF = uint8_t(m_pBrain->mFlagsF | 1u);
    m_pBrain->mAllowFlags = uint8_t(m_pBrain->mAllowFlags & ~2u);
    m_pBrain->mWaitUntil = 0.0f;
    Idle();
    ASSERT_EQ(m_pBrain->mOrderCount, 2u);
    const SAIOrderQueue::SEntry& attack = m_pBrain->mCommands.m_aEntries[m_pBrain->mCommands.m_uRead];
    EXPECT_EQ(attack.m_uKind, 5u);
    EXPECT_EQ(attack.m_uEntity, hero->GetHandle());
    EXPECT_EQ(attack.m_uFlag, 1u);
    EXPECT_EQ(attack.m_uValue, 3u);
    EXPECT_TRUE(m_pBrain->mFlagsF & 1u) << "still in ambush until the attack is taken";
    // Out of reach: the ambush ends.
    m_pBrain->ResetOrders();
    hero->TeleportTo({900.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    m_pBrain->mWaitUntil = 0.0f;
    Idle();
    EXPECT_EQ(m_pBrain->mFlagsF & 1u, 0u);
    EXPECT_TRUE(m_pBrain->mAllowFlags & 2u);
}
