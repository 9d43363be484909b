// The demo zone in playfield 0: "loadmap" gives the zone playfield the zone's scene and
// light set; with its lights in view each frame draws the picked omni lights' shadow views depth-only into the
// shadow atlas (one viewport per lit hemisphere) before the zone, which is drawn with its
// omni lights on; and the party light and the zone's lamps hold ids of its registry.
#include <cstdio>
#include <set>
#include <utility>

#include "app/Display.h"
#include "entities/World.h"
#include "entities/kinds/LightEnt.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/options/GraphicsOptions.h"
#include "game/session/GameObject.h"
#include "render/TextureCache.h"
#include "render/IGBInfoCache.h"
#include "render/Scene.h"
#include "render/ZonePlayfield.h"

using namespace Gap::Display;

TEST_F(GameTest, TheDemoZoneIsInPlayfieldZeroLitAndShadowed)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    // Without heroes the camera looks from far above the zone, where the overlook light
    // reaches down to the causeway: its walls cast in that view too.
    ASSERT_TRUE(Frame());
    EXPECT_GT(GetZonePlayfieldObject().GetShadowViewCount(), 0) << "the heroless view has shadow views";
    // It is then shown the causeway's south side, where the torch and the lamps stand.
    GetCamera().ShowLocation({0.0f, -1300.0f, 500.0f}, {0.0f, -600.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    CZonePlayfield& zone = GetZonePlayfieldObject();
    ASSERT_EQ(static_cast<IPlayfield*>(&zone), GetScene().GetPlayfield(0));
    const SIGBInfo* record = GetIGBInfoCache().FindFiled("maps/demo_zone.igb", CZonePlayfield::kZoneGroup);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(zone.GetZoneEntry(), record);
    EXPECT_EQ(zone.GetZoneFileLightSet(), record->pLights.get());
    EXPECT_EQ(zone.GetZoneOmniCount(), 2) << "the torch and the overlook";
    EXPECT_EQ(zone.GetZoneDirectionalCount(), 1) << "the moon";
    const SIGBInfo* casters = GetIGBInfoCache().FindFiled("maps/demo_zone.shd", CZonePlayfield::kZoneGroup);
    ASSERT_NE(casters, nullptr);
    EXPECT_EQ(zone.GetShadowCasterRoot(), casters->pRoot.get()) << "the zone's shadow-caster file";
    EXPECT_FALSE(zone.LoadZoneScene("maps/demo_zone")) << "a zone is loaded already";

    igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    // The interface playfields draw after the zone and bind their own lights into the same
    // constants; this frame leaves them out, so that the constants read back are the zone's.
    for (int32_t i = 1; i < CScene::kPlayfieldCount; ++i)
        GetScene().GetPlayfield(i)->Disable();
    ASSERT_TRUE(Frame());
    const int32_t atlas = GetDisplay().GetTargetId(4);
    ASSERT_GE(atlas, 0);
    ASSERT_GT(zone.GetShadowViewCount(), 0);
    std::set<std::pair<int32_t, int32_t>> viewports;
    int32_t shadowDraws = 0, sceneDraws = 0, atlasBound = 0;
    const int32_t atlasTexture = GetDisplay().GetRenderTargetTexture(4);
    ASSERT_GE(atlasTexture, 0);
    for (int32_t i = 0; i < context->getLastFrameDrawCount() && i < igVisualContext::kMaxFrameDraws; ++i)
    {
        const igDrawRecord* draw = context->getLastFrameDraw(i);
        if (draw->m_target == atlas)
        {
            ++shadowDraws;
            EXPECT_EQ(draw->m_colorMask, 0u) << "depth only";
            EXPECT_STREQ(draw->m_vertexShader, "ShadowMapRender_opaque.vs") << "each frame's pass binds its pair";
            EXPECT_TRUE(draw->m_depthWrite);
            viewports.insert({draw->m_viewport[0], draw->m_viewport[1]});
            EXPECT_EQ(draw->m_deviceViewportTop,
                      igVisualContext::deviceTop(4 * GetGraphicsOptions().GetBufferSizeForQuality(),
                                                 draw->m_viewport[1], draw->m_viewport[3]))
                << "the device takes the tile's top edge";
        }
        else if (draw->m_target == GetDisplay().GetTargetId(1))
            atlasBound += draw->m_textures[6] == atlasTexture ? 1 : 0;
    }
    EXPECT_GT(shadowDraws, 0);
    // The first light with a view has the top row of the atlas (y counts from the bottom),
    // the middle of which is at v = 0.125, its bounds' z.
    const int32_t tile = GetGraphicsOptions().GetBufferSizeForQuality();
    const SShadowRecord& firstView = zone.GetShadowRecord(0);
    EXPECT_EQ(igVisualContext::deviceTop(4 * tile, firstView.viewportY, tile), 0);
    EXPECT_TRUE(viewports.count({firstView.viewportX, firstView.viewportY}));
    EXPECT_EQ(int32_t(viewports.size()), zone.GetShadowViewCount()) << "one viewport per lit hemisphere";
    // The frame's draw records fill with the shadow draws; the call record counts the zone's.
    for (uint32_t i = 0; const igDrawCall* call = context->getDrawCall(i); ++i)
        sceneDraws += call->m_frame == context->getFrameCount() - 1 && call->m_kind == kDrawPrimitive &&
                      call->m_values[0] == GetDisplay().GetTargetId(1);
    EXPECT_GT(sceneDraws, 0);
    EXPECT_TRUE(atlasBound > 0 || (context->isTextureEnabled(6) && context->getBoundTexture(6) == atlasTexture))
        << "the zone draws with the shadow atlas on unit 6";
    EXPECT_TRUE(context->getShaderConstantBool(context->getShaderConstantHandle("light.omni0.enabled")));
    // The picked lights' positions reach the context as the omni cache holds them.
    for (int32_t i = 0; i < 4; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "light.omni%d.position", int(i));
        float value[4] = {};
        ASSERT_TRUE(context->getShaderConstantVector(context->findShaderConstantHandle(name), value)) << name;
        const float* held = zone.GetOmniCache().GetLight(i)->position->getValue();
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(value[c], held[c]) << name << " " << c;
    }
    const SZoneLight& first = zone.GetLightSet().GetCastOutput(0);
    const float* xs = zone.GetOmniCache().GetLight(0)->position->getValue();
    EXPECT_TRUE(xs[0] == first.vPosition.x || xs[1] == first.vPosition.x || xs[2] == first.vPosition.x ||
                xs[3] == first.vPosition.x)
        << "row 0 holds the bound lights' x";
}

