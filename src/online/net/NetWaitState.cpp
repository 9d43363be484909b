// The lock-step wait state's callback and its host over the game's services.
#include "online/net/NetWaitState.h"

#include <cmath>

#include "app/ClientObject.h"
#include "core/Clock.h"
#include "core/data/Strings.h"
#include "input/NetInputQueue.h"
#include "online/net/NetManager.h"
#include "online/session/ChecksumTracker.h"
#include "online/session/NetPlayManager.h"

namespace
{
// Keeps the machines of a session in step by letting input frames play only when every player has
// some buffered. Process runs as a registered net process and first stops recording and playback,
// then lets the current state open them again. Check compares the oldest frame of each queue and
// moves to WaitForPeers when a remote queue is empty; that state returns to Check once the peers
// have caught up. The input delay ties the two together: a finished wait raises it and the latency
// check lowers it. The host interface stands between this logic and the game, so another host can
// take its place.
class CGameWaitHost final : public INetWaitHost
{
  public:
    int32_t GetLocalPlayer() override
    {
        const CNetPlayer* player = GetNetPlayManager().GetLocalPlayer(true);
        return player ? player->GetId() : -1;
    }
    // Returns how many ids were filled in. The local player takes no slot, and the first missing
    // player ends the list.
    int32_t ListRemotePlayers(int32_t (&ids)[4]) override
    {
        const CNetPlayManager& session = GetNetPlayManager();
        int32_t remote = 0;
        for (int32_t i = 0; remote < 4; ++i)
        {
            const CNetPlayer* player = session.PlayerAt(i);
            if (!player) break;
            if (!player->IsLocal()) ids[remote++] = player->GetId();
        }
        return remote;
    }
    float GetRoundTrip(int32_t id) override
    {
        const CNetPlayer* player = GetNetPlayManager().FindPlayer(id);
        return player ? player->GetRoundTrip() : 0.0f;
    }
    // Input frames out of step: the players in the minority go.
    void ReportMismatch(int32_t) override { GetChecksumTracker().DropOddPlayer(); }
    int32_t GetBuffered(int32_t player) override { return GetNetInputQueue().GetUnconsumedCount(player); }
    uint16_t GetNextFrame(int32_t player) override { return GetNetInputQueue().GetOldestFrame(player); }
    // The queue's switch has the opposite sense: recording on means pause off. The hold below is
    // turned round in the same way.
    void SetRecording(bool on) override { GetNetInputQueue().SetRecordingPaused(!on); }
    void SetHold(bool on) override { GetNetInputQueue().SetPlaybackEnabled(!on); }
    float GetFrameTime() override { return GetClientObject().GetFrameDelta(); }
    float GetGameSeconds() override { return GetClock().GetSeconds(true); }
    const char* GetText(uint16_t id) override { return GetStrings().Get(id); }
    bool AllPlayersBack() override { return GetNetPlayManager().AllPlayersBack(); }
};
} // namespace

INetWaitHost& CNetWaitState::Host()
{
    static CGameWaitHost s_host;
    // A host set from outside wins; the game's own is the fallback.
    return m_pHost ? *m_pHost : s_host;
}

void CNetWaitState::ProcessCallback(void* context)
{
    static_cast<CNetWaitState*>(context)->Process();
}

void CNetWaitState::Start()
{
    // A second start would register the process twice and lose the first handle.
    if (m_bActive) return;
    m_pProcess = GetNetManager().RegisterNetProcess(ProcessCallback, this, kPriority);
    m_bActive = true;
    m_uState = kIdle;
    m_iInputDelay = kStartDelay;
    m_fSlowestPeer = 0.0f;
    // Zero makes the latency check due on the first pass that gets that far.
    m_fNextLatencyCheck = 0.0f;
}

void CNetWaitState::Stop()
{
    GetNetManager().UnregisterNetProcess(m_pProcess);
    m_pProcess = nullptr;
    m_bActive = false;
    m_uState = kIdle;
    m_uFlags = 0;
    m_uToClear = 0;
    INetWaitHost& host = Host();
    // Process leaves both switches shut unless a state opens them, so they are opened here or
    // input would stay stopped after the wait state ends.
    host.SetRecording(true);
    host.SetHold(false);
}

// With now false the bits are not set but noted for clearing, which Process does at its next run.
// With now true they are set and input stops at once.
void CNetWaitState::SetFlags(uint32_t bits, bool now)
{
    if (!now)
    {
        m_uToClear |= bits;
        return;
    }
    m_uFlags |= bits;
    INetWaitHost& host = Host();
    host.SetRecording(false);
    host.SetHold(true);
}

void CNetWaitState::ClearFlags(uint32_t bits)
{
    // Zero stands for all flags, not for none.
    m_uFlags = bits ? m_uFlags & ~bits : 0;
}

void CNetWaitState::SetHalted(bool on)
{
    m_bHalted = on;
    // Makes the latency check due again as soon as the halt ends, instead of after what is left of
    // the 30 seconds.
    if (!on) m_fNextLatencyCheck = 0.0f;
}

void CNetWaitState::BeginCheck()
{
    // Takes effect from idle only, so a repeated call cannot break into a running check or wait.
    if (m_uState != kIdle) return;
    m_uState = kChecking;
    m_uToClear |= kFlagWaiting;
    m_uExpectedFrame = 0;
}

void CNetWaitState::Process()
{
    INetWaitHost& host = Host();
    // Stopped is the default of every pass, so a path that returns early leaves the game held.
    host.SetRecording(false);
    host.SetHold(true);
    // Clearing comes before the held test, so a held flag noted for clearing no longer blocks this
    // pass.
    m_uFlags &= ~m_uToClear;
    m_uToClear = 0;
    if (m_uState == kIdle || (m_uFlags & kFlagHeld)) return;
    if (m_uState == kRunning)
    {
        host.SetHold(false);
        host.SetRecording(true);
    }
    else if (m_uState == kChecking)
        Check(host);
    else if (m_uState == kWaitingForPeers)
        WaitForPeers(host);
}

