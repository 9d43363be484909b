// Scene traversals made in game memory pools, with the default pool for an unknown id.
#include "collision/EnginePools.h"
#include "core/Memory.h"

#include <gtest/gtest.h>

TEST(EnginePools, TraversalsLandInTheGamePoolWithOneReference)
{
    Gap::igSmartPointer<Gap::Sg::igFrustCullTraversal> cull;
    CreateFrustCullTraversalInPool(cull, 7);
    ASSERT_TRUE(cull);
    EXPECT_EQ(cull->getPool(), GetMemory().GetEnginePool(7));
    EXPECT_EQ(cull->getRefCount(), 1);

    Gap::igSmartPointer<Tolan::SceneLib::igOmniShadowMapTraversal> shadow;
    CreateOmniShadowMapTraversalInPool(shadow, 7);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->getPool(), GetMemory().GetEnginePool(7));
    EXPECT_TRUE(Tolan::SceneLib::igOmniShadowMapTraversal::s_meta.isOfType(&Gap::Sg::igTraversal::s_meta));

    // An id without a pool falls back to the engine's default pool for new objects.
    CreateFrustCullTraversalInPool(cull, 13);
    ASSERT_TRUE(cull);
    EXPECT_EQ(cull->getPool(), GetEnginePoolOrDefault(13));
    EXPECT_NE(cull->getPool(), nullptr);
}

// The named creators of the actor bodies, playfields and render groups: each object lands in
// the engine pool of its id (16 is pool 4's), with one reference, held by out.
TEST(EnginePools, NamedCreatorsLandInThePoolOfTheirId)
{
    Gap::Core::igMemoryPool* game = GetMemory().GetEnginePool(4);
    ASSERT_EQ(GetMemory().GetEnginePool(16), game);
    auto check = [](auto& out, uint32_t id, const char* name)
    {
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->getPool(), GetMemory().GetEnginePool(id)) << name;
        EXPECT_EQ(out->getRefCount(), 1) << name;
    };
    Gap::igSmartPointer<Gap::Sg::igAnimationCombiner> combiner;
    check(CreateAnimationCombinerInPool(combiner, 16), 4, "combiner");
    Gap::igSmartPointer<Gap::Sg::igAppearance> appearance;
    check(CreateAppearanceInPool(appearance, 4), 4, "appearance");
    Gap::igSmartPointer<Gap::Sg::igModelViewMatrixBoneSelect> bone;
    check(CreateBoneSelectInPool(bone, 4), 4, "bone select");
    Gap::igSmartPointer<Gap::Sg::igCamera> camera;
    check(CreateCameraInPool(camera, 3), 3, "camera");
    Gap::igSmartPointer<Gap::Sg::igClippingStateAttr> clipping;
    check(CreateClippingStateAttrInPool(clipping, 3), 3, "clipping state");
    Gap::igSmartPointer<Gap::Sg::igGraphPath> path;
    check(CreateGraphPathInPool(path, 3), 3, "graph path");
    Gap::igSmartPointer<Gap::Sg::igSceneInfo> info;
    check(CreateSceneInfoInPool(info, 12), 12, "scene info");
    Gap::igSmartPointer<Gap::Sg::igShaderParametersAttr> parameters;
    check(CreateShaderParametersAttrInPool(parameters, 3), 3, "shader parameters");
    Gap::igSmartPointer<Tolan::SceneLib::tolanSorterSwitcher> sorter;
    check(CreateSorterSwitcherInPool(sorter, 7), 7, "sorter switcher");
}
