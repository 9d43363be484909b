// The game frame: frame and game time on the clock, the order of its steps and their
// gating, the mission timer and recall, slow motion, control locks and the lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Command.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"

namespace
{
// Drives CGame one frame at a time on a hand-stepped clock and checks the times, the order of the
// steps and the timed effects. Frame advances the clock and then calls Update, which reports each
// traced step through Record into g_trace. The fixture makes a new CGame for each test, but the
// map, the clock and the command queue are shared, so SetUp and TearDown put them into a known
// state. Most timed checks rest on two rules: a frame counts for at most 0.1 s, and world steps
// need an active zone.
std::vector<std::string> g_trace;

// A plain function has no fixture to write to, which is why the trace is a global.
void Record(const char* step)
{
    g_trace.push_back(step);
}

// A game object on a clock stepped by hand, with the zone map in a known state.
class GameFrame : public ::testing::Test
{
  protected:
    // Clears the map state, since a test that turns on kZoneActive would otherwise leave the world
    // steps running in the next one. The time is set to 0 before the lap is marked, so the first
    // frame measures only its own step.
    void SetUp() override
    {
        g_trace.clear();
        GetMap().SetState(0xFF, false);
        GetMap().SetZoneToLoad("");
        GetClock().Resume();
        GetClock().SetFixedRate(10.0f);
        GetClock().SetTime(0.0f, true);
        GetClock().MarkLap();
        game.SetFrameTrace(Record);
    }
    // Recall tests queue commands, which must not reach later tests.
    void TearDown() override
    {
        GetClock().ClearFixedRate();
        GetCommand().ClearPending();
    }
    // Advances the clock by seconds and runs one game frame.
    void Frame(float seconds)
    {
        // The clock has to move before the game updates, because Update measures the time that
        // passed on it. A bare game.Update() therefore sees none.
        GetClock().SetPendingStep(seconds);
        GetClock().Step();
        game.Update();
    }
    CGame game;
};
} // namespace

TEST_F(GameFrame, ALongFrameIsCutToATenthAndTheRestGoesToThePauseOffset)
{
    // Of the 0.5 s, 0.1 s counts as game time and 0.4 s is added to the pause offset.
    Frame(0.5f);
    EXPECT_NEAR(game.GetFrameTime(), 0.1f, 1e-5f);
    EXPECT_NEAR(game.GetGameTime(), 0.1f, 1e-5f);
    EXPECT_NEAR(GetClock().GetGameSeconds(), 0.1f, 1e-5f);
    EXPECT_NEAR(game.GetPauseOffsetAdded(), 0.4f, 1e-5f);

    Frame(0.05f);
    EXPECT_NEAR(game.GetFrameTime(), 0.05f, 1e-5f);
    EXPECT_NEAR(game.GetGameTime(), 0.15f, 1e-5f);

    // The frame time is then the minimum rather than 0.
    game.Update(); // no clock time passed
    EXPECT_FLOAT_EQ(game.GetFrameTime(), CGame::kMinFrameTime);
}

TEST_F(GameFrame, TheTimeScaleNeverGoesBelowTheMinimumFactor)
{
    struct SCase
    {
        std::vector<float> factors;
        float scale;
    };
    // The smallest factor wins and factors are not multiplied: 0.8 and 0.5 give 0.5, not 0.4. The
    // result stays between 0.5 and 1, so 2.0 gives 1.0 and -1.0 gives 0.5, and an empty list gives
    // 1.0.
    const SCase cases[] = {
        {{0.8f, 0.5f, 1.0f}, 0.5f}, {{0.9f}, 0.9f}, {{2.0f}, 1.0f}, {{-1.0f}, 0.5f}, {{}, 1.0f}};
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(CGame::CombineTimeFactors(c.factors.data(), int32_t(c.factors.size())), c.scale);
    EXPECT_FLOAT_EQ(game.GetEffectiveTimeScale(), 1.0f);
}

TEST_F(GameFrame, SlowMotionSlowsGameTime)
{
    Frame(0.05f);
    game.SetGameSpeed(0.5f, 10.0f);
    Frame(0.08f);
    // Half of the frame goes to the pause offset.
    EXPECT_NEAR(game.GetFrameTime(), 0.04f, 1e-5f);
    // 0.05 from the first frame plus 0.08 * 0.5 = 0.04 from the slowed one.
    EXPECT_NEAR(game.GetGameTime(), 0.09f, 1e-5f);
}

