// Upright body sweeps: side and cap contacts of cylinders, starting inside, points, and
// upright ellipsoids.
#include <gtest/gtest.h>

#include "collision/pelox/BodySweeps.h"

using Pelox::SBodySweep;

namespace
{
// Lower-case p, r and h describe the moving body, c, R and H the target, and m is the motion over
// the whole sweep.
SBodySweep Sweep(SVec3 p, float r, float h, SVec3 c, float R, float H, SVec3 m)
{
    // Zeroing the whole struct also clears the result fields, so rows that expect false do not
    // depend on leftover memory.
    SBodySweep s = {};
    s.m_vPosition = p;
    s.m_fRadius = r;
    s.m_fHalfHeight = h;
    s.m_vCenter = c;
    s.m_fTargetRadius = R;
    s.m_fTargetHalfHeight = H;
    s.m_vMotion = m;
    return s;
}
} // namespace

TEST(BodySweep, CylinderContacts)
{
    struct SCase
    {
        const char* m_name;
        SBodySweep m_sweep;
        bool m_bHit, m_bSide, m_bInside, m_bAway;
        float m_fEntry;
        SVec3 m_vNormal;
    };
    // Entry is a fraction of the motion. On the way: the centres start 10 apart and touch at 1 + 2
    // = 3, so 7 of 10 gives 0.7. Cap: the drop from 10 ends at 1 + 1 = 2, so 8 of 10 gives 0.8.
    // Point: from 2.5 to the target's radius 2 is 0.5 of a motion of 1.
    const SCase cases[] = {
        // Side by side at r + R, moving straight at each other.
        {"side contact at entry 0",
         Sweep({3, 0, 0}, 1, 1, {0, 0, 0}, 2, 1, {-2, 0, 0}),
         true,
         true,
         false,
         false,
         0.0f,
         {1, 0, 0}},
        {"side contact on the way",
         Sweep({10, 0, 0}, 1, 1, {0, 0, 0}, 2, 1, {-10, 0, 0}),
         true,
         true,
         false,
         false,
         0.7f,
         {1, 0, 0}},
        // Dropping from above onto the target's top.
        {"cap contact",
         Sweep({0, 0, 10}, 1, 1, {0, 0, 0}, 2, 1, {0, 0, -10}),
         true,
         false,
         false,
         true,
         0.8f,
         {0, 0, 1}},
        // Overlapping at the start and moving away.
        {"started inside",
         Sweep({1, 0, 0}, 1, 1, {0, 0, 0}, 2, 1, {5, 0, 0}),
         true,
         true,
         true,
         true,
         -1.0f,
         {-1, 0, 0}},
        {"passes beside",
         Sweep({10, 5, 0}, 1, 1, {0, 0, 0}, 2, 1, {-20, 0, 0}),
         false,
         false,
         false,
         false,
         0.0f,
         {}},
        {"passes above",
         Sweep({10, 0, 10}, 1, 1, {0, 0, 0}, 2, 1, {-20, 0, 0}),
         false,
         false,
         false,
         true,
         0.0f,
         {}},
        // Half height 0: a point; its radius is ignored.
        {"point ignores its radius",
         Sweep({2.5f, 0, 0}, 5, 0, {0, 0, 0}, 2, 1, {-1, 0, 0}),
         true,
         true,
         false,
         true,
         0.5f,
         {1, 0, 0}},
    };
    // Taken by value because the sweep writes its results into the struct and the table is const.
    for (SCase c : cases)
    {
        SBodySweep& s = c.m_sweep;
        EXPECT_EQ(Pelox::SweptCylinderCylinder(s), c.m_bHit) << c.m_name;
        EXPECT_EQ(s.m_bSide != 0, c.m_bSide) << c.m_name;
        EXPECT_EQ(s.m_bStartedInside != 0, c.m_bInside) << c.m_name;
        // The flag is compared for every hit, but for a miss only where the row expects true.
        // "passes beside" is therefore not checked for it, while "passes above" is.
        if (c.m_bAway || c.m_bHit)
        {
            EXPECT_EQ(s.m_bMovingAway != 0, c.m_bAway) << c.m_name;
        }
        if (!c.m_bHit) continue;
        // The -1 in the "started inside" row is a placeholder and is never compared.
        if (!c.m_bInside)
        {
            EXPECT_NEAR(s.m_fEntry, c.m_fEntry, 1e-5) << c.m_name;
        }
        // In each hit row the normal opposes the motion, even from inside: moving along +x gives
        // -x. The y component is not compared.
        EXPECT_NEAR(s.m_vNormal.x, c.m_vNormal.x, 1e-5) << c.m_name;
        EXPECT_NEAR(s.m_vNormal.z, c.m_vNormal.z, 1e-5) << c.m_name;
    }
}

