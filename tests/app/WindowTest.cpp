// The game's window and mouse on the null backend: the mouse's ten signals and cursor
// kinds, the window procedure's focus changes in full screen, the system-key hook,
// the move-ignore lists and refused screen-saver requests.
#include "app/engine/Win32Window.h"
#include "curc/CursorFile.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Gap::Display;
using Gap::igSmartPointer;

namespace
{
// Feeds window messages to the mouse device and the game window and checks what comes out. The
// mouse tests call handleMessage directly, then update() to turn what was gathered into signals.
// The window tests post to the backend's queue and pump it, which runs the window procedure, an
// optional filter and the fixture's own receiver callbacks. System state such as cursor, capture
// and clipping is recorded in os, which both fixtures reset before each test. The cursor file
// tests stand apart: they write small files, some damaged, and read them back.
class MouseDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        os::ResetRecord();
        m_mouse = Gap::Core::instantiateFromPool<igWin32MouseInputDevice>(nullptr);
        m_mouse->initialize();
        igWindowBackend* backend = igGetWindowBackend();
        backend->registerClass("MouseTestClass");
        // The client area's 640 x 480 gives the edges 639 and 479 that the leaving test expects.
        m_window = backend->createWindow("MouseTestClass", "", 0, 0, 640, 480, kStylePopup);
        m_mouse->setWindowHandle(m_window);
        // Without the focus the device ignores input, so every test starts with it.
        m_mouse->handleMessage(kMsgSetFocus, 0, 0);
    }
    void TearDown() override { igGetWindowBackend()->destroyWindow(m_window); }
    // Skips the message queue, so the device has handled the message when this returns.
    void Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        m_mouse->handleMessage(message, wParam, lParam);
    }
    igSmartPointer<igWin32MouseInputDevice> m_mouse;
    igWindowHandle m_window = 0;
};

TEST_F(MouseDevice, ReportsItsTenSignals)
{
    Send(kMsgMouseMove, 0, igMakePointParam(100, 50));
    Send(kMsgLButtonDown, 0, igMakePointParam(101, 51));
    Send(kMsgMButtonDown, 0, igMakePointParam(101, 51));
    // Sent with no position: the signals keep 101, 51 from the message before. It sets only the
    // double-click signal, not the right button's own.
    Send(kMsgRButtonDblClk);
    // The wheel's turn travels in the high 16 bits of wParam; two notches give a count of 2.
    Send(kMsgMouseWheel, uint64_t(uint16_t(2 * kWheelDelta)) << 16);
    m_mouse->update();
    // By index: 0 left, 1 middle and 2 right button, 5 right double click, 6 wheel up, 7 wheel
    // down, 8 and 9 the position. The position is that of the last message that carried one.
    const float expected[10] = {1, 1, 0, 0, 0, 1, 2, 0, 101, 51};
    ASSERT_EQ(m_mouse->getSignalCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_mouse->getSignal(i), expected[i]) << "signal " << i;
    EXPECT_EQ(os::GetCapture(), m_window);

    // The events last one update; buttons stay until released.
    m_mouse->update();
    EXPECT_EQ(m_mouse->getSignal(6), 0.0f);
    EXPECT_EQ(m_mouse->getSignal(5), 0.0f);
    EXPECT_EQ(m_mouse->getSignal(0), 1.0f);

    // The cast through 16 bits keeps the sign. One notch and 60 more turned downwards count as 1
    // on the wheel-down signal: the part of a notch is dropped, and the count is positive.
    Send(kMsgMouseWheel, uint64_t(uint16_t(int16_t(-kWheelDelta - 60))) << 16);
    Send(kMsgLButtonUp, 0, igMakePointParam(3, 4));
    m_mouse->update();
    EXPECT_EQ(m_mouse->getSignal(7), 1.0f);
    EXPECT_EQ(m_mouse->getSignal(0), 0.0f);
    EXPECT_EQ(os::GetCapture(), 0u);

    // Non-client buttons come in screen coordinates; the down lasts one update.
    Send(kMsgNcRButtonDown, 0, igMakePointParam(30, 40));
    m_mouse->update();
    EXPECT_EQ(m_mouse->getSignal(2), 1.0f);
    // The window's corner is at 0, 0, so the screen's 30 is also 30 in the window.
    EXPECT_EQ(m_mouse->getSignal(8), 30.0f);
    m_mouse->update();
    EXPECT_EQ(m_mouse->getSignal(2), 0.0f);
}