TEST_F(GameFrame, HitPauseHoldsThenRampsBackToFullSpeed)
{
    game.SetGameTime(10.0f);
    game.StartHitPause(1.0f, 0.5f, 2.0f, 1.0f);
    struct SCase
    {
        float t, factor;
    };
    // The values fit a very slow start of 0.025 s, then 2 s at 0.5 until 12.025, then a ramp of 1
    // s. At 12.525 the ramp is half done: 0.5 + 0.5 * 0.5 = 0.75.
    const SCase cases[] = {{10.02f, 0.025f}, {10.03f, 0.5f}, {12.0f, 0.5f}, {12.525f, 0.75f}, {13.1f, 1.0f}};
    for (const SCase& c : cases)
    {
        game.SetGameTime(c.t);
        Frame(0.01f);
        // The factor is taken from the game time of the previous frame.
        EXPECT_NEAR(game.GetSlowMotionFactor(), c.factor, 1e-4f) << c.t;
        game.SetGameTime(c.t);
    }
}

TEST_F(GameFrame, BeforeAZoneIsLoadedOnlyTheClockStepsRun)
{
    Frame(0.05f);
    // No step is traced without OnZoneLoaded, though the update itself is counted.
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(game.GetUpdateCount(), 1u);
}

TEST_F(GameFrame, TheStepsRunInOrderAndTheWorldSystemsOnlyWhileTheZoneRuns)
{
    game.OnZoneLoaded();
    Frame(0.05f);
    // Only the steps whose owners exist are traced; the others wait as marked calls.
    const std::vector<std::string> common = {"AmbientLightFade",
                                             "CSimulator::Update",
                                             "CCombatSystem::BeginFrame",
                                             "CharacterTimers",
                                             "CGame::UpdateHintMarkers",
                                             "AutoSpend",
                                             "PlayerButtons",
                                             "CameraInput",
                                             "PlayfieldCamera",
                                             "CSmartEntMgr::Update",
                                             "CEntityVisibility::Update",
                                             "RecallCountdown",
                                             "MissionTimer",
                                             "CGameSound::Update",
                                             "ScreenFades",
                                             "ButtonCombo",
                                             "CoopRecovery"};
    // Kept out of the common list because the world systems run between this step and the common
    // ones.
    std::vector<std::string> loaded = {"CMultiplayer::UpdatePlayers"};
    loaded.insert(loaded.end(), common.begin(), common.end());
    // Compares the whole sequence, so adding, removing or moving a traced step means changing
    // these lists too.
    EXPECT_EQ(g_trace, loaded);

    // Drops the first frame's steps so that the second frame is compared alone.
    g_trace.clear();
    GetMap().SetState(CMap::kZoneActive, true);
    Frame(0.05f);
    std::vector<std::string> running = {"CMultiplayer::UpdatePlayers", "CScheduler::Update",
                                        "CPythonGameInterface::Update", "CPathGrid::Update", "PartyLight"};
    running.insert(running.end(), common.begin(), common.end());
    EXPECT_EQ(g_trace, running);
}

TEST_F(GameFrame, TheMissionTimerRunsOnlyAPlainScriptOnceWhenItExpires)
{
    game.OnZoneLoaded();
    game.StartMissionTimer(0.1f, "act1/timeout");
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_STREQ(game.GetLastRunScript(), "act1/timeout");
    game.StartMissionTimer(0.1f, "other");
    // A timer already below zero does not fire, so "other" never becomes the last script run.
    game.GetSavedState()->fTimerRemaining = -1.0f;
    Frame(0.1f);
    EXPECT_STREQ(game.GetLastRunScript(), "act1/timeout");

    // A saved name that leaves the scripts folder is not run.
    game.StartMissionTimer(0.05f, "../../save/evil");
    // The frame outlasts the 0.05 s timer, so it is the name that keeps the script from running.
    Frame(0.1f);
    EXPECT_STREQ(game.GetLastRunScript(), "act1/timeout");
}

