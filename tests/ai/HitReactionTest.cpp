// The hit reaction: fleeing brains ignore hits, a low player's hero calls its team, an
// enemy walking to cover turns by distance, an idle enemy turns at once, and hits from the
// brain's own side or an unseen attacker never turn it; the attack-target order and the
// bump reaction.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AITeam.h"
#include "ai/AiTestSupport.h"
#include "combat/AttackInfo.h"
#include "core/Random.h"
#include "entities/EntityDefinitions.h"

namespace
{
class HitReactionTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        SetUpWalkerAndHero();
        SetActorPlayerSlots(&m_slots);
        m_game.m_fTime = 10.0f;
    }
    void TearDown() override
    {
        SetActorPlayerSlots(nullptr);
        AiFixture::TearDown();
    }
    CActorAIDecision* Brain(const char* def, SVec3 at)
    {
        CActor* actor = Spawn(def, "", at);
        if (!actor) return nullptr;
        actor->SetMaxHealth(100.0f);
        actor->SetHealth(100.0f);
        CActorAIDecision* b = BrainOf(actor);
        if (b) b->mTimeNow = m_game.m_fTime;
        return b;
    }
    static SAttackInfo From(CActorAIDecision* attacker)
    {
        SAttackInfo hit;
        hit.hAttacker = attacker->mActor->GetHandle();
        return hit;
    }
    CTestPlayerSlots m_slots;
};
} // namespace

TEST_F(HitReactionTest, AFleeingBrainIgnoresEveryHit)
{
    CActorAIDecision* enemy = Brain("walker", At(1, 1));
    CActorAIDecision* hero = Brain("hero", At(1, 2));
    ASSERT_TRUE(enemy && hero);
    enemy->mFlagsH |= 1u << 5;
    enemy->mFleeUntil = 11.0f;
    enemy->OnHit(From(hero));
    EXPECT_EQ(enemy->mState, 1u);
    EXPECT_EQ(enemy->mTarget, 0u);
    enemy->mFleeUntil = 0.0f;
    enemy->OnHit(From(hero));
    EXPECT_EQ(enemy->mState, 5u);
    EXPECT_EQ(enemy->mTarget, hero->mActor->GetHandle());
}

TEST_F(HitReactionTest, APlayersHeroBelowAQuarterCallsItsTeamQuietly)
{
    struct
    {
        float health;
        bool calls;
    } cases[] = {{24.0f, true}, {25.0f, false}};
    for (const auto& c : cases)
    {
        GetAiSystem().GetTeamPool().FreeAll();
        CActorAIDecision* hero = Brain("hero", At(1, 1));
        CActorAIDecision* buddy = Brain("hero", At(1, 2));
        CActorAIDecision* enemy = Brain("walker", At(3, 3));
        ASSERT_TRUE(hero && buddy && enemy);
        hero->mActor->SetPlayerIndex(0);
        m_slots.m_auHero[0] = hero->mActor->GetHandle();
        buddy->mActor->SetPlayerIndex(1);
        buddy->mActor->SetAiControlled(true);
        hero->mTeam = GetAiSystem().JoinTeam(hero->mActor->GetBrain(), 0);
        buddy->mTeam = GetAiSystem().JoinTeam(buddy->mActor->GetBrain(), 0);
        ASSERT_EQ(hero->mTeam, buddy->mTeam);
        hero->mActor->SetHealth(c.health);
        hero->OnHit(From(enemy));
        const CAITeam* team = GetAiSystem().GetTeam(hero->mTeam);
        EXPECT_EQ(team->mOrderKind == 1 && (team->mRegroupUntil > 10.0f || team->mOrderUntil > 10.0f), c.calls)
            << c.health;
        EXPECT_EQ(GetAiSystem().GetAlertFlags() & 8u, 8u);
        GetWorld()->Clear();
    }
}