TEST_F(MouseDevice, LosingFocusClearsEverySignalAndIgnoresLaterInput)
{
    Send(kMsgLButtonDown, 0, igMakePointParam(5, 5));
    Send(kMsgKillFocus);
    m_mouse->update();
    // The position is cleared along with the buttons: signals 8 and 9 had been given 5, 5.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_mouse->getSignal(i), 0.0f);
    Send(kMsgRButtonDown, 0, igMakePointParam(5, 5));
    m_mouse->update();
    EXPECT_EQ(m_mouse->getSignal(2), 0.0f);
}

TEST_F(MouseDevice, LeavingPutsThePositionOnTheNearerEdge)
{
    // Each axis goes to its nearer edge by itself, with the halves split at 320 and 240. So 319,
    // 240 ends at 0, 479, while 320, 239 ends at 639, 0. The last case lies outside the client
    // area and is brought to its corner.
    struct
    {
        int32_t x, y, leftX, leftY;
    } cases[] = {{600, 10, 639, 0}, {319, 240, 0, 479}, {320, 239, 639, 0}, {-4, 500, 0, 479}};
    for (const auto& c : cases)
    {
        Send(kMsgMouseMove, 0, igMakePointParam(c.x, c.y));
        EXPECT_TRUE(m_mouse->isInClientArea());
        Send(kMsgMouseLeave);
        EXPECT_FALSE(m_mouse->isInClientArea());
        // getMessageSignal gives the value straight from the messages, with no update() in
        // between.
        EXPECT_EQ(m_mouse->getMessageSignal(8), float(c.leftX)) << c.x;
        EXPECT_EQ(m_mouse->getMessageSignal(9), float(c.leftY)) << c.y;
    }
}

TEST_F(MouseDevice, SwitchesAmongTheThreeCursorKinds)
{
    CScratchFolder folder("qzt-cursors");
    std::string files[kCursorKindCount];
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind)
    {
        // The real path is used only for its file name; the file itself is written to the scratch
        // folder.
        std::string file = GetCursorFile(kind);
        std::string name = file.substr(file.rfind('/') + 1);
        files[kind] = folder.Path(name);
        // Each kind a 4 x 4 square of its own colour.
        const std::vector<uint8_t> bytes = curc::WriteCursorFile(
            4, 4, 1, 1, std::vector<uint32_t>(16, 0xFF000000u | uint32_t(0x40 << (8 * kind))));
        ASSERT_TRUE(folder.Write(name, std::string(bytes.begin(), bytes.end())));
    }
    EXPECT_STREQ(GetCursorFile(1), "./cursors/cursor_attack.cur");
    // The kinds run from 0 to 2, so 3 and -1 have neither file nor name.
    EXPECT_EQ(GetCursorFile(3), nullptr);
    EXPECT_EQ(GetCursorName(-1), nullptr);

    EXPECT_EQ(m_mouse->findCursor("default"), os::kArrowCursor);
    // The last argument lets a load replace an entry that already has the name, as "default" has
    // from the start.
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind)
        EXPECT_TRUE(m_mouse->loadCursor(GetCursorName(kind), files[kind].c_str(), true));
    EXPECT_STREQ(os::GetCursorFileName(m_mouse->findCursor("default")),
                 files[0].c_str());                                         // replaced the arrow
    // With replacing off, the existing entry wins: the call succeeds although the path leads
    // nowhere.
    EXPECT_TRUE(m_mouse->loadCursor("attack", "/no/such/file.cur", false)); // kept
    EXPECT_STREQ(os::GetCursorFileName(m_mouse->findCursor("attack")), files[1].c_str());

    // Outside the client area only the name changes.
    m_mouse->setCursor("attack");
    EXPECT_EQ(os::GetSetCursorCount(), 0);
    // The result is 1 when no cursor was set, as here outside the client area, and 0 when one was.
    EXPECT_EQ(m_mouse->applyCursor(), 1);

    // Brings the pointer into the client area, so that the next changes of name reach the system.
    Send(kMsgMouseMove, 0, igMakePointParam(10, 10));
    for (int32_t kind : {1, 2, 0})
    {
        m_mouse->setCursor(GetCursorName(kind));
        EXPECT_STREQ(os::GetCursorFileName(os::GetCursor()), files[kind].c_str()) << kind;
    }
    EXPECT_EQ(os::GetSetCursorCount(), 3);
    EXPECT_EQ(m_mouse->applyCursor(), 0);
    // With no name there is nothing to set, even inside the client area.
    m_mouse->setCursor(nullptr);
    EXPECT_EQ(m_mouse->applyCursor(), 1);

    // A file that cannot be loaded leaves the name without an entry.
    EXPECT_TRUE(m_mouse->loadCursor("pickup", "/no/such/file.cur", true));
    // loadCursor returned true even though the file could not be read, so its result does not tell
    // whether the cursor exists; a lookup that gives 0 does.
    EXPECT_EQ(m_mouse->findCursor("pickup"), 0u);
}

