// Frame pacing against a settable time source: a frame starts when it is due and never
// earlier, the wait sleeps while more than the spin margin is left and spins the rest,
// a long frame is followed at once, and an unpaced run goes back to back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/FramePacing.h"

namespace
{
using Gap::Core::igTimer;

// Every reading of the fake clock advances it by a microsecond, as a spinning loop would
// see a real one move; a sleep advances it by what was asked plus a settable lateness.
constexpr int64_t kTick = 1000;
int64_t g_now = 0;
int64_t g_oversleep = 0;
std::vector<int64_t> g_sleeps;

int64_t FakeNow()
{
    return g_now += kTick;
}
void FakeSleep(int64_t nanoseconds)
{
    g_sleeps.push_back(nanoseconds);
    g_now += nanoseconds + g_oversleep;
}

class FramePacingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_now = 1000000000;
        g_oversleep = 0;
        g_sleeps.clear();
        igTimer::setTimeSource(FakeNow);
        igTimer::setSleepFunction(FakeSleep);
        SetFramePacingOn(true);
    }
    void TearDown() override
    {
        igTimer::setTimeSource(nullptr);
        igTimer::setSleepFunction(nullptr);
        SetFramePacingOn(true);
    }

    // Runs one frame per work length; each frame records its start and the sleeps made
    // in the wait before it, then takes its work's time.
    struct SFrame
    {
        int64_t m_start;
        std::vector<int64_t> m_sleepsBefore;
    };
    std::vector<SFrame> Run(const std::vector<int64_t>& work)
    {
        std::vector<SFrame> frames;
        size_t at = 0;
        RunPacedFrames(kMinFrameNs,
                       [&]
                       {
                           frames.push_back({g_now, g_sleeps});
                           g_sleeps.clear();
                           if (at == work.size()) return false;
                           g_now += work[at++];
                           return true;
                       });
        return frames;
    }
};
} // namespace

TEST_F(FramePacingTest, FramesStartWhenDueNeverEarlierAndSleepUntilTheSpinMargin)
{
    // Work of 1 ms, 8.2 ms (less than the margin left), 20 ms (over the frame time) and 0.
    const std::vector<int64_t> work = {1000000, 8200000, 20000000, 0};
    const std::vector<SFrame> frames = Run(work);
    ASSERT_EQ(frames.size(), work.size() + 1);
    for (size_t i = 1; i < frames.size(); ++i)
    {
        const int64_t gap = frames[i].m_start - frames[i - 1].m_start;
        SCOPED_TRACE(i);
        EXPECT_GE(gap, kMinFrameNs);
        const int64_t idle = kMinFrameNs - work[i - 1];
        if (idle > kFrameSpinMarginNs)
        {
            // One sleep up to the margin, then only the spin: on time within a few readings.
            ASSERT_EQ(frames[i].m_sleepsBefore.size(), 1u);
            EXPECT_NEAR(double(frames[i].m_sleepsBefore[0]), double(idle - kFrameSpinMarginNs), 4.0 * kTick);
            EXPECT_LE(gap, kMinFrameNs + 4 * kTick);
        }
        else if (idle > 0)
        {
            EXPECT_TRUE(frames[i].m_sleepsBefore.empty());
            EXPECT_LE(gap, kMinFrameNs + 4 * kTick);
        }
        else
        {
            // A frame longer than the frame time is followed at once, with no catching up.
            EXPECT_TRUE(frames[i].m_sleepsBefore.empty());
            EXPECT_LE(gap, work[i - 1] + 4 * kTick);
        }
    }
}

TEST_F(FramePacingTest, ALateWakeStartsTheFrameAtOnce)
{
    g_oversleep = 2000000; // the sleep wakes 2 ms late, past the due time
    const std::vector<SFrame> frames = Run({1000000, 1000000});
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_EQ(frames[i].m_sleepsBefore.size(), 1u);
        const int64_t late = frames[i].m_start - frames[i - 1].m_start - kMinFrameNs;
        EXPECT_GE(late, 0);
        EXPECT_LE(late, 2000000 - kFrameSpinMarginNs + 4 * kTick);
    }
}

TEST_F(FramePacingTest, AnUnpacedRunGoesBackToBack)
{
    SetFramePacingOn(false);
    const std::vector<SFrame> frames = Run({1000000, 0, 0});
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_TRUE(frames[i].m_sleepsBefore.empty());
        EXPECT_LT(frames[i].m_start - frames[i - 1].m_start, kMinFrameNs);
    }
}

TEST_F(FramePacingTest, SleepThenSpinSleepsOnlyWhileMoreThanTheMarginRemains)
{
    struct SCase
    {
        int64_t m_wait;
        size_t m_sleeps;
    };
    const SCase cases[] = {
        {0, 0}, {-5000, 0}, {kFrameSpinMarginNs, 0}, {kFrameSpinMarginNs + 50000, 1}, {50000000, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_wait);
        g_sleeps.clear();
        const int64_t before = g_now;
        const int64_t due = before + c.m_wait;
        SleepThenSpin([due] { return due - igTimer::now(); });
        EXPECT_GE(g_now, due);
        EXPECT_LE(g_now, std::max(due, before) + 2 * kTick);
        EXPECT_EQ(g_sleeps.size(), c.m_sleeps);
    }
}