TEST_F(HitReactionTest, AnEnemyWalkingToCoverTurnsByItsDistanceLeft)
{
    struct
    {
        float distance;
        int expected; // 0 never, 1 always, -1 by the draw
    } cases[] = {{100.0f, 0}, {150.0f, -1}, {200.0f, 1}};
    for (const auto& c : cases)
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            CActorAIDecision* enemy = Brain("walker", At(1, 1));
            CActorAIDecision* hero = Brain("hero", At(1, 2));
            ASSERT_TRUE(enemy && hero);
            const SVec3& at = enemy->mActor->GetOrigin();
            enemy->mMoveGoal = {at.x + c.distance, at.y, at.z};
            enemy->mCoverPoint = 0; // a free cover position: the (empty) table's count
            enemy->mState = 8;
            SeedRandom(seed, true);
            const float r = RandomFloat(true);
            SeedRandom(seed, true);
            enemy->OnHit(From(hero));
            const bool turns = c.expected == -1 ? r >= 0.5f : c.expected == 1;
            EXPECT_EQ(enemy->mState == 5u, turns) << c.distance << " seed " << seed;
            if (turns)
            {
                EXPECT_EQ(enemy->mTarget, hero->mActor->GetHandle());
                EXPECT_FLOAT_EQ(enemy->mCoverRetryTime, 12.3f);
            }
            GetWorld()->Clear();
        }
}

TEST_F(HitReactionTest, HitsFromTheOwnSideNeverTurnABrain)
{
    CActorAIDecision* enemy = Brain("walker", At(1, 1));
    CActorAIDecision* mate = Brain("walker", At(1, 2));
    CActorAIDecision* hero = Brain("hero", At(2, 2));
    ASSERT_TRUE(enemy && mate && hero);
    // Idle without a target: a team mate's splash is ignored at once, a hero is fought.
    enemy->OnHit(From(mate));
    EXPECT_EQ(enemy->mState, 1u);
    // Busy with the hero: the team mate's splash on the slower path is ignored too.
    enemy->OnHit(From(hero));
    ASSERT_EQ(enemy->mState, 5u);
    enemy->mAllowFlags &= uint8_t(~2u);
    enemy->OnHit(From(mate));
    EXPECT_EQ(enemy->mTarget, hero->mActor->GetHandle());
}

TEST_F(HitReactionTest, AnAttackTargetThatIsNoActorIsWalkedToButNotFought)
{
    GetEntityDefinitions()->AddCharacterDef("wp", "waypointent", "", 12, "none", true, nullptr);
    CActorAIDecision* enemy = Brain("walker", At(1, 1));
    CActorAIDecision* hero = Brain("hero", At(3, 3));
    CEntity* post = SpawnEntity("wp", "post", At(2, 2), {0, 0, 0}, -1);
    ASSERT_TRUE(enemy && hero && post);
    CFakeBrainQueries queries;
    SetActorBrainQueries(&queries);
    EXPECT_FALSE(enemy->SetAttackTarget(post->GetHandle(), true));
    EXPECT_EQ(enemy->mState, 1u);
    EXPECT_EQ(enemy->mTarget, post->GetHandle());
    ASSERT_EQ(queries.m_moves.size(), 1u);
    EXPECT_FLOAT_EQ(queries.m_moves[0].x, post->GetOrigin().x);
    // An actor is fought: the attack lock runs 6 s.
    EXPECT_TRUE(enemy->SetAttackTarget(hero->mActor->GetHandle(), true));
    EXPECT_NE(enemy->mState, 1u);
    EXPECT_FLOAT_EQ(enemy->mAttackLockUntil, 16.0f);
    SetActorBrainQueries(nullptr);
}