TEST_F(MouseDevice, MovingTheCursorBySignal)
{
    // The signal is set in client coordinates, and the system's cursor moves by the difference.
    // From 10, 10, a new x of 15.7 loses its fraction and moves 100 by 5 to 105; a new y of 7
    // moves 100 by -3 to 97.
    os::SetCursorPos(100, 100);
    Send(kMsgMouseMove, 0, igMakePointParam(10, 10));
    EXPECT_EQ(m_mouse->setSignalValue(8, 15.7f), 0);
    EXPECT_EQ(m_mouse->setSignalValue(9, 7.0f), 0);
    // Signal 3 is not part of the position and cannot be set, so the call answers 1.
    EXPECT_EQ(m_mouse->setSignalValue(3, 1.0f), 1);
    int32_t x = 0, y = 0;
    os::GetCursorPos(x, y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 97);
}

// A window on the null backend, its messages pumped by a recording receiver.
class GameWindow : public ::testing::Test, public igEventReceiver
{
  protected:
    void SetUp() override
    {
        os::ResetRecord();
        m_window = Gap::Core::instantiateFromPool<igWin32Window>(nullptr);
        m_context = igCreateVisualContext(nullptr);
    }
    // Some tests close the window themselves, so this may be a second close.
    void TearDown() override { m_window->close(); }
    // The context is created in full screen and given to the window before open, because open
    // makes a context of its own when it has none. Clipping and the swap chain's switch come last,
    // once there is a window.
    void OpenFullScreen()
    {
        igVisualContextCreateInfo info;
        info.m_fullScreen = true;
        ASSERT_TRUE(m_context->create(info));
        m_window->setVisualContext(m_context.get());
        ASSERT_TRUE(m_window->open("test", 1280, 720));
        m_window->setCursorClipped(true);
        m_context->setSwapChainFullScreen(true);
    }
    // Only queues the message; nothing is handled before the next Pump.
    void Post(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        ASSERT_TRUE(
            igGetWindowBackend()->postMessage(m_window->getHandle(), igMessage{message, wParam, lParam}));
    }
    void Pump() { m_window->processMessages(this); }

    void onCloseRequest(igWindow* window) override
    {
        ++m_closeRequests;
        // Closes the window from within its own pump, so processMessages has to cope with the
        // system window going away before it returns.
        window->close();
    }
    void onMove(igWindow*, int32_t x, int32_t y) override
    {
        ++m_moves;
        m_lastX = x;
        m_lastY = y;
    }
    void onFullScreenSwitch(igWindow*, int32_t, int32_t) override { ++m_switches; }

