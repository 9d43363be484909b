// Particle clouds: the count, the timing's scales and births, the end of a cloud, the
// particles beyond the count, the engine array's evaluation of the polynomials set, and
// the sprites that draw the live particles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gap/Geometry.h"
#include "gap/Window.h"
#include "render/ParticleCloud.h"

using Gap::Math::igMatrix44f;
using Gap::Math::igVec3f;

TEST(ParticleCloud, CountsAsATable)
{
    struct SCase
    {
        int32_t count;
        bool scaled;
        float scale;
        int32_t built;
    };
    // A count of 0 falls back to 40; 60 scaled by 0.5 gives 30; 500 is cut to the capacity of 100;
    // 3 scaled by 0.1 gives 0.3 and is raised to 1.
    const SCase cases[] = {
        {0, false, 0.0f, 40}, {60, true, 0.5f, 30}, {500, false, 0.0f, 100}, {3, true, 0.1f, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        CParticleCloud cloud;
        EXPECT_EQ(cloud.GetCapacity(), 100);
        cloud.SetParticleCount(c.count, c.scaled, c.scale);
        EXPECT_EQ(cloud.GetCount(), c.built);
    }
}

TEST(ParticleCloud, TimingScalesClampsAndBirths)
{
    {
        CParticleCloud cloud;
        cloud.SetParticleCount(10, false, 0.0f);
        // A total of 2 with a life of 0.5. Time is counted in lives, so the rate is 1 / 0.5 = 2
        // and the duration 2 / 0.5 = 4. Velocities scale with the life, 0.5, and accelerations
        // with its square, 0.25.
        cloud.SetTiming(2.0f, 0.5f, 0.0f, false);
        EXPECT_FLOAT_EQ(cloud.GetRate(), 2.0f);
        EXPECT_FLOAT_EQ(cloud.GetVelocityScale(), 0.5f);
        EXPECT_FLOAT_EQ(cloud.GetAccelerationScale(), 0.25f);
        EXPECT_FLOAT_EQ(cloud.GetDuration(), 4.0f);
        const Gap::Gfx::igParticle* area = GetParticleSystemPool().GetBuildArea();
        for (int32_t i = 0; i < 10; ++i)
        {
            // With no spread the particles share birth 0, and in the cloud's own time each lives
            // for 1.
            EXPECT_FLOAT_EQ(area[i].f[35], 0.0f);
            EXPECT_FLOAT_EQ(area[i].f[34], 1.0f);
        }
    }
    {
        // Life clamps to the total and the spread to what is left (0).
        CParticleCloud cloud;
        cloud.SetParticleCount(10, false, 0.0f);
        // The life of 2 is cut to the total of 1, which leaves 1 - 1 = 0 for the spread, so the 5
        // asked for becomes 0 and particle 5 has birth 0.
        cloud.SetTiming(1.0f, 2.0f, 5.0f, false);
        EXPECT_FLOAT_EQ(cloud.GetRate(), 1.0f);
        EXPECT_FLOAT_EQ(cloud.GetDuration(), 1.0f);
        EXPECT_FLOAT_EQ(GetParticleSystemPool().GetBuildArea()[5].f[35], 0.0f);
    }
    {
        CParticleCloud cloud;
        cloud.SetParticleCount(10, false, 0.0f);
        // A spread of 1 over 10 particles steps the birth value by 0.1, downwards: particle 3 has
        // -0.3 and particle 9 has -0.9. A negative value delays the particle.
        cloud.SetTiming(3.0f, 1.0f, 1.0f, false);
        const Gap::Gfx::igParticle* area = GetParticleSystemPool().GetBuildArea();
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_NEAR(area[i].f[35], -0.1f * float(i), 1e-6f) << i;
        EXPECT_GT(area[10].f[35], 0.0f) << "beyond the count: born after the cloud's end";
    }
}

TEST(ParticleCloud, UpdateEndsAfterTheDuration)
{
    CParticleCloud cloud;
    cloud.SetParticleCount(20, false, 0.0f);
    cloud.SetTiming(2.0f, 0.5f, 0.0f, false);
    // The start time of 10 is the origin for the times below, and the position goes into the
    // translation of the cloud's matrix.
    cloud.Start(10.0f, igVec3f{1.0f, 2.0f, 3.0f}, 0, igVec3f{0.0f, 0.0f, 0.0f}, false, false, false);
    EXPECT_FLOAT_EQ(cloud.GetMatrix().getTranslation().y, 2.0f);
    // A duration of 4 at rate 2 takes 2 seconds. At exactly 12 the cloud still runs, with its time
    // at the full duration; 0.01 later Update answers false and puts the time back to 0.
    EXPECT_TRUE(cloud.Update(10.0f + cloud.GetDuration() / cloud.GetRate()));
    EXPECT_FLOAT_EQ(cloud.GetSystem().m_attr._time, cloud.GetDuration());
    EXPECT_FALSE(cloud.Update(10.0f + cloud.GetDuration() / cloud.GetRate() + 0.01f));
    EXPECT_FLOAT_EQ(cloud.GetSystem().m_attr._time, 0.0f);
    // One second after the start, times the rate of 2. The answer does not depend on the cloud
    // having ended.
    EXPECT_FLOAT_EQ(cloud.GetElapsed(11.0f), 2.0f);
}

TEST(ParticleCloud, ParticlesBeyondTheCountDrawNothingAndTheArrayEvaluatesThePolynomials)
{
    CParticleCloud cloud;
    cloud.SetParticleCount(5, false, 0.0f);
    const SParticleRange white{{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // The first three numbers are the constant, linear and quadratic coefficients: this channel is
    // 1 - 0.5t, or 0.75 at t = 0.5.
    const SParticleRange fade{{1.0f, -0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    cloud.SetColors(white, white, white, fade);
    // The second argument scales the coefficients: 4, 1 and 0.5 become 8, 2 and 1, so the width at
    // t = 0.5 is 8 + 1 + 0.25 = 9.25.
    cloud.SetSizes(SParticleRange{{4.0f, 1.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, 2.0f);
    igMatrix44f identity;
    identity.makeIdentity();
    cloud.AddBoxPositions(SParticleBox{{-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, 5.0f}}, identity);
    // The lowest and highest corner of each box are equal, which pins the velocity to 10 and the
    // acceleration to -2 along z. The start positions still vary, so the checks work from each
    // particle's stored start.
    cloud.AddBoxMotion(SParticleBox{{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}},
                       SParticleBox{{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -2.0f}}, identity, identity);
    cloud.SetTiming(1.0f, 1.0f, 0.0f, false);
    cloud.Start(0.0f, igVec3f{0.0f, 0.0f, 0.0f}, 0, igVec3f{0.0f, 0.0f, 0.0f}, false, false, false);

    const Gap::Gfx::igParticleArray2& array = cloud.GetSystem().m_array;
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const float* f = array.getParticle(i)->f;
        EXPECT_GE(f[0], -10.0f);
        EXPECT_LE(f[0], 10.0f);
        const float t = 0.5f;
        const Gap::Gfx::igParticleState s = array.evaluate(i, t);
        EXPECT_TRUE(s.m_bAlive);
        // Velocity 10 and acceleration -2 scaled by the life (1) as the timing set them.
        EXPECT_NEAR(s.m_position.z, f[2] + 10.0f * t - 2.0f * t * t, 1e-4f);
        EXPECT_NEAR(s.m_color[3], 1.0f - 0.5f * t, 1e-5f) << "the fourth channel fades";
        EXPECT_NEAR(s.m_width, 8.0f + 2.0f * t + 1.0f * t * t, 1e-4f);
        // The lifetime excludes its end: born at 0 with a life of 1, the particle is already gone
        // at exactly 1.
        EXPECT_FALSE(array.evaluate(i, 1.0f).m_bAlive) << "its lifetime is over";
    }
    // The slots from the count up to the capacity exist in the array too, so they must come out
    // dead, transparent and without width.
    for (int32_t i = 5; i < 100; ++i)
    {
        const Gap::Gfx::igParticleState s = array.evaluate(i, 0.5f);
        EXPECT_EQ(s.m_color[3], 0.0f);
        EXPECT_EQ(s.m_width, 0.0f);
        EXPECT_FALSE(s.m_bAlive) << "born after the cloud's end";
    }
}

TEST(ParticleCloud, SystemsAreRecycledLastGivenBackFirst)
{
    CParticleSystemPool& pool = GetParticleSystemPool();
    // Compared with the count at the start, not with a fixed number, so systems held elsewhere
    // don't disturb the test.
    const int32_t free = pool.GetFreeCount();
    const SParticleSystem* first;
    {
        CParticleCloud cloud;
        // The pool keeps its systems after a cloud is gone, so this address can still be compared
        // once the block has ended.
        first = &cloud.GetSystem();
        EXPECT_EQ(pool.GetFreeCount(), free - 1);
    }
    EXPECT_EQ(pool.GetFreeCount(), free);
    CParticleCloud again;
    EXPECT_EQ(&again.GetSystem(), first);
}

// The scene's shut-down takes every system back in its first state.
TEST(ParticleCloud, TheResetFreesEverySystemInItsFirstState)
{
    CParticleSystemPool& pool = GetParticleSystemPool();
    // Taken directly and not given back before the reset, to show that Reset also recovers systems
    // that are out.
    SParticleSystem* taken = pool.Take();
    ASSERT_NE(taken, nullptr);
    taken->m_matrix.m[3][0] = 50.0f;
    taken->m_boxMin = {-1.0f, -1.0f, -1.0f};
    pool.Reset();
    EXPECT_EQ(pool.GetFreeCount(), CParticleSystemPool::kSystems);
    EXPECT_EQ(taken->m_matrix.m[3][0], 0.0f);
    EXPECT_EQ(taken->m_boxMin.x, -200.0f);
    EXPECT_EQ(taken->m_attr.m_pArray, &taken->m_array) << "the attribute reads its own array again";
    // The reset already counted this system as free. Giving it back again must not enter it twice,
    // or two later takers could receive the same one.
    pool.Give(taken);
    EXPECT_EQ(pool.GetFreeCount(), CParticleSystemPool::kSystems) << "a system given back twice counts once";
}

namespace
{
// A null context that keeps the corners of the particle draws it records.
struct SCorner
{
    // The order and sizes must match the vertices the sprites hand over, as they are read through
    // a cast from a bare pointer: three floats, a 32-bit colour and two floats, 24 bytes in all.
    float position[3];
    uint32_t colour;
    float uv[2];
};
class CCornerContext final : public Gap::Display::igVisualContext
{
  public:
    bool drawUserPrimitive(int32_t primitive, const void* vertices, int32_t first, int32_t count,
                           int32_t layout) override
    {
        const auto* corners = static_cast<const SCorner*>(vertices);
        // The corners are copied during the call, so the test does not depend on the caller's
        // buffer afterwards. Each draw replaces the corners of the one before.
        m_corners.assign(corners + first, corners + first + count);
        // The base class still gets the call, because the test reads the draw record it makes.
        return igVisualContext::drawUserPrimitive(primitive, vertices, first, count, layout);
    }
    std::vector<SCorner> m_corners;
};

void SetParticle(Gap::Gfx::igParticleArray2& array, int32_t index, const igVec3f& at, float width, float height,
                 float birth)
{
    // The remaining coefficients stay zero, so the particle neither moves nor changes size or
    // colour, and the expected corners don't depend on its age.
    Gap::Gfx::igParticle p = {};
    p.f[0] = at.x, p.f[1] = at.y, p.f[2] = at.z;
    p.f[17] = 1.0f, p.f[20] = 1.0f; // red, opaque
    p.f[25] = width, p.f[26] = height;
    p.f[34] = 1.0f;
    p.f[35] = birth;
    array.setParticle(index, p);
}
} // namespace

// The live particles of an array draw as one strip of camera-facing squares, placed by the
// transforms above their geometry: an unborn particle and one of no size draw nothing, and
// the draw's record keeps the particle count.
TEST(ParticleCloud, TheSpritesOfTheLiveParticlesFaceTheCameraWhereTheirTransformPutsThem)
{
    using namespace Gap;
    Gfx::igParticleArray2 array;
    array.configure({}, 4, 0.0f, 0.0f);
    SetParticle(array, 0, {10.0f, 0.0f, 0.0f}, 2.0f, 2.0f, 0.0f);
    SetParticle(array, 1, {50.0f, 0.0f, 0.0f}, 2.0f, 2.0f, -5.0f); // not born by 0.5
    SetParticle(array, 2, {60.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f);  // no size
    SetParticle(array, 3, {0.0f, 0.0f, 0.0f}, 4.0f, 2.0f, 0.0f);
    Gfx::igParticleAttr2 attr;
    // Halfway through the lives of particles 0 and 3, which are the two that count as live.
    attr._time = 0.5f;
    igSmartPointer<Sg::igTransform> place = Sg::igTransform::instantiateFromPool(nullptr);
    igMatrix44f lift;
    lift.makeTranslation({0.0f, 0.0f, 5.0f});
    place->setMatrix(lift);
    igSmartPointer<Sg::igGeometry> geometry = Sg::igGeometry::instantiateFromPool(nullptr);
    place->appendChild(geometry.get());
    igSmartPointer<Gfx::igParticleSpritesAttr> sprites = Gfx::igParticleSpritesAttr::instantiateFromPool(nullptr);
    // The sprites get the addresses of the array and the attribute, so these must outlive the
    // draws. A later change of the time is seen without setting the source again.
    sprites->setSource(&array, &attr, geometry.get());
    sprites->setCount(4);
    EXPECT_EQ(sprites->countLive(), 2);

    struct SView
    {
        float view[16];
        igVec3f right, up;
    };
    // The right and up directions are spread over the view matrix: elements 0, 4 and 8 hold right,
    // and 1, 5 and 9 hold up. In the second view those are (0, 1, 0) and (0, 0, 1).
    const SView views[] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        // A camera whose right is the world's y and whose up is the world's z.
        {{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const SView& v : views)
    {
        SCOPED_TRACE(v.right.y);
        CCornerContext context;
        context.setViewMatrix(v.view);
        sprites->draw(&context);
        ASSERT_EQ(context.m_corners.size(), 10u) << "two squares joined by two repeated corners";
        const Display::igDrawRecord* draw = context.getFrameDraw(0);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->m_particles, 2);
        EXPECT_EQ(draw->m_count, 10);
        // Particles 0 and 3 of the array, each raised by the 5 of the transform above the
        // geometry; the two in between leave no gap in the strip.
        const igVec3f centres[2] = {{10.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 5.0f}};
        // Half of each particle's width and height: 2 by 2 gives 1 and 1, 4 by 2 gives 2 and 1.
        const float halves[2][2] = {{1.0f, 1.0f}, {2.0f, 1.0f}};
        // The corner order of a strip: left top, left bottom, right top, right bottom.
        const float signs[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t c = 0; c < 4; ++c)
            {
                // The second square starts at 6, not 4, because corners 4 and 5 are the join.
                const SCorner& corner = context.m_corners[size_t(s * 6 + c)];
                // For the third corner of the second square a = 2 and b = 1: the first view puts
                // it at (2, 1, 5), the second at (0, 2, 6).
                const float a = signs[c][0] * halves[s][0], b = signs[c][1] * halves[s][1];
                EXPECT_FLOAT_EQ(corner.position[0], centres[s].x + v.right.x * a + v.up.x * b);
                EXPECT_FLOAT_EQ(corner.position[1], centres[s].y + v.right.y * a + v.up.y * b);
                EXPECT_FLOAT_EQ(corner.position[2], centres[s].z + v.right.z * a + v.up.z * b);
                // Alpha is in the top byte and red in the next, so opaque red is FF FF 00 00.
                EXPECT_EQ(corner.colour, 0xFFFF0000u);
            }
        // The join: the first square's last corner and the second's first, each once more.
        EXPECT_EQ(std::memcmp(&context.m_corners[3], &context.m_corners[4], sizeof(SCorner)), 0);
        EXPECT_EQ(std::memcmp(&context.m_corners[5], &context.m_corners[6], sizeof(SCorner)), 0);
    }
    // No live particle: no draw.
    attr._time = 20.0f;
    // A new context, so that the draw count starts from zero and the earlier draws don't hide a
    // wrong one.
    CCornerContext context;
    sprites->draw(&context);
    EXPECT_EQ(context.getFrameDrawCount(), 0);
    place->removeChild(geometry.get());
}
