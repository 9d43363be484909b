// The free-index ring: ascending first, first-freed first reused, refusals.
#include "quib/free_ring.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

TEST(FreeRing, HandsOutInOrderAndReusesTheFirstFreed)
{
    quib::free_ring<4> ring;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ring.take(), i);
    EXPECT_TRUE(ring.full());
    EXPECT_EQ(ring.take(), -1);
    EXPECT_TRUE(ring.give(1));
    EXPECT_TRUE(ring.give(0));
    EXPECT_FALSE(ring.give(0)); // not in use any more
    EXPECT_FALSE(ring.give(7)); // out of range
    EXPECT_FALSE(ring.give(-1));
    EXPECT_EQ(ring.used_count(), 2);
    EXPECT_EQ(ring.take(), 1);
    EXPECT_EQ(ring.take(), 0);
    ring.reset();
    EXPECT_EQ(ring.free_count(), 4);
    EXPECT_FALSE(ring.in_use(0));
    EXPECT_EQ(ring.take(), 0);
}

// Against a queue that starts with every index in order: indices never handed out come
// first, then released ones in release order, over many wraps of the ring.
TEST(FreeRing, OrderMatchesAFullQueueOverManyWraps)
{
    constexpr int kSize = 8;
    quib::free_ring<kSize> ring;
    std::deque<int32_t> model;
    for (int32_t i = 0; i < kSize; ++i)
        model.push_back(i);
    std::vector<int32_t> taken;
    std::mt19937 random(7);
    for (int step = 0; step < 2000; ++step)
    {
        if (random() % 3 != 0 || taken.empty())
        {
            const int32_t expected = model.empty() ? -1 : model.front();
            if (!model.empty()) model.pop_front();
            ASSERT_EQ(ring.take(), expected) << "step " << step;
            if (expected >= 0) taken.push_back(expected);
        }
        else
        {
            const size_t at = random() % taken.size();
            ASSERT_TRUE(ring.give(taken[at]));
            model.push_back(taken[at]);
            taken.erase(taken.begin() + long(at));
        }
        if (step == 1000)
        {
            ring.reset();
            model.clear();
            taken.clear();
            for (int32_t i = 0; i < kSize; ++i)
                model.push_back(i);
        }
    }
}

// The in-use walk against testing every index, from every start (and out-of-range ones),
// on a size that is not a multiple of the 32-bit words, through takes and gives.
TEST(FreeRing, NextInUseFindsTheLowestIndexInUseFromAnyStart)
{
    constexpr int kSize = 70;
    quib::free_ring<kSize> ring;
    EXPECT_EQ(ring.next_in_use(0), kSize);
    std::mt19937 random(11);
    std::vector<int32_t> taken;
    for (int step = 0; step < 400; ++step)
    {
        if (random() % 3 != 0 || taken.empty())
        {
            if (const int32_t index = ring.take(); index >= 0) taken.push_back(index);
        }
        else
        {
            const size_t at = random() % taken.size();
            ring.give(taken[at]);
            taken.erase(taken.begin() + long(at));
        }
        for (int32_t from = -3; from <= kSize + 3; ++from)
        {
            int32_t expected = from < 0 ? 0 : from;
            while (expected < kSize && !ring.in_use(expected))
                ++expected;
            if (expected > kSize) expected = kSize;
            ASSERT_EQ(ring.next_in_use(from), expected) << "step " << step << " from " << from;
        }
    }
}
