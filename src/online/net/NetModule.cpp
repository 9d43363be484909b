// The message layer's module: nodes, handlers, queueing (with splitting), the layer's own
// handlers (reliable window, packet numbers and acknowledgements, ping, split reassembly)
// and in-order delivery.
#include "online/net/NetModule.h"

#include <cmath>
#include <cstring>
#include <new>

#include "online/net/NetManager.h"

namespace
{
// Routes messages between the peers' queues and the registered handlers. Send checks a message,
// splits it if long and puts stored copies in the node's send queue. On the way in, OnReliable
// parks reliable messages in the node's receive queue and DeliverReliable later hands them on in
// sequence; OnSplitMessage rebuilds long ones and calls the handlers again with the whole.
// OnPacketAck frees what a peer has confirmed. Tick sets the time used for pings, round trips and
// split time-outs, and Start must run before the layer's own ids have handlers. Two-byte fields
// are read low byte first.
uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
} // namespace

CNetModule::CNetModule(const SNetModuleConfig& config) : m_config(config)
{
    m_config.m_szName[sizeof(m_config.m_szName) - 1] = 0;
    netmsg::ResetFixedSizes();
}

CNetModule::~CNetModule()
{
    // The derived part is already gone here, so only this class's Stop can run. Nodes can exist
    // without a Start, hence the separate removal below.
    if (m_bStarted) CNetModule::Stop();
    RemoveAllNodes();
}

bool CNetModule::Start()
{
    // The mask names the flags a handler tolerates. With 3 the reliable envelope is taken from
    // late packets and from peers not admitted; 1 tolerates lateness only, and 0 on the split ids
    // turns away both.
    RegisterMsgHandler(netmsg::kReliable, OnReliable, this, 3);
    RegisterMsgHandler(netmsg::kSplitHeader, OnSplitMessage, this, 0);
    RegisterMsgHandler(netmsg::kSplitPart, OnSplitMessage, this, 0);
    RegisterMsgHandler(netmsg::kPing, OnPing, this, 1);
    RegisterMsgHandler(netmsg::kPong, OnPong, this, 1);
    RegisterMsgHandler(netmsg::kPacketNumber, OnPacketNumber, this, 1);
    RegisterMsgHandler(netmsg::kPacketAck, OnPacketAck, this, 1);
    m_pPingProcess = GetNetManager().RegisterNetProcess(PingCallback, this, 0x3fffffff);
    m_bStarted = true;
    return true;
}

void CNetModule::Stop()
{
    // The lists point into the handler array, so they are emptied before its entries are reset.
    for (CLinkedList<CNetMsgHandler>& list : m_aHandlerLists)
        list.Clear();
    for (CNetMsgHandler& handler : m_aHandlers)
        handler = CNetMsgHandler{};
    GetNetManager().UnregisterNetProcess(m_pPingProcess);
    m_pPingProcess = nullptr;
    RemoveAllNodes();
    m_bStarted = false;
}

CNetNode* CNetModule::AddNode(NetAddress address, uint16_t port, bool silent, bool accepted)
{
    uint32_t slot = 0;
    while (slot < kMaxNodes && m_abNodeUsed[slot])
        ++slot;
    if (slot == kMaxNodes) return nullptr;
    uint32_t id = 0;
    // The lowest unused id is taken, so ids are reused: with nodes 0, 1 and 2, removing 1 gives
    // the next peer id 1. An id kept past its node's removal can name another peer.
    while (m_nodes.FindKey(id))
        ++id;
    CNetNode* node =
        new (m_aNodeSlots[slot]) CNetNode(id, address, port, silent, accepted, m_fTime, m_uFrame);
    // The slot is marked only once the node is listed. On failure the node, built in place, is
    // destroyed by hand and the slot stays free.
    if (!m_nodes.InsertAscending(node, id))
    {
        node->~CNetNode();
        return nullptr;
    }
    m_abNodeUsed[slot] = true;
    return node;
}

void CNetModule::RemoveNode(CNetNode* node)
{
    // Unlinking first also proves that the node belongs to this module; only then is its address
    // turned into a slot number.
    if (!node || !m_nodes.RemoveElement(node)) return;
    const uint32_t slot =
        uint32_t(reinterpret_cast<unsigned char*>(node) - m_aNodeSlots[0]) / sizeof(CNetNode);
    node->~CNetNode();
    if (slot < kMaxNodes) m_abNodeUsed[slot] = false;
}

void CNetModule::RemoveAllNodes()
{
    while (!m_nodes.Empty())
        RemoveNode(m_nodes.Head()->Get());
}

