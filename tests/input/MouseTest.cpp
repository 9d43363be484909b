// The mouse: camera drags, the target-lock vector, buttons in the mouse's own mask, the
// cursor's hide reasons, idle hiding and the cursor position.
#include "input/InputFixture.h"

#include "app/Display.h"
#include "core/Clock.h"
#include "os/Os.h"

namespace
{
using Gap::Display::igWin32MouseInputDevice;

class MouseTest : public InputTest
{
  protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ASSERT_TRUE(GetInput().SetKeyboardPlayer(0));
        Mouse()->handleMessage(Gap::Display::kMsgSetFocus, 0, 0);
        Move(100, 100);
        // The first frame takes in the jump to (100, 100) and the second finds the mouse still.
        // Without them a test's first one-pixel move would be polled together with the jump.
        Frame();
        Frame();
    }
    void TearDown() override
    {
        // Some tests end with the left or right button down, so both are released and polled
        // before the base class tears down. The middle button is not covered: a test that presses
        // it has to release it itself.
        Button(Gap::Display::kMsgLButtonUp);
        Button(Gap::Display::kMsgRButtonUp);
        Frame();
        GetInput().SetCursorHidden(0xFFFFFFFFu, false);
        InputTest::TearDown();
    }
    static void Move(int32_t x, int32_t y)
    {
        Mouse()->handleMessage(Gap::Display::kMsgMouseMove, 0, Gap::Display::igMakePointParam(x, y));
    }
    static void Button(uint32_t message)
    {
        Mouse()->handleMessage(message, 0, Gap::Display::igMakePointParam(100, 100));
    }
};

TEST_F(MouseTest, CameraDragTurnsBetweenItsLimits)
{
    IController* pad = GetInput().GetController(0);
    Button(Gap::Display::kMsgMButtonDown); // signal 1 drives CAMERA_X
    const struct
    {
        int32_t m_iDx;
        float m_fTurn;
    } kCases[] = {{1, 0.6f}, {100, 2.0f}, {4, 1.4f}, {-1, -0.6f}, {-100, -2.0f}};
    // The moves add up, giving x = 101, 201, 205, 204 and 104. The turn must follow the step since
    // the last poll, not the distance from 100.
    int32_t x = 100;
    for (const auto& c : kCases)
    {
        x += c.m_iDx;
        Move(x, 100);
        Frame();
        EXPECT_NEAR(pad->GetAxis(2), c.m_fTurn, 1e-5f) << c.m_iDx;
        EXPECT_TRUE(GetInput().GetMouseActionMask() & (1u << 2));
    }
    Button(Gap::Display::kMsgMButtonUp);
}

TEST_F(MouseTest, TargetLockSteersByTheMovesDirection)
{
    CInput& input = GetInput();
    // TARGET_LOCK held on the player's pad through the keyboard (key code 200).
    Keyboard()->setKey(200, true);
    Frame();
    ASSERT_TRUE(input.GetController(0)->IsActionDown(11));
    Button(Gap::Display::kMsgLButtonDown);
    // From (100, 100) this is a step of (3, 4), whose length is a round 5. The x part comes back
    // with its sign turned, the y part keeps its own.
    Move(103, 104);
    Frame();
    IController* pad = input.GetController(0);
    // s = 5 x 0.15 = 0.75: (-3, 4) x 0.75 / 5.
    EXPECT_NEAR(pad->GetAxis(2), -0.45f, 1e-5f);
    EXPECT_NEAR(pad->GetAxis(3), 0.6f, 1e-5f);
    // Without the lock the left button sets bit 4 of the mouse mask. With the lock held it gives
    // the two steering axes, bits 2 and 3, and bit 4 stays clear.
    EXPECT_EQ(input.GetMouseActionMask() & ((1u << 2) | (1u << 3) | (1u << 4)), (1u << 2) | (1u << 3));
    Keyboard()->setKey(200, false);
}

// The kept samples are a ring of ten: moves well past it still give each poll its own
// delta and the newest position.
TEST_F(MouseTest, MovesPastTheKeptSamplesKeepTheirDeltas)
{
    IController* pad = GetInput().GetController(0);
    Button(Gap::Display::kMsgMButtonDown);
    int32_t x = 100;
    for (int32_t i = 1; i <= 25; ++i)
    {
        // The steps run 1, 4, -4, 4, 1, -4 and repeat, so no two neighbours are equal and a poll
        // that reused the previous delta would fail.
        const int32_t dx = i % 3 == 0 ? -4 : (i % 2 ? 1 : 4);
        x += dx;
        Move(x, 100 + i);
        Frame();
        EXPECT_NEAR(pad->GetAxis(2), dx == 1 ? 0.6f : (dx == 4 ? 1.4f : -1.4f), 1e-5f) << i;
        int32_t px = 0, py = 0;
        ASSERT_TRUE(GetInput().GetMousePosition(px, py));
        EXPECT_EQ(px, x) << i;
        EXPECT_EQ(py, 100 + i) << i;
    }
    Button(Gap::Display::kMsgMButtonUp);
}

// A poll with a button down stamps the mouse's activity time; polls without input leave it.
TEST_F(MouseTest, OnlyPollsWithInputStampTheActivityTime)
{
    CInput& input = GetInput();
    CMouseController& mouse = input.GetMouseController();
    Button(Gap::Display::kMsgLButtonDown);
    Frame();
    const float stamped = mouse.GetTimerValue();
    EXPECT_NEAR(stamped, GetClock().GetSeconds(true), 0.05f);
    EXPECT_TRUE(mouse.WasActiveWithin(1.0f));
    Button(Gap::Display::kMsgLButtonUp);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(input.GetMouseActionMask(), 0u);
    // Compared exactly, because the poll that takes in the release must not stamp a new time any
    // more than the idle polls after it.
    EXPECT_EQ(mouse.GetTimerValue(), stamped);
}

