// The game's engine window: class registration, opening and closing, the message pump
// and window procedure, full-screen suspend and resume, the move-ignore lists and the
// keyboard hook that swallows the system keys in a full-screen game.
#include "app/engine/Win32Window.h"

#include <cstring>
#include <unistd.h>

namespace Gap
{
namespace Display
{
namespace
{
// Runs one system window through a window backend and turns its messages into input, position,
// size and full-screen state. open creates the window and ties a visual context to it, and close
// lets go of the context before the window. processMessages drives the rest: it publishes the
// window and its receiver in the shared class state, drains the queue through windowProc and
// handleMessage, then reports a pending full-screen switch. The static window procedure and
// keyboard hook find their window only through that shared state, so outside a pump they act on no
// window.
constexpr int32_t kSwapChainTries = 3;
constexpr useconds_t kSwapChainRetryMicroseconds = 100000;

// State common to all engine windows. m_pumped and m_receiver are borrowed pointers that
// processMessages sets for the length of one pump and then puts back.
struct SWindowClass
{
    bool m_registered = false;
    os::CursorHandle m_cursor = 0;
    int32_t m_desktopWidth = 0;
    int32_t m_desktopHeight = 0;
    igWin32Window* m_pumped = nullptr;
    igEventReceiver* m_receiver = nullptr;
    bool m_applicationActive = true;
    bool m_devicesChanged = false;
    int32_t m_defaultProcCount = 0;
    uint32_t m_lastDefaultProcMessage = 0;
};

// The function-local static is built on first use, so a window made during static initialisation
// still finds it ready.
SWindowClass& Class()
{
    static SWindowClass s_class;
    return s_class;
}

int64_t DefaultWindowProc(uint32_t message)
{
    ++Class().m_defaultProcCount;
    Class().m_lastDefaultProcMessage = message;
    return 0;
}

// Tries a swap-chain full-screen switch a few times, then gives up silently.
void SwitchSwapChain(igVisualContext* context, bool on)
{
    if (context->getSwapChainFullScreen() == on) return;
    for (int32_t attempt = 0; attempt < kSwapChainTries; ++attempt)
    {
        // The pause comes before the second and third tries only, so a switch that fails
        // throughout holds the calling thread for about 2 x 100000 microseconds, or 0.2 seconds.
        if (attempt > 0) usleep(kSwapChainRetryMicroseconds);
        if (context->setSwapChainFullScreen(on)) return;
    }
}
} // namespace

bool igWin32Window::registerClass()
{
    SWindowClass& c = Class();
    if (c.m_registered) return true;
    // A refusal by the backend leaves m_registered false, so the next open tries the registration
    // again.
    if (!igGetWindowBackend()->registerClass(kClassName)) return false;
    c.m_registered = true;
    c.m_cursor = os::LoadCursorFromFile(kClassCursorFile);
    int32_t frequency = 0;
    // The desktop size is read here once and getDesktopSize repeats it from then on. When the mode
    // cannot be read, 1920 x 1080 is assumed so that callers never get zeros from a failed query.
    if (!os::GetDesktopMode(c.m_desktopWidth, c.m_desktopHeight, frequency))
    {
        c.m_desktopWidth = 1920;
        c.m_desktopHeight = 1080;
    }
    return true;
}

void igWin32Window::unregisterClass()
{
    if (!Class().m_registered) return;
    igGetWindowBackend()->unregisterClass(kClassName);
    Class().m_registered = false;
}

igWin32Window::igWin32Window()
{
    _inputContext = Core::instantiateFromPool<igInputContext>(nullptr);
    _localMouse = Core::instantiateFromPool<igWin32MouseInputDevice>(nullptr);
    if (_localMouse) _localMouse->initialize();
    // The input objects may be null after instantiation; later code tests each pointer before
    // using it.
    if (_inputContext)
    {
        _inputContext->setMouse(_localMouse.get());
        _inputContext->setKeyboard(Core::instantiateFromPool<igKeyboardInputDevice>(nullptr));
    }
}

igWin32Window::~igWin32Window()
{
    close();
}

void igWin32Window::detectInputDevices()
{
    // One probe sets both the connected and the enabled flag, so a fresh detection overrides what
    // setDeviceEnabled chose earlier.
    _mouseConnected = _mouseEnabled = os::IsPointerDeviceAttached();
    _keyboardConnected = _keyboardEnabled = os::IsKeyboardAttached();
}

bool igWin32Window::openDefault()
{
    return open("Engine Window", _fullScreen ? _fullscreenWidth : _windowWidth,
                _fullScreen ? _fullscreenHeight : _windowHeight);
}

bool igWin32Window::openTitled(const char* title)
{
    int32_t width = 0, height = 0;
    getSize(width, height);
    return open(title, width, height);
}

// Serves a first open and a repeated one. With a window already present it stores the size,
// resizes the render target, sets the title, then attaches and shows the window again; the
// position and the outer frame stay as they are.
bool igWin32Window::open(const char* title, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return false;
    igWindowBackend* backend = igGetWindowBackend();
    if (_fullScreen && !m_hookInstalled) m_hookInstalled = os::InstallKeyboardHook(keyboardHook);
    if (_fullScreen)
    {
        _fullscreenWidth = width;
        _fullscreenHeight = height;
    }
    else
    {
        _windowWidth = width;
        _windowHeight = height;
    }
    if (_visualContext)
    {
        // A context set earlier may have gained its render destination since then. Asking again
        // here avoids creating another one further down.
        if (_renderDestination < 0) _renderDestination = _visualContext->getRenderDestination();
        if (_renderDestination >= 0) _visualContext->resizeTarget(_renderDestination, width, height);
    }
    setTitle(title);
    if (!_hWindow)
    {
        if (!registerClass()) return false;
        if (_fullScreen) _windowOriginX = _windowOriginY = 0;
        os::SRect rect{0, 0, width, height};
        // Turns the wanted client size into the outer size for the current style. The left and top
        // edges can become negative, hence the subtractions below: if a 640 wide client got 8
        // pixels of border on each side, the edges would be -8 and 648 and the outer width 656.
        backend->adjustRect(rect, currentStyle());
        _hWindow =
            backend->createWindow(kClassName, m_title, _windowOriginX, _windowOriginY,
                                  rect.m_right - rect.m_left, rect.m_bottom - rect.m_top, currentStyle());
        if (!_hWindow) return false;
        m_ownerThread = std::this_thread::get_id();
        if (_localMouse) _localMouse->setWindowHandle(_hWindow);
    }
    if (!backend->hasDeviceContext(_hWindow)) return false;
    if (_renderDestination < 0)
    {
        if (!_visualContext)
        {
            igSmartPointer<igVisualContext> context = igCreateVisualContext(nullptr);
            if (!context || !context->create(igVisualContextCreateInfo{})) return false;
            _visualContext = context;
        }
        _renderDestination = _visualContext->createRenderDestination(width, height, _fullScreen, 60);
    }
    // When attaching fails, the context, the render destination and the window are all dropped
    // together, so a later open starts again from nothing.
    if (!_visualContext->attachWindow(_hWindow))
    {
        _visualContext = nullptr;
        _renderDestination = -1;
        backend->destroyWindow(_hWindow);
        _hWindow = 0;
        return false;
    }
    backend->showWindow(_hWindow, kShowNormal);
    return true;
}

// The order matters. Full screen is left while the context still exists, because suspendFullScreen
// does nothing without one, and the render destination is invalidated and the context dropped
// before the window goes. The cleared hook flag and handle let the destructor call this again
// after an explicit close.
void igWin32Window::close()
{
    if (m_hookInstalled)
    {
        os::RemoveKeyboardHook();
        m_hookInstalled = false;
    }
    if (_fullScreen) suspendFullScreen();
    if (_hWindow)
    {
        if (_visualContext) _visualContext->invalidateRenderDestination();
        _renderDestination = -1;
        _visualContext = nullptr;
        igGetWindowBackend()->destroyWindow(_hWindow);
        _hWindow = 0;
        if (_localMouse) _localMouse->setWindowHandle(0);
    }
}

// The title must not point into m_title, as the result of getTitle does, because the buffer is
// emptied before the copy. A null title leaves it empty.
void igWin32Window::setTitle(const char* title)
{
    m_title[0] = 0;
    if (title)
    {
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand and a long title is cut to 127 characters.
        strncpy(m_title, title, sizeof(m_title) - 1);
        m_title[sizeof(m_title) - 1] = 0;
    }
    if (_hWindow) igGetWindowBackend()->setTitle(_hWindow, m_title);
}

bool igWin32Window::hasSystemWindow() const
{
    return _hWindow && igGetWindowBackend()->isWindow(_hWindow);
}

void igWin32Window::getPosition(int32_t& x, int32_t& y) const
{
    os::SRect rect;
    x = y = 0;
    if (_hWindow && igGetWindowBackend()->getWindowRect(_hWindow, rect))
    {
        x = rect.m_left;
        y = rect.m_top;
    }
}

void igWin32Window::getSize(int32_t& width, int32_t& height) const
{
    width = _fullScreen ? _fullscreenWidth : _windowWidth;
    height = _fullScreen ? _fullscreenHeight : _windowHeight;
}

void igWin32Window::getDesktopSize(int32_t& width, int32_t& height) const
{
    width = Class().m_desktopWidth;
    height = Class().m_desktopHeight;
}

void igWin32Window::setPosition(int32_t x, int32_t y, bool quiet)
{
    int32_t currentX = _windowOriginX, currentY = _windowOriginY;
    if (_hWindow) getPosition(currentX, currentY);
    // Leaving early for an unchanged position also keeps an ignore entry from being recorded for a
    // move that will not happen.
    if (currentX == x && currentY == y) return;
    if (!quiet)
    {
        // The move comes back as a move message that is not the user's doing.
        if (m_ignoreCount > kIgnoreLimit) m_ignoreCount = 0;
        // The reset above bounds this index. At a count of 10 the entry goes to index 10 and the
        // count becomes 11; the next call finds 11 above kIgnoreLimit, forgets the old entries and
        // starts at index 0, so the 16 slots are never overrun.
        _ignoreMessages[m_ignoreCount] = int32_t(kMsgMove);
        _ignoreXParam[m_ignoreCount] = x;
        _ignoreYParam[m_ignoreCount] = y;
        ++m_ignoreCount;
    }
    _windowOriginX = x;
    _windowOriginY = y;
    if (_hWindow)
    {
        igWindowBackend* backend = igGetWindowBackend();
        int32_t width = 0, height = 0;
        getSize(width, height);
        os::SRect rect{0, 0, width, height};
        backend->adjustRect(rect, currentStyle());
        backend->moveWindow(_hWindow, x, y, rect.m_right - rect.m_left, rect.m_bottom - rect.m_top);
        backend->postMessage(_hWindow, igMessage{kMsgMove, 0, igMakePointParam(x, y)});
        backend->showWindow(_hWindow, kShowNormal);
    }
    if (_cursorClipped) clipToClient();
}

void igWin32Window::setSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    if (_fullScreen)
    {
        // The mode is already full screen here, so this stores the new size without flagging a
        // switch.
        setFullScreen(true, width, height, _fullscreenBpp);
        return;
    }
    _windowWidth = width;
    _windowHeight = height;
    if (_hWindow)
    {
        igWindowBackend* backend = igGetWindowBackend();
        os::SRect rect{0, 0, width, height};
        backend->adjustRect(rect, currentStyle());
        int32_t x = 0, y = 0;
        getPosition(x, y);
        backend->moveWindow(_hWindow, x, y, rect.m_right - rect.m_left, rect.m_bottom - rect.m_top);
        if (_visualContext && _renderDestination >= 0 && _resizeContext)
        {
            _visualContext->resizeTarget(_renderDestination, width, height);
            _visualContext->setViewport(0, 0, width, height, 0.0f, 1.0f);
        }
    }
    if (_cursorClipped) clipToClient();
}

// Records the wanted mode and leaves the system window alone; the next processMessages tells the
// receiver if the mode flipped. Sizes or a depth of zero or less keep the stored values:
// setFullScreenDefault passes -1 for all three, so a new window switches to 640 x 480 at 16 bits.
bool igWin32Window::setFullScreen(bool on, int32_t width, int32_t height, int32_t bitDepth)
{
    if (on != _fullScreen) _fullScreenSwitch = true;
    _fullScreen = on;
    if (on && width > 0 && height > 0)
    {
        _fullscreenWidth = width;
        _fullscreenHeight = height;
    }
    if (on && bitDepth > 0) _fullscreenBpp = bitDepth;
    _dontUpdateSize = true;
    return true;
}

void igWin32Window::getFullScreenMode(bool& on, int32_t& width, int32_t& height, int32_t& bitDepth) const
{
    on = _fullScreen;
    width = on ? _fullscreenWidth : -1;
    height = on ? _fullscreenHeight : -1;
    bitDepth = on ? _fullscreenBpp : -1;
}

// The context's creation info decides the full-screen state, with no switch flagged for the
// receiver. Passing null keeps the current state and sets the destination to -1, which makes the
// next open create both a context and a destination.
void igWin32Window::setVisualContext(igVisualContext* context)
{
    _visualContext = context;
    _renderDestination = context ? context->getRenderDestination() : -1;
    if (context) _fullScreen = context->getCreateInfo().m_fullScreen;
}

// Returns 0 on success and 1 for an unknown device, so the result must not be read as a boolean
// success.
int32_t igWin32Window::setDeviceEnabled(int32_t device, bool on)
{
    if (device == kDeviceMouse)
        _mouseEnabled = on;
    else if (device == kDeviceKeyboard)
        _keyboardEnabled = on;
    else
        return 1;
    return 0;
}

bool igWin32Window::isDeviceEnabled(int32_t device) const
{
    return device == kDeviceMouse ? _mouseEnabled : device == kDeviceKeyboard ? _keyboardEnabled : false;
}

bool igWin32Window::isDeviceConnected(int32_t device) const
{
    return device == kDeviceKeyboard ? _keyboardConnected : _mouseConnected;
}

void igWin32Window::clipToClient()
{
    igWindowBackend* backend = igGetWindowBackend();
    os::SRect client;
    int32_t x = 0, y = 0;
    if (!_hWindow || !backend->getClientRect(_hWindow, client) || !backend->getClientOrigin(_hWindow, x, y))
        return;
    // The client rectangle is relative to the window while the cursor clip is in screen
    // coordinates. An 800 x 600 client whose origin lies at (100, 50) gives a clip from (100, 50)
    // to (900, 650).
    os::SRect screen{x, y, x + client.m_right, y + client.m_bottom};
    os::ClipCursor(&screen);
}

void igWin32Window::setCursorClipped(bool on)
{
    _cursorClipped = on;
    if (on)
        clipToClient();
    else
        os::ClipCursor(nullptr);
}

// Gives the display back in the order mode, swap chain, window. _fullScreen stays true, which is
// how resumeFullScreen later knows that there is something to restore.
void igWin32Window::suspendFullScreen()
{
    if (!_fullScreen || !_visualContext) return;
    _visualContext->releaseDisplayMode();
    SwitchSwapChain(_visualContext.get(), false);
    if (_hWindow) igGetWindowBackend()->showWindow(_hWindow, kShowMinimized);
}

void igWin32Window::resumeFullScreen()
{
    if (!_fullScreen || !_visualContext) return;
    _visualContext->acquireDisplayMode();
    // The window is shown again before the swap chain is asked for full screen, the reverse of the
    // order used when suspending.
    if (_hWindow) igGetWindowBackend()->showWindow(_hWindow, kShowNormal);
    SwitchSwapChain(_visualContext.get(), true);
    if (_cursorClipped) clipToClient();
}

double igWin32Window::processMessages(igEventReceiver* receiver)
{
    // Another thread's keep-alive frame (the loading screen's) leaves the messages to the
    // window's own thread, which pumps them at its next frame.
    if (_hWindow && std::this_thread::get_id() != m_ownerThread) return 0.0;
    int64_t start = Core::igTimer::now();
    SWindowClass& c = Class();
    // A receiver may pump again from inside a callback. Saving the outer window and receiver, and
    // restoring them at the end, lets the outer loop carry on with its own pair.
    igWin32Window* previous = c.m_pumped;
    igEventReceiver* previousReceiver = c.m_receiver;
    c.m_pumped = this;
    c.m_receiver = receiver;
    igMessage message;
    bool quit = false;
    // The handle is tested on each round because a handled message can close the window and set it
    // to 0.
    while (_hWindow && igGetWindowBackend()->takeMessage(_hWindow, message))
    {
        if (message.m_message == kMsgQuit)
        {
            _quitRequested = true;
            close();
            quit = true;
            break;
        }
        windowProc(_hWindow, message.m_message, message.m_wParam, message.m_lParam);
    }
    // getSize already follows the new mode, so the receiver gets the full-screen size after
    // switching on and the windowed size after switching off. The flag is cleared after the
    // callback, so a mode change made inside it is not reported separately.
    if (!quit && _fullScreenSwitch)
    {
        int32_t width = 0, height = 0;
        getSize(width, height);
        if (receiver) receiver->onFullScreenSwitch(this, width, height);
        _fullScreenSwitch = false;
    }
    c.m_pumped = previous;
    c.m_receiver = previousReceiver;
    // The factor 1e-9 scales the timer difference: 2500000 ticks give 0.0025.
    return double(Core::igTimer::now() - start) * 1e-9;
}

int64_t igWin32Window::windowProc(igWindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
{
    igWin32Window* window = Class().m_pumped;
    // Messages for another window, or arriving outside a pump, get the default answer and never
    // reach the filter or the input devices.
    if (!window || window->_hWindow != handle) return DefaultWindowProc(message);
    if (window->_windowProc)
    {
        bool passOn = false;
        int64_t result = window->_windowProc(window, message, wParam, lParam, passOn);
        if (!passOn) return result;
    }
    return window->handleMessage(message, wParam, lParam);
}

int64_t igWin32Window::handleMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    SWindowClass& c = Class();
    bool keyboardTook = false;
    if (_inputContext)
    {
        // Both devices see each message before the switch below. Only the keyboard's answer is
        // kept, and it matters only for the key-up cases.
        if (igWin32MouseInputDevice* mouse = _localMouse.get()) mouse->handleMessage(message, wParam, lParam);
        if (igKeyboardInputDevice* keyboard = _inputContext->getKeyboard())
            keyboardTook = keyboard->handleMessage(message, wParam, lParam);
    }
    switch (message)
    {
    case kMsgClose:
    case kMsgDestroy:
        // With a receiver present, closing is its decision and the window stays until it acts.
        if (c.m_receiver)
            c.m_receiver->onCloseRequest(this);
        else
            close();
        return 0;
    case kMsgMove:
    {
        int32_t x = igPointParamX(lParam), y = igPointParamY(lParam);
        if (!_fullScreen && !_dontUpdateSize)
        {
            _windowOriginX = x;
            _windowOriginY = y;
        }
        int32_t entry = -1;
        // Entries match by message kind alone, oldest first. With two moves recorded, the first
        // move message removes entry 0, shifts the other down and leaves a count of 1; onMove is
        // not called for it.
        for (int32_t i = 0; i < m_ignoreCount && entry < 0; ++i)
            if (_ignoreMessages[i] == int32_t(kMsgMove)) entry = i;
        if (entry >= 0)
        {
            for (int32_t i = entry + 1; i < m_ignoreCount; ++i)
            {
                _ignoreMessages[i - 1] = _ignoreMessages[i];
                _ignoreXParam[i - 1] = _ignoreXParam[i];
                _ignoreYParam[i - 1] = _ignoreYParam[i];
            }
            --m_ignoreCount;
        }
        else if (c.m_receiver)
            c.m_receiver->onMove(this, x, y);
        return DefaultWindowProc(message);
    }
    case kMsgSize:
        if (wParam == kSizeMinimized)
        {
            // The cursor is freed first, since a clip left on a minimised window would trap the
            // pointer in an area the user no longer sees.
            os::ClipCursor(nullptr);
            suspendFullScreen();
        }
        else if (wParam == kSizeRestored)
        {
            resumeFullScreen();
            // A zero width or height is not recorded, so takeSizeChange hands out only sizes that
            // are positive in both directions.
            if (igPointParamX(lParam) > 0 && igPointParamY(lParam) > 0)
            {
                m_sizeChanged = true;
                m_sizedWidth = igPointParamX(lParam);
                m_sizedHeight = igPointParamY(lParam);
            }
        }
        return DefaultWindowProc(message);
    case kMsgActivateApp:
        if (wParam)
        {
            resumeFullScreen();
            c.m_applicationActive = true;
        }
        else
        {
            suspendFullScreen();
            c.m_applicationActive = false;
        }
        return DefaultWindowProc(message);
    case kMsgSetCursor:
        // An answer of 0 from applyCursor means that the mouse device has dealt with the cursor,
        // and returning 1 ends the handling. Otherwise the class cursor is used, or the arrow if
        // that failed to load.
        if (_localMouse && _localMouse->applyCursor() == 0) return 1;
        os::SetCursor(c.m_cursor ? c.m_cursor : os::kArrowCursor);
        return DefaultWindowProc(message);
    case kMsgKeyUp:
    case kMsgSysKeyUp:
        return keyboardTook ? 0 : DefaultWindowProc(message);
    case kMsgSysCommand:
        // The low four bits of a system command are reserved by Windows and must be masked off
        // before comparing. Returning 0 without the default handling keeps the screen saver and
        // monitor power-down away during play.
        if ((wParam & 0xFFF0) == kSysCommandScreenSave || (wParam & 0xFFF0) == kSysCommandMonitorPower)
            return 0;
        return DefaultWindowProc(message);
    case kMsgMenuChar:
        return kMenuCharClose;
    case kMsgDeviceChange:
        if (wParam == kDeviceNodesChanged) c.m_devicesChanged = true;
        return DefaultWindowProc(message);
    default:
        return DefaultWindowProc(message);
    }
}

bool igWin32Window::keyboardHook(int32_t virtualKey, bool)
{
    igWin32Window* window = Class().m_pumped;
    // True swallows the key. Only the two Windows keys qualify, and only while a full-screen
    // window is being pumped in the active application, so they keep working after the user
    // switches away.
    return window && window->_fullScreen && Class().m_applicationActive &&
           (virtualKey == kKeyLeftWindows || virtualKey == kKeyRightWindows);
}

bool igWin32Window::isApplicationActive()
{
    return Class().m_applicationActive;
}

bool igWin32Window::takeDevicesChanged()
{
    bool changed = Class().m_devicesChanged;
    Class().m_devicesChanged = false;
    return changed;
}

int32_t igWin32Window::getDefaultProcCount()
{
    return Class().m_defaultProcCount;
}
uint32_t igWin32Window::getLastDefaultProcMessage()
{
    return Class().m_lastDefaultProcMessage;
}
} // namespace Display
} // namespace Gap
