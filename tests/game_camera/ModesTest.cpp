// Scripted modes: field-of-view changes, pans the short and the long way, a second move,
// the return to following (blend or jump), and motion paths with their end rules.
#include <cmath>

#include "game_camera/CameraTestSupport.h"
#include "render/MotionPathCache.h"

namespace
{
// Starts scripted camera modes from a known pose behind the party, runs the test clock, and checks
// the mode, the view and the way back to following. Mode 0 is following, and a finished or ended
// script comes back to it. The camera is shared, so tests that loop over cases register the
// options again before each one to drop what the last case left behind.
constexpr float kDeg = 3.14159265f / 180.0f;

// Takes the yaw from the forward vector. The result lies between -pi and pi, so compare it through
// WrapAngle: 179 and -179 degrees are only 2 apart.
float ForwardYaw(CZephraCamera& camera)
{
    SVec3 f, r, u;
    camera.GetPosition(f, r, u);
    return std::atan2(f.y, f.x);
}
} // namespace

TEST_F(CameraFixture, ChangeFovEndsAtTheNextFrameUnlessHeld)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    m_camera.ChangeFOV(40.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 40.0f);
    EXPECT_EQ(m_camera.GetMode(), 10);
    // A change without hold and with no duration shows its 40 degrees at once and is over after a
    // single update.
    Frame();
    EXPECT_EQ(m_camera.GetMode(), 0);
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 60.0f);

    // The held change outlasts its duration, here by a full second, until EndScriptMode gives the
    // view back without needing another frame.
    m_camera.ChangeFOV(40.0f, 0.0f, true);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 40.0f);
    m_camera.EndScriptMode();
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 60.0f);

    m_camera.ChangeFOV(200.0f, 1.0f, false); // out of range: ignored
    EXPECT_EQ(m_camera.GetMode(), 0);
}

// The reset jumps back to following; a held narrowed view must not outlive it.
TEST_F(CameraFixture, ResetAfterAFieldOfViewChangeGivesBackTheView)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    m_camera.ChangeFOV(30.0f, 0.5f, true);
    RunFor(1.0f);
    ASSERT_FLOAT_EQ(m_camera.GetFOV(), 30.0f);
    m_camera.RestoreView();
    EXPECT_EQ(m_camera.GetMode(), 0);
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 60.0f);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(m_camera.GetFOV(), 60.0f);
}

TEST_F(CameraFixture, PanTurnsTheShortWayOrTheLongWay)
{
    struct
    {
        bool longWay;
        float midYawDegrees;
    } cases[] = {{false, 180.0f}, {true, 0.0f}};
    // Halfway from 170 to -170 degrees, the short way has turned 10 of its 20 degrees and faces
    // 180; the long way has turned 170 of its 340 and faces 0. One second of the two-second pan is
    // that halfway point.
    for (const auto& c : cases)
    {
        m_camera.RegisterOptions();
        PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
        m_camera.PanFromTo({0, 0, 170}, {0, 0, -170}, 2.0f, false, c.longWay);
        RunFor(1.0f);
        const float mid = std::fabs(WrapAngle(ForwardYaw(m_camera) - c.midYawDegrees * kDeg));
        EXPECT_LT(mid, 2.0f * kDeg) << c.longWay << " " << ForwardYaw(m_camera) / kDeg;
    }
}

TEST_F(CameraFixture, SecondMoveStartsFromTheEyeWithoutAReturn)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    m_camera.Move({0, -900, 300}, 2.0f, false);
    RunFor(1.0f);
    const SVec3 mid = *m_camera.GetEye();
    // Issued halfway through the first move, so the eye must stay where it is and no blend back to
    // following may begin in between.
    m_camera.Move({300, -900, 300}, 2.0f, false);
    EXPECT_EQ(m_camera.GetMode(), 10);
    EXPECT_FALSE(m_camera.GetFlagsB() & CZephraCamera::kBReturn);
    EXPECT_NEAR(DistanceTo(*m_camera.GetEye(), mid), 0.0f, 1e-3);
    // Half a second longer than the move, which is not held and so returns to following by itself.
    RunFor(2.5f);
    EXPECT_EQ(m_camera.GetMode(), 0);
}

