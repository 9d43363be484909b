// The demo zone's brazier fire (flame sprites, a ground glow, sparks, an ember trail) and
// the pylon's charge (lightning, a bowed beam, a tube of light and a screen flash) in the
// headless game: each family lives in the world's effect manager, hangs in the zone's
// playfield through its render state's pooled model and is drawn by the zone's cull.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "app/Display.h"
#include "entities/World.h"
#include "fx/FxLinePrimitives.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxTrailPrimitive.h"
#include "game/GameFixture.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "fx/FxParticleCloudPrimitive.h"
#include "gap/Sg.h"
#include "gap/Window.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/Scene.h"
#include "render/CulledProcGeometry.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"

namespace
{
std::vector<CFxProcPrimitiveBase*> LiveOf(int32_t type)
{
    std::vector<CFxProcPrimitiveBase*> out;
    CFxManager& fx = GetWorldFxManager();
    for (int32_t i = 0; i < fx.CountLive(); ++i)
        if (fx.GetLive(i)->GetType() == type)
            out.push_back(static_cast<CFxProcPrimitiveBase*>(fx.GetLive(i)));
    return out;
}

// The live clouds of the type (2 particle clouds, 4 weather).
std::vector<CFxParticleCloudPrimitive*> CloudsOf(int32_t type)
{
    std::vector<CFxParticleCloudPrimitive*> out;
    CFxManager& fx = GetWorldFxManager();
    for (int32_t i = 0; i < fx.CountLive(); ++i)
        if (fx.GetLive(i)->GetType() == type)
            out.push_back(static_cast<CFxParticleCloudPrimitive*>(fx.GetLive(i)));
    return out;
}

// Keeps the vertices of the strips a generator writes.
class CStrips final : public IProcGeometryBuilder
{
  public:
    void BeginPrimitive(int32_t, const SVec3*, int32_t) override { m_strips.emplace_back(); }
    void AddVertex(const SProcVertex& v) override
    {
        AddVertex({v.m_vPosition.x, v.m_vPosition.y, v.m_vPosition.z}, {0, 0}, 0);
    }
    void EndPrimitive() override {}
    void AddVertex(const float (&p)[3], const float (&)[2], uint32_t) override
    {
        if (!m_strips.empty()) m_strips.back().push_back({p[0], p[1], p[2]});
    }
    void AddVertexTurned(const float (&p)[3], const float (&uv)[2], uint32_t c, bool) override
    {
        AddVertex(p, uv, c);
    }
    std::vector<std::vector<SVec3>> m_strips;
};
} // namespace

TEST_F(GameTest, TheBraziersFireAndThePylonsChargeDrawInTheZone)
{
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    // The lasting effects start with the zone's first frames of play; the flash lives half a
    // second from then.
    for (int32_t frame = 0; frame < 120 && (LiveOf(12).empty() || LiveOf(14).empty()); ++frame)
        ASSERT_TRUE(Frame());
    for (int32_t frame = 0; frame < 6; ++frame)
        ASSERT_TRUE(Frame());
    // Sprite, oriented sprite, spark, lightning, cylinder, flash, trail, bezier.
    const int32_t kTypes[] = {3, 5, 6, 8, 9, 12, 14, 15};
    for (int32_t type : kTypes)
        ASSERT_FALSE(LiveOf(type).empty()) << "type " << type;

    // Every family's primitives draw through its render state's pooled model, placed in the
    // zone's playfield (scene index 0): the frame's cull writes each model's primitives,
    // stitched into one strip of at least as many vertices as they write apart.
    ASSERT_TRUE(Frame());
    std::set<IModel*> models;
    std::map<IModel*, int32_t> written;
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    for (int32_t type : kTypes)
        for (CFxProcPrimitiveBase* p : LiveOf(type))
        {
            IModel* model = p->GetPooledModel();
            ASSERT_NE(model, nullptr) << "type " << type;
            models.insert(model);
            int32_t expected = 4;
            if (type == 14) expected = 2 * (4 * static_cast<CFxTrailPrimitive*>(p)->GetCount() - 9);
            if (type == 8) expected = 2 * static_cast<CFxLightningPrimitive*>(p)->CountPoints(160.0f);
            if (type == 15) expected = 2 * 16;
            if (type == 9) expected = 2 * (12 + 1);
            CStrips alone;
            p->Generate(alone, GameSeconds(), &view, false);
            bool found = false;
            for (const std::vector<SVec3>& strip : alone.m_strips)
            {
                found = found || int32_t(strip.size()) == expected;
                written[model] += int32_t(strip.size());
            }
            EXPECT_TRUE(found) << "type " << type << " draws " << expected << " vertices";
        }
    for (IModel* model : models)
    {
        auto* component = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry());
        ASSERT_NE(component, nullptr);
        const SCulledProcGeometry* drawn = FindCulledProcGeometry(component->GetNode());
        ASSERT_NE(drawn, nullptr) << "the zone's cull draws every effect model";
        EXPECT_EQ(drawn->m_iPlayfield, 0) << "the effects hang in the zone's playfield";
        EXPECT_EQ(drawn->m_iStrips, 1) << drawn->m_pszGenerator << ": one stitched strip per render state";
        EXPECT_GE(drawn->m_iVertices, written[model]) << drawn->m_pszGenerator;
    }
    EXPECT_LT(models.size(), LiveOf(3).size() + LiveOf(5).size() + LiveOf(6).size() + 5)
        << "primitives of one render state share one model";
    EXPECT_GE(static_cast<CFxTrailPrimitive*>(LiveOf(14)[0])->GetCount(), 3) << "the ember trail circles";

    // The flash is one quad 100 units in front of the camera.
    GetCamera().GetViewMatrix(view);
    CStrips strips;
    LiveOf(12)[0]->Generate(strips, GameSeconds(), &view, false);
    ASSERT_EQ(strips.m_strips.size(), 1u);
    ASSERT_EQ(strips.m_strips[0].size(), 4u);
    SVec3 centre = {0.0f, 0.0f, 0.0f};
    for (const SVec3& v : strips.m_strips[0])
        centre = {centre.x + v.x / 4.0f, centre.y + v.y / 4.0f, centre.z + v.z / 4.0f};
    Gap::Math::igMatrix44f toWorld;
    ASSERT_TRUE(view.invert(toWorld));
    const Gap::Math::igVec3f eye = toWorld.getTranslation();
    const float distance =
        std::sqrt((centre.x - eye.x) * (centre.x - eye.x) + (centre.y - eye.y) * (centre.y - eye.y) +
                  (centre.z - eye.z) * (centre.z - eye.z));
    EXPECT_NEAR(distance, 100.0f, 0.01f);

    // The flash retires with its half second; the lasting ones stay.
    RunUntil(GameSeconds() + 1.0f);
    EXPECT_TRUE(LiveOf(12).empty());
    EXPECT_EQ(LiveOf(8).size(), 1u);
    EXPECT_EQ(LiveOf(14).size(), 1u);
}

