// Sphere against box: touching, overlapping, inside and apart.
#include "core/SphereBox.h"

#include <gtest/gtest.h>

// Runs both sphere and box queries over one table, with the sphere given as centre and radius and
// the box as its minimum corner followed by its maximum corner.
TEST(SphereBox, OverlapAndContainment)
{
    struct
    {
        const char* name;
        float sphere[4];
        float box[6];
        bool overlaps;
        bool contains;
    } const cases[] = {
        {"apart", {0, 0, 0, 1}, {2, 2, 2, 3, 3, 3}, false, false},
        {"touches a face of the cube", {0, 0, 0, 1}, {1, -0.5f, -0.5f, 2, 0.5f, 0.5f}, true, false},
        {"near a cube corner only", {0, 0, 0, 1}, {0.9f, 0.9f, 0.9f, 2, 2, 2}, true, false},
        {"overlapping", {0, 0, 0, 1}, {0.5f, 0, 0, 3, 1, 1}, true, false},
        {"inside", {0, 0, 0, 2}, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, true, true},
        {"corners on the surface", {0, 0, 0, 1.7320508f}, {-1, -1, -1, 1, 1, 1}, true, true},
        {"degenerate box at a point sphere", {1, 2, 3, 0}, {1, 2, 3, 1, 2, 3}, true, true},
        {"apart below on z", {0, 0, 0, 1}, {-1, -1, -5, 1, 1, -1.5f}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Overlap is judged by the cube around the sphere: the corner at 0.9, 0.9, 0.9 is about
        // 1.56 from the centre, beyond radius 1, yet counts.
        EXPECT_EQ(SphereOverlapsBox(c.sphere, c.box), c.overlaps);
        EXPECT_EQ(SphereContainsBox(c.sphere, c.box), c.contains);
    }
}