    igSmartPointer<igWin32Window> m_window;
    igSmartPointer<igVisualContext> m_context;
    int m_closeRequests = 0, m_moves = 0, m_switches = 0, m_lastX = 0, m_lastY = 0;
};

TEST_F(GameWindow, OpensWithItsClassAndRefusesAZeroSize)
{
    // The refusal leaves the object usable: the same window opens with a proper size on the next
    // line.
    EXPECT_FALSE(m_window->open("test", 0, 720));
    ASSERT_TRUE(m_window->open("test", 800, 600));
    EXPECT_TRUE(igGetWindowBackend()->isClassRegistered("igWin32WindowClassQZT1"));
    EXPECT_TRUE(m_window->hasSystemWindow());
    int32_t width = 0, height = 0;
    m_window->getSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    os::SRect client;
    ASSERT_TRUE(igGetWindowBackend()->getClientRect(m_window->getHandle(), client));
    // The size asked for is that of the client area.
    EXPECT_EQ(client.m_right, 800);
    ASSERT_NE(m_window->getVisualContext(), nullptr); // made when none was given
    EXPECT_STREQ(m_window->getTitle(), "test");
    EXPECT_FALSE(os::IsKeyboardHookInstalled()); // only in full screen

    Post(kMsgClose);
    Pump();
    EXPECT_EQ(m_closeRequests, 1);
    EXPECT_FALSE(m_window->hasSystemWindow());
}

TEST_F(GameWindow, SwitchingAwayFromFullScreenAndBack)
{
    OpenFullScreen();
    ASSERT_TRUE(os::IsCursorClipped());
    // A wParam of 0 means another program has become active. In one message the window leaves full
    // screen, gives back the display mode and minimizes itself.
    Post(kMsgActivateApp, 0);
    Pump();
    EXPECT_FALSE(igWin32Window::isApplicationActive());
    EXPECT_FALSE(m_context->getSwapChainFullScreen());
    EXPECT_FALSE(m_context->ownsDisplayMode());
    EXPECT_EQ(igGetWindowBackend()->getShowState(m_window->getHandle()), kShowMinimized);

    // The null backend sends no size message for this by itself, so the test posts the one that
    // the release of the cursor is checked after.
    Post(kMsgSize, kSizeMinimized);
    Pump();
    EXPECT_FALSE(os::IsCursorClipped());

    m_context->failSwapChainSwitches(2); // the third try succeeds
    Post(kMsgActivateApp, 1);
    // One activation message is enough for all three tries, as there is no second pump to retry
    // in.
    Pump();
    EXPECT_TRUE(igWin32Window::isApplicationActive());
    EXPECT_TRUE(m_context->getSwapChainFullScreen());
    EXPECT_TRUE(m_context->ownsDisplayMode());
    EXPECT_EQ(igGetWindowBackend()->getShowState(m_window->getHandle()), kShowNormal);
    EXPECT_TRUE(os::IsCursorClipped()); // clipped again
}

// Presses a key from inside the pump, the only time the hook acts, and notes whether it
// reached the system.
constexpr uint32_t kPressMessage = 0x8000;
bool g_keyReached = false;
// The key code travels in wParam. The test's own message is kept from further handling by passOn,
// and every other message goes on as usual.
int64_t PressKeyFilter(igWin32Window*, uint32_t message, uint64_t wParam, int64_t, bool& passOn)
{
    passOn = message != kPressMessage;
    if (message == kPressMessage) g_keyReached = os::InjectKey(int32_t(wParam), true);
    return 0;
}

