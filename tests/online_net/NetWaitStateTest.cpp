// The lock-step wait state over a fake session: the input delay adapts to the slowest
// peer, missing remote input holds the game, an out-of-step frame posts its notice, and
// the flags the application reads are set at once or noted for clearing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "online/net/NetManager.h"
#include "online/net/NetWaitState.h"

namespace
{
class CFakeSession final : public INetWaitHost
{
  public:
    int32_t GetLocalPlayer() override { return m_iLocal; }
    int32_t ListRemotePlayers(int32_t (&ids)[4]) override
    {
        int32_t n = 0;
        for (const auto& [id, frames] : m_buffered)
            if (id != m_iLocal && n < 4) ids[n++] = id;
        return n;
    }
    float GetRoundTrip(int32_t) override { return m_fRoundTrip; }
    void ReportMismatch(int32_t player) override { m_iMismatch = player; }
    int32_t GetBuffered(int32_t player) override { return m_buffered[player]; }
    uint16_t GetNextFrame(int32_t player) override { return m_next[player]; }
    void SetRecording(bool on) override { m_bRecording = on; }
    void SetHold(bool on) override { m_bHold = on; }
    float GetFrameTime() override { return m_fFrameTime; }
    float GetGameSeconds() override { return m_fSeconds; }
    const char* GetText(uint16_t id) override { return id == 4057 ? "Out of step" : ""; }
    bool AllPlayersBack() override { return m_bAllBack; }

    int32_t m_iLocal = 0;
    std::map<int32_t, int32_t> m_buffered;
    std::map<int32_t, uint16_t> m_next;
    float m_fRoundTrip = 0.1f;
    float m_fFrameTime = 0.033f;
    float m_fSeconds = 10.0f;
    int32_t m_iMismatch = -1;
    bool m_bRecording = false;
    bool m_bHold = true;
    bool m_bAllBack = true;
};

struct SWaitFixture : ::testing::Test
{
    CFakeSession session;
    CNetWaitState wait;
    void SetUp() override
    {
        wait.SetHost(&session);
        wait.Start();
        wait.SetState(CNetWaitState::kChecking);
        session.m_buffered = {{0, 12}, {1, 12}};
        session.m_next = {{0, 40}, {1, 40}};
    }
    void TearDown() override { wait.Stop(); }
};
} // namespace

TEST_F(SWaitFixture, TheInputDelayDropsToTheSlowestPeersFramesButNotFromFour)
{
    struct SCase
    {
        int32_t delay;
        int32_t after;
    };
    // ceiling(0.6 x 0.1 / 0.033) + 1 = 3 frames.
    for (const SCase c : {SCase{12, 3}, SCase{4, 4}, SCase{5, 3}})
    {
        SCOPED_TRACE(c.delay);
        wait.SetInputDelay(c.delay);
        wait.SetHalted(false); // the latency check is due at once
        wait.Process();
        EXPECT_EQ(wait.GetInputDelay(), c.after);
        EXPECT_EQ(wait.GetState(), uint32_t(CNetWaitState::kChecking));
        // 12 buffered frames are more than the delay: they play out before more are recorded.
        EXPECT_FALSE(session.m_bRecording);
        EXPECT_FALSE(session.m_bHold);
        EXPECT_FALSE(wait.HasFlags(3));
        EXPECT_EQ(wait.GetExpectedFrame(), 40);
    }
}

TEST_F(SWaitFixture, MissingRemoteInputHoldsTheGameUntilItComes)
{
    session.m_buffered[1] = 0;
    wait.Process();
    EXPECT_TRUE(wait.HasFlags(CNetWaitState::kFlagWaiting));
    EXPECT_EQ(wait.GetState(), uint32_t(CNetWaitState::kWaitingForPeers));
    EXPECT_FALSE(session.m_bRecording);
    EXPECT_TRUE(session.m_bHold);

    session.m_buffered[1] = 12;
    const int32_t delay = wait.GetInputDelay();
    wait.Process(); // the wait ends: bit 0 noted for clearing, the delay one more
    EXPECT_EQ(wait.GetState(), uint32_t(CNetWaitState::kChecking));
    EXPECT_EQ(wait.GetInputDelay(), delay + 1);
    wait.Process();
    EXPECT_FALSE(wait.HasFlags(3));
}

