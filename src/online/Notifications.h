// Platform notifications: the per-frame watcher of sign-in, connection and offline
// transitions, and the platform object built over it that starts with the program.
#pragma once

class CNotifications
{
  public:
    // The per-frame watcher; does nothing while disabled.
    void Update();
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetUpdateCount() const { return m_iUpdates; }

  protected:
    bool m_bEnabled = false;
    int m_iUpdates = 0;
};

class CX64Notifications final : public CNotifications
{
  public:
    // Start-up: switches the watcher on.
    void Init();
    // Before the main loop (nothing to do on this platform).
    void Start() {}
    // Whether a lost user or controller should leave for the start menu at once.
    bool WantsStartMenuExit() const { return m_bStartMenuExit; }
    void SetWantsStartMenuExit(bool on) { m_bStartMenuExit = on; }
    void UpdateDevices() {}
    // An accepted game invitation waits for the watcher's next update.
    void MarkInviteAccepted() { m_bInviteAccepted = true; }
    bool IsInviteAcceptPending() const { return m_bInviteAccepted; }
    // TODO(online): the watcher's update acts on the accepted invitation.

  private:
    bool m_bStartMenuExit = false;
    bool m_bInviteAccepted = false;
};

CX64Notifications& GetX64Notifications();