TEST_F(GameWindow, SystemKeysStayInAnActiveFullScreenGame)
{
    OpenFullScreen();
    ASSERT_TRUE(os::IsKeyboardHookInstalled());
    m_window->setWindowProcFilter(PressKeyFilter);
    // Post and Pump run within the call, so the answer is ready on return. The flag is cleared
    // first, so that an answer from an earlier key cannot be mistaken for this one.
    auto reaches = [&](int32_t key)
    {
        g_keyReached = false;
        Post(kPressMessage, uint64_t(key));
        Pump();
        return g_keyReached;
    };
    EXPECT_FALSE(reaches(kKeyLeftWindows));
    EXPECT_FALSE(reaches(kKeyRightWindows));
    // Only the two Windows keys are held back; ordinary keys pass even in full screen.
    EXPECT_TRUE(reaches('A'));
    EXPECT_TRUE(os::InjectKey(kKeyLeftWindows, true)); // outside the pump

    Post(kMsgActivateApp, 0); // switched away: the key goes to the system again
    Pump();
    EXPECT_TRUE(reaches(kKeyLeftWindows));
    Post(kMsgActivateApp, 1);
    Pump();

    m_window->close();
    // The hook goes with the full-screen window; left in place it would outlive the window it
    // serves.
    EXPECT_FALSE(os::IsKeyboardHookInstalled());
}

TEST_F(GameWindow, WindowedKeysReachTheSystem)
{
    ASSERT_TRUE(m_window->open("test", 640, 480));
    m_window->setWindowProcFilter(PressKeyFilter);
    g_keyReached = false;
    Post(kPressMessage, uint64_t(kKeyLeftWindows));
    Pump();
    EXPECT_TRUE(g_keyReached);
}

TEST_F(GameWindow, ProgramMovesAreNotReportedAsTheUsers)
{
    ASSERT_TRUE(m_window->open("test", 640, 480));
    m_window->setPosition(50, 60, false);
    // The entry stands for the move message that setPosition causes. When the pump meets that
    // message it drops the entry and reports nothing, so the list is empty again below.
    EXPECT_EQ(m_window->getIgnoreEntryCount(), 1);
    Pump();
    EXPECT_EQ(m_moves, 0);
    EXPECT_EQ(m_window->getIgnoreEntryCount(), 0);
    int32_t x = 0, y = 0;
    m_window->getPosition(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);

    Post(kMsgMove, 0, igMakePointParam(-20, 300)); // the user's move
    Pump();
    EXPECT_EQ(m_moves, 1);
    EXPECT_EQ(m_lastX, -20);
    EXPECT_EQ(m_lastY, 300);

    m_window->setPosition(50, 60, false); // already there: nothing
    // No entry may be left for a move that does not happen: with no message to use it up, it would
    // stay and could swallow a real move later.
    EXPECT_EQ(m_window->getIgnoreEntryCount(), 0);
    // Eleven different positions with no pump between them, so none of the entries is used up.
    for (int i = 0; i < 11; ++i)
        m_window->setPosition(100 + i, 0, false);
    EXPECT_EQ(m_window->getIgnoreEntryCount(), 11);
    m_window->setPosition(0, 0, false); // more than 10 pending: emptied first
    EXPECT_EQ(m_window->getIgnoreEntryCount(), 1);
    // With the last argument true no entry is added: the count stays at the one left by the call
    // before.
    m_window->setPosition(5, 5, true);
    EXPECT_EQ(m_window->getIgnoreEntryCount(), 1);
}

// A message for the window procedure with the result it must return, and whether the default
// procedure must still see it.
struct SRequestCase
{
    uint32_t m_message;
    uint64_t m_wParam;
    int64_t m_answer;
    bool m_reachesDefault;
};
// The monitor row carries an extra 2 in its low bits, which Windows keeps for its own use in a
// system command, so the command has to be compared without them. The device change is noted by
// the window and still handed on.
const SRequestCase kRequestCases[] = {
    {kMsgSysCommand, kSysCommandScreenSave, 0, false},
    {kMsgSysCommand, kSysCommandMonitorPower | 2, 0, false},
    {kMsgSysCommand, 0xF020, 0, true}, // minimize
    {kMsgMenuChar, 'x', kMenuCharClose, false},
    {kMsgDeviceChange, kDeviceNodesChanged, 0, true},
};
constexpr int kRequestCount = int(sizeof(kRequestCases) / sizeof(kRequestCases[0]));
// Filled by the filter during the pump and checked by the test after it.
int64_t g_answers[kRequestCount];
bool g_reached[kRequestCount];

