// The collision service and entity queries over a fixture world: traces against the wall
// world entity and entity bodies, area filters, set operations and the query pool.
#include <cmath>
#include <utility>

#include "CollideTestSupport.h"
#include "collision/Query.h"

namespace
{
// Zero extents trace a bare segment instead of a swept box.
constexpr SVec3 kNoExtents = {0, 0, 0};
}

// Adds nothing to the fixture; it only gives these tests their suite name.
class Collide : public CollideFixture
{
};

TEST_F(Collide, ARayHalfAUnitFromTheWallStopsAtOnce)
{
    CBodyEntity* world = MakeWorld();
    CStaticQuery* query = CreateQueryAll(0);
    ASSERT_NE(query, nullptr);
    // The wall at x = 10 is 0.5 away, less than the one unit a trace keeps clear, so the fraction
    // is held at 0 and does not go negative.
    EXPECT_EQ(query->TraceSegment({9.5f, 0, 0}, {20, 0, 0}, kNoExtents), world->GetHandle());
    SCollisionHit* hit = query->GetFirstHit();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(CollisionHitGetFraction(hit), 0.0f);
    EXPECT_TRUE(CollisionHitIsEntity(hit));
    // The hull stores normals pointing into the solid (+x); the hit reports the side facing the
    // ray.
    EXPECT_NEAR(CollisionHitGetNormal(hit).x, -1.0f, 1e-4f);
    // From further away the trace stops one unit short, at most 0.995 of the way.
    query->Reset(true);
    // Contact is 10 units away. Less one unit and scaled by 0.995 that is 8.955, so the fraction
    // is 8.955 / 20 = 0.448 and the stopped x is 8.955.
    query->TraceSegment({0, 0, 0}, {20, 0, 0}, kNoExtents);
    EXPECT_NEAR(CollisionHitGetFraction(query->GetFirstHit()), 9.0f * 0.995f / 20.0f, 1e-3f);
    EXPECT_NEAR(CollisionHitGetVector4(query->GetFirstHit()).x, 20.0f * 9.0f * 0.995f / 20.0f, 1e-2f);
    ReleaseQuery(query);
}

TEST_F(Collide, StopAtWorldHidesAnEntityBehindTheWall)
{
    CBodyEntity* world = MakeWorld();
    // Spans x from 14 to 16, past the wall at 10 but on the segment. The front body sits at y =
    // 30, well off it.
    CBodyEntity* behind = MakeBody("behind", {15, 0, 0}, 2, {1, 1, 1});
    CBodyEntity* front = MakeBody("front", {5, 30, 0}, 2, {1, 1, 1});
    (void)front;
    CStaticQuery* query = CreateQueryAll(0);
    EXPECT_EQ(query->TraceSegment({0, 0, 0}, {30, 0, 0}, kNoExtents), world->GetHandle());
    // After a trace the set keeps what was hit, so an entity hidden by the wall drops out of it
    // and has no hit record.
    EXPECT_FALSE(query->GetSet().Test(Slot(behind)));
    EXPECT_EQ(query->GetHitOf(behind), nullptr);

    // Without world first and without the world in the set, the entity is hit.
    query->Reset(true);
    // Both steps matter: the first takes the wall out of the set, the second stops the trace from
    // testing the world ahead of the entities.
    query->CombineWorldEntity(kQueryRemove);
    query->SetTraceOption3(0);
    EXPECT_EQ(query->TraceSegment({0, 0, 0}, {30, 0, 0}, kNoExtents), behind->GetHandle());
    EXPECT_TRUE(query->GetSet().Test(Slot(behind)));
    EXPECT_EQ(query->GetSet().Count(), 1);
    // The near face is at x = 14; less one unit that leaves 13, scaled by 0.995 over a length of
    // 30.
    EXPECT_NEAR(CollisionHitGetFraction(query->GetFirstHit()), 13.0f * 0.995f / 30.0f, 1e-3f);
    ReleaseQuery(query);
}

TEST_F(Collide, EqualFractionsGoToTheLowerSlot)
{
    // Same place and half extents but different body kinds, so both report exactly the same
    // fraction and only the slot can decide.
    CBodyEntity* a = MakeBody("a", {10, 0, 0}, 2, {1, 1, 1});
    CBodyEntity* b = MakeBody("b", {10, 0, 0}, 3, {1, 1, 1});
    CStaticQuery* query = CreateQueryAll(0);
    const uint32_t out = query->TraceSegment({0, 0, 0}, {30, 0, 0}, kNoExtents);
    // The lower slot is worked out from the handles, so the test does not rely on the order of
    // creation.
    const CBodyEntity* lower = Slot(a) < Slot(b) ? a : b;
    EXPECT_EQ(out, lower->GetHandle());
    EXPECT_EQ(query->GetHitCount(), 2);
    EXPECT_EQ(CollisionHitGetFraction(query->GetHitOf(a)), CollisionHitGetFraction(query->GetHitOf(b)));
    ReleaseQuery(query);
}

