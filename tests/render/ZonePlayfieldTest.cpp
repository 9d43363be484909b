// The zone playfield without a game: its light registry (ids with generations over the
// directional, omni and point pools), the derived values of omni lights, the render group
// of each kind of model, the caster volume of a shadow-casting light, and the shadow views
// and light binding of picked lights, the light caches' constants and the two general caches.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/options/GraphicsOptions.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/IGBInfoCache.h"
#include "render/UIFrame.h"
#include "render/ZonePlayfield.h"
#include "render/scenelib/DataPumpDriver.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/SorterSwitcher.h"

namespace
{
class ZonePlayfield : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GetModelMgr().ClearAll();
        m_iQuality = GetGraphicsOptions().m_iQuality;
        m_iStart = GetGraphicsOptions().m_iStartQuality;
    }
    void TearDown() override
    {
        GetGraphicsOptions().m_iQuality = m_iQuality;
        GetGraphicsOptions().m_iStartQuality = m_iStart;
        GetModelMgr().ClearAll();
    }
    static std::unique_ptr<CZonePlayfield> Make(int32_t quality)
    {
        GetGraphicsOptions().m_iQuality = quality;
        GetGraphicsOptions().m_iStartQuality = quality;
        auto zone = std::make_unique<CZonePlayfield>();
        zone->BeginZoneChange();
        return zone;
    }
    // An omni light of a colour and attenuation at a point, enabled, fading over a second.
    static SZoneLight Omni(float x, float y, float z, float a = 0.001f)
    {
        SZoneLight light;
        light.vColor[0] = light.vColor[1] = light.vColor[2] = light.vColor[3] = 1.0f;
        light.vPosition = {x, y, z};
        light.vAttenuation = {0.0f, 0.0f, a};
        light.bEnabled = 1;
        light.fFadeTime = 1.0f;
        return light;
    }
    int32_t m_iQuality = 2, m_iStart = 2;
};

// The view: a box 2000 wide around the origin (planes face inwards), given to the view
// record as its frustum; the light set picks around the origin in it.
void Pick(CZonePlayfield& zone)
{
    const float box[6][4] = {{1, 0, 0, 1000}, {-1, 0, 0, 1000}, {0, 1, 0, 1000},
                             {0, -1, 0, 1000}, {0, 0, 1, 1000}, {0, 0, -1, 1000}};
    SRenderView& view = zone.GetRenderView();
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 4; ++i)
            view.planes[j][i] = box[j][i];
    for (int64_t t : {1000000000LL, 3000000000LL})
        zone.GetLightSet().Update({0, 0, 0}, t, view.planes, {0, 0, 0});
    // As the prepare does: every cache light off until the binding.
    zone.GetOmniCache().DisableAll();
    zone.GetGeneralCache(false).DisableAll();
    zone.GetGeneralCache(true).DisableAll();
}
} // namespace

TEST_F(ZonePlayfield, LightIdsCarryGenerationsInEachPool)
{
    auto zone = Make(2);
    struct SPool
    {
        const char* name;
        int32_t capacity;
        std::function<int32_t()> add;
        std::function<bool(int32_t)> get;
        std::function<void(int32_t)> remove;
    };
    CZonePlayfield& z = *zone;
    const SPool pools[] = {
        {"directional", IZoneExtension::kMaxDirectionalLights, [&] { return z.AddDirectionalLight({}); },
         [&](int32_t id)
         {
             SZoneDirectionalLight out;
             return z.GetDirectionalLight(id, out);
         },
         [&](int32_t id) { z.RemoveDirectionalLight(id); }},
        {"omni", IZoneExtension::kMaxOmniLights, [&] { return z.AddOmniLight(Omni(0, 0, -100)); },
         [&](int32_t id)
         {
             SZoneLight out;
             return z.GetOmniLight(id, out);
         },
         [&](int32_t id) { z.RemoveOmniLight(id); }},
        {"point", IZoneExtension::kMaxPointLights, [&] { return z.AddPointLight(Omni(0, 0, -100)); },
         [&](int32_t id)
         {
             SZoneLight out;
             return z.GetPointLight(id, out);
         },
         [&](int32_t id) { z.RemovePointLight(id); }},
    };
    for (const SPool& pool : pools)
    {
        for (int32_t id : {-1, 0, 1, 5, 0x7FFFFFFF})
        {
            EXPECT_FALSE(pool.get(id)) << pool.name << " " << id;
            pool.remove(id); // an unused id does nothing
        }
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < pool.capacity; ++i)
        {
            ids.push_back(pool.add());
            ASSERT_GT(ids.back(), 0) << pool.name << " " << i;
        }
        EXPECT_EQ(pool.add(), -1) << pool.name << ": full";
        pool.remove(ids[3]);
        EXPECT_FALSE(pool.get(ids[3])) << pool.name;
        EXPECT_TRUE(pool.get(ids[4])) << pool.name;
        const int32_t again = pool.add();
        ASSERT_GT(again, 0) << pool.name;
        EXPECT_NE(again, ids[3]) << pool.name << ": the freed slot comes back under a new id";
        EXPECT_FALSE(pool.get(ids[3])) << pool.name << ": the removed id stays stale";
        pool.remove(ids[3]);
        EXPECT_TRUE(pool.get(again)) << pool.name << ": a stale id removes nothing";
    }
    // Interfaces writes are refused for ids not in use, and leave nothing behind.
    SZoneLight light = Omni(1, 2, 3);
    EXPECT_FALSE(z.SetOmniLight(12345, light));
    EXPECT_FALSE(z.SetPointLight(-1, light));
    EXPECT_FALSE(z.SetDirectionalLight(0, SZoneDirectionalLight{}));
    z.ClearLights();
    EXPECT_EQ(z.GetOmniLightCount(), 0);
    EXPECT_EQ(z.GetPointLightCount(), 0);
}

