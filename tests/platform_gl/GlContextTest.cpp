// The OpenGL visual context on a window of the SDL backend under a virtual display:
// clears and draws reach the read-back picture under the blend, mask, alpha-test and
// viewport states; targets are framebuffers whose textures later draws sample; the draw
// record is the null context's; a program that does not compile stops the device.
#include "app/engine/Win32Window.h"
#include "gap/GlVisualContext.h"
#include "gap/Texture.h"
#include "render/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Gap::Display;
using Gap::igSmartPointer;

namespace
{
constexpr int32_t kWidth = 64, kHeight = 48;

// One vertex of the builders' plain layout.
struct SVertex
{
    float m_position[3];
    uint32_t m_colour; // as the builders pack it: red in the low byte, alpha in the high one
    float m_uv[2];
};
static_assert(sizeof(SVertex) == 24, "the plain layout");

// 0xAARRGGBB in the builders' packing.
uint32_t Packed(uint32_t argb)
{
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

// A strip over the rectangle, all in one colour (0xAARRGGBB).
void Quad(SVertex out[4], float x0, float y0, float x1, float y1, uint32_t colour)
{
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int32_t i = 0; i < 4; ++i)
        out[i] = SVertex{{corners[i][0], corners[i][1], 0.5f}, Packed(colour), {0.0f, 0.0f}};
}

class GlContext : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(igSelectWindowBackend("sdl"));
        ASSERT_STREQ(igGetWindowBackend()->getName(), "sdl") << "no display: run the test under xvfb-run";
        igGlVisualContext::setShaderFolder(QZT_SOURCE_DIR "/data/shaders/glsl");
        igGlVisualContext::setKeepPresentation(true);
        m_window = Gap::Core::instantiateFromPool<igWin32Window>(nullptr);
        m_context = igCreateVisualContext(nullptr);
        ASSERT_NE(dynamic_cast<igGlVisualContext*>(m_context.get()), nullptr);
        ASSERT_TRUE(m_context->create(igVisualContextCreateInfo{}));
        m_window->setVisualContext(m_context.get());
    }
    void Open()
    {
        ASSERT_TRUE(m_window->open("GL test", kWidth, kHeight));
        m_window->processMessages(nullptr);
    }
    void TearDown() override
    {
        igGlVisualContext::setShaderFolder("");
        if (m_window) m_window->close();
        m_context = nullptr;
        igSelectWindowBackend("null");
    }
    // Starts a frame on the window's surface cleared to the colour.
    void Begin(uint32_t clearColour)
    {
        ASSERT_TRUE(m_context->beginScene());
        m_context->setRenderTarget(m_context->getRenderDestination(), -1);
        m_context->setViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        m_context->setClearColor(clearColour);
        m_context->clear(kClearColor | kClearDepth);
    }
    void Draw(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        Quad(m_quad, x0, y0, x1, y1, colour);
        ASSERT_TRUE(m_context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, m_quad, 0, 4));
    }
    // Ends the frame and gives the pixel at (x, y), y from the top, as 0xRRGGBB.
    uint32_t EndAndRead(int32_t x, int32_t y)
    {
        m_context->endScene();
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(m_context->readBackPresentation(pixels.data(), int32_t(pixels.size()), width, height));
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        m_pixels = pixels;
        return Pixel(x, y);
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = &m_pixels[(size_t(y) * kWidth + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    igSmartPointer<igWin32Window> m_window;
    igSmartPointer<igVisualContext> m_context;
    SVertex m_quad[4];
    std::vector<uint8_t> m_pixels;
};

// The post-process's screen quad: positions over the whole view, texture rows from the top.
igSmartPointer<igVertexArray> ScreenQuad()
{
    igVertexArray2Helper helper;
    if (!helper.begin(igVertexArray::kFormatPosition | igVertexArray::kFormatTexCoord0, 4)) return nullptr;
    const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        helper.setPosition(i, corners[i][0], corners[i][1], 0);
        helper.setTexCoord(i, corners[i][2], corners[i][3]);
    }
    return helper.finish();
}

// Each channel within two steps.
bool Near(uint32_t a, uint32_t b)
{
    for (int32_t shift = 0; shift < 24; shift += 8)
    {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

TEST_F(GlContext, DrawsUnderTheBlendMaskAndAlphaTestStates)
{
    Open();
    ASSERT_STREQ(m_context->getBackendName(), "sdl");
    ASSERT_STREQ(igGetVideoBackendName(), "sdl");
    struct SCase
    {
        const char* m_what;
        bool m_blend;
        int32_t m_source, m_dest;
        uint32_t m_mask;
        bool m_alphaTest;
        uint32_t m_colour, m_expected;
    };
    const int32_t kOne = IG_GFX_BLENDING_FUNCTION_ONE, kSrcAlpha = IG_GFX_BLENDING_FUNCTION_SRC_ALPHA,
                  kInvSrcAlpha = IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA;
    const SCase cases[] = {
        {"opaque", false, kOne, kOne, kColorMaskAll, false, 0xFF00FF00u, 0x00FF00u},
        {"additive over the grey", true, kOne, kOne, kColorMaskAll, false, 0xFF400000u, 0xC08080u},
        {"half alpha over the grey", true, kSrcAlpha, kInvSrcAlpha, kColorMaskAll, false, 0x80FFFFFFu, 0xC0C0C0u},
        {"red and alpha masked off", false, kOne, kOne, kColorMaskGreen | kColorMaskBlue, false, 0xFF0000FFu,
         0x8000FFu},
        {"alpha test drops a faint pixel", false, kOne, kOne, kColorMaskAll, true, 0x20FF0000u, 0x808080u},
        {"alpha test keeps a strong one", false, kOne, kOne, kColorMaskAll, true, 0xF0FF0000u, 0xFF0000u},
    };
    for (const SCase& c : cases)
    {
        Begin(0xFF808080u);
        m_context->setSwitch(kSwitchBlend, c.m_blend);
        m_context->setBlendFunction(c.m_source, c.m_dest);
        m_context->setColorMask(c.m_mask);
        m_context->setSwitch(kSwitchAlphaTest, c.m_alphaTest);
        Draw(-1, -1, 1, 1, c.m_colour);
        const uint32_t got = EndAndRead(kWidth / 2, kHeight / 2);
        EXPECT_TRUE(Near(got, c.m_expected)) << c.m_what << ": 0x" << std::hex << got;
    }
}

namespace
{
Gap::Sg::igTextureAttr* g_lookedUp = nullptr;
Gap::Sg::igTextureAttr* LookUp(int32_t texture)
{
    return texture == 7 ? g_lookedUp : nullptr;
}
} // namespace

// Every engine image goes up one way: its rows top first, v = 1 its top row. A quad whose
// top edge takes v = 1 shows the image upright; the vertex colour's red stays red.
TEST_F(GlContext, AnImageShowsUprightAndVertexColoursKeepTheirOrder)
{
    Open();
    igSmartPointer<Gap::Gfx::igImage> image = Gap::Gfx::igImage::instantiateFromPool(nullptr);
    // Two rows: red over blue.
    const uint8_t rows[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    ASSERT_TRUE(image->setPixels(1, 2, &rows[0][0]));
    igSmartPointer<Gap::Sg::igTextureAttr> attr = Gap::Sg::igTextureAttr::instantiateFromPool(nullptr);
    attr->setImage(image.get());
    attr->setMinFilter(::IG_GFX_TEXTURE_FILTER_NEAREST);
    attr->setMagFilter(::IG_GFX_TEXTURE_FILTER_NEAREST);
    g_lookedUp = attr.get();
    igGlVisualContext::setTextureLookup(LookUp);
    Begin(0xFF000000u);
    m_context->setTextureEnabled(0, true);
    m_context->bindTexture(0, 7);
    Quad(m_quad, -1, -1, 1, 1, 0xFFFFFFFFu);
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // bottom corners first
    for (int32_t i = 0; i < 4; ++i)
        m_quad[i].m_uv[1] = v[i];
    ASSERT_TRUE(m_context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, m_quad, 0, 4));
    EXPECT_TRUE(Near(EndAndRead(kWidth / 2, 4), 0xFF0000u)) << "top: 0x" << std::hex << Pixel(kWidth / 2, 4);
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight - 4), 0x0000FFu)) << "bottom: 0x" << std::hex
                                                                 << Pixel(kWidth / 2, kHeight - 4);

    // The image changed in place goes up again.
    const uint8_t green[2][4] = {{0, 255, 0, 255}, {0, 255, 0, 255}};
    ASSERT_TRUE(image->setPixels(1, 2, &green[0][0]));
    Begin(0xFF000000u);
    m_context->setTextureEnabled(0, true);
    m_context->bindTexture(0, 7);
    ASSERT_TRUE(m_context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, m_quad, 0, 4));
    EXPECT_TRUE(Near(EndAndRead(kWidth / 2, 4), 0x00FF00u));

    // Untextured, a quad in red, a quad in blue: each as packed.
    for (uint32_t colour : {0xFFFF0000u, 0xFF0000FFu, 0xFF206080u})
    {
        Begin(0xFF000000u);
        m_context->setTextureEnabled(0, false);
        Draw(-1, -1, 1, 1, colour);
        EXPECT_TRUE(Near(EndAndRead(kWidth / 2, kHeight / 2), colour & 0xFFFFFFu))
            << std::hex << colour << " read 0x" << Pixel(kWidth / 2, kHeight / 2);
    }
    igGlVisualContext::setTextureLookup(nullptr);
    g_lookedUp = nullptr;
}

