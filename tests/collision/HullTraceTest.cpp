// Hull traces through the collision library: rays, swept ellipsoids and boxes and static
// boxes against the unit cube and a floor quad, under transforms, and damaged stored hulls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/CollideHull.h"
#include "collision/HullBuilder.h"
#include "gap/SceneFile.h"

using Gap::Math::igMatrix44f;
using Pelox::STriangleRecord;

namespace
{
// The surface value is fixed at 7, so a test can tell from a hit's m_uSurface that one of these
// triangles was reported. The flags sit between the second and third vertex, which makes the
// braces order-sensitive.
STriangleRecord Tri(SVec3 a, SVec3 b, SVec3 c, uint32_t flags)
{
    return {{a.x, a.y, a.z}, 0, {b.x, b.y, b.z}, flags, {c.x, c.y, c.z}, 7};
}

// A two-sided floor at z = 0 from -10 to 10, solid below.
std::vector<STriangleRecord> FloorTriangles()
{
    // Both triangles are wound clockwise seen from above: for the first, (b - a) x (c - a) is (0,
    // 0, -400), yet a ray coming down from +z meets the front. Swapping two vertices would turn
    // that half of the floor over. The halves share the diagonal from (-10, 10) to (10, -10),
    // which runs through the origin.
    return {Tri({-10, -10, 0}, {-10, 10, 0}, {10, -10, 0}, 1),
            Tri({10, 10, 0}, {10, -10, 0}, {-10, 10, 0}, 1)};
}

// A hull built from triangles, kept with its arrays.
struct SBuiltHull
{
    // The triangles are moved into the member first, and everything after reads m_triangles, since
    // the parameter is empty of use once moved from.
    explicit SBuiltHull(std::vector<STriangleRecord> tris) : m_triangles(std::move(tris))
    {
        m_nodes.resize(Pelox::HullNodeCountFor(static_cast<int32_t>(m_triangles.size())));
        // The node array is sized before the build, because the builder is given a plain pointer
        // and a count and cannot grow the vector.
        Pelox::BuildHullTree(m_triangles.data(), static_cast<int32_t>(m_triangles.size()), m_nodes.data(),
                             static_cast<int32_t>(m_nodes.size()));
        // The hull gets raw pointers into the two vectors, so neither vector may be resized or
        // replaced while the hull is in use.
        m_hull.SetData({static_cast<int32_t>(m_nodes.size()), static_cast<int32_t>(m_triangles.size()),
                        m_nodes.data(), m_triangles.data()},
                       static_cast<int32_t>(m_nodes.size()));
    }
    std::vector<STriangleRecord> m_triangles;
    std::vector<Pelox::SNodeRecord> m_nodes;
    // Declared last, so that it is destroyed before the arrays its data points into.
    CCollideHull m_hull;
};

// With this placement hull space and world space agree, so the expected numbers can be read
// straight off the triangle coordinates.
igMatrix44f Identity()
{
    igMatrix44f m;
    m.makeIdentity();
    return m;
}

// A static or moving trace run on the runtime directly, as the collision service does.
bool RunKind(const CCollideHull& hull, int32_t kind, SVec3 start, SVec3 end, SVec3 extents, SHullHit& hit)
{
    uint8_t front = 0;
    // The trace is given the addresses of its outputs, so the run writes straight into hit. The
    // front-side byte goes to a local and is dropped.
    MyTrace trace(&hit.m_hit.m_vPoint, &hit.m_hit.m_vNormal, &front, &hit.m_hit.m_fFraction,
                  &hit.m_hit.m_uTriangleFlags, &hit.m_hit.m_uSurface);
    trace.m_vStart = start;
    trace.m_vEnd = end;
    trace.m_vExtents = extents;
    // The kind selects the test: 0 is a ray, 1 a swept ellipsoid, 2 a swept box and 3 a static
    // box. The table below uses this helper for 2 and 3.
    trace.m_iKind = kind;
    Pelox::GetRuntime()->Run(hull.GetData(), trace);
    // Run's outcome is read back from the fraction: exactly 1 means that nothing was met along the
    // whole path.
    return hit.m_hit.m_fFraction != 1.0f;
}
} // namespace

