// Thoughts and the power choice: when queued presses fire, what they press, repeats and
// patience, attack notices; the current thought's pursuit window; the choice of a power
// slot by readiness, range, need and cool-down, and the shot's lead; pack hunters that
// bump and protectors whose hero walks away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/FakeActorQueries.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"

namespace
{

uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

class ThoughtsTest : public WalkerBrainFixture
{
  protected:
    // A press thought of actions A and B with the flags and patience.
    void QueuePress(uint32_t a, uint32_t b, uint32_t flags = 0, float patience = 0.0f, uint8_t repeat = 0,
                    float repeatTime = 0.0f)
    {
        const uint32_t payload[9] = {a,     b, FloatWord(0.5f), 0, 0, FloatWord(0.7f), FloatWord(patience),
                                     flags, 0};
        m_pBrain->AddThought(0.0f, kThoughtPress, 0, payload, repeat, repeatTime);
    }
    bool Run(float now)
    {
        m_pBrain->mTimeNow = now;
        m_control = SActorControl();
        return m_pBrain->RunThoughts(&m_control);
    }
};
} // namespace

TEST_F(ThoughtsTest, PressesFireAfterTheirDueTimeAndPressWhatTheyName)
{
    // Due exactly now: not in this think, in the next.
    QueuePress(4, 30);
    EXPECT_FALSE(Run(10.0f));
    EXPECT_TRUE(Run(10.01f));
    EXPECT_EQ(m_control.m_uPressed, 1u << 4) << "B = 30 presses A alone";
    EXPECT_EQ(m_control.m_uHeld, 1u << 4);
    EXPECT_FLOAT_EQ(m_control.m_vMoveDir.x, 0.5f);
    EXPECT_FLOAT_EQ(m_control.m_fStick, 0.7f);
    EXPECT_FLOAT_EQ(m_pBrain->mThoughts[0].m_fDueTime, -1.0f);
    EXPECT_FALSE(Run(10.02f)) << "fired for good";
    QueuePress(5, 0, kPressSetsCounter);
    EXPECT_TRUE(Run(10.1f));
    EXPECT_EQ(m_control.m_uPressed, 1u << 5) << "B = 0 presses A alone";
    EXPECT_EQ(m_pBrain->mActionCounter, 90);
    QueuePress(7, 8);
    EXPECT_TRUE(Run(10.2f));
    EXPECT_EQ(m_control.m_uPressed, (1u << 7) | (1u << 8));
    // The AI system's queued attack is such a press, after its delay.
    m_pBrain->mTimeNow = 10.2f;
    GetAi().QueueBrainAttack(m_pActor->GetBrain(), 5, 7, 0.5f, false, true);
    EXPECT_FALSE(Run(10.6f));
    EXPECT_TRUE(Run(10.8f));
    EXPECT_EQ(m_control.m_uPressed, (1u << 5) | (1u << 7));
    EXPECT_EQ(m_pBrain->mActionCounter, 90);
    // A full queue drops a fifth thought.
    for (int i = 0; i < 5; ++i)
        QueuePress(4, 30, 0, 0.0f, 1, 99.0f);
    int repeating = 0;
    for (const CAIThought& thought : m_pBrain->mThoughts)
        repeating += thought.m_uRepeat;
    EXPECT_EQ(repeating, 4);
}

TEST_F(ThoughtsTest, RepeatsAndPatienceLastTheirTime)
{
    QueuePress(4, 30, 0, 0.0f, 1, 10.35f);
    for (float now : {10.1f, 10.2f, 10.3f})
        EXPECT_TRUE(Run(now)) << now;
    EXPECT_TRUE(Run(10.4f)) << "due at 10.3, fires once more";
    EXPECT_FALSE(Run(10.5f));
    EXPECT_LE(m_pBrain->mThoughts[0].m_fDueTime, 0.0f);

    // Waiting for a node that chains "ATTACK": pending within its patience, then dropped.
    m_pBrain->mTimeNow = 11.0f;
    QueuePress(4, 30, kPressNeedsChain, 0.5f);
    EXPECT_FALSE(Run(11.2f));
    EXPECT_FLOAT_EQ(m_pBrain->mThoughts[0].m_fDueTime, 11.0f);
    EXPECT_FALSE(Run(11.6f));
    EXPECT_FLOAT_EQ(m_pBrain->mThoughts[0].m_fDueTime, -1.0f);
    // With the chain it presses.
    m_pBrain->mTimeNow = 12.0f;
    QueuePress(4, 30, kPressNeedsChain, 0.5f);
    m_queries.Chain(1);
    EXPECT_TRUE(Run(12.1f));
}

