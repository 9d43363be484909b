// The display on the null backend: the 16:9 picture, the user-interface edges (y up),
// the video standard, creation from the settings, targets bound per frame, and the
// headless program opening its window at the settings' size.
#include "app/Display.h"
#include "core/data/ViewerSettings.h"
#include "game/options/GraphicsOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace Gap::Display;

namespace
{
// The limiting side keeps its full length and the other follows from 16:9, with the spare space
// halved. For 1280x1024 the height is 1280 * 9 / 16 = 720 and y is (1024 - 720) / 2 = 152; for
// 1680x1050 the spare 105 rows give y = 52, rounded down. 2560x1080 is too wide, so its bars are
// at the sides. 1366x768 is so near 16:9 that it fills the window and returns its own ratio.
TEST(DisplayPicture, FitsA16By9PictureInsideTheWindow)
{
    struct
    {
        int32_t width, height, x, y, viewportWidth, viewportHeight;
        float aspect;
    } cases[] = {
        {1920, 1080, 0, 0, 1920, 1080, 16.0f / 9.0f},   {1920, 1200, 0, 60, 1920, 1080, 16.0f / 9.0f},
        {1280, 1024, 0, 152, 1280, 720, 16.0f / 9.0f},  {1680, 1050, 0, 52, 1680, 945, 16.0f / 9.0f},
        {1366, 768, 0, 0, 1366, 768, 1366.0f / 768.0f}, {2560, 1080, 320, 0, 1920, 1080, 16.0f / 9.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Starting x and y at -1 makes a call that leaves them unwritten fail even in the rows
        // that expect 0.
        int32_t x = -1, y = -1, width = 0, height = 0;
        EXPECT_FLOAT_EQ(CDisplay::FitPicture(c.width, c.height, x, y, width, height), c.aspect);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(width, c.viewportWidth);
        EXPECT_EQ(height, c.viewportHeight);
    }
}

TEST(DisplayPicture, VideoStandardTextAlwaysFits)
{
    // In these rows adding 8 to a code adds the _wide ending: 1 gives pal and 9 gives pal_wide.
    // Code 15 has no name, yet still yields printable text with its ending.
    struct
    {
        uint32_t code;
        const char* text;
        bool pal;
    } cases[] = {{0, "ntsc", false},      {1, "pal", true},
                 {9, "pal_wide", true},   {14, "progressive_wide", false},
                 {15, "???_wide", false}, {0xF2, "hd", false}};
    for (const auto& c : cases)
    {
        char text[20];
        // Starts as the opposite of the expected value, so the call has to write the flag for both
        // outcomes.
        bool pal = !c.pal;
        CDisplay::FormatVideoStandard(c.code, text, int32_t(sizeof(text)), pal);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(pal, c.pal);
    }
    // Eight bytes hold seven characters and the terminator, so progressive_wide is cut to progres
    // instead of running past the buffer.
    char tiny[8];
    bool pal = false;
    CDisplay::FormatVideoStandard(14, tiny, int32_t(sizeof(tiny)), pal);
    EXPECT_STREQ(tiny, "progres");
}

TEST(ViewerSettingsRecord, StartsFromTheOptionsAndTakesTheViewerSection)
{
    // The registry is still empty here, so reading it must leave the constructor's values alone;
    // bit counts that nobody has set stay -1.
    Gap::igSmartPointer<Gap::Core::igRegistry> registry = Gap::Core::igRegistry::instantiateFromPool(nullptr);
    ViewerSettings plain(true, 1600, 900);
    plain.ReadRegistry(*registry);
    EXPECT_TRUE(plain.m_bFullScreen);
    EXPECT_EQ(plain.m_iWidth, 1600);
    EXPECT_EQ(plain.m_iHeight, 900);
    EXPECT_EQ(plain.m_iColorBits, -1);
    EXPECT_EQ(plain.m_iStencilBits, -1);
    EXPECT_TRUE(plain.m_bReportVideoFormat);

    const char text[] =
        "[Viewer]\nwidth = 1280\nfullScreen = false\ndepthBits = 24\nreportVideoFormat = no\n";
    // The length leaves out the literal's terminating zero.
    ASSERT_TRUE(registry->loadFromText(text, sizeof(text) - 1));
    // A fresh object shows that the section replaces only the keys it names: width becomes 1280,
    // while height keeps 900 from the constructor and the alpha bits stay -1.
    ViewerSettings viewer(true, 1600, 900);
    viewer.ReadRegistry(*registry);
    EXPECT_EQ(viewer.m_iWidth, 1280);
    EXPECT_EQ(viewer.m_iHeight, 900);
    EXPECT_FALSE(viewer.m_bFullScreen);
    EXPECT_EQ(viewer.m_iDepthBits, 24);
    EXPECT_EQ(viewer.m_iAlphaBits, -1);
    EXPECT_FALSE(viewer.m_bReportVideoFormat);

    // Release returns true only when the last reference goes, here on the second call. The object
    // is on the stack, so that result must only report the fact and not delete it.
    viewer.AddRef();
    viewer.AddRef();
    EXPECT_FALSE(viewer.Release());
    EXPECT_TRUE(viewer.Release());
}

// Brings a display up on the null backend with the given options.
class DisplayOnNullBackend : public ::testing::Test
{
  protected:
    void Init(int32_t width, int32_t height, bool fullScreen, int32_t quality = 2)
    {
        // The options are shared by the whole process, so they are saved before being changed and
        // TearDown puts them back. Each test has to call Init, or TearDown would write back an
        // m_saved that was never filled.
        CGraphicsOptions& options = GetGraphicsOptions();
        m_saved = options;
        options.m_iWidth = width;
        options.m_iHeight = height;
        options.m_iFullscreen = fullScreen ? 1 : 0;
        options.m_iStartQuality = quality;
        ASSERT_TRUE(m_display.Init());
        m_context = m_display.GetRootGroup().get();
        ASSERT_NE(m_context, nullptr);
    }
    void TearDown() override
    {
        // A test may already have shut the display down itself, so a second Shutdown has to be
        // harmless.
        m_display.Shutdown();
        GetGraphicsOptions() = m_saved;
    }
    CDisplay m_display;
    CGraphicsOptions m_saved;
    igVisualContext* m_context = nullptr;
};

TEST_F(DisplayOnNullBackend, A1280By1024DisplayGetsA720PictureAt152)
{
    Init(1280, 1024, false);
    EXPECT_EQ(m_display.GetWidth(), 1280);
    EXPECT_EQ(m_display.GetHeight(), 1024);
    EXPECT_EQ(m_display.GetViewportX(), 0);
    EXPECT_EQ(m_display.GetViewportY(), 152);
    EXPECT_EQ(m_display.GetViewportWidth(), 1280);
    EXPECT_EQ(m_display.GetViewportHeight(), 720);
    EXPECT_FLOAT_EQ(m_display.GetAspect(), 16.0f / 9.0f);
    EXPECT_TRUE(m_display.GetWindow()->hasSystemWindow());
    EXPECT_FALSE(m_display.GetWindow()->isFullScreen());
    EXPECT_STREQ(m_display.GetVideoStandard(), "hd_wide");
    EXPECT_FALSE(m_display.IsPal());
    EXPECT_FALSE(m_display.IsFullHD());
    EXPECT_FLOAT_EQ(m_display.GetUIScaleToReferenceX(), m_display.GetHalfWidth() / 1920.0f);

    // Targets: the back buffer, the picture-sized main target, two small ones, the
    // quality targets.
    int32_t width = 0, height = 0;
    m_display.GetTargetSize(0, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    m_display.GetTargetSize(1, width, height);
    EXPECT_EQ(height, 720);
    m_display.GetTargetSize(3, width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 176);
    m_display.GetTargetSize(4, width, height);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 4096);
    // Not every target has a depth buffer: 4 has one and 5 does not. An id of -1 means there is
    // none, which is also the answer for a target number that does not exist.
    EXPECT_GE(m_display.GetDepthTargetId(4), 0);
    EXPECT_EQ(m_display.GetDepthTargetId(5), -1);
    EXPECT_EQ(m_display.GetTargetId(8), -1);
    EXPECT_EQ(m_display.GetTargetDescription(1)->m_depthBits, 24);
}

TEST_F(DisplayOnNullBackend, AFrameBindsTargetsAndEndsTheScene)
{
    Init(1280, 1024, false);
    // Drops what Init recorded, so the counts below cover this frame only.
    m_context->clearRecord();
    m_display.BeginFrame(); // letterboxed: black bars first
    ASSERT_TRUE(m_display.BeginRenderTarget(0, 3));
    int32_t x, y, width, height;
    m_context->getViewport(x, y, width, height);
    EXPECT_EQ(y, 152); // the display-sized target draws the 16:9 picture
    EXPECT_EQ(height, 720);
    ASSERT_TRUE(m_display.BeginRenderTarget(2, 1));
    m_context->getViewport(x, y, width, height);
    EXPECT_EQ(width, 320);
    EXPECT_TRUE(m_display.BeginRenderTarget(7, 3)); // no such target
    m_display.EndFrame();
    EXPECT_EQ(m_context->getFrameCount(), 1u);

    uint32_t clears = 0, scenes = 0;
    for (uint32_t i = 0; i < m_context->getDrawCallCount(); ++i)
    {
        clears += m_context->getDrawCall(i)->m_kind == kDrawClear;
        scenes += m_context->getDrawCall(i)->m_kind == kDrawBeginScene;
    }
    // The clears add up as one for the bars and one each for targets 0 and 2; the missing target 7
    // adds none. There is one scene because it stays open across the change of target until
    // EndFrame.
    EXPECT_EQ(clears, 3u);
    EXPECT_EQ(scenes, 1u);

    // A depth clear keeps the colour that earlier layers drew into the target.
    m_context->clearRecord();
    m_display.ClearDepth();
    ASSERT_EQ(m_context->getDrawCallCount(), 1u);
    EXPECT_EQ(uint32_t(m_context->getDrawCall(0)->m_values[0]), uint32_t(kClearDepth | kClearStencil));

    // A scene that cannot begin leaves the back buffer bound.
    m_context->failNextBeginScene();
    EXPECT_FALSE(m_display.BeginRenderTarget(2, 0));
    EXPECT_EQ(m_context->getRenderTarget(), m_display.GetTargetId(0));
}

TEST_F(DisplayOnNullBackend, FullScreenClipsTheCursorAndLowQualityMakesNoQualityTargets)
{
    // Must come before Init, which clips the cursor; a clip recorded by an earlier test would
    // otherwise satisfy the check.
    os::ResetRecord();
    Init(1920, 1080, true, 0);
    EXPECT_TRUE(m_display.GetWindow()->isFullScreen());
    EXPECT_TRUE(os::IsCursorClipped());
    EXPECT_EQ(m_display.GetViewportY(), 0);
    EXPECT_TRUE(m_display.IsFullHD());
    EXPECT_EQ(m_display.GetTargetId(4), -1);
    EXPECT_EQ(m_display.GetTargetId(5), -1);
    EXPECT_EQ(m_context->getMaxTextureAnisotropy(), 4);

    EXPECT_TRUE(m_display.PumpAndPresent());
    // The message is only queued here; the next pump handles it and returns false, which tells the
    // caller to stop.
    igGetWindowBackend()->postMessage(m_display.GetWindow()->getHandle(), igMessage{kMsgClose, 0, 0});
    EXPECT_FALSE(m_display.PumpAndPresent());
    m_display.Shutdown();
    EXPECT_EQ(m_display.GetTargetId(0), -1);
    int32_t width = 0, height = 0;
    m_display.GetTargetSize(1, width, height);
    EXPECT_EQ(width, -1);
    EXPECT_FALSE(m_display.PumpAndPresent());
}

TEST_F(DisplayOnNullBackend, UserInterfaceEdgesGrowUpward)
{
    Init(1920, 1080, false);
    // The height is fixed at 384 units and the width follows the aspect: 384 * 16 / 9 = 682.67.
    // That is the whole span from left to right, centred on x = 256, so the edges are 256 - 341.33
    // = -85.33 and 597.33.
    EXPECT_NEAR(m_display.GetHalfWidth(), 682.67f, 0.01f);
    EXPECT_FLOAT_EQ(m_display.GetHalfHeight(), 384.0f);
    EXPECT_NEAR(m_display.GetScreenLeft(), -85.33f, 0.01f);
    EXPECT_NEAR(m_display.GetScreenRight(), 597.33f, 0.01f);
    EXPECT_FLOAT_EQ(m_display.GetScreenCenterX(), 256.0f);
    EXPECT_FLOAT_EQ(m_display.GetScreenTop(), 384.0f);
    EXPECT_FLOAT_EQ(m_display.GetScreenBottom(), 0.0f);
    // The safe area is inset by 3.5% of the width at the left and 7.5% of the height at top and
    // bottom: 28.8 units, giving 355.2 and 28.8.
    EXPECT_NEAR(m_display.GetSafeLeft(), -85.33f + 682.67f * 0.035f, 0.01f);
    EXPECT_FLOAT_EQ(m_display.GetSafeTop(), 384.0f - 384.0f * 0.075f);
    EXPECT_FLOAT_EQ(m_display.GetSafeBottom(), 384.0f * 0.075f);
    EXPECT_LT(m_display.GetSafeBottom(), m_display.GetSafeTop());
    EXPECT_FLOAT_EQ(m_display.GetAspectWidth(), 384.0f);
}

TEST(DisplayBeforeInit, IsA4By3VirtualScreen)
{
    CDisplay display;
    // 512 by 384 is 4:3, and centred on 256 it runs from exactly 0 to 512.
    EXPECT_FLOAT_EQ(display.GetHalfWidth(), 512.0f);
    EXPECT_FLOAT_EQ(display.GetScreenLeft(), 0.0f);
    EXPECT_FLOAT_EQ(display.GetScreenRight(), 512.0f);
    EXPECT_FALSE(display.PumpAndPresent());
    // With no targets made yet, binding one counts as success, just as for a missing target after
    // Init.
    EXPECT_TRUE(display.BeginRenderTarget(0, 3));
}
} // namespace