TEST_F(GameTest, WithoutItsCasterFileTheZoneIsItsOwnShadowCaster)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CZonePlayfield& zone = GetZonePlayfieldObject();
    ASSERT_GE(GetDisplay().GetTargetId(4), 0);
    // The overlook light, the one picked from the heroless camera.
    ASSERT_EQ(zone.GetLightSet().GetCastOutputCount(), 1);
    const SZoneLight overlook = zone.GetLightSet().GetCastOutput(0);
    EXPECT_GT(overlook.fRadius, 10200.0f) << "its range is past the zone's far corners";
    // The same zone loaded again without its ".shd" file casts from its own geometry, which
    // hangs once, in the scene switch: the shadow set holds no second copy of it.
    ASSERT_TRUE(zone.UnloadZoneScene());
    GetIGBInfoCache().RemoveScene("maps/demo_zone.shd", CZonePlayfield::kZoneGroup);
    ASSERT_EQ(GetIGBInfoCache().FindFiled("maps/demo_zone.shd", CZonePlayfield::kZoneGroup), nullptr);
    ASSERT_TRUE(zone.LoadZoneScene("maps/demo_zone"));
    ASSERT_NE(zone.GetZoneRoot(), nullptr);
    EXPECT_EQ(zone.GetShadowCasterRoot(), zone.GetZoneRoot()) << "no caster file: the zone casts";
    EXPECT_EQ(zone.GetZoneRoot()->getParent(), static_cast<Gap::Sg::igGroup*>(zone.GetSceneSwitch()));
    // The first load took the scene's lights out of its light sets into the registry, which
    // the reload emptied: the overlook is placed again as a registry light.
    ASSERT_GT(zone.AddOmniLight(overlook), 0);

    // The depth draws of the last frame into the atlas.
    igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    const auto atlasDraws = [&]
    {
        int32_t draws = 0;
        for (int32_t i = 0; i < context->getLastFrameDrawCount() && i < igVisualContext::kMaxFrameDraws; ++i)
            draws += context->getLastFrameDraw(i)->m_target == GetDisplay().GetTargetId(4) ? 1 : 0;
        return draws;
    };
    // A load without heroes looks from the world entity, 10000 over the zone, with a far
    // plane of 4096: the overlook gets its views, but none of the zone is in view, so its
    // geometry lies outside every caster volume and casts nothing there.
    ASSERT_TRUE(Frame());
    ASSERT_EQ(zone.GetLightSet().GetCastOutputCount(), 1);
    ASSERT_GT(zone.GetShadowViewCount(), 0);
    EXPECT_EQ(atlasDraws(), 0) << "nothing of the zone is seen from above";
    // Seen from the causeway, the zone's own ground and wall draw into the shadow views.
    GetCamera().ShowLocation({0.0f, -1300.0f, 500.0f}, {0.0f, -600.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_GT(zone.GetShadowViewCount(), 0);
    EXPECT_GT(atlasDraws(), 0) << "the zone casts from its own geometry";
}

TEST_F(GameTest, ThePartyLightAndTheLampsHoldIdsOfTheZoneRegistry)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    CZonePlayfield& zone = GetZonePlayfieldObject();
    SZoneLight light;
    const int32_t party = GetGameObject().GetPartyLightIndex();
    ASSERT_GT(party, 0);
    EXPECT_TRUE(zone.GetOmniLight(party, light));
    CLightEntity* lamp = static_cast<CLightEntity*>(GetWorld()->FindEntityByName("lamp_constant"));
    ASSERT_NE(lamp, nullptr);
    const int32_t id = lamp->GetLightId();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(zone.GetOmniLight(id, light) || zone.GetPointLight(id, light));
    EXPECT_FLOAT_EQ(light.vPosition.x, lamp->GetOrigin().x);
    // A lamp removed and another added: they do not share an id.
    zone.RemoveOmniLight(id);
    zone.RemovePointLight(id);
    EXPECT_FALSE(zone.GetOmniLight(id, light) || zone.GetPointLight(id, light));
    const int32_t next = zone.AddOmniLight(light);
    ASSERT_GT(next, 0);
    EXPECT_NE(next, id);
    EXPECT_FALSE(zone.GetOmniLight(id, light));
}