CNetNode* CNetModule::FindNode(uint32_t id) const
{
    auto* node = m_nodes.FindKey(id);
    return node ? node->Get() : nullptr;
}

CNetNode* CNetModule::FindNodeByAddress(NetAddress address, uint16_t port) const
{
    for (auto* node = m_nodes.Head(); node; node = node->Next())
        if (node->Get()->GetAddress() == address && node->Get()->GetPort() == port) return node->Get();
    return nullptr;
}

void CNetModule::RemoveDeadNodes()
{
    for (CNetNode* node = m_nodes.FirstElement(); node; node = m_nodes.NextElement())
        if (!node->IsSilent() && !node->IsAccepted()) RemoveNode(node);
}

// Backdates the last receipt by the age: at time 50 an age of 3 records 47. A null node applies it
// to all nodes.
void CNetModule::SetNodeReceiveTime(float age, CNetNode* node)
{
    if (node)
    {
        node->SetLastReceiveTime(m_fTime - age);
        return;
    }
    for (auto* at = m_nodes.Head(); at; at = at->Next())
        at->Get()->SetLastReceiveTime(m_fTime - age);
}

void CNetModule::Tick(float time)
{
    ++m_uFrame;
    m_fTime = time;
}

CNetMsgHandler* CNetModule::RegisterMsgHandler(uint8_t id, NetMsgHandlerFn function, void* context,
                                               uint32_t mask, uint32_t priority)
{
    if (id >= netmsg::kIds || !function) return nullptr;
    CLinkedList<CNetMsgHandler>& list = m_aHandlerLists[id];
    for (auto* node = list.Head(); node; node = node->Next())
    {
        CNetMsgHandler* handler = node->Get();
        // Registering the same function, context and mask again returns the existing handle and
        // leaves its priority as it was.
        if (handler->m_pFunction == function && handler->m_pContext == context && handler->m_uMask == mask)
            return handler;
    }
    for (CNetMsgHandler& handler : m_aHandlers)
        if (!handler.m_bUsed)
        {
            // Listed before the entry is marked used, so a failed insertion leaves it free.
            if (!list.InsertAscending(&handler, priority)) return nullptr;
            handler = CNetMsgHandler{function, context, mask, true};
            return &handler;
        }
    return nullptr;
}

void CNetModule::UnregisterMsgHandler(uint8_t id, CNetMsgHandler* handle)
{
    if (!handle || id >= netmsg::kIds) return;
    if (m_aHandlerLists[id].RemoveElement(handle)) *handle = CNetMsgHandler{};
}

uint32_t CNetModule::CountHandlers() const
{
    uint32_t count = 0;
    for (const CNetMsgHandler& handler : m_aHandlers)
        if (handler.m_bUsed) ++count;
    return count;
}

uint32_t CNetModule::CallHandlers(SNetMsgArgs& args)
{
    if (args.m_uId >= netmsg::kIds) return 0;
    CLinkedList<CNetMsgHandler>& list = m_aHandlerLists[args.m_uId];
    for (auto* node = list.Head(); node;)
    {
        // Read before the call, so that a handler can unregister itself.
        auto* next = node->Next();
        CNetMsgHandler* handler = node->Get();
        // Every flag set on the message must be in the mask: flags of 2 pass mask 3 but not mask
        // 1. A handler can change the flags through args, which affects the test for those after
        // it.
        if ((handler->m_uMask & args.m_uFlags) == args.m_uFlags)
        {
            args.m_pContext = handler->m_pContext;
            const uint32_t result = handler->m_pFunction(args, *handler);
            if (result != kHandlerPass) return result;
        }
        node = next;
    }
    return 0;
}

bool CNetModule::QueueMessage(CNetNode& node, const CNetMessage& message, const uint8_t* data, uint32_t size)
{
    CNetMessage* stored = netmsg::StoreMessage(message, data, size);
    if (!stored) return false;
    CLinkedList<CNetMessage>& queue = node.m_sendQueue;
    bool queued;
    if (stored->m_uReliable)
    {
        // Numbered only once it is stored, so a full store leaves no gap in the sequence for the
        // receiver to wait on.
        stored->m_uSequence = node.m_uNextSequence++;
        queued = queue.Append(stored, stored->m_uSequence) != nullptr;
    }
    else
    {
        // After the last unreliable message: found from the tail, past the reliable ones.
        auto* before = queue.Tail();
        // Unreliable messages stay in front of the reliable ones. With U1 U2 R7 R8 queued, the
        // walk stops at R7 and the new message goes between U2 and R7. If the tail is unreliable
        // or the queue empty, there is nothing to insert before and the position is null.
        while (before && before->Get()->m_uReliable)
        {
            auto* previous = static_cast<CLinkedNode<CNetMessage>*>(before->m_pPrev);
            if (!previous || !previous->Get()->m_uReliable) break;
            before = previous;
        }
        if (before && !before->Get()->m_uReliable) before = nullptr;
        queued = queue.InsertBefore(before, stored, 0) != nullptr;
    }
    if (!queued) netmsg::FreeMessage(stored);
    return queued;
}

