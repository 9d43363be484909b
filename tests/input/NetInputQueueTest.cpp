// The network input queue between machines joined through a loopback message layer:
// recording and the message kinds, filing by frame number, decoding, applying and
// consuming, the clock step and frame delay, refusals of bad messages, the resync reply
// and departures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NetLoopback.h"

using nettest::CLoopback;
using nettest::CMachine;
using nettest::SSent;

namespace
{
// The 16-byte payload of a resync record: player id, three pad bytes, the 12 travelling
// bytes of a record of that frame and mask.
std::vector<uint8_t> ResyncPayload(uint8_t id, uint16_t frame, uint32_t mask)
{
    SNetInputRecord record = {};
    record.uFrame = frame;
    record.uMask = mask;
    record.uTime = 333;
    std::vector<uint8_t> bytes(16, 0);
    bytes[0] = id;
    std::memcpy(bytes.data() + 4, &record.uFrame, 12);
    return bytes;
}

CNetInputQueue::EReceive FileFrame(CNetInputQueue& queue, uint8_t id, uint16_t frame, uint32_t mask)
{
    const std::vector<uint8_t> bytes = ResyncPayload(id, frame, mask);
    return queue.ReceiveMessage(bytes.data(), int32_t(bytes.size()), id, false,
                                CNetInputQueue::kKindResyncRecord);
}

std::vector<uint32_t> AppliedMasks(const CMachine& machine, int32_t player)
{
    std::vector<uint32_t> masks;
    for (const auto& applied : machine.m_applied)
        if (applied.iPlayer == player) masks.push_back(applied.uMask);
    return masks;
}

std::vector<uint8_t> KindsSentBy(const CLoopback& net, int32_t from)
{
    std::vector<uint8_t> kinds;
    for (const SSent& sent : net.m_log)
        if (sent.iFrom == from) kinds.push_back(sent.message.uKind);
    return kinds;
}
} // namespace

TEST(NetInputQueue, RecordsAreFiledByFrameNumberAndAppliedInOrder)
{
    CLoopback net(2);
    CNetInputQueue& queue = net[0].m_queue;
    using R = CNetInputQueue::EReceive;

    // A record 3 frames early on an empty queue waits behind the gap: nothing becomes
    // unconsumed, and the next frame expected is still frame 0.
    EXPECT_EQ(FileFrame(queue, 1, 3, 0x40), R::kFiled);
    EXPECT_EQ(queue.GetUnconsumedCount(1), 0);
    EXPECT_EQ(queue.GetOldestFrame(1), CNetInputQueue::kNoFrame);
    EXPECT_EQ(queue.GetNextFrame(1), 0);
    EXPECT_EQ(FileFrame(queue, 1, 3, 0x40), R::kDropped) << "a duplicate of a waiting frame";
    EXPECT_EQ(FileFrame(queue, 1, 200, 0x80), R::kDropped) << "200 frames ahead";

    // The missing frames arrive out of order; then every frame is there.
    EXPECT_EQ(FileFrame(queue, 1, 1, 0x10), R::kFiled);
    EXPECT_EQ(FileFrame(queue, 1, 0, 0x08), R::kFiled);
    EXPECT_EQ(queue.GetUnconsumedCount(1), 2);
    EXPECT_EQ(FileFrame(queue, 1, 2, 0x20), R::kFiled);
    EXPECT_EQ(queue.GetUnconsumedCount(1), 4);
    EXPECT_EQ(queue.GetNextFrame(1), 4);
    EXPECT_EQ(FileFrame(queue, 1, 2, 0x20), R::kDropped) << "a duplicate of a decoded frame";

    // Applied one a frame, in frame order, and nothing more once the queue is empty; a
    // waiting frame between (an update that consumes nothing) applies no record twice,
    // so a press a record begins is still a press in the frame that consumes it.
    for (int i = 0; i < 6; ++i)
    {
        net[0].m_queue.Update();
        if (i == 1) net[0].m_queue.Update();
        net[0].m_queue.ConsumeFrame();
    }
    EXPECT_EQ(AppliedMasks(net[0], 1), (std::vector<uint32_t>{0x08, 0x10, 0x20, 0x40}));
    EXPECT_EQ(queue.GetUnconsumedCount(1), 0);
}