TEST_F(HitReactionTest, BumpsMakeBrainsStepAsideOnlyAfterSteadyContact)
{
    CActorAIDecision* enemy = Brain("walker", At(2, 2));
    CActorAIDecision* other = Brain("walker", At(2, 3));
    CActorAIDecision* hero = Brain("hero", At(3, 2));
    ASSERT_TRUE(enemy && other && hero);
    hero->mActor->SetPlayerIndex(0);
    m_slots.m_auHero[0] = hero->mActor->GetHandle();
    // Two enemies without player slots: nothing unless one already side-steps.
    EXPECT_EQ(enemy->OnBumped(other->mActor->GetHandle()), 0);
    other->mFlagsC |= 2u;
    enemy->mActor->SetAiBit(CActor::kAiOnGroundMark, true);
    EXPECT_EQ(enemy->OnBumped(other->mActor->GetHandle()), 0) << "the on-ground mark refuses";
    enemy->mActor->SetAiBit(CActor::kAiOnGroundMark, false);
    EXPECT_EQ(enemy->OnBumped(other->mActor->GetHandle()), 1);
    EXPECT_EQ(enemy->mState, 9u);
    enemy->SetState(1);
    enemy->mFlagsC &= uint8_t(~2u);
    // A walking hero: the contact timer starts, a gap above 0.1 s restarts it, and steady
    // pushing for 0.5 s makes the enemy react.
    struct
    {
        float time;
        int32_t reacts;
    } pushes[] = {{10.0f, 0},  {10.05f, 0}, {10.3f, 0},  {10.35f, 0}, {10.4f, 0}, {10.45f, 0},
                  {10.5f, 0},  {10.55f, 0}, {10.6f, 0},  {10.65f, 0}, {10.7f, 0}, {10.75f, 0},
                  {10.78f, 0}, {10.82f, 1}};
    enemy->mActor->MoveTo(At(5, 5), handle_str<3>(), 400.0f);
    for (const auto& p : pushes)
    {
        m_game.m_fTime = p.time;
        enemy->mTimeNow = p.time;
        EXPECT_EQ(enemy->OnBumped(hero->mActor->GetHandle()), p.reacts) << p.time;
    }
    EXPECT_EQ(enemy->mState, 9u);
    EXPECT_FALSE(enemy->mActor->HasMoveRequest()) << "the side-step drops the walk it was on";
    // A pusher without a brain counts as flags clear: its first push starts the timer.
    enemy->SetState(1);
    enemy->mBumper = 0;
    const AIBrainHandle brain = hero->mActor->GetBrain();
    hero->mActor->SetBrain(0);
    EXPECT_EQ(enemy->OnBumped(hero->mActor->GetHandle()), 0);
    EXPECT_EQ(enemy->mBumper, hero->mActor->GetHandle());
    hero->mActor->SetBrain(brain);
}

TEST_F(HitReactionTest, ALargeEnemyShovesTheHeroAwayAfterSteadyContact)
{
    Record("big_char")->m_uFlagsA |= kFlagA_Large;
    Define("big", "big_char", "enemy");
    CActorAIDecision* big = Brain("big", At(2, 2));
    CActorAIDecision* hero = Brain("hero", At(3, 2));
    ASSERT_TRUE(big && hero);
    hero->mActor->SetVelocity({0.0f, 0.0f, 0.0f});
    // The first shove comes once the pushing has lasted 0.5 s.
    float shoved = -1.0f;
    for (int32_t i = 0; i <= 12 && shoved < 0.0f; ++i)
    {
        m_game.m_fTime = 10.0f + 0.05f * float(i);
        EXPECT_EQ(hero->OnBumped(big->mActor->GetHandle()), 0);
        const SVec3& v = hero->mActor->GetVelocity();
        if (v.x != 0.0f || v.y != 0.0f) shoved = m_game.m_fTime;
    }
    EXPECT_GE(shoved, 10.49f);
    const SVec3& v = hero->mActor->GetVelocity();
    SVec3 away = {hero->mActor->GetOrigin().x - big->mActor->GetOrigin().x,
                  hero->mActor->GetOrigin().y - big->mActor->GetOrigin().y, 0.0f};
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    ASSERT_GT(length, 0.0f);
    EXPECT_NEAR(v.x, 100.0f * away.x / length, 1e-3f);
    EXPECT_NEAR(v.y, 100.0f * away.y / length, 1e-3f);
    EXPECT_NE(hero->mState, 9u);
}