TEST_F(Collide, TraceEdgeCases)
{
    MakeWorld();
    CBodyEntity* body = MakeBody("body", {5, 0, 0}, 2, {1, 1, 1});
    // Kind 5 with zero extents is a box without size; kind 0 below means no body at all.
    CBodyEntity* flat = MakeBody("flat", {5, 3, 0}, 5, {0, 0, 0});
    CBodyEntity* none = MakeBody("none", {5, 0, 0}, 0, {1, 1, 1});
    CStaticQuery* query = CreateQueryAll(0);

    // No motion: nothing hit, the set emptied.
    EXPECT_EQ(query->TraceSegment({1, 1, 1}, {1, 1, 1}, kNoExtents), 0u);
    EXPECT_TRUE(query->GetSet().Empty());

    // A box body with no extents stays untested; a bodiless entity leaves the set.
    query->Reset(true);
    query->SetTraceOption3(0);
    query->CombineWorldEntity(kQueryRemove);
    // The segment at y = 3 with extents 0.5 clears the body, whose top is at y = 1, so that one
    // leaves the set as a miss. The flat box stays although nothing was hit: membership alone does
    // not prove a hit.
    EXPECT_EQ(query->TraceSegment({0, 3, 0}, {8, 3, 0}, {0.5f, 0.5f, 0.5f}), 0u);
    EXPECT_TRUE(query->GetSet().Test(Slot(flat)));
    EXPECT_FALSE(query->GetSet().Test(Slot(none)));
    EXPECT_FALSE(query->GetSet().Test(Slot(body)));

    // Two traces add up; the entity hit by both maps to the newer record.
    query->Reset(true);
    query->CombineWorldEntity(kQueryRemove);
    query->SetTraceOption3(0);
    query->TraceSegment({0, 0, 0}, {8, 0, 0}, kNoExtents);
    SCollisionHit* first = query->GetHitOf(body);
    query->CombineEntity(kQueryAdd, body->GetHandle());
    // Crosses the body along y this time. The position checked below is the contact on the face y
    // = -1, not the stopped end, which lies about one unit earlier.
    query->TraceSegment({5, -8, 0}, {5, 8, 0}, kNoExtents);
    EXPECT_EQ(query->GetHitCount(), 2);
    EXPECT_NE(query->GetHitOf(body), first);
    EXPECT_NEAR(CollisionHitGetPosition(query->GetHitOf(body)).y, -1.0f, 1e-3f);
    ReleaseQuery(query);
    // Releasing the query also gives back the records of both traces.
    EXPECT_EQ(CountFreeHitRecords(), CCollisions::kMaxHits);
}

TEST_F(Collide, AMovingBoxBodyTestsNoEntity)
{
    CBodyEntity* mover = MakeBody("mover", {0, 0, 0}, 5, {1, 1, 1});
    CBodyEntity* target = MakeBody("target", {5, 0, 0}, 2, {1, 1, 1});
    CStaticQuery* query = CreateQueryAll(mover->GetHandle());
    query->TraceEntityShape({0, 0, 0}, {10, 0, 0}, mover->GetHandle());
    // A mover of kind 5 skips the entity tests, so the target is neither hit nor removed from the
    // set.
    EXPECT_EQ(query->GetHitEntity(), 0u);
    EXPECT_TRUE(query->GetSet().Test(Slot(target)));
    EXPECT_EQ(query->GetHitCount(), 0);
    // A moving cylinder hits the same target.
    mover->m_iKind = 2;
    query->Reset(true);
    // Reset(true) fills the set again, so the mover has to be taken out before it is swept, or it
    // could meet itself at the start.
    query->CombineEntity(kQueryRemove, mover->GetHandle());
    query->TraceEntityShape({0, 0, 0}, {10, 0, 0}, mover->GetHandle());
    EXPECT_EQ(query->GetHitEntity(), target->GetHandle());
    // Centres 5 apart touch at 1 + 1 = 2, after 3 units. Less one unit leaves 2, scaled by 0.995
    // over 10.
    EXPECT_NEAR(CollisionHitGetFraction(query->GetFirstHit()), 2.0f * 0.995f / 10.0f, 1e-3f);
    ReleaseQuery(query);
}