TEST_F(GlContext, ViewportYCountsFromTheBottomAndStripsAndFansFillIt)
{
    Open();
    for (int32_t primitive : {int32_t(IG_GFX_DRAW_TRIANGLE_STRIP), int32_t(IG_GFX_DRAW_TRIANGLE_FAN)})
    {
        Begin(0xFF000000u);
        m_context->setViewport(0, 0, kWidth, kHeight / 2, 0.0f, 1.0f);
        // A fan takes the corners around; a strip zig-zags.
        Quad(m_quad, -1, -1, 1, 1, 0xFFFFFFFFu);
        if (primitive == IG_GFX_DRAW_TRIANGLE_FAN) std::swap(m_quad[2], m_quad[3]);
        ASSERT_TRUE(m_context->drawUserPrimitive(primitive, m_quad, 0, 4));
        EXPECT_EQ(EndAndRead(2, kHeight - 2), 0xFFFFFFu) << "bottom left of primitive " << primitive;
        EXPECT_EQ(Pixel(kWidth - 2, kHeight * 3 / 4), 0xFFFFFFu);
        EXPECT_EQ(Pixel(2, 2), 0u) << "top left stays clear";
        EXPECT_EQ(Pixel(kWidth / 2, kHeight / 4), 0u);
    }
}

