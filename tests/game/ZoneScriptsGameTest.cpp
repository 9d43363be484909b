// What the campaign's zone scripts set as the party arrives, each started by a new game:
// the marsh's champion shows its health and the HUD its danger; the fen's tide runs against
// the party until the keep's gate stops it, and never once the party has seen the keep;
// the places the party has seen are counted for the stage guard's answer, whose answers
// follow the road the party has come by; the stage's show pays the leader its prize.
#include <cmath>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"
#include "script/Interpreter.h"
#include "ui/hud/Hud.h"

namespace
{
CEntity* Find(const char* name)
{
    IWorld* world = GetWorld();
    return world ? world->FindEntityByName(name) : nullptr;
}

int32_t GameVar(const char* name)
{
    const CVariable* v = GetScriptSystem()->GetGameVar(name);
    return v ? v->AsInt() : 0;
}

float TimerLeft()
{
    float left = 0.0f;
    GetGameObject().GetMissionTimer(&left, nullptr, nullptr);
    return left;
}
} // namespace

// The marsh at dusk: the hedge knight's health bar is up, the danger gauge shows, and the
// marsh counts among the places seen; the landing's arrival lowers the gauge and counts the
// landing too (two places: the stage guard's answer for travellers).
TEST_F(GameTest, TheMarshAndTheLandingSetTheirSceneAndCountThePlacesSeen)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    CEntity* knight = Find("hedge_knight_1");
    ASSERT_NE(knight, nullptr);
    EXPECT_TRUE(knight->TestFlag(34)) << "the champion's health bar shows";
    EXPECT_NEAR(GetHud().GetDangerLevel(), 0.6f, 0.01f);
    EXPECT_EQ(GameVar("demo_places"), 1);

    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.5f));
    EXPECT_NEAR(GetHud().GetDangerLevel(), 0.0f, 0.01f);
    EXPECT_EQ(GameVar("demo_places"), 3) << "the marsh and the landing";
}

// The fen's tide: a minute and a half on the mission timer as the party arrives, half a
// minute more on the easiest difficulty; reaching the keep's gate stops it. Once the keep
// has been seen the fen starts no tide.
TEST_F(GameTest, TheFensTideRunsUntilTheKeepsGate)
{
    const struct
    {
        int32_t m_iDifficulty;
        float m_fSeconds;
    } cases[] = {{1, 90.0f}, {0, 120.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.m_iDifficulty);
        ASSERT_TRUE(Frame());
        char line[64];
        snprintf(line, sizeof(line), "newgame %d", int(c.m_iDifficulty));
        ASSERT_TRUE(ExecUntilZonePlays(line));
        ASSERT_EQ(int32_t(GetGameObject().GetDifficulty()), c.m_iDifficulty);
        ASSERT_TRUE(Exec("loadmap demo_fen"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
        EXPECT_TRUE(GetGameObject().IsMissionTimerRunning());
        EXPECT_GT(TimerLeft(), c.m_fSeconds - 10.0f);
        EXPECT_LE(TimerLeft(), c.m_fSeconds);

        ASSERT_TRUE(Exec("runscript demo_fen_checkpoint"));
        ASSERT_TRUE(Frame());
        EXPECT_FALSE(GetGameObject().IsMissionTimerRunning()) << "the keep's gate beats the tide";

        ASSERT_TRUE(Exec("loadmap demo_keep"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_keep"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
        ASSERT_TRUE(Exec("loadmap demo_fen"));
        ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
        ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
        EXPECT_FALSE(GetGameObject().IsMissionTimerRunning()) << "no tide once the keep is seen";
    }
}

// A tide that runs out dims the fen and stops the timer.
TEST_F(GameTest, TheFensTideRunningOutStopsItsTimer)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_fen"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_fen"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    ASSERT_TRUE(GetGameObject().IsMissionTimerRunning());
    ASSERT_TRUE(Exec("runscript timerStart(0.5,0.0,'demo_fen_tide')"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_FALSE(GetGameObject().IsMissionTimerRunning());
}

// The stage guard's answers follow the road: the travellers' answer once the party has
// seen two places, the flood's once the ferryman told of it; the travellers' answer sends
// the guard off the field.
TEST_F(GameTest, TheStageGuardsAnswersFollowThePartysRoad)
{
    const struct
    {
        int32_t m_iPlaces, m_iFlood, m_iShown;
    } cases[] = {{1, 0, 2}, {3, 0, 3}, {3, 1, 4}, {1, 1, 3}};
    ASSERT_TRUE(Frame());
    CConversationSystem& talks = GetConversationSystem();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "places " << c.m_iPlaces << ", flood " << c.m_iFlood);
        char line[96];
        snprintf(line, sizeof(line), "runscript setGameVar('demo_places', %d)", int(c.m_iPlaces));
        ASSERT_TRUE(Exec(line));
        snprintf(line, sizeof(line), "runscript setGameVar('ferry_flood', %d)", int(c.m_iFlood));
        ASSERT_TRUE(Exec(line));
        ASSERT_TRUE(Exec("loadmap demo_stage"));
        ASSERT_TRUE(GetMap().IsZoneActive());
        ASSERT_TRUE(RunUntil(GameSeconds() + 3.2f));
        ASSERT_TRUE(talks.IsActive());
        EXPECT_EQ(talks.GetShownCount(), c.m_iShown);
        if (c.m_iShown == 3 && c.m_iFlood == 0)
        {
            talks.SelectResponse(2);
            ASSERT_TRUE(Frame());
            EXPECT_FALSE(talks.IsActive());
            const CActor* guard = AsActor(Find("stage_guard"));
            ASSERT_NE(guard, nullptr);
            EXPECT_NE(guard->GetTeam(), kFlagTeamEnemy) << "the guard stood down";
        }
        talks.EndConversation();
    }
}

// The stage's show ends with its prize: a point of striking for the player's hero.
TEST_F(GameTest, TheStagesShowPaysTheLeaderAPointOfStriking)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_stage"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_stage"));
    const float start = GameSeconds();
    const CActor* hero = GetActor(GetGameObject().GetHero(0));
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->IsAiControlled());
    const SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_NE(record, nullptr);
    const int32_t before = record->m_attributes.GetAttribute(0);
    ASSERT_TRUE(RunUntil(start + 3.2f));
    GetConversationSystem().EndConversation();
    ASSERT_TRUE(RunUntil(start + 9.8f));
    ASSERT_STREQ(GetMap().GetCurrentZoneName(), "demo_stage");
    EXPECT_EQ(int32_t(record->m_attributes.GetAttribute(0)), before + 1);
}
