// Angle wrapping, unwrapping, direction conversion, steering and blending.
#include "core/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kEps = 1e-5f;

TEST(MathUtilsTest, WrapAngle)
{
    const float cases[][2] = {
        {3 * kPi / 2, -kPi / 2}, {-3 * kPi / 2, kPi / 2}, {1.0f, 1.0f}, {kPi, kPi}, {-7 * kPi / 2, kPi / 2}};
    for (const auto& c : cases)
        EXPECT_NEAR(WrapAngle(c[0]), c[1], kEps) << c[0];
}

TEST(MathUtilsTest, UnwrapAngleNear)
{
    const float cases[][3] = {{3.0f, -3.0f, -3.0f + kTwoPi}, {-3.0f, 3.0f, 3.0f - kTwoPi},
                              {0.5f, -0.5f, -0.5f},          {1.0f, 2.0f, 2.0f},
                              {1.0f, -3.0f, -3.0f + kTwoPi}, {0.0f, -3.0f, -3.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(UnwrapAngleNear(c[0], c[1]), c[2], kEps) << c[0] << " " << c[1];
}

TEST(MathUtilsTest, DirectionToAnglesSpecialCases)
{
    struct SCase
    {
        SVec3 m_dir;
        float m_fPitch;
        float m_fYaw;
    };
    const SCase cases[] = {
        {{0, 0, -1}, kPi / 2, 0},      {{0, 0, 1}, -kPi / 2, 0},     {{0, 0, 0}, kPi / 2, 0},
        {{0, 2, 0}, 0, kPi / 2},       {{0, -2, 0}, 0, 3 * kPi / 2}, {{1, 0, 0}, 0, 0},
        {{-1, -1, 0}, 0, 5 * kPi / 4}, {{1, 0, -1}, kPi / 4, 0},
    };
    for (const SCase& c : cases)
    {
        const SVec3 a = DirectionToAngles(c.m_dir);
        EXPECT_EQ(a.x, 0.0f);
        EXPECT_NEAR(a.y, c.m_fPitch, kEps) << c.m_dir.x << "," << c.m_dir.y << "," << c.m_dir.z;
        EXPECT_NEAR(a.z, c.m_fYaw, kEps) << c.m_dir.x << "," << c.m_dir.y << "," << c.m_dir.z;
    }
    EXPECT_NEAR(DirectionToEuler({-1, -1, 0}).z, -3 * kPi / 4, kEps);
    EXPECT_EQ(DirectionToYaw({0, 0, 5}), 0.0f);
}

TEST(MathUtilsTest, AnglesAndDirectionRoundTrip)
{
    const SVec3 flat = AnglesToDirection({0, 0, kPi / 2});
    EXPECT_NEAR(flat.x, 0.0f, kEps);
    EXPECT_NEAR(flat.y, 1.0f, kEps);
    EXPECT_EQ(flat.z, 0.0f);
    EXPECT_FALSE(std::signbit(flat.z));
    const SVec3 angles{0, 0.4f, 2.0f};
    const SVec3 back = DirectionToAngles(AnglesToDirection(angles));
    EXPECT_NEAR(back.y, 0.4f, kEps);
    EXPECT_NEAR(back.z, 2.0f, kEps);
    EXPECT_LT(AnglesToDirection({0, 0.4f, 0}).z, 0.0f); // positive pitch points down
}

TEST(MathUtilsTest, BuildBasisFromForward)
{
    SVec3 side, up;
    BuildBasisFromForward({1, 0, 0}, side, up);
    EXPECT_NEAR(side.y, -1.0f, kEps);
    EXPECT_NEAR(up.z, 1.0f, kEps);
    BuildBasisFromForward({0, 0, 1}, side, up); // vertical: falls back to the y axis
    EXPECT_NEAR(VecLength(side), 1.0f, kEps);
    EXPECT_NEAR(side.x, -1.0f, kEps);
}

TEST(MathUtilsTest, BlendFloatsToward)
{
    float values[3] = {0.0f, 10.0f, 5.0f};
    const float targets[3] = {1.0f, 0.0f, 5.0f};
    EXPECT_EQ(BlendFloatsToward(values, targets, 3, 0.0f, 0.1f), 0);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 10.0f);

    EXPECT_EQ(BlendFloatsToward(values, targets, 3, 1.0f, 0.5f), 1); // only the one already there
    EXPECT_NEAR(values[0], 0.5f, kEps);
    EXPECT_NEAR(values[1], 5.0f, kEps);

    // A time step longer than the duration would pass the targets: they stop there.
    EXPECT_EQ(BlendFloatsToward(values, targets, 3, 1.0f, 3.0f), 3);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.0f);
}

TEST(MathUtilsTest, SteerAnglesToward)
{
    SVec3 out{};
    const SVec3 rates{0.0f, 1.0f, 1.0f};
    // Shorter way for yaw from 3.0 to -3.0 goes up through pi; pitch moves 0.1 toward 1.
    SteerAnglesToward(out, {0.7f, 0.0f, 3.0f}, {0.0f, 1.0f, -3.0f}, rates, 0.1f, {0, 0, 0});
    EXPECT_EQ(out.x, 0.7f); // rate 0: untouched
    EXPECT_NEAR(out.y, 0.1f, kEps);
    EXPECT_NEAR(out.z, 3.1f, kEps);

    // Hinted the long way (negative) from 3.0 toward -3.0: moves down, does not snap.
    SteerAnglesToward(out, {0, 0, 3.0f}, {0, 0, -3.0f}, {0, 0, 1.0f}, 0.5f, {0, 0, -2.0f});
    EXPECT_NEAR(out.z, 2.5f, kEps);
    // Hinted the short way across pi: passing the target stops on it.
    SteerAnglesToward(out, {0, 0, 3.0f}, {0, 0, -3.0f}, {0, 0, 1.0f}, 0.5f, {0, 0, 1.0f});
    EXPECT_NEAR(out.z, -3.0f, kEps);
    // Arriving without a hint stops on the target.
    SteerAnglesToward(out, {0, 0, 0.05f}, {0, 0, 0.0f}, {0, 0, 1.0f}, 0.1f, {0, 0, 0});
    EXPECT_EQ(out.z, 0.0f);
}

TEST(MathUtilsTest, LaunchSpeedAndLength)
{
    float out = 0.0f;
    EXPECT_TRUE(LaunchSpeedForHeight(1.0f, 4.0f, 2.0f, out));
    EXPECT_FLOAT_EQ(out, 4.0f);
    EXPECT_FALSE(LaunchSpeedForHeight(-2.0f, 4.0f, 2.0f, out));
    EXPECT_FLOAT_EQ(out, -32.0f);
    EXPECT_FLOAT_EQ(VecLength({3, 4, 12}), 13.0f);
}
} // namespace
