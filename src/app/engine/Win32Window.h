// The game's engine window: its own class name and cursor, a window procedure that
// feeds the mouse and keyboard and keeps a full-screen game well-behaved when the user
// switches away, and a keyboard hook that keeps the system keys inside the game.
#pragma once
#include <cstdint>
#include <thread>

#include "app/engine/InputContext.h"
#include "app/engine/MouseInputDevice.h"
#include "gap/Window.h"

namespace Gap
{
namespace Display
{
class igWin32Window;

// An optional filter in front of the window procedure: it answers the message unless
// it sets passOn.
using igWindowProcFilter = int64_t (*)(igWin32Window* window, uint32_t message, uint64_t wParam,
                                       int64_t lParam, bool& passOn);

class igWin32Window : public igWindow
{
  public:
    static constexpr const char* kClassName = "igWin32WindowClassQZT1";
    static constexpr const char* kClassCursorFile = "./cursors/cursor_normal.cur";
    static constexpr int32_t kMaxIgnoreEntries = 16;
    static constexpr int32_t kIgnoreLimit = 10;
    enum Device : int32_t
    {
        kDeviceMouse = 0,
        kDeviceKeyboard = 1,
    };

    // Registers the window class (once) and reads the desktop size.
    static bool registerClass();
    static void unregisterClass();

    igWin32Window();
    ~igWin32Window() override;

    void detectInputDevices();

    double processMessages(igEventReceiver* receiver) override;
    bool openDefault();
    bool open(const char* title, int32_t width, int32_t height) override;
    bool openTitled(const char* title);
    void close() override;
    void setTitle(const char* title);
    // Null when the title is empty.
    const char* getTitle() const { return m_title[0] ? m_title : nullptr; }
    void setPosition(int32_t x, int32_t y, bool quiet) override;
    void getPosition(int32_t& x, int32_t& y) const override;
    void setSize(int32_t width, int32_t height) override;
    void getSize(int32_t& width, int32_t& height) const override;
    void getDesktopSize(int32_t& width, int32_t& height) const override;
    bool setFullScreen(bool on, int32_t width, int32_t height, int32_t bitDepth) override;
    bool setFullScreenDefault(bool on) { return setFullScreen(on, -1, -1, -1); }
    void getFullScreenMode(bool& on, int32_t& width, int32_t& height, int32_t& bitDepth) const;
    bool isFullScreen() const override { return _fullScreen; }
    igVisualContext* getVisualContext() const override { return _visualContext.get(); }
    void setVisualContext(igVisualContext* context) override;
    int32_t setDeviceEnabled(int32_t device, bool on);
    bool isDeviceEnabled(int32_t device) const;
    bool isDeviceConnected(int32_t device) const;
    void setCursorClipped(bool on) override;
    bool isCursorClipped() const { return _cursorClipped; }
    bool hasSystemWindow() const override;

    void setWindowProcFilter(igWindowProcFilter filter) { _windowProc = filter; }
    igInputContext* getInputContext() const { return _inputContext.get(); }
    igWin32MouseInputDevice* getMouse() const { return _localMouse.get(); }
    igWindowHandle getHandle() const { return _hWindow; }
    // The client size of the last size message since the last call; false when none came.
    bool takeSizeChange(int32_t& width, int32_t& height)
    {
        if (!m_sizeChanged) return false;
        m_sizeChanged = false;
        width = m_sizedWidth;
        height = m_sizedHeight;
        return true;
    }
    bool hasPendingFullScreenSwitch() const { return _fullScreenSwitch; }
    int32_t getIgnoreEntryCount() const { return m_ignoreCount; }

    // The window procedure; acts only while a window's messages are pumped.
    static int64_t windowProc(igWindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam);
    static bool keyboardHook(int32_t virtualKey, bool down);
    static bool isApplicationActive();
    // Set when the device tree changed; reading clears it.
    static bool takeDevicesChanged();
    // The messages the default window procedure received (tests).
    static int32_t getDefaultProcCount();
    static uint32_t getLastDefaultProcMessage();

  private:
    int64_t handleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    void suspendFullScreen();
    void resumeFullScreen();
    void clipToClient();
    uint32_t currentStyle() const { return _fullScreen ? kStylePopup : kStyleFramed; }

    igSmartPointer<igVisualContext> _visualContext;
    int32_t _renderDestination = -1;
    int32_t _fullscreenWidth = 640;
    int32_t _fullscreenHeight = 480;
    int32_t _fullscreenBpp = 16;
    int32_t _windowWidth = 640;
    int32_t _windowHeight = 448;
    [[maybe_unused]] int32_t _windowBpp = 16;
    int32_t _windowOriginX = 200;
    int32_t _windowOriginY = 200;
    bool _keyboardConnected = false;
    bool _mouseConnected = false;
    bool _keyboardEnabled = false;
    bool _mouseEnabled = false;
    igSmartPointer<igInputContext> _inputContext;
    bool _dontUpdateSize = false;
    bool _resizeContext = true;
    bool _fullScreen = false;
    bool _quitRequested = false;
    bool _fullScreenSwitch = false;
    igWindowHandle _hWindow = 0;
    igSmartPointer<igWin32MouseInputDevice> _localMouse;
    igWindowProcFilter _windowProc = nullptr;
    bool _cursorClipped = false;
    [[maybe_unused]] int32_t _captureCount = 0;
    int32_t _ignoreMessages[kMaxIgnoreEntries] = {};
    int32_t _ignoreXParam[kMaxIgnoreEntries] = {};
    int32_t _ignoreYParam[kMaxIgnoreEntries] = {};
    int32_t m_ignoreCount = 0;
    bool m_sizeChanged = false;
    int32_t m_sizedWidth = 0, m_sizedHeight = 0;
    bool m_hookInstalled = false;
    char m_title[128] = {};
    // The thread that made the system window: the only one that pumps its messages.
    std::thread::id m_ownerThread;
};
} // namespace Display
} // namespace Gap
