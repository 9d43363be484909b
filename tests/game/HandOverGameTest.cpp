// Control hand-over in the running game: on the demo zone one player with three heroes
// holds the first; each hand-over gives the next living AI-driven hero, snaps the camera
// to it, makes it the scripts' active hero and hands the one left back to its brain. A competitive join offers the AI heroes
// and binds the chosen one; each death of the driven hero hands over, the last brings the
// game over.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GameFixture.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "Engine/Sound/SoundSystem.h"
#include "entities/Entity.h"
#include "game/camera/Camera.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "script/ScriptSystem.h"
#include "ui/menus/PopupDialog.h"

namespace
{
class HandOverGameTest : public GameTest
{
  protected:
    // The demo zone with one player's three heroes standing on the floor, apart, in world
    // slot order (heroes wait below the floor until placed).
    void LoadPartyOfThree()
    {
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(Frame());
        CGame& game = GetGameObject();
        game.ClearHeroes();
        const char* const party[] = {"tavi", "brannoc", "sela"};
        for (int32_t i = 0; i < 3; ++i)
        {
            game.ChangeActivatingHero(i, handle_str<0>(party[i]));
            m_apHeroes[i] = game.CreateHero(party[i], i);
            ASSERT_NE(m_apHeroes[i], nullptr);
            m_apHeroes[i]->TeleportTo({-200.0f + 150.0f * float(i), -460.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
            ASSERT_EQ(m_apHeroes[i]->GetPlayerIndex(), 0) << "the one player's hero";
        }
    }
    CActor* m_apHeroes[3] = {};
};
} // namespace

TEST_F(HandOverGameTest, StartPlayerControlCyclesOnePlayersThreeHeroes)
{
    ASSERT_NO_FATAL_FAILURE(LoadPartyOfThree());
    CGame& game = GetGameObject();
    ASSERT_LT(m_apHeroes[0]->GetHandle() & 255u, m_apHeroes[1]->GetHandle() & 255u);
    ASSERT_LT(m_apHeroes[1]->GetHandle() & 255u, m_apHeroes[2]->GetHandle() & 255u);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    // Player 0 holds the first hero; the others are driven by their brains.
    EXPECT_EQ(GetPlayerActor(0), m_apHeroes[0]->GetHandle());
    EXPECT_FALSE(m_apHeroes[0]->IsAiControlled());
    EXPECT_TRUE(m_apHeroes[1]->IsAiControlled());
    EXPECT_TRUE(m_apHeroes[2]->IsAiControlled());

    for (int32_t step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(step);
        CActor* before = GetActor(GetPlayerActor(0));
        CActor* next = m_apHeroes[step % 3];
        ASSERT_EQ(StartPlayerControl(kFlagTeamHero, 0), next->GetHandle());
        EXPECT_EQ(GetPlayerActor(0), next->GetHandle());
        EXPECT_FALSE(next->IsAiControlled());
        ASSERT_NE(before, nullptr);
        EXPECT_TRUE(before->IsAiControlled()) << "the former hero's brain runs again";
        EXPECT_EQ(FindScriptEntity("_ACTIVE_HERO_"), next->GetHandle()) << "the scripts' active hero";
        // The camera snapped to the new hero: it looks at it on the next frame.
        ASSERT_TRUE(Frame());
        const SVec3* look = GetCamera().GetLookAt();
        ASSERT_NE(look, nullptr);
        EXPECT_LT(std::hypot(look->x - next->GetOrigin().x, look->y - next->GetOrigin().y), 60.0f);
    }
    // The player's hero dies: the player takes another living hero, now the lead hero.
    CActor* held = GetActor(GetPlayerActor(0));
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(game.GetPlayerHeroName(0), held->GetHandle());
    held->SetHealth(-1.0f);
    held->Die(0, true);
    CActor* taken = GetActor(GetPlayerActor(0));
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, held);
    EXPECT_TRUE(taken->IsAlive());
    EXPECT_FALSE(taken->IsAiControlled());
    EXPECT_EQ(game.GetLeadHero(), taken->GetHandle());
}

// After a hand-over the player drives a hero other than its own of the list: when that one
// dies the player takes the next living hero again, and when the last falls the lost
// game's dialog opens.
TEST_F(HandOverGameTest, EachDeathOfTheDrivenHeroHandsOverAndTheLastBringsTheGameOver)
{
    ASSERT_NO_FATAL_FAILURE(LoadPartyOfThree());
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_EQ(GetPlayerActor(0), m_apHeroes[0]->GetHandle());
    for (int32_t fallen = 0; fallen < 2; ++fallen)
    {
        SCOPED_TRACE(fallen);
        CActor* held = GetActor(GetPlayerActor(0));
        ASSERT_NE(held, nullptr);
        held->SetHealth(-1.0f);
        held->Die(0, true);
        CActor* taken = GetActor(GetPlayerActor(0));
        ASSERT_NE(taken, nullptr);
        EXPECT_NE(taken, held) << "the player took no other hero";
        EXPECT_TRUE(taken->IsAlive());
        EXPECT_FALSE(taken->IsAiControlled());
    }
    CActor* last = GetActor(GetPlayerActor(0));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    last->SetHealth(-1.0f);
    last->Die(0, true);
    ASSERT_TRUE(RunUntil(GameSeconds() + 3.5f));
    EXPECT_TRUE(GetPopupDialog().IsOpen()) << "the lost game's dialog";
}

namespace
{
// Knows the start sound only, and counts its 2D plays.
class CStartSound final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        return name && std::strcmp(name, "common/game/start") == 0 ? 3 : -1;
    }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    bool PlaySfx2D(int32_t id) override
    {
        m_iPlays += id == 3;
        return false;
    }
    int32_t m_iPlays = 0;
};
} // namespace