// The brazier's smoke and the pylon's rain: each cloud's model hangs in the zone's
// playfield with live particles; the rain's primitive goes with the camera while its cloud
// stays where it started.
TEST_F(GameTest, TheBraziersSmokeAndThePylonsRainAreParticleCloudsInTheZone)
{
    ASSERT_TRUE(Exec("loadmap demo_zone") && GetMap().IsZoneActive());
    for (int32_t frame = 0; frame < 1200 && (CloudsOf(2).empty() || CloudsOf(4).empty()); ++frame)
        ASSERT_TRUE(Frame());
    ASSERT_FALSE(CloudsOf(2).empty()) << "the smoke";
    ASSERT_FALSE(CloudsOf(4).empty()) << "the rain";
    CFxParticleCloudPrimitive* smoke = CloudsOf(2)[0];
    CFxParticleCloudPrimitive* rain = CloudsOf(4)[0];
    // The rain stays where it started while its primitive follows the camera.
    const Gap::Math::igVec3f started = rain->GetCloud()->GetCloud().GetMatrix().getTranslation();
    RunUntil(GameSeconds() + 0.5f);
    const Gap::Math::igVec3f now = rain->GetCloud()->GetCloud().GetMatrix().getTranslation();
    EXPECT_EQ(now.x, started.x);
    EXPECT_EQ(now.z, started.z);
    SVec3 at;
    rain->GetPosition(at);
    const SVec3* eye = GetCamera().GetEye();
    EXPECT_LT(std::fabs(at.x - eye->x) + std::fabs(at.y - eye->y) + std::fabs(at.z - eye->z), 200.0f)
        << "near the camera";
    // The clouds hang where the world's effects draw: the zone's playfield (scene index 0).
    EXPECT_EQ(*GetWorldFxManager().GetPlayfieldHolder(), GetScene().GetPlayfield(0));
    for (CFxParticleCloudPrimitive* cloud : std::vector<CFxParticleCloudPrimitive*>{smoke, rain})
    {
        ASSERT_NE(cloud->GetModel(), nullptr);
        EXPECT_TRUE(cloud->GetModel()->IsPlaced());
        EXPECT_FALSE(cloud->GetModel()->IsOnBone());
    }
    // Both stream: their particles are born again every life, so a second later and two
    // seconds later they still show live particles, and the clouds stay.
    const float start = GameSeconds();
    for (float later : {1.0f, 2.0f})
    {
        RunUntil(start + later);
        EXPECT_GT(smoke->GetCloud()->CountLiveParticles(), 0) << later;
        EXPECT_GT(rain->GetCloud()->CountLiveParticles(), 0) << later;
    }
    EXPECT_EQ(CloudsOf(2).size(), 1u);
    EXPECT_EQ(CloudsOf(4).size(), 1u);

    // Each cloud's particles are drawn in the zone's pass: one particle draw on the scene
    // target with the particle shader, showing the cloud's live particles.
    ASSERT_TRUE(Frame());
    Gap::Display::igVisualContext* context = GetDisplay().GetRootGroup().get();
    ASSERT_NE(context, nullptr);
    for (CFxParticleCloudPrimitive* cloud : std::vector<CFxParticleCloudPrimitive*>{smoke, rain})
    {
        const CModelParticleCloud* component = cloud->GetCloud();
        ASSERT_NE(component->GetGeometry(), nullptr);
        EXPECT_EQ(FindPlayfieldOfNode(component->GetGeometry()), 0) << "hangs in playfield 0";
        const int32_t live = component->GetSprites()->countLive();
        ASSERT_GT(live, 0);
        EXPECT_EQ(live, component->CountLiveParticles());
        int32_t drawn = 0;
        for (int32_t i = 0; i < context->getLastFrameDrawCount() && i < Gap::Display::igVisualContext::kMaxFrameDraws;
             ++i)
        {
            const Gap::Display::igDrawRecord* draw = context->getLastFrameDraw(i);
            if (draw->m_particles != live) continue;
            ++drawn;
            EXPECT_EQ(draw->m_target, GetDisplay().GetTargetId(1));
            EXPECT_STREQ(draw->m_vertexShader, "particle.vs");
            EXPECT_STREQ(draw->m_pixelShader, "particle.ps");
            EXPECT_EQ(draw->m_count, 6 * live - 2) << "four corners a particle, joined by two";
        }
        EXPECT_GE(drawn, 1) << "the cloud of " << live << " live particles is drawn";
    }
}
