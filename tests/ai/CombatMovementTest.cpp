// Combat movement: positioning around the target, the weighted direction pick, moves to a
// point, the throwable search, the navigation jump speeds and the line of fire.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/CoverPoints.h"
#include "collision/PathGrid.h"
#include "entities/EntityDefinitions.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/map/Map.h"

namespace
{
class CombatMovementTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        m_pActor = Spawn("walker", "walker_1", At(3, 3));
        ASSERT_NE(m_pActor, nullptr);
        m_pBrain = BrainOf(m_pActor);
        ASSERT_NE(m_pBrain, nullptr);
        m_game.m_fTime = 20.0f;
        m_pBrain->mTimeNow = 20.0f;
    }
    void TearDown() override
    {
        const float gravity[3] = {0.0f, 0.0f, CMap::kGravity};
        GetMap().SetGravity(gravity);
        AiFixture::TearDown();
    }
    CActor* m_pActor = nullptr;
    CActorAIDecision* m_pBrain = nullptr;
};
} // namespace

TEST_F(CombatMovementTest, AFarMeleeEnemyGoesIdleAndWaits)
{
    CActor* hero = Spawn("hero", "hero_1", {At(3, 3).x + 200.0f, At(3, 3).y, 0.0f});
    ASSERT_FALSE(m_pBrain->IsLongRanged());
    m_pBrain->mTarget = hero->GetHandle();
    m_pBrain->SetState(5);
    SVec3 direction = {0, 0, 0};
    bool attack = true;
    SActorControl control;
    EXPECT_FALSE(m_pBrain->CombatPosition(direction, &control, attack));
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_GE(m_pBrain->mWaitUntil, 20.3f);
    EXPECT_LT(m_pBrain->mWaitUntil, 20.5f);
    EXPECT_GE(m_pBrain->mPostureTime, 20.3f);
    EXPECT_LT(m_pBrain->mPostureTime, 21.0f);
}

TEST_F(CombatMovementTest, OrbitSideIsTheOnlyDirectionExamined)
{
    CActor* hero = Spawn("hero", "hero_1", At(5, 3));
    ASSERT_NE(hero, nullptr);
    for (int32_t side : {-1, 1})
    {
        SCOPED_TRACE(side);
        m_pBrain->mTarget = hero->GetHandle();
        m_pBrain->mPostureSet = 0;
        m_pBrain->mPostureDir = -1;
        m_pBrain->bOrbitSet = 1;
        m_pBrain->mOrbitDir = side;
        SVec3 direction = {0, 0, 0};
        bool attack = true;
        SActorControl control;
        ASSERT_TRUE(m_pBrain->CombatPosition(direction, &control, attack));
        EXPECT_EQ(m_pBrain->mPostureDir, side < 0 ? 1 : 3);
        EXPECT_EQ(m_pBrain->bOrbitSet, 0);
        EXPECT_EQ(m_pBrain->mPostureSet, 1);
        // Turned 95 or 265 degrees from the line to the target (+x).
        EXPECT_NEAR(direction.x, std::cos(95.0f * kPi / 180.0f), 1e-4f);
        EXPECT_NEAR(direction.y, side < 0 ? std::sin(95.0f * kPi / 180.0f) : std::sin(265.0f * kPi / 180.0f), 1e-4f);
        EXPECT_FLOAT_EQ(control.m_fStick, 1.0f);
    }
    // A choice in force is kept: the target lock is held and no new direction is made.
    SVec3 direction = {0, 0, 0};
    bool attack = true;
    SActorControl control;
    m_pBrain->mPostureTime = 25.0f;
    EXPECT_FALSE(m_pBrain->CombatPosition(direction, &control, attack));
    EXPECT_EQ(control.m_uHeld, 1u << 11);
}

TEST_F(CombatMovementTest, WeightedDirectionPick)
{
    const int32_t scores[4] = {1, 2, 0, 0};
    EXPECT_EQ(CActorAIDecision::PickWeightedDirection(scores, 1), 0);
    EXPECT_EQ(CActorAIDecision::PickWeightedDirection(scores, 2), 1);
    EXPECT_EQ(CActorAIDecision::PickWeightedDirection(scores, 3), 1);
    const int32_t gap[4] = {0, 3, 0, 9};
    EXPECT_EQ(CActorAIDecision::PickWeightedDirection(gap, 1), 1);
    EXPECT_EQ(CActorAIDecision::PickWeightedDirection(gap, 4), 3);
}

