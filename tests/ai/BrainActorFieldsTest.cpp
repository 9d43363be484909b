// What the brain keeps on its actor beyond the actor's own state: the AI think time that
// a failed path waits on, the trail-follow bit that lets a lost companion re-join its
// leader, the keep-heading bit, flight for controllable actors, the held actors a hero
// throws, the held target that some heroes strike with a special move, the fidget of a
// reviving character, the walk goal a hero's follower tells the camera of and the
// distance at which an on-screen follower keeps up.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"
#include "ai/HeroTrail.h"
#include "ai/handlers/IdleHandlers.h"
#include "characters/StatsData.h"
#include "entities/World.h"
#include "game_camera/CameraTestSupport.h"

namespace
{
class BrainActorFieldsTest : public WalkerBrainFixture
{
  protected:
    // An AI-driven hero of the player's slot, thinking at the fixture's time.
    CActorAIDecision* Companion(int32_t slot, SVec3 at)
    {
        CActor* actor = PlayerHero(slot, at);
        if (!actor) return nullptr;
        m_slots.m_auHero[slot] = 0;
        actor->SetAiControlled(true);
        CActorAIDecision* brain = BrainOf(actor);
        if (brain) brain->mTimeNow = 10.0f;
        return brain;
    }
};
} // namespace

