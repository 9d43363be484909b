// The actor's events: reschedule and unless-pending proxies, the shared team update, the
// damage flash and the resurrection of a player's hero.
#include "ActorTestSupport.h"
#include "core/HandleStr.h"
#include "entities/Scheduler.h"
#include "game/session/Game.h"
#include "game/session/GameObject.h"

namespace
{
int32_t Queued()
{
    return GetScheduler()->GetQueuedCount();
}
} // namespace

TEST_F(ActorTest, ARescheduledThinkQueuesOnlyWhenItsTimeChangesAndOnlyTheLatestRuns)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    actor->CancelThink();
    int32_t before = Queued();
    EXPECT_TRUE(actor->ScheduleThink(0.1f));
    EXPECT_FALSE(actor->ScheduleThink(0.1f)); // same instant, same due time
    EXPECT_EQ(Queued(), before + 1);

    before = Queued();
    EXPECT_TRUE(actor->ScheduleThink(0.001f));
    EXPECT_EQ(Queued(), before + 1);
    // The 0.001 think runs and queues the next itself (every pass while the actor is in
    // view); the stale 0.1 record runs nothing of its own.
    const uint32_t thinks = actor->GetThinkCount();
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_GT(actor->GetThinkCount(), thinks);
    EXPECT_TRUE(actor->IsThinkPending());
    ASSERT_TRUE(RunFor(0.07f));
    EXPECT_GE(actor->GetThinkCount(), thinks + 2);

    // A delay the scheduler refuses leaves the think in force.
    ASSERT_TRUE(actor->IsThinkPending());
    before = Queued();
    EXPECT_FALSE(actor->ScheduleThink(2000.0f));
    EXPECT_TRUE(actor->IsThinkPending());
    EXPECT_EQ(Queued(), before);
    ASSERT_TRUE(RunFor(0.3f));
    EXPECT_GT(actor->GetThinkCount(), thinks + 2);
}

TEST_F(ActorTest, APendingLevelUpEffectIsNotQueuedAgain)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(actor->ScheduleLevelUpEffect(0.05f));
    EXPECT_FALSE(actor->ScheduleLevelUpEffect(0.05f));
    ASSERT_TRUE(RunFor(0.1f));
    EXPECT_FALSE(actor->IsLevelUpPending());
    EXPECT_TRUE(actor->ScheduleLevelUpEffect(0.05f));
    // A refused delay leaves nothing pending, so the next request queues.
    CActor* other = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->ScheduleLevelUpEffect(-1.0f));
    EXPECT_FALSE(other->IsLevelUpPending());
    EXPECT_TRUE(other->ScheduleLevelUpEffect(0.0f));
}

TEST_F(ActorTest, TwoHeroesAskingForTheTeamUpdateInOneFrameQueueOne)
{
    CGame& game = GetGameObject();
    game.ClearHeroes();
    game.ChangeActivatingHero(0, handle_str<0>("tavi"));
    game.ChangeActivatingHero(1, handle_str<0>("brannoc"));
    ASSERT_TRUE(RunFor(0.05f));
    const uint32_t updates = CActor::GetTeamUpdateCount();
    CActor* tavi = game.CreateHero("tavi", 0);
    CActor* brannoc = game.CreateHero("brannoc", 1);
    ASSERT_TRUE(tavi && brannoc);
    EXPECT_TRUE(CActor::IsTeamUpdatePending());
    EXPECT_FALSE(tavi->ScheduleTeamPowerupUpdate(0.0f));
    EXPECT_FALSE(brannoc->ScheduleTeamPowerupUpdate(0.0f));
    ASSERT_TRUE(RunFor(0.05f));
    EXPECT_EQ(CActor::GetTeamUpdateCount(), updates + 1);
    EXPECT_FALSE(CActor::IsTeamUpdatePending());
}

TEST_F(ActorTest, TheDamageFlashTintsRedThenClears)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    constexpr uint32_t kRed = 2;
    const float start = GameSeconds();
    actor->StartDamageFlash(0.1f);
    ASSERT_TRUE(RunUntil(start + 0.05f));
    EXPECT_EQ(actor->GetRenderEffects() & kRed, 0u);
    ASSERT_TRUE(RunUntil(start + 0.12f));
    EXPECT_EQ(actor->GetRenderEffects() & kRed, kRed);
    ASSERT_TRUE(RunUntil(start + 0.22f));
    EXPECT_EQ(actor->GetRenderEffects() & 3u, 0u);
}

TEST_F(ActorTest, APlayersHeroFarBelowZeroIsResurrectedOnlyWhenForced)
{
    CActor* hero = Spawn({{"character", "tavi"}, {"team", "hero"}});
    CActor* enemy = Spawn({{"character", "ash_grunt"}});
    ASSERT_TRUE(hero && enemy);
    hero->SetPlayerIndex(0);
    hero->SetHealth(-30001.0f);
    enemy->SetHealth(-30001.0f);
    EXPECT_FALSE(hero->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, false));
    EXPECT_FALSE(hero->TestState(CActor::kSResurrectPending));
    EXPECT_TRUE(enemy->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, false));
    EXPECT_TRUE(hero->ScheduleResurrection(0.1f, -1, 0.5f, 0, nullptr, true));
    EXPECT_TRUE(hero->TestState(CActor::kSResurrectPending));
    ASSERT_TRUE(RunFor(0.15f));
    EXPECT_FALSE(hero->TestState(CActor::kSResurrectPending));
    EXPECT_FLOAT_EQ(hero->GetHealth(), hero->GetMaxHealth() * 0.5f);
    EXPECT_FLOAT_EQ(enemy->GetHealth(), enemy->GetMaxHealth() * 0.5f);
}