TEST_F(CombatMovementTest, MoveToPointNeedsDistanceAndAFreeState)
{
    const SVec3 at = m_pActor->GetOrigin();
    m_pBrain->mMoveGoal = {1, 2, 3};
    EXPECT_FALSE(m_pBrain->MoveToPoint({at.x + 39.0f, at.y, at.z}));
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mMoveGoal.x, 1.0f);
    EXPECT_TRUE(m_pBrain->MoveToPoint({at.x + 41.0f, at.y, at.z}));
    EXPECT_EQ(m_pBrain->mState, 6u);
    EXPECT_FLOAT_EQ(m_pBrain->mMoveGoal.x, at.x + 41.0f);
    EXPECT_FALSE(m_pBrain->MoveToPoint({at.x + 100.0f, at.y, at.z}));
    // Through the AI system's entry point.
    m_pBrain->SetState(1);
    EXPECT_TRUE(GetAi().MoveBrainToPoint(m_pActor->GetBrain(), {at.x, at.y + 100.0f, at.z}));
    EXPECT_EQ(m_pBrain->mState, 6u);
}

TEST_F(CombatMovementTest, ThrowableSearch)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    for (const char* heaviness : {"0", "1", "3"})
    {
        const std::string def = std::string("prop") + heaviness;
        defs->AddCharacterDef(def.c_str(), "physent", "", 12, "none", true, nullptr);
        ASSERT_TRUE(defs->SetValue(def.c_str(), "heaviness", heaviness));
    }
    const SVec3 at = m_pActor->GetOrigin();
    uint32_t found = 0;
    // Weightless and too high objects are never taken.
    SpawnEntity("prop0", "feather", {at.x + 20.0f, at.y, at.z}, {0, 0, 0}, -1);
    SpawnEntity("prop3", "shelf", {at.x + 30.0f, at.y, at.z + 54.1f}, {0, 0, 0}, -1);
    EXPECT_FALSE(m_pBrain->FindThrowable(found));
    EXPECT_EQ(found, 0u);
    // The heavier of two near objects wins over a nearer light one.
    CEntity* light = SpawnEntity("prop1", "stool", {at.x + 20.0f, at.y, at.z}, {0, 0, 0}, -1);
    CEntity* heavy = SpawnEntity("prop3", "anvil", {at.x + 60.0f, at.y, at.z + 54.0f}, {0, 0, 0}, -1);
    ASSERT_TRUE(light && heavy);
    EXPECT_TRUE(m_pBrain->FindThrowable(found));
    EXPECT_EQ(found, heavy->GetHandle());
}

TEST_F(CombatMovementTest, NavigationJumpSpeeds)
{
    const SVec3 at = m_pActor->GetOrigin();
    const struct
    {
        const char* m_pszName;
        SVec3 m_vOffset;
        float m_fMaximum;
        float m_fSpeed;
        uint32_t m_uState;
        bool m_bMayMove;
    } cases[] = {
        {"level, 100 on", {100.0f, 0.0f, 0.0f}, 2000.0f, 300.0f, 20, false},
        {"50 lower, 100 away", {std::sqrt(100.0f * 100.0f - 50.0f * 50.0f), 0.0f, -50.0f}, 2000.0f, 170.0f, 20, false},
        {"36 higher", {50.0f, 0.0f, 36.0f}, 2000.0f, std::sqrt(2.0f * 60.0f * 1300.0f), 20, true},
        {"too far for the cap", {800.0f, 0.0f, 0.0f}, 2000.0f, 2000.0f, 1, true},
        {"capped below 2000", {800.0f, 0.0f, 0.0f}, 1000.0f, 1000.0f, 20, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_pBrain->SetState(8);
        m_pBrain->mRangeB = 0.0f;
        const SVec3 q = {at.x + c.m_vOffset.x, at.y + c.m_vOffset.y, at.z + c.m_vOffset.z};
        EXPECT_TRUE(m_pBrain->StartNavJumpToward(q, 4, c.m_fMaximum));
        EXPECT_NEAR(m_pBrain->mRangeB, c.m_fSpeed, 0.01f);
        EXPECT_EQ(m_pBrain->mState, c.m_uState);
        EXPECT_EQ((m_pBrain->mAllowFlags & 1) != 0, c.m_bMayMove);
        EXPECT_NEAR(m_pBrain->mNavJumpDir.x, 1.0f, 1e-5f);
    }
    // Other link codes and a jump under way change nothing.
    m_pBrain->SetState(8);
    m_pBrain->mRangeB = 5.0f;
    EXPECT_TRUE(m_pBrain->StartNavJumpToward({at.x + 100.0f, at.y, at.z}, 5, 2000.0f));
    EXPECT_EQ(m_pBrain->mState, 8u);
    EXPECT_FLOAT_EQ(m_pBrain->mRangeB, 5.0f);

    // Under a gravity that pulls upward no launch reaches a higher point: no jump, as for
    // one too fast.
    const float upward[3] = {0.0f, 0.0f, 1300.0f};
    GetMap().SetGravity(upward);
    m_pBrain->mAllowFlags = uint8_t(m_pBrain->mAllowFlags & ~1u);
    EXPECT_TRUE(m_pBrain->StartNavJumpToward({at.x + 50.0f, at.y, at.z + 36.0f}, 4, 2000.0f));
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mRangeB, 2000.0f);
    EXPECT_NE(m_pBrain->mAllowFlags & 1, 0);
}

