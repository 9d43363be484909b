// The demo stage in the running game: its trigger's act script hides the crate and moves
// it, and two seconds after the load its zone script kills one grub, puts the other on
// the hero side, starts the guard's scripted animation and walk, moves the camera and
// fades the party light; a second later the guard's parley waits for its answer.
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/Ai.h"
#include "app/engine/InputContext.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"

namespace
{
CEntity* Find(const char* name)
{
    return GetWorld()->FindEntityByName(name);
}
} // namespace

TEST_F(GameTest, TheStageTriggerHidesTheCrateAndShowsItElsewhere)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
    CEntity* crate = Find("stage_crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->TestFlag(kFlagDistanceCull));
    ASSERT_TRUE(Exec("runscript demo_trigger"));
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(crate->TestFlag(kFlagInView));
    EXPECT_FALSE(crate->TestFlag(kFlagDistanceCull));
    EXPECT_FALSE(GetWorld()->GetFlagSet(kFlagDistanceCull).Test(int(crate->GetHandle() & 255)))
        << "the world's set heard of it";
    EXPECT_FLOAT_EQ(crate->GetOrigin().x, -150.0f);
    EXPECT_FLOAT_EQ(crate->GetOrigin().y, -200.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    EXPECT_TRUE(crate->TestFlag(kFlagDistanceCull)) << "shown again a second later";
}

TEST_F(GameTest, TheStageTimelineRunsTwoSecondsAfterTheLoad)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
    CActor* grub1 = AsActor(Find("stage_grub_1"));
    CActor* grub2 = AsActor(Find("stage_grub_2"));
    CActor* guard = AsActor(Find("stage_guard"));
    ASSERT_TRUE(grub1 && grub2 && guard);
    const uint32_t grub1Handle = grub1->GetHandle();
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 1.0f));
    EXPECT_TRUE(grub1->IsAlive());
    EXPECT_TRUE(grub2->TestFlag(kFlagTeamEnemy));

    ASSERT_TRUE(RunUntil(start + 2.2f));
    CActor* dead = GetActor(grub1Handle);
    EXPECT_TRUE(!dead || dead->IsDead());
    EXPECT_TRUE(grub2->TestFlag(kFlagTeamHero));
    EXPECT_FALSE(grub2->TestFlag(kFlagTeamEnemy));
    EXPECT_STREQ(guard->GetScriptAnimName().c_str(), "stage_guard_idle");
    EXPECT_EQ(guard->GetScriptLoopMode(), 2);

    // After the frames of the half-second fade and move.
    ASSERT_TRUE(RunUntil(start + 3.5f));
    const CGame::SColor& light = GetGameObject().GetPartyLightColor();
    EXPECT_NEAR(light.r, 0.3f, 0.01f);
    EXPECT_NEAR(light.g, 0.5f, 0.01f);
    EXPECT_NEAR(light.b, 1.0f, 0.01f);
    ASSERT_NE(GetCamera().GetEye(), nullptr);
    EXPECT_NEAR(GetCamera().GetEye()->x, 0.0f, 1.0f);
    EXPECT_NEAR(GetCamera().GetEye()->y, -150.0f, 1.0f);
    EXPECT_NEAR(GetCamera().GetEye()->z, 220.0f, 1.0f);
    // The guard's AI has the marker for its goal.
    CEntity* mark = Find("stage_mark");
    ASSERT_NE(mark, nullptr);
    const CActorAIDecision* brain = GetActorAIDecision(guard->GetBrain());
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->mGoalEntity, mark->GetHandle());
}

// A second after the timeline's first step the guard calls a parley; answering with its
// first response puts the guard on no side, and unanswered it stays an enemy.
TEST_F(GameTest, TheStageParleyWaitsForItsAnswerAndSendsTheGuardOff)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    const float start = GameSeconds();
    ASSERT_TRUE(RunUntil(start + 3.2f));
    CConversationSystem& talks = GetConversationSystem();
    ASSERT_TRUE(talks.IsActive());
    CActor* guard = AsActor(Find("stage_guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->GetTeam(), kFlagTeamEnemy);
    ASSERT_TRUE(RunUntil(start + 4.5f));
    EXPECT_TRUE(talks.IsActive()) << "it waits for its answer";
    EXPECT_EQ(guard->GetTeam(), kFlagTeamEnemy);
    Gap::Display::igGetNullInputBackend().getPad(0)->setSignal(5, 1.0f);
    ASSERT_TRUE(RunUntil(start + 4.6f));
    Gap::Display::igGetNullInputBackend().getPad(0)->setSignal(5, 0.0f);
    ASSERT_TRUE(RunUntil(start + 4.7f));
    EXPECT_FALSE(talks.IsActive());
    EXPECT_NE(guard->GetTeam(), kFlagTeamEnemy) << "the chosen script put the guard on no side";
}
