// Particle clouds: the count, the timing's scales and births, the end of a cloud, the
// particles beyond the count, and the engine array's evaluation of the polynomials set.
#include <gtest/gtest.h>

#include <memory>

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
        cloud.SetTiming(2.0f, 0.5f, 0.0f, false);
        EXPECT_FLOAT_EQ(cloud.GetRate(), 2.0f);
        EXPECT_FLOAT_EQ(cloud.GetVelocityScale(), 0.5f);
        EXPECT_FLOAT_EQ(cloud.GetAccelerationScale(), 0.25f);
        EXPECT_FLOAT_EQ(cloud.GetDuration(), 4.0f);
        const Gap::Gfx::igParticle* area = GetParticleSystemPool().GetBuildArea();
        for (int32_t i = 0; i < 10; ++i)
        {
            EXPECT_FLOAT_EQ(area[i].f[35], 0.0f);
            EXPECT_FLOAT_EQ(area[i].f[34], 1.0f);
        }
    }
    {
        // Life clamps to the total and the spread to what is left (0).
        CParticleCloud cloud;
        cloud.SetParticleCount(10, false, 0.0f);
        cloud.SetTiming(1.0f, 2.0f, 5.0f, false);
        EXPECT_FLOAT_EQ(cloud.GetRate(), 1.0f);
        EXPECT_FLOAT_EQ(cloud.GetDuration(), 1.0f);
        EXPECT_FLOAT_EQ(GetParticleSystemPool().GetBuildArea()[5].f[35], 0.0f);
    }
    {
        CParticleCloud cloud;
        cloud.SetParticleCount(10, false, 0.0f);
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
    cloud.Start(10.0f, igVec3f{1.0f, 2.0f, 3.0f}, 0, igVec3f{0.0f, 0.0f, 0.0f}, false, false, false);
    EXPECT_FLOAT_EQ(cloud.GetMatrix().getTranslation().y, 2.0f);
    EXPECT_TRUE(cloud.Update(10.0f + cloud.GetDuration() / cloud.GetRate()));
    EXPECT_FLOAT_EQ(cloud.GetSystem().m_attr._time, cloud.GetDuration());
    EXPECT_FALSE(cloud.Update(10.0f + cloud.GetDuration() / cloud.GetRate() + 0.01f));
    EXPECT_FLOAT_EQ(cloud.GetSystem().m_attr._time, 0.0f);
    EXPECT_FLOAT_EQ(cloud.GetElapsed(11.0f), 2.0f);
}

TEST(ParticleCloud, ParticlesBeyondTheCountDrawNothingAndTheArrayEvaluatesThePolynomials)
{
    CParticleCloud cloud;
    cloud.SetParticleCount(5, false, 0.0f);
    const SParticleRange white{{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const SParticleRange fade{{1.0f, -0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    cloud.SetColors(white, white, white, fade);
    cloud.SetSizes(SParticleRange{{4.0f, 1.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, 2.0f);
    igMatrix44f identity;
    identity.makeIdentity();
    cloud.AddBoxPositions(SParticleBox{{-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, 5.0f}}, identity);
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
        EXPECT_FALSE(array.evaluate(i, 1.0f).m_bAlive) << "its lifetime is over";
    }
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
    const int32_t free = pool.GetFreeCount();
    const SParticleSystem* first;
    {
        CParticleCloud cloud;
        first = &cloud.GetSystem();
        EXPECT_EQ(pool.GetFreeCount(), free - 1);
    }
    EXPECT_EQ(pool.GetFreeCount(), free);
    CParticleCloud again;
    EXPECT_EQ(&again.GetSystem(), first);
}
