// One peer as the message layer sees it: its address, its queues, its packet buffers, its
// sequence counters, its split-message records and its traffic records.
#pragma once
#include <cstdint>

#include "online/net/LinkedList.h"
#include "online/net/NetMessage.h"

// Incoming or outgoing traffic of a node: the last 120 packets, round-trip samples and
// counters.
struct SNetNodeStats
{
    static constexpr uint32_t kSamples = 10;
    static constexpr uint32_t kHistory = 120;
    static constexpr uint32_t kOverhead = 44; // noted on top of each packet's size

    uint32_t m_uTotalBytes = 0;
    uint32_t m_uPackets = 0;
    uint32_t m_uRoundTripIndex = 0;
    float m_afRoundTrips[kSamples] = {};
    uint32_t m_uHistoryIndex = 0;
    struct SEntry
    {
        float m_fTime;
        uint32_t m_uBytes;
    } m_aHistory[kHistory] = {};
    uint32_t m_auMessages[netmsg::kIds] = {};
    uint32_t m_auBytes[netmsg::kIds] = {};
    uint32_t m_uDuplicates = 0;
    uint32_t m_uLost = 0;
    uint32_t m_uResends = 0;

    void NotePacket(float time, uint32_t size);
    uint32_t BytesInLastSecond(float now) const;
    void AddRoundTrip(float seconds);
    // The mean of the positive samples; 0.075 s when there is none.
    float MeanRoundTrip() const;
    void CountMessage(uint32_t id, uint32_t bytes);
};

// A split message being put together. The records live in their node.
struct CNetMultiMessage
{
    uint8_t m_uSerial = 0;
    uint8_t m_uId = 0;
    uint16_t m_uTotal = 0;
    uint16_t m_uWritten = 0;
    float m_fLastPart = 0.0f; // module time of the header or the last part
    bool m_bUsed = false;
    uint8_t m_auBuffer[netmsg::kMaxArgs];
};

class CNetNode
{
  public:
    static constexpr uint32_t kPacketBytes = 1298;
    static constexpr uint32_t kReceiveBytes = 6505;
    static constexpr uint32_t kPlainBytes = 650;
    static constexpr uint32_t kDefaultByteLimit = 100000;
    static constexpr uint32_t kSplitRecords = 4;
    static constexpr float kMinResend = 0.075f;

    CNetNode(uint32_t id, NetAddress address, uint16_t port, bool silent, bool accepted, float time,
             uint32_t frame);
    virtual ~CNetNode();
    CNetNode(const CNetNode&) = delete;
    CNetNode& operator=(const CNetNode&) = delete;

    uint32_t GetId() const { return m_uId; }
    NetAddress GetAddress() const { return m_address; }
    uint16_t GetPort() const { return m_uPort; }
    void SetPort(uint16_t port) { m_uPort = port; }
    bool IsAccepted() const { return m_bAccepted; }
    void SetAccepted(bool on) { m_bAccepted = on; }
    bool IsSilent() const { return m_bSilent; }
    float GetLastReceiveTime() const { return m_fLastReceiveTime; }
    void SetLastReceiveTime(float time) { m_fLastReceiveTime = time; }
    // Sets the last receive time and, for a packet (bytes > 0), notes it.
    void NoteReceive(float time, uint32_t bytes);
    void SetLastReceiveFrame(uint32_t frame) { m_uLastReceiveFrame = frame; }
    uint32_t GetLastReceiveFrame() const { return m_uLastReceiveFrame; }
    SNetNodeStats& GetReceiveStats() { return m_receive; }
    SNetNodeStats& GetSendStats() { return m_send; }
    const SNetNodeStats& GetReceiveStats() const { return m_receive; }
    const SNetNodeStats& GetSendStats() const { return m_send; }
    float GetMeanRoundTrip() const { return m_receive.MeanRoundTrip(); }
    // The larger of twice the mean round trip and 0.075 s.
    float GetResendTimeout() const;
    bool SameAddress(const CNetNode* other) const { return other && other->m_address == m_address; }
    bool IsOverByteLimit(float now) const { return m_send.BytesInLastSecond(now) >= m_uByteLimit; }
    uint32_t GetByteLimit() const { return m_uByteLimit; }
    void SetByteLimit(uint32_t bytes) { m_uByteLimit = bytes; }
    bool HasDueMessage(float now) const;
    // Messages of the id in the receive queue, the send queue and the split records.
    uint32_t CountQueued(uint8_t id) const;
    uint32_t GetBufferedBytes() const { return m_uReceiveLength; }
    uint16_t GetExpectedSequence() const { return m_uExpectedSequence; }
    uint16_t GetNextSequence() const { return m_uNextSequence; }
    uint16_t GetPacketNumber() const { return m_uPacketNumber; }
    // Tests: the counters where a wrap is to be seen.
    void SetNextSequence(uint16_t sequence) { m_uNextSequence = sequence; }
    void SetExpectedSequence(uint16_t sequence) { m_uExpectedSequence = sequence; }
    void SetPacketNumber(uint16_t number) { m_uPacketNumber = number ? number : 1; }
    CLinkedList<CNetMessage>& SendQueue() { return m_sendQueue; }
    CLinkedList<CNetMessage>& ReceiveQueue() { return m_receiveQueue; }
    uint32_t CountSplitRecords() const { return m_splits.Count(); }

  private:
    friend class CNetModule;
    // A free split record, its serial set, or null.
    CNetMultiMessage* OpenSplit(uint8_t serial, float time);
    CNetMultiMessage* FindSplit(uint8_t serial);
    void CloseSplit(CNetMultiMessage* record);
    // Frees every record without a part for the given seconds.
    void ExpireSplits(float now, float seconds);

    uint32_t m_uId;
    uint16_t m_uPort;
    NetAddress m_address;
    bool m_bSilent;
    bool m_bAccepted;
    uint8_t m_auPacket[2 + kPacketBytes]; // length field and the sequenced part
    uint32_t m_uPacketLength = 0;
    uint8_t m_auReceive[kReceiveBytes];
    uint32_t m_uReceiveLength = 0;
    uint8_t m_auPlain[kPlainBytes];
    uint32_t m_uPlainLength = 0;
    uint32_t m_uByteLimit = kDefaultByteLimit;
    SNetNodeStats m_receive;
    SNetNodeStats m_send;
    uint16_t m_uNextSequence = 1;
    uint8_t m_uSplitSerial = 1;
    uint16_t m_uPacketNumber = 1;
    uint16_t m_uLastSeenPacket = 1;
    bool m_bSeenPacket = false;
    float m_fLastReceiveTime;
    float m_fLastPacketTime = 0.0f;
    float m_fMinPacketInterval = 0.0f;
    uint32_t m_uLastReceiveFrame;
    uint16_t m_uExpectedSequence = 1;
    CLinkedList<CNetMessage> m_receiveQueue;
    CLinkedList<CNetMessage> m_sendQueue;
    CLinkedList<CNetMultiMessage> m_splits;
    CNetMultiMessage m_aSplitRecords[kSplitRecords];
};
