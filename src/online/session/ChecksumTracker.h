// Desync detection: at fixed input frames every machine takes a checksum of the heroes'
// placement, the camera and the synchronised random stream, sends it to the others
// (message 46), and the players whose checksum is in the minority are dropped.
#pragma once
#include <cstdint>

#include "online/net/LinkedList.h"

class CNetModule;
class CNetMsgHandler;
struct NetProcess;
struct SNetMsgArgs;

struct ChecksumType
{
    uint16_t m_uFrame = 0;
    uint32_t m_uChecksum = 0;
};

class CChecksumTracker
{
  public:
    static constexpr uint8_t kMsgChecksum = 46;
    static constexpr uint16_t kInterval = 30;
    static constexpr int32_t kRecords = 16;
    static constexpr int32_t kPlayers = 4;
    enum : uint32_t
    {
        kIdle = 0,
        kWaiting = 1,
        kComparing = 2,
        kPaused = 3,
    };

    CChecksumTracker() = default;
    CChecksumTracker(const CChecksumTracker&) = delete;
    CChecksumTracker& operator=(const CChecksumTracker&) = delete;

    void Start(CNetModule* module);
    void Arm(float delay);
    void Pause(bool pause);
    void Stop();
    // Once a frame, as a network-core process.
    void Process();
    void AddRecord(uint32_t player, uint16_t frame, uint32_t checksum);
    void DropOddPlayer();

    uint32_t GetState() const { return m_uState; }
    bool IsStarted() const { return m_bStarted; }
    bool IsArmed() const { return m_bArmed; }
    uint16_t GetDueFrame() const { return m_uDueFrame; }
    // The last checksum this machine sent and its frame (null before the first since the
    // start), for the online report: copies in step print the same sum for a frame.
    const ChecksumType* GetLastSent() const { return m_bSent ? &m_lastSent : nullptr; }
    uint32_t CountRecords(uint32_t player) const { return player < kPlayers ? m_aLists[player].Count() : 0; }
    // The checksum of this machine's game state now.
    static uint32_t ComputeChecksum();
    // Tests: the input frame the checksum step compares with the due frame.
    using FrameFn = uint16_t (*)();
    void SetFrameSource(FrameFn source) { m_pFrame = source; }

  private:
    static void ProcessCallback(void* context);
    static uint32_t OnChecksum(SNetMsgArgs& args, CNetMsgHandler& handler);
    void SendChecksum();
    void Compare();
    void ClearLists();
    void FreeFront(uint32_t player);
    uint16_t CurrentFrame() const;

    NetProcess* m_pProcess = nullptr;
    CNetMsgHandler* m_pHandler = nullptr;
    uint16_t m_uDueFrame = kInterval;
    uint16_t m_uInterval = kInterval;
    float m_fStartValue = 0.0f;
    uint32_t m_uState = kIdle;
    ChecksumType m_aRecords[kRecords];
    bool m_abUsed[kRecords] = {};
    CLinkedList<ChecksumType> m_aLists[kPlayers];
    CNetModule* m_pModule = nullptr;
    bool m_bStarted = false;
    bool m_bArmed = false;
    uint16_t m_uResumeFrame = 0;
    ChecksumType m_lastSent;
    bool m_bSent = false;
    FrameFn m_pFrame = nullptr;
};

CChecksumTracker& GetChecksumTracker();
