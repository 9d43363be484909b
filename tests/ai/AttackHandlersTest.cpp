// The melee attack handler's think: weighted combos, their distances and requests, grabs
// and their steps, getting up, special moves and the closing attack notice; power use
// and the gun handler's repeated smashes; spreading attackers and the energy test.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/FakeActorQueries.h"
#include "characters/TalentValues.h"
#include "core/Random.h"

namespace
{

constexpr uint32_t Bit(int action)
{
    return 1u << action;
}

class AttackHandlersTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        m_pHandler = static_cast<CAIStandardAttackHandler*>(m_pBrain->GetAttackHandler());
        m_pHero = PlayerHero(0, {150.0f, 100.0f, 0.0f});
        ASSERT_NE(m_pHero, nullptr);
        m_pBrain->mTarget = m_pHero->GetHandle();
        m_pBrain->mOnScreen = 1;
        m_pBrain->mWaitUntil = 0.0f;
        m_pHandler->SetComboLevel(2);
    }
    void TearDown() override
    {
        GetTalentValues().UnregisterName("grab_scale_dmg");
        WalkerBrainFixture::TearDown();
    }
    bool Think()
    {
        m_control = SActorControl();
        uint32_t handle = m_pActor->GetHandle();
        return m_pHandler->Think(&handle, &m_control);
    }
    // A think without a grab chance ends any grab.
    void EndGrab()
    {
        const float chance = m_pBrain->mGrabChance;
        m_pBrain->mGrabChance = 0.0f;
        Think();
        while (m_pHandler->IsComboActive())
            Think(); // no node to chain to: the combo ends
        m_pBrain->mGrabChance = chance;
    }
    void PlaceHero(float dx, float dz = 0.0f) { m_pHero->TeleportTo({100.0f + dx, 100.0f, dz}, {0, 0, 0}); }
    // The first draw after seeding with the seed.
    static float FirstDraw(uint32_t seed)
    {
        SeedRandom(seed, true);
        const float r = RandomFloat(true);
        SeedRandom(seed, true);
        return r;
    }
    // Seeds the stream so that its next draw lies in [lo, hi).
    static float SeedForDraw(float lo, float hi)
    {
        for (uint32_t i = 0; i < 100000; ++i)
        {
            const uint32_t seed = 1u + i * 104729u;
            const float r = FirstDraw(seed);
            if (r >= lo && r < hi) return r;
        }
        ADD_FAILURE() << "no seed draws in [" << lo << ", " << hi << ")";
        return -1.0f;
    }
    void GiveGrabTalent(float value)
    {
        CTalentValues& values = GetTalentValues();
        values.RegisterValue(65535, "grab_scale_dmg");
        values.CacheNamedValues();
        const uint16_t id = values.FindValueId("grab_scale_dmg");
        values.SetValue(m_pBrain->GetRecord(), &id, value, 0);
    }
    CActor* m_pHero = nullptr;
    CAIStandardAttackHandler* m_pHandler = nullptr;
};
} // namespace

