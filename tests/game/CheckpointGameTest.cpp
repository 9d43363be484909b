// Checkpoints and side missions in the headless game: a new game's zone arrival saves a
// checkpoint without a refusal, a recovery puts the heroes back where the checkpoint found
// them, the side-mission stack holds two records at most, and the difficulty dialog's
// options run as the script calls they are.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "core/Report.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/session/GameObject.h"
#include "ui/menus/PopupDialog.h"

namespace
{
std::vector<std::string> g_reports;
void Collect(const char* message)
{
    g_reports.emplace_back(message);
}

class CheckpointGameTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_reports.clear();
        core::SetErrorSink(Collect);
    }
    void TearDown() override
    {
        core::SetErrorSink(nullptr);
        GameTest::TearDown();
    }
    // Steps frames until the zone plays with its four heroes and the arrival checkpoint
    // has been pushed.
    void PlayUntilCheckpoint()
    {
        const float until = GameSeconds() + 5.0f;
        while (GameSeconds() < until &&
               !(GetMap().IsZoneActive() && GetGameObject().GetHeroCount() == 4 && Stack().iCount == 1))
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetMap().IsZoneActive());
        ASSERT_EQ(GetGameObject().GetHeroCount(), 4);
        ASSERT_EQ(Stack().iCount, 1);
    }
    static SSideMissionStack& Stack() { return GetMissionMgr().GetSaveBlock(); }
    static std::string Reports()
    {
        std::string all;
        for (const std::string& r : g_reports)
            all += r;
        return all;
    }
    static int32_t Heroes(uint32_t (&heroes)[CGame::kPlayers])
    {
        return GetGameObject().GetHeroes(heroes, -1);
    }
};
} // namespace

TEST_F(CheckpointGameTest, ANewGameSavesTheArrivalCheckpointWithoutARefusal)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("newgame 1"));
    ASSERT_NO_FATAL_FAILURE(PlayUntilCheckpoint());
    // A few more frames: the checkpoint is saved once, not again and again.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(Reports(), "");

    EXPECT_EQ(Stack().iCount, 1);
    EXPECT_EQ(GetGameObject().GetCheckpointCount(), 1);
    const SZoneHeroState& top = *Stack().Top();
    EXPECT_STREQ(top.acZoneName, "demo_zone");
    for (int32_t slot = 0; slot < CGame::kPlayers; ++slot)
        EXPECT_STREQ(top.aNames[slot].acText, GetGameObject().GetPlayerCharacter(slot).c_str()) << slot;
}

TEST_F(CheckpointGameTest, ARecoveryPutsTheHeroesBackWhereTheCheckpointFoundThem)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("newgame 1"));
    ASSERT_NO_FATAL_FAILURE(PlayUntilCheckpoint());
    CGame& game = GetGameObject();

    // The party walks off from the start, and a checkpoint is saved there.
    uint32_t heroes[CGame::kPlayers];
    ASSERT_EQ(Heroes(heroes), 4);
    SVec3 start[CGame::kPlayers];
    for (int32_t i = 0; i < 4; ++i)
    {
        CEntity* hero = GetEntity(heroes[i]);
        start[i] = hero->GetOrigin();
        hero->SetOrigin({start[i].x + 80.0f, start[i].y + 40.0f, start[i].z});
    }
    ASSERT_TRUE(Exec("runscript checkpointSave()"));
    // The old record goes at once and the new one is pushed on the next update.
    EXPECT_EQ(Stack().iCount, 0);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(Stack().iCount, 1);
    ASSERT_EQ(game.GetCheckpointCount(), 1);
    const SZoneHeroState saved = *Stack().Top();
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(saved.afPose[i][0], start[i].x + 80.0f, 1.0f) << i;
        EXPECT_NEAR(saved.afPose[i][1], start[i].y + 40.0f, 1.0f) << i;
    }

    // Further on, then the game-over popup's first option, back to the checkpoint: the zone
    // loads again and the heroes (new actors) stand where the checkpoint found them, not at
    // the zone's start.
    for (int32_t i = 0; i < 4; ++i)
        GetEntity(heroes[i])->SetOrigin({start[i].x - 120.0f, start[i].y, start[i].z});
    game.GameOver(0);
    ASSERT_TRUE(GetPopupDialog().IsOpen());
    ASSERT_TRUE(GetPopupDialog().Choose(0));
    ASSERT_TRUE(Frame());
    ASSERT_EQ(Heroes(heroes), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        const SVec3& at = GetEntity(heroes[i])->GetOrigin();
        EXPECT_NEAR(at.x, saved.afPose[i][0], 1.0f) << i;
        EXPECT_NEAR(at.y, saved.afPose[i][1], 1.0f) << i;
    }
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    // The reloaded zone's arrival checkpoint takes the popped record's place.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Stack().iCount, 1);
    EXPECT_EQ(game.GetCheckpointCount(), 1);
    EXPECT_EQ(Reports(), "");
}

