// The follow camera: settling with the defaults, the look-at damping, the mended divides
// by a zero frame or time scale, and the slide or rise around the demo zone's walls.
#include <cmath>

#include "core/UIHandler.h"
#include "game_camera/CameraTestSupport.h"

namespace
{
constexpr float kDeg = 3.14159265f / 180.0f;
}

TEST_F(CameraFixture, ConfiguredDefaultsAndAFreshCameraStaysSuspended)
{
    EXPECT_TRUE(m_camera.IsSuspended());
    const SVec3 before = *m_camera.GetEye();
    m_services.m_vParty = {100, 100, 45};
    RunFor(0.5f);
    EXPECT_EQ(m_camera.GetEye()->x, before.x);
    EXPECT_EQ(m_camera.GetEye()->y, before.y);

    EXPECT_FLOAT_EQ(m_camera.GetDistance(), 350.0f);
    EXPECT_FLOAT_EQ(m_camera.GetMaxDistance(), 350.0f);
    EXPECT_NEAR(m_camera.GetPitch(), 45.0f, 1e-3);
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 60.0f);
    EXPECT_NEAR(m_camera.GetStiffness(), 0.55f, 1e-6);
    EXPECT_TRUE(m_camera.GetFadeOccluders());
    EXPECT_FALSE(m_camera.GetFreeview());
    EXPECT_TRUE(m_camera.GetFreeviewPaused());
}

TEST_F(CameraFixture, SettersClampAsDocumented)
{
    struct
    {
        float stiffness, expected;
    } stiff[] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {0.3f, 0.3f}};
    for (const auto& c : stiff)
    {
        m_camera.SetStiffness(c.stiffness);
        EXPECT_NEAR(m_camera.GetStiffness(), c.expected, 1e-6) << c.stiffness;
    }
    m_services.m_iPlayers = 2;
    m_camera.HandleZoomInput(0, 0); // two players enter zoom state 2
    EXPECT_EQ(m_camera.GetZoomState(), 2u);
    m_camera.SetZoomState(1);
    EXPECT_EQ(m_camera.GetZoomState(), 2u);
    m_camera.SetZoomState(5);
    EXPECT_EQ(m_camera.GetZoomState(), 0u);
    m_camera.SetZoomState(1);
    EXPECT_EQ(m_camera.GetZoomState(), 1u);

    SUIVarValue value;
    value.m_text.assign("30");
    GetUIHandler().Set("camera_pitch", 4, value);
    EXPECT_NEAR(m_camera.GetPitch(), 30.0f, 1e-3);
}

TEST_F(CameraFixture, StillPartySettlesAt350And45Degrees)
{
    const SVec3 party{0, -500, 45};
    PlaceBehindParty(party, 90.0f * kDeg);
    // Start off the pose: the camera must come back to it.
    m_services.m_vParty = {60, -460, 45};
    RunFor(6.0f);
    const SVec3 goal = m_services.m_vParty;
    EXPECT_NEAR(DistanceTo(*m_camera.GetEye(), goal), 350.0f, 1.0f);
    EXPECT_NEAR(PitchAbove(*m_camera.GetEye(), goal), 45.0f * kDeg, 0.01f);
    EXPECT_NEAR(DistanceTo(*m_camera.GetLookAt(), goal), 0.0f, 0.5f);
    EXPECT_FALSE(m_camera.GetFlagsB() & CZephraCamera::kBObstructed);
}

TEST_F(CameraFixture, LookAtKeepsHalfAPercentAfterOneSecond)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    RunFor(1.0f);
    const SVec3 start = *m_camera.GetLookAt();
    m_services.m_vParty = {start.x + 100, start.y, start.z};
    RunFor(1.0f);
    EXPECT_NEAR(m_services.m_vParty.x - m_camera.GetLookAt()->x, 0.5f, 0.05f);
}

TEST_F(CameraFixture, ZeroOrNegativeTimeScaleKeepsEverythingFinite)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    RunFor(0.5f);
    for (float scale : {0.0f, -1.0f})
    {
        m_services.m_fTimeScale = scale;
        m_services.m_vParty.x += 40;
        RunFor(0.5f);
        const SVec3 v = m_camera.GetEyeVelocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << scale;
        EXPECT_TRUE(std::isfinite(m_camera.GetEye()->x) && std::isfinite(m_camera.GetLookAt()->x)) << scale;
    }
    m_services.m_fTimeScale = 1.0f;
    RunFor(4.0f);
    EXPECT_NEAR(DistanceTo(*m_camera.GetEye(), m_services.m_vParty), 350.0f, 2.0f);
}

// The party stands 80 units in front of the north wall (200 high, from y = 980) with the
// camera behind it beyond the wall: the line to the party is blocked, so the camera rises
// or slides until it sees the party, and the eye never enters the wall.
TEST_F(CameraFixture, WallBehindThePartyMakesTheCameraRiseOrSlide)
{
    const SVec3 party{0, 900, 45};
    PlaceBehindParty(party, -90.0f * kDeg);
    ASSERT_FALSE(m_camera.Sweep(party, *m_camera.GetEye(), 0.0f).Clear());
    auto insideWall = [](const SVec3& p) { return p.y >= 980 && p.y <= 1000 && p.z >= 0 && p.z <= 200; };
    bool everInside = false;
    for (int i = 0; i < 360; ++i)
    {
        Frame();
        everInside |= insideWall(*m_camera.GetEye());
    }
    const SVec3 eye = *m_camera.GetEye();
    EXPECT_FALSE(everInside);
    EXPECT_TRUE(m_camera.Sweep(party, eye, 0.0f).Clear()) << eye.x << " " << eye.y << " " << eye.z;
    const bool rose = PitchAbove(eye, party) > 50.0f * kDeg;
    const bool slid = DistanceTo(eye, party) < 340.0f || std::fabs(eye.x) > 20.0f;
    EXPECT_TRUE(rose || slid);
}

// A party that moves on is followed from behind: the yaw trails its motion.
TEST_F(CameraFixture, MovingPartyIsFollowedAndTheCameraSettlesAgain)
{
    PlaceBehindParty({-400, -500, 45}, 0.0f);
    for (int i = 0; i < 240; ++i)
    {
        m_services.m_vParty.y += 2.0f;
        Frame();
    }
    RunFor(6.0f);
    const SVec3 goal = m_services.m_vParty;
    EXPECT_NEAR(DistanceTo(*m_camera.GetEye(), goal), 350.0f, 2.0f);
    EXPECT_LT(m_camera.GetEye()->y, goal.y); // behind the motion
}