TEST_F(AttackHandlersTest, SeededPicksFollowEachRowOfTheComboWeights)
{
    // Bands of the draw r inside which row `level` gives `combo` (r x row sum within the
    // combo's share of the running sum).
    const struct
    {
        int32_t m_iLevel;
        float m_fLo, m_fHi;
        int32_t m_iCombo;
    } cases[] = {
        {1, 0.01f, 0.32f, 0}, {1, 0.35f, 0.65f, 1}, {1, 0.68f, 0.99f, 2}, // veryeasy
        {2, 0.01f, 0.29f, 1}, {2, 0.31f, 0.59f, 2}, {2, 0.61f, 0.99f, 3}, // easy
        {3, 0.01f, 0.36f, 2}, {3, 0.37f, 0.72f, 3}, {3, 0.73f, 0.99f, 4}, // medium (sum 1.1)
        {4, 0.01f, 0.39f, 1}, {4, 0.41f, 0.79f, 3}, {4, 0.81f, 0.99f, 4}, // hard
        {5, 0.01f, 0.49f, 2}, {5, 0.51f, 0.99f, 4},                       // popup
        {6, 0.01f, 0.60f, 2}, {6, 0.61f, 0.69f, 3}, {6, 0.70f, 0.84f, 4}, {6, 0.85f, 0.99f, 5}, // popsmash
    };
    static const uint32_t kFirst[6] = {Bit(4), Bit(5), Bit(4), Bit(4), Bit(4), Bit(4)};
    PlaceHero(50.0f);
    // "basic" starts no combo for an actor without a player slot: a single "ATTACK".
    m_pHandler->SetComboLevel(0);
    EXPECT_TRUE(Think());
    EXPECT_FALSE(m_pHandler->IsComboActive());
    EXPECT_EQ(m_control.m_uPressed, Bit(4));
    EXPECT_EQ(m_pHandler->PickCombo(0.2f), 0);
    EXPECT_EQ(m_pHandler->PickCombo(0.7f), 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.m_iLevel << " combo " << c.m_iCombo);
        m_pHandler->SetComboLevel(c.m_iLevel);
        m_pBrain->mWaitUntil = 0.0f;
        m_pHandler->Reset();
        SeedForDraw(c.m_fLo, c.m_fHi);
        EXPECT_TRUE(Think());
        EXPECT_TRUE(m_pHandler->IsComboActive());
        EXPECT_EQ(m_pHandler->GetComboIndex(), c.m_iCombo);
        EXPECT_EQ(m_control.m_uPressed, kFirst[c.m_iCombo]);
        EXPECT_TRUE(m_control.m_uHeld & Bit(11)) << "target lock";
        // Without a node to chain to, the combo ends on the next think with no pause.
        EXPECT_TRUE(Think());
        EXPECT_FALSE(m_pHandler->IsComboActive());
    }
}

TEST_F(AttackHandlersTest, PopsmashPicksTheDoubleAttackTwoTimesInThreePointThree)
{
    m_pHandler->SetComboLevel(6);
    EXPECT_FLOAT_EQ(m_pHandler->GetWeightSum(), 3.3f);
    SeedRandom(12345, true);
    int picks = 0;
    const int trials = 20000;
    for (int i = 0; i < trials; ++i)
        picks += m_pHandler->PickCombo(RandomFloat(true)) == 2 ? 1 : 0;
    EXPECT_NEAR(double(picks) / trials, 2.0 / 3.3, 0.015);
    // A row summing to 0 gives no combo for any draw.
    const float zero[kAICombos] = {};
    EXPECT_EQ(CAIStandardAttackHandler::PickComboFrom(zero, 0.0f, 0.0f), -1);
    EXPECT_EQ(CAIStandardAttackHandler::PickComboFrom(zero, 0.0f, 0.99f), -1);
}

TEST_F(AttackHandlersTest, ComboLevelsOutsideTheTableKeepTheLevel)
{
    m_pHandler->SetComboLevel(4);
    for (int32_t level : {7, 11, -1})
    {
        m_pHandler->SetComboLevel(level);
        EXPECT_EQ(m_pHandler->GetComboLevel(), 4);
        EXPECT_FLOAT_EQ(m_pHandler->GetWeightSum(), 1.0f);
    }
    // The aggressive-heroes toggle asks a hero's handler for level 11: it keeps its own.
    Define("fighter", "hero_char", "hero");
    CActor* hero = Spawn("fighter", "fighter_1", {100.0f, 200.0f, 0.0f});
    CActorAIDecision* brain = BrainOf(hero);
    ASSERT_NE(brain, nullptr);
    auto* handler = static_cast<CAIStandardAttackHandler*>(brain->GetAttackHandler());
    handler->SetComboLevel(3);
    CActor* foe = Spawn("walker", "walker_2", {150.0f, 200.0f, 0.0f});
    foe->SetHealth(50.0f);
    brain->mTarget = foe->GetHandle();
    brain->mOnScreen = 1;
    brain->mWaitUntil = 0.0f;
    GetAi().ToggleHeroAttackVariant();
    uint32_t handle = hero->GetHandle();
    SActorControl control;
    EXPECT_TRUE(handler->Think(&handle, &control));
    GetAi().ToggleHeroAttackVariant();
    EXPECT_EQ(handler->GetComboLevel(), 3);
    EXPECT_TRUE(handler->IsComboActive());
}