TEST_F(ZonePlayfield, OmniLightsTakeTheirRangeAndAFloorForAZeroAttenuation)
{
    auto zone = Make(2);
    const struct
    {
        float a, expectA;
    } cases[] = {{0.001f, 0.001f}, {3e-5f, 3e-5f}, {0.0f, 5e-5f}, {-1.0f, 5e-5f}, {NAN, 5e-5f}};
    for (const auto& c : cases)
    {
        SZoneLight light = Omni(0, 0, 0, c.a);
        const int32_t id = zone->AddOmniLight(light);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(zone->SetOmniLight(id, light));
        EXPECT_FLOAT_EQ(light.vAttenuation.z, c.expectA) << "the caller's record is given the values too";
        SZoneLight stored;
        ASSERT_TRUE(zone->GetOmniLight(id, stored));
        const float expected = std::sqrt(std::sqrt((3.0f + 0.0001f) / 3.0f) / (0.1f * c.expectA));
        EXPECT_NEAR(stored.fRadius, expected, expected * 1e-5f) << c.a;
        EXPECT_TRUE(std::isfinite(stored.fRadius));
        EXPECT_EQ(stored.afExtra[0], 0.0f) << "near distance";
        EXPECT_FLOAT_EQ(stored.afExtra[1], 0.01f) << "shadow constant";
    }
}

TEST_F(ZonePlayfield, ModelsGoToTheRenderGroupOfTheirKind)
{
    auto zone = Make(2);
    Gap::Sg::igGroup* A = zone->GetRenderGroupAt(0);
    Gap::Sg::igGroup* B = zone->GetRenderGroupAt(1);
    Gap::Sg::igGroup* C = zone->GetRenderGroupAt(2);
    Gap::Sg::igGroup* D = zone->GetRenderGroupAt(3);
    ASSERT_TRUE(A && B && C && D);
    EXPECT_EQ(zone->GetDrawListCount(), 4);
    EXPECT_EQ(A->getReservedChildCount(), 128);
    EXPECT_EQ(B->getReservedChildCount(), 64);
    EXPECT_EQ(C->getReservedChildCount(), 128);
    EXPECT_EQ(D->getReservedChildCount(), 64);
    Gap::Sg::igGroup* omni = zone->GetOmniCache().GetGroup();
    Gap::Sg::igGroup* actors = zone->GetGeneralCache(true).GetGroup();
    Gap::Sg::igGroup* extra = zone->GetExtraSortedGroup();
    ASSERT_NE(extra, nullptr);
    Gap::Sg::igGroup* plain = zone->GetDrawGroup();
    const struct
    {
        const char* name;
        const SModelPolicyBase& policy;
        int32_t placement; // -1: no procedural component to set
        bool lit;
        Gap::Sg::igGroup* group;
    } cases[] = {
        {"rigid", GetRigidModelPolicy(), -1, false, omni},
        {"actor", GetActorModelPolicy(), -1, false, actors},
        {"procedural 0 unlit", GetProceduralModelPolicy(), 0, false, A},
        {"procedural 0 lit", GetProceduralModelPolicy(), 0, true, C},
        {"procedural 1 unlit", GetProceduralModelPolicy(), 1, false, B},
        {"procedural 1 lit", GetProceduralModelPolicy(), 1, true, D},
        {"procedural 2", GetProceduralModelPolicy(), 2, false, extra},
        {"procedural 7", GetProceduralModelPolicy(), 7, false, A},
        {"particle cloud", GetParticleCloudPolicy(), -1, false, A},
        {"movie", GetMoviePolicy(), -1, false, plain},
    };
    for (const auto& c : cases)
    {
        CSafePtr<IModel> model;
        if (!CreateModel(model, c.policy)) ADD_FAILURE() << c.name;
        if (!model.Get()) continue;
        if (c.placement >= 0)
        {
            auto* component = static_cast<CModelProceduralGeometry*>(model->GetProceduralGeometry());
            ASSERT_NE(component, nullptr) << c.name;
            component->SetPlacement(c.placement);
            if (c.lit) component->SetLit();
        }
        if (c.group == actors && !model->GetActor()) continue; // an actor without its file
        EXPECT_EQ(zone->GetRenderGroup(model.Get(), false), c.group) << c.name;
    }
    zone->EndZoneChange();
    EXPECT_EQ(zone->GetRenderGroupAt(0), nullptr);
    EXPECT_EQ(zone->GetDrawListCount(), 0);
}