bool CNetModule::Send(uint32_t nodeId, const CNetMessage& message)
{
    CNetNode* node = FindNode(nodeId);
    if (!node || message.m_uId >= netmsg::kIds) return false;
    const uint16_t fixed = netmsg::FixedSize(message.m_uId);
    uint32_t size = message.m_uSize;
    if (fixed)
    {
        // A fixed-size id always carries its table size; a different size is a sender's
        // mistake that would put the wrong number of bytes on the wire.
        if (size != 0 && size != fixed) return false;
        // A size of 0 stands for the table size. Null data is then stored as zeros; data that is
        // given must hold that many bytes.
        size = fixed;
    }
    if (size > 0 && !message.m_pData && !fixed) return false;
    node->m_send.CountMessage(message.m_uId, size + (message.m_uReliable ? 5 : 3));
    if (message.m_uReplace)
    {
        CLinkedList<CNetMessage>& queue = node->m_sendQueue;
        for (CNetMessage* queued = queue.FirstElement(); queued; queued = queue.NextElement())
            if (queued->m_uId == message.m_uId)
            {
                queue.RemoveElement(queued);
                netmsg::FreeMessage(queued);
            }
    }
    // The header and parts are reliable whatever the caller asked, because the receiver appends
    // parts in the order they are delivered. A size of 1300 puts 0x14 and 0x05 in the header, then
    // makes parts of 600, 600 and 100 bytes, each behind the serial byte.
    if (size > netmsg::kSplitAbove)
    {
        if (size > 0xFFFF) return false;
        const uint8_t serial = node->m_uSplitSerial;
        CNetMessage part;
        part.m_uReliable = 1;
        part.m_uPlain = message.m_uPlain;
        part.m_uId = netmsg::kSplitHeader;
        const uint8_t header[6] = {serial, message.m_uId, uint8_t(size & 0xFF), uint8_t(size >> 8), 0, 0};
        bool ok = QueueMessage(*node, part, header, sizeof(header));
        uint8_t chunk[1 + netmsg::kSplitAbove];
        part.m_uId = netmsg::kSplitPart;
        for (uint32_t offset = 0; ok && offset < size; offset += netmsg::kSplitAbove)
        {
            const uint32_t length = size - offset < netmsg::kSplitAbove ? size - offset : netmsg::kSplitAbove;
            chunk[0] = serial;
            memcpy(chunk + 1, message.m_pData + offset, length);
            ok = QueueMessage(*node, part, chunk, length + 1);
        }
        node->m_uSplitSerial = uint8_t(serial + 1);
        return ok;
    }
    CNetMessage copy = message;
    // Marks the copy as not sent yet, whatever the caller's struct held; OnPacketAck relies on the
    // zero time.
    copy.m_fSendTime = 0.0f;
    copy.m_uPacketNumber = 0;
    return QueueMessage(*node, copy, message.m_pData, size);
}

uint32_t CNetModule::OnReliable(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetModule* module = static_cast<CNetModule*>(handler.m_pContext);
    CNetNode* node = args.m_pNode;
    if (!module || !node || args.m_uSize < 2) return kHandlerDone;
    const uint8_t id = args.m_pData[0];
    const uint16_t sequence = ReadU16(args.m_pData + 1);
    // The unsigned difference wraps, so one test covers both ends. With 65534 expected, 3 is 5
    // ahead and is kept, while 65533 comes out as 65535 ahead and is dropped as already delivered.
    // The furthest kept is 510 ahead.
    if (uint16_t(sequence - node->m_uExpectedSequence) >= 511) return kHandlerDone;
    if (node->m_receiveQueue.FindKey(sequence)) return kHandlerPass;
    CNetMessage message;
    message.m_uId = id;
    message.m_uReliable = 1;
    message.m_uSequence = sequence;
    CNetMessage* stored = netmsg::StoreMessage(message, args.m_pData + 3, uint32_t(args.m_uSize - 2));
    if (!stored) return kHandlerDone;
    if (!node->m_receiveQueue.InsertUniqueAscending(stored, sequence))
    {
        netmsg::FreeMessage(stored);
        return kHandlerDone;
    }
    return kHandlerPass;
}

