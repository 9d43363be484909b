// The ranged and special attack handlers: the shooters' and the artillery's firing bands
// and gates (artillery run by the AI holds fire while its path leads through a door), the
// robot enemy's turning and its pause, the hit-and-run attackers' shared smash timer and
// their flight, the teleporter's destinations, the shade wings and the hero side's armed
// power shot.
#include <gtest/gtest.h>

#include "actors/ActorControl.h"
#include "ai/AiTestSupport.h"
#include "ai/CoverPoints.h"
#include "ai/FakeActorQueries.h"
#include "collision/Path.h"
#include "collision/PathGrid.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"
#include "entities/kinds/WaypointEnt.h"

namespace
{
constexpr uint32_t Bit(int action)
{
    return 1u << action;
}

class RangedHandlersTest : public WalkerBrainFixture
{
  protected:
    void SetUp() override
    {
        WalkerBrainFixture::SetUp();
        m_pHero = PlayerHero(0, {150.0f, 100.0f, 0.0f});
        ASSERT_NE(m_pHero, nullptr);
        m_pBrain->mTarget = m_pHero->GetHandle();
        m_pBrain->mWaitUntil = 0.0f;
    }
    void PlaceHero(float dx, float dy = 0.0f) { m_pHero->TeleportTo({100.0f + dx, 100.0f + dy, 0.0f}, {0, 0, 0}); }
    bool Think(IAIAttackHandler& handler, CActor* actor = nullptr)
    {
        m_control = SActorControl();
        uint32_t handle = (actor ? actor : m_pActor)->GetHandle();
        return handler.Think(&handle, &m_control);
    }
    bool Gate(IAIAttackHandler& handler)
    {
        m_control = SActorControl();
        uint32_t handle = m_pActor->GetHandle();
        return handler.TryPowerWhenDue(&handle, &m_control);
    }
    void SetTime(float t)
    {
        m_game.m_fTime = t;
        m_pBrain->mTimeNow = t;
    }
    CActor* m_pHero = nullptr;
};
} // namespace

TEST_F(RangedHandlersTest, FiringBandsOfShootersAndArtillery)
{
    const struct
    {
        float m_fDistance, m_fRange;
        bool m_bFlying, m_bFires;
    } shooters[] = {
        {59.9f, 300.0f, false, false}, {60.0f, 300.0f, false, true},  {220.0f, 300.0f, false, true},
        {220.1f, 300.0f, false, false}, {60.0f, 139.0f, false, false}, {100.0f, 139.0f, false, false},
        {100.0f, 139.0f, true, true},   {139.0f, 139.0f, true, true},  {139.1f, 139.0f, true, false},
        {59.0f, 139.0f, true, false},
    };
    for (const auto& c : shooters)
    {
        SCOPED_TRACE(testing::Message() << "shooter at " << c.m_fDistance << " range " << c.m_fRange);
        EXPECT_EQ(CAIEnemyRangedAttackHandler::InFiringBand(c.m_fDistance, c.m_fRange, c.m_bFlying), c.m_bFires);
    }
    const struct
    {
        float m_fDistance, m_fRange;
        bool m_bHero, m_bMelee, m_bFires;
    } artillery[] = {
        {400.0f, 500.0f, false, false, true},   {400.01f, 500.0f, false, false, false},
        {59.9f, 500.0f, false, false, false},   {300.0f, 250.0f, false, false, false},
        {100.0f, 500.0f, true, true, false},    {100.0f, 500.0f, true, false, true},
        {100.0f, 500.0f, false, true, true},    {110.0f, 500.0f, true, true, true},
    };
    for (const auto& c : artillery)
    {
        SCOPED_TRACE(testing::Message() << "artillery at " << c.m_fDistance << " hero " << c.m_bHero);
        EXPECT_EQ(CAIArtilleryAttackHandler::InFiringBand(c.m_fDistance, c.m_fRange, c.m_bHero, c.m_bMelee),
                  c.m_bFires);
    }
}