TEST_F(ZonePlayfield, WithoutAZoneThereAreNoBoundsAndNoLoadOfAnUnfiledName)
{
    auto zone = Make(2);
    float low[3] = {7, 7, 7}, high[3] = {8, 8, 8};
    EXPECT_FALSE(zone->GetZoneBounds(low, high));
    EXPECT_EQ(low[0], 7.0f) << "the outputs are left as they were";
    EXPECT_EQ(high[2], 8.0f);
    EXPECT_FALSE(zone->UnloadZoneScene());
    EXPECT_FALSE(zone->LoadZoneScene("maps/not_filed_anywhere"));
    EXPECT_FALSE(zone->LoadZoneScene(nullptr));
    EXPECT_FALSE(zone->IsSceneLoaded());
}

TEST_F(ZonePlayfield, ALightInsideTheFrustumHasTheSixPlanesAsItsCasterVolume)
{
    // A box frustum around the origin, 100 each way; planes face inwards.
    const float planes[6][4] = {{1, 0, 0, 100}, {-1, 0, 0, 100}, {0, 1, 0, 100},
                                {0, -1, 0, 100}, {0, 0, 1, 100}, {0, 0, -1, 100}};
    float out[CZonePlayfield::kMaxCasterPlanes][4];
    ASSERT_EQ(CZonePlayfield::BuildCasterVolume(planes, 0, {0, 0, 0}, out), 6);
    for (int32_t p = 0; p < 6; ++p)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(out[p][i], planes[p][i]);
    // A light beyond the right plane (outside mask bit 1): five planes and one plane through
    // each of the four silhouette edges, each with the frustum on its side.
    const SVec3 light = {300, 0, 0};
    const int32_t count = CZonePlayfield::BuildCasterVolume(planes, 1u << 1, light, out);
    ASSERT_EQ(count, 9);
    for (int32_t p = 5; p < count; ++p)
    {
        EXPECT_NEAR(out[p][0] * light.x + out[p][1] * light.y + out[p][2] * light.z + out[p][3], 0.0f, 1e-3f)
            << "the plane passes through the light";
        EXPECT_GE(out[p][3], 0.0f) << "the frustum's centre lies on its side";
    }
}

