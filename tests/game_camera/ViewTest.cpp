// The view: projection of points to the screen, the two shake channels, and the magnets
// with the overhead snap.
#include <cmath>

#include "collision/Collide.h"
#include "game_camera/CameraTestSupport.h"

namespace
{
// PlaceBehindParty and GetCurrentPitch work in radians, while SetPitch and SetFOV below are given
// plain degrees such as 45 and 60.
constexpr float kDeg = 3.14159265f / 180.0f;
}

TEST_F(CameraFixture, ProjectionCentresTheLookAtAndRejectsPointsBehindTheEye)
{
    const SVec3 party{0, -500, 45};
    PlaceBehindParty(party, 90.0f * kDeg);
    const SVec3 eye = *m_camera.GetEye(), look = *m_camera.GetLookAt();
    // Mirroring the look-at through the eye gives a point on the same axis, as far behind the eye
    // as the look-at is in front of it.
    const SVec3 behind{2 * eye.x - look.x, 2 * eye.y - look.y, 2 * eye.z - look.z};
    SVec3 forward, right, up;
    m_camera.GetPosition(forward, right, up);
    // This point stays beside the look-at rather than behind the eye, so its refusal tests the
    // side edge of the view and not the depth.
    const SVec3 beside{look.x + right.x * 2000, look.y + right.y * 2000, look.z + right.z * 2000};
    struct
    {
        const char* what;
        SVec3 point;
        bool visible;
    } cases[] = {{"look-at", look, true}, {"behind the eye", behind, false}, {"far beside", beside, false}};
    for (const auto& c : cases)
    {
        SVec3 p{};
        EXPECT_EQ(m_camera.ProjectPoint(c.point, 0.0f, &p), c.visible) << c.what;
        if (c.visible)
        {
            // Summing the absolute values checks both axes at once. The projection has its centre
            // at 0, 0, and p is read just for visible points.
            EXPECT_NEAR(std::fabs(p.x) + std::fabs(p.y), 0.0f, 1e-3) << c.what;
        }
    }
    // Directly behind on the axis the divide alone would land inside the screen.
    const SVec3 justBehind{eye.x - forward.x * 10, eye.y - forward.y * 10, eye.z - forward.z * 10};
    // The output pointer may be null when the caller wants nothing but the verdict.
    EXPECT_FALSE(m_camera.ProjectPoint(justBehind, 0.0f, nullptr));

    Gap::Math::igMatrix44f identity;
    identity.makeIdentity();
    SVec3 screen;
    // WorldToScreen puts its second screen coordinate in z, not y. With an identity matrix the
    // origin comes out at 256, 192, unlike the 0, 0 that ProjectPoint gives for the centre.
    m_camera.WorldToScreen(screen, {0, 0, 0}, &identity);
    EXPECT_FLOAT_EQ(screen.x, 256.0f);
    EXPECT_FLOAT_EQ(screen.z, 192.0f);
}

TEST_F(CameraFixture, ShakeChannelsAddAndDecay)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    // Taken before the shakes start, so that the clock minus this value is the age of both
    // channels.
    const float start = m_services.m_fNow;
    m_camera.ShakeAlongAxis(10.0f, 1.0f, 1.0f, {1, 0, 0});
    m_camera.ShakeVertical(6.0f, 2.0f, 1.0f);
    for (float t : {0.25f, 0.5f, 1.5f})
    {
        // The small tolerance keeps a rounding error in the summed frame times from adding one
        // more frame.
        while (m_services.m_fNow < start + t - 1e-4f)
            Frame();
        const float now = m_services.m_fNow - start;
        // Here r is the share of the shake still to run. (1 - r) * duration is just the age, so
        // the wave is sin(10 * age) under an amplitude that falls linearly to zero. At an age of
        // 0.5 the 10 unit, 1 second shake gives sin(5) * 0.5 * 10 = -4.8. At 1.5 its r is negative
        // and it adds nothing, while the 2 second one still gives sin(15) * 0.25 * 6 = 0.98.
        auto channel = [&](float amplitude, float duration)
        {
            const float r = (duration - now) / duration;
            return r > 0.0f ? std::sin((1.0f - r) * duration * 10.0f) * r * amplitude : 0.0f;
        };
        // One shake runs along x and the other along z, so a single offset shows both channels
        // separately.
        const SVec3 offset = m_camera.GetShakeOffset();
        EXPECT_NEAR(offset.x, channel(10.0f, 1.0f), 1e-3) << t;
        EXPECT_NEAR(offset.z, channel(6.0f, 2.0f), 1e-3) << t;
    }
    // This takes the age from 1.5 to about 2.5 seconds, past the end of the longer shake. The
    // offset must then be exactly zero, not merely small.
    RunFor(1.0f);
    EXPECT_EQ(m_camera.GetShakeOffset().z, 0.0f);
}

TEST_F(CameraFixture, NoiseShakeRisesOverTheFirstFifthAndStopsAtItsEnd)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    m_camera.Shake(5.0f, 1.0f, 1.0f);
    // The noise has no direction the test could predict, so the length of the offset is compared
    // instead.
    auto length = [&]
    {
        const SVec3 o = m_camera.GetShakeOffset();
        return std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    };
    m_camera.Update(0, 0, 0, 0, 0, 0, 0); // same instant: the envelope is 0
    EXPECT_NEAR(length(), 0.0f, 1e-4);
    // A fifth of the 1 second duration, where the rise ends and the shake should be well visible.
    RunFor(0.2f);
    EXPECT_GT(length(), 0.5f);
    // 0.2 + 0.85 = 1.05 seconds, just past the end.
    RunFor(0.85f);
    EXPECT_EQ(length(), 0.0f);
}

