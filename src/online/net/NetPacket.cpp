// The message layer's wire side: packet framing (length field, check byte, scrambling),
// packet assembly and the flush, the receive path into the nodes, and the parse that
// hands every received message to its handlers.
#include <cstring>

#include "core/Text.h"
#include "online/net/NetManager.h"
#include "online/net/NetModule.h"

namespace
{
// Turns queued messages into framed packets and received packets back into handler calls. On the
// way out, Flush picks the nodes that are due, AssemblePacket fills one packet from a node's send
// queue, and FramePacket adds the check byte and scrambling before SendRaw. On the way in,
// ReceiveFrom finds or makes the node and UnframePacket appends the checked body to its buffer,
// which DispatchMessages later parses message by message. WriteHead and DispatchNode must agree on
// the head's layout, as must FramePacket and UnframePacket on the frame's.
uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
// Low byte first whatever the machine: 0x1234 is stored as 34 12. Bits above the low 16 are lost.
void WriteU16(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value & 0xFF);
    p[1] = uint8_t((value >> 8) & 0xFF);
}
// Adds the CRC's lowest byte to the lowest byte of its upper half: 0x12345678 gives 0x78 + 0x34 =
// 0xAC.
uint8_t CheckByte(const uint8_t* packet, uint32_t size)
{
    const uint32_t crc = Crc32Raw(packet, int32_t(size));
    return uint8_t((crc + (crc >> 16)) & 0xFF);
}
// Writes a message's head (id, reliable bit, length when the id is variable, sequence when
// reliable); the bytes written.
uint32_t WriteHead(uint8_t* out, const CNetMessage& message, uint32_t size)
{
    uint32_t n = 0;
    // The id has the low seven bits, as the top one carries the reliable flag.
    out[n++] = uint8_t(message.m_uId | (message.m_uReliable ? 0x80 : 0));
    if (!netmsg::FixedSize(message.m_uId))
    {
        // The length counts the two sequence bytes too, so 10 bytes of payload are written as 12
        // when reliable. DispatchNode reads it that way.
        WriteU16(out + n, size + (message.m_uReliable ? 2 : 0));
        n += 2;
    }
    if (message.m_uReliable)
    {
        WriteU16(out + n, message.m_uSequence);
        n += 2;
    }
    return n;
}
} // namespace

// The packet must begin with its two-byte length field, which counts the sequenced part only. With
// scrambling the output is one byte longer, so out needs that room.
uint32_t CNetModule::FramePacket(const uint8_t* packet, uint32_t size, uint8_t* out) const
{
    if (!m_config.m_uScramble)
    {
        memcpy(out, packet, size);
        return size;
    }
    const uint8_t check = CheckByte(packet, size);
    // The field grows by one to take in the check byte. With 6 sequenced and 4 plain bytes, a
    // 12-byte packet becomes 13 bytes with a length of 7.
    const uint32_t length = uint32_t(ReadU16(packet)) + 1;
    WriteU16(out, length);
    out[2] = check;
    memcpy(out + 3, packet + 2, size - 2);
    const uint8_t key = uint8_t((length + m_config.m_uScrambleKey) & 0xFF);
    // Covers the check byte and the sequenced part; the plain part behind them is left as it is,
    // though the check byte was computed over it as well.
    for (uint32_t i = 0; i < length; ++i)
        out[2 + i] ^= key;
    return size + 1;
}

bool CNetModule::UnframePacket(CNetNode& node, const uint8_t* data, uint32_t size)
{
    if (!data || size < 2 || size > kBufferBytes)
    {
        ++m_uDroppedPackets;
        return false;
    }
    const uint32_t length = ReadU16(data);
    // The scrambled case needs one byte for the check, which also keeps size - 3 below from going
    // under zero.
    if (length > size - 2 || (m_config.m_uScramble && length < 1))
    {
        ++m_uDroppedPackets;
        return false;
    }
    const uint32_t body = m_config.m_uScramble ? size - 3 : size - 2;
    // A body is taken whole or dropped, so the buffer never holds part of a packet.
    if (node.m_uReceiveLength + body > CNetNode::kReceiveBytes)
    {
        ++m_uDroppedPackets;
        return false;
    }
    uint8_t* out = node.m_auReceive + node.m_uReceiveLength;
    if (!m_config.m_uScramble)
    {
        memcpy(out, data + 2, body);
        node.m_uReceiveLength += body;
        return true;
    }
    // Rebuild the unscrambled packet (length field less the check byte, then the rest) to
    // test the check byte over it.
    uint8_t plain[kBufferBytes];
    const uint8_t key = uint8_t((length + m_config.m_uScrambleKey) & 0xFF);
    const uint8_t check = data[2] ^ key;
    WriteU16(plain, length - 1);
    // Starts at 1 because byte 0 of the scrambled run was the check byte; every later byte moves
    // down by one.
    for (uint32_t i = 1; i < length; ++i)
        plain[1 + i] = data[2 + i] ^ key;
    memcpy(plain + 1 + length, data + 2 + length, size - 2 - length);
    if (CheckByte(plain, size - 1) != check)
    {
        ++m_uDroppedPackets;
        return false;
    }
    // Stored only after the check passed. The plain part follows the sequenced one directly, so
    // the parser sees a single run of messages.
    memcpy(out, plain + 2, body);
    node.m_uReceiveLength += body;
    return true;
}

