// The SDL2 screen backend under a virtual display: the game's window opens a real window
// of its size, and SDL's key, mouse, wheel, focus and close events reach the keyboard's
// key states, the mouse's signals and the window procedure as the null backend's do.
#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/Win32Window.h"
#include "game/options/GraphicsOptions.h"
#include "gap/GlVisualContext.h"
#include "os/RunOptions.h"
#include "platform_sdl/VirtualPad.h"
#include "support/ScratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

using namespace Gap::Display;
using Gap::igSmartPointer;

namespace
{
// Each test gets its own 640 x 448 window. The Push helpers only put events in SDL's queue;
// nothing reaches the window, its keyboard or its mouse until Pump runs the window's messages, so
// a test pushes, pumps and then checks.
class SdlWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(igSelectWindowBackend("sdl"));
        // Selecting "sdl" succeeds even when the backend falls back to null, so the name has to be
        // checked as well; otherwise the tests would run against the null backend.
        ASSERT_STREQ(igGetWindowBackend()->getName(), "sdl") << "no display: run the test under xvfb-run";
        m_window = Gap::Core::instantiateFromPool<igWin32Window>(nullptr);
        ASSERT_TRUE(m_window->open("SDL test", 640, 448));
        m_native = static_cast<SDL_Window*>(igGetSdlNativeWindow(m_window->getHandle()));
        ASSERT_NE(m_native, nullptr);
        // Handles what the opening itself queued, so that a test's own events come after it.
        Pump();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp stopped early, so the window may be null. The
        // window is closed while the backend that opened it is still selected.
        if (m_window) m_window->close();
        igSelectWindowBackend("null");
    }
    void Pump() { m_window->processMessages(nullptr); }
    void PushKey(SDL_Keycode key, bool down)
    {
        // The scancode stays zero, so the key can be known only by its keycode. The window ID ties
        // the event to this test's window.
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(m_native);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(m_native);
        event.window.event = uint8_t(id);
        SDL_PushEvent(&event);
    }
    igSmartPointer<igWin32Window> m_window;
    SDL_Window* m_native = nullptr;
};

TEST_F(SdlWindow, OpensARealWindowOfTheGamesSize)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(m_native, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 448);
    EXPECT_TRUE(SDL_GetWindowFlags(m_native) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(SDL_GetWindowFlags(m_native) & SDL_WINDOW_OPENGL);
    // The backend's own client rectangle has to agree with the size SDL reports above.
    os::SRect client;
    ASSERT_TRUE(igGetWindowBackend()->getClientRect(m_window->getHandle(), client));
    EXPECT_EQ(client.m_right, 640);
    EXPECT_EQ(client.m_bottom, 448);
    EXPECT_TRUE(m_window->hasSystemWindow());
}

TEST_F(SdlWindow, KeysReachTheKeyboardAsVirtualKeys)
{
    igKeyboardInputDevice* keyboard = m_window->getInputContext()->getKeyboard();
    ASSERT_NE(keyboard, nullptr);
    const struct
    {
        SDL_Keycode m_key;
        // The expected codes are Windows virtual keys, which differ from SDL's keycodes: SDLK_a is
        // 97, the small letter, while the keyboard is asked for 'A', 65. The left shift is
        // expected as the general shift code 0x10.
        int32_t m_virtual;
    } cases[] = {{SDLK_a, 'A'}, {SDLK_7, '7'}, {SDLK_SPACE, 0x20}, {SDLK_ESCAPE, 0x1B},
                 {SDLK_LEFT, 0x25}, {SDLK_LSHIFT, 0x10}, {SDLK_F3, 0x72}};
    for (const auto& c : cases)
    {
        PushKey(c.m_key, true);
        Pump();
        EXPECT_TRUE(keyboard->isKeyDown(c.m_virtual)) << SDL_GetKeyName(c.m_key);
        // Each key is let go and pumped before the next is pressed, so a key that stuck would show
        // at its own case.
        PushKey(c.m_key, false);
        Pump();
        EXPECT_FALSE(keyboard->isKeyDown(c.m_virtual)) << SDL_GetKeyName(c.m_key);
    }
}