// The local buffer against the input delay (4): short of it, the local input goes on
// being recorded while the game waits, so that the buffer fills; beyond it, recording
// stops while playback runs, so that the buffer drains. Either way the frames move.
TEST_F(SWaitFixture, TheLocalBufferFillsToTheInputDelayAndDrainsBackToIt)
{
    struct SCase
    {
        int32_t buffered;
        bool recording;
        bool hold;
        bool waiting;
    };
    for (const SCase c : {SCase{0, true, false, true}, SCase{3, true, false, true}, SCase{4, true, false, false},
                          SCase{9, false, false, false}, SCase{30, false, false, false}})
    {
        SCOPED_TRACE(c.buffered);
        wait.SetState(CNetWaitState::kChecking);
        wait.SetInputDelay(4);
        session.m_buffered[0] = c.buffered;
        wait.Process();
        wait.Process(); // a waiting bit noted for clearing goes at the next callback
        EXPECT_EQ(session.m_bRecording, c.recording);
        EXPECT_EQ(session.m_bHold, c.hold);
        EXPECT_EQ(wait.HasFlags(CNetWaitState::kFlagWaiting), c.waiting);
        EXPECT_EQ(wait.GetState(), uint32_t(CNetWaitState::kChecking));
    }
}

// Until every peer has come back from the halt nothing is recorded, sent or played, even
// with the local buffer short of the delay: a peer whose queue has not started would drop
// the frames and number the later ones wrongly.
TEST_F(SWaitFixture, NothingIsRecordedUntilEveryPeerIsBack)
{
    session.m_bAllBack = false;
    session.m_buffered[0] = 0;
    wait.Process();
    EXPECT_FALSE(session.m_bRecording);
    EXPECT_TRUE(session.m_bHold);
    EXPECT_TRUE(wait.HasFlags(CNetWaitState::kFlagWaiting));
    EXPECT_EQ(wait.GetState(), uint32_t(CNetWaitState::kChecking));
    session.m_bAllBack = true;
    wait.Process();
    EXPECT_TRUE(session.m_bRecording);
    EXPECT_TRUE(wait.HasFlags(CNetWaitState::kFlagWaiting)) << "the buffer fills to the delay first";
}

TEST_F(SWaitFixture, AnOutOfStepFramePostsItsNoticeAndIsReported)
{
    CNetManager& core = GetNetManager();
    session.m_next[1] = 41;
    wait.Process();
    EXPECT_EQ(session.m_iMismatch, 1);
    ASSERT_NE(core.GetCurrentMessage(), nullptr);
    EXPECT_EQ(std::string(core.GetCurrentMessage()).rfind("Out of step", 0), 0u);
    EXPECT_EQ(core.GetSlotPriority(core.GetCurrentSlot()), 35);
    core.ClearTimedMessage("Out of step");
}

TEST_F(SWaitFixture, FlagsAreSetAtOnceOrNotedForClearing)
{
    wait.SetState(CNetWaitState::kIdle);
    wait.SetFlags(CNetWaitState::kFlagHeld, true);
    EXPECT_TRUE(wait.HasFlags(3));
    EXPECT_FALSE(session.m_bRecording);
    EXPECT_TRUE(session.m_bHold);
    wait.SetFlags(CNetWaitState::kFlagHeld, false);
    EXPECT_TRUE(wait.HasFlags(3)) << "only noted";
    wait.Process();
    EXPECT_FALSE(wait.HasFlags(3));
    wait.SetFlags(3, true);
    wait.ClearFlags(0);
    EXPECT_FALSE(wait.HasFlags(3));
    wait.Stop();
    EXPECT_TRUE(session.m_bRecording);
    EXPECT_FALSE(session.m_bHold);
}