TEST_F(CombatMovementTest, JumpOverChecksTheWayAtTheJumpHeight)
{
    const SVec3 at = m_pActor->GetOrigin();
    m_pBrain->SetState(8);
    SActorControl control;
    // Near the goal and level with it: nothing to jump over.
    m_pBrain->mMoveGoal = {at.x + 100.0f, at.y, at.z};
    EXPECT_EQ(m_pBrain->CheckJumpOver(&control), 0);
    EXPECT_FLOAT_EQ(m_pBrain->mLastGroundHeight, at.z - 1.0f);
    // A clear way to a far goal: a brain that can fly takes off.
    m_pBrain->mMoveGoal = {at.x + 240.0f, at.y, at.z};
    m_pBrain->mFlagsD |= 1u << 2;
    EXPECT_EQ(m_pBrain->CheckJumpOver(&control), 1);
    EXPECT_NE(control.m_uPressed & (1u << 6), 0u);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 20.25f);
    EXPECT_FLOAT_EQ(m_pBrain->mJumpTargetHeight, at.z + 48.0f);
    EXPECT_NE(m_pBrain->mFlagsD & (1u << 4), 0u);
    // One that cannot fly only learns that the way is clear.
    control = SActorControl();
    m_pBrain->mFlagsD = uint8_t(m_pBrain->mFlagsD & ~(1u << 2));
    m_pBrain->mWaitUntil = 0.0f;
    EXPECT_EQ(m_pBrain->CheckJumpOver(&control), 1);
    EXPECT_EQ(control.m_uPressed, 0u);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 0.0f);
    // Something in the way at that height (the actor's top, 72 above it, and 18 more).
    GetEntityDefinitions()->AddCharacterDef("beam", "physent", "", 12, "none", true, nullptr);
    CPhysicalEntity* beam =
        AsPhysicalEntity(SpawnEntity("beam", "beam", {at.x + 120.0f, at.y, at.z + 84.0f}, {0, 0, 0}, -1));
    ASSERT_NE(beam, nullptr);
    beam->SetBounds({-16.0f, -16.0f, 0.0f}, {16.0f, 16.0f, 24.0f});
    GetWorld()->Regrid(beam->GetHandle());
    EXPECT_EQ(m_pBrain->CheckJumpOver(&control), 0);
    // The path set-ups head for the target, and need one.
    m_pBrain->SetState(2);
    m_pBrain->mTarget = 0;
    EXPECT_EQ(m_pBrain->CheckJumpOver(&control), 0);
}

TEST_F(CombatMovementTest, PowerButtonsAndSwitches)
{
    m_pBrain->mPowerFlags[0] = 4;
    m_pBrain->mPowerFlags[1] = 16;
    m_pBrain->mPowerFlags[2] = 32;
    m_pBrain->mPowerFlags[3] = 64;
    EXPECT_EQ(m_pBrain->GetPowerButton(4), 4);
    EXPECT_EQ(m_pBrain->GetPowerButton(16), 5);
    EXPECT_EQ(m_pBrain->GetPowerButton(32 | 64), 8);
    EXPECT_EQ(m_pBrain->GetPowerButton(64), 6);
    EXPECT_EQ(m_pBrain->GetPowerButton(1), 0);
    m_pBrain->SetTeamFollow(true);
    EXPECT_EQ(m_pBrain->mFlagsC & 1, 1);
    EXPECT_NE(m_pBrain->mFlagsI & (1u << 4), 0);
    m_pBrain->mCurrentThought.m_uTarget = 9;
    m_pBrain->SetEntityGoal(true);
    EXPECT_EQ(m_pBrain->mCurrentThought.m_uTarget, 0u);
    m_pBrain->SetReturningHome(false);
    EXPECT_FALSE(m_pBrain->IsBusy());
    m_pBrain->SetReturningHome(true);
    EXPECT_TRUE(m_pBrain->IsBusy());
}

