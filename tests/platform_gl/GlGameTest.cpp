// The game drawn by OpenGL on a virtual display: its frames presented through the OpenGL
// context, and the demo zone's picture against the reference kept beside this file.
#include "app/Display.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/options/GraphicsOptions.h"
#include "gap/GlVisualContext.h"
#include "platform_gl/Picture.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int32_t kShrink = 4;
const std::string kReference = std::string(QZT_SOURCE_DIR) + "/tests/platform_gl/demo_zone.png";

class GlGame : public GameTest
{
  protected:
    const char* VideoBackend() const override { return "sdl"; }
    Gap::Display::igVisualContext* Context() { return GetDisplay().GetRootGroup().get(); }
    // Loads the demo zone and lets it play for the seconds.
    void PlayDemoZone(float seconds)
    {
        ASSERT_STREQ(Gap::Display::igGetVideoBackendName(), "sdl") << "no OpenGL drawing: run under xvfb-run";
        ASSERT_TRUE(Exec("loadmap demo_zone"));
        ASSERT_TRUE(RunUntil(GameSeconds() + seconds));
    }
    // The last presented frame, shrunk.
    SPicture Shot()
    {
        SPicture picture;
        std::vector<uint8_t> pixels(size_t(4096) * 4096 * 4);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(Context()->readBackPresentation(pixels.data(), int32_t(pixels.size()), width, height));
        picture.m_width = width;
        picture.m_height = height;
        pixels.resize(size_t(width) * size_t(height) * 4);
        picture.m_rgba = std::move(pixels);
        return Shrink(picture, kShrink);
    }
};

// The game on the SDL backend draws and presents its frames through the OpenGL context:
// the picture read back is the window's, and the frame's draws end in the final pass to it.
TEST_F(GlGame, DemoZoneFramesArePresentedByOpenGL)
{
    PlayDemoZone(1.0f);
    const SPicture shot = Shot();
    Gap::Display::igVisualContext* context = Context();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Gap::Display::igGetSdlNativeWindow(context->getWindow())),
                           &width, &height);
    EXPECT_EQ(shot.m_width, width / kShrink);
    EXPECT_EQ(shot.m_height, height / kShrink);
    EXPECT_GT(width, 0);
    const int32_t draws = context->getLastFrameDrawCount();
    ASSERT_GT(draws, 0);
    const Gap::Display::igDrawRecord* last = context->getLastFrameDraw(draws - 1);
    EXPECT_EQ(last->m_target, context->getRenderDestination());
    EXPECT_STREQ(last->m_pixelShader, "add2tex.ps");
}

// The reference is made by this test only when the driver's "screenshot" command asks.
// The camera is put over the causeway's south-east: the brazier's flames, the south-east
// wall and the shadow that the lamp behind the wall throws towards the camera stand in the
// picture.
TEST_F(GlGame, DemoZoneLooksAsTheReference)
{
    PlayDemoZone(1.0f);
    GetCamera().ShowLocation({250.0f, -1350.0f, 650.0f}, {600.0f, -450.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const SPicture shot = Shot();
    ASSERT_GT(shot.m_width, 0);
    WritePng("demo_zone_shot.png", shot);
    if (getenv("QZT_RENEW_SCREENSHOT"))
    {
        ASSERT_TRUE(WritePng(kReference.c_str(), shot));
        GTEST_SKIP() << "reference renewed: " << kReference;
    }
    SPicture reference;
    ASSERT_TRUE(ReadPng(kReference.c_str(), reference)) << "no reference: make it with ./x screenshot";
    EXPECT_LT(DifferingShare(shot, reference, 12), 0.02)
        << "the picture is build/tests/platform_gl/demo_zone_shot.png";
    // Not a blank frame: the zone's drawing stands in it.
    EXPECT_GT(MeanBrightness(shot), 4.0);
}
} // namespace

namespace
{
// The game started at quality 0: no shadow atlas is made, and the zone still draws.
class GlGameAtQualityZero : public GlGame
{
  protected:
    void SetUp() override
    {
        GetGraphicsOptions().m_iStartQuality = 0;
        GlGame::SetUp();
    }
};

TEST_F(GlGameAtQualityZero, MakesNoShadowAtlasAndStillDrawsTheZone)
{
    ASSERT_EQ(GetGraphicsOptions().m_iStartQuality, 0);
    PlayDemoZone(1.0f);
    GetCamera().ShowLocation({250.0f, -1350.0f, 650.0f}, {600.0f, -450.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_LT(GetDisplay().GetTargetId(4), 0);
    Gap::Display::igVisualContext* context = Context();
    const int32_t draws = context->getLastFrameDrawCount();
    int32_t zoneDraws = 0;
    for (int32_t i = 0; i < draws; ++i)
    {
        const Gap::Display::igDrawRecord* draw = context->getLastFrameDraw(i);
        int32_t width = 0, height = 0;
        // Nothing draws into a target twice the tile wide and four tiles high.
        ASSERT_TRUE(context->getTargetSize(draw->m_target, width, height));
        EXPECT_FALSE(height == 2 * width && width >= 256) << "draw " << i << " into " << width << "x" << height;
        if (draw->m_target == GetDisplay().GetTargetId(1) && strncmp(draw->m_pixelShader, "lit", 3) == 0)
            ++zoneDraws;
    }
    EXPECT_GT(zoneDraws, 0);
    // The zone's lit geometry stands in the picture: far from a blank frame.
    EXPECT_GT(MeanBrightness(Shot()), 4.0);
}
} // namespace
