// The transport-independent message layer of online play: one module per session keeps a
// node per peer, queues messages per node, packs them into packets of at most 1,290
// bytes, makes chosen messages reliable, splits long ones, and hands every received
// message to the handlers registered for its id. A derived class moves whole packets over
// a platform through SendRaw and Receive.
#pragma once
#include <cstdint>

#include "online/net/LinkedList.h"
#include "online/net/NetMessage.h"
#include "online/net/NetNode.h"

class CNetModule;
class CNetMsgHandler;
struct NetProcess;

// The module's settings, copied by its constructor.
struct SNetModuleConfig
{
    // The default scramble addend. Both ends must use the same one. Scrambling and the
    // check byte only frame packets and catch damage; they protect nothing, and the
    // session's checks of who sent what carry the trust.
    static constexpr uint8_t kDefaultScrambleKey = 0x5B;

    char m_szName[48] = "NoName";
    NetAddress m_localAddress = 0;
    uint16_t m_uPort = 0;
    uint8_t m_uScramble = 1;
    uint8_t m_uPlatformA = 1;
    uint8_t m_uPlatformB = 0;
    uint8_t m_uReserved = 0;
    uint8_t m_uScrambleKey = kDefaultScrambleKey;
};

// What a handler is handed for one delivered message.
struct SNetMsgArgs
{
    static constexpr uint32_t kFlagStale = 1;       // a packet that came late
    static constexpr uint32_t kFlagNotAccepted = 2; // the sender is not (yet) admitted

    uint8_t m_uId = 0;
    const uint8_t* m_pData = nullptr;
    uint16_t m_uSize = 0;
    void* m_pContext = nullptr;
    CNetNode* m_pNode = nullptr;
    CNetModule* m_pModule = nullptr;
    uint32_t m_uFlags = 0;
};

// A handler's result: 0 passes the message on, anything else ends it; kHandlerEndedSession
// says in addition that the handler ended the session and removed the module's nodes.
constexpr uint32_t kHandlerPass = 0;
constexpr uint32_t kHandlerDone = 1;
constexpr uint32_t kHandlerEndedSession = 2;
using NetMsgHandlerFn = uint32_t (*)(SNetMsgArgs& args, CNetMsgHandler& handler);

class CNetMsgHandler
{
  public:
    NetMsgHandlerFn m_pFunction = nullptr;
    void* m_pContext = nullptr;
    uint32_t m_uMask = 0; // bits of the flag word the handler admits
    bool m_bUsed = false;
};

class CNetModule
{
  public:
    static constexpr uint32_t kMaxNodes = 6;
    static constexpr uint32_t kMaxHandlers = 100;
    static constexpr uint32_t kMaxPacket = 1290;
    static constexpr uint32_t kBufferBytes = 1300;
    static constexpr uint32_t kNodeReceiveLimit = 6500;
    static constexpr uint32_t kDefaultPriority = 0x7fffffff;
    static constexpr float kPingInterval = 2.0f;
    static constexpr float kMinPacketGap = 0.016666f;
    static constexpr float kSplitTimeout = 5.0f;

    explicit CNetModule(const SNetModuleConfig& config);
    virtual ~CNetModule();
    CNetModule(const CNetModule&) = delete;
    CNetModule& operator=(const CNetModule&) = delete;

    // The platform's operations.
    virtual bool OpenPlatform(bool flag) = 0;
    virtual void OnUpdate() {}
    // Hands one finished packet to a peer.
    virtual int32_t SendRaw(NetAddress address, uint16_t port, const uint8_t* data, uint32_t size) = 0;
    virtual bool Start();
    virtual void Stop();
    // Reads every waiting platform packet into the nodes (see ReceiveFrom).
    virtual int32_t Receive() = 0;

    const SNetModuleConfig& GetConfig() const { return m_config; }

    // Nodes (at most six, listed by ascending id).
    CNetNode* AddNode(NetAddress address, uint16_t port, bool silent, bool accepted);
    void RemoveNode(CNetNode* node);
    void RemoveAllNodes();
    CNetNode* FindNode(uint32_t id) const;
    CNetNode* FindNodeByAddress(NetAddress address, uint16_t port) const;
    // Removes every node that is neither silent nor accepted.
    void RemoveDeadNodes();
    uint32_t GetNodeCount() const { return m_nodes.Count(); }
    CLinkedList<CNetNode>& Nodes() { return m_nodes; }