TEST_F(HandOverGameTest, ACompetitiveJoinOffersTheAiHeroesAndTakesTheChosenOne)
{
    ASSERT_NO_FATAL_FAILURE(LoadPartyOfThree());
    CGame& game = GetGameObject();
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.3f));
    ASSERT_EQ(GetPlayerActor(0), m_apHeroes[0]->GetHandle());

    ISoundSystem* sound = GetSoundSystem();
    CStartSound start;
    SetSoundSystem(&start);
    CMultiplayer& players = GetMultiplayer();
    CPopupDialog& popup = GetPopupDialog();
    popup.CloseAll();
    // Competitive co-op without a chosen hero: the dialog names every AI-driven hero, and
    // nothing else happens yet.
    players.CommitPlayer(1, 1, -1);
    ASSERT_TRUE(game.IsRuntimeFlag11());
    int32_t offered = 0;
    for (int32_t h = 0; h < 3; ++h)
    {
        if (!m_apHeroes[h]->IsAiControlled()) continue;
        char command[64];
        std::snprintf(command, sizeof(command), "multiplayerCommitPlayer(1,-1,%d)", h);
        ASSERT_LT(offered, popup.GetOptionCount());
        EXPECT_STREQ(popup.GetOptionCommand(offered), command);
        ++offered;
    }
    EXPECT_GE(offered, 1);
    EXPECT_EQ(popup.GetOptionCount(), offered);
    EXPECT_EQ(start.m_iPlays, 0);
    // The answer: the hero of index 2 becomes player 1's, stands still and plays the start
    // sound once.
    popup.CloseAll();
    m_apHeroes[2]->MoveTo({300.0f, -460.0f, 0.0f}, handle_str<3>(), 100.0f);
    ASSERT_TRUE(m_apHeroes[2]->HasMoveRequest());
    players.CommitPlayer(1, -1, 2);
    EXPECT_EQ(GetPlayerActor(1), m_apHeroes[2]->GetHandle());
    EXPECT_EQ(m_apHeroes[2]->GetPlayerIndex(), 1);
    EXPECT_FALSE(m_apHeroes[2]->IsAiControlled());
    EXPECT_FALSE(m_apHeroes[2]->HasMoveRequest());
    EXPECT_EQ(start.m_iPlays, 1);
    EXPECT_FALSE(popup.IsOpen());
    // A hero index that is taken binds nothing, and the sound still plays.
    players.CommitPlayer(1, -1, 0);
    EXPECT_EQ(GetPlayerActor(0), m_apHeroes[0]->GetHandle());
    EXPECT_EQ(start.m_iPlays, 2);
    // With no AI hero left to offer there is no dialog: the join goes on as a
    // co-operative one, with the start sound.
    m_apHeroes[1]->SetAiControlled(false);
    players.CommitPlayer(1, -1, -1);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(start.m_iPlays, 3);
    SetSoundSystem(sound);
    game.SetCoopMode(false);
    players.CancelPlayer(1);
}
