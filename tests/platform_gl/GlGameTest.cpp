// The game drawn by OpenGL on a virtual display: the demo zone's picture against the
// reference kept beside this file, and the gamma setting's effect on the picture.
#include "app/Display.h"
#include "game/GameFixture.h"
#include "game/options/Options.h"
#include "gap/GlVisualContext.h"
#include "platform_gl/Picture.h"

#include <cstdlib>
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

// The reference is made by this test only when the driver's "screenshot" command asks.
TEST_F(GlGame, DemoZoneLooksAsTheReference)
{
    PlayDemoZone(3.0f);
    const SPicture shot = Shot();
    for (int32_t i = 0; i < Context()->getLastFrameDrawCount(); ++i)
        if (const auto* d = Context()->getLastFrameDraw(i))
            printf("DBG t=%d vs=%s ps=%s prim=%d n=%d blend=%d tex0=%d vp=%d,%d,%d,%d\n", d->m_target, d->m_vertexShader, d->m_pixelShader, d->m_primitive, d->m_count, d->m_blend, d->m_textures[0], d->m_viewport[0], d->m_viewport[1], d->m_viewport[2], d->m_viewport[3]);
    { const float* p = Context()->getProjectionMatrix(); printf("DBG proj %f %f %f %f / %f %f\n", p[0], p[5], p[10], p[11], p[14], p[15]); }
    ASSERT_GT(shot.m_width, 0);
    WritePng("demo_zone_shot.png", shot);
    if (getenv("QZT_RENEW_SCREENSHOT"))
    {
        ASSERT_TRUE(WritePng(kReference.c_str(), shot));
        GTEST_SKIP() << "reference renewed: " << kReference;
    }
    SPicture reference;
    ASSERT_TRUE(ReadPng(kReference.c_str(), reference)) << "no reference: make it with ./x screenshot";
    EXPECT_LT(DifferingShare(shot, reference, 12), 0.02) << "the picture is build/tests/platform_gl/demo_zone_shot.png";
    // Not a blank frame: the zone's drawing stands in it.
    EXPECT_GT(MeanBrightness(shot), 4.0);
}

TEST_F(GlGame, GammaOptionsMoveTheMeanBrightnessOppositeWays)
{
    PlayDemoZone(1.0f);
    double means[3] = {};
    const float options[3] = {0.5f, 0.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        GetOptions().SetGamma(options[i]);
        ASSERT_TRUE(RunUntil(GameSeconds() + 0.2f));
        means[i] = MeanBrightness(Shot());
    }
    EXPECT_LT(means[1], means[0]);
    EXPECT_GT(means[2], means[0]);
}
} // namespace
