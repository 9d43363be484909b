// Net nodes: traffic records, due messages, queue counts and split-message records.
#include "online/net/NetNode.h"

#include <algorithm>

// Keeps what one peer's connection needs between passes: ring buffers of traffic and round trips,
// message queues and a small fixed pool of split-message records. The rings feed two decisions,
// the byte limit over the last second and the resend timeout, which in turn tells when a queued
// message is due. The node frees the messages left in its queues, while split records are members
// that the list only points to.
void SNetNodeStats::NotePacket(float time, uint32_t size)
{
    m_aHistory[m_uHistoryIndex] = {time, size + kOverhead};
    m_uHistoryIndex = (m_uHistoryIndex + 1) % kHistory;
    ++m_uPackets;
    m_uTotalBytes += size + kOverhead;
}

uint32_t SNetNodeStats::BytesInLastSecond(float now) const
{
    uint32_t bytes = 0;
    // A noted packet counts at least the 44 bytes of overhead, so zero marks a slot not yet used.
    // A 100-byte packet adds 144 here, and the sum can cover no more than the last 120 packets.
    for (const SEntry& entry : m_aHistory)
        if (entry.m_uBytes != 0 && now - entry.m_fTime <= 1.0f) bytes += entry.m_uBytes;
    return bytes;
}

void SNetNodeStats::AddRoundTrip(float seconds)
{
    m_afRoundTrips[m_uRoundTripIndex] = seconds;
    m_uRoundTripIndex = (m_uRoundTripIndex + 1) % kSamples;
}

float SNetNodeStats::MeanRoundTrip() const
{
    float sum = 0.0f;
    uint32_t count = 0;
    // Slots start at zero, so the mean is right before the ring has filled.
    for (float sample : m_afRoundTrips)
        if (sample > 0.0f)
        {
            sum += sample;
            ++count;
        }
    return count ? sum / float(count) : CNetNode::kMinResend;
}

void SNetNodeStats::CountMessage(uint32_t id, uint32_t bytes)
{
    if (id >= netmsg::kIds) return;
    ++m_auMessages[id];
    m_auBytes[id] += bytes;
}

CNetNode::CNetNode(uint32_t id, NetAddress address, uint16_t port, bool silent, bool accepted, float time,
                   uint32_t frame)
    : m_uId(id), m_uPort(port), m_address(address), m_bSilent(silent), m_bAccepted(accepted),
      m_fLastReceiveTime(time), m_uLastReceiveFrame(frame)
{
}

CNetNode::~CNetNode()
{
    for (CLinkedList<CNetMessage>* queue : {&m_receiveQueue, &m_sendQueue})
    {
        // The messages are freed first, while the list can still reach them.
        for (auto* node = queue->Head(); node; node = node->Next())
            netmsg::FreeMessage(node->Get());
        queue->Clear();
    }
    m_splits.Clear();
}

void CNetNode::NoteReceive(float time, uint32_t bytes)
{
    m_fLastReceiveTime = time;
    if (bytes) m_receive.NotePacket(time, bytes);
}

float CNetNode::GetResendTimeout() const
{
    // Without samples this gives 2 * 0.075 = 0.15 s; a 0.02 s mean gives 0.04 and is raised to
    // 0.075.
    return std::max(2.0f * GetMeanRoundTrip(), kMinResend);
}

bool CNetNode::HasDueMessage(float now) const
{
    const float timeout = GetResendTimeout();
    for (auto* node = m_sendQueue.Head(); node; node = node->Next())
    {
        const CNetMessage* message = node->Get();
        // A send time of zero marks a message not sent yet. AssemblePacket applies the same test,
        // and the two must agree, since Flush loops on this one.
        if (message->m_fSendTime == 0.0f || now - message->m_fSendTime > timeout) return true;
    }
    return false;
}

uint32_t CNetNode::CountQueued(uint8_t id) const
{
    uint32_t count = 0;
    for (const CLinkedList<CNetMessage>* queue : {&m_receiveQueue, &m_sendQueue})
        for (auto* node = queue->Head(); node; node = node->Next())
            if (node->Get()->m_uId == id) ++count;
    for (auto* node = m_splits.Head(); node; node = node->Next())
        if (node->Get()->m_uId == id) ++count;
    return count;
}

CNetMultiMessage* CNetNode::OpenSplit(uint8_t serial, float time)
{
    for (CNetMultiMessage& record : m_aSplitRecords)
        if (!record.m_bUsed)
        {
            // The record is marked used only after the append worked, so a failed append leaves it
            // free. The id and total keep their old values until the caller sets them.
            if (!m_splits.Append(&record, serial)) return nullptr;
            record.m_bUsed = true;
            record.m_uSerial = serial;
            record.m_uWritten = 0;
            record.m_fLastPart = time;
            return &record;
        }
    return nullptr;
}

CNetMultiMessage* CNetNode::FindSplit(uint8_t serial)
{
    auto* node = m_splits.FindKey(serial);
    return node ? node->Get() : nullptr;
}

void CNetNode::CloseSplit(CNetMultiMessage* record)
{
    if (!record) return;
    m_splits.RemoveElement(record);
    record->m_bUsed = false;
}

void CNetNode::ExpireSplits(float now, float seconds)
{
    // CloseSplit takes records out of the list being walked, so the walk relies on the list's own
    // cursor coping with removal.
    for (CNetMultiMessage* record = m_splits.FirstElement(); record; record = m_splits.NextElement())
        if (now - record->m_fLastPart > seconds) CloseSplit(record);
}
