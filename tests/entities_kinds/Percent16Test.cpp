// The 16-bit percentage code.
#include <gtest/gtest.h>

#include "entities/kinds/Percent16.h"

TEST(Percent16, PackAndReadAsATable)
{
    struct SCase
    {
        float m_fValue;
        uint16_t m_uCode;
        float m_fRead;
    };
    const SCase cases[] = {
        {100.0f, 65533, 100.0f}, {0.0f, 0, 0.0f},  {0.5f, 327, 0.49898f},   {2.0f, 1310, 1.99896f},
        {150.0f, 65533, 100.0f}, {-5.0f, 0, 0.0f}, {99.99f, 65527, 99.99f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fValue);
        const uint16_t code = PackPercent16(c.m_fValue);
        EXPECT_EQ(code, c.m_uCode);
        EXPECT_NEAR(UnpackPercent16(code), c.m_fRead, 1e-3);
    }
    // The unset code reads 0, is scaled by the raw read, and gives the caller's default.
    EXPECT_EQ(UnpackPercent16(kPercent16Unset), 0.0f);
    EXPECT_NEAR(UnpackPercent16Raw(kPercent16Unset), 100.0f, 0.01f);
    EXPECT_EQ(UnpackPercent16Default(kPercent16Unset, 7.5f), 7.5f);
    EXPECT_EQ(UnpackPercent16Default(65533, 7.5f), 100.0f);
    EXPECT_EQ(UnpackPercent16Raw(0), 0.0f);
}
