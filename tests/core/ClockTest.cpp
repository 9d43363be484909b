// The game clock driven by a fake engine time source.
#include "core/Clock.h"

#include <gtest/gtest.h>

namespace
{
int64_t g_now = 0;
int64_t FakeNow()
{
    return g_now;
}
constexpr int64_t kSecond = 1'000'000'000;

class ClockTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Gap::Core::igTimer::setTimeSource(FakeNow);
        g_now = 0;
        clock = new CClock(); // the timer starts at fake time 0
    }
    void TearDown() override
    {
        delete clock;
        Gap::Core::igTimer::setTimeSource(nullptr);
    }
    CClock* clock = nullptr;
};
} // namespace

TEST_F(ClockTest, PauseKeepsGameTimeStillAndOffsetsItAfterwards)
{
    g_now = 10 * kSecond;
    clock->Pause();
    g_now = 12 * kSecond;
    EXPECT_FLOAT_EQ(clock->GetGameSeconds(), 10.0f);
    EXPECT_TRUE(clock->IsPaused());
    g_now = 14 * kSecond;
    clock->TogglePause();
    EXPECT_FALSE(clock->IsPaused());
    g_now = 20 * kSecond;
    EXPECT_FLOAT_EQ(clock->GetGameSeconds(), 16.0f);
    EXPECT_FLOAT_EQ(clock->GetSeconds(false), 20.0f); // raw time ignores pauses
    clock->Resume();                                  // resuming a running clock does nothing
    EXPECT_FLOAT_EQ(clock->GetGameSeconds(), 16.0f);

    clock->AddPauseOffset(-2.0f);
    EXPECT_FLOAT_EQ(clock->GetGameSeconds(), 18.0f);
}

TEST_F(ClockTest, LapMeasuresGameTimeSinceTheMark)
{
    g_now = 20 * kSecond;
    EXPECT_FLOAT_EQ(clock->MarkLap(), 20.0f);
    g_now = 25 * kSecond;
    EXPECT_FLOAT_EQ(clock->GetLapSeconds(), 5.0f);
}

TEST_F(ClockTest, FixedStepAdvancesOnlyWhenStepped)
{
    clock->SetFixedRate(30.0f);
    EXPECT_EQ(clock->GetFixedStep(), 33'333'336);
    g_now = 50 * kSecond;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clock->Step(), 33'333'336);
    EXPECT_EQ(clock->GetGameNanoseconds(), 100'000'008);
    EXPECT_NEAR(clock->GetSeconds(true), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(clock->GetSeconds(false), 50.0f);

    clock->SetFixedRate(0.0f); // ignored
    EXPECT_EQ(clock->GetFixedStep(), 33'333'336);

    // A pause between two steps adds nothing to the offset in fixed-step mode.
    clock->Pause();
    g_now = 60 * kSecond;
    clock->Resume();
    EXPECT_EQ(clock->GetGameNanoseconds(), 100'000'008);
}

TEST_F(ClockTest, PendingStepIsAdoptedAtTheNextStep)
{
    clock->SetFixedRate(30.0f);
    clock->SetPendingStep(0.5f);
    EXPECT_EQ(clock->Step(), kSecond / 2);
    EXPECT_EQ(clock->Step(), kSecond / 2);
    EXPECT_EQ(clock->GetGameNanoseconds(), kSecond);
}

TEST_F(ClockTest, ClearingTheStepWhilePausedKeepsTheSteppedPauseReading)
{
    clock->SetFixedRate(10.0f);
    clock->Step();
    clock->Pause(); // paused at 0.1 s of stepped time
    EXPECT_NEAR(clock->GetPausedAt(), 0.1f, 1e-6f);
    clock->ClearFixedRate();
    g_now = 3 * kSecond;
    clock->Resume(); // offset += timer reading - stepped pause reading
    EXPECT_NEAR(clock->GetGameSeconds(), 0.1f, 1e-6f);
}

TEST_F(ClockTest, SetTimeMovesTimerAndSteppedTime)
{
    g_now = 5 * kSecond;
    clock->SetTime(2.0f, true);
    EXPECT_FLOAT_EQ(clock->GetSeconds(false), 2.0f);
    EXPECT_FLOAT_EQ(clock->GetPausedAt(), 2.0f);
    g_now = 6 * kSecond;
    EXPECT_FLOAT_EQ(clock->GetGameSeconds(), 3.0f);
}

// A stepped game that stood while real time went on (an online game waiting for a lost
// player) goes on from its stepped reading once the step is cleared, not from the real
// time that passed.
TEST_F(ClockTest, ClearingTheStepGoesOnFromTheSteppedReading)
{
    clock->SetFixedRate(10.0f);
    clock->SetTime(1.0f, true);
    for (int i = 0; i < 10; ++i)
        clock->Step();
    g_now = 30 * kSecond;
    EXPECT_NEAR(clock->GetGameSeconds(), 2.0f, 1e-5f);
    clock->ClearFixedRate();
    EXPECT_NEAR(clock->GetGameSeconds(), 2.0f, 1e-5f);
    EXPECT_NEAR(clock->GetSeconds(true), 2.0f, 1e-5f);
    g_now = 31 * kSecond;
    EXPECT_NEAR(clock->GetGameSeconds(), 3.0f, 1e-5f);
}

// A repeatable run keeps its own step: an online session's end clears the game's rate, and
// the clock must not fall back to the timer in the middle of the run.
TEST_F(ClockTest, ClearingTheGameRateReturnsToTheRunsOwnStep)
{
    clock->SetRunFixedRate(120.0f);
    const int64_t runStep = clock->GetFixedStep();
    clock->SetFixedRate(35.0f);
    clock->SetPendingStep(0.5f);
    EXPECT_NE(clock->GetFixedStep(), runStep);
    clock->ClearFixedRate();
    EXPECT_EQ(clock->GetFixedStep(), runStep);
    g_now = 40 * kSecond; // the timer's time never shows in the stepped reading
    const int64_t before = clock->GetNanoseconds(true);
    EXPECT_EQ(clock->Step(), runStep); // the pending step went with the cleared rate
    EXPECT_EQ(clock->GetNanoseconds(true), before + runStep);
}
