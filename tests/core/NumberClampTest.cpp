// Parsed decimals into integer fields: in range as a cast, beyond it the nearest bound, not
// a number the fallback.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/NumberClamp.h"

TEST(NumberClamp, TruncatesInRangeAndTakesTheNearestBoundBeyond)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ClampToInt<int32_t>(-7.9), -7) << "toward zero, as a cast";
    EXPECT_EQ(ClampToInt<int32_t>(2147483646.9), 2147483646);
    EXPECT_EQ(ClampToInt<int32_t>(7.8e35), INT32_MAX);
    EXPECT_EQ(ClampToInt<int32_t>(-inf), INT32_MIN);
    EXPECT_EQ(ClampToInt<uint8_t>(300.0), 255);
    EXPECT_EQ(ClampToInt<uint8_t>(-0.5), 0);
    EXPECT_EQ(ClampToInt<int8_t>(-1e40), -128);
    EXPECT_EQ(ClampToInt<uint16_t>(65535.5), 65535);
    EXPECT_EQ(ClampToInt<int64_t>(1e300), INT64_MAX);
    EXPECT_EQ(ClampToInt<int64_t>(-9.3e18), INT64_MIN);
    EXPECT_EQ(ClampToInt<uint32_t>(4294967295.0), UINT32_MAX);
    EXPECT_EQ(ClampToInt<int32_t>(std::nan("")), 0);
    EXPECT_EQ(ClampToInt<int32_t>(std::nan(""), -1), -1) << "the field's default";
}