TEST(HullTrace, CubeAndFloorTable)
{
    SBuiltHull floor(FloorTriangles());
    // The cube reaches from -1 to 1 on each axis, as the expected fractions below show.
    CCollideHull* cube = GetUnitBoxHull();
    struct SCase
    {
        const char* m_name;
        bool m_bFloor;
        int32_t m_iKind;
        SVec3 m_vStart, m_vEnd, m_vExtents;
        // Asks for contacts with the back of triangles as well. It makes the floor solid from
        // below, but a ray leaving the cube from inside still passes.
        bool m_bBack;
        bool m_bHit;
        // Part of the way from start to end at the contact; 1 for a miss.
        float m_fFraction;
        SVec3 m_vNormalDir; // expected direction of the normal (0 = not checked)
    };
    // From 5 to -5 the ray meets the cube's face at 1 after 4 of 10 units, which is 0.4. Ray
    // fractions are expected a hair short of the surface, hence the factor.
    const float ray = 0.4f * 0.99999f;
    // Swept shapes stop when their surface touches, not their centre. The unit sphere from 5 to -5
    // stops at 2, so 3 / 10 = 0.3. Towards the edge at (1, 1) it stops at 1 + 0.7071 on both axes,
    // so (3 - 1.7071) / 4 = 0.3232. The half-unit box stops at 1.5, so 3.5 / 5 = 0.7. A sweep that
    // ends exactly touching is a miss. Static boxes report 0.5 when they cross a triangle; one
    // wholly inside the cube crosses none and misses.
    const SCase cases[] = {
        {"ray top face", false, 0, {0, 0, 5}, {0, 0, -5}, {}, false, true, ray, {0, 0, 1}},
        {"ray bottom face", false, 0, {0, 0, -5}, {0, 0, 5}, {}, false, true, ray, {0, 0, -1}},
        {"ray +x face", false, 0, {5, 0, 0}, {-5, 0, 0}, {}, false, true, ray, {1, 0, 0}},
        {"ray -x face", false, 0, {-5, 0, 0}, {5, 0, 0}, {}, false, true, ray, {-1, 0, 0}},
        {"ray +y face", false, 0, {0, 5, 0}, {0, -5, 0}, {}, false, true, ray, {0, 1, 0}},
        {"ray -y face", false, 0, {0, -5, 0}, {0, 5, 0}, {}, false, true, ray, {0, -1, 0}},
        {"ray grazes an edge", false, 0, {1, 0, 5}, {1, 0, -5}, {}, false, true, ray, {0, 0, 1}},
        {"ray misses past an edge", false, 0, {1.01f, 0, 5}, {1.01f, 0, -5}, {}, false, false, 1, {}},
        {"one-sided: leaving from inside", false, 0, {0, 0, 0}, {0, 0, 5}, {}, true, false, 1, {}},
        {"two-sided: back contact",
         true,
         0,
         {0, 0, -5},
         {0, 0, 5},
         {},
         true,
         true,
         0.5f * 0.99999f,
         {0, 0, 1}},
        {"two-sided: back faces off", true, 0, {0, 0, -5}, {0, 0, 5}, {}, false, false, 1, {}},
        {"ray short of the floor", true, 0, {0, 0, 5}, {0, 0, 0.01f}, {}, false, false, 1, {}},
        {"ellipsoid onto the top face",
         false,
         1,
         {0, 0, 5},
         {0, 0, -5},
         {1, 1, 1},
         false,
         true,
         0.3f,
         {0, 0, 1}},
        {"ellipsoid onto the +x face",
         false,
         1,
         {5, 0, 0},
         {-5, 0, 0},
         {1, 1, 1},
         false,
         true,
         0.3f,
         {1, 0, 0}},
        // The edge is met first; the normal reported is the triangle's.
        {"ellipsoid onto a cube edge",
         false,
         1,
         {3, 0, 3},
         {-1, 0, -1},
         {1, 1, 1},
         false,
         true,
         0.3232233f,
         {}},
        {"ellipsoid ends exactly touching", false, 1, {0, 0, 5}, {0, 0, 2}, {1, 1, 1}, false, false, 1, {}},
        {"ellipsoid onto the floor",
         true,
         1,
         {0, 0, 10},
         {0, 0, -10},
         {2, 2, 2},
         false,
         true,
         0.4f,
         {0, 0, 1}},
        {"box onto the top face",
         false,
         2,
         {0, 0, 5},
         {0, 0, 0},
         {0.5f, 0.5f, 0.5f},
         false,
         true,
         0.7f,
         {0, 0, 1}},
        {"box onto the floor", true, 2, {3, 3, 4}, {3, 3, -4}, {1, 1, 1}, false, true, 0.375f, {0, 0, 1}},
        {"box ends exactly touching", true, 2, {0, 0, 4}, {0, 0, 1}, {1, 1, 1}, false, false, 1, {}},
        {"static box around the cube",
         false,
         3,
         {0, 0, 0},
         {0, 0, 0},
         {1.5f, 1.5f, 1.5f},
         false,
         true,
         0.5f,
         {}},
        {"static box inside the cube",
         false,
         3,
         {0, 0, 0},
         {0, 0, 0},
         {0.5f, 0.5f, 0.5f},
         false,
         false,
         1,
         {}},
        {"static box across the top face",
         false,
         3,
         {0, 0, 1.2f},
         {0, 0, 1.2f},
         {0.5f, 0.5f, 0.5f},
         false,
         true,
         0.5f,
         {}},
    };
    for (const SCase& c : cases)
    {
        CCollideHull& hull = c.m_bFloor ? floor.m_hull : *cube;
        // A fresh record for each row, since a trace may return without writing to it and would
        // then leave the last row's numbers behind.
        SHullHit hit = {};
        bool got;
        // Trace has no kind argument: its extents decide between ray and ellipsoid, which is why
        // the kind 0 rows leave them zero.
        if (c.m_iKind <= 1)
        {
            // Trace takes the path as a displacement, while the table stores end points: from 5 to
            // -5 becomes -10.
            const SVec3 delta = {c.m_vEnd.x - c.m_vStart.x, c.m_vEnd.y - c.m_vStart.y,
                                 c.m_vEnd.z - c.m_vStart.z};
            got = hull.Trace(c.m_vStart, delta, c.m_vExtents, 0, 0, true, c.m_bBack, hit, Identity());
        }
        else
            got = RunKind(hull, c.m_iKind, c.m_vStart, c.m_vEnd, c.m_vExtents, hit);
        EXPECT_EQ(got, c.m_bHit) << c.m_name;
        // Nothing below is meaningful for a miss, and a wrong outcome has already been reported
        // above.
        if (!got || !c.m_bHit) continue;
        // A negative expected fraction turns this check off for a row.
        if (c.m_fFraction >= 0)
        {
            EXPECT_NEAR(hit.m_hit.m_fFraction, c.m_fFraction, 1e-4) << c.m_name;
        }
        // Only directions are compared, as the cosine of the angle between the two vectors, so the
        // reported normal need not have length 1.
        const SVec3 n = hit.m_hit.m_vNormal, d = c.m_vNormalDir;
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const float dlen = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // An expected normal of zero length skips the check, as in the cube edge and static box
        // rows. The test also keeps the division below from dividing by 0.
        if (dlen > 0 && len > 0)
        {
            EXPECT_NEAR((n.x * d.x + n.y * d.y + n.z * d.z) / (len * dlen), 1.0f, 1e-3) << c.m_name;
        }
    }
}

