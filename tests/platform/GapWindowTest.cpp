// The engine layer's display area: the null window backend, the visual context's
// mode list, targets and recorded frames, and the base input devices.
#include "gap/Window.h"

#include <gtest/gtest.h>

using namespace Gap::Display;
using Gap::igSmartPointer;

// The order matters to the backend: a class must be registered before a window of it can be
// created, and a create that fails gives handle 0. A second registration of the same name is
// refused, not ignored.
TEST(GapWindowBackend, NullWindowsHoldSizeAndMessages)
{
    igWindowBackend* backend = igGetNullWindowBackend();
    EXPECT_STREQ(backend->getName(), "null");
    EXPECT_EQ(backend->createWindow("GapTestClass", "t", 0, 0, 100, 100, kStyleFramed), 0u); // class missing
    ASSERT_TRUE(backend->registerClass("GapTestClass"));
    EXPECT_FALSE(backend->registerClass("GapTestClass"));
    // The position and size are those of the whole window. The frame takes 1 pixel on the left and
    // 20 at the top, so the client area starts at (10 + 1, 20 + 20) = (11, 40). It takes 2 across
    // and 21 down in total, which leaves 102 - 2 = 100 by 121 - 21 = 100.
    igWindowHandle window = backend->createWindow("GapTestClass", "t", 10, 20, 102, 121, kStyleFramed);
    ASSERT_NE(window, 0u);
    os::SRect client;
    ASSERT_TRUE(backend->getClientRect(window, client));
    EXPECT_EQ(client.m_right, 100);
    EXPECT_EQ(client.m_bottom, 100);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(backend->getClientOrigin(window, x, y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 40);

    // Messages come out in the order they were posted, and an empty queue makes takeMessage return
    // false instead of waiting.
    EXPECT_TRUE(backend->postMessage(window, igMessage{kMsgMove, 1, 2}));
    EXPECT_TRUE(backend->postMessage(window, igMessage{kMsgClose, 3, 4}));
    igMessage message;
    ASSERT_TRUE(backend->takeMessage(window, message));
    EXPECT_EQ(message.m_message, kMsgMove);
    ASSERT_TRUE(backend->takeMessage(window, message));
    EXPECT_EQ(message.m_lParam, 4);
    EXPECT_FALSE(backend->takeMessage(window, message));

    backend->destroyWindow(window);
    EXPECT_FALSE(backend->isWindow(window));
    EXPECT_FALSE(backend->postMessage(window, igMessage{}));
    // A name left registered would make the next registerClass for it on this backend fail.
    backend->unregisterClass("GapTestClass");
}

TEST(GapWindowBackend, PointParamsKeepTheirSign)
{
    // A negative x packed beside a positive y: x must come back as -5, not as a large positive
    // number, and its sign must not spill into y.
    int64_t param = igMakePointParam(-5, 300);
    EXPECT_EQ(igPointParamX(param), -5);
    EXPECT_EQ(igPointParamY(param), 300);
}

TEST(GapVisualContext, ModeListComesFromTheSettingElseTheDefault)
{
    igSmartPointer<igVisualContext> context = igCreateVisualContext(nullptr);
    ASSERT_EQ(context->getModeCount(), 3);
    EXPECT_EQ(context->getModes()[0].m_width, 1280);
    // 60000/1001 is about 59.94 Hz; refresh rates are kept as fractions so that such rates stay
    // exact.
    EXPECT_EQ(context->getModes()[1].m_refreshNumerator, 60000);
    EXPECT_EQ(context->getModes()[1].m_refreshDenominator, 1001);
    EXPECT_EQ(context->getModes()[2].m_refreshNumerator, 60);

    igDisplayMode modes[4];
    // A decimal rate becomes a fraction over a power of ten (59.94 gives 5994/100), a rate may
    // also be written as a fraction, and a space after the comma is accepted.
    ASSERT_EQ(igVisualContext::parseModes("640x480@60, 1920x1080@59.94,2560x1440@144/1", modes, 4), 3);
    EXPECT_EQ(modes[1].m_refreshNumerator, 5994);
    EXPECT_EQ(modes[1].m_refreshDenominator, 100);
    EXPECT_EQ(modes[2].m_width, 2560);
    // In turn: no refresh rate, a zero width, a zero denominator, a wrong separator and trailing
    // text. Each makes the whole parse return 0.
    const char* bad[] = {"640x480", "0x480@60", "640x480@60/0", "640*480@60", "640x480@60junk"};
    for (const char* text : bad)
        EXPECT_EQ(igVisualContext::parseModes(text, modes, 4), 0) << text;
    EXPECT_EQ(igVisualContext::parseModes("1x1@1,2x2@2", modes, 1), 0); // more than fits

    Gap::Core::igRegistry& settings = igGetEngineSettings();
    const char text[] = "[Display]\nmodes = 800x600@50, 1024x768@60\n";
    // The length leaves out the literal's terminating zero.
    ASSERT_TRUE(settings.loadFromText(text, sizeof(text) - 1));
    igSmartPointer<igVisualContext> configured = igCreateVisualContext(nullptr);
    // The settings are shared, so they are cleared before the assertions, where a failure would
    // leave the test early and hand these modes to later contexts. The context still has its two
    // modes because it read them when it was created.
    settings.clear();
    ASSERT_EQ(configured->getModeCount(), 2);
    EXPECT_EQ(configured->getModes()[1].m_width, 1024);
}

TEST(GapVisualContext, RecordsTargetsScenesAndFrames)
{
    igSmartPointer<igVisualContext> context = igCreateVisualContext(nullptr);
    EXPECT_FALSE(context->beginScene()); // not created yet
    ASSERT_TRUE(context->create(igVisualContextCreateInfo{}));
    igRenderTargetDesc desc;
    desc.m_width = 320;
    desc.m_height = 176;
    int32_t target = context->createRenderTarget(desc);
    int32_t depth = context->createDepthTarget(320, 176, 24);
    ASSERT_GE(target, 0);
    ASSERT_GE(depth, 0);
    desc.m_width = 0;
    EXPECT_EQ(context->createRenderTarget(desc), -1);
    int32_t width = 0, height = 0;
    // An unknown target also overwrites the outputs: width goes from 0 to -1.
    EXPECT_FALSE(context->getTargetSize(99, width, height));
    EXPECT_EQ(width, -1);

    context->setRenderTarget(target, depth);
    ASSERT_TRUE(context->beginScene());
    context->setViewport(1, 2, 3, 4, 0.0f, 1.0f);
    // The engine's y counts from the bottom edge; the device takes the top edge.
    int32_t x = 0, top = -1, w = 0, h = 0;
    EXPECT_TRUE(context->getDeviceViewport(x, top, w, h));
    EXPECT_EQ(top, 176 - 2 - 4);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(h, 4);
    context->clear(kClearColor | kClearDepth);
    context->endScene();
    EXPECT_EQ(context->getFrameCount(), 1u);
    // The five calls are set target, begin scene, viewport, clear and end scene. Creating targets
    // and asking for the device viewport add none.
    ASSERT_EQ(context->getDrawCallCount(), 5u);
    EXPECT_EQ(context->getDrawCall(0)->m_kind, kDrawSetRenderTarget);
    EXPECT_EQ(context->getDrawCall(2)->m_values[3], 4);
    EXPECT_EQ(context->getDrawCall(3)->m_values[0], int32_t(kClearColor | kClearDepth));
    EXPECT_EQ(context->getDrawCall(4)->m_kind, kDrawEndScene);
    EXPECT_EQ(context->getDrawCall(5), nullptr);

    // The failure is used up by one call, so the second beginScene succeeds.
    context->failNextBeginScene();
    EXPECT_FALSE(context->beginScene());
    EXPECT_TRUE(context->beginScene());

    // The ring keeps the newest calls.
    for (int i = 0; i < igVisualContext::kMaxDrawCalls + 10; ++i)
        context->clear(uint32_t(i));
    // Index 0 is the oldest call kept. The loop makes kMaxDrawCalls + 10 clears, so the last index
    // holds the final one, whose value is kMaxDrawCalls + 9.
    EXPECT_EQ(context->getDrawCall(igVisualContext::kMaxDrawCalls - 1)->m_values[0],
              igVisualContext::kMaxDrawCalls + 9);
}

TEST(GapVisualContext, SwapChainSwitchesCanBeRefused)
{
    igSmartPointer<igVisualContext> context = igCreateVisualContext(nullptr);
    context->failSwapChainSwitches(2);
    EXPECT_FALSE(context->setSwapChainFullScreen(true));
    EXPECT_FALSE(context->setSwapChainFullScreen(true));
    EXPECT_TRUE(context->setSwapChainFullScreen(true));
    EXPECT_TRUE(context->getSwapChainFullScreen());
    // Refused attempts count too: two refusals and one success.
    EXPECT_EQ(context->getSwapChainSwitchAttempts(), 3);
}

TEST(GapInputDevices, BaseDevicesKeepSignalsKeysAndCursorName)
{
    igSmartPointer<igMouseInputDevice> mouse = Gap::Core::instantiateFromPool<igMouseInputDevice>(nullptr);
    EXPECT_EQ(mouse->setSignalValue(igMouseInputDevice::kSignalX, 5.0f), 0);
    EXPECT_EQ(mouse->setSignalValue(0, 1.0f), 1);
    EXPECT_FALSE(mouse->loadCursor("attack", "x.cur", true));
    // The name is kept even though loadCursor has just refused it; null removes it.
    mouse->setCursor("attack");
    EXPECT_STREQ(mouse->getCursorName(), "attack");
    mouse->setCursor(nullptr);
    EXPECT_EQ(mouse->getCursorName(), nullptr);

    float values[3] = {1.0f, 2.0f, 3.0f};
    mouse->setCurrentSignals(values, 3);
    // Three values fill signals 0 to 2; an index on either side of them reads 0.
    EXPECT_EQ(mouse->getSignal(2), 3.0f);
    EXPECT_EQ(mouse->getSignal(3), 0.0f);
    EXPECT_EQ(mouse->getSignal(-1), 0.0f);

    igKeyboardInputDevice keyboard;
    EXPECT_TRUE(keyboard.handleMessage(kMsgKeyDown, 'W', 0));
    EXPECT_TRUE(keyboard.isKeyDown('W'));
    // A plain key-down is undone by a system key-up, which Windows sends when Alt is held at the
    // release. Without this the key would stay down.
    EXPECT_TRUE(keyboard.handleMessage(kMsgSysKeyUp, 'W', 0));
    EXPECT_FALSE(keyboard.isKeyDown('W'));
    EXPECT_FALSE(keyboard.handleMessage(kMsgKeyDown, 4096, 0));
    EXPECT_FALSE(keyboard.handleMessage(kMsgMouseMove, 0, 0));
    // Key signals by the engine's key codes: the arrows move above 127; a code the
    // keyboard does not have reads 0.
    EXPECT_TRUE(keyboard.handleMessage(kMsgKeyDown, 0x26, 0));
    // Messages carry Windows key codes, where 0x26 is the up arrow, while getSignal takes the
    // engine's codes, where that key is 129.
    EXPECT_EQ(keyboard.getSignal(129), 1.0f);
    EXPECT_EQ(keyboard.getSignal(0x26), 0.0f);
    EXPECT_TRUE(keyboard.setKey(255, true));
    EXPECT_EQ(keyboard.getSignal(255), 1.0f);
    // 255 is the last code the keyboard holds; 256 is refused.
    EXPECT_FALSE(keyboard.setKey(256, true));
    for (int32_t code : {256, 1000, -1})
        EXPECT_EQ(keyboard.getSignal(code), 0.0f) << code;

    // A tap shorter than a frame (down and up between two updates) reads down for the
    // update after it, then up; a key held across an update is released at once.
    igKeyboardInputDevice taps;
    taps.update();
    ASSERT_TRUE(taps.setKey(27, true));
    ASSERT_TRUE(taps.setKey(27, false));
    EXPECT_EQ(taps.getSignal(27), 0.0f) << "before the update";
    taps.update();
    // Code that looks at the keys once per update would otherwise miss the whole tap.
    EXPECT_EQ(taps.getSignal(27), 1.0f) << "the tap's frame";
    taps.update();
    EXPECT_EQ(taps.getSignal(27), 0.0f) << "the frame after";
    ASSERT_TRUE(taps.setKey(13, true));
    taps.update();
    EXPECT_EQ(taps.getSignal(13), 1.0f);
    // The same down and up as for key 27, but with an update in between that already showed the
    // press, so the release is not held back for another frame.
    ASSERT_TRUE(taps.setKey(13, false));
    taps.update();
    EXPECT_EQ(taps.getSignal(13), 0.0f) << "a key seen down is no tap";
}
