// Two message-layer modules joined by the in-memory pipe: resends of a lost packet,
// duplicates, counter wraps, split messages, the byte limit, handler registration and
// results, strangers' messages, malformed input, and the node table.
#include <gtest/gtest.h>

#include <cstring>

#include "online_net/NetPipe.h"

using namespace nettest;

namespace
{
// Reads a little-endian pair: bytes 00 01 give 256. Nothing checks the index, so both at and at +
// 1 must lie inside the packet.
uint16_t U16(const Bytes& bytes, size_t at)
{
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

// Reduces each delivery to one byte, so a single comparison checks number, order and content. A
// message without payload gives 0 instead of being skipped, which keeps the number of entries
// right.
std::vector<uint8_t> FirstBytes(const SSeen& seen)
{
    std::vector<uint8_t> firsts;
    for (const SSeen::SEntry& entry : seen.entries)
        firsts.push_back(entry.data.empty() ? 0 : entry.data[0]);
    return firsts;
}
} // namespace

// The sender learns of the loss only through the missing acknowledgement, so the test steps the
// clock by hand to either side of the time-out.
TEST(NetPipeTest, ALostPacketIsResentAfterItsTimeOutAndArrivesOnceInOrder)
{
    SPipePair pipe;
    SSeen seen;
    pipe.b->RegisterMsgHandler(50, SSeen::Handler, &seen, 0);
    // Index 0 is the first packet that a sends. It still lands in m_sent, which records what was
    // sent and not what arrived.
    pipe.a->DropPacket(0);
    const float start = pipe.time;
    // All three are queued before a frame runs, so they share one packet and one loss takes them
    // all.
    for (uint8_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(pipe.a->Send(0, Message(50, Bytes{i}, true)));
    pipe.Frame(start + 0.02f);
    ASSERT_EQ(pipe.a->m_sent.size(), 1u);
    EXPECT_TRUE(seen.entries.empty());
    EXPECT_FLOAT_EQ(pipe.NodeA().GetResendTimeout(), 0.15f) << "no round-trip sample yet: 2 x 0.075 s";

    // The time-out counts from the send at start + 0.02: 0.14 s later is short of 0.15 s, and 0.16
    // s later is past it.
    pipe.Frame(start + 0.02f + 0.14f);
    EXPECT_EQ(pipe.a->m_sent.size(), 1u) << "not yet due";
    pipe.Frame(start + 0.02f + 0.16f);
    ASSERT_EQ(pipe.a->m_sent.size(), 2u);
    // Resends are counted by message, not by packet: one more packet carries all three, so the
    // counter is 3 while m_sent grew by 1.
    EXPECT_EQ(pipe.NodeA().GetSendStats().m_uResends, 3u);
    EXPECT_EQ(FirstBytes(seen), (std::vector<uint8_t>{1, 2, 3}));
    // The extra time lets the acknowledgement travel back. Until it does, reliable messages stay
    // in the send queue and remain due for resending.
    pipe.RunUntil(start + 1.0f);
    EXPECT_EQ(seen.entries.size(), 3u) << "acknowledged: nothing comes twice";
    EXPECT_EQ(pipe.NodeA().SendQueue().Count(), 0u);
}

TEST(NetPipeTest, ADuplicatedPacketIsCountedAndChangesNothing)
{
    SPipePair pipe;
    SSeen reliable, plain;
    pipe.b->RegisterMsgHandler(50, SSeen::Handler, &reliable, 0);
    // The first packet is delivered twice, so the same reliable sequence reaches b a second time.
    pipe.a->m_duplicateIndex = 0;
    ASSERT_TRUE(pipe.a->Send(0, Message(50, Bytes{7}, true)));
    pipe.Frame(pipe.time + 0.02f);
    pipe.RunUntil(pipe.time + 0.5f);
    EXPECT_EQ(reliable.entries.size(), 1u);
    // The second copy raises the counter but is neither handed to the handler again nor left
    // behind in the receive queue.
    EXPECT_EQ(pipe.NodeB().GetReceiveStats().m_uDuplicates, 1u);
    EXPECT_EQ(pipe.NodeB().ReceiveQueue().Count(), 0u);
}

TEST(NetPipeTest, PacketNumbersAndSequencesWrapAsTheyShould)
{
    // Without scrambling, the bytes in m_sent can be read at fixed offsets.
    SPipePair pipe(false);
    SSeen seen;
    pipe.b->RegisterMsgHandler(50, SSeen::Handler, &seen, 0);
    // Both ends must be moved together. Reliable messages are handed over in sequence, so b has to
    // expect exactly the number that a uses next.
    pipe.NodeA().SetPacketNumber(65535);
    pipe.NodeA().SetNextSequence(65535);
    pipe.NodeB().SetExpectedSequence(65535);
    ASSERT_TRUE(pipe.a->Send(0, Message(50, Bytes{1}, true)));
    // A frame between the two sends puts each message in a packet of its own, so two packet
    // numbers are used up.
    pipe.Frame(pipe.time + 0.02f);
    ASSERT_TRUE(pipe.a->Send(0, Message(50, Bytes{2}, true)));
    pipe.Frame(pipe.time + 0.02f);
    ASSERT_EQ(pipe.a->m_sent.size(), 2u);
    // Each packet: length, head, length, sequence, 1 payload byte, then id 10 and its number.
    const Bytes& first = pipe.a->m_sent[0];
    // The sequence sits at offset 5 (2 + 1 + 2 bytes before it). The payload byte is at 7, id 10
    // at 8 and the packet number at 9.
    const Bytes& second = pipe.a->m_sent[1];
    EXPECT_EQ(U16(first, 5), 65535);
    EXPECT_EQ(U16(second, 5), 0) << "the reliable sequence after 65,535 is 0";
    EXPECT_EQ(U16(first, 9), 65535);
    EXPECT_EQ(U16(second, 9), 1) << "the packet number after 65,535 is 1";
    EXPECT_EQ(FirstBytes(seen), (std::vector<uint8_t>{1, 2}));
    // Sequences 65,535 and 0 have been taken, so 1 is next. Packet numbers pass over 0 and
    // sequences do not, so the two counters need different wrap rules.
    EXPECT_EQ(pipe.NodeB().GetExpectedSequence(), 1);
    pipe.RunUntil(pipe.time + 0.5f);
    EXPECT_EQ(pipe.NodeA().SendQueue().Count(), 0u) << "both acknowledged";
}

// Runs both sides of the split threshold through one pipe, checking first what is queued and then
// what is delivered.
TEST(NetPipeTest, A600ByteMessageGoesWholeAnd601AsAHeaderAndTwoParts)
{
    SPipePair pipe;
    SSeen seen;
    pipe.b->RegisterMsgHandler(60, SSeen::Handler, &seen, 0);
    for (size_t size : {size_t(600), size_t(601)})
    {
        SCOPED_TRACE(size);
        const Bytes payload = Counting(size, uint8_t(size));
        ASSERT_TRUE(pipe.a->Send(0, Message(60, payload, true)));
        std::vector<std::pair<uint8_t, uint16_t>> queued;
        // The queue is read before any frame runs. Each part of id 19 starts with one byte naming
        // its record, so 601 payload bytes become 1 + 600 and 1 + 1, after a header of 6.
        for (auto* node = pipe.NodeA().SendQueue().Head(); node; node = node->Next())
            queued.push_back({node->Get()->m_uId, node->Get()->m_uSize});
        if (size == 600)
            EXPECT_EQ(queued, (std::vector<std::pair<uint8_t, uint16_t>>{{60, 600}}));
        else
            EXPECT_EQ(queued, (std::vector<std::pair<uint8_t, uint16_t>>{{18, 6}, {19, 601}, {19, 2}}));
        // Both sizes share one list, so the delivery of the 600-byte message must go before the
        // next is counted.
        seen.entries.clear();
        pipe.RunUntil(pipe.time + 0.5f);
        ASSERT_EQ(seen.entries.size(), 1u);
        EXPECT_EQ(seen.entries[0].data, payload);
        // A finished record is freed with its delivery and does not wait for the split time-out.
        EXPECT_EQ(pipe.NodeB().CountSplitRecords(), 0u);
    }
}

TEST(NetPipeTest, ASpentByteLimitHoldsMessagesBackUntilTheLastSecondFallsBelowIt)
{
    SPipePair pipe;
    SSeen seen;
    pipe.b->RegisterMsgHandler(50, SSeen::Handler, &seen, 0);
    CNetNode& node = pipe.NodeA();
    node.SetByteLimit(2000);
    const Bytes payload = Counting(500);
    // Eight messages of 500 bytes need four packets, twice what the limit lets out at first.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(pipe.a->Send(0, Message(50, payload, false)));
    const float start = pipe.time;
    // A message takes 503 bytes with its head, so a packet is noted as 1,050. After one packet
    // 1,050 is still below 2,000 and a second may go; after two the sum is 2,100 and sending
    // stops.
    pipe.Frame(start + 0.02f);
    // Two packets of two messages each (1,006 bytes + 44 noted) spend the 2,000 bytes.
    EXPECT_EQ(pipe.a->m_sent.size(), 2u);
    EXPECT_EQ(seen.entries.size(), 4u);
    // The packets left at start + 0.02, so at start + 1.0 they are 0.98 s old and still count. By
    // start + 1.1 they have dropped out and the other four messages follow.
    pipe.RunUntil(start + 1.0f);
    EXPECT_EQ(pipe.a->m_sent.size(), 2u) << "held back within the second";
    pipe.RunUntil(start + 1.1f);
    EXPECT_EQ(seen.entries.size(), 8u);
}

TEST(NetPipeTest, IdenticalRegistrationsGiveOneHandlerAndAResultOf2EndsThePass)
{
    SPipePair pipe;
    SSeen first, second;
    // Handlers may already be registered before the test adds its own, so the counts below are
    // taken relative to this one.
    const uint32_t layer = pipe.b->CountHandlers();
    CNetMsgHandler* one = pipe.b->RegisterMsgHandler(50, SSeen::Handler, &first, 0);
    EXPECT_EQ(pipe.b->RegisterMsgHandler(50, SSeen::Handler, &first, 0), one);
    EXPECT_NE(pipe.b->RegisterMsgHandler(50, SSeen::Handler, &first, 1), one)
        << "another mask is another record";
    EXPECT_EQ(pipe.b->CountHandlers(), layer + 2);
    // The record shared by two identical calls is not reference counted: one call removes it, and
    // only the mask-1 record stays. A null handler removes nothing.
    pipe.b->UnregisterMsgHandler(50, one);
    pipe.b->UnregisterMsgHandler(50, nullptr);
    EXPECT_EQ(pipe.b->CountHandlers(), layer + 1);

    // A handler that ends the session removes every node and answers 2: the messages
    // after it in the buffer and the handlers after it are never reached.
    struct SEnder
    {
        static uint32_t Handler(SNetMsgArgs& args, CNetMsgHandler&)
        {
            args.m_pModule->RemoveAllNodes();
            return kHandlerEndedSession;
        }
    };
    pipe.b->RegisterMsgHandler(51, SEnder::Handler, nullptr, 0);
    // One list serves both cases: a later handler for the same id, and a later message in the same
    // buffer.
    pipe.b->RegisterMsgHandler(51, SSeen::Handler, &second, 0);
    pipe.b->RegisterMsgHandler(52, SSeen::Handler, &second, 0);
    ASSERT_TRUE(pipe.a->Send(0, Message(51, Bytes{1}, false)));
    ASSERT_TRUE(pipe.a->Send(0, Message(52, Bytes{2}, false)));
    pipe.Frame(pipe.time + 0.02f);
    EXPECT_TRUE(second.entries.empty());
    EXPECT_EQ(pipe.b->GetNodeCount(), 0u);
}

TEST(NetPipeTest, AStrangersReliableMessageReachesOnlyHandlersThatAdmitStrangers)
{
    SPipePair pipe;
    SSeen lobby, game, stranger;
    // Mask 3 admits messages from senders that are not accepted, while mask 0 does not.
    pipe.b->RegisterMsgHandler(20, SSeen::Handler, &lobby, 3);
    pipe.b->RegisterMsgHandler(20, SSeen::Handler, &game, 0);
    pipe.b->RegisterMsgHandler(21, SSeen::Handler, &stranger, 3);
    pipe.b->RemoveAllNodes(); // a's packets now come from an unknown sender
    ASSERT_TRUE(pipe.a->Send(0, Message(20, Bytes{9, 9}, true)));
    // At 700 bytes this goes out as a header and parts, which travel under other ids than 21.
    ASSERT_TRUE(pipe.a->Send(0, Message(21, Counting(700), true)));
    pipe.Frame(pipe.time + 0.02f);
    ASSERT_EQ(pipe.b->GetNodeCount(), 1u) << "a provisional node for the stranger";
    ASSERT_EQ(lobby.entries.size(), 1u);
    EXPECT_EQ(lobby.entries[0].flags, SNetMsgArgs::kFlagNotAccepted);
    EXPECT_TRUE(game.entries.empty()) << "a mask-0 handler never hears a stranger";
    EXPECT_TRUE(stranger.entries.empty()) << "nor does a split message from one reassemble";
    pipe.b->RemoveDeadNodes();
    EXPECT_EQ(pipe.b->GetNodeCount(), 0u) << "swept unless a handler accepted it";
}

TEST(NetPipeTest, MalformedEnvelopesAndSplitRecordsAreDroppedWithoutHarm)
{
    SPipePair pipe(false);
    SSeen seen;
    // Mask 3 keeps the handler open to all senders, so an empty list below can only mean that the
    // messages were dropped.
    pipe.b->RegisterMsgHandler(50, SSeen::Handler, &seen, 3);
    CNetNode& node = pipe.NodeB();

    // A reliable envelope of length 1 (it cannot hold its sequence) ends the parse.
    const Bytes envelope = {0x04, 0x00, 0xB2, 0x01, 0x00, 0x07};
    // 0xB2 is 50 + 128, the reliable form of id 50. The outer length 4 matches the bytes that
    // follow, so unframing succeeds and the fault is counted only at dispatch.
    ASSERT_TRUE(pipe.b->UnframePacket(node, envelope.data(), uint32_t(envelope.size())));
    pipe.b->DispatchMessages();
    EXPECT_EQ(pipe.b->GetMalformedMessages(), 1u);
    EXPECT_EQ(node.GetBufferedBytes(), 0u);
    EXPECT_EQ(node.ReceiveQueue().Count(), 0u);

    // A split header with a total of 2,000 opens nothing; its parts find no record.
    const uint8_t big[6] = {1, 50, 0xD0, 0x07, 0, 0};
    const Bytes headerBytes(big, big + 6);
    ASSERT_TRUE(pipe.a->Send(0, Message(18, headerBytes, true)));
    ASSERT_TRUE(pipe.a->Send(0, Message(19, Counting(300, 1), true)));
    // A header of 10 bytes followed by a part of 20 overruns it.
    const uint8_t small[6] = {2, 50, 10, 0, 0, 0};
    ASSERT_TRUE(pipe.a->Send(0, Message(18, Bytes(small, small + 6), true)));
    // One record byte and 20 payload bytes, against the 10 announced.
    Bytes overrun = Counting(21);
    overrun[0] = 2;
    ASSERT_TRUE(pipe.a->Send(0, Message(19, overrun, true)));
    // Its 4 payload bytes would fit into 10, so this part shows that the overrun closed record 2
    // for good.
    Bytes rest = Counting(5);
    rest[0] = 2;
    ASSERT_TRUE(pipe.a->Send(0, Message(19, rest, true)));
    pipe.RunUntil(pipe.time + 0.5f);
    EXPECT_TRUE(seen.entries.empty());
    EXPECT_EQ(node.CountSplitRecords(), 0u);
    EXPECT_EQ(node.GetExpectedSequence(), 6) << "all five were delivered in order and dropped";

    // A record whose parts stop coming is freed after a few seconds.
    const uint8_t open[6] = {3, 50, 100, 0, 0, 0};
    ASSERT_TRUE(pipe.a->Send(0, Message(18, Bytes(open, open + 6), true)));
    pipe.RunUntil(pipe.time + 0.5f);
    EXPECT_EQ(node.CountSplitRecords(), 1u);
    pipe.RunUntil(pipe.time + CNetModule::kSplitTimeout + 0.5f);
    EXPECT_EQ(node.CountSplitRecords(), 0u);
}

TEST(NetPipeTest, NodesTakeTheSmallestFreeIdAndASeventhIsRefused)
{
    SPipePair pipe;
    CNetModule& module = *pipe.a;
    module.RemoveAllNodes();
    CNetNode* nodes[4] = {};
    for (int i = 0; i < 4; ++i)
        nodes[i] = module.AddNode(NetAddress(10 + i), 0, false, true);
    // Frees an id in the middle, so the next node must fill the gap instead of taking 4.
    module.RemoveNode(nodes[2]);
    CNetNode* next = module.AddNode(20, 0, false, true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetId(), 2u) << "with nodes 0, 1 and 3 the next is 2";
    EXPECT_NE(module.AddNode(21, 0, false, true), nullptr);
    EXPECT_NE(module.AddNode(22, 0, true, false), nullptr);
    EXPECT_EQ(module.AddNode(23, 0, false, true), nullptr) << "a seventh";
    // Ids run 2 for address 20, 4 for 21 and 5 for 22. The second argument is part of the key, so
    // 22 with 1 finds nothing.
    EXPECT_EQ(module.FindNodeByAddress(22, 0)->GetId(), 5u);
    EXPECT_EQ(module.FindNodeByAddress(22, 1), nullptr);
    EXPECT_EQ(module.FindNode(9), nullptr);
    module.RemoveDeadNodes();
    EXPECT_EQ(module.GetNodeCount(), 6u) << "a silent node stays";
}

TEST(NetPipeTest, ADirectSendReachesAPeerWithoutANode)
{
    SPipePair pipe;
    SSeen lobby, game;
    pipe.b->RegisterMsgHandler(24, SSeen::Handler, &lobby, 3);
    pipe.b->RegisterMsgHandler(24, SSeen::Handler, &game, 0);
    pipe.b->RemoveAllNodes();
    const Bytes description = Counting(80);
    // The packet is in m_sent before any frame runs: a direct send does not wait in a node's
    // queue.
    EXPECT_TRUE(pipe.a->SendDirect(200, 0, Message(24, description, true)));
    // The refusal leaves nothing behind, as m_sent still holds one packet.
    EXPECT_FALSE(pipe.a->SendDirect(200, 0, Message(24, Counting(1289), false))) << "no room in one packet";
    ASSERT_EQ(pipe.a->m_sent.size(), 1u);
    EXPECT_EQ(pipe.NodeA().GetSendStats().m_uPackets, 0u) << "outside the node";
    pipe.Frame(pipe.time + 0.02f);
    ASSERT_EQ(lobby.entries.size(), 1u);
    EXPECT_EQ(lobby.entries[0].data, description);
    EXPECT_TRUE(game.entries.empty());
}