TEST_F(GlContext, TargetsAreFramebuffersThatLaterDrawsSample)
{
    Open();
    igRenderTargetDesc desc;
    desc.m_width = 16;
    desc.m_height = 16;
    const int32_t target = m_context->createRenderTarget(desc);
    ASSERT_GE(target, 0);
    ASSERT_TRUE(m_context->beginScene());
    ASSERT_TRUE(m_context->setRenderTarget(target, -1));
    m_context->setViewport(0, 0, 16, 16, 0.0f, 1.0f);
    m_context->setClearColor(0xFF0000FFu);
    m_context->clear(kClearColor);
    // The screen quad of the post-process samples the target into the window.
    igSmartPointer<igVertexArray> quad = ScreenQuad();
    ASSERT_TRUE(quad);
    m_context->setRenderTarget(m_context->getRenderDestination(), -1);
    m_context->setViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
    m_context->setTextureEnabled(0, true);
    m_context->bindTexture(0, m_context->getRenderTargetTexture(target));
    // Full-screen passes draw without the depth test, as the post-process does.
    m_context->setSwitch(kSwitchDepthTest, false);
    m_context->setVertexShader("blit.vs");
    m_context->setPixelShader("blit.ps");
    m_context->setVertexArray(0, quad.get());
    ASSERT_TRUE(m_context->drawPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4));
    EXPECT_EQ(EndAndRead(kWidth / 2, kHeight / 2), 0x0000FFu);
}