uint32_t CNetModule::OnPacketNumber(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetModule* module = static_cast<CNetModule*>(handler.m_pContext);
    CNetNode* node = args.m_pNode;
    if (!module || !node || args.m_uSize != 2) return kHandlerDone;
    const uint16_t n = ReadU16(args.m_pData);
    SNetNodeStats& stats = node->m_receive;
    if (!node->m_bSeenPacket)
    {
        node->m_bSeenPacket = true;
        node->m_uLastSeenPacket = n;
    }
    else
    {
        const uint16_t s = node->m_uLastSeenPacket;
        if (n == s)
        {
            ++stats.m_uDuplicates;
            return kHandlerDone;
        }
        // Going from 10 to 14 counts 3 packets as lost. Going back by up to 8000, as with 95 after
        // 100, means a late packet; the flag is set in args, so the caller sees it too.
        if (n > s)
        {
            stats.m_uLost += uint32_t(n - s - 1);
            node->m_uLastSeenPacket = n;
        }
        else if (s - n <= 8000)
            args.m_uFlags |= SNetMsgArgs::kFlagStale;
        else
        {
            // A drop this large means the 16-bit number has wrapped: 2 after 65535 counts 0 and 1
            // as lost.
            stats.m_uLost += n;
            node->m_uLastSeenPacket = n;
        }
    }
    // The ack echoes the number's two bytes as they came. Late packets get one as well, so the
    // sender can free what they carried.
    CNetMessage ack;
    ack.m_uId = netmsg::kPacketAck;
    ack.m_uSize = 2;
    ack.m_pData = args.m_pData;
    module->Send(node->GetId(), ack);
    return kHandlerPass;
}

uint32_t CNetModule::OnPacketAck(SNetMsgArgs& args, CNetMsgHandler&)
{
    CNetNode* node = args.m_pNode;
    if (!node || args.m_uSize != 2) return kHandlerDone;
    const uint16_t n = ReadU16(args.m_pData);
    CLinkedList<CNetMessage>& queue = node->m_sendQueue;
    // The send time is tested too, because an unsent message has packet number 0 and an ack of
    // packet 0 would free it. Removing inside the loop relies on NextElement keeping its place.
    for (CNetMessage* message = queue.FirstElement(); message; message = queue.NextElement())
        if (message->m_uReliable && message->m_fSendTime != 0.0f && message->m_uPacketNumber == n)
        {
            queue.RemoveElement(message);
            netmsg::FreeMessage(message);
        }
    return kHandlerPass;
}

void CNetModule::PingCallback(void* context)
{
    if (context) static_cast<CNetModule*>(context)->PingProcess();
}

void CNetModule::PingProcess()
{
    if (m_fTime - m_fLastPing < kPingInterval) return;
    m_fLastPing = m_fTime;
    CNetMessage ping;
    ping.m_uId = netmsg::kPing;
    ping.m_uReplace = 1;
    ping.m_uSize = sizeof(float);
    // Send copies these bytes, so the queued ping keeps this moment while m_fTime moves on.
    ping.m_pData = reinterpret_cast<const uint8_t*>(&m_fTime);
    for (auto* node = m_nodes.Head(); node; node = node->Next())
        if (node->Get()->IsAccepted()) Send(node->Get()->GetId(), ping);
}

uint32_t CNetModule::OnPing(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetModule* module = static_cast<CNetModule*>(handler.m_pContext);
    if (!module || !args.m_pNode || args.m_uSize != sizeof(float)) return kHandlerDone;
    CNetMessage pong;
    pong.m_uId = netmsg::kPong;
    pong.m_uSize = sizeof(float);
    pong.m_pData = args.m_pData;
    module->Send(args.m_pNode->GetId(), pong);
    return kHandlerPass;
}

uint32_t CNetModule::OnPong(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetModule* module = static_cast<CNetModule*>(handler.m_pContext);
    if (!module || !args.m_pNode || args.m_uSize != sizeof(float)) return kHandlerDone;
    float sent;
    memcpy(&sent, args.m_pData, sizeof(sent));
    // A ping queued at 12.0 whose pong is handled at 12.25 gives 0.25, waiting time in the queues
    // included.
    const float sample = module->m_fTime - sent;
    // The pong echoes this module's own time, so a true sample is a few seconds at most;
    // anything else is a damaged or forged echo and would skew every resend time-out.
    if (std::isfinite(sample) && sample > 0.0f && sample < 30.0f)
        args.m_pNode->m_receive.AddRoundTrip(sample);
    return kHandlerPass;
}