TEST_F(ThoughtsTest, AttackNoticesAlertOrdinaryBrainsAndLeaveBossesAlone)
{
    const uint32_t notice[9] = {0, 30, 0, 0, 0, 0, 0, 0, 77};
    m_pBrain->mFlagsE = uint8_t(m_pBrain->mFlagsE & ~(1u << 5));
    m_pBrain->AddThought(0.0f, kThoughtAttackNotice, 77, notice, 0, 0.0f);
    EXPECT_FALSE(Run(10.1f));
    EXPECT_TRUE(m_pBrain->mFlagsE & (1u << 5));
    EXPECT_EQ(m_queries.m_iBlocks, 1);

    m_pBrain->mFlagsE = uint8_t(m_pBrain->mFlagsE & ~(1u << 5));
    m_pBrain->mFlagsH = uint8_t(m_pBrain->mFlagsH | (1u << 5)); // a boss
    const uint8_t before[3] = {m_pBrain->mFlagsE, m_pBrain->mFlagsD, m_pBrain->mAggressionFlags};
    m_pBrain->AddThought(0.0f, kThoughtAttackNotice, 77, notice, 0, 0.0f);
    EXPECT_FALSE(Run(10.2f));
    EXPECT_EQ(m_pBrain->mFlagsE, before[0]);
    EXPECT_EQ(m_pBrain->mFlagsD, before[1]);
    EXPECT_EQ(m_pBrain->mAggressionFlags, before[2]);
    EXPECT_EQ(m_queries.m_iBlocks, 1);
    EXPECT_FLOAT_EQ(m_pBrain->mThoughts[0].m_fDueTime, -1.0f) << "only the slot changed";
}

TEST_F(ThoughtsTest, ThePursuitWindowMeasuresTrueDistancesForAnyTarget)
{
    // 150 away: near (below 180) and within an attack range of 160 by true distance.
    CActor* hero = PlayerHero(0, {250.0f, 100.0f, 0.0f});
    m_pBrain->mAttackRange = 160.0f;
    m_pBrain->mOnScreen = 1;
    BrainOf(hero)->mOnScreen = 1;
    m_pBrain->SetState(1);
    m_pBrain->mCurrentThought.m_uTarget = hero->GetHandle();
    m_pBrain->mCurrentThought.m_fDueTime = 11.0f;
    EXPECT_FALSE(m_pBrain->PursueThoughtTarget(&m_control));
    EXPECT_EQ(m_pBrain->mState, 5u);
    EXPECT_EQ(m_pBrain->mTarget, hero->GetHandle());
    EXPECT_EQ(m_pBrain->mCurrentThought.m_uTarget, 0u);
    EXPECT_FLOAT_EQ(m_pBrain->mCurrentThought.m_fDueTime, 10.0f) << "the window closes a second early";

    // A prop is measured from its position as an actor would be.
    IEntityDefinitions* defs = GetEntityDefinitions();
    defs->AddCharacterDef("prop", "physent", "", 12, "none", true, nullptr);
    CEntity* prop = SpawnEntity("prop", "prop_1", {200.0f, 100.0f, 0.0f}, {0, 0, 0}, -1);
    ASSERT_NE(prop, nullptr);
    m_pBrain->SetState(1);
    m_pBrain->mTarget = 0;
    m_pBrain->mCurrentThought.m_uTarget = prop->GetHandle();
    m_pBrain->mCurrentThought.m_fDueTime = 11.0f;
    m_pBrain->PursueThoughtTarget(&m_control);
    EXPECT_EQ(m_pBrain->mTarget, prop->GetHandle());
    EXPECT_EQ(m_pBrain->mState, 5u);
}

