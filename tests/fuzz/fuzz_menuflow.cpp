// Fuzz target of the network menu flow's handlers: hero sheets, hero choices and
// requests, roster edits, item actions, money, lock answers, menu states and the pause
// messages. The first byte chooses the side (bit 0: this machine hosts), whether the menu
// pause holds (bit 1) and whether a third player is in the session (bit 2); the rest is a
// run of messages from the peer, each an id byte (taken modulo the flow's ids), a u16
// length and the payload (cut to what is left). A peer module builds the packets, so
// every message reaches the handlers as the message layer delivers it. Never a crash,
// no menu state but 0, 1 and 2, and every stored message is given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "online/NetMenuManager.h"
#include "FuzzNetModule.h"
#include "online/net/NetModule.h"
#include "online/session/NetPlayManager.h"

namespace
{
constexpr uint8_t kFlowIds[] = {40, 41, 56, 57, 58, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
                                76, 77, 78, 79, 80, 81, 82, 83, 91, 94, 109, 110, 111, 112, 115};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static CFuzzModule* s_module = StartedFuzzModule(1);
    static CFuzzModule* s_peer = StartedFuzzModule(2);
    // A hero the sheets and choices can name.
    static bool s_heroes = []
    {
        SCharacterRecord* record = nullptr;
        GetCharacters().AddCharacter("fuzz_hero", nullptr, &record, -1, 1);
        return record != nullptr;
    }();
    (void)s_heroes;
    static std::vector<uint8_t> s_packet;
    s_peer->m_pOut = &s_packet;
    CFuzzModule& module = *s_module;
    const bool host = (data[0] & 1) != 0;
    module.RemoveAllNodes();
    s_peer->RemoveAllNodes();
    CNetNode* toFlow = s_peer->AddNode(1, 0, false, true);
    CNetNode* toPeer = module.AddNode(2, 0, false, true);
    float time = 1.0f;
    module.Tick(time);
    s_peer->Tick(time);

    CNetPlayManager& session = GetNetPlayManager();
    CNetMenuManager& menus = GetNetMenuManager();
    session.SetModule(&module);
    session.StartSession();
    session.SetHost(host);
    CNetPlayer* local = session.AddPlayer(host ? 0 : 1);
    CNetPlayer* peer = session.AddPlayer(host ? 1 : 0);
    if (!local || !peer || !toFlow || !toPeer) abort();
    local->AddFlags(CNetPlayer::kFlagLocal | (host ? CNetPlayer::kFlagHost : 0));
    peer->SetNode(toPeer);
    if (!host) peer->AddFlags(CNetPlayer::kFlagHost);
    if (data[0] & 4) session.AddPlayer(2);
    if (!menus.Start(&module)) abort();
    if (data[0] & 2) menus.SetMenuPause(true);

    size_t pos = 1;
    while (pos + 3 <= size)
    {
        const uint8_t id = kFlowIds[data[pos] % sizeof(kFlowIds)];
        size_t length = size_t(data[pos + 1] | (data[pos + 2] << 8));
        pos += 3;
        if (length > size - pos) length = size - pos;
        if (length > 600) length = 600;
        static uint8_t s_payload[600];
        std::memcpy(s_payload, data + pos, length);
        const CNetMessage message = MakeNetMessage(id, s_payload, uint16_t(length), false);
        pos += length;
        s_packet.clear();
        if (!s_peer->Send(toFlow->GetId(), message)) continue;
        s_peer->AssemblePacket(*toFlow);
        time += 0.02f;
        module.Tick(time);
        if (!s_packet.empty()) module.ReceiveFrom(2, s_packet.data(), uint32_t(s_packet.size()));
        module.DispatchMessages();
        module.DeliverReliable();
        module.Flush();
        if (menus.GetPauseNesting() < 0) abort();
        for (int32_t i = 0; i < 4; ++i)
            if (menus.GetPlayerMenuState(i) > 2) abort();
    }
    menus.SetMenuPause(false);
    menus.Stop();
    if (menus.CountHandlers() != 0) abort();
    session.EndSession(false, false);
    session.SetModule(nullptr);
    module.RemoveAllNodes();
    s_peer->RemoveAllNodes();
    if (netmsg::StoredMessages() != 0 || netmsg::StoredSmallBlocks() != 0 || netmsg::StoredLargeBlocks() != 0)
        abort();
    return 0;
}
