// The mouse cast's ground half: pointer to device coordinates, the camera ray, and the
// ray's walk over the grid's floors.
#include "collision/MouseCast.h"
#include "core/UIHandler.h"
#include "navigation/NavTestSupport.h"

namespace
{
class MouseCastTest : public NavFixture
{
  protected:
    void SetUp() override
    {
        NavFixture::SetUp();
        LoadGrid("grid");
    }

    // A camera over the grid: device x and y span 200 units around (200, 200), depth runs
    // from height 300 down to 0 while drifting 50 units along x and 30 along y.
    SMouseCastView View(float mx, float my)
    {
        return {mx,
                my,
                10.0f,
                20.0f,
                640.0f,
                480.0f,
                {100, 0, 0, 0, 0, 100, 0, 0, 50, 30, -300, 0, 200, 200, 300, 1}};
    }
};
} // namespace

TEST_F(MouseCastTest, PointerToDeviceCoordinates)
{
    float nx = 0.0f, ny = 0.0f;
    ASSERT_TRUE(MouseToNdc(View(10.0f, 20.0f), nx, ny));
    EXPECT_FLOAT_EQ(nx, -1.0f);
    EXPECT_FLOAT_EQ(ny, 1.0f);
    ASSERT_TRUE(MouseToNdc(View(650.0f, 500.0f), nx, ny));
    EXPECT_FLOAT_EQ(nx, 1.0f);
    EXPECT_FLOAT_EQ(ny, -1.0f);
    EXPECT_FALSE(MouseToNdc(View(9.0f, 30.0f), nx, ny));
    EXPECT_FALSE(MouseToNdc(View(651.0f, 30.0f), nx, ny));
    SMouseCastView empty = View(10.0f, 20.0f);
    empty.m_fWidth = 0.0f;
    EXPECT_FALSE(MouseToNdc(empty, nx, ny)); // no division by a zero size

    SVec3 nearPoint, farPoint;
    NdcToWorldRay(View(0, 0).m_afInverseViewProjection, 0.5f, -0.5f, nearPoint, farPoint);
    EXPECT_FLOAT_EQ(nearPoint.x, 250.0f);
    EXPECT_FLOAT_EQ(nearPoint.y, 150.0f);
    EXPECT_FLOAT_EQ(nearPoint.z, 300.0f);
    EXPECT_FLOAT_EQ(farPoint.x, 300.0f);
    EXPECT_FLOAT_EQ(farPoint.z, 0.0f);
}

TEST_F(MouseCastTest, TheRayWalksOntoTheFirstLoadedFloor)
{
    SVec3 hit;
    // Straight down: no x or y step, so the walk ends at once.
    EXPECT_FALSE(Grid().CastRay({140.0f, 140.0f, 200.0f}, {140.0f, 140.0f, 0.0f}, hit));
    // Starting left of the grid and pointing away from it.
    EXPECT_FALSE(Grid().CastRay({-200.0f, 100.0f, 100.0f}, {-400.0f, 90.0f, 0.0f}, hit));
    // Starting below the floors and pointing down.
    EXPECT_FALSE(Grid().CastRay({100.0f, 100.0f, -50.0f}, {150.0f, 120.0f, -80.0f}, hit));

    ASSERT_TRUE(Grid().CastRay({30.0f, 35.0f, 120.0f}, {130.0f, 135.0f, 0.0f}, hit));
    EXPECT_NEAR(hit.z, 6.0f, 6.0f);
    EXPECT_TRUE(Grid().IsWalkable(hit));

    // Over the two-floor cell the upper floor (66) is met before the lower (30).
    ASSERT_TRUE(Grid().CastRay({330.0f, 95.0f, 178.5f}, {430.0f, 97.0f, 28.5f}, hit));
    EXPECT_NEAR(hit.z, 66.0f, 6.0f);
}

TEST_F(MouseCastTest, TheGroundCastGivesKindTwoOrNothing)
{
    SMouseCastResult& result = GetMouseCastResult();
    EXPECT_NE(GetUIHandler().GetGetter("drawmousecast"), nullptr);
    CastMouseToGround(View(340.0f, 250.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kGround);
    SVec3 at;
    ASSERT_TRUE(result.GetPosition(at));
    EXPECT_TRUE(Grid().IsWalkable(at));

    CastMouseToGround(View(5.0f, 260.0f), result);
    EXPECT_EQ(result.GetKind(), SMouseCastResult::kNothing);
    uint32_t entity = 1;
    EXPECT_FALSE(result.GetEntity(entity));
    EXPECT_FALSE(result.GetPosition(at));
}
