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