TEST_F(AttackHandlersTest, DistancesAndRequestsDecideTheStart)
{
    // Exactly 90 away (flat) is close enough to swing.
    m_pBrain->mAttackRange = 90.0f;
    PlaceHero(90.0f);
    EXPECT_TRUE(Think());
    EXPECT_TRUE(m_pHandler->IsComboActive());
    m_pHandler->Reset();
    // Exactly at the attack range counts as in range: not close enough to swing, but the
    // think is taken; a hair beyond the range it is not (the waiting flag, clear).
    m_pBrain->mAttackRange = 120.0f;
    Think(); // ends the combo
    m_pBrain->mWaitUntil = 0.0f;
    PlaceHero(120.0f);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_control.m_uPressed, 0u);
    m_pBrain->mAttackRange = 119.9f;
    EXPECT_FALSE(Think());
    // Request 7 attacks out of range with a weighted combo...
    m_pBrain->mAttackRange = 70.0f;
    PlaceHero(85.0f);
    m_pHandler->SetComboLevel(6);
    m_pHandler->RequestAttack(7);
    SeedForDraw(0.9f, 0.99f);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_pHandler->GetComboIndex(), 5);
    EXPECT_EQ(m_pHandler->GetAttackRequest(), -1);
    // ...any other request takes combo 0, a single "ATTACK".
    Think();
    m_pBrain->mWaitUntil = 0.0f;
    PlaceHero(50.0f);
    m_pHandler->RequestAttack(3);
    SeedForDraw(0.9f, 0.99f);
    EXPECT_TRUE(Think());
    EXPECT_EQ(m_pHandler->GetComboIndex(), 0);
    EXPECT_EQ(m_control.m_uPressed, Bit(4));
}

TEST_F(AttackHandlersTest, GrabsNeedCloseRangeTheTalentAndAChance)
{
    m_pBrain->mGrabChance = 1.0f;
    const struct
    {
        float m_fDistance;
        float m_fTalent;
        float m_fChance;
        bool m_bGrabs;
    } cases[] = {
        {79.9f, 1.0f, 1.0f, true},   {80.0f, 1.0f, 1.0f, false},  {50.0f, 0.0f, 1.0f, false},
        {50.0f, 1.0f, 0.01f, false}, {50.0f, 1.0f, 0.011f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fDistance << " " << c.m_fTalent << " " << c.m_fChance);
        GiveGrabTalent(c.m_fTalent);
        m_pBrain->mGrabChance = c.m_fChance;
        m_pBrain->mNextGrabTime = 0.0f;
        BrainOf(m_pHero)->mNextGrabTime = 0.0f;
        m_pBrain->mWaitUntil = 0.0f;
        PlaceHero(c.m_fDistance);
        // A draw below 0.011 lets the smallest chance that may grab take its grab.
        SeedForDraw(0.0f, 0.0105f);
        Think();
        EXPECT_EQ(m_pHandler->GetGrabStep() == 1, c.m_bGrabs);
        if (c.m_bGrabs)
        {
            EXPECT_FLOAT_EQ(m_pBrain->mNextGrabTime, 13.0f);
            EXPECT_FLOAT_EQ(BrainOf(m_pHero)->mNextGrabTime, 16.0f);
        }
        EndGrab();
        EXPECT_EQ(m_pHandler->GetGrabStep(), 0);
    }
}

TEST_F(AttackHandlersTest, GrabStepsFollowTheEffectiveLevel)
{
    GiveGrabTalent(1.0f);
    PlaceHero(40.0f);
    // For each level and draw band, the step that the grab takes after its hold.
    const struct
    {
        int m_iLevel;
        float m_fLo, m_fHi;
        int32_t m_iStep;
    } cases[] = {
        {0, 0.0f, 0.69f, 2},  {0, 0.71f, 1.0f, 3},                         // s = r
        {30, 0.0f, 0.23f, 2}, {30, 0.25f, 0.73f, 3}, {30, 0.75f, 1.0f, 4}, // s = 0.46 + r
        {65, 0.0f, 0.19f, 3}, {65, 0.21f, 1.0f, 4},                        // s = 1 + r
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.m_iLevel << " band " << c.m_fLo);
        m_pBrain->GetRecord()->m_attributes.SetLevel(uint8_t(c.m_iLevel));
        m_pBrain->mGrabChance = 1.0f;
        m_pBrain->mNextGrabTime = 0.0f;
        BrainOf(m_pHero)->mNextGrabTime = 0.0f;
        m_pBrain->mWaitUntil = 0.0f;
        Think();
        ASSERT_EQ(m_pHandler->GetGrabStep(), 1);
        SeedForDraw(c.m_fLo, c.m_fHi);
        EXPECT_TRUE(Think());
        EXPECT_EQ(m_pHandler->GetGrabStep(), c.m_iStep);
        EXPECT_TRUE(m_control.m_uHeld & Bit(8)) << "the grab holds GUARD";
        EndGrab();
    }
    // At level 65 no draw ends in the hold and throw.
    SeedRandom(777, true);
    for (int i = 0; i < 200; ++i)
    {
        m_pBrain->mNextGrabTime = 0.0f;
        BrainOf(m_pHero)->mNextGrabTime = 0.0f;
        m_pBrain->mWaitUntil = 0.0f;
        Think();
        if (m_pHandler->GetGrabStep() != 1) continue;
        Think();
        EXPECT_NE(m_pHandler->GetGrabStep(), 2);
        EndGrab();
    }
}