TEST(BodySweep, CapContactPointsSitAtTheTargetsTop)
{
    SBodySweep s = Sweep({0.5f, 0, 10}, 1, 1, {0, 0, 0}, 2, 1, {0, 0, -10});
    ASSERT_TRUE(Pelox::SweptCylinderCylinder(s));
    // Both contact points lie on the target's top at its half height 1, while the contact position
    // is the mover's centre at touch, 1 + 1 = 2.
    EXPECT_FLOAT_EQ(s.m_vContactPoint1.z, 1.0f);
    EXPECT_FLOAT_EQ(s.m_vContactPoint2.z, 1.0f);
    EXPECT_FLOAT_EQ(s.m_vContactPosition.z, 2.0f);
    // The side contact spans the heights both bodies share.
    SBodySweep side = Sweep({10, 0, 0.5f}, 1, 1, {0, 0, 0}, 2, 1, {-10, 0, 0});
    ASSERT_TRUE(Pelox::SweptCylinderCylinder(side));
    // The mover covers z from -0.5 to 1.5 and the target from -1 to 1, so they share -0.5 to 1.
    // The x of 2 is the target's radius.
    EXPECT_FLOAT_EQ(side.m_vContactPoint1.x, 2.0f);
    EXPECT_FLOAT_EQ(side.m_vContactPoint1.z, -0.5f);
    EXPECT_FLOAT_EQ(side.m_vContactPoint2.z, 1.0f);
}

TEST(BodySweep, UprightEllipsoids)
{
    // With a reach of 2, the mover covers 8 of its 10 units before touching, hence 0.8.
    SBodySweep s = Sweep({10, 0, 0}, 1, 2, {0, 0, 0}, 1, 2, {-10, 0, 0});
    ASSERT_TRUE(Pelox::SweptEllipsoidEllipsoid(s));
    // One ellipsoid of the summed heights: x reach (H + h) / H * R = 2.
    EXPECT_NEAR(s.m_fEntry, 0.8f, 1e-5);
    EXPECT_NEAR(s.m_vNormal.x, 1.0f, 1e-5);
    EXPECT_FALSE(s.m_bMovingAway);
    // Starting 0.5 from the centre is within the reach of 2. It still counts as a hit, so callers
    // must read the flags to tell a body that is leaving from one that is arriving.
    SBodySweep away = Sweep({0.5f, 0, 0}, 1, 2, {0, 0, 0}, 1, 2, {5, 0, 0});
    ASSERT_TRUE(Pelox::SweptEllipsoidEllipsoid(away));
    EXPECT_TRUE(away.m_bStartedInside);
    EXPECT_TRUE(away.m_bMovingAway);
    // The motion runs along x only and the y offset of 10 stays beyond the reach.
    SBodySweep miss = Sweep({10, 10, 0}, 1, 2, {0, 0, 0}, 1, 2, {-10, 0, 0});
    EXPECT_FALSE(Pelox::SweptEllipsoidEllipsoid(miss));
}
