// The constants every gameplay file shares: the "pitfall" handle is the one interning
// gives at run time, and the cosines are those of 45, 52.5 and 30 degrees.
#include <gtest/gtest.h>

#include "game/SharedConstants.h"

TEST(SharedConstants, PitfallHandleAndCosines)
{
    EXPECT_NE(s_hPitfall.value(), 0u);
    EXPECT_EQ(s_hPitfall.value(), handle_str<0>("pitfall").value());
    EXPECT_EQ(s_hPitfall.value(), handle_str<0>::Find("pitfall").value());
    EXPECT_STREQ(s_hPitfall.c_str(), "pitfall");
    EXPECT_NEAR(s_fCos45Degrees, 0.70710677f, 1e-6f);
    EXPECT_NEAR(s_fCos52Point5Degrees, 0.60876143f, 1e-6f);
    EXPECT_NEAR(s_fCos30Degrees, 0.86602540f, 1e-6f);
}
