// Desync detection over the session singleton and the in-memory pipe.
#include <gtest/gtest.h>

#include <cstring>

#include "online/session/ChecksumTracker.h"
#include "online/session/NetPlayManager.h"
#include "online_net/NetPipe.h"

using namespace nettest;

namespace
{
// The frame number the tracker sees. It is global because the tracker takes a plain function as
// its frame source, which has no object to read from; the tests move time on by setting it.
uint16_t g_frame = 0;
uint16_t TestFrame()
{
    return g_frame;
}

// Works on the process-wide session and tracker, so what SetUp installs TearDown has to undo, or
// the next test would find a module whose pipe is gone.
struct TrackerFixture : ::testing::Test
{
    SPipePair pipe;
    CNetPlayManager& session = GetNetPlayManager();
    CChecksumTracker& tracker = GetChecksumTracker();

    void SetUp() override
    {
        // The module comes before the session that runs on it, and the frame source before the
        // tracker starts.
        session.SetModule(pipe.a.get());
        ASSERT_TRUE(session.StartSession());
        tracker.SetFrameSource(TestFrame);
        g_frame = 0;
        tracker.Start(pipe.a.get());
    }
    void TearDown() override
    {
        // The reverse order: the tracker stops while the module and the session are still there.
        tracker.Stop();
        tracker.SetFrameSource(nullptr);
        session.EndSession(false, false);
        session.SetModule(nullptr);
    }
    // Players of the given ids; the first is this machine's, the others sit behind the
    // pipe's node.
    void Players(std::initializer_list<int32_t> ids)
    {
        // All players but the first share one node, so to the session they sit on one machine. A
        // test that has to tell them apart gives one of them another node.
        bool first = true;
        for (int32_t id : ids)
        {
            CNetPlayer* player = session.AddPlayer(id);
            ASSERT_TRUE(player);
            if (first)
                player->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
            else
                player->SetNode(&pipe.NodeA());
            first = false;
        }
    }
};
} // namespace

TEST_F(TrackerFixture, TheMinorityIsDropped)
{
    const struct
    {
        std::vector<int32_t> ids;     // the first is local
        std::vector<uint32_t> values; // checksum per id, same order
        int32_t dropped;
    } kCases[] = {
        {{3, 1}, {111, 222}, 1},         // two differ: the lower id goes
        {{0, 1, 2}, {111, 111, 222}, 2}, // one of three differs
        {{0, 1, 2}, {111, 222, 111}, 1},
    };
    for (const auto& c : kCases)
    {
        // The session outlives each case, so its players are cleared before the next set is added.
        session.RemoveAllPlayers(false);
        for (size_t i = 0; i < c.ids.size(); ++i)
        {
            CNetPlayer* player = session.AddPlayer(c.ids[i]);
            ASSERT_TRUE(player);
            if (i == 0)
                player->AddFlags(CNetPlayer::kFlagLocal | CNetPlayer::kFlagHost);
            else
                player->SetNode(pipe.a->AddNode(NetAddress(500 + c.ids[i]), 0, false, true));
            // The records are filed by hand, all for frame 30, so the vote is tested without the
            // exchange of messages.
            tracker.AddRecord(uint32_t(c.ids[i]), 30, c.values[i]);
        }
        // With 111, 111, 222 the value 111 has two holders and 222 one, so player 2 goes. With 111
        // against 222 there is no majority, and the lower id settles it: of 3 and 1, player 1
        // goes.
        tracker.DropOddPlayer();
        EXPECT_EQ(session.FindPlayer(c.dropped), nullptr) << c.dropped;
        EXPECT_EQ(session.GetPlayerCount(), int32_t(c.ids.size()) - 1);
        EXPECT_TRUE(session.IsSessionActive());
        for (uint32_t id = 0; id < 4; ++id)
            EXPECT_EQ(tracker.CountRecords(id), 0u) << "every list is emptied";
    }
}