TEST(HullTrace, ZeroExtentRunsAsARayAndEqualFractionsKeepTheFirst)
{
    SBuiltHull floor(FloorTriangles());
    SHullHit hit = {};
    // One zero extent is enough to make this a ray. A shape reaching 3 down would stop at z = 3, a
    // fraction of 0.2, instead of 0.5. The ray falls on the shared diagonal, where either triangle
    // gives the same answer.
    ASSERT_TRUE(floor.m_hull.Trace({0, 0, 5}, {0, 0, -10}, {3, 0, 3}, 0, 0, true, false, hit, Identity()));
    EXPECT_NEAR(hit.m_hit.m_fFraction, 0.5f * 0.99999f, 1e-5);
    EXPECT_EQ(hit.m_hit.m_uSurface, 7u);
    // Two coplanar copies of the floor: the one reported first is kept.
    std::vector<STriangleRecord> twice = FloorTriangles();
    // This copies the first floor triangle's corners, so the ray at (-5, -5) meets both at the
    // same fraction. Only the surface, 9 against 7, tells which one was kept.
    twice.push_back(Tri({-10, -10, 0}, {-10, 10, 0}, {10, -10, 0}, 1));
    twice.back().m_uSurface = 9;
    SBuiltHull doubled(twice);
    SHullHit first = {};
    ASSERT_TRUE(doubled.m_hull.Trace({-5, -5, 5}, {0, 0, -10}, {}, 0, 0, true, false, first, Identity()));
    // A later contact at an equal fraction must not replace the one already held; only a nearer
    // one may.
    EXPECT_EQ(first.m_hit.m_uSurface, 7u);
    EXPECT_NEAR(first.m_hit.m_fFraction, 0.5f * 0.99999f, 1e-5);
}

