// Fuzz target of the LAN backend's outside input: the directory's datagrams (as the
// directory gets them from a registered copy, and as a copy gets them from the directory)
// and the packets of a checked peer link. The first byte chooses the receiver (0 the
// directory, 1 a copy, 2 a link on channel 0, 3 a link on channel 1); the rest is one
// datagram. Never a crash or a read past a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "steam/Steam.h"
#include "steam/SteamLanWire.h"

namespace
{
constexpr uint64_t kPeer = (1ull << 56) | (1ull << 52) | (1ull << 32) | 77;
constexpr uint32_t kPeerIp = 0x7F000001u;
constexpr uint16_t kPeerPort = 40000;

void Started()
{
    static bool s_started = false;
    if (s_started) return;
    setenv("QZT_USER_DATA", "/tmp/qzt_fuzz_steam_lan", 1);
    if (!SteamAPI_Init()) abort();
    // The fuzzed copy is registered at the directory, so that its requests reach the
    // handlers past the sender check.
    uint8_t hello[128];
    steamlan::CWriter w(hello, sizeof(hello));
    steamlan::WriteHeader(w, steamlan::kHello, 0, kPeer);
    w.U16(5000);
    w.Text("Fuzz", steamlan::kNameSize);
    steamlan::DirectoryFeed(hello, w.Size(), kPeerIp, kPeerPort, 1);
    s_started = true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Started();
    if (size < 1 || size > steamlan::kMaxDatagram + 1) return 0;
    const uint8_t* datagram = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 4)
    {
    case 0:
        steamlan::DirectoryFeed(datagram, length, kPeerIp, kPeerPort, 2);
        break;
    case 1:
        steamlan::CopyFeed(datagram, length);
        break;
    default:
        steamlan::LinkFeed(kPeer, uint8_t(data[0] % 4 - 2), datagram, length);
        break;
    }
    SteamAPI_RunCallbacks();
    SteamNullNetworking_Reset();
    return 0;
}