TEST_F(ThoughtsTest, ChoosePowerTakesReadyPowersInRangeAndStartsTheirCoolDown)
{
    for (int i = 0; i < 4; ++i)
    {
        m_queries.m_abPowerMoves[i] = true;
        m_pBrain->mPowerFlags[i] = 0;
        m_pBrain->mPowerCooldown[i] = 4.0f;
        m_pBrain->mPowerReadyTime[i] = 0.0f;
    }
    int32_t slot = -1;
    uint32_t kind = 0;
    // Ready exactly now is not yet usable; a moment later it is.
    m_pBrain->mPowerFlags[0] = 4;
    m_pBrain->mPowerKind[0] = 1; // melee 0..90
    m_pBrain->mPowerReadyTime[0] = 10.0f;
    EXPECT_FALSE(m_pBrain->ChoosePower(4, slot, kind, 50.0f, false));
    m_pBrain->mTimeNow = 10.001f;
    EXPECT_TRUE(m_pBrain->ChoosePower(4, slot, kind, 50.0f, true));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(kind, 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mPowerReadyTime[0], 14.001f) << "an enemy's cool-down is the reuse time";
    // Out of the band, or the power lock on: nothing.
    m_pBrain->mPowerReadyTime[0] = 0.0f;
    EXPECT_FALSE(m_pBrain->ChoosePower(4, slot, kind, 90.0f, false));
    // With distance -1 every ready power of the mask is a candidate, picked at random;
    // slots 2 and 3 are reported swapped.
    m_pBrain->mPowerFlags[2] = 4;
    m_pBrain->mPowerKind[2] = 15; // grenade 120..500
    bool seen[4] = {};
    SeedRandom(31, true);
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE(m_pBrain->ChoosePower(4, slot, kind, -1.0f, false));
        ASSERT_TRUE(slot == 0 || slot == 3) << slot;
        seen[slot] = true;
        EXPECT_EQ(kind, slot == 3 ? 15u : 1u);
    }
    EXPECT_TRUE(seen[0] && seen[3]);
    m_pBrain->mPowerFlags[0] = m_pBrain->mPowerFlags[2] = 0;
    m_pBrain->mPowerFlags[3] = 4;
    m_pBrain->mPowerKind[3] = 1;
    EXPECT_TRUE(m_pBrain->ChoosePower(4, slot, kind, 50.0f, false));
    EXPECT_EQ(slot, 2);

    // A hero cools down 2.5 times as long and waits 1.5 s for its next decision.
    CActor* hero = PlayerHero(0, {300.0f, 300.0f, 0.0f});
    CActorAIDecision* hb = BrainOf(hero);
    hb->mTimeNow = 10.0f;
    hb->mPowerFlags[1] = 4;
    hb->mPowerKind[1] = 1;
    hb->mPowerCooldown[1] = 4.0f;
    hb->mPowerReadyTime[1] = 0.0f;
    EXPECT_TRUE(hb->ChoosePower(4, slot, kind, 50.0f, true));
    EXPECT_FLOAT_EQ(hb->mPowerReadyTime[1], 20.0f);
    EXPECT_FLOAT_EQ(hb->mNextThinkTime, 11.5f);

    // "healteam" waits until the team within 480 is at least half hurt on average.
    hb->mPowerFlags[1] = 1024;
    hb->mPowerKind[1] = 20;
    hb->mPowerReadyTime[1] = 0.0f;
    CActor* mate = PlayerHero(1, {400.0f, 300.0f, 0.0f});
    hero->SetHealth(80.0f);
    mate->SetHealth(30.0f); // mean hurt (0.2 + 0.7) / 2 = 0.45
    EXPECT_FALSE(hb->ChoosePower(1024, slot, kind, -1.0f, false));
    mate->SetHealth(20.0f); // 0.5
    EXPECT_TRUE(hb->ChoosePower(1024, slot, kind, -1.0f, false));
    // A fallen mate is nobody the heal can mend: it does not count toward the hurt.
    hero->SetHealth(100.0f);
    mate->SetHealth(0.0f);
    EXPECT_FALSE(hb->ChoosePower(1024, slot, kind, -1.0f, false)) << "a body by a mender at full health";
    hero->SetHealth(40.0f);
    EXPECT_TRUE(hb->ChoosePower(1024, slot, kind, -1.0f, false)) << "the mender's own hurt alone";
}