TEST(NetInputQueue, AFullRingRefusesMoreFramesUntilOneIsConsumed)
{
    CLoopback net(2);
    CNetInputQueue& queue = net[0].m_queue;
    queue.SetPlaybackEnabled(false);
    for (uint16_t frame = 0; frame < CNetInputQueue::kRecords - 1; ++frame)
        ASSERT_EQ(FileFrame(queue, 1, frame, frame), CNetInputQueue::kFiled) << frame;
    EXPECT_EQ(queue.GetUnconsumedCount(1), CNetInputQueue::kRecords - 1);
    EXPECT_EQ(FileFrame(queue, 1, CNetInputQueue::kRecords - 1, 0), CNetInputQueue::kDropped);
    EXPECT_EQ(queue.GetUnconsumedCount(1), CNetInputQueue::kRecords - 1) << "nothing was lost";
    queue.SetPlaybackEnabled(true);
    queue.ConsumeFrame();
    EXPECT_EQ(FileFrame(queue, 1, CNetInputQueue::kRecords - 1, 0), CNetInputQueue::kFiled);
    EXPECT_EQ(queue.GetOldestFrame(1), 1);
}

TEST(NetInputQueue, SticksAndFrameTimesTravelInTheirRanges)
{
    CLoopback net(2);
    CMachine& sender = net[1];
    const float axes[] = {1.0f, -1.0f, 2.0f, 0.5f};
    const uint32_t mask = 0x3;
    sender.m_fFrameTime = 2.0f;
    sender.m_queue.RecordFrame(1, &mask, axes);

    const SNetInputRecord* record = net[0].m_queue.GetOldestRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->aiSticks[0], 127);
    EXPECT_EQ(record->aiSticks[1], -127);
    EXPECT_EQ(record->aiSticks[2], 127) << "the mouse camera's 2.0 is held at the end, not wrapped";
    EXPECT_EQ(record->aiSticks[3], 63);
    EXPECT_EQ(record->uTime, 10000) << "2 s travels as 1 s";

    net[0].m_queue.Update();
    ASSERT_EQ(AppliedMasks(net[0], 1).size(), 1u);
    const auto& applied = net[0].m_applied.back();
    ASSERT_EQ(applied.iPlayer, 1);
    EXPECT_EQ(applied.uMask, 0x3u);
    EXPECT_EQ(applied.afAxes[0], 1.0f);
    EXPECT_EQ(applied.afAxes[1], -1.0f);
    EXPECT_EQ(applied.afAxes[2], 1.0f);
    EXPECT_NEAR(applied.afAxes[3], 0.496f, 0.001f);

    // The slowest machine sets the step: the receiver waits the difference.
    net[0].m_queue.ConsumeFrame();
    EXPECT_FLOAT_EQ(net[0].m_fPendingStep, 1.0f);
    EXPECT_NEAR(net[0].m_fFrameDelay, 1.0f - 0.0333f, 0.0001f);
}

TEST(NetInputQueue, TheSendersMenuPauseGivesTheFixedClockStep)
{
    CLoopback net(2);
    net[1].m_fFrameTime = 0.2f;
    net[1].m_uMask = 0x7;
    net[1].m_queue.SetMenuPaused(true);
    net[1].m_queue.Update();
    const SNetInputRecord* record = net[0].m_queue.GetOldestRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uMask, 0u) << "the menu pause records an empty mask";
    EXPECT_EQ(record->uTime, 2000 | CNetInputQueue::kMenuPauseBit);
    net[0].m_queue.ConsumeFrame();
    EXPECT_FLOAT_EQ(net[0].m_fPendingStep, 0.025f);
}

