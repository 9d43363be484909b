// The free-index ring: ascending first, first-freed first reused, refusals.
#include "quib/free_ring.h"

#include <gtest/gtest.h>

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