TEST_F(ThoughtsTest, AShotLeadsAMovingTargetByItsFlightTime)
{
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    hero->SetVelocity({0.0f, 2.0f, 0.0f});
    SVec3 centre;
    hero->GetCenter(centre);
    // Without a shot node the aim is the centre, standing still.
    m_pBrain->AimPowerShot(hero->GetHandle(), 5, nullptr);
    EXPECT_FLOAT_EQ(m_queries.m_vAim.y, centre.y);
    EXPECT_FLOAT_EQ(m_queries.m_fAimTime, 0.0f);
    // A projectile at 100 units a second: the lead time is -1 + distance / 100.
    SAINodeInfo shot;
    shot.m_uId = 5;
    shot.m_bShotHandler = true;
    shot.m_fProjectileSpeed = 100.0f;
    m_queries.m_chains[6] = shot;
    m_pBrain->AimPowerShot(hero->GetHandle(), 5, nullptr);
    EXPECT_FLOAT_EQ(m_queries.m_vAimVelocity.y, 2.0f);
    EXPECT_FLOAT_EQ(m_queries.m_fAimTime, 10.0f);
    EXPECT_TRUE(m_pBrain->mFlagsD & 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 10.1f);
    // A faster velocity is led at the actor's measured movement speed, along it.
    hero->SetVelocity({0.0f, 20.0f, 0.0f});
    hero->SetMeasuredSpeed(5.0f);
    m_pBrain->AimPowerShot(hero->GetHandle(), 5, nullptr);
    EXPECT_FLOAT_EQ(m_queries.m_vAimVelocity.y, 5.0f);
    EXPECT_FLOAT_EQ(m_queries.m_vAimVelocity.x, 0.0f);
}

TEST_F(ThoughtsTest, PackHuntersThatBumpAttackHalfASecondLater)
{
    Define("packer", "walker_char", "enemy", {{"aitype", "6"}});
    CActor* a = Spawn("packer", "pack_a", {100.0f, 300.0f, 0.0f});
    CActor* b = Spawn("packer", "pack_b", {140.0f, 300.0f, 0.0f});
    CActorAIDecision* ab = BrainOf(a);
    CActorAIDecision* bb = BrainOf(b);
    ASSERT_TRUE(ab && bb);
    ab->mTimeNow = bb->mTimeNow = 10.0f;
    ab->mPackState = 3;
    bb->mPackState = 1;
    bb->OnBumped(a->GetHandle());
    EXPECT_EQ(bb->mPackState, 3u);
    EXPECT_FLOAT_EQ(bb->mPackTimer, 10.5f);
    EXPECT_EQ(ab->mPackState, 3u);
    // A bump with no attacker among them changes nothing.
    ab->mPackState = bb->mPackState = 1;
    ab->OnBumped(b->GetHandle());
    EXPECT_EQ(ab->mPackState, 1u);
    EXPECT_EQ(bb->mPackState, 1u);
    // A failed path while hunting drops back with a 5 s pause.
    EXPECT_EQ(ab->OnPathFailed(), 0);
    EXPECT_EQ(ab->mPackState, 0u);
    EXPECT_FLOAT_EQ(ab->mPackTimer, 15.0f);
}

TEST_F(ThoughtsTest, AProtectorStaysWhileItsHeroWalksAway)
{
    Define("protector", "walker_char", "enemy", {{"aitype", "7"}});
    Define("protected", "walker_char", "enemy", {{"aitype", "8"}});
    CActor* guard = Spawn("protector", "guard_1", {300.0f, 300.0f, 0.0f});
    CActor* ward = Spawn("protected", "ward_1", {300.0f, 400.0f, 0.0f});
    ward->SetHealth(50.0f);
    auto* pb = static_cast<CAIProtect*>(BrainOf(guard));
    ASSERT_NE(pb, nullptr);
    pb->mTimeNow = 10.0f;
    pb->mProtectedEntity = ward->GetHandle();
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    hero->SetVelocity({0.0f, -10.0f, 0.0f}); // away from the ward
    const SVec3 goal = pb->mMoveGoal;
    EXPECT_FALSE(pb->GuardPartner());
    EXPECT_FLOAT_EQ(pb->mMoveGoal.y, goal.y);
    // Walking toward it: the guard point is 80 ahead of the hero, and the guard goes there.
    hero->SetVelocity({0.0f, 10.0f, 0.0f});
    pb->SetState(1);
    EXPECT_TRUE(pb->GuardPartner());
    EXPECT_FLOAT_EQ(pb->mMoveGoal.y, 180.0f);
    EXPECT_FLOAT_EQ(pb->mSpeedScale, 1.4f);
    EXPECT_EQ(pb->mState, 6u);
}