TEST(NetInputQueue, FirstFramesGoInFullAndBundlesFollowOnceTheRingHoldsFive)
{
    CLoopback net(2);
    CMachine& sender = net[1];
    sender.m_queue.SetPlaybackEnabled(false); // nothing is consumed: the records pile up
    sender.m_uMask = 0x1;
    for (int i = 0; i < 7; ++i)
        sender.m_queue.Update();
    // The first frame after sending starts carries an empty mask. Frames 1 to 3 find
    // fewer than 3 unconsumed records and go in full (kind 1); the 4th repeats the 3rd
    // (kind 2). The 6th frame finds 5 records in the resend ring and sends the first
    // bundle in full (kind 6); once the ring was full, the bundle's first record is a
    // change against the entry before it (kind 102: the mask changed after frame 1).
    EXPECT_EQ(KindsSentBy(net, 1), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 6, 2, 102}));
    EXPECT_EQ(sender.m_queue.GetResendFill(1), 5);

    // The bundles refile frames the receiver holds already: they are dropped, and the
    // receiver has every frame once.
    EXPECT_EQ(net[0].m_queue.GetUnconsumedCount(1), 7);
    EXPECT_EQ(net[0].m_queue.GetNextFrame(1), 7);

    // A failed send keeps the record where it was.
    sender.m_bSendFails = true;
    sender.m_queue.Update();
    EXPECT_EQ(sender.m_queue.GetNextFrame(1), 7);
}