TEST_F(SdlWindow, MouseMovesButtonsAndTheWheelBecomeTheMousesSignals)
{
    igWin32MouseInputDevice* mouse = m_window->getMouse();
    ASSERT_NE(mouse, nullptr);
    // The focus message goes straight to the mouse, so the signals below do not depend on the
    // display having given the window the focus.
    mouse->handleMessage(kMsgSetFocus, 0, 0);
    const uint32_t id = SDL_GetWindowID(m_native);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.x = 100;
    event.motion.y = 50;
    SDL_PushEvent(&event);
    // SDL_Event is a union, so it is cleared between kinds; otherwise the fields of the motion
    // event would be read as fields of the button event.
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 101;
    event.button.y = 51;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = id;
    event.wheel.y = 2;
    SDL_PushEvent(&event);
    Pump();
    // Pump brings the events to the mouse and update follows it; the signals are read only after
    // both.
    mouse->update();
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalLeftButton), 1.0f);
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalWheelForward), 2.0f);
    // The position is that of the button press, 101 and 51, not the earlier motion's 100 and 50: a
    // click carries its own place and the latest one holds. The wheel's two steps arrive as 2.0 in
    // one update.
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalMouseX), 101.0f);
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalMouseY), 51.0f);

    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&event);
    Pump();
    mouse->update();
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalLeftButton), 0.0f);
}

// A road's keys and mouse, given to the backend, come back through SDL's queue as a
// player's do: each virtual key as itself, the mouse where the script put it.
TEST_F(SdlWindow, AScriptsKeysAndMouseArriveAsTheSystemsEvents)
{
    // The push calls go the opposite way to the other tests: virtual keys are turned into SDL
    // events by the backend, and back into virtual keys when pumped, so a key passes only if both
    // directions agree.
    igWindowBackend* backend = igGetWindowBackend();
    igKeyboardInputDevice* keyboard = m_window->getInputContext()->getKeyboard();
    igWin32MouseInputDevice* mouse = m_window->getMouse();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    for (const int32_t key : {int32_t('K'), int32_t('2'), 0x0D, 0x26, 0x28, 0x12, 0x74, 0x65})
    {
        ASSERT_TRUE(backend->pushKey(key, true)) << key;
        Pump();
        EXPECT_TRUE(keyboard->isKeyDown(key)) << key;
        ASSERT_TRUE(backend->pushKey(key, false)) << key;
        Pump();
        EXPECT_FALSE(keyboard->isKeyDown(key)) << key;
    }
    // A code that cannot be turned into an SDL key is refused with false instead of being dropped
    // silently.
    EXPECT_FALSE(backend->pushKey(0x07, true)) << "a virtual key no SDL key gives";

    mouse->handleMessage(kMsgSetFocus, 0, 0);
    ASSERT_TRUE(backend->pushMouseMove(120, 80));
    ASSERT_TRUE(backend->pushMouseButton(2, true));
    // The sign picks the signal and the signal holds the size: -1 is read below as 1.0 on the
    // backward wheel, not as a negative forward value.
    ASSERT_TRUE(backend->pushMouseWheel(-1));
    Pump();
    mouse->update();
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalMouseX), 120.0f);
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalMouseY), 80.0f);
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalRightButton), 1.0f);
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalWheelBack), 1.0f);
    ASSERT_TRUE(backend->pushMouseButton(2, false));
    // Button 2 is the right one, as the signals show; a number the backend does not take, such as
    // 3, is refused.
    EXPECT_FALSE(backend->pushMouseButton(3, true));
    Pump();
    mouse->update();
    EXPECT_EQ(mouse->getSignal(igWin32MouseInputDevice::kSignalRightButton), 0.0f);
}

TEST_F(SdlWindow, FocusChangesAndTheCloseButtonReachTheWindowProcedure)
{
    // The active state is static, shared by the whole process. Losing the focus first makes the
    // later true a real change and not a value left from before.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_FALSE(igWin32Window::isApplicationActive());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_TRUE(igWin32Window::isApplicationActive());

    // With no receiver, a close request closes the window.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // The system window goes during this pump, so TearDown's close then meets a window that is
    // already closed.
    Pump();
    EXPECT_FALSE(m_window->hasSystemWindow());
}

