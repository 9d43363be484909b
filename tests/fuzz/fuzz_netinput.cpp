// Fuzz target of the network input queue's receive operation: the first byte is the kind,
// the second the sending player (low bits) and the bundle flag (bit 7), the rest the
// payload. Any bytes are filed or refused; the frames that follow apply and consume
// what was filed. Never a crash.
#include <cstddef>
#include <cstdint>

#include "input/NetInputQueue.h"

namespace
{
class CFuzzHost final : public INetInputHost
{
  public:
    int32_t ListPlayers(int32_t (&ids)[4]) override
    {
        for (int32_t i = 0; i < 4; ++i)
            ids[i] = i;
        return 4;
    }
    bool IsPlayerLocal(int32_t id) override { return id == 0; }
    int32_t GetLocalPlayerId() override { return 0; }
    const char* GetPlayerName(int32_t) override { return "~peer^"; }
    bool IsOnlineGameRunning() override { return true; }
    bool IsHost() override { return true; }
    bool SendToPlayers(const SNetInputMessage&) override { return true; }
    bool SendToPlayer(int32_t, const SNetInputMessage&, int32_t) override { return true; }
    void FlushNode(int32_t) override {}
    void DropPlayer(int32_t) override {}
    void OnLocalPlayerLeft() override {}
    void OnPlayerLeft(const char*) override {}
    void LeaveMenuPause() override {}
    const char* GetText(uint16_t) override { return "%s has left."; }
    bool HasController(int32_t) override { return true; }
    bool GetPlayerInput(int32_t, uint32_t& mask, float*) override
    {
        mask = 0;
        return true;
    }
    void SetPlayerInput(int32_t, uint32_t, const float*) override {}
    bool IsInputEnabled() override { return false; }
    void DisableInput() override {}
    void ScheduleInputEnable() override {}
    void ResetControllers() override {}
    float GetFrameTime() override { return 0.033f; }
    void SetFrameDelay(float) override {}
    void SetPendingStep(float) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzHost s_host;
    static CNetInputQueue s_queue(&s_host);
    if (size < 2) return 0;
    if (!s_queue.IsActive())
    {
        s_queue.Start();
        s_queue.SetPlaybackEnabled(true);
        s_queue.SetSending(true);
    }
    const int32_t player = int32_t(data[1] & 0x7F) - 1; // -1 .. 126
    s_queue.ReceiveMessage(data + 2, int32_t(size - 2), player, (data[1] & 0x80) != 0, data[0]);
    s_queue.Update();
    s_queue.ConsumeFrame();
    s_queue.SendResync(player & 3, 1, uint16_t(data[0]));
    return 0;
}