TEST_F(CameraFixture, ShakeStartRulesAndViewFactor)
{
    PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
    // With the option off the request must leave no offset. A running shake would show sin(1) *
    // 0.9 * 10, about 7.6, after 0.1 seconds.
    m_services.m_abOptions[kCameraOptionShake] = false;
    m_camera.ShakeVertical(10.0f, 1.0f, 1.0f);
    RunFor(0.1f);
    EXPECT_EQ(m_camera.GetShakeOffset().z, 0.0f);

    // A third shake replaces the channel that ends first: the short one.
    m_services.m_abOptions[kCameraOptionShake] = true;
    m_camera.ShakeAlongAxis(10.0f, 3.0f, 1.0f, {1, 0, 0});
    m_camera.ShakeAlongAxis(10.0f, 0.5f, 1.0f, {0, 1, 0});
    m_camera.ShakeVertical(10.0f, 2.0f, 1.0f);
    // 0.3 seconds is less than the 0.5 of the shake along y, so a zero in y means that it was
    // replaced and not that it ran out.
    RunFor(0.3f);
    const SVec3 o = m_camera.GetShakeOffset();
    EXPECT_NE(o.x, 0.0f);
    EXPECT_EQ(o.y, 0.0f);
    EXPECT_NE(o.z, 0.0f);

    // At a pitch of 60 degrees the shake is scaled by cos 30; a base view of 30 by 1/8 more.
    struct
    {
        float pitch, fov, factor;
    } cases[] = {{45, 60, 1.0f}, {60, 60, 0.8660254f}, {60, 30, 0.8660254f / 8.0f}};
    for (const auto& c : cases)
    {
        m_camera.RegisterOptions();
        m_camera.SetPitch(c.pitch);
        m_camera.SetFOV(c.fov);
        PlaceBehindParty({0, -500, 45}, 90.0f * kDeg);
        // If the earlier shakes still run, the vertical one ends before the 3 second one along x.
        // The new shake then takes its channel, and z carries a single shake.
        m_camera.ShakeVertical(10.0f, 1.0f, 1.0f);
        Frame();
        // One frame into a 1 second shake, r is 1 minus the frame time. The formula is that of the
        // decay test with the view factor applied.
        const float r = (1.0f - m_services.m_fFrame);
        const float expected = std::sin((1.0f - r) * 10.0f) * r * 10.0f * c.factor;
        EXPECT_NEAR(m_camera.GetShakeOffset().z, expected, 1e-3) << c.pitch << " " << c.fov;
    }
}

// An overhead magnet whose target lies 300 above it: placing the camera inside its box
// snaps to 75 degrees and 300 / sin 75 = 310.6.
TEST_F(CameraFixture, OverheadMagnetSnapAndTheMagnetList)
{
    CBodyEntity* magnet = MakeBody("overhead", {0, -500, 0}, kBodyNone, {200, 200, 200});
    CBodyEntity* target = MakeBody("overhead_target", {0, -500, 300}, kBodyNone, {1, 1, 1});
    ASSERT_TRUE(magnet && target);
    // The flag words are written back as a whole, so they are read first to keep those the body
    // already has.
    SEntityFlags flags = magnet->GetFlags();
    flags.Set(20);
    magnet->SetFlagWords(flags);
    SCameraMagnetData data;
    data.m_iKind = 3;
    data.m_hTargetName = handle_str<3>("overhead_target");
    // The data is stored under the magnet's own handle before AddMagnet is called with it.
    m_services.m_magnets[magnet->GetHandle()] = data;
    ASSERT_TRUE(m_camera.AddMagnet(magnet->GetHandle()));

    const SVec3 party{0, -500, 45};
    m_services.m_vParty = party;
    // This eye is 300 behind and 255 above the party, 393.7 away at about 40 degrees. The distance
    // and pitch expected below can therefore come from nothing but the snap.
    m_camera.Place({0, -800, 300}, party);
    EXPECT_NEAR(m_camera.GetCurrentDistance(), 310.6f, 0.1f);
    EXPECT_NEAR(m_camera.GetCurrentPitch(), 75.0f * kDeg, 1e-3);
    EXPECT_EQ(m_camera.GetMagnetWeight(), 1.0f);
    EXPECT_EQ(m_camera.GetCurrentMagnet(), magnet->GetHandle());

    // Following into the box enters the magnet mode; leaving every box ends it.
    RunFor(0.5f);
    EXPECT_EQ(m_camera.GetMode(), 9);
    m_services.m_vParty = {600, -500, 45};
    RunFor(0.5f);
    EXPECT_EQ(m_camera.GetMode(), 0);

    // The list holds 16 live magnets; dead and empty handles are refused.
    EXPECT_FALSE(m_camera.AddMagnet(0));
    EXPECT_FALSE(m_camera.AddMagnet(0x7fff00u));
    // The overhead magnet still holds a place in the list. Without this call 15 of the new ones
    // would fit, not 16.
    m_camera.ClearMagnets();
    int accepted = 0;
    for (int i = 0; i < 17; ++i)
    {
        CBodyEntity* extra =
            MakeBody(("m" + std::to_string(i)).c_str(), {float(i) * 10, 0, 0}, kBodyNone, {1, 1, 1});
        ASSERT_NE(extra, nullptr);
        m_services.m_magnets[extra->GetHandle()] = data;
        // The bool counts as 0 or 1, so 17 tries with one refusal add up to 16.
        accepted += m_camera.AddMagnet(extra->GetHandle());
    }
    EXPECT_EQ(accepted, 16);
}