TEST_F(TrackerFixture, OnePlayerNeverCompares)
{
    Players({0});
    tracker.Arm(1.0f);
    // The due frame is reached, so only the lack of a second player can keep the tracker waiting.
    g_frame = tracker.GetDueFrame();
    for (int32_t i = 0; i < 3; ++i)
        tracker.Process();
    EXPECT_EQ(tracker.GetState(), uint32_t(CChecksumTracker::kWaiting));
    EXPECT_EQ(tracker.CountRecords(0), 0u);
}

TEST_F(TrackerFixture, AgreeingChecksumsAndOlderFramesAreDiscarded)
{
    Players({0, 1});
    tracker.Arm(1.0f);
    ASSERT_EQ(tracker.GetState(), uint32_t(CChecksumTracker::kWaiting));
    // At frame 30 the tracker files the local checksum, turns to comparing and moves its due frame
    // on to 60.
    g_frame = 30;
    tracker.Process();
    ASSERT_EQ(tracker.GetState(), uint32_t(CChecksumTracker::kComparing));
    ASSERT_EQ(tracker.CountRecords(0), 1u);
    EXPECT_EQ(tracker.GetDueFrame(), 60);
    // The local record's checksum, as the peer would send it.
    const uint32_t value = CChecksumTracker::ComputeChecksum();
    tracker.AddRecord(1, 0, 999); // an older frame: discarded by the comparison
    tracker.AddRecord(1, 30, value);
    // The record of frame 0 is older than the local one of frame 30 and is thrown away; compared,
    // its 999 would count as a mismatch. The two records of frame 30 agree and go as well.
    tracker.Process();
    EXPECT_EQ(tracker.GetState(), uint32_t(CChecksumTracker::kWaiting));
    EXPECT_EQ(tracker.CountRecords(0), 0u);
    EXPECT_EQ(tracker.CountRecords(1), 0u);
    EXPECT_EQ(session.GetPlayerCount(), 2) << "nobody was dropped";
}

TEST_F(TrackerFixture, AChecksumIsFiledUnderItsSender)
{
    Players({0, 1, 2});
    // Players 1 and 2 would otherwise share a node, and the sender could not be told from the
    // node.
    session.FindPlayer(2)->SetNode(pipe.a->AddNode(300, 0, false, true));
    Bytes data(12, 0);
    data[0] = 2; // names player 2, comes from player 1's machine
    const uint32_t value = 77;
    std::memcpy(data.data() + 4, &value, 4);
    // The message takes the whole path: queued and packed on b, then received, dispatched and
    // delivered in order on a. The record lands under player 1, whose node it came from, so a
    // machine cannot file a checksum in another player's name.
    pipe.b->Send(pipe.NodeB().GetId(), Message(CChecksumTracker::kMsgChecksum, data, true));
    pipe.b->AssemblePacket(pipe.NodeB());
    pipe.a->Receive();
    pipe.a->DispatchMessages();
    pipe.a->DeliverReliable();
    EXPECT_EQ(tracker.CountRecords(1), 1u);
    EXPECT_EQ(tracker.CountRecords(2), 0u);
}

TEST_F(TrackerFixture, PauseEmptiesAndResumesFiveIntervalsLater)
{
    Players({0, 1});
    tracker.Arm(1.0f);
    tracker.AddRecord(1, 30, 5);
    tracker.Pause(true);
    EXPECT_EQ(tracker.GetState(), uint32_t(CChecksumTracker::kPaused));
    EXPECT_EQ(tracker.CountRecords(1), 0u);
    // The wait is counted from the frame of the resume, 100, and not from the due frame set before
    // the pause.
    g_frame = 100;
    tracker.Pause(false);
    EXPECT_EQ(tracker.GetState(), uint32_t(CChecksumTracker::kWaiting));
    EXPECT_EQ(tracker.GetDueFrame(), 100 + 5 * CChecksumTracker::kInterval);
}