// The shadow pass draws its casters with every colour write off: the target keeps their
// depth (distance over the light's range), and the draws that sample it read that depth.
TEST_F(GlContext, AShadowMapDrawnWithoutColourHoldsItsCastersDepth)
{
    Open();
    igRenderTargetDesc desc;
    desc.m_width = 16;
    desc.m_height = 16;
    const int32_t atlas = m_context->createRenderTarget(desc);
    ASSERT_GE(atlas, 0);
    ASSERT_TRUE(m_context->beginScene());
    ASSERT_TRUE(m_context->setRenderTarget(atlas, -1));
    m_context->setViewport(0, 0, 16, 16, 0.0f, 1.0f);
    m_context->setClearColor(0xFF000000u);
    m_context->clear(kClearColor | kClearDepth);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float bound[4] = {1.0f / 200.0f, 0.0f, 1.0f, 0.0f};
    m_context->setShaderConstantMatrix(m_context->getShaderConstantHandle("shadow.matrix.view"), identity);
    m_context->setShaderConstantVector(m_context->getShaderConstantHandle("shadow.render.boundandside"), bound);
    m_context->setVertexShader("ShadowMapRender_opaque.vs");
    m_context->setPixelShader("ShadowMapRender_opaque.ps");
    m_context->setSwitch(kSwitchDepthTest, true);
    m_context->setSwitch(kSwitchDepthWrite, true);
    m_context->setSwitch(kSwitchBlend, false);
    m_context->setColorMask(0);
    // A caster 50 units in front of the light across the hemisphere's middle, its corners
    // 98.5 away: over a range of 200 its middle is at depth 0.25, where depth taken linearly
    // between the corners would say 0.49.
    SVertex caster[4];
    const float corners[4][2] = {{-60, -60}, {60, -60}, {-60, 60}, {60, 60}};
    for (int32_t i = 0; i < 4; ++i)
        caster[i] = SVertex{{corners[i][0], corners[i][1], 50.0f}, 0xFFFFFFFFu, {0.0f, 0.0f}};
    ASSERT_TRUE(m_context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, caster, 0, 4));
    m_context->setColorMask(kColorMaskAll);
    igSmartPointer<igVertexArray> quad = ScreenQuad();
    ASSERT_TRUE(quad);
    m_context->setRenderTarget(m_context->getRenderDestination(), -1);
    m_context->setViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
    m_context->setTextureEnabled(0, true);
    m_context->bindTexture(0, m_context->getRenderTargetTexture(atlas));
    m_context->setSwitch(kSwitchDepthTest, false);
    m_context->setVertexShader("blit.vs");
    m_context->setPixelShader("blit.ps");
    m_context->setVertexArray(0, quad.get());
    ASSERT_TRUE(m_context->drawPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4));
    // The caster's depth in the middle, the far depth where nothing was drawn.
    const uint32_t middle = EndAndRead(kWidth / 2, kHeight / 2) >> 16;
    EXPECT_NEAR(int32_t(middle), 64, 3);
    EXPECT_EQ(Pixel(1, 1) >> 16, 0xFFu);
}

// The final pass of the post-process: the scene plus its glow, then the game's gamma
// option, 0 darker and 1 brighter than the middle setting, which leaves the picture as it is.
TEST_F(GlContext, FinalPassGammaMovesTheBrightnessOppositeWays)
{
    Open();
    igRenderTargetDesc desc;
    desc.m_width = kWidth;
    desc.m_height = kHeight;
    const int32_t scene = m_context->createRenderTarget(desc), glow = m_context->createRenderTarget(desc),
                  overlay = m_context->createRenderTarget(desc);
    igSmartPointer<igVertexArray> quad = ScreenQuad();
    ASSERT_TRUE(quad);
    const float fxaa[4] = {0.5f, 0.75f, 0.166f, 0.0833f};
    m_context->setShaderConstantVector(m_context->getShaderConstantHandle("fxaa.params"), fxaa);
    uint32_t grey[3] = {};
    const float options[3] = {0.5f, 0.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(m_context->beginScene());
        const uint32_t clears[3][2] = {{uint32_t(scene), 0xFF606060u}, {uint32_t(glow), 0xFF101010u},
                                       {uint32_t(overlay), 0x00000000u}};
        for (const auto& clear : clears)
        {
            m_context->setRenderTarget(int32_t(clear[0]), -1);
            m_context->setViewport(0, 0, kWidth, kHeight, 0, 1);
            m_context->setClearColor(clear[1]);
            m_context->clear(kClearColor);
        }
        m_context->setRenderTarget(m_context->getRenderDestination(), -1);
        const int32_t units[3] = {glow, scene, overlay};
        for (int32_t unit = 0; unit < 3; ++unit)
        {
            m_context->setTextureEnabled(unit, true);
            m_context->bindTexture(unit, m_context->getRenderTargetTexture(units[unit]));
        }
        const float gamma[4] = {GammaConstantFor(options[i]), 0, 0, 0};
        m_context->setShaderConstantVector(m_context->getShaderConstantHandle("gamma"), gamma);
        m_context->setSwitch(kSwitchDepthTest, false);
        m_context->setVertexShader("add2tex.vs");
        m_context->setPixelShader("add2tex.ps");
        m_context->setVertexArray(0, quad.get());
        ASSERT_TRUE(m_context->drawPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4));
        grey[i] = EndAndRead(kWidth / 2, kHeight / 2) & 0xFF;
    }
    EXPECT_NEAR(int32_t(grey[0]), 0x70, 2) << "the middle setting keeps scene plus glow";
    EXPECT_LT(grey[1], grey[0]);
    EXPECT_GT(grey[2], grey[0]);
}

