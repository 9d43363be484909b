// Water: keys, the surface geometry, the ambient splashes, and the splash and wake of
// touching actors.
#include <cmath>
#include <string>
#include <vector>

#include "KindsTestSupport.h"
#include "entities/kinds/WaterEnt.h"
#include "gap/Window.h"
#include "render/ModelComponents.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "support/ProcModelDraw.h"
#include "support/TextureFiles.h"

// Checks water from its keys to its output: the strips its generator writes, the attributes of its
// model, and the effects and sounds it plays. The fixture first writes and loads a small diffuse
// texture, since water without one gets no model. Geometry tests build the strips directly and
// read vertices, while splash tests compare the effect log before and after time passes or OnTouch
// is called. Pools stand at the origin, so box coordinates are also world coordinates, and the
// surface is the box top at z = 0.
class Water : public KindsFixture
{
  protected:
    void SetUp() override
    {
        KindsFixture::SetUp();
        ASSERT_TRUE(WriteTextureFile("water_diffuse.igb", 4, 4));
        ITexture* texture = nullptr;
        m_uTexture = GetTextureCache().GetHandle(
            GetTextureCache().Load(texture, "water_diffuse", CWaterEntity::kTexturePool, false, false));
        ASSERT_NE(m_uTexture, 0u);
    }
    CWaterEntity* Pool(const std::string& keys, SVec3 lo, SVec3 hi)
    {
        return Spawn<CWaterEntity>("waterent", "diffusemap=\"water_diffuse\" " + keys, {0, 0, 0}, {0, 0, 0},
                                   lo, hi);
    }
    // The layers' strips as the builder writes them.
    static std::vector<proctest::SStrip> Build(CWaterEntity* water, bool lit = false)
    {
        return proctest::DrawGenerator(water->GetGenerator(), 0.0f, lit);
    }
    uint32_t m_uTexture = 0;
};

