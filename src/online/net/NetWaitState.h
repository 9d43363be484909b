// The lock-step wait of an online game: holds the game while remote players' input frames
// are missing, adapts the input delay to the peers' round-trip times, and tells the
// application (bit 0 waiting for input, bit 1 held by the game) to run its waiting path.
#pragma once
#include <cstdint>

struct NetProcess;

// What the wait state reads and drives: the session's players, the network input queue,
// the frame clock and the texts. The game installs one over its own services; tests put
// their own in place.
class INetWaitHost
{
  public:
    virtual ~INetWaitHost() = default;
    // The session's primary local player (-1 when none) and the players that are not local.
    virtual int32_t GetLocalPlayer() = 0;
    virtual int32_t ListRemotePlayers(int32_t (&ids)[4]) = 0;
    // The mean round-trip time of the player's node.
    virtual float GetRoundTrip(int32_t player) = 0;
    // The player's input frames are out of step with the local player's.
    virtual void ReportMismatch(int32_t player) = 0;
    // Buffered input frames of a player and the sequence of its next one.
    virtual int32_t GetBuffered(int32_t player) = 0;
    virtual uint16_t GetNextFrame(int32_t player) = 0;
    virtual void SetRecording(bool on) = 0;
    virtual void SetHold(bool on) = 0;
    virtual float GetFrameTime() = 0;
    virtual float GetGameSeconds() = 0;
    virtual const char* GetText(uint16_t id) = 0;
    // Whether every player of the game has come back from the halt (its input queue runs).
    // A machine counts the input messages it receives to number their frames, so no
    // input may be sent to one whose queue has not started yet.
    virtual bool AllPlayersBack() { return true; }
};

class CNetWaitState
{
  public:
    static constexpr uint32_t kFlagWaiting = 1;
    static constexpr uint32_t kFlagHeld = 2;
    static constexpr int32_t kStartDelay = 4;
    static constexpr int32_t kMaxDelay = 17;
    static constexpr uint32_t kPriority = 5;
    enum EState : uint32_t
    {
        kIdle = 0,
        kChecking = 1,
        kWaitingForPeers = 2,
        kRunning = 3
    };

    void Start();
    void Stop();
    bool IsActive() const { return m_bActive; }
    bool HasFlags(uint32_t mask) const { return (m_uFlags & mask) != 0; }
    uint32_t GetFlags() const { return m_uFlags; }
    // With now: sets the bits at once, stops input recording and holds the input queue;
    // otherwise the bits are noted for clearing at the next callback.
    void SetFlags(uint32_t bits, bool now);
    void ClearFlags(uint32_t bits);
    // 1 while a local controller is missing, 0 otherwise.
    void SetMode(uint8_t mode) { m_uMode = mode; }
    uint8_t GetMode() const { return m_uMode; }
    void SetHalted(bool on);
    void BeginCheck();
    void Force() { m_bForce = true; }
    uint32_t GetState() const { return m_uState; }
    void SetState(uint32_t state) { m_uState = state; }
    int32_t GetInputDelay() const { return m_iInputDelay; }
    void SetInputDelay(int32_t frames) { m_iInputDelay = frames; }
    uint16_t GetExpectedFrame() const { return m_uExpectedFrame; }

    // The per-frame callback.
    void Process();
    // Null restores the game's own services.
    void SetHost(INetWaitHost* host) { m_pHost = host; }

  private:
    static void ProcessCallback(void* context);
    INetWaitHost& Host();
    void Check(INetWaitHost& host);
    void WaitForPeers(INetWaitHost& host);

    NetProcess* m_pProcess = nullptr;
    bool m_bActive = false;
    uint8_t m_uMode = 0;
    bool m_bForce = false;
    uint32_t m_uFlags = 0;
    uint32_t m_uState = kIdle;
    uint32_t m_uToClear = 0;
    int32_t m_iInputDelay = kStartDelay;
    uint16_t m_uExpectedFrame = 0;
    bool m_bHalted = false;
    float m_fSlowestPeer = 0.0f;
    float m_fNextLatencyCheck = 0.0f;
    float m_fFrameTime = 0.033f;
    INetWaitHost* m_pHost = nullptr;
};

CNetWaitState& GetNetWaitState();