TEST_F(RangedHandlersTest, ShooterGateNeedsAKnownClearLine)
{
    CAIEnemyRangedAttackHandler handler;
    handler.SetBrain(m_pBrain);
    m_pBrain->mAttackRange = 800.0f;
    // Inside the band while the shared line test is refused (two ran this game time
    // already): an unknown line does not fire.
    PlaceHero(200.0f);
    AITraceBudget = SAITraceBudget{};
    AITraceBudget.m_fTime = m_pBrain->mTimeNow;
    AITraceBudget.m_iTraces = 2;
    EXPECT_FALSE(Gate(handler));
    EXPECT_NE(m_pBrain->mState, 5u);
    AITraceBudget = SAITraceBudget{};
    // Beyond the line test's reach the line counts as clear: the brain attacks.
    PlaceHero(700.0f);
    EXPECT_TRUE(Gate(handler));
    EXPECT_EQ(m_pBrain->mState, 5u);
    // Past the band (800 - 80) it does not.
    m_pBrain->SetState(1);
    PlaceHero(730.0f);
    EXPECT_FALSE(Gate(handler));
    // Before the attack lock runs out nothing fires.
    PlaceHero(700.0f);
    m_pBrain->mAttackLockUntil = 11.0f;
    EXPECT_FALSE(Gate(handler));
}

TEST_F(RangedHandlersTest, WardrixTurnsInPlaceUnlessAdvancedAndPausesAfterCloseThink)
{
    Record("advance_bot");
    Define("advanced", "advance_bot", "enemy");
    CActor* advanced = Spawn("advanced", "adv_1", {100.0f, 100.0f, 0.0f});
    ASSERT_NE(advanced, nullptr);
    CActorAIDecision* advancedBrain = BrainOf(advanced);
    ASSERT_NE(advancedBrain, nullptr);
    advancedBrain->mTarget = m_pHero->GetHandle();
    advancedBrain->mWaitUntil = 0.0f;

    CAIWardrixAttackHandler plain, model;
    plain.SetBrain(m_pBrain);
    model.SetBrain(advancedBrain);
    EXPECT_EQ(plain.TurnsInPlace(), 1);
    EXPECT_EQ(model.TurnsInPlace(), 0);
    // The hero stands to the left, square to the actors' facing.
    PlaceHero(0.0f, 200.0f);
    EXPECT_TRUE(Think(plain));
    EXPECT_TRUE(m_control.m_uHeld & (Bit(27) | Bit(28)));
    Think(model, advanced);
    EXPECT_FALSE(m_control.m_uHeld & (Bit(27) | Bit(28)));
    EXPECT_FALSE(m_control.m_uPressed & (Bit(27) | Bit(28)));

    // Close and in front: a melee press, then a real pause of 0.5 s from now.
    PlaceHero(50.0f);
    m_pBrain->mWaitUntil = 0.0f;
    EXPECT_TRUE(Think(plain));
    EXPECT_TRUE(m_control.m_uPressed & (Bit(4) | Bit(5)));
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 10.5f);
    // Within the pause the next think presses nothing.
    SetTime(10.2f);
    EXPECT_TRUE(Think(plain));
    EXPECT_EQ(m_control.m_uPressed, 0u);
}

TEST_F(RangedHandlersTest, HitAndRunAttackersShareTheSmashTimerAndFleeOnALandedHit)
{
    CActor* second = Spawn("walker", "walker_2", {100.0f, 140.0f, 0.0f});
    ASSERT_NE(second, nullptr);
    CActorAIDecision* secondBrain = BrainOf(second);
    ASSERT_NE(secondBrain, nullptr);
    secondBrain->mTarget = m_pHero->GetHandle();
    m_queries.Chain(6);
    CAIHitAndRunAttackHandler first, other;
    first.SetBrain(m_pBrain);
    other.SetBrain(secondBrain);
    const uint32_t smash = Bit(7) | Bit(5);

    EXPECT_TRUE(Think(first));
    EXPECT_EQ(m_control.m_uPressed & smash, smash);
    EXPECT_FLOAT_EQ(gHitAndRunNextSmash, 11.0f);
    // The other's own timer has run out, yet it waits for the shared second.
    SetTime(10.5f);
    Think(other, second);
    EXPECT_EQ(m_control.m_uPressed & smash, 0u);
    SetTime(11.01f);
    Think(other, second);
    EXPECT_EQ(m_control.m_uPressed & smash, smash);
    // The first keeps its own 3 s.
    SetTime(12.5f);
    Think(first);
    EXPECT_EQ(m_control.m_uPressed & smash, 0u);
    // A zone start clears the shared timers.
    GetAi().ResetForZone();
    EXPECT_EQ(gHitAndRunNextSmash, 0.0f);
    EXPECT_EQ(gShadeWingNextShot, 0.0f);

    // A hit on its target sends the attacker away and keeps the target for later.
    const uint32_t hero = m_pHero->GetHandle();
    first.OnHitLanded(second); // not its target: nothing
    EXPECT_FALSE(first.IsFleeing());
    first.OnHitLanded(m_pHero);
    EXPECT_TRUE(first.IsFleeing());
    EXPECT_EQ(m_pBrain->mTarget, 0u);
    EXPECT_EQ(m_pBrain->mCommandTarget, hero);
    EXPECT_FLOAT_EQ(m_pBrain->mRetreatUntil, 12.5f + m_pBrain->mRunTime);
}

