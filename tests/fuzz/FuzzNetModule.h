// The message-layer module of the network fuzz targets: what leaves must be a well-formed
// frame of at most a packet's size (anything else aborts); the last packet sent is kept
// when the target asks for it.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "online/net/NetModule.h"

class CFuzzModule final : public CNetModule
{
  public:
    explicit CFuzzModule(const SNetModuleConfig& config) : CNetModule(config) {}
    bool OpenPlatform(bool) override { return true; }
    int32_t SendRaw(NetAddress, uint16_t, const uint8_t* data, uint32_t size) override
    {
        if (size < 2 || size > kMaxPacket + 8 || !data) abort();
        if (m_pOut) m_pOut->assign(data, data + size);
        return 0;
    }
    int32_t Receive() override { return 0; }
    std::vector<uint8_t>* m_pOut = nullptr;
};

inline SNetModuleConfig FuzzConfig(NetAddress address)
{
    SNetModuleConfig config;
    config.m_localAddress = address;
    return config;
}

// A started module at the address, kept for the whole run (a fuzz target's static).
inline CFuzzModule* StartedFuzzModule(NetAddress address)
{
    CFuzzModule* module = new CFuzzModule(FuzzConfig(address));
    module->Start();
    return module;
}