TEST_F(AttackHandlersTest, AKnockDownMashesAttackAThirdOfTheTime)
{
    CLyingQueries lying;
    SetActorCombatQueries(&lying);
    SeedRandom(4242, true);
    int mashes = 0;
    const int trials = 4000;
    for (int i = 0; i < trials; ++i)
    {
        lying.m_bLying = true;
        EXPECT_TRUE(Think());
        const bool mashed = (m_control.m_uHeld & Bit(4)) && (m_control.m_uPressed & Bit(4));
        mashes += mashed ? 1 : 0;
        // Decided once per knock-down: the next think on the ground does the same.
        EXPECT_TRUE(Think());
        EXPECT_EQ((m_control.m_uPressed & Bit(4)) != 0, mashed);
        lying.m_bLying = false;
        m_pBrain->mWaitUntil = 100.0f; // up again, pausing
        Think();
    }
    EXPECT_NEAR(double(mashes) / trials, 0.34, 0.025);
    // A character without a humanoid skeleton never mashes.
    m_pBrain->GetRecord()->m_uFlagsB |= kFlagB_NonHumanoid;
    lying.m_bLying = true;
    for (int i = 0; i < 50; ++i)
    {
        Think();
        EXPECT_EQ(m_control.m_uPressed & Bit(4), 0u);
    }
}

TEST_F(AttackHandlersTest, SpecialMovesPressTheirTableButtonsAndCloseWithANotice)
{
    PlaceHero(50.0f);
    m_pBrain->mAIClass = 5; // no combo start
    CActorAIDecision* victim = BrainOf(m_pHero);
    const struct
    {
        int32_t m_iMove;
        uint32_t m_uPressed, m_uHeld;
    } cases[] = {
        {1, Bit(4), 0},      {2, Bit(5), 0},      {3, Bit(4), Bit(7)}, {4, Bit(5), Bit(7)},
        {5, Bit(6), Bit(7)}, {6, Bit(8), Bit(7)}, {7, 0, 0},           {-2, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iMove);
        for (CAIThought& thought : victim->mThoughts)
            thought.m_fDueTime = 0.0f;
        m_pBrain->mWaitUntil = 0.0f;
        m_pBrain->mSpecialMove = c.m_iMove;
        const float r = FirstDraw(99);
        EXPECT_TRUE(Think());
        EXPECT_EQ(m_control.m_uPressed, c.m_uPressed);
        EXPECT_EQ(m_control.m_uHeld & ~Bit(11), c.m_uHeld);
        EXPECT_EQ(m_pBrain->mSpecialMove, 0);
        // The closing: the victim learns of a melee attack by this actor; the pause.
        EXPECT_EQ(victim->mThoughts[0].m_uKind, 3u);
        EXPECT_EQ(victim->mThoughts[0].m_auPayload[0], 0u);
        EXPECT_EQ(victim->mThoughts[0].m_auPayload[1], 30u);
        EXPECT_EQ(victim->mThoughts[0].m_auPayload[8], m_pActor->GetHandle());
        EXPECT_NEAR(m_pBrain->mWaitUntil,
                    10.0f + m_pBrain->mMeleeTimerOffset + r * m_pBrain->mMeleeTimerRandomAdd, 1e-4f);
    }
}

