// The demo zone's hull as the tool writes it: read from its scene file and traced.
#include <gtest/gtest.h>

#include <memory>

#include "collision/CollideHull.h"
#include "gap/SceneFile.h"

using Tolan::VyrnSharedODL::igCollideHull;

class DemoHull : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scene = std::make_unique<Gap::Core::igSceneFile>();
        ASSERT_TRUE(m_scene->readFromFile(DEMO_HULL)) << m_scene->getError();
        auto* stored = static_cast<igCollideHull*>(m_scene->findFirst(&igCollideHull::s_meta));
        ASSERT_NE(stored, nullptr);
        m_hull.SetHull(stored);
        m_identity.makeIdentity();
    }
    bool Ray(SVec3 start, SVec3 delta, uint32_t include, SHullHit& hit)
    {
        return m_hull.Trace(start, delta, {0, 0, 0}, include, 0, true, false, hit, m_identity);
    }

    std::unique_ptr<Gap::Core::igSceneFile> m_scene;
    CCollideHull m_hull;
    Gap::Math::igMatrix44f m_identity;
};

TEST_F(DemoHull, FloorWallsAndTheLowWall)
{
    SVec3 lo, hi;
    ASSERT_TRUE(m_hull.GetBounds(lo, hi));
    EXPECT_EQ(lo.x, -1000.0f);
    EXPECT_EQ(hi.z, 200.0f);

    SHullHit floor = {};
    ASSERT_TRUE(Ray({300, 300, 100}, {0, 0, -200}, 1, floor));
    EXPECT_NEAR(floor.m_hit.m_vPoint.z, 0.0f, 1e-3);
    EXPECT_EQ(floor.m_hit.m_uSurface, 1u);
    EXPECT_GT(floor.m_hit.m_vNormal.z, 0.0f);

    SHullHit wall = {};
    ASSERT_TRUE(Ray({0, 500, 50}, {0, 1000, 0}, 1, wall));
    EXPECT_NEAR(wall.m_hit.m_vPoint.y, 980.0f, 1e-3);
    EXPECT_EQ(wall.m_hit.m_uSurface, 2u);

    // Walkers are stopped by the low wall, projectiles fly over it, and the gap is open.
    SHullHit low = {};
    EXPECT_TRUE(Ray({500, -200, 30}, {0, 400, 0}, 1, low));
    SHullHit shot = {};
    EXPECT_FALSE(Ray({500, -200, 30}, {0, 400, 0}, 0x80, shot));
    SHullHit gap = {};
    EXPECT_FALSE(Ray({0, -200, 30}, {0, 400, 0}, 1, gap));
    // A walker's ellipsoid settles on the floor.
    SHullHit body = {};
    ASSERT_TRUE(
        m_hull.Trace({-500, 500, 100}, {0, 0, -200}, {16, 16, 30}, 1, 0, true, false, body, m_identity));
    EXPECT_NEAR(100.0f - 200.0f * body.m_hit.m_fFraction, 30.0f, 0.5f);
}