bool CNetModule::ReceiveFrom(NetAddress sender, const uint8_t* data, uint32_t size)
{
    CNetNode* node = FindNodeByAddress(sender, 0);
    // An unknown sender gets a node that is not accepted, and its messages reach the handlers
    // flagged so.
    if (!node) node = AddNode(sender, 0, false, false);
    if (!node) return false;
    node->NoteReceive(m_fTime, size);
    node->SetLastReceiveFrame(m_uFrame);
    // Tested on the framed size before unpacking; false tells the caller to stop receiving for
    // this pass.
    if (node->m_uReceiveLength + size > kNodeReceiveLimit) return false;
    UnframePacket(*node, data, size);
    return true;
}

// Builds and sends at most one packet; false means nothing was put in. Reliable and unmarked
// messages go into the sequenced part, unreliable plain ones into a separate buffer that is joined
// on at the end.
bool CNetModule::AssemblePacket(CNetNode& node)
{
    uint8_t* packet = node.m_auPacket;
    uint32_t sequenced = 0; // bytes after the length field
    node.m_uPlainLength = 0;
    bool needsNumber = false;
    const float timeout = node.GetResendTimeout();
    // Nothing is noted while one packet is put together, so the limit holds for all of it.
    const bool overLimit = node.IsOverByteLimit(m_fTime);
    CLinkedList<CNetMessage>& queue = node.m_sendQueue;
    for (auto* at = overLimit ? nullptr : queue.First(); at; at = queue.Next())
    {
        CNetMessage* message = at->Get();
        const bool sent = message->m_fSendTime != 0.0f;
        // A message sent earlier waits out the resend timeout before it may go again.
        if (sent && !(m_fTime - message->m_fSendTime > timeout)) continue;
        const uint32_t size = message->m_uSize;
        // The largest possible head: id 1, length 2 and, when reliable, sequence 2. Fixed-size ids
        // need less, so the estimate errs on the large side.
        const uint32_t cost = size + (message->m_uReliable ? 5 : 3);
        // Stops at the first message that does not fit rather than looking for a smaller one,
        // which keeps the queue's order.
        if (cost + 2 + sequenced + node.m_uPlainLength > kMaxPacket) break;
        if (sent) ++node.m_send.m_uResends;
        if (message->m_uPlain && !message->m_uReliable)
        {
            if (size + node.m_uPlainLength <= CNetNode::kPlainBytes &&
                cost + node.m_uPlainLength <= CNetNode::kPlainBytes)
            {
                uint8_t* out = node.m_auPlain + node.m_uPlainLength;
                const uint32_t head = WriteHead(out, *message, size);
                if (size) memcpy(out + head, message->m_pData, size);
                node.m_uPlainLength += head + size;
            }
        }
        else
        {
            // A reliable message travels whole in the sequenced part, even when marked plain.
            uint8_t* out = packet + 2 + sequenced;
            const uint32_t head = WriteHead(out, *message, size);
            if (size) memcpy(out + head, message->m_pData, size);
            sequenced += head + size;
        }
        if (message->m_uReliable)
        {
            // A reliable message stays queued. The number tells which packet last carried it, and
            // the send time makes it due again after the timeout.
            needsNumber = true;
            message->m_uPacketNumber = node.m_uPacketNumber;
            message->m_fSendTime = m_fTime;
        }
        else
        {
            queue.Remove(at);
            netmsg::FreeMessage(message);
        }
    }
    if (sequenced == 0 && node.m_uPlainLength == 0) return false;
    if (needsNumber)
    {
        // The packet's number travels as a last message inside the sequenced part, so it must be
        // written before the length field is set.
        uint8_t* out = packet + 2 + sequenced;
        out[0] = netmsg::kPacketNumber;
        WriteU16(out + 1, node.m_uPacketNumber);
        sequenced += 3;
        node.m_uPacketNumber = uint16_t(node.m_uPacketNumber + 1);
        // Zero is skipped on wrap: 65535 is followed by 1.
        if (node.m_uPacketNumber == 0) node.m_uPacketNumber = 1;
    }
    WriteU16(packet, sequenced);
    memcpy(packet + 2 + sequenced, node.m_auPlain, node.m_uPlainLength);
    const uint32_t size = FramePacket(packet, 2 + sequenced + node.m_uPlainLength, m_auPacket);
    // A silent node has its queue worked through as usual, but nothing is sent or noted in its
    // traffic.
    if (!node.IsSilent())
    {
        node.m_send.NotePacket(m_fTime, size);
        SendRaw(node.GetAddress(), node.GetPort(), m_auPacket, size);
    }
    return true;
}

