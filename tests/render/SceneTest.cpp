// The scene on the null display: the draw order of the six playfields over the passes,
// the post-process chain as recorded draws and what a refused target leaves of it, the
// gamma constant, frames without a view or a visual context, and the accessors.
#include <gtest/gtest.h>

#include <vector>

#include "app/Display.h"
#include "game/options/GraphicsOptions.h"
#include "game/options/Options.h"
#include "render/ResourceCaches.h"
#include "render/Scene.h"
#include "render/scenelib/ShaderFx.h"

using namespace Gap;
using namespace Gap::Display;

namespace
{
// Up zeroes this after Init and before it installs the callback, so each test counts only the runs
// of its own frames.
int g_callbacks = 0;
void CountCallback()
{
    ++g_callbacks;
}

// This test uses no fixture, so it expects a scene that nobody has brought up. Indices 0 and 5 are
// valid yet answer null because no playfield exists; -1 and 6 lie just outside the range on either
// side. When a fixture test has run earlier in the same process, this one depends on TearDown
// having reset the scene.
TEST(SceneAccess, NoPlayfieldBeforeInitOrOutsideTheSix)
{
    EXPECT_FALSE(GetScene().IsInitialised());
    for (int32_t index : {0, 5, -1, 6})
        EXPECT_EQ(GetScene().GetPlayfield(index), nullptr) << index;
    EXPECT_EQ(GetScene().GetZonePlayfield(), nullptr);
    GetScene().ForwardToZone(nullptr); // nothing to forward to
}

// The three points lie on 0.41666666 + 0.08 * (1 - 2 * option): option 0 gives about 0.4967,
// option 0.5 leaves the middle value, and option 1 gives about 0.3367. A higher option therefore
// means a smaller constant.
TEST(SceneGamma, FallsLinearlyWithTheOption)
{
    const struct
    {
        float option, constant;
    } cases[] = {{0.0f, 0.41666666f + 0.08f}, {0.5f, 0.41666666f}, {1.0f, 0.41666666f - 0.08f}};
    for (const auto& c : cases)
        EXPECT_NEAR(GammaConstantFor(c.option), c.constant, 1e-6f) << c.option;
}

// The display and the scene up on the null backend, at 1920 x 1080 and the given quality.
class SceneOnNullDisplay : public ::testing::Test
{
  protected:
    // Tests call this themselves instead of relying on SetUp, because the quality has to be in the
    // options before the display reads them in Init. The display must be up before the scene, and
    // the context pointer is taken in between.
    void Up(int32_t quality = 2)
    {
        CGraphicsOptions& options = GetGraphicsOptions();
        options.m_iWidth = 1920;
        options.m_iHeight = 1080;
        options.m_iFullscreen = 0;
        options.m_iStartQuality = quality;
        ASSERT_TRUE(GetDisplay().Init());
        // A plain pointer that holds no reference. Tests stop using it once they have shut the
        // display down.
        m_context = GetDisplay().GetRootGroup().get();
        ASSERT_NE(m_context, nullptr);
        GetScene().Init();
        ASSERT_TRUE(GetScene().IsInitialised());
        g_callbacks = 0;
        GetScene().SetPostRenderCallback(CountCallback);
    }
    // The display lets go of its engine objects before the process's pools go at exit.
    void TearDown() override
    {
        // Some tests have already called Reset or Shutdown in their body, so both calls here must
        // also work a second time.
        GetScene().Reset();
        GetDisplay().Shutdown();
    }
    // A null from GetPlayfield stays null through the cast, so callers can test the result
    // directly.
    CPlayfield* Playfield(int32_t index) { return static_cast<CPlayfield*>(GetScene().GetPlayfield(index)); }
    // The answer is negative for a target that has no texture, as target 5 is at quality 0.
    int32_t TextureOf(int32_t target) { return GetDisplay().GetRenderTargetTexture(target); }
    // Gives the playfield a cull kind and a drawable of `count` vertices in its content, so
    // that its overlay pass draws once and the draw tells which playfield it was.
    void MarkPlayfield(int32_t index, int32_t count)
    {
        // Needs Up first. The mark is a triangle fan because the post-process chain draws strips,
        // which lets MarksDrawn and QuadsDrawn tell the two apart within one frame. The cull kind
        // matters as much as the drawable: with kind 0 the content is not drawn at all.
        CPlayfield* playfield = Playfield(index);
        igVertexArray2Helper helper;
        ASSERT_TRUE(helper.begin(igVertexArray::kFormatPosition, 16));
        igSmartPointer<igVertexArray> array = helper.finish();
        igSmartPointer<Sg::igDrawableAttr> drawable = Sg::igDrawableAttr::instantiateFromPool(nullptr);
        drawable->setGeometry(array.get(), IG_GFX_DRAW_TRIANGLE_FAN, 0, count);
        ASSERT_TRUE(playfield->GetDrawGroup(0)->appendAttr(drawable.get()));
        playfield->GetRenderView().SetKind(1, nullptr, nullptr);
    }
    // The vertex counts of the last frame's fan draws (the playfields' marks), in order.
    std::vector<int32_t> MarksDrawn() const
    {
        // The loop ends at the null record that follows the last draw. It reads the frame finished
        // last, so Render has to come before it.
        std::vector<int32_t> marks;
        for (int32_t i = 0; const igDrawRecord* draw = m_context->getLastFrameDraw(i); ++i)
            if (draw->m_primitive == IG_GFX_DRAW_TRIANGLE_FAN) marks.push_back(draw->m_count);
        return marks;
    }
    int32_t QuadsDrawn() const
    {
        int32_t quads = 0;
        for (int32_t i = 0; const igDrawRecord* draw = m_context->getLastFrameDraw(i); ++i)
            quads += draw->m_primitive == IG_GFX_DRAW_TRIANGLE_STRIP;
        return quads;
    }
    igVisualContext* m_context = nullptr;
};

TEST_F(SceneOnNullDisplay, PlayfieldsTakeTheirDrawOrderAndKindByIndex)
{
    Up();
    // Sorted by these values, the playfields come out as 0, 3, 2, 5, 4, 1, which is the sequence
    // the pass test below expects.
    const int32_t orders[6] = {0, 300, 100, 50, 200, 150};
    const int32_t kinds[6] = {4, 2, 3, 5, 0, 1};
    for (int32_t i = 0; i < 6; ++i)
    {
        ASSERT_NE(Playfield(i), nullptr);
        EXPECT_EQ(Playfield(i)->GetDrawOrder(), orders[i]);
        EXPECT_EQ(Playfield(i)->GetValue(), kinds[i]);
        EXPECT_TRUE(Playfield(i)->IsEnabled());
        ASSERT_NE(Playfield(i)->GetCurrentView(), nullptr);
        EXPECT_FLOAT_EQ(Playfield(i)->GetCameraValue(), 60.0f);
    }
    EXPECT_EQ(GetScene().GetZonePlayfield(), Playfield(0));
    EXPECT_EQ(GetScene().GetPlayfield(6), nullptr);
}

TEST_F(SceneOnNullDisplay, PassesVisitTheEnabledPlayfieldsInDrawOrder)
{
    Up();
    // Playfield i draws a fan of i + 1 vertices.
    for (int32_t i = 0; i < 6; ++i)
        MarkPlayfield(i, i + 1);
    // A second view of the background playfield that ends at no camera.
    igSmartPointer<Sg::igGraphPath> noCamera = Sg::igGraphPath::instantiateFromPool(nullptr);
    // The path holds the root alone, so selecting this view leaves the playfield without a current
    // view. It gets index 1 because view 0 exists since Init.
    noCamera->append(Playfield(5)->GetRoot());
    ASSERT_EQ(Playfield(5)->AddView(noCamera.get()), 1);
    const struct
    {
        const char* what;
        int32_t disabled;   // -1: none
        int32_t sameAsZone; // -1: none; else this playfield takes draw order 0
        bool noView;        // the background playfield has no current view
        // A mark is the playfield's index plus one, so 1, 4, 3, 6, 5, 2 reads as playfields 0, 3,
        // 2, 5, 4, 1. Disabling playfield 2 removes mark 3. Giving playfield 3 the zone's order 0
        // removes mark 4: it is left out, not drawn beside the zone.
        std::vector<int32_t> marks;
    } cases[] = {
        {"all six", -1, -1, false, {1, 4, 3, 6, 5, 2}},
        {"the HUD disabled", 2, -1, false, {1, 4, 6, 5, 2}},
        {"the automap on the zone's order", -1, 3, false, {1, 3, 6, 5, 2}},
        {"the background without a view", -1, -1, true, {1, 4, 3, 5, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The playfields live on from case to case, so each case first undoes the last one's
        // changes. The case's own settings must follow this loop, or it would overwrite them.
        for (int32_t i = 0; i < 6; ++i)
        {
            Playfield(i)->Enable();
            Playfield(i)->SetDrawOrder(CScene::kDrawOrders[i]);
        }
        if (c.disabled >= 0) Playfield(c.disabled)->Disable();
        Playfield(5)->SelectView(c.noView ? 1 : 0);
        EXPECT_EQ(Playfield(5)->GetCurrentView() == nullptr, c.noView);
        if (c.sameAsZone >= 0) Playfield(c.sameAsZone)->SetDrawOrder(0);
        // A playfield left out is not prepared either: its projection is not set.
        Playfield(c.disabled >= 0 ? c.disabled : 0)
            ->GetRenderView()
            .cullTraversal->setPerspective(1, 1, 1, 1, 2);
        GetScene().Render(true);
        EXPECT_EQ(MarksDrawn(), c.marks);
        // The chain draws its four quads whichever playfields take part.
        EXPECT_EQ(QuadsDrawn(), 4);
        // The perspective was set to 1 before the frame as a marker. A prepared playfield has it
        // overwritten by Render, while a disabled one still reads 1. Cases that disable nothing
        // look at playfield 0 and expect the marker to be gone.
        const float fov = Playfield(c.disabled >= 0 ? c.disabled : 0)
                              ->GetRenderView()
                              .cullTraversal->getPerspectiveValues()[0];
        EXPECT_EQ(fov == 1.0f, c.disabled >= 0);
    }
    EXPECT_EQ(g_callbacks, 4);
}

TEST_F(SceneOnNullDisplay, PlainPlayfieldsDrawNothingOfTheirRootsUntilGivenACullKind)
{
    Up();
    MarkPlayfield(2, 7);
    // Must come after MarkPlayfield, which sets kind 1. The four draws counted below are then the
    // chain's quads alone.
    Playfield(2)->GetRenderView().SetKind(0, nullptr, nullptr);
    GetScene().Render(true);
    EXPECT_TRUE(MarksDrawn().empty());
    EXPECT_EQ(m_context->getLastFrameDrawCount(), 4);
}

TEST_F(SceneOnNullDisplay, PostProcessDrawsFourQuadsIntoTheirTargets)
{
    Up();
    // The zone's list sets drawing states of its own: the chain alone runs here.
    Playfield(0)->Disable();
    // Mixed values on purpose: the quads need all three switches off, and the check after the
    // frame could not tell a real restore from a fixed reset if they all started alike.
    m_context->setSwitch(kSwitchAlphaTest, true);
    m_context->setSwitch(kSwitchDepthTest, false);
    m_context->setSwitch(kSwitchDepthWrite, true);
    GetScene().Render(true);
    ASSERT_EQ(m_context->getLastFrameDrawCount(), 4);
    const CDisplay& display = GetDisplay();
    int32_t w[3], h[3];
    for (int32_t t = 0; t < 3; ++t)
        m_context->getTargetSize(display.GetTargetId(t), w[t], h[t]);
    // The image goes from target 1 to 2, then 3, back to 2, and is combined into target 0 from
    // targets 2, 1 and 5. The first two passes take their texel size from the target they read,
    // the last from the target it draws into. The third uses a fixed 1/180 vertically. The blur
    // passes each step along one axis only, so the other component is zero.
    const struct
    {
        int32_t target;
        float texel[2];
        int32_t units[3]; // the targets bound to units 0..2, -1 none
        const char* pixelShader;
    } passes[] = {
        {2, {1.0f / float(w[1]), 1.0f / float(h[1])}, {1, -1, -1}, "downsample.ps"},
        {3, {1.0f / float(w[2]), 0.0f}, {2, -1, -1}, "sepgauss.ps"},
        {2, {0.0f, 0.0055555557f}, {3, -1, -1}, "sepgauss.ps"},
        {0, {1.0f / float(w[0]), 1.0f / float(h[0])}, {2, 1, 5}, "add2tex.ps"},
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const igDrawRecord* draw = m_context->getLastFrameDraw(i);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->m_target, display.GetTargetId(passes[i].target));
        EXPECT_EQ(draw->m_primitive, IG_GFX_DRAW_TRIANGLE_STRIP);
        EXPECT_EQ(draw->m_first, 0);
        EXPECT_EQ(draw->m_count, 4);
        EXPECT_FLOAT_EQ(draw->m_texelSize[0], passes[i].texel[0]);
        EXPECT_FLOAT_EQ(draw->m_texelSize[1], passes[i].texel[1]);
        for (int32_t unit = 0; unit < 3; ++unit)
            EXPECT_EQ(draw->m_textures[unit],
                      passes[i].units[unit] < 0 ? -1 : TextureOf(passes[i].units[unit]))
                << "unit " << unit;
        EXPECT_FALSE(draw->m_alphaTest || draw->m_depthTest || draw->m_depthWrite);
        // Shader names are compared only when the downsample pixel shader was created; without it
        // the rest of the record is still checked.
        if (GetScene().GetDownsampleShader().m_pixel)
        {
            EXPECT_STREQ(draw->m_pixelShader, passes[i].pixelShader);
        }
    }
    const igDrawRecord* final = m_context->getLastFrameDraw(3);
    EXPECT_EQ(final->m_viewport[0], display.GetViewportX());
    EXPECT_EQ(final->m_viewport[2], display.GetViewportWidth());
    EXPECT_EQ(final->m_viewport[3], display.GetViewportHeight());
    EXPECT_EQ(final->m_wraps[2], Display::IG_GFX_TEXTURE_WRAP_CLAMP);
    EXPECT_EQ(final->m_wraps[0], Display::IG_GFX_TEXTURE_WRAP_REPEAT);
    // Saved states come back; the units are off after the chain.
    EXPECT_TRUE(m_context->getSwitch(kSwitchAlphaTest));
    EXPECT_FALSE(m_context->getSwitch(kSwitchDepthTest));
    EXPECT_TRUE(m_context->getSwitch(kSwitchDepthWrite));
    for (int32_t unit = 0; unit < 3; ++unit)
        EXPECT_FALSE(m_context->isTextureEnabled(unit));
    // Constants keep their values after the frame, so they can be read back by name here. The
    // ASSERT on each read keeps a failed look-up from being compared as zeros.
    float gamma[4] = {}, fxaa[4] = {};
    ASSERT_TRUE(m_context->getShaderConstantVector(m_context->findShaderConstantHandle("gamma"), gamma));
    EXPECT_FLOAT_EQ(gamma[0], GammaConstantFor(GetOptions().GetGamma()));
    ASSERT_TRUE(m_context->getShaderConstantVector(m_context->findShaderConstantHandle("fxaa.params"), fxaa));
    EXPECT_FLOAT_EQ(fxaa[3], 0.0833f);
    float weights[4] = {};
    ASSERT_TRUE(
        m_context->getShaderConstantVector(m_context->findShaderConstantHandle("filter.weights0"), weights));
    EXPECT_FLOAT_EQ(weights[0], 0.09947645f);
    EXPECT_EQ(m_context->findShaderConstantHandle("no.such.constant"), -1);
}

TEST_F(SceneOnNullDisplay, ARefusedTargetEndsTheChainWithTheStatesRestored)
{
    Up();
    Playfield(0)->Disable();
    // Within a frame target 0 is bound by the main pass first, target 2 twice by the chain.
    const struct
    {
        // Here allowed is the number of binds let through before the refusal starts. With target 2
        // and one bind allowed, the downsample and the first blur draw, then the second bind of
        // target 2 fails, leaving 2 quads. With target 0 the main pass uses up the allowed bind,
        // so only the final quad is lost and 3 remain.
        int32_t target, allowed, quads;
    } cases[] = {{2, 0, 0}, {3, 0, 1}, {2, 1, 2}, {0, 1, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " after " << c.allowed);
        // Alpha test and depth test start on, the opposite of what the quads use, so a chain that
        // stopped early without restoring them would show.
        m_context->setSwitch(kSwitchAlphaTest, true);
        m_context->setSwitch(kSwitchDepthTest, true);
        m_context->setSwitch(kSwitchDepthWrite, false);
        m_context->refuseRenderTarget(GetDisplay().GetTargetId(c.target), c.allowed);
        const uint32_t frames = m_context->getFrameCount();
        GetScene().Render(true);
        // Lifts the refusal, which would otherwise carry over into the next case.
        m_context->refuseRenderTarget(-1);
        EXPECT_EQ(m_context->getFrameCount(), frames + 1) << "the frame still ends";
        EXPECT_EQ(QuadsDrawn(), c.quads);
        EXPECT_TRUE(m_context->getSwitch(kSwitchAlphaTest));
        EXPECT_TRUE(m_context->getSwitch(kSwitchDepthTest));
        EXPECT_FALSE(m_context->getSwitch(kSwitchDepthWrite));
        for (int32_t unit = 0; unit < 3; ++unit)
            EXPECT_FALSE(m_context->isTextureEnabled(unit));
    }
}

TEST_F(SceneOnNullDisplay, BelowQualityOneTheFinalPassLeavesUnitTwoUnbound)
{
    Up(0);
    // At quality 0 target 5 has no texture. The final pass still draws, with unit 1 on target 1 as
    // usual and only unit 2 left empty.
    EXPECT_LT(TextureOf(5), 0);
    GetScene().Render(true);
    ASSERT_EQ(QuadsDrawn(), 4);
    EXPECT_EQ(m_context->getLastFrameDraw(3)->m_textures[2], -1);
    EXPECT_EQ(m_context->getLastFrameDraw(3)->m_textures[1], TextureOf(1));
}

TEST_F(SceneOnNullDisplay, AClosedViewOrNoVisualContextDrawsNothingButRunsTheCallback)
{
    Up();
    GetScene().Render(true);
    // Taken after one normal frame, so the closed window must leave the count exactly here.
    const uint32_t frames = m_context->getFrameCount();
    GetDisplay().GetWindow()->close();
    GetScene().Render(true);
    EXPECT_EQ(m_context->getFrameCount(), frames);
    EXPECT_EQ(g_callbacks, 2);
    GetDisplay().Shutdown();
    GetScene().Render(true);
    EXPECT_EQ(g_callbacks, 3);
    // The count covers calls to Render, including the two that drew nothing.
    EXPECT_EQ(GetScene().GetRenderCount(), 3u);
}

TEST_F(SceneOnNullDisplay, AfterResetNothingIsDrawnAndTheCallbackStillRuns)
{
    Up();
    ASSERT_NE(Tolan::SceneLib::GetShaderFxAttrs(), nullptr);
    EXPECT_TRUE(Tolan::SceneLib::GetShaderFxAttrs()->m_blendOn->getEnabled());
    // Only the scene goes; the display and its context stay up, so the unchanged frame count below
    // shows that Render itself began no frame. The callback set in Up survives the reset.
    GetScene().Reset();
    EXPECT_EQ(Tolan::SceneLib::GetShaderFxAttrs(), nullptr);
    EXPECT_EQ(GetScene().GetPlayfield(0), nullptr);
    EXPECT_EQ(GetScene().GetScreenQuad(), nullptr);
    const uint32_t frames = m_context->getFrameCount();
    GetScene().Render(true);
    EXPECT_EQ(m_context->getFrameCount(), frames);
    EXPECT_EQ(g_callbacks, 1);
    // Both calls must cope with a scene that has no playfields left.
    GetScene().ForwardToZone(nullptr);
    GetScene().EndZoneChange();
    EXPECT_FALSE(GetScene().HasAnimationContextPool());
}

TEST_F(SceneOnNullDisplay, ZoneChangesRemakeEveryPlayfieldsTraversals)
{
    Up();
    const Sg::igFrustCullTraversal* before = Playfield(3)->GetRenderView().cullTraversal.get();
    ASSERT_NE(before, nullptr);
    GetScene().EndZoneChange();
    // Ending a zone change drops the cull traversals and the animation context pool; beginning one
    // makes them again for all six playfields. The views are kept throughout.
    EXPECT_EQ(Playfield(3)->GetRenderView().cullTraversal.get(), nullptr);
    EXPECT_FALSE(GetScene().HasAnimationContextPool());
    // This frame runs while the playfields have no cull traversal, so Render must manage without
    // one.
    GetScene().Render(true); // a keep-alive frame between the brackets
    GetScene().BeginZoneChange();
    EXPECT_TRUE(GetScene().HasAnimationContextPool());
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_NE(Playfield(i)->GetRenderView().cullTraversal.get(), nullptr);
        EXPECT_NE(Playfield(i)->GetCurrentView(), nullptr);
    }
    const uint32_t purges = m_context->getDeviceReleaseCount();
    GetScene().ForwardToZone(nullptr);
    // With the scene up, a single forward makes exactly one device release, even when it is handed
    // null.
    EXPECT_EQ(m_context->getDeviceReleaseCount(), purges + 1);
}
} // namespace
