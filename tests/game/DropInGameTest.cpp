// Drop-in and drop-out in the running game: with the demo zone loaded and the four start
// heroes seated, pad 1's start asks to join, the co-op prompt takes pad 1's answer, and
// player 1 takes a hero of the team; a leave hands the hero back to its brain. Back on the
// prompt cancels the join.
#include <cmath>
#include <cstring>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraServices.h"
#include "game/players/Multiplayer.h"
#include "input/Input.h"
#include "input/KeyboardController.h"
#include "game/session/GameObject.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// The null pad's signals of the buttons pressed here.
constexpr int32_t kSignalDpadDown = 1, kSignalA = 5, kSignalB = 7, kSignalStart = 18;

class DropInGameTest : public GameTest
{
  protected:
    // The team seated on the demo zone: player 0 on one hero, the other three AI-driven.
    void SeatTheTeam()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("builddefaultteam"));
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        uint32_t heroes[CGame::kPlayers];
        ASSERT_EQ(GetGameObject().GetHeroes(heroes, -1), 4);
        int32_t ai = 0;
        for (uint32_t handle : heroes)
        {
            CActor* hero = GetActor(handle);
            ASSERT_NE(hero, nullptr);
            ai += hero->IsAiControlled();
        }
        EXPECT_EQ(ai, 3);
        ASSERT_NE(GetActor(GetPlayerActor(0)), nullptr);
        EXPECT_EQ(GetPlayerActor(1), 0u);
    }
    // One press of a pad 1 button: down for two frames, then up for one.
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
    // Frames until the popup's layer 0 asks pad 1 something (the joining player's record
    // is made first, behind its busy notice).
    void WaitForPromptOfPlayer1(const char* firstCommand)
    {
        CPopupDialog& popup = GetPopupDialog();
        const float until = GameSeconds() + 5.0f;
        while (GameSeconds() < until && !(popup.IsLayerOpen(0) && !popup.IsLayerOpen(1)))
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(popup.IsLayerOpen(0));
        EXPECT_EQ(popup.GetAnsweringPlayer(0), 1);
        ASSERT_GE(popup.GetOptionCount(), 1);
        EXPECT_STREQ(popup.GetOptionCommand(0), firstCommand);
    }
    void RunFrames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(Frame());
    }
};
} // namespace

TEST_F(DropInGameTest, StartJoinsACooperativePlayerWhoTakesAHeroAndLeaves)
{
    ASSERT_NO_FATAL_FAILURE(SeatTheTeam());
    CMultiplayer& players = GetMultiplayer();
    CActor* first = GetActor(GetPlayerActor(0));

    ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
    ASSERT_NO_FATAL_FAILURE(WaitForPromptOfPlayer1("multiplayerCommitPlayer(1,1,-1)"));
    EXPECT_TRUE(players.IsControllerActive(1));
    EXPECT_EQ(GetPlayerActor(1), 0u) << "no hero before the answer";
    // Down to the co-operative option, then accept.
    ASSERT_NO_FATAL_FAILURE(Press(kSignalDpadDown));
    EXPECT_EQ(GetPopupDialog().GetSelection(), 1);
    ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    EXPECT_FALSE(GetGameObject().IsRuntimeFlag11()) << "co-operative";

    CActor* taken = GetActor(GetPlayerActor(1));
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, first);
    EXPECT_EQ(taken->GetTeam(), 29) << "the hero team";
    EXPECT_EQ(taken->GetPlayerIndex(), 1);
    EXPECT_FALSE(taken->IsAiControlled());
    EXPECT_EQ(GetActor(GetPlayerActor(0)), first) << "player 0 keeps its hero";
    EXPECT_EQ(players.GetActivePlayerCount(), 2);

    // The players page of the pause menu asks for the leave; the next frame carries it
    // out and the hero goes back to its brain.
    players.RequestLeave(1);
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_FALSE(players.IsControllerActive(1));
    EXPECT_EQ(GetPlayerActor(1), 0u);
    EXPECT_TRUE(taken->IsAiControlled());
    EXPECT_EQ(taken->GetPlayerIndex(), 0);
    EXPECT_EQ(players.GetActivePlayerCount(), 1);
    EXPECT_EQ(GetActor(GetPlayerActor(0)), first);
}

TEST_F(DropInGameTest, CompetitiveJoinPicksAnAiHeroAndBackCancelsAJoin)
{
    ASSERT_NO_FATAL_FAILURE(SeatTheTeam());
    CMultiplayer& players = GetMultiplayer();

    // Back on the co-op prompt: the join is cancelled and nobody takes a hero.
    ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
    ASSERT_NO_FATAL_FAILURE(WaitForPromptOfPlayer1("multiplayerCommitPlayer(1,1,-1)"));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalB));
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    EXPECT_FALSE(players.IsControllerActive(1));
    EXPECT_EQ(GetPlayerActor(1), 0u);
    EXPECT_EQ(players.GetActivePlayerCount(), 1);

    // Again, competitive this time: the hero choice names the AI-driven heroes and the
    // first of them becomes player 1's.
    ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
    ASSERT_NO_FATAL_FAILURE(WaitForPromptOfPlayer1("multiplayerCommitPlayer(1,1,-1)"));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_TRUE(GetGameObject().IsRuntimeFlag11()) << "competitive";
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsLayerOpen(0)) << "the hero choice";
    ASSERT_EQ(popup.GetOptionCount(), 3);
    const char* command = popup.GetOptionCommand(0);
    ASSERT_EQ(std::strncmp(command, "multiplayerCommitPlayer(1,-1,", 29), 0) << command;
    const int32_t index = command[29] - '0';
    uint32_t heroes[CGame::kPlayers];
    ASSERT_EQ(GetGameObject().GetHeroes(heroes, -1), 4);
    ASSERT_TRUE(index >= 0 && index < 4);
    CActor* chosen = GetActor(heroes[index]);
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(chosen->IsAiControlled());
    ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(GetPlayerActor(1), chosen->GetHandle());
    EXPECT_EQ(chosen->GetPlayerIndex(), 1);
    EXPECT_FALSE(chosen->IsAiControlled());
    GetGameObject().SetCoopMode(false);
}