TEST(HullTrace, MasksSkipTrianglesAndNodes)
{
    SBuiltHull floor(FloorTriangles()); // every triangle stops walkers (bit 0)
    SHullHit hit = {};
    // The first mask names wanted flags and the second unwanted ones; 0 in either sets no
    // condition. The floor's flags are 1, so wanting 2 misses, refusing 1 misses, and wanting 1
    // while refusing 2 hits.
    EXPECT_FALSE(floor.m_hull.Trace({0, 0, 5}, {0, 0, -10}, {}, 2, 0, true, false, hit, Identity()));
    EXPECT_FALSE(floor.m_hull.Trace({0, 0, 5}, {0, 0, -10}, {}, 0, 1, true, false, hit, Identity()));
    EXPECT_TRUE(floor.m_hull.Trace({0, 0, 5}, {0, 0, -10}, {}, 1, 2, true, false, hit, Identity()));
    uint32_t mask = 0;
    // The hull's own mask reports the flags its triangles carry, here 1 from both.
    EXPECT_TRUE(floor.m_hull.GetMask(mask));
    EXPECT_EQ(mask, 1u);
}

TEST(HullTrace, HullBehindATransform)
{
    SBuiltHull floor(FloorTriangles());
    igMatrix44f place;
    // The floor is turned a quarter about z and raised to z = 10, so a ray from 20 down to 0 meets
    // it halfway.
    place.makeEulerRotation(0.0f, 0.0f, kPi / 2);
    place.setTranslation({0.0f, 0.0f, 10.0f});
    SHullHit hit = {};
    ASSERT_TRUE(floor.m_hull.Trace({1, 2, 20}, {0, 0, -20}, {}, 0, 0, true, false, hit, place));
    EXPECT_NEAR(hit.m_hit.m_fFraction, 0.5f * 0.99999f, 1e-5);
    // The point comes back in world space: z is 10 here, while in the hull's own space the floor
    // lies at 0.
    EXPECT_NEAR(hit.m_hit.m_vPoint.z, 10.0f, 1e-3);
    EXPECT_GT(hit.m_hit.m_vNormal.z, 0.0f);
    SHullHit sphere = {};
    ASSERT_TRUE(floor.m_hull.Trace({1, 2, 20}, {0, 0, -20}, {1, 1, 1}, 0, 0, true, false, sphere, place));
    // The unit sphere stops with its centre at z = 11, after 9 of 20 units.
    EXPECT_NEAR(sphere.m_hit.m_fFraction, 0.45f, 1e-4);
    // Off the rotated floor's far edge in world x, inside it in hull y: no hit.
    SHullHit off = {};
    EXPECT_FALSE(floor.m_hull.Trace({15, 0, 20}, {0, 0, -20}, {}, 0, 0, true, false, off, place));

    // A box in a moving body's frame 5 units up, 0.1 larger on every side.
    igMatrix44f frame;
    frame.makeTranslation({0.0f, 0.0f, 5.0f});
    SHullHit boxHit = {};
    // The box's underside starts at 5 - 0.5 - 0.1 = 4.4 above the floor and moves down 10, which
    // gives 0.44; without the added margin it would be 0.45. The null matrix leaves the floor
    // where it was built.
    ASSERT_TRUE(floor.m_hull.TraceTransformed({0, 0, -10}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0, 0,
                                              true, false, boxHit, nullptr, &frame));
    EXPECT_NEAR(boxHit.m_hit.m_fFraction, 0.44f, 1e-4);
    EXPECT_NEAR(boxHit.m_hit.m_vPoint.z, 0.0f, 1e-3);
}

