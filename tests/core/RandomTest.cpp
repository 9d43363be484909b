// Both random streams against a 64-bit reference of x * 16807 mod (2^31 - 1), the
// synchronised stream's start and draw counter, and the integer range.
#include "core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace
{
uint64_t Reference(uint64_t x)
{
    return x * 16807u % 2147483647u;
}

// Puts both streams back to a known state after each test.
class RandomTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        SeedRandom(8675309, true);
        SeedRandom(8675309, false);
    }
};

TEST_F(RandomTest, SynchronisedStreamStartsAt8675309)
{
    // Runs before any other test of this program touches the synchronised stream.
    EXPECT_EQ(GetRandomSeed(true), 8675309u);
    EXPECT_EQ(GetSyncedRandomDraws(), 0u);
}

TEST_F(RandomTest, BothStreamsFollowTheReference)
{
    for (bool synced : {true, false})
    {
        for (uint32_t seed : {1u, 8675309u, 9834734u, 2147483646u, 123456789u})
        {
            SeedRandom(seed, synced);
            uint64_t x = seed;
            for (int i = 0; i < 20000; ++i)
            {
                x = Reference(x);
                const float f = RandomFloat(synced);
                ASSERT_EQ(GetRandomSeed(synced), x) << "seed " << seed << " draw " << i;
                ASSERT_GE(f, 0.0f);
                ASSERT_LT(f, 1.0f); // also for states whose float rounds up to 2^31
                if (x < (1u << 24))
                {
                    ASSERT_EQ(f, static_cast<float>(x) * 0x1p-31f);
                }
            }
        }
    }
}

TEST_F(RandomTest, SeedOneAndDrawCounter)
{
    SeedRandom(1, true);
    EXPECT_EQ(GetSyncedRandomDraws(), 0u);
    EXPECT_EQ(RandomFloat(true), 16807.0f * 0x1p-31f);
    EXPECT_EQ(GetSyncedRandomDraws(), 1u);
    RandomSigned(true);
    RandomFloatRange(1.0f, 2.0f, true);
    EXPECT_EQ(RandomInt(2, 2, true), 2);
    EXPECT_EQ(GetSyncedRandomDraws(), 4u);
    RandomFloat(false); // the local stream does not count
    EXPECT_EQ(GetSyncedRandomDraws(), 4u);
    SeedRandom(5, true);
    EXPECT_EQ(GetSyncedRandomDraws(), 0u);
}

TEST_F(RandomTest, LocalStreamReseedsFromZero)
{
    SeedRandom(0, false);
    EXPECT_EQ(GetRandomSeed(false), 0u);
    RandomFloat(false);
    EXPECT_NE(GetRandomSeed(false), 0u);
}

TEST_F(RandomTest, RandomIntBoundsInEitherOrder)
{
    struct SCase
    {
        int32_t m_iA;
        int32_t m_iB;
    };
    for (const SCase c : {SCase{5, 3}, SCase{3, 5}, SCase{-2, 1}, SCase{0, 0}, SCase{INT32_MIN, INT32_MAX}})
    {
        const int32_t lo = c.m_iA < c.m_iB ? c.m_iA : c.m_iB;
        const int32_t hi = c.m_iA < c.m_iB ? c.m_iB : c.m_iA;
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i)
        {
            const int32_t v = RandomInt(c.m_iA, c.m_iB, false);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        if (static_cast<int64_t>(hi) - lo < 10) // every value of a small range turns up
        {
            EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1)) << lo << ".." << hi;
        }
    }
}
} // namespace
