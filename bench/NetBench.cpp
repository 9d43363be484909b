// The message layer's throughput: 100,000 messages of 20 bytes from one module to another
// through an in-memory pipe (queue, assemble, scramble, unscramble, parse, dispatch),
// against the CRC-32 over the same packet bytes plus one copy of them.
#include <cstring>
#include <vector>

#include "Ratio.h"
#include "core/Text.h"
#include "online/net/NetModule.h"

namespace
{
// SPipe joins two modules so that a packet sent by one is handed to the other inside the same
// call, with no socket between them. SendAll drives them in rounds on a made-up clock, and
// MessageLayer times it. Packets records the wire bytes of one such pass on a separate pipe, and
// CrcAndCopy works through that recording. Both sides report bytes as work and messages as items.
constexpr int kMessages = 100000;
// Must divide kMessages evenly, since SendAll sends whole rounds: 400 of them here.
constexpr int kPerRound = 250; // what one node's receive buffer holds between dispatches
constexpr uint8_t kId = 44;

class CBenchPipe final : public CNetModule
{
  public:
    explicit CBenchPipe(NetAddress address) : CNetModule(Config(address)) {}
    static SNetModuleConfig Config(NetAddress address)
    {
        SNetModuleConfig config;
        config.m_localAddress = address;
        return config;
    }
    bool OpenPlatform(bool) override { return true; }
    int32_t SendRaw(NetAddress, uint16_t, const uint8_t* data, uint32_t size) override
    {
        m_uBytes += size;
        // Only m_pCapture is tested, so both capture pointers must be set together. The sizes keep
        // the packet borders that the joined bytes lose.
        if (m_pCapture)
        {
            m_pCapture->insert(m_pCapture->end(), data, data + size);
            m_pSizes->push_back(size);
        }
        // Runs the peer's receive code before SendRaw returns. Without a peer the bytes are
        // counted and dropped, as happens to whatever b sends.
        if (m_pPeer) m_pPeer->ReceiveFrom(GetConfig().m_localAddress, data, size);
        return 0;
    }
    // Nothing to poll, because packets arrive through ReceiveFrom.
    int32_t Receive() override { return 0; }

    CBenchPipe* m_pPeer = nullptr;
    uint64_t m_uBytes = 0;
    std::vector<uint8_t>* m_pCapture = nullptr;
    std::vector<uint32_t>* m_pSizes = nullptr;
};

// The context has to point to a uint64_t; SPipe registers its delivered counter.
uint32_t Count(SNetMsgArgs& args, CNetMsgHandler& handler)
{
    *static_cast<uint64_t*>(handler.m_pContext) += args.m_uSize;
    return kHandlerPass;
}

// Holds pointers into itself, from a to b and from b's handler to delivered, so an SPipe must stay
// where it was built.
struct SPipe
{
    CBenchPipe a{100};
    CBenchPipe b{200};
    uint64_t delivered = 0;
    float time = 1.0f;
    SPipe()
    {
        a.m_pPeer = &b;
        a.Start();
        b.Start();
        a.AddNode(200, 0, false, true);
        // Matches the sender address 100 that SendRaw passes along with a's packets.
        b.AddNode(100, 0, false, true);
        b.RegisterMsgHandler(kId, Count, &delivered, 0);
    }
    // Sends every message once; the bytes that went on the wire.
    uint64_t SendAll()
    {
        uint8_t payload[20];
        for (int i = 0; i < 20; ++i)
            payload[i] = uint8_t(i * 7);
        CNetMessage message;
        message.m_uId = kId;
        message.m_uSize = sizeof(payload);
        message.m_pData = payload;
        const uint64_t before = a.m_uBytes;
        for (int sent = 0; sent < kMessages; sent += kPerRound)
        {
            for (int i = 0; i < kPerRound; ++i)
                a.Send(0, message);
            // Time carries on from one SendAll to the next, and a pass of 400 rounds takes about
            // 40 seconds of it.
            time += 0.1f; // under the byte limit of a second
            a.Tick(time);
            b.Tick(time);
            a.Flush();
            // Comes after the flush and before the next round, so that b's buffer is emptied
            // before 250 more messages arrive.
            b.DispatchMessages();
        }
        return a.m_uBytes - before;
    }
};

SPipe& Pipe()
{
    // Never deleted, so one connected pair serves all repetitions.
    static SPipe* s_pipe = new SPipe;
    return *s_pipe;
}

struct SPackets
{
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> sizes;
};
const SPackets& Packets()
{
    static const SPackets packets = []
    {
        SPackets p;
        SPipe pipe;
        pipe.a.m_pCapture = &p.bytes;
        pipe.a.m_pSizes = &p.sizes;
        pipe.SendAll();
        return p;
    }();
    return packets;
}

void MessageLayer(benchmark::State& state)
{
    SPipe& pipe = Pipe();
    bench::SWork& work = bench::WorkOf("NetMessageLayer");
    for (auto _ : state)
    {
        const uint64_t before = pipe.delivered;
        const uint64_t bytes = pipe.SendAll();
        // The counter runs on across passes, so only its growth is checked: 100,000 messages of 20
        // bytes must add 2,000,000.
        if (pipe.delivered - before != uint64_t(kMessages) * 20) state.SkipWithError("messages were lost");
        work.Record(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void CrcAndCopy(benchmark::State& state)
{
    const SPackets& packets = Packets();
    std::vector<uint8_t> copy(packets.bytes.size());
    bench::SWork& work = bench::WorkOf("Crc32AndCopy");
    for (auto _ : state)
    {
        size_t at = 0;
        uint32_t sum = 0;
        for (uint32_t size : packets.sizes)
        {
            // One checksum per packet, not one over the whole recording, to match the packet
            // borders on the wire.
            sum += Crc32Raw(packets.bytes.data() + at, int32_t(size));
            memcpy(copy.data() + at, packets.bytes.data() + at, size);
            at += size;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(copy.data());
        work.Record(at);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("NetMessageLayer", MessageLayer)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("Crc32AndCopy", CrcAndCopy)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    // The minimum time is part of the run names, with three decimals, and must follow any change
    // above.
    const bool ok = bench::PrintRatio("NetMessageLayer/min_time:0.100/repeats:9",
                                      "Crc32AndCopy/min_time:0.100/repeats:9", 5.0);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