TEST_F(MouseTest, ButtonsSetTheMouseMaskOnly)
{
    CInput& input = GetInput();
    Button(Gap::Display::kMsgLButtonDown);
    Frame();
    EXPECT_TRUE(input.GetMouseActionMask() & (1u << 4));
    EXPECT_TRUE(input.GetMousePressedMask() & (1u << 4));
    // A mouse button stays out of the player's pad, although the camera turn of a mouse drag does
    // reach the pad's axes.
    EXPECT_FALSE(input.GetController(0)->IsActionDown(4));
    EXPECT_EQ(input.GetMouseButtons(), 1u);
    EXPECT_EQ(input.GetPressedMouseButton(), 1);
    Button(Gap::Display::kMsgRButtonDown);
    Frame();
    EXPECT_EQ(input.GetPressedMouseButton(), 3);
}

// Polls of a still mouse skip its entries; a button or a new mapping after them counts.
TEST_F(MouseTest, AStillMouseSeesTheNextButtonAndMapping)
{
    CInput& input = GetInput();
    CMouseController& mouse = input.GetMouseController();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(input.GetMouseActionMask(), 0u);
    Button(Gap::Display::kMsgLButtonDown);
    Frame();
    EXPECT_TRUE(input.GetMousePressedMask() & (1u << 4));
    Frame(); // held without a new message
    EXPECT_TRUE(input.GetMouseActionMask() & (1u << 4));
    EXPECT_FALSE(input.GetMousePressedMask() & (1u << 4));
    Button(Gap::Display::kMsgLButtonUp);
    Frame();
    Frame();
    EXPECT_EQ(input.GetMouseActionMask(), 0u);
    // The mouse is at rest when the mapping changes, and the next left press must still give bit 5
    // in place of bit 4.
    mouse.SwapActions(4, 5);
    Button(Gap::Display::kMsgLButtonDown);
    Frame();
    EXPECT_EQ(input.GetMouseActionMask() & ((1u << 4) | (1u << 5)), 1u << 5);
    mouse.SwapActions(4, 5);
}

TEST_F(MouseTest, HideReasonsCombine)
{
    CInput& input = GetInput();
    input.SetCursorHidden(0xFFFFFFFFu, false);
    ASSERT_TRUE(input.IsCursorVisible());
    input.SetCursorHidden(2, true);
    input.SetCursorHidden(4, true);
    // ShowCursor returns the display count after its own change, so taking off the 1 just added
    // gives the count before the call; below 0 means hidden. From a count of -1 the call returns 0
    // and the check sees -1. The call after it restores the count.
    EXPECT_LT(os::ShowCursor(true) - 1, 0);
    os::ShowCursor(false);
    input.SetCursorHidden(2, false);
    EXPECT_FALSE(input.IsCursorVisible());
    input.SetCursorHidden(4, false);
    EXPECT_TRUE(input.IsCursorVisible());
    EXPECT_GE(os::ShowCursor(false) + 1, 0);
    os::ShowCursor(true);
}

TEST_F(MouseTest, AStillMouseHidesOnlyWhileThePlayerWalks)
{
    CInput& input = GetInput();
    Move(120, 100); // activity shows the cursor
    Frame();
    ASSERT_TRUE(input.IsCursorVisible());
    Frame(); // still, nothing held: left alone
    EXPECT_TRUE(input.IsCursorVisible());
    Keyboard()->setKey('W', true);
    Frame();
    EXPECT_FALSE(input.IsCursorVisible());
    Keyboard()->setKey('W', false);
    Move(121, 100);
    Frame();
    EXPECT_TRUE(input.IsCursorVisible());
}

TEST_F(MouseTest, PositionNeedsTheMouseInTheWindow)
{
    CInput& input = GetInput();
    // Neither start value is a possible result here, so the zeros checked after the mouse leaves
    // must have been written by the failing call.
    int32_t x = -1, y = -1;
    EXPECT_TRUE(input.GetMousePosition(x, y));
    EXPECT_EQ(x, 100); // no window: unscaled
    EXPECT_EQ(y, 100);
    Mouse()->handleMessage(Gap::Display::kMsgMouseLeave, 0, 0);
    EXPECT_FALSE(input.GetMousePosition(x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}
} // namespace

namespace
{
TEST_F(MouseTest, PositionScalesToTheDisplayUnlessTheWindowIsMinimised)
{
    using namespace Gap::Display;
    igWindowBackend* backend = igGetWindowBackend();
    backend->registerClass("InputMouseTestClass");
    const igWindowHandle window =
        backend->createWindow("InputMouseTestClass", "", 0, 0, 640, 480, kStylePopup);
    ASSERT_NE(window, 0u);
    igInputContext* context = GetInput().GetEngineInputManager();
    context->setWindowHandle(window);
    os::SRect client;
    ASSERT_TRUE(context->getClientRect(client));
    const int32_t width = client.m_right - client.m_left;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(GetInput().GetMousePosition(x, y));
    // The position is scaled by display width over client width and cut to a whole number, then
    // the client's left edge is added. A display twice as wide as the client area would turn 100
    // into 200 plus that edge.
    EXPECT_EQ(x, int32_t(float(GetDisplay().GetWidth()) / float(width) * 100.0f) + client.m_left);
    // With a client width of 0 the scale would divide by zero, so the call must still succeed and
    // give the unscaled position.
    backend->moveWindow(window, 0, 0, 0, 0); // minimised: no client area
    ASSERT_TRUE(GetInput().GetMousePosition(x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    // The context lets go of the handle first, so it never refers to a destroyed window.
    context->setWindowHandle(0);
    backend->destroyWindow(window);
}
} // namespace