TEST_F(SdlWindow, TheCursorKindSwitchesAsTheGameAsks)
{
    // The game registers its three kinds from the data folder's cursor files at start.
    const char* data = os::GetRunOptions().m_pszData;
    // The run options belong to the whole process, so the old data folder is kept and put back
    // once the cursor files are loaded.
    os::GetRunOptions().m_pszData = QZT_DATA_DIR;
    igWin32MouseInputDevice* mouse = m_window->getMouse();
    ASSERT_NE(mouse, nullptr);
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind)
        EXPECT_TRUE(mouse->loadCursor(GetCursorName(kind), GetCursorFile(kind), true));
    os::GetRunOptions().m_pszData = data;
    os::CursorHandle handles[kCursorKindCount] = {};
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind)
    {
        handles[kind] = mouse->findCursor(GetCursorName(kind));
        // Handles of loaded cursor files lie above kArrowCursor; one at or below it means the kind
        // has no cursor of its own.
        EXPECT_GT(handles[kind], os::kArrowCursor) << "kind " << kind << " has no cursor file";
    }

    // The mouse comes into the window: from then on each kind asked shows its own colour cursor.
    mouse->handleMessage(kMsgSetFocus, 0, 0);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(m_native);
    event.motion.x = 20;
    event.motion.y = 20;
    SDL_PushEvent(&event);
    Pump();
    ASSERT_TRUE(mouse->isInClientArea());
    // Kind 2 comes twice, once after 1 and once after 0, so a switch back to a cursor already
    // shown before is covered too.
    for (int32_t kind : {1, 2, 0, 2})
    {
        mouse->setCursor(GetCursorName(kind));
        EXPECT_EQ(igGetSdlShownCursor(), handles[kind]) << kind;
        ASSERT_NE(igGetSdlCursor(handles[kind]), nullptr) << kind;
        // Both sides are compared: the handle the backend says it shows, and the cursor SDL really
        // has set.
        EXPECT_EQ(SDL_GetCursor(), igGetSdlCursor(handles[kind])) << kind;
    }
    // Different handles could still share one SDL cursor, which the checks in the loop would not
    // notice.
    EXPECT_NE(igGetSdlCursor(handles[1]), igGetSdlCursor(handles[2]));

    // No kind: the window's class cursor (the normal cursor's file) at the next set-cursor request.
    mouse->setCursor(GetCursorName(1));
    // Kind 1 was set just before, so there is a known cursor to move away from. Clearing the kind
    // is followed by a mouse motion, the same event as above, because the class cursor comes with
    // the next set-cursor request.
    mouse->setCursor(nullptr);
    SDL_PushEvent(&event);
    Pump();
    EXPECT_EQ(SDL_GetCursor(), igGetSdlCursor(igGetSdlShownCursor()));
    EXPECT_NE(igGetSdlShownCursor(), handles[1]);

    // Hidden and shown again as the game asks.
    os::ShowCursor(false);
    // SDL_QUERY reads the state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    os::ShowCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The game's display on the SDL backend, from a graphics settings file of the user's.