TEST_F(CheckpointGameTest, TheSideMissionStackHoldsTwoRecordsAndPopsWithoutTravelWhenAsked)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("newgame 1"));
    ASSERT_NO_FATAL_FAILURE(PlayUntilCheckpoint());
    CGame& game = GetGameObject();
    CEntity* crate = GetWorld()->FindEntityByName("demo_crate");
    ASSERT_NE(crate, nullptr);

    // A push naming an entity keeps its place as the way back; a number that names no
    // entity is read as the argument all the same and anchors nothing.
    ASSERT_TRUE(Exec(("pushsidemission " + std::to_string(crate->GetHandle())).c_str()));
    ASSERT_EQ(Stack().iCount, 2);
    EXPECT_FLOAT_EQ(Stack().Top()->afReturnPoint[0], crate->GetOrigin().x);
    EXPECT_FLOAT_EQ(Stack().Top()->afReturnPoint[1], crate->GetOrigin().y);
    EXPECT_EQ(game.GetCheckpointCount(), 2);

    // The third push changes neither the records nor the pushed game states.
    const SSideMissionStack before = Stack();
    ASSERT_TRUE(Exec("pushsidemission 999999;pushsidemission"));
    EXPECT_EQ(Stack().iCount, 2);
    EXPECT_EQ(std::memcmp(&before, &Stack(), sizeof(before)), 0);
    EXPECT_EQ(game.GetCheckpointCount(), 2);

    // "popsidemission 1 1" drops the top record where the heroes are: no load.
    uint32_t heroes[CGame::kPlayers];
    ASSERT_EQ(Heroes(heroes), 4);
    const uint32_t firstHero = heroes[0];
    ASSERT_TRUE(Exec("popsidemission 1 1"));
    EXPECT_EQ(Stack().iCount, 1);
    EXPECT_EQ(game.GetCheckpointCount(), 1);
    ASSERT_EQ(Heroes(heroes), 4);
    EXPECT_EQ(heroes[0], firstHero) << "the zone was not loaded again";

    // Cancelling forgets the record; on an empty stack it, and a pop, change nothing.
    ASSERT_TRUE(Exec("cancelsidemission"));
    EXPECT_EQ(Stack().iCount, 0);
    ASSERT_TRUE(Exec("cancelsidemission;popsidemission"));
    EXPECT_EQ(Stack().iCount, 0);
    ASSERT_TRUE(Exec("pushsidemission;pushsidemission;clearsidemissions"));
    EXPECT_EQ(Stack().iCount, 0);
    // A return from a side mission with no record loads the zone and pops nothing.
    ASSERT_TRUE(Exec("loadmap demo_zone 1"));
    EXPECT_EQ(Stack().iCount, 0);
    EXPECT_TRUE(GetGameObject().IsZoneLoaded());

    // The optional numbers of "loadmap" never take the line's next command; through the
    // team menu the zone is not loaded here.
    ASSERT_TRUE(Exec("loadmap demo_zone;pushsidemission"));
    EXPECT_EQ(Stack().iCount, 1);
    ASSERT_EQ(Heroes(heroes), 4);
    const uint32_t loadedHero = heroes[0];
    ASSERT_TRUE(Exec("loadmap demo_zone2 0 1;cancelsidemission"));
    EXPECT_EQ(Stack().iCount, 0);
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    ASSERT_EQ(Heroes(heroes), 4);
    EXPECT_EQ(heroes[0], loadedHero);
    EXPECT_EQ(Reports(), "");
}

TEST_F(CheckpointGameTest, TheDifficultyDialogsOptionsRunAsScriptsAndStartTheFirstMission)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("runscript unlockHardDifficulty()"));
    ASSERT_TRUE(Exec("startgamedialog"));
    CPopupDialog& popup = GetPopupDialog();
    ASSERT_TRUE(popup.IsOpen());
    // Hard is unlocked, so the difficulty asks which stats the heroes start with.
    ASSERT_TRUE(popup.ChooseCommand("setDifficultyLevel(2)"));
    EXPECT_EQ(GetGameObject().GetDifficulty(), 2u);
    ASSERT_TRUE(popup.IsOpen());
    ASSERT_STREQ(popup.GetOptionCommand(0), "useDefaultStats()");
    ASSERT_TRUE(popup.ChooseCommand("useDefaultStats()"));
    EXPECT_FALSE(popup.IsOpen());
    ASSERT_NO_FATAL_FAILURE(PlayUntilCheckpoint());
    EXPECT_STREQ(GetMap().GetCurrentZoneName(), "demo_zone");
    EXPECT_EQ(Reports(), "");
}
