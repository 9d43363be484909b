// The application object: brings every system up in a fixed order, runs one frame per
// update, shuts the systems down in a fixed order and then runs the shut-down callbacks.
#pragma once
#include <cstdint>

#include "app/Client.h"
#include "gap/Core.h"

class CClient final : public IClient
{
  public:
    static constexpr float kKeepAliveInterval = 0.016666668f;
    // Below the interval by more than any rounding of the single-precision compare.
    static constexpr int64_t kKeepAliveCertainlyBelowNs = 16'666'000;
    static constexpr float kStartupScreenSeconds = 5.0f;
    static constexpr float kMaxFrameDelay = 0.05f;
    static constexpr float kOnlineMinFrameTime = 0.03327787f;
    static constexpr int32_t kWaitNoticeFrames = 32;

    CClient();

    void RenderFrame(int reserved) override;
    void Init() override;
    void Shutdown() override;
    bool IsInitDone() const override { return (m_uFlags & kFlagInitDone) != 0; }
    bool Update() override;
    void ShowFatalReadError() override;
    void OnLoadingFrame(bool) override {}
    bool IsStartupScriptDone() const override { return (m_uFlags & kFlagStartupDone) != 0; }
    bool IsWithinStartupGrace() const override;
    float GetRawFrameDelta() const override { return m_fRawFrameDelta; }
    float GetFrameDelta() const override { return m_fFrameDelta; }
    float GetUndelayedFrameDelta() const override
    {
        return m_fFrameDelta > m_fDelayWaited ? m_fFrameDelta - m_fDelayWaited : 0.0f;
    }
    void ResetFrameTimes() override;
    void SetFrameDelay(float seconds) override { m_fFrameDelay = seconds < 0.0f ? 0.0f : seconds; }
    void RequestQuit() override { m_uFlags |= kFlagQuit; }
    void InstallNotify() override;
    void RequestInstallUpdate() override;
    void SetInstallWaitMode(int32_t mode) override;
    void UpdateInstallPopup() override;
    int32_t GetInstallWaitMode() const override { return m_iInstallWaitMode; }
    void ArmNetWaitNotice(int32_t frames) override { SetWaitNoticeCountdown(frames); }

    float GetMinFrameTime() const { return m_fMinFrameTime; }
    float GetFrameDelay() const { return m_fFrameDelay; }
    float GetStartupStamp() const { return m_fStartupStamp; }
    // The start-up screens close at the next update, which then runs the start-up commands
    // (a run given console lines at start skips the wait).
    // Console lines at start take the player past the start-up screens and the title
    // road (start screen, licence, main menu).
    void SkipStartupScreens()
    {
        m_fStartupStamp -= kStartupScreenSeconds;
        m_uFlags |= kFlagTitleSkipped;
    }
    bool IsQuitRequested() const { return (m_uFlags & kFlagQuit) != 0; }
    uint32_t GetKeepAliveCount() const { return m_uKeepAlive; }

    // The network wait notice countdown (set by the zone loader when a zone has loaded).
    static void SetWaitNoticeCountdown(int32_t frames);
    static int32_t GetWaitNoticeCountdown();

  private:
    static constexpr uint32_t kFlagStartupDone = 1u << 1;
    static constexpr uint32_t kFlagDefaultsSaved = 1u << 2;
    static constexpr uint32_t kFlagStartupScreenClosed = 1u << 3;
    static constexpr uint32_t kFlagInitDone = 1u << 4;
    static constexpr uint32_t kFlagQuit = 1u << 5;
    static constexpr uint32_t kFlagTitleSkipped = 1u << 6;

    void Frame();
    void RunStartupCommands();
    void UpdatePopupsAndMenus(float gameTime, bool moviePause);
    void DrawButtonHelpIfPaused();
    void RunNetworkWaitFrame(float gameTime);
    // Sleeps, then spins, until the clock's real time reaches the given seconds.
    void WaitUntilRealTime(float realTime) const;

    float m_fLastFrameStamp = 0.0f;
    float m_fRawFrameDelta = 0.0f;
    float m_fFrameDelta = 0.0f;
    float m_fFrameDelay = 0.0f;
    float m_fDelayWaited = 0.0f;
    bool m_bWaitFrame = false;
    float m_fMinFrameTime = 0.0f;
    float m_fLastFrameStart = 0.0f;
    float m_fLastMenuTime = 0.0f;
    float m_fStartupStamp = 0.0f;
    uint32_t m_uFlags = 0;
    Gap::igSmartPointer<Gap::Core::igTimer> m_frameTimer;
    int32_t m_iInstallWaitMode = 0;
    uint32_t m_uKeepAlive = 0;
};

// The application object (built on first use; it installs itself as the client).
CClient& GetClientObject();