class SdlDisplay : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        ASSERT_TRUE(igSelectWindowBackend("sdl"));
        ASSERT_STREQ(igGetWindowBackend()->getName(), "sdl") << "no display: run the test under xvfb-run";
        // The graphics options are one object for the whole process; this copy lets TearDown undo
        // what Open reads into them.
        m_saved = GetGraphicsOptions();
        igGlVisualContext::setShaderFolder(QZT_SOURCE_DIR "/data/shaders/glsl");
        os::ResetRecord();
    }
    void TearDown() override
    {
        // The display goes down first, while the SDL backend and the options it was opened with
        // are still in place; only then are the shared settings put back.
        m_display.Shutdown();
        GetGraphicsOptions() = m_saved;
        igGlVisualContext::setShaderFolder("");
        igSelectWindowBackend("null");
    }
    // Writes the settings file and brings the display up from it.
    void Open(int32_t width, int32_t height, bool fullScreen)
    {
        ASSERT_TRUE(m_folder.Write("Settings/graphics_options.xml",
                                   "<?xml version=\"1.0\"?><GraphicsOptions Version=\"1\" Width=\"" +
                                       std::to_string(width) + "\" Height=\"" + std::to_string(height) +
                                       "\" Quality=\"1\" Fullscreen=\"" + (fullScreen ? "true" : "false") +
                                       "\" RefreshRate_Numerator=\"60\" RefreshRate_Denominator=\"1\" "
                                       "VSync=\"true\"/>"));
        CGraphicsOptions& options = GetGraphicsOptions();
        // Read takes the file from the folder given here and fills the shared options, and Init
        // then opens the window from them. The checks in between tell a settings file read wrongly
        // from a window opened wrongly.
        ASSERT_TRUE(options.SetInstallFolder(m_folder.Path().c_str()));
        options.Read();
        ASSERT_EQ(options.m_iWidth, width);
        ASSERT_EQ(options.m_iFullscreen, fullScreen ? 1 : 0);
        ASSERT_TRUE(m_display.Init());
        m_native = static_cast<SDL_Window*>(igGetSdlNativeWindow(m_display.GetWindow()->getHandle()));
        ASSERT_NE(m_native, nullptr);
    }
    // Unlike the helper of SdlWindow, this one also pumps, so the effect of the event can be
    // checked as soon as it returns.
    void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(m_native);
        event.window.event = uint8_t(id);
        SDL_PushEvent(&event);
        ASSERT_TRUE(m_display.PumpAndPresent());
    }
    // Declared before the display, so it is destroyed after it.
    CScratchFolder m_folder{"qzt-sdl-display"};
    CGraphicsOptions m_saved;
    CDisplay m_display;
    SDL_Window* m_native = nullptr;
};

TEST_F(SdlDisplay, TheSettingsFilesSizeIsTheWindows)
{
    // An ASSERT inside Open leaves only Open, so callers wrap it to stop the test as well.
    ASSERT_NO_FATAL_FAILURE(Open(800, 600, false));
    int width = 0, height = 0;
    SDL_GetWindowSize(m_native, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_FALSE(SDL_GetWindowFlags(m_native) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(m_display.GetWindow()->isFullScreen());
    EXPECT_EQ(m_display.GetWidth(), 800);
}

TEST_F(SdlDisplay, AFullScreenWindowGivesUpAndRetakesTheScreenWithTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 768, true));
    EXPECT_TRUE(SDL_GetWindowFlags(m_native) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(m_display.GetWindow()->isFullScreen());
    igVisualContext* context = m_display.GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    // Starts from a known state, active, full screen and with the cursor clipped, so that each
    // check after the loss shows a change.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(igWin32Window::isApplicationActive());
    ASSERT_TRUE(context->getSwapChainFullScreen());
    ASSERT_TRUE(os::IsCursorClipped());

    // A button held as the focus goes: the game's mouse lets every signal go.
    igWin32MouseInputDevice* mouse = m_display.GetWindow()->getMouse();
    ASSERT_NE(mouse, nullptr);
    SDL_Event event{};
    // No release is ever pushed for this button, so the 0.0 read after the focus goes can come
    // only from the loss of focus.
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(m_native);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 10;
    event.button.y = 10;
    SDL_PushEvent(&event);
    ASSERT_TRUE(m_display.PumpAndPresent());
    ASSERT_EQ(mouse->getMessageSignal(igWin32MouseInputDevice::kSignalLeftButton), 1.0f);

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(igWin32Window::isApplicationActive());
    EXPECT_FALSE(context->getSwapChainFullScreen()) << "full screen given up";
    EXPECT_EQ(igGetWindowBackend()->getShowState(m_display.GetWindow()->getHandle()), kShowMinimized);
    EXPECT_EQ(mouse->getMessageSignal(igWin32MouseInputDevice::kSignalLeftButton), 0.0f);
    EXPECT_FALSE(mouse->hasFocus());

    // Frees the cursor by hand, so that the clip checked below must have been set anew when the
    // focus came back.
    os::ClipCursor(nullptr);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(igWin32Window::isApplicationActive());
    EXPECT_TRUE(context->getSwapChainFullScreen()) << "full screen taken back";
    EXPECT_TRUE(os::IsCursorClipped()) << "the cursor clipped again";
    EXPECT_TRUE(mouse->hasFocus());
}

// A keep-alive frame on another thread (the loading screen's) pumps nothing there: the
// window's messages wait for its own thread.
TEST_F(SdlDisplay, AKeepAliveFrameOnAnotherThreadLeavesTheMessagesToTheWindowsThread)
{
    // Opened on the test's thread, which makes this the thread that the window's messages belong
    // to.
    ASSERT_NO_FATAL_FAILURE(Open(640, 448, false));
    igKeyboardInputDevice* keyboard = m_display.GetWindow()->getInputContext()->getKeyboard();
    ASSERT_NE(keyboard, nullptr);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(m_native);
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&event);
    bool alive = false;
    std::thread loader([&] { alive = m_display.PumpAndPresent(); });
    // The join comes before alive is read, so the two threads never touch it at the same time.
    loader.join();
    EXPECT_TRUE(alive) << "the window is still there";
    EXPECT_FALSE(keyboard->isKeyDown('A')) << "pumped on the loading thread";
    // The key press is still in SDL's queue after the loader's frame; the same call on this thread
    // delivers it, and only now is the key down.
    EXPECT_TRUE(m_display.PumpAndPresent());
    EXPECT_TRUE(keyboard->isKeyDown('A'));
}