// Sends every request case through the window procedure while the window is pumped.
int64_t RequestFilter(igWin32Window* window, uint32_t message, uint64_t, int64_t, bool& passOn)
{
    // The requests sent below may come through this filter again; as none of them is
    // kPressMessage, they pass on and do not start another round.
    passOn = message != kPressMessage;
    if (message == kPressMessage)
        for (int i = 0; i < kRequestCount; ++i)
        {
            // The default procedure leaves no mark but its call count, so each request is judged
            // by whether the count grew across it.
            int before = igWin32Window::getDefaultProcCount();
            g_answers[i] = igWin32Window::windowProc(window->getHandle(), kRequestCases[i].m_message,
                                                     kRequestCases[i].m_wParam, 0);
            g_reached[i] = igWin32Window::getDefaultProcCount() > before;
        }
    return 0;
}

TEST_F(GameWindow, RefusesScreenSaverRequestsAndNotesDeviceChanges)
{
    ASSERT_TRUE(m_window->open("test", 640, 480));
    // Outside the pump the default procedure answers everything.
    int before = igWin32Window::getDefaultProcCount();
    // The same screen-saver request that is refused during the pump goes through to the default
    // procedure here.
    igWin32Window::windowProc(m_window->getHandle(), kMsgSysCommand, kSysCommandScreenSave, 0);
    EXPECT_EQ(igWin32Window::getDefaultProcCount(), before + 1);

    // The flag is shared by all windows, so a change noted by an earlier test is thrown away
    // first.
    igWin32Window::takeDevicesChanged();
    m_window->setWindowProcFilter(RequestFilter);
    Post(kPressMessage);
    Pump();
    for (int i = 0; i < kRequestCount; ++i)
    {
        EXPECT_EQ(g_answers[i], kRequestCases[i].m_answer) << i;
        EXPECT_EQ(g_reached[i], kRequestCases[i].m_reachesDefault) << i;
    }
    EXPECT_TRUE(igWin32Window::takeDevicesChanged());
    // Taking the flag clears it, so one device change is reported once.
    EXPECT_FALSE(igWin32Window::takeDevicesChanged());
}

TEST_F(GameWindow, AQuitMessageClosesTheWindowAndEndsThePump)
{
    ASSERT_TRUE(m_window->open("test", 640, 480));
    m_window->setFullScreen(false, -1, -1, -1);
    Post(kMsgQuit);
    Post(kMsgMove, 0, igMakePointParam(1, 1));
    Pump();
    EXPECT_FALSE(m_window->hasSystemWindow());
    // The move was queued behind the quit message and is never delivered, which shows that the
    // pump stopped there.
    EXPECT_EQ(m_moves, 0);
}
} // namespace

namespace
{
// A 4 x 4 cursor: red at the top left, blue at the bottom right, a see-through top right.
std::vector<uint8_t> SmallCursor()
{
    // Opaque grey everywhere, as alpha, red, green, blue from the high byte down. Rows run from
    // the top, so index 3 is the top right and 15 the bottom right.
    std::vector<uint32_t> pixels(16, 0xFF808080u);
    pixels[0] = 0xFFFF0000u;
    pixels[15] = 0xFF0000FFu;
    pixels[3] = 0x00000000u;
    return curc::WriteCursorFile(4, 4, 2, 1, pixels);
}
} // namespace

