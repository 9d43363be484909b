// The unit of the message layer's queues, the process-wide message store that holds every
// queued and every received-but-undelivered payload, and the table of fixed payload sizes.
#pragma once
#include <cstdint>

// The peer address of the online code: a 64-bit platform user id.
using NetAddress = uint64_t;

namespace netmsg
{
constexpr uint32_t kIds = 116;      // message ids 0..115
constexpr uint32_t kMaxArgs = 1300; // the most a handler is handed
constexpr uint32_t kMaxStored = 650;
constexpr uint32_t kSplitAbove = 600;

// Ids the layer itself uses.
constexpr uint8_t kReliable = 0;
constexpr uint8_t kPacketNumber = 10;
constexpr uint8_t kPacketAck = 15;
constexpr uint8_t kPing = 16;
constexpr uint8_t kPong = 17;
constexpr uint8_t kSplitHeader = 18;
constexpr uint8_t kSplitPart = 19;
} // namespace netmsg

// A queued message. A sender fills one on its own stack and hands it to CNetModule::Send,
// which copies the payload into the store.
struct CNetMessage
{
    const uint8_t* m_pData = nullptr; // payload; owned by the store while queued
    float m_fSendTime = 0.0f;         // module time of the last transmission; 0 = not sent yet
    uint16_t m_uSize = 0;
    uint16_t m_uSequence = 0;
    uint16_t m_uPacketNumber = 0; // the packet that last carried it (reliable only)
    uint8_t m_uReliable = 0;
    uint8_t m_uReplace = 0; // queueing drops earlier queued messages of the id to that node
    uint8_t m_uId = 0;
    uint8_t m_uPlain = 0; // carried in the packet's unscrambled tail
};
static_assert(sizeof(CNetMessage) <= 24);

// A message of the id over the payload, ready for CNetModule::Send.
inline CNetMessage MakeNetMessage(uint8_t id, const uint8_t* data, uint16_t size, bool reliable = true)
{
    CNetMessage message;
    message.m_uId = id;
    message.m_pData = data;
    message.m_uSize = size;
    message.m_uReliable = reliable ? 1 : 0;
    return message;
}

namespace netmsg
{
// The fixed payload size of an id (0: the size travels on the wire, or no such id).
uint16_t FixedSize(uint32_t id);
// Clears the table and sets the layer's fixed sizes; every module constructor runs it.
void ResetFixedSizes();

// The store: a copy of the message with a payload block of its size (up to 650 bytes;
// data copied when given, zeros otherwise), or null when a pool is full or the payload
// too large. Free returns both.
CNetMessage* StoreMessage(const CNetMessage& message, const uint8_t* data, uint32_t size);
void FreeMessage(CNetMessage* message);
// The writable payload of a stored message.
uint8_t* StoredData(CNetMessage* message);
// Pool use: descriptors, small blocks (60 bytes), large blocks (650 bytes).
uint32_t StoredMessages();
uint32_t StoredSmallBlocks();
uint32_t StoredLargeBlocks();
} // namespace netmsg
