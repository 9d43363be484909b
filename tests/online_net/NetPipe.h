// An in-memory pipe between message-layer modules for tests: each finished packet goes to
// the peer module's inbox, and chosen packets can be dropped, duplicated or corrupted.
// Modules are stepped by hand with a test clock, in the order the network core runs them.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "online/net/NetModule.h"

namespace nettest
{
using Bytes = std::vector<uint8_t>;

class CPipeModule final : public CNetModule
{
  public:
    explicit CPipeModule(const SNetModuleConfig& config) : CNetModule(config) {}
    ~CPipeModule() override { Stop(); }

    bool OpenPlatform(bool) override { return true; }
    int32_t SendRaw(NetAddress, uint16_t, const uint8_t* data, uint32_t size) override
    {
        Bytes packet(data, data + size);
        m_sent.push_back(packet);
        const size_t index = m_sent.size() - 1;
        if (m_dropAll || (index < m_drop.size() && m_drop[index])) return 0;
        if (index == m_corruptIndex && m_corruptByte < packet.size()) packet[m_corruptByte] ^= 0x40;
        if (m_pPeer)
        {
            m_pPeer->m_inbox.push_back({GetConfig().m_localAddress, packet});
            if (index == m_duplicateIndex) m_pPeer->m_inbox.push_back({GetConfig().m_localAddress, packet});
        }
        return 0;
    }
    int32_t Receive() override
    {
        m_fLastReceivePass = GetTime();
        while (!m_inbox.empty())
        {
            const SPacket& packet = m_inbox.front();
            if (!ReceiveFrom(packet.from, packet.bytes.data(), uint32_t(packet.bytes.size()))) break;
            m_inbox.pop_front();
        }
        return 0;
    }
    // Drops the n-th packet this module sends (0 = its first).
    void DropPacket(size_t index)
    {
        if (m_drop.size() <= index) m_drop.resize(index + 1, false);
        m_drop[index] = true;
    }

    struct SPacket
    {
        NetAddress from;
        Bytes bytes;
    };
    CPipeModule* m_pPeer = nullptr;
    std::vector<Bytes> m_sent;
    std::deque<SPacket> m_inbox;
    std::vector<bool> m_drop;
    bool m_dropAll = false;
    size_t m_duplicateIndex = SIZE_MAX;
    size_t m_corruptIndex = SIZE_MAX;
    size_t m_corruptByte = 0;
};

inline SNetModuleConfig PipeConfig(NetAddress address, bool scramble = true)
{
    SNetModuleConfig config;
    config.m_localAddress = address;
    config.m_uPort = 5165;
    config.m_uScramble = scramble ? 1 : 0;
    return config;
}

// Two started modules joined by the pipe, each with an accepted node for the other
// (node 0 on both sides).
struct SPipePair
{
    std::unique_ptr<CPipeModule> a;
    std::unique_ptr<CPipeModule> b;
    float time = 1.0f;

    explicit SPipePair(bool scramble = true)
        : a(std::make_unique<CPipeModule>(PipeConfig(100, scramble))),
          b(std::make_unique<CPipeModule>(PipeConfig(200, scramble)))
    {
        a->m_pPeer = b.get();
        b->m_pPeer = a.get();
        a->Start();
        b->Start();
        a->AddNode(200, 0, false, true);
        b->AddNode(100, 0, false, true);
        a->Tick(time);
        b->Tick(time);
    }
    CNetNode& NodeA() { return *a->FindNode(0); }
    CNetNode& NodeB() { return *b->FindNode(0); }

    // One frame of both modules at the given time: tick, receive, dispatch, deliver,
    // flush (the core's order, without the ping).
    void Frame(float at)
    {
        time = at;
        for (CPipeModule* m : {a.get(), b.get()})
            m->Tick(time);
        for (CPipeModule* m : {a.get(), b.get()})
        {
            m->Receive();
            m->DispatchMessages();
            m->DeliverReliable();
            m->Flush();
        }
    }
    // Frames of 1/30 s until the given time.
    void RunUntil(float until)
    {
        while (time + 1.0f / 30.0f <= until)
            Frame(time + 1.0f / 30.0f);
    }
};

// Records every message a handler sees.
struct SSeen
{
    struct SEntry
    {
        uint8_t id;
        Bytes data;
        uint32_t flags;
    };
    std::vector<SEntry> entries;
    uint32_t result = kHandlerPass;

    static uint32_t Handler(SNetMsgArgs& args, CNetMsgHandler& handler)
    {
        SSeen* seen = static_cast<SSeen*>(handler.m_pContext);
        seen->entries.push_back(
            {args.m_uId, Bytes(args.m_pData, args.m_pData + args.m_uSize), args.m_uFlags});
        return seen->result;
    }
};

inline CNetMessage Message(uint8_t id, const Bytes& data, bool reliable)
{
    CNetMessage message;
    message.m_uId = id;
    message.m_uSize = uint16_t(data.size());
    message.m_pData = data.data();
    message.m_uReliable = reliable ? 1 : 0;
    return message;
}

inline Bytes Counting(size_t size, uint8_t start = 0)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(start + i);
    return bytes;
}
} // namespace nettest