// The post-process on the device: a sprite drawn into the scene target, the scene's glow
// downsampled and blurred both ways, and the final pass into the window. An additive
// sprite writes the bloom mask in the alpha channel and glows into the dark ground around
// it; an alpha-blended one writes colour only and leaves the ground as it is.
TEST_F(GlContext, AnAdditiveSpriteGlowsAndABlendedOneDoesNot)
{
    Open();
    igRenderTargetDesc full{2, kWidth, kHeight}, small{2, kWidth / 2, kHeight / 2};
    const int32_t scene = m_context->createRenderTarget(full), overlay = m_context->createRenderTarget(full),
                  blurA = m_context->createRenderTarget(small), blurB = m_context->createRenderTarget(small);
    igSmartPointer<igVertexArray> quad = ScreenQuad();
    ASSERT_TRUE(quad);
    const struct
    {
        const char* m_name;
        float m_value[4];
    } constants[] = {
        {"filter.weights0", {0.09947645f, 0.18427625f, 0.13569102f, 0.07821324f}},
        {"filter.weights1", {0.035287973f, 0.012460858f, 0.006f, 0.003f}},
        {"filter.uvofs0", {0.0f, 1.4767011f, 3.44581f, 5.415332f}},
        {"filter.uvofs1", {7.385487f, 9.356479f, 11.328485f, 13.301658f}},
        {"fxaa.params", {0.5f, 0.75f, 0.166f, 0.0833f}},
        {"gamma", {GammaConstantFor(0.5f), 0, 0, 0}},
    };
    for (const auto& constant : constants)
        m_context->setShaderConstantVector(m_context->getShaderConstantHandle(constant.m_name), constant.m_value);
    const int32_t texel = m_context->getShaderConstantHandle("texture0.texelsize");
    const auto pass = [&](int32_t target, std::initializer_list<int32_t> sources, const char* program, float dx,
                          float dy)
    {
        m_context->setRenderTarget(target, -1);
        int32_t width = kWidth, height = kHeight;
        if (target != m_context->getRenderDestination()) m_context->getTargetSize(target, width, height);
        m_context->setViewport(0, 0, width, height, 0, 1);
        int32_t unit = 0;
        for (int32_t source : sources)
        {
            m_context->setTextureEnabled(unit, true);
            m_context->bindTexture(unit, m_context->getRenderTargetTexture(source));
            m_context->setTextureFilter(unit, Gap::Display::IG_GFX_TEXTURE_FILTER_NEAREST, Gap::Display::IG_GFX_TEXTURE_FILTER_NEAREST);
            m_context->setTextureWrap(unit, Gap::Display::IG_GFX_TEXTURE_WRAP_CLAMP, Gap::Display::IG_GFX_TEXTURE_WRAP_CLAMP);
            ++unit;
        }
        const float size[4] = {dx, dy, 0, 0};
        m_context->setShaderConstantVector(texel, size);
        char vertex[40], pixel[40];
        snprintf(vertex, sizeof(vertex), "%s.vs", program);
        snprintf(pixel, sizeof(pixel), "%s.ps", program);
        m_context->setVertexShader(vertex);
        m_context->setPixelShader(pixel);
        m_context->setVertexArray(0, quad.get());
        ASSERT_TRUE(m_context->drawPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, 0, 4));
    };
    uint32_t near[2] = {}, far[2] = {};
    for (int32_t additive = 1; additive >= 0; --additive)
    {
        ASSERT_TRUE(m_context->beginScene());
        for (int32_t target : {scene, overlay, blurA, blurB})
        {
            m_context->setRenderTarget(target, -1);
            m_context->setSwitch(kSwitchBlend, false);
            m_context->setColorMask(kColorMaskAll);
            m_context->setViewport(0, 0, kWidth, kHeight, 0, 1);
            m_context->setClearColor(target == scene ? 0x00202020u : 0u);
            m_context->clear(kClearColor | kClearDepth);
        }
        // The sprite, as the playfield's list draw sets it up for each kind of blend.
        m_context->setRenderTarget(scene, -1);
        m_context->setViewport(0, 0, kWidth, kHeight, 0, 1);
        m_context->setVertexShader("default.vs");
        m_context->setPixelShader("default.ps");
        m_context->setSwitch(kSwitchBlend, true);
        m_context->setBlendFunction(additive ? IG_GFX_BLENDING_FUNCTION_ONE : IG_GFX_BLENDING_FUNCTION_SRC_ALPHA,
                                    additive ? IG_GFX_BLENDING_FUNCTION_ONE
                                             : IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA);
        m_context->setColorMask(additive ? kColorMaskAll : kColorMaskRgb);
        Draw(-0.125f, -0.125f, 0.125f, 0.125f, 0xFFFFFFFFu);
        m_context->setSwitch(kSwitchBlend, false);
        m_context->setColorMask(kColorMaskAll);
        m_context->setSwitch(kSwitchDepthTest, false);
        pass(blurA, {scene}, "downsample", 1.0f / kWidth, 1.0f / kHeight);
        pass(blurB, {blurA}, "sepgauss", 2.0f / kWidth, 0.0f);
        pass(blurA, {blurB}, "sepgauss", 0.0f, 2.0f / kHeight);
        pass(m_context->getRenderDestination(), {blurA, scene, overlay}, "add2tex", 1.0f / kWidth, 1.0f / kHeight);
        m_context->setSwitch(kSwitchDepthTest, true);
        for (int32_t unit = 0; unit < 3; ++unit)
            m_context->setTextureEnabled(unit, false);
        EXPECT_EQ(EndAndRead(kWidth / 2, kHeight / 2), 0xFFFFFFu) << "the sprite itself";
        near[additive] = Pixel(kWidth / 2 + 8, kHeight / 2) & 0xFF;
        far[additive] = Pixel(1, 1) & 0xFF;
    }
    EXPECT_GT(near[1], 0x20u + 8) << "the additive sprite's glow beside it";
    EXPECT_GT(near[1], far[1]) << "the glow fades with distance";
    EXPECT_NEAR(int32_t(near[0]), 0x20, 2) << "no glow beside the blended sprite";
    EXPECT_NEAR(int32_t(far[0]), 0x20, 2);
}