// The line of fire sweeps a 15 x 15 x 15 box from the muzzle to the target's centre: a tile
// 10 off the line (beyond a thin sweep) blocks it, the target itself struck does not, and
// a refused line test is reported as blocked.
TEST_F(CombatMovementTest, TheLineOfFireSweepsAWideBoxAndPassesTheTarget)
{
    GetEntityDefinitions()->AddCharacterDef("tile", "tileent", "", 12, "none", true, nullptr);
    auto tile = [](const char* name, SVec3 at)
    {
        CPhysicalEntity* t = AsPhysicalEntity(SpawnEntity("tile", name, at, {0, 0, 0}, -1));
        if (!t) return t;
        t->SetBounds({-4.0f, -4.0f, 0.0f}, {4.0f, 4.0f, 100.0f});
        SEntityFlags flags = t->GetFlags();
        flags.Set(kFlagStopProjectile);
        t->SetFlagWords(flags);
        GetWorld()->Regrid(t->GetHandle());
        return t;
    };
    const SVec3 at = m_pActor->GetOrigin();
    m_pBrain->mMuzzleOffset = {0.0f, 0.0f, 46.0f};
    // The target: a tile 200 ahead, its centre level with the muzzle.
    CPhysicalEntity* target = tile("target", {at.x + 200.0f, at.y, at.z - 4.0f});
    ASSERT_NE(target, nullptr);
    m_pBrain->mTarget = target->GetHandle();
    bool blocked = true;
    AITraceBudget = SAITraceBudget{};
    EXPECT_TRUE(m_pBrain->HasLineOfFire(blocked)) << "the sweep strikes only the target";
    EXPECT_FALSE(blocked);
    // A tile halfway, 10 to the side of the line.
    ASSERT_NE(tile("post", {at.x + 100.0f, at.y + 10.0f, at.z}), nullptr);
    m_pBrain->mTimeNow += 1.0f;
    EXPECT_FALSE(m_pBrain->HasLineOfFire(blocked));
    EXPECT_FALSE(blocked);
    // Two line tests ran this game time already: not known, counted as blocked.
    m_pBrain->mTimeNow += 1.0f;
    AITraceBudget = SAITraceBudget{m_pBrain->mTimeNow, 2, 0, 0, 0, false};
    EXPECT_FALSE(m_pBrain->HasLineOfFire(blocked));
    EXPECT_TRUE(blocked);
}

// The flight steering: a pending step sinks (or, from below -1, rises once), a wanted
// vertical step leaves it alone, and the height is kept at the brain's target or 48 over the
// walkable ground: too high sinks, too low rises.
TEST_F(CombatMovementTest, TheHoverStepKeepsAFlyerAtItsHeight)
{
    constexpr uint32_t kSink = 1u << 8, kRise = 1u << 6;
    const SVec3 cell = At(3, 3);
    SVec3 ground;
    GetPathGrid().ClampToWalkable(ground, cell);
    ASSERT_TRUE(GetPathGrid().IsWalkable(ground));
    struct
    {
        int32_t jump;
        uint8_t flagsD;
        float targetHeight, z;
        uint32_t pressed;
        int32_t jumpAfter;
    } cases[] = {
        {1, 0, 0.0f, 48.0f, kSink, 0},          // a pending step down
        {-1, 0, 0.0f, 48.0f, kSink, 0},         // and the other one that sinks
        {-2, 0, 0.0f, 48.0f, kRise, -2},        // a rise, kept for the next think
        {0, 1u << 6, 0.0f, 200.0f, 0u, 0},      // a vertical step is wanted elsewhere
        {0, 0, 0.0f, 120.0f, kSink, 0},         // high over the ground
        {0, 0, 0.0f, 10.0f, kRise, 0},          // low over the ground
        {0, 0, 0.0f, 49.0f, 0u, 0},             // within 4 of 48
        {0, 1u << 4, 100.0f, 120.0f, kSink, 0}, // above the brain's own target height
        {0, 1u << 4, 100.0f, 60.0f, kRise, 0},  // below it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.jump << " " << int(c.flagsD) << " " << c.z);
        // Heights over the walkable ground under the flyer.
        m_pActor->TeleportTo({cell.x, cell.y, ground.z + c.z}, {0.0f, 0.0f, 0.0f});
        m_pBrain->mJumpDir = c.jump;
        m_pBrain->mFlagsD = c.flagsD;
        m_pBrain->mJumpTargetHeight = ground.z + c.targetHeight;
        SActorControl control;
        m_pBrain->HoverStep(&control);
        EXPECT_EQ(control.m_uPressed & (kSink | kRise), c.pressed);
        EXPECT_EQ(m_pBrain->mJumpDir, c.jumpAfter);
    }
}
