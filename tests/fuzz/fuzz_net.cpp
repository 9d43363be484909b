// Fuzz target of a node's receive path in the message layer: unframing (check byte and
// scrambling), the parse, dispatch to handlers, the reliable window and in-order delivery,
// and split reassembly. The first byte chooses the sender (bit 0: a stranger rather than
// an accepted peer), the framing (bit 1: plain) and the handlers (bit 2: the online
// session's own, on a bare module where this machine is player 0 and the peer player 1;
// bit 3: the peer hosts); the rest is a run of packets, each a u16 length and its bytes (a
// short tail is one last packet). Never a crash, and every stored message is given back
// when the nodes go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "online/net/NetModule.h"
#include "online/session/NetPlayManager.h"

namespace
{
class CFuzzModule final : public CNetModule
{
  public:
    explicit CFuzzModule(const SNetModuleConfig& config) : CNetModule(config) {}
    bool OpenPlatform(bool) override { return true; }
    int32_t SendRaw(NetAddress, uint16_t, const uint8_t* data, uint32_t size) override
    {
        // What leaves must be a well-formed frame of at most a packet's size.
        if (size < 2 || size > kMaxPacket + 8 || !data) abort();
        return 0;
    }
    int32_t Receive() override { return 0; }
};

// Reads every byte it is handed, as a game handler would.
uint32_t Reader(SNetMsgArgs& args, CNetMsgHandler&)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < args.m_uSize; ++i)
        sum += args.m_pData[i];
    return sum == 0xFFFFFFFFu ? kHandlerDone : kHandlerPass;
}

CFuzzModule& Module(bool scrambled)
{
    auto make = [](bool scramble)
    {
        SNetModuleConfig config;
        config.m_uScramble = scramble ? 1 : 0;
        CFuzzModule* module = new CFuzzModule(config);
        module->Start();
        for (uint8_t id = 20; id < 116; id += 7)
        {
            module->RegisterMsgHandler(id, Reader, nullptr, 0);
            module->RegisterMsgHandler(id, Reader, nullptr, 3);
        }
        return module;
    };
    static CFuzzModule* s_scrambled = make(true);
    static CFuzzModule* s_plain = make(false);
    return scrambled ? *s_scrambled : *s_plain;
}

// A module with no handlers of its own: the session registers its handlers on it.
CFuzzModule& BareModule(bool scrambled)
{
    auto make = [](bool scramble)
    {
        SNetModuleConfig config;
        config.m_uScramble = scramble ? 1 : 0;
        CFuzzModule* module = new CFuzzModule(config);
        module->Start();
        return module;
    };
    static CFuzzModule* s_scrambled = make(true);
    static CFuzzModule* s_plain = make(false);
    return scrambled ? *s_scrambled : *s_plain;
}

// The session during play on the module: its handlers, this machine's player 0 and the
// peer's player 1 on the accepted node.
void StartSession(CFuzzModule& module, bool peerHosts)
{
    CNetPlayManager& session = GetNetPlayManager();
    session.SetModule(&module);
    session.StartSession();
    session.SetHost(!peerHosts);
    if (CNetPlayer* local = session.AddPlayer(0))
        local->AddFlags(CNetPlayer::kFlagLocal | (peerHosts ? 0 : CNetPlayer::kFlagHost));
    if (CNetPlayer* peer = session.AddPlayer(1))
    {
        peer->SetNode(module.FindNode(0));
        if (peerHosts) peer->AddFlags(CNetPlayer::kFlagHost);
    }
    session.SetSessionState(2);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool session = (data[0] & 4) != 0;
    CFuzzModule& module = session ? BareModule((data[0] & 2) == 0) : Module((data[0] & 2) == 0);
    const NetAddress sender = (data[0] & 1) ? 2 : 1;
    module.RemoveAllNodes();
    module.AddNode(1, 0, false, true);
    float time = 1.0f;
    module.Tick(time);
    if (session) StartSession(module, (data[0] & 8) != 0);
    size_t pos = 1;
    while (pos < size)
    {
        size_t length = size - pos;
        const uint8_t* packet = data + pos;
        if (length >= 2)
        {
            const size_t framed = size_t(data[pos] | (data[pos + 1] << 8));
            if (framed <= length - 2)
            {
                packet = data + pos + 2;
                length = framed;
                pos += 2;
            }
        }
        pos += length;
        time += 0.02f;
        module.Tick(time);
        module.ReceiveFrom(sender, packet, uint32_t(length));
        module.DispatchMessages();
        module.DeliverReliable();
        module.PingProcess();
        if (session) GetNetPlayManager().CheckConnections();
        module.Flush();
    }
    if (session)
    {
        GetNetPlayManager().EndSession(false, false);
        GetNetPlayManager().SetModule(nullptr);
    }
    module.RemoveDeadNodes();
    module.RemoveAllNodes();
    if (netmsg::StoredMessages() != 0 || netmsg::StoredSmallBlocks() != 0 || netmsg::StoredLargeBlocks() != 0)
        abort();
    return 0;
}