TEST(HullTrace, DamagedStoredHullIsTracedWithinItsLists)
{
    std::vector<STriangleRecord> tris = FloorTriangles();
    std::vector<Pelox::SNodeRecord> nodes(1);
    // A single node is enough for the two triangles.
    Pelox::BuildHullTree(tris.data(), 2, nodes.data(), 1);
    // Counts larger than the lists, and an even node count whose last inner node would
    // name a child past the end.
    for (int32_t nodeCount : {2, 64})
    {
        std::vector<Pelox::SNodeRecord> stored = nodes;
        // The second node is a copy of the first, so both can be read, but as an inner node of a
        // two-node tree it has no full pair of children in the list.
        stored.push_back(nodes[0]); // two stored nodes
        Gap::Core::igSceneWriter writer;
        writer.beginObject("igDataList");
        // The element size must match the record: three vertices of three floats, each followed by
        // one more value, make 48 bytes.
        writer.addInt("_mElementSize", 48);
        writer.addBytes("_mData", tris.data(), static_cast<uint32_t>(tris.size() * sizeof(STriangleRecord)));
        // The hull refers to the lists by the numbers endObject returns, so both lists have to be
        // written before it.
        const uint32_t triList = writer.endObject();
        writer.beginObject("igDataList");
        writer.addInt("_mElementSize", 32);
        writer.addBytes("_mData", stored.data(),
                        static_cast<uint32_t>(stored.size() * sizeof(Pelox::SNodeRecord)));
        const uint32_t nodeList = writer.endObject();
        writer.beginObject("igCollideHull");
        writer.addRef("_mTriangles", triList);
        writer.addRef("_mNodes", nodeList);
        // The list holds 2 triangles, so this count reaches far past its end.
        writer.addInt("_mNumTriangles", 1000);
        writer.addInt("_mNumNodes", nodeCount);
        writer.endObject();
        const std::vector<uint8_t> file = writer.finish();

        // The scene is declared before the hull below and so outlives it; the stored hull is a
        // pointer to an object found in that scene.
        auto scene = std::make_unique<Gap::Core::igSceneFile>();
        ASSERT_TRUE(scene->readFromMemory(file.data(), file.size())) << scene->getError();
        auto* stored_hull = static_cast<Tolan::VyrnSharedODL::igCollideHull*>(
            scene->findFirst(&Tolan::VyrnSharedODL::igCollideHull::s_meta));
        ASSERT_NE(stored_hull, nullptr);
        CCollideHull hull;
        hull.SetHull(stored_hull);
        // The counts come from what the lists really hold: 1000 triangles become 2, and 2 or 64
        // nodes become 2.
        EXPECT_EQ(hull.GetData().m_iTriangleCount, 2);
        EXPECT_EQ(hull.GetData().m_iNodeCount, 2);
        SHullHit hit = {};
        EXPECT_TRUE(hull.Trace({0, 0, 5}, {0, 0, -10}, {}, 0, 0, true, false, hit, Identity())) << nodeCount;
        SVec3 lo, hi;
        EXPECT_TRUE(hull.GetOuterBounds(lo, hi));
    }
    CCollideHull empty;
    SHullHit hit = {};
    // A hull without data returns false and leaves the record as it was. The caller must go by the
    // return value, since 0.25 would otherwise read as a hit.
    hit.m_hit.m_fFraction = 0.25f;
    EXPECT_FALSE(empty.Trace({0, 0, 5}, {0, 0, -10}, {}, 0, 0, true, false, hit, Identity()));
    EXPECT_EQ(hit.m_hit.m_fFraction, 0.25f);
    SVec3 lo, hi;
    EXPECT_FALSE(empty.GetBounds(lo, hi));
}