// The same calls on the null context and on the OpenGL one record the same draws.
// One vertex of the lit builders' layout: position, colour, texture coordinates, normal.
struct SLitVertex
{
    float m_position[3];
    uint32_t m_colour;
    float m_uv[2];
    float m_normal[3];
    float m_rest[6];
};
static_assert(sizeof(SLitVertex) == 60, "the lit layout");

// Lit drawing: a white plane facing the camera at depth 0.5, 200 world units across the
// view, lit by general light 0 alone with no ambient colour.
class GlLit : public GlContext
{
  protected:
    void Set(const char* name, float x, float y, float z, float w)
    {
        const float value[4] = {x, y, z, w};
        m_context->setShaderConstantVector(m_context->getShaderConstantHandle(name), value);
    }
    // Draws the plane with the pixel program, light 0 of the colour at the position; the
    // picture is then read with Pixel.
    void DrawPlane(const char* pixel, float colour, float x, float y, float z, float w)
    {
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        static const float projection[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SLitVertex plane[4] = {};
        const float corners[4][2] = {{-100, -100}, {100, -100}, {-100, 100}, {100, 100}};
        for (int32_t i = 0; i < 4; ++i)
            plane[i] = SLitVertex{{corners[i][0], corners[i][1], 0.5f}, 0xFFFFFFFFu, {0, 0}, {0, 0, -1}, {}};
        Begin(0xFF000000u);
        m_context->setProjectionMatrix(projection);
        m_context->setViewMatrix(identity);
        m_context->setModelMatrix(identity);
        m_context->setVertexShader("lit_.vs");
        m_context->setPixelShader(pixel);
        for (int32_t unit = 0; unit < igDrawRecord::kUnits; ++unit)
            m_context->setTextureEnabled(unit, false);
        Set("camera.position", 0, 0, -1000, 1);
        Set("light.ambientcolor", 0, 0, 0, 0);
        Set("light.general0.enabled", 1, 0, 0, 0);
        Set("light.general0.color", colour, colour, colour, 1);
        Set("light.general0.position", x, y, z, w);
        EXPECT_TRUE(m_context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, plane, 0, 4,
                                                 igVisualContext::kUserLayoutLit));
        EndAndRead(0, 0);
    }
};