// A scripted view near the party blends back to following (the duration from the
// distance and the turn, between 1 and 2 s); one 2000 units away jumps behind the party.
TEST_F(CameraFixture, EndingAScriptedViewBlendsBackOrJumps)
{
    struct
    {
        SVec3 offset;
        bool blends;
    } cases[] = {{{350, -100, 247}, true}, {{2000, -100, 247}, false}};
    // Following puts the eye about 247 behind and 247 above the party (350 at 45 degrees). The
    // first view is some 380 units from that pose, the second about 2000.
    for (const auto& c : cases)
    {
        m_camera.RegisterOptions();
        const SVec3 party{-300, -300, 45};
        PlaceBehindParty(party, 90.0f * kDeg);
        m_camera.ShowLocation({party.x + c.offset.x, party.y + c.offset.y, party.z + c.offset.z}, party,
                              0.0f);
        RunFor(0.2f);
        EXPECT_EQ(m_camera.GetMode(), 6);
        m_camera.EndScriptMode();
        EXPECT_EQ(m_camera.GetMode(), 0);
        if (c.blends)
        {
            EXPECT_TRUE(m_camera.GetFlagsB() & CZephraCamera::kBReturn);
            // A return lasting between 1 and 2 seconds is between half done and done after one
            // second.
            RunFor(1.0f);
            const float f = m_camera.GetTransitionFraction();
            EXPECT_GT(f, 0.5f);
            EXPECT_LT(f, 1.0f);
            RunFor(5.0f);
        }
        else
            EXPECT_FALSE(m_camera.GetFlagsB() & CZephraCamera::kBReturn);
        // The jump case has run no frame since EndScriptMode, so its eye must already be in place
        // here; the blend case has had six seconds to arrive.
        EXPECT_NEAR(DistanceTo(*m_camera.GetEye(), party), 350.0f, 1.0f) << c.blends;
        EXPECT_LT(m_camera.GetEye()->y, party.y) << "behind the party" << c.blends;
    }
}

TEST_F(CameraFixture, MotionPathLoopsHoldsOrEndsWithItsSignal)
{
    CMotionPath path;
    SMotionKey keys[2];
    // The path runs from x = 0 to x = 100 in one second, at a constant height of 200.
    for (int i = 0; i < 2; ++i)
    {
        keys[i].m_fTime = float(i);
        keys[i].m_matrix.makeIdentity();
        keys[i].m_matrix.m[3][0] = float(i) * 100.0f;
        keys[i].m_matrix.m[3][2] = 200.0f;
    }
    ASSERT_TRUE(path.SetKeys(keys, 2));
    ASSERT_NE(GetMotionPathCache().RegisterMotionPath(path, "motionpaths/intro/cam", 12), 0u);

    struct
    {
        bool hold, loop;
        int32_t modeAfter;
        float xAfter;
    } cases[] = {{false, false, 0, -1.0f}, {true, false, 2, 100.0f}, {false, true, 2, 50.0f}};
    // After 1.5 s the one-second path has passed its end once. Held, the eye stays at 100; looped,
    // it is half a second into the second round, at 50. The -1 marks the case where following has
    // taken the eye back and x is not checked.
    for (const auto& c : cases)
    {
        m_camera.RegisterOptions();
        // The services keep their signals across cases, and the count below expects exactly one.
        m_services.m_signals.clear();
        PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
        m_camera.FollowMotionPath("intro", "cam", true, c.hold, c.loop, "cam_done", 0, false);
        ASSERT_TRUE(m_camera.HasMotionPath());
        EXPECT_EQ(m_camera.GetMode(), 2);
        RunFor(1.5f);
        EXPECT_EQ(m_camera.GetMode(), c.modeAfter) << c.hold << c.loop;
        ASSERT_EQ(m_services.m_signals.size(), 1u);
        EXPECT_EQ(m_services.m_signals[0], "cam_done");
        if (c.xAfter >= 0.0f)
        {
            EXPECT_NEAR(m_camera.GetEye()->x, c.xAfter, 2.0f) << c.hold << c.loop;
        }
    }
    GetMotionPathCache().ReleaseGroup(12);

    // A name the cache cannot find ends the path at once.
    m_camera.FollowMotionPath("missing", "cam", true, false, false, "", 0, false);
    EXPECT_FALSE(m_camera.HasMotionPath());
    EXPECT_EQ(m_camera.GetMode(), 0);
}