TEST_F(GameFrame, TheRecallCountdownStopsAtZero)
{
    game.OnZoneLoaded();
    game.SetRecallValue(0.06f);
    Frame(0.05f);
    EXPECT_NEAR(game.GetRecallValue(), 0.01f, 1e-5f);
    // 0.01 - 0.05 would be negative; the value is held at 0 and stays there on the next frame.
    Frame(0.05f);
    EXPECT_FLOAT_EQ(game.GetRecallValue(), 0.0f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(game.GetRecallValue(), 0.0f);
}

TEST_F(GameFrame, RecallGoesToTheExtractionZoneAndBackAndRefusesUnsafeNames)
{
    const float where[3] = {1, 2, 3};
    // Recalling from an ordinary zone stores that zone and the position as the way back. Recalling
    // from the extraction zone itself uses the stored zone up and sets the title to "none".
    GetMap().SetZoneToLoad("act1/town");
    EXPECT_TRUE(game.RecallToExtraction("act1/extract", where));
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "act1/town");
    float back[3];
    game.GetZoneTitlePosition(back);
    EXPECT_EQ(back[2], 3.0f);
    // Empties the queue after each accepted recall, so the count at the end shows that the refused
    // ones queued nothing.
    GetCommand().ClearPending();

    GetMap().SetZoneToLoad("act1/extract");
    EXPECT_TRUE(game.RecallToExtraction("act1/extract", where));
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "none");
    GetCommand().ClearPending();

    // A return zone from a saved game that would add commands is refused and kept.
    game.SetCurrentZoneTitle("town;quit");
    EXPECT_FALSE(game.RecallToExtraction("act1/extract", where));
    EXPECT_STREQ(game.GetCurrentZoneTitle(), "town;quit");
    // Back in an ordinary zone, so now the name of the extraction zone is checked: one with a
    // space and a null one are refused.
    GetMap().SetZoneToLoad("act1/town");
    EXPECT_FALSE(game.RecallToExtraction("act1/ex tract", where));
    EXPECT_FALSE(game.RecallToExtraction(nullptr, where));
    EXPECT_EQ(GetCommand().GetQueuedCount(), 0);
}

TEST_F(GameFrame, ControlLocks)
{
    game.SetGameTime(5.0f);
    EXPECT_FALSE(game.LogEntities(-1));
    // Locks player 1 from 5.0 to 7.0. LogEntities tells whether the lock applies: other players
    // are free, and asking for -1 gives false because not everyone is locked.
    game.LockControls(2.0f, 1);
    EXPECT_TRUE(game.LogEntities(1));
    EXPECT_FALSE(game.LogEntities(0));
    EXPECT_FALSE(game.LogEntities(-1));
    game.SetGameTime(7.5f);
    EXPECT_FALSE(game.LogEntities(1));

    // Player -1 locks everyone, and a duration of 0 has no end, so the lock still holds at 1000.
    game.LockControls(0.0f, -1); // until replaced
    game.SetGameTime(1000.0f);
    EXPECT_TRUE(game.LogEntities(-1));
    EXPECT_TRUE(game.LogEntities(3));
    // Replaces the endless lock with one that ends at 1001.
    game.LockControls(1.0f, -1);
    game.SetGameTime(1001.5f);
    EXPECT_FALSE(game.LogEntities(-1));
    game.LockControls(5.0f, 4); // no such player
    EXPECT_FALSE(game.LogEntities(4));
}

TEST_F(GameFrame, LightColoursFadeOrSwitchAtOnce)
{
    game.OnZoneLoaded();
    // The party light step runs only while the zone is active; without this its fades would stand
    // still.
    GetMap().SetState(CMap::kZoneActive, true);
    game.SetGameTime(0.0f);
    game.SetPartyLightColor(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(game.GetPartyLightColor().r, 1.0f);
    game.SetPartyLightColor(0.0f, 1.0f, 0.0f, 1.0f);
    game.SetAmbientLightColor(0.0f, 0.0f, 1.0f, 1.0f);
    game.SetPartyLightRadiusScale(3.0f, 1.0f);
    Frame(0.05f);
    Frame(0.05f);
    Frame(0.05f);
    // The fades take the game time of this frame: 0.15 s of 1 s.
    EXPECT_NEAR(game.GetPartyLightColor().g, 0.15f, 1e-4f);
    EXPECT_NEAR(game.GetAmbientLightColor().b, 0.15f, 1e-4f);
    // 1 + (3 - 1) * 0.15 = 1.3.
    EXPECT_NEAR(game.GetPartyLightRadiusScale(), 1.3f, 1e-4f);
    // A colour with no duration cancels the running fade.
    game.SetPartyLightColor(0.2f, 0.2f, 0.2f, 0.0f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(game.GetPartyLightColor().g, 0.2f);
    // Twenty frames of 0.1 s pass the end of the 1 s fades. One long frame would not do, since it
    // counts for only 0.1 s.
    for (int i = 0; i < 20; ++i)
        Frame(0.1f);
    EXPECT_FLOAT_EQ(game.GetAmbientLightColor().b, 1.0f);
    EXPECT_FLOAT_EQ(game.GetPartyLightRadiusScale(), 3.0f);
}
