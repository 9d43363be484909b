// The spawner's table of primitive classes and the shapes the procedural primitives write:
// sprites, sparks, lines, lightning, beziers, cylinders, trails, floating text and the
// screen flash, read back through a recording builder.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/data/XmlbDocument.h"
#include "fx/FxLinePrimitives.h"
#include "fx/FxManagerImpl.h"
#include "fx/FxParticleCloudPrimitive.h"
#include "fx/FxSpawn.h"
#include "fx/FxSpritePrimitives.h"
#include "fx/FxTemplates.h"
#include "fx/FxTextPrimitives.h"
#include "fx/FxTrailPrimitive.h"
#include "game/camera/Camera.h"
#include "game/session/Game.h"
#include "render/ModelComponents.h"
#include "game/session/GameObject.h"
#include "ui/hud/FontMgr.h"
#include "xmlbc/XmlbCompiler.h"
#include "FxTestSupport.h"

namespace
{
// Colour is not kept, so fading can be checked here only where it changes the geometry, as it does
// for a trail's width.
struct SVertex
{
    SVec3 p;
    float u, v;
};

// Keeps every strip a generator writes, with its vertices' positions and coordinates.
class CRecorder final : public IProcGeometryBuilder, public IProcGeometryBuilderLit
{
  public:
    // Beginning a strip is what separates one from the next; EndPrimitive has nothing to close. A
    // generator that begins a strip and writes no vertices still leaves an empty one in the list.
    void BeginPrimitive(int32_t, const SVec3*, int32_t) override { m_strips.emplace_back(); }
    void AddVertex(const SProcVertex&) override {}
    void EndPrimitive() override {}
    void AddVertex(const float (&p)[3], const float (&uv)[2], uint32_t) override
    {
        // A vertex that arrives before any strip was begun is dropped, because back() on an empty
        // vector is undefined.
        if (!m_strips.empty()) m_strips.back().push_back({{p[0], p[1], p[2]}, uv[0], uv[1]});
    }
    void AddVertexTurned(const float (&p)[3], const float (&uv)[2], uint32_t c, bool) override
    {
        AddVertex(p, uv, c);
    }
    // The recorder is its own lit builder, so lit and unlit output land in the same list and the
    // tests need not know which path a primitive takes.
    IProcGeometryBuilderLit* GetLitBuilder() override { return this; }
    void BeginPrimitive(int32_t) override { m_strips.emplace_back(); }
    void AddVertex(const SProcLitVertex&) override {}
    void AddVertexTurned(const float (&p)[3], const float (&uv)[2], const float (&)[3], const float (&)[3],
                         const float (&)[3], uint32_t c, bool) override
    {
        AddVertex(p, uv, c);
    }
    // Fails the test unless exactly one strip was written, yet still returns something to read:
    // the first strip, or a static empty one. The reference points into the recorder, so the
    // result of Draw(...).Only() has to be copied or used within the same expression, as the
    // temporary recorder dies after it.
    const std::vector<SVertex>& Only() const
    {
        static const std::vector<SVertex> none;
        EXPECT_EQ(m_strips.size(), 1u);
        return m_strips.empty() ? none : m_strips[0];
    }
    std::vector<std::vector<SVertex>> m_strips;
};

SFxCurve Curve(float a, float b, float c) { return FxCurve(a, b, c); }

// The mean of the vertices, which for a quad is its middle. An empty strip gives the origin, since
// the loop that divides by the size does not run.
SVec3 Centre(const std::vector<SVertex>& v)
{
    SVec3 c = {0, 0, 0};
    for (const SVertex& x : v)
        c = {c.x + x.p.x / float(v.size()), c.y + x.p.y / float(v.size()), c.z + x.p.z / float(v.size())};
    return c;
}

float Distance(const SVec3& a, const SVec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The recorded strip of one generation at the time, through an identity view (the camera
// looks along z with x to its right and y up).
template <class T> CRecorder Draw(T& primitive, float now)
{
    CRecorder recorder;
    Gap::Math::igMatrix44f view;
    view.makeIdentity();
    primitive.Generate(recorder, now, &view, false);
    return recorder;
}

// Sets constant size and full alpha. With start 0 and life 1, the time given to Draw is also the
// fraction of the life that has passed, so 0.5 is half way.
template <class T> void Live(T& p, float start, float life, float size)
{
    p.SetTiming(start, life);
    p.SetSize(Curve(0, 0, size), 1.0f);
    p.SetAlpha(Curve(0, 0, 1));
}

class FxShapes : public CFxManagerFixture
{
  protected:
    FxShapes() : CFxManagerFixture(1.0f) {}
    uint32_t Load(const char* name, const std::string& xml) { return LoadTemplate(name, xml); }
    SFxPlayParams Params(uint32_t id) const { return FxPlayParams(id); }
};
} // namespace

TEST_F(FxShapes, EveryElementTypeSpawnsItsClassAndTrailsHaveSlotsOfTheirOwn)
{
    struct SCase
    {
        const char* m_pszElement;
        int32_t m_iType;
    };
    const SCase cases[] = {{"Sprite", 3},       {"OrientedSprite", 5}, {"Spark", 6},
                           {"Line", 7},         {"Lightning", 8},      {"Cylinder", 9},
                           {"ScreenFlash", 12}, {"Trail", 14},         {"BezierCurve", 15}};
    m_fx->UpdateEffects(1.0f, 0.1f);
    for (const SCase& c : cases)
    {
        const std::string xml = std::string("<Effect><") + c.m_pszElement +
                                " life=\"5 5\" texture=\"textures/default.png\"/></Effect>";
        const uint32_t id = Load(c.m_pszElement, xml);
        ASSERT_NE(id, 0u) << c.m_pszElement;
        // A new primitive goes to the end of the live list, so the count before playing is also
        // the index at which it is found afterwards.
        const int32_t before = m_fx->CountLive();
        m_fx->PlayEffect(Params(id));
        ASSERT_EQ(m_fx->CountLive(), before + 1) << c.m_pszElement;
        EXPECT_EQ(m_fx->GetLive(before)->GetType(), c.m_iType) << c.m_pszElement;
    }
    // A flash while "displayflash" is off spawns nothing.
    GetGameSwitches().bDisplayFlash = false;
    const int32_t before = m_fx->CountLive();
    m_fx->PlayEffect(Params(m_fx->GetEffectId("ScreenFlash", 12)));
    EXPECT_EQ(m_fx->CountLive(), before);
    // The switches are global, so this one is put back for the tests that follow. The check above
    // is an EXPECT, which lets the function go on and reach this line even when it fails.
    GetGameSwitches().bDisplayFlash = true;
    // The loop above left a live trail. It has to give up its slot before the whole trail part can
    // be counted as free.
    m_fx->StopAllEffects(-1);

    // 260 trail slots: the 261st trail is refused while general primitives still spawn.
    CFxPrimitivePool& pool = GetFxPrimitivePool();
    const SFxPrimitiveNames none = {nullptr, nullptr, nullptr, nullptr};
    std::vector<IFxPrimitive*> trails;
    // The loop ends at the first null, which is how the pool refuses a trail once its part is
    // full.
    while (IFxPrimitive* trail = CreateFxTrailPrimitive(pool, 12, none))
        trails.push_back(trail);
    EXPECT_EQ(trails.size(), size_t(CFxPrimitivePool::kTrailSlots));
    IFxPrimitive* sprite = CreateFxSpritePrimitive(pool, 12, none);
    EXPECT_NE(sprite, nullptr);
    pool.Return(sprite);
    // The pool outlives the test, so each slot taken has to go back; the last check finds the
    // trail part empty again.
    for (IFxPrimitive* trail : trails)
        pool.Return(trail);
    EXPECT_EQ(pool.CountUsed(CFxPrimitivePool::kTrailPart), 0);
}

TEST(FxSprites, SquareOrbitZeroAreaAndHoming)
{
    // Rotation 0 and radius 0: a camera-facing square of the size's side centred on p.
    CFxSpritePrimitive square;
    Live(square, 0.0f, 1.0f, 10.0f);
    square.SetMotion({5, 6, 7}, {0, 0, 0}, {0, 0, 0}, 0);
    const std::vector<SVertex> quad = Draw(square, 0.5f).Only();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_NEAR(Distance(Centre(quad), {5, 6, 7}), 0.0f, 1e-5f);
    // The strip is ordered in pairs: vertices 0 and 1 span one side and 0 and 2 the other. The
    // distances checked in this file rely on that order.
    EXPECT_NEAR(Distance(quad[0].p, quad[2].p), 10.0f, 1e-4f) << "side along the camera's right";
    EXPECT_NEAR(Distance(quad[0].p, quad[1].p), 10.0f, 1e-4f) << "side along its up";
    EXPECT_NEAR(quad[0].p.z, 7.0f, 1e-5f) << "facing the camera";

    // Radius 5 about (0, 0, 1), the rotation running 0 to 2π over the life: one circle at 5.
    CFxSpritePrimitive orbit;
    Live(orbit, 0.0f, 1.0f, 2.0f);
    orbit.SetRotationAxis({0, 0, 1});
    orbit.SetRotation(Curve(0, 2.0f * kPi, 0));
    orbit.SetRotationRadius(Curve(0, 0, 5));
    SVec3 first = {0, 0, 0};
    // Eight samples of an eighth of the life each turn the centre by 45 degrees a step. Sample 2
    // is therefore at right angles to the first, which makes the dot product 0, and sample 4 lies
    // opposite it.
    for (int32_t i = 0; i < 8; ++i)
    {
        const SVec3 c = Centre(Draw(orbit, float(i) / 8.0f).Only());
        EXPECT_NEAR(Distance(c, {0, 0, 0}), 5.0f, 1e-4f);
        if (i == 0) first = c;
        if (i == 2)
        {
            EXPECT_NEAR(first.x * c.x + first.y * c.y, 0.0f, 1e-3f) << "a quarter turn";
        }
        if (i == 4)
        {
            EXPECT_NEAR(Distance(c, {-first.x, -first.y, 0}), 0.0f, 1e-3f) << "half way round";
        }
    }

    // An oriented sprite whose up reference is its facing axis has no area.
    CFxOrientedSpritePrimitive flat;
    Live(flat, 0.0f, 1.0f, 10.0f);
    flat.SetOrientAxis({0, 0, 1});
    // The direction is parallel to the orient axis, so no sideways vector can be derived from the
    // two. The four vertices are still written, all on one point.
    flat.SetDirection({0, 0, 3});
    const std::vector<SVertex> collapsed = Draw(flat, 0.5f).Only();
    ASSERT_EQ(collapsed.size(), 4u);
    for (const SVertex& v : collapsed)
        EXPECT_NEAR(Distance(v.p, collapsed[0].p), 0.0f, 1e-5f);

    // A homing sprite 30 units from its target with 3 s left moves at 10 units a second.
    CFxSpritePrimitive homing;
    Live(homing, 0.0f, 4.0f, 1.0f);
    homing.SetPrimitiveFlags(1u << 4);
    homing.SetMotion({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0);
    homing.SetEndMotion({30, 0, 0}, {}, {}, 0);
    // At time 1 of a life of 4 s, 3 s remain: 30 / 3 = 10 units a second, and the 0.1 s step moves
    // the sprite by 1.
    EXPECT_TRUE(homing.Update(1.0f, 0.1f));
    SVec3 at;
    homing.GetPosition(at);
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
}

TEST(FxSparks, SpeedModeLengthAndShortSteps)
{
    struct SCase
    {
        float m_fSpeed;
        float m_fLength; // < 0: not drawn
    };
    // Length grows with speed up to the curve's 20. Speed 64 gives 10; in the same proportion 200
    // would give 31.25, but it is held at 20. At 0.05 the spark is too slow to draw.
    const SCase cases[] = {{64.0f, 10.0f}, {200.0f, 20.0f}, {0.05f, -1.0f}};
    for (const SCase& c : cases)
    {
        CFxSparkPrimitive spark;
        Live(spark, 0.0f, 1.0f, 1.0f);
        spark.SetPrimitiveFlags(1u << 2);
        spark.SetLength(Curve(0, 0, 20));
        spark.SetMotion({0, 0, 0}, {c.m_fSpeed, 0, 0}, {0, 0, 0}, 0);
        const CRecorder r = Draw(spark, 0.5f);
        if (c.m_fLength < 0.0f)
        {
            EXPECT_TRUE(r.m_strips.empty()) << c.m_fSpeed;
            continue;
        }
        const std::vector<SVertex> quad = r.Only();
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_NEAR(Distance(quad[0].p, quad[2].p), c.m_fLength, 1e-3f) << c.m_fSpeed;
        // The position is still the origin because no update has run, so the far end of the quad
        // at a negative x shows that it trails behind a motion along +x.
        EXPECT_LT(quad[2].p.x, 0.0f) << "stretched back along the way it came";
    }
    // Outside speed mode a spark that moved 0.01 or less in its frame is not drawn.
    CFxSparkPrimitive slow;
    Live(slow, 0.0f, 10.0f, 1.0f);
    slow.SetLength(Curve(0, 0, 20));
    slow.SetMotion({0, 0, 0}, {0.09f, 0, 0}, {0, 0, 0}, 0);
    // The update does the moving that the drawing then measures, so it has to come first. Here it
    // moves 0.09 * 0.1 = 0.009, just under the limit, while the second motion below moves a whole
    // unit.
    EXPECT_TRUE(slow.Update(1.0f, 0.1f));
    EXPECT_TRUE(Draw(slow, 1.0f).m_strips.empty());
    slow.SetMotion({0, 0, 0}, {10.0f, 0, 0}, {0, 0, 0}, 0);
    slow.Update(1.1f, 0.1f);
    EXPECT_EQ(Draw(slow, 1.1f).Only().size(), 4u) << "drawn again once it moves";
}

namespace
{
// A line whose start attachment stands where the test puts it.
class CHeldLine final : public CFxLinePrimitive
{
  public:
    // Always succeeds, so a line attached to an entity number that no object holds still gets a
    // matrix with both a turn and a place.
    bool GetAttachMatrix(Gap::Math::igMatrix44f& out, float, bool) override
    {
        out.makeEulerRotation(0.0f, 0.0f, m_fYaw);
        out.setTranslation(m_at);
        return true;
    }
    float m_fYaw = 0.0f;
    Gap::Math::igVec3f m_at = {0, 0, 0};
};

// Both ends get the same constant width, neither point moves, and the texture neither scrolls nor
// scales. Tests that need something else set it after this call, since these setters would
// overwrite it. For a cylinder the width serves as the radius.
template <class T> void Between(T& line, const SVec3& p1, const SVec3& p2, float width = 2.0f)
{
    Live(line, 0.0f, 1.0f, width);
    line.SetEndWidth(Curve(0, 0, width), 1.0f);
    line.SetMotion(p1, {0, 0, 0}, {0, 0, 0}, 0);
    line.SetEndMotion(p2, {0, 0, 0}, {0, 0, 0}, 0);
    line.SetUVAnimation(Curve(0, 0, 0), Curve(0, 0, 1));
}
} // namespace

TEST(FxLines, ScrollRepeatAttachmentsAndTheCarriedEnd)
{
    // Only the fraction of the scroll counts, rounded down: 2.25 - 2 = 0.25 and -0.75 + 1 = 0.25.
    // Cutting toward zero would leave -0.75 for the second. The far end adds the uv scale of 1.
    for (float scroll : {2.25f, -0.75f})
    {
        CFxLinePrimitive line;
        Between(line, {0, 0, 0}, {100, 0, 0});
        line.SetUVAnimation(Curve(0, 0, scroll), Curve(0, 0, 1));
        const std::vector<SVertex> v = Draw(line, 0.5f).Only();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0].v, 0.25f, 1e-6f) << scroll;
        EXPECT_NEAR(v[1].v, 1.25f, 1e-6f) << scroll;
    }
    // Bit 6 with uv scale 1: the texture repeats twice along 100 units.
    CFxLinePrimitive repeated;
    Between(repeated, {0, 0, 0}, {100, 0, 0});
    repeated.SetPrimitiveFlags(1u << 6);
    const std::vector<SVertex> v = Draw(repeated, 0.5f).Only();
    EXPECT_NEAR(v[1].v - v[0].v, 2.0f, 1e-5f);

    // Both points attached: the line ends at its next update once an entity is gone.
    CFxLinePrimitive both;
    Between(both, {0, 0, 0}, {10, 0, 0});
    both.SetPrimitiveFlags(kFxFlagFollowEntity);
    both.SetPrimitiveFlags2(1u << 0);
    both.SetAttachment(12345, -1, 0.0f, handle_str<3>());
    both.SetEndAttachment(54321, -1, 0.0f, handle_str<3>());
    // Only 0.1 s of the 1 s life has passed, so the update can return false only because of the
    // missing entities.
    EXPECT_FALSE(both.Update(0.1f, 0.1f)) << "with life left";

    // Only the start attached (mode 1): the free end moves and turns with the start.
    CHeldLine carried;
    // Start and end are given as the same point, so the end checked below comes from the offset
    // and the attachment alone.
    Between(carried, {0, 0, 0}, {0, 0, 0});
    carried.SetEndOffset({10, 0, 0});
    carried.SetPrimitiveFlags(kFxFlagFollowEntity);
    carried.SetAttachment(1, -1, 0.0f, handle_str<3>());
    carried.m_fYaw = kPi * 0.5f;
    carried.m_at = {5, 0, 0};
    EXPECT_TRUE(carried.Update(0.1f, 0.1f));
    // The offset (10, 0, 0) turns by 90 degrees to (0, 10, 0), and the attachment's place (5, 0,
    // 0) is then added. Adding the place before turning would give (0, 15, 0).
    const SVec3 end = carried.GetEndPoint();
    EXPECT_NEAR(end.x, 5.0f, 1e-4f);
    EXPECT_NEAR(end.y, 10.0f, 1e-4f) << "the end offset turned a quarter";
}

TEST(FxLightning, PointCountsEndsAndSeededShape)
{
    struct SCase
    {
        float m_fLength;
        uint32_t m_uFlags;
        int32_t m_iPoints;
    };
    // The count follows the length but is held at 32, even at 1e30, a length far beyond what an
    // integer can hold. Flag bit 4 gives 4 points to a bolt of only 3 units. Each point becomes
    // two vertices.
    for (const SCase& c : {SCase{12, 0, 2}, SCase{300, 0, 32}, SCase{3, 1u << 4, 4}, SCase{1e30f, 0, 32}})
    {
        CFxLightningPrimitive bolt;
        Between(bolt, {0, 0, 0}, {c.m_fLength, 0, 0});
        bolt.SetPrimitiveFlags(c.m_uFlags);
        EXPECT_EQ(Draw(bolt, 0.5f).Only().size(), size_t(2 * c.m_iPoints)) << c.m_fLength;
    }
    CFxLightningPrimitive bolt;
    Between(bolt, {1, 2, 3}, {101, 2, 3});
    bolt.SetChaos(Curve(0, 0, 30), 777);
    // The seed is read before drawing because a drawing may move it on. This way used names the
    // seed that shaped the strip just recorded.
    uint32_t used = bolt.GetSeed();
    std::vector<SVertex> shape = Draw(bolt, 0.5f).Only();
    // Point i owns vertices 2i and 2i + 1 on either side of the bolt. Their middle cancels the
    // width and leaves the path itself.
    const auto mid = [](const std::vector<SVertex>& v, size_t i) { return Centre({v[2 * i], v[2 * i + 1]}); };
    EXPECT_NEAR(Distance(mid(shape, 0), {1, 2, 3}), 0.0f, 1e-5f) << "starts exactly at p1";
    EXPECT_NEAR(Distance(mid(shape, shape.size() / 2 - 1), {101, 2, 3}), 0.0f, 1e-4f) << "ends at p2";
    EXPECT_GT(Distance(mid(shape, 5), {1.0f + 100.0f * 5.0f / 10.0f, 2, 3}), 0.5f) << "jittered inside";
    bool changed = false;
    // The moment at which the seed changes is not fixed, so the test draws until it sees one
    // change and gives up after 200 drawings. Up to then each drawing must match the one before
    // it.
    for (int32_t frame = 0; frame < 200 && !changed; ++frame)
    {
        const uint32_t seed = bolt.GetSeed();
        const std::vector<SVertex> next = Draw(bolt, 0.5f).Only();
        const float moved = Distance(mid(next, 5), mid(shape, 5));
        if (seed == used)
            EXPECT_NEAR(moved, 0.0f, 1e-5f) << "one seed, one shape";
        else
        {
            EXPECT_GT(moved, 1e-3f) << "a new seed, a new shape";
            changed = true;
        }
        // Shape and seed move on together, so the next round compares two neighbouring drawings
        // and their own seeds.
        shape = next;
        used = seed;
    }
    EXPECT_TRUE(changed) << "the seed moves on now and then";
}

TEST(FxBezier, DrawnShareAndOneSegment)
{
    // Half of 24 segments leaves 12 pairs, which is 24 vertices. The sign of the share does not
    // alter how many are drawn.
    for (float share : {0.5f, -0.5f})
    {
        CFxBezierPrimitive curve;
        Between(curve, {0, 0, 0}, {100, 0, 0});
        curve.SetArc({}, {}, 24);
        curve.SetLength(Curve(0, 0, share));
        EXPECT_EQ(Draw(curve, 0.5f).Only().size(), 24u) << share;
    }
    CFxBezierPrimitive one;
    Between(one, {0, 0, 0}, {100, 0, 0});
    // A single segment gives a single pair. A position along the curve taken as index over pairs
    // less one would be 0 / 0 here, hence the check that the coordinates are finite.
    one.SetArc({}, {}, 1);
    one.SetLength(Curve(0, 0, 1));
    const std::vector<SVertex> v = Draw(one, 0.5f).Only();
    ASSERT_EQ(v.size(), 2u);
    for (const SVertex& x : v)
        EXPECT_TRUE(std::isfinite(x.p.x) && std::isfinite(x.p.y) && std::isfinite(x.u) && std::isfinite(x.v));
}

TEST(FxCylinder, HalfTubeRingCoordinatesCoincidentPointsAndZeroSpan)
{
    CFxCylinderPrimitive tube;
    Between(tube, {0, 0, 0}, {0, 0, 50}, 10.0f);
    tube.SetDirection({0, 1, 0});
    // The two curves are the start and end angles. From 0 to pi in 8 segments needs 9 columns,
    // each with one vertex on either ring.
    tube.SetArc(Curve(0, 0, 0), Curve(0, 0, kPi), 8);
    std::vector<SVertex> v = Draw(tube, 0.5f).Only();
    ASSERT_EQ(v.size(), 2u * 9u) << "segment count + 1 columns";
    for (const SVertex& x : v)
    {
        // The small allowance covers the column at pi, whose sine is not exactly zero in float.
        EXPECT_GE(x.p.y, -1e-3f) << "one half";
        EXPECT_NEAR(std::hypot(x.p.x, x.p.y), 10.0f, 1e-3f);
    }
    // Vertices 0 and 1 are the two rings of the first column, so they show the coordinate across
    // the tube.
    EXPECT_EQ(v[0].v, 1.0f) << "the start ring at 1";
    tube.SetUVAnimation(Curve(0, 0, 0), Curve(0, 0, -1));
    v = Draw(tube, 0.5f).Only();
    EXPECT_EQ(v[0].v, 0.0f) << "a negative scale puts 0 on the start ring";
    EXPECT_EQ(v[1].v, 1.0f);

    CFxCylinderPrimitive ring;
    // With both points in one place the tube has no axis of its own. It must still give 7 columns
    // of two vertices, 10 units from the shared centre.
    Between(ring, {3, 4, 5}, {3, 4, 5}, 10.0f);
    ring.SetDirection({0, 1, 0});
    ring.SetArc(Curve(0, 0, 0), Curve(0, 0, kTwoPi), 6);
    v = Draw(ring, 0.5f).Only();
    ASSERT_EQ(v.size(), 14u);
    for (const SVertex& x : v)
        EXPECT_NEAR(Distance(x.p, {3, 4, 5}), 10.0f, 1e-3f) << "both rings about p1";
    // The second curve is an end angle and not a width: 1 to 1 leaves no arc, so not even an empty
    // strip is begun.
    ring.SetArc(Curve(0, 0, 1), Curve(0, 0, 1), 6);
    EXPECT_TRUE(Draw(ring, 0.5f).m_strips.empty()) << "a zero span touches nothing";
}

namespace
{
// A trail of n recorded points one unit apart along x.
void Record(CFxTrailPrimitive& trail, int32_t n)
{
    // The count before the push serves as the x of the new point, and its distance from the last
    // point is 1, or 0 for the first. This holds only while the ring has room, since the count
    // stops growing at 24.
    for (int32_t i = 0; i < n; ++i)
        trail.PushTrailPoint({float(trail.GetCount()), 0, 0}, trail.GetCount() ? 1.0f : 0.0f);
}
} // namespace

TEST(FxTrails, StripSizesRecordingAndTheRing)
{
    // Each segment between two inner points is drawn with four samples, and three more pairs
    // complete the strip: 4 * (n - 3) + 3 = 4n - 9 pairs. For n = 3 that is 3 pairs or 6 vertices,
    // for 24 it is 87 pairs or 174, and two points give no strip.
    for (const auto& [points, vertices] : {std::pair{2, 0}, std::pair{3, 6}, std::pair{24, 174}})
    {
        CFxTrailPrimitive trail;
        Live(trail, 0.0f, 1.0f, 2.0f);
        trail.SetUVAnimation({}, Curve(0, 0, 1));
        Record(trail, points);
        const CRecorder r = Draw(trail, 0.0f);
        EXPECT_EQ(r.m_strips.empty() ? 0u : r.m_strips[0].size(), size_t(vertices)) << points;
    }
    // A point standing still records its first two points only.
    CFxTrailPrimitive still;
    Live(still, 0.0f, 10.0f, 2.0f);
    for (int32_t frame = 0; frame < 5; ++frame)
        still.Update(0.1f * float(frame), 0.1f);
    EXPECT_EQ(still.GetCount(), 2);
    // A minimum segment of 5 at 2 units a frame: a point every third frame.
    CFxTrailPrimitive paced;
    Live(paced, 0.0f, 10.0f, 2.0f);
    paced.SetLength(Curve(0, 0, 5));
    paced.SetMotion({0, 0, 0}, {20, 0, 0}, {0, 0, 0}, 0);
    std::vector<int32_t> counts;
    for (int32_t frame = 0; frame < 9; ++frame)
    {
        paced.Update(0.1f * float(frame), 0.1f);
        counts.push_back(paced.GetCount());
    }
    // Frames 0 and 1 record whatever the distance. After that 2, 4 and 6 units have gathered by
    // frames 2, 3 and 4, so the third point waits for frame 4, and in the same way the fourth for
    // frame 7.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 2, 2, 3, 3, 3, 4, 4}));
    // After 30 points the ring holds the last 24; the oldest has no segment.
    CFxTrailPrimitive ring;
    // The lengths pushed are made up, i for point i, so that each segment can be told apart.
    // Points 0 to 5 drop out, which leaves x = 6 as the oldest.
    for (int32_t i = 0; i < 30; ++i)
        ring.PushTrailPoint({float(i), 0, 0}, i ? float(i) : 0.0f);
    ASSERT_EQ(ring.GetCount(), 24);
    EXPECT_EQ(ring.GetPoint(0).x, 6.0f);
    // Point 6 was pushed with length 6, measured to a point that is now gone, so it reads 0. The
    // total has to lose the dropped lengths too: 7 + ... + 29 = 414.
    EXPECT_EQ(ring.GetSegmentLength(0), 0.0f);
    float sum = 0.0f;
    for (int32_t k = 1; k < 24; ++k)
        sum += ring.GetSegmentLength(k);
    EXPECT_FLOAT_EQ(ring.GetTotalLength(), sum);
    // A point that is not finite is not recorded.
    CFxTrailPrimitive broken;
    Live(broken, 0.0f, 10.0f, 2.0f);
    // The NaN start would spoil each length measured from it, so the recording has to refuse the
    // point and leave the trail empty.
    broken.SetMotion({NAN, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0);
    broken.Update(0.1f, 0.1f);
    EXPECT_EQ(broken.GetCount(), 0);
}

TEST(FxTrails, FadeEdgesAlongAndCoincidentPoints)
{
    // The half width of pair i (two vertices) across the strip.
    const auto width = [](const std::vector<SVertex>& v, size_t pair)
    { return Distance(v[2 * pair].p, v[2 * pair + 1].p); };
    CFxTrailPrimitive trail;
    Live(trail, 0.0f, 1.0f, 2.0f);
    trail.SetUVAnimation({}, Curve(0, 0, 1));
    Record(trail, 4);
    std::vector<SVertex> v = Draw(trail, 0.5f).Only();
    // Pairs: P0, four samples of segment 1, P2, P3. At t = 0.5 point k fades to k / n.
    EXPECT_NEAR(width(v, 0), 0.0f, 1e-5f);
    // Pair 1 is the first sample of the inner segment and so lies on P1: 2 * 1/4 = 0.5. Pairs 5
    // and 6 are P2 and P3, with widths of 1 and 1.5.
    EXPECT_NEAR(width(v, 1), 2.0f * 1.0f / 4.0f, 1e-5f);
    EXPECT_NEAR(width(v, 5), 2.0f * 2.0f / 4.0f, 1e-5f);
    EXPECT_NEAR(width(v, 6), 2.0f * 3.0f / 4.0f, 1e-5f);
    // At t = 0 the newer half has full width and the oldest point half.
    v = Draw(trail, 0.0f).Only();
    EXPECT_NEAR(width(v, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(width(v, 5), 2.0f, 1e-5f);
    EXPECT_NEAR(width(v, 6), 2.0f, 1e-5f);
    // The v coordinate tells the two edges of the strip apart, while u runs along it from the
    // oldest point to the newest.
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v.back().u, 1.0f);
    // A uv scale of −2 swaps the edges and runs along from 0 to −2.
    trail.SetUVAnimation({}, Curve(0, 0, -2));
    v = Draw(trail, 0.0f).Only();
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[1].v, 1.0f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v.back().u, -2.0f);
    // Points that all coincide give finite coordinates.
    CFxTrailPrimitive heap;
    Live(heap, 0.0f, 1.0f, 2.0f);
    heap.SetUVAnimation({}, Curve(0, 0, 1));
    // With a total length of 0, a share of the way along would be 0 / 0. The strip keeps its full
    // size of 11 pairs for 5 points, and only its coordinates need the special case.
    for (int32_t i = 0; i < 5; ++i)
        heap.PushTrailPoint({1, 1, 1}, 0.0f);
    const std::vector<SVertex> piled = Draw(heap, 0.2f).Only();
    EXPECT_EQ(piled.size(), 2u * (4u * 5u - 9u));
    for (const SVertex& x : piled)
        EXPECT_TRUE(std::isfinite(x.u) && std::isfinite(x.p.x)) << "along " << x.u;
}

TEST(FxText, SevenCharactersCentredGlyphsAndHighCodes)
{
    CFxTextPrimitive text;
    text.SetText("ABCDEFGH");
    EXPECT_STREQ(text.GetText(), "ABCDEFG");

    // Glyphs of font 0 as the test sets them: 'A' and code 200 advance 10, width 8.
    SFontGlyph* glyphs = const_cast<SFontGlyph*>(GetFontMgr().GetFont(0));
    const SFontGlyph saved[2] = {glyphs['A'], glyphs[200]};
    glyphs['A'] = {8, 20, 10, 0, 16, 0.25f, 0.5f, 0.375f, 0.625f};
    glyphs[200] = {8, 20, 10, 0, 16, 0.75f, 0.5f, 0.875f, 0.625f};
    Live(text, 0.0f, 1.0f, 2.0f);
    text.SetTextScale(Curve(0, 0, 3), Curve(0, 0, 1));
    text.SetMotion({50, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0);
    text.SetText("A");
    // One glyph takes six vertices of the single strip, with vertex 2 on its left edge and vertex
    // 4 on its right.
    std::vector<SVertex> v = Draw(text, 0.5f).Only();
    ASSERT_EQ(v.size(), 6u);
    // The pen starts at -W (the measured width) and the glyph stands at the pen after its
    // advance, halved: with W equal to the advance it is centred on p.
    const float w = GetFontMgr().MeasureText("A", 1.0f, 0);
    const float centre = 50.0f + (10.0f - w) * 3.0f * 2.0f * 0.5f;
    EXPECT_NEAR(v[2].p.x, centre - 8.0f / 2.0f * 3.0f * 2.0f, 1e-4f) << "-w/2 times qx and s";
    EXPECT_NEAR(v[4].p.x, centre + 8.0f / 2.0f * 3.0f * 2.0f, 1e-4f);
    // Where char is signed, this code is a negative number. The lookup has to treat it as unsigned
    // to reach entry 200, and u = 0.75 tells that glyph from the 0.25 of 'A'.
    const char high[2] = {char(200), 0};
    text.SetText(high);
    v = Draw(text, 0.5f).Only();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].u, 0.75f) << "code 200 draws glyph 200";
    glyphs['A'] = saved[0];
    glyphs[200] = saved[1];
}

TEST(FxScreenFlash, ExtentsAndScroll)
{
    float hw = 0.0f, hh = 0.0f;
    // Half of the 60 degree angle at 100 units gives 100 * tan(30) = 57.74, and the expected half
    // width is 1.08 times that. The half height is the half width divided by 4/3.
    CFxScreenFlashPrimitive::HalfExtents(60.0f, 4.0f / 3.0f, 1.0f, hw, hh);
    EXPECT_NEAR(hw, 62.35f, 0.01f);
    EXPECT_NEAR(hh, 46.77f, 0.01f);
    CFxScreenFlashPrimitive flash;
    Live(flash, 0.0f, 1.0f, 1.0f);
    flash.SetUVAnimation(Curve(0, 0, -0.25f), Curve(0, 0, 1));
    const std::vector<SVertex> v = Draw(flash, 0.5f).Only();
    ASSERT_EQ(v.size(), 4u);
    // The scroll wraps as it does for lines: -0.25 becomes 0.75, and the uv scale of 1 is added at
    // the other edge.
    EXPECT_NEAR(v[0].v, 0.75f, 1e-6f);
    EXPECT_NEAR(v[1].v, 1.75f, 1e-6f);
    EXPECT_NEAR(Centre(v).z, -100.0f, 1e-3f) << "100 units before the camera";
}

namespace
{
// The live primitive at the index as a cloud, and its component's cloud.
CFxParticleCloudPrimitive* CloudAt(CFxManager& fx, int32_t index)
{
    IFxPrimitive* p = fx.GetLive(index);
    // A static_cast checks nothing, so the type is tested first: 2 is a particle cloud and 4 is
    // weather. A missing primitive or one of another type gives null.
    return p && (p->GetType() == 2 || p->GetType() == 4) ? static_cast<CFxParticleCloudPrimitive*>(p)
                                                         : nullptr;
}
} // namespace

TEST_F(FxShapes, ParticleCloudsFromTheirElements)
{
    m_fx->UpdateEffects(1.0f, 0.1f);
    struct SCase
    {
        const char* m_pszElement;
        float m_fScale;
        int32_t m_iCount;
    };
    // A segment count of 0 falls back to 40 particles. In the second case flag bit 7 lets the size
    // scale act on the count: 10 * 0.05 = 0.5, which is raised to 1 so that the cloud is not
    // empty.
    for (const SCase& c :
         {SCase{R"(<ParticleCloud life="2 2" numsegments="0"/>)", 1.0f, 40},
          SCase{R"(<ParticleCloud life="2 2" numsegments="10" primitiveFlags2="128"/>)", 0.05f, 1}})
    {
        const std::string name = "count" + std::to_string(c.m_iCount);
        SFxPlayParams params =
            Params(Load(name.c_str(), std::string("<Effect>") + c.m_pszElement + "</Effect>"));
        params.m_fSizeScale = c.m_fScale;
        const int32_t at = m_fx->CountLive();
        m_fx->PlayEffect(params);
        CFxParticleCloudPrimitive* cloud = CloudAt(*m_fx, at);
        ASSERT_NE(cloud, nullptr) << c.m_pszElement;
        ASSERT_NE(cloud->GetModel(), nullptr);
        EXPECT_EQ(cloud->GetCloud()->GetCloud().GetCount(), c.m_iCount) << c.m_pszElement;
    }
    // Clearing the effects between the parts lets each of them find its own cloud at index 0.
    m_fx->StopAllEffects(-1);

    // A persistent start gives the emitter a life of 1000000 s.
    uint32_t handle = 0;
    m_fx->UpdateEffect(
        Params(Load("held", R"(<Effect><ParticleCloud life="2 2" pLife="1" primitiveFlags="2"/></Effect>)")),
        &handle);
    ASSERT_EQ(m_fx->CountLive(), 1);
    const CParticleCloud& held = CloudAt(*m_fx, 0)->GetCloud()->GetCloud();
    EXPECT_NEAR(held.GetDuration() / held.GetRate(), 1000000.0f, 1.0f);
    m_fx->StopAllEffects(-1);

    // Outward motion (bit 6) without a sphere or ring: no particle moves by its keys.
    m_fx->PlayEffect(Params(Load(
        "still", R"(<Effect><ParticleCloud life="2 2" spawnFlags="64" velocity="5 5 5 9 9 9"/></Effect>)")));
    const CParticleCloud& still = CloudAt(*m_fx, 0)->GetCloud()->GetCloud();
    // The velocity keys in the element are far from zero, so a squared speed of exactly 0 shows
    // that they were not used.
    for (int32_t i = 0; i < still.GetCount(); ++i)
    {
        const float* f = still.GetSystem().m_array.getParticle(i)->f;
        EXPECT_EQ(f[3] * f[3] + f[4] * f[4] + f[5] * f[5], 0.0f);
    }
    m_fx->StopAllEffects(-1);

    // Zero emitter keys: the particles move by "velocity", the emitter stays where it is.
    SFxPlayParams at = Params(Load(
        "drift", R"(<Effect><ParticleCloud life="5 5" velocity="0 0 10 0 0 10" spawnFlags="2"/></Effect>)"));
    at.m_vPosition = {10, 20, 30};
    m_fx->PlayEffect(at);
    CFxParticleCloudPrimitive* drift = CloudAt(*m_fx, 0);
    ASSERT_NE(drift, nullptr);
    // The updates stay well inside the 5 s life. Emitter and cloud matrix have to remain at the
    // played position for all of them, while the z velocity in f[5] belongs to the particles.
    for (float t = 1.1f; t < 2.0f; t += 0.1f)
        m_fx->UpdateEffects(t, 0.1f);
    SVec3 emitter;
    drift->GetPosition(emitter);
    EXPECT_NEAR(Distance(emitter, {10, 20, 30}), 0.0f, 1e-4f);
    const Gap::Math::igVec3f placed = drift->GetCloud()->GetCloud().GetMatrix().getTranslation();
    EXPECT_NEAR(Distance({placed.x, placed.y, placed.z}, {10, 20, 30}), 0.0f, 1e-4f);
    EXPECT_GT(drift->GetCloud()->GetCloud().GetSystem().m_array.getParticle(0)->f[5], 0.0f)
        << "the particles rise";
    m_fx->StopAllEffects(-1);
}

TEST_F(FxShapes, CloudsTurnAndWeatherFollowsTheCameraButItsCloudStays)
{
    m_fx->UpdateEffects(1.0f, 0.1f);
    // primitiveFlags bit 19 turns a cloud at every update; weather never turns.
    for (const char* element : {R"(<ParticleCloud life="5 5" primitiveFlags="524288"
                                   transformRotation="0 0 0.5 0 0 0.5"/>)",
                                R"(<WeatherEffect life="5 5" primitiveFlags="524288"
                                   transformRotation="0 0 0.5 0 0 0.5"/>)"})
    {
        // The letter after the opening bracket, P or W, gives the two effects different names, so
        // the second does not meet the first under one name.
        const std::string name = std::string("turn") + element[1];
        m_fx->PlayEffect(Params(Load(name.c_str(), std::string("<Effect>") + element + "</Effect>")));
        CFxParticleCloudPrimitive* cloud = CloudAt(*m_fx, 0);
        ASSERT_NE(cloud, nullptr);
        const bool weather = cloud->GetType() == 4;
        float yaw[3];
        for (float& y : yaw)
        {
            // The same time is passed in each round, so the turn of 0.5 radians belongs to the
            // update itself and not to the clock or the step.
            m_fx->UpdateEffects(1.1f, 0.1f);
            const Gap::Math::igMatrix44f& m = cloud->GetCloud()->GetCloud().GetMatrix();
            y = std::atan2(m.m[0][1], m.m[0][0]);
        }
        if (weather)
            EXPECT_EQ(yaw[2], yaw[0]) << "weather never turns";
        else
        {
            // A few turns of 0.5 stay below pi, where atan2 would jump to negative angles. Many
            // more rounds would break this plain difference.
            EXPECT_NEAR(yaw[1] - yaw[0], 0.5f, 1e-4f);
            EXPECT_NEAR(yaw[2] - yaw[1], 0.5f, 1e-4f);
        }
        m_fx->StopAllEffects(-1);
    }

    // A weather cloud starts at the camera's focus, without a ring even with spawnFlags
    // bit 5: its particles start in the origin box. Its primitive then follows the camera
    // while its cloud stays.
    SVec3 focus;
    // Read before playing, because the later camera positions are handed straight to the manager
    // and the cloud is compared with the place it started from.
    GetCamera().GetFocus(focus);
    m_fx->PlayEffect(Params(Load("rain", R"(<Effect><WeatherEffect life="5 5" spawnFlags="33" radius="50 50"
                                          origin="-1 -1 -1 1 1 1"/></Effect>)")));
    CFxParticleCloudPrimitive* rain = CloudAt(*m_fx, 0);
    ASSERT_NE(rain, nullptr);
    const CParticleCloud& drops = rain->GetCloud()->GetCloud();
    for (int32_t i = 0; i < drops.GetCount(); ++i)
    {
        const float* f = drops.GetSystem().m_array.getParticle(i)->f;
        // Inside the box |x| and |y| are at most 1 each, so their sum is at most 2. On a ring of
        // radius 50 the sum would be at least 50.
        EXPECT_LE(std::fabs(f[0]) + std::fabs(f[1]), 2.0f + 1e-4f) << "no ring of 50";
    }
    // The manager keeps the eye after its frame's update: the next frame places the anchor.
    m_fx->Update(1.2f, 0.1f, {400, 500, 60}, {1, 0, 0}, 0);
    m_fx->Update(1.3f, 0.1f, {400, 500, 60}, {1, 0, 0}, 0);
    SVec3 at;
    rain->GetPosition(at);
    EXPECT_NEAR(Distance(at, {400, 500, 60}), 0.0f, 1e-4f);
    const Gap::Math::igVec3f stays = drops.GetMatrix().getTranslation();
    EXPECT_NEAR(Distance({stays.x, stays.y, stays.z}, focus), 0.0f, 1e-4f);
}

TEST_F(FxShapes, ACloudCarriedByItsEmitterStartsAtTheOriginAndEndsWithItsClock)
{
    m_fx->UpdateEffects(1.0f, 0.1f);
    SFxPlayParams params = Params(
        Load("carried",
             R"(<Effect><ParticleCloud life="0.5 0.5" spawnFlags="134217728" numsegments="5"/></Effect>)"));
    // A position away from the origin is needed for the check to mean anything: a cloud placed in
    // the world would start here and not at zero.
    params.m_vPosition = {100, 200, 300};
    m_fx->PlayEffect(params);
    CFxParticleCloudPrimitive* cloud = CloudAt(*m_fx, 0);
    ASSERT_NE(cloud, nullptr);
    const Gap::Math::igVec3f start = cloud->GetCloud()->GetCloud().GetMatrix().getTranslation();
    EXPECT_EQ(Distance({start.x, start.y, start.z}, {0, 0, 0}), 0.0f) << "in its holder's space";
    int32_t frames = 0;
    // The limit of 20 frames turns a cloud that does not end into a failed check instead of an
    // endless loop.
    for (float t = 1.1f; m_fx->CountLive() > 0 && frames < 20; t += 0.1f, ++frames)
        m_fx->UpdateEffects(t, 0.1f);
    EXPECT_EQ(m_fx->CountLive(), 0) << "the clock ends the cloud";
    // The 0.5 s life should last about five steps of 0.1 s. One fewer is accepted because t
    // gathers rounding as it is added up.
    EXPECT_GE(frames, 4);
}
