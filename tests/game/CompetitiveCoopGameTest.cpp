// Competitive co-op in the running game: once a second player has joined competitively and
// taken a hero, the heroes no player drives leave the scene (hidden, not colliding, dead),
// each once; ending competitive play brings them back, and a game over is queued once when
// no hero lives.
#include <cstring>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "entities/Entity.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int32_t kSignalA = 5, kSignalStart = 18;

class CompetitiveCoopGameTest : public GameTest
{
  protected:
    void Press(int32_t signal)
    {
        Gap::Display::igInputDevice* pad = Gap::Display::igGetNullInputBackend().getPad(1);
        ASSERT_NE(pad, nullptr);
        pad->setSignal(signal, 1.0f);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        pad->setSignal(signal, 0.0f);
        ASSERT_TRUE(Frame());
    }
    void RunFrames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(Frame());
    }
    // The demo team seated, then pad 1 joins competitively and takes the first hero the
    // choice offers.
    void JoinCompetitively()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("builddefaultteam"));
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
        CPopupDialog& popup = GetPopupDialog();
        float until = GameSeconds() + 5.0f;
        while (GameSeconds() < until && !(popup.IsLayerOpen(0) && !popup.IsLayerOpen(1)))
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(popup.IsLayerOpen(0));
        ASSERT_NO_FATAL_FAILURE(Press(kSignalA)); // competitive
        ASSERT_NO_FATAL_FAILURE(RunFrames(2));
        ASSERT_TRUE(GetGameObject().IsRuntimeFlag11());
        ASSERT_TRUE(popup.IsLayerOpen(0)) << "the hero choice";
        ASSERT_EQ(popup.GetOptionCount(), 3);
        ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
        ASSERT_NO_FATAL_FAILURE(RunFrames(2));
        ASSERT_NE(GetPlayerActor(1), 0u);
        ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);
    }
    int32_t Heroes(CActor** out)
    {
        uint32_t handles[CGame::kPlayers];
        const int32_t n = GetGameObject().GetHeroes(handles, -1);
        for (int32_t i = 0; i < n; ++i)
            out[i] = GetActor(handles[i]);
        return n;
    }
};
} // namespace

TEST_F(CompetitiveCoopGameTest, HeroesNoPlayerDrivesLeaveAndComeBackWhenCompetitivePlayEnds)
{
    ASSERT_NO_FATAL_FAILURE(JoinCompetitively());
    ASSERT_NO_FATAL_FAILURE(RunFrames(30));
    CActor* heroes[CGame::kPlayers] = {};
    ASSERT_EQ(Heroes(heroes), 4);
    int32_t withdrawn = 0, playing = 0;
    for (CActor* hero : heroes)
    {
        ASSERT_NE(hero, nullptr);
        if (hero->IsAiControlled())
        {
            EXPECT_TRUE(hero->IsDead());
            EXPECT_FALSE(hero->TestFlag(kFlagInView));
            EXPECT_TRUE(hero->TestFlag(kFlagNoCollide));
            ++withdrawn;
        }
        else
        {
            EXPECT_TRUE(hero->IsAlive());
            EXPECT_FALSE(hero->TestFlag(kFlagNoCollide));
            ++playing;
        }
    }
    EXPECT_EQ(withdrawn, 2);
    EXPECT_EQ(playing, 2);
    EXPECT_FALSE(GetGameObject().GetStateFlag1()) << "players' heroes live: no game over";

    GetGameObject().SetCoopMode(false);
    ASSERT_NO_FATAL_FAILURE(RunFrames(5));
    for (CActor* hero : heroes)
    {
        EXPECT_TRUE(hero->IsAlive());
        EXPECT_TRUE(hero->TestFlag(kFlagInView));
        EXPECT_FALSE(hero->TestFlag(kFlagNoCollide));
    }
}

TEST_F(CompetitiveCoopGameTest, AGameOverIsQueuedOnceWhenNoHeroLives)
{
    ASSERT_NO_FATAL_FAILURE(JoinCompetitively());
    ASSERT_NO_FATAL_FAILURE(RunFrames(30));
    CActor* heroes[CGame::kPlayers] = {};
    ASSERT_EQ(Heroes(heroes), 4);
    // The players' heroes fall with the game's own game-over path kept out: health to 0
    // directly, so only the recovery step sees that no hero lives.
    for (CActor* hero : heroes)
        if (!hero->IsAiControlled()) hero->Kill();
    ASSERT_FALSE(GetGameObject().GetStateFlag1());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(GetGameObject().GetStateFlag1()) << "game over queued";
    const float due = GetScheduledGameOverTime(nullptr);
    EXPECT_NEAR(due, GetGameObject().GetGameTime() + 3.0f, 0.1f);
    ASSERT_NO_FATAL_FAILURE(RunFrames(10));
    EXPECT_FLOAT_EQ(GetScheduledGameOverTime(nullptr), due) << "not queued again each frame";
}
