// The hero trails: sampling new walkable places only, the backward walk's bounds, and the
// invalidation of samples that stopped being walkable or reachable.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"

namespace
{
class HeroTrailTest : public AiFixture
{
  protected:
    void SetUp() override
    {
        AiFixture::SetUp();
        LoadGrid("grid");
        Record("trail_hero");
        Define("hero", "trail_hero", "hero");
        m_pHero = Spawn("hero", "hero_1", At(1, 1));
        ASSERT_NE(m_pHero, nullptr);
        ResetTrail(m_trail);
    }
    // Moves the hero and samples at the next half second.
    void SampleAt(SVec3 position)
    {
        m_pHero->TeleportTo(position, {0, 0, 0});
        m_game.m_fTime += 0.6f;
        SampleTrail(m_trail, m_pHero);
    }
    CActor* m_pHero = nullptr;
    SHeroTrail m_trail;
};
} // namespace

TEST_F(HeroTrailTest, StandingStillAddsNoSample)
{
    SampleAt(At(1, 1));
    SampleAt(At(1, 1));
    SampleAt(At(1, 1));
    EXPECT_EQ(m_trail.CountValid(), 1);
    EXPECT_EQ(m_trail.m_iWrite, 1);
    // Within the half second nothing is sampled.
    m_pHero->TeleportTo(At(2, 2), {0, 0, 0});
    SampleTrail(m_trail, m_pHero);
    EXPECT_EQ(m_trail.CountValid(), 1);
    SampleAt(At(2, 2));
    EXPECT_EQ(m_trail.CountValid(), 2);
}

TEST_F(HeroTrailTest, WalkAndRingBounds)
{
    // Before the first wrap the walk stops at sample 0.
    EXPECT_EQ(m_trail.PreviousIndex(0), -1);
    EXPECT_EQ(m_trail.PreviousIndex(5), 4);
    for (int32_t i = 0; i < 31; ++i)
        SampleAt(At(i % 2 ? 2 : 3, 1 + (i / 2) % 6));
    EXPECT_TRUE(m_trail.m_uWrapped);
    EXPECT_EQ(m_trail.m_iWrite, 1);
    EXPECT_EQ(m_trail.PreviousIndex(0), SHeroTrail::kSamples - 1);
    // The sample after the last one is the first: clearing it wraps, never past the ring.
    m_trail.InvalidateNext(SHeroTrail::kSamples - 1);
    EXPECT_FALSE(m_trail.m_aSamples[0].m_uValid);
    EXPECT_EQ(m_trail.CountValid(), SHeroTrail::kSamples - 1);
}

TEST_F(HeroTrailTest, FindSkipsAndInvalidatesUnwalkableSamples)
{
    SampleAt(At(2, 2));
    SampleAt(At(3, 3));
    // A sample off the grid: written by hand, as if the ground changed under it.
    m_trail.m_aSamples[m_trail.m_iWrite] = {{-500.0f, -500.0f, 0.0f}, 1};
    ++m_trail.m_iWrite;
    m_pHero->TeleportTo(At(6, 6), {0, 0, 0});

    SVec3 found;
    STrailQuery query;
    ASSERT_TRUE(FindTrailPoint(m_trail, found, m_pHero, At(0, 0), query));
    EXPECT_FALSE(m_trail.m_aSamples[2].m_uValid);
    EXPECT_NEAR(found.x, At(3, 3).x, 0.01f);
    EXPECT_NEAR(found.y, At(3, 3).y, 0.01f);
    // The hero stays where it is unless asked to move there.
    EXPECT_EQ(m_pHero->GetOrigin().x, At(6, 6).x);
    query.m_bMoveThere = true;
    m_pHero->SetVelocity({300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(FindTrailPoint(m_trail, found, m_pHero, At(0, 0), query));
    EXPECT_NEAR(m_pHero->GetOrigin().z, found.z + 24.0f, 0.01f);
    EXPECT_EQ(m_pHero->GetVelocity().x, 0.0f) << "placed at rest";

    // Nothing is nearer the point than a hero standing on it.
    m_pHero->TeleportTo(At(0, 0), {0, 0, 0});
    EXPECT_FALSE(FindTrailPoint(m_trail, found, m_pHero, At(0, 0), STrailQuery{}));
    // An empty trail finds nothing.
    ResetTrail(m_trail);
    EXPECT_FALSE(FindTrailPoint(m_trail, found, m_pHero, At(7, 7), STrailQuery{}));
}