TEST_F(ZonePlayfield, PickedOmniLightsGetTilesBoundsAndViewsOnlyInView)
{
    auto zone = Make(2);
    const int32_t tile = GetGraphicsOptions().GetBufferSizeForQuality();
    SZoneLight front = Omni(0, 0, -500);
    SZoneLight second = Omni(40, 0, -600);
    ASSERT_GT(zone->AddOmniLight(front), 0);
    ASSERT_GT(zone->AddOmniLight(second), 0);
    Pick(*zone);
    ASSERT_EQ(zone->GetLightSet().GetCastOutputCount(), 2);
    const int32_t views = zone->BuildShadowViews();
    ASSERT_GE(views, 2);
    int32_t rows[2] = {-1, -1};
    for (int32_t v = 0; v < views; ++v)
    {
        const SShadowRecord& record = zone->GetShadowRecord(v);
        EXPECT_EQ(record.viewportX, tile * record.hemisphere);
        ASSERT_GE(record.lightIndex, 0);
        ASSERT_LT(record.lightIndex, 2);
        rows[record.lightIndex] = record.viewportY;
        EXPECT_EQ(record.boundAndSide[2], record.hemisphere == 0 ? 1.0f : -1.0f);
        EXPECT_LE(record.planeCount, CZonePlayfield::kMaxCasterPlanes + 1);
        // Both lights lie inside the view: their caster volume is the six view planes,
        // each moved towards the light to the light's range; the split plane follows.
        ASSERT_EQ(record.planeCount, 7);
        const SZoneLight& light = zone->GetLightSet().GetCastOutput(record.lightIndex);
        for (int32_t p = 0; p < 6; ++p)
        {
            const float* plane = record.planes[p];
            const float t = plane[0] * light.vPosition.x + plane[1] * light.vPosition.y +
                            plane[2] * light.vPosition.z + plane[3];
            EXPECT_NEAR(t, light.fRadius, 1e-2f) << "plane " << p;
        }
        EXPECT_EQ(record.planes[6][2], record.hemisphere == 0 ? 1.0f : -1.0f) << "the split plane";
    }
    EXPECT_EQ(rows[0], 3 * tile);
    EXPECT_EQ(rows[1], 2 * tile);
    // Bound into the omni cache in transposed form: row 2 holds the z of the bounds.
    zone->BindLights();
    EXPECT_TRUE(zone->GetOmniCache().IsLightEnabled(0));
    EXPECT_TRUE(zone->GetOmniCache().IsLightEnabled(1));
    const float* boundsZ = zone->GetOmniCache().GetLight(2)->bounds->getValue();
    EXPECT_FLOAT_EQ(boundsZ[0], 0.125f);
    EXPECT_FLOAT_EQ(boundsZ[1], 0.375f);

    // A light of range 100 picked just outside the far plane (the picker's margin is 50
    // more), so wholly behind it: no view, its two bits cleared, not bound.
    zone->ClearLights();
    ASSERT_GT(zone->AddOmniLight(Omni(0, 0, -1125)), 0);
    Pick(*zone);
    ASSERT_EQ(zone->GetLightSet().GetCastOutputCount(), 1);
    EXPECT_EQ(zone->BuildShadowViews(), 0);
    EXPECT_EQ(zone->GetShadowSideMask() & 3u, 0u);
    zone->BindLights();
    EXPECT_FALSE(zone->GetOmniCache().IsLightEnabled(0)) << "no bits of the last frame's lights";

    // Beside a light that gets its views, the one outside has its bits cleared and only the
    // other is bound.
    ASSERT_GT(zone->AddOmniLight(Omni(0, 0, -500)), 0);
    Pick(*zone);
    ASSERT_EQ(zone->GetLightSet().GetCastOutputCount(), 2);
    const int32_t outside = zone->GetLightSet().GetCastOutput(0).vPosition.z < -1000.0f ? 0 : 1;
    EXPECT_EQ(zone->BuildShadowViews(), 2);
    EXPECT_EQ(zone->GetShadowSideMask() >> (2 * outside) & 3u, 0u);
    EXPECT_EQ(zone->GetShadowSideMask() >> (2 * (1 - outside)) & 3u, 3u);
    zone->BindLights();
    EXPECT_TRUE(zone->GetOmniCache().IsLightEnabled(0));
    EXPECT_FALSE(zone->GetOmniCache().IsLightEnabled(1));
    EXPECT_FLOAT_EQ(zone->GetOmniCache().GetLight(0)->position->getValue()[2], -500.0f);
}

TEST_F(ZonePlayfield, AtQuality0ThereAreNoShadowViewsAndLightsBindWithoutTheShadowTest)
{
    auto zone = Make(0);
    EXPECT_FALSE(zone->AreShadowsEnabled());
    EXPECT_FALSE(zone->GetShadowsEnabledConstant()->getValue());
    SZoneLight light = Omni(0, 0, -1125);
    // A damaged linear term binds as 0.
    light.vAttenuation = {1.0f, std::nanf(""), 0.001f};
    ASSERT_GT(zone->AddOmniLight(light), 0);
    Pick(*zone);
    ASSERT_EQ(zone->GetLightSet().GetCastOutputCount(), 1);
    EXPECT_EQ(zone->BuildShadowViews(), 0);
    zone->BindLights();
    EXPECT_TRUE(zone->GetOmniCache().IsLightEnabled(0)) << "bound although it casts into no view";
    const float* position = zone->GetOmniCache().GetLight(0)->position->getValue();
    EXPECT_FLOAT_EQ(position[2], -1125.0f) << "one light: untransposed";
    EXPECT_FLOAT_EQ(position[3], 1000.0f) << "w = 1 / a";
    const float* terms = zone->GetOmniCache().GetLight(0)->attenuation->getValue();
    EXPECT_FLOAT_EQ(terms[0], 1.0f) << "constant";
    EXPECT_FLOAT_EQ(terms[1], 0.0f) << "linear";
    EXPECT_FLOAT_EQ(terms[2], 0.001f) << "quadratic";
}