TEST_F(BrainActorFieldsTest, TheAiThinkTimeIsClearedByAWalkAndIsWhatAFailedPathWaitsFor)
{
    CActor* hero = PlayerHero(0, {300.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    // A chase and a walk to a goal both let the actor think at once.
    m_pActor->SetAiThinkTime(42.0f);
    m_pBrain->mTarget = hero->GetHandle();
    ASSERT_TRUE(m_pBrain->ChaseTarget());
    EXPECT_EQ(m_pActor->GetAiThinkTime(), 0.0f);
    m_pActor->SetAiThinkTime(42.0f);
    m_pBrain->mTarget = 0;
    m_pBrain->mMoveGoal = {200.0f, 200.0f, 0.0f};
    ASSERT_TRUE(m_pBrain->WalkToGoal());
    EXPECT_EQ(m_pActor->GetAiThinkTime(), 0.0f);

    // An enemy whose path failed waits for its think time.
    m_pActor->SetAiThinkTime(12.5f);
    m_pBrain->SetState(4);
    EXPECT_EQ(m_pBrain->OnPathFailed(), 0);
    EXPECT_EQ(m_pBrain->mState, 1u);
    EXPECT_FLOAT_EQ(m_pBrain->mWaitUntil, 12.5f);

    // An actor of a player's slot waits a hundredth of a second, and so does its think time:
    // a player's own hero drops a think time ahead of it first.
    CActorAIDecision* companion = Companion(1, {200.0f, 100.0f, 0.0f});
    ASSERT_NE(companion, nullptr);
    for (bool player : {false, true})
    {
        companion->mActor->SetAiControlled(!player);
        companion->mActor->SetAiThinkTime(99.0f);
        EXPECT_EQ(companion->OnPathFailed(), 0);
        EXPECT_FLOAT_EQ(companion->mWaitUntil, 10.01f);
        EXPECT_FLOAT_EQ(companion->mActor->GetAiThinkTime(), 10.01f);
    }
}

TEST_F(BrainActorFieldsTest, ALostTrailFollowerRejoinsItsLeaderAlongTheHeroTrail)
{
    // An enemy with the bit but no player slot is not sent along a trail.
    m_pActor->SetAiBit(CActor::kAiTrailFollow, true);
    EXPECT_EQ(m_pBrain->OnPathFailed(), 0);
    EXPECT_EQ(m_pBrain->mBrainParam, 0u);

    CActor* lead = PlayerHero(0, At(2, 2));
    CActorAIDecision* companion = Companion(0, At(6, 6));
    ASSERT_TRUE(lead && companion);
    m_slots.m_auHero[0] = lead->GetHandle();
    CActor* actor = companion->mActor;
    SHeroTrail& trail = GetAiSystem().GetTrail(0);
    ResetTrail(trail);
    // Without the bit a companion off screen just goes idle.
    EXPECT_EQ(companion->OnPathFailed(), 0);
    EXPECT_EQ(companion->mBrainParam, 0u);
    EXPECT_FALSE(companion->FollowPlayerTrail(false));

    actor->SetAiBit(CActor::kAiTrailFollow, true);
    // On screen it gives up; the failure still counts.
    companion->mOnScreen = 1;
    EXPECT_EQ(companion->OnPathFailed(), 0);
    EXPECT_EQ(companion->mBrainParam, 1u);
    // Off screen with an empty trail it searches and finds nothing.
    companion->mOnScreen = 0;
    EXPECT_EQ(companion->OnPathFailed(), 0);
    EXPECT_EQ(companion->mBrainParam, 2u);
    EXPECT_FLOAT_EQ(companion->mTrailTime, 18.0f);

    // With the leader's trail behind it, the companion is put on its newest point and
    // waits briefly.
    for (SVec3 at : {At(3, 3), At(3, 4)})
    {
        lead->TeleportTo(at, {0, 0, 0});
        m_game.m_fTime += 0.6f;
        SampleTrail(trail, lead);
    }
    lead->TeleportTo(At(1, 1), {0, 0, 0});
    companion->mTimeNow = m_game.m_fTime;
    EXPECT_EQ(companion->OnPathFailed(), 1);
    EXPECT_FLOAT_EQ(companion->mWaitUntil, companion->mTimeNow + 0.1f);
    EXPECT_EQ(companion->mBrainParam, 3u);
    EXPECT_NEAR(actor->GetOrigin().x, At(3, 4).x, 0.01f);
    EXPECT_NEAR(actor->GetOrigin().y, At(3, 4).y, 0.01f);
    actor->TeleportTo(At(6, 6), {0, 0, 0});
    // The count stops at 3; the unforced catch-up runs too while off screen.
    EXPECT_EQ(companion->OnPathFailed(), 1);
    EXPECT_EQ(companion->mBrainParam, 3u);
    EXPECT_TRUE(companion->FollowPlayerTrail(false));
    companion->mOnScreen = 1;
    EXPECT_FALSE(companion->FollowPlayerTrail(false));
}

TEST_F(BrainActorFieldsTest, ARestartTurnsAKeepHeadingActorToYawZero)
{
    for (bool keep : {false, true})
    {
        m_pActor->SetAngles({0.25f, 0.0f, 1.5f});
        m_pActor->SetAiBit(CActor::kAiKeepHeading, keep);
        m_pBrain->Restart();
        EXPECT_FLOAT_EQ(m_pActor->GetAngles().z, keep ? 0.0f : 1.5f);
        EXPECT_FLOAT_EQ(m_pActor->GetAngles().x, 0.25f);
    }
}

TEST_F(BrainActorFieldsTest, AControllableActorCanFlyWithoutItsFlyingBit)
{
    EXPECT_FALSE(m_pBrain->CanFlyNow());
    m_pActor->SetAiBit(CActor::kAiControllable, true);
    EXPECT_TRUE(m_pActor->IsControllable());
    EXPECT_TRUE(m_pBrain->CanFlyNow());
}

TEST_F(BrainActorFieldsTest, AHeroThrowsObjectsAndHeldActorsWithTheReleaseBit)
{
    CActorAIDecision* hero = Companion(1, {160.0f, 100.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    hero->mActor->SetHeldEntity(m_pActor->GetHandle());
    for (bool release : {false, true})
    {
        m_pActor->SetAiBit(CActor::kAiHeldRelease, release);
        SActorControl control;
        hero->IdleThink(29, &control);
        EXPECT_EQ((control.m_uPressed & 0x10u) != 0, release) << release;
    }
}

TEST_F(BrainActorFieldsTest, AReviverFidgetsByRaisingTheDeadAroundItEveryTenSeconds)
{
    SCharacterRecord* record = m_pActor->GetStatRecord();
    ASSERT_TRUE(record && record->m_pStats);
    record->m_pStats->SetResurrectClass(2);
    EXPECT_EQ(m_pActor->GetPatternStat(), 2);
    m_pBrain->mNextFidgetTime = 0.0f;
    m_pBrain->mWaitUntil = 0.0f;
    uint32_t handle = m_pActor->GetHandle();
    ASSERT_NE(m_pBrain->GetIdleHandler(), nullptr);
    m_pBrain->GetIdleHandler()->Think(&handle, &m_control, 30);
    EXPECT_FLOAT_EQ(m_pBrain->mNextFidgetTime, 20.0f);
    // A minion does not fidget, nor does a character that only runs an attack pattern.
    for (const uint32_t patternHandle : {0u, 2u})
    {
        record->m_pStats->SetResurrectClass(patternHandle ? 0 : 1);
        record->m_pStats->SetAiPattern(patternHandle);
        m_pBrain->mNextFidgetTime = 0.0f;
        m_pBrain->mWaitUntil = 0.0f;
        m_pBrain->GetIdleHandler()->Think(&handle, &m_control, 30);
        EXPECT_FLOAT_EQ(m_pBrain->mNextFidgetTime, 0.0f) << patternHandle;
    }
    record->m_pStats->SetAiPattern(0);
}

TEST_F(BrainActorFieldsTest, AFollowerWalkingAfterItsHeroTellsTheCameraOfItsGoal)
{
    CActor* lead = PlayerHero(1, At(1, 1));
    CActorAIDecision* follower = Companion(1, At(5, 5));
    ASSERT_TRUE(lead && follower);
    m_slots.m_auHero[1] = lead->GetHandle();
    CActor* actor = follower->mActor;
    follower->mFlagsC |= 1u;
    follower->mMoveGoal = At(7, 7);
    m_queries.m_bMoveDone = false;
    CStatePathToPoint state(follower);
    SActorControl control;
    state.Update(&control);
    SVec3 goal;
    float radius = 0.0f;
    ASSERT_TRUE(actor->GetCameraGoal(goal, radius));
    EXPECT_FLOAT_EQ(radius, 39.0f);
    EXPECT_FLOAT_EQ(goal.x, follower->mMoveGoal.x);
    EXPECT_FLOAT_EQ(goal.y, follower->mMoveGoal.y);
}

namespace
{
// The hero idle handler's follow routine, reached directly.
class HeroIdleProbe final : public CAIHeroIdleHandler
{
  public:
    using CAIHeroIdleHandler::FollowLeadHero;
};
} // namespace

TEST_F(BrainActorFieldsTest, SomeHeroesStrikeATargetInAnotherActorsHoldWithASpecialMove)
{
    Record("wrestler_char");
    Define("wrestler", "wrestler_char", "hero");
    Record("jailer_char");
    Define("jailer", "jailer_char", "enemy");
    CActor* lead = PlayerHero(1, {100.0f, 300.0f, 0.0f});
    CActorAIDecision* plain = Companion(2, {140.0f, 300.0f, 0.0f});
    CActor* wrestler = Spawn("wrestler", "", {160.0f, 300.0f, 0.0f});
    CActor* holder = Spawn("walker", "", {120.0f, 100.0f, 0.0f});
    ASSERT_TRUE(lead && plain && wrestler && holder);
    wrestler->SetPlayerIndex(1);
    wrestler->SetAiControlled(true);
    plain->mActor->SetPlayerIndex(1);
    m_slots.m_auHero[1] = lead->GetHandle();
    // The lead hero's target is held by another actor in its holding state.
    m_pActor->SetMaxHealth(200.0f);
    m_pActor->SetHealth(100.0f);
    lead->SetTargetHandle(m_pActor->GetHandle());
    m_pActor->SetOwner(holder->GetHandle());
    holder->SetHeldEntity(m_pActor->GetHandle());
    holder->SetHoldState(CActor::kHoldStateHolding);
    auto follow = [](CActorAIDecision* brain)
    {
        brain->mMeleeMode = 1;
        brain->mFollowDelay = 0;
        brain->ResetOrders();
        brain->mTarget = 0;
        HeroIdleProbe probe;
        probe.SetBrain(brain);
        probe.FollowLeadHero(brain->mActor);
    };
    // A hero of the named kind queues an attack with its special move.
    CActorAIDecision* grappling = BrainOf(wrestler);
    ASSERT_NE(grappling, nullptr);
    follow(grappling);
    const SAIOrderQueue::SEntry& order = grappling->mCommands.m_aEntries[grappling->mCommands.m_uRead];
    ASSERT_NE(grappling->mCommands.m_uInUse, 0u);
    EXPECT_EQ(order.m_uKind, 5u);
    EXPECT_EQ(order.m_uEntity, m_pActor->GetHandle());
    EXPECT_EQ(order.m_uValue, 4u);
    // Another finds the held target no good one.
    follow(plain);
    EXPECT_NE(plain->mTarget, m_pActor->GetHandle()) << "it follows its lead hero instead";
    // A holder of the third kind becomes the target itself.
    CActor* jailer = Spawn("jailer", "", {120.0f, 140.0f, 0.0f});
    ASSERT_NE(jailer, nullptr);
    jailer->SetMaxHealth(200.0f);
    jailer->SetHealth(100.0f);
    holder->SetHeldEntity(0u);
    m_pActor->SetOwner(jailer->GetHandle());
    jailer->SetHeldEntity(m_pActor->GetHandle());
    follow(plain);
    EXPECT_EQ(plain->mTarget, jailer->GetHandle());
    // Once free, the target is a good one for it.
    m_pActor->SetOwner(0u);
    jailer->SetHeldEntity(0u);
    follow(plain);
    EXPECT_EQ(plain->mTarget, m_pActor->GetHandle());
}

TEST_F(BrainActorFieldsTest, AnOnScreenFollowerKeepsUpBeyond90UnitsOrBeyond105OnCoarseCells)
{
    // The camera in its magnet mode lets on-screen followers move. The camera runs only
    // in a world with a world entity.
    CProbeEntity* world = MakeProbe("world");
    ASSERT_NE(world, nullptr);
    GetWorld()->SetWorldEntityHandle(world->GetHandle());
    CTestCameraServices services;
    SetCameraServices(&services);
    CZephraCamera& camera = GetCamera();
    camera.RegisterOptions();
    // Whatever the outcome, the camera leaves with its magnet and these services.
    struct SRestore
    {
        CZephraCamera& m_camera;
        ~SRestore()
        {
            m_camera.EndScriptMode();
            m_camera.ClearMagnets();
            m_camera.RegisterOptions();
            SetCameraServices(nullptr);
            GetWorld()->SetWorldEntityHandle(0);
        }
    } restore{camera};
    CActor* magnet = Spawn("walker", "follow_magnet", {200.0f, 200.0f, 0.0f});
    ASSERT_NE(MakeProbe("follow_magnet_target", {200.0f, 200.0f, 300.0f}), nullptr);
    ASSERT_NE(magnet, nullptr);
    magnet->SetLocalBox({-1000.0f, -1000.0f, -1000.0f}, {1000.0f, 1000.0f, 1000.0f});
    SEntityFlags flags = magnet->GetFlags();
    flags.Set(20);
    magnet->SetFlagWords(flags);
    SCameraMagnetData data;
    data.m_iKind = 3;
    data.m_hTargetName = handle_str<3>("follow_magnet_target");
    services.m_magnets[magnet->GetHandle()] = data;
    ASSERT_TRUE(camera.AddMagnet(magnet->GetHandle()));
    services.m_vParty = {200.0f, 200.0f, 0.0f};
    camera.Place({200.0f, -100.0f, 300.0f}, services.m_vParty);
    for (int i = 0; i < 30; ++i)
    {
        services.m_fNow += services.m_fFrame;
        camera.SetGoalPoint(services.m_vParty);
        camera.Update(0.0f, 0.0f, 0, 0, 0, 0, 0);
    }
    ASSERT_EQ(camera.GetMode(), 9);

    // 97 units from its follow point, the follower sets off on 40-unit cells, not on 48;
    // not after a lead hero that is in the air without flying or being steerable.
    struct SCase
    {
        const char* grid;
        bool moves;
        bool airborne;
    };
    for (const auto& [grid, moves, airborne] :
         {SCase{"grid", true, false}, SCase{"coarse", false, false}, SCase{"grid", false, true}})
    {
        LoadGrid(grid);
        CActor* lead = PlayerHero(1, At(3, 3));
        ASSERT_NE(lead, nullptr);
        if (airborne)
        {
            lead->SetSupport(0);
            lead->SetFlying(false);
            ASSERT_FALSE(lead->IsControllable());
        }
        else
        {
            // Standing on something.
            CEntity* floor = MakeProbe("follow_floor", At(3, 3));
            ASSERT_NE(floor, nullptr);
            lead->SetSupport(floor->GetHandle());
        }
        CActorAIDecision* follower = Companion(1, At(3, 5));
        ASSERT_TRUE(lead && follower) << grid;
        m_slots.m_auHero[1] = lead->GetHandle();
        follower->mOnScreen = 1;
        follower->mFollowDelay = 0;
        follower->mMeleeMode = 0;
        follower->mFlagsC = 0;
        follower->mFlagsE = 0;
        follower->mFollowYaw = 0.0f;
        follower->mLeaderLastPos = lead->GetOrigin();
        follower->SetState(1);
        SVec3 point;
        ASSERT_TRUE(follower->GetFollowPoint(lead, follower->TakeFormationPlace(lead, follower->mActor), point))
            << grid;
        follower->mActor->TeleportTo({point.x, point.y + 97.0f, point.z}, {0, 0, 0});
        HeroIdleProbe probe;
        probe.SetBrain(follower);
        probe.FollowLeadHero(follower->mActor);
        EXPECT_EQ(follower->mState == 6u, moves) << grid;
    }
}
