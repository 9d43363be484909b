// Fuzz target of the channel-0 protocol over the null platform: the client's side of the
// game-server link, the host's game server, and the peer tickets. The first byte chooses
// the receiver (0 the client from its game server, 1 the game server from a user, 2 the
// client from a peer); the rest is one packet. Never a crash or a read past a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "online/net/GameServer.h"
#include "online/net/P2PAuth.h"
#include "online/platform/SteamWrapper.h"
#include "steam/Steam.h"

namespace
{
constexpr uint64_t kPeer = (1ull << 56) | (1ull << 52) | (1ull << 32) | 77;

CSteamWrapper& Started()
{
    static bool s_started = false;
    CSteamWrapper& wrapper = GetSteamWrapper();
    if (!s_started)
    {
        setenv("QZT_USER_DATA", "/tmp/qzt_fuzz_steam", 1);
        if (!wrapper.Init()) abort();
        wrapper.CreateLobby("fuzz", 4, 0);
        wrapper.StartGameServer();
        for (int i = 0; i < 8; ++i)
            wrapper.RunCallbacks();
        wrapper.GetAuthSet()->StartAuthPlayer(1, kPeer, false);
        s_started = true;
    }
    return wrapper;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSteamWrapper& wrapper = Started();
    if (size < 1 || size > ISteamNetworking::kMaxPacket + 1) return 0;
    const uint8_t* packet = data + 1;
    const uint32_t length = uint32_t(size - 1);
    // The fuzzer's copy of the bytes ends at the packet: anything read past it is caught.
    switch (data[0] % 3)
    {
    case 0:
        SteamNullNetworking_Deliver(wrapper.GetServerSteamId(), 0, packet, length);
        break;
    case 1:
        SteamNullNetworking_DeliverToServer(kPeer, 0, packet, length);
        break;
    default:
        SteamNullNetworking_Deliver(kPeer, 0, packet, length);
        break;
    }
    uint8_t buffer[1300];
    for (int i = 0; i < 4; ++i)
    {
        uint32_t got = sizeof(buffer);
        uint64_t sender = 0;
        if (!wrapper.ReceivePackets(buffer, got, sender) || got == 0) break;
    }
    if (CGameServer* server = wrapper.GetGameServer()) server->ReceiveMessages(wrapper.GetMilliseconds());
    // The platform's answers (ticket checks, lobby events) and the server's frame.
    wrapper.RunCallbacks();
    // Keep the link up for the next input: a reconnect when a packet ended it.
    if (wrapper.GetServerState() == 0 || wrapper.GetServerState() == 4)
    {
        wrapper.DisconnectFromServer();
        if (CGameServer* server = wrapper.GetGameServer()) wrapper.ConnectToServerId(server->GetSteamID());
    }
    SteamNullNetworking_Reset();
    return 0;
}
