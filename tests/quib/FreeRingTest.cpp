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