TEST_F(HitReactionTest, FrightenedBrainsRunFromTheirAttackerOrTheKiller)
{
    CActorAIDecision* enemy = Brain("walker", At(3, 3));
    CActorAIDecision* hero = Brain("hero", At(2, 3));
    ASSERT_TRUE(enemy && hero);
    CFakeBrainQueries queries;
    SetActorBrainQueries(&queries);
    enemy->mAIType = 4;
    enemy->mRunTime = 3.0f;
    enemy->OnHit(From(hero));
    EXPECT_EQ(enemy->mState, 6u);
    EXPECT_GT(enemy->mMoveGoal.x, enemy->mActor->GetOrigin().x);
    EXPECT_FLOAT_EQ(enemy->mFleeUntil, 13.0f);
    EXPECT_NE(enemy->mTarget, hero->mActor->GetHandle());
    // A companion of kind 3 dies at a player's hands: the others of its kind run.
    hero->mActor->SetPlayerIndex(0);
    hero->mActor->SetAiControlled(false);
    CActorAIDecision* dead = Brain("walker", At(4, 4));
    CActorAIDecision* mate = Brain("walker", At(3, 4));
    ASSERT_TRUE(dead && mate);
    dead->mAIType = 3;
    mate->mAIType = 3;
    mate->mRunTime = 2.0f;
    dead->OnActorDied(hero->mActor);
    EXPECT_EQ(mate->mState, 6u);
    EXPECT_FLOAT_EQ(mate->mFleeUntil, 12.0f);
    EXPECT_EQ(mate->mCommandTarget, hero->mActor->GetHandle());
    SetActorBrainQueries(nullptr);
}

// An unseen attacker: the brain does not turn on it and gives up its target in 5 s.
TEST_F(HitReactionTest, AnInvisibleAttackerIsNotTurnedOn)
{
    CActorAIDecision* enemy = Brain("walker", At(1, 1));
    CActorAIDecision* hero = Brain("hero", At(2, 2));
    ASSERT_TRUE(enemy && hero);
    hero->mActor->SetInvisible(false); // unseen
    enemy->OnHit(From(hero));
    EXPECT_EQ(enemy->mState, 1u);
    EXPECT_EQ(enemy->mTarget, 0u);
    EXPECT_FLOAT_EQ(enemy->mTargetGiveUpTime, m_game.m_fTime + 5.0f);
    hero->mActor->SetInvisible(true); // seen again
    enemy->OnHit(From(hero));
    EXPECT_EQ(enemy->mState, 5u);
    EXPECT_EQ(enemy->mTarget, hero->mActor->GetHandle());
}

TEST_F(HitReactionTest, AnObstructedAttackLooksForAWayRoundUnlessInGunMode)
{
    CActorAIDecision* enemy = Brain("walker", {100.0f, 100.0f, 0.0f});
    ASSERT_NE(enemy, nullptr);
    GetEntityDefinitions()->AddCharacterDef("crate", "physent", "", 12, "none", true, nullptr);
    CEntity* crate = SpawnEntity("crate", "box", {140.0f, 100.0f, 0.0f}, {0, 0, 0}, -1);
    ASSERT_NE(crate, nullptr);
    // A blocked attack sets up a path to the target again; in gun mode the brain goes Idle
    // as one holding a cover point does.
    for (bool gunMode : {false, true})
    {
        enemy->mActor->SetState(CActor::kSGunMode, gunMode);
        enemy->SetState(5);
        enemy->OnAttackObstructed(crate->GetHandle());
        EXPECT_EQ(enemy->mState, gunMode ? 1u : 2u) << gunMode;
    }
}