    // Handlers by id.
    CNetMsgHandler* RegisterMsgHandler(uint8_t id, NetMsgHandlerFn function, void* context, uint32_t mask,
                                       uint32_t priority = kDefaultPriority);
    void UnregisterMsgHandler(uint8_t id, CNetMsgHandler* handle);
    uint32_t CountHandlers() const;

    // Queues a copy of the message for one node; false when the node is unknown, the
    // message is malformed or the store is full.
    bool Send(uint32_t nodeId, const CNetMessage& message);
    // A one-message packet at once, outside any node, queue or reliability.
    bool SendDirect(NetAddress address, uint16_t port, const CNetMessage& message);
    // Builds and sends one packet from the node's queue; false when nothing was sent.
    bool AssemblePacket(CNetNode& node);
    void Flush();
    void DispatchMessages();
    void DeliverReliable();
    void PingProcess();
    void Tick(float time);
    void SetNodeReceiveTime(float age, CNetNode* node);
    float GetTime() const { return m_fTime; }
    uint32_t GetFrame() const { return m_uFrame; }

    // A packet from a peer: finds or adds its node (port 0; a new one neither silent nor
    // accepted), notes it and unframes it into the node's receive buffer. False when the
    // platform's read pass should end for this frame (no room for a node, or the node's
    // buffer would pass 6,500 bytes); a damaged packet is dropped, counted, and true.
    bool ReceiveFrom(NetAddress sender, const uint8_t* data, uint32_t size);
    // Unframes one packet into the node's receive buffer; false (and counted) when its
    // framing or check byte is bad or the buffer has no room.
    bool UnframePacket(CNetNode& node, const uint8_t* data, uint32_t size);
    // Packets dropped as damaged and parses ended on a malformed message.
    uint32_t GetDroppedPackets() const { return m_uDroppedPackets; }
    uint32_t GetMalformedMessages() const { return m_uMalformed; }
    // Frames a body (length field included, unscrambled) into out; the framed size.
    uint32_t FramePacket(const uint8_t* packet, uint32_t size, uint8_t* out) const;
    // The outgoing volume that the core's budget test reads; nothing feeds it.
    const SNetNodeStats& GetVolume() const { return m_volume; }

  protected:
    uint8_t* PacketBuffer() { return m_auPacket; }
    float m_fLastReceivePass = 0.0f;

  private:
    static uint32_t OnReliable(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnSplitMessage(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPing(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPong(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPacketNumber(SNetMsgArgs& args, CNetMsgHandler& handler);
    static uint32_t OnPacketAck(SNetMsgArgs& args, CNetMsgHandler& handler);
    static void PingCallback(void* context);

    // Calls the handlers of the id whose mask admits the flags; the result that ended the
    // message, or 0.
    uint32_t CallHandlers(SNetMsgArgs& args);
    bool QueueMessage(CNetNode& node, const CNetMessage& message, const uint8_t* data, uint32_t size);
    // Parses one node's receive buffer; false when a handler ended the session.
    bool DispatchNode(CNetNode& node);

    SNetModuleConfig m_config;
    CLinkedList<CNetNode> m_nodes;
    alignas(CNetNode) unsigned char m_aNodeSlots[kMaxNodes][sizeof(CNetNode)];
    bool m_abNodeUsed[kMaxNodes] = {};
    CNetMsgHandler m_aHandlers[kMaxHandlers];
    CLinkedList<CNetMsgHandler> m_aHandlerLists[netmsg::kIds];
    uint32_t m_uFrame = 0;
    float m_fTime = 0.0f;
    float m_fLastFlush = 0.0f;
    float m_fLastPing = 0.0f;
    uint8_t m_auPacket[kBufferBytes];
    uint8_t m_auDirect[kBufferBytes];
    uint8_t m_auArgs[netmsg::kMaxArgs + 2];
    uint8_t m_auWhole[netmsg::kMaxArgs];
    NetProcess* m_pPingProcess = nullptr;
    bool m_bStarted = false;
    uint32_t m_uDroppedPackets = 0;
    uint32_t m_uMalformed = 0;
    SNetNodeStats m_volume;
};