namespace
{
// Files a scene under the zone group: a root group with one child group, bounded by a box.
SIGBInfo* FileZone(const std::string& name, bool pumps)
{
    using namespace Gap::Sg;
    Gap::igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igGroup> child = igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<Gap::Math::igAABox> box = Gap::Math::igAABox::instantiateFromPool(nullptr);
    box->_min = {-10, -20, -30};
    box->_max = {10, 20, 30};
    child->setBound(box.get());
    root->appendChild(child.get());
    Gap::igSmartPointer<igSceneInfo> scene = igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    SIGBInfo* record = GetIGBInfoCache().AddScene(name.c_str(), CZonePlayfield::kZoneGroup, scene.get(), nullptr);
    if (record && pumps)
    {
        record->pDataPumps = Gap::Core::igObjectList::instantiateFromPool(nullptr);
        record->pDataPumps->append(Gap::Core::igObjectList::instantiateFromPool(nullptr));
    }
    return record;
}
} // namespace

TEST_F(ZonePlayfield, ZoneScenesLoadFromTheirRecordsWithTheirCastersDriversAndBounds)
{
    const std::string longName = "maps/" + std::string(247, 'l'); // 252 characters: no room for ".shd"
    const struct
    {
        const char* name;
        std::string zone;
        bool pumps, casters, menu;
    } cases[] = {
        {"plain", "maps/zt_plain", false, false, false},
        {"with casters", "maps/zt_cast", false, true, false},
        {"with pumps", "maps/zt_pumped", true, false, false},
        {"a menu", "maps/zt_menu", false, false, true},
        {"a name too long for the suffix", longName, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto zone = Make(2);
        SIGBInfo* record = FileZone(c.zone, c.pumps);
        ASSERT_NE(record, nullptr);
        SIGBInfo* casters = c.casters ? FileZone(c.zone + ".shd", false) : nullptr;
        ASSERT_TRUE(zone->LoadZoneScene(c.zone.c_str()));
        EXPECT_EQ(zone->GetZoneEntry(), record);
        EXPECT_FALSE(zone->LoadZoneScene(c.zone.c_str())) << "a zone is loaded already";
        // The root is given the box around its content.
        float low[3], high[3];
        ASSERT_TRUE(zone->GetZoneBounds(low, high));
        EXPECT_EQ(low[1], -20.0f);
        EXPECT_EQ(high[2], 30.0f);
        if (c.pumps)
        {
            ASSERT_NE(zone->GetDataPumpRoot(), nullptr);
            EXPECT_EQ(zone->GetZoneRoot(), zone->GetDataPumpRoot());
            EXPECT_EQ(zone->GetDataPumpRoot()->getChildCount(), 1);
            EXPECT_EQ(zone->GetDataPumpRoot()->getFirstChild(), record->pRoot.get()) << "its only child";
        }
        else
            EXPECT_EQ(zone->GetZoneRoot(), record->pRoot.get());
        EXPECT_EQ(zone->GetShadowCasterRoot(), casters ? casters->pRoot.get() : zone->GetZoneRoot())
            << "without a caster file the zone casts from itself";
        // The switch holds the casters' set and the zone.
        ASSERT_EQ(zone->GetSceneSwitch()->getChildCount(), 2);
        EXPECT_EQ(zone->GetSceneSwitch()->getChild(1), zone->GetZoneRoot());
        // A menu zone draws nothing in its first overlay pass, then draws.
        zone->OnOverlayPass();
        const bool drewFirst = zone->GetRenderView().cullResult != nullptr;
        EXPECT_EQ(drewFirst, !c.menu);
        zone->OnOverlayPass();
        EXPECT_NE(zone->GetRenderView().cullResult, nullptr);
        // Without display target 4 there is no shadow pass, and the effect mask is left 0.
        zone->OnMainPass();
        EXPECT_EQ(Tolan::SceneLib::GetShaderFxDisableMask(), 0u);

        EXPECT_TRUE(zone->UnloadZoneScene());
        EXPECT_FALSE(zone->IsSceneLoaded());
        EXPECT_EQ(zone->GetSceneSwitch()->getChildCount(), 0);
        EXPECT_EQ(zone->GetDataPumpRoot(), nullptr);
        EXPECT_EQ(record->pRoot->getParent(), nullptr) << "the driver let go of the root";
        EXPECT_FALSE(zone->UnloadZoneScene());
        GetIGBInfoCache().RemoveScene(c.zone.c_str(), CZonePlayfield::kZoneGroup);
        if (casters) GetIGBInfoCache().RemoveScene((c.zone + ".shd").c_str(), CZonePlayfield::kZoneGroup);
    }
}

TEST_F(ZonePlayfield, InterfaceLightsLiveInTheRegistryByIndexZeroToThree)
{
    auto zone = Make(2);
    const float omni[10] = {0.5f, 0.6f, 0.7f, 1.0f, 10, 20, 30, 0, 0, 0.002f};
    // Index 2 first: lights 0 and 1 are added (disabled) before it; 4 and -1 are ignored.
    zone->SetUIOmni(2, omni);
    EXPECT_EQ(zone->GetUIOmniCount(), 3);
    zone->SetUIOmni(4, omni);
    zone->SetUIOmni(-1, omni);
    EXPECT_EQ(zone->GetUIOmniCount(), 3);
    EXPECT_EQ(zone->GetOmniLightCount(), 3);
    float back[10] = {};
    zone->GetUIOmni(2, back);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(back[i], omni[i]) << i;
    float untouched[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    zone->GetUIOmni(3, untouched);
    EXPECT_EQ(untouched[0], 9.0f) << "beyond the count: nothing";

    float directional[12] = {0.1f, 0.1f, 0.1f, 1, 0.8f, 0.8f, 0.8f, 1, 0, 0, -1, 0};
    const int32_t kind = 3;
    std::memcpy(&directional[11], &kind, sizeof(kind));
    zone->SetUIDirectional(0, directional);
    zone->SetUIDirectional(7, directional);
    EXPECT_EQ(zone->GetUIDirectionalCount(), 1);
    float dirBack[12] = {};
    zone->GetUIDirectional(0, dirBack);
    int32_t kindBack = 0;
    std::memcpy(&kindBack, &dirBack[11], sizeof(kindBack));
    EXPECT_EQ(kindBack, 3);
    EXPECT_EQ(dirBack[10], -1.0f);

    zone->DisableAllUIOmni();
    zone->DisableAllUIDirectional();
    EXPECT_EQ(zone->GetUIOmniCount(), 0);
    EXPECT_EQ(zone->GetOmniLightCount(), 0);
    EXPECT_EQ(zone->GetLightSet().GetDirPool().GetUsed(), 0);
}

namespace
{
// Files an interface scene with one camera below a transform; its frame's key.
std::string FileCameraScene(const char* name)
{
    using namespace Gap::Sg;
    Gap::igSmartPointer<igGroup> root = igGroup::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igTransform> rig = igTransform::instantiateFromPool(nullptr);
    Gap::igSmartPointer<igCamera> camera = igCamera::instantiateFromPool(nullptr);
    rig->appendChild(camera.get());
    root->appendChild(rig.get());
    Gap::igSmartPointer<igSceneInfo> scene = igSceneInfo::instantiateFromPool(nullptr);
    scene->setSceneGraph(root.get());
    scene->updateCameraList();
    if (!GetIGBInfoCache().AddScene(name, 3, scene.get(), nullptr)) return "";
    return std::string("14:") + name;
}
} // namespace

TEST_F(ZonePlayfield, AShownFrameTakesTheZonesPlaceInTheSwitchWithItsCameras)
{
    auto zone = Make(2);
    IPlayfield& playfield = *zone;
    ASSERT_EQ(playfield.GetUIExtension(), static_cast<IUIExtension*>(zone.get()));
    IUIFrame* frame = CreateUIFrame(FileCameraScene("ui/zt_first").c_str());
    IUIFrame* other = CreateUIFrame(FileCameraScene("ui/zt_second").c_str());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(other, nullptr);
    Gap::Sg::igSwitch* sceneSwitch = zone->GetSceneSwitch();

    zone->ShowFrame(nullptr);
    zone->HideFrame(nullptr);
    EXPECT_EQ(sceneSwitch->getChildCount(), 0);
    zone->ShowFrame(frame);
    // One parent per node: the frame's scene is the switch's second child only, and the
    // shadow pass casts from it there (the caster set before it stays empty).
    ASSERT_EQ(sceneSwitch->getChildCount(), 2);
    EXPECT_EQ(sceneSwitch->getChild(1), frame->GetRoot());
    EXPECT_EQ(frame->GetRoot()->getParent(), sceneSwitch);
    EXPECT_EQ(zone->GetZoneRoot(), frame->GetRoot());
    EXPECT_EQ(zone->GetShadowCasterRoot(), frame->GetRoot());
    EXPECT_EQ(zone->GetSceneRoot(), nullptr) << "a frame is no zone: no collision root";
    EXPECT_EQ(zone->GetViewCount(), 2);
    zone->SelectView(1);
    ASSERT_NE(zone->GetCurrentView(), nullptr);
    EXPECT_NE(zone->GetCurrentView()->m_pCamera, nullptr) << "the frame's camera";
    zone->OnOverlayPass();
    EXPECT_FALSE(sceneSwitch->isChildOn(0));
    EXPECT_TRUE(sceneSwitch->isChildOn(1));

    // While a scene is shown, another frame is not, and no zone loads over it.
    zone->ShowFrame(other);
    EXPECT_EQ(other->GetRoot()->getParent(), nullptr);
    EXPECT_EQ(zone->GetViewCount(), 2);
    ASSERT_NE(FileZone("maps/zt_under_frame", false), nullptr);
    EXPECT_FALSE(zone->LoadZoneScene("maps/zt_under_frame"));
    // Hiding a frame that is not shown here leaves the shown one.
    zone->HideFrame(other);
    EXPECT_EQ(zone->GetZoneRoot(), frame->GetRoot());
    EXPECT_EQ(sceneSwitch->getChildCount(), 2);

    zone->SelectView(1);
    zone->HideFrame(frame);
    EXPECT_EQ(frame->GetRoot()->getParent(), nullptr);
    EXPECT_EQ(sceneSwitch->getChildCount(), 0);
    EXPECT_EQ(zone->GetZoneRoot(), nullptr);
    EXPECT_EQ(zone->GetShadowCasterRoot(), nullptr);
    EXPECT_EQ(zone->GetViewCount(), 1);
    ASSERT_NE(zone->GetCurrentView(), nullptr);
    EXPECT_EQ(zone->GetCurrentView()->m_iIndex, 0);

    // With a zone loaded no frame replaces it; hiding that frame leaves the zone loaded.
    ASSERT_TRUE(zone->LoadZoneScene("maps/zt_under_frame"));
    Gap::Sg::igNode* zoneRoot = zone->GetZoneRoot();
    zone->ShowFrame(frame);
    EXPECT_EQ(frame->GetRoot()->getParent(), nullptr);
    zone->HideFrame(frame);
    EXPECT_EQ(zone->GetZoneRoot(), zoneRoot);
    EXPECT_EQ(sceneSwitch->getChild(1), zoneRoot);
    EXPECT_TRUE(zone->UnloadZoneScene());

    ReleaseUIFrame(frame);
    ReleaseUIFrame(other);
    GetIGBInfoCache().Clear();
}

namespace
{
// The shader parameters attribute of one of a cache's two sets.
const Gap::Sg::igShaderParametersAttr* ParametersOf(const Gap::Sg::igAttrSet* set)
{
    return set && set->getAttrCount() > 0 ? static_cast<const Gap::Sg::igShaderParametersAttr*>(set->getAttr(0))
                                          : nullptr;
}

SZoneDirectionalLight Directional(float r, int32_t kind, float dz)
{
    SZoneDirectionalLight light;
    light.vDiffuse[0] = light.vDiffuse[1] = light.vDiffuse[2] = r;
    light.vDiffuse[3] = 1.0f;
    light.vDirection = {0.0f, 0.0f, dz};
    light.iKind = kind;
    light.bEnabled = 1;
    return light;
}
} // namespace

TEST_F(ZonePlayfield, TheLightCachesNameTheirConstantsInTheirBlocksAndIgnoreIndicesPastFour)
{
    auto zone = Make(2);
    struct SCache
    {
        IPlayfieldLightCache* m_pCache;
        const Gap::Sg::igAttrSet* m_pOuter;
        const char* m_pszPrefix;
        int32_t m_iVectorBlock, m_iFlagBlock, m_iVectorsPerLight;
    };
    const SCache caches[] = {
        {&zone->GetGeneralCache(false), zone->GetGeneralCache(false).GetOuter(), "light.general", 0, 5, 2},
        {&zone->GetOmniCache(), zone->GetOmniCache().GetOuter(), "light.omni", 1, 6, 3}};
    for (const SCache& c : caches)
    {
        SCOPED_TRACE(c.m_pszPrefix);
        const auto* vectors = ParametersOf(c.m_pOuter);
        const auto* flags = ParametersOf(c.m_pCache->GetGroup());
        ASSERT_NE(vectors, nullptr);
        ASSERT_NE(flags, nullptr);
        EXPECT_EQ(vectors->getBlock(), c.m_iVectorBlock);
        EXPECT_EQ(flags->getBlock(), c.m_iFlagBlock);
        ASSERT_EQ(c.m_pCache->GetLightCount(), 4);
        // The four lights' vectors, then their four attenuation terms.
        ASSERT_EQ(vectors->getConstantCount(), 4 * c.m_iVectorsPerLight + 4);
        ASSERT_EQ(flags->getConstantCount(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            const std::string light = c.m_pszPrefix + std::to_string(i);
            EXPECT_EQ(flags->getConstant(i)->getName(), light + ".enabled");
            EXPECT_EQ(vectors->getConstant(i * c.m_iVectorsPerLight)->getName(), light + ".color");
            EXPECT_EQ(vectors->getConstant(i * c.m_iVectorsPerLight + 1)->getName(), light + ".position");
            if (c.m_iVectorsPerLight == 3)
            {
                EXPECT_EQ(vectors->getConstant(i * c.m_iVectorsPerLight + 2)->getName(), light + ".bounds");
            }
            EXPECT_EQ(vectors->getConstant(4 * c.m_iVectorsPerLight + i)->getName(), light + ".attenuation");
        }
        // Indices outside 0..3 change nothing and read as off.
        c.m_pCache->SetLightEnabled(1, true);
        for (int32_t index : {-1, 4, 100})
        {
            c.m_pCache->SetLightEnabled(index, true);
            EXPECT_FALSE(c.m_pCache->IsLightEnabled(index)) << index;
        }
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(c.m_pCache->IsLightEnabled(i), i == 1) << i;
    }
}

// Directional lights go to the actors' cache (B) and, unless of kind 3, to the world's
// (A); black ones to neither; the point lights then fill each cache up to four lights.
TEST_F(ZonePlayfield, DirectionalAndPointLightsFillTheTwoGeneralCaches)
{
    const struct
    {
        const char* m_pszName;
        std::vector<SZoneDirectionalLight> m_directional;
        int32_t m_iPoints;
        int32_t m_iInA, m_iInB;
    } cases[] = {
        {"a black light", {Directional(0.0f, 2, -1.0f)}, 0, 0, 0},
        {"kind 3 in B only", {Directional(1.0f, 3, -1.0f)}, 1, 1, 2},
        {"three directional, two points: one point", {Directional(1.0f, 2, -1.0f), Directional(0.5f, 2, -1.0f),
                                                       Directional(0.25f, 2, -1.0f)},
         2, 4, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        auto zone = Make(2);
        for (const SZoneDirectionalLight& light : c.m_directional)
            ASSERT_GT(zone->AddDirectionalLight(light), 0);
        for (int32_t p = 0; p < c.m_iPoints; ++p)
            ASSERT_GT(zone->AddPointLight(Omni(float(10 * p), 0, -100)), 0);
        Pick(*zone);
        zone->BindLights();
        int32_t inA = 0, inB = 0;
        for (int32_t i = 0; i < 4; ++i)
        {
            inA += zone->GetGeneralCache(false).IsLightEnabled(i);
            inB += zone->GetGeneralCache(true).IsLightEnabled(i);
        }
        EXPECT_EQ(inA, c.m_iInA);
        EXPECT_EQ(inB, c.m_iInB);
        if (std::strcmp(c.m_pszName, "kind 3 in B only") == 0)
        {
            // The point light starts at index 0 in A and at index 1 in B: two lights in B
            // are transposed into rows, the one in A stays a plain position (x, y, z, 1/a).
            const float* a0 = zone->GetGeneralCache(false).GetLight(0)->position->getValue();
            EXPECT_FLOAT_EQ(a0[2], -100.0f);
            EXPECT_FLOAT_EQ(a0[3], 1000.0f);
            const float* rowZ = zone->GetGeneralCache(true).GetLight(2)->position->getValue();
            EXPECT_FLOAT_EQ(rowZ[0], 1.0f) << "the directional light's -dz";
            EXPECT_FLOAT_EQ(rowZ[1], -100.0f) << "the point light's z";
            EXPECT_FLOAT_EQ(rowZ[2], 0.0f);
            const float* rowW = zone->GetGeneralCache(true).GetLight(3)->position->getValue();
            EXPECT_FLOAT_EQ(rowW[0], 0.0f);
            EXPECT_FLOAT_EQ(rowW[1], 1000.0f);
        }
    }
}