TEST_F(AttackHandlersTest, APressedPowerIsReportedAndTheGunRepeatsItsSmash)
{
    m_pBrain->mFlagsE = uint8_t(m_pBrain->mFlagsE & ~(1u << 1)); // no line test
    m_pBrain->mFlagsH = uint8_t(m_pBrain->mFlagsH & ~(1u << 6));
    m_pBrain->mPowerKind[1] = 1; // melee, 0..90
    m_pBrain->mPowerFlags[1] = 4;
    m_pBrain->mPowerCooldown[1] = 4.0f;
    m_queries.m_abPowerMoves[1] = true;
    PlaceHero(50.0f);
    uint32_t handle = m_pActor->GetHandle();
    SActorControl control;
    m_pBrain->mNextThinkTime = 0.0f;
    EXPECT_TRUE(m_pHandler->TryPower(&handle, &control));
    EXPECT_EQ(control.m_uPressed, Bit(7) | Bit(5));
    EXPECT_EQ(control.m_uHeld, Bit(7) | Bit(5));
    EXPECT_FLOAT_EQ(m_pBrain->mPowerReadyTime[1], 14.0f);
    EXPECT_FLOAT_EQ(m_queries.m_fLockUntil, 11.0f);
    // Cooling down: nothing to press, and it says so.
    m_game.m_fTime = 11.0f;
    m_pBrain->mNextThinkTime = 0.0f;
    control = SActorControl();
    EXPECT_FALSE(m_pHandler->TryPower(&handle, &control));
    EXPECT_EQ(control.m_uPressed, 0u);

    // The gun handler arms its repeats from the reported press and carries them out.
    CAIEnemyGunAttackHandler gun;
    gun.SetBrain(m_pBrain);
    m_pBrain->mPowerReadyTime[1] = 0.0f;
    m_pBrain->mNextThinkTime = 0.0f;
    SeedForDraw(0.5f, 0.74f); // two repeats
    control = SActorControl();
    EXPECT_TRUE(gun.Think(&handle, &control));
    ASSERT_EQ(gun.GetPowerRepeats(), 2);
    m_queries.m_current.m_uId = 1;
    m_queries.m_current.m_fChainTime = 0.5f;
    m_queries.Chain(6);
    m_queries.m_fAnimTime = 0.4f;
    control = SActorControl();
    EXPECT_TRUE(gun.Think(&handle, &control));
    EXPECT_EQ(control.m_uPressed, 0u) << "not before the chain time";
    m_queries.m_fAnimTime = 0.6f;
    for (int32_t left : {1, 0})
    {
        control = SActorControl();
        EXPECT_TRUE(gun.Think(&handle, &control));
        EXPECT_EQ(control.m_uPressed, Bit(7) | Bit(5));
        EXPECT_EQ(gun.GetPowerRepeats(), left);
    }
    EXPECT_FLOAT_EQ(m_pBrain->mPowerReadyTime[1], m_pBrain->mTimeNow + 4.0f);
}

TEST_F(AttackHandlersTest, SpreadAttackersKeepsNearOrLightlyAttackedTargets)
{
    CActor* other = PlayerHero(1, {100.0f, 300.0f, 0.0f});
    BrainOf(other)->mOnScreen = 1;
    BrainOf(m_pHero)->mOnScreen = 1;
    CActorAIDecision* victim = BrainOf(m_pHero);
    CActor* a = Spawn("walker", "walker_a", {0.0f, 0.0f, 0.0f});
    CActor* b = Spawn("walker", "walker_b", {0.0f, 10.0f, 0.0f});
    auto attackers = [&](int n)
    {
        for (auto& slot : victim->mAttackers)
            slot = {0, 0.0f};
        CActor* list[3] = {m_pActor, a, b};
        for (int i = 0; i < n; ++i)
            victim->mAttackers[i] = {list[i]->GetHandle(), 20.0f};
    };
    // Nearer than 100: kept whatever its attackers.
    PlaceHero(90.0f);
    attackers(3);
    EXPECT_TRUE(m_pHandler->SpreadAttackers(m_pActor, m_pHero));
    EXPECT_EQ(m_pBrain->mTarget, m_pHero->GetHandle());
    // Far, with one attacker: kept.
    PlaceHero(250.0f);
    attackers(1);
    m_pHandler->SpreadAttackers(m_pActor, m_pHero);
    EXPECT_EQ(m_pBrain->mTarget, m_pHero->GetHandle());
    // Far, with three: the free hero takes over.
    attackers(3);
    m_pHandler->SpreadAttackers(m_pActor, m_pHero);
    EXPECT_EQ(m_pBrain->mTarget, other->GetHandle());
    EXPECT_FLOAT_EQ(m_pBrain->mRetargetTime, 15.0f);
}