TEST_F(RangedHandlersTest, TeleporterClosesInFromAfarAndBacksOffWhenNear)
{
    m_queries.Chain(6);
    const struct
    {
        float m_fDistance;
        float m_fDestX;
        uint8_t m_uFlag;
    } cases[] = {
        {79.0f, 100.0f - 180.0f, 2u},
        {80.0f, 180.0f - 20.0f, 1u},
        {300.0f, 400.0f - 20.0f, 1u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fDistance);
        CAITeleporterAttackHandler handler;
        handler.SetBrain(m_pBrain);
        PlaceHero(c.m_fDistance);
        Think(handler);
        EXPECT_EQ(m_control.m_uPressed & (Bit(7) | Bit(8)), Bit(7) | Bit(8));
        EXPECT_NEAR(handler.GetTeleportDestination().x, c.m_fDestX, 1e-3f);
        EXPECT_NEAR(handler.GetTeleportDestination().y, 100.0f, 1e-3f);
        EXPECT_EQ(handler.GetTeleportFlags(), c.m_uFlag);
        // The next teleport is 5 to 9 s over the rate 3 away.
        EXPECT_GE(handler.GetNextTeleportTime(), 10.0f + 5.0f / 3.0f - 1e-4f);
        EXPECT_LE(handler.GetNextTeleportTime(), 10.0f + 3.0f + 1e-4f);
    }
}

TEST_F(RangedHandlersTest, ShadeWingsShootApartAndShooterOnlyOnesWaitCloseUp)
{
    m_queries.Chain(5);
    CActor* second = Spawn("walker", "walker_2", {100.0f, 140.0f, 0.0f});
    ASSERT_NE(second, nullptr);
    BrainOf(second)->mTarget = m_pHero->GetHandle();
    CAIShadesWingAttackHandler first, other;
    first.SetBrain(m_pBrain);
    other.SetBrain(BrainOf(second));
    first.SetShooterOnly(true);
    const uint32_t shot = Bit(7) | Bit(4);

    PlaceHero(50.0f);
    EXPECT_FALSE(Think(first));
    EXPECT_EQ(m_control.m_uPressed, 0u);
    EXPECT_EQ(m_control.m_uHeld, 0u);

    PlaceHero(200.0f);
    EXPECT_TRUE(Think(first));
    EXPECT_EQ(m_control.m_uPressed & shot, shot);
    Think(other, second);
    EXPECT_EQ(m_control.m_uPressed & shot, 0u);
    SetTime(11.1f);
    Think(other, second);
    EXPECT_EQ(m_control.m_uPressed & shot, shot);
}

TEST_F(RangedHandlersTest, PendingPowerShotByChance)
{
    CAIRangedAttackHandler handler;
    handler.SetBrain(m_pBrain);
    EXPECT_FALSE(handler.TryPendingPowerShot(&m_control));
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        SeedRandom(seed * 7919u, true);
        m_pBrain->mSpecialMove = 0;
        handler.ArmPowerShot(1.0f);
        EXPECT_TRUE(handler.TryPendingPowerShot(&m_control));
        EXPECT_EQ(m_pBrain->mSpecialMove, 4);
        EXPECT_FALSE(handler.IsPowerShotArmed());
        EXPECT_EQ(handler.GetPowerShotChance(), 0.0f);
    }
    // Without a target the armed shot is dropped.
    m_pBrain->mTarget = 0;
    m_pBrain->mSpecialMove = 0;
    handler.ArmPowerShot(1.0f);
    EXPECT_FALSE(handler.TryPendingPowerShot(&m_control));
    EXPECT_EQ(m_pBrain->mSpecialMove, 0);
    EXPECT_FALSE(handler.IsPowerShotArmed());
}

