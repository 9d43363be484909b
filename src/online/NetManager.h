// The network manager as the application frame uses it: the per-frame processing, the
// current network message, timed messages, the connection status and the diagnostics.
#pragma once
#include <cstdint>

class CNetManager
{
  public:
    void Update() {}
    // The pending message text, or null.
    const char* GetCurrentMessage() const { return m_szMessage[0] ? m_szMessage : nullptr; }
    // Posts a message shown for the given seconds (0: until replaced).
    void PostTimedMessage(const char* text, int32_t priority, float seconds, bool flag);
    void ClearMessage() { m_szMessage[0] = 0; }
    int32_t GetStatus(int32_t which) const { return which == 0 ? m_iStatus : 0; }
    void ResetConnection() { m_iStatus = 0; }
    void SetShowLatency(bool on) { m_bShowLatency = on; }
    void SetShowBandwidth(bool on) { m_bShowBandwidth = on; }
    bool GetShowLatency() const { return m_bShowLatency; }
    bool GetShowBandwidth() const { return m_bShowBandwidth; }
    // Stores the packet frequency; 1 is stored as 0.
    void SetPacketFrequency(int32_t frequency) { m_iPacketFrequency = frequency == 1 ? 0 : frequency; }
    int32_t GetPacketFrequency() const { return m_iPacketFrequency; }

  private:
    char m_szMessage[256] = {};
    int32_t m_iStatus = 0;
    bool m_bShowLatency = false;
    bool m_bShowBandwidth = false;
    int32_t m_iPacketFrequency = 0;
};

CNetManager& GetNetManager();