TEST_F(AttackHandlersTest, HeroesSpendEnergyFromHalfTheirMaximum)
{
    m_pHero->SetMaxEnergy(100.0f);
    m_pHero->SetEnergy(49.0f);
    EXPECT_FALSE(m_pHandler->CanSpendEnergy(m_pHero));
    m_pHero->SetEnergy(50.0f);
    EXPECT_TRUE(m_pHandler->CanSpendEnergy(m_pHero));
    m_pActor->SetMaxEnergy(100.0f);
    m_pActor->SetEnergy(0.0f);
    EXPECT_TRUE(m_pHandler->CanSpendEnergy(m_pActor)) << "enemies always may";
}

TEST_F(AttackHandlersTest, WaitingHoldingBackAndTheTimedGuard)
{
    // Waiting for a turn clears holding back; giving it up holds back for 5 s more.
    m_pHandler->SetWaiting(true);
    EXPECT_TRUE(m_pHandler->IsWaiting());
    EXPECT_FALSE(m_pHandler->ShouldHoldBack(0.0f, nullptr));
    EXPECT_FLOAT_EQ(m_pBrain->mWaitStartTime, 10.0f);
    m_pHandler->SetWaiting(false);
    EXPECT_FALSE(m_pHandler->IsWaiting());
    EXPECT_TRUE(m_pHandler->ShouldHoldBack(0.0f, nullptr));
    EXPECT_FLOAT_EQ(m_pBrain->mWaitEndTime, 15.0f);
    // A melee handler that holds back engages from 120.
    float out = 0.0f;
    EXPECT_TRUE(m_pHandler->GetEngageDistance(out, 200.0f, nullptr));
    EXPECT_FLOAT_EQ(out, 120.0f);
    m_pHandler->SetHoldBack(false);
    EXPECT_FALSE(m_pHandler->GetEngageDistance(out, 200.0f, nullptr));
    EXPECT_FLOAT_EQ(out, std::fmin(m_pBrain->mAttackRange, 250.0f));

    // The timed guard fires on the first think after its time on which the node can chain
    // a guard, and then it is disarmed.
    m_pHandler->SetGuardTime(10.5f);
    SActorControl control;
    EXPECT_FALSE(m_pHandler->TryTimedGuard(&control));
    m_game.m_fTime = 11.0f;
    EXPECT_FALSE(m_pHandler->TryTimedGuard(&control)) << "nothing chains a guard";
    m_queries.Chain(3);
    m_queries.m_bBusy = true;
    EXPECT_FALSE(m_pHandler->TryTimedGuard(&control)) << "a busy node takes no guard";
    m_queries.m_bBusy = false;
    GetAi().ToggleAttackOption();
    EXPECT_FALSE(m_pHandler->TryTimedGuard(&control)) << "the guard-disable toggle";
    GetAi().ToggleAttackOption();
    EXPECT_TRUE(m_pHandler->TryTimedGuard(&control));
    EXPECT_EQ(control.m_uPressed, Bit(8));
    EXPECT_FLOAT_EQ(m_pHandler->GetGuardTime(), 0.0f);
    EXPECT_FALSE(m_pHandler->TryTimedGuard(&control));
    // In a think the guard costs a 0.2 s wait and gives the think back.
    m_pHandler->SetGuardTime(10.9f);
    PlaceHero(50.0f);
    EXPECT_FALSE(Think());
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, m_pBrain->mTimeNow + 0.2f);
    EXPECT_TRUE(m_pBrain->mFlagsD & 1u);

    // Leaving cover drops the keep-away bit, the cover point and the cover state.
    m_pBrain->mAggressionFlags |= 1u;
    m_pBrain->mCoverPoint = 3;
    m_pBrain->mCoverState = 2;
    m_pHandler->LeaveCover();
    EXPECT_FALSE(m_pBrain->mAggressionFlags & 1u);
    EXPECT_EQ(m_pBrain->mCoverPoint, -1);
    EXPECT_EQ(m_pBrain->mCoverState, 0u);
}