TEST(SdlInput, TheContextOfAScreenWindowReadsTheControllersThroughSdl)
{
    ASSERT_TRUE(igSelectWindowBackend("sdl"));
    igSmartPointer<igInputContext> context = Gap::Core::instantiateFromPool<igInputContext>(nullptr);
    ASSERT_TRUE(context->open());
    // The virtual display has no controllers attached: no pads, and a poll is harmless.
    EXPECT_EQ(context->getDeviceCount(), 0);
    context->update();
    context->close();
    igSelectWindowBackend("null");
    // The same context is opened again after its close: the pads follow the backend selected at
    // the time of open, so it now has the null backend's default number.
    ASSERT_TRUE(context->open());
    EXPECT_EQ(context->getDeviceCount(), igNullInputBackend::kDefaultPads);
    context->close();
}

// A controller plugged in while the context runs becomes a pad without a controller index;
// pulled out, it gives up the index it was given, which waits; plugged back, it is the same
// pad in the same place, again without an index, and its buttons read as before.
TEST(SdlInput, AControllerPluggedInAndPulledOutWhileTheContextRuns)
{
    ASSERT_TRUE(igSelectWindowBackend("sdl"));
    igSmartPointer<igInputContext> context = Gap::Core::instantiateFromPool<igInputContext>(nullptr);
    ASSERT_TRUE(context->open());
    ASSERT_EQ(context->getDeviceCount(), 0);
    SDL_JoystickID instance = AttachVirtualPad();
    ASSERT_GE(instance, 0) << SDL_GetError();
    // The context was opened before the pad existed, and finds it in update, not at the moment it
    // is attached.
    context->update();
    ASSERT_EQ(context->getDeviceCount(), 1);
    igInputDevice* pad = context->getDevice(0);
    EXPECT_TRUE(pad->_isConnected);
    EXPECT_EQ(pad->getId(), -1);
    // The instance is captured by reference, so after the pad is plugged back the lambda uses the
    // new instance ID. Its ASSERTs leave only the lambda, which is why the calls are wrapped.
    auto pressA = [&](bool down)
    {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance);
        ASSERT_NE(joystick, nullptr);
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, down ? 1 : 0), 0);
        context->update();
        EXPECT_EQ(pad->getSignal(igInputDevice::kSignalRightPadDown), down ? 1.0f : 0.0f);
    };
    ASSERT_NO_FATAL_FAILURE(pressA(true));
    ASSERT_NO_FATAL_FAILURE(pressA(false));
    // Index 2 differs from the pad's place 0, so the checks below cannot mistake one for the
    // other.
    pad->setId(2); // as the platform step binds it

    ASSERT_TRUE(DetachVirtualPad(instance));
    context->update();
    EXPECT_FALSE(pad->_isConnected);
    EXPECT_EQ(pad->getId(), -1);
    ASSERT_EQ(context->getWaitingCount(), 1);
    EXPECT_EQ(context->getWaitingAssignment(0), 2);
    // While the index waits, no device answers to it.
    EXPECT_EQ(context->findDevice(2), nullptr);

    instance = AttachVirtualPad();
    ASSERT_GE(instance, 0) << SDL_GetError();
    context->update();
    ASSERT_EQ(context->getDeviceCount(), 1) << "back in its place";
    EXPECT_EQ(context->getDevice(0), pad);
    EXPECT_TRUE(pad->_isConnected);
    EXPECT_EQ(pad->getId(), -1);
    // Coming back does not claim the waiting index by itself: the pad stays at -1 and index 2 goes
    // on waiting, even after the button press below.
    EXPECT_EQ(context->getWaitingCount(), 1);
    ASSERT_NO_FATAL_FAILURE(pressA(true));

    ASSERT_TRUE(DetachVirtualPad(instance));
    context->close();
    igSelectWindowBackend("null");
}