TEST(NetInputQueue, MalformedAndForeignMessagesAreRefused)
{
    CLoopback net(2);
    CNetInputQueue& queue = net[0].m_queue;
    using R = CNetInputQueue::EReceive;
    const uint8_t bytes[64] = {};
    struct SCase
    {
        const char* what;
        uint8_t kind;
        bool bundle;
        int32_t size;
        int32_t player;
        R expected;
    };
    const SCase cases[] = {
        {"a full single record", 1, false, 10, 1, R::kFiled},
        {"a full single record one byte short", 1, false, 9, 1, R::kShortPayload},
        {"a time-only record", 2, false, 2, 1, R::kFiled},
        {"a time-only record without its time", 2, false, 1, 1, R::kShortPayload},
        {"a bundle short of its last record", 6, true, 2 + 10 + 39, 1, R::kShortPayload},
        {"a single kind flagged as a bundle", 1, true, 64, 1, R::kUnknownKind},
        {"a bundle kind not flagged as one", 6, false, 64, 1, R::kUnknownKind},
        {"an unknown kind", 50, false, 64, 1, R::kUnknownKind},
        {"player id 4", 1, false, 10, 4, R::kBadPlayer},
        {"a negative player id", 1, false, 10, -1, R::kBadPlayer},
        {"a player not in the game", 1, false, 10, 3, R::kBadPlayer},
        {"this machine's own player", 1, false, 10, 0, R::kBadPlayer},
        {"a resync record without its record", 89, false, 15, 1, R::kShortPayload},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(queue.ReceiveMessage(bytes, c.size, c.player, c.bundle, c.kind), c.expected) << c.what;
    EXPECT_EQ(queue.ReceiveMessage(nullptr, 10, 1, false, 1), R::kShortPayload);

    // A resync record names its player in its payload: only players 0..3 of the game
    // other than this machine's own. A record for the local player would let a peer end
    // this game with the departure marker.
    EXPECT_EQ(FileFrame(queue, 0, 0, CNetInputQueue::kDepartureMask), R::kBadPlayer);
    EXPECT_EQ(FileFrame(queue, 4, 0, 0), R::kBadPlayer);
    EXPECT_EQ(FileFrame(queue, 255, 0, 0), R::kBadPlayer);
    const std::vector<uint8_t> relayed = ResyncPayload(1, 0, 0);
    EXPECT_EQ(queue.ReceiveMessage(relayed.data(), 16, 3, false, CNetInputQueue::kKindResyncRecord),
              R::kBadPlayer)
        << "relayed by a sender not in the game";
    for (int i = 0; i < 3; ++i)
        queue.Update(), queue.ConsumeFrame();
    EXPECT_EQ(net[0].m_iGameEnded, 0);

    queue.Stop();
    EXPECT_EQ(queue.ReceiveMessage(bytes, 10, 1, false, 1), R::kInactive);
}

TEST(NetInputQueue, ResyncReplySendsTheMissingFramesWithZeroPadding)
{
    CLoopback net(2);
    CMachine& sender = net[1];
    net.m_bHold = true;
    for (int i = 0; i < 4; ++i)
    {
        sender.m_uMask = 0x100u << i;
        sender.m_queue.Update();
        sender.m_queue.ConsumeFrame();
    }
    net.m_held.clear(); // every message of the four frames is lost
    net.m_log.clear();
    net.m_bHold = false;

    // The receiver asks for player 1 from frame 1 on: the sender has consumed all of its
    // frames, so it answers from the slot before its read index back to frame 1.
    sender.m_queue.SendResync(1, 0, 1);
    ASSERT_FALSE(net.m_log.empty());
    for (const SSent& sent : net.m_log)
    {
        EXPECT_EQ(sent.iTo, 0);
        if (sent.message.uKind != CNetInputQueue::kKindResyncRecord) continue;
        EXPECT_EQ(sent.message.iSize, 16);
        EXPECT_EQ(sent.message.auData[1] | sent.message.auData[2] | sent.message.auData[3], 0) << "pad bytes";
    }
    EXPECT_EQ(net.m_log.back().message.uKind, CNetInputQueue::kKindResyncEnd);
    EXPECT_EQ(net.m_log.back().iMode, 2);
    EXPECT_EQ(net.m_log.back().message.auData[0], 1);
    EXPECT_EQ(net.m_log.size(), 2u * 3u + 1u) << "frames 3, 2 and 1, each with the local player's";

    // The receiver, still waiting for frame 0 of player 1, keeps the later frames behind
    // the gap until frame 0 comes.
    CNetInputQueue& queue = net[0].m_queue;
    EXPECT_EQ(queue.GetUnconsumedCount(1), 0);
    EXPECT_EQ(FileFrame(queue, 1, 0, 0x100), CNetInputQueue::kFiled);
    EXPECT_EQ(queue.GetUnconsumedCount(1), 4);
    for (int i = 0; i < 4; ++i)
        queue.Update(), queue.ConsumeFrame();
    EXPECT_EQ(AppliedMasks(net[0], 1), (std::vector<uint32_t>{0x100, 0x200, 0x400, 0x800}));
}

TEST(NetInputQueue, DeparturesDropThePlayerAndEscapeItsName)
{
    CLoopback net(2);
    net[0].m_name = "~05Mal^lory\x01";
    net[1].m_queue.RecordMask(1, CNetInputQueue::kDepartureMask);
    net[0].m_queue.Update();
    EXPECT_EQ(net[0].m_dropped, (std::vector<int32_t>{1}));
    EXPECT_EQ(net[0].m_leftText, " 05Mal lory  has left the game.");
    EXPECT_EQ(AppliedMasks(net[0], 1), (std::vector<uint32_t>{0})) << "the marker is cleared";
    EXPECT_EQ(net[0].m_iGameEnded, 0);
    net[0].m_queue.ConsumeFrame();

    // This machine's own departure, recorded here, ends its game.
    net[0].m_queue.RecordMask(0, CNetInputQueue::kDepartureMask);
    net[0].m_queue.Update();
    EXPECT_EQ(net[0].m_iGameEnded, 1);
    net[0].m_queue.ConsumeFrame();

    // The end of the menu pause travels as mask 28.
    net[0].m_queue.SetMenuPaused(true);
    net[1].m_queue.RecordMask(1, CNetInputQueue::kMenuPauseEndMask);
    net[0].m_queue.Update();
    EXPECT_EQ(net[0].m_iLeftMenuPause, 1);
}
