// The team menu's travel request: where the team goes once the player confirms it in the
// team menu ("loadmap" with its team-menu argument and "settarnwingparms" fill it).
#pragma once
#include <cstdint>

struct STeamTravelRequest
{
    static constexpr int32_t kDestinationSize = 128;
    enum : uint8_t
    {
        kScript = 1u << 0,  // the destination is a script call, not a zone
        kPending = 1u << 1, // a travel waits for the team menu
        kAircraft = 1u << 2 // the aircraft's travel parameters are set
    };
    char m_szDestination[kDestinationSize] = {};
    uint8_t m_uFlags = 0;

    void Reset()
    {
        m_szDestination[0] = 0;
        m_uFlags = 0;
    }
    bool Has(uint8_t flag) const { return (m_uFlags & flag) != 0; }
    void Set(uint8_t flag, bool on) { m_uFlags = on ? uint8_t(m_uFlags | flag) : uint8_t(m_uFlags & ~flag); }
};

STeamTravelRequest& GetTeamTravelRequest();