TEST_F(Collide, AreaFilters)
{
    // Spans x from 0.4 to 0.8, and its farthest corner is about 0.85 from the origin: inside a
    // sphere of 1.0 but not one of 0.5.
    CBodyEntity* near = MakeBody("near", {0.6f, 0, 0}, 2, {0.2f, 0.2f, 0.2f});
    CBodyEntity* far = MakeBody("far", {40, 0, 0}, 2, {1, 1, 1});
    CStaticQuery* query = CreateQueryAll(0);
    // A radius of 0.5 tests with 1.0: the near box lies inside that sphere.
    EXPECT_EQ(query->FilterSphere({0, 0, 0}, 0.5f, 0, true), 1);
    EXPECT_TRUE(query->GetSet().Test(Slot(near)));
    query->Reset(true);
    EXPECT_EQ(query->FilterBox({30, -5, -5}, {39, 5, 5}, false, false), 1); // touching counts
    EXPECT_TRUE(query->GetSet().Test(Slot(far)));
    query->Reset(true);
    // The far box spans x from 39 to 41. Here the filter wants it wholly inside, and 39.5 only
    // overlaps it.
    EXPECT_EQ(query->FilterBox({30, -5, -5}, {39.5f, 5, 5}, true, false), 0);
    query->Reset(true);
    EXPECT_EQ(query->FilterBox({5000, 5000, 0}, {5001, 5001, 1}, false, true), 0);
    EXPECT_TRUE(query->GetSet().Empty());

    // The cone: an entity closer than 1 to the apex survives whatever the cosines.
    query->Reset(true);
    // The near box is 0.1 from the apex. The far one lies at right angles to the axis, cosine 0,
    // outside the range 0.9 to 1.
    query->FilterCone({0.5f, 0, 0}, {0, 1, 0}, 1.0f, 0.9f, 7);
    EXPECT_TRUE(query->GetSet().Test(Slot(near)));
    EXPECT_FALSE(query->GetSet().Test(Slot(far)));
    query->Reset(true);
    // From x = -10 both bodies lie straight ahead with cosine 1, so both stay.
    query->FilterCone({-10, 0, 0}, {1, 0, 0}, 1.0f, 0.9f, 7);
    EXPECT_EQ(query->GetSet().Count(), 2);
    // Flat cones (axes x and y) about an apex straight above the far box: an all-round cone
    // keeps the box under it, a narrower one has no bearing for it and drops it.
    for (const auto& [lowerCos, kept] : {std::pair{-1.0f, true}, std::pair{0.0f, false}})
    {
        query->Reset(true);
        // Axes 3 ignores height, so the offset from apex to far box is zero and has no direction.
        query->FilterCone({40, 0, 60}, {1, 0, 0}, 1.0f, lowerCos, 3);
        EXPECT_EQ(query->GetSet().Test(Slot(far)), kept) << lowerCos;
    }

    // Nearest: ties keep the lower slot; empty sets give null.
    query->Reset(true);
    // Distances are 10 to far and 29.4 to near.
    EXPECT_EQ(query->FindNearest({30, 0, 0}, 7), far);
    EXPECT_EQ(query->FindNearest({0, 0, 0}, 7), near);
    query->Reset(false);
    EXPECT_EQ(query->FindNearest({0, 0, 0}, 7), nullptr);
    EXPECT_EQ(query->GetFirst(), nullptr);
    EXPECT_TRUE(query->IsEmpty());
    ReleaseQuery(query);
}

TEST_F(Collide, SetOperationsAndMasks)
{
    CBodyEntity* a = MakeBody("pair", {0, 0, 0}, 2, {1, 1, 1});
    CBodyEntity* b = MakeBody("pair", {5, 0, 0}, 2, {1, 1, 1});
    CBodyEntity* c = MakeBody("other", {9, 0, 0}, 2, {1, 1, 1});
    CStaticQuery* query = CreateQueryEmptyOrAll(false);
    // Names match regardless of case, and one name can add several entities.
    query->CombineNamed(kQueryAdd, handle_str<3>("PAIR"), 0);
    EXPECT_EQ(query->GetSet().Count(), 2);
    // Removing an unknown name changes nothing, whereas keeping one, further down, empties the
    // set.
    query->CombineNamed(kQueryRemove, handle_str<3>("nobody"), 0);
    EXPECT_EQ(query->GetSet().Count(), 2);
    query->CombineEntity(kQueryKeep, c->GetHandle()); // keep with one entity changes nothing
    EXPECT_EQ(query->GetSet().Count(), 2);
    query->CombineEntity(kQueryRemove, a->GetHandle());
    EXPECT_EQ(query->GetFirst(), b);
    query->CombineNamed(kQueryKeep, handle_str<3>("nobody"), 0);
    EXPECT_TRUE(query->GetSet().Empty());

    query->Reset(true);
    // Type bits end up in masks: keep sets the include mask, remove the exclude mask.
    query->CombineTypeBits(kQueryKeep, kFlagStopProjectile);
    EXPECT_EQ(query->GetIncludeMask(), 128u);
    query->CombineTypeBits(kQueryRemove, kFlagStopWalk);
    EXPECT_EQ(query->GetExcludeMask(), 1u);
    // Adding an entity clears both masks, so type bits have to be combined after the entities, not
    // before.
    query->CombineEntity(kQueryAdd, a->GetHandle());
    EXPECT_EQ(query->GetIncludeMask(), 0u);
    EXPECT_EQ(query->GetExcludeMask(), 0u);

    query->Reset(false);
    query->CombineExactClassName(kQueryAdd, "test_body");
    EXPECT_EQ(query->GetSet().Count(), 3);
    query->CombineClassName(kQueryKeep, "no_such_type");
    EXPECT_TRUE(query->GetSet().Empty());
    query->CombineEntity(kQueryAdd, c->GetHandle());
    // The set held only c, so its inverse is the other two bodies.
    query->Invert();
    EXPECT_EQ(query->GetSet().Count(), 2);
    SEntitySet outside = {};
    // Here the query is the source and the given set is the one changed.
    query->ApplyToSet(kQueryAdd, outside);
    EXPECT_FALSE(outside.Test(Slot(c)));
    ReleaseQuery(query);
}