void CNetModule::Flush()
{
    CNetManager& core = GetNetManager();
    for (auto* at = m_nodes.Head(); at; at = at->Next())
    {
        CNetNode& node = *at->Get();
        const float since = m_fTime - node.m_fLastPacketTime;
        // A node needs a due message, the general minimum gap and its own interval, all measured
        // from its last flush.
        if (!node.HasDueMessage(m_fTime) || since < kMinPacketGap || !(since > node.m_fMinPacketInterval))
            continue;
        // The budget is shared by all nodes, so running out ends the whole pass; the remaining
        // nodes wait for a later one.
        if (core.IsOverBudget()) break;
        // Sending changes the due state, the budget and the node's byte count, so all three are
        // asked again before each packet.
        while (node.HasDueMessage(m_fTime) && !core.IsOverBudget() && !node.IsOverByteLimit(m_fTime))
            if (!AssemblePacket(node)) break;
        node.m_fLastPacketTime = m_fTime;
    }
    m_fLastFlush = m_fTime;
}

// Sends one message at once without a node or queue, so it works for an address that has no node.
bool CNetModule::SendDirect(NetAddress address, uint16_t port, const CNetMessage& message)
{
    if (message.m_uId >= netmsg::kIds) return false;
    const uint16_t fixed = netmsg::FixedSize(message.m_uId);
    // For a fixed-size id the caller may leave the size at zero, but the payload must still be
    // there.
    const uint32_t size = fixed ? fixed : message.m_uSize;
    if (size + 5 > kMaxPacket || (fixed && message.m_uSize != 0 && message.m_uSize != fixed)) return false;
    if (size > 0 && !message.m_pData) return false;
    uint8_t packet[kBufferBytes];
    CNetMessage plainHead = message;
    // Nothing here could resend the message, so the reliable bit is cleared, on a copy that leaves
    // the caller's message as it was.
    plainHead.m_uReliable = 0;
    const uint32_t head = WriteHead(packet + 2, plainHead, size);
    memcpy(packet + 2 + head, message.m_pData, size);
    // A zero length puts the whole message in the plain part, where scrambling touches only the
    // check byte.
    WriteU16(packet, message.m_uPlain ? 0 : head + size);
    // Has its own output buffer, so a packet held in m_auPacket is not overwritten.
    const uint32_t framed = FramePacket(packet, 2 + head + size, m_auDirect);
    SendRaw(address, port, m_auDirect, framed);
    return true;
}

bool CNetModule::DispatchNode(CNetNode& node)
{
    const uint8_t* buffer = node.m_auReceive;
    const uint32_t end = node.m_uReceiveLength;
    uint32_t flags = 0;
    uint32_t pos = 0;
    while (pos < end)
    {
        const uint8_t headByte = buffer[pos++];
        const uint8_t id = headByte & 0x7F;
        const bool reliable = (headByte & 0x80) != 0;
        bool bad = id >= netmsg::kIds;
        const uint16_t fixed = netmsg::FixedSize(id);
        uint32_t size = fixed;
        if (!bad && !fixed)
        {
            if (end - pos < 2)
                bad = true;
            else
            {
                size = ReadU16(buffer + pos);
                pos += 2;
                // A reliable length counts the sequence; a shorter one cannot be one.
                if (reliable && size < 2) bad = true;
            }
        }
        else if (!bad && reliable)
            size += 2;
        if (!bad && (size > netmsg::kMaxArgs || size > end - pos)) bad = true;
        if (bad)
        {
            ++m_uMalformed;
            // Without a valid size the next message's start is unknown, so the rest of the buffer
            // is given up.
            break;
        }
        SNetMsgArgs args;
        args.m_pNode = &node;
        args.m_pModule = this;
        args.m_uSize = uint16_t(size);
        args.m_pData = m_auArgs;
        if (reliable)
        {
            // The envelope: the carried id, then the sequence and the payload.
            args.m_uId = netmsg::kReliable;
            // The size in args does not count this id byte, so a handler finds m_uSize bytes
            // behind it.
            m_auArgs[0] = id;
            memcpy(m_auArgs + 1, buffer + pos, size);
        }
        else
        {
            args.m_uId = id;
            memcpy(m_auArgs, buffer + pos, size);
        }
        pos += size;
        // The accepted state is read anew for each message, as a handler may change it midway. The
        // stale flag, once a handler sets it, stays on for the rest of this buffer.
        flags = (flags & SNetMsgArgs::kFlagStale) | (node.IsAccepted() ? 0 : SNetMsgArgs::kFlagNotAccepted);
        args.m_uFlags = flags;
        // The node is not touched after this result, since ending the session may have removed it.
        if (CallHandlers(args) == kHandlerEndedSession) return false;
        flags |= args.m_uFlags & SNetMsgArgs::kFlagStale;
    }
    node.m_uReceiveLength = 0;
    return true;
}

void CNetModule::DispatchMessages()
{
    for (auto* at = m_nodes.Head(); at;)
    {
        // Read before the dispatch, because a handler may remove the current node.
        auto* next = at->Next();
        if (!DispatchNode(*at->Get())) return;
        at = next;
    }
}
