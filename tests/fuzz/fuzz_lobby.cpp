// Fuzz target of the lobby's handlers: the join handshake, player records, game
// descriptions, ready marks and the saved-game header and chunks. The first byte chooses
// the side (bit 0: this machine hosts, else it joins the peer), the rest is a run of
// messages from the peer, each an id byte, a u16 length and the payload (cut to what is
// left). A peer module builds the packets, so every message reaches the lobby's handlers
// as the message layer delivers it. Never a crash, and every stored message is given back
// when the nodes go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzNetModule.h"
#include "online/net/NetModule.h"
#include "online/session/NetLobbyMgr.h"
#include "online/session/NetPlayManager.h"

namespace
{
bool AdmitAll(uint64_t)
{
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static CFuzzModule* s_lobbyModule = StartedFuzzModule(1);
    static CFuzzModule* s_peer = StartedFuzzModule(2);
    static std::vector<uint8_t> s_packet;
    s_peer->m_pOut = &s_packet;
    CFuzzModule& module = *s_lobbyModule;
    const bool host = (data[0] & 1) != 0;
    module.RemoveAllNodes();
    s_peer->RemoveAllNodes();
    CNetNode* toLobby = s_peer->AddNode(1, 0, false, true);
    float time = 1.0f;
    module.Tick(time);
    s_peer->Tick(time);

    CNetPlayManager& session = GetNetPlayManager();
    CNetLobbyMgr& lobby = GetNetLobbyMgr();
    session.SetModule(&module);
    session.StartSession();
    lobby.SetAdmission(AdmitAll);
    lobby.Start();
    if (host)
    {
        session.SetHost(true);
        lobby.HostGame();
    }
    else
    {
        CNetGameDesc desc = InitSessionInfo();
        desc.m_uHostAddress = 2;
        lobby.ConnectToSession(desc);
    }
    size_t pos = 1;
    while (pos + 3 <= size && toLobby)
    {
        const uint8_t id = data[pos];
        size_t length = size_t(data[pos + 1] | (data[pos + 2] << 8));
        pos += 3;
        if (length > size - pos) length = size - pos;
        if (length > 1200) length = 1200;
        // A payload of a fixed-size id travels at that size (zero-padded), as a sender
        // hands the layer a whole record.
        static uint8_t s_payload[1300];
        const uint8_t wire = uint8_t(id % netmsg::kIds);
        const uint16_t fixed = netmsg::FixedSize(wire);
        std::memset(s_payload, 0, sizeof(s_payload));
        std::memcpy(s_payload, data + pos, length);
        CNetMessage message;
        message.m_uId = wire;
        message.m_pData = s_payload;
        message.m_uSize = uint16_t(fixed != 0 && fixed <= 1200 ? fixed : length);
        message.m_uReliable = 0;
        pos += length;
        s_packet.clear();
        if (!s_peer->Send(toLobby->GetId(), message)) continue;
        s_peer->AssemblePacket(*toLobby);
        time += 0.02f;
        module.Tick(time);
        if (!s_packet.empty()) module.ReceiveFrom(2, s_packet.data(), uint32_t(s_packet.size()));
        module.DispatchMessages();
        module.DeliverReliable();
        lobby.SendSaveChunks();
        module.Flush();
        // A handler may have ended the join and removed every node: the peer reconnects.
        if (!module.FindNodeByAddress(2, 0)) module.AddNode(2, 0, false, true);
    }
    lobby.Reset(true);
    session.EndSession(false, false);
    session.SetModule(nullptr);
    module.RemoveDeadNodes();
    module.RemoveAllNodes();
    s_peer->RemoveAllNodes();
    if (netmsg::StoredMessages() != 0 || netmsg::StoredSmallBlocks() != 0 || netmsg::StoredLargeBlocks() != 0)
        abort();
    return 0;
}
