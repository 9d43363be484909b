// The headless game draws every frame through the scene: the main pass clears target 0,
// the overlay pass draws into target 1, the four post-process quads follow and the frame
// ends; the shader files are held; a zone load brackets the playfields' zone set-up; the
// game's update gives the main playfield its view and time.
#include "app/Display.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ResourceCaches.h"
#include "render/Scene.h"
#include "render/ZoneExtension.h"
#include "ui/hud/ProcText.h"

using namespace Gap::Display;

namespace
{
int g_postRenders = 0;
void CountingPostRender()
{
    ++g_postRenders;
    ResetProcTextPool();
}

// The calls of one recorded frame, in order.
std::vector<igDrawCall> CallsOfFrame(const igVisualContext& context, uint32_t frame)
{
    std::vector<igDrawCall> calls;
    for (uint32_t i = 0; const igDrawCall* call = context.getDrawCall(i); ++i)
        if (call->m_frame == frame) calls.push_back(*call);
    return calls;
}
} // namespace

TEST_F(GameTest, EveryFrameRunsTheMainAndOverlayPassesAndThePostProcess)
{
    igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    GetScene().SetPostRenderCallback(CountingPostRender);
    for (const char* file : {"lit.igb", "videopost.igb", "blit.igb", "downsample.igb", "sepgauss.igb",
                             "add2tex.igb", "particle.igb"})
        EXPECT_NE(GetShaderCache().Find((std::string("shaders/") + file).c_str(), 3), nullptr) << file;
    ASSERT_NE(GetScene().GetDownsampleShader().m_pixel.get(), nullptr);
    EXPECT_STREQ(GetScene().GetDownsampleShader().m_pixel->getProgram(), "downsample.ps");

    context->clearRecord();
    const uint32_t renders = GetScene().GetRenderCount();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame());
    EXPECT_EQ(GetScene().GetRenderCount() - renders, 3u);
    EXPECT_EQ(g_postRenders, 3);
    ASSERT_EQ(context->getFrameCount(), 3u);
    const CDisplay& display = GetDisplay();
    for (uint32_t frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        const std::vector<igDrawCall> calls = CallsOfFrame(*context, frame);
        // The main pass's colour clear of target 0, then the overlay pass on target 1.
        size_t at = 0;
        const auto seek = [&](igDrawCallKind kind, int32_t target)
        {
            for (; at < calls.size(); ++at)
                if (calls[at].m_kind == kind && calls[at].m_values[kind == kDrawClear ? 1 : 0] == target)
                    return true;
            return false;
        };
        ASSERT_TRUE(seek(kDrawSetRenderTarget, display.GetTargetId(0)));
        ASSERT_TRUE(seek(kDrawClear, display.GetTargetId(0)));
        EXPECT_TRUE(calls[at].m_values[0] & kClearColor);
        ASSERT_TRUE(seek(kDrawSetRenderTarget, display.GetTargetId(1)));
        ASSERT_TRUE(seek(kDrawClear, display.GetTargetId(1)));
        for (int32_t target : {2, 3, 2, 0})
        {
            ASSERT_TRUE(seek(kDrawPrimitive, display.GetTargetId(target))) << "quad into " << target;
            EXPECT_EQ(calls[at].m_values[1], IG_GFX_DRAW_TRIANGLE_STRIP);
            ++at;
        }
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().m_kind, kDrawEndScene);
    }
    // Besides the post process's four quads, the frame draws only what the playfields
    // gave the overlay pass on target 1 (the first screen's text).
    int32_t post = 0;
    for (int32_t i = 0; i < context->getLastFrameDrawCount(); ++i)
        post += context->getLastFrameDraw(i)->m_target != GetDisplay().GetTargetId(1);
    EXPECT_EQ(post, 4);
}

TEST_F(GameTest, AZoneLoadBracketsThePlayfieldsAndTheUpdateGivesViewAndTime)
{
    CPlayfield* zone = GetScene().GetZonePlayfield();
    ASSERT_NE(zone, nullptr);
    // Held here, so that the new traversal cannot take the old one's place in the pool.
    const Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal> before = zone->GetRenderView().cullTraversal;
    ASSERT_NE(before.get(), nullptr);
    zone->SetCameraPair(1.0f, 2.0f);
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(GetMap().IsZoneActive());
    // The old zone's set-up went (EndZoneChange) and a new one was made (BeginZoneChange).
    EXPECT_NE(zone->GetRenderView().cullTraversal.get(), nullptr);
    EXPECT_NE(zone->GetRenderView().cullTraversal.get(), before.get());
    EXPECT_TRUE(GetScene().HasAnimationContextPool());
    float nearZ = 0.0f, farZ = 0.0f;
    zone->GetCameraPair(nearZ, farZ);
    EXPECT_FLOAT_EQ(nearZ, 32.0f);
    EXPECT_FLOAT_EQ(farZ, 4096.0f);

    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_NE(zone->GetCurrentView(), nullptr);
    EXPECT_EQ(zone->GetCurrentView()->m_iIndex, 0);
    EXPECT_TRUE(zone->GetCurrentView()->m_pCamera->isActive());
    EXPECT_EQ(zone->GetTime(), int64_t(GetGameObject().GetGameTime() * 1e9f));
    EXPECT_GT(zone->GetTime(), 0);
    // The zone's root carries its parameter blocks: shadows on at this quality, and the
    // zone's ambient colour (the scene's plus its lights').
    ASSERT_NE(zone->GetShadowsEnabledConstant(), nullptr);
    EXPECT_TRUE(zone->GetShadowsEnabledConstant()->getValue());
    ASSERT_NE(zone->GetAmbientColorConstant(), nullptr);
    float ambient[4];
    GetZoneExtension().GetAmbient(ambient);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(zone->GetAmbientColorConstant()->getValue()[i], ambient[i]) << i;
}

TEST_F(GameTest, AZonesSkyboxHangsInTheMainPlayfieldMovesAndGoesWithTheZone)
{
    ASSERT_TRUE(Exec("loadmap demo_arena"));
    ASSERT_TRUE(GetMap().HasSkybox());
    IModel* sky = GetMap().GetSkybox();
    EXPECT_STREQ(sky->GetSceneName(), "skybox/demo_sky");
    EXPECT_EQ(GetModelNode(sky)->getParent(), GetScene().GetZonePlayfield()->GetRenderGroup(sky, false));
    EXPECT_FLOAT_EQ(ModelMatrixOf(sky).m[3][0], 0.0f);
    EXPECT_TRUE(GetMap().SetSkyboxPosition(100.0f, -40.0f));
    EXPECT_FLOAT_EQ(ModelMatrixOf(sky).m[3][0], 100.0f);
    EXPECT_FLOAT_EQ(ModelMatrixOf(sky).m[3][1], -40.0f);
    EXPECT_FLOAT_EQ(ModelMatrixOf(sky).m[3][2], 0.0f);
    const int32_t groupBefore = GetScene().GetZonePlayfield()->GetDrawGroup()->getChildCount();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    EXPECT_FALSE(GetMap().HasSkybox());
    EXPECT_FALSE(GetMap().SetSkyboxPosition(1.0f, 1.0f));
    EXPECT_GE(groupBefore, 1);
}
