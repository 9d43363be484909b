// The application object's interface: initialization and shut-down, the frame update,
// the keep-alive frame loaders call between long steps, frame timing, quitting and the
// install-wait popup. Until the application object is installed a null client does
// nothing; a test may install its own to count keep-alive frames.
#pragma once
#include <cstdint>

class IClient
{
  public:
    virtual ~IClient() = default;
    // Lets the window process its messages when 1/60 s has passed since the last time.
    virtual void RenderFrame(int reserved) = 0;

    virtual void Init() {}
    virtual void Shutdown() {}
    virtual bool IsInitDone() const { return false; }
    // One frame; false ends the main loop.
    virtual bool Update() { return false; }
    // The fatal read-error screen; does not return.
    virtual void ShowFatalReadError() {}
    // Called on each loading-screen pass and by the bundle stream (nothing to do).
    virtual void OnLoadingFrame(bool) {}
    virtual bool IsStartupScriptDone() const { return false; }
    virtual bool IsWithinStartupGrace() const { return false; }
    virtual float GetRawFrameDelta() const { return 0.0f; }
    virtual float GetFrameDelta() const { return 0.0f; }
    // The frame time less the frame delay waited at its start: the machine's own pace, which
    // its lock-step input records carry.
    virtual float GetUndelayedFrameDelta() const { return GetFrameDelta(); }
    virtual void ResetFrameTimes() {}
    // Extra busy-wait per frame; a negative value stores 0.
    virtual void SetFrameDelay(float) {}
    // The update returns false from the end of the current frame on.
    virtual void RequestQuit() {}
    virtual void InstallNotify() {}
    virtual void RequestInstallUpdate() {}
    virtual void SetInstallWaitMode(int32_t) {}
    virtual void UpdateInstallPopup() {}
    virtual int32_t GetInstallWaitMode() const { return 0; }
    // Arms the network wait notice: a wait that starts within this many frames shows it.
    virtual void ArmNetWaitNotice(int32_t) {}
};

namespace client_detail
{
class CNullClient final : public IClient
{
  public:
    void RenderFrame(int) override {}
};
inline IClient*& InstalledClient()
{
    static IClient* s_pClient = nullptr;
    return s_pClient;
}
} // namespace client_detail

// The installed application object, or the null client.
inline IClient* GetClient()
{
    static client_detail::CNullClient s_null;
    IClient* client = client_detail::InstalledClient();
    return client ? client : &s_null;
}
// Installs the application object (null restores the null client).
inline void SetClient(IClient* client)
{
    client_detail::InstalledClient() = client;
}

// Ends the online session, closes menus and popups and requests quitting; the platform
// wrapper calls it when the platform client fails or shuts down.
void QuitApplication();
