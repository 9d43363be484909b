// A fixed-hero course played by two players: the second player's pad joins on the demo
// zone, the course offers the hero to a player, and the player who does not play the
// hero takes the nearest enemy in view under AI control and steps on with action 14.
#include <cstring>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorWorld.h"
#include "ui/menus/PopupDialog.h"

namespace
{
constexpr int32_t kSignalDpadUp = 0, kSignalA = 5, kSignalStart = 18;

class SimulatorTakeOverGameTest : public GameTest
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
};
} // namespace

TEST_F(SimulatorTakeOverGameTest, TheOtherPlayerTakesTheNearestEnemyInViewAndStepsOnWithUpHeldAlone)
{
    // Pad 1 joins the seated team on the demo zone.
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("builddefaultteam"));
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    ASSERT_NO_FATAL_FAILURE(Press(kSignalStart));
    CPopupDialog& popup = GetPopupDialog();
    for (float until = GameSeconds() + 5.0f; GameSeconds() < until && !popup.IsLayerOpen(0);)
        ASSERT_TRUE(Frame());
    ASSERT_NO_FATAL_FAILURE(Press(kSignalA));
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_EQ(GetMultiplayer().GetActivePlayerCount(), 2);

    // The fixed-hero course: after a second the hero is offered to the players.
    CSimulator& sim = GetSimulator();
    ASSERT_TRUE(Exec("runscript loadSim(1,1,0)"));
    // In the yard player 1 is asked for a hero of the party, which has only the course
    // hero: the prompt is put away.
    for (int32_t frames = 0; frames < 1200 && !sim.IsHeroChoiceOffered(); ++frames)
    {
        ASSERT_TRUE(Frame());
        if (popup.IsOpen() && !sim.IsHeroChoiceOffered()) popup.CloseAll();
    }
    ASSERT_TRUE(sim.IsHeroChoiceOffered());
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_STREQ(popup.GetOptionCommand(0), "setComicMissionHeroPlayer(0)");
    popup.CloseAll();
    sim.GiveHeroToPlayer(0);
    CActor* hero = CSimulatorWorld::FindHeroByCharacter(sim.GetCurrentCourse()->m_uHero);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(GetPlayerActor(0), hero->GetHandle());

    // Within a few seconds player 1 plays an enemy, the nearest acceptable one.
    CActor* taken = nullptr;
    for (float until = GameSeconds() + 8.0f; GameSeconds() < until && !taken;)
    {
        ASSERT_TRUE(Frame());
        // The course's objectives popup is put away.
        if (popup.IsOpen() && std::strcmp(popup.GetText(), sim.GetObjectiveText()) == 0) popup.CloseAll();
        CActor* a = GetActor(GetPlayerActor(1));
        if (a && a->GetTeam() == kFlagTeamEnemy) taken = a;
    }
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(taken->IsAiControlled());
    EXPECT_EQ(taken->GetPlayerIndex(), 1);
    EXPECT_NE(sim.GetCourseState().m_uRunFlags & SSimulatorCourseState::kRunTakeOver, 0);
    EXPECT_EQ(GetPlayerActor(0), hero->GetHandle()) << "the hero's player never takes an enemy";

    // A second enemy comes into view nearer the hero. Action 14 (up) held alone steps
    // past the taken enemy in distance order: the next is out of view, so the first
    // acceptable one from the nearest on is taken.
    CSimulatorWorld world;
    CActor* enemies[CSimulatorWorld::kMaxActors];
    const int32_t n = world.GatherEnemies(enemies);
    CActor* other = nullptr;
    for (int32_t i = 0; i < n && !other; ++i)
        if (enemies[i] != taken && !enemies[i]->IsDead()) other = enemies[i];
    ASSERT_NE(other, nullptr);
    other->TeleportTo({-100.0f, -250.0f, other->GetOrigin().z}, other->GetAngles());
    ASSERT_TRUE(Frame());
    ASSERT_EQ(GetActor(GetPlayerActor(1)), taken) << "a taken enemy in view is kept";
    ASSERT_NO_FATAL_FAILURE(Press(kSignalDpadUp));
    EXPECT_EQ(GetActor(GetPlayerActor(1)), other);
    EXPECT_FALSE(other->IsAiControlled());
    EXPECT_TRUE(taken->IsAiControlled());
    EXPECT_EQ(taken->GetPlayerIndex(), -1);
}