TEST_F(Collide, TheQueryPoolHoldsEight)
{
    CStaticQuery* taken[8];
    for (CStaticQuery*& query : taken)
        ASSERT_NE(query = CreateQueryAll(0), nullptr);
    EXPECT_EQ(CountFreeQueries(), 0);
    EXPECT_EQ(CreateQueryAll(0), nullptr);
    // A non-null value that is never dereferenced; finding null afterwards proves the failed call
    // cleared it.
    SCollisionHit* out = reinterpret_cast<SCollisionHit*>(1);
    EXPECT_FALSE(TraceOneShot(0, {0, 0, 0}, {10, 0, 0}, kNoExtents, out));
    EXPECT_EQ(out, nullptr);
    ReleaseQuery(taken[3]);
    // Only the slot just released is free, so the same query comes back and taken[3] is valid
    // again. The last loop then releases each query exactly once.
    EXPECT_EQ(CreateQueryEmptyOrAll(true), taken[3]);
    ReleaseQuery(nullptr);
    for (CStaticQuery* query : taken)
        ReleaseQuery(query);
    EXPECT_EQ(CountFreeQueries(), 8);
}

TEST_F(Collide, OneShotTracesAndAnExhaustedHitPool)
{
    CBodyEntity* world = MakeWorld();
    CBodyEntity* mover = MakeBody("mover", {0, 0, 0}, 2, {1, 1, 1});
    CBodyEntity* target = MakeBody("target", {5, 0, 0}, 2, {1, 1, 1});
    SCollisionHit* out = nullptr;
    // The mover covers the start of the segment, so it has to be left out for the target to be the
    // first hit.
    ASSERT_TRUE(TraceEntityQueryFiltered(mover->GetHandle(), 0, {0, 0, 0}, {20, 0, 0}, out, true));
    EXPECT_EQ(CollisionHitGetEntity(out), target);
    EXPECT_FALSE(RunQueryTrace(0, 0, {0, 0, 0}, {1, 0, 0}, out, nullptr));
    ASSERT_TRUE(TraceOneShot(mover->GetHandle(), {0, 0, 0}, {20, 0, 0}, kNoExtents, out));
    EXPECT_EQ(CollisionHitGetEntity(out), target);
    // At y = 5 the segment clears the target and reaches the wall, which counts as an entity hit
    // because the world is an entity too.
    ASSERT_TRUE(TraceOneShot(mover->GetHandle(), {0, 5, 0}, {20, 5, 0}, kNoExtents, out));
    EXPECT_TRUE(CollisionHitIsEntity(out));
    // One-shot traces borrow a query from the pool and return it themselves.
    EXPECT_EQ(CountFreeQueries(), 8);

    // With every hit record taken, a contact is not recorded and not nearest.
    CCollisions hog;
    // AddHit returns null once the shared pool is empty, which ends the loop.
    while (hog.AddHit(world->GetHandle()))
    {
    }
    CStaticQuery* query = CreateQueryAll(0);
    // The wall and the target are on this path, yet without a record for the contact the trace
    // reports no entity.
    EXPECT_EQ(query->TraceSegment({0, 0, 0}, {20, 0, 0}, kNoExtents), 0u);
    EXPECT_EQ(query->GetFirstHit(), nullptr);
    ReleaseQuery(query);
    // The records must go back before the count below can match the full pool.
    hog.Release();
    EXPECT_EQ(CountFreeHitRecords(), CCollisions::kMaxHits);
    // A null hit is accepted and gives defaults. Fraction 0 is also what a touching start reports,
    // so it cannot be used to detect a missing hit.
    EXPECT_EQ(CollisionHitGetSurface(nullptr), 16);
    EXPECT_EQ(CollisionHitGetFraction(nullptr), 0.0f);
}