TEST_F(Water, TheSurfaceGrid)
{
    struct SCase
    {
        const char* m_pszKeys;
        float m_fWidth;
        int32_t m_iColumns;
        float m_fCell;
    };
    // Cells are fitted to the box rather than cut off at its edge. With a gridsize of 100, a width
    // of 250 takes 3 columns, each narrowed to 83.3, while 50 fits exactly 5 times. A gridsize of
    // 0 behaves like a missing key, and -5 still gives a usable grid: 8 columns of 120 over 960.
    const SCase cases[] = {
        {"", 250.0f, 3, 250.0f / 3.0f},         {"gridsize=\"0\"", 250.0f, 3, 250.0f / 3.0f},
        {"gridsize=\"-5\"", 960.0f, 8, 120.0f}, {"gridsize=\"100\"", 250.0f, 3, 250.0f / 3.0f},
        {"gridsize=\"50\"", 250.0f, 5, 50.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        CWaterEntity* water = Pool(c.m_pszKeys, {0, 0, -50}, {c.m_fWidth, 100, 0});
        ASSERT_NE(water, nullptr);
        const std::vector<proctest::SStrip> built = Build(water);
        ASSERT_EQ(built.size(), 2u);
        EXPECT_EQ(built[0].m_iPrimitive, Gap::Display::IG_GFX_DRAW_TRIANGLE_STRIP);
        const int32_t rows = int32_t(std::ceil(100.0f / water->GetGridSize()));
        for (const proctest::SStrip& layer : built)
        {
            const std::vector<SProcBuilderVertex>& strip = layer.m_vertices;
            // A row takes two vertices for each column edge, and there is one edge more than
            // columns, plus two extra per row. With 5 columns and 2 rows that is 2 * (2 * 6 + 2) =
            // 28.
            ASSERT_EQ(int32_t(strip.size()), rows * (2 * (c.m_iColumns + 1) + 2));
            // The strip alternates between the two edges of a row, so vertices 0 and 2 are
            // neighbours along x and their distance is one cell.
            EXPECT_NEAR(strip[2].m_afPosition[0] - strip[0].m_afPosition[0], c.m_fCell, 1e-3f);
            EXPECT_EQ(strip[0].m_afPosition[2], 0.0f);
        }
        GetWorld()->RemoveEntity(water->GetHandle());
    }
    // A huge box is capped to what the strip can hold.
    int32_t nx = 0, ny = 0;
    // Uncapped, this would ask for 1e9 cells a side, whose product does not fit in 32 bits. The
    // cap must still leave at least one cell each way.
    CWaterGeometryGenerator::CellCounts(1e9f, 1e9f, 1.0f, nx, ny);
    EXPECT_LE(ny * (2 * (nx + 1) + 2), CWaterGeometryGenerator::kMaxLayerVertices);
    EXPECT_GE(nx, 1);
    EXPECT_GE(ny, 1);
}

TEST_F(Water, LayersDriftAndFade)
{
    CWaterEntity* still = Pool("texturescale=\"2\"", {0, 0, -50}, {100, 100, 0});
    // The drift follows the time in the hints, so it has to be set before the strips are built.
    m_hints.m_fTime = 10.0f;
    std::vector<proctest::SStrip> built = Build(still);
    // Without scrolls: -0.01 and +0.01 per second, times 1 / texture scale.
    EXPECT_NEAR(built[0].m_vertices[0].m_afUV[0], std::fmod(-0.01f * 10.0f * 0.5f, 1.0f), 1e-5f);
    // 0.01 per second * 10 s * 0.5 = 0.05; the first layer runs the other way, to -0.05, as fmod
    // keeps the sign.
    EXPECT_NEAR(built[1].m_vertices[0].m_afUV[0], 0.05f, 1e-5f);
    EXPECT_NEAR(built[1].m_vertices[1].m_afUV[1] - built[1].m_vertices[0].m_afUV[1], 0.5f, 1e-5f);
    // Alpha is the top byte of the packed colour.
    EXPECT_EQ(built[0].m_vertices[0].m_uColour >> 24, 17u);
    EXPECT_EQ(built[1].m_vertices[0].m_uColour >> 24, 16u);

    CWaterEntity* opaque = Pool("alpha=\"1\" xscroll=\"0.1\"", {0, 0, -50}, {100, 100, 0});
    built = Build(opaque);
    // Even at alpha 1 neither layer is opaque by itself: 85 is a third of 255 and 63 about a
    // quarter.
    EXPECT_EQ(built[0].m_vertices[0].m_uColour >> 24, 85u);
    EXPECT_EQ(built[1].m_vertices[0].m_uColour >> 24, 63u);
    EXPECT_NEAR(built[0].m_vertices[0].m_afUV[0], std::fmod(0.065f * 10.0f, 1.0f), 1e-5f);
    // The layers scroll at 0.1 minus and plus 0.035, so they slide against each other. After 10 s
    // the first is at 0.65, and this one at 1.35, which wraps to 0.35.
    EXPECT_NEAR(built[1].m_vertices[0].m_afUV[0], std::fmod(0.135f * 10.0f, 1.0f), 1e-5f);
}

TEST_F(Water, ModelNeedsTheDiffuseTexture)
{
    CWaterEntity* water = Pool("", {0, 0, -50}, {100, 100, 0});
    EXPECT_TRUE(water->HasModel());
    EXPECT_EQ(water->GetTexture(0), m_uTexture);
    // Addresses are compared: the model must draw through the entity's own generator, not a copy.
    EXPECT_EQ(proctest::Component(water->GetModel())->GetGenerator(0), &water->GetGenerator());
    // A missing texture does not stop the spawn; the entity exists, just without a model.
    CWaterEntity* bare = Spawn<CWaterEntity>("waterent", "diffusemap=\"no_such_texture\"");
    EXPECT_FALSE(bare->HasModel());
    EXPECT_EQ(bare->GetModel(), nullptr);
}

// The model's attribute set binds the diffuse texture in unit 0 and blends as the keys say.
TEST_F(Water, TheModelsAttributesHoldTheDiffuseTextureAndTheBlendMode)
{
    CWaterEntity* water = Pool("blendmode=\"1\"", {0, 0, -50}, {100, 100, 0});
    ASSERT_TRUE(water->HasModel());
    auto* attributes = static_cast<CModelAttributes*>(water->GetModel()->GetAttributes());
    ASSERT_NE(attributes, nullptr);
    const Gap::Sg::igAttrSet* set = attributes->GetAttrSet();
    bool bound = false, blended = false;
    // Walks the whole set, so the test does not depend on the order of attributes. A texture bind
    // for another unit cannot undo a match already found, whereas the last blend function seen
    // decides the blend result.
    for (int i = 0; i < set->getAttrCount(); ++i)
    {
        const Gap::Sg::igAttr* attr = set->getAttr(i);
        if (attr->isOfType(&Gap::Sg::igTextureBindAttr::s_meta))
        {
            const auto* bind = static_cast<const Gap::Sg::igTextureBindAttr*>(attr);
            bound = bound || (bind->getUnit() == 0 && bind->getTexture() == int32_t(m_uTexture));
        }
        if (attr->isOfType(&Gap::Sg::igBlendFunctionAttr::s_meta))
        {
            const auto* blend = static_cast<const Gap::Sg::igBlendFunctionAttr*>(attr);
            blended = blend->getSource() == Gap::Display::IG_GFX_BLENDING_FUNCTION_ONE &&
                      blend->getDest() == Gap::Display::IG_GFX_BLENDING_FUNCTION_ONE;
        }
    }
    EXPECT_TRUE(bound);
    EXPECT_TRUE(blended) << "blend mode 1 is additive";
}

TEST_F(Water, AmbientSplashesComeMoreOftenOverLargerWater)
{
    CWaterEntity* water =
        Pool("ambienteffect=\"spark\" splashMin=\"2\" splashMax=\"4\"", {0, 0, -50}, {960, 480, 0});
    EXPECT_EQ(water->GetAmbientEffect(), 33u);
    EXPECT_TRUE(water->IsSplashScheduled());
    // The first splash within 2..4 s, then every 1..2 s (half, for 960 x 480).
    RunFor(4.05f);
    size_t splashes = m_fxLog.m_played.size();
    ASSERT_GE(splashes, 1u);
    // With gaps of 1 to 2 s, 6 s hold between 3 and 6 splashes.
    RunFor(6.0f);
    const size_t later = m_fxLog.m_played.size() - splashes;
    EXPECT_GE(later, 3u);
    EXPECT_LE(later, 6u);
    const SFxPlayParams& r = m_fxLog.m_played.back();
    EXPECT_EQ(r.m_uTemplateId, 33u);
    EXPECT_EQ(r.m_vPosition.z, 0.0f);
    EXPECT_GE(r.m_vPosition.x, 0.0f);
    EXPECT_LE(r.m_vPosition.x, 960.0f);
}

TEST_F(Water, TouchesSplashAndWake)
{
    CWaterEntity* water =
        Pool("splasheffect=\"spark\" wakeeffect=\"glow\"", {-500, -500, -50}, {500, 500, 0});
    CActor* diver = SpawnActor({10, 20, -10});
    // The touches are the test's own: the actors do not think and move.
    diver->CancelThink();
    // Falling at 150 with no support is what makes this touch a splash.
    diver->SetVelocity({0, 0, -150});
    // Counts taken before the touch, so anything logged while spawning does not matter.
    const size_t effects = m_fxLog.m_played.size();
    const size_t sounds = m_soundLog.m_log.size();
    water->OnTouch(diver);
    ASSERT_EQ(m_fxLog.m_played.size(), effects + 1);
    EXPECT_EQ(m_fxLog.m_played.back().m_vPosition.x, 10.0f);
    // The splash is placed on the surface, although the diver is already at z = -10.
    EXPECT_EQ(m_fxLog.m_played.back().m_vPosition.z, 0.0f);
    EXPECT_EQ(m_soundLog.m_log.size(), sounds + 1);
    // A second touch within 0.5 s does nothing.
    RunFor(0.3f);
    water->OnTouch(diver);
    EXPECT_EQ(m_fxLog.m_played.size(), effects + 1);

    // Walking on a support slower than 10: no wake, the next-splash time moves 0.1 s on.
    CGameEntity* floor = SpawnWith("");
    CActor* walker = SpawnActor({0, 0, -40});
    walker->CancelThink();
    walker->SetSupport(floor->GetHandle());
    walker->SetVelocity({5, 0, 0});
    water->OnTouch(walker);
    // OnTouch does not advance the clock, so the new time can be checked against the current one.
    EXPECT_NEAR(walker->GetNextSplashTime(), m_fNow + 0.1f, 1e-4f);
    EXPECT_EQ(m_fxLog.m_played.size(), effects + 1);
    // Swimming without a support and not falling fast: nothing, the time stays.
    CActor* swimmer = SpawnActor({0, 0, -40});
    swimmer->CancelThink();
    // Sideways speed alone is not enough: 50 is well above the walker's limit of 10, but there is
    // no support underfoot.
    swimmer->SetVelocity({50, 0, 0});
    water->OnTouch(swimmer);
    EXPECT_EQ(swimmer->GetNextSplashTime(), 0.0f);
    // Fast along the bottom: a wake along the motion.
    RunFor(3.0f);
    walker->SetVelocity({40, 0, 0});
    water->OnTouch(walker);
    ASSERT_EQ(m_fxLog.m_played.size(), effects + 2);
    EXPECT_EQ(m_fxLog.m_played.back().m_uTemplateId, 34u);
    // The direction is normalized: a velocity of 40 along x gives 1.
    EXPECT_NEAR(m_fxLog.m_played.back().m_vDirection.x, 1.0f, 1e-6f);
    // A toucher that is not an actor is ignored.
    water->OnTouch(floor);
    EXPECT_EQ(m_fxLog.m_played.size(), effects + 2);
}

TEST_F(Water, LitWaterIsWrittenThroughTheLitBuilderWithItsThreeFixedVectors)
{
    CWaterEntity* water = Pool("gridsize=\"50\"", {0, 0, -50}, {250, 100, 0});
    ASSERT_NE(water, nullptr);
    // The same water is built both ways, so the vertices can be compared one by one.
    const std::vector<proctest::SStrip> lit = Build(water, true);
    const std::vector<proctest::SStrip> plain = Build(water);
    ASSERT_EQ(lit.size(), 2u) << "both layers through the lit builder";
    ASSERT_EQ(plain.size(), 2u);
    for (size_t layer = 0; layer < 2; ++layer)
    {
        ASSERT_EQ(lit[layer].m_lit.size(), plain[layer].m_vertices.size());
        for (size_t i = 0; i < lit[layer].m_lit.size(); ++i)
        {
            const SProcBuilderLitVertex& v = lit[layer].m_lit[i];
            EXPECT_EQ(v.m_afNormal[2], -1.0f);
            EXPECT_EQ(v.m_afTangent[0], 1.0f);
            EXPECT_EQ(v.m_afBinormal[1], 1.0f);
            // Position and colour must match the plain build exactly; lighting only adds the three
            // vectors.
            EXPECT_EQ(v.m_afPosition[0], plain[layer].m_vertices[i].m_afPosition[0]);
            EXPECT_EQ(v.m_uColour, plain[layer].m_vertices[i].m_uColour);
        }
    }
}
