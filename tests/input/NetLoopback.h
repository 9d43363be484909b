// A loopback message layer for network input queue tests: several machines in one
// process, each a queue with its own host (players, input, clock), whose messages are
// delivered at once, held back, reordered or dropped as a test asks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "input/NetInputQueue.h"

namespace nettest
{
struct SSent
{
    int32_t iFrom;
    int32_t iTo; // -1: every other machine
    // Kept for tests to check; Deliver does not look at it. A message to all is logged with mode
    // 0.
    int32_t iMode;
    SNetInputMessage message;
};

class CLoopback;

class CMachine final : public INetInputHost
{
  public:
    // Members are built in declaration order, so the queue receives this host before the input and
    // result fields below it have their values. The queue is started later, by CLoopback, when the
    // whole machine is ready.
    CMachine(CLoopback& net, int32_t id) : m_net(net), m_iId(id), m_queue(this) {}

    int32_t ListPlayers(int32_t (&ids)[4]) override;
    bool IsPlayerLocal(int32_t id) override { return id == m_iId; }
    int32_t GetLocalPlayerId() override { return m_iId; }
    const char* GetPlayerName(int32_t) override { return m_name.c_str(); }
    bool IsOnlineGameRunning() override { return true; }
    bool IsHost() override { return m_iId == 0; }
    bool SendToPlayers(const SNetInputMessage& message) override;
    bool SendToPlayer(int32_t id, const SNetInputMessage& message, int32_t mode) override;
    void FlushNode(int32_t) override { ++m_iFlushes; }
    void DropPlayer(int32_t id) override { m_dropped.push_back(id); }
    void OnLocalPlayerLeft() override { ++m_iGameEnded; }
    void OnPlayerLeft(const char* text) override { m_leftText = text; }
    void LeaveMenuPause() override { ++m_iLeftMenuPause; }
    const char* GetText(uint16_t id) override { return id == 4359 ? "%s has left the game." : ""; }

    bool HasController(int32_t) override { return true; }
    // The copy covers all 30 floats of m_afAxes, so the caller's array needs room for 30, although
    // SetPlayerInput keeps just the first four. The player number is ignored: a machine has one
    // input.
    bool GetPlayerInput(int32_t, uint32_t& mask, float* axes) override
    {
        mask = m_uMask;
        std::memcpy(axes, m_afAxes, sizeof(m_afAxes));
        return true;
    }
    void SetPlayerInput(int32_t player, uint32_t mask, const float* axes) override
    {
        m_applied.push_back({player, mask, {axes[0], axes[1], axes[2], axes[3]}});
    }
    bool IsInputEnabled() override { return false; }
    void DisableInput() override {}
    void ScheduleInputEnable() override {}
    void ResetControllers() override {}
    float GetFrameTime() override { return m_fFrameTime; }
    void SetFrameDelay(float seconds) override { m_fFrameDelay = seconds; }
    void SetPendingStep(float seconds) override { m_fPendingStep = seconds; }

    struct SApplied
    {
        int32_t iPlayer;
        uint32_t uMask;
        float afAxes[4];
    };

    CLoopback& m_net;
    int32_t m_iId;
    CNetInputQueue m_queue;
    // The local player's input and frame time.
    uint32_t m_uMask = 0;
    float m_afAxes[30] = {};
    float m_fFrameTime = 1.0f / 30.0f;
    // Fails messages to all players only; SendToPlayer still goes through.
    bool m_bSendFails = false;
    std::string m_name = "peer";
    // What happened.
    std::vector<SApplied> m_applied;
    std::vector<int32_t> m_dropped;
    std::string m_leftText;
    int32_t m_iGameEnded = 0;
    int32_t m_iLeftMenuPause = 0;
    int32_t m_iFlushes = 0;
    float m_fFrameDelay = -1.0f;
    float m_fPendingStep = -1.0f;
};

class CLoopback
{
  public:
    // Machines for player ids 0..n-1, each started, playing back and sending.
    explicit CLoopback(int32_t n)
    {
        // All machines exist before the first queue starts, so ListPlayers gives the full set of
        // players from the first call on.
        for (int32_t i = 0; i < n; ++i)
            m_machines.push_back(std::make_unique<CMachine>(*this, i));
        for (auto& m : m_machines)
        {
            m->m_queue.Start();
            m->m_queue.SetPlaybackEnabled(true);
            m->m_queue.SetSending(true);
        }
    }
    CMachine& operator[](int32_t i) { return *m_machines[size_t(i)]; }
    int32_t Count() const { return int32_t(m_machines.size()); }