TEST(CursorFile, ReadsTheImageAndItsHotSpotTopDown)
{
    CScratchFolder folder("qzt-curfile");
    const std::vector<uint8_t> bytes = SmallCursor();
    ASSERT_TRUE(folder.Write("a.cur", std::string(bytes.begin(), bytes.end())));
    static os::SCursorImage image;
    const char* reason = nullptr;
    ASSERT_TRUE(os::ReadCursorFile(folder.Path("a.cur").c_str(), image, &reason)) << reason;
    EXPECT_EQ(image.m_width, 4);
    EXPECT_EQ(image.m_height, 4);
    EXPECT_EQ(image.m_hotX, 2);
    EXPECT_EQ(image.m_hotY, 1);
    // Cursor files store their rows from the bottom up. Without the turn, index 0 would be the
    // grey bottom left pixel instead of red.
    EXPECT_EQ(image.m_pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image.m_pixels[15], 0xFF0000FFu);
    // Only the alpha is checked, since the colour of a see-through pixel does not matter.
    EXPECT_EQ(image.m_pixels[3] >> 24, 0u);
    EXPECT_EQ(image.m_pixels[5], 0xFF808080u);

    // The demo's three kinds are cursor files of their own.
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind)
    {
        // The + 2 skips the leading "./" of the cursor's path.
        const std::string path = std::string(QZT_DATA_DIR) + "/" + (GetCursorFile(kind) + 2);
        EXPECT_TRUE(os::ReadCursorFile(path.c_str(), image, &reason)) << path << ": " << reason;
        EXPECT_EQ(image.m_width, 32) << path;
    }
}

TEST(CursorFile, ADamagedFileIsRefusedWithItsReason)
{
    const std::vector<uint8_t> good = SmallCursor();
    // Byte offsets: the directory (6), its entry (16: size, hot spot at +4, bytes at +8,
    // offset at +12), then the image header at 22 (width at +4, height at +8, bits at +14).
    const struct
    {
        // Each case makes one change to a good file, so the reason can come from that alone. Byte
        // 2 is the file's type, where 1 means an icon and 2 a cursor.
        const char* m_pszCase;
        size_t m_uAt; // byte to set (SIZE_MAX: cut the file to m_uValue bytes)
        // Only one byte is set. For the image past the end it is the second byte of the
        // little-endian offset, which turns 22 into 22 + 0x4000 = 16406, far beyond this small
        // file.
        uint32_t m_uValue;
        const char* m_pszReason;
    } cases[] = {
        {"cut in its directory", SIZE_MAX, 5, "not a cursor file"},
        {"an icon, not a cursor", 2, 1, "not a cursor file"},
        {"no images", 4, 0, "the image directory is damaged"},
        {"image past the end", 6 + 12 + 1, 0x40, "an image lies outside the file"},
        {"24-bit colour", 22 + 14, 24, "an image is not of uncompressed 32-bit colour"},
        {"wider than 64", 22 + 4, 200, "an image is larger than 64 x 64 pixels"},
        {"hot spot outside", 6 + 4, 9, "the hot spot lies outside the image"},
        {"image cut short", SIZE_MAX, uint32_t(good.size() - 4), "an image lies outside the file"},
    };
    CScratchFolder folder("qzt-curfile");
    static os::SCursorImage image;
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        if (c.m_uAt == SIZE_MAX)
            bytes.resize(c.m_uValue);
        else
            bytes[c.m_uAt] = uint8_t(c.m_uValue);
        ASSERT_TRUE(folder.Write("d.cur", std::string(bytes.begin(), bytes.end())));
        // Begins as null in every case, so a reason left by the case before cannot pass for this
        // one.
        const char* reason = nullptr;
        EXPECT_FALSE(os::ReadCursorFile(folder.Path("d.cur").c_str(), image, &reason)) << c.m_pszCase;
        EXPECT_STREQ(reason, c.m_pszReason) << c.m_pszCase;
        // The loader that the mouse's cursors come from must refuse the same file, with 0 for no
        // cursor.
        EXPECT_EQ(os::LoadCursorFromFile(folder.Path("d.cur").c_str()), 0u) << c.m_pszCase;
    }
    const char* reason = nullptr;
    // A folder is turned down for what it is, before any of its contents could be judged.
    EXPECT_FALSE(os::ReadCursorFile(folder.Path().c_str(), image, &reason));
    EXPECT_STREQ(reason, os::DescribeUserFile(os::EUserFile::kNotRegular)) << "a folder";
}
