// Platform notifications: the per-frame watcher that keeps the game in step with the
// platform (the user's sign-in as the network status, the lobby state machine's step,
// lobby joins asked for from outside and their way through the start and main menus, the
// offline transition), and the platform object built over it that starts with the program.
#pragma once
#include <cstdint>

namespace Gap
{
namespace Display
{
class igBaseInputDevice;
}
} // namespace Gap

class CNotifications
{
  public:
    static constexpr uint32_t kNoPlayer = 0xFFFFFFFFu;
    static constexpr float kJoinDelay = 1.0f;
    static constexpr float kResetDelay = 1.0f;
    static constexpr float kResetDelayInGame = 5.0f;
    static constexpr float kMenuExitRepeat = 5.0f;

    virtual ~CNotifications() = default;
    // The per-frame watcher; does nothing while disabled.
    void Update();
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetUpdateCount() const { return m_iUpdates; }

    virtual void UpdatePlatform() {}
    virtual void RestartOnline() {}
    virtual void ArmResetDelay() { m_bDelayArmed = true; }

    // Starts the join flow of a lobby for a player slot (only while joins are enabled).
    void JoinLobby(uint32_t player, uint64_t lobby);
    void ApplyPrimaryPlayer();
    void RequestOfflineTransition() { m_bOfflinePending = true; }
    void HandleOfflineTransition();
    void LeaveOnline();
    void SetPaused(bool on);
    bool IsPaused() const { return m_bPaused; }
    void SetJoinEnabled(bool on) { m_bJoinEnabled = on; }
    void SetFrontEndFlag(bool on) { m_bFrontEndPending = on; }
    void ClearJoinFlags()
    {
        m_bJoinActive = false;
        m_bResetArmed = false;
    }
    bool IsJoinActive() const { return m_bJoinActive; }
    bool IsFrontEndPending() const { return m_bFrontEndPending; }
    bool IsResetArmed() const { return m_bResetArmed; }
    bool IsOfflineTransitionPending() const { return m_bOfflinePending; }
    uint32_t GetPendingPrimaryPlayer() const { return m_uPendingPrimary; }

  protected:
    static float Now();

    bool m_bEnabled = false;
    int m_iUpdates = 0;
    bool m_bFrontEndPending = true;
    bool m_bJoinActive = false;
    bool m_bResetArmed = false;
    bool m_bPaused = false;
    bool m_bDelayArmed = false;
    bool m_bSignInRequested = false;
    bool m_bOfflinePending = false;
    bool m_bJoinEnabled = true;
    bool m_bForcePrimary = false;
    float m_fDeadline = 0.0f;
    uint32_t m_uPendingPrimary = kNoPlayer;
};

class CX64Notifications final : public CNotifications
{
  public:
    // Start-up: switches the watcher on, prepares the lobby state machine and sets the
    // network status from the user's sign-in.
    void Init();
    // Before the main loop (nothing to do on this platform).
    void Start() {}
    // A lost user or controller leaves for the start menu at once while a lobby join
    // waits (or when a test asks for it).
    bool WantsStartMenuExit() const { return m_bJoinPending || m_bStartMenuExit; }
    void SetWantsStartMenuExit(bool on) { m_bStartMenuExit = on; }
    void UpdateDevices();
    // Binds the engine's input devices to controller indexes: a device without one takes the
    // next free index (or a waiting assignment) when its player presses start or accept.
    void AssignDeviceControllers();
    // Gives a device a controller index (-1: its own, or the next free one), clearing that
    // index on every other device; nothing without an index to give.
    static void AssignControllerId(Gap::Display::igBaseInputDevice* device, int32_t id);
    // An accepted game invitation: the join flow may run.
    void MarkInviteAccepted() { m_bInviteAccepted = true; }
    bool IsInviteAcceptPending() const { return m_bInviteAccepted; }

    void UpdatePlatform() override;
    void RestartOnline() override;
    // The user is asked to sign in; the pass after the next sign-in change tells where to go.
    void RequestSignIn();
    bool IsSignInRequested() const { return m_bSignInRequested; }
    bool IsSignInChangePending() const { return m_bSignInChangePending; }
    // The profile slot the sign-in pass visits at a step (0..3): from the primary
    // controller's slot round, or in order without a primary controller.
    static int32_t SignInPassSlot(int32_t primary, int32_t step);

    bool IsJoinPending() const { return m_bJoinPending; }
    uint64_t GetJoinLobby() const { return m_uJoinLobby; }
    float GetJoinTime() const { return m_fJoinTime; }
    bool IsRestartLobbyStep() const { return m_bRestartLobbyStep; }

  private:
    void NoteSignInChange(float now);
    void SignInPass();

    bool m_bStartMenuExit = false;
    bool m_bInviteAccepted = false;
    float m_fSignInCheckTime = 0.0f;
    bool m_bSignInChangePending = false;
    float m_fJoinTime = 0.0f;
    bool m_bJoinPending = false;
    uint64_t m_uJoinLobby = 0;
    bool m_bRestartLobbyStep = false;
};

CX64Notifications& GetX64Notifications();