// A brain at a cover waypoint of kind 2 (its preferred action key 3) leaves its powers be:
// the power use, which otherwise sets the next think time, is not tried there.
TEST_F(RangedHandlersTest, ACoverWaypointOfKindTwoSkipsThePowerUse)
{
    IEntityDefinitions* defs = GetEntityDefinitions();
    defs->AddCharacterDef("wp_kind2", "waypointent", "", 12, "none", true, nullptr);
    ASSERT_TRUE(defs->SetValue("wp_kind2", "prefferedaction", "3"));
    ASSERT_NE(SpawnEntity("wp_kind2", "wp_cover01", {100.0f, 100.0f, 0.0f}, {0, 0, 0}, -1), nullptr);
    CActorAIDecision::BuildCoverPoints();
    ASSERT_EQ(AICoverPoints.m_iCount, 1);
    ASSERT_EQ(CActorAIDecision::GetCoverWaypoint(0)->GetPreferredAction(), 2);
    CAIRangedAttackHandler handler;
    handler.SetBrain(m_pBrain);
    SetTime(20.0f);
    PlaceHero(60.0f);
    for (int32_t held : {0, -1})
    {
        SCOPED_TRACE(held);
        m_pBrain->mCoverPoint = held;
        m_pBrain->mNextThinkTime = 0.0f;
        m_pBrain->mSpecialMove = 0;
        Think(handler);
        EXPECT_FLOAT_EQ(m_pBrain->mNextThinkTime, held == 0 ? 0.0f : 20.3f);
    }
}

TEST_F(RangedHandlersTest, ArtilleryRunByTheAiHoldsFireWhileItsPathLeadsThroughADoor)
{
    CAIArtilleryAttackHandler handler;
    handler.SetBrain(m_pBrain);
    m_pBrain->mAttackRange = 500.0f;
    m_pBrain->mPowerKind[0] = 2; // reaches 100 to 500
    m_pBrain->mPowerFlags[0] = 1;
    m_pActor->SetMaxEnergy(100.0f);
    m_pActor->SetEnergy(100.0f);
    m_pActor->TeleportTo(At(1, 3), {0, 0, 0});
    m_pHero->TeleportTo(At(7, 3), {0, 0, 0});
    ASSERT_TRUE(m_pActor->IsAiControlled());
    ASSERT_TRUE(Gate(handler)) << "no path: it fires";
    m_pBrain->SetState(1);

    // A wall of doors across column 4 stands between the actor and the hero.
    m_nav.m_blockers["door"] = INavWorld::kBlockerDoor;
    for (int y = 0; y < 8; ++y)
        ASSERT_NE(MakeProbe("door", At(4, y)), nullptr);
    m_nav.m_actors.push_back({m_pActor->GetHandle(), m_pActor->GetOrigin(), {0, 0, 0}, m_pActor->GetTeam(), true, false});
    m_pActor->MoveTo(At(6, 3), handle_str<3>(), 900.0f);
    CPath* path = m_pActor->GetPathFollower();
    ASSERT_NE(path, nullptr);
    int32_t status = kPathSearching;
    for (int i = 0; i < 20 && status == kPathSearching; ++i)
        status = path->Step(At(6, 3), 900.0f, 64, 1);
    ASSERT_EQ(status, kPathFound);
    ASSERT_NE(path->FindMoveCodeAhead(kMoveDoor, kMoveCramped, 5), 0);
    EXPECT_FALSE(Gate(handler));
    EXPECT_NE(m_pBrain->mState, 5u);
    // Driven by its player, the same actor fires.
    m_pActor->SetAiControlled(false);
    EXPECT_TRUE(Gate(handler));
    EXPECT_EQ(m_pBrain->mState, 5u);
}

// Backing away, the ranged fighter only runs its waiting check: a wait that is over ends
// and the fighter holds back; a wait still running is kept; nothing is pressed either way.
TEST_F(RangedHandlersTest, BackingAwayTheRangedFighterOnlyEndsAWaitThatIsOver)
{
    CAIRangedAttackHandler handler;
    handler.SetBrain(m_pBrain);
    m_pBrain->mAttackRange = 400.0f;
    m_pBrain->mPostureDir = 2;
    m_pBrain->mNextThinkTime = 99.0f;
    SetTime(20.0f);
    PlaceHero(200.0f);
    handler.SetWaiting(true);
    m_pBrain->mWaitUntil = 25.0f;
    EXPECT_TRUE(Think(handler));
    EXPECT_TRUE(handler.IsWaiting()) << "the wait runs on";
    EXPECT_EQ(m_control.m_uPressed, 0u);
    m_pBrain->mWaitUntil = 19.0f;
    EXPECT_TRUE(Think(handler));
    EXPECT_FALSE(handler.IsWaiting());
    EXPECT_TRUE(handler.GetFlags() & 2u) << "holding back";
    EXPECT_FLOAT_EQ(m_pBrain->mWaitEndTime, 25.0f);
    EXPECT_EQ(m_control.m_uPressed, 0u);
}