// The lit programs: a variant's name leaves out the lights it turns off (a light its name
// fixes off stays dark though its constant says on), the family's own text lights the same
// as a variant that keeps the light, and a point light falls off with distance.
TEST_F(GlLit, LitVariantsLeaveOutWhatTheirNamesTurnOff)
{
    Open();
    const auto draw = [&](const char* pixel, float w)
    {
        DrawPlane(pixel, 0.8f, 0, 0, -20.0f, w);
        return Pixel(kWidth / 2, kHeight / 2) & 0xFF;
    };
    // A directional light straight at the plane.
    const uint32_t family = draw("lit_.ps", 0);
    EXPECT_NEAR(int32_t(family), 204, 3);
    EXPECT_EQ(draw("lit_L1W0D1000.ps", 0), family);
    EXPECT_LE(draw("lit_L1W0D0000.ps", 0), 2u) << "the variant's light is left out";
    // A point light 20 units in front of the middle, attenuation 1/(a d^2) with a = 1/400:
    // full in the middle, falling off towards the edges.
    draw("lit_L1W0D1000.ps", 400.0f);
    const uint32_t middle = Pixel(kWidth / 2, kHeight / 2) & 0xFF, edge = Pixel(2, kHeight / 2) & 0xFF;
    EXPECT_GT(middle, 150u);
    EXPECT_LT(edge * 4, middle) << "middle " << middle << ", edge " << edge;
}

// A point light over lit ground falls off as 1 / (constant + linear d + quadratic d^2) with
// the terms its attenuation constant gives (all 0: the quadratic of its position's w alone),
// and never gives more than its colour: a strong light close to the ground leaves it the
// light's colour, not white. Each case is read at points farther and farther from the light.
TEST_F(GlLit, PointLightsFallOffByTheirThreeTermsAndNeverBurnToWhite)
{
    Open();
    struct SCase
    {
        const char* m_name;
        float m_terms[3];
        float m_colour;
    };
    const SCase cases[] = {
        {"quadratic alone", {0, 0, 0.0025f}, 1.0f},
        {"constant alone: no fall-off but the angle's", {2, 0, 0}, 1.0f},
        {"all three", {1, 0.02f, 0.0005f}, 1.0f},
        {"no terms: the position's w", {0, 0, 0}, 1.0f},
        {"strong and close: the light's colour, not white", {0, 0, 0.0001f}, 0.8f},
    };
    const float lightZ = -20.0f, groundZ = 0.5f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The position's w is 1 / quadratic, as the playfields bind it; with no terms it is
        // 1 / 400.
        const float quadratic = c.m_terms[2] > 0.0f ? c.m_terms[2] : 1.0f / 400.0f;
        Set("light.general0.attenuation", c.m_terms[0], c.m_terms[1], c.m_terms[2], 0);
        DrawPlane("lit_L1W0D1000.ps", c.m_colour, 0, 0, lightZ, 1.0f / quadratic);
        const bool none = c.m_terms[0] == 0.0f && c.m_terms[1] == 0.0f && c.m_terms[2] == 0.0f;
        const float terms[3] = {c.m_terms[0], c.m_terms[1], none ? quadratic : c.m_terms[2]};
        int32_t previous = 256;
        for (int32_t px : {kWidth / 2, kWidth / 2 + 6, kWidth / 2 + 14, kWidth - 2})
        {
            const int32_t py = kHeight / 2;
            const float x = (float(px) + 0.5f) / float(kWidth) * 200.0f - 100.0f;
            const float y = 100.0f - (float(py) + 0.5f) / float(kHeight) * 200.0f;
            const float z = groundZ - lightZ;
            const float d = std::sqrt(x * x + y * y + z * z);
            const float fall = std::max(terms[0] + terms[1] * d + terms[2] * d * d, 1.0f);
            const int32_t wanted = int32_t(std::lround(255.0f * c.m_colour * (z / d) / fall));
            const int32_t seen = int32_t(Pixel(px, py) & 0xFF);
            EXPECT_NEAR(seen, wanted, 4) << "at " << d << " units from the light";
            EXPECT_LE(seen, previous) << "farther is not brighter";
            EXPECT_LT(seen, 250) << "not white";
            previous = seen;
        }
    }
}