namespace
{
// At quality 0 there is no shadow pass: the frame's first draws are the zone's.
class ZoneAtQualityZero : public GameTest
{
  protected:
    void SetUp() override
    {
        GetGraphicsOptions().m_iStartQuality = 0;
        GameTest::SetUp();
    }
};
} // namespace

// Over the causeway's south-east the brazier's fire draws before the zone in the list, with
// additive blending and its texture; the zone's ground and walls (drawn a triangle a draw)
// take neither: they draw opaque, each with a texture of its own surface.
TEST_F(ZoneAtQualityZero, TheZoneDrawsFromTheDefaultStateWhateverTheEffectsBeforeItLeft)
{
    ASSERT_TRUE(ExecUntilZonePlays("loadmap demo_zone"));
    GetCamera().ShowLocation({250.0f, -1350.0f, 650.0f}, {600.0f, -450.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    for (int32_t i = 1; i < CScene::kPlayfieldCount; ++i)
        GetScene().GetPlayfield(i)->Disable();
    ASSERT_TRUE(Frame());
    igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    // The textures of the zone's ground, walls and kerbs.
    std::set<int32_t> surfaces;
    for (const char* name :
         {"12:textures/demo_zone_grass", "12:textures/demo_zone_wall", "12:textures/demo_zone_kerb"})
    {
        ITexture* texture = nullptr;
        surfaces.insert(int32_t(GetTextureCache().GetHandle(GetTextureCache().GetTexture(texture, name))));
    }
    int32_t additiveBefore = 0, zoneDraws = 0;
    for (int32_t i = 0; i < context->getLastFrameDrawCount() && i < igVisualContext::kMaxFrameDraws; ++i)
    {
        const igDrawRecord* draw = context->getLastFrameDraw(i);
        if (draw->m_target != GetDisplay().GetTargetId(1)) continue;
        // The zone's geometry: triangle lists drawn where the zone stands (a placed model's
        // carry its place).
        const bool zone = draw->m_primitive == IG_GFX_DRAW_TRIANGLES && draw->m_model[12] == 0.0f &&
                          draw->m_model[13] == 0.0f && draw->m_model[14] == 0.0f;
        if (!zone)
        {
            additiveBefore += zoneDraws == 0 && draw->m_blend && draw->m_blendDest == IG_GFX_BLENDING_FUNCTION_ONE;
            continue;
        }
        zoneDraws += draw->m_count / 3;
        EXPECT_FALSE(draw->m_blend && draw->m_blendDest != IG_GFX_BLENDING_FUNCTION_ZERO)
            << "draw " << i << " blends with " << draw->m_blendSource << ", " << draw->m_blendDest;
        EXPECT_TRUE(surfaces.count(draw->m_textures[0]))
            << "draw " << i << " with texture " << draw->m_textures[0];
        EXPECT_FALSE(draw->m_alphaTest) << "draw " << i;
    }
    EXPECT_GT(additiveBefore, 0) << "the fire draws additively before the zone";
    EXPECT_GE(zoneDraws, 12) << "the ground's two triangles and the walls' in view";
}