uint32_t CNetModule::OnSplitMessage(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    CNetModule* module = static_cast<CNetModule*>(handler.m_pContext);
    CNetNode* node = args.m_pNode;
    if (!module || !node || args.m_uSize < 1) return kHandlerDone;
    const uint8_t serial = args.m_pData[0];
    if (args.m_uId == netmsg::kSplitHeader)
    {
        if (args.m_uSize < 4) return kHandlerDone;
        const uint8_t id = args.m_pData[1];
        const uint16_t total = ReadU16(args.m_pData + 2);
        node->CloseSplit(node->FindSplit(serial)); // a reused serial ends the old record
        // A whole message is handed to handlers that take at most 1,300 bytes, and may not
        // be one of the layer's own envelopes.
        if (total == 0 || total > netmsg::kMaxArgs || id >= netmsg::kIds || id == netmsg::kReliable ||
            id == netmsg::kSplitHeader || id == netmsg::kSplitPart)
            return kHandlerDone;
        CNetMultiMessage* record = node->OpenSplit(serial, module->m_fTime);
        if (!record) return kHandlerDone;
        record->m_uId = id;
        record->m_uTotal = total;
        return kHandlerPass;
    }
    // Parts carry no offset: each is appended where the last one ended, which depends on in-order
    // delivery after the header.
    CNetMultiMessage* record = node->FindSplit(serial);
    if (!record) return kHandlerDone;
    const uint32_t length = uint32_t(args.m_uSize - 1);
    if (record->m_uWritten + length > record->m_uTotal)
    {
        // The parts no longer add up to the header's total: the message cannot come right.
        node->CloseSplit(record);
        return kHandlerDone;
    }
    memcpy(record->m_auBuffer + record->m_uWritten, args.m_pData + 1, length);
    record->m_uWritten = uint16_t(record->m_uWritten + length);
    record->m_fLastPart = module->m_fTime;
    if (record->m_uWritten < record->m_uTotal) return kHandlerPass;

    // The message is copied out and the record closed before the handlers run, since a handler may
    // remove the node. The header check refused the split ids, so this call cannot start another
    // reassembly that overwrites the buffer.
    memcpy(module->m_auWhole, record->m_auBuffer, record->m_uTotal);
    SNetMsgArgs whole = args;
    whole.m_uId = record->m_uId;
    whole.m_pData = module->m_auWhole;
    whole.m_uSize = record->m_uTotal;
    whole.m_uFlags = args.m_uFlags & SNetMsgArgs::kFlagNotAccepted;
    node->CloseSplit(record);
    const uint32_t result = module->CallHandlers(whole);
    // Passed up so that an ended session reaches DeliverReliable, which must then stop at once.
    return result;
}

void CNetModule::DeliverReliable()
{
    for (auto* at = m_nodes.Head(); at;)
    {
        auto* nextNode = at->Next();
        CNetNode* node = at->Get();
        node->ExpireSplits(m_fTime, kSplitTimeout);
        // Delivers until a number is absent: with 5 expected and 5, 6 and 8 waiting, 5 and 6 go
        // out and 8 waits for 7. The lookup is by exact number, so the wrap from 65535 to 0 needs
        // no special case.
        for (;;)
        {
            auto* queued = node->m_receiveQueue.FindKey(node->m_uExpectedSequence);
            if (!queued) break;
            CNetMessage* message = queued->Get();
            ++node->m_uExpectedSequence;
            SNetMsgArgs args;
            args.m_uId = message->m_uId;
            args.m_uSize = message->m_uSize;
            // Copied out so that the descriptor and block return to the store before the handler
            // runs, which may itself queue messages. A stored payload is at most 650 bytes, so it
            // fits.
            if (message->m_uSize) memcpy(m_auArgs, message->m_pData, message->m_uSize);
            args.m_pData = m_auArgs;
            args.m_pNode = node;
            args.m_pModule = this;
            // A message from a peer that is not admitted reaches only handlers that take
            // such senders.
            args.m_uFlags = node->IsAccepted() ? 0 : SNetMsgArgs::kFlagNotAccepted;
            node->m_receiveQueue.Remove(queued);
            netmsg::FreeMessage(message);
            // After an ended session the nodes are gone, nextNode included, so none of them may be
            // touched again.
            if (CallHandlers(args) == kHandlerEndedSession) return;
        }
        at = nextNode;
    }
}