TEST_F(GlContext, RecordsTheNullContextsDrawList)
{
    Open();
    igSmartPointer<igVisualContext> null = Gap::Core::instantiateFromPool<igVisualContext>(nullptr);
    ASSERT_TRUE(null->create(igVisualContextCreateInfo{}));
    null->createRenderTarget(igRenderTargetDesc{1, kWidth, kHeight});
    for (igVisualContext* context : {null.get(), m_context.get()})
    {
        ASSERT_TRUE(context->beginScene());
        context->setRenderTarget(0, -1);
        context->setViewport(0, 0, kWidth, kHeight, 0, 1);
        context->setVertexShader("particle.vs");
        context->setPixelShader("particle.ps");
        context->setSwitch(kSwitchBlend, true);
        Quad(m_quad, -1, -1, 0, 0, 0xFF00FF00u);
        ASSERT_TRUE(context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_STRIP, m_quad, 0, 4));
        ASSERT_TRUE(context->drawUserPrimitive(IG_GFX_DRAW_TRIANGLE_FAN, m_quad, 1, 3));
        context->endScene();
    }
    ASSERT_EQ(null->getLastFrameDrawCount(), 2);
    ASSERT_EQ(m_context->getLastFrameDrawCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const igDrawRecord* a = null->getLastFrameDraw(i);
        const igDrawRecord* b = m_context->getLastFrameDraw(i);
        EXPECT_EQ(a->m_target, b->m_target);
        EXPECT_STREQ(a->m_vertexShader, b->m_vertexShader);
        EXPECT_STREQ(a->m_pixelShader, b->m_pixelShader);
        EXPECT_EQ(a->m_primitive, b->m_primitive);
        EXPECT_EQ(a->m_count, b->m_count);
        EXPECT_EQ(a->m_blend, b->m_blend);
    }
}

// A broken program is one line naming it with the compiler's message, and the context
// goes on as the null one.
TEST_F(GlContext, ABrokenProgramFallsBackToTheNullContext)
{
    char folder[] = "/tmp/qzt_glsl_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string copy = std::string("cp ") + QZT_SOURCE_DIR + "/data/shaders/glsl/*.glsl " + folder;
    ASSERT_EQ(system(copy.c_str()), 0);
    FILE* broken = fopen((std::string(folder) + "/sepgauss.ps.glsl").c_str(), "w");
    ASSERT_NE(broken, nullptr);
    fputs("#version 330 core\nvoid main() { this is not a program }\n", broken);
    fclose(broken);
    igGlVisualContext::setShaderFolder(folder);
    testing::internal::CaptureStderr();
    Open();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("qzt: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("sepgauss.ps"), std::string::npos) << errors;
    EXPECT_NE(errors.find("error"), std::string::npos) << "the compiler's message: " << errors;
    EXPECT_STREQ(m_context->getBackendName(), "null");
    EXPECT_STREQ(igGetVideoBackendName(), "null");
    // It still records frames.
    Begin(0);
    Draw(-1, -1, 1, 1, 0xFFFFFFFFu);
    m_context->endScene();
    EXPECT_EQ(m_context->getLastFrameDrawCount(), 1);
    system((std::string("rm -rf ") + folder).c_str());
}
} // namespace
