// The wire format byte for byte: message heads with and without length fields, the
// reliable head and sequence, the packet number that only packets with reliable messages
// carry, and the scrambled frame with its check byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "online_net/NetPipe.h"

using namespace nettest;

namespace
{
std::string Hex(const Bytes& bytes)
{
    std::string text;
    char two[4];
    for (uint8_t b : bytes)
    {
        snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// The one packet that sending the message to the peer puts on the wire.
Bytes SendOne(SPipePair& pipe, const CNetMessage& message)
{
    pipe.a->m_sent.clear();
    EXPECT_TRUE(pipe.a->Send(0, message));
    pipe.Frame(pipe.time + 0.02f);
    EXPECT_EQ(pipe.a->m_sent.size(), 1u);
    return pipe.a->m_sent.empty() ? Bytes{} : pipe.a->m_sent.front();
}

const std::string kPayload20 = "000102030405060708090a0b0c0d0e0f10111213";
} // namespace

TEST(NetWireTest, MessagesGoOnTheWireByteForByte)
{
    struct SCase
    {
        const char* what;
        uint8_t id;
        size_t size;
        bool reliable;
        uint16_t sequence;
        std::string golden;
    };
    const SCase cases[] = {
        // length field 23; id 44, its u16 length 20, the payload; no packet number.
        {"id 44 unreliable", 44, 20, false, 0,
         "1700"
         "2c1400" +
             kPayload20},
        // length field 28; 44 + 128, length 22, sequence 7, payload, then id 10 with packet 1.
        {"id 44 reliable", 44, 20, true, 7,
         "1c00"
         "ac1600"
         "0700" +
             kPayload20 + "0a0100"},
        // a fixed-size id carries no length field.
        {"id 2 unreliable", 2, 2, false, 0,
         "0300"
         "02"
         "0001"},
        {"id 2 reliable", 2, 2, true, 9,
         "0800"
         "82"
         "0900"
         "0001"
         "0a0100"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SPipePair pipe(false);
        pipe.NodeA().SetNextSequence(c.sequence);
        const Bytes payload = Counting(c.size);
        EXPECT_EQ(Hex(SendOne(pipe, Message(c.id, payload, c.reliable))), c.golden);
    }
}

TEST(NetWireTest, AScrambledPacketIsOneByteLongerAndAChangedByteFailsItsCheck)
{
    const Bytes payload = Counting(20);
    SPipePair plain(false);
    const Bytes unscrambled = SendOne(plain, Message(44, payload, true));

    SPipePair pipe(true);
    SSeen seen;
    pipe.b->RegisterMsgHandler(44, SSeen::Handler, &seen, 0);
    const Bytes scrambled = SendOne(pipe, Message(44, payload, true));
    ASSERT_EQ(scrambled.size(), unscrambled.size() + 1);
    EXPECT_EQ(scrambled[0], uint8_t(unscrambled[0] + 1)) << "the length field counts the check byte";
    EXPECT_NE(Hex(Bytes(scrambled.begin() + 3, scrambled.end())),
              Hex(Bytes(unscrambled.begin() + 2, unscrambled.end())));
    pipe.Frame(pipe.time + 0.02f);
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(seen.entries[0].data, payload);
    EXPECT_EQ(pipe.b->GetDroppedPackets(), 0u);

    pipe.a->m_corruptIndex = 0; // the next packet arrives with one byte changed
    pipe.a->m_corruptByte = 9;
    SendOne(pipe, Message(44, payload, false));
    pipe.Frame(pipe.time + 0.02f);
    EXPECT_EQ(seen.entries.size(), 1u) << "the damaged packet reaches no handler";
    EXPECT_EQ(pipe.b->GetDroppedPackets(), 1u);
}

TEST(NetWireTest, DamagedFramesAreDroppedAndCounted)
{
    SPipePair pipe(true);
    CNetNode& node = pipe.NodeB();
    const Bytes frames[] = {
        {},                 // nothing
        {0x05},             // no whole length field
        {0x00, 0x00},       // a scrambled frame needs its check byte
        {0x09, 0x00, 0x01}, // a length past the end
    };
    for (const Bytes& frame : frames)
        EXPECT_FALSE(pipe.b->UnframePacket(node, frame.data(), uint32_t(frame.size())));
    EXPECT_EQ(pipe.b->GetDroppedPackets(), 4u);
    EXPECT_EQ(node.GetBufferedBytes(), 0u);
}