    void Send(int32_t from, int32_t to, int32_t mode, const SNetInputMessage& message)
    {
        // Logged before delivery and even when held. Delivery runs inside the sender's call, so a
        // reply sent during it comes later in the log than the message that caused it.
        m_log.push_back({from, to, mode, message});
        if (m_bHold)
            m_held.push_back({from, to, mode, message});
        else
            Deliver({from, to, mode, message});
    }
    void Deliver(const SSent& sent)
    {
        for (auto& m : m_machines)
        {
            // A machine does not receive its own message. With two machines, a send from 1 to -1
            // reaches machine 0 alone.
            if (m->m_iId == sent.iFrom || (sent.iTo >= 0 && m->m_iId != sent.iTo)) continue;
            // The fourth argument tells the queue whether the message is a bundle, which zero
            // flags stand for here. The result is dropped, so a test sees a refusal only in the
            // queue's state.
            m->m_queue.ReceiveMessage(sent.message.auData, sent.message.iSize, sent.iFrom,
                                      sent.message.uFlags == 0, sent.message.uKind);
        }
    }
    // Delivers the held messages, in reverse order when asked, skipping those a filter
    // drops.
    template <class Keep> void Release(bool reverse, Keep keep)
    {
        // The list is copied and emptied before delivery, so a message sent in reply while m_bHold
        // is still set waits for the next release instead of changing the list being walked.
        // Messages the filter turns down are gone, but stay in m_log.
        std::vector<SSent> held(m_held.begin(), m_held.end());
        m_held.clear();
        if (reverse) std::reverse(held.begin(), held.end());
        for (const SSent& sent : held)
            if (keep(sent)) Deliver(sent);
    }
    void Release(bool reverse = false)
    {
        Release(reverse, [](const SSent&) { return true; });
    }
    // One frame on every machine: update, then consume.
    void Frame()
    {
        // Two passes are needed: machine 0 updates before machine 1 has sent, so consuming in the
        // same pass would come before machine 1's record for the frame.
        for (auto& m : m_machines)
            m->m_queue.Update();
        for (auto& m : m_machines)
            m->m_queue.ConsumeFrame();
    }

    bool m_bHold = false;
    std::vector<SSent> m_log;
    std::deque<SSent> m_held;

  private:
    // Held by pointer so that a machine keeps its address while the vector grows; its queue points
    // back to it.
    std::vector<std::unique_ptr<CMachine>> m_machines;
};

inline int32_t CMachine::ListPlayers(int32_t (&ids)[4])
{
    // Ids equal the index in the net and stop at four, the size of the array. DropPlayer only
    // records the id, so a dropped player is still listed.
    int32_t n = 0;
    for (int32_t i = 0; i < m_net.Count() && n < 4; ++i)
        ids[n++] = i;
    return n;
}

inline bool CMachine::SendToPlayers(const SNetInputMessage& message)
{
    if (m_bSendFails) return false;
    m_net.Send(m_iId, -1, 0, message);
    return true;
}

inline bool CMachine::SendToPlayer(int32_t id, const SNetInputMessage& message, int32_t mode)
{
    m_net.Send(m_iId, id, mode, message);
    return true;
}
} // namespace nettest