TEST_F(DropInGameTest, TheLostControllerPromptTakesEnterAndTheKeyboardTakesThatPlayer)
{
    ASSERT_NO_FATAL_FAILURE(SeatTheTeam());
    ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
    ASSERT_NO_FATAL_FAILURE(WaitForPromptOfPlayer1("multiplayerCommitPlayer(1,1,-1)"));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalDpadDown));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    ASSERT_NE(GetActor(GetPlayerActor(1)), nullptr);
    ASSERT_EQ(GetInput().GetKeyboardController().GetPlayer(), -1) << "the keyboard plays for nobody";

    // Pad 1 pulled out: the prompt halts play until it is answered.
    Gap::Display::igGetNullInputBackend().setPadConnected(1, false);
    CPopupDialog& popup = GetPopupDialog();
    const float until = GameSeconds() + 5.0f;
    while (GameSeconds() < until && !popup.IsLayerOpen(CMultiplayer::kControllerLayer))
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(popup.IsLayerOpen(CMultiplayer::kControllerLayer));
    ASSERT_NO_FATAL_FAILURE(RunFrames(5));

    Gap::Display::igKeyboardInputDevice* keyboard = GetInput().GetEngineInputManager()->getKeyboard();
    keyboard->setKey(13, true);
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    keyboard->setKey(13, false);
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_FALSE(popup.IsLayerOpen(CMultiplayer::kControllerLayer)) << "Enter answers the prompt";
    EXPECT_EQ(GetInput().GetKeyboardPlayer(), 1) << "the keyboard is player 1's device now";
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.0f));
    EXPECT_FALSE(popup.IsLayerOpen(CMultiplayer::kControllerLayer)) << "and the prompt does not come back";
    EXPECT_NE(GetActor(GetPlayerActor(1)), nullptr);
    Gap::Display::igGetNullInputBackend().setPadConnected(1, true);
}

// Two players share one view: the camera's goal lies between the two heroes, a hero that
// walks away alone stops at the view's edge instead of leaving the screen, and a camera
// turn that would swing the other hero out of view is not taken.
TEST_F(DropInGameTest, TheSharedViewKeepsBothHeroesInSight)
{
    ASSERT_NO_FATAL_FAILURE(SeatTheTeam());
    ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
    ASSERT_NO_FATAL_FAILURE(WaitForPromptOfPlayer1("multiplayerCommitPlayer(1,1,-1)"));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalDpadDown));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    CActor* first = GetActor(GetPlayerActor(0));
    CActor* second = GetActor(GetPlayerActor(1));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);

    SVec3 focus;
    float heading = 9.0f;
    ASSERT_EQ(GetCameraServices().UpdateSharedCamera(focus, heading, false, false, false), 2);
    const SVec3 a = first->GetOrigin(), b = second->GetOrigin();
    EXPECT_GE(focus.x, std::fmin(a.x, b.x) - 0.5f);
    EXPECT_LE(focus.x, std::fmax(a.x, b.x) + 0.5f);
    EXPECT_GE(focus.y, std::fmin(a.y, b.y) - 0.5f);
    EXPECT_LE(focus.y, std::fmax(a.y, b.y) + 0.5f);
    EXPECT_NEAR(focus.z, (a.z + b.z) * 0.5f + 45.0f, 1.0f) << "at the heroes' raised height";
    EXPECT_LE(std::fabs(heading), 3.1416f);
    EXPECT_EQ(GetMultiplayer().GetVisiblePlayerCount(), 2) << "the co-op camera rules apply";

    // Pad 0 walks its hero up the stick for six seconds while player 1's stands: alone it
    // would cross well over a thousand units, the shared view stops it inside the view.
    Gap::Display::igInputDevice* pad0 = Gap::Display::igGetNullInputBackend().getPad(0);
    ASSERT_NE(pad0, nullptr);
    const SVec3 start = first->GetOrigin();
    pad0->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 1.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 6.0f));
    pad0->setSignal(Gap::Display::igInputDevice::kSignalLeftStickY, 0.0f);
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    const SVec3 end = first->GetOrigin();
    const float walked = std::hypot(end.x - start.x, end.y - start.y);
    EXPECT_GT(walked, 40.0f) << "the hero walked";
    EXPECT_LT(walked, 900.0f) << "and stopped at the view's edge";
    // Both stand at most at the view's edge (0.8 of the half screen), give or take the
    // camera's own move after the hero's.
    EXPECT_LE(HeroesScreenReach(2), 0.82f);

    // The hero held at the edge: a turn toward it is refused, so the view stays put.
    const SVec3 raised{end.x, end.y, end.z + 45.0f};
    float turnRight = 1.0f, turnLeft = -1.0f, other = 1.0f;
    const bool right = GetMultiplayer().LimitCameraTurnAtEdge(&raised, turnRight, other);
    other = 1.0f;
    const bool left = GetMultiplayer().LimitCameraTurnAtEdge(&raised, turnLeft, other);
    EXPECT_FALSE(right && left) << "one way pushes the hero further out";
    EXPECT_TRUE(right || left) << "the other brings it back in";
}