void CNetWaitState::Check(INetWaitHost& host)
{
    if (!host.AllPlayersBack())
    {
        // Nothing is recorded or played until every queue runs.
        m_uFlags |= kFlagWaiting;
        host.SetRecording(false);
        host.SetHold(true);
        return;
    }
    const int32_t local = host.GetLocalPlayer();
    const int32_t buffered = local >= 0 ? host.GetBuffered(local) : 0;
    bool behind = false;
    bool wait = false;
    if (local >= 0)
    {
        // Mode 0 wants a full input delay of frames in hand; other modes need one frame and
        // neither the waiting nor the held flag.
        const bool ready = m_uMode == 0 ? buffered >= m_iInputDelay
                                        : buffered > 0 && (m_uFlags & (kFlagWaiting | kFlagHeld)) == 0;
        if (ready)
        {
            // The oldest local frame is the one every remote queue must show next.
            m_uExpectedFrame = host.GetNextFrame(local);
            m_uFlags &= ~kFlagWaiting;
        }
        else
        {
            behind = m_uMode == 0;
            wait = true;
        }
    }
    const float now = host.GetGameSeconds();
    const bool latencyDue = now >= m_fNextLatencyCheck;
    if (!wait)
    {
        m_fSlowestPeer = 0.0f;
        int32_t remote[4];
        const int32_t count = host.ListRemotePlayers(remote);
        for (int32_t i = 0; i < count && i < 4 && !wait; ++i)
        {
            if (host.GetBuffered(remote[i]) <= 0)
            {
                wait = true;
                break;
            }
            // Equal frame numbers are the lock-step rule. The return leaves recording off and the
            // queue held, as Process set them.
            if (host.GetNextFrame(remote[i]) != m_uExpectedFrame)
            {
                GetNetManager().PostTimedMessage(host.GetText(4057), 35, 5.0f, true);
                host.ReportMismatch(remote[i]);
                return;
            }
            if (latencyDue)
            {
                const float roundTrip = host.GetRoundTrip(remote[i]);
                if (roundTrip > m_fSlowestPeer) m_fSlowestPeer = roundTrip;
            }
        }
    }
    if (wait)
    {
        m_uFlags |= kFlagWaiting;
        if (behind)
        {
            // The local player has fewer frames than the input delay: its input goes on
            // being recorded (and sent) while the game waits, or the buffer would never
            // fill and every machine would wait for good.
            host.SetRecording(true);
            host.SetHold(false);
            return;
        }
        host.SetRecording(false);
        host.SetHold(true);
        // The local side has enough frames and a peer has none, or a mode other than 0 is not
        // ready; the next pass goes to WaitForPeers.
        m_uState = kWaitingForPeers;
        return;
    }
    host.SetRecording(true);
    // In other modes playback stays held here, though recording goes on.
    if (m_uMode == 0) host.SetHold(false);
    if (latencyDue && !m_bHalted)
    {
        const float delta = host.GetFrameTime();
        // Keeps the division below away from zero.
        m_fFrameTime = delta > 0.0f ? delta : 0.033f;
        const float slowest = m_fSlowestPeer < 0.0f ? 1.0f : m_fSlowestPeer;
        // Frames that cover 0.6 of the slowest round trip, plus one. At 0.2 s and 0.033 s per
        // frame, 0.12 / 0.033 rounds up to 4, giving 5.
        const int32_t frames = int32_t(std::ceil(0.6f * slowest / m_fFrameTime)) + 1;
        // Only ever lowers the delay, and only by two or more: with 5 frames wanted, a delay of 8
        // becomes 5 while 6 stays. The gap keeps small latency changes from moving it.
        if (m_iInputDelay >= 5 && m_iInputDelay - frames >= 2) m_iInputDelay = frames < 1 ? 4 : frames;
        m_fNextLatencyCheck = now + 30.0f;
    }
    // More local frames than the delay asks for: recording stops while the frames play
    // out. Holding the queue instead would keep the frames coming with none consumed.
    if (buffered > kMaxDelay || buffered > m_iInputDelay) host.SetRecording(false);
}

void CNetWaitState::WaitForPeers(INetWaitHost& host)
{
    const int32_t local = host.GetLocalPlayer();
    const int32_t buffered = local >= 0 ? host.GetBuffered(local) : 0;
    if (buffered <= 0)
    {
        // With no local frames left, Check has to take over, as it lets recording run while the
        // buffer fills.
        if (m_uMode == 0) m_uState = kChecking;
        return;
    }
    int32_t remote[4];
    const int32_t count = host.ListRemotePlayers(remote);
    for (int32_t i = 0; i < count && i < 4; ++i)
    {
        const int32_t theirs = host.GetBuffered(remote[i]);
        // Each peer must hold at least as many frames as the local player; m_bForce lowers that to
        // one frame.
        if (theirs <= 0 || (!m_bForce && theirs < buffered)) return;
    }
    // The force serves for one completed wait only.
    m_bForce = false;
    if (m_uMode == 0)
    {
        m_uToClear |= kFlagWaiting;
        m_uState = kChecking;
        // Having had to wait shows the delay was too short, so each wait adds a frame up to
        // kMaxDelay.
        if (m_iInputDelay < kMaxDelay) ++m_iInputDelay;
    }
}

CNetWaitState& GetNetWaitState()
{
    static CNetWaitState s_object;
    return s_object;
}