// A road's pads in the window: virtual controllers that the context finds at the start,
// each in its pad's place with its controller index, whose buttons and sticks the script
// sets as a player's hands would.
TEST(SdlInput, AScriptsPadsPlayThroughVirtualControllers)
{
    ASSERT_TRUE(igSelectWindowBackend("sdl"));
    // The pads must be attached before the context opens: those found at open get their index at
    // once, here 1 for the second, while one plugged in later starts at -1.
    ASSERT_TRUE(igAttachScriptPads(2)) << SDL_GetError();
    EXPECT_TRUE(igHasScriptPads());
    igSmartPointer<igInputContext> context = Gap::Core::instantiateFromPool<igInputContext>(nullptr);
    ASSERT_TRUE(context->open());
    ASSERT_EQ(context->getDeviceCount(), 2);
    igInputDevice* second = context->getDevice(1);
    EXPECT_EQ(second->getId(), 1);
    ASSERT_TRUE(igSetScriptPadSignal(1, igInputDevice::kSignalRightPadDown, 1.0f));
    ASSERT_TRUE(igSetScriptPadSignal(1, igInputDevice::kSignalLeftStickX, -0.5f));
    ASSERT_TRUE(igSetScriptPadSignal(1, igInputDevice::kSignalRightTrigger2, 1.0f));
    context->update();
    EXPECT_EQ(second->getSignal(igInputDevice::kSignalRightPadDown), 1.0f);
    // The tolerance covers SDL's 16-bit axes, where one step is about 0.00003, so -0.5 need not
    // come back exactly.
    EXPECT_NEAR(second->getSignal(igInputDevice::kSignalLeftStickX), -0.5f, 0.001f);
    EXPECT_NEAR(second->getSignal(igInputDevice::kSignalRightTrigger2), 1.0f, 0.001f);
    EXPECT_EQ(context->getDevice(0)->getSignal(igInputDevice::kSignalRightPadDown), 0.0f);
    // With two pads the valid numbers are 0 and 1.
    EXPECT_FALSE(igSetScriptPadSignal(2, igInputDevice::kSignalRightPadDown, 1.0f)) << "no third pad";
    ASSERT_TRUE(igSetScriptPadSignal(1, igInputDevice::kSignalRightPadDown, 0.0f));
    context->update();
    EXPECT_EQ(second->getSignal(igInputDevice::kSignalRightPadDown), 0.0f);

    igDetachScriptPads();
    EXPECT_FALSE(igHasScriptPads());
    // The context learns of the detached pads in update; the device object remains readable
    // through the pointer taken earlier.
    context->update();
    EXPECT_FALSE(second->_isConnected);
    context->close();
    igSelectWindowBackend("null");
}

TEST(SdlSelection, WithoutADisplayTheSdlChoiceFallsBackToNull)
{
    // The variable is read when video starts, so this holds only before any test above
    // started it; the other tests run in their own processes under ctest.
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video already started in this process";
    const char* display = getenv("DISPLAY");
    // Copied because the pointer from getenv may no longer be valid once the variable is removed.
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    // Naming the driver keeps SDL from choosing another one that works without DISPLAY, in which
    // case nothing would fall back.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // True even though SDL cannot start here: the call reports success and the name below shows
    // that null was taken.
    EXPECT_TRUE(igSelectWindowBackend("sdl"));
    EXPECT_STREQ(igGetWindowBackend()->getName(), "null");
    // A DISPLAY that was unset or empty at the start stays unset.
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    igSelectWindowBackend("null");
}
} // namespace
